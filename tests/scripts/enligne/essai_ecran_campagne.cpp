// Le cadre de l'écran de la carte de campagne, sans serveur : l'échelle, la ligne d'info, les avis, les
// panneaux de côté, la barre du bas d'après la vue, et les branches de la routine de connexion (hors ligne ;
// liste déjà tenue ; serveur muet). Le serveur d'essai, lui, est dans tests/en_ligne.
#include <gtest/gtest.h>

#include <map>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"
#include "tests/scripts/enligne/reponses_essai.h"

using jeu::EcranCampagne;
using jeu::ReponseServeur;
using jeu::Reseau;
using jeu::Theatre;
using essais_enligne::bonne;
using moteur::Json;

namespace {

Json vue(bool inscrit, bool jouable) {
  Json carte = Json::array(), secteurs = Json::array();
  for (int i = 0; i < 2; ++i) {
    carte.push_back({{"id", i}, {"col", i}, {"lig", 0}, {"nom", "S" + std::to_string(i)}});
    secteurs.push_back({{"proprio", "N"}});
  }
  return Json{{"carte", carte},
              {"secteurs", secteurs},
              {"compagnies", Json::array({Json{{"nom", "1re"}, {"secteur", 1}, {"moi", inscrit}}})},
              {"batailles", Json::array({Json{{"secteur", 1}, {"jouable", jouable}}})},
              {"campagne", {{"nom", "Essai"}, {"cycle", 2}, {"heure", 5}, {"phase_nom", "Percée"}, {"reste_s", 3900}}},
              {"moi", {{"inscrit", inscrit}, {"coalition", "S"}}}};
}

struct EcranCampagneEssai : ::testing::Test {
  moteur::Arbre arbre;
  bool virtuel_pose = !moteur::Horloges::virtuel();

