// Événements de la bataille, sélection du joueur et questions sur les camps.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <memory>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "scripts/appui/robots.h"
#include "scripts/appui/speciales.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

// Composants factices qui notent qui est prévenu, dans quel ordre.
using Notes = std::vector<std::string>;
// Like the three fakes that follow, it only borrows a pointer to the fixture's single list.
// Sharing one list is what lets a test compare the order of calls across different components.
struct FauxSections : jeu::Sections {
  Notes* n;
  explicit FauxSections(Notes* n) : n(n) {}
  void unite_perdue(Unite&) override { n->push_back("sections"); }
};
struct FauxRobots : jeu::Robots {
  Notes* n;
  explicit FauxRobots(Notes* n) : n(n) {}
  void robot_detruit(Unite&) override { n->push_back("robots"); }
};
struct FausseLogistique : jeu::Logistique {
  Notes* n;
  // Tests flip this after plugging the fake in. The answer ignores the camp number, so both camps
  // look starved, and any difference between camps has to come from Principal itself.
  bool faim = false;
  explicit FausseLogistique(Notes* n) : n(n) {}
  void unite_detruite(Unite&) override { n->push_back("logistique"); }
  bool affame(int) const override { return faim; }
};
struct FausseIA : jeu::IAKostrava {
  Notes* n;
  explicit FausseIA(Notes* n) : n(n) {}
  void unite_perdue(Unite&) override { n->push_back("ia"); }
  // The unit's type goes into the note, so the test can tell who was under fire: a hit on a tarkan
  // gives "sous_le_feu tarkan".
  void sous_le_feu(Unite& u, const glm::vec3&) override { n->push_back("sous_le_feu " + u.type); }
};

// La bataille avec ses composants factices à la place des ébauches.
struct Evenements : essai::BatailleEssai {
  Notes notes;
  moteur::CaptureJournal journal;
  // Non-owning: the object comes from p->creer and is never deleted here. It is kept under its
  // concrete type because the link handed to Principal shows only the jeu::Logistique base, which
  // has no faim.
  FausseLogistique* logistique = nullptr;
  explicit Evenements(const std::string& faction = "arvel") {
    ouvrir(faction);
    p->brancher(moteur::Lien<jeu::Sections>(p->creer<FauxSections>(&notes)));
    p->brancher(moteur::Lien<jeu::Robots>(p->creer<FauxRobots>(&notes)));
    logistique = p->creer<FausseLogistique>(&notes);
    p->brancher(moteur::Lien<jeu::Logistique>(logistique));
    p->brancher(moteur::Lien<jeu::IAKostrava>(p->creer<FausseIA>(&notes)));
    // Drops whatever was logged while the battle was being opened and wired, so each test starts
    // from an empty journal.
    journal.vider();
  }
  // Matches a whole line from prefix to newline: "Dogue détruit" is searched as "[kervo] message :
  // Dogue détruit\n", so a longer message with the same beginning does not pass. Checks for
  // absence use journal.contient with a fragment instead, which is broader.
  bool message(const std::string& m) const { return journal.contient("[kervo] message : " + m + "\n"); }
  // Une destruction telle que le combat l'annonce.
  void detruire(Unite* u) {
    // The flag falls before the signal goes out, so subscribers already see the unit as dead when
    // they run.
    u->vivant = false;
    u->detruite.emettre(u);
  }
};

}  // namespace

