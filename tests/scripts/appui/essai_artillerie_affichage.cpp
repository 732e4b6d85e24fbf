// Images de l'artillerie, rendues hors écran : une salve en vol puis à l'arrivée, les cercles de
// portée d'une pièce choisie, la croix d'un départ localisé au sol et sur la minicarte, et la défense
// préparée de l'adversaire. Chaque image reste dans captures/ pour être regardée, et est comparée à la
// même vue sans ce qu'elle montre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/genie.h"
#include "tests/commun/bataille_affichage.h"

using jeu::Unite;

namespace {

// Part des pixels qui changent nettement entre deux images de même taille, dans un rectangle (tout
// l'écran par défaut).
double part_changee(const moteur::Image& a, const moteur::Image& b, moteur::Rect2D r = {}) {
  if (a.largeur() != b.largeur() || a.hauteur() != b.hauteur()) return 0.0;
  if (r.taille.x <= 0.0f) r = {{0.0f, 0.0f}, {static_cast<float>(a.largeur()), static_cast<float>(a.hauteur())}};
  int k = 0, n = 0;
  for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.fin().y); ++y)
    for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.fin().x); ++x) {
      const std::uint8_t* p = a.pixel(x, y);
      const std::uint8_t* q = b.pixel(x, y);
      k += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
      ++n;
    }
  return n ? double(k) / n : 0.0;
}

// Un rectangle de l'image agrandi `k` fois, écrit en PNG.
void ecrire_agrandi(const moteur::Image& src, moteur::Rect2D r, int k, const std::string& chemin) {
  const int l = static_cast<int>(r.taille.x), h = static_cast<int>(r.taille.y);
  const int x0 = static_cast<int>(r.position.x), y0 = static_cast<int>(r.position.y);
  moteur::Image img(l * k, h * k, 4);
  for (int y = 0; y < h * k; ++y)
    for (int x = 0; x < l * k; ++x) {
      const std::uint8_t* s = src.pixel(std::clamp(x0 + x / k, 0, src.largeur() - 1), std::clamp(y0 + y / k, 0, src.hauteur() - 1));
      std::uint8_t* d = img.pixel(x, y);
      for (int c = 0; c < 4; ++c) d[c] = s[c];
    }
  EXPECT_TRUE(moteur::ecrire_png(img, chemin)) << chemin;
}

struct Vue : essais::BatailleRapide {
  bool ouvrir() {
    if (!BatailleRapide::ouvrir()) return false;
    p->contre_batterie()->kostrava_actif = false;
    return true;
  }
  ~Vue() {
    arbre.regler_affichage(nullptr);
    moteur::Arguments::definir(std::vector<std::string>{});
  }
  jeu::Terrain& t() { return *p->terrain(); }
  glm::vec3 libre(glm::vec3 q) {
    q = t().libre_proche(q, jeu::Terrain::ROUES);
    q.y = t().hauteur(q.x, q.z);
    return q;
  }
  void viser(const glm::vec3& centre, double distance, double lacet) {
    auto* cam = p->cam().get();
    cam->lacet = cam->lacet_voulu = lacet;
    cam->distance = cam->distance_voulue = distance;
    cam->centrer_sur(centre, true);
    arbre.executer_images(3, 1.0 / 60.0);
  }
  moteur::ImagePartagee capture(const std::string& nom) {
    return essais::capturer_png(arbre, fenetre, "captures/" + nom + ".png");
  }
};

}  // namespace

