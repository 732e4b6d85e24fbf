/*
 * Carries an artillery shot from the order to its impact. An order is checked, then stored as a
 * mission in the piece's artillery role. Each battle step lays the gun, counts the mission down
 * and fires its shots one by one. A shot draws its fall point at once and joins the list of shells
 * in flight, which the same step advances until damage is dealt. Designations and spotted firing
 * positions feed the rule that a zone must be spotted before an order is taken, and designations
 * also change the dispersion.
 */
#include "scripts/appui/artillerie.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/marques_sol.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/geo.h"

namespace jeu {

namespace {

// Ranges, radii and flight times all use this horizontal distance, so a difference in height never
// puts a target out of reach.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Secondes entières arrondies au-dessus.
int secondes_haut(double s) { return static_cast<int>(std::ceil(s - 1e-9)); }

// Les effets de progression du joueur, pris par la bataille à son ouverture, quand elle en a reçu.
const ConfigBataille* effets_de(const Principal* jeu) {
  // Null means no bonus applies: the callers then leave their factor as it was.
  return jeu && jeu->config().a_effets() ? &jeu->config() : nullptr;
}

// Rapproche `v` de `but` d'au plus `pas`.
double vers(double v, double but, double pas) { return v + std::clamp(but - v, -pas, pas); }

}  // namespace

// Dispersion is disp metres plus disp_pct times the distance: a "pilon" firing at 600 m gets 9 +
// 0.025 × 600 = 24 m.
const std::map<std::string, LignePiece> Artillerie::PIECES = {
    //            min   max   coups cadence disp disp_pct degats rayon recharge vol batterie angle
    {"pilon", {120, 750, 4, 2.0, 9, 0.025, 150, 16, 15, 160, 3, 1.15}},
    {"grele", {80, 600, 4, 1.0, 7, 0.02, 110, 13, 9, 140, 2, 1.2}},
    {"hulotte", {200, 1300, 3, 3.0, 6, 0.015, 260, 20, 20, 300, 4, 0.75}},
    {"marteau", {200, 1100, 3, 3.5, 8, 0.02, 240, 20, 22, 280, 5, 0.75}},
    {"averse", {350, 1400, 12, 0.3, 18, 0.03, 110, 15, 45, 350, 6, 0.85}},
    {"varak", {200, 1200, 3, 3.0, 8, 0.02, 250, 20, 24, 280, 4, 0.75}},
};

// Every type in PIECES needs an entry here, because the large-map copy reads it with at(), which
// throws on a missing key.
const std::map<std::string, double> Artillerie::PORTEES_GRAND = {
    {"pilon", 8000}, {"grele", 7000}, {"hulotte", 30000}, {"marteau", 25000}, {"averse", 45000}, {"varak", 30000},
};

Artillerie::Artillerie() : ComposantBataille("Artillerie") {}

// --- Table ---

bool Artillerie::est_piece(const Unite* u) { return u && u->vivant && PIECES.count(u->type) != 0; }

// The reference returned stays valid for the whole run: it points into static storage, and a
// std::map does not move its entries when others are added.
const LignePiece& Artillerie::piece(const std::string& type, bool grand) {
  static const LignePiece VIDE{};
  auto it = PIECES.find(type);
  if (it == PIECES.end()) return VIDE;
  if (!grand) return it->second;
  // Copies de la grande carte : faites à la première demande, gardées pour toute l'exécution.
  static std::map<std::string, LignePiece> grandes;
  auto g = grandes.find(type);
  if (g == grandes.end()) {
    // Works on a copy, so the small-map table stays intact. For "hulotte" the range becomes 400 to
    // 30000 m and the shell speed 900 m/s.
    LignePiece l = it->second;
    l.max = PORTEES_GRAND.at(type);
    l.min *= 2.0;
    l.vol *= 3.0;
    // The proportional part shrinks because distances grow so much: "hulotte" at 20000 m gets 6 +
    // 0.00375 × 20000 = 81 m instead of 306 m.
    l.disp_pct /= 4.0;
    g = grandes.emplace(type, l).first;
  }
  return g->second;
}

const LignePiece& Artillerie::donnees(const Unite& u) { return piece(u.type, u.echelle().grand); }

std::vector<Unite*> Artillerie::artillerie_selection() {
  std::vector<Unite*> r;
  if (!jeu) return r;
  for (Unite* u : unites_de(jeu->selection()))
    if (est_piece(u)) r.push_back(u);
  return r;
}

// --- Ordres ---

std::string Artillerie::_refus(const Unite& u, const glm::vec3& point) const {
  // The first reason that applies is the one returned. The spotted-zone test comes last, since it
  // may walk through all units and trace lines of sight.
  if (!est_piece(&u)) return "ce n'est pas une pièce d'artillerie";
  const LignePiece& l = donnees(u);
  const double dist = au_sol(u.position(), point);
  if (dist > l.max)
    return moteur::formater("hors de portée (%d m, portée maximale %d m)", static_cast<int>(dist), static_cast<int>(l.max));
  if (dist < l.min)
    return moteur::formater("trop près (%d m, portée minimale %d m)", static_cast<int>(dist), static_cast<int>(l.min));
  if (u.sans_munitions()) return "plus de munitions";
  const RoleArtillerie* ra = u.artillerie();
  if (ra && ra->arti_recharge > 0.0) return moteur::formater("en recharge (%d s)", secondes_haut(ra->arti_recharge));
  if (!zone_reperee(u.camp, point)) return "zone non repérée (il faut qu'une de vos unités la voie)";
  return "";
}

// Returns an empty string when the order is taken, otherwise the refusal. The check comes before
// any change, so a refused order leaves the piece's current mission running.
std::string Artillerie::ordonner(Unite& u, glm::vec3 point) {
  if (std::string r = _refus(u, point); !r.empty()) return r;
  RoleArtillerie* ra = u.artillerie();
  if (!ra) return "ce n'est pas une pièce d'artillerie";
  if (jeu && jeu->terrain()) point.y = jeu->terrain()->hauteur(point.x, point.z);
  // The old mission goes first: annuler() also sets a "tir" order back to "aucun", so it has to
  // run before the new order is written below.
  annuler(u);
  if (jeu && jeu->sections()) jeu->sections()->annuler({&u});
  if (jeu && jeu->consignes()) jeu->consignes()->effacer({&u});
  u.arreter();
  // _mission() drops any mission whose unit no longer has this order, so the order and the mission
  // must be set together.
  u._ordre = "tir";
  u.cible_ordre = nullptr;
  const LignePiece& l = donnees(u);
  auto m = std::make_shared<MissionTir>();
  m->point = point;
  m->coups = l.coups;
  // The first shot waits for the setting-up time, later ones for the cadence. A "pilon" fires at
  // 3, 5, 7 and 9 s at the earliest.
  m->t = l.batterie;
  m->faits = 0;
  ra->tir_arti = m;
  return "";
}

void Artillerie::annuler(Unite& u) {
  if (RoleArtillerie* ra = u.artillerie()) ra->tir_arti.reset();
  // Only a firing order is cleared; a piece that has since received another order keeps it. The
  // recharge in progress is not touched.
  if (u.ordre() == "tir") u._ordre = "aucun";
}

void Artillerie::demander() {
  // A second press while the wait is open cancels it.
  if (jeu && jeu->attend(Attente::artillerie)) {
    jeu->couper_attente(Attente::artillerie);
    _annoncer(Annonce::tir_artillerie_annule);
    return;
  }
  if (artillerie_selection().empty()) return;
  // L'attente ferme celles des capacités que la table de l'interface lui oppose (munition rôdeuse, tir
  // explicite, appui).
  if (PorteAttentes* a = jeu ? jeu->attentes() : nullptr) a->armer(Attente::artillerie);
  _annoncer(Annonce::tir_artillerie_zone_a_toucher);
}

int Artillerie::viser(std::optional<glm::vec3> point) { return viser(point, artillerie_selection()); }

int Artillerie::viser(std::optional<glm::vec3> point, const std::vector<Unite*>& pieces) {
  // The wait closes whatever follows, even without a point, which is how aiming is abandoned.
  if (jeu) jeu->couper_attente(Attente::artillerie);
  if (!point) return 0;
  int n = 0;
  std::string refus;
  for (Unite* u : pieces) {
    if (!est_piece(u)) continue;
    const std::string r = ordonner(*u, *point);
    if (r.empty())
      ++n;
    else
      refus = r;
  }
  // One accepted piece is enough to announce the fire. A refusal is shown only when no piece took
  // the order, and then it is the last one met.
  if (n > 0)
    _annoncer(Annonce::tir_artillerie_sur_zone, n);
  else if (!refus.empty())
    _annoncer(Annonce::tir_impossible, refus);
  return n;
}

// --- Zones ---

bool Artillerie::zone_reperee(int camp, const glm::vec3& p) const {
  if (!jeu) return false;
  const Principal& j = *jeu;
  // Camps are numbered 0 and 1, so this gives the opponent; the same numbers index the per-camp
  // arrays.
  const int autre = 1 - camp;
  const std::size_t c = static_cast<std::size_t>(camp);
  const double t = j.temps();
  if (designee(camp, p)) return true;
  // Les cercles de radiogoniométrie du camp.
  if (j.ge() && j.ge()->zone_emission(camp, p)) return true;
  for (const Unite* e : j.liste_unites())
    if (e->camp == autre && e->vivant && !e->aerien && e->visible_pour[c] && au_sol(e->position(), p) <= ZONE_ENNEMI)
      return true;
  if (j.contre_batterie() && j.contre_batterie()->zone_localisee(camp, p)) return true;
  // The expiry is tested here because old entries are only removed when an opposing piece fires
  // again, in _tirer().
  for (const DepartRepere& d : departs_reperes[c])
    if (t < d.jusqu && au_sol(d.pos, p) <= ZONE_ENNEMI) return true;
  if (j.fortifs())
    for (const auto& f : j.fortifs()->positions)
      if (f && f->camp == autre && f->vue[c] && au_sol(f->pos, p) <= ZONE_ENNEMI) return true;
  if (j.genie())
    for (const auto& e : j.genie()->epaulements)
      if (e && e->camp == autre && e->vue[c] && au_sol(e->pos, p) <= ZONE_ENNEMI) return true;
  const Terrain* ter = j.terrain().get();
  const Vision* v = j.vision().get();
  for (const Unite* o : j.liste_unites()) {
    if (o->camp != camp || !o->vivant || !o->capteur_actif) continue;
    const TypeUnite& d = *o->donnees;
    // Structures do not spot for the guns, nor do logistics units unless they are fixed.
    if (d.structure || (d.logistique && !d.fixe)) continue;
    const double portee = v ? v->portee_capteurs(*o) : d.vision;
    if (au_sol(o->position(), p) > portee) continue;
    // An aircraft within sensor range is enough by itself; units on the ground also need a clear
    // line of sight.
    if (o->aerien) return true;
    if (!ter) continue;
    // Aims 1.5 m above the ground, so that the ground at the point itself does not hide it.
    const glm::vec3 vise(p.x, ter->hauteur(p.x, p.z) + 1.5f, p.z);
    if (ter->ligne_de_vue(Terrain::oeil(*o), vise)) return true;
  }
  return false;
}

void Artillerie::designer(int camp, glm::vec3 p) {
  if (!jeu) return;
  if (jeu->terrain()) p.y = jeu->terrain()->hauteur(p.x, p.z);
  Designation d;
  d.pos = p;
  d.jusqu = jeu->temps() + Compagnie::DESIGNATION_DUREE;
  d.camp = camp;
  // The designation counts for both camps, but only the player's gets a ring on the ground.
  if (camp == jeu->joueur()) {
    // Created at the first ring and shared by all the following ones.
    static const moteur::MateriauPartage mat = marques_sol::materiau_plat({1.0f, 0.75f, 0.3f}, 0.8f);
    const float r = static_cast<float>(Compagnie::DESIGNATION_RAYON);
    d.noeud = marques_sol::anneau(*jeu, p + glm::vec3(0.0f, 1.5f, 0.0f), r - 1.2f, r, mat);
  }
  designations.push_back(d);
}

bool Artillerie::designee(int camp, const glm::vec3& p) const {
  const double t = jeu ? jeu->temps() : 0.0;
  for (const Designation& d : designations)
    if (d.camp == camp && t < d.jusqu && au_sol(d.pos, p) <= Compagnie::DESIGNATION_RAYON) return true;
  return false;
}

std::string Artillerie::texte(const Unite& u) const {
  if (!est_piece(&u)) return "";
  const RoleArtillerie* ra = u.artillerie();
  if (!ra) return "";
  if (ra->tir_arti) return ra->tir_arti->faits > 0 ? "salve en cours" : "mise en batterie";
  if (ra->arti_recharge > 0.0) return moteur::formater("recharge %d s", secondes_haut(ra->arti_recharge));
  return "";
}

// --- Pas de la bataille ---

void Artillerie::tic(double pas) {
  Principal* j = jeu.get();
  if (!j || j->fini() || pas <= 0.0) return;
  for (Unite* u : j->liste_unites()) {
    // Tests the type alone rather than est_piece(), which rejects dead units: a destroyed piece
    // must still reach the branch that drops its mission.
    if (PIECES.count(u->type) == 0) continue;
    RoleArtillerie* ra = u->artillerie();
    if (!ra) continue;
    if (!u->vivant) {
      ra->tir_arti.reset();
      continue;
    }
    ra->arti_recharge = std::max(0.0, ra->arti_recharge - pas);
    _mission(*u, pas);
  }
  // Shells advance after the pieces, so one fired in this step already moves by this step. They
  // fly on even if their piece has been destroyed.
  _obus(pas);
  // Désignations échues, avec leurs anneaux.
  const double t = j->temps();
  for (auto it = designations.begin(); it != designations.end();) {
    if (t >= it->jusqu) {
      // The ring belongs to the scene, so erasing the designation is not enough: its node is freed
      // first.
      if (auto* n = it->noeud.get()) n->liberer();
      it = designations.erase(it);
    } else {
      ++it;
    }
  }
}

void Artillerie::_mission(Unite& u, double dt) {
  RoleArtillerie& ra = *u.artillerie();
  // Turret speed is in degrees per second; this is the largest turn in radians for this step.
  const double vt = u.donnees->tourelle_vitesse * moteur::PI / 180.0 * dt;
  if (!ra.tir_arti || u.ordre() != "tir") {
    // Au repos : canon et tourelle reviennent droits.
    ra.tir_arti.reset();
    u.canon_angle = vers(u.canon_angle, 0.0, 0.6 * vt);
    u.tourelle_lacet = vers(u.tourelle_lacet, 0.0, vt);
    return;
  }
  MissionTir& m = *ra.tir_arti;
  // A route received while the firing order stands is dropped, since the piece must be still to
  // fire.
  if (!u.route.empty()) u.arreter();
  const LignePiece& l = donnees(u);
  const glm::vec3 p = u.position();
  // Le cap dont l'avant (−sin, 0, −cos) regarde le point.
  const double gisement = std::atan2(-(double(m.point.x) - p.x), -(double(m.point.z) - p.z));
  // The turret angle is relative to the hull. Wrapping the difference makes the turret take the
  // shorter way round.
  const double ecart =
      moteur::envelopper_angle(moteur::envelopper_angle(gisement - u.lacet) - u.tourelle_lacet);
  u.tourelle_lacet = moteur::envelopper_angle(u.tourelle_lacet + std::clamp(ecart, -vt, vt));
  u.canon_angle = vers(u.canon_angle, l.angle, 0.6 * vt);
  m.t -= dt;
  // The countdown keeps running while the turret turns, so a late turret fires as soon as it is
  // within 0.06 rad, about 3.4°. The barrel's elevation is not waited for.
  if (m.t > 0.0 || std::abs(ecart) > 0.06 || u.vitesse > 0.5) return;
  // Running dry in mid-salvo ends the mission with a full recharge, without the level reduction
  // given below.
  if (u.sans_munitions()) {
    ra.tir_arti.reset();
    ra.arti_recharge = l.recharge;
    return;
  }
  const glm::vec3 point = m.point;
  _tirer(u, point, l);
  ++m.faits;
  --m.coups;
  if (m.coups > 0) {
    m.t = l.cadence;
    return;
  }
  // Salve tirée.
  ra.tir_arti.reset();
  // Each level above the first takes 4 % off: at level 3, 20 s become 18.4 s.
  ra.arti_recharge = l.recharge * (1.0 - 0.04 * (u.niveau() - 1));
  if (jeu && u.camp == jeu->joueur())
    _annoncer(Annonce::salve_tiree, u.nom, static_cast<int>(ra.arti_recharge));
  if (jeu && jeu->contre_batterie() && jeu->contre_batterie()->se_deplace(u)) jeu->contre_batterie()->deplacer_apres_salve(u);
}

// --- Coups ---

double Artillerie::dispersion(const Unite& u, const glm::vec3& vise) const {
  const LignePiece& l = donnees(u);
  double s = l.disp + l.disp_pct * au_sol(u.position(), vise);
  if (designee(u.camp, vise)) s *= Compagnie::DESIGNATION_DISPERSION;
  if (jeu && u.camp == jeu->joueur())
    if (const ConfigBataille* c = effets_de(jeu.get())) {
      s *= c->effet("dispersion");
      // These two types take this factor on top of the general one.
      if (u.type == "grele" || u.type == "pilon") s *= c->effet("dispersion_mortier");
    }
  return s;
}

void Artillerie::_tirer(Unite& u, const glm::vec3& vise, const LignePiece& l) {
  if (!jeu) return;
  Principal& j = *jeu;
  const double t = j.temps();
  const int autre = 1 - u.camp;
  const std::size_t ca = static_cast<std::size_t>(autre);
  // A maximum of zero means the piece's ammunition is not counted.
  if (u.munitions_max > 0) --u.munitions;
  u.a_tire_depuis = 0.0;
  if (RolePresentation* pr = u.presentation()) pr->recul = 1.0;
  u.revele_jusqu[ca] = t + REVELE;
  // Les départs repérés par l'autre camp : une entrée par pièce, sa dernière position.
  std::vector<DepartRepere>& liste = departs_reperes[ca];
  // Removes this piece's previous entry along with the expired ones, which keeps a single entry
  // per piece.
  std::erase_if(liste, [&](const DepartRepere& d) { return d.jusqu <= t || d.piece.get() == &u; });
  liste.push_back(DepartRepere{u.position(), t + MEMOIRE_DEPART, moteur::Lien<Unite>(&u)});
  if (j.contre_batterie()) j.contre_batterie()->ecoute(u);
  ++coups_tires[static_cast<std::size_t>(u.camp)];
  // Le point de chute : dispersion normale circulaire, écart quadratique moyen σ.
  moteur::Aleatoire& alea = j.alea();
  const double sigma = dispersion(u, vise);
  const double a = alea.reel(0.0, moteur::DEUX_PI);
  // The floor avoids the logarithm of zero and bounds the scatter: the farthest possible fall is
  // about 3.03 σ from the aimed point.
  const double tirage = std::max(alea.reel(), 0.0001);
  const double r = sigma * 0.7071 * std::sqrt(-2.0 * std::log(tirage));
  glm::vec3 chute = vise + glm::vec3(static_cast<float>(std::cos(a) * r), 0.0f, static_cast<float>(std::sin(a) * r));
  const Terrain* ter = j.terrain().get();
  // The point is brought back onto the map before its ground height is read, as the height depends
  // on the final x and z.
  chute = j.config().carte.dans_carte(chute, 5.0);
  if (ter) chute.y = ter->hauteur(chute.x, chute.z);
  // Measured to the aimed point, so scatter changes neither the flight time nor the apogee.
  const double dist = au_sol(u.position(), vise);
  // Le départ : la bouche de la simulation (le modèle montré, posé entre deux pas, ne décide pas du
  // vol que les radars suivent).
  const glm::vec3 depart = u._bouche_simulee();
  if (j.effets()) {
    j.effets()->_eclair(depart, 7.0f, 0.18, false);
    j.effets()->impact_sol(depart + glm::vec3(0.0f, 0.5f, 0.0f), false);
  }
  ObusEnVol o;
  o.p = chute;
  // At 900 m on the small map, a "hulotte" shell flies 2 + 900 / 300 = 5 s.
  o.total = 2.0 + dist / l.vol;
  o.piece = u.type;
  o.camp = u.camp;
  o.auteur = &u;
  o.depart = depart;
  // At 900 m the apogee is 270 m; on the small map it stops growing at 320 m, from about 1067 m
  // on.
  o.apogee = std::clamp(0.3 * dist, 40.0, j.config().carte.grand ? 2500.0 : 320.0);
  o.vise = vise;
  o.noeud = _noeud_obus();
  if (auto* n = o.noeud.get()) n->regler_position(depart);
  obus_en_vol.push_back(std::move(o));
  // Les civils à moins de 96 m de la pièce s'alarment (0,6 × leur rayon d'alerte).
  if (auto* c = j.civils().get()) c->alerte(u.position(), 0.6 * Civils::RAYON_ALERTE);
  // At most one such message every 25 s, and only for a piece the player can see. The starting
  // value of -99 lets the first one through from the opening of the battle.
  if (autre == j.joueur() && u.visible_pour[ca] && t - _message_ennemi_t > 25.0) {
    _message_ennemi_t = t;
    _annoncer(Annonce::artillerie_ennemie_reperee, u.nom);
  }
}

moteur::Lien<moteur::Noeud3D> Artillerie::_noeud_obus() {
  if (!jeu) return {};
  // One material serves every shell; only the mesh is built again for each.
  if (!_materiau_obus) {
    auto m = std::make_shared<moteur::Materiau>();
    m->albedo = glm::vec4(0.15f, 0.14f, 0.12f, 1.0f);
    m->emission = glm::vec3(1.0f, 0.55f, 0.2f);
    m->energie_emission = 0.6f;
    _materiau_obus = m;
  }
  moteur::ConstructeurMaillage st;
  Geo::boite(st, {0.0f, 0.0f, 0.0f}, {0.7f, 0.7f, 2.2f}, {1.0f, 1.0f, 1.0f});
  auto n = std::make_unique<moteur::Noeud3D>("Obus");
  auto mi = std::make_unique<moteur::InstanceMaillage>(st.finir(), _materiau_obus, "ObusMaillage");
  mi->projette_ombre = false;
  n->ajouter(std::move(mi));
  // The battle takes the node and a link is returned, so _obus() has to free it at the end of the
  // flight.
  return jeu->ajouter(std::move(n));
}

void Artillerie::_obus(double dt) {
  // Goes backwards because landed shells are erased on the way: the indices still to visit do not
  // shift.
  for (std::size_t i = obus_en_vol.size(); i-- > 0;) {
    ObusEnVol& o = obus_en_vol[i];
    o.t += dt;
    const double f = std::clamp(o.t / o.total, 0.0, 1.0);
    // A straight line from muzzle to fall point plus a parabola, zero at both ends and equal to
    // the apogee halfway. With an apogee of 270 m, a quarter of the flight adds 202.5 m.
    const auto courbe = [&o](double x) {
      return o.depart + (o.p - o.depart) * static_cast<float>(x) +
             glm::vec3(0.0f, static_cast<float>(o.apogee * 4.0 * x * (1.0 - x)), 0.0f);
    };
    if (auto* n = o.noeud.get()) {
      const glm::vec3 ici = courbe(f), la = courbe(std::min(f + 0.02, 1.0));
      n->regler_position(ici);
      // At the end of the flight both points coincide and give no direction, so the shell keeps
      // its last heading.
      if (glm::distance(ici, la) > 0.01f) n->regarder_vers(la);
    }
    if (f < 1.0) continue;
    // Moved out before the erase, which would leave the reference `o` pointing at another shell or
    // past the end.
    ObusEnVol fini = std::move(o);
    obus_en_vol.erase(obus_en_vol.begin() + static_cast<long>(i));
    if (auto* n = fini.noeud.get()) n->liberer();
    derniers_impacts.push_back({fini.p, fini.vise, jeu ? jeu->temps() : 0.0, fini.camp});
    while (derniers_impacts.size() > MAX_IMPACTS) derniers_impacts.pop_front();
    impact(fini.p, fini.piece, fini.camp, fini.auteur.get());
  }
}

// Returns the number of units hit. The author may be null, as the piece can vanish during the
// flight.
int Artillerie::impact(const glm::vec3& p, const std::string& type, int camp, Unite* auteur) {
  if (!jeu) return 0;
  Principal& j = *jeu;
  // Takes the scale from the battle and the type from the shell, so the piece that fired is not
  // needed.
  const LignePiece& l = piece(type, j.config().carte.grand);
  ++impacts[static_cast<std::size_t>(camp)];
  if (j.effets()) j.effets()->explosion(p + glm::vec3(0.0f, 1.0f, 0.0f), l.degats >= 200.0);
  double mult = 1.0;
  if (camp == j.joueur())
    if (const ConfigBataille* c = effets_de(jeu.get())) mult = c->effet("degats_obus");
  // Les touchés d'abord, les dégâts ensuite : une destruction ne change pas qui est pris dans le souffle.
  std::vector<std::pair<Unite*, double>> touches;
  for (Unite* u : j.liste_unites()) {
    // The shell spares its own camp's units and aircraft; civilians, handled further down, get no
    // such exemption.
    if (u->camp == camp || !u->vivant || u->aerien) continue;
    const double dd = au_sol(u->position(), p);
    // Half the target's size is added, so a large unit is hit when only its edge lies in the
    // blast.
    if (dd > l.rayon + 0.5 * u->donnees->taille) continue;
    // Damage falls from full at the centre to 30 % at the radius and stays there beyond. A
    // "hulotte" shell 10 m away gives 0.65 × 260 = 169, before any bonus.
    const double k = (1.0 - 0.7 * std::min(dd / l.rayon, 1.0)) * mult;
    touches.emplace_back(u, k);
  }
  for (auto& [u, k] : touches) u->subir(l.degats * k, p, "obus", auteur);
  // Les éclats atteignent les civils, puis ceux de 160 m à la ronde s'alarment.
  if (auto* c = j.civils().get()) {
    c->eclats(p, l.rayon, 0.6 * l.degats, camp);
    c->alerte(p);
  }
  return static_cast<int>(touches.size());
}

}  // namespace jeu
