// Carte de la base : masque des zones plates, hauteurs, bois, champs et moissonneuses.
#include <gtest/gtest.h>

#include <cmath>

#include "base_essai.h"
#include "moteur/maths/maths.h"
#include "scripts/ecran_base/carte_base.h"

namespace {

using jeu::CarteBase;
using jeu::Point;

// Checks the ground map built from a new campaign: flat-zone distances, heights, trees, resource
// fields and harvester models. The fixture builds the campaign first and then the map from it, and
// the helpers recompute distances or make harvesters by hand so that results can be compared with
// an independent calculation. Tests change the campaign's data directly, and the map shows the
// change only after maj_champs or maj_moiss, so the update call has to sit between the change and
// the check.
class CarteBaseEssai : public essais_base::BaseEssai {
 protected:
  // The base SetUp comes first because it installs the empty user folder and the fixed clock under
  // which the campaign is then created.
  void SetUp() override {
    BaseEssai::SetUp();
    C = base_neuve();
    carte = std::make_unique<CarteBase>();
    carte->construire(*C);
  }
  // Nodes are 16 apart starting at -960, so indices 0 to 120 span -960 to 960; noeud(60, 85) is
  // (0, 400). The second component of the 2D vector is the world z.
  glm::dvec2 noeud(int ix, int iz) const { return {-960.0 + 16.0 * ix, -960.0 + 16.0 * iz}; }
  // Projects p on the segment and clamps the parameter so that points past an end measure to that
  // end. A segment shorter than 0.1 counts as the point a, which avoids dividing by zero.
  static double seg(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
    const glm::dvec2 ab = b - a;
    const double l2 = glm::dot(ab, ab);
    const double t = l2 < 0.01 ? 0.0 : std::clamp(glm::dot(p - a, ab) / l2, 0.0, 1.0);
    return glm::length(p - (a + t * ab));
  }
  // Distance recalculée à la main à toutes les zones plates (sans portée).
  double distance_brute(glm::dvec2 p) const {
    // Distance to the base's rectangle, x from -226 to 226 and z from -126 to 112, and zero inside
    // it. For p = (236, 122), dx and dz are both 10, so d is about 14.1.
    const double dx = std::max({-226.0 - p.x, p.x - 226.0, 0.0}), dz = std::max({-126.0 - p.y, p.y - 112.0, 0.0});
    double d = std::sqrt(dx * dx + dz * dz);
    // Roads are flat for 6 on both sides of their axis; the floor at zero keeps points on the road
    // from going negative.
    for (const auto& [a, b] : C->aretes_dehors) d = std::min(d, std::max(seg(p, a, b) - 6.0, 0.0));
    d = std::min(d, std::max(seg(p, {0, 104}, {0, 960}) - 6.0, 0.0));
    for (const auto& f : jeu::Campagne::CHAMPS)
      d = std::min(d, std::max(glm::length(p - f.pos) - CarteBase::_rayon_champ(f), 0.0));
    return d;
  }
  // Fields not set here, such as charge, msg and chemin, keep their defaults; tests fill them in
  // when they matter.
  jeu::Moissonneuse moiss(int id, const std::string& type, const std::string& etat, Point pos = {0, 0}) {
    jeu::Moissonneuse m;
    m.id = id;
    m.type = type;
    m.etat = etat;
    m.pos = pos;
    return m;
  }

