// Interface de bataille sans affichage : rangée de commandes par genre de bataille, légende du
// calque, pause et vitesse, fil des messages, confirmations, absence, écran de fin, sélection,
// consignes et missions, panneau logistique, part de l'écran libre.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <algorithm>
#include <string>
#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/appui/capacites.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::Interface;
using jeu::Principal;
using jeu::Unite;

// Checks the battle interface with no window by reading back the text, visibility, colour and
// rectangle of its widgets. A test opens a battle of a given genre, changes its state through
// fields, AccesEssai, button activation or injected events, then runs images so that queued orders
// execute and the panels refresh. Rectangles mean something once the layout has been computed, so
// tests that measure lay the tree out first. The last tests open their battle through another
// helper, essai::BatailleEssai, and work with the units already on the map, at several view sizes
// and interface scales.
enum class Genre { rapide, expedition, campagne };

// Une bataille ouverte sans affichage, du genre demandé.
struct Bataille {
  moteur::Arbre arbre;
  // Both pointers look into the tree above and own nothing: p is the current screen and hud its
  // interface. They stay null when the screen is not a Principal, which is why tests assert on hud
  // before touching either.
  Principal* p = nullptr;
  Interface* hud = nullptr;
  // Opens the battle in a fixed order: services and screens are registered and one image runs,
  // then the genre and the arguments are set, and then the screen changes. Genre and options have
  // to be in place before changer_ecran so that the battle finds them when it opens; the image
  // after it runs before ecran_courant is read.
  explicit Bataille(Genre g = Genre::rapide, std::vector<std::string> options = {}) {
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
    auto& c = *arbre.service<jeu::Campagne>();
    // An expedition is a state of the Campagne service, while a campaign battle is a ticket placed
    // on the Theatre node. A quick battle touches neither and keeps what the services start with.
    if (g == Genre::expedition) {
      c.mode = "expedition";
      c.expedition.active = true;
    } else if (g == Genre::campagne) {
      arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
    }
    moteur::Arguments::definir(std::move(options));
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<Principal*>(arbre.ecran_courant());
    hud = p ? p->interface().get() : nullptr;
    // Les essais de l'interface posent leurs propres unités : les règles de victoire n'y jouent pas.
    if (p) p->activer_regles(false);
  }
  // The arguments are set through a static call and so outlive this object. Emptying them here
  // keeps options such as a forced render size from leaking into the next battle opened by the
  // same process.
  ~Bataille() {
    moteur::Arguments::definir(std::vector<std::string>{});
  }
  // Une image d'un pas : les ordres soumis s'exécutent.
  void pas() { arbre.executer_images(1, 1.0 / 60.0); }
  // Creates the unit under the screen, then adds it to the battle's unit list by hand through
  // AccesEssai, since creating the node is not the same as registering it. Without a position
  // units stack at the origin, which is fine for tests on texts and counts; tests about distance
  // pass their own. The returned pointer is not owned.
  Unite* unite(const std::string& type, int camp = Unite::ARVEL, glm::vec3 pos = {0.0f, 0.0f, 0.0f}) {
    auto* u = p->creer<Unite>();
    u->configurer(p, type, camp, pos, 0.0);
    jeu::AccesEssai(p).unites().push_back(u);
    return u;
  }
  void disposer() { moteur::GestionnaireUi::de(arbre).disposer_tout(); }
  // Un clic injecté au centre du contrôle, acheminé par l'image suivante.
  void cliquer(const moteur::Controle& c) {
    // The layout is computed first because the click point comes from the control's global
    // rectangle, which could otherwise date from before a panel opened or moved.
    disposer();
    const moteur::Rect2D r = c.rect_global();
    const glm::vec2 q = r.position + r.taille * 0.5f;
    // The pointer is moved onto the control before the press, and the release carries an empty
    // button mask, so the sequence matches that of a real mouse. Of the two images that follow,
    // the first delivers the events and the second leaves time for a submitted order and the
    // refreshed labels.
    arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
    arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, false, 0));
    pas();
    pas();
  }
};

// Les textes des enfants visibles d'un conteneur, dans l'ordre.
std::vector<std::string> textes(const moteur::Controle& c) {
  // Looks at direct children and skips hidden ones, so the result is what a player would read in
  // that row. Children that are neither button nor label, such as progress bars, add nothing, and
  // order follows the child order.
  std::vector<std::string> r;
  for (const moteur::Controle* e : c.enfants_controles()) {
    if (!e->visible()) continue;
    if (auto* b = dynamic_cast<const moteur::Bouton*>(e)) r.push_back(b->texte());
    if (auto* l = dynamic_cast<const moteur::Etiquette*>(e)) r.push_back(l->texte());
  }
  return r;
}

// Reads the message feed, one level deeper than textes: each visible child of the feed is a
// message box, and the text sits in a label inside it. The oldest message comes first, so back()
// is the latest one.
std::vector<std::string> fil(const Interface& h) {
  std::vector<std::string> r;
  for (const moteur::Controle* e : h.messages->enfants_controles())
    if (e->visible())
      for (const moteur::Controle* l : e->enfants_controles())
      if (auto* t = dynamic_cast<const moteur::Etiquette*>(l)) r.push_back(t->texte());
  return r;
}

}  // namespace

// La rangée du haut à droite suit le genre de bataille ; l'écran de fin aussi.
TEST(Interface, RangeeDeCommandesEtBoutonsDeFinParGenreDeBataille) {
  // rangee holds the expected labels of the top row and fin those of the end screen, both in
  // display order. Comparing whole lists also catches an extra button or a swapped pair.
  struct Cas {
    Genre genre;
    std::vector<std::string> rangee, fin;
  };
  const std::vector<Cas> cas = {
      {Genre::rapide, {"Terrain", "x2", "Pause", "Rejouer", "Base arrière"}, {"Rejouer", "Base arrière"}},
      {Genre::expedition,
       {"Terrain", "x2", "Pause", "Expédition", "Base arrière ⇄", "Quitter"},
       {"Retour à la base arrière"}},
      {Genre::campagne, {"Terrain", "x2", "Pause", "Bataille de campagne", "Campagne"}, {"Retour à la campagne"}},
  };
  for (const Cas& c : cas) {
    Bataille b(c.genre);
    ASSERT_NE(b.hud, nullptr);
    EXPECT_EQ(textes(*b.hud->rangee_commandes), c.rangee);
    // The end row is reached through the parent of its return button. That button keeps the node
    // name \"Retour\" in the three genres although its label changes, so it can be found by name
    // whatever the battle.
    const auto* rangee_fin = b.hud->btn_fin_base->parent_controle();
    EXPECT_EQ(textes(*rangee_fin), c.fin);
    EXPECT_EQ(b.hud->btn_fin_base->nom(), "Retour");
    EXPECT_EQ(b.hud->couche->ordre(), 10);
    // La quittance d'une expédition disparaît avec l'écran de fin.
    b.hud->fin(true, "Toutes les unités ennemies sont détruites");
    // The quit button is tested for null first because it need not exist in each genre; where it
    // does exist, the end screen must have hidden it.
    if (b.hud->btn_quitter) {
      EXPECT_FALSE(b.hud->btn_quitter->visible());
    }
  }
}

// The root is scaled, so its own size is the view divided by the scale. With the scale at 1.5, a
// view resized to 1500 by 900 must give a root of 1000 by 600. The resize takes one image and a
// layout pass before the size is read.
TEST(Interface, RacineALEchelleDeLInterfaceEtRecaleeAuRedimensionnement) {
  Bataille b(Genre::rapide, {"--rendu", "1920x1080"});
  ASSERT_NE(b.hud, nullptr);
  EXPECT_DOUBLE_EQ(b.p->echelle_ui(), 1.5);
  EXPECT_EQ(b.hud->racine->echelle(), glm::vec2(1.5f));
  b.disposer();
  const glm::vec2 vue = moteur::Controle::taille_vue_courante();
  EXPECT_NEAR(b.hud->racine->taille().x, vue.x / 1.5f, 0.01f);
  moteur::GestionnaireUi::de(b.arbre).regler_taille_vue({1500.0f, 900.0f});
  b.arbre.executer_images(1, 1.0 / 60.0);
  b.disposer();
  EXPECT_NEAR(b.hud->racine->taille().x, 1000.0f, 0.01f);
  EXPECT_NEAR(b.hud->racine->taille().y, 600.0f, 0.01f);
}

// Walks the legend through its states: nothing selected, drones, a ground unit whose overlay has
// no text yet, then one with a result. The first line of the last state explains the colours and
// the second is calque_texte as it stands.
TEST(Interface, LegendeDuCalqueDuTerrain) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  h.basculer_terrain();
  EXPECT_EQ(h.btn_terrain->texte(), "Terrain ✓");
  EXPECT_TRUE(h.lbl_terrain->visible());
  EXPECT_EQ(h.lbl_terrain->texte(), "Choisissez une unité au sol");
  // Writing the selection through AccesEssai goes round the usual selection call, so nothing
  // refreshes the legend by itself. _maj_terrain is called by hand after each change.
  jeu::AccesEssai(b.p).selection() = {b.unite("grive"), b.unite("grive")};
  h._maj_terrain();
  EXPECT_EQ(h.lbl_terrain->texte(), "Un drone ne se couvre pas");
  jeu::AccesEssai(b.p).selection() = {b.unite("bastion")};
  h._maj_terrain();
  EXPECT_EQ(h.lbl_terrain->texte(), "calcul…");
  b.p->champ_vue()->calque_texte = "2 menaces";
  h._maj_terrain();
  EXPECT_EQ(h.lbl_terrain->texte(), "vert : à couvert · rouge : à découvert\n2 menaces");
  h.basculer_terrain();
  EXPECT_EQ(h.btn_terrain->texte(), "Terrain");
  EXPECT_FALSE(h.lbl_terrain->visible());
  // Sans champ de vue, le bouton ne fait rien.
  b.p->champ_vue()->liberer();
  // The image lets the release of the view take effect before the button is tried again. The label
  // must then stay \"Terrain\" with no tick, since there is no overlay to show.
  b.arbre.executer_images(1, 1.0 / 60.0);
  h.basculer_terrain();
  EXPECT_EQ(h.btn_terrain->texte(), "Terrain");
}

