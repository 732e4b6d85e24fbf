// Unité : démarrage, mise à jour de chaque image, conduite au sol, vitesse et espacement.
#include <algorithm>
#include <cmath>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/principal.h"
#include "scripts/logistique/genie.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

double distance_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Tous les morceaux dessinables du modèle, en profondeur d'abord.
void collecter(moteur::Noeud& n, std::vector<moteur::LienTenu<moteur::Noeud3D>>& liste) {
  for (const auto& e : n.enfants()) {
    if (auto* d = dynamic_cast<moteur::InstanceDessinee*>(e.get())) liste.emplace_back(d);
    collecter(*e, liste);
  }
}

}  // namespace

// --- Démarrage ---

void Unite::pret() {
  // Une unité montrée sans type (jamais configurée) a tout de même sa présentation.
  if (!_roles.presentation) _roles.presentation = std::make_unique<RolePresentation>();
  RolePresentation& pr = *_roles.presentation;
  // Le porteur de pose : le modèle y pend, la pose l'incline sans déplacer l'unité.
  auto* pv = creer<moteur::Noeud3D>("Pivot");
  pr.pivot = pv;
  // Le modèle, à son échelle, et ses morceaux dessinables.
  pr.modele = std::make_shared<ModeleUnite>(Modeles::construire(type, camp));
  ModeleUnite* modele = pr.modele.get();
  if (modele->possede) {
    double e = 1.0;
    if (!donnees->structure)
      e = ECHELLE * (aerien ? 1.7 : est_fixe() ? 1.4 : est_infanterie() ? 1.6 : 1.0);
    modele->possede->regler_echelle(glm::vec3(static_cast<float>(e)));
    pv->ajouter(std::move(modele->possede));
    collecter(*pv, pr.mesh_list);
  }
  maj_deguisement();
  // En vol : altitude propre à chaque appareil et place sur le cercle.
  glm::vec3 p = position();
  if (RoleDrone* d = drone(); aerien && d) {
    moteur::Aleatoire& alea = this->alea();
    d->altitude = 115.0 + alea.reel(0.0, 15.0);
    p.y = static_cast<float>((terrain ? terrain->hauteur_sol(p.x, p.z) : 0.0) + d->altitude);
    regler_position(p);
    d->orbite_angle = alea.reel(0.0, 2.0 * moteur::PI);
  }
  // Pose immédiate.
  _derniere_pos = p;
  _interpoler();
  _poser(0.0);
  // La bouche relevée sur le modèle posé, tourelle droite.
  if (modele)
    if (auto* bo = modele->bouche.get(); bo && std::abs(tourelle_lacet) < 1e-9) {
      const glm::vec3 d = bo->position_globale() - position();
      const double c = std::cos(lacet), s = std::sin(lacet);
      // Le monde ramené aux axes de l'unité (rotation inverse du cap).
      _bouche_locale = {static_cast<float>(d.x * c - d.z * s), d.y, static_cast<float>(d.x * s + d.z * c)};
    }
}

void Unite::maj_deguisement() {
  const RolePresentation* pr = presentation();
  const ModeleUnite* modele = pr ? pr->modele.get() : nullptr;
  if (!modele) return;
  if (auto* s = modele->soldats.get()) s->regler_visible(!_deguise);
  if (auto* c = modele->civils.get()) c->regler_visible(_deguise);
}

void Unite::deguiser(bool oui) {
  _deguise = oui;
  courir = false;
  maj_deguisement();
}

// --- Ordres de mouvement ---

void Unite::donner_route(std::vector<glm::vec3> points, double plafond) {
  route = std::move(points);
  etape = 0;
  vitesse_groupe = plafond;
  _bloque_depuis = 0.0;
  _derniere_pos = position();
  if (route.empty()) return;
  observe = false;
  if (RoleDrone* d = drone(); aerien && d) {
    d->orbite_centre = route.back();
    d->drone_attente = false;
    d->orbite_avant = Terrain::AUCUN_POINT;
    d->orbite_rayon = 110.0;
  }
}

void Unite::arreter() {
  route.clear();
  etape = 0;
}

glm::vec3 Unite::destination() const { return route.empty() ? position() : route.back(); }

