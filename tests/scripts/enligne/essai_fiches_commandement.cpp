// Les fiches du commandement devant des corps hostiles, sans transport : pour chaque sorte de réponse, un corps
// bon, puis une table de corps retouchés (mauvais genre, champ manquant, nombre hors plage, liste démesurée) que
// le lecteur refuse en nommant le champ fautif ; les noms aux caractères de commande ou de sens d'écriture sont
// pris nettoyés et bornés ; une fiche refusée laisse la précédente au service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/fiches_commandement.h"
#include "tests/scripts/enligne/reponses_essai.h"

using essais_enligne::liste_de;
using essais_enligne::Refus;
using essais_enligne::verifier_refus;
using moteur::Json;
namespace B = jeu::bornes_fiches;

namespace {

// Un nom d'autre joueur hostile : une séquence d'échappement du terminal, une inversion du sens d'écriture,
// une fin de ligne, puis bien plus de caractères qu'un nom n'en a.
const std::string NOM_HOSTILE = "\x1b[2J\xe2\x80\xae" "Bravo\r\n[kervo] faux" + std::string(300, 'x');
// Ce que la fiche en garde : les caractères invisibles retirés, NOM_MAX caractères au plus.
const std::string NOM_NETTOYE = moteur::texte_ecran(NOM_HOSTILE, B::NOM_MAX);

// A complete, valid offer. It serves inside the market body and as the repeated element of the
// oversized lists, where the length must be the only thing wrong. It has to stay declared before
// MARCHE, which copies it during static initialisation.
const Json OFFRE = {{"id", "o1"},        {"ressource", "kervo"}, {"lots", 3},          {"prix", 12},
                    {"vendeur", "Ana"},  {"carriere", "combattant"}, {"reputation", 55}, {"expire_dans_s", 3600}};

// The valid body that the market cases start from. Its values agree with one another, for instance
// prix_min 6, reference 12 and prix_max 36, so that a case which changes one value has one cause
// of refusal. It is shared by several tests and const: anyone who wants to alter it takes a copy
// first.
const Json MARCHE = {
    {"credits", 380},
    {"reputation", 58},
    {"carriere", "industriel"},
    {"lot", 10},
    {"regles", {{"taxe_pct", 8}, {"frais_annonce_pct", 1}, {"offres_actives", 1}, {"offres_max", 10}}},
    {"catalogue", Json::array({{{"ressource", "kervo"}, {"nom", "kervo"}, {"reference", 12}, {"prix_min", 6},
                                {"prix_max", 36}, {"prix_etat", 18}, {"etat_reste", 50}, {"etat_max", 50}}})},
    {"offres", Json::array({OFFRE})},
    {"mes_offres", Json::array()},
    {"depot", {{"kervo", {{"unites", 40}, {"bloque", 10}}}}},
    {"depot_capacite", 500},
    {"commandes", Json::array({{{"id", "c1"}, {"ressource", "rations"}, {"lots", 2}, {"prix", 8}, {"a_moi", false},
                                {"delai_s", 7200}, {"expire_dans_s", 21600}}})},
    {"livraisons", Json::array({{{"unites", 30}, {"ressource", "kervo"}, {"source", "joueur"},
                                 {"arrivee_dans_s", 120}}})}};

}  // namespace

// Two halves: the table shows what the market reader refuses, then a modified body shows what it
// accepts after cleaning and what it hands back in typed form.
TEST(FichesCommandement, MarcheDevantDesCorpsHostiles) {
  // Each entry gives a label, one change to the body and the field the reason must name. 1e19 and
  // 1e300 exceed the largest signed 64-bit integer, about 9.22e18, so a range check has to come
  // before any conversion to an integer. The inverted bounds differ from the rest: prix_min 40 is
  // plausible alone but lies above prix_max 36, hence a reason that names the entry catalogue[0]
  // and not a single field.
  const std::vector<Refus> refus = {
      {"crédits en texte", [](Json& d) { d["credits"] = "380"; }, "credits"},
      {"crédits absents", [](Json& d) { d.erase("credits"); }, "credits"},
      {"crédits négatifs", [](Json& d) { d["credits"] = -1; }, "credits"},
      {"crédits démesurés", [](Json& d) { d["credits"] = 1e300; }, "credits"},
      {"crédits fractionnaires", [](Json& d) { d["credits"] = 12.5; }, "credits"},
      {"réputation au-delà de 100", [](Json& d) { d["reputation"] = 101; }, "reputation"},
      {"taxe au-delà de 100 %", [](Json& d) { d["regles"]["taxe_pct"] = 250; }, "taxe_pct"},
      {"règles en liste", [](Json& d) { d["regles"] = Json::array(); }, "regles"},
      {"offres en objet", [](Json& d) { d["offres"] = Json::object(); }, "offres"},
      {"offre nulle", [](Json& d) { d["offres"] = Json::array({nullptr}); }, "offres[0]"},
      {"offre sans identifiant", [](Json& d) { d["offres"][0].erase("id"); }, "offres[0].id"},
      {"identifiant d'offre forgé", [](Json& d) { d["offres"][0]["id"] = "o1\r\nX: y"; }, "offres[0].id"},
      {"identifiant d'offre démesuré", [](Json& d) { d["offres"][0]["id"] = std::string(65, 'o'); }, "offres[0].id"},
      {"lots négatifs", [](Json& d) { d["offres"][0]["lots"] = -5; }, "offres[0].lots"},
      {"prix en texte", [](Json& d) { d["offres"][0]["prix"] = "12"; }, "offres[0].prix"},
      {"prix démesuré", [](Json& d) { d["offres"][0]["prix"] = 1e19; }, "offres[0].prix"},
      {"vendeur en nombre", [](Json& d) { d["offres"][0]["vendeur"] = 7; }, "offres[0].vendeur"},
      {"compte à rebours infini", [](Json& d) { d["offres"][0]["expire_dans_s"] = 1e30; }, "expire_dans_s"},
      {"cent une annonces", [](Json& d) { d["offres"] = liste_de(B::OFFRES_MAX + 1, OFFRE); }, "offres"},
      {"mille annonces à soi", [](Json& d) { d["mes_offres"] = liste_de(1000, OFFRE); }, "mes_offres"},
      {"bornes de prix inversées", [](Json& d) { d["catalogue"][0]["prix_min"] = 40; }, "catalogue[0]"},
      {"prix de référence nul", [](Json& d) { d["catalogue"][0]["reference"] = 0; }, "reference"},
      {"dépôt en liste", [](Json& d) { d["depot"] = Json::array(); }, "depot"},
      {"stock du dépôt négatif", [](Json& d) { d["depot"]["kervo"]["unites"] = -40; }, "kervo"},
      {"clé de dépôt forgée", [](Json& d) { d["depot"]["ke\x1bvo"] = {{"unites", 1}}; }, "depot"},
      {"commande en texte", [](Json& d) { d["commandes"] = Json::array({"c1"}); }, "commandes[0]"},
      {"commande « à moi » en texte", [](Json& d) { d["commandes"][0]["a_moi"] = "oui"; }, "a_moi"},
      {"livraison sans unités", [](Json& d) { d["livraisons"][0].erase("unites"); }, "livraisons[0].unites"},
  };
  // The lambda reduces the reader to success or failure plus a reason, the form shared by the
  // readers of this file, so one helper can run all the tables.
  verifier_refus("marché", MARCHE, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_marche(d, r).has_value(); });

  // Un nom de vendeur hostile est pris, nettoyé et borné ; le reste de la fiche est lu tel quel.
  Json d = MARCHE;
  // Two offers for two rules: the first has a seller to clean, the second gets no seller at all.
  // An absent seller is accepted, whereas a seller given as a number is refused in the table
  // above.
  d["offres"][0]["vendeur"] = NOM_HOSTILE;
  d["offres"].push_back(OFFRE);
  d["offres"][1].erase("vendeur");
  std::string raison;
  const auto m = jeu::lire_marche(d, raison);
  ASSERT_TRUE(m) << raison;
  // The expected value comes from the same cleaning function, so this only proves that the reader
  // applies it with NOM_MAX. The literal prefix checked a little further down is what pins the
  // result of the cleaning itself.
  EXPECT_EQ(m->offres[0].vendeur, NOM_NETTOYE);
  // The name still holds more than 300 characters once the invisible ones are gone, so the cut
  // applies and the length equals the bound exactly.
  EXPECT_EQ(moteur::longueur_utf8(m->offres[0].vendeur), B::NOM_MAX);
  // Le caractère d'échappement, l'inversion du sens et la fin de ligne retirés : il ne reste que du texte inerte.
  EXPECT_EQ(m->offres[0].vendeur.rfind("[2JBravo[kervo] fauxxx", 0), 0u) << m->offres[0].vendeur;
  EXPECT_EQ(m->offres[1].vendeur, "?") << "un vendeur absent se dit « ? »";
  EXPECT_EQ(m->stock("kervo").bloque, 10);
  EXPECT_EQ(m->entree("kervo")->prix_max, 36);
  // An item missing from the catalogue gives a null pointer, not an empty entry, so callers must
  // test the result. Here "rations" appears in an order but not in the catalogue.
  EXPECT_EQ(m->entree("rations"), nullptr);
  // Les cent annonces que le serveur rend au plus passent.
  d["offres"] = liste_de(B::OFFRES_MAX, OFFRE);
  // The other side of the limit: OFFRES_MAX offers pass here, and the table refuses OFFRES_MAX +
  // 1. A change from "at most" to "less than" in the reader would fail this line.
  EXPECT_TRUE(jeu::lire_marche(d, raison)) << raison;
}

