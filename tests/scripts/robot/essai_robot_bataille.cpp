// Le robot d'essai dans une vraie bataille sans affichage : démarrage, composition, passage d'une bataille
// à l'autre, mode de mesure et maquettes, boîte à outils sur le vrai terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <type_traits>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/interface/interface.h"
#include "scripts/combat/sections.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/logistique.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/robot/robot.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::RobotEssai;
using jeu::Terrain;
using jeu::Unite;

struct RobotNu : RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

// Le robot d'essai, comme le programme le branche sur son arbre.
void brancher_robot(moteur::Arbre& arbre) {
  arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotEssai>(); }));
}

TEST(RobotBataille, AutotestSeRangeSousLaRacineEtTailleLaCompositionDeLaPremierePartie) {
  essai::BatailleEssai b;
  brancher_robot(b.arbre);
  moteur::CaptureJournal j;
  jeu::Principal* p = b.ouvrir("arvel", {"--autotest", "--partie-rapide", "--captures", "~/cap_robot"});
  ASSERT_NE(p, nullptr);
  int lot4_avant = 0;
  for (Unite* u : p->liste_unites()) lot4_avant += u->a_etiquette("lot4");
  auto* r = b.arbre.service<RobotEssai>();
  if (!r) r = dynamic_cast<RobotEssai*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  const std::string home = moteur::dossier_home();
  EXPECT_EQ(r->dossier, home + "/cap_robot");
  EXPECT_TRUE(std::filesystem::is_directory(r->dossier));
  EXPECT_EQ(r->jeu.get(), p);
  EXPECT_EQ(r->cam.get(), p->cam().get());
  EXPECT_FALSE(p->cam()->bord_actif);
  EXPECT_FALSE(p->grace_auto());
  // Lancé en bataille, l'essai joue la première partie sur la composition d'essai, qu'il taille
  // lui-même : plus d'unités « lot4 » ni d'éclaireurs, vitesse ×1 ; la partie est en cours.
  b.arbre.executer_images(5, 1.0 / 60.0);
  EXPECT_EQ(r->parent(), &b.arbre.racine());
  ASSERT_GT(lot4_avant, 0);
  for (Unite* u : p->liste_unites()) {
    EXPECT_FALSE(u->a_etiquette("lot4")) << u->type;
    EXPECT_FALSE(u->camp == p->joueur() && (u->type == "eclaireurs" || u->type == "grele")) << u->type;
  }
  EXPECT_EQ(p->vitesse_jeu(), 1.0);
  EXPECT_FALSE(b.arbre.quitte());
  EXPECT_FALSE(j.contient("pas encore construit : _anciens"));
}

TEST(RobotBataille, CompositionSansDrapeauPuisLot4GardeSesUnites) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir();
  {
    // Sans drapeau : ni « lot4 », ni renfort, ni éclaireurs du joueur ; vitesse ×1.
    essai::BatailleEssai b2;
    jeu::Principal* q = b2.ouvrir();
    auto* r = q->ajouter(std::make_unique<RobotNu>());
    // La bataille se donne au robot, puis lui annonce son retour, comme à son démarrage.
    jeu::AccesEssai::rejoindre(*r, *q);
    r->combat_revenu(*q);
    EXPECT_EQ(r->jeu.get(), q);
    EXPECT_EQ(r->cam.get(), q->cam().get());
    EXPECT_EQ(q->vitesse_jeu(), 1.0);
    EXPECT_EQ(b2.arbre.echelle_temps(), 1.0);
    // Le bouton de vitesse le dit aussi (il disait « x2 » sur une bataille menée à ×1).
    ASSERT_TRUE(q->interface() && q->interface()->btn_vitesse);
    EXPECT_EQ(q->interface()->btn_vitesse->texte(), "x1");
    for (Unite* u : q->liste_unites()) {
      EXPECT_FALSE(u->a_etiquette("lot4")) << u->type;
      EXPECT_FALSE(u->a_etiquette("renfort_29_11")) << u->type;
      EXPECT_FALSE(u->camp == q->joueur() && (u->type == "eclaireurs" || u->type == "grele")) << u->type;
      EXPECT_NE(u->type, "effraie");
    }
  }
  auto lot4 = [&] {
    int n = 0;
    for (Unite* u : p->liste_unites()) n += u->a_etiquette("lot4");
    return n;
  };
  const int avant = lot4();
  ASSERT_GT(avant, 0);
  auto* r = p->ajouter(std::make_unique<RobotNu>());
  r->compo_lot4 = true;
  jeu::AccesEssai::rejoindre(*r, *p);
  r->combat_revenu(*p);
  EXPECT_EQ(lot4(), avant);
  r->compo_lot4 = false;
  r->verifier_vitesse = true;
  {
    jeu::Ordre cadence = jeu::Ordre::de_scene(jeu::Scene::vitesse);
    cadence.rayon = 2.0;
    p->mettre_en_scene(std::move(cadence));
  }
  r->combat_revenu(*p);
  EXPECT_EQ(lot4(), 0);
  EXPECT_EQ(p->vitesse_jeu(), 2.0);  // vérification de vitesse armée : la vitesse reste celle de la bataille
}

