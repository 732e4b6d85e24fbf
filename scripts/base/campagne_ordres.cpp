// Campagne : ordres de construction, de production, de réparation et de recherche.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace jeu {

using moteur::formater;

namespace {
Quantites multiplie(const Quantites& c, double k) {
  Quantites r;
  for (const auto& [res, q] : c) r.emplace_back(res, std::round(q * k));
  return r;
}
}  // namespace

int Campagne::niveau_vise(const std::string& batiment) const {
  int n = niveau(batiment);
  for (const auto& o : chantier)
    if (o.batiment == batiment) n = std::max(n, o.niveau);
  return n;
}

Quantites Campagne::cout_batiment(const std::string& batiment, int n) const {
  auto it = BATIMENTS.find(batiment);
  if (it == BATIMENTS.end()) return {};
  return multiplie(it->second.cout, n * _mult_faction("cout_batiments"));
}

double Campagne::temps_batiment(const std::string& batiment, int n) const {
  auto it = BATIMENTS.find(batiment);
  return it == BATIMENTS.end() ? 0.0 : it->second.temps * n;
}

Quantites Campagne::cout_vehicule(const std::string& type) const {
  auto it = VEHICULES.find(type);
  if (it == VEHICULES.end()) return {};
  return multiplie(it->second.cout, _mult_faction("cout_unites"));
}

std::string Campagne::accord_vehicule(const std::string& type) {
  // Les véhicules au nom féminin ou pluriel ; les autres s'accordent au masculin singulier.
  static const std::map<std::string, std::string> ACCORDS = {
      {"grive", "e"},       {"sirene", "e"},    {"taupe", "e"},      {"ombres", "es"},    {"combattants", "s"},
      {"fusiliers", "s"},   {"fantassins", "s"}, {"sapeurs", "s"},   {"pionniers", "s"}, {"eclaireurs", "s"},
  };
  const auto it = ACCORDS.find(type);
  return it == ACCORDS.end() ? std::string() : it->second;
}

double Campagne::rythme_atelier() const {
  // Le rythme du pas de l'économie : niveau de l'atelier (au moins 1 pour dire une durée) et faction.
  const int n = std::max(niveau("atelier"), 1);
  return (1.0 + 0.5 * (n - 1)) * _mult_faction("atelier");
}

double Campagne::temps_vehicule(const std::string& type) const {
  auto it = VEHICULES.find(type);
  return it == VEHICULES.end() ? 0.0 : it->second.temps / rythme_atelier();
}

std::vector<std::string> Campagne::vehicules_faction() const { return Factions::d(faction).unites; }

Quantites Campagne::cout_reparation(const std::string& type) const { return multiplie(cout_vehicule(type), 0.5); }

std::string Campagne::refus_construire(const std::string& batiment) const {
  if (!BATIMENTS.count(batiment)) return "introuvable";
  if (est_site(batiment) && std::find(decouverts.begin(), decouverts.end(), batiment) == decouverts.end())
    return "pas encore découvert : prospectez";
  const int n = niveau_vise(batiment) + 1;
  if (n > NIVEAU_MAX) return "niveau maximal";
  if (static_cast<int>(chantier.size()) >= FILE_MAX) return "file du chantier pleine";
  return manque_txt(cout_batiment(batiment, n));
}

std::string Campagne::refus_produire(const std::string& type) const {
  if (niveau("atelier") <= 0) return "atelier à construire";
  if (static_cast<int>(production.size()) >= PROD_MAX) return "file de l'atelier pleine";
  // La liste des fiches est bornée (la sauvegarde ne se lit pas au-delà) : une unité neuve prend la place
  // d'une fiche perdue pour de bon ; sans elles, l'atelier s'arrête.
  std::size_t en_file = 0, perdues = 0;
  for (const auto& o : production)
    if (VEHICULES.count(o.type) && o.genre != "reparation" && o.genre != "moissonneuse") ++en_file;
  for (const auto& u : unites)
    if (_fiche_libre(u)) ++perdues;
  if (unites.size() - perdues + unites_inconnues.size() + en_file >= UNITES_MAX)
    return formater("la base suit déjà %d unités, le plus qu'elle puisse", static_cast<int>(UNITES_MAX));
  const auto liste = vehicules_faction();
  if (!VEHICULES.count(type) || std::find(liste.begin(), liste.end(), type) == liste.end())
    return formater("pas pour la %s", Factions::nom(faction));
  return manque_txt(cout_vehicule(type));
}

