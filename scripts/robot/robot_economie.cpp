// Économie de la base arrière, réglée pas à pas sans attendre : barre du haut, entrepôt, rareté des
// terres rares, chaînes d'usines, énergie, entretien et disette, char Bastion ; puis la migration d'une
// ancienne sauvegarde.
#include <algorithm>
#include <cmath>

#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
bool proche(double a, double b, double tol) { return std::abs(a - b) <= tol; }
}  // namespace

// The blocks on production set stocks and levels, copy the flux counters, advance the base by a
// given time, then compare the differences with the rates in the Campagne tables. The blocks are
// not independent: the chain panel shows the states left by the factory block, and the migration
// comes after the others because it reloads the whole campaign from a file.
moteur::Tache<> RobotEssai::_economie_base() {
  _annoncer(CONTROLES.at("_economie_base"));
  moteur::Lien<BaseArriere> B = ecran_base();
  if (!B || !C) {
    _note("Économie de la base : la base arrière est ouverte", false, "(pas d'écran de la base arrière)");
    co_return;
  }
  Campagne& c = *C;
  // Ce que le scénario change ; toute la base est rendue à la fin.
  const EtatBase base0 = c.etat_base();
  const Stock stocks0 = c.ressources;
  const auto batiments0 = c.batiments;
  const auto production0 = c.production;
  const int lingots0 = c.lingots_test;
  // With accel at 0 the base is driven by the explicit advances below, so the amounts measured do
  // not depend on how long images and captures take. It goes back to 1.0 at the end.
  c.accel = 0.0;
  B->choisir("");
  auto stocks = [this](std::map<std::string, double> s) { _stocks(s); };
  // Fills the base to capacity, less the men already engaged: 40 places with 6 engaged gives 34.
  auto plein_effectif = [&c] { c.hommes = c.capacite_hommes() - c.hommes_engages(); };

  // Barre du haut et messages.
  bool ok1 = false;
  {
    // The level comes before the filling because stock_max depends on it. Full stocks and 99999
    // ingots then put long figures in the bar, which is the case where it could overflow.
    c.batiments["entrepot"] = 3;
    for (const std::string& r : Campagne::RESSOURCES) c.ressources[r] = c.stock_max(r);
    plein_effectif();
    c.lingots_test = 99999;
    B->_maj();
    co_await _image();
    co_await _image();
    const float dispo = B->racine_hud() ? B->racine_hud()->taille().x - 16.0f : 0.0f;
    const float demandee = B->largeur_haut();
    const bool dans = B->haut() && B->racine_hud() && B->haut()->taille().x <= dispo + 1.0f &&
                      B->haut()->rect().fin().x <= B->racine_hud()->taille().x;
    const bool deux = B->lignes_haut().size() == 2 && B->lbl_res().size() == 14;
    co_await capture("eco1_barre_du_haut");
    c.lingots_test = lingots0;
    c.batiments["entrepot"] = batiments0.count("entrepot") ? batiments0.at("entrepot") : 0;
    B->ouvrir_grille();
    co_await _image();
    B->message("Essai : message devant la grille");
    co_await _image();
    co_await _image();
    bool devant = false;
    if (B->racine_hud() && B->messages_boite() && B->panneau_grille()) {
      // The order of the children stands for the drawing order: the message box must come after
      // the grid and be the last child of the root, index 8 out of 9 for example.
      const int i_msg = B->messages_boite()->indice(), i_grille = B->panneau_grille()->indice();
      const auto n = B->racine_hud()->nombre_enfants();
      const std::size_t nm = B->messages_boite()->nombre_enfants();
      const auto* dernier = nm ? dynamic_cast<moteur::Controle*>(B->messages_boite()->enfant(nm - 1)) : nullptr;
      devant = i_msg > i_grille && i_msg == static_cast<int>(n) - 1 && dernier && dernier->visible() &&
               B->panneau_grille()->visible();
    }
    B->fermer_grille();
    if (B->messages_boite()) BaseArriere::_vider(*B->messages_boite());
    ok1 = demandee <= dispo && dans && deux && devant;
    _note("Barre du haut : 5 matières, réputation et 7 produits sur deux lignes, dans l'écran même au-delà de 1000 ; "
          "messages devant la grille",
          ok1,
          moteur::formater("(largeur demandée %d pour %d disponibles, police %d, deux lignes %s, message devant la "
                           "grille %s)",
                           static_cast<int>(demandee), static_cast<int>(dispo), B->taille_haut(), deux, devant));
  }

  // Entrepôt.
  {
    c.batiments["entrepot"] = 1;
    const double cap = c.stock_max("minerai");
    // Kervo and explosives start full while ore has 3 units of room left, so the mine fills the
    // store early and the rest of its output must be counted as lost.
    stocks({{"kervo", c.stock_max("kervo")},
            {"explosifs", c.stock_max("explosifs")},
            {"minerai", cap - 3.0},
            {"rations", 200},
            {"energie", 100},
            {"nourriture", 50}});
    Flux f0 = c.flux;
    _avancer_base(900.0, 5.0);
    const double perdu = _dflux(f0, "perdu", "minerai");
    const double minerai = val(c.ressources, "minerai");
    const std::string mine = c.etat("mine").msg, fonderie = c.etat("fonderie").msg;
    // The loss must exceed half of what the mine yields in 900 s, less the 3 units of room: at 0.1
    // per second, 45 - 3 = 42. A full store must not raise an alert either, which the two empty
    // causes check.
    const bool plafond = proche(minerai, cap, 0.001) &&
                         mine == "en veille : stock plein (minerai)" && perdu > 0.5 * c.filet("mine") * 900.0 - 3.0 &&
                         fonderie == "en veille : stock plein (kervo)" && c.conseil("fonderie").cause.empty() &&
                         c.conseil("mine").cause.empty() && BaseArriere::couleur_etat(fonderie) == ThemeJeu::ORANGE;
    B->choisir("mine");
    B->_maj();
    co_await _image();
    co_await capture("eco1_entrepot_plein");
    // The ore stands at the old ceiling, so what the mine extracts from here on shows that the new
    // level has made room.
    c.batiments["entrepot"] = 2;
    const double cap2 = c.stock_max("minerai");
    Flux f1 = c.flux;
    _avancer_base(30.0, 5.0);
    const double extrait = _dflux(f1, "extrait", "minerai");
    const bool reprend = extrait > 0.9 * c.filet("mine") * 30.0 && _dflux(f1, "perdu", "minerai") <= 0.0 &&
                         c.etat("mine").msg.find("plein") == std::string::npos;
    const bool niveau2 = proche(cap2, 2.0 * cap, 0.01);
    c.batiments["entrepot"] = batiments0.count("entrepot") ? batiments0.at("entrepot") : 0;
    _note("Entrepôt : la production des gisements de l'arrière est plafonnée (surplus perdu, « en veille » sans fausse "
          "alerte), plus grand au niveau 2",
          plafond && niveau2 && reprend,
          moteur::formater("(minerai %s / %s, %s perdus, mine « %s », fonderie « %s » ; niveau 2 : capacité %d, la mine "
                           "extrait de nouveau %s)",
                           Campagne::nombre(minerai), Campagne::nombre(cap),
                           Campagne::nombre(perdu), mine, fonderie, static_cast<int>(cap2), reprend));
    B->choisir("");
  }

  // Rareté des terres rares.
  {
    stocks({{"rations", 300}, {"energie", 200}, {"kervo", 100}});
    for (const std::string& b : Campagne::ORDRE_BATIMENTS) c.batiments[b] = 3;
    Flux f0 = c.flux;
    _avancer_base(3600.0, 5.0);
    const double stock = val(c.ressources, "terres_rares");
    const double extrait = _dflux(f0, "extrait", "terres_rares");
    const double produit = _dflux(f0, "produit", "terres_rares");
    // An hour of measurement could miss a source that stood idle, so the tables of deposits and
    // factories are searched as well.
    bool source = false;
    for (const auto& [g, m] : Campagne::GISEMENTS_BASE) source = source || m == "terres_rares";
    for (const auto& [u, f] : Campagne::USINES)
      for (const auto& [r, q] : f.sorties) source = source || r == "terres_rares";
    const std::string elec = c.etat("electronique").msg;
    // Ore extracted above 0 shows that the hour was really played; without it, the zeros for rare
    // earths would prove nothing.
    const bool ok = stock <= 0.0 && extrait <= 0.0 && produit <= 0.0 && !source &&
                    _dflux(f0, "extrait", "minerai") > 0.0 && elec == "arrêtée : pas de terres rares";
    c.batiments = batiments0;
    _note("Rareté : aucune terre rare produite à l'arrière (une heure de base, bâtiments au niveau 3)", ok,
          moteur::formater("(terres rares %s, extraites %s, aucune source %s, électronique « %s »)",
                           Campagne::nombre(stock), Campagne::nombre(extrait), !source, elec));
  }

  // Chaînes d'usines : chacune en marche avec ses entrées, arrêtée quand une manque.
  {
    plein_effectif();
    std::vector<std::string> marche, arrets;
    bool ok_marche = true, ok_arrets = true;
    for (const std::string& u : Campagne::ORDRE_USINES) {
      const FicheUsine& f = Campagne::USINES.at(u);
      // Cycles expected over the 10 s advanced below: a rate of 0.05 at level 2 gives 1 cycle, and
      // an output of 3 per cycle then gives 3 units.
      const double cycles = f.cadence * c.niveau(u) * 10.0;
      // Gives 100 of each input except the one named in sans, which gets 0. The inputs are written
      // after rations and energy, so an input of the same name replaces those defaults. The power
      // plant starts without energy, the others with 200.
      auto base_stocks = [&](const std::string& sans) {
        std::map<std::string, double> s = {{"rations", 300}, {"energie", u == "centrale" ? 0.0 : 200.0}};
        for (const auto& [r, q] : f.entrees) s[r] = r == sans ? 0.0 : 100.0;
        return s;
      };
      stocks(base_stocks(""));
      Flux f0 = c.flux;
      _avancer_base(10.0, 1.0);
      bool ok = c.etat(u).msg == "en marche";
      std::string sorties;
      for (const auto& [r, q] : f.sorties) {
        double attendu = cycles * q;
        // Solar energy comes on top of the cycles, so it is added to what is expected here. The
        // test with a missing input subtracts it for the same reason, since it flows even when the
        // cycles stop.
        if (r == "energie") attendu += f.solaire * c.niveau(u) * 10.0;
        const double fait = _dusine(f0, u, "out", r);
        // The fixed 0.001 keeps some tolerance when the expected amount is 0; for 3 units the
        // margin is 0.031.
        ok = ok && proche(fait, attendu, 0.01 * attendu + 0.001);
        sorties += " +" + Campagne::nombre(fait) + " " + r;
      }
      for (const auto& [r, q] : f.entrees) {
        const double attendu = cycles * q;
        ok = ok && proche(_dusine(f0, u, "in", r), attendu, 0.01 * attendu + 0.001);
      }
      marche.push_back(u + sorties + (ok ? "" : " (" + c.etat(u).msg + ")"));
      ok_marche = ok_marche && ok;
      for (const auto& [r, q] : f.entrees) {
        stocks(base_stocks(r));
        // A fresh copy for each missing input; with the earlier one, the output of the run with
        // everything supplied would be counted too.
        Flux f1 = c.flux;
        _avancer_base(10.0, 1.0);
        double hors_soleil = 0.0;
        for (const auto& [s, qs] : f.sorties) {
          double fait = _dusine(f1, u, "out", s);
          if (s == "energie") fait -= f.solaire * c.niveau(u) * 10.0;
          hors_soleil = std::max(hors_soleil, fait);
        }
        // The message of the power plant names carburant as a second missing source, hence its
        // special ending. For terres_rares missing at electronique the text is "arrêtée : pas de
        // terres rares".
        const std::string attendu = "arrêtée : pas " + Campagne::de(r) + (u == "centrale" ? " ni de carburant" : "");
        const std::string vu = c.etat(u).msg;
        const bool ok_r = hors_soleil <= 0.001 && vu == attendu;
        arrets.push_back(moteur::formater("%s « %s »%s", u, vu, ok_r ? "" : " ÉCHEC"));
        ok_arrets = ok_arrets && ok_r;
      }
    }
    // Rare earths are left out of this mix, so the electronics factory stops while the foundry
    // runs. The capture here and the chain panel of the next block both rely on that contrast.
    stocks({{"minerai", 100},
            {"petrole", 100},
            {"nourriture", 100},
            {"kervo", 150},
            {"explosifs", 20},
            {"rations", 200},
            {"energie", 150},
            {"composants", 30},
            {"carburant", 120},
            {"munitions", 140}});
    _avancer_base(2.0, 1.0);
    B->choisir("electronique");
    B->_maj();
    co_await _image();
    co_await capture("eco1_usine_arretee_faute_d_entree");
    _note("Chaque chaîne d'usine produit quand ses entrées sont là (au rythme prévu)", ok_marche,
          "(" + joindre(marche, ", ") + ")");
    _note("Une usine s'arrête quand une entrée manque, avec le bon message", ok_arrets, "(" + joindre(arrets, ", ") + ")");
  }

  // Panneau de la chaîne des usines.
  bool ok_chaine = false;
  {
    B->choisir("");
    B->ouvrir_chaine();
    co_await _image();
    co_await _image();
    if (B->panneau_chaine() && B->racine_hud()) {
      auto etat_chaine = [&B](const std::string& k) -> std::string {
        auto it = B->etats_chaine().find(k);
        return it != B->etats_chaine().end() && it->second ? it->second->texte() : "";
      };
      const moteur::Rect2D r = B->panneau_chaine()->rect();
      const glm::vec2 t = B->racine_hud()->taille();
      const bool dedans = r.position.x >= 0 && r.position.y >= 0 && r.fin().x <= t.x && r.fin().y <= t.y;
      // The panel must hold one state per factory plus 3 more, so adding another kind of entry
      // changes this sum. The result is not noted here: it counts in the energy control below, and
      // stays false when the panel is missing.
      ok_chaine = B->panneau_chaine()->visible() && B->etats_chaine().size() == Campagne::ORDRE_USINES.size() + 3 &&
                  etat_chaine("electronique").find("arrêtée : pas de terres rares") != std::string::npos &&
                  etat_chaine("fonderie").find("en marche") != std::string::npos && dedans;
    }
    co_await capture("eco1_usines_et_chaine");
    B->fermer_chaine();
  }

  // Énergie.
  {
    const FicheUsine& f = Campagne::USINES.at("fonderie");
    // Kervo expected in 20 s at the current level: a rate of 0.05, level 1 and 2 units per cycle
    // give 2. It stays 0 if the foundry has no kervo among its outputs.
    double kervo_nominal = 0.0;
    for (const auto& [r, q] : f.sorties)
      if (r == "kervo") kervo_nominal = f.cadence * c.niveau("fonderie") * 20.0 * q;
    // Oil and fuel are not listed, and the check counts on their being absent: the power plant has
    // to report that it has neither.
    stocks({{"minerai", 200}, {"rations", 200}, {"energie", 0}});
    Flux f0 = c.flux;
    _avancer_base(20.0, 1.0);
    const double sans = _dusine(f0, "fonderie", "out", "kervo");
    const std::string etat_sans = c.etat("fonderie").msg;
    const std::string centrale = c.etat("centrale").msg;
    // Slowed means between two limits and not stopped: with a nominal of 10 and a factor of 0.5,
    // for example, from 4.99 to just under 9.5. rfind at position 0 tests only the beginning of
    // the message, since more text may follow.
    const bool ralentie = sans < 0.95 * kervo_nominal && sans >= Campagne::RALENTI_SANS_ENERGIE * kervo_nominal - 0.01 &&
                          etat_sans.rfind("ralentie : manque d'énergie", 0) == 0 &&
                          centrale == "arrêtée : pas de pétrole ni de carburant";
    // Energy starts at 0 again; oil is the only difference from the first run, so the return to
    // the full rate is due to it.
    stocks({{"minerai", 200}, {"rations", 200}, {"energie", 0}, {"petrole", 100}});
    Flux f1 = c.flux;
    _avancer_base(20.0, 1.0);
    const double avec = _dusine(f1, "fonderie", "out", "kervo");
    const bool pleine = proche(avec, kervo_nominal, 0.02 * kervo_nominal) && c.etat("fonderie").msg == "en marche";
    _note("Sans énergie, les usines ralentissent (et repartent quand la centrale a du pétrole)",
          ralentie && pleine && ok_chaine,
          moteur::formater("(fonderie sans énergie %s kervo sur %s prévus « %s », avec énergie %s ; panneau de la chaîne "
                           "%s)",
                           Campagne::nombre(sans), Campagne::nombre(kervo_nominal),
                           pleine ? std::string("ralentie") : c.etat("fonderie").msg, Campagne::nombre(avec), ok_chaine));
    (void)etat_sans;
  }

  // Entretien et disette.
  {
    // At full strength the population has no room to grow, so the headcount used for the expected
    // amount holds over the 100 s.
    plein_effectif();
    stocks({{"rations", 100}, {"energie", 100}});
    const int n = static_cast<int>(c.hommes);
    Flux f0 = c.flux;
    _avancer_base(100.0, 1.0);
    const double faites = _dusine(f0, "intendance", "out", "rations");
    // The intendance makes rations while the men eat, so its output is added back: 100 at the
    // start, 97 left and 2 made means 5 eaten.
    const double mangees = 100.0 - val(c.ressources, "rations") + faites;
    const double attendu = c.hommes * Campagne::RATIONS_HOMME * 100.0;
    const bool mange = proche(mangees, attendu, 0.01) && proche(_dflux(f0, "mange", ""), attendu, 0.01);
    // Looks for a reserve unit more than 20 points under the training ceiling, so that its
    // experience can still rise. Failing that, the first of the reserve is taken and its
    // experience lowered below. An empty reserve leaves the four results false, and the control
    // fails.
    FicheUnite* u = nullptr;
    const auto res = c.reserve();
    for (FicheUnite* r : res)
      if (r->xp < Campagne::XP_PLAFOND_ENTRAINEMENT - 20.0) {
        u = r;
        break;
      }
    if (!u && !res.empty()) u = res.front();
    bool disette = false, xp_fige = false, pop_figee = false, reprise = false;
    if (u) {
      // The id is kept and the unit looked up again after each advance, since the pointer might
      // not stay valid once the base has moved on.
      const int id = u->id;
      u->xp = std::min(u->xp, 20.0);
      // Kept under capacity on purpose: with a full population, a headcount that does not move
      // would say nothing about famine.
      c.hommes = c.capacite_hommes() - 10;
      stocks({{"rations", 0}, {"energie", 100}});
      const double xp_a = u->xp, pop_a = c.hommes;
      _avancer_base(50.0, 1.0);
      FicheUnite* v = c.unite(id);
      disette = c.disette;
      xp_fige = v && proche(v->xp, xp_a, 0.001);
      pop_figee = proche(c.hommes, pop_a, 0.001);
      stocks({{"rations", 100}, {"energie", 100}});
      const double xp_b = v ? v->xp : 0.0, pop_b = c.hommes;
      _avancer_base(20.0, 1.0);
      v = c.unite(id);
      reprise = !c.disette && v && v->xp > xp_b && c.hommes > pop_b;
    }
    _note("Entretien : chaque homme mange des rations ; disette = pas d'entraînement, pas de croissance de la population",
          mange && disette && xp_fige && pop_figee && reprise,
          moteur::formater("(%d hommes : %s rations mangées en 100 s, attendu %s ; disette %s : expérience figée %s, "
                           "population figée %s ; reprise avec des rations %s)",
                           n, Campagne::nombre(mangees), Campagne::nombre(attendu), disette, xp_fige, pop_figee, reprise));
  }

  // Char Bastion.
  {
    c.ressources = stocks0;
    c.batiments = batiments0;
    c.ressources["kervo"] = 300;
    c.ressources["composants"] = 50;
    B->choisir("atelier");
    co_await _image();
    c.accel = 0.0;
    const std::size_t file0 = c.production.size();
    const double k0 = c.ressources["kervo"], co0 = c.ressources["composants"];
    auto it = B->boutons_production().find("bastion");
    // Goes through the button on screen, so that the click, the queue and the payment are tested
    // together. A missing button leaves the queue unchanged and en_file false.
    if (it != B->boutons_production().end() && it->second) co_await _clic_bouton(*it->second);
    double cout_k = 0.0, cout_c = 0.0;
    for (const auto& [r, q] : c.cout_vehicule("bastion")) {
      if (r == "kervo") cout_k = q;
      if (r == "composants") cout_c = q;
    }
    const bool en_file = c.production.size() == file0 + 1 && c.production.back().type == "bastion";
    const double k1 = c.ressources["kervo"], co1 = c.ressources["composants"];
    // Both costs must be above 0. Otherwise a cost list without one of the two materials would
    // leave its stock unchanged, match a cost of 0 and pass.
    const bool paye = cout_k > 0.0 && cout_c > 0.0 && proche(k0 - k1, cout_k, 0.001) && proche(co0 - co1, cout_c, 0.001);
    // Leaves 5 fewer than the cost, which is the figure expected in the refusal: at a cost of 12,
    // 7 remain and 5 are missing.
    c.ressources["composants"] = cout_c - 5.0;
    B->_maj();
    co_await _image();
    const std::size_t file1 = c.production.size();
    const std::string refus = c.refus_produire("bastion");
    it = B->boutons_production().find("bastion");
    const bool grise = it != B->boutons_production().end() && it->second && it->second->desactive();
    const bool ok = en_file && paye && refus == "il manque 5 composants" && grise && c.production.size() == file1;
    _note("Fabriquer un char (Bastion) consomme kervo + composants ; refusé s'il manque des composants", ok,
          moteur::formater("(kervo %d → %d, composants %d → %d, en file %s ; refus « %s », bouton grisé %s)",
                           static_cast<int>(k0), static_cast<int>(k1), static_cast<int>(co0), static_cast<int>(co1),
                           en_file, refus, grise));
    c.production = production0;
  }

  // La migration d'une ancienne sauvegarde, puis la base rendue telle qu'elle était.
  co_await _migration();
  // The migration waited for an image, during which the campaign or the screen may have gone, so
  // this test has to come before c and B are used again.
  if (_perdu(!C, !B)) co_return;
  // The whole base is put back only here, so that it also replaces what the migration reloaded,
  // which was the state left by the blocks above.
  c.remettre_base(base0);
  c.accel = 1.0;
  c.avancer(0.5);
  B->choisir("");
  B->_maj_batiments(true);
  B->_maj();
}

