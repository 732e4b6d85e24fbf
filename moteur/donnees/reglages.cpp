/*
 * Keeps typed settings in a JSON object of sections and keys, and reads and writes them as
 * INI-like text. Parsing fills two structures: _sections holds the values, while _lignes remembers
 * the layout of the text that was read. Getters and setters work on _sections alone; the two meet
 * again in en_texte, which walks the remembered lines and looks up the current value of each key.
 * Loading and saving both ask first why a file in place could not be read, so that such a file is
 * neither parsed nor overwritten.
 */
#include "moteur/donnees/reglages.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"

namespace moteur {
namespace {

// Accepts only names that come back unchanged from a write and a read. A leading « ; » or « # »
// would turn the line into a comment, an « = » would move the split between key and value, and
// blanks at the edges would be trimmed away.
bool nom_valide(std::string_view nom) {
  if (nom.empty() || rogner(nom) != nom) return false;
  if (nom.front() == ';' || nom.front() == '#') return false;
  return nom.find_first_of("=[]\n\r") == std::string_view::npos;
}

// JSON has no notation for NaN or infinity, so such a real could not be read back. The discarded
// state covers text that failed to parse.
bool valeur_valide(const Json& v) {
  if (v.is_null() || v.is_discarded() || v.is_binary()) return false;
  if (v.is_number_float() && !std::isfinite(v.get<double>())) return false;
  return true;
}

// Un réel s'écrit toujours avec un point, même en notation exponentielle (1e-07 → 1.0e-07).
std::string ecrire_valeur(const Json& v) {
  std::string t = json_compact(v);
  if (v.is_number_float() && t.find('.') == std::string::npos) {
    const auto e = t.find_first_of("eE");
    t.insert(e == std::string::npos ? t.size() : e, ".0");
  }
  return t;
}

// Chaque avertissement une fois par exécution : les réglages se relisent souvent.
void avertir_une_fois(const std::string& texte) {
  // Both statics are shared by all Reglages objects and live until the program ends; the set grows
  // by one entry per distinct message.
  static std::mutex garde;
  static std::set<std::string> dits;
  {
    // The lock covers only the set. It is released before avertir, so logging never runs while the
    // mutex is held.
    const std::lock_guard<std::mutex> verrou(garde);
    if (!dits.insert(texte).second) return;
  }
  avertir(texte);
}

// La raison pour laquelle un fichier présent ne se lirait pas, vide s'il se lit (ou est absent).
std::string raison_illisible(const std::string& chemin) {
  std::error_code ec;
  const auto etat = std::filesystem::status(chemin, ec);
  if (ec || !std::filesystem::exists(etat)) return "";
  if (!std::filesystem::is_regular_file(etat)) return "pas un fichier ordinaire";
  const std::uintmax_t taille = std::filesystem::file_size(chemin, ec);
  // The size is compared before the trial read below, which is the last test because it alone
  // loads the content.
  if (!ec && taille > Reglages::TAILLE_MAX)
    return "trop gros : " + std::to_string(taille) + " octets, au plus " + std::to_string(Reglages::TAILLE_MAX);
  if (!Fichiers::lire(chemin, Reglages::TAILLE_MAX)) return "illisible";
  return "";
}

}  // namespace

bool Reglages::charger(const std::string& chemin) {
  // The old content is dropped before any test, so a false return always leaves an empty object
  // and never the previous settings.
  _sections = Json::object();
  _lignes.clear();
  if (!Fichiers::existe(chemin)) return false;
  // La taille est vue avant toute lecture : un fichier démesuré n'entre pas en mémoire.
  const std::string raison = raison_illisible(chemin);
  const auto contenu = raison.empty() ? Fichiers::lire(chemin, TAILLE_MAX) : std::nullopt;
  if (!contenu) {
    // The reason can be empty here when the file passed the check but the second read failed, for
    // instance because it changed in between; a generic word then takes its place.
    avertir_une_fois("réglages illisibles (" + (raison.empty() ? std::string("illisible") : raison) +
                     "), ignorés et laissés tels quels : " + texte_console(chemin));
    return false;
  }
  lire_texte(*contenu, chemin);
  return true;
}

bool Reglages::sauver(const std::string& chemin, bool prive) const {
  // Ce qu'on n'a pas pu lire n'est jamais remplacé : le joueur le retrouve tel qu'il l'a laissé.
  if (const std::string raison = raison_illisible(chemin); !raison.empty()) {
    avertir_une_fois("réglages non écrits : le fichier en place ne se lit pas (" + raison + "), il est laissé tel quel : " +
                     texte_console(chemin));
    return false;
  }
  if (Fichiers::ecrire_atomique(chemin, en_texte(), prive)) return true;
  avertir_une_fois("impossible d'écrire les réglages : " + texte_console(chemin) + " (" + Fichiers::derniere_erreur() + ")");
  return false;
}

std::string Reglages::en_texte() const {
  std::string t;
  // Les lignes lues d'abord, à leur place ; puis ce qui n'y était pas.
  std::set<std::pair<std::string, std::string>> ecrites;
  // Sections whose header was met among the read lines; the final loop appends only the others.
  std::set<std::string> vues;
  // The pair is marked as written before the lookup. A key repeated in the text is therefore
  // written once, at its first line but with its last value, and a key erased since the read
  // produces no line.
  auto ecrire_cle = [&](const std::string& section, const std::string& cle) {
    if (!ecrites.insert({section, cle}).second) return;
    if (const Json* v = trouver(section, cle)) t += cle + "=" + ecrire_valeur(*v) + "\n";
  };
  auto finir_section = [&](const std::string& section) {
    const auto s = _sections.find(section);
    if (s == _sections.end()) return;
    for (const auto& [cle, v] : s->items()) ecrire_cle(section, cle);
  };
  // Les clés nouvelles d'une section suivent sa dernière ligne lue (clé, ou en-tête sans clé).
  std::map<std::string, std::size_t> derniere;
  // Later indices overwrite earlier ones, so a section opened twice receives its new keys in its
  // last block. With the lines « [a] », « x=1 », « ; note », « [b] », the index for a is 1: a new
  // key z is written right after x, before the note.
  for (std::size_t i = 0; i < _lignes.size(); ++i)
    if (_lignes[i].genre != Ligne::Genre::brute) derniere[_lignes[i].section] = i;
  for (std::size_t i = 0; i < _lignes.size(); ++i) {
    const Ligne& l = _lignes[i];
    if (l.genre == Ligne::Genre::brute) {
      t += l.texte + "\n";
      continue;
    }
    if (l.genre == Ligne::Genre::section) {
      vues.insert(l.section);
      t += l.texte + "\n";
    } else {
      ecrire_cle(l.section, l.cle);
    }
    if (derniere[l.section] == i) finir_section(l.section);
  }
  // What remains are sections added by regler since the read. Each gets its own header, preceded
  // by an empty line unless the text is still empty.
  for (const auto& [section, cles] : _sections.items()) {
    if (vues.count(section)) continue;
    if (!t.empty()) t += "\n";
    t += "[" + section + "]\n";
    for (const auto& [cle, v] : cles.items()) ecrire_cle(section, cle);
  }
  return t;
}

void Reglages::lire_texte(std::string_view texte, std::string_view origine) {
  _sections = Json::object();
  _lignes.clear();
  if (texte.starts_with("\xEF\xBB\xBF")) texte.remove_prefix(3);  // marque d'ordre des octets
  const std::string nom_origine(origine);
  std::string section;
  bool dans_section = false;
  std::size_t numero = 0;
  std::vector<std::string> lignes = decouper(texte, "\n");
  // La fin de ligne finale ne fait pas une ligne vide de plus à la réécriture.
  if (!lignes.empty() && lignes.back().empty()) lignes.pop_back();
  for (const std::string& brute : lignes) {
    ++numero;
    const std::string ligne = rogner(brute);
    // Gardée telle quelle (sans son retour chariot) tant qu'elle ne devient pas une clé ou une section.
    _lignes.push_back({Ligne::Genre::brute, brute.ends_with("\r") ? brute.substr(0, brute.size() - 1) : brute, "", ""});
    if (ligne.empty() || ligne.front() == ';' || ligne.front() == '#') continue;
    const auto refuser = [&](std::string_view raison) {
      avertir_une_fois(texte_console(nom_origine) + " ligne " + std::to_string(numero) + " ignorée (" +
                       std::string(raison) + ") : " + texte_console(ligne));
    };
    if (ligne.front() == '[') {
      // « [son] » has 7 characters, so 5 are kept from position 1, giving « son ». An incomplete
      // header gives an empty name, which nom_valide refuses.
      const std::string nom = ligne.size() >= 2 && ligne.back() == ']' ? ligne.substr(1, ligne.size() - 2) : "";
      if (!nom_valide(nom)) {
        refuser("en-tête de section invalide");
        dans_section = false;  // les clés qui suivent n'iraient pas dans la section voulue
        continue;
      }
      section = nom;
      dans_section = true;
      _lignes.back() = {Ligne::Genre::section, ligne, section, ""};
      continue;
    }
    // Only the first « = » separates, so a value may contain others: a="x=y" gives the key a and
    // the text x=y.
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) {
      refuser("« = » manquant");
      continue;
    }
    const std::string cle = rogner(std::string_view(ligne).substr(0, egal));
    // section still holds the last valid name after a bad header; this flag is what keeps the
    // following keys from landing there.
    if (!dans_section) {
      refuser("clé hors de toute section");
      continue;
    }
    if (!nom_valide(cle)) {
      refuser("clé invalide");
      continue;
    }
    Json v = json_lire(std::string_view(ligne).substr(egal + 1));
    if (!valeur_valide(v)) {
      refuser("valeur illisible");
      continue;
    }
    // A repeated key overwrites the earlier value. Only now does the line stop being a raw copy,
    // so any line refused above is written back unchanged.
    _sections[section][cle] = std::move(v);
    _lignes.back() = {Ligne::Genre::cle, "", section, cle};
  }
}