TEST(RobotBataille, MesureSansAffichageSurvitAUneNouvelleBatailleEtEcritLesMaquettes) {
  essai::BatailleEssai b;
  brancher_robot(b.arbre);
  moteur::Horloges::activer_virtuel(1.0 / 20.0);
  moteur::CaptureJournal j;
  jeu::Principal* p = b.ouvrir("arvel", {"--mesure", "--captures-maquette", "--captures", "~/cap_mesure"});
  b.arbre.executer_images(3, 1.0 / 20.0);
  auto* r = b.arbre.service<RobotEssai>();
  ASSERT_NE(r, nullptr);
  moteur::Lien<RobotEssai> lien = r;
  // Une nouvelle bataille retrouve le même robot, qui l'adopte et la compose à son tour. (Elle peut
  // prendre l'adresse de l'ancienne, libérée : c'est son identité d'écran qui la distingue.)
  const std::uint64_t id1 = b.arbre.id_ecran_courant();
  b.arbre.recharger_ecran();
  b.arbre.executer_images(1, 1.0 / 20.0);
  auto* p2 = dynamic_cast<jeu::Principal*>(b.arbre.ecran_courant());
  ASSERT_NE(p2, nullptr);
  ASSERT_NE(b.arbre.id_ecran_courant(), id1);
  (void)p;
  ASSERT_TRUE(lien.valide());
  EXPECT_EQ(r->jeu.get(), p2);
  EXPECT_EQ(b.arbre.service("RobotEssai"), r);
  EXPECT_EQ(r->cam.get(), p2->cam().get());
  EXPECT_EQ(p2->trouver("RobotEssai"), nullptr);
  for (Unite* u : p2->liste_unites()) EXPECT_FALSE(u->a_etiquette("lot4"));

  for (int i = 0; i < 2000 && !b.arbre.quitte(); ++i) b.arbre.executer_images(1, 1.0 / 20.0);
  moteur::Horloges::desactiver_virtuel();
  ASSERT_TRUE(b.arbre.quitte());
  EXPECT_EQ(b.arbre.code_sortie(), 0);
  std::vector<std::string> noms;
  for (const auto& m : r->mesures) noms.push_back(m.nom);
  EXPECT_EQ(noms, (std::vector<std::string>{"départ", "près", "ensemble", "ensemble sans brouillard"}));
  EXPECT_TRUE(j.contient("[kervo] Mesure : départ = 0.0 images/s\n[kervo] Mesure : près = "));
  // Sans affichage : pas d'image, pas de rapport, mais les deux maquettes.
  EXPECT_EQ(moteur::Fichiers::lister(r->dossier),
            (std::vector<std::string>{"maquette_départ.json", "maquette_près.json"}));
  const auto texte = moteur::Fichiers::lire(r->dossier + "/maquette_départ.json");
  ASSERT_TRUE(texte);
  const moteur::Json d = moteur::json_lire(*texte);
  ASSERT_TRUE(d.is_array());
  ASSERT_FALSE(d.empty());
  for (const auto& o : d) {
    EXPECT_EQ(o.size(), 5u);
    EXPECT_GE(o["x"].get<double>(), 0.0);
    EXPECT_LE(o["x"].get<double>(), 1.0);
    EXPECT_GE(o["y"].get<double>(), 0.0);
    EXPECT_LE(o["y"].get<double>(), 1.0);
  }
  EXPECT_EQ(texte->find("{\"camp\":"), 1u);  // clés triées, forme compacte
}

