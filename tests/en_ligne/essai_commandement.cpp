// Le service du commandement et son écran en ligne : contre le vrai serveur d'essai de la fixture (la
// vérification du serveur, une lecture refusée, la relecture toutes les 15 s), et contre un serveur HTTPS de
// l'essai qui coupe la liaison après avoir lu la requête, pour la règle du renvoi unique.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/serveur_tls_essai.h"
#include "tests/en_ligne/ecran_commandement_essai.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::Commandement;
using jeu::EcranCommandement;
using jeu::ReponseServeur;
using jeu::Reseau;
using moteur::Json;
namespace fs = std::filesystem;
using namespace essais_en_ligne;

namespace {

struct Services {
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Commandement* cmd = nullptr;
  jeu::Campagne* c = nullptr;

  void monter(const std::string& adresse) {
    jeu::installer_services(arbre);
    EcranCommandement::enregistrer(arbre);
    arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseVide"); });
    arbre.image(0.016);
    r = arbre.service<Reseau>();
    cmd = arbre.service<Commandement>();
    c = arbre.service<jeu::Campagne>();
    r->adresse = adresse;
    r->file.envoi_auto = false;  // aucun envoi de la base à côté de ce que l'essai regarde
  }
  template <class F>
  bool jusqu_a(F fin, double pas = 0.001) {
    for (int i = 0; i < 30000; ++i) {
      if (fin()) return true;
      arbre.image(pas);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  }
  template <class T>
  T attendre(moteur::Tache<T> t) {
    auto sortie = std::make_shared<std::optional<T>>();
    cmd->lancer(recevoir(std::move(t), sortie));
    EXPECT_TRUE(jusqu_a([&] { return sortie->has_value(); })) << "routine jamais finie";
    return sortie->has_value() ? **sortie : T{};
  }
  void attendre(moteur::Tache<> t) {
    auto fini = std::make_shared<bool>(false);
    cmd->lancer(finir(std::move(t), fini));
    EXPECT_TRUE(jusqu_a([&] { return *fini; })) << "routine jamais finie";
  }
};

struct CommandementEnLigne : ::testing::Test, Services {
  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    monter("https://127.0.0.1:" + std::to_string(port_fixture()));
  }
};

// Un serveur HTTPS de l'essai : il note chaque requête, et coupe la liaison des `couper` suivantes une fois
// la requête lue (l'en-tête de la réponse part, son corps jamais) : le client n'a pas de réponse, et la
// requête a pu être appliquée.
struct ServeurCoupant {
  std::unique_ptr<httplib::SSLServer> srv;
  std::thread fil;
  int port = 0;
  std::mutex m;
  std::vector<std::pair<std::string, Json>> vus;
  int couper = 0;
  int statut_transfert = 200;
  std::string reponse_transfert = R"({"ok":true})";
  std::string reponse_marche = R"({"ok":true,"credits":77})";

