// Boucle de la bataille : règles de victoire dans leur ordre, fin unique, retour à la base.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/scene/scene.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

// Détruit l'unité comme le combat le fera : elle meurt et le dit.
void detruire(Unite* u) {
  u->vivant = false;
  u->detruite.emettre(u);
}

void detruire_combattantes(essai::BatailleEssai& b, int camp) {
  for (Unite* u : b.camp(camp))
    if (u->vivant && u->est_combattante()) detruire(u);
}

int occurrences(const std::string& texte, const std::string& morceau) {
  int n = 0;
  for (std::size_t i = texte.find(morceau); i != std::string::npos; i = texte.find(morceau, i + 1)) ++n;
  return n;
}

}  // namespace

// Chaque règle dans son ordre : la première qui tient donne le vainqueur et la raison.
TEST(FinBataille, ReglesDansLeurOrdre) {
  struct Cas {
    const char* nom;
    double res_joueur, res_ennemi;
    bool base_ennemie_detruite, sans_ennemis, sans_joueur, joueur_retire;
    int vainqueur;  // -1 : pas de fin
    const char* raison;
  };
  const std::vector<Cas> cas = {
      {"les deux à 250 : le joueur d'abord", 250, 250, false, false, false, false, 0,
       "250 ressources rapportées à la base arrière"},
      {"l'ennemi à 250", 0, 250, true, true, false, false, 1, "L'ennemi a rapporté 250 ressources à sa base arrière"},
      {"base ennemie détruite, ennemis vivants", 249, 249.9, true, false, true, false, 0,
       "Base déployable ennemie détruite : la Fédération se retire"},
      {"plus d'ennemis", 0, 0, false, true, true, false, 0, "Toutes les unités ennemies sont détruites"},
      {"plus de nos unités", 0, 0, false, false, true, false, 1, "Toutes nos unités sont détruites"},
      {"plus de nos unités après le retrait", 0, 0, false, false, true, true, -1, ""},
      {"rien", 0, 0, false, false, false, false, -1, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    essai::BatailleEssai b;
    Principal* p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    jeu::Logistique& l = *p->logistique();
    l.camp(0).res_arrivees = c.res_joueur;
    l.camp(1).res_arrivees = c.res_ennemi;
    if (c.base_ennemie_detruite) l.camp(1).etat = "detruite";
    if (c.joueur_retire) l.camp(0).etat = "retiree";
    for (int camp : {0, 1})
      if ((camp == 1 && c.sans_ennemis) || (camp == 0 && c.sans_joueur))
        for (Unite* u : b.camp(camp))
          if (u->est_combattante()) u->vivant = false;
    moteur::CaptureJournal j;
    p->_regles();
    EXPECT_EQ(p->vainqueur(), c.vainqueur);
    EXPECT_EQ(p->fini(), c.vainqueur >= 0);
    if (c.vainqueur >= 0) {
      EXPECT_TRUE(j.contient(moteur::formater("fin de partie : %s gagne (%s) à 0 s", Principal::nom_camp(c.vainqueur), c.raison)))
          << j.texte();
    }
  }
}

// Une bataille rapide sans affichage va jusqu'au bout : l'ennemi perd ses unités de combat, la règle
// le voit au tour suivant, la fin est écrite une fois et l'horloge s'arrête.
TEST(FinBataille, BatailleRapideJusquAuBout) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  moteur::CaptureJournal j;
  b.avancer(2.0);
  EXPECT_FALSE(p->fini());
  detruire_combattantes(b, Unite::KOSTRAVA);
  b.avancer(0.6);
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), Unite::ARVEL);
  const double t = p->temps();
  EXPECT_NEAR(t, 2.5, 0.6);
  // Un second appel, d'une règle ou d'ailleurs, ne change rien.
  p->terminer(Unite::KOSTRAVA, "autre");
  detruire_combattantes(b, Unite::ARVEL);
  b.avancer(2.0);
  EXPECT_EQ(p->vainqueur(), Unite::ARVEL);
  EXPECT_EQ(p->temps(), t);
  EXPECT_EQ(occurrences(j.texte(), "fin de partie :"), 1) << j.texte();
  EXPECT_TRUE(j.contient("gagne (Toutes les unités ennemies sont détruites)"));
}

