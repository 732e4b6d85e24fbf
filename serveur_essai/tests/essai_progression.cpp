// La progression, les scores et les menaces en mémoire : arbres et états des nœuds, prérequis et coûts,
// doctrines et emplacements, paliers IV-V ouverts par la phase d'une campagne et repris à sa fin,
// scores et rangs, récompenses versées une fois ; complexe, renseignement, frappes résolues après leur
// vol, trêve, plancher, remise en état, fenêtre du jour, menaces de Kostrava.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "serveur_essai/domaines.h"
#include "serveur_essai/tests/banc.h"

using namespace essai_serveur;
using serveur::CampagneEnCours;
using serveur::Inscrit;

namespace {
// La campagne telle que son domaine la dirait par les crochets du serveur.
struct FausseCampagne {
  CampagneEnCours k{"essai", "Campagne d'essai", 1, 0, "Déploiement", 0.0};
  std::vector<Inscrit> inscrits;
  // The hooks keep a pointer to this object, so it must stay in place while requests are made. In
  // return, a change to the campaign or to the registrations takes effect at the next request,
  // with no need to connect again.
  void brancher(serveur::Serveur& s) {
    s.campagne.campagnes = [this](SQLite::Database&, double) { return std::vector<CampagneEnCours>{k}; };
    s.campagne.inscrits = [this](SQLite::Database&, const CampagneEnCours& c) {
      // Asking about another cycle gives an empty list. Tests can therefore raise the cycle number
      // alone and see the registrations of the old cycle disappear from the server's view.
      return c.id == k.id && c.cycle == k.cycle ? inscrits : std::vector<Inscrit>{};
    };
    s.campagne.inscrits_apres = [this](SQLite::Database&, const CampagneEnCours& c, std::int64_t apres, std::size_t n) {
      std::vector<Inscrit> v;
      if (c.id != k.id || c.cycle != k.cycle) return v;
      for (const Inscrit& i : inscrits)
        if (i.compte > apres) v.push_back(i);
      // The list is in no set order, because tests remove and append registrations. It must be
      // sorted before it is cut: with accounts 3, 1, 2 and a page of one after account 1, cutting
      // first would return 3, and a caller that continues from there would miss 2.
      std::sort(v.begin(), v.end(), [](const Inscrit& a, const Inscrit& b) { return a.compte < b.compte; });
      if (v.size() > n) v.resize(n);
      return v;
    };
    s.campagne.inscription = [this](SQLite::Database&, const CampagneEnCours& c, std::int64_t compte) {
      std::optional<Inscrit> r;
      if (c.id == k.id && c.cycle == k.cycle)
        for (const Inscrit& i : inscrits)
          if (i.compte == compte && !r) r = i;
      // Empty when the account is not registered or the cycle is another one. If an account
      // appears twice in the list, the first entry is the one returned.
      return r;
    };
  }
  // `t` : l'heure du serveur où commence la phase (l'Escalade date les menaces de Kostrava).
  void phase(int p, double t = 0.0) {
    // Indexed directly by the phase, so the value must be 0, 1 or 2.
    static const char* noms[] = {"Déploiement", "Escalade", "Décision"};
    k.phase = p;
    k.phase_nom = noms[p];
    // Only the Escalade sets this time. Going to the Décision keeps it, while a call with phase 1
    // and no time sets it to 0.
    if (p == 1) k.escalade = t;
  }
};

// Un joueur du banc : son jeton, son numéro de compte, ses écritures à référence.
struct Joueur {
  Banc& b;
  std::string jeton;
  std::int64_t compte = 0;
  int refs = 0;
  Joueur(Banc& banc, const std::string& nom, const std::string& carriere) : b(banc), jeton(banc.creer(nom)) {
    // The server writes an account as one letter followed by its number, so the first character is
    // dropped before conversion. The number is needed to build registrations and to query the
    // database directly.
    const std::string id = b.appel("GET", "/v1/compte", Json(), jeton).corps["compte"]["id"];
    compte = std::stoll(id.substr(1));
    if (!carriere.empty()) {
      EXPECT_EQ(ecrire("/v1/carriere/choisir", {{"carriere", carriere}}).statut, 200);
    }
  }
  serveur::Reponse ecrire(const std::string& chemin, Json corps) {
    // The account number in the reference keeps two players of the same bench apart. A caller that
    // gives its own "ref" keeps it, which is how replays are tested.
    if (!corps.contains("ref")) corps["ref"] = "ref-compte-" + std::to_string(compte) + "-" + std::to_string(++refs);
    return b.appel("POST", chemin, corps, jeton);
  }
  Json lire(const std::string& chemin) { return b.appel("GET", chemin, Json(), jeton).corps; }
  void crediter(std::int64_t montant, std::int64_t xp = 0) {
    ASSERT_EQ(b.appel("POST", "/v1/essai/credits", {{"montant", montant}, {"xp", xp}}, jeton).statut, 200);
  }
  // Des marchandises au dépôt, achetées à l'État et livrées (bloquées à la revente).
  void deposer(const std::string& r, int lots) {
    // A real purchase: the account needs a career and enough Credits. A test that checks a price
    // must read the balance after this call, not before.
    ASSERT_EQ(ecrire("/v1/marche/etat", {{"ressource", r}, {"lots", lots}}).statut, 200);
    // The bench clock moves 600 s, the delay of a State delivery, and it moves for every player.
    // Flights, truces and deadlines already under way advance with it.
    b.horloge.passer(600);
  }
  std::int64_t credits() { return lire("/v1/carriere")["credits"]; }
  // Reads the progression again on each call, so the state returned follows the latest unlock or
  // phase change. An unknown node gives a null value.
  Json noeud(const std::string& id) {
    const Json p = lire("/v1/progression");
    for (const Json& a : p["arbres"])
      for (const Json& n : a["noeuds"])
        if (n["id"] == id) return n;
    return Json();
  }
  // The three 100.0 describe a full company, worth 700 management points in the scores test. Tests
  // that need a weaker one change the fields afterwards.
  Inscrit inscrit(const std::string& coalition, double t) { return {compte, coalition, t, 100.0, 100.0, 100.0}; }
};

Json site(const Json& menaces, const std::string& id) {
  for (const Json& s : menaces["complexe"]["sites"])
    if (s["id"] == id) return s;
  return Json();
}
Json defense(const Json& menaces, const std::string& id) {
  for (const Json& d : menaces["complexe"]["defenses"])
    if (d["id"] == id) return d;
  return Json();
}
}  // namespace

