// Arbre et boucle d'images : ordre, modes de traitement, pause, écrans, libérations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"

using namespace moteur;

namespace {
// Noeud qui note ses rappels dans un journal partagé.
struct Temoin : Noeud {
  std::vector<std::string>* trace;
  double total = 0.0;
  Temoin(std::string nom, std::vector<std::string>* t) : Noeud(std::move(nom)), trace(t) {}
  void pret() override { trace->push_back("pret:" + nom()); }
  void traiter(double d) override {
    total += d;
    trace->push_back(nom());
  }
  void sortie_arbre() override { trace->push_back("sortie:" + nom()); }
  void notification(Notification n) override {
    if (n == Notification::fermeture_demandee) trace->push_back("fermeture:" + nom());
  }
};
}  // namespace

TEST(Arbre, OrdreDeTraitementPretEtDelta) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* a = arbre.racine().creer<Temoin>("a", &t);
  a->creer<Temoin>("a1", &t);
  a->creer<Temoin>("a2", &t);
  arbre.racine().creer<Temoin>("b", &t);
  // pret : les enfants avant le parent.
  EXPECT_EQ(t, (std::vector<std::string>{"pret:a", "pret:a1", "pret:a2", "pret:b"}));
  t.clear();
  arbre.regler_echelle_temps(2.0);
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "a1", "a2", "b"}));
  EXPECT_DOUBLE_EQ(a->total, 0.2);
  EXPECT_DOUBLE_EQ(arbre.delta_reel(), 0.1);
  EXPECT_EQ(arbre.images(), 1u);
}

TEST(Arbre, PretApresLesEnfantsQuandLeSousArbreEntreEnBloc) {
  std::vector<std::string> t;
  Arbre arbre;
  auto p = std::make_unique<Temoin>("p", &t);
  p->creer<Temoin>("e", &t);
  EXPECT_TRUE(t.empty());  // hors de l'arbre : rien n'est prêt
  arbre.racine().ajouter(std::move(p));
  EXPECT_EQ(t, (std::vector<std::string>{"pret:e", "pret:p"}));
}

// L'ordre des listes de traitement, de pas et d'entrée après des ajouts, retraits, déplacements et
// désactivations mêlés entre les images : toujours l'ordre préfixe de l'arbre (l'entrée à rebours),
// chaque noeud une seule fois, que les listes soient complétées sur place ou refaites en entier.
namespace {
struct Trace : Noeud {
  std::vector<std::string>* t;
  std::vector<std::string>* p;
  std::vector<std::string>* e;
  Trace(std::string nom, std::vector<std::string>* t_, std::vector<std::string>* p_, std::vector<std::string>* e_)
      : Noeud(std::move(nom)), t(t_), p(p_), e(e_) {}
  void traiter(double) override { t->push_back(nom()); }
  void tic(double) override { p->push_back(nom()); }
  void entree_non_traitee(Evenement&) override { e->push_back(nom()); }
};

void prefixe(const Noeud& n, std::vector<std::string>& o) {
  if (n.mode() == ModeTraitement::desactive) return;
  if (dynamic_cast<const Trace*>(&n)) o.push_back(n.nom());
  for (const auto& e : n.enfants()) prefixe(*e, o);
}

void tous(Noeud& n, std::vector<Noeud*>& o) {
  for (const auto& e : n.enfants()) {
    o.push_back(e.get());
    tous(*e, o);
  }
}
}  // namespace

