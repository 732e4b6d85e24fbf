// serveur_essai : le serveur de jeu d'essai, en HTTPS sur la boucle locale seulement.
// La colle entre cpp-httplib et l'aiguillage (serveur.h), les options, le certificat, l'arrêt propre.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "moteur/reseau/certificats.h"
#include "serveur_essai/connexions.h"
#include "serveur_essai/serveur.h"

namespace {
using namespace serveur;

constexpr int JOURS_CERTIFICAT = 825;
constexpr std::size_t CHARGE_MAX = 16u << 20;  // au-delà, cpp-httplib refuse avant l'aiguillage
// File des connexions à accepter. cpp-httplib (bibliothèque compilée) écoute avec une file de 5 : des
// centaines de joueurs qui arrivent ensemble en perdraient, et le client ne réessaie qu'une seconde plus tard.
constexpr int FILE_CONNEXIONS = 1024;

void dire(const std::string& ligne) {
  std::fprintf(stderr, "[kervo-serveur] %s\n", ligne.c_str());
  std::fflush(stderr);
}

struct Options {
  int port = 8443;
  std::string ecoute = "127.0.0.1";
  std::string base = "serveur_essai.sqlite";
  std::string certificat = "reseau/serveur_essai.crt";
  std::string cle = "reseau/serveur_essai.cle";
  std::string generer;  // dossier de --generer-certificat
  Reglages reglages;
};

bool ecrire_fichier(const std::string& chemin, const std::string& contenu, mode_t droits) {
  // Créé avec ses droits dès l'ouverture (la clé : 0600), jamais par un chmod après coup.
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, droits);
  if (fd < 0) return false;
  const bool ok = ::write(fd, contenu.data(), contenu.size()) == static_cast<ssize_t>(contenu.size());
  return ::close(fd) == 0 && ok;
}

int generer_certificat(const std::string& dossier) {
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  const std::string crt = dossier + "/serveur_essai.crt", cle = dossier + "/serveur_essai.cle";
  const bool a_crt = std::filesystem::exists(crt), a_cle = std::filesystem::exists(cle);
  if (a_crt && a_cle) {
    dire("certificat déjà présent : " + crt);
    return 0;
  }
  if (a_crt || a_cle) {
    dire("certificat ou clé seul dans " + dossier + " : effacez-le pour en faire une nouvelle paire");
    return 1;
  }
  moteur::CertificatGenere c;
  if (!moteur::generer_certificat("serveur d'essai Ostrevalden", {"localhost", "127.0.0.1", "::1"}, JOURS_CERTIFICAT,
                                  c) ||
      !ecrire_fichier(cle, c.cle_pem, 0600) || !ecrire_fichier(crt, c.certificat_pem, 0644)) {
    dire("certificat impossible à écrire dans " + dossier);
    return 1;
  }
  dire("certificat écrit : " + crt);
  return 0;
}

// Rend 0 quand les options se lisent, le statut de sortie sinon.
int lire_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto valeur = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--sans-essai") {
      o.reglages.essai = false;
    } else if (a == "--port" && valeur(v)) {
      char* fin = nullptr;
      const long p = std::strtol(v.c_str(), &fin, 10);
      if (*fin || p < 0 || p > 65535) {
        dire("port invalide : " + v);
        return 2;
      }
      o.port = static_cast<int>(p);
    } else if (a == "--ecoute" && valeur(v)) {
      if (v != "127.0.0.1" && v != "::1" && v != "localhost") {
        dire("adresse refusée : boucle locale seulement");
        return 2;
      }
      o.ecoute = v == "localhost" ? "127.0.0.1" : v;
    } else if (a == "--base" && valeur(v)) {
      o.base = v;
    } else if (a == "--certificat" && valeur(v)) {
      o.certificat = v;
    } else if (a == "--cle" && valeur(v)) {
      o.cle = v;
    } else if (a == "--generer-certificat" && valeur(v)) {
      o.generer = v;
    } else if (a == "--prefixe" && valeur(v)) {
      o.reglages.prefixe = v == "/" ? "" : v;
    } else if (a == "--creations-par-minute" && valeur(v)) {
      char* fin = nullptr;
      const long n = std::strtol(v.c_str(), &fin, 10);
      if (*fin || n < 1) {
        dire("créations par minute invalides : " + v);
        return 2;
      }
      o.reglages.creations_par_minute = static_cast<std::size_t>(n);
    } else if (a == "--graine" && valeur(v)) {
      char* fin = nullptr;
      const unsigned long long n = std::strtoull(v.c_str(), &fin, 10);
      if (v.empty() || *fin || v[0] == '-') {
        dire("graine invalide : " + v);
        return 2;
      }
      o.reglages.graine = n;
    } else if (a == "--fonctions" && valeur(v)) {
      o.reglages.fonctions.clear();
      std::size_t debut = 0;
      while (debut <= v.size()) {
        const std::size_t fin = std::min(v.find(',', debut), v.size());
        if (fin > debut) o.reglages.fonctions.push_back(v.substr(debut, fin - debut));
        debut = fin + 1;
      }
    } else {
      dire("option inconnue ou incomplète : " + a);
      return 2;
    }
  }
  return 0;
}

void repondre(httplib::Response& res, const Reponse& rep) {
  res.status = rep.statut;
  res.set_header("Cache-Control", "no-store");
  res.set_content(ecrire_json(rep.corps), "application/json; charset=utf-8");
}

