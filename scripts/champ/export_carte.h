#pragma once
// Outil d'export de la carte : construit la petite carte comme une bataille, l'échantillonne,
// l'écrit en un fichier JSON compact et quitte.
#include <string>

#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"

namespace jeu {

class Terrain;
struct Pont;

class ExportCarte : public moteur::Noeud {
 public:
  ExportCarte();

  // La carte d'un terrain construit, clés dans l'ordre du fichier.
  static moteur::Json carte(const Terrain& t);
  // Le pont écrit en un texte : ses cinq clés dans l'ordre, les points entre parenthèses.
  static std::string texte_pont(const Pont& p);
  // Chemin de sortie : la valeur de « --sortie » telle quelle, sinon « carte.json » chez l'utilisateur.
  static std::string chemin_sortie();
  // Construit, écrit et résume ; rend le code de sortie du programme (0 : écrit).
  int exporter();

 protected:
  void traiter(double delta) override;

 private:
  bool _fait = false;
};

}  // namespace jeu
