#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <set>

#include "moteur/base/journal.h"
#include "scripts/champ/echelle.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "tests/scripts/champ/terrain_essai.h"

using jeu::EchelleCarte;
using jeu::Terrain;
using jeu::TypeUnite;
using jeu::Unite;

namespace {

const EchelleCarte petite = EchelleCarte::de(false);
const EchelleCarte grande = EchelleCarte::de(true);

// Configure une unité hors bataille (sans racine ni terrain) au point donné.
std::unique_ptr<Unite> unite(const std::string& type, int camp = Unite::ARVEL, glm::vec3 pos = {10.0f, 0.0f, -20.0f},
                             double cap = 0.0) {
  auto u = std::make_unique<Unite>();
  u->configurer(nullptr, type, camp, pos, cap);
  return u;
}

}  // namespace

// Chaque ligne de la table : champs renseignés, arme cohérente, clés facultatives aux bons endroits.
TEST(TypesUnite, ChaqueLigneRespecteLesRegles) {
  ASSERT_EQ(Unite::TYPES.size(), 46u);
  const std::set<std::string> non_commandables = {"relais", "mulet",   "gabions", "pont_genie",
                                                  "poste",  "rodeuse", "aiguille"};
  for (const auto& [cle, t] : Unite::TYPES) {
    SCOPED_TRACE(cle);
    EXPECT_FALSE(t.nom.empty());
    EXPECT_GT(t.pv, 0.0);
    EXPECT_GE(t.vitesse, 0.0);
    EXPECT_GE(t.virage, 0.0);
    EXPECT_GE(t.vision, 0.0);
    EXPECT_GT(t.recharge, 0.0);
    EXPECT_GT(t.taille, 0.0);
    EXPECT_GE(t.tourelle_vitesse, 0.0);
    for (double b : t.blindage) {
      EXPECT_GT(b, 0.0);
      EXPECT_LE(b, 1.0);
    }
    EXPECT_TRUE(t.arme == "canon" || t.arme == "mitrailleuse" || t.arme.empty()) << t.arme;
    // Sans arme, ni portée ni dégâts ; avec une arme, les deux.
    EXPECT_EQ(t.arme.empty(), t.portee == 0.0);
    EXPECT_EQ(t.arme.empty(), t.degats == 0.0);
    // Immobile exactement quand la vitesse est nulle.
    EXPECT_EQ(t.fixe, t.vitesse == 0.0);
    EXPECT_EQ(t.commandable.has_value(), non_commandables.count(cle) == 1);
    EXPECT_EQ(t.est_commandable(), non_commandables.count(cle) == 0);
    if (t.commandable) { EXPECT_FALSE(*t.commandable); }
    if (t.structure) { EXPECT_TRUE(t.fixe && t.logistique); }
    if (t.frappe) { EXPECT_TRUE(t.aerien && t.rechargement && t.distance_frappe); }
    if (t.rodeuse) { EXPECT_TRUE(t.aerien && t.charge_militaire && t.distance_frappe); }
    if (t.genie) { EXPECT_TRUE(*t.genie == "combat" || *t.genie == "construction"); }
    if (t.robot_arme || t.humanoide || t.evacuation || t.poseur_mines || t.relais_radio) { EXPECT_TRUE(t.robot); }
    if (t.eclaireurs || t.speciales) { EXPECT_TRUE(t.infanterie); }
    if (t.artillerie) { EXPECT_EQ(t.portee, 0.0); }
    EXPECT_EQ(t.carrousel, cle == "tarkan" || cle == "tarkan_r" || cle == "tarkan_v");
    EXPECT_EQ(t.carburant.has_value(), cle == "castor");
  }
  EXPECT_EQ(*Unite::TYPES.at("castor").carburant, Unite::CARBURANT.at("castor"));
  EXPECT_EQ(*Unite::TYPES.at("echo").brouillage, 300.0);
  EXPECT_EQ(*Unite::TYPES.at("sirene").brouillage, 480.0);
}

