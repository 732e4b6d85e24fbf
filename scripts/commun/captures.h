#pragma once
// Porte des captures : ce que le programme branche sur l'arbre quand une fenêtre existe (image rendue
// écrite en PNG après le prochain dessin, taille de la fenêtre). Le jeu ne lie pas l'affichage : sans
// porte, il n'y a simplement pas d'image à prendre.
#include <string>

#include <glm/vec2.hpp>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/noyau/tache.h"

namespace jeu {

class PorteCaptures : public moteur::ExtensionArbre {
 public:
  // Écrit l'image de la vue principale après le prochain dessin ; le futur dit si le fichier est écrit.
  virtual moteur::Futur<bool> png_suivante(const std::string& chemin) = 0;
  // L'image de la vue principale après le prochain dessin (nulle quand la porte ne sait pas la rendre).
  virtual moteur::Futur<moteur::ImagePartagee> image_suivante() {
    moteur::Futur<moteur::ImagePartagee> f;
    f.definir(nullptr);
    return f;
  }
  // Taille de la fenêtre en points.
  virtual glm::ivec2 taille_fenetre() const = 0;

  static PorteCaptures* de(const moteur::Arbre& a) { return a.extension<PorteCaptures>(); }
};

// Le dossier des captures : la valeur de « --captures » (un « ~ » en tête devient HOME), sinon
// « captures » à côté du dossier des données du programme ; toujours un chemin absolu.
std::string dossier_captures();

// Un nom de fichier que le programme forme lui-même (pas de dossier, pas de « .. ») : seul ce genre de
// nom est écrit dans le dossier des captures.
bool nom_capture_sur(const std::string& nom);

}  // namespace jeu
