#pragma once
// Client HTTPS à un coup (libcurl, interface « multi » : aucun fil, aucune attente bloquante).
// Le client est un noeud : il fait avancer le transfert à chaque image et rend la réponse par un
// Futur, que la routine qui l'attend reçoit sur une image suivante.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"

namespace moteur {

enum class ResultatTransport : std::uint8_t {
  succes,                // une réponse HTTP est arrivée (quel que soit son statut)
  demarrage_impossible,  // adresse invalide ou protocole refusé : la requête n'a pas pu partir
  tls_refuse,            // poignée de main TLS échouée, certificat refusé
  delai_depasse,         // le délai s'est écoulé
  hote_introuvable,      // le nom d'hôte ne se résout pas
  trop_grande,           // la réponse passe la taille admise : le transfert est arrêté
  autre_echec,           // connexion refusée, coupée…
};

struct OptionsTls {
  // Certificat PEM : s'il n'est pas vide, c'est la seule autorité de confiance (le magasin du
  // système est ignoré). Vide : les autorités du système.
  std::string certificat_pem;
};

// Au-delà, une réponse est coupée et rendue comme un échec : la plus grande réponse légitime est la base
// du compte (4 Mio au plus), que son enveloppe et l'échappement des textes ne font pas doubler.
inline constexpr std::size_t TAILLE_MAX_REPONSE = 8u << 20;

struct RequeteHttp {
  std::string methode = "GET";  // GET, POST ou PUT
  std::string url;
  std::vector<std::string> entetes;  // « Nom: valeur », dans l'ordre
  std::string corps;                 // vide : pas de corps
  double delai_s = 8.0;
  std::size_t taille_max = TAILLE_MAX_REPONSE;  // octets du corps de la réponse, au plus
  OptionsTls tls;
};

struct ReponseHttp {
  ResultatTransport resultat = ResultatTransport::autre_echec;
  long statut = 0;
  std::string corps;
  std::string detail;  // message de libcurl, pour le journal
  // Des octets de la requête sont partis : sans réponse, le serveur a pu la recevoir (et l'appliquer).
  bool envoyee = false;
};

// Classe un code d'erreur de libcurl (CURLcode) en résultat de transport.
ResultatTransport classer_erreur_curl(int code_curl);

class ClientHttps : public Noeud {
 public:
  explicit ClientHttps(std::string nom = "ClientHttps");
  ~ClientHttps() override;

  // Démarre la requête (une seule par client) ; la réponse arrive par le Futur.
  Futur<ReponseHttp> envoyer(RequeteHttp requete);
  bool en_cours() const;

 protected:
  void traiter(double delta) override;

 private:
  struct Transfert;
  std::unique_ptr<Transfert> _t;
  Futur<ReponseHttp> _futur;
  void terminer(ReponseHttp r);
};

}  // namespace moteur
