// Bancs de la vue de la base arrière : images par seconde à 1280×720 (pilote hors écran) depuis la
// caméra de départ, et construction de la carte de la base et de tous ses maillages.
// Objectifs : au moins 30 images/s ; la construction en 300 ms au plus.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/rendu/rendu_gl.h"
#include "moteur/scene/camera.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/carte_base.h"
#include "dossier_jetable.h"
#include "image_banc.h"
#include "temps_processus.h"

namespace {

// Un HOME jetable pour tout le banc : Campagne sauvegarde.
DossierJetable dossier;

// Une base garnie : bâtiments à divers niveaux, deux sites découverts, un chantier, des moissonneuses.
jeu::Campagne* base_garnie(moteur::Arbre& arbre) {
  auto* c = arbre.racine().creer<jeu::Campagne>();
  arbre.image(0.0);
  c->pret = true;
  c->nouvelle_base("arvel");
  int k = 0;
  for (const auto& b : jeu::Campagne::ORDRE_BATIMENTS) c->batiments[b] = 1 + (k++ % 3);
  c->decouverts = {"site_1", "site_3"};
  c->batiments["site_1"] = 2;
  c->chantier.push_back({"recherche", 3, 20.0, 60.0});
  for (int i = 0; i < 8; ++i) c->_nouvelle_unite(i % 2 ? "furet" : "bastion");
  return c;
}

void BM_VueDeLaBase(benchmark::State& etat) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  moteur::Fenetre fenetre;
  moteur::OptionsFenetre o;
  o.taille = {1280, 720};
  o.synchro_verticale = false;
  if (!fenetre.ouvrir(o)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  auto arbre = std::make_unique<moteur::Arbre>();
  arbre->regler_affichage(&fenetre);
  base_garnie(*arbre);
  arbre->racine().creer<jeu::BaseArriere>();
  arbre->executer_images(5, 1.0 / 60.0);
  if (moteur::Camera3D::taille_vue() != glm::ivec2(1280, 720)) {
    etat.SkipWithError("la vue n'est pas à 1280×720");
    return;
  }
  ecrire_image_banc(fenetre, *arbre, "base");
  moteur::RenduGL& rendu = fenetre.rendu();
  const double cpu_avant = temps_processus_ms();
  for (auto _ : etat) arbre->image(1.0 / 60.0);
  const auto& s = rendu.statistiques();
  publier_images(etat, s, cpu_avant);
  arbre.reset();
}
BENCHMARK(BM_VueDeLaBase)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Le monde entier de l'écran (carte, relief, routes, bois, champs, enceinte, anneaux) et les dix-neuf
// modèles d'emplacements avec le parc, sans affichage.
void BM_ConstructionDeLaCarte(benchmark::State& etat) {
  moteur::Arbre arbre;
  base_garnie(arbre);
  for (auto _ : etat) {
    auto vue = std::make_unique<jeu::BaseArriere>();
    vue->regler_campagne(arbre.service<jeu::Campagne>());
    vue->_monde();
    vue->_maj_batiments(true);
    benchmark::DoNotOptimize(vue->carte()->hauteurs.data());
    etat.PauseTiming();
    vue.reset();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_ConstructionDeLaCarte)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
