#include "moteur/chemins/aetoile_grille.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <type_traits>

#include "moteur/base/journal.h"

namespace moteur {

namespace {
constexpr float RACINE_2 = 1.41421356237309515f;
constexpr std::uint8_t AUCUNE = 8;
// g d'une case développée : aucun coût ne l'améliore et aucune clé ne lui correspond plus.
constexpr float FERMEE = -1.0f;

// Voisins : quatre orthogonaux puis quatre diagonaux.
constexpr int DX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

// Réels positifs ou nuls : leur motif binaire est dans le même ordre qu'eux.
inline std::uint64_t cle(float f, float h) {
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f)) << 32) | std::bit_cast<std::uint32_t>(h);
}
inline float h_de(std::uint64_t c) { return std::bit_cast<float>(static_cast<std::uint32_t>(c)); }

inline float octile(int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return static_cast<float>(dx + dy) + (RACINE_2 - 2.0f) * static_cast<float>(std::min(dx, dy));
}
}  // namespace

void AEtoileGrille::dimensionner(int largeur, int hauteur) {
  if (largeur <= 0 || hauteur <= 0) largeur = hauteur = 0;
  _largeur = largeur;
  _hauteur = hauteur;
  _pas = largeur + 2;
  const std::size_t n = static_cast<std::size_t>(_pas) * static_cast<std::size_t>(hauteur + 2);
  _cases.assign(n, Case{});
  _bloque.assign(n, 1);
  _sorties.assign(n, 0);
  for (int y = 0; y < hauteur; ++y) std::fill_n(_bloque.begin() + indice({0, y}), largeur, std::uint8_t{0});
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) calculer_sorties(indice({x, y}));
  // Une case ouverte a au plus une entrée à jour : après une purge il reste moins d'entrées que de cases,
  // la file ne déborde donc jamais de sa réserve (en pratique elle n'en occupe qu'une petite part).
  const std::size_t capacite = static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur) + 64;
  _reserve.assign(capacite, Entree{});
  _tas.assign(capacite, Entree{});
  _taille_tas = 0;
  _poids_max = 1.0f;
  _generation = 0;
  _developpes = 0;
}

void AEtoileGrille::calculer_sorties(std::int32_t i) {
  const std::int32_t p = _pas;
  const std::uint8_t* b = _bloque.data();
  std::uint8_t m = 0;
  for (int k = 0; k < 8; ++k) {
    if (b[i + DX[k] + DY[k] * p]) continue;
    // Un pas diagonal ne longe aucune case bloquée.
    if (k >= 4 && (b[i + DX[k]] || b[i + DY[k] * p])) continue;
    m = static_cast<std::uint8_t>(m | (1u << k));
  }
  _sorties[static_cast<std::size_t>(i)] = m;
}

void AEtoileGrille::regler_bloque(glm::ivec2 c, bool b) {
  if (!dans(c)) return;
  const std::int32_t i = indice(c);
  if ((_bloque[i] != 0) == b) return;
  _bloque[i] = b ? 1 : 0;
  // Les sorties de la case et de ses huit voisines dépendent d'elle (seules les cases de la grille comptent).
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dans({c.x + dx, c.y + dy})) calculer_sorties(i + dx + dy * _pas);
}

void AEtoileGrille::regler_poids(glm::ivec2 c, float poids) {
  if (!dans(c)) return;
  if (!(poids > 0.0f) || !std::isfinite(poids)) {
    avertir("poids de case refusé : " + std::to_string(poids));
    return;
  }
  _cases[indice(c)].poids = poids;
  _poids_max = std::max(_poids_max, poids);  // borne haute : elle ne redescend pas, ce qui reste juste
}

// --- File de priorité à seaux ------------------------------------------------------------------------

