// Ordres du joueur venus de l'interface et des gestes, sur une bataille sans affichage ; les
// composants pas encore construits (artillerie, consignes, dépannage) sont remplacés par des
// doublures qui notent ce qu'on leur demande.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/appui/artillerie.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/ecrans.h"
#include "moteur/ui/bouton.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace {

using jeu::Principal;
using jeu::Unite;

// Each call returns a non-empty refusal carrying the running call count, so the text of the last
// message also shows how many pieces were asked: after two calls it reads "refus 2".
struct FausseArtillerie : jeu::Artillerie {
  int appels = 0;
  std::string ordonner(Unite&, glm::vec3) override { return "refus " + std::to_string(++appels); }
};

// Keeps just the two ends of each patrol, in call order; the list of units is dropped, so tests
// can check where a patrol goes but not who walks it.
struct FaussesConsignes : jeu::Consignes {
  std::vector<std::pair<glm::vec3, glm::vec3>> patrouilles;
  void patrouiller(const std::vector<Unite*>&, glm::vec3 a, glm::vec3 b) override { patrouilles.push_back({a, b}); }
};

// Accepts every pair and notes the recovery unit before answering, so the list holds the units
// asked, in order, and not the wreck they were sent to.
struct FausseLogistique : jeu::Logistique {
  std::vector<Unite*> essayes;
  bool peut_depanner(const Unite&, const Unite&) const override { return true; }
  bool ordre_depanner(Unite& d, Unite&) override {
    essayes.push_back(&d);
    return true;
  }
};

// Services and screens are registered before the screen is opened, and one image runs before the
// current screen is read. The cast leaves p null if another screen is showing, hence the ASSERT_NE
// that opens each test.
struct Bataille {
  moteur::Arbre arbre;
  Principal* p = nullptr;
  Bataille() {
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    // The arguments are shared by the whole process, so an empty list keeps options set by an
    // earlier test out of this battle.
    moteur::Arguments::definir(std::vector<std::string>{});
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<Principal*>(arbre.ecran_courant());
  }
  // Une image d'un pas : les ordres soumis s'exécutent.
  void pas() { arbre.executer_images(1, 1.0 / 60.0); }
  Unite* unite(const std::string& type, glm::vec3 pos = {0.0f, 0.0f, 0.0f}) {
    Unite* u = p->_nouvelle(type, Unite::ARVEL, pos, 0.0);
    return u;
  }
};

}  // namespace

TEST(OrdresJoueur, PatrouilleArmeeParUnTraceOuUnPoint) {
  Bataille b;
  ASSERT_NE(b.p, nullptr);
  auto* c = b.p->creer<FaussesConsignes>();
  c->jeu = b.p;
  b.p->brancher(moteur::Lien<jeu::Consignes>(c));
  Unite* u = b.unite("bastion", {0.0f, 0.0f, 0.0f});
  Unite* v = b.unite("bastion", {20.0f, 0.0f, 0.0f});
  b.p->selectionner({u, v});
  b.p->consigne_patrouiller();
  b.p->ordre_trajet({{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 40.0f}});
  b.pas();
  ASSERT_EQ(c->patrouilles.size(), 1u);
  EXPECT_EQ(c->patrouilles[0].second, glm::vec3(100.0f, 0.0f, 40.0f));
  EXPECT_TRUE(u->route.empty());  // pas d'ordre de mouvement
  // One trace uses up the armed mode, which is why it is armed again before the designated point
  // below.
  EXPECT_EQ(b.p->mode_consigne(), "");
  // Un point désigné : de la moyenne des unités choisies au point.
  b.p->consigne_patrouiller();
  b.p->ordre_aller({300.0f, 0.0f, 0.0f});
  b.pas();
  ASSERT_EQ(c->patrouilles.size(), 2u);
  // Placed at x = 0 and x = 20, the units average about 10; reading their current positions keeps
  // the check valid if the image moved them slightly.
  EXPECT_NEAR(c->patrouilles[1].first.x, (u->position().x + v->position().x) / 2.0f, 1e-3f);
}

