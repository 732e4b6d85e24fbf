// Une scène qui réunit tout (ciel, soleil et ombres, brouillard, lueur, tonalité, lumière ponctuelle,
// multiples, particules, lignes, panneau, programme de surface, passe 2D), capturée en PNG dans le
// dossier de construction puis relue octet par octet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/donnees/png.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/particules.h"
#include "outils_rendu.h"

using namespace moteur;
using namespace essais;

namespace {

// Grille de hauteurs colorée par sommet, indexée, normales lisses.
MaillagePartage relief(int n, float cote) {
  ConstructeurMaillage c;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float px = (x / static_cast<float>(n) - 0.5f) * cote, pz = (z / static_cast<float>(n) - 0.5f) * cote;
      const float h = 0.6f * std::sin(px * 0.35f) * std::cos(pz * 0.3f);
      c.regler_couleur(glm::mix(glm::vec4(0.33f, 0.42f, 0.22f, 1), glm::vec4(0.55f, 0.5f, 0.35f, 1), h + 0.5f));
      c.sommet({px, h, pz});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const std::uint32_t a = z * (n + 1) + x, b = a + 1, d = a + n + 1, e = d + 1;
      c.triangle(a, b, e);
      c.triangle(a, e, d);
    }
  c.calculer_normales_lisses();
  return c.finir();
}

class Bandeau : public SourceDessin2D {
 public:
  void remplir(ListeDessin2D& liste, glm::ivec2 taille) override {
    Lot2D& lot = liste.lot(nullptr, false);
    const glm::vec4 c(0.08f, 0.09f, 0.11f, 0.75f);
    const float h = 28;
    lot.sommets = {{{0, 0}, {0, 0}, c}, {{float(taille.x), 0}, {1, 0}, c}, {{float(taille.x), h}, {1, 1}, c}, {{0, h}, {0, 1}, c}};
    lot.indices = {0, 1, 2, 0, 2, 3};
  }
};

