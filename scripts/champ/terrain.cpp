// Terrain : échelle, courbes de la rivière et de la route, ordre de génération, relief et hauteurs.
#include "scripts/champ/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"

namespace jeu {

namespace {
double melange(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

Terrain::Terrain(std::string nom, const EchelleCarte& echelle) : moteur::Noeud(std::move(nom)), EchelleCarte(echelle) {}
Terrain::~Terrain() = default;

// ---------------------------------------------------------------------------------------------
// Échelle

EchelleCarte EchelleCarte::de(bool grande) {
  EchelleCarte e;
  e.grand = grande;
  e.TAILLE = grande ? 10000.0 : 1500.0;
  e.DEMI = e.TAILLE / 2.0;
  e.RES = grande ? 500 : 300;
  e.PAS = grande ? 20.0 : 5.0;
  e.NAV_N = 250;
  e.NAV_PAS = grande ? 40.0 : 6.0;
  e.G_N = 125;
  e.G_PAS = grande ? 80.0 : 12.0;
  e.RR_N = 100;
  e.RR_PAS = grande ? 100.0 : 15.0;
  e.LIT_RIVIERE = grande ? 30.0 : 14.0;
  e.E = grande ? 10000.0 / 1500.0 : 1.0;
  e.H = grande ? 2.5 : 1.0;
  e.DIST_MAX = grande ? 9000.0 : 950.0;
  return e;
}

// ---------------------------------------------------------------------------------------------
// Courbes et petites fonctions géométriques

double EchelleCarte::riviere_x(double z) const {
  const double u = z / E;
  return E * (40.0 + 110.0 * std::sin(0.0035 * u + 0.6) + 35.0 * std::sin(0.009 * u + 1.3));
}

double EchelleCarte::riviere_dx(double z) const {
  const double u = z / E;
  return 110.0 * 0.0035 * std::cos(0.0035 * u + 0.6) + 35.0 * 0.009 * std::cos(0.009 * u + 1.3);
}

double EchelleCarte::route_z(double x) const {
  const double u = x / E;
  return E * (-60.0 + 70.0 * std::sin(0.003 * u + 0.4) + 20.0 * std::sin(0.008 * u + 2.0));
}

double EchelleCarte::route_dz(double x) const {
  const double u = x / E;
  return 70.0 * 0.003 * std::cos(0.003 * u + 0.4) + 20.0 * 0.008 * std::cos(0.008 * u + 2.0);
}

// Distances à la tangente au point de même z (ou x) : toutes les bornes du terrain sont mesurées ainsi.
double EchelleCarte::dist_riviere(double x, double z) const {
  const double s = riviere_dx(z);
  return std::abs(x - riviere_x(z)) / std::sqrt(1.0 + s * s);
}

double EchelleCarte::dist_route(double x, double z) const {
  const double s = route_dz(x);
  return std::abs(z - route_z(x)) / std::sqrt(1.0 + s * s);
}

double Terrain::lissage(double a, double b, double x) {
  double t = (x - a) / (b - a);
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double Terrain::dist_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const double abx = double(b.x) - a.x, abz = double(b.y) - a.y;
  const double apx = double(p.x) - a.x, apz = double(p.y) - a.y;
  const double l2 = abx * abx + abz * abz;
  if (l2 < 0.0001) return std::sqrt(apx * apx + apz * apz);
  const double t = std::clamp((apx * abx + apz * abz) / l2, 0.0, 1.0);
  const double dx = apx - abx * t, dz = apz - abz * t;
  return std::sqrt(dx * dx + dz * dz);
}

double Terrain::dist_polyligne(glm::vec2 p, const std::vector<glm::vec2>& pts) {
  double d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, dist_segment(p, pts[i - 1], pts[i]));
  return d;
}

glm::vec3 EchelleCarte::dans_carte(glm::vec3 p, double marge) const {
  const float lim = static_cast<float>(DEMI - marge);
  p.x = std::clamp(p.x, -lim, lim);
  p.z = std::clamp(p.z, -lim, lim);
  return p;
}

int Terrain::genre_de(bool infanterie, bool a_pied, bool lourd, bool fixe) {
  if (infanterie || a_pied) return PIED;
  if (lourd && !fixe) return CHENILLES;
  return ROUES;
}

// ---------------------------------------------------------------------------------------------
// Génération

void Terrain::construire() {
  const std::int64_t debut = moteur::Horloges::monotone_us();
  // Deux couches de bruit.
  _bruit_a.regler_graine(7);
  _bruit_a.regler_frequence(0.0022 / E);
  _bruit_a.regler_octaves(4);
  _bruit_b.regler_graine(31);
  _bruit_b.regler_frequence(0.0007 / E);
  _bruit_b.regler_octaves(2);
  // Crêtes, buttes, creux et gués.
  _definir_relief();
  // Le pont de la route.
  _calculer_pont();
  // Le village sur la route, et sa hauteur naturelle.
  const double vx = 330.0 * E;
  village_centre = glm::vec2(static_cast<float>(vx), static_cast<float>(route_z(vx)));
  _h_village = _h_naturelle(village_centre.x, village_centre.y);
  // La grille des hauteurs.
  _calculer_hauteurs();
  // Bois, maisons, talus aléatoires, talus fixes, sentiers.
  _placer_bois();
  _placer_maisons();
  _placer_talus();
  _placer_talus_main();
  _placer_sentiers();
  // Grilles de terrain.
  _construire_grilles();
  // Dessin (sans affichage : rien).
  if (etape_dessin) etape_dessin(*this);
  // Navigation.
  _construire_navigation();
  // Les matériaux reçoivent la demi-carte.
  if (etape_materiaux) etape_materiaux(*this);
  const std::int64_t ms = (moteur::Horloges::monotone_us() - debut) / 1000;
  moteur::journal("terrain construit en " + std::to_string(ms) + " ms");
}

void Terrain::_definir_relief() {
  cretes.clear();
  monts.clear();
  gues.clear();
  cretes.push_back({"Crête de Varenne",
                    {{-335, -540}, {-262, -340}, {-226, -175}, {-214, -20}, {-252, 105}},
                    29,
                    38,
                    true,
                    {}});
  cretes.push_back(
      {"Crête des Corbeaux", {{372, -560}, {428, -390}, {452, -255}, {418, -150}}, 27, 40, false, {}});
  monts.push_back({"Mont Sarrat", {470, 330}, 46, 54});
  monts.push_back({"Butte de l'Ouest", {-470, -405}, 34, 82});
  monts.push_back({"Butte des Pins", {-205, 455}, 24, 70});
  monts.push_back({"Le Creux", {-410, 265}, -13, 62});
  monts.push_back({"Vallon des Saules", {560, 520}, -11, 55});
  monts.push_back({"Combe de la Mine", {-150, -420}, -9, 50});
  if (E != 1.0) {
    const float e = static_cast<float>(E), h = static_cast<float>(H);
    for (Crete& c : cretes) {
      for (glm::vec2& p : c.pts) p *= e;
      c.l *= e;
      c.h *= h;
    }
    for (Mont& m : monts) {
      m.c *= e;
      m.l *= e;
      m.h *= h;
    }
  }
  for (Crete& c : cretes) {
    glm::vec2 mn = c.pts[0], mx = c.pts[0];
    for (const glm::vec2& p : c.pts) {
      mn = glm::min(mn, p);
      mx = glm::max(mx, p);
    }
    const float g = 3.0f * c.l;
    c.boite = glm::vec4(mn.x - g, mn.y - g, mx.x + g, mx.y + g);
  }
  const float demi = E == 1.0 ? 9.0f : 30.0f;
  const double zm = 330.0 * E, zs = -560.0 * E;
  gues.push_back({"Gué du Moulin", {static_cast<float>(riviere_x(zm)), static_cast<float>(zm)}, demi});
  gues.push_back({"Gué des Saules", {static_cast<float>(riviere_x(zs)), static_cast<float>(zs)}, demi});
}

double Terrain::_relief(double x, double z) const {
  double h = 0.0;
  double a3 = 0.0;
  bool a3_pret = false;
  const glm::vec2 p(static_cast<float>(x), static_cast<float>(z));
  for (const Crete& c : cretes) {
    if (x < c.boite.x || z < c.boite.y || x > c.boite.z || z > c.boite.w) continue;
    if (!a3_pret) {
      a3 = _bruit_a.valeur(3.0 * x, 3.0 * z);
      a3_pret = true;
    }
    const double d = dist_polyligne(p, c.pts);
    double k = c.h * (0.86 + 0.14 * a3);
    // Le col de la route : la crête tombe à 14 % près de la route.
    if (c.col_route) k *= 1.0 - 0.86 * lissage(80.0 * E, 22.0 * E, dist_route(x, z));
    const double q = d / c.l;
    h += k * std::exp(-q * q);
  }
  for (const Mont& m : monts) {
    const double dx = x - m.c.x, dz = z - m.c.y;
    const double d2 = dx * dx + dz * dz;
    const double lim = 3.0 * m.l;
    if (d2 >= lim * lim) continue;
    h += m.h * std::exp(-d2 / (double(m.l) * m.l));
  }
  return h;
}

void Terrain::_calculer_pont() {
  double bas = -300.0 * E, haut = 400.0 * E;
  for (int k = 0; k < 60; ++k) {
    const double m = 0.5 * (bas + haut);
    if (m - riviere_x(route_z(m)) < 0.0) bas = m;
    else haut = m;
  }
  const double x = 0.5 * (bas + haut), z = route_z(x);
  const glm::dvec2 dir = glm::normalize(glm::dvec2(1.0, route_dz(x)));
  const double borne = 80.0 * std::max(1.0, E / 2.0);
  double demi = 10.0;
  while (demi < borne) {
    const glm::dvec2 p1 = glm::dvec2(x, z) + dir * demi, p2 = glm::dvec2(x, z) - dir * demi;
    if (dist_riviere(p1.x, p1.y) > LIT_RIVIERE + 12.0 && dist_riviere(p2.x, p2.y) > LIT_RIVIERE + 12.0)
      break;
    demi += 1.0;
  }
  pont = Pont{};
  pont.centre = glm::vec2(static_cast<float>(x), static_cast<float>(z));
  pont.dir = glm::vec2(dir);
  pont.demi_long = static_cast<float>(demi + 3.0);
  pont.demi_larg = 4.5f;
  pont.hauteur = 3.7f;
}

double Terrain::_h_naturelle(double x, double z) const {
  const double a = _bruit_a.valeur(x, z), b = _bruit_b.valeur(x, z);
  const double h = 15.0 * H + 9.0 * H * a + 9.0 * H * b + _relief(x, z);
  const double fond = 3.4 + 0.6 * a;
  const double w = lissage(260.0 * E, 30.0 * std::max(1.0, 0.4 * E), dist_riviere(x, z));
  return melange(h, fond, w);
}

double Terrain::_facteur_gue(double x, double z) const {
  double f = 0.0;
  for (const Gue& g : gues) {
    const double v = lissage(g.demi + 10.0, g.demi, std::abs(z - g.centre.y)) *
                     lissage(70.0 + 2.0 * LIT_RIVIERE - 28.0, 40.0 + LIT_RIVIERE - 14.0,
                             std::abs(x - g.centre.x));
    f = std::max(f, v);
  }
  return f;
}

double Terrain::_h_brute(double x, double z) const {
  double h = _h_naturelle(x, z);
  // Le village : un replat.
  const double dv = std::hypot(x - village_centre.x, z - village_centre.y);
  h = melange(h, _h_village, lissage(VILLAGE_RAYON + 60.0, VILLAGE_RAYON - 10.0, dv));
  // Les rampes d'accès au pont, le long de la route.
  const double dr = dist_riviere(x, z);
  if (dr > LIT_RIVIERE + 2.0) {
    const double dp = std::hypot(x - pont.centre.x, z - pont.centre.y);
    const double w = lissage(pont.demi_long + 40.0, pont.demi_long - 4.0, dp) *
                     lissage(16.0, 6.0, dist_route(x, z));
    h = melange(h, pont.hauteur - 0.15, w);
  }
  // Le lit de la rivière, relevé dans les gués.
  const double lit = melange(-2.5, NIVEAU_EAU - 0.65, _facteur_gue(x, z));
  h = melange(h, lit, lissage(LIT_RIVIERE + 4.0, LIT_RIVIERE - 6.0, dr));
  // Les berges : pas d'eau loin de la rivière.
  if (dr > LIT_RIVIERE + 4.0) h = std::max(h, 2.3);
  return h;
}

void Terrain::_calculer_hauteurs() {
  const int n = RES + 1;
  hauteurs.assign(static_cast<std::size_t>(n) * n, 0.0f);
  for (int j = 0; j < n; ++j) {
    const double z = -DEMI + j * PAS;
    for (int i = 0; i < n; ++i) hauteurs[j * n + i] = static_cast<float>(_h_brute(-DEMI + i * PAS, z));
  }
}

// ---------------------------------------------------------------------------------------------
// Requêtes de hauteur

bool Terrain::_sur(const Pont& p, double x, double z, double marge, double marge_larg) {
  const double vx = x - p.centre.x, vz = z - p.centre.y;
  const double lon = vx * p.dir.x + vz * p.dir.y;
  const double lar = vx * -p.dir.y + vz * p.dir.x;
  const double ml = marge_larg < 0.0 ? marge : marge_larg;
  return std::abs(lon) <= p.demi_long + marge && std::abs(lar) <= p.demi_larg + ml;
}

bool Terrain::sur_pont(double x, double z, double marge, double marge_larg) const {
  for (const auto& p : ponts_genie)
    if (_sur(*p, x, z, marge, marge_larg)) return true;
  return _sur(pont, x, z, marge, marge_larg);
}

float Terrain::hauteur(double x, double z) const {
  float h = hauteur_sol(x, z);
  if (_sur(pont, x, z, 0.0, -1.0)) return std::max(h, pont.hauteur);
  for (const auto& p : ponts_genie)
    if (_sur(*p, x, z, 0.0, -1.0)) h = std::max(h, p->hauteur);
  return h;
}

glm::vec3 Terrain::normale(double x, double z) const {
  const double e = 2.5;
  const double hx = double(hauteur(x + e, z)) - hauteur(x - e, z);
  const double hz = double(hauteur(x, z + e)) - hauteur(x, z - e);
  return glm::vec3(glm::normalize(glm::dvec3(-hx, 2.0 * e, -hz)));
}

float Terrain::pente(double x, double z) const {
  const double e = 3.0;
  const double gx = (double(hauteur_sol(x + e, z)) - hauteur_sol(x - e, z)) / (2.0 * e);
  const double gz = (double(hauteur_sol(x, z + e)) - hauteur_sol(x, z - e)) / (2.0 * e);
  return static_cast<float>(std::sqrt(gx * gx + gz * gz));
}

bool Terrain::dans_gue(double x, double z) const {
  for (const Gue& g : gues) {
    if (std::abs(z - g.centre.y) <= g.demi + 1.0 && dist_riviere(x, z) < LIT_RIVIERE + 10.0) return true;
  }
  return false;
}

bool Terrain::est_eau(double x, double z) const {
  return hauteur_sol(x, z) < NIVEAU_EAU + 0.6 && !sur_pont(x, z) && !dans_gue(x, z);
}

bool Terrain::dans_eau_gue(double x, double z) const {
  return hauteur_sol(x, z) < NIVEAU_EAU + 0.3 && dans_gue(x, z);
}

}  // namespace jeu
