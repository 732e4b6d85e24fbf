// La progression et les menaces par de vrais échanges HTTPS avec le serveur de la fixture, comme le
// client du jeu les fait : arbres, déblocage renvoyé sous sa référence, complexe de l'industriel, menace
// de Kostrava résolue après son vol (l'horloge d'essai avancée), trêve et remise en état.
#include <gtest/gtest.h>
#include <unistd.h>

#include "serveur_essai/tests/https.h"

using namespace essai_https;

namespace {
// Each test opens its own accounts through Compte, whose constructor creates the account, keeps
// the returned token and chooses a career, so later calls already carry a session. lire and ecrire
// then send authenticated requests, and the tests compare the JSON replies. Account names must
// differ within a run, and an advance of the test clock acts on the server, not on one account.
std::string mot(const Reponse& r) { return r.corps.value("message", std::string()); }

struct Compte {
  int port = port_fixture();
  std::string cert = cert_fixture(), jeton;
  int refs = 0;
  Compte(const std::string& suffixe, const std::string& carriere) {
    // The process id keeps names apart between test processes, and the suffix does so within one:
    // process 4321 with "a" gives "p4321a".
    const std::string nom = "p" + std::to_string(::getpid()) + suffixe;
    const auto r =
        appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", nom}, {"mot_de_passe", "motdepasse"}});
    EXPECT_EQ(r.statut, 200) << r.corps.dump();
    jeton = r.corps.value("jeton", std::string());
    // Must follow the token assignment, because ecrire sends jeton. This call also uses up
    // reference number 1.
    EXPECT_EQ(ecrire("/v1/carriere/choisir", {{"carriere", carriere}}).statut, 200);
  }
  Reponse lire(const std::string& chemin) const { return appel(port, cert, "GET", chemin, Json(), jeton); }
  Reponse ecrire(const std::string& chemin, Json corps) {
    // A caller's own ref is kept, which lets a test replay a request; otherwise the counter makes
    // each one new.
    if (!corps.contains("ref")) corps["ref"] = "ref-https-" + std::to_string(::getpid()) + "-" + std::to_string(++refs);
    return appel(port, cert, "POST", chemin, corps, jeton);
  }
};
}  // namespace

TEST(ServeurHttpsProgression, ArbresDeblocageRenvoyeEtDoctrineSansReference) {
  Compte j("a", "combattant");
  const auto p = j.lire("/v1/progression");
  ASSERT_EQ(p.statut, 200);
  EXPECT_EQ(p.corps["arbres"].size(), 5u);
  EXPECT_EQ(p.corps["effets"], Json::object());
  const Json filet = {{"noeud", "veh_filet"}, {"ref", "filet-https-" + std::to_string(::getpid())}};
  const auto une = j.ecrire("/v1/progression/debloquer", filet);
  ASSERT_EQ(une.statut, 200) << mot(une);
  // Same ref and same body: the first reply must come back whole. The credits read next would show
  // a second debit.
  EXPECT_EQ(j.ecrire("/v1/progression/debloquer", filet).corps, une.corps);
  EXPECT_EQ(j.lire("/v1/carriere").corps["credits"], 170);
  EXPECT_EQ(mot(j.ecrire("/v1/progression/debloquer", {{"noeud", "veh_thermique"}})),
            "prérequis manquant : Optiques stabilisées");
  // Calls appel directly because ecrire would add a ref; the 409 must come from the doctrine
  // slots.
  const auto deux = appel(j.port, j.cert, "POST", "/v1/progression/doctrines", {{"doctrines", {"doc_feu"}}}, j.jeton);
  EXPECT_EQ(deux.statut, 409);
  EXPECT_EQ(mot(deux), "1 doctrines pour 0 emplacement(s)");
}

TEST(ServeurHttpsProgression, MenaceDeKostravaApresSonVolPuisTreveEtRemiseEnEtat) {
  Compte i("i", "industriel"), c("c", "combattant");
  EXPECT_FALSE(c.lire("/v1/menaces").corps.contains("complexe"));
  EXPECT_EQ(c.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}}).statut, 409);
  const auto lancee = i.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}});
  ASSERT_EQ(lancee.statut, 200) << mot(lancee);
  ASSERT_EQ(lancee.corps["complexe"]["en_route"].size(), 1u);
  // Moves the launch from en_route to frappes without any real waiting.
  ASSERT_EQ(appel(i.port, i.cert, "POST", "/v1/essai/horloge", {{"avance_s", 320}}).statut, 200);
  Json m = i.lire("/v1/menaces").corps;
  ASSERT_EQ(m["complexe"]["frappes"].size(), 1u);
  EXPECT_EQ(m["complexe"]["frappes"][0]["issue"], "au but");
  EXPECT_EQ(m["complexe"]["sites"][0]["integrite"], 0.8);
  m = i.ecrire("/v1/essai/menaces/ia", {{"genre", "sabotage"}}).corps;
  // Index 0 is now the second launch, cancelled by the truce, ahead of the strike that landed.
  EXPECT_EQ(m["complexe"]["frappes"][0]["issue"], "annulée");
  EXPECT_NE(m["complexe"]["frappes"][0]["raison"].get<std::string>().find("trêve"), std::string::npos);
  const auto reparee = i.ecrire("/v1/menaces/reparer", {{"site", "usine"}});
  ASSERT_EQ(reparee.statut, 200) << mot(reparee);
  EXPECT_EQ(reparee.corps["complexe"]["sites"][0]["integrite"], 1.0);
  EXPECT_LT(reparee.corps["credits"].get<int>(), 200);
}