// La scène : environnement du champ de bataille, relief, blocs, forêt en multiple, traceur émissif, lampe,
// fumée et feu en particules, route en bande de lignes, bandeau 2D ; rend le carré rouge.
InstanceMaillage* installer_scene(Arbre& arbre, Environnement& env, Camera3D& camera, Bandeau& bandeau) {
  // Environnement du champ de bataille.
  env.ciel_haut = {0.32f, 0.45f, 0.62f};
  env.ciel_horizon = {0.68f, 0.72f, 0.74f};
  env.sol_horizon = {0.5f, 0.52f, 0.5f};
  env.sol_bas = {0.25f, 0.26f, 0.24f};
  env.energie_ambiante = 0.55f;
  env.tonalite_filmique = true;
  env.brouillard = true;
  env.couleur_brouillard = {0.62f, 0.68f, 0.72f};
  env.densite_brouillard = 0.006f;
  env.effet_ciel_brouillard = 0.3f;
  env.lueur = true;
  env.intensite_lueur = 0.6f;
  env.seuil_lueur = 1.2f;
  auto* soleil = arbre.racine().creer<LumiereSoleil>();
  soleil->regler_rotation({glm::radians(-40.0f), glm::radians(-35.0f), 0});
  soleil->energie = 1.7f;
  soleil->couleur = {1.0f, 0.96f, 0.88f};
  soleil->ombres = true;
  soleil->distance_ombre = 60;
  soleil->flou_ombre = 1.5f;

  camera.regler_position({0, 9, 16});
  camera.regarder_vers({0, 0, -2});
  arbre.racine().creer<InstanceMaillage>(relief(60, 80));
  // Blocs, un carré rouge sans éclairage, une forêt de boîtes en multiple.
  auto* bloc = arbre.racine().creer<InstanceMaillage>(boite({2, 2, 2}, {0.62f, 0.58f, 0.5f, 1}));
  bloc->regler_position({-2, 1.2f, 0});
  bloc->regler_rotation_y(0.5);
  auto* rouge = arbre.racine().creer<InstanceMaillage>(carre(1.6f), std::make_shared<Materiau>());
  rouge->materiau->sans_eclairage = true;
  rouge->materiau->albedo = {1, 0, 0, 1};
  rouge->regler_position({3, 2.5f, 1});
  auto multi = std::make_shared<MaillageMulti>(boite({0.6f, 1.6f, 0.6f}, {1, 1, 1, 1}), 40);
  for (int i = 0; i < 40; ++i) {
    const float a = i * 0.7f, r = 6 + (i % 5);
    multi->regler_transformation(i, glm::translate(glm::mat4(1.0f), {std::cos(a) * r, 0.8f, -6 + std::sin(a) * r * 0.6f}));
    multi->regler_couleur(i, i % 2 ? glm::vec4(0.25f, 0.4f, 0.2f, 1) : glm::vec4(0.35f, 0.3f, 0.2f, 1));
  }
  auto mat_multi = std::make_shared<Materiau>();
  mat_multi->couleur_sommets = true;
  arbre.racine().creer<InstanceMulti>(multi, mat_multi);
  // Un traceur émissif (lueur) et une lumière ponctuelle.
  auto trace = std::make_shared<Materiau>();
  trace->sans_eclairage = true;
  trace->albedo = {1.0f, 0.75f, 0.35f, 1};
  trace->emission = {1.0f, 0.6f, 0.2f};
  trace->energie_emission = 6;
  auto* t = arbre.racine().creer<InstanceMaillage>(boite({0.2f, 0.2f, 5}, {1, 1, 1, 1}), trace);
  t->regler_position({1, 3, -3});
  t->regler_rotation_y(1.0);
  t->projette_ombre = false;
  auto* lampe = arbre.racine().creer<LumierePoint>();
  lampe->regler_position({-5, 1.5f, 3});
  lampe->couleur = {1.0f, 0.7f, 0.4f};
  lampe->energie = 4;
  lampe->portee = 6;
  // Fumée en panneau et feu en particules additives.
  auto tache = texture_degrade_radial(64, {{0, {1, 1, 1, 1}}, {0.45f, {1, 1, 1, 0.75f}}, {1, {1, 1, 1, 0}}});
  auto materiau_tache = [&](Melange m) {
    auto r = std::make_shared<Materiau>();
    r->sans_eclairage = true;
    r->couleur_sommets = true;
    r->melange = m;
    r->texture = tache;
    r->sans_ombre_recue = true;
    return r;
  };
  auto fumee = materiau_tache(Melange::alpha);
  auto* panache = arbre.racine().creer<Particules>();
  panache->regler_position({-2, 2.5f, 0});
  panache->nombre = 30;
  panache->duree_vie = 3;
  panache->vitesse_min = 0.5f;
  panache->vitesse_max = 1.2f;
  panache->dispersion = 25;
  panache->gravite = {0, 0.4f, 0};
  panache->taille_quad = 1.5f;
  panache->courbe_echelle = {0.4f, 1.0f, 1.3f};
  panache->rampe_couleurs = {{0.3f, 0.3f, 0.3f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.0f}};
  panache->materiau = fumee;
  auto feu_mat = materiau_tache(Melange::additif);
  auto* feu = arbre.racine().creer<Particules>();
  feu->regler_position({-2, 2.3f, 0});
  feu->nombre = 16;
  feu->duree_vie = 0.8f;
  feu->vitesse_min = 0.3f;
  feu->vitesse_max = 1.0f;
  feu->taille_quad = 0.9f;
  feu->gravite = {0, 1, 0};
  feu->rampe_couleurs = {{1.0f, 0.7f, 0.3f, 1}, {0.9f, 0.3f, 0.1f, 0}};
  feu->materiau = feu_mat;
  // Une route en bande de lignes.
  auto* route = arbre.racine().creer<LigneBande>();
  std::vector<glm::vec3> pts;
  for (int i = 0; i <= 30; ++i) pts.push_back({-15 + i, 0.9f + 0.6f * std::sin((-15 + i) * 0.35f) * std::cos(4 * 0.3f), 4});
  route->regler_points(pts);
  route->couleur = {0.95f, 0.9f, 0.3f, 1};
  route->distance_max = 60;
  arbre.regler_source_2d(&bandeau);
  return rouge;

}

}  // namespace

using ScenePng = ScenePixels;
INSTANTIATE_TEST_SUITE_P(Profils, ScenePng, ::testing::Values(ProfilRendu::logiciel, ProfilRendu::gpu), nom_profil_essai);

TEST_P(ScenePng, scene_complete_capturee_en_png_et_relue) {
  fenetre.regler_taille_fenetre({640, 360});
  fenetre.regler_rendu_force(glm::ivec2(640, 360));
  Bandeau bandeau;
  InstanceMaillage* rouge = installer_scene(arbre, *env, *camera, bandeau);

  for (int i = 0; i < 60; ++i) arbre.image(1.0 / 30.0);  // particules en régime
  // Un fichier par profil : les deux essais tournent en même temps.
  const std::string chemin =
      (std::filesystem::current_path() / ("scene_rendu_" + std::string(nom_profil(profil())) + ".png")).string();
  auto png = fenetre.capturer_png_suivante(chemin);
  auto f = fenetre.capturer_image_suivante();
  arbre.image(1.0 / 30.0);
  arbre.regler_source_2d(nullptr);
  ASSERT_TRUE(png.pret());
  ASSERT_TRUE(png.valeur()) << chemin;
  ASSERT_TRUE(f.pret());
  const Image& img = *f.valeur();
  EXPECT_EQ(fenetre.derniere_capture(), f.valeur());
  auto relue = lire_png(chemin);
  ASSERT_TRUE(relue);
  EXPECT_EQ(relue->largeur(), 640);
  EXPECT_EQ(relue->hauteur(), 360);
  EXPECT_TRUE(relue->pixels() == img.pixels());  // mêmes octets
  // L'alpha de l'image de rendu tient l'éclat de la vue (fumée, additifs, lueur dessus) : l'image lue est
  // opaque partout.
  bool opaque = true;
  for (std::size_t i = 3; i < img.pixels().size(); i += 4) opaque = opaque && img.pixels()[i] == 255;
  EXPECT_TRUE(opaque);

  // Quelques vérités de l'image : carré rouge, ciel bleuté en haut (sous le bandeau), bandeau sombre.
  const glm::ivec3 r = px_monde(img, rouge->position());
  EXPECT_GT(r.r, 200);
  EXPECT_GT(r.r, r.g + 120);
  const glm::ivec3 ciel = px(img, {320, 40});
  EXPECT_GT(ciel.b, ciel.r);
  EXPECT_LT(somme(px(img, {320, 10})), somme(ciel));
  EXPECT_GT(fenetre.rendu().statistiques().triangles, 7000u);
  // Un fichier illisible n'est pas une image.
  std::ofstream(chemin + ".faux") << "pas un png";
  EXPECT_FALSE(lire_png(chemin + ".faux"));
  EXPECT_FALSE(lire_png(chemin + ".absent"));
  std::filesystem::remove(chemin + ".faux");
}

