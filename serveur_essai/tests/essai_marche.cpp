// Les carrières et le marché par de vrais échanges HTTPS avec le serveur de la fixture : dotation et
// délai de changement, bornes de prix, frais et taxe, lots, livraisons et blocages de revente (l'horloge
// d'essai avancée), marché et commandes d'État, passages entre la base et le dépôt, références rejouées,
// limite d'opérations par minute.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "serveur_essai/tests/https.h"

using namespace essai_https;

namespace {
// A response without a "message" gives an empty string, so a test that expects a refusal text
// fails on the comparison and prints both values.
std::string mot(const Reponse& r) { return r.corps.value("message", std::string()); }

// Une base qui passe le contrôle d'un premier envoi : entrepôt au niveau 1.
Json base_de(const Json& ressources) {
  return {{"version", 3},
          {"faction", "arvel"},
          {"temps_base", 10.0},
          {"ressources", ressources},
          {"batiments", {{"entrepot", 1}, {"fonderie", 1}}}};
}

// Un joueur de la fixture : son jeton, sa base telle que l'appareil la tient et son numéro.
struct Joueur {
  int port = port_fixture();
  std::string cert = cert_fixture(), jeton, nom;
  Json base;
  // The number of the last base version that the server acknowledged. It goes out as
  // "numero_precedent" with each upload or transfer and moves only after a 200, so a refusal
  // leaves it matching the server's copy.
  std::int64_t numero = 0;
  // Two separate counters: one makes operation references distinct, the other makes upload
  // identifiers distinct. Neither goes back, even when the request that used the value is refused.
  int refs = 0, envois = 0;

  // The process number in the name keeps two runs from asking for the same account, but inside one
  // run each suffix must differ between tests. EXPECT is used because a fatal ASSERT returns from
  // its function and cannot be used in a constructor. After a failed creation the token is
  // therefore empty and the test goes on.
  explicit Joueur(const std::string& suffixe, const std::string& carriere = "") {
    nom = "m" + std::to_string(::getpid()) + suffixe;
    const auto r =
        appel(port, cert, "POST", "/v1/compte/creer", {{"identifiant", nom}, {"mot_de_passe", "motdepasse"}});
    EXPECT_EQ(r.statut, 200) << r.corps.dump();
    jeton = r.corps.value("jeton", std::string());
    // An empty career leaves the account without one, which the career test and the rate-limit
    // test rely on. Choosing one also brings the 200 Credits of the grant, so the balances
    // expected further down start from 200.
    if (!carriere.empty()) {
      EXPECT_EQ(ecrire("/v1/carriere/choisir", {{"carriere", carriere}}).statut, 200);
    }
  }
  // Each call gives a new value, so a test that replays an operation has to keep the body or the
  // reference it sent. Calling this again would describe a new operation.
  std::string ref() { return nom + "-" + std::to_string(++refs) + "-ref"; }
  Reponse lire(const std::string& chemin) const { return appel(port, cert, "GET", chemin, Json(), jeton); }
  // The body is taken by copy and gets a reference only when it has none. A test can thus replay
  // an operation by passing the same "ref" twice, while ordinary calls count as distinct
  // operations.
  Reponse ecrire(const std::string& chemin, Json corps) {
    if (!corps.contains("ref")) corps["ref"] = ref();
    return appel(port, cert, "POST", chemin, corps, jeton);
  }
  // Posts the body as it stands, with no reference added. The test routes that change Credits or
  // create orders are called this way.
  Reponse essai(const std::string& chemin, const Json& corps) const {
    return appel(port, cert, "POST", chemin, corps, jeton);
  }
  // Stands for the device sending its whole base. The server must accept the previous number
  // before the local copy and number change. On a failure the ASSERT leaves this function alone,
  // not the calling test, and the player keeps its old state.
  void envoyer_base(const Json& b) {
    const auto r =
        appel(port, cert, "PUT", "/v1/base",
              {{"base", b}, {"numero_precedent", numero}, {"id_envoi", "b" + std::to_string(++envois)}}, jeton);
    ASSERT_EQ(r.statut, 200) << r.corps.dump();
    base = b;
    numero = r.corps["numero"];
  }
  // Builds the body without sending it, so a test can spoil one field or send the same body twice.
  // The base and its number are copied at this moment: a body built before another successful
  // exchange would carry an outdated number.
  Json corps_transfert(const std::string& sens, const std::string& r, int lots) {
    return {{"ref", ref()},
            {"sens", sens},
            {"ressource", r},
            {"lots", lots},
            {"base", base},
            {"numero_precedent", numero},
            {"id_envoi", "t" + std::to_string(++envois)}};
  }
  // Comme le client : sur un succès, le numéro et le stock de la base suivent la réponse.
  Reponse transferer(const Json& corps) {
    const auto r = appel(port, cert, "POST", "/v1/marche/transfert", corps, jeton);
    if (r.statut == 200) {
      numero = r.corps["numero"];
      const std::string res = corps["ressource"];
      // The delta is signed from the base's point of view: depositing 50 lots gives -500 and takes
      // 2000 kervo to 1500. The resource must already be in the local base, because reading a
      // missing one as an integer would throw. Without this update the next transfer would send a
      // base that differs from the server's copy.
      base["ressources"][res] = base["ressources"][res].get<std::int64_t>() + r.corps["delta"].get<std::int64_t>();
    }
    return r;
  }
  Reponse transferer(const std::string& sens, const std::string& r, int lots) {
    return transferer(corps_transfert(sens, r, lots));
  }
  Json marche() const { return lire("/v1/marche").corps; }
  // Asks the server again on every call, so a test must store the balance before an operation if
  // it wants to measure the difference.
  std::int64_t credits() const { return marche()["credits"]; }
  Json depot(const std::string& r) const { return marche()["depot"][r]; }
};

// Moves the clock of the server itself and not that of one player: deliveries, resale locks,
// offers and order deadlines all age together. Tests with several accounts must count the time
// passed for each of them.
void avancer(std::int64_t s) {
  ASSERT_EQ(appel(port_fixture(), cert_fixture(), "POST", "/v1/essai/horloge", {{"avance_s", s}}).statut, 200);
}
// Expected deposit entry. The second number is a part of the first and does not add to it:
// depot(30, 30) means thirty units held, none of which can be sold yet.
Json depot(std::int64_t unites, std::int64_t bloque) { return {{"unites", unites}, {"bloque", bloque}}; }
}  // namespace

