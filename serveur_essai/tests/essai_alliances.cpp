// Les alliances en mémoire : fondation (pas d'invité), invitations, départs, exclusion, chef, modération
// des messages, coalition imposée par un allié inscrit et délégation d'une compagnie.
#include <gtest/gtest.h>

#include "serveur_essai/tests/banc.h"

using namespace essai_serveur;

namespace {
// Built afresh at the top of a test, so the accounts, alliances and clock of one test do not reach
// the next. `ecrire` sends the changes, `lire` reads the result back as one given player, and the
// other helpers are built on these two.
struct Alliance {
  Banc b;
  // These three strings are session tokens, not names: the names are the arguments of `creer`, and
  // the requests below identify their sender by the token. `b` must stay declared above them,
  // since members are initialised in order of declaration.
  std::string chef = b.creer("chefalli"), ami = b.creer("amialli"), tiers = b.creer("tiersalli");

  serveur::Reponse ecrire(const std::string& quoi, const Json& corps, const std::string& jeton) {
    return b.appel("POST", "/v1/alliance/" + quoi, corps, jeton);
  }
  Json lire(const std::string& jeton) { return b.appel("GET", "/v1/alliance", Json(), jeton).corps; }
  // Le compte (« e12 ») d'un membre, par son nom.
  std::string compte(const std::string& nom) {
    // The answer is kept in a local because the loop walks references inside it. It is read with
    // the chief's token, so `compte` works only while chefalli is in an alliance.
    const Json al = lire(chef);
    for (const Json& m : al["alliance"]["membres"])
      if (m["nom"] == nom) return m["compte"];
    // An empty string means that no present member bears that name, for instance after an
    // exclusion. Take the account identifiers before a member leaves.
    return "";
  }
  // Le chef fonde, invite `ami`, qui accepte.
  std::string fonder_a_deux() {
    // `EXPECT` and not `ASSERT`, because GoogleTest's fatal checks need a function that returns
    // nothing, and this one returns the identifier.
    const auto r = ecrire("creer", {{"nom", "Les Essais"}, {"sigle", "R12"}}, chef);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(ecrire("inviter", {{"identifiant", "amialli"}}, chef).statut, 200);
    const std::string id = r.corps["alliance"]["id"];
    EXPECT_EQ(ecrire("accepter", {{"alliance", id}}, ami).statut, 200);
    return id;
  }
  // Texts in the order of the thread, oldest first, with the alliance's own notices mixed with the
  // players' messages; hence the fixed positions checked further down.
  std::vector<std::string> textes(const std::string& jeton) {
    std::vector<std::string> v;
    const Json al = lire(jeton);
    for (const Json& m : al["alliance"]["messages"]) v.push_back(m["texte"]);
    return v;
  }
};
}  // namespace

