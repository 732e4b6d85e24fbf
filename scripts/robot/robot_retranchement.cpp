// Scénario du retranchement : une section de fusiliers creuse sur place, palier après palier, perd sa
// position en bougeant, une autre la reprend, et une position ennemie n'apparaît qu'une fois repérée.
// Avec l'ouverture de bataille commune aux scénarios du génie, du retranchement et des sections.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::PI;
// The same coordinates are written out in the _ranger_joueur call of _retranchement; change both
// together if the parking area moves.
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 300.0f};
// An empty list gives null, which the callers keep in a Lien and test before use.
const Unite* premiere(const std::vector<const Unite*>& v) { return v.empty() ? nullptr : v.front(); }
// Un contrôle montré et entier dans la vue.
bool a_l_ecran(const moteur::Controle& c) {
  if (!c.visible_dans_arbre()) return false;
  const moteur::Rect2D r = c.rect_global();
  const glm::vec2 vue = moteur::Controle::taille_vue_courante();
  // Edges are inclusive, so a control flush with the border passes while one cut by a single pixel
  // fails. Zero width is refused, since an empty rectangle would otherwise count as shown.
  return r.taille.x > 0.0f && r.position.x >= 0.0f && r.position.y >= 0.0f && r.fin().x <= vue.x && r.fin().y <= vue.y;
}
}  // namespace

// --- Ouverture commune : la partie rapide, l'adversaire coupé, les capteurs ennemis éteints ---

moteur::Tache<bool> RobotEssai::_ouvrir_partie_rapide(std::string prefixe, double attente) {
  moteur::Arbre& a = *arbre();
  // The identifier is read before the click, so that _attendre_combat can tell the battle screen
  // from the one being left.
  const std::uint64_t id = a.id_ecran_courant();
  BaseArriere* B = ecran_base();
  if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
  if (!co_await _attendre_combat(id) || !jeu || !jeu->terrain()) {
    _note(prefixe + " : partie rapide", false, "(la carte ne s'est pas chargée)");
    co_return false;
  }
  co_await _reel(attente);
  // jeu is tested a second time because the screen can go away during the wait just above; callers
  // may use it directly when this returns true.
  if (!jeu) {
    _note(prefixe + " : partie rapide", false, "(la carte ne s'est pas chargée)");
    co_return false;
  }
  co_return true;
}

// Sends the scene orders that quiet the enemy camp. The player's fire follows tir_joueur, while
// the second argument of _tir is false whatever the caller asks. The consignes order is built by
// hand because it has to carry a camp.
void RobotEssai::_couper_adversaire(bool tir_joueur) {
  if (!jeu) return;
  _scene(Scene::adversaire, {}, 0.0, false);
  Ordre consignes = Ordre::de_scene(Scene::consignes);
  consignes.camp = Unite::KOSTRAVA;
  consignes.oui = false;
  _scene(std::move(consignes));
  _tir(tir_joueur, false);
  _scene(Scene::regles, {}, 0.0, false);
}

// Returns links to the living enemy units it switched off, so the caller can switch the same ones
// on again at the end. A unit created later is not covered and must be handled separately.
std::vector<moteur::Lien<const Unite>> RobotEssai::_couper_capteurs_ennemis() {
  std::vector<moteur::Lien<const Unite>> coupes;
  if (!jeu) return coupes;
  std::vector<const Unite*> us;
  for (const Unite* u : jeu->liste_unites()) {
    if (u->camp != Unite::KOSTRAVA || !u->vivant) continue;
    us.push_back(u);
    coupes.emplace_back(u);
  }
  // One order covers the whole group, and none is sent when there is nobody to name.
  if (!us.empty()) _scene(Scene::capteur, us, 0.0, false);
  return coupes;
}

void RobotEssai::_ranger_joueur(const std::vector<const Unite*>& sauf, glm::vec3 autour, bool route_aeriens,
                                bool aleatoire) {
  if (!jeu || !jeu->terrain()) return;
  // Chacune tour à tour : la place libre de l'une dépend de celles posées avant elle.
  const std::vector<const Unite*> copie = jeu->liste_unites();
  // Iterates over a copy, since each order acts on the game while the loop is running. Enemy, dead
  // and fixed units are skipped, then those listed in sauf.
  for (const Unite* u : copie) {
    if (u->camp != Unite::ARVEL || !u->vivant || u->est_fixe()) continue;
    if (std::find(sauf.begin(), sauf.end(), u) != sauf.end()) continue;
    Ordre o = Ordre::de_scene(Scene::placer, {u});
    if (aleatoire) {
      // Dispersée au hasard de la simulation, sur sa place libre.
      o.points = {autour};
      o.rayon = 30.0;
    } else {
      o.points = {jeu->terrain()->libre_proche(autour, u->genre_nav)};
    }
    _scene(std::move(o));
    // Aircraft also receive a route reduced to a single point, the position read after the placing
    // order. A "grive" gets one only when route_aeriens is true.
    if (u->aerien && (route_aeriens || u->type != "grive")) {
      Ordre r = Ordre::de_scene(Scene::route, {u});
      r.points = {u->position()};
      _scene(std::move(r));
    }
  }
}

