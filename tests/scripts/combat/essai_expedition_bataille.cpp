// Expédition en bataille : sorts des unités à la clôture et au relevé, clôture par chaque chemin,
// absence sur l'horloge murale et renfort d'une visite (rejoués depuis le journal), défaite seulement sans base, abandonnées qui tiennent 600 s, sont
// récupérées ou tombent, rapatriement jusqu'au bout de la MSR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/expedition_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

void detruire(Unite* u) {
  u->vivant = false;
  u->detruite.emettre(u);
}

std::string cle(const Unite* u) { return std::to_string(u->id_campagne); }

}  // namespace

// Chaque genre de sort, au relevé (retrait fait maintenant) et à la clôture par une règle de victoire.
TEST(ExpeditionBataille, SortsDeChaqueGenre) {
  essai::ExpeditionEssai e({"bastion", "bastion", "bastion", "bastion", "furet", "furet", "chacal", "fusiliers"});
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  std::vector<Unite*> u = e.de_la_base();
  ASSERT_EQ(u.size(), 8u);
  const double maintenant = moteur::Horloges::unix();
  // 0 dans la base ; 1 à 5 m hors du périmètre ; 2 rentré ; 3 hors de la base sous « rapatrier » ;
  // 4 épave à la base ; 5 épave sortie de la carte ; 6 épave déjà arrivée ; 7 tombée.
  const double r = p->logistique()->rayon_perimetre(p->joueur());
  e.poser_depuis_base(u[0], 10.0);
  e.poser_depuis_base(u[1], r + 5.0);
  u[1]->pv = u[1]->pv_max * 0.4;
  u[2]->rentree = true;
  e.poser_depuis_base(u[3], 400.0);
  jeu::AccesEssai::ordre(*u[3]) = "rapatrier";
  for (int k : {4, 5, 6, 7}) u[k]->vivant = false;
  u[4]->epave_etat = "base";
  u[5]->epave_etat = "hors_carte";
  u[6]->epave_etat = "arrivee";
  u[7]->tombee = true;
  jeu::AccesEssai::xp_gagne(*u[0]) = 12.5;

  const jeu::SortsCarte s = p->sorts_retrait();
  EXPECT_EQ(s.count(cle(u[6])), 0u);  // déjà annoncée à la base : aucune entrée
  const std::vector<std::pair<int, std::string>> attendus = {
      {0, "rentree"}, {1, "abandonnee"}, {2, "rentree"}, {3, "rentree"}, {4, "epave"}, {5, "epave"}, {7, "perdue"}};
  for (const auto& [k, sort] : attendus) {
    ASSERT_EQ(s.count(cle(u[k])), 1u) << k;
    EXPECT_EQ(s.at(cle(u[k])).sort, sort) << k;
  }
  EXPECT_DOUBLE_EQ(s.at(cle(u[0])).xp, 12.5);
  const jeu::SortUnite& ab = s.at(cle(u[1]));
  ASSERT_TRUE(ab.x && ab.z && ab.pv && ab.jusqu);
  EXPECT_NEAR(*ab.x, u[1]->position().x, 1e-4);
  EXPECT_NEAR(*ab.pv, 0.4, 1e-9);
  EXPECT_NEAR(*ab.jusqu, maintenant + 600.0, 1.0);
  EXPECT_FALSE(s.at(cle(u[0])).x.has_value());

  // À la clôture : une épave restée à la base est perdue ; une abandonnée vivante rentre par une
  // victoire et reste abandonnée par une défaite.
  u[1]->abandonnee = true;
  for (const auto& [resultat, abandonnee] :
       std::vector<std::pair<std::string, std::string>>{{"victoire", "rentree"}, {"defaite", "abandonnee"}}) {
    EXPECT_EQ(p->_sort_unite(*u[1], resultat), abandonnee) << resultat;
    EXPECT_EQ(p->_sort_unite(*u[4], resultat), "perdue");
    EXPECT_EQ(p->_sort_unite(*u[5], resultat), "epave");
    EXPECT_EQ(p->_sort_unite(*u[7], resultat), "perdue");
    EXPECT_EQ(p->_sort_unite(*u[2], resultat), "rentree");
  }
  // Le relevé de chaque seconde range ces sorts dans l'expédition.
  e.avancer(1.1);
  EXPECT_EQ(e.campagne().expedition.sur_carte.at(cle(u[4])).sort, "epave");
}

