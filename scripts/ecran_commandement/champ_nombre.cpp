/*
 * Filters and bounds what the player types, and signals a change of value once. Typed text passes
 * through lire, then _prendre, which compares it with the current value before emitting. The
 * visible text may differ from _valeur during typing; losing the focus writes the value back.
 */
#include "scripts/ecran_commandement/champ_nombre.h"

#include <algorithm>

#include "moteur/entree/evenements.h"

namespace jeu {

// The upper bound is raised to min if needed, because std::clamp requires ordered bounds. The text
// signal is connected last, so writing the initial value does not reach _prendre.
ChampNombre::ChampNombre(std::string nom, std::int64_t min, std::int64_t max, std::int64_t valeur)
    : moteur::ChampTexte(std::move(nom)), _min(min), _max(std::max(min, max)), _valeur(min) {
  regler_mode_focus(moteur::ModeFocus::tout);
  regler_longueur_max(static_cast<int>(std::to_string(_max).size()));
  regler_valeur(valeur);
  texte_change.connecter(this, [this](const std::string& t) { _prendre(lire(t, _min, _max)); });
}

std::int64_t ChampNombre::lire(const std::string& chiffres, std::int64_t min, std::int64_t max) {
  std::int64_t v = 0;
  bool vide = true;
  for (char c : chiffres) {
    if (c < '0' || c > '9') continue;
    vide = false;
    // Au-delà de la borne haute, la suite ne compte plus (et rien ne déborde).
    if (v <= max) v = v * 10 + (c - '0');
  }
  if (vide) return min;
  // With bounds 1 to 500, 99999 stops growing at 999 and gives 500, while 0 gives 1.
  return std::clamp(v, min, max);
}

void ChampNombre::regler_valeur(std::int64_t v) {
  // Set before the text, so that a text signal finds the same value in _prendre and emits nothing.
  _valeur = std::clamp(v, _min, _max);
  regler_texte(std::to_string(_valeur));
}

void ChampNombre::_prendre(std::int64_t v) {
  if (v == _valeur) return;
  _valeur = v;
  valeur_changee.emettre(v);
}

void ChampNombre::entree_gui(moteur::Evenement& e) {
  if (e.type == moteur::TypeEvenement::texte && a_focus()) {
    // Seuls les chiffres entrent.
    std::string chiffres;
    for (char c : e.texte)
      if (c >= '0' && c <= '9') chiffres += c;
    if (chiffres.empty()) {
      accepter(e);
      return;
    }
    // The base class gets a filtered copy: 12a3 enters as 123.
    moteur::Evenement filtre = e;
    filtre.texte = chiffres;
    moteur::ChampTexte::entree_gui(filtre);
    accepter(e);
    return;
  }
  if (e.type == moteur::TypeEvenement::touche && e.enfonce && a_focus() &&
      (e.touche == moteur::touche::HAUT || e.touche == moteur::touche::BAS)) {
    accepter(e);
    // At a bound the clamp gives back the current value, so _prendre stays silent.
    const std::int64_t v = std::clamp(_valeur + (e.touche == moteur::touche::HAUT ? 1 : -1), _min, _max);
    regler_texte(std::to_string(v));
    _prendre(v);
    return;
  }
  // Entrée finit la saisie (le nombre est pris), comme Échap ou un appui ailleurs.
  const bool entree =
      e.type == moteur::TypeEvenement::touche && e.enfonce && a_focus() && e.touche == moteur::touche::ENTREE;
  moteur::ChampTexte::entree_gui(e);
  if (entree) relacher_focus();
}

void ChampNombre::focus_change(bool a) {
  moteur::ChampTexte::focus_change(a);
  // Shows the bounded value again, for instance 1 after the player typed 0 in a field that starts
  // at 1.
  if (!a) regler_texte(std::to_string(_valeur));
}

}  // namespace jeu
