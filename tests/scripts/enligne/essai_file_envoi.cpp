// La machine d'envoi de la base, sur une horloge d'essai : cadence, échelle des essais, table des statuts.
#include <gtest/gtest.h>

#include <vector>

#include "scripts/enligne/file_envoi.h"

using jeu::FileEnvoi;
using moteur::Json;

namespace {
std::shared_ptr<const Json> base(int n) { return std::make_shared<const Json>(Json{{"n", n}}); }

// Fait avancer la machine par pas de 0,1 s jusqu'à `fin` ; rend les instants où elle demande un geste.
struct Horloge {
  explicit Horloge(FileEnvoi& f_) : f(f_) {}
  FileEnvoi& f;
  double t = 0.0;
  std::vector<double> envois, essais;
  // Chaque envoi demandé est fini tout de suite avec `code` (0 : sans réponse).
  int code = 200;
  void jusqu_a(double fin) {
    while (t < fin - 1e-9) {
      t += 0.1;
      switch (f.avancer(0.1)) {
        case FileEnvoi::Geste::envoyer: {
          envois.push_back(t);
          auto pris = f.prendre();
          f.envoi_fini(pris, code == 0, code, "x");
          break;
        }
        case FileEnvoi::Geste::reessayer:
          essais.push_back(t);
          f.envoi_en_cours = true;
          f.essai_fini(false, "serveur injoignable");
          break;
        case FileEnvoi::Geste::rien: break;
      }
    }
  }
};
}  // namespace

TEST(FileEnvoi, PremierEnvoiDeuxSecondesPuisQuinzeApresLaSauvegardeQuiLaMetEnFile) {
  FileEnvoi f;
  Horloge h(f);
  f.mettre_en_file(base(1));
  h.jusqu_a(2.05);
  ASSERT_EQ(h.envois.size(), 1u);
  EXPECT_NEAR(h.envois[0], 2.0, 0.11);
  // Une sauvegarde 5 s après l'envoi part 15 s après avoir été faite : le compte à rebours ne court
  // que tant que quelque chose attend.
  h.jusqu_a(h.envois[0] + 5.0);
  const double t_sauvegarde = h.t;
  f.mettre_en_file(base(2));
  h.jusqu_a(60.0);
  ASSERT_EQ(h.envois.size(), 2u);
  EXPECT_NEAR(h.envois[1] - t_sauvegarde, 15.0, 0.11);
}

TEST(FileEnvoi, UneSauvegardeParSecondeDonneUnEnvoiToutesLesQuinzeSecondesDuDernierInstantane) {
  FileEnvoi f;
  Horloge h(f);
  int dernier_envoye = 0;
  for (int s = 0; s < 60; ++s) {
    f.mettre_en_file(base(s));
    // Ce que la file contient au moment de l'envoi est toujours la dernière sauvegarde.
    for (int i = 0; i < 10; ++i) {
      h.t += 0.1;
      if (f.avancer(0.1) == FileEnvoi::Geste::envoyer) {
        h.envois.push_back(h.t);
        auto pris = f.prendre();
        dernier_envoye = (*pris)["n"].get<int>();
        EXPECT_EQ(dernier_envoye, s);
        f.envoi_fini(pris, false, 200, "");
      }
    }
  }
  ASSERT_GE(h.envois.size(), 4u);
  EXPECT_LE(h.envois.size(), 5u);
  // 15 s de compte à rebours, qui attend la sauvegarde suivante quand l'envoi a vidé la file.
  for (std::size_t i = 1; i < h.envois.size(); ++i) {
    EXPECT_GE(h.envois[i] - h.envois[i - 1], 15.0 - 0.11);
    EXPECT_LE(h.envois[i] - h.envois[i - 1], 16.0 + 0.11);
  }
}

TEST(FileEnvoi, LiaisonCoupeeUneAnnonceEtEssaisA3_6_12_20_20) {
  FileEnvoi f;
  Horloge h(f);
  h.code = 0;
  f.mettre_en_file(base(1));
  h.jusqu_a(2.05);
  ASSERT_EQ(f.liaison, "coupee");
  EXPECT_FALSE(f.file_vide()) << "un envoi sans réponse garde l'instantané";
  h.jusqu_a(2.05 + 3 + 6 + 12 + 20 + 20 + 0.5);
  ASSERT_EQ(h.essais.size(), 5u);
  const std::vector<double> attendus = {3, 6, 12, 20, 20};
  double prec = h.envois[0];
  for (std::size_t i = 0; i < attendus.size(); ++i) {
    EXPECT_NEAR(h.essais[i] - prec, attendus[i], 0.11) << i;
    prec = h.essais[i];
  }
  // Une seule annonce : la coupure d'une liaison déjà coupée ne dit plus rien.
  EXPECT_TRUE(f.couper("encore").annonce.empty());
}

