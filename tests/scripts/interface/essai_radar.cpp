// La minicarte sur une source d'essai, par des événements injectés dans la file du moteur :
// conversions sur les deux tailles de carte, choix d'un drone au bord des 9 unités, glisser hors de
// la carte et sur le bandeau, repli, pulsation et cadence des dessins, règles du dessin.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/radar.h"

namespace {

using jeu::PointRadar;
using jeu::Radar;

// Un point à la place et à la couleur données, le reste par défaut.
PointRadar point_radar(glm::vec2 pos, moteur::Couleur couleur) {
  PointRadar p;
  p.pos = pos;
  p.couleur = couleur;
  return p;
}
using moteur::Evenement;

struct SourceEssai : jeu::SourceRadar {
  double taille = 1500.0;
  std::vector<PointRadar> points;
  std::vector<glm::vec2> camera;
  std::shared_ptr<moteur::Image> image;
  std::optional<bool> actifs;
  // Ce que la minicarte a demandé.
  std::vector<glm::vec2> allers;
  std::vector<const jeu::Unite*> choix;
  std::vector<bool> replis;
  int bords = 0, images = 0;

  std::shared_ptr<moteur::Image> radar_image() override {
    ++images;
    return image;
  }
  double radar_taille() const override { return taille; }
  std::vector<glm::vec2> radar_camera() override { return camera; }
  std::vector<PointRadar> radar_points() const override { return points; }
  void radar_choisir(const jeu::Unite* u) override { choix.push_back(u); }
  void radar_aller(glm::vec2 p) override { allers.push_back(p); }
  void radar_bords() override { ++bords; }
  std::optional<bool> radar_bords_actifs() const override { return actifs; }
  void radar_replie(bool r) override { replis.push_back(r); }
};

// Une minicarte seule dans une couche, à (100, 300), à l'échelle 1,5 (une interface en 1080 lignes).
struct Banc {
  bool virtuel_pose = !moteur::Horloges::virtuel();
  moteur::Arbre arbre;
  SourceEssai source;
  Radar* r = nullptr;
  std::vector<std::unique_ptr<jeu::Unite>> unites;

