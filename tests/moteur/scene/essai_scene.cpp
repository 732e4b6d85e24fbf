// Données de scène sans fenêtre : maillages, multiples, caméra, particules, dégradé, inclusions des
// programmes de surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "commun/dossier_essai.h"
#include "moteur/base/journal.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"

using namespace moteur;

TEST(Maillage, constructeur_bornes_et_normales_lisses) {
  // Grille indexée 3×3 sommets dont le centre est relevé : la normale lisse du centre est verticale,
  // celles des bords penchent vers l'extérieur.
  ConstructeurMaillage c;
  c.regler_couleur({0.2f, 0.4f, 0.6f, 1.0f});
  for (int z = 0; z < 3; ++z)
    for (int x = 0; x < 3; ++x) c.sommet({x - 1.0f, (x == 1 && z == 1) ? 1.0f : 0.0f, z - 1.0f});
  for (int z = 0; z < 2; ++z)
    for (int x = 0; x < 2; ++x) {
      const std::uint32_t a = z * 3 + x, b = a + 1, d = a + 3, e = a + 4;
      // Sens horaire vu d'en haut (+y).
      c.triangle(a, b, e);
      c.triangle(a, e, d);
    }
  c.calculer_normales_lisses();
  MaillagePartage m = c.finir();
  ASSERT_TRUE(m->valide());
  EXPECT_EQ(m->nombre_triangles(), 8u);
  EXPECT_EQ(m->bornes().min, glm::vec3(-1, 0, -1));
  EXPECT_EQ(m->bornes().max, glm::vec3(1, 1, 1));
  EXPECT_NEAR(m->normales[4].y, 1.0f, 1e-5);
  EXPECT_GT(m->normales[3].y, 0.0f);
  EXPECT_LT(m->normales[3].x, -0.1f);  // bord gauche : penche vers -x
  EXPECT_EQ(m->couleurs[7], glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  // Un indice hors bornes est signalé.
  m->indices.push_back(99);
  EXPECT_FALSE(m->valide());
}

TEST(Maillage, multiple_bornes_suivent_le_nombre_visible) {
  ConstructeurMaillage c;
  for (glm::vec3 p : {glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}) c.sommet(p);
  auto multi = std::make_shared<MaillageMulti>(c.finir(), 3);
  for (int i = 0; i < 3; ++i) multi->regler_transformation(i, glm::translate(glm::mat4(1.0f), glm::vec3(10.0f * i, 0, 0)));
  EXPECT_FLOAT_EQ(multi->bornes().max.x, 21.0f);
  multi->regler_nombre_visible(1);
  EXPECT_EQ(multi->nombre_visible(), 1u);
  EXPECT_FLOAT_EQ(multi->bornes().max.x, 1.0f);
  multi->regler_nombre_visible(50);  // plus que le nombre d'instances : toutes
  EXPECT_EQ(multi->nombre_visible(), 3u);
  // Hors bornes : ignoré sans effet.
  multi->regler_couleur(7, glm::vec4(0));
  EXPECT_EQ(multi->couleurs().size(), 3u);
}

TEST(Camera, projection_rayon_et_derriere_concordent_sans_fenetre) {
  Arbre arbre;
  Camera3D::regler_taille_vue({800, 600});
  auto* cam = arbre.racine().creer<Camera3D>();
  cam->fov = 60;
  cam->regler_position({3, 5, 10});
  cam->regarder_vers({0, 0, 0});
  // Le point visé se projette au centre.
  const glm::vec2 centre = cam->projeter({0, 0, 0});
  EXPECT_NEAR(centre.x, 400.0f, 1e-2);
  EXPECT_NEAR(centre.y, 300.0f, 1e-2);
  // Pour des points quelconques, le rayon par leur projection passe par eux.
  for (glm::vec3 p : {glm::vec3(2, 1, -3), glm::vec3(-4, 0.5f, 2), glm::vec3(0, 3, 0)}) {
    ASSERT_FALSE(cam->derriere(p));
    const Rayon r = cam->rayon(cam->projeter(p));
    const glm::vec3 v = p - r.origine;
    const float dist = glm::length(v - r.direction * glm::dot(v, r.direction));
    EXPECT_LT(dist, 1e-3f) << p.x << "," << p.y << "," << p.z;
  }
  // Un point au-dessus de la cible apparaît plus haut (y plus petit) ; derrière la caméra : derriere().
  EXPECT_LT(cam->projeter({0, 2, 0}).y, 300.0f);
  EXPECT_TRUE(cam->derriere(glm::vec3(3, 5, 10) + (glm::vec3(3, 5, 10) - glm::vec3(0)) * 0.5f));
  EXPECT_NEAR(glm::dot(cam->droite(), cam->avant()), 0.0f, 1e-5);
  EXPECT_NEAR(glm::dot(cam->haut(), cam->avant()), 0.0f, 1e-5);
  // La caméra courante : la marquée, sinon la première.
  auto* autre = arbre.racine().creer<Camera3D>("Autre");
  EXPECT_EQ(Camera3D::courante_de(arbre), cam);
  autre->regler_courante();
  EXPECT_EQ(Camera3D::courante_de(arbre), autre);
  cam->regler_courante();
  EXPECT_FALSE(autre->courante());
  Camera3D::regler_taille_vue({1280, 720});
}

TEST(Particules, un_coup_emet_le_nombre_puis_s_eteint) {
  Particules p;
  p.nombre = 10;
  p.duree_vie = 1.0f;
  p.un_coup = true;
  p.explosivite = 0.92f;
  p.aleatoire = 0.5f;
  p.gravite = glm::vec3(0, 2, 0);
  p.vitesse_min = p.vitesse_max = 0.0f;
  p.avancer(0.1);  // tous partis dans les premiers 8 % de la vie
  EXPECT_EQ(p.vivantes(), 10u);
  // Gravité positive : les particules montent.
  p.avancer(0.3);
  for (const auto& q : p.particules()) EXPECT_GT(q.position.y, 0.0f);
  p.avancer(0.7);
  EXPECT_EQ(p.vivantes(), 0u);
  EXPECT_FALSE(p.emission());
  p.avancer(2.0);
  EXPECT_EQ(p.vivantes(), 0u);
  // Rallumer l'émission relance un cycle.
  p.regler_emission(true);
  p.avancer(0.1);
  EXPECT_EQ(p.vivantes(), 10u);
}

TEST(Particules, continu_garde_un_regime_et_suit_rampe_et_courbe) {
  Particules p;
  p.nombre = 20;
  p.duree_vie = 0.5f;
  for (int i = 0; i < 60; ++i) p.avancer(1.0 / 60.0);
  EXPECT_GE(p.vivantes(), 17u);
  EXPECT_LE(p.vivantes(), 20u);
  EXPECT_TRUE(p.emission());
  p.regler_emission(false);
  for (int i = 0; i < 40; ++i) p.avancer(1.0 / 60.0);
  EXPECT_EQ(p.vivantes(), 0u);
  // Rampe de trois couleurs et courbe d'échelle qui passent par leurs valeurs.
  p.rampe_couleurs = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}};
  p.courbe_echelle = {0.4f, 1.0f, 1.3f};
  Particules::Particule q{};
  q.vie = 2.0f;
  q.echelle = 2.0f;
  q.age = 1.0f;
  EXPECT_EQ(p.couleur_de(q), glm::vec4(0, 1, 0, 1));
  EXPECT_NEAR(p.echelle_de(q), 2.0f, 1e-5);
  q.age = 0.0f;
  EXPECT_NEAR(p.echelle_de(q), 0.8f, 1e-5);
  q.age = 2.0f;
  EXPECT_NEAR(p.echelle_de(q), 2.6f, 1e-5);
  q.age = 1.5f;
  EXPECT_EQ(p.couleur_de(q), glm::vec4(0, 0.5f, 0.5f, 0.5f));
}

