#include "serveur_essai/outils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cmath>
#include <limits>
#include <vector>

namespace serveur {
namespace {
constexpr int TOURS_PBKDF2 = 120'000;
constexpr std::size_t SEL = 16, CLE = 32;

std::string en_hexa(const unsigned char* p, std::size_t n) {
  static const char* chiffres = "0123456789abcdef";
  std::string s(2 * n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    s[2 * i] = chiffres[p[i] >> 4];
    s[2 * i + 1] = chiffres[p[i] & 15];
  }
  return s;
}
std::optional<std::vector<unsigned char>> de_hexa(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  std::vector<unsigned char> v(s.size() / 2);
  auto chiffre = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int h = chiffre(s[2 * i]), l = chiffre(s[2 * i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    v[i] = static_cast<unsigned char>(h * 16 + l);
  }
  return v;
}
bool pbkdf2(std::string_view mdp, const unsigned char* sel, std::size_t n_sel, int tours, unsigned char* sortie) {
  return PKCS5_PBKDF2_HMAC(mdp.data(), static_cast<int>(mdp.size()), sel, static_cast<int>(n_sel), tours, EVP_sha256(),
                           static_cast<int>(CLE), sortie) == 1;
}
}  // namespace

std::size_t points_de_code(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string nettoyer_texte(std::string_view s, std::size_t max_points) {
  std::string t;
  t.reserve(s.size());
  for (unsigned char c : s)
    if (c >= 0x20 && c != 0x7F) t.push_back(static_cast<char>(c));
  const auto debut = t.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  t = t.substr(debut, t.find_last_not_of(' ') - debut + 1);
  // Coupe au point de code : jamais au milieu d'un caractère.
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
    if (n++ == max_points) {
      t.resize(i);
      break;
    }
  }
  return t;
}

bool jeton_de_caracteres(std::string_view s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s) {
    const bool bon = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!bon) return false;
  }
  return true;
}

bool hexa_minuscule(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string empreinte_sha256(std::string_view donnees) {
  unsigned char h[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(donnees.data()), donnees.size(), h);
  return en_hexa(h, sizeof h);
}

std::string secret_hexa(std::size_t octets) {
  std::vector<unsigned char> v(octets);
  // Sans aléa sûr, aucun secret : l'appelant reçoit une erreur interne plutôt qu'un jeton devinable.
  if (RAND_bytes(v.data(), static_cast<int>(v.size())) != 1) throw std::runtime_error("aléa indisponible");
  return en_hexa(v.data(), v.size());
}

std::string hacher_mot_de_passe(std::string_view mot_de_passe) {
  unsigned char sel[SEL], cle[CLE];
  if (RAND_bytes(sel, SEL) != 1 || !pbkdf2(mot_de_passe, sel, SEL, TOURS_PBKDF2, cle))
    throw std::runtime_error("hachage impossible");
  return formater("pbkdf2-sha256$%d$%s$%s", TOURS_PBKDF2, en_hexa(sel, SEL), en_hexa(cle, CLE));
}

bool verifier_mot_de_passe(std::string_view mot_de_passe, std::string_view hache) {
  // pbkdf2-sha256$TOURS$SEL$CLE
  const std::string_view tete = "pbkdf2-sha256$";
  if (hache.substr(0, tete.size()) != tete) return false;
  hache.remove_prefix(tete.size());
  const auto p1 = hache.find('$'), p2 = hache.rfind('$');
  if (p1 == std::string_view::npos || p2 == p1) return false;
  int tours = 0;
  for (char c : hache.substr(0, p1)) {
    if (c < '0' || c > '9' || tours > 10'000'000) return false;
    tours = tours * 10 + (c - '0');
  }
  const auto sel = de_hexa(hache.substr(p1 + 1, p2 - p1 - 1));
  const auto attendu = de_hexa(hache.substr(p2 + 1));
  if (!sel || !attendu || attendu->size() != CLE || tours <= 0) return false;
  unsigned char cle[CLE];
  if (!pbkdf2(mot_de_passe, sel->data(), sel->size(), tours, cle)) return false;
  return CRYPTO_memcmp(cle, attendu->data(), CLE) == 0;
}

std::optional<std::int64_t> entier_json(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::int64_t arrondi(double x) {
  if (!std::isfinite(x)) return 0;
  if (x > 9e18) return std::numeric_limits<std::int64_t>::max();
  if (x < -9e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::round(x));  // std::round : moitiés loin de zéro
}

std::string ecrire_json(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<Json> lire_json(std::string_view texte, int profondeur_max) {
  // Profondeur comptée avant l'analyse, hors des textes : une pile d'imbrications n'atteint jamais l'analyseur.
  int profondeur = 0;
  bool dans_texte = false, echappe = false;
  for (char c : texte) {
    if (dans_texte) {
      if (echappe) echappe = false;
      else if (c == '\\') echappe = true;
      else if (c == '"') dans_texte = false;
    } else if (c == '"') {
      dans_texte = true;
    } else if (c == '[' || c == '{') {
      if (++profondeur > profondeur_max) return std::nullopt;
    } else if (c == ']' || c == '}') {
      --profondeur;
    }
  }
  Json j = Json::parse(texte.begin(), texte.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace serveur
