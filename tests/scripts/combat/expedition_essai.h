#pragma once
// Une vraie bataille d'expédition sans affichage : la base arrière neuve, sa grille garnie des types
// donnés, l'expédition envoyée, puis l'écran de bataille ouvert sur elle. Le dossier de l'utilisateur
// est propre à l'essai ; l'horloge murale est celle du temps virtuel (décalable).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/entree/evenements.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace essai {

struct ExpeditionEssai : BatailleEssai {
  std::string dossier;
  explicit ExpeditionEssai(const std::vector<std::string>& types = {"bastion", "bastion", "furet"}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* home = std::getenv("HOME");
    dossier = (std::filesystem::path(home ? home : "/tmp") /
               (std::string("kervo-expe-") + info->test_suite_name() + "-" + info->name()))
                  .string();
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    moteur::Fichiers::regler_dossier_utilisateur(dossier);
    jeu::Campagne& c = campagne();
    c.pret = true;
    c.nouvelle_base("arvel");
    for (auto& [cat, cases] : c.grille) std::fill(cases.begin(), cases.end(), 0);
    for (const auto& t : types) EXPECT_TRUE(c.placer(c._nouvelle_unite(t).id)) << t;
  }
  ~ExpeditionEssai() {
    moteur::Fichiers::regler_dossier_utilisateur("");
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  }
  // L'expédition part et la bataille s'ouvre dessus (sans option : ni robot ni partie rapide).
  jeu::Principal* partir() {
    EXPECT_TRUE(campagne().envoyer_expedition());
    jeu::Principal* b = ouvrir("arvel", {});
    EXPECT_TRUE(b && b->expedition());
    return b;
  }
  // Les unités du joueur venues de la base.
  std::vector<jeu::Unite*> de_la_base() const {
    std::vector<jeu::Unite*> v;
    for (jeu::Unite* u : camp(jeu::Unite::ARVEL))
      if (u->id_campagne > 0) v.push_back(u);
    return v;
  }
  jeu::CampLogistique& camp_joueur() { return p->logistique()->camp(p->joueur()); }
  // Pose l'unité au sol, à `d` mètres du centre de la base vers l'ennemi (+x).
  void poser_depuis_base(jeu::Unite* u, double d, double dz = 0.0) {
    const glm::vec3 b = camp_joueur().base_pos;
    const float x = b.x + static_cast<float>(d), z = b.z + static_cast<float>(dz);
    u->regler_position({x, p->terrain()->hauteur(x, z), z});
  }
  // Le fichier de la sauvegarde, relu.
  moteur::Json sauvegarde() const {
    return moteur::json_lire(moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur("base_arriere.json")).value_or("{}"));
  }
  // Un clic injecté au centre d'un contrôle visible, puis une image pour l'acheminer.
  void cliquer(moteur::Controle* c) {
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->visible_dans_arbre());
    const moteur::Rect2D r = c->rect_global();
    const glm::vec2 q = r.position + r.taille * 0.5f;
    arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
    arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(1.0 / 60.0);
  }
};

}  // namespace essai
