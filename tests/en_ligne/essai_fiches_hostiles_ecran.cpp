// L'écran du commandement devant un serveur hostile : un serveur HTTPS de l'essai, sur la boucle locale, rend un
// marché et un relevé des menaces dont les noms d'autres joueurs portent des caractères de commande, une
// inversion du sens d'écriture et bien trop de caractères. L'écran les montre nettoyés et bornés ; une réponse
// mal formée est refusée avec sa raison à la console, et l'onglet garde ce qu'il montrait.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/serveur_tls_essai.h"

using jeu::Commandement;
using jeu::EcranCommandement;
using jeu::Reseau;
using moteur::Json;
namespace fs = std::filesystem;

namespace {

// Un nom d'autre joueur hostile : échappement du terminal, inversion du sens, fin de ligne et fausse ligne de
// console, puis trois cents caractères.
const std::string NOM_HOSTILE = "\x1b[2J\xe2\x80\xae" "Bravo\r\n[kervo] faux" + std::string(300, 'x');
const std::string NOM_MONTRE = moteur::texte_ecran(NOM_HOSTILE, jeu::bornes_fiches::NOM_MAX);

// Le serveur de l'essai : chaque chemin lu rend le corps noté pour lui.
struct ServeurHostile : essais_en_ligne::ServeurCorps {
  using ServeurCorps::ServeurCorps;
  void rendre(const std::string& chemin, const Json& d) { ServeurCorps::rendre(chemin, d.dump()); }
};

// Les étiquettes sous un noeud dont le texte contient `bout`.
void etiquettes_avec(const moteur::Noeud& n, const std::string& bout, std::vector<std::string>& sortie) {
  if (const auto* e = dynamic_cast<const moteur::Etiquette*>(&n); e && e->texte().find(bout) != std::string::npos)
    sortie.push_back(e->texte());
  for (const auto& c : n.enfants()) etiquettes_avec(*c, bout, sortie);
}

Json marche(const std::string& vendeur) {
  Json offre = {{"id", "o1"},        {"ressource", "kervo"}, {"lots", 3},          {"prix", 12},
                {"vendeur", vendeur}, {"carriere", "combattant"}, {"reputation", 55}, {"expire_dans_s", 3600}};
  return {{"ok", true},
          {"credits", 380},
          {"carriere", "combattant"},
          {"regles", {{"taxe_pct", 8}, {"frais_annonce_pct", 1}}},
          {"catalogue", Json::array({{{"ressource", "kervo"}, {"nom", "kervo"}, {"reference", 12}, {"prix_min", 6},
                                      {"prix_max", 36}}})},
          {"offres", Json::array({offre})}};
}

}  // namespace