std::string Campagne::refus_rechercher(const std::string& id) const {
  auto it = RECHERCHES.find(id);
  if (it == RECHERCHES.end()) return "introuvable";
  if (a_techno(id)) return "déjà connue";
  if (niveau("recherche") <= 0) return "centre de recherche à construire";
  if (recherche) return "une recherche est en cours";
  return manque_txt(it->second.cout);
}

bool Campagne::construire(const std::string& batiment) {
  if (!refus_construire(batiment).empty()) return false;
  const int n = niveau_vise(batiment) + 1;
  payer(cout_batiment(batiment, n));
  const double t = temps_batiment(batiment, n);
  chantier.push_back({batiment, n, t, t});
  noter(formater("Chantier : %s niveau %d (%s)", BATIMENTS.at(batiment).nom, n, duree_txt(t)));
  sauvegarder();
  change.emettre();
  return true;
}

bool Campagne::produire(const std::string& type) {
  if (!refus_produire(type).empty()) return false;
  payer(cout_vehicule(type));
  const FicheVehicule& v = VEHICULES.at(type);
  production.push_back({"vehicule", type, 0, v.temps, v.temps});
  // La durée que le joueur attendra, celle de l'info-bulle : facteur de la faction et niveau compris.
  noter(formater("Atelier : %s en production (%s)", v.nom, duree_txt(temps_vehicule(type))));
  sauvegarder();
  change.emettre();
  return true;
}

bool Campagne::reparer(int id) {
  FicheUnite* u = unite(id);
  if (!u || u->etat != "epave" || !VEHICULES.count(u->type)) return false;
  if (static_cast<int>(production.size()) >= PROD_MAX) return false;
  const Quantites cout = cout_reparation(u->type);
  if (!peut_payer(cout) || niveau("atelier") <= 0) return false;
  payer(cout);
  u->etat = "reparation";
  const double t = VEHICULES.at(u->type).temps * 0.5;
  production.push_back({"reparation", u->type, id, t, t});
  noter(formater("Atelier : réparation de %s (%s)", nom_unite(*u), duree_txt(t / rythme_atelier())));
  sauvegarder();
  change.emettre();
  return true;
}

bool Campagne::rechercher(const std::string& id) {
  if (!refus_rechercher(id).empty()) return false;
  const FicheRecherche& r = RECHERCHES.at(id);
  payer(r.cout);
  recherche = OrdreRecherche{id, r.temps, r.temps};
  noter(formater("Recherche lancée : %s", r.nom));
  sauvegarder();
  change.emettre();
  return true;
}

// --- Fins d'ordres (appelées par le pas de l'économie) ---

void Campagne::_terminer_chantier() {
  const OrdreChantier o = chantier.front();
  chantier.erase(chantier.begin());
  batiments[o.batiment] = o.niveau;
  noter(formater("%s : niveau %d terminé", BATIMENTS.at(o.batiment).nom, o.niveau));
  sauvegarder();
}

void Campagne::_terminer_atelier() {
  const OrdreAtelier o = production.front();
  production.erase(production.begin());
  if (o.genre == "moissonneuse" && MOISSONNEUSES.count(o.type)) {
    const Moissonneuse& m = nouvelle_moiss(o.type);
    noter(formater("Atelier : %s sortie, elle part récolter", nom_moiss(m)));
  } else if (o.genre == "reparation") {
    if (FicheUnite* u = unite(o.id)) {
      u->etat = "pret";
      noter(formater("Atelier : %s réparé%s", nom_unite(*u), accord_vehicule(u->type)));
    }
  } else if (VEHICULES.count(o.type)) {
    const FicheUnite& u = _nouvelle_unite(o.type);
    noter(formater("Atelier : %s produit%s (en réserve)", nom_unite(u), accord_vehicule(o.type)));
  }
  sauvegarder();
}

void Campagne::_terminer_recherche() {
  const OrdreRecherche o = *recherche;
  recherche.reset();
  if (!a_techno(o.id)) technologies.push_back(o.id);
  noter(formater("Recherche terminée : %s", RECHERCHES.at(o.id).nom));
  sauvegarder();
}

}  // namespace jeu