void AEtoileGrille::preparer_file() const {
  // Fenêtre des clés en attente : un pas coûte au plus √2 × poids max et l'estimation bouge d'au plus √2.
  const float fenetre = RACINE_2 * (_poids_max + 1.0f) * 1.001f + 1e-3f;
  _inverse_largeur_seau = static_cast<float>(NB_SEAUX - 2) / fenetre;
  _reserve_utilisee = 0;
  _en_reserve = 0;
  _libres = -1;
  _taille_tas = 0;
  std::fill(std::begin(_seaux), std::end(_seaux), -1);
  std::fill(std::begin(_occupes), std::end(_occupes), 0);
  _debord = -1;
  _min_debord = 0;
  _seau_courant = 0;
}

inline std::int64_t AEtoileGrille::seau(std::uint64_t c) const {
  const float f = std::bit_cast<float>(static_cast<std::uint32_t>(c >> 32));
  return static_cast<std::int64_t>(f * _inverse_largeur_seau);
}

inline std::int32_t AEtoileGrille::noeud_libre() const {
  ++_en_reserve;
  if (_libres >= 0) {
    const std::int32_t n = _libres;
    _libres = _reserve[static_cast<std::size_t>(n)].suivant;
    return n;
  }
  return _reserve_utilisee++;
}

inline void AEtoileGrille::rendre(std::int32_t n) const {
  --_en_reserve;
  _reserve[static_cast<std::size_t>(n)].suivant = _libres;
  _libres = n;
}

namespace {
struct ApresCle {
  template <typename E>
  bool operator()(const E& a, const E& b) const {
    return a.cle > b.cle;
  }
};
}  // namespace

inline void AEtoileGrille::mettre_tas(const Entree& e) const {
  _tas[_taille_tas++] = e;
  std::push_heap(_tas.begin(), _tas.begin() + static_cast<std::ptrdiff_t>(_taille_tas), ApresCle{});
}

[[gnu::always_inline]] inline void AEtoileGrille::ranger(std::int32_t n, std::int64_t a) const {
  Entree& e = _reserve[static_cast<std::size_t>(n)];
  if (a < _seau_courant + NB_SEAUX) {
    const int s = static_cast<int>(a & (NB_SEAUX - 1));
    e.suivant = _seaux[s];
    _seaux[s] = n;
    _occupes[s >> 6] |= 1ull << (s & 63);
  } else {
    if (_debord < 0 || a < _min_debord) _min_debord = a;
    e.suivant = _debord;
    _debord = n;
  }
}

[[gnu::always_inline]] inline void AEtoileGrille::mettre(std::uint64_t c, std::int32_t cellule) const {
  if (_taille_tas + static_cast<std::size_t>(_en_reserve) >= _tas.size()) [[unlikely]]
    purger();
  const std::int64_t a = seau(c);
  if (a <= _seau_courant) {
    mettre_tas({c, cellule, -1});
    return;
  }
  const std::int32_t n = noeud_libre();
  Entree& e = _reserve[static_cast<std::size_t>(n)];
  e.cle = c;
  e.cellule = cellule;
  ranger(n, a);
}

inline bool AEtoileGrille::a_jour(const Entree& e) const {
  // L'entrée à jour d'une case ouverte a la clé qu'on recalcule à l'identique depuis son g.
  const Case& c = _cases[static_cast<std::size_t>(e.cellule)];
  const float h = h_de(e.cle);
  return (c.marque >> 4) == _generation && e.cle == cle(c.g + h, h);
}