  // Declared before the map so that it is destroyed after it: the map goes on reading this
  // campaign in its later updates.
  std::unique_ptr<jeu::Campagne> C;
  std::unique_ptr<CarteBase> carte;
};

TEST_F(CarteBaseEssai, MasqueEtHauteursSuiventLesZonesPlates) {
  // 1920 / 16 = 120 cells per side, hence 121 nodes.
  ASSERT_EQ(carte->n, 121);
  // Without outside roads, distance_brute would leave that part of the mask unchecked.
  ASSERT_FALSE(C->aretes_dehors.empty());
  int plats = 0, reliefs = 0;
  for (int iz = 0; iz < carte->n; ++iz)
    for (int ix = 0; ix < carte->n; ++ix) {
      const glm::dvec2 p = noeud(ix, iz);
      const double brute = distance_brute(p);
      const float d = carte->dist[carte->indice(ix, iz)];
      const float h = carte->hauteurs[carte->indice(ix, iz)];
      // Dans la portée, la distance est exacte ; au-delà, elle n'est jamais sous la portée.
      if (brute < 140.0)
        ASSERT_NEAR(d, brute, 1e-3) << ix << "," << iz;
      else
        ASSERT_GE(d, 140.0f - 1e-3f);
      if (brute <= 22.0) {
        ASSERT_FLOAT_EQ(h, -0.15f) << ix << "," << iz;
        ++plats;
      }
      // Far from flat zones and within 620 of the centre, height depends on noise alone: b between
      // 0 and 1 gives -0.15 to 41.85. Nodes farther out are held only to the general bounds below,
      // whose ceiling is 45 higher.
      if (brute >= 140.0 && std::abs(p.x) <= 620.0 && std::abs(p.y) <= 620.0) {
        const double b = std::clamp(0.5 + 0.5 * carte->_bruit.valeur(p.x, p.y), 0.0, 1.0);
        ASSERT_NEAR(h, -0.15 + std::pow(b, 1.3) * 42.0, 1e-3);
        ++reliefs;
      }
      ASSERT_GE(h, -0.15f - 1e-4f);
      ASSERT_LE(h, 86.85f + 1e-3f);
    }
  // Le relief ne porte pas d'ombre : aucune pente n'y monte plus haut que le soleil (48°).
  double pente = 0.0;
  // Compares each node with its next neighbour in x and in z, so both loops stop one node early.
  // The limit tan(48°) is about 1.11, or nearly 17.8 of height between neighbours.
  for (int iz = 0; iz + 1 < carte->n; ++iz)
    for (int ix = 0; ix + 1 < carte->n; ++ix) {
      const double h0 = carte->hauteurs[carte->indice(ix, iz)];
      pente = std::max({pente, std::abs(carte->hauteurs[carte->indice(ix + 1, iz)] - h0) / 16.0,
                        std::abs(carte->hauteurs[carte->indice(ix, iz + 1)] - h0) / 16.0});
    }
  EXPECT_LT(pente, std::tan(glm::radians(48.0)));
  // These minimum counts prove that the conditional checks above really ran on many nodes.
  EXPECT_GT(plats, 500);
  EXPECT_GT(reliefs, 1000);
  // Un noeud de la route principale et le centre de la base sont plats.
  EXPECT_EQ(carte->dist[carte->indice(60, 85)], 0.0f);
  EXPECT_EQ(carte->dist[carte->indice(60, 60)], 0.0f);
}

TEST_F(CarteBaseEssai, HauteurInterpoleEtPrendLeBordHorsCarte) {
  auto h = [&](int ix, int iz) { return double(carte->hauteurs[carte->indice(ix, iz)]); };
  for (auto [ix, iz] : {std::pair{0, 0}, {37, 95}, {119, 3}, {80, 119}}) {
    const glm::dvec2 p = noeud(ix, iz);
    EXPECT_NEAR(carte->hauteur(p.x, p.y), h(ix, iz), 1e-4);
  }
  // Au centre d'une case : la moyenne de ses quatre coins.
  const glm::dvec2 p = noeud(100, 20) + glm::dvec2(8, 8);
  // The offset of 8 is half a cell on both axes, so bilinear interpolation weighs the four corners
  // equally.
  EXPECT_NEAR(carte->hauteur(p.x, p.y), (h(100, 20) + h(101, 20) + h(100, 21) + h(101, 21)) / 4.0, 1e-4);
  // Hors de la carte : le point du bord le plus proche.
  EXPECT_NEAR(carte->hauteur(5000, 200), carte->hauteur(960, 200), 1e-9);
  // Both axes are clamped separately, which leads here to the corner of the map.
  EXPECT_NEAR(carte->hauteur(-2000, -3000), carte->hauteur(-960, -960), 1e-9);
}

TEST_F(CarteBaseEssai, ArbresLoinDesZonesPlatesEtIdentiquesAChaqueConstruction) {
  ASSERT_TRUE(carte->bois.valide());
  const auto& multi = *carte->bois->multi;
  ASSERT_GT(multi.nombre(), 300u);
  ASSERT_LE(multi.nombre(), 1800u);
  for (std::size_t i = 0; i < multi.nombre(); ++i) {
    const glm::vec3 o(multi.transformation(i)[3]);
    // Truncation picks the lower-index node of the tree's cell, and it is this node's distance
    // that must reach 30, not the one at the tree's exact position.
    const int ix = std::clamp(static_cast<int>((o.x + 960) / 16), 0, 120);
    const int iz = std::clamp(static_cast<int>((o.z + 960) / 16), 0, 120);
    ASSERT_GE(carte->dist[carte->indice(ix, iz)], 30.0f);
    // Trunks are sunk 0.2 below the interpolated ground.
    ASSERT_NEAR(o.y, carte->hauteur(o.x, o.z) - 0.2, 1e-3);
    ASSERT_LE(std::abs(o.x), 900.0f);
  }
  CarteBase autre;
  autre.construire(*C);
  ASSERT_EQ(autre.bois->multi->nombre(), multi.nombre());
  // Samples one tree in 97; the equal counts asserted just before keep the indices valid in both
  // maps.
  for (std::size_t i = 0; i < multi.nombre(); i += 97)
    EXPECT_EQ(autre.bois->multi->transformation(i), multi.transformation(i));
  // Routes : un maillage pour le dehors, un chemin par champ, aucun ne projette d'ombre.
  EXPECT_FALSE(carte->routes->projette_ombre);
  for (const auto& f : jeu::Campagne::CHAMPS) {
    const auto& v = carte->champs_vus.at(f.id);
    ASSERT_TRUE(v.embranchement.valide()) << f.id;
    EXPECT_EQ(v.embranchement->nom(), "Chemin_" + f.id);
    EXPECT_FALSE(v.embranchement->projette_ombre);
  }
}

TEST_F(CarteBaseEssai, ChampsDesSitesCachesJusquALaDecouverte) {
  const auto& v = carte->champs_vus.at("nappe_5");  // site_1
  const glm::dvec2 pos = C->champ("nappe_5").pos;
  // Rounds to the nearest node, since a field's centre need not fall on the grid.
  const int ix = static_cast<int>(std::lround((pos.x + 960) / 16)), iz = static_cast<int>(std::lround((pos.y + 960) / 16));
  EXPECT_FLOAT_EQ(carte->hauteurs[carte->indice(ix, iz)], -0.15f);  // sol plat dès le départ
  EXPECT_FALSE(v.racine->visible());
  EXPECT_FALSE(v.embranchement->visible());
  EXPECT_TRUE(carte->champs_vus.at("nappe_1").racine->visible());
  C->decouverts.push_back("site_1");
  // Discovery only adds an id to the campaign's list; this call is what makes the field and its
  // track visible.
  carte->maj_champs();
  EXPECT_TRUE(v.racine->visible());
  EXPECT_TRUE(v.embranchement->visible());
  EXPECT_EQ(v.tas->echelle(), glm::vec3(1.0f));  // personne n'y a récolté : plein
}

TEST_F(CarteBaseEssai, TasALEchelleDuStock) {
  struct Cas {
    const char* champ;
    double part;
    glm::vec3 echelle;
  };
  // Scales run linearly from the empty size to 1: for filon_1 at half stock, x = 0.55 + 0.45 × 0.5
  // = 0.775 and y = 0.2 + 0.8 × 0.5 = 0.6. The nappe shrinks only in width, the champ only in
  // height.
  const Cas cas[] = {
      {"filon_1", 0.0, {0.55f, 0.2f, 0.55f}}, {"filon_1", 1.0, {1, 1, 1}}, {"filon_1", 0.5, {0.775f, 0.6f, 0.775f}},
      {"nappe_1", 0.0, {0.35f, 1, 0.35f}},    {"nappe_1", 1.0, {1, 1, 1}}, {"champ_1", 0.0, {1, 0.12f, 1}},
      {"champ_1", 1.0, {1, 1, 1}},            {"champ_1", 2.0, {1, 1, 1}},  // au-delà du plein : borné
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " " + std::to_string(c.part));
    C->champs[c.champ] = C->champ_max(c.champ) * c.part;
    carte->maj_champs();
    const auto& v = carte->champs_vus.at(c.champ);
    const glm::vec3 e = v.tas->echelle();
    EXPECT_NEAR(e.x, c.echelle.x, 1e-5);
    EXPECT_NEAR(e.y, c.echelle.y, 1e-5);
    EXPECT_NEAR(e.z, c.echelle.z, 1e-5);
    // Only fields with crops carry a tint; it goes from 0.72 red and 0.48 blue when empty to 1
    // when full, with the same cap on overfull stock.
    if (v.cultures) {
      const auto* t = std::get_if<glm::vec4>(v.cultures->parametre_instance("teinte"));
      ASSERT_NE(t, nullptr);
      const float f = static_cast<float>(std::min(c.part, 1.0));
      EXPECT_NEAR(t->r, 0.72f + 0.28f * f, 1e-5);
      EXPECT_NEAR(t->b, 0.48f + 0.52f * f, 1e-5);
    }
  }
  // Les balanciers des nappes ouvertes se balancent.
  carte->animer(1.0);
  // The expected angle uses the map's own clock after animer, so it holds whatever time had
  // already passed.
  const auto& pompes = carte->champs_vus.at("nappe_1").pompes;
  ASSERT_EQ(pompes.size(), 2u);
  EXPECT_NEAR(pompes[1]->rotation().x, 0.28 * std::sin(1.4 * carte->_t + 1.7), 1e-5);
}