TEST(EcranFichesHostiles, NomsNettoyesEtBornesEtReponseMalFormeeRefusee) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const fs::path dossier = fs::path(std::getenv("HOME")) / "fiches_hostiles";
  ServeurHostile srv(dossier);
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  srv.rendre("/v1/carriere", {{"ok", true}, {"carriere", "combattant"}, {"carriere_nom", "Combattant"}, {"credits", 380}});
  srv.rendre("/v1/marche", marche(NOM_HOSTILE));
  srv.rendre("/v1/menaces",
             {{"ok", true},
              {"credits", 380},
              {"carriere", "industriel"},
              {"complexe",
               {{"sites", Json::array({{{"id", "usine"}, {"nom", "Usines"}, {"integrite", 1.0}}})},
                {"frappes", Json::array({{{"nom", "Cyberattaque"}, {"auteur", NOM_HOSTILE}, {"site_nom", "Usines"},
                                          {"issue", "au but"}, {"degats", 0.2}}})}}},
              {"cibles", Json::array({{{"compte", "e17"}, {"nom", NOM_HOSTILE}, {"repere", false}}})},
              {"phase", 0}});

  moteur::Arbre arbre;
  jeu::installer_services(arbre);
  EcranCommandement::enregistrer(arbre);
  arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseVide"); });
  arbre.image(0.016);
  auto* r = arbre.service<Reseau>();
  auto* cmd = arbre.service<Commandement>();
  r->adresse = "https://127.0.0.1:" + std::to_string(srv.port);
  r->file.envoi_auto = false;
  r->mode = "en_ligne";
  cmd->disponible = true;
  auto jusqu_a = [&](auto fin) {
    for (int i = 0; i < 30000; ++i) {
      if (fin()) return true;
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  };

  cmd->ouvrir_ecran("base_arriere", "marche");
  arbre.image(0.016);
  moteur::Lien<EcranCommandement> e = dynamic_cast<EcranCommandement*>(arbre.ecran_courant());
  ASSERT_TRUE(e);
  ASSERT_TRUE(jusqu_a([&] { return e && e->pret && !e->occupe; }));
  ASSERT_TRUE(cmd->fiche_marche) << e->ligne_message->texte();

  // La rangée de l'annonce : le vendeur nettoyé, coupé à sa borne, puis la suite de la rangée.
  std::vector<std::string> rangees;
  etiquettes_avec(*e->contenu, "Kervo · 3 lots", rangees);
  ASSERT_EQ(rangees.size(), 1u);
  EXPECT_NE(rangees[0].find(" · " + NOM_MONTRE + " (combattant, rép. 55)"), std::string::npos) << rangees[0];
  for (const char* invisible : {"\x1b", "\xe2\x80\xae", "\r", "\n"})
    EXPECT_EQ(rangees[0].find(invisible), std::string::npos) << rangees[0];

  // Une réponse mal formée : refusée, la raison à la console et sur la ligne de message, l'annonce d'avant reste.
  Json cent_une = marche("Ana");
  for (int i = 0; i < 100; ++i) cent_une["offres"].push_back(cent_une["offres"][0]);
  srv.rendre("/v1/marche", cent_une);
  {
    moteur::CaptureJournal console;
    cmd->lancer(e->charger());
    ASSERT_TRUE(jusqu_a([&] { return e && !e->occupe && !e->ligne_message->texte().empty(); }));
    const std::string raison = "réponse du serveur mal formée (« offres » : liste trop longue (101 éléments, 100 au plus))";
    EXPECT_TRUE(console.contient("[kervo] " + raison)) << console.texte();
    EXPECT_EQ(e->ligne_message->texte(), "Serveur : " + raison);
  }
  rangees.clear();
  etiquettes_avec(*e->contenu, "Kervo · 3 lots", rangees);
  ASSERT_EQ(rangees.size(), 1u);
  EXPECT_NE(rangees[0].find(NOM_MONTRE), std::string::npos) << "la fiche d'avant reste montrée : " << rangees[0];
  EXPECT_EQ(cmd->fiche_marche->offres.size(), 1u);

  // L'onglet des menaces, ouvert du doigt : la cible et l'auteur de la frappe nettoyés et bornés.
  moteur::Bouton* onglet = e->boutons_onglets["menaces"].get();
  ASSERT_NE(onglet, nullptr);
  const glm::vec2 p = onglet->rect_global().centre();
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  ASSERT_TRUE(jusqu_a([&] { return e && e->onglet == "menaces" && !e->occupe && cmd->fiche_menaces; }));
  arbre.image(0.016);
  std::vector<std::string> cibles, frappes;
  etiquettes_avec(*e->contenu, "Bravo", cibles);
  etiquettes_avec(*e->contenu, "Cyberattaque (", frappes);
  ASSERT_EQ(frappes.size(), 1u);
  EXPECT_EQ(frappes[0], "Cyberattaque (" + NOM_MONTRE + ") sur Usines : au but (−20 points)");
  EXPECT_NE(std::find(cibles.begin(), cibles.end(), NOM_MONTRE), cibles.end()) << "la cible : son nom seul, borné";
  EXPECT_NE(e->contenu->trouver_descendant("Reperer_e17"), nullptr);
}