// Beyond the refusals, this test fixes the difference between a part that may be missing (the
// complex, the phase) and one that must be there (the integrity of a site).
TEST(FichesCommandement, MenacesDevantDesCorpsHostiles) {
  // Kept apart from the body because the table also repeats it to build a list that is too long;
  // the lambda captures it by value and so owns its copy.
  const Json site = {{"id", "usine"}, {"nom", "Usines"}, {"integrite", 0.8}, {"reparation_credits", 60}};
  const Json frappe = {{"nom", "Cyberattaque"}, {"auteur", "Bo"},      {"site_nom", "Usines"},
                       {"issue", "au but"},     {"degats", 0.2},       {"raison", ""}};
  // The cost of the defence mixes credits and a material but names no component, which a check
  // further down relies on. Phase 0 is a real value here, distinct from the absence of a phase.
  const Json bonne = {
      {"credits", 240},
      {"carriere", "industriel"},
      {"regles", Json::array({"Seuls les industriels ont un complexe", "Frappes de 8 h à 21 h"})},
      {"complexe",
       {{"sites", Json::array({site})},
        {"defenses", Json::array({{{"id", "dca"}, {"nom", "Chardon"}, {"niveau", 0}, {"interception", 0.0},
                                   {"cout", {{"credits", 60}, {"kervo", 40}}}}})},
        {"en_route", Json::array({{{"nom", "Missile"}, {"auteur", "Kostrava"}, {"site_nom", "Dépôt"}, {"dans_s", 300}}})},
        {"frappes", Json::array({frappe})}}},
      {"cibles", Json::array({{{"compte", "e17"}, {"nom", "Cy"}, {"repere", false}}})},
      {"menaces", Json::array({{{"id", "cyber"}, {"nom", "Cyberattaque"}, {"cout", 120}, {"phase", 0}}})},
      {"phase", 0},
      {"heure_serveur", 1767000000}};
  // Integrity and damage are fractions from 0 to 1: the cases 3.5, -0.1 and 40 fall outside, the
  // last being what a percentage would look like. A missing integrity is refused and not replaced
  // by a default. For the list of 5000 targets, the right-hand side is built from the existing
  // target before the assignment replaces the array.
  const std::vector<Refus> refus = {
      {"complexe en liste", [](Json& d) { d["complexe"] = Json::array(); }, "complexe"},
      {"intégrité au-delà de 1", [](Json& d) { d["complexe"]["sites"][0]["integrite"] = 3.5; }, "integrite"},
      {"intégrité négative", [](Json& d) { d["complexe"]["sites"][0]["integrite"] = -0.1; }, "integrite"},
      {"intégrité absente", [](Json& d) { d["complexe"]["sites"][0].erase("integrite"); }, "integrite"},
      {"site sans identifiant", [](Json& d) { d["complexe"]["sites"][0].erase("id"); }, "sites[0].id"},
      {"dix-sept sites", [site](Json& d) { d["complexe"]["sites"] = liste_de(B::SITES_MAX + 1, site); }, "sites"},
      {"interception en texte", [](Json& d) { d["complexe"]["defenses"][0]["interception"] = "40 %"; }, "interception"},
      {"coût négatif", [](Json& d) { d["complexe"]["defenses"][0]["cout"]["credits"] = -60; }, "cout.credits"},
      {"coût en nombre", [](Json& d) { d["complexe"]["defenses"][0]["cout"] = 60; }, "cout"},
      {"frappe en route dans un temps infini", [](Json& d) { d["complexe"]["en_route"][0]["dans_s"] = 1e300; }, "dans_s"},
      {"dégâts au-delà de 1", [](Json& d) { d["complexe"]["frappes"][0]["degats"] = 40; }, "degats"},
      {"mille frappes reçues", [frappe](Json& d) { d["complexe"]["frappes"] = liste_de(1000, frappe); }, "frappes"},
      {"règle en nombre", [](Json& d) { d["regles"] = Json::array({1, 2}); }, "regles[0]"},
      {"cible sans compte", [](Json& d) { d["cibles"][0].erase("compte"); }, "cibles[0].compte"},
      {"compte de cible forgé", [](Json& d) { d["cibles"][0]["compte"] = "e17/../x"; }, "cibles[0].compte"},
      {"cible repérée en texte", [](Json& d) { d["cibles"][0]["repere"] = "oui"; }, "repere"},
      {"cibles démesurées", [](Json& d) { d["cibles"] = liste_de(5000, d["cibles"][0]); }, "cibles"},
      {"genre à la phase démesurée", [](Json& d) { d["menaces"][0]["phase"] = 1e9; }, "menaces[0].phase"},
      {"phase en texte", [](Json& d) { d["phase"] = "1"; }, "phase"},
  };
  verifier_refus("menaces", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_menaces(d, r).has_value(); });

  // Des noms hostiles (cible, auteur d'une frappe, site) sont pris nettoyés et bornés ; un combattant n'a pas
  // de complexe ; sans phase, aucune.
  Json d = bonne;
  // From here on the body carries odd texts but correct types and ranges, so it must be accepted:
  // display texts are repaired, while identifiers, numbers and list lengths out of bounds are
  // refused.
  d["cibles"][0]["nom"] = NOM_HOSTILE;
  d["complexe"]["frappes"][0]["auteur"] = NOM_HOSTILE;
  // A right-to-left mark in the middle and a bell character at the end, both invisible. The escape
  // \x8f stops at the "n" because that is not a hexadecimal digit; a letter from a to f there
  // would be swallowed by it.
  d["complexe"]["sites"][0]["nom"] = "Usi\xe2\x80\x8fnes\x07";
  // A text that is too long is shortened, unlike a list that is too long, which causes a refusal:
  // 1000 characters go in and TEXTE_MAX come out.
  d["complexe"]["frappes"][0]["raison"] = std::string(1000, 'r');
  std::string raison;
  auto m = jeu::lire_menaces(d, raison);
  ASSERT_TRUE(m) << raison;
  EXPECT_EQ(m->cibles[0].nom, NOM_NETTOYE);
  EXPECT_EQ(m->complexe->frappes[0].auteur, NOM_NETTOYE);
  // Compared with a literal, so this check does not depend on the cleaning function: the visible
  // letters stay joined, with no space or replacement character where the marks were.
  EXPECT_EQ(m->complexe->sites[0].nom, "Usines");
  EXPECT_EQ(moteur::longueur_utf8(m->complexe->frappes[0].raison), B::TEXTE_MAX);
  EXPECT_FALSE(m->complexe->defenses[0].cout->composants) << "des composants seulement quand le coût en nomme";
  // The same body goes through the reader again without its two optional parts; the odd texts left
  // in the targets do not matter here.
  d.erase("complexe");
  d.erase("phase");
  m = jeu::lire_menaces(d, raison);
  ASSERT_TRUE(m) << raison;
  EXPECT_FALSE(m->complexe);
  // -1 stands for "no phase", since 0 is already a phase the server can send.
  EXPECT_EQ(m->phase, -1);
}