TEST(TypesUnite, ReservesDesTypesConnus) {
  for (const auto& [cle, v] : Unite::CARBURANT) {
    EXPECT_TRUE(Unite::TYPES.count(cle)) << cle;
    EXPECT_GT(v, 0.0);
  }
  for (const auto& [cle, v] : Unite::MUNITIONS) {
    EXPECT_TRUE(Unite::TYPES.count(cle)) << cle;
    EXPECT_GT(v, 0);
  }
  EXPECT_EQ(Unite::CARBURANT.size(), 20u);
  EXPECT_EQ(Unite::MUNITIONS.size(), 22u);
  // Toute arme à tir direct a ses munitions comptées.
  for (const auto& [cle, t] : Unite::TYPES) {
    if (!t.arme.empty()) { EXPECT_TRUE(Unite::MUNITIONS.count(cle)) << cle; }
  }
}

// Copie de la grande carte : vision ×6, portée selon l'arme, brouillage ×4, le reste inchangé.
TEST(TypesUnite, CopieGrandeCarteDeChaqueType) {
  for (const auto& [cle, t] : Unite::TYPES) {
    SCOPED_TRACE(cle);
    // Petite carte : la ligne elle-même, partagée.
    EXPECT_EQ(&Unite::donnees_de(cle, petite), &t);
    const TypeUnite& g = Unite::donnees_de(cle, grande);
    EXPECT_NE(&g, &t);
    EXPECT_DOUBLE_EQ(g.vision, t.vision * 6.0);
    const double f = t.arme == "canon" ? 5.0 : t.arme == "mitrailleuse" ? 3.0 : 4.0;
    EXPECT_DOUBLE_EQ(g.portee, t.portee * f);
    EXPECT_EQ(g.brouillage.has_value(), t.brouillage.has_value());
    if (t.brouillage) { EXPECT_DOUBLE_EQ(*g.brouillage, *t.brouillage * 4.0); }
    EXPECT_EQ(g.nom, t.nom);
    EXPECT_EQ(g.vitesse, t.vitesse);
    EXPECT_EQ(g.virage, t.virage);
    EXPECT_EQ(g.degats, t.degats);
    EXPECT_EQ(g.recharge, t.recharge);
    EXPECT_EQ(g.blindage, t.blindage);
    EXPECT_EQ(g.taille, t.taille);
    EXPECT_EQ(g.tourelle_vitesse, t.tourelle_vitesse);
    EXPECT_EQ(g.distance_frappe, t.distance_frappe);
    EXPECT_EQ(g.frappe, t.frappe);
    EXPECT_EQ(g.charge_militaire, t.charge_militaire);
    EXPECT_EQ(g.commandable, t.commandable);
    EXPECT_EQ(g.aerien, t.aerien);
  }
}

TEST(TypesUnite, ExemplesDeLaGrandeCarteEtCache) {
  const TypeUnite& tarkan = Unite::donnees_de("tarkan", grande);
  EXPECT_DOUBLE_EQ(tarkan.vision, 1440.0);
  EXPECT_DOUBLE_EQ(tarkan.portee, 2150.0);
  EXPECT_DOUBLE_EQ(Unite::donnees_de("furet", grande).portee, 960.0);
  EXPECT_DOUBLE_EQ(*Unite::donnees_de("echo", grande).brouillage, 1200.0);
  EXPECT_EQ(&Unite::donnees_de("tarkan", grande), &tarkan);
  // Une unité configurée pendant une bataille sur la grande carte lit la copie ; hors bataille, la ligne.
  jeu::Principal bataille;
  jeu::AccesEssai(bataille).config().carte = grande;
  Unite u;
  u.configurer(&bataille, "tarkan", Unite::ARVEL, {}, 0.0);
  EXPECT_EQ(u.donnees, &tarkan);
  Unite hors;
  hors.configurer(nullptr, "tarkan", Unite::ARVEL, {}, 0.0);
  EXPECT_EQ(hors.donnees, &Unite::TYPES.at("tarkan"));
  EXPECT_DOUBLE_EQ(Unite::TYPES.at("tarkan").vision, 240.0);
  EXPECT_DOUBLE_EQ(Unite::TYPES.at("tarkan").portee, 430.0);
  EXPECT_DOUBLE_EQ(*Unite::TYPES.at("echo").brouillage, 300.0);
}

