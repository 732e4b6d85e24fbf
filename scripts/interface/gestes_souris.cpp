// Gestes à la souris et au clavier : clics, double clic, rectangle de sélection, clic droit et
// trace au bouton droit, survol des drones, table des touches et groupes d'unités 1 à 9.
#include <algorithm>

#include "moteur/base/contient.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/anneau_appui.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"

namespace jeu {

using moteur::contient;

namespace {

double distance(glm::vec2 a, glm::vec2 b) { return glm::length(a - b); }

moteur::Rect2D rect_entre(glm::vec2 a, glm::vec2 b) {
  const glm::vec2 m = glm::min(a, b);
  return {m, glm::max(a, b) - m};
}

// Touches du pavé numérique 1 à 9 (touches logiques).
constexpr std::int32_t PAVE_1 = moteur::touche::depuis_scan(89);

// Bords de l'écran : par l'interface (message et minicarte), sinon sur la caméra même.
void basculer_bords(Interface* hud, CameraCommandement* cam) {
  if (hud)
    hud->basculer_bords();
  else if (cam)
    cam->regler_bords(!cam->bord_actif);
}

}  // namespace

bool Gestes::_zone_forcee_tenue(const moteur::Evenement& e) const {
  return e.mod.alt || (arbre() && arbre()->entree().physique_enfoncee(moteur::physique::T));
}

void Gestes::_bouton(const moteur::Evenement& e) {
  const glm::vec2 p = e.position;
  if (e.bouton == moteur::BOUTON_GAUCHE) {
    if (e.enfonce) {
      _g_appui = true;
      _g_depart = p;
      _g_rect = false;
      if (e.double_clic) {
        // Sa relâche ne fera rien.
        _double_clic(p);
        _g_appui = false;
      }
      return;
    }
    // Une relâche dont l'appui a été pris par l'interface ne fait rien.
    if (!_g_appui) return;
    _g_appui = false;
    if (_g_rect) {
      _g_rect = false;
      _selection_rectangle(rect_entre(_g_depart, p), e.mod.maj);
      if (retour) retour->rectangle({}, false);
    } else {
      _clic_gauche(p, e.mod.maj);
    }
  } else if (e.bouton == moteur::BOUTON_DROIT) {
    if (e.enfonce) {
      _d_appui = true;
      _d_depart = _d_dernier = p;
      _d_trace = _d_pan = false;
      points = {p};
      _depart_unite = nullptr;
      _bouge = 0.0;
      return;
    }
    if (!_d_appui) return;
    _d_appui = false;
    if (_d_trace) {
      _force_zone = _zone_forcee_tenue(e);
      _fin_trace();
      _force_zone = false;
    } else if (!_d_pan) {
      _clic_droit(p);
    }
    _d_trace = _d_pan = false;
  }
}

void Gestes::_mouvement(const moteur::Evenement& e) {
  const glm::vec2 p = e.position;
  _survol(p, instant(e));
  if (_g_appui) {
    if (!_g_rect && distance(p, _g_depart) > SEUIL_RECT) _g_rect = true;
    if (_g_rect && retour) retour->rectangle(rect_entre(_g_depart, p), true);
  }
  if (_d_appui) {
    _bouge = std::max(_bouge, distance(p, _d_depart));
    if (!_d_trace && !_d_pan && _bouge > SEUIL_DROIT) {
      // Sans sélection, le bouton droit fait glisser la vue, même parti d'une unité.
      if (choisies().empty()) {
        _d_pan = true;
      } else {
        _d_trace = true;
        _commencer_trace(true);
      }
    }
    if (_d_pan && cam) cam->glisser(_d_dernier, p, e.instant_us);
    if (_d_trace) {
      _ajouter_point(p);
      _colorer(_zone_forcee_tenue(e) || est_ferme(points) ? COUL_ZONE : COUL_TRAJET);
    }
    _d_dernier = p;
  }
}

void Gestes::_double_clic(glm::vec2 p) {
  if (!jeu) return;
  if (Unite* u = unite_sous(p, jeu->joueur(), 30.0)) {
    jeu->selectionner(meme_type(*u));
    if (cam) cam->centrer_sur(u->position());
  }
}

void Gestes::_selection_rectangle(moteur::Rect2D r, bool maj) {
  if (!jeu) return;
  std::vector<Unite*> liste = maj ? choisies() : std::vector<Unite*>{};
  // Le rectangle grandi de 6 px de chaque côté.
  r.position -= glm::vec2(6.0f);
  r.taille += glm::vec2(12.0f);
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->abandonnee || u->camp != jeu->joueur() || contient(liste, u)) continue;
    const auto p = position_ecran(*u);
    if (p && r.contient(*p)) liste.push_back(u);
  }
  jeu->selectionner(liste);
}

void Gestes::_clic_droit(glm::vec2 p) {
  if (!jeu) return;
  if (viser_mode(p)) return;
  // Le bouton droit ne choisit jamais : sans sélection, rien.
  if (choisies().empty()) return;
  if (Unite* ennemi = unite_sous(p, 1 - jeu->joueur(), 34.0)) {
    jeu->ordre_attaquer(ennemi);
    montrer(p, COUL_ATTAQUE);
    return;
  }
  if (_depannage(p)) return;
  if (!cam) return;
  if (const auto sol = cam->sol_sous(p)) {
    jeu->ordre_aller(*sol);
    montrer(p, COUL_TRAJET);
  }
}

