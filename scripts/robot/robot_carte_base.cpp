// Carte de la base arrière et ses moissonneuses : grand terrain, champs autour de la base, doigt et
// molette ; lieu sûr ; cycle entier de chaque moissonneuse ; renvoi vers un autre champ ; fabrication
// à l'atelier ; rythme affiché du minerai ; écran calme ; ancienne sauvegarde d'avant la carte.
#include <algorithm>
#include <cmath>
#include <set>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/carte_base.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
// Time in seconds from the monotonic clock, whose differences stay valid if the system date
// changes. The thirty-second watch of the calm-screen scene is measured with it.
double secondes() { return moteur::Horloges::monotone_us() / 1e6; }
// True at compile time when T has an accessible member called `vision`. It lets the safe-place
// scene fail if such a member is added to BaseArriere, without breaking the build today.
template <class T>
constexpr bool a_vision = requires(T t) { t.vision; };
}  // namespace

// Reads the whole number out of a displayed rate. The pattern is anchored at both ends, so
// "+42/min" gives 42, while an empty text, "-3/min" or "+4.5/min" gives -1. The caller requires a
// value above 0, so an unreadable label fails its check.
int valeur_rythme_minerai(const std::string& t) {
  if (auto v = moteur::capturer(t, "^\\+(\\d+)/min$")) return std::stoi(*v);
  return -1;
}

