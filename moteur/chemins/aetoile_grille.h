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
  float poids(glm::ivec2 c) const { return dans(c) ? _cases[indice(c)].poids : 1.0f; }

  // Cases du départ à l'arrivée, toutes deux comprises ; départ == arrivée donne cette seule case.
  // Le départ n'est que quitté : il peut être bloqué. Arrivée injoignable (ou bloquée) : liste vide, ou avec
  // `partiel` le chemin vers la case atteinte de plus petite estimation (à égalité, de plus petit coût
  // depuis le départ). Départ ou arrivée hors de la grille : liste vide.
  // Une recherche ne change que sa mémoire de travail, qu'aucune autre ne relit : elle se fait sur une
  // grille en lecture, et sa réponse ne dépend que des cases, de leurs poids et de leurs blocages.
  std::vector<glm::ivec2> chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel = false) const;
  // Même recherche dans une liste fournie (sa capacité est réutilisée) ; vrai quand l'arrivée est atteinte.
  bool chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel, std::vector<glm::ivec2>& sortie) const;

  // Nombre de cases développées (sorties de la file) par la dernière recherche.
  std::size_t noeuds_developpes() const { return _developpes; }

 private:
  // Ce qu'une recherche lit et écrit d'une case voisine tient dans 12 octets.
  struct Case {
    float poids = 1.0f;
    // Bits 0 à 3 : voisin par lequel on est arrivé (AUCUNE au départ) ; au-dessus : numéro de la recherche
    // qui a vu la case (les autres valeurs de la case ne comptent que s'il est le numéro courant).
    std::uint32_t marque = 0;
    float g = 0.0f;
  };
  // Entrée de la file : clé = (f, h) comparés d'un coup (réels positifs vus comme entiers).
  struct Entree {
    std::uint64_t cle;
    std::int32_t cellule;
    std::int32_t suivant;  // chaînage dans un seau
  };
  static constexpr int NB_SEAUX = 4096;  // puissance de 2

  // Les tableaux ont un anneau de cases bloquées autour de la grille : pas de test de bord par voisin.
  std::int32_t indice(glm::ivec2 c) const { return (c.y + 1) * _pas + (c.x + 1); }
  glm::ivec2 cellule(std::int32_t i) const { return {i % _pas - 1, i / _pas - 1}; }
  void calculer_sorties(std::int32_t i);
  void reconstruire(std::int32_t fin, std::vector<glm::ivec2>& sortie) const;

  // File de priorité exacte en deux étages. Avec une estimation cohérente, toutes les clés en attente tiennent
  // dans une fenêtre [f courant, f courant + √2 × (poids max + 1)] : la fenêtre est découpée en seaux (listes
  // chaînées dans une réserve préallouée) ; seul le seau courant est rangé dans un petit tas binaire, qui
  // donne l'ordre exact. Les clés au-delà de la fenêtre (poids sous 1) attendent dans un seau de débord.
  // Une case améliorée entre de nouveau dans la file, l'ancienne entrée est sautée à la sortie ; quand la
  // réserve est pleine, les entrées périmées sont purgées au lieu d'allouer.
  void preparer_file() const;
  std::int64_t seau(std::uint64_t cle) const;
  void mettre(std::uint64_t cle, std::int32_t cellule) const;
  void mettre_tas(const Entree& e) const;
  // Accroche le noeud de réserve n (clé de seau a, au-delà du seau courant) à son seau ou au débord.
  void ranger(std::int32_t n, std::int64_t a) const;
  std::int32_t noeud_libre() const;
  void rendre(std::int32_t noeud) const;
  bool prendre(Entree& e) const;
  int avancer(Entree& seule) const;  // 0 : file vide ; 1 : seau versé dans le tas ; 2 : entrée seule rendue
  bool a_jour(const Entree& e) const;
  void purger() const;

  // La mémoire de travail des recherches (mutable : une recherche ne change rien d'autre).
  mutable std::vector<Entree> _reserve;
  mutable std::int32_t _reserve_utilisee = 0, _en_reserve = 0, _libres = -1;
  mutable std::vector<Entree> _tas;
  mutable std::size_t _taille_tas = 0;
  mutable std::int32_t _seaux[NB_SEAUX];
  mutable std::uint64_t _occupes[NB_SEAUX / 64];
  mutable std::int32_t _debord = -1;
  mutable std::int64_t _min_debord = 0;
  mutable std::int64_t _seau_courant = 0;
  mutable float _inverse_largeur_seau = 1.0f;
  float _poids_max = 1.0f;

  int _largeur = 0, _hauteur = 0, _pas = 2;
  // Le poids de chaque case, et ce qu'en note la recherche en cours (sa marque et son coût).
  mutable std::vector<Case> _cases;
  std::vector<std::uint8_t> _bloque;
  std::vector<std::uint8_t> _sorties;  // pas permis (un bit par voisin), tenus à jour à chaque blocage
  mutable std::uint32_t _generation = 0;
  mutable std::size_t _developpes = 0;
};

}  // namespace moteur
