// La file des faits de la bataille : notés pendant les pas, vidés une fois par image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "scripts/combat/annonces.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Annonce;
using jeu::Principal;
using jeu::Unite;

namespace {

// Détruit ses cibles toutes dans le même pas de la simulation, comme une salve.
struct Salve : moteur::Noeud {
  std::vector<Unite*> cibles;
  int pas = 0;
  void tic(double) override {
    if (++pas != 2) return;
    for (Unite* u : cibles) {
      u->vivant = false;
      u->detruite.emettre(u);
    }
  }
};

std::vector<Unite*> combattantes(essai::BatailleEssai& b, std::size_t n) {
  std::vector<Unite*> v;
  for (Unite* u : b.camp(Unite::ARVEL))
    if (v.size() < n && u->commandable() && !u->aerien && !u->est_logistique()) v.push_back(u);
  return v;
}

}  // namespace

// Cinq unités tombées dans le même pas : le panneau de la sélection n'est refait qu'une fois dans
// l'image, et seulement si la sélection en perd ; chaque perte a tout de même son message.
TEST(FaitsBataille, UneSalveNeRefaitLaSelectionQuUneFoisParImage) {
  struct Cas {
    bool choisies;
    int reconstructions;
  };
  for (const Cas c : {Cas{true, 1}, Cas{false, 0}}) {
    SCOPED_TRACE(c.choisies ? "sélectionnées" : "hors sélection");
    essai::BatailleEssai b;
    Principal* p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    jeu::Interface* i = p->interface().get();
    ASSERT_NE(i, nullptr);
    std::vector<Unite*> cinq = combattantes(b, 6);
    ASSERT_EQ(cinq.size(), 6u);
    // La sixième reste : la sélection ne finit pas vide d'un coup par hasard.
    Unite* reste = cinq.back();
    cinq.pop_back();
    std::vector<std::string> fil;
    p->evenements.message.connecter([&](const std::string& t, const moteur::Couleur&) { fil.push_back(t); });
    int pertes = 0;
    p->evenements.pertes.connecter([&] { ++pertes; });
    if (c.choisies) {
      std::vector<Unite*> sel = cinq;
      sel.push_back(reste);
      p->selectionner(sel);
    } else {
      p->selectionner({reste});
    }
    b.avancer(0.5);
    auto* salve = p->creer<Salve>();
    salve->cibles = cinq;
    const int avant = i->reconstructions_selection();
    // Une image qui fait plusieurs pas : la salve tombe au deuxième.
    b.arbre.executer_images(1, 3.0 * moteur::Arbre::PAS_TIC / b.arbre.echelle_temps());
    ASSERT_GE(salve->pas, 2);
    EXPECT_EQ(i->reconstructions_selection() - avant, c.reconstructions);
    EXPECT_EQ(pertes, 1);
    EXPECT_EQ(p->selection().size(), 1u);
    EXPECT_TRUE(p->evenements.file().empty());
    int detruits = 0;
    for (const std::string& t : fil) detruits += t.ends_with(" détruit");
    EXPECT_EQ(detruits, 5);
  }
}

// Sans interface ni abonné, les faits d'un pas sont jetés à la fin de l'image, sans rien composer :
// la file ne grandit pas.
TEST(FaitsBataille, SansInterfaceLaFileSeVideAChaqueImage) {
  essai::BatailleEssai b;
  b.sans_interface();
  Principal* p = b.ouvrir();
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->interface().valide());
  auto* salve = p->creer<Salve>();
  salve->cibles = combattantes(b, 3);
  b.arbre.executer_images(1, 3.0 * moteur::Arbre::PAS_TIC / b.arbre.echelle_temps());
  ASSERT_GE(salve->pas, 2);
  EXPECT_TRUE(p->evenements.file().empty());
}

// Chaque code rend le texte et la couleur que le fil a toujours montrés pour ces valeurs.
TEST(FaitsBataille, LesCodesRendentLesTextesDuFil) {
  struct Cas {
    Annonce code;
    std::vector<jeu::ValeurAnnonce> valeurs;
    const char* texte;
    moteur::Couleur couleur;
  };
  const moteur::Couleur brouille{1.0f, 0.7f, 0.3f};
  const std::vector<Cas> cas = {
      {Annonce::unite_detruite, {"Dogue"}, "Dogue détruit", {1.0f, 0.5f, 0.4f}},
      {Annonce::ennemi_detruit, {"Tigre"}, "Tigre ennemi détruit", jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::drone_brouille, {"Grive", true}, "Grive brouillée : liaison perdue, elle dérive", brouille},
      {Annonce::drone_brouille, {"Frelon", false}, "Frelon brouillé : liaison perdue, il dérive", brouille},
      {Annonce::drone_ennemi_brouille, {"Frelon", false, ""}, "Frelon ennemi brouillé par notre brouilleur",
       jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::drone_ennemi_brouille, {"Grive", true, "Sirène"}, "Grive ennemie brouillée par notre Sirène",
       jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::unites_abandonnees, {3}, "3 unités abandonnées : elles se défendent seules, aucun ordre possible",
       {1.0f, 0.55f, 0.45f}},
      {Annonce::aucun_drone, {}, "Aucun drone en vol", {0.8f, 0.85f, 0.9f}},
      {Annonce::consigne_tenir, {1}, "Consigne : tenir la zone (1 unité)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::consigne_tenir, {4}, "Consigne : tenir la zone (4 unités)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::seuil_de_repli, {-1}, "Seuil de repli : aucun", {0.8f, 0.9f, 1.0f}},
      {Annonce::seuil_de_repli, {35}, "Seuil de repli : 35 % de pertes", {0.8f, 0.9f, 1.0f}},
      {Annonce::retranchement_commence, {1}, "Se retrancher : 1 groupe creuse (trous 30 s, tranchée 90 s, renforcée 3 min)",
       jeu::ThemeJeu::M_SUCCES},
      {Annonce::retranchement_commence, {3},
       "Se retrancher : 3 groupes creusent (trous 30 s, tranchée 90 s, renforcée 3 min)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::tir_artillerie_sur, {"Tigre", 2}, "Tir d'artillerie sur Tigre : 2 pièces en batterie", {1.0f, 0.85f, 0.5f}},
      {Annonce::repli_du_groupe, {40, 30}, "Repli : pertes de 40 % (seuil 30 %), retour à la base", {1.0f, 0.8f, 0.4f}},
      {Annonce::contre_batterie_basculee, {true, 1}, "Contre-batterie : oui, riposte automatique (1 pièce)",
       {1.0f, 0.82f, 0.45f}},
      {Annonce::depart_localise, {false, 120}, "Départ de coups ennemi localisé (écoute, à 120 m près)",
       {1.0f, 0.62f, 0.35f}},
      {Annonce::rodeuse_perdue, {"brouillee"}, "Rôdeuse brouillée, liaison perdue : elle s'écrase", {1.0f, 0.7f, 0.35f}},
      {Annonce::zone_deminee, {"Taupe", 1}, "Taupe : zone déminée (1 mine levée)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::char_en_epaulement, {"Bastion"}, "Bastion en épaulement : châssis masqué (−60 % de face et sur les côtés)",
       jeu::ThemeJeu::M_SUCCES},
      {Annonce::mission_point_a_toucher, {"embusquer"}, "Touchez le point de l'embuscade (sur l'axe)", {0.8f, 0.9f, 1.0f}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(jeu::texte_annonce(c.code, c.valeurs), c.texte);
    EXPECT_EQ(jeu::couleur_annonce(c.code).vec(), c.couleur.vec()) << c.texte;
  }
}
