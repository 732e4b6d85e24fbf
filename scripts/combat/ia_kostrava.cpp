/*
 * Plays the CAMP side of a battle: each due thought picks targets and gives orders to three
 * groups, then runs the specialised units. tic installs the roles on its first active step, from
 * the units already present. Most orders go through _ordre to the battle's executer, while _router
 * writes a route straight onto a unit. Incoming fire, losses and reinforcements arrive between
 * thoughts and change the state that the next one reads. The places in groupes are fixed: choc,
 * garde, escorte.
 */
#include "scripts/combat/ia_kostrava.h"

#include <algorithm>
#include <cmath>

#include "moteur/noyau/temps.h"
#include "moteur//base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

IAKostrava::IAKostrava() : ComposantBataille("IAKostrava") {}

namespace {

std::vector<Unite*> vivants(std::vector<moteur::LienTenu<Unite>>& liste) {
  std::vector<Unite*> v;
  for (Unite* u : unites_de(liste))
    if (u->vivant) v.push_back(u);
  return v;
}

// Each position is divided before summing, so an empty list skips the loop and gives the origin
// instead of dividing by zero.
glm::vec3 centre_de(const std::vector<Unite*>& unites) {
  glm::vec3 c(0.0f);
  for (const Unite* u : unites) c += u->position() / static_cast<float>(unites.size());
  return c;
}

bool armee(const Unite& u) { return u.donnees->portee > 0.0 && !u.sans_munitions(); }

}  // namespace

bool IAKostrava::_vivant(const Unite* u) { return u && u->vivant; }

double IAKostrava::_dist_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(double(a.x) - b.x, double(a.z) - b.z);
}

// Bypasses _ordre: the path, the order name and the target are set by hand, and clearing the
// target keeps an earlier attack from lingering beside the new trip.
void IAKostrava::_router(Unite& u, const glm::vec3& p) {
  if (!jeu || !jeu->terrain()) return;
  u.donner_route(jeu->terrain()->chemin(u.position(), p, u.genre_nav));
  u._ordre = "trajet";
  u.cible_ordre = nullptr;
}

// Unit vector on the ground from p towards the other camp's base. It is zero without logistics or
// when p lies on that base, so callers must accept a null direction.
glm::vec3 IAKostrava::_dir_menace(const glm::vec3& p) const {
  if (!jeu || !jeu->logistique()) return glm::vec3(0.0f);
  const glm::vec3 m = jeu->logistique()->camp(1 - CAMP).base_pos;
  glm::vec3 d(m.x - p.x, 0.0f, m.z - p.z);
  const float l = glm::length(d);
  return l > 1e-6f ? d / l : glm::vec3(0.0f);
}

// The pointer aims into the groupes vector and is valid only until that vector is rebuilt or
// grows.
GroupeIA* IAKostrava::groupe(const std::string& nom) {
  for (GroupeIA& g : groupes)
    if (g.nom == nom) return &g;
  return nullptr;
}

void IAKostrava::noter_cible_arti(NoteArti n) {
  // Notes are kept oldest first, so trimming from the front keeps the latest MAX_CIBLES_ARTI.
  cibles_arti.push_back(std::move(n));
  if (cibles_arti.size() > MAX_CIBLES_ARTI)
    cibles_arti.erase(cibles_arti.begin(), cibles_arti.end() - static_cast<long>(MAX_CIBLES_ARTI));
}

// --- Démarrage ---

