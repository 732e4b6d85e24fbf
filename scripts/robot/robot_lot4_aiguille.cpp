// Le drone à fibre en vue subjective joué comme un joueur : décollage par le panneau, vol au clavier,
// à la souris et au doigt, pose en embuscade, fibre sans brouillage, retour et reprise, verrouillage et
// plongée, fil au sol remonté par l'ennemi, fil cassé (bois, bobine, véhicule), images par seconde.
// Et la course filmée des systèmes sans équipage.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/tache.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controles.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/pilotage.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_lot4.h"

namespace jeu {

namespace {

// In the heading formula used further down, forward is (-sin, 0, -cos). At -PI/2 this gives (1, 0,
// 0), so a drone with this heading flies toward +x, and +PI/2 sends it toward -x.
constexpr double CAP_JOUEUR = -moteur::PI / 2.0;

const char* vrai(bool b) { return b ? "true" : "false"; }

// Height is left out on purpose: climbing or diving must not count as distance covered or hide how
// close a vehicle passes to the wire.
double au_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

double angle_court(double a) { return std::remainder(a, 2.0 * moteur::PI); }

// Les casses du fil de l'Aiguille pour une cause (aucune : 0).
int casses(const Aiguille& a, const char* cause) {
  // Looks the cause up with find because the map is const here and a cause that has no entry must
  // read as zero.
  const auto i = a.casses.find(cause);
  return i == a.casses.end() ? 0 : i->second;
}

// Les n premiers caractères d'un texte UTF-8 (un caractère n'est jamais coupé).
std::string debut_texte(const std::string& t, std::size_t n) {
  // i counts bytes and vus counts characters. After a lead byte, the inner loop swallows the
  // continuation bytes (binary 10xxxxxx). With "été" and n = 1 it takes two bytes and returns "é".
  // A text shorter than n characters comes back whole.
  std::size_t i = 0, vus = 0;
  while (i < t.size() && vus < n) {
    ++i;
    while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
    ++vus;
  }
  return t.substr(0, i);
}

// Le point de parcage lointain de l'ennemi pendant l'essai.
const glm::vec3 PARC_ENNEMI(900.0f, 0.0f, 700.0f);

}  // namespace

// ---------------------------------------------------------------- le drone à la première personne

moteur::Tache<> RobotLot4::partie23() {
  RobotEssai* e = r.get();
  if (!e) co_return;
  e->_annoncer(RobotEssai::CONTROLES.at("partie23"));
  BaseArriere* B = e->ecran_base();
  moteur::Lien<moteur::Bouton> rapide = B ? B->btn_rapide() : moteur::Lien<moteur::Bouton>();
  // On failure _lancer has already recorded the failed check under this name, so the scenario just
  // stops here.
  if (!co_await _lancer(rapide, "Aiguille : partie rapide")) co_return;
  _calme();
  const Principal* j = jeu.get();
  // Gives the robot the reason for stopping when the battle or one of its systems is absent. The
  // same test is repeated after waits below, because the game runs on while this coroutine is
  // suspended and a linked object may have gone.
  if (e->_perdu(!j || !j->aiguille() || !j->terrain())) co_return;
  moteur::Lien<const Aiguille> A = j->aiguille();
  moteur::Lien<const Unite> eq = _u(Unite::ARVEL, "pilotes");
  moteur::Lien<const Unite> tk = _u(Unite::KOSTRAVA, "tarkan");
  if (!eq || !tk) {
    _note("Aiguille : équipe de pilotes", false,
          moteur::formater("(pilotes %s, Tarkan %s)", eq ? "trouvés" : "absents", tk ? "trouvé" : "absent"));
    co_return;
  }
  _ranger({eq.get(), tk.get()});
  // Nine are given so that the takeoff check can expect exactly eight: one takeoff uses one
  // Aiguille.
  e->_scene(Scene::aiguilles, {eq.get()}, 9.0);
  // This free point is the common base of the scenario: the spool, vehicle and frame-rate steps
  // put the crew back here, and the last frame-rate measurement looks at it again.
  const glm::vec3 p0 = _libre(*eq, {-420.0f, 0.0f, -60.0f});
  e->_poser(*eq, p0, CAP_JOUEUR);
  co_await e->vue(p0, 200.0, CAP_JOUEUR);
  // Reference rate for the comparison at the very end. It has to be taken before the first flight,
  // or a lasting slowdown caused by flying would already be included in it.
  const double ips_avant = co_await e->mesurer("Aiguille : vue normale avant le vol", 3.0);
  if (e->_perdu(!A, !eq || !tk)) co_return;

  // --- Décollage par le panneau ---
  {
    r->selectionner({eq.get()});
    co_await e->_reel(0.4);
    if (e->_perdu(!A, !eq)) co_return;
    moteur::Lien<moteur::Bouton> bl = A->btn_lancer;
    // Visibility is noted before the click, since clicking may change what is on screen. The check
    // thus proves that a player could have seen the button.
    const bool bouton = bl && bl->visible_dans_arbre();
    if (bl) co_await e->_clic_bouton(*bl);
    co_await e->_reel(0.3);
    if (e->_perdu(!A, !eq)) co_return;
    const bool panneau = A->preparation && A->preparation->visible_dans_arbre();
    // The text is copied while the panel is open. The check runs after takeoff, when the panel may
    // have closed.
    std::string texte = A->description_prep ? A->description_prep->texte() : std::string();
    co_await e->capture("lot4_aiguille_preparation");
    if (e->_perdu(!A, !eq)) co_return;
    if (auto* b = A->preparation ? dynamic_cast<moteur::Bouton*>(A->preparation->trouver_descendant("AiguilleDecoller"))
                                 : nullptr)
      co_await e->_clic_bouton(*b);
    co_await e->_reel(0.5);
    if (e->_perdu(!A, !eq)) co_return;
    const bool camera = A->camera && A->camera->courante();
    const bool cachee = j->interface() && j->interface()->racine && !j->interface()->racine->visible();
    const PortePilotage* porte = PortePilotage::de(*e->arbre());
    // Pointer capture is required only when the robot has a display: the check accepts capturee or
    // the absence of e->affichage.
    const bool capturee = porte && porte->pointeur_capture();
    const int restantes = eq->aiguilles;
    // Shortened for the report line only; the search for "fil 2 km" runs on the full text.
    const std::string court = debut_texte(texte, 70);
    _note("Aiguille : équipe choisie → « Aiguille » → panneau (charge, bobine, caméra) → « Décoller » : vue subjective "
          "plein écran, souris capturée",
          bouton && panneau && A->actif && camera && cachee && (capturee || !e->affichage) &&
              texte.find("fil 2 km") != std::string::npos && restantes == 8,
          moteur::formater("(bouton %s, panneau %s « %s » ; en vol %s, caméra du drone %s, interface cachée %s, souris "
                           "%d ; Aiguilles restantes %d)",
                           vrai(bouton), vrai(panneau), court, vrai(A->actif), vrai(camera), vrai(cachee),
                           capturee ? 1 : 0, restantes));
  }

  // --- Clavier et souris ---
  {
    const Unite* d = A->drone.get();
    if (e->_perdu(false, !d)) co_return;
    // The position is copied, not referenced, because the drone moves during the three seconds of
    // key hold and the distance is measured from this starting point.
    const glm::vec3 p1 = d->position();
    co_await _tenir_touche(moteur::physique::W, 3.0);
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    const double avance = au_sol(p1, A->drone->position());
    const double lacet0 = A->lacet;
    const PortePilotage* porte = PortePilotage::de(*e->arbre());
    // With the pointer captured, a bare mouse move steers. Without capture, the moves carry the
    // right-button mask so that they count as a drag.
    const int masque = porte && porte->pointeur_capture() ? 0 : moteur::MASQUE_DROIT;
    // Ten moves of 30 pixels, one per image, add up to 300 pixels sideways, like a hand moving and
    // not a single jump.
    for (int k = 0; k < 10; ++k) {
      e->_souris_bouge({640.0f, 360.0f}, {30.0f, 0.0f}, masque);
      co_await e->_image();
    }
    co_await e->_jeu(0.2);
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    // The check takes the absolute value, so it asks for a turn of more than 0.3 rad whichever way
    // it goes.
    const double cap = angle_court(A->lacet - lacet0);
    const double alt0 = A->drone->position().y;
    co_await _tenir_touche(moteur::physique::MAJ_G, 1.5);
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    const double monte = A->drone->position().y - alt0;
    const double fil = A->fil_utilise;
    co_await e->capture("lot4_aiguille_vol");
    _note("Aiguille au clavier et à la souris : W avance, la souris tourne, Maj monte ; le fil se déroule",
          avance > 30.0 && std::abs(cap) > 0.3 && monte > 3.0 && fil > 30.0,
          moteur::formater("(avancé %d m, cap %+.2f rad, monté %.1f m, fil déroulé %d m)", static_cast<int>(avance), cap,
                           monte, static_cast<int>(fil)));
  }

  // --- Manette virtuelle au doigt ---
  {
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    // Switches to touch mode for this step; the order at the end of the block puts the mode back
    // to what the real device calls for.
    e->_scene(Scene::aiguille_tactile, {}, 0.0, true);
    co_await e->_image();
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    const float s = static_cast<float>(j->echelle_ui());
    // The stick centre is in interface units and the touch events are in screen pixels, hence the
    // scale factor. Index 1 is the right-hand stick.
    const glm::vec2 c = A->centres_manches()[1] * s;
    const glm::vec3 p1 = A->drone->position();
    e->_toucher(1, c, true);
    co_await e->_image();
    glm::vec2 avant = c;
    // The finger slides upward in stages, and each event carries the step since the previous one.
    // At scale 1 the offsets -30, -70 and -85 give steps of -30, -40 and -15.
    for (const glm::vec2 k : {glm::vec2(0.0f, -30.0f), glm::vec2(0.0f, -70.0f), glm::vec2(0.0f, -85.0f)}) {
      const glm::vec2 q = c + k * s;
      e->_glisser(1, q, q - avant);
      avant = q;
      co_await e->_image();
    }
    co_await e->_jeu(2.5);
    if (e->_perdu(!A)) co_return;
    // Read while the finger is still down. After the release below, the stick is expected to be
    // exactly zero and this value would be lost.
    const glm::vec2 tenue = A->entrees.manches[1];
    e->_toucher(1, avant, false);
    co_await e->_image();
    if (e->_perdu(!A, (A && !A->drone))) co_return;
    const double avance = au_sol(p1, A->drone->position());
    co_await e->capture("lot4_aiguille_tactile");
    if (e->_perdu(!A)) co_return;
    const bool relachee = A->entrees.manches[1] == glm::vec2(0.0f);
    _note("Aiguille au doigt : la manette virtuelle de droite fait avancer ; relâchée, elle revient au centre",
          avance > 20.0 && tenue.y < -0.5f && relachee,
          moteur::formater("(manette (%.2f, %.2f), avancé %d m, relâchée %s)", tenue.x, tenue.y, static_cast<int>(avance),
                           vrai(relachee)));
    e->_scene(Scene::aiguille_tactile, {}, 0.0, moteur::appareil_mobile());
  }

  // --- Posée en embuscade ---
  {
    // The same command works both ways: it lands the drone here, and the lock-on step sends it
    // again to take off when the drone is still landed.
    _commande(CommandeAiguille::poser);
    co_await e->_reel(0.6);
    if (e->_perdu(!A)) co_return;
    // The counter is sampled after 0.6 s so that the text changes caused by the landing itself
    // aren't counted. One change per second over the next 4 s, plus one at the edge of the window,
    // gives the limit of 5.
    const int c0 = A->changements_hud;
    co_await e->_reel(4.0);
    if (e->_perdu(!A)) co_return;
    const int changes = A->changements_hud - c0;
    co_await e->capture("lot4_aiguille_pose");
    if (e->_perdu(!A)) co_return;
    _note("Aiguille posée (embuscade) : l'écran reste calme (au plus un changement de texte par seconde, rien ne "
          "clignote)",
          A->pose && changes <= 5, moteur::formater("(posé %s ; %d changement(s) en 4 s)", vrai(A->pose), changes));
  }

  // --- Fibre : pas de brouillage ---
  {
    // Stays false when the enemy jammer, the drone or the electronic warfare system is absent, so
    // the check fails instead of passing without having tested anything.
    bool libre = false;
    moteur::Lien<const Unite> echo = _u(Unite::KOSTRAVA, "echo");
    if (echo && A->drone && j->ge()) {
      _poser(*echo, A->drone->position() + glm::vec3(80.0f, 0.0f, 0.0f), 0.0);
      co_await e->_jeu(0.6);
      if (e->_perdu(!A)) co_return;
      const Unite* d = A->drone.get();
      // Two separate proofs are needed: the drone isn't jammed with the jammer 80 m away, and it
      // isn't classed as a radio unit at all.
      libre = d && j->ge() && !j->ge()->brouille(*d) && !GuerreElectronique::est_radio(d);
      // The jammer goes back to the distant park so that it has no part in the steps that follow.
      if (echo) _poser(*echo, PARC_ENNEMI, 0.0);
    }
    _note("Aiguille : fibre optique, un brouilleur ennemi à 80 m ne la coupe pas", echo && libre,
          moteur::formater("(brouillée %s)", echo ? vrai(!libre) : "pas d'Écho ennemi"));
  }

  // --- Échap, puis « Reprendre l'Aiguille » ---
  {
    co_await e->touche(moteur::touche::ECHAP);
    co_await e->_reel(0.5);
    if (e->_perdu(!A, !eq)) co_return;
    CameraCommandement* cc = j->cam().get();
    const PortePilotage* porte = PortePilotage::de(*e->arbre());
    // A clean return means that everything piloting took over is handed back together: command
    // camera current and processing, interface visible, pointer released, gestures accepting
    // input. One item left behind makes the check fail.
    const bool propre = !A->actif && cc && cc->camera && cc->camera->courante() && j->interface() &&
                        j->interface()->racine && j->interface()->racine->visible() &&
                        !(porte && porte->pointeur_capture()) && j->gestes() && j->gestes()->entree_active() &&
                        cc->traitement_actif();
    // Selecting the crew again comes before the button is read, as the resume button is expected
    // to appear for the selected crew.
    r->selectionner({eq.get()});
    co_await e->_reel(0.5);
    if (e->_perdu(!A, !eq)) co_return;
    const bool bouton = A->btn_reprendre && A->btn_reprendre->visible_dans_arbre();
    co_await e->capture("lot4_aiguille_retour");
    if (e->_perdu(!A)) co_return;
    if (moteur::Bouton* b = A->btn_reprendre.get()) co_await e->_clic_bouton(*b);
    co_await e->_reel(0.4);
    if (e->_perdu(!A)) co_return;
    const bool repris = A->actif;
    _note("Aiguille : Échap = retour propre à la vue normale (caméra, interface, souris, gestes) ; l'Aiguille posée se "
          "reprend par « Reprendre l'Aiguille »",
          propre && bouton && repris && A->sorties >= 1,
          moteur::formater("(retour %s ; bouton Reprendre %s ; reprise %s)", vrai(propre), vrai(bouton), vrai(repris)));
  }

  // --- Verrouillage, plongée, impact ---
  {
    if (e->_perdu(!A, (A && !A->drone) || !tk)) co_return;
    // Reprise, elle repart de là où elle était posée.
    if (A->pose) _commande(CommandeAiguille::poser);
    // Turns the heading into a horizontal unit vector: 0 gives -z and -PI/2 gives +x. The target
    // can then be put straight ahead of the drone wherever the previous steps left it pointing.
    const glm::vec3 avant(static_cast<float>(-std::sin(A->lacet)), 0.0f, static_cast<float>(-std::cos(A->lacet)));
    glm::vec3 sol = A->drone->position();
    sol.y = 0.0f;
    _poser(*tk, sol + avant * 140.0f, 0.0);
    // Full health before the strike, so that the damage threshold of 450 is measured from a known
    // state even if the tank had been hit earlier.
    e->_scene(Scene::sante, {&*tk}, tk->pv_max, false);
    glm::vec3 p = A->drone->position();
    p.y = j->terrain()->hauteur_sol(p.x, p.z) + 40.0f;
    _placer_aiguille(p);
    // Aims from the new drone position to 1.2 m above the tank's origin. It uses the tank's actual
    // position, since _poser may have moved it to the nearest free point.
    const glm::vec3 v = tk->position() + glm::vec3(0.0f, 1.2f, 0.0f) - p;
    // Inverse of the forward formula above: v = (140, y, 0) gives atan2(-140, 0) = -PI/2, the
    // heading that flies toward +x.
    e->_scene(Scene::aiguille_cap, {}, std::atan2(-v.x, -v.z));
    // Pitch is the height difference over the horizontal distance. On flat ground, 38.8 m down
    // over 140 m gives about -0.27 rad, nose down.
    e->_scene(Scene::aiguille_tangage, {}, std::atan2(v.y, std::hypot(v.x, v.z)));
    // La caméra suit le drone dès l'image suivante.
    co_await e->_image();
    co_await e->_image();
    const glm::vec2 centre = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
    co_await e->clic(moteur::BOUTON_GAUCHE, centre);
    // Le clic part au pas suivant, comme un ordre.
    co_await e->_jeu(0.1);
    if (e->_perdu(!A, !tk)) co_return;
    const bool verrou = A->verrou.get() == tk.get();
    co_await e->capture("lot4_aiguille_verrou");
    if (e->_perdu(!A, !tk)) co_return;
    // Read between the two clicks: the lock has done no damage yet, and the dive hasn't begun.
    const double pv0 = tk->pv;
    co_await e->clic(moteur::BOUTON_GAUCHE, centre);
    co_await e->_jeu(0.1);
    if (e->_perdu(!A)) co_return;
    const bool plongee = A->plongee;
    // Also ends when the link to A is lost; otherwise the wait would run its full 15 s on an
    // object that is gone.
    auto frappe = [A] { return !A || A->frappes >= 1; };
    co_await e->attendre(frappe, 15.0);
    co_await e->capture("lot4_aiguille_liaison_perdue");
    co_await _attendre_sortie(A);
    if (e->_perdu(!A)) co_return;
    // The health after impact comes from the strike record, not from the tank, which may not
    // survive. With no strike recorded, pv1 equals pv0 and the check fails. From 1000 points, the
    // result must be below 550.
    const double pv1 = A->derniere_frappe ? A->derniere_frappe->pv_apres : pv0;
    _note("Aiguille : clic = verrouiller la cible au centre, second clic = plongée, impact (charge creuse), puis "
          "« liaison perdue » et retour à la vue normale",
          verrou && plongee && A->frappes == 1 && pv1 < pv0 - 450.0 && !A->actif && !A->fils.empty(),
          moteur::formater("(verrou %s, plongée %s ; PV du Tarkan %d → %d ; revenu %s ; fils au sol %d)", vrai(verrou),
                           vrai(plongee), static_cast<int>(pv0),
                           A->derniere_frappe ? static_cast<int>(A->derniere_frappe->pv_apres) : -1, vrai(!A->actif),
                           static_cast<int>(A->fils.size())));
  }

  // --- Le fil au sol remonté par l'ennemi ---
  {
    // Le char frappé peut n'être plus qu'une épave : le suivant fait l'ennemi qui trouve le fil.
    if (!tk || !tk->vivant) tk = _u(Unite::KOSTRAVA, "tarkan");
    int n0 = 0, n1 = 0;
    bool avant = false, apres = false, reperee = false;
    if (!A->fils.empty() && tk && eq && j->artillerie()) {
      const Aiguille::FilPose& f = A->fils.front();
      e->_scene(Scene::fil_trouve, {}, 0.0, false);
      // Points and departure are copied because f refers to an element inside A->fils, and the
      // list may change while the game runs during the waits below.
      const std::vector<glm::vec3> pts = f.points;
      const glm::vec3 depart = f.depart;
      // These two orders concern what the enemy side already knows of the crew and of departure
      // points. They come before the baseline reading, because the check requires the departure
      // not to be spotted beforehand.
      Ordre cache = Ordre::de_scene(Scene::revele, {eq.get()});
      cache.camp = Unite::KOSTRAVA;
      cache.rayon = 0.0;
      e->_scene(std::move(cache));
      Ordre oublies = Ordre::de_scene(Scene::departs);
      oublies.camp = Unite::KOSTRAVA;
      e->_scene(std::move(oublies));
      _poser(*tk, PARC_ENNEMI, 0.0);
      co_await e->_jeu(2.5);
      if (e->_perdu(!A, !tk || !eq)) co_return;
      // Baseline taken after 2.5 s of play with the tank parked far away, so that a later rise in
      // the count can be put down to the tank standing on the wire.
      n0 = A->fils_trouves;
      avant = j->artillerie()->zone_reperee(Unite::KOSTRAVA, depart);
      // The middle of the wire is away from both the crew and the impact point: with 9 points,
      // index 4. Spotting the crew then has to come from following the wire, not from standing
      // beside them.
      _poser(*tk, pts[pts.size() / 2], 0.0);
      e->_scene(Scene::sante, {&*tk}, tk->pv_max, false);
      co_await e->_jeu(3.0);
      if (e->_perdu(!A, !tk || !eq)) co_return;
      n1 = A->fils_trouves;
      apres = j->artillerie()->zone_reperee(Unite::KOSTRAVA, depart);
      // The reveal is stored as an end time per side, so the crew counts as spotted while that
      // time is later than the battle clock.
      reperee = eq->revele_jusqu[Unite::KOSTRAVA] > j->temps();
      _poser(*tk, PARC_ENNEMI, 0.0);
    }
    _note("Le fil reste au sol : un ennemi qui le trouve le remonte jusqu'aux pilotes (point de départ repéré, équipe "
          "repérée 60 s)",
          n1 > n0 && !avant && apres && reperee,
          moteur::formater("(trouvés %d → %d ; départ repéré %s → %s ; équipe repérée %s)", n0, n1, vrai(avant),
                           vrai(apres), vrai(reperee)));
  }

  // --- Fil accroché dans un bois ---
  {
    const double demi = j->config().carte.DEMI;
    const Terrain& T = *j->terrain();
    bool trouve = false;
    glm::vec3 bois(0.0f);
    // Tries at most 400 random points for one with trees at x, x - 40 and x - 80, for example 100,
    // 60 and 20. The drone will fly toward -x, so this line samples its path. The x range stops at
    // 0.2 of the half-map to favour room on that side.
    for (int k = 0; k < 400 && !trouve; ++k) {
      // Deux tirages séparés (l'ordre des arguments d'un appel n'est pas fixé), du hasard du robot.
      const double x = e->hasard().reel(-0.8, 0.2) * demi;
      const double z = e->hasard().reel(-0.8, 0.8) * demi;
      if (T.dans_bois(x, z) && T.dans_bois(x - 40.0, z) && T.dans_bois(x - 80.0, z)) {
        trouve = true;
        bois = glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z));
      }
    }
    const int t0 = casses(*A, "tension");
    if (trouve && eq) {
      // The crew stands 60 m on the +x side, behind the drone's start, so the wire trails back
      // from the wood toward them.
      _poser(*eq, bois + glm::vec3(60.0f, 0.0f, 0.0f), CAP_JOUEUR);
      if (co_await _decoller(A, eq) && A && A->drone) {
        e->_scene(Scene::aiguille_aide, {}, 2.0);
        // Starts 10 m before the wood point and 3 m above the ground, low enough to stay among the
        // trees and under the 6 m limit tested below.
        const glm::vec3 depart(bois.x + 10.0f, T.hauteur_sol(bois.x + 10.0, bois.z) + 3.0f, bois.z);
        _placer_aiguille(depart);
        e->_scene(Scene::aiguille_cap, {}, moteur::PI / 2.0);
        _cle(moteur::physique::W, true);
        // Tenu dans le bois, à 6 m du sol au plus : hors du bois (après y être entré, ou à 20 m du
        // départ sans y entrer) ou trop haut, il revient au départ.
        bool entre = false;
        // This condition also acts: besides saying when to stop, it puts the drone back at the
        // start whenever it leaves the useful zone. It's called about every 0.1 s, and entre is
        // captured by reference so that its value lasts from one call to the next.
        auto tenir = [this, A, &T, depart, t0, &entre] {
          if (!A || !A->actif || A->casses.at("tension") > t0) return true;
          if (const Unite* d = A->drone.get()) {
            const glm::vec3 p = d->position();
            const bool dedans = T.dans_bois(p.x, p.z);
            entre = entre || dedans;
            // Being outside the wood is normal at the start. It counts as having left only after
            // an entry, or once the drone is more than 20 m from the start without one.
            const bool sorti = !dedans && (entre || au_sol(p, depart) > 20.0);
            if (sorti || p.y - T.hauteur_sol(p.x, p.z) > 6.0) {
              _placer_aiguille(depart);
              entre = false;
            }
          }
          return false;
        };
        co_await e->attendre(tenir, 12.0, 0.1);
        // W is released however the wait ended; a key left down would carry over into the next
        // flight.
        _cle(moteur::physique::W, false);
        co_await _attendre_sortie(A);
      }
    }
    if (e->_perdu(!A)) co_return;
    _note("Fil accroché : en rase-mottes dans le bois (aide Expert), la tension monte (jauge) et le fil casse",
          casses(*A, "tension") > t0,
          moteur::formater("(bois trouvé %s ; casses par tension %d)", vrai(trouve), casses(*A, "tension")));
  }

  // --- Bout de la bobine ---
  {
    // Breaks add up over the whole battle, so success is an increase over this value and not a
    // non-zero count.
    const int b0 = casses(*A, "bobine");
    if (eq) {
      _poser(*eq, p0, CAP_JOUEUR);
      if (co_await _decoller(A, eq) && A) {
        e->_scene(Scene::aiguille_aide, {}, 0.0);
        // Sets the spool to what is already unwound plus 40 m: with 25 m out, 65 m. The end then
        // comes within the ten-second wait, where the 2000 m short spool would not.
        e->_scene(Scene::aiguille_bobine, {}, A->fil_utilise + 40.0);
        _cle(moteur::physique::W, true);
        auto casse = [A, b0] { return !A || !A->actif || A->casses.at("bobine") > b0; };
        co_await e->attendre(casse, 10.0, 0.1);
        _cle(moteur::physique::W, false);
        co_await _attendre_sortie(A);
      }
    }
    if (e->_perdu(!A)) co_return;
    const bool longueurs = A->longueur_bobine_bataille("courte") == 2000.0 && A->longueur_bobine_bataille("longue") == 4000.0;
    _note("Bout de la bobine : le fil casse net et la liaison est perdue (bobines 2/4 km ici, 10/20 km sur la grande "
          "carte)",
          casses(*A, "bobine") > b0 && longueurs, moteur::formater("(casses bobine %d)", casses(*A, "bobine")));
  }

  // --- Un véhicule roule sur le fil ---
  {
    moteur::Lien<const Unite> fu = _u(Unite::ARVEL, "furet");
    const int v0 = casses(*A, "vehicule");
    std::string essai;
    // The cut is a matter of chance, so up to four tries are made, stopping at the first cut. At
    // 35 % per pass, one pass per try gives 1 - 0.65^4, about 82 %, of seeing at least one.
    for (int k = 1; k <= 4 && fu && eq && A && casses(*A, "vehicule") == v0; ++k) {
      _poser(*eq, p0, CAP_JOUEUR);
      if (!co_await _decoller(A, eq) || !A) break;
      e->_scene(Scene::aiguille_aide, {}, 0.0);
      e->_scene(Scene::aiguille_cap, {}, CAP_JOUEUR);
      co_await _tenir_touche(moteur::physique::W, 5.0);
      if (e->_perdu(!A)) co_return;
      // Landing stops the drone while keeping the flight active, so the laid wire no longer
      // stretches and the vehicle can follow a fixed line.
      _commande(CommandeAiguille::poser);
      const std::vector<glm::vec3> pts = A->fil_points;
      double plus_pres = std::numeric_limits<double>::infinity();
      std::set<std::size_t> approches;
      if (fu && !pts.empty()) {
        // The vehicle starts 15 m behind the first point, facing the way the drone flew, so that
        // it drives along the wire and not just across it.
        _poser(*fu, pts.front() + glm::vec3(-15.0f, 0.0f, 0.0f), CAP_JOUEUR);
        Ordre route = Ordre::de_scene(Scene::route, {fu.get()});
        // The route begins at the second point, because the vehicle already passes the first on
        // its way there. With a single point the route is empty.
        route.points.assign(pts.begin() + 1, pts.end());
        e->_scene(std::move(route));
        // Stops on a cut or when the flight ends. The distances gathered along the way don't
        // affect the result; they go into the report to show whether a failed try came from bad
        // luck or from a vehicle that never reached the wire.
        auto suivre = [A, fu, v0, &pts, &plus_pres, &approches] {
          if (!A || !A->actif || A->casses.at("vehicule") > v0) return true;
          if (const Unite* u = fu.get())
            for (std::size_t i = 0; i < pts.size(); ++i) {
              const double d = au_sol(u->position(), pts[i]);
              plus_pres = std::min(plus_pres, d);
              // Compares squares: 16 is 4 m squared. The set keeps indices, so a point approached
              // on several calls is counted once.
              if (d * d <= 16.0) approches.insert(i);
            }
          return false;
        };
        co_await e->attendre(suivre, 20.0, 0.1);
      }
      // plus_pres stays infinite when no distance was measured, and the report then shows -1.
      essai = moteur::formater("essai %d : %d points du fil, %d approchés à 4 m, au plus près %.1f m", k,
                               static_cast<int>(pts.size()), static_cast<int>(approches.size()),
                               std::isfinite(plus_pres) ? plus_pres : -1.0);
      if (fu) e->_scene(Scene::arreter, {&*fu}, 0.0, false);
      if (e->_perdu(!A)) co_return;
      // With no cut, the flight is ended by order, so that the next try can take off afresh.
      if (casses(*A, "vehicule") == v0 && A->drone) e->_scene(Scene::aiguille_perdue, {});
      co_await _attendre_sortie(A);
      // Tops the crew up to at least three for the next takeoff: 1 becomes 3, while 5 stays 5.
      if (eq) e->_scene(Scene::aiguilles, {eq.get()}, std::max(eq->aiguilles, 3));
    }
    if (e->_perdu(!A)) co_return;
    _note("Fil coupé par un véhicule qui roule dessus (risque 35 % par passage)", casses(*A, "vehicule") > v0,
          moteur::formater("(casses véhicule %d ; %s)", casses(*A, "vehicule"), fu ? essai : std::string("pas de Furet")));
  }

  // --- Images par seconde ---
  {
    // Both rates start at zero, so a failed takeoff leaves ips_fpv under the required 25 and the
    // check fails.
    double ips_fpv = 0.0, ips_apres = 0.0;
    if (eq) {
      _poser(*eq, p0, CAP_JOUEUR);
      if (co_await _decoller(A, eq) && A && A->drone) {
        _placer_aiguille(A->drone->position() + glm::vec3(0.0f, 30.0f, 0.0f));
        ips_fpv = co_await e->mesurer("Aiguille : vue subjective", 3.0);
        co_await e->touche(moteur::touche::ECHAP);
        co_await e->_reel(0.4);
      }
    }
    // Same point, distance and heading as the first measurement; with another view the two rates
    // couldn't be compared.
    co_await e->vue(p0, 200.0, CAP_JOUEUR);
    ips_apres = co_await e->mesurer("Aiguille : vue normale après le vol", 3.0);
    // The normal view must keep 85 % of its earlier rate: 60 images per second before the flight
    // requires at least 51 after it. The floor of 0.01 stops a zero reference from letting a zero
    // rate pass.
    e->_note_cadence(
        "Aiguille : images par seconde en vue subjective et après le retour (pas de perte durable)",
        ips_fpv >= 25.0 && ips_apres >= 0.85 * std::max(ips_avant, 0.01),
        moteur::formater("(avant %.1f, vue subjective %.1f, après %.1f images/s)", ips_avant, ips_fpv, ips_apres));
  }
}

}  // namespace jeu

