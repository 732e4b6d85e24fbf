#include "serveur_essai/outils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cmath>
#include <cstring>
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

namespace {
// Un point de code lu d'un texte UTF-8 à partir de `i` ; `n` reçoit sa longueur. Une séquence invalide
// (octet isolé, forme trop longue, demi-paire, au-delà de U+10FFFF) se lit U+FFFD sur un octet.
char32_t lire_point(std::string_view s, std::size_t i, std::size_t& n) {
  const auto o = static_cast<unsigned char>(s[i]);
  n = 1;
  if (o < 0x80) return o;
  const std::size_t longueur = (o >> 5) == 0x6 ? 2 : (o >> 4) == 0xE ? 3 : (o >> 3) == 0x1E ? 4 : 0;
  if (longueur == 0 || i + longueur > s.size()) return 0xFFFD;
  char32_t cp = longueur == 2 ? (o & 0x1F) : longueur == 3 ? (o & 0x0F) : (o & 0x07);
  for (std::size_t k = 1; k < longueur; ++k) {
    const auto suite = static_cast<unsigned char>(s[i + k]);
    if ((suite & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (suite & 0x3F);
  }
  static constexpr char32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < MIN[longueur] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  n = longueur;
  return cp;
}

void ecrire_point(std::string& t, char32_t cp) {
  if (cp < 0x80) {
    t.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    t.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    t.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    t.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    t.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    t.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    t.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    t.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    t.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    t.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool espace(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

bool caractere_de_controle_ou_de_format(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::vector<char32_t> points_utf8(std::string_view s) {
  std::vector<char32_t> v;
  v.reserve(s.size());
  for (std::size_t i = 0, n = 0; i < s.size(); i += n) v.push_back(lire_point(s, i, n));
  return v;
}

std::string nettoyer_texte(std::string_view s, std::size_t max_points) {
  // Sans caractères de contrôle (C0, DEL, C1) ni de format ou de direction (un texte ne retourne pas
  // l'affichage de ce qui le suit, un mot coupé d'un espace nul reste visible comme tel) ; blancs des
  // bords ôtés ; coupé au point de code, jamais au milieu d'un caractère.
  std::vector<char32_t> v;
  v.reserve(s.size());
  for (char32_t c : points_utf8(s))
    if (!caractere_de_controle_ou_de_format(c)) v.push_back(c);
  std::size_t debut = 0, fin = v.size();
  while (debut < fin && espace(v[debut])) ++debut;
  while (fin > debut && espace(v[fin - 1])) --fin;
  fin = std::min(fin, debut + max_points);
  std::string t;
  t.reserve(fin - debut);
  for (std::size_t i = debut; i < fin; ++i) ecrire_point(t, v[i]);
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
  // Un entier sans signe au-delà de l'int64 ne se relit jamais en négatif : hors de toute plage, refusé.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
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

namespace {
// Le découpage d'un objet de la forme simple : chaque règle est celle de l'analyseur JSON (blancs, textes
// UTF-8, échappements, nombres, mots), réduite à ce qu'il accepte sans aucun doute ; tout le reste échoue.
class Decoupe {
 public:
  Decoupe(std::string_view t, int profondeur_max) : _p(t.data()), _fin(t.data() + t.size()), _max(profondeur_max) {}

  bool racine() {
    _blancs();
    if (_p == _fin || *_p != '{' || !_objet(1, NIVEAU_RACINE)) return false;
    _blancs();
    return _p == _fin;
  }
  std::vector<MembreBrut> membres;

 private:
  static constexpr int NIVEAU_RACINE = -2;  // les membres de l'objet racine ; -1 : aucun membre noté
  const char* _p;
  const char* _fin;
  int _max;

  void _blancs() {
    while (_p != _fin && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
  }
  // `noter` : NIVEAU_RACINE pour l'objet racine, le rang de son membre pour un objet du deuxième niveau,
  // -1 plus bas.
  bool _objet(int profondeur, int noter) {
    if (profondeur > _max) return false;
    ++_p;  // {
    _blancs();
    if (_p != _fin && *_p == '}') {
      ++_p;
      return true;
    }
    while (true) {
      const char* debut_cle = _p;
      if (_p == _fin || *_p != '"' || !_texte(true)) return false;
      const std::string_view cle(debut_cle + 1, static_cast<std::size_t>(_p - debut_cle - 2));
      _blancs();
      if (_p == _fin || *_p != ':') return false;
      ++_p;
      _blancs();
      const char* debut = _p;
      const int rang = static_cast<int>(membres.size());
      if (noter != -1) membres.push_back({cle, {}, noter == NIVEAU_RACINE ? -1 : noter});
      if (!_valeur(profondeur, noter == NIVEAU_RACINE ? rang : -1)) return false;
      if (noter != -1) membres[static_cast<std::size_t>(rang)].valeur = std::string_view(debut, static_cast<std::size_t>(_p - debut));
      _blancs();
      if (_p == _fin) return false;
      if (*_p == '}') {
        ++_p;
        return true;
      }
      if (*_p != ',') return false;
      ++_p;
      _blancs();
    }
  }
  bool _tableau(int profondeur) {
    if (profondeur > _max) return false;
    ++_p;  // [
    _blancs();
    if (_p != _fin && *_p == ']') {
      ++_p;
      return true;
    }
    while (true) {
      if (!_valeur(profondeur, -1)) return false;
      _blancs();
      if (_p == _fin) return false;
      if (*_p == ']') {
        ++_p;
        return true;
      }
      if (*_p != ',') return false;
      ++_p;
      _blancs();
    }
  }
  // `noter` : le rang du membre de premier niveau dont c'est la valeur (ses membres sont notés), sinon -1.
  bool _valeur(int profondeur, int noter) {
    if (_p == _fin) return false;
    switch (*_p) {
      case '{': return _objet(profondeur + 1, noter);
      case '[': return _tableau(profondeur + 1);
      case '"': return _texte(false);
      case 't': return _mot("true");
      case 'f': return _mot("false");
      case 'n': return _mot("null");
      default: return _nombre();
    }
  }
  bool _mot(std::string_view m) {
    if (static_cast<std::size_t>(_fin - _p) < m.size() || std::string_view(_p, m.size()) != m) return false;
    _p += m.size();
    return true;
  }
  static bool _suite(unsigned char c) { return (c & 0xC0) == 0x80; }
  // Un texte entre guillemets : UTF-8 valide, sans caractère de contrôle, échappements simples seulement
  // (aucun dans une clé).
  bool _texte(bool cle) {
    ++_p;  // "
    while (_p != _fin) {
      // Huit octets à la fois tant qu'ils sont tous des caractères ordinaires (ni guillemet, ni barre
      // oblique inverse, ni contrôle, ni octet d'UTF-8 long).
      while (_fin - _p >= 8) {
        std::uint64_t m;
        std::memcpy(&m, _p, 8);
        constexpr std::uint64_t UN = 0x0101010101010101ull, HAUT = 0x8080808080808080ull;
        const auto nul = [&](std::uint64_t x) { return (x - UN) & ~x & HAUT; };  // un octet nul dans x
        // Sous 0x80, un octet de contrôle est celui dont les bits 0x60 sont nuls.
        const std::uint64_t speciaux = nul(m ^ (UN * '"')) | nul(m ^ (UN * '\\')) | nul(m & (UN * 0x60)) | (m & HAUT);
        if (speciaux) break;
        _p += 8;
      }
      if (_p == _fin) break;
      const unsigned char c = static_cast<unsigned char>(*_p);
      if (c == '"') {
        ++_p;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (cle || _fin - _p < 2) return false;
        const char e = _p[1];
        if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') return false;
        _p += 2;
        continue;
      }
      if (c < 0x80) {
        ++_p;
        continue;
      }
      // Les suites d'octets que l'analyseur admet : pas de forme trop longue, pas de demi-code, rien
      // au-delà de U+10FFFF.
      const std::ptrdiff_t reste = _fin - _p;
      const auto o = [&](int i) { return static_cast<unsigned char>(_p[i]); };
      int n = 0;
      if (c >= 0xC2 && c <= 0xDF) n = 2;
      else if (c >= 0xE0 && c <= 0xEF) n = 3;
      else if (c >= 0xF0 && c <= 0xF4) n = 4;
      else return false;
      if (reste < n) return false;
      for (int i = 1; i < n; ++i)
        if (!_suite(o(i))) return false;
      if (c == 0xE0 && o(1) < 0xA0) return false;
      if (c == 0xED && o(1) > 0x9F) return false;
      if (c == 0xF0 && o(1) < 0x90) return false;
      if (c == 0xF4 && o(1) > 0x8F) return false;
      _p += n;
    }
    return false;
  }
  static bool _chiffre(char c) { return c >= '0' && c <= '9'; }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, au plus 18 chiffres et un exposant d'au plus 290 :
  // toujours un entier de 64 bits ou un réel fini.
  bool _nombre() {
    int chiffres = 0;
    if (*_p == '-') ++_p;
    if (_p == _fin) return false;
    if (*_p == '0') {
      ++_p;
      ++chiffres;
    } else if (*_p >= '1' && *_p <= '9') {
      while (_p != _fin && _chiffre(*_p)) {
        ++_p;
        ++chiffres;
      }
    } else {
      return false;
    }
    if (_p != _fin && *_p == '.') {
      ++_p;
      if (_p == _fin || !_chiffre(*_p)) return false;
      while (_p != _fin && _chiffre(*_p)) {
        ++_p;
        ++chiffres;
      }
    }
    if (_p != _fin && (*_p == 'e' || *_p == 'E')) {
      ++_p;
      if (_p != _fin && (*_p == '+' || *_p == '-')) ++_p;
      if (_p == _fin || !_chiffre(*_p)) return false;
      int exposant = 0;
      while (_p != _fin && _chiffre(*_p)) {
        exposant = exposant * 10 + (*_p - '0');
        if (exposant > 290) return false;
        ++_p;
      }
    }
    return chiffres <= 18;
  }
};
}  // namespace

std::optional<std::vector<MembreBrut>> decouper_objet_simple(std::string_view texte, int profondeur_max) {
  Decoupe d(texte, profondeur_max);
  if (!d.racine()) return std::nullopt;
  return std::move(d.membres);
}

}  // namespace serveur
