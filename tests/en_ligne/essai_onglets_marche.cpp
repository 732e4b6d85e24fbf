// Les onglets de la carrière et du marché de l'écran du commandement, contre le vrai serveur d'essai de la
// fixture : un compte neuf choisit sa carrière (puis le changement est bloqué), dépose et retire entre la base
// et le dépôt du marché (un retrait sans place dans la base ne part pas), met en vente au prix estimé et retire
// son annonce, achète à l'État et voit la livraison en route.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/calculs_marche.h"
#include "scripts/ecran_commandement/champ_nombre.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/ecran_commandement_essai.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::CalculsMarche;
using jeu::Commandement;
using jeu::EcranCommandement;
using jeu::FicheCarriere;
using jeu::OffreMarche;
using jeu::ReponseServeur;
using jeu::Reseau;
using moteur::Json;
using namespace essais_en_ligne;

namespace {

struct OngletsMarche : EcranCommandementEnLigne {
  OngletsMarche() : EcranCommandementEnLigne("om") {}
  std::int64_t depot(const char* res) { return cmd->fiche_marche ? cmd->fiche_marche->stock(res).unites : 0; }
};

}  // namespace

TEST_F(OngletsMarche, DeuxCarrieresPuisChangementBloque) {
  ouvrir("carriere");
  std::string t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Choisissez votre carrière")) << t;
  EXPECT_TRUE(contient(t, "Premier choix : dotation de départ de")) << t;
  for (const char* id : {"Choisir_combattant", "Choisir_industriel"}) {
    ASSERT_NE(trouver(id), nullptr) << id;
    EXPECT_EQ(trouver(id)->texte(), "Choisir");
  }
  ASSERT_TRUE(cmd->fiche_carriere);
  const std::int64_t dotation = cmd->fiche_carriere->dotation;
  EXPECT_GT(dotation, 0);

  // Pas de relecture : la réponse remplace la fiche, l'onglet suit.
  presser("Choisir_combattant");
  EXPECT_EQ(message(), "Carrière choisie : combattant");
  ASSERT_TRUE(cmd->fiche_carriere);
  EXPECT_EQ(cmd->fiche_carriere->carriere, "combattant");
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Carrière : ")) << t;
  EXPECT_TRUE(contient(t, "  (la vôtre)")) << t;
  EXPECT_FALSE(contient(t, "Premier choix")) << t;
  EXPECT_EQ(trouver("Choisir_combattant"), nullptr) << "pas de bouton sur sa propre carrière";
  moteur::Bouton* autre = trouver("Choisir_industriel");
  ASSERT_NE(autre, nullptr);
  EXPECT_TRUE(autre->desactive());
  EXPECT_EQ(autre->texte(), "Changement possible dans " +
                                EcranCommandement::duree(cmd->fiche_carriere->changer_dans_s));
  EXPECT_EQ(autre->texte().rfind("Changement possible dans 2", 0), 0u) << autre->texte();
  EXPECT_TRUE(contient(e->ligne_haut->texte(), moteur::formater("%d Crédits", dotation))) << e->ligne_haut->texte();

  // Le serveur refuse le changement : rien ne bouge que la ligne de message.
  const std::optional<FicheCarriere> avant = cmd->fiche_carriere;
  const std::uint64_t revision = cmd->revisions.carriere;
  const ReponseServeur refus = attendre(e->choisir_carriere("industriel"));
  EXPECT_FALSE(refus.ok);
  EXPECT_EQ(refus.code, 409);
  EXPECT_EQ(message(), "Refusé : " + refus.message);
  EXPECT_TRUE(cmd->fiche_carriere == avant);
  EXPECT_EQ(cmd->revisions.carriere, revision);

  // Le combattant ne reçoit pas de commandes d'État : il lit pourquoi, au lieu d'en attendre.
  cmd->lancer(e->ouvrir("marche"));
  ASSERT_TRUE(jusqu_a([&] { return e && e->onglet == "marche" && !e->occupe && cmd->fiche_marche.has_value(); }));
  e->ouvrir_vue("etat");
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Les commandes d'État sont réservées aux industriels")) << t;
  EXPECT_FALSE(contient(t, "Aucune commande ouverte")) << t;
}

