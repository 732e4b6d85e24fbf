// Les règles du serveur d'essai en mémoire : enveloppe, comptes et sessions, invités, copie de base et
// versions, Lingots et références, commandes d'essai, reprise après un arrêt.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <sys/stat.h>

#include <SQLiteCpp/Database.h>

#include <fstream>

#include "scripts/base/campagne.h"
#include "serveur_essai/tests/base_depart.h"
#include "serveur_essai/tests/banc.h"

using namespace essai_serveur;
using serveur::Requete;

namespace {
// La base de départ, avec son journal et des lingots d'essai.
Json base_importee(double temps_base = 100.0) {
  Json b = base_de_depart(temps_base);
  b["journal"] = Json::array({"Base fondée", "Import d'une base hors ligne"});
  b["lingots_test"] = 99999;
  return b;
}

Json envoi(const Json& base, std::int64_t precedent, const std::string& id, const std::string& incertain = "") {
  Json c = {{"base", base}, {"numero_precedent", precedent}, {"id_envoi", id}};
  if (!incertain.empty()) c["envoi_incertain"] = incertain;
  return c;
}
}  // namespace

TEST(ServeurEnveloppe, ChaqueReponseSuitLaRegleOkMessage) {
  Banc b;
  const std::string jeton = b.creer("robot1");
  struct Cas {
    std::string methode, chemin, corps, protocole;
    bool avec_jeton;
    int statut;
    std::string mot;  // attendu dans le message (refus)
  };
  const std::string profond = std::string(65, '[') + std::string(65, ']');
  const std::string gros = "{\"identifiant\":\"" + std::string(70'000, 'a') + "\"}";
  const std::vector<Cas> cas = {
      {"GET", "/v1/etat", "", "", false, 200, ""},  // sans en-tête de protocole : permis ici seulement
      {"GET", "/v1/etat", "", "1", true, 200, ""},
      {"GET", "/v1/compte", "", "", true, 400, "protocole absent non pris en charge (le serveur parle le 1)"},
      {"GET", "/v1/compte", "", "2", true, 400, "protocole 2 non pris en charge"},
      {"GET", "/v1/compte", "", "0", true, 400, "protocole 0 non pris en charge"},
      {"DELETE", "/v1/etat", "", "1", false, 405, "méthode"},
      {"POST", "/v1/etat", "{}", "1", false, 405, "méthode"},
      {"GET", "/v1/rien", "", "1", false, 404, "chemin inconnu"},
      {"POST", "/v1/compte/creer", "pas du json", "1", false, 400, "requête illisible"},
      {"POST", "/v1/compte/creer", "[1,2]", "1", false, 400, "requête illisible"},
      {"POST", "/v1/compte/creer", "\"texte\"", "1", false, 400, "requête illisible"},
      {"POST", "/v1/compte/creer", profond, "1", false, 400, "requête illisible"},
      {"POST", "/v1/compte/creer", gros, "1", false, 400, "requête trop grande"},
      // Les envois de base ne répondent jamais 400, même avant la session.
      {"PUT", "/v1/base", "pas du json", "1", false, 422, "sauvegarde refusée : requête illisible"},
      {"PUT", "/v1/base", "[]", "1", true, 422, "sauvegarde refusée : "},
      {"GET", "/v1/compte", "", "1", false, 401, "session inconnue ou terminée : reconnectez-vous"},
      {"GET", "/v1/compte", "", "1", true, 200, ""},
      {"GET", "/v1/compte", "{}", "1", true, 200, ""},
  };
  for (const Cas& c : cas) {
    Requete r;
    r.methode = c.methode;
    r.chemin = c.chemin;
    r.corps = c.corps;
    if (!c.protocole.empty()) r.protocole = c.protocole;
    if (c.avec_jeton) r.autorisation = "Bearer " + jeton;
    const auto rep = b.brut(r);
    SCOPED_TRACE(c.methode + " " + c.chemin + " " + c.corps.substr(0, 20));
    EXPECT_EQ(rep.statut, c.statut);
    ASSERT_TRUE(rep.corps.is_object());
    EXPECT_EQ(rep.corps.value("ok", false), c.statut == 200);
    if (c.statut != 200) {
      EXPECT_NE(message(rep).find(c.mot), std::string::npos) << message(rep);
    }
  }
  const auto etat = b.appel("GET", "/v1/etat");
  EXPECT_EQ(etat.corps["protocole"], 1);
  EXPECT_EQ(etat.corps["fonctions"], Json::array({"campagne", "marche"}));
  EXPECT_EQ(etat.corps["essai"], true);
  EXPECT_EQ(etat.corps["heure"], 1'800'000'000);
}

TEST(ServeurEnveloppe, UnJetonPerimeNeGeneJamaisLesAppelsSansSession) {
  Banc b;
  const std::string perime(64, 'a');
  EXPECT_EQ(b.appel("GET", "/v1/etat", Json(), perime).statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/compte/creer", {{"identifiant", "neuf"}, {"mot_de_passe", "12345678"}}, perime).statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", "neuf"}, {"mot_de_passe", "12345678"}}, perime).statut,
            200);
  EXPECT_EQ(b.appel("POST", "/v1/compte/invite", {{"appareil", std::string(64, 'b')}}, perime).statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 1}}, perime).statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/compte/deconnexion", Json::object(), perime).statut, 200);
}

TEST(ServeurEnveloppe, UnPrefixeDAdresseDevantTousLesChemins) {
  serveur::Reglages r;
  r.prefixe = "/jeu";
  Banc b(r);
  EXPECT_EQ(b.appel("GET", "/jeu/v1/etat").statut, 200);
  EXPECT_EQ(b.appel("POST", "/jeu/v1/essai/horloge", {{"avance_s", 5}}).statut, 200);
  EXPECT_EQ(b.appel("GET", "/v1/etat").statut, 404);
  EXPECT_EQ(b.appel("GET", "/jeu2/v1/etat").statut, 404);
}