void RobotEssai::_ranger_ennemi(const std::vector<const Unite*>& sauf, glm::vec3 autour) {
  if (!jeu || !jeu->terrain()) return;
  const std::vector<const Unite*> copie = jeu->liste_unites();
  for (const Unite* u : copie) {
    if (u->camp != Unite::KOSTRAVA || !u->vivant) continue;
    // The sensor is cut before the filter below, so fixed, flying and spared units go blind too;
    // only the move is withheld from them.
    _scene(Scene::capteur, {u}, 0.0, false);
    if (u->est_fixe() || u->aerien || std::find(sauf.begin(), sauf.end(), u) != sauf.end()) continue;
    Ordre o = Ordre::de_scene(Scene::placer, {u});
    o.points = {autour};
    o.rayon = 30.0;
    _scene(std::move(o));
  }
}

// --- Retranchement ---

moteur::Tache<double> RobotEssai::_attendre_palier(moteur::Lien<const Unite> u, int palier, double limite) {
  // Speeds the game up eight times while the unit digs. The limit is counted in steps of 0.1 game
  // second, so 45 means about 450 checks.
  arbre()->regler_echelle_temps(8.0);
  for (double t = 0.0; t < limite; t += 0.1) {
    const PositionRetranchee* p = u ? u->fortif() : nullptr;
    if (p && p->palier >= palier) break;
    co_await moteur::attendre_jeu(0.1, moteur::EnPause::tourne);
  }
  // Reached on success, on timeout and when the unit is lost, so the normal speed always comes
  // back from here.
  arbre()->regler_echelle_temps(1.0);
  // Returns the game clock, not the tier: a timeout looks like any other time, which is why
  // callers read the palier again themselves.
  co_return jeu ? jeu->temps() : 0.0;
}

moteur::Tache<bool> RobotEssai::_vu_par_kostrava(moteur::Lien<const Unite> u, double limite) {
  for (double t = 0.0; t < limite; t += 0.1) {
    if (u && u->visible_pour[Unite::KOSTRAVA]) co_return true;
    co_await moteur::attendre_jeu(0.1, moteur::EnPause::tourne);
  }
  // One last look after the final wait, for a sighting that came during it. A lost unit counts as
  // not seen.
  co_return u && u->visible_pour[Unite::KOSTRAVA];
}

