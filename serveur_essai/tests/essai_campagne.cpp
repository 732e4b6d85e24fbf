// La campagne « essai » du serveur de la fixture, par de vrais échanges HTTPS au certificat épinglé :
// carte, inscription, marches et prises sur l'horloge d'essai, postures, raids, batailles et tickets,
// résultats acceptés ou refusés, absence et repli automatique, redémarrage, alliés et délégation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cmath>

#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/client_https.h"
#include "serveur_essai/outils.h"

using namespace moteur;
using serveur::Json;
namespace fs = std::filesystem;

namespace {
// An answer already parsed, with its status. `message()` gives an empty string when the body is
// not an object or has no message, so an expected "" in the tables below means that no message is
// given.
struct Reponse {
  long statut;
  Json corps;
  std::string message() const { return corps.is_object() && corps.contains("message") ? corps["message"].get<std::string>() : ""; }
};

// The tests talk to a server that runs apart from them: its port and certificate are read from a
// folder, and it keeps its accounts and its clock from one test to the next. Hence the campaign
// restarted in `SetUp`, a new player name at each call of `joueur`, and times measured as
// advances, not as absolute hours.
class ServeurCampagne : public ::testing::Test {
 protected:
  int port = 0;
  std::string cert;

  void SetUp() override {
    const fs::path d(KERVO_SERVEUR_DOSSIER);
    // A missing or unreadable port file gives "0", which the check below stops at once; a fatal
    // failure in `SetUp` keeps GoogleTest from running the body of the test.
    port = std::atoi(moteur::Fichiers::lire((d / "port").string()).value_or("0").c_str());
    cert = moteur::Fichiers::lire((d / "reseau" / "serveur_essai.crt").string()).value_or("");
    ASSERT_GT(port, 0);
    // Chaque essai part d'une campagne neuve, sans raid automatique.
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/redemarrer").statut, 200);
    // With automatic raids left on, a raid could open a battle or take a sector in the middle of
    // the long clock advances. The raids in these tests come from the explicit command.
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).statut, 200);
  }

  // Turns an asynchronous exchange into a plain call: a small tree of its own holds the client,
  // its frames are run until the answer is ready, then the client is released. The token is
  // optional; when it is empty no Authorization header goes out, which is how the 401 is obtained.
  Reponse appel(const std::string& methode, const std::string& chemin, const Json& corps = Json(), const std::string& jeton = "") {
    Arbre arbre;
    RequeteHttp r;
    r.methode = methode;
    r.url = "https://127.0.0.1:" + std::to_string(port) + chemin;
    r.entetes = {"Content-Type: application/json", "Accept: application/json", "X-Kervo-Protocole: 1"};
    if (!jeton.empty()) r.entetes.push_back("Authorization: Bearer " + jeton);
    // A missing body becomes an empty object, so that a command without arguments still sends
    // valid JSON. A GET has no body.
    if (methode != "GET") r.corps = corps.is_null() ? "{}" : serveur::ecrire_json(corps);
    r.tls.certificat_pem = cert;
    auto* client = arbre.racine().creer<ClientHttps>();
    Futur<ReponseHttp> f = client->envoyer(std::move(r));
    // The future is polled: each turn runs one frame of the tree, and the short sleep keeps the
    // wait from taking a whole processor core.
    while (!f.pret()) {
      arbre.image(0.002);
      ::usleep(1000);
    }
    // The answer is copied before the client that produced it is released.
    const ReponseHttp h = f.valeur();
    client->liberer();
    arbre.image(0.0);
    // The last argument turns exceptions off: a body that is not JSON gives a discarded value, and
    // the test can still judge the status.
    return {h.statut, Json::parse(h.corps, nullptr, false)};
  }

  // Creates an account and returns its token, not its name. With process 123456, the second call
  // with « cnord » asks for « cnord23456x2 »: the counter separates the calls of one process, the
  // process number those of different runs. An empty string is returned on failure.
  std::string joueur(const std::string& tete) {
    static int n = 0;
    const std::string id = tete + std::to_string(::getpid() % 100000) + "x" + std::to_string(++n);
    const Reponse r = appel("POST", "/v1/compte/creer", {{"identifiant", id}, {"mot_de_passe", "motdepasse"}});
    EXPECT_EQ(r.statut, 200) << r.message();
    return r.statut == 200 ? r.corps["jeton"].get<std::string>() : "";
  }
  // Moves the server's clock, not the real one: an hour of campaign passes in one request.
  void avancer(int s) { ASSERT_EQ(appel("POST", "/v1/essai/horloge", {{"avance_s", s}}).statut, 200); }
  Json vue(const std::string& jeton) { return appel("GET", "/v1/campagne/essai", Json(), jeton).corps; }
  Reponse ecrire(const std::string& quoi, const Json& corps, const std::string& jeton) {
    return appel("POST", "/v1/campagne/essai/" + quoi, corps, jeton);
  }
  // The player's own company, not one that an ally has entrusted to him. The result is a null
  // value when he has none, for instance before he registers.
  static Json ma_compagnie(const Json& v) {
    for (const Json& c : v["compagnies"])
      if (c["moi"] == true) return c;
    return Json();
  }
  // Looks for a fragment because the lines of the journal begin with the campaign hour, as in « H0
  // · Campagne redémarrée ».
  static bool journal_dit(const Json& v, const std::string& mot) {
    for (const Json& l : v["journal"])
      if (l["texte"].get<std::string>().find(mot) != std::string::npos) return true;
    return false;
  }
  // Un joueur du Nord dont la compagnie a pris Bois-Lamier (10).
  std::string nord_a_bois_lamier() {
    // Starting point of many tests. The march from 3 to 10 takes 195 s, so 200 s are enough to
    // arrive; the capture takes 60 s, covered by the next 65. The total of 265 s stays below one
    // campaign hour of 300 s, so the clock still shows H0. An empty company in the order means
    // one's own.
    const std::string j = joueur("cnord");
    EXPECT_EQ(ecrire("rejoindre", {{"coalition", "N"}}, j).statut, 200);
    EXPECT_EQ(ecrire("ordre", {{"destination", 10}, {"compagnie", ""}}, j).statut, 200);
    avancer(200);
    avancer(65);
    EXPECT_EQ(vue(j)["secteurs"][10]["proprio"], "N");
    return j;
  }
};