TEST(TypesUnite, TypeInconnuAverti) {
  moteur::CaptureJournal c;
  const TypeUnite& t = Unite::donnees_de("licorne", petite);
  EXPECT_TRUE(t.nom.empty());
  EXPECT_TRUE(c.contient("[kervo] type d'unité inconnu : licorne"));
}

TEST(ObjetUnite, ValeursInitiales) {
  Unite u;
  EXPECT_EQ(u.camp, Unite::ARVEL);
  EXPECT_EQ(u.ordre(), "aucun");
  EXPECT_EQ(u.genre_nav, 3);
  EXPECT_DOUBLE_EQ(u.pv, 100.0);
  EXPECT_DOUBLE_EQ(u.a_tire_depuis, 99.0);
  EXPECT_EQ(u.vu_derniere_fois[0], -999.0);
  EXPECT_EQ(u.revele_jusqu[1], -1.0);
  // Les rôles dans leur état de départ : une unité sans type n'en porte aucun.
  const jeu::RoleDrone drone;
  const jeu::RoleGuerreElectronique ge;
  const jeu::RoleEvacuation evac;
  const jeu::RoleConsignes cons;
  const jeu::RoleRobot robot;
  EXPECT_EQ(u.drone(), nullptr);
  EXPECT_EQ(u.consignes(), nullptr);
  EXPECT_EQ(drone.drone_etat(), "pret");
  EXPECT_EQ(u.charge_aiguille, "creuse");
  EXPECT_EQ(ge.ge_mode, "large");
  EXPECT_EQ(u.robot(), nullptr);
  EXPECT_EQ(robot.liaison, "radio");
  EXPECT_TRUE(robot.liaison_ok && evac.evac_auto && cons.cons_vers_b && u.capteur_actif && drone.charge && u.vivant);
  EXPECT_DOUBLE_EQ(drone.orbite_rayon, 110.0);
  EXPECT_EQ(u.dernier_couvert, (std::pair<double, std::string>{1.0, ""}));
  // Sans type, les requêtes lisent une fiche vide sans planter.
  EXPECT_TRUE(u.commandable());
  EXPECT_FALSE(u.est_fixe());
}

// Chaque type porte les rôles de ses drapeaux, et eux seuls ; une nouvelle configuration repart des
// rôles du nouveau type, dans leur état de départ.
TEST(ObjetUnite, RolesChoisisParLesDrapeauxDuType) {
  // d drone, r rôdeuse, p dépannage, e évacuation, g brouilleur, n génie, m poseur de mines,
  // a artillerie, c consignes, f retranchement, b robot terrestre.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"bastion", "c"},  {"grive", "dc"},         {"frelon", "dc"}, {"rodeuse", "dr"}, {"aiguille", "d"},
      {"bison", "pc"},   {"saint_bernard", "bec"}, {"echo", "gc"},   {"sapeurs", "ncf"}, {"combattants", "cf"}, {"taupe", "nc"},
      {"semeur", "bmc"},  {"pilon", "ac"},         {"mulet", ""},    {"relais", ""},    {"gabions", ""},
      {"relais_radio", "bc"}, {"veilleur", "bc"},
  };
  for (const auto& [type, attendus] : cas) {
    const auto u = unite(type);
    std::string vus;
    if (u->drone()) vus += 'd';
    if (u->robot()) vus += 'b';
    if (u->rodeuse()) vus += 'r';
    if (u->depannage()) vus += 'p';
    if (u->evacuation()) vus += 'e';
    if (u->guerre_electronique()) vus += 'g';
    if (u->genie()) vus += 'n';
    if (u->poseur_mines()) vus += 'm';
    if (u->artillerie()) vus += 'a';
    if (u->consignes()) vus += 'c';
    if (u->retranchement()) vus += 'f';
    EXPECT_EQ(vus, attendus) << type;
    EXPECT_NE(u->presentation(), nullptr) << type;
  }
  auto u = unite("frelon");
  u->drone()->frappes = 2;
  u->configurer(nullptr, "bastion", Unite::ARVEL, {}, 0.0);
  EXPECT_EQ(u->drone(), nullptr);
  u->configurer(nullptr, "frelon", Unite::ARVEL, {}, 0.0);
  ASSERT_NE(u->drone(), nullptr);
  EXPECT_EQ(u->drone()->frappes, 0);
}

