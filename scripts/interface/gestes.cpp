// Gestes : acheminement des événements, choix des unités à l'écran, automate des doigts et règles
// du toucher. La souris, le clavier et les groupes sont dans gestes_souris.cpp, les traces dans
// gestes_traces.cpp.
#include "scripts/interface/gestes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "moteur/base/contient.h"
#include "moteur/base/horloges.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/controles.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/anneau_appui.h"

namespace jeu {

using moteur::contient;

namespace {

double distance(glm::vec2 a, glm::vec2 b) { return glm::length(a - b); }

// La section ou le peloton entier au premier toucher d'un membre, l'unité seule sinon (sans
// sections, l'unité seule).
std::vector<Unite*> selection_au_toucher(Sections* sections, Unite* u, const std::vector<Unite*>& sel) {
  return sections ? sections->selection_toucher(u, sel) : std::vector<Unite*>{u};
}

}  // namespace

Gestes::Gestes() : ComposantBataille("Gestes") {
  // Sélection, ordres, groupes et appui long marchent aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

double Gestes::maintenant() { return static_cast<double>(moteur::Horloges::monotone_us()) / 1e6; }
double Gestes::instant(const moteur::Evenement& e) {
  return e.instant_us > 0 ? static_cast<double>(e.instant_us) / 1e6 : maintenant();
}

double Gestes::_echelle_ui() const { return jeu && jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0; }

std::vector<Unite*> Gestes::choisies() { return jeu ? unites_de(jeu->selection()) : std::vector<Unite*>{}; }

void Gestes::pret() {
  // Couche 5, sous les panneaux de l'interface (10) : les deux lignes de la trace, puis les anneaux.
  auto* c = creer<moteur::CoucheUi>(COUCHE, "Couche");
  couche = c;
  auto* r = c->creer<moteur::Controle>("Racine");
  r->regler_preregle(moteur::Preregle::rect_plein);
  r->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto* l = r->creer<moteur::ControleDessine>("Trace");
  l->regler_preregle(moteur::Preregle::rect_plein);
  l->regler_filtre_souris(moteur::FiltreSouris::ignore);
  l->rappel_dessin = [this](moteur::Canevas& cv) { _dessiner_lignes(cv); };
  lignes = l;
  auto a = std::make_unique<AnneauAppui>();
  retour = a.get();
  r->ajouter(std::move(a));
}

void Gestes::montrer(glm::vec2 p, const moteur::Couleur& c) {
  if (retour) retour->montrer(p, c);
}

// --- Choix à l'écran ---

std::optional<glm::vec2> Gestes::position_ecran(const Unite& u) const {
  if (!cam || !cam->camera) return std::nullopt;
  const glm::vec3 p = u.position() + glm::vec3(0.0f, 1.5f, 0.0f);
  if (cam->camera->derriere(p)) return std::nullopt;
  return cam->camera->projeter(p);
}

double Gestes::rayon_ecran(const Unite& u) const {
  if (!cam || !cam->camera) return 0.0;
  const glm::vec3 p = u.position() + glm::vec3(0.0f, 1.5f, 0.0f);
  if (cam->camera->derriere(p)) return 0.0;
  // Taille du type × échelle des modèles 1,5 × 0,6.
  const glm::vec3 q = p + cam->camera->droite() * static_cast<float>(0.9 * u.donnees->taille);
  return distance(cam->camera->projeter(p), cam->camera->projeter(q));
}

double Gestes::zone_toucher(const Unite& u, double mini_px) const {
  const double e = std::max(_echelle_ui(), 1.0);
  if (u.aerien) return std::max(mini_px, ZONE_AERIEN * e);
  if (u.est_infanterie() || u.donnees->taille < 4.0) return std::max(mini_px, ZONE_PETITE * e);
  return mini_px;
}

// Le choix se lit ; l'unité à changer, la bataille la rend par son numéro.
Unite* Gestes::unite_sous(glm::vec2 pos, int camp, double mini_px) {
  const Unite* u = std::as_const(*this).unite_sous(pos, camp, mini_px);
  return u && jeu ? jeu->unite(RefUnite(u)) : nullptr;
}

const Unite* Gestes::unite_sous(glm::vec2 pos, int camp, double mini_px) const {
  if (!jeu) return nullptr;
  const int joueur = jeu->joueur();
  const Unite* meilleure = nullptr;
  double score_min = 1.0;
  for (const Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp != camp) continue;
    if (camp == joueur ? !u->commandable() : !u->visible_pour[joueur]) continue;
    const auto p = position_ecran(*u);
    if (!p) continue;
    const double r = std::max(rayon_ecran(*u), zone_toucher(*u, mini_px));
    double score = distance(*p, pos) / r;
    // Les aéronefs, plus grands à toucher, cèdent à égalité aux unités au sol.
    if (u->aerien) score *= 1.1;
    if (score < score_min) {
      score_min = score;
      meilleure = u;
    }
  }
  return meilleure;
}

Unite* Gestes::abandonnee_sous(glm::vec2 pos) {
  if (!jeu) return nullptr;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || !u->abandonnee || u->camp != jeu->joueur()) continue;
    const auto p = position_ecran(*u);
    if (p && distance(*p, pos) < std::max(rayon_ecran(*u), 30.0)) return u;
  }
  return nullptr;
}

