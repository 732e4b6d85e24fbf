#pragma once
// Le champ de bataille : relief, rivière, route, pont, gués, bois, village, talus, sentiers,
// grilles de terrain, ligne de vue, couvert, vitesse au sol, navigation et positions à couvert.
// Généré à l'identique à chaque partie à partir de tables fixes et de graines fixes.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/chemins/aetoile_grille.h"
#include "moteur/maths/bruit.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/image.h"
#include "moteur/noyau/noeud.h"
#include "scripts/champ/echelle.h"

namespace moteur {
class Maillage;
class MateriauProgramme;
}  // namespace moteur

namespace jeu {

class Unite;
struct TypeUnite;

// Cache de ligne de vue d'un observateur : identité de la cible -> (instant en ms monotones, visible).
// Cache de vue d'un observateur : identité de la cible -> (instant en ms de temps de bataille, vue).
using CacheLdv = std::unordered_map<std::uint64_t, std::pair<std::int64_t, bool>>;

// Ce que le terrain lit d'une unité (fiche de type et état courant).
struct ProfilSol {
  std::uint64_t id = 0;          // identité de l'unité (clé du cache de vue)
  bool aerien = false;
  bool infanterie = false;       // drapeaux de la fiche de type
  bool a_pied = false;
  bool lourd = false;
  bool fixe = false;
  int genre_nav = 3;             // COMMUN tant que l'unité n'est pas configurée
  glm::vec3 position{0.0f};
  float vitesse = 0.0f;          // vitesse courante le long du cap
  glm::vec3 avant{0.0f, 0.0f, -1.0f};
  CacheLdv* ldv_cache = nullptr; // cache de vue de l'unité (observateur)
  double instant = 0.0;          // temps de la bataille, s : l'âge des entrées du cache
};

// Crête : ligne de relief.
struct Crete {
  std::string nom;
  std::vector<glm::vec2> pts;
  float h = 0.0f;
  float l = 0.0f;
  bool col_route = false;
  glm::vec4 boite{0.0f};  // x min, z min, x max, z max
};

// Butte (h > 0) ou creux (h < 0).
struct Mont {
  std::string nom;
  glm::vec2 c{0.0f};
  float h = 0.0f;
  float l = 0.0f;
};

struct Gue {
  std::string nom;
  glm::vec2 centre{0.0f};
  float demi = 0.0f;
};

// Une cellule de navigation changée par une opération, avec ce qu'il faut pour la rendre.
struct BlocCellule {
  int cellule = 0;
  std::vector<int> genres;
  std::vector<std::uint8_t> avant;
  std::uint8_t mur_avant = 0;
};
using ListeBlocs = std::vector<BlocCellule>;

// Pont de la rivière ou pont du génie (ce dernier garde les cellules qu'il a ouvertes).
struct Pont {
  glm::vec2 centre{0.0f};
  glm::vec2 dir{1.0f, 0.0f};
  float demi_long = 0.0f;
  float demi_larg = 0.0f;
  float hauteur = 0.0f;
  ListeBlocs cells;
};

struct Maison {
  glm::vec2 centre{0.0f};
  float angle = 0.0f;
  glm::vec2 taille{0.0f};  // longueur le long de l'angle, largeur en travers
  float haut = 0.0f;
  moteur::Couleur mur{0.0f, 0.0f, 0.0f};
  moteur::Couleur toit{0.0f, 0.0f, 0.0f};
  bool clocher = false;
};

struct Talus {
  glm::vec2 a{0.0f};
  glm::vec2 b{0.0f};
};

// Matériau programmable d'une surface du champ de bataille (sol, eau, décor…).
using MateriauSurface = std::shared_ptr<moteur::MateriauProgramme>;

// Résultat de couvert : facteur de dégâts et nom du couvert.
struct ResultatCouvert {
  float facteur = 1.0f;
  std::string nom;
};

// Les tailles et les courbes viennent de l'échelle de la bataille, fixée à la construction.
class Terrain : public moteur::Noeud, public EchelleCarte {
 public:
  // --- Constantes (les mêmes sur les deux cartes) ---
  static constexpr double NIVEAU_EAU = 1.0;
  static constexpr double VILLAGE_RAYON = 120.0;
  static constexpr double PENTE_CHAR = 0.55;
  static constexpr double HAUT_ARBRES = 10.0;
  static constexpr double BOIS_OPAQUE = 40.0;
  static constexpr double BOIS_REPERAGE = 0.4;
  static constexpr double COUVERT_BOIS = 0.7;
  static constexpr double COUVERT_TALUS_VEHICULE = 0.5;
  static constexpr double COUVERT_TALUS_PIED = 0.6;
  static constexpr double COUVERT_MAISON = 0.5;
  static constexpr double TALUS_PORTEE = 10.0;
  static constexpr double MAISON_PORTEE = 5.0;
  static constexpr double V_ROUTE_ROUES = 1.5;
  static constexpr double V_ROUTE_CHENILLES = 1.2;
  static constexpr double V_SENTIER_PIED = 1.2;
  static constexpr double V_BOIS_VEHICULE = 0.5;
  static constexpr double V_MONTEE = 0.7;
  static constexpr double V_GUE = 0.3;
  static constexpr double HAUTEUR_RELIEF = 10.0;
  static constexpr double HAUTEUR_VUE = 1.25;
  static constexpr double HAUTEUR_PORTEE = 1.1;
  static constexpr double HAUTEUR_VISIBLE = 1.25;