TEST(ServeurComptes, CreationConnexionSessionsEtDeconnexion) {
  Banc b;
  const auto cree = b.appel("POST", "/v1/compte/creer", {{"identifiant", "Robot7"}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(cree.statut, 200);
  const std::string j1 = cree.corps["jeton"];
  EXPECT_TRUE(serveur::hexa_minuscule(j1, 64)) << j1;
  const Json fiche = cree.corps["compte"];
  const std::string id = fiche["id"];
  EXPECT_TRUE(id.size() > 1 && id[0] == 'e' && id.find_first_not_of("0123456789", 1) == std::string::npos) << id;
  EXPECT_EQ(fiche["identifiant"], "Robot7");
  EXPECT_EQ(fiche["invite"], false);
  EXPECT_EQ(fiche["lingots"], 500);

  // Identifiant unique sans égard à la casse ; les refus de forme.
  struct Cas {
    std::string identifiant, mdp;
    int statut;
    std::string mot;
  };
  for (const Cas& c : std::vector<Cas>{{"robot7", "motdepasse", 409, "identifiant déjà pris"},
                                       {"ab", "motdepasse", 400, "identifiant : 3 à 20 caractères"},
                                       {std::string(21, 'a'), "motdepasse", 400, "identifiant : 3 à 20"},
                                       {"a b c", "motdepasse", 400, "identifiant : "},
                                       {"<b>x</b>", "motdepasse", 400, "identifiant : "},
                                       {"robot8", "court", 400, "mot de passe : 8 à 64 caractères"},
                                       {"robot8", std::string(65, 'x'), 400, "mot de passe : 8 à 64"}}) {
    const auto r = b.appel("POST", "/v1/compte/creer", {{"identifiant", c.identifiant}, {"mot_de_passe", c.mdp}});
    EXPECT_EQ(r.statut, c.statut) << c.identifiant;
    EXPECT_NE(message(r).find(c.mot), std::string::npos) << message(r);
  }
  // Un mot de passe de 8 caractères accentués compte 8 caractères, pas 16 octets.
  EXPECT_EQ(b.appel("POST", "/v1/compte/creer", {{"identifiant", "accents"}, {"mot_de_passe", "éééééééé"}}).statut, 200);

  // Même texte pour un mauvais mot de passe et un identifiant inconnu ; la session en cours reste.
  for (const auto& [id, mdp] : std::vector<std::pair<std::string, std::string>>{{"robot7", "mauvais!"}, {"personne", "motdepasse"}}) {
    const auto r = b.appel("POST", "/v1/compte/connexion", {{"identifiant", id}, {"mot_de_passe", mdp}});
    EXPECT_EQ(r.statut, 401);
    EXPECT_EQ(message(r), "identifiant ou mot de passe incorrect");
  }
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j1).statut, 200);

  // Une connexion ouvre une autre session sans fermer la première.
  const auto co = b.appel("POST", "/v1/compte/connexion", {{"identifiant", "ROBOT7"}, {"mot_de_passe", "motdepasse"}});
  ASSERT_EQ(co.statut, 200);
  const std::string j2 = co.corps["jeton"];
  EXPECT_NE(j1, j2);
  EXPECT_EQ(co.corps["compte"]["id"], fiche["id"]);
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j1).corps["compte"]["id"], fiche["id"]);

  // La déconnexion termine le jeton présenté, et lui seul.
  EXPECT_EQ(b.appel("POST", "/v1/compte/deconnexion", Json::object(), j1).statut, 200);
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j1).statut, 401);
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j2).statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/compte/deconnexion", Json::object()).statut, 200);
}

