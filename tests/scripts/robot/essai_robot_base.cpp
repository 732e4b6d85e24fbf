// Le robot à la base arrière : la table du choix des scénarios, les bornes du contrôle de vitesse, la
// boîte à outils de la base, les petits outils des scénarios, et le tableau de bord joué sur le vrai écran.
#include <gtest/gtest.h>

#include <functional>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/controle.h"
#include "scripts/commun/identite.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"
#include "tests/scripts/base/vue_base_essai.h"

namespace jeu {
int valeur_rythme_minerai(const std::string& t);
}

namespace {

using jeu::RobotEssai;

TEST(RobotChoix, LaPremiereLigneQuiCorrespondGagneEtLesOptionsSeComparentExactement) {
  struct Cas {
    std::vector<std::string> args;
    int ligne;
  };
  const Cas cas[] = {
      {{}, 31},
      {{"--autotest"}, 31},
      {{"--seul-eco"}, 31},
      {{"--seul-t3"}, 31},
      {{"--moitie", "1"}, 31},
      {{"--moitie", "2"}, 31},
      {{"--moitie", "6"}, 26},
      {{"--seul-calme"}, 26},
      {{"--seul-video"}, 26},
      {{"--moitie", "14"}, 16},
      {{"--seul-carte-base"}, 16},
      {{"--seul-video-base"}, 1},
      // Les pièges de préfixe : chaque « --seul-video… » a sa ligne, jamais celle de « --seul-video ».
      {{"--seul-video-lot4"}, 4},
      {{"--seul-video-identite"}, 5},
      {{"--seul-video-identite-campagne"}, 6},
      {{"--seul-video-lot3"}, 10},
      {{"--seul-video-lot2"}, 12},
      {{"--seul-video-lot1"}, 14},
      {{"--seul-video-artillerie"}, 17},
      {{"--seul-video-sections"}, 18},
      {{"--seul-ecrans-en-ligne"}, 30},
      {{"--seul-ecrans"}, 31},
      {{"--seul-videos"}, 31},
      {{"--seul-vid"}, 31},
      {{"--seul-video="}, 31},
      {{"--SEUL-VIDEO"}, 31},
      {{"--seul"}, 31},
      // Plusieurs à la fois : la ligne la plus haute gagne.
      {{"--seul-serveur", "--moitie", "18"}, 2},
      {{"--seul-factions", "--seul-calme"}, 26},
      {{"--seul-video", "--seul-video-base"}, 1},
      {{"--seul-lot4", "--seul-progression"}, 8},
      {{"--moitie", "25"}, 7},
      {{"--moitie", "22"}, 8},
      {{"--moitie", "23"}, 8},
      {{"--moitie", "24"}, 8},
      {{"--seul-lot4"}, 8},
      {{"--moitie", "3"}, 29},
      {{"--moitie", "13"}, 19},
      {{"--seul-contre-batterie"}, 13},
      {{"--seul-lot1"}, 14},
      // « --moitie » en dernier, ou suivi d'autre chose qu'un nombre : N vaut 0.
      {{"--seul-genie", "--moitie"}, 22},
      {{"--moitie", "abc", "--seul-terrain"}, 25},
      {{"--moitie", "12abc"}, 31},
      {{"--moitie", "-6"}, 31},
      {{"--moitie", "--seul-calme"}, 26},
  };
  for (const Cas& c : cas) {
    std::string texte;
    for (const auto& a : c.args) texte += a + " ";
    EXPECT_EQ(RobotEssai::ligne_choisie(c.args), c.ligne) << texte;
  }
  ASSERT_EQ(RobotEssai::TABLE_CHOIX.size(), 30u);
  for (std::size_t i = 0; i < RobotEssai::TABLE_CHOIX.size(); ++i)
    EXPECT_EQ(RobotEssai::TABLE_CHOIX[i].numero, static_cast<int>(i) + 1);
}

TEST(RobotChoix, ValeurDeMoitie) {
  using V = std::vector<std::string>;
  EXPECT_EQ(RobotEssai::lire_moitie(V{}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie"}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie", "14"}), 14);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie", ""}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie", "1.5"}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie", " 3"}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--moitie", "99999999999999"}), 0);
  EXPECT_EQ(RobotEssai::lire_moitie(V{"--seul-calme", "--moitie", "7"}), 7);
}