// The speed button names the speed in force, not the one a press would give: the battle opens on
// \"x2\", and after one press the label reads \"x1\" while the tree's time scale is 1.0. The pause
// button does the reverse and names the action it offers.
TEST(Interface, PauseEtVitesseRelibellentLesBoutons) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  EXPECT_EQ(h.btn_pause->texte(), "Pause");
  EXPECT_EQ(h.btn_vitesse->texte(), "x2");
  h.btn_pause->activer();
  EXPECT_TRUE(b.arbre.pause());
  EXPECT_EQ(h.btn_pause->texte(), "Reprendre");
  EXPECT_EQ(h.btn_pause->taille_min().x, 124.0f);
  h.btn_pause->activer();
  EXPECT_FALSE(b.arbre.pause());
  EXPECT_EQ(h.btn_pause->texte(), "Pause");
  h.btn_vitesse->activer();
  EXPECT_EQ(h.btn_vitesse->texte(), "x1");
  EXPECT_DOUBLE_EQ(b.arbre.echelle_temps(), 1.0);
  h.btn_vitesse->activer();
  EXPECT_EQ(h.btn_vitesse->texte(), "x2");
  // Bataille finie : la pause est refusée, la vitesse change encore.
  jeu::AccesEssai(b.p).fini() = true;
  b.p->basculer_pause();
  EXPECT_FALSE(b.arbre.pause());
  b.p->changer_vitesse();
  EXPECT_EQ(h.btn_vitesse->texte(), "x1");
}

TEST(Interface, FilDesMessagesPlafonneOrdonneEtEffaceSurLHorlogeDeLImage) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  // Seuls les messages de l'essai passent au fil : les convois automatiques et l'adversaire restent à l'arrêt.
  b.p->logistique()->regler_mode(moteur::ModeTraitement::desactive);
  // The opposing side is stopped as well as the logistics because both can post messages, and the
  // checks below compare the feed with exact lists.
  b.p->ia()->regler_mode(moteur::ModeTraitement::desactive);
  {
    moteur::CaptureJournal j;
    // Five messages for a feed that holds four: m1, the oldest, drops out while m2 to m5 keep
    // their order. The cap applies to the display and not to the log, where the five lines are
    // still counted below.
    for (int i = 1; i <= 5; ++i) h.message("m" + std::to_string(i));
    EXPECT_EQ(fil(h), (std::vector<std::string>{"m2", "m3", "m4", "m5"}));
    EXPECT_NE(j.texte().find("[kervo] message : m5"), std::string::npos);
    int lignes = 0;
    // Each search restarts one character after the last hit, so the loop counts separate
    // occurrences and ends when find returns npos.
    for (std::size_t k = j.texte().find("message : "); k != std::string::npos; k = j.texte().find("message : ", k + 1))
      ++lignes;
    EXPECT_EQ(lignes, 5);
  }
  // Durée réelle avant disparition : 4,8 s à x1, 2,4 s à x2, et le fondu court pendant la pause.
  struct Cas {
    // echelle is the time scale of the game, pause its pause state, and disparu the real time in
    // seconds after which the message must be gone.
    double echelle;
    bool pause;
    double disparu;
  };
  for (const Cas& c : {Cas{1.0, false, 4.8}, Cas{2.0, false, 2.4}, Cas{1.0, true, 4.8}}) {
    // 400 images of 1/60 s last about 6.7 s, longer than the 4.8 s a message lives at x1, so the
    // feed is empty whatever speed or pause the previous case left behind.
    b.arbre.executer_images(400, 1.0 / 60.0);  // vide le fil
    ASSERT_TRUE(fil(h).empty());
    b.arbre.regler_echelle_temps(c.echelle);
    b.arbre.regler_pause(c.pause);
    h.message("x");
    // Brackets the deadline by 0.2 s on each side. For 4.8 s the message must still be there after
    // about 4.6 s and be gone after about 5.0 s; at x2 the two checks fall near 2.2 s and 2.6 s.
    b.arbre.executer_images(static_cast<int>((c.disparu - 0.2) * 60), 1.0 / 60.0);
    EXPECT_EQ(fil(h).size(), 1u) << c.echelle;
    b.arbre.executer_images(static_cast<int>(0.4 * 60), 1.0 / 60.0);
    EXPECT_TRUE(fil(h).empty()) << c.echelle;
  }
  b.arbre.regler_pause(false);
}

TEST(Interface, MessageAvantLInterfaceNiMontreNiEcrit) {
  // An interface built alone, never placed in a tree. A message sent at that point must be dropped
  // altogether: it does not crash, and it leaves no line in the log that would suggest it had been
  // shown.
  Interface seule;
  moteur::CaptureJournal j;
  seule.message("trop tôt");
  EXPECT_EQ(j.texte(), "");
}

TEST(Interface, AlerteMontreLeBandeauEtPasseLeFilDessous) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  moteur::CaptureJournal j;
  // Le fil vidé des annonces du départ (le Veilleur et sa section).
  for (std::size_t k = 0; k < h.messages->nombre_enfants(); ++k) h.messages->enfant(k)->liberer();
  b.arbre.executer_images(1, 1.0 / 60.0);
  h.alerte("Base déployable détruite");
  b.arbre.executer_images(2, 1.0 / 60.0);
  // The feed is placed from the height of the banner, and that height depends on its text. The
  // layout therefore has to be computed once with the banner visible, and one more image lets the
  // feed move below it.
  b.disposer();
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(h.bandeau->visible());
  EXPECT_EQ(fil(h), std::vector<std::string>{"Base déployable détruite"});
  const float bas_bandeau = h.bandeau->position().y + h.bandeau->taille().y;
  EXPECT_NEAR(h.messages->position().y, bas_bandeau + 12.0f, 0.5f);
  // A second alert replaces the text of the banner but adds to the feed, which is why the banner
  // holds the latest alert and the feed holds two entries.
  h.alerte("Retrait : base démontée");
  EXPECT_EQ(h.lbl_bandeau->texte(), "Retrait : base démontée");
  EXPECT_EQ(fil(h).size(), 2u);
}

// Perte de la base et retrait : dans le bandeau d'alerte, qui reste quand le fil s'est effacé.
TEST(Interface, PerteDeBaseEtRetraitDansLeBandeauQuiReste) {
  // The %d is filled in below with the number of units counted just before the loss. The retreat
  // text that follows has no number and is compared as it stands.
  const std::string perte =
      "Base déployable détruite : nos %d unité(s) sont ABANDONNÉES (elles se défendent seules, sans aide ni ordres). "
      "« Retour à la base arrière » les laisse sur place.";
  const std::string retrait =
      "Retrait : base démontée. Les unités de la base rentrent par la MSR ; celles restées dehors sont ABANDONNÉES "
      "(sans aide ni ordres)";
  for (const bool detruite : {true, false}) {
    SCOPED_TRACE(detruite ? "détruite" : "retrait");
    Bataille b(Genre::expedition);
    ASSERT_NE(b.hud, nullptr);
    auto& h = *b.hud;
    b.p->ia()->regler_mode(moteur::ModeTraitement::desactive);
    EXPECT_FALSE(h.bandeau->visible());
    auto& l = *b.p->logistique();
    // Counted before the base is lost, with the filter the expected message relies on: alive, in
    // camp 0 and not a logistics unit. Counting after the event could see a state the loss has
    // already changed.
    int n = 0;
    for (const Unite* u : b.p->liste_unites())
      if (u->vivant && u->camp == 0 && !u->est_logistique()) ++n;
    if (detruite) {
      // The destruction is played by clearing vivant and emitting the signal by hand, which
      // reaches the listeners without combat or damage. The retreat case goes through the
      // logistics call instead, so both routes to the banner are covered.
      Unite* base = l.camp(0).base.get();
      base->vivant = false;
      base->detruite.emettre(base);
    } else {
      l.retirer(0);
    }
    const std::string attendu = detruite ? moteur::formater(perte.c_str(), n) : retrait;
    // 600 images are 10 s of real time, about twice the life of a feed message at x1. The banner
    // must still carry the text while the feed no longer does.
    b.arbre.executer_images(10 * 60, 1.0 / 60.0);  // bien plus que la vie d'un message du fil
    EXPECT_TRUE(h.bandeau->visible());
    EXPECT_EQ(h.lbl_bandeau->texte(), attendu);
    for (const std::string& t : fil(h)) EXPECT_NE(t, attendu);
  }
  // L'alerte de la base ennemie détruite reste un message du fil, sans bandeau.
  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  // Camp 1 is the enemy side. The same signal from its base must take the other path: one line at
  // the end of the feed, and a banner that stays hidden.
  Unite* base = b.p->logistique()->camp(1).base.get();
  base->vivant = false;
  base->detruite.emettre(base);
  b.pas();
  EXPECT_FALSE(b.hud->bandeau->visible());
  ASSERT_FALSE(fil(*b.hud).empty());
  EXPECT_EQ(fil(*b.hud).back(), "Base déployable ennemie détruite !");
}

