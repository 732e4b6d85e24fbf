// Les pas du monde de la campagne, en mémoire sur une fausse horloge : sauter les pas où rien n'arrive
// donne le même monde que les jouer un à un, et un arrêt du serveur ne perd rien de la campagne.
#include <gtest/gtest.h>

#include <algorithm>

#include <SQLiteCpp/Statement.h>

#include "serveur_essai/campagne_monde.h"
#include "serveur_essai/tests/banc.h"

using namespace essai_serveur;

namespace {
// Deux joueurs qui partent l'un vers l'autre (le sud absent), raids automatiques en marche, graine fixée.
struct Partie {
  Banc banc;
  std::string nord, sud;
  explicit Partie(serveur::Reglages r) : banc(r) {
    nord = banc.creer("nordiste");
    sud = banc.creer("sudiste");
    EXPECT_EQ(banc.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}}, nord).statut, 200);
    EXPECT_EQ(banc.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "S"}}, sud).statut, 200);
    EXPECT_EQ(banc.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 31}, {"compagnie", ""}}, nord).statut, 200);
    EXPECT_EQ(banc.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 16}, {"compagnie", ""}}, sud).statut, 200);
    banc.horloge.passer(200);
    EXPECT_EQ(banc.appel("POST", "/v1/campagne/essai/absent", {{"posture", "tenir"}, {"seuil", 60}}, sud).statut, 200);
  }
  void avancer(int s) { EXPECT_EQ(banc.appel("POST", "/v1/essai/horloge", {{"avance_s", s}}).statut, 200); }
  Json vue(const std::string& jeton) { return banc.appel("GET", "/v1/campagne/essai", Json(), jeton).corps; }
};

serveur::Reglages avec_graine() {
  serveur::Reglages r;
  r.graine = 12345;
  return r;
}

std::vector<std::string> journal(const serveur::campagne::Etat& e) {
  std::vector<std::string> v;
  for (const auto& l : e.nouvelles) v.push_back(std::to_string(l.cycle) + " " + l.texte + " @" + std::to_string(l.t));
  return v;
}
}  // namespace

TEST(ServeurCampagnePas, SauterLesPasVidesDonneLeMondeDesPasUnAUn) {
  Partie p(avec_graine());
  const double t0 = p.banc.srv->heure();
  // Le même monde avancé de 13 h (la fin d'un cycle comprise), par sauts puis pas à pas.
  serveur::campagne::Etat saute = serveur::campagne::charger(p.banc.magasin->db(), t0);
  serveur::campagne::Etat un_a_un = saute;
  const double fin = t0 + 13 * 3600;
  for (double t = t0 + 600; t <= fin; t += 600) {
    serveur::campagne::avancer(saute, t);
    serveur::campagne::avancer(un_a_un, t, false);
    ASSERT_EQ(serveur::campagne::empreinte_de(saute), serveur::campagne::empreinte_de(un_a_un)) << "à t0 + " << t - t0;
  }
  EXPECT_EQ(journal(saute), journal(un_a_un));
  // Il s'est passé des choses : marches, prises, batailles, raids, la fin d'un cycle.
  const auto lignes = journal(saute);
  auto dit = [&](const std::string& mot) {
    return std::any_of(lignes.begin(), lignes.end(), [&](const std::string& l) { return l.find(mot) != std::string::npos; });
  };
  for (const char* mot : {"pris par", "Bataille à", "Raid Kostrava", "Fin du cycle"}) EXPECT_TRUE(dit(mot)) << mot;
}

TEST(ServeurCampagnePas, UnArretDuServeurNePerdRienDeLaCampagne) {
  Partie p(avec_graine());
  p.avancer(1000);
  ASSERT_EQ(p.banc.appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 3}, {"force", 70}}).statut, 200);
  p.avancer(5);
  const Json avant = p.vue(p.nord);
  p.banc.redemarrer();
  EXPECT_EQ(p.vue(p.nord), avant);
  p.avancer(3000);
  EXPECT_EQ(p.vue(p.sud)["moi"]["inscrit"], true);
}

