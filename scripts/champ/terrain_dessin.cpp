#include "scripts/champ/terrain_dessin.h"

#include "scripts/champ/terrain.h"

namespace jeu {

void TerrainDessin::brancher(Terrain& t) {}
TerrainDessin::TerrainDessin(Terrain& t) : Noeud("Dessin"), terrain(t) {}
void SolMorcele::choisir_niveaux(const glm::vec3&) {}
void SolMorcele::traiter(double) {}

}  // namespace jeu
