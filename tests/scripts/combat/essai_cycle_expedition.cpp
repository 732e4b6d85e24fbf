// Sorties de la bataille par de vrais appuis (clics injectés) : cycle complet d'une expédition depuis la
// base arrière (départ, retrait, retour avec le bilan, second départ), de même avec une victoire et avec
// le jeu fermé en pleine bataille puis relancé ; visite de la base pendant le combat avec un renfort
// poussé depuis le panneau ; « Base arrière » d'une partie rapide et « Campagne » d'une bataille de
// campagne.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/expedition_essai.h"

using jeu::BaseArriere;
using jeu::Interface;
using jeu::Principal;
using jeu::Unite;

namespace {

struct Cycle : essai::ExpeditionEssai {
  Cycle() : ExpeditionEssai({"bastion", "furet"}) {
    // L'écran de la base arrière, comme au démarrage du jeu.
    arbre.changer_ecran("base_arriere");
    arbre.image(1.0 / 60.0);
  }
  BaseArriere* base() { return dynamic_cast<BaseArriere*>(arbre.ecran_courant()); }
  Principal* bataille() { return dynamic_cast<Principal*>(arbre.ecran_courant()); }
  moteur::Controle* dans(moteur::Noeud* n, const std::string& nom) {
    return n ? dynamic_cast<moteur::Controle*>(n->trouver_descendant(nom)) : nullptr;
  }
  // Départ par le bouton de la base : l'écran de bataille s'ouvre sur l'expédition.
  Principal* depart() {
    BaseArriere* b = base();
    EXPECT_NE(b, nullptr);
    if (!b) return nullptr;
    cliquer(b->btn_envoyer().get());
    arbre.image(1.0 / 60.0);
    Principal* q = bataille();
    EXPECT_NE(q, nullptr);
    if (q) {
      EXPECT_TRUE(q->expedition());
      p = q;
    }
    return q;
  }
  // Le bouton de retour de l'écran de fin, puis l'écran de la base avec son bilan.
  void retour_fin() {
    ASSERT_NE(bataille(), nullptr);
    Interface* h = bataille()->interface().get();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->panneau_fin->visible());
    cliquer(h->btn_fin_base.get());
    arbre.image(1.0 / 60.0);
    ASSERT_NE(base(), nullptr);
    EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
    EXPECT_TRUE(base()->panneau_bilan()->visible());
  }
};

}  // namespace

// Base → départ → bataille → retrait confirmé → rapatriement → retour à la base avec le bilan →
// second départ : rien que des clics.
TEST(CycleExpedition, RetraitParLesBoutons) {
  Cycle c;
  ASSERT_NE(c.base(), nullptr);
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  const std::vector<Unite*> u = c.de_la_base();
  ASSERT_EQ(u.size(), 2u);
  // Les deux dans le périmètre (mise en place de l'essai, pas une commande du joueur).
  c.poser_depuis_base(u[0], 8.0, 8.0);
  c.poser_depuis_base(u[1], -8.0, -8.0);
  // Les numéros de la base : les unités partent avec l'écran de bataille.
  const std::vector<int> ids = {u[0]->id_campagne, u[1]->id_campagne};
  Interface* h = p->interface().get();
  c.cliquer(h->btn_retirer.get());
  ASSERT_TRUE(h->panneau_confirmer->visible());
  EXPECT_NE(h->lbl_confirmer->texte().find("Aucune unité hors de la base."), std::string::npos);
  c.cliquer(c.dans(h->panneau_confirmer.get(), "Oui"));
  EXPECT_FALSE(h->panneau_confirmer->visible());
  c.arbre.image(1.0 / 60.0);
  EXPECT_EQ(c.camp_joueur().etat, "retiree");
  EXPECT_TRUE(p->rapatriement());
  // Les rapatriés roulent jusqu'au bout de la MSR, au bord de la carte.
  const double depart = p->temps();
  for (int i = 0; i < 600 && !p->fini(); ++i) c.avancer(1.0);
  ASSERT_TRUE(p->fini());
  EXPECT_GT(p->temps() - depart, c.camp_joueur().longueur / 20.0) << c.camp_joueur().longueur;
  EXPECT_EQ(p->resultat_expedition(), "retrait");
  EXPECT_EQ(h->lbl_fin->texte(), "Retrait");
  c.retour_fin();
  // L'expédition est close, les sorts appliqués, la sauvegarde le dit.
  jeu::Campagne& base = c.campagne();
  EXPECT_FALSE(base.expedition.active);
  EXPECT_EQ(base.dernier_bilan.resultat, "retrait");
  for (const int id : ids) EXPECT_EQ(base.unite(id)->etat, "pret");
  EXPECT_GE(base.unite(ids[0])->xp, jeu::Campagne::XP_SURVIE);
  const moteur::Json s = c.sauvegarde();
  EXPECT_TRUE(s["expedition"].empty());
  EXPECT_EQ(s["dernier_bilan"]["resultat"], "retrait");
  // Le bilan fermé, un second départ est accepté.
  c.cliquer(c.base()->btn_bilan_ok().get());
  EXPECT_TRUE(c.depart());
  EXPECT_TRUE(base.expedition.active);
}

