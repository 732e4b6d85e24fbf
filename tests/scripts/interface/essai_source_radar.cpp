// L'interface de la vraie bataille comme source de la minicarte : repères par genre d'unité, choix
// d'un drone, appuis injectés sur la minicarte du coin (petite et grande carte), image d'état-major,
// empreinte de la caméra, bascule des bords (bouton et message) et place dans le coin.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../combat/bataille_essai.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/reglages.h"
#include "moteur/noyau/image.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/interface/source_radar.h"

namespace {

using jeu::PointRadar;
using jeu::Unite;
using moteur::Couleur;

// Une bataille rapide dont on remplace les unités par celles de l'essai.
struct BatailleRadar : essai::BatailleEssai {
  jeu::Interface* hud = nullptr;
  explicit BatailleRadar(bool grand = false) {
    campagne().grande_carte = grand;
    ouvrir();
    p->activer_regles(false);
    hud = p->interface().get();
  }
  void vider() {
    jeu::AccesEssai(p).unites().clear();
    p->sections()->liste.clear();
  }
  Unite* unite(const std::string& type, int camp, glm::vec2 sol) {
    auto* u = p->creer<Unite>();
    u->configurer(p, type, camp, {sol.x, 0.0f, sol.y}, 0.0);
    jeu::AccesEssai(p).unites().push_back(u);
    return u;
  }
  void section(const std::vector<Unite*>& membres) {
    auto s = std::make_shared<jeu::Section>();
    s->camp = Unite::ARVEL;
    for (Unite* u : membres) s->unites.push_back(u);
    p->sections()->liste.push_back(s);
  }
  void cliquer(glm::vec2 ecran) {
    arbre.injecter(moteur::Evenement::clic(ecran, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(ecran, moteur::BOUTON_GAUCHE, false, 0));
    arbre.executer_images(1, 1.0 / 60.0);
  }
};

bool meme_couleur(const Couleur& a, const Couleur& b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

TEST(SourceRadar, ReperesParSectionCampGenreEtReperage) {
  BatailleRadar b;
  b.vider();
  // Une section de trois (un sous le feu), une autre réduite à un vivant.
  Unite* s1 = b.unite("fantassins", 0, {-100, 0});
  Unite* s2 = b.unite("fantassins", 0, {-90, 0});
  Unite* s3 = b.unite("fantassins", 0, {-80, 30});
  s2->sous_feu_jusqu = b.p->temps() + 5.0;
  b.section({s1, s2, s3});
  Unite* seul = b.unite("fantassins", 0, {0, 100});
  Unite* tombe = b.unite("fantassins", 0, {0, 110});
  tombe->vivant = false;
  b.section({seul, tombe});
  Unite* base = b.unite("relais", 0, {-300, 0});
  base->sous_feu_jusqu = b.p->temps() + 5.0;
  Unite* grive = b.unite("grive", 0, {50, 50});
  grive->sous_feu_jusqu = b.p->temps() + 5.0;
  Unite* rodeuse = b.unite("rodeuse", 0, {60, 50});
  b.unite("mulet", 0, {0, 0});
  b.unite("gabions", 0, {10, 0});
  b.unite("bastion", 0, {20, 0})->vivant = false;
  b.unite("bastion", 0, {30, 0});
  Unite* vu = b.unite("bastion", 1, {300, 0});
  Unite* cache = b.unite("bastion", 1, {310, 0});
  Unite* deguise = b.unite("bastion", 1, {320, 0});
  Unite* base_ennemie = b.unite("relais", 1, {400, 0});
  Unite* convoi = b.unite("mulet", 1, {410, 0});
  Unite* drone_ennemi = b.unite("grive", 1, {420, 0});
  for (Unite* u : {vu, deguise, base_ennemie, convoi, drone_ennemi}) u->visible_pour[0] = true;
  cache->visible_pour[0] = false;
  jeu::AccesEssai::deguise(*deguise) = true;
  // Brouillard éteint : l'ennemi non repéré reste hors de la minicarte.
  b.p->vision()->actif = false;

  struct Attendu {
    glm::vec2 pos;
    Couleur couleur;
    float rayon;
    std::string forme;
    bool feu;
    const Unite* unite;
    bool choisir;
  };
  const Couleur ami = jeu::ThemeJeu::C_AMI, ennemi = jeu::ThemeJeu::C_ENNEMI;
  const std::vector<Attendu> attendus = {
      {{-90, 10}, ami, 4, "anneau", true, nullptr, false},
      {{0, 100}, ami, 2.6f, "point", false, nullptr, false},
      {{-300, 0}, ami.eclaircie(0.3f), 4, "carre", false, nullptr, false},
      {{50, 50}, Couleur::hex("#2E7BC9"), 3, "triangle", true, grive, true},
      {{60, 50}, Couleur::hex("#2E7BC9"), 3, "triangle", false, rodeuse, false},
      {{30, 0}, ami, 2.6f, "point", false, nullptr, false},
      {{300, 0}, ennemi, 2.8f, "losange", false, nullptr, false},
      {{400, 0}, ennemi, 4, "carre", false, nullptr, false},
      {{420, 0}, ennemi, 2.8f, "triangle", false, nullptr, false},
  };
  const std::vector<PointRadar> v = b.hud->radar_points();
  ASSERT_EQ(v.size(), attendus.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    SCOPED_TRACE(i);
    const Attendu& a = attendus[i];
    EXPECT_NEAR(v[i].pos.x, a.pos.x, 0.01f);
    EXPECT_NEAR(v[i].pos.y, a.pos.y, 0.01f);
    EXPECT_TRUE(meme_couleur(v[i].couleur, a.couleur));
    EXPECT_FLOAT_EQ(v[i].rayon, a.rayon);
    EXPECT_EQ(v[i].forme, a.forme);
    EXPECT_EQ(v[i].feu, a.feu);
    EXPECT_EQ(v[i].unite.get(), a.unite);
    EXPECT_EQ(v[i].choisir, a.choisir);
  }
}

TEST(SourceRadar, ChoisirUnDroneLeSelectionneSeulEtCentreLaCamera) {
  BatailleRadar b;
  Unite* grive = b.unite("grive", 0, {120, -80});
  b.p->selectionner({b.camp(0).front()});
  b.hud->radar_choisir(grive);
  ASSERT_EQ(b.p->selection().size(), 1u);
  EXPECT_EQ(b.p->selection()[0].get(), grive);
  EXPECT_NEAR(b.p->cam()->cible_voulue.x, grive->position().x, 0.01f);
  EXPECT_NEAR(b.p->cam()->cible_voulue.z, grive->position().z, 0.01f);
  // Une unité morte n'est ni choisie ni visée.
  Unite* autre = b.unite("grive", 0, {-200, 200});
  autre->vivant = false;
  b.hud->radar_choisir(autre);
  EXPECT_EQ(b.p->selection()[0].get(), grive);
  EXPECT_NEAR(b.p->cam()->cible_voulue.x, grive->position().x, 0.01f);
}

// Un clic injecté sur la minicarte du coin, sur les deux cartes : la caméra va au point visé, le
// centre de la carte envoie à l'origine, un clic à côté d'un drone le choisit.
class SourceRadarCarte : public ::testing::TestWithParam<bool> {};

TEST_P(SourceRadarCarte, ClicSurLaMinicarteDeplaceLaCameraOuChoisitLeDrone) {
  BatailleRadar b(GetParam());
  EXPECT_DOUBLE_EQ(b.hud->radar_taille(), GetParam() ? 10000.0 : 1500.0);
  jeu::Radar& r = *b.hud->radar;
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  const moteur::Rect2D g = r.rect_carte_global();
  for (const glm::vec2 f : {glm::vec2(0.7f, 0.3f), glm::vec2(0.5f, 0.5f)}) {
    const glm::vec2 ecran = g.position + f * g.taille;
    const glm::vec2 vise = r.vers_monde(r.vers_local(ecran));
    EXPECT_NEAR(vise.x, (f.x - 0.5f) * b.hud->radar_taille(), 1.0);
    b.cliquer(ecran);
    EXPECT_NEAR(b.p->cam()->cible_voulue.x, vise.x, 0.5f);
    EXPECT_NEAR(b.p->cam()->cible_voulue.z, vise.y, 0.5f);
  }
  // Un drone à 5 unités de la minicarte du point cliqué : pris, seul choisi.
  const float m = static_cast<float>(b.hud->radar_taille() / jeu::Radar::TAILLE);
  Unite* grive = b.unite("grive", 0, {0.3f * static_cast<float>(b.hud->radar_taille()) + 3.0f * m, 4.0f * m});
  const glm::vec2 pres = g.position + glm::vec2(0.8f, 0.5f) * g.taille;
  b.cliquer(pres);
  ASSERT_EQ(b.p->selection().size(), 1u);
  EXPECT_EQ(b.p->selection()[0].get(), grive);
}

INSTANTIATE_TEST_SUITE_P(Cartes, SourceRadarCarte, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("grande") : std::string("petite"); });

// L'image d'état-major : papier clair en majorité, courbes de niveau, eau et route, opaque ; sur les
// deux cartes (pixels de 8,5 m et de 56,8 m).
class SourceRadarImage : public ::testing::TestWithParam<bool> {};

TEST_P(SourceRadarImage, CarteDEtatMajorPapierCourbesEauRoute) {
  BatailleRadar b(GetParam());
  const std::shared_ptr<moteur::Image> img = jeu::image_carte_etat_major(*b.p->terrain());
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->largeur(), 176);
  ASSERT_EQ(img->hauteur(), 176);
  const Couleur route = jeu::ThemeJeu::C_ROUTE, eau = jeu::ThemeJeu::C_EAU.eclaircie(0.25f);
  int clairs = 0, courbes = 0, routes = 0, eaux = 0, opaques = 0, colonnes_route = 0;
  for (int x = 0; x < 176; ++x) {
    bool route_ici = false;
    for (int y = 0; y < 176; ++y) {
      const std::uint8_t* q = img->pixel(x, y);
      const float r = q[0] / 255.0f, g = q[1] / 255.0f, bl = q[2] / 255.0f;
      const float lum = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
      if (q[3] == 255) ++opaques;
      if (lum > 0.6f) ++clairs;
      if (r > bl + 0.15f && r >= g && lum > 0.3f && lum < 0.8f && std::abs(r - route.r) > 0.04f) ++courbes;
      if (std::abs(r - route.r) < 0.003f && std::abs(g - route.g) < 0.003f && std::abs(bl - route.b) < 0.003f) {
        ++routes;
        route_ici = true;
      }
      if (std::abs(r - eau.r) < 0.003f && std::abs(g - eau.g) < 0.003f && std::abs(bl - eau.b) < 0.003f) ++eaux;
    }
    colonnes_route += route_ici;
  }
  EXPECT_EQ(opaques, 176 * 176);
  EXPECT_GT(clairs, 176 * 176 / 2);
  EXPECT_GT(courbes, 20);
  // La route traverse la carte d'ouest en est sans trou, même là où elle est plus étroite qu'un pixel
  // (sauf sur la rivière quand le pont est plus petit qu'un pixel : l'eau passe d'abord).
  EXPECT_GT(routes, 176);
  EXPECT_GE(colonnes_route, 174);
  EXPECT_GT(eaux, 60);    // la rivière aussi
  // La rivière tombe bien là où le terrain met l'eau : le pixel du premier point d'eau trouvé.
  const double pas = b.p->terrain()->TAILLE / 176.0;
  bool vu = false;
  for (int i = 0; i < 176 && !vu; ++i)
    for (int j = 0; j < 176 && !vu; ++j)
      if (b.p->terrain()->est_eau(-b.p->terrain()->DEMI + (i + 0.5) * pas, -b.p->terrain()->DEMI + (j + 0.5) * pas)) {
        vu = true;
        EXPECT_NEAR(img->pixel(i, j)[2] / 255.0f, eau.b, 0.003f);
      }
  EXPECT_TRUE(vu);
  // La minicarte de l'interface a reçu son image à la préparation.
  EXPECT_NE(b.hud->radar->_tex, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cartes, SourceRadarImage, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("grande") : std::string("petite"); });

TEST(SourceRadar, EmpreinteDeLaCameraAutourDeSaCibleRienAuDessusDeLHorizon) {
  BatailleRadar b;
  b.arbre.executer_images(2, 1.0 / 60.0);
  const std::vector<glm::vec2> v = b.hud->radar_camera();
  ASSERT_EQ(v.size(), 4u);
  // La cible (au centre de l'écran) est dans le quadrilatère : même côté de chaque arête.
  const glm::vec2 c{b.p->cam()->cible.x, b.p->cam()->cible.z};
  int signe = 0;
  for (int k = 0; k < 4; ++k) {
    const glm::vec2 a = v[k], d = v[(k + 1) % 4] - a, e = c - a;
    const int s = d.x * e.y - d.y * e.x > 0 ? 1 : -1;
    if (signe == 0) signe = s;
    EXPECT_EQ(s, signe) << k;
  }
  // Le haut de la vue au-dessus de l'horizon : pas d'empreinte.
  moteur::Camera3D& cam = *b.p->cam()->camera;
  cam.regarder_vers(cam.position() + glm::vec3(0.0f, 0.3f, -1.0f));
  EXPECT_TRUE(b.hud->radar_camera().empty());
}

TEST(SourceRadar, BasculeDesBordsParLeBoutonEtParLaToucheB) {
  // Le réglage part de sa valeur par défaut, quel que soit l'essai d'avant dans le même programme
  // (celui-ci le laisse à « non »).
  {
    moteur::Reglages r;
    r.charger(jeu::Identite::chemin_reglages());
    r.regler("camera", "bords", true);
    ASSERT_TRUE(r.sauver(jeu::Identite::chemin_reglages()));
  }
  BatailleRadar b;
  ASSERT_TRUE(b.hud->radar->btn_bords.valide());
  moteur::Bouton& btn = *b.hud->radar->btn_bords;
  const bool depart = b.p->cam()->bord_actif;
  ASSERT_TRUE(depart);
  EXPECT_EQ(btn.texte(), "Bords ✓");
  moteur::CaptureJournal journal;
  btn.activer();
  EXPECT_FALSE(b.p->cam()->bord_actif);
  EXPECT_EQ(btn.texte(), "Bords");
  EXPECT_FLOAT_EQ(btn.modulation().a, 0.6f);
  EXPECT_TRUE(journal.contient("message : Défilement par les bords de l'écran : non"));
  // Gardé dans les réglages.
  moteur::Reglages r;
  r.charger(jeu::Identite::chemin_reglages());
  ASSERT_TRUE(r.a("camera", "bords"));
  EXPECT_FALSE(r.booleen("camera", "bords", true));
  // La touche B de la vue de commandement passe par la même bascule.
  auto touche_b = [&] {
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::B, true));
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::B, false));
    b.arbre.executer_images(1, 1.0 / 60.0);
  };
  journal.vider();
  touche_b();
  EXPECT_TRUE(b.p->cam()->bord_actif);
  EXPECT_EQ(btn.texte(), "Bords ✓");
  EXPECT_FLOAT_EQ(btn.modulation().a, 1.0f);
  EXPECT_TRUE(journal.contient("message : Défilement par les bords de l'écran : oui"));
  touche_b();
  EXPECT_FALSE(b.p->cam()->bord_actif);
  EXPECT_EQ(btn.texte(), "Bords");
}