// This reader combines required numbers, an optional next grade and maps keyed by career, and the
// cases below cover the three kinds.
TEST(FichesCommandement, CarriereDevantDesCorpsHostiles) {
  // The list of rules for "industriel" is empty on purpose: an empty list is valid, as opposed to
  // a text in its place.
  const Json bonne = {{"carriere", "combattant"},
                      {"carriere_nom", "Combattant"},
                      {"grade", 2},
                      {"grade_nom", "Capitaine"},
                      {"xp", 450},
                      {"prochain_grade", "Commandant"},
                      {"prochain_xp", 1500},
                      {"credits", 200},
                      {"reputation", 50},
                      {"campagnes_finies", 0},
                      {"primes", 0},
                      {"titres", Json::array({"Vainqueur : campagne d'essai, cycle 3"})},
                      {"noms", {{"combattant", "Combattant"}, {"industriel", "Industriel"}}},
                      {"regles", {{"combattant", Json::array({"Mène une compagnie"})}, {"industriel", Json::array()}}},
                      {"changer_dans_s", 86400},
                      {"dotation", 200}};
  // 1e308 is still a finite double, the maximum being about 1.8e308, so a test for infinity alone
  // would let the delay through; only an upper bound refuses it. The reason for a bad rule gives
  // the career and the index, regles.combattant[0], because the lists sit inside a map.
  const std::vector<Refus> refus = {
      {"crédits absents", [](Json& d) { d.erase("credits"); }, "credits"},
      {"XP négative", [](Json& d) { d["xp"] = -400; }, "xp"},
      {"grade démesuré", [](Json& d) { d["grade"] = 1e12; }, "grade"},
      {"carrière en nombre", [](Json& d) { d["carriere"] = 1; }, "carriere"},
      {"titres en texte", [](Json& d) { d["titres"] = "Vainqueur"; }, "titres"},
      {"titres démesurés", [](Json& d) { d["titres"] = liste_de(10000, "t"); }, "titres"},
      {"noms en liste", [](Json& d) { d["noms"] = Json::array(); }, "noms"},
      {"règles d'une carrière en texte", [](Json& d) { d["regles"]["combattant"] = "tout"; }, "regles"},
      {"règle en nombre", [](Json& d) { d["regles"]["combattant"] = Json::array({5}); }, "regles.combattant[0]"},
      {"délai infini", [](Json& d) { d["changer_dans_s"] = 1e308; }, "changer_dans_s"},
      {"délai négatif", [](Json& d) { d["changer_dans_s"] = -1; }, "changer_dans_s"},
  };
  verifier_refus("carrière", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_carriere(d, r).has_value(); });
  Json d = bonne;
  d["grade_nom"] = NOM_HOSTILE;
  // Removing the key, not emptying it, is how this body expresses the highest grade; the reader
  // must return an empty optional and still accept the rest.
  d.erase("prochain_grade");
  std::string raison;
  const auto k = jeu::lire_carriere(d, raison);
  ASSERT_TRUE(k) << raison;
  EXPECT_EQ(k->grade_nom, NOM_NETTOYE);
  EXPECT_FALSE(k->prochain_grade) << "au grade le plus haut, pas de suivant";
  // The whole list is compared, so neither an extra rule nor a changed accent would pass.
  EXPECT_EQ(k->regles.at("combattant"), std::vector<std::string>{"Mène une compagnie"});
}