TEST(ArtillerieImages, SalveEnVolPuisALArrivee) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  v.p->vision()->actif = false;
  const glm::vec3 o = v.libre({-560.0f, 0.0f, 250.0f});
  Unite* av = v.p->_nouvelle("averse", Unite::ARVEL, o, -M_PI / 2.0);
  ASSERT_NE(av, nullptr);
  const glm::vec3 vise = v.libre(o + glm::vec3(700.0f, 0.0f, 40.0f));
  v.p->artillerie()->designer(Unite::ARVEL, vise);
  ASSERT_EQ(v.p->artillerie()->ordonner(*av, vise), "");
  // La vue d'avant : le lieu de chute, sans obus ni explosion.
  v.viser(vise, 200.0, -M_PI / 2.0 + 0.5);
  auto avant = v.capture("artillerie_zone_avant");
  ASSERT_NE(avant, nullptr);
  // En vol : vue de côté sur le départ, six roquettes parties qui montent l'une derrière l'autre.
  const glm::vec3 cote = o + (vise - o) * 0.08f;
  v.viser(cote, 150.0, 0.0);
  auto depart = v.capture("artillerie_depart_avant");
  ASSERT_NE(depart, nullptr);
  bool vu = false;
  for (int k = 0; k < 60 * 20 && !vu; ++k) {
    v.arbre.executer_images(1, 1.0 / 60.0);
    if (v.p->artillerie()->obus_en_vol.size() < 6) continue;
    auto en_vol = v.capture("artillerie_salve_en_vol");
    ASSERT_NE(en_vol, nullptr);
    EXPECT_GT(part_changee(*depart, *en_vol), 0.0005);
    vu = true;
  }
  ASSERT_TRUE(vu);
  v.viser(vise, 200.0, -M_PI / 2.0 + 0.5);
  // À l'arrivée : les explosions sur la zone désignée.
  const int impacts = v.p->artillerie()->impacts[0];
  for (int k = 0; k < 60 * 10 && v.p->artillerie()->impacts[0] < impacts + 3; ++k) v.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_GE(v.p->artillerie()->impacts[0], impacts + 3);
  auto arrivee = v.capture("artillerie_salve_arrivee");
  ASSERT_NE(arrivee, nullptr);
  EXPECT_GT(part_changee(*avant, *arrivee), 0.01);
}

TEST(ArtillerieImages, CerclesDePorteeDUnePieceChoisie) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  v.p->vision()->actif = false;
  // Le mortier de la compagnie (les marques au sol s'arrêtent à 38 : une unité posée en fin de liste
  // n'en aurait pas).
  Unite* g = nullptr;
  for (Unite* u : v.p->liste_unites())
    if (!g && u->camp == Unite::ARVEL && jeu::Artillerie::est_piece(u) && jeu::Artillerie::donnees(*u).max <= 800.0) g = u;
  ASSERT_NE(g, nullptr);
  const glm::vec3 o = g->position();
  v.p->selectionner({});
  v.viser(o + glm::vec3(150.0f, 0.0f, 0.0f), 700.0, 0.0);
  auto sans = v.capture("artillerie_cercles_sans");
  v.p->selectionner({g});
  const glm::vec3 vise = v.libre(o + glm::vec3(380.0f, 0.0f, -120.0f));
  v.p->artillerie()->designer(Unite::ARVEL, vise);
  ASSERT_EQ(v.p->artillerie()->ordonner(*g, vise), "");
  v.viser(o + glm::vec3(150.0f, 0.0f, 0.0f), 700.0, 0.0);
  auto avec = v.capture("artillerie_cercles_portee");
  ASSERT_TRUE(sans && avec);
  EXPECT_GT(part_changee(*sans, *avec), 0.005);
}

