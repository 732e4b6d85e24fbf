// Les textes des panneaux de la campagne, d'après la vue du service : titre et corps du secteur, boutons
// offerts, avis d'un ordre accepté, état de la compagnie, journal et bilan d'absence bornés.
#include <gtest/gtest.h>

#include "scripts/ecran_campagne/panneaux_campagne.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

using jeu::PanneauxCampagne;
using moteur::Json;

// Le service seul, tenant la vue d'essai (la compagnie du joueur est la première de la liste).
// La vue brute `v` se modifie ; `th()` la fait lire au service, comme une réponse du serveur.
struct Service {
  jeu::Theatre t;
  Json v = essais_campagne::vue_essai();
  Json& moi() { return v["compagnies"][0]; }
  const jeu::Theatre& th() {
    t.vue = essais_campagne::fiche(v);
    return t;
  }
};

// Le bilan d'absence tel que le service le lit (mal formé : aucun).
jeu::FicheAbsence absence_de(const Json& bilan) {
  std::string raison;
  return jeu::lire_absence(bilan, raison).value_or(jeu::FicheAbsence{});
}

TEST(PanneauxCampagne, TitreDuSecteurAuSingulierEtAuPluriel) {
  Service s;
  s.v["carte"][4]["terrain"] = "colline";
  struct Cas {
    int i;
    const char* attendu;
  };
  const Cas cas[] = {
      {3, "Sauvigny — marais, 1 point par heure"},
      {4, "Morteau — collines, 2 points par heure"},
      {17, "Kervo — collines, 3 points par heure (objectif majeur)"},
      {-1, ""},
      {35, ""},
  };
  for (const Cas& k : cas) EXPECT_EQ(PanneauxCampagne::titre_secteur(s.th(), k.i), k.attendu) << k.i;
}

TEST(PanneauxCampagne, CorpsDuSecteurPriseBatailleEtCompagniesEnVueSeulement) {
  Service s;
  s.v["secteurs"][16]["prise"] = 0.999;
  s.v["secteurs"][23]["prise"] = 0.29;
  s.v["secteurs"][23]["prise_par"] = "S";
  s.v["batailles"][0]["jouee"] = true;
  struct Cas {
    int i;
    std::string attendu;
  };
  const Cas cas[] = {
      {16, "Tenu par : neutre · protection ×1.00 pour qui le tient\nPrise en cours : 99 % (Nord)"},
      {23, "Tenu par : neutre · protection ×1.35 pour qui le tient\nPrise en cours : 29 % (Sud)"},
      {10, "Tenu par : Kostrava · protection ×1.25 pour qui le tient\nBataille en cours depuis 7 min (jouée dans le "
           "jeu)\nIci : 3e bataillon (≈45), Renards (≈60)"},
      // La compagnie dispersée n'y est pas nommée.
      {9, "Tenu par : neutre · protection ×1.20 pour qui le tient\nIci : Vous (82), Bertrandinus (64)"},
      {8, "Tenu par : Nord · protection ×1.00 pour qui le tient\nIci : Amélie (70)"},
      // Hors de vue : jamais les compagnies, même quand la vue en porte.
      {12, "Tenu par : Sud · protection ×1.35 pour qui le tient\nHors de vue : on ne sait pas qui s'y trouve"},
  };
  for (const Cas& k : cas) EXPECT_EQ(PanneauxCampagne::corps_secteur(s.th(), k.i), k.attendu) << k.i;
}

TEST(PanneauxCampagne, BoutonsOffertsSelonLaCompagnie) {
  struct Cas {
    const char* quoi;
    int secteur_cie;  // −1 : pas de compagnie
    bool dispersee, jouable;
    int i;
    bool envoyer, jouer;
  };
  const Cas cas[] = {
      {"son propre secteur", 9, false, true, 9, false, false},
      {"ailleurs", 9, false, true, 10, true, false},
      {"dans la bataille jouable", 10, false, true, 10, false, true},
      {"dans une bataille qui n'est pas jouable", 10, false, false, 10, false, false},
      {"dispersée : nulle part", 9, true, true, 10, false, false},
      {"sans compagnie", -1, false, true, 10, false, false},
      {"hors de la carte", 9, false, true, 35, false, false},
  };
  for (const Cas& k : cas) {
    Service s;
    if (k.secteur_cie < 0)
      s.moi()["moi"] = false;
    else
      s.moi()["secteur"] = k.secteur_cie;
    s.moi()["dispersee"] = k.dispersee;
    s.v["batailles"][0]["jouable"] = k.jouable;
    EXPECT_EQ(PanneauxCampagne::offre_envoyer(s.th(), k.i), k.envoyer) << k.quoi;
    EXPECT_EQ(PanneauxCampagne::offre_jouer(s.th(), k.i), k.jouer) << k.quoi;
  }
}