TEST(ServeurAlliances, FondationRefuseeAuxInvitesEtNomsEnClair) {
  Alliance a;
  const auto g = a.b.appel("POST", "/v1/compte/invite", {{"appareil", std::string(64, 'c')}});
  ASSERT_EQ(g.statut, 200);
  const std::string invite = g.corps["jeton"];
  const auto r = a.ecrire("creer", {{"nom", "Invités"}, {"sigle", "IV"}}, invite);
  EXPECT_EQ(r.statut, 403);
  // A guest may still read: the answer flags him as a guest and gives a null alliance, where
  // founding one gives 403.
  EXPECT_EQ(a.lire(invite)["invite"], true);
  EXPECT_TRUE(a.lire(invite)["alliance"].is_null());

  struct Cas {
    std::string nom, sigle;
    int statut;
  };
  // Lengths just outside the limits: names of 2 and 25 characters, tags of 1 and 5, then a tag
  // with a hyphen. The chief sends them while he has no alliance; if one were accepted, the next
  // ones would get 409 instead of 400.
  for (const Cas& k : {Cas{"ab", "AB", 400}, Cas{std::string(25, 'x'), "AB", 400}, Cas{"Correct", "A", 400},
                       Cas{"Correct", "ABCDE", 400}, Cas{"Correct", "A-B", 400}})
    EXPECT_EQ(a.ecrire("creer", {{"nom", k.nom}, {"sigle", k.sigle}}, a.chef).statut, k.statut) << k.nom << " " << k.sigle;

  // Balises et caractères de contrôle : ôtés ou rendus tels quels, jamais interprétés.
  const auto f = a.ecrire("creer", {{"nom", "  <b>Gué\x01rre</b>\n "}, {"sigle", "É2"}}, a.chef);
  ASSERT_EQ(f.statut, 200);
  const Json& al = f.corps["alliance"];
  // The outer spaces and the line break are trimmed and the \x01 in the middle is dropped, but the
  // tags stay as plain text. The accented tag below has two characters and three bytes in UTF-8.
  EXPECT_EQ(al["nom"], "<b>Guérre</b>");
  EXPECT_EQ(al["sigle"], "É2");
  EXPECT_EQ(al["chef_nom"], "chefalli");
  EXPECT_EQ(al["suis_chef"], true);
  EXPECT_EQ(al["max"], 10);
  ASSERT_EQ(al["messages"].size(), 1u);
  EXPECT_EQ(al["messages"][0]["texte"], "Alliance fondée par chefalli");
  // An empty account marks a notice of the alliance itself; a player's message carries the account
  // of its sender.
  EXPECT_EQ(al["messages"][0]["compte"], "");
  // The name and the tag are both new, so the conflict comes from the founder already having an
  // alliance.
  EXPECT_EQ(a.ecrire("creer", {{"nom", "Seconde"}, {"sigle", "SE"}}, a.chef).statut, 409);
}

TEST(ServeurAlliances, InvitationsAccepteesRefuseesEtRefus) {
  Alliance a;
  // The alliance is founded here and not through `fonder_a_deux`, because this test needs amialli
  // to be invited but not yet a member.
  const std::string id = a.ecrire("creer", {{"nom", "Les Essais"}, {"sigle", "R1"}}, a.chef).corps["alliance"]["id"];
  EXPECT_EQ(a.ecrire("inviter", {{"identifiant", "personne"}}, a.chef).statut, 404);
  EXPECT_EQ(a.ecrire("inviter", {{"identifiant", "chefalli"}}, a.chef).statut, 409);  // déjà membre
  ASSERT_EQ(a.ecrire("inviter", {{"identifiant", "amialli"}}, a.chef).statut, 200);
  EXPECT_EQ(a.ecrire("inviter", {{"identifiant", "amialli"}}, a.chef).statut, 409);  // déjà invité
  ASSERT_EQ(a.ecrire("inviter", {{"identifiant", "tiersalli"}}, a.chef).statut, 200);
  EXPECT_EQ(a.lire(a.chef)["alliance"]["invites"].size(), 2u);

  const Json inv = a.lire(a.ami)["invitations"];
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0]["id"], id);
  EXPECT_EQ(inv[0]["sigle"], "R1");
  EXPECT_EQ(inv[0]["chef_nom"], "chefalli");
  // In an invitation `membres` is a number, here the founder alone; in the alliance view the same
  // key holds the list of members.
  EXPECT_EQ(inv[0]["membres"], 1);

  // A wrong identifier must not use up the real invitation: the same player accepts it with
  // success a few lines below.
  EXPECT_EQ(a.ecrire("accepter", {{"alliance", "a999"}}, a.ami).statut, 404);
  ASSERT_EQ(a.ecrire("refuser", {{"alliance", id}}, a.tiers).statut, 200);
  EXPECT_EQ(a.ecrire("accepter", {{"alliance", id}}, a.tiers).statut, 404);  // l'invitation est tombée
  EXPECT_TRUE(a.lire(a.tiers)["invitations"].empty());
  // Un simple membre n'invite pas.
  ASSERT_EQ(a.ecrire("accepter", {{"alliance", id}}, a.ami).statut, 200);
  // tiersalli has refused and is free to be invited again, so the 403 can only come from the rank
  // of the sender, not from a pending invitation.
  EXPECT_EQ(a.ecrire("inviter", {{"identifiant", "tiersalli"}}, a.ami).statut, 403);
  const Json al = a.lire(a.ami)["alliance"];
  ASSERT_EQ(al["membres"].size(), 2u);
  // Members come in order of arrival, founder at index 0. `moi` depends on the reader: it is true
  // here because amialli's token made the request.
  EXPECT_EQ(al["membres"][1]["nom"], "amialli");
  EXPECT_EQ(al["membres"][1]["moi"], true);
  EXPECT_EQ(al["membres"][0]["chef"], true);
  EXPECT_EQ(al["suis_chef"], false);
  EXPECT_TRUE(al["invites"].empty());  // l'une acceptée, l'autre refusée
  EXPECT_EQ(a.textes(a.ami).back(), "amialli rejoint l'alliance");
}