// Le même cycle gagné : l'ennemi perd ses unités de combat, la règle finit la bataille, le retour mène
// au bilan de la victoire.
TEST(CycleExpedition, VictoireParLesBoutons) {
  Cycle c;
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  for (Unite* x : c.camp(Unite::KOSTRAVA))
    if (x->est_combattante()) {
      x->vivant = false;
      x->detruite.emettre(x);
    }
  c.avancer(1.0);
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), Unite::ARVEL);
  EXPECT_EQ(p->interface()->lbl_fin->texte(), "Victoire");
  EXPECT_TRUE(p->interface()->lbl_fin_bilan->visible());
  const int id = c.de_la_base().front()->id_campagne;
  c.retour_fin();
  jeu::Campagne& base = c.campagne();
  EXPECT_FALSE(base.expedition.active);
  EXPECT_EQ(base.dernier_bilan.resultat, "victoire");
  EXPECT_EQ(base.unite(id)->etat, "pret");
  EXPECT_EQ(c.sauvegarde()["dernier_bilan"]["resultat"], "victoire");
  c.cliquer(c.base()->btn_bilan_ok().get());
  EXPECT_TRUE(c.depart());
}

// Fenêtre fermée en pleine bataille : les sorts sont relevés et sauvés ; le jeu relancé clôt
// l'expédition en retrait sur ces sorts, montre le bilan et accepte un nouveau départ.
TEST(CycleExpedition, FermeEnPleineBatailleEtRelance) {
  std::string dossier;
  int dedans = 0, dehors = 0;
  {
    Cycle c;
    dossier = c.dossier;
    Principal* p = c.depart();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    const std::vector<Unite*> u = c.de_la_base();
    c.poser_depuis_base(u[0], 5.0);
    c.poser_depuis_base(u[1], 350.0);
    dedans = u[0]->id_campagne;
    dehors = u[1]->id_campagne;
    c.avancer(2.0);
    // La croix de la fenêtre, comme l'envoie le système.
    c.arbre.injecter(moteur::Evenement::de_fenetre(moteur::EvenementFenetre::fermeture_demandee));
    c.arbre.image(1.0 / 60.0);
    EXPECT_TRUE(c.arbre.quitte());
    const moteur::Json s = c.sauvegarde();
    ASSERT_TRUE(s["expedition"]["active"].get<bool>());
    EXPECT_EQ(s["expedition"]["sur_carte"][std::to_string(dedans)]["sort"], "rentree");
    EXPECT_EQ(s["expedition"]["sur_carte"][std::to_string(dehors)]["sort"], "abandonnee");
    // Le fichier survit à la fin de cet essai-ci : on le met de côté.
    std::filesystem::copy_file(moteur::Fichiers::chemin_utilisateur("base_arriere.json"), dossier + ".json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Relance : un nouvel arbre, la base chargée depuis le fichier.
  essai::BatailleEssai relance;
  std::filesystem::create_directories(dossier);
  moteur::Fichiers::regler_dossier_utilisateur(dossier);
  std::filesystem::copy_file(dossier + ".json", moteur::Fichiers::chemin_utilisateur("base_arriere.json"),
                             std::filesystem::copy_options::overwrite_existing);
  jeu::Campagne& base = relance.campagne();
  base.demarrer_hors_ligne();
  relance.arbre.changer_ecran("base_arriere");
  relance.arbre.image(1.0 / 60.0);
  auto* b = dynamic_cast<BaseArriere*>(relance.arbre.ecran_courant());
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(base.expedition.active);
  EXPECT_EQ(base.dernier_bilan.resultat, "retrait");
  EXPECT_EQ(base.dernier_bilan.raison, "Partie interrompue (jeu fermé pendant l'expédition) : compté comme un retrait");
  EXPECT_EQ(base.unite(dedans)->etat, "pret");
  EXPECT_EQ(base.unite(dehors)->etat, "abandonnee");
  EXPECT_TRUE(b->panneau_bilan()->visible());
  // Nouveau départ par le bouton : il reprend l'abandonnée de la carte.
  auto clic = [&](moteur::Controle* ctl) {
    const moteur::Rect2D r = ctl->rect_global();
    const glm::vec2 q = r.position + r.taille * 0.5f;
    relance.arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
    relance.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    relance.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, false, 0));
    relance.arbre.image(1.0 / 60.0);
  };
  clic(b->btn_bilan_ok().get());
  clic(b->btn_envoyer().get());
  relance.arbre.image(1.0 / 60.0);
  auto* p = dynamic_cast<Principal*>(relance.arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->expedition());
  EXPECT_TRUE(base.expedition.active);
  EXPECT_EQ(base.expedition.recuperables, std::vector<int>{dehors});
  moteur::Fichiers::regler_dossier_utilisateur("");
  std::error_code ec;
  std::filesystem::remove_all(dossier, ec);
  std::filesystem::remove(dossier + ".json", ec);
}

