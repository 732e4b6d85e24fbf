#pragma once
// La plus grande base que la lecture garde entière : chaque collection de la sauvegarde à sa borne
// (moissonneuses, ordres, cases et emplacements perdus, technologies, unités dont les fiches hors du jeu,
// journal, expédition en cours et bilan), chaque texte libre à sa longueur la plus grande. Partagée par
// les essais de la sauvegarde et le banc de son chargement.
#include <string>

#include "moteur/donnees/json.h"
#include "scripts/base/campagne.h"

namespace essais_base {

// Remplit une base neuve (faction « arvel ») jusqu'aux bornes.
inline void remplir_aux_bornes(jeu::Campagne& c) {
  using jeu::Campagne;
  const std::string long_texte(Campagne::TEXTE_MAX, 'x');
  const std::string longue_ligne(Campagne::LIGNE_JOURNAL_MAX, 'j');

  c.moissonneuses.clear();
  int id_moiss = 1;
  for (const auto& type : Campagne::ORDRE_MOISSONNEUSES)
    for (int k = 0; k < Campagne::MOISS_MAX; ++k) {
      jeu::Moissonneuse m;
      m.id = id_moiss++;
      m.type = type;
      m.etat = "aller";
      m.msg = long_texte;
      for (std::size_t p = 0; p < Campagne::CHEMIN_MOISS_MAX; ++p)
        m.chemin.push_back({static_cast<double>(p) - 128.0, 3.25 + static_cast<double>(k)});
      m.pos = m.chemin.front();
      c.moissonneuses.push_back(m);
    }
  c.prochain_moiss = id_moiss;

  c.chantier.clear();
  for (int k = 0; k < Campagne::FILE_MAX; ++k) c.chantier.push_back({"mine", 2, 10.0 + k, 40.0});
  c.production.clear();
  for (int k = 0; k < Campagne::PROD_MAX; ++k) c.production.push_back({"vehicule", "furet", 0, 5.0 + k, 20.0});
  c.technologies.clear();
  for (const auto& [id, r] : Campagne::RECHERCHES) c.technologies.push_back(id);

  c.unites.clear();
  c.unites_inconnues.clear();
  c.prochain_id = 1;
  const std::size_t connues = Campagne::UNITES_MAX - Campagne::INCONNUES_MAX;
  for (std::size_t k = 0; k < connues; ++k) {
    jeu::FicheUnite& u = c._nouvelle_unite(k % 2 ? "furet" : "bastion", 123.456789 + static_cast<double>(k));
    // Autant d'unités abandonnées sur la carte qu'une expédition en emmène, après celles de l'expédition.
    if (k >= Campagne::EXPEDITION_MAX && k < 2 * Campagne::EXPEDITION_MAX) {
      u.etat = "abandonnee";
      u.abandon = jeu::Abandon{-321.123456, 654.654321, 0.5, 2e9, long_texte};
    }
  }
  for (std::size_t k = 0; k < Campagne::INCONNUES_MAX; ++k) {
    moteur::Json e = {{"id", c.prochain_id++}, {"type", "soucoupe"}, {"etat", "pret"}, {"xp", 1.5}};
    e["note"] = std::string(Campagne::FICHE_INCONNUE_MAX - moteur::json_compact(e).size() - 10, 'n');
    c.unites_inconnues.push_back(e);
  }
  // Grille pleine, emplacements perdus à leur nombre le plus grand.
  int prochaine = 1;
  for (const auto& cat : Campagne::CATEGORIES) {
    auto& cases = c.grille[cat.id];
    cases.assign(static_cast<std::size_t>(c.places_max(cat.id)), 0);
    for (int& v : cases) v = prochaine++;
    c.perdus[cat.id].assign(static_cast<std::size_t>(c.places_max(cat.id)), 359.123456789);
  }

  c.journal.assign(Campagne::JOURNAL_MAX, longue_ligne);

  // Une expédition en cours (fermée au chargement) et un bilan, chaque liste à sa borne.
  jeu::Expedition& e = c.expedition;
  e = {};
  e.active = true;
  e.carte = long_texte;
  for (std::size_t k = 0; k < Campagne::EXPEDITION_MAX; ++k) {
    const int id = c.unites[k].id;
    c.unites[k].etat = "engagee";
    for (auto* l : {&e.ids, &e.renforts, &e.recuperables, &e.pousses, &e.perdus_en_route, &e.epaves_arrivees})
      l->push_back(id);
    e.xp_depart[std::to_string(id)] = 12.345678;
    e.epaves_info[std::to_string(id)] = {1.25, 2.5};
    jeu::SortUnite s;
    s.sort = "rentree";
    s.xp = 4.125;
    s.vivant = true;
    s.x = 12.5;
    s.z = -40.25;
    s.pv = 0.75;
    e.sur_carte[std::to_string(id)] = s;
  }
  e.en_route["furet"] = std::vector<int>(Campagne::EXPEDITION_MAX, 1);
  jeu::Bilan& b = c.dernier_bilan;
  b = {};
  b.resultat = "victoire";
  for (std::size_t k = 0; k < Campagne::EXPEDITION_MAX; ++k)
    b.unites.push_back({static_cast<int>(k + 1), long_texte, "furet", "rentree", 10.5, 70.25, 1, 2});
  b.raison = std::string(Campagne::LIGNE_JOURNAL_MAX, 'r');
}

}  // namespace essais_base
