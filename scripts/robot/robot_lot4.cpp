/*
 * Plays a chain of checks on ground robots and electronic warfare in a quick battle started from
 * the rear base screen. The entry routine launches the battle, quiets it, and fills a list of
 * units whose order is fixed; the two routines that follow pick their units from it by index.
 * Changes to the battle go through staging orders or simulated clicks handed to the main robot,
 * while results are read directly from the battle's objects. The checks run in sequence on the
 * same units, so each one places, charges or reveals what it needs. Links are tested again after
 * waits, because units can be destroyed meanwhile.
 */
#include "scripts/robot/robot_lot4.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/commandement.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {

// Opposite headings, so that player and enemy units are set down turned in contrary directions.
constexpr double CAP_JOUEUR = -moteur::PI / 2.0;
constexpr double CAP_ENNEMI = moteur::PI / 2.0;

const char* vrai(bool b) { return b ? "true" : "false"; }

// Ignores height, so two units on different levels are as far apart as on the map: offsets of 3
// and 4 m give 5 m. The widening to double comes before the subtraction.
double au_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

bool proche(double a, double b) { return std::abs(a - b) <= std::max(1e-5, 1e-5 * std::abs(b)); }

// Une mise en scène pour une seule unité : ce changement, sa valeur, son nom, son point.
void scene(RobotEssai& e, Scene s, const Unite& u, double valeur = 0.0, bool oui = true, std::string nom = "",
           std::vector<glm::vec3> points = {}) {
  // The value travels in the order's radius field whatever the change is: health, battery charge
  // and frequency all pass through it.
  Ordre o = Ordre::de_scene(s, {&u});
  o.rayon = valeur;
  o.oui = oui;
  o.nom = std::move(nom);
  o.points = std::move(points);
  e._scene(std::move(o));
}

// L'unité montrée au camp `camp` jusqu'au temps de bataille `jusqu`.
void reveler(RobotEssai& e, const Unite& u, int camp, double jusqu) {
  // The radius field holds an end time on the battle's clock, not a duration, so callers add the
  // current time to it.
  Ordre o = Ordre::de_scene(Scene::revele, {&u});
  o.camp = camp;
  o.rayon = jusqu;
  e._scene(std::move(o));
}

}  // namespace

RobotLot4::RobotLot4(RobotEssai& robot) : ScenarioRobot(robot) {}

// ---------------------------------------------------------------- outils communs

void RobotLot4::_note(const std::string& nom, bool ok, const std::string& detail) {
  // Without the main robot the result is dropped silently, as there is nobody to record it.
  if (RobotEssai* e = r.get()) e->_note(nom, ok, detail);
}

// When the main robot is gone, the two flags decide alone, so the calling routine still stops on a
// lost battle or unit.
bool RobotLot4::_perdu(bool bataille, bool unite) {
  if (RobotEssai* e = r.get()) return e->_perdu(bataille, unite);
  return bataille || unite;
}

// Clicks the button, waits for the battle and keeps a link to it in jeu, which the other methods
// rely on. The arguments are taken by value because the routine suspends and must own them. On
// failure it records the check under the given name and returns false.
moteur::Tache<bool> RobotLot4::_lancer(moteur::Lien<moteur::Bouton> bouton, std::string nom) {
  RobotEssai* e = r.get();
  if (!e || !e->arbre()) co_return false;
  // Must be read before the click: the wait below uses it to tell the new screen from the one
  // being left.
  const std::uint64_t id = e->arbre()->id_ecran_courant();
  // With no button there is no click, and the wait then decides the outcome.
  if (moteur::Bouton* b = bouton.get()) co_await e->clic(moteur::BOUTON_GAUCHE, e->_centre_bouton(*b));
  if (!co_await e->_attendre_combat(id) || !e->jeu) {
    _note(nom, false, "(la carte ne s'est pas chargée)");
    co_return false;
  }
  jeu = e->jeu.get();
  co_await e->_reel(1.0);
  // The battle can close during the second of waiting, so the answer comes from the link and not
  // from the earlier success.
  co_return jeu.valide();
}

void RobotLot4::_calme() {
  RobotEssai* e = r.get();
  if (!jeu || !e) return;
  // Par la mise en scène : l'adversaire, ses consignes, le tir et les règles, puis nos consignes.
  e->_couper_adversaire(false);
  Ordre nos_consignes = Ordre::de_scene(Scene::consignes);
  nos_consignes.camp = Unite::ARVEL;
  nos_consignes.oui = false;
  e->_scene(std::move(nos_consignes));
  e->_propre();
}

// First living unit of that side and type; an empty name accepts any. The name is compared whole,
// so "Fourmi" does not match "Fourmi (fibre)".
const Unite* RobotLot4::_u(int camp, const std::string& type, const std::string& nom) const {
  const RobotEssai* e = r.get();
  if (!e) return nullptr;
  for (const Unite* u : e->unites(camp, type))
    if (u->vivant && (nom.empty() || u->nom == nom)) return u;
  return nullptr;
}

// Sends the living units not listed to a rear corner of their own side, where they do not disturb
// the measurements. Fixed and logistics units stay where they are. With a half-map of 1000 m, a
// player unit is aimed at x between -940 and -860 and z between 710 and 790, then at the nearest
// free ground for its kind of movement.
void RobotLot4::_ranger(const std::vector<const Unite*>& garder) {
  const Principal* j = jeu.get();
  RobotEssai* e = r.get();
  if (!j || !e || !j->terrain()) return;
  const double demi = j->config().carte.DEMI;
  for (const Unite* u : j->liste_unites()) {
    if (!u->vivant || u->est_fixe() || u->est_logistique()) continue;
    if (std::find(garder.begin(), garder.end(), u) != garder.end()) continue;
    const double x = (u->camp == Unite::ARVEL ? -0.9 : 0.9) * demi;
    // Deux tirages séparés (l'ordre des arguments d'un appel n'est pas fixé), du hasard du robot.
    const double dx = e->hasard().reel(-40.0, 40.0);
    const double dz = e->hasard().reel(-40.0, 40.0);
    const glm::vec3 coin(static_cast<float>(x + dx), 0.0f, static_cast<float>(0.75 * demi + dz));
    e->_teleporter(*u, j->terrain()->libre_proche(coin, u->genre_nav));
    // The sensor is cut as well, so a parked unit does not detect anything from its corner.
    e->_scene(Scene::capteur, {u}, 0.0, false);
    // An aircraft gets a route to its own new position, which replaces the one it was following
    // before the move.
    if (u->aerien) e->_router(*u, u->position());
  }
}