// --- Survol des drones ---

void Gestes::_survol(glm::vec2 p, double t) {
  if (!jeu) return;
  Unite* meilleur = nullptr;
  double d_min = 0.0;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || !u->aerien || !u->commandable() || u->camp != jeu->joueur()) continue;
    const auto q = position_ecran(*u);
    if (!q) continue;
    const double d = distance(*q, p);
    if (d <= 1.3 * zone_toucher(*u, 30.0) && (!meilleur || d < d_min)) {
      meilleur = u;
      d_min = d;
    }
  }
  if (meilleur != drone_survole.get()) {
    _lacher_survol();
    // Survolé, le drone ralentit : il se clique mieux. Son allure est celle de la simulation : le
    // survol passe par un ordre.
    if (meilleur) {
      _ordre_survol(*meilleur, true);
      drone_survole = meilleur;
    }
  }
  _survol_jusqu = t + SURVOL;
}

void Gestes::_lacher_survol() {
  if (Unite* d = drone_survole.get()) _ordre_survol(*d, false);
  drone_survole = nullptr;
}

void Gestes::_ordre_survol(Unite& d, bool oui) {
  if (!jeu) return;
  Ordre o;
  o.genre = Ordre::Genre::survol;
  o.camp = d.camp;
  o.unites = {moteur::Lien<Unite>(&d)};
  o.oui = oui;
  jeu->soumettre(std::move(o));
}

// --- Clavier ---

void Gestes::_touche(const moteur::Evenement& e) {
  namespace tc = moteur::touche;
  namespace ph = moteur::physique;
  if (!jeu) return;
  const std::int32_t k = e.touche;
  const bool ctrl = e.mod.ctrl;
  // Chiffres : la rangée du haut par sa position (les dispositions qui demandent Maj pour les
  // chiffres marchent aussi), le pavé par la touche.
  int chiffre = 0;
  if (e.touche_physique >= ph::N1 && e.touche_physique <= ph::N9) chiffre = e.touche_physique - ph::N1 + 1;
  else if (k >= PAVE_1 && k < PAVE_1 + 9) chiffre = k - PAVE_1 + 1;
  if (chiffre > 0) {
    if (ctrl) ranger_groupe(chiffre);
    else rappeler_groupe(chiffre, e.mod.maj, instant(e));
    return;
  }
  switch (k) {
    case tc::ECHAP:
      jeu->selectionner({});
      return;
    case tc::ESPACE:
    case tc::P:
      jeu->basculer_pause();
      return;
    case tc::TAB:
      jeu->drone_suivant();
      return;
    case tc::A:
      if (ctrl) {
        std::vector<Unite*> toutes;
        for (Unite* u : jeu->liste_unites())
          if (u->vivant && !u->abandonnee && u->camp == jeu->joueur()) toutes.push_back(u);
        jeu->selectionner(toutes);
      }
      return;
    default:
      break;
  }
  // Les lettres des consignes ne valent pas avec Ctrl.
  if (ctrl) return;
  switch (k) {
    case tc::H: jeu->consigne_tenir(); break;
    case tc::G: jeu->consigne_patrouiller(); break;
    case tc::C: jeu->consigne_escorter(); break;
    case tc::R: jeu->consigne_repli(); break;
    case tc::F: jeu->ordre_retrancher(); break;
    case tc::O:
      if (Interface* i = jeu->interface().get(); i && i->barre_actions) i->barre_actions->demander_orbite();
      break;
    case tc::B: basculer_bords(jeu->interface().get(), cam.get()); break;
    default: break;
  }
}

// --- Groupes ---

void Gestes::ranger_groupe(int chiffre) {
  if (!jeu) return;
  const std::vector<Unite*> sel = choisies();
  auto& g = groupes[chiffre];
  g.assign(sel.begin(), sel.end());
  if (jeu->interface())
    jeu->interface()->message(moteur::formater("Groupe %d : %d unité(s)", chiffre, static_cast<int>(sel.size())),
                            {0.8f, 0.9f, 1.0f});
}

void Gestes::rappeler_groupe(int chiffre, bool ajouter, double t) {
  if (!jeu) return;
  std::vector<Unite*> membres;
  if (auto it = groupes.find(chiffre); it != groupes.end())
    for (Unite* u : unites_de(it->second))
      if (u->vivant) membres.push_back(u);
  if (membres.empty()) return;
  std::vector<Unite*> liste = ajouter ? choisies() : std::vector<Unite*>{};
  for (Unite* u : membres)
    if (!contient(liste, u)) liste.push_back(u);
  jeu->selectionner(liste);
  // Le même chiffre deux fois de suite : la caméra va sur le groupe.
  if (chiffre == _dernier_rappel && t - _dernier_rappel_t < DOUBLE_TAP && cam) {
    glm::vec3 c{0.0f};
    for (Unite* u : membres) c += u->position();
    cam->centrer_sur(c / static_cast<float>(membres.size()));
  }
  _dernier_rappel = chiffre;
  _dernier_rappel_t = t;
}

}  // namespace jeu
