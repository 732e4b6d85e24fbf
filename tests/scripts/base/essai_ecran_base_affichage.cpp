// Images de l'écran de la base arrière avec son interface (pilote SDL « offscreen ») : au repos, un
// bâtiment choisi, le conseiller ouvert, la grille, la chaîne des usines, le bilan d'une expédition, le choix de la faction ; à 1280×720
// et à une image forcée de 1920×1080 (interface 1,5 fois plus grande). PNG dans « captures_ecran_base ».
#include <gtest/gtest.h>

#include <filesystem>

#include "moteur/base/arguments.h"
#include "moteur/entree/evenements.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "scripts/enligne/reseau.h"
#include "vue_base_essai.h"

namespace {

using essais_base::VueBaseEssai;

class EcranBaseImages : public VueBaseEssai, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    VueBaseEssai::SetUp();
    if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
    const glm::ivec2 t = GetParam();
    if (t.y != 720) moteur::Arguments::definir({"ostrevalden", "--rendu", std::to_string(t.x) + "x" + std::to_string(t.y)});
    moteur::OptionsFenetre o;
    o.taille = t;
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    arbre.regler_affichage(&fenetre);
    dossier = std::filesystem::current_path() / "captures_ecran_base";
    std::filesystem::create_directories(dossier);
  }
  void TearDown() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    arbre.regler_affichage(nullptr);
    VueBaseEssai::TearDown();
  }
  void photo(const std::string& nom) {
    arbre.executer_images(3, 1.0 / 60.0);
    auto f = fenetre.capturer_image_suivante();
    arbre.image(1.0 / 60.0);
    ASSERT_TRUE(f.pret());
    const glm::ivec2 t = GetParam();
    EXPECT_EQ(f.valeur()->largeur(), t.x);
    EXPECT_TRUE(moteur::ecrire_png(*f.valeur(), (dossier / (nom + "_" + std::to_string(t.y) + ".png")).string()));
  }
  static void base_garnie(jeu::Campagne& c) {
    c.accel = 0.0;
    c.batiments["mine"] = 2;
    c.batiments["fonderie"] = 1;
    c.batiments["atelier"] = 1;
    c.batiments["caserne"] = 1;
    c.chantier.push_back({"recherche", 1, 20.0, 60.0});
    c.avancer(5.0);
    c.stabiliser_affichage();
  }
  moteur::Fenetre fenetre;
  std::filesystem::path dossier;
};

TEST_P(EcranBaseImages, ReposBatimentConseillerEtBilan) {
  monter(base_garnie);
  ASSERT_TRUE(vue->racine_hud());
  EXPECT_FLOAT_EQ(vue->racine_hud()->taille().y, 720.0f);  // unités de l'interface, quelle que soit l'image
  photo("repos");
  vue->choisir("fonderie");
  photo("fonderie");
  vue->choisir("atelier");
  photo("atelier");
  vue->basculer_conseiller();
  photo("conseiller");
  vue->basculer_conseiller();
  vue->ouvrir_grille();
  photo("grille");
  vue->fermer_grille();
  vue->ouvrir_chaine();
  photo("chaine");
  vue->fermer_chaine();
  C->dernier_bilan.resultat = "defaite";
  C->dernier_bilan.raison = "Le corps expéditionnaire a dû se replier.";
  C->dernier_bilan.pertes = 2;
  C->dernier_bilan.hommes_perdus = 7;
  C->dernier_bilan.rapporte = 84;
  C->dernier_bilan.rapporte_detail = {{"minerai", 60}, {"petrole", 24}};
  C->dernier_bilan.emplacement_perdu = "lourdes";
  C->dernier_bilan.recup = 360;
  C->dernier_bilan.unites = {{1, "Bastion n°1", "bastion", "rentrée", 40, 72, 1, 2},
                             {2, "Furet n°2", "furet", "épave", 160, 80, 3, 2}};
  vue->montrer_bilan();
  photo("bilan");
}

// La grille avec une réserve garnie, défilée au bout (molette sur le panneau puis sur la réserve),
// et le panneau d'un bâtiment dont l'amélioration est au chantier.
TEST_P(EcranBaseImages, GrilleDefileeAuBoutEtChantier) {
  monter([](jeu::Campagne& c) {
    base_garnie(c);
    for (int i = 0; i < 23; ++i) c._nouvelle_unite(i % 2 ? "furet" : "bastion");
  });
  vue->ouvrir_grille();
  arbre.executer_images(3, 1.0 / 60.0);
  auto* g = dynamic_cast<moteur::Controle*>(vue->trouver_descendant("DefileGrille"));
  auto* d = dynamic_cast<moteur::Controle*>(vue->trouver_descendant("DefileReserve"));
  ASSERT_NE(g, nullptr);
  ASSERT_NE(d, nullptr);
  for (moteur::Controle* c : {g, d})
    for (int i = 0; i < 40; ++i) {
      const moteur::Rect2D r = c == g ? g->rect_global() : d->rect_global();
      const glm::vec2 p = c == g ? r.position + glm::vec2(r.taille.x * 0.5f, 30.0f) : r.position + r.taille * 0.5f;
      arbre.injecter(moteur::Evenement::roulette(p, {0.0f, -1.0f}));
      arbre.image(1.0 / 60.0);
    }
  photo("grille_fin");
  vue->fermer_grille();
  C->batiments["caserne"] = 1;
  ASSERT_TRUE(C->construire("caserne"));
  vue->choisir("caserne");
  photo("chantier");
}

TEST_P(EcranBaseImages, ChoixDeLaFaction) {
  monter([](jeu::Campagne& c) { c.faction_a_choisir = true; });
  photo("faction");
  ASSERT_TRUE(vue->panneau_faction());
  EXPECT_TRUE(vue->panneau_faction()->visible());
}

// En ligne, les deux couches offertes : « Campagne » et « Commandement » au bout de la barre du bas,
// recentrée. (Ce que le serveur répond est vérifié contre le serveur d'essai ; ici seule la mise en place.)
TEST_P(EcranBaseImages, EnLigneCampagneEtCommandement) {
  auto* reseau = arbre.racine().creer<jeu::Reseau>();
  monter(base_garnie);
  reseau->mode = "en_ligne";
  reseau->liaison_change.emettre();
  vue->montrer_bouton_couche(vue->btn_campagne());
  vue->montrer_bouton_couche(vue->btn_commandement());
  photo("en_ligne_couches");
  // En unités de l'interface : la barre tient dans la largeur de l'écran.
  const glm::vec2 p = vue->barre_bas()->position(), t = vue->barre_bas()->taille();
  EXPECT_GE(p.x, 0.0f);
  EXPECT_LE(p.x + t.x, vue->racine_hud()->taille().x);
  EXPECT_TRUE(vue->btn_campagne()->visible());
  EXPECT_TRUE(vue->btn_commandement()->visible());
}

INSTANTIATE_TEST_SUITE_P(Tailles, EcranBaseImages, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)),
                         [](const auto& i) { return "h" + std::to_string(i.param.y); });

}  // namespace
