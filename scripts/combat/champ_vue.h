#pragma once
// Champ de ligne de vue (les cellules de la grille de vision que les observateurs au sol du joueur
// voient) et calque de couvert autour d'une unité choisie, dessinés sur le sol. Deux travaux
// reprenables, étalés sur les images sous un budget d'échantillons de rayon : le même travail par
// image sur toute machine, quelle que soit sa charge.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"
#include "moteur/base/objet.h"
#include "scripts/champ/echelle.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Un balayage de rayons depuis une origine, repris d'une image à l'autre.
struct BalayageVue {
  glm::vec3 o{0.0f};             // origine
  double rayon = 0.0;            // portée, m
  double hc = 0.0;               // hauteur au-dessus du sol du point regardé dans chaque cellule
  double a0 = 0.0, a1 = 0.0;     // angles (radians, de +x vers +z)
  int n = 0;                     // nombre de rayons
  int k = 0;                     // prochain rayon
  std::vector<int> res;          // cellules vues
  std::uint32_t passe = 0;       // numéro du balayage
  std::vector<std::uint32_t> stamp;  // tampons propres (vide : ceux du champ)
  moteur::LienTenu<Unite> u;         // l'observateur (champ seulement)
};

// Ce qu'un observateur voyait à la fin de son dernier balayage.
struct VueObservateur {
  moteur::LienTenu<Unite> u;
  glm::vec3 pos{0.0f};
  double rayon = 0.0;
  std::vector<int> cellules;
};

// Une menace du calque : le point d'où elle regarde, le nom de l'ennemi ("" pour une direction de repli).
struct MenaceCalque {
  glm::vec3 o{0.0f};
  std::string nom;
};

struct PreparationCalque {
  moteur::LienTenu<Unite> u;
  glm::vec3 centre{0.0f};
  std::vector<MenaceCalque> menaces;
  std::vector<BalayageVue> taches;  // un par menace, dans l'ordre ; chacun garde ses tampons
  std::size_t suivante = 0;         // premier balayage pas encore fini
};

struct MesuresChamp {
  std::int64_t balayages = 0;
  std::int64_t echantillons = 0;
};

struct StatsCalque {
  int vert = 0;
  int vert_clair = 0;
  int rouge = 0;
};

class ChampVue : public ComposantBataille {
 public:
  // Échantillons de rayon (une cellule lue) permis par image : à une centaine d'échantillons par
  // microseconde, environ 1,2 ms pour le champ (400 ms de plus tant que le premier champ n'est pas
  // complet) et 2,5 ms pour le calque.
  static constexpr std::int64_t BUDGET_ECHANTILLONS = 120000;
  static constexpr std::int64_t BUDGET_CALQUE_ECHANTILLONS = 250000;
  static constexpr std::int64_t SUPPLEMENT_DEPART_ECHANTILLONS = 40000000;
  static constexpr double BOUGE = 10.0;
  static constexpr double CALQUE_RAYON = 420.0;
  static constexpr double CALQUE_PERIODE = 3.0;
  static constexpr int MENACES_MAX = 3;
  static constexpr glm::vec4 VERT{0.22f, 0.88f, 0.36f, 0.36f};
  static constexpr glm::vec4 VERT_CLAIR{0.55f, 0.88f, 0.32f, 0.26f};
  static constexpr glm::vec4 ROUGE{0.96f, 0.26f, 0.2f, 0.32f};

  ChampVue();

  // Budgets par image, en échantillons (réglables par les essais et les bancs).
  std::int64_t budget = BUDGET_ECHANTILLONS;
  std::int64_t budget_calque = BUDGET_CALQUE_ECHANTILLONS;
  std::int64_t supplement_depart = SUPPLEMENT_DEPART_ECHANTILLONS;
  // Les grilles de la carte de la bataille, lues au démarrage (la petite carte hors bataille).
  EchelleCarte carte;

  // --- Champ des cellules vues ---
  std::vector<std::uint16_t> _cnt;
  std::vector<std::uint8_t> _octets;
  std::vector<std::uint32_t> _stamp;
  std::uint32_t _passe = 0;
  std::map<std::uint64_t, VueObservateur> _vues;  // identité de l'observateur -> vue
  std::deque<moteur::Lien<Unite>> _file;
  std::optional<BalayageVue> _tache;
  bool _sale = false;
  double _t_envoi = 0.0;
  bool relief_pret = false;
  MesuresChamp mesures;
  moteur::ImagePartagee vue_relief;
  // Le même champ moyenné par blocs de 2×2 cellules, aux coins des cellules ((G_N+1)², bords répétés) :
  // une seule lecture filtrée y donne la moyenne des quatre lectures décalées d'un demi-texel dans
  // vue_relief, que les programmes du sol payaient à chaque pixel.
  moteur::ImagePartagee vue_lisse;

  // --- Calque de couvert ---
  bool calque_actif = false;
  moteur::LienTenu<Unite> calque_unite;
  std::string calque_texte;
  int calque_maj = 0;
  StatsCalque calque_stats;
  moteur::ImagePartagee _cq_img;
  std::optional<PreparationCalque> _cq_prep;
  double _cq_t = 99.0;
  std::optional<std::vector<glm::ivec2>> _cq_signature;
  double _cq_verif = 0.0;

  // Vrai quand la cellule sous le point (indices bornés à la grille) est dans le champ vu.
  bool case_vue(const glm::vec3& p) const;
  // Champ complet, file vide et aucun balayage en cours.
  bool a_jour() const;
  // Un balayage du champ est en cours.
  bool balayage_en_cours() const { return _tache.has_value(); }
  // Le bouton « Terrain » du HUD.
  void basculer_calque();
  // L'unité du calque : la première de la sélection encore là, vivante, au sol et non fixe.
  Unite* unite_calque();
  // "", "vert", "vert_clair" ou "rouge" pour la cellule sous le point.
  std::string couleur_calque(const glm::vec3& p) const;

  // --- Étapes (publiques pour les essais et les bancs) ---
  bool observe(const Unite& u) const;
  void _suivre();
  void _etape_champ(double delta);
  void _etape_calque(double delta);
  BalayageVue _commencer(glm::vec3 o, double rayon, double hc, double a0, double a1, bool stamp_propre);
  // Avance le balayage jusqu'au bout (vrai) ou jusqu'à ce que le compte des échantillons atteigne
  // `limite` (vu après chaque 8e rayon).
  bool _avancer(BalayageVue& b, std::int64_t limite);
  void _retirer_vue(std::uint64_t id);
  void _enregistrer(BalayageVue& b);
  std::vector<MenaceCalque> menaces(const Unite& u) const;
  std::vector<glm::ivec2> signature(const Unite& u, const std::vector<MenaceCalque>& m) const;
  void _preparer(Unite& u, std::vector<MenaceCalque> m);
  void _finir_calque();
  int cellule(double x, double z) const;  // indice de cellule borné à la grille

 protected:
  void pret() override;
  void traiter(double delta) override;

 private:
  void _sol_calque(bool actif);
  void _donner_texture();
  std::size_t _nb_materiaux = 0;
};

}  // namespace jeu
