// Unité : dégâts reçus, destruction, épaves, tourelle soufflée, remorquage.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/animation.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/speciales.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

// Facteur de progression en ligne, pris aux effets de la configuration (1 hors ligne ou sans effets).
double facteur_progression(const Unite& u, const std::string& arme, const Unite* auteur) {
  // The neutral factor 1 covers three cases: no link to a battle, a configuration without effects,
  // and any hit where neither block below applies.
  if (!u.jeu || !u.jeu->config().a_effets()) return 1.0;
  const ConfigBataille* c = &u.jeu->config();
  const int joueur = u.jeu->joueur();
  double f = 1.0;
  // The two blocks split by who is hit: this one covers heavy units of the player's camp, the next
  // one the player's hits on another camp. An aerial author is tested before the weapon, so a
  // missile fired from the air takes the drone effect and not the direct one.
  if (u.donnees->lourd && u.camp == joueur) {
    f *= c->effet("subi_blindes");
    if (auteur && auteur->aerien)
      f *= c->effet("subi_drone_blindes");
    else if (arme == "canon" || arme == "missile")
      f *= c->effet("subi_direct_blindes");
  }
  if (auteur && auteur->camp == joueur && u.camp != joueur) {
    if (auteur->aerien)
      f *= c->effet("degats_drones");
    else if (auteur->est_infanterie() && u.donnees->lourd)
      f *= c->effet("degats_inf_blindes");
  }
  return f;
}

// Facteur d'expérience d'un camp : moitié quand ses hommes ont faim, modificateur de la faction du joueur.
double mult_xp(const Principal* jeu, int camp) {
  // Without logistics the faction modifier is skipped too. With it, both combine: a hungry player
  // camp whose faction has xp 1.2 gets 0.5 * 1.2 = 0.6.
  if (!jeu || !jeu->logistique()) return 1.0;
  double m = jeu->logistique()->affame(camp) ? 0.5 : 1.0;
  if (camp == jeu->joueur()) m *= Factions::d(jeu->config().faction).xp;
  return m;
}

// Does nothing for a unit without the presentation role, and passes over list entries that are not
// mesh instances.
void marquer_epave(Unite& u) {
  RolePresentation* pr = u.presentation();
  if (!pr) return;
  for (auto& l : pr->mesh_list)
    if (auto* m = dynamic_cast<moteur::InstanceMaillage*>(l.get())) m->regler_parametre_instance("epave", 1.0f);
}

// Dividing each column by its length removes the scale and keeps the rotation; a column of zero
// length would have no direction to give.
glm::mat3 rotation_seule(const glm::mat4& m) {
  return glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2])));
}

}  // namespace

double Unite::facteur_blindage(const glm::vec3& origine) const {
  const glm::vec3 p = position();
  glm::vec2 v(origine.x - p.x, origine.z - p.z);
  const float l = glm::length(v);
  // Cosine between the unit's forward and the horizontal direction to the source. A source right
  // above or on the unit gives no direction, so 0 is used and the hit counts as a flank hit.
  const double c = l > 1e-6f ? glm::dot(v / l, glm::vec2(avant().x, avant().z)) : 0.0;
  // Front reaches to about 49 degrees either side of forward, rear starts at about 123. A source
  // at 45 degrees (0.71) hits the front, one at 60 (0.5) hits the flank.
  if (c > 0.65) return donnees->blindage[0];
  if (c < -0.55) return donnees->blindage[2];
  return donnees->blindage[1];
}

