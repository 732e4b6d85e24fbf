// Le service de la campagne en ligne sans serveur : la forme des vues reçues, le choix et le tour des
// campagnes, les questions sur la vue, les durées, le résultat d'une bataille (bornes, renvoi unique, ticket
// vidé) et la relecture qui ne court qu'en ligne, liaison bonne.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/combat/bataille_essai.h"
#include "tests/scripts/enligne/reponses_essai.h"

using jeu::ReponseServeur;
using jeu::Reseau;
using jeu::Theatre;
using essais_enligne::bonne;
using moteur::Json;

namespace {

// Une petite vue bien formée : trois secteurs, deux compagnies, une bataille.
Json vue_essai() {
  Json carte = Json::array(), secteurs = Json::array();
  const char* noms[] = {"Bois-Lamier", "Col", "Ferme"};
  for (int i = 0; i < 3; ++i) {
    carte.push_back({{"id", i}, {"col", i}, {"lig", 0}, {"nom", noms[i]}, {"terrain", "bois"}, {"valeur", 2}, {"majeur", i == 1}});
    secteurs.push_back({{"proprio", i == 0 ? "N" : "K"}, {"vu", true}, {"bataille", i == 2}});
  }
  secteurs[1]["prise"] = 0.4;
  secteurs[1]["prise_par"] = "N";
  return Json{{"carte", carte},
              {"secteurs", secteurs},
              {"compagnies",
               Json::array({Json{{"nom", "Ennemie"}, {"secteur", 1}, {"moi", false}, {"force_approx", nullptr}, {"chemin", nullptr}},
                            Json{{"nom", "1re cie"}, {"secteur", 2}, {"moi", true}, {"force", 80}, {"chemin", {2, 1}},
                                 {"progres", 0.5}, {"posture", "tenir"}}})},
              {"batailles", Json::array({Json{{"secteur", 2}, {"jouable", true}, {"jouee", false}, {"depuis_s", 12.5}}})},
              {"campagne", {{"nom", "Essai"}, {"cycle", 1}, {"heure", 12}, {"reste_s", 3600}, {"points", {{"N", 10}, {"S", 4}}}}},
              {"moi", {{"inscrit", true}, {"coalition", "N"}, {"allies", Json::array({Json{{"nom", "Ana"}, {"absent", false}}})}}},
              {"coalitions", {{"N", "Nord"}, {"S", "Sud"}}},
              {"journal", Json::array({Json{{"h", 3}, {"texte", "Le Col est pris"}}})}};
}

// Le ticket et la liste que l'essai sait bien formés, lus comme le service les lit.
jeu::TicketBataille ticket_de(const Json& t) {
  std::string raison;
  auto k = jeu::lire_ticket(t, raison);
  EXPECT_TRUE(k.has_value()) << raison;
  return k.value_or(jeu::TicketBataille{});
}
std::vector<jeu::EntreeCampagne> liste_de(const Json& campagnes) {
  std::string raison;
  auto l = jeu::lire_liste_campagnes(Json{{"campagnes", campagnes}}, raison);
  EXPECT_TRUE(l.has_value()) << raison;
  return l.value_or(std::vector<jeu::EntreeCampagne>{});
}

struct ServiceTheatre : ::testing::Test {
  moteur::Arbre arbre;
  Theatre* t = nullptr;
  bool virtuel_pose = !moteur::Horloges::virtuel();

  void SetUp() override {
    if (virtuel_pose) moteur::Horloges::activer_virtuel(1.0 / 60.0);
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    t = arbre.racine().creer<Theatre>();
    arbre.image(0.016);
  }
  void TearDown() override {
    if (virtuel_pose) moteur::Horloges::desactiver_virtuel();
  }
  // Lance la routine sur le service et compte les images jusqu'à sa fin (au plus `max`).
  template <class T>
  int jusqu_a_la_fin(moteur::Tache<T> tache, std::optional<T>& sortie, int max = 20000) {
    auto s = std::make_shared<std::optional<T>>();
    t->lancer(recevoir(std::move(tache), s));
    int n = 0;
    while (!s->has_value() && n < max) {
      arbre.image(0.016);
      ++n;
    }
    sortie = *s;
    return n;
  }
  template <class T>
  static moteur::Tache<> recevoir(moteur::Tache<T> tache, std::shared_ptr<std::optional<T>> s) {
    *s = co_await tache;
  }
};

}  // namespace