  void SetUp() override {
    if (virtuel_pose) moteur::Horloges::activer_virtuel(1.0 / 60.0);
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    jeu::installer_services(arbre);
    EcranCampagne::enregistrer(arbre);
    arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseVide"); });
    images(1);
    reseau().adresse = "https://127.0.0.1:1";  // un port fermé : aucun serveur ne répond
  }
  void TearDown() override {
    moteur::Arguments::definir(std::vector<std::string>{});
    if (virtuel_pose) moteur::Horloges::desactiver_virtuel();
  }
  void images(int n, double dt = 0.016) {
    for (int i = 0; i < n; ++i) arbre.image(dt);
  }
  Reseau& reseau() { return *arbre.service<Reseau>(); }
  Theatre& theatre() { return *arbre.service<Theatre>(); }
  EcranCampagne* ouvrir() {
    arbre.changer_ecran("campagne");
    images(1);
    return dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  // Des images jusqu'à la fin de la routine de connexion (bornées : le transport finit toujours).
  bool jusqu_au_pret(moteur::Lien<EcranCampagne> e) {
    for (int i = 0; i < 20000 && e && !e->est_pret; ++i) images(1);
    return e && e->est_pret;
  }
  static std::vector<std::string> avis(EcranCampagne& e) {
    std::vector<std::string> t;
    for (moteur::Controle* a : e.colonne_avis->enfants_controles())
      for (moteur::Controle* l : a->enfants_controles())
        if (auto* et = dynamic_cast<moteur::Etiquette*>(l)) t.push_back(et->texte());
    return t;
  }
  static std::vector<std::string> barre_visible(EcranCampagne& e) {
    std::vector<std::string> v;
    for (moteur::Controle* b : e.barre->enfants_controles())
      if (b->visible()) v.push_back(b->nom());
    return v;
  }
};

}  // namespace

TEST(EcranCampagneRegles, EchelleDeLInterfaceSelonLeRendu) {
  const std::pair<std::optional<std::string>, float> cas[] = {
      {std::nullopt, 1.0f}, {"1920x1080", 1.5f}, {"1280x720", 1.0f}, {"1920", 1.0f},     {"", 1.0f},
      {"1920x", 1.0f},      {"x1080", 1.5f},     {"1920x0", 1.0f},   {"1920x-720", 1.0f}, {"1x2x3", 1.0f},
      {"800x1440", 2.0f},   {"1920x10a", 1.0f},
  };
  for (const auto& [v, e] : cas) EXPECT_FLOAT_EQ(EcranCampagne::echelle_rendu(v), e) << v.value_or("(aucune)");
}

// La ligne d'info lit les enregistrements « campagne » et « moi » d'une vue, tels que le service les lit.
std::string info(const Json& campagne, const Json& moi) {
  Json v{{"carte", Json::array()}, {"secteurs", Json::array()}, {"moi", moi}};
  if (!campagne.empty()) v["campagne"] = campagne;
  const jeu::FicheVue f = essais_campagne::fiche(v);
  return EcranCampagne::texte_info(f.campagne, f.moi);
}

TEST(EcranCampagneRegles, LigneDInfo) {
  EXPECT_EQ(info(Json::object(), Json::object()), "Campagne : liaison avec le serveur…");
  const Json c{{"nom", "Essai"},       {"cycle", 3},      {"heure", 41.7},
               {"phase_nom", "Percée"}, {"reste_s", 65 * 60}, {"points", {{"N", 120}, {"S", 95}}},
               {"joueurs", {{"N", 4}}}};
  const std::string base =
      "Essai n° 3 · H 41 / 72 · Percée · fin dans 1 h 05 · Nord 120 pts (4 j.) – Sud 95 pts (0 j.)";
  EXPECT_EQ(info(c, Json{{"inscrit", false}, {"coalition", "N"}}), base);
  EXPECT_EQ(info(c, Json{{"inscrit", true}, {"coalition", "N"}}), base + " · vous : Nord");
  EXPECT_EQ(info(c, Json{{"inscrit", true}, {"coalition", "S"}}), base + " · vous : Sud");
  // Un nom venu du serveur reste une ligne de texte (la règle des textes du serveur : les invisibles retirés).
  EXPECT_EQ(info(Json{{"nom", "A\nB"}}, Json::object()).substr(0, 3), "AB ");
}

TEST_F(EcranCampagneEssai, HorsLigneUnAvisOrangePretAussitotEtTroisBoutons) {
  reseau().mode = "hors_ligne";
  arbre.regler_pause(true);
  arbre.regler_echelle_temps(2.0);
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(arbre.pause());
  EXPECT_EQ(arbre.echelle_temps(), 1.0);
  images(1);
  EXPECT_TRUE(e->est_pret);
  EXPECT_EQ(avis(*e), std::vector<std::string>{"Hors ligne : la campagne demande une connexion au serveur"});
  EXPECT_EQ(barre_visible(*e), (std::vector<std::string>{"BoutonBase", "BoutonAlliance", "BoutonScores"}));
  EXPECT_EQ(e->lbl_info->texte(), "Campagne : liaison avec le serveur…");
  EXPECT_FALSE(theatre().suivi);
  EXPECT_FALSE(e->panneau_rejoindre->visible());
  // Plusieurs campagnes encore connues : « Autre campagne » aussi.
  theatre().liste = {jeu::EntreeCampagne{.id = "a"}, jeu::EntreeCampagne{.id = "b"}};
  arbre.changer_ecran("campagne");
  images(2);
  e = dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(barre_visible(*e),
            (std::vector<std::string>{"BoutonBase", "BoutonAlliance", "BoutonAutre", "BoutonScores"}));
}

// Le service tient déjà la liste et l'id : la liste n'est pas relue, la vue l'est ; refusée (serveur muet),
// elle donne un avis, et la relecture démarre quand même, 10 s plus tard.
TEST_F(EcranCampagneEssai, ListeTenueVueDemandeeEtRelectureLanceeMalgreLeRefus) {
  reseau().mode = "en_ligne";
  theatre().liste = {jeu::EntreeCampagne{.id = "essai"}};
  theatre().id = "essai";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  moteur::Lien<EcranCampagne> le = e;
  ASSERT_TRUE(jusqu_au_pret(le));
  EXPECT_TRUE(theatre().suivi);
  EXPECT_NEAR(theatre()._t, Theatre::DELAI_CARTE, 0.5);
  EXPECT_EQ(theatre().liste.size(), 1u);
  const std::vector<std::string> a = avis(*e);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.front().rfind("Campagne indisponible : ", 0), 0u) << a.front();
  // Quitter l'écran arrête toute relecture.
  theatre().suivi_alliance = true;
  e->vers_base();
  images(2);
  EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
  EXPECT_FALSE(theatre().suivi);
  EXPECT_FALSE(theatre().suivi_alliance);
}

