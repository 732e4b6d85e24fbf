#include "scripts/combat/principal.h"
#include "scripts/modeles/effets.h"

#include <cmath>
#include <limits>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/champ/terrain_dessin.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

Principal::Principal(ConfigBataille config)
    : Noeud3D("principal"), _config(std::move(config)), _alea_presentation(std::make_shared<moteur::Aleatoire>()) {
  // La graine de la configuration (fixe tant que celui qui ouvre la bataille n'en donne pas une).
  semer(_config.graine);
  // Les faits d'un pas attendent la fin de l'image ; les autres partent tout de suite.
  evenements.dans_un_pas = [this] {
    const moteur::Arbre* a = arbre();
    return a && a->en_tic();
  };
}
Principal::~Principal() { _laisser_rejeu(); }

// Crée le composant, lui donne la racine, puis l'accroche : son propre démarrage peut lire
// les composants faits avant lui.
template <class T>
T* Principal::_composant(moteur::Lien<T>& lien) {
  auto c = std::make_unique<T>();
  c->jeu = this;
  T* p = ajouter(std::move(c));
  lien = p;
  return p;
}

moteur::Lien<const Vision> Principal::vision() const { return _vision.get(); }
moteur::Lien<const Gestes> Principal::gestes() const { return _gestes; }
moteur::Lien<const Interface> Principal::interface() const { return _interface; }
moteur::Lien<const ChampVue> Principal::champ_vue() const { return _champ_vue.get(); }
moteur::Lien<const Consignes> Principal::consignes() const { return _consignes.get(); }
moteur::Lien<const Sections> Principal::sections() const { return _sections.get(); }
moteur::Lien<const IAKostrava> Principal::ia() const { return _ia.get(); }
moteur::Lien<const Logistique> Principal::logistique() const { return _logistique.get(); }
moteur::Lien<const Civils> Principal::civils() const { return _civils.get(); }
moteur::Lien<const Fortifications> Principal::fortifs() const { return _fortifs.get(); }
moteur::Lien<const Genie> Principal::genie() const { return _genie.get(); }
moteur::Lien<const Capacites> Principal::capacites() const { return _capacites.get(); }
moteur::Lien<const Speciales> Principal::speciales() const { return _speciales.get(); }
moteur::Lien<const Artillerie> Principal::artillerie() const { return _artillerie.get(); }
moteur::Lien<const ContreBatterie> Principal::contre_batterie() const { return _contre_batterie.get(); }
moteur::Lien<const AppuiHorsCarte> Principal::appui() const { return _appui.get(); }
moteur::Lien<const GuerreElectronique> Principal::ge() const { return _ge.get(); }
moteur::Lien<const Robots> Principal::robots() const { return _robots.get(); }
moteur::Lien<const Terrain> Principal::terrain() const { return _terrain.get(); }
moteur::Lien<const Aiguille> Principal::aiguille() const { return _aiguille.get(); }
moteur::Lien<const Campagne> Principal::campagne() const { return _campagne.get(); }

void Principal::brancher(moteur::Lien<Terrain> c) { _terrain = std::move(c); }
void Principal::brancher(moteur::Lien<CameraCommandement> c) { _cam = std::move(c); }
void Principal::brancher(moteur::Lien<moteur::LumiereSoleil> c) { _soleil = std::move(c); }
void Principal::brancher(moteur::Lien<Effets> c) { _effets = std::move(c); }
void Principal::brancher(moteur::Lien<Vision> c) { _vision = std::move(c); }
void Principal::brancher(moteur::Lien<ChampVue> c) { _champ_vue = std::move(c); }
void Principal::brancher(moteur::Lien<Consignes> c) { _consignes = std::move(c); }
void Principal::brancher(moteur::Lien<Sections> c) { _sections = std::move(c); }
void Principal::brancher(moteur::Lien<IAKostrava> c) { _ia = std::move(c); }
void Principal::brancher(moteur::Lien<Gestes> c) { _gestes = std::move(c); }
void Principal::brancher(moteur::Lien<Interface> c) { _interface = std::move(c); }
void Principal::brancher(moteur::Lien<Visee> v, PorteAttentes& porte) {
  _visee = std::move(v);
  _porte_attentes = &porte;
}

void Principal::brancher(moteur::Lien<PorteSelection> s) { _porte_selection = std::move(s); }

const std::vector<moteur::Lien<Unite>>& Principal::_liens_selection() const {
  static const std::vector<moteur::Lien<Unite>> aucune;
  const PorteSelection* s = _porte_selection.get();
  return s ? s->unites() : aucune;
}

