// Images d'une expédition (pilote hors écran, 1280×720) : la confirmation du retrait, le bandeau
// d'absence après une fenêtre quittée, le panneau des renforts et des convois pendant une visite de la
// base, et l'écran de fin d'une bataille de campagne avec son texte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Pixels proches d'une couleur (composantes 0..255, écart toléré).
int pixels_proches(const moteur::Image& im, int r, int g, int b, int ecart) {
  // Each channel is compared on its own and the bytes are promoted to int, so the differences can
  // be negative instead of wrapping round.
  return essais::compter_pixels(im, [&](const std::uint8_t* p) {
    return std::abs(p[0] - r) <= ecart && std::abs(p[1] - g) <= ecart && std::abs(p[2] - b) <= ecart;
  });
}

// Redirects the user folder for the lifetime of the object, so the campaign saved by the test does
// not touch the real one.
struct Dossier {
  std::string chemin;
  Dossier() {
    const char* home = std::getenv("HOME");
    chemin = (std::filesystem::path(home ? home : "/tmp") / "kervo-expedition-images").string();
    // Leftovers from an interrupted run would otherwise be read as an existing save.
    std::filesystem::remove_all(chemin);
    std::filesystem::create_directories(chemin);
    moteur::Fichiers::regler_dossier_utilisateur(chemin);
  }
  ~Dossier() {
    moteur::Fichiers::regler_dossier_utilisateur("");
    // The error_code overload reports a failed deletion without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(chemin, ec);
  }
};

}  // namespace

