// Les panneaux de l'écran de campagne en ligne, contre un serveur HTTPS de l'essai qui répond ce qu'on lui
// dit : rejoindre (le panneau s'en va, l'avis, le secteur de la compagnie choisi), les corps envoyés par
// les boutons du seuil et de la posture, l'avis d'un ordre accepté, et l'absence : « Annuler » n'envoie
// rien, un refus garde le formulaire et la relecture.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

using jeu::EcranCampagne;
using moteur::Json;
namespace fs = std::filesystem;

// Le serveur de l'essai : la liste, la vue du moment, et chaque écriture notée (chemin et corps).
struct Serveur {
  std::unique_ptr<httplib::SSLServer> srv;
  std::thread fil;
  std::mutex m;
  Json vue;
  std::vector<std::pair<std::string, Json>> ecritures;
  int port = 0;

  Serveur() {
    moteur::CertificatGenere cert;
    EXPECT_TRUE(moteur::generer_certificat("essai", {"localhost", "127.0.0.1"}, 30, cert));
    const fs::path dossier = fs::path(std::getenv("HOME")) / "panneaux_campagne";
    fs::create_directories(dossier / "reseau");
    std::ofstream(dossier / "reseau" / "serveur_essai.crt") << cert.certificat_pem;
    std::ofstream(dossier / "cle.pem") << cert.cle_pem;
    moteur::Fichiers::regler_dossier_programme(dossier.string());
    srv = std::make_unique<httplib::SSLServer>((dossier / "reseau" / "serveur_essai.crt").c_str(),
                                               (dossier / "cle.pem").c_str());
    vue = essais_campagne::vue_essai();
    vue["ok"] = true;
    vue["moi"]["inscrit"] = false;
    vue["compagnies"].erase(0);
    srv->Get("/v1/campagne", [](const httplib::Request&, httplib::Response& p) {
      p.set_content(R"({"ok":true,"campagnes":[{"id":"essai"}]})", "application/json");
    });
    srv->Get("/v1/campagne/essai", [this](const httplib::Request&, httplib::Response& p) {
      std::lock_guard<std::mutex> g(m);
      p.set_content(vue.dump(), "application/json");
    });
    srv->Get("/v1/alliance", [](const httplib::Request&, httplib::Response& p) {
      p.set_content(R"({"ok":true,"alliance":null,"invitations":[],"invite":false})", "application/json");
    });
    srv->Post(R"(/v1/campagne/essai/(\w+))", [this](const httplib::Request& q, httplib::Response& p) {
      std::lock_guard<std::mutex> g(m);
      const Json corps = Json::parse(q.body, nullptr, false);
      const std::string quoi = q.matches[1].str();
      ecritures.push_back({quoi, corps});
      if (quoi == "absent") {
        p.status = 422;
        p.set_content(R"({"ok":false,"message":"absence refusée pendant une bataille"})", "application/json");
        return;
      }
      // Rejoindre : la compagnie arrive en 9 ; un ordre : elle part vers 10 puis 11.
      if (quoi == "rejoindre") {
        vue["moi"]["inscrit"] = true;
        vue["compagnies"].insert(vue["compagnies"].begin(),
                                 Json{{"nom", "1re compagnie"}, {"secteur", 9}, {"moi", true}, {"coalition", "N"},
                                      {"joueur", "Moi"}, {"force", 100}});
      }
      if (quoi == "ordre") {
        vue["compagnies"][0]["chemin"] = {10, 11};
        vue["compagnies"][0]["arrivee_s"] = 300;
      }
      if (quoi == "posture" && corps.is_object()) {
        if (corps["seuil"] != 0) vue["compagnies"][0]["seuil"] = corps["seuil"];
        if (corps["posture"] != "") vue["compagnies"][0]["posture"] = corps["posture"];
      }
      p.set_content(vue.dump(), "application/json");
    });
    port = srv->bind_to_any_port("127.0.0.1");
    fil = std::thread([this] { srv->listen_after_bind(); });
    while (!srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Serveur() {
    srv->stop();
    fil.join();
  }
  std::vector<std::pair<std::string, Json>> lues() {
    std::lock_guard<std::mutex> g(m);
    return ecritures;
  }
};

struct Ecran {
  moteur::Arbre arbre;
  jeu::Reseau* r = nullptr;
  jeu::Theatre* t = nullptr;
  moteur::Lien<EcranCampagne> e;

  explicit Ecran(int port) {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(jeu::Reseau::CONFIG));
    r = arbre.racine().creer<jeu::Reseau>();
    t = arbre.racine().creer<jeu::Theatre>();
    arbre.image(0.016);
    r->adresse = "https://127.0.0.1:" + std::to_string(port);
    r->mode = "en_ligne";
    EcranCampagne::enregistrer(arbre);
    arbre.changer_ecran("campagne");
    arbre.image(0.016);
    e = dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  // Des images jusqu'à ce que `fin` tienne (la borne : le délai du transport, largement).
  template <class F>
  bool jusqu_a(F fin) {
    for (int i = 0; i < 20000; ++i) {
      if (fin()) return true;
      arbre.image(0.002);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  }
  void presser(std::string_view nom) {
    auto* b = dynamic_cast<moteur::Bouton*>(arbre.racine().trouver_descendant(nom));
    ASSERT_NE(b, nullptr) << nom;
    ASSERT_TRUE(b->visible_dans_arbre()) << nom;
    const glm::vec2 p = b->rect_global().centre();
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
  }
  std::string dernier_avis() {
    std::string r;
    for (moteur::Controle* a : e->colonne_avis->enfants_controles())
      for (moteur::Controle* l : a->enfants_controles())
        if (auto* x = dynamic_cast<moteur::Etiquette*>(l)) r = x->texte();
    return r;
  }
};

TEST(ContratReseauPanneauxCampagne, RejoindreReglerOrdonnerEtSAbsenter) {
  Serveur serveur;
  Ecran s(serveur.port);
  ASSERT_TRUE(s.e);
  ASSERT_TRUE(s.jusqu_a([&] { return s.e && s.e->est_pret; }));
  // Pas inscrit, le déploiement ouvert : le panneau pour rejoindre et ses deux coalitions.
  ASSERT_TRUE(s.e->panneau_rejoindre->visible());
  s.presser("BoutonRejoindreNord");
  ASSERT_TRUE(s.jusqu_a([&] { return s.t->inscrit(); }));
  s.arbre.image(0.016);
  EXPECT_EQ(serveur.lues().back().second, (Json{{"coalition", "N"}}));
  EXPECT_FALSE(s.e->panneau_rejoindre->visible());
  EXPECT_EQ(s.dernier_avis(), "Compagnie déployée : Nord");
  EXPECT_EQ(s.e->selection, 9);
  EXPECT_TRUE(s.e->panneau_secteur->visible());
  // Le seuil seul, puis la posture seule.
  s.presser("BoutonCompagnie");
  for (int i = 0; i < 3; ++i) s.arbre.image(0.016);  // le défilement prend sa hauteur une image plus tard
  s.presser("Seuil_60");
  ASSERT_TRUE(s.jusqu_a([&] { return serveur.lues().size() == 2; }));
  EXPECT_EQ(serveur.lues().back().second, (Json{{"posture", ""}, {"seuil", 60}}));
  ASSERT_TRUE(s.jusqu_a([&] { return moteur::json_entier(s.t->ma_compagnie(), "seuil", 0) == 60; }));
  s.arbre.image(0.016);
  s.presser("Posture_tenir");
  ASSERT_TRUE(s.jusqu_a([&] { return serveur.lues().size() == 3; }));
  EXPECT_EQ(serveur.lues().back().second, (Json{{"posture", "tenir"}, {"seuil", 0}}));
  ASSERT_TRUE(s.jusqu_a([&] { return moteur::json_texte(s.t->ma_compagnie(), "posture") == "tenir"; }));
  s.arbre.image(0.016);
  // La marque « ● » a suivi la vue de la réponse.
  auto texte = [&](const char* nom) {
    auto* b = dynamic_cast<moteur::Bouton*>(s.arbre.racine().trouver_descendant(nom));
    return b ? b->texte() : std::string();
  };
  EXPECT_EQ(texte("Seuil_60"), "● 60 %");
  EXPECT_EQ(texte("Posture_tenir"), "● Tenir");
  // Envoyer la compagnie en 10 : l'avis dit la route rendue par le serveur.
  s.e->choisir_secteur(10);
  s.presser("BoutonEnvoyerIci");
  ASSERT_TRUE(s.jusqu_a([&] { return serveur.lues().size() == 4; }));
  EXPECT_EQ(serveur.lues().back().second, (Json{{"destination", 10}, {"compagnie", ""}}));
  ASSERT_TRUE(s.jusqu_a([&] { return s.dernier_avis().rfind("Ordre accepté", 0) == 0; }));
  EXPECT_EQ(s.dernier_avis(), "Ordre accepté par le serveur : 2 secteurs, prochain dans 5 min");
  // L'absence : « Annuler » n'envoie rien ; un refus garde le formulaire et remet la relecture.
  s.presser("BoutonAbsent");
  EXPECT_EQ(s.e->absent_posture, "tenir");
  EXPECT_EQ(s.e->absent_seuil, 60);
  moteur::Bouton* annuler = nullptr;
  std::vector<moteur::Controle*> pile{s.e->panneau_absent.get()};
  while (!pile.empty()) {
    moteur::Controle* c = pile.back();
    pile.pop_back();
    if (auto* b = dynamic_cast<moteur::Bouton*>(c); b && b->texte() == "Annuler") annuler = b;
    for (moteur::Controle* x : c->enfants_controles()) pile.push_back(x);
  }
  ASSERT_NE(annuler, nullptr);
  s.arbre.injecter(moteur::Evenement::clic(annuler->rect_global().centre(), moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  s.arbre.injecter(moteur::Evenement::clic(annuler->rect_global().centre(), moteur::BOUTON_GAUCHE, false, 0));
  s.arbre.image(0.016);
  EXPECT_FALSE(s.e->panneau_absent->visible());
  s.presser("BoutonAbsent");
  s.presser("BoutonConfirmerAbsent");
  ASSERT_TRUE(s.jusqu_a([&] { return s.dernier_avis().rfind("Impossible", 0) == 0; }));
  EXPECT_EQ(s.dernier_avis(), "Impossible : absence refusée pendant une bataille");
  EXPECT_EQ(serveur.lues().back().first, "absent");
  EXPECT_EQ(serveur.lues().back().second, (Json{{"posture", "tenir"}, {"seuil", 60}}));
  EXPECT_EQ(serveur.lues().size(), 5u);
  EXPECT_TRUE(s.e->panneau_absent->visible());
  EXPECT_TRUE(s.t->suivi);
}

}  // namespace