Unite* Gestes::epave_sous(glm::vec2 pos) {
  if (!jeu) return nullptr;
  Unite* meilleure = nullptr;
  double d_min = 0.0;
  for (Unite* u : jeu->liste_unites()) {
    if (u->vivant || u->camp != jeu->joueur() || u->epave_etat != "carte" || u->abandonnee) continue;
    const auto p = position_ecran(*u);
    if (!p) continue;
    const double d = distance(*p, pos);
    if (d < std::max(rayon_ecran(*u), 34.0) && (!meilleure || d < d_min)) {
      meilleure = u;
      d_min = d;
    }
  }
  return meilleure;
}

Unite* Gestes::immobilisee_sous(glm::vec2 pos) {
  if (!jeu) return nullptr;
  const std::vector<Unite*> sel = choisies();
  for (Unite* u : jeu->liste_unites()) {
    if (u->camp != jeu->joueur() || !u->immobilisee() || u->abandonnee || contient(sel, u)) continue;
    const auto p = position_ecran(*u);
    if (p && distance(*p, pos) < std::max(rayon_ecran(*u), 34.0)) return u;
  }
  return nullptr;
}

bool Gestes::pres_selection(glm::vec2 pos) {
  for (Unite* u : choisies()) {
    const auto p = position_ecran(*u);
    // 46 px sans l'échelle de l'interface.
    if (p && distance(*p, pos) < std::max(1.3 * rayon_ecran(*u), 46.0)) return true;
  }
  return false;
}

std::vector<Unite*> Gestes::meme_type(const Unite& modele) {
  std::vector<Unite*> r;
  if (!jeu) return r;
  const glm::vec2 vue = moteur::Camera3D::taille_vue();
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp != jeu->joueur() || u->type != modele.type) continue;
    const auto p = position_ecran(*u);
    if (p && p->x >= 0.0f && p->y >= 0.0f && p->x < vue.x && p->y < vue.y) r.push_back(u);
  }
  return r;
}

// --- Acheminement ---

void Gestes::entree_non_traitee(moteur::Evenement& e) {
  using moteur::TypeEvenement;
  if (!_entree_active || !jeu) return;
  // Une entrée physique suit un seul chemin : ce que la plateforme imite d'un autre genre est jeté.
  if (e.emule) return;
  switch (e.type) {
    case TypeEvenement::toucher:
      if (e.enfonce) _doigt_pose(e);
      else _doigt_leve(e);
      e.traite = true;
      break;
    case TypeEvenement::glisser:
      _doigt_glisse(e);
      e.traite = true;
      break;
    case TypeEvenement::bouton_souris:
      _bouton(e);
      // Le bouton du milieu reste à la caméra.
      if (e.bouton == moteur::BOUTON_GAUCHE || e.bouton == moteur::BOUTON_DROIT) e.traite = true;
      break;
    case TypeEvenement::mouvement_souris:
      _mouvement(e);
      break;
    case TypeEvenement::touche:
      if (e.enfonce && !e.echo) _touche(e);
      break;
    default:
      break;
  }
}

// --- Automate des doigts ---

void Gestes::regler_entree(bool active) {
  if (active == _entree_active) return;
  _entree_active = active;
  if (!active) _oublier_gestes();
}

void Gestes::_oublier_gestes() {
  doigts.clear();
  if (etat == Etat::TRACE || _d_trace) _effacer_trace(0.0);
  etat = Etat::RIEN;
  _g_appui = _g_rect = false;
  _d_appui = _d_trace = _d_pan = false;
  if (retour && retour->boite_visible()) retour->rectangle({}, false);
}