void IAKostrava::_installer() {
  if (!jeu || installee) return;
  installee = true;
  Principal& j = *jeu;
  // Les rôles parmi les unités de l'adversaire.
  std::vector<Unite*> tarkans;
  Unite* furet = nullptr;
  Unite* echo = nullptr;
  // For the single roles, the last matching unit in the list wins; the tarkans keep their list
  // order, which decides their group below.
  for (Unite* u : j.liste_unites()) {
    if (u->camp != CAMP) continue;
    if (u->type == "tarkan") tarkans.push_back(u);
    else if (u->type == "furet") furet = u;
    else if (u->type == "echo") echo = u;
    else if (u->type == "grive") grive = u;
    else if (u->type == "ombres") guetteur = u;
  }
  // La carrière, l'entrepôt de vivres et le point du pont.
  if (j.logistique())
    for (const Gisement& g : j.logistique()->gisements) {
      if (g.genre == "carriere") _carriere = g.pos;
      else if (g.genre == "entrepot") _patrouille_a = g.pos;
    }
  const glm::vec2 pont = j.terrain() ? j.terrain()->pont.centre : glm::vec2(0.0f);
  auto au_sol = [&j](glm::vec2 p) {
    return glm::vec3(p.x, j.terrain() ? j.terrain()->hauteur(p.x, p.y) : 0.0f, p.y);
  };
  _patrouille_b = au_sol(pont + glm::vec2(95.0f, 20.0f));
  // Les trois groupes ; le choc forme aussi le peloton de chars.
  groupes.clear();
  // The last value is the wait in seconds before the first instructions: 45 for choc, 3 for
  // escorte. garde starts outside "attente" and never counts it down.
  GroupeIA choc{"choc", {}, "attente", nullptr, 45.0};
  // The first two tarkans form choc and the third joins garde; with four, the last one enters no
  // group here.
  for (std::size_t i = 0; i < std::min<std::size_t>(2, tarkans.size()); ++i) choc.unites.push_back(tarkans[i]);
  // The order of these insertions matters: renfort_arrive finds choc, garde and escorte at indices
  // 0, 1 and 2.
  groupes.push_back(choc);
  const std::vector<Unite*> du_choc = unites_de(choc.unites);
  if (j.sections() && !du_choc.empty())
    for (const std::shared_ptr<Section>& s : j.sections()->former(CAMP, du_choc))
      if (s->genre == "peloton" && !peloton) peloton = s;
  GroupeIA garde{"garde", {}, "garde", nullptr, 0.0};
  if (tarkans.size() > 2) garde.unites.push_back(tarkans[2]);
  if (echo) garde.unites.push_back(echo);
  groupes.push_back(garde);
  GroupeIA escorte{"escorte", {}, "attente", nullptr, 3.0};
  if (furet) escorte.unites.push_back(furet);
  groupes.push_back(escorte);
  // La garde tient la carrière dès le départ.
  if (j.consignes()) j.consignes()->tenir(unites_de(groupes[1].unites), _carriere, 60.0);
  // 5.
  _preparer_terrain();
  // Le drone tourne au-dessus d'un point au-delà du pont.
  if (Unite* d = grive.get(); _vivant(d)) _ordre(Ordre::Genre::aller, {d}, {au_sol(pont + glm::vec2(140.0f, -60.0f))});
}

// --- Cycle ---

void IAKostrava::tic(double pas) {
  if (!jeu || jeu->fini() || !pense) return;
  // Au premier pas, la racine a placé chaque unité et préparé chaque composant.
  if (!installee) _installer();
  _t_pense -= pas;
  if (moteur::echeance(_t_pense, PERIODE)) _penser_tout();
}

// Brings the next thought forward to 0.2 s at most: 1.5 s left becomes 0.2, while 0.1 stays 0.1.
void IAKostrava::unite_perdue(Unite&) { _t_pense = std::min(_t_pense, 0.2); }

void IAKostrava::_ordre(Ordre::Genre g, const std::vector<Unite*>& unites, std::vector<glm::vec3> points,
                        double rayon, moteur::Lien<Unite> cible) {
  if (!jeu) return;
  Ordre o;
  o.genre = g;
  o.camp = CAMP;
  for (Unite* u : unites) o.unites.emplace_back(u);
  o.points = std::move(points);
  o.rayon = rayon;
  o.cible = cible;
  // L'adversaire pense pendant un pas : son ordre passe par la porte et s'exécute aussitôt.
  jeu->executer(o);
}

void IAKostrava::_penser_tout() {
  for (GroupeIA& g : groupes) _penser(g);
  _guetter();
  _infanterie();
  _genie();
  _artillerie();
}

// Serves a whole group as well as a single unit back from resupply or just arrived, so it must
// stay repeatable on part of a group.
void IAKostrava::_consigne_groupe(GroupeIA& g, const std::vector<Unite*>& unites) {
  if (unites.empty() || !jeu || !jeu->consignes()) return;
  Consignes& c = *jeu->consignes();
  if (g.nom == "choc") {
    c.patrouiller(unites, _patrouille_a, _patrouille_b);
    std::vector<Unite*> v;
    for (Unite* u : unites)
      if (_vivant(u)) v.push_back(u);
    c.seuil(v, 0.5);
  } else if (g.nom == "garde") {
    c.tenir(unites, _carriere, 60.0);
  } else if (g.nom == "escorte") {
    c.escorter(unites);
  }
}