// Follows one account from no career to a second one. The grant must appear once in spite of a
// refused name, a replay and a later change, so the balance is checked at 200 after the first
// choice and again after the change.
TEST(MarcheHttps, CarriereDotationUneFoisEtChangementApres24h) {
  Joueur j("c");
  const Json avant = j.lire("/v1/carriere").corps;
  EXPECT_EQ(avant["carriere"], "");
  EXPECT_EQ(avant["credits"], 0);
  EXPECT_EQ(avant["dotation"], 200);
  EXPECT_EQ(avant["grade_nom"], "Lieutenant");
  EXPECT_EQ(avant["prochain_xp"], 400);
  EXPECT_EQ(avant["regles"]["industriel"].size(), 3u);
  // Sans carrière, pas de vente ni d'achat.
  EXPECT_EQ(j.ecrire("/v1/marche/etat", {{"ressource", "rations"}, {"lots", 1}}).statut, 403);

  EXPECT_EQ(mot(j.ecrire("/v1/carriere/choisir", {{"carriere", "marin"}})), "carrière inconnue : marin");
  // The reference is fixed inside the body, so both posts of this value are the same operation for
  // the server. With two references the second post would meet the "already your career" refusal.
  const Json choix = {{"carriere", "combattant"}, {"ref", j.ref()}};
  const auto premier = j.ecrire("/v1/carriere/choisir", choix);
  ASSERT_EQ(premier.statut, 200);
  EXPECT_EQ(premier.corps["carriere_nom"], "Combattant");
  EXPECT_EQ(premier.corps["credits"], 200);
  EXPECT_EQ(premier.corps["changer_dans_s"], 86400);
  // Le même choix renvoyé sous sa référence : la même réponse, une seule dotation.
  const auto renvoi = j.ecrire("/v1/carriere/choisir", choix);
  EXPECT_EQ(renvoi.statut, 200);
  // The whole bodies are compared, balance included: a second grant would show 400 Credits where
  // the first answer had 200.
  EXPECT_EQ(renvoi.corps, premier.corps);

  const auto tot = j.ecrire("/v1/carriere/choisir", {{"carriere", "industriel"}});
  EXPECT_EQ(tot.statut, 409);
  EXPECT_EQ(mot(tot).rfind("changement de carrière possible dans 2", 0), 0u) << mot(tot);  // 23 h 59 ou 24 h 00
  // The 24-hour delay is still running here, yet the message speaks of the career already held.
  // Choosing the same career is therefore checked before the delay.
  EXPECT_EQ(mot(j.ecrire("/v1/carriere/choisir", {{"carriere", "combattant"}})), "c'est déjà votre carrière");
  avancer(86400);
  const auto change = j.ecrire("/v1/carriere/choisir", {{"carriere", "industriel"}});
  ASSERT_EQ(change.statut, 200);
  EXPECT_EQ(change.corps["carriere"], "industriel");
  EXPECT_EQ(change.corps["credits"], 200);  // pas de seconde dotation
  EXPECT_EQ(change.corps["changer_dans_s"], 86400);

  // 200 - 50 leaves 150 Credits, and 400 experience points reach exactly the threshold announced
  // earlier as "prochain_xp", which gives grade 2. The following withdrawal of 151 would leave -1
  // and is refused.
  const auto xp = j.essai("/v1/essai/credits", {{"montant", -50}, {"xp", 400}});
  EXPECT_EQ(xp.corps["credits"], 150);
  EXPECT_EQ(xp.corps["grade"], 2);
  EXPECT_EQ(j.essai("/v1/essai/credits", {{"montant", -151}}).statut, 409);
  EXPECT_EQ(j.lire("/v1/carriere").corps["grade_nom"], "Capitaine");
}

