// Les pas du monde de la campagne, en mémoire sur une fausse horloge : sauter les pas où rien n'arrive
// donne le même monde que les jouer un à un, et un arrêt du serveur ne perd rien de la campagne.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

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

namespace {
using Ids = std::vector<std::int64_t>;

// Les index que le monde tient, refaits à la main en parcourant ses compagnies : les mêmes.
void index_fideles(const serveur::campagne::Etat& e, const std::string& quand) {
  using namespace serveur::campagne;
  std::map<int, Ids> par_secteur;
  std::map<std::pair<int, std::string>, int> nombre;
  std::map<std::int64_t, Ids> par_compte;
  std::vector<std::pair<double, std::int64_t>> dispersions, marches;
  for (const Compagnie& c : e.compagnies) {
    par_compte[c.compte].push_back(c.id);
    if (c.retiree) continue;
    if (c.dispersee_jusqu_a > 0.0) {
      dispersions.emplace_back(c.dispersee_jusqu_a, c.id);
      continue;
    }
    par_secteur[c.secteur].push_back(c.id);
    ++nombre[{c.secteur, c.coalition}];
    if (!c.chemin.empty()) marches.emplace_back(c.depart + c.duree_pas, c.id);
  }
  for (int s = 0; s < SECTEURS; ++s) {
    EXPECT_EQ(e.compagnies.presentes_en(s), par_secteur[s]) << quand << " : secteur " << s;
    int coalitions = 0;
    for (const char* k : {"N", "S", "K"}) {
      const int n = nombre[std::make_pair(s, std::string(k))];
      EXPECT_EQ(e.compagnies.nombre_en(s, k), n) << quand << " : secteur " << s << " " << k;
      coalitions += n > 0;
    }
    EXPECT_EQ(e.compagnies.coalitions_en(s), coalitions) << quand << " : secteur " << s;
  }
  for (const auto& [compte, ids] : par_compte) EXPECT_EQ(e.compagnies.du_compte(compte), ids) << quand << " : compte " << compte;
  // À chaque échéance, exactement celles qui sont dues à cet instant.
  auto dues = [](const std::vector<std::pair<double, std::int64_t>>& v, double t) {
    Ids r;
    for (const auto& [quand_, id] : v)
      if (quand_ <= t) r.push_back(id);
    std::sort(r.begin(), r.end());
    return r;
  };
  for (const auto& [t, id] : marches) {
    EXPECT_EQ(e.compagnies.marches_dues(t), dues(marches, t)) << quand << " : à " << t;
    EXPECT_EQ(e.compagnies.marches_dues(t - 0.5), dues(marches, t - 0.5)) << quand << " : à " << t - 0.5;
  }
  for (const auto& [t, id] : dispersions) EXPECT_EQ(e.compagnies.dispersions_finies(t), dues(dispersions, t)) << quand;
  EXPECT_EQ(e.compagnies.marches_dues(1e18), dues(marches, 1e18)) << quand;
  EXPECT_EQ(e.compagnies.dispersions_finies(1e18), dues(dispersions, 1e18)) << quand;
  std::optional<double> fin;
  for (const auto& [t, id] : dispersions) fin = fin ? std::min(*fin, t) : t;
  EXPECT_EQ(e.compagnies.prochaine_fin_de_dispersion(), fin) << quand;
}
}  // namespace