TEST(ServeurComptes, LesSecretsNeSontGardesQueParLeurEmpreinte) {
  Banc b;
  const std::string secret(64, 'c');
  const std::string jeton = b.creer("robot1", "motdepasse-secret");
  ASSERT_EQ(b.appel("POST", "/v1/compte/invite", {{"appareil", secret}}).statut, 200);
  b.fermer();
  struct stat s{};
  ASSERT_EQ(::stat(b.chemin.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
  // Ni le jeton, ni le mot de passe, ni le secret d'appareil en clair dans le fichier.
  std::string contenu;
  {
    std::ifstream f(b.chemin, std::ios::binary);
    contenu.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_EQ(contenu.find(jeton), std::string::npos);
  EXPECT_EQ(contenu.find("motdepasse-secret"), std::string::npos);
  EXPECT_EQ(contenu.find(secret), std::string::npos);
}

TEST(ServeurComptes, InviteParSecretDAppareilEtRattachement) {
  Banc b;
  const std::string s1(64, '1'), s2(64, '2');
  const auto g1 = b.appel("POST", "/v1/compte/invite", {{"appareil", s1}});
  ASSERT_EQ(g1.statut, 200);
  EXPECT_EQ(g1.corps["compte"]["invite"], true);
  EXPECT_EQ(g1.corps["compte"]["identifiant"], "");
  const std::string jeton = g1.corps["jeton"], id = g1.corps["compte"]["id"];
  // Même secret : même compte ; autre secret : autre compte.
  EXPECT_EQ(b.appel("POST", "/v1/compte/invite", {{"appareil", s1}}).corps["compte"]["id"], id);
  EXPECT_NE(b.appel("POST", "/v1/compte/invite", {{"appareil", s2}}).corps["compte"]["id"], id);
  for (const Json& mauvais : {Json(std::string(63, 'a')), Json(std::string(64, 'A')), Json(std::string(64, 'g')), Json(7)})
    EXPECT_EQ(message(b.appel("POST", "/v1/compte/invite", {{"appareil", mauvais}})), "secret d'appareil invalide");
  // Un invité n'a pas de mot de passe : aucune connexion par identifiant vide.
  EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", ""}, {"mot_de_passe", ""}}).statut, 401);

  // L'invité garde sa base et ses Lingots en prenant un identifiant.
  ASSERT_EQ(b.appel("PUT", "/v1/base", envoi(base_importee(), 0, "a1"), jeton).statut, 200);
  ASSERT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", -100}, {"motif", "essai"}}, jeton).statut, 200);
  b.creer("pris");
  EXPECT_EQ(message(b.appel("POST", "/v1/compte/rattacher", {{"identifiant", "PRIS"}, {"mot_de_passe", "motdepasse"}}, jeton)),
            "identifiant déjà pris");
  EXPECT_EQ(b.appel("POST", "/v1/compte/rattacher", {{"identifiant", "x"}, {"mot_de_passe", "motdepasse"}}, jeton).statut, 400);
  const auto lie = b.appel("POST", "/v1/compte/rattacher",
                           {{"identifiant", "ancien_invite"}, {"mot_de_passe", "motdepasse"}, {"email", ""}}, jeton);
  ASSERT_EQ(lie.statut, 200);
  EXPECT_EQ(lie.corps["jeton"], jeton);
  EXPECT_EQ(lie.corps["compte"]["id"], id);
  EXPECT_EQ(lie.corps["compte"]["invite"], false);
  EXPECT_EQ(lie.corps["compte"]["lingots"], 400);
  const auto base = b.appel("GET", "/v1/base", Json(), jeton);
  EXPECT_EQ(base.corps["numero"], 1);
  EXPECT_EQ(base.corps["base"]["journal"], base_importee()["journal"]);
  EXPECT_EQ(message(b.appel("POST", "/v1/compte/rattacher", {{"identifiant", "autre"}, {"mot_de_passe", "motdepasse"}}, jeton)),
            "ce compte a déjà un identifiant");
  // Le compte s'ouvre par son mot de passe ; le secret d'appareil, libéré, fait un nouvel invité.
  const auto co = b.appel("POST", "/v1/compte/connexion", {{"identifiant", "ancien_invite"}, {"mot_de_passe", "motdepasse"}});
  EXPECT_EQ(co.corps["compte"]["id"], id);
  const auto g3 = b.appel("POST", "/v1/compte/invite", {{"appareil", s1}});
  EXPECT_NE(g3.corps["compte"]["id"], id);
  EXPECT_EQ(g3.corps["compte"]["invite"], true);
}

TEST(ServeurComptes, EchecsDeConnexionEtCreationsLimitesEnTempsReel) {
  Banc b;
  b.creer("robot1");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", "robot1"}, {"mot_de_passe", "mauvais!"}}).statut, 401);
  // Le sixième essai est refusé, même avec le bon mot de passe, quelle que soit la casse.
  const auto bloque = b.appel("POST", "/v1/compte/connexion", {{"identifiant", "Robot1"}, {"mot_de_passe", "motdepasse1"}});
  EXPECT_EQ(bloque.statut, 429);
  EXPECT_EQ(message(bloque), "trop d'essais : réessayez dans quelques minutes");
  // L'horloge d'essai n'y fait rien : c'est le temps réel qui compte.
  b.horloge.t_mur += 3600;
  EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", "robot1"}, {"mot_de_passe", "motdepasse1"}}).statut, 429);
  b.horloge.t_reel += 301;
  EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", "robot1"}, {"mot_de_passe", "motdepasse1"}}).statut, 200);

  // 60 créations par minute pour tout le serveur (les essais refusés comptent aussi).
  b.horloge.t_reel += 120;
  for (int i = 0; i < 59; ++i) b.appel("POST", "/v1/compte/creer", {{"identifiant", "x"}, {"mot_de_passe", "motdepasse"}});
  EXPECT_EQ(b.appel("POST", "/v1/compte/creer", {{"identifiant", "soixante"}, {"mot_de_passe", "motdepasse"}}).statut, 200);
  const auto trop = b.appel("POST", "/v1/compte/creer", {{"identifiant", "soixante1"}, {"mot_de_passe", "motdepasse"}});
  EXPECT_EQ(trop.statut, 429);
  EXPECT_EQ(message(trop), "trop de créations de comptes : réessayez dans une minute");
  b.horloge.t_reel += 60;
  EXPECT_EQ(b.appel("POST", "/v1/compte/creer", {{"identifiant", "soixante1"}, {"mot_de_passe", "motdepasse"}}).statut, 200);
}

TEST(ServeurBase, CopieVersionsConflitsEtEnvoisIncertains) {
  Banc b;
  const std::string j = b.creer("robot1");
  auto lire = [&] { return b.appel("GET", "/v1/base", Json(), j).corps; };
  Json vide = lire();
  EXPECT_EQ(vide["numero"], 0);
  EXPECT_TRUE(vide["base"].is_null());
  EXPECT_EQ(vide["absent_s"], 0.0);
  EXPECT_EQ(vide["lingots"], 500);
  EXPECT_EQ(vide["compte"]["identifiant"], "robot1");

  // Premier envoi : gardé tel quel, sauf « lingots_test », toujours le vrai solde.
  Json base = base_importee();
  const auto r1 = b.appel("PUT", "/v1/base", envoi(base, 0, "rb0123456789abcdef01234567"), j);
  ASSERT_EQ(r1.statut, 200) << message(r1);
  EXPECT_EQ(r1.corps["numero"], 1);
  EXPECT_EQ(r1.corps["lingots"], 500);
  Json lue = lire();
  EXPECT_EQ(lue["base"]["lingots_test"], 500);
  EXPECT_EQ(lue["base"]["journal"], base["journal"]);
  // L'absence se mesure à l'horloge du serveur, jamais à l'« horodatage » de l'appareil.
  b.horloge.passer(3);
  ASSERT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 1200}}).statut, 200);
  lue = lire();
  EXPECT_DOUBLE_EQ(lue["absent_s"].get<double>(), 1203.0);
  EXPECT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", 25}, {"motif", "prime"}}, j).statut, 200);
  EXPECT_EQ(lire()["base"]["lingots_test"], 525);  // à la lecture aussi
  EXPECT_DOUBLE_EQ(lire()["absent_s"].get<double>(), 1203.0);  // une lecture n'écrit rien

  // Le même envoi arrivé deux fois : la même version, rien de gardé de nouveau.
  Json autre = base;
  autre["journal"].push_back("doublon");
  const auto r1bis = b.appel("PUT", "/v1/base", envoi(autre, 0, "rb0123456789abcdef01234567"), j);
  EXPECT_EQ(r1bis.statut, 200);
  EXPECT_EQ(r1bis.corps["numero"], 1);
  EXPECT_EQ(lire()["base"]["journal"], base["journal"]);

  // Suite normale, puis un envoi sur une version dépassée : conflit.
  base["temps_base"] = 110.0;
  base["horodatage"] = 1'000.0;  // l'horloge de l'appareil, dix heures en arrière : sans effet
  ASSERT_EQ(b.appel("PUT", "/v1/base", envoi(base, 1, "e2"), j).corps["numero"], 2);
  EXPECT_DOUBLE_EQ(lire()["absent_s"].get<double>(), 0.0);
  const auto conflit = b.appel("PUT", "/v1/base", envoi(base, 1, "e3"), j);
  EXPECT_EQ(conflit.statut, 409);
  EXPECT_EQ(message(conflit), "la base a été modifiée depuis un autre appareil");

  // L'envoi « e2 » est resté sans réponse pour l'appareil : le suivant, posé sur la version 1 mais
  // nommant e2 comme incertain, se pose sur la version 2 au lieu d'un conflit.
  base["temps_base"] = 120.0;
  const auto sur = b.appel("PUT", "/v1/base", envoi(base, 1, "e4", "e2"), j);
  EXPECT_EQ(sur.statut, 200) << message(sur);
  EXPECT_EQ(sur.corps["numero"], 3);
  // Un incertain qui n'est pas l'auteur de la copie ne donne rien.
  EXPECT_EQ(b.appel("PUT", "/v1/base", envoi(base, 1, "e5", "e2"), j).statut, 409);

  // Défauts de contenu : 422 et rien de changé.
  struct Cas {
    Json corps;
    std::string mot;
  };
  Json sans_numero = envoi(base, 3, "e6");
  sans_numero.erase("numero_precedent");
  Json sans_base = envoi(base, 3, "e6");
  sans_base.erase("base");
  for (const Cas& c : std::vector<Cas>{{sans_numero, "numéro précédent"},
                                       {envoi(base, 3, "é"), "identifiant d'envoi"},
                                       {envoi(base, 3, std::string(65, 'a')), "identifiant d'envoi"},
                                       {envoi(base, 3, "e6", "a b"), "identifiant d'envoi"},
                                       {sans_base, "base absente ou incomplète"}}) {
    const auto r = b.appel("PUT", "/v1/base", c.corps, j);
    EXPECT_EQ(r.statut, 422);
    EXPECT_EQ(message(r).rfind("sauvegarde refusée : ", 0), 0u) << message(r);
    EXPECT_NE(message(r).find(c.mot), std::string::npos) << message(r);
  }
  Json forge = base;
  forge["ressources"]["kervo"] = 5 * 2000.0;
  EXPECT_EQ(b.appel("PUT", "/v1/base", envoi(forge, 3, "e7"), j).statut, 422);
  const Json apres = lire();
  EXPECT_EQ(apres["numero"], 3);
  EXPECT_EQ(apres["base"]["temps_base"], 120.0);
  // Le 401 passe après la lecture du corps, avant tout le reste.
  EXPECT_EQ(b.appel("PUT", "/v1/base", envoi(base, 3, "e8")).statut, 401);
}