TEST(MarcheHttps, BornesDePrixFraisArrondisEtTaxeAuVendeur) {
  Joueur vendeur("v", "combattant"), acheteur("a", "combattant");
  // The purchases below cost 60 + 6 + 36 + 250 + 36 + 175 = 563 Credits, more than the 200 of the
  // grant.
  ASSERT_EQ(acheteur.essai("/v1/essai/credits", {{"montant", 1000}}).statut, 200);
  vendeur.envoyer_base(base_de({{"kervo", 2000}}));
  // 45 lots are exactly the sum of the sales in the table (5 + 1 + 1 + 10 + 3 + 25), so the
  // deposit must be empty after the last one. A change to the table has to be carried over here.
  ASSERT_EQ(vendeur.transferer("deposer", "kervo", 45).statut, 200);

  const Json m = vendeur.marche();
  EXPECT_EQ(m["regles"]["taxe_pct"], 8);
  EXPECT_EQ(m["regles"]["frais_annonce_pct"], 1);
  for (const Json& e : m["catalogue"]) {
    if (e["ressource"] == "kervo") {
      EXPECT_EQ(e["prix_min"], 6);
      EXPECT_EQ(e["prix_max"], 36);
      EXPECT_EQ(e["prix_etat"], 18);
    }
    if (e["ressource"] == "rations") {
      EXPECT_EQ(e["prix_etat"], 9);
    }
  }

  // Bornes du kervo : de 6 à 36 Crédits le lot.
  for (const Json& prix : {Json(1), Json(5), Json(37), Json(100), Json(12.5), Json("12")}) {
    const auto r =
        vendeur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 1}, {"prix", prix}, {"duree_h", 12}});
    // 5 and 37 sit just outside the bounds, while 12.5 and "12" have the wrong type. They all give
    // the same error code and text, so a price that is not an integer is treated as out of bounds.
    EXPECT_EQ(r.statut, 400) << prix;
    EXPECT_EQ(r.corps["erreur"], "prix") << prix;
    EXPECT_EQ(mot(r), "prix hors des bornes : de 6 à 36 Crédits le lot");
  }
  EXPECT_EQ(
      mot(vendeur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 1}, {"prix", 12}, {"duree_h", 7}})),
      "durée : 6, 12 ou 24 h");

  // Frais max(1, brut × 1 %) et taxe brut × 8 %, arrondis au plus proche, les moitiés loin de zéro.
  struct Cas {
    // Worked cases: 5 lots at 12 make 60, so the fee is 0.6, rounded to 1, and the tax 4.8,
    // rounded to 5. One lot at 6 has a fee of 0.06, raised to the minimum of 1, and a tax of 0.48,
    // rounded to 0. Ten lots at 25 make 250, whose fee of 2.5 must become 3: rounding halves to
    // even would give 2.
    int lots, prix;
    std::int64_t frais, taxe;
  };
  for (const Cas& c :
       {Cas{5, 12, 1, 5}, Cas{1, 6, 1, 0}, Cas{1, 36, 1, 3}, Cas{10, 25, 3, 20}, Cas{3, 12, 1, 3}, Cas{25, 7, 2, 14}}) {
    SCOPED_TRACE(std::to_string(c.lots) + " lots à " + std::to_string(c.prix));
    // Both balances are read again for each case, so each case checks its own differences and does
    // not depend on those before it.
    const std::int64_t v0 = vendeur.credits(), a0 = acheteur.credits();
    const auto offre = vendeur.ecrire("/v1/marche/vendre",
                                      {{"ressource", "kervo"}, {"lots", c.lots}, {"prix", c.prix}, {"duree_h", 24}});
    ASSERT_EQ(offre.statut, 200) << offre.corps.dump();
    EXPECT_EQ(offre.corps["frais"], c.frais);
    EXPECT_EQ(vendeur.credits(), v0 - c.frais);
    const auto achat = acheteur.ecrire("/v1/marche/acheter", {{"offre", offre.corps["offre"]}, {"lots", c.lots}});
    ASSERT_EQ(achat.statut, 200) << achat.corps.dump();
    EXPECT_EQ(achat.corps["livraison"]["unites"], c.lots * 10);
    EXPECT_EQ(acheteur.credits(), a0 - c.lots * c.prix);
    // The buyer pays the gross amount and the tax comes out of the seller's share. For 5 lots at
    // 12 the buyer loses 60 and the seller ends 60 - 1 - 5 = 54 higher.
    EXPECT_EQ(vendeur.credits(), v0 - c.frais + c.lots * c.prix - c.taxe);
    EXPECT_EQ(mot(acheteur.ecrire("/v1/marche/acheter", {{"offre", offre.corps["offre"]}, {"lots", 1}})),
              "annonce épuisée ou retirée");
  }
  EXPECT_EQ(vendeur.depot("kervo"), depot(0, 0));
  EXPECT_EQ(
      mot(vendeur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 1}, {"prix", 12}, {"duree_h", 6}})),
      "dépôt insuffisant : 0 kervo disponibles (0 bloqués : un achat se revend 6 h plus tard)");

  // Une vente renvoyée sous sa référence n'est publiée et payée qu'une fois ; la même référence pour un
  // autre corps est refusée.
  ASSERT_EQ(vendeur.transferer("deposer", "kervo", 1).statut, 200);
  const Json vente = {{"ressource", "kervo"}, {"lots", 1}, {"prix", 30}, {"duree_h", 6}, {"ref", vendeur.ref()}};
  const std::int64_t v0 = vendeur.credits();
  // The deposit holds exactly one lot, so running the sale a second time would fail for lack of
  // stock. An identical answer therefore comes from the reference. The fee on 30 Credits is 0.3,
  // raised to 1, and it is taken once.
  const auto une = vendeur.ecrire("/v1/marche/vendre", vente);
  ASSERT_EQ(une.statut, 200);
  EXPECT_EQ(vendeur.ecrire("/v1/marche/vendre", vente).corps, une.corps);
  EXPECT_EQ(vendeur.credits(), v0 - 1);
  EXPECT_EQ(vendeur.marche()["mes_offres"].size(), 1u);
  // One changed field is enough: the reference is tied to the content it was first used with, so
  // it cannot be used to alter an offer already published.
  Json autre = vente;
  autre["prix"] = 31;
  const auto reutilisee = vendeur.ecrire("/v1/marche/vendre", autre);
  EXPECT_EQ(reutilisee.statut, 409);
  EXPECT_EQ(mot(reutilisee), "référence déjà utilisée pour une autre opération");
}