  // --- Genres de mobilité ---
  static constexpr int PIED = 0;
  static constexpr int ROUES = 1;
  static constexpr int CHENILLES = 2;
  static constexpr int COMMUN = 3;

  // --- Drapeaux de terrain (un octet par cellule de navigation) ---
  static constexpr std::uint8_t F_BOIS = 1;
  static constexpr std::uint8_t F_MAISON = 2;
  static constexpr std::uint8_t F_TALUS = 4;
  static constexpr std::uint8_t F_ROUTE = 8;
  static constexpr std::uint8_t F_SENTIER = 16;
  static constexpr std::uint8_t F_GUE = 32;
  static constexpr std::uint8_t F_RAIDE = 64;
  static constexpr std::uint8_t F_EAU = 128;

  // Points réservés (coordonnées de tracé) : bases, départs, gisements. L'ordre compte.
  static inline const std::array<glm::vec2, 9> POINTS_RESERVES = {{
      {-690.0f, -40.0f}, {690.0f, -95.0f}, {-600.0f, -136.0f}, {610.0f, 1.0f}, {-330.0f, 150.0f},
      {0.0f, -450.0f}, {250.0f, -200.0f}, {500.0f, 30.0f}, {110.0f, 170.0f},
  }};
  // Tracés des itinéraires de ravitaillement : joueur, puis ennemi.
  static inline const std::array<std::array<glm::vec2, 4>, 2> MSR_TRACES = {{
      {{{-470.0f, 748.0f}, {-505.0f, 420.0f}, {-640.0f, 160.0f}, {-690.0f, -40.0f}}},
      {{{640.0f, -748.0f}, {655.0f, -420.0f}, {700.0f, -250.0f}, {690.0f, -95.0f}}},
  }};
  // Talus fixes (extrémités en coordonnées de tracé).
  static inline const std::array<Talus, 5> TALUS_MAIN = {{
      {{452.0f, 14.0f}, {458.0f, 76.0f}},
      {{528.0f, 24.0f}, {556.0f, 50.0f}},
      {{203.0f, -238.0f}, {208.0f, -168.0f}},
      {{-372.0f, 118.0f}, {-366.0f, 182.0f}},
      {{150.0f, 205.0f}, {185.0f, 228.0f}},
  }};

  // Marque « aucun point » : toutes les coordonnées infinies.
  static inline const glm::vec3 AUCUN_POINT{std::numeric_limits<float>::infinity()};
  static bool est_aucun_point(const glm::vec3& p) { return std::isinf(p.x); }

  explicit Terrain(std::string nom = "Terrain", const EchelleCarte& echelle = {});
  explicit Terrain(const EchelleCarte& echelle) : Terrain("Terrain", echelle) {}
  ~Terrain() override;

  // --- Opérations de classe ---
  static double lissage(double a, double b, double x);
  static double dist_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
  static double dist_polyligne(glm::vec2 p, const std::vector<glm::vec2>& pts);
  static int genre_de(bool infanterie, bool a_pied, bool lourd, bool fixe);
  static int genre_de(const ProfilSol& u) { return genre_de(u.infanterie, u.a_pied, u.lourd, u.fixe); }
  static int genre_de(const TypeUnite& type);
  // Ce que le terrain lit d'une unité de la bataille (sans son cache de vue).
  static ProfilSol profil(const Unite& u);

  // Génère tout le champ de bataille, dans l'ordre fixe des étapes.
  void construire();

  // Étapes de dessin, remplies par la partie affichage ; sans affichage elles restent vides.
  std::function<void(Terrain&)> etape_dessin;     // sol, jupe, eau, décor, arbres, talus, haies
  std::function<void(Terrain&)> etape_materiaux;  // chaque matériau reçoit demi_carte = DEMI

