#pragma once
// Une requête HTTPS comme le client du jeu la forme (ClientHttps du moteur, certificat épinglé), et le
// serveur de la fixture ctest.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/client_https.h"
#include "serveur_essai/outils.h"

namespace essai_https {

using serveur::Json;

inline std::string lire(const std::filesystem::path& p) { return moteur::Fichiers::lire(p.string()).value_or(""); }

struct Reponse {
  moteur::ResultatTransport resultat;
  long statut;
  Json corps;
};

// Une requête comme le client du jeu la forme ; l'arbre tourne jusqu'à la réponse (le délai de 8 s du
// transport borne l'attente).
inline Reponse appel(int port, const std::string& cert, const std::string& methode, const std::string& chemin,
                     const Json& corps = Json(), const std::string& jeton = "", const std::string& hote = "127.0.0.1") {
  moteur::Arbre arbre;
  moteur::RequeteHttp r;
  r.methode = methode;
  r.url = "https://" + hote + ":" + std::to_string(port) + chemin;
  r.entetes = {"Content-Type: application/json", "Accept: application/json", "X-Kervo-Protocole: 1"};
  if (!jeton.empty()) r.entetes.push_back("Authorization: Bearer " + jeton);
  if (methode != "GET") r.corps = corps.is_null() ? "{}" : serveur::ecrire_json(corps);
  r.tls.certificat_pem = cert;
  auto* client = arbre.racine().creer<moteur::ClientHttps>();
  moteur::Futur<moteur::ReponseHttp> f = client->envoyer(std::move(r));
  while (!f.pret()) {
    arbre.image(0.002);
    ::usleep(1000);
  }
  const moteur::ReponseHttp h = f.valeur();
  client->liberer();
  arbre.image(0.0);
  Json j = Json::parse(h.corps, nullptr, false);
  return {h.resultat, h.statut, j};
}

// Le serveur de la fixture ctest.
inline int port_fixture() { return std::atoi(lire(std::filesystem::path(KERVO_SERVEUR_DOSSIER) / "port").c_str()); }
inline std::string cert_fixture() {
  return lire(std::filesystem::path(KERVO_SERVEUR_DOSSIER) / "reseau" / "serveur_essai.crt");
}

}  // namespace essai_https