struct BoiteEssai : ::testing::Test {
  essai::BatailleEssai b;
  jeu::Principal* p = nullptr;
  RobotNu* r = nullptr;
  void SetUp() override {
    p = b.ouvrir();
    r = p->ajouter(std::make_unique<RobotNu>());
    jeu::AccesEssai::rejoindre(*r, *p);
    r->cam = p->cam();
  }
  const Terrain& t() const { return *p->terrain(); }
  template <class F>
  void jouer(F routine) {
    bool fini = false;
    r->lancer([&, routine](moteur::FermetureTenue tenue) -> moteur::Tache<> {
      // Une routine faite d'un lambda qui capture reçoit la preuve que sa fermeture (copiée ici) vit.
      if constexpr (std::is_invocable_v<const F&, moteur::FermetureTenue>)
        co_await routine(tenue);
      else
        co_await routine();
      fini = true;
    });
    for (int i = 0; i < 200 && !fini; ++i) b.arbre.executer_images(1, 1.0 / 30.0);
    ASSERT_TRUE(fini);
  }
};

TEST_F(BoiteEssai, PointOuvertPointVueLoinEtPointEnVueAvecLeursReplis) {
  // Un centre ouvert se rend lui-même, posé au sol (anneau de rayon 0).
  const glm::vec3 q = r->_point_ouvert({-300.0f, 50.0f, 200.0f});
  const glm::vec3 q2 = r->_point_ouvert(q + glm::vec3(0.0f, 30.0f, 0.0f));
  EXPECT_FLOAT_EQ(q2.x, q.x);
  EXPECT_FLOAT_EQ(q2.z, q.z);
  EXPECT_FLOAT_EQ(q2.y, t().hauteur(q.x, q.z));
  // Depuis le coeur d'un bois : un point hors du bois, plat, ni route ni sentier.
  const glm::vec3 bc = t().bois.front();
  const glm::vec3 o = r->_point_ouvert({bc.x, 0.0f, bc.y}, 400.0);
  EXPECT_FALSE(t().dans_bois(o.x, o.z));
  EXPECT_LE(t().pente(o.x, o.z), 0.06f);
  EXPECT_FALSE(t().drapeaux(o.x, o.z) & (Terrain::F_ROUTE | Terrain::F_SENTIER));
  EXPECT_TRUE(t().point_libre(o, Terrain::CHENILLES));

  Unite* u = b.camp(Unite::ARVEL).front();
  const glm::vec3 v = r->_point_vue_loin(*u, 150.0, 300.0);
  ASSERT_FALSE(Terrain::est_aucun_point(v));
  const double d = RobotEssai::_dist2(v, u->position());
  EXPECT_GE(d, 159.0);
  EXPECT_LE(d, 291.0);
  EXPECT_TRUE(t().ligne_de_vue(v + glm::vec3(0.0f, 3.0f, 0.0f), Terrain::point_vise(*u)));
  // Une cible sous le sol n'est vue de nulle part.
  EXPECT_TRUE(Terrain::est_aucun_point(r->_point_vue_loin(glm::vec3(0.0f, -400.0f, 0.0f), 50.0, 100.0)));

  const glm::vec3 e = r->_point_en_vue(*u, 200.0, {1.0f, 0.0f, 0.0f});
  EXPECT_TRUE(t().roulable(e, Terrain::CHENILLES));
  EXPECT_TRUE(t().ligne_de_vue(Terrain::oeil(*u), e + glm::vec3(0.0f, 2.2f, 0.0f)));
  // Trop loin dans toutes les directions : le point libre le plus proche de la direction préférée.
  const glm::vec3 repli = r->_point_en_vue(*u, 5000.0, {30.0f, 0.0f, 0.0f});
  const glm::vec3 attendu = t().libre_proche(u->position() + glm::vec3(30.0f, 0.0f, 0.0f));
  EXPECT_EQ(repli, attendu);

  EXPECT_DOUBLE_EQ(RobotEssai::_longueur({0, 5, 0}, {{3, 100, 4}, {3, 0, 0}}), 9.0);
  EXPECT_DOUBLE_EQ(RobotEssai::_longueur({0, 0, 0}, {}), 0.0);
}

