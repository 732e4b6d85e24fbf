#include "moteur/chemins/aetoile_grille.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "moteur/noyau/journal.h"

namespace moteur {

namespace {
constexpr float RACINE_2 = 1.41421356237309515f;

inline bool avant(float fa, float ha, float fb, float hb) { return fa < fb || (fa == fb && ha < hb); }
}  // namespace

void AEtoileGrille::dimensionner(int largeur, int hauteur) {
  if (largeur <= 0 || hauteur <= 0) largeur = hauteur = 0;
  _largeur = largeur;
  _hauteur = hauteur;
  _pas = largeur + 2;
  const std::size_t n = static_cast<std::size_t>(_pas) * static_cast<std::size_t>(hauteur + 2);
  _bloque.assign(n, 1);
  _poids.assign(n, 1.0f);
  for (int y = 0; y < hauteur; ++y)
    std::fill_n(_bloque.begin() + indice({0, y}), largeur, std::uint8_t{0});
  _etats.assign(n, Etat{});
  _tas.assign(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur), Entree{});
  _taille_tas = 0;
  _generation = 0;
  _developpes = 0;
}

void AEtoileGrille::regler_bloque(glm::ivec2 c, bool b) {
  if (dans(c)) _bloque[indice(c)] = b ? 1 : 0;
}

void AEtoileGrille::regler_poids(glm::ivec2 c, float poids) {
  if (!dans(c)) return;
  if (!(poids > 0.0f) || !std::isfinite(poids)) {
    avertir("poids de case refusé : " + std::to_string(poids));
    return;
  }
  _poids[indice(c)] = poids;
}

float AEtoileGrille::estimation(std::int32_t i, glm::ivec2 but) const {
  const int dx = std::abs(i % _pas - 1 - but.x), dy = std::abs(i / _pas - 1 - but.y);
  const int petit = std::min(dx, dy);
  return static_cast<float>(dx + dy) + (RACINE_2 - 2.0f) * static_cast<float>(petit);
}

void AEtoileGrille::remonter(std::size_t rang) {
  const Entree e = _tas[rang];
  while (rang > 0) {
    const std::size_t haut = (rang - 1) / 2;
    if (!avant(e.f, e.h, _tas[haut].f, _tas[haut].h)) break;
    _tas[rang] = _tas[haut];
    _etats[_tas[rang].cellule].place = static_cast<std::int32_t>(rang);
    rang = haut;
  }
  _tas[rang] = e;
  _etats[e.cellule].place = static_cast<std::int32_t>(rang);
}

void AEtoileGrille::descendre(std::size_t rang) {
  const Entree e = _tas[rang];
  for (;;) {
    std::size_t enfant = 2 * rang + 1;
    if (enfant >= _taille_tas) break;
    if (enfant + 1 < _taille_tas && avant(_tas[enfant + 1].f, _tas[enfant + 1].h, _tas[enfant].f, _tas[enfant].h))
      ++enfant;
    if (!avant(_tas[enfant].f, _tas[enfant].h, e.f, e.h)) break;
    _tas[rang] = _tas[enfant];
    _etats[_tas[rang].cellule].place = static_cast<std::int32_t>(rang);
    rang = enfant;
  }
  _tas[rang] = e;
  _etats[e.cellule].place = static_cast<std::int32_t>(rang);
}

void AEtoileGrille::empiler(std::int32_t cellule, float f, float h) {
  // Chaque case entre au plus une fois dans le tas par recherche : sa taille suffit toujours.
  _tas[_taille_tas] = {f, h, cellule};
  remonter(_taille_tas++);
}

AEtoileGrille::Entree AEtoileGrille::depiler() {
  const Entree sommet = _tas[0];
  if (--_taille_tas > 0) {
    _tas[0] = _tas[_taille_tas];
    descendre(0);
  }
  _etats[sommet.cellule].place = FERME;
  return sommet;
}

void AEtoileGrille::reconstruire(std::int32_t fin, std::vector<glm::ivec2>& sortie) const {
  for (std::int32_t i = fin; i >= 0; i = _etats[i].parent) sortie.push_back(cellule(i));
  std::reverse(sortie.begin(), sortie.end());
}

std::vector<glm::ivec2> AEtoileGrille::chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel) {
  std::vector<glm::ivec2> sortie;
  chemin(depart, arrivee, partiel, sortie);
  return sortie;
}

bool AEtoileGrille::chemin(glm::ivec2 depart, glm::ivec2 arrivee, bool partiel, std::vector<glm::ivec2>& sortie) {
  sortie.clear();
  _developpes = 0;
  if (!dans(depart) || !dans(arrivee)) return false;
  if (depart == arrivee) {
    sortie.push_back(depart);
    return true;
  }
  if (bloque(arrivee) && !partiel) return false;

  if (++_generation == 0) {  // le compteur a fait le tour : on efface les dates une fois
    for (Etat& e : _etats) e.generation = 0;
    _generation = 1;
  }
  const std::uint32_t gen = _generation;
  const std::int32_t s = indice(depart), t = indice(arrivee);
  const std::int32_t p = _pas;
  // Voisins : quatre orthogonaux puis quatre diagonaux (avec les deux cases orthogonales longées).
  const std::int32_t decalages[8] = {1, -1, p, -p, p + 1, p - 1, -p + 1, -p - 1};
  const std::int32_t cote_x[8] = {0, 0, 0, 0, 1, -1, 1, -1};
  const std::int32_t cote_y[8] = {0, 0, 0, 0, p, p, -p, -p};
  const std::uint8_t* bloque_ = _bloque.data();
  const float* poids_ = _poids.data();
  Etat* etats = _etats.data();

  _taille_tas = 0;
  const float h0 = estimation(s, arrivee);
  etats[s] = {gen, 0.0f, -1, 0};
  empiler(s, h0, h0);
  std::int32_t meilleur = s;
  float meilleur_h = h0, meilleur_g = 0.0f;

  while (_taille_tas > 0) {
    const Entree e = depiler();
    const std::int32_t c = e.cellule;
    ++_developpes;
    if (c == t) {
      reconstruire(c, sortie);
      return true;
    }
    const float g = etats[c].g;
    if (e.h < meilleur_h || (e.h == meilleur_h && g < meilleur_g)) {
      meilleur = c;
      meilleur_h = e.h;
      meilleur_g = g;
    }
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = c + decalages[k];
      if (bloque_[n]) continue;
      if (k >= 4 && (bloque_[c + cote_x[k]] || bloque_[c + cote_y[k]])) continue;
      const float ng = g + (k < 4 ? 1.0f : RACINE_2) * poids_[n];
      Etat& en = etats[n];
      if (en.generation != gen) {
        en.generation = gen;
        en.g = ng;
        en.parent = c;
        const float h = estimation(n, arrivee);
        empiler(n, ng + h, h);
      } else if (en.place != FERME && ng < en.g) {
        en.g = ng;
        en.parent = c;
        Entree& te = _tas[static_cast<std::size_t>(en.place)];
        te.f = ng + te.h;
        remonter(static_cast<std::size_t>(en.place));
      }
    }
  }
  if (partiel) reconstruire(meilleur, sortie);
  return false;
}

}  // namespace moteur
