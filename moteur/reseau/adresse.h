#pragma once
// Lecture d'une adresse de serveur par l'analyseur d'adresses de libcurl : une seule lecture, dont l'hôte
// sert à la fois à décider de la confiance et à se connecter.
#include <string>

namespace moteur {

struct AdresseServeur {
  bool valide = false;
  std::string erreur;   // pourquoi l'adresse est refusée (vide quand elle est valide)
  std::string schema;   // "https"
  std::string hote;     // sans crochets pour une adresse IPv6
  std::string port;     // "" sans port
  std::string chemin;   // préfixe des chemins "/v1/…", sans "/" final ("" à la racine)
  bool bouclage = false;  // 127.0.0.0/8, ::1 ou « localhost » : le seul cas où le certificat d'essai vaut
  bool ip = false;        // littéral IPv4 ou IPv6
};

// Refuse tout ce qui n'est pas « https://hôte[:port][/préfixe] » : autre schéma, nom d'utilisateur ou mot de
// passe (« https://127.0.0.1@autre/ »), requête ou fragment, hôte vide.
AdresseServeur analyser_adresse(const std::string& url);

}  // namespace moteur