TEST_F(ServeurCampagne, CarteDeTrenteCinqSecteursEtIdentifiantsDeCampagne) {
  const std::string j = joueur("ccarte");
  const Json v = vue(j);
  ASSERT_EQ(v["carte"].size(), 35u);
  ASSERT_EQ(v["secteurs"].size(), 35u);
  for (int i = 0; i < 35; ++i) {
    const Json& s = v["carte"][static_cast<std::size_t>(i)];
    EXPECT_EQ(s["id"], i);
    // Sectors are numbered row by row on seven columns: 10 is at column 10 % 7 = 3 and row 10 / 7
    // = 1.
    EXPECT_EQ(s["col"], i % 7);
    EXPECT_EQ(s["lig"], i / 7);
    // Voisins croissants et réciproques.
    std::vector<int> vs = s["voisins"].get<std::vector<int>>();
    EXPECT_TRUE(std::is_sorted(vs.begin(), vs.end()));
    for (int w : vs) {
      const auto autres = v["carte"][static_cast<std::size_t>(w)]["voisins"].get<std::vector<int>>();
      // A link must exist in both directions, otherwise a company could march into a sector and
      // not be able to march back.
      EXPECT_NE(std::find(autres.begin(), autres.end(), i), autres.end()) << i << " et " << w;
    }
  }
  // The neighbours follow a staggered grid in which odd rows are shifted by half a sector. Sector
  // 10, column 3 of row 1, touches columns 3 and 4 of the rows above and below (3, 4, 17, 18);
  // sector 17, column 3 of row 2, touches columns 2 and 3 (9, 10, 23, 24). The corners 0 and 34
  // check that links falling outside the map are dropped.
  struct Cas {
    int id;
    const char* nom;
    const char* terrain;
    int valeur;
    bool majeur;
    const char* proprio;
    std::vector<int> voisins;
  };
  for (const Cas& c : std::vector<Cas>{{0, "Sauveterre", "plaine", 1, false, "N", {1, 7}},
                                       {3, "Pont-Haudry", "plaine", 1, false, "N", {2, 4, 9, 10}},
                                       {10, "Bois-Lamier", "bois", 2, false, "", {3, 4, 9, 11, 17, 18}},
                                       {11, "Côte-Rousse", "colline", 3, true, "", {4, 5, 10, 12, 18, 19}},
                                       {13, "Mornelande", "marais", 1, false, "", {6, 12, 20}},
                                       {17, "Haute-Ostre", "colline", 3, true, "K", {9, 10, 16, 18, 23, 24}},
                                       {23, "Fendrac", "colline", 3, true, "", {16, 17, 22, 24, 30, 31}},
                                       {31, "Bastide-Sud", "plaine", 1, false, "S", {23, 24, 30, 32}},
                                       {34, "Bellegarde", "ville", 2, false, "S", {26, 27, 33}}}) {
    SCOPED_TRACE(c.nom);
    const Json& s = v["carte"][static_cast<std::size_t>(c.id)];
    EXPECT_EQ(s["nom"], c.nom);
    EXPECT_EQ(s["terrain"], c.terrain);
    EXPECT_EQ(s["valeur"], c.valeur);
    EXPECT_EQ(s["majeur"], c.majeur);
    EXPECT_EQ(s["voisins"].get<std::vector<int>>(), c.voisins);
    // The owner is read from « secteurs », which changes during play; the name, terrain and value
    // come from « carte ».
    EXPECT_EQ(v["secteurs"][static_cast<std::size_t>(c.id)]["proprio"], c.proprio);
  }
  EXPECT_EQ(v["coalitions"], Json({{"N", "Nord"}, {"S", "Sud"}, {"K", "Kostrava"}}));
  EXPECT_EQ(v["campagne"]["heure"], 0);
  EXPECT_EQ(v["campagne"]["phase_nom"], "Déploiement");
  EXPECT_EQ(v["journal"][0]["texte"], "H0 · Campagne redémarrée");
  // Un non-inscrit ne voit aucune compagnie (les garnisons de Kostrava sont hors de sa vue).
  EXPECT_EQ(v["moi"]["inscrit"], false);
  EXPECT_TRUE(v["compagnies"].empty());

  const Json liste = appel("GET", "/v1/campagne", Json(), j).corps;
  ASSERT_EQ(liste["campagnes"].size(), 1u);
  EXPECT_EQ(liste["campagnes"][0]["id"], "essai");
  EXPECT_EQ(liste["campagnes"][0]["inscrit"], false);

  // The requests carry a token, so the refusal is about the path or the arguments and not about
  // the login. The last two send an empty object: the missing argument is what they test. The
  // encoded « <b> » checks that the message does not repeat the name received.
  struct Chemin {
    std::string methode, chemin;
    int statut;
    std::string message;
  };
  for (const Chemin& c : std::vector<Chemin>{{"GET", "/v1/campagne/autre", 404, "campagne inconnue"},
                                             {"GET", "/v1/campagne/%3Cb%3E", 404, "campagne inconnue"},
                                             {"POST", "/v1/campagne/autre/rejoindre", 404, "campagne inconnue"},
                                             {"POST", "/v1/essai/campagne/autre/raid", 404, "campagne inconnue"},
                                             {"POST", "/v1/essai/campagne/essai/raid", 400, "secteur : de 0 à 34"},
                                             {"POST", "/v1/essai/campagne/essai/raids", 400, "actifs : vrai ou faux"}}) {
    SCOPED_TRACE(c.chemin);
    const Reponse r = appel(c.methode, c.chemin, Json::object(), j);
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_EQ(r.message(), c.message);
  }
  EXPECT_EQ(appel("GET", "/v1/campagne/essai").statut, 401);
}

