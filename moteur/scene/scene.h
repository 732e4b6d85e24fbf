#pragma once
// Noeuds de la scène 3D : instances de maillage, maillages multiples, lumières, bandes de lignes.
// Ils se créent, changent et se détruisent sans contexte GL ; le rendu crée les objets GPU à la
// demande et les libère quand l'objet en mémoire disparaît.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"

namespace moteur {

// Ce que le rendu dessine d'un noeud maillé, simple ou multiple : son matériau (nul : un matériau
// standard qui prend la couleur des sommets), son ombre et son rang. Chaque noeud est éliminé hors du
// champ par ses bornes.
class InstanceDessinee : public Noeud3D {
 public:
  MateriauPartage materiau;
  bool projette_ombre = true;
  // Rang dans la passe opaque : les rangs faibles d'abord, chacun du plus proche au plus lointain.
  // Les grands occultants (le sol) passent après les petits objets posés dessus et avant ce qu'ils
  // cachent (l'eau sous les rives) : le test de profondeur épargne alors le calcul des pixels cachés.
  int rang_opaque = 0;
  // Variante du programme de surface du matériau pour ce seul noeud : un nom défini (#define) avant le
  // programme. Le même matériau (mêmes paramètres) sert alors deux programmes compilés, dont chacun ne
  // paie que sa branche (le rendu logiciel exécute les deux côtés d'un « if »).
  std::string variante_programme;

 protected:
  InstanceDessinee(std::string nom, MateriauPartage mat) : Noeud3D(std::move(nom)), materiau(std::move(mat)) {}
};

// Maillage placé par la transformation du noeud.
class InstanceMaillage : public InstanceDessinee {
 public:
  explicit InstanceMaillage(MaillagePartage m = nullptr, MateriauPartage mat = nullptr,
                            std::string nom = "InstanceMaillage")
      : InstanceDessinee(std::move(nom), std::move(mat)), maillage(std::move(m)) {}

  MaillagePartage maillage;
  // Plage de distance (caméra → centre des bornes) où le noeud est dessiné, ombres comprises :
  // deux noeuds aux plages contiguës font un niveau de détail (0 pour distance_max : sans limite).
  float distance_min = 0.0f;
  float distance_max = 0.0f;

  // Valeurs propres à ce noeud pour les paramètres d'un matériau programmable partagé : elles
  // remplacent celles du matériau pour ce seul noeud.
  void regler_parametre_instance(std::string_view nom, ValeurParametre v) {
    _parametres.insert_or_assign(std::string(nom), std::move(v));
  }
  const ValeurParametre* parametre_instance(std::string_view nom) const;
  const Parametres& parametres_instance() const { return _parametres; }

 private:
  Parametres _parametres;
};

// Maillage multiple (MaillageMulti) placé par la transformation du noeud.
class InstanceMulti : public InstanceDessinee {
 public:
  explicit InstanceMulti(MaillageMultiPartage m = nullptr, MateriauPartage mat = nullptr,
                         std::string nom = "InstanceMulti")
      : InstanceDessinee(std::move(nom), std::move(mat)), multi(std::move(m)) {}
  MaillageMultiPartage multi;
  // Niveau de détail par groupe (MaillageMulti::regler_cote_groupes) : un groupe dont le centre est
  // à plus de distance_loin de la caméra est dessiné avec maillage_loin (ombres comprises), une
  // version simplifiée qui tient dans les bornes du maillage proche. Nul ou 0 : toujours le proche.
  MaillagePartage maillage_loin;
  float distance_loin = 0.0f;
  // Un groupe dont le centre est à plus de distance_max de la caméra n'est pas dessiné (ombres
  // comprises) : au-delà, ses instances ne font plus qu'un pixel. 0 : toujours dessiné.
  float distance_max = 0.0f;
};

// Soleil : lumière directionnelle qui éclaire vers l'avant (-z) du noeud. Ombres orthographiques
// couvrant la vue jusqu'à distance_ombre (modifiable à chaque image) ; flou en texels.
class LumiereSoleil : public Noeud3D {
 public:
  explicit LumiereSoleil(std::string nom = "LumiereSoleil") : Noeud3D(std::move(nom)) {}
  glm::vec3 couleur{1.0f};  // sRGB
  float energie = 1.0f;
  bool ombres = false;
  float distance_ombre = 200.0f;
  float flou_ombre = 1.0f;
  // Direction de la lumière (vers où elle va), globale.
  glm::vec3 direction() const { return avant_global(); }
};

// Lumière ponctuelle : décroît jusqu'à zéro à la portée.
class LumierePoint : public Noeud3D {
 public:
  explicit LumierePoint(std::string nom = "LumierePoint") : Noeud3D(std::move(nom)) {}
  glm::vec3 couleur{1.0f};
  float energie = 1.0f;
  float portee = 5.0f;
};

// Bande de lignes sans éclairage ni ombre, dessinée seulement à moins de distance_max de la caméra
// (0 : toujours). Les points sont dans le repère du noeud.
class LigneBande : public Noeud3D {
 public:
  explicit LigneBande(std::string nom = "LigneBande") : Noeud3D(std::move(nom)) {}
  void regler_points(std::vector<glm::vec3> points, std::vector<glm::vec4> couleurs = {});
  const std::vector<glm::vec3>& points() const { return _points; }
  const std::vector<glm::vec4>& couleurs() const { return _couleurs; }
  glm::vec4 couleur{1.0f};  // sRGB, multiplie la couleur de chaque point
  float distance_max = 0.0f;
  bool sans_test_profondeur = false;
  const Bornes& bornes() const { return _bornes; }
  std::uint64_t version() const { return _version; }

 private:
  std::vector<glm::vec3> _points;
  std::vector<glm::vec4> _couleurs;
  Bornes _bornes;
  std::uint64_t _version = 1;
};

}  // namespace moteur