TEST(Evenements, DestructionPrevientDansLOrdre) {
  Evenements b;
  Unite* robot = b.de_type("dogue").at(0);
  // Selected first, so that the destruction has a selection to clean up; otherwise the empty
  // selection checked below would prove nothing.
  b.p->selectionner({robot});
  ASSERT_TRUE(b.p->choisie(*robot));
  b.detruire(robot);
  // Comparing the whole list checks the order and also that nobody is told twice or left out.
  EXPECT_EQ(b.notes, (Notes{"sections", "robots", "logistique", "ia"}));
  EXPECT_FALSE(b.p->choisie(*robot));
  EXPECT_TRUE(b.p->selection().empty());
  EXPECT_TRUE(b.message("Dogue détruit")) << b.journal.texte();
  // Hors robot : ni les robots ni le message d'un camion de convoi.
  b.notes.clear();
  Unite* mulet = b.p->_nouvelle("mulet", 0, b.de_type("castor").at(0)->position(), 0.0);
  // Emptied after the creation, so the empty journal expected below speaks of the destruction
  // alone.
  b.journal.vider();
  b.detruire(mulet);
  EXPECT_EQ(b.notes, (Notes{"sections", "logistique", "ia"}));
  EXPECT_EQ(b.journal.texte(), "");
}

TEST(Evenements, MessagesDeDestruction) {
  // One row per rule; vu is written to visible_pour[0], what the player's camp sees of the unit.
  struct Cas {
    const char* type;
    int camp;
    bool vu;
    const char* message;  // nul : aucun
  };
  // An enemy is reported only when seen, with "ennemi" added to its name. The player's own losses
  // are reported even with vu false, except the mulet. A rodeuse has its own wording on the
  // player's side and stays silent on the enemy side, even in view.
  const std::vector<Cas> cas = {
      {"tarkan", 1, false, nullptr},
      {"tarkan", 1, true, "Tarkan ZR-9 ennemi détruit"},
      {"bastion", 0, false, "Bastion M7 détruit"},
      {"mulet", 0, false, nullptr},
      {"rodeuse", 0, false, "Munition rôdeuse abattue"},
      {"rodeuse", 1, true, nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.type) + " camp " + std::to_string(c.camp));
    // A fresh battle per row keeps the journal and the visibility of one case out of the next.
    Evenements b;
    Unite* u = b.p->_nouvelle(c.type, c.camp, {0.0f, 0.0f, 0.0f}, 0.0);
    u->visible_pour[0] = c.vu;
    b.journal.vider();
    b.detruire(u);
    if (c.message) {
      EXPECT_TRUE(b.message(c.message)) << b.journal.texte();
    } else {
      EXPECT_FALSE(b.journal.contient("message")) << b.journal.texte();
    }
  }
  // Une rôdeuse brouillée abattue, ou sans forces spéciales : rien.
  Evenements b;
  Unite* r = b.p->_nouvelle("rodeuse", 0, {0.0f, 0.0f, 0.0f}, 0.0);
  r->brouille = true;
  b.detruire(r);
  Unite* r2 = b.p->_nouvelle("rodeuse", 0, {0.0f, 0.0f, 0.0f}, 0.0);
  // An empty link unplugs the special forces. It comes after the first destruction, and r2 is not
  // jammed, so each of the two silences has its own single cause; the check at the end covers
  // both.
  b.p->brancher(moteur::Lien<jeu::Speciales>());
  b.detruire(r2);
  EXPECT_FALSE(b.journal.contient("Munition rôdeuse")) << b.journal.texte();
}

TEST(Evenements, RetraitDUneUnite) {
  Evenements b;
  Unite* e = b.de_type("tarkan", 1).at(0);
  // Gives the vision a remembered position for this enemy, so that the missing entry checked later
  // really results from the removal.
  essai::marquer_vue(*b.p->vision(), *e, {1, 2, 3});
  b.p->retirer_unite(e);
  // A removal is not a destruction: only the sections hear of it, while robots, logistics and the
  // enemy AI get no call.
  EXPECT_EQ(b.notes, (Notes{"sections"}));
  // The id is read through e after the removal, as f->vivant is further down: a unit that has left
  // the list must still be readable at this point.
  EXPECT_EQ(b.p->vision()->derniere_pos.count(e->id()), 0u);
  for (const auto& l : b.p->unites()) EXPECT_NE(l.get(), e);
  Unite* f = b.de_type("furet").at(0);
  b.p->selectionner({f});
  b.p->retirer_unite(f);
  EXPECT_TRUE(b.p->selection().empty());
  EXPECT_FALSE(f->vivant);
  EXPECT_TRUE(f->retiree);
}