  explicit ServeurCoupant(const fs::path& dossier) {
    srv = essais_en_ligne::serveur_tls_essai(dossier);
    const auto servir = [this](const httplib::Request& q, httplib::Response& p) {
      std::lock_guard<std::mutex> g(m);
      vus.emplace_back(q.method + " " + q.path, q.body.empty() ? Json() : Json::parse(q.body, nullptr, false));
      if (couper > 0) {
        --couper;
        p.set_content_provider(64, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
      }
      if (q.path == "/v1/marche/transfert") {
        p.status = statut_transfert;
        p.set_content(reponse_transfert, "application/json");
      } else if (q.path == "/v1/marche") {
        p.set_content(reponse_marche, "application/json");
      } else if (q.path == "/v1/base") {
        p.set_content(R"({"ok":true,"numero":9,"base":null})", "application/json");
      } else {
        p.set_content(R"({"ok":true,"effets":{"degats_obus":1.1}})", "application/json");
      }
    };
    srv->Post(R"(/v1/.*)", servir);
    srv->Get(R"(/v1/.*)", servir);
    port = srv->bind_to_any_port("127.0.0.1");
    fil = std::thread([this] { srv->listen_after_bind(); });
    while (!srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServeurCoupant() { arreter(); }
  void arreter() {
    if (!srv) return;
    srv->stop();
    fil.join();
    srv.reset();
  }
  std::vector<std::pair<std::string, Json>> prendre() {
    std::lock_guard<std::mutex> g(m);
    return std::exchange(vus, {});
  }
};

bool journal_contient(const jeu::Campagne& c, const std::string& t) {
  return std::find(c.journal.begin(), c.journal.end(), t) != c.journal.end();
}

}  // namespace

TEST_F(CommandementEnLigne, VerifierSelonLaLiaisonEtLesFonctionsDuServeur) {
  r->mode = "hors_ligne";
  cmd->disponible = true;
  EXPECT_FALSE(attendre(cmd->verifier()));
  EXPECT_FALSE(cmd->disponible);
  r->mode = "en_ligne";
  EXPECT_TRUE(attendre(cmd->verifier())) << "le serveur d'essai offre « marche »";
  EXPECT_TRUE(cmd->disponible);
  // Un serveur qui ne répond pas : rien n'est disponible.
  r->adresse = "https://127.0.0.1:1";
  EXPECT_FALSE(attendre(cmd->verifier()));
  EXPECT_FALSE(cmd->disponible);
}

TEST_F(CommandementEnLigne, LectureRefuseeGardeLeContenuEtRelectureToutesLes15s) {
  r->mode = "en_ligne";
  // Sans session, le serveur refuse la carrière : ses mots, après « Serveur : ».
  const ReponseServeur refus = attendre(cmd->charger_carriere());
  ASSERT_FALSE(refus.ok);
  ASSERT_FALSE(refus.reseau);
  ASSERT_FALSE(refus.message.empty());
  cmd->ouvrir_ecran("base_arriere", "carriere");
  arbre.image(0.016);
  moteur::Lien<EcranCommandement> e = dynamic_cast<EcranCommandement*>(arbre.ecran_courant());
  ASSERT_TRUE(e);
  ASSERT_TRUE(jusqu_a([&] { return e && e->pret; }));
  EXPECT_TRUE(cmd->disponible) << "le service a été vérifié à l'ouverture";
  EXPECT_EQ(e->ligne_message->texte(), "Serveur : " + refus.message);
  EXPECT_TRUE(!cmd->fiche_carriere && cmd->revisions.carriere == 0) << "une lecture refusée ne change rien";
  EXPECT_EQ(e->ligne_haut->texte(), "Commandement");
  ASSERT_EQ(e->contenu->nombre_enfants(), 1u);
  EXPECT_EQ(dynamic_cast<const moteur::Etiquette*>(e->contenu->enfant(0))->texte(), "Chargement…");
  const moteur::Noeud* premier = e->contenu->enfant(0);
  const std::string empreinte = e->_empreinte;
  // 15 s d'images prêtes et libres : une relecture part, une seule à la fois.
  e->message("");
  for (int i = 0; i < 14; ++i) {
    arbre.image(1.0);
    ASSERT_FALSE(e->occupe) << "avant 15 s, à " << i + 1 << " s";
  }
  arbre.image(1.0);
  EXPECT_TRUE(e->occupe) << "la relecture est partie à 15 s";
  ASSERT_TRUE(jusqu_a([&] { return e && !e->occupe; }));
  EXPECT_EQ(e->_t, 0.0) << "le temps occupé ne compte pas";
  EXPECT_EQ(e->ligne_message->texte(), "Serveur : " + refus.message);
  EXPECT_EQ(e->contenu->enfant(0), premier) << "le contenu reste le même";
  EXPECT_EQ(e->_empreinte, empreinte);
}

TEST(CommandementRenvoi, UnRenvoiMemeReferenceEtIssueInconnueDite) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const fs::path dossier = fs::path(std::getenv("HOME")) / "renvoi";
  ServeurCoupant srv(dossier);
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  Services s;
  s.monter("https://127.0.0.1:" + std::to_string(srv.port));
  s.r->mode = "en_ligne";

  // La première requête sans réponse, le renvoi répondu : le même corps, la même référence.
  srv.couper = 1;
  ReponseServeur a = s.attendre(s.cmd->acheter("o4", 2));
  EXPECT_TRUE(a.ok) << a.message;
  auto vus = srv.prendre();
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_EQ(vus[0].first, "POST /v1/marche/acheter");
  EXPECT_EQ(vus[0].second, vus[1].second);
  EXPECT_EQ(vus[0].second["ref"].get<std::string>().size(), 24u);
  EXPECT_EQ(vus[0].second["offre"], "o4");

  // Deux fois sans réponse après que la requête est partie : l'issue est inconnue, on le dit, et le
  // marché est relu.
  srv.couper = 2;
  a = s.attendre(s.cmd->acheter("o4", 1));
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.reseau);
  EXPECT_EQ(a.message, Commandement::ISSUE_INCONNUE);
  vus = srv.prendre();
  ASSERT_EQ(vus.size(), 3u);
  EXPECT_EQ(vus[0].second["ref"], vus[1].second["ref"]);
  EXPECT_EQ(vus[2].first, "GET /v1/marche");
  ASSERT_TRUE(s.cmd->fiche_marche);
  EXPECT_EQ(s.cmd->fiche_marche->credits, 77);