// This is the reader with two outcomes for a bad value: in the structure of the trees it refuses
// the body, in the effects it drops the entry and goes on.
TEST(FichesCommandement, ProgressionDevantDesCorpsHostiles) {
  // A node without fin_dans_s, which is therefore optional. The case that sets it to -3 adds the
  // key, and shows that an optional field is still checked once present.
  const Json noeud = {{"id", "veh_cage"}, {"nom", "Cage anti-drone"}, {"palier", 1}, {"etat", "debloque"},
                      {"effet", "×0,6"},   {"credits", 40},             {"matieres", {{"kervo", 30}}},
                      {"raison", ""},      {"doctrine", false},         {"equipee", false}};
  // One tree with one node is enough: the cases reach into arbres[0].noeuds[0], and the too-long
  // lists are made by repeating these elements.
  const Json bonne = {{"grade", 2},
                      {"grade_nom", "Capitaine"},
                      {"xp", 450},
                      {"credits", 160},
                      {"grades", Json::array({{{"nom", "Lieutenant"}, {"atteint", true}}})},
                      {"campagne", "Campagne d'essai"},
                      {"phase", 1},
                      {"phase_nom", "Escalade"},
                      {"doctrines", Json::array({"doc_feu"})},
                      {"emplacements", 1},
                      {"arbres", Json::array({{{"nom", "Véhicules"}, {"noeuds", Json::array({noeud})}}})},
                      {"effets", {{"subi_drone_blindes", 0.6}}},
                      {"depot", {{"kervo", {{"unites", 10}, {"bloque", 0}}}}}};
  // The limits are tested just past the edge where a constant exists: NOEUDS_MAX, ARBRES_MAX and
  // DOCTRINES_MAX, each plus one. The lowest phase allowed is -1, so -7 is refused. The stock
  // written as "10" shows that a number in text form is not converted.
  const std::vector<Refus> refus = {
      {"palier hors de I à V", [](Json& d) { d["arbres"][0]["noeuds"][0]["palier"] = 9; }, "palier"},
      {"palier absent", [](Json& d) { d["arbres"][0]["noeuds"][0].erase("palier"); }, "palier"},
      {"nœud sans identifiant", [](Json& d) { d["arbres"][0]["noeuds"][0].erase("id"); }, "noeuds[0].id"},
      {"matière négative", [](Json& d) { d["arbres"][0]["noeuds"][0]["matieres"]["kervo"] = -30; }, "matieres"},
      {"matières en liste", [](Json& d) { d["arbres"][0]["noeuds"][0]["matieres"] = Json::array(); }, "matieres"},
      {"fin de campagne négative", [](Json& d) { d["arbres"][0]["noeuds"][0]["fin_dans_s"] = -3; }, "fin_dans_s"},
      {"doctrine en texte", [](Json& d) { d["arbres"][0]["noeuds"][0]["doctrine"] = "oui"; }, "doctrine"},
      {"soixante-cinq nœuds", [noeud](Json& d) { d["arbres"][0]["noeuds"] = liste_de(B::NOEUDS_MAX + 1, noeud); },
       "noeuds"},
      {"onze arbres", [](Json& d) { d["arbres"] = liste_de(B::ARBRES_MAX + 1, d["arbres"][0]); }, "arbres"},
      {"emplacements démesurés", [](Json& d) { d["emplacements"] = 1000; }, "emplacements"},
      {"onze doctrines", [](Json& d) { d["doctrines"] = liste_de(B::DOCTRINES_MAX + 1, "doc_feu"); }, "doctrines"},
      {"phase en dessous de -1", [](Json& d) { d["phase"] = -7; }, "phase"},
      {"dépôt au stock en texte", [](Json& d) { d["depot"]["kervo"]["unites"] = "10"; }, "unites"},
  };
  verifier_refus("progression", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_progression(d, r).has_value(); });
  // Un effet hors de sa plage est écarté et dit ; le reste est pris.
  Json d = bonne;
  // A negative effect beside a valid one, 0.6: the first must disappear without taking the second
  // with it, or the rest of the sheet.
  d["effets"]["degats_obus"] = -2.0;
  d["arbres"][0]["nom"] = NOM_HOSTILE;
  std::string raison;
  // Receives the effects set aside. The argument is optional: the second reading in this test
  // leaves it out.
  std::vector<std::string> ecartes;
  const auto p = jeu::lire_progression(d, raison, &ecartes);
  ASSERT_TRUE(p) << raison;
  // Equality of the whole map proves both points at once: the valid effect is kept with its value,
  // and the negative one is not stored under any other value, such as 0.
  EXPECT_EQ(p->effets, (std::map<std::string, double>{{"subi_drone_blindes", 0.6}}));
  // The entry is ready to print, name and value together, with the number as it stands in the
  // JSON, "-2.0".
  EXPECT_EQ(ecartes, std::vector<std::string>{"degats_obus = -2.0"});
  EXPECT_EQ(p->arbres[0].nom, NOM_NETTOYE);
  // The materials come out as a sequence of name and quantity pairs, with integer quantities,
  // though the body gives them as an object.
  EXPECT_EQ(p->arbres[0].noeuds[0].matieres, (std::vector<std::pair<std::string, std::int64_t>>{{"kervo", 30}}));
  EXPECT_TRUE(p->arbres[0].noeuds[0].etat_connu);
  // Un état inconnu se montre verrouillé, mais la fiche dit qu'il n'est pas l'un des trois.
  d["arbres"][0]["noeuds"][0]["etat"] = "ouvert";
  // An unknown state does not refuse the body, unlike a wrong type: the reading succeeds with a
  // fallback state.
  const auto q = jeu::lire_progression(d, raison);
  ASSERT_TRUE(q) << raison;
  // Both checks are needed together: the state alone could not be told from a node the server
  // really declares locked.
  EXPECT_EQ(q->arbres[0].noeuds[0].etat, jeu::EtatNoeud::verrouille);
  EXPECT_FALSE(q->arbres[0].noeuds[0].etat_connu);
}

