// Tranche de la base arrière, deuxième temps : la première expédition sur le champ de bataille. Un coup
// très au-delà des points de vie (débris, pas d'épave), les gisements de la carte, les matières renvoyées
// par la MSR au compte juste, le renfort puisé dans la réserve, les rations (emportées, apportées,
// mangées ; sans elles, expérience divisée par deux), la visite de la base, le drone d'attaque, la
// tourelle soufflée, puis l'expérience gagnée au combat.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
using LienU = moteur::Lien<const Unite>;

// The limit is included. The default of 0.01 absorbs rounding, and callers pass a wider one where
// the game keeps running.
bool proche(double a, double b, double tol = 0.01) { return std::abs(a - b) <= tol; }
}  // namespace

// The words must all stand in the same message: "25 minerai" in one and "15 pétrole" in another
// does not count.
bool RobotEssai::_message_carte(const std::vector<std::string>& mots) const {
  if (!jeu || !jeu->interface()) return false;
  std::vector<std::string> textes;
  textes_sous(jeu->interface()->messages.get(), textes);
  return std::any_of(textes.begin(), textes.end(), [&mots](const std::string& t) {
    return std::all_of(mots.begin(), mots.end(), [&t](const std::string& m) { return t.find(m) != std::string::npos; });
  });
}