// Les parties qui existent : chacune de 0 à 25 (la table et l'exécution par défaut), aucune autre.
TEST(RobotChoix, PartiesConnues) {
  for (int n = 0; n <= 25; ++n) EXPECT_TRUE(RobotEssai::moitie_connue(n)) << n;
  for (int n : {-1, 26, 30, 31, 99, 1000}) EXPECT_FALSE(RobotEssai::moitie_connue(n)) << n;
}

TEST(RobotVitesse, BornesDesDeuxMoities) {
  struct Cas {
    bool defaut, un;
    double k2, k1;
    bool tenu;
  };
  const Cas cas[] = {
      {true, true, 2.0, 1.0, true},    {true, true, 1.71, 0.86, true}, {true, true, 2.29, 1.14, true},
      {true, true, 1.7, 1.0, false},   {true, true, 2.3, 1.0, false},  {true, true, 2.0, 0.85, false},
      {true, true, 2.0, 1.15, false},  {false, true, 2.0, 1.0, false}, {true, false, 2.0, 1.0, false},
      {true, true, 1.0, 2.0, false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(RobotEssai::vitesse_base_tenue(c.defaut, c.un, c.k2, c.k1), c.tenu) << c.k2 << " " << c.k1;
  // Combat : la vitesse exacte, l'échelle du temps à 0,01 près, le bouton en lettre x latine.
  EXPECT_TRUE(RobotEssai::vitesse_combat_tenue(2.0, 2.0, "x2", 2.0));
  EXPECT_TRUE(RobotEssai::vitesse_combat_tenue(2.0, 2.009, "x2", 2.0));
  EXPECT_FALSE(RobotEssai::vitesse_combat_tenue(2.0, 2.02, "x2", 2.0));
  EXPECT_FALSE(RobotEssai::vitesse_combat_tenue(2.0, 2.0, "×2", 2.0));
  EXPECT_FALSE(RobotEssai::vitesse_combat_tenue(1.0, 2.0, "x2", 2.0));
  EXPECT_TRUE(RobotEssai::vitesse_combat_tenue(1.0, 0.995, "x1", 1.0));
  EXPECT_FALSE(RobotEssai::vitesse_combat_tenue(1.0, 1.0, "x2", 1.0));
}

TEST(RobotOutils, RythmesFaussesAlertesEtListes) {
  for (const char* bon : {"+0/min", "+12/min", "−3/min", "+1,5/min", "−0,2/min"}) EXPECT_TRUE(jeu::rythme_bien_forme(bon)) << bon;
  for (const char* mauvais : {"+1.5/min", "+12 /min", "+12,5/min", "12/min", "-3/min", "+/min", "+3/min ", "+3/h", ""})
    EXPECT_FALSE(jeu::rythme_bien_forme(mauvais)) << mauvais;
  EXPECT_EQ(jeu::valeur_rythme_minerai("+29/min"), 29);
  EXPECT_EQ(jeu::valeur_rythme_minerai("+0/min"), 0);
  for (const char* mauvais : {"−3/min", "+2,5/min", " +29/min", "+29/min ▾", "29/min"})
    EXPECT_EQ(jeu::valeur_rythme_minerai(mauvais), -1) << mauvais;
  EXPECT_TRUE(jeu::fausse_alerte("Mine : stock plein"));
  EXPECT_TRUE(jeu::fausse_alerte("Fonderie : il manque minerai"));
  EXPECT_TRUE(jeu::fausse_alerte("pensez de les fabriquer"));
  EXPECT_FALSE(jeu::fausse_alerte("Fonderie : il manque du minerai → Fabriquer une Rocaille"));
  EXPECT_EQ(jeu::liste_texte({}), "[]");
  EXPECT_EQ(jeu::liste_texte({"a", "b c"}), "[a, b c]");
}

TEST(RobotOutils, ClignotementLePremierChangementNEstJamaisTropCourt) {
  jeu::SuiviClignotement s;
  s.debut = 0.0;
  s.precedent = {{"etat:mine", "a"}, {"texte:kervo", "+1/min"}, {"cadre:kervo", "-"}, {"conseiller", "C"}};
  // Un état qui change une fois, puis tient 5 s : rien.
  s.observer({{"etat:mine", "b"}, {"texte:kervo", "+1/min"}, {"cadre:kervo", "-"}, {"conseiller", "C"}}, 0.5);
  s.observer({{"etat:mine", "c"}, {"texte:kervo", "+2/min"}, {"cadre:kervo", "-"}, {"conseiller", "C"}}, 5.6);
  EXPECT_TRUE(s.trop_courts_etats.empty());
  EXPECT_TRUE(s.trop_courts_rythmes.empty());
  // Un second changement 4 s après le précédent : trop court ; un rythme qui rechange 1 s après aussi.
  s.observer({{"etat:mine", "d"}, {"texte:kervo", "+3/min"}, {"cadre:kervo", "#FF0000FF"}, {"conseiller", "D"}}, 6.6);
  s.observer({{"etat:mine", "d"}, {"texte:kervo", "+3/min"}, {"cadre:kervo", "-"}, {"conseiller", "E"}}, 7.0);
  EXPECT_EQ(s.trop_courts_etats, (std::vector<std::string>{"etat:mine 1.0 s"}));
  EXPECT_EQ(s.trop_courts_rythmes, (std::vector<std::string>{"texte:kervo 1.0 s", "cadre:kervo 0.4 s"}));
  EXPECT_EQ(s.changements, 9);
  // Une clé qui n'existait pas compte comme inchangée.
  s.observer({{"etat:mine", "d"}, {"texte:kervo", "+3/min"}, {"cadre:kervo", "-"}, {"conseiller", "E"}, {"etat:site_1", "x"}}, 7.5);
  EXPECT_EQ(s.changements, 9);
}

TEST(RobotOutils, ReglagesDuRobotAPartEtEtiquetteDeRenduLue) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const std::string joueur = jeu::Identite::chemin_reglages();
  EXPECT_EQ(joueur.substr(joueur.size() - std::string("/reglages_kervo.cfg").size()), "/reglages_kervo.cfg");
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--autotest", "--rendu", "640x360"});
  const std::string robot = jeu::Identite::chemin_reglages();
  EXPECT_NE(robot, joueur);
  EXPECT_EQ(robot.substr(robot.size() - std::string("/reglages_kervo_essai.cfg").size()), "/reglages_kervo_essai.cfg");
  EXPECT_EQ(RobotEssai::etiquette_rendu(), "640x360");
  // Le texte brut de l'option n'entre jamais dans un nom : mal formé, c'est la taille de la vue.
  const glm::ivec2 t = moteur::Camera3D::taille_vue();
  const std::string vue = std::to_string(t.x) + "x" + std::to_string(t.y);
  for (const char* brut : {"640x360/../../x", "grand", "640x"}) {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--rendu", brut});
    EXPECT_EQ(RobotEssai::etiquette_rendu(), vue) << brut;
  }
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

// Le robot posé à côté d'un vrai écran de la base arrière, sans son déroulé.
struct RobotNu : RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

class RobotBase : public essais_base::VueBaseEssai {
 protected:
  void SetUp() override {
    VueBaseEssai::SetUp();
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--autotest"});
    monter();
    r = arbre.racine().creer<RobotNu>();
    r->C = C.get();
    r->base = vue.get();
    r->affichage = false;
    arbre.image(1.0 / 60.0);
  }
  void TearDown() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    VueBaseEssai::TearDown();
  }
  // Joue une routine du robot jusqu'au bout ; rend le nombre d'images prises.
  int jouer(std::function<moteur::Tache<>(moteur::FermetureTenue)> routine, int max = 200000) {
    bool fini = false;
    r->lancer([&, routine](moteur::FermetureTenue t) -> moteur::Tache<> {
      co_await routine(t);
      fini = true;
    });
    int n = 0;
    for (; n < max && !fini; ++n) arbre.image(1.0 / 60.0);
    EXPECT_TRUE(fini);
    return n;
  }
  RobotNu* r = nullptr;
};

TEST_F(RobotBase, AttendreUneConditionAvancerLaBaseEtLesTotaux) {
  int appels = 0;
  bool rendu = true;
  // Limite 0 : la condition est lue une fois, sans attendre.
  const int images = jouer([&](moteur::FermetureTenue) -> moteur::Tache<> {
    rendu = co_await r->_attendre_base_cond([&] { return ++appels > 5; }, 0.0);
  });
  EXPECT_EQ(appels, 1);
  EXPECT_FALSE(rendu);
  EXPECT_LE(images, 1);
  // Vraie tout de suite : pas d'attente non plus ; jamais vraie : la limite, puis une dernière lecture.
  appels = 0;
  jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { rendu = co_await r->_attendre_base_cond([&] { return ++appels >= 1; }, 5.0); });
  EXPECT_TRUE(rendu);
  EXPECT_EQ(appels, 1);
  appels = 0;
  const double t0 = moteur::Horloges::monotone_us() / 1e6;
  jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { rendu = co_await r->_attendre_base_cond([&] { return ++appels < 0; }, 1.0); });
  EXPECT_FALSE(rendu);
  EXPECT_EQ(appels, 11);
  EXPECT_NEAR(moteur::Horloges::monotone_us() / 1e6 - t0, 1.0, 0.1);

  // 2,5 s de base par pas de 1 : le temps de base avance de 2,5 exactement ; une durée nulle n'avance
  // rien mais fixe l'affichage.
  C->accel = 0.0;
  const double tb = C->temps_base;
  r->_avancer_base(2.5, 1.0);
  EXPECT_DOUBLE_EQ(C->temps_base, tb + 2.5);
  C->etats_vus.clear();
  r->_avancer_base(0.0);
  EXPECT_DOUBLE_EQ(C->temps_base, tb + 2.5);
  EXPECT_EQ(C->etats_vus.size(), C->etats.size());

  // Stocks : chaque ressource, 0 pour celles qui manquent ; totaux : 0 pour une clé ou un groupe absent.
  r->_stocks({{"kervo", 12.0}});
  for (const std::string& k : jeu::Campagne::RESSOURCES) EXPECT_EQ(C->ressources[k], k == "kervo" ? 12.0 : 0.0) << k;
  const jeu::Flux f0 = C->flux;
  C->flux.extrait["minerai"] += 4.0;
  C->flux.usines["fonderie"].sortie["kervo"] += 2.0;
  C->flux.mange += 0.5;
  EXPECT_DOUBLE_EQ(r->_dflux(f0, "extrait", "minerai"), 4.0);
  EXPECT_DOUBLE_EQ(r->_dflux(f0, "extrait", "rien"), 0.0);
  EXPECT_DOUBLE_EQ(r->_dflux(f0, "inconnu", "minerai"), 0.0);
  EXPECT_DOUBLE_EQ(r->_dflux(f0, "mange", ""), 0.5);
  EXPECT_DOUBLE_EQ(r->_dusine(f0, "fonderie", "out", "kervo"), 2.0);
  EXPECT_DOUBLE_EQ(r->_dusine(f0, "fonderie", "in", "kervo"), 0.0);
  EXPECT_DOUBLE_EQ(r->_dusine(f0, "nulle_part", "out", "kervo"), 0.0);
}