TEST(Theatre, DureesALaMinuteLaPlusProche) {
  const std::pair<double, const char*> cas[] = {
      {29.0, "0 min"},         {30.0, "1 min"},      {90.0, "2 min"},     {59.9 * 60.0, "1 h"},
      {65.0 * 60.0, "1 h 05"}, {2.0 * 3600.0, "2 h"}, {-12.0, "0 min"},   {std::nan(""), "0 min"},
      {26.0 * 3600.0 + 59.0 * 60.0 + 40.0, "27 h"},
      {1e300, "277777 h 47"}, {-3e10, "0 min"},
  };
  for (const auto& [s, attendu] : cas) EXPECT_EQ(Theatre::duree_texte(s), attendu) << s;
}

TEST(Theatre, ChoixDeLaCampagneSuivie) {
  const struct {
    Json liste;
    const char* choisie;
  } cas[] = {
      {Json::array({Json{{"id", "essai"}}, Json{{"id", "nord"}, {"inscrit", true}}}), "nord"},
      {Json::array({Json{{"id", "alpha"}}, Json{{"id", "essai"}}}), "essai"},
      {Json::array({Json{{"id", "alpha"}}, Json{{"id", "beta"}}}), "alpha"},
      {Json::array(), ""},
  };
  for (const auto& c : cas) EXPECT_EQ(Theatre::choisir(liste_de(c.liste)), c.choisie) << c.liste.dump();
}

TEST(Theatre, IdentifiantsDeCampagneSurs) {
  EXPECT_TRUE(Theatre::id_valide("essai"));
  EXPECT_TRUE(Theatre::id_valide("Cycle_2-b"));
  EXPECT_TRUE(Theatre::id_valide(std::string(64, 'a')));
  for (const std::string& mauvais : std::vector<std::string>{"", "../etat", "essai/raid", "essai?x=1", "é", "a b", std::string(65, 'a')})
    EXPECT_FALSE(Theatre::id_valide(mauvais)) << mauvais;
}

TEST(Theatre, TexteBrutSansCommandeEtCoupe) {
  // La même règle que les noms de la carte : les invisibles retirés, au plus `max` caractères.
  EXPECT_EQ(Theatre::texte_brut("Jean\n\x1b[31mRouge\x7f"), "Jean[31mRouge");
  EXPECT_EQ(Theatre::texte_brut("ééééé", 3), "ééé");
  EXPECT_EQ(Theatre::texte_brut("court", 5), "court");
}

