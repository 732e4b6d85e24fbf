#include <gtest/gtest.h>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"

using namespace moteur;

TEST(Horloges, TempsVirtuelAvanceDUnPasParImage) {
  Horloges::activer_virtuel(0.05, 1'700'000'000.0);
  const auto mono = Horloges::monotone_us();
  Arbre arbre;
  arbre.executer_images(20, Horloges::pas_virtuel());
  EXPECT_EQ(Horloges::monotone_us() - mono, 1'000'000);
  EXPECT_DOUBLE_EQ(Horloges::unix(), 1'700'000'001.0);
  Horloges::decaler_unix(3600);
  EXPECT_DOUBLE_EQ(Horloges::unix(), 1'700'003'601.0);
  Horloges::decaler_unix(-3600);
  const DateLocale d = Horloges::date_locale();
  EXPECT_GE(d.annee, 2023);
  EXPECT_GE(d.mois, 1);
  EXPECT_LE(d.mois, 12);
  Horloges::desactiver_virtuel();
  // Horloges réelles : monotones.
  const auto a = Horloges::monotone_us();
  EXPECT_GE(Horloges::monotone_us(), a);
  EXPECT_GT(Horloges::unix(), 1'700'000'000.0);
  EXPECT_FALSE(appareil_mobile());
  EXPECT_FALSE(arbre.affichage());  // sans affichage dans les essais du noyau
  // Le temps virtuel part chaque fois du même instant (non nul), quelle que soit l'heure du mur.
  Horloges::activer_virtuel(0.05);
  const auto depart = Horloges::monotone_us();
  Horloges::avancer(2.5);
  Horloges::desactiver_virtuel();
  Horloges::activer_virtuel(0.05);
  EXPECT_EQ(Horloges::monotone_us(), depart);
  EXPECT_GT(depart, 0);
  Horloges::desactiver_virtuel();
}

TEST(Arguments, OptionsEtValeurs) {
  const char* argv[] = {"ostrevalden", "--", "--rendu", "640x360", "--autotest", "--captures"};
  Arguments::definir(6, const_cast<char**>(argv));
  EXPECT_TRUE(Arguments::a("--autotest"));
  EXPECT_FALSE(Arguments::a("--vue"));
  EXPECT_EQ(Arguments::valeur("--rendu").value_or(""), "640x360");
  EXPECT_FALSE(Arguments::valeur("--captures").has_value());  // option sans valeur en dernier
  EXPECT_EQ(Arguments::liste().size(), 4u);
  Arguments::definir(std::vector<std::string>{});
}
