// L'écran du commandement dessiné sur le pilote « offscreen », en 1280×720 et 1920×1080 : hors ligne (la
// carte) et en ligne sans serveur (le message du serveur injoignable). Rien ne sort de la fenêtre, la bande
// des onglets tient dans la colonne, rien ne se chevauche ; les images vont dans « captures_commandement ».
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/commun/ecran_jeu_affichage.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"

namespace {

using moteur::Rect2D;

// Containment with half a unit of tolerance on each of the four edges, so a rounding difference in
// the layout does not fail the test: against a window starting at 0, a left edge at -0.4 passes
// and one at -0.6 fails.
bool dedans(const Rect2D& petit, const Rect2D& grand) {
  const float e = 0.5f;
  return petit.position.x >= grand.position.x - e && petit.position.y >= grand.position.y - e &&
         petit.position.x + petit.taille.x <= grand.position.x + grand.taille.x + e &&
         petit.position.y + petit.taille.y <= grand.position.y + grand.taille.y + e;
}

TEST(EcranCommandementImages, CadreEntierAuxDeuxTailles) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
  const std::filesystem::path dossier = std::filesystem::current_path() / "captures_commandement";
  // Images from an earlier run must go first, otherwise the existence check after the capture
  // could be satisfied by an old file.
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  for (const glm::ivec2 taille : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
    for (const bool en_ligne : {false, true}) {
      const std::string rendu = std::to_string(taille.x) + "x" + std::to_string(taille.y);
      essais::EcranJeuAffichage jeu_ouvert;
      ASSERT_TRUE(jeu_ouvert.ouvrir(taille)) << jeu_ouvert.erreur;
      moteur::Fenetre& fenetre = jeu_ouvert.fenetre;
      moteur::Arbre& arbre = jeu_ouvert.arbre;
      auto* r = arbre.service<jeu::Reseau>();
      auto* cmd = arbre.service<jeu::Commandement>();
      r->mode = en_ligne ? "en_ligne" : "hors_ligne";
      r->adresse = "https://127.0.0.1:1";  // personne n'écoute : la lecture échoue tout de suite
      cmd->disponible = true;
      cmd->ouvrir_ecran("base_arriere", "marche");
      moteur::Lien<jeu::EcranCommandement> e;
      // At most 600 steps of 0.016 s, about 9.6 s of game time. The screen is looked up again
      // until it is found, because it may become current only some frames after the request.
      for (int i = 0; i < 600 && !(e && e->pret); ++i) {
        arbre.image(0.016);
        if (!e) e = dynamic_cast<jeu::EcranCommandement*>(arbre.ecran_courant());
      }
      ASSERT_TRUE(e && e->pret) << rendu;
      for (int i = 0; i < 3; ++i) arbre.image(0.016);
      // The scale is taken from the height, with 720 as the unit: 720 gives 1.0 and 1080 gives
      // 1.5.
      EXPECT_FLOAT_EQ(e->echelle_ui, static_cast<float>(taille.y) / 720.0f);

      const Rect2D fen{{0.0f, 0.0f}, glm::vec2(taille)};
      const Rect2D haut = e->ligne_haut->rect_global();
      const Rect2D bande = dynamic_cast<moteur::Controle*>(e->trouver_descendant("Onglets"))->rect_global();
      const Rect2D defile = e->defile->rect_global();
      const Rect2D message = e->ligne_message->rect_global();
      for (const Rect2D& x : {haut, bande, defile, message}) EXPECT_TRUE(dedans(x, fen)) << rendu;
      // Neighbours are compared two by two, bottom edge against next top edge. The three checks in
      // a row establish the order header, tabs, scrolling area, message, and so the absence of
      // overlap.
      EXPECT_LE(haut.position.y + haut.taille.y, bande.position.y + 0.5f) << rendu;
      EXPECT_LE(bande.position.y + bande.taille.y, defile.position.y + 0.5f) << rendu;
      EXPECT_LE(defile.position.y + defile.taille.y, message.position.y + 0.5f) << rendu;
      for (const char* nom : {"BoutonRetour", "Onglet_carriere", "Onglet_marche", "Onglet_progression",
                              "Onglet_scores", "Onglet_menaces"}) {
        auto* b = dynamic_cast<moteur::Bouton*>(e->trouver_descendant(nom));
        ASSERT_NE(b, nullptr) << nom;
        // The return button is held to the same strip as the tabs, so it has to fit in that column
        // with them.
        EXPECT_TRUE(dedans(b->rect_global(), bande)) << nom << " " << rendu;
      }
      // An assertion that stops the test, since the next line takes child 0 and measures it.
      ASSERT_GT(e->contenu->nombre_enfants(), 0u);
      const auto* premier = dynamic_cast<moteur::Controle*>(e->contenu->enfant(0));
      EXPECT_LE(premier->rect_global().taille.x, defile.taille.x + 0.5f) << "le contenu tient en largeur";
      // Online only the prefix is compared, because the rest of the text depends on how the
      // connection failed; offline the message is a constant and is compared whole.
      if (en_ligne)
        EXPECT_EQ(e->ligne_message->texte().rfind("Serveur : ", 0), 0u) << e->ligne_message->texte();
      else
        EXPECT_EQ(e->ligne_message->texte(), jeu::EcranCommandement::MESSAGE_HORS_LIGNE);

      const std::string png = (dossier / ((en_ligne ? "en_ligne_" : "hors_ligne_") + rendu + ".png")).string();
      // The capture concerns a coming frame, so the result becomes ready only if frames keep
      // running; the loop below allows ten of them.
      auto f = fenetre.capturer_png_suivante(png);
      for (int i = 0; i < 10 && !f.pret(); ++i) arbre.image(0.016);
      EXPECT_TRUE(std::filesystem::exists(png)) << png;
      // The display is detached from the tree while both are still alive: jeu_ouvert is destroyed
      // at the end of this iteration.
      arbre.regler_affichage(nullptr);
    }
  }
  // The arguments are set through a static call and outlast this test, so it ends with the program
  // name alone.
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

}  // namespace