void Gestes::_oublier_doigts_perdus() {
  if (doigts.empty() || !arbre()) return;
  const auto& poses = arbre()->entree().doigts();
  const std::size_t avant = doigts.size();
  std::erase_if(doigts, [&](const auto& d) { return !poses.count(d.first); });
  if (doigts.size() == avant) return;
  if (doigts.empty()) {
    // Plus aucun doigt suivi : le geste en cours est perdu.
    if (etat == Etat::TRACE) _effacer_trace(0.0);
    etat = Etat::RIEN;
  } else if (etat == Etat::DEUX) {
    etat = Etat::IGNORE;
  }
}

void Gestes::_doigt_pose(const moteur::Evenement& e) {
  _oublier_doigts_perdus();
  doigts[e.doigt] = e.position;
  if (cam) cam->arreter_inertie();
  const std::size_t n = doigts.size();
  if (n == 1) {
    // Un doigt dont la relâche s'est perdue revient sous le même indice : sa trace s'en va.
    if (etat == Etat::TRACE) _effacer_trace(0.0);
    _depart = e.position;
    _depart_t = instant(e);
    _bouge = 0.0;
    points = {e.position};
    _depart_unite = unite_sous(e.position, jeu->joueur(), 30.0);
    // Posé sur une unité à soi ou près de la sélection : c'est une trace, pas un glisser de la vue.
    if (_depart_unite || pres_selection(e.position)) _commencer_trace();
    else etat = Etat::INDECIS;
  } else if (n == 2) {
    if (etat == Etat::TRACE) _effacer_trace(0.15);
    etat = Etat::DEUX;
  } else {
    etat = Etat::IGNORE;
  }
}

void Gestes::_doigt_glisse(const moteur::Evenement& e) {
  auto it = doigts.find(e.doigt);
  if (it == doigts.end()) return;
  const glm::vec2 avant = it->second;
  const glm::vec2 p = e.position;
  it->second = p;
  switch (etat) {
    case Etat::INDECIS:
      _bouge = std::max(_bouge, distance(p, _depart));
      if (_bouge > SEUIL_TAP) {
        etat = Etat::GLISSE;
        if (cam) cam->glisser(_depart, p, e.instant_us);
      }
      break;
    case Etat::GLISSE:
      if (cam) cam->glisser(avant, p, e.instant_us);
      break;
    case Etat::TRACE:
      _bouge = std::max(_bouge, distance(p, _depart));
      if (_ajouter_point(p)) _couleur_provisoire();
      break;
    case Etat::DEUX: {
      if (doigts.size() != 2 || !cam) break;
      glm::vec2 autre{0.0f};
      for (const auto& [i, q] : doigts)
        if (i != e.doigt) autre = q;
      cam->glisser((avant + autre) * 0.5f, (p + autre) * 0.5f, e.instant_us);
      const double d0 = distance(avant, autre), d1 = distance(p, autre);
      // Écarter les doigts rapproche la vue.
      if (d0 > 10.0 && d1 > 10.0) cam->zoomer(d0 / d1, (p + autre) * 0.5f);
      const double a0 = std::atan2(avant.y - autre.y, avant.x - autre.x);
      const double a1 = std::atan2(p.y - autre.y, p.x - autre.x);
      double da = a1 - a0;
      while (da > std::numbers::pi) da -= 2.0 * std::numbers::pi;
      while (da < -std::numbers::pi) da += 2.0 * std::numbers::pi;
      cam->tourner(da);
      break;
    }
    default:
      break;
  }
}

void Gestes::_doigt_leve(const moteur::Evenement& e) {
  auto it = doigts.find(e.doigt);
  if (it == doigts.end()) return;
  doigts.erase(it);
  const double t = instant(e);
  const double duree = t - _depart_t;
  if (etat == Etat::GLISSE && doigts.empty()) {
    if (cam) cam->lancer_inertie(e.instant_us);
  } else if (etat == Etat::INDECIS && _bouge <= SEUIL_TAP) {
    _toucher(e.position, t);
  } else if (etat == Etat::TRACE) {
    if (_bouge <= SEUIL_TAP) {
      // Un appui long relâché sans bouger : un toucher tant qu'il reste court, rien après.
      _effacer_trace(0.0);
      if (duree < TAP_TARDIF) _toucher(e.position, t);
    } else {
      _fin_trace();
    }
  }
  if (doigts.empty()) etat = Etat::RIEN;
  else if (etat == Etat::DEUX) etat = Etat::IGNORE;
}