  // --- Relief, hauteurs, pont et gués ---
  float hauteur_sol(double x, double z) const {
    double fx = (x + DEMI) / PAS, fz = (z + DEMI) / PAS;
    const double lim = RES - 0.001;
    // Hors de la carte : le bord le plus proche (une coordonnée non finie tombe sur le premier bord).
    fx = !(fx >= 0.0) ? 0.0 : (fx > lim ? lim : fx);
    fz = !(fz >= 0.0) ? 0.0 : (fz > lim ? lim : fz);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = static_cast<float>(fx - i), tz = static_cast<float>(fz - j);
    const int n = RES + 1;
    const float* h = hauteurs.data() + j * n + i;
    if (tx + tz <= 1.0f) return h[0] + (h[1] - h[0]) * tx + (h[n] - h[0]) * tz;
    const float h11 = h[n + 1];
    return h11 + (h[n] - h11) * (1.0f - tx) + (h[1] - h11) * (1.0f - tz);
  }
  float hauteur(double x, double z) const;
  glm::vec3 normale(double x, double z) const;
  float pente(double x, double z) const;
  bool sur_pont(double x, double z, double marge = 0.0, double marge_larg = -1.0) const;
  bool dans_gue(double x, double z) const;
  bool est_eau(double x, double z) const;
  bool dans_eau_gue(double x, double z) const;

  // --- Bois, village, talus, sentiers, hauteurs dominantes ---
  bool dans_bois(double x, double z) const;
  bool dans_maison(double x, double z, double marge = 0.0) const;
  bool pres_maison(double x, double z) const;
  float relief_relatif(double x, double z) const;
  bool en_hauteur(double x, double z) const;

  // --- Grilles et ligne de vue ---
  // Partie entière bornée à 0..n-1, sans conversion hors limites (points lointains ou non finis).
  static int _borne(double v, int n) { return !(v >= 1.0) ? 0 : (v >= n ? n - 1 : static_cast<int>(v)); }
  int _idx(double x, double z) const {
    return _borne((z + DEMI) / NAV_PAS, NAV_N) * NAV_N + _borne((x + DEMI) / NAV_PAS, NAV_N);
  }
  void _pour_cellules(glm::vec2 c, double r, const std::function<void(int, glm::vec2)>& f) const;
  std::uint8_t drapeaux(double x, double z) const { return occ.empty() ? 0 : occ[_idx(x, z)]; }
  bool sur_route(double x, double z) const { return drapeaux(x, z) & F_ROUTE; }
  bool sur_sentier(double x, double z) const { return drapeaux(x, z) & F_SENTIER; }
  bool ligne_de_vue(const glm::vec3& a, const glm::vec3& b) const;
  static glm::vec3 oeil(const ProfilSol& u);
  static glm::vec3 point_vise(const ProfilSol& u);
  bool voit(const ProfilSol& obs, const ProfilSol& cible) const;
  static glm::vec3 oeil(const Unite& u) { return oeil(profil(u)); }
  static glm::vec3 point_vise(const Unite& u) { return point_vise(profil(u)); }
  bool voit(Unite& obs, const Unite& cible) const;
  bool talus_entre(const glm::vec3& p, const glm::vec3& o) const;

  // --- Couvert et vitesse au sol ---
  ResultatCouvert couvert(const ProfilSol& u, const glm::vec3& origine, bool direct) const;
  std::string nom_couvert(const ProfilSol& u) const;
  double mult_vitesse(const ProfilSol& u) const;
  ResultatCouvert couvert(const Unite& u, const glm::vec3& origine, bool direct) const {
    return couvert(profil(u), origine, direct);
  }
  std::string nom_couvert(const Unite& u) const { return nom_couvert(profil(u)); }
  double mult_vitesse(const Unite& u) const { return mult_vitesse(profil(u)); }

  // --- Navigation ---
  glm::ivec2 monde_vers_cellule(const glm::vec3& p) const;
  glm::vec3 cellule_vers_monde(glm::ivec2 c) const;
  bool est_bloque(glm::ivec2 c, int genre = COMMUN) const;
  bool point_libre(const glm::vec3& p, int genre = COMMUN) const;
  bool roulable(const glm::vec3& p, int genre = COMMUN) const;
  glm::vec3 libre_proche(const glm::vec3& p, int genre = COMMUN) const;
  bool ligne_libre(const glm::vec3& a, const glm::vec3& b, int genre = COMMUN) const;
  std::vector<glm::vec3> chemin(const glm::vec3& a, const glm::vec3& b, int genre = COMMUN) const;
  glm::vec3 couvert_proche(const glm::vec3& p, double rayon, int genre = COMMUN) const;

