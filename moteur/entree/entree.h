#pragma once
// État de l'entrée, construit uniquement à partir des événements acheminés :
// une entrée injectée et une entrée réelle se comportent donc de la même façon.
#include <cstdint>
#include <map>
#include <unordered_set>

#include "moteur/entree/evenements.h"

namespace moteur {

class Entree {
 public:
  void traiter(const Evenement& e);
  void reinitialiser();

  bool touche_enfoncee(std::int32_t touche) const { return _touches.count(touche) != 0; }
  bool physique_enfoncee(std::int32_t physique) const { return _physiques.count(physique) != 0; }
  bool bouton_enfonce(int bouton) const { return (_masque & masque_bouton(bouton)) != 0; }
  int masque_boutons() const { return _masque; }
  glm::vec2 position_souris() const { return _souris; }
  const Modificateurs& modificateurs() const { return _mod; }
  // Doigts posés : indice → position.
  const std::map<int, glm::vec2>& doigts() const { return _doigts; }
  float axe_manette(int manette, int axe) const;
  bool bouton_manette(int manette, int bouton) const;

 private:
  std::unordered_set<std::int32_t> _touches, _physiques;
  int _masque = 0;
  glm::vec2 _souris{0.0f};
  Modificateurs _mod;
  std::map<int, glm::vec2> _doigts;
  std::map<std::pair<int, int>, float> _axes;
  std::map<std::pair<int, int>, bool> _boutons_manette;
};

}  // namespace moteur