// Returns a pointer into _sections, or null when the section or key is missing. It must not be
// kept across a call that changes the settings.
const Json* Reglages::trouver(const std::string& section, const std::string& cle) const {
  const auto s = _sections.find(section);
  if (s == _sections.end()) return nullptr;
  const auto c = s->find(cle);
  return c == s->end() ? nullptr : &*c;
}

bool Reglages::a(const std::string& section, const std::string& cle) const { return trouver(section, cle) != nullptr; }

std::string Reglages::texte(const std::string& section, const std::string& cle, std::string_view defaut) const {
  const Json* v = trouver(section, cle);
  return v ? json_vers_texte(*v, defaut) : std::string(defaut);
}
std::int64_t Reglages::entier(const std::string& section, const std::string& cle, std::int64_t defaut) const {
  const Json* v = trouver(section, cle);
  return v ? json_vers_entier(*v, defaut) : defaut;
}
double Reglages::reel(const std::string& section, const std::string& cle, double defaut) const {
  const Json* v = trouver(section, cle);
  return v ? json_vers_reel(*v, defaut) : defaut;
}
bool Reglages::booleen(const std::string& section, const std::string& cle, bool defaut) const {
  const Json* v = trouver(section, cle);
  return v ? json_vers_booleen(*v, defaut) : defaut;
}
Json Reglages::dictionnaire(const std::string& section, const std::string& cle, const Json& defaut) const {
  const Json* v = trouver(section, cle);
  // An array is not an object and gives the default; valeur returns it as it is.
  return v && v->is_object() ? *v : defaut;
}
Json Reglages::valeur(const std::string& section, const std::string& cle) const {
  const Json* v = trouver(section, cle);
  // Neither lire_texte nor regler stores a null, so a null result here means that the key is
  // missing.
  return v ? *v : Json();
}