int AEtoileGrille::avancer(Entree& seule) const {
  // Prochain seau occupé après le courant, sans dépasser le plus petit seau du débord.
  std::int64_t limite = _seau_courant + NB_SEAUX - 1;
  if (_debord >= 0) limite = std::min(limite, _min_debord - 1);
  for (std::int64_t a = _seau_courant + 1; a <= limite;) {
    const int s = static_cast<int>(a & (NB_SEAUX - 1));
    const std::uint64_t mot = _occupes[s >> 6] >> (s & 63);
    if (mot == 0) {  // rien jusqu'à la fin de ce mot
      a += 64 - (s & 63);
      continue;
    }
    a += std::countr_zero(mot);
    if (a > limite) break;
    const int t = static_cast<int>(a & (NB_SEAUX - 1));
    _seau_courant = a;
    std::int32_t n = _seaux[t];
    _seaux[t] = -1;
    _occupes[t >> 6] &= ~(1ull << (t & 63));
    if (_reserve[static_cast<std::size_t>(n)].suivant < 0) {  // cas courant : une seule entrée, pas de tas
      seule = _reserve[static_cast<std::size_t>(n)];
      rendre(n);
      return 2;
    }
    while (n >= 0) {  // les entrées périmées n'entrent pas dans le tas
      const Entree e = _reserve[static_cast<std::size_t>(n)];
      rendre(n);
      if (a_jour(e)) mettre_tas(e);
      n = e.suivant;
    }
    return 1;
  }
  if (_debord < 0) return 0;
  // La fenêtre est vide jusqu'au débord : on la recale sur lui et on redistribue ses entrées.
  _seau_courant = _min_debord;
  std::int32_t n = _debord;
  _debord = -1;
  while (n >= 0) {
    Entree& e = _reserve[static_cast<std::size_t>(n)];
    const std::int32_t suivant = e.suivant;
    const std::int64_t a = seau(e.cle);
    if (a <= _seau_courant) {
      const Entree copie = e;
      rendre(n);
      mettre_tas(copie);
    } else {
      ranger(n, a);
    }
    n = suivant;
  }
  return 1;
}

inline bool AEtoileGrille::prendre(Entree& e) const {
  while (_taille_tas == 0) {
    const int r = avancer(e);
    if (r == 0) return false;
    if (r == 2) return true;
  }
  if (_taille_tas == 1) {
    e = _tas[--_taille_tas];
    return true;
  }
  std::pop_heap(_tas.begin(), _tas.begin() + static_cast<std::ptrdiff_t>(_taille_tas), ApresCle{});
  e = _tas[--_taille_tas];
  return true;
}

void AEtoileGrille::purger() const {
  // Il reste au plus une entrée par case ouverte, donc moins que la capacité.
  std::size_t n = 0;
  for (std::size_t i = 0; i < _taille_tas; ++i)
    if (a_jour(_tas[i])) _tas[n++] = _tas[i];
  _taille_tas = n;
  std::make_heap(_tas.begin(), _tas.begin() + static_cast<std::ptrdiff_t>(n), ApresCle{});
  auto filtrer = [this](std::int32_t& tete) {
    std::int32_t* lien = &tete;
    while (*lien >= 0) {
      const std::int32_t noeud = *lien;
      Entree& e = _reserve[static_cast<std::size_t>(noeud)];
      if (a_jour(e)) {
        lien = &e.suivant;
      } else {
        *lien = e.suivant;
        rendre(noeud);
      }
    }
  };
  for (int s = 0; s < NB_SEAUX; ++s) {
    filtrer(_seaux[s]);
    if (_seaux[s] < 0) _occupes[s >> 6] &= ~(1ull << (s & 63));
  }
  filtrer(_debord);
  if (_debord >= 0) {
    _min_debord = seau(_reserve[static_cast<std::size_t>(_debord)].cle);
    for (std::int32_t k = _debord; k >= 0; k = _reserve[static_cast<std::size_t>(k)].suivant)
      _min_debord = std::min(_min_debord, seau(_reserve[static_cast<std::size_t>(k)].cle));
  }
}

void AEtoileGrille::reconstruire(std::int32_t fin, std::vector<glm::ivec2>& sortie) const {
  for (std::int32_t i = fin;;) {
    sortie.push_back(cellule(i));
    const std::uint32_t v = _cases[static_cast<std::size_t>(i)].marque & 15u;
    if (v == AUCUNE) break;
    i -= DX[v] + DY[v] * _pas;
  }
  std::reverse(sortie.begin(), sortie.end());
}

std::vector<glm::ivec2> AEtoileGrille::chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel) const {
  std::vector<glm::ivec2> sortie;
  chemin(depart, arrivee, partiel, sortie);
  return sortie;
}