  // --- Positions à couvert et blocages dynamiques ---
  using FonctionBonus = std::function<double(const glm::vec3&)>;
  std::vector<glm::vec3> meilleurs_couverts(const glm::vec3& centre, double rayon, int genre,
                                            const glm::vec3& menace, int n, double ecart = 16.0,
                                            double masque = 0.5,
                                            const FonctionBonus& bonus = nullptr) const;
  std::string couvert_en(const glm::vec3& p, bool a_pied) const;
  ListeBlocs bloquer_segment(glm::vec2 a, glm::vec2 b, double demi_largeur,
                             const std::vector<int>& genres, double hauteur_mur = 0.0);
  void debloquer(const ListeBlocs& liste);
  std::shared_ptr<Pont> ajouter_pont(glm::vec2 centre, glm::vec2 dir, double demi_long,
                                     double demi_larg, double hauteur_pont);
  void retirer_pont(const std::shared_ptr<Pont>& pont_genie);

  // --- Membres remplis par construire ---
  std::vector<float> hauteurs;
  std::vector<Crete> cretes;
  std::vector<Mont> monts;
  std::vector<Gue> gues;
  Pont pont;
  glm::vec2 village_centre{0.0f};
  std::vector<glm::vec3> bois;  // (x, z, rayon)
  std::vector<Maison> maisons;
  std::vector<Talus> talus;
  std::vector<std::vector<glm::vec2>> sentiers;
  std::vector<std::uint8_t> occ;
  std::vector<std::uint8_t> maison_h;
  std::vector<std::int32_t> talus_pres;
  std::vector<float> relief_rel;
  std::vector<float> g_h;
  std::vector<float> g_obst;
  std::vector<std::uint8_t> g_bois;
  std::array<moteur::AEtoileGrille, 4> navs;
  std::array<std::vector<std::uint8_t>, 4> bloques;
  moteur::AEtoileGrille* astar = nullptr;
  std::vector<std::uint8_t>* bloque = nullptr;
  std::vector<moteur::PartTenue<Pont>> ponts_genie;
  std::vector<std::uint8_t> mur_h;

  // --- Dessin (rempli seulement quand l'étape de dessin est branchée ; vide sans affichage) ---
  // Tous les matériaux programmables du champ de bataille, dans l'ordre de création : sol, eau, décor,
  // vent des arbres, vent des haies (s'il y a des talus), puis ceux des autres composants.
  std::vector<MateriauSurface> materiaux;
  MateriauSurface mat_terrain, mat_eau, mat_decor;
  // Le sol entier : un sommet par point de la grille de hauteurs ; le dessin en découpe ses morceaux.
  std::shared_ptr<moteur::Maillage> sol;

  // Étapes du dessin, définies avec lui (terrain_dessin.cpp) et appelées par l'étape de dessin branchée.
  // Un nouveau matériau du champ (demi-carte réglée, ajouté à materiaux) : les autres composants y
  // prennent ceux de leurs propres dessins, pour qu'ils suivent le brouillard comme le sol.
  MateriauSurface _nouveau_materiau(const std::string& programme);
  moteur::ImagePartagee _texture_detail() const;
  void _construire_sol();
  void _construire_bordure();
  void _construire_eau();
  void _construire_decor();
  void _construire_arbres();
  void _construire_talus();
  static std::shared_ptr<moteur::Maillage> _maillage_arbre(bool conifere);
  static std::shared_ptr<moteur::Maillage> _maillage_buisson();

  // --- Étapes internes (publiques pour les essais et la bordure dessinée) ---
  void _definir_relief();
  double _relief(double x, double z) const;
  void _calculer_pont();
  double _h_naturelle(double x, double z) const;
  double _facteur_gue(double x, double z) const;
  double _h_brute(double x, double z) const;
  void _calculer_hauteurs();
  static bool _sur(const Pont& p, double x, double z, double marge, double marge_larg);
  bool _dans_bois_calcul(double x, double z) const;
  bool _point_reserve(glm::vec2 p, double marge) const;
  bool _talus_possible(glm::vec2 p) const;
  void _placer_bois();
  void _placer_maisons();
  void _placer_talus();
  void _placer_talus_main();
  void _placer_sentiers();
  void _construire_grilles();
  void _construire_navigation();
  bool _lisiere(int i, int j) const;
  void _regler_bloque(int genre, int cellule, bool b);

  std::vector<std::uint8_t> _maison_bloc;
  double _h_village = 0.0;

 private:
  static bool _dans_empreinte(const Maison& m, double x, double z, double marge);
  moteur::Bruit _bruit_a;
  moteur::Bruit _bruit_b;
};

}  // namespace jeu