TEST(RobotGenie, LigneDuPontLoinDesGues) {
  struct Cas {
    std::vector<double> gues;
    double attendu;
  };
  const Cas cas[] = {
      {{}, 160.0},                 // aucun gué : la première ligne
      {{150.0}, 240.0},            // 160 à 220 trop près d'un gué à 150 (il faut 90 m)
      {{240.0, -400.0}, 340.0},    // un gué au milieu des candidats, un autre loin
      {{160.0, 300.0, 420.0}, 200.0},  // aucune ligne à 90 m des trois : le repli
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(RobotEssai::ligne_franchissement(0.0, c.gues), c.attendu);
  EXPECT_DOUBLE_EQ(RobotEssai::ligne_franchissement(-50.0, {}), 110.0);
}

TEST_F(BoiteEssai, SectionPoseeEnColonneEtSortieDeSaPosition) {
  ASSERT_TRUE(p->sections() && p->fortifs());
  std::shared_ptr<jeu::Section> s;
  for (auto& x : p->sections()->liste)
    if (x->camp == Unite::ARVEL && x->genre == "section") s = x;
  ASSERT_TRUE(s);
  const std::vector<Unite*> v = jeu::Sections::vivants(*s);
  ASSERT_EQ(v.size(), 3u);
  p->fortifs()->retrancher({v[1]});
  ASSERT_NE(v[1]->fortif(), nullptr);
  const glm::vec3 c = r->_point_ouvert({-470.0f, 0.0f, 200.0f});
  r->_poser_section(*s, c, 0.3);
  // Une colonne le long de z, 16 m entre voisins, centrée sur le point ; la position est quittée.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const glm::vec3 q = t().libre_proche(c + glm::vec3(0.0f, 0.0f, 16.0f * (static_cast<float>(i) - 1.0f)), v[i]->genre_nav);
    EXPECT_FLOAT_EQ(v[i]->position().x, q.x) << i;
    EXPECT_FLOAT_EQ(v[i]->position().z, q.z) << i;
    EXPECT_DOUBLE_EQ(v[i]->lacet, 0.3);
  }
  EXPECT_EQ(v[1]->fortif(), nullptr);
}

TEST_F(BoiteEssai, DegatsMoyensSelonLeCoteEtSanteRemiseAuPlein) {
  // Le robot ne trouve l'unité qu'en lecture ; l'essai la change par la bataille.
  Unite* cible = p->unite(r->_ennemi("tarkan"));
  ASSERT_NE(cible, nullptr);
  Unite* tireur = b.camp(Unite::ARVEL).front();
  cible->pv = cible->pv_max;
  jeu::AccesEssai::xp_gagne(*tireur) = 12.5;
  jeu::AccesEssai::niveau(*tireur) = 2;
  // Le cap h regarde (-sin h, 0, -cos h) : devant et derrière la cible, à 200 m.
  const glm::vec3 avant = cible->position() + 200.0f * glm::vec3(-std::sin(cible->lacet), 0.0f, -std::cos(cible->lacet));
  const glm::vec3 arriere = cible->position() - 200.0f * glm::vec3(-std::sin(cible->lacet), 0.0f, -std::cos(cible->lacet));
  const double face = r->_degats_moyens(*cible, avant, tireur);
  const double dos = r->_degats_moyens(*cible, arriere, tireur);
  EXPECT_GT(face, 0.0);
  EXPECT_GT(dos, face);  // le blindage arrière est le plus mince
  EXPECT_EQ(cible->pv, cible->pv_max);
  EXPECT_TRUE(cible->vivant);
  // Les 80 coups de la mesure ne font rien gagner au tireur : les résultats suivants n'en dépendent pas.
  EXPECT_DOUBLE_EQ(tireur->xp_gagne(), 12.5);
  EXPECT_EQ(tireur->niveau(), 2);
  EXPECT_EQ(r->_degats_moyens(*cible, avant, tireur, 0), 0.0);
}

