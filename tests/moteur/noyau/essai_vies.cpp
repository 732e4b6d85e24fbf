// Vies des noeuds, des routines et des poignées : l'arbre changé depuis chaque rappel, la mort d'un
// noeud avant ses destructeurs, les sous-routines qui meurent avec leur hôte, le gel sous un noeud
// désactivé, les modes de pause suivis par le temps, les poignées sûres après la fin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/gestionnaire_ui.h"

using namespace moteur;

namespace {

// Noeud qui compte ses entrées, sorties, prêts et les traitements reçus hors de propos.
struct Compteur : Noeud {
  int entrees = 0, sorties = 0, prets = 0, traitements = 0, fautes = 0;
  using Noeud::Noeud;
  void entree_arbre() override { ++entrees; }
  void sortie_arbre() override { ++sorties; }
  void pret() override { ++prets; }
  void traiter(double) override {
    ++traitements;
    if (!dans_arbre() || !peut_traiter()) ++fautes;
  }
};

enum class Action { ajouter, retirer, liberer, deplacer, changer_mode };
enum class Rappel { traiter, pret, entree_arbre, sortie_arbre, signal, minuterie, routine };

const char* nom_action(Action a) {
  const char* n[] = {"ajouter", "retirer", "liberer", "deplacer", "changer_mode"};
  return n[int(a)];
}
const char* nom_rappel(Rappel r) {
  const char* n[] = {"traiter", "pret", "entree_arbre", "sortie_arbre", "signal", "minuterie", "routine"};
  return n[int(r)];
}

// Scène commune : « monde » porte « z », l'acteur « a » puis « b » et « c » ; « ailleurs » reçoit les
// déplacements. Tous les noeuds créés sont suivis pour vérifier l'arbre après coup.
struct Scene {
  std::vector<Lien<Compteur>> tous;
  Lien<Noeud> ailleurs;
  template <class T, class... A>
  T* suivre(Noeud* parent, A&&... args) {
    T* n = parent->creer<T>(std::forward<A>(args)...);
    tous.emplace_back(n);
    return n;
  }
};

struct Acteur : Compteur {
  Scene* scene;
  Rappel quand;
  Action quoi;
  bool fait = false;
  Signal<> sig;
  Acteur(Scene* s, Rappel r, Action a) : Compteur("a"), scene(s), quand(r), quoi(a) {}

  void agir() {
    if (fait) return;
    fait = true;
    Noeud* monde = parent();
    Noeud* b = monde ? monde->trouver("b") : nullptr;
    Noeud* z = monde ? monde->trouver("z") : nullptr;
    switch (quoi) {
      case Action::ajouter:
        // Un enfant pour soi et un frère (une épave laissée derrière).
        scene->suivre<Compteur>(this, "enfant");
        if (monde) scene->suivre<Compteur>(monde, "epave");
        break;
      case Action::retirer:
        // Le frère d'avant : les suivants ne doivent pas être sautés.
        if (z) monde->retirer_enfant(z).reset();
        break;
      case Action::liberer:
        if (b) b->liberer();
        liberer();
        break;
      case Action::deplacer:
        if (Noeud* x = scene->ailleurs.get()) deplacer_vers(x);
        break;
      case Action::changer_mode:
        if (b) b->regler_mode(ModeTraitement::desactive);
        regler_mode(ModeTraitement::desactive);
        break;
    }
  }
  void entree_arbre() override {
    Compteur::entree_arbre();
    if (quand == Rappel::entree_arbre) agir();
  }
  void pret() override {
    Compteur::pret();
    if (quand == Rappel::pret) agir();
  }
  void sortie_arbre() override {
    Compteur::sortie_arbre();
    if (quand == Rappel::sortie_arbre) agir();
  }
  void traiter(double d) override {
    Compteur::traiter(d);
    if (quand == Rappel::traiter) agir();
    if (quand == Rappel::signal) sig.emettre();
  }
};

// L'arbre est cohérent : tout noeud atteint depuis la racine s'y sait, tout noeud suivi hors de
// l'arbre ne s'y croit pas, chacun est entré une fois de plus qu'il n'est sorti s'il y est, et prêt
// une fois ; aucun traitement hors de l'arbre ou désactivé.
void verifier(Arbre& arbre, Scene& s, const std::string& cas) {
  std::vector<Noeud*> atteints;
  std::vector<Noeud*> pile{&arbre.racine()};
  while (!pile.empty()) {
    Noeud* n = pile.back();
    pile.pop_back();
    atteints.push_back(n);
    EXPECT_EQ(n->arbre(), &arbre) << cas << " " << n->chemin();
    for (auto& e : n->enfants()) {
      EXPECT_EQ(e->parent(), n) << cas;
      pile.push_back(e.get());
    }
  }
  for (auto& l : s.tous) {
    Compteur* c = l.get();
    if (!c) continue;
    const bool dedans = std::find(atteints.begin(), atteints.end(), c) != atteints.end();
    EXPECT_EQ(c->dans_arbre(), dedans) << cas << " " << c->nom();
    EXPECT_EQ(c->entrees - c->sorties, dedans ? 1 : 0) << cas << " " << c->nom();
    EXPECT_LE(c->prets, 1) << cas << " " << c->nom();
    if (dedans) {
      EXPECT_EQ(c->prets, 1) << cas << " " << c->nom();
    }
    EXPECT_EQ(c->fautes, 0) << cas << " " << c->nom();
  }
}

}  // namespace