// Loads an old save in place of the current base, checks the conversion, writes it back, tries a
// damaged file, then reloads the base saved at the start. The campaign's file name is swapped in
// between, so these trials do not overwrite the save of the base itself.
moteur::Tache<> RobotEssai::_migration() {
  if (!C) {
    _note("Migration d'une ancienne sauvegarde (matériaux → kervo, nourriture → rations, nouveaux bâtiments) sans planter",
          false, "(pas de service Campagne)");
    co_return;
  }
  Campagne& c = *C;
  const std::string fichier0 = c.fichier;
  // Must come before the name changes: the last call to charger reads this save to bring the base
  // back.
  c.sauvegarder();
  const std::string chemin = moteur::Fichiers::chemin_utilisateur("migration_essai.json");
  // The data holds materiaux and nourriture but no kervo, rations or terres_rares, and no mine,
  // entrepot or intendance, so the conversion has to supply all of these.
  moteur::Json v1 = {
      {"version", 1},
      {"horodatage", moteur::Horloges::unix()},
      {"temps_base", 1234.0},
      {"ressources",
       {{"materiaux", 777.0}, {"munitions", 300.0}, {"carburant", 280.0}, {"energie", 90.0}, {"nourriture", 210.0}}},
      {"hommes", 31.0},
      {"batiments",
       {{"centrale", 2},
        {"usine", 1},
        {"raffinerie", 1},
        {"ferme", 2},
        {"caserne", 1},
        {"atelier", 2},
        {"entrainement", 1},
        {"recherche", 0}}},
      {"chantier", moteur::Json::array({{{"batiment", "ferme"}, {"niveau", 3}, {"t", 20.0}, {"total", 30.0}}})},
      {"production",
       moteur::Json::array({{{"genre", "vehicule"}, {"type", "furet"}, {"id", 0}, {"t", 5.0}, {"total", 20.0}}})},
      {"recherche", moteur::Json::object()},
      {"technologies", moteur::Json::array({"blindage"})},
      {"unites", moteur::Json::array({{{"id", 1}, {"type", "bastion"}, {"xp", 80.0}, {"etat", "pret"}},
                                      {{"id", 2}, {"type", "furet"}, {"xp", 10.0}, {"etat", "epave"}}})},
      {"grille",
       {{"legeres", {0, 0, 0}}, {"lourdes", {1, 0, 0}}, {"appui", {0, 0, 0, 0}}, {"aeriens", {0, 0}}}},
      {"perdus",
       {{"legeres", moteur::Json::array()},
        {"lourdes", moteur::Json::array()},
        {"appui", moteur::Json::array()},
        {"aeriens", moteur::Json::array()}}},
      {"prochain_id", 3},
      {"expedition", moteur::Json::object()},
      {"dernier_bilan", moteur::Json::object()},
      {"journal", moteur::Json::array({"ancienne base"})},
      {"lingots_test", 321},
  };
  c.fichier = "migration_essai.json";
  bool relue = moteur::Fichiers::ecrire(chemin, moteur::json_ecrire_trie(v1)) && c.charger();
  auto depart = [](const std::string& r) { return val(Campagne::STOCKS_DEPART, r); };
  // Expects 1, the id of the bastion placed first in the heavy line; -1 stands for a line that is
  // missing or empty.
  auto grille0 = [&c]() {
    auto it = c.grille.find("lourdes");
    return it != c.grille.end() && !it->second.empty() ? it->second[0] : -1;
  };
  const FicheUnite* u2 = c.unite(2);
  // An old stock counts when it is above the starting one, and kervo is also capped by the store:
  // with a start of 200 and room for 600, 777 becomes 600. The wreck must stay a wreck, and the
  // building site and the production in progress must both survive.
  const bool convertie =
      relue && c.migree &&
      proche(val(c.ressources, "kervo"), std::min(std::max(777.0, depart("kervo")), c.stock_max("kervo")), 0.01) &&
      proche(val(c.ressources, "rations"), std::max(210.0, depart("rations")), 0.01) &&
      proche(val(c.ressources, "munitions"), std::max(300.0, depart("munitions")), 0.01) &&
      proche(val(c.ressources, "terres_rares"), depart("terres_rares"), 0.01) &&
      c.nb_moiss() == static_cast<int>(Campagne::MOISSONNEUSES_DEPART.size()) && c.niveau("intendance") == 2 &&
      c.niveau("ferme") == 2 && c.niveau("mine") == 1 && c.niveau("entrepot") == 1 && c.niveau("centrale") == 2 &&
      c.unites.size() == 2 && u2 && u2->etat == "epave" && c.lingots_test == 321 && c.a_techno("blindage") &&
      grille0() == 1 && c.chantier.size() == 1 && c.production.size() == 1;
  int version = 0;
  bool sans_materiaux = false;
  // The file is read back as raw JSON and not through charger, which could convert an old content
  // again and hide a save that still held materiaux.
  if (relue && c.sauvegarder())
    if (auto t = moteur::Fichiers::lire(chemin)) {
      const moteur::Json j = moteur::json_lire(*t);
      if (j.is_object()) {
        version = j.value("version", 0);
        const auto& r = j.contains("ressources") ? j["ressources"] : moteur::Json();
        sans_materiaux = r.is_object() && r.contains("terres_rares") && !r.contains("materiaux");
      }
    }
  const bool reecrite = version == Campagne::VERSION && sans_materiaux;
  const bool abime_ecrit = moteur::Fichiers::ecrire(chemin, "{ceci n'est pas du json");
  // Here a failed load is the success. The write is checked first, because otherwise the file on
  // disk might still be the valid one saved just before.
  const bool refuse = abime_ecrit && !c.charger();
  moteur::Fichiers::supprimer(chemin);
  // Le robot range derrière lui : les copies mises de côté par ces chargements (original de la
  // conversion, fichier abîmé refusé) sont les siennes.
  const std::string dossier = moteur::Fichiers::dossier_utilisateur();
  for (const std::string& nom : moteur::Fichiers::lister(dossier))
    if (nom.rfind("migration_essai.json.", 0) == 0) moteur::Fichiers::supprimer(dossier + "/" + nom);
  c.fichier = fichier0;
  // The usual name has to be back before this call, or it would look for the test file that has
  // just been deleted.
  const bool rechargee = c.charger();
  _note("Migration d'une ancienne sauvegarde (matériaux → kervo, nourriture → rations, nouveaux bâtiments) sans planter",
        relue && convertie && reecrite && refuse && rechargee,
        moteur::formater("(relue %s, convertie %s, réécrite en version %d %s, fichier abîmé refusé %s, base d'essai "
                         "rechargée %s)",
                         relue, convertie, version, sans_materiaux, refuse, rechargee));
  co_await _image();
}

}  // namespace jeu
