// La carte des secteurs au repos sur le pilote hors écran, à 1280×720 et à 1920×1080 (interface à
// l'échelle 1,5) : coalitions, routes, pions, une bataille, une prise en cours, le secteur choisi.
// Images écrites dans « captures/carte_secteurs_*.png » ; une seconde plus tard, rien n'a bougé.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "moteur/base/arguments.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_campagne/panneaux_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

glm::ivec3 pixel(const moteur::Image& im, glm::vec2 p) {
  const std::uint8_t* q = im.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  return {q[0], q[1], q[2]};
}

void proche(glm::ivec3 lu, moteur::Couleur c, const char* quoi, int tol = 6) {
  const glm::ivec3 a{static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                     static_cast<int>(c.b * 255 + 0.5f)};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(lu[k], a[k], tol) << quoi << " canal " << k;
}

TEST(CarteSecteursImages, AuReposA1280Et1920) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  std::filesystem::create_directories("captures");
  for (const glm::ivec2 taille : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
    moteur::Fenetre fenetre;
    moteur::OptionsFenetre o;
    o.taille = taille;
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    moteur::Arbre arbre;
    arbre.regler_affichage(&fenetre);
    const float e = static_cast<float>(taille.y) / 720.0f;
    const glm::vec2 ui = glm::vec2(taille) / e;
    auto* couche = arbre.racine().creer<moteur::CoucheUi>(10, "Couche");
    auto* racine = couche->creer<moteur::Controle>("Racine");
    racine->regler_filtre_souris(moteur::FiltreSouris::ignore);
    racine->regler_decalages(0, 0, ui.x, ui.y);
    racine->regler_echelle({e, e});
    // Comme sur l'écran : de 46 px sous le haut jusqu'à la barre du bas (56 px, 8 px au-dessus du bord) et 16 px.
    auto* carte = racine->creer<jeu::CarteSecteurs>();
    carte->regler_position({0, 46});
    carte->regler_taille({ui.x, ui.y - 46 - 56 - 16});
    carte->regler_vue(essais_campagne::fiche(essais_campagne::vue_essai()));
    carte->regler_selection(9);
    const std::string suffixe = "_" + std::to_string(taille.x);
    arbre.executer_images(3, 1.0 / 60.0);
    const std::string chemin = "captures/carte_secteurs_repos" + suffixe + ".png";
    auto img = essais::capturer_png(arbre, fenetre, chemin);
    ASSERT_NE(img, nullptr) << chemin;
    ASSERT_EQ(img->largeur(), taille.x);
    const int dessins = carte->dessins;
    const float r = carte->rayon;
    auto ecran = [&](int i, glm::vec2 d) { return carte->point_ecran(i) + e * r * d; };
    // Un secteur du Nord en vue, un du Sud hors de vue (sa teinte sable assombrie), le papier hors des hexagones.
    proche(pixel(*img, ecran(0, {-0.4f, 0.05f})), moteur::Couleur::hex("#AFC3DA"), "Nord en vue");
    const moteur::Couleur sud = moteur::Couleur::hex("#DDC596").melange(jeu::ThemeJeu::C_PAPIER_SOMBRE, 0.55f).assombrie(0.08f);
    proche(pixel(*img, ecran(6, {-0.4f, 0.05f})), sud, "Sud hors de vue");
    // Les épées rouges de la bataille en 10 : au croisement des lames.
    const glm::ivec3 epee = pixel(*img, ecran(10, {0.5f, -0.22f}));
    EXPECT_GT(epee.r, 140);
    EXPECT_LT(epee.g, 90);
    // L'anneau de prise du Nord en 16, d'un quart de tour : à droite du haut, pas à gauche.
    const glm::ivec3 prise = pixel(*img, ecran(16, {0.8f * 0.7071f, -0.8f * 0.7071f}));
    const glm::ivec3 sans = pixel(*img, ecran(16, {-0.8f * 0.7071f, -0.8f * 0.7071f}));
    EXPECT_LT(prise.r, 90);
    EXPECT_GT(sans.r, 150);
    // Le contour orange du secteur choisi, sur son bord gauche.
    const glm::ivec3 sel = pixel(*img, ecran(9, {-0.97f * 0.8660f, 0.0f}));
    EXPECT_GT(sel.r, 180);
    EXPECT_LT(sel.b, 80);
    // Une seconde plus tard : aucun nouveau dessin, aucun pixel changé.
    arbre.executer_images(60, 1.0 / 60.0);
    auto plus_tard = essais::capturer_png(arbre, fenetre, "captures/carte_secteurs_repos_plus_tard" + suffixe + ".png");
    ASSERT_NE(plus_tard, nullptr);
    EXPECT_EQ(carte->dessins, dessins);
    const int changes = essais::compter_pixels(*plus_tard, [&, k = 0](const std::uint8_t* p) mutable {
      const std::uint8_t* q = img->pixels().data() + static_cast<std::size_t>(k++) * 4;
      return p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    });
    EXPECT_EQ(changes, 0);
    arbre.regler_affichage(nullptr);
  }
}

