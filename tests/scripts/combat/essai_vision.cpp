// Détection et brouillard de guerre sur le vrai terrain : rayons de détection facteur par facteur,
// premier observateur qui voit, fantômes, cercles et marques remis au sol, crête qui cache.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <memory>
#include <variant>

#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/compagnie.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/combat/vision.h"
#include "champ_bataille_essai.h"

namespace {

using jeu::Terrain;
using jeu::Unite;
using jeu::Vision;

const moteur::InstanceMaillage* premiere_instance(const moteur::Noeud& n) {
  for (const auto& e : n.enfants()) {
    if (const auto* im = dynamic_cast<const moteur::InstanceMaillage*>(e.get())) return im;
    if (const auto* im = premiere_instance(*e)) return im;
  }
  return nullptr;
}

class VisionEssai : public essai::SuiteBatailleVision {
 protected:
  void SetUp() override {
    b->vider();
    // Scène de la vision seule : ni fin de bataille sur le champ vidé, ni marques de gisements.
    b->p->activer_regles(false);
    b->p->logistique()->gisements.clear();
    jeu::AccesEssai(b->p).temps() = 0.0;
    b->p->arbre()->regler_pause(false);
    vision().actif = true;
    vision().derniere_pos.clear();
    jeu::AccesEssai(b->p).config().faction = jeu::Factions::DEFAUT;
  }
  static Vision& vision() { return *b->p->vision(); }
  static Terrain& terrain() { return b->terrain(); }
  // Points de la carte : plat et dégagé, bois, hauteur, bois en hauteur.
  static glm::vec2 degage() {
    return b->chercher([](double x, double z) {
      return !terrain().dans_bois(x, z) && !terrain().en_hauteur(x, z) && !terrain().est_eau(x, z) &&
             !terrain().pres_maison(x, z) && std::abs(x) < 600;
    });
  }
  static glm::vec2 bois() {
    return b->chercher([](double x, double z) { return terrain().dans_bois(x, z) && !terrain().en_hauteur(x, z); });
  }
  static glm::vec2 hauteur() {
    return b->chercher([](double x, double z) { return terrain().en_hauteur(x, z) && !terrain().dans_bois(x, z); });
  }
};

TEST_F(VisionEssai, RayonDeDetectionFacteurParFacteur) {
  ASSERT_NE(b->p, nullptr);
  struct Cas {
    const char* nom;
    const char* type;
    int camp;
    glm::vec2 (*lieu)();
    void (*regler)(Unite& obs, Unite& cible);
    double attendu;  // observateur « tarkan » ennemi en terrain dégagé : portée 240 m
  };
  const double F = jeu::Factions::SPECIALES.furtivite;
  const Cas cas[] = {
      {"cible ordinaire", "tarkan", 0, degage, [](Unite&, Unite&) {}, 240.0 * 0.75},
      {"déguisée, même après un tir", "ombres", 0, degage,
       [](Unite&, Unite& c) {
         jeu::AccesEssai::deguise(c) = true;
         c.a_tire_depuis = 1.0;
       },
       0.0},
      {"capteurs coupés, à 0 m", "tarkan", 1, degage, [](Unite& o, Unite&) { o.capteur_actif = false; }, 0.0},
      {"forces spéciales", "ombres", 1, degage, [](Unite&, Unite&) {}, 240.0 * F},
      {"discret en mouvement", "eclaireurs", 1, degage, [](Unite&, Unite& c) { c.immobile_t = 2.9; },
       240.0 * jeu::Compagnie::DISCRETION},
      {"discret immobile 3 s", "eclaireurs", 1, degage, [](Unite&, Unite& c) { c.immobile_t = 3.0; },
       240.0 * jeu::Compagnie::DISCRETION_IMMOBILE},
      {"dans les bois", "tarkan", 1, bois, [](Unite&, Unite&) {}, 240.0 * Terrain::BOIS_REPERAGE},
      {"en hauteur", "tarkan", 1, hauteur, [](Unite&, Unite&) {}, 240.0 * Terrain::HAUTEUR_VISIBLE},
      {"camouflage du joueur (zarakh 0,75)", "tarkan", 0, degage, [](Unite&, Unite&) {}, 240.0 * 0.75},
      {"caché : plafond cache_rayon 40 m", "tarkan", 0, degage, [](Unite&, Unite& c) { c.cachee = true; }, 40.0},
      {"a tiré il y a 1 s dans les bois", "tarkan", 1, bois, [](Unite&, Unite& c) { c.a_tire_depuis = 1.0; }, 800.0},
      {"a tiré il y a 2,5 s", "tarkan", 1, bois, [](Unite&, Unite& c) { c.a_tire_depuis = 2.5; },
       240.0 * Terrain::BOIS_REPERAGE},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    b->vider();
    jeu::AccesEssai(b->p).config().faction = "zarakh";
    Unite* obs = b->poser("tarkan", 1, degage());
    Unite* cible = b->poser(c.type, c.camp, c.lieu());
    c.regler(*obs, *cible);
    EXPECT_NEAR(vision().portee_capteurs(*obs), 240.0, 1e-9);
    EXPECT_NEAR(vision().rayon_detection(*obs, *cible), c.attendu, 1e-6);
  }
}

TEST_F(VisionEssai, PlafondsDeDiscretionEpaulementEtRetranchement) {
  Unite* obs = b->poser("furet", 1, degage());  // 470 m
  Unite* cible = b->poser("tarkan", 1, degage() + glm::vec2(40.0f, 0.0f));
  auto e = std::make_shared<jeu::Epaulement>();
  e->occupant = cible;
  cible->epaulement = e;
  struct Cas {
    double silence;
    double attendu;
  };
  for (const Cas& c : {Cas{11.0, 300.0}, Cas{9.0, 470.0}, Cas{1.0, 800.0}}) {
    cible->a_tire_depuis = c.silence;
    EXPECT_NEAR(vision().rayon_detection(*obs, *cible), c.attendu, 1e-9) << c.silence;
  }
  e->occupant = nullptr;  // l'épaulement d'un autre : pas de plafond
  cible->a_tire_depuis = 11.0;
  EXPECT_NEAR(vision().rayon_detection(*obs, *cible), 470.0, 1e-9);
  // Une section dans son retranchement : 150 m à partir de la tranchée, à moins de 6 m de la position.
  Unite* inf = b->poser("combattants", 1, degage() + glm::vec2(0.0f, 40.0f));
  auto pos = std::make_shared<jeu::PositionRetranchee>();
  pos->pos = inf->position() + glm::vec3(5.0f, 0.0f, 0.0f);
  inf->retranchement()->fortif = pos;
  struct Palier {
    int palier;
    double attendu;
  };
  for (const Palier& p : {Palier{1, 470.0}, Palier{2, 150.0}, Palier{3, 150.0}}) {
    pos->palier = p.palier;
    EXPECT_NEAR(vision().rayon_detection(*obs, *inf), p.attendu, 1e-9) << p.palier;
  }
  pos->pos += glm::vec3(2.0f, 0.0f, 0.0f);  // à 7 m
  EXPECT_NEAR(vision().rayon_detection(*obs, *inf), 470.0, 1e-9);
}

TEST_F(VisionEssai, PorteeDesCapteursEtGrandeCarte) {
  jeu::AccesEssai(b->p).config().faction = "zarakh";
  Unite* mien = b->poser("tarkan", 0, degage());
  EXPECT_NEAR(vision().portee_capteurs(*mien), 240.0 * 0.85, 1e-9);  // vision de la faction
  Unite* haut = b->poser("tarkan", 1, hauteur());
  EXPECT_NEAR(vision().portee_capteurs(*haut), 240.0 * Terrain::HAUTEUR_VUE, 1e-9);
  jeu::AccesEssai::deguise(*haut) = true;
  EXPECT_NEAR(vision().portee_capteurs(*haut), 240.0 * 1.25 * 0.6, 1e-9);
  // Brouillage total du joueur (Shenlan) : l'ennemi à moins de 480 m d'une « sirene » vivante voit à 0,4.
  jeu::AccesEssai(b->p).config().faction = "shenlan";
  Unite* ennemi = b->poser("tarkan", 1, degage());
  Unite* sirene = b->poser("sirene", 0, ennemi->pos2d() + glm::vec2(470.0f, 0.0f));
  EXPECT_NEAR(vision().portee_capteurs(*ennemi), 240.0, 1e-9);  // pas de brouillage en cours
  b->p->capacites()->brouillage_t = 5.0;
  EXPECT_NEAR(vision().portee_capteurs(*ennemi), 240.0 * 0.4, 1e-9);
  sirene->regler_position(sirene->position() + glm::vec3(20.0f, 0.0f, 0.0f));
  EXPECT_NEAR(vision().portee_capteurs(*ennemi), 240.0, 1e-9);  // hors de portée
  b->p->capacites()->brouillage_t = 0.0;
  jeu::AccesEssai(b->p).config().faction = "zarakh";
  // Sur la grande carte, un tir récent fait repérer à 4000 m au moins.
  Unite* cible = b->poser("tarkan", 1, bois());
  cible->a_tire_depuis = 1.0;
  jeu::AccesEssai(b->p).config().carte.grand = true;
  EXPECT_NEAR(vision().rayon_detection(*mien, *cible), 4000.0, 1e-9);
  jeu::AccesEssai(b->p).config().carte.grand = false;
}

TEST_F(VisionEssai, PremierObservateurQuiVoitArreteLaRecherche) {
  const glm::vec2 c = degage();
  Unite* cible = b->poser("tarkan", 1, c);
  Unite* loin = b->poser("tarkan", 0, c + glm::vec2(0.0f, 400.0f));  // hors de portée : jamais interrogé
  Unite* premier = b->poser("tarkan", 0, c + glm::vec2(60.0f, 0.0f));
  Unite* second = b->poser("tarkan", 0, c + glm::vec2(-60.0f, 0.0f));
  vision().calculer();
  EXPECT_TRUE(cible->visible_pour[0]);
  EXPECT_TRUE(cible->visible_pour[1]);  // son propre camp
  EXPECT_TRUE(loin->ldv_cache.empty());
  EXPECT_EQ(premier->ldv_cache.count(cible->id()), 1u);
  EXPECT_TRUE(second->ldv_cache.empty());
  // Le joueur garde la position, le cap et l'instant de l'observation.
  ASSERT_EQ(vision().derniere_pos.count(cible->id()), 1u);
  EXPECT_EQ(vision().derniere_pos[cible->id()].pos, cible->position());
  EXPECT_TRUE(cible->visible());
}

TEST_F(VisionEssai, LaCreteCacheUnCoteDeLAutre) {
  Unite* joueur = b->poser("tarkan", 0, {-345.0f, -215.0f});
  Unite* ennemi = b->poser("tarkan", 1, {-128.0f, -205.0f});
  // À portée l'un de l'autre (217 m, sous les 240 m) : seule la crête les sépare.
  ASSERT_LT(glm::distance(joueur->pos2d(), ennemi->pos2d()), vision().rayon_detection(*joueur, *ennemi));
  vision().calculer();
  EXPECT_FALSE(ennemi->visible_pour[0]);
  EXPECT_FALSE(joueur->visible_pour[1]);
  EXPECT_FALSE(ennemi->visible());
  // Témoin : sur la crête, l'ennemi est vu.
  float hmax = -1e9f;
  glm::vec2 crete{};
  for (float t = 0.0f; t <= 1.0f; t += 0.02f) {
    const glm::vec2 q = glm::mix(joueur->pos2d(), ennemi->pos2d(), t);
    if (terrain().hauteur_sol(q.x, q.y) > hmax) {
      hmax = terrain().hauteur_sol(q.x, q.y);
      crete = q;
    }
  }
  ennemi->ldv_cache.clear();
  joueur->ldv_cache.clear();
  ennemi->regler_position({crete.x, hmax, crete.y});
  vision().calculer();
  EXPECT_TRUE(ennemi->visible_pour[0]);
}

TEST_F(VisionEssai, RevelationSansObservateurJusquAuTerme) {
  Unite* ennemi = b->poser("tarkan", 1, degage());
  ennemi->revele_jusqu[0] = 10.0;
  jeu::AccesEssai(b->p).temps() = 9.9;
  vision().calculer();
  EXPECT_TRUE(ennemi->visible_pour[0]);
  EXPECT_DOUBLE_EQ(ennemi->vu_derniere_fois[0], 9.9);
  jeu::AccesEssai(b->p).temps() = 10.0;
  vision().calculer();
  EXPECT_FALSE(ennemi->visible_pour[0]);
  ennemi->vivant = false;  // une épave n'est pas gardée visible par une révélation
  jeu::AccesEssai(b->p).temps() = 5.0;
  vision().calculer();
  EXPECT_FALSE(ennemi->visible_pour[0]);
}

TEST_F(VisionEssai, FantomeALaDernierePositionPendant45s) {
  struct Cas {
    const char* type;
    float hauteur_attendue;  // au-dessus du sol
  };
  for (const Cas& c : {Cas{"tarkan", 0.0f}, Cas{"grive", 100.0f}}) {
    SCOPED_TRACE(c.type);
    b->vider();
    vision().derniere_pos.clear();
    const glm::vec2 lieu = degage();
    b->poser("furet", 0, lieu);
    Unite* ennemi = b->poser(c.type, 1, lieu + glm::vec2(100.0f, 0.0f), 0.7);
    jeu::AccesEssai(b->p).temps() = 10.0;
    vision().calculer();
    ASSERT_TRUE(ennemi->visible_pour[0]);
    EXPECT_FALSE(ennemi->fantome.valide());
    const glm::vec3 vu_la = ennemi->position();
    // Il part loin, hors de vue.
    ennemi->regler_position(ennemi->position() + glm::vec3(0.0f, 0.0f, 900.0f));
    ennemi->lacet = 2.0;
    jeu::AccesEssai(b->p).temps() = 10.2;
    vision().calculer();
    EXPECT_FALSE(ennemi->visible());
    ASSERT_TRUE(vision().fantome_visible(*ennemi));
    auto* f = dynamic_cast<moteur::Noeud3D*>(ennemi->fantome.get());
    EXPECT_FLOAT_EQ(f->position().x, vu_la.x);
    EXPECT_FLOAT_EQ(f->position().z, vu_la.z);
    EXPECT_NEAR(f->position().y, terrain().hauteur_sol(vu_la.x, vu_la.z) + c.hauteur_attendue, 0.01);
    EXPECT_FLOAT_EQ(f->rotation().y, 0.7f);  // le cap de l'observation, pas l'actuel
    // La copie du modèle porte le matériau du fantôme et ne projette pas d'ombre.
    const moteur::InstanceMaillage* im = premiere_instance(*f);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->materiau, vision()._mat_fantome);
    EXPECT_FALSE(im->projette_ombre);
    jeu::AccesEssai(b->p).temps() = 10.0 + 44.9;
    vision().calculer();
    EXPECT_TRUE(vision().fantome_visible(*ennemi));
    jeu::AccesEssai(b->p).temps() = 10.0 + 45.0;
    vision().calculer();
    EXPECT_FALSE(vision().fantome_visible(*ennemi));
    EXPECT_TRUE(ennemi->fantome.valide());  // caché, jamais détruit ici
  }
}