// La même scène dans les deux profils, au même instant (les images comparées sans pas de temps : rien n'a
// bougé), à la tolérance près.
TEST_F(SceneRendu, meme_scene_dans_les_deux_profils_a_la_tolerance_pres) {
  auto cadrer_image = [&] {
    fenetre.regler_taille_fenetre({640, 360});
    fenetre.regler_rendu_force(glm::ivec2(640, 360));
  };
  cadrer_image();
  Bandeau bandeau;
  InstanceMaillage* rouge = installer_scene(arbre, *env, *camera, bandeau);
  for (int i = 0; i < 60; ++i) arbre.image(1.0 / 30.0);
  auto image_du_profil = [&](ProfilRendu p) -> ImagePartagee {
    fenetre.fermer();
    OptionsFenetre o = options();
    o.options_rendu.profil = p;
    if (!fenetre.ouvrir(o)) return nullptr;
    cadrer_image();
    auto f = fenetre.capturer_image_suivante();
    arbre.image(0.0);
    return f.pret() ? f.valeur() : nullptr;
  };
  auto logiciel = image_du_profil(ProfilRendu::logiciel);
  auto gpu = image_du_profil(ProfilRendu::gpu);
  arbre.regler_source_2d(nullptr);
  ASSERT_TRUE(logiciel && gpu);
  ASSERT_EQ(logiciel->pixels().size(), gpu->pixels().size());
  // Ce qui diffère vraiment : la lueur du traceur et du feu (vue linéaire : la teinte exacte de leur
  // émission ; vue affichée : retrouvée de la couleur affichée) et la fumée, mélangée en lumière linéaire.
  // Ailleurs, seuls le tramage et les flottants 16 bits de la vue linéaire séparent les deux images.
  const glm::vec3 axe = 2.5f * glm::vec3(std::sin(1.0f), 0.0f, std::cos(1.0f));
  const glm::vec2 t0 = camera->projeter(glm::vec3(1, 3, -3) - axe), t1 = camera->projeter(glm::vec3(1, 3, -3) + axe);
  const glm::vec2 feu = camera->projeter({-2, 2.8f, 0});
  auto pres_des_effets = [&](glm::vec2 q) {
    const glm::vec2 d = t1 - t0;
    const float u = std::clamp(glm::dot(q - t0, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(q - (t0 + u * d)) < 48.0f || glm::length(q - feu) < 40.0f;
  };
  const int l = logiciel->largeur(), n = l * logiciel->hauteur();
  int ecart_ailleurs = 0, au_dela = 0;
  double total = 0;
  for (int k = 0; k < n; ++k) {
    int e = 0;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::abs(int(logiciel->pixels()[k * 4 + c]) - int(gpu->pixels()[k * 4 + c])));
    if (!pres_des_effets({k % l + 0.5f, k / l + 0.5f})) ecart_ailleurs = std::max(ecart_ailleurs, e);
    au_dela += e > 8;
    total += e;
  }
  // Tolérance : hors des effets, 3 niveaux par composante ; en tout, au plus 2 % des pixels à plus de 8
  // niveaux et 1,5 niveau d'écart moyen.
  EXPECT_LE(ecart_ailleurs, 3);
  EXPECT_LE(au_dela, n / 50);
  EXPECT_LE(total / n, 1.5);
  // Le carré rouge sans éclairage, le même.
  const glm::ivec3 r1 = px_monde(*logiciel, rouge->position()), r2 = px_monde(*gpu, rouge->position());
  EXPECT_LE(std::abs(r1.r - r2.r) + std::abs(r1.g - r2.g) + std::abs(r1.b - r2.b), 3);
}
