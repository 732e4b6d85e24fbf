// Les fiches de la campagne en ligne devant des corps hostiles, sans transport : la vue, la liste des campagnes
// et le ticket d'une bataille. Pour chacun, un corps bon, puis une table de corps retouchés (nombre hors de sa
// plage, mauvais genre, liste démesurée, objet attendu) que le lecteur refuse en nommant le champ fautif ; au
// service, un corps refusé laisse la valeur d'avant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "scripts/combat/config_bataille.h"
#include "scripts/enligne/fiches_campagne.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"
#include "tests/scripts/enligne/reponses_essai.h"

using jeu::ReponseServeur;
using jeu::Theatre;
using essais_enligne::bonne;
using essais_enligne::liste_de;
using essais_enligne::Refus;
using essais_enligne::verifier_refus;
using moteur::Json;

namespace {

// La vue d'essai, la compagnie du joueur complète (les champs que le serveur ne donne qu'à elle).
Json vue_complete() {
  Json v = essais_campagne::vue_essai();
  v["carte"][3]["voisins"] = Json::array({2, 4, 9, 10});
  Json& c = v["compagnies"][0];
  c["id"] = "c1";
  c["force"] = 80;
  c["force_max"] = 100;
  c["seuil"] = 40;
  c["ravit"] = 100;
  c["retranchement"] = 2;
  c["posture"] = "tenir";
  c["arrivee_s"] = 120.5;
  c["delegue"] = nullptr;
  v["campagne"]["heure"] = 41.5;
  v["campagne"]["reste_s"] = 9000;
  v["journal"] = Json::array({{{"h", 12}, {"texte", "H12 · Kervo pris"}}});
  return v;
}

}  // namespace

