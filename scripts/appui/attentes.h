#pragma once
// Les actions qui attendent un point de la carte (champ de mines, appui voisin, tir d'artillerie,
// ouvrage, mission, désignation, orbite, rôdeuse, tir explicite, appui de précision). Ce qui attend est
// un état de l'interface : la `Visee` de `interface/` le tient, avec l'ordre dans lequel un toucher
// sert les attentes et ce que fait chacune du point. La bataille n'en voit que cette porte, par
// `Principal::attentes()` : ses boutons ouvrent et coupent, ses textes lisent. Sans interface, rien
// n'attend.
#include <cstddef>
#include <string>

namespace jeu {

// Le nom d'une attente ; l'ordre de service n'est pas celui-ci, c'est la table de la `Visee`.
enum class Attente : unsigned char {
  mines,         // les robots : le champ du Semeur
  appui_voisin,  // l'appui hors carte du secteur voisin
  artillerie,    // le tir des pièces choisies
  genie,         // un ouvrage, précisé par son nom
  mission,       // une mission de section, précisée par son nom
  designation,   // la désignation des éclaireurs
  orbite,        // l'orbite des aéronefs
  rodeuse,       // la munition rôdeuse
  tir,           // le tir explicite
  appui,         // l'appui de précision de la faction
};
inline constexpr std::size_t NB_ATTENTES = 10;

class PorteAttentes {
 public:
  virtual ~PorteAttentes() = default;
  virtual bool attend(Attente a) const = 0;
  // Ce qui précise une attente ouverte (l'ouvrage, la mission) ; vide si elle est fermée.
  virtual const std::string& precision(Attente a) const = 0;
  // Ce que fait un bouton : ferme les attentes que la table dit incompatibles, puis ouvre celle-ci.
  virtual void armer(Attente a, const std::string& precision = {}) = 0;
  // L'attente seule, ouverte ou fermée, sans toucher aux autres.
  virtual void ouvrir(Attente a, const std::string& precision = {}) = 0;
  virtual void couper(Attente a) = 0;
  // La consigne armée qui attend son tracé ou son point d'arrivée (« patrouille ») ; vide sans. Elle
  // n'attend pas un toucher : le trajet la prend.
  virtual const std::string& consigne() const = 0;
  virtual void armer_consigne(const std::string& c) = 0;
};

}  // namespace jeu