// Sans liste, la liste est demandée ; refusée, la routine s'arrête là : pas de relecture.
TEST_F(EcranCampagneEssai, ListeRefuseeFinitSansRelecture) {
  reseau().mode = "en_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  moteur::Lien<EcranCampagne> le = e;
  ASSERT_TRUE(jusqu_au_pret(le));
  EXPECT_FALSE(theatre().suivi);
  const std::vector<std::string> a = avis(*e);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].rfind("Campagne indisponible : ", 0), 0u) << a[0];
}

TEST_F(EcranCampagneEssai, AvisTroisAuPlusEtRetiresApresSixSecondesMemeEnPause) {
  reseau().mode = "hors_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  images(1);
  arbre.regler_pause(true);
  arbre.regler_echelle_temps(0.25);
  for (const char* t : {"un", "deux", "trois"}) {
    e->message(t, jeu::ThemeJeu::VERT);
    images(60);  // 0,96 s
  }
  // Le quatrième retire le plus ancien (l'avis hors ligne, puis « un »).
  EXPECT_EQ(avis(*e), (std::vector<std::string>{"un", "deux", "trois"}));
  e->message("quatre");
  EXPECT_EQ(avis(*e), (std::vector<std::string>{"deux", "trois", "quatre"}));
  images(250);  // 4 s : « deux » a 5,9 s
  EXPECT_EQ(avis(*e).size(), 3u);
  images(70);  // « deux » puis « trois » passent les 6 s
  EXPECT_EQ(avis(*e), std::vector<std::string>{"quatre"});
  images(100);
  EXPECT_TRUE(avis(*e).empty());
}

TEST_F(EcranCampagneEssai, UnSeulPanneauDeCoteEtAllianceRelueSeulementOuverte) {
  reseau().mode = "hors_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  auto* cie = e->panneau_compagnie.get();
  auto* al = e->panneau_alliance.get();
  e->btn_alliance->activer();
  EXPECT_TRUE(al->visible());
  EXPECT_TRUE(theatre().suivi_alliance);
  e->basculer(cie);
  EXPECT_TRUE(cie->visible());
  EXPECT_FALSE(al->visible());
  EXPECT_FALSE(theatre().suivi_alliance);
  e->btn_alliance->activer();
  e->btn_alliance->activer();
  EXPECT_FALSE(al->visible());
  EXPECT_FALSE(cie->visible());
  EXPECT_FALSE(theatre().suivi_alliance);
}