// Goes from the most pressing matter to the least: initial wait, retreat, resupply, then choice of
// target. Each early return leaves the orders already given in force.
void IAKostrava::_penser(GroupeIA& g) {
  if (!jeu) return;
  Principal& j = *jeu;
  // 1.
  const std::vector<Unite*> membres = vivants(g.unites);
  if (membres.empty()) return;
  // L'attente compte chaque pensée, même avancée par une destruction.
  if (g.etat == "attente") {
    g.attente -= PERIODE;
    if (g.attente <= 0.0) {
      g.etat = "consigne";
      _consigne_groupe(g, membres);
    }
    return;
  }
  // Un repli déclenché sort le groupe de la pensée.
  const auto en_repli = [](const Unite* u) { return u->consignes() && u->consignes()->consigne == "repli"; };
  // One retreating member is enough to suspend the decisions of the whole group.
  if (std::any_of(membres.begin(), membres.end(), en_repli)) return;
  // Ravitaillement à la base tant qu'elle est là.
  const bool base = j.logistique() && j.logistique()->active(CAMP);
  // Two sets of thresholds keep a unit from going back and forth: with 40 rounds at most it leaves
  // at 9, below a quarter, and returns only at 40 with 95 % of its fuel. If the base disappears,
  // it is released as it is.
  for (Unite* u : membres) {
    if (u->a_etiquette("ravit")) {
      const bool plein = u->munitions >= u->munitions_max && u->carburant >= 0.95 * u->carburant_max;
      if (plein || !base) {
        u->etiquettes.erase("ravit");
        _consigne_groupe(g, {u});
      }
    } else if (base && ((u->munitions_max > 0 && u->munitions < 0.25 * u->munitions_max) ||
                        (u->carburant_max > 0.0 && u->carburant < 0.15 * u->carburant_max))) {
      // The tag takes the unit out of target choice below and out of the reaction in sous_le_feu
      // until it is resupplied.
      u->etiqueter("ravit");
      if (j.consignes()) j.consignes()->effacer({u});
      _ordre(Ordre::Genre::tenir, {u}, {j.logistique()->camp(CAMP).base_pos}, 40.0);
    }
  }
  // 5.
  std::vector<Unite*> actifs;
  for (Unite* u : membres)
    if (!u->a_etiquette("ravit")) actifs.push_back(u);
  if (actifs.empty()) return;
  // Un convoi d'abord, sinon l'ennemi vu le plus proche.
  const double k = j.config().carte.ia();
  // Distances are measured from the centre of the available units only, and k scales every
  // threshold: at k = 0.5, the garde limit of 350 m becomes 175 m.
  const glm::vec3 c = centre_de(actifs);
  Unite* cible = Consignes::ennemi_vu(j, CAMP, c, PORTEE_CONVOI * k, true);
  const bool convoi = cible != nullptr;
  if (!cible) cible = Consignes::ennemi_vu(j, CAMP, c, PORTEE_REACTION * k);
  if (!cible) {
    // Forgetting the target lets sous_le_feu react again; no order is sent, so the instructions
    // under way continue.
    g.cible = nullptr;
    return;
  }
  const double d = _dist_sol(cible->position(), c);
  // La garde ne quitte pas sa carrière pour une cible lointaine, sauf un convoi.
  if (g.nom == "garde" && !convoi && d > 350.0 * k) return;
  // 8.
  std::vector<Unite*> armes;
  for (Unite* u : actifs)
    if (armee(*u)) armes.push_back(u);
  const bool choc_peloton = g.nom == "choc" && peloton != nullptr;
  // Loin, le peloton attaque par bonds.
  if (choc_peloton && !convoi && armes.size() >= 2 && d > DISTANCE_BONDS * k) {
    // The mission is given only when the target or the mission differs, otherwise each thought
    // would start the bounds over.
    if (!(peloton->mission == "attaquer" && peloton->cible.get() == cible)) {
      g.cible = cible;
      if (j.sections()) j.sections()->mission(peloton, "attaquer", std::nullopt, cible);
    }
    return;
  }
  // L'assaut du peloton sur cette cible suit son cours.
  if (choc_peloton && peloton->mission == "attaquer" && peloton->cible.get() == cible && peloton->etat == "assaut")
    return;
  // Tout près : plus de bonds, les chars attaquent d'eux-mêmes.
  if (choc_peloton && !peloton->mission.empty() && j.sections()) j.sections()->annuler(armes);
  // 12.
  const bool autre = g.cible.get() != cible;
  // The order is repeated only for a new target or when an armed unit has stopped attacking. The
  // convoy message depends on the change of target, so a mere repeat does not announce it again.
  if (autre || std::any_of(armes.begin(), armes.end(), [](const Unite* u) { return u->ordre() != "attaquer"; })) {
    if (convoi && autre) {
      moteur::journal(moteur::formater("IA : le groupe %s attaque un convoi", g.nom));
      j.evenements.annoncer(Annonce::convoi_pris_pour_cible);
    }
    g.cible = cible;
    _ordre(Ordre::Genre::attaquer, armes, {}, 0.0, cible);
  }
}

// --- Réactions ---

