#pragma once
// Images PNG (libpng) : écriture d'une Image (1 ou 4 canaux) et lecture en 4 canaux.
#include <optional>
#include <string>

#include "moteur/noyau/image.h"

namespace moteur {

// Écrit l'image ; false (et avertissement) si l'image est vide ou le fichier impossible à écrire.
// Écriture atomique : fichier temporaire dans le même dossier puis renommage.
bool ecrire_png(const Image& image, const std::string& chemin, int compression = 1);
// Lit un PNG en 4 canaux (RGBA 8 bits) ; nul si le fichier manque ou n'est pas un PNG lisible.
ImagePartagee lire_png(const std::string& chemin);

}  // namespace moteur
