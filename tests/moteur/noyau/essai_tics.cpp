// Pas fixes de la simulation : autant de pas que le temps de jeu en demande, à toute cadence d'images
// et à toute échelle du temps ; rien pendant la pause ; créations, libérations et minuteries de
// simulation tombent au même pas quelle que soit la cadence.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"

using namespace moteur;

namespace {

// Un noeud qui note chaque pas reçu (numéro du pas de l'arbre) et peut agir à un pas donné.
struct Compteur : Noeud {
  explicit Compteur(std::string n = "Compteur") : Noeud(std::move(n)) {}
  std::vector<std::uint64_t> pas_vus;
  std::vector<double> longueurs;
  std::function<void(std::uint64_t)> a_chaque_pas;
  void tic(double pas) override {
    pas_vus.push_back(arbre()->tics());
    longueurs.push_back(pas);
    if (a_chaque_pas) a_chaque_pas(arbre()->tics());
  }
};

// Fait avancer l'arbre de `secondes_jeu` à `ips` images par seconde réelle.
void jouer(Arbre& a, double secondes_jeu, double ips) {
  const double reel = secondes_jeu / a.echelle_temps();
  const int n = static_cast<int>(std::lround(reel * ips));
  for (int i = 0; i < n; ++i) a.image(1.0 / ips);
}

}  // namespace

TEST(Tics, AutantDePasQueLeTempsDeJeuAToutesCadencesEtEchelles) {
  for (double ips : {15.0, 30.0, 60.0, 144.0})
    for (double echelle : {1.0, 2.0, 6.0}) {
      Arbre a;
      a.regler_echelle_temps(echelle);
      auto* c = a.racine().creer<Compteur>();
      jouer(a, 12.0, ips);
      // 12 s de jeu : 360 pas de 1/30 s, numérotés sans trou ni doublon, tous de la même longueur.
      ASSERT_EQ(c->pas_vus.size(), 360u) << ips << " images/s, x" << echelle;
      for (std::size_t i = 0; i < c->pas_vus.size(); ++i) ASSERT_EQ(c->pas_vus[i], i);
      for (double l : c->longueurs) ASSERT_EQ(l, Arbre::PAS_TIC);
      EXPECT_GE(a.fraction_tic(), 0.0);
      EXPECT_LT(a.fraction_tic(), 1.0);
    }
}

TEST(Tics, LaPauseArreteLesPasMemeDesNoeudsToujours) {
  Arbre a;
  auto* c = a.racine().creer<Compteur>();
  auto* t = a.racine().creer<Compteur>("Toujours");
  t->regler_mode(ModeTraitement::toujours);
  a.executer_images(3, 1.0 / 30.0);
  a.regler_pause(true);
  a.executer_images(30, 1.0 / 30.0);
  EXPECT_EQ(c->pas_vus.size(), 3u);
  EXPECT_EQ(t->pas_vus.size(), 3u);
  // Le temps passé en pause n'est pas rattrapé à la reprise.
  a.regler_pause(false);
  a.executer_images(1, 1.0 / 30.0);
  EXPECT_EQ(c->pas_vus.size(), 4u);
}

TEST(Tics, CreationsLiberationsEtMinuteriesAuMemePasAToutesCadences) {
  struct Trace {
    std::vector<std::uint64_t> ne, declenche;
    std::size_t pas_du_libere = 0;
  };
  auto jouer_a = [](double ips) {
    Trace tr;
    Arbre a;
    a.regler_echelle_temps(6.0);
    auto* c = a.racine().creer<Compteur>();
    auto* victime = a.racine().creer<Compteur>("Victime");
    Lien<Compteur> lien(victime);
    c->a_chaque_pas = [&](std::uint64_t pas) {
      // Pas 10 : un noeud naît (il fait le pas 11) ; pas 20 : la victime est libérée (pas 21 sans elle) ;
      // pas 30 : un coup part, à l'arrivée 0,5 s plus tard.
      if (pas == 10) {
        auto* n = a.racine().creer<Compteur>("Ne");
        n->a_chaque_pas = [&tr](std::uint64_t p) { tr.ne.push_back(p); };
      }
      if (pas == 20)
        if (Compteur* v = lien.get()) {
          tr.pas_du_libere = v->pas_vus.size();
          v->liberer();
        }
      if (pas == 30) a.apres(0.5, c, [&] { tr.declenche.push_back(a.tics()); }, OptionsTemps::tics());
    };
    jouer(a, 4.0, ips);  // 4 s de jeu : un nombre entier d'images à chaque cadence
    EXPECT_FALSE(lien.valide());
    return tr;
  };
  const Trace ref = jouer_a(144.0);
  ASSERT_FALSE(ref.ne.empty());
  EXPECT_EQ(ref.ne.front(), 11u);
  EXPECT_EQ(ref.pas_du_libere, 20u);  // la victime a fait les pas 0 à 19 (elle suit le compteur)
  ASSERT_EQ(ref.declenche.size(), 1u);
  EXPECT_EQ(ref.declenche[0], 30u + 15u);  // 15 pas de 1/30 s après le pas 30, pendant le pas 45
  for (double ips : {15.0, 30.0, 60.0}) {
    const Trace t = jouer_a(ips);
    EXPECT_EQ(t.ne, ref.ne) << ips;
    EXPECT_EQ(t.declenche, ref.declenche) << ips;
  }
}

TEST(Cadence, GardeLeResteSansDerive) {
  // 0,25 s en pas de 1/30 s : échue aux pas 8, 15, 23, 30, … ; 12 fois en 3 s.
  Cadence c(0.25, 0.25);
  std::vector<int> echeances;
  for (int pas = 1; pas <= 90; ++pas)
    if (c.avancer(Arbre::PAS_TIC) > 0) echeances.push_back(pas);
  ASSERT_EQ(echeances.size(), 12u);
  EXPECT_EQ((std::vector<int>(echeances.begin(), echeances.begin() + 4)), (std::vector<int>{8, 15, 23, 30}));
  // Un pas plus long que la période rend plusieurs échéances.
  Cadence d(0.1);
  EXPECT_EQ(d.avancer(0.35), 4);  // l'échéance immédiate (reste nul au départ), puis 0,1, 0,2 et 0,3
}
