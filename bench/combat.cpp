// Banc de la bataille : images par seconde à 1280×720 (pilote hors écran), vue de départ et vue
// d'ensemble de la petite carte, sol, eau, décor et arbres dessinés, unités, brouillard de guerre et champ
// de vue en service. Profil logiciel (celui de ce pilote) ; « _Gpu » : le profil gpu sur le même pilote,
// rapporté sans objectif (ce n'est pas sa machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "partie_banc.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/rendu/rendu_gl.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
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

void mesurer_partie(benchmark::State& etat, Partie& partie, const char* nom, bool chrono, bool defilement);

// L'équipe de pilotes d'Aiguille du joueur (la dernière vivante de la liste), nulle sans.
jeu::Unite* equipe_pilotes(jeu::Principal& p) {
  jeu::Unite* eq = nullptr;
  for (jeu::Unite* u : p.liste_unites())
    if (u->vivant && u->type == "pilotes" && u->camp == p.joueur()) eq = u;
  return eq;
}

// `defilement` : la caméra glisse de 40 m/s vers l'est pendant la mesure (le joueur fait défiler la vue ;
// au profil logiciel, la carte gardée des ombres immobiles se refait à chaque pas de la projection).
void mesurer(benchmark::State& etat, const char* nom, bool ensemble, bool chrono = false, bool sans_interface = false,
             moteur::ProfilRendu profil = moteur::ProfilRendu::logiciel, bool defilement = false) {
  Partie partie;
  if (!partie.ouvrir(false, profil)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  if (ensemble) {
    partie.p->cam()->distance = partie.p->cam()->distance_voulue = partie.p->cam()->echelle.DIST_MAX;
    partie.p->cam()->centrer_sur({0.0f, 0.0f, 0.0f}, true);
  }
  // Référence dans le même processus : la même vue sans l'interface de bataille.
  if (sans_interface && partie.p->interface()) partie.p->interface()->couche->cacher();
  mesurer_partie(etat, partie, nom, chrono, defilement);
}

void mesurer_partie(benchmark::State& etat, Partie& partie, const char* nom, bool chrono, bool defilement) {
  // Une seconde et demie de bataille avant la mesure : le régime, où ce qui ne bouge plus a été reconnu
  // (le profil logiciel garde les ombres des immobiles au bout d'une seconde).
  partie.arbre->executer_images(90, 1.0 / 60.0);
  ecrire_image_banc(partie.fenetre, *partie.arbre, nom);
  moteur::RenduGL& rendu = partie.fenetre.rendu();
  rendu.regler_chronometrage(chrono);
  Passes passes;
  const double cpu_avant = temps_processus_ms();
  const glm::vec3 depart = partie.p->cam()->cible;
  int n = 0;
  for (auto _ : etat) {
    // Aller et retour sur 400 m : la vue reste sur le champ.
    if (defilement) {
      const int k = n++ % 1200;
      const float x = static_cast<float>(k < 600 ? k : 1200 - k) * (40.0f / 60.0f);
      partie.p->cam()->centrer_sur(depart + glm::vec3(x, 0.0f, 0.0f), true);
    }
    partie.arbre->image(1.0 / 60.0);
    passes.ajouter(rendu.statistiques());
  }
  rendu.regler_chronometrage(false);
  const auto& s = rendu.statistiques();
  publier_images(etat, s, cpu_avant);
  if (chrono) passes.publier(etat, static_cast<double>(etat.iterations()));
}

void BM_VueDeDepart(benchmark::State& etat) { mesurer(etat, "depart", false); }
void BM_VueDEnsemble(benchmark::State& etat) { mesurer(etat, "ensemble", true); }
void BM_VueDeDepart_SansInterface(benchmark::State& etat) { mesurer(etat, "depart_sans_interface", false, false, true); }
void BM_VueDeDepart_Passes(benchmark::State& etat) { mesurer(etat, "depart", false, true); }
void BM_VueDEnsemble_Passes(benchmark::State& etat) { mesurer(etat, "ensemble", true, true); }
void BM_VueDeDepart_Defilement(benchmark::State& etat) {
  mesurer(etat, "depart", false, false, false, moteur::ProfilRendu::logiciel, true);
}
void BM_VueDeDepart_Gpu(benchmark::State& etat) {
  mesurer(etat, "depart_gpu", false, false, false, moteur::ProfilRendu::gpu);
}
void BM_VueDEnsemble_Gpu(benchmark::State& etat) {
  mesurer(etat, "ensemble_gpu", true, false, false, moteur::ProfilRendu::gpu);
}
void BM_VueDeDepart_Gpu_Passes(benchmark::State& etat) {
  mesurer(etat, "depart_gpu", false, true, false, moteur::ProfilRendu::gpu);
}
// Les trois vues de la grande carte que le robot mesure : départ (900 m sur la première unité du
// joueur hors logistique), ensemble (le recul maximal sur le centre), rapprochée (300 m sur la route à
// 2 km à l'ouest du centre) ; cap vers l'est. Images « grande_depart », « grande_ensemble », « grande_pres ».
void mesurer_grande(benchmark::State& etat, bool chrono) {
  Partie partie;
  if (!partie.ouvrir(true)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  jeu::Principal& p = *partie.p;
  jeu::CameraCommandement& cam = *p.cam();
  glm::vec3 centre(0.0f);
  double distance = cam.echelle.DIST_MAX;
  const char* nom = "grande_ensemble";
  if (etat.range(0) == 0) {
    for (jeu::Unite* u : p.liste_unites())
      if (u->vivant && u->camp == p.joueur() && !u->est_logistique()) {
        centre = u->position();
        break;
      }
    distance = 900.0;
    nom = "grande_depart";
  } else if (etat.range(0) == 2) {
    centre = {-2000.0f, 0.0f, static_cast<float>(p.config().carte.route_z(-2000.0))};
    distance = 300.0;
    nom = "grande_pres";
  }
  cam.lacet = cam.lacet_voulu = -1.5707963267948966;
  cam.distance = cam.distance_voulue = distance;
  cam.centrer_sur(centre, true);
  mesurer_partie(etat, partie, nom, chrono, false);
}
void BM_GrandeCarte(benchmark::State& etat) { mesurer_grande(etat, false); }
void BM_GrandeCarte_Passes(benchmark::State& etat) { mesurer_grande(etat, true); }

BENCHMARK(BM_VueDeDepart)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Defilement)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Gpu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble_Gpu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Gpu_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_SansInterface)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDeDepart_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// 0 : départ, 1 : ensemble, 2 : rapprochée.
BENCHMARK(BM_GrandeCarte)->ArgName("vue")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_GrandeCarte_Passes)->ArgName("vue")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// La vue subjective d'une Aiguille à 35 m au-dessus du sol, vers l'ennemi, un peu plongeante (celle du mode
// « --mesure ») : la caméra du drone jusqu'à 3000 m, son HUD et sa minicarte. « _Passes » : le coût de chaque
// passe ; « _SansHud » : la même vue sans le HUD du drone (la couche 30 cachée).
void mesurer_subjective(benchmark::State& etat, bool chrono, bool sans_hud) {
  Partie partie;
  if (!partie.ouvrir()) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  jeu::Principal& p = *partie.p;
  jeu::Unite* eq = equipe_pilotes(p);
  jeu::Aiguille* a = p.aiguille().get();
  if (!eq || !a || !a->decoller(eq) || !a->drone) {
    etat.SkipWithError("pas d'Aiguille en vol");
    return;
  }
  glm::vec3 q = a->drone->position();
  q.y = p.terrain()->hauteur_sol(q.x, q.z) + 35.0f;
  a->drone->regler_position(q);
  a->lacet = -1.5707963;
  a->tangage = -0.25;
  if (sans_hud && a->couche) a->couche->cacher();
  mesurer_partie(etat, partie, sans_hud ? "subjective_sans_hud" : "subjective", chrono, false);
}
// La vue de départ après un vol d'Aiguille (décollage, deux secondes de vol, retour à la vue normale : le
// drone reste posé, la caméra remise où elle était) : à comparer à BM_VueDeDepart, en alternant.
void BM_VueDeDepart_ApresVol(benchmark::State& etat) {
  Partie partie;
  if (!partie.ouvrir()) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  jeu::Principal& p = *partie.p;
  jeu::Unite* eq = equipe_pilotes(p);
  jeu::Aiguille* a = p.aiguille().get();
  const glm::vec3 cible = p.cam()->cible;
  const double distance = p.cam()->distance, lacet = p.cam()->lacet;
  if (!eq || !a || !a->decoller(eq)) {
    etat.SkipWithError("pas d'Aiguille en vol");
    return;
  }
  partie.arbre->executer_images(120, 1.0 / 60.0);
  a->sortir();
  p.cam()->distance = p.cam()->distance_voulue = distance;
  p.cam()->lacet = p.cam()->lacet_voulu = lacet;
  p.cam()->centrer_sur(cible, true);
  mesurer_partie(etat, partie, "depart_apres_vol", false, false);
}
BENCHMARK(BM_VueDeDepart_ApresVol)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
void BM_VueSubjective(benchmark::State& etat) { mesurer_subjective(etat, false, false); }
void BM_VueSubjective_SansHud(benchmark::State& etat) { mesurer_subjective(etat, false, true); }
void BM_VueSubjective_Passes(benchmark::State& etat) { mesurer_subjective(etat, true, false); }
BENCHMARK(BM_VueSubjective)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueSubjective_SansHud)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueSubjective_Passes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Un échange de tirs sur un terrain découvert, vu à 190 m : trois tireurs de chaque camp à 200 m l'un de
// l'autre (ceux du joueur avancent, leurs ombres avec eux), une épave qui fume et un char soufflé qui brûle ;
// traçantes, éclats de bouche, impacts, fumée et lueur. Vision coupée (tout se voit), le reste de la
// bataille en place. Avec BANC_IMAGES, « tirs.png » (« tirs_gpu.png ») : l'image à comparer d'un profil à
// l'autre.
void mesurer_tirs(benchmark::State& etat, const char* nom, moteur::ProfilRendu profil) {
  Partie partie;
  if (!partie.ouvrir(false, profil)) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  jeu::Principal& p = *partie.p;
  p.vision()->actif = false;
  const jeu::Terrain& t = *p.terrain();
  // Le premier point d'une grille de 10 m d'où 280 m vers l'est restent sans bois, sans eau et à peu près plats.
  glm::vec2 c(0.0f);
  bool trouve = false;
  for (double z = -400.0; z <= 400.0 && !trouve; z += 10.0)
    for (double x = -400.0; x <= 400.0 && !trouve; x += 10.0) {
      bool ok = true;
      for (double k = -20; k <= 260 && ok; k += 10)
        ok = !t.dans_bois(x + k, z) && !t.est_eau(x + k, z) && std::abs(t.hauteur(x + k, z) - t.hauteur(x, z)) <= 3.0;
      if (ok) c = {static_cast<float>(x), static_cast<float>(z)}, trouve = true;
    }
  std::vector<jeu::Unite*> tireurs, miens;
  for (int k = 0; k < 3; ++k) {
    const float dz = static_cast<float>(k * 22 - 22);
    miens.push_back(banc::poser(p, k == 1 ? "furet" : "tarkan", 0, c + glm::vec2(0.0f, dz), -1.5707963));
    tireurs.push_back(miens.back());
    tireurs.push_back(banc::poser(p, k == 1 ? "chacal" : "lancier", 1, c + glm::vec2(200.0f, dz), 1.5707963));
  }
  jeu::Unite* epave = banc::poser(p, "lancier", 1, c + glm::vec2(170.0f, 40.0f), 2.0);
  jeu::Unite* soufle = banc::poser(p, "tarkan", 1, c + glm::vec2(185.0f, -45.0f), 1.0);
  partie.arbre->executer_images(2, 1.0 / 60.0);
  epave->_detruire(false);
  soufle->_detruire(true);
  // Les tirs attendent que la fumée monte.
  p.autoriser_tir({false, false});
  partie.arbre->executer_images(90, 1.0 / 60.0);
  p.autoriser_tir({true, true});
  p.cam()->lacet = p.cam()->lacet_voulu = 0.5;
  p.cam()->distance = p.cam()->distance_voulue = 190.0;
  p.cam()->centrer_sur(glm::vec3(c.x + 110.0f, t.hauteur(c.x + 110.0f, c.y), c.y), true);
  for (jeu::Unite* u : tireurs) {
    u->visible_pour = {true, true};
    u->recharge = 0.0;
  }
  jeu::Ordre avance;
  avance.genre = jeu::Ordre::Genre::aller;
  for (jeu::Unite* u : miens) avance.unites.emplace_back(u);
  avance.points = {glm::vec3(c.x + 80.0f, 0.0f, c.y)};
  p.soumettre(avance);
  // Jusqu'à deux coups partis dans la même image (traçantes et éclats en vol), quatre secondes au plus.
  for (int k = 0; k < 240; ++k) {
    partie.arbre->image(1.0 / 60.0);
    int coups = 0;
    for (jeu::Unite* u : tireurs) coups += u->a_tire_depuis < 0.05;
    if (coups >= 2) break;
  }
  ecrire_image_banc(partie.fenetre, *partie.arbre, nom);
  for (auto _ : etat) partie.arbre->image(1.0 / 60.0);
  const auto& s = partie.fenetre.rendu().statistiques();
  etat.counters["images_par_s"] = benchmark::Counter(static_cast<double>(etat.iterations()), benchmark::Counter::kIsRate);
  etat.counters["triangles_vus"] = static_cast<double>(s.triangles);
  etat.counters["appels"] = static_cast<double>(s.appels);
}
void BM_EchangeDeTirs(benchmark::State& etat) { mesurer_tirs(etat, "tirs", moteur::ProfilRendu::logiciel); }
void BM_EchangeDeTirs_Gpu(benchmark::State& etat) { mesurer_tirs(etat, "tirs_gpu", moteur::ProfilRendu::gpu); }
BENCHMARK(BM_EchangeDeTirs)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_EchangeDeTirs_Gpu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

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
    if (u->camp == p.joueur()) {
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
  p.cam()->centrer_sur(centre, true);
  p.cam()->distance = p.cam()->distance_voulue = static_cast<double>(etat.range(0));
  p.cam()->placer_vue();
  jeu::Interface& h = *p.interface();
  moteur::ListeDessin2D liste;
  moteur::Canevas cv(liste);
  cv.regler_transformation({0.0f, 0.0f}, glm::vec2(static_cast<float>(p.echelle_ui())));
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