// These builders are static and need no battle. The first argument counts units inside the base
// and the second those outside; with none outside, the paragraph on abandoned units is replaced or
// left out. For the quit text, the third argument selects the wording for a touch device or a
// computer, and that changes the last sentence alone.
TEST(Interface, TextesDesConfirmations) {
  EXPECT_EQ(Interface::texte_retrait(3, 0),
            "La base déployable sera démontée.\n"
            "3 unité(s) dans la base rentreront par la MSR (convois interceptables).\n\n"
            "Aucune unité hors de la base.\n"
            "(Faites d'abord rentrer vos unités dans le cercle de la base.)");
  EXPECT_EQ(Interface::texte_retrait(1, 2),
            "La base déployable sera démontée.\n"
            "1 unité(s) dans la base rentreront par la MSR (convois interceptables).\n\n"
            "2 unité(s) hors de la base seront abandonnées :\n"
            "elles se défendront seules, sans aide ni ordres, environ 10 min ;\n"
            "une nouvelle expédition pourra les récupérer, sinon elles seront perdues.\n"
            "(Faites d'abord rentrer vos unités dans le cercle de la base.)");
  EXPECT_EQ(Interface::texte_quitter(0, 4, true),
            "Quitter pendant une expédition = RETRAIT IMMÉDIAT.\n"
            "0 unité(s) dans la base rentrent par la MSR.\n"
            "4 unité(s) hors de la base sont abandonnées : elles tiennent environ 10 min ;\n"
            "une nouvelle expédition sur cette carte peut les récupérer.\n"
            "(Pour une simple pause : fermer l'appli moins de 2 min ne coûte rien.)");
  // Sur un ordinateur, fermer la fenêtre compte comme le retrait : le texte le dit.
  EXPECT_EQ(Interface::texte_quitter(2, 0, false),
            "Quitter pendant une expédition = RETRAIT IMMÉDIAT.\n"
            "2 unité(s) dans la base rentrent par la MSR.\n"
            "(Pour une simple pause : quitter la fenêtre moins de 2 min ne coûte rien ; la fermer compte comme ce "
            "retrait.)");
  EXPECT_EQ(Interface::texte_quitter(2, 0, true),
            "Quitter pendant une expédition = RETRAIT IMMÉDIAT.\n"
            "2 unité(s) dans la base rentrent par la MSR.\n"
            "(Pour une simple pause : fermer l'appli moins de 2 min ne coûte rien.)");
}

TEST(Interface, ConfirmationsSuiventLaBaseEtLaFin) {
  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  auto& cp = b.p->logistique()->camp(0);
  // With the base put at the origin, the tank at 10 falls inside its circle and those at 300 and
  // 400 outside, hence the counts of 1 and 2 read in the confirmation.
  cp.base_pos = {0.0f, 0.0f, 0.0f};
  b.unite("bastion", 0, {10.0f, 0.0f, 0.0f});
  b.unite("bastion", 0, {300.0f, 0.0f, 0.0f});
  b.unite("bastion", 0, {0.0f, 0.0f, 400.0f});
  b.unite("mulet", 0, {500.0f, 0.0f, 0.0f});  // logistique : ne compte pas
  h.demander_retrait();
  EXPECT_TRUE(h.panneau_confirmer->visible());
  EXPECT_NE(h.lbl_confirmer->texte().find("1 unité(s) dans la base"), std::string::npos);
  EXPECT_NE(h.lbl_confirmer->texte().find("2 unité(s) hors de la base seront abandonnées"), std::string::npos);
  EXPECT_EQ(h.lbl_confirmer->couleur_theme("texte"), glm::vec4(1.0f, 0.7f, 0.6f, 1.0f));
  // « Annuler » ferme seulement.
  dynamic_cast<moteur::Bouton*>(h.panneau_confirmer->trouver_descendant("Non"))->activer();
  EXPECT_FALSE(h.panneau_confirmer->visible());
  // Base perdue : plus de confirmation de retrait ; le départ compte tout dehors.
  cp.etat = "detruite";
  h.demander_retrait();
  EXPECT_FALSE(h.panneau_confirmer->visible());
  // Once the base is lost no unit counts as inside any more, even one standing 20 away from its
  // position. The three tanks above plus this abandoned one make the 4 units outside; the
  // logistics truck is still left out.
  b.unite("bastion", 0, {20.0f, 0.0f, 0.0f})->abandonnee = true;
  h.demander_quitter();
  EXPECT_TRUE(h.panneau_quitter->visible());
  EXPECT_NE(h.lbl_quitter->texte().find("0 unité(s) dans la base"), std::string::npos);
  EXPECT_NE(h.lbl_quitter->texte().find("4 unité(s) hors de la base"), std::string::npos);
  h.panneau_quitter->cacher();
  jeu::AccesEssai(b.p).fini() = true;
  h.demander_quitter();
  EXPECT_FALSE(h.panneau_quitter->visible());
}

// The grace period is 120 s and the argument is the time already spent away: 55 s leaves 65 s,
// shown as 1:05. At 0 s it shows 2:00, and at 130 s the remainder is held at 0:00 instead of going
// negative.
TEST(Interface, BandeauDAbsenceCompteARebours) {
  EXPECT_EQ(Interface::texte_grace("arrière-plan", 55.0),
            "ABSENCE (arrière-plan) : vos unités se défendent seules\n"
            "Retrait automatique dans 1:05 si vous ne revenez pas");
  EXPECT_NE(Interface::texte_grace("fenêtre quittée", 0.0).find("dans 2:00 "), std::string::npos);
  EXPECT_NE(Interface::texte_grace("fenêtre quittée", 130.0).find("dans 0:00 "), std::string::npos);
  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  EXPECT_FALSE(h.bandeau_grace->visible());
  // The start is an absolute Unix time, so an absence of 55 s is simulated by moving it into the
  // past rather than by running images.
  jeu::AccesEssai(b.p).grace_debut() = moteur::Horloges::unix() - 55.0;
  jeu::AccesEssai(b.p).grace_cause() = "fenêtre quittée";
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(h.bandeau_grace->visible());
  // Only the beginning of the countdown is compared. The real clock moves on between the
  // assignment and the refresh, so 1:05 may already read 1:04, and \"1:0\" accepts both.
  EXPECT_NE(h.lbl_grace->texte().find("1:0"), std::string::npos);
  jeu::AccesEssai(b.p).fini() = true;
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_FALSE(h.bandeau_grace->visible());
}

TEST(Interface, AideBureauOuTactile) {
  const std::string bureau = Interface::texte_aide(false), tactile = Interface::texte_aide(true);
  // Three line breaks make four lines of help on a computer, and two make three lines on a touch
  // device. The box is sized around this text, so a line more or less also shifts the layout.
  EXPECT_EQ(std::count(bureau.begin(), bureau.end(), '\n'), 3);
  EXPECT_EQ(std::count(tactile.begin(), tactile.end(), '\n'), 2);
  EXPECT_TRUE(bureau.ends_with("Objectif : 250 ressources à l'arrière"));
}

// Les dix cas de fin de la racine, tels que l'écran les montre.
TEST(Interface, EcranDeFinDesDixCas) {
  // raison is what the battle passes in and texte what the screen must show. An empty texte means
  // that the reason is shown unchanged, which is the case for endings that are not a retreat.
  struct Cas {
    bool retrait;
    bool victoire;
    int abandonnees;
    std::string raison, titre, texte;
  };
  const std::string rentrees = "Les unités de la base sont rentrées par la MSR";
  const std::string deux =
      rentrees +
      "\n2 unité(s) abandonnée(s) hors de la base : elles tiennent environ 10 min,\n"
      "une nouvelle expédition sur cette carte peut les récupérer (sinon perdues)";
  const std::string detruite =
      "Base déployable détruite : 3 unité(s) abandonnée(s) sur la carte\nElles tiennent environ 10 min : une "
      "nouvelle expédition peut les récupérer";
  const std::vector<Cas> cas = {
      {false, true, 0, "250 ressources rapportées à la base arrière", "Victoire", ""},
      {false, false, 0, "L'ennemi a rapporté 251 ressources à sa base arrière", "Défaite", ""},
      {false, true, 0, "Base déployable ennemie détruite : la Fédération se retire", "Victoire", ""},
      {false, true, 0, "Toutes les unités ennemies sont détruites", "Victoire", ""},
      {false, false, 0, "Toutes nos unités sont détruites", "Défaite", ""},
      {false, false, 0, "Quitter par le menu : retrait immédiat", "Défaite", ""},
      {true, false, 2, "Absence de plus de 2 min (délai de grâce écoulé) : compté comme un retrait", "Retrait",
       "Absence de plus de 2 min (délai de grâce écoulé) : compté comme un retrait\n" + deux},
      {true, false, 0, "", "Retrait", rentrees},
      {false, false, 0, detruite, "Défaite", ""},
      {true, false, 2, "", "Retrait", deux},
  };
  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  for (const Cas& c : cas) {
    // The same battle serves for the ten cases, so the panel is hidden before each one. Otherwise
    // its visibility would merely be left over from the previous case.
    h.panneau_fin->cacher();
    if (c.retrait) {
      h.fin_retrait(c.abandonnees);
      // Retrait immédiat : la racine met sa raison en première ligne.
      if (!c.raison.empty()) h.lbl_fin_raison->regler_texte(c.raison + "\n" + h.lbl_fin_raison->texte());
    } else {
      h.fin(c.victoire, c.raison);
    }
    EXPECT_TRUE(h.panneau_fin->visible());
    EXPECT_EQ(h.lbl_fin->texte(), c.titre);
    EXPECT_EQ(h.lbl_fin_raison->texte(), c.texte.empty() ? c.raison : c.texte);
  }
  // The colour is read after the loop and so belongs to the last case, a retreat, whose title has
  // its own tint.
  EXPECT_EQ(h.lbl_fin->couleur_theme("texte"), glm::vec4(1.0f, 0.8f, 0.45f, 1.0f));
  // Bilan vide : pas de ligne.
  EXPECT_FALSE(h.lbl_fin_bilan->visible());
}