TEST(ServeurLingots, DepenseUneFoisParReferenceEtGrandLivre) {
  Banc b;
  const std::string j = b.creer("robot1");
  const Json corps = {{"objet", "reconstitution"}, {"ref", "0123456789abcdef01234567"}};
  const auto d1 = b.appel("POST", "/v1/lingots/depenser", corps, j);
  ASSERT_EQ(d1.statut, 200) << message(d1);
  EXPECT_EQ(d1.corps["solde"], 440);
  EXPECT_EQ(d1.corps["prix"], 60);
  // Renvoyé avec la même référence : même réponse, rien de débité deux fois.
  const auto d2 = b.appel("POST", "/v1/lingots/depenser", corps, j);
  EXPECT_EQ(d2.statut, 200);
  EXPECT_EQ(d2.corps, d1.corps);
  Json livre = b.appel("GET", "/v1/lingots", Json(), j).corps;
  EXPECT_EQ(livre["solde"], 440);
  ASSERT_EQ(livre["mouvements"].size(), 2u);
  EXPECT_EQ(livre["mouvements"][0]["motif"], "solde de départ");
  EXPECT_EQ(livre["mouvements"][0]["montant"], 500);
  EXPECT_EQ(livre["mouvements"][1]["montant"], -60);
  EXPECT_EQ(livre["mouvements"][1]["motif"], "Doctrine de reconstitution (reconstitution)");
  EXPECT_EQ(livre["mouvements"][1]["solde"], 440);

  // Références : même réf pour un autre corps ou un autre chemin, forme invalide, objet inconnu.
  EXPECT_EQ(message(b.appel("POST", "/v1/lingots/depenser", {{"objet", "autre"}, {"ref", corps["ref"]}}, j)),
            "référence déjà utilisée pour une autre opération");
  for (const Json& ref : {Json("court"), Json(std::string(65, 'a')), Json("pas une ref!"), Json(12345678)})
    EXPECT_EQ(message(b.appel("POST", "/v1/lingots/depenser", {{"objet", "reconstitution"}, {"ref", ref}}, j)),
              "référence invalide");
  EXPECT_EQ(message(b.appel("POST", "/v1/lingots/depenser", {{"objet", "fusee"}, {"ref", "ref-inconnu1"}}, j)),
            "objet inconnu : fusee");
  // Une référence appartient à son compte : un autre compte peut la reprendre.
  const std::string j2 = b.creer("robot2");
  EXPECT_EQ(b.appel("POST", "/v1/lingots/depenser", corps, j2).corps["solde"], 440);

  // Solde trop bas : refus avec le solde, sans mouvement ; le refus, définitif, est rejoué tel quel.
  ASSERT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", -400}, {"motif", "vidage"}}, j).corps["solde"], 40);
  const Json pauvre = {{"objet", "reconstitution"}, {"ref", "ref-pauvre-0001"}};
  const auto refuse = b.appel("POST", "/v1/lingots/depenser", pauvre, j);
  EXPECT_EQ(refuse.statut, 409);
  EXPECT_EQ(message(refuse), "Lingots insuffisants (40 pour 60)");
  EXPECT_EQ(refuse.corps["solde"], 40);
  ASSERT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", 100}, {"motif", "renfort"}}, j).corps["solde"], 140);
  EXPECT_EQ(b.appel("POST", "/v1/lingots/depenser", pauvre, j).corps, refuse.corps);
  livre = b.appel("GET", "/v1/lingots", Json(), j).corps;
  EXPECT_EQ(livre["solde"], 140);
  EXPECT_EQ(livre["mouvements"].back()["motif"], "renfort");
  EXPECT_EQ(livre["mouvements"][2]["montant"], -400);

  // Crédit d'essai : entier signé, motif de 1 à 120 caractères, jamais sous zéro.
  EXPECT_EQ(message(b.appel("POST", "/v1/essai/crediter", {{"montant", -141}, {"motif", "x"}}, j)), "solde négatif refusé");
  EXPECT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", 1.5}, {"motif", "x"}}, j).statut, 400);
  EXPECT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", 1}, {"motif", " \x01 "}}, j).statut, 400);
  EXPECT_EQ(b.appel("POST", "/v1/essai/crediter", {{"montant", 1}, {"motif", "x"}}).statut, 401);

  // Au plus les 50 derniers mouvements, du plus ancien au plus récent.
  for (int i = 0; i < 60; ++i) b.appel("POST", "/v1/essai/crediter", {{"montant", 1}, {"motif", "m" + std::to_string(i)}}, j);
  livre = b.appel("GET", "/v1/lingots", Json(), j).corps;
  ASSERT_EQ(livre["mouvements"].size(), 50u);
  EXPECT_EQ(livre["mouvements"][0]["motif"], "m10");
  EXPECT_EQ(livre["mouvements"].back()["motif"], "m59");
  EXPECT_EQ(livre["mouvements"].back()["solde"], 200);
}