TEST_F(VisionEssai, SansBrouillardToutSeMontreSansFantome) {
  const glm::vec2 lieu = degage();
  b->poser("furet", 0, lieu);
  Unite* ennemi = b->poser("tarkan", 1, lieu + glm::vec2(100.0f, 0.0f));
  vision().calculer();
  ennemi->regler_position(ennemi->position() + glm::vec3(0.0f, 0.0f, 900.0f));
  vision().actif = false;
  vision().calculer();
  EXPECT_TRUE(ennemi->visible());
  EXPECT_FALSE(vision().fantome_visible(*ennemi));
  const jeu::ParametresSol s = vision().parametres_sol();
  EXPECT_EQ(s.nb_marques, 2);  // chaque unité vivante a sa marque
}

// Un faux matériau du champ : il reçoit les paramètres du sol à chaque image.
std::shared_ptr<moteur::MateriauProgramme> brancher_faux_materiau(jeu::Terrain& t) {
  auto m = std::make_shared<moteur::MateriauProgramme>("terrain");
  t.materiaux.push_back(m);
  return m;
}

template <class T>
const T& lire(const moteur::MateriauProgramme& m, const char* nom) {
  const moteur::ValeurParametre* v = m.parametre(nom);
  EXPECT_NE(v, nullptr) << nom;
  return std::get<T>(*v);
}