// Deux mille compagnies immobiles, une qui marche, une dispersée qui revient : les pas qui les mènent ne
// parcourent aucune des autres (ils passent par les index) ; seule la fin d'une heure de campagne les revoit
// toutes, une fois.
TEST(ServeurCampagnePas, UnPasNeParcourtQueLesCompagniesDues) {
  using namespace serveur::campagne;
  Banc b;
  ASSERT_EQ(b.appel("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).statut, 200);
  Etat e = charger(b.magasin->db(), b.srv->heure());
  ASSERT_TRUE(e.ecrit.connu);
  const double t0 = e.dernier_pas;
  ASSERT_LT(t0 + 220, e.debut + HEURE * (e.heure_faite + 1)) << "les pas essayés tiennent dans une heure";
  auto compagnie = [&](std::int64_t compte) {
    Compagnie k;
    k.id = e.prochain_id++;
    k.compte = compte;
    k.coalition = "N";
    k.nom = k.joueur = "Cie " + std::to_string(compte);
    k.secteur = rassemblement("N");
    k.immobile_depuis = k.inscrite_le = t0;
    return k;
  };
  constexpr int IMMOBILES = 2000;
  for (int i = 0; i < IMMOBILES; ++i) e.compagnies.ajouter(compagnie(1000 + i));
  Compagnie m = compagnie(1);
  m.chemin = route(m.secteur, 9);
  ASSERT_EQ(m.chemin, std::vector<int>{9});
  partir(m, t0);
  const std::int64_t marcheuse = e.compagnies.ajouter(m).id;
  Compagnie d = compagnie(2);
  d.force = 15;
  d.dispersee_jusqu_a = t0 + 100;
  const std::int64_t dispersee_ = e.compagnies.ajouter(d).id;
  e.compagnies.fin_du_pas();
  index_fideles(e, "au départ");
  EXPECT_EQ(e.compagnies.marches_dues(t0 + 149), Ids{});
  EXPECT_EQ(e.compagnies.marches_dues(t0 + 150), Ids{marcheuse});
  EXPECT_EQ(e.compagnies.dispersions_finies(t0 + 100), Ids{dispersee_});

  const std::size_t avant = compagnies_parcourues();
  avancer(e, t0 + 155);  // le retour de la dispersée, puis l'arrivée à Grange-Neuve : la prise commence
  EXPECT_EQ(trouver_id(e, dispersee_)->force, 40);
  EXPECT_EQ(trouver_id(e, marcheuse)->secteur, 9);
  EXPECT_EQ(e.secteurs[9].capteur, marcheuse);
  avancer(e, t0 + 215);  // la prise finie
  EXPECT_EQ(e.secteurs[9].proprio, "N");
  EXPECT_EQ(compagnies_parcourues() - avant, 0u) << "un pas a parcouru les compagnies";
  index_fideles(e, "après la prise");

  const std::size_t avant_heure = compagnies_parcourues();
  avancer(e, e.debut + HEURE + 1);
  EXPECT_EQ(e.heure_faite, 1);
  const std::size_t heure = compagnies_parcourues() - avant_heure;
  EXPECT_GE(heure, static_cast<std::size_t>(IMMOBILES));
  EXPECT_LT(heure, static_cast<std::size_t>(3 * IMMOBILES)) << "la fin d'heure ne revoit chacune qu'une fois par coalition";
  index_fideles(e, "après une heure");
}

// Les index suivent le monde à travers une partie (marches, prises, batailles, replis, dispersions, raids),
// une écriture qui échoue (le monde gardé reste celui d'avant), une relecture de la base et un nouveau cycle.
TEST(ServeurCampagnePas, LesIndexSuiventLeMondeEtUneEcritureEchoueeNeLeChangePas) {
  Partie p(avec_graine());
  auto verifier = [&](const std::string& quand) {
    const auto g = p.banc.srv->monde_garde();
    ASSERT_TRUE(g.etat) << quand;
    index_fideles(*g.etat, quand + " (gardé)");
    const serveur::campagne::Etat relu = serveur::campagne::charger(p.banc.magasin->db(), p.banc.srv->heure());
    index_fideles(relu, quand + " (relu)");
    EXPECT_EQ(serveur::campagne::empreinte_de(*g.etat), serveur::campagne::empreinte_de(relu)) << quand;
  };
  verifier("après les ordres");
  // Un gros raid sur le rassemblement du nord : bataille, replis ou dispersion.
  ASSERT_EQ(p.banc.appel("POST", "/v1/essai/campagne/essai/raid", {{"secteur", 3}, {"force", 900}}).statut, 200);
  for (int k = 1; k <= 16; ++k) {
    p.avancer(k % 2 ? 45 : 600);
    p.vue(p.nord);
    verifier("à l'étape " + std::to_string(k));
  }
  SQLite::Database& db = p.banc.magasin->db();  // jusqu'au redémarrage
  {
    SQLite::Statement q(db, "SELECT count(*) FROM journal WHERE texte LIKE '%dispersée%' OR texte LIKE '%se replie%'");
    ASSERT_TRUE(q.executeStep());
    EXPECT_GT(q.getColumn(0).getInt(), 0) << "la partie a connu des replis ou des dispersions";
  }

  // Un ordre dont l'écriture échoue : rien n'est répondu comme fait, et le monde gardé n'a pas bougé.
  const auto avant = p.banc.srv->monde_garde();
  ASSERT_TRUE(avant.etat);
  const std::string empreinte = serveur::campagne::empreinte_de(*avant.etat);
  db.exec("CREATE TEMP TRIGGER refus_essai BEFORE UPDATE ON main.compagnies BEGIN SELECT RAISE(ABORT, 'refus'); END");
  const auto refuse = p.banc.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 17}, {"compagnie", ""}}, p.nord);
  EXPECT_EQ(refuse.statut, 500) << refuse.corps.dump();
  db.exec("DROP TRIGGER refus_essai");
  EXPECT_EQ(serveur::campagne::empreinte_de(*avant.etat), empreinte);
  EXPECT_EQ(p.banc.srv->monde_garde().version, avant.version);
  verifier("après l'écriture échouée");
  EXPECT_EQ(p.banc.appel("POST", "/v1/campagne/essai/ordre", {{"destination", 17}, {"compagnie", ""}}, p.nord).statut, 200);
  verifier("après l'ordre refait");

  // Relu de la base au redémarrage, puis un nouveau cycle.
  p.banc.redemarrer();
  p.vue(p.nord);
  verifier("après le redémarrage");
  ASSERT_EQ(p.banc.appel("POST", "/v1/essai/campagne/essai/redemarrer", Json::object()).statut, 200);
  verifier("après le nouveau cycle");
  p.avancer(1800);
  verifier("dans le nouveau cycle");
}