  // Le choix des doctrines : sans référence, jamais renvoyé.
  srv.couper = 1;
  a = s.attendre(s.cmd->choisir_doctrines({"d1", "d2"}));
  EXPECT_TRUE(a.reseau);
  vus = srv.prendre();
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_FALSE(vus[0].second.contains("ref"));
  EXPECT_EQ(vus[0].second["doctrines"], Json::array({"d1", "d2"}));
  a = s.attendre(s.cmd->choisir_doctrines({"d1"}));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(s.cmd->effets, (std::map<std::string, double>{{"degats_obus", 1.1}}));
  srv.prendre();

  // Les effets suivent la progression relue, seulement quand le service est disponible ; un déblocage
  // relit la progression.
  int changes = 0;
  s.cmd->change.connecter(s.cmd, [&changes] { ++changes; });
  s.cmd->effets.clear();
  s.cmd->disponible = false;
  s.attendre(s.cmd->rafraichir_effets());
  EXPECT_TRUE(srv.prendre().empty()) << "pas de requête sans la couche";
  s.cmd->disponible = true;
  s.attendre(s.cmd->rafraichir_effets());
  EXPECT_EQ(s.cmd->effet(Commandement::DEGATS_OBUS), 1.1);
  EXPECT_EQ(changes, 1);
  a = s.attendre(s.cmd->debloquer("n1"));
  EXPECT_TRUE(a.ok);
  vus = srv.prendre();
  ASSERT_EQ(vus.size(), 3u);
  EXPECT_EQ(vus[1].first, "POST /v1/progression/debloquer");
  EXPECT_EQ(vus[1].second["noeud"], "n1");
  EXPECT_EQ(vus[2].first, "GET /v1/progression");

  // Le transfert renvoyé : la même référence, et « envoi_incertain » porte l'identifiant du premier envoi.
  jeu::Campagne& c = *s.c;
  c.pret = true;
  c.nouvelle_base("arvel");
  c.accel = 0.0;  // l'économie arrêtée : les stocks ne bougent que par les transferts
  c.ressources["kervo"] = 200.0;
  srv.couper = 1;
  srv.reponse_transfert = R"({"ok":true,"numero":5,"delta":-10})";
  s.r->file.envoi_auto = true;
  a = s.attendre(s.cmd->transfert("deposer", "kervo", 1));
  EXPECT_TRUE(s.r->file.envoi_auto) << "l'envoi automatique revient comme il était";
  s.r->file.envoi_auto = false;
  ASSERT_TRUE(a.ok) << a.message;
  vus = srv.prendre();
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_FALSE(vus[0].second.contains("envoi_incertain"));
  EXPECT_EQ(vus[1].second["envoi_incertain"], vus[0].second["id_envoi"]);
  EXPECT_EQ(vus[1].second["ref"], vus[0].second["ref"]);
  EXPECT_NE(vus[0].second["ref"], vus[0].second["id_envoi"]);
  EXPECT_EQ(vus[0].second["sens"], "deposer");
  EXPECT_EQ(vus[0].second["lots"], 1);
  EXPECT_EQ(vus[0].second["base"]["ressources"]["kervo"], 200.0);
  EXPECT_EQ(s.r->numero, 5);
  EXPECT_EQ(c.ressources["kervo"], 190.0);
  EXPECT_TRUE(journal_contient(c, "Marché : dépôt de 10 kervo (base → dépôt)"));
  ASSERT_NE(s.r->file.en_attente(), nullptr) << "la base sauvegardée repart par la voie normale";
  EXPECT_EQ((*s.r->file.en_attente())["ressources"]["kervo"], 190.0);

