// Les onglets progression, scores et menaces de l'écran du commandement, contre le vrai serveur d'essai de la
// fixture : un compte neuf débloque un nœud, voit sa doctrine refusée faute d'emplacement puis la retire, change de
// tableau des scores sans lecture, voit son complexe d'industriel ; puis ses fiches relues et retouchées
// (bandes d'intégrité, frappes reçues, fiche sans phase, campagnes sans classement et campagne précédente).
#include <gtest/gtest.h>

#include <chrono>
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
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/ecran_commandement_essai.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::Commandement;
using jeu::EcranCommandement;
using jeu::ComplexeIndustriel;
using jeu::DefenseComplexe;
using jeu::FicheProgression;
using jeu::GenreMenace;
using jeu::SiteComplexe;
using jeu::ReponseServeur;
using jeu::Reseau;
using moteur::Json;
using namespace essais_en_ligne;

namespace {

struct OngletsProgression : EcranCommandementEnLigne {
  OngletsProgression() : EcranCommandementEnLigne("op") {}
  // Choisit la carrière par le service, sans passer par l'onglet.
  void carriere(const std::string& id) {
    const ReponseServeur k = attendre(cmd->choisir_carriere(id));
    ASSERT_TRUE(k.ok) << k.message;
  }
};

}  // namespace

