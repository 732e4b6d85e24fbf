// Campagne : les enregistrements de l'expédition (sorts, expédition, bilan) vers et depuis le JSON
// de la sauvegarde. C'est le seul endroit où ils passent par le JSON.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "scripts/base/campagne.h"
#include "scripts/base/enregistrements.h"

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"

namespace jeu {

using enregistrement::Ecriture;
using enregistrement::Lecture;
using moteur::json_vers_booleen;
using moteur::json_vers_reel;
using moteur::json_vers_texte;

namespace {

const Json& cle(const Json& j, const char* nom) {
  static const Json rien;
  if (!j.is_object()) return rien;
  auto it = j.find(nom);
  return it == j.end() ? rien : *it;
}

// Une table par clé vers un objet JSON, et retour : `lire` rend rien pour une valeur illisible, qui est sautée.
template <class Table, class Ecrire>
Json objet_json(const Table& t, Ecrire ecrire) {
  Json o = Json::object();
  for (const auto& [k, v] : t) o[k] = ecrire(v);
  return o;
}

// Au plus EXPEDITION_MAX entrées ; les clés trop longues sont oubliées ; `coupes` compte le reste.
template <class Table, class Lire>
Table objet_lu(const Json& j, std::size_t& coupes, Lire lire) {
  Table t;
  if (!j.is_object()) return t;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (t.size() >= Campagne::EXPEDITION_MAX || it.key().size() > Campagne::TEXTE_MAX) {
      ++coupes;
      continue;
    }
    if (auto v = lire(it.value())) t[it.key()] = std::move(*v);
  }
  return t;
}

}  // namespace

double reel_borne(double v, double bas, double haut, int* ramenes) {
  if (v >= bas && v <= haut) return v;
  if (ramenes) ++*ramenes;
  return std::isnan(v) ? bas : std::clamp(v, bas, haut);
}

Json stock_json(const Stock& s) {
  return objet_json(s, [](double q) { return Json(q); });
}

Stock stock_lu(const Json& j) {
  std::size_t coupes = 0;
  return objet_lu<Stock>(j, coupes, [](const Json& v) { return v.is_number() ? std::optional(json_vers_reel(v)) : std::nullopt; });
}

// --- Sort d'une unité ---

Json vers_json(const SortUnite& s) { return Ecriture::objet(s); }

// Des sorts venus de la bataille : les textes ne sont pas bornés.
SortUnite sort_lu(const Json& j) {
  std::size_t coupes = 0;
  SortUnite s;
  Lecture l(j, coupes);
  l.sans_bornes_de_texte();
  l.enregistrement(s);
  return s;
}

Json vers_json(const SortsCarte& s) {
  return objet_json(s, [](const SortUnite& u) { return vers_json(u); });
}

SortsCarte sorts_lus(const Json& j) {
  std::size_t coupes = 0;
  return objet_lu<SortsCarte>(j, coupes, [](const Json& v) { return v.is_object() ? std::optional(sort_lu(v)) : std::nullopt; });
}

// --- Expédition ---

Json vers_json(const Expedition& e) {
  if (!e.active) return Json::object();
  return Ecriture::objet(e);
}

Expedition expedition_lue(const Json& j, std::size_t& coupes, int* ramenees_lues) {
  Expedition e;
  e.active = json_vers_booleen(cle(j, "active"), false);
  if (!e.active) return e;
  Lecture(j, coupes).enregistrement(e);
  // Les expériences de l'expédition deviennent celles des unités à la clôture : bornées comme elles.
  int ramenees = 0;
  for (auto& [id, xp] : e.xp_depart) xp = reel_borne(xp, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  for (auto& [id, s] : e.sur_carte) s.xp = reel_borne(s.xp, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  for (auto& [id, i] : e.epaves_info) {
    i.xp_avant = reel_borne(i.xp_avant, 0.0, Campagne::XP_LUE_MAX, &ramenees);
    i.xp_apres = reel_borne(i.xp_apres, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  }
  if (ramenees_lues) *ramenees_lues = ramenees;
  else if (ramenees > 0)
    moteur::avertir(moteur::formater("sauvegarde : %d expérience(s) de l'expédition hors des bornes, ramenée(s) entre 0 et %d",
                                     ramenees, static_cast<int>(Campagne::XP_LUE_MAX)));
  return e;
}

// --- Bilan ---

Json vers_json(const Bilan& b) {
  if (b.vide()) return Json::object();
  return Ecriture::objet(b);
}

Bilan bilan_lu(const Json& j, std::size_t& coupes, int* ramenes_lus) {
  Bilan b;
  // Sans résultat, rien d'autre n'est lu (ni compté).
  if (json_vers_texte(cle(j, "resultat")).empty()) return b;
  Lecture(j, coupes).enregistrement(b);
  // Les chiffres du bilan s'affichent en entiers : tenus dans leurs bornes, comme le reste du fichier.
  int ramenes = 0;
  const double M = Campagne::CHIFFRE_BILAN_MAX;
  for (LigneBilan& l : b.unites) {
    l.xp_avant = reel_borne(l.xp_avant, 0.0, Campagne::XP_LUE_MAX, &ramenes);
    l.xp_apres = reel_borne(l.xp_apres, 0.0, Campagne::XP_LUE_MAX, &ramenes);
  }
  for (double* x : {&b.rapporte, &b.rations, &b.fournitures, &b.duree}) *x = reel_borne(*x, 0.0, M, &ramenes);
  for (auto& [r, q] : b.rapporte_detail) q = reel_borne(q, 0.0, M, &ramenes);
  if (b.recup) *b.recup = reel_borne(*b.recup, 0.0, M, &ramenes);
  for (int* n : {&b.pertes, &b.renforts, &b.hommes_perdus, &b.abandonnees, &b.epaves, &b.perdues})
    if (*n < 0) *n = 0, ++ramenes;
  if (b.en_attente && *b.en_attente < 0) b.en_attente = 0, ++ramenes;
  if (ramenes_lus) *ramenes_lus = ramenes;
  else if (ramenes > 0)
    moteur::avertir(moteur::formater("sauvegarde : %d chiffre(s) du bilan hors des bornes, ramené(s)", ramenes));
  return b;
}

}  // namespace jeu