// Shows how the figures are reduced. The total of 57.8 is cut to 57, while the detail is rounded,
// 17.8 giving 18. Experience adds gains alone: the first unit brings 25.5, shown as 25, and the
// second, which falls from 80 to 40, takes nothing away from it.
TEST(Interface, LigneDeBilanDeLExpedition) {
  moteur::Json bilan = {
      {"pertes", 2},
      {"rapporte", 57.8},
      {"rapporte_detail", {{"minerai", 40.0}, {"petrole", 17.8}}},
      {"renforts", 1},
      {"unites", {{{"xp_avant", 10.0}, {"xp_apres", 35.5}}, {{"xp_avant", 80.0}, {"xp_apres", 40.0}}}},
  };
  EXPECT_EQ(Interface::texte_bilan(bilan, ""),
            "Pertes : 2 unité(s) · Matières rapportées : +57 (40 minerai, 18 pétrole) · Renforts reçus : 1 · "
            "Expérience gagnée : +25");
  // A report with losses and no other field must still give a full line, with \"(rien)\" where the
  // materials would be listed. The second argument is the key of a category, and its displayed
  // name is looked up so that the test follows the catalogue.
  const std::string perdu = Interface::texte_bilan(moteur::Json{{"pertes", 5}}, "legeres");
  EXPECT_NE(perdu.find("(rien)"), std::string::npos);
  const auto* cat = jeu::Campagne::categorie("legeres");
  ASSERT_NE(cat, nullptr);
  EXPECT_NE(perdu.find("\nDéfaite : un emplacement « " + cat->nom + " » est perdu pour un temps"), std::string::npos);

  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  // The report has to be in place before fin is called, because the end screen builds its line at
  // that moment.
  jeu::AccesEssai(b.p).bilan_expedition() = bilan;
  b.hud->fin(false, "Toutes nos unités sont détruites");
  EXPECT_TRUE(b.hud->lbl_fin_bilan->visible());
  EXPECT_EQ(b.hud->lbl_fin_bilan->texte(), Interface::texte_bilan(bilan, ""));
}

TEST(Interface, TexteDeCampagneEnTexteSimpleEtCoupe) {
  Bataille b(Genre::campagne);
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  h.fin(true, "Toutes les unités ennemies sont détruites");
  h.texte_campagne("Résultat envoyé au serveur de la campagne…");
  EXPECT_TRUE(h.lbl_fin_bilan->visible());
  EXPECT_EQ(h.lbl_fin_bilan->texte(), "Résultat envoyé au serveur de la campagne…");
  // A hostile mix for a label: a line break, markup tags and 400 letters. The displayed line must
  // have no break and must end with an ellipsis within 230 bytes.
  const std::string serveur = "refus\n[b]x[/b]" + std::string(400, 'a');
  h.texte_campagne("Le serveur n'a pas retenu ce résultat (" + serveur + ") : il résout la bataille lui-même",
                   {1.0f, 0.75f, 0.45f});
  const std::string& t = h.lbl_fin_bilan->texte();
  EXPECT_EQ(t.find('\n'), std::string::npos);
  EXPECT_LE(t.size(), 230u);
  EXPECT_TRUE(t.ends_with("…"));
}

// Une bataille de campagne qui finit : l'envoi puis la réponse du serveur arrivent sur la ligne de
// résultat de l'écran de fin, dans leur couleur, en texte simple et coupé ; rien dans le fil.
TEST(Interface, ReponseDuServeurSurLEcranDeFinPasDansLeFil) {
  Bataille b(Genre::campagne);
  ASSERT_NE(b.hud, nullptr);
  ASSERT_TRUE(b.p->bataille_campagne());
  auto& h = *b.hud;
  // Le client de la campagne en ligne retiré après l'ouverture (la bataille tient déjà son ticket).
  b.arbre.racine().retirer_enfant(b.arbre.racine().trouver("Theatre"));
  b.p->terminer(Unite::ARVEL, "Toutes les unités ennemies sont détruites");
  b.pas();
  EXPECT_TRUE(h.panneau_fin->visible());
  EXPECT_TRUE(h.lbl_fin_bilan->visible());
  // Sans client de la campagne en ligne, la réponse est celle d'un serveur qui n'a rien retenu.
  EXPECT_EQ(h.lbl_fin_bilan->texte(),
            "Le serveur n'a pas retenu ce résultat (client de campagne absent) : il résout la bataille lui-même");
  EXPECT_EQ(h.lbl_fin_bilan->couleur_theme("texte"), glm::vec4(1.0f, 0.75f, 0.45f, 1.0f));
  for (const std::string& t : fil(h)) EXPECT_EQ(t.find("serveur"), std::string::npos) << t;
  // Un message du serveur reste du texte : une ligne, sans caractère de commande, coupé à 220 octets.
  Principal::_reponse_bataille(b.p, moteur::Json{{"ok", false}, {"message", "refus\n[b]x[/b]" + std::string(400, 'a')}},
                               {0.1, 0.2});
  const std::string& t = h.lbl_fin_bilan->texte();
  EXPECT_EQ(t.find('\n'), std::string::npos);
  // Sizes are in bytes: 220 kept, plus 3 for the ellipsis in UTF-8, which makes 223. The cut falls
  // within the run of letters a, so no accented character is split here.
  EXPECT_EQ(t.size(), 220u + std::string("…").size());
  EXPECT_TRUE(t.ends_with("…"));
  // The ratios are fractions of one, ours first and the enemy's second: 0.25 and 0.5 are shown as
  // 25 % and 50 %.
  Principal::_reponse_bataille(b.p, moteur::Json{{"ok", true}}, {0.25, 0.5});
  EXPECT_EQ(h.lbl_fin_bilan->texte(), "Résultat accepté par le serveur : pertes 25 %, ennemi 50 %");
  EXPECT_EQ(h.lbl_fin_bilan->couleur_theme("texte"), glm::vec4(0.6f, 1.0f, 0.65f, 1.0f));
  for (const std::string& x : fil(h)) EXPECT_EQ(x.find("serveur"), std::string::npos) << x;
}