TEST_F(OngletsProgression, DeblocageEtDoctrines) {
  carriere("combattant");
  ouvrir("progression");
  std::string t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Crédits 200 · grades : [")) << t;
  EXPECT_TRUE(contient(t, "(aucune campagne en cours)")) << t;
  EXPECT_TRUE(contient(t, "Doctrines équipées : 0/0")) << t;
  EXPECT_TRUE(contient(t, "Véhicules\n")) << t;
  // Un palier IV sans campagne : verrouillé, sa raison, et son coût à la place d'un bouton.
  EXPECT_TRUE(contient(t, "IV · Poussée blindée — ")) << t;
  EXPECT_TRUE(contient(t, "150 Cr + 60 carburant\n")) << t;
  EXPECT_EQ(trouver("Debloquer_veh_moteurs"), nullptr);
  ASSERT_NE(trouver("Debloquer_veh_cage"), nullptr);
  EXPECT_EQ(trouver("Debloquer_veh_cage")->texte(), "Débloquer · 40 Cr + 30 kervo");

  presser("Debloquer_doc_feu");
  EXPECT_EQ(message(), "Débloqué");
  EXPECT_EQ(trouver("Debloquer_doc_feu"), nullptr);
  moteur::Bouton* doctrine = trouver("Doctrine_doc_feu");
  ASSERT_NE(doctrine, nullptr);
  EXPECT_EQ(doctrine->texte(), "Équiper");
  t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Crédits 150 ·")) << t;
  EXPECT_TRUE(contient(t, "I · Doctrine : appui-feu — ")) << t;
  // Un seul solde : les onglets qui ne relisent pas la carrière montrent aussi ce que le déblocage a laissé.
  for (const char* o : {"scores", "menaces", "marche", "progression"}) {
    SCOPED_TRACE(o);
    ouvrir(o);
    EXPECT_TRUE(contient(e->ligne_haut->texte(), "· 150 Crédits ·")) << e->ligne_haut->texte();
  }

  // Aucun emplacement au premier grade : l'écran envoie quand même, le serveur refuse, rien ne bouge.
  const std::optional<FicheProgression> avant = cmd->fiche_progression;
  const std::uint64_t revision = cmd->revisions.progression;
  presser("Doctrine_doc_feu");
  EXPECT_EQ(message().rfind("Refusé : ", 0), 0u) << message();
  EXPECT_TRUE(cmd->fiche_progression == avant);
  EXPECT_EQ(cmd->revisions.progression, revision);
  ASSERT_NE(trouver("Doctrine_doc_feu"), nullptr);
  EXPECT_EQ(trouver("Doctrine_doc_feu")->texte(), "Équiper");

  // La seule doctrine équipée (fiche retouchée) : « Retirer » envoie une liste vide, que le serveur prend ; sa
  // fiche remplace celle du service et l'onglet se refait de lui-même.
  {
    // La fiche du serveur, relue telle qu'il l'écrit, puis retouchée.
    Json retouchee = attendre(r->requete("GET", "/v1/progression")).d;
    for (Json& a : retouchee["arbres"])
      for (Json& n : a["noeuds"])
        if (n["id"] == "doc_feu") n["equipee"] = true;
    retouchee["doctrines"] = Json::array({"doc_feu"});
    std::string raison;
    ASSERT_TRUE(cmd->prendre_progression(retouchee, raison)) << raison;
  }
  cmd->change.emettre();
  EXPECT_TRUE(contient(textes(*e->contenu), "Doctrines équipées : 1/0")) << textes(*e->contenu);
  ASSERT_NE(trouver("Doctrine_doc_feu"), nullptr);
  EXPECT_EQ(trouver("Doctrine_doc_feu")->texte(), "Retirer");
  presser("Doctrine_doc_feu");
  EXPECT_EQ(message(), "Doctrines mises à jour");
  ASSERT_TRUE(cmd->fiche_progression);
  EXPECT_TRUE(cmd->fiche_progression->doctrines.empty());
  ASSERT_NE(trouver("Doctrine_doc_feu"), nullptr);
  EXPECT_EQ(trouver("Doctrine_doc_feu")->texte(), "Équiper");

  // Un déblocage refusé (déjà débloqué) : le message, l'onglet refait d'après le service.
  const ReponseServeur refus = attendre(e->debloquer("doc_feu"));
  EXPECT_FALSE(refus.ok);
  EXPECT_EQ(message(), "Refusé : " + refus.message);
  EXPECT_NE(trouver("Doctrine_doc_feu"), nullptr);
}

TEST_F(OngletsProgression, TableauDesScoresSansLecture) {
  carriere("combattant");
  ASSERT_TRUE(attendre(r->requete("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}})).ok);
  ouvrir("scores");
  std::string t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Trois scores sur 1000")) << t;
  EXPECT_TRUE(contient(t, "Gestion : ")) << t;
  for (const char* k : {"Tableau_general", "Tableau_r", "Tableau_c", "Tableau_g"}) EXPECT_NE(trouver(k), nullptr) << k;
  EXPECT_EQ(trouver("Tableau_general")->couleur_theme("texte"), jeu::ThemeJeu::OR.vec());
  EXPECT_FALSE(contient(t, "Aucune campagne en cours.")) << t;
  EXPECT_TRUE(contient(t, " (cycle ")) << t;
  EXPECT_TRUE(contient(t, "Les dix premiers (Général) :")) << t;
  // Inscrit et classé : ses scores avec leurs rangs, et le détail chiffré tel que le serveur le donne.
  EXPECT_TRUE(contient(t, "Vous : Rapidité 0 (")) << t;
  EXPECT_TRUE(contient(t, ") · Combat 0 (")) << t;
  EXPECT_FALSE(contient(t, "(1e)")) << "le premier est « 1er »\n" << t;
  EXPECT_TRUE(contient(t, "Rapidité : secteurs pris 0/5 → 0 pts · ")) << t;
  EXPECT_FALSE(contient(t, "Vous n'êtes pas inscrit")) << t;

  // « Combat » : seuls les tableaux changent, et aucune requête ne part.
  const std::uint64_t avant = cmd->revisions.scores;
  e->message("");
  trouver("Tableau_c")->activer();
  EXPECT_EQ(e->tableau, "c");
  EXPECT_FALSE(e->occupe);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(cmd->revisions.scores, avant);
  t = textes(*e->contenu);
  EXPECT_FALSE(contient(t, "Les dix premiers (Général) :")) << t;
  EXPECT_TRUE(contient(t, "Les dix premiers (Combat) :")) << t;
  EXPECT_EQ(trouver("Tableau_c")->couleur_theme("texte"), jeu::ThemeJeu::OR.vec());
  EXPECT_NE(trouver("Tableau_general")->couleur_theme("texte"), jeu::ThemeJeu::OR.vec());
}

TEST_F(OngletsProgression, ComplexeDeLIndustrielEtCibles) {
  ouvrir("menaces");
  std::string t = textes(*e->contenu);
  EXPECT_TRUE(contient(t, "Menaces à longue portée : ")) << t;
  EXPECT_TRUE(contient(t, "Vous n'avez pas de complexe à défendre")) << t;
  EXPECT_FALSE(contient(t, "Votre complexe")) << t;
  EXPECT_TRUE(contient(t, "Frapper un complexe adverse (renseignement d'abord : 30 Crédits)")) << t;

  carriere("industriel");
  cmd->lancer(e->charger());
  ASSERT_TRUE(jusqu_a([&] { return cmd->fiche_menaces && cmd->fiche_menaces->complexe && !e->occupe; }));
  const ComplexeIndustriel& cx = *cmd->fiche_menaces->complexe;
  arbre.image(0.016);
  t = textes(*e->contenu);
  EXPECT_FALSE(contient(t, "Vous n'avez pas de complexe")) << t;
  EXPECT_TRUE(contient(t, "Votre complexe\n")) << t;
  EXPECT_TRUE(contient(t, "Défenses (elles agissent seules)\n")) << t;
  EXPECT_TRUE(contient(t, "Aucune frappe pour l'instant.")) << t;
  // Un complexe neuf : tous les sites à 100 %, sans bouton de réparation ; chaque défense dit son prochain niveau.
  for (const SiteComplexe& s : cx.sites) {
    EXPECT_TRUE(contient(t, s.nom + " : 100 %\n")) << t;
    EXPECT_EQ(trouver("Reparer_" + s.id), nullptr);
  }
  bool une_defense = false;
  for (const DefenseComplexe& d : cx.defenses) {
    if (!d.cout) continue;
    une_defense = true;
    moteur::Bouton* b = trouver("Defense_" + d.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->texte().rfind(moteur::formater("Niveau %d : %d Crédits, ", d.niveau + 1, d.cout->credits),
                               0),
              0u)
        << b->texte();
  }
  ASSERT_TRUE(une_defense);
  // Une construction, bonne ou refusée : la réponse dite, l'onglet relu.
  ASSERT_FALSE(cx.defenses.empty());
  presser("Defense_" + cx.defenses[0].id);
  EXPECT_TRUE(message() == "Défense construite" || message().rfind("Refusé : ", 0) == 0) << message();
}

// Les fiches relues, retouchées comme après une journée de raids et une campagne finie : ce que l'onglet en montre.
TEST_F(OngletsProgression, FichesRetoucheesBandesFrappesEtCampagnePrecedente) {
  carriere("industriel");
  ouvrir("menaces");
  ASSERT_TRUE(cmd->fiche_menaces && cmd->fiche_menaces->complexe);
  // L'étiquette dont le texte commence par `debut`, ou rien.
  auto etiquette = [&](const std::string& debut) -> moteur::Etiquette* {
    std::vector<moteur::Noeud*> pile{e->contenu.get()};
    while (!pile.empty()) {
      moteur::Noeud* n = pile.back();
      pile.pop_back();
      if (auto* l = dynamic_cast<moteur::Etiquette*>(n); l && l->texte().rfind(debut, 0) == 0) return l;
      for (const auto& x : n->enfants()) pile.push_back(x.get());
    }
    return nullptr;
  };
  // La fiche du serveur, relue telle qu'il l'écrit, puis retouchée.
  Json m = attendre(r->requete("GET", "/v1/menaces")).d;
  ASSERT_TRUE(m.value("complexe", Json()).is_object()) << m.dump();
  Json& sites = m["complexe"]["sites"];
  ASSERT_GE(sites.size(), 3u);
  struct Cas {
    double integrite;
    const char* pct;
    moteur::Couleur couleur;
    bool reparer;
  };
  const Cas cas[] = {{0.9, "90 %", jeu::ThemeJeu::VERT, true},
                     {0.89, "89 %", jeu::ThemeJeu::ORANGE, true},
                     {0.69, "69 %", jeu::ThemeJeu::ROUGE, true},
                     {0.996, "100 %", jeu::ThemeJeu::VERT, false}};
  for (const Cas& c : cas) {
    sites[0]["integrite"] = c.integrite;
    sites[0]["reparation_credits"] = 12;
    m["complexe"]["frappes"] = Json::array();
    for (int i = 0; i < 12; ++i)
      m["complexe"]["frappes"].push_back({{"nom", "Frappe" + std::to_string(i)},
                                          {"auteur", "x"},
                                          {"site_nom", "Usines"},
                                          {"issue", "au but"},
                                          {"degats", i == 0 ? 0.35 : 0.0},
                                          {"raison", ""}});
    m.erase("phase");
    m["cibles"] = Json::array({{{"compte", "c1"}, {"nom", "Adverse"}, {"repere", true}}});
    std::string raison;
    ASSERT_TRUE(cmd->prendre_menaces(m, raison)) << raison;
    cmd->change.emettre();
    const std::string site = moteur::json_texte(sites[0], "nom") + " : " + c.pct;
    moteur::Etiquette* l = etiquette(site);
    ASSERT_NE(l, nullptr) << site;
    EXPECT_EQ(l->texte(), site);
    EXPECT_EQ(l->couleur_theme("texte"), c.couleur.vec()) << site;
    EXPECT_EQ(trouver("Reparer_" + moteur::json_texte(sites[0], "id")) != nullptr, c.reparer) << site;
  }
  // Douze frappes reçues, les huit premières montrées ; 0,35 de dégâts : 35 points.
  const std::string t = textes(*e->contenu);
  const std::string premiere = "Frappe0 (x) sur Usines : au but (−35 points)";
  ASSERT_NE(etiquette(premiere), nullptr) << t;
  EXPECT_EQ(etiquette(premiere)->texte(), premiere);
  EXPECT_NE(etiquette("Frappe7 "), nullptr) << t;
  EXPECT_EQ(etiquette("Frappe8 "), nullptr) << t;
  EXPECT_EQ(etiquette("Frappe1 (x) sur Usines : au but")->texte(), "Frappe1 (x) sur Usines : au but");
  // Sans phase dans la fiche : aucune frappe offerte, même sur une cible repérée.
  EXPECT_TRUE(contient(t, "Adverse · repéré\n")) << t;
  for (const GenreMenace& g : cmd->fiche_menaces->menaces)
    EXPECT_EQ(trouver("Frapper_c1_" + g.id), nullptr) << g.id;

  // Scores : pas inscrit, inscrit sans être classé, un tableau null, la campagne précédente et ses cinq premiers.
  e->onglet = "scores";
  std::string raison;
  ASSERT_TRUE(cmd->prendre_scores(Json{{"regles", Json::object()},
                     {"campagnes", Json::array({{{"nom", "Nord"}, {"tableaux", {{"general", nullptr}}},
                                                 {"precedente",
                                                  {{"cycle", 3}, {"vainqueur", "Ana"},
                                                   {"classement", Json::array({{{"nom", "Ana"}}, {{"nom", "Bo"}},
                                                                               {{"nom", "Cy"}}, {{"nom", "Di"}},
                                                                               {{"nom", "Ed"}}, {{"nom", "Fa"}}})}}}},
                                                {{"nom", "Sud"}, {"inscrit", true}}})}},
                                  raison))
      << raison;
  cmd->change.emettre();
  const std::string s = textes(*e->contenu);
  EXPECT_TRUE(contient(s, "Nord (cycle 0) ·  · 0 joueurs classés\nVous n'êtes pas inscrit à cette campagne.\n")) << s;
  EXPECT_TRUE(
      contient(s, "Sud (cycle 0) ·  · 0 joueurs classés\nLes dix premiers (Général) :\npersonne pour l'instant\n"))
      << s;
  EXPECT_TRUE(contient(s, "Campagne précédente (cycle 3), vainqueur Ana ; premiers : Ana, Bo, Cy, Di, Ed\n")) << s;
  EXPECT_FALSE(contient(s, "Fa")) << s;
}