TEST_F(RobotBase, SondesDeLEcran) {
  // Aucun des cinq panneaux visible : tout l'écran est libre.
  const auto fixes = jeu::panneaux_fixes(*vue, true);
  ASSERT_EQ(fixes.size(), 5u);
  for (const moteur::Controle* c : fixes) {
    ASSERT_NE(c, nullptr);
    const_cast<moteur::Controle*>(c)->cacher();
  }
  EXPECT_DOUBLE_EQ(RobotEssai::_surface_libre(*vue), 1.0);
  // Étiquettes qui se touchent seulement par un bord : pas de chevauchement ; une qui mord : un.
  std::vector<std::pair<std::string, moteur::Rect2D>> rects = {
      {"a", {{0, 0}, {10, 10}}}, {"b", {{10, 0}, {10, 10}}}, {"c", {{0, 10}, {10, 10}}}};
  vue->regler_rects_etiquettes(rects);
  EXPECT_EQ(RobotEssai::_chevauchements(*vue), 0);
  rects.push_back({"d", {{5, 5}, {10, 10}}});
  vue->regler_rects_etiquettes(rects);
  EXPECT_EQ(RobotEssai::_chevauchements(*vue), 3);
  // Ce que l'écran montre : un état par usine et par gisement, trois textes par pastille, le conseiller.
  const auto vu = RobotEssai::_vu_ecran(*vue);
  EXPECT_EQ(vu.count("etat:centrale"), 1u);
  EXPECT_EQ(vu.count("etat:mine"), 1u);
  EXPECT_EQ(vu.size(), jeu::Campagne::ORDRE_USINES.size() + 3 + 3 * vue->lbl_res().size() + 1);
  for (const auto& [k, v] : vu)
    if (k.rfind("etat:", 0) == 0) {
      EXPECT_EQ(v.find_first_of("0123456789"), std::string::npos) << k << " " << v;
    }
  EXPECT_EQ(vu.at("conseiller").rfind("Conseiller (", 0), 0u);
  EXPECT_EQ(RobotEssai::_compter_noeuds(*vue, [](const moteur::Noeud& n) { return n.nom() == "BoutonConseiller"; }), 1);
}

