#pragma once
// Consignes permanentes des unités (tenir, patrouiller, escorter, se replier) et seuils de repli.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Principal;
class Unite;

// Groupe d'unités qui partagent un seuil de repli.
struct GroupeRepli {
  std::vector<moteur::LienTenu<Unite>> unites;  // vides une fois l'unité libérée
  double pv_ref = 0.0;                      // somme des points de vie quand le seuil a été posé
  double seuil = 0.0;
  bool declenche = false;  // une seule fois
  int camp = 0;
};

class Consignes : public ComposantBataille {
 public:
  Consignes();

  static constexpr double PERIODE = 0.5;
  static constexpr double RAYON_TENIR = 90.0;
  static constexpr double PAUSE_PATROUILLE = 4.0;
  static constexpr double ALERTE_PATROUILLE = 300.0;
  static constexpr double ALERTE_ESCORTE = 280.0;
  // Seuils de repli, parcourus dans cet ordre.
  static constexpr std::array<double, 4> SEUILS{0.0, 0.25, 0.5, 0.75};

  std::vector<moteur::PartTenue<GroupeRepli>> groupes_repli;
  // Consignes suivies par camp (le robot d'essai les coupe) ; les seuils jouent quoi qu'il en soit.
  std::array<bool, 2> actif{true, true};

  // Tenir autour du centre (sans centre : celui du groupe).
  void tenir(const std::vector<Unite*>& unites, std::optional<glm::vec3> centre = std::nullopt,
             double rayon = RAYON_TENIR);
  virtual void patrouiller(const std::vector<Unite*>& unites, glm::vec3 a, glm::vec3 b);
  void escorter(const std::vector<Unite*>& unites);
  // Donne le seuil aux unités et, au-dessus de 0, en fait un groupe de repli.
  void seuil(const std::vector<Unite*>& unites, double s);
  // Passe les unités au seuil qui suit celui de la première, et le rend.
  double seuil_suivant(const std::vector<Unite*>& unites);
  // Efface la consigne des unités (seuils et mouvement en cours gardés).
  void effacer(const std::vector<Unite*>& unites);

  // L'unité du camp adverse de `camp`, vivante, vue par `camp`, au sol et hors structures, la plus
  // proche de `p` à moins de `r` (au sol) ; à égalité la première de la liste. Avec `convoi`, les
  // seuls camions de convoi.
  static Unite* ennemi_vu(Principal& jeu, int camp, const glm::vec3& p, double r, bool convoi = false);

  // Un passage : la consigne d'une unité, les seuils de tous les groupes.
  void _executer(Unite& u);
  void _verifier_replis();
  // Groupes de repli sans plus aucun membre vivant : oubliés.
  void _oublier_vides();
  // Point de patrouille courant de l'unité (bout visé plus son décalage, libre, au sol).
  glm::vec3 _point_patrouille(const Unite& u) const;

 protected:
  void tic(double pas) override;

 private:
  double _t = PERIODE;
  void _aller(Unite& u, const glm::vec3& p) const;
  static void _retour_poste(Unite& u);
  glm::vec3 _au_sol_libre(glm::vec3 p) const;
};

}  // namespace jeu