const std::vector<moteur::Lien<Unite>>& Principal::selection() { return _liens_selection(); }
LiensLus Principal::selection() const { return LiensLus(_liens_selection()); }

bool Principal::choisie(const Unite& u) const {
  const PorteSelection* s = _porte_selection.get();
  return s && s->contient(u);
}

const std::string& Principal::mode_mission() const {
  static const std::string aucune;
  const PorteAttentes* p = attentes();
  return p ? p->precision(Attente::mission) : aucune;
}

const std::string& Principal::mode_consigne() const {
  static const std::string aucune;
  const PorteAttentes* p = attentes();
  return p ? p->consigne() : aucune;
}
void Principal::brancher(moteur::Lien<Logistique> c) { _logistique = std::move(c); }
void Principal::brancher(moteur::Lien<Civils> c) { _civils = std::move(c); }
void Principal::brancher(moteur::Lien<Fortifications> c) { _fortifs = std::move(c); }
void Principal::brancher(moteur::Lien<Genie> c) { _genie = std::move(c); }
void Principal::brancher(moteur::Lien<Capacites> c) { _capacites = std::move(c); }
void Principal::brancher(moteur::Lien<Speciales> c) { _speciales = std::move(c); }
void Principal::brancher(moteur::Lien<Artillerie> c) { _artillerie = std::move(c); }
void Principal::brancher(moteur::Lien<ContreBatterie> c) { _contre_batterie = std::move(c); }
void Principal::brancher(moteur::Lien<AppuiHorsCarte> c) { _appui = std::move(c); }
void Principal::brancher(moteur::Lien<GuerreElectronique> c) { _ge = std::move(c); }
void Principal::brancher(moteur::Lien<Robots> c) { _robots = std::move(c); }
void Principal::brancher(moteur::Lien<Aiguille> c) { _aiguille = std::move(c); }
void Principal::brancher(moteur::Lien<RobotBataille> c) { _robot = std::move(c); }
void Principal::brancher(moteur::Lien<Campagne> c) { _campagne = std::move(c); }

RegistreExpedition* Principal::registre() const {
  if (RegistreExpedition* r = _registre.get()) return r;
  return _campagne.get();
}

void Principal::semer(std::uint64_t g) {
  _config.graine = g;
  _alea.regler_graine(g);
  // Une autre suite que celle de la simulation, tirée de la même graine.
  _alea_presentation->regler_graine(g ^ 0x5EC0A11EFFE75ull);
}

