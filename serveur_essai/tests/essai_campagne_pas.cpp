// Les pas du monde de la campagne, en mémoire sur une fausse horloge : sauter les pas où rien n'arrive
// donne le même monde que les jouer un à un, et un arrêt du serveur ne perd rien de la campagne.
#include <gtest/gtest.h>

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