TEST_F(BoiteEssai, TeleporterGardeLaHauteurDuDroneEtLesOrdresDeLAbandonnee) {
  Unite* drone = nullptr;
  Unite* sol = nullptr;
  for (Unite* u : b.camp(Unite::ARVEL)) {
    if (u->aerien && !drone) drone = u;
    if (!u->aerien && !u->est_logistique() && !sol) sol = u;
  }
  ASSERT_NE(drone, nullptr);
  ASSERT_NE(sol, nullptr);
  glm::vec3 d0 = drone->position();
  d0.y = t().hauteur(d0.x, d0.z) + 40.0f;
  drone->regler_position(d0);
  r->_teleporter(*drone, {100.0f, 0.0f, -200.0f});
  EXPECT_NEAR(drone->position().y, t().hauteur(100.0, -200.0) + 40.0, 1e-3);
  EXPECT_EQ(drone->drone()->orbite_centre, drone->position());

  sol->abandonnee = true;
  jeu::AccesEssai::ordre(*sol) = "tenir";
  sol->consignes()->consigne = "patrouille";
  r->_teleporter(*sol, {-100.0f, 0.0f, 50.0f});
  EXPECT_EQ(sol->ordre(), "tenir");
  EXPECT_EQ(sol->consignes()->consigne, "patrouille");
  EXPECT_EQ(sol->poste, sol->position());
  EXPECT_EQ(sol->zone_centre, sol->position());
  sol->abandonnee = false;
  r->_poser(*sol, {-120.0f, 0.0f, 60.0f}, 1.5);
  EXPECT_EQ(sol->ordre(), "aucun");
  EXPECT_EQ(sol->consignes()->consigne, "");
  EXPECT_EQ(sol->lacet, 1.5);
  EXPECT_EQ(sol->a_tire_depuis, 99.0);
  EXPECT_TRUE(sol->ldv_cache.empty());
}

TEST_F(BoiteEssai, EcranTombeSurLePointMemeEnRenduForceEtMaquetteVide) {
  const glm::ivec2 avant = moteur::Camera3D::taille_vue();
  moteur::Camera3D::regler_taille_vue({640, 360});  // comme « --rendu 640x360 »
  jouer([&] { return r->vue({-520.0f, 0.0f, static_cast<float>(p->terrain()->route_z(-520.0))}, 330.0, -1.5707963); });
  Unite* u = b.camp(Unite::ARVEL).front();
  const glm::vec2 e = r->ecran(u->position());
  EXPECT_GT(e.x, 0.0f);
  EXPECT_LT(e.x, 640.0f);
  const auto sol = p->cam()->sol_sous(e);
  ASSERT_TRUE(sol.has_value());
  EXPECT_LT(RobotEssai::_dist2(*sol, u->position()), 3.0);
  EXPECT_NE(r->maquette({640, 360}), "[]");

  // Un coin vide de la carte, vu de près : aucune unité, « [] ».
  jouer([&] { return r->vue({-700.0f, 0.0f, 700.0f}, 60.0, 0.0); });
  EXPECT_EQ(r->maquette({640, 360}), "[]");
  moteur::Camera3D::regler_taille_vue(avant);
}

}  // namespace

namespace {
TEST_F(BoiteEssai, ProprEffaceLesMessagesCacheLAideEtLaCompositionMontreLesDetails) {
  jeu::Interface& i = *p->interface();
  i.message("un message");
  i.message("un autre");
  b.arbre.executer_images(1, 1.0 / 30.0);
  ASSERT_GT(i.messages->nombre_enfants(), 0u);
  ASSERT_TRUE(i.aide);
  r->_propre();
  b.arbre.executer_images(1, 1.0 / 30.0);
  EXPECT_EQ(i.messages->nombre_enfants(), 0u);
  EXPECT_FALSE(i.aide->visible());
  r->combat_revenu(*p);
  EXPECT_TRUE(i.logistique_detail);
}
}  // namespace

