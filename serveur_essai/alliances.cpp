// Les alliances : fondation, invitations, départs et exclusions, le chef, et les messages des membres
// avec leur modération (contenu d'abord, cadence ensuite).
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <variant>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {

// Lengths are compared with counts of code points, not bytes, so "é" counts for one although UTF-8
// stores it in two. Several refusal texts below spell these bounds out in figures (3 to 24, 2 to
// 4, 200, 10 members, 2 s): change a constant and its text together.
constexpr std::size_t NOM_MIN = 3, NOM_MAX = 24, SIGLE_MIN = 2, SIGLE_MAX = 4;
constexpr std::size_t MESSAGE_MAX = 200, MESSAGES_GARDES = 50, MEMBRES_MAX = 10;
constexpr double CADENCE_MESSAGES = 2.0;  // temps réel entre deux messages acceptés d'un membre
const char* MSG_AUCUNE = "vous n'êtes dans aucune alliance";
const char* MSG_QUITTER = "quittez d'abord votre alliance";
const char* MSG_COMPLETE = "alliance complète (10 membres)";

// A missing key and a value of another type both give the empty string, so the handlers need no
// separate case: their length, identifier or lookup tests then refuse it like any unusable text.
std::string texte_champ(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string id_alliance(std::int64_t a) { return "a" + std::to_string(a); }

// « a12 » → 12 ; 0 pour tout autre texte.
std::int64_t lire_id(const std::string& s, char prefixe) {
  // The limit of 19 leaves at most 18 digits after the prefix, which always fits in 64 bits, so
  // std::stoll below cannot overflow. "a" alone, "b12" when 'a' is expected, and "a-3" all give 0,
  // which callers read as "no identifier".
  if (s.size() < 2 || s.size() > 19 || s[0] != prefixe) return 0;
  if (!std::all_of(s.begin() + 1, s.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return 0;
  return std::stoll(s.substr(1));
}

std::vector<char32_t> points(const std::string& s) { return points_utf8(s); }

// Un caractère ramené à celui qu'il imite, pour la modération : formes pleine chasse et lettres stylées
// (mathématiques, cerclées) à l'ASCII, points pleine chasse et idéographiques à « . », sosies cyrilliques
// et grecs à la lettre latine qu'ils imitent, lettres latines accentuées étendues à leur base minuscule.
// Le reste est rendu tel quel.
char32_t replier(char32_t c) {
  // The block is ASCII shifted by a constant: U+FF21 (full-width A) gives 0x21 + 0x20 = 0x41, 'A'.
  // Case is kept here, so callers must still lower it.
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;  // pleine chasse
  if (c == 0xFF0E || c == 0x3002 || c == 0xFF61) return '.';
  // The range holds 676 code points, 13 alphabets of 52 letters, hence the modulo. U+1D41A (bold
  // a) is 26 places in, so k = 26 and the result is 'a'; U+1D434 (italic A) is 52 places in, so k
  // = 0 and also gives 'a'.
  if (c >= 0x1D400 && c <= 0x1D6A3) {  // lettres mathématiques : des suites de A–Z a–z
    const char32_t k = (c - 0x1D400) % 52;
    return k < 26 ? 'a' + k : 'a' + (k - 26);
  }
  // Five styles of ten digits follow one another: U+1D7D9 is 11 places in, and 11 % 10 gives '1'.
  if (c >= 0x1D7CE && c <= 0x1D7FF) return '0' + (c - 0x1D7CE) % 10;  // chiffres mathématiques
  if (c >= 0x24B6 && c <= 0x24CF) return 'a' + (c - 0x24B6);         // Ⓐ–Ⓩ
  if (c >= 0x24D0 && c <= 0x24E9) return 'a' + (c - 0x24D0);         // ⓐ–ⓩ
  if (c >= 0x0100 && c <= 0x017F) {
    // One base letter for each code point from U+0100 to U+017F, in order. U+0119 (ę) is index 25,
    // which falls in the run of "e" (18 to 27). The groups must keep their exact lengths, since
    // one letter too many or too few shifts every entry after it.
    static constexpr char ETENDU[] = "aaaaaa" "cccccccc" "dddd" "eeeeeeeeee" "gggggggg" "hhhh" "iiiiiiiiii" "ii" "jj"
                                     "kkk" "llllllllll" "nnnnnnnnn" "oooooooo" "rrrrrr" "ssssssss" "tttttt"
                                     "uuuuuuuuuuuu" "ww" "yyy" "zzzzzz" "s";
    // 128 letters plus the final NUL. This guarantees that the highest index, 0x7F, stays inside
    // the table; it does not check that the letters are in the right order.
    static_assert(sizeof ETENDU == 129);
    return static_cast<char32_t>(ETENDU[c - 0x0100]);
  }
  // Upper and lower case are listed separately because they may imitate different letters: Greek
  // capital nu looks like "n" but the small one like "v", and upsilon gives "y" or "u". A letter
  // with only one case listed passes through unchanged in the other.
  switch (c) {
    // Cyrillique.
    case 0x0430: case 0x0410: return 'a';
    case 0x0432: case 0x0412: return 'b';
    case 0x0441: case 0x0421: return 'c';
    case 0x0501: return 'd';
    case 0x0435: case 0x0415: case 0x0451: case 0x0401: return 'e';
    case 0x043D: case 0x041D: return 'h';
    case 0x0456: case 0x0406: case 0x0457: case 0x0407: return 'i';
    case 0x0458: case 0x0408: return 'j';
    case 0x043A: case 0x041A: return 'k';
    case 0x043C: case 0x041C: return 'm';
    case 0x043E: case 0x041E: return 'o';
    case 0x0440: case 0x0420: return 'p';
    case 0x0455: case 0x0405: return 's';
    case 0x0442: case 0x0422: return 't';
    case 0x0443: case 0x0423: return 'y';
    case 0x0445: case 0x0425: return 'x';
    // Grec.
    case 0x03B1: case 0x0391: case 0x03AC: return 'a';
    case 0x03B2: case 0x0392: return 'b';
    case 0x03B5: case 0x0395: case 0x03AD: return 'e';
    case 0x0397: return 'h';
    case 0x03B9: case 0x0399: case 0x03AF: return 'i';
    case 0x03BA: case 0x039A: return 'k';
    case 0x039C: return 'm';
    case 0x039D: return 'n';
    case 0x03BF: case 0x039F: case 0x03CC: return 'o';
    case 0x03C1: case 0x03A1: return 'p';
    case 0x03C4: case 0x03A4: return 't';
    case 0x03C5: case 0x03CD: return 'u';
    case 0x03BD: return 'v';
    case 0x03C7: case 0x03A7: return 'x';
    case 0x03A5: return 'y';
    case 0x0396: return 'z';
    default: return c;
  }
}

// Sans effet sur la lecture d'un mot : caractères de format (un mot coupé par U+200B reste un mot) et
// accents combinants (« e » suivi de U+0301 est un « é »).
bool transparent(char32_t c) {
  return caractere_de_controle_ou_de_format(c) || (c >= 0x0300 && c <= 0x036F) || c == 0x034F;
}

// Une lettre latine, accentuée ou non, vue comme sa lettre de base en minuscule ; 0 pour le reste.
char lettre_de_base(char32_t c) {
  // The test below 0x80 comes before the <cctype> calls, which are only defined for values that
  // fit an unsigned char (or EOF). ASCII digits and signs give 0 here.
  if (c < 0x80) return std::isalpha(static_cast<int>(c)) ? static_cast<char>(std::tolower(static_cast<int>(c))) : 0;
  // Only U+00C0 to U+00FF go on to the table; the multiplication and division signs inside that
  // range are not letters. The ligature œ lies outside it and is handled here, which matters to
  // sigle_valide, as it does not call replier first.
  if (c < 0xC0 || c > 0xFF || c == 0xD7 || c == 0xF7) return c == 0x153 || c == 0x152 ? 'o' : 0;
  // Two rows of 32, capitals then small letters. The space in each row holds the place of × or ÷,
  // already turned away above, so that the letters after it keep their index: U+00C9 (É) is index
  // 9, 'e'.
  static const char* const BASES = "aaaaaaaceeeeiiiidnooooo ouuuuyts" "aaaaaaaceeeeiiiidnooooo ouuuuyty";
  return BASES[c - 0xC0];
}

// The tag is tested as typed, without folding look-alikes: "Ça1" is accepted, while a Cyrillic or
// full-width letter is refused. Only ASCII digits count, and an empty tag fails the minimum
// length.
bool sigle_valide(const std::string& s) {
  const auto v = points(s);
  if (v.size() < SIGLE_MIN || v.size() > SIGLE_MAX) return false;
  return std::all_of(v.begin(), v.end(), [](char32_t c) { return (c < 0x80 && std::isdigit(static_cast<int>(c))) || lettre_de_base(c); });
}

bool contient_lien(const std::string& texte) {
  // Lu après repli (points pleine chasse, lettres stylées, sosies) : un caractère hors de l'ASCII qui
  // n'est pas une lettre compte comme une espace.
  std::string bas;
  for (char32_t c : points(texte)) {
    if (transparent(c)) continue;
    const char32_t r = replier(c);
    // ASCII signs are kept, since the searches need '.', ':' and '/'. Beyond ASCII, an accented
    // letter becomes its base letter. Each character that is kept adds exactly one byte to bas, so
    // the indexes below can step over it one by one.
    const char l = r < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(r))) : lettre_de_base(r);
    bas.push_back(l ? l : ' ');
  }
  if (bas.find("http://") != std::string::npos || bas.find("https://") != std::string::npos ||
      bas.find("www.") != std::string::npos)
    return true;
  // « x.com », « a1.fr » : une lettre ou un chiffre, un point, un domaine connu, puis ni lettre ni chiffre.
  static const char* const DOMAINES[] = {"fr", "com", "net", "org", "io", "eu", "be", "ch", "gg", "tv", "info",
                                         "xyz", "ly", "de", "ru", "uk", "it", "es", "me", "co"};
  const auto alnum = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'); };
  // Starts at 1 and stops before the last byte because a dot needs a character on both sides;
  // writing i + 1 < size also avoids an unsigned underflow when the text is empty.
  for (std::size_t i = 1; i + 1 < bas.size(); ++i) {
    if (bas[i] != '.' || !alnum(bas[i - 1])) continue;
    for (const char* d : DOMAINES) {
      const std::size_t n = std::char_traits<char>::length(d);
      if (bas.compare(i + 1, n, d) != 0) continue;
      const std::size_t apres = i + 1 + n;
      // The domain must end there. In "x.community", "com" is followed by 'm' and "co" by 'm' too,
      // so neither counts; in "a1.fr" the text ends after "fr", so it does. Near the end of the
      // text, compare sees a shorter piece and simply reports a difference.
      if (apres == bas.size() || !alnum(bas[apres])) return true;
    }
  }
  return false;
}

// Mot ramené à sa forme nue : minuscules sans accents, chiffres et signes lus comme lettres, lettres
// répétées repliées.
std::vector<std::string> mots_normalises(const std::string& texte) {
  // Begins with one empty word so that back() is always valid. Only the last word can be empty,
  // and the end of the method removes it; a text without letters gives an empty list.
  std::vector<std::string> mots(1);
  for (char32_t brut : points(texte)) {
    if (transparent(brut)) continue;
    const char32_t c = replier(brut);
    char l = lettre_de_base(c);
    // Digits and signs are read as letters only when the character is not already one. A character
    // that finds no equivalent here, such as '2' or a space, ends the current word.
    if (!l) {
      switch (c) {
        case '0': l = 'o'; break;
        case '1': l = 'i'; break;
        case '3': l = 'e'; break;
        case '4': case '@': l = 'a'; break;
        case '5': case '$': l = 's'; break;
        case '7': l = 't'; break;
        case '8': l = 'b'; break;
        default: break;
      }
    }
    if (!l) {
      if (!mots.back().empty()) mots.emplace_back();
      continue;
    }
    // A letter equal to the previous one is dropped, so "Bellle" and "b3lle" both become "bele".
    // The comparison is made after conversion, which is why "3e" gives a single "e".
    if (mots.back().empty() || mots.back().back() != l) mots.back().push_back(l);
  }
  if (mots.back().empty()) mots.pop_back();
  return mots;
}

// Whole words are compared, not fragments, so a longer harmless word that merely begins with a
// root is accepted. A root added to the list must be written as mots_normalises would produce it,
// without accents, capitals or doubled letters, or it will never match.
bool mot_interdit(const std::string& texte) {
  // Déjà sous leur forme nue (lettres répétées repliées), avec féminins et pluriels.
  static const std::array<const char*, 18> RACINES = {"con",    "cone",   "conard", "conase", "salaud", "salope",
                                                      "encule", "pute",   "putain", "merde",  "batard", "abruti",
                                                      "debile", "cretin", "ordure", "pede",   "negre",  "bougnoule"};
  for (const std::string& m : mots_normalises(texte))
    for (const char* r : RACINES) {
      const std::string racine = r;
      if (m == racine || m == racine + "s" || m == racine + "e" || m == racine + "es" ||
          (racine == "negre" && (m == "negrese" || m == "negreses")))
        return true;
    }
  return false;
}

// An account that does not exist gives false, the same answer as a full account.
bool est_invite(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT invite FROM comptes WHERE id = ?");
  q.bind(1, compte);
  return q.executeStep() && q.getColumn(0).getInt() != 0;
}

// Returns 0 when the alliance has no row, which quitter relies on to learn that the departure
// dissolved it.
std::int64_t chef_de(SQLite::Database& db, std::int64_t alliance) {
  SQLite::Statement q(db, "SELECT chef FROM alliances WHERE id = ?");
  q.bind(1, alliance);
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

// Posts a notice in the alliance's message list: a NULL author tells it apart from a member's
// message, and fiche_alliance then gives an empty "compte". Notices share the quota of 50 with
// messages, so each one can push out the oldest entry.
void avis(SQLite::Database& db, std::int64_t alliance, double t, const std::string& texte) {
  SQLite::Statement q(db, "INSERT INTO messages(alliance, t, auteur, auteur_nom, texte) VALUES (?, ?, NULL, '', ?)");
  q.bind(1, alliance);
  q.bind(2, t);
  q.bind(3, texte);
  q.exec();
  // Trimming follows the insertion so that the new row counts among those kept. Age is judged by
  // id, not by t, so two entries with the same time still have a definite order.
  SQLite::Statement d(db, "DELETE FROM messages WHERE alliance = ? AND id NOT IN "
                          "(SELECT id FROM messages WHERE alliance = ? ORDER BY id DESC LIMIT ?)");
  d.bind(1, alliance);
  d.bind(2, alliance);
  d.bind(3, static_cast<std::int64_t>(MESSAGES_GARDES));
  d.exec();
}

// The rank is one above the highest in the whole table, all alliances together, and 1 when it is
// empty. A newcomer therefore always ranks after the members already present, and membres_de sorts
// on it. Only this alliance's invitation is removed; those from other alliances stay pending.
void ajouter_membre(SQLite::Database& db, std::int64_t alliance, std::int64_t compte, double t) {
  SQLite::Statement q(db, "INSERT INTO membres(alliance, compte, depuis, rang) "
                          "VALUES (?, ?, ?, (SELECT COALESCE(MAX(rang), 0) + 1 FROM membres))");
  q.bind(1, alliance);
  q.bind(2, compte);
  q.bind(3, t);
  q.exec();
  SQLite::Statement d(db, "DELETE FROM invitations WHERE alliance = ? AND compte = ?");
  d.bind(1, alliance);
  d.bind(2, compte);
  d.exec();
}

// Le compte sort de l'alliance : ses délégations avec ceux qui restent tombent, le chef passe au plus
// ancien, une alliance vide est dissoute.
void retirer_membre(Serveur& serveur, SQLite::Database& db, std::int64_t alliance, std::int64_t compte) {
  // Deleting by account alone is enough because an account has at most one alliance, a rule that
  // creer and accepter keep by testing alliance_de before adding. The deletion comes first so that
  // the list read next holds only those who stay.
  SQLite::Statement q(db, "DELETE FROM membres WHERE compte = ?");
  q.bind(1, compte);
  q.exec();
  const std::vector<std::int64_t> restent = membres_de(db, alliance);
  for (std::int64_t autre : restent) {
    // Both directions are cleared: what the departing account delegated to this member, and what
    // this member delegated to it. Delegations between two remaining members are untouched.
    SQLite::Statement u(db, "UPDATE compagnies SET delegue = NULL WHERE (compte = ? AND delegue = ?) OR (compte = ? AND delegue = ?)");
    u.bind(1, compte);
    u.bind(2, autre);
    u.bind(3, autre);
    u.bind(4, compte);
    // exec returns the number of rows changed, so the campaign version and the cached world are
    // left alone when this pair had no delegation.
    if (u.exec() > 0) {
      // Le monde de la campagne gardé en mémoire ne vaut plus : une nouvelle version le dit, et la mémoire
      // l'oublie (elle relira).
      db.exec("UPDATE campagnes SET version = version + 1");
      serveur.garder_monde(0, nullptr);
    }
  }
  if (restent.empty()) {
    for (const char* sql : {"DELETE FROM messages WHERE alliance = ?", "DELETE FROM invitations WHERE alliance = ?",
                            "DELETE FROM alliances WHERE id = ?"}) {
      SQLite::Statement d(db, sql);
      d.bind(1, alliance);
      d.exec();
    }
  } else if (chef_de(db, alliance) == compte) {
    SQLite::Statement u(db, "UPDATE alliances SET chef = ? WHERE id = ?");
    // The list is sorted by rank, so the front is the longest-standing member. This branch runs
    // only if the departing account was chief; otherwise the chief does not change.
    u.bind(1, restent.front());
    u.bind(2, alliance);
    u.exec();
  }
}

Json fiche_alliance(SQLite::Database& db, std::int64_t alliance, std::int64_t compte) {
  SQLite::Statement a(db, "SELECT nom, sigle, chef FROM alliances WHERE id = ?");
  a.bind(1, alliance);
  // A null value stands for "no alliance", the same form that etat gives a player who belongs to
  // none.
  if (!a.executeStep()) return Json();
  const std::int64_t chef = a.getColumn(2).getInt64();
  Json membres = Json::array(), invites = Json::array(), messages = Json::array();
  for (std::int64_t m : membres_de(db, alliance))
    membres.push_back({{"nom", nom_joueur(db, m)}, {"compte", id_compte(m)}, {"chef", m == chef}, {"moi", m == compte}});
  SQLite::Statement i(db, "SELECT compte FROM invitations WHERE alliance = ? ORDER BY le, compte");
  i.bind(1, alliance);
  while (i.executeStep()) invites.push_back({{"nom", nom_joueur(db, i.getColumn(0).getInt64())}});
  SQLite::Statement q(db, "SELECT t, auteur_nom, texte, auteur FROM messages WHERE alliance = ? ORDER BY id");
  q.bind(1, alliance);
  while (q.executeStep())
    messages.push_back({{"t", static_cast<std::int64_t>(q.getColumn(0).getDouble())},
                        {"nom", q.getColumn(1).getString()},
                        {"texte", q.getColumn(2).getString()},
                        {"compte", q.getColumn(3).isNull() ? std::string() : id_compte(q.getColumn(3).getInt64())}});
  // Statement a is still on its row here, since nothing has stepped or reset it while the other
  // queries ran; that is why the name and tag can be read this late.
  return {{"id", id_alliance(alliance)},
          {"nom", a.getColumn(0).getString()},
          {"sigle", a.getColumn(1).getString()},
          {"chef_nom", nom_joueur(db, chef)},
          {"suis_chef", chef == compte},
          {"membres", std::move(membres)},
          {"max", MEMBRES_MAX},
          {"invites", std::move(invites)},
          {"messages", std::move(messages)}};
}

// Also the closing answer of every handler that succeeds: the state is read again after the
// change, so the client receives the result without a second request. The JOIN leaves out an
// invitation whose alliance has no row.
Reponse etat(Contexte& c) {
  Json invitations = Json::array();
  SQLite::Statement q(c.db, "SELECT a.id, a.nom, a.sigle, a.chef, (SELECT COUNT(*) FROM membres m WHERE m.alliance = a.id) "
                            "FROM invitations i JOIN alliances a ON a.id = i.alliance WHERE i.compte = ? ORDER BY i.le, a.id");
  q.bind(1, c.compte);
  while (q.executeStep())
    invitations.push_back({{"id", id_alliance(q.getColumn(0).getInt64())},
                           {"nom", q.getColumn(1).getString()},
                           {"sigle", q.getColumn(2).getString()},
                           {"chef_nom", nom_joueur(c.db, q.getColumn(3).getInt64())},
                           {"membres", q.getColumn(4).getInt64()}});
  const std::int64_t a = alliance_de(c.db, c.compte);
  return reponse_ok({{"alliance", a ? fiche_alliance(c.db, a, c.compte) : Json()},
                     {"invitations", std::move(invitations)},
                     {"invite", est_invite(c.db, c.compte)}});
}

Reponse creer(Contexte& c) {
  if (est_invite(c.db, c.compte))
    return refus(403, "un compte invité ne peut pas créer d'alliance : donnez-lui d'abord un identifiant");
  if (alliance_de(c.db, c.compte)) return refus(409, MSG_QUITTER);
  // The bound passed is one above the maximum so that a text that is too long can still be seen as
  // such: cut at 24, a name of 30 characters would pass the length test shortened.
  const std::string nom = nettoyer_texte(texte_champ(c.corps, "nom"), NOM_MAX + 1);
  const std::string sigle = nettoyer_texte(texte_champ(c.corps, "sigle"), SIGLE_MAX + 1);
  const std::size_t n = points_de_code(nom);
  if (n < NOM_MIN || n > NOM_MAX) return refus(400, "nom : 3 à 24 caractères");
  if (!sigle_valide(sigle)) return refus(400, "sigle : 2 à 4 lettres ou chiffres");
  SQLite::Statement q(c.db, "INSERT INTO alliances(nom, sigle, chef, cree_le) VALUES (?, ?, ?, ?)");
  q.bind(1, nom);
  q.bind(2, sigle);
  q.bind(3, c.compte);
  q.bind(4, c.maintenant);
  q.exec();
  // Must be read before ajouter_membre, whose own insertion would replace the last row id. The
  // founder is entered twice, as chief in the alliance row and as first member in membres; the
  // rest of the code expects the chief to be a member.
  const std::int64_t a = c.db.getLastInsertRowid();
  ajouter_membre(c.db, a, c.compte, c.maintenant);
  avis(c.db, a, c.maintenant, formater("Alliance fondée par %s", nom_joueur(c.db, c.compte)));
  return etat(c);
}

Reponse inviter(Contexte& c) {
  const std::int64_t a = alliance_de(c.db, c.compte);
  if (!a || chef_de(c.db, a) != c.compte) return refus(403, "seul le chef invite");
  SQLite::Statement j(c.db, "SELECT id FROM comptes WHERE identifiant = ?");
  j.bind(1, nettoyer_texte(texte_champ(c.corps, "identifiant"), 64));
  if (!j.executeStep()) return refus(404, "joueur inconnu");
  const std::int64_t qui = j.getColumn(0).getInt64();
  // This also covers a chief who invites himself. A player who belongs to another alliance can be
  // invited, but must leave it before accepter lets him in.
  if (alliance_de(c.db, qui) == a) return refus(409, "déjà membre");
  SQLite::Statement d(c.db, "SELECT 1 FROM invitations WHERE alliance = ? AND compte = ?");
  d.bind(1, a);
  d.bind(2, qui);
  if (d.executeStep()) return refus(409, "déjà invité");
  // Only members are counted, not pending invitations: an alliance of 9 may have several people
  // invited, and the place goes to the first who accepts.
  if (membres_de(c.db, a).size() >= MEMBRES_MAX) return refus(409, MSG_COMPLETE);
  SQLite::Statement q(c.db, "INSERT INTO invitations(alliance, compte, par, le) VALUES (?, ?, ?, ?)");
  q.bind(1, a);
  q.bind(2, qui);
  q.bind(3, c.compte);
  q.bind(4, c.maintenant);
  q.exec();
  return etat(c);
}

// L'invitation nommée par « alliance », ou 0.
std::int64_t invitation(Contexte& c) {
  const std::int64_t a = lire_id(texte_champ(c.corps, "alliance"), 'a');
  SQLite::Statement q(c.db, "SELECT 1 FROM invitations WHERE alliance = ? AND compte = ?");
  q.bind(1, a);
  q.bind(2, c.compte);
  // The test on a comes first: an unreadable identifier gives 0 and ends there without running the
  // query.
  return a && q.executeStep() ? a : 0;
}

Reponse accepter(Contexte& c) {
  const std::int64_t a = invitation(c);
  if (!a) return refus(404, "invitation introuvable");
  // Neither refusal here nor the next one deletes the invitation, so the player can accept it
  // later, once out of his alliance or once a place is free. The count is checked again because
  // others may have joined since the invitation.
  if (alliance_de(c.db, c.compte)) return refus(409, MSG_QUITTER);
  if (membres_de(c.db, a).size() >= MEMBRES_MAX) return refus(409, MSG_COMPLETE);
  ajouter_membre(c.db, a, c.compte, c.maintenant);
  avis(c.db, a, c.maintenant, formater("%s rejoint l'alliance", nom_joueur(c.db, c.compte)));
  return etat(c);
}

Reponse refuser(Contexte& c) {
  const std::int64_t a = invitation(c);
  if (!a) return refus(404, "invitation introuvable");
  SQLite::Statement d(c.db, "DELETE FROM invitations WHERE alliance = ? AND compte = ?");
  d.bind(1, a);
  d.bind(2, c.compte);
  d.exec();
  return etat(c);
}

Reponse quitter(Contexte& c) {
  const std::int64_t a = alliance_de(c.db, c.compte);
  if (!a) return refus(409, MSG_AUCUNE);
  // The chief is read before the removal, which may replace him; comparing with the value read
  // afterwards decides whether the second notice is due. If the last member leaves, nouveau is 0
  // and no notice is written, since it would belong to an alliance that no longer exists.
  const std::int64_t chef = chef_de(c.db, a);
  retirer_membre(c.serveur, c.db, a, c.compte);
  const std::int64_t nouveau = chef_de(c.db, a);  // 0 : dissoute
  if (nouveau) avis(c.db, a, c.maintenant, formater("%s quitte l'alliance", nom_joueur(c.db, c.compte)));
  if (nouveau && nouveau != chef) avis(c.db, a, c.maintenant, formater("%s est le nouveau chef", nom_joueur(c.db, nouveau)));
  return etat(c);
}

// Le membre nommé par « compte » dans l'alliance du chef ; un refus sinon.
std::variant<std::int64_t, Reponse> autre_membre(Contexte& c, const char* seul_le_chef) {
  const std::int64_t a = alliance_de(c.db, c.compte);
  if (!a || chef_de(c.db, a) != c.compte) return refus(403, seul_le_chef);
  const std::int64_t qui = lire_id(texte_champ(c.corps, "compte"), 'e');
  if (!qui || alliance_de(c.db, qui) != a) return refus(404, "pas membre");
  return qui;
}

Reponse exclure(Contexte& c) {
  auto m = autre_membre(c, "seul le chef exclut");
  if (auto* r = std::get_if<Reponse>(&m)) return *r;
  const std::int64_t qui = std::get<std::int64_t>(m);
  if (qui == c.compte) return refus(400, "le chef ne s'exclut pas : quittez l'alliance");
  const std::int64_t a = alliance_de(c.db, c.compte);
  // The alliance cannot be dissolved here, nor its chief replaced: the caller is the chief, is not
  // the one excluded, and stays a member. The notice after it therefore always has an alliance to
  // go to.
  retirer_membre(c.serveur, c.db, a, qui);
  avis(c.db, a, c.maintenant, formater("%s est exclu de l'alliance", nom_joueur(c.db, qui)));
  return etat(c);
}

Reponse nommer_chef(Contexte& c) {
  auto m = autre_membre(c, "seul le chef nomme un chef");
  if (auto* r = std::get_if<Reponse>(&m)) return *r;
  const std::int64_t qui = std::get<std::int64_t>(m);
  const std::int64_t a = alliance_de(c.db, c.compte);
  // Naming oneself succeeds without writing or posting a notice. Otherwise the former chief
  // remains an ordinary member and keeps his rank.
  if (qui != c.compte) {
    SQLite::Statement u(c.db, "UPDATE alliances SET chef = ? WHERE id = ?");
    u.bind(1, qui);
    u.bind(2, a);
    u.exec();
    avis(c.db, a, c.maintenant, formater("%s est le nouveau chef", nom_joueur(c.db, qui)));
  }
  return etat(c);
}

Reponse message(Contexte& c) {
  const std::int64_t a = alliance_de(c.db, c.compte);
  if (!a) return refus(409, MSG_AUCUNE);
  const std::string texte = nettoyer_texte(texte_champ(c.corps, "texte"), MESSAGE_MAX + 1);
  if (texte.empty()) return refus(400, "message refusé : message vide");
  if (points_de_code(texte) > MESSAGE_MAX) return refus(400, "message refusé : 200 caractères au plus");
  if (contient_lien(texte)) return refus(400, "message refusé : pas de lien");
  if (mot_interdit(texte)) return refus(400, "message refusé : mot interdit");
  // Placed after the content tests so that a refused message does not use up the member's turn: he
  // can correct it and send it again at once. The key carries the account, so members do not slow
  // one another down, and the clock is c.reel, whereas the stored time is c.maintenant.
  if (!c.serveur.fenetres.admettre("message:" + std::to_string(c.compte), c.reel, 1, CADENCE_MESSAGES))
    return refus(429, "message refusé : un message toutes les 2 s au plus");
  SQLite::Statement q(c.db, "INSERT INTO messages(alliance, t, auteur, auteur_nom, texte) VALUES (?, ?, ?, ?, ?)");
  q.bind(1, a);
  q.bind(2, c.maintenant);
  q.bind(3, c.compte);
  // The name is stored with the message and fiche_alliance shows that stored text, whereas the
  // member list asks nom_joueur each time.
  q.bind(4, nom_joueur(c.db, c.compte));
  q.bind(5, texte);
  q.exec();
  SQLite::Statement d(c.db, "DELETE FROM messages WHERE alliance = ? AND id NOT IN "
                            "(SELECT id FROM messages WHERE alliance = ? ORDER BY id DESC LIMIT ?)");
  d.bind(1, a);
  d.bind(2, a);
  d.bind(3, static_cast<std::int64_t>(MESSAGES_GARDES));
  d.exec();
  return etat(c);
}

}  // namespace

// Returns 0 for an account without an alliance, so callers use the result directly as a condition.
std::int64_t alliance_de(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT alliance FROM membres WHERE compte = ?");
  q.bind(1, compte);
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

// The order by rank is part of the contract: retirer_membre takes the first element as the next
// chief. An unknown or dissolved alliance gives an empty list.
std::vector<std::int64_t> membres_de(SQLite::Database& db, std::int64_t alliance) {
  std::vector<std::int64_t> v;
  SQLite::Statement q(db, "SELECT compte FROM membres WHERE alliance = ? ORDER BY rang");
  q.bind(1, alliance);
  while (q.executeStep()) v.push_back(q.getColumn(0).getInt64());
  return v;
}

// The single GET only reads; everything that changes an alliance goes through POST and takes its
// parameters from the request body.
void ajouter_alliances(Routes& routes) {
  routes.push_back({"GET", "/v1/alliance", etat, true});
  routes.push_back({"POST", "/v1/alliance/creer", creer, true});
  routes.push_back({"POST", "/v1/alliance/inviter", inviter, true});
  routes.push_back({"POST", "/v1/alliance/accepter", accepter, true});
  routes.push_back({"POST", "/v1/alliance/refuser", refuser, true});
  routes.push_back({"POST", "/v1/alliance/quitter", quitter, true});
  routes.push_back({"POST", "/v1/alliance/exclure", exclure, true});
  routes.push_back({"POST", "/v1/alliance/chef", nommer_chef, true});
  routes.push_back({"POST", "/v1/alliance/message", message, true});
}

}  // namespace serveur
