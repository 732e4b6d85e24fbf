#include "scripts/appui/aiguille.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/ui/controles.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/pilotage.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

using moteur::Controle;

const std::map<std::string, Aiguille::Charge> Aiguille::CHARGES = {
    {"creuse", {"Charge creuse", 560.0, 4.0, "canon", "blindés"}},
    {"eclats", {"Éclats", 300.0, 12.0, "obus", "infanterie, camions"}},
    {"thermo", {"Thermobarique", 380.0, 14.0, "obus", "bâtiments, tranchées"}},
};
const std::array<std::string, 3> Aiguille::AIDES = {"Débutant", "Confirmé", "Expert"};

Aiguille::Aiguille() : ComposantBataille("Aiguille") {
  // Tourne aussi pendant la pause : la caméra, la liaison perdue et les textes de la vue.
  regler_mode(moteur::ModeTraitement::toujours);
}
Aiguille::~Aiguille() = default;

double Aiguille::verrou_portee() const { return jeu && jeu->config().carte.grand ? 1200.0 : 600.0; }

double Aiguille::plancher(int aide, bool sur_bois) {
  if (aide <= 0) return sur_bois ? Terrain::HAUT_ARBRES + 2.0 : 3.0;
  return aide == 1 ? 1.5 : 0.3;
}

double Aiguille::longueur_bobine(const std::string& b, bool grande_carte) {
  const double l = b == "courte" ? 2000.0 : 4000.0;
  return grande_carte ? l * 5.0 : l;
}
double Aiguille::longueur_bobine_bataille(const std::string& b) const {
  return longueur_bobine(b, jeu && jeu->config().carte.grand);
}

double Aiguille::_hash01(std::int64_t a, std::int64_t b) {
  // Produits et ou-exclusif en 64 bits signés avec débordement (fait en non signés, bien défini).
  const auto x = static_cast<std::uint64_t>(a) * 73856093ull;
  const auto y = static_cast<std::uint64_t>(b) * 19349663ull;
  const auto h = static_cast<std::int64_t>(x ^ y);
  // |INT64_MIN| ne tient pas : son reste est pris sur la valeur non signée.
  const std::uint64_t m = h < 0 ? (0ull - static_cast<std::uint64_t>(h)) : static_cast<std::uint64_t>(h);
  return static_cast<double>(m % 1000ull) / 1000.0;
}

double Aiguille::degats_charge(const std::string& charge, const std::string& b) {
  auto it = CHARGES.find(charge);
  const double d = it == CHARGES.end() ? CHARGES.at("creuse").degats : it->second.degats;
  return b == "longue" ? d * 0.7 : d;
}

std::string Aiguille::description(const std::string& charge, const std::string& b, bool grande_carte) {
  auto it = CHARGES.find(charge);
  const Charge& c = it == CHARGES.end() ? CHARGES.at("creuse") : it->second;
  return moteur::formater(
      "%s (%s) : %d de dégâts%s · fil %d km · batterie %d min · impossible à brouiller ; le fil peut "
      "s'accrocher et casser, et il reste au sol.",
      c.nom, c.note, static_cast<int>(std::lround(degats_charge(charge, b))),
      b == "longue" ? " (−30 % : bobine longue)" : "",
      static_cast<int>(longueur_bobine(b, grande_carte) / 1000.0), static_cast<int>(BATTERIE / 60.0));
}

std::string Aiguille::marque(const Unite& u, std::string_view cle) {
  for (const std::string& e : u.etiquettes)
    if (e.size() > cle.size() && e.compare(0, cle.size(), cle) == 0) return e.substr(cle.size());
  return {};
}

int Aiguille::numero(const Unite& u) {
  // Le nom que la fabrique de la bataille donne finit par le compteur des unités, jamais redonné.
  const std::string& n = static_cast<const moteur::Noeud&>(u).nom();
  const auto p = n.find_last_of('_');
  if (p != std::string::npos && p + 1 < n.size()) {
    char* fin = nullptr;
    const long v = std::strtol(n.c_str() + p + 1, &fin, 10);
    if (fin && *fin == '\0') return static_cast<int>(v);
  }
  return static_cast<int>(u.id() & 0x7fffffff);
}

