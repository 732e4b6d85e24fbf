// Les panneaux de l'écran de campagne en ligne, contre la campagne « essai » du serveur de la fixture :
// rejoindre (le panneau s'en va, l'avis, le secteur de la compagnie choisi), les boutons du seuil et de la
// posture (chacun ne règle que le sien), l'avis d'un ordre accepté avec la route du serveur, et l'absence :
// « Annuler » n'envoie rien, un refus garde le formulaire et la relecture, puis le serveur prend l'absence du
// formulaire.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/en_ligne/en_ligne_essai.h"

namespace {

using jeu::EcranCampagne;
using moteur::Json;
using namespace essais_en_ligne;

struct Ecran {
  moteur::Arbre arbre;
  jeu::Reseau* r = nullptr;
  jeu::Theatre* t = nullptr;
  moteur::Lien<EcranCampagne> e;

  Ecran() {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(jeu::Reseau::CONFIG));
    r = arbre.racine().creer<jeu::Reseau>();
    t = arbre.racine().creer<jeu::Theatre>();
    arbre.image(0.016);
    r->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    r->mode = "en_ligne";
  }
  void ouvrir() {
    EcranCampagne::enregistrer(arbre);
    arbre.changer_ecran("campagne");
    arbre.image(0.016);
    e = dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  // Une requête du joueur au serveur, hors du service de la campagne (sa vue n'est pas prise).
  jeu::ReponseServeur requete(const std::string& methode, const std::string& chemin, Json corps = nullptr) {
    auto sortie = std::make_shared<std::optional<jeu::ReponseServeur>>();
    r->lancer(recevoir(r->requete(methode, chemin, std::move(corps)), sortie));
    EXPECT_TRUE(jusqu_a([&] { return sortie->has_value(); }));
    return sortie->value_or(jeu::ReponseServeur{});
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
  Ecran s;
  {
    auto c = std::make_shared<std::optional<jeu::ReponseServeur>>();
    s.r->lancer(recevoir(s.r->creer_compte(nom_neuf("pc"), "motdepasse1"), c));
    ASSERT_TRUE(s.jusqu_a([&] { return c->has_value(); }));
    ASSERT_TRUE(c->value().ok) << c->value().message;
  }
  ASSERT_TRUE(s.requete("POST", "/v1/essai/campagne/essai/redemarrer", Json::object()).ok);
  ASSERT_TRUE(s.requete("POST", "/v1/essai/campagne/essai/raids", {{"actifs", false}}).ok);
  s.ouvrir();
  ASSERT_TRUE(s.e);
  ASSERT_TRUE(s.jusqu_a([&] { return s.e && s.e->est_pret; }));
  // Pas inscrit, le déploiement ouvert : le panneau pour rejoindre et ses deux coalitions.
  ASSERT_TRUE(s.e->panneau_rejoindre->visible());
  s.presser("BoutonRejoindreNord");
  ASSERT_TRUE(s.jusqu_a([&] { return s.t->inscrit(); }));
  s.arbre.image(0.016);
  // Au Nord : la compagnie part de Pont-Haudry (3), la ligne arrière du Nord.
  EXPECT_EQ(s.t->ma_compagnie().value().coalition, "N");
  EXPECT_FALSE(s.e->panneau_rejoindre->visible());
  EXPECT_EQ(s.dernier_avis(), "Compagnie déployée : Coalition du Nord");
  EXPECT_EQ(s.e->selection, 3);
  EXPECT_TRUE(s.e->panneau_secteur->visible());
  // Le seuil seul (la posture du départ reste), puis la posture seule (le seuil reste).
  ASSERT_EQ(s.t->ma_compagnie().value().posture, "repli");
  s.presser("BoutonCompagnie");
  for (int i = 0; i < 3; ++i) s.arbre.image(0.016);  // le défilement prend sa hauteur une image plus tard
  s.presser("Seuil_60");
  ASSERT_TRUE(s.jusqu_a([&] { return s.t->ma_compagnie().value().seuil == 60; }));
  EXPECT_EQ(s.t->ma_compagnie().value().posture, "repli");
  s.arbre.image(0.016);
  s.presser("Posture_tenir");
  ASSERT_TRUE(s.jusqu_a([&] { return s.t->ma_compagnie().value().posture == "tenir"; }));
  EXPECT_EQ(s.t->ma_compagnie().value().seuil, 60);
  s.arbre.image(0.016);
  // La marque « ● » a suivi la vue de la réponse.
  auto texte = [&](const char* nom) {
    auto* b = dynamic_cast<moteur::Bouton*>(s.arbre.racine().trouver_descendant(nom));
    return b ? b->texte() : std::string();
  };
  EXPECT_EQ(texte("Seuil_60"), "● 60 %");
  EXPECT_EQ(texte("Posture_tenir"), "● Tenir");
  // Envoyer la compagnie en Côte-Rousse (11), à deux secteurs : l'avis dit la route rendue par le serveur.
  s.e->choisir_secteur(11);
  s.presser("BoutonEnvoyerIci");
  ASSERT_TRUE(s.jusqu_a([&] { return s.dernier_avis().rfind("Ordre accepté", 0) == 0; }));
  const auto cie = s.t->ma_compagnie();
  ASSERT_TRUE(cie.has_value());
  ASSERT_EQ(cie->chemin.size(), 2u);
  EXPECT_EQ(cie->chemin.back(), 11);
  EXPECT_EQ(s.dernier_avis(), "Ordre accepté par le serveur : 2 secteurs, prochain dans " +
                                  jeu::Theatre::duree_texte(cie->arrivee_s.value_or(-1.0)));
  // L'absence : « Annuler » n'envoie rien (le serveur ne dit pas le joueur absent) ; le formulaire part de
  // la posture et du seuil de la compagnie.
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
  const jeu::ReponseServeur apres = s.requete("GET", "/v1/campagne/essai");
  ASSERT_TRUE(apres.ok) << apres.message;
  EXPECT_EQ(apres.d["moi"]["absent"], false);
  // Un refus : la campagne redémarre pendant que le formulaire est ouvert, le serveur n'a plus la compagnie.
  s.presser("BoutonAbsent");
  ASSERT_TRUE(s.requete("POST", "/v1/essai/campagne/essai/redemarrer", Json::object()).ok);
  s.presser("BoutonConfirmerAbsent");
  ASSERT_TRUE(s.jusqu_a([&] { return s.dernier_avis().rfind("Impossible", 0) == 0; }));
  EXPECT_EQ(s.dernier_avis(), "Impossible : pas de compagnie dans cette campagne");
  EXPECT_TRUE(s.e->panneau_absent->visible());
  EXPECT_TRUE(s.t->suivi);
  // De nouveau inscrit (posture et seuil du départ), le même formulaire part : le serveur prend l'absence
  // avec la posture et le seuil qu'il tenait.
  ASSERT_TRUE(s.requete("POST", "/v1/campagne/essai/rejoindre", {{"coalition", "N"}}).ok);
  s.presser("BoutonConfirmerAbsent");
  ASSERT_TRUE(s.jusqu_a([&] { return !s.e->panneau_absent->visible(); })) << s.dernier_avis();
  const jeu::ReponseServeur absente = s.requete("GET", "/v1/campagne/essai");
  ASSERT_TRUE(absente.ok) << absente.message;
  EXPECT_EQ(absente.d["moi"]["absent"], true);
  Json moi_cie;
  for (const Json& c : absente.d["compagnies"])
    if (c["moi"] == true) moi_cie = c;
  EXPECT_EQ(moi_cie["posture"], "tenir") << moi_cie.dump();
  EXPECT_EQ(moi_cie["seuil"], 60);
}

}  // namespace