// Visite de la base pendant le combat : la bataille gelée (ni temps de jeu ni minuteries), la base qui
// tourne à ×1, un renfort poussé depuis le panneau qui part avec le convoi suivant, puis la même
// bataille reprise à la même échelle du temps.
TEST(CycleExpedition, VisiteDeLaBaseEtRenfort) {
  Cycle c;
  jeu::Campagne& base = c.campagne();
  // Le premier Furet prêt de la réserve (hors de la grille) : son bouton est sur la première rangée.
  ASSERT_FALSE(base.reserve("furet").empty());
  const int renfort = base.reserve("furet").front()->id;
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  c.avancer(1.0);
  ASSERT_EQ(c.arbre.echelle_temps(), 2.0);
  const double temps = p->temps();
  bool minuterie = false;
  c.arbre.apres(0.5, p, [&minuterie] { minuterie = true; });
  const std::size_t convois_avant = c.camp_joueur().convois.size();
  c.cliquer(c.dans(p, "Visite"));
  BaseArriere* b = c.base();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->en_visite());
  EXPECT_EQ(base.combat_en_attente.get(), p);
  EXPECT_EQ(c.arbre.echelle_temps(), 1.0);
  EXPECT_FALSE(p->visible());
  EXPECT_FALSE(p->interface()->couche->visible());
  EXPECT_EQ(b->btn_envoyer().get(), nullptr);
  // Dix secondes de visite : la base avance, la bataille non.
  const double base_avant = base.temps_base;
  c.arbre.executer_images(600, 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(p->temps(), temps);
  EXPECT_FALSE(minuterie);
  EXPECT_GT(base.temps_base, base_avant + 5.0);
  // Le panneau des renforts : la réserve, les convois, un renfort poussé.
  c.cliquer(b->btn_renforts().get());
  ASSERT_TRUE(b->panneau_renforts()->visible());
  ASSERT_EQ(b->renfort_boutons().count(renfort), 1u);
  c.arbre.image(1.0 / 60.0);
  c.cliquer(b->renfort_boutons().at(renfort).get());
  EXPECT_EQ(base.unite(renfort)->etat, "engagee");
  EXPECT_EQ(c.camp_joueur().remplacements, std::vector<std::string>{"furet"});
  EXPECT_EQ(b->renfort_boutons().count(renfort), 0u);
  EXPECT_NE(b->lbl_convois()->texte().find("En attente du prochain convoi : " + jeu::Campagne::VEHICULES.at("furet").nom),
            std::string::npos)
      << b->lbl_convois()->texte();
  // Retour au combat : la même bataille, à ×2, et le convoi part avec le renfort.
  c.cliquer(b->btn_retour_combat().get());
  c.arbre.image(1.0 / 60.0);
  ASSERT_EQ(c.bataille(), p);
  EXPECT_EQ(base.combat_en_attente.get(), nullptr);
  EXPECT_EQ(c.arbre.echelle_temps(), 2.0);
  EXPECT_TRUE(p->visible());
  EXPECT_TRUE(p->interface()->couche->visible());
  c.avancer(0.2);
  EXPECT_GT(p->temps(), temps);
  ASSERT_GT(c.camp_joueur().convois.size(), convois_avant);
  const auto& v = c.camp_joueur().convois.back();
  EXPECT_EQ(v->sens, "front");
  EXPECT_EQ(v->cargaison.remplacements, std::vector<std::string>{"furet"});
  c.avancer(1.0);
  EXPECT_TRUE(minuterie);
}