// Factors multiply in turn: armour, cover, progression, section losses, dispersion. With 100
// damage, armour 0.5, cover 0.6 and dispersion 1, the hit is worth 30. On a unit with 20 points
// left, 20 are taken and 10 are excess, which then weighs on whether the wreck can be repaired.
void Unite::subir(double degats, glm::vec3 origine, const std::string& arme, Unite* auteur) {
  // Déjà hors de combat.
  if (!vivant) return;
  // Forces spéciales touchées : démasquées (hors bataille, sans trace ni message).
  if (_deguise) {
    if (jeu && jeu->speciales()) {
      jeu->speciales()->demasquer(*this, "touchées par un tir");
    } else {
      deguiser(false);
    }
  }
  // Blindage du côté touché ; la mitrailleuse ne perce pas le blindage lourd.
  double f = facteur_blindage(origine);
  // Applied on top of the side's armour factor, so a side at 0.5 lets through 0.03 of the damage.
  if (arme == "mitrailleuse" && donnees->lourd) f *= 0.06;
  // Couvert : le plus bas du terrain, de l'épaulement et du retranchement (les mines l'ignorent).
  if (arme != "mine") {
    // A hit without an author counts as indirect, like shells and anything coming from the air.
    const bool direct = auteur && !auteur->aerien && arme != "obus";
    ResultatCouvert r;
    if (terrain) r = terrain->couvert(*this, origine, direct);
    double fc = r.facteur;
    std::string nom_c = r.nom;
    if (jeu && jeu->genie()) {
      const double g = jeu->genie()->facteur(*this, origine, direct);
      // Covers do not add up: the lowest factor wins and brings its name. Terrain 0.7, engineers
      // 0.5 and fortifications 0.6 give 0.5 under the engineers' name. The strict comparison
      // leaves a tie to the source tested earlier.
      if (g < fc) {
        fc = g;
        nom_c = jeu->genie()->nom(*this);
      }
    }
    if (jeu && jeu->fortifs()) {
      const double e = jeu->fortifs()->facteur(*this, direct);
      if (e < fc) {
        fc = e;
        nom_c = jeu->fortifs()->nom(*this);
      }
    }
    // Mines skip this block, so after a mine the field still holds the cover of an earlier hit.
    dernier_couvert = {fc, nom_c};
    f *= fc;
  }
  // Progression en ligne, puis le Veilleur d'une section à l'assaut.
  f *= facteur_progression(*this, arme, auteur);
  if (section && jeu && jeu->robots()) f *= jeu->robots()->mult_pertes(*this);
  // Dispersion.
  const double dispersion = alea().reel(0.85, 1.15);
  // The excess must be taken before the clamp that follows, which would bring it down to zero. It
  // is negative when the unit survives.
  double reel = degats * f * dispersion;
  // Excédent au-delà des points de vie restants.
  const double exces = reel - pv;
  // Clamped so that experience and the damage report count just the points really lost. On a
  // lethal hit reel equals pv, so the subtraction lands exactly on 0.
  reel = std::min(reel, pv);
  pv -= reel;
  // Expérience du tireur ennemi.
  if (auteur && auteur->camp != camp) {
    // A tenth of a point per hit point removed, plus 30 for the kill: finishing a unit with 50
    // points left at multiplier 1 earns 5 + 30 = 35. Friendly fire earns nothing.
    const double m = mult_xp(jeu.get(), auteur->camp);
    auteur->_xp_gagne += reel * 0.1 * m;
    if (pv <= 0.0) auteur->_xp_gagne += 30.0 * m;
  }
  // Le coup se voit.
  const bool lourd = arme == "canon" || arme == "obus";
  if (jeu && jeu->effets()) jeu->effets()->impact_unite(position() + glm::vec3(0.0f, 2.0f, 0.0f), lourd, aerien);
  // Sous le feu, sauf tir ami.
  if (!(auteur && auteur->camp == camp) && jeu) sous_feu_jusqu = jeu->temps() + 8.0;
  // La racine est prévenue.
  if (jeu) jeu->signaler_degats(this, reel, origine);
  // Détruite.
  if (pv <= 0.0) _detruire(est_irreparable(exces));
}

double Unite::chance_irreparable(double exces, bool carrousel) {
  double c = exces > PALIER_IRREPARABLE ? 1.0 : exces >= PALIER_EPAVE ? CHANCE_PALIER : 0.0;
  if (carrousel) c += CHANCE_CARROUSEL;
  return std::clamp(c, 0.0, 1.0);
}

bool Unite::est_irreparable(double excedent) { return est_irreparable(excedent, alea()); }

