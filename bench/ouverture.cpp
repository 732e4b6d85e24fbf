// Banc de l'ouverture de la partie rapide : du bouton de la base arrière (« Partie rapide », ou celui de
// la grande carte) jusqu'à la première image de la bataille dessinée, à 1280×720 (pilote hors écran).
// Objectifs : 1,0 s sur la petite carte, 2,5 s sur la grande.
// Où va le temps : « ms_construction » est l'image où l'écran change (la bataille se construit dans le
// changement d'écran, puis cette même image la dessine une première fois) ; « _SansAffichage » fait la
// même ouverture sans fenêtre : sa durée est la seule construction, l'écart avec la première est le
// premier dessin (maillages envoyés, programmes préparés, ombres). « ms_premiere_ouverture » : la première
// du processus, quand rien n'est encore en cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/bouton.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/combat/principal.h"
#include "scripts/ecrans.h"
#include "dossier_jetable.h"

namespace {

DossierJetable dossier;

// La base arrière hors ligne ouverte dans un arbre neuf (dessiné par la fenêtre quand elle est donnée).
std::unique_ptr<moteur::Arbre> base_ouverte(moteur::Fenetre* fenetre) {
  moteur::Arguments::definir(std::vector<std::string>{"--hors-ligne"});
  auto arbre = std::make_unique<moteur::Arbre>();
  if (fenetre) arbre->regler_affichage(fenetre);
  jeu::installer_services(*arbre);
  jeu::enregistrer_ecrans(*arbre);
  arbre->changer_ecran("base_arriere");
  arbre->executer_images(5, 1.0 / 60.0);
  return arbre;
}

void ouverture(benchmark::State& etat, bool grande, bool affichage) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  moteur::Fenetre fenetre;
  if (affichage) {
    moteur::OptionsFenetre o;
    o.taille = {1280, 720};
    o.synchro_verticale = false;
    if (!fenetre.ouvrir(o)) {
      etat.SkipWithError("pas d'affichage hors écran");
      return;
    }
  }
  double construction = 0.0, suite = 0.0, premiere_ouverture = -1.0;
  int images = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    auto arbre = base_ouverte(affichage ? &fenetre : nullptr);
    auto* B = dynamic_cast<jeu::BaseArriere*>(arbre->ecran_courant());
    moteur::Bouton* bouton = B ? (grande ? B->btn_grande().get() : B->btn_rapide().get()) : nullptr;
    if (!bouton) {
      etat.SkipWithError("pas de bouton de partie rapide sur la base arrière");
      return;
    }
    const std::uint64_t dessinees = arbre->images_dessinees();
    etat.ResumeTiming();
    const std::int64_t debut = moteur::Horloges::monotone_us();
    bouton->activer();
    // Jusqu'à la bataille à l'écran et une image d'elle dessinée (sans fenêtre : la bataille à l'écran).
    bool premiere = true;
    for (int n = 0; n < 120; ++n) {
      const std::int64_t t0 = moteur::Horloges::monotone_us();
      arbre->image(1.0 / 60.0);
      const double ms = (moteur::Horloges::monotone_us() - t0) / 1000.0;
      ++images;
      const bool bataille = dynamic_cast<jeu::Principal*>(arbre->ecran_courant()) != nullptr;
      if (bataille && premiere) {
        construction += ms;
        premiere = false;
      } else {
        suite += ms;
      }
      if (bataille && (!affichage || arbre->images_dessinees() > dessinees)) break;
    }
    // La première ouverture du processus : rien n'est encore en cache (maillages partagés, programmes).
    if (premiere_ouverture < 0.0) premiere_ouverture = (moteur::Horloges::monotone_us() - debut) / 1000.0;
    etat.PauseTiming();
    arbre.reset();
    etat.ResumeTiming();
  }
  const double n = static_cast<double>(etat.iterations());
  etat.counters["ms_construction"] = construction / n;
  etat.counters["ms_autres_images"] = suite / n;
  etat.counters["images"] = images / n;
  etat.counters["ms_premiere_ouverture"] = premiere_ouverture;
}

void BM_OuverturePartieRapide(benchmark::State& etat) { ouverture(etat, false, true); }
void BM_OuverturePartieRapideGrandeCarte(benchmark::State& etat) { ouverture(etat, true, true); }
void BM_OuverturePartieRapide_SansAffichage(benchmark::State& etat) { ouverture(etat, false, false); }
void BM_OuverturePartieRapideGrandeCarte_SansAffichage(benchmark::State& etat) { ouverture(etat, true, false); }
BENCHMARK(BM_OuverturePartieRapide)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OuverturePartieRapideGrandeCarte)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OuverturePartieRapide_SansAffichage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OuverturePartieRapideGrandeCarte_SansAffichage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
