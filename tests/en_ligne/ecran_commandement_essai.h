#pragma once
// Le montage des essais en ligne de l'écran du commandement : services du jeu, compte neuf sur le serveur
// de la fixture, écran ouvert sur un onglet, boutons pressés jusqu'à la fin de leur action.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/en_ligne_essai.h"

namespace essais_en_ligne {

using jeu::Commandement;
using jeu::EcranCommandement;
using jeu::ReponseServeur;
using jeu::Reseau;

// Les textes de toutes les étiquettes sous un noeud, une par ligne.
inline std::string textes(const moteur::Noeud& n) {
  std::string t;
  if (const auto* e = dynamic_cast<const moteur::Etiquette*>(&n)) t += e->texte() + "\n";
  for (const auto& c : n.enfants()) t += textes(*c);
  return t;
}

inline bool contient(const std::string& tout, const std::string& bout) { return tout.find(bout) != std::string::npos; }

// Un compte neuf sur le serveur de la fixture, sa base prête, et l'écran du commandement qu'on ouvre sur un
// onglet ; `prefixe` nomme les comptes de chaque suite.
struct EcranCommandementEnLigne : ::testing::Test {
  explicit EcranCommandementEnLigne(std::string prefixe) : _prefixe(std::move(prefixe)) {}
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Commandement* cmd = nullptr;
  jeu::Campagne* c = nullptr;
  moteur::Lien<EcranCommandement> e;

  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    jeu::installer_services(arbre);
    EcranCommandement::enregistrer(arbre);
    arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseVide"); });
    arbre.image(0.016);
    r = arbre.service<Reseau>();
    cmd = arbre.service<Commandement>();
    c = arbre.service<jeu::Campagne>();
    r->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    r->file.envoi_auto = false;  // la base ne part que par les transferts
    const ReponseServeur compte = attendre(r->creer_compte(nom_neuf(_prefixe.c_str()), "motdepasse1"));
    ASSERT_TRUE(compte.ok) << compte.message;
    r->mode = "en_ligne";
    c->pret = true;
    c->nouvelle_base("arvel");
    c->accel = 0.0;  // l'économie arrêtée : les stocks ne bougent que par les transferts
  }
  template <class F>
  bool jusqu_a(F fin) {
    for (int i = 0; i < 30000; ++i) {
      if (fin()) return true;
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  }
  template <class T>
  T attendre(moteur::Tache<T> t) {
    auto sortie = std::make_shared<std::optional<T>>();
    arbre.service<Commandement>()->lancer(recevoir(std::move(t), sortie));
    EXPECT_TRUE(jusqu_a([&] { return sortie->has_value(); })) << "routine jamais finie";
    return sortie->has_value() ? **sortie : T{};
  }
  void ouvrir(const std::string& onglet) {
    cmd->ouvrir_ecran("base_arriere", onglet);
    arbre.image(0.016);
    e = dynamic_cast<EcranCommandement*>(arbre.ecran_courant());
    ASSERT_TRUE(e);
    ASSERT_TRUE(jusqu_a([&] { return e && e->pret; }));
  }
  template <class T = moteur::Bouton>
  T* trouver(const std::string& nom) {
    return dynamic_cast<T*>(e->contenu->trouver_descendant(nom));
  }
  // Presse un bouton du contenu, puis attend la fin de l'action (la ligne de message change).
  void presser(const std::string& nom) {
    moteur::Bouton* b = trouver(nom);
    ASSERT_NE(b, nullptr) << nom;
    ASSERT_FALSE(b->desactive()) << nom;
    e->message("");
    b->activer();
    ASSERT_TRUE(jusqu_a([&] { return !e->ligne_message->texte().empty() && !e->occupe; })) << nom;
  }
  std::string message() const { return e->ligne_message->texte(); }
  // Un appui et son relâché au point donné (pixels de l'image), puis une image : comme un doigt du joueur.
  void toucher(glm::vec2 p) {
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
  }
  void toucher(const moteur::Controle& c) { toucher(c.rect_global().centre()); }
  // Une touche enfoncée puis relâchée, puis une image.
  void taper_touche(std::int32_t t, moteur::Modificateurs m = {}) {
    arbre.injecter(moteur::Evenement::clavier(t, true, 0, m));
    arbre.injecter(moteur::Evenement::clavier(t, false, 0, m));
    arbre.image(0.016);
  }
  void taper(const std::string& texte) {
    arbre.injecter(moteur::Evenement::saisie(texte));
    arbre.image(0.016);
  }

 private:
  std::string _prefixe;
};

}  // namespace essais_en_ligne
