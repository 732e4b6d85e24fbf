// La minicarte dessinée (pilote hors écran) dans la bataille rapide, sur les deux cartes : carte
// d'état-major claire, empreinte de la caméra à l'encre, unité sous le feu en rouge. Les images
// (vue entière, minicarte agrandie, image de la carte) restent dans captures/ pour être regardées.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Un rectangle de l'image agrandi `k` fois (au plus proche).
void ecrire_agrandi(const moteur::Image& src, moteur::Rect2D r, int k, const std::string& chemin) {
  const int l = static_cast<int>(r.taille.x), h = static_cast<int>(r.taille.y);
  const int x0 = static_cast<int>(r.position.x), y0 = static_cast<int>(r.position.y);
  moteur::Image img(l * k, h * k, 4);
  for (int y = 0; y < h * k; ++y)
    for (int x = 0; x < l * k; ++x) {
      const int sx = std::clamp(x0 + x / k, 0, src.largeur() - 1), sy = std::clamp(y0 + y / k, 0, src.hauteur() - 1);
      const std::uint8_t* s = src.pixel(sx, sy);
      std::uint8_t* d = img.pixel(x, y);
      for (int c = 0; c < 4; ++c) d[c] = src.canaux() == 4 ? s[c] : (c < 3 ? s[0] : 255);
    }
  EXPECT_TRUE(moteur::ecrire_png(img, chemin)) << chemin;
}

struct Compte {
  int clairs = 0, encre = 0, rouges = 0, n = 0;
};

Compte compter(const moteur::Image& img, moteur::Rect2D r) {
  Compte c;
  for (int y = static_cast<int>(r.position.y) + 1; y < static_cast<int>(r.fin().y) - 1; ++y)
    for (int x = static_cast<int>(r.position.x) + 1; x < static_cast<int>(r.fin().x) - 1; ++x) {
      const std::uint8_t* p = img.pixel(x, y);
      const float rr = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
      const float lum = 0.2126f * rr + 0.7152f * g + 0.0722f * b;
      ++c.n;
      if (lum > 0.6f) ++c.clairs;
      if (lum < 0.25f && std::abs(rr - b) < 0.08f) ++c.encre;
      if (rr > 0.8f && g < 0.35f && b < 0.35f) ++c.rouges;
    }
  return c;
}

}  // namespace

TEST(RadarImages, MinicarteEtEmpreinteDeLaCameraSurLesDeuxCartes) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  for (const bool grand : {false, true}) {
    SCOPED_TRACE(grand ? "grande carte" : "petite carte");
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    moteur::Arbre arbre;
    auto* p = essais::ouvrir_bataille(arbre, fenetre, grand);
    ASSERT_NE(p, nullptr);
    p->activer_regles(false);
    jeu::Interface& h = *p->interface();
    h._t_aide = 100.0;
    jeu::Radar& r = *h.radar;
    const std::string suffixe = grand ? "_grande" : "_petite";
    auto capturer = [&](const std::string& nom) {
      arbre.executer_images(20, 1.0 / 60.0);  // plus d'une période de dessin
      const std::string chemin = "captures/radar_" + nom + suffixe + ".png";
      auto futur = fenetre.capturer_png_suivante(chemin);
      arbre.executer_images(1, 1.0 / 60.0);
      EXPECT_TRUE(futur.pret() && futur.valeur()) << chemin;
      return moteur::lire_png(chemin);
    };
    // 1. Vue de départ : la carte claire, l'empreinte à l'encre.
    auto img = capturer("bataille");
    ASSERT_NE(img, nullptr);
    const moteur::Rect2D carte = r.rect_carte_global();
    const moteur::Rect2D tout = r.rect_global();
    ecrire_agrandi(*img, tout, 4, "captures/radar_coin" + suffixe + ".png");
    ecrire_agrandi(*r._tex, {{0, 0}, {176, 176}}, 4, "captures/radar_carte" + suffixe + ".png");
    const Compte avant = compter(*img, carte);
    EXPECT_GT(avant.clairs, avant.n / 2);
    // L'empreinte ; sur la grande carte elle est petite et le point des unités du joueur, qu'elle
    // entoure au départ, en couvre une partie (12 pixels d'encre, 138 sur la petite, aucun sans elle).
    EXPECT_GT(avant.encre, grand ? 6 : 15);
    // 2. Vue d'ensemble depuis le centre : l'empreinte grandit et passe au milieu de la carte.
    p->cam()->distance = p->cam()->distance_voulue = p->cam()->echelle.DIST_MAX;
    p->cam()->centrer_sur({0.0f, 0.0f, 0.0f}, true);
    // Un char du joueur sous le feu : rouge sur la minicarte, anneau qui pulse.
    jeu::Unite* cible = nullptr;
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == p->joueur() && !u->aerien && !u->est_fixe() && !u->est_logistique()) cible = u;
    ASSERT_NE(cible, nullptr);
    cible->sous_feu_jusqu = p->temps() + 60.0;
    auto ensemble = capturer("ensemble");
    ASSERT_NE(ensemble, nullptr);
    ecrire_agrandi(*ensemble, tout, 4, "captures/radar_coin_ensemble" + suffixe + ".png");
    const Compte apres = compter(*ensemble, carte);
    EXPECT_GT(apres.rouges, avant.rouges + 4);
  }
}