// À la base arrière, la bataille est partie avec son terrain : les recherches de point le disent et ne
// rendent aucun point, au lieu de lire un terrain qui n'existe plus.
TEST(RobotBataille, RecherchesDePointALaBaseArriere) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir();
  auto* r = b.arbre.racine().ajouter(std::make_unique<RobotNu>());
  r->jeu = p;
  ASSERT_FALSE(Terrain::est_aucun_point(r->_point_ouvert({-300.0f, 0.0f, 200.0f})));
  b.arbre.changer_ecran("base_arriere");
  b.arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_FALSE(r->jeu.valide());
  Unite seule;  // celle qu'un scénario garderait : sa bataille n'est plus là
  moteur::CaptureJournal j;
  EXPECT_TRUE(Terrain::est_aucun_point(r->_point_ouvert({-300.0f, 0.0f, 200.0f})));
  EXPECT_TRUE(Terrain::est_aucun_point(r->_point_en_vue(seule, 200.0, {1.0f, 0.0f, 0.0f})));
  EXPECT_TRUE(Terrain::est_aucun_point(r->_point_vue_loin(seule, 150.0, 300.0)));
  EXPECT_TRUE(Terrain::est_aucun_point(r->_point_vue_loin(glm::vec3(0.0f), 50.0, 100.0)));
  EXPECT_TRUE(j.contient("[kervo] robot : point ouvert sans champ de bataille, aucun point"));
  EXPECT_TRUE(j.contient("[kervo] robot : point en vue sans champ de bataille, aucun point"));
  EXPECT_TRUE(j.contient("[kervo] robot : point vu de loin sans champ de bataille, aucun point"));
}

// Le nom du couvert d'un point : à côté d'un talus (pas dessus) « talus », même dans un bois ; sinon
// « bois » ; sinon rien.
TEST_F(BoiteEssai, CouvertEnTalusAvantBoisEtRienSurLeTalusLuiMeme) {
  Terrain& tt = *p->terrain();
  const glm::vec3 c = tt.cellule_vers_monde({100, 100});
  const int i = tt._idx(c.x, c.z);
  struct Cas {
    std::uint8_t drapeaux;
    std::int32_t talus_pres;
    const char* attendu;
  };
  const Cas cas[] = {
      {0, -1, ""},
      {Terrain::F_BOIS, -1, "bois"},
      {0, 0, "talus"},
      {Terrain::F_BOIS, 3, "talus"},            // un bois au bord d'un talus
      {Terrain::F_TALUS, 0, ""},                // sur le talus même
      {Terrain::F_TALUS | Terrain::F_BOIS, 0, "bois"},
  };
  for (const Cas& k : cas) {
    tt.occ[i] = k.drapeaux;
    tt.talus_pres[i] = k.talus_pres;
    EXPECT_EQ(r->_couvert_en(c), k.attendu) << int(k.drapeaux) << " " << k.talus_pres;
  }
}

// Le cap à plat suit la courbe de niveau ; le facteur de vitesse d'une roue sur la route est celui du
// terrain, et l'unité reste posée là.
TEST_F(BoiteEssai, CapAPlatEtFacteurDeVitesse) {
  const glm::vec2 h(-470, -405);
  const glm::vec3 f = r->_sol_vers({h.x + 95.0f, 0.0f, h.y});
  ASSERT_GT(t().pente(f.x, f.z), 0.1f);
  const double cap = r->_cap_a_plat(f);
  const glm::vec3 d(-std::sin(cap), 0.0f, -std::cos(cap));
  const double dh = std::abs(t().hauteur(f.x + 5 * d.x, f.z + 5 * d.z) - t().hauteur(f.x - 5 * d.x, f.z - 5 * d.z));
  EXPECT_LT(dh, 0.1 * 10.0 * t().pente(f.x, f.z));
  Unite* furet = nullptr;
  for (Unite* u : b.camp(Unite::ARVEL))
    if (u->type == "furet") furet = u;
  ASSERT_NE(furet, nullptr);
  const glm::vec3 route(-470.0f, 0.0f, float(t().route_z(-470.0)));
  EXPECT_NEAR(r->_facteur_vitesse(*furet, route), Terrain::V_ROUTE_ROUES, 0.01);
  EXPECT_NEAR(RobotEssai::_dist2(furet->position(), route), 0.0, 0.01);
  EXPECT_NEAR(r->_facteur_vitesse(*furet, r->_sol_vers({-560.0f, 0.0f, 260.0f}), 0.7), 1.0, 0.01);
  EXPECT_DOUBLE_EQ(furet->lacet, 0.7);
}