TEST_F(VisionEssai, ParametresDuSolTaillesRemplissageEtCerclesContenus) {
  auto mat = brancher_faux_materiau(terrain());
  const glm::vec2 lieu = degage();
  // Un grand cercle aérien (grive, 600 m) contient un petit cercle au sol : celui-ci tombe.
  b->poser("grive", 0, lieu);
  b->poser("combattants", 0, lieu + glm::vec2(20.0f, 0.0f));
  // Un grand cercle au sol (furet, 470 m) loin de là contient un petit cercle aérien : celui-ci reste.
  const glm::vec2 ailleurs = lieu + glm::vec2(0.0f, 900.0f);
  b->poser("furet", 0, ailleurs);
  b->poser("frelon", 0, ailleurs + glm::vec2(10.0f, 0.0f));
  b->arbre.executer_images(1, 1.0 / 60.0);
  const auto& vision_p = lire<std::vector<glm::vec4>>(*mat, "vision");
  ASSERT_EQ(vision_p.size(), 32u);
  EXPECT_EQ(lire<int>(*mat, "nb_vision"), 3);
  const float fv = static_cast<float>(jeu::Factions::val("vision"));  // vision de la faction du joueur
  EXPECT_FLOAT_EQ(vision_p[0].z, 600.0f * fv);
  EXPECT_FLOAT_EQ(vision_p[0].w, 1.0f);
  EXPECT_FLOAT_EQ(vision_p[1].z, 470.0f * fv);
  EXPECT_FLOAT_EQ(vision_p[2].z, 350.0f * fv);  // le frelon, aérien, gardé
  EXPECT_FLOAT_EQ(vision_p[2].w, 1.0f);
  for (std::size_t k = 3; k < 32; ++k) EXPECT_EQ(vision_p[k], glm::vec4(0.0f));
  const auto& marques = lire<std::vector<glm::vec4>>(*mat, "marques");
  const auto& couleurs = lire<std::vector<glm::vec4>>(*mat, "marques_couleur");
  ASSERT_EQ(marques.size(), 40u);
  ASSERT_EQ(couleurs.size(), 40u);
  EXPECT_EQ(lire<int>(*mat, "nb_marques"), 4);
  EXPECT_EQ(marques[4], glm::vec4(0.0f));
  EXPECT_EQ(couleurs[39], glm::vec4(0.0f));
  EXPECT_TRUE(lire<bool>(*mat, "brouillard_actif"));
  // Marque d'un aérien : rayon × 1,3, opacité × 0,6.
  EXPECT_NEAR(marques[0].z, 4.0 * 1.5 * 0.78 * 1.3, 1e-5);
  EXPECT_NEAR(couleurs[0].a, 0.95 * 0.6, 1e-6);
  terrain().materiaux.pop_back();
}

