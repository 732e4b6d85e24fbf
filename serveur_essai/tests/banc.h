#pragma once
// Un serveur en mémoire pour les essais : fausse horloge, fichier SQLite jetable, requêtes sans HTTP.
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "serveur_essai/serveur.h"

namespace essai_serveur {

using serveur::Json;

class FausseHorloge final : public serveur::Horloge {
 public:
  double t_mur = 1'800'000'000.0, t_reel = 1000.0;
  double mur() const override { return t_mur; }
  double monotone() const override { return t_reel; }
  // Le temps passe pour les deux horloges.
  void passer(double s) {
    t_mur += s;
    t_reel += s;
  }
};

class Banc {
 public:
  explicit Banc(serveur::Reglages r = {}) : _reglages(std::move(r)) {
    static int n = 0;
    chemin = (std::filesystem::temp_directory_path() /
              ("serveur-essai-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".sqlite"))
                 .string();
    // Un fichier laissé par un essai tué qui avait le même numéro de processus n'est pas celui de cet
    // essai : il partirait d'une base déjà jouée.
    effacer();
    ouvrir();
  }
  ~Banc() {
    fermer();
    effacer();
  }
  void effacer() {
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(chemin + s);
  }
  void ouvrir() {
    magasin = std::make_unique<serveur::Magasin>(chemin);
    srv = std::make_unique<serveur::Serveur>(*magasin, horloge, _reglages);
  }
  void fermer() {
    srv.reset();
    if (magasin) magasin->fermer();
    magasin.reset();
  }
  // Arrêt et reprise sur le même fichier (les fenêtres en mémoire sont perdues, comme voulu).
  void redemarrer() {
    fermer();
    ouvrir();
  }

  serveur::Reponse appel(const std::string& methode, const std::string& chemin_requete, const Json& corps = Json(),
                         const std::string& jeton = "") {
    serveur::Requete r;
    r.methode = methode;
    r.chemin = chemin_requete;
    r.protocole = "1";
    if (!jeton.empty()) r.autorisation = "Bearer " + jeton;
    if (!corps.is_null()) r.corps = serveur::ecrire_json(corps);
    return srv->traiter(r);
  }
  serveur::Reponse brut(serveur::Requete r) { return srv->traiter(r); }

  // Un compte neuf ; rend son jeton.
  std::string creer(const std::string& identifiant, const std::string& mdp = "motdepasse1") {
    auto r = appel("POST", "/v1/compte/creer", {{"identifiant", identifiant}, {"mot_de_passe", mdp}, {"email", ""}});
    return r.statut == 200 ? r.corps["jeton"].get<std::string>() : std::string();
  }

  std::string chemin;
  FausseHorloge horloge;
  std::unique_ptr<serveur::Magasin> magasin;
  std::unique_ptr<serveur::Serveur> srv;

 private:
  serveur::Reglages _reglages;
};

inline std::string message(const serveur::Reponse& r) {
  return r.corps.contains("message") ? r.corps["message"].get<std::string>() : std::string();
}

}  // namespace essai_serveur