// --- Démarrage et équipe ---

void Aiguille::preparer() {
  if (!jeu) return;
  for (Unite* u : jeu->liste_unites())
    if (u->vivant && u->type == "pilotes") u->aiguilles = PAR_EQUIPE;
  _construire_vue();
  if (auto* h = dynamic_cast<HoteAiguille*>(jeu->trouver("HoteAiguille"))) h->brancher(*this);
  // L'entrée du pilotage est relevée avant chaque pas, hors de lui, une fois par pas.
  if (moteur::Arbre* a = arbre(); a && _releve == 0) _releve = a->avant_tic.connecter(this, &Aiguille::relever);
}

Unite* Aiguille::equipe_choisie() {
  if (!jeu) return nullptr;
  for (const auto& l : jeu->selection())
    if (Unite* u = l.get(); u && u->vivant && u->type == "pilotes") return u;
  return nullptr;
}

bool Aiguille::decoller(Unite* eq) {
  if (!jeu) return false;
  if (!eq) eq = equipe_choisie();
  // Le panneau se ferme, même quand le lancement est refusé.
  if (Controle* pp = preparation.get()) pp->cacher();
  if (!eq || !eq->vivant || eq->aiguilles <= 0 || actif) return false;
  if (Unite* d = drone.get(); d && d->vivant) return false;
  eq->aiguilles -= 1;
  equipe = eq;
  const glm::vec3 depart = eq->position() + glm::vec3(0.0f, 2.5f, 0.0f);
  Unite* d = jeu->_nouvelle("aiguille", eq->camp, depart, eq->lacet);
  if (!d) return false;
  // Le démarrage d'un engin aérien l'élève à sa hauteur de croisière : le drone part d'ici.
  d->regler_position(depart);
  d->lacet = eq->lacet;
  d->charge_aiguille = choix.charge;
  d->etiqueter(std::string(MARQUE_BOBINE) + choix.bobine);
  d->etiqueter(std::string(MARQUE_CAMERA) + choix.camera);
  drone = d;
  lacet = eq->lacet;
  vel = glm::vec3(0.0f);
  batterie = BATTERIE;
  pose = false;
  verrou = nullptr;
  plongee = false;
  bobine = longueur_bobine_bataille(choix.bobine);
  fil_utilise = 0.0;
  tension = 0.0;
  fil_points = {eq->position()};
  _cumul_fil = 0.0;
  _passages.clear();
  ++vols;
  entrer();
  _annoncer(Annonce::aiguille_en_vol, CHARGES.at(choix.charge).nom, static_cast<int>(bobine / 1000.0));
  return true;
}

bool Aiguille::decoller(Unite* eq, const Choix& c) {
  choix = c;
  return decoller(eq);
}

void Aiguille::demander_decollage() {
  if (Controle* pp = preparation.get()) pp->cacher();
  if (!jeu) return;
  Unite* eq = equipe_preparee.get();
  if (!eq) eq = equipe_choisie();
  // Un décollage impossible est dit : le panneau se ferme, le joueur sait pourquoi rien ne vole.
  const std::optional<Annonce> motif = !eq                               ? Annonce::aiguille_sans_equipe
                                       : !eq->vivant                     ? Annonce::aiguille_pilotes_hors_de_combat
                                       : eq->aiguilles <= 0              ? Annonce::aiguille_equipe_sans_drone
                                       : actif || (drone && drone->vivant) ? Annonce::aiguille_deja_en_vol
                                                                           : std::optional<Annonce>();
  if (motif) {
    _annoncer(*motif);
    return;
  }
  Ordre o;
  o.genre = Ordre::Genre::decoller_aiguille;
  o.camp = eq->camp;
  o.unites.emplace_back(eq);
  o.choix = choix;
  // Le pas qui le joue fait voler le drone : son relevé d'avant le pas part pour lui.
  _vol_demande = eq;
  jeu->soumettre(std::move(o));
}

