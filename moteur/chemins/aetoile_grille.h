#pragma once
// Recherche de chemin A* sur une grille pondérée à cases bloquées.
//
// Huit voisins ; un pas diagonal n'est permis que si aucune des deux cases orthogonales qu'il longe n'est
// bloquée ; un pas coûte la distance octile (1 droit, √2 en diagonale) multipliée par le poids de la case
// où l'on entre ; l'estimation vers le but est la distance octile en cases, sans poids (les poids sont donc
// supposés au moins égaux à 1 pour que le chemin soit le plus court). Les cases bloquées changent à tout
// moment. Aucune allocation pendant une recherche : tout est dimensionné une fois par dimensionner(), les
// états des cases sont datés par un numéro de recherche au lieu d'être remis à zéro.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace moteur {

class AEtoileGrille {
 public:
  // Grille de largeur × hauteur cases, toutes libres, de poids 1. Dimensions négatives : grille vide.
  void dimensionner(int largeur, int hauteur);

  int largeur() const { return _largeur; }
  int hauteur() const { return _hauteur; }
  bool dans(glm::ivec2 c) const { return c.x >= 0 && c.y >= 0 && c.x < _largeur && c.y < _hauteur; }

  // Hors de la grille : sans effet.
  void regler_bloque(glm::ivec2 c, bool b);
  // Vrai hors de la grille.
  bool bloque(glm::ivec2 c) const { return !dans(c) || _bloque[indice(c)] != 0; }
  // Facteur de coût pour entrer dans la case ; un poids négatif, nul ou non fini est refusé (avertissement).
  // Le poids d'une case est gardé quand elle est bloquée puis libérée.
  void regler_poids(glm::ivec2 c, float poids);
  // 1 hors de la grille.
  float poids(glm::ivec2 c) const { return dans(c) ? _poids[indice(c)] : 1.0f; }

  // Cases du départ à l'arrivée, toutes deux comprises ; départ == arrivée donne cette seule case.
  // Le départ n'est que quitté : il peut être bloqué. Arrivée injoignable (ou bloquée) : liste vide, ou avec
  // `partiel` le chemin vers la case atteinte de plus petite estimation (à égalité, de plus petit coût
  // depuis le départ). Départ ou arrivée hors de la grille : liste vide.
  std::vector<glm::ivec2> chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel = false);
  // Même recherche dans une liste fournie (sa capacité est réutilisée) ; vrai quand l'arrivée est atteinte.
  bool chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel, std::vector<glm::ivec2>& sortie);

  // Nombre de cases développées (sorties de la file) par la dernière recherche.
  std::size_t noeuds_developpes() const { return _developpes; }

 private:
  struct Etat {
    std::uint32_t generation = 0;
    float g = 0.0f;
    std::int32_t parent = -1;
    std::int32_t place = -1;  // rang dans le tas ; FERME une fois développée
  };
  struct Entree {
    float f;
    float h;
    std::int32_t cellule;
  };
  static constexpr std::int32_t FERME = -1;

  // Les tableaux ont un anneau de cases bloquées autour de la grille : pas de test de bord par voisin.
  std::int32_t indice(glm::ivec2 c) const { return (c.y + 1) * _pas + (c.x + 1); }
  glm::ivec2 cellule(std::int32_t i) const { return {i % _pas - 1, i / _pas - 1}; }
  float estimation(std::int32_t i, glm::ivec2 but) const;

  void empiler(std::int32_t cellule, float f, float h);
  Entree depiler();
  void remonter(std::size_t rang);
  void descendre(std::size_t rang);
  void reconstruire(std::int32_t fin, std::vector<glm::ivec2>& sortie) const;

  int _largeur = 0, _hauteur = 0, _pas = 2;
  std::vector<std::uint8_t> _bloque;
  std::vector<float> _poids;
  std::vector<Etat> _etats;
  std::vector<Entree> _tas;
  std::size_t _taille_tas = 0;
  std::uint32_t _generation = 0;
  std::size_t _developpes = 0;
};

}  // namespace moteur