// Une vue mal formée est refusée avec sa raison et laisse la précédente ; une vue bonne la remplace.
TEST_F(ServiceTheatre, VueMalFormeeRefuseeSansToucherLaPrecedente) {
  int annonces = 0;
  t->vue_change.connecter(t, [&] { ++annonces; });
  ASSERT_EQ(Theatre::verifier_vue(vue_essai()), "");
  {
    // JSON ne distingue pas 2 de 2.0 : un entier écrit en réel rond passe.
    Json v = vue_essai();
    v["compagnies"][1]["secteur"] = 2.0;
    v["carte"][1]["id"] = 1.0;
    // Un champ facultatif nul se lit à son défaut (une compagnie à l'arrêt n'a pas d'arrivée).
    v["compagnies"][1]["arrivee_s"] = nullptr;
    v["compagnies"][1]["delegue"] = nullptr;
    EXPECT_EQ(Theatre::verifier_vue(v), "");
  }
  ASSERT_TRUE(t->_prendre_vue(bonne(vue_essai())));
  EXPECT_EQ(annonces, 1);
  const jeu::FicheVue avant = t->vue;

  struct Cas {
    const char* quoi;
    std::function<void(Json&)> abimer;
    const char* raison;  // le début de la raison
  };
  const Cas cas[] = {
      {"carte pas une liste", [](Json& v) { v["carte"] = "x"; }, "« carte »"},
      {"secteurs manquants", [](Json& v) { v.erase("secteurs"); }, "« secteurs » manque"},
      {"secteurs en moins", [](Json& v) { v["secteurs"].erase(0); }, "« secteurs »"},
      {"id d'un secteur hors de sa place", [](Json& v) { v["carte"][1]["id"] = 2; }, "carte[1]"},
      {"col manquante", [](Json& v) { v["carte"][0].erase("col"); }, "carte[0]"},
      {"nom d'un secteur pas un texte", [](Json& v) { v["carte"][2]["nom"] = 7; }, "carte[2]"},
      {"compagnie hors de la carte", [](Json& v) { v["compagnies"][0]["secteur"] = 3; }, "compagnies[0]"},
      {"compagnie à secteur négatif", [](Json& v) { v["compagnies"][1]["secteur"] = -1; }, "compagnies[1]"},
      {"secteur réel", [](Json& v) { v["compagnies"][0]["secteur"] = 1.5; }, "compagnies[0]"},
      {"chemin hors de la carte", [](Json& v) { v["compagnies"][1]["chemin"] = {2, 99}; }, "compagnies[1]"},
      {"bataille hors de la carte", [](Json& v) { v["batailles"][0]["secteur"] = 40; }, "batailles[0]"},
      {"bataille sans secteur", [](Json& v) { v["batailles"][0].erase("secteur"); }, "batailles[0]"},
      {"jouable pas un booléen", [](Json& v) { v["batailles"][0]["jouable"] = "oui"; }, "batailles[0]"},
      {"compagnies pas une liste", [](Json& v) { v["compagnies"] = Json::object(); }, "« compagnies »"},
      {"compagnie pas un objet", [](Json& v) { v["compagnies"][0] = 3; }, "compagnies[0]"},
      {"campagne pas un objet", [](Json& v) { v["campagne"] = Json::array(); }, "campagne"},
      {"points pas des nombres", [](Json& v) { v["campagne"]["points"]["N"] = "dix"; }, "campagne"},
      {"inscrit pas un booléen", [](Json& v) { v["moi"]["inscrit"] = 1; }, "moi"},
      {"nom d'un allié pas un texte", [](Json& v) { v["moi"]["allies"][0]["nom"] = 3; }, "moi"},
      {"secteur nul", [](Json& v) { v["compagnies"][0]["secteur"] = nullptr; }, "compagnies[0]"},
      {"ligne du journal pas un texte", [](Json& v) { v["journal"][0]["texte"] = Json::array(); }, "journal[0]"},
      {"coalitions pas un objet", [](Json& v) { v["coalitions"] = "N"; }, "« coalitions »"},
      // Des nombres qui finissent en entier à l'écran : hors de ±1e9, ils ne s'y convertiraient pas.
      {"heure démesurée", [](Json& v) { v["campagne"]["heure"] = 1e300; }, "campagne"},
      {"reste démesuré", [](Json& v) { v["campagne"]["reste_s"] = -3e10; }, "campagne"},
      {"progrès démesuré", [](Json& v) { v["compagnies"][0]["progres"] = 1e12; }, "compagnies[0]"},
  };
  for (const Cas& c : cas) {
    Json v = vue_essai();
    c.abimer(v);
    const std::string raison = Theatre::verifier_vue(v);
    EXPECT_EQ(raison.rfind(c.raison, 0), 0u) << c.quoi << " : " << raison;
    EXPECT_FALSE(t->_prendre_vue(bonne(v))) << c.quoi;
    EXPECT_EQ(t->vue, avant) << c.quoi;
    EXPECT_FALSE(t->vue_refusee.empty()) << c.quoi;
  }
  EXPECT_EQ(annonces, 1);
  // Un corps bon sans « carte » (un corps d'erreur à statut 200) et une réponse en échec laissent la vue,
  // sans annonce ni refus.
  t->vue_refusee.clear();
  EXPECT_FALSE(t->_prendre_vue(bonne(Json{{"ok", true}, {"message", "rien"}})));
  ReponseServeur refus = bonne(vue_essai());
  refus.ok = false;
  EXPECT_FALSE(t->_prendre_vue(refus));
  EXPECT_EQ(t->vue, avant);
  EXPECT_EQ(annonces, 1);
  EXPECT_TRUE(t->vue_refusee.empty());
}

