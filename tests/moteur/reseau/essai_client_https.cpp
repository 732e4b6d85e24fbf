// Client HTTPS contre un petit serveur TLS local au certificat généré pendant l'essai.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "moteur/reseau/certificats.h"
#include "moteur/reseau/client_https.h"

using namespace moteur;

namespace {
// The process id keeps test programs running in parallel apart, but two calls with the same name
// in one process share a path, so two ServeurEssai alive together would overwrite each other's
// files. The temporary stream closes at the end of its statement, so the content is on disk before
// the path is returned.
std::string ecrire_temp(const std::string& nom, const std::string& contenu) {
  auto p = std::filesystem::temp_directory_path() / (nom + std::to_string(::getpid()));
  std::ofstream(p) << contenu;
  return p.string();
}

// Local TLS server running on its own thread. The constructor returns only once the server is
// running, so a test can connect as soon as the object exists.
class ServeurEssai {
 public:
  explicit ServeurEssai(const CertificatGenere& c)
      : _cert(ecrire_temp("cert", c.certificat_pem)), _cle(ecrire_temp("cle", c.cle_pem)),
        _serveur(_cert.c_str(), _cle.c_str()) {
    // The request body is pasted unquoted into the reply, so the reply is valid JSON only if the
    // body is.
    _serveur.Post("/v1/echo", [](const httplib::Request& r, httplib::Response& rep) {
      std::string entetes = r.get_header_value("X-Essai") + "|" + r.get_header_value("Content-Type");
      rep.status = 201;
      rep.set_content("{\"ok\":true,\"corps\":" + r.body + ",\"entetes\":\"" + entetes + "\"}", "application/json");
    });
    // Sleeps 1.5 s, well past the 0.3 s limit set by the timeout case.
    _serveur.Get("/v1/lent", [](const httplib::Request&, httplib::Response& rep) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      rep.set_content("{}", "application/json");
    });
    // Un corps du nombre d'octets demandé (« ?n= »).
    _serveur.Get("/v1/gros", [](const httplib::Request& r, httplib::Response& rep) {
      rep.set_content(std::string(std::stoul(r.get_param_value("n")), 'x'), "application/json");
    });
    // Binding comes before the thread starts so that port is already known; listen_after_bind then
    // blocks, hence the separate thread.
    port = _serveur.bind_to_any_port("127.0.0.1");
    _fil = std::thread([this] { _serveur.listen_after_bind(); });
    while (!_serveur.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind return; without it join() would wait forever.
  ~ServeurEssai() {
    _serveur.stop();
    _fil.join();
    std::remove(_cert.c_str());
    std::remove(_cle.c_str());
  }
  int port = 0;

 private:
  // Declared before _serveur because members are initialised in declaration order and the server's
  // constructor needs both paths.
  std::string _cert, _cle;
  httplib::SSLServer _serveur;
  std::thread _fil;
};

// Fait tourner l'arbre jusqu'à la réponse (au plus ~5 s réelles).
ReponseHttp envoyer(Arbre& arbre, RequeteHttp r) {
  auto* client = arbre.racine().creer<ClientHttps>();
  Futur<ReponseHttp> f = client->envoyer(std::move(r));
  // The reply is delivered while the tree runs its frames, so waiting without calling image()
  // would not complete the future. 2500 turns of 2 ms give the 5 s limit.
  for (int i = 0; i < 2500 && !f.pret(); ++i) {
    arbre.image(0.002);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The release is deferred, so one more frame of zero duration follows to carry it out before the
  // next call creates its own client.
  client->liberer();
  arbre.image(0.0);
  return f.pret() ? f.valeur() : ReponseHttp{};
}
}  // namespace

TEST(ClientHttps, ConfianceDansUnSeulCertificatEtEchecsClasses) {
  CertificatGenere bon, autre;
  ASSERT_TRUE(generer_certificat("serveur d'essai", {"localhost", "127.0.0.1"}, 30, bon));
  // Same names and validity as the good certificate, so a refusal can't come from the host name or
  // the dates, only from the certificate itself.
  ASSERT_TRUE(generer_certificat("imposteur", {"localhost", "127.0.0.1"}, 30, autre));
  EXPECT_NE(bon.certificat_pem.find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_NE(bon.cle_pem.find("BEGIN PRIVATE KEY"), std::string::npos);
  ServeurEssai serveur(bon);
  Arbre arbre;
  const std::string base = "https://127.0.0.1:" + std::to_string(serveur.port);

  RequeteHttp r;
  r.methode = "POST";
  r.url = base + "/v1/echo";
  r.entetes = {"Content-Type: application/json", "X-Essai: oui"};
  r.corps = "{\"b\":1,\"a\":2}";
  r.tls.certificat_pem = bon.certificat_pem;
  ReponseHttp rep = envoyer(arbre, r);
  ASSERT_EQ(rep.resultat, ResultatTransport::succes) << rep.detail;
  EXPECT_EQ(rep.statut, 201);
  // "b" still precedes "a", which shows that the body travels as written, without being parsed and
  // reordered.
  EXPECT_EQ(rep.corps, "{\"ok\":true,\"corps\":{\"b\":1,\"a\":2},\"entetes\":\"oui|application/json\"}");

  // Un autre certificat que celui du serveur : refusé, même s'il est « valide ».
  r.tls.certificat_pem = autre.certificat_pem;
  EXPECT_EQ(envoyer(arbre, r).resultat, ResultatTransport::tls_refuse);
  // Sans certificat donné : les autorités du système ne connaissent pas le serveur d'essai.
  r.tls.certificat_pem.clear();
  EXPECT_EQ(envoyer(arbre, r).resultat, ResultatTransport::tls_refuse);

  // Délai dépassé.
  RequeteHttp lent;
  lent.url = base + "/v1/lent";
  lent.delai_s = 0.3;
  lent.tls.certificat_pem = bon.certificat_pem;
  EXPECT_EQ(envoyer(arbre, lent).resultat, ResultatTransport::delai_depasse);

  // HTTP en clair et adresse mal formée : la requête ne part pas.
  RequeteHttp clair;
  // Aims at the port where the server really listens, so the failure comes from the http scheme
  // and not from a closed port.
  clair.url = "http://127.0.0.1:" + std::to_string(serveur.port) + "/v1/echo";
  EXPECT_EQ(envoyer(arbre, clair).resultat, ResultatTransport::demarrage_impossible);
  clair.url = "https://[::1";
  EXPECT_EQ(envoyer(arbre, clair).resultat, ResultatTransport::demarrage_impossible);
}

TEST(ClientHttps, UneReponseAuDelaDeLaTailleAdmiseEstCoupeeEtRendueCommeUnEchec) {
  CertificatGenere bon;
  ASSERT_TRUE(generer_certificat("serveur d'essai", {"localhost", "127.0.0.1"}, 30, bon));
  ServeurEssai serveur(bon);
  Arbre arbre;
  struct Cas {
    std::size_t taille_max, octets;
    ResultatTransport attendu;
  };
  // The limit is inclusive: 1000 bytes pass under a limit of 1000, 1001 do not. The default-size
  // success row asks for 4194304 + 4096 = 4198400 bytes.
  const Cas cas[] = {
      {1000, 1000, ResultatTransport::succes},
      {1000, 1001, ResultatTransport::trop_grande},
      {1000, 300000, ResultatTransport::trop_grande},  // reçu en plusieurs morceaux
      // La taille par défaut laisse passer une base de 4 Mio et son enveloppe, pas le double de la borne.
      {TAILLE_MAX_REPONSE, (4u << 20) + 4096, ResultatTransport::succes},
      {TAILLE_MAX_REPONSE, TAILLE_MAX_REPONSE + 1, ResultatTransport::trop_grande},
  };
  for (const Cas& c : cas) {
    RequeteHttp r;
    r.url = "https://127.0.0.1:" + std::to_string(serveur.port) + "/v1/gros?n=" + std::to_string(c.octets);
    r.taille_max = c.taille_max;
    r.tls.certificat_pem = bon.certificat_pem;
    const ReponseHttp rep = envoyer(arbre, r);
    EXPECT_EQ(rep.resultat, c.attendu) << c.taille_max << " / " << c.octets << " : " << rep.detail;
    if (c.attendu == ResultatTransport::succes) {
      EXPECT_EQ(rep.corps.size(), c.octets);
    } else {
      // A reply cut short leaves no partial body behind, yet envoyee stays true because the server
      // did receive the request.
      EXPECT_TRUE(rep.corps.empty());
      EXPECT_EQ(rep.detail, "réponse trop grande");
      EXPECT_TRUE(rep.envoyee);
    }
  }
}

TEST(ClientHttps, ConnexionRefuseeEtClassementDesErreurs) {
  Arbre arbre;
  RequeteHttp r;
  r.url = "https://127.0.0.1:1/v1/etat";  // port fermé
  r.delai_s = 2.0;
  EXPECT_EQ(envoyer(arbre, r).resultat, ResultatTransport::autre_echec);
  // Codes are passed in directly, so classification is checked without needing a real name lookup
  // failure.
  EXPECT_EQ(classer_erreur_curl(6), ResultatTransport::hote_introuvable);  // CURLE_COULDNT_RESOLVE_HOST
  EXPECT_EQ(classer_erreur_curl(28), ResultatTransport::delai_depasse);   // CURLE_OPERATION_TIMEDOUT
  EXPECT_EQ(classer_erreur_curl(60), ResultatTransport::tls_refuse);      // CURLE_PEER_FAILED_VERIFICATION
}

TEST(ClientHttps, LaRoutineQuiAttendLaReponseLaRecoitPendantUneImage) {
  Arbre arbre;
  auto* client = arbre.racine().creer<ClientHttps>();
  RequeteHttp r;
  r.url = "pas une adresse";
  // Starts at a value the test does not expect, so the last check passes only if the routine has
  // written the result.
  ResultatTransport recu = ResultatTransport::succes;
  bool fini = false;
  // The lambda captures nothing: its closure is a temporary that dies at the end of this
  // statement, while the coroutine goes on. Parameters are kept in the coroutine frame instead;
  // recu and fini are references, so those locals must outlive the routine.
  arbre.racine().lancer([](ClientHttps* c, RequeteHttp r, ResultatTransport& recu, bool& fini) -> Tache<> {
    ReponseHttp rep = co_await c->envoyer(std::move(r));
    recu = rep.resultat;
    fini = true;
  }(client, r, recu, fini));
  // Even an address refused at once must not resume the routine inside envoyer; the result waits
  // for a frame.
  EXPECT_FALSE(fini);  // la réponse n'arrive jamais pendant l'appel
  for (int i = 0; i < 500 && !fini; ++i) {
    arbre.image(0.002);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(fini);
  EXPECT_EQ(recu, ResultatTransport::demarrage_impossible);
}
