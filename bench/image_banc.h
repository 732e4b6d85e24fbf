#pragma once
// Image de la vue mesurée : avec BANC_IMAGES=dossier, le banc écrit « <dossier>/<nom>.png » de la vue
// telle qu'il la mesure (même caméra), pour comparer les images avant et après un changement du rendu.
#include <cstdlib>
#include <string>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"

inline void ecrire_image_banc(moteur::Fenetre& fenetre, moteur::Arbre& arbre, const std::string& nom) {
  const char* dossier = std::getenv("BANC_IMAGES");
  if (!dossier || !*dossier) return;
  auto futur = fenetre.capturer_png_suivante(std::string(dossier) + "/" + nom + ".png");
  arbre.image(1.0 / 60.0);
}
