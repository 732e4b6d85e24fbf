// La mise en scène par la porte des ordres : qui monte une situation (le robot d'essai) pose les unités,
// règle leurs points de vie et leurs munitions, coupe l'adversaire ou fait tomber un coup par des ordres
// que le journal garde, pour que la bataille se rejoue depuis sa graine.
#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>
#include <map>
#include <string>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/base/campagne.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

// Applies orders to the battle at once while keeping them in the journal, so that the same battle
// can be played again. Between two steps, mettre_en_scene stamps a staging order for step _tics +
// 1 and runs it through _scene; during a step it hands it to soumettre instead.
// _jouer_sur_le_champ runs other orders through executer and leaves out of the journal those
// issued during a step. _scene resolves the unit references, then changes units and subsystems
// directly, case by case. At the end, rejeu gathers the configuration, the opening state, the
// journal and the fingerprints, and _laisser_rejeu writes them to disk.
void Principal::_jouer_sur_le_champ(const Ordre& o) {
  const moteur::Arbre* a = arbre();
  // Pendant un pas, c'est la bataille elle-même qui l'a voulu : elle le refera, rejouée.
  if (!(a && a->en_tic())) _journal_ordres.push_back({_tics + 1, o});
  executer(o);
}

// The order is taken by value so that its kind can be set before it is noted or submitted: the
// journal thus holds it as a staging order. After 40 steps it is stamped 41.
ReponseScene Principal::mettre_en_scene(Ordre o) {
  o.genre = Ordre::Genre::mise_en_scene;
  const moteur::Arbre* a = arbre();
  // Pendant un pas, elle attend le suivant comme tout ordre.
  if (a && a->en_tic()) {
    soumettre(std::move(o));
    // The empty answer only means that the order is queued: neither a refusal nor a new unit can
    // be known yet.
    return {};
  }
  // Entre deux pas : jouée tout de suite, pour que la suite de la mise en place la voie, et notée pour
  // le pas suivant, qui la voit faite avant tout autre ordre (rejouée, elle passe la première à ce pas).
  _journal_ordres.push_back({_tics + 1, o});
  return _scene(o);
}

