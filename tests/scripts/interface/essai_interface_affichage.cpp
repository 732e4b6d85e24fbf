// Images de l'interface de bataille (pilote hors écran) à 1280×720 et en rendu forcé 1920×1080 :
// au repos, avec trois unités choisies, avec un message et une alerte, et l'écran d'une victoire,
// aussi avec la réponse du serveur de la campagne.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <filesystem>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Luminance moyenne d'un rectangle de l'image (pixels).
double luminance(const moteur::Image& img, int x0, int y0, int l, int h) {
  double s = 0.0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + l; ++x) {
      const std::uint8_t* p = img.pixels().data() + (y * img.largeur() + x) * 4;
      s += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    }
  return s / (l * h);
}

}  // namespace

TEST(InterfaceImages, BatailleAuReposSelectionMessagesEtVictoire) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  for (const bool grand : {false, true}) {
    std::vector<std::string> options{"--partie-rapide"};
    if (grand) options.insert(options.end(), {"--rendu", "1920x1080"});
    moteur::Arguments::definir(options);
    moteur::Arbre arbre;
    auto* p = essais::ouvrir_bataille(arbre, fenetre);
    ASSERT_NE(p, nullptr);
    jeu::Interface& h = *p->interface();
    h._t_aide = 100.0;  // l'aide de départ déjà effacée
    const std::string suffixe = grand ? "_1920" : "_1280";
    auto capturer = [&](const std::string& nom) {
      arbre.executer_images(3, 1.0 / 60.0);
      const std::string chemin = "captures/interface_" + nom + suffixe + ".png";
      auto futur = fenetre.capturer_png_suivante(chemin);
      arbre.executer_images(1, 1.0 / 60.0);
      EXPECT_TRUE(futur.pret() && futur.valeur()) << chemin;
      auto img = moteur::lire_png(chemin);
      EXPECT_NE(img, nullptr) << chemin;
      return img;
    };
    // 1. Au repos : le panneau logistique, sombre, en haut à gauche.
    auto repos = capturer("repos");
    ASSERT_NE(repos, nullptr);
    EXPECT_EQ(repos->largeur(), grand ? 1920 : 1280);
    const float e = grand ? 1.5f : 1.0f;
    EXPECT_LT(luminance(*repos, static_cast<int>(200 * e), static_cast<int>(150 * e), 40, 10), 60.0);
    // 2. Trois unités choisies : cartes et colonne des consignes.
    const double x = -520.0 * p->terrain()->E;
    std::vector<jeu::Unite*> trois;
    for (const char* type : {"bastion", "fantassins", "castor"}) {
      const glm::vec3 pos{static_cast<float>(x) + 20.0f * static_cast<float>(trois.size()), 0.0f,
                          static_cast<float>(p->terrain()->route_z(x))};
      jeu::Unite* u = p->_nouvelle(type, jeu::Unite::ARVEL, pos, 0.0);
      ASSERT_NE(u, nullptr);
      u->pv = u->pv_max * 0.7;
      trois.push_back(u);
    }
    p->selectionner(trois);
    auto sel = capturer("selection");
    ASSERT_NE(sel, nullptr);
    // 3. Victoire (sans messages dessous).
    p->selectionner({});
    h.fin(true, "Toutes les unités ennemies sont détruites");
    auto fin = capturer("victoire");
    ASSERT_NE(fin, nullptr);
    h.panneau_fin->cacher();
    // 4. Détail logistique ouvert, avec des convois et des rations.
    auto& cp = p->logistique()->camp(0);
    cp.rations = 41.0;
    cp.remplacements = {"bastion", "furet"};
    for (const char* sens : {"front", "arriere", "front"}) {
      auto c = std::make_shared<jeu::Convoi>();
      c->sens = sens;
      c->etat = "route";
      c->duree_prevue = 95.0;
      cp.convois.push_back(c);
    }
    h.logistique_detaillee(true);
    capturer("detail");
    h.logistique_detaillee(false);
    // 5. Confirmation du retrait, puis bandeau d'absence.
    h.demander_retrait();
    capturer("retrait");
    h.panneau_confirmer->cacher();
    jeu::AccesEssai(p).grace_debut() = moteur::Horloges::unix() - 55.0;
    jeu::AccesEssai(p).grace_cause() = "fenêtre quittée";
    capturer("absence");
    jeu::AccesEssai(p).grace_debut() = -1.0;
    // 6. Un message et une alerte.
    h.message("Consigne : tenir la zone (3 unités)", {0.6f, 1.0f, 0.65f});
    h.alerte(
        "Base déployable détruite : nos 3 unité(s) sont ABANDONNÉES (elles se défendent seules, sans aide ni "
        "ordres). « Retour à la base arrière » les laisse sur place.");
    capturer("message_alerte");
    // 7. Écran de fin d'une bataille de campagne : la réponse du serveur sur la ligne de résultat
    // (le fil effacé et le bandeau caché, pour la lire seule).
    arbre.executer_images(6 * 60, 1.0 / 60.0);
    h.bandeau->cacher();
    h.fin(true, "Toutes les unités ennemies sont détruites");
    h.texte_campagne("Le serveur n'a pas retenu ce résultat (ticket de bataille périmé) : il résout la bataille lui-même",
                     {1.0f, 0.75f, 0.45f});
    auto campagne = capturer("fin_campagne");
    ASSERT_NE(campagne, nullptr);
    h.panneau_fin->cacher();
    arbre.regler_affichage(nullptr);
  }
  moteur::Arguments::definir(std::vector<std::string>{});
}