namespace {
// Les gisements de la carte vérifiés en pleine bataille : une matière par gisement à son rythme, rien
// sur un gisement que l'ennemi dispute, et le champ de bataille rendu tel qu'il était (Furet, stocks,
// récolte des deux camps) ; sans Furet, le contrôle échoue et le dit.
TEST_F(BoiteEssai, GisementsDeLaCarteUnDisputeEtLeChampRenduTelQuel) {
  const std::string nom =
      "Gisements de la carte : une matière première par gisement, terres rares au centre (rares), 15 à 40 fois l'arrière";
  jeu::Logistique& L = *p->logistique();
  std::size_t k = L.gisements.size();
  for (std::size_t i = 0; i < L.gisements.size(); ++i)
    if (L.gisements[i].genre == "carriere") k = i;
  ASSERT_LT(k, L.gisements.size());  // le minerai reste vu à la mine
  const Unite* tarkan = r->_ennemi("tarkan");
  ASSERT_NE(tarkan, nullptr);
  r->_teleporter(*tarkan, t().libre_proche(L.gisements[k].pos));
  Unite* furet = nullptr;
  for (Unite* u : b.camp(Unite::ARVEL))
    if (u->type == "furet" && u->vivant && !furet) furet = u;
  ASSERT_NE(furet, nullptr);
  const glm::vec3 pos0 = furet->position();
  std::vector<double> stocks;
  for (const jeu::Gisement& g : L.gisements) stocks.push_back(g.stock);
  const jeu::CampLogistique a0 = L.camp(0), k0 = L.camp(1);

  jouer([&] { return r->_gisements_carte(); });
  ASSERT_EQ(r->resultats.size(), 1u);
  const auto& v = r->resultats.back();
  EXPECT_EQ(v.nom, nom);
  EXPECT_TRUE(v.ok) << v.detail;
  EXPECT_NE(v.detail.find(L.gisements[k].nom + " disputé (pas de récolte : 0)"), std::string::npos) << v.detail;
  EXPECT_NE(v.detail.find("terres_rares"), std::string::npos) << v.detail;
  EXPECT_NE(v.detail.find("rapport carte / arrière : 15× (niveau 3) à 36× (niveau 1))"), std::string::npos) << v.detail;

  EXPECT_EQ(furet->position(), pos0);
  for (std::size_t i = 0; i < L.gisements.size(); ++i) EXPECT_EQ(L.gisements[i].stock, stocks[i]) << L.gisements[i].nom;
  for (const auto& [avant, c] : {std::pair{a0, 0}, std::pair{k0, 1}}) {
    EXPECT_EQ(L.camp(c).res_sur_place, avant.res_sur_place) << c;
    EXPECT_EQ(L.camp(c).recolte_totale, avant.recolte_totale) << c;
    EXPECT_EQ(L.camp(c).detail_sur_place, avant.detail_sur_place) << c;
  }

  const std::vector<Unite*> tous = p->liste_unites();
  for (Unite* u : tous)
    if (u->camp == Unite::ARVEL && u->type == "furet") p->retirer_unite(u);
  jouer([&] { return r->_gisements_carte(); });
  ASSERT_EQ(r->resultats.size(), 2u);
  EXPECT_FALSE(r->resultats.back().ok);
  EXPECT_EQ(r->resultats.back().detail, "(pas de Furet)");
}
}  // namespace
