#pragma once
// Certificats pour le serveur d'essai : clé RSA 2048 bits et certificat auto-signé (OpenSSL).
#include <string>
#include <vector>

namespace moteur {

struct CertificatGenere {
  std::string cle_pem;          // clé privée PKCS#8
  std::string certificat_pem;
};

// Clé RSA de 2048 bits et certificat auto-signé (SHA-256) au nom commun donné, valable `jours` jours,
// avec les noms alternatifs donnés (« localhost », « 127.0.0.1 »…) et, quand elle est donnée,
// l'organisation (O) du sujet. Rend false en cas d'échec.
bool generer_certificat(const std::string& nom_commun, const std::vector<std::string>& noms_alternatifs, int jours,
                        CertificatGenere& sortie, const std::string& organisation = "");

}  // namespace moteur