TEST(Vies, ArbreChangeDepuisChaqueRappel) {
  const Action actions[] = {Action::ajouter, Action::retirer, Action::liberer, Action::deplacer,
                            Action::changer_mode};
  const Rappel rappels[] = {Rappel::traiter,      Rappel::pret,   Rappel::entree_arbre, Rappel::sortie_arbre,
                            Rappel::signal,       Rappel::minuterie, Rappel::routine};
  for (Rappel r : rappels)
    for (Action act : actions) {
      const std::string cas = std::string(nom_rappel(r)) + " × " + nom_action(act);
      Arbre arbre;
      Scene s;
      s.ailleurs = arbre.racine().creer<Noeud>("ailleurs");
      // Le monde est bâti hors de l'arbre puis entre d'un bloc : pret et entree_arbre de « a » ont lieu
      // pendant l'entrée de ses frères.
      auto monde = std::make_unique<Noeud>("monde");
      s.suivre<Compteur>(monde.get(), "z");
      auto* a = monde->creer<Acteur>(&s, r, act);
      s.tous.emplace_back(a);
      s.suivre<Compteur>(monde.get(), "b");
      s.suivre<Compteur>(monde.get(), "c");
      // Un abonné au signal émis pendant le traitement de « a ».
      auto* ecoute = s.suivre<Compteur>(&arbre.racine(), "ecoute");
      if (r == Rappel::signal) a->sig.connecter(ecoute, [a] { a->agir(); });
      Noeud* m = arbre.racine().ajouter(std::move(monde));
      if (r == Rappel::minuterie) arbre.apres(0.05, a, [a] { a->agir(); });
      if (r == Rappel::routine)
        a->lancer([](Acteur* x) -> Tache<> {
          co_await image_suivante();
          x->agir();
        }(a));
      arbre.executer_images(3, 0.1);
      // La sortie : le monde entier quitte l'arbre (les rappels de sortie courent pendant qu'il part),
      // puis y revient.
      if (Lien<Noeud> lm = m; lm && m->parent()) {
        auto tenu = m->parent()->retirer_enfant(m);
        verifier(arbre, s, cas + " (sorti)");
        arbre.racine().ajouter(std::move(tenu));
      }
      arbre.executer_images(2, 0.1);
      verifier(arbre, s, cas);
    }
}

// --- Mort d'un noeud avant ses destructeurs ---

