// De vrais échanges HTTPS avec le serveur d'essai, par le ClientHttps du moteur et le certificat
// épinglé : le serveur de la fixture ctest, et des serveurs lancés ici pour les tuer et les relancer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/reseau/client_https.h"
#include "serveur_essai/outils.h"
#include "serveur_essai/tests/https.h"
#include "serveur_essai/tests/lanceur.h"

using namespace moteur;
using serveur::Json;
using namespace essai_https;
namespace fs = std::filesystem;

namespace {
Json petite_base() {
  Json b = {{"version", 3}, {"faction", "arvel"}, {"temps_base", 10.0}};
  b["ressources"] = {{"kervo", 1234}, {"minerai", 500}};
  b["batiments"] = {{"entrepot", 1}, {"fonderie", 1}};
  b["journal"] = Json::array({"Import d'une base hors ligne"});
  return b;
}
}  // namespace

TEST(ServeurHttps, LeServeurDeLaFixtureParLeVraiTransport) {
  const int port = port_fixture();
  const std::string cert = cert_fixture();
  ASSERT_GT(port, 0);
  const auto etat = appel(port, cert, "GET", "/v1/etat");
  ASSERT_EQ(etat.resultat, ResultatTransport::succes);
  EXPECT_EQ(etat.statut, 200);
  EXPECT_EQ(etat.corps["protocole"], 1);
  EXPECT_EQ(etat.corps["essai"], true);

  // Un autre certificat que celui du serveur : la poignée de main échoue.
  CertificatGenere autre;
  ASSERT_TRUE(generer_certificat("imposteur", {"localhost", "127.0.0.1"}, 30, autre));
  EXPECT_EQ(appel(port, autre.certificat_pem, "GET", "/v1/etat").resultat, ResultatTransport::tls_refuse);

  // Un compte, sa base, ses Lingots.
  const std::string id = "https" + std::to_string(::getpid());
  const auto cree = appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", id}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string jeton = cree.corps["jeton"];
  const auto envoi = appel(port, cert, "PUT", "/v1/base", {{"base", petite_base()}, {"numero_precedent", 0}, {"id_envoi", "a1"}}, jeton);
  EXPECT_EQ(envoi.statut, 200);
  EXPECT_EQ(envoi.corps["numero"], 1);
  const auto base = appel(port, cert, "GET", "/v1/base", Json(), jeton);
  EXPECT_EQ(base.corps["base"]["ressources"]["kervo"], 1234);
  const auto refus = appel(port, cert, "PUT", "/v1/base", {{"base", "rien"}, {"numero_precedent", 1}, {"id_envoi", "a2"}}, jeton);
  EXPECT_EQ(refus.statut, 422);
  EXPECT_EQ(refus.corps["ok"], false);
  const auto depense = appel(port, cert, "POST", "/v1/lingots/depenser", {{"objet", "reconstitution"}, {"ref", "ref-https-0001"}}, jeton);
  EXPECT_EQ(depense.corps["solde"], 440);
  EXPECT_EQ(appel(port, cert, "GET", "/v1/compte", Json()).statut, 401);
}