// Scores are the most deeply nested body here: a campaign holds the player's result, tables of
// ranks, and the previous cycle. The cases go down each of these branches.
TEST(FichesCommandement, ScoresDevantDesCorpsHostiles) {
  // A valid rank line, starting at 1. It is also repeated 500 times for the oversized table, so
  // only the number of lines can cause that refusal.
  const Json rang = {{"rang", 1}, {"nom", "Ana"}, {"score", 420}, {"carriere", "combattant"}};
  // The score c is 0 while the key is present. The end of the test depends on this to separate a
  // score of zero from a score that was not sent.
  const Json bonne = {
      {"regles", {{"r", "secteurs pris"}, {"c", "batailles"}, {"g", "effectifs"}, {"general", "moyenne"}}},
      {"campagnes",
       Json::array({{{"id", "essai"},
                     {"nom", "Campagne d'essai"},
                     {"cycle", 2},
                     {"phase_nom", "Escalade"},
                     {"joueurs", 3},
                     {"inscrit", true},
                     {"moi",
                      {{"r", 100},
                       {"c", 0},
                       {"g", 700},
                       {"general", 267},
                       {"rangs", {{"r", 1}, {"c", 2}, {"g", 1}, {"general", 1}}},
                       {"rang", 1},
                       {"lignes", {{"R", Json::array({{{"nom", "secteurs pris"}, {"valeur", 1}, {"sur", 5}, {"points", 100}}})}}}}},
                     {"tableaux", {{"general", Json::array({rang})}}},
                     {"precedente", {{"cycle", 1}, {"vainqueur", "Nord"}, {"classement", Json::array({{{"nom", "Ana"}}})}}}}})}};
  // The bounds on both sides are covered: 1001 for a ceiling of 1000, and -1 for a floor of 0. A
  // rank starts at 1, so 0 is refused in the table. The text "inf" must fail on its type and not
  // be parsed as a number.
  const std::vector<Refus> refus = {
      {"score au-delà de 1000", [](Json& d) { d["campagnes"][0]["moi"]["general"] = 1001; }, "moi.general"},
      {"score négatif", [](Json& d) { d["campagnes"][0]["moi"]["r"] = -1; }, "moi.r"},
      {"score infini en texte", [](Json& d) { d["campagnes"][0]["moi"]["c"] = "inf"; }, "moi.c"},
      {"rang nul au tableau", [](Json& d) { d["campagnes"][0]["tableaux"]["general"][0]["rang"] = 0; }, "rang"},
      {"tableau démesuré", [rang](Json& d) { d["campagnes"][0]["tableaux"]["general"] = liste_de(500, rang); },
       "tableaux.general"},
      {"ligne du détail en objet", [](Json& d) { d["campagnes"][0]["moi"]["lignes"]["R"][0]["valeur"] = Json::object(); },
       "valeur"},
      {"campagnes en objet", [](Json& d) { d["campagnes"] = Json::object(); }, "campagnes"},
      {"campagnes démesurées", [](Json& d) { d["campagnes"] = liste_de(B::CAMPAGNES_MAX + 1, d["campagnes"][0]); },
       "campagnes"},
      {"classement démesuré", [](Json& d) {
         // The element is wrapped in an explicit Json so that the braces give an object with the
         // key "nom", the shape a line of the ranking has in the valid body.
         d["campagnes"][0]["precedente"]["classement"] = liste_de(B::CLASSEMENT_MAX + 1, Json{{"nom", "x"}}); },
       "classement"},
      {"règle en nombre", [](Json& d) { d["regles"]["r"] = 3; }, "regles.r"},
      {"inscrit en texte", [](Json& d) { d["campagnes"][0]["inscrit"] = "oui"; }, "inscrit"},
  };
  verifier_refus("scores", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_scores(d, r).has_value(); });
  Json d = bonne;
  d["campagnes"][0]["tableaux"]["general"][0]["nom"] = NOM_HOSTILE;
  std::string raison;
  const auto s = jeu::lire_scores(d, raison);
  ASSERT_TRUE(s) << raison;
  // A reference into the sheet held by s, valid as long as s is; the later reading goes into a
  // separate variable and leaves it alone.
  const jeu::CampagneScores& c = s->campagnes[0];
  EXPECT_EQ(c.tableaux.at("general")[0].nom, NOM_NETTOYE);
  const jeu::LigneScore& l = c.moi->lignes.at("R")[0];
  // The three fields are strings in the sheet, which is why they can be joined directly: valeur 1,
  // sur 5 and points 100 give "1/5 → 100". A value formatted as 1.0 would fail here.
  EXPECT_EQ(l.valeur + "/" + l.sur + " → " + l.points, "1/5 → 100") << "un nombre du détail écrit comme le serveur";
  // Of each line of the previous ranking, only the name is kept: the objects of the body become a
  // plain list of strings.
  EXPECT_EQ(c.precedente->classement, std::vector<std::string>{"Ana"});
  // Un score que la réponse ne porte pas n'est pas inventé à 0 : il manque à la fiche.
  EXPECT_EQ(c.moi->scores, (std::map<std::string, double>{{"r", 100}, {"c", 0}, {"g", 700}, {"general", 267}}));
  d["campagnes"][0]["moi"].erase("c");
  const auto sans_c = jeu::lire_scores(d, raison);
  ASSERT_TRUE(sans_c) << raison;
  // The count is what matters: reading the entry as a number could not distinguish a missing score
  // from the 0 this body held before the removal.
  EXPECT_EQ(sans_c->campagnes[0].moi->scores.count("c"), 0u);
}

// Le service prend la fiche lue, ou garde la précédente (et sa révision) quand la nouvelle est refusée.
TEST(FichesCommandement, UneFicheRefuseeLaissePlaceALaPrecedente) {
  // The service is created alone, without a tree or a network: the prendre_ methods receive bodies
  // directly, which is enough to test how sheets are replaced.
  jeu::Commandement cmd;
  std::string raison;
  ASSERT_TRUE(cmd.prendre_marche(MARCHE, raison)) << raison;
  Json hostile = MARCHE;
  // A perfectly valid change next to an invalid price. If the service wrote fields as it read
  // them, the credits would become 999 before the refusal; the check on 380 below would catch it.
  hostile["credits"] = 999;
  hostile["offres"][0]["prix"] = "gratuit";
  EXPECT_FALSE(cmd.prendre_marche(hostile, raison));
  EXPECT_NE(raison.find("offres[0].prix"), std::string::npos) << raison;
  ASSERT_TRUE(cmd.fiche_marche);
  // Both values come from the first body, so the sheet was kept whole and not merged with the
  // refused one.
  EXPECT_EQ(cmd.fiche_marche->credits, 380);
  EXPECT_EQ(cmd.fiche_marche->offres[0].prix, 12);
  EXPECT_EQ(cmd.revisions.marche, 1u) << "une fiche refusée ne fait pas refaire l'onglet";

  // Une progression refusée garde aussi les effets que la bataille lit ; un effet écarté est dit à la console.
  const Json p = {{"effets", {{"degats_obus", 1.1}, {"vitesse_blindes", 1e308}}}};
  // Must exist before the call that follows, because that call writes the message it has to
  // capture.
  moteur::CaptureJournal console;
  // The call succeeds in spite of the second effect: an out-of-range effect is reported and
  // dropped, it does not refuse the progression.
  ASSERT_TRUE(cmd.prendre_progression(p, raison)) << raison;
  EXPECT_TRUE(console.contient("[kervo] effet de progression refusé : vitesse_blindes = 1e+308")) << console.texte();
  EXPECT_EQ(cmd.effets, (std::map<std::string, double>{{"degats_obus", 1.1}}));
  // The body is refused for the null tree, although its empty list of effects is valid. Effects
  // applied before the complete check would be erased here, and the comparison on the next line
  // would fail.
  EXPECT_FALSE(cmd.prendre_progression(Json{{"arbres", Json::array({nullptr})}, {"effets", Json::object()}}, raison));
  EXPECT_EQ(cmd.effets, (std::map<std::string, double>{{"degats_obus", 1.1}}));
  // One accepted sheet, one step: the refusal counts for nothing, while the sheet accepted with a
  // dropped effect does count.
  EXPECT_EQ(cmd.revisions.progression, 1u);
}

