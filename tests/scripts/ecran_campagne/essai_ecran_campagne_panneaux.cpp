// La carte et les panneaux dans le vrai écran de campagne, hors ligne, sur la vue d'essai tenue par le
// service : un appui choisit un secteur et ouvre son panneau, la part de l'écran laissée à la carte, le
// panneau de la compagnie et ses marques, le formulaire d'absence (ses choix ne partent pas, un refus le
// garde ouvert avec la relecture), le panneau pour rejoindre et le bilan d'absence.
#include <gtest/gtest.h>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_campagne/panneaux_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

using jeu::EcranCampagne;
using moteur::Json;

// Services seuls (hors ligne) et l'écran ouvert sur la vue donnée.
struct Ecran {
  moteur::Arbre arbre;
  jeu::Theatre* t = nullptr;
  EcranCampagne* e = nullptr;
  Json brute;  // la vue telle que le serveur l'a écrite ; `poser` la fait lire au service
  explicit Ecran(Json vue = essais_campagne::vue_essai()) {
    arbre.racine().creer<jeu::Reseau>();
    t = arbre.racine().creer<jeu::Theatre>();
    poser(std::move(vue));
    EcranCampagne::enregistrer(arbre);
    arbre.changer_ecran("campagne");
    images(3);
    e = dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  void poser(Json vue) {
    t->vue = essais_campagne::fiche(vue);
    brute = std::move(vue);
  }
  void images(int n) { arbre.executer_images(n, 1.0 / 60.0); }
  template <class T = moteur::Controle>
  T* trouve(std::string_view nom) {
    return dynamic_cast<T*>(arbre.racine().trouver_descendant(nom));
  }
  void appui(glm::vec2 p) {
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    images(2);
  }
  // Un bouton visible de ce nom, pressé par l'entrée.
  void presser(std::string_view nom) {
    auto* b = trouve<moteur::Bouton>(nom);
    ASSERT_NE(b, nullptr) << nom;
    ASSERT_TRUE(b->visible_dans_arbre()) << nom;
    appui(b->rect_global().centre());
  }
  // Un bouton visible de ce texte sous ce panneau (les boutons sans nom fixe), pressé par l'entrée.
  void presser_texte(moteur::Controle* panneau, const std::string& texte) {
    moteur::Bouton* trouve = nullptr;
    std::vector<moteur::Controle*> pile{panneau};
    while (!pile.empty() && !trouve) {
      moteur::Controle* c = pile.back();
      pile.pop_back();
      if (auto* b = dynamic_cast<moteur::Bouton*>(c); b && b->texte() == texte && b->visible_dans_arbre()) trouve = b;
      for (moteur::Controle* x : c->enfants_controles()) pile.push_back(x);
    }
    ASSERT_NE(trouve, nullptr) << texte;
    appui(trouve->rect_global().centre());
  }
  std::vector<std::string> avis() {
    std::vector<std::string> r;
    for (moteur::Controle* p : e->colonne_avis->enfants_controles())
      for (moteur::Controle* l : p->enfants_controles())
        if (auto* x = dynamic_cast<moteur::Etiquette*>(l)) r.push_back(x->texte());
    return r;
  }
  // Les textes des étiquettes d'une boîte, dans l'ordre.
  static std::vector<std::string> textes(const moteur::Controle* b) {
    std::vector<std::string> r;
    for (moteur::Controle* c : b->enfants_controles())
      if (auto* x = dynamic_cast<moteur::Etiquette*>(c)) r.push_back(x->texte());
    return r;
  }
};

TEST(EcranCampagneCarte, UnAppuiChoisitLeSecteurEtOuvreSonPanneau) {
  Ecran s;
  ASSERT_NE(s.e, nullptr);
  auto* carte = dynamic_cast<jeu::CarteSecteurs*>(s.e->carte.get());
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(carte->nom(), "Carte");
  ASSERT_EQ(s.e->centres.size(), 35u);
  EXPECT_NEAR(s.e->rayon, 73.51f, 0.01f);  // la carte fait 1280 × 602 sous une barre de 56 px
  // Au repos, inscrit, panneaux fermés : la carte a au moins 80 % de l'écran.
  const double libre = s.e->part_carte();
  EXPECT_GE(libre, 0.8);
  EXPECT_LT(libre, 1.0);
  // Un appui sur le secteur 10 : le panneau, « Envoyer ma compagnie ici » (la compagnie est en 9).
  s.appui(s.e->point_ecran(10));
  EXPECT_EQ(s.e->selection, 10);
  EXPECT_EQ(carte->selection, 10);
  ASSERT_TRUE(s.e->panneau_secteur->visible());
  const auto t = Ecran::textes(s.e->boite_secteur.get());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], jeu::PanneauxCampagne::titre_secteur(*s.t, 10));
  EXPECT_EQ(t[1], jeu::PanneauxCampagne::corps_secteur(*s.t, 10));
  EXPECT_NE(s.trouve("BoutonEnvoyerIci"), nullptr);
  EXPECT_EQ(s.trouve("BoutonJouerIci"), nullptr);
  EXPECT_LT(s.e->part_carte(), libre);
  // Sur son propre secteur : pas d'envoi.
  s.appui(s.e->point_ecran(9));
  EXPECT_EQ(s.e->selection, 9);
  EXPECT_EQ(s.trouve("BoutonEnvoyerIci"), nullptr);
  // Une nouvelle vue : le panneau du secteur choisi se remplit de nouveau (la compagnie est partie en 3).
  Json v = s.brute;
  v["compagnies"][0]["secteur"] = 3;
  s.poser(v);
  s.t->vue_change.emettre();
  s.images(2);
  EXPECT_NE(s.trouve("BoutonEnvoyerIci"), nullptr);
  // « Fermer », puis un appui hors de tout secteur : plus rien de choisi.
  s.presser_texte(s.e->panneau_secteur.get(), "Fermer");
  EXPECT_EQ(s.e->selection, -1);
  EXPECT_FALSE(s.e->panneau_secteur->visible());
  s.appui(s.e->point_ecran(4));
  s.appui(s.e->carte->position_globale() + glm::vec2(3, 3));
  EXPECT_EQ(s.e->selection, -1);
  EXPECT_FALSE(s.e->panneau_secteur->visible());
  EXPECT_NEAR(s.e->part_carte(), libre, 1e-9);
}