TEST(FichesCampagne, VueDevantDesCorpsHostiles) {
  const std::vector<Refus> refus = {
      // Des nombres qui finissent en entier à l'écran, hors de leur plage.
      {"heure au-delà de 72", [](Json& v) { v["campagne"]["heure"] = 73; }, "campagne.heure"},
      {"heure négative", [](Json& v) { v["campagne"]["heure"] = -1; }, "campagne.heure"},
      {"reste démesuré", [](Json& v) { v["campagne"]["reste_s"] = 1e10; }, "campagne.reste_s"},
      {"cycle négatif", [](Json& v) { v["campagne"]["cycle"] = -4; }, "campagne.cycle"},
      {"points d'une coalition en texte", [](Json& v) { v["campagne"]["points"]["N"] = "dix"; }, "campagne.points.N"},
      {"joueurs négatifs", [](Json& v) { v["campagne"]["joueurs"]["S"] = -2; }, "campagne.joueurs.S"},
      {"force négative", [](Json& v) { v["compagnies"][0]["force"] = -5; }, "compagnies[0].force"},
      {"force démesurée", [](Json& v) { v["compagnies"][0]["force"] = 1e12; }, "compagnies[0].force"},
      {"force approchée démesurée", [](Json& v) { v["compagnies"][0]["force_approx"] = 1e7; }, "force_approx"},
      {"seuil au-delà de 100", [](Json& v) { v["compagnies"][0]["seuil"] = 150; }, "compagnies[0].seuil"},
      {"retranchement 4", [](Json& v) { v["compagnies"][0]["retranchement"] = 4; }, "retranchement"},
      {"ravitaillement 101 %", [](Json& v) { v["compagnies"][0]["ravit"] = 101; }, "compagnies[0].ravit"},
      {"progrès 1,5", [](Json& v) { v["compagnies"][0]["progres"] = 1.5; }, "compagnies[0].progres"},
      {"arrivée négative", [](Json& v) { v["compagnies"][0]["arrivee_s"] = -3; }, "compagnies[0].arrivee_s"},
      {"délégué en nombre", [](Json& v) { v["compagnies"][0]["delegue"] = 7; }, "compagnies[0].delegue"},
      {"identifiant de compagnie à saut de ligne", [](Json& v) { v["compagnies"][0]["id"] = "c1\r\nX: y"; },
       "compagnies[0].id"},
      {"prise au-delà de 1", [](Json& v) { v["secteurs"][16]["prise"] = 2; }, "secteurs[16].prise"},
      {"bataille depuis 1e300 s", [](Json& v) { v["batailles"][0]["depuis_s"] = 1e300; }, "batailles[0].depuis_s"},
      {"heure d'une ligne du journal démesurée", [](Json& v) { v["journal"][0]["h"] = 1e300; }, "journal[0].h"},
      {"colonne négative", [](Json& v) { v["carte"][2]["col"] = -1; }, "carte[2].col"},
      {"ligne démesurée", [](Json& v) { v["carte"][2]["lig"] = 2000000000; }, "carte[2].lig"},
      {"valeur démesurée", [](Json& v) { v["carte"][2]["valeur"] = 5000; }, "carte[2].valeur"},
      {"id d'un secteur hors de sa place", [](Json& v) { v["carte"][5]["id"] = 6; }, "carte[5].id"},
      // Des numéros de secteurs qui ne désignent aucun secteur de la carte.
      {"compagnie hors de la carte", [](Json& v) { v["compagnies"][0]["secteur"] = 35; }, "compagnies[0].secteur"},
      {"voisin hors de la carte", [](Json& v) { v["carte"][3]["voisins"][1] = 40; }, "carte[3].voisins[1]"},
      {"chemin hors de la carte", [](Json& v) { v["compagnies"][0]["chemin"] = {10, -1}; }, "compagnies[0].chemin[1]"},
      // Des listes démesurées.
      {"vingt voisins", [](Json& v) { v["carte"][3]["voisins"] = liste_de(20, 4); }, "carte[3].voisins"},
      {"chemin de cinq mille pas", [](Json& v) { v["compagnies"][0]["chemin"] = liste_de(5000, 10); },
       "compagnies[0].chemin"},
      {"mille lignes du journal", [](Json& v) { v["journal"] = liste_de(1000, {{"h", 1}, {"texte", "x"}}); },
       "journal"},
      {"cinq mille compagnies", [](Json& v) { v["compagnies"] = liste_de(5000, {{"secteur", 1}}); }, "compagnies"},
      {"cent alliés", [](Json& v) { v["moi"]["allies"] = liste_de(100, {{"nom", "x"}}); }, "moi.allies"},
      {"carte de deux mille secteurs", [](Json& v) { v["carte"] = liste_de(2000, {{"id", 0}}); }, "carte"},
      // Un non-objet là où va un objet, un mauvais genre.
      {"campagne en nombre", [](Json& v) { v["campagne"] = 3; }, "campagne"},
      {"moi en liste", [](Json& v) { v["moi"] = Json::array(); }, "moi"},
      {"compagnie en texte", [](Json& v) { v["compagnies"][1] = "cie"; }, "compagnies[1]"},
      {"état d'un secteur en texte", [](Json& v) { v["secteurs"][4] = "tenu"; }, "secteurs[4]"},
      {"nom d'une coalition en nombre", [](Json& v) { v["coalitions"]["N"] = 1; }, "coalitions.N"},
      {"inscrit en nombre", [](Json& v) { v["moi"]["inscrit"] = 1; }, "moi.inscrit"},
      {"carte manquante", [](Json& v) { v.erase("carte"); }, "carte"},
      {"états en moins", [](Json& v) { v["secteurs"].erase(0); }, "secteurs"},
  };
  verifier_refus("vue", vue_complete(), refus,
                 [](const Json& d, std::string& r) { return jeu::lire_vue(d, r).has_value(); });
  // Le corps bon, lu : les champs typés à leur valeur, les noms nettoyés.
  Json v = vue_complete();
  v["compagnies"][0]["joueur"] = "\x1b[2JAna\r\n[kervo] faux" + std::string(300, 'x');
  std::string raison;
  const auto f = jeu::lire_vue(v, raison);
  ASSERT_TRUE(f) << raison;
  ASSERT_EQ(f->carte.size(), 35u);
  EXPECT_EQ(f->carte[3].voisins, (std::vector<int>{2, 4, 9, 10}));
  EXPECT_EQ(f->campagne.heure, 41.5);
  EXPECT_TRUE(f->campagne.present);
  const jeu::CompagnieCampagne& c = f->compagnies[0];
  EXPECT_EQ(c.joueur.find('\x1b'), std::string::npos);
  EXPECT_EQ(c.joueur.find('\n'), std::string::npos);
  EXPECT_LE(moteur::longueur_utf8(c.joueur), jeu::bornes_campagne::NOM_MAX);
  EXPECT_EQ(c.force, 80);
  EXPECT_EQ(c.posture, "tenir");
  EXPECT_FALSE(c.delegue);
  EXPECT_EQ(c.arrivee_s, 120.5);
}

