// La campagne en ligne par le vrai service réseau, contre la campagne « essai » du serveur de la fixture :
// l'état du serveur dit si la campagne est offerte ; l'écran de la carte lit la liste et la vue, une vue
// abîmée (la vraie, un secteur hors carte) est refusée sans toucher la bonne, puis un raid ouvre une
// bataille jouable : son ticket, la bataille, et le résultat que le serveur accepte.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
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
  moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
  Banc b("https://127.0.0.1:" + std::to_string(port_fixture()));
  auto essai = [&](const std::string& chemin, Json corps) {
    const ReponseServeur r = b.attendre(b.r->requete("POST", chemin, std::move(corps)));
    EXPECT_TRUE(r.ok) << chemin << " : " << r.message;
  };
  // Une campagne neuve sans raid automatique, un joueur du Nord dont la compagnie tient Bois-Lamier (10).
  ASSERT_TRUE(b.attendre(b.r->creer_compte(nom_neuf("cv"), "motdepasse1")).ok);
  essai("/v1/essai/campagne/essai/redemarrer", Json::object());
  essai("/v1/essai/campagne/essai/raids", {{"actifs", false}});
  ASSERT_TRUE(b.attendre(b.r->requete("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}})).ok);
  ASSERT_TRUE(b.attendre(b.r->requete("POST", "/v1/campagne/essai/ordre", {{"destination", 10}, {"compagnie", ""}})).ok);
  essai("/v1/essai/horloge", {{"avance_s", 200}});
  essai("/v1/essai/horloge", {{"avance_s", 65}});
  // Un raid sur Bois-Lamier : sa bataille s'ouvre au pas suivant, jouable pour la compagnie.
  essai("/v1/essai/campagne/essai/raid", {{"secteur", 10}, {"force", 60}});
  essai("/v1/essai/horloge", {{"avance_s", 5}});

  EcranCampagne::enregistrer(b.arbre);
  b.arbre.enregistrer_ecran("principal", [] { return std::make_unique<moteur::Noeud>("BatailleVide"); });
  b.arbre.changer_ecran("campagne");
  b.arbre.image(0.016);
  moteur::Lien<EcranCampagne> e = dynamic_cast<EcranCampagne*>(b.arbre.ecran_courant());
  ASSERT_TRUE(e);
  ASSERT_TRUE(b.jusqu_a([&] { return e && e->est_pret; }));
  // La liste du serveur : la campagne d'essai, suivie ; sa vue est prise, la relecture lancée.
  ASSERT_EQ(b.t->liste.size(), 1u);
  EXPECT_EQ(b.t->id, "essai");
  EXPECT_TRUE(b.t->vue_refusee.empty()) << b.t->vue_refusee;
  ASSERT_TRUE(b.t->inscrit());
  EXPECT_TRUE(b.t->suivi);
  const std::string cycle = std::to_string(b.t->campagne().cycle);
  EXPECT_EQ(e->lbl_info->texte().rfind("Campagne d'essai n° " + cycle + " · H 0 / 72", 0), 0u) << e->lbl_info->texte();
  EXPECT_TRUE(e->btn_jouer->visible());

  // La vraie vue abîmée (la compagnie hors de la carte), sans transport : refusée avec sa raison, la bonne
  // reste ; la même vue intacte est reprise.
  const ReponseServeur brute = b.attendre(b.t->rafraichir());
  ASSERT_TRUE(brute.ok) << brute.message;
  const jeu::FicheVue bonne = b.t->vue;
  ASSERT_FALSE(bonne.compagnies.empty());
  Json abimee = brute.d;
  abimee["compagnies"][0]["secteur"] = 35;
  EXPECT_EQ(Theatre::verifier_vue(abimee).rfind("compagnies[0]", 0), 0u) << Theatre::verifier_vue(abimee);
  ReponseServeur rep;
  rep.ok = true;
  rep.code = 200;
  rep.d = abimee;
  EXPECT_FALSE(b.t->_prendre_vue(rep));
  EXPECT_EQ(b.t->vue_refusee.rfind("vue de la campagne refusée : compagnies[0]", 0), 0u) << b.t->vue_refusee;
  EXPECT_EQ(b.t->vue, bonne);
  const ReponseServeur v = b.attendre(b.t->rafraichir());
  ASSERT_TRUE(v.ok) << v.message;
  EXPECT_TRUE(b.t->vue_refusee.empty());
  EXPECT_TRUE(e->btn_jouer->visible());

  // « Jouer la bataille » : le ticket, la base en bataille rapide hors de la grande carte, puis la bataille.
  b.c->mode = "expedition";
  b.c->grande_carte = true;
  e->jouer();
  ASSERT_TRUE(b.jusqu_a([&] { return b.t->bataille.has_value(); }));
  EXPECT_EQ(b.t->bataille->ticket.size(), 24u);
  EXPECT_EQ(b.t->bataille->secteur_nom, "Bois-Lamier");
  EXPECT_EQ(b.t->bataille->campagne, "essai");
  EXPECT_GT(b.t->bataille->debut_ms, 0);
  b.arbre.image(0.016);
  EXPECT_EQ(b.c->mode, "rapide");
  EXPECT_FALSE(b.c->grande_carte);
  EXPECT_EQ(b.arbre.nom_ecran_courant(), "campagne");  // 0,8 s de temps réel d'abord
  for (int i = 0; i < 60; ++i) b.arbre.image(0.016);
  EXPECT_EQ(b.arbre.nom_ecran_courant(), "principal");
  EXPECT_FALSE(b.t->suivi);

  // Une bataille de 30 s (le ticket pris 30 s plus tôt à l'horloge monotone, l'horloge d'essai avancée
  // d'autant). Le résultat part à la campagne du ticket même quand une autre est suivie (une campagne
  // inconnue du serveur répondrait 404) ; les pertes amies 1,3 partent bornées à 1 (au-delà : 400), la
  // victoire est prise et la compagnie, sans plus de force, dispersée ; le ticket est vidé.
  ASSERT_TRUE(b.t->bataille.has_value());
  b.t->bataille->debut_ms -= 30000;
  essai("/v1/essai/horloge", {{"avance_s", 30}});
  b.t->id = "autre";
  const ReponseServeur res = b.attendre(b.t->envoyer_resultat(true, 1.3, 0.45));
  ASSERT_TRUE(res.ok) << res.code << " " << res.message;
  EXPECT_FALSE(b.t->bataille.has_value());
  EXPECT_EQ(b.t->id, "essai");
  const auto cie = b.t->ma_compagnie();
  ASSERT_TRUE(cie.has_value());
  EXPECT_TRUE(cie->dispersee);
  EXPECT_EQ(b.t->etat_secteur(10).value().proprio, "N");
  EXPECT_TRUE(b.t->vue.batailles.empty());
}
