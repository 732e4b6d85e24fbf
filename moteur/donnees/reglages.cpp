#include "moteur/donnees/reglages.h"

#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"

namespace moteur {
namespace {

bool nom_valide(std::string_view nom) {
  if (nom.empty() || rogner(nom) != nom) return false;
  if (nom.front() == ';' || nom.front() == '#') return false;
  return nom.find_first_of("=[]\n\r") == std::string_view::npos;
}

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

}  // namespace

bool Reglages::charger(const std::string& chemin) {
  _sections = Json::object();
  if (!Fichiers::existe(chemin)) return false;
  const auto contenu = Fichiers::lire(chemin);
  if (!contenu) {
    avertir("réglages illisibles, ignorés : " + chemin);
    return false;
  }
  lire_texte(*contenu, chemin);
  return true;
}

bool Reglages::sauver(const std::string& chemin, bool prive) const {
  if (Fichiers::ecrire_atomique(chemin, en_texte(), prive)) return true;
  avertir("impossible d'écrire les réglages : " + chemin);
  return false;
}

std::string Reglages::en_texte() const {
  std::string t;
  for (const auto& [section, cles] : _sections.items()) {
    if (!t.empty()) t += "\n";
    t += "[" + section + "]\n";
    for (const auto& [cle, v] : cles.items()) t += cle + "=" + ecrire_valeur(v) + "\n";
  }
  return t;
}

void Reglages::lire_texte(std::string_view texte, std::string_view origine) {
  _sections = Json::object();
  if (texte.starts_with("\xEF\xBB\xBF")) texte.remove_prefix(3);  // marque d'ordre des octets
  const std::string nom_origine(origine);
  std::string section;
  bool dans_section = false;
  std::size_t numero = 0;
  for (const std::string& brute : decouper(texte, "\n")) {
    ++numero;
    const std::string ligne = rogner(brute);
    if (ligne.empty() || ligne.front() == ';' || ligne.front() == '#') continue;
    const auto refuser = [&](std::string_view raison) {
      avertir(nom_origine + " ligne " + std::to_string(numero) + " ignorée (" + std::string(raison) + ") : " + ligne);
    };
    if (ligne.front() == '[') {
      const std::string nom = ligne.size() >= 2 && ligne.back() == ']' ? ligne.substr(1, ligne.size() - 2) : "";
      if (!nom_valide(nom)) {
        refuser("en-tête de section invalide");
        dans_section = false;  // les clés qui suivent n'iraient pas dans la section voulue
        continue;
      }
      section = nom;
      dans_section = true;
      continue;
    }
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) {
      refuser("« = » manquant");
      continue;
    }
    const std::string cle = rogner(std::string_view(ligne).substr(0, egal));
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
    _sections[section][cle] = std::move(v);
  }
}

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
  return v && v->is_object() ? *v : defaut;
}
Json Reglages::valeur(const std::string& section, const std::string& cle) const {
  const Json* v = trouver(section, cle);
  return v ? *v : Json();
}

void Reglages::regler(const std::string& section, const std::string& cle, const Json& valeur) {
  if (!nom_valide(section) || !nom_valide(cle)) {
    avertir("réglage refusé, nom invalide : [" + section + "] " + cle);
    return;
  }
  if (!valeur_valide(valeur)) {
    avertir("réglage refusé, valeur impossible à écrire : [" + section + "] " + cle);
    return;
  }
  _sections[section][cle] = valeur;
}

void Reglages::effacer(const std::string& section, const std::string& cle) {
  const auto s = _sections.find(section);
  if (s == _sections.end()) return;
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