// Both ways of losing a unit are tried. Destroying bastions[0] leaves g1 with no survivor, so it
// goes, while g2 stays thanks to bastions[1]. Removing bastions[1] then empties the list.
TEST(Evenements, GroupesDeReplisSansSurvivantOublies) {
  Evenements b;
  const auto bastions = b.de_type("bastion");
  auto g1 = std::make_shared<jeu::GroupeRepli>();
  g1->unites = {bastions[0]};
  auto g2 = std::make_shared<jeu::GroupeRepli>();
  g2->unites = {bastions[0], bastions[1]};
  b.p->consignes()->groupes_repli = {g1, g2};
  b.detruire(bastions[0]);
  ASSERT_EQ(b.p->consignes()->groupes_repli.size(), 1u);
  EXPECT_EQ(b.p->consignes()->groupes_repli[0], g2);
  b.p->retirer_unite(bastions[1]);
  EXPECT_TRUE(b.p->consignes()->groupes_repli.empty());
}

TEST(Evenements, SignalementsAuJoueur) {
  Evenements b;
  Unite* f = b.de_type("furet").at(0);
  Unite* fe = b.de_type("furet", 1).at(0);
  Unite* g = b.de_type("grive").at(0);
  Unite* ge = b.de_type("grive", 1).at(0);
  Unite* fr = b.p->_nouvelle("frelon", 0, g->position(), 0.0);
  Unite* rod = b.p->_nouvelle("rodeuse", 0, g->position(), 0.0);
  // Le brouilleur qui a pris le drone ennemi est nommé : un Écho, ou une Sirène chez le Shenlan.
  Unite* echo = b.p->_nouvelle("echo", 0, g->position(), 0.0);
  Unite* sirene = b.p->_nouvelle("sirene", 0, g->position(), 0.0);
  Unite* fre = b.p->_nouvelle("frelon", 1, g->position(), 0.0);
  fre->visible_pour[0] = true;
  // Chaque drone accordé à son nom.
  Unite* aig = b.p->_nouvelle("aiguille", 0, g->position(), 0.0);
  Unite* ess = b.p->_nouvelle("essaim", 0, g->position(), 0.0);
  Unite* aig_e = b.p->_nouvelle("aiguille", 1, g->position(), 0.0);
  aig_e->visible_pour[0] = true;
  // The lambdas capture the local pointers by reference and run only in the loop below, within the
  // same scope. They therefore see the state left by the earlier cases, not the state when the
  // table was built.
  struct Cas {
    std::function<void()> f;
    const char* message;  // nul : aucun
  };
  // The order of the rows matters, because all of them share one battle: the silent case for the
  // enemy grive must run before the one that makes it visible.
  const std::vector<Cas> cas = {
      {[&] { b.p->signaler_logistique(f, "munitions"); },
       "Furet : plus de munitions, ne tire plus (ravitaillement à la base ou par un Castor)"},
      {[&] { b.p->signaler_logistique(f, "carburant"); }, "Furet : réservoir vide, avance au pas"},
      {[&] { b.p->signaler_logistique(fe, "carburant"); }, nullptr},
      {[&] { b.p->signaler_drone(fr, "frappe"); }, "Frelon a frappé : retour à la base déployable pour être rechargé"},
      {[&] { b.p->signaler_drone(fr, "pret"); }, "Frelon rechargé : prêt à frapper"},
      {[&] { b.p->signaler_drone(fr, "sans_base"); }, "Frelon : plus de base déployable, il ne peut plus être rechargé"},
      {[&] { b.p->signaler_brouillage(g, true); }, "Grive brouillée : liaison perdue, elle dérive"},
      {[&] { b.p->signaler_brouillage(g, false); }, "Grive : liaison rétablie"},
      // Le drone est nommé par son type.
      {[&] { b.p->signaler_brouillage(fr, true); }, "Frelon brouillé : liaison perdue, il dérive"},
      {[&] { b.p->signaler_brouillage(rod, true); }, "Rôdeuse brouillée : liaison perdue, elle dérive"},
      {[&] { b.p->signaler_brouillage(rod, false); }, nullptr},
      {[&] { b.p->signaler_brouillage(ge, true); }, nullptr},
      {[&] {
         // Set inside the case rather than during the preparation, since the previous row expects
         // silence for this same drone while it is unseen.
         ge->visible_pour[0] = true;
         b.p->signaler_brouillage(ge, true, echo);
       },
       "Grive ennemie brouillée par notre Écho"},
      {[&] { b.p->signaler_brouillage(fre, true, sirene); }, "Frelon ennemi brouillé par notre Sirène"},
      {[&] { b.p->signaler_brouillage(aig, true); }, "Aiguille brouillée : liaison perdue, elle dérive"},
      {[&] { b.p->signaler_brouillage(ess, true); }, "Essaim brouillé : liaison perdue, il dérive"},
      {[&] { b.p->signaler_brouillage(aig_e, true, echo); }, "Aiguille ennemie brouillée par notre Écho"},
      {[&] { b.p->signaler_abandon(); }, "Unité abandonnée : elle se défend seule, aucun ordre possible"},
      {[&] { b.p->signaler_abandon(3); }, "3 unités abandonnées : elles se défendent seules, aucun ordre possible"},
  };
  for (const Cas& c : cas) {
    b.journal.vider();
    // Chaque cas après l'intervalle minimal des annonces de brouillage.
    jeu::AccesEssai(b.p).temps() += Principal::INTERVALLE_BROUILLAGE;
    c.f();
    if (c.message) {
      EXPECT_TRUE(b.message(c.message)) << b.journal.texte();
    } else {
      // Stricter than looking for a missing message: a case without text must log nothing at all.
      EXPECT_EQ(b.journal.texte(), "");
    }
  }
}

