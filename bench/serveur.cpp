// Bancs du serveur d'essai, le vrai programme lancé sur la boucle locale et joint en HTTPS au certificat
// épinglé (cpp-httplib) :
// - une partie jouée comme le client la joue, BM_Partie/joueurs/lents/connexions : des comptes nommés
//   (semés dans la base avant le départ du serveur : le hachage lent de milliers de créations n'est pas ce
//   qui se mesure), arrivés en 30 s, qui ouvrent leur session (connexion mesurée quand `connexions` vaut
//   1, sinon session semée avec le compte), lisent l'état, le compte, la base, la carrière et la
//   progression, choisissent une carrière, rejoignent la campagne, y donnent un ordre, relisent la vue de
//   la campagne toutes les 10 s et l'alliance toutes les 15 s, lisent le marché toutes les 30 s et y
//   achètent à l'État, lisent les scores chaque minute et envoient leur base 2 s après l'arrivée puis
//   toutes les 15 s. Les requêtes passent par FILS_CLIENTS connexions gardées ouvertes (keep-alive),
//   partagées par les joueurs comme le cache de connexions de libcurl. `lents` : autant de clients lents
//   à côté, qui n'envoient qu'un octet toutes les 2 s. Objectifs à 2 000 joueurs : `p99_ms` ≤ 50 ms,
//   `echecs` = 0 ; 5 000 joueurs pour les chiffres ;
// - la plus grande base valide (au plus 4 Mio de corps) : son traitement entier par le serveur (lecture,
//   contrôle, écriture) en mémoire, son contrôle seul, et son aller-retour HTTPS. Objectif : 20 ms au
//   plus côté serveur.
// Lancer : build/bench/serveur --benchmark_filter=Partie (une partie dure 75 s, sans compter le semis).
#include <benchmark/benchmark.h>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "scripts/base/campagne.h"
#include "serveur_essai/campagne_monde.h"
#include "serveur_essai/controle_base.h"
#include "serveur_essai/domaines.h"
#include "serveur_essai/serveur.h"
#include "tests/commun/sauvegarde_maximale.h"

namespace {
namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;
using serveur::Json;

constexpr int FILS_CLIENTS = 128;       // connexions gardées ouvertes, partagées par les joueurs
constexpr double ETALEMENT_S = 30.0;    // les arrivées des joueurs
constexpr double JEU_S = 45.0;          // la partie continue après la dernière arrivée
constexpr double PREMIER_ENVOI_S = 2.0;  // cadences du client
constexpr double DELAI_ENVOI_S = 15.0;
constexpr double DELAI_CARTE_S = 10.0;
constexpr double DELAI_ALLIANCE_S = 15.0;
constexpr double DELAI_MARCHE_S = 30.0;
constexpr double DELAI_SCORES_S = 60.0;
constexpr int ENVOIS_PAR_JOUEUR = static_cast<int>((ETALEMENT_S + JEU_S - PREMIER_ENVOI_S) / DELAI_ENVOI_S) + 1;
const char* MOT_DE_PASSE = "motdepasse-banc";
constexpr int FICHES_UNITES = 500;  // une base jouée depuis des semaines (les fiches ne s'effacent jamais)
constexpr std::size_t CORPS_MAX = 4u << 20;

double ms_depuis(Horloge::time_point t) {
  return std::chrono::duration<double, std::milli>(Horloge::now() - t).count();
}

std::string hexa_aleatoire(std::mt19937_64& g, int n) {
  static const char* chiffres = "0123456789abcdef";
  std::string s;
  for (int k = 0; k < n; ++k) s.push_back(chiffres[g() % 16]);
  return s;
}

// Un dossier jetable pour tout le programme : HOME et dossier utilisateur du jeu (la base neuve se
// sauve), base du serveur, certificat et journal du serveur. La console du jeu se tait.
struct Montage {
  std::string chemin, home;
  Montage() {
    std::string modele = (fs::temp_directory_path() / "kervo-banc-serveur-XXXXXX").string();
    if (char* d = mkdtemp(modele.data())) chemin = d;
    if (const char* h = std::getenv("HOME")) home = h;
    setenv("HOME", chemin.c_str(), 1);
    moteur::Fichiers::regler_dossier_utilisateur(chemin);
    moteur::capter_journal([](const std::string&, bool) {});
  }
  ~Montage() {
    moteur::capter_journal(nullptr);
    moteur::Fichiers::regler_dossier_utilisateur("");
    setenv("HOME", home.c_str(), 1);
    std::error_code ec;
    if (!chemin.empty()) fs::remove_all(chemin, ec);
  }
};

Montage& montage() {
  static Montage m;
  return m;
}

// Le serveur, lancé une fois comme les essais en ligne le lancent : port choisi par le système, lu sur
// la ligne « prêt ». Arrêté par SIGTERM à la fin du programme.
class ServeurLance {
 public:
  explicit ServeurLance(std::string base = montage().chemin + "/essai.sqlite") {
    const std::string dossier = montage().chemin;
    certificat = dossier + "/reseau/serveur_essai.crt";
    if (!fs::exists(certificat) && !executer({"--generer-certificat", dossier + "/reseau"}, false)) return;
    executer({"--port", "0", "--base", base, "--certificat", certificat, "--cle", dossier + "/reseau/serveur_essai.cle"},
             true);
  }
  ~ServeurLance() { arreter(); }
  void arreter() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int statut = 0;
    ::waitpid(_pid, &statut, 0);
    _pid = -1;
  }
  int port = 0;
  std::string certificat;