TEST(ServeurProgression, CinqArbresPaliersPrerequisEtCouts) {
  Banc b;
  Joueur j(b, "prog1", "combattant");
  Json p = j.lire("/v1/progression");
  EXPECT_EQ(p["grade"], 1);
  EXPECT_EQ(p["grades"].size(), 5u);
  EXPECT_EQ(p["grades"][0], Json({{"nom", "Lieutenant"}, {"atteint", true}}));
  EXPECT_EQ(p["phase"], -1);
  EXPECT_FALSE(p.contains("campagne"));
  EXPECT_EQ(p["effets"], Json::object()) << "un compte sans déblocage n'envoie aucun effet neutre";
  EXPECT_EQ(p["depot"]["kervo"], Json({{"unites", 0}, {"bloque", 0}}));
  std::vector<std::string> noms;
  std::size_t total = 0;
  for (const Json& a : p["arbres"]) {
    noms.push_back(a["nom"]);
    for (const Json& n : a["noeuds"]) {
      ++total;
      // Without a campaign no node of tier IV or V can be open, so each must be locked and give
      // its own tier as the reason.
      if (n["palier"] >= 4) {
        EXPECT_EQ(n["etat"], "verrouille") << n["id"];
        EXPECT_EQ(n["raison"].get<std::string>().rfind(n["palier"] == 4 ? "palier IV : " : "palier V : ", 0), 0u);
      }
    }
  }
  EXPECT_EQ(noms, (std::vector<std::string>{"Véhicules", "Joueur", "Bâtiments", "Technologies", "Armement"}));
  // A range and not an exact count: a node can be added or removed without touching this test, as
  // long as the trees keep a reasonable size.
  EXPECT_GE(total, 25u);
  EXPECT_LE(total, 40u);
  Json cage = j.noeud("veh_cage");
  EXPECT_EQ(cage["etat"], "disponible");
  EXPECT_EQ(cage["effet"], "dégâts des drones subis par les blindés ×0,6");
  EXPECT_EQ(cage["matieres"], Json({{"kervo", 30}}));
  EXPECT_TRUE(j.noeud("veh_filet")["matieres"].is_null());
  EXPECT_EQ(j.noeud("veh_thermique")["raison"], "prérequis : Optiques stabilisées");
  EXPECT_EQ(j.lire("/v1/scores")["campagnes"], Json::array()) << "aucune campagne branchée";

  // Les refus : rien n'est pris.
  j.crediter(-170);  // 30 Crédits
  struct Cas {
    std::string noeud;
    int statut;
    std::string message;
  };
  for (const Cas& c :
       {Cas{"veh_thermique", 409, "prérequis manquant : Optiques stabilisées"},
        Cas{"doc_drones", 409, "palier IV fermé : ouvert à la phase Escalade d'une campagne où vous êtes inscrit"},
        Cas{"veh_fusee", 404, "nœud inconnu : veh_fusee"}, Cas{"veh_cage", 409, "Crédits insuffisants (30 pour 40)"}}) {
    // The order of the checks shows here. doc_drones costs 150 and the account has 30 Credits, yet
    // the phase is the reason given. veh_cage lacks both Credits and kervo, and Credits are named
    // first.
    const auto r = j.ecrire("/v1/progression/debloquer", {{"noeud", c.noeud}});
    EXPECT_EQ(r.statut, c.statut) << c.noeud;
    EXPECT_EQ(message(r), c.message);
  }
  EXPECT_EQ(j.credits(), 30);

  // Un déblocage renvoyé sous sa référence n'est payé qu'une fois.
  const Json filet = {{"noeud", "veh_filet"}, {"ref", "filet-une-fois"}};
  const auto une = j.ecrire("/v1/progression/debloquer", filet);
  ASSERT_EQ(une.statut, 200) << message(une);
  // The first unlock used up the last 30 Credits, so running it again could not succeed. The
  // identical answer comes from the reference, while the same node under a new reference gets
  // "déjà débloqué".
  EXPECT_EQ(j.ecrire("/v1/progression/debloquer", filet).corps, une.corps);
  EXPECT_EQ(j.credits(), 0);
  EXPECT_EQ(message(j.ecrire("/v1/progression/debloquer", {{"noeud", "veh_filet"}})), "déjà débloqué");
  EXPECT_EQ(j.noeud("veh_optique")["etat"], "disponible") << "son prérequis est débloqué";

  // Crédits et marchandises du dépôt, les unités bloquées comprises.
  j.crediter(1000);
  EXPECT_EQ(message(j.ecrire("/v1/progression/debloquer", {{"noeud", "veh_cage"}})),
            "marchandises du dépôt insuffisantes (kervo 0 sur 30)");
  j.deposer("kervo", 4);
  EXPECT_EQ(j.lire("/v1/progression")["depot"]["kervo"], Json({{"unites", 40}, {"bloque", 40}}));
  // Read after the delivery, so the cost of the kervo bought from the State does not mix with the
  // 40 Credits of the node.
  const std::int64_t avant = j.credits();
  const auto cage_prise = j.ecrire("/v1/progression/debloquer", {{"noeud", "veh_cage"}});
  ASSERT_EQ(cage_prise.statut, 200) << message(cage_prise);
  EXPECT_EQ(j.credits(), avant - 40);
  p = cage_prise.corps;
  // Forty units arrived, all blocked for resale, and 30 of them paid for the node. The lock
  // applies to selling, not to building.
  EXPECT_EQ(p["depot"]["kervo"]["unites"], 10);
  EXPECT_EQ(p["effets"], Json({{"reperage_vehicules", 0.9}, {"subi_drone_blindes", 0.6}}));

  // « Dépôt agrandi » : la capacité du dépôt du marché passe à 600.
  j.deposer("kervo", 2);
  ASSERT_EQ(j.ecrire("/v1/progression/debloquer", {{"noeud", "bat_depot"}}).statut, 200);
  EXPECT_EQ(j.lire("/v1/marche")["depot_capacite"], 600);
}

