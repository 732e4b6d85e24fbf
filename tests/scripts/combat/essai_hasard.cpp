// Hasard de la bataille : deux suites tirées de la graine de la bataille, une pour la simulation et
// une pour la présentation (une étincelle de plus ne change pas qui gagne), le générateur commun
// jamais lu en cours de bataille, une unité seule qui se répète ; l'empreinte de l'état.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

struct Partie {
  std::vector<std::uint64_t> empreintes;  // une par seconde de jeu
  int touchees = 0;                       // unités qui ont perdu des points de vie
  std::uint64_t graine = 0;
};

// Une bataille rapide (générateur commun semé par l'ouverture, ou resemée de `graine`), les chars, Furets et Fusiliers du joueur
// avancés à vue de la patrouille adverse : le combat commence sans ordre. `pendant` est appelé avant
// chaque image.
Partie jouer(int secondes, const std::function<void(Principal&, int)>& pendant = {},
             std::optional<std::uint64_t> graine = std::nullopt) {
  Partie r;
  essai::BatailleEssai b;
  Principal* p = b.ouvrir("arvel");
  if (graine) p->semer(*graine);
  r.graine = p->graine();
  for (Unite* u : b.camp(Unite::ARVEL))
    if (u->type == "bastion" || u->type == "furet" || u->type == "fusiliers") {
      const glm::vec3 q = p->terrain()->libre_proche(u->position() + glm::vec3(450.0f, 0.0f, 0.0f));
      u->regler_position({q.x, p->terrain()->hauteur(q.x, q.z), q.z});
    }
  int image = 0;
  for (int s = 0; s < secondes; ++s) {
    for (int k = 0; k < 30; ++k) {
      if (pendant) pendant(*p, image);
      ++image;
      b.avancer(1.0 / 30.0);
    }
    r.empreintes.push_back(p->empreinte());
  }
  for (const Unite* u : p->liste_unites()) r.touchees += u->pv < u->pv_max;
  return r;
}

constexpr int DUREE = 150;

}  // namespace

// Des tirages de présentation en plus à chaque image (effets, débris, étincelles) et le générateur
// commun lu sans cesse : la bataille reste la même seconde par seconde. Un seul tirage de plus dans
// la suite de la simulation, lui, la change : l'égalité n'est pas celle de deux parties sans hasard.
TEST(HasardBataille, LaPresentationEtLeGenerateurCommunNeChangentPasLaBataille) {
  const Partie ref = jouer(DUREE);
  ASSERT_EQ(ref.empreintes.size(), std::size_t(DUREE));
  EXPECT_GE(ref.touchees, 2) << "le combat doit avoir eu lieu";

  const Partie etincelles = jouer(DUREE, [](Principal& p, int image) {
    for (int k = 0; k < 3; ++k) p.alea_presentation()->reel();
    moteur::Aleatoire::partage().reel();
    Unite* u = p.unites().empty() ? nullptr : p.unites().front().get();
    if (image % 45 == 0 && u) {
      const glm::vec3 o = u->position();
      p.effets()->tir(o, o + glm::vec3(30.0f, 0.0f, 0.0f), image % 2 == 0);
      p.effets()->explosion(o + glm::vec3(10.0f, 0.0f, 0.0f), true);
      p.effets()->impact_sol(o + glm::vec3(20.0f, 0.0f, 0.0f), false);
    }
  });
  EXPECT_EQ(etincelles.empreintes, ref.empreintes);

  const Partie derangee = jouer(DUREE, [](Principal& p, int image) {
    if (image == 30 * 20) p.alea().reel();
  });
  ASSERT_EQ(derangee.empreintes.size(), ref.empreintes.size());
  EXPECT_EQ(derangee.empreintes[10], ref.empreintes[10]);
  EXPECT_NE(derangee.empreintes.back(), ref.empreintes.back());
}

// La graine de la bataille vient du générateur commun à l'ouverture : semé pareil, même graine et
// même partie ; resemée d'une autre graine, une autre partie.
TEST(HasardBataille, LaGraineDeLaBatailleDecideDeLaPartie) {
  const Partie a = jouer(60);
  const Partie b = jouer(60);
  const Partie c = jouer(60, {}, 99);
  EXPECT_EQ(a.graine, b.graine);
  EXPECT_EQ(a.empreintes, b.empreintes);
  EXPECT_NE(c.graine, a.graine);
  EXPECT_NE(c.empreintes.back(), a.empreintes.back());
}

