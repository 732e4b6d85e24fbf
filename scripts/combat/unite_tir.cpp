// Unité : recherche de cible, visée et tir direct.
#include <algorithm>
#include <cmath>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/civils.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

double distance_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }


constexpr double VITESSE_CANON = 1000.0;
constexpr double VITESSE_MITRAILLEUSE = 800.0;

}  // namespace

double Unite::chance_toucher(const Unite& c) const {
  const int b = _niveau - 1;
  const double d = distance_sol(position(), c.position());
  const double r = std::max(donnees->portee, 1.0);
  double chance = 0.92 - 0.35 * d / r;
  if (std::abs(c.vitesse) > 4.0) chance -= 0.12;
  if (std::abs(vitesse) > 2.0) chance -= 0.12;
  if (c.aerien) chance -= 0.25;
  chance += 0.03 * b;
  // Une section qui vient de perdre son chef tire moins juste.
  if (jeu && jeu->sections()) chance *= jeu->sections()->mult_precision(*this);
  return chance;
}

// --- Arme de chaque image (unités au sol) ---

void Unite::_arme(double delta) {
  // Le rechargement continue, même sous zéro.
  recharge -= delta;
  // Un brouilleur ne fait que tourner son antenne.
  if (donnees->brouillage) {
    tourelle_lacet = moteur::envelopper_angle(tourelle_lacet + 0.8 * delta);
    return;
  }
  // Sans arme.
  if (donnees->portee <= 0.0) return;
  // Portée de l'image.
  const double portee = portee_tir();
  // Tir interdit pour le camp.
  if (jeu && !jeu->tir_autorise()[camp]) {
    cible_tir = nullptr;
    return;
  }
  // Robot armé sans liaison ni batterie.
  if (const RoleRobot* r = robot(); donnees->robot_arme && r && (brouille || !r->liaison_ok || r->batterie <= 0.0)) {
    cible_tir = nullptr;
    return;
  }
  // Plus de munitions : signalé une fois jusqu'au ravitaillement.
  if (sans_munitions()) {
    cible_tir = nullptr;
    _viser(nullptr, false, delta);
    if (!_alerte_munitions) {
      _alerte_munitions = true;
      if (jeu) jeu->signaler_logistique(this, "munitions");
    }
    return;
  }
  // Attaque explicite : l'ordre du joueur lui-même.
  if (_ordre != "attaquer") tir_explicite = false;
  const bool explicite = _ordre == "attaquer" && tir_explicite;
  // Un civil désigné par le joueur passe d'abord.
  if (cible_civil.valide()) {
    bool garde = false;
    _tir_civil(delta, garde);
    if (garde) return;
  }
  // Forces spéciales déguisées : pas de tir sans l'ordre du joueur.
  if (_deguise && !explicite) {
    cible_tir = nullptr;
    _viser(nullptr, false, delta);
    return;
  }
  // Prochaine recherche.
  _cherche -= delta;
  const glm::vec3 p = position();
  const Civils* civ = jeu ? jeu->civils().get() : nullptr;
  auto civil_proche = [civ](const glm::vec3& q, double r) { return civ && civ->proche(q, r); };
  // Embuscade : rien au-delà de la distance retenue.
  if (_tir_retenu > 0.0)
    if (Unite* c = cible_tir.get(); c && distance_sol(p, c->position()) > _tir_retenu) cible_tir = nullptr;
  // Les robots armés ne tirent seuls que dans la zone du poste qu'ils tiennent.
  auto robot_permet = [this](const Unite& c) { return jeu && jeu->robots() && jeu->robots()->dogue_peut_seul(*this, c); };
  // La cible de l'ordre d'abord.
  bool prise = false;
  if (_ordre == "attaquer" && _tir_retenu <= 0.0) {
    Unite* c = cible_ordre.get();
    if (peut_viser(c) && c->visible_pour[camp] && distance_sol(p, c->position()) <= portee &&
        (explicite || c->aerien || !civil_proche(c->position(), Civils::DISTANCE_NON_TIR)) && ligne_de_tir(*c)) {
      cible_tir = c;
      prise = true;
    }
  }
  // La cible courante tombe quand elle n'est plus engageable.
  if (!prise)
    if (Unite* c = cible_tir.get()) {
      const bool ordonnee = c == cible_ordre.get();
      bool lacher = !c->vivant || !c->visible_pour[camp] || distance_sol(p, c->position()) > portee;
      if (!lacher && donnees->robot_arme && !ordonnee && !robot_permet(*c)) lacher = true;
      if (!lacher && !c->aerien && !(explicite && ordonnee) &&
          civil_proche(c->position(), Civils::DISTANCE_NON_TIR))
        lacher = true;
      if (!lacher && !ligne_de_tir(*c)) lacher = true;
      if (lacher) cible_tir = nullptr;
    }
  // Recherche toutes les 0,4 s : la plus proche en distance pondérée, la dernière à égalité.
  if (!cible_tir.valide() && _cherche <= 0.0 && jeu) {
    _cherche = 0.4;
    double meilleure = portee;
    Unite* choisie = nullptr;
    for (const auto& l : jeu->unites()) {
      Unite* u = l.get();
      if (!u || !peut_viser(u) || !u->visible_pour[camp] || u->donnees->structure) continue;
      double d = distance_sol(p, u->position());
      if (_tir_retenu > 0.0 && d > _tir_retenu) continue;
      if (donnees->robot_arme && !robot_permet(*u)) {
        if (d <= portee && jeu->robots()) ++jeu->robots()->refus_dogue;
        continue;
      }
      if (u->donnees->humanoide) d -= 60.0;
      if (u->aerien) d += 120.0;
      if (d <= meilleure && (u->aerien || !civil_proche(u->position(), Civils::DISTANCE_NON_TIR)) &&
          ligne_de_tir(*u)) {
        choisie = u;
        meilleure = d;
      }
    }
    if (choisie) cible_tir = choisie;
  }
  // Visée, tir quand la tourelle est dessus et l'arme rechargée.
  Unite* c = cible_tir.get();
  if (!c) {
    _viser(nullptr, false, delta);
    return;
  }
  const glm::vec3 point = c->position() + glm::vec3(0.0f, 1.5f, 0.0f);
  const double ecart = _viser(&point, c->aerien, delta);
  if (std::abs(ecart) < 0.04 && recharge <= 0.0) _tirer(*c);
}

