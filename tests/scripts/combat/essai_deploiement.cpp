// Déploiement des deux camps et fabrique d'unités, sur le vrai champ de bataille.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/base/journal.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/combat/bataille_essai.h"

using essai::BatailleEssai;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

glm::vec3 ancre(const BatailleEssai& b, double x) {
  const jeu::EchelleCarte& e = b.p->config().carte;
  return {float(x * e.E), 0.0f, float(e.route_z(x * e.E))};
}
glm::vec3 ancre_joueur(const BatailleEssai& b) { return ancre(b, -600.0); }
glm::vec3 ancre_ennemi(const BatailleEssai& b) { return ancre(b, 610.0); }

// Le nom du noeud (le champ `nom` de l'unité est son nom affiché).
const std::string& nom_noeud(const Unite* u) { return static_cast<const moteur::Noeud*>(u)->nom(); }

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Les unités déployées, sans la base déployable que la logistique pose pour chaque camp.
std::vector<Unite*> deployees(std::vector<Unite*> v) {
  std::erase_if(v, [](const Unite* u) { return u->type == "relais"; });
  return v;
}

std::map<std::string, int> comptes(const std::vector<Unite*>& v) {
  std::map<std::string, int> m;
  for (const Unite* u : v) ++m[u->type];
  return m;
}

// Ce que chaque faction met sur le terrain dans une bataille rapide, camp du joueur.
struct CasFaction {
  const char* faction;
  int joueur;                  // unités du joueur
  std::map<std::string, int> types;  // quelques types attendus avec leur nombre
};

}  // namespace

TEST(Deploiement, ChaqueFactionEnBatailleRapide) {
  const std::vector<CasFaction> cas = {
      // 7 fixes + 9 en plus + Ombres + 9 robots et équipes ; pas de Frelon.
      {"arvel", 26, {{"bastion", 2}, {"furet", 2}, {"fusiliers", 3}, {"frelon", 0}, {"ombres", 1}, {"pilotes", 1}, {"fourmi", 2}}},
      // Pas d'équipe de pilotes chez les Zarakh.
      {"zarakh", 20, {{"combattants", 3}, {"tarkan_r", 2}, {"pilotes", 0}, {"ombres", 1}, {"veilleur", 1}}},
      {"vargen", 24, {{"assaut", 2}, {"tarkan_v", 2}, {"ombres", 1}, {"pilotes", 1}}},
      // Sans forces spéciales.
      {"shenlan", 27, {{"lancier", 3}, {"essaim", 1}, {"ombres", 0}, {"fantassins", 3}}},
  };
  for (const CasFaction& c : cas) {
    SCOPED_TRACE(c.faction);
    BatailleEssai b;
    Principal* p = b.ouvrir(c.faction);
    ASSERT_NE(p, nullptr);
    const auto joueur = deployees(b.camp(Unite::ARVEL));
    EXPECT_EQ(static_cast<int>(joueur.size()), c.joueur);
    const auto n = comptes(joueur);
    for (const auto& [t, k] : c.types) EXPECT_EQ(n.count(t) ? n.at(t) : 0, k) << t;
    // L'ennemi : la force fixe et les guetteurs, quelle que soit la faction.
    EXPECT_EQ(deployees(b.camp(Unite::KOSTRAVA)).size(), 17u);
    // Les noms se suivent sans trou, dans l'ordre de création ; caps vers l'adversaire.
    const std::vector<Unite*> toutes = p->liste_unites();
    for (std::size_t i = 0; i < toutes.size(); ++i) {
      const Unite* u = toutes[i];
      EXPECT_EQ(nom_noeud(u), moteur::formater("%s_%s_%d", u->camp == 0 ? "arvel" : "kostrava", u->type, int(i)));
      if (u->type != "relais") {
        EXPECT_DOUBLE_EQ(u->lacet, u->camp == 0 ? -moteur::PI / 2.0 : moteur::PI / 2.0) << nom_noeud(u);
      }
      EXPECT_EQ(u->parent(), p);
      EXPECT_TRUE(u->presentation()->pivot.valide()) << nom_noeud(u);
    }
  }
}