void Principal::pret() {
  moteur::Arbre& a = *arbre();
  debut_us = moteur::Horloges::monotone_us();
  // La base arrière : bataille d'expédition ?
  _campagne = a.service<Campagne>();
  _heure_murale = _heure_soumise = _config.heure > 0.0 ? _config.heure : moteur::Horloges::unix();
  if (!_config.rejouee && _releve_heure == 0) _releve_heure = a.avant_tic.connecter(this, &Principal::_relever_heure);
  // Tout ce que le déploiement lira de la base, pour qu'un rejeu rouvre la même (expédition comprise).
  if (!_config.dossier_rejeu.empty() && campagne()) _base_ouverture = campagne()->base_pour_rejeu();
  _expedition = campagne() && campagne()->mode == "expedition" && campagne()->expedition_en_cours();
  // La campagne en ligne : un ticket de bataille, pris par l'écran qui l'ouvre ? Le reste de la
  // configuration (échelle de la carte, faction, robot, effets, options) est déjà fixé.
  _bataille_campagne = !_expedition && _config.a_ticket();
  _espacement.taille_carte = _config.carte.TAILLE;
  // Taille de rendu forcée.
  _rendu_force(a.fenetre());
  // Chaque bataille commence à vitesse double, sans pause.
  a.regler_echelle_temps(_vitesse_jeu);
  a.regler_pause(false);
  // Ciel, soleil, terrain.
  _monde();
  // Caméra de commandement.
  {
    auto c = std::make_unique<CameraCommandement>(_config.carte);
    c->terrain = terrain();
    _cam = ajouter(std::move(c));
  }
  // Effets visuels.
  _effets = creer<Effets>();
  effets()->alea = _alea_presentation;
  // Déploiement.
  _placer_unites();
  // Les composants, dans leur ordre fixe.
  _composant(_logistique)->preparer();
  _composant(_capacites);
  _composant(_civils);
  _composant(_speciales);
  _composant(_fortifs);
  _composant(_genie);
  _composant(_artillerie);
  _composant(_contre_batterie);
  _composant(_sections);
  _composant(_ge);
  _composant(_appui);
  _composant(_robots);
  _composant(_consignes);
  _composant(_vision);
  _composant(_champ_vue);
  if (accrocher_interface) accrocher_interface(*this);
  _composant(_aiguille);
  _composant(_ia);
  // Les unités du joueur en sections, puis en spécialités de compagnie.
  std::vector<Unite*> miennes;
  for (Unite* u : liste_unites())
    if (u->camp == _joueur) miennes.push_back(u);
  sections()->former(_joueur, miennes);
  sections()->former_compagnie(_joueur, miennes);
  // Robots terrestres et drones à fibre.
  robots()->preparer();
  aiguille()->preparer();
  // Bataille de campagne : forces de départ.
  if (_bataille_campagne) {
    _pv_depart = pv_camps();
    const TicketBataille b = _config.ticket.value_or(TicketBataille{});
    moteur::journal(moteur::formater("bataille de campagne : %s (rapport des forces %.2f)",
                                     moteur::texte_console(b.secteur_nom.empty() ? "?" : b.secteur_nom),
                                     b.rapport.value_or(1.0)));
  }
  // Vue de départ, tournée vers l'ennemi, sur le déploiement du joueur. Les places se comptent en
  // mètres depuis l'ancre sur les deux cartes : un point de départ pris à l'échelle de la carte
  // tomberait, sur la grande, à plus de 500 m devant les unités, hors de l'image. Seules comptent les
  // unités posées autour de l'ancre (ni la logistique à la base déployable, ni une unité laissée
  // ailleurs par une expédition précédente) ; sans elles, 80 m devant l'ancre, sur la route. Le milieu
  // du déploiement se voit un peu au-dessus du centre de l'image, au milieu de la vue libre entre les
  // boutons du haut et l'aide du bas : la cible recule d'autant vers l'oeil.
  cam()->lacet = cam()->lacet_voulu = -moteur::PI / 2.0;
  cam()->distance = cam()->distance_voulue = _config.carte.grand ? 900.0 : 330.0;
  {
    constexpr float RAYON_DEPLOIEMENT = 250.0f;
    const double ax = -600.0 * _config.carte.E;
    const glm::vec2 ancre(static_cast<float>(ax), static_cast<float>(_config.carte.route_z(ax)));
    glm::vec2 bas(std::numeric_limits<float>::max()), haut(std::numeric_limits<float>::lowest());
    for (Unite* u : liste_unites()) {
      if (u->camp != _joueur || !u->vivant || u->est_logistique()) continue;
      const glm::vec2 q = u->pos2d();
      if (glm::distance(q, ancre) > RAYON_DEPLOIEMENT) continue;
      bas = glm::min(bas, q);
      haut = glm::max(haut, q);
    }
    glm::vec2 centre = (bas + haut) * 0.5f;
    if (bas.x > haut.x) {
      const double x = ax + 80.0;
      centre = {static_cast<float>(x), static_cast<float>(_config.carte.route_z(x))};
    }
    constexpr double HAUSSE = 0.2;  // part de la demi-hauteur de l'image au-dessus du centre
    const double i = cam()->inclinaison();
    const double a = std::atan(std::tan(glm::radians(cam()->camera->fov * 0.5)) * HAUSSE);
    const double recul = cam()->distance * std::sin(i) / std::tan(i - a) - cam()->distance * std::cos(i);
    centre += glm::vec2(std::sin(cam()->lacet), std::cos(cam()->lacet)) * static_cast<float>(recul);
    cam()->centrer_sur(glm::vec3(centre.x, 0.0f, centre.y), true);
  }
  // Le premier passage de visibilité.
  vision()->calculer();
  // Les unités ramenées, de nouveau abandonnées : l'interface et les consignes existent.
  if (!_a_reabandonner.empty()) {
    std::vector<Unite*> v;
    for (const auto& l : _a_reabandonner)
      if (Unite* u = l.get()) v.push_back(u);
    _a_reabandonner.clear();
    abandonner(v);
  }
  // Vues de contrôle, ou robot d'essai.
  if (_config.vues) {
    vision()->actif = false;
    _vues();
  } else if (_config.robot_essai) {
    _grace_auto = false;
    _accrocher_robot();
  }
}

void Principal::_accrocher_robot() {
  moteur::Arbre& a = *arbre();
  if (auto* r = a.service<RobotBataille>()) {
    r->rejoindre(*this);
    _robot = r;
    r->combat_revenu(*this);
    return;
  }
  if (!_config.fabrique_robot) return;  // pas de robot d'essai dans ce programme
  auto r = _config.fabrique_robot();
  if (!r) return;
  r->regler_nom("RobotEssai");
  r->rejoindre(*this);
  _robot = ajouter(std::move(r));
}