// Une unité hors bataille tire de ses propres suites, de graines fixes : le générateur commun n'y
// change rien, et deux unités pareilles font les mêmes tirages ; dans une bataille, elle tire de
// celles de la racine.
TEST(HasardBataille, UniteSeuleDeterministeEtUniteDeLaBataille) {
  auto coup = [](std::uint64_t commune) {
    moteur::Aleatoire::partage().regler_graine(commune);
    auto cible = std::make_unique<Unite>();
    cible->configurer(nullptr, "tarkan", 1, {0, 0, 0}, 0.0);
    auto tireur = std::make_unique<Unite>();
    tireur->configurer(nullptr, "furet", 0, {100, 0, 0}, 0.0);
    cible->subir(200, tireur->position(), "canon", tireur.get());
    return std::vector<double>{cible->recharge, tireur->recharge, cible->pv};
  };
  const std::vector<double> a = coup(1), b = coup(2);
  EXPECT_EQ(a, b);
  EXPECT_LT(a[2], 760.0);
  EXPECT_NE(a[0], 0.0);

  essai::BatailleEssai bat;
  Principal* p = bat.ouvrir("arvel");
  Unite* u = bat.camp(Unite::ARVEL).at(0);
  EXPECT_EQ(&u->alea(), &p->alea());
  EXPECT_EQ(&u->alea_presentation(), p->alea_presentation().get());
  EXPECT_EQ(p->effets()->alea.get(), p->alea_presentation().get());
}

// L'empreinte change dès que change la moindre valeur qu'elle couvre (d'un cran de réel), revient
// quand la valeur revient, et ignore ce qui n'est pas l'état de la bataille.
TEST(Empreinte, ChaqueValeurCouverteLaChangeEtRienDAutre) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir("arvel");
  b.avancer(1.0);
  Unite& u = *b.camp(Unite::ARVEL).at(0);
  Unite& e = *b.camp(Unite::KOSTRAVA).back();
  jeu::CampLogistique& cl = p->logistique()->camp(Unite::KOSTRAVA);
  const std::uint64_t h0 = p->empreinte();
  EXPECT_EQ(p->empreinte(), h0);

  using Bascule = std::function<void(bool)>;
  auto reel = [](double& x) -> Bascule {
    const double v = x;
    return [&x, v](bool oui) { x = oui ? std::nextafter(v, std::numeric_limits<double>::infinity()) : v; };
  };
  auto entier = [](int& x) -> Bascule {
    const int v = x;
    return [&x, v](bool oui) { x = oui ? v - 1 : v; };
  };
  auto drapeau = [](bool& x) -> Bascule {
    const bool v = x;
    return [&x, v](bool oui) { x = oui ? !v : v; };
  };
  auto position = [&u](int axe) -> Bascule {
    const glm::vec3 v = u.position();
    return [&u, v, axe](bool oui) {
      glm::vec3 q = v;
      if (oui) q[axe] = std::nextafter(q[axe], std::numeric_limits<float>::infinity());
      u.regler_position(q);
    };
  };
  struct Cas {
    const char* nom;
    Bascule basculer;
  };
  const Cas couverts[] = {
      {"position x", position(0)},
      {"position y", position(1)},
      {"position z", position(2)},
      {"cap", reel(u.lacet)},
      {"points de vie", reel(u.pv)},
      {"munitions", entier(u.munitions)},
      {"carburant", reel(u.carburant)},
      {"stock", reel(u.stock)},
      {"vivant", drapeau(u.vivant)},
      {"retirée", drapeau(u.retiree)},
      {"abandonnée", drapeau(u.abandonnee)},
      {"tombée", drapeau(u.tombee)},
      {"rentrée", drapeau(u.rentree)},
      {"récupérée", drapeau(u.recuperee)},
      {"à récupérer", drapeau(u.a_recuperer)},
      {"irréparable", drapeau(u.irreparable)},
      {"points de vie ennemis", reel(e.pv)},
      {"camp : sur place", reel(cl.res_sur_place)},
      {"camp : en route", reel(cl.res_en_route)},
      {"camp : arrivées", reel(cl.res_arrivees)},
      {"camp : perdues", reel(cl.res_perdues)},
      {"camp : fournitures", reel(cl.fournitures)},
      {"camp : réserve", entier(cl.reserve)},
      {"camp : état", [&cl, v = cl.etat](bool oui) { cl.etat = oui ? "retiree" : v; }},
      {"fin", drapeau(jeu::AccesEssai(p).fini())},
      {"vainqueur", entier(jeu::AccesEssai(p).vainqueur())},
      {"ordre des unités", [p](bool) { std::swap(jeu::AccesEssai(p).unites().front(), jeu::AccesEssai(p).unites().back()); }},
  };
  for (const Cas& c : couverts) {
    SCOPED_TRACE(c.nom);
    c.basculer(true);
    EXPECT_NE(p->empreinte(), h0);
    c.basculer(false);
    EXPECT_EQ(p->empreinte(), h0);
  }
  // Ni la sélection, ni l'expérience en attente, ni un tirage de l'un ou l'autre hasard.
  jeu::AccesEssai(p).selection().emplace_back(&u);
  jeu::AccesEssai::xp_gagne(u) += 5.0;
  p->alea().reel();
  p->alea_presentation()->reel();
  EXPECT_EQ(p->empreinte(), h0);
}