void Gestes::traiter(double) {
  const double t = maintenant();
  _oublier_doigts_perdus();
  // Le drone survolé, relâché une demi-seconde après le dernier mouvement du pointeur.
  if (drone_survole && t >= _survol_jusqu) _lacher_survol();
  // Appui long : immobile depuis 0,45 s, il devient une trace.
  if (etat == Etat::INDECIS && t - _depart_t >= APPUI_LONG && _bouge <= SEUIL_TAP) {
    _commencer_trace();
    montrer(_depart, choisies().empty() ? COUL_SELECTION : COUL_TRAJET);
  }
  // Fondu de la trace finie.
  if (_fondu_debut >= 0.0) {
    const double f = _fondu_duree > 0.0 ? (t - _fondu_debut) / _fondu_duree : 1.0;
    if (f >= 1.0) _effacer_trace(0.0);
    else opacite_trace = 1.0 - f;
    if (lignes) lignes->redessiner();
  }
}

// --- Règles du toucher ---

bool Gestes::_depannage(glm::vec2 p) {
  const std::vector<Unite*> sel = choisies();
  if (std::none_of(sel.begin(), sel.end(), [](const Unite* u) { return u->est_depanneur(); })) return false;
  if (Unite* e = epave_sous(p); e && jeu->ordre_depanner(e)) {
    montrer(p, COUL_TRAJET);
    return true;
  }
  if (Unite* x = immobilisee_sous(p); x && jeu->ordre_reparer(x)) {
    montrer(p, COUL_TRAJET);
    return true;
  }
  return false;
}

bool Gestes::viser_mode(glm::vec2 p) {
  // La table des actions en attente dit, une fois, laquelle prend le point.
  return jeu && visee && visee->servir(*this, p);
}

void Gestes::_toucher(glm::vec2 p, double t) {
  if (!jeu) return;
  // Un mode de visée en attente.
  if (viser_mode(p)) return;
  const std::vector<Unite*> sel = choisies();
  // Un ennemi vu, avec des unités choisies.
  if (!sel.empty())
    if (Unite* ennemi = unite_sous(p, 1 - jeu->joueur(), 34.0)) {
      jeu->ordre_attaquer(ennemi);
      montrer(p, COUL_ATTAQUE);
      return;
    }
  // Épave ou unité immobilisée pour un dépanneur choisi.
  if (_depannage(p)) return;
  Unite* u = unite_sous(p, jeu->joueur(), 30.0);
  // Une unité abandonnée : elle ne prend pas d'ordres.
  if (!u) {
    if (abandonnee_sous(p)) {
      jeu->signaler_abandon();
      return;
    }
  } else {
    // Une unité à soi : deux touchers rapprochés choisissent tout son type à l'écran.
    if (_dernier_tap_unite.get() == u && t - _dernier_tap_t < DOUBLE_TAP) {
      jeu->selectionner(meme_type(*u));
      if (cam) cam->centrer_sur(u->position());
    } else {
      jeu->selectionner(selection_au_toucher(jeu->sections().get(), u, sel));
    }
    _dernier_tap_t = t;
    _dernier_tap_unite = u;
    return;
  }
  // Le sol : les unités choisies y vont. Un toucher dans le vide ne vide jamais la sélection.
  if (sel.empty() || !cam) return;
  if (const auto sol = cam->sol_sous(p)) {
    jeu->ordre_aller(*sol);
    montrer(p, COUL_TRAJET);
  }
}

void Gestes::_clic_gauche(glm::vec2 p, bool maj) {
  if (!jeu) return;
  if (viser_mode(p)) return;
  std::vector<Unite*> sel = choisies();
  if (Unite* u = unite_sous(p, jeu->joueur(), 30.0)) {
    if (!maj) {
      jeu->selectionner(selection_au_toucher(jeu->sections().get(), u, sel));
    } else if (contient(sel, u)) {
      std::erase(sel, u);
      jeu->selectionner(sel);
    } else {
      sel.push_back(u);
      jeu->selectionner(sel);
    }
    return;
  }
  if (abandonnee_sous(p)) {
    jeu->signaler_abandon();
    return;
  }
  if (!maj) jeu->selectionner({});
}

}  // namespace jeu