namespace {
struct Parent : Noeud {
  std::shared_ptr<std::vector<std::string>> trace;
  Signal<>* sig = nullptr;
  explicit Parent(std::shared_ptr<std::vector<std::string>> t) : Noeud("parent"), trace(std::move(t)) {}
  ~Parent() override { trace->push_back("~Parent"); }
};
struct Enfant : Noeud {
  Lien<Parent> parent_lien;
  Signal<>* sig = nullptr;
  std::shared_ptr<std::vector<std::string>> trace;
  ~Enfant() override {
    trace->push_back(parent_lien.valide() ? "enfant: parent vivant" : "enfant: parent mort");
    if (sig) sig->emettre();  // le parent y est abonné
  }
};
// Garde posée dans une routine : son destructeur court quand la routine finit.
struct Garde {
  std::shared_ptr<std::vector<std::string>> trace;
  Lien<Noeud> n;
  ~Garde() {
    if (trace) trace->push_back(n.valide() ? "routine: noeud vivant" : "routine: noeud mort");
  }
};
}  // namespace

TEST(Vies, UnNoeudEstMortAvantLeCorpsDeSesDestructeurs) {
  auto trace = std::make_shared<std::vector<std::string>>();
  Arbre arbre;
  Signal<> sig;
  auto* p = arbre.racine().creer<Parent>(trace);
  sig.connecter(p, [trace] { trace->push_back("abonnement du parent appelé"); });
  auto* e = p->creer<Enfant>();
  e->parent_lien = p;
  e->sig = &sig;
  e->trace = trace;
  p->lancer([](std::shared_ptr<std::vector<std::string>> t, Noeud* n) -> Tache<> {
    Garde g{t, n};
    co_await attendre_reel(100.0);
  }(trace, p));
  p->liberer();
  arbre.image(0.1);
  // La routine et l'enfant finissent avant ~Parent, et le lisent déjà mort ; son abonnement aussi.
  EXPECT_EQ(*trace, (std::vector<std::string>{"routine: noeud mort", "enfant: parent mort", "~Parent"}));
}

// --- Sous-routines et hôtes ---

namespace {
struct Cible : Noeud {
  std::vector<std::string>* trace;
  std::string etat = "prete";
  Cible(std::vector<std::string>* t) : Noeud("cible"), trace(t) {}
  Tache<int> compter(int n) {
    co_await image_suivante();
    co_await image_suivante();
    trace->push_back("cible continue : " + etat);  // lit le noeud : il doit vivre
    co_return n;
  }
};
}  // namespace

TEST(Vies, UneSousRoutineMeurtAvecLeNoeudSurLequelElleTourne) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* a = arbre.racine().creer<Noeud>("a");
  auto* b = arbre.racine().creer<Cible>(&t);
  a->lancer([](Cible* c, std::vector<std::string>& t) -> Tache<> {
    int r = co_await c->compter(7);
    t.push_back("a reprend avec " + std::to_string(r));
    co_await image_suivante();
    t.push_back("a finit");
  }(b, t));
  // Une routine de « a » qui tourne entièrement sur « b ».
  a->lancer(b->compter(9));
  EXPECT_EQ(a->nombre_routines(), 2u);
  arbre.image(0.1);
  b->liberer();
  arbre.executer_images(4, 0.1);
  // La sous-routine ne reprend pas sur le noeud libéré ; l'appelant reprend avec la valeur par défaut.
  EXPECT_EQ(t, (std::vector<std::string>{"a reprend avec 0", "a finit"}));
  EXPECT_EQ(a->nombre_routines(), 0u);

  // Sans libération, le résultat arrive normalement.
  t.clear();
  auto* b2 = arbre.racine().creer<Cible>(&t);
  a->lancer([](Cible* c, std::vector<std::string>& t) -> Tache<> {
    t.push_back("a reprend avec " + std::to_string(co_await c->compter(5)));
  }(b2, t));
  arbre.executer_images(4, 0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"cible continue : prete", "a reprend avec 5"}));
}