 private:
  pid_t _pid = -1;

  // Lance le programme ; `garder` : il reste en marche et sa ligne « prêt » donne le port.
  bool executer(std::vector<std::string> args, bool garder) {
    int tube[2];
    if (::pipe(tube) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(tube[1], 1);
      const int j = ::open((montage().chemin + "/journal").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(j, 2);
      ::close(tube[0]);
      std::string prog = KERVO_SERVEUR_PROGRAMME;
      std::vector<char*> argv{prog.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(prog.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(tube[1]);
    std::string ligne;
    char c;
    while (::read(tube[0], &c, 1) == 1 && c != '\n') ligne.push_back(c);
    ::close(tube[0]);
    if (!garder) {
      int statut = 0;
      ::waitpid(pid, &statut, 0);
      return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    }
    _pid = pid;
    const std::string tete = "[kervo-serveur] prêt : https://127.0.0.1:";
    if (ligne.rfind(tete, 0) == 0) port = std::atoi(ligne.c_str() + tete.size());
    return port > 0;
  }
};

std::unique_ptr<ServeurLance> lance;
ServeurLance& serveur_lance() {
  if (!lance) lance = std::make_unique<ServeurLance>();
  return *lance;
}

// Un client HTTPS par fil, au seul certificat du serveur ; une connexion neuve par requête, ou gardée
// ouverte d'une requête à l'autre (`garder`).
std::unique_ptr<httplib::SSLClient> client(const ServeurLance& srv, bool garder = false) {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", srv.port);
  c->set_ca_cert_path(srv.certificat.c_str());
  c->enable_server_certificate_verification(true);
  c->set_keep_alive(garder);
  // Comme libcurl, celui du jeu : pas d'algorithme de Nagle (la tête et le corps d'un envoi partent sans
  // attendre l'acquittement du serveur, retardé jusqu'à 40 ms).
  c->set_tcp_nodelay(true);
  c->set_connection_timeout(8);
  c->set_read_timeout(8);
  c->set_write_timeout(8);
  return c;
}

httplib::Headers entetes(const std::string& jeton) {
  httplib::Headers h{{"Accept", "application/json"}, {"X-Kervo-Protocole", "1"}};
  if (!jeton.empty()) h.emplace("Authorization", "Bearer " + jeton);
  return h;
}

// Réussie : une réponse 2xx dont le corps dit "ok": true. Rend le corps lu (null sinon).
// Les premiers échecs sont dits sur la console (cause du transport, ou statut et corps).
Json reussie(const httplib::Result& r) {
  static std::atomic<int> dits{0};
  Json j = r ? Json::parse(r->body, nullptr, false) : Json();
  const bool ok = r && r->status >= 200 && r->status <= 299 && j.is_object() && j.value("ok", false);
  if (ok) return j;
  if (dits.fetch_add(1) < 5) {
    if (!r) std::fprintf(stderr, "[kervo] requête perdue : %s\n", httplib::to_string(r.error()).c_str());
    else std::fprintf(stderr, "[kervo] requête refusée (%d) : %.200s\n", r->status, r->body.c_str());
  }
  return Json();
}

// Réussie sans lire tout le corps (la vue d'une campagne de milliers de joueurs pèse des centaines de Kio,
// que le client simulé n'a pas à analyser) : le serveur écrit toujours « ok » en tête. Un échec est lu et
// dit comme par `reussie`.
bool reussie_vite(const httplib::Result& r) {
  if (r && r->status >= 200 && r->status <= 299 && r->body.rfind("{\"ok\":true", 0) == 0) return true;
  reussie(r);
  return false;
}

std::string corps_envoi(std::int64_t precedent, const std::string& id_envoi, const std::string& base) {
  return "{\"numero_precedent\":" + std::to_string(precedent) + ",\"id_envoi\":\"" + id_envoi +
         "\",\"base\":" + base + "}";
}

// Les instantanés successifs d'une base jouée honnêtement (même calcul que le jeu), un par envoi : le
// n-ième est la base après n délais d'envoi de jeu à la vitesse de la base.
std::vector<std::string> instantanes_joues(int n) {
  montage();
  jeu::Campagne c;
  c.pret = true;
  c.nouvelle_base("arvel");
  for (int k = 0; k < FICHES_UNITES; ++k) {
    jeu::FicheUnite& u = c._nouvelle_unite(k % 3 ? "furet" : "bastion", 10.0 + k % 40);
    if (k % 4 == 0) u.etat = "perdue";
  }
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      const int secondes = static_cast<int>(DELAI_ENVOI_S * c.vitesse);
      for (int s = 0; s < secondes; ++s) c.avancer(1.0);
    }
    v.push_back(moteur::json_compact(c.donnees()));
  }
  return v;
}

// La plus grande base que le serveur accepte : la sauvegarde du jeu à ses bornes, stocks au plein de
// l'entrepôt, puis des fiches d'unités de plus jusqu'à un corps d'envoi juste sous 4 Mio.
std::string plus_grande_base() {
  montage();
  jeu::Campagne c;
  c.nouvelle_base("arvel");
  essais_base::remplir_aux_bornes(c);
  Json b = c.donnees();
  for (const auto& r : jeu::Campagne::RESSOURCES) b["ressources"][r] = c.stock_max(r);
  const Json fiche = b["unites"].back();
  std::int64_t id = c.prochain_id;
  const std::size_t envelope = corps_envoi(1'000'000, std::string(64, 'a'), "").size();
  std::size_t taille = moteur::json_compact(b).size() + envelope;
  const std::size_t par_fiche = moteur::json_compact(fiche).size() + 8;
  while (taille + par_fiche < CORPS_MAX) {
    Json f = fiche;
    f["id"] = id++;
    taille += moteur::json_compact(f).size() + 1;
    b["unites"].push_back(std::move(f));
  }
  b["prochain_id"] = id;
  return moteur::json_compact(b);
}

std::string formater_appareil(int n) {
  char t[65];
  std::snprintf(t, sizeof t, "%064x", n + 1);
  return t;
}

double centile(std::vector<double>& v, double p) {
  if (v.empty()) return 0.0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Ce que fait un joueur, dans l'ordre de son client.
enum class Geste : std::uint8_t {
  connexion, etat, compte, lire_base, carriere, progression, choisir, rejoindre, ordre, envoi, carte, alliance,
  marche, achat_etat, scores
};
constexpr int GESTES = static_cast<int>(Geste::scores) + 1;
const char* const NOMS_GESTES[GESTES] = {"connexion", "etat",  "compte",   "base",     "carriere",
                                         "progression", "choisir", "rejoindre", "ordre",   "envoi",
                                         "carte",     "alliance", "marche",   "achat_etat", "scores"};

struct Evenement {
  double t;  // secondes depuis le départ
  int joueur;
  Geste geste;
  int rang_envoi = 0;
};

struct Joueur {
  std::string identifiant, jeton;
  std::int64_t numero = 0;
  bool pret = false;  // la copie lue à l'arrivée (le premier envoi s'y pose)
};

// Les comptes nommés et leurs sessions, écrits dans une base neuve avant le départ du serveur, comme
// l'auraient fait des créations et des connexions : un seul hachage du mot de passe sert à tous.
bool semer(const std::string& chemin, std::vector<Joueur>& joueurs) {
  try {
    serveur::Magasin m(chemin);
    SQLite::Database& db = m.db();
    const std::string hache = serveur::hacher_mot_de_passe(MOT_DE_PASSE);
    const double t = static_cast<double>(std::time(nullptr));
    {
      SQLite::Transaction tr(db);
      SQLite::Statement c(db,
                          "INSERT INTO comptes(identifiant, hache_mdp, email, invite, hache_appareil, cree_le, lingots) "
                          "VALUES(?, ?, '', 0, NULL, ?, 0)");
      SQLite::Statement j(db, "INSERT INTO jetons(hache, compte, cree_le, utilise_le) VALUES(?, ?, ?, ?)");
      for (Joueur& x : joueurs) {
        c.bind(1, x.identifiant);
        c.bind(2, hache);
        c.bind(3, static_cast<std::int64_t>(t));
        c.exec();
        c.reset();
        const std::int64_t id = db.getLastInsertRowid();
        serveur::mouvement_lingots(db, id, t, 500, "solde de départ");
        x.jeton = serveur::secret_hexa(32);
        j.bind(1, serveur::empreinte_sha256(x.jeton));
        j.bind(2, id);
        j.bind(3, t);
        j.bind(4, t);
        j.exec();
        j.reset();
      }
      tr.commit();
    }
    const bool ok = m.synchroniser(m.noter_validation());
    m.fermer();
    return ok;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[kervo] comptes du banc non semés : %s\n", e.what());
    return false;
  }
}

// Le plan d'un joueur arrivé à `a` : ses gestes aux cadences du client jusqu'à `fin`.
void planifier(std::vector<Evenement>& plan, int i, double a, double fin, bool connexion) {
  auto ajouter = [&](double t, Geste g, int rang = 0) {
    if (t < fin) plan.push_back({t, i, g, rang});
  };
  if (connexion) ajouter(a, Geste::connexion);
  for (Geste g : {Geste::etat, Geste::compte, Geste::lire_base, Geste::carriere, Geste::progression}) ajouter(a, g);
  ajouter(a + 0.5, Geste::choisir);
  ajouter(a + 1.0, Geste::rejoindre);
  int rang = 0;
  for (double t = a + PREMIER_ENVOI_S; t < fin; t += DELAI_ENVOI_S) ajouter(t, Geste::envoi, rang++);
  // Les relectures de chaque couche, décalées d'un joueur à l'autre comme des départs de jeu quelconques.
  const double d = 0.37 * (i % 27);
  for (double t = a + 3.0 + d / 3; t < fin; t += DELAI_CARTE_S) ajouter(t, Geste::carte);
  for (double t = a + 4.0 + d / 2; t < fin; t += DELAI_ALLIANCE_S) ajouter(t, Geste::alliance);
  for (double t = a + 5.0 + d; t < fin; t += DELAI_MARCHE_S) ajouter(t, Geste::marche);
  for (double t = a + 10.0 + d; t < fin; t += DELAI_SCORES_S) ajouter(t, Geste::scores);
  ajouter(a + 6.0, Geste::achat_etat);
  ajouter(a + 8.0, Geste::ordre);
}

// Un client lent : il ouvre une connexion et n'y envoie qu'un octet toutes les 2 s ; rouverte quand le
// serveur la ferme.
void client_lent(int port, const std::atomic<bool>& fin) {
  const char octets[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03";
  while (!fin) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      for (std::size_t k = 0; !fin; k = (k + 1) % (sizeof octets - 1)) {
        if (::send(s, octets + k, 1, MSG_NOSIGNAL) != 1) break;
        for (int q = 0; q < 20 && !fin; ++q) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (s >= 0) ::close(s);
  }
}

std::string ref_de(std::mt19937_64& g) { return hexa_aleatoire(g, 24); }

void BM_Partie(benchmark::State& etat) {
  const int n = static_cast<int>(etat.range(0)), lents = static_cast<int>(etat.range(1));
  const bool connexions = etat.range(2) != 0;
  static int parties = 0;
  const std::string base = montage().chemin + "/partie" + std::to_string(++parties) + ".sqlite";
  std::vector<Joueur> joueurs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) joueurs[static_cast<std::size_t>(i)].identifiant = serveur::formater("banc%05d", i);
  if (!semer(base, joueurs)) {
    etat.SkipWithError("comptes du banc non semés");
    return;
  }
  ServeurLance srv(base);
  if (srv.port <= 0) {
    etat.SkipWithError("serveur d'essai non démarré");
    return;
  }
  const std::vector<std::string> instantanes = instantanes_joues(ENVOIS_PAR_JOUEUR);

  // Chaque joueur est servi par un seul fil (ses gestes restent dans l'ordre), sur la connexion de ce fil.
  const double fin = ETALEMENT_S + JEU_S;
  std::vector<std::vector<Evenement>> plans(FILS_CLIENTS);
  for (int i = 0; i < n; ++i)
    planifier(plans[static_cast<std::size_t>(i % FILS_CLIENTS)], i, ETALEMENT_S * i / n, fin, connexions);
  for (auto& p : plans)
    std::stable_sort(p.begin(), p.end(), [](const Evenement& a, const Evenement& b) { return a.t < b.t; });

  struct Mesures {
    std::vector<double> durees;
    std::array<std::vector<double>, GESTES> par_geste;
    double retard_max = 0.0;
    int echecs = 0;
  };
  std::vector<Mesures> mesures(FILS_CLIENTS);
  std::atomic<bool> arret_lents{false};
  std::vector<std::thread> fils_lents;
  for (int k = 0; k < lents; ++k) fils_lents.emplace_back(client_lent, srv.port, std::cref(arret_lents));

  double duree_s = fin;
  for (auto _ : etat) {
    const auto depart = Horloge::now();
    std::vector<std::thread> fils;
    for (int f = 0; f < FILS_CLIENTS; ++f)
      fils.emplace_back([&, f] {
        auto cli = client(srv, true);
        Mesures& m = mesures[static_cast<std::size_t>(f)];
        std::mt19937_64 g(static_cast<std::uint64_t>(f) * 7919u + 1u);
        for (const Evenement& e : plans[static_cast<std::size_t>(f)]) {
          const auto quand = depart + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(e.t));
          std::this_thread::sleep_until(quand);
          m.retard_max = std::max(m.retard_max, ms_depuis(quand));
          Joueur& j = joueurs[static_cast<std::size_t>(e.joueur)];
          const httplib::Headers h = entetes(j.jeton);
          const auto t0 = Horloge::now();
          Json rep;
          bool ok = false;
          switch (e.geste) {
            case Geste::connexion:
              rep = reussie(cli->Post("/v1/compte/connexion", entetes(""),
                                      serveur::ecrire_json(Json{{"identifiant", j.identifiant}, {"mot_de_passe", MOT_DE_PASSE}}),
                                      "application/json"));
              if (!rep.is_null()) j.jeton = rep["jeton"].get<std::string>();
              break;
            case Geste::etat: ok = reussie_vite(cli->Get("/v1/etat", h)); break;
            case Geste::compte: ok = reussie_vite(cli->Get("/v1/compte", h)); break;
            case Geste::lire_base:
              rep = reussie(cli->Get("/v1/base", h));
              if (!rep.is_null()) {
                j.numero = rep["numero"].get<std::int64_t>();
                j.pret = true;
              }
              break;
            case Geste::carriere: ok = reussie_vite(cli->Get("/v1/carriere", h)); break;
            case Geste::progression: ok = reussie_vite(cli->Get("/v1/progression", h)); break;
            case Geste::choisir:
              ok = reussie_vite(cli->Post("/v1/carriere/choisir", h,
                                      serveur::ecrire_json(Json{{"carriere", e.joueur % 3 ? "combattant" : "industriel"}, {"ref", ref_de(g)}}),
                                      "application/json"));
              break;
            case Geste::rejoindre:
              ok = reussie_vite(cli->Post("/v1/campagne/essai/rejoindre", h,
                                      serveur::ecrire_json(Json{{"coalition", e.joueur % 2 ? "N" : "S"}}), "application/json"));
              break;
            case Geste::ordre:
              ok = reussie_vite(cli->Post("/v1/campagne/essai/ordre", h,
                                      serveur::ecrire_json(Json{{"destination", e.joueur % 2 ? 10 : 23}, {"compagnie", ""}}),
                                      "application/json"));
              break;
            case Geste::envoi: {
              const std::string corps = corps_envoi(j.numero, hexa_aleatoire(g, 24),
                                                    instantanes[static_cast<std::size_t>(e.rang_envoi)]);
              rep = j.pret ? reussie(cli->Put("/v1/base", h, corps, "application/json")) : Json();
              if (!rep.is_null()) j.numero = rep["numero"].get<std::int64_t>();
              break;
            }
            case Geste::carte: ok = reussie_vite(cli->Get("/v1/campagne/essai", h)); break;
            case Geste::alliance: ok = reussie_vite(cli->Get("/v1/alliance", h)); break;
            case Geste::marche: ok = reussie_vite(cli->Get("/v1/marche", h)); break;
            case Geste::achat_etat:
              ok = reussie_vite(cli->Post("/v1/marche/etat", h,
                                      serveur::ecrire_json(Json{{"ressource", "rations"}, {"lots", 1}, {"ref", ref_de(g)}}),
                                      "application/json"));
              break;
            case Geste::scores: ok = reussie_vite(cli->Get("/v1/scores", h)); break;
          }
          const double ms = ms_depuis(t0);
          m.durees.push_back(ms);
          m.par_geste[static_cast<std::size_t>(e.geste)].push_back(ms);
          if (!ok && rep.is_null()) ++m.echecs;
        }
      });
    for (auto& t : fils) t.join();
    duree_s = std::chrono::duration<double>(Horloge::now() - depart).count();
    etat.SetIterationTime(duree_s);
  }
  arret_lents = true;
  for (auto& t : fils_lents) t.join();

  std::vector<double> toutes;
  std::array<std::vector<double>, GESTES> par_geste;
  double retard = 0.0;
  int echecs = 0;
  for (Mesures& m : mesures) {
    toutes.insert(toutes.end(), m.durees.begin(), m.durees.end());
    for (int k = 0; k < GESTES; ++k)
      par_geste[static_cast<std::size_t>(k)].insert(par_geste[static_cast<std::size_t>(k)].end(),
                                                    m.par_geste[static_cast<std::size_t>(k)].begin(),
                                                    m.par_geste[static_cast<std::size_t>(k)].end());
    retard = std::max(retard, m.retard_max);
    echecs += m.echecs;
  }
  etat.counters["joueurs"] = n;
  etat.counters["requetes"] = static_cast<double>(toutes.size());
  // Sur la durée réelle de la partie (plus longue que prévu quand le serveur ne suit pas).
  etat.counters["req_par_s"] = static_cast<double>(toutes.size()) / duree_s;
  etat.counters["echecs"] = echecs;
  etat.counters["p50_ms"] = centile(toutes, 0.50);
  etat.counters["p99_ms"] = centile(toutes, 0.99);
  etat.counters["max_ms"] = toutes.empty() ? 0.0 : *std::max_element(toutes.begin(), toutes.end());
  // Le retard le plus grand d'un départ sur son heure : les fils clients ont tenu la cadence.
  etat.counters["retard_max_ms"] = retard;
  // Le détail par geste, sur la console : ce qui tient le p99.
  std::fprintf(stderr, "[kervo] partie de %d joueurs (%d lents) :", n, lents);
  for (int k = 0; k < GESTES; ++k) {
    auto& v = par_geste[static_cast<std::size_t>(k)];
    if (!v.empty()) std::fprintf(stderr, " %s %zu p99 %.1f ms ;", NOMS_GESTES[k], v.size(), centile(v, 0.99));
  }
  std::fprintf(stderr, "\n");
}
BENCHMARK(BM_Partie)
    ->ArgNames({"joueurs", "lents", "connexions"})
    ->Args({2000, 0, 1})
    ->Args({2000, 50, 1})
    ->Args({5000, 0, 1})
    ->Args({2000, 0, 0})
    ->Args({2000, 50, 0})
    ->Args({5000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Un ordre de marche tel que l'écrivain le traite sous son verrou, à côté de compagnies immobiles : copie du
// monde gardé, pas dus jusqu'à l'heure (aucun), l'ordre, écriture de ce qui a changé (annulée : le disque
// n'est pas mesuré) et monde écrit gardé. Le temps ne doit pas croître avec le nombre de compagnies.
void BM_Campagne_Ordre(benchmark::State& etat) {
  namespace k = serveur::campagne;
  const std::string chemin = montage().chemin + "/campagne" + std::to_string(etat.range(0)) + ".sqlite";
  {
    serveur::Magasin magasin{chemin};
    SQLite::Database& db = magasin.db();
    const double t = 1'800'000'000.0;
    k::Etat e = k::charger(db, t, 7);
    std::int64_t marcheuse = 0;
    {
      // Les comptes des inscrits (invités, sans rien d'autre).
      SQLite::Transaction tr(db);
      SQLite::Statement q(db, "INSERT INTO comptes(id, invite, cree_le, lingots) VALUES(?, 1, 0, 0)");
      for (std::int64_t i = 0; i < etat.range(0); ++i) {
        q.bind(1, 1000 + i);
        q.exec();
        q.reset();
      }
      tr.commit();
    }
    for (std::int64_t i = 0; i < etat.range(0); ++i) {
      k::Compagnie c;
      c.id = e.prochain_id++;
      c.compte = 1000 + i;
      c.coalition = i % 2 ? "S" : "N";
      c.nom = c.joueur = "Cie " + std::to_string(c.compte);
      c.secteur = k::rassemblement(c.coalition);
      c.immobile_depuis = c.inscrite_le = t;
      if (!marcheuse && c.coalition == "N") marcheuse = c.id;
      e.compagnies.ajouter(std::move(c));
    }
    {
      SQLite::Transaction tr(db);
      k::sauver(db, e, t);
      tr.commit();
    }
    auto garde = std::make_shared<const k::Etat>(k::comme_relu(e));
    int n = 0;
    for (auto _ : etat) {
      k::Etat w = *garde;
      k::avancer(w, t);
      k::Compagnie& c = w.compagnies.modifier(w.compagnies.rang(marcheuse));
      c.chemin = k::route(c.secteur, ++n % 2 ? 9 : 10);
      k::partir(c, t);
      SQLite::Transaction tr(db);  // annulée à la sortie du tour
      k::sauver(db, w, t);
      garde = std::make_shared<const k::Etat>(k::comme_relu(w));
    }
    magasin.fermer();
  }
  std::error_code ec;
  for (const char* s : {"", "-wal", "-shm"}) fs::remove(chemin + s, ec);
}
BENCHMARK(BM_Campagne_Ordre)->ArgName("compagnies")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// La plus grande base, traitée par les règles du serveur en mémoire (base SQLite dans le dossier
// jetable, horloge du système) : chaque tour, un envoi qui se pose sur le précédent.
struct ServeurEnMemoire {
  static inline int n_ouverts = 0;
  std::string chemin = montage().chemin + "/en_memoire" + std::to_string(++n_ouverts) + ".sqlite";
  serveur::HorlogeSysteme horloge;
  serveur::Magasin magasin{chemin};
  serveur::Serveur srv{magasin, horloge, serveur::Reglages{}};
  std::string jeton;
  std::int64_t numero = 0;
  ServeurEnMemoire() {
    const auto r = appel("POST", "/v1/compte/invite", "{\"appareil\":\"" + std::string(64, 'b') + "\"}");
    if (r.statut == 200) jeton = r.corps["jeton"].get<std::string>();
  }
  ~ServeurEnMemoire() {
    magasin.fermer();
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(chemin + s, ec);
  }
  serveur::Reponse appel(const std::string& methode, const std::string& chemin_requete, std::string corps) {
    serveur::Requete r;
    r.methode = methode;
    r.chemin = chemin_requete;
    r.protocole = "1";
    if (!jeton.empty()) r.autorisation = "Bearer " + jeton;
    r.corps = std::move(corps);
    return srv.traiter(r);
  }
  bool envoyer(const std::string& base, int n) {
    const auto r = appel("PUT", "/v1/base", corps_envoi(numero, "g" + std::to_string(n), base));
    if (r.statut != 200) {
      std::fprintf(stderr, "[kervo] envoi refusé (%d) : %s\n", r.statut, serveur::ecrire_json(r.corps).c_str());
      return false;
    }
    numero = r.corps["numero"].get<std::int64_t>();
    return true;
  }
};

void BM_PlusGrandeBase_Traitement(benchmark::State& etat) {
  const std::string base = plus_grande_base();
  ServeurEnMemoire s;
  int n = 0;
  bool acceptee = s.envoyer(base, n++);
  for (auto _ : etat) acceptee = s.envoyer(base, n++) && acceptee;
  if (!acceptee) etat.SkipWithError("la plus grande base est refusée");
  etat.counters["octets"] = static_cast<double>(corps_envoi(s.numero, "g" + std::to_string(n), base).size());
}
BENCHMARK(BM_PlusGrandeBase_Traitement)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Une base ordinaire (celle des joueurs simulés), traitée de même : la part du serveur dans un envoi.
void BM_BaseOrdinaire_Traitement(benchmark::State& etat) {
  const std::string base = instantanes_joues(1).front();
  ServeurEnMemoire s;
  int n = 0;
  bool acceptee = s.envoyer(base, n++);
  for (auto _ : etat) acceptee = s.envoyer(base, n++) && acceptee;
  if (!acceptee) etat.SkipWithError("la base ordinaire est refusée");
  etat.counters["octets"] = static_cast<double>(base.size());
}
BENCHMARK(BM_BaseOrdinaire_Traitement)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Des envois de bases ordinaires venus de 16 fils à la fois, chacun son compte : le débit du serveur
// (verrou et synchronisation du disque compris), sans le transport.
void BM_EnvoisSimultanes_Traitement(benchmark::State& etat) {
  constexpr int FILS = 16, ENVOIS = 40;
  const std::string base = instantanes_joues(1).front();
  ServeurEnMemoire s;
  std::vector<std::string> jetons;
  for (int f = 0; f < FILS; ++f) {
    const auto r = s.appel("POST", "/v1/compte/invite", "{\"appareil\":\"" + formater_appareil(f) + "\"}");
    jetons.push_back(r.statut == 200 ? r.corps["jeton"].get<std::string>() : std::string());
  }
  std::vector<std::int64_t> numeros(FILS, 0);
  std::atomic<int> echecs{0};
  int tour = 0;
  for (auto _ : etat) {
    std::vector<std::thread> fils;
    for (int f = 0; f < FILS; ++f)
      fils.emplace_back([&, f] {
        for (int k = 0; k < ENVOIS; ++k) {
          serveur::Requete r;
          r.methode = "PUT";
          r.chemin = "/v1/base";
          r.protocole = "1";
          r.autorisation = "Bearer " + jetons[f];
          r.corps = corps_envoi(numeros[f], "s" + std::to_string(tour) + "x" + std::to_string(f) + "x" + std::to_string(k), base);
          const auto rep = s.srv.traiter(r);
          if (rep.statut == 200) numeros[f] = rep.corps["numero"].get<std::int64_t>();
          else echecs.fetch_add(1);
        }
      });
    for (auto& t : fils) t.join();
    ++tour;
  }
  if (echecs > 0) etat.SkipWithError("envois refusés");
  etat.counters["envois_par_s"] =
      benchmark::Counter(static_cast<double>(etat.iterations()) * FILS * ENVOIS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnvoisSimultanes_Traitement)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlusGrandeBase_Controle(benchmark::State& etat) {
  const std::string base = plus_grande_base();
  const Json b = Json::parse(base);
  const std::size_t taille = corps_envoi(1, std::string(24, 'a'), base).size();
  bool acceptee = true;
  for (auto _ : etat) {
    const auto refus = serveur::controler_base(b, taille, serveur::Reference{b, 15.0});
    acceptee = acceptee && !refus;
    benchmark::DoNotOptimize(refus);
  }
  if (!acceptee) etat.SkipWithError("la plus grande base est refusée");
  etat.counters["octets"] = static_cast<double>(taille);
}
BENCHMARK(BM_PlusGrandeBase_Controle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// La lecture entière du corps (profondeur bornée, puis l'analyseur JSON) : celle d'un envoi hors de la forme
// simple et des transferts du marché.
void BM_PlusGrandeBase_Lecture(benchmark::State& etat) {
  const std::string corps = corps_envoi(1, std::string(24, 'a'), plus_grande_base());
  for (auto _ : etat) {
    auto lu = serveur::lire_json(corps, serveur::Serveur::PROFONDEUR_MAX);
    if (!lu) etat.SkipWithError("corps illisible");
    benchmark::DoNotOptimize(lu);
  }
  etat.counters["octets"] = static_cast<double>(corps.size());
}
BENCHMARK(BM_PlusGrandeBase_Lecture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Le découpage de la forme simple, par lequel passe un envoi de base du jeu : le texte entier vérifié, ses
// deux premiers niveaux notés, rien de construit.
void BM_PlusGrandeBase_Decoupe(benchmark::State& etat) {
  const std::string corps = corps_envoi(1, std::string(24, 'a'), plus_grande_base());
  for (auto _ : etat) {
    auto membres = serveur::decouper_objet_simple(corps, serveur::Serveur::PROFONDEUR_MAX);
    if (!membres) etat.SkipWithError("corps hors de la forme simple");
    benchmark::DoNotOptimize(membres);
  }
  etat.counters["octets"] = static_cast<double>(corps.size());
}
BENCHMARK(BM_PlusGrandeBase_Decoupe)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Une vérification de l'état seule, connexion et poignée de main TLS comprises : le plancher d'une requête.
void BM_Etat_AllerRetour(benchmark::State& etat) {
  if (serveur_lance().port <= 0) {
    etat.SkipWithError("serveur d'essai non démarré");
    return;
  }
  auto cli = client(serveur_lance());
  for (auto _ : etat)
    if (reussie(cli->Get("/v1/etat", entetes(""))).is_null()) etat.SkipWithError("état du serveur non lu");
}
BENCHMARK(BM_Etat_AllerRetour)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlusGrandeBase_AllerRetour(benchmark::State& etat) {
  if (serveur_lance().port <= 0) {
    etat.SkipWithError("serveur d'essai non démarré");
    return;
  }
  const std::string base = plus_grande_base();
  auto cli = client(serveur_lance());
  const Json j = reussie(cli->Post("/v1/compte/invite", entetes(""), "{\"appareil\":\"" + std::string(64, 'c') + "\"}",
                                   "application/json"));
  if (j.is_null()) {
    etat.SkipWithError("compte invité non créé");
    return;
  }
  const std::string jeton = j["jeton"].get<std::string>();
  // Comme le client à la connexion : la copie du serveur d'abord (le banc peut repasser sur ce compte).
  const Json copie = reussie(cli->Get("/v1/base", entetes(jeton)));
  std::int64_t numero = copie.is_null() ? 0 : copie["numero"].get<std::int64_t>();
  int n = 0;
  bool acceptee = true;
  for (auto _ : etat) {
    const Json r = reussie(cli->Put("/v1/base", entetes(jeton), corps_envoi(numero, "h" + std::to_string(n++), base),
                                    "application/json"));
    if (r.is_null()) {
      acceptee = false;
      break;
    }
    numero = r["numero"].get<std::int64_t>();
  }
  if (!acceptee) etat.SkipWithError("la plus grande base est refusée ou perdue");
}
BENCHMARK(BM_PlusGrandeBase_AllerRetour)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lance.reset();
  return 0;
}
