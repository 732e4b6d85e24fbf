// Banc de la bataille sans affichage : une seconde de jeu de la bataille rapide, les deux camps
// déployés et chaque unité sous un ordre de mouvement ; puis la même avec 200 unités ; puis les deux
// camps au contact, qui se tirent dessus ; la bataille rapide où les sections mènent leurs missions ;
// et les travaux de terrain de la logistique mesurés seuls.
// Le dossier utilisateur est un dossier jetable : le banc n'écrit jamais la vraie base du joueur.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/ecrans.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "dossier_jetable.h"
#include "temps_processus.h"

using jeu::Ordres;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

DossierJetable dossier;

// La bataille rapide des bancs se joue sur la petite carte.
glm::vec3 sur_route(double x) {
  const jeu::EchelleCarte e;
  return {float(x * e.E), 0.0f, float(e.route_z(x * e.E))};
}

struct Bataille {
  std::unique_ptr<moteur::Arbre> arbre;
  Principal* p = nullptr;
  bool aller_retour = false;
  bool missions = false;  // les membres d'une section en mission ne reçoivent pas d'ordre de mouvement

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
    for (int k = 0; static_cast<int>(p->unites().size()) < total; ++k) {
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
      if (u->vivant && !u->est_fixe() && !(missions && u->section && !u->section->mission.empty()))
        camps[u->camp].push_back(u);
    const glm::vec3 ouest = sur_route(-560), est = sur_route(560), centre = sur_route(0);
    Ordres::trajet(*p, camps[0], aller_retour ? std::vector<glm::vec3>{ouest, centre, est}
                                              : std::vector<glm::vec3>{est, centre, ouest});
    Ordres::trajet(*p, camps[1], aller_retour ? std::vector<glm::vec3>{est, centre, ouest}
                                              : std::vector<glm::vec3>{ouest, centre, est});
  }

  bool tous_arretes() const {
    for (Unite* u : p->liste_unites())
      if (!u->aerien && !u->est_fixe() && !u->route.empty() && !(missions && u->section)) return false;
    return true;
  }

  // Les sections des deux camps attaquent ou reconnaissent vers le bout adverse ; arrivées, elles repartent.
  void relancer_missions() {
    jeu::Sections& s = *p->sections();
    for (auto& sec : s.liste) {
      if (!sec->mission.empty() && sec->mission != "tenir") continue;
      aller_retour_sections[sec.get()] = !aller_retour_sections[sec.get()];
      const double x = (sec->camp == 0) == aller_retour_sections[sec.get()] ? 560.0 : -560.0;
      s.mission(sec, s.bonds_faits % 2 ? "reconnaitre" : "attaquer", sur_route(x), nullptr);
    }
  }
  std::map<const jeu::Section*, bool> aller_retour_sections;
};

// Ce que fait la logistique pendant le banc : son tour normal, rien (composant arrêté), ou un convoi
// toujours en route dans chaque sens pour les deux camps.
enum class Logi { normale, arretee, convois };

void seconde(benchmark::State& etat, int total, Logi logi = Logi::normale, bool missions = false,
             bool sans_civils = false) {
  Bataille b(total);
  if (sans_civils) b.p->civils()->regler_mode(moteur::ModeTraitement::desactive);
  if (missions) {
    // L'ennemi forme son peloton et sa section comme le ferait son état-major.
    std::vector<Unite*> ennemis;
    for (Unite* u : b.p->liste_unites())
      if (u->camp == 1) ennemis.push_back(u);
    b.p->sections()->former(1, ennemis);
    b.missions = true;
    b.relancer_missions();
    b.ordonner();
  }
  jeu::Logistique& l = *b.p->logistique();
  if (logi == Logi::arretee) l.regler_mode(moteur::ModeTraitement::desactive);
  constexpr int IMAGES = 60;  // 1 s de jeu à 60 images par seconde de jeu
  const double reel = (1.0 / 60.0) / b.arbre->echelle_temps();
  double ms = 0.0, secondes = 0.0;
  for (auto _ : etat) {
    if (b.tous_arretes()) b.ordonner();
    if (missions) b.relancer_missions();
    if (logi == Logi::convois)
      for (int c = 0; c < 2; ++c) {
        jeu::CampLogistique& cl = l.camp(c);
        // Un convoi à la fois dans chaque sens, comme quand on récolte : jamais une file sans fin.
        if (l.convois_en_cours(c, "arriere").empty()) cl.res_sur_place = std::max(cl.res_sur_place, 25.0);
        if (l.convois_en_cours(c, "front").empty()) l.envoyer_front(c, true);
      }
    const double avant = temps_processus_ms();
    b.arbre->executer_images(IMAGES, reel);
    ms += temps_processus_ms() - avant;
    secondes += 1.0;
  }
  etat.counters["ms_par_seconde_jeu"] = ms / secondes;
  etat.counters["unites"] = static_cast<double>(b.p->unites().size());
  int camions = 0;
  for (int c = 0; c < 2; ++c)
    for (const auto& v : l.camp(c).convois) camions += static_cast<int>(v->camions.size());
  etat.counters["camions_lances"] = camions;
  if (missions) etat.counters["bonds"] = b.p->sections()->bonds_faits;
}