TEST(ServeurProgression, DoctrinesSelonLesEmplacementsDuGrade) {
  Banc b;
  Joueur lieutenant(b, "lieut1", "combattant");
  // The grant of 200 Credits pays for this doctrine. Owning it and equipping it are separate: a
  // grade without a slot can unlock it but gets no effect from it.
  ASSERT_EQ(lieutenant.ecrire("/v1/progression/debloquer", {{"noeud", "doc_feu"}}).statut, 200);
  Json p = lieutenant.lire("/v1/progression");
  EXPECT_EQ(p["emplacements"], 0);
  EXPECT_EQ(p["doctrines"], Json::array()) << "sans emplacement, rien ne s'équipe";
  EXPECT_EQ(p["effets"], Json::object()) << "une doctrine non équipée n'agit pas";

  Joueur j(b, "capit1", "combattant");
  // The 400 experience points matter as much as the money: they make the account a Capitaine, the
  // grade that gives the single slot used in the rest of the test.
  j.crediter(1000, 400);
  ASSERT_EQ(j.ecrire("/v1/progression/debloquer", {{"noeud", "doc_feu"}}).statut, 200);
  p = j.ecrire("/v1/progression/debloquer", {{"noeud", "doc_defense"}}).corps;
  EXPECT_EQ(p["grade_nom"], "Capitaine");
  EXPECT_EQ(p["emplacements"], 1);
  EXPECT_EQ(p["doctrines"], Json::array({"doc_feu"})) << "la première s'équipe seule, la seconde non";
  // These are the effects of doc_feu alone. If doc_defense had been equipped too, "subi_blindes"
  // would appear here.
  EXPECT_EQ(p["effets"], Json({{"degats_obus", 1.1}, {"dispersion", 0.9}}));
  EXPECT_EQ(j.noeud("doc_defense")["equipee"], false);

  // Sans référence : la liste entière remplace la précédente.
  const auto choisir = [&](const Json& liste) {
    // No reference is needed, because sending the same list twice leads to the same final state.
    return b.appel("POST", "/v1/progression/doctrines", {{"doctrines", liste}}, j.jeton);
  };
  auto r = choisir(Json::array());
  ASSERT_EQ(r.statut, 200);
  EXPECT_EQ(r.corps["doctrines"], Json::array());
  EXPECT_EQ(r.corps["effets"], Json::object());
  r = choisir({"doc_defense"});
  EXPECT_EQ(r.corps["doctrines"], Json::array({"doc_defense"}));
  EXPECT_EQ(r.corps["effets"], Json({{"subi_blindes", 0.9}}));
  struct Cas {
    // The braces matter: a name inside braces becomes a list of one, while the last case is a bare
    // string and must fail on its shape. The case with doc_feu twice also exceeds the single slot,
    // so its message shows that duplicates are checked before the slots are counted.
    Json liste;
    int statut;
    std::string message;
  };
  for (const Cas& c : {Cas{{"doc_feu", "doc_defense"}, 409, "2 doctrines pour 1 emplacement(s)"},
                       Cas{{"doc_mobilite"}, 409, "doc_mobilite n'est pas une doctrine débloquée"},
                       Cas{{"veh_filet"}, 409, "veh_filet n'est pas une doctrine débloquée"},
                       Cas{{"doc_feu", "doc_feu"}, 400, "doctrine en double : doc_feu"},
                       Cas{"doc_feu", 400, "doctrines : une liste de nœuds"}}) {
    r = choisir(c.liste);
    EXPECT_EQ(r.statut, c.statut) << c.liste;
    EXPECT_EQ(message(r), c.message);
  }
  EXPECT_EQ(j.lire("/v1/progression")["doctrines"], Json::array({"doc_defense"})) << "un refus ne change rien";
}

TEST(ServeurProgression, PaliersIVVOuvertsParLaPhaseEtReprisALaFinDuCycle) {
  Banc b;
  FausseCampagne k;
  k.brancher(*b.srv);
  Joueur j(b, "palier1", "combattant"), dehors(b, "dehors1", "combattant");
  j.crediter(2000, 400);
  dehors.crediter(2000, 400);
  // 20000 s from now. Once 100 s have passed, the tier IV node must report 19900, since its unlock
  // lasts until the end of the campaign.
  k.k.fin = b.horloge.t_mur + 20000.0;
  // One of the two accounts is registered. Both have the same grade and Credits, so any difference
  // between them comes from the registration.
  k.inscrits = {j.inscrit("N", b.horloge.t_mur)};

  EXPECT_EQ(j.noeud("doc_drones")["etat"], "verrouille") << "phase Déploiement";
  k.phase(1);
  Json p = j.lire("/v1/progression");
  EXPECT_EQ(p["campagne"], "Campagne d'essai");
  EXPECT_EQ(p["phase"], 1);
  EXPECT_EQ(p["phase_nom"], "Escalade");
  EXPECT_EQ(j.noeud("doc_drones")["etat"], "disponible");
  EXPECT_EQ(j.noeud("arm_lourd")["raison"],
            "palier V : ouvert à la phase Décision d'une campagne où vous êtes inscrit");
  EXPECT_EQ(dehors.noeud("doc_drones")["etat"], "verrouille") << "ouvert aux seuls inscrits";

  const auto drones = j.ecrire("/v1/progression/debloquer", {{"noeud", "doc_drones"}});
  ASSERT_EQ(drones.statut, 200) << message(drones);
  // The account is a Capitaine with a free slot, so the new doctrine is equipped without being
  // asked for. The end of the cycle must then take away the node and this equipment together.
  EXPECT_EQ(drones.corps["doctrines"], Json::array({"doc_drones"}));
  b.horloge.passer(100);
  EXPECT_EQ(j.noeud("doc_drones")["fin_dans_s"], 19900);
  EXPECT_FALSE(j.noeud("veh_filet").contains("fin_dans_s"));
  ASSERT_EQ(j.ecrire("/v1/progression/debloquer", {{"noeud", "veh_filet"}}).statut, 200);

  // La fin du cycle reprend le palier IV (et sa doctrine) ; le palier I reste.
  serveur::finir_cycle(b.magasin->db(), k.k, k.inscrits, "N", b.horloge.t_mur);
  k.k.cycle = 2;
  k.phase(1);
  // With the registrations cleared, the campaign is back in its Escalade but this player is not
  // part of it, so the node is locked and not merely unowned.
  k.inscrits.clear();
  p = j.lire("/v1/progression");
  EXPECT_EQ(j.noeud("doc_drones")["etat"], "verrouille");
  EXPECT_EQ(j.noeud("veh_filet")["etat"], "debloque");
  EXPECT_EQ(p["doctrines"], Json::array());
  EXPECT_EQ(p["effets"], Json({{"reperage_vehicules", 0.9}}));
  // Inscrit au cycle suivant, il le débloque de nouveau, à son prix.
  k.inscrits = {j.inscrit("N", b.horloge.t_mur)};
  const std::int64_t avant = j.credits();
  ASSERT_EQ(j.ecrire("/v1/progression/debloquer", {{"noeud", "doc_drones"}}).statut, 200);
  EXPECT_EQ(j.credits(), avant - 150);
  // Un déblocage d'un cycle qui n'est plus celui de la campagne ne vaut rien, même sans fin annoncée.
  k.k.cycle = 3;
  k.inscrits = {j.inscrit("N", b.horloge.t_mur)};
  // No end of cycle was run for cycle 2. The unlock stops counting simply because it was recorded
  // for another cycle than the current one. The node is "disponible" and not "verrouille", because
  // the player is registered and the phase is open.
  EXPECT_EQ(j.noeud("doc_drones")["etat"], "disponible");
}