TEST_F(CarteBaseEssai, PositionsAffichees) {
  // Trois déchargeurs au même quai : côte à côte.
  for (auto [id, dx] : {std::pair{1, 0.0}, {2, 9.0}, {3, -9.0}, {4, 0.0}, {5, 9.0}}) {
    const auto p = carte->position_moiss(moiss(id, "rocaille", "decharge", {100, 50}));
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(100 + dx)) << id;
    EXPECT_FLOAT_EQ(p.z, 50.0f);
    EXPECT_EQ(p.y, 0.0f);
  }
  carte->_t = 2.0;
  auto g = moiss(7, "glaneuse", "recolte", {10, 20});
  // A working glaneuse sweeps 20 to either side of its position, with its id as phase: sin(0.6 +
  // 7) puts it near x = 29.4. A waiting message stops the sweep, and a rocaille has none.
  EXPECT_NEAR(carte->position_moiss(g).x, 10 + 20 * std::sin(0.3 * 2.0 + 7), 1e-4);
  g.msg = "attente : champ occupé";
  EXPECT_FLOAT_EQ(carte->position_moiss(g).x, 10.0f);
  EXPECT_FLOAT_EQ(carte->position_moiss(moiss(7, "rocaille", "recolte", {10, 20})).x, 10.0f);
}

