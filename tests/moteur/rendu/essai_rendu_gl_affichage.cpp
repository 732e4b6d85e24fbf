// Rendu réel sur le pilote hors écran : on dessine de petites scènes et on lit les pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/base/journal.h"
#include "moteur/rendu/ressources_gpu.h"
#include "moteur/donnees/png.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/particules.h"
#include "outils_rendu.h"

using namespace moteur;
using namespace essais;

namespace {

MateriauPartage sans_lumiere(glm::vec4 c) {
  auto m = std::make_shared<Materiau>();
  m->sans_eclairage = true;
  m->albedo = c;
  return m;
}

}  // namespace

using RenduPixels = ScenePixels;
INSTANTIATE_TEST_SUITE_P(Profils, RenduPixels, ::testing::Values(ProfilRendu::logiciel, ProfilRendu::gpu),
                         nom_profil_essai);
using RenduLogiciel = SceneRendu;

TEST_P(RenduPixels, carre_rouge_sans_eclairage_la_ou_la_camera_le_projette) {
  fond(glm::vec3(0.0f, 0.0f, 0.3f));
  camera->regler_position({0, 0, 6});
  auto* q = arbre.racine().creer<InstanceMaillage>(carre(2.0f), sans_lumiere({1, 0, 0, 1}));
  q->regler_position({1.5f, 0.5f, 0});
  auto img = capture();
  ASSERT_EQ(img->largeur(), 320);
  ASSERT_EQ(img->hauteur(), 240);
  const glm::ivec3 centre = px_monde(*img, {1.5f, 0.5f, 0});
  EXPECT_GE(centre.r, 250);
  EXPECT_LE(centre.g, 5);
  EXPECT_LE(centre.b, 5);
  // À côté du carré : le ciel, pas de rouge.
  EXPECT_LT(px_monde(*img, {-1.5f, 0.5f, 0}).r, 30);
  EXPECT_EQ(arbre.images_dessinees(), 1u);
  EXPECT_EQ(fenetre.images_dessinees(), 1u);
}

TEST_P(RenduPixels, brouillard_eclaircit_le_lointain) {
  fond(glm::vec3(0.3f));
  env->energie_ambiante = 1.0f;
  env->couleur_brouillard = glm::vec3(0.95f);
  env->densite_brouillard = 0.03f;
  env->effet_ciel_brouillard = 1.0f;
  camera->regler_position({0, 0, 0});
  auto cube = boite({1, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
  auto* pres = arbre.racine().creer<InstanceMaillage>(cube);
  pres->regler_position({-1.0f, 0, -5});
  auto* loin = arbre.racine().creer<InstanceMaillage>(cube);
  loin->regler_position({4.0f, 0, -40});
  loin->regler_echelle(glm::vec3(8.0f));  // même taille apparente
  auto sans = capture();
  const int pres_sans = somme(px_monde(*sans, pres->position() + glm::vec3(0, 0, 0.5f)));
  const int loin_sans = somme(px_monde(*sans, loin->position() + glm::vec3(0, 0, 4.0f)));
  EXPECT_NEAR(pres_sans, loin_sans, 6);  // sans brouillard : même couleur
  env->brouillard = true;
  auto avec = capture();
  const int pres_avec = somme(px_monde(*avec, pres->position() + glm::vec3(0, 0, 0.5f)));
  const int loin_avec = somme(px_monde(*avec, loin->position() + glm::vec3(0, 0, 4.0f)));
  EXPECT_GT(loin_avec, pres_avec + 150);
  EXPECT_GT(pres_avec, pres_sans);  // un peu de brouillard aussi de près
}

TEST_P(RenduPixels, point_a_l_ombre_du_soleil_plus_sombre_qu_un_point_eclaire) {
  env->energie_ambiante = 0.3f;
  auto* soleil = arbre.racine().creer<LumiereSoleil>();
  soleil->regler_position({0, 10, 10});
  soleil->regarder_vers({0, 0, 0});
  soleil->energie = 1.5f;
  soleil->distance_ombre = 40;
  arbre.racine().creer<InstanceMaillage>(sol(40, {0.7f, 0.7f, 0.7f, 1}));
  auto* bloc = arbre.racine().creer<InstanceMaillage>(boite({1.5f, 1.5f, 1.5f}, {0.8f, 0.2f, 0.2f, 1}));
  bloc->regler_position({0, 2, 0});
  camera->regler_position({10, 12, 0});
  camera->regarder_vers({0, 0, -2});
  const glm::vec3 ombre(0, 0, -2), eclaire(-4, 0, -2);
  auto sans = capture();
  EXPECT_NEAR(somme(px_monde(*sans, ombre)), somme(px_monde(*sans, eclaire)), 6);
  soleil->ombres = true;
  auto avec = capture();
  EXPECT_LT(somme(px_monde(*avec, ombre)) + 100, somme(px_monde(*avec, eclaire)));
  // Sans projection d'ombre, le point redevient éclairé.
  bloc->projette_ombre = false;
  auto sans_projection = capture();
  EXPECT_NEAR(somme(px_monde(*sans_projection, ombre)), somme(px_monde(*sans_projection, eclaire)), 6);
  // La distance d'ombre change d'une image à l'autre : trop courte, le point n'est plus couvert.
  bloc->projette_ombre = true;
  soleil->distance_ombre = 2.0f;
  auto courte = capture();
  EXPECT_NEAR(somme(px_monde(*courte, ombre)), somme(px_monde(*courte, eclaire)), 6);
}

TEST_P(RenduPixels, particules_additives_eclaircissent) {
  fond(glm::vec3(0.1f));
  camera->regler_position({0, 0, 8});
  auto* fond = arbre.racine().creer<InstanceMaillage>(carre(20, {1, 1, 1, 1}), sans_lumiere({0.2f, 0.2f, 0.2f, 1}));
  fond->regler_position({0, 0, -2});
  auto* feu = arbre.racine().creer<Particules>();
  feu->nombre = 6;
  feu->duree_vie = 10;
  feu->explosivite = 1;
  feu->vitesse_min = feu->vitesse_max = 0;
  feu->gravite = glm::vec3(0);
  feu->taille_quad = 2.0f;
  feu->rampe_couleurs = {{1.0f, 0.5f, 0.2f, 0.8f}};
  auto mat = std::make_shared<Materiau>();
  mat->sans_eclairage = true;
  mat->couleur_sommets = true;
  mat->melange = Melange::additif;
  mat->texture = texture_degrade_radial(32, {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}});
  feu->materiau = mat;
  feu->regler_emission(false);
  auto avant = capture();
  feu->redemarrer();
  arbre.image(1.0 / 60.0);
  ASSERT_EQ(feu->vivantes(), 6u);
  auto apres = capture();
  const glm::ivec3 a = px_monde(*avant, {0, 0, 0}), b = px_monde(*apres, {0, 0, 0});
  EXPECT_GT(b.r, a.r + 80);
  EXPECT_GE(b.g, a.g);
  EXPECT_GE(b.b, a.b);
  // Loin du centre de la tache (hors du carré) : rien n'a changé.
  EXPECT_EQ(px_monde(*avant, {3, 3, 0}), px_monde(*apres, {3, 3, 0}));
}

TEST_P(RenduPixels, texture_mise_a_jour_sur_place_change_l_image) {
  camera->regler_position({0, 0, 4});
  auto img = std::make_shared<Image>(2, 2, 4);
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = img->pixel(i % 2, i / 2);
    p[0] = 255;
    p[3] = 255;
  }
  img->modifiee();
  auto mat = sans_lumiere({1, 1, 1, 1});
  mat->texture = img;
  arbre.racine().creer<InstanceMaillage>(carre_uv(2), mat);
  auto a = capture();
  EXPECT_GE(px_monde(*a, {0, 0, 0}).r, 250);
  const std::size_t objets = fenetre.rendu().objets_gpu();
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = img->pixel(i % 2, i / 2);
    p[0] = 0;
    p[1] = 255;
  }
  img->modifiee();
  auto b = capture();
  EXPECT_LE(px_monde(*b, {0, 0, 0}).r, 5);
  EXPECT_GE(px_monde(*b, {0, 0, 0}).g, 250);
  EXPECT_EQ(fenetre.rendu().objets_gpu(), objets);
  // Une image à un canal sert d'alpha : noir transparent sur fond rouge.
  auto alpha = std::make_shared<Image>(1, 1, 1);
  alpha->pixels()[0] = 0;
  alpha->modifiee();
  mat->texture = alpha;
  mat->melange = Melange::alpha;
  fond(glm::vec3(1, 0, 0));
  auto c = capture();
  EXPECT_GE(px_monde(*c, {0, 0, 0}).r, 250);
}