void Unite::retirer() {
  vivant = false;
  retiree = true;
  arreter();
  cible_tir = nullptr;
  regler_visible(false);
  regler_traitement(false);
  if (auto* f = fantome.get()) f->liberer();
}

int Unite::_grille() const { return est_logistique() ? Terrain::PIED : genre_nav; }

double Unite::vitesse_max() const {
  // Vitesse du type, plafonnée par le groupe.
  double v = donnees->vitesse;
  if (vitesse_groupe > 0.0) v = std::min(v, vitesse_groupe);
  const glm::vec3 p = position();
  // Le sol.
  if (!aerien && terrain) {
    if (est_logistique()) {
      if (terrain->dans_bois(p.x, p.z)) v *= 0.6;
    } else {
      v *= terrain->mult_vitesse(*this);
      if (jeu && jeu->genie()) v *= jeu->genie()->mult_vitesse(*this);
    }
  }
  // Réservoir vide.
  if (sans_carburant()) v *= 0.2;
  // Immobilisée, ou en réparation.
  if (immobilisee() || reparation_t > 0.0) return 0.0;
  // Forces spéciales déguisées qui marchent.
  if (_deguise && !courir) v = std::min(v, Factions::SPECIALES.marche);
  // Action de choc.
  if (jeu && choc_jusqu > jeu->temps()) v *= Compagnie::CHOC_VITESSE;
  // Robots : liaison et batterie ; les autres, l'élan donné par le robot de leur section.
  if (const RoleRobot* r = robot()) {
    if (brouille || !r->liaison_ok || ((type == "veilleur" || type == "dogue") && r->batterie <= 0.0)) return 0.0;
    if (r->liaison == "fibre") v *= 0.9;
  } else if (section && jeu && jeu->robots()) {
    v *= jeu->robots()->mult_avance(*this);
  }
  // Progression en ligne des blindés du joueur.
  if (donnees->lourd && jeu && camp == jeu->joueur() && jeu->config().a_effets()) v *= jeu->config().effet("vitesse_blindes");
  return v;
}

// --- Chaque pas ---

void Unite::tic(double pas) {
  if (!vivant) return;
  // L'état d'avant le pas : le dessin place l'unité entre lui et le nouvel état.
  if (RolePresentation* pr = presentation()) {
    pr->pos_avant_tic = position();
    pr->lacet_avant_tic = lacet;
    pr->tic_vu = true;
  }
  a_tire_depuis += pas;
  if (est_fixe()) return;
  if (aerien) {
    // Le drone à fibre est piloté par son propre contrôleur.
    if (donnees->fibre) return;
    if (est_drone_attaque())
      _cycle_drone(pas);
    else if (donnees->rodeuse && !_cycle_rodeuse(pas))
      return;
    _voler(pas);
  } else {
    _suivre_ordre(pas);
    _conduire(pas);
    _arme(pas);
    immobile_t = (std::abs(vitesse) < 0.3 && route.empty()) ? immobile_t + pas : 0.0;
    _maj_couvert(pas);
  }
}

// --- Chaque image : la pose du modèle ---

void Unite::traiter(double delta) {
  RolePresentation* pr = presentation();
  if (!pr) return;
  if (!vivant) {
    // Une épave reste où la simulation l'a laissée.
    if (auto* pv = pr->pivot.get(); pv && pr->decalage_vu != glm::vec3(0.0f)) {
      pr->decalage_vu = glm::vec3(0.0f);
      pv->regler_position(pr->decalage_vu);
    }
    return;
  }
  if (est_fixe()) {
    // Seule l'antenne (ou la tourelle) tourne.
    if (pr->modele)
      if (auto* t = pr->modele->tourelle.get()) t->regler_rotation_y(t->rotation_y() + 0.5 * delta);
    return;
  }
  _interpoler();
  _poser(delta);
}

void Unite::_interpoler() {
  RolePresentation* pr = presentation();
  if (!pr) return;
  const glm::vec3 p = position();
  pr->lacet_vu = lacet;
  glm::vec3 vu = p;
  const moteur::Arbre* a = arbre();
  // Un saut (déploiement, remorque posée) n'est pas une trajectoire : montré tout de suite.
  if (a && pr->tic_vu && glm::distance(pr->pos_avant_tic, p) < SAUT_VU) {
    const float k = static_cast<float>(a->fraction_tic());
    vu = pr->pos_avant_tic + (p - pr->pos_avant_tic) * k;
    pr->lacet_vu =
        moteur::envelopper_angle(pr->lacet_avant_tic + moteur::envelopper_angle(lacet - pr->lacet_avant_tic) * k);
  }
  pr->decalage_vu = vu - p;
  if (auto* pv = pr->pivot.get())
    pv->regler_position(pr->decalage_vu - glm::vec3(0.0f, static_cast<float>(pr->abaisse), 0.0f));
}