TEST(Deploiement, PlacesDesUnitesDuJoueurEtDeLEnnemi) {
  BatailleEssai b;
  b.ouvrir("arvel");
  const glm::vec3 aj = ancre_joueur(b), ae = ancre_ennemi(b);
  // Chaque unité est à sa place, ou sur la cellule libre la plus proche.
  struct Place {
    const char* type;
    int camp;
    int rang;
    glm::vec2 d;
  };
  const Place places[] = {
      {"bastion", 0, 0, {10, -22}}, {"bastion", 0, 1, {10, 22}},  {"furet", 0, 1, {45, 40}},
      {"castor", 0, 0, {-50, 40}},  {"fusiliers", 0, 2, {-28, 72}}, {"hulotte", 0, 0, {-75, -30}},
      {"effraie", 0, 0, {-95, 40}}, {"ombres", 0, 0, {-25, -45}}, {"dogue", 0, 0, {30, 100}},
      {"tarkan", 1, 2, {30, 2}},    {"zorkan", 1, 0, {25, -45}},  {"fourmi", 1, 0, {40, 30}},
  };
  for (const Place& pl : places) {
    const auto v = b.de_type(pl.type, pl.camp);
    ASSERT_GT(static_cast<int>(v.size()), pl.rang) << pl.type;
    const glm::vec3 a = pl.camp == 0 ? aj : ae;
    EXPECT_LT(au_sol(v[pl.rang]->position(), a + glm::vec3(pl.d.x, 0, pl.d.y)), 9.0) << pl.type << " " << pl.rang;
  }
  // Les guetteurs près du village.
  const auto g = b.de_type("ombres", 1);
  ASSERT_EQ(g.size(), 1u);
  const glm::vec2 v = b.p->terrain()->village_centre + glm::vec2(45, 25);
  EXPECT_LT(au_sol(g[0]->position(), {v.x, 0, v.y}), 30.0);
  EXPECT_EQ(g[0]->nom, "Guetteurs de Kostrava");
  EXPECT_TRUE(g[0]->deguise());
}

TEST(Deploiement, PlaceEnTropDecaleeDeDouzeMetres) {
  Principal p;
  struct Cas {
    const char* type;
    int k;
    glm::vec2 attendu;
  };
  for (const Cas& c : {Cas{"bastion", 0, {10, -22}}, Cas{"bastion", 3, {10, -10}}, Cas{"bastion", 7, {10, 46}},
                       Cas{"lancier", 3, {-5, 40}}, Cas{"lancier", 4, {10, -12}}, Cas{"relais", 0, {-40, 0}},
                       Cas{"relais", 2, {-40, 24}}}) {
    EXPECT_EQ(p._poste(c.type, c.k), c.attendu) << c.type << " " << c.k;
  }
}