TEST(ObjetUnite, ConfigurerDepuisLaTable) {
  auto castor = unite("castor", Unite::KOSTRAVA, {5.0f, 2.0f, 7.0f}, 1.0);
  EXPECT_EQ(castor->type, "castor");
  EXPECT_EQ(castor->camp, Unite::KOSTRAVA);
  EXPECT_EQ(castor->nom, "Castor (ravitailleur)");
  EXPECT_EQ(castor->donnees, &Unite::TYPES.at("castor"));
  EXPECT_DOUBLE_EQ(castor->pv, 300.0);
  EXPECT_DOUBLE_EQ(castor->pv_max, 300.0);
  EXPECT_DOUBLE_EQ(castor->lacet, 1.0);
  EXPECT_DOUBLE_EQ(castor->stock, 60.0);
  EXPECT_DOUBLE_EQ(castor->carburant, 6000.0);
  EXPECT_DOUBLE_EQ(castor->carburant_max, 6000.0);
  EXPECT_EQ(castor->munitions_max, 0);
  // Le centre du cercle de vol part de la position demandée (un drone : le castor n'en a pas le rôle).
  EXPECT_EQ(castor->drone(), nullptr);
  const auto grive = unite("grive", Unite::KOSTRAVA, {5.0f, 2.0f, 7.0f}, 1.0);
  EXPECT_EQ(grive->drone()->orbite_centre, glm::vec3(5.0f, 2.0f, 7.0f));
  EXPECT_EQ(castor->position(), glm::vec3(5.0f, 2.0f, 7.0f));  // sans terrain : tel quel
  EXPECT_EQ(castor->terrain, nullptr);
  EXPECT_EQ(castor->pos2d(), glm::vec2(5.0f, 7.0f));

  EXPECT_DOUBLE_EQ(unite("fourmi")->stock, 20.0);
  EXPECT_DOUBLE_EQ(unite("bison")->canon_angle, 0.3);
  EXPECT_DOUBLE_EQ(unite("furet")->canon_angle, 0.0);
  EXPECT_DOUBLE_EQ(unite("furet")->stock, 0.0);
  EXPECT_TRUE(unite("grive")->aerien);

  // Le premier coup n'attend jamais plus que la recharge du type.
  for (int i = 0; i < 50; ++i) {
    auto b = unite("bastion");
    EXPECT_GE(b->recharge, 0.0);
    EXPECT_LE(b->recharge, 6.0);
    EXPECT_EQ(b->munitions, 30);
    EXPECT_EQ(b->munitions_max, 30);
  }
}

// Sur le champ de bataille de la racine : posée à la hauteur de ce qui la porte (le tablier sur le
// pont), et le genre de mobilité de son type.
TEST(ObjetUnite, ConfigurerSurLeTerrain) {
  essai::CarteNeuve carte;
  Terrain* t = carte.t.get();
  jeu::Principal racine;
  racine.brancher(moteur::Lien<jeu::Terrain>(t));
  Unite u;
  u.configurer(&racine, "bastion", Unite::ARVEL, {-300.0f, 500.0f, 120.0f}, 0.0);
  EXPECT_EQ(u.jeu, &racine);
  EXPECT_EQ(u.terrain, t);
  EXPECT_FLOAT_EQ(u.position().y, t->hauteur(-300.0, 120.0));
  EXPECT_FLOAT_EQ(u.position().x, -300.0f);
  const glm::vec2 pont = t->pont.centre;
  u.configurer(&racine, "furet", Unite::ARVEL, {pont.x, 0.0f, pont.y}, 0.0);
  EXPECT_FLOAT_EQ(u.position().y, std::max(t->hauteur_sol(pont.x, pont.y), t->pont.hauteur));

  struct Cas {
    const char* type;
    int genre;
  };
  for (const Cas& c : {Cas{"bastion", Terrain::CHENILLES}, Cas{"fusiliers", Terrain::PIED},
                       Cas{"veilleur", Terrain::PIED}, Cas{"pilotes", Terrain::PIED}, Cas{"furet", Terrain::ROUES},
                       Cas{"relais", Terrain::ROUES}, Cas{"grive", Terrain::ROUES}}) {
    Unite v;
    v.configurer(&racine, c.type, Unite::KOSTRAVA, {}, 0.0);
    EXPECT_EQ(v.genre_nav, c.genre) << c.type;
  }
}