// Le vrai écran, hors ligne sur la vue d'essai : au repos (la carte garde au moins 80 % de l'écran et rien
// ne bouge en une seconde), puis chaque panneau, chacun écrit dans « captures/ecran_campagne_*.png ».
TEST(CarteSecteursImages, EcranEtPanneaux) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  std::filesystem::create_directories("captures");
  for (const glm::ivec2 taille : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--rendu",
                                                        std::to_string(taille.x) + "x" + std::to_string(taille.y)});
    moteur::Fenetre fenetre;
    moteur::OptionsFenetre o;
    o.taille = taille;
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    {
      moteur::Arbre arbre;
      arbre.regler_affichage(&fenetre);
      arbre.racine().creer<jeu::Reseau>();
      auto* t = arbre.racine().creer<jeu::Theatre>();
      moteur::Json vue = essais_campagne::vue_essai();
      vue["compagnies"][0]["ravit"] = 76;
      vue["compagnies"][0]["retranchement_nom"] = "tranchées";
      vue["compagnies"][0]["posture"] = "tenir";
      vue["moi"]["allies"] = moteur::Json::array({{{"nom", "Bertrandinus"}, {"absent", false}}, {{"nom", "Zoé"}, {"absent", true}}});
      vue["journal"] = moteur::Json::array({{{"h", 20.4}, {"texte", "Le Nord prend Carrouge"}},
                                            {{"h", 19.0}, {"texte", "Bataille à Vigneux"}}});
      t->vue = essais_campagne::fiche(vue);
      jeu::EcranCampagne::enregistrer(arbre);
      arbre.changer_ecran("campagne");
      arbre.executer_images(3, 1.0 / 60.0);
      auto* e = dynamic_cast<jeu::EcranCampagne*>(arbre.ecran_courant());
      ASSERT_NE(e, nullptr);
      EXPECT_FLOAT_EQ(e->echelle_ui, static_cast<float>(taille.y) / 720.0f);
      // L'avis « hors ligne » retiré : l'écran au repos.
      jeu::EcranCampagne::_vider(e->colonne_avis.get());
      e->_mise_en_page();
      const std::string suffixe = "_" + std::to_string(taille.x) + ".png";
      arbre.executer_images(2, 1.0 / 60.0);
      auto repos = essais::capturer_png(arbre, fenetre, "captures/ecran_campagne_repos" + suffixe);
      ASSERT_NE(repos, nullptr);
      EXPECT_GE(e->part_carte(), 0.8);
      arbre.executer_images(60, 1.0 / 60.0);
      auto plus_tard = essais::capturer_png(arbre, fenetre, "captures/ecran_campagne_repos_plus_tard" + suffixe);
      ASSERT_NE(plus_tard, nullptr);
      const int changes = essais::compter_pixels(*plus_tard, [&, k = 0](const std::uint8_t* p) mutable {
        const std::uint8_t* q = repos->pixels().data() + static_cast<std::size_t>(k++) * 4;
        return p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
      });
      EXPECT_LT(changes, taille.x * taille.y / 500) << "moins de 0,2 % des pixels en une seconde";
      // Chaque panneau.
      auto image = [&](const char* nom) {
        arbre.executer_images(3, 1.0 / 60.0);
        EXPECT_NE(essais::capturer_png(arbre, fenetre, std::string("captures/ecran_campagne_") + nom + suffixe), nullptr)
            << nom;
      };
      e->choisir_secteur(10);
      image("secteur");
      e->choisir_secteur(-1);
      e->basculer(e->panneau_compagnie.get());
      image("compagnie");
      e->basculer(e->panneau_compagnie.get());
      jeu::PanneauxCampagne::ouvrir_absent(*e);
      image("absent");
      e->panneau_absent->cacher();
      e->_maj_rejoindre();
      e->panneau_rejoindre->montrer();
      e->_mise_en_page();
      image("rejoindre");
      e->panneau_rejoindre->cacher();
      jeu::PanneauxCampagne::remplir_bilan(
          *e, jeu::FicheAbsence{true, {"Votre compagnie a tenu Lestrade contre deux assauts", "Kostrava a perdu Carrouge",
                                       "Le Nord gagne 42 points"}});
      image("bilan");
      arbre.regler_affichage(nullptr);
    }
  }
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

}  // namespace
