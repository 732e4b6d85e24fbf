// Missions des sections : tenir, embusquer, escorter, et attaquer, reconnaître ou se replier par bonds
// de deux groupes qui se couvrent tour à tour ; le suivi tourne toutes les 0,5 s.
#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/noyau/temps.h"
#include "moteur//donnees/texte.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

constexpr double RAYON_MENACE = 700.0;
constexpr double DISTANCE_CONTACT = 500.0;
constexpr double TOLERANCE_ARRIVEE = 30.0;
constexpr double ARRET = 25.0;
constexpr double PAS_MIN = 12.0;

double sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

bool a_pied(const Section& s) { return s.genre == "section" || s.genre == "eclaireurs"; }

bool est_mission(const std::string& cle) {
  for (const auto& [k, nom] : Sections::NOMS_MISSIONS)
    if (k == cle) return true;
  return false;
}

std::string libelle(const std::string& cle) {
  for (const auto& [k, nom] : Sections::NOMS_MISSIONS)
    if (k == cle) return nom;
  return cle;
}

std::vector<Unite*> vivants_de(std::vector<moteur::LienTenu<Unite>>& groupe) {
  std::vector<Unite*> r;
  for (Unite* u : unites_de(groupe))
    if (u->vivant && !u->abandonnee) r.push_back(u);
  return r;
}

// Ennemi qu'une section peut voir et viser au sol.
bool ennemi_vu(const Unite& e, int camp) {
  return e.vivant && e.camp != camp && !e.aerien && e.visible_pour[static_cast<std::size_t>(camp)];
}

}  // namespace

// --- Début et fin ---

void Sections::_finir(Section& s) {
  s.mission.clear();
  s.etat.clear();
  for (Unite* u : vivants(s)) u->_tir_retenu = 0.0;
}

void Sections::annuler(const std::vector<Unite*>& unites) {
  for (Unite* u : unites)
    if (u && u->section && !u->section->mission.empty()) _finir(*u->section);
}

glm::vec3 Sections::centre(const Section& s, const std::optional<std::vector<Unite*>>& unites) const {
  const std::vector<const Unite*> v = unites ? std::vector<const Unite*>(unites->begin(), unites->end()) : vivants(s);
  glm::vec3 c(0.0f);
  for (const Unite* u : v) c += u->position();
  return v.empty() ? c : c / static_cast<float>(v.size());
}

void Sections::mission(const std::shared_ptr<Section>& s, const std::string& cle, std::optional<glm::vec3> point,
                       Unite* cible) {
  if (s) _mission(*s, cle, point, cible);
}

void Sections::_mission(Section& s, const std::string& cle, std::optional<glm::vec3> point, Unite* cible) {
  if (!est_mission(cle)) return;
  if (point && Terrain::est_aucun_point(*point)) point.reset();
  const std::vector<Unite*> v = vivants(s);
  if (v.empty()) return;
  _finir(s);
  const bool joueur = jeu && s.camp == jeu->joueur();
  if (joueur && jeu->consignes()) jeu->consignes()->effacer(v);
  for (Unite* u : v) {
    if (cle != "tenir" && u->fortif() && jeu && jeu->fortifs()) jeu->fortifs()->liberer(*u);
    if (RoleConsignes* c = u->consignes()) c->cons_libre_jusqu = -1.0;
  }
  s.mission = cle;
  s.cible = cible;
  s._avec_cible = cible != nullptr;
  s.contact.clear();
  s.declenche = -1.0;
  s.pas_bonds = 0;
  if (cle == "tenir") {
    s.but = point.value_or(centre(s));
    _tenir(s);
  } else if (cle == "attaquer" || cle == "reconnaitre") {
    s.but = cible ? cible->position() : point.value_or(centre(s));
    _lancer_bonds(s);
  } else if (cle == "replier") {
    if (point)
      s.but = *point;
    else
      s.but = jeu && jeu->logistique() ? jeu->logistique()->point_repli(s.camp) : centre(s);
    _lancer_bonds(s);
  } else if (cle == "embusquer") {
    s.but = point.value_or(centre(s));
    _embusquer(s);
  } else {  // "escorter" : la consigne d'escorte fait le travail
    s.but = centre(s);
    if (jeu && jeu->consignes()) jeu->consignes()->escorter(v);
    s.etat = "escorte";
  }
  if (joueur)
    _annoncer(Annonce::mission_donnee, s.nom, libelle(cle));
}

// --- Couverts et placement ---

