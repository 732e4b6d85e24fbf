#include "serveur_essai/connexions.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace serveur {

using Instant = std::chrono::steady_clock::time_point;
namespace {
Instant plus(Instant t, double s) {
  return t + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// cpp-httplib confie chaque prise acceptée à une file de tâches : celle-ci la passe aussitôt au veilleur,
// dans le fil d'écoute lui-même (process_and_close_socket ne fait que l'inscrire).
class TacheImmediate final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

bool egal_sans_casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

std::string_view rogner(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

struct ServeurTls::Connexion {
  enum class Phase : std::uint8_t { poignee, tete, corps, repos };
  int fd = -1;
  SSL* ssl = nullptr;
  Phase phase = Phase::poignee;
  std::string tampon;      // octets reçus, pas encore lus par cpp-httplib
  std::size_t consomme = 0;  // ce qu'il en a lu
  std::size_t attendu = 0;   // tête et corps à tenir avant de confier la requête (0 : dès la tête)
  Instant echeance;
  short evenements = POLLIN;
  bool en_tete = false;  // compte parmi les connexions en poignée ou en tête
  bool immediat = false;  // des octets déjà là : à avancer sans attendre la prise
  std::size_t servies = 0;
  std::atomic<std::size_t>* ouvertes = nullptr;

  ~Connexion() {
    if (ssl) {
      if (SSL_is_init_finished(ssl)) SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    if (fd >= 0) {
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
    if (ouvertes) --*ouvertes;
  }

  // Attend que la prise soit prête pour `ev`, jusqu'à l'échéance ; faux à l'échéance ou sur une erreur.
  bool attendre(short ev, Instant fin) const {
    for (;;) {
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0) return false;
      pollfd p{fd, ev, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(reste.count() + 1, 1000)));
      if (r > 0) return (p.revents & (ev | POLLHUP | POLLERR)) != 0;
      if (r < 0 && errno != EINTR) return false;
    }
  }
};

namespace {
using Connexion = ServeurTls::Connexion;

// La requête d'un ouvrier : d'abord ce que le veilleur a déjà reçu, puis la prise, chaque attente bornée
// par l'échéance du corps ; l'écriture de la réponse a la même durée depuis son premier octet.
class FluxTls final : public httplib::Stream {
 public:
  FluxTls(Connexion& c, double ecriture_s) : _c(c), _ecriture_s(ecriture_s) {}
  bool rompu = false;

  bool is_readable() const override { return _c.consomme < _c.tampon.size() || SSL_pending(_c.ssl) > 0; }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    if (_c.consomme < _c.tampon.size()) {
      const std::size_t n = std::min(size, _c.tampon.size() - _c.consomme);
      std::memcpy(ptr, _c.tampon.data() + _c.consomme, n);
      _c.consomme += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      ERR_clear_error();
      const int r = SSL_read(_c.ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
      if (r > 0) return r;
      const int e = SSL_get_error(_c.ssl, r);
      if ((e == SSL_ERROR_WANT_READ && _c.attendre(POLLIN, _c.echeance)) ||
          (e == SSL_ERROR_WANT_WRITE && _c.attendre(POLLOUT, _c.echeance)))
        continue;
      rompu = true;
      return -1;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!_debut_ecriture) _fin_ecriture = plus(std::chrono::steady_clock::now(), _ecriture_s), _debut_ecriture = true;
    for (;;) {
      ERR_clear_error();
      const int r = SSL_write(_c.ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
      if (r > 0) return r;
      const int e = SSL_get_error(_c.ssl, r);
      if ((e == SSL_ERROR_WANT_WRITE && _c.attendre(POLLOUT, _fin_ecriture)) ||
          (e == SSL_ERROR_WANT_READ && _c.attendre(POLLIN, _fin_ecriture)))
        continue;
      rompu = true;
      return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { adresse(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { adresse(true, ip, port); }
  socket_t socket() const override { return _c.fd; }

 private:
  void adresse(bool locale, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    const int r = locale ? ::getsockname(_c.fd, reinterpret_cast<sockaddr*>(&a), &n)
                         : ::getpeername(_c.fd, reinterpret_cast<sockaddr*>(&a), &n);
    if (r != 0) return;
    char texte[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, texte, sizeof texte);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, texte, sizeof texte);
      port = ntohs(v6->sin6_port);
    }
    ip = texte;
  }

  Connexion& _c;
  double _ecriture_s;
  bool _debut_ecriture = false;
  Instant _fin_ecriture;
};

// Ce que la tête annonce du corps : sa longueur quand elle est simple, et l'attente d'un « 100 Continue ».
struct Annonce {
  bool longueur_simple = true;  // faux : corps par morceaux ou longueur illisible (l'ouvrier en juge)
  std::size_t longueur = 0;
  std::size_t debut_expect = std::string::npos, fin_expect = 0;  // la ligne « Expect: 100-continue »
};
Annonce lire_annonce(std::string_view tete) {
  Annonce a;
  std::size_t i = tete.find("\r\n");  // après la ligne de requête
  while (i != std::string_view::npos && i + 2 < tete.size()) {
    const std::size_t debut = i + 2, fin = tete.find("\r\n", debut);
    if (fin == std::string_view::npos || fin == debut) break;
    const std::string_view ligne = tete.substr(debut, fin - debut);
    const std::size_t dp = ligne.find(':');
    if (dp != std::string_view::npos) {
      const std::string_view nom = rogner(ligne.substr(0, dp)), valeur = rogner(ligne.substr(dp + 1));
      if (egal_sans_casse(nom, "Content-Length")) {
        std::size_t n = 0;
        bool bon = !valeur.empty() && valeur.size() <= 18;
        for (char ch : valeur) {
          bon = bon && ch >= '0' && ch <= '9';
          n = n * 10 + static_cast<std::size_t>(ch - '0');
        }
        if (bon) a.longueur = n;
        else a.longueur_simple = false;
      } else if (egal_sans_casse(nom, "Transfer-Encoding")) {
        a.longueur_simple = false;
      } else if (egal_sans_casse(nom, "Expect") && egal_sans_casse(valeur, "100-continue")) {
        a.debut_expect = debut;
        a.fin_expect = fin + 2;
      }
    }
    i = fin;
  }
  return a;
}
}  // namespace

ServeurTls::ServeurTls(const std::function<bool(SSL_CTX&)>& regler_ctx, BornesConnexions bornes)
    : httplib::SSLServer(regler_ctx), _bornes(bornes) {
  new_task_queue = [] { return new TacheImmediate(); };
  // Ce que les en-têtes « Keep-Alive » des réponses annoncent.
  set_keep_alive_max_count(_bornes.requetes_par_connexion);
  set_keep_alive_timeout(static_cast<time_t>(_bornes.repos_s));
  _ouvriers = std::make_unique<httplib::ThreadPool>(_bornes.ouvriers);
  if (::pipe2(_reveil, O_CLOEXEC | O_NONBLOCK) != 0) _reveil[0] = _reveil[1] = -1;
  _veilleur = std::thread([this] { veiller(); });
}

ServeurTls::~ServeurTls() {
  arreter_connexions();
  for (int fd : _reveil)
    if (fd >= 0) ::close(fd);
}

void ServeurTls::arreter_connexions() {
  if (_arret.exchange(true)) return;
  reveiller();
  if (_veilleur.joinable()) _veilleur.join();
  _ouvriers->shutdown();  // les requêtes en cours finissent ; leurs connexions se ferment
  std::lock_guard<std::mutex> g(_entree_verrou);
  _entree.clear();
}

void ServeurTls::reveiller() {
  const char c = 1;
  if (_reveil[1] < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(_reveil[1], &c, 1);
}

bool ServeurTls::process_and_close_socket(socket_t prise) {
  if (_arret || _ouvertes.load() >= _bornes.connexions_max) {
    ::close(prise);
    return false;
  }
  ++_ouvertes;
  auto c = std::make_unique<Connexion>();
  c->fd = prise;
  c->ouvertes = &_ouvertes;
  c->echeance = plus(std::chrono::steady_clock::now(), _bornes.tete_s);
  const int un = 1;
  ::setsockopt(prise, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
  ::fcntl(prise, F_SETFL, ::fcntl(prise, F_GETFL) | O_NONBLOCK);
  confier(std::move(c));
  return true;
}

void ServeurTls::confier(std::unique_ptr<Connexion> c) {
  if (_arret) return;  // fermée ici
  {
    std::lock_guard<std::mutex> g(_entree_verrou);
    _entree.push_back(std::move(c));
  }
  reveiller();
}

void ServeurTls::veiller() {
  std::vector<std::unique_ptr<Connexion>> connexions;
  std::size_t en_tete = 0;
  std::vector<pollfd> prises;
  char vidange[256];

  auto quitter_tete = [&](Connexion& c) {
    if (c.en_tete) --en_tete;
    c.en_tete = false;
  };
  // Fait avancer une connexion prête ; faux : elle est fermée.
  auto avancer = [&](Connexion& c, Instant maintenant) -> bool {
    using P = Connexion::Phase;
    if (c.phase == P::repos) {
      if (en_tete >= _bornes.en_tete_max) return false;
      c.phase = P::tete;
      c.en_tete = true;
      ++en_tete;
      c.echeance = plus(maintenant, _bornes.tete_s);
    }
    if (c.phase == P::poignee) {
      ERR_clear_error();
      const int r = SSL_accept(c.ssl);
      if (r != 1) {
        const int e = SSL_get_error(c.ssl, r);
        if (e == SSL_ERROR_WANT_READ) c.evenements = POLLIN;
        else if (e == SSL_ERROR_WANT_WRITE) c.evenements = POLLOUT;
        else return false;
        return true;
      }
      c.phase = P::tete;
      c.evenements = POLLIN;
    }
    // Lecture de ce qui est là, sans attendre.
    char lu[16384];
    for (;;) {
      ERR_clear_error();
      const int r = SSL_read(c.ssl, lu, sizeof lu);
      if (r > 0) {
        c.tampon.append(lu, static_cast<std::size_t>(r));
        if (c.phase == P::tete && c.tampon.size() > _bornes.tete_octets_max + sizeof lu) break;
        if (c.phase == P::corps && c.tampon.size() >= c.attendu) break;
        continue;
      }
      const int e = SSL_get_error(c.ssl, r);
      if (e == SSL_ERROR_WANT_READ) c.evenements = POLLIN;
      else if (e == SSL_ERROR_WANT_WRITE) c.evenements = POLLOUT;
      else return false;  // fermée par le client, ou rompue
      break;
    }
    if (c.phase == P::tete) {
      const std::size_t fin = c.tampon.find("\r\n\r\n");
      if (fin == std::string::npos) return c.tampon.size() <= _bornes.tete_octets_max;
      const std::size_t taille_tete = fin + 4;
      if (taille_tete > _bornes.tete_octets_max) return false;
      const Annonce a = lire_annonce(std::string_view(c.tampon).substr(0, taille_tete));
      quitter_tete(c);
      c.phase = P::corps;
      c.echeance = plus(maintenant, _bornes.corps_s);
      const bool lire_ici = a.longueur_simple && a.longueur <= _bornes.corps_lu_max;
      c.attendu = lire_ici ? taille_tete + a.longueur : 0;
      if (lire_ici && a.debut_expect != std::string::npos) {
        // Le client attend « 100 Continue » avant son corps : il est dit ici, et la ligne ôtée de la tête
        // que lira cpp-httplib (qui le redirait sinon).
        if (c.tampon.size() < c.attendu) {
          static const char continuer[] = "HTTP/1.1 100 Continue\r\n\r\n";
          ERR_clear_error();
          if (SSL_write(c.ssl, continuer, sizeof continuer - 1) != static_cast<int>(sizeof continuer - 1)) return false;
        }
        const std::size_t n = a.fin_expect - a.debut_expect;
        c.tampon.erase(a.debut_expect, n);
        c.attendu -= n;
      }
    }
    return true;
  };

  while (!_arret) {
    {
      std::lock_guard<std::mutex> g(_entree_verrou);
      for (auto& c : _entree) {
        if (c->phase == Connexion::Phase::poignee) {
          // Au-delà du nombre de connexions en poignée ou en tête, la nouvelle est fermée aussitôt.
          if (en_tete >= _bornes.en_tete_max) continue;
          c->ssl = SSL_new(ssl_context());
          if (!c->ssl || SSL_set_fd(c->ssl, c->fd) != 1) continue;
          SSL_set_accept_state(c->ssl);
          c->en_tete = true;
          ++en_tete;
          c->immediat = true;
        } else {
          c->immediat = c->consomme < c->tampon.size() || SSL_pending(c->ssl) > 0;
        }
        connexions.push_back(std::move(c));
      }
      _entree.clear();
    }

    auto maintenant = std::chrono::steady_clock::now();
    prises.assign(1, pollfd{_reveil[0], POLLIN, 0});
    long long delai = 1000;
    for (const auto& c : connexions) {
      prises.push_back(pollfd{c->fd, c->evenements, 0});
      const long long reste = std::chrono::duration_cast<std::chrono::milliseconds>(c->echeance - maintenant).count() + 1;
      delai = std::min(delai, c->immediat ? 0LL : std::max(reste, 0LL));
    }
    ::poll(prises.data(), prises.size(), static_cast<int>(delai));
    if (prises[0].revents)
      while (::read(_reveil[0], vidange, sizeof vidange) > 0) {
      }

    maintenant = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < connexions.size(); ++i) {
      Connexion& c = *connexions[i];
      const bool prete = c.immediat || prises[i + 1].revents != 0;
      c.immediat = false;
      bool garder;
      if (prete) {
        garder = avancer(c, maintenant);
        // Des octets déjà déchiffrés que la prise ne signalera plus : au tour suivant sans attendre.
        c.immediat = garder && SSL_pending(c.ssl) > 0;
      } else {
        garder = maintenant < c.echeance;
      }
      if (garder && prete && c.phase == Connexion::Phase::corps && c.tampon.size() >= c.attendu) {
        // Requête entière (ou corps que l'ouvrier lira) : à un ouvrier.
        Connexion* p = connexions[i].release();
        _ouvriers->enqueue([this, p] { servir(std::unique_ptr<Connexion>(p)); });
        continue;
      }
      if (!garder) {
        quitter_tete(c);
        connexions[i].reset();
      }
    }
    std::erase(connexions, nullptr);
  }
  en_tete = 0;
  connexions.clear();
}

void ServeurTls::servir(std::unique_ptr<Connexion> c) {
  FluxTls flux(*c, _bornes.corps_s);
  ++c->servies;
  const bool derniere = _arret || c->servies >= _bornes.requetes_par_connexion;
  bool fermee = false;
  const bool ok = process_request(flux, derniere, fermee, [&](httplib::Request& req) { req.ssl = c->ssl; });
  if (!ok || fermee || derniere || flux.rompu || _arret) return;  // fermée ici
  // Gardée ouverte : la prochaine requête a de nouveau ses échéances, comptées depuis son premier octet.
  c->phase = Connexion::Phase::repos;
  c->tampon.erase(0, c->consomme);
  c->consomme = 0;
  c->evenements = POLLIN;
  c->attendu = 0;
  c->echeance = plus(std::chrono::steady_clock::now(), _bornes.repos_s);
  confier(std::move(c));
}

}  // namespace serveur