TEST(MarcheHttps, LivraisonEn300sBloqueeSixHeuresRetraitsEtFinDesAnnonces) {
  Joueur vendeur("lv", "combattant"), acheteur("la", "combattant");
  vendeur.envoyer_base(base_de({{"kervo", 500}}));
  // Sixty units: 40 go into the first offer, 10 into the short one and 10 stay free. The deposit
  // figures checked below are all derived from this split.
  ASSERT_EQ(vendeur.transferer("deposer", "kervo", 6).statut, 200);
  const auto offre =
      vendeur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 4}, {"prix", 12}, {"duree_h", 12}});
  const auto courte =
      vendeur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 1}, {"prix", 12}, {"duree_h", 6}});
  ASSERT_EQ(offre.statut, 200);
  ASSERT_EQ(courte.statut, 200);

  EXPECT_EQ(mot(vendeur.ecrire("/v1/marche/acheter", {{"offre", offre.corps["offre"]}, {"lots", 1}})),
            "vous ne pouvez pas acheter votre propre annonce");
  // Le filtre s'applique aux annonces des autres, les moins chères d'abord.
  const std::string id = offre.corps["offre"];
  // The search goes by identifier because the list may hold offers from other players. It gives a
  // null value when nothing matches, which is how the filter on another resource is checked.
  const auto trouver = [&](const Json& liste) {
    for (const Json& o : liste)
      if (o["id"] == id) return o;
    return Json();
  };
  Json vue = trouver(acheteur.lire("/v1/marche?ressource=kervo").corps["offres"]);
  EXPECT_LE(vue.value("expire_dans_s", 0), 43200);
  EXPECT_GT(vue.value("expire_dans_s", 0), 43000);
  // The remaining time depends on how long the test has been running, so it is checked as a range
  // and then removed. The rest can be compared as a whole, which would also reveal an extra field.
  vue.erase("expire_dans_s");
  EXPECT_EQ(vue, Json({{"id", id},
                       {"ressource", "kervo"},
                       {"lots", 4},
                       {"prix", 12},
                       {"vendeur", vendeur.nom},
                       {"carriere", "combattant"},
                       {"reputation", 50}}));
  EXPECT_TRUE(trouver(acheteur.lire("/v1/marche?ressource=rations").corps["offres"]).is_null());
  EXPECT_EQ(mot(acheteur.lire("/v1/marche?ressource=or")), "marchandise inconnue : or");
  const auto achat = acheteur.ecrire("/v1/marche/acheter", {{"offre", offre.corps["offre"]}, {"lots", 3}});
  ASSERT_EQ(achat.statut, 200) << achat.corps.dump();
  EXPECT_EQ(achat.corps["livraison"], Json({{"unites", 30}, {"ressource", "kervo"}, {"arrivee_dans_s", 300}}));
  EXPECT_EQ(acheteur.credits(), 200 - 36);
  Json m = acheteur.marche();
  ASSERT_EQ(m["livraisons"].size(), 1u);
  EXPECT_EQ(m["livraisons"][0]["source"], "joueur");
  // Goods on their way are not in the deposit yet: until arrival they appear under the deliveries
  // alone.
  EXPECT_EQ(m["depot"]["kervo"], depot(0, 0));

  // Retirer l'annonce rend exactement le lot invendu ; celle d'un autre ne se retire pas.
  EXPECT_EQ(acheteur.ecrire("/v1/marche/retirer", {{"offre", offre.corps["offre"]}}).statut, 403);
  const auto rendu = vendeur.ecrire("/v1/marche/retirer", {{"offre", offre.corps["offre"]}});
  EXPECT_EQ(rendu.corps["rendu"], 10);
  // 60 deposited - 40 - 10 offered + 10 given back = 20. The returned lot is not blocked, since
  // the seller did not buy it.
  EXPECT_EQ(vendeur.depot("kervo"), depot(20, 0));

  // Ten seconds more than the 300 of the delivery. The six-hour lock that follows is passed by
  // advancing 6 h from here, which lands beyond its end too.
  avancer(310);
  m = acheteur.marche();
  EXPECT_TRUE(m["livraisons"].empty());
  EXPECT_EQ(m["depot"]["kervo"], depot(30, 30));
  EXPECT_EQ(
      mot(acheteur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 1}, {"prix", 12}, {"duree_h", 6}})),
      "dépôt insuffisant : 0 kervo disponibles (30 bloqués : un achat se revend 6 h plus tard)");
  // Bloqué n'empêche pas de retirer vers la base : les unités bloquées partent d'abord.
  acheteur.envoyer_base(base_de({{"kervo", 100}}));
  const auto retrait = acheteur.transferer("retirer", "kervo", 1);
  ASSERT_EQ(retrait.statut, 200) << retrait.corps.dump();
  EXPECT_EQ(retrait.corps["delta"], 10);
  EXPECT_EQ(retrait.corps["depot"], depot(20, 20));

  avancer(6 * 3600);
  EXPECT_EQ(acheteur.depot("kervo"), depot(20, 0));
  EXPECT_EQ(
      acheteur.ecrire("/v1/marche/vendre", {{"ressource", "kervo"}, {"lots", 2}, {"prix", 12}, {"duree_h", 6}}).statut,
      200);
  // L'annonce de 6 h est finie : son lot est revenu au dépôt du vendeur, libre.
  EXPECT_EQ(vendeur.depot("kervo"), depot(30, 0));
  EXPECT_TRUE(vendeur.marche()["mes_offres"].empty());
}