// Des renforts envoyés l'un après l'autre depuis le panneau : après chaque envoi la réserve reste où
// elle était (le panneau ne se recentre pas sous le doigt), un bouton suivant au même endroit.
TEST(CycleExpedition, LaReserveNeBougePasApresUnEnvoi) {
  Cycle c;
  jeu::Campagne& base = c.campagne();
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  // Cinq unités prêtes dans la réserve (deux rangées de boutons) : la première envoyée, il en reste une.
  int pretes = 0;
  for (jeu::FicheUnite* u : base.reserve())
    if (++pretes > 5) u->etat = "perdue";
  ASSERT_EQ(base.reserve().size(), 5u);
  p->visiter_base();
  c.arbre.image(1.0 / 60.0);
  BaseArriere* b = c.base();
  ASSERT_TRUE(b && b->en_visite());
  c.cliquer(b->btn_renforts().get());
  c.arbre.executer_images(2, 1.0 / 60.0);
  auto* zone = dynamic_cast<moteur::Controle*>(b->panneau_renforts()->trouver_descendant("DefileRenforts"));
  ASSERT_NE(zone, nullptr);
  const glm::vec2 place = zone->rect_global().position;
  const glm::vec2 panneau = b->panneau_renforts()->position();
  ASSERT_EQ(b->renfort_boutons().size(), 5u);
  for (int envoi = 0; envoi < 3; ++envoi) {
    SCOPED_TRACE(envoi);
    const auto premier = b->renfort_boutons().begin();
    const int id = premier->first;
    c.cliquer(premier->second.get());
    c.arbre.executer_images(2, 1.0 / 60.0);
    EXPECT_EQ(base.unite(id)->etat, "engagee");
    zone = dynamic_cast<moteur::Controle*>(b->panneau_renforts()->trouver_descendant("DefileRenforts"));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->rect_global().position, place);
    EXPECT_EQ(b->panneau_renforts()->position(), panneau);
  }
}