// Each case gives the fields of the order its own meaning: rayon may be a scatter distance, a
// health value, a heading, a time or an index, and nom a type, a state or a number in text. A case
// whose subsystem, points or units are lacking does nothing or returns a refusal. What happens
// here must depend only on the order and the state of the battle, or a replay would drift.
ReponseScene Principal::_scene(const Ordre& o) {
  using S = Scene;
  ReponseScene r;
  // References that no longer resolve are dropped, so us can be shorter than o.unites and
  // us.front() is the first unit found, not always the first one named.
  std::vector<Unite*> us;
  for (const RefUnite ref : o.unites)
    if (Unite* u = unite(ref)) us.push_back(u);
  // Can be null; points are then used with the height they came with.
  const Terrain* t = terrain().get();
  // Posée au sol (un aéronef garde sa hauteur au-dessus de lui), arrêtée et sans ordre ; une abandonnée
  // garde son poste là où elle est posée.
  auto placer = [t](Unite& u, glm::vec3 p) {
    if (t) {
      p.y = t->hauteur(p.x, p.z);
      // Reads the old position, so it has to run before regler_position. Flying at 90 over ground
      // at 30, an aircraft moved above ground at 50 ends at 110.
      if (u.aerien) p.y += u.position().y - t->hauteur(u.position().x, u.position().z);
    }
    u.regler_position(p);
    // The orbit centre moves too, otherwise it would still point to the old place.
    if (RoleDrone* d = u.drone()) d->orbite_centre = p;
    u.vitesse = 0.0;
    // An abandoned unit gets its post, its order point and its zone moved together, then leaves
    // before the lines that wipe order and consigne: it goes on holding, but at the new spot.
    if (u.abandonnee) {
      u.poste = p;
      if (RoleConsignes* c = u.consignes()) c->cons_a = p;
      u.zone_centre = p;
      u.arreter();
      return;
    }
    u.arreter();
    u._ordre = "aucun";
    if (RoleConsignes* c = u.consignes()) c->consigne = "";
  };
  switch (o.scene) {
    case S::placer:
    case S::poser:
      if (o.points.empty()) break;
      for (Unite* u : us) {
        glm::vec3 p = o.points[0];
        // Only placer scatters, and only with a radius and a terrain. Each unit starts again from
        // the same point with its own two draws, so the number and order of units set how far the
        // random sequence advances.
        if (o.scene == S::placer && o.rayon > 0.0 && t) {
          // Deux tirages nommés, le second pour x : la même suite sous tout compilateur.
          const double dz = alea().reel(-o.rayon, o.rayon);
          const double dx = alea().reel(-o.rayon, o.rayon);
          p = t->libre_proche(p + glm::vec3(static_cast<float>(dx), 0.0f, static_cast<float>(dz)), u->genre_nav);
        }
        placer(*u, p);
        // For poser the point is exact and rayon is the heading.
        if (o.scene == S::poser) {
          u->lacet = o.rayon;
          // Lines of sight were worked out from the old position.
          u->ldv_cache.clear();
          u->immobile_t = 0.0;
          u->a_tire_depuis = 99.0;
        }
      }
      break;
    case S::sante:
      for (Unite* u : us) {
        // With oui and 40, the unit stands at 40 out of 40. Without oui, pv becomes 40 and the
        // maximum stays as it was.
        if (o.oui) u->pv_max = o.rayon;
        u->pv = o.rayon;
      }
      break;
    case S::munitions:
      // The cast drops the fraction: 7.9 gives 7.
      for (Unite* u : us) u->munitions = static_cast<int>(o.rayon);
      break;
    case S::recharge:
      for (Unite* u : us)
        if (RoleArtillerie* ra = u->artillerie()) ra->arti_recharge = o.rayon;
      break;
    case S::route:
      for (Unite* u : us) u->donner_route(o.points);
      break;
    case S::capteur:
      for (Unite* u : us) u->capteur_actif = o.oui;
      break;
    case S::retirer:
      for (Unite* u : us) retirer_unite(u);
      break;
    case S::nouvelle:
      // The answer carries the new unit only if _nouvelle returned one.
      if (!o.points.empty())
        if (Unite* u = _nouvelle(o.nom, o.camp, o.points[0], o.rayon)) r.nouvelle = u;
      break;
    case S::adversaire:
      if (ia()) ia()->pense = o.oui;
      break;
    case S::consignes:
      // The camp indexes the table directly, so the order must carry a valid one. The same holds
      // for the other tables kept by camp.
      if (consignes()) consignes()->actif[static_cast<std::size_t>(o.camp)] = o.oui;
      break;
    case S::tir: _tir_autorise[static_cast<std::size_t>(o.camp)] = o.oui; break;
    case S::regles: _regles_actives = o.oui; break;
    case S::contre_batterie:
      if (contre_batterie()) contre_batterie()->kostrava_actif = o.oui;
      break;
    case S::impact:
      if (artillerie() && !o.points.empty()) artillerie()->impact(o.points[0], o.nom, o.camp, nullptr);
      break;
    case S::mission_tir:
      // Only the first unit gets the mission. The refusal is whatever ordonner returns, or a fixed
      // text when there is no artillery, unit or point.
      r.refus = artillerie() && !us.empty() && !o.points.empty() ? artillerie()->ordonner(*us.front(), o.points[0])
                                                                 : "pas de pièce";
      break;
    case S::retranchement:
      if (us.empty() || !fortifs()) break;
      // Three outcomes for the first unit. A negative value frees it from its position; if it
      // already has one, only the level changes; otherwise a new position is made where it stands,
      // occupied and set to that level. With 2, an unprotected unit ends in a new position at
      // level 2.
      if (o.rayon < 0.0) {
        fortifs()->liberer(*us.front());
      } else if (PositionRetranchee* p = us.front()->fortif()) {
        p->palier = static_cast<int>(o.rayon);
      } else {
        auto pos = fortifs()->_nouvelle(us.front()->position(), 0.0, us.front()->camp);
        fortifs()->occuper(*us.front(), pos);
        pos->palier = static_cast<int>(o.rayon);
      }
      break;
    case S::arreter:
      for (Unite* u : us) {
        u->arreter();
        // Without oui the unit stops but its order name stays.
        if (o.oui) u->_ordre = "aucun";
      }
      break;
    case S::sans_consigne:
      if (consignes()) consignes()->effacer(us);
      break;
    case S::convoi: {
      // oui chooses a convoy to the front, otherwise one to the rear. A null result, with or
      // without logistics, becomes a refusal.
      const std::shared_ptr<Convoi> c =
          !logistique() ? nullptr : o.oui ? logistique()->envoyer_front(o.camp, true) : logistique()->envoyer_arriere(o.camp);
      if (!c) r.refus = "aucun convoi";
      break;
    }
    case S::coup: {
      if (o.points.empty()) break;
      // Here o.cible names the shooter and o.unites those who are hit. The shooter may be absent.
      Unite* tireur = unite(o.cible);
      for (Unite* u : us) {
        // Taken before each hit, since subir receives the shooter and may credit it. Unless oui is
        // set, experience and level are put back afterwards: a shooter at 30 is at 30 again. The
        // fallback values 0 and 1 are not used, as the restore needs a shooter.
        const double xp0 = tireur ? tireur->xp_gagne() : 0.0;
        const int niveau0 = tireur ? tireur->niveau() : 1;
        u->subir(o.rayon, o.points[0], o.nom, tireur);
        if (tireur && !o.oui) {
          tireur->_xp_gagne = xp0;
          tireur->_niveau = niveau0;
        }
      }
      break;
    }
    case S::arrivees:
      if (logistique()) logistique()->camp(o.camp).res_arrivees = o.rayon;
      break;
    case S::stock:
      for (Unite* u : us) u->stock = o.rayon;
      break;
    case S::sur_place:
      if (logistique()) logistique()->camp(o.camp).res_sur_place = o.rayon;
      break;
    case S::revele:
      for (Unite* u : us) u->revele_jusqu[static_cast<std::size_t>(o.camp)] = o.rayon;
      break;
    case S::vision:
      if (vision()) vision()->calculer();
      break;
    case S::salve_voisine:
      if (appui()) appui()->prochaine_kostrava = o.rayon;
      break;
    case S::fibre:
      if (o.points.empty()) break;
      for (Unite* u : us)
        if (RoleRobot* rr = u->robot()) rr->fibre_origine = o.points[0];
      break;
    case S::frequence:
      for (Unite* u : us) u->frequence = static_cast<int>(o.rayon);
      break;
    case S::brouilleur:
      for (Unite* u : us)
        if (RoleGuerreElectronique* g = u->guerre_electronique()) {
          g->ge_mode = o.nom;
          g->ge_freq = static_cast<int>(o.rayon);
        }
      break;
    case S::evacuation:
      for (Unite* u : us)
        if (RoleEvacuation* ev = u->evacuation()) {
          ev->evac_auto = o.oui;
          // A negative count and an empty name leave their fields alone, so an order can change
          // evac_auto by itself.
          if (o.rayon >= 0.0) ev->evac_blesses = static_cast<int>(o.rayon);
          if (!o.nom.empty()) ev->evac_etat = o.nom;
        }
      break;
    case S::garde:
      for (Unite* u : us) {
        if (RoleRobot* rr = u->robot()) rr->tenir_robot = o.oui;
        // The post is taken from where the unit stands when the guard begins; ending the guard
        // leaves that post in place.
        if (o.oui) u->poste = u->position();
        u->_ordre = o.oui ? "tenir" : "aucun";
      }
      break;
    case S::sans_cible:
      for (Unite* u : us) {
        // Ordered targets and civilian targets are held apart, so both must be cleared.
        u->cible_ordre = nullptr;
        u->cible_civil = nullptr;
      }
      break;
    case S::batterie:
      for (Unite* u : us)
        if (RoleRobot* rr = u->robot()) rr->batterie = o.rayon;
      break;
    case S::mission_section:
      if (!us.empty())
        if (const std::shared_ptr<Section> sec = Sections::section_de(us.front())) sec->mission = o.nom;
      break;
    case S::posture_riposte:
      for (Unite* u : us)
        if (RoleArtillerie* ra = u->artillerie()) ra->contre_batterie = o.oui;
      break;
    case S::localisations: {
      const auto camp = static_cast<std::size_t>(o.camp);
      if (contre_batterie()) {
        // The scene nodes are freed before the list is emptied, because the list is the way to
        // reach them here. A link whose node is already gone is skipped. The spotted departures go
        // as well, whereas the departs case clears those alone.
        std::vector<Localisation>& v = contre_batterie()->localisations[camp];
        for (Localisation& l : v)
          if (moteur::Noeud3D* n = l.noeud.get()) n->liberer();
        v.clear();
      }
      if (artillerie()) artillerie()->departs_reperes[camp].clear();
      break;
    }
    case S::designation:
      if (artillerie() && !o.points.empty()) artillerie()->designer(o.camp, o.points[0]);
      break;
    case S::immobile:
      for (Unite* u : us) u->immobile_t = o.rayon;
      break;
    case S::orbite:
      if (o.points.empty()) break;
      for (Unite* u : us)
        if (RoleDrone* d = u->drone()) d->orbite_centre = o.points[0];
      break;
    case S::sous_feu:
      for (Unite* u : us) u->sous_feu_jusqu = o.rayon;
      break;
    case S::a_tire:
      for (Unite* u : us) u->a_tire_depuis = o.rayon;
      break;
    case S::vision_active:
      if (vision()) vision()->actif = o.oui;
      break;
    case S::civil: {
      // The index is checked for sign and size before the cast is used, and the slot itself may
      // still be null.
      if (!civils() || o.civil < 0 || static_cast<std::size_t>(o.civil) >= civils()->civils.size()) break;
      Civil* c = civils()->civils[static_cast<std::size_t>(o.civil)].get();
      if (!c) break;
      c->fige = o.oui;
      if (!o.nom.empty()) c->etat = o.nom;
      if (!o.points.empty()) c->regler_position(o.points[0]);
      // This can only show the civilian: zero or less leaves its visibility unchanged.
      if (o.rayon > 0.0) c->regler_visible(true);
      break;
    }
    case S::renseignement:
      if (civils()) civils()->secteurs.clear();
      break;
    case S::deguise:
      for (Unite* u : us) u->deguiser(o.oui);
      break;
    case S::rodeuses:
      for (Unite* u : us) u->rodeuses = static_cast<int>(o.rayon);
      break;
    case S::marques:
      for (Unite* u : us) u->marquee = {0.0, 0.0};
      break;
    case S::autonomie:
      for (Unite* u : us)
        if (RoleRodeuse* ro = u->rodeuse()) ro->rod_t = o.rayon;
      break;
    case S::feu_libre:
      for (Unite* u : us)
        if (RoleConsignes* c = u->consignes()) c->cons_libre_jusqu = o.rayon;
      break;
    case S::tir_retenu:
      for (Unite* u : us) u->_tir_retenu = o.rayon;
      break;
    case S::experience:
      for (Unite* u : us) {
        u->_xp_gagne = o.rayon;
        // The level comes from text, so "3" gives 3, while text that isn't a number gives 0 with
        // atoi. An empty name keeps the level, which is not worked out again from the experience.
        if (!o.nom.empty()) u->_niveau = std::atoi(o.nom.c_str());
      }
      break;
    case S::reflexion:
      // rayon serves as a group index, so 1.0 means the second group. The sign is tested first
      // because converting a negative double to an unsigned type is undefined.
      if (ia() && o.rayon >= 0.0 && static_cast<std::size_t>(o.rayon) < ia()->groupes.size()) {
        GroupeIA& g = ia()->groupes[static_cast<std::size_t>(o.rayon)];
        g.etat = "consigne";
        g.cible = nullptr;
        // Called at once, after state and target are reset, so the group decides afresh without
        // waiting for its turn.
        ia()->_penser(g);
      }
      break;
    case S::annuler_tir:
      if (artillerie())
        for (Unite* u : us) artillerie()->annuler(*u);
      break;
    case S::expedition: _expedition = o.oui; break;
    case S::base_ressource:
      if (campagne()) campagne()->ressources[o.nom] = o.rayon;
      break;
    case S::faction: _config.faction = o.nom; break;
    case S::vitesse: _vitesse_jeu = o.rayon; break;
    // Sets the end flag alone: no winner is chosen and no end event is sent.
    case S::figer: _fini = true; break;
    // Moving the start back ages the grace period: a start at 500 with 60 becomes 440, as if 60
    // more had gone by.
    case S::grace: _grace_debut -= o.rayon; break;
    case S::renforcee:
      if (!us.empty() && fortifs()) {
        Unite& u = *us.front();
        // The old position is released before a new one is made and occupied.
        if (u.fortif()) fortifs()->liberer(u);
        auto pos = fortifs()->_nouvelle(u.position(), o.rayon, u.camp);
        fortifs()->occuper(u, pos);
        // The highest level is the last index of PALIERS: with four entries it would be 3.
        pos->palier = static_cast<int>(Fortifications::PALIERS.size()) - 1;
      }
      break;
    case S::epave:
      for (Unite* u : us) {
        // The unit is taken out of the AI groups and its section before it is destroyed, so
        // neither keeps it in its lists.
        if (ia())
          for (GroupeIA& g : ia()->groupes)
            g.unites.erase(std::remove_if(g.unites.begin(), g.unites.end(),
                                          [u](const moteur::Lien<Unite>& l) { return l.get() == u; }),
                           g.unites.end());
        if (sections()) sections()->unite_perdue(*u);
        u->_detruire(o.oui);
      }
      break;
    case S::mine:
      if (capacites())
        for (glm::vec3 q : o.points) {
          if (t) q.y = static_cast<float>(t->hauteur(q.x, q.z));
          capacites()->mines.push_back({q, capacites()->_modele_mine(q), us.empty() ? nullptr : us.front()});
        }
      break;
    case S::fin_mission:
      if (sections()) sections()->annuler(us);
      break;
    case S::cap:
      for (Unite* u : us) u->lacet = o.rayon;
      break;
    case S::epave_base:
      for (Unite* u : us) {
        u->epave_etat = "base";
        if (logistique()) logistique()->camp(u->camp).epaves_base.emplace_back(u);
      }
      break;
    case S::abandon:
      abandonner(us);
      // Comes after abandonner, which sets the usual deadline. The given time then replaces it for
      // every listed unit, even those abandoned earlier.
      if (o.rayon > 0.0)
        for (Unite* u : us) u->abandon_jusqu = o.rayon;
      break;
    case S::absence:
      // À l'heure murale de la bataille, la même jouée et rejouée.
      if (o.oui)
        commencer_grace(o.nom, _heure_murale);
      else
        fin_grace(_heure_murale);
      break;
    case S::lacher:
      for (Unite* u : us) u->_lacher_remorque();
      break;
    // Le retranchement, le terrain et les sections.
    case S::creuser:
      if (fortifs()) fortifs()->retrancher(us);
      break;
    case S::allure:
      for (Unite* u : us) u->vitesse = o.rayon;
      break;
    case S::souvenirs:
      if (vision()) {
        // Keeps only the memories of the listed units: with unit 5 listed, entries 3, 5 and 8
        // shrink to 5, and an empty list clears them all. erase returns the following iterator, so
        // the loop advances once either way.
        auto& v = vision()->derniere_pos;
        for (auto it = v.begin(); it != v.end();)
          it = std::any_of(us.begin(), us.end(), [&it](const Unite* u) { return u->id() == it->first; }) ? std::next(it)
                                                                                                        : v.erase(it);
      }
      break;
    // Le génie.
    case S::chantier:
      r.refus = genie() && !us.empty() && !o.points.empty() ? genie()->ordonner(*us.front(), o.nom, o.points[0])
                                                            : "pas d'unité du génie";
      break;
    case S::epaulement:
      // Without oui the link is dropped. With it, each unit gets the same indexed epaulement, and
      // an index out of range changes nothing.
      for (Unite* u : us)
        if (!o.oui)
          u->epaulement.reset();
        else if (genie() && o.rayon >= 0.0 && static_cast<std::size_t>(o.rayon) < genie()->epaulements.size())
          u->epaulement = genie()->epaulements[static_cast<std::size_t>(o.rayon)];
      break;
    case S::fournitures:
      if (logistique()) logistique()->camp(o.camp).fournitures = o.rayon;
      break;
    // L'expédition.
    case S::frappe_drone:
      // Only the first unit strikes, at the unit named by o.cible. An empty refusal means
      // accepted.
      r.refus = !us.empty() && us.front()->ordre_frappe(unite(o.cible)) ? "" : "frappe refusée";
      break;
    case S::drone_pret:
      for (Unite* u : us) {
        u->_ordre = "aucun";
        u->cible_ordre = nullptr;
        if (RoleDrone* d = u->drone()) d->_drone_etat = "pret";
      }
      break;
    case S::recolte:
      if (logistique()) {
        // Emptied before _recolter runs, so that amounts from an earlier harvest don't stay in the
        // detail.
        logistique()->camp(o.camp).detail_sur_place.clear();
        logistique()->_recolter(o.rayon);
      }
      break;
    case S::recolte_remise:
      r.refus = logistique() ? logistique()->remettre_recoltes(o.nom) : "pas de logistique";
      break;
    // La première expédition, les règles de la base déployable, le drone à fibre.
    case S::aiguilles:
      for (Unite* u : us) u->aiguilles = static_cast<int>(o.rayon);
      break;
    case S::aiguille_position:
      if (aiguille() && !o.points.empty())
        if (Unite* d = aiguille()->drone.get()) d->regler_position(o.points[0]);
      break;
    case S::aiguille_cap:
      if (aiguille()) aiguille()->lacet = o.rayon;
      break;
    case S::aiguille_tangage:
      if (aiguille()) aiguille()->tangage = o.rayon;
      break;
    case S::aiguille_aide:
      if (aiguille()) aiguille()->aide = static_cast<int>(o.rayon);
      break;
    case S::aiguille_bobine:
      if (aiguille()) aiguille()->bobine = o.rayon;
      break;
    case S::aiguille_commande:
      if (aiguille()) {
        // o is const and of the staging kind, so a copy takes the kind of a pilot command and
        // carries the other fields over unchanged.
        Ordre c = o;
        c.genre = Ordre::Genre::commande_aiguille;
        aiguille()->executer(c);
      }
      break;
    case S::aiguille_perdue:
      if (aiguille()) {
        aiguille()->sortir();
        aiguille()->_perdre();
      }
      break;
    case S::fil_trouve:
      if (aiguille() && o.rayon >= 0.0 && static_cast<std::size_t>(o.rayon) < aiguille()->fils.size())
        aiguille()->fils[static_cast<std::size_t>(o.rayon)].trouve = o.oui;
      break;
    case S::departs:
      if (artillerie()) artillerie()->departs_reperes[static_cast<std::size_t>(o.camp)].clear();
      break;
    case S::cadence_base:
      if (campagne()) campagne()->accel = o.rayon;
      break;
    case S::matiere_sur_place:
      if (logistique()) {
        std::map<std::string, double>& d = logistique()->camp(o.camp).detail_sur_place;
        // An empty name clears every material; a name sets that one and leaves the others.
        if (o.nom.empty())
          d.clear();
        else
          d[o.nom] = o.rayon;
      }
      break;
    case S::rations:
      if (logistique()) logistique()->camp(o.camp).rations = o.rayon;
      break;
    case S::fin: terminer(o.camp, o.nom); break;
    case S::drone_recharge:
      for (Unite* u : us)
        if (RoleDrone* d = u->drone()) {
          // The load is dropped before _montrer_charge is called, so the display is refreshed from
          // the new value.
          d->charge = false;
          u->_montrer_charge();
          d->_drone_etat = "recharge";
          d->t_recharge = o.rayon;
        }
      break;
    case S::affame:
      if (logistique()) logistique()->camp(o.camp).affame = o.oui;
      break;
    case S::aiguille_tactile:
      if (aiguille()) aiguille()->entrees.tactile = o.oui;
      break;
    case S::base_hommes:
      if (campagne()) campagne()->hommes = o.rayon;
      break;
  }
  // Only five cases fill refus and one fills nouvelle; the others return the answer as it was
  // built.
  return r;
}


