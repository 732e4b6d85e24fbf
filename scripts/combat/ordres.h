#pragma once
// Ordres de mouvement d'un groupe : chaque ordre devient une route et des champs d'ordre pour chaque
// unité (trajet tracé en formation, aller à un point, tenir une zone, attaquer une unité).
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace jeu {

class Principal;
class Terrain;
class Unite;

class Ordres {
 public:
  Ordres() = delete;

  static constexpr double ECART_LATERAL = 20.0;  // m entre voisins d'un rang
  static constexpr double ECART_RANG = 24.0;     // m entre rangs
  static constexpr double PAS_ECHANTILLON = 12.0;

  // Copie lissée et rééchantillonnée d'un tracé, posée au sol.
  static std::vector<glm::vec3> lisser(const std::vector<glm::vec3>& points, const Terrain& terrain);
  // n places (latéral, arrière) en rangs de trois.
  static std::vector<glm::vec2> places(int n);

  static void trajet(Principal& jeu, const std::vector<Unite*>& unites, const std::vector<glm::vec3>& trace,
                     const std::string& nom_ordre = "trajet");
  static void aller(Principal& jeu, const std::vector<Unite*>& unites, const glm::vec3& point);
  static void tenir(Principal& jeu, const std::vector<Unite*>& unites, const glm::vec3& centre, double rayon);
  static void attaquer(Principal& jeu, const std::vector<Unite*>& unites, Unite* cible);

  // Étapes internes (publiques pour les essais).
  static std::pair<std::vector<Unite*>, std::vector<Unite*>> _separer(const std::vector<Unite*>& unites);
  static std::pair<glm::vec3, glm::vec3> _point_a(const std::vector<glm::vec3>& chemin,
                                                  const std::vector<double>& cumul, double s);
  static std::vector<glm::vec3> _relier(Terrain& terrain, const glm::vec3& depart,
                                        const std::vector<glm::vec3>& echantillons, int genre);
};

}  // namespace jeu