TEST(Vies, LancerUnAppelableGardeSesCapturesEnVie) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* n = arbre.racine().creer<Noeud>("n");
  {
    std::string texte = "capturé";
    n->lancer([texte, &t](FermetureTenue) -> Tache<> {
      co_await image_suivante();
      t.push_back(texte);
      co_await image_suivante();
      t.push_back(texte + " encore");
    });
  }  // le lambda temporaire est détruit ici ; sa copie tenue par la routine vit
  arbre.executer_images(3, 0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"capturé", "capturé encore"}));
  EXPECT_EQ(n->nombre_routines(), 0u);
}

// --- Gel sous un noeud désactivé ou hors de l'arbre ---

TEST(Vies, AttentesFigeesSousUnNoeudDesactiveOuHorsDeLArbre) {
  enum class Genre { image, signal, futur, reel };
  enum class Gel { desactive, parent_desactive, hors_arbre };
  for (Genre g : {Genre::image, Genre::signal, Genre::futur, Genre::reel})
    for (Gel gel : {Gel::desactive, Gel::parent_desactive, Gel::hors_arbre}) {
      const std::string cas = std::to_string(int(g)) + "/" + std::to_string(int(gel));
      Arbre arbre;
      Signal<int> sig;
      Futur<int> fut;
      bool repris = false;
      auto* p = arbre.racine().creer<Noeud>("p");
      auto* n = p->creer<Noeud>("n");
      n->lancer([](Genre g, Signal<int>& s, Futur<int> f, bool& repris) -> Tache<> {
        if (g == Genre::image) co_await image_suivante();
        if (g == Genre::signal) co_await attendre_signal(s);
        if (g == Genre::futur) co_await f;
        if (g == Genre::reel) co_await attendre_reel(0.1);
        repris = true;
      }(g, sig, fut, repris));
      std::unique_ptr<Noeud> tenu;
      if (gel == Gel::desactive) n->regler_mode(ModeTraitement::desactive);
      if (gel == Gel::parent_desactive) p->regler_mode(ModeTraitement::desactive);
      if (gel == Gel::hors_arbre) tenu = p->retirer_enfant(n);
      sig.emettre(1);
      fut.definir(2);
      arbre.executer_images(5, 0.1);
      EXPECT_FALSE(repris) << cas;
      // Dégel : la routine reprend (le signal reçu pendant le gel compte).
      n->regler_mode(ModeTraitement::herite);
      p->regler_mode(ModeTraitement::herite);
      if (tenu) p->ajouter(std::move(tenu));
      arbre.executer_images(2, 0.1);
      EXPECT_TRUE(repris) << cas;
    }
}

// --- Le temps suit le mode de son propriétaire ---

TEST(Vies, MinuteriesAnimationsEtAttentesSuiventLeModeDeLeurProprietaire) {
  enum class Genre { minuterie, animation, attente_jeu, attente_reel };
  struct Cas {
    ModeTraitement mode;
    EnPause pause;
    bool tourne;  // pendant la pause du jeu
  };
  const Cas cas[] = {
      {ModeTraitement::toujours, EnPause::selon_mode, true},   // menu de pause, robot, interface
      {ModeTraitement::pausable, EnPause::selon_mode, false},  // une unité
      {ModeTraitement::herite, EnPause::selon_mode, false},
      {ModeTraitement::pausable, EnPause::tourne, true},
      {ModeTraitement::toujours, EnPause::s_arrete, false},
  };
  for (Genre g : {Genre::minuterie, Genre::animation, Genre::attente_jeu, Genre::attente_reel})
    for (const Cas& c : cas) {
      Arbre arbre;
      auto* n = arbre.racine().creer<Noeud>("n");
      n->regler_mode(c.mode);
      arbre.regler_pause(true);
      bool fini = false;
      switch (g) {
        case Genre::minuterie: arbre.apres(0.2, n, [&] { fini = true; }, OptionsTemps::jeu().en_pause(c.pause)); break;
        case Genre::animation: {
          PoigneeAnimation a = arbre.animer(n);
          a->valeur([](double) {}, 0, 1, 0.2).rappel([&] { fini = true; });
          if (c.pause != EnPause::selon_mode) a->pendant_pause(c.pause == EnPause::tourne);
          break;
        }
        case Genre::attente_jeu:
        case Genre::attente_reel:
          n->lancer([](bool jeu, EnPause p, bool& fini) -> Tache<> {
            if (jeu)
              co_await attendre_jeu(0.2, p);
            else
              co_await attendre_reel(0.2, p);
            fini = true;
          }(g == Genre::attente_jeu, c.pause, fini));
          break;
      }
      arbre.executer_images(5, 0.1);
      EXPECT_EQ(fini, c.tourne) << int(g) << " mode " << int(c.mode) << " pause " << int(c.pause);
      arbre.regler_pause(false);
      arbre.executer_images(5, 0.1);
      EXPECT_TRUE(fini) << int(g) << " mode " << int(c.mode);
    }
}