// La barre suit chaque vue : « Jouer la bataille » tant que la bataille du secteur de sa compagnie est
// jouable ; une vue mal formée est refusée et l'écran garde la précédente.
TEST_F(EcranCampagneEssai, BarreDuBasSelonLaVueEtVueMalFormeeSansEffet) {
  reseau().mode = "hors_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  Theatre& t = theatre();
  ASSERT_TRUE(t._prendre_vue(bonne(vue(true, false))));
  images(2);
  std::map<std::string, glm::vec2> places;
  for (moteur::Controle* b : e->barre->enfants_controles())
    if (b->visible()) places[b->nom()] = b->rect_global().position;
  ASSERT_TRUE(t._prendre_vue(bonne(vue(true, true))));
  EXPECT_EQ(barre_visible(*e), (std::vector<std::string>{"BoutonBase", "BoutonCompagnie", "BoutonAlliance",
                                                          "BoutonAbsent", "BoutonScores", "BoutonJouer"}));
  // « Jouer la bataille » paraît au bout : les boutons que le joueur vise restent où ils étaient.
  images(2);
  for (const auto& [nom, place] : places)
    EXPECT_EQ(dynamic_cast<moteur::Controle*>(e->barre->trouver(nom))->rect_global().position, place) << nom;
  const moteur::Rect2D jouer = e->btn_jouer->rect_global(), barre = e->barre->rect_global();
  EXPECT_LE(jouer.position.x + jouer.taille.x, barre.position.x + barre.taille.x + 0.5f);
  EXPECT_EQ(e->lbl_info->texte(),
            "Essai n° 2 · H 5 / 72 · Percée · fin dans 1 h 05 · Nord 0 pts (0 j.) – Sud 0 pts (0 j.) · vous : Sud");
  Json abimee = vue(true, false);
  abimee["compagnies"][0]["secteur"] = 7;
  EXPECT_FALSE(t._prendre_vue(bonne(abimee)));
  EXPECT_TRUE(e->btn_jouer->visible());
  ASSERT_TRUE(t._prendre_vue(bonne(vue(true, false))));
  EXPECT_FALSE(e->btn_jouer->visible());
  EXPECT_TRUE(e->btn_cie->visible());
  ASSERT_TRUE(t._prendre_vue(bonne(vue(false, true))));
  EXPECT_FALSE(e->btn_jouer->visible());
  EXPECT_FALSE(e->btn_cie->visible());
  EXPECT_FALSE(e->btn_absent->visible());
  EXPECT_EQ(e->lbl_info->texte().find("vous"), std::string::npos);
  // Le panneau pour rejoindre ne se montre qu'en ligne.
  EXPECT_FALSE(e->panneau_rejoindre->visible());
  reseau().mode = "en_ligne";
  ASSERT_TRUE(t._prendre_vue(bonne(vue(false, true))));
  EXPECT_TRUE(e->panneau_rejoindre->visible());
  // L'alliance donne son sigle au bouton.
  t._prendre_alliance(bonne(Json{{"alliance", {{"sigle", "LOUP"}, {"nom", "Loups"}}}}));
  EXPECT_EQ(e->btn_alliance->texte(), "Alliance [LOUP]");
}

TEST_F(EcranCampagneEssai, MiseEnPageDuCadre) {
  reseau().mode = "hors_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  images(1);
  const glm::vec2 T = e->racine->taille();
  const auto& b = *e->barre;
  EXPECT_NEAR(b.position().y + b.taille().y, T.y - 8.0f, 0.5f);
  EXPECT_NEAR(b.position().x + b.taille().x / 2.0f, T.x / 2.0f, 1.0f);
  EXPECT_GE(b.taille().y, float(EcranCampagne::TACTILE));
  EXPECT_EQ(e->carte->position().y, EcranCampagne::HAUT_CARTE);
  EXPECT_EQ(e->carte->taille().x, T.x);
  EXPECT_NEAR(e->carte->position().y + e->carte->taille().y, T.y - b.taille().y - 16.0f, 0.5f);
  EXPECT_EQ(e->info->position(), glm::vec2(8.0f, 6.0f));
  EXPECT_NEAR(e->colonne_avis->position().x, T.x / 2.0f - 240.0f, 0.5f);
  EXPECT_GE(e->part_carte(), 0.8);
  e->basculer(e->panneau_compagnie.get());
  images(2);
  const auto& p = *e->panneau_compagnie;
  EXPECT_NEAR(p.position().x + p.taille().x, T.x - 8.0f, 0.5f);
  EXPECT_EQ(p.position().y, EcranCampagne::HAUT_PANNEAUX);
  EXPECT_GE(p.taille().x, 370.0f);
}

