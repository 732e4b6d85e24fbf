#include "scripts/combat/ordres.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

namespace {

double dist_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

glm::vec3 cote(const glm::vec3& t) { return {-t.z, 0.0f, t.x}; }

glm::vec3 centre_de(const std::vector<Unite*>& unites) {
  glm::dvec3 s(0.0);
  for (const Unite* u : unites) s += glm::dvec3(u->position());
  return glm::vec3(s / static_cast<double>(std::max<std::size_t>(1, unites.size())));
}

}  // namespace

std::vector<glm::vec3> Ordres::lisser(const std::vector<glm::vec3>& points, const Terrain& terrain) {
  // Points trop proches écartés, le tout à plat.
  std::vector<glm::vec3> p;
  for (const glm::vec3& q : points)
    if (p.empty() || dist_sol(q, p.back()) > 2.0) p.push_back({q.x, 0.0f, q.z});
  // Trop court pour être lissé.
  if (p.size() < 3) return p;
  // Trois passes de coupe des coins.
  for (int passe = 0; passe < 3; ++passe) {
    std::vector<glm::vec3> c;
    c.reserve(p.size() * 2);
    c.push_back(p.front());
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const glm::vec3 a = p[i], b = p[i + 1];
      c.push_back(a + (b - a) * 0.25f);
      c.push_back(a + (b - a) * 0.75f);
    }
    c.push_back(p.back());
    p = std::move(c);
  }
  // Un point tous les PAS_ECHANTILLON mètres, le reste reporté d'un segment à l'autre.
  std::vector<glm::vec3> r{p.front()};
  double reste = PAS_ECHANTILLON;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const glm::vec3 a = p[i], b = p[i + 1];
    const double l = dist_sol(a, b);
    double s = reste;
    while (s <= l) {
      r.push_back(a + (b - a) * static_cast<float>(s / l));
      s += PAS_ECHANTILLON;
    }
    reste = s - l;
  }
  if (dist_sol(r.back(), p.back()) > 2.0) r.push_back(p.back());
  // Au sol, tabliers des ponts compris.
  for (glm::vec3& q : r) q.y = terrain.hauteur(q.x, q.z);
  return r;
}

std::vector<glm::vec2> Ordres::places(int n) {
  std::vector<glm::vec2> v;
  const int rangs = (n + 2) / 3;
  for (int r = 0; r < rangs; ++r) {
    const int k = std::min(3, n - 3 * r);
    for (int c = 0; c < k; ++c)
      v.push_back({static_cast<float>((c - (k - 1) / 2.0) * ECART_LATERAL), static_cast<float>(r * ECART_RANG)});
  }
  return v;
}

std::pair<std::vector<Unite*>, std::vector<Unite*>> Ordres::_separer(const std::vector<Unite*>& unites) {
  std::pair<std::vector<Unite*>, std::vector<Unite*>> r;
  for (Unite* u : unites)
    if (u && u->vivant) (u->aerien ? r.second : r.first).push_back(u);
  return r;
}

std::pair<glm::vec3, glm::vec3> Ordres::_point_a(const std::vector<glm::vec3>& chemin, const std::vector<double>& cumul,
                                                 double s) {
  const std::size_t n = chemin.size();
  if (n == 0) return {glm::vec3(0.0f), glm::vec3(0.0f)};
  if (n == 1) return {chemin[0], glm::vec3(0.0f)};
  s = std::clamp(s, 0.0, cumul.back());
  std::size_t i = 0;
  while (i + 2 < n && cumul[i + 1] < s) ++i;
  const glm::vec3 a = chemin[i], b = chemin[i + 1];
  const double l = cumul[i + 1] - cumul[i];
  const glm::vec3 p = l < 0.001 ? a : a + (b - a) * static_cast<float>((s - cumul[i]) / l);
  glm::vec3 t(b.x - a.x, 0.0f, b.z - a.z);
  const float lt = glm::length(t);
  // Segment sans longueur au sol : pas de direction.
  t = lt > 1e-6f ? t / lt : glm::vec3(0.0f);
  return {p, t};
}

