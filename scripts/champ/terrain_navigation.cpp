// Terrain : grilles de navigation, recherche de chemin, positions à couvert et blocages dynamiques.
#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/maths/maths.h"
#include "scripts/champ/terrain.h"

namespace jeu {

namespace {
double dist_plan(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void Terrain::_regler_bloque(int genre, int cellule, bool b) {
  bloques[genre][cellule] = b ? 1 : 0;
  navs[genre].regler_bloque(glm::ivec2(cellule % NAV_N, cellule / NAV_N), b);
}

void Terrain::_construire_navigation() {
  const std::size_t n = static_cast<std::size_t>(NAV_N) * NAV_N;
  for (int g = 0; g < 4; ++g) {
    navs[g].dimensionner(NAV_N, NAV_N);
    bloques[g].assign(n, 0);
  }
  // Cellules bloquées par une maison (empreinte élargie de 2,5 m).
  _maison_bloc.assign(n, 0);
  for (const Maison& m : maisons) {
    _pour_cellules(m.centre, glm::length(m.taille) * 0.5 + 4.0, [&](int k, glm::vec2 p) {
      if (dans_maison(p.x, p.y, 2.5)) _maison_bloc[k] = 1;
    });
  }
  for (int j = 0; j < NAV_N; ++j) {
    for (int i = 0; i < NAV_N; ++i) {
      const int k = j * NAV_N + i;
      const std::uint8_t f = occ[k];
      const bool bord = i == 0 || j == 0 || i == NAV_N - 1 || j == NAV_N - 1;
      const bool base = ((f & F_EAU) && !(f & F_GUE)) || _maison_bloc[k] || bord;
      const bool talus_f = f & F_TALUS, raide = f & F_RAIDE;
      const bool bloque_genre[4] = {base, base || talus_f, base || raide, base || talus_f || raide};
      double pente_c = 0.0;
      if (!base && !(f & F_ROUTE)) {
        const glm::vec3 c = cellule_vers_monde({i, j});
        pente_c = pente(c.x, c.z);
      }
      for (int g = 0; g < 4; ++g) {
        if (bloque_genre[g]) {
          _regler_bloque(g, k, true);
          continue;
        }
        double w;
        if (f & F_GUE) w = 4.0;
        else if (g == PIED) w = (f & F_SENTIER) ? 1.0 : 1.15;
        else if (f & F_ROUTE) w = 1.0;
        else if (g == ROUES) w = (f & F_SENTIER) ? 1.5 : ((f & F_BOIS) ? 1.5 * 2.0 : 1.5);
        else w = (f & F_BOIS) ? 1.2 * 2.0 : 1.2;
        w *= 1.0 + 1.5 * pente_c;
        if (w != 1.0) navs[g].regler_poids({i, j}, static_cast<float>(w));
      }
    }
  }
  astar = &navs[COMMUN];
  bloque = &bloques[COMMUN];
}

// ---------------------------------------------------------------------------------------------
// Cellules

glm::ivec2 Terrain::monde_vers_cellule(const glm::vec3& p) const {
  return {_borne((p.x + DEMI) / NAV_PAS, NAV_N), _borne((p.z + DEMI) / NAV_PAS, NAV_N)};
}

glm::vec3 Terrain::cellule_vers_monde(glm::ivec2 c) const {
  return {static_cast<float>(-DEMI + (c.x + 0.5) * NAV_PAS), 0.0f, static_cast<float>(-DEMI + (c.y + 0.5) * NAV_PAS)};
}

bool Terrain::est_bloque(glm::ivec2 c, int genre) const {
  if (c.x < 0 || c.y < 0 || c.x >= NAV_N || c.y >= NAV_N) return true;
  const auto& b = bloques[genre];
  if (b.empty()) return false;
  return b[c.y * NAV_N + c.x] == 1;
}

bool Terrain::point_libre(const glm::vec3& p, int genre) const { return !est_bloque(monde_vers_cellule(p), genre); }

bool Terrain::roulable(const glm::vec3& p, int genre) const { return point_libre(p, genre) && !est_eau(p.x, p.z); }

glm::vec3 Terrain::libre_proche(const glm::vec3& p, int genre) const {
  const glm::ivec2 c = monde_vers_cellule(p);
  if (!est_bloque(c, genre)) return p;
  for (int r = 1; r <= 39; ++r) {
    bool trouve = false;
    double meilleure = 0.0;
    glm::vec3 choix(0.0f);
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::abs(dx) < r && std::abs(dy) < r) continue;
        const glm::ivec2 q(c.x + dx, c.y + dy);
        if (est_bloque(q, genre)) continue;
        const glm::vec3 w = cellule_vers_monde(q);
        const double ddx = double(w.x) - p.x, ddz = double(w.z) - p.z;
        const double d2 = ddx * ddx + ddz * ddz;
        if (!trouve || d2 < meilleure) {
          trouve = true;
          meilleure = d2;
          choix = w;
        }
      }
    }
    if (trouve) return choix;
  }
  return p;
}

