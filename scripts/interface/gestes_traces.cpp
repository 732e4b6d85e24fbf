// Traces dessinées au doigt ou au bouton droit : trajet, boucle fermée (sélection au lasso ou
// zone à tenir), zone forcée ; leur dessin en deux lignes additives et leur effacement.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "moteur/ui/controles.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/gestes.h"

namespace jeu {

namespace {

double distance(glm::vec2 a, glm::vec2 b) { return glm::length(a - b); }

struct Cercle {
  glm::vec3 centre{0.0f};
  std::vector<double> rayons;  // distance horizontale de chaque point au centre
};

Cercle autour(const std::vector<glm::vec3>& pts) {
  Cercle c;
  for (const glm::vec3& p : pts) c.centre += p;
  c.centre /= static_cast<float>(pts.size());
  for (const glm::vec3& p : pts) c.rayons.push_back(std::hypot(p.x - c.centre.x, p.z - c.centre.z));
  return c;
}

}  // namespace

bool Gestes::est_ferme(const std::vector<glm::vec2>& pts) {
  if (pts.size() < 8) return false;
  double longueur = 0.0, aire = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) longueur += distance(pts[i], pts[i + 1]);
  if (longueur < 130.0) return false;
  if (distance(pts.front(), pts.back()) > std::max(60.0, 0.22 * longueur)) return false;
  // Aire de Gauss, le dernier point rejoint le premier : une boucle trop mince reste un trajet.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    aire += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::abs(aire) * 0.5 > 0.03 * longueur * longueur;
}

bool Gestes::dans_polygone(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  bool dedans = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) dedans = !dedans;
  }
  return dedans;
}

std::vector<Unite*> Gestes::unites_entourees(const std::vector<glm::vec2>& poly) {
  std::vector<Unite*> r;
  if (!jeu || poly.size() < 3) return r;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp != jeu->joueur()) continue;
    const auto p = position_ecran(*u);
    if (p && dans_polygone(*p, poly)) r.push_back(u);
  }
  return r;
}

bool Gestes::meme_ensemble(const std::vector<Unite*>& a, const std::vector<Unite*>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const Unite* u) { return std::find(b.begin(), b.end(), u) != b.end(); });
}

std::vector<glm::vec3> Gestes::_vers_monde(const std::vector<glm::vec2>& pts, double espacement) const {
  std::vector<glm::vec3> r;
  if (!cam || pts.empty()) return r;
  // Chaque point du sol coûte une marche de rayon : un point tous les quelques pixels suffit.
  glm::vec2 garde = pts.front();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0 && i + 1 < pts.size() && distance(pts[i], garde) < espacement) continue;
    garde = pts[i];
    if (const auto sol = cam->sol_sous(pts[i])) r.push_back(*sol);
  }
  return r;
}

void Gestes::_commencer_trace(bool souris) {
  // Un fondu de la trace d'avant s'arrête : la nouvelle reste pleinement visible.
  _fondu_debut = -1.0;
  if (!souris) etat = Etat::TRACE;
  trace_affichee = points;
  opacite_trace = 1.0;
  couleur_trace = COUL_TRAJET;
  if (lignes) lignes->redessiner();
}

bool Gestes::_ajouter_point(glm::vec2 p) {
  if (!points.empty() && distance(p, points.back()) < 4.0) return false;
  points.push_back(p);
  trace_affichee.push_back(p);
  if (lignes) lignes->redessiner();
  return true;
}

void Gestes::_colorer(const moteur::Couleur& c) {
  if (c == couleur_trace) return;
  couleur_trace = c;
  if (lignes) lignes->redessiner();
}

void Gestes::_couleur_provisoire() {
  const std::vector<Unite*> sel = choisies();
  if (est_ferme(points)) {
    const std::vector<Unite*> dedans = unites_entourees(points);
    if (!dedans.empty() && !meme_ensemble(dedans, sel)) _colorer(COUL_SELECTION);
    else _colorer(sel.empty() ? COUL_SELECTION : COUL_ZONE);
  } else {
    _colorer(sel.empty() && !_depart_unite ? COUL_SELECTION : COUL_TRAJET);
  }
}

void Gestes::_effacer_trace(double duree) {
  if (duree <= 0.0) {
    trace_affichee.clear();
    _fondu_debut = -1.0;
    opacite_trace = 1.0;
  } else {
    _fondu_debut = maintenant();
    _fondu_duree = duree;
  }
  if (lignes) lignes->redessiner();
}