TEST_P(RenduPixels, couleur_par_instance_et_nombre_visible) {
  camera->regler_position({0, 0, 6});
  auto multi = std::make_shared<MaillageMulti>(carre(1.5f), 3);
  const glm::vec3 places[3] = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
  const glm::vec4 couleurs[3] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    multi->regler_transformation(i, glm::translate(glm::mat4(1.0f), places[i]));
    multi->regler_couleur(i, couleurs[i]);
  }
  arbre.racine().creer<InstanceMulti>(multi, sans_lumiere({1, 1, 1, 1}));
  auto a = capture();
  EXPECT_EQ(px_monde(*a, places[0]), glm::ivec3(255, 0, 0));
  EXPECT_EQ(px_monde(*a, places[1]), glm::ivec3(0, 0, 255));
  EXPECT_EQ(px_monde(*a, places[2]), glm::ivec3(0, 255, 0));
  multi->regler_nombre_visible(2);
  auto b = capture();
  EXPECT_NE(px_monde(*b, places[2]), glm::ivec3(0, 255, 0));
  EXPECT_EQ(px_monde(*b, places[1]), glm::ivec3(0, 0, 255));
}

TEST_P(RenduPixels, multiple_en_groupes_elimines_et_simplifies_au_loin) {
  camera->regler_position({0, 0, 6});
  // Rangées par carré de 10 m, les instances changent d'ordre dans le tampon : chaque couleur doit
  // rester à sa place ; le groupe hors du champ n'est pas dessiné, le lointain prend le carré simple.
  auto multi = std::make_shared<MaillageMulti>(boite({1.5f, 1.5f, 0.2f}, {1, 1, 1, 1}), 4);
  const glm::vec3 places[4] = {{-2, 0, 0}, {200, 0, 0}, {2, 0, 0}, {0, 0, -40}};
  const glm::vec4 couleurs[4] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    multi->regler_transformation(i, glm::translate(glm::mat4(1.0f), places[i]));
    multi->regler_couleur(i, couleurs[i]);
  }
  multi->regler_cote_groupes(10.0f);
  auto* inst = arbre.racine().creer<InstanceMulti>(multi, sans_lumiere({1, 1, 1, 1}));
  inst->maillage_loin = carre(1.5f);
  inst->distance_loin = 20.0f;
  auto a = capture();
  EXPECT_EQ(px_monde(*a, places[0]), glm::ivec3(255, 0, 0));
  EXPECT_EQ(px_monde(*a, places[2]), glm::ivec3(0, 255, 0));
  EXPECT_EQ(px_monde(*a, places[3]), glm::ivec3(0, 0, 255));
  const auto& s = fenetre.rendu().statistiques();
  EXPECT_EQ(s.triangles, 12u * 2 + 2u);
  EXPECT_EQ(s.noeuds_elimines, 1u);
  // Sans groupes : un seul groupe, dont le centre (loin, vers x = 100) choisit le niveau de tous.
  multi->regler_cote_groupes(0.0f);
  auto b = capture();
  EXPECT_EQ(px_monde(*b, places[0]), glm::ivec3(255, 0, 0));
  EXPECT_EQ(fenetre.rendu().statistiques().triangles, 2u * 4);
}

TEST_P(RenduPixels, multiple_sans_groupes_au_dela_de_la_distance_maximale) {
  camera->regler_position({0, 0, 6});
  // Le groupe à 46 m de l'oeil passe la distance maximale : ni dessiné ni compté ; les proches restent.
  auto multi = std::make_shared<MaillageMulti>(boite({1.5f, 1.5f, 0.2f}, {1, 1, 1, 1}), 3);
  const glm::vec3 places[3] = {{-2, 0, 0}, {2, 0, 0}, {0, 0, -40}};
  const glm::vec4 couleurs[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    multi->regler_transformation(i, glm::translate(glm::mat4(1.0f), places[i]));
    multi->regler_couleur(i, couleurs[i]);
  }
  multi->regler_cote_groupes(10.0f);
  auto* inst = arbre.racine().creer<InstanceMulti>(multi, sans_lumiere({1, 1, 1, 1}));
  auto a = capture();
  EXPECT_EQ(px_monde(*a, places[2]), glm::ivec3(0, 0, 255));
  EXPECT_EQ(fenetre.rendu().statistiques().triangles, 12u * 3);
  inst->distance_max = 30.0f;
  auto b = capture();
  EXPECT_EQ(px_monde(*b, places[0]), glm::ivec3(255, 0, 0));
  EXPECT_EQ(px_monde(*b, places[1]), glm::ivec3(0, 255, 0));
  EXPECT_NE(px_monde(*b, places[2]), glm::ivec3(0, 0, 255));
  EXPECT_EQ(fenetre.rendu().statistiques().triangles, 12u * 2);
}

TEST_P(RenduPixels, echelle_de_detail_de_la_camera_multiplie_les_distances_des_niveaux) {
  camera->regler_position({0, 0, 6});
  // Une boîte seule vivant jusqu'à 30 m, à 26 m de l'oeil ; un multiple de deux groupes, l'un à 14 m
  // (détaillé jusqu'à 20 m), l'autre à 46 m (plus rien au-delà de 60 m) : la boîte compte 12 triangles,
  // une instance 12 de près et 2 simplifiée.
  auto* seule = arbre.racine().creer<InstanceMaillage>(boite({1.5f, 1.5f, 0.2f}, {1, 0, 0, 1}), sans_lumiere({1, 1, 1, 1}));
  seule->regler_position({-3, 0, -20});
  seule->distance_max = 30.0f;
  auto multi = std::make_shared<MaillageMulti>(boite({1.5f, 1.5f, 0.2f}, {1, 1, 1, 1}), 2);
  multi->regler_transformation(0, glm::translate(glm::mat4(1.0f), {3, 0, -8}));
  multi->regler_transformation(1, glm::translate(glm::mat4(1.0f), {0, 0, -40}));
  multi->regler_cote_groupes(10.0f);
  auto* inst = arbre.racine().creer<InstanceMulti>(multi, sans_lumiere({0, 1, 0, 1}));
  inst->maillage_loin = carre(1.5f);
  inst->distance_loin = 20.0f;
  inst->distance_max = 60.0f;
  struct Cas {
    float echelle;
    std::size_t triangles;
  };
  // 1 : boîte, proche détaillé, lointain simplifié ; 1,5 : la boîte (39 m) et le lointain (69 m) passent
  // leur fin, le proche (21 m) se simplifie ; 0,4 : tout détaillé (le lointain à 18 m).
  for (const Cas& c : {Cas{1.0f, 12 + 12 + 2}, Cas{1.5f, 2}, Cas{0.4f, 12 + 12 + 12}}) {
    camera->echelle_detail = c.echelle;
    capture();
    EXPECT_EQ(fenetre.rendu().statistiques().triangles, c.triangles) << c.echelle;
  }
}