bool Terrain::ligne_libre(const glm::vec3& a, const glm::vec3& b, int genre) const {
  // Un point non fini (la marque « aucun point ») ne donne pas de ligne.
  if (!std::isfinite(a.x) || !std::isfinite(a.z) || !std::isfinite(b.x) || !std::isfinite(b.z)) return false;
  const double x0 = (a.x + DEMI) / NAV_PAS, z0 = (a.z + DEMI) / NAV_PAS;
  const double x1 = (b.x + DEMI) / NAV_PAS, z1 = (b.z + DEMI) / NAV_PAS;
  // Cellules hors de la grille ramenées juste au-delà du bord : elles restent hors grille, donc bloquées.
  auto cellule = [this](double v) { return v < -1.0 ? -1 : (v > NAV_N ? NAV_N : static_cast<int>(std::floor(v))); };
  int i = cellule(x0), j = cellule(z0);
  const int fi = cellule(x1), fj = cellule(z1);
  // Hors de la grille : bloqué (pas de rabattement ici).
  if (est_bloque({i, j}, genre)) return false;
  const double dx = x1 - x0, dz = z1 - z0;
  const int si = dx > 0.0 ? 1 : -1, sj = dz > 0.0 ? 1 : -1;
  const double inf = std::numeric_limits<double>::infinity();
  const double ti = std::abs(dx) <= 1e-9 ? inf : std::abs(1.0 / dx);
  const double tj = std::abs(dz) <= 1e-9 ? inf : std::abs(1.0 / dz);
  double pi = inf, pj = inf;
  if (ti != inf) pi = (si > 0 ? (i + 1 - x0) : (x0 - i)) * ti;
  if (tj != inf) pj = (sj > 0 ? (j + 1 - z0) : (z0 - j)) * tj;
  const int budget = std::abs(fi - i) + std::abs(fj - j) + 2;
  for (int pas = 0; pas < budget; ++pas) {
    if (i == fi && j == fj) return true;
    if (std::abs(pi - pj) < 1e-6) {
      // Passage exact par un coin : les deux cellules de côté doivent être libres.
      if (est_bloque({i + si, j}, genre) || est_bloque({i, j + sj}, genre)) return false;
      i += si;
      j += sj;
      pi += ti;
      pj += tj;
    } else if (pi < pj) {
      i += si;
      pi += ti;
    } else {
      j += sj;
      pj += tj;
    }
    if (est_bloque({i, j}, genre)) return false;
  }
  // Budget épuisé sans atteindre la cellule d'arrivée : rien ne prouve que la ligne est libre.
  return i == fi && j == fj;
}

std::vector<glm::vec3> Terrain::chemin(const glm::vec3& a, const glm::vec3& b_demande, int genre) const {
  const glm::vec3 b = libre_proche(b_demande, genre);
  if (ligne_libre(a, b, genre)) return {b};
  const glm::ivec2 depart = monde_vers_cellule(libre_proche(a, genre));
  const glm::ivec2 cible = monde_vers_cellule(b);
  const std::vector<glm::ivec2> cellules = navs[genre].chemin(depart, cible, true);
  if (cellules.empty()) return {b};
  std::vector<glm::vec3> pts;
  pts.reserve(cellules.size());
  for (const glm::ivec2& c : cellules) pts.push_back(cellule_vers_monde(c));
  if (cellules.back() == cible) pts.back() = b;
  // Tirer la ficelle : le point le plus loin (au plus 40 cellules) atteint en ligne droite.
  std::vector<glm::vec3> route;
  glm::vec3 courant = a;
  const int dernier = static_cast<int>(pts.size()) - 1;
  int k = 0;
  while (k <= dernier) {
    int suivant = k;
    for (int q = std::min(dernier, k + 40); q >= k + 1; --q) {
      if (ligne_libre(courant, pts[q], genre)) {
        suivant = q;
        break;
      }
    }
    route.push_back(pts[suivant]);
    courant = pts[suivant];
    k = suivant + 1;
  }
  return route;
}