TEST(ServeurScores, LignesRangsTableauxEtFinDeCyclePayeeUneFois) {
  Banc b;
  FausseCampagne k;
  k.brancher(*b.srv);
  Joueur a(b, "score1", "combattant"), c(b, "score2", "industriel"), d(b, "score3", "combattant"),
      dehors(b, "score4", "combattant");
  const double t = b.horloge.t_mur;
  // The registration times are one second apart on purpose, since they decide the order between
  // equal scores.
  k.inscrits = {a.inscrit("N", t), c.inscrit("S", t + 1), d.inscrit("N", t + 2)};
  k.inscrits[0].force = 75.0;
  k.inscrits[0].ravit = 50.5;  // 151,5 → 152 : les moitiés loin de zéro
  k.inscrits[2] = {d.compte, "N", t + 2, 0.0, 0.0, 0.0};
  auto& db = b.magasin->db();
  serveur::noter_stat(db, a.compte, k.k, "secteurs_pris", 2);
  // The statistic adds up, so 2 + 5 makes 7. The score counts at most 5 of them, worth 500 points,
  // while the line shown to the player still gives the real 7.
  serveur::noter_stat(db, a.compte, k.k, "secteurs_pris", 5);  // 7, compté 5
  serveur::noter_stat(db, a.compte, k.k, "marches", 3);
  serveur::noter_stat(db, a.compte, k.k, "batailles_gagnees", 1);
  // One battle won gives 120 points and these losses give 12.5, which must round to 13 for the
  // expected 133.
  serveur::noter_stat(db, a.compte, k.k, "pertes_infligees", 12.5);
  // Une base arrière de 9 niveaux sur 45 : 60 points.
  const Json base = {{"version", 3},
                     {"faction", "arvel"},
                     {"temps_base", 10.0},
                     {"ressources", {{"kervo", 10}}},
                     {"batiments", {{"entrepot", 3}, {"fonderie", 3}, {"atelier", 3}}}};
  // Nine levels out of 45 are a fifth, and the line gives 60 points. The base is sent through the
  // real route because the score reads what the server has stored.
  ASSERT_EQ(b.appel("PUT", "/v1/base", {{"base", base}, {"numero_precedent", 0}, {"id_envoi", "b1"}}, a.jeton).statut,
            200);

  const Json s = a.lire("/v1/scores");
  EXPECT_EQ(s["regles"].size(), 4u);
  ASSERT_EQ(s["campagnes"].size(), 1u);
  const Json e = s["campagnes"][0];
  EXPECT_EQ(e["id"], "essai");
  EXPECT_EQ(e["joueurs"], 3);
  EXPECT_EQ(e["inscrit"], true);
  EXPECT_FALSE(e.contains("precedente"));
  const Json moi = e["moi"];
  // R = 500 + 150 ; C = 120 + 13 ; G = 300 + 152 + 60 ; général = round(1295 / 3).
  EXPECT_EQ(moi["r"], 650);
  EXPECT_EQ(moi["c"], 133);
  EXPECT_EQ(moi["g"], 512);
  EXPECT_EQ(moi["general"], 432);
  EXPECT_EQ(moi["lignes"]["R"][0], Json({{"nom", "secteurs pris"}, {"valeur", 7}, {"sur", 5}, {"points", 500}}));
  EXPECT_EQ(moi["lignes"]["G"][2], Json({{"nom", "base arrière"}, {"valeur", 9}, {"sur", 45}, {"points", 60}}));
  EXPECT_EQ(moi["rang"], 1);
  // c : rien fait mais une compagnie pleine (700 en gestion) ; d : rien du tout, à égalité avec personne.
  EXPECT_EQ(moi["rangs"], Json({{"r", 1}, {"c", 1}, {"g", 2}, {"general", 1}}));
  const Json gestion = e["tableaux"]["g"];
  ASSERT_EQ(gestion.size(), 3u);
  EXPECT_EQ(gestion[0], Json({{"rang", 1}, {"nom", "score2"}, {"score", 700}, {"carriere", "industriel"}}));
  EXPECT_EQ(gestion[2]["nom"], "score3");
  // À égalité (0 en Rapidité), le plus ancien inscrit d'abord.
  EXPECT_EQ(e["tableaux"]["r"][1]["nom"], "score2");
  EXPECT_EQ(e["tableaux"]["r"][2]["nom"], "score3");
  const Json hors = dehors.lire("/v1/scores")["campagnes"][0];
  EXPECT_EQ(hors["inscrit"], false);
  EXPECT_FALSE(hors.contains("moi"));

  // La fin du cycle : récompenses une fois, même rejouée ; titre au premier des vainqueurs.
  const Json k0 = a.lire("/v1/carriere");
  serveur::finir_cycle(db, k.k, k.inscrits, "N", t);
  // The same call with the same arguments. If the payment were not guarded, the experience and
  // Credits below would rise by 600 and the title could appear twice.
  serveur::finir_cycle(db, k.k, k.inscrits, "N", t);
  const Json k1 = a.lire("/v1/carriere");
  EXPECT_EQ(k1["campagnes_finies"], k0["campagnes_finies"].get<int>() + 1);
  EXPECT_EQ(k1["xp"], k0["xp"].get<int>() + 300);
  EXPECT_EQ(k1["credits"], k0["credits"].get<int>() + 300);
  EXPECT_EQ(k1["primes"], 300);
  EXPECT_EQ(k1["titres"], Json::array({"Vainqueur : campagne d'essai, cycle 1"}));
  // This player is in the losing coalition and still gets a smaller share. The account of score3
  // is on the winning side without being its first, so it gets no title.
  const Json perdant = c.lire("/v1/carriere");
  EXPECT_EQ(perdant["xp"], 200);
  EXPECT_EQ(perdant["primes"], 100);
  EXPECT_EQ(perdant["titres"], Json::array());
  EXPECT_EQ(d.lire("/v1/carriere")["titres"], Json::array());
  EXPECT_EQ(dehors.lire("/v1/carriere")["campagnes_finies"], 0);

  k.k.cycle = 2;
  k.inscrits.clear();
  const Json suivante = a.lire("/v1/scores")["campagnes"][0];
  EXPECT_EQ(suivante["joueurs"], 0);
  // The old ranking stays readable after the registrations are cleared, so it was stored when the
  // cycle ended. The order follows the general scores 432, 233 and 0, and the coalition code "N"
  // is shown as "Nord".
  EXPECT_EQ(suivante["precedente"],
            Json({{"cycle", 1},
                  {"vainqueur", "Nord"},
                  {"classement", Json::array({{{"nom", "score1"}}, {{"nom", "score2"}}, {{"nom", "score3"}}})}}));
}