// Sans base déployable, le texte des convois dit la MSR coupée et un renfort est refusé.
TEST(CycleExpedition, RenfortSansBaseRefuse) {
  Cycle c;
  jeu::Campagne& base = c.campagne();
  const int renfort = base._nouvelle_unite("furet").id;
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  c.camp_joueur().base->vivant = false;
  c.camp_joueur().base->detruite.emettre(c.camp_joueur().base.get());
  ASSERT_EQ(c.camp_joueur().etat, "detruite");
  p->visiter_base();
  c.arbre.image(1.0 / 60.0);
  BaseArriere* b = c.base();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->texte_convois(), "Plus de base déployable : la MSR est coupée.");
  moteur::CaptureJournal j;
  b->ouvrir_renforts();
  b->pousser(renfort);
  EXPECT_TRUE(j.contient("Renfort impossible : plus de base déployable : aucun renfort possible")) << j.texte();
  EXPECT_EQ(base.unite(renfort)->etat, "pret");
}

// « Base arrière » d'une partie rapide et « Campagne » d'une bataille de campagne : un vrai appui mène à
// l'écran qui suit, la base gardée en mode « rapide ».
TEST(CycleExpedition, SortiesDesAutresBatailles) {
  {
    Cycle c;
    c.cliquer(c.base()->btn_rapide().get());
    c.arbre.image(1.0 / 60.0);
    Principal* p = c.bataille();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->expedition());
    c.cliquer(p->interface()->btn_base.get());
    c.arbre.image(1.0 / 60.0);
    EXPECT_EQ(c.arbre.nom_ecran_courant(), "base_arriere");
    EXPECT_EQ(c.campagne().mode, "rapide");
    EXPECT_TRUE(c.sauvegarde().contains("expedition"));
    EXPECT_TRUE(c.sauvegarde()["expedition"].empty());
    // Et l'écran de fin d'une partie rapide ramène aussi à la base.
    c.cliquer(c.base()->btn_rapide().get());
    c.arbre.image(1.0 / 60.0);
    p = c.bataille();
    ASSERT_NE(p, nullptr);
    p->terminer(Unite::ARVEL, "Toutes les unités ennemies sont détruites");
    c.arbre.image(1.0 / 60.0);
    c.cliquer(p->interface()->btn_fin_base.get());
    c.arbre.image(1.0 / 60.0);
    EXPECT_EQ(c.arbre.nom_ecran_courant(), "base_arriere");
  }
  {
    Cycle c;
    c.arbre.oublier_ecran("campagne");
    auto* t = c.arbre.racine().trouver_type<jeu::Theatre>("Theatre");
    ASSERT_NE(t, nullptr);
    t->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
    c.arbre.changer_ecran("principal");
    c.arbre.image(1.0 / 60.0);
    Principal* p = c.bataille();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->bataille_campagne());
    c.cliquer(p->interface()->btn_base.get());
    c.arbre.image(1.0 / 60.0);
    EXPECT_FALSE(t->bataille.has_value());
    EXPECT_EQ(c.campagne().mode, "rapide");
    // Pas de carte de la campagne dans ce programme : la base arrière, plutôt que la bataille finie.
    EXPECT_EQ(c.arbre.nom_ecran_courant(), "base_arriere");
  }
  {
    // Avec la carte de la campagne : « Campagne » y ramène, à vitesse normale, sans ticket.
    Cycle c;
    auto* t = c.arbre.racine().trouver_type<jeu::Theatre>("Theatre");
    ASSERT_NE(t, nullptr);
    t->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
    c.arbre.changer_ecran("principal");
    c.arbre.image(1.0 / 60.0);
    Principal* p = c.bataille();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->bataille_campagne());
    c.arbre.regler_echelle_temps(2.0);
    c.cliquer(p->interface()->btn_base.get());
    c.arbre.image(1.0 / 60.0);
    EXPECT_FALSE(t->bataille.has_value());
    EXPECT_EQ(c.arbre.nom_ecran_courant(), "campagne");
    EXPECT_EQ(c.arbre.echelle_temps(), 1.0);
    EXPECT_FALSE(c.arbre.pause());
  }
}

