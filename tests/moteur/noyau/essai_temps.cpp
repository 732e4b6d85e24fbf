// Minuteries, animations et routines : temps de jeu ou réel, échelle, pause, propriétaires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"

using namespace moteur;

TEST(Minuteries, TempsDeJeuReelEtPause) {
  struct Cas {
    OptionsTemps options;
    double echelle;
    bool pause;
    int images_attendues;  // images de 0,1 s avant l'écoulement d'une minuterie de 1 s
  };
  const Cas cas[] = {
      {OptionsTemps::jeu(), 1.0, false, 10},
      {OptionsTemps::jeu(), 2.0, false, 5},
      {OptionsTemps::reel(), 2.0, false, 10},
      {OptionsTemps::reel().en_pause(EnPause::tourne), 1.0, true, 10},
      {OptionsTemps::reel(), 1.0, true, -1},  // sans propriétaire : comme la racine, arrêtée en pause
      {OptionsTemps::jeu().en_pause(EnPause::tourne), 2.0, true, 5},
      {OptionsTemps::jeu(), 1.0, true, -1},  // jamais pendant la pause
  };
  for (const Cas& c : cas) {
    Arbre arbre;
    arbre.regler_echelle_temps(c.echelle);
    arbre.regler_pause(c.pause);
    int declenchee = -1;
    arbre.apres(1.0, nullptr, [&] { declenchee = static_cast<int>(arbre.images()); }, c.options);
    // La minuterie compte à partir de l'image qui suit sa création.
    arbre.image(0.1);
    for (int i = 0; i < 30 && declenchee < 0; ++i) arbre.image(0.1);
    EXPECT_EQ(declenchee, c.images_attendues < 0 ? -1 : c.images_attendues)
        << "echelle " << c.echelle << " pause " << c.pause << " reel " << !c.options.echelle;
  }
}

TEST(Minuteries, MeurentAvecLeurProprietaireEtSeFigentSousUnNoeudDesactive) {
  Arbre arbre;
  auto* n = arbre.racine().creer<Noeud>("n");
  int appels = 0;
  arbre.apres(0.2, n, [&] { ++appels; }, OptionsTemps::reel());
  n->regler_mode(ModeTraitement::desactive);
  arbre.executer_images(10, 0.1);
  EXPECT_EQ(appels, 0);
  n->regler_mode(ModeTraitement::herite);
  arbre.executer_images(3, 0.1);
  EXPECT_EQ(appels, 1);
  arbre.apres(0.2, n, [&] { ++appels; });
  n->liberer();
  arbre.executer_images(5, 0.1);
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(arbre.nombre_minuteries(), 0u);
}

TEST(Animations, AdoucissementsSerieParalleleEtTemps) {
  // Bornes des adoucissements.
  for (auto a : {Adoucissement::lineaire, Adoucissement::sinus, Adoucissement::quad, Adoucissement::cubique,
                 Adoucissement::expo, Adoucissement::circ, Adoucissement::retour, Adoucissement::elastique,
                 Adoucissement::rebond})
    for (auto s : {Sens::entree, Sens::sortie, Sens::entree_sortie, Sens::sortie_entree}) {
      EXPECT_NEAR(adoucir(0.0, a, s), 0.0, 1e-9);
      EXPECT_NEAR(adoucir(1.0, a, s), 1.0, 1e-9);
    }
  EXPECT_NEAR(adoucir(0.5, Adoucissement::quad, Sens::entree), 0.25, 1e-12);
  EXPECT_NEAR(adoucir(0.5, Adoucissement::quad, Sens::sortie), 0.75, 1e-12);

  Arbre arbre;
  double x = -1, y = -1;
  std::vector<std::string> t;
  auto a = arbre.animer();
  a->valeur([&](double v) { x = v; }, 0.0, 10.0, 1.0)
      .parallele()
      .valeur([&](double v) { y = v; }, 0.0, 1.0, 0.5)
      .rappel([&] { t.push_back("fin-serie"); });
  bool finie = false;
  a->terminee.connecter([&] { finie = true; });
  arbre.regler_echelle_temps(2.0);
  arbre.image(0.1);  // création : rien ne bouge encore
  EXPECT_EQ(x, -1);
  arbre.image(0.1);  // 0,2 s de jeu
  EXPECT_NEAR(x, 2.0, 1e-9);
  EXPECT_NEAR(y, 0.4, 1e-9);
  arbre.regler_pause(true);  // une animation de jeu s'arrête en pause
  arbre.image(0.1);
  EXPECT_NEAR(x, 2.0, 1e-9);
  arbre.regler_pause(false);
  arbre.executer_images(3, 0.1);  // 0,8 s
  EXPECT_NEAR(x, 8.0, 1e-9);
  EXPECT_DOUBLE_EQ(y, 1.0);
  EXPECT_TRUE(t.empty());
  arbre.executer_images(2, 0.1);
  EXPECT_DOUBLE_EQ(x, 10.0);  // la dernière valeur est exacte
  EXPECT_EQ(t, std::vector<std::string>{"fin-serie"});
  EXPECT_TRUE(finie);
  EXPECT_EQ(arbre.nombre_animations(), 0u);

  // En temps réel pendant la pause, avec une étape qui lit sa valeur de départ.
  double z = 5.0;
  arbre.regler_pause(true);
  arbre.animer()->en_temps_reel().pendant_pause().vers([&] { return z; }, [&](double v) { z = v; }, 7.0, 0.4);
  arbre.executer_images(3, 0.1);
  EXPECT_NEAR(z, 6.0, 1e-9);
}