// Cartes de la sélection, et quelle colonne (consignes ou missions) se montre.
TEST(Interface, CartesDeLaSelectionEtColonnesDOrdres) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  EXPECT_FALSE(h.panneau_sel->visible());
  EXPECT_FALSE(h.boite_consignes->visible());
  EXPECT_FALSE(h.boite_missions->visible());
  EXPECT_FALSE(h.btn_aucune->visible());

  Unite* a = b.unite("fantassins");
  Unite* c = b.unite("fantassins");
  Unite* d = b.unite("fantassins");
  Unite* char_ = b.unite("bastion");
  // A campaign identifier marks the tank as coming from the rear base, and its card then shows the
  // type name and the level instead of the unit's own name.
  char_->id_campagne = 12;
  jeu::AccesEssai::niveau(*char_) = 3;
  auto s = std::make_shared<jeu::Section>();
  s->genre = "section";
  s->nom = "1re section";
  s->unites = {a, c, d};
  s->chef = a;
  s->mission = "tenir";
  // The link between section and units goes both ways: the section lists its members and each unit
  // points back to it. Both sides are filled in by hand here, since the section was not formed
  // through the usual call.
  b.p->sections()->liste.push_back(s);
  for (Unite* u : {a, c, d}) u->section = s;

  // Toute la section : colonne des missions, titre avec le chef.
  jeu::AccesEssai(b.p).selection() = {a, c, d};
  h.maj_selection();
  EXPECT_TRUE(h.panneau_sel->visible());
  EXPECT_TRUE(h.boite_missions->visible());
  EXPECT_FALSE(h.boite_consignes->visible());
  EXPECT_EQ(h.lbl_sel->texte(), "1re section : 3 groupes · chef " + a->nom);
  EXPECT_EQ(h.lbl_missions->texte(), "Mission : 1re section");
  EXPECT_EQ(h.btns_mission["tenir"]->couleur_theme("texte"), glm::vec4(0.55f, 1.0f, 0.6f, 1.0f));
  // The button works as a toggle. The first press arms the mission and changes its label to ask
  // for a point, and a second press disarms it and restores the label without sending an order.
  h.btns_mission["attaquer"]->activer();
  EXPECT_EQ(b.p->mode_mission(), "attaquer");
  EXPECT_EQ(h.btns_mission["attaquer"]->texte(), "Touchez…");
  h.btns_mission["attaquer"]->activer();
  EXPECT_EQ(b.p->mode_mission(), "");
  EXPECT_EQ(h.btns_mission["attaquer"]->texte(), "Attaquer");
  // « Escorter » part tout de suite et désarme la mission armée ; le point suivant consomme « tenir ».
  h.btns_mission["reconnaitre"]->activer();
  h.btns_mission["escorter"]->activer();
  EXPECT_EQ(b.p->mode_mission(), "");
  h.btns_mission["tenir"]->activer();
  // Yellow marks a mission that is armed and waiting for its point, as opposed to the green seen
  // above for the mission the section is already carrying out.
  EXPECT_EQ(h.btns_mission["tenir"]->couleur_theme("texte"), glm::vec4(1.0f, 0.88f, 0.4f, 1.0f));
  b.p->mission_sur(glm::vec3(10.0f, 0.0f, 10.0f), nullptr);
  EXPECT_EQ(b.p->mode_mission(), "");
  EXPECT_EQ(h.btns_mission["tenir"]->texte(), "Tenir");

  // Une section de chars compte ses unités en « chars ».
  s->genre = "peloton";
  h.maj_selection();
  EXPECT_EQ(h.lbl_sel->texte(), "1re section : 3 chars · chef " + a->nom);

  // Toute la section moins une : consignes et titre simple ; cartes dans l'ordre.
  d->consignes()->seuil_repli = 0.5;
  jeu::AccesEssai(b.p).selection() = {d, char_};
  h.maj_selection();
  EXPECT_FALSE(h.boite_missions->visible());
  EXPECT_TRUE(h.boite_consignes->visible());
  EXPECT_TRUE(h.btn_aucune->visible());
  EXPECT_EQ(h.lbl_sel->texte(), "Sélection : 2 unités");
  EXPECT_EQ(h.btn_repli->texte(), "Repli : 50 % (R)");
  const auto cartes = h.boite_sel->enfants_controles();
  ASSERT_EQ(cartes.size(), 2u);
  // Counts the gauges of a card by the \"jauge\" tag on its children. The health bar does not
  // count here: infantry gives 1 and the tank 2.
  auto barres = [](const moteur::Controle* carte) {
    int n = 0;
    for (const moteur::Controle* e : carte->enfants_controles()) n += e->a_meta("jauge");
    return n;
  };
  // Fantassins : pas de réservoir, des munitions, une ligne de retranchement.
  EXPECT_EQ(textes(*cartes[0]).front(), d->nom);
  EXPECT_EQ(barres(cartes[0]), 1);
  EXPECT_TRUE(cartes[0]->enfants_controles().back()->a_meta("fortif"));
  // Char de la base arrière : son type et son niveau, carburant et munitions.
  EXPECT_EQ(textes(*cartes[1]).front(), char_->donnees->nom + " · niv. 3");
  EXPECT_EQ(barres(cartes[1]), 2);

  // Une seule unité : le titre au singulier ; rien : tout se cache.
  jeu::AccesEssai(b.p).selection() = {char_};
  h.maj_selection();
  EXPECT_EQ(h.lbl_sel->texte(), "Sélection : 1 unité");
  EXPECT_EQ(h.btn_repli->texte(), "Repli : aucun (R)");
  // Clearing the selection through the button goes through the normal path, so the panels hide
  // without maj_selection being called, and the order buttons become disabled.
  h.btn_aucune->activer();
  EXPECT_TRUE(b.p->selection().empty());
  EXPECT_FALSE(h.panneau_sel->visible());
  EXPECT_FALSE(h.boite_consignes->visible());
  EXPECT_TRUE(h.btn_tenir->desactive());
}

TEST(Interface, ToutNeChoisitNiAbandonneesNiEnnemis) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  Unite* a = b.unite("bastion");
  Unite* ab = b.unite("bastion");
  ab->abandonnee = true;
  b.unite("bastion", Unite::KOSTRAVA);
  // The button is activated with three units added by the test: one ordinary, one abandoned and
  // one enemy. The selection may also hold units the battle started with, so the test looks for
  // the first unit and checks the rule on each member rather than expecting an exact list.
  b.hud->btn_tout->activer();
  const auto sel = jeu::unites_de(b.p->selection());
  EXPECT_NE(std::find(sel.begin(), sel.end(), a), sel.end());
  for (const Unite* u : sel) {
    EXPECT_EQ(u->camp, Unite::ARVEL);
    EXPECT_FALSE(u->abandonnee);
  }
}

TEST(Interface, JaugesDesCartesRafraichiesChaqueImage) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  Unite* u = b.unite("bastion");
  jeu::AccesEssai(b.p).selection() = {u};
  // The cards are built before the values change. The image that follows must then update the
  // existing bars, with no further call to maj_selection.
  b.hud->maj_selection();
  u->pv = 40.0;
  u->carburant = u->carburant_max / 4.0;
  b.arbre.executer_images(1, 1.0 / 60.0);
  std::vector<double> v;
  for (const moteur::Controle* e : b.hud->boite_sel->enfants_controles().front()->enfants_controles())
    if (auto* barre = dynamic_cast<const moteur::BarreProgression*>(e)) v.push_back(barre->valeur());
  ASSERT_EQ(v.size(), 3u);
  // The bars do not share a scale: health is given in points, hence 40, while the next two are
  // fractions, a quarter for the fuel set above and 1 for a full load.
  EXPECT_DOUBLE_EQ(v[0], 40.0);
  EXPECT_DOUBLE_EQ(v[1], 0.25);
  EXPECT_DOUBLE_EQ(v[2], 1.0);
}

TEST(Interface, TextesDuPanneauLogistique) {
  jeu::CampLogistique cp, ce;
  // Quantities are cut down and never rounded up, so the player is not shown a unit of stock that
  // is not there: 12.7 reads 12, 101.9 reads 101 and 88.4 reads 88.
  cp.res_sur_place = 12.7;
  cp.res_en_route = 30.2;
  cp.res_arrivees = 101.9;
  ce.res_arrivees = 44.0;
  cp.fournitures = 88.4;
  cp.reserve = 3;
  EXPECT_EQ(Interface::texte_ressources(cp), "Ressources : sur place 12 · en route 30");
  EXPECT_EQ(Interface::texte_objectif(cp, ce), "Arrivées à l'arrière (objectif 250) : nous 101 · ennemi 44");
  EXPECT_EQ(Interface::texte_fournitures(cp), "Fournitures 88 · Renforts en réserve 3");
  cp.rations = 41.6;
  cp.affame = true;
  cp.remplacements = {"bastion"};
  EXPECT_EQ(Interface::texte_fournitures(cp), "Fournitures 88 · Rations 41 (FAIM) · Renforts en réserve 3 (1 demandé)");
  cp.affame = false;
  cp.remplacements = {"bastion", "furet"};
  EXPECT_EQ(Interface::texte_fournitures(cp), "Fournitures 88 · Rations 41 · Renforts en réserve 3 (2 demandés)");
  // Once the base is withdrawn, one sentence replaces the whole line, although the stocks, rations
  // and requests set above are still in the structure.
  cp.etat = "retiree";
  EXPECT_EQ(Interface::texte_fournitures(cp), "Coupés de l'arrière : plus de renforts ni de fournitures");

  // The remaining time is supplied by the caller as a function, which keeps the text builder
  // independent of the logistics. Here it simply returns the convoy's own t in seconds.
  auto reste = [](const jeu::Convoi& c) { return c.t; };
  EXPECT_EQ(Interface::texte_convois(cp, reste), "Convois : aucun");
  // Five convoys give three entries. The finished one is skipped and the last is beyond the limit
  // of three, so the list keeps its order and is not sorted by time. Seconds are cut down: 9.5
  // gives 0:09 and 130 gives 2:10.
  for (auto [sens, etat, t] : {std::tuple{"front", "route", 75.0}, {"arriere", "fini", 5.0},
                               {"arriere", "hors_carte", 9.5}, {"front", "prepa", 130.0}, {"front", "route", 1.0}}) {
    auto c = std::make_shared<jeu::Convoi>();
    c->sens = sens;
    c->etat = etat;
    c->t = t;
    cp.convois.push_back(c);
  }
  EXPECT_EQ(Interface::texte_convois(cp, reste), "Convois : vers le front 1:15 · vers l'arrière 0:09 · vers le front 2:10");

  EXPECT_EQ(Interface::etat_base("active").first, "Base déployable");
  EXPECT_EQ(Interface::etat_base("detruite").first, "Base DÉTRUITE");
  EXPECT_EQ(Interface::etat_base("retiree").first, "Retirée (unités seules)");
  // The first argument is the cost and the second the reason for refusal. No cost means the top
  // level is reached, so there is no tooltip; a cost with a reason shows both and disables the
  // button; a cost alone enables it.
  const auto max = Interface::etat_amelioration("", "périmètre au maximum (140 m)");
  EXPECT_EQ(max.texte, "Base au maximum");
  EXPECT_EQ(max.bulle, "");
  EXPECT_FALSE(max.actif);
  const auto cher = Interface::etat_amelioration("40 kervo, 10 composants", "il manque 12 kervo");
  EXPECT_EQ(cher.texte, "Améliorer +20 m");
  EXPECT_EQ(cher.bulle, "Coût : 40 kervo, 10 composants — il manque 12 kervo");
  EXPECT_FALSE(cher.actif);
  const auto ok = Interface::etat_amelioration("30 fournitures", "");
  EXPECT_EQ(ok.bulle, "Coût : 30 fournitures");
  EXPECT_TRUE(ok.actif);
  EXPECT_EQ(Interface::texte_retour_abandon(1), "Retour à la base arrière\n(1 abandonnée laissée sur place)");
  EXPECT_EQ(Interface::texte_retour_abandon(3), "Retour à la base arrière\n(3 abandonnées laissées sur place)");
}

