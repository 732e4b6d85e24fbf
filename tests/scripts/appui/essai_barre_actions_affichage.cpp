// Images de la barre d'actions du coin bas droit pour chaque sorte de sélection, à la plus petite
// fenêtre acceptée (1280 × 720) et en image forcée 1920 × 1080 : rien de coupé par le bord, rien sur
// la minicarte, le panneau de la sélection, la colonne des consignes ou la rangée « Tout / Aucune ».
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/identite.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/combat/acces_essai.h"

namespace {

using jeu::Unite;

// Both axes must overlap, and the comparisons are strict, so rectangles that only share an edge do
// not touch: one ending at x = 300 and another starting at x = 300 give false.
bool se_touchent(const moteur::Rect2D& a, const moteur::Rect2D& b) {
  return a.position.x < b.fin().x && b.position.x < a.fin().x && a.position.y < b.fin().y && b.position.y < a.fin().y;
}

// `nom` goes into the capture's file name and the failure messages; each entry of `types` creates
// one unit, so a repeated name such as "fusiliers" gives two of them.
struct Sorte {
  const char* nom;
  std::vector<const char*> types;
};

}  // namespace

TEST(BarreActionsImages, ChaqueSorteDeSelection) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  // The player's faction is static state that each pass overwrites, so its value is kept here and
  // put back at the end.
  const std::string avant = jeu::Factions::joueur;
  const std::vector<Sorte> sortes = {
      {"infanterie", {"fusiliers", "fusiliers"}},
      {"sapeurs", {"sapeurs"}},
      {"taupe", {"taupe"}},
      {"chars", {"bastion", "lancier"}},
      {"eclaireurs", {"eclaireurs"}},
      {"reconnaissance", {"furet", "chacal"}},
      {"drone", {"grive"}},
      {"artillerie", {"grele", "pilon"}},
      {"forces_speciales", {"ombres"}},
      {"tout", {"fusiliers", "sapeurs", "taupe", "bastion", "eclaireurs", "furet", "grive", "grele", "pilon", "ombres"}},
  };
  for (const glm::ivec2 taille : {jeu::Identite::FENETRE_MIN, glm::ivec2{1920, 1080}}) {
    std::vector<std::string> options{"--partie-rapide"};
    // Only the larger size asks for a forced render; the 1280 pass runs with the quick battle
    // option alone. The list is rebuilt on each pass, so neither size inherits the other's
    // options.
    if (taille.x != 1280) options.insert(options.end(), {"--rendu", "1920x1080"});
    moteur::Arguments::definir(options);
    // The tree lives for one pass only, so the pointers taken from it below must not be kept for
    // the next size.
    moteur::Arbre arbre;
    jeu::Factions::joueur = "arvel";
    jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre);
    ASSERT_NE(p, nullptr);
    // With the rules and firing off on both sides, no shot or end of battle can disturb the
    // selection while frames run.
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    jeu::Interface& h = *p->interface();
    h._t_aide = 100.0;
    arbre.executer_images(2, 1.0 / 60.0);
    jeu::BarreActions* c = h.barre_actions.get();
    ASSERT_TRUE(c && c->btn_tir);
    // The row is reached as the parent of the fire button. The cast gives null if that parent is
    // not a control, which the next check catches. The pointer then serves for every selection of
    // this pass.
    const auto* rangee = dynamic_cast<const moteur::Controle*>(c->btn_tir->parent());
    ASSERT_NE(rangee, nullptr);
    // Les unités de l'essai, sur la route à l'écart des autres.
    const float x0 = static_cast<float>(-300.0 * p->terrain()->E);
    const float z0 = static_cast<float>(p->terrain()->route_z(x0));
    auto& cam = *p->cam();
    // Current and wanted values are set together so that the camera has no gap left to close
    // between captures. The 40 m offset aims near the middle of a full line of units, which spans
    // 70 m.
    cam.cible = cam.cible_voulue = {x0 + 40.0f, p->terrain()->hauteur(x0 + 40.0f, z0), z0};
    cam.distance = cam.distance_voulue = 220.0;
    cam.placer_vue();
    const std::string suffixe = "_" + std::to_string(taille.x);
    for (const Sorte& s : sortes) {
      std::vector<Unite*> sel;
      for (std::size_t i = 0; i < s.types.size(); ++i) {
        // Units stand six to a line, 14 m apart. In the ten-unit selection, index 7 lands at x0 +
        // 14, z0 + 14.
        const float x = x0 + 14.0f * static_cast<float>(i % 6), z = z0 + 14.0f * static_cast<float>(i / 6);
        Unite* u = p->_nouvelle(s.types[i], Unite::ARVEL, {x, p->terrain()->hauteur(x, z), z}, 0.0);
        if (u->type == "ombres") jeu::AccesEssai::deguise(*u) = true;
        sel.push_back(u);
      }
      p->selectionner(sel);
      // The order matters: select, let frames run so the interface can follow the new selection,
      // capture, then measure the same state.
      arbre.executer_images(3, 1.0 / 60.0);
      const std::string chemin = std::string("captures/barre_") + s.nom + suffixe + ".png";
      auto img = essais::capturer_png(arbre, fenetre, chemin);
      ASSERT_NE(img, nullptr) << chemin;
      // In the second pass this also shows that the forced render took effect, since the image
      // must be 1920 wide.
      EXPECT_EQ(img->largeur(), taille.x) << chemin;
      // La rangée montrée, entière dans l'image, à l'écart des autres panneaux du bas.
      ASSERT_TRUE(rangee->visible()) << s.nom;
      const moteur::Rect2D r = rangee->rect_global();
      EXPECT_GE(r.position.x, 0.0f) << s.nom;
      EXPECT_GE(r.position.y, 0.0f) << s.nom;
      EXPECT_LE(r.fin().x, static_cast<float>(taille.x)) << s.nom;
      EXPECT_LE(r.fin().y, static_cast<float>(taille.y)) << s.nom;
      // The casts give the list a single element type, which the braces need because the members
      // are of different classes.
      for (const moteur::Controle* autre :
           {static_cast<const moteur::Controle*>(h.radar.get()), static_cast<const moteur::Controle*>(h.panneau_sel.get()),
            static_cast<const moteur::Controle*>(h.boite_consignes.get()),
            static_cast<const moteur::Controle*>(h.boite_missions.get()),
            static_cast<const moteur::Controle*>(h.rangee_selection.get())}) {
        // An absent or hidden panel covers nothing on screen, so its rectangle is not compared.
        if (autre && autre->visible_dans_arbre()) {
          EXPECT_FALSE(se_touchent(r, autre->rect_global())) << s.nom << " touche " << autre->nom() << " : rangée (" << r.position.x << ", " << r.position.y << ", "
                                                    << r.fin().x << ", " << r.fin().y << "), panneau ("
                                                    << autre->rect_global().position.x << ", "
                                                    << autre->rect_global().position.y << ", "
                                                    << autre->rect_global().fin().x << ", "
                                                    << autre->rect_global().fin().y << ")";
        }
      }
      // La boîte de faction sous la rangée : entière, à l'écart de la rangée, de la minicarte, du panneau
      // de la sélection, de la barre de compagnie et de « Tout / Aucune ».
      const moteur::Controle* boite = h.barre_actions ? h.barre_actions->boite.get() : nullptr;
      ASSERT_TRUE(boite && boite->visible()) << s.nom;
      const moteur::Rect2D b = boite->rect_global();
      EXPECT_GE(b.position.x, 0.0f) << s.nom;
      EXPECT_LE(b.fin().x, static_cast<float>(taille.x)) << s.nom;
      EXPECT_LE(b.fin().y, static_cast<float>(taille.y)) << s.nom;
      EXPECT_FALSE(se_touchent(b, r)) << s.nom << " : la boîte de faction touche la rangée";
      // This list differs from the row's: the company bar is checked, while the orders and
      // missions boxes are not.
      for (const moteur::Controle* autre :
           {static_cast<const moteur::Controle*>(h.radar.get()), static_cast<const moteur::Controle*>(h.panneau_sel.get()),
            static_cast<const moteur::Controle*>(h.barre_compagnie.get()),
            static_cast<const moteur::Controle*>(h.rangee_selection.get())}) {
        if (autre && autre->visible_dans_arbre()) {
          EXPECT_FALSE(se_touchent(b, autre->rect_global())) << s.nom << " : la boîte de faction touche " << autre->nom();
        }
      }
      // The next selection is created on the same spots, so these units must leave first; the
      // selection is then emptied so that it starts from nothing.
      for (Unite* u : sel) p->retirer_unite(u);
      p->selectionner({});
    }
  }
  // The faction and the arguments outlive this test within the process, so both are reset for the
  // tests that follow.
  jeu::Factions::joueur = avant;
  moteur::Arguments::definir(std::vector<std::string>{});
}