// Plays the scenes one after another on the live campaign, and each reports its result through
// `_note`. Scenes change stocks, stopped factories and `accel`, and later ones build on that
// state, so their order matters. The old-save scene comes last because it replaces the campaign
// state by loading files.
moteur::Tache<> RobotEssai::_carte_base_essai() {
  _annoncer(CONTROLES.at("_carte_base_essai"));
  // The link can become empty while the task is suspended, which is why B is tested again after
  // the waits below.
  moteur::Lien<BaseArriere> B = ecran_base();
  if (!B || !C) {
    _note("Carte de la base : la base arrière est ouverte", false, "(pas d'écran de la base arrière)");
    co_return;
  }
  Campagne& c = *C;
  const glm::vec2 vue = glm::vec2(moteur::Camera3D::taille_vue());
  const glm::vec2 milieu = vue / 2.0f;
  // Captures B by reference so that it sees the link emptied later on. A point behind the camera
  // must be refused first, since projecting it would give a meaningless screen position. On
  // refusal `e` is left unset and must not be read.
  auto projete = [&B](glm::vec3 p, glm::vec2& e) {
    if (!B || !B->cam() || B->cam()->derriere(p)) return false;
    e = B->cam()->projeter(p);
    return true;
  };
  // Captures of a coroutine lambda live in the closure object, not in the coroutine frame, so the
  // closure has to outlast the suspended click. Callers therefore pass
  // `moteur::tenue(cliquer_monde)` as first argument. A point that cannot be projected produces no
  // click, and the checks that follow then see no effect.
  auto cliquer_monde = [&](moteur::FermetureTenue, glm::vec3 p) -> moteur::Tache<> {
    glm::vec2 e;
    if (projete(p, e)) co_await clic(moteur::BOUTON_GAUCHE, e);
  };

  // Récolte en marche, rien de choisi.
  c.recolte_pause = false;
  B->choisir("");
  co_await _reel(0.5);
  const std::string ecr = moteur::Arguments::valeur("--rendu") ? etiquette_rendu() : "écran";

  // Relevé des champs.
  const auto champs = c.champs_actifs();
  std::map<std::string, int> par_matiere;
  for (const FicheChamp& f : champs) ++par_matiere[f.matiere];
  double visible = 0.0;
  if (B->cam() && B->racine_hud()) {
    const glm::vec2 r = B->racine_hud()->taille();
    // Width of ground seen at the starting distance: height from the field of view, times the
    // aspect ratio. At 400 m with a 60 degree view in 16:9, that is 2 × 400 × 0.577 × 1.778, about
    // 821 m. The `max` avoids dividing by a zero height. This must be computed before the camera
    // is moved below.
    visible = 2.0 * B->distance() * std::tan(glm::radians(static_cast<double>(B->cam()->fov)) / 2.0) * (r.x / std::max(1.0f, r.y));
  }

  // Vue d'ensemble.
  co_await _vue_base({0.0f, 0.0f, -10.0f}, 940.0);
  co_await _reel(0.8);
  int a_l_ecran = 0;
  for (const FicheChamp& f : champs) {
    glm::vec2 e;
    // Field positions are 2D, and their y becomes the world's z. A field counts when its centre
    // projects inside the view, edges included.
    if (projete({static_cast<float>(f.pos.x), 2.0f, static_cast<float>(f.pos.y)}, e) && e.x >= 0 && e.y >= 0 &&
        e.x <= vue.x && e.y <= vue.y)
      ++a_l_ecran;
  }
  co_await capture("carte_base_vue_ensemble");
  co_await mesurer("carte de la base (vue d'ensemble, 940 m)", 3.0);
  co_await _vue_base({0.0f, 0.0f, -8.0f}, 400.0);
  co_await mesurer("carte de la base (vue de départ, 400 m)", 3.0);
  // The waits above may have seen the screen close, so this exit comes before B is dereferenced
  // again.
  if (_perdu_base(!B)) co_return;

  // Doigt et molette.
  const glm::vec3 centre0 = B->centre();
  _toucher(0, milieu, true);
  co_await _image();
  glm::vec2 prec = milieu;
  // Twenty small moves, one per frame, as a real drag would send them. The finger ends 240 pixels
  // left of and 120 below the centre, and each call carries both the new position and the step of
  // (-12, 6) from the previous one.
  for (int k = 0; k < 20; ++k) {
    const glm::vec2 q = milieu + glm::vec2(-12.0f * (k + 1), 6.0f * (k + 1));
    _glisser(0, q, q - prec);
    prec = q;
    co_await _image();
  }
  // The finger is lifted where it stopped, so that the wheel test starts with no touch held down.
  _toucher(0, prec, false);
  co_await _image();
  if (_perdu_base(!B)) co_return;
  const double deplace = glm::length(glm::vec2(B->centre().x - centre0.x, B->centre().z - centre0.z));
  const bool panne = deplace > 40.0;
  const double d0 = B->distance();
  co_await _molette(milieu, false, 4);
  if (_perdu_base(!B)) co_return;
  const double d1 = B->distance();
  // Zoom is judged by ratio: from 400 m, the four wheel notches must bring the camera beyond 520
  // m.
  const bool zoom = d1 > 1.3 * d0;
  const bool grand = B->carte() && CarteBase::TAILLE > 3.0 * visible;
  // Indexing with `[]` creates a missing matter at 0, so an absent one fails the comparison
  // instead of throwing.
  const bool assez = champs.size() >= 12 && par_matiere["minerai"] >= 4 && par_matiere["petrole"] >= 4 &&
                     par_matiere["nourriture"] >= 4;
  std::string matieres;
  for (const auto& [m, n] : par_matiere) matieres += (matieres.empty() ? "" : ", ") + m + ": " + std::to_string(n);
  // Eleven fields on screen are enough although twelve must be open, so one of the twelve may fall
  // outside the overall view.
  _note("Carte de la base : grand terrain 3D (plus grand que l'écran), champs de minerai, de pétrole et de nourriture "
        "autour de la base, déplacement au doigt et zoom",
        grand && assez && a_l_ecran >= 11 && panne && zoom,
        moteur::formater("(terrain %d m pour %d m visibles au départ, %d champs ouverts %s, %d visibles en vue "
                         "d'ensemble, déplacé %s de %d m, zoom %d → %d m)",
                         static_cast<int>(CarteBase::TAILLE), static_cast<int>(visible), static_cast<int>(champs.size()),
                         "{" + matieres + "}", a_l_ecran, panne, static_cast<int>(deplace), static_cast<int>(d0),
                         static_cast<int>(d1)));

  // Lieu sûr.
  {
    moteur::Noeud* ecran = arbre()->ecran_courant();
    // The count covers the whole current screen, not just the base node, so a unit attached
    // elsewhere in it is found too.
    const int u = ecran ? _compter_noeuds(*ecran, [](const moteur::Noeud& n) { return dynamic_cast<const Unite*>(&n); }) : 0;
    const int v = ecran ? _compter_noeuds(*ecran, [](const moteur::Noeud& n) { return dynamic_cast<const Vision*>(&n); }) : 0;
    _note("Carte de la base sûre : aucune unité ennemie, aucun brouillard de guerre", u == 0 && v == 0 && !a_vision<BaseArriere>,
          moteur::formater("(unités sur la carte de la base : %d, brouillard : %d)", u, v));
  }

  // Cycle des moissonneuses.
  const std::vector<std::string> arretees0 = c.arretees;
  {
    c.arretees.clear();
    // Stops every factory listed in USINES, so that their consumption does not hide what the
    // harvesters bring in.
    for (const auto& [u, f] : Campagne::USINES) c.arretees.push_back(u);
    const double m0 = val(c.ressources, "minerai"), p0 = val(c.ressources, "petrole"),
                 n0 = val(c.ressources, "nourriture");
    (void)m0;
    (void)p0;
    (void)n0;
    // Same known start for the three stocks: each must reach at least 115 by the end of the cycle.
    for (const char* r : {"minerai", "petrole", "nourriture"}) c.ressources[r] = 100.0;
    std::map<int, int> voyages0;
    for (const Moissonneuse& m : c.moissonneuses) voyages0[m.id] = m.voyages;
    std::map<int, std::set<std::string>> phases;
    // With `accel` at 0 the scene drives time itself through `avancer`, which keeps the frames
    // drawn in between from adding their own progress.
    c.accel = 0.0;
    auto tous_un_de_plus = [&] {
      for (const Moissonneuse& m : c.moissonneuses)
        if (m.voyages < voyages0[m.id] + 1) return false;
      return true;
    };
    // At most 1200 steps of 0.5, that is 600 seconds of base time, and fewer once each harvester
    // has one more trip. Phases are sampled after each step, so one shorter than a step could go
    // unseen. A frame is given back every ten steps to keep the display alive.
    for (int i = 0; i < 1200 && !tous_un_de_plus(); ++i) {
      c.avancer(0.5);
      for (const Moissonneuse& m : c.moissonneuses) phases[m.id].insert(m.etat);
      if (i % 10 == 9) co_await _image();
    }
    c.accel = 1.0;
    std::vector<std::string> voyages, vues, stocks;
    bool phases_ok = true;
    for (const Moissonneuse& m : c.moissonneuses) {
      voyages.push_back(std::to_string(m.voyages - voyages0[m.id]));
      std::vector<std::string> p(phases[m.id].begin(), phases[m.id].end());
      vues.push_back(std::to_string(m.id) + " " + liste_texte(p));
      // A set holds a phase at most once, so `count` acts as a yes or no. One phase missing for
      // one harvester is enough to fail the check.
      for (const char* e : {"aller", "recolte", "retour", "decharge"}) phases_ok = phases_ok && phases[m.id].count(e);
    }
    bool monte = true;
    for (const char* r : {"minerai", "petrole", "nourriture"}) {
      const double apres = val(c.ressources, r);
      monte = monte && apres >= 115.0;
      stocks.push_back(moteur::formater("%s %d → %d", r, 100, static_cast<int>(apres)));
    }
    _note("Moissonneuses : chacune va au champ, récolte, revient décharger au bâtiment qui reçoit et repart ; le stock "
          "monte",
          tous_un_de_plus() && monte && phases_ok && c.nb_moiss() == 5,
          moteur::formater("(%d moissonneuses, allers-retours %s, phases vues %s, stocks %s)", c.nb_moiss(),
                           liste_texte(voyages), liste_texte(vues), joindre(stocks, ", ")));
  }

  // Images du cycle.
  {
    // Returns a pointer into the campaign's own list. It is asked for again after the wait and
    // read before the next suspension, because it must not be kept while the list can change.
    auto au_champ = [&c]() -> const Moissonneuse* {
      for (const Moissonneuse& m : c.moissonneuses)
        if (m.etat == "recolte" && m.charge > 8.0) return &m;
      return nullptr;
    };
    c.accel = 6.0;
    // Running out of time here is not a failure: the picture is simply not taken.
    co_await _attendre_base_cond([&] { return au_champ() != nullptr; }, 20.0);
    c.accel = 1.0;
    if (const Moissonneuse* m = au_champ()) {
      co_await _vue_base({static_cast<float>(m->pos.x), 0.0f, static_cast<float>(m->pos.y) + 10.0f}, 110.0);
      co_await _reel(0.6);
      co_await capture("carte_base_moissonneuse_au_champ");
    }
    // The load must still be above 6, so the picture shows a harvester that has not finished
    // emptying.
    auto decharge = [&c]() -> const Moissonneuse* {
      for (const Moissonneuse& m : c.moissonneuses)
        if (m.etat == "decharge" && m.charge > 6.0) return &m;
      return nullptr;
    };
    c.accel = 6.0;
    co_await _attendre_base_cond([&] { return decharge() != nullptr; }, 25.0);
    c.accel = 1.0;
    if (const Moissonneuse* m = decharge()) {
      co_await _vue_base({static_cast<float>(m->pos.x), 0.0f, static_cast<float>(m->pos.y) + 12.0f}, 120.0);
      co_await _reel(0.4);
      co_await capture("carte_base_moissonneuse_decharge");
    }
    co_await mesurer("carte de la base (près des moissonneuses, 120 m)", 3.0);
  }
  if (_perdu_base(!B)) co_return;

  // Renvoyer une moissonneuse vers un autre champ de sa matière.
  {
    // Zero means that nothing was found. A Rocaille that is not unloading is preferred, and
    // otherwise the first harvester of the list is used.
    int id = 0;
    for (const Moissonneuse& m : c.moissonneuses)
      if (m.type == "rocaille" && (m.etat == "aller" || m.etat == "retour" || m.etat == "recolte")) {
        id = m.id;
        break;
      }
    if (!id && !c.moissonneuses.empty()) id = c.moissonneuses.front().id;
    std::string autre, nom_autre = "?", nom_m = "?";
    bool choisie = false, envoyee = false, arrivee = false;
    if (Moissonneuse* m = c.moiss(id)) {
      nom_m = c.nom_moiss(*m);
      const std::string matiere = Campagne::MOISSONNEUSES.at(m->type).matiere;
      // The target must hold the same matter, differ from the current field and keep more than 30
      // % of its maximum: with a maximum of 1000, a stock of 300 is refused and 301 accepted. This
      // leaves something to harvest on arrival.
      for (const FicheChamp& f : c.champs_actifs())
        if (f.matiere == matiere && f.id != m->champ && c.champ_stock(f.id) > 0.3 * c.champ_max(f.id)) {
          autre = f.id;
          nom_autre = f.nom;
          break;
        }
      // Time is frozen so that the harvester does not drive away between aiming the camera and
      // clicking.
      c.accel = 0.0;
      co_await _vue_base({static_cast<float>(m->pos.x), 0.0f, static_cast<float>(m->pos.y)}, 260.0);
      // The harvester is looked up again by its id, since the earlier pointer may no longer be
      // valid after the camera move. The click aims 3 m higher than its position, at the machine
      // rather than the ground.
      if (B && B->carte() && (m = c.moiss(id))) co_await cliquer_monde(moteur::tenue(cliquer_monde), B->carte()->position_moiss(*m) + glm::vec3(0, 3, 0));
      choisie = B && B->choix_moiss() == id && B->panneau_bat() && B->panneau_bat()->visible() && B->lbl_moiss();
      co_await capture("carte_base_moissonneuse_choisie");
      if (!autre.empty()) {
        const FicheChamp f = c.champ(autre);
        co_await _vue_base({static_cast<float>(f.pos.x), 0.0f, static_cast<float>(f.pos.y)}, 260.0);
        // The harvester chosen by the previous click must still be selected, since this second
        // click is what gives it its destination.
        co_await cliquer_monde(moteur::tenue(cliquer_monde), {static_cast<float>(f.pos.x), 0.0f, static_cast<float>(f.pos.y)});
        m = c.moiss(id);
        // The order shows at once in `choix`, but a harvester that is unloading may keep its
        // former field for now, so that case is accepted too.
        envoyee = m && m->choix == autre && (m->champ == autre || m->etat == "decharge");
        c.accel = 25.0;
        // The condition finds the harvester again by id at each evaluation instead of holding a
        // pointer across frames.
        arrivee = co_await _attendre_base_cond(
            [&] {
              const Moissonneuse* x = c.moiss(id);
              return x && x->champ == autre && x->etat == "recolte";
            },
            25.0);
      }
      c.accel = 1.0;
    }
    _note("Renvoyer une moissonneuse : la toucher, puis toucher un autre champ de sa matière ; elle y va et y récolte",
          choisie && envoyee && arrivee,
          moteur::formater("(%s choisie %s, envoyée au %s %s, arrivée et récolte %s)", nom_m, choisie, nom_autre, envoyee,
                           arrivee));
    if (B) B->choisir("");
  }
  if (_perdu_base(!B)) co_return;

  // Fabriquer une moissonneuse à l'atelier.
  {
    c.accel = 0.0;
    co_await _vue_base({0.0f, 0.0f, -8.0f}, 400.0);
    // Selecting the workshop comes first, as the harvester buttons are looked for right after it.
    co_await cliquer_monde(moteur::tenue(cliquer_monde), BaseArriere::position_emplacement("atelier") + glm::vec3(0, 2, 0));
    const int n0 = c.nb_moiss("rocaille");
    // Guarantees enough kervo without lowering a richer stock: 120 becomes 300, 450 stays 450. The
    // reference `k0` has to be read after this top-up, or the payment would be miscalculated.
    c.ressources["kervo"] = std::max(val(c.ressources, "kervo"), 300.0);
    const double k0 = val(c.ressources, "kervo");
    double cout = 0.0;
    for (const auto& [r, q] : c.cout_moiss("rocaille"))
      if (r == "kervo") cout = q;
    bool bouton = false, payee = false, sortie = false, au_travail = false;
    std::string champ_nom = "?";
    auto it = B->boutons_moiss().find("rocaille");
    if (it != B->boutons_moiss().end() && it->second) {
      bouton = true;
      co_await _image();
      // Le clic du bouton fait d'abord défiler le panneau jusqu'à lui.
      co_await _image();
      // The button is searched for again because the panel may have been rebuilt during the two
      // frames, which would leave the old iterator invalid.
      if (B && (it = B->boutons_moiss().find("rocaille")) != B->boutons_moiss().end() && it->second)
        co_await _clic_bouton(*it->second);
      // Payment needs both signs: the stock dropped by the cost, within 0.5, and a Rocaille order
      // is waiting in production. Time is still stopped here, so the drop can be compared directly
      // with the price.
      payee = std::abs(k0 - val(c.ressources, "kervo") - cout) <= 0.5 &&
              std::any_of(c.production.begin(), c.production.end(), [](const OrdreAtelier& o) { return o.type == "rocaille"; });
      co_await capture("carte_base_atelier_moissonneuses");
      c.accel = 30.0;
      sortie = co_await _attendre_base_cond([&] { return c.nb_moiss("rocaille") > n0; }, 20.0);
      if (sortie && !c.moissonneuses.empty()) {
        // The harvester that has just come out is taken to be the last of the list, and it is then
        // followed by id.
        const int id = c.moissonneuses.back().id;
        au_travail = co_await _attendre_base_cond(
            [&] {
              const Moissonneuse* m = c.moiss(id);
              return m && (m->etat == "aller" || m->etat == "recolte") && !m->champ.empty();
            },
            5.0);
        if (const Moissonneuse* m = c.moiss(id); m && !m->champ.empty()) champ_nom = c.champ(m->champ).nom;
      }
    }
    c.accel = 1.0;
    _note("Fabriquer une moissonneuse à l'atelier (kervo payé) : elle sort et part récolter",
          bouton && payee && sortie && au_travail,
          moteur::formater("(bouton %s, payée %d kervo %s, Rocaille %d → %d, elle part vers %s %s)", bouton,
                           static_cast<int>(cout), payee, n0, c.nb_moiss("rocaille"), champ_nom, au_travail));
    if (B) B->choisir("");
  }
  if (_perdu_base(!B)) co_return;

  // Rythme du minerai.
  {
    c.ressources["minerai"] = 100.0;
    c.remettre_rythmes();
    c.accel = 10.0;
    co_await _reel(4.0);
    // The starting counters are read after a warm-up of four seconds. Cumulative deliveries and
    // extraction are compared rather than the stock itself, so spending does not distort the
    // measure.
    const double livre0 = val(c.recolte_livree, "minerai"), extrait0 = val(c.flux.extrait, "minerai");
    const double t0 = c.temps_base;
    c.accel = 30.0;
    co_await _attendre_base_cond([&] { return c.temps_base - t0 >= 600.0; }, 30.0);
    c.accel = 1.0;
    // The floor avoids a division by zero if base time has not moved.
    const double minutes = std::max(0.01, (c.temps_base - t0) / 60.0);
    // Ore arrives from two sources, harvesters and mine. For example, 150 delivered plus 30
    // extracted over 10 minutes gives 18 per minute.
    const double reel = (val(c.recolte_livree, "minerai") - livre0 + val(c.flux.extrait, "minerai") - extrait0) / minutes;
    co_await _reel(2.2);
    // The harvest is already per minute while the mine's flow is per second, hence the factor of
    // 60: 12 + 0.1 × 60 gives 18.
    const double attendu = c.recolte_minute("minerai") + c.filet("mine") * 60.0;
    std::string affiche;
    if (B)
      for (const EntreePastille& e : B->lbl_res())
        if (e.cle == "minerai" && e.rythme) affiche = e.rythme->texte();
    const int v = valeur_rythme_minerai(affiche);
    // The label may differ by 12 % or 1.5, whichever is larger, and the real arrival by 25 %,
    // since deliveries come in whole loads. For 10 expected, that allows 1.5 and 2.5; for 20, it
    // allows 2.4 and 5.
    const bool juste = v > 0 && std::abs(v - attendu) <= std::max(1.5, 0.12 * attendu) &&
                       std::abs(reel - attendu) <= 0.25 * attendu;
    _note("Rythme affiché du minerai (usines arrêtées) = récolte des moissonneuses, et c'est bien ce qui arrive", juste,
          moteur::formater("(affiché « %s », attendu %s / min, arrivé vraiment %s / min sur %s min de base)", affiche,
                           Campagne::nombre(attendu), Campagne::nombre(reel), Campagne::nombre(minutes)));
    // The factories return to their earlier state only now, because the measure above relied on
    // them being stopped.
    c.arretees = arretees0;
  }
  if (_perdu_base(!B)) co_return;

  // Écran calme avec les moissonneuses.
  {
    B->choisir("");
    // The call is a toggle, so without this test it would open an adviser that was already closed.
    if (B->conseiller_ouvert()) B->basculer_conseiller();
    B->_remplir_panneau_bat();
    co_await _vue_base({-120.0f, 0.0f, -20.0f}, 520.0);
    for (const char* r : {"minerai", "petrole", "nourriture"}) c.ressources[r] = 300.0;
    c.remettre_rythmes();
    co_await _reel(6.0);
    if (_perdu_base(!B)) co_return;
    const double libre = _surface_libre(*B);
    SuiviClignotement s;
    s.debut = secondes();
    // The first snapshot is the reference against which the next frame is compared; it must be set
    // before observing begins.
    s.precedent = _vu_ecran(*B);
    while (B && secondes() - s.debut < 30.0) {
      co_await _image();
      if (B) s.observer(_vu_ecran(*B), secondes());
    }
    if (_perdu_base(!B)) co_return;
    std::vector<moteur::Rect2D> panneaux;
    // Absent or hidden panels cover nothing, so they are left out of the overlap test.
    for (const moteur::Controle* p : panneaux_fixes(*B, false))
      if (p && p->visible()) panneaux.push_back(p->rect());
    bool hors = true;
    // One overlap between any load bar and any panel is enough to fail. With no bar visible the
    // result stays true.
    for (const auto& [id, r] : B->rects_barres())
      for (const moteur::Rect2D& p : panneaux) hors = hors && !BaseArriere::chevauche(r, p);
    std::vector<std::string> courts = s.trop_courts_etats;
    courts.insert(courts.end(), s.trop_courts_rythmes.begin(), s.trop_courts_rythmes.end());
    co_await capture("carte_base_tableau_de_bord");
    const bool panneau_cache = B && B->panneau_bat() && !B->panneau_bat()->visible();
    _note(moteur::formater("Écran calme avec les moissonneuses (%s) : au repos la carte occupe au moins 80 %% de l'écran, "
                           "barres de charge hors des panneaux, rien ne clignote",
                           ecr),
          libre >= 0.8 && hors && courts.empty() && panneau_cache,
          moteur::formater("(surface libre %d %%, %d barres de charge visibles, barres hors panneaux %s, trop courts %s)",
                           static_cast<int>(std::lround(libre * 100.0)), B ? static_cast<int>(B->rects_barres().size()) : 0,
                           hors, liste_texte(courts)));
  }

  // Ancienne sauvegarde, d'avant la carte de la base.
  {
    const std::string fichier0 = c.fichier;
    // Writes the present state first: it serves both as the model for the old save and as the
    // state reloaded at the end.
    c.sauvegarder();
    moteur::Json s = moteur::json_lire(moteur::Fichiers::lire(c.chemin_fichier()).value_or(""));
    bool relue = false, migree = false, releves = false, en_route = false;
    int n = 0;
    if (s.is_object()) {
      s["version"] = 2;
      // Removes the keys tied to the map and its harvesters, so that loading has to rebuild them
      // from the starting values.
      for (const char* k : {"moissonneuses", "champs", "prochain_moiss", "recolte_livree"}) s.erase(k);
      s["horodatage"] = moteur::Horloges::unix();
      // Stocks are put very low so that finding them at the starting level afterwards shows that
      // loading raised them.
      if (s.contains("ressources") && s["ressources"].is_object())
        for (auto& [k, v] : s["ressources"].items()) v = 20.0;
      const std::string chemin = moteur::Fichiers::chemin_utilisateur("vieille_v2_essai.json");
      if (moteur::Fichiers::ecrire(chemin, moteur::json_compact_trie(s))) {
        // `charger` reads the file named here, so the name is switched to the test copy while the
        // base's own save stays untouched.
        c.fichier = "vieille_v2_essai.json";
        relue = c.charger();
        migree = c.migree;
        releves = true;
        for (const auto& [r, q] : Campagne::STOCKS_DEPART)
          releves = releves && val(c.ressources, r) >= std::min(q, c.stock_max(r)) - 0.01;
        n = c.nb_moiss();
        en_route = !c.moissonneuses.empty();
        // An empty list must not pass, so the flag starts from the list having harvesters, then
        // requires each one to have a field and be on its way.
        for (const Moissonneuse& m : c.moissonneuses) en_route = en_route && !m.champ.empty() && m.etat == "aller";
      }
      moteur::Fichiers::supprimer(chemin);
    }
    // The original name must be back before `charger` runs, otherwise it would look for the test
    // file that has just been deleted. This reload replaces the migrated state with the one saved
    // at the start of the scene.
    c.fichier = fichier0;
    const bool rechargee = c.charger();
    _note("Ancienne sauvegarde (avant la carte de la base) : elle se charge, avec les moissonneuses de départ et les "
          "stocks relevés au nouveau départ",
          relue && migree && releves && n == static_cast<int>(Campagne::MOISSONNEUSES_DEPART.size()) && en_route &&
              rechargee,
          moteur::formater("(relue %s, %d moissonneuses en route %s, stocks au moins au départ %s, base d'essai "
                           "rechargée %s)",
                           relue, n, en_route, releves, rechargee));
  }

  // Remise en place.
  c.accel = 1.0;
  if (B) B->choisir("");
  co_await _vue_base({0.0f, 0.0f, -8.0f}, 400.0);
}

}  // namespace jeu
