// Modèles des unités : fiche de chaque type, triangles et bornes, palettes, dérivations.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "outils_modeles.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/modeles.h"

using namespace essais_modeles;
using jeu::ModeleUnite;
using jeu::Modeles;
using jeu::Unite;

namespace {

// One expected row per unit type, compared with what Modeles::construire returns. Root names
// repeat because several types are built from the same base: "varak", "hulotte" and "marteau" all
// have the root "Obusier", so the key identifies a row and the root name does not.
struct CasModele {
  const char* type;
  const char* racine;
  std::size_t triangles;  // comptés pièce par pièce d'après la description de chaque modèle
};

// Boîte : 12 triangles ; cylindre à n côtés : 4n ; chenilles : 2 × (12 + 2 × 32) = 152.
const CasModele MODELES[] = {
    {"bastion", "Bastion", 456},        {"tarkan", "Tarkan", 784},
    {"tarkan_v", "Tarkan", 784},        {"tarkan_r", "Tarkan", 880},
    {"lancier", "Lancier", 504},        {"furet", "Furet", 424},
    {"chacal", "Chacal", 596},          {"echo", "Echo", 588},
    {"sirene", "Echo", 756},            {"effraie", "Effraie", 584},
    {"zorkan", "Effraie", 584},         {"mulet", "Mulet", 528},
    {"castor", "Castor", 540},          {"bison", "Bison", 832},
    {"taupe", "Taupe", 580},            {"grive", "Grive", 152},
    {"frelon", "Frelon", 216},          {"essaim", "Essaim", 1484},
    {"rodeuse", "Rodeuse", 140},        {"combattants", "Combattants", 480},
    {"assaut", "Assaut", 640},          {"fusiliers", "Combattants", 640},
    {"fantassins", "Combattants", 640}, {"sapeurs", "Combattants", 820},
    {"pionniers", "Combattants", 820},  {"eclaireurs", "Combattants", 860},
    {"ombres", "Ombres", 828},          {"relais", "Relais", 1292},
    {"gabions", "Gabions", 360},        {"pont_genie", "PontGenie", 804},
    {"poste", "Poste", 446},            {"fourmi", "Fourmi", 252},
    {"saint_bernard", "SaintBernard", 264}, {"semeur", "Semeur", 336},
    {"dogue", "Dogue", 308},            {"veilleur", "Veilleur", 132},
    {"oreille", "Oreille", 648},        {"relais_radio", "RelaisRadio", 276},
    {"pilotes", "PilotesAiguille", 224}, {"aiguille", "Aiguille", 284},
    {"pilon", "Pilon", 692},            {"grele", "Grele", 692},
    {"hulotte", "Obusier", 340},        {"varak", "Obusier", 364},
    {"marteau", "Obusier", 620},        {"averse", "Averse", 904},
};

// Compares axis by axis, so a failure tells which coordinate is off, and uses EXPECT so that the
// calling test goes on. The tolerance is absolute and applies to each axis on its own, not to the
// distance between the points.
void attendre_vec(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Factions::joueur is global state that the player's palette is read from. Tests that write it
// must use this fixture: TearDown also runs after a failed ASSERT, so the next test in the same
// process finds the faction that was set before.
class FactionJoueur : public ::testing::Test {
 protected:
  void SetUp() override { ancienne = jeu::Factions::joueur; }
  void TearDown() override { jeu::Factions::joueur = ancienne; }
  std::string ancienne;
};

}  // namespace

TEST(Modeles, ChaqueTypeAUnModeleAvecSesPieces) {
  std::set<std::string> couverts;
  for (const CasModele& c : MODELES) couverts.insert(c.type);
  // This checks one direction, that each known type has a row. Together with the equal sizes
  // checked next, the two sets of keys must be identical, so a row left behind for a removed type
  // fails as well.
  for (const auto& [cle, t] : Unite::TYPES) EXPECT_TRUE(couverts.count(cle)) << "type sans modèle : " << cle;
  EXPECT_EQ(couverts.size(), Unite::TYPES.size());
  // The fixed count makes adding or removing a type a deliberate change: the table and this number
  // have to move together.
  EXPECT_EQ(couverts.size(), 46u);

  for (const CasModele& c : MODELES) {
    // Both camps are held to the same root name and triangle count, so a camp may change colours
    // but must not add or drop geometry.
    for (int camp : {Unite::ARVEL, Unite::KOSTRAVA}) {
      SCOPED_TRACE(std::string(c.type) + " camp " + std::to_string(camp));
      ModeleUnite f = Modeles::construire(c.type, camp);
      // ASSERT rather than EXPECT, since the lines below dereference the root. A failure here ends
      // the whole test, so the rows after it are not checked in that run.
      ASSERT_FALSE(f.vide());
      ASSERT_TRUE(f.possede);
      // Both refer to the same node, but possede is what gets moved when the tree is handed to a
      // parent, as the gallery does. After that move, racine is still the way to reach the model.
      EXPECT_EQ(f.possede.get(), f.racine.get());
      EXPECT_EQ(f.racine->nom(), c.racine);
      ASSERT_TRUE(f.tourelle && f.canon && f.bouche);
      // The chain root, turret, gun, muzzle must hold for every type, even buildings and infantry:
      // turning the turret then carries the gun, and raising the gun carries the muzzle.
      EXPECT_TRUE(f.racine->est_ancetre_de(f.tourelle.get()));
      EXPECT_TRUE(f.tourelle->est_ancetre_de(f.canon.get()));
      // The muzzle may be the gun node itself, so equality is accepted before ancestry is asked.
      EXPECT_TRUE(f.bouche.get() == f.canon.get() || f.canon->est_ancetre_de(f.bouche.get()));
      for (auto& m : f.chenilles) {
        ASSERT_TRUE(m);
        // The tracks have a material of their own, apart from the one used by the other pieces,
        // and must point to that shared instance rather than to a copy.
        EXPECT_EQ(m->materiau, Modeles::materiau_chenilles());
        EXPECT_TRUE(f.racine->est_ancetre_de(m.get()));
      }
      EXPECT_LE(f.chenilles.size(), 1u);
      EXPECT_TRUE(f.roues.empty() || f.roues.size() == 4 || f.roues.size() == 6);
      // Toutes les pièces partagent les deux matériaux des véhicules, une couleur par face.
      for (auto* m : maillages(*f.racine)) {
        EXPECT_TRUE(m->materiau == Modeles::materiau() || m->materiau == Modeles::materiau_chenilles()) << m->nom();
        ASSERT_TRUE(m->maillage);
        ASSERT_EQ(m->maillage->couleurs.size(), m->maillage->positions.size());
        // Steps one triangle, three vertices, at a time. Writing i + 2 < size() rather than i <
        // size() - 2 matters for an empty mesh, where the unsigned subtraction would wrap to a
        // huge bound. Equal colours and normals within a triangle are what give flat faces.
        for (std::size_t i = 0; i + 2 < m->maillage->couleurs.size(); i += 3) {
          EXPECT_EQ(m->maillage->couleurs[i], m->maillage->couleurs[i + 2]);
          EXPECT_EQ(m->maillage->normales[i], m->maillage->normales[i + 1]);
        }
      }
      EXPECT_EQ(triangles(*f.racine), c.triangles);
    }
  }
}

TEST(Modeles, ClesFacultativesSelonLeType) {
  // Expected presence of the optional parts. The columns say whether the link is valid, not
  // whether it carries any mesh: "essaim" has a propeller pivot here although no mesh hangs under
  // it.
  struct Cas {
    const char* type;
    bool helice, charge, soldats;
    std::size_t chenilles, roues;
  };
  const Cas cas[] = {
      {"grive", true, false, false, 0, 0},   {"frelon", true, true, false, 0, 0},
      {"essaim", true, true, false, 0, 0},   {"rodeuse", true, false, false, 0, 0},
      {"aiguille", false, true, false, 0, 0}, {"ombres", false, false, true, 0, 0},
      {"bastion", false, false, false, 1, 0}, {"hulotte", false, false, false, 1, 0},
      {"marteau", false, false, false, 0, 6}, {"furet", false, false, false, 0, 4},
      {"oreille", false, false, false, 0, 4}, {"pilon", false, false, false, 0, 4},
      {"averse", false, false, false, 0, 6},  {"dogue", false, false, false, 1, 0},
      {"relais", false, false, false, 0, 0},  {"combattants", false, false, false, 0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    ModeleUnite f = Modeles::construire(c.type, 0);
    EXPECT_EQ(f.helice.valide(), c.helice);
    EXPECT_EQ(f.charge.valide(), c.charge);
    EXPECT_EQ(f.soldats.valide(), c.soldats);
    // There is no column for the civilians: they are compared with the soldiers' flag because the
    // two groups must come together or not at all.
    EXPECT_EQ(f.civils.valide(), c.soldats);
    EXPECT_EQ(f.chenilles.size(), c.chenilles);
    EXPECT_EQ(f.roues.size(), c.roues);
  }
}

TEST(Modeles, BoucheConfondueAvecLeCanon) {
  // For these types shots leave from the gun pivot itself, so code that moves or hides the gun
  // node acts on the muzzle too. The second list is the opposite case, with a separate node below
  // the gun.
  for (const char* t : {"mulet", "castor", "relais", "grive", "frelon", "essaim", "rodeuse"}) {
    ModeleUnite f = Modeles::construire(t, 1);
    EXPECT_EQ(f.bouche.get(), f.canon.get()) << t;
  }
  for (const char* t : {"bastion", "furet", "chacal", "echo", "combattants"}) {
    ModeleUnite f = Modeles::construire(t, 1);
    EXPECT_NE(f.bouche.get(), f.canon.get()) << t;
  }
}

TEST(Modeles, CleInconnueDonneUneFicheVide) {
  // The lookup must be exact: a capital, one letter too many or a trailing space is enough to
  // miss. The result is then an empty fiche with every link null, not a default model, so callers
  // have to test vide() first.
  for (const char* t : {"", "Bastion", "bastionn", "tarkan ", "inconnu"}) {
    ModeleUnite f = Modeles::construire(t, 0);
    EXPECT_TRUE(f.vide()) << t;
    EXPECT_FALSE(f.possede);
    EXPECT_FALSE(f.tourelle || f.canon || f.bouche || f.helice || f.charge);
    EXPECT_TRUE(f.chenilles.empty() && f.roues.empty());
  }
}

TEST(Modeles, BornesDesModeles) {
  // Expected box of the whole model at rest, in metres, with the root at the origin. The front is
  // towards negative z, which is why the barrel of "bastion" sets min.z and not max.z.
  struct Cas {
    const char* type;
    glm::vec3 min, max;
  };
  // Bornes tirées des pièces extrêmes de chaque modèle (roues à 10 côtés comprises).
  const Cas cas[] = {
      {"bastion", {-1.92f, 0.0f, -7.15f}, {1.92f, 2.99f, 3.87f}},
      {"lancier", glm::vec3(-1.92f, 0.0f, -7.15f) * 0.86f, glm::vec3(1.92f, 2.99f, 3.87f) * 0.86f},
      {"gabions", {-5.975f, 0.0f, -0.775f}, {5.975f, 3.0f, 0.775f}},
      {"relais", {-10.25f, 0.0f, -8.25f}, {10.25f, 13.6f, 8.25f}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    ModeleUnite f = Modeles::construire(c.type, 0);
    const moteur::Bornes b = bornes(*f.racine);
    // The tolerance is twenty times the default one, as the expected extremes are rounded to the
    // millimetre or so. For "lancier" the scaled values are for example 7.15 × 0.86 = 6.149 and
    // 2.99 × 0.86 = 2.5714.
    attendre_vec(b.min, c.min, 2e-3f);
    attendre_vec(b.max, c.max, 2e-3f);
  }
  // Le pont : 7 m de large, flotteurs jusqu'à 1,7 m sous le tablier, rampes au-delà des 44,9 m.
  const moteur::Bornes pont = bornes(*Modeles::construire("pont_genie", 0).racine);
  EXPECT_NEAR(pont.min.x, -3.5f, 1e-4f);
  EXPECT_NEAR(pont.max.x, 3.5f, 1e-4f);
  EXPECT_NEAR(pont.min.y, -1.7f, 1e-4f);
  EXPECT_NEAR(pont.max.y, 0.76f, 1e-4f);
  // 22.45 is half of the 44.9 m deck, so the ramp has to reach beyond z = 24.95. Only a lower
  // limit is given, because the tilt of the ramp moves its exact end.
  EXPECT_GT(pont.max.z, 22.45f + 2.5f);
}

namespace {

// Gathers the distinct colours of all vertices below a node, the node included. Colours are kept
// as text, which gives the set an order and makes two sets directly comparable.
std::set<std::string> couleurs_de(const moteur::Noeud& racine) {
  std::set<std::string> s;
  for (auto* m : maillages(racine))
    for (const auto& c : m->maillage->couleurs) s.insert(moteur::Couleur(c.r, c.g, c.b, c.a).en_hex(true));
  return s;
}

// Must call en_hex with the same argument as couleurs_de, otherwise the two texts would differ in
// form and no colour would ever be found.
bool porte(const moteur::Noeud& racine, const moteur::Couleur& c) { return couleurs_de(racine).count(c.en_hex(true)) > 0; }

// Deux arbres de mêmes maillages (noms, places et sommets).
bool memes_maillages(const moteur::Noeud3D& a, const moteur::Noeud3D& b) {
  // The meshes are paired by their order in the traversal, so the same pieces attached in another
  // order count as different. Nodes without a mesh are not compared, which lets two models with
  // different root names still be equal.
  auto ma = maillages(a), mb = maillages(b);
  // Has to come first: the loop indexes both lists with the size of the first one.
  if (ma.size() != mb.size()) return false;
  for (std::size_t i = 0; i < ma.size(); ++i) {
    // Global matrices are compared exactly, without tolerance. That works for trees built by the
    // same calculations and left at the same place; moving one of them first would make the result
    // false.
    if (ma[i]->nom() != mb[i]->nom() || ma[i]->matrice_globale() != mb[i]->matrice_globale()) return false;
    if (ma[i]->maillage->positions != mb[i]->maillage->positions) return false;
    if (ma[i]->maillage->couleurs != mb[i]->maillage->couleurs) return false;
  }
  return true;
}

// Counts the starting node too, since parcourir visits it before its children. The tests expect
// exactly 1 where a derived model replaces a piece: a result of 2 means the old piece was left in
// the tree.
int compter(const moteur::Noeud& racine, std::string_view nom) {
  int n = 0;
  parcourir(racine, [&](const moteur::Noeud& x) { n += x.nom() == nom; });
  return n;
}

}  // namespace

TEST_F(FactionJoueur, PalettesDesCamps) {
  const jeu::PaletteCamp olive = Modeles::couleurs(Unite::KOSTRAVA);
  EXPECT_EQ(olive.base, moteur::Couleur(0.33f, 0.4f, 0.24f));
  EXPECT_EQ(olive.fonce, moteur::Couleur(0.2f, 0.24f, 0.16f));
  EXPECT_EQ(olive.marque, moteur::Couleur(0.92f, 0.17f, 0.12f));
  EXPECT_EQ(olive.metal, moteur::Couleur(0.2f, 0.21f, 0.19f));
  std::set<std::string> bases;
  for (const std::string& f : jeu::Factions::ORDRE) {
    // The palette of the player's camp follows this global at the moment of the call, so it must
    // be set before Modeles::couleurs is called.
    jeu::Factions::joueur = f;
    const jeu::PaletteCamp p = Modeles::couleurs(Unite::ARVEL);
    const jeu::PaletteFaction& attendue = jeu::Factions::palette(f);
    EXPECT_EQ(p.base, attendue.base);
    EXPECT_EQ(p.marque, attendue.marque);
    EXPECT_EQ(p.fonce, attendue.fonce);
    EXPECT_EQ(p.metal, attendue.metal);
    bases.insert(p.base.en_hex());
    // L'ennemi garde l'olive quelle que soit la faction du joueur.
    EXPECT_EQ(Modeles::couleurs(Unite::KOSTRAVA).base, olive.base);
  }
  // Guards the loop itself: if all factions shared one base colour, the comparisons above would
  // hold even for a palette that ignored the player's faction. Two factions may still share a
  // base, hence no exact count.
  EXPECT_GT(bases.size(), 1u);
}

TEST_F(FactionJoueur, UnModeleGardeLesCouleursDeSaNaissance) {
  const std::string& f1 = jeu::Factions::ORDRE[0];
  std::string f2;
  // Keeps the last faction whose base differs from the first one's. Without that difference, the
  // later check that the new model does not carry the old base could not hold.
  for (const std::string& f : jeu::Factions::ORDRE)
    if (!(jeu::Factions::palette(f).base == jeu::Factions::palette(f1).base)) f2 = f;
  ASSERT_FALSE(f2.empty());
  jeu::Factions::joueur = f1;
  ModeleUnite avant = Modeles::construire("combattants", Unite::ARVEL);
  ModeleUnite ennemi_avant = Modeles::construire("combattants", Unite::KOSTRAVA);
  // Taken before the faction changes, then compared at the end. It would catch colours that are
  // looked up again later, or a mesh shared between builds and recoloured by the second one.
  const auto couleurs_avant = couleurs_de(*avant.racine);
  jeu::Factions::joueur = f2;
  ModeleUnite apres = Modeles::construire("combattants", Unite::ARVEL);
  EXPECT_TRUE(porte(*avant.racine, jeu::Factions::palette(f1).base));
  EXPECT_TRUE(porte(*avant.racine, jeu::Factions::palette(f1).marque));
  EXPECT_TRUE(porte(*apres.racine, jeu::Factions::palette(f2).base));
  EXPECT_FALSE(porte(*apres.racine, jeu::Factions::palette(f1).base));
  EXPECT_EQ(couleurs_de(*avant.racine), couleurs_avant);
  // L'ennemi porte l'olive et le rouge, jamais les couleurs du joueur.
  ModeleUnite ennemi = Modeles::construire("combattants", Unite::KOSTRAVA);
  EXPECT_TRUE(porte(*ennemi.racine, Modeles::couleurs(1).base));
  EXPECT_TRUE(porte(*ennemi.racine, Modeles::couleurs(1).marque));
  // The two enemies were built under different player factions, so equality down to the vertex
  // colours shows that the player's choice does not leak into the other camp.
  EXPECT_TRUE(memes_maillages(*ennemi.racine, *ennemi_avant.racine));
}

TEST(Modeles, VariantesIdentiques) {
  for (int camp : {0, 1}) {
    // The fiches are temporaries that live until the end of the full expression, so both trees
    // exist during the comparison. Keeping a reference to such a root for a later statement would
    // leave it dangling.
    EXPECT_TRUE(memes_maillages(*Modeles::construire("tarkan_v", camp).racine, *Modeles::construire("tarkan", camp).racine));
    EXPECT_TRUE(memes_maillages(*Modeles::construire("zorkan", camp).racine, *Modeles::construire("effraie", camp).racine));
    ModeleUnite pilon = Modeles::construire("pilon", camp), grele = Modeles::construire("grele", camp);
    EXPECT_TRUE(memes_maillages(*pilon.racine, *grele.racine));
    // The same geometry under two names: the roots carry no mesh, so memes_maillages does not see
    // their names and this has to be checked apart.
    EXPECT_NE(pilon.racine->nom(), grele.racine->nom());
  }
  // Since colours are part of the comparison, this also says that the gabions carry no camp colour
  // at all.
  EXPECT_TRUE(memes_maillages(*Modeles::construire("gabions", 0).racine, *Modeles::construire("gabions", 1).racine));
  // L'obusier « varak » n'ajoute que les deux caisses latérales (24 triangles) à « hulotte ».
  ModeleUnite h = Modeles::construire("hulotte", 0), v = Modeles::construire("varak", 0);
  // The table gives the same step: 340 + 2 × 12 = 364. The added boxes are part of the "Caisse"
  // mesh, so they show in its width, 1.725 against 1.65 on the side, 7.5 cm more.
  EXPECT_EQ(triangles(*v.racine), triangles(*h.racine) + 24);
  const moteur::Bornes bh = h.racine->trouver_type<moteur::InstanceMaillage>("Caisse")->maillage->bornes();
  const moteur::Bornes bv = v.racine->trouver_type<moteur::InstanceMaillage>("Caisse")->maillage->bornes();
  EXPECT_NEAR(bv.max.x, 1.725f, 1e-4f);
  EXPECT_NEAR(bh.max.x, 1.65f, 1e-4f);
  // Global matrices are compared here too, so the wider hull must not shift the turret either.
  EXPECT_TRUE(memes_maillages(*h.tourelle, *v.tourelle));
  // « marteau » a six roues, une cabine et des bêches à la place des chenilles.
  ModeleUnite m = Modeles::construire("marteau", 0);
  EXPECT_TRUE(m.chenilles.empty());
  EXPECT_EQ(m.roues.size(), 6u);
}

TEST(Modeles, DerivationsSansLesPiecesRetirees) {
  ModeleUnite effraie = Modeles::construire("effraie", 0);
  EXPECT_FALSE(contient(*effraie.racine, "Mat"));
  EXPECT_FALSE(contient(*effraie.racine, "Parabole"));
  EXPECT_EQ(compter(*effraie.racine, "Canon"), 1);
  EXPECT_EQ(compter(*effraie.racine, "Bouche"), 1);
  EXPECT_TRUE(effraie.canon->trouver("Panneau"));
  // La bouche suit le panneau quand il se dresse.
  const glm::vec3 avant = position(*effraie.bouche);
  effraie.canon->regler_rotation({0.8f, 0, 0});
  attendre_vec(position(*effraie.bouche), avant);  // à l'origine du pivot
  // The muzzle sits at the pivot's origin, so turning the gun leaves its position unchanged and
  // the check above cannot prove that it is attached. The parent does: the muzzle's orientation
  // then follows the panel.
  EXPECT_EQ(effraie.bouche->parent(), effraie.canon.get());

  ModeleUnite pilon = Modeles::construire("pilon", 0);
  for (const char* absent : {"Mitrailleuse", "Affut"}) EXPECT_FALSE(contient(*pilon.racine, absent)) << absent;
  EXPECT_EQ(compter(*pilon.racine, "Bouche"), 1);
  attendre_vec(pilon.bouche->position(), {0, 0, -1.75f});
  EXPECT_EQ(pilon.roues.size(), 4u);

  ModeleUnite averse = Modeles::construire("averse", 0);
  EXPECT_EQ(compter(*averse.racine, "Caisse"), 1);
  EXPECT_EQ(compter(*averse.racine, "Bouche"), 1);
  // Sans bâche : rien du plateau ne dépasse 1,45 m hors du lance-roquettes et de la cabine.
  auto* caisse = averse.racine->trouver_type<moteur::InstanceMaillage>("Caisse");
  ASSERT_TRUE(caisse);
  EXPECT_NEAR(caisse->maillage->bornes().max.y, 2.85f, 1e-4f);  // le toit de la cabine
  EXPECT_NEAR(caisse->maillage->bornes().max.z, 3.7f, 1e-4f);   // le châssis, pas la bâche
  // A leftover box from the base model would add 12 triangles and give 84, even if it stayed
  // inside the bounds checked above.
  EXPECT_EQ(triangles(*caisse), 72u);
  EXPECT_EQ(averse.roues.size(), 6u);

  ModeleUnite sirene = Modeles::construire("sirene", 0), echo = Modeles::construire("echo", 0);
  EXPECT_EQ(sirene.racine->nom(), "Echo");
  EXPECT_TRUE(sirene.racine->trouver("Mat2"));
  // "sirene" counts 756 triangles against 588 for "echo". As the turrets are identical, the 168
  // extra ones have to lie outside the turret and so do not turn with it.
  EXPECT_TRUE(memes_maillages(*sirene.tourelle, *echo.tourelle));
  EXPECT_EQ(sirene.roues.size(), echo.roues.size());
}

TEST(Modeles, PointsDeBoucheEtPivots) {
  ModeleUnite b = Modeles::construire("bastion", 0);
  // This is the global position with turret and gun at rest. The point lies 5 cm ahead of the
  // foremost mesh bound, -7.15, so a shot starts just outside the barrel.
  attendre_vec(position(*b.bouche), {0, 2.15f, -7.2f});
  // L'obusier : 7,9 m devant l'origine, pièce à plat.
  for (const char* t : {"hulotte", "varak", "marteau"}) EXPECT_NEAR(position(*Modeles::construire(t, 0).bouche).z, -7.9f, 1e-4f) << t;
  // « lancier » : le « bastion » à 0,86 sous une racine non mise à l'échelle.
  ModeleUnite l = Modeles::construire("lancier", 0);
  // The factor 0.86 is carried by the single child "Bastion", not by the root. A caller can
  // therefore set the root's own scale without wiping it out. The muzzle ends up at 7.2 × 0.86 =
  // 6.192 m in front.
  EXPECT_EQ(l.racine->echelle(), glm::vec3(1.0f));
  attendre_vec(position(*l.bouche), glm::vec3(0, 2.15f, -7.2f) * 0.86f);
  ASSERT_EQ(l.racine->nombre_enfants(), 1u);
  EXPECT_EQ(l.racine->enfant(0)->nom(), "Bastion");
  EXPECT_TRUE(l.tourelle->trouver("Grille"));
  // Robots : bouche 0,8 devant le pivot du canon ; « dogue » au bout de sa mitrailleuse.
  for (const char* t : {"fourmi", "saint_bernard", "semeur", "relais_radio", "veilleur", "pilotes", "aiguille"}) {
    ModeleUnite f = Modeles::construire(t, 0);
    attendre_vec(f.bouche->position(), {0, 0, -0.8f});
    // The position checked above is local, so it means "0.8 ahead of the gun pivot" only if the
    // gun is the direct parent.
    EXPECT_EQ(f.bouche->parent(), f.canon.get()) << t;
  }
  attendre_vec(Modeles::construire("dogue", 0).bouche->position(), {-0.08f, 0, -1.1f});
  // La flèche du « bison » est construite inclinée de 0,35.
  EXPECT_NEAR(Modeles::construire("bison", 0).canon->rotation().x, 0.35f, 1e-6f);
  // La lame du « taupe » : centre à 0,75 m, devant la cabine, bord haut penché vers l'avant.
  ModeleUnite taupe = Modeles::construire("taupe", 0);
  attendre_vec(taupe.tourelle->position(), {0, 2.6f, -0.8f});
  // Foremost point of a tilted rectangle: half thickness 0.125 and half height 0.55, turned by
  // 0.25 rad, reach 0.125 cos + 0.55 sin ahead of the centre at z = -4.1. That is 0.121 + 0.136,
  // so about -4.357.
  EXPECT_NEAR(bornes(*taupe.racine).min.z, -4.1f - 0.125f * std::cos(0.25f) - 0.55f * std::sin(0.25f), 1e-3f);
}

TEST(Modeles, RouesDansLOrdreEtGeometriePartagee) {
  ModeleUnite m = Modeles::construire("mulet", 0);
  ASSERT_EQ(m.roues.size(), 6u);
  // The order is part of the contract: first the side at negative x from front to rear, then the
  // other side the same way. Wheel i and wheel i + 3 form an axle.
  const glm::vec3 attendues[6] = {{-1.15f, 0.55f, -2.5f}, {-1.15f, 0.55f, 1.0f}, {-1.15f, 0.55f, 2.4f},
                                  {1.15f, 0.55f, -2.5f},  {1.15f, 0.55f, 1.0f},  {1.15f, 0.55f, 2.4f}};
  for (int i = 0; i < 6; ++i) {
    attendre_vec(m.roues[i]->position(), attendues[i]);
    // The pointers are compared, not the contents: the six wheels share one mesh, so editing the
    // vertices through one wheel would change them all.
    EXPECT_EQ(m.roues[i]->maillage, m.roues[0]->maillage);
    EXPECT_EQ(m.roues[i]->parent(), m.racine.get());
  }
  // Une roue tourne sur son propre axe x : ses bornes restent centrées sur son origine.
  const moteur::Bornes r = m.roues[0]->maillage->bornes();
  // An off-centre mesh would swing around the axle instead of spinning in place. The radius 0.55
  // equals the height of the wheel centres, so the wheels just touch the ground at y = 0.
  attendre_vec(r.centre(), {0, 0, 0}, 1e-3f);
  EXPECT_NEAR(r.max.y, 0.55f, 1e-4f);
  EXPECT_NEAR(r.max.x, 0.23f, 1e-4f);  // moyeu 0,42 + 0,04
}

TEST(Modeles, OmbresEtDeguisement) {
  for (int camp : {0, 1}) {
    ModeleUnite f = Modeles::construire("ombres", camp);
    ASSERT_TRUE(f.soldats && f.civils);
    // Both groups exist from the start and one of them is hidden. Sharing the turret as parent
    // keeps them at the same place and heading whichever is shown.
    EXPECT_TRUE(f.soldats->visible());
    EXPECT_FALSE(f.civils->visible());
    EXPECT_EQ(f.soldats->parent(), f.tourelle.get());
    EXPECT_EQ(f.civils->parent(), f.tourelle.get());
    // Même tenue quasi noire dans les deux camps : seule la marque d'épaule change.
    EXPECT_TRUE(porte(*f.soldats, moteur::Couleur(0.17f, 0.18f, 0.17f)));
    EXPECT_TRUE(porte(*f.soldats, Modeles::couleurs(camp).marque));
    EXPECT_FALSE(porte(*f.soldats, Modeles::couleurs(camp).base));
    EXPECT_FALSE(porte(*f.civils, Modeles::couleurs(camp).marque));
  }
  ModeleUnite a = Modeles::construire("ombres", 0), b = Modeles::construire("ombres", 1);
  // The civilians must be identical in both camps, vertex by vertex, so that their look does not
  // tell the camp; the soldiers have to differ, through the shoulder mark alone.
  EXPECT_EQ(a.civils->maillage->couleurs, b.civils->maillage->couleurs);
  EXPECT_NE(a.soldats->maillage->couleurs, b.soldats->maillage->couleurs);
  attendre_vec(a.bouche->position(), {0.18f, 1.2f, -2.3f});
}

TEST_F(FactionJoueur, FiletDeLaBaseSelonLeCampSeulement) {
  const moteur::Couleur sable{0.5f, 0.45f, 0.32f}, vert{0.3f, 0.33f, 0.2f};
  for (const std::string& fac : jeu::Factions::ORDRE) {
    // Running through all the factions shows that the net ignores them: it stays sand for the
    // player, while the mark on "Base" changes with the faction.
    jeu::Factions::joueur = fac;
    ModeleUnite joueur = Modeles::construire("relais", Unite::ARVEL), ennemi = Modeles::construire("relais", Unite::KOSTRAVA);
    auto* fj = joueur.racine->trouver_type<moteur::InstanceMaillage>("Filet");
    auto* fe = ennemi.racine->trouver_type<moteur::InstanceMaillage>("Filet");
    ASSERT_TRUE(fj && fe);
    EXPECT_TRUE(porte(*fj, sable));
    EXPECT_FALSE(porte(*fj, vert));
    EXPECT_TRUE(porte(*fe, vert));
    EXPECT_TRUE(porte(*joueur.racine->trouver("Base"), jeu::Factions::palette(fac).marque));
    EXPECT_EQ(fj->maillage->nombre_triangles(), 8u * 7u * 4u);
  }
}

TEST(Modeles, AntennesTournantesEtAppareils) {
  // La tourelle des ouvrages ne porte que la parabole : les mâts restent dans le maillage fixe.
  for (const char* t : {"relais", "poste"}) {
    ModeleUnite f = Modeles::construire(t, 0);
    auto ms = maillages(*f.tourelle);
    // A second mesh under the turret would be a fixed part, such as a mast, that turns with the
    // dish. ASSERT is needed because the next line reads ms[0].
    ASSERT_EQ(ms.size(), 1u) << t;
    EXPECT_TRUE(ms[0]->nom() == "Parabole" || ms[0]->nom() == "Antenne");
  }
  EXPECT_EQ(Modeles::construire("relais", 0).tourelle->nom(), "Antenne");
  attendre_vec(Modeles::construire("poste", 0).tourelle->position(), {-5.0f, 8.0f, -3.0f});
  // L'essaim : cacher la charge cache les sept charges rouges d'un coup.
  ModeleUnite e = Modeles::construire("essaim", 0);
  auto charges = maillages(*e.charge);
  ASSERT_EQ(charges.size(), 1u);
  EXPECT_EQ(charges[0]->maillage->nombre_triangles(), 7u * 12u);
  // The pivot exists, as the table of optional parts requires, but is empty: turning it has no
  // visible effect for this type.
  EXPECT_TRUE(maillages(*e.helice).empty());
  // « oreille » : coque, tourelle et roues du « furet », canon caché, antennes sur la tourelle.
  ModeleUnite o = Modeles::construire("oreille", 0), furet = Modeles::construire("furet", 0);
  // The gun is hidden rather than removed because each fiche must supply turret, gun and muzzle;
  // code that reads them needs no special case for this type.
  EXPECT_FALSE(o.canon->visible());
  EXPECT_TRUE(o.tourelle->trouver("Antennes"));
  EXPECT_EQ(o.roues.size(), 4u);
  EXPECT_TRUE(memes_maillages(*o.racine->trouver_type<moteur::InstanceMaillage>("Caisse"),
                              *furet.racine->trouver_type<moteur::InstanceMaillage>("Caisse")));
  // L'hélice tourne sur son axe z : la barre reste dans le plan en travers du fuselage.
  ModeleUnite g = Modeles::construire("grive", 0);
  g.helice->regler_rotation({0, 0, 1.0f});
  const moteur::Bornes hb = bornes(*g.helice);
  // Turning by 1 rad about z leaves the depth at the 4 cm thickness of the blade. About any other
  // axis the length of the blade, over half a metre, would show up in z.
  EXPECT_NEAR(hb.max.z - hb.min.z, 0.04f, 1e-4f);
  EXPECT_GT(hb.max.y - hb.min.y, 0.5f);
}

namespace {

// Les boîtes d'une couleur donnée dans un maillage (36 sommets par boîte, face avant en troisième).
struct BoiteTrouvee {
  glm::vec3 centre;
  glm::vec3 normale_avant;
  std::vector<glm::vec3> dessus;  // sommets du dessus
};
std::vector<BoiteTrouvee> boites(const moteur::Maillage& m, const moteur::Couleur& c) {
  std::vector<BoiteTrouvee> v;
  // Compares with a small tolerance because the shade is recomputed here and may differ from the
  // stored one in the last digits.
  auto est = [&](std::size_t i, const moteur::Couleur& x) { return glm::distance(m.couleurs[i], x.vec()) < 1e-5f; };
  // Moves one vertex at a time until a box matches, since other pieces need not have a multiple of
  // 36 vertices. A start shifted by one cannot match: i + 5 would then fall on the top face, which
  // is not darkened by 0.4.
  for (std::size_t i = 0; i + 36 <= m.positions.size(); ++i) {
    // Une boîte : dessous assombri de 0,4, puis dessus et avant dans sa couleur.
    if (!est(i, c.assombrie(0.4f)) || !est(i + 5, c.assombrie(0.4f)) || !est(i + 12, c) || !est(i + 18, c.assombrie(0.05f)))
      continue;
    BoiteTrouvee b{glm::vec3(0.0f), m.normales[i + 12], {}};
    // The mean of the 36 vertices is the exact centre. In each face the two corners on the
    // diagonal count twice, but they lie opposite each other and balance out, so this also holds
    // for a rotated box.
    for (int k = 0; k < 36; ++k) b.centre += m.positions[i + k] / 36.0f;
    for (int k = 6; k < 12; ++k) b.dessus.push_back(m.positions[i + k]);
    v.push_back(b);
    // Together with the loop's own ++i this skips the whole box: one found at 72 resumes the
    // search at 108.
    i += 35;
  }
  return v;
}

}  // namespace

TEST(Modeles, SacsDuPosteEnAnneauEtRampesDuPont) {
  ModeleUnite poste = Modeles::construire("poste", 0);
  auto* m = poste.racine->trouver_type<moteur::InstanceMaillage>("Poste");
  ASSERT_TRUE(m);
  const moteur::Couleur sacs{0.66f, 0.6f, 0.44f};
  auto anneau = boites(*m->maillage, sacs);
  // Every other sack is darkened by 0.04, which is beyond the colour tolerance, so a single search
  // would find just half of the ring.
  auto impairs = boites(*m->maillage, sacs.assombrie(0.04f));
  anneau.insert(anneau.end(), impairs.begin(), impairs.end());
  ASSERT_EQ(anneau.size(), 10u);
  std::set<int> angles;
  for (const BoiteTrouvee& b : anneau) {
    const glm::vec2 p(b.centre.x, b.centre.z);
    EXPECT_NEAR(glm::length(p), 7.5f, 1e-3f);
    // atan2 gives angles from -180 to 180, and rounding to whole degrees absorbs float noise, so
    // that sacks at the same angle fall together in the set and lower its size.
    angles.insert(static_cast<int>(std::lround(std::atan2(p.y, p.x) * 180.0 / 3.14159265358979)) % 360);
    // Tangent : la face avant (le long côté) regarde vers le centre ou vers l'extérieur.
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(p), glm::vec2(b.normale_avant.x, b.normale_avant.z))), 1.0f, 1e-4f);
  }
  EXPECT_EQ(angles.size(), 10u);
  // The remainder keeps the sign of a in C++, so 36 is added to bring it into 0 to 35: -70 gives
  // -34, then 2, and fails. Ten distinct multiples of 36 degrees make a full, evenly spaced ring.
  for (int a : angles) EXPECT_EQ(((a % 36) + 36) % 36, 0) << a;