void Principal::_rendu_force(moteur::Affichage& fenetre) {
  if (_config.rendu.empty()) return;
  // Exactement deux nombres entiers séparés par « x » ; sinon l'option est ignorée.
  const auto taille = moteur::taille_rendu_option(_config.rendu, moteur::TAILLE_RENDU_MAX, false);
  if (!taille) return;
  _taille_forcee = *taille;
  fenetre.regler_rendu_force(*taille);
  _echelle_ui = taille->y / 720.0;
  moteur::journal(moteur::formater("rendu forcé à %dx%d", taille->x, taille->y));
}

void Principal::_monde() {
  // Ciel procédural, lumière ambiante, tonalité, brouillard et lueur.
  auto env = std::make_shared<moteur::Environnement>();
  env->ciel_haut = {0.32f, 0.45f, 0.62f};
  env->ciel_horizon = {0.68f, 0.72f, 0.74f};
  env->sol_horizon = {0.5f, 0.52f, 0.5f};
  env->sol_bas = {0.25f, 0.26f, 0.24f};
  env->energie_ambiante = 0.55f;
  env->tonalite_filmique = true;
  env->exposition = 1.0f;
  env->brouillard = true;
  env->couleur_brouillard = {0.62f, 0.68f, 0.72f};
  env->densite_brouillard = _config.carte.grand ? 0.00004f : 0.00018f;
  env->effet_ciel_brouillard = 0.3f;
  env->lueur = true;
  env->intensite_lueur = 0.6f;
  env->seuil_lueur = 1.2f;
  creer<moteur::EnvironnementMonde>(env, "Monde");

  auto* s = creer<moteur::LumiereSoleil>("Soleil");
  s->regler_rotation({glm::radians(-40.0f), glm::radians(-35.0f), 0.0f});
  s->energie = 1.7f;
  s->couleur = {1.0f, 0.96f, 0.88f};
  s->ombres = true;
  s->distance_ombre = 500.0f;
  s->flou_ombre = 1.5f;
  _soleil = s;

  // Le terrain, dessiné seulement quand un affichage existe.
  auto* t = creer<Terrain>("Terrain", _config.carte);
  _terrain = t;
  if (arbre()->affichage()) brancher_dessin(*t);
  t->construire();
}

std::array<double, 2> Principal::pv_camps() const {
  std::array<double, 2> pv{0.0, 0.0};
  for (const Unite* u : liste_unites())
    if (u->vivant && u->est_combattante() && (u->camp == 0 || u->camp == 1))
      pv[u->camp] += std::max(0.0, u->pv);
  return pv;
}

void ComposantBataille::_noter(faits::Message&& m) {
  if (Principal* p = jeu.get()) p->evenements.noter(std::move(m));
}

const std::string& ComposantBataille::faction_joueur() const {
  return jeu ? jeu->config().faction : Factions::joueur;
}

const std::string& RobotBataille::faction_joueur() const {
  return jeu ? jeu->config().faction : Factions::joueur;
}

void RobotBataille::rejoindre(Principal& p) {
  _bataille = &p;
  jeu = &p;
}

Principal* RobotBataille::_porte() const {
  Principal* p = _bataille.get();
  return p && p == jeu.get() ? p : nullptr;
}

ReponseScene RobotBataille::mettre_en_scene(Ordre o) const {
  Principal* p = _porte();
  if (!p) return {"pas de bataille", {}};
  return p->mettre_en_scene(std::move(o));
}

void RobotBataille::soumettre(Ordre o) const {
  if (Principal* p = _porte()) p->soumettre(std::move(o));
}

void RobotBataille::selectionner(const std::vector<const Unite*>& liste) const {
  Principal* p = _porte();
  if (!p) return;
  std::vector<Unite*> choix;
  for (const Unite* u : liste) choix.push_back(p->unite(u));
  p->selectionner(choix);
}

void RobotBataille::ordre_aller(glm::vec3 pt) const {
  if (Principal* p = _porte()) p->ordre_aller(pt);
}

void RobotBataille::ordre_attaquer(const Unite* cible) const {
  if (Principal* p = _porte()) p->ordre_attaquer(p->unite(cible));
}

bool RobotBataille::ordre_depanner(const Unite* e) const {
  Principal* p = _porte();
  return p && p->ordre_depanner(p->unite(e));
}

void RobotBataille::rejouer() const {
  if (Principal* p = _porte()) p->rejouer();
}

void RobotBataille::annoncer_commandes() const {
  if (Principal* p = _porte()) p->evenements.noter(faits::Commandes{});
}

}  // namespace jeu