// Le monde que la mémoire garde entre deux requêtes est, à sa version, celui que la base relit : après les
// marches, batailles et raids d'une partie, un raid replié, une fin de cycle, et une délégation défaite par
// un départ d'alliance (écrit hors du monde).
TEST(ServeurCampagnePas, LeMondeGardeEnMemoireEstCeluiQueLaBaseRelit) {
  Partie p(avec_graine());
  auto meme_monde = [&](const std::string& quand) {
    const auto g = p.banc.srv->monde_garde();
    const serveur::campagne::Etat relu = serveur::campagne::charger(p.banc.magasin->db(), p.banc.srv->heure());
    ASSERT_TRUE(g.etat) << quand;
    ASSERT_EQ(g.version, relu.version) << quand;
    EXPECT_EQ(serveur::campagne::empreinte_de(*g.etat), serveur::campagne::empreinte_de(relu)) << quand;
  };
  meme_monde("après les ordres");
  ASSERT_EQ(p.banc.appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 30}}).statut, 200);
  for (int k = 1; k <= 26; ++k) {
    p.avancer(1800);
    p.vue(p.nord);
    meme_monde("à +" + std::to_string(k * 30) + " min");
  }

  // Une délégation entre alliés, défaite par le départ de l'allié : la mémoire ne la garde pas.
  const std::string allie = p.banc.creer("allie1");
  auto alliance = [&](const std::string& quoi, const Json& corps, const std::string& jeton) {
    return p.banc.appel("POST", "/v1/alliance/" + quoi, corps, jeton);
  };
  const std::string id = alliance("creer", {{"nom", "Les Essais"}, {"sigle", "R1"}}, p.nord).corps["alliance"]["id"];
  ASSERT_EQ(alliance("inviter", {{"identifiant", "allie1"}}, p.nord).statut, 200);
  ASSERT_EQ(alliance("accepter", {{"alliance", id}}, allie).statut, 200);
  ASSERT_EQ(p.banc.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "S"}}, p.nord).statut, 200);
  ASSERT_EQ(p.banc.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "S"}}, allie).statut, 200);
  ASSERT_EQ(p.banc.appel("POST", "/v1/campagne/essai/deleguer", {{"identifiant", "allie1"}}, p.nord).statut, 200);
  meme_monde("après la délégation");
  ASSERT_EQ(alliance("quitter", Json::object(), allie).statut, 200);
  // La vue tenue le temps de la boucle (un élément d'une vue temporaire serait déjà détruit).
  const Json vue_apres = p.vue(p.nord);
  for (const Json& k : vue_apres["compagnies"])
    if (k["moi"] == true) {
      EXPECT_TRUE(k["delegue"].is_null()) << "la délégation tombe avec le départ";
    }
  meme_monde("après le départ de l'allié");
}

