// Courses filmées de l'artillerie et de la compagnie : une bataille jouée avec une caméra posée pas à pas,
// pendant que l'écran est enregistré du dehors. Ni contrôle, ni image, ni rapport : des lignes de suivi
// sur la console, puis le programme s'arrête, en échec quand la course n'a rien joué.
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/artillerie.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::PI;
constexpr glm::vec3 COIN_JOUEUR{-680.0f, 0.0f, 330.0f};
bool fini(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
const Unite* premiere(const std::vector<const Unite*>& v) { return v.empty() ? nullptr : v.front(); }
}  // namespace

// La partie rapide ouverte depuis la base ; faux quand l'écran de bataille ne vient pas.
moteur::Tache<bool> RobotEssai::_ouvrir_bataille_filmee() {
  const std::uint64_t id = arbre()->id_ecran_courant();
  BaseArriere* B = ecran_base();
  if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
  co_return co_await _attendre_combat(id);
}

void RobotEssai::_fin_course(bool jouee, const std::string& quoi) {
  if (!jouee) moteur::avertir("course filmée sans rien de joué : " + quoi);
  arbre()->quitter(jouee ? 0 : 1);
}

moteur::Tache<bool> RobotEssai::_video_artillerie() {
  moteur::Arbre& a = *arbre();
  if (!co_await _ouvrir_bataille_filmee()) co_return false;
  co_await _reel(1.0);
  if (!jeu || !jeu->terrain() || !jeu->ia() || !jeu->artillerie() || !jeu->vision()) co_return false;
  _scene(Scene::regles, {}, 0.0, false);
  _tir(false, true);
  if (jeu->interface() && jeu->interface()->aide) jeu->interface()->aide->regler_visible(false);
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const IAKostrava> ia = jeu->ia();
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  auto la = [&]() { return jeu && T && ia && arti && jeu->vision(); };

  // Le joueur rangé dans son coin, à ±30 m ; les aéronefs y restent sur place.
  for (const Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp != Unite::ARVEL || u->est_fixe()) continue;
    // Deux tirages séparés (l'ordre des arguments d'un appel n'est pas fixé), du hasard du robot.
    const double dx = hasard().reel(-30.0, 30.0);
    const double dz = hasard().reel(-30.0, 30.0);
    const glm::vec3 d{static_cast<float>(dx), 0.0f, static_cast<float>(dz)};
    _teleporter(*u, T->libre_proche(COIN_JOUEUR + d, u->genre_nav));
    if (u->aerien) _router(*u, u->position());
  }

  // L'adversaire se retranche, en accéléré.
  a.regler_echelle_temps(8.0);
  auto retranche = [&]() {
    if (!la() || !jeu->fortifs()) return false;
    for (const moteur::Lien<const Unite> u : ia->infanterie)
      if (!u || !u->vivant || jeu->fortifs()->palier(*u) < 2) return false;
    return ia->char_rempart && ia->char_rempart->vivant && ia->char_rempart->epaulement != nullptr;
  };
  co_await attendre(retranche, 260.0, 0.25);
  a.regler_echelle_temps(1.0);
  if (!la()) co_return false;
  _scene(Scene::vitesse, {}, 1.0);

  // Lente approche de la défense, la vision coupée pour une image nette.
  _scene(Scene::vision_active, {}, 0.0, false);
  glm::vec3 centre = ia->point_defense;
  if (const std::shared_ptr<const Epaulement> ep = ia->_epaulement_kostrava()) centre = (centre + ep->pos) * 0.5f;
  if (!fini(centre)) co_return false;
  for (int k = 0; k < 32; ++k) {
    if (!la()) co_return false;
    if (cam) {
      cam->distance_voulue = 200.0 - 2.0 * k;
      cam->lacet_voulu = -PI / 2.0 - 0.5 + 0.01 * k;
      cam->centrer_sur(centre + glm::vec3(-20.0f, 0.0f, 10.0f));
    }
    co_await _reel(0.25);
  }
  if (!la() || ia->infanterie.empty() || !ia->infanterie.front()) co_return false;

  // L'obusier et l'observateur.
  const glm::vec3 cible = ia->infanterie.front()->position();
  moteur::Lien<const Unite> obusier = premiere(unites(Unite::ARVEL, "hulotte"));
  moteur::Lien<const Unite> furet = premiere(unites(Unite::ARVEL, "furet"));
  if (!obusier) co_return false;
  _poser(*obusier, T->libre_proche(cible + ia->_dir_menace(cible) * 700.0f, Terrain::CHENILLES), -PI / 2.0);
  if (furet) {
    glm::vec3 p = _point_vue_loin(cible, 120.0, 220.0);
    if (!fini(p)) p = T->libre_proche(cible + glm::vec3(-150.0f, 0.0f, 0.0f), Terrain::ROUES);
    _poser(*furet, p, PI / 2.0);
    _scene(Scene::sante, {&*furet}, 99999.0, true);
  }
  co_await _jeu(1.0);
  if (!la() || !obusier) co_return false;
  _scene(Scene::vision_active, {}, 0.0, true);
  selectionner({obusier.get()});
  co_await vue(obusier->position() + glm::vec3(12.0f, 0.0f, 10.0f), 70.0, -PI / 2.0 + 2.4);
  if (!la() || !obusier) co_return false;
  const std::string ordre = _mission_tir(*obusier, cible);
  moteur::journal(moteur::formater("AUTOTEST vidéo : ordre de tir « %s »", ordre));

  // Les départs, puis les impacts.
  const int coups0 = arti->coups_tires[Unite::ARVEL];
  co_await attendre([&]() { return arti && arti->coups_tires[Unite::ARVEL] >= coups0 + 2; }, 15.0, 0.05);
  co_await _reel(0.8);
  if (!la()) co_return false;
  const int impacts0 = arti->impacts[Unite::ARVEL];
  co_await vue(cible + glm::vec3(-25.0f, 0.0f, 15.0f), 170.0, -PI / 2.0 + 0.5);
  auto termine = [&]() {
    if (!arti) return true;
    if (arti->impacts[Unite::ARVEL] >= impacts0 + 2) return true;
    const bool mission = obusier && obusier->artillerie() && obusier->artillerie()->tir_arti;
    return !mission && arti->obus_en_vol.empty();
  };
  co_await attendre(termine, 15.0, 0.05);
  co_await _reel(5.0);
  if (!la()) co_return false;

  // La riposte de la pièce de l'adversaire.
  if (moteur::Lien<const Unite> piece = ia->piece) {
    co_await vue(piece->position() + glm::vec3(8.0f, 0.0f, 6.0f), 80.0, PI / 2.0 + 0.6);
    if (!la()) co_return false;
    _scene(Scene::vision_active, {}, 0.0, false);
    co_await attendre([&piece]() { return piece && piece->artillerie() && piece->artillerie()->tir_arti; }, 8.0, 0.1);
    co_await _reel(6.0);
    if (!la()) co_return false;
  }
  moteur::journal(moteur::formater("AUTOTEST vidéo artillerie : %d coups du joueur, %d salves de Kostrava",
                                   arti->coups_tires[Unite::ARVEL], ia->tirs_arti));
  co_return arti->coups_tires[Unite::ARVEL] > 0;
}