TEST(FichesCampagne, ListeDevantDesCorpsHostiles) {
  const Json bonne = {{"campagnes", Json::array({{{"id", "essai"}, {"nom", "Campagne d'essai"}, {"cycle", 3},
                                                   {"heure", 12}, {"phase_nom", "Escalade"}, {"inscrit", true},
                                                   {"retour", false}}})}};
  const std::vector<Refus> refus = {
      {"campagnes en objet", [](Json& d) { d["campagnes"] = Json::object(); }, "campagnes"},
      {"inscrit en texte", [](Json& d) { d["campagnes"][0]["inscrit"] = "oui"; }, "campagnes[0].inscrit"},
      {"retour en nombre", [](Json& d) { d["campagnes"][0]["retour"] = 1; }, "campagnes[0].retour"},
      {"heure démesurée", [](Json& d) { d["campagnes"][0]["heure"] = 1e300; }, "campagnes[0].heure"},
      {"cycle négatif", [](Json& d) { d["campagnes"][0]["cycle"] = -1; }, "campagnes[0].cycle"},
      {"nom en liste", [](Json& d) { d["campagnes"][0]["nom"] = Json::array(); }, "campagnes[0].nom"},
  };
  verifier_refus("liste", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_liste_campagnes(d, r).has_value(); });
  // Une entrée à l'identifiant douteux (un chemin, un nombre, une entrée qui n'est pas un objet) est écartée,
  // comptée, sans refuser les autres ; une liste démesurée est coupée.
  Json d = bonne;
  for (const Json& e : {Json{{"id", "../essai"}}, Json{{"id", 3}}, Json("essai"), Json{{"id", std::string(65, 'a')}}})
    d["campagnes"].push_back(e);
  std::string raison;
  int ecartees = 0;
  bool coupee = true;
  auto l = jeu::lire_liste_campagnes(d, raison, &ecartees, &coupee);
  ASSERT_TRUE(l) << raison;
  ASSERT_EQ(l->size(), 1u);
  EXPECT_EQ((*l)[0].id, "essai");
  EXPECT_TRUE((*l)[0].inscrit);
  EXPECT_EQ(ecartees, 4);
  EXPECT_FALSE(coupee);
  l = jeu::lire_liste_campagnes({{"campagnes", liste_de(1000, {{"id", "c"}})}}, raison, &ecartees, &coupee);
  ASSERT_TRUE(l) << raison;
  EXPECT_EQ(l->size(), jeu::bornes_campagne::CAMPAGNES_MAX);
  EXPECT_TRUE(coupee);
}

TEST(FichesCampagne, TicketDevantDesCorpsHostiles) {
  const Json bonne = {{"ticket", "0123456789abcdef01234567"}, {"secteur", 10}, {"secteur_nom", "Bois-Lamier"},
                      {"expire_dans_s", 900}, {"rapport", 1.72}};
  const std::vector<Refus> refus = {
      {"sans ticket", [](Json& d) { d.erase("ticket"); }, "ticket"},
      {"ticket en nombre", [](Json& d) { d["ticket"] = 42; }, "ticket"},
      {"ticket à saut de ligne", [](Json& d) { d["ticket"] = "ab\r\nX-Y: z"; }, "ticket"},
      {"ticket démesuré", [](Json& d) { d["ticket"] = std::string(5000, 'a'); }, "ticket"},
      {"attente négative", [](Json& d) { d["expire_dans_s"] = -1; }, "expire_dans_s"},
      {"attente démesurée", [](Json& d) { d["expire_dans_s"] = 1e300; }, "expire_dans_s"},
      {"rapport négatif", [](Json& d) { d["rapport"] = -2; }, "rapport"},
      {"rapport démesuré", [](Json& d) { d["rapport"] = 1e300; }, "rapport"},
      {"secteur hors de toute carte", [](Json& d) { d["secteur"] = 5000; }, "secteur"},
      {"nom du secteur en objet", [](Json& d) { d["secteur_nom"] = Json::object(); }, "secteur_nom"},
      {"campagne en chemin", [](Json& d) { d["campagne"] = "a/b"; }, "campagne"},
      {"instant d'arrivée négatif", [](Json& d) { d["debut_ms"] = -5; }, "debut_ms"},
  };
  verifier_refus("ticket", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_ticket(d, r).has_value(); });
  // La forme gardée par la bataille se relit en le même ticket.
  std::string raison;
  auto t = jeu::lire_ticket(bonne, raison);
  ASSERT_TRUE(t) << raison;
  t->campagne = "essai";
  t->debut_ms = 123456;
  EXPECT_EQ(jeu::lire_ticket(t->en_json(), raison), t) << raison;
}