TEST(ServeurMenaces, ComplexeDeLIndustrielDefensesEtCombattantSansComplexe) {
  Banc b;
  Joueur i(b, "indus1", "industriel"), c(b, "comba1", "combattant");
  i.crediter(3000);
  Json m = i.lire("/v1/menaces");
  ASSERT_TRUE(m.contains("complexe"));
  EXPECT_EQ(m["carriere"], "industriel");
  EXPECT_GE(m["regles"].size(), 5u);
  EXPECT_EQ(m["phase"], -1);
  EXPECT_EQ(m["menaces"].size(), 4u);
  ASSERT_EQ(m["complexe"]["sites"].size(), 3u);
  ASSERT_EQ(m["complexe"]["defenses"].size(), 4u);
  EXPECT_EQ(site(m, "usine"),
            Json({{"id", "usine"}, {"nom", "Usines"}, {"integrite", 1.0}, {"reparation_credits", 0}}));
  EXPECT_EQ(defense(m, "dca")["cout"], Json({{"credits", 60}, {"kervo", 40}}));
  EXPECT_TRUE(m["complexe"]["en_route"].empty());
  EXPECT_TRUE(m["complexe"]["frappes"].empty());

  const Json cm = c.lire("/v1/menaces");
  EXPECT_FALSE(cm.contains("complexe")) << "absent, pas nul";
  // The refusal depends on the career and comes before any price check.
  EXPECT_EQ(message(c.ecrire("/v1/menaces/defense", {{"defense", "dca"}})),
            "pas de complexe : carrière industriel seulement");
  EXPECT_EQ(c.ecrire("/v1/menaces/reparer", {{"site", "usine"}}).statut, 403);

  EXPECT_EQ(message(i.ecrire("/v1/menaces/defense", {{"defense", "dca"}})),
            "marchandises du dépôt insuffisantes (kervo 0 sur 40)");
  EXPECT_EQ(i.ecrire("/v1/menaces/defense", {{"defense", "canon"}}).statut, 404);
  i.deposer("kervo", 30);
  // Three lots are 30 composants: 10 pay for level 2 and the other 20 for level 3, so the stock
  // must be at 0 when the defence reaches its highest level.
  i.deposer("composants", 3);
  const std::int64_t avant = i.credits();
  m = i.ecrire("/v1/menaces/defense", {{"defense", "dca"}}).corps;
  EXPECT_EQ(i.credits(), avant - 60);
  EXPECT_EQ(defense(m, "dca")["niveau"], 1);
  EXPECT_EQ(defense(m, "dca")["interception"], 0.4);
  EXPECT_EQ(defense(m, "dca")["cout"], Json({{"credits", 120}, {"kervo", 80}, {"composants", 10}}));
  // 30 lots gave 300 kervo, and level 1 takes 40 of them.
  EXPECT_EQ(i.lire("/v1/marche")["depot"]["kervo"]["unites"], 260);
  ASSERT_EQ(i.ecrire("/v1/menaces/defense", {{"defense", "dca"}}).statut, 200);
  m = i.ecrire("/v1/menaces/defense", {{"defense", "dca"}}).corps;
  EXPECT_EQ(defense(m, "dca")["niveau"], 3);
  // At the top level the cost is left out altogether, so a reader must test for the key before
  // using it.
  EXPECT_FALSE(defense(m, "dca").contains("cout"));
  EXPECT_EQ(message(i.ecrire("/v1/menaces/defense", {{"defense", "dca"}})), "niveau maximal atteint");
  EXPECT_EQ(i.lire("/v1/marche")["depot"]["composants"]["unites"], 0);
}

