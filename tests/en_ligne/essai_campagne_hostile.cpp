// Le service de la campagne devant un serveur hostile : un serveur HTTPS de l'essai, sur la boucle locale, rend
// une vue, une liste et un ticket de bataille mal formés (nombres hors de leur plage, ticket à saut de ligne).
// Chaque réponse est refusée avec sa raison, et le service garde ce qu'il tenait ; les mêmes corps bien formés
// sont pris.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/en_ligne/serveur_tls_essai.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

using jeu::ReponseServeur;
using jeu::Reseau;
using jeu::Theatre;
using moteur::Json;
namespace fs = std::filesystem;

namespace {

// Le serveur de l'essai : chaque chemin (lu ou écrit) rend le corps noté pour lui, réussi.
struct ServeurHostile : essais_en_ligne::ServeurCorps {
  explicit ServeurHostile(const fs::path& dossier) : ServeurCorps(dossier, true) {}
  void rendre(const std::string& chemin, Json d) {
    d["ok"] = true;
    ServeurCorps::rendre(chemin, d.dump());
  }
};

}  // namespace

TEST(CampagneHostile, VueListeEtTicketMalFormesRefusesLaValeurDAvantGardee) {
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  const fs::path dossier = fs::path(std::getenv("HOME")) / "campagne_hostile";
  ServeurHostile srv(dossier);
  moteur::Fichiers::regler_dossier_programme(dossier.string());

  moteur::Arbre arbre;
  jeu::installer_services(arbre);
  arbre.image(0.016);
  auto* r = arbre.service<Reseau>();
  auto* t = arbre.service<Theatre>();
  ASSERT_TRUE(r && t);
  r->adresse = "https://127.0.0.1:" + std::to_string(srv.port);
  r->file.envoi_auto = false;
  r->mode = "en_ligne";
  auto attendre = [&](moteur::Tache<ReponseServeur> tache) {
    auto s = std::make_shared<std::optional<ReponseServeur>>();
    t->lancer([s, tache = std::move(tache)](moteur::FermetureTenue) mutable -> moteur::Tache<> {
      *s = co_await std::move(tache);
    });
    for (int i = 0; i < 30000 && !s->has_value(); ++i) {
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(s->has_value());
    return s->value_or(ReponseServeur{});
  };

  // La liste : une entrée dont « inscrit » n'est pas un booléen fait refuser la liste entière.
  srv.rendre("/v1/campagne", {{"campagnes", Json::array({{{"id", "essai"}, {"inscrit", "oui"}}})}});
  ReponseServeur l = attendre(t->charger_liste());
  EXPECT_FALSE(l.ok);
  EXPECT_NE(l.message.find("campagnes[0].inscrit"), std::string::npos) << l.message;
  EXPECT_TRUE(t->liste.empty());
  srv.rendre("/v1/campagne", {{"campagnes", Json::array({{{"id", "essai"}, {"inscrit", true}}})}});
  l = attendre(t->charger_liste());
  ASSERT_TRUE(l.ok) << l.message;
  ASSERT_EQ(t->liste.size(), 1u);
  EXPECT_EQ(t->id, "essai");

  // La vue : bonne, puis une heure de campagne hors de sa plage, que la vérification de forme laisse passer.
  Json vue = essais_campagne::vue_essai();
  srv.rendre("/v1/campagne/essai", vue);
  ASSERT_TRUE(attendre(t->rafraichir()).ok);
  ASSERT_FALSE(t->vue.vide()) << t->vue_refusee;
  const jeu::FicheVue avant = t->vue;
  vue["campagne"]["heure"] = 5e8;
  srv.rendre("/v1/campagne/essai", vue);
  (void)attendre(t->rafraichir());
  EXPECT_EQ(t->vue, avant);
  EXPECT_EQ(t->vue_refusee.rfind("vue de la campagne refusée : « campagne.heure »", 0), 0u) << t->vue_refusee;

  // Le ticket : un identifiant à saut de ligne (il repartirait dans le corps du résultat) est refusé, aucun
  // ticket n'est pris ; un bon ticket l'est, avec sa campagne.
  srv.rendre("/v1/campagne/essai/bataille/jouer",
             {{"ticket", "ab\r\nX-Faux: 1"}, {"secteur_nom", "Bois-Lamier"}, {"expire_dans_s", 900}});
  ReponseServeur k = attendre(t->jouer_bataille());
  EXPECT_FALSE(k.ok);
  EXPECT_NE(k.message.find("« ticket »"), std::string::npos) << k.message;
  EXPECT_FALSE(t->bataille);
  srv.rendre("/v1/campagne/essai/bataille/jouer",
             {{"ticket", "0123456789abcdef01234567"}, {"secteur_nom", "Bois-Lamier"}, {"expire_dans_s", 900},
              {"rapport", 1.7}});
  k = attendre(t->jouer_bataille());
  ASSERT_TRUE(k.ok) << k.message;
  ASSERT_TRUE(t->bataille);
  EXPECT_EQ(t->bataille->ticket, "0123456789abcdef01234567");
  EXPECT_EQ(t->bataille->campagne, "essai");
  EXPECT_EQ(t->bataille->rapport, 1.7);
}