glm::vec3 Sections::_menace(const Section& s, const glm::vec3& p) const {
  if (const Unite* c = s.cible.get(); c && c->vivant) return c->position();
  if (jeu) {
    const Unite* proche = nullptr;
    double d_min = RAYON_MENACE;
    for (const Unite* e : jeu->liste_unites()) {
      if (!ennemi_vu(*e, s.camp) || e->donnees->structure) continue;
      const double d = sol(e->position(), p);
      if (d < d_min) {
        d_min = d;
        proche = e;
      }
    }
    if (proche) return proche->position();
    if (jeu->logistique()) return jeu->logistique()->camp(1 - s.camp).base_pos;
  }
  return Terrain::AUCUN_POINT;
}

std::vector<glm::vec3> Sections::_couverts(const Section& s, const glm::vec3& c, double rayon, const glm::vec3& menace,
                                           int n, double ecart, double masque) const {
  if (!jeu || !jeu->terrain()) return std::vector<glm::vec3>(static_cast<std::size_t>(std::max(n, 0)), c);
  // Une position creusée ou un épaulement libres tout près valent un couvert de plus.
  const bool pied = a_pied(s);
  const Fortifications* f = jeu->fortifs().get();
  const Genie* g = jeu->genie().get();
  Terrain::FonctionBonus bonus;
  if (pied && f)
    bonus = [f](const glm::vec3& w) { return f->position_libre(w, nullptr, 5.0) ? 4.0 : 0.0; };
  else if (!pied && g)
    bonus = [g](const glm::vec3& w) { return g->epaulement_libre(w, 6.0) ? 4.0 : 0.0; };
  return jeu->terrain()->meilleurs_couverts(c, rayon, pied ? Terrain::PIED : Terrain::CHENILLES, menace, n, ecart,
                                          masque, bonus);
}

void Sections::_repartir(const std::vector<Unite*>& unites, const std::vector<glm::vec3>& points,
                         const std::string& ordre, double plafond) {
  std::vector<Unite*> u_restants = unites;
  std::vector<glm::vec3> p_restants = points;
  // Glouton : la paire unité-point la plus proche d'abord (à égalité, la première unité, puis le premier point).
  while (!u_restants.empty() && !p_restants.empty()) {
    std::size_t bu = 0, bp = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < u_restants.size(); ++i)
      for (std::size_t j = 0; j < p_restants.size(); ++j) {
        const double d = glm::distance(u_restants[i]->position(), p_restants[j]);
        if (d < best) {
          best = d;
          bu = i;
          bp = j;
        }
      }
    Unite* u = u_restants[bu];
    const glm::vec3 q = p_restants[bp];
    u_restants.erase(u_restants.begin() + static_cast<std::ptrdiff_t>(bu));
    p_restants.erase(p_restants.begin() + static_cast<std::ptrdiff_t>(bp));
    std::vector<glm::vec3> route = jeu && jeu->terrain() ? jeu->terrain()->chemin(u->position(), q, u->genre_nav)
                                                       : std::vector<glm::vec3>{q};
    u->donner_route(std::move(route), plafond);
    u->cible_ordre = nullptr;
    u->_ordre = ordre;
    if (ordre == "tenir") {
      u->poste = q;
      u->zone_centre = q;
      u->zone_rayon = 12.0;
    }
  }
}

void Sections::_tenir(Section& s) {
  const std::vector<Unite*> v = vivants(s);
  const auto pts = _couverts(s, s.but, RAYON_TENIR, _menace(s, s.but), static_cast<int>(v.size()), 16.0, 0.3);
  _repartir(v, pts, "tenir", 0.0);
  s.etat = "tenir";
}

void Sections::_embusquer(Section& s) {
  const std::vector<Unite*> v = vivants(s);
  const auto pts = _couverts(s, s.but, 50.0, _menace(s, s.but), static_cast<int>(v.size()), 14.0, 0.5);
  _repartir(v, pts, "tenir", 0.0);
  const double portee = a_pied(s) ? PORTEE_EMBUSCADE_PIED : PORTEE_EMBUSCADE_VEH;
  for (Unite* u : v) u->_tir_retenu = portee;
  s.etat = "embuscade";
}

void Sections::_tenir_sur(Section& s, const glm::vec3& p) { _mission(s, "tenir", p, nullptr); }

// --- Bonds ---

void Sections::_lancer_bonds(Section& s) {
  const std::vector<Unite*> v = vivants(s);
  std::vector<moteur::LienTenu<Unite>> a, b;
  Unite* chef = s.chef.get();
  if (chef && std::find(v.begin(), v.end(), chef) != v.end()) a.emplace_back(chef);
  for (Unite* u : v) {
    if (u == chef) continue;
    (a.size() <= b.size() ? a : b).emplace_back(u);
  }
  if (b.empty() && a.size() > 1) {
    b.push_back(a.back());
    a.pop_back();
  }
  s.groupes = {std::move(a), std::move(b)};
  s.bond = 0;
  _bond(s);
}