TEST_P(RenduPixels, multiple_immobile_fondu_dessine_comme_instancie) {
  // Un multiple qui ne bouge plus se dessine fondu en un seul maillage : même image (teintes,
  // rotations, échelles non uniformes et éclairage compris), puis de nouveau instancié s'il bouge.
  env->energie_ambiante = 0.4f;
  auto* soleil = arbre.racine().creer<LumiereSoleil>();
  soleil->regler_position({3, 10, 8});
  soleil->regarder_vers({0, 0, 0});
  camera->regler_position({0, 1, 7});
  auto multi = std::make_shared<MaillageMulti>(boite({1.0f, 1.0f, 1.0f}, {0.9f, 0.9f, 0.9f, 1}), 3);
  const glm::vec4 teintes[3] = {{1, 0.3f, 0.3f, 1}, {0.3f, 1, 0.3f, 1}, {0.4f, 0.4f, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    glm::mat4 t = glm::translate(glm::mat4(1.0f), {-2.5f + 2.5f * i, 0, 0});
    t = glm::rotate(t, 0.6f * (i + 1), glm::normalize(glm::vec3(1, 2, 0.5f)));
    t = glm::scale(t, {1.2f, 0.6f + 0.3f * i, 0.8f});
    multi->regler_transformation(i, t);
    multi->regler_couleur(i, teintes[i]);
  }
  arbre.racine().creer<InstanceMulti>(multi, std::make_shared<Materiau>());
  auto instancie = capture();
  for (int k = 0; k <= RessourcesGpu::FUSION_APPELS_STABLES; ++k) capture();
  auto fondu = capture();
  ASSERT_EQ(instancie->pixels().size(), fondu->pixels().size());
  int ecart = 0, colores = 0;
  for (std::size_t i = 0; i < fondu->pixels().size(); ++i)
    ecart = std::max(ecart, std::abs(int(fondu->pixels()[i]) - int(instancie->pixels()[i])));
  for (int i = 0; i < 3; ++i) colores += px_monde(*fondu, {-2.5f + 2.5f * i, 0, 0})[i] > 100;
  EXPECT_LE(ecart, 2);
  EXPECT_EQ(colores, 3);
  // Il bouge : la première image le montre déplacé.
  multi->regler_transformation(1, glm::translate(glm::mat4(1.0f), {0, 5, 0}));
  auto bouge = capture();
  EXPECT_NE(px_monde(*bouge, {0, 0, 0}), px_monde(*fondu, {0, 0, 0}));
}

TEST_P(RenduPixels, petits_maillages_d_un_materiau_en_lot_comme_seuls) {
  // Les petits maillages d'un même matériau sans paramètre d'instance se dessinent en lot (placés dans
  // le monde) : même image qu'un à un (un paramètre d'instance les en sort), ombres et éclairage compris.
  env->energie_ambiante = 0.4f;
  auto* soleil = arbre.racine().creer<LumiereSoleil>();
  soleil->regler_position({3, 10, 8});
  soleil->regarder_vers({0, 0, 0});
  soleil->ombres = true;
  camera->regler_position({0, 3, 8});
  camera->regarder_vers({0, 0, 0});
  arbre.racine().creer<InstanceMaillage>(sol(30, {0.6f, 0.6f, 0.6f, 1}));
  auto mat = std::make_shared<Materiau>();
  mat->couleur_sommets = true;
  std::vector<InstanceMaillage*> pieces;
  for (int i = 0; i < 3; ++i) {
    auto* b = arbre.racine().creer<InstanceMaillage>(boite({1.0f, 0.8f, 1.2f}, {0.9f, 0.4f + 0.2f * i, 0.3f, 1}), mat);
    b->regler_position({-2.5f + 2.5f * i, 0.6f, 0});
    b->regler_rotation({0.3f * i, 0.5f * (i + 1), 0.2f});
    b->regler_echelle({1.0f, 1.0f + 0.4f * i, 0.7f});
    pieces.push_back(b);
  }
  auto en_lot = capture();
  for (auto* b : pieces) b->regler_parametre_instance("seul", 1.0f);
  auto seuls = capture();
  ASSERT_EQ(en_lot->pixels().size(), seuls->pixels().size());
  int ecart = 0;
  for (std::size_t i = 0; i < seuls->pixels().size(); ++i)
    ecart = std::max(ecart, std::abs(int(seuls->pixels()[i]) - int(en_lot->pixels()[i])));
  EXPECT_LE(ecart, 2);
  EXPECT_GT(px_monde(*en_lot, {0, 0.6f, 0}).r, 100);
}

TEST_P(RenduPixels, elimination_hors_champ_par_les_bornes) {
  camera->regler_position({0, 0, 0});
  auto m = boite({1, 1, 1}, {1, 1, 1, 1});
  arbre.racine().creer<InstanceMaillage>(m)->regler_position({0, 0, -5});
  arbre.racine().creer<InstanceMaillage>(m)->regler_position({0, 0, 5});     // derrière
  arbre.racine().creer<InstanceMaillage>(m)->regler_position({200, 0, -5});  // sur le côté
  auto* cache = arbre.racine().creer<InstanceMaillage>(m);
  cache->regler_position({0, 1, -5});
  cache->regler_visible(false);
  capture();
  const auto& s = fenetre.rendu().statistiques();
  EXPECT_EQ(s.noeuds_dessines, 1u);
  EXPECT_EQ(s.noeuds_elimines, 2u);
  EXPECT_EQ(s.triangles, 12u);
}

TEST_P(RenduPixels, bande_de_lignes_dessinee_seulement_de_pres) {
  fond(glm::vec3(0.0f));
  auto* ligne = arbre.racine().creer<LigneBande>();
  ligne->regler_points({{-3, 0, 0}, {3, 0, 0}});
  ligne->couleur = {0, 1, 0, 1};
  ligne->distance_max = 10;
  auto vert_autour = [&](const Image& img) {
    const glm::vec2 c = camera->projeter({0.3f, 0, 0});
    int mx = 0;
    for (int dy = -2; dy <= 2; ++dy) mx = std::max(mx, px(img, c + glm::vec2(0, dy)).g);
    return mx;
  };
  camera->regler_position({0, 0, 6});
  EXPECT_GE(vert_autour(*capture()), 200);
  camera->regler_position({0, 0, 14});
  EXPECT_LE(vert_autour(*capture()), 10);
  ligne->distance_max = 0;  // toujours
  EXPECT_GE(vert_autour(*capture()), 200);
}

namespace {
// Source 2D : un rectangle jaune et un lot découpé.
class Rectangles : public SourceDessin2D {
 public:
  void remplir(ListeDessin2D& liste, glm::ivec2 taille) override {
    vue = taille;
    auto rect = [](Lot2D& lot, glm::vec2 a, glm::vec2 b, glm::vec4 c) {
      const auto base = static_cast<std::uint32_t>(lot.sommets.size());
      lot.sommets.push_back({{a.x, a.y}, {0, 0}, c});
      lot.sommets.push_back({{b.x, a.y}, {1, 0}, c});
      lot.sommets.push_back({{b.x, b.y}, {1, 1}, c});
      lot.sommets.push_back({{a.x, b.y}, {0, 1}, c});
      lot.indices.insert(lot.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    rect(liste.lot(nullptr, false), {10, 10}, {50, 30}, {1, 1, 0, 1});
    // Découpé : seule la moitié gauche (x < 120) apparaît.
    rect(liste.lot(nullptr, false, true, {100, 100, 20, 40}), {100, 100}, {140, 140}, {0, 1, 1, 1});
  }
  glm::ivec2 vue{0};
};
}  // namespace

TEST_P(RenduPixels, passe_2d_par_dessus_la_vue) {
  fond(glm::vec3(0.0f));
  Rectangles source;
  arbre.regler_source_2d(&source);
  auto img = capture();
  arbre.regler_source_2d(nullptr);
  EXPECT_EQ(source.vue, glm::ivec2(320, 240));
  EXPECT_EQ(px(*img, {30, 20}), glm::ivec3(255, 255, 0));
  EXPECT_EQ(px(*img, {60, 20}), glm::ivec3(0, 0, 0));
  EXPECT_EQ(px(*img, {110, 120}), glm::ivec3(0, 255, 255));
  EXPECT_EQ(px(*img, {130, 120}), glm::ivec3(0, 0, 0));
}

TEST_P(RenduPixels, materiau_programmable_parametres_tableaux_et_valeurs_par_instance) {
  const std::string dossier = (std::filesystem::path(std::getenv("HOME")) / "kervo-shaders-essai").string();
  std::filesystem::create_directories(dossier);
  std::ofstream(dossier + "/essai.glsl") << R"(
#define A_SOMMET
uniform vec4 teinte;
uniform vec4 apports[4];
uniform int nb_apports;
uniform float eclat;
uniform float levee;
#ifdef ETAGE_SOMMET
void sommet(inout vec3 monde, inout vec3 normale) { monde.y += levee; }
#endif
#ifdef ETAGE_FRAGMENT
void surface(inout Surface s) {
  vec3 c = teinte.rgb;
  for (int i = 0; i < nb_apports; ++i) c += apports[i].rgb;
  s.albedo = lineaire(c) + vec3(eclat);
#ifdef VERT_SEUL
  s.albedo = vec3(0.0, 1.0, 0.0);
#endif
  s.sans_eclairage = true;
}
#endif
)";
  std::ofstream(dossier + "/casse.glsl") << "void surface(inout Surface s) { ceci ne compile pas }\n";
  regler_dossier_programmes(dossier);
  camera->regler_position({0, 0, 8});
  auto mat = std::make_shared<MateriauProgramme>("essai");
  mat->regler("teinte", glm::vec4(0.5f, 0, 0, 1));
  // Plus de valeurs que le tableau n'en déclare : le surplus est ignoré.
  mat->regler("apports", std::vector<glm::vec4>(6, glm::vec4(0, 0, 0.25f, 0)));
  mat->regler("nb_apports", 2);
  auto* a = arbre.racine().creer<InstanceMaillage>(carre(1.5f), mat);
  a->regler_position({-1.5f, 0, -1});  // plus loin : dessiné après b
  auto* b = arbre.racine().creer<InstanceMaillage>(carre(1.5f), mat);
  b->regler_position({1.5f, 0, 0});
  b->regler_parametre_instance("eclat", 1.0f);
  auto img = capture();
  const glm::ivec3 ca = px_monde(*img, a->position()), cb = px_monde(*img, b->position());
  EXPECT_NEAR(ca.r, 128, 3);
  EXPECT_LE(ca.g, 2);
  EXPECT_NEAR(ca.b, 128, 3);  // deux apports de 0,25
  EXPECT_GE(somme(cb), 3 * 250);  // l'éclat de b ne déborde pas sur a
  // Le crochet des sommets déplace la géométrie.
  mat->regler("levee", 3.0f);
  auto leve = capture();
  EXPECT_NE(px_monde(*leve, a->position()), ca);
  EXPECT_EQ(px_monde(*leve, a->position() + glm::vec3(0, 3, 0)), ca);
  // Variante du programme pour un seul noeud : même matériau, la définition ne touche que lui.
  a->variante_programme = "VERT_SEUL";
  auto variante = capture();
  const glm::vec3 haut(0, 3, 0);
  EXPECT_EQ(px_monde(*variante, a->position() + haut), glm::ivec3(0, 255, 0));
  EXPECT_EQ(px_monde(*variante, b->position() + haut), px_monde(*leve, b->position() + haut));
  a->variante_programme.clear();
  EXPECT_EQ(px_monde(*capture(), a->position() + haut), ca);
  // Programme absent ou qui ne compile pas : avertissement et matériau standard.
  CaptureJournal journal;
  auto* c = arbre.racine().creer<InstanceMaillage>(carre(1.0f), std::make_shared<MateriauProgramme>("casse"));
  c->regler_position({0, -2, 0});
  arbre.racine().creer<InstanceMaillage>(carre(1.0f), std::make_shared<MateriauProgramme>("absent"))
      ->regler_position({0, 2, 0});
  capture();
  EXPECT_TRUE(journal.contient("casse")) << journal.texte();
  EXPECT_TRUE(journal.contient("absent.glsl")) << journal.texte();
  regler_dossier_programmes({});
  std::filesystem::remove_all(dossier);
}

TEST_P(RenduPixels, objets_gpu_liberes_avec_l_objet_en_memoire) {
  camera->regler_position({0, 0, 6});
  auto* n = arbre.racine().creer<InstanceMaillage>(boite({1, 1, 1}, {1, 1, 1, 1}));
  capture();
  const std::size_t avec = fenetre.rendu().objets_gpu();
  EXPECT_GE(avec, 1u);
  n->liberer();
  capture();
  EXPECT_EQ(fenetre.rendu().objets_gpu(), avec - 1);
  // Créer, changer, détruire sans contexte : rien ne se passe côté GPU tant qu'on ne dessine pas.
  {
    auto m = boite({1, 1, 1}, {1, 1, 1, 1});
    m->positions[0].x += 1;
    m->modifie();
  }
  EXPECT_EQ(fenetre.rendu().objets_gpu(), avec - 1);
}

TEST_P(RenduPixels, rendu_force_etire_l_image_et_les_evenements_suivent) {
  fenetre.regler_taille_fenetre({400, 300});
  fenetre.regler_rendu_force(glm::ivec2(200, 50));
  EXPECT_EQ(fenetre.taille_rendu(), glm::ivec2(200, 50));
  EXPECT_EQ(Camera3D::taille_vue(), glm::ivec2(200, 50));
  auto img = capture();
  EXPECT_EQ(img->largeur(), 200);
  EXPECT_EQ(img->hauteur(), 50);
  if (fenetre.taille_fenetre() == glm::ivec2(400, 300)) {
    const Cadrage c = fenetre.cadrage();
    EXPECT_FLOAT_EQ(c.echelle, 2.0f);
    EXPECT_FLOAT_EQ(c.origine.y, 100.0f);
    EXPECT_EQ(fenetre.image_vers_fenetre({100, 25}), glm::vec2(200, 150));
    // Un clic réel au centre de la fenêtre arrive au centre de l'image.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 200;
    e.button.y = 150;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
    std::vector<Evenement> file;
    fenetre.sonder(file);
    ASSERT_EQ(std::count_if(file.begin(), file.end(), [](auto& x) { return x.type == TypeEvenement::bouton_souris; }), 1);
    auto it = std::find_if(file.begin(), file.end(), [](auto& x) { return x.type == TypeEvenement::bouton_souris; });
    EXPECT_EQ(it->position, glm::vec2(100, 25));
    EXPECT_EQ(it->bouton, BOUTON_DROIT);
    EXPECT_EQ(it->masque, MASQUE_DROIT);
  } else {
    ADD_FAILURE() << "le pilote hors écran n'a pas pris la nouvelle taille de fenêtre";
  }
  fenetre.regler_rendu_force(std::nullopt);
  EXPECT_EQ(fenetre.taille_rendu(), fenetre.taille_fenetre());
}

// Une taille forcée plus grande que ce que le pilote sait dessiner (texture, tampon, vue) y est
// ramenée en gardant ses proportions, avec un avertissement ; en deçà, elle est prise telle quelle.
TEST_P(RenduPixels, rendu_force_borne_a_la_limite_du_pilote) {
  const int max = fenetre.rendu().cote_max();
  ASSERT_GE(max, 1024);  // OpenGL 3.3 en promet au moins autant
  CaptureJournal j;
  fenetre.regler_rendu_force(glm::ivec2(max, 64));
  EXPECT_EQ(fenetre.taille_rendu(), glm::ivec2(max, 64));
  EXPECT_FALSE(j.contient("--rendu"));
  fenetre.regler_rendu_force(glm::ivec2(4 * max, 2 * max));
  EXPECT_EQ(fenetre.taille_rendu(), glm::ivec2(max, max / 2));
  EXPECT_TRUE(j.contient("--rendu : " + std::to_string(4 * max) + "x" + std::to_string(2 * max) + " dépasse " +
                         std::to_string(max) + " par côté (la limite du pilote OpenGL), ramené à " + std::to_string(max) +
                         "x" + std::to_string(max / 2)))
      << j.texte();
  fenetre.regler_rendu_force(std::nullopt);
}

// Le jeu n'atteint la fenêtre que par l'arbre : titre et rendu forcé arrivent à la vraie fenêtre SDL.
TEST_P(RenduPixels, le_jeu_regle_la_fenetre_par_l_arbre) {
  Affichage& f = arbre.fenetre();
  ASSERT_EQ(&f, &fenetre);
  f.regler_titre("Ostrevalden · essai");
  EXPECT_STREQ(SDL_GetWindowTitle(SDL_GL_GetCurrentWindow()), "Ostrevalden · essai");
  f.regler_rendu_force(glm::ivec2(160, 90));
  auto img = capture();
  EXPECT_EQ(img->largeur(), 160);
  EXPECT_EQ(img->hauteur(), 90);
  f.regler_rendu_force(std::nullopt);
  EXPECT_FALSE(f.rendu_force().has_value());
}

TEST_P(RenduPixels, evenements_sdl_traduits) {
  std::vector<SDL_Event> envoyes;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.scancode = SDL_SCANCODE_Q;  // disposition AZERTY : touche « a » à la place du Q
  e.key.keysym.mod = KMOD_LSHIFT;
  e.key.repeat = 1;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 2;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = SDL_MOUSE_TOUCHID;
  e.tfinger.fingerId = 77;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.0f;
  e.wheel.y = 1;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "é");
  envoyes.push_back(e);
  e = {};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = 1;
  e.caxis.value = -32768;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  envoyes.push_back(e);
  e = {};
  e.type = SDL_QUIT;  // suit la fermeture : une seule demande
  envoyes.push_back(e);
  for (auto& x : envoyes) SDL_PushEvent(&x);
  std::vector<Evenement> file;
  fenetre.sonder(file);
  std::erase_if(file, [](const Evenement& x) {
    return x.type == TypeEvenement::fenetre && x.fenetre != EvenementFenetre::fermeture_demandee;
  });
  ASSERT_EQ(file.size(), 7u);
  EXPECT_EQ(file[0].touche, touche::A);
  EXPECT_EQ(file[0].touche_physique, physique::Q);
  EXPECT_TRUE(file[0].mod.maj);
  EXPECT_TRUE(file[0].echo);
  EXPECT_TRUE(file[1].emule);
  EXPECT_TRUE(file[1].double_clic);
  EXPECT_EQ(file[2].type, TypeEvenement::toucher);
  EXPECT_TRUE(file[2].emule);
  EXPECT_EQ(file[2].doigt, 0);
  EXPECT_EQ(file[2].position, glm::vec2(160, 120));
  EXPECT_EQ(file[3].molette, glm::vec2(0, 1));
  EXPECT_FALSE(file[3].emule);
  EXPECT_EQ(file[4].texte, "é");
  EXPECT_EQ(file[5].type, TypeEvenement::axe_manette);
  EXPECT_EQ(file[5].manette, 3);
  EXPECT_FLOAT_EQ(file[5].valeur, -1.0f);
  EXPECT_EQ(file[6].fenetre, EvenementFenetre::fermeture_demandee);
}

TEST_P(RenduPixels, fermeture_de_la_fenetre_quitte_ou_non_selon_le_reglage) {
  struct Veilleur : Noeud {
    int vues = 0;
    void notification(Notification n) override {
      if (n == Notification::fermeture_demandee) ++vues;
    }
  };
  auto* v = arbre.racine().creer<Veilleur>();
  arbre.regler_quitter_sur_fermeture(false);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  arbre.image(1.0 / 60.0);
  EXPECT_EQ(v->vues, 1);
  EXPECT_FALSE(arbre.quitte());
  arbre.regler_quitter_sur_fermeture(true);
  SDL_PushEvent(&e);
  arbre.image(1.0 / 60.0);
  EXPECT_EQ(v->vues, 2);
  EXPECT_TRUE(arbre.quitte());
}

TEST_P(RenduPixels, etats_du_materiau_faces_profondeur_panneau_melange) {
  fond(glm::vec3(0.0f));
  camera->regler_position({0, 0, 6});
  // Carré vu de dos : éliminé, sauf en double face.
  auto dos = sans_lumiere({1, 0, 0, 1});
  auto* q = arbre.racine().creer<InstanceMaillage>(carre(2), dos);
  q->regler_rotation_y(3.14159);
  EXPECT_EQ(px_monde(*capture(), {0, 0, 0}), glm::ivec3(0, 0, 0));
  dos->double_face = true;
  EXPECT_EQ(px_monde(*capture(), {0, 0, 0}), glm::ivec3(255, 0, 0));
  // Panneau : tourné de profil, il fait quand même face à la caméra.
  dos->double_face = false;
  q->regler_rotation_y(1.5708);
  EXPECT_EQ(px_monde(*capture(), {0, 0, 0}), glm::ivec3(0, 0, 0));
  dos->panneau = FacePanneau::face_camera;
  EXPECT_EQ(px_monde(*capture(), {0, 0, 0}), glm::ivec3(255, 0, 0));
  // Sans test de profondeur : un carré caché derrière un autre passe devant.
  auto* devant = arbre.racine().creer<InstanceMaillage>(carre(1), sans_lumiere({0, 0, 1, 1}));
  devant->regler_position({0, 0, 1});
  EXPECT_EQ(px_monde(*capture(), {0, 0, 1}), glm::ivec3(0, 0, 255));
  auto* derriere = arbre.racine().creer<InstanceMaillage>(carre(0.5f), sans_lumiere({0, 1, 0, 1}));
  derriere->regler_position({0, 0, -1});
  derriere->materiau->sans_test_profondeur = true;
  derriere->materiau->melange = Melange::alpha;  // dessiné après les opaques
  EXPECT_EQ(px_monde(*capture(), {0, 0, 1}), glm::ivec3(0, 255, 0));
  derriere->materiau->sans_test_profondeur = false;
  derriere->regler_position({0, 0, 2});
  derriere->materiau->albedo = {0, 1, 0, 0.5f};
  const glm::ivec3 m = px_monde(*capture(), {0, 0, 2});
  if (logiciel()) {
    // Mélange alpha à moitié, sur les couleurs affichées : mi-vert, mi-bleu (128 chacun).
    EXPECT_NEAR(m.g, 128, 3);
    EXPECT_NEAR(m.b, 128, 3);
  } else {
    // En lumière linéaire : la moitié de chaque lumière, 0,5 linéaire, 186 affiché.
    EXPECT_NEAR(m.g, 186, 3);
    EXPECT_NEAR(m.b, 186, 3);
  }
}

TEST_P(RenduPixels, lumiere_ponctuelle_eclaire_jusqu_a_sa_portee) {
  env->energie_ambiante = 0.0f;
  fond(glm::vec3(0.0f));
  arbre.racine().creer<InstanceMaillage>(sol(40, {0.8f, 0.8f, 0.8f, 1}));
  camera->regler_position({0, 10, 6});
  camera->regarder_vers({0, 0, 0});
  auto* lampe = arbre.racine().creer<LumierePoint>();
  lampe->regler_position({0, 1, 0});
  lampe->couleur = {1, 0.5f, 0.2f};
  lampe->energie = 3;
  lampe->portee = 4;
  auto img = capture();
  const glm::ivec3 pres = px_monde(*img, {0.5f, 0, 0});
  EXPECT_GT(pres.r, 100);
  EXPECT_GT(pres.r, pres.b);  // couleur de la lampe
  EXPECT_EQ(px_monde(*img, {5, 0, 0}), glm::ivec3(0, 0, 0));  // au-delà de la portée
}

// Hors capture, une image ne lit que ce qui est fini : la lueur qu'elle ajoute vient de trois images plus
// tôt. Une capture lit tout de l'image même.
TEST_F(RenduLogiciel, lueur_hors_capture_trois_images_plus_tard_et_exacte_en_capture) {
  fond(glm::vec3(0.0f));
  camera->regler_position({0, 0, 6});
  env->lueur = true;
  env->intensite_lueur = 0.8f;
  env->seuil_lueur = 1.0f;
  auto brillant = sans_lumiere({0.2f, 0.2f, 0.2f, 1});
  brillant->emission = {1.0f, 0.6f, 0.2f};
  brillant->energie_emission = 6;
  auto* carre_brillant = arbre.racine().creer<InstanceMaillage>(carre(1), brillant);
  const glm::vec3 a_cote(0.9f, 0, 0);
  // Image sans capture : la dernière dessinée, telle quelle.
  auto image_suivante = [&] {
    arbre.image(1.0 / 60.0);
    auto img = std::make_shared<Image>();
    fenetre.rendu().lire(*img);
    return img;
  };
  for (int i = 0; i < 3; ++i)  // rien avant, puis réduite de la première image, pas encore ajoutée
    EXPECT_EQ(px_monde(*image_suivante(), a_cote), glm::ivec3(0, 0, 0)) << i;
  EXPECT_GT(px_monde(*image_suivante(), a_cote).r, 20);
  // Le carré hors de la vue : sa lueur reste trois images, puis s'éteint.
  carre_brillant->regler_position({0, 50, 0});
  for (int i = 0; i < 3; ++i) EXPECT_GT(px_monde(*image_suivante(), a_cote).r, 20) << i;
  EXPECT_EQ(px_monde(*image_suivante(), a_cote), glm::ivec3(0, 0, 0));
  // De retour : une capture a sa lueur tout de suite.
  carre_brillant->regler_position({0, 0, 0});
  EXPECT_GT(px_monde(*capture(), a_cote).r, 20);
}

TEST_P(RenduPixels, lueur_exposition_et_environnement_de_camera) {
  fond(glm::vec3(0.0f));
  camera->regler_position({0, 0, 6});
  auto brillant = sans_lumiere({0.2f, 0.2f, 0.2f, 1});
  brillant->emission = {1.0f, 0.6f, 0.2f};
  brillant->energie_emission = 6;
  arbre.racine().creer<InstanceMaillage>(carre(1), brillant);
  const glm::vec3 a_cote(0.9f, 0, 0);
  auto sans = capture();
  EXPECT_EQ(px_monde(*sans, a_cote), glm::ivec3(0, 0, 0));
  env->lueur = true;
  env->intensite_lueur = 0.8f;
  env->seuil_lueur = 1.0f;
  auto avec = capture();
  EXPECT_GT(px_monde(*avec, a_cote).r, 20);  // la lueur déborde autour
  env->seuil_lueur = 100.0f;                  // rien ne dépasse le seuil
  EXPECT_EQ(px_monde(*capture(), a_cote), glm::ivec3(0, 0, 0));
  env->lueur = false;
  // Exposition et tonalité filmique sur un gris.
  arbre.racine().creer<InstanceMaillage>(carre(1), sans_lumiere({0.4f, 0.4f, 0.4f, 1}))->regler_position({-2, 0, 0});
  const int base = px_monde(*capture(), {-2, 0, 0}).r;
  env->exposition = 2.0f;  // 0,4 sRGB → 0,133 linéaire ×2 → 0,55 sRGB
  EXPECT_NEAR(px_monde(*capture(), {-2, 0, 0}).r, 140, 3);
  EXPECT_NEAR(base, 102, 2);
  env->tonalite_filmique = true;
  const int filmique = px_monde(*capture(), {-2, 0, 0}).r;
  EXPECT_GT(filmique, base);
  // L'environnement propre à la caméra remplace celui du monde : saturation nulle, pas de brouillard.
  auto propre = std::make_shared<Environnement>();
  propre->ajustement = true;
  propre->saturation = 0.0f;
  propre->ciel_haut = propre->ciel_horizon = propre->sol_horizon = propre->sol_bas = glm::vec3(0.0f);
  camera->environnement = propre;
  env->brouillard = true;
  env->densite_brouillard = 1.0f;
  const glm::ivec3 gris = px_monde(*capture(), {0, 0, 0});
  EXPECT_NEAR(gris.r, gris.b, 2);
  EXPECT_GT(gris.r, 100);
  propre->luminosite = 0.5f;
  propre->saturation = 1.0f;
  const glm::ivec3 sombre = px_monde(*capture(), {0, 0, 0});
  EXPECT_GT(sombre.r, sombre.b + 30);
  EXPECT_LT(sombre.r, 140);
}

TEST(ProfilRendu, logiciel_d_apres_le_nom_du_pilote) {
  const std::pair<const char*, bool> cas[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"LLVMPIPE", true},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6, DRM 3.49)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"", false},
  };
  for (const auto& [nom, logiciel] : cas) EXPECT_EQ(rendu_logiciel(nom), logiciel) << nom;
}