TEST(Evenements, PremierContactUneSeuleFoisEtTirsSurLEnnemi) {
  Evenements b;
  Unite* e = b.de_type("tarkan", 1).at(0);
  Unite* mort = b.de_type("tarkan", 1).at(1);
  // Marked dead without emitting the signal: the point is only that sighting a dead unit raises no
  // contact.
  mort->vivant = false;
  b.p->signaler_vision(mort, true);
  EXPECT_FALSE(b.journal.contient("Contact"));
  // Un ouvrage ennemi vu d'abord (rempart de gabions) n'est pas un contact, et ne prend pas l'alerte.
  Unite* rempart = b.p->_nouvelle("gabions", 1, e->position() + glm::vec3(30.0f, 0.0f, 0.0f), 0.0);
  ASSERT_NE(rempart, nullptr);
  b.p->signaler_vision(rempart, true);
  EXPECT_FALSE(b.journal.contient("Contact"));
  b.p->signaler_vision(e, true);
  // Lost from sight and seen again, then a second enemy of another type: neither may raise a new
  // alert, and the name announced stays that of the first tarkan.
  b.p->signaler_vision(e, false);
  b.p->signaler_vision(e, true);
  b.p->signaler_vision(b.de_type("furet", 1).at(0), true);
  EXPECT_TRUE(b.message("Contact : Tarkan ZR-9 repéré"));
  // First and last occurrence at the same index means exactly one. The check above has already
  // shown that the text is present, so two failed searches cannot pass for equality.
  EXPECT_EQ(b.journal.texte().find("Contact"), b.journal.texte().rfind("Contact"));
  // Les tirs reçus par l'ennemi vont à son IA, pas ceux reçus par le joueur.
  b.notes.clear();
  // Both camps are hit, but the exact list expected afterwards allows only the enemy's note.
  b.p->signaler_degats(e, 100.0, {0, 0, 0});
  b.p->signaler_degats(b.de_type("bastion").at(0), 100.0, {0, 0, 0});
  EXPECT_EQ(b.notes, (Notes{"sous_le_feu tarkan"}));
}

