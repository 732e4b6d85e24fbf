// Le contrôle d'une base envoyée : chaque règle par un cas qui passe juste et un cas qui échoue.
#include <gtest/gtest.h>

#include <functional>

#include "scripts/base/campagne.h"
#include "serveur_essai/tests/base_depart.h"
#include "scripts/commun/factions.h"
#include "serveur_essai/controle_base.h"

using jeu::Campagne;
using serveur::controler_base;
using serveur::Json;
using serveur::Reference;

namespace {
Json base_neuve(const std::string& faction = "arvel") { return essai_serveur::base_de_depart(1000.0, faction); }

struct Cas {
  std::string nom;
  std::function<void(Json& nouvelle, Json& stockee, double& ecoule)> changer;
  std::string attendu;  // vide : acceptée ; sinon le début du refus
};
}  // namespace

TEST(ServeurControleBase, ChaqueRegleDeLaBaseArriere) {
  const double cap_kervo = Campagne::STOCK_BASE.at("kervo");  // entrepôt niveau 1
  const std::vector<Cas> cas = {
      {"inchangée", [](Json&, Json&, double&) {}, ""},
      {"sans ressources", [](Json& n, Json&, double&) { n.erase("ressources"); }, "base absente ou incomplète"},
      {"bâtiments en liste", [](Json& n, Json&, double&) { n["batiments"] = Json::array(); }, "base absente ou incomplète"},
      {"version 4", [](Json& n, Json&, double&) { n["version"] = 4; }, "version de sauvegarde 4 inconnue du serveur (3 au plus)"},
      {"sans version", [](Json& n, Json&, double&) { n.erase("version"); }, ""},
      {"stock négatif", [](Json& n, Json&, double&) { n["ressources"]["minerai"] = -1; }, "stock de minerai invalide"},
      {"stock texte", [](Json& n, Json&, double&) { n["ressources"]["petrole"] = "10"; }, "stock de petrole invalide"},
      // Temps de base : au plus 4 × le temps du serveur + 60 s, jamais en arrière ; l'horloge du serveur seule
      // borne le gain (pas d'heure offerte à chaque envoi).
      {"temps juste", [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1000.0 + 400 + 60; }, ""},
      {"temps de trop", [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1000.0 + 400 + 61; },
       "temps de base incohérent (+461 s en 100 s)"},
      {"une heure gagnée en une seconde", [](Json& n, Json&, double& e) { e = 1; n["temps_base"] = 1000.0 + 3600; },
       "temps de base incohérent (+3600 s en 1 s)"},
      {"temps en arrière d'une seconde", [](Json& n, Json&, double&) { n["temps_base"] = 999.5; },
       "temps de base incohérent"},
      // Niveaux : entiers de 0 à 3, gagnés au rythme des chantiers (entrepôt : 20 s × niveau).
      {"niveau 4", [](Json& n, Json&, double&) { n["batiments"]["mine"] = 4; }, "niveau de mine impossible"},
      {"niveau réel", [](Json& n, Json&, double&) { n["batiments"]["mine"] = 1.5; }, "niveau de mine impossible"},
      {"niveau gagné à temps",
       [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1035.0; n["batiments"]["entrepot"] = 2; }, ""},
      {"niveau gagné trop vite",
       [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1030.0; n["batiments"]["entrepot"] = 3; },
       "niveau de entrepot impossible (1 → 3 en 30 s de base)"},
      {"ordre du chantier en cours compté",
       [](Json& n, Json& s, double& e) {
         e = 100;
         s["chantier"] = Json::array({{{"batiment", "entrepot"}, {"niveau", 2}, {"t", 30.0}, {"total", 40.0}}});
         n["batiments"]["entrepot"] = 2;
       },
       ""},
      // Capacité : stock de base × niveau de l'entrepôt (× 0,5 au niveau 0), à 0,5 près.
      {"kervo cinq fois la capacité", [&](Json& n, Json&, double&) { n["ressources"]["kervo"] = 5 * cap_kervo; },
       "kervo au-dessus de la capacité de l'entrepôt (10000 pour 2000)"},
      {"entrepôt rasé",
       [&](Json& n, Json& s, double&) {
         n["batiments"]["entrepot"] = 0;
         s["ressources"]["kervo"] = cap_kervo / 2 + 1;
         n["ressources"]["kervo"] = cap_kervo / 2 + 1;
       },
       "kervo au-dessus de la capacité de l'entrepôt (1001 pour 1000)"},
      // Production : la fonderie de niveau 1 fait 0,15 kervo par seconde de base.
      {"kervo + 450 en 2 s", [](Json& n, Json&, double& e) { e = 10; n["temps_base"] = 1002.0; n["ressources"]["kervo"] = 1950; },
       "kervo en hausse de 450 en 2 s de base (au plus 12)"},
      {"kervo produit honnêtement",
       [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1100.0; n["ressources"]["kervo"] = 1500 + 27; }, ""},
      {"kervo un peu trop",
       [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1100.0; n["ressources"]["kervo"] = 1500 + 29; },
       "kervo en hausse de 29 en 100 s de base (au plus 28)"},
      {"baisse toujours permise", [](Json& n, Json&, double&) { n["ressources"]["kervo"] = 0; }, ""},
      // Matières : filet de la mine et moissonneuses de la nouvelle base.
      {"minerai des moissonneuses",
       [](Json& n, Json&, double& e) {
         e = 100;
         n["temps_base"] = 1100.0;
         n["moissonneuses"] = Json::array({{{"type", "rocaille"}, {"charge", 0}}, {{"type", "rocaille"}, {"charge", 0}}});
         n["ressources"]["minerai"] = 500 + 100;
       },
       ""},
      {"minerai sans moissonneuse", [](Json& n, Json&, double& e) { e = 100; n["temps_base"] = 1100.0; n["ressources"]["minerai"] = 600; },
       "minerai en hausse de 100"},
      {"dix mille moissonneuses n'en font que six",
       [](Json& n, Json&, double& e) {
         e = 100;
         n["temps_base"] = 1100.0;
         n["moissonneuses"] = Json::array();
         for (int i = 0; i < 10000; ++i) n["moissonneuses"].push_back({{"type", "rocaille"}});
         n["ressources"]["minerai"] = 1200;
       },
       "minerai en hausse de 700"},
      {"charge des moissonneuses déchargée",
       [](Json& n, Json& s, double&) {
         s["moissonneuses"] = Json::array({{{"type", "naphtine"}, {"charge", 25}}});
         n["ressources"]["petrole"] = 500 + 25;
       },
       ""},
      {"retour d'expédition",
       [](Json& n, Json& s, double&) {
         s["dernier_bilan"] = Json::object();
         n["dernier_bilan"] = {{"resultat", "victoire"}, {"rapporte_detail", {{"terres_rares", 60}}}};
         n["ressources"]["terres_rares"] = 40 + 60;
       },
       ""},
      {"bilan inchangé : rien de rapporté",
       [](Json& n, Json& s, double&) {
         s["dernier_bilan"] = {{"resultat", "victoire"}, {"rapporte_detail", {{"terres_rares", 60}}}};
         n["dernier_bilan"] = s["dernier_bilan"];
         n["ressources"]["terres_rares"] = 40 + 60;
       },
       "terres_rares en hausse de 60"},
      // Une base neuve (temps de base revenu à zéro) se juge contre la base de départ.
      {"base neuve", [](Json& n, Json& s, double&) { s["ressources"]["kervo"] = 0; n["temps_base"] = 5.0; }, ""},
      {"base neuve gonflée", [](Json& n, Json&, double&) { n["temps_base"] = 5.0; n["ressources"]["kervo"] = 1600; },
       "kervo en hausse de 100 en 5 s de base"},
      // Son temps de base est borné par l'horloge du serveur : une heure de production qu'aucune horloge n'a vue
      // ne passe pas, celle que le serveur a vu passer, si.
      {"base neuve d'une heure en une seconde",
       [](Json& n, Json& s, double& e) {
         e = 1;
         s["temps_base"] = 5000.0;
         n["temps_base"] = 3600.0;
         n["ressources"]["kervo"] = 1500 + 400;
       },
       "kervo en hausse de 400 en 64 s de base"},
      {"base neuve d'une heure vue par le serveur",
       [](Json& n, Json& s, double& e) {
         e = 1000;
         s["temps_base"] = 5000.0;
         n["temps_base"] = 3600.0;
         n["ressources"]["kervo"] = 1500 + 400;
       },
       ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Json stockee = base_neuve(), nouvelle = base_neuve();
    double ecoule = 0.0;
    c.changer(nouvelle, stockee, ecoule);
    const auto refus = controler_base(nouvelle, 1000, Reference{stockee, ecoule});
    if (c.attendu.empty()) {
      EXPECT_FALSE(refus) << *refus;
    } else {
      ASSERT_TRUE(refus);
      EXPECT_EQ(refus->rfind(c.attendu, 0), 0u) << *refus;
    }
    // Le serveur ne lit d'un envoi que les clés contrôlées : réduites à elles, les deux bases reçoivent le
    // même verdict (une règle qui lirait une autre clé le changerait ici).
    auto reduite = [](const Json& b) {
      Json r = Json::object();
      for (const std::string_view cle : serveur::CLES_CONTROLEES)
        if (b.contains(cle)) r[std::string(cle)] = b[std::string(cle)];
      return r;
    };
    const Json nr = reduite(nouvelle), sr = reduite(stockee);
    EXPECT_EQ(controler_base(nr, 1000, Reference{sr, ecoule}), refus);
  }
}

TEST(ServeurControleBase, PremierEnvoiTailleEtRendementDeLaFaction) {
  // Sans copie gardée : forme, stocks, niveaux et capacité seulement (une base importée passe).
  Json importee = base_neuve();
  importee["ressources"]["kervo"] = 1234;
  importee["temps_base"] = 9e6;
  EXPECT_FALSE(controler_base(importee, 1000, std::nullopt));
  importee["ressources"]["kervo"] = 2001;
  EXPECT_TRUE(controler_base(importee, 1000, std::nullopt));
  importee["ressources"]["kervo"] = 1234;
  importee["batiments"]["atelier"] = 3;
  EXPECT_FALSE(controler_base(importee, 1000, std::nullopt));
  importee["batiments"]["atelier"] = -1;
  EXPECT_TRUE(controler_base(importee, 1000, std::nullopt));

  // La taille du corps, après la forme et la version.
  const auto trop = controler_base(base_neuve(), (4u << 20) + 1, std::nullopt);
  ASSERT_TRUE(trop);
  EXPECT_EQ(*trop, "base trop grande (4097 Kio, 4096 au plus)");
  EXPECT_FALSE(controler_base(base_neuve(), 4u << 20, std::nullopt));

  // Le rendement des usines de la faction : 0,75 chez les Vargen. 100 s de fonderie : 15,75 contre
  // 11,8 ; avec la tolérance (2 + 10), 27 passe chez Arvel et pas chez Vargen.
  for (const auto& [faction, passe] : std::vector<std::pair<std::string, bool>>{{"arvel", true}, {"vargen", false}}) {
    Json s = base_neuve(faction), n = base_neuve(faction);
    n["temps_base"] = 1100.0;
    n["ressources"]["kervo"] = 1500 + 27;
    EXPECT_EQ(!controler_base(n, 1000, Reference{s, 100}), passe) << faction;
  }
}

// La base du jeu lui-même, qui tourne honnêtement (moissonneuses, gisements, usines) à la vitesse ×2,
// passe à chaque envoi, pour chaque faction ; la même, gonflée d'un stock, est refusée.
TEST(ServeurControleBase, LaBaseDuJeuQuiTourneHonnetementPasse) {
  for (const std::string& faction : jeu::Factions::ORDRE) {
    SCOPED_TRACE(faction);
    jeu::Campagne c;
    c.pret = true;
    c.nouvelle_base(faction);
    Json stockee = c.donnees();
    ASSERT_FALSE(controler_base(stockee, 50'000, std::nullopt));
    for (int secondes_base : {10, 120, 600, 1800}) {
      for (int i = 0; i < secondes_base; ++i) c.avancer(1.0);
      const Json nouvelle = c.donnees();
      EXPECT_NE(nouvelle["ressources"], stockee["ressources"]);  // la base a bien produit et dépensé
      const auto refus = controler_base(nouvelle, 50'000, Reference{stockee, secondes_base / c.vitesse});
      EXPECT_FALSE(refus) << secondes_base << " s : " << *refus;
      Json gonflee = nouvelle;
      gonflee["ressources"]["kervo"] = std::min(gonflee["ressources"]["kervo"].get<double>() + 300.0, c.stock_max("kervo"));
      if (gonflee["ressources"]["kervo"].get<double>() - stockee["ressources"]["kervo"].get<double>() > 150.0) {
        EXPECT_TRUE(controler_base(gonflee, 50'000, Reference{stockee, secondes_base / c.vitesse}));
      }
      stockee = nouvelle;
    }
  }
}