TEST(PanneauxCampagne, AvisDUnOrdreAccepte) {
  struct Cas {
    const char* quoi;
    Json chemin;
    Json arrivee;
    int secteur_cie;
    const char* attendu;
  };
  const Cas cas[] = {
      {"deux secteurs", Json::array({10, 11}), 300, 9, "Ordre accepté par le serveur : 2 secteurs, prochain dans 5 min"},
      {"un secteur", Json::array({10}), 90, 9, "Ordre accepté par le serveur : 1 secteur, prochain dans 2 min"},
      {"décrochage", nullptr, nullptr, 10, "Ordre accepté par le serveur : décrochage, la compagnie arrive désorganisée"},
      {"rien de plus", Json::array(), 60, 9, "Ordre accepté par le serveur"},
  };
  for (const Cas& k : cas) {
    Service s;
    s.moi()["chemin"] = k.chemin;
    if (!k.arrivee.is_null()) s.moi()["arrivee_s"] = k.arrivee;
    s.moi()["secteur"] = k.secteur_cie;
    EXPECT_EQ(PanneauxCampagne::avis_ordre(s.th(), 10), k.attendu) << k.quoi;
  }
}

TEST(PanneauxCampagne, EtatDeLaCompagnieJournalEtBilanBornes) {
  Service s;
  s.moi()["arrivee_s"] = 300;
  s.moi()["ravit"] = 76;
  s.moi()["retranchement_nom"] = "tranchées";
  s.moi()["desorganisee"] = true;
  s.moi()["delegue"] = "Zoé\x1b";
  EXPECT_EQ(PanneauxCampagne::etat_compagnie(s.th()),
            "Secteur : Lestrade (collines)\nEn marche vers Pradelles (2 secteurs), prochain dans 5 min\n"
            "Effectifs 82 / 100 · ravitaillement 76 % · tranchées · désorganisée\n"
            "Confiée à Zoé (un secteur autour au plus)\nVos points : 37");
  s.moi()["dispersee"] = true;
  s.moi()["retour_dans_s"] = 3900;
  s.moi()["delegue"] = nullptr;
  EXPECT_EQ(PanneauxCampagne::etat_compagnie(s.th()), "Dispersée : elle se reforme à l'arrière dans 1 h 05.\nVos points : 37");
  s.moi()["moi"] = false;
  EXPECT_EQ(PanneauxCampagne::etat_compagnie(s.th()), "");
  // Journal : les six premiers, l'heure tronquée, le texte sans caractère de commande.
  for (int k = 0; k < 8; ++k) s.v["journal"].push_back({{"h", 12.7 + k}, {"texte", "prise\n de Kervo"}});
  const auto j = PanneauxCampagne::evenements(s.th());
  ASSERT_EQ(j.size(), 6u);
  EXPECT_EQ(j.front(), "H12 · prise de Kervo");
  EXPECT_EQ(j.back(), "H17 · prise de Kervo");
  // Une ligne qui porte déjà son heure ne la reçoit pas deux fois ; « Hameau · » ou « H4· » ne la portent pas.
  s.v["journal"] = Json::array();
  for (const char* texte : {"H3 · Bois-Lamier pris", "Hameau · pris", "H4· pris", "H · pris"})
    s.v["journal"].push_back({{"h", 3.2}, {"texte", texte}});
  EXPECT_EQ(PanneauxCampagne::evenements(s.th()),
            (std::vector<std::string>{"H3 · Bois-Lamier pris", "H3 · Hameau · pris", "H3 · H4· pris", "H3 · H · pris"}));
  // Bilan d'absence : cinq lignes au plus ; un bilan sans liste n'en a aucune.
  Json bilan{{"montrer", true}, {"lignes", Json::array()}};
  for (int k = 0; k < 7; ++k) bilan["lignes"].push_back("ligne " + std::to_string(k));
  const auto l = PanneauxCampagne::lignes_absence(absence_de(bilan));
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l.front(), "• ligne 0");
  EXPECT_TRUE(PanneauxCampagne::lignes_absence(absence_de({{"lignes", "trois"}})).empty());
}

}  // namespace
