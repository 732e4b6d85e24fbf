/*
 * Turns each kind of input into an Evenement and folds a stream of them into the state that the
 * rest of the engine can query. Each factory fills only the fields its kind uses, leaving the
 * others at their defaults, and traiter reads the type to know which of those fields are
 * meaningful. State changes only through traiter or reinitialiser, so events must be passed in the
 * order they happened for the held keys, buttons and fingers to be right.
 */
#include "moteur/entree/entree.h"

namespace moteur {

Evenement Evenement::clavier(std::int32_t t, bool enfonce, std::int32_t physique, Modificateurs m) {
  Evenement e;
  e.type = TypeEvenement::touche;
  e.touche = t;
  e.touche_physique = physique;
  e.enfonce = enfonce;
  e.mod = m;
  return e;
}
// The caller must supply the mask as it stands after the event, since it is not derived from the
// button here. A middle press with nothing else held is bouton 3 with masque 4 (1 << 2).
Evenement Evenement::clic(glm::vec2 pos, int bouton, bool enfonce, int masque, Modificateurs m, bool dc) {
  Evenement e;
  e.type = TypeEvenement::bouton_souris;
  e.position = pos;
  e.bouton = bouton;
  e.enfonce = enfonce;
  e.masque = masque;
  e.mod = m;
  e.double_clic = dc;
  return e;
}
Evenement Evenement::mouvement(glm::vec2 pos, glm::vec2 relatif, int masque, Modificateurs m) {
  Evenement e;
  e.type = TypeEvenement::mouvement_souris;
  e.position = pos;
  e.relatif = relatif;
  e.masque = masque;
  e.mod = m;
  return e;
}
Evenement Evenement::roulette(glm::vec2 pos, glm::vec2 delta, Modificateurs m) {
  Evenement e;
  e.type = TypeEvenement::molette;
  e.position = pos;
  e.molette = delta;
  e.mod = m;
  return e;
}
Evenement Evenement::doigt_pose(int doigt, glm::vec2 pos, bool enfonce) {
  Evenement e;
  e.type = TypeEvenement::toucher;
  e.doigt = doigt;
  e.position = pos;
  e.enfonce = enfonce;
  return e;
}
Evenement Evenement::doigt_glisse(int doigt, glm::vec2 pos, glm::vec2 relatif) {
  Evenement e;
  e.type = TypeEvenement::glisser;
  e.doigt = doigt;
  e.position = pos;
  e.relatif = relatif;
  return e;
}
Evenement Evenement::saisie(std::string texte) {
  Evenement e;
  e.type = TypeEvenement::texte;
  e.texte = std::move(texte);
  return e;
}
Evenement Evenement::de_fenetre(EvenementFenetre quoi, glm::ivec2 taille) {
  Evenement e;
  e.type = TypeEvenement::fenetre;
  e.fenetre = quoi;
  e.taille = taille;
  return e;
}

void Entree::traiter(const Evenement& e) {
  switch (e.type) {
    case TypeEvenement::touche:
      _mod = e.mod;
      if (e.enfonce) {
        // Code 0 stands for no key, as when clavier is called without a physical code, so it never
        // enters the sets. A repeated press inserts nothing new, and a single release is therefore
        // enough.
        if (e.touche) _touches.insert(e.touche);
        if (e.touche_physique) _physiques.insert(e.touche_physique);
      } else {
        if (e.touche) _touches.erase(e.touche);
        if (e.touche_physique) _physiques.erase(e.touche_physique);
      }
      break;
    case TypeEvenement::bouton_souris:
    case TypeEvenement::mouvement_souris:
      _souris = e.position;
      // The whole mask is replaced; bouton and enfonce are not consulted. With left and right held
      // (3), releasing left must arrive with masque 2 for right to stay down.
      _masque = e.masque;
      _mod = e.mod;
      break;
    case TypeEvenement::molette:
      // Only the position is taken: roulette leaves masque at 0, so copying it would release
      // buttons still held.
      _souris = e.position;
      break;
    case TypeEvenement::toucher:
      if (e.enfonce)
        _doigts[e.doigt] = e.position;
      else
        _doigts.erase(e.doigt);
      break;
    case TypeEvenement::glisser:
      // Indexing also adds a finger that had no earlier press event, so it counts as down until
      // its release.
      _doigts[e.doigt] = e.position;
      break;
    case TypeEvenement::bouton_manette:
      _boutons_manette[{e.manette, e.bouton_manette}] = e.enfonce;
      break;
    case TypeEvenement::axe_manette:
      _axes[{e.manette, e.axe}] = e.valeur;
      break;
    case TypeEvenement::fenetre:
      // La perte du focus relâche tout : aucune touche ne reste collée.
      if (e.fenetre == EvenementFenetre::focus_perdu) {
        _touches.clear();
        _physiques.clear();
        _masque = 0;
        _mod = {};
      }
      break;
    case TypeEvenement::texte:
      break;
  }
}

// Unlike a focus loss, this also forgets the fingers, the gamepad state and the pointer position.
void Entree::reinitialiser() { *this = Entree(); }

float Entree::axe_manette(int manette, int axe) const {
  auto it = _axes.find({manette, axe});
  return it == _axes.end() ? 0.0f : it->second;
}
bool Entree::bouton_manette(int manette, int bouton) const {
  auto it = _boutons_manette.find({manette, bouton});
  // A released button stays in the map as false, so finding the entry is not enough.
  return it != _boutons_manette.end() && it->second;
}

}  // namespace moteur