void Gestes::_fin_trace() {
  if (!jeu) return;
  const std::vector<Unite*> sel = choisies();
  auto tenir = [&](const std::vector<glm::vec3>& sol, double r) {
    glm::vec3 c = autour(sol).centre;
    if (jeu->terrain()) c.y = jeu->terrain()->hauteur(c.x, c.z);
    r = std::clamp(r, 25.0, 250.0);
    jeu->ordre_tenir(c, r);
    return std::make_pair(c, r);
  };
  // Zone forcée (Alt ou T au bouton droit) : toute forme, rayon du point le plus loin.
  if (_force_zone && !sel.empty() && points.size() >= 2) {
    const std::vector<glm::vec3> sol = _vers_monde(points, 8.0);
    if (sol.size() >= 2) {
      const auto rayons = autour(sol).rayons;
      const auto [c, r] = tenir(sol, *std::max_element(rayons.begin(), rayons.end()));
      std::vector<glm::vec3> cercle;
      for (int i = 0; i < 40; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 40.0;
        cercle.push_back(c + glm::vec3(static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a))));
      }
      jeu->trait_monde(cercle, COUL_ZONE, true);
    }
    _colorer(COUL_ZONE);
    _effacer_trace(0.3);
    return;
  }
  // Boucle fermée : lasso autour d'autres unités, zone à tenir autour de la sélection même.
  if (est_ferme(points)) {
    const std::vector<Unite*> dedans = unites_entourees(points);
    if (!dedans.empty() && !meme_ensemble(dedans, sel)) {
      jeu->selectionner(dedans);
      _colorer(COUL_SELECTION);
      _effacer_trace(0.35);
    } else if (!sel.empty()) {
      const std::vector<glm::vec3> sol = _vers_monde(points, 10.0);
      if (sol.size() >= 4) {
        const auto rayons = autour(sol).rayons;
        double moyen = 0.0;
        for (double r : rayons) moyen += r;
        tenir(sol, moyen / static_cast<double>(rayons.size()));
        jeu->trait_monde(sol, COUL_ZONE, true);
      }
      _colorer(COUL_ZONE);
      _effacer_trace(0.3);
    } else {
      _effacer_trace(0.2);
    }
    return;
  }
  // Trajet : parti d'une unité non choisie, elle seule le suit.
  if (Unite* u = _depart_unite.get(); u && u->vivant && !jeu->choisie(*u)) jeu->selectionner({u});
  if (choisies().empty()) {
    _effacer_trace(0.2);
    return;
  }
  const std::vector<glm::vec3> sol = _vers_monde(points, 6.0);
  if (sol.size() < 2) {
    _effacer_trace(0.2);
    return;
  }
  // Fini sur un ennemi vu : une attaque, quelle que soit la forme.
  if (Unite* ennemi = unite_sous(points.back(), 1 - jeu->joueur(), 34.0)) {
    jeu->ordre_attaquer(ennemi);
    jeu->trait_monde(sol, COUL_ATTAQUE, false);
    _colorer(COUL_ATTAQUE);
  } else {
    jeu->ordre_trajet(sol);
    jeu->trait_monde(sol, COUL_TRAJET, false);
  }
  _effacer_trace(0.3);
}

void Gestes::_dessiner_lignes(moteur::Canevas& c) const {
  const std::size_t n = trace_affichee.size();
  if (n < 2 || opacite_trace <= 0.0) return;
  const float e = static_cast<float>(_echelle_ui());
  moteur::OptionsTrait o;
  o.lisse = o.joints_arrondis = o.bouts_arrondis = true;
  // Plus vive vers le point le plus récent.
  auto rampe = [&](float opacite) {
    std::vector<glm::vec4> couleurs(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      couleurs[i] = couleur_trace.avec_alpha(opacite * (0.15f + 0.85f * t) * static_cast<float>(opacite_trace)).vec();
    }
    return couleurs;
  };
  const bool avant = c.additif();
  c.regler_additif(true);
  c.polyligne_couleurs(trace_affichee, rampe(0.22f), 26.0f * e, o);
  c.polyligne_couleurs(trace_affichee, rampe(1.0f), 8.0f * e, o);
  c.regler_additif(avant);
}

}  // namespace jeu