TEST(ServeurEssai, UneAvanceDHorlogeQuiNEstPasEcriteNeBougePasLHorloge) {
  Banc b;
  const Json h0 = b.appel("GET", "/v1/etat").corps["heure"];
  {
    // Un autre écrivain tient la base au-delà du délai d'attente : l'avance échoue, l'heure reste.
    SQLite::Database autre(b.chemin, SQLite::OPEN_READWRITE);
    autre.exec("BEGIN IMMEDIATE");
    EXPECT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 3600}}).statut, 503);
    EXPECT_EQ(b.appel("GET", "/v1/etat").corps["heure"], h0);
    autre.exec("ROLLBACK");
  }
  EXPECT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 3600}}).statut, 200);
  b.redemarrer();
  EXPECT_EQ(b.appel("GET", "/v1/etat").corps["heure"], h0.get<std::int64_t>() + 3600) << "une seule avance, gardée";
}

TEST(ServeurEssai, HorlogeCoupureEtGardeDuModeDEssai) {
  Banc b;
  const std::string j = b.creer("robot1");
  const auto h = b.appel("POST", "/v1/essai/horloge", {{"avance_s", 86400}});
  EXPECT_EQ(h.corps["heure"], 1'800'086'400);
  EXPECT_EQ(h.corps["decalage_s"], 86400);
  for (const Json& mauvais : {Json(-1), Json(1.5), Json("10"), Json()})
    EXPECT_EQ(message(b.appel("POST", "/v1/essai/horloge", {{"avance_s", mauvais}})), "avance_s : nombre entier positif");
  EXPECT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 2'592'001}}).statut, 400);
  EXPECT_EQ(b.appel("GET", "/v1/etat").corps["heure"], 1'800'086'400);

  // Coupure : tout répond 503 pendant ce temps réel, « /v1/etat » compris, sauf les commandes d'essai.
  const auto c = b.appel("POST", "/v1/essai/coupure", {{"secondes", 8}});
  EXPECT_EQ(c.corps["jusqu_a"], 8.0);
  for (const auto& [methode, chemin] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/v1/etat"}, {"GET", "/v1/base"}, {"GET", "/v1/inconnu"}, {"POST", "/v1/compte/connexion"}}) {
    const auto r = b.appel(methode, chemin, Json(), j);
    EXPECT_EQ(r.statut, 503) << chemin;
    EXPECT_EQ(message(r), "serveur en coupure d'essai");
  }
  EXPECT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 0}}).statut, 200);
  b.horloge.t_mur += 100;  // l'horloge du mur ne met pas fin à la coupure
  EXPECT_EQ(b.appel("GET", "/v1/etat").statut, 503);
  b.horloge.t_reel += 8;
  EXPECT_EQ(b.appel("GET", "/v1/etat").statut, 200);
  EXPECT_EQ(b.appel("POST", "/v1/essai/coupure", {{"secondes", 601}}).statut, 400);

  // Hors du mode d'essai, les commandes d'essai n'existent pas.
  serveur::Reglages normal;
  normal.essai = false;
  normal.fonctions = {"marche"};
  Banc n(normal);
  EXPECT_EQ(n.appel("GET", "/v1/etat").corps["essai"], false);
  EXPECT_EQ(n.appel("GET", "/v1/etat").corps["fonctions"], Json::array({"marche"}));
  for (const std::string chemin : {"/v1/essai/horloge", "/v1/essai/coupure", "/v1/essai/crediter", "/v1/essai/rien"}) {
    const auto r = n.appel("POST", chemin, {{"avance_s", 10}, {"secondes", 10}});
    EXPECT_EQ(r.statut, 404);
    EXPECT_EQ(message(r), "commande d'essai inconnue");
  }
  EXPECT_EQ(n.appel("GET", "/v1/etat").corps["heure"], 1'800'000'000);
  // En mode d'essai, les commandes d'essai inconnues répondent pareil.
  EXPECT_EQ(message(b.appel("POST", "/v1/essai/rien", Json::object())), "commande d'essai inconnue");
}