// Ce pilote-ci est un rendu logiciel : sans profil imposé, le profil logiciel, et le journal dit pourquoi.
TEST(ProfilRendu, automatique_sur_ce_pilote_et_annonce) {
  CaptureJournal journal;
  Fenetre f;
  OptionsFenetre o;
  o.taille = {64, 64};
  ASSERT_TRUE(f.ouvrir(o)) << f.erreur();
  EXPECT_EQ(f.rendu().profil(), ProfilRendu::logiciel);
  EXPECT_TRUE(journal.contient("[kervo] rendu : profil logiciel (GL_RENDERER « llvmpipe")) << journal.texte();
  EXPECT_TRUE(journal.contient("rendu logiciel")) << journal.texte();
  f.fermer();
  o.options_rendu.profil = ProfilRendu::gpu;
  ASSERT_TRUE(f.ouvrir(o)) << f.erreur();
  EXPECT_EQ(f.rendu().profil(), ProfilRendu::gpu);
  EXPECT_TRUE(journal.contient("rendu : profil gpu (imposé par les options de la fenêtre")) << journal.texte();
}

namespace {
// Une boîte rouge qui flotte au-dessus d'un sol gris, le soleil derrière elle : son ombre tombe devant
// (vers la caméra), à part de la boîte dans l'image. Elle avance de 3 m par image.
struct BoiteQuiAvance {
  InstanceMaillage* boite = nullptr;
  static constexpr float HAUT = 3.0f, PAS = 3.0f;
  void installer(Arbre& arbre, Camera3D& camera, Environnement& env) {
    env.energie_ambiante = 0.3f;
    auto* soleil = arbre.racine().creer<LumiereSoleil>();
    soleil->regler_position({0, 10, -5});
    soleil->regarder_vers({0, 0, 0});
    soleil->energie = 1.5f;
    soleil->ombres = true;
    soleil->distance_ombre = 60;
    arbre.racine().creer<InstanceMaillage>(sol(60, {0.7f, 0.7f, 0.7f, 1}));
    auto rouge = std::make_shared<Materiau>();
    rouge->sans_eclairage = true;
    rouge->albedo = {1, 0, 0, 1};
    boite = arbre.racine().creer<InstanceMaillage>(essais::boite({1, 1, 1}, {1, 1, 1, 1}), rouge);
    camera.regler_position({0, 12, 12});
    camera.regarder_vers({0, 0, 0});
  }
  static float x(int n) { return -9.0f + PAS * static_cast<float>(n); }
  void placer(int n) { boite->regler_position({x(n), HAUT, 0}); }
  // Le point du sol où tombe l'ombre du centre de la boîte quand elle est à sa place n.
  static glm::vec3 ombre(int n) { return {x(n), 0, HAUT * 0.5f}; }
  static glm::vec3 centre(int n) { return {x(n), HAUT, 0}; }
};
bool rouge(glm::ivec3 c) { return c.r > 200 && c.g < 40 && c.b < 40; }
}  // namespace

