// Banc de la bataille sans affichage : une seconde de jeu de la bataille rapide, les deux camps
// déployés et chaque unité sous un ordre de mouvement ; puis la même avec 200 unités.
// Le dossier utilisateur est un dossier jetable : le banc n'écrit jamais la vraie base du joueur.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "dossier_jetable.h"
#include "temps_processus.h"

using jeu::Ordres;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

DossierJetable dossier;

glm::vec3 sur_route(double x) { return {float(x * Terrain::E), 0.0f, float(Terrain::route_z(x * Terrain::E))}; }

struct Bataille {
  std::unique_ptr<moteur::Arbre> arbre;
  Principal* p = nullptr;
  bool aller_retour = false;

  explicit Bataille(int total) {
    moteur::capter_journal([](const std::string&, bool) {});
    // Sans option de démarrage : la bataille rapide seule, sans l'économie de la base arrière qui
    // avancerait à chaque image (elle a son propre banc).
    moteur::Arguments::definir(std::vector<std::string>{});
    moteur::Aleatoire::partage().regler_graine(77);
    arbre = std::make_unique<moteur::Arbre>();
    jeu::installer_services(*arbre);
    jeu::enregistrer_ecrans(*arbre);
    arbre->changer_ecran("principal");
    arbre->executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<Principal*>(arbre->ecran_courant());
    // Des renforts des deux côtés jusqu'au total demandé, en blocs derrière chaque ancre.
    const char* types[] = {"tarkan", "furet", "fusiliers", "chacal"};
    for (int k = 0; static_cast<int>(p->unites.size()) < total; ++k) {
      const int camp = k % 2;
      const double x = camp == 0 ? -660.0 : 670.0;
      const glm::vec3 a = sur_route(x) + glm::vec3(float((k / 2) % 6) * 14.0f, 0.0f, float((k / 12) - 4) * 16.0f);
      p->_nouvelle(types[k % 4], camp, a, 0.0);
    }
    ordonner();
  }

  // Chaque camp part vers l'autre bout du champ, puis revient : toujours sous un ordre de mouvement.
  void ordonner() {
    aller_retour = !aller_retour;
    std::vector<Unite*> camps[2];
    for (Unite* u : p->liste_unites())
      if (u->vivant && !u->est_fixe()) camps[u->camp].push_back(u);
    const glm::vec3 ouest = sur_route(-560), est = sur_route(560), centre = sur_route(0);
    Ordres::trajet(*p, camps[0], aller_retour ? std::vector<glm::vec3>{ouest, centre, est}
                                              : std::vector<glm::vec3>{est, centre, ouest});
    Ordres::trajet(*p, camps[1], aller_retour ? std::vector<glm::vec3>{est, centre, ouest}
                                              : std::vector<glm::vec3>{ouest, centre, est});
  }

  bool tous_arretes() const {
    for (Unite* u : p->liste_unites())
      if (!u->aerien && !u->est_fixe() && !u->route.empty()) return false;
    return true;
  }
};

void seconde(benchmark::State& etat, int total) {
  Bataille b(total);
  constexpr int IMAGES = 60;  // 1 s de jeu à 60 images par seconde de jeu
  const double reel = (1.0 / 60.0) / b.arbre->echelle_temps();
  double ms = 0.0, secondes = 0.0;
  for (auto _ : etat) {
    if (b.tous_arretes()) b.ordonner();
    const double avant = temps_processus_ms();
    b.arbre->executer_images(IMAGES, reel);
    ms += temps_processus_ms() - avant;
    secondes += 1.0;
  }
  etat.counters["ms_par_seconde_jeu"] = ms / secondes;
  etat.counters["unites"] = static_cast<double>(b.p->unites.size());
}

void BM_SecondeDeBataille(benchmark::State& etat) { seconde(etat, 0); }
void BM_SecondeDeBataille200(benchmark::State& etat) { seconde(etat, 200); }
BENCHMARK(BM_SecondeDeBataille)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeBataille200)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