TEST(Arbre, OrdreDesListesApresAjoutsEtRetraitsMeles) {
  std::vector<std::string> t, p, e;
  Arbre arbre;
  std::uint32_t graine = 12345;
  auto tirer = [&](std::uint32_t n) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % n;
  };
  int suivant = 0;
  auto neuf = [&]() { return std::make_unique<Trace>("n" + std::to_string(suivant++), &t, &p, &e); };
  // Un indice au hasard parmi les enfants : au début, au milieu ou à la fin.
  auto indice = [&](Noeud* parent) {
    const int n = static_cast<int>(parent->nombre_enfants());
    const std::uint32_t k = tirer(3);
    return k == 0 ? 0 : k == 1 ? (n > 0 ? static_cast<int>(tirer(static_cast<std::uint32_t>(n))) : 0) : -1;
  };
  for (int i = 0; i < 6; ++i) arbre.racine().ajouter(neuf())->ajouter(neuf());
  for (int tour = 0; tour < 400; ++tour) {
    // Un tour sur vingt ajoute assez de noeuds d'un coup pour que les listes soient refaites en entier.
    const int operations = tour % 20 == 19 ? 90 : 1 + static_cast<int>(tirer(6));
    Noeud* ajoute = nullptr;
    for (int k = 0; k < operations; ++k) {
      std::vector<Noeud*> noeuds{&arbre.racine()};
      tous(arbre.racine(), noeuds);
      Noeud* n = noeuds[tirer(static_cast<std::uint32_t>(noeuds.size()))];
      const std::uint32_t quoi = tour % 20 == 19 ? 0 : tirer(9);
      if (quoi == 0 || n == &arbre.racine()) {
        ajoute = n->ajouter(neuf(), indice(n));
      } else if (quoi == 1) {
        // Un sous-arbre qui entre en bloc.
        auto s = neuf();
        s->ajouter(neuf())->ajouter(neuf());
        s->ajouter(neuf());
        ajoute = n->ajouter(std::move(s), indice(n));
      } else if (quoi == 2 && ajoute && ajoute->dans_arbre()) {
        // Sous un noeud entré pendant le même tour.
        ajoute->ajouter(neuf(), indice(ajoute));
      } else if (quoi == 3) {
        n->parent()->retirer_enfant(n).reset();
      } else if (quoi == 4) {
        // Sorti puis remis à la même place.
        Noeud* parent = n->parent();
        const int i = n->indice();
        parent->ajouter_enfant(parent->retirer_enfant(n), i);
      } else if (quoi == 5) {
        Noeud* cible = noeuds[tirer(static_cast<std::uint32_t>(noeuds.size()))];
        n->deplacer_vers(cible, indice(cible));
      } else if (quoi == 6) {
        n->parent()->deplacer_enfant(n, indice(n->parent()));
      } else if (quoi == 7) {
        n->regler_mode(n->mode() == ModeTraitement::desactive ? ModeTraitement::herite : ModeTraitement::desactive);
      } else {
        ajoute = n->ajouter(neuf(), indice(n));
      }
    }
    std::vector<std::string> attendu;
    prefixe(arbre.racine(), attendu);
    t.clear();
    p.clear();
    e.clear();
    arbre.injecter(Evenement::mouvement({1.0f, 1.0f}, {1.0f, 0.0f}, 0));
    arbre.image(Arbre::PAS_TIC);
    ASSERT_EQ(t, attendu) << "tour " << tour;
    ASSERT_EQ(p, attendu) << "tour " << tour;
    ASSERT_EQ(e, std::vector<std::string>(attendu.rbegin(), attendu.rend())) << "tour " << tour;
  }
}

TEST(Arbre, ModesDeTraitementEtPause) {
  struct Cas {
    ModeTraitement parent, enfant;
    bool pause;
    bool parent_tourne, enfant_tourne;
  };
  const Cas cas[] = {
      {ModeTraitement::herite, ModeTraitement::herite, false, true, true},
      {ModeTraitement::herite, ModeTraitement::herite, true, false, false},
      {ModeTraitement::pausable, ModeTraitement::toujours, true, false, true},
      {ModeTraitement::toujours, ModeTraitement::herite, true, true, true},
      {ModeTraitement::toujours, ModeTraitement::pausable, true, true, false},
      // Un sous-arbre désactivé ne fait rien tourner, pas même ses enfants « toujours ».
      {ModeTraitement::desactive, ModeTraitement::toujours, false, false, false},
      {ModeTraitement::desactive, ModeTraitement::toujours, true, false, false},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> t;
    Arbre arbre;
    auto* p = arbre.racine().creer<Temoin>("p", &t);
    auto* e = p->creer<Temoin>("e", &t);
    p->regler_mode(c.parent);
    e->regler_mode(c.enfant);
    arbre.regler_pause(c.pause);
    arbre.image(0.5);
    EXPECT_EQ(p->total > 0, c.parent_tourne) << int(c.parent) << " " << int(c.enfant) << " " << c.pause;
    EXPECT_EQ(e->total > 0, c.enfant_tourne) << int(c.parent) << " " << int(c.enfant) << " " << c.pause;
  }
}

