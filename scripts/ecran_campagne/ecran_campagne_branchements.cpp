// Les branchements de la carte des secteurs et des panneaux de l'écran de campagne. En attendant la carte
// hexagonale et le contenu des panneaux, la carte est un panneau d'attente nommé « Carte » et les panneaux
// restent vides : le cadre (démarrage, barre, placement, avis, départs) ne dépend que de ces routines.
// Ce fichier sera remplacé en entier par celui de la carte et des panneaux.
#include <glm/glm.hpp>

#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/ecran_campagne.h"

namespace jeu {

void EcranCampagne::_construire_carte() {
  auto c = std::make_unique<moteur::Panneau>("Carte");
  c->regler_style_perso("panneau", _style(ThemeJeu::FOND, 0));
  c->regler_filtre_souris(moteur::FiltreSouris::passe);
  carte = racine->ajouter(std::move(c));
}

void EcranCampagne::_calculer_centres() { centres.clear(); }

void EcranCampagne::_dessiner_carte() {
  if (moteur::Controle* c = carte.get()) c->redessiner();
}

void EcranCampagne::_construire_panneaux() {}

void EcranCampagne::_maj_rejoindre() {}

void EcranCampagne::_remplir_secteur() {}

void EcranCampagne::_remplir_compagnie() {}

moteur::Tache<> EcranCampagne::montrer_absence() { co_return; }

void EcranCampagne::choisir_secteur(int i) {
  selection = i >= 0 && static_cast<std::size_t>(i) < centres.size() ? i : -1;
  _mise_en_page();
}

glm::vec2 EcranCampagne::point_ecran(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= centres.size() || !carte) return {-1.0f, -1.0f};
  return (carte->position() + centres[static_cast<std::size_t>(i)]) * echelle_ui;
}

double EcranCampagne::part_carte() const {
  if (!carte || !racine) return 0.0;
  const glm::vec2 r = racine->taille();
  const glm::vec2 c = carte->taille();
  return r.x > 0.0f && r.y > 0.0f ? static_cast<double>(c.x * c.y) / static_cast<double>(r.x * r.y) : 0.0;
}

}  // namespace jeu
