// La bataille n'écrit la base arrière que par le registre de l'expédition : une vraie bataille entière
// branchée sur un registre qui note chaque écriture (paiements, remplacements, rations, épaves,
// ressources, réputation, clôture) et vérifie qu'entre deux écritures la base n'a pas bougé. Et le
// rechargement d'une base du serveur pendant une expédition, bataille ouverte ou suspendue en visite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "moteur/base/objet.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/registre_expedition.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/expedition_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

// Un registre qui note chaque écriture, compte les fois où la base a changé sans lui depuis la
// précédente, puis la passe à la base arrière.
struct RegistreNote : moteur::Objet, jeu::RegistreExpedition {
  jeu::Campagne& c;
  std::vector<std::string> notes;
  jeu::EtatBase apres;  // la base juste après la dernière écriture passée
  int hors_registre = 0;

  explicit RegistreNote(jeu::Campagne& base) : c(base), apres(base.etat_base()) {}
  int compte(const std::string& genre) const { return static_cast<int>(std::count(notes.begin(), notes.end(), genre)); }

  template <class F>
  auto passer(const char* genre, F&& f) {
    if (!(c.etat_base() == apres)) ++hors_registre;
    notes.emplace_back(genre);
    struct Apres {
      RegistreNote& r;
      ~Apres() { r.apres = r.c.etat_base(); }
    } fin{*this};
    return f(static_cast<jeu::RegistreExpedition&>(c));
  }

  void payer(const jeu::Quantites& q) override { passer("payer", [&](auto& r) { r.payer(q); }); }
  double prelever_fournitures(double q) override {
    return passer("prelever_fournitures", [&](auto& r) { return r.prelever_fournitures(q); });
  }
  double prelever_rations(double q) override {
    return passer("prelever_rations", [&](auto& r) { return r.prelever_rations(q); });
  }
  void rations_mangees(double q) override { passer("rations_mangees", [&](auto& r) { r.rations_mangees(q); }); }
  int prendre_remplacement(const std::string& t) override {
    return passer("prendre_remplacement", [&](auto& r) { return r.prendre_remplacement(t); });
  }
  std::string pousser_renfort(int id) override {
    return passer("pousser_renfort", [&](auto& r) { return r.pousser_renfort(id); });
  }
  jeu::FicheUnite remplacement_arrive(const std::string& t) override {
    return passer("remplacement_arrive", [&](auto& r) { return r.remplacement_arrive(t); });
  }
  void remplacement_perdu(const std::string& t, bool annule) override {
    passer("remplacement_perdu", [&](auto& r) { r.remplacement_perdu(t, annule); });
  }
  jeu::Stock ressources_rapportees(double q, const jeu::Stock& d) override {
    return passer("ressources_rapportees", [&](auto& r) { return r.ressources_rapportees(q, d); });
  }
  bool epave_arrivee(int id, double xp) override {
    return passer("epave_arrivee", [&](auto& r) { return r.epave_arrivee(id, xp); });
  }
  jeu::Stock prime_objectif(const std::string& o) override {
    return passer("prime_objectif", [&](auto& r) { return r.prime_objectif(o); });
  }
  jeu::Stock penalite_civils(int tues, int blesses) override {
    return passer("penalite_civils", [&](auto& r) { return r.penalite_civils(tues, blesses); });
  }
  void base_deployable_amelioree(int niveau, const std::string& ligne) override {
    passer("base_deployable_amelioree", [&](auto& r) { r.base_deployable_amelioree(niveau, ligne); });
  }
  void garder_sur_carte(const jeu::SortsCarte& s) override {
    passer("garder_sur_carte", [&](auto& r) { r.garder_sur_carte(s); });
  }
  void regler_grace(std::optional<double> d) override { passer("regler_grace", [&](auto& r) { r.regler_grace(d); }); }
  jeu::Bilan fin_expedition(const std::string& res, const std::string& raison, const jeu::SortsCarte& s) override {
    return passer("fin_expedition", [&](auto& r) { return r.fin_expedition(res, raison, s); });
  }
};

void garnir_stocks(jeu::Campagne& c) {
  for (const std::string& r : jeu::Campagne::RESSOURCES) c.ressources[r] = c.stock_max(r) * 0.5;
}

}  // namespace