glm::vec3 Sections::_but_actuel(const Section& s) const {
  if (const Unite* c = s.cible.get(); c && c->vivant) {
    if (c->visible_pour[static_cast<std::size_t>(s.camp)] || !jeu) return c->position();
    return jeu->derniere_position_connue(*c, s.camp);
  }
  return s.but;
}

double Sections::_arret(const Section& s) const {
  if (s.mission != "attaquer" || !s.cible) return ARRET;
  double portee = 400.0;
  for (const Unite* u : vivants(s)) portee = std::min(portee, u->portee_tir());
  return 0.6 * portee;
}

void Sections::_bond(Section& s) {
  // Le groupe qui bouge et celui qui couvre.
  std::vector<Unite*> bouge = vivants_de(s.groupes[static_cast<std::size_t>(s.bond)]);
  std::vector<Unite*> couvre = vivants_de(s.groupes[static_cast<std::size_t>(1 - s.bond)]);
  if (bouge.empty()) std::swap(bouge, couvre);
  if (bouge.empty()) return;
  // Le pas, depuis le groupe qui couvre (ou depuis soi quand personne ne couvre).
  const glm::vec3 g = _but_actuel(s);
  const double arret = _arret(s);
  const glm::vec3 r = couvre.empty() ? centre(s, bouge) : centre(s, couvre);
  const double reste = sol(r, g) - arret;
  glm::vec3 d(g.x - r.x, 0.0f, g.z - r.z);
  const float l = glm::length(d);
  d = l > 1e-6f ? d / l : glm::vec3(0.0f);
  const double pas_max = couvre.empty() ? 0.6 * PAS_BOND : PAS_BOND;
  const double pas = std::clamp(reste, 0.0, pas_max);
  const glm::vec3 c = centre(s, bouge);
  const double reste_bouge = sol(c, g) - arret;
  // Arrivée, ou trop de bonds.
  if ((reste_bouge <= TOLERANCE_ARRIVEE && (couvre.empty() || reste <= TOLERANCE_ARRIVEE)) ||
      s.pas_bonds >= BONDS_MAX) {
    _arrivee(s);
    return;
  }
  // Le point du bond : devant le groupe qui couvre, ou depuis soi en repli ou pour un pas trop court.
  const bool repli = s.mission == "replier";
  glm::vec3 q = r + d * static_cast<float>(pas);
  if (repli || pas < PAS_MIN) {
    // Depuis soi, on va vers le but : la direction part du groupe qui bouge, sinon un groupe écarté de
    // l'axe du groupe qui couvre dépasserait le but (jusqu'au bord de la carte).
    glm::vec3 dc(g.x - c.x, 0.0f, g.z - c.z);
    const float lc = glm::length(dc);
    dc = lc > 1e-6f ? dc / lc : glm::vec3(0.0f);
    q = c + dc * static_cast<float>(std::min(PAS_BOND, std::max(reste_bouge, 0.0)));
  }
  // Les couverts autour du point ; la reconnaissance avance au pas du plus lent.
  const glm::vec3 menace = _menace(s, repli ? c : q);
  const auto pts = _couverts(s, q, 35.0, menace, static_cast<int>(bouge.size()), 14.0, 1.5);
  double plafond = 0.0;
  if (s.mission == "reconnaitre") {
    double lent = std::numeric_limits<double>::infinity();
    for (const Unite* u : bouge) lent = std::min(lent, u->donnees->vitesse);
    plafond = VITESSE_RECO * lent;
  }
  _repartir(bouge, pts, "trajet", plafond);
  // Ceux qui couvrent s'arrêtent et tiennent sur place.
  for (Unite* u : couvre) {
    u->arreter();
    u->cible_ordre = nullptr;
    u->_ordre = "tenir";
    u->poste = u->position();
    u->zone_centre = u->position();
    u->zone_rayon = 8.0;
  }
  // 11.
  s.etat = "bond";
  s.t = 0.0;
  ++s.pas_bonds;
  ++bonds_faits;
}

void Sections::_arrivee(Section& s) {
  if (s.mission == "attaquer") {
    Unite* c = s.cible.get();
    if (c && c->vivant) {
      if (jeu) Ordres::attaquer(*jeu, vivants(s), c);
      s.etat = "assaut";
    } else {
      _tenir_sur(s, centre(s));
    }
  } else if (s.mission == "reconnaitre") {
    if (jeu && s.camp == jeu->joueur())
      _annoncer(Annonce::reconnaissance_sans_contact, s.nom);
    _tenir_sur(s, s.but);
  } else {
    _tenir_sur(s, s.but);
  }
}

