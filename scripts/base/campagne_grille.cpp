// Campagne : grille de la compagnie, réserve, emplacements perdus et niveaux d'expérience.
#include <algorithm>

#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace jeu {

using moteur::formater;

int Campagne::places_max(const std::string& cat) const {
  const FicheCategorie* c = categorie(cat);
  if (!c) return 0;
  const auto& bonus = Factions::d(faction).places;
  auto it = bonus.find(cat);
  return std::max(c->places + (it == bonus.end() ? 0 : it->second), 0);
}

int Campagne::places(const std::string& cat) const {
  auto it = perdus.find(cat);
  const int n = it == perdus.end() ? 0 : static_cast<int>(it->second.size());
  return std::max(places_max(cat) - n, 0);
}

bool Campagne::placer(int id, int index) {
  const FicheUnite* u = unite(id);
  if (!u || u->etat != "pret" || dans_grille(id) || expedition_en_cours()) return false;
  auto v = VEHICULES.find(u->type);
  if (v == VEHICULES.end() || !categorie(v->second.categorie)) return false;
  const std::string& cat = v->second.categorie;
  std::vector<int>& cases = grille[cat];
  const int utiles = places(cat);
  if (index >= 0) {
    if (index >= utiles || index >= static_cast<int>(cases.size()) || cases[index] != 0) return false;
  } else {
    auto libre = std::find(cases.begin(), cases.end(), 0);
    if (libre == cases.end()) return false;
    index = static_cast<int>(libre - cases.begin());
    if (index >= utiles) return false;
  }
  cases[index] = id;
  change.emettre();
  return true;
}

bool Campagne::retirer_de_grille(int id) {
  if (expedition_en_cours() || !dans_grille(id)) return false;
  retirer_de_grille_force(id);
  change.emettre();
  return true;
}

void Campagne::_ajuster_grille() {
  for (auto& [cat, cases] : grille) {
    const int utiles = places(cat);
    for (int i = utiles; i < static_cast<int>(cases.size()); ++i) cases[i] = 0;
  }
}

void Campagne::_ranger_grille() {
  std::vector<int> a_replacer;
  for (const auto& c : CATEGORIES) {
    perdus[c.id];
    if (!grille.count(c.id)) grille[c.id] = std::vector<int>(static_cast<std::size_t>(places_max(c.id)), 0);
  }
  for (auto it = grille.begin(); it != grille.end();) {
    if (categorie(it->first)) {
      ++it;
      continue;
    }
    for (int id : it->second)
      if (id > 0) a_replacer.push_back(id);
    it = grille.erase(it);
  }
  for (const auto& c : CATEGORIES) {
    for (int& id : grille[c.id]) {
      if (id == 0) continue;
      const FicheUnite* u = unite(id);
      auto v = u ? VEHICULES.find(u->type) : VEHICULES.end();
      if (!u || v == VEHICULES.end()) {
        id = 0;
      } else if (v->second.categorie != c.id) {
        a_replacer.push_back(id);
        id = 0;
      }
    }
  }
  for (int id : a_replacer) {
    const FicheUnite* u = unite(id);
    auto v = u ? VEHICULES.find(u->type) : VEHICULES.end();
    if (v == VEHICULES.end() || dans_grille(id)) continue;
    std::vector<int>& cases = grille[v->second.categorie];
    auto libre = std::find(cases.begin(), cases.end(), 0);
    if (libre != cases.end() && libre - cases.begin() < places(v->second.categorie)) *libre = id;
  }
}

std::string Campagne::refus_reconstituer(const std::string& moyen) const {
  if (nb_perdus() == 0) return "aucun emplacement perdu";
  const FicheConfort& c = CONFORT.at("reconstitution");
  if (moyen == "lingots") {
    if (lingots_test < c.prix_lingots) return formater("Lingots insuffisants (%d pour %d)", lingots_test, c.prix_lingots);
    return "";
  }
  if (moyen == "matieres") {
    if (!peut_payer(c.prix_matieres)) return formater("matières insuffisantes (%s)", cout_txt(c.prix_matieres));
    return "";
  }
  if (moyen == "lingots_serveur") return "";
  return "moyen de paiement inconnu";
}

std::string Campagne::reconstituer(const std::string& moyen) {
  const std::string refus = refus_reconstituer(moyen);
  if (!refus.empty()) return refus;
  const FicheConfort& c = CONFORT.at("reconstitution");
  std::string paye;
  if (moyen == "lingots") {
    lingots_test -= c.prix_lingots;
    paye = formater("%d Lingots de test", c.prix_lingots);
  } else if (moyen == "matieres") {
    payer(c.prix_matieres);
    paye = cout_txt(c.prix_matieres);
  } else {
    paye = formater("%d Lingots débités par le serveur", c.prix_lingots);
  }
  for (auto& [cat, l] : perdus) l.clear();
  noter(formater("Option de confort : Doctrine de reconstitution (payée %s), emplacements rendus", paye));
  sauvegarder();
  change.emettre();
  return "";
}

}  // namespace jeu