// Les requêtes de la vue vont en parallèle : la réponse d'une relecture partie avant la réponse d'une action
// (ou pendant qu'une action attend la sienne) peut porter l'état d'avant et arriver après ; elle n'efface pas
// l'action. Chaque cas : les envois dans l'ordre, puis les réponses (envoi, seuil qu'elle porte) dans l'ordre
// d'arrivée, et le seuil tenu à la fin.
TEST_F(ServiceTheatre, UneRelectureEnRetardNEffacePasUneAction) {
  struct Envoi {
    bool action;
  };
  struct Reponse {
    int envoi;
    int seuil;
  };
  const struct {
    const char* quoi;
    std::vector<Envoi> envois;
    std::vector<Reponse> reponses;
    int seuil;
  } cas[] = {
      {"relecture partie avant l'action, reçue après", {{false}, {true}}, {{1, 60}, {0, 40}}, 60},
      {"relecture reçue pendant que l'action attend", {{true}, {false}}, {{1, 40}, {0, 60}}, 60},
      {"relecture partie avant la réponse de l'action", {{true}, {false}}, {{0, 60}, {1, 40}}, 60},
      {"deux actions, la première répondue en dernier", {{true}, {true}}, {{1, 60}, {0, 40}}, 60},
      {"relecture partie après l'action : prise", {{true}}, {{0, 60}}, 60},
      {"relecture seule, plus récente que la vue", {{false}}, {{0, 25}}, 25},
  };
  for (const auto& c : cas) {
    Json v = vue_essai();
    v["compagnies"][1]["seuil"] = 40;
    ASSERT_TRUE(t->_prendre_vue_de(bonne(v), t->_partir(false), false)) << c.quoi;
    std::vector<std::uint64_t> numeros;
    for (const Envoi& e : c.envois) numeros.push_back(t->_partir(e.action));
    for (const Reponse& r : c.reponses) {
      v["compagnies"][1]["seuil"] = r.seuil;
      t->_prendre_vue_de(bonne(v), numeros[static_cast<std::size_t>(r.envoi)], c.envois[static_cast<std::size_t>(r.envoi)].action);
    }
    EXPECT_EQ(t->ma_compagnie().value().seuil, c.seuil) << c.quoi;
    // Une relecture partie après tout cela suit de nouveau le serveur.
    v["compagnies"][1]["seuil"] = 20;
    EXPECT_TRUE(t->_prendre_vue_de(bonne(v), t->_partir(false), false)) << c.quoi;
    EXPECT_EQ(t->ma_compagnie().value().seuil, 20) << c.quoi;
  }
}

