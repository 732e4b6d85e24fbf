// La fenêtre fermée en ligne pendant que le serveur se tait : contre un serveur HTTPS de l'essai qui lit l'envoi
// de la base et garde sa réponse aussi longtemps que l'essai le veut. La sortie n'attend pas la réponse, le
// joueur lit ce qui se passe, et la base reste marquée à envoyer pour le prochain démarrage.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/serveur_tls_essai.h"

namespace fs = std::filesystem;

namespace {

// Un serveur qui prend l'envoi de la base et ne répond qu'une fois `liberer` appelé.
struct ServeurMuet {
  std::unique_ptr<httplib::SSLServer> srv;
  std::thread fil;
  int port = 0;
  std::mutex m;
  std::condition_variable cv;
  bool libre = false;
  int envois_recus = 0;

  explicit ServeurMuet(const fs::path& dossier) {
    srv = essais_en_ligne::serveur_tls_essai(dossier);
    srv->Put("/v1/base", [this](const httplib::Request&, httplib::Response& p) {
      std::unique_lock<std::mutex> g(m);
      ++envois_recus;
      cv.wait(g, [this] { return libre; });
      p.set_content(R"({"ok":true,"numero":2})", "application/json");
    });
    port = srv->bind_to_any_port("127.0.0.1");
    fil = std::thread([this] { srv->listen_after_bind(); });
    while (!srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void liberer() {
    {
      std::lock_guard<std::mutex> g(m);
      libre = true;
    }
    cv.notify_all();
  }
  int recus() {
    std::lock_guard<std::mutex> g(m);
    return envois_recus;
  }
  ~ServeurMuet() {
    liberer();
    srv->stop();
    fil.join();
  }
};

}  // namespace

TEST(FermetureEnLigne, LaSortieNAttendPasUnServeurMuetEtLaBaseResteAEnvoyer) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const fs::path dossier = fs::path(std::getenv("HOME")) / "fermeture";
  ServeurMuet srv(dossier);
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(jeu::Reseau::CONFIG));
  moteur::Arbre arbre;
  auto* c = arbre.racine().creer<jeu::Campagne>();
  auto* r = arbre.racine().creer<jeu::Reseau>();
  arbre.image(0.016);
  r->adresse = "https://127.0.0.1:" + std::to_string(srv.port);
  r->compte = moteur::Json{{"id", "fermeture1"}};
  r->numero = 1;
  r->mode = "en_ligne";
  r->file.envoi_auto = false;  // seule la fermeture envoie
  c->demarrer_en_ligne(nullptr, 0.0, r->cle_compte());
  c->nouvelle_base("arvel");
  arbre.regler_quitter_sur_fermeture(false);

  arbre.demander_fermeture();
  arbre.image(0.016);
  // Pendant l'envoi final, le joueur lit ce qui se passe, au-dessus de tout.
  const auto* texte = dynamic_cast<const moteur::Etiquette*>(r->trouver_descendant("TexteFermeture"));
  ASSERT_NE(texte, nullptr);
  EXPECT_EQ(texte->texte(), jeu::Reseau::TEXTE_FERMETURE);
  EXPECT_TRUE(texte->visible_dans_arbre());
  // La sortie vient alors que le serveur tient encore l'envoi sans réponse : elle ne l'a pas attendu.
  for (int i = 0; i < 20000 && !arbre.quitte(); ++i) {
    arbre.image(0.016);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_TRUE(arbre.quitte());
  EXPECT_EQ(srv.recus(), 1) << "l'envoi final est parti";
  EXPECT_TRUE(r->file.envoi_en_cours) << "sortie avant la réponse";
  // Rien n'est perdu : la base attend sur l'appareil, marquée non envoyée, la prochaine session.
  const moteur::Json attente = r->base_non_envoyee();
  ASSERT_TRUE(attente.is_object());
  EXPECT_EQ(attente.value("faction", ""), c->donnees().value("faction", "")) << attente.dump().substr(0, 200);
}
