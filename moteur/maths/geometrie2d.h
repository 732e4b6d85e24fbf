#pragma once
// Géométrie plane : polygones, segments, polylignes (points (x, y) ou (x, z) au sol).
#include <vector>

#include <glm/glm.hpp>

namespace moteur {

// Règle pair-impair : vrai quand le point est à l'intérieur (convexe ou non). Moins de 3 sommets : faux.
bool point_dans_polygone(glm::vec2 p, const std::vector<glm::vec2>& polygone);

// Vrai quand les segments [a, b] et [c, d] ont un point commun (extrémités comprises). Segments parallèles
// disjoints : faux ; colinéaires qui se chevauchent : vrai, le point rendu étant celui du chevauchement le
// plus proche de a. `point` reçoit le point commun quand il n'est pas nul.
bool intersection_segments(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec2* point = nullptr);

// Point du segment [a, b] le plus proche de p (a quand le segment est réduit à un point).
glm::vec2 point_proche_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
float distance_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
// Distance à la ligne brisée ; un seul point : distance à ce point ; liste vide : l'infini.
float distance_polyligne(glm::vec2 p, const std::vector<glm::vec2>& points);

// Aire par la formule du lacet : positive quand les sommets tournent dans le sens trigonométrique (x vers y).
float aire_signee(const std::vector<glm::vec2>& polygone);
float aire_polygone(const std::vector<glm::vec2>& polygone);

}  // namespace moteur
