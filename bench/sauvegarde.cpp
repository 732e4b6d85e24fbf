// Bancs du chargement de la sauvegarde de la base arrière, du fichier à la base prête (lecture,
// analyse, bornes, fermeture de l'expédition en cours) :
// - la plus grande sauvegarde valide (chaque collection à sa borne) : objectif 50 ms au plus ;
// - des sauvegardes fabriquées démesurées (un objet de 100 000 clés, dix fois la borne des unités, un
//   million d'entrées, un fichier de 2 Gio, un tube nommé) : chargées ou mises de côté en 1 s au plus.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "scripts/base/campagne.h"
#include "tests/commun/sauvegarde_maximale.h"

namespace {

// Un dossier utilisateur jetable, HOME compris ; une horloge figée (pas d'absence à rattraper) ; la
// console se tait (les avertissements de la lecture ne sont pas ce qu'on mesure).
struct Montage {
  std::string chemin, home;
  Montage() {
    std::string modele = (std::filesystem::temp_directory_path() / "kervo-banc-XXXXXX").string();
    if (char* d = mkdtemp(modele.data())) chemin = d;
    if (const char* h = std::getenv("HOME")) home = h;
    setenv("HOME", chemin.c_str(), 1);
    moteur::Fichiers::regler_dossier_utilisateur(chemin);
    moteur::Horloges::activer_virtuel(1.0 / 60.0, 1'700'000'000.0);
    moteur::capter_journal([](const std::string&, bool) {});
  }
  ~Montage() {
    moteur::capter_journal(nullptr);
    moteur::Horloges::desactiver_virtuel();
    moteur::Fichiers::regler_dossier_utilisateur("");
    setenv("HOME", home.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(chemin, ec);
  }
  std::string fichier() const { return chemin + "/base_arriere.json"; }
  // Remet le dossier comme avant une lecture : seul le fichier posé.
  void poser(const std::function<void(const std::string&)>& f) const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(chemin, ec)) std::filesystem::remove_all(e.path(), ec);
    f(fichier());
  }
};

std::string texte_de(const std::function<void(jeu::Campagne&)>& remplir) {
  jeu::Campagne c;
  c.nouvelle_base("arvel");
  remplir(c);
  return moteur::json_ecrire_trie(c.donnees());
}

// Une base neuve dont la clé `cle` (ou la sous-clé « legeres ») reçoit le texte JSON donné.
std::string neuve_avec(const char* cle, bool sous_cle, const std::string& valeur) {
  jeu::Campagne c;
  c.nouvelle_base("arvel");
  moteur::Json s = c.donnees();
  (sous_cle ? s[cle]["legeres"] : s[cle]) = "@@";
  std::string t = moteur::json_compact(s);
  return t.replace(t.find("\"@@\""), 4, valeur);
}

std::string liste(std::size_t n, const std::string& entree) {
  std::string t = "[";
  t.reserve(n * (entree.size() + 1) + 2);
  for (std::size_t k = 0; k < n; ++k) {
    if (k) t += ',';
    t += entree;
  }
  return t + "]";
}

void charger(benchmark::State& etat, const std::function<void(const std::string&)>& poser) {
  Montage m;
  std::size_t octets = 0;
  bool lue = false;
  for (auto _ : etat) {
    etat.PauseTiming();
    m.poser(poser);
    struct stat st {};
    if (::stat(m.fichier().c_str(), &st) == 0) octets = static_cast<std::size_t>(st.st_size);
    {
      jeu::Campagne c;
      etat.ResumeTiming();
      lue = c.charger();
      benchmark::DoNotOptimize(c.unites.size());
      etat.PauseTiming();
    }  // la base détruite hors de la mesure
    etat.ResumeTiming();
  }
  etat.counters["octets"] = static_cast<double>(octets);
  etat.counters["lue"] = lue ? 1.0 : 0.0;
}

auto fichier(std::string texte) {
  return [texte = std::move(texte)](const std::string& p) { moteur::Fichiers::ecrire(p, texte); };
}

void BM_PlusGrandeSauvegardeValide(benchmark::State& etat) {
  const std::string texte = [] {
    Montage m;  // la base neuve se sauve : dans un dossier jetable
    return texte_de([](jeu::Campagne& c) { essais_base::remplir_aux_bornes(c); });
  }();
  charger(etat, fichier(texte));
}
BENCHMARK(BM_PlusGrandeSauvegardeValide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Demesuree(benchmark::State& etat, const char* genre) {
  const std::string g = genre;
  std::function<void(const std::string&)> poser;
  if (g == "tube") {
    poser = [](const std::string& p) { ::mkfifo(p.c_str(), 0600); };
  } else if (g == "2 Gio") {
    poser = [](const std::string& p) {
      moteur::Fichiers::ecrire(p, "{");
      std::filesystem::resize_file(p, std::uintmax_t{2} << 30);
    };
  } else {
    Montage m;
    std::string texte;
    if (g == "100 000 clés") {
      std::string cles = "{";
      for (int k = 0; k < 100'000; ++k) cles += (k ? ",\"cat" : "\"cat") + std::to_string(k) + "\":[0]";
      texte = neuve_avec("grille", false, cles + "}");
    } else if (g == "100 000 unités") {
      std::string u = "[";
      for (int k = 0; k < 100'000; ++k)
        u += (k ? "," : "") + std::string("{\"id\":") + std::to_string(k + 1) + ",\"type\":\"furet\",\"xp\":0.0,\"etat\":\"pret\"}";
      texte = neuve_avec("unites", false, u + "]");
    } else if (g == "million d'unités") {
      texte = neuve_avec("unites", false, liste(1'000'000, "{}"));
    } else if (g == "million de cases") {
      texte = neuve_avec("grille", true, liste(1'000'000, "0"));
    } else if (g == "million de lignes") {
      texte = neuve_avec("journal", false, liste(1'000'000, "\"\""));
    }
    poser = fichier(std::move(texte));
  }
  charger(etat, poser);
}
BENCHMARK_CAPTURE(BM_Demesuree, cles, "100 000 clés")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, unites_x10, "100 000 unités")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, million_unites, "million d'unités")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, million_cases, "million de cases")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, million_lignes, "million de lignes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, fichier_2_gio, "2 Gio")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demesuree, tube, "tube")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
