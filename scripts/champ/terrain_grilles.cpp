// Terrain : grilles de cellules, ligne de vue, couvert et vitesse au sol.
#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/maths/geometrie2d.h"
#include "moteur/base/horloges.h"
#include "scripts/champ/terrain.h"

namespace jeu {

void Terrain::_pour_cellules(glm::vec2 c, double r, const std::function<void(int, glm::vec2)>& f) const {
  auto borne = [this](double v) { return _borne(v, NAV_N); };
  const int i0 = borne((c.x - r + DEMI) / NAV_PAS), i1 = borne((c.x + r + DEMI) / NAV_PAS);
  const int j0 = borne((c.y - r + DEMI) / NAV_PAS), j1 = borne((c.y + r + DEMI) / NAV_PAS);
  for (int j = j0; j <= j1; ++j) {
    const float z = static_cast<float>(-DEMI + (j + 0.5) * NAV_PAS);
    for (int i = i0; i <= i1; ++i) f(j * NAV_N + i, glm::vec2(static_cast<float>(-DEMI + (i + 0.5) * NAV_PAS), z));
  }
}

void Terrain::_construire_grilles() {
  const std::size_t n = static_cast<std::size_t>(NAV_N) * NAV_N;
  // Tout à zéro, aucun talus.
  std::vector<std::uint8_t> drap(n, 0);
  maison_h.assign(n, 0);
  talus_pres.assign(n, -1);
  // Eau, route et pente à chaque centre de cellule.
  for (int j = 0; j < NAV_N; ++j) {
    const double z = -DEMI + (j + 0.5) * NAV_PAS;
    for (int i = 0; i < NAV_N; ++i) {
      const double x = -DEMI + (i + 0.5) * NAV_PAS;
      std::uint8_t f = 0;
      if (!sur_pont(x, z, 3.0, 1.0) && hauteur_sol(x, z) < NIVEAU_EAU + 0.9) {
        f |= F_EAU;
        if (dans_gue(x, z)) f |= F_GUE;
      }
      if (dist_route(x, z) < 6.0 || sur_pont(x, z, 2.0, 2.0)) f |= F_ROUTE;
      if (pente(x, z) > PENTE_CHAR && !sur_pont(x, z, 4.0, 2.0)) f |= F_RAIDE;
      drap[j * NAV_N + i] = f;
    }
  }
  // Bois (même test que le calcul par cercles, donc même réponse au centre d'une cellule).
  for (const glm::vec3& b : bois) {
    const glm::vec2 c(b.x, b.y);
    const double r2 = 0.85 * double(b.z) * b.z;
    _pour_cellules(c, b.z, [&](int k, glm::vec2 p) {
      const double dx = double(p.x) - c.x, dz = double(p.y) - c.y;
      if (dx * dx + dz * dz < r2) drap[k] |= F_BOIS;
    });
  }
  // Maisons : empreinte et hauteur du toit.
  for (const Maison& m : maisons) {
    const double haut = m.haut + (m.clocher ? 6.0 : 3.2);
    const std::uint8_t h = static_cast<std::uint8_t>(std::min(255.0, std::floor(haut)));
    const double r = 0.5 * std::hypot(double(m.taille.x), double(m.taille.y)) + 3.0;
    _pour_cellules(m.centre, r, [&](int k, glm::vec2 p) {
      if (!_dans_empreinte(m, p.x, p.y, 0.0)) return;
      drap[k] |= F_MAISON;
      maison_h[k] = std::max(maison_h[k], h);
    });
  }
  // Talus : drapeau sur la ligne, talus le plus proche à portée (le premier listé garde l'égalité).
  std::vector<float> meilleure(n, std::numeric_limits<float>::infinity());
  for (std::size_t t = 0; t < talus.size(); ++t) {
    const Talus& ta = talus[t];
    const glm::vec2 mil = 0.5f * (ta.a + ta.b);
    const double r = 0.5 * glm::distance(ta.a, ta.b) + TALUS_PORTEE + 4.0;
    _pour_cellules(mil, r, [&](int k, glm::vec2 p) {
      const double d = dist_segment(p, ta.a, ta.b);
      if (d < 3.1) drap[k] |= F_TALUS;
      if (d < TALUS_PORTEE && d < meilleure[k]) {
        meilleure[k] = static_cast<float>(d);
        talus_pres[k] = static_cast<std::int32_t>(t);
      }
    });
  }
  // Sentiers.
  for (const auto& s : sentiers) {
    for (std::size_t q = 1; q < s.size(); ++q) {
      const glm::vec2 a = s[q - 1], b = s[q];
      const double r = 0.5 * glm::distance(a, b) + 5.0;
      _pour_cellules(0.5f * (a + b), r, [&](int k, glm::vec2 p) {
        if (dist_segment(p, a, b) < 3.6) drap[k] |= F_SENTIER;
      });
    }
  }
  // Relief relatif : hauteur moins la moyenne des 21 × 21 cellules voisines (table des sommes).
  {
    const int rn = RR_N;
    std::vector<double> h(static_cast<std::size_t>(rn) * rn);
    for (int j = 0; j < rn; ++j)
      for (int i = 0; i < rn; ++i)
        h[j * rn + i] = hauteur_sol(-DEMI + (i + 0.5) * RR_PAS, -DEMI + (j + 0.5) * RR_PAS);
    const int w = rn + 1;
    std::vector<double> somme(static_cast<std::size_t>(w) * w, 0.0);
    for (int j = 0; j < rn; ++j)
      for (int i = 0; i < rn; ++i)
        somme[(j + 1) * w + i + 1] =
            h[j * rn + i] + somme[j * w + i + 1] + somme[(j + 1) * w + i] - somme[j * w + i];
    relief_rel.assign(static_cast<std::size_t>(rn) * rn, 0.0f);
    for (int j = 0; j < rn; ++j) {
      const int j0 = std::max(0, j - 10), j1 = std::min(rn - 1, j + 10);
      for (int i = 0; i < rn; ++i) {
        const int i0 = std::max(0, i - 10), i1 = std::min(rn - 1, i + 10);
        const double s = somme[(j1 + 1) * w + i1 + 1] - somme[j0 * w + i1 + 1] - somme[(j1 + 1) * w + i0] +
                         somme[j0 * w + i0];
        const double nb = double(j1 - j0 + 1) * (i1 - i0 + 1);
        relief_rel[j * rn + i] = static_cast<float>(h[j * rn + i] - s / nb);
      }
    }
  }
  // Grille de vision : sol, obstacle (maisons) et bois sur les 2 × 2 cellules de navigation.
  {
    const std::size_t gn = static_cast<std::size_t>(G_N) * G_N;
    g_h.assign(gn, 0.0f);
    g_obst.assign(gn, 0.0f);
    g_bois.assign(gn, 0);
    for (int j = 0; j < G_N; ++j) {
      const double z = -DEMI + (j + 0.5) * G_PAS;
      for (int i = 0; i < G_N; ++i) {
        const double x = -DEMI + (i + 0.5) * G_PAS;
        const std::size_t k = static_cast<std::size_t>(j) * G_N + i;
        g_h[k] = hauteur_sol(x, z);
        int nb_bois = 0;
        std::uint8_t obst = 0;
        for (int q = 0; q < 4; ++q) {
          const int c = _idx(x + ((q & 1) ? 3.0 : -3.0), z + ((q & 2) ? 3.0 : -3.0));
          obst = std::max(obst, maison_h[c]);
          if (drap[c] & F_BOIS) ++nb_bois;
        }
        g_obst[k] = obst;
        g_bois[k] = nb_bois >= 2 ? 1 : 0;
      }
    }
  }
  // La grille des drapeaux n'apparaît qu'une fois complète : dans_bois passe alors du calcul à la lecture.
  occ = std::move(drap);
}

// ---------------------------------------------------------------------------------------------
// Ligne de vue

bool Terrain::ligne_de_vue(const glm::vec3& a, const glm::vec3& b) const {
  const double dx = double(b.x) - a.x, dz = double(b.z) - a.z, dy = double(b.y) - a.y;
  const double d = std::sqrt(dx * dx + dz * dz);
  if (d < 8.0) return true;
  const int n = static_cast<int>(d / NAV_PAS);
  if (n < 2) return true;
  const double pas = d / n;
  const double inv = 1.0 / n;
  const bool murs = !mur_h.empty();
  const std::uint8_t* drap = occ.data();
  double bois_total = 0.0;
  for (int k = 1; k < n; ++k) {
    const double t = k * inv;
    const double x = a.x + dx * t, z = a.z + dz * t;
    const float y = static_cast<float>(a.y + dy * t);
    const float hs = hauteur_sol(x, z);
    if (hs > y) return false;
    const int c = _idx(x, z);
    const std::uint8_t f = drap[c];
    if (f == 0 && !murs) continue;
    if ((f & F_BOIS) && y < hs + static_cast<float>(HAUT_ARBRES)) {
      bois_total += pas;
      if (bois_total > BOIS_OPAQUE) return false;
    }
    const double depuis_a = k * pas, depuis_b = (n - k) * pas;
    if ((f & F_MAISON) && y < hs + maison_h[c] && depuis_a > 5.0 && depuis_b > 5.0) return false;
    if (murs && mur_h[c] > 0 && y < hs + mur_h[c] && depuis_a > 3.0 && depuis_b > 3.0) return false;
  }
  // Les talus ne coupent jamais la vue.
  return true;
}

glm::vec3 Terrain::oeil(const ProfilSol& u) {
  if (u.aerien) return u.position;
  if (u.infanterie) return u.position + glm::vec3(0.0f, 1.7f, 0.0f);
  if (u.fixe) return u.position + glm::vec3(0.0f, 8.0f, 0.0f);
  return u.position + glm::vec3(0.0f, 3.0f, 0.0f);
}

glm::vec3 Terrain::point_vise(const ProfilSol& u) {
  if (u.aerien) return u.position;
  if (u.infanterie) return u.position + glm::vec3(0.0f, 1.0f, 0.0f);
  if (u.fixe) return u.position + glm::vec3(0.0f, 4.0f, 0.0f);
  return u.position + glm::vec3(0.0f, 2.2f, 0.0f);
}

bool Terrain::voit(const ProfilSol& obs, const ProfilSol& cible) const {
  // Le cache vieillit avec le temps de la bataille : la même bataille voit la même chose quelle que
  // soit la charge de la machine.
  const std::int64_t maintenant = std::llround(obs.instant * 1000.0);
  if (obs.ldv_cache) {
    auto it = obs.ldv_cache->find(cible.id);
    if (it != obs.ldv_cache->end() && maintenant - it->second.first < 200) return it->second.second;
  }
  const bool vu = ligne_de_vue(oeil(obs), point_vise(cible));
  if (obs.ldv_cache) (*obs.ldv_cache)[cible.id] = {maintenant, vu};
  return vu;
}

bool Terrain::talus_entre(const glm::vec3& p, const glm::vec3& o) const {
  if (talus_pres.empty()) return false;
  const int t = talus_pres[_idx(p.x, p.z)];
  if (t < 0) return false;
  const Talus& ta = talus[t];
  const glm::vec2 d = glm::normalize(ta.b - ta.a);
  return moteur::intersection_segments(glm::vec2(p.x, p.z), glm::vec2(o.x, o.z), ta.a - d * 2.0f,
                                       ta.b + d * 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Couvert et vitesse

ResultatCouvert Terrain::couvert(const ProfilSol& u, const glm::vec3& origine, bool direct) const {
  ResultatCouvert r{1.0f, ""};
  if (u.aerien || u.fixe) return r;
  const glm::vec3& p = u.position;
  if (drapeaux(p.x, p.z) & F_BOIS) r = {static_cast<float>(COUVERT_BOIS), "bois"};
  if (direct) {
    if (u.infanterie && COUVERT_MAISON < r.facteur && pres_maison(p.x, p.z))
      r = {static_cast<float>(COUVERT_MAISON), "maison"};
    const double ft = u.infanterie ? COUVERT_TALUS_PIED : COUVERT_TALUS_VEHICULE;
    if (ft < r.facteur && talus_entre(p, origine)) r = {static_cast<float>(ft), "talus"};
  }
  return r;
}

std::string Terrain::nom_couvert(const ProfilSol& u) const {
  if (u.aerien || u.fixe) return "";
  return couvert_en(u.position, u.infanterie);
}

double Terrain::mult_vitesse(const ProfilSol& u) const {
  const glm::vec3& p = u.position;
  const std::uint8_t f = drapeaux(p.x, p.z);
  const int g = u.genre_nav;
  if ((f & F_GUE) && dans_eau_gue(p.x, p.z)) return V_GUE;
  double m = 1.0;
  if (f & F_ROUTE) m = g == ROUES ? V_ROUTE_ROUES : (g == CHENILLES ? V_ROUTE_CHENILLES : 1.0);
  else if ((f & F_SENTIER) && g == PIED) m = V_SENTIER_PIED;
  // Les pistes forestières ne ralentissent pas les roues.
  if ((f & F_BOIS) && g != PIED && !(g == ROUES && (f & F_SENTIER))) m *= V_BOIS_VEHICULE;
  glm::vec2 dir(u.avant.x, u.avant.z);
  if (u.vitesse < 0.0f) dir = -dir;
  const double devant = hauteur(p.x + dir.x * 4.0, p.z + dir.y * 4.0);
  const double derriere = hauteur(p.x - dir.x * 4.0, p.z - dir.y * 4.0);
  const double montee = (devant - derriere) / 8.0;
  m *= 1.0 + (V_MONTEE - 1.0) * lissage(0.04, 0.12, montee);
  return m;
}

}  // namespace jeu
