/*
 * Groups the text helpers: hashing, regular expressions, printf-like formatting, French-aware
 * uppercasing, splitting and trimming, and UTF-8 checks. Formatting parses each directive into a
 * small structure, then applies it to the next typed argument, so a mismatch shows up in the
 * output and never reaches snprintf. Two UTF-8 readers coexist: uppercasing uses one that yields
 * the code point, while repair, console and screen output share one that yields only the length of
 * a valid sequence. Both return 0 on a bad sequence, and their callers then advance by one byte to
 * resynchronise.
 */
#include "moteur/donnees/texte.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
// g++ 12 sous les assainisseurs voit dans les automates de <regex> un std::function « peut-être non
// initialisé » (faux positif de la bibliothèque standard, pas de notre code) : tu pour ses seuls en-têtes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <functional>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "moteur/base/journal.h"

namespace moteur {

// FNV-1a on 32 bits: the byte is mixed in before the multiplication, which wraps modulo 2^32.
// Reading bytes as unsigned keeps those above 0x7F from being sign-extended, which would give
// different hashes on different platforms. An empty text gives the starting value.
std::uint32_t hachage_texte(std::string_view texte) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : texte) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// ---- Expressions rationnelles ----

namespace {

// Compile le motif ; rien (avec un avertissement) s'il est invalide.
std::optional<std::regex> compiler(std::string_view motif) {
  try {
    return std::regex(motif.begin(), motif.end(), std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    avertir("expression rationnelle invalide : " + std::string(motif) + " (" + e.what() + ")");
    return std::nullopt;
  }
}

}  // namespace

// Searches anywhere in the text and returns a copy of the requested group, 0 being the whole
// match. With « v=12 » and the pattern v=(\d+), group 1 gives « 12 ». The pattern is compiled
// again on each call, which counts in a loop.
std::optional<std::string> capturer(std::string_view texte, std::string_view motif, std::size_t groupe) {
  const auto re = compiler(motif);
  if (!re) return std::nullopt;
  std::match_results<std::string_view::const_iterator> m;
  try {
    if (!std::regex_search(texte.begin(), texte.end(), m, *re)) return std::nullopt;
  } catch (const std::regex_error& e) {
    avertir("expression rationnelle trop coûteuse : " + std::string(motif) + " (" + e.what() + ")");
    return std::nullopt;
  }
  // A group can exist in the pattern without taking part in the match, as in (a)|(b); that also
  // counts as no result.
  if (groupe >= m.size() || !m[groupe].matched) return std::nullopt;
  return m[groupe].str();
}

// True as soon as some part of the text matches; a pattern must carry ^ and $ to cover the whole
// text.
bool correspond(std::string_view texte, std::string_view motif) { return capturer(texte, motif, 0).has_value(); }

// ---- Mise en forme ----

namespace {

struct Directive {
  bool gauche = false;  // drapeau -
  bool signe = false;   // drapeau +
  bool zeros = false;   // drapeau 0
  // In both numbers -1 means absent, which differs from an explicit precision of 0.
  int largeur = -1;
  int precision = -1;
  char conversion = 0;
};

// Lit un nombre de quatre chiffres au plus (au-delà, la directive n'est pas reconnue).
bool lire_nombre(std::string_view m, std::size_t& i, int& valeur) {
  // Finding no digit at all is a success with the value 0, so « %.f » means a precision of 0. A
  // fifth digit fails, which bounds the result to 9999 and keeps the output size reasonable.
  const std::size_t debut = i;
  valeur = 0;
  while (i < m.size() && m[i] >= '0' && m[i] <= '9') {
    if (i - debut >= 4) return false;
    valeur = valeur * 10 + (m[i] - '0');
    ++i;
  }
  return true;
}

// Analyse la directive qui commence après le « % » en position i ; rend la position qui la suit, ou 0.
std::size_t analyser(std::string_view m, std::size_t i, Directive& d) {
  // Zeros met here are flags, so a width can only start with 1 to 9: in « %08.3f » the 0 sets
  // zeros, then 8 is the width and 3 the precision.
  for (; i < m.size(); ++i) {
    if (m[i] == '-') d.gauche = true;
    else if (m[i] == '+') d.signe = true;
    else if (m[i] == '0') d.zeros = true;
    else break;
  }
  if (i < m.size() && m[i] >= '1' && m[i] <= '9' && !lire_nombre(m, i, d.largeur)) return 0;
  if (i < m.size() && m[i] == '.') {
    ++i;
    if (!lire_nombre(m, i, d.precision)) return 0;
  }
  // Zero can mean failure because a valid end always lies after the « % ». Length modifiers are
  // not recognised, so « %ld » ends up here as an unknown directive.
  if (i >= m.size()) return 0;
  switch (m[i]) {
    case 'd': case 'i': case 'x': case 'X': case 'f': case 's':
      d.conversion = m[i];
      return i + 1;
    default:
      return 0;
  }
}

void ajouter_aligne(std::string& sortie, std::string_view t, const Directive& d) {
  // The width counts characters and not bytes: « é » takes two bytes but receives two spaces for a
  // width of 3. The padding is always made of spaces, whatever the 0 flag.
  const std::size_t n = longueur_utf8(t);
  const std::size_t remplissage = (d.largeur > 0 && static_cast<std::size_t>(d.largeur) > n) ? d.largeur - n : 0;
  if (!d.gauche) sortie.append(remplissage, ' ');
  sortie.append(t);
  if (d.gauche) sortie.append(remplissage, ' ');
}

// Le modèle printf équivalent : drapeaux, largeur et précision, suivis de la longueur et du genre.
std::string modele_printf(const Directive& d, const char* fin) {
  std::string f = "%";
  if (d.gauche) f += '-';
  if (d.signe) f += '+';
  if (d.zeros) f += '0';
  if (d.largeur >= 0) f += std::to_string(d.largeur);
  if (d.precision >= 0) f += "." + std::to_string(d.precision);
  return f + fin;
}

template <class T>
void ajouter_printf(std::string& sortie, const Directive& d, const char* fin, T valeur) {
  // The type of valeur must agree with fin, since snprintf cannot check it: long long for lld,
  // unsigned long long for llx, double for f.
  const std::string f = modele_printf(d, fin);
  char tampon[64];
  const int n = std::snprintf(tampon, sizeof tampon, f.c_str(), valeur);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof tampon) {
    sortie.append(tampon, static_cast<std::size_t>(n));
    return;
  }
  // snprintf returned the full length without the final zero, so one more byte is needed. 1e300
  // with « %f » takes 301 digits, a point and 6 decimals: n is 308 and the buffer 309.
  std::string grand(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(grand.data(), grand.size(), f.c_str(), valeur);
  grand.resize(static_cast<std::size_t>(n));
  sortie += grand;
}

std::string non_fini(double v) {
  if (std::isnan(v)) return "nan";
  return v > 0 ? "inf" : "-inf";
}

// La forme simple d'un réel : sans décimales s'il est entier, sinon la plus courte qui se relit à l'identique.
std::string reel_simple(double v) {
  if (!std::isfinite(v)) return non_fini(v);
  // The 1e15 bound keeps the cast inside int64 and the integer exact. 3.0 gives « 3 » and -0.0
  // gives « 0 », while 1e15 goes to to_chars and gives « 1e+15 ».
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  return std::string(tampon, r.ptr);
}

// Un réel tronqué vers zéro, borné aux limites de int64.
std::int64_t tronquer(double v) {
  // The largest int64 has no exact double, so the test is against 2^63 with >=. Casting a value
  // outside the range would be undefined. NaN passes both tests, so callers must exclude it
  // beforehand.
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Écrit un argument selon la directive ; faux si elle ne s'applique pas à ce genre d'argument.
bool appliquer(std::string& sortie, const Directive& d, const ArgumentFormat& a) {
  using G = ArgumentFormat::Genre;
  switch (d.conversion) {
    case 's': {
      // Owns the digits that t looks at, and must therefore outlive the alignment call below.
      std::string nombre;
      std::string_view t;
      if (a.genre() == G::texte) t = a.texte();
      else if (a.genre() == G::booleen) t = a.entier() ? "true" : "false";
      else if (a.genre() == G::entier) t = nombre = std::to_string(a.entier());
      else t = nombre = reel_simple(a.reel());
      // The precision cuts by characters and applies to numbers too: « %.2s » with 12345 gives «
      // 12 ».
      if (d.precision >= 0) t = couper_utf8(t, static_cast<std::size_t>(d.precision));
      ajouter_aligne(sortie, t, d);
      return true;
    }
    case 'd':
    case 'i':
    case 'x':
    case 'X': {
      if (a.genre() == G::texte) return false;
      std::int64_t n = a.entier();
      // Reals are accepted and truncated, but infinity and NaN have no integer form and are
      // written as words with the requested width.
      if (a.genre() == G::reel) {
        if (!std::isfinite(a.reel())) {
          ajouter_aligne(sortie, non_fini(a.reel()), d);
          return true;
        }
        n = tronquer(a.reel());
      }
      if (d.conversion == 'x' || d.conversion == 'X') {
        // The unsigned cast shows negative numbers in two's complement: -1 gives sixteen f.
        ajouter_printf(sortie, d, d.conversion == 'x' ? "llx" : "llX", static_cast<unsigned long long>(n));
      } else {
        ajouter_printf(sortie, d, "lld", static_cast<long long>(n));
      }
      return true;
    }
    case 'f': {
      if (a.genre() == G::texte) return false;
      const double v = a.genre() == G::reel ? a.reel() : static_cast<double>(a.entier());
      ajouter_printf(sortie, d, "f", v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::string formater_liste(std::string_view modele, std::span<const ArgumentFormat> arguments) {
  std::string sortie;
  sortie.reserve(modele.size() + 16 * arguments.size());
  std::size_t suivant = 0;
  std::size_t i = 0;
  while (i < modele.size()) {
    const std::size_t pourcent = modele.find('%', i);
    if (pourcent == std::string_view::npos) {
      sortie.append(modele.substr(i));
      break;
    }
    sortie.append(modele.substr(i, pourcent - i));
    // Tested before the analysis, and consumes no argument.
    if (pourcent + 1 < modele.size() && modele[pourcent + 1] == '%') {
      sortie.push_back('%');
      i = pourcent + 2;
      continue;
    }
    Directive d;
    const std::size_t fin = analyser(modele, pourcent + 1, d);
    if (fin == 0) {
      // Directive inconnue : le « % » reste tel quel et la suite est recopiée.
      sortie.push_back('%');
      i = pourcent + 1;
      continue;
    }
    // A missing or unsuitable argument leaves the directive visible in the result.
    if (suivant >= arguments.size() || !appliquer(sortie, d, arguments[suivant])) {
      sortie.append(modele.substr(pourcent, fin - pourcent));
    }
    // The argument is consumed even when it did not fit, so the next directives keep their own: «
    // %d %s » with the text « a » and then 5 gives « %d 5 ».
    if (suivant < arguments.size()) ++suivant;
    i = fin;
  }
  return sortie;
}

// ---- Majuscules ----

namespace {

// Maps one code point to one code point, for ASCII, Latin-1 and Latin Extended-A only; others,
// Greek or Cyrillic for instance, come back unchanged. ß also stays, since its uppercase would
// need two letters. é (0xE9) loses 32 and becomes É (0xC9); œ (0x153) is odd in a range where the
// uppercase is even, so it becomes 0x152.
char32_t majuscule(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 32;  // à…þ sauf ÷
  if (c == 0xFF) return 0x178;                    // ÿ → Ÿ
  if (c > 0x17F) return c;
  // Latin étendu A : paires majuscule/minuscule voisines, la majuscule d'abord…
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return (c & 1) ? c - 1 : c;  // dont œ → Œ
  // … ou décalées d'un rang.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c == 0x131) return U'I';  // ı
  if (c == 0x17F) return U'S';  // ſ
  return c;
}

// Décode un caractère UTF-8 à la position i ; rend sa longueur, ou 0 si la séquence est invalide.
std::size_t decoder(std::string_view t, std::size_t i, char32_t& c) {
  // Reads the byte at i at once, so callers must make sure that i lies inside the text.
  const auto o = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
  const unsigned char b = o(0);
  std::size_t n;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > t.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((o(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: for C3 A9, (0x03 << 6) | 0x29 gives 0xE9, é.
    c = (c << 6) | (o(k) & 0x3F);
  }
  // Smallest code point allowed for each length, indexed by n. It rejects overlong forms: C0 AF
  // decodes to 0x2F, below the 0x80 required for two bytes.
  static constexpr char32_t MINIMUM[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < MINIMUM[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// Inverse of decoder. It checks nothing, so c must be a valid code point, which holds for what
// majuscule makes of a decoded character.
void encoder(std::string& s, char32_t c) {
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string majuscules(std::string_view utf8) {
  std::string s;
  s.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    const std::size_t n = decoder(utf8, i, c);
    if (n == 0) {
      s.push_back(utf8[i]);
      ++i;
      continue;
    }
    encoder(s, majuscule(c));
    i += n;
  }
  return s;
}

std::string majuscule_initiale(std::string_view utf8) {
  char32_t c;
  // The test for an empty text must come first, because decoder reads a byte at once. Empty or
  // badly encoded starts return the text unchanged.
  const std::size_t n = utf8.empty() ? 0 : decoder(utf8, 0, c);
  if (n == 0) return std::string(utf8);
  std::string s;
  encoder(s, majuscule(c));
  s.append(utf8.substr(n));
  return s;
}

// ---- Utilitaires ----

std::string rogner(std::string_view texte) {
  constexpr std::string_view BLANCS = " \t\n\r\f\v";
  const auto debut = texte.find_first_not_of(BLANCS);
  // A text made only of blanks gives an empty string; past this line the second search is sure to
  // find something.
  if (debut == std::string_view::npos) return "";
  const auto fin = texte.find_last_not_of(BLANCS);
  return std::string(texte.substr(debut, fin - debut + 1));
}

std::vector<std::string> decouper(std::string_view texte, std::string_view separateur, bool garder_vides) {
  std::vector<std::string> morceaux;
  // An empty separator would be found at the same position forever, so the text comes back as a
  // single piece.
  if (separateur.empty()) {
    if (garder_vides || !texte.empty()) morceaux.emplace_back(texte);
    return morceaux;
  }
  std::size_t debut = 0;
  for (;;) {
    const std::size_t pos = texte.find(separateur, debut);
    const std::size_t longueur = pos == std::string_view::npos ? std::string_view::npos : pos - debut;
    const std::string_view morceau = texte.substr(debut, longueur);
    if (garder_vides || !morceau.empty()) morceaux.emplace_back(morceau);
    if (pos == std::string_view::npos) break;
    // A text ending with the separator leaves debut equal to its size, which substr accepts, and
    // yields a last empty piece when empties are kept: « a,,b, » gives a, an empty piece, b and an
    // empty piece.
    debut = pos + separateur.size();
  }
  return morceaux;
}

std::string remplacer_tout(std::string_view texte, std::string_view de, std::string_view vers) {
  if (de.empty()) return std::string(texte);
  std::string s;
  s.reserve(texte.size());
  std::size_t debut = 0;
  for (;;) {
    const std::size_t pos = texte.find(de, debut);
    if (pos == std::string_view::npos) break;
    s.append(texte.substr(debut, pos - debut));
    s.append(vers);
    // The search resumes after the match in the source, so inserted text is never examined again:
    // replacing « aa » by « b » in « aaa » gives « ba », and a replacement containing the searched
    // text cannot loop.
    debut = pos + de.size();
  }
  s.append(texte.substr(debut));
  return s;
}

bool commence_par(std::string_view texte, std::string_view debut) { return texte.starts_with(debut); }
bool finit_par(std::string_view texte, std::string_view fin) { return texte.ends_with(fin); }

// Counts the bytes that are not continuation bytes (10xxxxxx), without validating: « été » has 5
// bytes and gives 3.
std::size_t longueur_utf8(std::string_view t) {
  std::size_t n = 0;
  for (unsigned char c : t)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view couper_utf8(std::string_view t, std::size_t n) {
  std::size_t vus = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
      // Stops where character n + 1 begins, so no sequence is split: « été » cut at 2 stops at
      // byte 3 and keeps « ét ». The result is a view into t and lives no longer than its data.
      if (vus == n) return t.substr(0, i);
      ++vus;
    }
  }
  return t;
}

std::size_t suite_utf8(std::string_view t, std::size_t i) {
  if (i >= t.size()) return 0;
  const auto o = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = o(i);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  // Narrowing the second byte is enough to reject the remaining bad forms: overlong after E0 and
  // F0, surrogates after ED, values above U+10FFFF after F4. The leading bytes C0 and C1, always
  // overlong, are excluded by the first range.
  unsigned char bas = 0x80, haut = 0xBF;  // bornes du deuxième octet
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) bas = 0xA0;
    if (c == 0xED) haut = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) bas = 0x90;
    if (c == 0xF4) haut = 0x8F;
  } else {
    return 0;
  }
  // The length test must stay first: it protects the reads of the following bytes.
  if (i + n > t.size() || o(i + 1) < bas || o(i + 1) > haut) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((o(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

std::string reparer_utf8(std::string_view t, std::size_t* remplaces) {
  std::string r;
  r.reserve(t.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size();) {
    if (const std::size_t l = suite_utf8(t, i)) {
      r.append(t.substr(i, l));
      i += l;
    } else {
      // Each bad byte gets its own U+FFFD, so a truncated sequence E2 82 gives two of them and the
      // text can grow, one byte becoming three.
      r.append("\xEF\xBF\xBD");
      ++n;
      ++i;
    }
  }
  if (remplaces) *remplaces = n;
  return r;
}

std::string texte_console(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  // Always writes two digits, so the end of the escape is unambiguous: 0x07 gives \x07.
  auto hexa = [&](unsigned char c) {
    static const char chiffres[] = "0123456789abcdef";
    r += "\\x";
    r += chiffres[c >> 4];
    r += chiffres[c & 15];
  };
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    const std::size_t l = suite_utf8(t, i);
    if (l == 0) {
      hexa(c);
      ++i;
      continue;
    }
    // The backslash is doubled so that a real one cannot be confused with an escape made here. A
    // colour command ESC[31m comes out as the visible text \e[31m.
    if (l == 1) {
      if (c == '\n') r += "\\n";
      else if (c == '\t') r += "\\t";
      else if (c == '\r') r += "\\r";
      else if (c == 0x1B) r += "\\e";
      else if (c == '\\') r += "\\\\";
      else if (c < 0x20 || c == 0x7F) hexa(c);
      else r += static_cast<char>(c);
    } else if (l == 2 && c == 0xC2 && static_cast<unsigned char>(t[i + 1]) < 0xA0) {
      // C1 (U+0080 à U+009F) : des commandes pour certains terminaux (CSI en un octet).
      hexa(c);
      hexa(static_cast<unsigned char>(t[i + 1]));
    } else {
      r.append(t.substr(i, l));
    }
    i += l;
  }
  return r;
}

std::string texte_ecran(std::string_view t, std::size_t max) {
  std::string r;
  std::size_t n = 0;
  // max limits the characters kept, not the bytes nor the characters read: dropped ones do not
  // count, while a U+FFFD standing for a bad byte does.
  for (std::size_t i = 0; i < t.size() && n < max;) {
    const std::size_t l = suite_utf8(t, i);
    const auto o = static_cast<unsigned char>(t[i]);
    // Zero stands for absent bytes, which avoids reading past the end of the sequence.
    const auto o2 = l >= 2 ? static_cast<unsigned char>(t[i + 1]) : 0;
    const auto o3 = l >= 3 ? static_cast<unsigned char>(t[i + 2]) : 0;
    const std::string_view c = l == 0 ? std::string_view("\uFFFD") : t.substr(i, l);
    // Must advance before the test below, otherwise skipping an invisible character would loop
    // forever.
    i += l == 0 ? 1 : l;
    const bool invisible =
        (l == 1 && (o < 0x20 || o == 0x7F)) ||            // C0, DEL
        (l == 2 && o == 0xC2 && o2 < 0xA0) ||              // C1
        (l == 3 && o == 0xE2 && o2 == 0x80 &&              // U+200E-200F, U+2028-202E
         (o3 == 0x8E || o3 == 0x8F || (o3 >= 0xA8 && o3 <= 0xAE))) ||
        (l == 3 && o == 0xE2 && o2 == 0x81 && o3 >= 0xA6 && o3 <= 0xA9) ||  // U+2066-2069
        (l == 3 && o == 0xEF && o2 == 0xBB && o3 == 0xBF);                  // U+FEFF
    // Line ends and tabs are dropped as well, not replaced by a space: « a », a newline and « b »
    // give « ab ».
    if (invisible) continue;
    r.append(c);
    ++n;
  }
  return r;
}

}  // namespace moteur