// The path is computed here from the unit's current position, for its kind of movement, and handed
// over as a ready route. A unit without terrain gets no order.
void RobotLot4::_vers(const Unite& u, glm::vec3 p) {
  RobotEssai* e = r.get();
  if (!u.terrain || !e) return;
  Ordre o = Ordre::de_scene(Scene::route, {&u});
  o.points = u.terrain->chemin(u.position(), p, u.genre_nav);
  e->_scene(std::move(o));
}

moteur::Tache<> RobotLot4::_tenir_touche(std::int32_t code, double s) {
  _cle(code, true);
  if (RobotEssai* e = r.get()) co_await e->_jeu(s);
  // The key is released even if the main robot is gone, so it does not stay pressed. The extra
  // frame lets the release be handled before the caller goes on.
  _cle(code, false);
  co_await moteur::image_suivante();
}

// Goes through the player's own steps: select the crew, open the preparation, choose charge and
// reel, take off. The choices are not verified one by one; the answer only says whether the flight
// is active at the end.
moteur::Tache<bool> RobotLot4::_decoller(moteur::Lien<const Aiguille> A, moteur::Lien<const Unite> eq, std::string charge,
                                         std::string bobine) {
  RobotEssai* e = r.get();
  const Principal* j = jeu.get();
  if (!e || !j || !A || !eq) co_return false;
  r->selectionner({eq.get()});
  co_await e->_reel(0.4);
  if (!A) co_return false;
  if (moteur::Bouton* b = A->btn_lancer.get()) co_await e->_clic_bouton(*b);
  co_await e->_reel(0.3);
  // Les boutons du panneau, cherchés par leur nom ; un choix absent est passé sans rien dire.
  const std::vector<std::string> noms = {moteur::formater("Prep_charge_%s", charge),
                                         moteur::formater("Prep_bobine_%s", bobine), "AiguilleDecoller"};
  for (const std::string& nom : noms) {
    // Link and panel are read again at each turn, because the previous click suspends the routine
    // and can change what is on screen.
    if (!A) co_return false;
    moteur::Controle* panneau = A->preparation.get();
    // A descendant that has the name but is not a button gives null here and is skipped like an
    // absent one.
    auto* b = panneau ? dynamic_cast<moteur::Bouton*>(panneau->trouver_descendant(nom)) : nullptr;
    if (b) co_await e->_clic_bouton(*b);
  }
  co_await e->_reel(0.4);
  co_return A && A->actif;
}

// A link that has gone counts as the end of the flight. The wait gives no result: past its limit
// the routine simply carries on.
moteur::Tache<> RobotLot4::_attendre_sortie(moteur::Lien<const Aiguille> A) {
  RobotEssai* e = r.get();
  if (!e) co_return;
  auto sorti = [&A] { return !A || !A->actif; };
  co_await e->attendre(sorti, 6.0, 0.25);
  co_await e->_reel(0.3);
}

// Returns -1 when the sheet, the complex or the identifier is missing, which keeps "not found"
// distinct from an integrity of 0.
double RobotLot4::_site(const Commandement* CM, const std::string& id) const {
  if (CM && CM->fiche_menaces && CM->fiche_menaces->complexe)
    for (const SiteComplexe& s : CM->fiche_menaces->complexe->sites)
      if (s.id == id) return s.integrite;
  return -1.0;
}

// Same convention as for the sites: -1 stands for a defence that was not found, so 0 remains a
// real level.
int RobotLot4::_defense(const Commandement* CM, const std::string& id) const {
  if (CM && CM->fiche_menaces && CM->fiche_menaces->complexe)
    for (const DefenseComplexe& d : CM->fiche_menaces->complexe->defenses)
      if (d.id == id) return static_cast<int>(d.niveau);
  return -1;
}

// Without a battle or terrain the requested point comes back unchanged.
glm::vec3 RobotLot4::_libre(const Unite& u, glm::vec3 p) const {
  const Principal* j = jeu.get();
  return j && j->terrain() ? j->terrain()->libre_proche(p, u.genre_nav) : p;
}

// Places the unit on the nearest free ground for its kind of movement, so the final position can
// differ from the one asked. Steps that depend on exact distances therefore start again from the
// unit's real position.
void RobotLot4::_poser(const Unite& u, glm::vec3 p, double cap) {
  if (RobotEssai* e = r.get()) e->_poser(u, _libre(u, p), cap);
}

// ---------------------------------------------------------------- robots terrestres et brouillage