// Une ligne par requête : méthode, chemin, statut, durée. Jamais un en-tête ni un corps.
void journal_requete(const httplib::Request& req, int statut, std::chrono::steady_clock::time_point debut) {
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
  dire(formater("%s %s %d %.1f ms", nettoyer_texte(req.method, 16), nettoyer_texte(req.path, 200), statut, ms));
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const int s = lire_options(argc, argv, o)) return s;
  if (!o.generer.empty()) return generer_certificat(o.generer);

  // Les signaux d'arrêt sont reçus par un seul fil, qui arrête l'écoute (jamais depuis un gestionnaire).
  sigset_t arret;
  sigemptyset(&arret);
  sigaddset(&arret, SIGINT);
  sigaddset(&arret, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &arret, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Magasin> magasin;
  try {
    magasin = std::make_unique<Magasin>(o.base);
  } catch (const std::exception& e) {
    dire(std::string("base impossible à ouvrir : ") + e.what());
    return 1;
  }
  HorlogeSysteme horloge;
  Serveur serveur(*magasin, horloge, o.reglages);

  const std::string crt = o.certificat, cle = o.cle;
  ServeurTls https([&](SSL_CTX& ctx) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_verify(&ctx, SSL_VERIFY_NONE, nullptr);
    return SSL_CTX_use_certificate_chain_file(&ctx, crt.c_str()) == 1 &&
           SSL_CTX_use_PrivateKey_file(&ctx, cle.c_str(), SSL_FILETYPE_PEM) == 1 && SSL_CTX_check_private_key(&ctx) == 1;
  }, BornesConnexions{});
  if (!https.is_valid()) {
    dire("certificat ou clé illisible : " + crt + " / " + cle +
         " (serveur_essai --generer-certificat DOSSIER en fait une paire)");
    return 1;
  }
  https.set_payload_max_length(CHARGE_MAX);
  // Les connexions gardées ouvertes attendent dans le veilleur de `ServeurTls`, non dans un fil ; ses bornes
  // (ouvriers, requêtes par connexion) sont dans `BornesConnexions`.
  auto gerer = [&](const httplib::Request& req, httplib::Response& res) {
    const auto debut = std::chrono::steady_clock::now();
    Requete r;
    r.methode = req.method;
    r.chemin = req.path;
    if (req.has_header("Authorization")) r.autorisation = req.get_header_value("Authorization");
    if (req.has_header("X-Kervo-Protocole")) r.protocole = req.get_header_value("X-Kervo-Protocole");
    r.corps = req.body;
    for (const auto& [cle, valeur] : req.params) r.parametres.emplace(cle, valeur);
    const Reponse rep = serveur.traiter(r);
    repondre(res, rep);
    journal_requete(req, rep.statut, debut);
  };
  https.Get(".*", gerer);
  https.Options(".*", gerer);
  https.Post(".*", httplib::Server::Handler(gerer));
  https.Put(".*", httplib::Server::Handler(gerer));
  https.Patch(".*", httplib::Server::Handler(gerer));
  https.Delete(".*", httplib::Server::Handler(gerer));
  // Ce que cpp-httplib refuse lui-même (corps trop gros, requête mal formée) garde l'enveloppe JSON.
  https.set_error_handler(httplib::Server::HandlerWithResponse([&](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const auto debut = std::chrono::steady_clock::now();
    // Les deux envois de base ne répondent jamais 400.
    const bool base = (req.method == "PUT" && req.path == o.reglages.prefixe + "/v1/base") ||
                      (req.method == "POST" && req.path == o.reglages.prefixe + "/v1/marche/transfert");
    const bool methode = req.method == "GET" || req.method == "POST" || req.method == "PUT";
    const long long kio = (std::atoll(req.get_header_value("Content-Length").c_str()) + 1023) / 1024;
    Reponse rep = !methode ? refus(405, formater("méthode %s refusée ici", nettoyer_texte(req.method, 16)))
                  : res.status == 413 && base
                      ? refus(422, formater("sauvegarde refusée : base trop grande (%lld Kio, 4096 au plus)", kio))
                  : res.status == 413 ? refus(400, "requête trop grande (64 Kio au plus)")
                  : res.status < 500 && base ? refus(422, "sauvegarde refusée : requête illisible")
                                      : refus(res.status >= 500 ? 500 : 400, "requête illisible");
    repondre(res, rep);
    journal_requete(req, rep.statut, debut);
    return httplib::Server::HandlerResponse::Handled;
  }));

  // La prise d'écoute, pour agrandir sa file une fois liée (un second listen() la change).
  socket_t prise = INVALID_SOCKET;
  https.set_socket_options([&prise](socket_t s) {
    httplib::default_socket_options(s);
    prise = s;
  });
  const int port = o.port == 0 ? https.bind_to_any_port(o.ecoute) : (https.bind_to_port(o.ecoute, o.port) ? o.port : -1);
  if (port <= 0) {
    dire(formater("écoute impossible sur %s:%d", o.ecoute, o.port));
    return 1;
  }
  if (prise == INVALID_SOCKET || ::listen(prise, FILE_CONNEXIONS) != 0) {
    dire("file d'attente des connexions impossible à agrandir");
    return 1;
  }
  std::thread signaux([&] {
    int s = 0;
    sigwait(&arret, &s);
    https.stop();
  });
  const std::string hote = o.ecoute == "::1" ? "[::1]" : "127.0.0.1";
  std::printf("[kervo-serveur] prêt : https://%s:%d (%s)\n", hote.c_str(), port, o.reglages.essai ? "essai" : "normal");
  std::fflush(stdout);
  https.listen_after_bind();
  https.arreter_connexions();
  // L'écoute s'est arrêtée (par un signal ou autrement) : le fil des signaux est libéré s'il attend encore.
  pthread_kill(signaux.native_handle(), SIGTERM);
  signaux.join();
  magasin->fermer();
  dire("arrêté");
  return 0;
}