TEST(SourceRadar, DansLeCoinBasGaucheDiscreteEtRepliable) {
  BatailleRadar b;
  jeu::Interface& h = *b.hud;
  h._t_aide = 100.0;
  b.arbre.executer_images(2, 1.0 / 60.0);
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  const glm::vec2 vue = moteur::Controle::taille_vue_courante();
  const moteur::Rect2D r = h.radar->rect_global();
  EXPECT_FLOAT_EQ(r.position.x, 12.0f);
  EXPECT_FLOAT_EQ(r.position.y + r.taille.y, vue.y - 12.0f);
  EXPECT_FLOAT_EQ(r.taille.x, 168.0f);
  EXPECT_FLOAT_EQ(r.taille.y, 194.0f);
  EXPECT_LT(r.taille.x * r.taille.y, 0.05f * vue.x * vue.y);
  const double libre = h.part_carte_libre();
  h.radar->btn_replier->activer();
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  const moteur::Rect2D p = h.radar->rect_global();
  EXPECT_FLOAT_EQ(p.position.x, 12.0f);
  EXPECT_FLOAT_EQ(p.position.y + p.taille.y, vue.y - 12.0f);
  EXPECT_FLOAT_EQ(p.taille.x, 84.0f);
  EXPECT_FLOAT_EQ(p.taille.y, 40.0f);
  EXPECT_GT(h.part_carte_libre(), libre);
  h.radar->btn_ouvrir->activer();
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  EXPECT_FLOAT_EQ(h.radar->rect_global().taille.y, 194.0f);
}

}  // namespace