moteur::Tache<> RobotLot4::partie22() {
  RobotEssai* e = r.get();
  if (!e) co_return;
  e->_annoncer(RobotEssai::CONTROLES.at("partie22"));
  BaseArriere* B = e->ecran_base();
  // Without a base screen the link is empty; the launch then clicks nothing and records the
  // failure if no battle appears.
  moteur::Lien<moteur::Bouton> rapide = B ? B->btn_rapide() : moteur::Lien<moteur::Bouton>();
  if (!co_await _lancer(rapide, "Lot 4 : partie rapide")) co_return;
  _calme();
  // The order of this table is a contract: the next two routines take their units by index, from 0
  // for the radio Fourmi to 12 for the player's Écho. Inserting a line in the middle would shift
  // the units used by the checks, so additions belong at the end.
  const std::vector<std::pair<int, std::pair<std::string, std::string>>> cherches = {
      {Unite::ARVEL, {"fourmi", "Fourmi"}},   {Unite::ARVEL, {"fourmi", "Fourmi (fibre)"}},
      {Unite::ARVEL, {"saint_bernard", ""}},  {Unite::ARVEL, {"semeur", ""}},
      {Unite::ARVEL, {"dogue", ""}},          {Unite::ARVEL, {"veilleur", ""}},
      {Unite::ARVEL, {"oreille", ""}},        {Unite::ARVEL, {"relais_radio", ""}},
      {Unite::ARVEL, {"pilotes", ""}},        {Unite::KOSTRAVA, {"dogue", ""}},
      {Unite::KOSTRAVA, {"fourmi", ""}},      {Unite::KOSTRAVA, {"echo", ""}},
      {Unite::ARVEL, {"echo", ""}},
  };
  std::vector<std::string> noms;
  bool tous = true;
  // Emptied first, otherwise a second run would append its units after the old ones and the
  // indexes would point to the former battle.
  _us.clear();
  for (const auto& [camp, tn] : cherches) {
    const Unite* u = _u(camp, tn.first, tn.second);
    // Added even when the unit was not found, which keeps the following indexes in place. The loop
    // goes on to the end, so the detail names what is present and marks each gap.
    _us.emplace_back(u);
    noms.push_back(u ? u->nom : "MANQUE");
    tous = tous && u;
  }
  std::string liste;
  for (const std::string& n : noms) liste += (liste.empty() ? "" : ", ") + n;
  _note("Lot 4 : partie rapide avec Fourmi (radio et fibre), Saint-Bernard, Semeur, Dogue, Veilleur, Oreille, "
        "relais, pilotes ; Dogue et Fourmi de Kostrava",
        tous, "(" + liste + ")");
  // The next routines count on a complete list, so one missing unit stops the run here.
  if (!tous) co_return;
  {
    std::vector<const Unite*> garder;
    for (const auto& l : _us) garder.push_back(l.get());
    // The fusiliers are spared too: they are needed later as the group with wounded.
    for (const Unite* u : e->unites(Unite::ARVEL, "fusiliers")) garder.push_back(u);
    _ranger(garder);
  }
  co_await e->_reel(0.5);
  co_await _suite22();
}

