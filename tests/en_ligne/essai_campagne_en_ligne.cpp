// La campagne en ligne par le vrai service réseau : l'état du vrai serveur d'essai dit si la campagne est
// offerte ; un serveur HTTPS de l'essai, qui répond ce qu'on lui dit, sert une liste aux identifiants
// douteux, une vue mal formée puis une bonne, un ticket de bataille et la réponse au résultat.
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
#include "scripts/base/campagne.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::Campagne;
using jeu::EcranCampagne;
using jeu::ReponseServeur;
using jeu::Reseau;
using jeu::Theatre;
using moteur::Json;
namespace fs = std::filesystem;
using namespace essais_en_ligne;

namespace {

struct Banc {
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Theatre* t = nullptr;
  Campagne* c = nullptr;

  explicit Banc(const std::string& adresse) {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    c = arbre.racine().creer<Campagne>();
    r = arbre.racine().creer<Reseau>();
    t = arbre.racine().creer<Theatre>();
    arbre.image(0.016);
    r->adresse = adresse;
    r->mode = "en_ligne";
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
  template <class T>
  T attendre(moteur::Tache<T> tache) {
    auto s = std::make_shared<std::optional<T>>();
    t->lancer(recevoir(std::move(tache), s));
    EXPECT_TRUE(jusqu_a([&] { return s->has_value(); }));
    return s->value_or(T{});
  }
};

}  // namespace

TEST(ContratReseauCampagne, LEtatDuServeurDitLaCampagneOfferte) {
  moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
  Banc b("https://127.0.0.1:" + std::to_string(port_fixture()));
  EXPECT_TRUE(b.attendre(b.t->verifier()));
  EXPECT_TRUE(b.t->disponible);
  // Hors ligne : faux, sans requête (la réponse est là sans attendre le transport).
  b.r->mode = "hors_ligne";
  auto s = std::make_shared<std::optional<bool>>();
  b.t->lancer(recevoir(b.t->verifier(), s));
  ASSERT_TRUE(s->has_value());
  EXPECT_FALSE(**s);
  EXPECT_FALSE(b.t->disponible);
}

TEST(ContratReseauCampagne, ListeVueMalFormeeTicketEtResultat) {
  moteur::CertificatGenere cert;
  ASSERT_TRUE(moteur::generer_certificat("essai", {"localhost", "127.0.0.1"}, 30, cert));
  const fs::path dossier = fs::path(std::getenv("HOME")) / "campagne_enveloppe";
  fs::create_directories(dossier / "reseau");
  std::ofstream(dossier / "reseau" / "serveur_essai.crt") << cert.certificat_pem;
  std::ofstream(dossier / "cle.pem") << cert.cle_pem;
  httplib::SSLServer srv((dossier / "reseau" / "serveur_essai.crt").c_str(), (dossier / "cle.pem").c_str());

  std::mutex m;
  std::vector<std::string> chemins;  // chemins des requêtes de campagne reçues
  Json resultat;                     // le dernier corps de résultat reçu
  bool vue_abimee = true;
  auto vue = [](bool abimee) {
    Json v{{"ok", true},
           {"carte", Json::array({Json{{"id", 0}, {"col", 0}, {"lig", 0}, {"nom", "Col"}}})},
           {"secteurs", Json::array({Json{{"proprio", "N"}}})},
           {"compagnies", Json::array({Json{{"nom", "1re"}, {"secteur", abimee ? 5 : 0}, {"moi", true}}})},
           {"batailles", Json::array({Json{{"secteur", 0}, {"jouable", true}}})},
           {"campagne", {{"nom", "Nord"}, {"cycle", 1}, {"heure", 2}, {"reste_s", 600}}},
           {"moi", {{"inscrit", true}, {"coalition", "N"}}}};
    return v.dump();
  };
  srv.Get("/v1/campagne", [&](const httplib::Request& q, httplib::Response& p) {
    std::lock_guard<std::mutex> g(m);
    chemins.push_back(q.path);
    p.set_content(R"({"ok":true,"campagnes":[{"id":"../etat"},{"id":"essai"},{"id":"nord","inscrit":true},{"id":7}]})",
                  "application/json");
  });
  srv.Get(R"(/v1/campagne/([A-Za-z0-9_.\-]+))", [&](const httplib::Request& q, httplib::Response& p) {
    std::lock_guard<std::mutex> g(m);
    chemins.push_back(q.path);
    p.set_content(vue(vue_abimee), "application/json");
  });
  srv.Get("/v1/alliance", [&](const httplib::Request&, httplib::Response& p) {
    p.set_content(R"({"ok":true,"alliance":null,"invitations":[],"invite":false})", "application/json");
  });
  srv.Post("/v1/campagne/nord/bataille/jouer", [&](const httplib::Request& q, httplib::Response& p) {
    std::lock_guard<std::mutex> g(m);
    chemins.push_back(q.path);
    p.set_content(R"({"ok":true,"ticket":"0123abcd","secteur":0,"secteur_nom":"Col","expire_dans_s":900,"rapport":1.4})",
                  "application/json");
  });
  srv.Post("/v1/campagne/nord/bataille/resultat", [&](const httplib::Request& q, httplib::Response& p) {
    std::lock_guard<std::mutex> g(m);
    chemins.push_back(q.path);
    resultat = Json::parse(q.body, nullptr, false);
    p.set_content(vue(false), "application/json");
  });
  const int port = srv.bind_to_any_port("127.0.0.1");
  std::thread fil([&] { srv.listen_after_bind(); });
  while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  moteur::Fichiers::regler_dossier_programme(dossier.string());
  {
    Banc b("https://127.0.0.1:" + std::to_string(port));
    EcranCampagne::enregistrer(b.arbre);
    b.arbre.enregistrer_ecran("principal", [] { return std::make_unique<moteur::Noeud>("BatailleVide"); });
    b.arbre.changer_ecran("campagne");
    b.arbre.image(0.016);
    moteur::Lien<EcranCampagne> e = dynamic_cast<EcranCampagne*>(b.arbre.ecran_courant());
    ASSERT_TRUE(e);
    ASSERT_TRUE(b.jusqu_a([&] { return e && e->est_pret; }));
    // Les identifiants douteux sont écartés ; la campagne où le joueur est inscrit est suivie.
    EXPECT_EQ(b.t->liste.size(), 2u);
    EXPECT_EQ(b.t->id, "nord");
    // La vue mal formée est refusée avec un avis ; l'écran attend toujours, la relecture est lancée.
    EXPECT_TRUE(b.t->vue.empty());
    EXPECT_EQ(e->lbl_info->texte(), "Campagne : liaison avec le serveur…");
    bool avis_vue = false;
    for (moteur::Controle* a : e->colonne_avis->enfants_controles())
      for (moteur::Controle* l : a->enfants_controles())
        if (auto* et = dynamic_cast<moteur::Etiquette*>(l))
          avis_vue |= et->texte().rfind("Campagne indisponible : vue de la campagne refusée : compagnies[0]", 0) == 0;
    EXPECT_TRUE(avis_vue);
    EXPECT_TRUE(b.t->suivi);
    // Une bonne vue ensuite : la ligne d'info et « Jouer la bataille ».
    {
      std::lock_guard<std::mutex> g(m);
      vue_abimee = false;
    }
    const ReponseServeur v = b.attendre(b.t->rafraichir());
    ASSERT_TRUE(v.ok) << v.message;
    EXPECT_EQ(e->lbl_info->texte().rfind("Nord n° 1 · H 2 / 72", 0), 0u) << e->lbl_info->texte();
    EXPECT_TRUE(e->btn_jouer->visible());
    // « Jouer la bataille » : le ticket, la base en bataille rapide hors de la grande carte, puis la bataille.
    b.c->mode = "expedition";
    b.c->grande_carte = true;
    e->jouer();
    ASSERT_TRUE(b.jusqu_a([&] { return !b.t->bataille.empty(); }));
    EXPECT_EQ(b.t->bataille["ticket"], "0123abcd");
    EXPECT_EQ(b.t->bataille["campagne"], "nord");
    EXPECT_TRUE(b.t->bataille.contains("debut_ms"));
    b.arbre.image(0.016);
    EXPECT_EQ(b.c->mode, "rapide");
    EXPECT_FALSE(b.c->grande_carte);
    EXPECT_EQ(b.arbre.nom_ecran_courant(), "campagne");  // 0,8 s de temps réel d'abord
    for (int i = 0; i < 60; ++i) b.arbre.image(0.016);
    EXPECT_EQ(b.arbre.nom_ecran_courant(), "principal");
    EXPECT_FALSE(b.t->suivi);
    // Le résultat part à la campagne du ticket, pertes bornées, et le ticket est vidé.
    b.t->id = "essai";
    const ReponseServeur res = b.attendre(b.t->envoyer_resultat(true, 1.3, 0.45));
    EXPECT_TRUE(res.ok) << res.message;
    EXPECT_TRUE(b.t->bataille.empty());
    EXPECT_EQ(b.t->id, "nord");
    std::lock_guard<std::mutex> g(m);
    ASSERT_TRUE(resultat.is_object());
    EXPECT_EQ(resultat["ticket"], "0123abcd");
    EXPECT_EQ(resultat["victoire"], true);
    EXPECT_EQ(resultat["pertes_amies"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(resultat["pertes_ennemies"].get<double>(), 0.45);
    EXPECT_GE(resultat["duree_s"].get<double>(), 0.0);
    // Aucun identifiant douteux n'est allé dans un chemin.
    for (const std::string& c : chemins) EXPECT_EQ(c.find(".."), std::string::npos) << c;
  }
  srv.stop();
  fil.join();
}