// Les travaux de terrain de la logistique (récolte, ravitaillement, dépannage, repérage de la MSR
// ennemie, et la pose des épaves remorquées à chaque image) pour une seconde de jeu, mesurés seuls :
// la bataille avance sans sa logistique, puis on joue à part les deux tours lents et les 60 poses de
// cette seconde. Deux épaves près d'un Bison et des réservoirs entamés leur donnent du travail.
void BM_TravauxDeTerrain(benchmark::State& etat) {
  Bataille b(0);
  jeu::Logistique& l = *b.p->logistique();
  l.regler_mode(moteur::ModeTraitement::desactive);
  std::vector<Unite*> bisons;
  for (Unite* u : b.p->liste_unites())
    if (u->type == "bison") bisons.push_back(u);
  constexpr int IMAGES = 60;
  const double reel = (1.0 / 60.0) / b.arbre->echelle_temps();
  double ms = 0.0, secondes = 0.0;
  int remorquages = 0;
  for (auto _ : etat) {
    if (b.tous_arretes()) b.ordonner();
    b.arbre->executer_images(IMAGES, reel);
    // Hors mesure : chaque Bison libre reçoit une épave neuve à 60 m (les ordres de mouvement du banc
    // l'en détournent parfois : il en reçoit alors une autre).
    for (Unite* d : bisons)
      if (d->vivant && d->depannage() && d->depannage()->depannage.empty()) {
        Unite* e = b.p->_nouvelle("tarkan", d->camp, d->position() + glm::vec3(0.0f, 0.0f, 60.0f), 0.0);
        e->vivant = false;
        e->epave_etat = "carte";
        remorquages += l.ordre_depanner(*d, *e) ? 1 : 0;
      }
    for (Unite* u : b.p->liste_unites())
      if (u->vivant && u->carburant_max > 0.0) u->carburant = std::min(u->carburant, 0.8 * u->carburant_max);
    const double avant = temps_processus_ms();
    for (int k = 0; k < 2; ++k) {
      l._recolter(0.5);
      l._ravitailler(0.5);
      l._depanner();
      l._reperer_msr();
    }
    for (int k = 0; k < IMAGES; ++k) l._remorquer(1.0 / 60.0);
    ms += temps_processus_ms() - avant;
    secondes += 1.0;
  }
  etat.counters["ms_par_seconde_jeu"] = ms / secondes;
  etat.counters["remorquages_donnes"] = remorquages;
}

