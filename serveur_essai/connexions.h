#pragma once
// Les connexions du serveur : cpp-httplib accepte les prises et répond aux requêtes, mais la poignée de
// main TLS et la lecture de la tête et du corps se font ici, sans fil bloqué, dans un seul veilleur
// (poll) ; un ouvrier ne reçoit qu'une requête déjà lue. Un client muet ou qui envoie goutte à goutte ne
// tient donc aucun ouvrier : il est coupé à son échéance (une pour la poignée et la tête ensemble, une
// pour le corps), et au-delà d'un nombre de connexions en poignée ou en tête, les suivantes sont fermées
// dès l'acceptation.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace serveur {

struct BornesConnexions {
  double tete_s = 3.0;    // poignée de main TLS et tête de la requête, en tout
  double corps_s = 10.0;  // le corps, depuis la fin de la tête ; aussi l'écriture de la réponse
  double repos_s = 10.0;  // une connexion gardée ouverte entre deux requêtes
  std::size_t en_tete_max = 64;           // connexions en poignée ou en tête à la fois
  std::size_t connexions_max = 8192;      // connexions ouvertes en tout
  std::size_t tete_octets_max = 64u << 10;
  std::size_t corps_lu_max = 16u << 20;   // au-delà, l'ouvrier lit (et cpp-httplib refuse) lui-même
  std::size_t ouvriers = 32;  // plus que de cœurs : certains attendent le verrou de l'écrivain
  std::size_t requetes_par_connexion = 100;
};

class ServeurTls : public httplib::SSLServer {
 public:
  ServeurTls(const std::function<bool(SSL_CTX&)>& regler_ctx, BornesConnexions bornes);
  ~ServeurTls() override;
  // Après la fin de l'écoute : le veilleur et les ouvriers s'arrêtent, les connexions se ferment.
  void arreter_connexions();

  struct Connexion;

 private:
  bool process_and_close_socket(socket_t prise) override;

  void veiller();
  void reveiller();
  void confier(std::unique_ptr<Connexion> c);  // au veilleur (nouvelle ou gardée ouverte)
  void servir(std::unique_ptr<Connexion> c);   // dans un ouvrier

  BornesConnexions _bornes;
  std::unique_ptr<httplib::ThreadPool> _ouvriers;
  std::thread _veilleur;
  int _reveil[2] = {-1, -1};
  std::mutex _entree_verrou;
  std::vector<std::unique_ptr<Connexion>> _entree;
  std::atomic<bool> _arret{false};
  std::atomic<std::size_t> _ouvertes{0};
};

}  // namespace serveur