bool Unite::est_irreparable(double excedent, moteur::Aleatoire& suite) const {
  // These units leave before the draw, so their destruction takes nothing from the random
  // sequence; moving the draw above this test would shift the results that follow.
  if (est_fixe() || aerien || est_infanterie()) return false;
  // Turns points into the fraction the law expects: 30 excess points on a unit of 100 give 0.3.
  // The floor of 1 avoids dividing by zero.
  const double fraction = excedent / std::max(pv_max, 1.0);
  return suite.reel() < chance_irreparable(fraction, donnees->carrousel);
}

void Unite::_detruire(bool en_morceaux) {
  // Une seule destruction, même quand deux coups mortels arrivent dans la même image.
  if (_detruite) return;
  // Raised before any effect or signal, so a listener that calls back into this method returns at
  // once.
  _detruite = true;
  Effets* fx = jeu ? jeu->effets().get() : nullptr;
  RolePresentation* pr = presentation();
  moteur::Noeud3D* pivot = pr ? pr->pivot.get() : nullptr;
  // Hors de combat.
  vivant = false;
  pv = 0.0;
  arreter();
  cible_tir = nullptr;
  // Done while the towing links are still set, so a destroyed recovery vehicle hands its wreck
  // back to the map.
  _lacher_remorque();
  // Explosion.
  const glm::vec3 p = position();
  if (fx) fx->explosion(p + glm::vec3(0.0f, 2.0f, 0.0f), donnees->lourd || en_morceaux);
  // Soufflée : rien à dépanner.
  if (en_morceaux) {
    irreparable = true;
    epave_etat.clear();
    // With a carousel the hull stays visible, charred, while its turret flies off; without one the
    // whole model is hidden and the debris stands in for it.
    if (donnees->carrousel) {
      marquer_epave(*this);
      _lancer_tourelle();
      if (fx && pr) pr->jet_feu = fx->jet_feu(this, 4.0);
    } else if (pivot) {
      pivot->regler_visible(false);
    }
    if (fx && pr) pr->debris = fx->debris(this, Modeles::couleurs(camp));
    // This branch has its own announcement because it returns before the shared one at the end;
    // each path emits once.
    detruite.emettre(this);
    return;
  }
  // Épave brûlée.
  marquer_epave(*this);
  moteur::Noeud3D* tour = pr && pr->modele ? pr->modele->tourelle.get() : nullptr;
  if (est_infanterie()) {
    irreparable = false;
    epave_etat.clear();
    // Les corps à terre.
    if (tour) {
      glm::vec3 e = tour->echelle();
      e.y *= 0.2f;
      tour->regler_echelle(e);
      tour->regler_position(tour->position() + glm::vec3(0.0f, 0.05f, 0.0f));
    }
  } else if (aerien) {
    irreparable = true;
    // Chute : 40 m devant, posé à 0,3 m au-dessus du sol de l'endroit où il est touché.
    const glm::vec3 depart = p;
    glm::vec3 arrivee = p + avant() * 40.0f;
    // Without terrain the ground is taken as height 0.
    arrivee.y = static_cast<float>((terrain ? terrain->hauteur(p.x, p.z) : 0.0) + 0.3);
    const glm::vec3 rot_depart = pivot ? pivot->rotation() : glm::vec3(0.0f);
    const glm::vec3 rot_fin(-1.2f, static_cast<float>(lacet), 1.5f);
    if (moteur::Arbre* a = arbre()) {
      // The callbacks hold a link and read it again on each call, so they do nothing if the unit
      // is gone before the fall ends.
      moteur::Lien<Unite> moi(this);
      a->animer(this)
          ->valeur(
              [moi, depart, arrivee, rot_depart, rot_fin](double k) {
                Unite* u = moi.get();
                if (!u) return;
                // The quadratic ease-in makes the fall accelerate: halfway through the 2.5 s, k is
                // 0.25 and the unit has covered 10 of its 40 m.
                u->regler_position(depart + (arrivee - depart) * static_cast<float>(k));
                if (auto* pr3 = u->presentation())
                  if (auto* pv3 = pr3->pivot.get())
                    pv3->regler_rotation(rot_depart + (rot_fin - rot_depart) * static_cast<float>(k));
              },
              0.0, 1.0, 2.5)
          .avec(moteur::Adoucissement::quad, moteur::Sens::entree)
          // La chute déplace l'unité : elle suit les pas de la simulation.
          .aux_tics()
          .rappel([moi]() {
            Unite* u = moi.get();
            if (u && u->jeu && u->jeu->effets()) u->jeu->effets()->explosion(u->position(), false);
          });
    } else {
      // Without a tree there is nothing to animate, so the unit goes straight to its final place
      // and pose, with no second explosion.
      regler_position(arrivee);
      if (pivot) pivot->regler_rotation(rot_fin);
    }
  } else {
    // Fixed and logistics units do not get this state, the same one a towed wreck returns to when
    // it is released.
    if (!est_fixe() && !est_logistique()) epave_etat = "carte";
    // Tourelle de travers (présentation seule).
    if (tour) {
      // Drawn from the presentation sequence, so the look of the wreck does not disturb the
      // simulation's draws.
      moteur::Aleatoire& alea = alea_presentation();
      glm::vec3 r = tour->rotation();
      r.x = static_cast<float>(alea.reel(-0.25, 0.25));
      // The yaw is added to, so the turret still points roughly where it was aiming; pitch and
      // roll are replaced.
      r.y += static_cast<float>(alea.reel(-0.6, 0.6));
      r.z = static_cast<float>(alea.reel(-0.2, 0.2));
      tour->regler_rotation(r);
      tour->regler_position(tour->position() + glm::vec3(0.0f, 0.15f, 0.0f));
    }
    if (fx && pr) pr->fumee = fx->fumee_epave(this);
  }
  // L'annonce, une seule fois.
  detruite.emettre(this);
}