// Profil gpu, chemin vivant (sans capture) : la fenêtre reçoit l'image dessinée, et l'ombre d'une boîte
// qui bouge tombe sous elle dans la même image.
TEST_F(SceneGpu, image_presentee_celle_dessinee_et_ombre_de_la_meme_image) {
  BoiteQuiAvance b;
  b.installer(arbre, *camera, *env);
  for (int n = 0; n < 6; ++n) {
    b.placer(n);
    arbre.image(1.0 / 60.0);
    auto img = presentee();
    EXPECT_TRUE(rouge(px_monde(*img, b.centre(n)))) << n;
    if (n == 0) continue;
    EXPECT_FALSE(rouge(px_monde(*img, b.centre(n - 1)))) << n;
    EXPECT_LT(somme(px_monde(*img, b.ombre(n))) + 100, somme(px_monde(*img, b.ombre(n - 1)))) << n;
  }
}

// Profil logiciel, chemin vivant : la fenêtre reçoit l'image précédente (une image de retard), et l'ombre
// de la boîte y est celle de cette image-là (la carte gardée des projeteurs immobiles rend la carte de
// l'image même abordable).
TEST_F(RenduLogiciel, image_presentee_la_precedente_avec_son_ombre) {
  BoiteQuiAvance b;
  b.installer(arbre, *camera, *env);
  for (int n = 0; n < 7; ++n) {
    b.placer(n);
    arbre.image(1.0 / 60.0);
    if (n < 3) continue;  // l'anneau se remplit
    auto img = presentee();
    EXPECT_TRUE(rouge(px_monde(*img, b.centre(n - 1)))) << n;
    EXPECT_FALSE(rouge(px_monde(*img, b.centre(n)))) << n;
    EXPECT_LT(somme(px_monde(*img, b.ombre(n - 1))) + 100, somme(px_monde(*img, b.ombre(n - 2)))) << n;
  }
}