TEST(ServeurMenaces, RenseignementFrappeApresSonVolTrevePlancherEtRemiseEnEtat) {
  Banc b;  // 1 800 000 000 : 09:00 à l'heure du serveur
  FausseCampagne k;
  k.brancher(*b.srv);
  Joueur i(b, "cible1", "industriel"), c(b, "tireur1", "combattant"), allie(b, "allie1", "industriel");
  c.crediter(1000);
  i.crediter(3000);
  // The ally is an industrial too, but in the attacker's coalition. It must not be listed as a
  // target, which is why exactly one target is expected.
  k.inscrits = {allie.inscrit("N", 1), c.inscrit("N", 2), i.inscrit("S", 3)};

  Json cm = c.lire("/v1/menaces");
  ASSERT_EQ(cm["cibles"].size(), 1u) << "les industriels de l'autre coalition seulement";
  const std::string cible = cm["cibles"][0]["compte"];
  EXPECT_EQ(cm["cibles"][0], Json({{"compte", cible}, {"nom", "cible1"}, {"repere", false}}));
  EXPECT_EQ(cm["phase"], 0);
  EXPECT_EQ(message(c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "cyber"}})), "renseignement d'abord");
  EXPECT_EQ(message(c.ecrire("/v1/menaces/reperer", {{"cible", "e999"}})), "cible inconnue");
  ASSERT_EQ(c.ecrire("/v1/menaces/reperer", {{"cible", cible}}).statut, 200);
  // This call has a new reference, so it is not a replay: it is a second scouting of a target
  // already scouted. 1200 - 30 = 1170 shows that it was free.
  ASSERT_EQ(c.ecrire("/v1/menaces/reperer", {{"cible", cible}}).statut, 200);
  EXPECT_EQ(c.credits(), 1170) << "un renseignement encore valable ne se paie pas deux fois";
  EXPECT_EQ(c.lire("/v1/menaces")["cibles"][0]["repere"], true);
  // The campaign is still in phase 0. A missile has to wait for the Escalade, while the cyber
  // attack launched next is allowed from the start.
  EXPECT_EQ(message(c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "missile"}})),
            "pas avant la phase « Escalade »");
  EXPECT_EQ(c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "laser"}}).statut, 404);

  const auto f = c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "cyber"}});
  ASSERT_EQ(f.statut, 200) << message(f);
  EXPECT_FALSE(message(f).empty());
  EXPECT_EQ(c.credits(), 1050);
  Json m = i.lire("/v1/menaces");
  ASSERT_EQ(m["complexe"]["en_route"].size(), 1u);
  EXPECT_EQ(m["complexe"]["en_route"][0],
            Json({{"nom", "Cyberattaque"}, {"auteur", "tireur1"}, {"site_nom", "Usines"}, {"dans_s", 300}}));
  // One second before arrival the strike must still be on its way. The next second completes the
  // 300, so arrival includes the exact moment.
  b.horloge.passer(299);
  EXPECT_EQ(i.lire("/v1/menaces")["complexe"]["en_route"].size(), 1u);
  b.horloge.passer(1);
  m = i.lire("/v1/menaces");
  EXPECT_TRUE(m["complexe"]["en_route"].empty());
  ASSERT_EQ(m["complexe"]["frappes"].size(), 1u);
  EXPECT_EQ(m["complexe"]["frappes"][0]["issue"], "au but") << "sans défense";
  EXPECT_EQ(m["complexe"]["frappes"][0]["degats"], 0.2);
  EXPECT_EQ(site(m, "usine")["integrite"], 0.8);
  // The damage took 20 points of integrity, and each point costs 3 Credits to repair.
  EXPECT_EQ(site(m, "usine")["reparation_credits"], 60);

  // La trêve d'une heure : une frappe refusée sans rien coûter, la menace de Kostrava annulée.
  EXPECT_EQ(message(c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "cyber"}})),
            "cible sous trêve jusqu'à 10:05");
  EXPECT_EQ(c.credits(), 1050);
  // The cancelled threat goes straight to the list of strikes without a flight. The most recent
  // entry is at index 0, which the checks on "frappes" rely on.
  m = i.ecrire("/v1/essai/menaces/ia", {{"genre", "sabotage"}}).corps;
  EXPECT_EQ(m["complexe"]["frappes"][0]["issue"], "annulée");
  EXPECT_EQ(m["complexe"]["frappes"][0]["raison"], "trêve d'une heure après la frappe du 09:05");
  EXPECT_EQ(m["complexe"]["frappes"][0]["auteur"], "Kostrava");
  EXPECT_TRUE(m["complexe"]["en_route"].empty());

  // La remise en état gratuite : 10 points par heure.
  b.horloge.passer(3600);
  EXPECT_EQ(site(i.lire("/v1/menaces"), "usine")["integrite"], 0.9);

  // Deux frappes qui arrivent ensemble : la première ouvre la trêve, la seconde est annulée et remboursée.
  ASSERT_EQ(i.ecrire("/v1/essai/menaces/ia", {{"genre", "sabotage"}}).statut, 200);
  // Launched at the same moment as the sabotage and with the same flight time. The sabotage was
  // recorded first, so it is resolved first and its truce cancels this one. The price of 120 is
  // taken at launch and comes back on cancellation.
  ASSERT_EQ(c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "cyber"}}).statut, 200);
  EXPECT_EQ(c.credits(), 930);
  b.horloge.passer(300);
  // Reading the career is enough to settle strikes whose time has come. If this happened only when
  // the threats are read, the balance shown here would still be 930.
  EXPECT_EQ(c.credits(), 1050) << "remboursée, vu de la carrière sans lire les menaces";
  m = i.lire("/v1/menaces");
  EXPECT_EQ(m["complexe"]["frappes"][0]["issue"], "annulée");
  EXPECT_EQ(m["complexe"]["frappes"][0]["nom"], "Cyberattaque");
  EXPECT_EQ(m["complexe"]["frappes"][1]["issue"], "au but");
  EXPECT_EQ(site(m, "depot")["integrite"], 0.75);
  // Five minutes at ten points per hour add about 0.83 points: 0.9083, shown as 0.91.
  EXPECT_EQ(site(m, "usine")["integrite"], 0.91) << "la frappe annulée ne touche rien (5 min de remise en état)";

  // Le plancher : jamais sous 50 %.
  for (int n = 0; n < 4; ++n) {
    // The hour lets the truce of the previous strike end, otherwise the next one would be
    // cancelled. The depot gains about 11 points per turn and loses 25: from 0.75 it goes to about
    // 0.61, and the second hit would give 0.47, which is held at 0.5.
    b.horloge.passer(3600);
    ASSERT_EQ(i.ecrire("/v1/essai/menaces/ia", {{"genre", "sabotage"}}).statut, 200);
    b.horloge.passer(300);
  }
  m = i.lire("/v1/menaces");
  EXPECT_EQ(site(m, "depot")["integrite"], 0.5);
  EXPECT_NE(m["complexe"]["frappes"][0]["raison"].get<std::string>().find("jamais sous 50 %"), std::string::npos);
  for (const Json& s : m["complexe"]["sites"]) EXPECT_GE(s["integrite"].get<double>(), 0.5);

  // La remise en état payée : 3 Crédits par point, aussitôt à 100 %.
  EXPECT_EQ(site(m, "depot")["reparation_credits"], 150);
  const std::int64_t avant = i.credits();
  m = i.ecrire("/v1/menaces/reparer", {{"site", "depot"}}).corps;
  EXPECT_EQ(site(m, "depot")["integrite"], 1.0);
  EXPECT_EQ(i.credits(), avant - 150);
  EXPECT_EQ(message(i.ecrire("/v1/menaces/reparer", {{"site", "depot"}})), "rien à réparer");
  EXPECT_EQ(i.ecrire("/v1/menaces/reparer", {{"site", "hangar"}}).statut, 404);
}

TEST(ServeurMenaces, ComptoirFortifieArrondiDesReparationsAuxMoitiesLoinDeZero) {
  Banc b;
  Joueur i(b, "compt1", "industriel");
  i.crediter(3000);
  i.deposer("kervo", 8);
  ASSERT_EQ(i.ecrire("/v1/progression/debloquer", {{"noeud", "bat_depot"}}).statut, 200);
  ASSERT_EQ(i.ecrire("/v1/progression/debloquer", {{"noeud", "bat_comptoir"}}).statut, 200);
  // Usines à 0,90 après une frappe et une heure de remise en état : 10 points × 3 × 0,75 = 22,5 → 23.
  ASSERT_EQ(i.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}}).statut, 200);
  // 300 s of flight, then one hour of recovery: 1.0 - 0.2 + 0.1 = 0.9.
  b.horloge.passer(300 + 3600);
  const Json m = i.lire("/v1/menaces");
  EXPECT_EQ(site(m, "usine")["integrite"], 0.9);
  // The amount falls exactly on a half, 22.5, so rounding down or to the nearest even number would
  // give 22 and fail here.
  EXPECT_EQ(site(m, "usine")["reparation_credits"], 23);
}

