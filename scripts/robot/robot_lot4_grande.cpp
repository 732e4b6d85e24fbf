// La grande carte (« --moitie » 24) : le bouton « Grande carte » de la base, les portées réelles, le
// recul de la caméra et la minicarte, les images par seconde de ses trois vues, l'appui des obusiers du
// secteur voisin, la salve de roquettes ennemie et son alerte, puis une partie rapide ordinaire revenue
// aux chiffres de la petite carte.
#include <algorithm>
#include <cmath>
#include <string>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_lot4.h"

namespace jeu {

namespace {

// Headings are in radians, a quarter turn either side of zero. They serve both as the camera
// heading given to vue and as the heading of units set down by _poser.
constexpr double CAP_OUEST = -moteur::PI / 2.0;
constexpr double CAP_EST = moteur::PI / 2.0;

// Distance in the x/z plane, with height left out so relief does not lengthen it. The casts make
// the subtraction run in double. For example, (0, 5, 0) and (3, 90, 4) are 5 m apart.
double au_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// Les secondes de l'horloge monotone, pour la durée du chargement.
double secondes_depuis(std::int64_t t0_ms) {
  // The subtraction is done on integers and only the result becomes a double, so 12 500 ms elapsed
  // gives 12.5.
  return static_cast<double>(moteur::Horloges::monotone_ms() - t0_ms) / 1000.0;
}

}  // namespace

// The steps run in a fixed order because each uses the state left by the one before: load the
// large map, check ranges, drive the camera, measure the close view, then hand over to _appui24 on
// the same battle. Every co_await lets the game run, so jeu, cam and the unit links are tested
// again before use.
moteur::Tache<> RobotLot4::partie24() {
  RobotEssai* e = r.get();
  if (!e) co_return;
  e->_annoncer(RobotEssai::CONTROLES.at("partie24"));
  BaseArriere* B = e->ecran_base();
  moteur::Lien<moteur::Bouton> grande = B ? B->btn_grande() : moteur::Lien<moteur::Bouton>();

  // --- 1. Chargement ---
  const std::int64_t t0 = moteur::Horloges::monotone_ms();
  // The clock starts before this call, so the measured duration covers the whole wait for the
  // battle. A false result ends the whole part, _appui24 included.
  if (!co_await _lancer(grande, "Grande carte : chargement")) co_return;
  const double chargement = secondes_depuis(t0);
  _calme();
  moteur::Lien<const Unite> tk = _u(Unite::KOSTRAVA, "tarkan");
  moteur::Lien<const Unite> ba = _u(Unite::ARVEL, "bastion");
  moteur::Lien<const Unite> ar;
  // Takes the first living Arvel unit that is not logistic as the anchor for the 900 m views. If
  // there is none, ar stays empty and those camera moves are skipped, while the measurements still
  // run.
  for (const Unite* u : e->unites(Unite::ARVEL))
    if (u->vivant && !u->est_logistique()) {
      ar = u;
      break;
    }
  // This is a copy, not a reference into the battle, so the later reads of grand and route_z do
  // not depend on the configuration object staying alive.
  const EchelleCarte carte = jeu ? jeu->config().carte : EchelleCarte{};
  const bool grand = carte.grand;
  {
    // A missing unit gives 0, which fails the 6 000 m threshold instead of dereferencing an empty
    // link. The threshold is looser than the 8 km of the label, which leaves room for where the
    // two tanks stand inside their camps.
    const double ecart = ba && tk ? au_sol(ba->position(), tk->position()) : 0.0;
    _note("Grande carte : bouton « Grande carte » à la base, carte de 10 km × 10 km chargée (camps à environ 8 km "
          "l'un de l'autre)",
          grand && carte.TAILLE == 10000.0 && ecart > 6000.0 && chargement < 90.0,
          moteur::formater("(grande %s, côté %d m, Bastion–Tarkan %.1f km, chargement %.0f s)", grand, carte.TAILLE,
                           ecart / 1000.0, chargement));
  }

  // --- 2. Portées ---
  {
    // The grand flag selects the set of figures, so the same calls return other values on the
    // small map; the last check of _appui24 relies on that.
    const double grele = Artillerie::piece("grele", grand).max;
    const double hulotte = Artillerie::piece("hulotte", grand).max;
    const double averse = Artillerie::piece("averse", grand).max;
    const double canon = ba ? ba->donnees->portee : 0.0;
    const double vue = ba ? ba->donnees->vision : 0.0;
    const Unite* echo = _u(Unite::KOSTRAVA, "echo");
    // Stays at 0 if the unit or the electronic warfare object is missing, and the check then
    // fails. This value is compared within 1 m, whereas the artillery ranges and coil lengths must
    // match exactly.
    const double brouilleur = echo && jeu && jeu->ge() ? jeu->ge()->rayon_brouilleur(*echo) : 0.0;
    const double courte = Aiguille::longueur_bobine("courte", grand);
    const double longue = Aiguille::longueur_bobine("longue", grand);
    _note("Grande carte : portées réelles approchées (mortier 7 km, obusier 30 km, roquettes 45 km, canon 2,3 km, vue "
          "1,5 km, brouilleur 1,2 km, fil de l'Aiguille 10/20 km)",
          grele == 7000.0 && hulotte == 30000.0 && averse == 45000.0 && canon >= 2000.0 && vue >= 1500.0 &&
              std::abs(brouilleur - 1200.0) < 1.0 && courte == 10000.0 && longue == 20000.0,
          moteur::formater("(Grêle %d m, Hulotte %d m, Averse %d m ; Bastion : canon %d m, vue %d m ; Écho %d m ; "
                           "bobines %d/%d m)",
                           grele, hulotte, averse, canon, vue, brouilleur, courte, longue));
  }

  // --- 3. Caméra et minicarte ---
  double ips_depart = 0.0, ips_ensemble = 0.0, ips_pres = 0.0;
  {
    moteur::Lien<CameraCommandement> cam = jeu ? jeu->cam() : moteur::Lien<CameraCommandement>();
    // The view is set before the measurement, since the frame rate recorded belongs to whatever is
    // on screen during those 3 seconds.
    if (ar) co_await e->vue(ar->position(), 900.0, CAP_OUEST);
    ips_depart = co_await e->mesurer("grande carte : vue de départ (900 m)", 3.0);
    co_await e->capture("lot4_grande_depart");
    const glm::vec2 milieu = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
    // Quarante crans de molette vers le bas : la caméra recule.
    co_await e->_molette(milieu, false, 40);
    co_await e->_reel(1.5);
    // Must be read before the next call to vue, which imposes DIST_MAX itself: read afterwards,
    // the figure would no longer show what the wheel achieved.
    const double recul = cam ? cam->distance_voulue : 0.0;
    const double dist_max = cam ? cam->echelle.DIST_MAX : 0.0;
    co_await e->vue({0.0f, 0.0f, 0.0f}, dist_max, CAP_OUEST);
    ips_ensemble = co_await e->mesurer("grande carte : vue d'ensemble (9 km)", 3.0);
    co_await e->capture("lot4_grande_ensemble");
    // A ground point held in two dimensions: its y is the world z, hence the comparison of
    // cible_voulue.z with vise.y below.
    const glm::vec2 vise(3000.0f, -2500.0f);
    // Starts huge so that a missing interface, radar or camera fails the 400 m test instead of
    // passing as a perfect hit.
    double erreur = 1e9, cote_radar = 0.0;
    if (const Interface* I = jeu ? jeu->interface().get() : nullptr) {
      cote_radar = I->radar_taille();
      if (Radar* R = I->radar.get()) {
        const glm::vec2 q = R->position_globale() + R->vers_radar(vise) * R->echelle_globale();
        co_await e->clic(moteur::BOUTON_GAUCHE, q);
        co_await e->_reel(1.2);
        if (cam) erreur = std::hypot(cam->cible_voulue.x - vise.x, cam->cible_voulue.z - vise.y);
      }
    }
    _note("Grande carte : la molette recule jusqu'à 9 km ; le radar montre les 10 km et un toucher y centre la vue",
          recul > 5000.0 && cote_radar == 10000.0 && erreur < 400.0,
          moteur::formater("(recul à la molette %d m ; radar %d m ; toucher du radar : écart %d m)", recul, cote_radar,
                           erreur));
  }
  if (_perdu(!jeu)) co_return;

  // --- 4. Images par seconde au repos ---
  {
    const double x = -2000.0;
    // The z comes from route_z for the chosen x, so the two must change together if the viewpoint
    // is moved.
    co_await e->vue({static_cast<float>(x), 0.0f, static_cast<float>(carte.route_z(x))}, 300.0, CAP_OUEST);
    ips_pres = co_await e->mesurer("grande carte : vue rapprochée (300 m)", 3.0);
    co_await e->capture("lot4_grande_pres");
    e->_propre();
    if (ar) co_await e->vue(ar->position(), 900.0, CAP_OUEST);
    co_await e->_reel(0.6);
    const double part = jeu && jeu->interface() ? jeu->interface()->part_carte_libre() : 0.0;
    // The slowest view decides: 60, 24 and 45 images per second give 24, which misses the
    // threshold of 25 despite a good average.
    const double pire = std::min({ips_depart, ips_ensemble, ips_pres});
    _note("Grande carte : carte ≥ 80 % de l'écran au repos", part >= 0.8, moteur::formater("(carte %.1f %%)", part * 100.0));
    e->_note_cadence("Grande carte : images par seconde (départ, ensemble, rapprochée)", pire >= 25.0,
                     moteur::formater("(%.1f / %.1f / %.1f images/s)", ips_depart, ips_ensemble, ips_pres));
  }
  if (_perdu(!jeu)) co_return;
  co_await _appui24();
}

// Finds a post for u to the west of the zone (towards negative x) from which the zone is visible.
// Without terrain, or if no distance gives a clear line, it returns the 900 m post, so the caller
// gets a position but no promise of sight.
glm::vec3 RobotLot4::_guet(const Unite& u, glm::vec3 zone) const {
  const Principal* j = jeu.get();
  const glm::vec3 loin = _libre(u, zone + glm::vec3(-900.0f, 0.0f, 0.0f));
  if (!j || !j->terrain()) return loin;
  const Terrain& t = *j->terrain();
  // Le char se voit à hauteur de caisse, l'éclaireur regarde à hauteur de tourelle. Le relief peut
  // cacher la zone à 900 m (l'épaule de la vallée de la rivière) : l'éclaireur se rapproche alors sur
  // la même ligne, par pas de 50 m, jusqu'à la voir.
  const glm::vec3 vise = zone + glm::vec3(0.0f, static_cast<float>(t.hauteur(zone.x, zone.z) - zone.y) + 2.2f, 0.0f);
  // Thirteen tries, from 900 m down to 300 m inclusive; the first clear line wins, so the unit
  // stays as far away as the relief allows.
  for (double d = 900.0; d >= 300.0; d -= 50.0) {
    const glm::vec3 p = _libre(u, zone + glm::vec3(static_cast<float>(-d), 0.0f, 0.0f));
    // The ground height is taken at p, not at the point requested, because _libre may return a
    // different spot.
    const glm::vec3 oeil(p.x, static_cast<float>(t.hauteur(p.x, p.z)) + 3.0f, p.z);
    if (t.ligne_de_vue(oeil, vise)) return p;
  }
  return loin;
}

moteur::Tache<> RobotLot4::_appui24() {
  RobotEssai* e = r.get();
  // This raw pointer is used only before the first wait. After that the code goes through jeu,
  // which can be tested again.
  const Principal* j = jeu.get();
  if (!e || _perdu(!j || !j->terrain() || !j->artillerie() || !j->appui())) co_return;
  moteur::Lien<const AppuiHorsCarte> AP = j->appui();
  moteur::Lien<const Artillerie> art = j->artillerie();
  moteur::Lien<const Unite> tk = _u(Unite::KOSTRAVA, "tarkan");
  moteur::Lien<const Unite> fu = _u(Unite::ARVEL, "furet");

  // --- 5. Appui du secteur voisin ---
  {
    const glm::vec3 zone = j->terrain()->libre_proche({0.0f, 0.0f, 1500.0f}, Terrain::COMMUN);
    if (fu) {
      _poser(*fu, _guet(*fu, zone), CAP_OUEST);
      e->_scene(Scene::capteur, {fu.get()}, 0.0, true);
    }
    if (tk) {
      _poser(*tk, zone, CAP_EST);
      e->_scene(Scene::sante, {tk.get()}, tk->pv_max, false);
      e->_scene(Scene::capteur, {tk.get()}, 0.0, false);
    }
    co_await e->_jeu(1.0);
    if (jeu && jeu->vision()) e->_scene(Scene::vision, {});
    co_await e->_jeu(0.5);
    // Recorded before the support is called, so it describes the sighting at the moment of the
    // request and not after the shells have landed.
    const bool repere = tk && tk->visible_pour[Unite::ARVEL];
    bool bouton = false, mode = false;
    if (jeu && fu) r->selectionner({fu.get()});
    co_await e->_reel(0.4);
    if (moteur::Bouton* b = AP ? AP->btn.get() : nullptr) {
      bouton = b->visible_dans_arbre();
      co_await e->_clic_bouton(*b);
    }
    // Read between the two clicks: the button must have put the game in the waiting mode before
    // the click on the ground is sent.
    mode = AP && jeu && jeu->attend(Attente::appui_voisin);
    if (tk) {
      co_await e->vue(tk->position(), 400.0, CAP_OUEST);
      // tk is tested again because the camera move just above is a wait. The click aims 1 m above
      // the unit's position.
      if (tk) co_await e->clic(moteur::BOUTON_GAUCHE, e->ecran(tk->position() + glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    if (jeu) r->selectionner({});
    // The impact counter is cumulative, so a baseline is needed: starting from 4, the wait below
    // ends at 7.
    const int impacts0 = art ? art->impacts[Unite::ARVEL] : 0;
    const int pv0 = tk ? static_cast<int>(tk->pv) : 0;
    e->arbre()->regler_echelle_temps(4.0);
    // Also ends if the artillery disappears; impacts is then 0 and the check fails. The time scale
    // must return to 1 right after, or the following steps would run four times too fast.
    co_await e->attendre([&] { return !art || art->impacts[Unite::ARVEL] >= impacts0 + 3; }, 80.0);
    e->arbre()->regler_echelle_temps(1.0);
    co_await e->capture("lot4_appui_voisin");
    const int impacts = art ? art->impacts[Unite::ARVEL] - impacts0 : 0;
    // Unlike impacts, this is the raw total, and the check wants exactly 3: no earlier step may
    // use the Arvel support.
    const int coups = AP ? AP->coups[Unite::ARVEL] : 0;
    const double recharge = AP ? AP->recharge : 0.0;
    const int pv1 = tk ? static_cast<int>(tk->pv) : 0;
    _note("Appui voisin (grande carte) : bouton, toucher d'une zone repérée ; 3 obus d'obusier arrivent du secteur "
          "voisin (hors carte), puis 2 min de recharge",
          repere && bouton && mode && coups == 3 && impacts >= 3 && recharge > 0.0,
          moteur::formater("(Tarkan repéré %s ; bouton %s, mode %s ; coups %d, impacts +%d ; PV du Tarkan %d → %d ; "
                           "recharge %d s)",
                           repere, bouton, mode, coups, impacts, pv0, pv1, recharge));
  }

  // --- 6. Salve de roquettes ennemie ---
  {
    if (tk) _poser(*tk, {4000.0f, 0.0f, 4000.0f}, 0.0);
    if (fu && jeu) {
      // The order is built by hand because it needs a camp and an end time. Here rayon carries a
      // time, the current one plus 999, not a distance.
      Ordre o = Ordre::de_scene(Scene::revele, {fu.get()});
      o.camp = Unite::KOSTRAVA;
      o.rayon = jeu->temps() + 999.0;
      e->_scene(std::move(o));
    }
    if (jeu && jeu->vision()) e->_scene(Scene::vision, {});
    const int impacts0 = art ? art->impacts[Unite::KOSTRAVA] : 0;
    const int cb0 = AP ? AP->contre_batterie[Unite::ARVEL] : 0;
    if (AP) e->_scene(Scene::salve_voisine, {}, 0.05);
    co_await e->_jeu(0.5);
    // The alert is copied half a second after the salvo is ordered, so an empty string means it
    // was not announced at once. The delay counts from this same reading to the sixth impact and
    // must reach 15.
    const std::string alerte = AP ? AP->derniere_alerte : "";
    const double t_alerte = jeu ? jeu->temps() : 0.0;
    e->arbre()->regler_echelle_temps(4.0);
    co_await e->attendre([&] { return !art || art->impacts[Unite::KOSTRAVA] >= impacts0 + 6; }, 90.0);
    e->arbre()->regler_echelle_temps(1.0);
    const double delai = jeu ? jeu->temps() - t_alerte : 0.0;
    const int impacts = art ? art->impacts[Unite::KOSTRAVA] - impacts0 : 0;
    // Counter-battery is required only when this is true; without the radar, an unchanged counter
    // still passes.
    const bool radar = AP && AP->_radar(Unite::ARVEL);
    const int cb1 = AP ? AP->contre_batterie[Unite::ARVEL] : 0;
    const int salves = AP ? AP->salves[Unite::KOSTRAVA] : 0;
    _note("Kostrava : salve de 6 roquettes depuis le secteur voisin, annoncée tout de suite (une trentaine de secondes "
          "pour bouger) ; contre-batterie : la batterie lointaine doit bouger",
          salves >= 1 && !alerte.empty() && delai >= 15.0 && impacts >= 6 && (!radar || cb1 > cb0),
          moteur::formater("(« %s » ; impacts +%d après %.0f s ; radar du joueur %s, contre-batterie %d → %d)", alerte,
                           impacts, delai, radar, cb0, cb1));
  }

  // --- 7. Retour aux cartes ordinaires ---
  if (e->C) e->C->grande_carte = false;
  // The screen identifier is taken before rejouer, so that the wait can tell the new battle from
  // the one still displayed.
  const std::uint64_t id = e->arbre()->id_ecran_courant();
  if (jeu) r->rejouer();
  if (!co_await e->_attendre_combat(id) || !e->jeu) {
    _note("Retour aux anciennes cartes", false, "(la carte ne s'est pas chargée)");
    co_return;
  }
  // jeu must be attached to the new battle before _u or the configuration is read. The links taken
  // at the start of this method belong to the previous battle and are not used from here on.
  jeu = e->jeu.get();
  co_await e->_reel(1.0);
  const Principal* p = jeu.get();
  if (!p) co_return;
  const Unite* ba = _u(Unite::ARVEL, "bastion");
  const bool grand = p->config().carte.grand;
  const double taille = p->config().carte.TAILLE;
  // Same call as in the range check, but with grand read from the new battle: 1 300 m is now
  // expected where the large map gave 30 000.
  const double hulotte = Artillerie::piece("hulotte", grand).max;
  const double canon = ba ? ba->donnees->portee : -1.0;
  const double vue = ba ? ba->donnees->vision : -1.0;
  const double dist_max = p->cam() ? p->cam()->echelle.DIST_MAX : 0.0;
  _note("Partie rapide ordinaire après la grande carte : carte de 1,5 km et chiffres d'avant (Hulotte 1 300 m, canon "
        "460 m, vue 260 m)",
        !grand && taille == 1500.0 && hulotte == 1300.0 && ba && canon == 460.0 && vue == 260.0 && dist_max == 950.0,
        moteur::formater("(grande %s, côté %d m, Hulotte %d m, canon %d m, vue %d m, recul max %d m)", grand, taille,
                         hulotte, canon, vue, dist_max));
}

}  // namespace jeu