// Les deux camps au contact : l'ennemi posé à 200 m devant le joueur, chacun face à l'autre, sans ordre ;
// tout le monde cherche, vise et tire, l'artillerie des deux camps comprise. Une bataille neuve (hors mesure) quand le tiers des unités est tombé.
struct Contact {
  std::unique_ptr<Bataille> b;
  int depart = 0;
  void refaire() {
    b = std::make_unique<Bataille>(0);
    // Tout le monde arrêté et sans ordre, par la mise en scène de la bataille.
    jeu::Ordre arret = jeu::Ordre::de_scene(jeu::Scene::arreter);
    for (Unite* u : b->p->liste_unites()) arret.unites.emplace_back(u);
    arret.oui = true;
    b->p->mettre_en_scene(arret);
    std::vector<Unite*> joueur, ennemi;
    for (Unite* u : b->p->liste_unites())
      if (!u->est_fixe() && !u->aerien) (u->camp == 0 ? joueur : ennemi).push_back(u);
    glm::vec3 centre(0.0f);
    for (Unite* u : joueur) centre += u->position() / float(joueur.size());
    for (std::size_t k = 0; k < ennemi.size(); ++k) {
      const glm::vec3 p = centre + glm::vec3(200.0f, 0.0f, float(k % 8) * 18.0f - 63.0f) +
                          glm::vec3(float(k / 8) * 16.0f, 0.0f, 0.0f);
      ennemi[k]->regler_position({p.x, b->p->terrain()->hauteur(p.x, p.z), p.z});
      ennemi[k]->lacet = 1.5707963;
    }
    for (Unite* u : joueur) u->lacet = -1.5707963;
    b->p->espacement().invalider();
    depart = vivantes();
  }
  int vivantes() const {
    int n = 0;
    for (Unite* u : b->p->liste_unites()) n += u->vivant && !u->est_fixe();
    return n;
  }
};

// Cinq ouvrages (deux fossés, des barbelés, un rempart, un poste et ses quatre remparts) et douze
// positions retranchées au palier 2 posés près du milieu, puis la seconde de bataille habituelle.
void ouvrages_et_positions(Bataille& b) {
  jeu::Genie& g = *b.p->genie();
  const glm::vec3 c = sur_route(-200);
  g.creer_fosse(c + glm::vec3(0.0f, 0.0f, 60.0f), 0.0);
  g.creer_fosse(c + glm::vec3(0.0f, 0.0f, -60.0f), 0.0);
  g.creer_barbeles(c + glm::vec3(40.0f, 0.0f, 30.0f), 0.0);
  g.creer_rempart(c + glm::vec3(-40.0f, 0.0f, 30.0f), 0.0, 0);
  g.creer_poste(b.p->logistique()->camp(0).base_pos + glm::vec3(80.0f, 0.0f, 0.0f), 0);
  jeu::Fortifications& f = *b.p->fortifs();
  int n = 0;
  for (Unite* u : b.p->liste_unites())
    if (n < 12 && jeu::Fortifications::peut(u)) {
      u->arreter();
      f.retrancher({u});
      u->fortif()->t = 100.0;
      u->fortif()->palier = 2;
      ++n;
    }
}

void BM_SecondeDeBatailleOuvrages(benchmark::State& etat) {
  Bataille b(0);
  ouvrages_et_positions(b);
  constexpr int IMAGES = 60;
  const double reel = (1.0 / 60.0) / b.arbre->echelle_temps();
  double ms = 0.0, secondes = 0.0;
  for (auto _ : etat) {
    const double avant = temps_processus_ms();
    b.arbre->executer_images(IMAGES, reel);
    ms += temps_processus_ms() - avant;
    secondes += 1.0;
  }
  etat.counters["ms_par_seconde_jeu"] = ms / secondes;
  etat.counters["positions"] = b.p->fortifs()->nb_positions();
}

// La pose d'un fossé et d'un rempart : les grilles changées là où ils se dressent, et les routes des
// unités qui les traversent refaites. Chaque pose est défaite hors mesure.
void BM_PoseOuvrage(benchmark::State& etat) {
  Bataille b(0);
  jeu::Genie& g = *b.p->genie();
  Terrain& t = *b.p->terrain();
  int k = 0;
  double ms = 0.0, poses = 0.0;
  for (auto _ : etat) {
    const glm::vec3 p = sur_route(-300 + 20 * (k++ % 20)) + glm::vec3(0.0f, 0.0f, 40.0f);
    const double avant = temps_processus_ms();
    auto f = g.creer_fosse(p, 0.3);
    Unite* r = g.creer_rempart(p + glm::vec3(0.0f, 0.0f, 30.0f), 0.3, 0);
    ms += temps_processus_ms() - avant;
    poses += 2.0;
    etat.PauseTiming();
    t.debloquer(f->cells);
    if (r) {
      r->vivant = false;
      r->detruite.emettre(r);
    }
    etat.ResumeTiming();
  }
  etat.counters["ms_par_pose"] = ms / poses;
}