// Les ombres de ce qui ne bouge plus (au profil logiciel, gardées d'une image à l'autre) : un projeteur
// immobile depuis longtemps qui bouge, ou qu'on retire, ne laisse pas d'ombre derrière lui, dès l'image
// suivante. Un grand maillage (dessiné à part) et un petit (dessiné en lot).
TEST_P(RenduPixels, ombres_des_immobiles_suivent_qui_bouge_ou_disparait) {
  BoiteQuiAvance b;
  b.installer(arbre, *camera, *env);
  b.placer(3);
  // Plus de 512 sommets : quarante boîtes confondues.
  ConstructeurMaillage c;
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 h(0.5f), x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    face(c, z, x, y), face(c, -z, y, x), face(c, x, y, z), face(c, -x, z, y), face(c, y, z, x), face(c, -y, x, z);
  }
  auto* grand = arbre.racine().creer<InstanceMaillage>(c.finir());
  grand->regler_position({-6, BoiteQuiAvance::HAUT, 0});
  auto* petit = arbre.racine().creer<InstanceMaillage>(essais::boite({1, 1, 1}, {1, 1, 1, 1}));
  petit->regler_position({6, BoiteQuiAvance::HAUT, 0});
  auto ombre_sous = [](glm::vec3 p) { return glm::vec3(p.x, 0, p.z + p.y * 0.5f); };
  auto dessinee = [&] {
    arbre.image(1.0 / 60.0);
    auto img = std::make_shared<Image>();
    fenetre.rendu().lire(*img);
    return img;
  };
  const glm::vec3 libre(0, 0, 5);  // sol éclairé
  auto ombre = [&](const Image& img, glm::vec3 p) { return somme(px_monde(img, p)) + 100 < somme(px_monde(img, libre)); };
  ImagePartagee img;
  for (int n = 0; n < 150; ++n) img = dessinee();  // immobiles depuis longtemps
  EXPECT_TRUE(ombre(*img, ombre_sous(grand->position())));
  EXPECT_TRUE(ombre(*img, ombre_sous(petit->position())));
  const glm::vec3 avant_grand = grand->position(), avant_petit = petit->position();
  grand->regler_position({-3, BoiteQuiAvance::HAUT, -2});
  img = dessinee();
  EXPECT_TRUE(ombre(*img, ombre_sous(grand->position())));
  EXPECT_FALSE(ombre(*img, ombre_sous(avant_grand)));
  EXPECT_TRUE(ombre(*img, ombre_sous(petit->position())));
  petit->liberer();
  img = dessinee();
  EXPECT_FALSE(ombre(*img, ombre_sous(avant_petit)));
  EXPECT_TRUE(ombre(*img, ombre_sous(grand->position())));
  grand->regler_visible(false);
  img = dessinee();
  EXPECT_FALSE(ombre(*img, ombre_sous(grand->position())));
  // La boîte, elle, n'a pas bougé : son ombre est restée.
  EXPECT_TRUE(ombre(*img, b.ombre(3)));
}