TEST(Texture, degrade_radial_suit_ses_arrets) {
  auto img = texture_degrade_radial(64, {{0.0f, {1, 1, 1, 1}}, {0.45f, {1, 1, 1, 0.75f}}, {1.0f, {1, 1, 1, 0}}});
  ASSERT_EQ(img->largeur(), 64);
  ASSERT_EQ(img->canaux(), 4);
  EXPECT_GE(img->pixel(32, 32)[3], 250);
  // À 45 % du rayon (14,4 px du centre) : ~0,75.
  EXPECT_NEAR(img->pixel(32 + 14, 32)[3], 0.75 * 255, 6);
  EXPECT_EQ(img->pixel(0, 0)[3], 0);   // coin : au-delà du rayon
  EXPECT_LE(img->pixel(32, 0)[3], 6);  // milieu du bord haut : au rayon
  EXPECT_EQ(img->pixel(32, 32)[0], 255);
}

namespace {

// Ligne non vide du texte rendu, avec le numéro et la source que le compilateur GLSL lui donnerait
// d'après les « #line ».
struct LigneCompilee {
  std::string texte;
  int numero;
  int source;
  bool operator==(const LigneCompilee&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const LigneCompilee& l) {
    return o << l.texte << "@" << l.source << ":" << l.numero;
  }
};
std::vector<LigneCompilee> lignes_compilees(const std::string& code) {
  std::vector<LigneCompilee> r;
  int numero = 1, source = 1;
  std::istringstream flux(code);
  for (std::string l; std::getline(flux, l);) {
    int n = 0, s = 0;
    const int lus = std::sscanf(l.c_str(), "#line %d %d", &n, &s);
    if (lus >= 1) {
      numero = n;
      if (lus == 2) source = s;
      continue;
    }
    if (!l.empty()) r.push_back({l, numero, source});
    ++numero;
  }
  return r;
}

using Inclusions = DossierEssai;

}  // namespace