moteur::Tache<bool> RobotEssai::_video_lot1() {
  if (!co_await _ouvrir_bataille_filmee()) co_return false;
  if (!jeu || !jeu->terrain() || !jeu->interface()) co_return false;
  _couper_adversaire(false);
  _propre();
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const Interface> I = jeu->interface();
  auto la = [&]() { return jeu && T && I; };
  moteur::journal("AUTOTEST vidéo lot 1 : début");
  co_await _reel(2.5);
  if (!la()) co_return false;

  // La barre de la compagnie : l'infanterie, puis les chars, choisis puis centrés.
  co_await _cliquer_icone("infanterie");
  co_await _reel(1.5);
  co_await _cliquer_icone("blinde");
  co_await _reel(1.5);
  co_await _cliquer_icone("blinde");
  co_await _reel(2.0);
  if (!la()) co_return false;
  selectionner({});

  // Un drone en vol choisi d'un clic à côté de lui.
  if (moteur::Lien<const Unite> grive = premiere(unites(Unite::ARVEL, "grive")); grive && grive->drone()) {
    co_await vue(grive->drone()->orbite_centre, 380.0, -PI / 2.0);
    co_await _reel(2.0);
    if (!la() || !grive) co_return false;
    const glm::vec2 decalage{30.0f * static_cast<float>(jeu->echelle_ui()), 0.0f};
    auto point = [this, &grive]() { return ecran(grive->position() + glm::vec3(0.0f, 1.5f, 0.0f)); };
    _souris_bouge(point() + decalage, {0.0f, 0.0f}, 0);
    co_await _reel(0.5);
    if (!la() || !grive) co_return false;
    co_await clic(moteur::BOUTON_GAUCHE, point() + decalage);
    co_await _reel(3.0);
    if (!la()) co_return false;
  }

  // Une unité sous le feu, puis le saut par la liste « Sous le feu ».
  selectionner({});
  co_await vue({-520.0f, 0.0f, static_cast<float>(T->route_z(-520.0))}, 330.0, -PI / 2.0);
  {
    moteur::Lien<const Unite> bastion = premiere(unites(Unite::ARVEL, "bastion"));
    moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
    for (int k = 0; k < 6 && bastion && tarkan; ++k) {
      _frapper(*bastion, 25.0, tarkan->position(), tarkan.get());
      co_await _reel(1.0);
    }
  }
  if (!la()) co_return false;
  if (moteur::Lien<moteur::Bouton> ligne = I->lignes_feu[0].bouton) co_await _clic_bouton(*ligne);
  co_await _reel(2.0);
  if (!la()) co_return false;
  selectionner({});

  // Les déplacements de la vue : un doigt, puis la molette.
  const glm::vec2 mid = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
  const std::vector<glm::vec2> trace = {mid + glm::vec2(250.0f, 0.0f), mid + glm::vec2(-250.0f, 40.0f)};
  co_await trace_doigt(trace);
  co_await _reel(2.0);
  co_await _molette(mid + glm::vec2(250.0f, 120.0f), true, 4);
  co_await _reel(2.0);
  if (!la()) co_return false;

  // Deux touchers sur la minicarte.
  if (moteur::Lien<Radar> radar = I->radar) {
    const moteur::Rect2D r = radar->rect_carte_global();
    co_await clic(moteur::BOUTON_GAUCHE, r.position + glm::vec2(0.75f, 0.45f) * r.taille);
    co_await _reel(3.0);
    if (!la()) co_return false;
    co_await clic(moteur::BOUTON_GAUCHE, r.position + glm::vec2(0.2f, 0.55f) * r.taille);
    co_await _reel(3.0);
  }
  moteur::journal("AUTOTEST vidéo lot 1 : fin");
  co_return true;
}

}  // namespace jeu