void Unite::_lancer_tourelle() {
  RolePresentation* pr = presentation();
  moteur::Noeud3D* tour = pr && pr->modele ? pr->modele->tourelle.get() : nullptr;
  if (!tour) return;
  // Un vol qu'on regarde : aucune règle ne lit la tourelle.
  moteur::Aleatoire& alea = alea_presentation();
  // La tourelle passe sous l'unité elle-même, à sa place dans le monde.
  const glm::mat4 monde = tour->matrice_globale();
  // Computed before the change of parent, while the old chain of transforms is still in place;
  // position, rotation and scale are then set again from it.
  const glm::mat4 local = glm::inverse(matrice_globale()) * monde;
  const glm::vec3 echelle_t(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                            glm::length(glm::vec3(local[2])));
  tour->deplacer_vers(this);
  tour->regler_position(glm::vec3(local[3]));
  tour->regler_base(rotation_seule(local));
  tour->regler_echelle(echelle_t);
  pr->tourelle_ejectee = tour;
  // Point de chute, hauteur et durée.
  VolTourelle& v = pr->vol_tourelle;
  v.depart = glm::vec3(local[3]);
  const double cap = alea.reel(0.0, 2.0 * moteur::PI);
  const double dist = alea.reel(15.0, 40.0);
  const glm::vec3 p = position();
  v.arrivee = glm::vec3(static_cast<float>(std::cos(cap) * dist), 0.0f, static_cast<float>(std::sin(cap) * dist));
  const double sol = terrain ? terrain->hauteur(p.x + v.arrivee.x, p.z + v.arrivee.z) : p.y;
  v.arrivee.y = static_cast<float>(sol + 0.6 - p.y);
  v.sommet = alea.reel(18.0, 24.0);
  v.duree = alea.reel(2.4, 3.0);
  // Culbute.
  const float axe_x = static_cast<float>(alea.reel(-1.0, 1.0));
  const float axe_y = static_cast<float>(alea.reel(0.3, 1.0));
  const float axe_z = static_cast<float>(alea.reel(-1.0, 1.0));
  // The vertical part is at least 0.3, so the axis has a length and can be normalised whatever the
  // other two draws give.
  v.axe = glm::normalize(glm::vec3(axe_x, axe_y, axe_z));
  v.tours = alea.reel(2.5, 4.0);
  v.base_depart = rotation_seule(local);
  const float angle_virage = static_cast<float>(alea.reel(0.0, 2.0 * moteur::PI));
  const float angle_penche = static_cast<float>(alea.reel(-0.5, 0.5));
  const glm::mat4 virage = glm::rotate(glm::mat4(1.0f), angle_virage, {0, 1, 0});
  const glm::mat4 penche = glm::rotate(glm::mat4(1.0f), angle_penche, {0, 0, -1});
  v.base_finale = glm::mat3(penche) * glm::mat3(virage) * v.base_depart;
  // Reset before the flight, because each step keeps the maximum of this value and the new height.
  pr->tourelle_sommet = 0.0;
  // Le vol ; l'impact au sol à l'arrivée.
  moteur::Arbre* a = arbre();
  moteur::Lien<Unite> moi(this);
  auto pas = [moi](double f) {
    Unite* u = moi.get();
    RolePresentation* pu = u ? u->presentation() : nullptr;
    if (!pu) return;
    auto* t = dynamic_cast<moteur::Noeud3D*>(pu->tourelle_ejectee.get());
    if (!t) return;
    const VolTourelle& v = pu->vol_tourelle;
    glm::vec3 pos = v.depart + (v.arrivee - v.depart) * static_cast<float>(f);
    // The arc added to the straight line is zero at both ends and peaks at f = 0.5. With a peak of
    // 20 m, f = 0.25 adds 20 * 4 * 0.25 * 0.75 = 15 m.
    pos.y += static_cast<float>(v.sommet * 4.0 * f * (1.0 - f));
    pu->tourelle_sommet = std::max(pu->tourelle_sommet, double(pos.y - v.depart.y));
    const glm::quat q0 = glm::quat_cast(v.base_depart);
    const glm::quat spin = glm::angleAxis(static_cast<float>(v.tours * 2.0 * moteur::PI * f), v.axe);
    glm::quat q = spin * q0;
    // Over the last fifth the spin blends into the resting pose: f = 0.9 is halfway, and f = 1 is
    // exactly that pose, however many turns were drawn.
    if (f > 0.8) q = glm::slerp(q, glm::quat_cast(v.base_finale), static_cast<float>((f - 0.8) / 0.2));
    // Read before the basis, which carries rotation alone, and set again after it, so the turret
    // keeps its size.
    const glm::vec3 e = t->echelle();
    t->regler_position(pos);
    t->regler_base(glm::mat3_cast(q));
    t->regler_echelle(e);
  };
  auto posee = [moi]() {
    Unite* u = moi.get();
    const RolePresentation* pu = u ? u->presentation() : nullptr;
    if (!pu) return;
    if (auto* t = dynamic_cast<const moteur::Noeud3D*>(pu->tourelle_ejectee.get()); t && u->jeu && u->jeu->effets())
      u->jeu->effets()->impact_sol(t->position_globale(), true);
  };
  if (a) {
    a->animer(this)->valeur(pas, 0.0, 1.0, v.duree).rappel(posee);
  } else {
    // Without a tree the turret is put directly at its landing point, with no ground impact.
    pas(1.0);
  }
}

void Unite::poser_remorque(const glm::vec3& p, double cap, double delta) {
  glm::vec3 q = p;
  // The height passed in p is kept only without terrain. Position and heading are set before the
  // tilt, which has to follow the slope at the new place.
  if (terrain) q.y = terrain->hauteur(p.x, p.z);
  regler_position(q);
  lacet = cap;
  _incliner(delta);
}

void Unite::_lacher_remorque() {
  // Seul un dépanneur remorque ou répare.
  RoleDepannage* d = depannage();
  if (!d) return;
  // L'épave remorquée reste où elle est.
  if (donnees->depanneur)
    if (Unite* e = d->cible_epave.get(); e && e->epave_etat == "remorquee") e->epave_etat = "carte";
  // La réparation en cours est perdue.
  if (Unite* r = d->cible_reparation.get()) r->reparation_t = 0.0;
  // The links are cleared after the states they lead to have been put back; clearing them earlier
  // would leave the wreck marked as towed and the repair time running on.
  d->cible_reparation = nullptr;
  // Et 4.
  if (donnees->depanneur) reparation_t = 0.0;
  d->cible_epave = nullptr;
  d->depannage.clear();
}

}  // namespace jeu
