// Images des panneaux de la bataille par-dessus la carte (pilote hors écran, 1280×720 et rendu forcé
// 1920×1080) : l'aide de départ à côté de la boîte de faction, les symboles de carte vus de loin sous
// les panneaux et le fil des messages, et une sélection faite dès la première image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

TEST(PanneauxImages, AideSymbolesEtSelectionDeLaPremiereImage) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  for (const bool grand : {false, true}) {
    SCOPED_TRACE(grand);
    std::vector<std::string> options{"--partie-rapide"};
    if (grand) options.insert(options.end(), {"--rendu", "1920x1080"});
    moteur::Arguments::definir(options);
    const std::string suffixe = grand ? "_1920" : "_1280";
    const float e = grand ? 1.5f : 1.0f;
    const glm::vec2 vue = grand ? glm::vec2(1920, 1080) : glm::vec2(1280, 720);
    moteur::Arbre arbre;
    auto* p = essais::ouvrir_bataille(arbre, fenetre);
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    jeu::Interface& h = *p->interface();
    auto capturer = [&](const std::string& nom) {
      const std::string chemin = "captures/panneaux_" + nom + suffixe + ".png";
      auto img = essais::capturer_png(arbre, fenetre, chemin);
      EXPECT_NE(img, nullptr) << chemin;
      return img;
    };
    // 1. Dès la première image : un rectangle tiré sur cinq unités du joueur au milieu de l'écran.
    {
      const moteur::Camera3D& cam = *p->cam()->camera;
      std::vector<glm::vec2> points;
      for (jeu::Unite* u : p->liste_unites())
        if (u->camp == p->joueur() && u->vivant && !u->est_fixe() && !cam.derriere(u->position()))
          points.push_back(cam.projeter(u->position()));
      ASSERT_GE(points.size(), 5u);
      const glm::vec2 milieu = 0.5f * vue;
      std::sort(points.begin(), points.end(),
                [&](glm::vec2 x, glm::vec2 y) { return glm::length(x - milieu) < glm::length(y - milieu); });
      glm::vec2 a = points[0], c = points[0];
      for (std::size_t i = 1; i < 5; ++i) {
        a = glm::min(a, points[i]);
        c = glm::max(c, points[i]);
      }
      a -= glm::vec2(10.0f);
      c += glm::vec2(10.0f);
      arbre.injecter(moteur::Evenement::clic(a, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
      arbre.injecter(moteur::Evenement::mouvement(c, c - a, moteur::MASQUE_GAUCHE));
      arbre.injecter(moteur::Evenement::clic(c, moteur::BOUTON_GAUCHE, false, 0));
    }
    arbre.executer_images(3, 1.0 / 60.0);
    ASSERT_GE(p->selection().size(), 2u);
    auto premiere = capturer("premiere_image");
    ASSERT_NE(premiere, nullptr);
    {
      const moteur::Rect2D i = h.barre_actions->rangee->rect_global().intersection(h.panneau_sel->rect_global());
      EXPECT_FALSE(i.taille.x > 0.5f && i.taille.y > 0.5f) << "les cartes passent sous la barre d'actions";
    }
    // 2. L'aide de départ, toujours là, sans sélection.
    p->selectionner({});
    arbre.executer_images(3, 1.0 / 60.0);
    ASSERT_TRUE(h.aide->visible());
    auto aide = capturer("aide");
    ASSERT_NE(aide, nullptr);
    const moteur::Rect2D ra = h.aide->rect_global(), rb = h.barre_actions->boite->rect_global();
    const moteur::Rect2D i = ra.intersection(rb);
    EXPECT_FALSE(i.taille.x > 0.5f && i.taille.y > 0.5f) << "l'aide passe sous la boîte de faction";
    // 3. De loin, l'aide effacée : les symboles des unités, deux messages, une sélection.
    h._t_aide = 100.0;
    glm::vec3 centre{0.0f};
    int n = 0;
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == p->joueur() && u->vivant && !u->est_fixe()) {
        centre += u->position();
        ++n;
      }
    ASSERT_GT(n, 0);
    centre /= static_cast<float>(n);
    // La caméra placée pour que le centre des unités tombe au point d'écran voulu (pixels) ; sa cible
    // posée sans la borne de la carte (les unités sont près de son bord).
    auto viser = [&](glm::vec3 c) {
      p->cam()->cible = p->cam()->cible_voulue = c;
      p->cam()->placer_vue();
      return p->cam()->camera->projeter(centre);
    };
    auto amener = [&](glm::vec2 voulu) {
      p->cam()->distance = p->cam()->distance_voulue = 650.0;
      glm::vec3 cible = centre;
      for (int i = 0; i < 6; ++i) {
        const glm::vec2 s0 = viser(cible);
        const glm::vec2 sx = (viser(cible + glm::vec3(10.0f, 0.0f, 0.0f)) - s0) / 10.0f;
        const glm::vec2 sz = (viser(cible + glm::vec3(0.0f, 0.0f, 10.0f)) - s0) / 10.0f;
        const glm::mat2 j(sx, sz);
        if (std::abs(glm::determinant(j)) < 1e-6f) break;
        const glm::vec2 d = glm::inverse(j) * (voulu - s0);
        cible += glm::vec3(d.x, 0.0f, d.y);
      }
      const glm::vec2 s = viser(cible);
      EXPECT_LT(glm::length(s - voulu), 20.0f) << s.x << " " << s.y;
    };
    std::vector<jeu::Unite*> sel;
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == p->joueur() && u->vivant && (u->type == "fusiliers" || u->type == "bastion")) sel.push_back(u);
    // Sous le fil des messages, en haut au centre.
    amener({0.5f * vue.x, 150.0f * e});
    h.message("Consigne : tenir la zone (3 unités)", {0.6f, 1.0f, 0.65f});
    h.message("Départ de coups ennemi localisé (écoute, à 34 m près)", {1.0f, 0.7f, 0.4f});
    arbre.executer_images(3, 1.0 / 60.0);
    auto fil = capturer("sous_le_fil");
    ASSERT_NE(fil, nullptr);
    // Des symboles autour du fil, aucun sous ses messages.
    EXPECT_GT(h.symboles_dessines, 0);
    EXPECT_GT(h.marques_sous_panneaux, 0);
    // Sous les panneaux du bas : cartes de la sélection, barre d'actions.
    p->selectionner(sel);
    amener({0.45f * vue.x, vue.y - 130.0f * e});
    arbre.executer_images(3, 1.0 / 60.0);
    auto bas = capturer("sous_les_panneaux");
    ASSERT_NE(bas, nullptr);
    EXPECT_GT(h.marques_sous_panneaux, 0);
    arbre.regler_affichage(nullptr);
  }
  moteur::Arguments::definir(std::vector<std::string>{});
}