// ---------------------------------------------------------------- la course filmée

namespace jeu {

moteur::Tache<bool> RobotLot4::video() {
  RobotEssai* e = r.get();
  if (!e) co_return false;
  BaseArriere* B = e->ecran_base();
  moteur::Lien<moteur::Bouton> rapide = B ? B->btn_rapide() : moteur::Lien<moteur::Bouton>();
  if (!co_await _lancer(rapide, "Vidéo du lot 4")) co_return false;
  _calme();
  const Principal* j = jeu.get();
  if (!j || !j->aiguille() || !j->robots()) co_return false;
  moteur::Lien<const Aiguille> A = j->aiguille();
  moteur::Lien<const Unite> se = _u(Unite::ARVEL, "semeur"), eq = _u(Unite::ARVEL, "pilotes"),
                      tk = _u(Unite::KOSTRAVA, "tarkan");
  _ranger({se.get(), eq.get(), tk.get()});
  const Robots& R = *j->robots();

  // Le champ de mines du Semeur.
  if (se) {
    const glm::vec3 zm = _libre(*se, {-420.0f, 0.0f, -200.0f});
    // The Semeur starts 45 m short of the field on the -x side, and the camera is centred between
    // the two so that both are in the picture.
    _poser(*se, zm + glm::vec3(-45.0f, 0.0f, 0.0f), CAP_JOUEUR);
    co_await e->vue(zm + glm::vec3(-20.0f, 0.0f, 0.0f), 120.0, CAP_JOUEUR + 0.5);
    if (se) r->selectionner({se.get()});
    co_await e->_reel(1.0);
    // Le champ se demande au bouton, comme un joueur : caché, il n'y a pas de champ à filmer.
    if (moteur::Bouton* bm = R.btn_mines.get(); bm && bm->visible_dans_arbre())
      co_await e->_clic_bouton(*bm);
    else
      moteur::avertir("vidéo du lot 4 : le bouton des mines du Semeur est caché");
    co_await e->_reel(0.6);
    // The ground point is converted to screen coordinates at the moment of the click, so it
    // matches the view set above.
    co_await e->clic(moteur::BOUTON_GAUCHE, e->ecran(zm));
    r->selectionner({});
    // One mine is enough to end the wait; the two seconds that follow leave time to film more of
    // the laying.
    auto posee = [&R] { return R.mines_posees > 0; };
    co_await e->attendre(posee, 25.0);
    co_await e->_reel(2.0);
  } else {
    moteur::avertir("vidéo du lot 4 : pas de Semeur, pas de champ de mines");
  }

  // L'Aiguille : décollage, vol, visée, verrouillage et plongée.
  if (eq && tk && A) {
    const glm::vec3 p0 = _libre(*eq, {-430.0f, 0.0f, -40.0f});
    _poser(*eq, p0, CAP_JOUEUR);
    // The target stands 380 m away on the +x side, the way the drone is pointed after takeoff,
    // leaving distance for the flight to be seen before the aim.
    _poser(*tk, p0 + glm::vec3(380.0f, 0.0f, 30.0f), moteur::PI / 2.0);
    co_await e->vue(p0, 140.0, CAP_JOUEUR);
    if (eq) r->selectionner({eq.get()});
    co_await e->_reel(1.0);
    if (A && A->btn_lancer) co_await e->_clic_bouton(*A->btn_lancer);
    co_await e->_reel(2.0);
    if (auto* b = A && A->preparation ? dynamic_cast<moteur::Bouton*>(A->preparation->trouver_descendant("AiguilleDecoller"))
                                      : nullptr)
      co_await e->_clic_bouton(*b);
    co_await e->_reel(0.5);
    if (A && A->actif && A->drone && tk) {
      e->_scene(Scene::aiguille_cap, {}, CAP_JOUEUR);
      co_await _voler_en_balayant(40, 4.0);
      // Aiming comes after the sweeping flight, which turns the view. The two clicks that follow
      // land at the screen centre, so the target has to be there: the first locks, the second
      // starts the dive.
      if (A && A->drone && tk) co_await _viser(A, tk);
      co_await e->_reel(0.8);
      const glm::vec2 centre = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
      co_await e->clic(moteur::BOUTON_GAUCHE, centre);
      co_await e->_reel(1.5);
      co_await e->clic(moteur::BOUTON_GAUCHE, centre);
      auto fini = [A] { return !A || !A->actif; };
      co_await e->attendre(fini, 25.0);
      co_await e->_reel(3.0);
    } else {
      moteur::avertir("vidéo du lot 4 : l'Aiguille n'a pas décollé");
    }
  } else {
    moteur::avertir("vidéo du lot 4 : pas d'équipe de pilotes ou pas de Tarkan ennemi");
  }
  // Read through the link, since A may have gone during the waits; in that case the count is zero
  // and the video is reported as failed.
  const int frappes = A ? A->frappes : 0;
  moteur::journal(moteur::formater("AUTOTEST vidéo lot 4 : %d mines posées, %d frappe(s) de l'Aiguille", R.mines_posees,
                                   frappes));
  co_return R.mines_posees > 0 && frappes > 0;
}

}  // namespace jeu