TEST_F(ServeurCampagne, InscriptionFermeeApresH66PuisFinDuCycle) {
  const std::string n = joueur("cinsn"), s = joueur("cinss"), tard = joueur("ctard");
  // A refused coalition must not register the player: the next request, with a valid one, has to
  // succeed.
  EXPECT_EQ(ecrire("rejoindre", {{"coalition", "X"}}, n).message(), "coalition : N ou S");
  ASSERT_EQ(ecrire("rejoindre", {{"coalition", "N"}}, n).statut, 200);
  EXPECT_EQ(ecrire("rejoindre", {{"coalition", "S"}}, n).message(), "déjà inscrit dans cette campagne");
  const Json vs = ecrire("rejoindre", {{"coalition", "S"}}, s).corps;
  const Json cs = ma_compagnie(vs);
  EXPECT_EQ(cs["secteur"], 31);
  EXPECT_EQ(cs["coalition"], "S");
  const Json cn = ma_compagnie(vue(n));
  EXPECT_EQ(cn["secteur"], 3);
  EXPECT_EQ(cn["force"], 100);
  EXPECT_EQ(cn["force_max"], 100);
  EXPECT_EQ(cn["posture"], "repli");
  EXPECT_EQ(cn["seuil"], 40);
  EXPECT_EQ(cn["ravit"], 100);
  EXPECT_TRUE(cn["chemin"].is_array());
  // Read from the answer to the second registration, so both players are already counted.
  EXPECT_EQ(vs["campagne"]["joueurs"], Json({{"N", 1}, {"S", 1}}));
  // L'autre camp, hors de vue, n'est pas dit.
  const Json vn = vue(n);
  // The two companies stand at 3 and 31, at opposite edges of the map; the view must leave the
  // enemy out entirely, not merely mark it.
  for (const Json& c : vn["compagnies"]) EXPECT_NE(c["coalition"], "S");

  // A campaign hour lasts 300 s on this clock: 12 × 300 = 3,600 s lead to H12, where phase 1
  // begins.
  avancer(12 * 300);
  const Json v12 = vue(n);
  EXPECT_EQ(v12["campagne"]["phase"], 1);
  EXPECT_EQ(v12["campagne"]["phase_nom"], "Escalade");
  // No order has been given, so these points come without any capture by the player's company.
  EXPECT_GT(v12["campagne"]["points"]["N"].get<int>(), 0);
  EXPECT_TRUE(journal_dit(v12, "Phase « Escalade »"));
  // 12 + 54 = 66, the first hour at which registration is closed. `tard` has not registered
  // before, so the refusal can only come from the hour.
  avancer(54 * 300);
  const Json v66 = vue(tard);
  EXPECT_EQ(v66["campagne"]["heure"], 66);
  EXPECT_EQ(v66["campagne"]["deploiement_ouvert"], false);
  const Reponse ferme = ecrire("rejoindre", {{"coalition", "N"}}, tard);
  EXPECT_EQ(ferme.statut, 409);
  EXPECT_EQ(ferme.message(), "plus de nouvelle compagnie après H66");

  // H72 : le cycle finit et un nouveau commence aussitôt, sans compagnie.
  const std::int64_t cycle = v66["campagne"]["cycle"];
  // 66 + 6 = 72. The cycle number was noted before this advance, so that the check does not depend
  // on the cycles played by earlier tests.
  avancer(6 * 300);
  const Json fin = vue(n);
  EXPECT_EQ(fin["campagne"]["cycle"], cycle + 1);
  EXPECT_EQ(fin["campagne"]["heure"], 0);
  EXPECT_EQ(fin["moi"]["inscrit"], false);
  EXPECT_EQ(fin["campagne"]["deploiement_ouvert"], true);
}

