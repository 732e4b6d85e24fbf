// La vraie campagne lue par la progression et les scores : paliers IV-V ouverts par sa phase, lignes de
// score de ses marches, prises et batailles, sa fin payée une fois et son redémarrage qui reprend les paliers.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "serveur_essai/tests/banc.h"

using namespace essai_serveur;

namespace {
// Plays a campaign through the server's own requests on a simulated clock, then checks
// progression, scores, XP and database rows against it. Partie prepares two players with the same
// career, credits and XP, of whom only nord joins, so a difference between them comes from
// enrolment. The first test runs a cycle to its natural end, the second restarts it early. Both
// depend on the order of clock advances, since phases, unlock delays and the end follow elapsed
// time.
struct Partie {
  Banc b;
  std::string nord, dehors;
  // Shared by career choices and unlocks, so no ref repeats within a Partie: the constructor uses
  // 1 and 2, the first unlock gets 3.
  int refs = 0;
  Partie() {
    EXPECT_EQ(b.appel("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).statut, 200);
    nord = b.creer("nordiste");
    dehors = b.creer("dehors");
    for (const std::string& j : {nord, dehors}) {
      const auto c = b.appel("POST", "/v1/carriere/choisir",
                             {{"carriere", "combattant"}, {"ref", "ref-choix-" + std::to_string(++refs)}}, j);
      EXPECT_EQ(c.statut, 200) << message(c);
      EXPECT_EQ(b.appel("POST", "/v1/essai/credits", {{"montant", 2000}, {"xp", 400}}, j).statut, 200);
    }
    EXPECT_EQ(b.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}}, nord).statut, 200);
  }
  // A failed ASSERT here leaves only this helper; the calling test carries on.
  void avancer(int s) { ASSERT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", s}}).statut, 200); }
  Json lire(const std::string& chemin, const std::string& j) { return b.appel("GET", chemin, Json(), j).corps; }
  Json noeud(const std::string& j, const std::string& id) {
    // Held in a named variable because the loops below keep references into it.
    const Json prog = lire("/v1/progression", j);
    for (const Json& a : prog["arbres"])
      for (const Json& n : a["noeuds"])
        if (n["id"] == id) return n;
    // An unknown id gives a null Json, so comparing its "etat" with a string fails the
    // expectation.
    return Json();
  }
  std::int64_t xp(const std::string& j) { return lire("/v1/carriere", j).value("xp", -1); }
  // Reads the first column of the first row. A count(*) with no match gives 0; -1 means the query
  // returned no row at all.
  std::int64_t compter(const std::string& sql) {
    SQLite::Statement q(b.magasin->db(), sql);
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  }
  serveur::Reponse debloquer(const std::string& j, const std::string& id) {
    return b.appel("POST", "/v1/progression/debloquer",
                   {{"noeud", id}, {"ref", "ref-debloque-" + std::to_string(++refs)}}, j);
  }
};
}  // namespace