TEST(ExpeditionImages, RetraitAbsenceRenfortsEtFinDeCampagne) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  // Declared before the tree, hence destroyed after it: the folder still exists while the tree is
  // being torn down. The same goes for the window.
  Dossier dossier;
  moteur::Arguments::definir(std::vector<std::string>{});
  moteur::Arbre arbre;
  arbre.regler_affichage(&fenetre);
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  arbre.executer_images(1, 1.0 / 60.0);
  jeu::Campagne& c = *arbre.service<jeu::Campagne>();
  c.pret = true;
  c.nouvelle_base("arvel");
  // Empties the cells of the new base, leaving room for the four units that the test places
  // itself.
  for (auto& [cat, cases] : c.grille) std::fill(cases.begin(), cases.end(), 0);
  for (const char* t : {"bastion", "bastion", "furet", "fusiliers"}) ASSERT_TRUE(c.placer(c._nouvelle_unite(t).id));
  for (const char* t : {"furet", "chacal", "bastion"}) c._nouvelle_unite(t);  // la réserve
  ASSERT_TRUE(c.envoyer_expedition());
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->expedition());
  p->activer_regles(false);
  jeu::Interface& h = *p->interface();
  h._t_aide = 100.0;
  // Runs three frames before capturing, so that the latest change has reached the screen. It
  // leaves a PNG under captures/ and returns the image, or null, which each caller checks.
  auto capturer = [&](const std::string& nom) {
    arbre.executer_images(3, 1.0 / 60.0);
    return essais::capturer_png(arbre, fenetre, "captures/expedition_" + nom + ".png");
  };
  // Une unité hors du périmètre : la confirmation l'annonce abandonnée, en rouge clair.
  std::vector<jeu::Unite*> miennes;
  // Keeps the player's units that carry a campaign id, meaning those that came from the base.
  for (jeu::Unite* u : p->liste_unites())
    if (u->camp == 0 && u->id_campagne > 0) miennes.push_back(u);
  ASSERT_FALSE(miennes.empty());
  const glm::vec3 b = p->logistique()->camp(0).base_pos;
  // The height is sampled at the destination, 300 m along x, so the unit stands on the ground
  // there.
  miennes.back()->regler_position({b.x + 300.0f, p->terrain()->hauteur(b.x + 300.0f, b.z), b.z});
  h.demander_retrait();
  auto retrait = capturer("retrait");
  ASSERT_NE(retrait, nullptr);
  EXPECT_GT(pixels_proches(*retrait, 255, 179, 153, 40), 200);  // le texte rouge clair
  // Hidden so that it does not cover the next capture.
  h.panneau_confirmer->cacher();

  // La fenêtre quittée depuis 55 s : le bandeau ambre compte 1:05.
  arbre.notifier(moteur::Notification::focus_perdu);
  moteur::Horloges::decaler_unix(55.0);
  auto absence = capturer("absence");
  ASSERT_NE(absence, nullptr);
  EXPECT_TRUE(h.bandeau_grace->visible());
  // 120 s of grace minus 55 leaves 1:05; matching only "1:0" tolerates the few real seconds spent
  // drawing.
  EXPECT_NE(h.lbl_grace->texte().find("1:0"), std::string::npos);
  EXPECT_GT(pixels_proches(*absence, 89, 56, 8, 25), 2000);  // le fond brun du bandeau
  arbre.notifier(moteur::Notification::focus_gagne);
  EXPECT_FALSE(p->fini());

  // Visite de la base : un renfort poussé, un convoi vers l'arrière en route, le panneau ouvert.
  auto v = std::make_shared<jeu::Convoi>();
  // Built by hand instead of waiting for a departure: starting now with 80 s planned gives the
  // 1:20 expected in the text, and 42.0 gives "42 ressources".
  v->sens = "arriere";
  v->etat = "route";
  v->nb = 2;
  v->cargaison.ressources = 42.0;
  v->duree_prevue = 80.0;
  v->debut = p->temps();
  p->logistique()->camp(0).convois.push_back(v);
  p->visiter_base();
  arbre.executer_images(2, 1.0 / 60.0);
  auto* base = dynamic_cast<jeu::BaseArriere*>(arbre.ecran_courant());
  ASSERT_NE(base, nullptr);
  base->ouvrir_renforts();
  ASSERT_FALSE(base->renfort_boutons().empty());
  // Any reserve unit will do, so the first key is taken.
  base->pousser(base->renfort_boutons().begin()->first);
  auto renforts = capturer("visite_renforts");
  ASSERT_NE(renforts, nullptr);
  EXPECT_TRUE(base->panneau_renforts()->visible());
  EXPECT_NE(base->texte_convois().find("← vers l'arrière : 42 ressources · arrivée dans 1:20"), std::string::npos)
      << base->texte_convois();
  EXPECT_NE(base->texte_convois().find("En attente du prochain convoi : "), std::string::npos);
  base->retour_combat();
  arbre.executer_images(2, 1.0 / 60.0);
  // The very same object must come back: the visit suspends the battle and does not recreate it.
  ASSERT_EQ(arbre.ecran_courant(), p);
  // The window is detached for this transition, which needs no image. From here p must not be used
  // until it is assigned again.
  arbre.regler_affichage(nullptr);
  arbre.changer_ecran("base_arriere");
  arbre.executer_images(1, 1.0 / 60.0);
  // With the expedition cleared and the mode reset, the next battle screen opens for the campaign
  // ticket.
  c.expedition = {};
  c.mode = "rapide";

  // Une bataille de campagne finie, avec le texte envoyé au serveur.
  arbre.regler_affichage(&fenetre);
  // The ticket must be in place before the screen changes, since the battle is opened from it.
  arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
  p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->bataille_campagne());
  p->interface()->_t_aide = 100.0;
  p->terminer(jeu::Unite::ARVEL, "Toutes les unités ennemies sont détruites");
  auto fin = capturer("fin_campagne");
  ASSERT_NE(fin, nullptr);
  EXPECT_TRUE(p->interface()->lbl_fin_bilan->visible());
  EXPECT_NE(p->interface()->lbl_fin_bilan->texte().find("Le serveur n'a pas retenu ce résultat"), std::string::npos);
  EXPECT_EQ(p->interface()->btn_fin_base->texte(), "Retour à la campagne");
  arbre.regler_affichage(nullptr);
}