// Chaque nouvelle vue refait la mise à jour et la mise en page de l'écran ; la carte, elle, ne se redessine
// que si ce qu'elle montre a changé.
TEST(EcranCampagneCarte, LaCarteSeRedessineSeulementQuandLaVueChange) {
  Ecran s;
  auto* carte = dynamic_cast<jeu::CarteSecteurs*>(s.e->carte.get());
  ASSERT_NE(carte, nullptr);
  auto composer = [&](int n) {
    for (int k = 0; k < n; ++k) {
      s.images(1);
      moteur::ListeDessin2D l;
      moteur::GestionnaireUi::de(s.arbre).remplir(l, {1280, 720});
    }
  };
  composer(2);
  const int d0 = carte->dessins;
  EXPECT_GE(d0, 1);
  s.t->vue_change.emettre();  // la même vue, relue
  composer(30);
  EXPECT_EQ(carte->dessins, d0);
  Json v = s.brute;
  v["secteurs"][3]["proprio"] = "N";
  s.poser(v);
  s.t->vue_change.emettre();
  composer(2);
  EXPECT_EQ(carte->dessins, d0 + 1);
  EXPECT_EQ(carte->_couleur_secteur(3), jeu::CarteSecteurs::couleur_coalition("N"));
}

TEST(EcranCampagneCarte, PanneauDeLaCompagnieMarquesEtRefusHorsLigne) {
  Ecran s;
  s.presser("BoutonCompagnie");
  ASSERT_TRUE(s.e->panneau_compagnie->visible());
  // Sans seuil, la marque est sur 40 % ; la posture de la vue (aucune ici) n'en a pas.
  EXPECT_EQ(s.trouve<moteur::Bouton>("Seuil_40")->texte(), "● 40 %");
  EXPECT_EQ(s.trouve<moteur::Bouton>("Seuil_60")->texte(), "60 %");
  EXPECT_EQ(s.trouve<moteur::Bouton>("Posture_tenir")->texte(), "Tenir");
  Json v = s.brute;
  v["compagnies"][0]["posture"] = "harceler";
  v["compagnies"][0]["seuil"] = 60;
  s.poser(v);
  s.t->vue_change.emettre();
  s.images(2);
  EXPECT_EQ(s.trouve<moteur::Bouton>("Posture_harceler")->texte(), "● Harceler");
  EXPECT_EQ(s.trouve<moteur::Bouton>("Seuil_60")->texte(), "● 60 %");
  // Hors ligne, le réglage est refusé : l'avis le dit, la marque reste.
  const std::size_t avant = s.avis().size();
  s.presser("Seuil_25");
  s.images(3);
  const auto a = s.avis();
  ASSERT_GT(a.size(), avant);
  EXPECT_EQ(a.back().rfind("Réglage refusé : ", 0), 0u) << a.back();
  EXPECT_EQ(s.trouve<moteur::Bouton>("Seuil_60")->texte(), "● 60 %");
  s.presser_texte(s.e->panneau_compagnie.get(), "▸ Replier");
  EXPECT_FALSE(s.e->panneau_compagnie->visible());
}