double Unite::_viser(const glm::vec3* point, bool aerienne, double delta) {
  double lacet_voulu = 0.0, site_voulu = 0.0;
  if (point) {
    const glm::vec3 depuis = position() + glm::vec3(0.0f, 2.5f, 0.0f);
    const glm::vec3 v = *point - depuis;
    lacet_voulu = moteur::envelopper_angle(moteur::cap_de(moteur::xz(v)) - lacet);
    const double horiz = std::hypot(double(v.x), double(v.z));
    site_voulu = std::clamp(std::atan2(double(v.y), horiz), glm::radians(-8.0), glm::radians(aerienne ? 70.0 : 25.0));
  }
  const double pas = glm::radians(donnees->tourelle_vitesse) * delta;
  const double ecart = moteur::envelopper_angle(lacet_voulu - tourelle_lacet);
  tourelle_lacet = moteur::envelopper_angle(tourelle_lacet + std::clamp(ecart, -pas, pas));
  canon_angle += std::clamp(site_voulu - canon_angle, -0.5 * pas, 0.5 * pas);
  return ecart;
}

glm::vec3 Unite::_bouche_simulee() const {
  const double a = lacet + tourelle_lacet;
  const double c = std::cos(a), s = std::sin(a);
  const glm::vec3& b = _bouche_locale;
  return position() + glm::vec3(static_cast<float>(b.x * c + b.z * s), b.y, static_cast<float>(-b.x * s + b.z * c));
}

void Unite::_tirer(Unite& c) {
  moteur::Aleatoire& alea = this->alea();
  // Expérience, rechargement et munitions.
  const int b = _niveau - 1;
  const double ecart_recharge = alea.reel(0.9, 1.1);
  recharge = donnees->recharge * ecart_recharge * (1.0 - 0.04 * b);
  a_tire_depuis = 0.0;
  if (munitions_max > 0) --munitions;
  // Le tirage.
  const double tirage = alea.reel();
  const bool touche = tirage < chance_toucher(c);
  // Trajectoire : de la bouche à la cible, écartée au sol quand le coup manque.
  // La bouche de la simulation : sa place sur la caisse au repos, tournée du cap et de la tourelle (le
  // modèle montré, lui, est posé entre deux pas et lissé sur la pente : il ne décide pas du vol).
  const glm::vec3 depart_sim = _bouche_simulee();
  glm::vec3 depart = depart_sim;
  if (const RolePresentation* pr = presentation(); pr && pr->modele)
    if (auto* bo = pr->modele->bouche.get()) depart = bo->position_globale();
  glm::vec3 impact = c.position() + glm::vec3(0.0f, c.aerien ? 0.0f : 1.2f, 0.0f);
  if (!touche) {
    const double a = alea.reel(0.0, 2.0 * moteur::PI);
    const double r = alea.reel(6.0, 16.0);
    impact.x += static_cast<float>(std::cos(a) * r);
    impact.z += static_cast<float>(std::sin(a) * r);
    if (!c.aerien && terrain) impact.y = terrain->hauteur(impact.x, impact.z);
  }
  // Le coup se voit ; un canon recule.
  const bool lourd = donnees->arme == "canon";
  if (jeu && jeu->effets()) jeu->effets()->tir(depart, impact, lourd, touche);
  if (RolePresentation* pr = presentation(); pr && lourd) pr->recul = 1.0;
  // Dégâts.
  double degats = donnees->degats * (1.0 + 0.05 * b);
  if (jeu) {
    degats *= jeu->mult_degats(camp);
    if (choc_jusqu > jeu->temps()) degats *= Compagnie::CHOC_DEGATS;
  }
  // L'origine est prise maintenant.
  const glm::vec3 origine = position();
  // L'arrivée, après le vol, sur une minuterie à un coup de l'unité comptée en pas : elle meurt avec
  // le tireur et s'arrête avec la pause ; la cible n'est tenue que par un lien.
  const double vol = glm::distance(depart_sim, impact) / (lourd ? VITESSE_CANON : VITESSE_MITRAILLEUSE);
  moteur::Lien<Unite> cible(&c);
  const std::string arme = donnees->arme;
  auto arrivee = [this, cible, touche, impact, origine, degats, arme, lourd]() {
    if (touche) {
      if (Unite* u = cible.get()) u->subir(degats, origine, arme, this);
    } else if (jeu && jeu->effets()) {
      jeu->effets()->impact_sol(impact, lourd);
    }
    // Éclats et alerte des civils autour de l'impact d'un obus ou d'un coup manqué.
    if ((lourd || !touche) && jeu && jeu->civils()) jeu->civils()->impact(impact, lourd, camp);
  };
  if (moteur::Arbre* a = arbre())
    a->apres(vol, this, std::move(arrivee), moteur::OptionsTemps::tics());
  else
    arrivee();
  // Les civils autour du tireur fuient.
  if (jeu && jeu->civils()) jeu->civils()->alerte(origine, 0.6 * Civils::RAYON_ALERTE);
}