// Follows one position through its three tiers, its abandonment and its reuse, then a second one
// on the enemy side. The order matters: damage references come from open ground, tier times share
// one starting instant, and the reuse needs the finished position left by f1.
moteur::Tache<> RobotEssai::_retranchement() {
  _annoncer(CONTROLES.at("_retranchement"));
  if (!co_await _ouvrir_partie_rapide("Retranchement", 1.0)) co_return;
  _couper_adversaire(false);
  _propre();

  const std::vector<const Unite*> fus = unites(Unite::ARVEL, "fusiliers");
  _note("Retranchement : la partie rapide d'Arvel a une section de fusiliers (3 groupes d'infanterie)",
        fus.size() == 3, moteur::formater("(%d groupes)", static_cast<int>(fus.size())));
  if (fus.size() < 3) co_return;
  // Kept as links because the units can vanish during waits; _perdu is consulted before they are
  // dereferenced again.
  moteur::Lien<const Unite> f1 = fus[0], f2 = fus[1], f3 = fus[2];
  moteur::Lien<const Unite> bastion = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  moteur::Lien<const Unite> furet = _ennemi("furet");
  if (!tarkan || !furet || !jeu->fortifs()) {
    _note("Retranchement : Tarkan et Furet ennemis", false, "(unité ennemie ou fortifications manquantes)");
    co_return;
  }
  // Blinds the enemies present, so that later on only the Furet, switched on when needed, can
  // reveal the section.
  std::vector<moteur::Lien<const Unite>> coupes = _couper_capteurs_ennemis();
  const Terrain& t = *jeu->terrain();
  const glm::vec3 point = _point_ouvert({-430.0f, 0.0f, 260.0f});
  _ranger_joueur({f1.get()}, {-680.0f, 0.0f, 300.0f}, true, true);

  _poser(*f1, point, -PI / 2.0);
  const glm::vec3 tir = _point_en_vue(*f1, 200.0, {1.0f, 0.0f, 0.0f});
  _poser(*tarkan, tir, PI / 2.0);
  co_await _jeu(0.5);
  if (_perdu(!jeu, !f1 || !tarkan)) co_return;
  // Both references are measured before the order to dig, with and without a shooter given, and
  // serve as the 100 % mark. With a reference of 40, an average of 30 later gives a factor of
  // 0.75. The floor of 0.01 prevents a division by zero.
  const double ref_direct = std::max(0.01, _degats_moyens(*f1, tarkan->position(), tarkan.get(), 60));
  const double ref_indirect = std::max(0.01, _degats_moyens(*f1, tarkan->position(), nullptr, 60));
  // Gives 0 once either unit is gone; that lies outside every accepted range, so the check fails
  // instead of crashing.
  auto facteur = [&](const Unite* tireur, double ref, int n) {
    return f1 && tarkan ? _degats_moyens(*f1, tarkan->position(), tireur, n) / ref : 0.0;
  };

  // Le bouton « Se retrancher » de la barre d'actions : caché sans infanterie, montré avec elle.
  auto bouton = [this]() -> moteur::Bouton* { BarreActions* ba = barre_actions_de(jeu.get()); return ba ? ba->btn_retrancher.get() : nullptr; };
  if (bastion) selectionner({bastion.get()});
  co_await _reel(0.3);
  if (_perdu(!jeu, !f1)) co_return;
  // A button that does not exist counts as hidden here, whereas montre below demands a real one,
  // entirely on screen.
  const bool cache = !bouton() || !bouton()->visible_dans_arbre();
  selectionner({f1.get()});
  co_await vue(f1->position() + glm::vec3(0.0f, 0.0f, 10.0f), 120.0, -PI / 2.0 + 0.6);
  co_await _reel(0.3);
  if (_perdu(!jeu, !f1)) co_return;
  const bool montre = bouton() && a_l_ecran(*bouton());
  // Taken before the click and used for all three tiers, so the times are cumulative: 30, 90 and
  // 180 seconds from the order, not the length of each stage.
  const double t_ordre = jeu->temps();
  if (montre) co_await _clic_bouton(*bouton());
  co_await _jeu(0.1);
  if (_perdu(!jeu || !jeu->fortifs(), !f1)) co_return;
  const PositionRetranchee* pos = f1->fortif();
  _note("Retranchement : bouton « Se retrancher » (seulement avec de l'infanterie) — l'unité creuse sur place",
        cache && montre && pos && jeu->fortifs()->nb_positions() == 1 && f1->ordre() == "tenir" && pos->palier == 0,
        moteur::formater("(caché sans infanterie %s, montré %s, position %s, %d position(s), palier %s)", cache, montre,
                         pos != nullptr, jeu->fortifs()->nb_positions(),
                         pos ? std::to_string(pos->palier) : std::string("-")));
  if (!pos) co_return;
  // Shared ownership of the position is taken while pos is still valid, so it can be read after f1
  // has walked away and no longer points to it.
  std::shared_ptr<const PositionRetranchee> position;
  for (const auto& p : jeu->fortifs()->positions)
    if (p.get() == pos) position = p.partage();

  // Palier 1 : trous individuels.
  const double t1 = co_await _attendre_palier(f1, 1, 45.0) - t_ordre;
  if (_perdu(!jeu, !f1)) co_return;
  // Same shot as the reference, now against individual holes: anything strictly between 0.68 and
  // 0.82 is accepted.
  const double fac1 = facteur(tarkan.get(), ref_direct, 60);
  co_await _jeu(2.0);
  if (_perdu(!jeu, !f1)) co_return;
  selectionner({f1.get()});
  co_await vue(f1->position() + glm::vec3(0.0f, 0.0f, 8.0f), 70.0, -PI / 2.0 + 0.7);
  _propre();
  co_await _reel(0.6);
  co_await capture("retranchement_trous");
  if (_perdu(!jeu, !f1)) co_return;
  const std::string marque1 = f1->couvert_vu;
  const int p1 = f1->fortif() ? f1->fortif()->palier : -1;
  _note("Retranchement : trous individuels après 30 s, −25 % de dégâts",
        p1 >= 1 && t1 >= 28.0 && t1 <= 34.0 && std::abs(fac1 - 0.75) < 0.07 && marque1 == "trous",
        moteur::formater("(palier atteint en %.1f s de jeu, dégâts ×%.2f, marque « %s »)", t1, fac1, marque1));

  // À la vue : des trous se voient à 200 m.
  const glm::vec3 obs200 = _point_en_vue(*f1, 200.0, {1.0f, 0.0f, 0.3f});
  _poser(*furet, obs200, PI / 2.0);
  // The Furet is the only enemy with a live sensor, so a sighting can only be its own. It is cut
  // again right after, leaving the section unobserved while it digs on.
  _scene(Scene::capteur, {&*furet}, 0.0, true);
  const bool vu1 = co_await _vu_par_kostrava(f1, 2.0);
  if (_perdu(!jeu, !f1 || !furet)) co_return;
  _scene(Scene::capteur, {&*furet}, 0.0, false);

  // Palier 2 : tranchée, discrète au-delà de 150 m.
  const double t2 = co_await _attendre_palier(f1, 2, 90.0) - t_ordre;
  if (_perdu(!jeu, !f1 || !furet)) co_return;
  const double fac2 = facteur(tarkan.get(), ref_direct, 60);
  // Put back at the very point from which the holes were seen: with distance and terrain
  // unchanged, only the new tier can explain that the section is no longer spotted.
  _poser(*furet, obs200, PI / 2.0);
  _scene(Scene::capteur, {&*furet}, 0.0, true);
  // Not being seen cannot be awaited like a sighting, so the sensor gets 1.5 seconds to work
  // before a single reading. The closer test at 120 m can stop as soon as it succeeds.
  co_await _jeu(1.5);
  if (_perdu(!jeu, !f1 || !furet)) co_return;
  const bool vu_loin = f1->visible_pour[Unite::KOSTRAVA];
  const glm::vec3 obs120 = _point_en_vue(*f1, 120.0, {1.0f, 0.0f, 0.3f});
  _poser(*furet, obs120, PI / 2.0);
  const bool vu_pres = co_await _vu_par_kostrava(f1, 2.0);
  if (_perdu(!jeu, !f1 || !furet)) co_return;
  _scene(Scene::capteur, {&*furet}, 0.0, false);
  // Sends the scout far off so that it plays no part in the remaining measures and pictures.
  _envoyer(*furet, Ordre::Genre::aller, {t.libre_proche({690.0f, 0.0f, 640.0f}, furet->genre_nav)});
  co_await _jeu(2.0);
  if (_perdu(!jeu, !f1)) co_return;
  co_await vue(f1->position() + glm::vec3(0.0f, 0.0f, 8.0f), 70.0, -PI / 2.0 + 0.7);
  _propre();
  co_await _reel(0.6);
  co_await capture("retranchement_tranchee");
  if (_perdu(!jeu, !f1)) co_return;
  const std::string marque2 = f1->couvert_vu;
  const int p2 = f1->fortif() ? f1->fortif()->palier : -1;
  _note("Retranchement : tranchée après 90 s, −50 %, invisible à plus de 150 m",
        p2 >= 2 && std::abs(t2 - 90.0) < 4.0 && std::abs(fac2 - 0.5) < 0.06 && vu1 && !vu_loin && vu_pres &&
            marque2 == "tranchée",
        moteur::formater("(palier à %.0f s, dégâts ×%.2f ; Furet à %d m : trous vus %s, tranchée vue %s ; à %d m : "
                         "vue %s ; marque « %s »)",
                         t2, fac2, static_cast<int>(_dist2(obs200, f1->position())), vu1, vu_loin,
                         static_cast<int>(_dist2(obs120, f1->position())), vu_pres, marque2));

  // Palier 3 : position renforcée.
  const double t3 = co_await _attendre_palier(f1, 3, 120.0) - t_ordre;
  if (_perdu(!jeu, !f1)) co_return;
  const double fac3 = facteur(tarkan.get(), ref_direct, 60);
  // With no shooter given, the result is divided by the indirect reference. Mixing the two
  // references would skew the 0.5 expected here against the 0.35 expected for direct fire.
  const double fac3i = facteur(nullptr, ref_indirect, 60);
  co_await _jeu(2.0);
  if (_perdu(!jeu, !f1)) co_return;
  selectionner({f1.get()});
  co_await vue(f1->position() + glm::vec3(0.0f, 0.0f, 8.0f), 70.0, -PI / 2.0 + 0.7);
  _propre();
  co_await _reel(0.6);
  co_await capture("retranchement_renforcee");
  if (_perdu(!jeu, !f1)) co_return;
  std::string panneau;
  // The text sits two levels below the selection box, on a label carrying the "fortif" meta. If
  // none is found, panneau stays empty and the check fails.
  if (jeu->interface() && jeu->interface()->boite_sel)
    for (moteur::Controle* carte : jeu->interface()->boite_sel->enfants_controles())
      for (moteur::Controle* e : carte->enfants_controles())
        if (auto* l = dynamic_cast<moteur::Etiquette*>(e); l && e->a_meta("fortif")) panneau = l->texte();
  const std::string marque3 = f1->couvert_vu;
  const int p3 = f1->fortif() ? f1->fortif()->palier : -1;
  _note("Retranchement : position renforcée après 3 min, −65 % (tir direct) et −50 % contre l'artillerie",
        p3 >= 3 && std::abs(t3 - 180.0) < 5.0 && std::abs(fac3 - 0.35) < 0.05 && std::abs(fac3i - 0.5) < 0.06 &&
            marque3 == "renforcée" && panneau.find("renforcée") != std::string::npos,
        moteur::formater("(palier à %.0f s, direct ×%.2f, indirect ×%.2f, marque « %s », panneau « %s »)", t3, fac3,
                         fac3i, marque3, panneau));
  co_await mesurer("positions retranchées (vue rapprochée)", 3.0);
  // Takes the latest measure, or 0 when there is none. The figure only goes to the log at the end
  // and decides no result.
  const double ips = mesures.empty() ? 0.0 : mesures.back().ips;
  if (_perdu(!jeu || !jeu->fortifs(), !f1 || !f2 || !f3)) co_return;

  // Partir : la position reste, libre, renforcée et dessinée.
  selectionner({f1.get()});
  ordre_aller(t.libre_proche(f1->position() + glm::vec3(-70.0f, 0.0f, 0.0f), f1->genre_nav));
  co_await _jeu(2.0);
  if (_perdu(!jeu || !jeu->fortifs(), !f1 || !f2 || !f3)) co_return;
  // Both sides of the link must be cleared: the unit no longer has a position, and the position no
  // longer has an occupant.
  const bool libre = f1->fortif() == nullptr && !position->occupant;
  const bool toujours3 = position->palier == 3;
  const bool dessinee = jeu->fortifs()->visible_joueur(*position);
  // Out of its position, the unit should take nearly full damage again: a ratio above 0.9 is
  // required, against about 0.35 a moment earlier.
  const double fac_parti = tarkan ? _degats_moyens(*f1, tarkan->position(), tarkan.get(), 40) / ref_direct : 0.0;
  _note("Retranchement : bouger fait perdre la position, qui reste dessinée sur la carte",
        libre && toujours3 && dessinee && fac_parti > 0.9,
        moteur::formater("(position libre %s, toujours renforcée %s, dessinée %s ; dégâts de l'unité partie ×%.2f)",
                         libre, toujours3, dessinee, fac_parti));

  // Reprise : le second groupe creuse à 8,6 m et tient aussitôt la position renforcée.
  _poser(*f2, t.libre_proche(position->pos + glm::vec3(7.0f, 0.0f, 5.0f), f2->genre_nav), -PI / 2.0);
  selectionner({f2.get()});
  co_await _reel(0.3);
  if (moteur::Bouton* b = bouton(); b && b->visible_dans_arbre()) co_await _clic_bouton(*b);
  bool arrive = false;
  // Allows up to 8 seconds to reach and occupy the position. That is far less than the 180 needed
  // to dig to tier 3, so success proves that the work was inherited.
  for (double w = 0.0; w < 8.0 && !arrive; w += 0.1) {
    if (_perdu(!jeu || !jeu->fortifs(), !f2)) co_return;
    arrive = jeu->fortifs()->palier(*f2) == 3;
    if (!arrive) co_await _jeu(0.1);
  }
  if (_perdu(!jeu || !jeu->fortifs(), !f2)) co_return;
  // Compares addresses: f2 must hold the very object f1 left, not a new position of equal
  // strength. The count of one position below confirms it.
  const bool meme = f2->fortif() == position.get();
  const double fac_reprise = tarkan ? _degats_moyens(*f2, tarkan->position(), tarkan.get(), 60) / ref_direct : 0.0;
  co_await _jeu(2.0);
  if (_perdu(!jeu || !jeu->fortifs(), !f2)) co_return;
  co_await vue(f2->position() + glm::vec3(0.0f, 0.0f, 8.0f), 75.0, -PI / 2.0 + 0.7);
  _propre();
  co_await _reel(0.5);
  co_await capture("retranchement_reprise");
  if (_perdu(!jeu || !jeu->fortifs(), !f2)) co_return;
  _note("Retranchement : une autre unité reprend la position aussitôt (renforcée, −65 %)",
        meme && arrive && std::abs(fac_reprise - 0.35) < 0.05 && jeu->fortifs()->nb_positions() == 1 &&
            f2->couvert_vu == "renforcée",
        moteur::formater("(même position %s, palier %d dès l'arrivée, dégâts ×%.2f, %d position(s))", meme,
                         jeu->fortifs()->palier(*f2), fac_reprise, jeu->fortifs()->nb_positions()));

  // Une position ennemie : cachée, repérée à 110 m, puis toujours dessinée.
  Ordre faite = Ordre::de_scene(Scene::nouvelle);
  faite.nom = "combattants";
  faite.camp = Unite::KOSTRAVA;
  faite.points = {_point_ouvert({200.0f, 0.0f, 520.0f})};
  faite.rayon = PI / 2.0;
  // The scene order reports the new unit in its nouvelle field, and the game turns that into a
  // pointer that may be null, hence the test that follows.
  moteur::Lien<const Unite> ennemi = jeu->unite(_scene(std::move(faite)).nouvelle);
  if (!ennemi || !f3) co_return;
  // Created after the general cut, this unit still has its sensor, so it is blinded on its own.
  _scene(Scene::capteur, {&*ennemi}, 0.0, false);
  co_await _jeu(0.3);
  if (_perdu(!jeu || !jeu->fortifs(), !ennemi || !f3)) co_return;
  _scene(Scene::creuser, {&*ennemi});
  // Held by shared pointer, like the first position, because it is read after several waits. If no
  // match is found it stays null and all three results below are false.
  std::shared_ptr<const PositionRetranchee> pos_ennemie;
  for (const auto& p : jeu->fortifs()->positions)
    if (p.get() == ennemi->fortif()) pos_ennemie = p.partage();
  co_await _jeu(1.0);
  if (_perdu(!jeu || !jeu->fortifs(), !ennemi || !f3)) co_return;
  // Must be read before f3 comes near: it shows that digging alone does not reveal the position to
  // the player.
  const bool cachee = pos_ennemie && !jeu->fortifs()->visible_joueur(*pos_ennemie);
  _poser(*f3, _point_en_vue(*ennemi, 110.0, {-1.0f, 0.0f, 0.0f}), PI / 2.0);
  bool reperee = false;
  for (double w = 0.0; w < 3.0 && !reperee; w += 0.1) {
    if (_perdu(!jeu || !jeu->fortifs())) co_return;
    reperee = pos_ennemie && jeu->fortifs()->visible_joueur(*pos_ennemie);
    if (!reperee) co_await _jeu(0.1);
  }
  if (_perdu(!jeu || !jeu->fortifs(), !f3)) co_return;
  // Removes the observer, then lets 1.5 seconds pass, so the next reading tells a remembered
  // position from one merely in view.
  _teleporter(*f3, t.libre_proche(RANGEMENT, f3->genre_nav));
  co_await _jeu(1.5);
  if (_perdu(!jeu || !jeu->fortifs())) co_return;
  const bool reste = pos_ennemie && jeu->fortifs()->visible_joueur(*pos_ennemie);
  _note("Retranchement : une position ennemie n'est dessinée qu'une fois repérée (puis elle le reste)",
        cachee && reperee && reste,
        moteur::formater("(cachée au départ %s, repérée à 110 m %s, toujours dessinée après le départ de l'observateur %s)",
                         cachee, reperee, reste));

  if (ennemi) {
    // The entrenchment is dealt with first, while the unit it belongs to still exists; the next
    // order removes the unit itself.
    _scene(Scene::retranchement, {&*ennemi}, -1.0);
    _scene(Scene::retirer, {&*ennemi});
  }
  // Gives sight back to the units blinded at the start; links whose unit has disappeared yield
  // null and are skipped.
  for (const moteur::Lien<const Unite>& l : coupes)
    if (const Unite* u = l.get()) _scene(Scene::capteur, {&*u}, 0.0, true);
  moteur::journal(moteur::formater("retranchement : %.0f i/s", ips));
}

}  // namespace jeu