// Le tableau de bord, le conseiller et la prospection, joués sur le vrai écran sans affichage.
TEST_F(RobotBase, TableauDeBordConseillerEtProspectionTousLesControlesPassent) {
  moteur::CaptureJournal j;
  jouer([&](moteur::FermetureTenue) { return r->_retours_base(); });
  ASSERT_EQ(r->resultats.size(), 3u);
  for (const auto& v : r->resultats) EXPECT_TRUE(v.ok) << v.nom << " " << v.detail;
  EXPECT_EQ(r->resultats[0].nom.rfind("Tableau de bord : ", 0), 0u);
  EXPECT_EQ(r->resultats[1].nom.rfind("Conseiller : ", 0), 0u);
  EXPECT_EQ(r->resultats[2].nom.rfind("Base agrandie : ", 0), 0u);
  // Il laisse son résultat dans la base : le site trouvé et bâti.
  EXPECT_EQ(C->niveau("site_1"), 1);
  EXPECT_EQ(C->accel, 1.0);
}

}  // namespace

namespace {
// L'écran de la base libéré pendant que le robot le tient : il se lit vide, jamais un écran mort.
TEST_F(RobotBase, EcranLibereSeLitVide) {
  ASSERT_EQ(r->ecran_base(), vue.get());
  vue->liberer();
  arbre.image(1.0 / 60.0);
  EXPECT_FALSE(vue.valide());
  EXPECT_EQ(r->ecran_base(), nullptr);
  // Un scénario lancé sans écran note son échec et rend la main.
  jouer([&](moteur::FermetureTenue) { return r->_tableau_calme(false); });
  ASSERT_EQ(r->resultats.size(), 1u);
  EXPECT_FALSE(r->resultats[0].ok);
  EXPECT_EQ(r->resultats[0].detail, "(pas d'écran de la base arrière)");
}
}  // namespace