moteur::Tache<> RobotLot4::_suite22() {
  RobotEssai* e = r.get();
  const Principal* j = jeu.get();
  if (!e || _perdu(!j || !j->robots() || !j->ge())) co_return;
  auto U = [this](std::size_t k) { return _us[k].get(); };
  moteur::Lien<const Unite> fo = U(0), ff = U(1), ve = U(5), ore = U(6), rel = U(7), ek = U(11), ea = U(12), fk = U(10);
  // Plain references into the battle, valid only while it lasts, unlike the unit links, which can
  // be tested after a wait.
  const Robots& R = *j->robots();
  const GuerreElectronique& GE = *j->ge();

  // --- Le Veilleur avec sa section ---
  {
    // Holds a shared pointer to the followed section, so the section and its name remain available
    // through the waits, up to the detail text.
    std::shared_ptr<const Section> s = ve && ve->robot() ? ve->robot()->section_suivie.partage() : nullptr;
    moteur::Lien<const Unite> chef = s ? s->chef.get() : nullptr;
    double m_av = 0.0, m_cr = 0.0, m_pe = 0.0, m_loin = 0.0, m_vide = 0.0, d_avec = 0.0, d_sans = 0.0;
    std::string texte;
    if (s && chef && ve) {
      _poser(*chef, {-480.0f, 0.0f, 200.0f}, CAP_JOUEUR);
      // About 9 m from the leader, measured from where the leader really ended up.
      _poser(*ve, chef->position() + glm::vec3(-8.0f, 0.0f, 4.0f), CAP_JOUEUR);
      co_await e->_jeu(0.6);
      if (chef && ve) {
        m_av = R.mult_avance(*chef);
        m_cr = R.mult_creuse(*chef);
        // The reduction concerns losses during an assault, so the section gets its attack mission
        // before the loss multiplier is read.
        scene(*e, Scene::mission_section, *chef, 0.0, true, "attaquer");
        m_pe = R.mult_pertes(*chef);
        // Measured with the same arguments as the second call further down, so that the Veilleur's
        // distance is what differs between the two averages.
        d_avec = e->_degats_moyens(*chef, chef->position() + glm::vec3(150.0f, 0.0f, 0.0f), nullptr, 30);
        _poser(*ve, chef->position() + glm::vec3(-300.0f, 0.0f, 0.0f), CAP_JOUEUR);
        // Stopped 300 m away, so that it does not start back towards its section while the
        // comparison is made.
        scene(*e, Scene::arreter, *ve, 0.0, false);
        m_loin = R.mult_pertes(*chef);
        d_sans = e->_degats_moyens(*chef, chef->position() + glm::vec3(150.0f, 0.0f, 0.0f), nullptr, 30);
        // Brought back beside the leader, so that in the next reading the empty battery is the
        // only reason for the bonus to vanish.
        _poser(*ve, chef->position() + glm::vec3(-8.0f, 0.0f, 4.0f), CAP_JOUEUR);
        // The charge is kept and given back after the reading, otherwise the Veilleur would go
        // into the following checks with a flat battery.
        const double gardee = ve->robot()->batterie;
        scene(*e, Scene::batterie, *ve, 0.0);
        m_vide = R.mult_pertes(*chef);
        scene(*e, Scene::batterie, *ve, gardee);
        scene(*e, Scene::mission_section, *chef, 0.0, true, "");
        texte = R.texte(*ve);
      }
    }
    // The floor of 0.01 avoids a division by zero, and the verdict separately demands d_sans above
    // 0. With 15 against 20 the ratio is 0.75; the measured average may deviate by less than 0.08.
    const double rapport = d_avec / std::max(d_sans, 0.01);
    _note("Veilleur avec la section : avance et creusement +20 %, pertes à l'assaut −25 % (loin du chef ou batterie "
          "vide : rien), batterie 2 h",
          s && chef && proche(m_av, 1.2) && proche(m_cr, 1.2) && proche(m_pe, 0.75) && m_loin == 1.0 && m_vide == 1.0 &&
              d_sans > 0.0 && std::abs(rapport - 0.75) < 0.08 && std::abs(Robots::VEILLEUR_BATTERIE - 7200.0) < 1.0,
          moteur::formater("(section %s ; avance ×%.2f, creusement ×%.2f, pertes ×%.2f ; dégâts moyens %.1f avec / %.1f "
                           "sans = %.2f ; loin ×%.2f, vide ×%.2f ; « %s »)",
                           s ? s->nom : std::string("?"), m_av, m_cr, m_pe, d_avec, d_sans, rapport, m_loin, m_vide,
                           texte));
  }

  // --- Brouillage ---
  const glm::vec3 zone(-300.0f, 0.0f, 300.0f), zk(150.0f, 0.0f, 300.0f), parc_relais(-900.0f, 0.0f, 300.0f);
  if (_perdu(false, !fo || !ff || !ek || !rel)) co_return;
  _poser(*ek, zone + glm::vec3(150.0f, 0.0f, 0.0f), CAP_ENNEMI);
  scene(*e, Scene::capteur, *ek, 0.0, true);
  _poser(*fo, zone, CAP_JOUEUR);
  _poser(*ff, zone + glm::vec3(0.0f, 0.0f, 20.0f), CAP_JOUEUR);
  // The given point is the far end of the fibre link. Reset to the robot's own position after the
  // placement, it gives a cable of no length; the old point could otherwise lie out of reach.
  scene(*e, Scene::fibre, *fo, 0.0, true, "", {fo->position()});
  scene(*e, Scene::fibre, *ff, 0.0, true, "", {ff->position()});
  _poser(*rel, parc_relais, CAP_JOUEUR);
  co_await e->_jeu(1.0);
  if (_perdu(false, !fo || !ff || !rel || !ek)) co_return;
  // Copied now, while the relay is still parked 600 m away: the next step changes these states,
  // and the verdict compares both situations.
  const bool b_radio = fo->brouille, b_fibre = ff->brouille;
  const double v_radio = fo->vitesse_max(), v_fibre = ff->vitesse_max();
  const int brouilles = GE.robots_brouilles;
  co_await e->vue(zone, 260.0, CAP_JOUEUR);
  co_await e->capture("lot4_brouillage");
  if (_perdu(false, !fo || !rel)) co_return;
  // The relay is now about 22 m from the radio Fourmi, against 150 m for the enemy Écho, which
  // makes it the closer of the two.
  _poser(*rel, zone + glm::vec3(-20.0f, 0.0f, -10.0f), CAP_JOUEUR);
  co_await e->_jeu(3.0);
  if (_perdu(false, !fo || !ff || !rel || !ek)) co_return;
  const bool b_relais = fo->brouille;
  _note("Brouillage : la Fourmi radio est coupée et s'arrête près de l'Écho ennemi ; la Fourmi à fibre roule ; un relais "
        "déployé plus près protège",
        b_radio && v_radio == 0.0 && !b_fibre && v_fibre > 0.0 && brouilles >= 1 && !b_relais &&
            !GuerreElectronique::est_radio(ff.get()),
        moteur::formater("(radio : brouillée %s, vitesse %.1f ; fibre : brouillée %s, vitesse %.1f ; relais à côté : "
                         "brouillée %s)",
                         vrai(b_radio), v_radio, vrai(b_fibre), v_fibre, vrai(b_relais)));

  // --- Fréquences ---
  _poser(*rel, parc_relais, CAP_JOUEUR);
  // Jammer and Fourmi are both set to frequency 0, so the targeted jamming must take effect before
  // the change is tried.
  scene(*e, Scene::brouilleur, *ek, 0.0, true, "cible");
  scene(*e, Scene::frequence, *fo, 0.0);
  co_await e->_jeu(1.0);
  if (_perdu(false, !fo || !ek)) co_return;
  const bool b_f0 = fo->brouille;
  r->selectionner({fo.get()});
  co_await e->_reel(0.4);
  // Taken after the selection and its short wait, since the button belongs to the selected unit's
  // controls.
  moteur::Lien<moteur::Bouton> bf = R.btn_freq;
  const bool visible = bf && bf->visible_dans_arbre();
  // If the button is not visible nothing is clicked: the frequency stays at 0 and the verdict
  // fails.
  if (visible) co_await e->_clic_bouton(*bf);
  co_await e->_jeu(1.0);
  if (_perdu(false, !fo || !ek)) co_return;
  const bool b_f1 = fo->brouille;
  // Frequencies count from 0 in the code and from 1 in the texts, hence the + 1 in the detail.
  const int freq = fo->frequence;
  // Read before the jammer goes back to wide mode, because the ×1.5 belongs to the targeted mode:
  // a 200 m jammer must give 300 m, to within 0.5 m.
  const double rayon = GE.rayon_brouilleur(*ek);
  // The jammer keeps its own frequency while the Fourmi has moved to the next one. Being cut again
  // therefore shows that wide mode does not depend on the frequency.
  scene(*e, Scene::brouilleur, *ek, ek->guerre_electronique()->ge_freq, true, "large");
  co_await e->_jeu(1.0);
  if (_perdu(false, !fo || !ek)) co_return;
  const bool b_large = fo->brouille;
  _note("Fréquences : un brouilleur ciblé (rayon ×1,5) ne coupe que sa fréquence ; le bouton « Fréquence » fait passer "
        "la Fourmi sur la suivante ; en large, tout est coupé",
        b_f0 && visible && freq == 1 && !b_f1 && b_large && std::abs(rayon - 1.5 * *ek->donnees->brouillage) < 0.5,
        moteur::formater("(fréquence 1 : brouillée %s ; bouton visible %s → fréquence %d : brouillée %s ; rayon ciblé %d m "
                         "; large : brouillée %s)",
                         vrai(b_f0), vrai(visible), freq + 1, vrai(b_f1), static_cast<int>(std::lround(rayon)),
                         vrai(b_large)));
  r->selectionner({});

  // --- Sauts de fréquence de l'ennemi et goniométrie ---
  if (_perdu(false, !fk || !ea || !ore)) co_return;
  // The player's Fourmi and the enemy Écho are sent far off, so that neither takes part in the
  // next measurements.
  _poser(*fo, {-900.0f, 0.0f, 400.0f}, CAP_JOUEUR);
  _poser(*ek, {900.0f, 0.0f, -500.0f}, CAP_ENNEMI);
  _poser(*fk, zk, CAP_ENNEMI);
  scene(*e, Scene::fibre, *fk, 0.0, true, "", {fk->position()});
  _poser(*ea, zk + glm::vec3(-120.0f, 0.0f, 0.0f), CAP_JOUEUR);
  _poser(*ore, zk + glm::vec3(-400.0f, 0.0f, 60.0f), CAP_JOUEUR);
  scene(*e, Scene::arreter, *ore, 0.0, false);
  // Targeted on the frequency the enemy Fourmi uses now, so that a change of frequency is enough
  // to free it; wide mode would follow it everywhere.
  scene(*e, Scene::brouilleur, *ea, fk->frequence, true, "cible");
  const int f_avant = fk->frequence;
  e->arbre()->regler_echelle_temps(4.0);
  co_await e->_jeu(1.0);
  if (_perdu(false, !fk)) co_return;
  // Read after one second, before the hop that is expected after about 15 s. It proves that the
  // Fourmi really was jammed at first.
  const bool b_k = fk->brouille;
  // Counter of the whole battle, so the wait looks for an increase over this value.
  const int sauts0 = GE.sauts_kostrava;
  auto a_saute = [&GE, sauts0] { return GE.sauts_kostrava > sauts0; };
  co_await e->attendre(a_saute, 25.0);
  // Gives the jamming state time to be updated for the new frequency before it is read.
  co_await e->_jeu(1.0);
  if (_perdu(false, !fk)) co_return;
  const bool b_k2 = fk->brouille;
  moteur::Lien<const Unite> cible_gonio = fk;
  // A record with a negative frequency does not count: the Fourmi must have been picked up
  // together with its frequency.
  auto releve = [&GE, cible_gonio] {
    for (const DetectionGonio& d : GE.detections)
      if (d.unite.get() == cible_gonio.get() && d.freq >= 0) return true;
    return false;
  };
  co_await e->attendre(releve, 10.0);
  e->arbre()->regler_echelle_temps(1.0);
  if (_perdu(false, !fk)) co_return;
  // Points into the battle's detection list, which can change while the routine is suspended. That
  // is why position, zone, frequency and radius are all evaluated before the next co_await. If
  // several records match, the last one is used.
  const DetectionGonio* d = nullptr;
  for (const DetectionGonio& x : GE.detections)
    if (x.unite.get() == fk.get() && x.freq >= 0) d = &x;
  // The true position must lie inside the uncertainty circle, with half a metre of margin: for a
  // radius of 60 m, a distance of 60.4 m still passes.
  const bool dedans = d && glm::distance(glm::vec2(d->pos.x, d->pos.z), fk->pos2d()) <= d->rayon + 0.5;
  const bool reperee = d && j->artillerie() && j->artillerie()->zone_reperee(Unite::ARVEL, d->pos);
  const bool trouve = d && d->freq == fk->frequence;
  const double rayon_d = d ? d->rayon : 0.0;
  co_await e->vue(zk + glm::vec3(-150.0f, 0.0f, 0.0f), 420.0, CAP_JOUEUR);
  co_await e->capture("lot4_oreille_detection");
  if (_perdu(false, !fk || !ea)) co_return;
  _note("Guerre électronique : la Fourmi de Kostrava brouillée change de fréquence au bout de 15 s ; l'Oreille la relève "
        "(cercle d'incertitude, nouvelle fréquence), zone repérée pour l'artillerie",
        b_k && GE.sauts_kostrava > sauts0 && fk->frequence != f_avant && !b_k2 && trouve && dedans && reperee,
        moteur::formater("(brouillée %s ; sauts %d → %d, fréquence %d → %d, encore brouillée %s ; relevé %s, rayon %d m, "
                         "vrai point dedans %s, zone repérée %s)",
                         vrai(b_k), sauts0, GE.sauts_kostrava, f_avant + 1, fk->frequence + 1, vrai(b_k2), vrai(trouve),
                         static_cast<int>(std::lround(rayon_d)), vrai(dedans), vrai(reperee)));
  // The jammer returns to wide mode and goes to a far corner, so that it does not weigh on the
  // second half.
  scene(*e, Scene::brouilleur, *ea, ea->guerre_electronique()->ge_freq, true, "large");
  _poser(*ea, {-900.0f, 0.0f, -500.0f}, CAP_JOUEUR);
  co_await _suite22b();
}


