// Terrain : bois, village, talus et sentiers ; leurs requêtes.
#include <algorithm>
#include <cmath>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "scripts/champ/terrain.h"

namespace jeu {

namespace {
// Bois fixes ajoutés après les bois aléatoires (x, z, rayon en coordonnées de tracé).
constexpr float BOIS_FIXES[14][3] = {
    {-180, 40, 48}, {-300, -250, 52}, {-120, -260, 44}, {395, 245, 50}, {560, 175, 46},
    {300, -560, 66}, {-560, 330, 50}, {-80, 330, 46},  {520, -300, 44}, {-430, -120, 40},
    {200, 470, 52},  {600, -420, 40}, {30, -260, 38},  {390, 120, 34},
};
// Le premier bois de la carte, fixe, posé avant ceux du hasard (x, z, rayon en coordonnées de tracé) :
// un bosquet sur le plat du sud-ouest, dont la lisière est donne sur des champs bas et dégagés, sans
// hauteur à moins de 300 m ; loin des autres bois, il ne change pas les tirages qui suivent.
constexpr float BOIS_PREMIER[3] = {-620, -620, 50};
// Points autour desquels les talus aléatoires sont plus fréquents.
constexpr float TALUS_VOULUS[8][2] = {
    {500, 30}, {250, -200}, {220, -70}, {110, 170}, {-330, 150}, {-420, -60}, {-60, 120}, {560, -60},
};
double distance(glm::vec2 a, glm::vec2 b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }
glm::vec2 v2(double x, double z) { return {static_cast<float>(x), static_cast<float>(z)}; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Bois

bool Terrain::_dans_bois_calcul(double x, double z) const {
  for (const glm::vec3& b : bois) {
    const double dx = x - b.x, dz = z - b.y;
    if (dx * dx + dz * dz < 0.85 * double(b.z) * b.z) return true;
  }
  return false;
}

bool Terrain::dans_bois(double x, double z) const {
  if (occ.empty()) return _dans_bois_calcul(x, z);
  return occ[_idx(x, z)] & F_BOIS;
}

bool Terrain::_point_reserve(glm::vec2 p, double marge) const {
  for (const glm::vec2& r : POINTS_RESERVES)
    if (distance(p, ep(r)) < marge) return true;
  for (const auto& trace : MSR_TRACES) {
    std::vector<glm::vec2> pts;
    for (const glm::vec2& q : trace) pts.push_back(ep(q));
    if (dist_polyligne(p, pts) < marge / 2.0) return true;
  }
  return false;
}

void Terrain::_placer_bois() {
  bois.clear();
  moteur::Aleatoire alea(1234);
  const glm::vec2 depart_j = v2(-620.0 * E, route_z(-620.0 * E));
  const glm::vec2 depart_e = v2(620.0 * E, route_z(620.0 * E));
  bois.emplace_back(BOIS_PREMIER[0] * E, BOIS_PREMIER[1] * E, BOIS_PREMIER[2] * E);
  // Neuf bois tirés au hasard, en plus du premier.
  for (int essai = 0; essai < 400 && bois.size() < 10; ++essai) {
    const double x = alea.reel(-680.0, 680.0) * E;
    const double z = alea.reel(-680.0, 680.0) * E;
    const double r = alea.reel(55.0, 120.0) * E;
    const glm::vec2 c = v2(x, z);
    if (dist_riviere(x, z) < r + 30.0) continue;
    if (dist_route(x, z) < r + 18.0) continue;
    if (distance(c, village_centre) < VILLAGE_RAYON + r + 30.0) continue;
    // Les deux zones de départ sur la route restent dégagées.
    if (distance(c, depart_j) < r + 90.0 * E || distance(c, depart_e) < r + 90.0 * E) continue;
    bool trop_pres = false;
    for (const glm::vec3& b : bois)
      if (distance(c, glm::vec2(b.x, b.y)) < r + b.z + 40.0) trop_pres = true;
    if (trop_pres) continue;
    bois.emplace_back(c.x, c.y, static_cast<float>(r));
  }
  for (const auto& f : BOIS_FIXES) {
    const double x = f[0] * E, z = f[1] * E, r = f[2] * E;
    const glm::vec2 c = v2(x, z);
    if (dist_riviere(x, z) < r + 28.0 || dist_route(x, z) < r + 14.0) continue;
    if (distance(c, village_centre) < VILLAGE_RAYON + r + 10.0) continue;
    if (_point_reserve(c, r + 45.0)) continue;
    bool trop_pres = false;
    for (const glm::vec3& b : bois)
      if (distance(c, glm::vec2(b.x, b.y)) < r + b.z + 20.0) trop_pres = true;
    if (trop_pres) continue;
    bois.emplace_back(c.x, c.y, static_cast<float>(r));
  }
}

// ---------------------------------------------------------------------------------------------
// Village

void Terrain::_placer_maisons() {
  maisons.clear();
  moteur::Aleatoire alea(99);
  const glm::dvec2 dir = glm::normalize(glm::dvec2(1.0, route_dz(village_centre.x)));
  const glm::dvec2 cote(-dir.y, dir.x);
  const double angle_route = std::atan2(dir.y, dir.x);
  struct Parcelle {
    glm::dvec2 centre;
    double angle;
    glm::dvec2 taille;
  };
  std::vector<Parcelle> parcelles;
  // Parcelles le long de la route, des deux côtés.
  for (int k = -4; k <= 4; ++k) {
    for (int s = -1; s <= 1; s += 2) {
      if (alea.reel() < 0.18) continue;
      const double le_long = 24.0 * k + alea.reel(-4.0, 4.0);
      const double bx = village_centre.x + dir.x * le_long;
      const glm::dvec2 base(bx, route_z(bx));
      Parcelle p;
      const double ecart = alea.reel(16.0, 22.0);
      p.centre = base + cote * double(s) * ecart;
      p.angle = angle_route;
      p.taille.x = alea.reel(9.0, 13.0);
      p.taille.y = alea.reel(7.0, 9.0);
      parcelles.push_back(p);
    }
  }
  // Parcelles dispersées autour du centre.
  for (int k = 0; k < 5; ++k) {
    const double a = alea.reel(0.0, 2.0 * moteur::PI);
    const double r = alea.reel(55.0, 95.0);
    const glm::dvec2 c = glm::dvec2(village_centre) + glm::dvec2(std::cos(a), std::sin(a)) * r;
    if (dist_route(c.x, c.y) < 18.0) continue;
    Parcelle p;
    p.centre = c;
    p.angle = alea.reel(0.0, moteur::PI);
    p.taille.x = alea.reel(12.0, 18.0);
    p.taille.y = alea.reel(8.0, 10.0);
    parcelles.push_back(p);
  }
  const moteur::Couleur mur_a(0.62f, 0.58f, 0.5f), mur_b(0.72f, 0.68f, 0.6f);
  const moteur::Couleur toits[3] = {moteur::Couleur(0.42f, 0.22f, 0.16f), moteur::Couleur(0.3f, 0.3f, 0.32f),
                                    moteur::Couleur(0.5f, 0.3f, 0.2f)};
  for (const Parcelle& p : parcelles) {
    if (dist_riviere(p.centre.x, p.centre.y) <= LIT_RIVIERE + 30.0) continue;
    if (dist_route(p.centre.x, p.centre.y) <= 9.0) continue;
    const glm::vec2 c(p.centre);
    bool voisine = false;
    for (const Maison& m : maisons)
      if (distance(c, m.centre) < 15.0) voisine = true;
    if (voisine) continue;
    Maison m;
    m.centre = c;
    m.angle = static_cast<float>(p.angle);
    m.taille = glm::vec2(p.taille);
    m.haut = static_cast<float>(alea.reel(4.5, 7.0));
    const float teinte = static_cast<float>(alea.reel());
    m.mur = mur_a.melange(mur_b, teinte);
    m.toit = toits[alea.brut() % 3];
    maisons.push_back(m);
  }
  // L'église, toujours là.
  Maison eglise;
  eglise.centre = glm::vec2(glm::dvec2(village_centre) + cote * 30.0 + dir * 8.0);
  eglise.angle = static_cast<float>(angle_route);
  eglise.taille = glm::vec2(7.0f, 7.0f);
  eglise.haut = 17.0f;
  eglise.mur = moteur::Couleur(0.7f, 0.68f, 0.62f);
  eglise.toit = moteur::Couleur(0.25f, 0.26f, 0.3f);
  eglise.clocher = true;
  maisons.push_back(eglise);
}

bool Terrain::_dans_empreinte(const Maison& m, double x, double z, double marge) {
  const double vx = x - m.centre.x, vz = z - m.centre.y;
  const double c = std::cos(double(m.angle)), s = std::sin(double(m.angle));
  const double lon = vx * c + vz * s;
  const double lar = -vx * s + vz * c;
  return std::abs(lon) <= m.taille.x * 0.5 + marge && std::abs(lar) <= m.taille.y * 0.5 + marge;
}

bool Terrain::dans_maison(double x, double z, double marge) const {
  for (const Maison& m : maisons)
    if (_dans_empreinte(m, x, z, marge)) return true;
  return false;
}

bool Terrain::pres_maison(double x, double z) const {
  if (std::hypot(x - village_centre.x, z - village_centre.y) > VILLAGE_RAYON + 40.0) return false;
  return dans_maison(x, z, MAISON_PORTEE);
}

// ---------------------------------------------------------------------------------------------
// Hauteurs dominantes

float Terrain::relief_relatif(double x, double z) const {
  if (relief_rel.empty()) return 0.0f;
  return relief_rel[_borne((z + DEMI) / RR_PAS, RR_N) * RR_N + _borne((x + DEMI) / RR_PAS, RR_N)];
}

bool Terrain::en_hauteur(double x, double z) const { return relief_relatif(x, z) >= HAUTEUR_RELIEF; }

// ---------------------------------------------------------------------------------------------
// Talus

bool Terrain::_talus_possible(glm::vec2 p) const {
  const double lim = DEMI - 40.0;
  if (std::abs(p.x) > lim || std::abs(p.y) > lim) return false;
  if (dist_route(p.x, p.y) < 16.0 || dist_riviere(p.x, p.y) < LIT_RIVIERE + 32.0) return false;
  if (distance(p, village_centre) < VILLAGE_RAYON + 12.0) return false;
  for (std::size_t k = 0; k < POINTS_RESERVES.size(); ++k)
    if (distance(p, ep(POINTS_RESERVES[k])) < (k < 4 ? 100.0 : 28.0)) return false;
  for (const auto& trace : MSR_TRACES) {
    std::vector<glm::vec2> pts;
    for (const glm::vec2& q : trace) pts.push_back(ep(q));
    if (dist_polyligne(p, pts) < 30.0) return false;
  }
  for (const glm::vec3& b : bois)
    if (distance(p, glm::vec2(b.x, b.y)) < b.z + 6.0) return false;
  return pente(p.x, p.y) <= 0.22;
}

void Terrain::_placer_talus() {
  talus.clear();
  moteur::Aleatoire alea(4242);
  const bool petite = E == 1.0;
  const double cx = petite ? 140.0 : 350.0, cz = petite ? 90.0 : 225.0;
  const int nk = petite ? 7 : 20, nm = petite ? 10 : 30;
  const double seuil_loin = petite ? 0.2 : 0.08;
  const double pas = petite ? 3.0 : 6.0;
  auto tourner = [](glm::dvec2 p) { return glm::dvec2(0.94 * p.x + 0.34 * p.y, -0.34 * p.x + 0.94 * p.y); };

  auto poser_bord = [&](glm::dvec2 p0, glm::dvec2 p1) {
    const glm::dvec2 a = tourner(p0), c = tourner(p1);
    const glm::dvec2 mil = 0.5 * (a + c);
    if (std::abs(mil.x) > DEMI || std::abs(mil.y) > DEMI) return;
    bool proche = false;
    for (const auto& w : TALUS_VOULUS)
      if (glm::distance(mil, glm::dvec2(w[0] * E, w[1] * E)) <= 120.0) proche = true;
    const double tirage = alea.reel();
    if (tirage > (proche ? 0.7 : seuil_loin)) return;
    const double l = glm::distance(a, c);
    const glm::dvec2 dir = (c - a) / l;
    std::vector<std::pair<double, double>> morceaux;
    if (l > 110.0 || alea.reel() < 0.5) {
      const double b = l * alea.reel(0.35, 0.65);
      morceaux.push_back({8.0, b - 7.0});
      morceaux.push_back({b + 7.0, l - 8.0});
    } else {
      morceaux.push_back({8.0, l - 8.0});
    }
    for (const auto& [s0, s1] : morceaux) {
      bool ouvert = false;
      double debut = 0.0;
      auto fermer = [&](double fin) {
        ouvert = false;
        if (fin - debut >= 18.0) talus.push_back({glm::vec2(a + dir * debut), glm::vec2(a + dir * fin)});
      };
      for (int i = 0;; ++i) {
        const double s = s0 + i * pas;
        if (s > s1 + 0.01) break;
        const bool possible = _talus_possible(glm::vec2(a + dir * s));
        if (!ouvert) {
          if (!possible) continue;
          ouvert = true;
          debut = s;
        }
        if (!possible) fermer(s - 3.0);
        else if (s + 3.0 > s1) fermer(s);
      }
      // Une suite encore ouverte quand la marche dépasse la fin est abandonnée.
    }
  };
  for (int k = -nk; k <= nk; ++k) {
    for (int m = -nm; m <= nm; ++m) {
      poser_bord({k * cx, m * cz}, {k * cx, (m + 1) * cz});
      poser_bord({k * cx, m * cz}, {(k + 1) * cx, m * cz});
    }
  }
}

void Terrain::_placer_talus_main() {
  for (const Talus& t : TALUS_MAIN) {
    glm::dvec2 a = glm::dvec2(t.a) * E, b = glm::dvec2(t.b) * E;
    if (E != 1.0) {
      const double l = glm::distance(a, b);
      if (l > 120.0) b = a + (b - a) * (120.0 / l);
    }
    bool refuse = false;
    for (int k = 0; k <= 10 && !refuse; ++k) {
      const glm::dvec2 p = a + (b - a) * (k / 10.0);
      if (dist_route(p.x, p.y) < 14.0 || dist_riviere(p.x, p.y) < LIT_RIVIERE + 25.0 ||
          _dans_bois_calcul(p.x, p.y))
        refuse = true;
    }
    if (!refuse) talus.push_back({glm::vec2(a), glm::vec2(b)});
  }
}

// ---------------------------------------------------------------------------------------------
// Sentiers

void Terrain::_placer_sentiers() {
  sentiers.clear();
  const glm::dvec2 gm = glm::dvec2(gues[0].centre) / E, gs = glm::dvec2(gues[1].centre) / E;
  const double d = 22.0 + (LIT_RIVIERE - 14.0) / E;
  const std::vector<std::vector<glm::dvec2>> traces = {
      {{-430, -255}, {-330, -280}, {-250, -300}, {-160, -285}, {-60, -250}},
      {{345, 40}, {380, 130}, {415, 215}, {450, 290}, {470, 330}},
      {{gm.x - d, gm.y}, {20, 350}, {-90, 380}, {-170, 430}, {-205, 455}},
      {{gs.x - d, gs.y}, {-120, -540}, {-150, -470}, {-160, -420}},
      {{gs.x + d, gs.y}, {40, -520}, {0, -470}},
      {{-190, -10}, {-185, 40}, {-175, 90}, {-150, 140}, {-60, 160}},
  };
  for (const auto& t : traces) {
    std::vector<glm::vec2> pts;
    for (const glm::dvec2& p : t) pts.push_back(glm::vec2(p * E));
    sentiers.push_back(std::move(pts));
  }
}

}  // namespace jeu
