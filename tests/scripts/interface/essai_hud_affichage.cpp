// Images de l'interface de bataille pour ce qui s'empilait ou débordait (pilote hors écran), à la plus
// petite fenêtre acceptée (1280 × 720) et en image forcée 1920 × 1080 : 24 unités choisies, une section
// qui tient avec un seuil, trois épaves proches, la barre de compagnie après des pertes puis après un
// renfort, et une bataille Shenlan avec sa base et un drone ennemi brouillé par une Sirène.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/identite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

namespace {

using jeu::Unite;

struct Taille {
  glm::ivec2 image;
  const char* suffixe;
};

}  // namespace

TEST(HudImages, SelectionConsignesEpavesBarreEtShenlan) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  const std::string avant = jeu::Factions::joueur;
  for (const Taille t : {Taille{jeu::Identite::FENETRE_MIN, "_1280"}, Taille{{1920, 1080}, "_1920"}}) {
    for (const char* faction : {"arvel", "shenlan"}) {
      std::vector<std::string> options{"--partie-rapide"};
      if (t.image.x != 1280) options.insert(options.end(), {"--rendu", "1920x1080"});
      moteur::Arguments::definir(options);
      moteur::Arbre arbre;
      // Les services d'abord (la base locale règle sa faction), puis la faction de l'essai, puis la bataille.
      arbre.regler_affichage(&fenetre);
      jeu::installer_services(arbre);
      jeu::enregistrer_ecrans(arbre);
      arbre.executer_images(1, 1.0 / 60.0);
      jeu::Factions::joueur = faction;
      arbre.changer_ecran("principal");
      arbre.executer_images(1, 1.0 / 60.0);
      auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
      ASSERT_NE(p, nullptr);
      p->activer_regles(false);
      p->autoriser_tir({false, false});
      jeu::Interface& h = *p->interface();
      h._t_aide = 100.0;
      auto capturer = [&](const std::string& nom) {
        arbre.executer_images(3, 1.0 / 60.0);
        const std::string chemin = "captures/hud_" + nom + t.suffixe + ".png";
        auto img = essais::capturer_png(arbre, fenetre, chemin);
        EXPECT_NE(img, nullptr) << chemin;
        if (img) {
          EXPECT_EQ(img->largeur(), t.image.x) << chemin;
        }
      };
      auto regarder = [&](glm::vec3 cible, double distance) {
        auto& c = *p->cam();
        c.cible = c.cible_voulue = cible;
        c.distance = c.distance_voulue = distance;
        c.placer_vue();
      };
      // Les unités d'origine hors de la vue : l'image ne montre que celles de l'essai.
      const float x0 = static_cast<float>(-300.0 * p->terrain()->E);
      auto sol = [&](float x, float z) { return glm::vec3{x, static_cast<float>(p->terrain()->hauteur(x, z)), z}; };
      const float zr = static_cast<float>(p->terrain()->route_z(x0));
      if (std::string(faction) == "shenlan") {
        // Bataille Shenlan : la base du joueur et un drone ennemi pris par notre Sirène.
        auto& cp = p->logistique()->camp(Unite::ARVEL);
        ASSERT_TRUE(cp.base);
        Unite* sirene = p->_nouvelle("sirene", Unite::ARVEL, cp.base->position() + glm::vec3(30, 0, 20), 0.0);
        Unite* drone = p->_nouvelle("grive", Unite::KOSTRAVA, cp.base->position() + glm::vec3(60, 40, 0), 0.0);
        drone->visible_pour[Unite::ARVEL] = true;
        p->signaler_brouillage(drone, true, sirene);
        regarder(cp.base->position(), 260.0);
        EXPECT_EQ(jeu::Factions::joueur, "shenlan");
        capturer("shenlan_base_brouillage");
        continue;
      }
      // 1. Vingt-quatre unités choisies.
      std::vector<Unite*> v;
      for (int i = 0; i < 24; ++i) {
        Unite* u = p->_nouvelle(i % 3 == 0 ? "fantassins" : "bastion", Unite::ARVEL,
                                sol(x0 + 14.0f * (i % 8), zr + 14.0f * (i / 8)), 0.0);
        u->pv = u->pv_max * (0.4 + 0.025 * i);
        v.push_back(u);
      }
      p->selectionner(v);
      regarder(sol(x0 + 50.0f, zr + 14.0f), 220.0);
      capturer("selection_24");
      // 2. Une section qui tient avec un seuil de repli, en groupe serré.
      p->selectionner({});
      auto& ss = *p->sections();
      std::vector<Unite*> sec(v.begin(), v.begin() + 8);
      for (Unite* u : sec) {
        u->consignes()->consigne = "tenir";
        u->consignes()->seuil_repli = 0.25;
      }
      ss.former(Unite::ARVEL, sec);
      capturer("tenir_seuils");
      // 3. Trois épaves de chars côte à côte (le fil des messages écarté pour l'image).
      // Un coup juste mortel : une épave à dépanner, pas une carcasse soufflée.
      for (const int i : {10, 11, 13}) {
        Unite* u = v[static_cast<std::size_t>(i)];
        u->pv = 0.5;
        for (int k = 0; k < 50 && u->vivant; ++k) u->subir(1.0, u->position(), "canon", nullptr);
      }
      arbre.executer_images(60, 1.0 / 60.0);
      int epaves = 0;
      for (const int i : {10, 11, 13}) epaves += v[static_cast<std::size_t>(i)]->epave_etat == "carte";
      EXPECT_EQ(epaves, 3);
      h.messages->cacher();
      regarder(sol(x0 + 50.0f, zr + 14.0f), 160.0);
      capturer("epaves");
      h.messages->montrer();
      regarder(sol(x0 + 50.0f, zr + 14.0f), 220.0);
      for (Unite* u : v) {
        if (jeu::RoleConsignes* rc = u->consignes()) {
          rc->consigne.clear();
          rc->seuil_repli = 0.0;
        }
      }
      // 4. La barre de compagnie : un peloton détruit (0/N), puis relevé par trois chars de renfort.
      ss.liste.clear();
      for (Unite* u : v) u->section = nullptr;
      ss.former(Unite::ARVEL, {v[14], v[16]});
      ss.former(Unite::ARVEL, {v[17], v[19], v[20]});
      ss.former(Unite::ARVEL, {v[15], v[18], v[21]});
      for (Unite* u : {v[14], v[16]}) u->subir(1e6, u->position(), "canon", nullptr);
      h.maj_compagnie();
      ASSERT_EQ(h.icones_compagnie.size(), 3u);
      EXPECT_EQ(h.icones_compagnie[1].bouton->texte(), "CHR\n0/2");
      capturer("barre_pertes");
      for (int i = 0; i < 3; ++i) {
        Unite* r = p->_nouvelle("bastion", Unite::ARVEL, sol(x0 + 14.0f * i, zr - 30.0f), 0.0);
        ss.renfort(*r);
      }
      h.maj_compagnie();
      EXPECT_EQ(h.icones_compagnie[1].bouton->texte(), "CHR\n2/4");
      EXPECT_EQ(h.icones_compagnie[2].bouton->texte(), "CHR\n4/4");
      capturer("barre_renfort");
    }
  }
  jeu::Factions::joueur = avant;
  moteur::Arguments::definir(std::vector<std::string>{});
}