TEST(Interface, DetailLogistiqueEtRetourEnAbandonnant) {
  Bataille b(Genre::expedition);
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  EXPECT_EQ(h.btn_details->texte(), "Détails ▾");
  for (const auto& l : h.lignes_detail) EXPECT_FALSE(l->visible());
  EXPECT_TRUE(h.lbl_res->visible());
  h.btn_details->activer();
  EXPECT_EQ(h.btn_details->texte(), "Détails ▴");
  for (const auto& l : h.lignes_detail) EXPECT_TRUE(l->visible());
  h.btn_details->activer();
  EXPECT_FALSE(h.lignes_detail.front()->visible());

  // cp is a reference to the live state of the player's camp. The panel picks up changes on the
  // next image, which is why an image runs between each change below and the checks on it.
  auto& cp = b.p->logistique()->camp(0);
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_FALSE(h.btn_retour_abandon->visible());
  EXPECT_FALSE(h.btn_expedier->desactive());
  b.unite("bastion")->abandonnee = true;
  // Retrait avec des unités encore en route : caché ; rapatriement fini : montré.
  cp.etat = "retiree";
  Unite* en_route = b.unite("furet");
  // The evacuees list is what tells that a return is still under way. While it holds a unit, a
  // withdrawn base does not yet offer to leave; a destroyed one does.
  jeu::AccesEssai(b.p).evacues().push_back(en_route);
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_FALSE(h.btn_retour_abandon->visible());
  EXPECT_TRUE(h.btn_expedier->desactive());
  EXPECT_EQ(h.lbl_base->texte(), "Retirée (unités seules)");
  jeu::AccesEssai(b.p).evacues().clear();
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(h.btn_retour_abandon->visible());
  EXPECT_EQ(h.btn_retour_abandon->texte(), "Retour à la base arrière\n(1 abandonnée laissée sur place)");
  // Base détruite : montré même pendant un rapatriement ; fin de bataille : caché.
  cp.etat = "detruite";
  jeu::AccesEssai(b.p).evacues().push_back(en_route);
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(h.btn_retour_abandon->visible());
  jeu::AccesEssai(b.p).fini() = true;
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_FALSE(h.btn_retour_abandon->visible());
}

// « Améliorer » pressé par un vrai clic : payé en fournitures hors expédition, par la base arrière en
// expédition (niveau gardé, journal, sauvegarde) ; refusé, le bouton se grise et le clic ne fait rien.
TEST(Interface, AmeliorerLaBaseParUnClicLieeOuNon) {
  for (const Genre g : {Genre::rapide, Genre::expedition}) {
    const bool liee = g == Genre::expedition;
    SCOPED_TRACE(liee ? "liée" : "non liée");
    Bataille b(g);
    ASSERT_NE(b.hud, nullptr);
    auto& h = *b.hud;
    auto& cp = b.p->logistique()->camp(0);
    auto& c = *b.arbre.service<jeu::Campagne>();
    ASSERT_EQ(b.p->expedition(), liee);
    // The starting stocks cover the first level and not the second. Supplies go from 50 to 20 for
    // a price of 30, or the campaign goes from 100 and 25 to 60 and 15 for a price of 40 and 10.
    cp.fournitures = 50.0;
    c.ressources["kervo"] = 100.0;
    c.ressources["composants"] = 25.0;
    // The details are opened first so that the upgrade button is laid out on screen, where a click
    // at its centre can reach it.
    h.logistique_detaillee(true);
    b.pas();
    const std::string cout1 = liee ? "40 kervo, 10 composants" : "30 fournitures";
    EXPECT_EQ(h.btn_ameliorer->texte(), "Améliorer +20 m");
    EXPECT_EQ(h.btn_ameliorer->info_bulle(), "Coût : " + cout1);
    EXPECT_FALSE(h.btn_ameliorer->desactive());
    EXPECT_FLOAT_EQ(h.btn_ameliorer->modulation().a, 1.0f);

    b.cliquer(*h.btn_ameliorer);
    EXPECT_EQ(cp.niveau, 1);
    // Each level adds 20 m: 100 m at level 1 and 140 m at level 3, the maximum, which puts the
    // starting radius at 80 m.
    EXPECT_DOUBLE_EQ(b.p->logistique()->rayon_perimetre(0), 100.0);
    ASSERT_FALSE(fil(h).empty());
    EXPECT_EQ(fil(h).back(), "Base déployable améliorée : périmètre de 100 m (" + cout1 + ")");
    if (liee) {
      EXPECT_DOUBLE_EQ(cp.fournitures, 50.0);
      EXPECT_DOUBLE_EQ(c.ressources["kervo"], 60.0);
      EXPECT_DOUBLE_EQ(c.ressources["composants"], 15.0);
      EXPECT_EQ(c.niveau_base_dep, 1);
      EXPECT_EQ(c.journal.back(), "Base déployable améliorée (niveau 1) : périmètre de 100 m (40 kervo, 10 composants)");
    } else {
      EXPECT_DOUBLE_EQ(cp.fournitures, 20.0);
      EXPECT_DOUBLE_EQ(c.ressources["kervo"], 100.0);
      EXPECT_EQ(c.niveau_base_dep, 0);
    }

    // Le niveau suivant coûte le double : refusé, grisé, et le clic ne paie rien.
    const std::string cout2 = liee ? "80 kervo, 20 composants" : "60 fournitures";
    // The shortfall is the price less what remains after the first purchase: 80 - 60 = 20 kervo
    // and 20 - 15 = 5 composants. For supplies the message gives the price itself, 60, with 20 in
    // stock.
    const std::string refus = liee ? "il manque 20 kervo, 5 composants" : "pas assez de fournitures (60)";
    EXPECT_EQ(h.btn_ameliorer->info_bulle(), "Coût : " + cout2 + " — " + refus);
    EXPECT_TRUE(h.btn_ameliorer->desactive());
    EXPECT_FLOAT_EQ(h.btn_ameliorer->modulation().a, 0.45f);
    // A real click is used here, and not activer, because the point is that a disabled button
    // ignores the pointer. Level and stocks are then compared with their values after the first
    // purchase.
    b.cliquer(*h.btn_ameliorer);
    EXPECT_EQ(cp.niveau, 1);
    EXPECT_DOUBLE_EQ(cp.fournitures, liee ? 50.0 : 20.0);
    EXPECT_DOUBLE_EQ(c.ressources["kervo"], liee ? 60.0 : 100.0);

    // Au plus haut niveau : « Base au maximum », sans bulle ; base perdue : caché.
    cp.niveau = 3;
    b.pas();
    EXPECT_EQ(h.btn_ameliorer->texte(), "Base au maximum");
    EXPECT_EQ(h.btn_ameliorer->info_bulle(), "");
    EXPECT_TRUE(h.btn_ameliorer->desactive());
    cp.etat = "detruite";
    b.pas();
    EXPECT_FALSE(h.btn_ameliorer->visible());
  }
}

TEST(Interface, BatailleRapideSansRetourEnAbandonnant) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  // The same two conditions, an abandoned unit and a destroyed base, bring the button up in an
  // expedition. A quick battle has no expedition to leave, so it must stay hidden.
  b.unite("bastion")->abandonnee = true;
  b.p->logistique()->camp(0).etat = "detruite";
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_FALSE(b.hud->btn_retour_abandon->visible());
}

TEST(Interface, AuReposLaCarteResteLibreAQuatreVingtsPourCent) {
  for (const char* rendu : {"", "1920x1080"}) {
    Bataille b(Genre::expedition, rendu[0] ? std::vector<std::string>{"--rendu", rendu} : std::vector<std::string>{});
    ASSERT_NE(b.hud, nullptr);
    // Sans fenêtre, la vue garde sa taille par défaut : on lui donne celle du rendu forcé.
    if (rendu[0]) moteur::GestionnaireUi::de(b.arbre).regler_taille_vue({1920.0f, 1080.0f});
    // L'aide s'efface au bout de 21,5 s.
    b.arbre.executer_images(22 * 30, 1.0 / 60.0);
    b.disposer();
    EXPECT_FALSE(b.hud->aide->visible());
    // The share is a fraction of the screen between 0 and 1. This value at rest is kept as the
    // reference for the comparisons below, so it is taken after the help has gone and the layout
    // is up to date.
    const double libre = b.hud->part_carte_libre();
    EXPECT_GE(libre, 0.8) << rendu;
    EXPECT_LT(libre, 1.0) << rendu;
    // Le fil des messages et les étiquettes seules ne masquent rien.
    b.hud->message("Consigne : tenir la zone (2 unités)");
    b.hud->basculer_terrain();
    b.arbre.executer_images(2, 1.0 / 60.0);
    b.disposer();
    // Exact equality is intended: the feed and the lone label must not enter the calculation at
    // all, rather than merely weigh little in it.
    EXPECT_DOUBLE_EQ(b.hud->part_carte_libre(), libre) << rendu;
    b.hud->basculer_terrain();
    // Le détail ouvert masque davantage.
    b.hud->logistique_detaillee(true);
    b.arbre.executer_images(2, 1.0 / 60.0);
    b.disposer();
    EXPECT_LT(b.hud->part_carte_libre(), libre) << rendu;
  }
}