bool Terrain::_lisiere(int i, int j) const {
  const int d[4][2] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}};
  for (const auto& e : d) {
    const int a = i + e[0], b = j + e[1];
    if (a < 0 || b < 0 || a >= NAV_N || b >= NAV_N) continue;
    if (!(occ[b * NAV_N + a] & F_BOIS)) return true;
  }
  return false;
}

glm::vec3 Terrain::couvert_proche(const glm::vec3& p, double rayon, int genre) const {
  const glm::ivec2 c = monde_vers_cellule(p);
  const int r = static_cast<int>(rayon / NAV_PAS);
  bool trouve = false;
  double meilleur = 0.0;
  glm::vec3 choix = AUCUN_POINT;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const glm::ivec2 q(c.x + dx, c.y + dy);
      if (est_bloque(q, genre)) continue;
      const int k = q.y * NAV_N + q.x;
      double s;
      if (talus_pres[k] >= 0 && !(occ[k] & F_TALUS)) s = 3.0;
      else if (occ[k] & F_BOIS) s = _lisiere(q.x, q.y) ? 2.0 : 0.5;
      else continue;
      const glm::vec3 w = cellule_vers_monde(q);
      // Un rayon nul ne regarde que la cellule du point : pas de pénalité de distance.
      if (rayon > 0.0) s -= dist_plan(w, p) / (2.0 * rayon);
      if (s > 0.0 && (!trouve || s > meilleur)) {
        trouve = true;
        meilleur = s;
        choix = w;
      }
    }
  }
  if (trouve) choix.y = hauteur(choix.x, choix.z);
  return choix;
}

// ---------------------------------------------------------------------------------------------
// Positions à couvert

std::string Terrain::couvert_en(const glm::vec3& p, bool a_pied) const {
  if (a_pied && pres_maison(p.x, p.z)) return "maison";
  if (talus_pres.empty()) return "";
  const int k = _idx(p.x, p.z);
  if (talus_pres[k] >= 0 && !(occ[k] & F_TALUS)) return "talus";
  if (occ[k] & F_BOIS) return "bois";
  return "";
}

std::vector<glm::vec3> Terrain::meilleurs_couverts(const glm::vec3& centre, double rayon, int genre,
                                                   const glm::vec3& menace, int n, double ecart,
                                                   double masque, const FonctionBonus& bonus) const {
  std::vector<glm::vec3> choisis;
  if (n <= 0) return choisis;
  const glm::ivec2 c = monde_vers_cellule(centre);
  const int r = static_cast<int>(rayon / NAV_PAS);
  const bool a_pied = genre == PIED;
  const bool avec_menace = !est_aucun_point(menace);
  const glm::vec3 oeil_menace = menace + glm::vec3(0.0f, 3.0f, 0.0f);
  struct Candidat {
    glm::vec3 p;
    double s;
  };
  std::vector<Candidat> candidats;
  for (int dy = -r; dy <= r; dy += 2) {
    for (int dx = -r; dx <= r; dx += 2) {
      if (dx * dx + dy * dy > r * r) continue;
      const glm::ivec2 q(c.x + dx, c.y + dy);
      if (est_bloque(q, genre)) continue;
      glm::vec3 w = cellule_vers_monde(q);
      if (est_eau(w.x, w.z)) continue;
      const int k = q.y * NAV_N + q.x;
      double s = 0.0;
      if (talus_pres[k] >= 0 && !(occ[k] & F_TALUS) && (!avec_menace || talus_entre(w, menace))) s = 3.0;
      if (a_pied && pres_maison(w.x, w.z)) s = std::max(s, 3.0);
      if (occ[k] & F_BOIS) s = std::max(s, _lisiere(q.x, q.y) ? 2.0 : 1.0);
      w.y = hauteur(w.x, w.z);
      if (bonus) s += bonus(w);
      if (avec_menace && masque > 0.0 && s > 0.0 &&
          !ligne_de_vue(oeil_menace, w + glm::vec3(0.0f, 2.2f, 0.0f)))
        s += masque;
      if (s <= 0.0) continue;
      if (rayon > 0.0) s -= dist_plan(w, centre) / (2.0 * rayon);
      candidats.push_back({w, s});
    }
  }
  std::stable_sort(candidats.begin(), candidats.end(),
                   [](const Candidat& x, const Candidat& y) { return x.s > y.s; });
  auto assez_loin = [&](const glm::vec3& p, double d) {
    for (const glm::vec3& q : choisis)
      if (dist_plan(p, q) < d) return false;
    return true;
  };
  for (const Candidat& cd : candidats) {
    if (static_cast<int>(choisis.size()) >= n) break;
    if (assez_loin(cd.p, ecart)) choisis.push_back(cd.p);
  }
  // Anneaux autour du centre quand le couvert manque.
  for (int i = 0; i < 24 && static_cast<int>(choisis.size()) < n; ++i) {
    const double ang = 2.0 * moteur::PI * i / 8.0 + 0.3;
    const double d = ecart * (1 + i / 8);
    glm::vec3 p(static_cast<float>(centre.x + std::cos(ang) * d), 0.0f,
                static_cast<float>(centre.z + std::sin(ang) * d));
    p = libre_proche(p, genre);
    if (!assez_loin(p, 0.6 * ecart)) continue;
    p.y = hauteur(p.x, p.z);
    choisis.push_back(p);
  }
  while (static_cast<int>(choisis.size()) < n) choisis.push_back(libre_proche(centre, genre));
  return choisis;
}