// Règles éteintes : aucune fin, même sans ennemis ; rallumées, elles tournent à l'image suivante.
TEST(FinBataille, ReglesEteintesPuisRallumees) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  p->activer_regles(false);
  detruire_combattantes(b, Unite::KOSTRAVA);
  b.avancer(3.0);
  EXPECT_FALSE(p->fini());
  EXPECT_LT(jeu::AccesEssai(p)._t_regles(), 0.0);
  p->activer_regles(true);
  b.avancer(1.0 / 30.0);
  EXPECT_TRUE(p->fini());
}

// L'horloge compte le temps de jeu, s'arrête en pause ; l'ombre suit la distance de la caméra.
TEST(FinBataille, HorlogePauseEtOmbre) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  const double t0 = p->temps();
  b.avancer(1.0);
  EXPECT_NEAR(p->temps() - t0, 1.0, 1e-6);
  b.arbre.regler_pause(true);
  b.avancer(1.0);
  EXPECT_NEAR(p->temps() - t0, 1.0, 1e-6);
  b.arbre.regler_pause(false);
  for (const auto& [d, attendu] : std::vector<std::pair<double, float>>{{50.0, 200.0f}, {330.0, 528.0f}, {2000.0, 1400.0f}}) {
    p->cam()->distance = p->cam()->distance_voulue = d;
    b.avancer(1.0 / 30.0);
    EXPECT_NEAR(p->soleil()->distance_ombre, attendu, 1.0f) << d;
  }
}

// La réponse du serveur de la campagne va à la ligne de résultat de l'écran de fin, dans sa couleur,
// jamais au fil des messages : perdue sans bataille ; une part négative se montre à 0.
TEST(FinBataille, ReponseDeLaCampagne) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  std::vector<std::pair<std::string, glm::vec4>> resultats, fil;
  p->evenements.texte_campagne.connecter(
      [&](const std::string& t, const moteur::Couleur& c) { resultats.emplace_back(t, c.vec()); });
  p->evenements.message.connecter([&](const std::string& t, const moteur::Couleur& c) { fil.emplace_back(t, c.vec()); });
  Principal::_reponse_bataille(moteur::Lien<Principal>{}, moteur::Json{{"ok", true}}, {0.5, 0.5});
  EXPECT_TRUE(resultats.empty());
  Principal::_reponse_bataille(p, moteur::Json{{"ok", true}}, {-0.12, 0.734});
  Principal::_reponse_bataille(p, moteur::Json{{"ok", false}, {"message", "ticket périmé"}}, {0.1, 0.2});
  ASSERT_EQ(resultats.size(), 2u);
  EXPECT_EQ(resultats[0].first, "Résultat accepté par le serveur : pertes 0 %, ennemi 73 %");
  EXPECT_EQ(resultats[0].second, glm::vec4(0.6f, 1.0f, 0.65f, 1.0f));
  EXPECT_EQ(resultats[1].first, "Le serveur n'a pas retenu ce résultat (ticket périmé) : il résout la bataille lui-même");
  EXPECT_EQ(resultats[1].second, glm::vec4(1.0f, 0.75f, 0.45f, 1.0f));
  EXPECT_TRUE(fil.empty());
  // Hors campagne, rien ne part.
  resultats.clear();
  p->envoyer_bataille(true);
  EXPECT_TRUE(resultats.empty());
}

// Le retour : vitesse 1, sans pause ; l'écran de la base arrière quand il existe, sinon on le dit.
TEST(FinBataille, RetourALaBase) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  b.arbre.regler_pause(true);
  moteur::CaptureJournal j;
  p->retour_base();
  EXPECT_EQ(b.arbre.echelle_temps(), 1.0);
  EXPECT_FALSE(b.arbre.pause());
  EXPECT_FALSE(j.contient("n'existe pas encore")) << j.texte();
  b.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_NE(b.arbre.ecran_courant(), nullptr);
  EXPECT_EQ(b.arbre.ecran_courant()->nom(), "base_arriere");
}

// En expédition, une bataille qui n'est pas finie ne se quitte pas par là.
TEST(FinBataille, ExpeditionEnCoursResteLa) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  b.arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("base_arriere"); });
  jeu::AccesEssai(p).expedition() = true;
  p->retour_base();
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_EQ(b.arbre.ecran_courant(), p);
}