// Les options du profil logiciel : sans l'anneau, la fenêtre reçoit l'image dessinée ; sans la vue en 8
// bits, un transparent se mélange en lumière linéaire, comme au profil gpu.
TEST_F(RenduLogiciel, options_anneau_et_vue_8_bits) {
  BoiteQuiAvance b;
  b.installer(arbre, *camera, *env);
  auto* voile = arbre.racine().creer<InstanceMaillage>(carre(2), sans_lumiere({0, 1, 0, 0.5f}));
  voile->materiau->melange = Melange::alpha;
  voile->regler_position({-6, 6, 6});
  auto* fond_bleu = arbre.racine().creer<InstanceMaillage>(carre(3), sans_lumiere({0, 0, 1, 1}));
  fond_bleu->regler_position({-6, 6, 5});
  const struct {
    bool anneau, vue_8_bits;
    int n_presentee, vert;  // place de la boîte dans l'image reçue (après l'image n = 5), vert du voile
  } cas[] = {{true, true, 4, 128}, {false, true, 5, 128}, {true, false, 4, 186}, {false, false, 5, 186}};
  for (const auto& c : cas) {
    fenetre.fermer();
    OptionsFenetre o = options();
    o.options_rendu.anneau_images = c.anneau;
    o.options_rendu.vue_8_bits = c.vue_8_bits;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    ASSERT_EQ(fenetre.rendu().profil(), ProfilRendu::logiciel);
    for (int n = 0; n <= 5; ++n) {
      b.placer(n);
      arbre.image(1.0 / 60.0);
    }
    auto img = presentee();
    const std::string quoi = std::string(c.anneau ? "anneau" : "sans anneau") + (c.vue_8_bits ? ", 8 bits" : ", linéaire");
    EXPECT_TRUE(rouge(px_monde(*img, b.centre(c.n_presentee)))) << quoi;
    EXPECT_LT(somme(px_monde(*img, b.ombre(c.n_presentee))) + 100, somme(px_monde(*img, b.ombre(c.n_presentee - 1))))
        << quoi;
    EXPECT_NEAR(px_monde(*img, voile->position()).g, c.vert, 3) << quoi;
  }
}