TEST(OrdresJoueur, AttaqueMeleePiecesEtChars) {
  Bataille b;
  ASSERT_NE(b.p, nullptr);
  auto* a = b.p->creer<FausseArtillerie>();
  a->jeu = b.p;
  b.p->brancher(moteur::Lien<jeu::Artillerie>(a));
  std::vector<Unite*> sel;
  for (const char* t : {"pilon", "pilon", "bastion", "bastion", "bastion"}) sel.push_back(b.unite(t));
  Unite* cible = b.p->_nouvelle("tarkan", Unite::KOSTRAVA, {400.0f, 0.0f, 0.0f}, 0.0);
  b.p->selectionner(sel);
  moteur::CaptureJournal j;
  b.p->ordre_attaquer(cible);
  b.pas();
  // One request for each of the two "pilon"; the three "bastion" never reach the artillery.
  EXPECT_EQ(a->appels, 2);
  EXPECT_TRUE(j.contient("Tir impossible : refus 2"));
  // Indices 2 to 4 are the "bastion", following the order in which the selection was filled.
  for (int k = 2; k < 5; ++k) {
    EXPECT_EQ(sel[k]->ordre(), "attaquer");
    EXPECT_TRUE(sel[k]->tir_explicite);
  }
  EXPECT_FALSE(sel[0]->tir_explicite);
}

// Sans infanterie à pied, personne ne creuse : le joueur le lit, la patrouille armée est levée et les
// boutons de consignes le montrent aussitôt ; le mode du génie reste armé.
TEST(OrdresJoueur, RetrancherSansInfanterieLeDitEtRafraichitLesConsignes) {
  Bataille b;
  ASSERT_NE(b.p, nullptr);
  ASSERT_TRUE(b.p->interface());
  b.p->selectionner({b.unite("bastion")});
  b.p->consigne_patrouiller();
  b.pas();
  ASSERT_EQ(b.p->mode_consigne(), "patrouille");
  // rfind with position 0 tests a prefix, so the rest of the label can change freely.
  ASSERT_EQ(b.p->interface()->btn_patrouiller->texte().rfind("Tracez…", 0), 0u);
  b.p->attentes()->ouvrir(jeu::Attente::genie, "fosse");
  int rafraichis = 0;
  // Connected after the patrol was armed, so the count covers only the refresh caused by
  // ordre_retrancher.
  b.p->evenements.consignes.connecter([&] { ++rafraichis; });
  moteur::CaptureJournal j;
  b.p->ordre_retrancher();
  b.pas();
  EXPECT_EQ(b.p->genie()->ouvrage_vise(), "fosse");
  EXPECT_EQ(b.p->mode_consigne(), "");
  EXPECT_EQ(rafraichis, 1);
  EXPECT_EQ(b.p->interface()->btn_patrouiller->texte().rfind("Patrouiller", 0), 0u);
  EXPECT_TRUE(j.contient("[kervo] message : Se retrancher : aucune infanterie à pied dans la sélection"));
  EXPECT_FALSE(j.contient("groupe"));
}

TEST(OrdresJoueur, SeulLePremierDepanneurQuiAccepte) {
  Bataille b;
  ASSERT_NE(b.p, nullptr);
  auto* l = b.p->creer<FausseLogistique>();
  l->jeu = b.p;
  b.p->brancher(moteur::Lien<jeu::Logistique>(l));
  Unite* d1 = b.unite("bison");
  Unite* d2 = b.unite("bison", {20.0f, 0.0f, 0.0f});
  b.p->selectionner({d1, d2});
  Unite* epave = b.unite("bastion", {100.0f, 0.0f, 0.0f});
  moteur::CaptureJournal j;
  EXPECT_TRUE(b.p->ordre_depanner(epave));
  b.pas();
  // The first unit selected accepted, so the second was never asked; a size of 2 would mean two
  // units sent to one wreck.
  ASSERT_EQ(l->essayes.size(), 1u);
  EXPECT_EQ(l->essayes[0], d1);
  EXPECT_TRUE(j.contient("Dépanneur : en route vers l'épave de " + epave->nom));
}
