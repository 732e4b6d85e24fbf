// Campagne : les enregistrements de l'expédition (sorts, expédition, bilan) vers et depuis le JSON
// de la sauvegarde. C'est le seul endroit où ils passent par le JSON.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "scripts/base/campagne.h"

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"

namespace jeu {

using moteur::json_vers_booleen;
using moteur::json_vers_entier;
using moteur::json_vers_reel;
using moteur::json_vers_texte;

namespace {

// Un entier lu tenu dans les bornes d'un int (une valeur éditée à la main peut les dépasser).
int entier(const Json& v, int defaut = 0) {
  return static_cast<int>(std::clamp<std::int64_t>(json_vers_entier(v, defaut), std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

const Json& cle(const Json& j, const char* nom) {
  static const Json rien;
  if (!j.is_object()) return rien;
  auto it = j.find(nom);
  return it == j.end() ? rien : *it;
}

std::optional<double> reel_facultatif(const Json& j, const char* nom) {
  const Json& v = cle(j, nom);
  if (!v.is_number()) return std::nullopt;
  return json_vers_reel(v);
}

Json ids_json(const std::vector<int>& v) { return Json(v); }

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

std::vector<int> ids_lus(const Json& j, std::size_t& coupes) {
  std::vector<int> v;
  if (!j.is_array()) return v;
  for (std::size_t k = 0; k < j.size(); ++k) {
    if (v.size() >= Campagne::EXPEDITION_MAX) {
      coupes += j.size() - k;
      break;
    }
    if (j[k].is_number()) v.push_back(entier(j[k]));
  }
  return v;
}

// Un texte lu, coupé à `max` octets (sans couper un caractère).
std::string texte_lu(const Json& v, std::size_t& coupes, std::string_view defaut = "",
                     std::size_t max = Campagne::TEXTE_MAX) {
  std::string t = json_vers_texte(v, defaut);
  if (t.size() <= max) return t;
  ++coupes;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  t.resize(n);
  return t;
}

// Un stock de ressources seulement.
Stock ressources_lues(const Json& j) {
  Stock s;
  if (!j.is_object()) return s;
  for (const auto& r : Campagne::RESSOURCES)
    if (auto v = j.find(r); v != j.end() && v->is_number()) s[r] = json_vers_reel(*v);
  return s;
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

Json vers_json(const SortUnite& s) {
  Json o = Json::object();
  if (!s.sort.empty()) o["sort"] = s.sort;
  o["xp"] = s.xp;
  if (s.vivant) o["vivant"] = *s.vivant;
  if (s.x) o["x"] = *s.x;
  if (s.z) o["z"] = *s.z;
  if (s.pv) o["pv"] = *s.pv;
  if (s.jusqu) o["jusqu"] = *s.jusqu;
  return o;
}

SortUnite sort_lu(const Json& j) {
  SortUnite s;
  s.sort = json_vers_texte(cle(j, "sort"));
  s.xp = json_vers_reel(cle(j, "xp"), 0.0);
  if (cle(j, "vivant").is_boolean()) s.vivant = json_vers_booleen(cle(j, "vivant"));
  s.x = reel_facultatif(j, "x");
  s.z = reel_facultatif(j, "z");
  s.pv = reel_facultatif(j, "pv");
  s.jusqu = reel_facultatif(j, "jusqu");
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
  Json o = Json::object();
  o["active"] = true;
  o["carte"] = e.carte;
  o["civils_blesses"] = e.civils_blesses;
  o["civils_tues"] = e.civils_tues;
  o["debut"] = e.debut;
  o["en_route"] = objet_json(e.en_route, ids_json);
  o["epaves_arrivees"] = ids_json(e.epaves_arrivees);
  o["epaves_info"] = objet_json(e.epaves_info, [](const auto& i) {
    return Json{{"xp_apres", i.xp_apres}, {"xp_avant", i.xp_avant}};
  });
  o["fournitures_depart"] = e.fournitures_depart;
  o["fournitures_envoyees"] = e.fournitures_envoyees;
  if (e.grace_depuis) o["grace_depuis"] = *e.grace_depuis;
  o["hommes_depart"] = e.hommes_depart;
  o["ids"] = ids_json(e.ids);
  o["perdus_en_route"] = ids_json(e.perdus_en_route);
  o["pousses"] = ids_json(e.pousses);
  o["primes"] = e.primes;
  o["rapporte"] = e.rapporte;
  o["rapporte_detail"] = stock_json(e.rapporte_detail);
  o["rations_depart"] = e.rations_depart;
  o["rations_envoyees"] = e.rations_envoyees;
  o["recuperables"] = ids_json(e.recuperables);
  o["renforts"] = ids_json(e.renforts);
  o["sur_carte"] = vers_json(e.sur_carte);
  o["xp_depart"] = stock_json(e.xp_depart);
  return o;
}

Expedition expedition_lue(const Json& j, std::size_t& coupes) {
  Expedition e;
  e.active = json_vers_booleen(cle(j, "active"), false);
  if (!e.active) return e;
  e.ids = ids_lus(cle(j, "ids"), coupes);
  e.renforts = ids_lus(cle(j, "renforts"), coupes);
  e.recuperables = ids_lus(cle(j, "recuperables"), coupes);
  e.pousses = ids_lus(cle(j, "pousses"), coupes);
  e.perdus_en_route = ids_lus(cle(j, "perdus_en_route"), coupes);
  e.epaves_arrivees = ids_lus(cle(j, "epaves_arrivees"), coupes);
  // En route : des types de véhicules, et pas plus d'unités en tout que la borne.
  std::size_t en_route = 0;
  e.en_route = objet_lu<std::map<std::string, std::vector<int>>>(cle(j, "en_route"), coupes, [&](const Json& v) {
    std::vector<int> ids = ids_lus(v, coupes);
    const std::size_t place = Campagne::EXPEDITION_MAX - std::min(en_route, Campagne::EXPEDITION_MAX);
    if (ids.size() > place) {
      coupes += ids.size() - place;
      ids.resize(place);
    }
    en_route += ids.size();
    return std::optional(std::move(ids));
  });
  e.fournitures_depart = json_vers_reel(cle(j, "fournitures_depart"));
  e.fournitures_envoyees = json_vers_reel(cle(j, "fournitures_envoyees"));
  e.rapporte = json_vers_reel(cle(j, "rapporte"));
  e.rapporte_detail = ressources_lues(cle(j, "rapporte_detail"));
  e.xp_depart = objet_lu<Stock>(cle(j, "xp_depart"), coupes, [](const Json& v) {
    return v.is_number() ? std::optional(json_vers_reel(v)) : std::nullopt;
  });
  e.debut = json_vers_reel(cle(j, "debut"));
  e.hommes_depart = entier(cle(j, "hommes_depart"));
  e.rations_depart = json_vers_reel(cle(j, "rations_depart"));
  e.rations_envoyees = json_vers_reel(cle(j, "rations_envoyees"));
  e.carte = texte_lu(cle(j, "carte"), coupes, Campagne::CARTE);
  e.epaves_info = objet_lu<std::map<std::string, InfoEpave>>(cle(j, "epaves_info"), coupes, [](const Json& v) {
    return std::optional<InfoEpave>(InfoEpave{json_vers_reel(cle(v, "xp_avant")), json_vers_reel(cle(v, "xp_apres"))});
  });
  e.civils_tues = entier(cle(j, "civils_tues"));
  e.civils_blesses = entier(cle(j, "civils_blesses"));
  e.primes = entier(cle(j, "primes"));
  e.sur_carte = objet_lu<SortsCarte>(cle(j, "sur_carte"), coupes, [&](const Json& v) {
    if (!v.is_object()) return std::optional<SortUnite>();
    SortUnite u = sort_lu(v);
    u.sort = texte_lu(cle(v, "sort"), coupes);
    return std::optional(std::move(u));
  });
  e.grace_depuis = reel_facultatif(j, "grace_depuis");
  // Les expériences de l'expédition deviennent celles des unités à la clôture : bornées comme elles.
  int ramenees = 0;
  for (auto& [id, xp] : e.xp_depart) xp = reel_borne(xp, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  for (auto& [id, s] : e.sur_carte) s.xp = reel_borne(s.xp, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  for (auto& [id, i] : e.epaves_info) {
    i.xp_avant = reel_borne(i.xp_avant, 0.0, Campagne::XP_LUE_MAX, &ramenees);
    i.xp_apres = reel_borne(i.xp_apres, 0.0, Campagne::XP_LUE_MAX, &ramenees);
  }
  if (ramenees > 0)
    moteur::avertir(moteur::formater("sauvegarde : %d expérience(s) de l'expédition hors des bornes, ramenée(s) entre 0 et %d",
                                     ramenees, static_cast<int>(Campagne::XP_LUE_MAX)));
  return e;
}

// --- Bilan ---

Json vers_json(const Bilan& b) {
  if (b.vide()) return Json::object();
  Json o = Json::object();
  o["abandonnees"] = b.abandonnees;
  o["duree"] = b.duree;
  o["emplacement_perdu"] = b.emplacement_perdu;
  if (b.en_attente) o["en_attente"] = *b.en_attente;
  o["epaves"] = b.epaves;
  o["fournitures"] = b.fournitures;
  o["hommes_perdus"] = b.hommes_perdus;
  o["perdues"] = b.perdues;
  o["pertes"] = b.pertes;
  o["raison"] = b.raison;
  o["rapporte"] = b.rapporte;
  o["rapporte_detail"] = stock_json(b.rapporte_detail);
  o["rations"] = b.rations;
  if (b.recup) o["recup"] = *b.recup;
  o["renforts"] = b.renforts;
  o["resultat"] = b.resultat;
  Json lignes = Json::array();
  for (const auto& l : b.unites)
    lignes.push_back({{"etat", l.etat},
                      {"id", l.id},
                      {"niveau_apres", l.niveau_apres},
                      {"niveau_avant", l.niveau_avant},
                      {"nom", l.nom},
                      {"type", l.type},
                      {"xp_apres", l.xp_apres},
                      {"xp_avant", l.xp_avant}});
  o["unites"] = lignes;
  if (b.vu) o["vu"] = true;
  return o;
}

Bilan bilan_lu(const Json& j, std::size_t& coupes) {
  Bilan b;
  b.resultat = texte_lu(cle(j, "resultat"), coupes);
  if (b.resultat.empty()) return b;
  b.raison = texte_lu(cle(j, "raison"), coupes, "", Campagne::LIGNE_JOURNAL_MAX);
  if (const Json& l = cle(j, "unites"); l.is_array())
    for (std::size_t k = 0; k < l.size(); ++k) {
      if (b.unites.size() >= Campagne::EXPEDITION_MAX) {
        coupes += l.size() - k;
        break;
      }
      const Json& e = l[k];
      if (!e.is_object()) continue;
      LigneBilan ligne;
      ligne.id = entier(cle(e, "id"));
      ligne.nom = texte_lu(cle(e, "nom"), coupes);
      ligne.type = texte_lu(cle(e, "type"), coupes);
      ligne.etat = texte_lu(cle(e, "etat"), coupes);
      ligne.xp_avant = json_vers_reel(cle(e, "xp_avant"));
      ligne.xp_apres = json_vers_reel(cle(e, "xp_apres"));
      ligne.niveau_avant = entier(cle(e, "niveau_avant"), 1);
      ligne.niveau_apres = entier(cle(e, "niveau_apres"), 1);
      b.unites.push_back(std::move(ligne));
    }
  b.pertes = entier(cle(j, "pertes"));
  b.renforts = entier(cle(j, "renforts"));
  b.rapporte = json_vers_reel(cle(j, "rapporte"));
  b.rapporte_detail = ressources_lues(cle(j, "rapporte_detail"));
  b.rations = json_vers_reel(cle(j, "rations"));
  b.fournitures = json_vers_reel(cle(j, "fournitures"));
  b.emplacement_perdu = texte_lu(cle(j, "emplacement_perdu"), coupes);
  b.recup = reel_facultatif(j, "recup");
  b.hommes_perdus = entier(cle(j, "hommes_perdus"));
  b.duree = json_vers_reel(cle(j, "duree"));
  b.abandonnees = entier(cle(j, "abandonnees"));
  if (cle(j, "en_attente").is_number()) b.en_attente = entier(cle(j, "en_attente"));
  b.epaves = entier(cle(j, "epaves"));
  b.perdues = entier(cle(j, "perdues"));
  b.vu = json_vers_booleen(cle(j, "vu"), false);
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
  if (ramenes > 0)
    moteur::avertir(moteur::formater("sauvegarde : %d chiffre(s) du bilan hors des bornes, ramené(s)", ramenes));
  return b;
}

}  // namespace jeu