std::vector<glm::vec3> Ordres::_relier(Terrain& terrain, const glm::vec3& depart,
                                       const std::vector<glm::vec3>& echantillons, int genre) {
  // Ligne droite quand elle passe, sinon le chemin trouvé.
  std::vector<glm::vec3> joint;
  glm::vec3 prec = depart;
  for (const glm::vec3& e : echantillons) {
    if (terrain.ligne_libre(prec, e, genre)) {
      joint.push_back(e);
    } else {
      const std::vector<glm::vec3> c = terrain.chemin(prec, e, genre);
      joint.insert(joint.end(), c.begin(), c.end());
    }
    if (!joint.empty()) prec = joint.back();
  }
  // Éclaircie tous les 5 m, au sol.
  std::vector<glm::vec3> r;
  for (const glm::vec3& q : joint)
    if (r.empty() || dist_sol(q, r.back()) > 5.0) r.push_back({q.x, terrain.hauteur(q.x, q.z), q.z});
  // Le dernier point n'est jamais perdu.
  if (!joint.empty() && glm::distance(joint.back(), r.back()) > 0.5f) r.push_back(joint.back());
  return r;
}

void Ordres::trajet(Principal& jeu, const std::vector<Unite*>& unites, const std::vector<glm::vec3>& trace,
                    const std::string& nom_ordre) {
  // Au sol et en vol.
  if (trace.empty()) return;
  auto [sol, air] = _separer(unites);
  // Les appareils vont droit au bout du tracé.
  for (Unite* u : air) {
    u->donner_route({trace.back()});
    u->_ordre = "trajet";
    u->cible_ordre = nullptr;
  }
  // 3.
  if (sol.empty() || !jeu.terrain()) return;
  Terrain& terrain = *jeu.terrain();
  // Le chemin lissé ; trop court, le segment depuis le centre du groupe.
  const glm::vec3 g = centre_de(sol);
  std::vector<glm::vec3> chemin = lisser(trace, terrain);
  if (chemin.size() < 2) chemin = {g, trace.back()};
  // Longueurs cumulées.
  std::vector<double> cumul{0.0};
  for (std::size_t i = 1; i < chemin.size(); ++i) cumul.push_back(cumul.back() + dist_sol(chemin[i - 1], chemin[i]));
  const double L = cumul.back();
  // Axe du départ et axe de côté.
  const glm::vec3 t0 = _point_a(chemin, cumul, std::min(30.0, L)).second;
  const glm::vec3 S = cote(t0);
  // Les plus avancés prennent le premier rang.
  std::vector<Unite*> rangees = sol;
  std::stable_sort(rangees.begin(), rangees.end(), [&](const Unite* a, const Unite* b) {
    return glm::dot(a->position() - g, t0) > glm::dot(b->position() - g, t0);
  });
  // Dans chaque rang, de gauche à droite, sans qu'une unité croise ses voisines.
  const std::vector<glm::vec2> pl = places(static_cast<int>(rangees.size()));
  std::vector<std::pair<Unite*, glm::vec2>> paires;
  for (std::size_t r = 0; r < rangees.size(); r += 3) {
    const std::size_t fin = std::min(rangees.size(), r + 3);
    std::vector<Unite*> rang(rangees.begin() + r, rangees.begin() + fin);
    std::stable_sort(rang.begin(), rang.end(), [&](const Unite* a, const Unite* b) {
      return glm::dot(a->position() - g, S) < glm::dot(b->position() - g, S);
    });
    std::vector<glm::vec2> cases(pl.begin() + r, pl.begin() + fin);
    std::stable_sort(cases.begin(), cases.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    for (std::size_t k = 0; k < rang.size(); ++k) paires.emplace_back(rang[k], cases[k]);
  }
  // Le groupe roule au pas du plus lent.
  double plafond = 0.0;
  if (sol.size() > 1) {
    plafond = sol.front()->donnees->vitesse;
    for (const Unite* u : sol) plafond = std::min(plafond, u->donnees->vitesse);
  }
  // La ligne de chaque unité.
  for (auto& [u, place] : paires) {
    const double lat = place.x, arriere = place.y;
    const int genre = u->genre_nav;
    // a. Échantillons décalés de côté, corrigés là où le terrain bloque.
    std::vector<glm::vec3> ech;
    const double fin = L + arriere;
    for (double s = 0.0;; s += PAS_ECHANTILLON) {
      const double si = std::min(s, fin);
      const auto [c, t] = _point_a(chemin, cumul, std::max(0.0, si - arriere));
      glm::vec3 q = c + cote(t) * static_cast<float>(lat);
      if (!terrain.point_libre(q, genre)) q = terrain.point_libre(c, genre) ? c : terrain.libre_proche(c, genre);
      if (si >= fin) {
        // Le dernier échantillon est le bout de la ligne : il prend la place d'un voisin trop proche
        // plutôt que d'être écarté.
        if (ech.size() > 1 && dist_sol(q, ech.back()) <= 6.0)
          ech.back() = q;
        else if (ech.empty() || dist_sol(q, ech.back()) > 0.01)
          ech.push_back(q);
        break;
      }
      if (ech.empty() || dist_sol(q, ech.back()) > 6.0) ech.push_back(q);
    }
    // b. Une unité déjà en avant rejoint sa ligne là où elle est, sans revenir au départ.
    const glm::vec3 pos = u->position();
    const std::size_t n8 = std::min<std::size_t>(8, ech.size());
    std::size_t entree = 0;
    for (std::size_t k = 1; k < n8; ++k)
      if (dist_sol(ech[k], pos) < dist_sol(ech[entree], pos)) entree = k;
    if (entree != 0 && entree != ech.size() - 1) ech.erase(ech.begin(), ech.begin() + static_cast<long>(entree));
    // c. et d. La route jointe, donnée avec le plafond du groupe.
    u->donner_route(_relier(terrain, pos, ech, genre), plafond);
    u->_ordre = nom_ordre;
    u->cible_ordre = nullptr;
  }
}

void Ordres::aller(Principal& jeu, const std::vector<Unite*>& unites, const glm::vec3& point) {
  const auto sol = _separer(unites).first;
  if (sol.empty())
    trajet(jeu, unites, {point});
  else
    trajet(jeu, unites, {centre_de(sol), point});
}

void Ordres::tenir(Principal& jeu, const std::vector<Unite*>& unites, const glm::vec3& centre, double rayon) {
  auto [sol, air] = _separer(unites);
  // Les appareils tournent au-dessus du centre.
  for (Unite* u : air) {
    u->donner_route({centre});
    u->_ordre = "tenir";
    u->zone_centre = centre;
    u->zone_rayon = rayon;
  }
  if (sol.empty() || !jeu.terrain()) return;
  Terrain& terrain = *jeu.terrain();
  // Le rayon de l'anneau des postes.
  const int n = static_cast<int>(sol.size());
  const double anneau = n == 1 ? 0.0 : std::clamp(0.55 * rayon, 0.0, 18.0 + 6.0 * n);
  for (int i = 0; i < n; ++i) {
    Unite* u = sol[i];
    const int genre = u->genre_nav;
    // Sa place sur l'anneau.
    const double a = 2.0 * moteur::PI * i / n;
    glm::vec3 poste = terrain.libre_proche(
        centre + glm::vec3(static_cast<float>(std::cos(a) * anneau), 0.0f, static_cast<float>(std::sin(a) * anneau)),
        genre);
    // L'ennemi cherche un couvert proche, s'il reste dans la zone.
    if (u->camp != jeu.joueur()) {
      const glm::vec3 c = terrain.couvert_proche(poste, 40.0, genre);
      if (!Terrain::est_aucun_point(c) && dist_sol(c, centre) <= rayon) poste = c;
    }
    // Le poste au sol, et la route pour y aller.
    poste.y = terrain.hauteur(poste.x, poste.z);
    u->_ordre = "tenir";
    u->zone_centre = centre;
    u->zone_rayon = rayon;
    u->poste = poste;
    u->cible_ordre = nullptr;
    u->donner_route(terrain.chemin(u->position(), poste, genre));
  }
}

void Ordres::attaquer(Principal& jeu, const std::vector<Unite*>& unites, Unite* cible) {
  if (!cible) return;
  for (Unite* u : unites) {
    if (!u || !u->vivant) continue;
    // Un drone d'attaque reçoit un ordre de frappe, ou le joueur apprend pourquoi il n'en veut pas.
    if (u->est_drone_attaque()) {
      if (!u->ordre_frappe(cible))
        jeu.evenements.annoncer(Annonce::drone_sans_frappe, u->nom, u->etat_drone());
      continue;
    }
    // Les autres appareils vont au-dessus de la cible.
    if (u->aerien) {
      u->donner_route({cible->position()});
      u->_ordre = "trajet";
      continue;
    }
    // Sans arme, ou sans arme contre un appareil : à 250 m de la cible, de son côté.
    if (u->donnees->portee <= 0.0 || (cible->aerien && !u->peut_viser(cible))) {
      const glm::vec3 c = cible->position();
      glm::vec3 d(u->position().x - c.x, 0.0f, u->position().z - c.z);
      const float l = glm::length(d);
      d = l > 1e-6f ? d / l : glm::vec3(0.0f);
      if (jeu.terrain()) u->donner_route(jeu.terrain()->chemin(u->position(), c + d * 250.0f, u->genre_nav));
      u->_ordre = "trajet";
      continue;
    }
    // Les autres préparent leur approche à leur prochaine mise à jour.
    u->_ordre = "attaquer";
    u->cible_ordre = cible;
    u->_vers_couvert = false;
    u->vitesse_groupe = 0.0;
    u->_repath = 0.0;
  }
}

}  // namespace jeu