// Une expédition entière : rations mangées, base déployable améliorée, un Bastion tombé remplacé par la
// réserve, convoi vers le front (fournitures, rations, le remplacement), convoi vers l'arrière (minerai
// et l'épave), civils touchés, retrait. La base arrière ne vit pas d'elle-même pendant l'essai : tout ce
// qui la change vient de la bataille, et tout passe par le registre.
TEST(RegistreExpedition, UneBatailleEntiereNEcritLaBaseQueParLeRegistre) {
  essai::ExpeditionEssai e({"bastion", "bastion", "furet"});
  jeu::Campagne& c = e.campagne();
  c._nouvelle_unite("bastion");  // en réserve
  garnir_stocks(c);
  Principal* p = e.partir();
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  c.pret = false;
  RegistreNote n(c);
  p->regler_registre(&n);
  ASSERT_EQ(p->registre(), &n);
  const int j = p->joueur();
  jeu::Logistique& l = *p->logistique();

  e.avancer(1.5);
  ASSERT_TRUE(l.ameliorer_base(j));
  Unite* b = e.de_type("bastion").front();
  ASSERT_GT(b->id_campagne, 0);
  const int id_epave = b->id_campagne;
  b->vivant = false;
  b->detruite.emettre(b);
  ASSERT_EQ(l.camp(j).remplacements, std::vector<std::string>{"bastion"});
  b->epave_etat = "base";
  l.camp(j).epaves_base.emplace_back(b);
  ASSERT_NE(l.envoyer_front(j, true), nullptr);
  l.camp(j).res_sur_place = 60.0;
  l.camp(j).detail_sur_place = {{"minerai", 60.0}};
  ASSERT_NE(l.envoyer_arriere(j), nullptr);
  p->civils()->penalite(j, 1, 1, l.camp(j).base_pos);
  for (int k = 0; k < 120 && !(n.compte("remplacement_arrive") && n.compte("epave_arrivee")); ++k) e.avancer(5.0);
  p->retrait_immediat("essai");

  for (const char* genre : {"rations_mangees", "garder_sur_carte", "payer", "base_deployable_amelioree",
                            "prendre_remplacement", "prelever_fournitures", "prelever_rations", "remplacement_arrive",
                            "ressources_rapportees", "epave_arrivee", "penalite_civils", "fin_expedition"})
    EXPECT_GT(n.compte(genre), 0) << genre;
  EXPECT_EQ(n.hors_registre, 0);
  EXPECT_TRUE(c.etat_base() == n.apres);
  // Ce que le registre a passé est bien arrivé dans la base.
  EXPECT_FALSE(c.expedition.active);
  EXPECT_EQ(c.unite(id_epave)->etat, "epave");
  EXPECT_EQ(c.niveau_base_dep, 1);
  EXPECT_LT(c.reputation, jeu::Campagne::REPUTATION_MAX);
  EXPECT_EQ(c.dernier_bilan.renforts, 1);
}

// Une base du serveur reçue pendant l'expédition (bataille ouverte, ou suspendue le temps d'une visite) :
// le reste de la base est le sien, l'expédition et la compagnie restent celles que la bataille joue, et
// ce qu'elle joue ensuite (paiement, expérience, clôture) reste dans la base. Sans expédition, la base
// reçue remplace tout.
TEST(RegistreExpedition, RechargementDuServeurPendantLExpedition) {
  for (const bool visite : {false, true}) {
    SCOPED_TRACE(visite ? "bataille suspendue en visite" : "bataille ouverte");
    essai::ExpeditionEssai e({"bastion", "furet"});
    jeu::Campagne& c = e.campagne();
    garnir_stocks(c);
    // La copie du serveur date d'avant le départ : ni expédition, ni unités engagées.
    jeu::EtatBase serveur = c.etat_base();
    serveur.ressources["kervo"] = 777.0;
    serveur.journal.push_back("Modifiée depuis un autre appareil");
    Principal* p = e.partir();
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    e.avancer(1.0);
    if (visite) {
      p->visiter_base();
      e.arbre.image(1.0 / 60.0);
      ASSERT_EQ(c.combat_en_attente.get(), p);
    }
    const jeu::Expedition expedition = c.expedition;
    const std::vector<jeu::FicheUnite> unites = c.unites;
    const auto grille = c.grille;
    c.remplacer_base(serveur);
    EXPECT_DOUBLE_EQ(c.ressources.at("kervo"), 777.0);
    EXPECT_EQ(c.journal.back(), "Modifiée depuis un autre appareil");
    EXPECT_TRUE(c.expedition == expedition);
    EXPECT_TRUE(c.unites == unites);
    EXPECT_EQ(c.grille, grille);
    if (visite) {
      p->reprendre_combat();
      e.arbre.image(1.0 / 60.0);
    }
    // La bataille continue sur la base reçue.
    const int j = p->joueur();
    ASSERT_TRUE(p->logistique()->ameliorer_base(j));
    EXPECT_NEAR(c.ressources.at("kervo"), 777.0 - 40.0, 0.5);  // la visite a laissé vivre la base
    Unite* u = e.de_la_base().front();
    e.poser_depuis_base(u, 5.0);
    const int id = u->id_campagne;
    const double xp_avant = c.unite(id)->xp;
    jeu::AccesEssai::xp_gagne(*u) = 30.0;
    e.avancer(1.0);
    p->retrait_immediat("essai");
    EXPECT_FALSE(c.expedition.active);
    EXPECT_EQ(c.niveau_base_dep, 1);
    EXPECT_GT(c.unite(id)->xp, xp_avant);
    EXPECT_EQ(c.unite(id)->etat, "pret");
    const moteur::Json fichier = e.sauvegarde();
    EXPECT_DOUBLE_EQ(fichier["ressources"].value("kervo", 0.0), c.ressources.at("kervo"));
  }
  essai::ExpeditionEssai e;
  jeu::Campagne& c = e.campagne();
  jeu::EtatBase serveur = c.etat_base();
  serveur.ressources["kervo"] = 777.0;
  serveur.expedition.debut = 5.0;
  c.remplacer_base(serveur);
  EXPECT_TRUE(c.etat_base() == serveur);
}
