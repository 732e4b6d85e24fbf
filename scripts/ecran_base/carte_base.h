#pragma once
// CarteBase : le paysage 3D autour de la base arrière (relief aplani sous la base, ses routes et ses
// champs, montant vers un rebord aux bords de la carte), les routes du dehors, le bois, les champs de
// ressources et les moissonneuses qui y roulent. Pure présentation : rien de l'économie ne change ici.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/bruit.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "scripts/base/campagne.h"

namespace jeu {

// Ce que la carte montre d'un champ.
struct ChampVu {
  moteur::Lien<moteur::InstanceMaillage> embranchement;  // sa route d'accès
  moteur::Lien<moteur::Noeud3D> racine;                  // « Champ_<id> »
  moteur::Lien<moteur::Noeud3D> tas;                     // « Tas », mis à l'échelle du stock
  std::vector<moteur::Lien<moteur::Noeud3D>> pompes;     // balanciers (pétrole seulement)
  moteur::Lien<moteur::InstanceMaillage> cultures;       // cultures (champs de nourriture)
};

// Modèle neuf d'une moissonneuse : `possede` tient l'arbre jusqu'à ce qu'on le rattache.
struct ModeleMoiss {
  std::unique_ptr<moteur::Noeud3D> possede;
  moteur::Lien<moteur::Noeud3D> racine, charge, outil;
};

// Ce que la carte montre d'une moissonneuse.
struct MoissVue {
  moteur::Lien<moteur::Noeud3D> racine, charge, outil;
  double angle = 0.0;
  glm::vec3 avant{0.0f};
  std::string type;
};

class CarteBase : public moteur::Noeud3D {
 public:
  static constexpr double TAILLE = 1920.0;
  static constexpr double PAS = 16.0;
  // Rectangle de la base, toujours plat : x -226..226, z -126..112.
  static constexpr double BASE_X = -226.0, BASE_Z = -126.0, BASE_L = 452.0, BASE_P = 238.0;
  static constexpr double ECHELLE_MOISS = 1.5;
  static constexpr moteur::Couleur COULEUR_ROUTE{0.33f, 0.31f, 0.28f};
  static constexpr moteur::Couleur COULEUR_BAS_COTE{0.43f, 0.4f, 0.32f};
  // Portée des tampons : au-delà, le masque des hauteurs ne change plus.
  static constexpr double PORTEE = 140.0;
  static constexpr int ARBRES_MAX = 1800;
  static constexpr int ESSAIS_ARBRES = 40000;
  static constexpr int BLOCS_RELIEF = 6;  // carrés par côté

  CarteBase();

  moteur::Lien<Campagne> C;
  int n = static_cast<int>(TAILLE / PAS) + 1;  // 121 noeuds par côté
  std::vector<float> dist;                     // distance à la zone plate la plus proche (m)
  std::vector<float> hauteurs;
  std::map<std::string, ChampVu> champs_vus;
  std::map<int, MoissVue> moiss_vus;
  double _t = 0.0;
  moteur::Bruit _bruit, _bruit2;
  moteur::Lien<moteur::Noeud3D> relief;  // « Relief » : la grille, dessinée par carrés
  moteur::Lien<moteur::InstanceMaillage> routes;
  moteur::Lien<moteur::InstanceMulti> bois;

  // Construit toute la carte, une fois.
  void construire(Campagne& campagne);
  // Hauteur du sol en un point (interpolation bilinéaire ; hors carte : le bord le plus proche).
  double hauteur(double x, double z) const;

  // --- Champs et moissonneuses ---
  void _champs();
  void maj_champs();
  void animer(double delta);
  static ModeleMoiss modele_moiss(const std::string& type);
  glm::vec3 position_moiss(const Moissonneuse& m) const;
  void maj_moiss(double delta);

  // --- Étapes de la construction ---
  void _masque();
  void _hauteurs();
  void _sol();
  void _routes();
  void _arbres();
  // Abaisse les distances autour du segment a–b (demi-largeur r, portée R).
  void _tampon_segment(glm::dvec2 a, glm::dvec2 b, double r, double R);
  static double _rayon_champ(const FicheChamp& f);
  static double lissage(double a, double b, double v);
  // Bande plate de largeur w de a à b, à la hauteur y, allongée de w/2 à chaque bout.
  static void _bande(moteur::ConstructeurMaillage& st, glm::dvec2 a, glm::dvec2 b, float w, float y,
                     const moteur::Couleur& c);
  // Disque plat à la hauteur y (éventail depuis le centre).
  static void _disque(moteur::ConstructeurMaillage& st, glm::vec2 centre, float rayon, float y,
                      const moteur::Couleur& c, int cotes = 16);
  // Matériau des surfaces fixes de la base : le programme des véhicules, éclairé aux sommets (faces
  // plates et sol mat : même rendu, bien moins de calcul par pixel sur les grands aplats).
  static const moteur::MateriauPartage& materiau_mat();
  static std::unique_ptr<moteur::InstanceMaillage> _mi_mat(moteur::ConstructeurMaillage& st, std::string nom);
  // Le maillage d'un arbre (origine au pied du tronc).
  static moteur::MaillagePartage maillage_arbre();

  int indice(int ix, int iz) const { return iz * n + ix; }

 private:
  void _filon(ChampVu& v, moteur::Noeud3D& racine, const FicheChamp& f);
  void _nappe(ChampVu& v, moteur::Noeud3D& racine, const FicheChamp& f);
  void _culture(ChampVu& v, moteur::Noeud3D& racine, const FicheChamp& f);
};

}  // namespace jeu