TEST_F(ServeurCampagne, MarchePriseRetranchementEtPostures) {
  const std::string j = joueur("cmarche");
  ASSERT_EQ(ecrire("rejoindre", {{"coalition", "N"}}, j).statut, 200);
  // Sectors go from 0 to 34, so 35 is the first number out of range.
  EXPECT_EQ(ecrire("ordre", {{"destination", 35}, {"compagnie", ""}}, j).message(), "secteur inconnu");
  const Json ordre = ecrire("ordre", {{"destination", 10}, {"compagnie", ""}}, j).corps;
  Json c = ma_compagnie(ordre);
  EXPECT_EQ(c["chemin"], Json::array({10}));
  EXPECT_GT(c["arrivee_s"].get<int>(), 0);
  EXPECT_LE(c["arrivee_s"].get<int>(), 195);
  EXPECT_EQ(c["retranchement"], 0);
  // 3 → 10 : 150 s × 1,3 (bois) ; arrivée, puis prise d'un secteur neutre en 60 s.
  avancer(150);
  // 150 s would be enough on a plain, but the wood makes it 150 × 1.3 = 195 s. Until it arrives,
  // the company is counted in the sector it left.
  EXPECT_EQ(ma_compagnie(vue(j))["secteur"], 3);
  avancer(50);
  Json v = vue(j);
  EXPECT_EQ(ma_compagnie(v)["secteur"], 10);
  // During the capture both facts live side by side: the coalition taking the sector is named,
  // while the owner is still empty.
  EXPECT_EQ(v["secteurs"][10]["prise_par"], "N");
  EXPECT_EQ(v["secteurs"][10]["proprio"], "");
  avancer(65);
  v = vue(j);
  EXPECT_EQ(v["secteurs"][10]["proprio"], "N");
  EXPECT_FALSE(v["secteurs"][10].contains("prise"));
  EXPECT_TRUE(journal_dit(v, "Bois-Lamier pris par le Nord"));
  EXPECT_EQ(v["moi"]["points"], 20);

  // An empty posture and a threshold of 0 mean « leave as it is »; both together leave nothing to
  // set and give 400. The rows build on each other: after « tenir », a threshold of 60 alone keeps
  // « tenir ». The refused rows check that « harceler » and 25 have not moved.
  struct Reglage {
    std::string posture;
    int seuil;
    int statut;
    std::string posture_apres;
    int seuil_apres;
    std::string message;
  };
  for (const Reglage& r : std::vector<Reglage>{{"tenir", 0, 200, "tenir", 40, ""},
                                               {"", 60, 200, "tenir", 60, ""},
                                               {"harceler", 25, 200, "harceler", 25, ""},
                                               {"", 0, 400, "harceler", 25, "rien à régler"},
                                               {"fuir", 0, 400, "harceler", 25, "posture inconnue"},
                                               {"", 33, 400, "harceler", 25, "seuil : 25, 40 ou 60 %"},
                                               {"tenir", 60, 200, "tenir", 60, ""}}) {
    SCOPED_TRACE(r.posture + " " + std::to_string(r.seuil));
    const Reponse rep = ecrire("posture", {{"posture", r.posture}, {"seuil", r.seuil}}, j);
    EXPECT_EQ(rep.statut, r.statut);
    EXPECT_EQ(rep.message(), r.message);
    c = ma_compagnie(vue(j));
    EXPECT_EQ(c["posture"], r.posture_apres);
    EXPECT_EQ(c["seuil"], r.seuil_apres);
  }
  // `c` is the last view read in the loop, and the clock has not moved since the settings began: a
  // change of posture does not cost the company its shelter.
  EXPECT_GE(c["retranchement"].get<int>(), 1);
  avancer(600);
  c = ma_compagnie(vue(j));
  EXPECT_EQ(c["retranchement"], 2);
  EXPECT_EQ(c["retranchement_nom"], "tranchées");
  // Tout mouvement remet à découvert ; l'ordre vers son propre secteur arrête la marche.
  c = ma_compagnie(ecrire("ordre", {{"destination", 3}, {"compagnie", ""}}, j).corps);
  // The shelter is lost as soon as the order is given, before any time passes.
  EXPECT_EQ(c["retranchement"], 0);
  EXPECT_EQ(c["chemin"], Json::array({3}));
  // The company has not left 10 yet, so this order means « stay »: the path is emptied and there
  // is no arrival time.
  c = ma_compagnie(ecrire("ordre", {{"destination", 10}, {"compagnie", ""}}, j).corps);
  EXPECT_EQ(c["chemin"], Json::array());
  EXPECT_TRUE(c["arrivee_s"].is_null());
  // A company that does not exist gets 403, the same status as a company that belongs to someone
  // else.
  EXPECT_EQ(ecrire("ordre", {{"destination", 4}, {"compagnie", "cie999999"}}, j).statut, 403);
}

