#pragma once
// Recherche de chemin A* sur un graphe de points au sol (x, z) reliés par des liens.
//
// Un pas d'un point à un voisin coûte leur distance multipliée par le poids du point où l'on entre.
// L'estimation est la distance à vol d'oiseau multipliée par le plus petit poids du graphe (elle ne
// surestime donc jamais). Un point désactivé n'est jamais traversé, ni pris comme départ ou arrivée.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace moteur {

class AEtoileGraphe {
 public:
  // Ajoute le point (identifiant positif ou nul). Un identifiant déjà présent est déplacé et repesé, ses liens
  // sont gardés. Identifiant négatif ou poids négatif ou non fini : refusé avec un avertissement.
  void ajouter_point(int id, glm::vec2 position, float poids = 1.0f);
  // Retire le point et tous ses liens ; faux quand il n'existe pas.
  bool retirer_point(int id);
  bool a_point(int id) const { return _indices.count(id) != 0; }
  std::size_t nombre_points() const { return _indices.size(); }
  // Identifiants dans l'ordre croissant.
  std::vector<int> points() const;
  void vider();

  // Point inconnu : (0, 0) et poids 1.
  glm::vec2 position(int id) const;
  void regler_position(int id, glm::vec2 position);
  float poids(int id) const;
  void regler_poids(int id, float poids);
  void regler_desactive(int id, bool desactive);
  bool desactive(int id) const;

  // Lien de a vers b, et de b vers a quand `deux_sens`. Point inconnu ou a == b : pas de lien.
  void relier(int a, int b, bool deux_sens = true);
  // Retire le lien de a vers b, et celui de b vers a quand `deux_sens`.
  void delier(int a, int b, bool deux_sens = true);
  // Vrai quand on peut aller de a à b par un lien direct.
  bool relies(int a, int b) const;
  // Voisins atteignables depuis le point par un lien, dans l'ordre croissant.
  std::vector<int> voisins(int id) const;

  // Point le plus proche de la position (à égalité, le plus petit identifiant) ; -1 quand il n'y en a aucun.
  // Les points désactivés ne comptent que sur demande.
  int point_proche(glm::vec2 position, bool avec_desactives = false) const;

  // Identifiants du départ à l'arrivée, tous deux compris ; de == a donne ce seul point. Liste vide quand
  // l'arrivée est injoignable, qu'un des deux points est désactivé ou inconnu.
  std::vector<int> chemin_ids(int de, int a);
  // Positions des points du même chemin.
  std::vector<glm::vec2> chemin_points(int de, int a);

  // Points développés par la dernière recherche.
  std::size_t noeuds_developpes() const { return _developpes; }

 private:
  struct Point {
    int id = -1;
    glm::vec2 position{0.0f};
    float poids = 1.0f;
    bool desactive = false;
    bool existe = false;
    std::vector<std::int32_t> sorties;  // rangs des voisins
  };
  struct Etat {
    std::uint32_t generation = 0;
    bool ferme = false;
    float g = 0.0f;
    std::int32_t parent = -1;
  };
  struct Entree {
    float f;
    float h;
    std::int32_t rang;
  };

  std::int32_t rang(int id) const;
  bool chercher(int de, int a, std::vector<std::int32_t>& rangs);
  float poids_minimal();

  std::vector<Point> _points;
  std::vector<std::int32_t> _libres;
  std::unordered_map<int, std::int32_t> _indices;
  std::vector<Etat> _etats;
  std::vector<Entree> _tas;
  std::vector<std::int32_t> _rangs;
  std::uint32_t _generation = 0;
  std::size_t _developpes = 0;
  float _poids_minimal = 1.0f;
  bool _poids_a_jour = true;
};

}  // namespace moteur