TEST(Arbre, RechercheCheminEtDeplacement) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* a = arbre.racine().creer<Temoin>("a", &t);
  auto* b = a->creer<Temoin>("b", &t);
  auto* c = b->creer<Temoin>("c", &t);
  auto* autre = arbre.racine().creer<Noeud>("autre");
  EXPECT_EQ(a->noeud("b/c"), c);
  EXPECT_EQ(c->noeud("../../b"), b);
  EXPECT_EQ(c->noeud("/racine"), nullptr);  // le chemin absolu part de la racine, pas de son nom
  EXPECT_EQ(c->noeud("/a/b"), b);
  EXPECT_EQ(arbre.racine().trouver_descendant("c"), c);
  EXPECT_EQ(arbre.service("autre"), autre);
  // Par type : le premier enfant de la racine qui en est un, classe dérivée comprise, quel que soit son nom ;
  // jamais un descendant plus bas.
  struct Profond : Noeud {
    Profond() : Noeud("autre") {}
  };
  b->creer<Profond>();
  EXPECT_EQ(arbre.service<Temoin>(), a);
  EXPECT_EQ(arbre.service<Noeud>(), a);
  EXPECT_EQ(arbre.service<Profond>(), nullptr);
  // Un frère du même nom reçoit un suffixe.
  auto* double_ = a->creer<Noeud>("b");
  EXPECT_EQ(double_->nom(), "b2");
  EXPECT_EQ(a->creer<Noeud>("b")->nom(), "b3");
  // Renommer garde la recherche par nom juste ; le nom libéré se reprend.
  double_->regler_nom("bis");
  EXPECT_EQ(a->trouver("bis"), double_);
  EXPECT_EQ(a->trouver("b2"), nullptr);
  EXPECT_EQ(a->creer<Noeud>("b2")->nom(), "b2");
  a->retirer_enfant(a->trouver("b3")).reset();
  EXPECT_EQ(a->trouver("b3"), nullptr);
  // Déplacement : même nom, nouveau parent, toujours dans l'arbre.
  c->deplacer_vers(autre);
  EXPECT_EQ(c->parent(), autre);
  EXPECT_EQ(autre->trouver("c"), c);
  EXPECT_TRUE(c->dans_arbre());
  // On ne déplace pas un noeud sous son propre descendant.
  a->deplacer_vers(b);
  EXPECT_EQ(a->parent(), &arbre.racine());
  // Ordre de traitement mis à jour après le déplacement.
  t.clear();
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Arbre, LiberationEnFinDImageEtLiensFaibles) {
  std::vector<std::string> t;
  Arbre arbre;
  struct SeLibere : Temoin {
    using Temoin::Temoin;
    void traiter(double d) override {
      Temoin::traiter(d);
      liberer();
    }
  };
  auto* x = arbre.racine().creer<SeLibere>("x", &t);
  auto* y = arbre.racine().creer<Temoin>("y", &t);
  Lien<Noeud> lx = x, ly = y;
  t.clear();
  arbre.image(0.1);
  // x a demandé sa libération : y tourne quand même, x est libéré à la fin de l'image.
  EXPECT_EQ(t, (std::vector<std::string>{"x", "y", "sortie:x"}));
  EXPECT_FALSE(lx.valide());
  EXPECT_EQ(lx.get(), nullptr);
  EXPECT_TRUE(ly.valide());
  // Un parent libéré emporte ses enfants.
  auto* z = y->creer<Noeud>("z");
  Lien<Noeud> lz = z;
  y->liberer();
  EXPECT_TRUE(lz.valide());
  arbre.image(0.1);
  EXPECT_FALSE(lz.valide());
  EXPECT_FALSE(ly.valide());
}

TEST(Arbre, AppelsDifferesEnFinDImage) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* a = arbre.racine().creer<Temoin>("a", &t);
  auto* b = arbre.racine().creer<Noeud>("b");
  a->differer([&] { t.push_back("differe-a"); });
  b->differer([&] { t.push_back("differe-b"); });
  b->liberer();  // libéré en fin d'image, après les appels différés : le sien a lieu
  arbre.differer([&] {
    t.push_back("differe-arbre");
    arbre.differer([&] { t.push_back("image-suivante"); });
  });
  t.clear();
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "differe-a", "differe-b", "differe-arbre"}));
  // Un appel lié à un noeud déjà détruit n'est pas fait.
  auto* c = arbre.racine().creer<Noeud>("c");
  c->differer([&] { t.push_back("jamais"); });
  arbre.racine().retirer_enfant(c).reset();
  t.clear();
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "image-suivante"}));
}

