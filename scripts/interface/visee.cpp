#include "scripts/interface/visee.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "moteur/scene/camera.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/gestes.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/genie.h"

namespace jeu {

namespace {

std::size_t rang(Attente a) { return static_cast<std::size_t>(a); }

// Le sol sous le point touché.
std::optional<glm::vec3> sol(const Gestes& g, glm::vec2 p) { return g.cam ? g.cam->sol_sous(p) : std::nullopt; }

// L'ennemi vu sous le point.
Unite* ennemi(Gestes& g, glm::vec2 p) { return g.unite_sous(p, 1 - g.jeu->joueur(), 44.0); }

// L'ennemi vu sous le point, sinon le sol.
std::optional<glm::vec3> point_ou_ennemi(Gestes& g, glm::vec2 p) {
  Unite* e = ennemi(g, p);
  return e ? std::optional<glm::vec3>(e->position()) : sol(g, p);
}

// Le champ de mines du Semeur : les robots soumettent l'ordre.
void servir_mines(Gestes& g, glm::vec2 p) {
  if (Robots* r = g.jeu->robots().get()) r->viser(sol(g, p));
  g.montrer(p, Gestes::COUL_ZONE);
}

// Le point ou l'ennemi dessous, vers un ordre du genre donné pour ses unités : l'attente se ferme au
// toucher, l'ordre part au pas suivant ; sans point, `sans_point`. L'anneau d'attaque, dans tous les cas.
void servir_point(Gestes& g, glm::vec2 p, Attente a, Ordre::Genre genre, const std::vector<Unite*>& unites,
                  void (*sans_point)(Principal&)) {
  Principal& j = *g.jeu;
  const std::optional<glm::vec3> point = point_ou_ennemi(g, p);
  j.couper_attente(a);
  if (point) {
    Ordre o;
    o.genre = genre;
    o.camp = j.joueur();
    for (Unite* u : unites) o.unites.emplace_back(u);
    o.points = {*point};
    j.soumettre(std::move(o));
  } else if (sans_point) {
    sans_point(j);
  }
  g.montrer(p, Gestes::COUL_ATTAQUE);
}

// L'appui du secteur voisin : comme pour l'artillerie ; sans point, l'appui le dit.
void servir_appui_voisin(Gestes& g, glm::vec2 p) {
  servir_point(g, p, Attente::appui_voisin, Ordre::Genre::appui_voisin, {}, [](Principal& j) {
    if (AppuiHorsCarte* a = j.appui().get()) a->viser(std::nullopt);
  });
}

// Le tir des pièces choisies au toucher : l'ordre les nomme, il se rejoue sans la sélection.
void servir_artillerie(Gestes& g, glm::vec2 p) {
  Artillerie* a = g.jeu->artillerie().get();
  servir_point(g, p, Attente::artillerie, Ordre::Genre::tir_artillerie,
               a ? a->artillerie_selection() : std::vector<Unite*>{}, nullptr);
}

// L'ouvrage du génie : le chantier part par la porte des ordres.
void servir_genie(Gestes& g, glm::vec2 p) {
  if (Genie* gen = g.jeu->genie().get()) gen->viser(sol(g, p));
  g.montrer(p, Gestes::COUL_ZONE);
}

// La mission de section, sur le point ou sur l'ennemi dessous.
void servir_mission(Gestes& g, glm::vec2 p) {
  Unite* e = ennemi(g, p);
  g.jeu->mission_sur(sol(g, p), e);
  g.montrer(p, e ? Gestes::COUL_ATTAQUE : Gestes::COUL_ZONE);
}

// Les actions de la barre : l'ordre de la barre pour la sélection du moment.
void servir_barre(Gestes& g, glm::vec2 p, Attente a, ActionBarre action, const moteur::Couleur& anneau) {
  g.jeu->couper_attente(a);
  if (BarreActions* b = barre_actions_de(g.jeu.get())) b->_soumettre(action, sol(g, p));
  g.montrer(p, anneau);
}

void servir_designation(Gestes& g, glm::vec2 p) {
  servir_barre(g, p, Attente::designation, ActionBarre::designer, Gestes::COUL_ATTAQUE);
}
void servir_orbite(Gestes& g, glm::vec2 p) {
  servir_barre(g, p, Attente::orbite, ActionBarre::orbiter, Gestes::COUL_TRAJET);
}
void servir_rodeuse(Gestes& g, glm::vec2 p) {
  servir_barre(g, p, Attente::rodeuse, ActionBarre::rodeuse, Gestes::COUL_ATTAQUE);
}

// Le tir explicite : le civil sous le point (ou rien), sans anneau.
void servir_tir(Gestes& g, glm::vec2 p) {
  Principal& j = *g.jeu;
  j.couper_attente(Attente::tir);
  CibleCivileLue cible;
  if (const Civils* civils = j.civils().get(); civils && g.cam)
    if (const moteur::Camera3D* camera = g.cam->camera) cible = civils->civil_sous(p, *camera, 44.0);
  if (BarreActions* b = barre_actions_de(&j)) b->_soumettre(ActionBarre::tir, std::nullopt, &cible);
}

// L'appui de précision : l'ennemi repéré sous le point, ou rien ; l'appui part au pas suivant.
void servir_appui(Gestes& g, glm::vec2 p) {
  Principal& j = *g.jeu;
  Ordre o;
  o.genre = Ordre::Genre::capacite;
  o.camp = j.joueur();
  o.capacite = CapaciteFaction::appui;
  o.cible = ennemi(g, p);
  j.couper_attente(Attente::appui);
  j.soumettre(std::move(o));
}

}  // namespace

// Ce que ferme l'arme d'une désignation ou d'une orbite : tout ce qui vise pour la barre et l'artillerie.
constexpr unsigned COUPE_BARRE = Visee::bit(Attente::rodeuse) | Visee::bit(Attente::tir) |
                                 Visee::bit(Attente::designation) | Visee::bit(Attente::orbite) |
                                 Visee::bit(Attente::appui) | Visee::bit(Attente::artillerie);
// La munition rôdeuse, le tir explicite et l'appui de précision se ferment l'un l'autre.
constexpr unsigned COUPE_FRAPPES = Visee::bit(Attente::rodeuse) | Visee::bit(Attente::tir) | Visee::bit(Attente::appui);

const std::array<Visee::Action, NB_ATTENTES> Visee::ACTIONS = {{
    {Attente::mines, servir_mines},
    {Attente::appui_voisin, servir_appui_voisin},
    {Attente::artillerie, servir_artillerie, COUPE_FRAPPES},
    {Attente::genie, servir_genie},
    {Attente::mission, servir_mission},
    {Attente::designation, servir_designation, COUPE_BARRE},
    {Attente::orbite, servir_orbite, COUPE_BARRE},
    {Attente::rodeuse, servir_rodeuse, COUPE_FRAPPES},
    {Attente::tir, servir_tir, COUPE_FRAPPES},
    {Attente::appui, servir_appui, COUPE_FRAPPES},
}};

bool Visee::attend(Attente a) const { return _ouvertes[rang(a)]; }

const std::string& Visee::precision(Attente a) const { return _precisions[rang(a)]; }

void Visee::armer(Attente a, const std::string& precision) {
  for (const Action& x : ACTIONS)
    if (x.cle == a)
      for (std::size_t k = 0; k < NB_ATTENTES; ++k)
        if (x.coupe & (1u << k)) couper(static_cast<Attente>(k));
  ouvrir(a, precision);
}

void Visee::ouvrir(Attente a, const std::string& precision) {
  _ouvertes[rang(a)] = true;
  _precisions[rang(a)] = precision;
}

void Visee::couper(Attente a) {
  _ouvertes[rang(a)] = false;
  _precisions[rang(a)].clear();
}

std::optional<Attente> Visee::premiere() const {
  for (const Action& x : ACTIONS)
    if (attend(x.cle)) return x.cle;
  return std::nullopt;
}

bool Visee::servir(Gestes& g, glm::vec2 ecran) {
  const std::optional<Attente> a = premiere();
  if (!a || !g.jeu) return false;
  for (const Action& x : ACTIONS)
    if (x.cle == *a) x.servir(g, ecran);
  // L'action s'est fermée d'elle-même ; sinon, elle le fait ici, pour ne pas reprendre le suivant.
  couper(*a);
  return true;
}

}  // namespace jeu