bool Aiguille::reprendre() {
  Unite* d = drone.get();
  if (actif || !d || !d->vivant) return false;
  entrer();
  return true;
}

void Aiguille::entrer() {
  if (!jeu) return;
  actif = true;
  moteur::Arbre* a = arbre();
  PortePilotage* porte = a ? PortePilotage::de(*a) : nullptr;
  _pointeur_connu = porte != nullptr;
  _pointeur_avant = porte && porte->pointeur_capture();
  if (!camera) {
    auto c = std::make_unique<moteur::Camera3D>("CameraAiguille");
    c->fov = static_cast<float>(FOV);
    c->proche = 0.05f;
    camera = jeu->ajouter(std::move(c));
  }
  camera->loin = jeu->config().carte.grand ? 9000.0f : 3000.0f;
  // Champ plus large que celui de la caméra de commandement : chaque chose y paraît plus petite à la même
  // distance, le relief, les bois et le décor passent d'autant plus tôt à leurs niveaux grossiers.
  if (CameraCommandement* c = jeu->cam().get(); c && c->camera)
    camera->echelle_detail = std::tan(glm::radians(camera->fov * 0.5f)) / std::tan(glm::radians(c->camera->fov * 0.5f));
  camera->regler_courante();
  if (Unite* d = drone.get())
    if (RolePresentation* pr = d->presentation(); pr && pr->modele)
      if (auto* r = pr->modele->racine.get()) r->regler_visible(false);
  // La caméra de commandement ne bouge plus et n'écoute plus.
  if (CameraCommandement* c = jeu->cam().get()) {
    c->regler_entree_active(false);
    c->regler_traitement(false);
  }
  entrees.tactile = moteur::appareil_mobile() || jeu->config().tactile;
  if (porte && !moteur::appareil_mobile()) porte->capturer_pointeur(true);
  coupure = 0.0;
  // Le HUD de la bataille caché, ses gestes coupés (par l'interface), celui de la vue montré.
  _tactile_vu = entrees.tactile;
  _montrer_vue(true);
  placer_camera();
  _t_hud = 0.0;
  maj_hud();
}

void Aiguille::sortir() {
  if (!actif) return;
  actif = false;
  ++sorties;
  moteur::Arbre* a = arbre();
  if (PortePilotage* porte = a ? PortePilotage::de(*a) : nullptr)
    porte->capturer_pointeur(false);  // capturé avant l'ouverture ou non, le pointeur revient visible
  if (jeu) {
    if (CameraCommandement* c = jeu->cam().get()) {
      if (c->camera) c->camera->regler_courante();
      c->regler_entree_active(true);
      c->regler_traitement(true);
    }
  }
  _montrer_vue(false);
  if (Unite* d = drone.get(); d && d->vivant) {
    if (RolePresentation* pr = d->presentation(); pr && pr->modele)
      if (auto* r = pr->modele->racine.get()) r->regler_visible(true);
    if (!pose) _poser();
    if (jeu && jeu->cam()) jeu->cam()->centrer_sur(d->position());
  }
  entrees.doigts.clear();
  entrees.manches = {glm::vec2(0.0f), glm::vec2(0.0f)};
}

void Aiguille::aide_suivante() {
  aide = (aide + 1) % 3;
  maj_hud();
}

// --- Perte ---

void Aiguille::_couper(const std::string& r) {
  raison = r;
  coupure = COUPURE;
  ++changements_hud;
}

void Aiguille::_perdre() {
  if (fil_points.size() >= 2) _laisser_fil();
  if (Unite* d = drone.get()) {
    if (d->vivant) d->retirer();
    if (jeu) jeu->oublier_unite(d);
    d->liberer();
  }
  drone = nullptr;
  verrou = nullptr;
  plongee = false;
  pose = false;
  if (!actif) coupure = 0.0;
}

// --- Pas et image ---