TEST_F(ServeurCampagne, RaidBatailleTicketsEtResultats) {
  // The second player, in the other coalition, is there only to present a ticket that is not his.
  const std::string j = nord_a_bois_lamier(), autre = joueur("cautre");
  ASSERT_EQ(ecrire("rejoindre", {{"coalition", "S"}}, autre).statut, 200);
  EXPECT_EQ(ecrire("bataille/jouer", Json::object(), j).message(), "aucune bataille jouable dans votre secteur");

  // Un raid ouvre sa bataille au pas suivant ; le ticket la tient.
  auto ticket = [&](int force) {
    // The raid is only placed by the command; the battle opens at the next server step, hence the
    // 5 s. Each call needs the previous battle to be settled, because the view is then read at
    // index 0.
    EXPECT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", force}}).statut, 200);
    avancer(5);
    const Json v = vue(j);
    EXPECT_EQ(v["secteurs"][10]["bataille"], true);
    EXPECT_EQ(ma_compagnie(v)["en_bataille"], true);
    bool jouable = false;
    for (const Json& b : v["batailles"])
      if (b["secteur"] == 10) jouable = b["jouable"];
    EXPECT_TRUE(jouable);
    const Reponse t = ecrire("bataille/jouer", Json::object(), j);
    EXPECT_EQ(t.statut, 200) << t.message();
    EXPECT_EQ(t.corps["secteur_nom"], "Bois-Lamier");
    EXPECT_EQ(t.corps["expire_dans_s"], 900);
    EXPECT_EQ(t.corps["ticket"].get<std::string>().size(), 24u);
    EXPECT_EQ(vue(j)["batailles"][0]["jouee"], true);
    return t.corps;
  };
  // Losses are fractions of the force engaged, from 0 to 1, and the duration is in seconds.
  auto resultat = [&](const Json& t, bool victoire, double amies, double ennemies, double duree) {
    return Json{{"ticket", t["ticket"]}, {"victoire", victoire}, {"pertes_amies", amies}, {"pertes_ennemies", ennemies}, {"duree_s", duree}};
  };

  // Une victoire sans pertes envoyée aussitôt : refusée ; le même renvoi a la même réponse.
  Json t = ticket(60);
  // The clock has not moved since the ticket, so the claimed victory lasted 0 s.
  const Json forge = resultat(t, true, 0.0, 1.0, 0.0);
  const Reponse r1 = ecrire("bataille/resultat", forge, j);
  EXPECT_EQ(r1.statut, 422);
  EXPECT_NE(r1.message().find("refusé"), std::string::npos);
  const Reponse r2 = ecrire("bataille/resultat", forge, j);
  EXPECT_EQ(r2.statut, 422);
  // The answer is tied to the ticket: the same result sent twice gets the same body, so a client
  // may retry after a lost reply. A different result for that ticket is turned down below as
  // already received.
  EXPECT_EQ(r2.corps, r1.corps);
  EXPECT_EQ(ecrire("bataille/resultat", resultat(t, true, 0.3, 0.5, 0.0), j).message(), "résultat déjà reçu");
  // Le serveur la résout lui-même au pas suivant.
  avancer(5);
  Json v = vue(j);
  // The refused result did not close the battle; the server settles it at its next step, and a
  // raid of 60 is not enough to take the sector.
  EXPECT_TRUE(v["batailles"].empty());
  EXPECT_EQ(v["secteurs"][10]["proprio"], "N");

  // Les cas d'un résultat : refusés, ou accepté puis renvoyé à l'identique.
  t = ticket(60);
  // None of these three refusals may use up the ticket, since the accepted result further down
  // presents the same one. The unknown ticket has 24 characters like a real one, so it is refused
  // as unknown and not for its length.
  struct Cas {
    const char* quoi;
    std::string jeton;
    Json corps;
    int statut;
    std::string message;
  };
  for (const Cas& c : std::vector<Cas>{
           {"ticket inconnu", j, {{"ticket", "0123456789abcdef01234567"}, {"victoire", true}}, 404, "ticket inconnu"},
           {"ticket d'un autre", autre, resultat(t, true, 0.3, 0.85, 25.0), 403, "ce ticket n'est pas le vôtre"},
           {"pertes hors bornes", j, resultat(t, true, 1.3, 0.85, 25.0), 400, ""},
       }) {
    SCOPED_TRACE(c.quoi);
    const Reponse r = ecrire("bataille/resultat", c.corps, c.jeton);
    EXPECT_EQ(r.statut, c.statut);
    if (!c.message.empty()) {
      EXPECT_EQ(r.message(), c.message);
    }
  }
  // 25 s de bataille, l'horloge ayant avancé de 30 s : accepté, la compagnie tient Bois-Lamier.
  avancer(30);
  // Read just before the result, because the battle settled by the server above may already have
  // cost men. The expected loss is rounded to the nearest: with 90, 90 × 0.3 = 27 are lost and 63
  // remain.
  const int avant = ma_compagnie(vue(j))["force"];
  const Json bon = resultat(t, true, 0.3, 0.85, 25.0);
  const Reponse a = ecrire("bataille/resultat", bon, j);
  ASSERT_EQ(a.statut, 200) << a.message();
  EXPECT_TRUE(a.corps["batailles"].empty());
  EXPECT_EQ(a.corps["secteurs"][10]["proprio"], "N");
  EXPECT_EQ(ma_compagnie(a.corps)["secteur"], 10);
  EXPECT_EQ(ma_compagnie(a.corps)["force"], avant - static_cast<int>(std::lround(avant * 0.3)));
  EXPECT_TRUE(journal_dit(a.corps, "Bataille à Bois-Lamier : le raid se replie"));
  const Reponse a2 = ecrire("bataille/resultat", bon, j);
  EXPECT_EQ(a2.statut, 200);
  // The whole body is compared: if a resend applied the losses a second time, the force would
  // differ.
  EXPECT_EQ(a2.corps, a.corps);

  // Une victoire sans pertes au bout de 20 s, à moins de trois contre un : invraisemblable.
  t = ticket(40);
  // A condition of the case: from three against one, a victory without losses might be believed,
  // and the refusal below would prove nothing.
  EXPECT_LT(t["rapport"].get<double>(), 3.0);
  // The 20 s claimed have really passed on the server's clock, so the duration is not what gets
  // the result refused.
  avancer(20);
  const Reponse inv = ecrire("bataille/resultat", resultat(t, true, 0.0, 1.0, 20.0), j);
  EXPECT_EQ(inv.statut, 422);
  EXPECT_EQ(inv.message(), "résultat refusé : victoire sans pertes invraisemblable");
  // Lets the server settle the refused battle, so that the next raid opens a new one.
  avancer(5);

  // Un ticket sans résultat pendant 900 s échoit ; le serveur a résolu la bataille.
  t = ticket(30);
  // Five seconds past the 900 s of the ticket. The server does not keep the battle open for it:
  // the late result gets 409 and changes nothing.
  avancer(905);
  const Reponse echu = ecrire("bataille/resultat", resultat(t, true, 0.3, 0.85, 25.0), j);
  EXPECT_EQ(echu.statut, 409);
  EXPECT_EQ(echu.message(), "ticket expiré : le serveur a résolu la bataille");
  EXPECT_TRUE(vue(j)["batailles"].empty());
}