TEST(ServeurMenaces, FenetreDuJourInterceptionEtCommandeDEssai) {
  Banc b;
  FausseCampagne k;
  k.brancher(*b.srv);
  Joueur i(b, "fen1", "industriel"), c(b, "fen2", "combattant");
  c.crediter(5000);
  i.crediter(5000);
  k.inscrits = {c.inscrit("N", 1), i.inscrit("S", 2)};
  const std::string cible = c.lire("/v1/menaces")["cibles"][0]["compte"];
  ASSERT_EQ(c.ecrire("/v1/menaces/reperer", {{"cible", cible}}).statut, 200);

  // 09:00 au départ ; la fenêtre se lit à UTC+1 : 08:00 compris, 21:00 exclu.
  struct Cas {
    double a_heure;  // depuis minuit du premier jour
    bool admis;
  };
  // The bench starts at 09:00 server time, so nine hours back is midnight of the first day. The
  // times of the cases count from there: 32 h is 08:00 on the second day.
  const double minuit = b.horloge.t_mur - 9 * 3600.0;
  for (const Cas& cas : {Cas{21 * 3600.0, false}, Cas{24 * 3600.0 + 7 * 3600.0 + 3599, false}, Cas{32 * 3600.0, true},
                         Cas{24 * 3600.0 + 20 * 3600.0 + 3599, true}}) {
    // The clock takes a duration, not a time of day, so the current time is subtracted. The cases
    // must stay in increasing order, or the clock would have to go backwards.
    b.horloge.passer(minuit + cas.a_heure - b.horloge.t_mur);
    // The cases are hours apart and a scouting does not last for ever, so it is renewed each time.
    // Without it a refusal could come from missing intelligence and not from the hour.
    ASSERT_EQ(c.ecrire("/v1/menaces/reperer", {{"cible", cible}}).statut, 200);
    const auto r = c.ecrire("/v1/menaces/frapper", {{"cible", cible}, {"genre", "cyber"}});
    EXPECT_EQ(r.statut == 200, cas.admis) << cas.a_heure << " : " << message(r);
    if (cas.admis) {
      // 300 s of flight and 3600 s of truce, so that the next case is not refused for a truce.
      b.horloge.passer(3900);  // arrivée et fin de la trêve
    } else {
      EXPECT_EQ(message(r), "frappes de 8 h à 21 h seulement (heure du serveur)");
    }
  }

  // La commande d'essai ignore la fenêtre ; une interception ne fait aucun dégât mais ouvre la trêve.
  b.horloge.passer(2 * 3600);  // 23 h passées
  ASSERT_EQ(i.ecrire("/v1/menaces/defense", {{"defense", "pare_feu"}}).statut, 409) << "pas de kervo";
  i.deposer("kervo", 20);
  i.deposer("composants", 3);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(i.ecrire("/v1/menaces/defense", {{"defense", "pare_feu"}}).statut, 200);
  bool interceptee = false;
  // The interception is drawn at random. At 70 % per try, twenty failures in a row have a
  // probability of about 3.5 in 100 billion, so the loop is long enough not to fail by chance.
  for (int n = 0; n < 20 && !interceptee; ++n) {
    // One hour lets the truce opened by the previous try end, otherwise the new threat would be
    // cancelled and never be on its way.
    b.horloge.passer(3600);
    const Json avant = i.lire("/v1/menaces");
    const Json m = i.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}}).corps;
    ASSERT_EQ(m["complexe"]["en_route"].size(), 1u);
    EXPECT_EQ(m["complexe"]["en_route"][0]["auteur"], "Kostrava");
    b.horloge.passer(300);
    const Json apres = i.lire("/v1/menaces");
    if (apres["complexe"]["frappes"][0]["issue"] != "interceptée") continue;
    interceptee = true;
    EXPECT_EQ(apres["complexe"]["frappes"][0]["degats"], 0.0);
    // Greater or equal, because the site keeps recovering during the flight. An equality would
    // fail as soon as an earlier try had caused damage.
    EXPECT_GE(site(apres, "usine")["integrite"].get<double>(), site(avant, "usine")["integrite"].get<double>());
    // Launched right after the interception: the cancellation shows that a truce was opened
    // although nothing was hit.
    const Json annulee = i.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}}).corps;
    EXPECT_EQ(annulee["complexe"]["frappes"][0]["issue"], "annulée");
  }
  EXPECT_TRUE(interceptee) << "Rempart niveau 3 : 70 % d'interception";

  EXPECT_EQ(message(c.ecrire("/v1/essai/menaces/ia", {{"genre", "cyber"}})),
            "pas de complexe : ce compte n'est pas industriel");
  EXPECT_EQ(i.ecrire("/v1/essai/menaces/ia", {{"genre", "laser"}}).statut, 404);
}

TEST(ServeurMenaces, KostravaToutesLesDeuxHeuresDesLEscaladeQuandLesRaidsMarchent) {
  Banc b;  // 09:00 à l'heure du serveur
  FausseCampagne k;
  k.brancher(*b.srv);
  bool raids = true;
  // The hook reads the local variable on each request, so the test can stop the raids later with a
  // plain assignment.
  b.srv->campagne.raids_actifs = [&](SQLite::Database&) { return raids; };
  Joueur i(b, "auto1", "industriel");
  k.inscrits = {i.inscrit("S", 1)};
  const auto recues = [&] {
    const Json m = i.lire("/v1/menaces");
    // Strikes settled and strikes in flight are added up, so a threat is counted once at every
    // stage. The request itself makes the server launch what is due, so calling this is part of
    // the test.
    return m["complexe"]["frappes"].size() + m["complexe"]["en_route"].size();
  };
  b.horloge.passer(4 * 3600);
  EXPECT_EQ(recues(), 0u) << "rien en Déploiement";
  k.phase(1, b.horloge.t_mur);
  EXPECT_EQ(recues(), 0u);
  b.horloge.passer(7199);
  EXPECT_EQ(recues(), 0u);
  // SQLite counts the rows changed since the connection was opened. The value is taken after a
  // first read that has done any pending work, so the second read must leave it as it is.
  const int ecritures = b.magasin->db().getTotalChanges();
  EXPECT_EQ(recues(), 0u);
  EXPECT_EQ(b.magasin->db().getTotalChanges(), ecritures) << "une lecture où rien ne part n'écrit rien";
  b.horloge.passer(1);
  EXPECT_EQ(recues(), 1u) << "la première deux heures après l'Escalade";
  const Json m = i.lire("/v1/menaces");
  EXPECT_EQ(m["complexe"]["en_route"][0]["auteur"], "Kostrava");
  // Quatre heures de plus (jusqu'à 19:00) : deux menaces, chacune résolue à son arrivée.
  b.horloge.passer(4 * 3600);
  // No request was made during these four hours. The single read at 19:00 must therefore catch up
  // on both launches, at 17:00 and 19:00, which makes three with the first.
  EXPECT_EQ(recues(), 3u);
  // Hors de la fenêtre (jusqu'à 07:00 le lendemain) : rien ne part.
  b.horloge.passer(2 * 3600);  // 21:00
  // The count is kept as a reference, so the checks after it ask that nothing more leaves and do
  // not depend on how 21:00 itself is handled.
  const std::size_t a_21h = recues();
  b.horloge.passer(10 * 3600);
  EXPECT_EQ(recues(), a_21h);
  // Les raids arrêtés : plus rien.
  raids = false;
  // This brings the clock to 13:00, inside the daily window, so stopping the raids is what
  // explains the silence.
  b.horloge.passer(6 * 3600);
  EXPECT_EQ(recues(), a_21h);
}