glm::vec3 Unite::position_vue() const {
  const RolePresentation* pr = presentation();
  return pr ? position() + pr->decalage_vu : position();
}

double Unite::lacet_vu() const {
  const RolePresentation* pr = presentation();
  return pr ? pr->lacet_vu : 0.0;
}

void Unite::_suivre_ordre(double delta) {
  _repath -= delta;
  if (!terrain) return;
  if (_ordre == "attaquer") {
    Unite* c = cible_ordre.get();
    if (!c || !c->vivant) {
      _ordre = "aucun";
      cible_ordre = nullptr;
      arreter();
      return;
    }
    const bool vu = c->visible_pour[camp];
    const double d = distance_sol(position(), c->position());
    if (_vers_couvert) {
      if (route.empty() || !vu) _vers_couvert = false;
      return;
    }
    if (vu && d < 0.85 * portee_tir() && ligne_de_tir(*c)) {
      arreter();
      const int joueur = jeu ? jeu->joueur() : ARVEL;
      if (camp != joueur && _couvert_cherche.get() != c) _chercher_couvert(*c);
    } else if (_repath <= 0.0) {
      _repath = 2.0;
      const glm::vec3 but = vu || !jeu ? c->position() : jeu->derniere_position_connue(*c, camp);
      donner_route(terrain->chemin(position(), but, genre_nav), vitesse_groupe);
    }
  } else if (_ordre == "tenir") {
    if (route.empty() && distance_sol(position(), poste) > 15.0 && _repath <= 0.0) {
      _repath = 3.0;
      donner_route(terrain->chemin(position(), poste, genre_nav));
    }
  }
}