// Une relecture de la vue qui arrive entre l'appui et le relâchement ne perd pas le geste : le panneau se
// refait au relâchement, et le bouton touché agit (hors ligne, son réglage est refusé et l'avis le dit).
TEST(EcranCampagneCarte, UneRelectureEntreAppuiEtRelachementNePerdPasLeGeste) {
  Ecran s;
  s.presser("BoutonCompagnie");
  ASSERT_TRUE(s.e->panneau_compagnie->visible());
  auto* b = s.trouve<moteur::Bouton>("Seuil_25");
  ASSERT_NE(b, nullptr);
  const glm::vec2 p = b->rect_global().centre();
  const std::size_t avant = s.avis().size();
  s.arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  s.images(1);
  Json v = s.brute;
  v["compagnies"][0]["posture"] = "tenir";
  s.poser(v);
  s.t->vue_change.emettre();
  s.images(1);
  // Pendant l'appui, le bouton touché est toujours celui du panneau.
  EXPECT_EQ(s.trouve<moteur::Bouton>("Seuil_25"), b);
  s.arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
  s.images(3);
  const auto a = s.avis();
  ASSERT_GT(a.size(), avant);
  EXPECT_EQ(a.back().rfind("Réglage refusé : ", 0), 0u) << a.back();
  // Relâché, le panneau s'est refait sur la vue nouvelle.
  EXPECT_EQ(s.trouve<moteur::Bouton>("Posture_tenir")->texte(), "● Tenir");
}

TEST(EcranCampagneCarte, FormulaireDAbsenceChoixLocauxEtRefusQuiLeGarde) {
  Ecran s;
  Json v = s.brute;
  v["compagnies"][0]["posture"] = "tenir";
  s.poser(v);
  s.presser("BoutonAbsent");
  ASSERT_TRUE(s.e->panneau_absent->visible());
  EXPECT_EQ(s.e->absent_posture, "tenir");
  EXPECT_EQ(s.e->absent_seuil, 40);
  EXPECT_EQ(s.trouve<moteur::Bouton>("Absent_tenir")->texte(), "● Tenir");
  // Les choix changent le formulaire seulement : aucun avis, rien d'envoyé.
  const std::size_t avant = s.avis().size();
  s.presser("Absent_repli");
  s.presser("AbsentSeuil_60");
  EXPECT_EQ(s.e->absent_posture, "repli");
  EXPECT_EQ(s.e->absent_seuil, 60);
  EXPECT_EQ(s.trouve<moteur::Bouton>("Absent_repli")->texte(), "● Défendre en se repliant");
  EXPECT_EQ(s.trouve<moteur::Bouton>("AbsentSeuil_60")->texte(), "● 60 %");
  s.presser_texte(s.e->panneau_absent.get(), "Annuler");
  EXPECT_FALSE(s.e->panneau_absent->visible());
  EXPECT_EQ(s.avis().size(), avant);
  // Refusée (hors ligne) : le formulaire reste, la relecture reprend, l'avis le dit.
  s.presser("BoutonAbsent");
  s.t->suivi = true;
  s.presser("BoutonConfirmerAbsent");
  s.images(3);
  EXPECT_TRUE(s.e->panneau_absent->visible());
  EXPECT_TRUE(s.t->suivi);
  ASSERT_FALSE(s.avis().empty());
  EXPECT_EQ(s.avis().back().rfind("Impossible : ", 0), 0u) << s.avis().back();
}

TEST(EcranCampagneCarte, PanneauPourRejoindreEtBilanDAbsence) {
  Json v = essais_campagne::vue_essai();
  v["moi"]["inscrit"] = false;
  // Aucune compagnie de l'alliance inscrite : les deux coalitions sont offertes.
  for (Json& c : v["compagnies"]) c["alliance"] = false;
  Ecran s(v);
  // Le cadre le montre seulement en ligne ; son contenu se lit ici directement.
  s.e->_maj_rejoindre();
  auto t = Ecran::textes(s.e->boite_rejoindre.get());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "Rejoindre « essai »");
  ASSERT_NE(s.trouve<moteur::Bouton>("BoutonRejoindreNord"), nullptr);
  EXPECT_EQ(s.trouve<moteur::Bouton>("BoutonRejoindreNord")->texte(), "Coalition du Nord (4)");
  EXPECT_EQ(s.trouve<moteur::Bouton>("BoutonRejoindreSud")->texte(), "Coalition du Sud (3)");
  s.brute["campagne"]["deploiement_ouvert"] = false;
  s.poser(s.brute);
  s.e->_maj_rejoindre();
  s.images(1);
  t = Ecran::textes(s.e->boite_rejoindre.get());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], "Plus de nouvelle compagnie après H66 : attendez la campagne suivante (elle recommence seule).");
  EXPECT_EQ(s.trouve("BoutonRejoindreNord"), nullptr);
  // Le bilan : titre, cinq lignes au plus, « Voir la carte » qui le ferme.
  Json bilan{{"montrer", true}, {"lignes", Json::array()}};
  for (int k = 0; k < 7; ++k) bilan["lignes"].push_back("Kervo pris à H" + std::to_string(10 + k));
  std::string raison;
  jeu::PanneauxCampagne::remplir_bilan(*s.e, jeu::lire_absence(bilan, raison).value());
  s.images(1);
  ASSERT_TRUE(s.e->panneau_absence->visible());
  t = Ecran::textes(s.e->boite_absence.get());
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[1], "• Kervo pris à H10");
  s.presser("BoutonVoirCarte");
  EXPECT_FALSE(s.e->panneau_absence->visible());
}

}  // namespace