  explicit Banc(bool bords = true) {
    if (virtuel_pose) moteur::Horloges::activer_virtuel(1.0 / 60.0);
    auto* couche = arbre.racine().creer<moteur::CoucheUi>(10, "Couche");
    auto* racine = couche->creer<moteur::Controle>("Racine");
    racine->regler_theme(jeu::ThemeJeu::theme_interface(20, 0.9f));
    racine->regler_filtre_souris(moteur::FiltreSouris::ignore);
    racine->regler_decalages(0, 0, 1280, 720);
    racine->regler_echelle({1.5f, 1.5f});
    r = racine->creer<Radar>("Radar");
    r->regler_position({100.0f, 200.0f});
    r->preparer(&source, nullptr, bords);
    arbre.executer_images(1, 1.0 / 60.0);
  }
  ~Banc() {
    if (virtuel_pose) moteur::Horloges::desactiver_virtuel();
  }
  // Point de l'écran d'un point de la minicarte.
  glm::vec2 ecran(glm::vec2 q) const { return r->position_globale() + q * r->echelle_globale(); }
  void appui(glm::vec2 q, bool enfonce = true) {
    arbre.injecter(Evenement::clic(ecran(q), moteur::BOUTON_GAUCHE, enfonce, enfonce ? moteur::MASQUE_GAUCHE : 0));
    arbre.image(1.0 / 60.0);
  }
  void glisser(glm::vec2 q) {
    arbre.injecter(Evenement::mouvement(ecran(q), {1.0f, 0.0f}, moteur::MASQUE_GAUCHE));
    arbre.image(1.0 / 60.0);
  }
  // Un drone choisissable à ce point du sol.
  jeu::Unite* drone(glm::vec2 sol, bool choisir = true) {
    unites.push_back(std::make_unique<jeu::Unite>("Drone"));
    PointRadar p;
    p.pos = sol;
    p.couleur = jeu::ThemeJeu::C_AMI;
    p.forme = "triangle";
    p.unite = unites.back().get();
    p.choisir = choisir;
    source.points.push_back(p);
    return unites.back().get();
  }
};

void attendre_pres(glm::vec2 a, glm::vec2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Radar, ConversionsSurLesDeuxTaillesDeCarte) {
  Banc b;
  struct Cas {
    glm::vec2 sol, radar;
  };
  for (const double t : {1500.0, 10000.0}) {
    b.source.taille = t;
    const float d = static_cast<float>(t / 2.0);
    for (const Cas& c : {Cas{{0, 0}, {84, 110}}, Cas{{-d, -d}, {0, 26}}, Cas{{d, d}, {168, 194}},
                         Cas{{0.2f * static_cast<float>(t), -0.2f * static_cast<float>(t)}, {0.7f * 168, 26 + 0.3f * 168}}}) {
      attendre_pres(b.r->vers_radar(c.sol), c.radar, 1e-3f);
      attendre_pres(b.r->vers_monde(c.radar), c.sol, static_cast<float>(t) * 1e-6f);
    }
    // Un appui au même point de la minicarte va au même endroit relatif des deux cartes.
    b.appui({0.7f * 168, 26 + 0.3f * 168});
    b.appui({0.7f * 168, 26 + 0.3f * 168}, false);
    ASSERT_FALSE(b.source.allers.empty());
    attendre_pres(b.source.allers.back() / static_cast<float>(t), {0.2f, -0.2f}, 1e-4f);
  }
  // Zone de carte à l'écran : échelle de l'interface comprise.
  const moteur::Rect2D g = b.r->rect_carte_global();
  attendre_pres(g.position, glm::vec2(100.0f, 200.0f + 26.0f) * 1.5f);
  attendre_pres(g.taille, glm::vec2(168.0f * 1.5f));
}

TEST(Radar, ChoixDuDroneLePlusProcheStrictementSousNeufUnites) {
  Banc b;
  // Deux drones à 5 et 3 unités du point pressé (1500 m / 168 : 8,93 m par unité), un troisième plus
  // près mais pas choisissable, un repère sans unité.
  const float m = 1500.0f / 168.0f;
  const glm::vec2 q{84.0f, 110.0f};
  b.drone({5.0f * m, 0.0f});
  jeu::Unite* pres = b.drone({0.0f, -3.0f * m});
  b.drone({1.0f * m, 0.0f}, false);
  b.source.points.push_back(point_radar({0.0f, 0.5f * m}, jeu::ThemeJeu::C_AMI));
  b.source.points.back().choisir = true;
  b.appui(q);
  ASSERT_EQ(b.source.choix.size(), 1u);
  EXPECT_EQ(b.source.choix[0], pres);
  EXPECT_TRUE(b.source.allers.empty());
  // Le choix lâche l'appui : le glisser qui suit ne bouge rien.
  EXPECT_FALSE(b.r->appui_tenu());
  b.glisser({120.0f, 150.0f});
  EXPECT_TRUE(b.source.allers.empty());
  b.appui(q, false);
  // À exactement 9 unités : pas pris, l'appui déplace la caméra.
  b.source.points.clear();
  b.drone({9.0f * m, 0.0f});
  b.appui(q);
  EXPECT_EQ(b.source.choix.size(), 1u);
  ASSERT_EQ(b.source.allers.size(), 1u);
  attendre_pres(b.source.allers[0], {0.0f, 0.0f}, 0.01f);
  b.appui(q, false);
}

TEST(Radar, GlisserCollesAuBordSArreteSurLeBandeauJusquALaRelache) {
  Banc b;
  b.appui({84.0f, 110.0f});
  ASSERT_EQ(b.source.allers.size(), 1u);
  // Hors de la carte, à droite et en bas : le point reste sur le bord.
  b.glisser({400.0f, 260.0f});
  ASSERT_EQ(b.source.allers.size(), 2u);
  attendre_pres(b.source.allers[1], {750.0f, 750.0f}, 0.01f);
  // Sur le bandeau : rien, puis de nouveau sur la carte.
  b.glisser({40.0f, 10.0f});
  EXPECT_EQ(b.source.allers.size(), 2u);
  b.glisser({0.0f, 26.0f + 84.0f});
  ASSERT_EQ(b.source.allers.size(), 3u);
  attendre_pres(b.source.allers[2], {-750.0f, 0.0f}, 0.01f);
  // Relâché : plus rien ne bouge.
  b.appui({0.0f, 110.0f}, false);
  b.glisser({84.0f, 110.0f});
  EXPECT_EQ(b.source.allers.size(), 3u);
  // Un appui sur le bandeau n'arme pas le glisser ; bouton droit et molette ne font rien.
  b.appui({40.0f, 10.0f});
  b.glisser({84.0f, 110.0f});
  b.appui({40.0f, 10.0f}, false);
  b.arbre.injecter(Evenement::clic(b.ecran({84, 110}), moteur::BOUTON_DROIT, true, moteur::MASQUE_DROIT));
  b.arbre.injecter(Evenement::roulette(b.ecran({84, 110}), {0.0f, 1.0f}));
  b.arbre.image(1.0 / 60.0);
  EXPECT_EQ(b.source.allers.size(), 3u);
  // Au doigt, la même chose.
  b.arbre.injecter(Evenement::doigt_pose(0, b.ecran({42.0f, 68.0f}), true));
  b.arbre.injecter(Evenement::doigt_glisse(0, b.ecran({-50.0f, 68.0f}), {-1.0f, 0.0f}));
  b.arbre.injecter(Evenement::doigt_pose(0, b.ecran({-50.0f, 68.0f}), false));
  b.arbre.injecter(Evenement::doigt_glisse(0, b.ecran({84.0f, 68.0f}), {1.0f, 0.0f}));
  b.arbre.image(1.0 / 60.0);
  ASSERT_EQ(b.source.allers.size(), 5u);
  attendre_pres(b.source.allers[3], {-375.0f, -375.0f}, 0.01f);
  attendre_pres(b.source.allers[4], {-750.0f, -375.0f}, 0.01f);
}

TEST(Radar, ReplierPuisRouvrirAvecEtSansBoutonDesBords) {
  for (const bool bords : {true, false}) {
    Banc b(bords);
    EXPECT_EQ(b.r->btn_bords.valide(), bords);
    b.r->btn_replier->activer();
    EXPECT_TRUE(b.r->replie);
    attendre_pres(b.r->taille(), Radar::TAILLE_REPLIEE);
    EXPECT_FALSE(b.r->lbl_titre->visible());
    EXPECT_FALSE(b.r->btn_replier->visible());
    EXPECT_TRUE(b.r->btn_ouvrir->visible());
    // Repliée, un appui où était la carte ne touche pas la source.
    b.appui({120.0f, 150.0f});
    b.appui({120.0f, 150.0f}, false);
    EXPECT_TRUE(b.source.allers.empty());
    // Le bouton d'ouverture est pressé par un vrai clic.
    b.appui({42.0f, 20.0f});
    b.appui({42.0f, 20.0f}, false);
    EXPECT_FALSE(b.r->replie);
    attendre_pres(b.r->taille(), Radar::TAILLE_OUVERTE);
    EXPECT_TRUE(b.r->lbl_titre->visible());
    EXPECT_TRUE(b.r->btn_replier->visible());
    EXPECT_FALSE(b.r->btn_ouvrir->visible());
    if (bords) {
      EXPECT_TRUE(b.r->btn_bords->visible());
    }
    EXPECT_EQ(b.source.replis, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.source.images, 1);
  }
}

TEST(Radar, BoutonDesBordsSuitLaSourceSiElleLeDit) {
  Banc b;
  b.r->btn_bords->activer();
  EXPECT_EQ(b.source.bords, 1);
  // Sans réponse de la source : le texte reste tel quel.
  b.r->maj_bords();
  EXPECT_EQ(b.r->btn_bords->texte(), "Bords");
  b.source.actifs = true;
  b.r->maj_bords();
  EXPECT_EQ(b.r->btn_bords->texte(), "Bords ✓");
  EXPECT_FLOAT_EQ(b.r->btn_bords->modulation().a, 1.0f);
  b.source.actifs = false;
  b.r->maj_bords();
  EXPECT_EQ(b.r->btn_bords->texte(), "Bords");
  EXPECT_FLOAT_EQ(b.r->btn_bords->modulation().a, 0.6f);
}

TEST(Radar, QuatreDessinsParSecondeEtPulsationAuPlusUneFoisParSeconde) {
  Banc b;
  auto& g = moteur::GestionnaireUi::de(b.arbre);
  auto images = [&](int n, double delta) {
    for (int i = 0; i < n; ++i) {
      b.arbre.image(delta);
      moteur::ListeDessin2D l;
      g.remplir(l, {1280, 720});
    }
  };
  images(1, 1.0 / 60.0);
  // 3 s réelles à 60 images par seconde, jeu à vitesse double : 6 s de temps de l'image, au plus
  // 24 dessins (le compte repart à 0,25 s : un dessin toutes les 8 images de 1/30 s) ; la pulsation
  // suit l'horloge monotone (3 s).
  b.arbre.regler_echelle_temps(2.0);
  int d0 = b.r->dessins, p0 = b.r->changements_pulsation;
  images(180, 1.0 / 60.0);
  EXPECT_GE(b.r->dessins - d0, 22);
  EXPECT_LE(b.r->dessins - d0, 25);
  EXPECT_GE(b.r->changements_pulsation - p0, 2);
  EXPECT_LE(b.r->changements_pulsation - p0, 4);
  // Un repère sous le feu : l'image où la pulsation change est dessinée dans sa phase (sans attendre le
  // quart de seconde suivant) ; sans repère sous le feu, le changement ne redessine pas.
  b.source.points = {point_radar({0.0f, 0.0f}, jeu::ThemeJeu::C_AMI)};
  b.source.points[0].feu = true;
  images(20, 1.0 / 60.0);
  int sans_retard = 0, changements = 0;
  for (int i = 0; i < 180; ++i) {
    const int p = b.r->changements_pulsation, d = b.r->dessins;
    images(1, 1.0 / 60.0);
    if (b.r->changements_pulsation == p) continue;
    ++changements;
    if (b.r->dessins > d) ++sans_retard;
  }
  EXPECT_GE(changements, 2);
  EXPECT_EQ(sans_retard, changements);
  // Repliée : ni dessin ni pulsation.
  b.r->replier(true);
  images(1, 1.0 / 60.0);
  d0 = b.r->dessins;
  p0 = b.r->changements_pulsation;
  images(180, 1.0 / 60.0);
  EXPECT_EQ(b.r->dessins, d0);
  EXPECT_EQ(b.r->changements_pulsation, p0);
}

// Ce que la minicarte dessine, relevé sur une liste de dessin.
struct Releve {
  moteur::ListeDessin2D liste;
  int sommets(glm::vec4 c, float eps = 1e-3f) const {
    int n = 0;
    for (const auto& l : liste.lots)
      for (const auto& s : l.sommets)
        if (glm::all(glm::lessThan(glm::abs(s.couleur - c), glm::vec4(eps)))) ++n;
    return n;
  }
  bool texture() const {
    for (const auto& l : liste.lots)
      if (l.texture) return true;
    return false;
  }
};

Releve releve(Radar& r) {
  Releve x;
  moteur::Canevas c(x.liste);
  r.dessiner(c);
  return x;
}

TEST(Radar, DessinEmpreinteRepresHorsCarteFeuEtPulsation) {
  Banc b;
  const glm::vec4 encre = jeu::ThemeJeu::C_ENCRE.avec_alpha(0.85f).vec();
  const glm::vec4 papier = jeu::ThemeJeu::C_PAPIER.vec();
  // Sans image : la carte en papier ; sans empreinte à trois points.
  b.source.camera = {{0, 0}, {100, 0}, {100, 100}};
  Releve x = releve(*b.r);
  EXPECT_FALSE(x.texture());
  EXPECT_GT(x.sommets(papier), 0);
  EXPECT_EQ(x.sommets(encre), 0);
  b.source.camera.push_back({0, 100});
  EXPECT_GT(releve(*b.r).sommets(encre), 0);
  // Un repère hors de la carte (au-delà du bord rétréci d'une unité) n'est pas dessiné.
  const glm::vec4 vert{0.1f, 0.9f, 0.2f, 1.0f};
  b.source.points = {point_radar({749.0f, 0.0f}, moteur::Couleur(vert.r, vert.g, vert.b))};
  EXPECT_EQ(releve(*b.r).sommets(vert), 0);
  b.source.points[0].pos = {700.0f, 0.0f};
  EXPECT_GT(releve(*b.r).sommets(vert), 0);
  // Sous le feu : rouge à chaque dessin, l'anneau à pleine opacité ou à moitié selon la phase.
  b.source.points[0].feu = true;
  for (const bool phase : {true, false}) {
    b.r->phase_pulsation = phase;
    const Releve f = releve(*b.r);
    EXPECT_EQ(f.sommets(vert), 0);
    EXPECT_GT(f.sommets({1.0f, 0.22f, 0.18f, 1.0f}), 0);
    EXPECT_GT(f.sommets({1.0f, 0.18f, 0.15f, phase ? 1.0f : 0.5f}, 2e-3f), 0);
    EXPECT_EQ(f.sommets({1.0f, 0.18f, 0.15f, phase ? 0.5f : 1.0f}, 2e-3f), 0);
  }
  // Avec une image : la carte est cette texture ; repliée, rien n'est dessiné.
  b.source.image = std::make_shared<moteur::Image>(4, 4, 4);
  b.r->preparer(&b.source, nullptr);
  EXPECT_TRUE(releve(*b.r).texture());
  b.r->replier(true);
  EXPECT_TRUE(releve(*b.r).liste.lots.empty());
}

}  // namespace