// Second half, on the same indexed list. Most steps are guarded by their own links: when a unit is
// missing, the starting values remain and make the verdict fail, so the later checks can still be
// played.
moteur::Tache<> RobotLot4::_suite22b() {
  RobotEssai* e = r.get();
  const Principal* j = jeu.get();
  if (!e || _perdu(!j || !j->robots() || !j->logistique())) co_return;
  const Robots& R = *j->robots();
  auto U = [this](std::size_t k) { return _us[k].get(); };
  moteur::Lien<const Unite> fo = U(0), ff = U(1), sb = U(2), se = U(3), dg = U(4), ve = U(5), dk = U(9);

  // --- Saint-Bernard ---
  moteur::Lien<const Unite> fus;
  {
    // The leader of the section followed by the Veilleur is excluded below, so the group with
    // wounded is another fusilier unit.
    const Unite* chef = ve && ve->robot() && ve->robot()->section_suivie ? ve->robot()->section_suivie->chef.get() : nullptr;
    for (const Unite* u : e->unites(Unite::ARVEL, "fusiliers"))
      if (u->vivant && u != chef) {
        fus = u;
        break;
      }
  }
  const int sauves0 = R.blesses_sauves;
  std::string etat_bouton;
  int pv_avant = 0, pv_apres = 0;
  if (fus && sb) {
    const glm::vec3 base = j->logistique()->camp(Unite::ARVEL).base_pos;
    _poser(*fus, base + glm::vec3(220.0f, 0.0f, 60.0f), CAP_JOUEUR);
    _poser(*sb, base + glm::vec3(30.0f, 0.0f, 10.0f), CAP_JOUEUR);
    // Switches automatic evacuation off, so that the departure can only be credited to the button.
    scene(*e, Scene::evacuation, *sb, -1.0, false);
    // Down to 60 % of full health, for instance 60 out of 100, which leaves room for the group to
    // recover. The starting figure is read after this change.
    scene(*e, Scene::sante, *fus, 0.6 * fus->pv_max, false);
    pv_avant = static_cast<int>(std::lround(fus->pv));
    r->selectionner({sb.get()});
    co_await e->_reel(0.4);
    moteur::Lien<moteur::Bouton> be = R.btn_evacuer;
    if (be && be->visible_dans_arbre()) co_await e->_clic_bouton(*be);
    // Read right after the click, before time is accelerated, to catch the outward state the
    // verdict expects.
    if (sb) etat_bouton = sb->evacuation()->evac_etat;
    r->selectionner({});
    e->arbre()->regler_echelle_temps(6.0);
    // A destroyed Saint-Bernard also ends the wait, which would otherwise run to its limit for
    // nothing.
    auto en_retour = [&sb] { return !sb || sb->evacuation()->evac_etat == "retour"; };
    co_await e->attendre(en_retour, 120.0);
    // Chaque image se prend à l'échelle du temps 1, puis l'attente reprend accélérée.
    e->arbre()->regler_echelle_temps(1.0);
    if (sb) co_await e->vue(sb->position(), 200.0, CAP_JOUEUR);
    co_await e->capture("lot4_saint_bernard");
    e->arbre()->regler_echelle_temps(6.0);
    auto sauves = [&R, sauves0] { return R.blesses_sauves > sauves0; };
    co_await e->attendre(sauves, 120.0);
    e->arbre()->regler_echelle_temps(1.0);
    if (fus) pv_apres = static_cast<int>(std::lround(fus->pv));
  }
  // Exactly two more saved, no fewer and no more, and a group stronger than before.
  _note("Saint-Bernard : bouton « Évacuer », il va chercher les blessés (2 au plus), les ramène à la base ; ils "
        "rejoignent leur groupe",
        fus && etat_bouton == "aller" && R.blesses_sauves - sauves0 == 2 && pv_apres > pv_avant,
        moteur::formater("(état après le bouton « %s » ; blessés sauvés %d ; PV du groupe %d → %d)", etat_bouton,
                         R.blesses_sauves - sauves0, pv_avant, pv_apres));
  const int perdus0 = R.blesses_perdus;
  if (sb) {
    // Puts the robot directly in the return state with two wounded aboard, leaving its automatic
    // setting as it was, so that no second trip has to be played.
    scene(*e, Scene::evacuation, *sb, 2.0, sb->evacuation()->evac_auto, "retour");
    e->_coup(*sb, sb->position() + glm::vec3(10.0f, 0.0f, 0.0f));
  }
  co_await e->_jeu(0.5);
  // A link that has gone counts as destroyed, like a unit that is still there but dead.
  _note("Saint-Bernard détruit avec des blessés à bord : ils sont perdus",
        R.blesses_perdus - perdus0 == 2 && (!sb || !sb->vivant),
        moteur::formater("(perdus %d, Saint-Bernard détruit %s)", R.blesses_perdus - perdus0, vrai(!sb || !sb->vivant)));

  // --- Semeur ---
  std::string mode_vu, etat_vu;
  const int posees0 = R.mines_posees;
  int sautees0 = R.mines_sautees, pv_t0 = 0, pv_t1 = 0;
  if (se) {
    // Adjusted to free ground before use, so that the robot's start, the camera and the click all
    // refer to the same point.
    const glm::vec3 zm = _libre(*se, {-350.0f, 0.0f, -250.0f});
    _poser(*se, zm + glm::vec3(-60.0f, 0.0f, 0.0f), CAP_JOUEUR);
    r->selectionner({se.get()});
    co_await e->_reel(0.4);
    moteur::Lien<moteur::Bouton> bm = R.btn_mines;
    if (bm && bm->visible_dans_arbre()) co_await e->_clic_bouton(*bm);
    // Shows that the button has put the map in the state where it waits for the zone to be
    // touched.
    mode_vu = j->attend(Attente::mines) ? "mines" : "";
    // The camera must look at the zone before the click, because the world point is converted into
    // a screen position.
    co_await e->vue(zm, 200.0, CAP_JOUEUR);
    co_await e->clic(moteur::BOUTON_GAUCHE, e->ecran(zm));
    // Lets one frame go by so that the click is handled before the state is read.
    co_await e->_image();
    if (se) etat_vu = se->poseur_mines()->semeur_etat;
    r->selectionner({});
    e->arbre()->regler_echelle_temps(4.0);
    // The wait ends at the first increase; the total of 10 is judged at the end of the check.
    auto posees = [&R, posees0] { return R.mines_posees > posees0; };
    co_await e->attendre(posees, 60.0);
    e->arbre()->regler_echelle_temps(1.0);
    co_await e->capture("lot4_semeur_champ");
    moteur::Lien<const Unite> tk = _u(Unite::KOSTRAVA, "tarkan");
    // Read again just before the tank is sent, so an earlier explosion is not credited to it.
    sautees0 = R.mines_sautees;
    if (tk && !R.mines.empty()) {
      const glm::vec3 m = R.mines.front().pos;
      // The tank starts 60 m before the mine and its destination is 40 m beyond on the same axis,
      // so that it drives over the spot rather than stopping short of it.
      _poser(*tk, m + glm::vec3(0.0f, 0.0f, -60.0f), 0.0);
      pv_t0 = static_cast<int>(std::lround(tk->pv));
      e->_router(*tk, m + glm::vec3(0.0f, 0.0f, 40.0f));
      auto saute = [&R, sautees0] { return R.mines_sautees > sautees0; };
      co_await e->attendre(saute, 30.0);
      // If the tank has disappeared, its final health stays at 0, which still counts as a loss.
      if (tk) {
        pv_t1 = static_cast<int>(std::lround(tk->pv));
        scene(*e, Scene::arreter, *tk, 0.0, false);
      }
    }
  }
  const std::string etat_fin = se ? se->poseur_mines()->semeur_etat : std::string();
  _note("Semeur : bouton « Champ de mines », toucher de la zone : il y pose 10 mines (deux rangées) puis rentre ; un char "
        "ennemi saute dessus",
        mode_vu == "mines" && etat_vu == "aller" && R.mines_posees - posees0 == 10 && R.mines_sautees > sautees0 &&
            pv_t1 < pv_t0 && (etat_fin == "retour" || etat_fin == "recharge"),
        moteur::formater("(mode « %s », état « %s » ; posées %d ; sautées %d ; PV du Tarkan %d → %d ; Semeur « %s »)",
                         mode_vu, etat_vu, R.mines_posees - posees0, R.mines_sautees - sautees0, pv_t0, pv_t1, etat_fin));

  // --- Dogue ---
  e->_tir(true, true);
  std::string diag;
  // Both refusal counters start equal, so that without a Dogue or a Furet the difference is 0 and
  // the verdict fails.
  int f_pv0 = 0, f_pv1 = 0, f_pv2 = 0, refus0 = R.refus_dogue, refus1 = R.refus_dogue, k_pv0 = 0, k_pv1 = 0;
  bool ordre_pris = false;
  moteur::Lien<const Unite> furet = _u(Unite::KOSTRAVA, "furet");
  if (dg && furet) {
    const glm::vec3 zd = _libre(*dg, {-200.0f, 0.0f, -600.0f});
    // Uses the main robot's placement directly, as the point has already been moved to free ground
    // and the ring of positions is drawn around it.
    e->_poser(*dg, zd, CAP_ENNEMI);
    scene(*e, Scene::garde, *dg, 0.0, false);
    scene(*e, Scene::sante, *furet, furet->pv_max, false);
    // Tries 16 positions on a circle of 140 m, 22.5° apart, and stops at the first with a clear
    // view from the Dogue. If none is clear, the Furet stays at the last one, at 337.5°.
    for (int k = 0; k < 16; ++k) {
      const double a = 2.0 * moteur::PI * k / 16.0;
      _poser(*furet, zd + glm::vec3(static_cast<float>(140.0 * std::cos(a)), 0.0f, static_cast<float>(140.0 * std::sin(a))),
             CAP_JOUEUR);
      if (dg->terrain && dg->terrain->voit(Terrain::profil(*dg), Terrain::profil(*furet))) break;
    }
    scene(*e, Scene::capteur, *furet, 0.0, false);
    // The target is made known to the player's side for the whole check. A refusal to fire then
    // comes from the missing order and not from an unseen enemy.
    reveler(*e, *furet, Unite::ARVEL, j->temps() + 999.0);
    f_pv0 = static_cast<int>(std::lround(furet->pv));
    refus0 = R.refus_dogue;
    // Four seconds without an order: the Furet's health must not move while the refusal counter
    // rises.
    co_await e->_jeu(4.0);
    if (_perdu(false, !dg || !furet)) co_return;
    f_pv1 = static_cast<int>(std::lround(furet->pv));
    refus1 = R.refus_dogue;
    r->selectionner({dg.get()});
    co_await e->_reel(0.3);
    co_await e->vue(furet->position(), 200.0, CAP_JOUEUR);
    // The click aims 1 m above the ground, at the body of the vehicle rather than the soil under
    // it.
    if (furet) co_await e->clic(moteur::BOUTON_DROIT, e->ecran(furet->position() + glm::vec3(0.0f, 1.0f, 0.0f)));
    // Checked right after the click: the ordered target must be this Furet, which separates an
    // order that was not taken from a shot that missed.
    ordre_pris = dg && furet && dg->cible_ordre.get() == furet.get();
    co_await e->_jeu(2.5);
    if (_perdu(false, !dg || !furet)) co_return;
    const Unite* ct = dg->cible_tir.get();
    // Taken halfway through the firing time, while the engagement is still on, so that a failure
    // can be traced to sight, link, jamming or ammunition.
    diag = moteur::formater("dist %d, ldt %s, peut %s, retenu %s, liaison %s, brouillé %s, ordre %s, cible %s, vu %s, "
                            "munitions %s",
                            static_cast<int>(std::lround(au_sol(dg->position(), furet->position()))),
                            vrai(dg->terrain && dg->terrain->voit(Terrain::profil(*dg), Terrain::profil(*furet))), vrai(dg->peut_viser(furet.get())),
                            moteur::formater("%.1f", dg->tir_retenu()), vrai(dg->robot()->liaison_ok), vrai(dg->brouille),
                            dg->ordre(), ct ? ct->nom : std::string("-"), vrai(furet->visible_pour[Unite::ARVEL]),
                            std::to_string(dg->munitions));
    co_await e->_jeu(2.5);
    if (_perdu(false, !dg)) co_return;
    // A destroyed Furet counts as 0 health, hence as hit.
    f_pv2 = furet ? static_cast<int>(std::lround(furet->pv)) : 0;
    r->selectionner({});
    // The Dogue is stopped, loses its target and leaves the area before the enemy's Dogue is
    // tried; both are then far from the next scene.
    scene(*e, Scene::arreter, *dg, 0.0, false);
    scene(*e, Scene::sans_cible, *dg);
    _poser(*dg, {-900.0f, 0.0f, -700.0f}, 0.0);
    if (furet) _poser(*furet, {900.0f, 0.0f, 800.0f}, 0.0);
  }
  if (dk) {
    const glm::vec3 zt = _libre(*dk, {200.0f, 0.0f, -650.0f});
    e->_poser(*dk, zt, CAP_ENNEMI);
    scene(*e, Scene::garde, *dk, 0.0, true);
    scene(*e, Scene::fibre, *dk, 0.0, true, "", {dk->position()});
    moteur::Lien<const Unite> fj = _u(Unite::ARVEL, "furet");
    if (fj) {
      // About 160 m away, so well within the 250 m that the enemy's Dogue defends in its holding
      // posture.
      _poser(*fj, zt + glm::vec3(-160.0f, 0.0f, 0.0f), 0.0);
      scene(*e, Scene::capteur, *fj, 0.0, false);
      reveler(*e, *fj, Unite::KOSTRAVA, j->temps() + 999.0);
      k_pv0 = static_cast<int>(std::lround(fj->pv));
      co_await e->_jeu(6.0);
      if (fj) {
        // Stays at 0 if the Furet was destroyed, which the verdict accepts as a riposte.
        k_pv1 = static_cast<int>(std::lround(fj->pv));
        _poser(*fj, {-900.0f, 0.0f, 750.0f}, 0.0);
      }
    }
  }
  // Fire is cut again for both sides, so that the remaining checks are played without combat.
  e->_tir(false, false);
  _note("Dogue : sans ordre il ne choisit pas seul sa cible (refus comptés) ; sur l'ordre du joueur il tire ; le Dogue de "
        "Kostrava en posture Tenir riposte dans sa zone de 250 m",
        f_pv1 == f_pv0 && refus1 > refus0 && ordre_pris && f_pv2 < f_pv1 && k_pv1 < k_pv0,
        diag + moteur::formater(" (sans ordre : PV %d → %d, refus %d ; ordre %s, PV → %d ; Dogue de Kostrava : PV du Furet "
                                "%d → %d)",
                                f_pv0, f_pv1, refus1 - refus0, vrai(ordre_pris), f_pv2, k_pv0, k_pv1));

  // --- Batteries ---
  double v_vide = -1.0, bat = 0.0;
  // The starting values, -1 for the speed and 0 for the battery, cannot satisfy the verdict if one
  // of the robots is missing.
  if (fo && dg) {
    _poser(*fo, {-500.0f, 0.0f, -500.0f}, 0.0);
    _poser(*dg, fo->position() + glm::vec3(12.0f, 0.0f, 0.0f), 0.0);
    // The speed is read at once with the battery at 0, before the nearby Fourmi can recharge it.
    // The charge then starts again from 100 s and must exceed 150 s after 3 s of play, a net gain
    // of more than 50 s.
    scene(*e, Scene::batterie, *dg, 0.0);
    v_vide = dg->vitesse_max();
    scene(*e, Scene::batterie, *dg, 100.0);
    co_await e->_jeu(3.0);
    if (dg) bat = dg->robot()->batterie;
  }
  _note("Fourmi : le Dogue (12 h d'autonomie) se recharge à côté d'une Fourmi ; batterie vide = robot arrêté",
        bat > 150.0 && v_vide == 0.0,
        moteur::formater("(batterie 100 s → %d s en 3 s ; vitesse batterie vide %.1f)", static_cast<int>(std::lround(bat)),
                         v_vide));

  // --- Câble du robot à fibre ---
  bool loin = true, revenu = false;
  // The starting values are the failing ones: connected beyond the cable and cut on return.
  // Without the robot the check cannot pass.
  if (ff) {
    _poser(*ff, {-600.0f, 0.0f, -300.0f}, 0.0);
    // Moves the far end of the cable instead of driving the robot: with 2 km of cable, the point
    // lies 2050 m away, 50 m too far. Bringing it back to the robot must restore the link.
    scene(*e, Scene::fibre, *ff, 0.0, true, "",
          {ff->position() + glm::vec3(static_cast<float>(Robots::FIBRE_ROBOT + 50.0), 0.0f, 0.0f)});
    co_await e->_jeu(1.0);
    if (ff) {
      loin = ff->robot()->liaison_ok;
      scene(*e, Scene::fibre, *ff, 0.0, true, "", {ff->position()});
    }
    co_await e->_jeu(1.0);
    if (ff) revenu = ff->robot()->liaison_ok;
  }
  _note("Robot à fibre : jamais brouillé, mais limité à son câble de 2 km (au-delà : arrêté)", !loin && revenu,
        moteur::formater("(au-delà du câble : liaison %s ; revenu : liaison %s)", vrai(loin), vrai(revenu)));

  // --- Au repos ---
  std::string fiche;
  double part = 0.0;
  {
    const double x = -520.0;
    // The height on the map is taken from the road at that x, so the view is centred on the road.
    co_await e->vue({static_cast<float>(x), 0.0f, static_cast<float>(j->config().carte.route_z(x))}, 330.0, CAP_JOUEUR);
    if (dg) r->selectionner({dg.get()});
    co_await e->_reel(0.6);
    // Read while the Dogue is still selected, just before the picture of its sheet.
    if (dg) fiche = R.texte(*dg);
    co_await e->capture("lot4_fiche_dogue");
    // The selection is cleared and the screen tidied before the free part of the map is measured,
    // since an open sheet would reduce it.
    r->selectionner({});
    e->_propre();
    co_await e->_reel(0.8);
    // A fraction from 0 to 1, printed as a percentage: 0.8 is shown as 80.0 %. Without an
    // interface it stays 0 and the check fails.
    if (j->interface()) part = j->interface()->part_carte_libre();
    co_await e->capture("lot4_repos");
  }
  _note("Lot 4 au repos : la carte occupe au moins 80 % de l'écran ; la fiche du robot dit sa liaison et sa batterie",
        part >= 0.8 && fiche.size() > 5, moteur::formater("(carte %.1f %% ; fiche « %s »)", part * 100.0, fiche));
  // Measured last, with the selection cleared and the view left as it was for the resting picture.
  co_await e->mesurer("lot 4 : vue de départ avec robots", 3.0);
}

}  // namespace jeu