TEST(ArtillerieImages, CroixDUnDepartLocaliseAuSolEtSurLaMinicarte) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  ASSERT_TRUE(v.p->interface() && v.p->interface()->radar);
  jeu::ContreBatterie& cb = *v.p->contre_batterie();
  Unite* varak = nullptr;
  for (Unite* u : v.p->liste_unites())
    if (u->type == "varak" && u->camp == Unite::KOSTRAVA) varak = u;
  ASSERT_NE(varak, nullptr);
  const glm::vec3 lieu = varak->position();
  v.viser(lieu, 260.0, 0.3);
  v.arbre.executer_images(20, 1.0 / 60.0);
  auto sans = v.capture("contre_batterie_sans_croix");
  // Trois obus vus par un radar : une localisation à 23 m près, prête 3 s plus tard.
  for (int k = 0; k < 3; ++k) cb.localiser(Unite::ARVEL, varak, lieu, "radar");
  v.arbre.executer_images(60 * 4, 1.0 / 60.0);
  ASSERT_EQ(cb.points_radar().size(), 1u);
  v.viser(cb.localisations[0][0].pos, 260.0, 0.3);
  v.arbre.executer_images(20, 1.0 / 60.0);
  auto avec = v.capture("contre_batterie_croix");
  ASSERT_TRUE(sans && avec);
  const moteur::Rect2D coin = v.p->interface()->radar->rect_global();
  ecrire_agrandi(*avec, coin, 3, "captures/contre_batterie_croix_minicarte.png");
  EXPECT_GT(part_changee(*sans, *avec), 0.003);
  // La croix orange sur la minicarte.
  int orange = 0;
  for (int y = static_cast<int>(coin.position.y); y < static_cast<int>(coin.fin().y); ++y)
    for (int x = static_cast<int>(coin.position.x); x < static_cast<int>(coin.fin().x); ++x) {
      const std::uint8_t* q = avec->pixel(x, y);
      orange += q[0] > 200 && q[1] > 90 && q[1] < 170 && q[2] < 110;
    }
  EXPECT_GT(orange, 4);
}

// La défense que l'adversaire prépare, ouvrages posés aux places qu'il a choisies : barbelés, fossé,
// char dans son épaulement, obusier dans sa batterie masquée.
TEST(ArtillerieImages, DefensePrepareeDeLAdversaire) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  v.p->vision()->actif = false;
  v.arbre.executer_images(2, 1.0 / 60.0);
  jeu::IAKostrava& ia = *v.p->ia();
  ASSERT_TRUE(ia.installee);
  ASSERT_EQ(ia.taches_genie.size(), 3u);
  jeu::Genie& g = *v.p->genie();
  const glm::vec3 centre = ia.point_defense;
  v.viser(centre, 110.0, -M_PI / 2.0 - 0.4);
  auto sans = v.capture("kostrava_defense_sans");
  for (const jeu::TacheGenie& t : ia.taches_genie) {
    const double cap = g._cap_menace(t.point, Unite::KOSTRAVA);
    if (t.ouvrage == "epaulement") g.creer_epaulement(t.point, cap, Unite::KOSTRAVA);
    else if (t.ouvrage == "barbeles") g.creer_barbeles(t.point, cap);
    else if (t.ouvrage == "fosse") g.creer_fosse(t.point, cap);
  }
  Unite* tank = ia.char_rempart.get();
  ASSERT_NE(tank, nullptr);
  // Le char quitte la garde de la carrière et s'arrête sur l'épaulement, comme l'adversaire l'y envoie.
  if (v.p->consignes()) v.p->consignes()->effacer({tank});
  tank->arreter();
  tank->vitesse = 0.0;
  tank->regler_position(ia.lieu_epaulement);
  Unite* piece = ia.piece.get();
  ASSERT_NE(piece, nullptr);
  piece->arreter();
  piece->regler_position(ia.point_batterie);
  // Tenu immobile sur l'ouvrage jusqu'à ce que le génie l'y installe (le trajet n'est pas le sujet).
  for (int k = 0; k < 100 && !tank->epaulement; ++k) {
    tank->arreter();
    tank->vitesse = 0.0;
    v.arbre.executer_images(1, 1.0 / 60.0);
  }
  EXPECT_NE(tank->epaulement, nullptr);
  v.viser(centre, 110.0, -M_PI / 2.0 - 0.4);
  auto avec = v.capture("kostrava_defense");
  ASSERT_TRUE(sans && avec);
  EXPECT_GT(part_changee(*sans, *avec), 0.01);
  v.viser(ia.lieu_epaulement, 55.0, -M_PI / 2.0 - 0.4);
  ASSERT_NE(v.capture("kostrava_char_en_epaulement"), nullptr);
  v.viser(ia.point_batterie, 120.0, -M_PI / 2.0 - 0.4);
  ASSERT_NE(v.capture("kostrava_batterie_masquee"), nullptr);
}