TEST(Evenements, QuestionsSurLesCamps) {
  {
    // This battle lives in its own block, so it is destroyed before the arvel one opens.
    Evenements b("vargen");
    EXPECT_EQ(Principal::nom_camp(0), "la " + jeu::Factions::nom());
    EXPECT_EQ(Principal::nom_camp(1), "la Fédération de Kostrava");
    EXPECT_EQ(Principal::nom_court(1), "Kostrava");
    EXPECT_EQ(Principal::couleur_camp(1), moteur::Couleur(1.0f, 0.4f, 0.32f));
    EXPECT_DOUBLE_EQ(b.p->mult_degats(0), 1.0);
    b.logistique->faim = true;
    // Hunger costs this faction a quarter of its damage. The enemy keeps 1.0 although the fake
    // declares it starved too, and the arvel battle below shows no penalty for the player either.
    EXPECT_DOUBLE_EQ(b.p->mult_degats(0), 0.75);
    EXPECT_DOUBLE_EQ(b.p->mult_degats(1), 1.0);
  }
  Evenements b("arvel");
  b.logistique->faim = true;
  EXPECT_DOUBLE_EQ(b.p->mult_degats(0), 1.0);
  // Dernière position connue : celle de la détection pour le joueur, la vraie sinon.
  Unite* e = b.de_type("tarkan", 1).at(0);
  // With no detection remembered yet, the player gets the true position. Once one is marked, the
  // answer becomes (5, 6, 7) although the unit has not moved.
  EXPECT_EQ(b.p->derniere_position_connue(*e, 0), e->position());
  essai::marquer_vue(*b.p->vision(), *e, {5, 6, 7});
  EXPECT_EQ(b.p->derniere_position_connue(*e, 0), glm::vec3(5, 6, 7));
  EXPECT_EQ(b.p->derniere_position_connue(*e, 1), e->position());
}

TEST(Evenements, SelectionSeulementDesUnitesCommandablesDuJoueur) {
  Evenements b;
  const auto bastions = b.de_type("bastion");
  Unite* furet = b.de_type("furet").at(0);
  Unite* ennemi = b.de_type("tarkan", 1).at(0);
  Unite* mulet = b.p->_nouvelle("mulet", 0, furet->position(), 0.0);
  furet->abandonnee = true;
  b.journal.vider();
  // One intruder for each reason to refuse: abandoned, enemy, convoy truck and null pointer. The
  // two bastions are kept in the order given.
  b.p->selectionner({bastions[0], furet, bastions[1], ennemi, mulet, nullptr});
  ASSERT_EQ(b.p->selection().size(), 2u);
  EXPECT_EQ(b.p->selection()[0].get(), bastions[0]);
  EXPECT_EQ(b.p->selection()[1].get(), bastions[1]);
  EXPECT_TRUE(b.p->choisie(*bastions[0]));
  EXPECT_FALSE(b.p->choisie(*furet));
  EXPECT_TRUE(b.message("Unité abandonnée : elle se défend seule, aucun ordre possible")) << b.journal.texte();
  // Une nouvelle sélection efface les drapeaux de l'ancienne.
  b.p->selectionner({furet, bastions[1]});
  EXPECT_FALSE(b.p->choisie(*bastions[0]));
  EXPECT_TRUE(b.p->choisie(*bastions[1]));
  EXPECT_EQ(b.p->selection().size(), 1u);
}