TEST(ServeurCrochetsCampagne, PhasesScoresFinPayeeUneFoisEtPaliersRepris) {
  Partie p;
  EXPECT_EQ(p.noeud(p.nord, "doc_drones")["etat"], "verrouille") << "phase Déploiement";
  Json moi = p.lire("/v1/progression", p.nord);
  EXPECT_EQ(moi["campagne"], "Campagne d'essai");
  EXPECT_EQ(moi["phase"], 0);

  // Une marche menée jusqu'à Bois-Lamier, sa prise, puis un raid battu par un résultat accepté.
  ASSERT_EQ(p.b.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 10}, {"compagnie", ""}}, p.nord).statut, 200);
  p.avancer(600);
  ASSERT_EQ(p.b.appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 60}}).statut, 200);
  p.avancer(5);
  const serveur::Reponse t = p.b.appel("POST", "/v1/campagne/essai/bataille/jouer", Json::object(), p.nord);
  ASSERT_EQ(t.statut, 200) << message(t);
  p.avancer(30);
  // Read after the march and the capture, so the 30 XP checked below belong to the battle result
  // alone.
  const std::int64_t xp_avant = p.xp(p.nord);
  const serveur::Reponse r = p.b.appel("POST", "/v1/campagne/essai/bataille/resultat",
                                       {{"ticket", t.corps["ticket"]}, {"victoire", true}, {"pertes_amies", 0.3},
                                        {"pertes_ennemies", 0.85}, {"duree_s", 25.0}},
                                       p.nord);
  ASSERT_EQ(r.statut, 200) << message(r);
  EXPECT_EQ(p.xp(p.nord), xp_avant + 30);

  // Les scores tiennent l'inscrit, et ses lignes viennent de ce que la campagne a fait.
  Json k = p.lire("/v1/scores", p.nord)["campagnes"][0];
  EXPECT_EQ(k["id"], "essai");
  EXPECT_EQ(k["joueurs"], 1);
  EXPECT_EQ(k["tableaux"]["general"][0]["nom"], "nordiste");
  EXPECT_EQ(k["moi"]["r"], 150) << "un secteur pris, une marche menée";
  // The raid had force 60 and the result reports 0.85 losses: 60 × 0.85 = 51.
  EXPECT_EQ(k["moi"]["c"], 120 + 51) << "une bataille gagnée, 51 de force détruite";
  EXPECT_EQ(p.lire("/v1/scores", p.dehors)["campagnes"][0]["inscrit"], false);

  // H12 : le palier IV s'ouvre à l'inscrit seul ; le V attend la Décision.
  p.avancer(3600 - 635);
  moi = p.lire("/v1/progression", p.nord);
  EXPECT_EQ(moi["phase"], 1);
  EXPECT_EQ(moi["phase_nom"], "Escalade");
  EXPECT_EQ(p.noeud(p.nord, "doc_drones")["etat"], "disponible");
  EXPECT_EQ(p.noeud(p.nord, "arm_lourd")["raison"],
            "palier V : ouvert à la phase Décision d'une campagne où vous êtes inscrit");
  EXPECT_EQ(p.noeud(p.dehors, "doc_drones")["etat"], "verrouille");
  ASSERT_EQ(p.debloquer(p.nord, "doc_drones").statut, 200);
  EXPECT_EQ(p.noeud(p.nord, "doc_drones")["fin_dans_s"], 18000);
  // Hour 48 is 14400 s, hence an advance of 10800 s from H12.
  p.avancer(48 * 300 - 3600);
  EXPECT_EQ(p.lire("/v1/progression", p.nord)["phase"], 2);

  // La fin : payée une fois, classement gardé, palier IV repris ; d'autres pas ne repaient rien.
  const std::int64_t avant_fin = p.xp(p.nord);
  // Adds 7200 s to reach hour 72. With the previous 10800 s that makes 18000 s, the whole delay of
  // doc_drones, yet the node must end up locked.
  p.avancer(72 * 300 - 48 * 300);
  const std::int64_t apres_fin = p.xp(p.nord);
  EXPECT_GE(apres_fin - avant_fin, 200);
  EXPECT_LE(apres_fin - avant_fin, 300);
  EXPECT_EQ(p.compter("SELECT count(*) FROM recompenses"), 1);
  EXPECT_EQ(p.compter("SELECT count(*) FROM cycles_finis WHERE campagne = 'essai' AND cycle = 1"), 1);
  // Further steps in the new cycle; the XP comparison below would catch a second payment.
  p.avancer(600);
  EXPECT_EQ(p.lire("/v1/campagne/essai", p.nord)["moi"]["inscrit"], false);
  EXPECT_EQ(p.xp(p.nord), apres_fin);
  EXPECT_EQ(p.noeud(p.nord, "doc_drones")["etat"], "verrouille");
  EXPECT_EQ(p.lire("/v1/progression", p.nord)["doctrines"], Json::array());
  // Checks that the row itself is gone, not merely shown as locked.
  EXPECT_EQ(p.compter("SELECT count(*) FROM deblocages WHERE noeud = 'doc_drones'"), 0);
  k = p.lire("/v1/scores", p.nord)["campagnes"][0];
  EXPECT_EQ(k["cycle"], 2);
  EXPECT_EQ(k["joueurs"], 0);
  EXPECT_EQ(k["precedente"]["cycle"], 1);
  // Json equality is exact: one entry, holding nothing but the name.
  EXPECT_EQ(k["precedente"]["classement"], Json::array({{{"nom", "nordiste"}}}));
}

TEST(ServeurCrochetsCampagne, LeRedemarrageReprendLesPaliersSansPayer) {
  Partie p;
  p.avancer(3600);
  ASSERT_EQ(p.debloquer(p.nord, "doc_drones").statut, 200);
  ASSERT_EQ(p.debloquer(p.nord, "veh_filet").statut, 200);
  // Taken after both unlocks, so only the restart can alter it.
  const std::int64_t xp = p.xp(p.nord);
  const serveur::Reponse r = p.b.appel("POST", "/v1/essai/campagne/essai/redemarrer", Json::object());
  ASSERT_EQ(r.statut, 200) << message(r);
  EXPECT_EQ(r.corps["cycle"], 2);
  EXPECT_EQ(p.noeud(p.nord, "doc_drones")["etat"], "verrouille");
  // Unlocked alongside doc_drones but kept: the restart takes back just some nodes.
  EXPECT_EQ(p.noeud(p.nord, "veh_filet")["etat"], "debloque");
  // -1 marks a player outside the campaign, whereas 0 is its first phase.
  EXPECT_EQ(p.lire("/v1/progression", p.nord)["phase"], -1) << "plus inscrit";
  EXPECT_EQ(p.lire("/v1/progression", p.nord)["doctrines"], Json::array());
  EXPECT_EQ(p.compter("SELECT count(*) FROM deblocages WHERE noeud = 'doc_drones'"), 0);
  EXPECT_EQ(p.xp(p.nord), xp);
  EXPECT_EQ(p.compter("SELECT count(*) FROM recompenses"), 0);
}
