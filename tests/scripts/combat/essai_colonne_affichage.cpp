// Une colonne en marche dessinée à 20 et à 60 images par seconde : la même bataille (même graine, même
// ordre au même pas), la caméra fixe, vue aux mêmes instants du jeu. Les images se ressemblent, et
// d'une image à l'autre la colonne avance d'un pas régulier, sans à-coup ni saut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "tests/commun/bataille_affichage.h"

namespace {

struct Marche {
  // Position montrée de la tête de colonne à chaque image dessinée après la mise en route.
  std::vector<glm::vec3> montrees;
  moteur::ImagePartagee premiere, derniere;
};

// La colonne du joueur mise en route vers le pont au premier pas, 4 s de marche sans dessin, puis
// `images` images dessinées à `cadence` images par seconde ; les deux PNG : l'image `premiere` et la
// dernière.
Marche marcher(moteur::Fenetre& fenetre, int cadence, int images, int premiere) {
  Marche m;
  moteur::Aleatoire::partage().regler_graine(1234);
  moteur::Arbre arbre;
  jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre);
  if (!p) return m;
  p->vision()->actif = false;
  jeu::Ordre o;
  o.genre = jeu::Ordre::Genre::trajet;
  o.camp = p->joueur();
  for (jeu::Unite* u : p->liste_unites())
    if (u->camp == p->joueur() && (u->type == "bastion" || u->type == "furet" || u->type == "castor"))
      o.unites.emplace_back(u);
  const glm::vec2 pc = p->terrain()->pont.centre;
  o.points = {{-560.0f, 0.0f, float(p->terrain()->route_z(-560.0))}, {pc.x - 120, 0, pc.y}};
  p->soumettre(o);
  const double dt = 1.0 / cadence;
  arbre.regler_affichage(nullptr);
  arbre.executer_images(4 * cadence, dt);
  jeu::Unite* tete = p->unite(o.unites.front());
  // La caméra fixe, posée une fois au-dessus de la colonne : seule la colonne bouge.
  p->cam()->lacet = p->cam()->lacet_voulu = -moteur::PI / 2.0 - 0.4;
  p->cam()->distance = p->cam()->distance_voulue = 120.0;
  p->cam()->centrer_sur(tete->position() + glm::vec3(14.0f, 0.0f, 0.0f), true);
  arbre.regler_affichage(&fenetre);
  const std::string nom = "captures/colonne_" + std::to_string(cadence) + "_";
  for (int k = 0; k < images; ++k) {
    if (k == premiere || k == images - 1) {
      const std::string chemin = nom + (k == premiere ? "debut.png" : "fin.png");
      auto futur = fenetre.capturer_png_suivante(chemin);
      arbre.executer_images(1, dt);
      if (futur.pret() && futur.valeur()) (k == premiere ? m.premiere : m.derniere) = moteur::lire_png(chemin);
    } else {
      arbre.executer_images(1, dt);
    }
    m.montrees.push_back(tete->position_vue());
  }
  arbre.regler_affichage(nullptr);
  return m;
}

// Écart moyen des composantes entre deux images de même taille, 0..255.
double ecart_moyen(const moteur::Image& a, const moteur::Image& b) {
  double s = 0.0;
  const std::size_t n = a.pixels().size();
  for (std::size_t k = 0; k < n; ++k) s += std::abs(int(a.pixels()[k]) - int(b.pixels()[k]));
  return s / double(n);
}

}  // namespace

TEST(ColonneImages, MemeMarcheA20Et60ImagesParSeconde) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  const std::string faction = jeu::Factions::joueur;
  jeu::Factions::joueur = "arvel";
  // Une seconde et demie de marche à chaque cadence. L'image k à 20 i/s finit au même instant du jeu
  // que l'image 3k + 2 à 60 i/s.
  const Marche lente = marcher(fenetre, 20, 31, 0);
  const Marche vive = marcher(fenetre, 60, 93, 2);
  jeu::Factions::joueur = faction;
  moteur::Arguments::definir(std::vector<std::string>{});
  ASSERT_EQ(lente.montrees.size(), 31u);
  ASSERT_EQ(vive.montrees.size(), 93u);
  ASSERT_TRUE(lente.premiere && lente.derniere && vive.premiere && vive.derniere);
  // Aux mêmes instants du jeu, la tête est montrée au même endroit (au centimètre).
  for (std::size_t k = 0; k < lente.montrees.size(); ++k)
    EXPECT_LT(glm::distance(lente.montrees[k], vive.montrees[3 * k + 2]), 0.01f) << "image " << k;
  // À 60 i/s, chaque image avance d'à peu près autant que la précédente : pas d'image immobile suivie
  // d'un double pas (un à-coup), pas de saut.
  std::vector<double> pas;
  for (std::size_t k = 1; k < vive.montrees.size(); ++k)
    pas.push_back(glm::distance(glm::vec2(vive.montrees[k].x, vive.montrees[k].z),
                                glm::vec2(vive.montrees[k - 1].x, vive.montrees[k - 1].z)));
  const double moyen = std::accumulate(pas.begin(), pas.end(), 0.0) / double(pas.size());
  ASSERT_GT(moyen, 0.02) << "la colonne ne roule pas";
  for (std::size_t k = 1; k < pas.size(); ++k) {
    EXPECT_GT(pas[k], 0.6 * moyen) << "image " << k;
    EXPECT_LT(pas[k], 1.4 * moyen) << "image " << k;
  }
  // Les images des deux cadences aux mêmes instants se confondent presque.
  EXPECT_LT(ecart_moyen(*lente.premiere, *vive.premiere), 2.0);
  EXPECT_LT(ecart_moyen(*lente.derniere, *vive.derniere), 2.0);
}