  ModeleUnite pont = Modeles::construire("pont_genie", 0);
  auto* tablier = pont.racine->trouver_type<moteur::InstanceMaillage>("Tablier");
  // The ramps are drawn in a darkened shade, which boites takes as the base colour; the darker
  // bottom and side are then derived from that shade, not from the original one.
  const auto rampes = boites(*tablier->maillage, moteur::Couleur(0.36f, 0.36f, 0.35f).assombrie(0.15f));
  ASSERT_EQ(rampes.size(), 2u);
  for (const BoiteTrouvee& r : rampes) {
    EXPECT_NEAR(r.centre.y, -0.45f, 1e-4f);
    EXPECT_NEAR(std::abs(r.centre.z), 23.5f, 1e-4f);
    // Le bout extérieur du dessus est plus haut que le bout intérieur.
    auto par_z = r.dessus;
    // Sorting by distance from the middle puts the inner edge first and the outer edge last for
    // both ramps, although one lies at positive z and the other at negative z.
    std::sort(par_z.begin(), par_z.end(), [](glm::vec3 a, glm::vec3 b) { return std::abs(a.z) < std::abs(b.z); });
    EXPECT_GT(par_z.back().y, par_z.front().y + 0.5f);
    EXPECT_GT(std::abs(par_z.back().z), 22.45f + 2.5f);  // au-delà du bout du tablier
  }
}