// Reads the battle without changing it. The configuration, the opening state of the base and the
// journal are what a replay starts from; the fingerprints, global and by component, are what its
// course can be compared with.
moteur::Json Principal::rejeu() const {
  moteur::Json j = moteur::Json::object();
  j["version"] = VERSION_REJEU;
  j["config"] = _config.en_json();
  // Ce que la bataille a lu de la base arrière à son ouverture : les mêmes unités, la même expédition.
  j["base"] = _base_ouverture;
  j["pas_empreinte"] = _pas_empreinte;
  j["pas"] = _tics;
  j["empreintes"] = _empreintes;
  j["composants"] = noms_composants();
  j["empreintes_composants"] = _empreintes_composants;
  // Et l'état au dernier pas, après le dernier relevé : les pas qui le suivent comptent aussi.
  j["empreinte_finale"] = _empreinte_finale;
  j["journal"] = journal_en_texte(_journal_ordres);
  return j;
}

// Without a replay folder nothing is written and no number is used up.
void Principal::_laisser_rejeu() const {
  if (_config.dossier_rejeu.empty()) return;
  // Dans l'ordre des batailles du programme.
  static int numero = 0;
  // Static, so it runs across all battles of the process and the first file is bataille_1.json. It
  // advances before the write, so a failed write still uses its number.
  ++numero;
  const std::string chemin = moteur::formater("%s/bataille_%d.json", _config.dossier_rejeu, numero);
  // The write is tried only if the folder could be made. A failure is reported as a warning and
  // goes no further.
  if (!moteur::Fichiers::creer_dossier(_config.dossier_rejeu) ||
      !moteur::Fichiers::ecrire_atomique(chemin, moteur::json_compact(rejeu()) + "\n"))
    moteur::avertir("rejeu de la bataille impossible à écrire : " + chemin);
  else
    moteur::journal(moteur::formater("rejeu de la bataille écrit : %s (%d pas, %d ordres)", chemin,
                                     static_cast<std::int64_t>(_tics), static_cast<int>(_journal_ordres.size())));
}

}  // namespace jeu