TEST(Evenements, DroneSuivantDansLOrdreDeCreation) {
  Evenements b;
  Unite* g = b.de_type("grive").at(0);
  Unite* f = b.p->_nouvelle("frelon", 0, g->position(), 0.0);
  Unite* e = b.p->_nouvelle("essaim", 0, g->position(), 0.0);
  b.p->_nouvelle("rodeuse", 0, g->position(), 0.0);  // pas commandable
  // Creation order: the grive was there from the opening, the other two were added after it. The
  // rodeuse is left out because it takes no orders.
  EXPECT_EQ(b.p->drones_joueur(), (std::vector<const Unite*>{g, f, e}));
  // Starts from a selection without a drone, so the first call must pick the head of the list; the
  // calls then go g, f, e and wrap round to g.
  b.p->selectionner({b.de_type("bastion").at(0)});
  EXPECT_EQ(b.p->drone_suivant(), g);
  // The flag follows the chosen drone: set on arrival, cleared on g as soon as f takes its place.
  EXPECT_TRUE(g->drone()->drone_attente);
  EXPECT_EQ(b.p->drone_suivant(), f);
  EXPECT_FALSE(g->drone()->drone_attente);
  EXPECT_EQ(b.p->drone_suivant(), e);
  EXPECT_EQ(b.p->drone_suivant(), g);
  EXPECT_EQ(b.p->selection().size(), 1u);
  EXPECT_NEAR(b.p->cam()->cible_voulue.x, g->position().x, 1.0);
  // Sans drone en vol.
  for (const Unite* d : b.p->drones_joueur()) b.p->retirer_unite(b.p->unite(d));
  b.journal.vider();
  EXPECT_EQ(b.p->drone_suivant(), nullptr);
  EXPECT_TRUE(b.message("Aucun drone en vol"));
}

// La bataille annonce à ses abonnés, dans l'ordre où elle agit ; sans interface, elle tourne de même
// et l'abonné reçoit les mêmes textes dans les mêmes couleurs.
TEST(Evenements, AnnoncesAuxAbonnesAvecOuSansInterface) {
  for (const bool avec_interface : {true, false}) {
    essai::BatailleEssai b;
    if (!avec_interface)
      b.sans_interface();
    Principal* p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->interface().valide(), avec_interface);
    EXPECT_EQ(p->gestes().valide(), avec_interface);
    Notes n;
    moteur::Couleur couleur;
    p->evenements.message.connecter([&](const std::string& t, const moteur::Couleur& c) {
      n.push_back("message : " + t);
      // Keeps only the latest colour; a single message is expected, so it is the one compared at
      // the end.
      couleur = c;
    });
    p->evenements.selection.connecter([&] { n.push_back("selection"); });
    p->evenements.consignes.connecter([&] { n.push_back("consignes"); });
    p->evenements.fin.connecter([&](bool victoire, const std::string& r) {
      n.push_back(std::string(victoire ? "victoire : " : "défaite : ") + r);
    });
    // Starts after the opening, so it holds only what the actions below write.
    moteur::CaptureJournal j;
    std::vector<Unite*> deux;
    for (Unite* u : b.camp(Unite::ARVEL))
      if (deux.size() < 2 && u->commandable() && !u->aerien) deux.push_back(u);
    p->selectionner(deux);
    p->consigne_tenir();
    // A second of battle between the order and the end: the exact list below also proves that it
    // announces nothing more.
    b.avancer(1.0);
    p->terminer(Unite::KOSTRAVA, "Toutes nos unités sont détruites");
    EXPECT_EQ(n, (Notes{"selection", "message : Consigne : tenir la zone (2 unités)", "consignes",
                        "défaite : Toutes nos unités sont détruites"}));
    EXPECT_EQ(couleur.vec(), moteur::Couleur(0.6f, 1.0f, 0.65f).vec());
    // L'interface, quand elle existe, écrit le même message au fil.
    EXPECT_EQ(j.contient("message : Consigne : tenir la zone (2 unités)"), avec_interface) << j.texte();
  }
}