TEST_F(Inclusions, programme_de_surface_inclusions_resolues_une_fois_ou_refusees) {
  // a inclut b qui inclut c, qui revient sur a (cycle) ; chaque ligne nomme son fichier.
  const std::pair<const char*, const char*> fichiers[] = {
      {"a.glsl", "#inclure \"b.glsl\"\nA\n"},
      {"b.glsl", "\n  #inclure \"c.glsl\"  // commentaire\nB\n"},
      {"c.glsl", "#inclure \"a.glsl\"\nC\n"},
      {"c.txt", "T\n"},
  };
  std::filesystem::create_directories(chemin("sous"));
  std::ofstream(chemin("sous/c.glsl")) << "S\n";
  for (const auto& [nom, texte] : fichiers) std::ofstream(chemin(nom)) << texte;
  regler_dossier_programmes(_dossier);
  struct Cas {
    const char* programme;
    std::vector<LigneCompilee> attendu;  // source 1 : le programme
    std::vector<std::string> avertissements;
  };
  const std::vector<LigneCompilee> abc = {{"C", 2, 4}, {"B", 3, 3}, {"A", 2, 2}};
  auto puis = [](std::vector<LigneCompilee> v, std::vector<LigneCompilee> fin) {
    v.insert(v.end(), fin.begin(), fin.end());
    return v;
  };
  const Cas cas[] = {
      {"P\n#inclure \"a.glsl\"\nQ", puis({{"P", 1, 1}}, puis(abc, {{"Q", 3, 1}})), {}},
      // c déjà là : ni la seconde inclusion directe ni celle de c par b ne le répètent.
      {"#inclure \"c.glsl\"\n#inclure \"b.glsl\"\n#inclure \"c.glsl\"\nP\n",
       {{"B", 3, 4}, {"A", 2, 3}, {"C", 2, 2}, {"P", 4, 1}},
       {}},
      {"#inclure \"prog.glsl\"\nP\n", {{"P", 2, 1}}, {}},
      {"#inclure \"../c.glsl\"\n#inclure \"sous/c.glsl\"\n#inclure \"c.txt\"\n#inclure c.glsl\n"
       "#inclure \"c.glsl\" c\n#inclure \".glsl\"\nP\n",
       {{"P", 7, 1}},
       {"« ../c.glsl »", "« sous/c.glsl »", "« c.txt »", "« c.glsl »", "« \"c.glsl\" c »", "« .glsl »"}},
      {"#inclure \"absent.glsl\"\nP\n", {{"P", 2, 1}}, {"absent.glsl"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.programme);
    std::ofstream(chemin("prog.glsl"), std::ios::trunc) << c.programme;
    CaptureJournal journal;
    const auto code = lire_programme("prog");
    ASSERT_TRUE(code);
    EXPECT_EQ(lignes_compilees(*code), c.attendu) << *code;
    for (const std::string& a : c.avertissements) {
      EXPECT_TRUE(journal.contient(a)) << journal.texte();
    }
    if (c.avertissements.empty()) EXPECT_EQ(journal.texte(), "");
    else EXPECT_TRUE(journal.contient("« prog »")) << journal.texte();
  }
  EXPECT_FALSE(lire_programme("inexistant"));
  regler_dossier_programmes({});
}