bool Sections::_contact(Section& s) {
  if (!jeu) return false;
  const std::vector<Unite*> v = vivants(s);
  for (const Unite* e : jeu->liste_unites()) {
    if (!ennemi_vu(*e, s.camp) || e->deguise() || e->donnees->structure) continue;
    double d = std::numeric_limits<double>::infinity();
    for (const Unite* u : v) d = std::min(d, sol(u->position(), e->position()));
    if (d > DISTANCE_CONTACT) continue;
    const int m = static_cast<int>(d);
    const std::string texte = moteur::formater("%s à %d m", e->donnees->nom, m);
    if (s.camp == jeu->joueur())
      _annoncer(Annonce::reconnaissance_contact, s.nom, e->donnees->nom, m);
    _tenir_sur(s, centre(s));
    s.contact = texte;
    s.etat = "contact";
    return true;
  }
  return false;
}

// --- Suivi ---

void Sections::_suivre(Section& s) {
  const std::vector<Unite*> v = vivants(s);
  // Rien sans vivant ni mission ; un chef tout juste perdu fige la section.
  if (v.empty() || s.mission.empty() || coordination_reduite(s)) return;
  const double temps = jeu ? jeu->temps() : 0.0;
  if (s.mission == "tenir") {
    // L'infanterie arrivée à son poste s'y retranche, une unité à la fois.
    if (s.genre != "section" || !jeu || !jeu->fortifs()) return;
    for (Unite* u : v)
      if (!u->fortif() && u->ordre() == "tenir" && u->route.empty() && std::abs(u->vitesse) < 0.5 &&
          sol(u->position(), u->poste) <= 6.0)
        jeu->fortifs()->retrancher({u});
  } else if (s.mission == "embusquer") {
    // Le premier ennemi vu à portée déclenche ; 20 s plus tard, repli.
    if (s.declenche < 0.0) {
      const double portee = v.front()->tir_retenu();
      if (!jeu) return;
      for (const Unite* e : jeu->liste_unites()) {
        if (!ennemi_vu(*e, s.camp)) continue;
        const bool proche = std::any_of(v.begin(), v.end(), [&](const Unite* u) {
          return sol(u->position(), e->position()) <= portee;
        });
        if (!proche) continue;
        s.declenche = temps;
        for (Unite* u : v) u->_tir_retenu = 0.0;
        if (s.camp == jeu->joueur())
          _annoncer(Annonce::embuscade_declenchee, s.nom);
        break;
      }
    } else if (temps - s.declenche >= DUREE_EMBUSCADE) {
      _mission(s, "replier", std::nullopt, nullptr);
    }
  } else if (s.mission == "attaquer" || s.mission == "reconnaitre" || s.mission == "replier") {
    // 4.1 L'objectif a disparu.
    if (s.mission == "attaquer" && s._avec_cible) {
      const Unite* c = s.cible.get();
      if (!c || !c->vivant) {
        if (jeu && s.camp == jeu->joueur()) {
          _annoncer(Annonce::objectif_detruit, s.nom);
          _tenir_sur(s, centre(s));
        } else {
          _finir(s);
        }
        return;
      }
    }
    // 4.2 La reconnaissance s'arrête au premier contact.
    if (s.mission == "reconnaitre" && _contact(s)) return;
    if (s.etat == "bond") {
      // 4.3 Le bond est fini quand le groupe qui bouge est arrivé (ou n'est plus).
      const std::vector<Unite*> bouge = vivants_de(s.groupes[static_cast<std::size_t>(s.bond)]);
      if (std::all_of(bouge.begin(), bouge.end(), [](const Unite* u) { return u->route.empty(); })) {
        s.etat = "pause";
        s.t = 0.0;
      }
    } else if (s.etat == "pause") {
      // 4.4 Après la pause, l'autre groupe bondit.
      s.t += PERIODE;
      if (s.t >= PAUSE_BOND - 1e-9) {
        if (!vivants_de(s.groupes[static_cast<std::size_t>(1 - s.bond)]).empty()) s.bond = 1 - s.bond;
        _bond(s);
      }
    }
    // 4.5 À l'assaut, les ordres d'attaque font le travail.
  }
  // L'escorte : la consigne d'escorte fait le travail.
}

void Sections::tic(double pas) {
  if (!jeu || jeu->fini()) return;
  _compte -= pas;
  if (!moteur::echeance(_compte, PERIODE)) return;
  // Par indice : une mission ne crée pas de fiche, mais la liste reste la seule source.
  for (std::size_t i = 0; i < liste.size(); ++i) _suivre(*liste[i]);
}

}  // namespace jeu