TEST_F(ServeurCampagne, AbsenceRepliAutomatiqueEtPasDAvanceSansVous) {
  const std::string j = nord_a_bois_lamier();
  // An empty posture means « unchanged » in the posture command, but an absence needs a named one.
  EXPECT_EQ(ecrire("absent", {{"posture", ""}, {"seuil", 40}}, j).statut, 400);
  ASSERT_EQ(ecrire("absent", {{"posture", "repli"}, {"seuil", 40}}, j).statut, 200);
  Json v = vue(j);  // lire ne met pas fin à l'absence
  EXPECT_EQ(v["moi"]["absent"], true);
  EXPECT_EQ(v["moi"]["retour"], true);
  EXPECT_EQ(appel("GET", "/v1/campagne", Json(), j).corps["campagnes"][0]["retour"], true);
  Json abs = appel("GET", "/v1/campagne/essai/absence", Json(), j).corps;
  EXPECT_EQ(abs["montrer"], true);
  // « H0 » holds because the preparation takes 265 s, less than the 300 s of a campaign hour.
  EXPECT_EQ(abs["lignes"][0], "Absent depuis H0 : posture « Défendre en se repliant », repli à 40 %");
  // `rfind` from position 0, compared with 0, tests the beginning of the line only: what follows
  // is left free.
  EXPECT_EQ(abs["lignes"][1].get<std::string>().rfind("Rien à signaler : la compagnie a tenu ", 0), 0u);

  // Un raid de 260 sur la compagnie absente : jamais jouable pour elle, résolu 30 s après, repli vers 3.
  ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 260}}).statut, 200);
  avancer(5);
  v = vue(j);
  ASSERT_EQ(v["batailles"].size(), 1u);
  EXPECT_EQ(v["batailles"][0]["jouable"], false);
  // 30 s are enough here because the player is absent; the battle of a present player waits 180 s.
  avancer(30);
  v = vue(j);
  const Json c = ma_compagnie(v);
  EXPECT_EQ(c["secteur"], 3);
  EXPECT_EQ(c["dispersee"], false);
  // A company that keeps at least 20 falls back; below that it would be dispersed, which the
  // previous check excludes.
  EXPECT_GE(c["force"].get<int>(), 20);
  EXPECT_LT(c["force"].get<int>(), 100);
  abs = appel("GET", "/v1/campagne/essai/absence", Json(), j).corps;
  ASSERT_GE(abs["lignes"].size(), 2u);
  EXPECT_LE(abs["lignes"].size(), 5u);
  // The lines are joined to look for the events without fixing their order; the whole summary is
  // printed if one is missing.
  std::string tout;
  for (const Json& l : abs["lignes"]) tout += l.get<std::string>() + "\n";
  EXPECT_NE(tout.find("Absent"), std::string::npos) << tout;
  EXPECT_NE(tout.find("Repli automatique vers Pont-Haudry"), std::string::npos) << tout;
  EXPECT_NE(tout.find("Bataille à Bois-Lamier : défaite"), std::string::npos) << tout;

  ASSERT_EQ(ecrire("absence/vu", Json::object(), j).statut, 200);
  EXPECT_EQ(appel("GET", "/v1/campagne/essai/absence", Json(), j).corps["montrer"], false);
  // « Vu » closes the summary and also ends the absence itself, without any order to the company.
  v = vue(j);
  EXPECT_EQ(v["moi"]["retour"], false);
  EXPECT_EQ(v["moi"]["absent"], false);

  // Une marche vers Côte-Rousse (3 → 4 → 11) puis une absence : elle s'arrête avant le secteur neutre.
  ASSERT_EQ(ma_compagnie(ecrire("ordre", {{"destination", 11}, {"compagnie", ""}}, j).corps)["chemin"], Json::array({4, 11}));
  ASSERT_EQ(ecrire("absent", {{"posture", "tenir"}, {"seuil", 25}}, j).statut, 200);
  v = vue(j);
  // The path is cut, not cancelled: the stage to 4 is kept and only 11, which belongs to nobody,
  // is removed.
  EXPECT_EQ(ma_compagnie(v)["chemin"], Json::array({4}));
  EXPECT_EQ(ma_compagnie(v)["posture"], "tenir");
  EXPECT_TRUE(journal_dit(v, "reste sur place : pas d'avance sans vous"));
  // Long enough for the remaining stage; the company must then stand at 4 with nothing more to do.
  avancer(400);
  EXPECT_EQ(ma_compagnie(vue(j))["secteur"], 4);
  EXPECT_EQ(ma_compagnie(vue(j))["chemin"], Json::array());
  // Un ordre du joueur met fin à l'absence ; le résumé attend « vu ».
  ASSERT_EQ(ecrire("ordre", {{"destination", 11}, {"compagnie", ""}}, j).statut, 200);
  v = vue(j);
  EXPECT_EQ(v["moi"]["absent"], false);
  // Two separate states: the order ends the absence, but the summary stays to be shown until it is
  // marked as seen.
  EXPECT_EQ(v["moi"]["retour"], true);
}

TEST_F(ServeurCampagne, RedemarrerOteCompagniesBataillesEtGardeLesRaidsCoupes) {
  // Leaves one of each thing that the restart has to clear: a registered company, a captured
  // sector and, after the raid below, an open battle.
  const std::string j = nord_a_bois_lamier();
  ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 80}}).statut, 200);
  avancer(5);
  ASSERT_EQ(vue(j)["batailles"].size(), 1u);
  const std::int64_t cycle = vue(j)["campagne"]["cycle"];
  const Reponse r = appel("POST", "/v1/essai/campagne/essai/redemarrer");
  ASSERT_EQ(r.statut, 200);
  // A restart opens the next cycle; it does not rewind the current one.
  EXPECT_EQ(r.corps["cycle"], cycle + 1);
  const Json v = vue(j);
  EXPECT_EQ(v["moi"]["inscrit"], false);
  EXPECT_TRUE(v["batailles"].empty());
  EXPECT_EQ(v["secteurs"][10]["proprio"], "");
  EXPECT_EQ(v["journal"].size(), 1u);
  EXPECT_EQ(v["journal"][0]["texte"], "H0 · Campagne redémarrée");
  // Les raids automatiques restent coupés : rien n'arrive en deux heures.
  avancer(7200);
  const Json apres = vue(j);
  for (int s : {16, 17, 18}) EXPECT_EQ(apres["secteurs"][static_cast<std::size_t>(s)]["proprio"], "K");
  EXPECT_FALSE(journal_dit(apres, "Raid"));
  // The same player registered in the previous cycle; his registration must have gone with it, or
  // this would be refused.
  ASSERT_EQ(ecrire("rejoindre", {{"coalition", "N"}}, j).statut, 200);
}
TEST_F(ServeurCampagne, DecrochageEnBatailleEtDispersionJamaisDestruction) {
  const std::string j = nord_a_bois_lamier();
  // The force is chosen with care: 200 against the 137.5 of the defence is a ratio of about 1.45,
  // below the two to one at which the « repli » posture would leave at once and end the battle
  // before the test.
  ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 200}}).statut, 200);
  avancer(5);
  ASSERT_EQ(ma_compagnie(vue(j))["en_bataille"], true);
  // Engagée : seul un secteur ami voisin est permis, tout de suite, au prix de 5 % et de la désorganisation.
  EXPECT_EQ(ecrire("ordre", {{"destination", 17}, {"compagnie", ""}}, j).message(),
            "engagée : décrochage vers un secteur ami voisin seulement");
  // 2 is not among the neighbours of 10, whereas 17, tried just before, is a neighbour but held by
  // Kostrava.
  EXPECT_EQ(ecrire("ordre", {{"destination", 2}, {"compagnie", ""}}, j).statut, 409);
  Json c = ma_compagnie(ecrire("ordre", {{"destination", 3}, {"compagnie", ""}}, j).corps);
  // The clock has not moved: leaving a battle is immediate, unlike a march. The price of 5 % on
  // 100 gives 95.
  EXPECT_EQ(c["secteur"], 3);
  EXPECT_EQ(c["force"], 95);
  EXPECT_EQ(c["desorganisee"], true);
  EXPECT_EQ(c["en_bataille"], false);

  // Une défaite jouée qui laisse moins de 20 : dispersée, puis reformée à l'arrière à 40 au bout de 1800 s.
  ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 3}, {"force", 50}}).statut, 200);
  avancer(5);
  const Reponse t = ecrire("bataille/jouer", Json::object(), j);
  ASSERT_EQ(t.statut, 200) << t.message();
  avancer(20);
  const Reponse r = ecrire("bataille/resultat",
                           {{"ticket", t.corps["ticket"]}, {"victoire", false}, {"pertes_amies", 0.9}, {"pertes_ennemies", 0.1}, {"duree_s", 20.0}}, j);
  ASSERT_EQ(r.statut, 200) << r.message();
  // Losing 90 % of about 95 leaves around 10, under the limit of 20: the company is dispersed and
  // not destroyed.
  c = ma_compagnie(r.corps);
  EXPECT_EQ(c["dispersee"], true);
  // A range and not an exact value, because the countdown has already started when the answer is
  // written.
  EXPECT_GT(c["retour_dans_s"].get<int>(), 1700);
  EXPECT_LE(c["retour_dans_s"].get<int>(), 1800);
  EXPECT_TRUE(journal_dit(r.corps, "dispersée : elle se reforme à Pont-Haudry"));
  EXPECT_EQ(ecrire("ordre", {{"destination", 4}, {"compagnie", ""}}, j).message(), "compagnie dispersée : elle se reforme à l'arrière");
  avancer(1805);  // au pas de 5 s qui suit
  c = ma_compagnie(vue(j));
  EXPECT_EQ(c["dispersee"], false);
  EXPECT_EQ(c["secteur"], 3);
  EXPECT_EQ(c["force"], 40);
}

