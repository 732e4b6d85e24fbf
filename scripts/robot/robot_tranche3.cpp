// Tranche de la base arrière, premier temps : bâtir, produire avec le temps, l'atelier, la recherche et
// l'entraînement, l'économie et le tableau de bord, la grille du corps expéditionnaire et le départ.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
// Looks for the entry named "kervo" in a list of resource and amount pairs. The first match gives
// the amount, and a cost without that resource counts as 0.0, so the payment check below then
// expects an unchanged stock.
double kervo_de(const Quantites& q) {
  for (const auto& [r, n] : q)
    if (r == "kervo") return n;
  return 0.0;
}
}  // namespace

// Runs as one long coroutine whose steps depend on each other: the vehicles made in the workshop
// step are the ones the grid step places, and the grid's ids are what the departure step compares
// with the map. A failed check is noted and the run goes on, but losing the base screen ends it.
// Each wait can outlive the screen, hence the repeated tests of B before it is used again.
moteur::Tache<> RobotEssai::_tranche3() {
  // La tranche enchaîne l'économie et les retours de la base, puis l'expédition (et ses gisements), la
  // récupération et le retour, la défaite et la fermeture.
  _annoncer(CONTROLES.at("_tranche3"));
  _annoncer(CONTROLES.at("_economie_base"));
  _annoncer(CONTROLES.at("_retours_base"));
  _annoncer(CONTROLES.at("_gisements_carte"));
  moteur::Lien<BaseArriere> B = ecran_base();
  if (!B || !C) {
    _note("Base arrière : construire un bâtiment (toucher l'emplacement, payer, file, fin du chantier)", false,
          "(pas d'écran de la base arrière)");
    co_return;
  }
  Campagne& c = *C;
  // Le point d'écran d'un emplacement de la base, 2 m au-dessus du sol.
  auto cliquer_site = [this, &B](moteur::FermetureTenue, std::string cle) -> moteur::Tache<> {
    if (_perdu_base(!B || !B->cam())) co_return;
    const glm::vec3 p = BaseArriere::position_emplacement(cle) + glm::vec3(0.0f, 2.0f, 0.0f);
    // A point behind the camera has no usable screen position, so no click is sent. The selection
    // then does not change, and the caller notices by reading choisi().
    if (!B->cam()->derriere(p)) co_await clic(moteur::BOUTON_GAUCHE, B->cam()->projeter(p));
  };
  // Gives a null pointer when the key is missing, so callers must test it. The result is a raw
  // pointer with no lifetime guarantee: look it up just before the click and do not keep it across
  // a wait.
  auto bouton = [](const std::map<std::string, moteur::Lien<moteur::Bouton>>& m, const std::string& k) -> moteur::Bouton* {
    auto it = m.find(k);
    return it == m.end() ? nullptr : it->second.get();
  };

  // 1. Bâtir.
  {
    B->choisir("");
    co_await _reel(0.5);
    co_await cliquer_site(moteur::tenue(cliquer_site), "entrainement");
    if (_perdu_base(!B)) co_return;
    const bool choisi = B->choisi() == "entrainement";
    // Base time is stopped before the purchase so that production cannot move the kervo stock
    // during the click. The tight 0.01 tolerance depends on this: with 200 in stock and a cost of
    // 50, the stock must read 150 afterwards.
    c.accel = 0.0;
    const double kervo0 = val(c.ressources, "kervo");
    const double cout = kervo_de(c.cout_batiment("entrainement", 1));
    if (B->btn_action()) co_await _clic_bouton(*B->btn_action());
    if (_perdu_base(!B)) co_return;
    const bool en_file = !c.chantier.empty() && c.chantier.front().batiment == "entrainement";
    const bool paye = std::abs(val(c.ressources, "kervo") - (kervo0 - cout)) <= 0.01;
    c.accel = 1.0;
    co_await _reel(0.4);
    co_await capture("t3_chantier_en_cours");
    c.accel = 40.0;
    // Time is sped up only for the wait. If the limit runs out first, nothing is raised here: the
    // level is read again in the note, which then fails.
    co_await _attendre_base_cond([&c]() { return c.niveau("entrainement") == 1; }, 8.0);
    c.accel = 1.0;
    _note("Base arrière : construire un bâtiment (toucher l'emplacement, payer, file, fin du chantier)",
          choisi && en_file && paye && c.niveau("entrainement") == 1,
          moteur::formater("(choisi %s, en file %s, payé %d kervo %s, niveau %d)", choisi, en_file,
                           static_cast<int>(std::lround(cout)), paye, c.niveau("entrainement")));
  }
  if (_perdu_base(!B)) co_return;

  // 2. La production avec le temps.
  {
    // Raises each stock to at least 60 so that the factories drawing on them do not start empty. A
    // larger stock is left alone: 25 becomes 60, 140 stays 140.
    for (const char* r : {"minerai", "petrole", "nourriture", "explosifs"})
      c.ressources[r] = std::max(val(c.ressources, r), 60.0);
    // The counters are copied before time is sped up, and the gains are measured against this
    // copy. Comparing stocks instead would mix what is produced with what is consumed.
    const Flux f0 = c.flux;
    const double t0 = c.temps_base;
    c.accel = 20.0;
    co_await _reel(1.0);
    c.accel = 1.0;
    // The elapsed time is taken from the base clock, not the real one, so the expected amounts
    // follow the acceleration. No wait separates this reading from the checks below, so the
    // counters and dt describe the same interval.
    const double dt = c.temps_base - t0;
    auto extrait = [&](const char* r, const char* g) {
      const double d = _dflux(f0, "extrait", r);
      // The net rate is multiplied directly by dt, so it is per second of base time. With a rate
      // of 2 and dt of 20, more than 36 must have been extracted. The strict comparison makes a
      // deposit with a zero rate and no output fail.
      return std::pair<double, bool>{d, d > 0.9 * c.filet(g) * dt};
    };
    auto produit = [&](const char* usine, const char* r) {
      const double d = _dflux(f0, "produit", r);
      // The factory rate is per minute, hence the division by 60. An output of 30 per minute over
      // 20 s should give 10, and 9 is enough, which leaves room for a cycle still in progress.
      return std::pair<double, bool>{d, d >= 0.9 * val(c.cadence_minute(usine).sorties, r) / 60.0 * dt};
    };
    const auto [minerai, ok_m] = extrait("minerai", "mine");
    const auto [petrole, ok_p] = extrait("petrole", "puits");
    const auto [nourriture, ok_n] = extrait("nourriture", "ferme");
    const auto [kervo, ok_k] = produit("fonderie", "kervo");
    const auto [carburant, ok_c] = produit("raffinerie", "carburant");
    const auto [munitions, ok_mu] = produit("usine", "munitions");
    const auto [rations, ok_r] = produit("intendance", "rations");
    auto entier = [](double v) { return static_cast<int>(std::lround(v)); };
    _note("Base arrière : les ressources sont produites avec le temps (gisements, usines)",
          ok_m && ok_p && ok_n && ok_k && ok_c && ok_mu && ok_r,
          moteur::formater("(%.0f s de base : extrait minerai +%s, pétrole +%s, nourriture +%s ; produit kervo +%d, "
                           "carburant +%d, munitions +%d, rations +%d)",
                           dt, Campagne::nombre(minerai), Campagne::nombre(petrole), Campagne::nombre(nourriture),
                           entier(kervo), entier(carburant), entier(munitions), entier(rations)));
  }
  if (_perdu_base(!B)) co_return;

  // 3. L'atelier.
  {
    co_await cliquer_site(moteur::tenue(cliquer_site), "atelier");
    if (_perdu_base(!B)) co_return;
    const int furets0 = static_cast<int>(c.reserve("furet").size());
    // The button is looked up only if the click really selected the workshop; otherwise it stays
    // null and the check fails without clicking anything.
    moteur::Bouton* bf = B->choisi() == "atelier" ? bouton(B->boutons_production(), "furet") : nullptr;
    const bool montre = bf != nullptr;
    if (bf) co_await _clic_bouton(*bf);
    if (_perdu_base(!B)) co_return;
    const bool en_production = !c.production.empty() && c.production.front().type == "furet";
    moteur::Bouton* bb = bouton(B->boutons_production(), "bison");
    const bool montre_b = bb != nullptr;
    if (bb) co_await _clic_bouton(*bb);
    if (_perdu_base(!B)) co_return;
    // The size is tested before index 1 is read. Exactly two entries means the Furet must still be
    // in production when the Bison joins the queue, so time is accelerated only after this
    // reading.
    const bool en_file_b = c.production.size() == 2 && c.production[1].type == "bison";
    co_await _reel(0.3);
    co_await capture("t3_atelier_production");
    c.accel = 40.0;
    // The Furet is counted relative to the starting reserve, for example 2 then 3, while the Bison
    // is counted absolutely: this step expects no Bison in reserve beforehand.
    co_await _attendre_base_cond([&]() {
      return static_cast<int>(c.reserve("furet").size()) == furets0 + 1 && c.reserve("bison").size() == 1;
    }, 12.0);
    c.accel = 1.0;
    const int furets1 = static_cast<int>(c.reserve("furet").size());
    const int bisons = static_cast<int>(c.reserve("bison").size());
    _note("Atelier : produire un véhicule (il arrive en réserve), dont le dépanneur Bison",
          montre && en_production && montre_b && en_file_b && furets1 == furets0 + 1 && bisons == 1,
          moteur::formater("(bouton %s, en production %s, Furet en réserve %d → %d, Bison : bouton %s, en file %s, en réserve %d)",
                           montre, en_production, furets0, furets1, montre_b, en_file_b, bisons));
  }
  if (_perdu_base(!B)) co_return;

  // 4. La recherche et l'entraînement.
  {
    B->choisir("recherche");
    co_await _reel(0.2);
    if (_perdu_base(!B)) co_return;
    if (B->btn_action()) co_await _clic_bouton(*B->btn_action());
    c.accel = 40.0;
    co_await _attendre_base_cond([&c]() { return c.niveau("recherche") == 1; }, 8.0);
    c.accel = 1.0;
    if (_perdu_base(!B)) co_return;
    const bool centre = c.niveau("recherche") == 1;
    B->choisir("recherche");
    co_await _reel(0.2);
    if (_perdu_base(!B)) co_return;
    if (moteur::Bouton* b = bouton(B->boutons_recherche(), "blindage")) co_await _clic_bouton(*b);
    // The current research is tested before its id is read, as there may be none. It is read
    // before time speeds up, since a finished research might no longer be the current one.
    const bool lancee = c.recherche && c.recherche->id == "blindage";
    c.accel = 40.0;
    co_await _attendre_base_cond([&c]() { return c.a_techno("blindage"); }, 8.0);
    c.accel = 1.0;
    if (_perdu_base(!B)) co_return;
    const bool acquise = c.a_techno("blindage");
    const std::vector<FicheUnite*> furets = c.reserve("furet");
    // Only the first Furet in reserve is examined. An empty reserve gives 0.0, which fails the
    // check instead of reading a missing element.
    const double xp = furets.empty() ? 0.0 : furets.front()->xp;
    _note("Recherche (blindage composite) et entraînement des unités au repos", centre && lancee && acquise && xp > 0.0,
          moteur::formater("(centre %s, lancée %s, acquise %s, expérience d'un Furet en réserve %.0f)", centre, lancee,
                           acquise, xp));
  }
  if (_perdu_base(!B)) co_return;

  // 5. L'économie, puis le tableau de bord et ses retours (chacun rend ce qu'il change).
  co_await _economie_base();
  co_await _retours_base();
  // The link is fetched again because the two sub-steps above act on the base screen themselves. C
  // is tested as well, since c is a reference to the campaign it points to.
  B = ecran_base();
  if (!B || !C) {
    _note("Grille : retirer / placer des unités (catégories, réserve)", false, "(l'écran de la base arrière n'est plus là)");
    co_return;
  }

  // 6. La grille du corps expéditionnaire.
  {
    if (B->btn_grille()) co_await _clic_bouton(*B->btn_grille());
    co_await _reel(0.4);
    if (_perdu_base(!B)) co_return;
    // Searches the reserve buttons by unit id and skips dead links. Null means the unit has no
    // button there.
    auto bouton_reserve = [&B](int id) -> moteur::Bouton* {
      for (const auto& [i, b] : B->reserve_boutons())
        if (i == id && b) return b.get();
      return nullptr;
    };
    // Zero means that no Castor was found. The loop does not stop at the first match, so with
    // several the last one is kept, together with its rank, which also serves as the index of its
    // button in the same row.
    int castor = 0;
    std::size_t place = 0;
    const std::vector<int>& appui = c.grille["appui"];
    for (std::size_t k = 0; k < appui.size(); ++k)
      if (const FicheUnite* f = c.unite(appui[k]); f && f->type == "castor") {
        castor = appui[k];
        place = k;
      }
    bool retire = false, remis = false, place_furet = false;
    if (castor) {
      auto it = B->grille_boutons().find("appui");
      if (it != B->grille_boutons().end() && place < it->second.size() && it->second[place])
        co_await _clic_bouton(*it->second[place]);
      co_await _reel(0.2);
      if (_perdu_base(!B)) co_return;
      // Removal counts only if the Castor has left the grid and is the only one in reserve; the
      // click on its reserve button must then bring it back.
      retire = !c.dans_grille(castor) && c.reserve("castor").size() == 1;
      co_await capture("t3_grille_castor_en_reserve");
      if (_perdu_base(!B)) co_return;
      if (moteur::Bouton* b = bouton_reserve(castor)) co_await _clic_bouton(*b);
      if (_perdu_base(!B)) co_return;
      remis = c.dans_grille(castor);
    }
    co_await _reel(0.2);
    if (_perdu_base(!B)) co_return;
    if (const std::vector<FicheUnite*> f = c.reserve("furet"); !f.empty()) {
      const int id = f.front()->id;
      if (moteur::Bouton* b = bouton_reserve(id)) co_await _clic_bouton(*b);
      if (_perdu_base(!B)) co_return;
      const std::vector<int>& legeres = c.grille["legeres"];
      place_furet = std::find(legeres.begin(), legeres.end(), id) != legeres.end();
    }
    co_await _reel(0.2);
    if (_perdu_base(!B)) co_return;
    // The Bison's placement has no flag of its own: it is verified through the composition
    // compared below.
    if (const std::vector<FicheUnite*> b = c.reserve("bison"); !b.empty())
      if (moteur::Bouton* bo = bouton_reserve(b.front()->id)) co_await _clic_bouton(*bo);
    co_await _reel(0.4);
    co_await capture("t3_grille_corps_expeditionnaire");
    if (_perdu_base(!B)) co_return;
    std::map<std::string, int> compo;
    for (int id : c.ids_grille())
      if (const FicheUnite* f = c.unite(id)) ++compo[f->type];
    // The maps must match exactly, so a missing type, an extra type or a wrong count fails. The
    // third Furet and the Bison come from the reserve placements above.
    const std::map<std::string, int> attendue = {{"bastion", 2}, {"furet", 3}, {"echo", 1}, {"grive", 1},
                                                 {"castor", 1}, {"bison", 1}, {"frelon", 1}};
    std::vector<std::string> texte;
    for (const auto& [t, n] : compo) texte.push_back(moteur::formater("%s %d", t, n));
    _note("Grille : retirer / placer des unités (catégories, réserve)", retire && remis && place_furet && compo == attendue,
          moteur::formater("(castor retiré %s puis remis %s, nouveau Furet placé %s, composition %s)", retire, remis,
                           place_furet, liste_texte(texte)));
    if (B->panneau_grille())
      if (moteur::Bouton* fermer = bouton_texte(*B->panneau_grille(), "Fermer")) co_await _clic_bouton(*fermer);
  }
  if (_perdu_base(!B)) co_return;

  // 7. Le premier départ.
  std::vector<moteur::Lien<const Unite>> sur_carte;
  {
    // The ids, the number of men and the crews are read before sending, because they are compared
    // once the base has been left. Both id lists are sorted so that the order of units does not
    // matter.
    std::vector<int> ids = c.ids_grille();
    std::sort(ids.begin(), ids.end());
    const double hommes0 = c.hommes;
    const int equipages = c.equipage_grille();
    const std::uint64_t id_ecran = arbre()->id_ecran_courant();
    if (B->btn_envoyer()) co_await _clic_bouton(*B->btn_envoyer());
    const bool venu = co_await _attendre_combat(id_ecran);
    if (!venu || !jeu || !jeu->logistique()) {
      _note("Expédition envoyée (carte de combat chargée)", false);
      co_return;
    }
    base = nullptr;
    _couper_bataille();
    std::vector<int> carte;
    // Starts true and one insufficient Bastion is enough to turn it false. With no Bastion on the
    // map it stays true; the id comparison is what reveals absent units.
    bool blindage = true;
    const double pv_table = Unite::donnees_de("bastion", jeu->config().carte).pv;
    for (const Unite* u : unites(Unite::ARVEL)) {
      // Logistics units are left out, as the comparison concerns only the units sent from the
      // grid.
      if (u->est_logistique()) continue;
      sur_carte.emplace_back(u);
      carte.push_back(u->id_campagne);
      // The armour research must show in the hit points: against a table value of 1000, a Bastion
      // needs more than 1100.
      if (u->type == "bastion" && !(u->pv_max > 1.1 * pv_table)) blindage = false;
    }
    std::sort(carte.begin(), carte.end());
    auto texte_ids = [](const std::vector<int>& v) {
      std::vector<std::string> t;
      for (int i : v) t.push_back(std::to_string(i));
      return liste_texte(t);
    };
    // Goes back through C because the screen has changed. The margin of 1.5 absorbs small
    // movements of the number of men: from 120 with crews of 31, anything from 87.5 to 90.5 is
    // accepted.
    const bool pris = C && std::abs(C->hommes - (hommes0 - equipages)) <= 1.5;
    _note("Envoyer l'expédition : exactement les unités de la grille sur la carte",
          jeu->expedition() && carte == ids && pris && blindage,
          moteur::formater("(grille %s, carte %s, équipages %d pris %s, blindage composite %s)", texte_ids(ids),
                           texte_ids(carte), equipages, pris, blindage));
    co_await vue(jeu->logistique()->camp(Unite::ARVEL).base_pos + glm::vec3(90.0f, 0.0f, 10.0f), 260.0,
                 -moteur::PI / 2.0 + 0.5);
    co_await _reel(0.8);
    co_await capture("t3_expedition_deployee");
    co_await mesurer("expédition déployée (1920x1080)", 3.0);
  }
  if (_perdu(!jeu)) co_return;
  // The links to the deployed units are handed over by move, so sur_carte must not be used after
  // this call.
  co_await _premiere_expedition(std::move(sur_carte));
}

}  // namespace jeu