TEST(ServeurAlliances, ChefExclusionDepartEtDissolution) {
  Alliance a;
  const std::string id = a.fonder_a_deux();
  ASSERT_EQ(a.ecrire("inviter", {{"identifiant", "tiersalli"}}, a.chef).statut, 200);
  ASSERT_EQ(a.ecrire("accepter", {{"alliance", id}}, a.tiers).statut, 200);
  // Noted while the three are still members: once tiersalli is excluded, `compte` would return an
  // empty string for him.
  const std::string e_chef = a.compte("chefalli"), e_ami = a.compte("amialli"), e_tiers = a.compte("tiersalli");

  // The four refusals tell the causes apart: 403 for a member who is not chief, 404 for an unknown
  // account, 400 for a chief who excludes himself.
  EXPECT_EQ(a.ecrire("exclure", {{"compte", e_tiers}}, a.ami).statut, 403);
  EXPECT_EQ(a.ecrire("chef", {{"compte", e_ami}}, a.ami).statut, 403);
  EXPECT_EQ(a.ecrire("exclure", {{"compte", "e999"}}, a.chef).statut, 404);
  EXPECT_EQ(a.ecrire("exclure", {{"compte", e_chef}}, a.chef).statut, 400);
  ASSERT_EQ(a.ecrire("exclure", {{"compte", e_tiers}}, a.chef).statut, 200);
  EXPECT_TRUE(a.lire(a.tiers)["alliance"].is_null());
  EXPECT_EQ(a.ecrire("quitter", Json::object(), a.tiers).statut, 409);

  ASSERT_EQ(a.ecrire("chef", {{"compte", e_ami}}, a.chef).statut, 200);
  EXPECT_EQ(a.lire(a.ami)["alliance"]["suis_chef"], true);
  EXPECT_EQ(a.lire(a.chef)["alliance"]["chef_nom"], "amialli");
  // Le chef qui part laisse la tête au plus ancien ; le dernier qui part dissout l'alliance.
  ASSERT_EQ(a.ecrire("quitter", Json::object(), a.ami).statut, 200);
  EXPECT_EQ(a.lire(a.chef)["alliance"]["suis_chef"], true);
  const auto t = a.textes(a.chef);
  // The refused requests above leave no notice, otherwise the positions would shift. The departure
  // is written before the succession it causes, hence 5 then 6.
  ASSERT_EQ(t.size(), 7u);  // fondation, deux arrivées, exclusion, chef, départ, chef
  EXPECT_EQ(t[3], "tiersalli est exclu de l'alliance");
  EXPECT_EQ(t[4], "amialli est le nouveau chef");
  EXPECT_EQ(t[5], "amialli quitte l'alliance");
  EXPECT_EQ(t[6], "chefalli est le nouveau chef");
  ASSERT_EQ(a.ecrire("quitter", Json::object(), a.chef).statut, 200);
  EXPECT_EQ(a.ecrire("accepter", {{"alliance", id}}, a.tiers).statut, 404);
  // The table is counted directly: through the API, a dissolved alliance would look to its last
  // member like one he has simply left.
  EXPECT_EQ(a.b.magasin->db().execAndGet("SELECT COUNT(*) FROM alliances").getInt(), 0);
}

