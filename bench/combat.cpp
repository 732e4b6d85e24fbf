// Banc de la bataille : images par seconde à 1280×720 (pilote hors écran), vue de départ et vue
// d'ensemble de la petite carte, sol, eau, décor et arbres dessinés, unités, brouillard de guerre et champ
// de vue en service. Profil logiciel (celui de ce pilote) ; « _Gpu » : le profil gpu sur le même pilote,
// rapporté sans objectif (ce n'est pas sa machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "partie_banc.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/rendu/rendu_gl.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/controle.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "dossier_jetable.h"
#include "image_banc.h"
#include "temps_processus.h"

namespace {

DossierJetable dossier;

using Partie = banc::PartieAffichee;

// Durées moyennes des passes du rendu (chronométrage : chaque passe attendue jusqu'au bout).
struct Passes {
  double collecte = 0, ombre = 0, opaques = 0, transparents = 0, lueur = 0, deux_d = 0;
  void ajouter(const moteur::StatistiquesRendu& s) {
    collecte += s.ms_collecte;
    ombre += s.ms_ombre;
    opaques += s.ms_opaques;
    transparents += s.ms_transparents;
    lueur += s.ms_lueur;
    deux_d += s.ms_2d;
  }
  void publier(benchmark::State& etat, double n) const {
    etat.counters["ms_collecte"] = collecte / n;
    etat.counters["ms_ombre"] = ombre / n;
    etat.counters["ms_opaques"] = opaques / n;
    etat.counters["ms_transp"] = transparents / n;
    etat.counters["ms_lueur"] = lueur / n;
    etat.counters["ms_2d"] = deux_d / n;
  }
};

void mesurer(benchmark::State& etat, const char* nom, bool ensemble, bool chrono = false, bool sans_interface = false,
             moteur::ProfilRendu profil = moteur::ProfilRendu::logiciel) {
  Partie partie;
  if (!partie.ouvrir(false, profil)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  if (ensemble) {
    partie.p->cam->distance = partie.p->cam->distance_voulue = partie.p->cam->echelle.DIST_MAX;
    partie.p->cam->centrer_sur({0.0f, 0.0f, 0.0f}, true);
  }
  // Référence dans le même processus : la même vue sans l'interface de bataille.
  if (sans_interface && partie.p->interface) partie.p->interface->couche->cacher();
  // Une seconde et demie de bataille avant la mesure : le régime, où ce qui ne bouge plus a été reconnu
  // (le profil logiciel garde les ombres des immobiles au bout d'une seconde).
  partie.arbre->executer_images(90, 1.0 / 60.0);
  ecrire_image_banc(partie.fenetre, *partie.arbre, nom);
  moteur::RenduGL& rendu = partie.fenetre.rendu();
  rendu.regler_chronometrage(chrono);
  Passes passes;
  const double cpu_avant = temps_processus_ms();
  for (auto _ : etat) {
    partie.arbre->image(1.0 / 60.0);
    passes.ajouter(rendu.statistiques());
  }
  rendu.regler_chronometrage(false);
  const auto& s = rendu.statistiques();
  etat.counters["images_par_s"] = benchmark::Counter(static_cast<double>(etat.iterations()), benchmark::Counter::kIsRate);
  etat.counters["triangles_vus"] = static_cast<double>(s.triangles);
  etat.counters["triangles_ombre"] = static_cast<double>(s.triangles_ombre);
  etat.counters["appels"] = static_cast<double>(s.appels);
  etat.counters["ms_cpu_total"] = (temps_processus_ms() - cpu_avant) / static_cast<double>(etat.iterations());
  if (chrono) passes.publier(etat, static_cast<double>(etat.iterations()));
}

void BM_VueDeDepart(benchmark::State& etat) { mesurer(etat, "depart", false); }
void BM_VueDEnsemble(benchmark::State& etat) { mesurer(etat, "ensemble", true); }
void BM_VueDeDepart_SansInterface(benchmark::State& etat) { mesurer(etat, "depart_sans_interface", false, false, true); }
void BM_VueDeDepart_Passes(benchmark::State& etat) { mesurer(etat, "depart", false, true); }
void BM_VueDEnsemble_Passes(benchmark::State& etat) { mesurer(etat, "ensemble", true, true); }
void BM_VueDeDepart_Gpu(benchmark::State& etat) {
  mesurer(etat, "depart_gpu", false, false, false, moteur::ProfilRendu::gpu);
}
void BM_VueDEnsemble_Gpu(benchmark::State& etat) {
  mesurer(etat, "ensemble_gpu", true, false, false, moteur::ProfilRendu::gpu);
}
void BM_VueDeDepart_Gpu_Passes(benchmark::State& etat) {
  mesurer(etat, "depart_gpu", false, true, false, moteur::ProfilRendu::gpu);
}
BENCHMARK(BM_VueDeDepart)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Gpu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble_Gpu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Gpu_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_SansInterface)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Passe de la surcouche seule (symboles, barres, étiquettes et marques des unités de la bataille
// rapide) vers une liste de dessin : vue de loin (symboles), la moitié des unités abîmées, quatre
// choisies, tous les ennemis repérés.
void BM_PasseSurcouche(benchmark::State& etat) {
  Partie partie;
  if (!partie.ouvrir()) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  jeu::Principal& p = *partie.p;
  glm::vec3 centre{0.0f};
  std::vector<jeu::Unite*> miennes;
  int i = 0;
  for (jeu::Unite* u : p.liste_unites()) {
    if (u->camp == p.joueur) {
      miennes.push_back(u);
      centre += u->position();
    } else {
      u->visible_pour[0] = true;
    }
    if (++i % 2 == 0) u->pv = 0.6 * u->pv_max;
  }
  if (!miennes.empty()) centre /= static_cast<float>(miennes.size());
  miennes.resize(std::min<std::size_t>(miennes.size(), 4));
  p.selectionner(miennes);
  p.cam->centrer_sur(centre, true);
  p.cam->distance = p.cam->distance_voulue = static_cast<double>(etat.range(0));
  p.cam->placer_vue();
  jeu::Interface& h = *p.interface;
  moteur::ListeDessin2D liste;
  moteur::Canevas cv(liste);
  cv.regler_transformation({0.0f, 0.0f}, glm::vec2(static_cast<float>(p.echelle_ui)));
  for (auto _ : etat) {
    liste.vider();
    h._dessiner_barres(cv);
    benchmark::DoNotOptimize(liste.lots.data());
  }
  etat.counters["symboles"] = h.symboles_dessines;
  etat.counters["unites"] = static_cast<double>(p.liste_unites().size());
}
BENCHMARK(BM_PasseSurcouche)->Arg(450)->Arg(900)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