// La révision d'une fiche, d'où l'écran tire son empreinte, n'avance que quand la fiche typée change : pas pour
// les mêmes valeurs écrites autrement (clés dans un autre ordre, 12.0 pour 12), ni pour un champ que le jeu ne
// lit pas (l'horloge du serveur des menaces).
TEST(FichesCommandement, LaRevisionNAvanceQueQuandLaFicheChange) {
  // One service for the whole test, since the revisions depend on the sequence of bodies it
  // receives.
  jeu::Commandement cmd;
  std::string raison;
  // a and b carry the same values with the keys in another order and 12.0 for 12; c differs from a
  // only by its credits, 11 for 10.
  const Json a = Json::parse(R"({"credits":10,"offres":[{"id":"o1","ressource":"kervo","lots":2,"prix":12}],"lot":10})");
  const Json b = Json::parse(R"({"lot":10,"offres":[{"prix":12.0,"lots":2,"ressource":"kervo","id":"o1"}],"credits":10})");
  const Json c = Json::parse(R"({"credits":11,"offres":[{"id":"o1","ressource":"kervo","lots":2,"prix":12}],"lot":10})");
  // One step of the sequence: the body to submit and the revision expected right after it. The
  // bodies are pointed to and not copied, so they must outlive the loop.
  struct Pas {
    const Json* corps;
    std::uint64_t revision;
  };
  // Starting at 0: a is new and gives 1, b is equal and stays at 1, c gives 2, and a again gives
  // 3. The last step shows that the comparison is with the current sheet only, and that the
  // counter moves forward even when an earlier sheet comes back.
  for (const Pas& p : {Pas{&a, 1}, Pas{&b, 1}, Pas{&c, 2}, Pas{&a, 3}}) {
    ASSERT_TRUE(cmd.prendre_marche(*p.corps, raison)) << raison;
    EXPECT_EQ(cmd.revisions.marche, p.revision) << p.corps->dump();
  }
  // m1 and m2 differ only by the server clock, 1000 then 1015; m3 keeps the clock of m2 and
  // changes the credits, so the second rise has a single possible cause.
  const Json m1 = {{"credits", 5}, {"heure_serveur", 1000}};
  const Json m2 = {{"credits", 5}, {"heure_serveur", 1015}};
  const Json m3 = {{"credits", 6}, {"heure_serveur", 1015}};
  for (const Pas& p : {Pas{&m1, 1}, Pas{&m2, 1}, Pas{&m3, 2}}) {
    // The bodies have only two keys and are accepted all the same: the lists and the complex may
    // be missing from a threats sheet.
    ASSERT_TRUE(cmd.prendre_menaces(*p.corps, raison)) << raison;
    EXPECT_EQ(cmd.revisions.menaces, p.revision) << p.corps->dump();
  }
  // Chaque onglet a la sienne : le marché n'a pas bougé avec les menaces.
  EXPECT_EQ(cmd.revision("marche"), 3u);
  // Access by tab name must give the same counter as the field read in the loop above, here after
  // m3.
  EXPECT_EQ(cmd.revision("menaces"), 2u);
  // A tab that has received nothing stays at 0, so the first accepted sheet is already a change.
  EXPECT_EQ(cmd.revision("carriere"), 0u);
}