// --- Poignées, signaux, futurs, libération ---

TEST(Vies, PoigneesDeMinuterieEtDAnimationSuresApresLaFin) {
  Arbre arbre;
  int appels = 0;
  PoigneeMinuterie m = arbre.apres(0.1, nullptr, [&] { ++appels; });
  PoigneeAnimation a = arbre.animer();
  a->intervalle(0.1);
  PoigneeMinuterie annulee = arbre.apres(0.1, nullptr, [&] { appels += 100; });
  annulee.arreter();
  EXPECT_TRUE(m.active());
  arbre.executer_images(4, 0.1);
  EXPECT_EQ(appels, 1);
  // Finies et libérées : les poignées se lisent nulles, les arrêter ne fait rien.
  EXPECT_FALSE(m.active());
  EXPECT_FALSE(a.active());
  EXPECT_EQ(m.get(), nullptr);
  EXPECT_EQ(a.get(), nullptr);
  m.arreter();
  a.arreter();
  annulee.arreter();
  EXPECT_EQ(arbre.nombre_minuteries(), 0u);
  EXPECT_EQ(arbre.nombre_animations(), 0u);
}

TEST(Vies, EtapeDAnimationQuiAjouteDesEtapes) {
  Arbre arbre;
  std::vector<double> vus;
  PoigneeAnimation a = arbre.animer();
  Animation* anim = a.get();
  // Le pas de la première étape en ajoute beaucoup d'autres (la liste grandit sous la boucle).
  bool ajoute = false;
  anim->valeur(
      [&, anim](double v) {
        if (!ajoute) {
          ajoute = true;
          for (int i = 0; i < 64; ++i) anim->rappel([&vus, i] { vus.push_back(i); });
        }
        vus.push_back(v);
      },
      0.0, 1.0, 0.1);
  anim->rappel([&, anim] {
    for (int i = 0; i < 64; ++i) anim->valeur([&vus](double v) { vus.push_back(100 + v); }, 0, 1, 0.0);
  });
  arbre.executer_images(6, 0.1);
  EXPECT_FALSE(a.active());
  EXPECT_GE(vus.size(), 1u + 64u + 64u);
  EXPECT_DOUBLE_EQ(vus.back(), 101.0);
}

TEST(Vies, AttenteDeSignalSansAbonnementOublieEtFuturAttenduDeuxFois) {
  Arbre arbre;
  Signal<> service;  // un signal qui vit toute la partie
  for (int i = 0; i < 50; ++i) {
    auto* n = arbre.racine().creer<Noeud>("n");
    n->lancer([](Signal<>& s) -> Tache<> { co_await attendre_signal(s); }(service));
    n->liberer();
    arbre.image(0.1);
  }
  EXPECT_EQ(service.nombre_abonnes(), 0u);

  Futur<int> f;
  std::vector<int> recus;
  for (int k = 0; k < 2; ++k)
    arbre.lancer([](Futur<int> f, std::vector<int>& r, int k) -> Tache<> { r.push_back(k * 10 + co_await f); }(f, recus, k));
  arbre.image(0.1);
  f.definir(3);
  arbre.executer_images(2, 0.1);
  EXPECT_EQ(recus, (std::vector<int>{3, 13}));
}

