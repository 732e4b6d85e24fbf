#pragma once
// Détection et brouillard de guerre : qui voit qui, dernières positions connues des ennemis, fantômes
// des contacts perdus, et à chaque image les cercles de vision et les marques posés sur le sol.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Materiau;
}

namespace jeu {

class Unite;

// Ce que le joueur a vu d'une unité ennemie la dernière fois.
struct DernierePosition {
  glm::vec3 pos{0.0f};
  double lacet = 0.0;
  double temps = 0.0;
  // Qui n'a besoin que du point le lit ou l'écrit directement.
  operator glm::vec3() const { return pos; }
  DernierePosition& operator=(const glm::vec3& p) {
    pos = p;
    return *this;
  }
};

// Paramètres du sol préparés pour les programmes de surface (tailles fixes, complétés de zéros).
// Index des marques au sol : pour chaque case d'une grille carrée posée sur la carte, les rangs (+ 1) des
// quatre premières marques qui peuvent toucher la case (sur l'anneau, ou dans le disque d'un style plein),
// dans l'ordre des marques ; 0 pour aucune. Le programme du sol ne dessine au pixel que celles de sa case
// au lieu de parcourir toutes les marques. Rend true si l'index a changé.
bool indexer_marques(const std::vector<glm::vec4>& marques, int nb, float largeur, float demi_carte,
                     moteur::Image& index);

struct ParametresSol {
  std::vector<glm::vec4> vision;           // x, z, rayon, 1 pour un observateur aérien
  int nb_vision = 0;
  std::vector<glm::vec4> marques;          // x, z, rayon, style
  std::vector<glm::vec4> marques_couleur;  // une couleur par marque
  int nb_marques = 0;
};

class Vision : public ComposantBataille {
 public:
  static constexpr double PERIODE = 0.12;
  static constexpr double DUREE_FANTOME = 45.0;
  static constexpr int NB_CERCLES = 32;
  static constexpr int NB_MARQUES = 40;
  static constexpr glm::vec4 BLEU{0.3f, 0.62f, 1.0f, 0.95f};
  static constexpr glm::vec4 ROUGE{1.0f, 0.28f, 0.2f, 0.95f};

  Vision();

  // Le camp du joueur, pour qui sont faits positions connues, fantômes, marques et contacts.
  int joueur = 0;
  // Brouillard de guerre en service (coupé pour les vues de contrôle et le robot).
  bool actif = true;
  // Décompte jusqu'au prochain calcul (la première image calcule).
  double _t = 0.0;
  std::shared_ptr<moteur::Materiau> _mat_fantome;
  moteur::ImagePartagee _index_marques;
  std::vector<glm::vec4> _marques_indexees;  // marques de l'index (pour ne pas le refaire)
  int _nb_indexees = -1;
  // Dernières positions connues des unités ennemies vues vivantes par le joueur (identité -> fiche).
  std::map<std::uint64_t, DernierePosition> derniere_pos;

  // Un passage complet : brouillage des aériens, visibilité des deux camps, unités montrées, fantômes.
  void calculer();
  // Portée des capteurs d'une unité (m) : rayon des cercles de vision et des balayages de vue.
  double portee_capteurs(const Unite& u) const;
  // Distance au sol (m) en deçà de laquelle l'observateur détecte la cible ; 0 : jamais.
  double rayon_detection(const Unite& obs, const Unite& cible) const;
  // Vrai quand l'unité a un fantôme et qu'il est montré.
  bool fantome_visible(const Unite& u) const;
  // Cercles et marques du moment, tels qu'ils partent vers le sol.
  ParametresSol parametres_sol() const;
  // Donne au sol (chaque matériau du champ) le brouillard, les cercles, les marques et l'horloge.
  void envoyer_sol();
  // Côté de la grille de l'index des marques.
  static constexpr int N_INDEX_MARQUES = 512;

 protected:
  void pret() override;
  void tic(double pas) override;
  void traiter(double delta) override;

 private:
  // Ce qui, dans le rayon de détection, ne dépend que de la cible : ses facteurs dans l'ordre où ils
  // s'appliquent à la portée de l'observateur, ses plafonds, son plancher (après un tir).
  struct DetectionCible {
    bool jamais = false;
    std::array<double, 6> facteurs{};
    int nb_facteurs = 0;
    double plafond_min = 0.0;
    bool a_plafond = false;
    double plancher = 0.0;
    bool a_plancher = false;
    void facteur(double f) { facteurs[static_cast<std::size_t>(nb_facteurs++)] = f; }
    void plafond(double p) {
      plafond_min = a_plafond ? std::min(plafond_min, p) : p;
      a_plafond = true;
    }
    double rayon(double portee) const {
      if (jamais) return 0.0;
      double r = portee;
      for (int k = 0; k < nb_facteurs; ++k) r *= facteurs[static_cast<std::size_t>(k)];
      if (a_plafond) r = std::min(r, plafond_min);
      if (a_plancher) r = std::max(r, plancher);
      return r;
    }
  };
  DetectionCible _detection(const Unite& cible) const;
  void _brouillage();
  void _visibilite(double t);
  void _montrer(double t);
  void _regle_fantome(Unite& u, bool montre, double t);
  void _creer_fantome(Unite& u);
  void _par_morceau(const ParametresSol& s);
};

}  // namespace jeu