// Un drone qui entre et sort sans cesse de la portée d'un brouilleur ennemi : au plus une annonce par
// intervalle minimal, et l'état qui tient à la fin est dit une fois l'intervalle passé.
TEST(Evenements, BrouillageAuBordDeLaPorteeNeBatPas) {
  Evenements b;
  // Clears the field without emitting any destruction, leaving the echo created next as the only
  // live source of jamming.
  for (Unite* u : b.p->liste_unites()) u->vivant = false;
  Unite* echo = b.p->_nouvelle("echo", 1, {0.0f, 0.0f, 0.0f}, 0.0);
  Unite* g = b.p->_nouvelle("grive", 0, {0.0f, 40.0f, 0.0f}, 0.0);
  const double r = *echo->donnees->brouillage;
  // Moves the drone along x only, at constant height, so that x alone decides which side of the
  // range it is on.
  auto placer = [&](double x) { g->regler_position({static_cast<float>(x), 40.0f, 0.0f}); };
  auto compter = [&](const std::string& t) {
    const std::string j = b.journal.texte();
    int n = 0;
    for (std::size_t i = j.find(t); i != std::string::npos; i = j.find(t, i + 1)) ++n;
    return n;
  };
  b.journal.vider();
  // 60 s de bord de portée, une passe de la vision toutes les 0,12 s, dedans puis dehors.
  const double debut = b.p->temps();
  int passes = 0;
  // The clock is pushed by hand and only the vision is computed; no battle step runs. 60 s at 0.12
  // s per pass gives about 500 passes, even ones inside the range and odd ones outside.
  for (; b.p->temps() < debut + 60.0; jeu::AccesEssai(b.p).temps() += jeu::Vision::PERIODE, ++passes) {
    placer(passes % 2 == 0 ? r - 1.0 : r + 1.0);
    b.p->vision()->calculer();
  }
  const int perdues = compter("Grive brouillée : liaison perdue, elle dérive");
  const int retablies = compter("Grive : liaison rétablie");
  // Lower bounds are needed too: without them, total silence would satisfy the maximum.
  EXPECT_GE(perdues, 1);
  EXPECT_GE(retablies, 1);
  // Sans la règle : une annonce par passe, 500 ; avec : une par intervalle au plus.
  EXPECT_LE(perdues + retablies, static_cast<int>(60.0 / Principal::INTERVALLE_BROUILLAGE) + 1);
  // Un autre drone, sans passé : pris, il est dit tout de suite ; sorti 0,12 s après, la liaison
  // rétablie attend la fin de l'intervalle, puis est dite une fois.
  g->vivant = false;
  // A new drone, because g already has announcements behind it that could delay the first one.
  Unite* g2 = b.p->_nouvelle("grive", 0, {static_cast<float>(r - 1.0), 40.0f, 0.0f}, 0.0);
  b.journal.vider();
  b.p->vision()->calculer();
  ASSERT_TRUE(g2->brouille);
  EXPECT_EQ(compter("Grive brouillée : liaison perdue, elle dérive"), 1);
  const double prise = b.p->temps();
  g2->regler_position({static_cast<float>(r + 50.0), 40.0f, 0.0f});
  // Stops 0.2 s early, more than one 0.12 s pass, so that no computation here can fall past the
  // end of the interval.
  for (; b.p->temps() < prise + Principal::INTERVALLE_BROUILLAGE - 0.2; jeu::AccesEssai(b.p).temps() += jeu::Vision::PERIODE) {
    b.p->vision()->calculer();
    EXPECT_FALSE(g2->brouille);
    EXPECT_EQ(compter("Grive : liaison rétablie"), 0) << b.p->temps() - prise;
  }
  for (; b.p->temps() < prise + Principal::INTERVALLE_BROUILLAGE + 1.0; jeu::AccesEssai(b.p).temps() += jeu::Vision::PERIODE)
    b.p->vision()->calculer();
  EXPECT_EQ(compter("Grive : liaison rétablie"), 1);
  // Counted over the whole sequence: the loss announced at the start was not repeated while the
  // recovery was waiting.
  EXPECT_EQ(compter("liaison perdue"), 1);
}