TEST(MarcheHttps, PassagesEntreBaseEtDepotAvecNouvelleVersionEtConflit) {
  Joueur j("t", "combattant");
  j.envoyer_base(base_de({{"kervo", 2000}, {"terres_rares", 150}, {"minerai", 100}}));

  // Each upload raises the number, so the server stands at 1 and a previous number of 0 is out of
  // date. The refusal leaves the player's local number alone, so the transfers that follow can
  // still succeed.
  Json ancien = j.corps_transfert("deposer", "kervo", 1);
  ancien["numero_precedent"] = 0;
  const auto conflit = j.transferer(ancien);
  EXPECT_EQ(conflit.statut, 409);
  EXPECT_EQ(conflit.corps["erreur"], "conflit");
  EXPECT_EQ(mot(conflit), "la base a changé sur le serveur : elle est rechargée");

  Json fausse = j.corps_transfert("deposer", "kervo", 1);
  // The number is right here and the content is wrong: the base carried by a transfer goes through
  // the same kind of check as an upload. The change touches the copied body, not the player's own
  // base.
  fausse["base"]["ressources"]["kervo"] = 10000;
  const auto refusee = j.transferer(fausse);
  EXPECT_EQ(refusee.statut, 422);
  EXPECT_NE(mot(refusee).find("sauvegarde refusée : kervo au-dessus de la capacité"), std::string::npos)
      << mot(refusee);

  // Fifty lots is the most one transfer accepts, and its 500 units also fill the deposit to its
  // limit. The refusal of a single further lot in the table depends on this.
  const auto depose = j.transferer("deposer", "kervo", 50);
  ASSERT_EQ(depose.statut, 200) << depose.corps.dump();
  EXPECT_EQ(depose.corps["numero"], 2);
  EXPECT_EQ(depose.corps["delta"], -500);
  EXPECT_EQ(depose.corps["depot"], depot(500, 0));
  const Json copie = j.lire("/v1/base").corps;
  EXPECT_EQ(copie["numero"], 2);
  EXPECT_EQ(copie["base"]["ressources"]["kervo"], 1500);

  // Les refus de passage : rien ne change, ni la copie ni le dépôt.
  struct Cas {
    std::string sens, ressource;
    int lots, statut;
    std::string message;
  };
  for (const Cas& c : {Cas{"deposer", "minerai", 11, 409, "stock de la base insuffisant (100 minerai pour 110)"},
                       Cas{"deposer", "kervo", 1, 409, "capacité du dépôt dépassée (500 par marchandise)"},
                       Cas{"retirer", "minerai", 1, 409, "dépôt insuffisant (0 minerai)"},
                       Cas{"retirer", "kervo", 51, 400, "lots : de 1 à 50 par transfert"},
                       Cas{"retirer", "energie", 1, 400, "marchandise inconnue : energie"},
                       Cas{"vider", "kervo", 1, 400, "sens : deposer ou retirer"}}) {
    // Each case is refused, so the local number stays at 2 and the next case is judged on its own
    // fault, not on a version conflict. For instance 11 lots ask for 110 minerai where the base
    // has 100.
    const auto r = j.transferer(c.sens, c.ressource, c.lots);
    EXPECT_EQ(r.statut, c.statut) << c.message;
    EXPECT_EQ(mot(r), c.message);
  }
  EXPECT_EQ(j.lire("/v1/base").corps["numero"], 2);

  // Un retrait qui déborderait l'entrepôt de la base est refusé plutôt que de détruire la marchandise.
  ASSERT_EQ(j.ecrire("/v1/marche/etat", {{"ressource", "terres_rares"}, {"lots", 1}}).statut, 200);
  avancer(600);
  EXPECT_EQ(j.depot("terres_rares"), depot(10, 10));
  // The base was sent with 150 terres rares, already its ceiling, so even ten more units cannot
  // enter.
  EXPECT_EQ(mot(j.transferer("retirer", "terres_rares", 1)),
            "pas de place dans l'entrepôt de la base (150 terres rares au plus)");

  // Le renvoi d'un passage sans réponse, même référence et « envoi_incertain » : appliqué une fois.
  Json retrait = j.corps_transfert("retirer", "kervo", 1);
  const auto fait = j.transferer(retrait);
  ASSERT_EQ(fait.statut, 200);
  EXPECT_EQ(fait.corps["numero"], 3);
  // The body now differs from the first one by this field, and the replay is still recognised. A
  // changed price under a used reference was refused, so this marker is not treated as a different
  // operation.
  retrait["envoi_incertain"] = retrait["id_envoi"];
  // Sent directly and not through transferer, which would add the delta to the local stock a
  // second time for a withdrawal that took place once.
  const auto renvoi = appel(j.port, j.cert, "POST", "/v1/marche/transfert", retrait, j.jeton);
  EXPECT_EQ(renvoi.corps, fait.corps);
  EXPECT_EQ(j.depot("kervo"), depot(490, 0));
  EXPECT_EQ(j.lire("/v1/base").corps["base"]["ressources"]["kervo"], 1510);
  // The deposit holds 490 units and two lots would bring it to 510, above its 500.
  EXPECT_EQ(mot(j.ecrire("/v1/marche/etat", {{"ressource", "kervo"}, {"lots", 2}})), "capacité du dépôt dépassée");
}

