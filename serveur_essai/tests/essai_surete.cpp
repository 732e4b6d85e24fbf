// Le serveur attaqué comme le ferait un tricheur, par de vrais échanges HTTPS : clients muets ou goutte à
// goutte (des prises brutes de l'essai), envois de base et résultats forgés, entiers hors de l'int64,
// invités jetables, textes déguisés, cadrage HTTP cassé, bases refusées au démarrage.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <thread>

#include "moteur/reseau/client_https.h"
#include "scripts/base/campagne.h"
#include "serveur_essai/tests/base_depart.h"
#include "serveur_essai/outils.h"
#include "serveur_essai/tests/https.h"
#include "serveur_essai/tests/lanceur.h"

using namespace essai_https;
using moteur::ResultatTransport;
using serveur::Json;

namespace {
using Horloge = std::chrono::steady_clock;

int connecter(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Ce que la prise a reçu depuis la dernière fois, sans attendre : des octets (lus et jetés), rien, ou la fin.
enum class Etat : std::uint8_t { rien, octets, fermee };
Etat sonder(int fd) {
  char tampon[4096];
  const ssize_t n = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT);
  if (n > 0) return Etat::octets;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Etat::rien;
  return Etat::fermee;
}

// Une connexion TLS de l'essai, sans vérification du certificat (l'essai parle à son propre serveur).
struct Tls {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = nullptr;
  int fd = -1;
  explicit Tls(int port) {
    fd = connecter(port);
    if (fd < 0 || !ctx) return;
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
  }
  ~Tls() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
    if (fd >= 0) ::close(fd);
  }
  bool poignee() { return ssl && SSL_connect(ssl) == 1; }
  bool ecrire(const std::string& s) {
    return ssl && SSL_write(ssl, s.data(), static_cast<int>(s.size())) == static_cast<int>(s.size());
  }
  // Toute la réponse, jusqu'à la fermeture par le serveur (la requête dit « Connection: close »).
  std::string lire_tout() {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string r;
    char b[4096];
    for (int n; (n = SSL_read(ssl, b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(n));
    return r;
  }
  // Vrai quand le serveur a fermé (ou rompu) la connexion ; sans attendre.
  bool fermee() {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char b[256];
    ERR_clear_error();
    const int n = SSL_read(ssl, b, sizeof b);
    return n <= 0 && SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ;
  }
};

using essai_serveur::base_de_depart;

std::string message(const Reponse& r) {
  return r.corps.is_object() && r.corps.contains("message") ? r.corps["message"].get<std::string>() : std::string();
}

std::string nom_unique(const std::string& tete) {
  static int n = 0;
  return tete + std::to_string(::getpid() % 100000) + "s" + std::to_string(++n);
}
}  // namespace

TEST(SureteHttps, ClientsMuetsEtGoutteAGoutteNeTiennentNiOuvrierNiConnexion) {
  ServeurPrive s;
  const int port = s.demarrer();
  ASSERT_GT(port, 0) << lire(s.journal);
  // Plus de clients lents que cpp-httplib n'a d'ouvriers : muets (rien après la connexion) et goutte à goutte
  // (la poignée faite, puis un octet de tête par demi-seconde, sans fin).
  std::vector<int> muets;
  for (int i = 0; i < 20; ++i) muets.push_back(connecter(port));
  std::vector<std::unique_ptr<Tls>> gouttes;
  for (int i = 0; i < 32; ++i) {
    gouttes.push_back(std::make_unique<Tls>(port));
    ASSERT_TRUE(gouttes.back()->poignee());
    ::fcntl(gouttes.back()->fd, F_SETFL, ::fcntl(gouttes.back()->fd, F_GETFL) | O_NONBLOCK);
  }
  std::vector<char> goutte_fermee(gouttes.size(), 0);
  std::atomic<bool> fin{false};
  std::thread goutteur([&] {
    const std::string tete = "GET /v1/etat HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lent: ";
    for (std::size_t k = 0; !fin; ++k) {
      for (std::size_t i = 0; i < gouttes.size(); ++i) {
        if (goutte_fermee[i]) continue;
        if (gouttes[i]->fermee() || !gouttes[i]->ecrire(std::string(1, k < tete.size() ? tete[k] : 'x'))) goutte_fermee[i] = 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });

  // Le serveur répond pendant ce temps, du premier coup, comme au client du jeu.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const auto etat = appel(port, s.cert, "GET", "/v1/etat");
  EXPECT_EQ(etat.resultat, ResultatTransport::succes);
  EXPECT_EQ(etat.statut, 200);

  // Et il coupe chacun d'eux à son échéance, quoi qu'ils envoient encore (borne large : 30 s).
  const auto limite = Horloge::now() + std::chrono::seconds(30);
  std::vector<char> muet_ferme(muets.size(), 0);
  auto tous = [](const std::vector<char>& v) { return std::all_of(v.begin(), v.end(), [](char c) { return c != 0; }); };
  while (Horloge::now() < limite) {
    for (std::size_t i = 0; i < muets.size(); ++i)
      if (!muet_ferme[i] && sonder(muets[i]) == Etat::fermee) muet_ferme[i] = 1;
    if (tous(muet_ferme) && tous(goutte_fermee)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  fin = true;
  goutteur.join();
  EXPECT_TRUE(tous(muet_ferme)) << "une connexion muette reste ouverte";
  EXPECT_TRUE(tous(goutte_fermee)) << "une connexion goutte à goutte reste ouverte";
  for (int fd : muets) ::close(fd);
  EXPECT_EQ(appel(port, s.cert, "GET", "/v1/etat").statut, 200);
}

TEST(SureteHttps, AuDelaDe64PoigneesEnCoursLesConnexionsSontFermeesSansReponse) {
  ServeurPrive s;
  const int port = s.demarrer();
  ASSERT_GT(port, 0) << lire(s.journal);
  // Cent connexions ouvrent leur poignée (le premier message TLS envoyé) sans jamais la finir. Celles que le
  // serveur prend reçoivent sa réponse TLS avant d'être coupées à l'échéance ; les autres sont fermées
  // sans un octet.
  struct Prise {
    std::unique_ptr<Tls> tls;
    bool repondu = false, fermee = false;
  };
  // Une connexion de trop peut être fermée par le serveur avant même que son premier message ne parte : la
  // bibliothèque TLS y écrit alors son alerte, ce qui lève SIGPIPE (ignoré le temps de l'essai).
  struct SansSigpipe {
    void (*avant)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~SansSigpipe() { ::signal(SIGPIPE, avant); }
  } sans_sigpipe;
  std::vector<Prise> prises(100);
  std::size_t ouvertes = prises.size();
  for (Prise& p : prises) {
    p.tls = std::make_unique<Tls>(port);
    ASSERT_GE(p.tls->fd, 0);
    ::fcntl(p.tls->fd, F_SETFL, ::fcntl(p.tls->fd, F_GETFL) | O_NONBLOCK);
    // Le premier message part ; la réponse du serveur peut déjà être là (poignée finie : servie).
    const int r = SSL_connect(p.tls->ssl);
    if (r == 1) {
      p.repondu = true;
      continue;
    }
    const int e = SSL_get_error(p.tls->ssl, r);
    if (e == SSL_ERROR_WANT_READ) continue;
    // Déjà fermée, sans un octet du serveur (un octet reçu aurait fait avancer la poignée, pas échouer).
    ASSERT_TRUE(e == SSL_ERROR_SYSCALL || e == SSL_ERROR_SSL || e == SSL_ERROR_ZERO_RETURN) << e;
    p.fermee = true;
    --ouvertes;
  }
  const auto limite = Horloge::now() + std::chrono::seconds(30);
  while (ouvertes > 0 && Horloge::now() < limite) {
    for (Prise& p : prises) {
      if (p.fermee) continue;
      const Etat e = sonder(p.tls->fd);
      if (e == Etat::octets) p.repondu = true;
      if (e == Etat::fermee) {
        p.fermee = true;
        --ouvertes;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::size_t sans_reponse = 0, servies = 0;
  for (const Prise& p : prises) {
    sans_reponse += p.fermee && !p.repondu;
    servies += p.repondu;
  }
  EXPECT_EQ(ouvertes, 0u) << "des poignées jamais finies restent ouvertes";
  EXPECT_LE(servies, 64u);
  EXPECT_GE(sans_reponse, 36u);
  EXPECT_EQ(appel(port, s.cert, "GET", "/v1/etat").statut, 200);
}

TEST(SureteHttps, UnEnvoiDeBaseAuCadrageCasseRepond422) {
  const int port = port_fixture();
  ASSERT_GT(port, 0);
  // Un corps par morceaux dont la taille n'est pas un nombre : cpp-httplib refuse la requête avant tout.
  struct Cas {
    std::string methode, chemin;
    int statut;
    std::string debut;
  };
  for (const Cas& c : std::vector<Cas>{{"PUT", "/v1/base", 422, "sauvegarde refusée : "},
                                       {"POST", "/v1/marche/transfert", 422, "sauvegarde refusée : "},
                                       {"POST", "/v1/compte/creer", 400, "requête illisible"}}) {
    SCOPED_TRACE(c.methode + " " + c.chemin);
    Tls t(port);
    ASSERT_TRUE(t.poignee());
    ASSERT_TRUE(t.ecrire(c.methode + " " + c.chemin +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kervo-Protocole: 1\r\nContent-Type: application/json\r\n"
                         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"));
    const std::string r = t.lire_tout();
    ASSERT_EQ(r.rfind("HTTP/1.1 " + std::to_string(c.statut), 0), 0u) << r;
    const auto corps = r.find("\r\n\r\n");
    ASSERT_NE(corps, std::string::npos);
    const Json j = Json::parse(r.substr(corps + 4), nullptr, false);
    ASSERT_TRUE(j.is_object()) << r;
    EXPECT_EQ(j["message"].get<std::string>().rfind(c.debut, 0), 0u) << r;
  }
}

TEST(SureteHttps, EnvoisDeBaseForgesContreLHorlogeDuServeur) {
  const int port = port_fixture();
  const std::string cert = cert_fixture();
  const auto cree = appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", nom_unique("tb")}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string j = cree.corps["jeton"];
  std::int64_t numero = 0;
  int envoi = 0;
  auto envoyer = [&](const Json& base) {
    const auto r = appel(port, cert, "PUT", "/v1/base",
                         {{"base", base}, {"numero_precedent", numero}, {"id_envoi", "tb" + std::to_string(++envoi)}}, j);
    if (r.statut == 200) numero = r.corps["numero"];
    return r;
  };
  ASSERT_EQ(envoyer(base_de_depart(5000.0)).statut, 200);

  Json neuve_gonflee = base_de_depart(3600.0);
  neuve_gonflee["ressources"]["kervo"] = jeu::Campagne::STOCKS_DEPART.at("kervo") + 400;
  struct Cas {
    std::string quoi;
    Json base;
    int fois;
    int statut;
    std::string debut;
  };
  for (const Cas& c : std::vector<Cas>{
           {"une heure de base gagnée en un instant", base_de_depart(5000.0 + 3600), 1, 422,
            "sauvegarde refusée : temps de base incohérent"},
           // Vingt envois rapides d'un quart d'heure : aucun ne passe, le temps de base ne monte pas.
           {"vingt quarts d'heure de suite", base_de_depart(5000.0 + 900), 20, 422,
            "sauvegarde refusée : temps de base incohérent"},
           // Une « base neuve » (temps revenu en arrière) qui porte une heure de production.
           {"base neuve d'une heure jamais vue", neuve_gonflee, 1, 422, "sauvegarde refusée : kervo en hausse"},
           {"un envoi honnête", base_de_depart(5000.0 + 20), 1, 200, ""},
       }) {
    SCOPED_TRACE(c.quoi);
    for (int i = 0; i < c.fois; ++i) {
      const auto r = envoyer(c.base);
      EXPECT_EQ(r.statut, c.statut) << message(r);
      EXPECT_EQ(message(r).rfind(c.debut, 0), 0u) << message(r);
    }
  }
  EXPECT_EQ(appel(port, cert, "GET", "/v1/base", Json(), j).corps["base"]["temps_base"], 5020.0);
}

TEST(SureteHttps, EntiersHorsDeLInt64RefusesJamaisRelusEnNegatif) {
  const int port = port_fixture();
  const std::string cert = cert_fixture();
  const auto cree = appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", nom_unique("ent")}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string j = cree.corps["jeton"];
  const Json max_u64 = std::numeric_limits<std::uint64_t>::max();               // se relirait -1
  const Json deux_63 = std::uint64_t{1} << 63;                                  // se relirait INT64_MIN
  const Json sous_min = Json::parse("-9223372036854775809");                    // sous l'int64
  const auto solde = [&] { return appel(port, cert, "GET", "/v1/lingots", Json(), j).corps["solde"].get<std::int64_t>(); };
  const std::int64_t avant = solde();
  struct Cas {
    std::string chemin;
    Json corps;
    int statut;
  };
  for (const Cas& c : std::vector<Cas>{
           {"/v1/essai/crediter", {{"montant", max_u64}, {"motif", "essai"}}, 400},
           {"/v1/essai/crediter", {{"montant", deux_63}, {"motif", "essai"}}, 400},
           {"/v1/essai/crediter", {{"montant", sous_min}, {"motif", "essai"}}, 400},
           {"/v1/essai/credits", {{"montant", max_u64}}, 400},
           {"/v1/essai/credits", {{"montant", 0}, {"xp", max_u64}}, 400},
           {"/v1/essai/horloge", {{"avance_s", max_u64}}, 400},
       }) {
    SCOPED_TRACE(c.chemin + " " + serveur::ecrire_json(c.corps));
    EXPECT_EQ(appel(port, cert, "POST", c.chemin, c.corps, j).statut, c.statut);
  }
  EXPECT_EQ(solde(), avant) << "rien de débité ni crédité";
  EXPECT_EQ(appel(port, cert, "GET", "/v1/carriere", Json(), j).corps["credits"], 0);
  // Un numéro d'envoi hors plage est un contenu refusé (422), jamais un conflit (-1 n'est le numéro de rien).
  const auto envoi =
      appel(port, cert, "PUT", "/v1/base", {{"base", base_de_depart(10.0)}, {"numero_precedent", max_u64}, {"id_envoi", "e1"}}, j);
  EXPECT_EQ(envoi.statut, 422);
  EXPECT_EQ(message(envoi), "sauvegarde refusée : numéro précédent absent ou invalide");
}

TEST(SureteHttps, InvitesJetablesLimitesEtSansDotationAvantRattachement) {
  ServeurPrive s;  // la fenêtre de créations par défaut : 60 par minute
  const int port = s.demarrer();
  ASSERT_GT(port, 0) << lire(s.journal);
  auto secret = [](int i) {
    std::string h = serveur::empreinte_sha256("appareil" + std::to_string(i));
    return h;
  };
  // Un invité qui choisit sa carrière ne touche pas la dotation : il la touche en prenant un identifiant.
  const auto g = appel(port, s.cert, "POST", "/v1/compte/invite", {{"appareil", secret(0)}});
  ASSERT_EQ(g.statut, 200);
  const std::string j = g.corps["jeton"];
  const auto choix = appel(port, s.cert, "POST", "/v1/carriere/choisir", {{"carriere", "industriel"}, {"ref", "choix-invite-1"}}, j);
  ASSERT_EQ(choix.statut, 200) << message(choix);
  EXPECT_EQ(choix.corps["credits"], 0);
  ASSERT_EQ(appel(port, s.cert, "POST", "/v1/compte/rattacher", {{"identifiant", "ex_invite"}, {"mot_de_passe", "motdepasse"}}, j)
                .statut,
            200);
  EXPECT_EQ(appel(port, s.cert, "GET", "/v1/carriere", Json(), j).corps["credits"], 200);
  EXPECT_EQ(appel(port, s.cert, "GET", "/v1/carriere", Json(), j).corps["carriere"], "industriel");

  // Les nouveaux invités comptent dans la fenêtre des créations : un 429 vient avant deux cents.
  int crees = 0;
  Reponse refus{};
  for (int i = 1; i <= 200; ++i) {
    const auto r = appel(port, s.cert, "POST", "/v1/compte/invite", {{"appareil", secret(i)}});
    if (r.statut != 200) {
      refus = r;
      break;
    }
    ++crees;
  }
  EXPECT_EQ(refus.statut, 429);
  EXPECT_EQ(message(refus), "trop de créations de comptes : réessayez dans une minute");
  EXPECT_LE(crees, 60);
  // Un secret connu rouvre son compte : ce n'est pas une création.
  EXPECT_EQ(appel(port, s.cert, "POST", "/v1/compte/invite", {{"appareil", secret(1)}}).statut, 200);
}

TEST(SureteHttps, TextesDeguisesModeresEtGardesSansCaracteresInvisibles) {
  const int port = port_fixture();
  const std::string cert = cert_fixture();
  const auto cree = appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", nom_unique("mod")}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string j = cree.corps["jeton"];
  // Un nom d'alliance qui retourne l'affichage et porte un contrôle C1 : gardé sans eux.
  const auto a = appel(port, cert, "POST", "/v1/alliance/creer", {{"nom", "Les \xE2\x80\xAE" "Gardes\xC2\x85 du\xE2\x80\x8B Nord"}, {"sigle", "R7"}}, j);
  ASSERT_EQ(a.statut, 200) << message(a);
  EXPECT_EQ(appel(port, cert, "GET", "/v1/alliance", Json(), j).corps["alliance"]["nom"], "Les Gardes du Nord");

  struct Cas {
    std::string quoi, texte, refus;
  };
  for (const Cas& c : std::vector<Cas>{
           {"espace nul dans le mot", "m\u200Berde", "message refusé : mot interdit"},
           {"sosies cyrilliques", "m\u0435rd\u0435", "message refusé : mot interdit"},
           {"sosie grec", "c\u03BFnnard", "message refusé : mot interdit"},
           {"pleine chasse", "\uFF4D\uFF45\uFF52\uFF44\uFF45", "message refusé : mot interdit"},
           {"lettres mathématiques", "\U0001D426\U0001D41E\U0001D42B\U0001D41D\U0001D41E", "message refusé : mot interdit"},
           {"accent combinant", "de\u0301bile", "message refusé : mot interdit"},
           {"point pleine chasse", "allez sur evil\uFF0Ecom", "message refusé : pas de lien"},
           {"point idéographique", "evil\u3002de", "message refusé : pas de lien"},
           {"domaine .ru", "voir site.ru ce soir", "message refusé : pas de lien"},
           {"domaine .co", "mon-site.co", "message refusé : pas de lien"},
           {"rien que des espaces nuls", "\u200B\u200B\u200B", "message refusé : message vide"},
           {"direction et C1 seulement", "\u202E\xC2\x85\u2066", "message refusé : message vide"},
       }) {
    SCOPED_TRACE(c.quoi);
    const auto r = appel(port, cert, "POST", "/v1/alliance/message", {{"texte", c.texte}}, j);
    EXPECT_EQ(r.statut, 400);
    EXPECT_EQ(message(r), c.refus);
  }
  // Un message honnête passe, gardé et renvoyé sans ses caractères de format ni de contrôle.
  const auto ok = appel(port, cert, "POST", "/v1/alliance/message", {{"texte", "on tient\u202E le col\xC2\x85 ce\u200B soir"}}, j);
  ASSERT_EQ(ok.statut, 200) << message(ok);
  const Json messages = appel(port, cert, "GET", "/v1/alliance", Json(), j).corps["alliance"]["messages"];
  bool vu = false;
  for (const Json& m : messages) vu = vu || m["texte"] == "on tient le col ce soir";
  EXPECT_TRUE(vu) << messages.dump();
}

TEST(SureteHttps, BaseTenueAbimeeOuDUnSchemaIncompletRefuseeAuDemarrage) {
  ServeurPrive s;
  ASSERT_GT(s.demarrer(), 0) << lire(s.journal);
  const auto cree = appel(s.l.port, s.cert, "POST", "/v1/compte/creer", {{"identifiant", "tenu"}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string j = cree.corps["jeton"];
  ASSERT_EQ(appel(s.l.port, s.cert, "PUT", "/v1/base", {{"base", base_de_depart(10.0)}, {"numero_precedent", 0}, {"id_envoi", "t1"}}, j)
                .statut,
            200);

  // Un second serveur sur la même base : refusé, le premier sert toujours.
  {
    const fs::path journal = s.dossier.chemin / "journal2";
    Lance second = lancer(s.arguments(), journal);
    EXPECT_EQ(second.port, 0);
    if (second.port > 0) ::kill(second.pid, SIGTERM);  // démarré à tort : arrêté, l'essai échoue sans attendre
    EXPECT_EQ(attendre(second.pid), 1);
    EXPECT_NE(lire(journal).find("déjà utilisée par un autre serveur"), std::string::npos) << lire(journal);
    EXPECT_EQ(appel(s.l.port, s.cert, "GET", "/v1/etat").statut, 200);
  }
  ASSERT_EQ(s.arreter(), 0);

  // Une copie de base qui ne se lit plus ne bloque pas son joueur : lue absente, le prochain envoi passe.
  {
    SQLite::Database db(s.base.string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE bases SET instantane = '{\"ressources\": '");
  }
  ASSERT_GT(s.demarrer(), 0) << lire(s.journal);
  const auto lue = appel(s.l.port, s.cert, "GET", "/v1/base", Json(), j);
  EXPECT_EQ(lue.statut, 200);
  EXPECT_TRUE(lue.corps["base"].is_null());
  EXPECT_EQ(appel(s.l.port, s.cert, "PUT", "/v1/base", {{"base", base_de_depart(20.0)}, {"numero_precedent", 1}, {"id_envoi", "t2"}}, j)
                .statut,
            200);
  ASSERT_EQ(s.arreter(), 0);

  // Une base d'un schéma antérieur où manque une colonne, puis une base abîmée : refusées, la raison au journal.
  const fs::path saine = s.dossier.chemin / "saine.sqlite";
  fs::copy_file(s.base, saine);
  {
    SQLite::Database db(s.base.string(), SQLite::OPEN_READWRITE);
    db.exec("ALTER TABLE comptes DROP COLUMN email");
  }
  EXPECT_EQ(s.demarrer(), 0);
  EXPECT_EQ(s.sortie, 1);
  EXPECT_NE(lire(s.journal).find("schéma antérieur que ce programme ne sait pas reprendre (manquent : comptes.email)"),
            std::string::npos)
      << lire(s.journal);

  fs::copy_file(saine, s.base, fs::copy_options::overwrite_existing);
  {
    // Les en-têtes des pages de tables écrasés.
    std::fstream f(s.base, std::ios::in | std::ios::out | std::ios::binary);
    for (int page = 2; page < 8; ++page) {
      f.seekp(static_cast<std::streamoff>(page - 1) * 4096);
      f.write(std::string(64, '\xA5').data(), 64);
    }
  }
  EXPECT_EQ(s.demarrer(), 0);
  EXPECT_EQ(s.sortie, 1);
  const std::string texte = lire(s.journal);
  EXPECT_TRUE(texte.find("abîmée") != std::string::npos || texte.find("illisible (abîmée") != std::string::npos) << texte;
}