void Aiguille::tic(double dt) {
  if (!jeu) return;
  _fils_au_sol(dt);
  Unite* d = drone.get();
  // La bataille finie, la vue se ferme : l'écran de fin n'est plus caché et le drone se pose (abattu
  // sans avoir encore été compté perdu, il l'est d'abord).
  if (actif && jeu->fini()) {
    if (coupure <= 0.0 && (!d || !d->vivant)) _perdre();
    coupure = 0.0;
    sortir();
    d = drone.get();
  }
  if (!actif) {
    // Posé et abattu (ou retiré) vue fermée : le drone est perdu, son fil reste au sol.
    if (pose && (!d || !d->vivant)) {
      _perdre();
      return;
    }
    if (d && d->vivant && pose) {
      batterie -= EMBUSCADE_USURE * dt;
      if (batterie <= 0.0) {
        _perdre();
      } else if (_controle_vehicules(dt)) {
        Unite* eq = equipe.get();
        if (eq && eq->camp == jeu->joueur())
          _annoncer(Annonce::aiguille_posee_perdue);
        _perdre();
      }
    }
    return;
  }
  if (coupure > 0.0) return;
  if (!d || !d->vivant) {
    _couper("Aiguille abattue");
    _perdre();
    return;
  }
  if (Unite* eq = equipe.get(); !eq || !eq->vivant) {
    _couper("Pilotes hors de combat : le drone tombe");
    _perdre();
    return;
  }
  _vol(dt);
}

void Aiguille::traiter(double delta) {
  moteur::Arbre* a = arbre();
  _ajuster_vue();
  if (!a || !actif) return;
  // La disposition tactile vient au premier toucher : l'interface replace alors la minicarte.
  if (entrees.tactile != _tactile_vu) {
    _tactile_vu = entrees.tactile;
    vue_changee(true);
  }
  if (vue) {
    vue->redessiner();
    // L'écran de la liaison perdue cache tout, la minicarte comprise.
    if (auto* r = dynamic_cast<Controle*>(vue->trouver("RadarAiguille"))) r->regler_visible(coupure <= 0.0);
  }
  const double reel = std::max(0.001, delta / std::max(1e-9, a->echelle_temps()));
  if (coupure > 0.0) {
    coupure -= reel;
    if (coupure <= 0.0) {
      coupure = 0.0;
      sortir();
    }
    return;
  }
  placer_camera();
  _t_hud -= reel;
  if (_t_hud <= 0.0) {
    _t_hud = 0.25;
    maj_hud();
  }
}

void Aiguille::placer_camera() {
  moteur::Camera3D* c = camera.get();
  Unite* d = drone.get();
  if (!c || !d || !jeu) return;
  c->regler_position(d->position() + glm::vec3(0.0f, 0.1f, 0.0f));
  c->regler_rotation({static_cast<float>(tangage), static_cast<float>(lacet), 0.0f});
  if (marque(*d, MARQUE_CAMERA) == "thermique") {
    if (!thermique) {
      // Une copie de l'environnement de la bataille, en gris contrasté, sans brouillard.
      auto t = std::make_shared<moteur::Environnement>();
      if (auto* m = dynamic_cast<moteur::EnvironnementMonde*>(jeu->trouver("Monde")); m && m->environnement) {
        const moteur::Environnement& s = *m->environnement;
        t->ciel_haut = s.ciel_haut;
        t->ciel_horizon = s.ciel_horizon;
        t->sol_horizon = s.sol_horizon;
        t->sol_bas = s.sol_bas;
        t->energie_ambiante = s.energie_ambiante;
        t->lueur = s.lueur;
        t->intensite_lueur = s.intensite_lueur;
        t->seuil_lueur = s.seuil_lueur;
        t->tonalite_filmique = s.tonalite_filmique;
        t->exposition = s.exposition;
      }
      t->brouillard = false;
      t->ajustement = true;
      t->saturation = 0.0f;
      t->contraste = 1.35f;
      t->luminosite = 0.9f;
      thermique = t;
    }
    c->environnement = thermique;
  } else {
    c->environnement = nullptr;
  }
}

std::optional<glm::vec2> Aiguille::projeter(const glm::vec3& p) const {
  if (projection) return projection(p);
  const moteur::Camera3D* c = camera.get();
  if (!c || c->derriere(p)) return std::nullopt;
  return c->projeter(p);
}

}  // namespace jeu