TEST_F(ServiceTheatre, QuestionsSurLaVue) {
  EXPECT_FALSE(t->campagne().present);
  EXPECT_FALSE(t->inscrit());
  EXPECT_FALSE(t->ma_compagnie());
  ASSERT_TRUE(t->_prendre_vue(bonne(vue_essai())));
  EXPECT_EQ(t->campagne().nom, "Essai");
  EXPECT_TRUE(t->inscrit());
  EXPECT_EQ(t->ma_compagnie().value().nom, "1re cie");
  EXPECT_EQ(t->secteur_carte(0).value().nom, "Bois-Lamier");
  EXPECT_FALSE(t->secteur_carte(-1));
  EXPECT_FALSE(t->secteur_carte(3));
  EXPECT_FALSE(t->etat_secteur(3));
  EXPECT_EQ(t->etat_secteur(1).value().prise_par, "N");
  EXPECT_TRUE(t->bataille_en(2).value().jouable);
  EXPECT_FALSE(t->bataille_en(1));
  EXPECT_FALSE(t->dans_alliance());
  EXPECT_EQ(t->mon_alliance(), nullptr);
  const Json invitation = {{"id", "a2"}, {"nom", "Ours"}, {"sigle", "OURS"}, {"chef_nom", "Cid"}, {"membres", 3}};
  t->_prendre_alliance(
      bonne(Json{{"alliance", {{"sigle", "LOUP"}}}, {"invitations", Json::array({invitation})}, {"autre", 1}}), true);
  ASSERT_NE(t->mon_alliance(), nullptr);
  EXPECT_EQ(t->mon_alliance()->sigle, "LOUP");
  // Une écriture qui ne rend que l'alliance (ici aucune) laisse les invitations ; une qui ne rend que les
  // invitations laisse l'alliance.
  t->_prendre_alliance(bonne(Json{{"alliance", nullptr}}));
  EXPECT_FALSE(t->dans_alliance());
  ASSERT_TRUE(t->fiche_alliance);
  ASSERT_EQ(t->fiche_alliance->invitations.size(), 1u);
  EXPECT_EQ(t->fiche_alliance->invitations[0].id, "a2");
  t->_prendre_alliance(bonne(Json{{"alliance", {{"sigle", "LOUP"}}}}));
  t->_prendre_alliance(bonne(Json{{"invitations", Json::array()}}));
  EXPECT_TRUE(t->dans_alliance());
  EXPECT_TRUE(t->fiche_alliance->invitations.empty());
  // Une réponse mal formée (l'heure d'un message démesurée) est refusée avec sa raison : rien ne change.
  const jeu::FicheAlliance avant = *t->fiche_alliance;
  const ReponseServeur refus = t->_prendre_alliance(
      bonne(Json{{"alliance", {{"sigle", "LOUP"}, {"messages", Json::array({{{"t", 1e300}, {"texte", "x"}}})}}}}));
  EXPECT_FALSE(refus.ok);
  EXPECT_NE(refus.message.find("alliance.messages[0].t"), std::string::npos) << refus.message;
  EXPECT_EQ(*t->fiche_alliance, avant);
}

// Des réponses hostiles de l'alliance, prises par le service comme relecture entière et comme réponse d'une
// écriture : chacune est refusée avec le champ fautif nommé, la fiche d'avant reste entière et aucun changement
// n'est annoncé.
TEST_F(ServiceTheatre, AllianceHostileRefuseeEtFicheDAvantGardee) {
  const Json membre = {{"nom", "Ana"}, {"compte", "e1"}, {"chef", true}, {"moi", true}};
  const Json bonne_fiche = {
      {"alliance",
       {{"id", "a1"}, {"nom", "Loups gris"}, {"sigle", "LOUP"}, {"chef_nom", "Ana"}, {"suis_chef", true},
        {"membres", Json::array({membre})}, {"max", 10}, {"invites", Json::array()},
        {"messages", Json::array({{{"t", 1767300000}, {"nom", "Ana"}, {"texte", "salut"}, {"compte", "e1"}}})}}},
      {"invitations", Json::array()},
      {"invite", false}};
  struct Cas {
    const char* quoi;
    Json corps;
    const char* champ;
  };
  auto retouche = [&](const char* cle, Json valeur) {
    Json d = bonne_fiche;
    d["alliance"][cle] = std::move(valeur);
    return d;
  };
  Json membre_forge = bonne_fiche;
  membre_forge["alliance"]["membres"][0]["compte"] = "e1\r\nX-Injecte: 1";
  Json message_sans_objet = bonne_fiche;
  message_sans_objet["alliance"]["messages"] = Json::array({"salut"});
  const Cas cas[] = {
      {"corps en liste", Json::array({bonne_fiche}), "objet attendu"},
      {"alliance en texte", Json{{"alliance", "Loups"}}, "alliance"},
      {"nom en nombre", retouche("nom", 5), "alliance.nom"},
      {"chef en texte", retouche("suis_chef", "oui"), "alliance.suis_chef"},
      {"maximum nul", retouche("max", 0), "alliance.max"},
      {"maximum fractionnaire", retouche("max", 9.5), "alliance.max"},
      {"membres en texte", retouche("membres", "Ana"), "alliance.membres"},
      {"compte d'un membre forgé", membre_forge, "alliance.membres[0].compte"},
      {"invités en objet", retouche("invites", Json::object()), "alliance.invites"},
      {"message qui n'est pas un objet", message_sans_objet, "alliance.messages[0]"},
      {"invitations en objet", Json{{"invitations", Json::object()}}, "invitations"},
      {"invitation aux membres démesurés",
       Json{{"invitations", Json::array({{{"id", "a2"}, {"membres", 1e9}}})}}, "invitations[0].membres"},
      {"identifiant d'invitation en nombre", Json{{"invitations", Json::array({{{"id", 2}}})}}, "invitations[0].id"},
      {"invité en nombre", Json{{"invite", 1}}, "invite"},
  };
  ASSERT_TRUE(t->_prendre_alliance(bonne(bonne_fiche), true).ok);
  const jeu::FicheAlliance avant = *t->fiche_alliance;
  int changes = 0;
  t->alliance_change.connecter(t, [&changes] { ++changes; });
  for (const Cas& k : cas)
    for (bool entiere : {true, false}) {
      const ReponseServeur r = t->_prendre_alliance(bonne(k.corps), entiere);
      EXPECT_FALSE(r.ok) << k.quoi;
      EXPECT_NE(r.message.find(k.champ), std::string::npos) << k.quoi << " → " << r.message;
      ASSERT_TRUE(t->fiche_alliance) << k.quoi;
      EXPECT_EQ(*t->fiche_alliance, avant) << k.quoi << (entiere ? " (relecture)" : " (écriture)");
    }
  EXPECT_EQ(changes, 0);
  // Les noms d'autres joueurs sont pris nettoyés : ni séquence du terminal, ni marque de sens, ni fin de ligne.
  Json hostile = bonne_fiche;
  hostile["alliance"]["membres"][0]["nom"] = "\x1b[2JAna\xe2\x80\xae\r\n";
  ASSERT_TRUE(t->_prendre_alliance(bonne(hostile), true).ok);
  EXPECT_EQ(t->mon_alliance()->membres[0].nom, "[2JAna");
  EXPECT_EQ(changes, 1);
}