namespace {
// Un robot d'essai pendu à la racine : il note ce que l'écran montre quand il le reçoit.
struct RobotSuivi : moteur::Noeud, jeu::SuiviCampagne {
  RobotSuivi() : moteur::Noeud("RobotEssai") {}
  int recu = 0;
  bool pret_alors = true;
  std::string info_alors;
  void campagne_ouverte(EcranCampagne& e) override {
    ++recu;
    pret_alors = e.est_pret;
    info_alors = e.lbl_info ? e.lbl_info->texte() : "";
  }
};
}  // namespace

// Le robot reçoit l'écran après la première mise à jour et avant la fin de la connexion.
TEST_F(EcranCampagneEssai, LeRobotRecoitLEcranAvantLaConnexion) {
  auto* robot = arbre.racine().creer<RobotSuivi>();
  reseau().mode = "en_ligne";
  theatre().liste = {jeu::EntreeCampagne{.id = "essai"}};
  theatre().id = "essai";
  ASSERT_TRUE(theatre()._prendre_vue(bonne(vue(false, false))));
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(robot->recu, 1);
  EXPECT_FALSE(robot->pret_alors);
  EXPECT_EQ(robot->info_alors.rfind("Essai n° 2", 0), 0u) << robot->info_alors;
  EXPECT_EQ(e->robot.get(), robot);
}

// « Autre campagne » : la sélection tombe, la campagne suivante est suivie, et l'écran montre sa vue
// (ici refusée par un serveur muet : les textes d'attente).
TEST_F(EcranCampagneEssai, AutreCampagneSuitLaSuivanteEtAttendSaVue) {
  reseau().mode = "en_ligne";
  theatre().liste = {jeu::EntreeCampagne{.id = "a"}, jeu::EntreeCampagne{.id = "b"}, jeu::EntreeCampagne{.id = "c"}};
  theatre().id = "c";
  ASSERT_TRUE(theatre()._prendre_vue(bonne(vue(true, false))));
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  moteur::Lien<EcranCampagne> le = e;
  ASSERT_TRUE(jusqu_au_pret(le));
  EXPECT_TRUE(e->btn_autre->visible());
  e->selection = 0;
  e->panneau_secteur->montrer();
  e->btn_autre->activer();
  EXPECT_EQ(e->selection, -1);
  EXPECT_FALSE(e->panneau_secteur->visible());
  EXPECT_EQ(theatre().id, "a");
  for (int i = 0; i < 20000 && e->lbl_info->texte() != "Campagne : liaison avec le serveur…"; ++i) images(1);
  EXPECT_EQ(e->lbl_info->texte(), "Campagne : liaison avec le serveur…");
  EXPECT_FALSE(e->btn_cie->visible());
}