TEST(Deploiement, EtiquettesEtReglagesDeLEnnemi) {
  BatailleEssai b;
  b.ouvrir("arvel");
  std::map<std::string, int> etiquettes;
  for (Unite* u : b.camp(1))
    for (const auto& e : u->etiquettes) ++etiquettes[e];
  EXPECT_EQ(etiquettes["renfort_29_11"], 6);
  EXPECT_EQ(etiquettes["renfort_08_12"], 1);
  EXPECT_EQ(etiquettes["lot4"], 2);
  const Unite* dogue = b.de_type("dogue", 1).at(0);
  EXPECT_EQ(dogue->nom, "Dogue de Kostrava");
  EXPECT_TRUE(dogue->robot()->tenir_robot);
  EXPECT_EQ(dogue->ordre(), "tenir");
  EXPECT_LT(au_sol(dogue->poste, dogue->position()), 1.0);
  EXPECT_EQ(b.de_type("fourmi", 1).at(0)->frequence, 1);
  EXPECT_EQ(b.de_type("varak", 1).at(0)->nom, "Varak");
  for (const Unite* f : b.de_type("fusiliers", 1)) {
    EXPECT_EQ(f->nom, "Fusiliers de Kostrava");
    EXPECT_TRUE(f->a_etiquette("renfort_29_11"));
  }
  // Côté joueur : les robots et équipes portent « lot4 », la Fourmi à fibre son nom et sa liaison.
  int lot4 = 0;
  for (Unite* u : b.camp(0)) lot4 += u->a_etiquette("lot4");
  EXPECT_EQ(lot4, 9);
  const auto fourmis = b.de_type("fourmi");
  ASSERT_EQ(fourmis.size(), 2u);
  EXPECT_EQ(fourmis[0]->robot()->liaison, "radio");
  EXPECT_EQ(fourmis[0]->nom, "Fourmi");
  EXPECT_EQ(fourmis[1]->robot()->liaison, "fibre");
  EXPECT_EQ(fourmis[1]->nom, "Fourmi (fibre)");
  // Les modificateurs de faction ne touchent jamais l'ennemi.
  for (const Unite* u : b.camp(1)) EXPECT_DOUBLE_EQ(u->conso, 1.0) << u->type;
}

TEST(Deploiement, VeilleurSeulementAvecLaProgressionQuiLeDonne) {
  struct Cas {
    moteur::Json effets;
    int veilleurs;
  };
  // En ligne : un effet « veilleur » au-dessus de 1 le donne ; des effets sans lui le retirent.
  for (const Cas& c : {Cas{moteur::Json::object(), 1}, Cas{{{"veilleur", 1.5}}, 1}, Cas{{{"vitesse_blindes", 1.1}}, 0},
                       Cas{{{"veilleur", 1.0}}, 0}}) {
    BatailleEssai b;
    b.arbre.racine().trouver_type<jeu::Reseau>("Reseau")->mode = "en_ligne";
    b.arbre.racine().trouver_type<jeu::Commandement>("Commandement")->effets = c.effets;
    b.ouvrir("arvel");
    EXPECT_EQ(static_cast<int>(b.de_type("veilleur").size()), c.veilleurs) << c.effets.dump();
  }
}

TEST(Deploiement, ModificateursDeFaction) {
  struct Cas {
    const char* faction;
    const char* type;
    double pv_max;
    double conso;
    int niveau;
    int mines;
    int rodeuses;
  };
  const std::vector<Cas> cas = {
      {"zarakh", "tarkan_r", 640 * 0.85, 0.7, 1, 0, 0},
      {"zarakh", "combattants", 200 * 0.85, 0.7, 1, 3, 0},
      {"zarakh", "chacal", 190 * 0.85, 0.7, 1, 3, 0},
      {"zarakh", "ombres", 150 * 0.85, 0.7, 2, 0, 0},
      {"arvel", "furet", 280, 1.3, 1, 0, 1},
      {"arvel", "bastion", 1000, 1.3, 1, 0, 0},
      {"vargen", "assaut", 240, 1.0, 2, 0, 1},
      {"vargen", "chacal", 190, 1.0, 1, 0, 1},
      {"shenlan", "furet", 280 * 0.9, 1.0, 1, 0, 2},
      {"shenlan", "lancier", 700 * 0.9, 1.0, 1, 0, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.faction) + " " + c.type);
    BatailleEssai b;
    b.ouvrir(c.faction);
    const auto v = b.de_type(c.type);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0]->pv_max, c.pv_max, 1e-9);
    EXPECT_DOUBLE_EQ(v[0]->pv, v[0]->pv_max);
    EXPECT_DOUBLE_EQ(v[0]->conso, c.conso);
    EXPECT_EQ(v[0]->niveau(), c.niveau);
    EXPECT_EQ(v[0]->mines, c.mines);
    EXPECT_EQ(v[0]->rodeuses, c.rodeuses);
  }
  // Une base déployable (logistique, fixe) garde ses points de vie.
  BatailleEssai b;
  Principal* p = b.ouvrir("zarakh");
  Unite* relais = p->_nouvelle("relais", 0, ancre_joueur(b), 0.0);
  ASSERT_NE(relais, nullptr);
  EXPECT_DOUBLE_EQ(relais->pv_max, 2600.0);
  EXPECT_DOUBLE_EQ(relais->conso, 0.7);
}