TEST(Arbre, EcransRegistreServicesEtEcranSuspendu) {
  std::vector<std::string> t;
  Arbre arbre;
  arbre.racine().creer<Temoin>("Campagne", &t);
  arbre.enregistrer_ecran("base_arriere", [&] { return std::make_unique<Temoin>("base_arriere", &t); });
  arbre.enregistrer_ecran("principal", [&] { return std::make_unique<Temoin>("principal", &t); });
  EXPECT_FALSE(arbre.changer_ecran("inconnu"));
  ASSERT_TRUE(arbre.changer_ecran("base_arriere"));
  EXPECT_EQ(arbre.ecran_courant(), nullptr);  // le changement a lieu en fin d'image
  arbre.image(0.1);
  ASSERT_NE(arbre.ecran_courant(), nullptr);
  EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
  const auto id_base = arbre.id_ecran_courant();

  arbre.changer_ecran("principal");
  t.clear();
  arbre.image(0.1);
  // L'ancien écran a tourné pendant cette image, puis il est sorti ; le service survit.
  EXPECT_EQ(t, (std::vector<std::string>{"Campagne", "base_arriere", "sortie:base_arriere", "pret:principal"}));
  Noeud* combat = arbre.ecran_courant();
  EXPECT_NE(arbre.id_ecran_courant(), id_base);
  EXPECT_NE(arbre.service("Campagne"), nullptr);

  // Rechargement : un nouvel écran du même nom, d'une autre identité.
  const auto id_combat = arbre.id_ecran_courant();
  arbre.recharger_ecran();
  arbre.image(0.1);
  EXPECT_EQ(arbre.nom_ecran_courant(), "principal");
  EXPECT_NE(arbre.id_ecran_courant(), id_combat);
  combat = arbre.ecran_courant();

  // Visite de la base : le combat reste vivant, désactivé, à côté du nouvel écran.
  combat->regler_mode(ModeTraitement::desactive);
  Lien<Noeud> lien_combat = combat;
  Noeud* base = arbre.ouvrir_ecran_a_cote("base_arriere");
  EXPECT_EQ(arbre.ecran_courant(), base);
  t.clear();
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"Campagne", "base_arriere"}));
  // Retour : la base est libérée (elle tourne encore cette image), le combat reprend.
  base->liberer();
  combat->regler_mode(ModeTraitement::herite);
  arbre.regler_ecran_courant(combat, "principal");
  t.clear();
  arbre.image(0.1);
  EXPECT_TRUE(lien_combat.valide());
  EXPECT_EQ(arbre.ecran_courant(), combat);
  EXPECT_EQ(t, (std::vector<std::string>{"Campagne", "principal", "base_arriere", "sortie:base_arriere"}));
  t.clear();
  arbre.image(0.1);
  EXPECT_EQ(t, (std::vector<std::string>{"Campagne", "principal"}));
}

TEST(Arbre, FermetureNotifieeSansQuitterEtCodeDeSortie) {
  std::vector<std::string> t;
  Arbre arbre;
  auto* p = arbre.racine().creer<Temoin>("p", &t);
  p->creer<Temoin>("e", &t)->regler_mode(ModeTraitement::desactive);
  t.clear();
  arbre.regler_quitter_sur_fermeture(false);
  arbre.injecter(Evenement::de_fenetre(EvenementFenetre::fermeture_demandee));
  arbre.image(0.1);
  // Tous les noeuds sont prévenus, même désactivés, et le programme ne quitte pas.
  EXPECT_EQ(t, (std::vector<std::string>{"fermeture:p", "fermeture:e", "p"}));
  EXPECT_FALSE(arbre.quitte());
  arbre.quitter(3);
  EXPECT_TRUE(arbre.quitte());
  EXPECT_EQ(arbre.code_sortie(), 3);
  EXPECT_EQ(arbre.executer(), 3);
}

#include "moteur/noyau/noeud3d.h"

TEST(Noeud3D, CapTransformationGlobaleEtVisibilite) {
  Arbre arbre;
  auto* p = arbre.racine().creer<Noeud3D>("p");
  auto* e = p->creer<Noeud3D>("e");
  // Un cap h regarde vers (-sin h, 0, -cos h).
  const double h = 0.7;
  p->regler_rotation_y(h);
  glm::vec3 av = p->avant_global();
  EXPECT_NEAR(av.x, -std::sin(h), 1e-6);
  EXPECT_NEAR(av.z, -std::cos(h), 1e-6);
  p->regler_rotation_y(0);
  p->regler_position({10, 0, 0});
  p->regler_echelle({2, 2, 2});
  e->regler_position({1, 1, 0});
  EXPECT_NEAR(glm::distance(e->position_globale(), glm::vec3(12, 2, 0)), 0.0f, 1e-5);
  e->regler_position_globale({0, 0, 0});
  EXPECT_NEAR(glm::distance(e->position_globale(), glm::vec3(0, 0, 0)), 0.0f, 1e-5);
  // Regarder vers le haut : base de secours, toujours orthonormée.
  e->regarder_vers(e->position() + glm::vec3(0, 5, 0));
  glm::mat3 b = e->base();
  EXPECT_NEAR(glm::dot(b[0], b[1]), 0.0f, 1e-5);
  EXPECT_NEAR(glm::length(b[2]), 1.0f, 1e-5);
  p->regler_visible(false);
  EXPECT_FALSE(e->visible_dans_arbre());
}