  // Une réponse bonne mal formée — un dépôt qui ajouterait à la base, un numéro absent, un delta en texte — est
  // refusée avec sa raison : le stock n'est pas touché, la base du serveur et le marché sont relus.
  srv.prendre();
  struct Hostile {
    const char* corps;
    const char* champ;
  };
  for (const Hostile& h : {Hostile{R"({"ok":true,"numero":7,"delta":500})", "delta"},
                           Hostile{R"({"ok":true,"delta":-10})", "numero"},
                           Hostile{R"({"ok":true,"numero":7,"delta":"-10"})", "delta"}}) {
    srv.reponse_transfert = h.corps;
    a = s.attendre(s.cmd->transfert("deposer", "kervo", 1));
    EXPECT_FALSE(a.ok) << h.corps;
    EXPECT_NE(a.message.find("réponse du serveur mal formée (« " + std::string(h.champ) + " »"), std::string::npos)
        << a.message;
    EXPECT_EQ(c.ressources["kervo"], 190.0) << h.corps;
    ASSERT_TRUE(s.cmd->ecritures.transfert);
    EXPECT_EQ(s.cmd->ecritures.transfert->numero, 5) << "la dernière réponse bien lue reste";
    ASSERT_TRUE(s.jusqu_a([&] {
      auto v = srv.prendre();
      return std::any_of(v.begin(), v.end(), [](const auto& x) { return x.first == "GET /v1/base"; });
    })) << h.corps;
  }

  // Un retrait qui passerait le plafond de l'entrepôt remplit au plafond.
  srv.reponse_transfert = R"({"ok":true,"numero":6,"delta":1000000000})";
  a = s.attendre(s.cmd->transfert("retirer", "kervo", 3));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(c.ressources["kervo"], c.stock_max("kervo"));
  EXPECT_TRUE(journal_contient(c, "Marché : retrait de 30 kervo (dépôt → base)"));
  srv.prendre();

  // 409 « conflit » : la base du serveur est relue ; un 409 sans ce mot ne fait que rendre la réponse.
  const double avant = c.ressources["kervo"];
  srv.statut_transfert = 409;
  srv.reponse_transfert = R"({"ok":false,"erreur":"conflit","message":"la base a changé sur le serveur"})";
  a = s.attendre(s.cmd->transfert("deposer", "kervo", 1));
  EXPECT_FALSE(a.ok);
  ASSERT_TRUE(s.jusqu_a([&] {
    auto v = srv.prendre();
    return std::any_of(v.begin(), v.end(), [](const auto& x) { return x.first == "GET /v1/base"; });
  }));
  srv.reponse_transfert = R"({"ok":false,"message":"stock de la base insuffisant"})";
  a = s.attendre(s.cmd->transfert("deposer", "kervo", 1));
  EXPECT_EQ(a.message, "stock de la base insuffisant");
  for (int i = 0; i < 50; ++i) s.arbre.image(0.016);
  vus = srv.prendre();
  ASSERT_EQ(vus.size(), 1u) << "pas de relecture de la base";
  EXPECT_EQ(c.ressources["kervo"], avant);