TEST_F(CarteBaseEssai, CapLisseEtCycleDeVieDesModeles) {
  C->moissonneuses.clear();
  auto m = moiss(3, "rocaille", "aller", {0, 0});
  m.chemin = {{0, 0}, {100, 0}};  // vers +x : cap -π/2
  // Index 1 targets the second point of the path, which gives the heading its direction.
  m.i = 1;
  C->moissonneuses.push_back(m);
  carte->maj_moiss(0.05);
  ASSERT_EQ(carte->moiss_vus.size(), 1u);
  auto& v = carte->moiss_vus.at(3);
  EXPECT_EQ(v.racine->nom(), "Moissonneuse_rocaille");
  EXPECT_NEAR(v.angle, -moteur::PI / 2 * 0.3, 1e-6);  // fraction 6 × 0,05
  // Each update closes 30% of the remaining angle, so after these 60 the gap is negligible.
  for (int i = 0; i < 60; ++i) carte->maj_moiss(0.05);
  EXPECT_NEAR(v.angle, -moteur::PI / 2, 1e-3);
  // Immobile, sans route : le cap reste.
  C->moissonneuses[0].etat = "recolte";
  C->moissonneuses[0].chemin.clear();
  carte->maj_moiss(0.05);
  EXPECT_NEAR(v.angle, -moteur::PI / 2, 1e-3);
  // Au déchargement : vers -z, par le plus court ; une glaneuse vers +z.
  C->moissonneuses[0].etat = "decharge";
  for (int i = 0; i < 100; ++i) carte->maj_moiss(0.05);
  EXPECT_NEAR(v.angle, 0.0, 1e-3);
  EXPECT_NEAR(v.racine->position().x, -9.0f, 1e-5);  // id 3 : ((3 mod 3) - 1) × 9
  C->moissonneuses[0].type = "glaneuse";
  for (int i = 0; i < 100; ++i) carte->maj_moiss(0.05);
  // Changing the type under the same id replaces the model, so the entry is looked up again rather
  // than read through v.
  ASSERT_EQ(carte->moiss_vus.count(3), 1u);
  EXPECT_EQ(carte->moiss_vus.at(3).racine->nom(), "Moissonneuse_glaneuse");  // nouveau modèle
  // Compared without sign because π and -π are the same heading.
  EXPECT_NEAR(std::abs(carte->moiss_vus.at(3).angle), moteur::PI, 1e-3);
  // Retiré de la liste : le modèle part dans la même mise à jour.
  const std::size_t enfants = carte->nombre_enfants();
  C->moissonneuses.clear();
  carte->maj_moiss(0.05);
  EXPECT_TRUE(carte->moiss_vus.empty());
  EXPECT_EQ(carte->nombre_enfants(), enfants - 1);
}