// Les menaces automatiques ne lisent que les industriels dus : plus d'inscrits qu'une requête n'en voit (ceux
// vus plus tard reçoivent la leur à son heure), un industriel inscrit en cours d'Escalade, un autre parti (sa
// menace due perdue) puis réinscrit, un combattant jamais visé ; aucune requête ne relit tous les inscrits.
TEST(ServeurMenaces, KostravaNeLitQueLesIndustrielsDus) {
  serveur::Reglages r;
  // More than twenty accounts are created without moving the clock, so the limit per minute has to
  // be raised for this bench.
  r.creations_par_minute = 1000;
  Banc b(r);  // 09:00 à l'heure du serveur
  FausseCampagne k;
  k.brancher(*b.srv);
  b.srv->campagne.raids_actifs = [](SQLite::Database&) { return true; };
  int listes = 0, inscriptions = 0;
  auto liste = b.srv->campagne.inscrits;
  // The previous hook is captured by copy and called from the wrapper. Going through the server's
  // member again would call the wrapper itself without end.
  b.srv->campagne.inscrits = [&, liste](SQLite::Database& db, const CampagneEnCours& c) {
    ++listes;
    return liste(db, c);
  };
  auto inscription = b.srv->campagne.inscription;
  b.srv->campagne.inscription = [&, inscription](SQLite::Database& db, const CampagneEnCours& c, std::int64_t compte) {
    ++inscriptions;
    return inscription(db, c, compte);
  };
  const double neuf_heures = b.horloge.t_mur;
  std::vector<std::unique_ptr<Joueur>> industriels;
  for (int i = 0; i < 20; ++i) {
    industriels.push_back(std::make_unique<Joueur>(b, "usine" + std::to_string(i), "industriel"));
    // The registrations are added in the same order as the players, so index 3 means the same
    // account in both lists. The removal further down depends on it.
    k.inscrits.push_back(industriels.back()->inscrit("S", neuf_heures - 100 + i));
  }
  Joueur combattant(b, "soldat", "combattant"), tard(b, "tardif", "industriel");
  k.inscrits.push_back(combattant.inscrit("S", neuf_heures));
  auto recues = [&](const Joueur& j) {
    // Counts directly in the database: a request would launch or settle threats and disturb the
    // counters that the test is measuring.
    SQLite::Statement q(b.magasin->db(), "SELECT count(*) FROM frappes WHERE cible = ?");
    q.bind(1, j.compte);
    return q.executeStep() ? q.getColumn(0).getInt() : -1;
  };
  auto toutes = [&] {
    std::vector<int> v;
    for (const auto& j : industriels) v.push_back(recues(*j));
    return v;
  };
  // The request comes from the combatant, who is never a target. Any account's ordinary request is
  // thus enough to move the automatic threats of the others forward.
  auto lire = [&] { ASSERT_EQ(b.appel("GET", "/v1/carriere", Json(), combattant.jeton).statut, 200); };

  k.phase(1, neuf_heures);
  lire();  // une requête ne voit pas les vingt
  b.horloge.passer(7200);  // 11:00
  // Reset after the first request, which had to discover the registrations. What is counted from
  // here is the reading of accounts whose threat is due: 20 of them, without the combatant.
  inscriptions = 0;
  lire();
  EXPECT_EQ(toutes(), std::vector<int>(20, 1)) << "une menace chacun, deux heures après l'Escalade";
  EXPECT_EQ(inscriptions, 20) << "seuls les dus sont relus";
  EXPECT_EQ(recues(combattant), 0);

  b.horloge.passer(1800);  // 11:30 : personne n'est dû ; l'un part, un autre s'inscrit
  inscriptions = 0;
  lire();
  EXPECT_EQ(inscriptions, 0);
  k.inscrits.erase(k.inscrits.begin() + 3);
  k.inscrits.push_back(tard.inscrit("S", b.horloge.t_mur));
  b.horloge.passer(5400);  // 13:00
  lire();
  std::vector<int> attendues(20, 2);
  // The account removed at 11:30 received the threat of 11:00 and misses that of 13:00, while the
  // nineteen others have both.
  attendues[3] = 1;
  EXPECT_EQ(toutes(), attendues) << "le parti ne reçoit plus rien";
  EXPECT_EQ(recues(tard), 0) << "l'inscrit de 11:30 attend deux heures";
  k.inscrits.push_back(industriels[3]->inscrit("S", b.horloge.t_mur));  // réinscrit à 13:00
  // 13:30 is two hours after the late registration, so that account gets its first threat. The
  // others are next due at 15:00.
  b.horloge.passer(1800);  // 13:30
  lire();
  EXPECT_EQ(recues(tard), 1);
  EXPECT_EQ(recues(*industriels[3]), 1) << "sa menace manquée n'est pas rattrapée";
  b.horloge.passer(5400);  // 15:00
  lire();
  attendues.assign(20, 3);
  // The delay starts again at the new registration: 13:00 plus two hours gives a second threat at
  // 15:00. The others reach their third, and the late one stays at 1 because its next falls at
  // 15:30.
  attendues[3] = 2;
  EXPECT_EQ(toutes(), attendues);
  EXPECT_EQ(recues(tard), 1);
  EXPECT_EQ(recues(combattant), 0);
  // The counter has run since the start of the test, so account creation, registrations and every
  // launch are covered. The server must work from the paged hook and the hook for a single
  // account.
  EXPECT_EQ(listes, 0) << "aucune requête ne relit tous les inscrits";
}