TEST_F(OngletsMarche, DepotRetraitVenteEtMarcheDEtat) {
  ouvrir("marche");
  std::string t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "taxe 8 % à la vente")) << t;
  EXPECT_TRUE(contient(t, "lot = 10 unités")) << t;
  EXPECT_TRUE(contient(t, "Choisissez d'abord une carrière (onglet Carrière) pour vendre et acheter.")) << t;
  ASSERT_TRUE(attendre(cmd->choisir_carriere("industriel")).ok);
  for (int i = 0; i < 3; ++i) arbre.image(0.016);

  // Le filtre : "" se lit « toutes » ; une marchandise choisie part au serveur, « toutes » revient à "".
  auto* filtre = trouver<moteur::ListeOptions>("Filtre");
  ASSERT_NE(filtre, nullptr);
  EXPECT_EQ(filtre->texte_element(filtre->selection()), "toutes");
  filtre->element_choisi.emettre(5);  // kervo
  ASSERT_TRUE(jusqu_a([&] { return e->filtre == "kervo" && !e->occupe; }));
  filtre = trouver<moteur::ListeOptions>("Filtre");
  ASSERT_NE(filtre, nullptr);
  EXPECT_EQ(filtre->texte_element(filtre->selection()), "kervo");
  ASSERT_TRUE(cmd->fiche_marche);
  for (const OffreMarche& o : cmd->fiche_marche->offres) {
    EXPECT_EQ(o.ressource, "kervo") << o.id;
  }
  filtre->element_choisi.emettre(0);
  ASSERT_TRUE(jusqu_a([&] { return e->filtre.empty() && !e->occupe; }));
  filtre = trouver<moteur::ListeOptions>("Filtre");
  EXPECT_EQ(filtre->texte_element(filtre->selection()), "toutes");

  // Le dépôt : chaque passage change le dépôt et la base, et les deux s'affichent.
  e->ouvrir_vue("depot");
  const double kervo = c->ressources.at("kervo");
  ASSERT_GE(kervo, 60.0) << "une base neuve tient du kervo";
  presser("Deposer_kervo");
  EXPECT_EQ(message(), "Déposé : 10 kervo");
  EXPECT_EQ(depot("kervo"), 10);
  EXPECT_DOUBLE_EQ(c->ressources.at("kervo"), kervo - 10.0);
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, moteur::formater("Kervo : dépôt 10 · base %d", static_cast<std::int64_t>(kervo) - 10))) << t;

  // Une marchandise que le stock de la base ne tient pas : « — » et pas de bouton ; le changement du stock
  // refait la vue sans nouvelle fiche.
  const double terres = c->ressources.at("terres_rares");
  c->ressources.erase("terres_rares");
  e->_maj();
  EXPECT_TRUE(contient(textes(*e->contenu), "Terres rares : dépôt 0 · base —\n"));
  EXPECT_EQ(trouver("Deposer_terres_rares"), nullptr);
  EXPECT_EQ(trouver("Retirer_terres_rares"), nullptr);
  c->ressources["terres_rares"] = terres;
  e->_maj();
  EXPECT_NE(trouver("Deposer_terres_rares"), nullptr);

  // Un retrait qui ne tiendrait pas dans la base est refusé avant tout envoi : rien n'est détruit.
  const double plafond = c->stock_max("kervo");
  c->ressources["kervo"] = plafond - 5.0;
  presser("Retirer_kervo");
  EXPECT_EQ(message(), moteur::formater("Refusé : la base n'a de place que pour 5 kervo (stock %d sur %d) : rien n'a été "
                                        "retiré",
                                        static_cast<std::int64_t>(plafond) - 5, static_cast<std::int64_t>(plafond)));
  EXPECT_FALSE(e->derniere_reponse.ok);
  ASSERT_TRUE(attendre(cmd->charger_marche()).ok);
  EXPECT_EQ(depot("kervo"), 10) << "le serveur n'a rien reçu";
  EXPECT_DOUBLE_EQ(c->ressources.at("kervo"), plafond - 5.0);
  // Avec la place, le lot revient entier (la limite exacte est essayée sans serveur : le serveur refuse une base
  // dont le stock monte sans raison).
  c->ressources["kervo"] = kervo - 10.0;
  presser("Retirer_kervo");
  EXPECT_EQ(message(), "Retiré : 10 kervo");
  EXPECT_EQ(depot("kervo"), 0);
  EXPECT_DOUBLE_EQ(c->ressources.at("kervo"), kervo);

  // La vente : le prix part de la référence, l'estimation dit les frais que le serveur prend.
  ASSERT_TRUE(attendre(e->transferer("deposer", "kervo", 5)).ok) << message();
  e->ouvrir_vue("vendre");
  EXPECT_EQ(e->v_prix, 12) << "la référence du kervo";
  auto* prix = trouver<jeu::ChampNombre>("VentePrix");
  ASSERT_NE(prix, nullptr);
  EXPECT_EQ(prix->min(), 6);
  EXPECT_EQ(prix->max(), 36);
  auto* estimation = trouver<moteur::Etiquette>("Estimation");
  ASSERT_NE(estimation, nullptr);
  EXPECT_EQ(estimation->texte(),
            "Si tout se vend : 60 Crédits, moins 1 de frais d'annonce (payés tout de suite) et 5 de taxe, soit 54.");
  // Taper dans le prix refait l'estimation à chaque frappe, sans refaire le formulaire.
  const std::string empreinte = e->_empreinte;
  toucher(*prix);
  ASSERT_TRUE(prix->a_focus());
  taper_touche(moteur::touche::A, {.ctrl = true});
  taper("3");
  EXPECT_EQ(e->v_prix, 6) << "sous la borne basse pendant la frappe : la borne";
  taper("0");
  EXPECT_EQ(e->v_prix, 30);
  EXPECT_EQ(trouver<jeu::ChampNombre>("VentePrix"), prix) << "le formulaire n'est pas refait pendant la frappe";
  EXPECT_EQ(trouver<moteur::Etiquette>("Estimation"), estimation);
  EXPECT_EQ(e->_empreinte, empreinte);
  ASSERT_TRUE(cmd->fiche_marche);
  const jeu::EstimationVente attendue = CalculsMarche::estimer(5, 30, cmd->fiche_marche->regles);
  EXPECT_EQ(attendue.frais, 2) << "1 % de 150 : la moitié va loin de zéro";
  EXPECT_EQ(estimation->texte(), CalculsMarche::texte_estimation(attendue));
  // Une autre marchandise, choisie du doigt pendant la frappe : l'appui sur la liste finit la saisie, et le
  // prix devient la référence de la nouvelle marchandise, jamais un prix hors de ses bornes.
  auto* res = trouver<moteur::ListeOptions>("VenteRessource");
  ASSERT_NE(res, nullptr);
  toucher(*res);
  EXPECT_FALSE(prix->a_focus()) << "un appui sur un autre contrôle finit la saisie";
  ASSERT_TRUE(res->ouverte());
  toucher(res->menu()->rect_element_global(9).centre());  // rations
  EXPECT_EQ(e->v_res, "rations");
  EXPECT_EQ(e->v_prix, 6);
  EXPECT_EQ(trouver<jeu::ChampNombre>("VentePrix")->max(), 18);
  res = trouver<moteur::ListeOptions>("VenteRessource");
  res->element_choisi.emettre(4);  // kervo
  arbre.image(0.016);
  EXPECT_EQ(e->v_prix, 12);
  e->v_prix = 30;
  e->_empreinte.clear();
  e->_maj();
  EXPECT_EQ(trouver<jeu::ChampNombre>("VentePrix")->valeur(), 30);

  ASSERT_TRUE(cmd->fiche_marche);
  const std::int64_t credits = cmd->fiche_marche->credits;
  presser("BoutonVendre");
  EXPECT_EQ(message(), "Annonce publiée : 5 lots de kervo à 30 Cr");
  EXPECT_EQ(cmd->fiche_marche->credits, credits - attendue.frais) << "les frais estimés sont pris";
  EXPECT_EQ(depot("kervo"), 0);

  // L'annonce parmi les miennes, et son retrait.
  e->ouvrir_vue("annonces");
  ASSERT_EQ(cmd->fiche_marche->mes_offres.size(), 1u);
  const std::string id = cmd->fiche_marche->mes_offres[0].id;
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Kervo · 5 lots à 30 Cr · fin dans 12 h 00") || contient(t, "Kervo · 5 lots à 30 Cr · fin dans 11 h 59"))
      << t;
  presser("RetirerOffre_" + id);
  EXPECT_EQ(message(), "Annonce retirée : la marchandise revient au dépôt");
  EXPECT_EQ(depot("kervo"), 50);
  EXPECT_TRUE(contient(textes(*e->contenu), "Aucune.\n"));

  // Le marché d'État : l'achat part en livraison vers le dépôt.
  e->ouvrir_vue("etat");
  presser("Etat_rations");
  EXPECT_EQ(message(), "Achat à l'État : livraison au dépôt dans 10 min");
  e->ouvrir_vue("livraisons");
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "10 rations · État · arrivée dans 10 min")) << t;
}