// « Quitter » puis « Quitter (retrait) » : le texte dit ce qui arrive sur un ordinateur, le retrait est
// fait et sauvé, le programme se ferme.
TEST(CycleExpedition, QuitterParLeBouton) {
  Cycle c;
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  const std::vector<Unite*> u = c.de_la_base();
  c.poser_depuis_base(u[0], 5.0);
  c.poser_depuis_base(u[1], 400.0);
  const int dehors = u[1]->id_campagne;
  Interface* h = p->interface().get();
  c.cliquer(h->btn_quitter.get());
  ASSERT_TRUE(h->panneau_quitter->visible());
  EXPECT_NE(h->lbl_quitter->texte().find("1 unité(s) hors de la base sont abandonnées"), std::string::npos);
  EXPECT_NE(h->lbl_quitter->texte().find("la fermer compte comme ce retrait"), std::string::npos);
  c.cliquer(c.dans(h->panneau_quitter.get(), "Oui"));
  c.arbre.image(1.0 / 60.0);
  EXPECT_TRUE(c.arbre.quitte());
  EXPECT_TRUE(p->fini());
  EXPECT_EQ(p->resultat_expedition(), "retrait");
  const moteur::Json s = c.sauvegarde();
  EXPECT_TRUE(s["expedition"].empty());
  EXPECT_EQ(s["dernier_bilan"]["resultat"], "retrait");
  EXPECT_EQ(s["dernier_bilan"]["raison"], "Quitter par le menu : retrait immédiat");
  EXPECT_EQ(c.campagne().unite(dehors)->etat, "abandonnee");
}

// Retrait avec une unité dehors : l'alerte de fin d'évacuation reste affichée, « Retour à la base
// arrière » la laisse sur la carte, l'écran de fin le dit et ramène à la base.
TEST(CycleExpedition, RetourEnLaissantLesAbandonnees) {
  Cycle c;
  Principal* p = c.depart();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  const std::vector<Unite*> u = c.de_la_base();
  c.poser_depuis_base(u[0], 5.0);
  c.poser_depuis_base(u[1], 400.0);
  const int dehors = u[1]->id_campagne;
  Interface* h = p->interface().get();
  EXPECT_FALSE(h->btn_retour_abandon->visible());
  c.cliquer(h->btn_retirer.get());
  EXPECT_NE(h->lbl_confirmer->texte().find("1 unité(s) hors de la base seront abandonnées"), std::string::npos);
  c.cliquer(c.dans(h->panneau_confirmer.get(), "Oui"));
  c.arbre.image(1.0 / 60.0);
  ASSERT_TRUE(u[1]->abandonnee);
  for (int i = 0; i < 600 && !p->evacues().empty(); ++i) c.avancer(1.0);
  ASSERT_TRUE(p->evacues().empty());
  c.arbre.image(1.0 / 60.0);
  EXPECT_FALSE(p->fini());
  EXPECT_TRUE(h->bandeau->visible());
  EXPECT_NE(h->lbl_bandeau->texte().find("Évacuation terminée. 1 unité(s) abandonnée(s)"), std::string::npos);
  ASSERT_TRUE(h->btn_retour_abandon->visible());
  c.cliquer(h->btn_retour_abandon.get());
  c.arbre.image(1.0 / 60.0);
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(h->lbl_fin->texte(), "Retrait");
  EXPECT_NE(h->lbl_fin_raison->texte().find("1 unité(s) abandonnée(s) hors de la base"), std::string::npos);
  EXPECT_FALSE(h->btn_retour_abandon->visible());
  c.retour_fin();
  EXPECT_EQ(c.campagne().unite(dehors)->etat, "abandonnee");
  EXPECT_EQ(c.sauvegarde()["dernier_bilan"]["resultat"], "retrait");
}