void Unite::_tir_civil(double delta, bool& garde) {
  garde = false;
  Civils* civ = jeu ? jeu->civils().get() : nullptr;
  auto* c = dynamic_cast<Civil*>(cible_civil.get());
  // Lâché sans civils, mort, abrité ou hors de portée.
  if (!civ || !Civils::vivant(c) || c->etat == "abrite" || distance_sol(position(), c->position()) > portee_tir()) {
    cible_civil = nullptr;
    return;
  }
  // La tourelle sur le civil ; tir quand elle y est et l'arme rechargée.
  garde = true;
  cible_tir = nullptr;
  const glm::vec3 point = c->position() + glm::vec3(0.0f, 1.2f, 0.0f);
  const double ecart = _viser(&point, false, delta);
  if (std::abs(ecart) >= 0.05 || recharge > 0.0) return;
  // Le coup.
  moteur::Aleatoire& alea = this->alea();
  recharge = donnees->recharge * alea.reel(0.9, 1.1);
  a_tire_depuis = 0.0;
  if (munitions_max > 0) --munitions;
  const bool touche = alea.reel() < 0.85;
  glm::vec3 impact = c->position() + glm::vec3(0.0f, 1.0f, 0.0f);
  if (!touche) {
    const double a = alea.reel(0.0, 2.0 * moteur::PI);
    const double r = alea.reel(3.0, 8.0);
    impact.x += static_cast<float>(std::cos(a) * r);
    impact.z += static_cast<float>(std::sin(a) * r);
    if (terrain) impact.y = terrain->hauteur(impact.x, impact.z);
  }
  const bool lourd = donnees->arme == "canon";
  const glm::vec3 depart_sim = _bouche_simulee();
  glm::vec3 depart = depart_sim;
  if (const RolePresentation* pr = presentation(); pr && pr->modele)
    if (auto* bo = pr->modele->bouche.get()) depart = bo->position_globale();
  if (jeu && jeu->effets()) jeu->effets()->tir(depart, impact, lourd, touche);
  if (RolePresentation* pr = presentation(); pr && lourd) pr->recul = 1.0;
  const double degats = donnees->degats * (lourd ? 1.0 : 4.0);
  const double vol = glm::distance(depart_sim, impact) / (lourd ? VITESSE_CANON : VITESSE_MITRAILLEUSE);
  moteur::Lien<moteur::Noeud> vise = cible_civil;
  auto arrivee = [this, vise, touche, impact, degats, lourd]() {
    Civils* cv = jeu ? jeu->civils().get() : nullptr;
    if (!cv) return;
    if (auto* cc = dynamic_cast<Civil*>(vise.get()); touche && Civils::vivant(cc)) cv->toucher(cc, degats, camp);
    cv->impact(impact, lourd, camp);
    if (lourd && jeu->effets()) jeu->effets()->impact_sol(impact, true);
  };
  if (moteur::Arbre* a = arbre())
    a->apres(vol, this, std::move(arrivee), moteur::OptionsTemps::tics());
  else
    arrivee();
}

}  // namespace jeu