// L'artillerie des deux camps au contact : chaque pièce libre reçoit une mission sur l'ennemi vivant le
// plus proche qu'elle peut prendre (les refus, trop près ou zone non repérée, sont passés).
int missions_artillerie(Principal& p) {
  int n = 0;
  if (!p.artillerie()) return n;
  for (Unite* u : p.liste_unites()) {
    const jeu::RoleArtillerie* ra = u->artillerie();
    if (!jeu::Artillerie::est_piece(u) || !ra || ra->tir_arti || ra->arti_recharge > 0.0) continue;
    if (u->munitions <= 1) u->munitions = u->munitions_max;
    for (Unite* e : p.liste_unites())
      if (e->vivant && e->camp != u->camp && !e->aerien && p.artillerie()->ordonner(*u, e->position()).empty()) {
        ++n;
        break;
      }
  }
  return n;
}

void BM_SecondeDeCombat(benchmark::State& etat) {
  Contact c;
  c.refaire();
  constexpr int IMAGES = 60;
  double ms = 0.0, secondes = 0.0, coups = 0.0, missions = 0.0;
  for (auto _ : etat) {
    if (c.vivantes() * 3 < c.depart * 2) {
      etat.PauseTiming();
      c.refaire();
      etat.ResumeTiming();
    }
    missions += missions_artillerie(*c.b->p);
    const double reel = (1.0 / 60.0) / c.b->arbre->echelle_temps();
    // Les coups : ce que chaque unité perd de munitions d'une image à l'autre. Un ravitaillement (qui en
    // rend) ne retranche rien ; une unité arrivée pendant la seconde part de ce qu'elle porte.
    std::unordered_map<std::uint64_t, int> munitions;
    for (Unite* u : c.b->p->liste_unites()) munitions[u->id()] = u->munitions;
    for (int i = 0; i < IMAGES; ++i) {
      const double avant = temps_processus_ms();
      c.b->arbre->executer_images(1, reel);
      ms += temps_processus_ms() - avant;
      for (Unite* u : c.b->p->liste_unites()) {
        auto [it, neuve] = munitions.try_emplace(u->id(), u->munitions);
        if (!neuve && it->second > u->munitions) coups += it->second - u->munitions;
        it->second = u->munitions;
      }
    }
    secondes += 1.0;
  }
  etat.counters["ms_par_seconde_jeu"] = ms / secondes;
  etat.counters["coups_par_seconde_jeu"] = coups / secondes;
  etat.counters["unites"] = static_cast<double>(c.b->p->unites().size());
  const jeu::Artillerie& a = *c.b->p->artillerie();
  etat.counters["missions_artillerie"] = missions;
  etat.counters["obus_joueur"] = a.coups_tires[0];
  etat.counters["obus_ennemi"] = a.coups_tires[1];
}

void BM_SecondeDeBataille(benchmark::State& etat) { seconde(etat, 0); }
void BM_SecondeDeBataille200(benchmark::State& etat) { seconde(etat, 200); }
// Le coût de la logistique : la différence entre ces deux-là et la bataille sans elle.
void BM_SecondeDeBatailleSansLogistique(benchmark::State& etat) { seconde(etat, 0, Logi::arretee); }
void BM_SecondeDeBatailleConvois(benchmark::State& etat) { seconde(etat, 0, Logi::convois); }
void BM_SecondeDeBatailleMissions(benchmark::State& etat) { seconde(etat, 0, Logi::normale, true); }
// Le coût des civils : la différence entre la bataille ordinaire et celle-ci, où ils sont arrêtés.
void BM_SecondeDeBatailleSansCivils(benchmark::State& etat) { seconde(etat, 0, Logi::normale, false, true); }
BENCHMARK(BM_SecondeDeBataille)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeBatailleSansLogistique)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeBatailleConvois)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeBatailleMissions)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Les civils comparés sur la même durée de bataille : avec MinTime, la bataille sans eux (plus rapide)
// joue plus de secondes et en arrive à d'autres phases du combat, et l'écart ne mesure plus les civils.
BENCHMARK(BM_SecondeDeBataille)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_SecondeDeBatailleSansCivils)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_SecondeDeBataille200)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeCombat)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SecondeDeBatailleOuvrages)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PoseOuvrage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TravauxDeTerrain)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