TEST_F(ServiceTheatre, AutreCampagneFaitLeTourDansLOrdreDeLaListe) {
  t->liste = liste_de(Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}, Json{{"id", "c"}}}));
  t->id = "a";
  std::vector<std::string> suivies;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t->_prendre_vue(bonne(vue_essai())));
    auto fini = std::make_shared<bool>(false);
    t->lancer([fini, this](moteur::FermetureTenue) -> moteur::Tache<> {
      co_await t->autre_campagne();
      *fini = true;
    });
    for (int n = 0; n < 5 && !*fini; ++n) arbre.image(0.016);
    ASSERT_TRUE(*fini);
    // La vue est vidée ; sans réseau, la nouvelle n'arrive pas.
    EXPECT_TRUE(t->vue.vide());
    suivies.push_back(t->id);
  }
  EXPECT_EQ(suivies, (std::vector<std::string>{"b", "c", "a"}));
  // Une seule campagne : rien ne bouge.
  t->liste = liste_de(Json::array({Json{{"id", "a"}}}));
  ASSERT_TRUE(t->_prendre_vue(bonne(vue_essai())));
  t->lancer([this](moteur::FermetureTenue) -> moteur::Tache<> { co_await t->autre_campagne(); });
  arbre.image(0.016);
  EXPECT_EQ(t->id, "a");
  EXPECT_FALSE(t->vue.vide());
}