// Profil gpu, chemin vivant : la lueur d'un éclat paraît dans son image et s'éteint avec lui.
TEST_F(SceneGpu, lueur_de_l_image_meme_hors_capture) {
  fond(glm::vec3(0.0f));
  camera->regler_position({0, 0, 6});
  env->lueur = true;
  env->intensite_lueur = 0.6f;
  env->seuil_lueur = 1.2f;
  auto brillant = sans_lumiere({0.2f, 0.2f, 0.2f, 1});
  brillant->emission = {1.0f, 0.6f, 0.2f};
  brillant->energie_emission = 6;
  auto* eclat = arbre.racine().creer<InstanceMaillage>(carre(1), brillant);
  const glm::vec3 a_cote(0.9f, 0, 0);
  for (int n = 0; n < 4; ++n) {
    eclat->regler_visible(n % 2 == 1);
    arbre.image(1.0 / 60.0);
    const glm::ivec3 c = px_monde(*presentee(), a_cote);
    if (n % 2 == 1) EXPECT_GT(c.r, 20) << n;
    else EXPECT_EQ(c, glm::ivec3(0, 0, 0)) << n;
  }
}

// Une texture qui change à chaque image (le brouillard de guerre) : chaque image dessinée montre la
// sienne, sans objet de plus dans le cache (au profil logiciel, l'anneau des textures).
TEST_P(RenduPixels, texture_changee_a_chaque_image_lue_par_l_image_meme) {
  camera->regler_position({0, 0, 4});
  auto img = std::make_shared<Image>(2, 2, 4);
  auto mat = sans_lumiere({1, 1, 1, 1});
  mat->texture = img;
  arbre.racine().creer<InstanceMaillage>(carre_uv(2), mat);
  std::size_t objets = 0;
  // Quatre couleurs tour à tour : une place de l'anneau (trois) restée d'un tour plus tôt ne tomberait pas
  // sur la bonne couleur.
  const glm::ivec3 couleurs[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int n = 0; n < 9; ++n) {
    const glm::ivec3 c = couleurs[n % 4];
    for (int i = 0; i < 4; ++i) {
      std::uint8_t* p = img->pixel(i % 2, i / 2);
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    img->modifiee();
    arbre.image(1.0 / 60.0);
    Image dessinee;
    fenetre.rendu().lire(dessinee);
    EXPECT_EQ(px_monde(dessinee, {0, 0, 0}), c) << n;
    if (n == 0) objets = fenetre.rendu().objets_gpu();
    EXPECT_EQ(fenetre.rendu().objets_gpu(), objets);
  }
}

TEST(Cadrage, garde_les_proportions_et_fait_l_aller_retour) {
  // Image plus large que la fenêtre : bandes en haut et en bas.
  Cadrage c = cadrer({640, 360}, {1000, 1000});
  EXPECT_FLOAT_EQ(c.echelle, 1000.0f / 640.0f);
  EXPECT_FLOAT_EQ(c.origine.x, 0.0f);
  EXPECT_FLOAT_EQ(c.origine.y, (1000.0f - 360.0f * c.echelle) / 2.0f);
  // Image plus haute : bandes à gauche et à droite.
  Cadrage d = cadrer({200, 400}, {800, 400});
  EXPECT_FLOAT_EQ(d.echelle, 1.0f);
  EXPECT_FLOAT_EQ(d.origine.x, 300.0f);
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(640, 360), glm::vec2(123.5f, 77.25f)}) {
    const glm::vec2 f = c.image_vers_fenetre(p);
    const glm::vec2 r = c.fenetre_vers_image(f);
    EXPECT_NEAR(r.x, p.x, 1e-3);
    EXPECT_NEAR(r.y, p.y, 1e-3);
  }
  EXPECT_NEAR(c.image_vers_fenetre({640, 360}).x, 1000.0f, 1e-3);
}

// Les valeurs de la lueur (seuil, intensité) veulent dire la même chose dans les deux profils : sur un fond
// de tons moyens (le sol du champ), la même source déborde d'autant autour d'elle, à 8 niveaux sur 255 près.
// Le rouge seulement pour la source qui dépasse le blanc de l'affichage : la vue affichée n'en garde que
// l'éclat et une teinte pâlie (elle déborde plus jaune).
TEST_F(SceneRendu, lueur_de_meme_force_dans_les_deux_profils) {
  camera->regler_position({0, 0, 6});
  fond(glm::vec3(0.4f));
  env->lueur = true;
  env->intensite_lueur = 0.6f;
  env->seuil_lueur = 1.2f;
  env->tonalite_filmique = true;
  auto brillant = sans_lumiere({0.2f, 0.2f, 0.2f, 1});
  brillant->emission = {1.0f, 0.6f, 0.2f};
  arbre.racine().creer<InstanceMaillage>(carre(1), brillant);
  auto image_du_profil = [&](ProfilRendu p) -> ImagePartagee {
    fenetre.fermer();
    OptionsFenetre o = options();
    o.options_rendu.profil = p;
    if (!fenetre.ouvrir(o)) return nullptr;
    return capture();
  };
  const struct {
    float energie;
    bool teinte;  // la teinte comparée aussi
  } cas[] = {{3.0f, true}, {6.0f, false}};
  for (const auto& c : cas) {
    brillant->energie_emission = c.energie;
    auto logiciel = image_du_profil(ProfilRendu::logiciel);
    auto gpu = image_du_profil(ProfilRendu::gpu);
    ASSERT_TRUE(logiciel && gpu);
    for (float d : {0.7f, 0.9f}) {
      // Ce que la lueur ajoute au fond, à cette distance du centre de la source.
      const glm::ivec3 l = px_monde(*logiciel, {d, 0, 0}) - px_monde(*logiciel, {2.5f, 0, 0});
      const glm::ivec3 g = px_monde(*gpu, {d, 0, 0}) - px_monde(*gpu, {2.5f, 0, 0});
      const std::string quoi = "énergie " + std::to_string(c.energie) + ", à " + std::to_string(d) + " : logiciel " +
                               std::to_string(l.r) + "," + std::to_string(l.g) + ", gpu " + std::to_string(g.r) + "," +
                               std::to_string(g.g);
      EXPECT_GT(g.r, 10) << quoi;
      EXPECT_NEAR(l.r, g.r, 8) << quoi;
      if (c.teinte) {
        EXPECT_NEAR(l.g, g.g, 8) << quoi;
      }
    }
  }
}