  // Plus personne ne répond, rien n'a pu partir : « rien n'a été fait », la base ne change pas.
  srv.arreter();
  a = s.attendre(s.cmd->acheter("o4", 1));
  EXPECT_EQ(a.message, Commandement::RIEN_FAIT);
  a = s.attendre(s.cmd->transfert("deposer", "kervo", 1));
  EXPECT_EQ(a.message, Commandement::RIEN_TRANSFERE);
  EXPECT_EQ(c.ressources["kervo"], avant);
}

// Le serveur injoignable pendant la première lecture d'un onglet : l'onglet le dit (et non « Chargement… » sans
// fin) et offre « Recharger » ; touché une fois le serveur revenu, l'onglet se remplit.
// Le solde de Crédits que tous les onglets montrent est lu par la même règle que la fiche qui le porte : un
// solde que la fiche prend (105.0 est l'entier 105) devient le solde, un solde que la fiche refuse laisse le
// dernier bon.
TEST(CommandementCredits, LeSoldeSuitLaFicheParLaMemeRegle) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const fs::path dossier = fs::path(std::getenv("HOME")) / "credits";
  ServeurCoupant srv(dossier);
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  Services s;
  s.monter("https://127.0.0.1:" + std::to_string(srv.port));
  s.r->mode = "en_ligne";
  struct Cas {
    const char* corps;
    bool pris;
    std::int64_t credits;  // le solde du service après la réponse
  };
  const Cas cas[] = {
      {R"({"ok":true,"credits":200})", true, 200},
      {R"({"ok":true,"credits":105.0})", true, 105},
      {R"({"ok":true,"credits":-1})", false, 105},
      {R"({"ok":true,"credits":12.5})", false, 105},
      {R"({"ok":true,"credits":1e300})", false, 105},
      {R"({"ok":true,"credits":"90"})", false, 105},
      {R"({"ok":true,"credits":18446744073709551615})", false, 105},
  };
  for (const Cas& k : cas) {
    {
      std::lock_guard<std::mutex> g(srv.m);
      srv.reponse_marche = k.corps;
    }
    const ReponseServeur rep = s.attendre(s.cmd->charger_marche());
    EXPECT_EQ(rep.ok, k.pris) << k.corps << " : " << rep.message;
    EXPECT_EQ(s.cmd->credits, k.credits) << k.corps;
    ASSERT_TRUE(s.cmd->fiche_marche) << k.corps;
    EXPECT_EQ(s.cmd->fiche_marche->credits, k.credits) << k.corps << " : la fiche et le solde disent le même";
  }
}

TEST_F(CommandementEnLigne, ServeurInjoignableOngletIndisponiblePuisRecharge) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("ci"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  const std::string bonne = r->adresse;
  r->adresse = "https://127.0.0.1:1";
  cmd->ouvrir_ecran("base_arriere", "scores");
  arbre.image(0.016);
  moteur::Lien<EcranCommandement> e = dynamic_cast<EcranCommandement*>(arbre.ecran_courant());
  ASSERT_TRUE(e);
  ASSERT_TRUE(jusqu_a([&] { return e && e->pret; }));
  std::string t = textes(*e->contenu);
  EXPECT_NE(t.find("Onglet indisponible : serveur injoignable"), std::string::npos) << t;
  EXPECT_EQ(t.find("Chargement…"), std::string::npos) << t;
  auto* recharger = dynamic_cast<moteur::Bouton*>(e->contenu->trouver_descendant("BoutonRecharger"));
  ASSERT_NE(recharger, nullptr);
  r->adresse = bonne;
  const glm::vec2 p = recharger->rect_global().centre();
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  ASSERT_TRUE(jusqu_a([&] { return e && !e->occupe && cmd->fiche_scores.has_value(); }));
  arbre.image(0.016);
  t = textes(*e->contenu);
  EXPECT_EQ(t.find("indisponible"), std::string::npos) << t;
  EXPECT_EQ(e->contenu->trouver_descendant("BoutonRecharger"), nullptr);
}