void IAKostrava::sous_le_feu(Unite& u, const glm::vec3& origine) {
  if (!jeu) return;
  Principal& j = *jeu;
  // Turns the group of the unit that was hit towards the shooter. A unit outside the groups is
  // ignored, and garde keeps its position.
  GroupeIA* g = nullptr;
  for (GroupeIA& x : groupes)
    if (std::any_of(x.unites.begin(), x.unites.end(), [&u](const moteur::LienTenu<Unite>& m) { return m.get() == &u; }))
      g = &x;
  if (!g || g->nom == "garde") return;
  // Déjà au combat.
  if (const Unite* c = g->cible.get(); c && c->vivant && c->visible_pour[CAMP]) return;
  // 2.
  std::vector<Unite*> v;
  // Retreating and resupplying members are left out, so that the reaction does not cancel their
  // trip.
  for (Unite* m : vivants(g->unites))
    if (!(m->consignes() && m->consignes()->consigne == "repli") && !m->a_etiquette("ravit")) v.push_back(m);
  if (v.empty()) return;
  // Vers l'origine du tir, consignes suspendues 12 s.
  if (j.sections()) j.sections()->annuler(v);
  for (Unite* m : v)
    if (RoleConsignes* c = m->consignes()) c->cons_libre_jusqu = j.temps() + 12.0;
  // Only the ground position of the shot counts: its height is replaced by that of the terrain,
  // since the origin may be in the air.
  glm::vec3 o = origine;
  if (j.terrain()) o.y = j.terrain()->hauteur(o.x, o.z);
  _ordre(Ordre::Genre::trajet, v, {centre_de(v), o});
}

// sapeurs, varak and bison each fill a single post, taken only if its holder is missing or dead.
// The other types handled below join the infantry or one of the groups.
void IAKostrava::renfort_arrive(Unite& u) {
  if (!jeu || u.camp != CAMP) return;
  if (u.type == "sapeurs") {
    if (!_vivant(sapeurs.get())) sapeurs = &u;
    return;
  }
  if (u.type == "varak") {
    if (!_vivant(piece.get())) {
      piece = &u;
      if (!Terrain::est_aucun_point(point_batterie)) _router(u, point_batterie);
    }
    return;
  }
  if (u.type == "bison") {
    if (!_vivant(depanneur.get())) depanneur = &u;
    return;
  }
  // Without this return, a zorkan would fall through to garde, the default group.
  if (u.type == "zorkan") return;
  if (u.type == "fusiliers") {
    // The dead are removed before the addition, so the list does not grow with each wave.
    infanterie.erase(std::remove_if(infanterie.begin(), infanterie.end(),
                                    [](const moteur::LienTenu<Unite>& m) { return !_vivant(m.get()); }),
                     infanterie.end());
    infanterie.push_back(&u);
    // La prochaine pensée renverra la section tenir.
    if (section_inf) section_inf->mission.clear();
    return;
  }
  // Before _installer, groupes is empty and the indices below would be out of range.
  if (groupes.size() < 3) return;
  // garde takes whatever is not needed elsewhere: a furet goes to escorte only if nobody is alive
  // there, a tarkan to choc only while it has fewer than two living members.
  GroupeIA* g = &groupes[1];
  if (u.type == "furet" && vivants(groupes[2].unites).empty()) g = &groupes[2];
  if (u.type == "tarkan" && vivants(groupes[0].unites).size() < 2) g = &groupes[0];
  g->unites.push_back(&u);
  // A group still waiting will instruct all its members when the wait ends; otherwise the newcomer
  // must get its instructions now, alone.
  if (g->etat != "attente") _consigne_groupe(*g, {&u});
}

// Le guetteur déguisé flâne dans le village, une pensée sur quatre quand il est à l'arrêt.
void IAKostrava::_guetter() {
  Unite* g = guetteur.get();
  if (!jeu || !jeu->terrain() || !_vivant(g) || !g->deguise() || !g->route.empty()) return;
  moteur::Aleatoire& alea = jeu->alea();
  if (alea.reel() > 0.25) return;
  // Random angle and distance around the village centre: angle 0 and 50 m give the point 50 m
  // along x. libre_proche then adapts it to the unit's navigation type. The draws use the battle's
  // shared generator, so changing their number or order shifts the later ones.
  const double a = alea.reel(0.0, 2.0 * moteur::PI);
  const double r = alea.reel(15.0, 80.0);
  const glm::vec2 v = jeu->terrain()->village_centre;
  const glm::vec3 p = jeu->terrain()->libre_proche(
      {v.x + static_cast<float>(std::cos(a) * r), 0.0f, v.y + static_cast<float>(std::sin(a) * r)}, g->genre_nav);
  _router(*g, p);
}

// Sends him to his own base. Once his disguise is gone, _guetter no longer acts on him, so nothing
// there calls him back to the village.
void IAKostrava::guetteur_demasque(Unite& u) {
  if (!jeu || guetteur.get() != &u || !_vivant(&u) || !jeu->logistique()) return;
  _router(u, jeu->logistique()->camp(CAMP).base_pos);
}

}  // namespace jeu