// Un pas n'écrit que ce qu'il a changé, et le monde gardé ne recopie pas les compagnies qui n'ont pas bougé :
// cinq compagnies au rassemblement, une seule qui marche vers un secteur neutre et le prend, puis une heure
// de campagne où toutes sont au complet et ravitaillées.
TEST(ServeurCampagnePas, UnPasNEcritQueLesCompagniesEtSecteursQuIlAChanges) {
  Banc b;
  ASSERT_EQ(b.appel("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).statut, 200);
  std::vector<std::string> joueurs;
  for (int i = 0; i < 5; ++i) {
    joueurs.push_back(b.creer("immobile" + std::to_string(i)));
    ASSERT_EQ(b.appel("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}}, joueurs.back()).statut, 200);
  }
  ASSERT_EQ(b.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 9}, {"compagnie", ""}}, joueurs[0]).statut, 200);
  std::int64_t marcheuse = 0;
  const Json vue = b.appel("GET", "/v1/campagne/essai", Json(), joueurs[0]).corps;
  for (const Json& k : vue["compagnies"])
    if (k["moi"] == true) marcheuse = std::stoll(k["id"].get<std::string>().substr(3));
  ASSERT_GT(marcheuse, 0);

  // Chaque ligne de compagnie ou de secteur que l'écrivain touche, notée par des déclencheurs de sa connexion.
  SQLite::Database& db = b.magasin->db();
  db.exec("CREATE TEMP TABLE ecrites(genre TEXT, id INTEGER)");
  for (const char* quand : {"INSERT", "UPDATE"}) {
    db.exec(std::string("CREATE TEMP TRIGGER c_") + quand + " AFTER " + quand +
            " ON main.compagnies BEGIN INSERT INTO ecrites VALUES('compagnie', new.id); END");
    db.exec(std::string("CREATE TEMP TRIGGER s_") + quand + " AFTER " + quand +
            " ON main.secteurs BEGIN INSERT INTO ecrites VALUES('secteur', new.secteur); END");
  }
  db.exec("CREATE TEMP TRIGGER c_DELETE AFTER DELETE ON main.compagnies BEGIN INSERT INTO ecrites VALUES('ôtée', old.id); END");
  auto ecrites = [&](const std::string& genre) {
    std::vector<std::int64_t> v;
    SQLite::Statement q(db, "SELECT DISTINCT id FROM ecrites WHERE genre = ? ORDER BY id");
    q.bind(1, genre);
    while (q.executeStep()) v.push_back(q.getColumn(0).getInt64());
    return v;
  };
  auto avancer = [&](int s) {
    db.exec("DELETE FROM ecrites");
    ASSERT_EQ(b.appel("POST", "/v1/essai/horloge", {{"avance_s", s}}).statut, 200);
  };
  auto meme_monde = [&](const std::string& quand) {
    const auto g = b.srv->monde_garde();
    ASSERT_TRUE(g.etat) << quand;
    const serveur::campagne::Etat relu = serveur::campagne::charger(db, b.srv->heure());
    EXPECT_EQ(serveur::campagne::empreinte_de(*g.etat), serveur::campagne::empreinte_de(relu)) << quand;
  };
  using Ids = std::vector<std::int64_t>;

  // Les compagnies qui n'ont pas bougé sont celles du monde d'avant, non recopiées ; les autres sont neuves,
  // et le monde d'avant, que des lectures peuvent tenir encore, n'a pas changé.
  auto partagees = [&](const serveur::Serveur::MondeGarde& avant, const Ids& bougees, const std::string& quand) {
    const auto apres = b.srv->monde_garde();
    ASSERT_TRUE(avant.etat && apres.etat) << quand;
    ASSERT_GT(apres.version, avant.version) << quand;
    const auto& ca = avant.etat->compagnies;
    const auto& cp = apres.etat->compagnies;
    ASSERT_EQ(ca.size(), cp.size()) << quand;
    for (std::size_t i = 0; i < ca.size(); ++i) {
      ASSERT_EQ(ca[i].id, cp[i].id) << quand;
      const bool bougee = std::find(bougees.begin(), bougees.end(), ca[i].id) != bougees.end();
      EXPECT_EQ(&ca[i] == &cp[i], !bougee) << quand << " : compagnie " << ca[i].id;
    }
  };

  auto avant = b.srv->monde_garde();
  avancer(160);  // arrivée à Grange-Neuve : la prise commence
  EXPECT_EQ(ecrites("compagnie"), Ids{marcheuse});
  EXPECT_EQ(ecrites("secteur"), Ids{9});
  EXPECT_EQ(ecrites("ôtée"), Ids{});
  meme_monde("après l'arrivée");
  partagees(avant, {marcheuse}, "après l'arrivée");
  EXPECT_EQ(avant.etat->compagnies[avant.etat->compagnies.rang(marcheuse)].secteur, 3);

  avancer(70);  // la prise finie : le secteur et les points de la marcheuse
  EXPECT_EQ(ecrites("compagnie"), Ids{marcheuse});
  EXPECT_EQ(ecrites("secteur"), Ids{9});
  meme_monde("après la prise");

  avant = b.srv->monde_garde();
  avancer(300);  // une heure de campagne : toutes au complet, rien ne change pour elles
  EXPECT_EQ(ecrites("compagnie"), Ids{});
  EXPECT_EQ(ecrites("secteur"), Ids{});
  meme_monde("après une heure");
  partagees(avant, {}, "après une heure");

  // Le redémarrage efface tout le cycle : les garnisons neuves seules s'écrivent.
  ASSERT_EQ(b.appel("POST", "/v1/essai/campagne/essai/redemarrer", Json::object()).statut, 200);
  SQLite::Statement n(db, "SELECT count(*) FROM compagnies");
  ASSERT_TRUE(n.executeStep());
  EXPECT_EQ(n.getColumn(0).getInt(), 3);
  meme_monde("après le redémarrage");
}