TEST(Vies, LibererAvantLeRattachementNeBloquePasLesSuivants) {
  Arbre arbre;
  // Rattaché dans la même image : libéré à sa fin.
  auto n1 = std::make_unique<Noeud>("n1");
  n1->liberer();
  Lien<Noeud> l1 = arbre.racine().ajouter(std::move(n1));
  arbre.image(0.1);
  EXPECT_FALSE(l1.valide());
  // Pas rattaché avant la fin de l'image : la demande tombe, la suivante compte.
  auto n2 = std::make_unique<Noeud>("n2");
  Noeud* p2 = n2.get();
  p2->liberer();
  arbre.image(0.1);
  Lien<Noeud> l2 = arbre.racine().ajouter(std::move(n2));
  arbre.image(0.1);
  EXPECT_TRUE(l2.valide());
  p2->liberer();
  arbre.image(0.1);
  EXPECT_FALSE(l2.valide());
}

TEST(Vies, ArbreCourantQuelQueSoitLOrdreDesDestructions) {
  auto c = std::make_unique<Arbre>();
  auto a = std::make_unique<Arbre>();
  auto b = std::make_unique<Arbre>();
  EXPECT_EQ(Arbre::courant(), b.get());
  a.reset();  // pas dans l'ordre inverse de création
  EXPECT_EQ(Arbre::courant(), b.get());
  b.reset();
  EXPECT_EQ(Arbre::courant(), c.get());
  c.reset();
  EXPECT_EQ(Arbre::courant(), nullptr);
}

TEST(Vies, LArbrePossedeSonGestionnaireDInterface) {
  struct Source : SourceDessin2D {
    void remplir(ListeDessin2D&, glm::ivec2) override {}
  } source;
  Arbre arbre;
  arbre.regler_source_2d(&source);
  auto* c = arbre.racine().creer<Controle>();
  c->regler_mode_focus(ModeFocus::tout);
  c->prendre_focus();
  GestionnaireUi& g = GestionnaireUi::de(arbre);
  // Un autre source 2D reste en place, le focus n'est pas remis à zéro par les appels suivants.
  EXPECT_EQ(arbre.source_2d(), &source);
  EXPECT_EQ(arbre.routeur_ui(), &g);
  EXPECT_EQ(&GestionnaireUi::de(arbre), &g);
  EXPECT_EQ(g.focus(), c);
  EXPECT_EQ(arbre.extension<GestionnaireUi>(), &g);
  // Un autre arbre a le sien.
  Arbre autre;
  EXPECT_NE(&GestionnaireUi::de(autre), &g);
  EXPECT_EQ(autre.source_2d(), &GestionnaireUi::de(autre));
}

// --- Coût de l'image : modes en cache, entrée aux seuls noeuds qui l'écoutent ---

TEST(Vies, UnNoeudDesactiveEnCoursDImageSArreteAussitot) {
  struct Ecoute : Noeud {
    std::vector<std::string>* t;
    Noeud* a_couper = nullptr;
    Ecoute(std::string n, std::vector<std::string>* t) : Noeud(std::move(n)), t(t) {}
    void entree_non_traitee(Evenement&) override {
      t->push_back(nom());
      if (a_couper) a_couper->regler_mode(ModeTraitement::desactive);
    }
    void traiter(double) override { t->push_back("traiter:" + nom()); }
  };
  std::vector<std::string> t;
  Arbre arbre;
  auto* groupe = arbre.racine().creer<Noeud>("groupe");
  auto* x = groupe->creer<Ecoute>("x", &t);
  arbre.racine().creer<Noeud>("inerte");  // ni traitement ni entrée : hors des listes
  auto* y = arbre.racine().creer<Ecoute>("y", &t);
  arbre.image(0.1);
  t.clear();
  // « y » reçoit le premier (ordre inverse) et désactive le groupe de « x » : « x » ne reçoit ni cet
  // événement, ni le suivant, ni son traitement de cette image.
  y->a_couper = groupe;
  arbre.injecter(Evenement::clavier(touche::Z, true));
  arbre.injecter(Evenement::clavier(touche::Z, false));
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"y", "y", "traiter:y"}));
  // Réactivé : tout reprend, mode hérité relu.
  y->a_couper = nullptr;
  groupe->regler_mode(ModeTraitement::herite);
  arbre.regler_pause(true);
  x->regler_mode(ModeTraitement::toujours);
  t.clear();
  arbre.injecter(Evenement::clavier(touche::Z, true));
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"x", "traiter:x"}));
  (void)x;
}