TEST(Theatre, CorpsDuResultatBorneEtDuree) {
  const jeu::TicketBataille ticket = ticket_de(Json{{"ticket", "abc"}, {"campagne", "essai"}, {"debut_ms", 1000}});
  const Json c = Theatre::corps_resultat(ticket, true, 1.3, -0.2, 26500);
  EXPECT_EQ(c["ticket"], "abc");
  EXPECT_EQ(c["victoire"], true);
  EXPECT_EQ(c["pertes_amies"].get<double>(), 1.0);
  EXPECT_EQ(c["pertes_ennemies"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(c["duree_s"].get<double>(), 25.5);
  const Json d = Theatre::corps_resultat(ticket, false, std::nan(""), 0.35, 500);
  EXPECT_EQ(d["pertes_amies"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(d["pertes_ennemies"].get<double>(), 0.35);
  EXPECT_EQ(d["duree_s"].get<double>(), 0.0);  // une horloge qui semble reculer ne donne pas de durée négative
}

TEST_F(ServiceTheatre, ResultatSansTicketNEnvoieRien) {
  std::optional<ReponseServeur> r;
  const int images = jusqu_a_la_fin(t->envoyer_resultat(true, 0.2, 0.5), r);
  ASSERT_TRUE(r.has_value());
  EXPECT_LE(images, 1);
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->code, 0);
  EXPECT_FALSE(r->reseau);
  EXPECT_EQ(r->message, "aucune bataille de campagne");
}

// Un serveur qui ne répond pas (un port fermé de la boucle locale) : le résultat part une seconde fois
// 2 s plus tard, même en pause, puis le ticket est vidé ; la campagne suivie devient celle du ticket.
TEST_F(ServiceTheatre, ResultatSansReponseRenvoyeUneFoisPuisTicketVide) {
  Reseau* r = arbre.racine().creer<Reseau>();
  arbre.image(0.016);
  r->adresse = "https://127.0.0.1:1";
  t->id = "autre";
  t->bataille = ticket_de(Json{{"ticket", "0123"}, {"campagne", "essai"}, {"debut_ms", moteur::Horloges::monotone_ms()}});
  arbre.regler_pause(true);
  std::optional<ReponseServeur> rep;
  const int images = jusqu_a_la_fin(t->envoyer_resultat(true, 0.3, 0.7), rep);
  ASSERT_TRUE(rep.has_value());
  EXPECT_TRUE(rep->reseau);
  // L'attente du renvoi compte le temps réel des images : au moins 2 s de plus que les deux envois.
  EXPECT_GE(images * 0.016, Theatre::ATTENTE_RENVOI);
  EXPECT_FALSE(t->bataille);
  EXPECT_EQ(t->id, "essai");
  arbre.regler_pause(false);
}

// La relecture ne court qu'en ligne, liaison bonne, et seulement ce que l'écran a demandé.
TEST_F(ServiceTheatre, RelectureSeulementEnLigneLiaisonBonne) {
  Reseau* r = arbre.racine().creer<Reseau>();
  arbre.image(0.016);
  r->adresse = "https://127.0.0.1:1";
  t->id = "essai";
  t->suivi = true;
  t->suivi_alliance = true;
  auto avancer = [&](double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / 0.1)); ++i) arbre.image(0.1);
  };
  struct Cas {
    const char* mode;
    const char* liaison;
    bool court;
  } cas[] = {{"hors_ligne", "ok", false}, {"en_ligne", "coupee", false}, {"en_ligne", "ok", true}};
  for (const Cas& c : cas) {
    r->mode = c.mode;
    r->file.liaison = c.liaison;
    t->_t = Theatre::DELAI_CARTE;
    t->_t_al = Theatre::DELAI_ALLIANCE;
    avancer(4.0);
    if (c.court) {
      EXPECT_NEAR(t->_t, 6.0, 0.05) << c.mode << " " << c.liaison;
      EXPECT_NEAR(t->_t_al, 11.0, 0.05);
    } else {
      EXPECT_EQ(t->_t, Theatre::DELAI_CARTE) << c.mode << " " << c.liaison;
      EXPECT_EQ(t->_t_al, Theatre::DELAI_ALLIANCE);
    }
  }
  // À l'échéance, le compte repart de la période entière ; sans suivi, rien ne court.
  avancer(6.5);
  EXPECT_NEAR(t->_t, Theatre::DELAI_CARTE - 0.5, 0.15);
  t->suivi = false;
  t->suivi_alliance = false;
  const double avant = t->_t, avant_al = t->_t_al;
  avancer(2.0);
  EXPECT_EQ(t->_t, avant);
  EXPECT_EQ(t->_t_al, avant_al);
  // Sans campagne suivie, la vue n'est pas relue.
  t->suivi = true;
  t->id.clear();
  avancer(1.0);
  EXPECT_EQ(t->_t, avant);
}