bool AEtoileGrille::chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel, std::vector<glm::ivec2>& sortie) const {
  sortie.clear();
  _developpes = 0;
  if (!dans(depart) || !dans(arrivee)) return false;
  if (depart == arrivee) {
    sortie.push_back(depart);
    return true;
  }
  if (bloque(arrivee) && !partiel) return false;

  if (++_generation >= (1u << 28)) {  // le compteur arrive au bout : on efface les marques une fois
    for (Case& c : _cases) c.marque = 0;
    _generation = 1;
  }
  const std::uint32_t gen = _generation;
  const std::int32_t s = indice(depart), t = indice(arrivee);
  const std::int32_t p = _pas;
  Case* cases = _cases.data();
  const std::uint8_t* sorties = _sorties.data();
  // Coordonnées comptées dans les tableaux à anneau : seule la différence au but sert.
  const int bx = arrivee.x + 1, by = arrivee.y + 1;

  preparer_file();
  const float h0 = octile(depart.x - arrivee.x, depart.y - arrivee.y);
  cases[s].marque = (gen << 4) | AUCUNE;
  cases[s].g = 0.0f;
  mettre(cle(h0, h0), s);
  std::int32_t meilleur = s;
  float meilleur_h = h0, meilleur_g = 0.0f;

  Entree e;
  while (prendre(e)) {
    const std::int32_t c = e.cellule;
    Case& cc = cases[c];
    const float hc = h_de(e.cle);
    const float g = cc.g;
    // Entrée périmée (la case a été améliorée depuis, ou déjà développée) : sa clé n'est plus celle de g.
    if (e.cle != cle(g + hc, hc)) continue;
    cc.g = FERMEE;
    if (_taille_tas > 0) {  // la suivante probable : ses voisines arrivent en cache pendant ce tour
      const std::int32_t suivante = _tas[0].cellule;
      __builtin_prefetch(&cases[suivante - p]);
      __builtin_prefetch(&cases[suivante + p]);
    }
    ++_developpes;
    if (c == t) {
      reconstruire(c, sortie);
      return true;
    }
    if (partiel) {
      if (hc < meilleur_h || (hc == meilleur_h && g < meilleur_g)) {
        meilleur = c;
        meilleur_h = hc;
        meilleur_g = g;
      }
    }
    const int cy = c / p, cx = c - cy * p;
    // Les huit voisins déroulés : décalages et longueurs deviennent des constantes.
    auto voisin = [&](auto k_) {
      constexpr int k = decltype(k_)::value;
      const std::int32_t n = c + DX[k] + DY[k] * p;
      Case& cn = cases[n];
      const float ng = g + (k < 4 ? 1.0f : RACINE_2) * cn.poids;
      // Déjà vue dans cette recherche : on ne garde que mieux (une case développée porte g = FERMEE).
      if ((cn.marque >> 4) == gen && !(ng < cn.g)) return;
      cn.marque = (gen << 4) | static_cast<std::uint32_t>(k);
      cn.g = ng;
      const float h = octile(cx + DX[k] - bx, cy + DY[k] - by);
      mettre(cle(ng + h, h), n);
    };
    const unsigned m = sorties[c];
    if (m & 1u) voisin(std::integral_constant<int, 0>{});
    if (m & 2u) voisin(std::integral_constant<int, 1>{});
    if (m & 4u) voisin(std::integral_constant<int, 2>{});
    if (m & 8u) voisin(std::integral_constant<int, 3>{});
    if (m & 16u) voisin(std::integral_constant<int, 4>{});
    if (m & 32u) voisin(std::integral_constant<int, 5>{});
    if (m & 64u) voisin(std::integral_constant<int, 6>{});
    if (m & 128u) voisin(std::integral_constant<int, 7>{});
  }
  if (partiel) reconstruire(meilleur, sortie);
  return false;
}

}  // namespace moteur