TEST(ServeurHttps, UnServeurTueEtRelanceGardeComptesBasesEtSoldes) {
  Dossier d;
  const fs::path journal = d.chemin / "journal";
  const fs::path reseau = d.chemin / "reseau";
  {
    Lance g = lancer({"--generer-certificat", reseau.string()}, journal);
    EXPECT_EQ(attendre(g.pid), 0);
  }
  struct stat s{};
  ASSERT_EQ(::stat((reseau / "serveur_essai.cle").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
  const std::string cert = lire(reseau / "serveur_essai.crt");
  const std::vector<std::string> args = {"--port", "0", "--base", (d.chemin / "jeu.sqlite").string(), "--certificat",
                                         (reseau / "serveur_essai.crt").string(), "--cle", (reseau / "serveur_essai.cle").string()};

  Lance l = lancer(args, journal);
  ASSERT_GT(l.port, 0) << l.premiere_ligne;
  EXPECT_EQ(l.premiere_ligne, "[kervo-serveur] prêt : https://127.0.0.1:" + std::to_string(l.port) + " (essai)");
  const std::string mdp = "mot-de-passe-du-robot";
  const auto cree = appel(l.port, cert, "POST", "/v1/compte/creer", {{"identifiant", "tenace"}, {"mot_de_passe", mdp}});
  ASSERT_EQ(cree.statut, 200);
  const std::string jeton = cree.corps["jeton"], id = cree.corps["compte"]["id"];
  const std::string appareil(64, '7');
  const auto invite = appel(l.port, cert, "POST", "/v1/compte/invite", {{"appareil", appareil}});
  ASSERT_EQ(appel(l.port, cert, "PUT", "/v1/base", {{"base", petite_base()}, {"numero_precedent", 0}, {"id_envoi", "a1"}}, jeton).statut, 200);
  ASSERT_EQ(appel(l.port, cert, "POST", "/v1/essai/crediter", {{"montant", 40}, {"motif", "essai"}}, jeton).corps["solde"], 540);
  ASSERT_EQ(appel(l.port, cert, "POST", "/v1/essai/horloge", {{"avance_s", 600}}).statut, 200);
  // Tué net entre deux requêtes : ce qu'une réponse a confirmé est dans la base.
  ::kill(l.pid, SIGKILL);
  EXPECT_EQ(attendre(l.pid), -SIGKILL);

  Lance l2 = lancer(args, journal);
  ASSERT_GT(l2.port, 0) << l2.premiere_ligne;
  EXPECT_EQ(appel(l2.port, cert, "GET", "/v1/compte", Json(), jeton).corps["compte"]["lingots"], 540);
  const auto co = appel(l2.port, cert, "POST", "/v1/compte/connexion", {{"identifiant", "tenace"}, {"mot_de_passe", mdp}});
  EXPECT_EQ(co.corps["compte"]["id"], id);
  const auto base = appel(l2.port, cert, "GET", "/v1/base", Json(), jeton);
  EXPECT_EQ(base.corps["numero"], 1);
  EXPECT_EQ(base.corps["base"]["journal"], petite_base()["journal"]);
  EXPECT_GE(base.corps["absent_s"].get<double>(), 600.0);
  EXPECT_EQ(appel(l2.port, cert, "POST", "/v1/compte/invite", {{"appareil", appareil}}).corps["compte"]["id"],
            invite.corps["compte"]["id"]);

  // Arrêt propre : statut 0, la base tient de nouveau dans son seul fichier.
  ::kill(l2.pid, SIGTERM);
  EXPECT_EQ(attendre(l2.pid), 0);
  EXPECT_FALSE(fs::exists(d.chemin / "jeu.sqlite-wal"));

  // Le journal dit chaque requête, sans jamais un jeton, un mot de passe ni un secret d'appareil.
  const std::string texte = lire(journal);
  EXPECT_NE(texte.find("[kervo-serveur] POST /v1/compte/creer 200"), std::string::npos) << texte;
  EXPECT_NE(texte.find("[kervo-serveur] PUT /v1/base 200"), std::string::npos);
  for (const std::string& secret : {jeton, mdp, appareil, co.corps["jeton"].get<std::string>()})
    EXPECT_EQ(texte.find(secret), std::string::npos);
}

// Tué net au milieu d'écritures venues de plusieurs joueurs à la fois (des réponses attendent ensemble la
// synchronisation du journal, hors du verrou de l'écrivain) : relancé, il tient chaque écriture confirmée, au plus celle qui était en vol
// en plus, et l'envoi en vol renvoyé (même identifiant) ne compte qu'une fois.
TEST(ServeurHttps, TueSousDesEcrituresSimultaneesRienDeConfirmeNEstPerduNiRejoue) {
  ServeurPrive srv;
  int port = srv.demarrer();
  ASSERT_GT(port, 0) << srv.l.premiere_ligne;
  constexpr int JOUEURS = 4, CONFIRMEES_AVANT_COUP = 60;
  struct Joueur {
    std::string jeton;
    std::int64_t numero = 0;  // dernier numéro de base confirmé
    int credits = 0;          // Lingots confirmés
    // Ce qui était en vol quand la liaison a cassé : un envoi (son corps) ou un crédit.
    Json envoi_en_vol;
    bool credit_en_vol = false;
  };
  std::vector<Joueur> joueurs(JOUEURS);
  for (int i = 0; i < JOUEURS; ++i) {
    const auto cree = appel(port, srv.cert, "POST", "/v1/compte/creer",
                            {{"identifiant", "charge" + std::to_string(i)}, {"mot_de_passe", "motdepasse-charge"}});
    ASSERT_EQ(cree.statut, 200);
    joueurs[static_cast<std::size_t>(i)].jeton = cree.corps["jeton"];
  }
  // Écrire sur la liaison d'un serveur tué lève SIGPIPE (l'écriture TLS ne l'écarte pas) : ignoré le temps de l'essai.
  struct SansSigpipe {
    void (*avant)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~SansSigpipe() { ::signal(SIGPIPE, avant); }
  } sans_sigpipe;
  std::atomic<int> confirmees{0};
  const std::string certificat = (srv.dossier.chemin / "reseau" / "serveur_essai.crt").string();
  std::vector<std::thread> fils;
  for (int i = 0; i < JOUEURS; ++i)
    fils.emplace_back([&, i] {
      Joueur& j = joueurs[static_cast<std::size_t>(i)];
      // Un client par fil (celui du moteur tourne dans l'arbre d'un seul fil), au même certificat épinglé.
      httplib::SSLClient client("127.0.0.1", port);
      client.set_ca_cert_path(certificat.c_str());
      client.enable_server_certificate_verification(true);
      client.set_keep_alive(true);
      const httplib::Headers entetes = {{"X-Kervo-Protocole", "1"}, {"Authorization", "Bearer " + j.jeton}};
      // Des écritures sans fin, jusqu'à ce que la liaison casse : le coup tombe donc pendant la charge.
      for (int k = 0;; ++k) {
        if (k % 2 == 0) {
          Json b = petite_base();
          b["ressources"]["kervo"] = 1234 - k;  // des stocks qui baissent : aucun gain à justifier
          const Json corps = {{"base", b}, {"numero_precedent", j.numero}, {"id_envoi", "j" + std::to_string(i) + "e" + std::to_string(k)}};
          const auto r = client.Put("/v1/base", entetes, serveur::ecrire_json(corps), "application/json");
          if (!r) {
            j.envoi_en_vol = corps;
            return;
          }
          if (r->status != 200) return;  // une faute : vue plus bas (numéro confirmé trop court)
          j.numero = Json::parse(r->body)["numero"];
        } else {
          const auto r = client.Post("/v1/essai/crediter", entetes, serveur::ecrire_json(Json{{"montant", 1}, {"motif", "charge"}}),
                                     "application/json");
          if (!r) {
            j.credit_en_vol = true;
            return;
          }
          if (r->status != 200) return;
          ++j.credits;
        }
        confirmees.fetch_add(1);
      }
    });
  while (confirmees.load() < CONFIRMEES_AVANT_COUP) ::usleep(1000);
  ::kill(srv.l.pid, SIGKILL);
  EXPECT_EQ(attendre(srv.l.pid), -SIGKILL);
  srv.l.pid = -1;
  for (auto& f : fils) f.join();

  port = srv.demarrer();
  ASSERT_GT(port, 0) << srv.l.premiere_ligne;
  for (int i = 0; i < JOUEURS; ++i) {
    const Joueur& j = joueurs[static_cast<std::size_t>(i)];
    SCOPED_TRACE("joueur " + std::to_string(i));
    EXPECT_TRUE(!j.envoi_en_vol.is_null() || j.credit_en_vol) << "la liaison a cassé sur une écriture en vol";
    const auto compte = appel(port, srv.cert, "GET", "/v1/compte", Json(), j.jeton);
    ASSERT_EQ(compte.statut, 200) << "la session confirmée survit";
    const std::int64_t lingots = compte.corps["compte"]["lingots"];
    EXPECT_GE(lingots, 500 + j.credits);
    EXPECT_LE(lingots, 500 + j.credits + (j.credit_en_vol ? 1 : 0));
    const std::int64_t numero = appel(port, srv.cert, "GET", "/v1/base", Json(), j.jeton).corps["numero"];
    EXPECT_GE(numero, j.numero);
    EXPECT_LE(numero, j.numero + (j.envoi_en_vol.is_null() ? 0 : 1));
    if (j.envoi_en_vol.is_null()) continue;
    // Le client renvoie l'envoi resté sans réponse : posé une seule fois, qu'il ait été gardé ou non.
    const auto renvoi = appel(port, srv.cert, "PUT", "/v1/base", j.envoi_en_vol, j.jeton);
    EXPECT_EQ(renvoi.statut, 200);
    EXPECT_EQ(renvoi.corps["numero"], j.numero + 1);
    EXPECT_EQ(appel(port, srv.cert, "GET", "/v1/base", Json(), j.jeton).corps["numero"], j.numero + 1);
  }
}

TEST(ServeurHttps, HorsDeLaBoucleLocaleLeServeurNeDemarrePas) {
  Dossier d;
  for (const std::string adresse : {"0.0.0.0", "192.168.1.10", "::", "example.org"}) {
    const fs::path journal = d.chemin / ("journal-" + std::to_string(std::hash<std::string>{}(adresse)));
    Lance l = lancer({"--ecoute", adresse, "--port", "0", "--base", (d.chemin / "x.sqlite").string()}, journal);
    EXPECT_EQ(l.port, 0);
    EXPECT_EQ(attendre(l.pid), 2) << adresse;
    EXPECT_NE(lire(journal).find("[kervo-serveur] adresse refusée : boucle locale seulement"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(d.chemin / "x.sqlite"));  // rien d'écrit avant le refus
}

TEST(ServeurHttps, EntetesDesReponsesEtRefusDeCppHttplibDansLEnveloppe) {
  const int port = port_fixture();
  httplib::SSLClient client("127.0.0.1", port);
  client.set_ca_cert_path((fs::path(KERVO_SERVEUR_DOSSIER) / "reseau" / "serveur_essai.crt").c_str());
  client.enable_server_certificate_verification(true);
  const httplib::Headers protocole = {{"X-Kervo-Protocole", "1"}};
  struct Cas {
    std::string methode, chemin;
    std::size_t taille;  // octets du corps
    int statut;
    std::string mot;
  };
  for (const Cas& c : std::vector<Cas>{{"GET", "/v1/etat", 0, 200, ""},
                                       {"GET", "/v1/rien", 0, 404, "chemin inconnu"},
                                       {"PATCH", "/v1/etat", 0, 405, "méthode PATCH refusée"},
                                       {"DELETE", "/v1/base", 0, 405, "méthode DELETE refusée"},
                                       // Au-delà de ce que cpp-httplib lit : toujours un 422 pour l'envoi de base.
                                       {"PUT", "/v1/base", 17u << 20, 422, "sauvegarde refusée : base trop grande (17408 Kio"},
                                       {"POST", "/v1/compte/creer", 17u << 20, 400, "requête trop grande"}}) {
    SCOPED_TRACE(c.methode + " " + c.chemin);
    const std::string corps(c.taille, 'a');
    httplib::Result r = c.methode == "GET"      ? client.Get(c.chemin.c_str(), protocole)
                        : c.methode == "PATCH"  ? client.Patch(c.chemin.c_str(), protocole, "{}", "application/json")
                        : c.methode == "DELETE" ? client.Delete(c.chemin.c_str(), protocole)
                        : c.methode == "PUT"    ? client.Put(c.chemin.c_str(), protocole, corps, "application/json")
                                                : client.Post(c.chemin.c_str(), protocole, corps, "application/json");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.statut);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    const Json j = Json::parse(r->body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r->body;
    EXPECT_EQ(j["ok"], c.statut == 200);
    if (c.statut != 200) {
      EXPECT_EQ(j["message"].get<std::string>().rfind(c.mot, 0), 0u) << r->body;
    }
  }
}

TEST(ServeurHttps, EcouteSurLaBoucleLocaleIpv6AuMemeCertificat) {
  Dossier d;
  const fs::path journal = d.chemin / "journal";
  const fs::path reseau = d.chemin / "reseau";
  ASSERT_EQ(attendre(lancer({"--generer-certificat", reseau.string()}, journal).pid), 0);
  const std::string cert = lire(reseau / "serveur_essai.crt");
  Lance l = lancer({"--ecoute", "::1", "--port", "0", "--sans-essai", "--base", (d.chemin / "v6.sqlite").string(),
                    "--certificat", (reseau / "serveur_essai.crt").string(), "--cle", (reseau / "serveur_essai.cle").string()},
                   journal);
  if (l.port == 0) {
    EXPECT_EQ(attendre(l.pid), 1);
    GTEST_SKIP() << "pas de boucle locale IPv6 sur cette machine";
  }
  EXPECT_EQ(l.premiere_ligne, "[kervo-serveur] prêt : https://[::1]:" + std::to_string(l.port) + " (normal)");
  const auto etat = appel(l.port, cert, "GET", "/v1/etat", Json(), "", "[::1]");
  EXPECT_EQ(etat.resultat, ResultatTransport::succes);
  EXPECT_EQ(etat.corps["essai"], false);
  ::kill(l.pid, SIGTERM);
  EXPECT_EQ(attendre(l.pid), 0);
}