TEST(Interface, ConsignesEtPatrouilleDepuisLaRacine) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  auto& h = *b.hud;
  moteur::CaptureJournal j;
  b.p->consigne_patrouiller();  // sélection vide : rien
  EXPECT_EQ(b.p->mode_consigne(), "");
  Unite* u = b.unite("bastion");
  Unite* v = b.unite("bastion");
  jeu::AccesEssai(b.p).selection() = {u, v};
  h.maj_selection();
  h.btn_patrouiller->activer();
  EXPECT_EQ(b.p->mode_consigne(), "patrouille");
  EXPECT_EQ(h.btn_patrouiller->texte(), "Tracez… (G)");
  EXPECT_TRUE(j.contient("Patrouille : tracez le trajet (ou désignez le point d'arrivée)"));
  // La trace en mode patrouille part comme un ordre, exécuté au pas suivant.
  b.p->ordre_trajet({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 20.0f}, {30.0f, 0.0f, 40.0f}});
  b.pas();
  EXPECT_EQ(b.p->mode_consigne(), "");
  EXPECT_TRUE(j.contient("Consigne : patrouiller (50 m)"));
  EXPECT_NE(b.p->trouver("TraitOrdre"), nullptr);
  EXPECT_EQ(h.btn_patrouiller->texte(), "Patrouiller (G)");
  // Seuil de repli : 25, 50, 75 %, puis aucun.
  for (const char* attendu : {"25 % de pertes", "50 % de pertes", "75 % de pertes", "aucun"}) {
    h.btn_repli->activer();
    b.pas();
    EXPECT_TRUE(j.contient(std::string("Seuil de repli : ") + attendu)) << attendu;
  }
  EXPECT_EQ(u->consignes()->seuil_repli, 0.0);
  h.btn_tenir->activer();
  b.pas();
  EXPECT_TRUE(j.contient("Consigne : tenir la zone (2 unités)"));
}

// Une grande sélection tient à l'écran : le panneau des cartes ne passe ni sous la colonne des
// consignes, ni sous « Tout / Aucune », ni sous le panneau logistique, à toute taille d'écran ; les
// unités sans carte sont résumées dans la dernière.
TEST(Interface, GrandeSelectionTientALEcran) {
  Bataille b;
  ASSERT_NE(b.hud, nullptr);
  std::vector<Unite*> v;
  for (int i = 0; i < 24; ++i) v.push_back(b.unite(i % 3 == 0 ? "fantassins" : "bastion", Unite::ARVEL,
                                                   {-300.0f + 6.0f * i, 0.0f, 0.0f}));
  auto rect = [](const moteur::Controle& c) {
    const moteur::Rect2D r = c.rect_global();
    return r;
  };
  auto recouvre = [](const moteur::Rect2D& a, const moteur::Rect2D& c) {
    // Two rectangles overlap when their intersection exceeds half a pixel in both directions.
    // Panels that share an edge, or that differ by rounding, do not count as overlapping.
    const moteur::Rect2D i = a.intersection(c);
    return i.taille.x > 0.5f && i.taille.y > 0.5f;
  };
  for (const glm::vec2 vue : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1024, 600)}) {
    // The view is resized and one image runs before the selection is made, so that the card grid
    // is computed for the new size. The second image and the layout pass then settle the
    // rectangles to be measured.
    moteur::GestionnaireUi::de(b.arbre).regler_taille_vue(vue);
    b.pas();
    b.p->selectionner(v);
    b.pas();
    b.disposer();
    const moteur::Controle& sel = *b.hud->panneau_sel;
    ASSERT_TRUE(sel.visible());
    const moteur::Rect2D r = rect(sel);
    EXPECT_GE(r.position.x, 0.0f) << vue.x;
    EXPECT_GE(r.position.y, 0.0f) << vue.x;
    EXPECT_LE(r.fin().x, vue.x) << vue.x;
    EXPECT_LE(r.fin().y, vue.y) << vue.x;
    for (const moteur::Controle* autre : {static_cast<const moteur::Controle*>(b.hud->boite_consignes.get()),
                                          static_cast<const moteur::Controle*>(b.hud->rangee_selection.get()),
                                          static_cast<const moteur::Controle*>(b.hud->panneau_logistique.get()),
                                          static_cast<const moteur::Controle*>(b.hud->barre_compagnie.get())})
      EXPECT_FALSE(recouvre(r, rect(*autre))) << vue.x << " " << autre->nom();
    // Toutes les unités comptées : celles qui ont leur carte et celles du résumé.
    const auto cartes = b.hud->boite_sel->enfants_controles();
    ASSERT_FALSE(cartes.empty());
    int avec_carte = 0;
    // The name of the summary card also begins with \"Carte\", so it has to be excluded to count
    // the unit cards. If 20 units had their card, the summary would have to read \"+ 4 autres\".
    for (const moteur::Controle* c : cartes)
      avec_carte += c->nom().rfind("Carte", 0) == 0 && c->nom().rfind("CarteResume", 0) != 0;
    if (avec_carte < 24) {
      ASSERT_EQ(cartes.back()->nom().rfind("CarteResume", 0), 0u) << vue.x;
      EXPECT_EQ(textes(*cartes.back()).front(), "+ " + std::to_string(24 - avec_carte) + " autres");
    } else {
      EXPECT_EQ(cartes.size(), 24u) << vue.x;
    }
    // À 1280 × 720, la grille en tient plus qu'une seule rangée.
    if (vue.x == 1280.0f) {
      EXPECT_GT(avec_carte, 10);
    }
  }
  // Trois unités : trois cartes, sans résumé.
  b.p->selectionner({v[0], v[1], v[2]});
  b.pas();
  const auto cartes = b.hud->boite_sel->enfants_controles();
  // Going back to a small selection also shows that the summary card from the previous one has
  // been removed and not just left empty.
  ASSERT_EQ(cartes.size(), 3u);
  for (const moteur::Controle* c : cartes) EXPECT_EQ(c->nom().rfind("CarteResume", 0), std::string::npos);
}

// Toute la compagnie choisie (Ctrl+A), sur la petite et la grande carte, à 1280 × 720 et 1920 × 1080 :
// la colonne des consignes, la barre d'actions, la rangée du haut (« Rejouer », « Base arrière ») et les
// panneaux du bas restent à l'écart l'un de l'autre et dans l'écran.
TEST(Interface, ToutLaCompagnieChoisiePanneauxALEcart) {
  struct Cas {
    bool grande;
    glm::vec2 vue;
    double echelle;
  };
  for (const Cas& k : {Cas{false, {1280, 720}, 1.0}, Cas{true, {1280, 720}, 1.0}, Cas{false, {1920, 1080}, 1.5},
                       Cas{true, {1920, 1080}, 1.5}}) {
    SCOPED_TRACE(std::string(k.grande ? "grande carte " : "petite carte ") + std::to_string(static_cast<int>(k.vue.x)));
    essai::BatailleEssai b;
    // The map size is read when the battle opens, so it is set before ouvrir. The assertion on the
    // configuration below makes sure that the large map was really taken into account.
    b.campagne().grande_carte = k.grande;
    Principal* p = b.ouvrir("arvel", {});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->config().carte.grand, k.grande);
    p->activer_regles(false);
    moteur::GestionnaireUi::de(b.arbre).regler_taille_vue(k.vue);
    p->regler_echelle_ui(k.echelle);
    b.arbre.executer_images(2, 1.0 / 60.0);
    // The selection goes through the keyboard, with both press and release injected, so the
    // shortcut itself is exercised. The images that follow let the action bar and the cards take
    // their places before the layout is measured.
    moteur::Modificateurs ctrl;
    ctrl.ctrl = true;
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::A, true, moteur::physique::A, ctrl));
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::A, false, moteur::physique::A, ctrl));
    b.arbre.executer_images(4, 1.0 / 60.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
    Interface& h = *p->interface();
    ASSERT_GT(p->selection().size(), 10u);
    const moteur::Controle* barre = h.barre_actions->rangee.get();
    // The top row has no access of its own here and is reached through the parent of the pause
    // button.
    const moteur::Controle* haut = dynamic_cast<const moteur::Controle*>(h.btn_pause->parent());
    ASSERT_TRUE(barre && barre->visible_dans_arbre());
    ASSERT_TRUE(h.boite_consignes->visible_dans_arbre());
    ASSERT_NE(haut, nullptr);
    auto touche = [](const moteur::Controle* a, const moteur::Controle* c) {
      const moteur::Rect2D i = a->rect_global().intersection(c->rect_global());
      return i.taille.x > 0.5f && i.taille.y > 0.5f;
    };
    const std::vector<const moteur::Controle*> panneaux = {
        haut, h.boite_consignes.get(), barre, h.barre_actions->boite.get(), h.panneau_sel.get(),
        h.rangee_selection.get(), h.panneau_logistique.get(), h.barre_compagnie.get()};
    // Bounds are checked for each panel, and each pair is compared once by starting at i + 1.
    // Pairs with a hidden member are skipped, because a hidden panel may keep a rectangle that
    // takes up no room for the player.
    for (std::size_t i = 0; i < panneaux.size(); ++i) {
      const moteur::Rect2D r = panneaux[i]->rect_global();
      EXPECT_GE(r.position.y, 0.0f) << panneaux[i]->nom();
      EXPECT_LE(r.fin().x, k.vue.x + 0.5f) << panneaux[i]->nom();
      EXPECT_LE(r.fin().y, k.vue.y + 0.5f) << panneaux[i]->nom();
      for (std::size_t j = i + 1; j < panneaux.size(); ++j) {
        if (panneaux[i]->visible_dans_arbre() && panneaux[j]->visible_dans_arbre()) {
          EXPECT_FALSE(touche(panneaux[i], panneaux[j])) << panneaux[i]->nom() << " / " << panneaux[j]->nom();
        }
      }
    }
  }
}

