// Images des gestes (pilote hors écran, 1280×720) : un rectangle de sélection tiré à la souris, une
// trace de trajet au bouton droit en cours, puis la même qui s'efface pendant que le trait au sol
// reste. En temps virtuel, pour que le fondu soit pris au même instant à chaque passage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/anneau_appui.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

using moteur::Evenement;

// Moyennes des canaux d'un rectangle de l'image.
glm::dvec3 moyenne(const moteur::Image& img, glm::ivec2 coin, glm::ivec2 taille) {
  glm::dvec3 s(0.0);
  for (int y = coin.y; y < coin.y + taille.y; ++y)
    for (int x = coin.x; x < coin.x + taille.x; ++x) {
      const std::uint8_t* q = img.pixels().data() + (y * img.largeur() + x) * 4;
      s += glm::dvec3(q[0], q[1], q[2]);
    }
  return s / static_cast<double>(taille.x * taille.y);
}

}  // namespace

TEST(GestesImages, RectangleTraceEtFondu) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  std::filesystem::create_directories("captures");
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  {
    moteur::Fenetre fenetre;
    moteur::OptionsFenetre o;
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    moteur::Arbre arbre;
    jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre);
    ASSERT_NE(p, nullptr);
    p->interface()->_t_aide = 100.0;  // l'aide de départ déjà effacée
    arbre.regler_pause(true);
    // Trois chars sur la route, la caméra au-dessus.
    const double x = -520.0 * p->terrain()->E;
    std::vector<jeu::Unite*> chars;
    for (int i = 0; i < 3; ++i) {
      const float ux = static_cast<float>(x) + 22.0f * static_cast<float>(i);
      const float uz = static_cast<float>(p->terrain()->route_z(ux));
      chars.push_back(p->_nouvelle("bastion", jeu::Unite::ARVEL, {ux, p->terrain()->hauteur(ux, uz), uz}, 0.0));
    }
    p->cam()->distance = p->cam()->distance_voulue = 180.0;
    p->cam()->centrer_sur(chars[1]->position(), true);
    jeu::Gestes& g = *p->gestes();
    auto capturer = [&](const std::string& nom, int avant = 3) {
      arbre.executer_images(avant, 1.0 / 60.0);
      return essais::capturer_png(arbre, fenetre, "captures/gestes_" + nom + ".png");
    };
    auto fond = capturer("repos");
    ASSERT_NE(fond, nullptr);

    // 1. Rectangle de sélection tiré autour des chars, bouton gauche tenu.
    const glm::vec2 a = *g.position_ecran(*chars[0]), c = *g.position_ecran(*chars[2]);
    const glm::vec2 coin = glm::min(a, c) - glm::vec2(60.0f, 50.0f), fin = glm::max(a, c) + glm::vec2(60.0f, 50.0f);
    arbre.injecter(Evenement::clic(coin, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(Evenement::mouvement(fin, fin - coin, moteur::MASQUE_GAUCHE));
    auto rect = capturer("rectangle");
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(g.retour->boite_visible());
    // Le bord de la boîte, bleu pâle à 90 % : plus clair et plus bleu que le sol dessous.
    const glm::ivec2 bord{static_cast<int>(coin.x) - 1, static_cast<int>((coin.y + fin.y) * 0.5f) - 20};
    const glm::dvec3 b0 = moyenne(*fond, bord, {3, 40}), b1 = moyenne(*rect, bord, {3, 40});
    EXPECT_GT(b1.z, b0.z + 60.0) << "bord de la boîte";
    arbre.injecter(Evenement::clic(fin, moteur::BOUTON_GAUCHE, false, 0));
    arbre.executer_images(2, 1.0 / 60.0);
    ASSERT_EQ(p->selection().size(), 3u);

    // 2. Trajet au bouton droit, en cours : une courbe vers le bas de l'écran.
    std::vector<glm::vec2> pts;
    const glm::vec2 depart = *g.position_ecran(*chars[1]);
    for (int i = 0; i <= 30; ++i) {
      const float t = static_cast<float>(i) / 30.0f;
      pts.push_back(depart + glm::vec2(380.0f * t, 40.0f + 220.0f * t * t));
    }
    arbre.injecter(Evenement::clic(pts.front(), moteur::BOUTON_DROIT, true, moteur::MASQUE_DROIT));
    for (std::size_t i = 1; i < pts.size(); ++i)
      arbre.injecter(Evenement::mouvement(pts[i], pts[i] - pts[i - 1], moteur::MASQUE_DROIT));
    auto trace = capturer("trace");
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(g._d_trace);
    // Près du bout le plus récent, le trait bleu clair additif éclaire nettement le sol (pris juste
    // au-dessus de la boîte de faction du coin bas droit, que le tracé passe dessous).
    const glm::ivec2 bout = glm::ivec2(pts[24]) - glm::ivec2(3);
    const glm::dvec3 t0 = moyenne(*fond, bout, {6, 6}), t1 = moyenne(*trace, bout, {6, 6});
    EXPECT_GT(t1.z, t0.z + 80.0) << "trace";

    // 3. Relâché : l'ordre part et son trait au sol s'affiche ; la trace s'efface en 0,3 s.
    EXPECT_EQ(g.couleur_trace, jeu::Gestes::COUL_TRAJET);
    arbre.injecter(Evenement::clic(pts.back(), moteur::BOUTON_DROIT, false, 0));
    // Le pointeur revient au milieu : au bord de l'écran, la caméra défilerait.
    arbre.injecter(Evenement::mouvement({640.0f, 360.0f}, {0.0f, 0.0f}, 0));
    auto ordre = capturer("ordre", 9);
    ASSERT_NE(ordre, nullptr);
    EXPECT_GT(g.opacite_trace, 0.2);
    EXPECT_LT(g.opacite_trace, 0.8);
    EXPECT_EQ(chars[0]->ordre(), "trajet");
    arbre.executer_images(30, 1.0 / 60.0);
    EXPECT_TRUE(g.trace_affichee.empty());

    // 4. Un lasso au doigt autour des chars (sans trait au sol) : en cours, puis à mi-fondu.
    p->selectionner({});
    const glm::vec2 m = *g.position_ecran(*chars[1]);
    std::vector<glm::vec2> boucle;
    for (int i = 0; i <= 32; ++i) {
      const float an = 6.2832f * static_cast<float>(i) / 32.0f;
      boucle.push_back(m + glm::vec2(120.0f * std::cos(an), 150.0f * std::sin(an)));
    }
    arbre.injecter(Evenement::doigt_pose(0, boucle.front(), true));
    arbre.executer_images(30, 1.0 / 60.0);  // appui long : la trace commence
    for (std::size_t i = 1; i < boucle.size(); ++i)
      arbre.injecter(Evenement::doigt_glisse(0, boucle[i], boucle[i] - boucle[i - 1]));
    auto lasso = capturer("lasso");
    ASSERT_NE(lasso, nullptr);
    arbre.injecter(Evenement::doigt_pose(0, boucle.back(), false));
    auto fondu = capturer("fondu", 9);
    ASSERT_NE(fondu, nullptr);
    EXPECT_GT(g.opacite_trace, 0.3);
    EXPECT_LT(g.opacite_trace, 0.8);
    // Un morceau ancien du lasso (rampe d'opacité vers 15 %), blanc : à mi-fondu, entre le sol nu et
    // la trace pleine (le bout récent, lui, sature en addition).
    const glm::ivec2 q = glm::ivec2(boucle[8]) - glm::ivec2(3);
    const double l0 = glm::dot(moyenne(*fond, q, {6, 6}), glm::dvec3(1.0)),
                 l1 = glm::dot(moyenne(*lasso, q, {6, 6}), glm::dvec3(1.0)),
                 l2 = glm::dot(moyenne(*fondu, q, {6, 6}), glm::dvec3(1.0));
    EXPECT_GT(l1, l0 + 100.0) << "lasso";
    EXPECT_GT(l2, l0 + 30.0) << "fondu";
    EXPECT_LT(l2, l1 - 30.0) << "fondu";
    EXPECT_GE(p->selection().size(), 3u);  // les trois chars et ce qui se trouve dans la boucle
    arbre.regler_affichage(nullptr);
  }
  moteur::Horloges::desactiver_virtuel();
  moteur::Arguments::definir(std::vector<std::string>{});
}