TEST(ObjetUnite, ReservesSansLimite) {
  // Un type absent des tables ne manque jamais de carburant ni de munitions.
  auto relais = unite("relais");
  relais->carburant = 0.0;
  relais->munitions = 0;
  EXPECT_FALSE(relais->sans_carburant());
  EXPECT_FALSE(relais->sans_munitions());
  auto furet = unite("furet");
  furet->carburant = 0.0;
  furet->munitions = 0;
  EXPECT_TRUE(furet->sans_carburant());
  EXPECT_TRUE(furet->sans_munitions());
  furet->munitions = 1;
  EXPECT_FALSE(furet->sans_munitions());
  // L'artillerie compte ses coups mais n'a pas de tir direct.
  auto hulotte = unite("hulotte");
  EXPECT_EQ(hulotte->munitions_max, 30);
  EXPECT_EQ(hulotte->donnees->portee, 0.0);
  EXPECT_TRUE(hulotte->est_artillerie());
  // La base déployable est lourde mais fixe.
  auto base = unite("relais");
  EXPECT_TRUE(base->donnees->lourd);
  EXPECT_TRUE(base->est_fixe());
  EXPECT_TRUE(base->est_logistique());
}

TEST(ObjetUnite, Requetes) {
  auto bastion = unite("bastion");
  EXPECT_TRUE(bastion->commandable());
  bastion->abandonnee = true;
  EXPECT_FALSE(bastion->commandable());
  EXPECT_FALSE(unite("mulet")->commandable());
  EXPECT_TRUE(unite("bison")->est_depanneur());
  EXPECT_TRUE(unite("frelon")->est_drone_attaque());
  EXPECT_FALSE(unite("grive")->est_drone_attaque());
  EXPECT_TRUE(unite("sapeurs")->est_infanterie());

  struct Cas {
    const char* type;
    bool combattante;
  };
  for (const Cas& c : {Cas{"bastion", true}, Cas{"combattants", true}, Cas{"hulotte", true}, Cas{"echo", true},
                       Cas{"gabions", false}, Cas{"relais", false}, Cas{"castor", false}, Cas{"fourmi", false},
                       Cas{"bison", false}, Cas{"ombres", false}, Cas{"dogue", false}, Cas{"pilotes", false},
                       Cas{"grive", false}, Cas{"rodeuse", false}})
    EXPECT_EQ(unite(c.type)->est_combattante(), c.combattante) << c.type;

  // Immobilisée sous 15 % des PV, pour un véhicule au sol vivant seulement.
  auto tank = unite("tarkan");
  tank->pv = 0.15 * tank->pv_max;
  EXPECT_FALSE(tank->immobilisee());
  tank->pv = 0.149 * tank->pv_max;
  EXPECT_TRUE(tank->immobilisee());
  tank->vivant = false;
  EXPECT_FALSE(tank->immobilisee());
  for (const char* t : {"fusiliers", "grive", "poste", "mulet"}) {
    auto u = unite(t);
    u->pv = 1.0;
    EXPECT_FALSE(u->immobilisee()) << t;
  }

  auto furet = unite("furet");
  EXPECT_FALSE(furet->observe_actif());
  furet->observe = true;
  EXPECT_TRUE(furet->observe_actif());
  furet->vitesse = -0.7;
  EXPECT_FALSE(furet->observe_actif());
  furet->vitesse = 0.59;
  EXPECT_TRUE(furet->observe_actif());
  furet->route.push_back({1.0f, 0.0f, 1.0f});
  EXPECT_FALSE(furet->observe_actif());
}

TEST(ObjetUnite, DirectionAvant) {
  auto u = unite("furet");
  u->lacet = 0.0;
  EXPECT_NEAR(u->avant().z, -1.0f, 1e-6);
  u->lacet = M_PI / 2;
  EXPECT_NEAR(u->avant().x, -1.0f, 1e-6);
  EXPECT_NEAR(u->avant().z, 0.0f, 1e-6);
  EXPECT_EQ(u->avant().y, 0.0f);
}