// Une sélection de genres différents (forces spéciales déguisées, fusiliers, chars, Furets) : le panneau
// des cartes se range à gauche de la barre d'actions d'une ligne, à 1280 × 720 et 1920 × 1080.
TEST(Interface, CartesALEcartDeLaBarreDActions) {
  for (const glm::vec2 vue : {glm::vec2(1280, 720), glm::vec2(1920, 1080)}) {
    SCOPED_TRACE(vue.x);
    essai::BatailleEssai b;
    Principal* p = b.ouvrir("arvel", {"--partie-rapide"});
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    moteur::GestionnaireUi::de(b.arbre).regler_taille_vue(vue);
    b.arbre.executer_images(2, 1.0 / 60.0);
    std::vector<Unite*> sel;
    for (Unite* u : p->liste_unites())
      if (u->camp == p->joueur() && u->vivant &&
          (u->type == "ombres" || u->type == "fusiliers" || u->type == "bastion" || u->type == "furet")) {
        // The disguise is set before the selection is made, so that the action bar is built for
        // units in that state. Mixing types in this way brings in actions that a uniform group
        // would not offer.
        if (u->type == "ombres") jeu::AccesEssai::deguise(*u) = true;
        sel.push_back(u);
      }
    ASSERT_GE(sel.size(), 6u);
    p->selectionner(sel);
    b.arbre.executer_images(3, 1.0 / 60.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
    const moteur::Controle* barre = p->interface()->barre_actions->rangee.get();
    const moteur::Controle* cartes = p->interface()->panneau_sel.get();
    ASSERT_TRUE(barre->visible_dans_arbre() && cartes->visible_dans_arbre());
    const moteur::Rect2D i = barre->rect_global().intersection(cartes->rect_global());
    // Same tolerance as in the other layout tests: an overlap of up to half a pixel in either
    // direction is accepted as rounding.
    EXPECT_FALSE(i.taille.x > 0.5f && i.taille.y > 0.5f)
        << "barre x " << barre->rect_global().position.x << ", cartes jusqu'à " << cartes->rect_global().fin().x;
  }
}

// Un rectangle tiré au bouton gauche (appui, glisser, relâche) autour des cinq unités du joueur les
// plus proches du centre de l'écran ; false s'il n'y en a pas cinq en vue.
bool tirer_rectangle(moteur::Arbre& arbre, const Principal& p, glm::vec2 vue) {
  const moteur::Camera3D& cam = *p.cam()->camera;
  std::vector<glm::vec2> points;
  // Points behind the camera are dropped because their projection would still give screen
  // coordinates, though for something not in view. Fixed units are left out too, so the box is
  // drawn around units that can move.
  for (const Unite* u : p.liste_unites())
    if (u->camp == p.joueur() && u->vivant && !u->est_fixe() && !cam.derriere(u->position()))
      points.push_back(cam.projeter(u->position()));
  // Guards the indexing below, which reads the first five points. Callers assert on the result, so
  // a view with too few units fails clearly instead of testing an empty drag.
  if (points.size() < 5) return false;
  const glm::vec2 milieu = 0.5f * vue;
  std::sort(points.begin(), points.end(),
            [&](glm::vec2 x, glm::vec2 y) { return glm::length(x - milieu) < glm::length(y - milieu); });
  // The box starts on the nearest unit and grows to hold the next four. The 10 pixel margin keeps
  // the outermost units off the edge and gives the drag some extent even if the points nearly
  // coincide.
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
  return true;
}

// Une sélection faite dès la première image de la bataille, quand la barre d'actions n'est pas encore
// montée (un rectangle tiré sur les unités du joueur, puis Ctrl+A) : les cartes se rangent à gauche de
// la barre une fois qu'elle est là, à 1280 × 720 et 1920 × 1080.
TEST(Interface, SelectionDeLaPremiereImageCartesALEcartDeLaBarre) {
  struct Cas {
    glm::vec2 vue;
    double echelle;
    bool tout;
  };
  for (const Cas& k : {Cas{{1280, 720}, 1.0, false}, Cas{{1920, 1080}, 1.5, false}, Cas{{1280, 720}, 1.0, true},
                       Cas{{1920, 1080}, 1.5, true}}) {
    SCOPED_TRACE(std::string(k.tout ? "Ctrl+A " : "rectangle ") + std::to_string(static_cast<int>(k.vue.x)));
    essai::BatailleEssai b;
    Principal* p = b.ouvrir("arvel", {"--partie-rapide"});
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    // L'échelle de l'interface, puis la taille de l'écran : l'interface s'y ajuste à sa première image.
    p->regler_echelle_ui(k.echelle);
    moteur::GestionnaireUi::de(b.arbre).regler_taille_vue(k.vue);
    // The test has meaning only if the selection comes before the bar. If the bar were already
    // mounted, this stops the case instead of letting it pass without checking the late placement.
    ASSERT_FALSE(p->interface()->barre_actions->rangee) << "la barre d'actions est déjà montée";
    if (k.tout) {
      moteur::Modificateurs ctrl;
      ctrl.ctrl = true;
      b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::A, true, moteur::physique::A, ctrl));
      b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::A, false, moteur::physique::A, ctrl));
    } else {
      ASSERT_TRUE(tirer_rectangle(b.arbre, *p, k.vue));
    }
    b.arbre.executer_images(1, 1.0 / 60.0);
    // The selection is checked after a single image, which proves that it was made at once. Three
    // more images then let the bar be mounted and the cards move aside for it.
    ASSERT_GE(p->selection().size(), 2u);
    b.arbre.executer_images(3, 1.0 / 60.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
    const moteur::Controle* barre = p->interface()->barre_actions->rangee.get();
    const moteur::Controle* cartes = p->interface()->panneau_sel.get();
    ASSERT_TRUE(barre && barre->visible_dans_arbre() && cartes->visible_dans_arbre());
    // Cinq unités à 1280 × 720 : une barre d'une seule rangée de boutons (40 de haut).
    if (!k.tout && k.echelle == 1.0) {
      EXPECT_LT(barre->rect_global().taille.y, 80.0f);
    }
    const moteur::Rect2D i = barre->rect_global().intersection(cartes->rect_global());
    EXPECT_FALSE(i.taille.x > 0.5f && i.taille.y > 0.5f)
        << "barre x " << barre->rect_global().position.x << ", cartes jusqu'à " << cartes->rect_global().fin().x;
  }
}

// L'aide de départ ne se cache derrière aucun panneau du bas : au-dessus de la boîte de faction dès la
// première image, puis au-dessus de la barre d'actions et des cartes d'une sélection tirée au
// rectangle, jamais sur la colonne des consignes ni hors de l'écran ; à 1280 × 720, 1920 × 1080 et sur
// un écran large où rien ne passe sous elle, son bas à 96 du bas de l'écran.
TEST(Interface, AideDeDepartAuDessusDesPanneauxDuBas) {
  struct Cas {
    glm::vec2 vue;
    double echelle;
  };
  // What matters is the width in interface units: 1280 for the first view, 1920 / 1.5 = 1280 for
  // the second, and 2560 for the third, the one wide enough to pass the 2000 threshold below.
  for (const Cas& k : {Cas{{1280, 720}, 1.0}, Cas{{1920, 1080}, 1.5}, Cas{{2560, 720}, 1.0}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.vue.x)));
    essai::BatailleEssai b;
    Principal* p = b.ouvrir("arvel", {"--partie-rapide"});
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    p->regler_echelle_ui(k.echelle);
    moteur::GestionnaireUi::de(b.arbre).regler_taille_vue(k.vue);
    b.arbre.executer_images(3, 1.0 / 60.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
    Interface& h = *p->interface();
    const moteur::Controle* aide = h.aide.get();
    ASSERT_TRUE(aide && aide->visible_dans_arbre());
    auto touche = [](const moteur::Controle* a, const moteur::Controle* c) {
      const moteur::Rect2D i = a->rect_global().intersection(c->rect_global());
      return i.taille.x > 0.5f && i.taille.y > 0.5f;
    };
    const moteur::Controle* boite = h.barre_actions->boite.get();
    ASSERT_TRUE(boite && boite->visible_dans_arbre());
    EXPECT_FALSE(touche(aide, boite));
    const bool large = k.vue.x / static_cast<float>(k.echelle) > 2000.0f;
    if (large) {
      // The margin of 96 is in interface units and is scaled to pixels. On the wide view the scale
      // is 1, so the bottom of the help must be at 720 - 96 = 624.
      EXPECT_NEAR(aide->rect_global().fin().y, k.vue.y - 96.0f * static_cast<float>(k.echelle), 0.5f);
    }
    ASSERT_TRUE(tirer_rectangle(b.arbre, *p, k.vue));
    b.arbre.executer_images(4, 1.0 / 60.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
    ASSERT_GE(p->selection().size(), 2u);
    ASSERT_TRUE(aide->visible_dans_arbre());
    // The list is built after the selection because the action row may not exist earlier. Each
    // pointer must be set by now, but a panel that is still hidden is not compared.
    const std::vector<const moteur::Controle*> panneaux = {
        boite, h.barre_actions->rangee.get(), h.panneau_sel.get(), h.rangee_selection.get(), h.barre_compagnie.get(),
        h.radar.get(), h.boite_consignes.get(), h.panneau_logistique.get()};
    for (const moteur::Controle* c : panneaux) {
      ASSERT_NE(c, nullptr);
      if (c->visible_dans_arbre()) {
        EXPECT_FALSE(touche(aide, c)) << c->nom();
      }
    }
    // The help is pushed upwards by the panels below it, so the top of the screen is the edge it
    // could cross.
    EXPECT_GE(aide->rect_global().position.y, 0.0f);
  }
}