TEST(ServeurAlliances, ModerationDesMessages) {
  Alliance a;
  a.fonder_a_deux();
  EXPECT_EQ(a.ecrire("message", {{"texte", "salut"}}, a.tiers).statut, 409);
  ASSERT_EQ(a.ecrire("message", {{"texte", "Je prends le flanc est, rendez-vous à Corvel"}}, a.ami).statut, 200);
  a.b.horloge.passer(1.0);
  // 1.0 s after an accepted message is too soon, while the 2.1 s steps further down are enough.
  // The bench clock is moved by hand, so nothing really waits.
  EXPECT_EQ(a.ecrire("message", {{"texte", "encore un"}}, a.ami).statut, 429);
  // Un autre membre n'est pas retenu par la cadence du premier.
  EXPECT_EQ(a.ecrire("message", {{"texte", "Bien reçu, je tiens Fendrac"}}, a.chef).statut, 200);
  a.b.horloge.passer(2.2);
  // The only accepted text, of exactly 200 characters, must stay last: once accepted it starts the
  // delay of its sender. The text of 201 is refused for its length, and the first one for being
  // empty once its spaces and control characters are gone.
  struct Cas {
    std::string texte;
    int statut;
  };
  // Le contenu d'abord : refusés tout de suite l'un après l'autre, ils ne retiennent pas le suivant.
  for (const Cas& k : {Cas{" \t\x02 ", 400}, Cas{std::string(201, 'a'), 400}, Cas{"m3rde alors", 400},
                       Cas{"espèce de pUt3s", 400}, Cas{"quel CONNNARD", 400}, Cas{"sal0pes !", 400},
                       Cas{"Enculé", 400}, Cas{"voir http://exemple", 400}, Cas{"va sur WWW.site", 400},
                       Cas{"ostrevalden.fr/carte", 400}, Cas{"kervo.io", 400}, Cas{"tiens: exemple.com.", 400},
                       Cas{std::string(200, 'b'), 200}})
    EXPECT_EQ(a.ecrire("message", {{"texte", k.texte}}, a.ami).statut, k.statut) << k.texte;
  // Sent right after an accepted message, with the clock still, yet the answer names the forbidden
  // word and not the cadence: the content is judged before the delay.
  EXPECT_EQ(a.ecrire("message", {{"texte", "m3rde alors"}}, a.ami).corps["message"], "message refusé : mot interdit");
  EXPECT_EQ(a.ecrire("message", {{"texte", "x.com"}}, a.ami).corps["message"], "message refusé : pas de lien");
  // Pas de refus pour un mot anodin ni pour un nombre à virgule.
  a.b.horloge.passer(2.2);
  EXPECT_EQ(a.ecrire("message", {{"texte", "constant, le 3.5 à 21h"}}, a.ami).statut, 200);

  // Les messages de joueurs reviennent en texte brut : balises gardées, contrôles ôtés.
  a.b.horloge.passer(2.2);
  ASSERT_EQ(a.ecrire("message", {{"texte", "<i>a\x1b[31m</i> "}}, a.chef).statut, 200);
  const Json m = a.lire(a.ami)["alliance"]["messages"].back();
  // Only the escape byte goes; the « [31m » that followed it is ordinary text and stays, while the
  // final space is trimmed.
  EXPECT_EQ(m["texte"], "<i>a[31m</i>");
  EXPECT_EQ(m["nom"], "chefalli");
  EXPECT_EQ(m["compte"], a.compte("chefalli"));
  // Les 50 derniers seulement.
  for (int i = 0; i < 60; ++i) {
    a.b.horloge.passer(2.1);
    ASSERT_EQ(a.ecrire("message", {{"texte", "n" + std::to_string(i)}}, a.ami).statut, 200);
  }
  const auto t = a.textes(a.chef);
  ASSERT_EQ(t.size(), 50u);
  // Sixty messages, n0 to n59, with fifty kept: 60 - 50 = 10, so the thread now begins at n10 and
  // the earlier notices have been pushed out.
  EXPECT_EQ(t.front(), "n10");
  EXPECT_EQ(t.back(), "n59");
}