TEST_F(ServeurCampagne, PosturesEtSeuilsDansUneBatailleResolueParLeServeur) {
  // Bois-Lamier tenu, abris sommaires (×1,1), bois (×1,25) : 137,5 contre la force du raid.
  struct Cas {
    std::string posture;
    int seuil, raid, secteur, force;
    bool aussitot;  // réglé dès l'ouverture, sans attendre le joueur
  };
  // Worked through with 300 / 137.5 = 2.18: holding costs 0.2 + 0.218 = 0.418, so 58 remain of
  // 100, while a threshold of 25 caps the loss and leaves 75. Against 60 the ratio is 137.5 / 60 =
  // 2.29, and 0.15 / 2.29 = 0.066 leaves 93.
  for (const Cas& c : std::vector<Cas>{{"repli", 40, 300, 3, 90, true},      // deux fois plus fort : repli aussitôt, 10 %
                                       {"tenir", 60, 300, 3, 58, false},     // battue : 0,2 + 0,1 × 2,18 de pertes, puis repli
                                       {"tenir", 25, 300, 3, 75, false},     // le seuil arrête les pertes à 25 %
                                       {"harceler", 40, 300, 3, 95, false},  // frappe, puis s'esquive avec 5 %
                                       {"tenir", 40, 60, 10, 93, false}}) {  // victoire : 0,15 / 2,29 de pertes, le secteur reste
    SCOPED_TRACE(c.posture + " " + std::to_string(c.seuil) + " contre " + std::to_string(c.raid));
    // A new campaign and a new player for each row: the sums start from a full force of 100 and
    // from the first level of shelter, which the losses or the waiting of the previous row would
    // have changed.
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/redemarrer").statut, 200);
    const std::string j = nord_a_bois_lamier();
    ASSERT_EQ(ecrire("posture", {{"posture", c.posture}, {"seuil", c.seuil}}, j).statut, 200);
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", c.raid}}).statut, 200);
    avancer(5);
    if (!c.aussitot) {
      // The battle must first be seen open, to prove that it waits for the player and was not
      // settled at its opening as in the first row.
      EXPECT_EQ(vue(j)["batailles"].size(), 1u);
      avancer(180);  // la bataille attend un joueur présent 180 s
    }
    const Json v = vue(j);
    EXPECT_TRUE(v["batailles"].empty());
    const Json k = ma_compagnie(v);
    EXPECT_EQ(k["secteur"], c.secteur);
    EXPECT_EQ(k["force"], c.force);
  }
}

}  // namespace