TEST_F(CarteBaseEssai, ChargeEtOutils) {
  C->moissonneuses.clear();
  C->moissonneuses.push_back(moiss(1, "rocaille", "recolte"));
  C->moissonneuses.push_back(moiss(2, "naphtine", "recolte"));
  C->moissonneuses.push_back(moiss(3, "glaneuse", "recolte"));
  carte->maj_moiss(0.1);
  for (auto& m : C->moissonneuses) EXPECT_FALSE(carte->moiss_vus.at(m.id).charge->visible()) << m.type;
  // A load of 0.75 stands for a fraction of 0.03. The rocaille's heap is then 0.6 + 0.4 × 0.03 =
  // 0.612 wide, and its height stops at 0.05 instead of following the fraction down, while the
  // naphtine's z scale is 0.03 itself.
  for (auto& m : C->moissonneuses) m.charge = 0.03 * 25;
  carte->maj_moiss(0.1);
  const glm::vec3 e1 = carte->moiss_vus.at(1).charge->echelle();
  EXPECT_TRUE(carte->moiss_vus.at(1).charge->visible());
  EXPECT_NEAR(e1.x, 0.612f, 1e-5);
  EXPECT_NEAR(e1.y, 0.05f, 1e-5);
  EXPECT_NEAR(carte->moiss_vus.at(2).charge->echelle().z, 0.03f, 1e-5);
  // Au travail : la foreuse tourne, le mât se dresse, le rabatteur tourne.
  const float z0 = carte->moiss_vus.at(1).outil->rotation().z;
  carte->maj_moiss(0.1);
  EXPECT_NEAR(carte->moiss_vus.at(1).outil->rotation().z - z0, 0.9f, 1e-4);
  // The mast starts folded at 1.45 and loses 20% of its angle per 0.1 update; this is the third
  // update in the recolte state, hence three factors of 0.8, about 0.74.
  EXPECT_NEAR(carte->moiss_vus.at(2).outil->rotation().x, 1.45f * 0.8f * 0.8f * 0.8f, 1e-4);
  // En attente : rien ne bouge, la glaneuse ne balaie pas.
  for (auto& m : C->moissonneuses) m.msg = "attente : quai plein";
  // Angles are saved after the waiting message is set but before the update, so that one update
  // alone is measured. The mast is the exception to stillness: it moves 20% of the way back to
  // 1.45, from about 0.74 to 0.88.
  const float x3 = carte->moiss_vus.at(3).outil->rotation().x;
  const float z1 = carte->moiss_vus.at(1).outil->rotation().z;
  const float mat = carte->moiss_vus.at(2).outil->rotation().x;
  carte->maj_moiss(0.1);
  EXPECT_EQ(carte->moiss_vus.at(3).outil->rotation().x, x3);
  EXPECT_EQ(carte->moiss_vus.at(1).outil->rotation().z, z1);
  EXPECT_NEAR(carte->moiss_vus.at(2).outil->rotation().x, mat + (1.45f - mat) * 0.2f, 1e-4);  // se range
}

}  // namespace