TEST(ServeurReprise, UnArretNePerdRienDeCeQuUneReponseAConfirme) {
  Banc b;
  const std::string j = b.creer("robot1");
  ASSERT_EQ(b.appel("PUT", "/v1/base", envoi(base_importee(), 0, "a1"), j).statut, 200);
  ASSERT_EQ(b.appel("POST", "/v1/lingots/depenser", {{"objet", "reconstitution"}, {"ref", "ref-reprise-01"}}, j).statut, 200);
  ASSERT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", 500}}).statut, 200);
  b.redemarrer();
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j).corps["compte"]["lingots"], 440);
  const Json base = b.appel("GET", "/v1/base", Json(), j).corps;
  EXPECT_EQ(base["numero"], 1);
  EXPECT_DOUBLE_EQ(base["absent_s"].get<double>(), 500.0);
  EXPECT_EQ(b.appel("GET", "/v1/etat").corps["heure"], 1'800'000'500);
  // La référence survit aussi : le renvoi après la reprise ne débite pas.
  EXPECT_EQ(b.appel("POST", "/v1/lingots/depenser", {{"objet", "reconstitution"}, {"ref", "ref-reprise-01"}}, j).corps["solde"],
            440);
  EXPECT_EQ(b.appel("GET", "/v1/lingots", Json(), j).corps["solde"], 440);
  EXPECT_EQ(b.appel("POST", "/v1/compte/connexion", {{"identifiant", "robot1"}, {"mot_de_passe", "motdepasse1"}}).statut, 200);
}

TEST(ServeurReprise, UnFichierDUnSchemaPlusRecentEstRefuse) {
  Banc b;
  b.fermer();
  {
    SQLite::Database db(b.chemin, SQLite::OPEN_READWRITE);
    db.exec("UPDATE meta SET valeur = '99' WHERE cle = 'version_schema'");
  }
  EXPECT_THROW(serveur::Magasin m(b.chemin), serveur::ErreurMagasin);
}

TEST(ServeurReprise, UnFichierDUnSchemaPlusAncienPasseSesEtapesSansRienPerdre) {
  Banc b;
  const Json compte = b.appel("POST", "/v1/compte/creer", {{"identifiant", "ancien1"}, {"mot_de_passe", "motdepasse1"}}).corps;
  const std::string j = compte["jeton"];
  b.fermer();
  {
    // Le fichier tel qu'un serveur de la version 1 l'a laissé : sans les tables venues après.
    SQLite::Database db(b.chemin, SQLite::OPEN_READWRITE);
    const std::set<std::string> version_1{"meta", "comptes", "jetons", "bases", "envois", "mouvements", "refs"};
    std::vector<std::string> venues_apres;
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (q.executeStep())
      if (!version_1.count(q.getColumn(0).getString())) venues_apres.push_back(q.getColumn(0).getString());
    ASSERT_FALSE(venues_apres.empty());
    for (const std::string& t : venues_apres) db.exec("DROP TABLE " + t);
    db.exec("UPDATE meta SET valeur = '1' WHERE cle = 'version_schema'");
  }
  {
    serveur::Magasin m(b.chemin);
    EXPECT_EQ(m.meta("version_schema"), std::to_string(serveur::Magasin::VERSION_SCHEMA));
    EXPECT_TRUE(m.db().tableExists("carrieres"));
    m.fermer();
  }
  b.redemarrer();
  EXPECT_EQ(b.appel("GET", "/v1/compte", Json(), j).statut, 200) << "le compte et sa session gardés";
  EXPECT_EQ(b.appel("GET", "/v1/carriere", Json(), j).statut, 200) << "les tables neuves servent";
  EXPECT_EQ(b.appel("GET", "/v1/campagne/essai", Json(), j).statut, 200);
}

// Un fichier de la version 7 tenait l'échéance des menaces de Kostrava dans `meta` : elle passe dans sa
// table, la même, et la clé s'en va.
TEST(ServeurReprise, LesEcheancesDesMenacesDeKostravaPassentDansLeurTable) {
  Banc b;
  b.fermer();
  {
    SQLite::Database db(b.chemin, SQLite::OPEN_READWRITE);
    db.exec("DROP TABLE menaces_kostrava");
    db.exec("INSERT INTO meta(cle, valeur) VALUES('menace_kostrava:e17', '1800007200.500'), ('menace_kostrava:e3', '42.000')");
    db.exec("UPDATE meta SET valeur = '7' WHERE cle = 'version_schema'");
  }
  serveur::Magasin m(b.chemin);
  std::vector<std::pair<std::int64_t, double>> v;
  int cles = -1;
  {
    SQLite::Statement q(m.db(), "SELECT compte, prochaine FROM menaces_kostrava ORDER BY compte");
    while (q.executeStep()) v.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getDouble());
    SQLite::Statement k(m.db(), "SELECT count(*) FROM meta WHERE cle LIKE 'menace_kostrava:%'");
    if (k.executeStep()) cles = k.getColumn(0).getInt();
  }
  m.fermer();
  EXPECT_EQ(v, (std::vector<std::pair<std::int64_t, double>>{{3, 42.0}, {17, 1800007200.5}}));
  EXPECT_EQ(cles, 0);
}