TEST(MarcheHttps, MarcheEtCommandesDEtatDesIndustriels) {
  Joueur i("i", "industriel"), c("ic", "combattant");
  ASSERT_EQ(i.essai("/v1/essai/commandes", Json::object()).statut, 200);
  const auto nouvelles = i.essai("/v1/essai/commandes", Json::object());
  ASSERT_EQ(nouvelles.corps["commandes"].size(), 3u);

  // Le marché d'État : prix d'État, livré en 600 s ; au-delà des Crédits ou du plafond du jour, rien ne change.
  const auto rations = i.ecrire("/v1/marche/etat", {{"ressource", "rations"}, {"lots", 2}});
  ASSERT_EQ(rations.statut, 200);
  EXPECT_EQ(rations.corps["livraison"], Json({{"unites", 20}, {"ressource", "rations"}, {"arrivee_dans_s", 600}}));
  EXPECT_EQ(i.credits(), 200 - 18);
  EXPECT_EQ(mot(i.ecrire("/v1/marche/etat", {{"ressource", "composants"}, {"lots", 10}})),
            "Crédits insuffisants (182 pour 300)");
  EXPECT_EQ(mot(i.ecrire("/v1/marche/etat", {{"ressource", "rations"}, {"lots", 49}})),
            "l'État ne vend plus de rations aujourd'hui (50 lots au plus)");
  Json m = i.marche();
  EXPECT_EQ(m["credits"], 182);
  EXPECT_EQ(m["livraisons"].size(), 1u);

  // Les commandes : aux industriels seulement.
  EXPECT_TRUE(c.marche()["commandes"].empty());
  const std::string c1 = nouvelles.corps["commandes"][0], c2 = nouvelles.corps["commandes"][1],
                    c3 = nouvelles.corps["commandes"][2];
  EXPECT_EQ(mot(c.ecrire("/v1/marche/commande/accepter", {{"commande", c1}})),
            "commandes d'État : réservées aux industriels");
  Json ouverte;
  for (const Json& k : m["commandes"])
    if (k["id"] == c1) ouverte = k;
  ASSERT_TRUE(ouverte.is_object()) << m["commandes"].dump();
  EXPECT_EQ(ouverte["a_moi"], false);
  // Two different times: an open order can be accepted for up to six hours, and the two hours for
  // delivering start at acceptance, when "echeance_dans_s" appears with its full 7200.
  EXPECT_EQ(ouverte["delai_s"], 7200);
  EXPECT_LE(ouverte["expire_dans_s"], 21600);
  EXPECT_GT(ouverte["expire_dans_s"], 21000);
  EXPECT_GE(ouverte["lots"], 2);
  EXPECT_LE(ouverte["lots"], 5);

  const auto prise = i.ecrire("/v1/marche/commande/accepter", {{"commande", c1}});
  ASSERT_EQ(prise.statut, 200);
  EXPECT_EQ(prise.corps["commande"]["a_moi"], true);
  EXPECT_EQ(prise.corps["commande"]["echeance_dans_s"], 7200);
  EXPECT_EQ(mot(i.ecrire("/v1/marche/commande/accepter", {{"commande", c1}})), "commande déjà prise");
  EXPECT_EQ(mot(i.ecrire("/v1/marche/commande/accepter", {{"commande", "c0"}})), "commande introuvable");
  ASSERT_EQ(i.ecrire("/v1/marche/commande/accepter", {{"commande", c2}}).statut, 200);
  ASSERT_EQ(i.ecrire("/v1/marche/commande/accepter", {{"commande", c3}}).statut, 200);
  const std::string c4 = i.essai("/v1/essai/commandes", Json::object()).corps["commandes"][0];
  // The three orders accepted above are all still running, so the fourth meets the limit even
  // though nobody has taken it.
  EXPECT_EQ(mot(i.ecrire("/v1/marche/commande/accepter", {{"commande", c4}})), "trois commandes en cours au plus");

  const std::string r = ouverte["ressource"];
  const std::int64_t lots = ouverte["lots"], prix = ouverte["prix"];
  const auto vide = i.ecrire("/v1/marche/commande/livrer", {{"commande", c1}});
  EXPECT_EQ(vide.statut, 409);
  EXPECT_EQ(mot(vide).rfind("dépôt insuffisant pour livrer (0 ", 0), 0u) << mot(vide);
  // The resource is drawn by the server, hence the variable key. 100 units are enough for every
  // draw, since an order asks for 5 lots at most, which is 50 units.
  i.envoyer_base(base_de({{r, 100}}));
  ASSERT_EQ(i.transferer("deposer", r, static_cast<int>(lots)).statut, 200);
  const std::int64_t avant = i.credits();
  const auto livree = i.ecrire("/v1/marche/commande/livrer", {{"commande", c1}});
  ASSERT_EQ(livree.statut, 200) << livree.corps.dump();
  EXPECT_EQ(livree.corps["paye"], prix * lots);
  EXPECT_EQ(livree.corps["reputation"], 52);
  EXPECT_EQ(i.credits(), avant + prix * lots);
  // The clock has not moved since the rations were bought, so that delivery is still on its way
  // and the deposit is empty even if the order was for rations.
  EXPECT_EQ(i.depot(r)["unites"], 0);

  // Le délai passé, les deux autres sont perdues : −5 de réputation chacune.
  avancer(7201);
  m = i.marche();
  EXPECT_EQ(m["reputation"], 42);
  EXPECT_EQ(m["journal"].size(), 2u);
  EXPECT_EQ(mot(i.ecrire("/v1/marche/commande/livrer", {{"commande", c2}})), "délai dépassé : commande perdue");
  EXPECT_EQ(mot(c.ecrire("/v1/marche/commande/livrer", {{"commande", c3}})),
            "commandes d'État : réservées aux industriels");
}

TEST(MarcheHttps, TrenteOperationsParMinutePuis429SaufLesReferencesRejouees) {
  Joueur j("r");
  // Removing an unknown offer needs no career, goods or Credits, yet it counts as an operation.
  // The reference is kept so that this refusal can be replayed once the limit is reached.
  const Json premiere = {{"offre", "o0"}, {"ref", j.ref()}};
  EXPECT_EQ(mot(j.ecrire("/v1/marche/retirer", premiere)), "annonce introuvable");
  for (int n = 2; n <= 30; ++n) EXPECT_EQ(j.ecrire("/v1/marche/retirer", {{"offre", "o0"}}).statut, 404) << n;
  // The thirty calls before it each had their own reference and ended in a 404, so refused
  // operations count towards the limit as well.
  const auto trop = j.ecrire("/v1/marche/retirer", {{"offre", "o0"}});
  EXPECT_EQ(trop.statut, 429);
  EXPECT_EQ(mot(trop), "trop d'opérations au marché : 30 par minute au plus");
  // Une référence connue se rejoue telle quelle ; une lecture ne compte pas.
  EXPECT_EQ(j.ecrire("/v1/marche/retirer", premiere).statut, 404);
  EXPECT_EQ(j.lire("/v1/marche").statut, 200);
}