// ---------------------------------------------------------------------------------------------
// Blocages dynamiques

ListeBlocs Terrain::bloquer_segment(glm::vec2 a, glm::vec2 b, double demi_largeur, const std::vector<int>& genres,
                                    double hauteur_mur) {
  const std::size_t nb = static_cast<std::size_t>(NAV_N) * NAV_N;
  if (mur_h.empty()) mur_h.assign(nb, 0);
  const int n = std::max(1, static_cast<int>(glm::distance(a, b) / 2.0f));
  const std::uint8_t mur = static_cast<std::uint8_t>(std::clamp(hauteur_mur, 0.0, 255.0));
  std::vector<std::uint8_t> pris(nb, 0);
  ListeBlocs liste;
  for (int q = 0; q <= n; ++q) {
    const glm::vec2 p = a + (b - a) * (static_cast<float>(q) / n);
    _pour_cellules(p, demi_largeur, [&](int k, glm::vec2 w) {
      if (pris[k] || dist_segment(w, a, b) > demi_largeur + NAV_PAS / 2.0) return;
      pris[k] = 1;
      BlocCellule e;
      e.cellule = k;
      e.genres = genres;
      for (int g : genres) {
        e.avant.push_back(bloques[g][k]);
        _regler_bloque(g, k, true);
      }
      e.mur_avant = mur_h[k];
      liste.push_back(std::move(e));
      if (hauteur_mur > 0.0) mur_h[k] = mur;
    });
  }
  return liste;
}

void Terrain::debloquer(const ListeBlocs& liste) {
  for (const BlocCellule& e : liste) {
    for (std::size_t q = 0; q < e.genres.size() && q < e.avant.size(); ++q)
      _regler_bloque(e.genres[q], e.cellule, e.avant[q] == 1);
    if (!mur_h.empty()) mur_h[e.cellule] = e.mur_avant;
  }
}

std::shared_ptr<Pont> Terrain::ajouter_pont(glm::vec2 centre, glm::vec2 dir, double demi_long, double demi_larg,
                                            double hauteur_pont) {
  auto p = std::make_shared<Pont>();
  p->centre = centre;
  p->dir = dir;
  p->demi_long = static_cast<float>(demi_long);
  p->demi_larg = static_cast<float>(demi_larg);
  p->hauteur = static_cast<float>(hauteur_pont);
  ponts_genie.push_back(p);
  ListeBlocs cells;
  _pour_cellules(centre, demi_long + 2.0, [&](int k, glm::vec2 w) {
    if (!_sur(*p, w.x, w.y, 1.0, 0.5)) return;
    BlocCellule e;
    e.cellule = k;
    e.genres = {PIED, ROUES, CHENILLES, COMMUN};
    for (int g : e.genres) e.avant.push_back(bloques[g][k]);
    _regler_bloque(PIED, k, false);
    // Une maison sous le tablier reste fermée aux véhicules.
    if (!_maison_bloc[k])
      for (int g : {ROUES, CHENILLES, COMMUN}) _regler_bloque(g, k, false);
    e.mur_avant = 0;
    cells.push_back(std::move(e));
  });
  p->cells = std::move(cells);
  return p;
}

void Terrain::retirer_pont(const std::shared_ptr<Pont>& pont_genie) {
  if (!pont_genie) return;
  debloquer(pont_genie->cells);
  std::erase_if(ponts_genie, [&pont_genie](const moteur::PartTenue<Pont>& p) { return p.get() == pont_genie.get(); });
}

}  // namespace jeu
