// Les branchements de la carte des secteurs et des panneaux sur le cadre de l'écran de campagne : la carte
// est le composant « Carte » (carte_secteurs.h), le contenu des panneaux vient de panneaux_campagne.h.
#include <glm/glm.hpp>

#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_campagne/panneaux_campagne.h"
#include "scripts/enligne/theatre.h"

namespace jeu {

namespace {
CarteSecteurs* carte_de(const EcranCampagne& e) { return dynamic_cast<CarteSecteurs*>(e.carte.get()); }
}  // namespace

void EcranCampagne::_construire_carte() {
  auto c = std::make_unique<CarteSecteurs>("Carte");
  // Un appui sur la carte choisit le secteur touché ; hors de tout secteur, il ferme le panneau du secteur.
  c->secteur_touche.connecter(this, [this](int i) { choisir_secteur(i); });
  carte = racine->ajouter(std::move(c));
}

void EcranCampagne::_calculer_centres() {
  CarteSecteurs* c = carte_de(*this);
  if (!c) return;
  if (Theatre* t = theatre()) c->regler_vue(t->vue);
  c->_calculer_centres();
  centres = c->centres;
  rayon = c->rayon;
}

// La carte ne se redessine que si ce qu'elle montre a changé (vue, taille, sélection) : au repos, rien ne bouge.
void EcranCampagne::_dessiner_carte() {
  if (CarteSecteurs* c = carte_de(*this)) c->regler_selection(selection);
}

void EcranCampagne::_construire_panneaux() {
  // « Je m'absente » (barre du bas) : le cadre montre le formulaire, qui prend ici les choix de la compagnie.
  if (moteur::Bouton* b = btn_absent.get())
    b->presse.connecter(this, [this] { PanneauxCampagne::ouvrir_absent(*this); });
}

void EcranCampagne::_maj_rejoindre() { PanneauxCampagne::maj_rejoindre(*this); }

void EcranCampagne::_remplir_secteur() { PanneauxCampagne::remplir_secteur(*this); }

void EcranCampagne::_remplir_compagnie() { PanneauxCampagne::remplir_compagnie(*this); }

moteur::Tache<> EcranCampagne::montrer_absence() { co_await PanneauxCampagne::montrer_absence(this); }

void EcranCampagne::choisir_secteur(int i) {
  selection = i >= 0 ? i : -1;
  if (CarteSecteurs* c = carte_de(*this)) c->regler_selection(selection);
  if (selection >= 0)
    _remplir_secteur();
  else if (panneau_secteur)
    panneau_secteur->cacher();
  _mise_en_page();
}

glm::vec2 EcranCampagne::point_ecran(int i) const {
  const CarteSecteurs* c = carte_de(*this);
  return c ? c->point_ecran(i) : glm::vec2(0.0f);
}

double EcranCampagne::part_carte() const {
  if (!racine) return 0.0;
  std::vector<moteur::Rect2D> couvertes;
  for (const moteur::Controle* p :
       {static_cast<const moteur::Controle*>(info.get()), static_cast<const moteur::Controle*>(barre.get()),
        static_cast<const moteur::Controle*>(panneau_secteur.get()),
        static_cast<const moteur::Controle*>(panneau_compagnie.get()),
        static_cast<const moteur::Controle*>(panneau_alliance.get()),
        static_cast<const moteur::Controle*>(panneau_absence.get()),
        static_cast<const moteur::Controle*>(panneau_rejoindre.get()),
        static_cast<const moteur::Controle*>(panneau_absent.get())})
    if (p && p->visible()) couvertes.push_back(p->rect());
  return part_libre(couvertes, racine->taille());
}

}  // namespace jeu