// A refused name or value leaves the previous setting in place. An accepted one changes only
// _sections; en_texte later decides which line it goes to.
void Reglages::regler(const std::string& section, const std::string& cle, const Json& valeur) {
  if (!nom_valide(section) || !nom_valide(cle)) {
    avertir_une_fois("réglage refusé, nom invalide : [" + texte_console(section) + "] " + texte_console(cle));
    return;
  }
  if (!valeur_valide(valeur)) {
    avertir_une_fois("réglage refusé, valeur impossible à écrire : [" + texte_console(section) + "] " + texte_console(cle));
    return;
  }
  _sections[section][cle] = valeur;
}

void Reglages::effacer(const std::string& section, const std::string& cle) {
  const auto s = _sections.find(section);
  if (s == _sections.end()) return;
  // The remembered line stays in _lignes. If the key is set again before the text is rewritten, it
  // takes its old place back.
  s->erase(cle);
  if (s->empty()) _sections.erase(s);
}

std::vector<std::string> Reglages::sections() const {
  std::vector<std::string> noms;
  for (const auto& [nom, _] : _sections.items()) noms.push_back(nom);
  return noms;
}

std::vector<std::string> Reglages::cles(const std::string& section) const {
  std::vector<std::string> noms;
  const auto s = _sections.find(section);
  if (s == _sections.end()) return noms;
  for (const auto& [nom, _] : s->items()) noms.push_back(nom);
  return noms;
}

}  // namespace moteur
