// Les contrôles annoncés par un scénario : joué jusqu'au bout ou arrêté avant (bataille libérée, unité
// perdue), chacun finit au rapport ; ce qui n'a pas été joué y est en échec, avec sa raison.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "scripts/logistique/logistique.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/robot/robot.h"
#include "tests/commun/dossier_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::RobotEssai;
using jeu::Unite;

struct RobotNu : RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

const std::string TOURELLE =
    "Blindé lourd à carrousel détruit : tourelle éjectée très loin en tournoyant, gerbe de feu, +30 % d'irréparable";

class RobotAnnonces : public DossierEssai {
 protected:
  // Les lignes du rapport écrit.
  std::vector<std::string> rapport() const {
    std::ifstream f(chemin("rapport.txt"));
    std::vector<std::string> l;
    for (std::string ligne; std::getline(f, ligne);) l.push_back(ligne);
    return l;
  }
  static int compter(const std::vector<std::string>& l, const std::string& debut) {
    int n = 0;
    for (const std::string& x : l) n += x.rfind(debut, 0) == 0;
    return n;
  }
};

// La tourelle soufflée d'un Tarkan, jouée dans une vraie bataille ; pendant qu'elle attend, la perte
// du cas (rien, la bataille libérée, le Tarkan retiré et libéré), puis la fin de l'essai.
TEST_F(RobotAnnonces, UneRoutineArreteeParUnePerteNoteSonControleNonJoueAvecLaRaison) {
  struct Cas {
    const char* nom;
    std::function<void(essai::BatailleEssai&, jeu::Principal&)> perte;
    const char* attendu;  // la ligne du contrôle au rapport
  };
  const std::vector<Cas> cas = {
      {"joué", nullptr, "[OK]    "},
      {"bataille libérée", [](essai::BatailleEssai& b, jeu::Principal&) { b.arbre.changer_ecran("base_arriere"); },
       "[ECHEC] (non joué : la bataille n'est plus là)"},
      {"Tarkan perdu",
       [](essai::BatailleEssai&, jeu::Principal& p) {
         const std::vector<Unite*> copie = p.liste_unites();
         for (Unite* u : copie)
           if (u->camp == Unite::KOSTRAVA && u->type == "tarkan") {
             p.retirer_unite(u);
             u->liberer();
           }
       },
       "[ECHEC] (non joué : le Tarkan n'est plus là)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    essai::BatailleEssai b;
    jeu::Principal* p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    auto* r = b.arbre.racine().ajouter(std::make_unique<RobotNu>());
    r->dossier = _dossier;
    jeu::AccesEssai::rejoindre(*r, *p);
    r->cam = p->cam();
    const moteur::Lien<jeu::Logistique> L = p->logistique();
    bool fini = false;
    r->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> {
      co_await r->_tourelle_ejectee(L);
      fini = true;
    });
    // La routine attend 0,3 s après avoir posé le char : la perte arrive pendant cette attente.
    b.arbre.executer_images(6, 1.0 / 60.0);
    ASSERT_FALSE(fini);
    if (c.perte) c.perte(b, *p);
    for (int i = 0; i < 2000 && !fini; ++i) b.arbre.executer_images(1, 1.0 / 60.0);
    ASSERT_TRUE(fini);
    r->lancer([r](moteur::FermetureTenue) -> moteur::Tache<> { co_await r->_terminer(moteur::Horloges::monotone_ms()); });
    for (int i = 0; i < 10 && !b.arbre.quitte(); ++i) b.arbre.executer_images(1, 1.0 / 60.0);
    ASSERT_TRUE(b.arbre.quitte());
    const std::vector<std::string> l = rapport();
    const bool ok = std::string(c.attendu).rfind("[OK]", 0) == 0;
    // Une seule ligne pour le contrôle, celle attendue ; le résultat et la sortie la suivent.
    EXPECT_EQ(compter(l, "[OK]    " + TOURELLE) + compter(l, "[ECHEC] " + TOURELLE), 1);
    if (ok) {
      EXPECT_EQ(compter(l, "[OK]    " + TOURELLE + " (irréparable"), 1);
    } else {
      const std::string a(c.attendu);
      EXPECT_EQ(compter(l, "[ECHEC] " + TOURELLE + " " + a.substr(8)), 1);
    }
    EXPECT_EQ(l.back(), ok ? "RÉSULTAT : OK" : "RÉSULTAT : ECHEC");
    EXPECT_EQ(b.arbre.code_sortie(), ok ? 0 : 1);
  }
}

// Sans perte de bataille ni d'unité : ce qu'un scénario a annoncé et n'a pas noté, ou des contrôles
// tous sautés, font un essai en échec qui nomme ce qui manque.
TEST_F(RobotAnnonces, AnnoncesRestantesEtControlesTousSautesFontUnEchec) {
  struct Cas {
    const char* nom;
    std::function<void(RobotEssai&)> scenario;
    std::vector<std::string> echecs;  // les lignes en échec, dans l'ordre
  };
  const std::vector<Cas> cas = {
      {"annonce notée par son début",
       [](RobotEssai& r) {
         r._annoncer({"Radar : affiché en permanence (", "Radar : affiché en permanence (2 %)"});
         r._note("Radar : affiché en permanence (1.4 % de l'écran)", true);
       },
       {}},
      {"arrêt avant la fin",
       [](RobotEssai& r) {
         r._annoncer({"premier", "second", "troisième"});
         r._note("premier", true);
         r._sauter("troisième", "sans affichage");
       },
       {"[ECHEC] second (non joué : le scénario s'est arrêté avant)"}},
      {"arrêt dit par le scénario",
       [](RobotEssai& r) {
         r._annoncer({"premier", "second"});
         r._note("premier", true);
         r._perdu(false, true);
       },
       {"[ECHEC] second (non joué : une unité du scénario est perdue)"}},
      {"tous sautés",
       [](RobotEssai& r) {
         r._sauter("pixels de la minicarte", "sans affichage");
         r._sauter("pixels du sol", "sans affichage");
       },
       {"[ECHEC] Essai sans aucune vérification jouée (les 2 contrôles notés ont tous été sautés)"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    moteur::Arbre arbre;
    moteur::Horloges::activer_virtuel(0.05);
    auto* r = arbre.racine().creer<RobotNu>();
    arbre.executer_images(1, 0.05);
    r->dossier = _dossier;
    c.scenario(*r);
    r->lancer([r](moteur::FermetureTenue) -> moteur::Tache<> { co_await r->_terminer(moteur::Horloges::monotone_ms()); });
    for (int i = 0; i < 10 && !arbre.quitte(); ++i) arbre.executer_images(1, 0.05);
    moteur::Horloges::desactiver_virtuel();
    ASSERT_TRUE(arbre.quitte());
    std::vector<std::string> echecs;
    for (const std::string& x : rapport())
      if (x.rfind("[ECHEC]", 0) == 0) echecs.push_back(x);
    EXPECT_EQ(echecs, c.echecs);
    EXPECT_EQ(arbre.code_sortie(), c.echecs.empty() ? 0 : 1);
    EXPECT_TRUE(r->annonces.empty());
  }
}

}  // namespace