void Unite::_conduire(double delta) {
  if (!terrain) return;
  const int grille = _grille();
  glm::vec3 pos = position();
  double cible_v = 0.0;
  // Le point visé, le virage et le contrôle d'enlisement.
  if (etape < static_cast<int>(route.size())) {
    const glm::vec3& p = route[etape];
    const glm::vec3 vers(p.x - pos.x, 0.0f, p.z - pos.z);
    const double dist = glm::length(vers);
    const bool dernier = etape == static_cast<int>(route.size()) - 1;
    double seuil = dernier ? 3.5 : 9.0;
    // Un coin caché : on va jusqu'au point avant de tourner.
    if (!dernier && dist >= 3.0 && dist <= 9.0 && !terrain->ligne_libre(pos, route[etape + 1], grille)) seuil = 3.0;
    if (dist < seuil) {
      ++etape;
      if (etape >= static_cast<int>(route.size())) {
        route.clear();
        etape = 0;
        if (_ordre == "trajet") _ordre = "aucun";
      }
    } else {
      const double err = moteur::envelopper_angle(moteur::cap_de(moteur::xz(vers)) - lacet);
      const double pas = glm::radians(donnees->virage) * delta;
      lacet = moteur::envelopper_angle(lacet + std::clamp(err, -pas, pas));
      cible_v = vitesse_max() * std::clamp(1.0 - std::abs(err) / 1.1, 0.0, 1.0);
      if (dernier) cible_v = std::min(cible_v, 0.6 * dist + 1.5);
      _bloque_depuis += delta;
      if (_bloque_depuis > 3.0) {
        if (glm::distance(pos, _derniere_pos) < 4.0f) {
          const glm::vec3 but = route.back();
          std::vector<glm::vec3> r = terrain->chemin(pos, but, genre_nav);
          // Sans chemin jusqu'au but, le terrain rend le but seul, droit à travers l'obstacle, ou le
          // chemin du point atteignable le plus proche : déjà là, l'unité pousserait sans fin contre
          // l'obstacle. Elle s'arrête et le dit (une fois par but).
          const glm::vec3 atteint = terrain->libre_proche(but, genre_nav);
          const bool droit_bloque = r.size() == 1 && !terrain->ligne_libre(pos, r.front(), genre_nav);
          const bool au_plus_pres = !r.empty() && distance_sol(r.back(), atteint) > 4.0 &&
                                    distance_sol(pos, r.back()) < 10.0;
          if (r.empty() || droit_bloque || au_plus_pres) {
            arreter();
            if (_ordre == "trajet") _ordre = "aucun";
            if (glm::distance(but, _inatteignable) > 1.0f) {
              _inatteignable = but;
              if (jeu) jeu->signaler_inatteignable(this);
            }
          } else {
            route = std::move(r);
            etape = 0;
          }
        }
        _bloque_depuis = 0.0;
        _derniere_pos = pos;
      }
    }
  }
  const glm::vec3 avant_deplacement = pos;
  // Accélération, freinage deux fois plus vif.
  double acc = donnees->lourd ? 3.0 : 6.0;
  if (cible_v < vitesse) acc *= 2.0;
  vitesse += std::clamp(cible_v - vitesse, -acc * delta, acc * delta);
  // Déplacement, poussée d'espacement comprise.
  const glm::vec3 d = avant() * static_cast<float>(vitesse * delta) + _separation() * static_cast<float>(delta);
  // Passage : une unité sur une case bloquée peut toujours en sortir ; sinon elle glisse.
  const glm::vec3 n = pos + d;
  if (terrain->roulable(n, grille) || !terrain->roulable(pos, grille))
    pos = n;
  else if (terrain->roulable({pos.x + d.x, pos.y, pos.z}, grille))
    pos.x += d.x;
  else if (terrain->roulable({pos.x, pos.y, pos.z + d.z}, grille))
    pos.z += d.z;
  // Dans la carte, à la hauteur du sol (ponts compris).
  pos = terrain->dans_carte(pos, est_logistique() ? 2.0 : 15.0);
  pos.y = terrain->hauteur(pos.x, pos.z);
  if (jeu) jeu->espacement().noter_deplacement(glm::distance(glm::vec2(pos.x, pos.z), glm::vec2(avant_deplacement.x, avant_deplacement.z)));
  regler_position(pos);
  // Distance roulée (chenilles et roues).
  if (RolePresentation* pr = presentation()) pr->defil += vitesse * delta;
  // Carburant, signalé une seule fois jusqu'au plein.
  if (carburant_max > 0.0 && carburant > 0.0) {
    carburant = std::max(0.0, carburant - std::abs(vitesse) * delta * conso);
    if (carburant <= 0.0 && !_alerte_carburant) {
      _alerte_carburant = true;
      if (jeu) jeu->signaler_logistique(this, "carburant");
    }
  }
}

glm::vec3 Unite::_separation() {
  if (!jeu) return glm::vec3(0.0f);
  // Seules les voisines comptent : la grille de la racine les donne dans l'ordre de la liste.
  GrilleEspacement& g = jeu->espacement();
  g.preparer(jeu->unites(), arbre() ? arbre()->tics() : 0);
  const double r = donnees->taille * ECHELLE * 1.3;
  return _separation_parmi(g.voisines(position(), 0.5 * (r + g.rayon_max)));
}

glm::vec3 Unite::_separation_parmi(const std::vector<const Unite*>& autres) const {
  glm::vec3 poussee(0.0f);
  const double r = donnees->taille * ECHELLE * 1.3;
  const glm::vec3 p = position();
  for (const Unite* u : autres) {
    if (!u || u == this || u->aerien || u->donnees->structure) continue;
    // Les épaves des unités mobiles ne poussent pas.
    if (!u->vivant && !u->est_fixe()) continue;
    const glm::vec3 q = u->position();
    const double dx = double(p.x) - q.x, dz = double(p.z) - q.z;
    const double requis = 0.5 * (r + u->donnees->taille * ECHELLE * 1.3);
    const double d2 = dx * dx + dz * dz;
    if (d2 >= requis * requis || d2 <= 0.0001) continue;
    const double d = std::sqrt(d2);
    const double f = (requis - d) * 2.5 / d;
    poussee.x += static_cast<float>(dx * f);
    poussee.z += static_cast<float>(dz * f);
  }
  return poussee;
}

}  // namespace jeu