// L'index des marques : une case de 2 m sur une carte de 16 m (8 × 8), largeur d'anneau 0,5 m.
TEST(IndexDesMarques, CasesTouchéesOrdreEtPlaces) {
  auto rangs = [](const moteur::Image& img, glm::vec2 p) {
    const int i = static_cast<int>(std::floor((p.x + 8.0f) / 2.0f)), j = static_cast<int>(std::floor((p.y + 8.0f) / 2.0f));
    const std::uint8_t* c = &img.pixels()[(static_cast<std::size_t>(j) * 8 + i) * 4];
    std::vector<int> r;
    for (int e = 0; e < 4 && c[e]; ++e) r.push_back(c[e] - 1);
    return r;
  };
  moteur::Image img(8, 8, 4);
  // 0 : anneau de 5 m au centre ; 1 : disque plein (style 2) de 5 m au même centre ; 2 : hors de la carte.
  std::vector<glm::vec4> m{{0, 0, 5, 0}, {0, 0, 5, 2}, {40, 40, 3, 0}};
  EXPECT_TRUE(jeu::indexer_marques(m, 3, 0.5f, 8.0f, img));
  struct Cas {
    glm::vec2 p;
    std::vector<int> attendus;
  } cas[] = {
      {{0.5f, 0.5f}, {1}},      // au centre : le disque, pas l'anneau
      {{5.0f, 0.5f}, {0, 1}},   // sur l'anneau : les deux, dans l'ordre
      {{7.5f, 7.5f}, {}},       // coin : rien
      {{-3.5f, 3.5f}, {0, 1}},  // sur l'anneau en diagonale (4,95 m)
  };
  for (const Cas& c : cas) EXPECT_EQ(rangs(img, c.p), c.attendus) << c.p.x << ", " << c.p.y;
  // Rien de changé : l'image garde sa version.
  const auto version = img.version();
  EXPECT_FALSE(jeu::indexer_marques(m, 3, 0.5f, 8.0f, img));
  EXPECT_EQ(img.version(), version);
  // Six petits anneaux sur la même case : les quatre premiers seulement ; au-delà de nb, rien.
  std::vector<glm::vec4> six(6, glm::vec4(1, 1, 0.6f, 0));
  EXPECT_TRUE(jeu::indexer_marques(six, 5, 0.5f, 8.0f, img));
  EXPECT_EQ(rangs(img, {1.0f, 1.0f}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(jeu::indexer_marques(six, 0, 0.5f, 8.0f, img));
  EXPECT_EQ(rangs(img, {1.0f, 1.0f}), std::vector<int>{});
}

TEST_F(VisionEssai, MarquesDesGisementsSelonLeurOccupant) {
  auto& gis = b->p->logistique()->gisements;
  gis.clear();  // seulement les gisements de l'essai
  struct Cas {
    int occupant;
    glm::vec4 couleur;
  };
  const Cas cas[] = {{2, {1.0f, 0.7f, 0.3f, 0.9f}},
                     {0, {0.35f, 0.65f, 1.0f, 0.9f}},
                     {1, {1.0f, 0.35f, 0.28f, 0.9f}},
                     {-1, {0.95f, 0.95f, 0.9f, 0.6f}}};
  for (const Cas& c : cas) {
    jeu::Gisement g;
    g.pos = {100.0f * c.occupant, 0.0f, 50.0f};
    g.genre = "mine";
    g.occupant = c.occupant;
    gis.push_back(g);
  }
  const jeu::ParametresSol s = vision().parametres_sol();
  ASSERT_EQ(s.nb_marques, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.marques[k], glm::vec4(100.0f * cas[k].occupant, 50.0f, 50.0f, 2.0f)) << k;
    EXPECT_EQ(s.marques_couleur[k], cas[k].couleur) << k;
  }
  gis.clear();
}

// Cherche la marque d'un style à un point (x, z) ; nulle si absente.
const glm::vec4* marque_en(const jeu::ParametresSol& s, glm::vec2 p, int style, int* indice = nullptr) {
  for (int k = 0; k < s.nb_marques; ++k)
    if (static_cast<int>(s.marques[k].w) == style && glm::distance(glm::vec2(s.marques[k]), p) < 0.01f) {
      if (indice) *indice = k;
      return &s.marques[k];
    }
  return nullptr;
}

TEST_F(VisionEssai, MarquesDesUnitesBrouilleursFantomesEtOrdres) {
  const glm::vec2 lieu = degage();
  Unite* echo = b->poser("echo", 0, lieu);  // brouilleur du joueur, 300 m
  Unite* char_ = b->poser("tarkan", 0, lieu + glm::vec2(40.0f, 0.0f));
  Unite* cible = b->poser("tarkan", 1, lieu + glm::vec2(150.0f, 0.0f));
  jeu::AccesEssai(b->p).temps() = 1.0;
  vision().calculer();
  ASSERT_TRUE(cible->visible_pour[0]);
  const glm::vec2 vue_la = cible->pos2d();
  // La cible s'éloigne hors de vue : son fantôme a une marque, et l'ordre d'attaque vise sa dernière
  // position connue.
  cible->regler_position(cible->position() + glm::vec3(0.0f, 0.0f, 900.0f));
  jeu::AccesEssai(b->p).selection().emplace_back(char_);
  jeu::AccesEssai::ordre(*char_) = "attaquer";
  char_->cible_ordre = cible;
  jeu::AccesEssai(b->p).temps() = 2.0;
  vision().calculer();
  jeu::ParametresSol s = vision().parametres_sol();
  int k = -1;
  ASSERT_NE(marque_en(s, echo->pos2d(), 3, &k), nullptr);
  EXPECT_FLOAT_EQ(s.marques[k].z, 300.0f);
  EXPECT_FLOAT_EQ(s.marques_couleur[k].a, 0.38f);
  ASSERT_NE(marque_en(s, vue_la, 4, &k), nullptr);  // le fantôme
  EXPECT_EQ(s.marques_couleur[k], glm::vec4(1.0f, 0.35f, 0.3f, 0.55f));
  ASSERT_NE(marque_en(s, vue_la, 5, &k), nullptr);  // la cible de l'ordre
  EXPECT_FLOAT_EQ(s.marques[k].z, 9.0f);
  ASSERT_NE(marque_en(s, char_->pos2d(), 1), nullptr);  // choisi
  // Brouillage total : la marque du brouilleur du joueur s'avive ; une route : le point d'arrivée.
  b->p->capacites()->brouillage_t = 3.0;
  jeu::AccesEssai::ordre(*char_) = "trajet";
  char_->route = {char_->position() + glm::vec3(0.0f, 0.0f, 60.0f)};
  s = vision().parametres_sol();
  ASSERT_NE(marque_en(s, echo->pos2d(), 3, &k), nullptr);
  EXPECT_FLOAT_EQ(s.marques_couleur[k].a, 0.95f);
  ASSERT_NE(marque_en(s, glm::vec2(char_->route.back().x, char_->route.back().z), 0, &k), nullptr);
  EXPECT_FLOAT_EQ(s.marques[k].z, 3.0f);
  b->p->capacites()->brouillage_t = 0.0;
  // Un drone du joueur brouillé par un brouilleur ennemi.
  Unite* drone = b->poser("grive", 0, lieu + glm::vec2(0.0f, 50.0f));
  Unite* sirene = b->poser("sirene", 1, lieu + glm::vec2(0.0f, 400.0f));
  vision().calculer();
  ASSERT_TRUE(drone->brouille);
  s = vision().parametres_sol();
  ASSERT_NE(marque_en(s, drone->pos2d(), 4, &k), nullptr);
  EXPECT_EQ(s.marques_couleur[k], glm::vec4(1.0f, 0.65f, 0.15f, 1.0f));
  // Un brouilleur ennemi vu : sa marque de brouillage à 0,5.
  sirene->revele_jusqu[0] = 1e9;
  vision().calculer();
  s = vision().parametres_sol();
  ASSERT_NE(marque_en(s, sirene->pos2d(), 3, &k), nullptr);
  EXPECT_FLOAT_EQ(s.marques_couleur[k].a, 0.5f);
}

TEST_F(VisionEssai, TrenteDeuxCerclesAuPlus) {
  auto mat = brancher_faux_materiau(terrain());
  // 40 observateurs au sol espacés de 100 m : aucun ne contient l'autre à 0,86 près.
  for (int k = 0; k < 40; ++k) b->poser("combattants", 0, {-700.0f + 35.0f * k, -600.0f + 30.0f * (k % 2)});
  b->arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_EQ(lire<int>(*mat, "nb_vision"), 32);
  EXPECT_EQ(lire<std::vector<glm::vec4>>(*mat, "vision").size(), 32u);
  // 38 marques d'unités au plus.
  EXPECT_EQ(lire<int>(*mat, "nb_marques"), 38);
  terrain().materiaux.pop_back();
}

TEST_F(VisionEssai, PendantLaPauseLesMarquesSuiventLaSelection) {
  auto mat = brancher_faux_materiau(terrain());
  const glm::vec2 lieu = degage();
  Unite* a = b->poser("tarkan", 0, lieu);
  Unite* c = b->poser("tarkan", 0, lieu + glm::vec2(30.0f, 0.0f));
  Unite* ennemi = b->poser("tarkan", 1, lieu + glm::vec2(100.0f, 0.0f));
  b->arbre.executer_images(5, 1.0 / 60.0);  // un calcul toutes les 0,12 s de jeu
  ASSERT_TRUE(ennemi->visible_pour[0]);
  b->p->arbre()->regler_pause(true);
  ennemi->regler_position(ennemi->position() + glm::vec3(0.0f, 0.0f, 900.0f));
  // Deux unités choisies qui tiennent la même zone : une seule marque de zone.
  for (Unite* u : {a, c}) {
    jeu::AccesEssai(b->p).selection().emplace_back(u);
    jeu::AccesEssai::ordre(*u) = "tenir";
    u->zone_centre = a->position();
    u->zone_rayon = 60.0;
  }
  b->arbre.executer_images(10, 1.0 / 60.0);
  EXPECT_TRUE(ennemi->visible_pour[0]);  // la visibilité ne bouge pas pendant la pause
  const auto& marques = lire<std::vector<glm::vec4>>(*mat, "marques");
  const int n = lire<int>(*mat, "nb_marques");
  int zones = 0, choisies = 0;
  for (int k = 0; k < n; ++k) {
    zones += marques[k].w == 2.0f;
    choisies += marques[k].w == 1.0f;
  }
  EXPECT_EQ(zones, 1);
  EXPECT_EQ(choisies, 2);
  b->p->arbre()->regler_pause(false);
  terrain().materiaux.pop_back();
}

TEST_F(VisionEssai, BrouillageDesAeriensParUnBrouilleurEnnemi) {
  const glm::vec2 lieu = degage();
  Unite* drone = b->poser("grive", 0, lieu);
  Unite* sirene = b->poser("sirene", 1, lieu + glm::vec2(470.0f, 0.0f));  // rayon 480 m
  vision().calculer();
  EXPECT_TRUE(drone->brouille);
  EXPECT_FALSE(drone->capteur_actif);
  EXPECT_DOUBLE_EQ(vision().rayon_detection(*drone, *sirene), 0.0);
  sirene->vivant = false;
  vision().calculer();
  EXPECT_FALSE(drone->brouille);
  EXPECT_TRUE(drone->capteur_actif);
}

}  // namespace
