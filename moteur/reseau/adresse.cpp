#include "moteur/reseau/adresse.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace moteur {
namespace {
// Une partie de l'adresse, "" quand elle manque.
std::string partie(CURLU* u, CURLUPart p) {
  char* v = nullptr;
  if (curl_url_get(u, p, &v, 0) != CURLUE_OK || !v) return "";
  std::string s = v;
  curl_free(v);
  return s;
}
}  // namespace

AdresseServeur analyser_adresse(const std::string& url) {
  AdresseServeur a;
  CURLU* u = curl_url();
  if (!u) {
    a.erreur = "analyseur d'adresses indisponible";
    return a;
  }
  // Sans CURLU_GUESS_SCHEME : une adresse sans schéma est refusée ici (l'appelant ajoute « https:// »).
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    curl_url_cleanup(u);
    a.erreur = "adresse mal formée";
    return a;
  }
  a.schema = partie(u, CURLUPART_SCHEME);
  std::string hote = partie(u, CURLUPART_HOST);
  a.port = partie(u, CURLUPART_PORT);
  a.chemin = partie(u, CURLUPART_PATH);
  const bool identite = !partie(u, CURLUPART_USER).empty() || !partie(u, CURLUPART_PASSWORD).empty() ||
                        !partie(u, CURLUPART_OPTIONS).empty();
  const bool reste = !partie(u, CURLUPART_QUERY).empty() || !partie(u, CURLUPART_FRAGMENT).empty();
  curl_url_cleanup(u);
  std::transform(a.schema.begin(), a.schema.end(), a.schema.begin(), [](unsigned char c) { return std::tolower(c); });
  if (a.schema != "https") {
    a.erreur = "l'adresse doit commencer par https://";
    return a;
  }
  if (identite) {
    a.erreur = "une adresse de serveur ne porte ni nom d'utilisateur ni mot de passe";
    return a;
  }
  if (reste) {
    a.erreur = "une adresse de serveur ne porte ni requête ni fragment";
    return a;
  }
  if (hote.size() >= 2 && hote.front() == '[' && hote.back() == ']') hote = hote.substr(1, hote.size() - 2);
  if (hote.empty()) {
    a.erreur = "hôte manquant";
    return a;
  }
  std::string minuscule = hote;
  std::transform(minuscule.begin(), minuscule.end(), minuscule.begin(), [](unsigned char c) { return std::tolower(c); });
  a.hote = hote;
  in_addr v4{};
  in6_addr v6{};
  // La portée d'une adresse IPv6 (« fe80::1%eth0 ») n'en fait pas une autre adresse.
  const std::string sans_portee = minuscule.substr(0, minuscule.find('%'));
  if (inet_pton(AF_INET, minuscule.c_str(), &v4) == 1) {
    a.ip = true;
    a.bouclage = (ntohl(v4.s_addr) >> 24) == 127;
  } else if (inet_pton(AF_INET6, sans_portee.c_str(), &v6) == 1) {
    a.ip = true;
    a.bouclage = IN6_IS_ADDR_LOOPBACK(&v6);
  } else {
    a.bouclage = minuscule == "localhost";
  }
  while (!a.chemin.empty() && a.chemin.back() == '/') a.chemin.pop_back();
  a.valide = true;
  return a;
}

}  // namespace moteur