TEST(ServeurAlliances, CoalitionDeLAllieEtDelegationDUnSecteur) {
  Alliance a;
  a.fonder_a_deux();
  const auto camp = [&](const std::string& quoi, const Json& corps, const std::string& jeton) {
    return a.b.appel("POST", "/v1/campagne/essai/" + quoi, corps, jeton);
  };
  // The chief must register first: the coalition imposed on amialli is that of an ally already in
  // the campaign.
  ASSERT_EQ(camp("rejoindre", {{"coalition", "S"}}, a.chef).statut, 200);
  // L'allié demande le nord : il rejoint le sud de son chef.
  const auto j = camp("rejoindre", {{"coalition", "N"}}, a.ami);
  ASSERT_EQ(j.statut, 200);
  EXPECT_EQ(j.corps["moi"]["coalition"], "S");
  ASSERT_EQ(j.corps["moi"]["allies"].size(), 1u);
  EXPECT_EQ(j.corps["moi"]["allies"][0]["nom"], "chefalli");
  ASSERT_EQ(camp("rejoindre", {{"coalition", "N"}}, a.tiers).statut, 200);

  // Three distinct refusals: a name that does not exist (404), oneself (400), then a real player
  // who is not in the alliance (409).
  EXPECT_EQ(camp("deleguer", {{"identifiant", "inconnu"}}, a.ami).statut, 404);
  EXPECT_EQ(camp("deleguer", {{"identifiant", "amialli"}}, a.ami).statut, 400);
  EXPECT_EQ(camp("deleguer", {{"identifiant", "tiersalli"}}, a.ami).statut, 409);
  const auto d = camp("deleguer", {{"identifiant", "chefalli"}}, a.ami);
  ASSERT_EQ(d.statut, 200);
  std::string cie;
  for (const Json& k : d.corps["compagnies"])
    if (k["moi"] == true) {
      EXPECT_EQ(k["delegue"], "chefalli");
      cie = k["id"];
    }
  // An order with an empty company applies to the sender's own, so an empty identifier here would
  // make the orders below move the chief's company.
  ASSERT_FALSE(cie.empty());
  const Json vue = a.b.appel("GET", "/v1/campagne/essai", Json(), a.chef).corps;
  // Without this flag the test would pass even if the chief did not see the company at all, since
  // the checks sit inside the loop.
  bool vue_alliee = false;
  for (const Json& k : vue["compagnies"])
    if (k["id"] == cie) {
      vue_alliee = true;
      EXPECT_EQ(k["alliance"], true);
      EXPECT_EQ(k["delegue_a_moi"], true);
      EXPECT_TRUE(k.contains("posture") && k.contains("force") && k["chemin"].is_array());
    }
  EXPECT_TRUE(vue_alliee);

  // Le délégué mène la compagnie d'un secteur (31 → voisin) ; plus loin : 403 ; le tiers : 403.
  const int loin = 3;
  int secteur = -1;
  for (const Json& k : vue["compagnies"])
    if (k["id"] == cie) secteur = k["secteur"];
  ASSERT_EQ(secteur, 31);
  const int voisin = vue["carte"][31]["voisins"][0];
  EXPECT_EQ(camp("ordre", {{"destination", loin}, {"compagnie", cie}}, a.chef).statut, 403);
  EXPECT_EQ(camp("ordre", {{"destination", voisin}, {"compagnie", cie}}, a.tiers).statut, 403);
  const auto o = camp("ordre", {{"destination", voisin}, {"compagnie", cie}}, a.chef);
  EXPECT_EQ(o.statut, 200) << o.corps.dump();

  // L'allié qui quitte l'alliance reprend sa compagnie : la délégation tombe.
  ASSERT_EQ(a.ecrire("quitter", Json::object(), a.ami).statut, 200);
  // The company still exists and the sender is the same as for the accepted order; only the
  // delegation has gone, with the alliance.
  EXPECT_EQ(camp("ordre", {{"destination", 31}, {"compagnie", cie}}, a.chef).statut, 403);
  const Json apres = a.b.appel("GET", "/v1/campagne/essai", Json(), a.ami).corps;
  for (const Json& k : apres["compagnies"])
    if (k["moi"] == true) {
      EXPECT_TRUE(k["delegue"].is_null());
    }
  // The link is cut on both sides: the chief, who did not leave, no longer has an ally in the
  // campaign either.
  EXPECT_TRUE(a.b.appel("GET", "/v1/campagne/essai", Json(), a.chef).corps["moi"]["allies"].empty());
}