// La lecture de la forme simple (envois de base) ne découpe que des textes que l'analyseur lit, à la
// même valeur membre par membre ; tout le reste lui échappe et repasse par l'analyseur.
TEST(ServeurBase, LaFormeSimpleNeDecoupeQueCeQueLAnalyseurLit) {
  struct Cas {
    std::string texte;
    bool simple;
  };
  const std::string profond_64 = "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}";
  const std::string profond_65 = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
  const std::vector<Cas> cas = {
      {"{}", true},
      {" \t{\r\n\"a\" : [1, -2.5e-3, 0, -0, 1E+2, 3e-290, true, false, null, \"x\\/y\\n\\\"\\\\\\t\"] ,\"b\":{\"c\":{}}}\n", true},
      {"{\"a\":1,\"a\":{\"b\":2},\"c\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\x7F\"}", true},
      {"{\"a\":123456789012345678,\"b\":-1.23456789012345678}", true},
      {profond_64, true},
      {"{\"a\":\"longue chaine ordinaire sans rien de special, plus de huit octets\"}", true},
      // Hors de la forme simple, que l'analyseur les lise ou non.
      {"{\"a\":\"\\u0041\"}", false},
      {"{\"a\\\"b\":1}", false},
      {"\xEF\xBB\xBF{\"a\":1}", false},
      {"{\"a\":1234567890123456789}", false},
      {"{\"a\":1e291}", false},
      {"{\"a\":1e400}", false},
      {profond_65, false},
      {"{\"a\":01}", false},
      {"{\"a\":1.}", false},
      {"{\"a\":.5}", false},
      {"{\"a\":-}", false},
      {"{\"a\":1e}", false},
      {"{\"a\":+1}", false},
      {"{\"a\":tru}", false},
      {"{\"a\":nul}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":[1,]}", false},
      {"{\"a\":[1 2]}", false},
      {"{\"a\":1 \"b\":2}", false},
      {"{\"a\" 1}", false},
      {"{\"a\":1}x", false},
      {"{\"a\":1}{}", false},
      {"[1]", false},
      {"", false},
      {"{", false},
      {"{\"a\":\"x", false},
      {"{\"a\":\"\\q\"}", false},
      {std::string("{\"a\":\"x\x01y\"}"), false},
      {std::string("{\"a\":\"12345678\x1f\"}"), false},
      {"{\"a\":\"1234567\"\"}", false},
      {"{\"a\":\"\xC0\x80\"}", false},
      {"{\"a\":\"\xC1\xBF\"}", false},
      {"{\"a\":\"\xE0\x80\x80\"}", false},
      {"{\"a\":\"\xED\xA0\x80\"}", false},
      {"{\"a\":\"\xF0\x80\x80\x80\"}", false},
      {"{\"a\":\"\xF4\x90\x80\x80\"}", false},
      {"{\"a\":\"\xF5\x80\x80\x80\"}", false},
      {"{\"a\":\"\xE2\x82\"}", false},
      {"{\"a\":\"\x80\"}", false},
      {"{\"a\":\"abcdefg\xE2\x82\xAC\xFF\"}", false},
  };
  for (const Cas& c : cas) {
    const auto membres = serveur::decouper_objet_simple(c.texte, serveur::Serveur::PROFONDEUR_MAX);
    EXPECT_EQ(membres.has_value(), c.simple) << c.texte;
    if (!membres) continue;
    const auto lu = serveur::lire_json(c.texte, serveur::Serveur::PROFONDEUR_MAX);
    ASSERT_TRUE(lu && lu->is_object()) << c.texte;
    // Chaque membre noté, relu seul, vaut ce que l'analyseur a lu à sa place (la dernière d'une clé répétée).
    std::set<std::string> racine;
    for (std::size_t i = 0; i < membres->size(); ++i) {
      const serveur::MembreBrut& m = (*membres)[i];
      if (m.parent != -1) continue;
      racine.insert(std::string(m.cle));
      bool dernier = true;
      for (std::size_t k = i + 1; k < membres->size(); ++k)
        dernier = dernier && !((*membres)[k].parent == -1 && (*membres)[k].cle == m.cle);
      if (!dernier) continue;
      EXPECT_EQ(Json::parse(m.valeur), (*lu)[std::string(m.cle)]) << c.texte;
      for (const serveur::MembreBrut& f : *membres)
        if (f.parent == static_cast<int>(i)) {
          EXPECT_EQ(Json::parse(f.valeur), (*lu)[std::string(m.cle)][std::string(f.cle)]) << c.texte;
        }
    }
    EXPECT_EQ(racine.size(), lu->size()) << c.texte;
  }
}