// Later steps reuse what earlier ones measured: the reserve count and replacement id from step 1
// are judged in step 4, and the clock started in step 3 serves step 5. The steps therefore can't
// be reordered freely.
moteur::Tache<> RobotEssai::_premiere_expedition(std::vector<LienU> sur_carte) {
  moteur::Arbre& a = *arbre();
  if (_perdu(!jeu || !jeu->logistique() || !jeu->terrain() || !C)) co_return;
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Logistique> L = jeu->logistique();
  const moteur::Lien<const Terrain> T = jeu->terrain();
  // Asks for the camp again at each use instead of keeping a reference across the waits.
  auto A = [&L]() -> const CampLogistique& { return L->camp(Unite::ARVEL); };
  // Tested after the waits, because the battle may have ended while this method was suspended.
  auto vivant = [&j]() { return j && j->logistique(); };
  Campagne& c = *C;

  // 1. Destruction irréparable.
  int furets0 = static_cast<int>(c.reserve("furet").size()), furets1 = furets0;
  // Noted before the blow, while the vehicle is still first in the reserve. Step 4 waits for this
  // id on the map; 0 means the reserve was empty.
  const int id_remplacant = furets0 > 0 ? c.reserve("furet").front()->id : 0;
  const double hommes0 = c.hommes;
  bool hommes_pris = false, remplacement_demande = false;
  LienU victime;
  for (const LienU& u : sur_carte)
    if (u && u->type == "furet" && u->vivant) {
      victime = u;
      break;
    }
  // The number is kept apart from the link, which may be empty by the time _recuperation_retour
  // needs it.
  const int id_victime = victime ? victime->id_campagne : 0;
  if (victime) {
    co_await vue(victime->position() + v3(-10, 0, 10), 95.0, -PI / 2.0 + 0.6);
    co_await _reel(0.3);
    if (_perdu(!vivant(), !victime)) co_return;
    // The reserve, the men and the replacement list are read right after the blow with no wait
    // between, so the differences come from it.
    _frapper(*victime, 99999.0, victime->position() + v3(30, 0, 0), nullptr);
    furets1 = static_cast<int>(c.reserve("furet").size());
    // Three men must have left the pool, give or take 0.6: from 100, anything from 96.4 to 97.6
    // passes.
    hommes_pris = proche(c.hommes, hommes0 - 3.0, 0.6);
    const auto& r = A().remplacements;
    remplacement_demande = std::find(r.begin(), r.end(), "furet") != r.end();
    // The first picture is taken while the debris is in flight, the second 2.2 s later once it has
    // had time to fall.
    co_await _reel(0.45);
    co_await capture("t3b_explosion_en_debris");
    co_await _reel(2.2);
    co_await capture("t3b_debris_au_sol");
    if (_perdu(!vivant())) co_return;
  }
  {
    int morceaux = 0;
    double portee = 0.0;
    bool cache = false;
    const RolePresentation* pr = victime ? victime->presentation() : nullptr;
    if (pr && pr->debris)
      for (std::size_t i = 0; i < pr->debris->nombre_enfants(); ++i) {
        // Each child counts as a piece, but the distance is measured on those that have a position
        // in 3D.
        ++morceaux;
        if (auto* m = dynamic_cast<const moteur::Noeud3D*>(pr->debris->enfant(i)))
          portee = std::max(portee, _dist2(m->position_globale(), victime->position()));
      }
    if (pr && pr->pivot) cache = !pr->pivot->visible();
    const bool irreparable = victime && victime->irreparable;
    // With no victim the text is "?", so the test for an empty wreck state fails instead of
    // passing by default.
    const std::string epave = victime ? victime->epave_etat : "?";
    const bool libre = victime && L->epave_libre(victime.get(), Unite::ARVEL);
    // The five signs must agree: marked beyond repair, model hidden, more than 15 pieces with one
    // further than 8 m, no wreck state, and no wreck open to recovery.
    _note("Destruction irréparable (coup très au-delà des PV) : débris éparpillés, pas d'épave récupérable",
          irreparable && cache && morceaux > 15 && portee > 8.0 && epave.empty() && !libre,
          moteur::formater("(irréparable %s, modèle caché %s, %d débris jusqu'à %.0f m, épave « %s »)", irreparable, cache,
                           morceaux, portee, epave));
  }

  // 2. Les gisements de la carte.
  co_await _gisements_carte();
  if (_perdu(!vivant() || !C)) co_return;

  // 3. Les matières premières renvoyées par la MSR.
  Expedition& E = c.expedition;
  const double rations_depart = E.rations_depart;
  // The load at departure is rounded up to whole rations. The camp may have eaten a little since:
  // with 20 at departure, its stock must be above 17 and at most 20.
  const bool depart_juste =
      rations_depart > 0.0 &&
      proche(rations_depart, std::ceil(E.hommes_depart * Campagne::RATIONS_HOMME * Campagne::RATIONS_AVANCE)) &&
      A().rations <= rations_depart && A().rations > rations_depart - 3.0;
  // No wait separates this reading from t_note below, so the rations eaten and the time elapsed
  // cover the same span.
  const double mange0 = c.flux.mange_carte;
  const int hommes_carte = L->hommes_carte(Unite::ARVEL);
  // Ce que la récolte a laissé à la base, par la mise en scène.
  auto sur_place = [this](Scene s, const std::string& matiere, double q) {
    Ordre o = Ordre::de_scene(s);
    o.camp = Unite::ARVEL;
    o.nom = matiere;
    o.rayon = q;
    _scene(std::move(o));
  };
  sur_place(Scene::sur_place, "", 40.0);
  sur_place(Scene::matiere_sur_place, "", 0.0);
  // 25 of ore and 15 of oil make the 40 that the wait below expects in expedition.rapporte.
  sur_place(Scene::matiere_sur_place, "minerai", 25.0);
  sur_place(Scene::matiere_sur_place, "petrole", 15.0);
  // The stocks and flows are copied, since the campaign goes on changing its own during the wait.
  const Stock stocks0 = c.ressources;
  const Flux flux0 = c.flux;
  const double fournitures0 = E.fournitures_envoyees;
  const double t_note = jeu->temps();
  if (const Interface* I = jeu->interface().get(); I && I->btn_expedier) co_await _clic_bouton(*I->btn_expedier);
  a.regler_echelle_temps(14.0);
  co_await attendre([this]() { return C && C->expedition.rapporte >= 40.0; }, 200.0, 0.5);
  // Normal speed is restored before the check that may leave the method, so an early exit does not
  // leave the game running at 14 times its pace.
  a.regler_echelle_temps(1.0);
  if (_perdu(!vivant() || !C)) co_return;
  const Stock stocks1 = c.ressources;
  std::vector<std::string> textes;
  bool compte = true;
  for (const auto& [r, attendu] : {std::pair<std::string, double>{"minerai", 25.0}, {"petrole", 15.0}}) {
    // The base keeps working during the trip, so the stock need not rise by exactly 25. If 3 are
    // extracted, 25 received and 2 consumed, the stock must rise by 26.
    const double ds = val(stocks1, r) - val(stocks0, r);
    const double tally = _dflux(flux0, "extrait", r) + _dflux(flux0, "recu", r) - _dflux(flux0, "consomme", r);
    const bool juste = proche(ds, tally) && proche(_dflux(flux0, "recu", r), attendu);
    compte = compte && juste;
    textes.push_back(moteur::formater("%s reçu +%s (stock %s → %s, compte juste %s)", r,
                                      Campagne::nombre(_dflux(flux0, "recu", r)), Campagne::nombre(val(stocks0, r)),
                                      Campagne::nombre(val(stocks1, r)), juste));
  }
  // The same delivery is checked from the arrival record too: both quantities in, nothing lost,
  // and the ore in the expedition's own detail.
  const Arrivage& arr = c.dernier_arrivage;
  const bool arrivage = proche(val(arr.entre, "minerai"), 25.0) && proche(val(arr.entre, "petrole"), 15.0) &&
                        arr.perdu.empty() && proche(val(E.rapporte_detail, "minerai"), 25.0);
  co_await _image();
  co_await capture("eco1_arrivee_matieres_carte");
  if (_perdu(!vivant() || !C)) co_return;
  const bool message = _message_carte({"25 minerai", "15 pétrole"});
  _note("Les matières premières renvoyées par la MSR arrivent dans les stocks de la base arrière (selon le gisement)",
        compte && arrivage && message,
        moteur::formater("(%s ; message sur la carte %s)", textes[0] + ", " + textes[1], message));

  // 4. Le renfort.
  a.regler_echelle_temps(14.0);
  // Looks the vehicle up by its id at each poll, since it has no unit on the map until it arrives.
  // Without an id the condition stays false and the wait runs out.
  auto arrive = [this, id_remplacant]() {
    const Unite* u = id_remplacant ? _unite_id(id_remplacant) : nullptr;
    return u && u->vivant;
  };
  const bool arrivee = co_await attendre(arrive, 200.0, 0.7);
  a.regler_echelle_temps(1.0);
  if (_perdu(!vivant() || !C)) co_return;
  const bool fournitures = c.expedition.fournitures_envoyees > fournitures0;
  // The reserve must have lost exactly one Furet, counted in step 1 just after the destruction and
  // not on arrival.
  _note("Renfort par la MSR puisé dans la réserve de la base arrière (véhicule et hommes)",
        furets1 == furets0 - 1 && hommes_pris && remplacement_demande && arrivee && fournitures,
        moteur::formater("(réserve Furet %d → %d, hommes −3 %s, renfort n°%d arrivé %s, fournitures prises dans les stocks %s)",
                         furets0, furets1, hommes_pris, id_remplacant, arrivee, fournitures));

  // 5. Les rations.
  {
    const double duree = jeu->temps() - t_note;
    const double mange = c.flux.mange_carte - mange0;
    // Supposes that the number of men counted before the convoy left holds for the whole span. The
    // margin below allows for changes: with 5 expected, a gap under 1.3 passes.
    const double prevu = hommes_carte * Campagne::RATIONS_HOMME * duree;
    const bool mangees = mange > 0.0 && std::abs(mange - prevu) < 0.2 * prevu + 0.3;
    {
      Ordre sans_rations = Ordre::de_scene(Scene::rations);
      sans_rations.camp = Unite::ARVEL;
      sans_rations.rayon = 0.0;
      _scene(std::move(sans_rations));
    }
    // Hunger is not read at once: the game gets 1.1 s to notice that the rations are gone.
    co_await _jeu(1.1);
    if (_perdu(!vivant() || !C)) co_return;
    const bool faim = A().affame;
    bool demi = L->mult_xp(Unite::ARVEL) == 0.5;
    LienU echo = _ennemi("echo");
    LienU bastion;
    for (const Unite* u : unites(Unite::ARVEL, "bastion"))
      if (u->vivant) {
        bastion = u;
        break;
      }
    // Experience is compared with the health really lost, not with the 20 requested. If 20 are
    // lost, the gain must be 10 times XP_DEGATS.
    if (echo && bastion) {
      const double pv0 = echo->pv, xp0 = bastion->xp_gagne();
      const int niveau0 = bastion->niveau();
      _frapper(*echo, 20.0, bastion->position(), bastion.get());
      const double pris = pv0 - echo->pv;
      demi = demi && proche(bastion->xp_gagne() - xp0, pris * Campagne::XP_DEGATS * 0.5);
      // Health, then experience and level, go back to their former values, so this blow leaves no
      // trace in the rest of the battle. The level travels as text in nom.
      _scene(Scene::sante, {&*echo}, pv0, false);
      {
        Ordre xp = Ordre::de_scene(Scene::experience, {bastion.get()});
        xp.rayon = xp0;
        xp.nom = std::to_string(niveau0);
        _scene(std::move(xp));
      }
    } else {
      demi = false;
    }
    // The need and the stocks are read before the convoy is asked for, since its loading changes
    // them.
    const double besoin = L->besoin_rations(Unite::ARVEL);
    const double stock0 = val(c.ressources, "rations");
    const double envoyees0 = c.expedition.rations_envoyees;
    std::shared_ptr<const Convoi> cv = _convoi(Unite::ARVEL, true);
    // With 50 rations in stock and a need of 12, the convoy must carry 12, the expedition must
    // count 12 more sent, and the stock must be 38.5 or less.
    const bool convoi = cv && besoin >= 1.0 && proche(c.expedition.rations_envoyees - envoyees0, besoin) &&
                        proche(cv->cargaison.rations, besoin) && val(c.ressources, "rations") <= stock0 - besoin + 0.5;
    a.regler_echelle_temps(14.0);
    // The shared pointer keeps the convoy readable after its trip, so its final state can still be
    // seen.
    co_await attendre([&cv]() { return cv && cv->etat == "fini"; }, 200.0, 0.7);
    co_await _jeu(0.6);
    a.regler_echelle_temps(1.0);
    if (_perdu(!vivant() || !C)) co_return;
    const bool fin_faim = !A().affame && L->mult_xp(Unite::ARVEL) == 1.0 && A().rations > 0.0;
    _note("Entretien sur la carte : rations emportées et apportées par la MSR, mangées par les hommes ; sans rations, "
          "expérience divisée par deux",
          depart_juste && mangees && faim && demi && convoi && fin_faim,
          moteur::formater("(départ %s rations pour %d hommes %s, mangé %s en %.0f s attendu %s, faim %s, expérience ×0,5 %s, "
                           "convoi : %s rations prises dans les stocks %s, arrivé et faim finie %s)",
                           Campagne::nombre(rations_depart), c.expedition.hommes_depart, depart_juste,
                           Campagne::nombre(mange), duree, Campagne::nombre(prevu), faim, demi, Campagne::nombre(besoin),
                           convoi, fin_faim));
    if (const Unite* r = id_remplacant ? _unite_id(id_remplacant) : nullptr; r && r->vivant) {
      // A link replaces the raw pointer before the camera move, which is a wait.
      const LienU renfort = r;
      co_await vue(renfort->position() + v3(10, 0, 30), 140.0, -PI / 2.0 + 0.6);
      if (renfort && j) selectionner({renfort.get()});
      co_await _reel(0.6);
      co_await capture("t3_renfort_arrive");
      if (j) selectionner({});
    }
  }
  if (_perdu(!vivant())) co_return;

  // 6. La visite de la base, le drone d'attaque et la tourelle soufflée.
  co_await _bascule(L);
  if (_perdu(!vivant())) co_return;
  co_await _drone_attaque(L);
  if (_perdu(!vivant())) co_return;
  co_await _tourelle_ejectee(L);
  if (_perdu(!vivant() || !T)) co_return;

  // 7. L'expérience au combat.
  {
    std::vector<LienU> bastions;
    for (const Unite* u : unites(Unite::ARVEL, "bastion"))
      if (u->vivant) bastions.emplace_back(u);
    LienU tarkan = _ennemi("tarkan");
    double xp0 = 0.0;
    for (const LienU& b : bastions) xp0 += b->xp_gagne();
    bool detruit = false;
    if (bastions.size() >= 2 && tarkan) {
      const glm::vec3 m = (bastions[0]->position() + bastions[1]->position()) * 0.5f;
      // The target stands 170 m to the side of the midpoint between two Bastions, on free ground,
      // so both have a similar range.
      _teleporter(*tarkan, _sol_vers(T->libre_proche(m + v3(170, 0, 0))));
      _scene(Scene::arreter, {tarkan.get()});
      // Firing is turned on just for this duel and turned off again after it.
      _tir(true, false);
      a.regler_echelle_temps(4.0);
      // A link that has gone empty counts as destroyed, just like a unit that is no longer alive.
      detruit = co_await attendre([&tarkan]() { return !tarkan || !tarkan->vivant; }, 90.0, 0.25);
      a.regler_echelle_temps(1.0);
      if (_perdu(!vivant())) co_return;
      _tir(false, false);
    }
    double xp1 = 0.0;
    // The sum covers the same Bastions as before the duel. One that has disappeared adds nothing,
    // which can lower the gain but not raise it.
    for (const LienU& b : bastions)
      if (b) xp1 += b->xp_gagne();
    _note("Expérience gagnée au combat (dégâts et destruction)", detruit && xp1 - xp0 >= 30.0,
          moteur::formater("(Tarkan détruit %s, expérience des Bastion +%.0f)", detruit, xp1 - xp0));
  }
  co_await _recuperation_retour(id_victime);
}

}  // namespace jeu