TEST(FileEnvoi, TableDesStatutsDUnEnvoi) {
  struct Cas {
    int code;
    bool reseau;
    const char* liaison;
    bool file_gardee;
    bool recharger;
    const char* annonce;  // début attendu ("" : aucune)
  };
  const Cas cas[] = {
      {200, false, "ok", false, false, ""},
      {401, false, "session", true, false, "Session expirée : reconnectez-vous"},
      {409, false, "ok", false, true, "La base a été modifiée depuis un autre appareil"},
      {422, false, "ok", false, true, "Sauvegarde refusée par le serveur (trop de kervo)"},
      {503, false, "coupee", true, false, "Liaison avec le serveur coupée (x)"},
      {0, true, "coupee", true, false, "Liaison avec le serveur coupée (x)"},
  };
  for (const auto& c : cas) {
    FileEnvoi f;
    f.mettre_en_file(base(1));
    auto pris = f.prendre();
    const auto s = f.envoi_fini(pris, c.reseau, c.code, c.code == 422 ? "sauvegarde refusée : trop de kervo" : "x");
    EXPECT_EQ(f.liaison, c.liaison) << c.code;
    EXPECT_EQ(!f.file_vide(), c.file_gardee) << c.code;
    EXPECT_EQ(s.recharger, c.recharger) << c.code;
    EXPECT_EQ(s.annonce.rfind(c.annonce, 0), 0u) << c.code << " : " << s.annonce;
    EXPECT_FALSE(f.envoi_en_cours);
    EXPECT_DOUBLE_EQ(f.t_envoi, FileEnvoi::DELAI_ENVOI);
  }
}

TEST(FileEnvoi, UneSauvegardePendantLEnvoiResteEnFileEtNEstPasEcraseeParLeRetour) {
  FileEnvoi f;
  f.mettre_en_file(base(1));
  auto pris = f.prendre();
  f.mettre_en_file(base(2));
  f.envoi_fini(pris, true, 0, "serveur injoignable");
  ASSERT_FALSE(f.file_vide());
  EXPECT_EQ((*f.en_attente())["n"], 2);
}

TEST(FileEnvoi, RetourDeLaLiaisonNeDitBaseEnvoyeeQueSurUnEnvoiAccepte) {
  FileEnvoi f;
  f.couper("serveur injoignable");
  auto s = f.essai_fini(true, "");
  EXPECT_EQ(f.liaison, "ok");
  EXPECT_EQ(s.annonce, "Liaison rétablie");
  f.couper("serveur injoignable");
  f.mettre_en_file(base(1));
  auto pris = f.prendre();
  s = f.envoi_fini(pris, false, 200, "");
  EXPECT_EQ(s.annonce, "Liaison rétablie : base envoyée au serveur");
  EXPECT_TRUE(s.vert);
  EXPECT_EQ(f.essais, 0);
}

TEST(FileEnvoi, UnGesteDemandeNeSeRepetePasAvantLaFinDeSaRoutine) {
  FileEnvoi f;
  f.mettre_en_file(base(1));
  f.pousser_maintenant();
  EXPECT_EQ(f.avancer(0.1), FileEnvoi::Geste::envoyer);
  EXPECT_EQ(f.avancer(0.1), FileEnvoi::Geste::rien) << "la routine de l'envoi n'a pas encore pris la file";
  f.couper("x");
  f.envoi_en_cours = false;
  f.t_essai = 0.0;
  EXPECT_EQ(f.avancer(0.1), FileEnvoi::Geste::reessayer);
  EXPECT_EQ(f.avancer(0.1), FileEnvoi::Geste::rien);
}

TEST(FileEnvoi, SessionExpireeNiEnvoiNiEssaiEtEnvoiAutoCoupe) {
  FileEnvoi f;
  f.liaison = "session";
  f.mettre_en_file(base(1));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(f.avancer(0.5), FileEnvoi::Geste::rien);
  f.liaison = "ok";
  f.envoi_auto = false;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(f.avancer(0.5), FileEnvoi::Geste::rien);
  f.envoi_auto = true;
  f.pousser_maintenant();
  EXPECT_EQ(f.avancer(0.0), FileEnvoi::Geste::envoyer);
}