// Les réponses courtes des écritures du marché, le transfert et l'état du serveur : chaque sorte a son corps bon,
// puis ses corps retouchés que le lecteur refuse en nommant le champ. Un champ que le jeu ne lit pas peut
// manquer (le corps minimal passe), mais présent il a son genre et sa plage.
TEST(FichesCommandement, EcrituresTransfertEtEtatDevantDesCorpsHostiles) {
  // Used twice: nested in the valid purchase body, then alone at the end to check the values read
  // from it.
  const Json livraison = {{"unites", 30}, {"ressource", "kervo"}, {"arrivee_dans_s", 300}};
  // Groups what verifier_refus needs for one kind of response. The readers return different types,
  // so each is hidden behind a function with the same signature that says only whether the reading
  // succeeded.
  struct Sorte {
    const char* nom;
    Json bonne;
    std::vector<Refus> refus;
    std::function<bool(const Json&, std::string&)> lire;
  };
  // The transfers obey a rule on the sign, which depends on the action: delta is the change to the
  // base, so "deposer" refuses +10 and "retirer" refuses -30. The number stops at 2^53, up to
  // which a double represents the integers exactly; the case uses 9007199254740993, one more. The
  // word "transfert" in a name is not only a label: the loop over minimal bodies uses it to
  // choose.
  const std::vector<Sorte> sortes = {
      {"vente",
       {{"ok", true}, {"offre", "o12"}, {"frais", 3}},
       {{"identifiant d'annonce forgé", [](Json& d) { d["offre"] = "o1\r\nX: y"; }, "offre"},
        {"identifiant d'annonce en nombre", [](Json& d) { d["offre"] = 12; }, "offre"},
        {"frais négatifs", [](Json& d) { d["frais"] = -3; }, "frais"},
        {"frais démesurés", [](Json& d) { d["frais"] = 1e300; }, "frais"}},
       [](const Json& d, std::string& r) { return jeu::lire_vente(d, r).has_value(); }},
      {"achat",
       {{"ok", true}, {"livraison", livraison}},
       {{"livraison en texte", [](Json& d) { d["livraison"] = "bientôt"; }, "livraison"},
        {"livraison sans unités", [](Json& d) { d["livraison"].erase("unites"); }, "livraison.unites"},
        {"unités négatives", [](Json& d) { d["livraison"]["unites"] = -30; }, "livraison.unites"},
        {"marchandise forgée", [](Json& d) { d["livraison"]["ressource"] = "\x1b[2J"; }, "livraison.ressource"},
        {"arrivée infinie", [](Json& d) { d["livraison"]["arrivee_dans_s"] = 1e30; }, "arrivee_dans_s"}},
       [](const Json& d, std::string& r) { return jeu::lire_achat(d, r).has_value(); }},
      {"retrait",
       {{"ok", true}, {"rendu", 10}},
       {{"rendu en texte", [](Json& d) { d["rendu"] = "10"; }, "rendu"},
        {"rendu négatif", [](Json& d) { d["rendu"] = -10; }, "rendu"}},
       [](const Json& d, std::string& r) { return jeu::lire_retrait(d, r).has_value(); }},
      {"commande acceptée",
       {{"ok", true},
        {"commande", {{"id", "c1"}, {"ressource", "rations"}, {"lots", 2}, {"prix", 8}, {"a_moi", true}}}},
       {{"commande en liste", [](Json& d) { d["commande"] = Json::array(); }, "commande"},
        {"commande sans identifiant", [](Json& d) { d["commande"].erase("id"); }, "commande.id"},
        {"prix démesuré", [](Json& d) { d["commande"]["prix"] = 1e19; }, "commande.prix"}},
       [](const Json& d, std::string& r) { return jeu::lire_commande_acceptee(d, r).has_value(); }},
      {"commande livrée",
       {{"ok", true}, {"paye", 160}, {"reputation", 62}},
       {{"paye négatif", [](Json& d) { d["paye"] = -160; }, "paye"},
        {"réputation au-delà de 100", [](Json& d) { d["reputation"] = 101; }, "reputation"}},
       [](const Json& d, std::string& r) { return jeu::lire_commande_livree(d, r).has_value(); }},
      {"dépôt (transfert)",
       {{"ok", true}, {"numero", 5}, {"delta", -10}, {"depot", {{"unites", 10}, {"bloque", 0}}}},
       {{"numéro absent", [](Json& d) { d.erase("numero"); }, "numero"},
        {"numéro négatif", [](Json& d) { d["numero"] = -1; }, "numero"},
        {"numéro au-delà de 2^53", [](Json& d) { d["numero"] = (std::int64_t{1} << 53) + 1; }, "numero"},
        {"delta absent", [](Json& d) { d.erase("delta"); }, "delta"},
        {"delta en texte", [](Json& d) { d["delta"] = "-10"; }, "delta"},
        {"delta fractionnaire", [](Json& d) { d["delta"] = -10.5; }, "delta"},
        {"un dépôt qui ajoute à la base", [](Json& d) { d["delta"] = 10; }, "delta"},
        {"delta démesuré", [](Json& d) { d["delta"] = -1e300; }, "delta"},
        {"dépôt en nombre", [](Json& d) { d["depot"] = 10; }, "depot"},
        {"stock du dépôt négatif", [](Json& d) { d["depot"]["unites"] = -10; }, "depot.unites"}},
       [](const Json& d, std::string& r) { return jeu::lire_transfert(d, "deposer", r).has_value(); }},
      {"retrait (transfert)",
       {{"ok", true}, {"numero", 6}, {"delta", 30}},
       {{"un retrait qui ôte de la base", [](Json& d) { d["delta"] = -30; }, "delta"},
        {"delta au-delà de sa borne", [](Json& d) { d["delta"] = B::QUANTITE_MAX + 1; }, "delta"}},
       [](const Json& d, std::string& r) { return jeu::lire_transfert(d, "retirer", r).has_value(); }},
      {"état du serveur",
       {{"ok", true}, {"protocole", 1}, {"fonctions", {"campagne", "marche"}}, {"heure", 1800000000}, {"essai", true}},
       {{"protocole en texte", [](Json& d) { d["protocole"] = "1"; }, "protocole"},
        {"protocole fractionnaire", [](Json& d) { d["protocole"] = 1.5; }, "protocole"},
        {"fonctions en texte", [](Json& d) { d["fonctions"] = "marche"; }, "fonctions"},
        {"fonction nulle", [](Json& d) { d["fonctions"] = Json::array({nullptr}); }, "fonctions[0]"},
        {"fonction forgée", [](Json& d) { d["fonctions"][1] = "marche\x1b[2J"; }, "fonctions[1]"},
        {"mille fonctions", [](Json& d) { d["fonctions"] = liste_de(1000, "marche"); }, "fonctions"},
        {"heure négative", [](Json& d) { d["heure"] = -1; }, "heure"},
        {"heure démesurée", [](Json& d) { d["heure"] = 1e300; }, "heure"},
        {"essai en texte", [](Json& d) { d["essai"] = "oui"; }, "essai"}},
       [](const Json& d, std::string& r) { return jeu::lire_etat(d, r).has_value(); }},
  };
  // Goes through the kinds in order, with the name of the kind passed on so a failure can be
  // traced to its table.
  for (const Sorte& s : sortes) verifier_refus(s.nom, s.bonne, s.refus, s.lire);

  // Les corps minimaux des écritures passent : le jeu n'a besoin d'aucun de leurs champs.
  std::string raison;
  for (const Sorte& s : sortes) {
    // Transfers are left out because numero and delta are required there, as their tables show.
    // The selection looks at the name, so a new kind with "transfert" in its name would skip this
    // check too.
    if (std::string(s.nom).find("transfert") == std::string::npos) {
      EXPECT_TRUE(s.lire(Json{{"ok", true}}, raison)) << s.nom << " : " << raison;
    }
  }
  // Ce que les lecteurs rendent : les valeurs du corps, typées.
  const auto t = jeu::lire_transfert(Json{{"numero", 6}, {"delta", 1000000000}}, "retirer", raison);
  // The body has no "ok" key: the reader does not need it, it looks only at the fields it returns.
  ASSERT_TRUE(t) << raison;
  EXPECT_EQ(t->numero, 6);
  EXPECT_EQ(t->delta, 1000000000) << "la grandeur est bornée à QUANTITE_MAX, le stock l'est ensuite à l'entrepôt";
  // The stock of the depot is optional in a transfer, and its absence gives an empty optional, not
  // a stock of zero.
  EXPECT_FALSE(t->depot);
  // The features must form a list even when there is only one, since the same field given as text
  // is refused above.
  const auto e = jeu::lire_etat(Json{{"fonctions", {"campagne"}}}, raison);
  ASSERT_TRUE(e) << raison;
  EXPECT_EQ(e->protocole, 0) << "un protocole absent se lit 0, et le service le dit incompatible";
  EXPECT_TRUE(e->offre("campagne"));
  // A feature that is not listed counts as not offered, without an error.
  EXPECT_FALSE(e->offre("marche"));
  // The flag missing from the body reads as false, so a server counts as a test server only if it
  // says so.
  EXPECT_FALSE(e->essai);
  const auto a = jeu::lire_achat(Json{{"livraison", livraison}}, raison);
  // Two levels to test: the response was read, and it contains a delivery. The second can be
  // absent in a valid purchase, as the minimal body showed.
  ASSERT_TRUE(a && a->livraison) << raison;
  EXPECT_EQ(a->livraison->unites, 30);
  EXPECT_EQ(a->livraison->arrivee_dans_s, 300.0);
}

