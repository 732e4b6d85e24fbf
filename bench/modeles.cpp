// Bancs des modèles et des effets : triangles des modèles d'une partie rapide (les deux camps),
// construction des modèles, tirs d'une bataille chargée, et images par seconde de la galerie à
// 1280×720 sur le pilote hors écran.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/modeles.h"
#include "tests/scripts/modeles/galerie.h"

namespace {

// Les types déployés au début d'une partie rapide : le joueur (faction du moment) puis la force ennemie.
std::vector<std::pair<std::string, int>> partie_rapide() {
  std::vector<std::pair<std::string, int>> v;
  const std::string& f = jeu::Factions::joueur;
  std::vector<std::string> joueur;
  if (f == "arvel")
    joueur = {"bastion", "bastion", "furet", "furet", "echo", "grive", "castor"};
  else
    joueur = jeu::Factions::d(f).depart;
  for (const std::string& t : jeu::Factions::d(f).rapide_en_plus) joueur.push_back(t);
  if (jeu::Factions::a_capacite("speciales", f)) joueur.push_back("ombres");
  for (const char* t : {"fourmi", "fourmi", "saint_bernard", "semeur", "dogue", "veilleur", "oreille", "relais_radio"})
    joueur.push_back(t);
  if (f != "zarakh") joueur.push_back("pilotes");
  for (const std::string& t : joueur) v.emplace_back(t, 0);
  for (const char* t : {"tarkan", "tarkan", "tarkan", "furet", "echo", "grive", "castor", "fusiliers", "fusiliers",
                        "fusiliers", "sapeurs", "varak", "bison", "zorkan", "dogue", "fourmi"})
    v.emplace_back(t, 1);
  return v;
}

void BM_ModelesPartieRapide(benchmark::State& etat) {
  const auto liste = partie_rapide();
  std::size_t triangles = 0, maillages = 0;
  for (auto _ : etat) {
    triangles = maillages = 0;
    for (const auto& [type, camp] : liste) {
      jeu::ModeleUnite f = jeu::Modeles::construire(type, camp);
      for (auto* m : essais_modeles::maillages(*f.racine)) {
        triangles += m->maillage->nombre_triangles();
        ++maillages;
      }
      benchmark::DoNotOptimize(f.racine.get());
    }
  }
  etat.counters["modeles"] = static_cast<double>(liste.size());
  etat.counters["triangles"] = static_cast<double>(triangles);
  etat.counters["maillages"] = static_cast<double>(maillages);
  etat.SetItemsProcessed(etat.iterations() * static_cast<std::int64_t>(liste.size()));
}
BENCHMARK(BM_ModelesPartieRapide)->Unit(benchmark::kMillisecond);

// Une seconde de bataille chargée : 35 tireurs, un coup chacun toutes les 0,2 s (un sur cinq lourd),
// chaque coup avec son impact, à 60 images par seconde.
void BM_RafalesEffets(benchmark::State& etat) {
  moteur::Arbre arbre;
  auto* effets = arbre.racine().creer<jeu::Effets>();
  moteur::Aleatoire alea(5);
  std::size_t pic = 0;
  for (auto _ : etat) {
    for (int image = 0; image < 60; ++image) {
      if (image % 12 == 0)
        for (int k = 0; k < 35; ++k) {
          const glm::vec3 d(float(k) * 4.0f, 2.0f, 0.0f), i(300.0f + float(alea.reel(-40, 40)), 0.0f, float(k) * 3.0f);
          effets->tir(d, i, k % 5 == 0);
          effets->impact_sol(i, k % 5 == 0);
        }
      arbre.image(1.0 / 60.0);
      pic = std::max(pic, effets->nombre_enfants());
    }
  }
  etat.counters["effets_max"] = static_cast<double>(pic);
}
BENCHMARK(BM_RafalesEffets)->Unit(benchmark::kMillisecond);

// Images par seconde de la galerie (tous les modèles des deux camps) à 1280×720.
void BM_ImagesGalerie(benchmark::State& etat) {
  moteur::Fenetre fenetre;
  moteur::OptionsFenetre o;
  o.taille = {1280, 720};
  o.synchro_verticale = false;
  if (!moteur::Fenetre::affichage_disponible() || !fenetre.ouvrir(o)) {
    etat.SkipWithError("pas de contexte GL (SDL_VIDEODRIVER=offscreen)");
    return;
  }
  fenetre.regler_rendu_force(glm::ivec2(1280, 720));
  moteur::Arbre arbre;
  arbre.regler_affichage(&fenetre);
  essais_modeles::Galerie g = essais_modeles::construire_galerie(arbre.racine());
  const glm::vec3 c = g.tout.centre(), t = g.tout.taille();
  const float d = std::max(t.x * 0.6f, t.z) * 0.7f;
  g.camera->regler_position(c + glm::vec3(0.0f, d * 0.7f, -d * 0.8f));
  g.camera->regarder_vers(c);
  arbre.image(1.0 / 60.0);  // premier dessin : téléversement des maillages
  std::size_t triangles = 0;
  for (auto _ : etat) {
    arbre.image(1.0 / 60.0);
    triangles = fenetre.rendu().statistiques().triangles;
  }
  etat.SetItemsProcessed(etat.iterations());
  etat.counters["images_par_s"] = benchmark::Counter(static_cast<double>(etat.iterations()), benchmark::Counter::kIsRate);
  etat.counters["triangles_vus"] = static_cast<double>(triangles);
  arbre.regler_affichage(nullptr);
}
BENCHMARK(BM_ImagesGalerie)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Construction de chaque modèle, avec sa fiche : triangles et dimensions (m, avant l'échelle de l'unité).
void BM_Modele(benchmark::State& etat, const std::string& type) {
  std::size_t triangles = 0;
  moteur::Bornes b;
  for (auto _ : etat) {
    jeu::ModeleUnite f = jeu::Modeles::construire(type, 0);
    triangles = essais_modeles::triangles(*f.racine);
    b = essais_modeles::bornes(*f.racine);
  }
  etat.counters["triangles"] = static_cast<double>(triangles);
  etat.counters["largeur"] = b.taille().x;
  etat.counters["hauteur"] = b.taille().y;
  etat.counters["longueur"] = b.taille().z;
}

int main(int argc, char** argv) {
  // Sans écran, le pilote hors écran de SDL donne un vrai contexte GL.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const auto& [type, t] : jeu::Unite::TYPES)
    benchmark::RegisterBenchmark(("BM_Modele/" + type).c_str(), BM_Modele, type)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