// Deux alliés par HTTPS : le second rejoint la coalition du premier, lui confie sa compagnie, qui va d'un
// secteur et pas plus loin ; balises et guillemets des messages reviennent tels quels ; le départ de
// l'alliance reprend la compagnie.
TEST_F(ServeurCampagne, AlliesCoalitionMessagesEtDelegation) {
  const std::string a = joueur("alliea"), b = joueur("allieb");
  const auto al = [&](const std::string& quoi, const Json& corps, const std::string& jeton) {
    return appel("POST", "/v1/alliance/" + quoi, corps, jeton);
  };
  const Reponse f = al("creer", {{"nom", "Les \"Essais\" <b>"}, {"sigle", "R7"}}, a);
  ASSERT_EQ(f.statut, 200) << f.message();
  EXPECT_EQ(f.corps["alliance"]["nom"], "Les \"Essais\" <b>");
  // `joueur` returns a token and makes up the name, so the name needed for the invitation is asked
  // back from the server.
  const std::string nom_b = appel("GET", "/v1/compte", Json(), b).corps["compte"]["identifiant"];
  ASSERT_EQ(al("inviter", {{"identifiant", nom_b}}, a).statut, 200);
  ASSERT_EQ(al("accepter", {{"alliance", f.corps["alliance"]["id"]}}, b).statut, 200);
  // Quotes, a backslash and tags together: the text must survive JSON escaping in both directions
  // without being altered.
  ASSERT_EQ(al("message", {{"texte", "<script>alert('x')</script> & \\o/"}}, a).statut, 200);
  const Json lu = appel("GET", "/v1/alliance", Json(), b).corps;
  EXPECT_EQ(lu["alliance"]["messages"].back()["texte"], "<script>alert('x')</script> & \\o/");
  // At least the foundation, the arrival of the second player and the message just sent.
  EXPECT_GE(lu["alliance"]["messages"].size(), 3u);

  // Order matters: the first ally fixes the coalition, then the second asks for the north and is
  // placed in the south.
  ASSERT_EQ(ecrire("rejoindre", {{"coalition", "S"}}, a).statut, 200);
  const Reponse j = ecrire("rejoindre", {{"coalition", "N"}}, b);
  ASSERT_EQ(j.statut, 200) << j.message();
  EXPECT_EQ(j.corps["moi"]["coalition"], "S");
  const std::string cie = ma_compagnie(j.corps)["id"];
  const std::string nom_a = appel("GET", "/v1/compte", Json(), a).corps["compte"]["identifiant"];
  const Reponse d = ecrire("deleguer", {{"identifiant", nom_a}}, b);
  ASSERT_EQ(d.statut, 200) << d.message();
  EXPECT_EQ(ma_compagnie(d.corps)["delegue"], nom_a);

  const Reponse loin = ecrire("ordre", {{"destination", 3}, {"compagnie", cie}}, a);
  EXPECT_EQ(loin.statut, 403);
  EXPECT_EQ(loin.message(), "un secteur autour au plus pour une compagnie confiée");
  // The first neighbour in the list of 31 is 23, one step away, while the sector 3 refused above
  // is at the other edge of the map.
  const int voisin = vue(a)["carte"][31]["voisins"][0];
  EXPECT_EQ(ecrire("ordre", {{"destination", voisin}, {"compagnie", cie}}, a).statut, 200);

  ASSERT_EQ(al("quitter", Json::object(), b).statut, 200);
  EXPECT_TRUE(ma_compagnie(vue(b))["delegue"].is_null());
  // 31 is where the company started and the order would ask for no longer march than the accepted
  // one: the 403 comes from the delegation that fell with the alliance.
  EXPECT_EQ(ecrire("ordre", {{"destination", 31}, {"compagnie", cie}}, a).statut, 403);
  ASSERT_EQ(al("quitter", Json::object(), a).statut, 200);
}

// Après un long calme (des pas sans rien sautés), le raid de la commande d'essai paraît au pas qui suit la
// commande : sa bataille s'ouvre maintenant et attend le joueur présent, au lieu d'être datée du dernier
// pas joué et résolue aussitôt.
TEST_F(ServeurCampagne, UnRaidApresUnLongCalmeOuvreSaBatailleMaintenant) {
  const std::string j = nord_a_bois_lamier();
  // One campaign hour with no march, capture or battle in progress, so that the server has steps
  // to skip.
  avancer(300);
  ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 40}}).statut, 200);
  avancer(6);
  const Json v = vue(j);
  ASSERT_EQ(v["batailles"].size(), 1u) << v["journal"].dump();
  EXPECT_EQ(v["batailles"][0]["secteur"], 10);
  EXPECT_EQ(v["batailles"][0]["jouable"], true);
  // The age of the battle shows the date it was given. Counted from before the calm it would be
  // around 300 s, beyond the 180 s of waiting, and the battle would already be settled.
  EXPECT_LE(v["batailles"][0]["depuis_s"].get<double>(), 6.0);
  EXPECT_EQ(ecrire("bataille/jouer", Json::object(), j).statut, 200);
}

TEST_F(ServeurCampagne, ResultatsBornesParLeRapportDeForcesDuTicket) {
  // Une compagnie face à un raid de 1 000 (rapport d'environ 0,1) : une victoire qui coûte trop peu, ou des
  // pertes ennemies plus lourdes que la force engagée ne peut en infliger, sont invraisemblables ; une défaite
  // plausible passe. Chaque cas sur un joueur neuf (un résultat use le ticket et la compagnie).
  struct Cas {
    // The second row fails although its losses are heavy: at one against ten, 30 % is still too
    // cheap for a victory. The third is a defeat, refused for the damage it claims and not for its
    // outcome.
    const char* quoi;
    bool victoire;
    double amies, ennemies;
    int statut;
  };
  for (const Cas& c : std::vector<Cas>{{"victoire à 2 % de pertes contre dix fois plus", true, 0.02, 1.0, 422},
                                       {"victoire à 30 % de pertes", true, 0.3, 0.5, 422},
                                       {"défaite qui détruit 80 % du raid", false, 0.9, 0.8, 422},
                                       {"défaite plausible", false, 0.7, 0.4, 200}}) {
    SCOPED_TRACE(c.quoi);
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/redemarrer").statut, 200);
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).statut, 200);
    const std::string j = nord_a_bois_lamier();
    // « Tenir » : la compagnie ne se replie pas d'emblée devant plus de deux fois sa force.
    ASSERT_EQ(ecrire("posture", {{"posture", "tenir"}, {"seuil", 0}}, j).statut, 200);
    ASSERT_EQ(appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 1000}}).statut, 200);
    avancer(5);
    const Reponse t = ecrire("bataille/jouer", Json::object(), j);
    ASSERT_EQ(t.statut, 200) << t.message();
    const double r = t.corps["rapport"];
    EXPECT_LT(r, 0.2);
    // Covers the 25 s declared below, so that a refusal can only come from the ratio of forces.
    avancer(30);
    const Reponse res = ecrire("bataille/resultat",
                               {{"ticket", t.corps["ticket"]}, {"victoire", c.victoire}, {"pertes_amies", c.amies},
                                {"pertes_ennemies", c.ennemies}, {"duree_s", 25.0}},
                               j);
    EXPECT_EQ(res.statut, c.statut) << res.message();
    if (c.statut == 422) {
      // The expected text is built from the ratio given in the ticket, to two decimals: the server
      // must judge by the figure it announced, not by one recomputed later.
      EXPECT_EQ(res.message(), serveur::formater("résultat refusé : invraisemblable au rapport de forces %.2f", r));
    }
  }
}
