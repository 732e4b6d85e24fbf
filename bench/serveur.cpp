// Bancs du serveur d'essai, le vrai programme lancé sur la boucle locale et joint en HTTPS au certificat
// épinglé (cpp-httplib, une connexion neuve par requête comme le client du jeu) :
// - 2 000 joueurs simulés aux cadences du client : à l'arrivée, l'état du serveur et la copie de la base ;
//   le premier envoi de la base 2 s plus tard, puis un toutes les 15 s, une vérification de l'état entre
//   deux envois ; arrivées étalées sur 15 s, chaque joueur avec son compte et son jeton. Objectifs :
//   `p99_ms` ≤ 50 ms, `echecs` = 0 ;
// - la plus grande base valide (au plus 4 Mio de corps) : son traitement entier par le serveur (lecture,
//   contrôle, écriture) en mémoire, son contrôle seul, et son aller-retour HTTPS. Objectif : 20 ms au
//   plus côté serveur.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "serveur_essai/controle_base.h"
#include "serveur_essai/serveur.h"
#include "tests/commun/sauvegarde_maximale.h"

namespace {
namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;
using serveur::Json;

constexpr int JOUEURS = 2000;
constexpr int FILS_CLIENTS = 96;        // requêtes en vol au plus
constexpr double ETALEMENT_S = 15.0;    // les arrivées des joueurs
constexpr double PREMIER_ENVOI_S = 2.0;  // cadences du client
constexpr double DELAI_ENVOI_S = 15.0;
constexpr int ENVOIS_PAR_JOUEUR = 2;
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
  ServeurLance() {
    const std::string dossier = montage().chemin;
    certificat = dossier + "/reseau/serveur_essai.crt";
    if (!executer({"--generer-certificat", dossier + "/reseau"}, false)) return;
    executer({"--port", "0", "--base", dossier + "/essai.sqlite", "--certificat", certificat, "--cle",
              dossier + "/reseau/serveur_essai.cle"},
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

// Un client HTTPS par fil, au seul certificat du serveur ; une connexion neuve par requête.
std::unique_ptr<httplib::SSLClient> client() {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", serveur_lance().port);
  c->set_ca_cert_path(serveur_lance().certificat.c_str());
  c->enable_server_certificate_verification(true);
  c->set_keep_alive(false);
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

struct Evenement {
  double t;  // secondes depuis le départ
  int joueur;
  enum Genre : std::uint8_t { etat, lire_base, envoi } genre;
  int rang_envoi = 0;
};

struct Joueur {
  std::string jeton;
  std::atomic<std::int64_t> numero{0};
  std::atomic<bool> pret{false};  // la copie lue à l'arrivée (le premier envoi s'y pose)
};

double centile(std::vector<double>& v, double p) {
  if (v.empty()) return 0.0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Fait tourner `n` tâches sur FILS_CLIENTS fils, chacun avec son client.
template <class F>
void en_parallele(int n, F&& tache) {
  std::atomic<int> suivant{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < FILS_CLIENTS; ++f)
    fils.emplace_back([&, f] {
      auto cli = client();
      for (int i; (i = suivant.fetch_add(1)) < n;) tache(*cli, i, f);
    });
  for (auto& t : fils) t.join();
}

void BM_DeuxMilleJoueurs(benchmark::State& etat) {
  ServeurLance& srv = serveur_lance();
  if (srv.port <= 0) {
    etat.SkipWithError("serveur d'essai non démarré");
    return;
  }
  const std::vector<std::string> instantanes = instantanes_joues(ENVOIS_PAR_JOUEUR);

  // Un compte invité par joueur, chacun son secret d'appareil (hors de la mesure).
  std::vector<Joueur> joueurs(JOUEURS);
  std::atomic<int> comptes_manques{0};
  en_parallele(JOUEURS, [&](httplib::SSLClient& cli, int i, int) {
    std::mt19937_64 g(static_cast<std::uint64_t>(i) * 7919u + 1u);
    const std::string corps = "{\"appareil\":\"" + hexa_aleatoire(g, 64) + "\"}";
    const Json j = reussie(cli.Post("/v1/compte/invite", entetes(""), corps, "application/json"));
    if (j.is_null()) comptes_manques.fetch_add(1);
    else joueurs[i].jeton = j["jeton"].get<std::string>();
  });
  if (comptes_manques > 0) {
    etat.SkipWithError("comptes invités non créés");
    return;
  }

  std::vector<Evenement> plan;
  for (int i = 0; i < JOUEURS; ++i) {
    const double arrivee = ETALEMENT_S * i / JOUEURS;
    plan.push_back({arrivee, i, Evenement::etat});
    plan.push_back({arrivee, i, Evenement::lire_base});
    for (int k = 0; k < ENVOIS_PAR_JOUEUR; ++k) {
      const double t = arrivee + PREMIER_ENVOI_S + DELAI_ENVOI_S * k;
      plan.push_back({t, i, Evenement::envoi, k});
      plan.push_back({t + DELAI_ENVOI_S / 2, i, Evenement::etat});  // les couches vérifient le serveur
    }
  }
  std::stable_sort(plan.begin(), plan.end(), [](const Evenement& a, const Evenement& b) { return a.t < b.t; });

  std::vector<std::vector<double>> durees(FILS_CLIENTS), durees_envoi(FILS_CLIENTS);
  std::vector<double> retard_max(FILS_CLIENTS, 0.0);
  std::atomic<int> echecs{0};
  for (auto _ : etat) {
    const auto depart = Horloge::now();
    en_parallele(static_cast<int>(plan.size()), [&](httplib::SSLClient& cli, int n, int f) {
      const Evenement& e = plan[static_cast<std::size_t>(n)];
      const auto quand = depart + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(e.t));
      std::this_thread::sleep_until(quand);
      retard_max[f] = std::max(retard_max[f], ms_depuis(quand));
      Joueur& j = joueurs[static_cast<std::size_t>(e.joueur)];
      const auto t0 = Horloge::now();
      Json rep;
      if (e.genre == Evenement::etat) {
        rep = reussie(cli.Get("/v1/etat", entetes(j.jeton)));
      } else if (e.genre == Evenement::lire_base) {
        rep = reussie(cli.Get("/v1/base", entetes(j.jeton)));
        if (!rep.is_null()) {
          j.numero = rep["numero"].get<std::int64_t>();
          j.pret = true;
        }
      } else {
        std::mt19937_64 g(static_cast<std::uint64_t>(n) + 17u);
        const std::string corps =
            corps_envoi(j.numero, hexa_aleatoire(g, 24), instantanes[static_cast<std::size_t>(e.rang_envoi)]);
        rep = j.pret ? reussie(cli.Put("/v1/base", entetes(j.jeton), corps, "application/json")) : Json();
        if (!rep.is_null()) j.numero = rep["numero"].get<std::int64_t>();
        durees_envoi[f].push_back(ms_depuis(t0));
      }
      durees[f].push_back(ms_depuis(t0));
      if (rep.is_null()) echecs.fetch_add(1);
    });
  }
  std::vector<double> toutes, envois;
  for (int f = 0; f < FILS_CLIENTS; ++f) {
    toutes.insert(toutes.end(), durees[f].begin(), durees[f].end());
    envois.insert(envois.end(), durees_envoi[f].begin(), durees_envoi[f].end());
  }
  etat.counters["requetes"] = static_cast<double>(toutes.size());
  etat.counters["echecs"] = echecs.load();
  etat.counters["p50_ms"] = centile(toutes, 0.50);
  etat.counters["p99_ms"] = centile(toutes, 0.99);
  etat.counters["max_ms"] = toutes.empty() ? 0.0 : *std::max_element(toutes.begin(), toutes.end());
  etat.counters["p99_envoi_ms"] = centile(envois, 0.99);
  etat.counters["octets_base"] = static_cast<double>(instantanes.back().size());
  // Le retard le plus grand d'un départ sur son heure : les fils clients ont tenu la cadence.
  etat.counters["retard_max_ms"] = *std::max_element(retard_max.begin(), retard_max.end());
}
BENCHMARK(BM_DeuxMilleJoueurs)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
  auto cli = client();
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
  auto cli = client();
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