namespace {
Tache<> routine_temps(std::vector<std::string>& t, Arbre& arbre) {
  t.push_back("debut");
  co_await attendre_reel(0.3);
  t.push_back("reel@" + std::to_string(arbre.images()));
  co_await attendre_jeu(1.0);
  t.push_back("jeu@" + std::to_string(arbre.images()));
  co_await image_suivante();
  t.push_back("image@" + std::to_string(arbre.images()));
}

Tache<int> sous_routine(int n) {
  co_await image_suivante();
  co_return n * 2;
}

Tache<> routine_imbriquee(std::vector<std::string>& t) {
  int a = co_await sous_routine(21);
  t.push_back("resultat " + std::to_string(a));
}
}  // namespace

TEST(Routines, AttentesEnTempsReelEtDeJeuMemePendantLaPause) {
  Arbre arbre;
  std::vector<std::string> t;
  auto* n = arbre.racine().creer<Noeud>("robot");
  n->regler_mode(ModeTraitement::toujours);
  arbre.regler_pause(true);
  arbre.regler_echelle_temps(4.0);
  n->lancer(routine_temps(t, arbre));
  EXPECT_EQ(t, std::vector<std::string>{"debut"});  // court jusqu'à sa première attente
  arbre.executer_images(20, 0.1);
  // 0,3 s réelles : images 1 à 3 (indice 3) ; 1 s de jeu à ×4 : 3 images de plus ;
  // l'attente du temps de jeu compte aussi pendant la pause.
  EXPECT_EQ(t, (std::vector<std::string>{"debut", "reel@3", "jeu@6", "image@7"}));
  EXPECT_EQ(n->nombre_routines(), 0u);
}

TEST(Routines, ImbriqueesAvecResultatEtArreteesAvecLeurNoeud) {
  Arbre arbre;
  std::vector<std::string> t;
  auto* n = arbre.racine().creer<Noeud>("n");
  n->lancer(routine_imbriquee(t));
  arbre.executer_images(3, 0.1);
  EXPECT_EQ(t, std::vector<std::string>{"resultat 42"});

  t.clear();
  n->lancer(routine_temps(t, arbre));
  EXPECT_EQ(n->nombre_routines(), 1u);
  n->liberer();
  arbre.executer_images(30, 0.1);
  EXPECT_EQ(t, std::vector<std::string>{"debut"});  // la routine a fini avec son noeud
}