// La relecture de l'alliance toutes les 15 s rend le plus souvent les mêmes données : le panneau n'est pas refait,
// ce que le joueur tape reste, et il continue de taper. Des données nouvelles refont le panneau sans perdre la
// saisie ni le champ où il tape.
TEST_F(EcranCampagneEssai, LaRelectureDeLAllianceGardeLaSaisie) {
  reseau().mode = "hors_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  Theatre& t = theatre();
  const Json sans = Json{{"alliance", nullptr}, {"invite", false}, {"invitations", Json::array()}};
  ASSERT_TRUE(t._prendre_alliance(bonne(sans), true).ok);
  e->basculer(e->panneau_alliance.get());
  images(3);
  auto champ = [&](const char* nom) {
    return dynamic_cast<moteur::ChampTexte*>(e->boite_alliance->trouver_descendant(nom));
  };
  moteur::ChampTexte* nom = champ("ChampNomAlliance");
  ASSERT_NE(nom, nullptr);
  const glm::vec2 p = nom->rect_global().centre();
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
  arbre.injecter(moteur::Evenement::saisie("Loups"));
  images(1);
  ASSERT_EQ(nom->texte(), "Loups");
  // Les mêmes données relues : rien n'est refait, la frappe continue dans le même champ.
  ASSERT_TRUE(t._prendre_alliance(bonne(sans), true).ok);
  images(1);
  EXPECT_EQ(champ("ChampNomAlliance"), nom);
  arbre.injecter(moteur::Evenement::saisie(" gris"));
  images(1);
  EXPECT_EQ(nom->texte(), "Loups gris");
  // Une invitation arrive : le panneau se refait, le nom tapé et le focus restent.
  Json avec = sans;
  avec["invitations"] = Json::array(
      {Json{{"id", "a4"}, {"sigle", "VDN"}, {"nom", "Veilleurs"}, {"chef_nom", "Bertrand"}, {"membres", 3}}});
  ASSERT_TRUE(t._prendre_alliance(bonne(avec), true).ok);
  images(1);
  moteur::ChampTexte* refait = champ("ChampNomAlliance");
  ASSERT_NE(refait, nullptr);
  EXPECT_NE(e->boite_alliance->trouver_descendant("BoutonAccepter"), nullptr) << "l'invitation est montrée";
  EXPECT_EQ(refait->texte(), "Loups gris");
  EXPECT_TRUE(refait->a_focus());
}

// Une compagnie de l'alliance déjà sur la carte : le serveur place le joueur dans sa coalition quoi qu'il demande ;
// le panneau pour rejoindre n'offre que celle-là, et la nomme. Sans allié, les deux coalitions.
TEST_F(EcranCampagneEssai, RejoindreNOffreQueLaCoalitionDeLAlliance) {
  reseau().mode = "en_ligne";
  EcranCampagne* e = ouvrir();
  ASSERT_NE(e, nullptr);
  Theatre& t = theatre();
  struct Cas {
    const char* coalition_alliee;  // "" : pas d'allié inscrit
    bool nord, sud;
  };
  for (const Cas& k : {Cas{"", true, true}, Cas{"N", true, false}, Cas{"S", false, true}}) {
    SCOPED_TRACE(k.coalition_alliee);
    Json v = vue(false, true);
    if (*k.coalition_alliee)
      v["compagnies"].push_back(
          Json{{"nom", "Alliée"}, {"secteur", 0}, {"moi", false}, {"alliance", true}, {"coalition", k.coalition_alliee}});
    ASSERT_TRUE(t._prendre_vue(bonne(v)));
    images(1);
    ASSERT_TRUE(e->panneau_rejoindre->visible());
    auto* nord = e->panneau_rejoindre->trouver_descendant("BoutonRejoindreNord");
    auto* sud = e->panneau_rejoindre->trouver_descendant("BoutonRejoindreSud");
    EXPECT_EQ(nord != nullptr, k.nord);
    EXPECT_EQ(sud != nullptr, k.sud);
    std::string t_panneau;
    for (const moteur::Noeud* n : {static_cast<const moteur::Noeud*>(e->panneau_rejoindre.get())}) {
      std::vector<const moteur::Noeud*> pile{n};
      while (!pile.empty()) {
        const moteur::Noeud* x = pile.back();
        pile.pop_back();
        if (const auto* l = dynamic_cast<const moteur::Etiquette*>(x)) t_panneau += l->texte() + "\n";
        for (const auto& c : x->enfants()) pile.push_back(c.get());
      }
    }
    EXPECT_EQ(t_panneau.find("Votre alliance est inscrite dans la coalition du") != std::string::npos,
              *k.coalition_alliee != '\0')
        << t_panneau;
  }
  // Le panneau de l'alliance ouvert à côté : celui pour rejoindre se pousse à sa gauche, sans le couvrir.
  e->basculer(e->panneau_alliance.get());
  images(3);
  const moteur::Rect2D commun = e->panneau_rejoindre->rect_global().intersection(e->panneau_alliance->rect_global());
  EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f);
}