// Clôture par chaque chemin : victoire, défaite, retrait par la MSR, demande de fermeture (la base
// relancée clôt alors sur les sorts relevés), grâce écoulée. Chaque fois l'expédition est close, la
// base revenue au mode « rapide » et le fichier le dit.
TEST(ExpeditionBataille, ClotureParChaqueChemin) {
  enum class Chemin { victoire, defaite, retrait, fermeture, grace };
  struct Cas {
    const char* nom;
    Chemin chemin;
    std::string resultat;
  };
  const std::vector<Cas> cas = {{"victoire", Chemin::victoire, "victoire"},
                                {"défaite", Chemin::defaite, "defaite"},
                                {"retrait", Chemin::retrait, "retrait"},
                                {"fermeture", Chemin::fermeture, "retrait"},
                                {"grâce écoulée", Chemin::grace, "retrait"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    essai::ExpeditionEssai e({"bastion", "furet"});
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    std::vector<Unite*> u = e.de_la_base();
    ASSERT_EQ(u.size(), 2u);
    // L'un dans la base, l'autre loin dehors.
    e.poser_depuis_base(u[0], 5.0);
    e.poser_depuis_base(u[1], 300.0);
    const int dehors = u[1]->id_campagne;
    moteur::CaptureJournal j;
    switch (c.chemin) {
      case Chemin::victoire:
        for (Unite* x : e.camp(Unite::KOSTRAVA))
          if (x->est_combattante()) detruire(x);
        e.avancer(0.6);
        break;
      case Chemin::defaite: p->terminer(Unite::KOSTRAVA, "Toutes nos unités sont détruites"); break;
      case Chemin::retrait:
        p->se_retirer();
        // L'abandonnée ne tient pas : le rapatriement fini, la bataille se clôt.
        u[1]->vivant = false;
        e.poser_depuis_base(u[0], 0.0);
        u[0]->regler_position(e.camp_joueur().entree);
        e.avancer(0.2);
        break;
      case Chemin::fermeture: {
        e.arbre.demander_fermeture();
        // Le fichier garde les sorts relevés ; une base relancée depuis lui clôt en retrait.
        const moteur::Json s = e.sauvegarde();
        ASSERT_TRUE(s["expedition"]["active"].get<bool>());
        EXPECT_EQ(s["expedition"]["sur_carte"][std::to_string(dehors)]["sort"], "abandonnee");
        jeu::Campagne relancee;
        relancee.pret = true;
        relancee.fichier = e.campagne().fichier;
        ASSERT_TRUE(relancee.charger());
        EXPECT_FALSE(relancee.expedition.active);
        EXPECT_EQ(relancee.dernier_bilan.resultat, c.resultat);
        EXPECT_EQ(relancee.unite(dehors)->etat, "abandonnee");
        EXPECT_EQ(relancee.unite(u[0]->id_campagne)->etat, "pret");
        continue;
      }
      case Chemin::grace:
        p->commencer_grace("fenêtre quittée");
        moteur::Horloges::decaler_unix(Principal::GRACE + 1.0);
        e.avancer(0.1);
        EXPECT_TRUE(j.contient("retrait immédiat (Absence de plus de 2 min (délai de grâce écoulé) : compté comme un "
                               "retrait) : 1 abandonnée(s)"))
            << j.texte();
        break;
    }
    ASSERT_TRUE(p->fini());
    EXPECT_EQ(p->resultat_expedition(), c.resultat);
    jeu::Campagne& base = e.campagne();
    EXPECT_FALSE(base.expedition.active);
    EXPECT_EQ(base.mode, "rapide");
    EXPECT_EQ(base.dernier_bilan.resultat, c.resultat);
    EXPECT_FALSE(p->bilan_expedition().empty());
    EXPECT_TRUE(e.sauvegarde()["expedition"].empty());
    EXPECT_EQ(e.sauvegarde()["dernier_bilan"]["resultat"], c.resultat);
    EXPECT_TRUE(j.contient("expédition terminée (" + c.resultat + ")") || j.contient("retrait immédiat")) << j.texte();
    // Une victoire ramène aussi l'unité du dehors ; sinon elle reste sur la carte (ou se perd).
    EXPECT_EQ(base.unite(u[0]->id_campagne)->etat, "pret");
    if (c.chemin == Chemin::victoire) {
      EXPECT_EQ(base.unite(dehors)->etat, "pret");
    }
    if (c.chemin == Chemin::grace) {
      EXPECT_EQ(base.unite(dehors)->etat, "abandonnee");
    }
    EXPECT_EQ(base.refus_expedition(), "");  // un second départ est possible
  }
}

// Absence : moins de 120 s reprend avec son message, 120 s ou plus retire ; rien pendant une visite.
TEST(ExpeditionBataille, GraceMurale) {
  for (const double absence : {119.0, 120.0}) {
    SCOPED_TRACE(absence);
    essai::ExpeditionEssai e({"bastion"});
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    ASSERT_TRUE(p->grace_auto());
    moteur::CaptureJournal j;
    e.arbre.notifier(moteur::Notification::focus_perdu);
    ASSERT_GE(p->grace_debut(), 0.0);
    EXPECT_EQ(p->grace_cause(), "fenêtre quittée");
    EXPECT_TRUE(e.campagne().expedition.grace_depuis.has_value());
    EXPECT_TRUE(e.sauvegarde()["expedition"].contains("sur_carte"));
    EXPECT_TRUE(j.contient("absence (fenêtre quittée) : délai de grâce de 120 s"));
    // Le retour juste avant la fin du délai (la bataille en pause : le pas ne l'a pas déjà fini).
    e.arbre.regler_pause(true);
    moteur::Horloges::decaler_unix(absence - p->grace_ecoulee());
    e.arbre.notifier(moteur::Notification::focus_gagne);
    EXPECT_LT(p->grace_debut(), 0.0);
    EXPECT_FALSE(e.campagne().expedition.grace_depuis.has_value());
    if (absence < Principal::GRACE) {
      EXPECT_FALSE(p->fini());
      EXPECT_TRUE(j.contient("message : Retour après 119 s d'absence : l'expédition reprend")) << j.texte();
    } else {
      EXPECT_TRUE(p->fini());
      EXPECT_EQ(p->resultat_expedition(), "retrait");
      EXPECT_EQ(p->vainqueur(), -1);
      EXPECT_TRUE(j.contient("Absence de plus de 2 min (délai de grâce écoulé) : compté comme un retrait"));
    }
  }
  // Pendant une visite de la base, quitter la fenêtre ne lance aucune absence.
  essai::ExpeditionEssai e({"bastion"});
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  p->visiter_base();
  e.arbre.notifier(moteur::Notification::pause_application);
  EXPECT_LT(p->grace_debut(), 0.0);
}

// L'absence partie de la fenêtre entre au journal avec son heure murale : la même bataille rejouée depuis sa
// graine et son journal, sans fenêtre ni horloge à elle, commence la même absence et se retire au même pas.
TEST(ExpeditionBataille, LAbsenceDeLaFenetreSeRejoueDepuisLeJournal) {
  std::vector<jeu::EntreeJournal> journal;
  double debut = -1.0;
  std::uint64_t pas_retrait = 0;
  {
    essai::ExpeditionEssai e({"bastion"});
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    e.avancer(1.0);
    e.arbre.notifier(moteur::Notification::focus_perdu);
    debut = p->grace_debut();
    ASSERT_GE(debut, 0.0);
    // Le joueur ne revient pas : l'horloge murale passe le délai, un pas qui suit retire.
    moteur::Horloges::decaler_unix(Principal::GRACE + 5.0);
    for (int k = 0; k < 120 && !p->fini(); ++k) e.avancer(1.0 / 30.0);
    moteur::Horloges::decaler_unix(-(Principal::GRACE + 5.0));
    ASSERT_TRUE(p->fini());
    EXPECT_EQ(p->resultat_expedition(), "retrait");
    pas_retrait = p->tics();
    journal = p->journal_ordres();
  }
  // L'absence est au journal, avec sa cause et l'heure où elle a commencé.
  const auto absence = std::find_if(journal.begin(), journal.end(),
                                    [](const jeu::EntreeJournal& x) { return x.ordre.genre == jeu::Ordre::Genre::absence; });
  ASSERT_NE(absence, journal.end());
  EXPECT_TRUE(absence->ordre.oui);
  EXPECT_EQ(absence->ordre.nom, "fenêtre quittée");
  EXPECT_EQ(absence->ordre.rayon, debut);
  // Relu du texte du journal, puis rejoué : la fenêtre n'y bouge pas.
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  essai::ExpeditionEssai e({"bastion"});
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  jeu::AccesEssai(p).config().rejouee = true;
  p->activer_regles(false);
  p->soumettre_journal(relu);
  while (!p->fini() && p->tics() < pas_retrait + 30) {
    e.avancer(1.0 / 30.0);
    if (p->tics() >= absence->pas && !p->fini()) {
      ASSERT_EQ(p->grace_debut(), debut) << "au pas " << p->tics();
    }
  }
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(p->resultat_expedition(), "retrait");
  EXPECT_EQ(p->tics(), pas_retrait);
}

// Un véhicule poussé depuis la réserve pendant une visite de la base entre au journal : la même bataille
// rejouée sans visite le voit partir avec le convoi du retour, et sa base jetable le remet en route.
TEST(ExpeditionBataille, LeRenfortDUneVisiteSeRejoueDepuisLeJournal) {
  // Le convoi vers le front et les véhicules qu'il porte.
  auto au_front = [](essai::ExpeditionEssai& e) {
    std::vector<std::string> v;
    for (const auto& cv : e.camp_joueur().convois)
      if (cv && cv->sens == "front") v.insert(v.end(), cv->cargaison.remplacements.begin(), cv->cargaison.remplacements.end());
    return v;
  };
  const std::vector<std::string> furet{"furet"};
  std::vector<jeu::EntreeJournal> journal;
  int id = 0;
  {
    essai::ExpeditionEssai e({"bastion"});
    id = e.campagne()._nouvelle_unite("furet").id;
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    e.avancer(0.5);
    p->visiter_base();
    ASSERT_EQ(p->renfort_depuis_base(id), "");
    // Tout de suite, pendant la visite : il attend le prochain convoi.
    EXPECT_EQ(e.camp_joueur().remplacements, furet);
    p->reprendre_combat();
    e.avancer(1.0);
    ASSERT_EQ(au_front(e), furet);
    journal = p->journal_ordres();
  }
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  essai::ExpeditionEssai e({"bastion"});
  ASSERT_EQ(e.campagne()._nouvelle_unite("furet").id, id);
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  jeu::AccesEssai(p).config().rejouee = true;
  p->activer_regles(false);
  p->soumettre_journal(relu);
  e.avancer(1.5);
  EXPECT_EQ(au_front(e), furet);
  EXPECT_EQ(e.campagne().unite(id)->etat, "engagee");
  const auto route = e.campagne().expedition.en_route.find("furet");
  ASSERT_NE(route, e.campagne().expedition.en_route.end());
  EXPECT_EQ(route->second, std::vector<int>{id});
}

// Les hommes de la base qui manquaient au renfort, remis pendant la visite par la mise en scène : le journal
// relu sur la même base les redonne avant de pousser le véhicule ; sans la scène, la base refuse le renfort.
TEST(ExpeditionBataille, LesHommesMisEnScenePendantLaVisiteSeRejouent) {
  auto ouvrir = [](essai::ExpeditionEssai& e, int& id) {
    id = e.campagne()._nouvelle_unite("furet").id;
    Principal* p = e.partir();
    if (!p) return p;
    e.campagne().hommes = 0.0;
    p->activer_regles(false);
    return p;
  };
  std::vector<jeu::EntreeJournal> journal;
  {
    essai::ExpeditionEssai e({"bastion"});
    int id = 0;
    Principal* p = ouvrir(e, id);
    ASSERT_NE(p, nullptr);
    e.avancer(0.5);
    p->visiter_base();
    ASSERT_NE(p->renfort_depuis_base(id), "");
    jeu::Ordre o = jeu::Ordre::de_scene(jeu::Scene::base_hommes);
    o.rayon = 10.0;
    p->mettre_en_scene(o);
    EXPECT_GE(e.campagne().hommes, 10.0);
    ASSERT_EQ(p->renfort_depuis_base(id), "");
    p->reprendre_combat();
    e.avancer(1.0);
    journal = p->journal_ordres();
  }
  std::vector<jeu::EntreeJournal> relu, sans_scene;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  for (const jeu::EntreeJournal& j : relu)
    if (!(j.ordre.genre == jeu::Ordre::Genre::mise_en_scene && j.ordre.scene == jeu::Scene::base_hommes))
      sans_scene.push_back(j);
  ASSERT_LT(sans_scene.size(), relu.size());
  for (const auto& [nom, lu, engage] :
       {std::tuple{"journal entier", &relu, true}, std::tuple{"sans la scène", &sans_scene, false}}) {
    essai::ExpeditionEssai e({"bastion"});
    int id = 0;
    Principal* p = ouvrir(e, id);
    ASSERT_NE(p, nullptr) << nom;
    jeu::AccesEssai(p).config().rejouee = true;
    p->soumettre_journal(*lu);
    e.avancer(1.5);
    EXPECT_EQ(e.campagne().unite(id)->etat, engage ? "engagee" : "pret") << nom;
  }
}

// Un retrait immédiat est une défaite seulement quand notre base déployable est détruite.
TEST(ExpeditionBataille, DefaiteSeulementSansBase) {
  for (const bool detruite : {false, true}) {
    SCOPED_TRACE(detruite);
    essai::ExpeditionEssai e({"bastion", "furet"});
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    if (detruite) detruire(e.camp_joueur().base.get());
    EXPECT_EQ(e.camp_joueur().etat, detruite ? "detruite" : "active");
    p->retrait_immediat("Quitter par le menu : retrait immédiat");
    EXPECT_TRUE(p->fini());
    EXPECT_EQ(p->resultat_expedition(), detruite ? "defaite" : "retrait");
    EXPECT_EQ(p->vainqueur(), detruite ? Unite::KOSTRAVA : -1);
    EXPECT_EQ(e.campagne().dernier_bilan.resultat, p->resultat_expedition());
    // Une seule clôture : un second retrait ne change rien.
    const auto bilan = p->bilan_expedition();
    p->retrait_immediat("autre");
    EXPECT_EQ(p->bilan_expedition(), bilan);
  }
}

// Les abandonnées tiennent 600 s de temps mural, puis tombent ; tant que la base est active, elles sont
// récupérées dans la base ou à 60 m d'une amie ; sans base, plus rien ne les récupère.
TEST(ExpeditionBataille, AbandonneesTiennentPuisTombentOuSontRecuperees) {
  struct Cas {
    const char* nom;
    double ami;       // distance de l'amie (négative : aucune amie près)
    bool dans_base;   // l'abandonnée dans le périmètre
    bool sans_base;   // base démontée avant
    double attente;   // secondes murales écoulées
    bool recuperee, tombee;
  };
  const std::vector<Cas> cas = {
      {"amie à 59 m", 59.0, false, false, 0.0, true, false},
      {"amie à 61 m", 61.0, false, false, 0.0, false, false},
      {"dans la base", -1.0, true, false, 0.0, true, false},
      {"base démontée, amie à 20 m", 20.0, false, true, 0.0, false, false},
      {"599 s", -1.0, false, false, 599.0, false, false},
      {"601 s", -1.0, false, false, 601.0, false, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    essai::ExpeditionEssai e({"bastion", "bastion", "furet"});
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    std::vector<Unite*> u = e.de_la_base();
    Unite* a = u[0];
    Unite* ami = u[1];
    Unite* autre = u[2];
    e.poser_depuis_base(a, c.dans_base ? 10.0 : 400.0);
    e.poser_depuis_base(ami, c.ami >= 0.0 ? 400.0 + c.ami : 700.0, 0.0);
    e.poser_depuis_base(autre, 900.0, 300.0);
    if (c.sans_base) {
      p->se_retirer();
      EXPECT_TRUE(a->abandonnee);
    } else {
      EXPECT_EQ(p->abandonner({a}), 1);
      EXPECT_EQ(p->abandonner({a}), 0);  // déjà abandonnée : rien ne change
    }
    EXPECT_FALSE(a->commandable());
    EXPECT_NEAR(a->abandon_jusqu, moteur::Horloges::unix() + 600.0, 1.0);
    EXPECT_EQ(a->consignes() ? a->consignes()->consigne : "", a->aerien ? "" : "tenir");
    moteur::Horloges::decaler_unix(c.attente);
    e.avancer(1.05);
    EXPECT_EQ(a->recuperee, c.recuperee);
    EXPECT_EQ(a->abandonnee, !c.recuperee);
    EXPECT_EQ(a->tombee, c.tombee);
    if (c.tombee) {
      ASSERT_FALSE(p->tombees().empty());
      EXPECT_EQ(p->tombees().back().get(), a);
      EXPECT_EQ(p->sorts_retrait().at(cle(a)).sort, "perdue");
    }
    if (c.recuperee) {
      EXPECT_EQ(a->abandon_jusqu, 0.0);
      // Abandonnée de nouveau, elle reçoit un nouveau délai entier.
      moteur::Horloges::decaler_unix(50.0);
      EXPECT_EQ(p->abandonner({a}), 1);
      EXPECT_NEAR(a->abandon_jusqu, moteur::Horloges::unix() + 600.0, 1.0);
    }
  }
}

// Rapatriement : arrivée à 22 m du bout de la MSR au sol, 160 m en l'air ; la bataille finit en retrait
// quand tout le monde est rentré et qu'aucune abandonnée ne vit.
TEST(ExpeditionBataille, RapatriementJusquAuBoutDeLaMsr) {
  essai::ExpeditionEssai e({"bastion", "bastion", "furet", "grive", "grive"});
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  std::vector<Unite*> u = e.de_la_base();
  ASSERT_EQ(u.size(), 5u);
  for (Unite* x : u) e.poser_depuis_base(x, 5.0);
  e.poser_depuis_base(u[2], 400.0);  // dehors : abandonnée
  moteur::CaptureJournal j;
  p->se_retirer();
  EXPECT_EQ(e.camp_joueur().etat, "retiree");
  EXPECT_TRUE(u[2]->abandonnee);
  EXPECT_TRUE(j.contient("message : 1 unité(s) restée(s) hors de la base : abandonnée(s)"));
  EXPECT_TRUE(j.contient("message : Rapatriement : 4 unité(s) rentrent par la MSR"));
  ASSERT_EQ(p->evacues().size(), 4u);
  for (Unite* x : {u[0], u[1], u[3], u[4]}) EXPECT_EQ(x->ordre(), "rapatrier");
  const glm::vec3 bout = e.camp_joueur().entree;
  auto poser = [&](Unite* x, double d) {
    const float xx = bout.x + static_cast<float>(d);
    x->regler_position({xx, x->aerien ? x->position().y : p->terrain()->hauteur(xx, bout.z), bout.z});
  };
  struct Cas {
    Unite* u;
    double d;
    bool arrive;
  };
  for (const Cas& c : std::vector<Cas>{{u[0], 23.0, false}, {u[1], 21.5, true}, {u[3], 165.0, false}, {u[4], 155.0, true}})
    poser(c.u, c.d);
  p->_suivre_rapatriement();
  for (const Cas& c : std::vector<Cas>{{u[0], 23.0, false}, {u[1], 21.5, true}, {u[3], 165.0, false}, {u[4], 155.0, true}}) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(c.u->rentree, c.arrive);
    EXPECT_EQ(c.u->vivant, !c.arrive);
  }
  EXPECT_TRUE(j.contient("est rentré à la base arrière"));
  // Un rapatrié arrêté par un autre ordre repart vers la MSR à l'image suivante.
  jeu::AccesEssai::ordre(*u[0]) = "tenir";
  u[0]->arreter();
  p->_suivre_rapatriement();
  EXPECT_EQ(u[0]->ordre(), "rapatrier");
  EXPECT_FALSE(u[0]->route.empty());
  // Tous rentrés, mais l'abandonnée vit : l'alerte, une fois, et la bataille continue.
  poser(u[0], 0.0);
  poser(u[3], 0.0);
  p->_suivre_rapatriement();
  EXPECT_TRUE(p->evacues().empty());
  EXPECT_FALSE(p->fini());
  EXPECT_TRUE(p->evacuation_finie());
  EXPECT_TRUE(j.contient("Évacuation terminée. 1 unité(s) abandonnée(s) se battent seules"));
  // Le retour en la laissant : retrait, l'abandonnée reste sur la carte.
  p->rentrer_en_abandonnant();
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(p->resultat_expedition(), "retrait");
  jeu::Campagne& base = e.campagne();
  EXPECT_EQ(base.unite(u[2]->id_campagne)->etat, "abandonnee");
  for (Unite* x : {u[0], u[1], u[3], u[4]}) EXPECT_EQ(base.unite(x->id_campagne)->etat, "pret");
  EXPECT_EQ(base.dernier_bilan.raison,
            "Retrait : 1 unité(s) abandonnée(s) hors de la base (elles tiennent environ 10 min)");
}

// Une unité laissée sur la carte par une expédition précédente revient abandonnée, avec son délai.
TEST(ExpeditionBataille, AbandonneeRameneeRedeclaree) {
  essai::ExpeditionEssai e({"bastion", "furet"});
  jeu::Campagne& c = e.campagne();
  const double jusqu = moteur::Horloges::unix() + 300.0;
  jeu::FicheUnite& f = c.unites.back();
  c.retirer_de_grille(f.id);
  f.etat = "abandonnee";
  f.abandon = jeu::Abandon{-420.0, 30.0, 0.5, jusqu, jeu::Campagne::CARTE};
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  Unite* a = nullptr;
  for (Unite* u : e.de_la_base())
    if (u->id_campagne == f.id) a = u;
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->a_recuperer);
  EXPECT_TRUE(a->abandonnee);  // redéclarée à la fin de l'image de départ
  EXPECT_DOUBLE_EQ(a->abandon_jusqu, jusqu);
}
