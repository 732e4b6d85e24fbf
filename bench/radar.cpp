// Banc de la minicarte : ce que coûte l'image d'état-major (faite une fois, à la préparation), un
// redessin de la minicarte (quatre par seconde de jeu au plus), et une image de la bataille rapide à
// 1280×720 (pilote hors écran) minicarte ouverte puis repliée. Les compteurs disent combien de fois par
// image la minicarte a été redessinée et si son image de carte a été refaite (jamais).
// Le dossier utilisateur est un dossier jetable : le banc n'écrit jamais la vraie base du joueur.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "partie_banc.h"
#include "dossier_jetable.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/interface/source_radar.h"

namespace {

DossierJetable dossier;

struct Partie : banc::PartieAffichee {
  bool ouvrir(bool grand) { return PartieAffichee::ouvrir(grand) && p->interface() && p->interface()->radar; }
};

void BM_ImageCarte(benchmark::State& etat) {
  Partie partie;
  if (!partie.ouvrir(etat.range(0) != 0)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  for (auto _ : etat) benchmark::DoNotOptimize(jeu::image_carte_etat_major(*partie.p->terrain()));
}

// La bataille ouverte dans une fenêtre hors écran ; nul (et le banc sauté) sans affichage.
jeu::Radar* ouvrir(Partie& partie, benchmark::State& etat) {
  if (!partie.ouvrir(false)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return nullptr;
  }
  return partie.p->interface()->radar.get();
}

// La même, minicarte repliée si le banc le demande, après quelques images.
jeu::Radar* ouvrir_et_installer(Partie& partie, benchmark::State& etat) {
  jeu::Radar* r = ouvrir(partie, etat);
  if (!r) return nullptr;
  if (etat.range(0) != 0) r->replier(true);
  partie.arbre->executer_images(5, 1.0 / 60.0);
  return r;
}

void BM_RedessinRadar(benchmark::State& etat) {
  Partie partie;
  jeu::Radar* radar = ouvrir(partie, etat);
  if (!radar) return;
  jeu::Radar& r = *radar;
  for (auto _ : etat) {
    moteur::ListeDessin2D liste;
    moteur::Canevas c(liste);
    r.dessiner(c);
    benchmark::DoNotOptimize(liste.lots.data());
  }
}

void BM_ImageBataille(benchmark::State& etat) {
  Partie partie;
  jeu::Radar* radar = ouvrir_et_installer(partie, etat);
  if (!radar) return;
  jeu::Radar& r = *radar;
  const moteur::Image* tex = r._tex.get();
  const std::uint64_t version = tex ? tex->version() : 0;
  const int dessins = r.dessins;
  for (auto _ : etat) partie.arbre->image(1.0 / 60.0);
  const double n = static_cast<double>(etat.iterations());
  etat.counters["images_par_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  etat.counters["redessins_par_image"] = (r.dessins - dessins) / n;
  etat.counters["carte_refaite"] = (r._tex.get() != tex || (tex && tex->version() != version)) ? 1.0 : 0.0;
}

// La passe 2D de l'interface seule (processeur : disposition et recopie des dessins gardés), minicarte
// ouverte ou repliée : ce qu'elle ajoute à chaque image hors de ses redessins.
void BM_Composition2D(benchmark::State& etat) {
  Partie partie;
  if (!ouvrir_et_installer(partie, etat)) return;
  auto& g = moteur::GestionnaireUi::de(*partie.arbre);
  std::size_t sommets = 0;
  for (auto _ : etat) {
    moteur::ListeDessin2D liste;
    g.remplir(liste, {1280, 720});
    sommets = 0;
    for (const auto& l : liste.lots) sommets += l.sommets.size();
    benchmark::DoNotOptimize(sommets);
  }
  etat.counters["sommets"] = static_cast<double>(sommets);
}

BENCHMARK(BM_ImageCarte)->ArgName("grande")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedessinRadar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Composition2D)->ArgName("repliee")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageBataille)->ArgName("repliee")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