// Au service : un corps que la vérification de forme laisse passer mais qui sort des plages de la fiche est
// refusé avec sa raison, la vue d'avant reste ; de même pour la liste.
TEST(FichesCampagne, UnCorpsRefuseLaisseLaValeurDAvantAuService) {
  moteur::Arbre arbre;
  Theatre* t = arbre.racine().creer<Theatre>();
  ASSERT_TRUE(t->_prendre_vue(bonne(vue_complete())));
  const jeu::FicheVue avant = t->vue;
  for (auto abimer : std::vector<std::function<void(Json&)>>{
           [](Json& v) { v["campagne"]["heure"] = 5e8; },
           [](Json& v) { v["compagnies"][0]["force"] = -40; },
           [](Json& v) { v["compagnies"][0]["chemin"] = liste_de(5000, 10); }}) {
    Json v = vue_complete();
    abimer(v);
    EXPECT_EQ(Theatre::verifier_vue(v), "");
    EXPECT_FALSE(t->_prendre_vue(bonne(v)));
    EXPECT_EQ(t->vue, avant);
    EXPECT_EQ(t->vue_refusee.rfind("vue de la campagne refusée : « compagnies[0]", 0) == 0 ||
                  t->vue_refusee.rfind("vue de la campagne refusée : « campagne.heure", 0) == 0,
              true)
        << t->vue_refusee;
  }
  t->_prendre_liste(bonne({{"campagnes", Json::array({{{"id", "essai"}, {"inscrit", true}}})}}));
  ASSERT_EQ(t->liste.size(), 1u);
  const auto liste_avant = t->liste;
  const ReponseServeur refus = t->_prendre_liste(bonne({{"campagnes", Json::array({{{"id", "nord"}, {"inscrit", "oui"}}})}}));
  EXPECT_FALSE(refus.ok);
  EXPECT_NE(refus.message.find("campagnes[0].inscrit"), std::string::npos) << refus.message;
  EXPECT_EQ(t->liste, liste_avant);
  EXPECT_EQ(t->id, "essai");
  t->_prendre_liste(bonne({{"campagnes", "essai"}}));
  EXPECT_EQ(t->liste, liste_avant);
}

// La configuration de la bataille, écrite pour le rejeu, garde le ticket sous la forme de la réponse et le relit
// par le même lecteur : le même ticket revient ; un ticket écrit mal formé fait refuser la configuration.
TEST(FichesCampagne, TicketDeLaConfigurationRelu) {
  jeu::ConfigBataille c;
  c.ticket = jeu::TicketBataille{.ticket = "0123abcd", .secteur = 10, .secteur_nom = "Bois-Lamier",
                                 .expire_dans_s = 900, .rapport = 1.72, .campagne = "essai", .debut_ms = 5000};
  jeu::ConfigBataille relue;
  ASSERT_EQ(jeu::ConfigBataille::de_json(c.en_json(), relue), "");
  EXPECT_EQ(relue.ticket, c.ticket);
  // Sans ticket : un objet vide, relu sans ticket.
  c.ticket.reset();
  ASSERT_EQ(c.en_json()["ticket"], Json::object());
  relue.ticket = jeu::TicketBataille{.ticket = "ancien"};
  ASSERT_EQ(jeu::ConfigBataille::de_json(c.en_json(), relue), "");
  EXPECT_FALSE(relue.ticket);
  for (const Json& mauvais : {Json{{"ticket", "x\r\ny"}}, Json{{"ticket", "t"}, {"rapport", -1}},
                              Json{{"ticket", "t"}, {"debut_ms", "hier"}}}) {
    Json j = c.en_json();
    j["ticket"] = mauvais;
    EXPECT_EQ(jeu::ConfigBataille::de_json(j, relue).rfind("configuration : ticket : ", 0), 0u) << mauvais.dump();
  }
}