// Le ticket que la bataille a pris à l'ouverture est celui qui part ; un ticket pris depuis pour une autre
// bataille reste au service.
TEST_F(ServiceTheatre, ResultatDuTicketDeLaBatailleLaisseUnTicketPlusRecent) {
  t->bataille = ticket_de(Json{{"ticket", "recent"}, {"campagne", "essai"}});
  std::optional<ReponseServeur> r;
  jusqu_a_la_fin(t->envoyer_resultat(false, 0.5, 0.5, ticket_de(Json{{"ticket", "ancien"}, {"campagne", "nord"}})), r);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(t->id, "nord");
  EXPECT_EQ(t->bataille.value().ticket, "recent");
  jusqu_a_la_fin(t->envoyer_resultat(false, 0.5, 0.5, t->bataille), r);
  EXPECT_FALSE(t->bataille);
}

// La fin d'une bataille de campagne : son résultat part par le service (ici vers un serveur muet, renvoyé
// une fois), et la réponse finit sur la ligne de l'écran de fin.
TEST(Theatre, BatailleDeCampagneEnvoieSonResultatParLeService) {
  essai::BatailleEssai b;
  Reseau* r = b.arbre.service<Reseau>();
  Theatre* t = b.arbre.service<Theatre>();
  ASSERT_TRUE(r && t);
  r->adresse = "https://127.0.0.1:1";
  t->bataille = ticket_de(Json{{"ticket", "0123"}, {"secteur_nom", "Col"}, {"campagne", "essai"},
                               {"debut_ms", moteur::Horloges::monotone_ms()}});
  jeu::Principal* p = b.ouvrir();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->bataille_campagne());
  std::vector<std::string> lignes;
  p->evenements.texte_campagne.connecter([&](const std::string& l, const moteur::Couleur&) { lignes.push_back(l); });
  p->terminer(jeu::Unite::ARVEL, "Toutes les unités ennemies sont détruites");
  for (int i = 0; i < 20000 && lignes.size() < 2; ++i) {
    b.arbre.image(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(lignes.size(), 2u);
  EXPECT_EQ(lignes[0], "Résultat envoyé au serveur de la campagne…");
  EXPECT_EQ(lignes[1].rfind("Le serveur n'a pas retenu ce résultat (", 0), 0u) << lignes[1];
  EXPECT_EQ(t->id, "essai");
  EXPECT_FALSE(t->bataille);
}

TEST_F(ServiceTheatre, ListePriseSansIdentifiantDouteuxEtChoixRefaitQuandLaSuivieDisparait) {
  t->_prendre_liste(bonne(Json{{"campagnes", Json::array({Json{{"id", "a/b"}}, Json{{"id", 3}}, Json{{"id", "nord"}},
                                                          Json{{"id", "essai"}}, "essai"})}}));
  EXPECT_EQ(t->liste.size(), 2u);
  EXPECT_EQ(t->id, "essai");
  // La suivie est toujours listée : elle reste, même si une autre a l'inscription.
  t->_prendre_liste(bonne(Json{{"campagnes", Json::array({Json{{"id", "nord"}, {"inscrit", true}}, Json{{"id", "essai"}}})}}));
  EXPECT_EQ(t->id, "essai");
  // Elle n'y est plus : le choix est refait.
  t->_prendre_liste(bonne(Json{{"campagnes", Json::array({Json{{"id", "nord"}, {"inscrit", true}}, Json{{"id", "sud"}}})}}));
  EXPECT_EQ(t->id, "nord");
  // Un refus ne change rien ; une liste sans « campagnes » est vide.
  ReponseServeur refus;
  t->_prendre_liste(refus);
  EXPECT_EQ(t->liste.size(), 2u);
  t->_prendre_liste(bonne(Json{{"ok", true}}));
  EXPECT_TRUE(t->liste.empty());
  EXPECT_EQ(t->id, "");
  // Une liste démesurée est coupée : le jeu ne garde pas cent mille campagnes.
  Json grande = Json::array();
  for (int i = 0; i < 100000; ++i) grande.push_back(Json{{"id", "c" + std::to_string(i)}});
  t->_prendre_liste(bonne(Json{{"campagnes", grande}}));
  EXPECT_EQ(t->liste.size(), 64u);
  EXPECT_EQ(t->id, "c0");
}