TEST(Vies, UneSousRoutineFinieNeReprendPasSonAppelantALaMortDeSonHote) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* a = arbre.racine().creer<Noeud>("a");
  auto* b = arbre.racine().creer<Cible>(&t);
  // La tâche attendue reste tenue après l'attente ; l'appelant attend ensuite autre chose.
  a->lancer([](Cible* c, std::vector<std::string>& t) -> Tache<> {
    Tache<int> tenue = c->compter(3);
    const int r = co_await tenue;
    t.push_back("rendu " + std::to_string(r));
    co_await attendre_reel(0.5);
    t.push_back("a finit");
  }(b, t));
  arbre.executer_images(3, 0.1);
  b->liberer();
  arbre.executer_images(2, 0.1);
  // La mort de « b » ne réveille pas « a » au milieu de son attente.
  EXPECT_EQ(t, (std::vector<std::string>{"cible continue : prete", "rendu 3"}));
  arbre.executer_images(8, 0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"cible continue : prete", "rendu 3", "a finit"}));
}

// --- Conditions attendues ---

namespace {
// Condition relue à chaque image jusqu'à ce qu'elle tienne, comme une attente bornée d'un état.
Tache<bool> attendre_que(Condition c, int images) {
  for (int i = 0; i < images; ++i) {
    if (c()) co_return true;
    co_await image_suivante();
  }
  co_return c();
}
}  // namespace

TEST(Vies, UneConditionAttendueRendSesLiensAuBlocDeVieUneSeuleFois) {
  Arbre arbre;
  auto* n = arbre.racine().creer<Noeud>("n");
  auto* cible = arbre.racine().creer<Noeud>("cible");
  // Comme la liste des unités d'une bataille : un autre détenteur du même bloc de vie, à côté des
  // listes de traitement de l'arbre, faites à la première image.
  std::vector<Lien<Noeud>> tenus{Lien<Noeud>(cible)};
  arbre.executer_images(1, 0.1);
  const long avant = cible->bloc_vie().use_count();
  std::vector<bool> rendus;
  std::vector<long> comptes;
  n->lancer([](Noeud* c, std::vector<bool>& r, std::vector<long>& comptes) -> Tache<> {
    Lien<Noeud> l = c;
    int appels = 0;
    // La fermeture qui capture le lien par valeur est nommée, donc copiée dans la condition.
    const auto vivante = [l, &appels] { return l && ++appels >= 3; };
    r.push_back(co_await attendre_que(vivante, 10));
    comptes.push_back(c->bloc_vie().use_count());
    // Temporaires sans rien à détruire : par référence, un pointeur, un nombre.
    r.push_back(co_await attendre_que([&l] { return l.valide(); }, 10));
    r.push_back(co_await attendre_que([c, seuil = 2] { return c->vivant() && seuil > 1; }, 10));
    comptes.push_back(c->bloc_vie().use_count());
  }(cible, rendus, comptes));
  arbre.executer_images(12, 0.1);
  EXPECT_EQ(rendus, (std::vector<bool>{true, true, true}));
  // Pendant la routine : le lien local et celui de la fermeture nommée ; la copie faite pour la
  // condition est déjà rendue à la fin de son attente.
  EXPECT_EQ(comptes, (std::vector<long>{avant + 2, avant + 2}));
  EXPECT_EQ(cible->bloc_vie().use_count(), avant);
  // Libérée, la cible se lit morte par le lien qui survit, sans lire un bloc déjà rendu.
  cible->liberer();
  arbre.executer_images(1, 0.1);
  EXPECT_FALSE(tenus[0].valide());
}