// L'alliance du joueur : la fiche bonne, puis ses corps retouchés refusés en nommant le champ ; les noms et les
// messages des autres joueurs sont pris nettoyés et bornés.
TEST(FichesCommandement, AllianceDevantDesCorpsHostiles) {
  // Defined apart to be repeated a thousand times in the table; its time is a plausible number of
  // seconds, which leaves the length as the only fault of that list.
  const Json message = {{"t", 1767300000}, {"nom", "Ana"}, {"texte", "bonjour"}, {"compte", "a2"}};
  // A member, a pending invitation sent by the alliance and one received by the player: the first
  // two live under "alliance", the third beside it, and so remains readable when the player has no
  // alliance.
  const Json bonne = {
      {"ok", true},
      {"alliance",
       {{"id", "l1"}, {"nom", "Loups gris"}, {"sigle", "LOUP"}, {"chef_nom", "Ana"}, {"suis_chef", false},
        {"membres", Json::array({{{"nom", "Ana"}, {"compte", "a2"}, {"chef", true}, {"moi", false}}})},
        {"max", 10}, {"invites", Json::array({{{"nom", "Bruno"}}})}, {"messages", Json::array({message})}}},
      {"invitations", Json::array({{{"id", "l2"}, {"nom", "Ours"}, {"sigle", "OURS"}, {"chef_nom", "Cid"},
                                    {"membres", 3}}})},
      {"invite", false}};
  // Account and invitation identifiers are refused as soon as they contain a line break or a path
  // such as "../l2", and are not cleaned like names: a corrected identifier would designate
  // something else. An alliance given as an empty list is refused, whereas null, at the end of the
  // test, means there is none.
  const std::vector<Refus> refus = {
      {"alliance en liste", [](Json& d) { d["alliance"] = Json::array(); }, "alliance"},
      {"membres en objet", [](Json& d) { d["alliance"]["membres"] = Json::object(); }, "alliance.membres"},
      {"membre nul", [](Json& d) { d["alliance"]["membres"][0] = nullptr; }, "alliance.membres[0]"},
      {"compte d'un membre forgé", [](Json& d) { d["alliance"]["membres"][0]["compte"] = "a2\r\nX: y"; },
       "alliance.membres[0].compte"},
      {"chef en texte", [](Json& d) { d["alliance"]["membres"][0]["chef"] = "oui"; }, "alliance.membres[0].chef"},
      {"cinquante et un membres",
       [](Json& d) { d["alliance"]["membres"] = liste_de(B::MEMBRES_MAX + 1, d["alliance"]["membres"][0]); },
       "alliance.membres"},
      {"maximum démesuré", [](Json& d) { d["alliance"]["max"] = 1e9; }, "alliance.max"},
      {"heure d'un message démesurée", [](Json& d) { d["alliance"]["messages"][0]["t"] = 1e300; },
       "alliance.messages[0].t"},
      {"heure d'un message négative", [](Json& d) { d["alliance"]["messages"][0]["t"] = -5; },
       "alliance.messages[0].t"},
      {"texte d'un message en nombre", [](Json& d) { d["alliance"]["messages"][0]["texte"] = 7; },
       "alliance.messages[0].texte"},
      {"mille messages", [message](Json& d) { d["alliance"]["messages"] = liste_de(1000, message); },
       "alliance.messages"},
      {"invitation sans identifiant", [](Json& d) { d["invitations"][0].erase("id"); }, "invitations[0].id"},
      {"identifiant d'invitation forgé", [](Json& d) { d["invitations"][0]["id"] = "../l2"; }, "invitations[0].id"},
      {"membres d'une invitation négatifs", [](Json& d) { d["invitations"][0]["membres"] = -3; },
       "invitations[0].membres"},
      {"invité en texte", [](Json& d) { d["invite"] = "non"; }, "invite"},
  };
  verifier_refus("alliance", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_alliance(d, r).has_value(); });
  Json d = bonne;
  // The name and the text of one message go through two different bounds, NOM_MAX and TEXTE_MAX,
  // checked separately below.
  d["alliance"]["messages"][0]["nom"] = NOM_HOSTILE;
  d["alliance"]["messages"][0]["texte"] = "\x1b[2J" + std::string(500, 'm');
  std::string raison;
  const auto f = jeu::lire_alliance(d, raison);
  // Both levels are tested before use, because a sheet can be read successfully and still hold no
  // alliance.
  ASSERT_TRUE(f && f->alliance) << raison;
  EXPECT_EQ(f->alliance->messages[0].nom, NOM_NETTOYE);
  // The expected text is computed from the same input as the body; the escape character counts for
  // nothing in the length, since it is removed.
  EXPECT_EQ(f->alliance->messages[0].texte, moteur::texte_ecran("\x1b[2J" + std::string(500, 'm'), B::TEXTE_MAX));
  // The time comes back as the exact number received, without conversion to a date or a delay.
  EXPECT_EQ(f->alliance->messages[0].t, 1767300000);
  EXPECT_EQ(f->invitations[0].id, "l2");
  // Hors d'une alliance, sans invitation : la fiche minimale passe.
  const auto vide = jeu::lire_alliance(Json{{"ok", true}, {"alliance", nullptr}}, raison);
  // An explicit null and a missing list of invitations are both accepted, unlike an alliance of
  // the wrong type.
  ASSERT_TRUE(vide) << raison;
  EXPECT_FALSE(vide->alliance);
}

// Le bilan d'une absence : ses lignes sont des textes, en nombre borné.
TEST(FichesCommandement, BilanDAbsenceDevantDesCorpsHostiles) {
  // Two lines, so that a case can damage the second and check that the reason gives its index,
  // lignes[1], and not that of the first.
  const Json bonne = {{"ok", true}, {"montrer", true}, {"lignes", Json::array({"Absent depuis H0", "Rien à signaler"})}};
  // The case with the number replaces one line only: a single bad line is enough to refuse the
  // whole report, it is not skipped.
  const std::vector<Refus> refus = {
      {"montrer en texte", [](Json& d) { d["montrer"] = "oui"; }, "montrer"},
      {"lignes en texte", [](Json& d) { d["lignes"] = "tout va bien"; }, "lignes"},
      {"ligne en nombre", [](Json& d) { d["lignes"][1] = 3; }, "lignes[1]"},
      {"mille lignes", [](Json& d) { d["lignes"] = liste_de(1000, "x"); }, "lignes"},
  };
  verifier_refus("absence", bonne, refus,
                 [](const Json& d, std::string& r) { return jeu::lire_absence(d, r).has_value(); });
  // Work is done on a copy, since bonne is const; only the first line is replaced, and the type
  // stays correct, so the body must be accepted.
  Json d = bonne;
  d["lignes"][0] = NOM_HOSTILE;
  std::string raison;
  const auto a = jeu::lire_absence(d, raison);
  ASSERT_TRUE(a) << raison;
  EXPECT_TRUE(a->montrer);
  // The bound is that of texts, TEXTE_MAX, even though the input is the name used elsewhere; that
  // is why the expected value is computed here and NOM_NETTOYE is not reused.
  EXPECT_EQ(a->lignes[0], moteur::texte_ecran(NOM_HOSTILE, B::TEXTE_MAX));
}