TEST(Deploiement, GrandeCarteLesAncresSuiventLEchelle) {
  BatailleEssai b;
  b.campagne().grande_carte = true;
  b.ouvrir("arvel");
  ASSERT_TRUE(b.p->config().carte.grand);
  const glm::vec3 aj = ancre_joueur(b);
  EXPECT_LT(aj.x, -3900.0f);
  // Les décalages restent en mètres autour de l'ancre agrandie.
  EXPECT_LT(au_sol(b.de_type("bastion").at(0)->position(), aj + glm::vec3(10, 0, -22)), 9.0);
  EXPECT_LT(au_sol(b.de_type("tarkan", 1).at(0)->position(), ancre_ennemi(b) + glm::vec3(0, 0, -30)), 9.0);
}

TEST(Deploiement, FabriqueNumeroteSansJamaisReprendreUnNom) {
  BatailleEssai b;
  Principal* p = b.ouvrir("arvel");
  const std::size_t n = p->unites().size();
  Unite* a = p->_nouvelle("mulet", 0, ancre_joueur(b), 0.0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(nom_noeud(a), moteur::formater("arvel_mulet_%d", int(n)));
  p->retirer_unite(a);
  EXPECT_EQ(p->unites().size(), n);
  Unite* c = p->_nouvelle("mulet", 0, ancre_joueur(b), 0.0);
  EXPECT_EQ(nom_noeud(c), moteur::formater("arvel_mulet_%d", int(n + 1)));
  EXPECT_NE(nom_noeud(c), nom_noeud(a));
  // Une clé inconnue ne fabrique rien et le dit.
  moteur::CaptureJournal j;
  EXPECT_EQ(p->_nouvelle("char_volant", 0, ancre_joueur(b), 0.0), nullptr);
  EXPECT_TRUE(j.contient("[kervo] unité de type inconnu « char_volant »")) << j.texte();
  EXPECT_EQ(p->unites().size(), n + 1);
}

// Une expédition : unités liées à leur fiche, places comptées sur l'expédition seule, unités
// abandonnées reprises là où elles étaient, fiches douteuses refusées.
TEST(Deploiement, ExpeditionDepuisLaBase) {
  BatailleEssai b;
  jeu::Campagne& c = b.campagne();
  c.technologies.push_back("blindage");
  const double inf = std::numeric_limits<double>::infinity();
  auto fiche = [&c](int id, const char* type, double xp, std::optional<jeu::Abandon> ab = std::nullopt) {
    jeu::FicheUnite f;
    f.id = id;
    f.type = type;
    f.xp = xp;
    f.abandon = ab;
    c.unites.push_back(f);
  };
  fiche(11, "bastion", 0.0);
  fiche(12, "bastion", 0.0);
  fiche(13, "bastion", 0.0);
  fiche(14, "bastion", 900.0);
  fiche(15, "furet", 0.0, jeu::Abandon{200.0, -100.0, 0.02, 5000.0, "petite"});  // reprise
  fiche(16, "furet", 0.0);                                                        // sans marque : place normale
  fiche(17, "soucoupe", 0.0);                                                     // type inconnu
  fiche(18, "bastion", 0.0, jeu::Abandon{inf, 10.0, 0.5, 0.0, "petite"});          // position illisible
  fiche(19, "tarkan_r", 0.0, jeu::Abandon{99999.0, -99999.0, 1.0, 0.0, "petite"});  // hors carte
  c.mode = "expedition";
  c.expedition.active = true;
  c.expedition.ids = {11, 12, 13, 14, 15, 16, 17, 18, 19, 99};
  c.expedition.recuperables = {15, 16, 18, 19};
  moteur::CaptureJournal j;
  Principal* p = b.ouvrir("arvel", {});
  ASSERT_TRUE(p->expedition());
  EXPECT_TRUE(j.contient("type inconnu « soucoupe »")) << j.texte();
  EXPECT_TRUE(j.contient("position d'abandon illisible")) << j.texte();
  // Ni robots ni forces spéciales en expédition ; les guetteurs ennemis, toujours.
  const auto joueur = deployees(b.camp(0));
  ASSERT_EQ(joueur.size(), 8u);
  EXPECT_EQ(deployees(b.camp(1)).size(), 17u);
  const glm::vec3 aj = ancre_joueur(b);
  const auto bastions = b.de_type("bastion");
  ASSERT_EQ(bastions.size(), 5u);
  EXPECT_EQ(bastions[0]->nom, "Bastion M7 n°11");
  EXPECT_EQ(bastions[0]->id_campagne, 11);
  // Le quatrième bastion prend la première place, 12 m plus loin en z.
  EXPECT_LT(au_sol(bastions[3]->position(), aj + glm::vec3(10, 0, -10)), 9.0);
  EXPECT_EQ(bastions[3]->niveau(), jeu::Campagne::niveau_xp(900.0));
  // Le blindage de la base : 15 % de plus, points pleins.
  EXPECT_DOUBLE_EQ(bastions[0]->pv_max, 1150.0);
  EXPECT_DOUBLE_EQ(bastions[0]->pv, 1150.0);
  // La fiche à la position illisible prend la place suivante des bastions.
  EXPECT_EQ(bastions[4]->id_campagne, 18);
  EXPECT_FALSE(bastions[4]->a_recuperer);
  // Le Furet abandonné revient là où il était, à 5 % de ses points ; l'autre prend la première place.
  const auto furets = b.de_type("furet");
  ASSERT_EQ(furets.size(), 2u);
  EXPECT_TRUE(furets[0]->a_recuperer);
  EXPECT_LT(au_sol(furets[0]->position(), {200, 0, -100}), 9.0);
  EXPECT_NEAR(furets[0]->pv, 0.05 * furets[0]->pv_max, 1e-9);
  EXPECT_DOUBLE_EQ(furets[0]->abandon_jusqu, 5000.0);
  EXPECT_FALSE(furets[1]->a_recuperer);
  EXPECT_LT(au_sol(furets[1]->position(), aj + glm::vec3(45, 0, -45)), 9.0);
  // Une marque hors de la carte est ramenée à l'intérieur.
  const Unite* tr = b.de_type("tarkan_r").at(0);
  EXPECT_TRUE(tr->a_recuperer);
  EXPECT_LE(std::abs(tr->position().x), b.p->terrain()->DEMI - 14.0);
  EXPECT_LE(std::abs(tr->position().z), b.p->terrain()->DEMI - 14.0);
}

TEST(Deploiement, BatailleDeCampagneCommeUneBatailleRapide) {
  BatailleEssai b;
  b.arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
  Principal* p = b.ouvrir("arvel", {});
  ASSERT_TRUE(p->bataille_campagne());
  EXPECT_EQ(deployees(b.camp(0)).size(), 26u);
  EXPECT_EQ(comptes(deployees(b.camp(1))), (std::map<std::string, int>{{"bison", 1}, {"castor", 1}, {"dogue", 1}, {"echo", 1},
                                                             {"fourmi", 1}, {"furet", 1}, {"fusiliers", 3}, {"grive", 1},
                                                             {"ombres", 1}, {"sapeurs", 1}, {"tarkan", 3}, {"varak", 1},
                                                             {"zorkan", 1}}));
}