// Le texte gardé d'un envoi lu sous la forme simple : celui qu'écrivait la base lue puis complétée du solde,
// octet pour octet quand l'envoi est écrit comme le serveur l'écrirait, à la même valeur sinon ; la lecture
// rend la base entière.
TEST(ServeurBase, LeTexteGardeEstLaBaseEnvoyeeAvecLeSolde) {
  Banc b;
  const std::string j = b.creer("robot1");
  auto texte_garde = [&] {
    SQLite::Database db(b.chemin, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT instantane FROM bases");
    return q.executeStep() ? q.getColumn(0).getString() : std::string();
  };
  const std::string depart = serveur::ecrire_json(base_importee());
  Json sans = base_importee();
  sans.erase("lingots_test");
  Json en_tete = Json::object();
  en_tete["lingots_test"] = 3;
  for (const auto& [k, v] : sans.items()) en_tete[k] = v;
  Json imbriquee = sans;
  imbriquee["expedition"] = {{"lingots_test", 7}, {"primes", 0}};
  Json accents = base_importee();
  accents["journal"].push_back("Fondée à l'aube \\/ \"citée\"");
  struct Cas {
    std::string base;
    bool telle_quelle;  // écrite comme le serveur l'écrit : le même texte, octet pour octet
  };
  const std::vector<Cas> cas = {
      {depart, true},
      {serveur::ecrire_json(sans), true},
      {serveur::ecrire_json(en_tete), true},
      {serveur::ecrire_json(imbriquee), true},
      {serveur::ecrire_json(accents), true},
      {base_importee().dump(2), false},
      {"{\"lingots_test\":1," + depart.substr(1, depart.size() - 2) + ",\"lingots_test\":2}", false},
      {"{\"journal\":[\"Fond\\u00e9e\"]," + depart.substr(1), true},  // hors de la forme simple : réécrite
      {"{\"journal\":[\"a\\/b\"]," + depart.substr(1), false},
  };
  std::int64_t numero = 0;
  int n = 0;
  for (const Cas& c : cas) {
    Json attendue = Json::parse(c.base);
    attendue["lingots_test"] = 500;
    Requete r;
    r.methode = "PUT";
    r.chemin = "/v1/base";
    r.protocole = "1";
    r.autorisation = "Bearer " + j;
    r.corps = "{\"numero_precedent\":" + std::to_string(numero) + ",\"base\":" + c.base + ",\"id_envoi\":\"t" +
              std::to_string(n++) + "\"}";
    const auto rep = b.brut(r);
    ASSERT_EQ(rep.statut, 200) << message(rep) << " : " << c.base;
    numero = rep.corps["numero"].get<std::int64_t>();
    const std::string garde = texte_garde();
    if (c.telle_quelle) {
      EXPECT_EQ(garde, serveur::ecrire_json(attendue)) << c.base;
    }
    EXPECT_EQ(Json::parse(garde), attendue) << c.base;
    EXPECT_EQ(b.appel("GET", "/v1/base", Json(), j).corps["base"], attendue) << c.base;
  }
}

// Un marché plus grand qu'une réponse : les 100 annonces des autres les moins chères (à prix égal, les plus
// anciennes), jamais les siennes parmi elles, et toutes les siennes à part, quel que soit le filtre.
TEST(ServeurMarche, UneLectureNeDitQueLesCentAnnoncesLesMoinsCheresEtToutesLesSiennes) {
  Banc b;
  std::vector<std::string> jetons;
  int n_ref = 0;
  auto ecrire = [&](const std::string& chemin, Json corps, const std::string& jeton) {
    corps["ref"] = "refmarche" + std::to_string(++n_ref);
    return b.appel("POST", chemin, corps, jeton);
  };
  // Le lecteur et onze vendeurs, chacun dix lots de rations achetés à l'État, livrés et libres.
  for (int k = 0; k < 12; ++k) {
    jetons.push_back(b.creer("vendeur" + std::to_string(k)));
    ASSERT_EQ(ecrire("/v1/carriere/choisir", {{"carriere", "combattant"}}, jetons.back()).statut, 200);
    ASSERT_EQ(ecrire("/v1/marche/etat", {{"ressource", "rations"}, {"lots", 10}}, jetons.back()).statut, 200);
  }
  b.horloge.passer(600.0 + 6 * 3600.0 + 1.0);
  std::vector<std::string> coupee;  // l'annonce qui tombe hors des 100 : la plus récente au prix de la coupe
  auto vendre = [&](int k, int prix) {
    b.horloge.passer(1.0);  // chaque annonce plus récente que la précédente
    const auto r = ecrire("/v1/marche/vendre", {{"ressource", "rations"}, {"lots", 1}, {"prix", prix}, {"duree_h", 24}},
                          jetons[static_cast<std::size_t>(k)]);
    EXPECT_EQ(r.statut, 200) << message(r);
    return r.corps.value("offre", std::string());
  };
  std::set<std::string> miennes;
  for (int p = 3; p <= 12; ++p) miennes.insert(vendre(0, 3));  // le lecteur, au plus bas prix
  for (int k = 1; k <= 10; ++k)
    for (int p = 3; p <= 12; ++p) {
      const std::string id = vendre(k, p);
      if (k == 10 && p == 12) coupee.push_back(id);
    }
  const std::string tardive = vendre(11, 3);  // la dernière mise au plus bas prix : encore dedans
  for (int i = 0; i < 9; ++i) vendre(11, 13);

  for (const std::string filtre : {"", "?ressource=rations"}) {
    serveur::Requete r;
    r.methode = "GET";
    r.chemin = "/v1/marche";
    r.protocole = "1";
    r.autorisation = "Bearer " + jetons[0];
    if (!filtre.empty()) r.parametres["ressource"] = "rations";
    const auto lu = b.brut(r);
    ASSERT_EQ(lu.statut, 200);
    const Json& offres = lu.corps["offres"];
    ASSERT_EQ(offres.size(), 100u) << filtre;
    std::set<std::string> vues;
    for (std::size_t i = 0; i < offres.size(); ++i) {
      vues.insert(offres[i]["id"].get<std::string>());
      if (i > 0) {
        const int avant = offres[i - 1]["prix"], ici = offres[i]["prix"];
        ASSERT_LE(avant, ici) << "les moins chères d'abord";
        // À prix égal, la plus ancienne d'abord : les numéros suivent l'ordre des mises en vente.
        if (avant == ici) {
          EXPECT_LT(std::stoll(offres[i - 1]["id"].get<std::string>().substr(1)),
                    std::stoll(offres[i]["id"].get<std::string>().substr(1)));
        }
      }
    }
    EXPECT_EQ(offres.back()["prix"], 12) << "aucune à 13 tant que 100 coûtent moins";
    EXPECT_EQ(vues.count(coupee.front()), 0u) << "à 12, la plus récente est celle qui tombe";
    EXPECT_EQ(vues.count(tardive), 1u);
    for (const std::string& m : miennes) EXPECT_EQ(vues.count(m), 0u) << "ses annonces ne prennent pas la place des autres";
    EXPECT_EQ(lu.corps["mes_offres"].size(), 10u);
  }
  // Un filtre qui ne retient aucune annonce des autres laisse les siennes entières.
  serveur::Requete r;
  r.methode = "GET";
  r.chemin = "/v1/marche";
  r.protocole = "1";
  r.autorisation = "Bearer " + jetons[0];
  r.parametres["ressource"] = "kervo";
  const auto kervo = b.brut(r);
  EXPECT_EQ(kervo.corps["offres"].size(), 0u);
  EXPECT_EQ(kervo.corps["mes_offres"].size(), 10u);
}
