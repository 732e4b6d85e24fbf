#pragma once
// Outils des essais de rendu : formes simples et fenêtre hors écran.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"

namespace essais {

using namespace moteur;

// Face carrée de normale n (côtés 2·u et 2·v), sens horaire vue de l'extérieur.
inline void face(ConstructeurMaillage& c, glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
  c.regler_normale(glm::normalize(glm::cross(u, v)));
  const glm::vec3 p[4] = {centre - u + v, centre + u + v, centre + u - v, centre - u - v};
  for (int i : {0, 1, 2, 0, 2, 3}) c.sommet(p[i]);
}

// Carré dans le plan x, y, vu de face depuis +z.
inline MaillagePartage carre(float cote, glm::vec4 couleur = glm::vec4(1.0f)) {
  ConstructeurMaillage c;
  c.regler_couleur(couleur);
  face(c, glm::vec3(0), glm::vec3(cote / 2, 0, 0), glm::vec3(0, cote / 2, 0));
  return c.finir();
}

// Carré texturé (uv 0..1, v = 0 en haut).
inline MaillagePartage carre_uv(float cote) {
  ConstructeurMaillage c;
  c.regler_normale({0, 0, 1});
  const float h = cote / 2;
  const glm::vec3 p[4] = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
  const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i : {0, 1, 2, 0, 2, 3}) {
    c.regler_uv(uv[i]);
    c.sommet(p[i]);
  }
  return c.finir();
}

// Sol horizontal vu d'en haut.
inline MaillagePartage sol(float cote, glm::vec4 couleur) {
  ConstructeurMaillage c;
  c.regler_couleur(couleur);
  face(c, glm::vec3(0), glm::vec3(0, 0, cote / 2), glm::vec3(cote / 2, 0, 0));
  return c.finir();
}

// Boîte centrée à l'origine.
inline MaillagePartage boite(glm::vec3 taille, glm::vec4 couleur) {
  ConstructeurMaillage c;
  c.regler_couleur(couleur);
  const glm::vec3 h = taille * 0.5f;
  const glm::vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
  face(c, z, x, y);    // +z
  face(c, -z, y, x);   // -z
  face(c, x, y, z);    // +x
  face(c, -x, z, y);   // -x
  face(c, y, z, x);    // +y
  face(c, -y, x, z);   // -y
  return c.finir();
}

// Nom lisible d'un profil dans le nom d'un essai paramétré.
inline std::string nom_profil_essai(const ::testing::TestParamInfo<ProfilRendu>& p) { return nom_profil(p.param); }

// Fenêtre hors écran et arbre prêts à dessiner, dans le profil de rendu que donne profil() (logiciel par
// défaut ; ScenePixels le prend du paramètre de l'essai).
class SceneRendu : public ::testing::Test {
 protected:
  virtual ProfilRendu profil() const { return ProfilRendu::logiciel; }
  bool logiciel() const { return profil() == ProfilRendu::logiciel; }
  OptionsFenetre options() const {
    OptionsFenetre o;
    o.taille = {320, 240};
    o.synchro_verticale = false;
    o.options_rendu.profil = profil();
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(fenetre.ouvrir(options())) << "pas de contexte GL hors écran : " << fenetre.erreur()
                                           << " (SDL_VIDEODRIVER=offscreen attendu)";
    ASSERT_EQ(fenetre.rendu().profil(), profil());
    arbre.regler_affichage(&fenetre);
    camera = arbre.racine().creer<Camera3D>();
    camera->fov = 60;
    monde = arbre.racine().creer<EnvironnementMonde>();
    env = monde->environnement;
  }
  void TearDown() override { arbre.regler_affichage(nullptr); }

  ImagePartagee capture() {
    auto f = fenetre.capturer_image_suivante();
    arbre.image(1.0 / 60.0);
    EXPECT_TRUE(f.pret());
    return f.pret() ? f.valeur() : std::make_shared<Image>(1, 1, 4);
  }
  // Couleur de l'image là où se projette le point (0..255).
  static glm::ivec3 px(const Image& img, glm::vec2 p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, img.largeur() - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, img.hauteur() - 1);
    const std::uint8_t* q = img.pixel(x, y);
    return {q[0], q[1], q[2]};
  }
  glm::ivec3 px_monde(const Image& img, glm::vec3 p) const { return px(img, camera->projeter(p)); }
  // L'image que la fenêtre a reçue, lue dans son tampon : sur le pilote hors écran, une surface qui garde ce
  // qu'on lui a présenté (l'échange des tampons n'y fait rien). Le chemin vivant, pas celui des captures.
  ImagePartagee presentee() const {
    const glm::ivec2 t = fenetre.taille_fenetre();
    auto img = std::make_shared<Image>(t.x, t.y, 4);
    std::vector<std::uint8_t> brut(static_cast<std::size_t>(t.x) * t.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.x, t.y, GL_RGBA, GL_UNSIGNED_BYTE, brut.data());
    const std::size_t ligne = static_cast<std::size_t>(t.x) * 4;
    for (int y = 0; y < t.y; ++y)
      std::memcpy(img->pixels().data() + y * ligne, brut.data() + (t.y - 1 - y) * ligne, ligne);
    return img;
  }
  // Ciel et sol d'une seule couleur.
  void fond(glm::vec3 c) { env->ciel_haut = env->ciel_horizon = env->sol_horizon = env->sol_bas = c; }
  static int somme(glm::ivec3 c) { return c.r + c.g + c.b; }

  Arbre arbre;
  Fenetre fenetre;
  Camera3D* camera = nullptr;
  EnvironnementMonde* monde = nullptr;
  EnvironnementPartage env;
};

class SceneGpu : public SceneRendu {
 protected:
  ProfilRendu profil() const override { return ProfilRendu::gpu; }
};

// Les mêmes essais dans chaque profil (INSTANTIATE_TEST_SUITE_P avec les deux profils).
class ScenePixels : public SceneRendu, public ::testing::WithParamInterface<ProfilRendu> {
 protected:
  ProfilRendu profil() const override { return GetParam(); }
};

}  // namespace essais