TEST(Routines, AttenteDUnSignalEtDUnResultat) {
  Arbre arbre;
  Signal<int, std::string> sig;
  Futur<std::string> reponse;
  std::vector<std::string> t;
  auto* n = arbre.racine().creer<Noeud>("n");
  n->lancer([](Signal<int, std::string>& s, Futur<std::string> f, std::vector<std::string>& t) -> Tache<> {
    auto [code, texte] = co_await attendre_signal(s);
    t.push_back(std::to_string(code) + texte);
    std::string r = co_await f;
    t.push_back(r);
  }(sig, reponse, t));
  arbre.executer_images(2, 0.1);
  EXPECT_TRUE(t.empty());
  sig.emettre(7, "ok");
  sig.emettre(8, "trop tard");  // une seule émission est prise
  EXPECT_TRUE(t.empty());      // la reprise a lieu pendant l'image, pas dans l'émission
  arbre.image(0.1);
  EXPECT_EQ(t, std::vector<std::string>{"7ok"});
  EXPECT_EQ(sig.nombre_abonnes(), 0u);
  reponse.definir("réponse");
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"7ok", "réponse"}));
}

TEST(Signaux, AbonnementsMeurentAvecLUneOuLAutreExtremite) {
  int recus = 0;
  auto cible = std::make_unique<Noeud>("cible");
  {
    Signal<int> s;
    s.connecter(cible.get(), [&](int v) { recus += v; });
    int libre = s.connecter([&](int v) { recus += 100 * v; });
    s.emettre(1);
    EXPECT_EQ(recus, 101);
    s.deconnecter(libre);
    cible.reset();  // la cible meurt : son abonnement aussi
    s.emettre(1);
    EXPECT_EQ(recus, 101);
    EXPECT_EQ(s.nombre_abonnes(), 0u);
    // Un abonné qui détruit le signal pendant l'émission ne fait pas planter.
    auto s2 = std::make_unique<Signal<>>();
    s2->connecter([&] { s2.reset(); });
    s2->connecter([&] { ++recus; });
    s2->emettre();
    EXPECT_EQ(s2, nullptr);
    EXPECT_EQ(recus, 101);
  }
  // Le signal meurt avant l'objet abonné : rien ne reste accroché à l'objet.
  auto n = std::make_unique<Noeud>("n");
  { Signal<> s; s.connecter(n.get(), [] {}); }
  SUCCEED();
}

TEST(Entree, InjectionDansLOrdreEtEtatConstruitDesEvenements) {
  Arbre arbre;
  struct Ecoute : Noeud {
    std::vector<std::string> vus;
    bool prendre_clic = false;
    using Noeud::Noeud;
    void entree_non_traitee(Evenement& e) override {
      vus.push_back(nom() + ":" + std::to_string(int(e.type)));
      if (prendre_clic && e.type == TypeEvenement::bouton_souris) e.traite = true;
    }
  };
  auto* premier = arbre.racine().creer<Ecoute>("premier");
  auto* dernier = arbre.racine().creer<Ecoute>("dernier");
  dernier->prendre_clic = true;
  arbre.injecter(Evenement::clavier(touche::Z, true, physique::W));
  arbre.injecter(Evenement::clic({10, 20}, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.injecter(Evenement::doigt_pose(1, {5, 5}, true));
  arbre.injecter(Evenement::doigt_pose(2, {7, 7}, true));
  EXPECT_FALSE(arbre.entree().touche_enfoncee(touche::Z));  // rien avant l'image suivante
  arbre.image(0.016);
  // Ordre inverse de l'arbre ; le clic est pris par le dernier noeud.
  EXPECT_EQ(dernier->vus, (std::vector<std::string>{"dernier:0", "dernier:1", "dernier:4", "dernier:4"}));
  EXPECT_EQ(premier->vus, (std::vector<std::string>{"premier:0", "premier:4", "premier:4"}));
  const Entree& en = arbre.entree();
  EXPECT_TRUE(en.touche_enfoncee(touche::Z));
  EXPECT_TRUE(en.physique_enfoncee(physique::W));
  EXPECT_TRUE(en.bouton_enfonce(BOUTON_GAUCHE));
  EXPECT_EQ(en.position_souris(), glm::vec2(10, 20));
  EXPECT_EQ(en.doigts().size(), 2u);
  arbre.injecter(Evenement::doigt_pose(1, {5, 5}, false));
  arbre.injecter(Evenement::de_fenetre(EvenementFenetre::focus_perdu));
  arbre.image(0.016);
  EXPECT_EQ(en.doigts().size(), 1u);
  EXPECT_FALSE(en.touche_enfoncee(touche::Z));  // la perte du focus relâche les touches
}