// La frappe dans un champ du formulaire de vente retient la reconstruction du contenu ; chaque façon qu'a le
// joueur de finir la saisie la rend : l'image suivante montre ce qui a changé pendant la frappe (ici le dépôt
// grossi par un passage), le nombre tapé gardé. Un appui sur un onglet ouvre cet onglet, et non plus seulement
// sa couleur.
TEST_F(OngletsMarche, LaFinDeLaSaisieRendLEcranVivant) {
  ouvrir("marche");
  ASSERT_TRUE(attendre(cmd->choisir_carriere("industriel")).ok);
  struct Cas {
    const char* nom;
    std::function<void(OngletsMarche&)> finir;
  };
  const Cas cas[] = {
      {"Échap", [](OngletsMarche& s) { s.taper_touche(moteur::touche::ECHAP); }},
      {"Entrée", [](OngletsMarche& s) { s.taper_touche(moteur::touche::ENTREE); }},
      // Le coin haut gauche : le fond, qu'aucun contrôle ne prend.
      {"appui hors de tout contrôle", [](OngletsMarche& s) { s.toucher(glm::vec2(2.0f, 2.0f)); }},
      {"appui sur la liste des durées",
       [](OngletsMarche& s) {
         auto* d = s.trouver<moteur::ListeOptions>("VenteDuree");
         ASSERT_NE(d, nullptr);
         s.toucher(*d);
         d = s.trouver<moteur::ListeOptions>("VenteDuree");
         if (d && d->ouverte()) d->fermer();
       }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    e->ouvrir_vue("vendre");
    arbre.image(0.016);
    auto* lots = trouver<jeu::ChampNombre>("VenteLots");
    ASSERT_NE(lots, nullptr);
    toucher(*lots);
    ASSERT_TRUE(lots->a_focus());
    taper_touche(moteur::touche::A, {.ctrl = true});
    taper("7");
    EXPECT_EQ(e->v_lots, 7);
    const std::int64_t avant = depot("kervo");
    ASSERT_TRUE(attendre(e->transferer("deposer", "kervo", 1)).ok) << message();
    const std::string apres = moteur::formater("Dans votre dépôt : %d unités", avant + 10);
    EXPECT_EQ(trouver<jeu::ChampNombre>("VenteLots"), lots) << "pendant la frappe, rien n'est refait";
    EXPECT_FALSE(contient(textes(*e->contenu), apres));
    k.finir(*this);
    arbre.image(0.016);
    EXPECT_EQ(moteur::GestionnaireUi::de(arbre).focus(), nullptr);
    EXPECT_TRUE(contient(textes(*e->contenu), apres)) << textes(*e->contenu);
    auto* refait = trouver<jeu::ChampNombre>("VenteLots");
    ASSERT_NE(refait, nullptr);
    EXPECT_EQ(refait->valeur(), 7) << "le nombre tapé reste";
    EXPECT_EQ(refait->texte(), "7");
  }

  // Un onglet touché pendant la frappe s'ouvre : son contenu remplace le formulaire.
  e->ouvrir_vue("vendre");
  arbre.image(0.016);
  auto* prix = trouver<jeu::ChampNombre>("VentePrix");
  ASSERT_NE(prix, nullptr);
  toucher(*prix);
  taper("1");
  ASSERT_TRUE(prix->a_focus());
  toucher(*e->boutons_onglets.at("scores"));
  ASSERT_TRUE(jusqu_a([&] { return !e->occupe; }));
  EXPECT_EQ(e->onglet, "scores");
  EXPECT_EQ(trouver<jeu::ChampNombre>("VentePrix"), nullptr);
  EXPECT_FALSE(contient(textes(*e->contenu), "Mettre en vente")) << textes(*e->contenu);
}

// Une mise à jour du contenu qui arrive entre l'appui et le relâchement (une réponse, une relecture, le stock qui
// bouge) attend le relâchement : le bouton touché agit, puis la vue se refait.
TEST_F(OngletsMarche, UneMiseAJourPendantLAppuiNePerdPasLeGeste) {
  ouvrir("marche");
  ASSERT_TRUE(attendre(cmd->choisir_carriere("industriel")).ok);
  e->ouvrir_vue("depot");
  for (int i = 0; i < 3; ++i) arbre.image(0.016);
  moteur::Bouton* b = trouver("Deposer_kervo");
  ASSERT_NE(b, nullptr);
  const glm::vec2 p = b->rect_global().centre();
  e->message("");
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  arbre.image(0.016);
  c->ressources["kervo"] -= 1.0;  // la vue a changé : elle se referait sous le doigt
  e->_maj();
  arbre.image(0.016);
  EXPECT_EQ(trouver("Deposer_kervo"), b) << "le bouton tenu n'est pas refait";
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  ASSERT_TRUE(jusqu_a([&] { return !e->ligne_message->texte().empty() && !e->occupe; }));
  EXPECT_EQ(message(), "Déposé : 10 kervo");
  EXPECT_EQ(depot("kervo"), 10);
}
