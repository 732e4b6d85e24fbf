// Liste des unités sous le feu : ordre par santé, titre et repli, sortie 8 s après le dernier coup,
// saut vers l'unité d'une ligne.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/champ/camera_commandement.h"
#include "tests/scripts/interface/hud_essai.h"

namespace {

using jeu::Unite;

// Les textes des lignes montrées, dans l'ordre.
std::vector<std::string> lignes(const jeu::Interface& h) {
  std::vector<std::string> r;
  for (const auto& l : h.lignes_feu)
    if (l.bouton->visible()) r.push_back(l.bouton->texte());
  return r;
}

}  // namespace

TEST(SousLeFeu, QuatreUnitesToucheesLesPlusAbimeesDabordEtRepli) {
  essai::HudEssai b;
  Unite* ennemi = b.poser("tarkan", Unite::KOSTRAVA, {0, 300});
  const std::vector<double> parts{0.9, 0.3, 0.6, 0.45};
  std::vector<Unite*> u;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    u.push_back(b.poser("bastion", Unite::ARVEL, {20.0f * i, 0}));
    u.back()->subir(1.0, ennemi->position(), "canon", ennemi);
    u.back()->pv = parts[i] * u.back()->pv_max;
  }
  // Un coup venu du camp du joueur ne met pas sous le feu ; la base fixe n'est jamais listée.
  Unite* ami = b.poser("bastion", Unite::ARVEL, {0, 40});
  ami->subir(5.0, u[0]->position(), "canon", u[0]);
  b.hud->maj_feu();
  ASSERT_TRUE(b.hud->boite_feu->visible());
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 4 ▾");
  EXPECT_EQ(lignes(*b.hud), (std::vector<std::string>{u[1]->nom + " · 30 %", u[3]->nom + " · 45 %",
                                                      u[2]->nom + " · 60 %"}));
  // Replié : le titre seul, « ▸ » ; rouvert, les lignes reviennent au même appui.
  b.hud->btn_feu_titre->presse.emettre();
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 4 ▸");
  EXPECT_TRUE(lignes(*b.hud).empty());
  b.hud->btn_feu_titre->presse.emettre();
  EXPECT_EQ(lignes(*b.hud).size(), 3u);
}

// Un coup unique : la ligne reste 8 s de temps de bataille, puis part au rafraîchissement suivant.
TEST(SousLeFeu, UneUniteToucheeUneFoisSortDeLaListeHuitSecondesPlusTard) {
  essai::HudEssai b;
  Unite* u = b.poser("bastion");
  u->subir(10.0, u->position() + glm::vec3(0, 0, 100), "canon", nullptr);
  const double coup = b.p->temps();
  b.avancer(1.5);
  EXPECT_TRUE(b.hud->boite_feu->visible());
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 1 ▾");
  b.avancer(coup + 7.0 - b.p->temps());
  EXPECT_TRUE(b.hud->boite_feu->visible());
  b.avancer(2.5);
  EXPECT_GT(b.p->temps(), coup + 8.0);
  EXPECT_FALSE(b.hud->boite_feu->visible());
  // Le repli survit à la liste vidée puis remplie.
  b.hud->feu_replie = true;
  u->subir(10.0, u->position(), "canon", nullptr);
  b.hud->maj_feu();
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 1 ▸");
}

// Une ligne dont l'unité est détruite ne fait rien ; une unité abandonnée : la vue y va, la
// sélection reste vide.
TEST(SousLeFeu, SautVersLUniteDUneLigne) {
  essai::HudEssai b;
  Unite* a = b.poser("bastion", Unite::ARVEL, {150, 80});
  Unite* d = b.poser("bastion", Unite::ARVEL, {-150, -80});
  a->pv = 0.2 * a->pv_max;
  a->abandonnee = true;
  for (Unite* x : {a, d}) x->sous_feu_jusqu = b.p->temps() + 8.0;
  b.hud->maj_feu();
  ASSERT_EQ(b.hud->lignes_feu[1].unite.get(), d);
  Unite* autre = b.poser("bastion", Unite::ARVEL, {0, 0});
  b.p->selectionner({autre});
  const glm::vec3 avant = b.p->cam()->cible_voulue;
  d->subir(1e6, d->position(), "canon", nullptr);
  ASSERT_FALSE(d->vivant);
  b.hud->lignes_feu[1].bouton->presse.emettre();
  EXPECT_EQ(b.p->cam()->cible_voulue, avant);
  ASSERT_EQ(b.p->selection().size(), 1u);
  b.hud->lignes_feu[0].bouton->presse.emettre();
  EXPECT_TRUE(b.p->selection().empty());
  EXPECT_NEAR(b.p->cam()->cible_voulue.x, a->position().x, 1e-3f);
  EXPECT_NEAR(b.p->cam()->cible_voulue.z, a->position().z, 1e-3f);
}

// Bataille finie : l'horloge s'arrête mais le feu continue ; un coup reçu après la fin met sous le feu
// puis s'éteint 8 s de jeu plus tard, comme pendant la bataille.
TEST(SousLeFeu, ApresLaFinLesMarquesSEteignentAussi) {
  essai::HudEssai b;
  Unite* ennemi = b.poser("tarkan", Unite::KOSTRAVA, {0, 300});
  Unite* u = b.poser("bastion");
  Unite* v = b.poser("bastion", Unite::ARVEL, {30, 0});
  v->subir(10.0, ennemi->position(), "canon", ennemi);  // touchée juste avant la fin
  b.p->terminer(Unite::ARVEL, "essai");
  const double t = b.p->temps();
  b.avancer(3.0);
  u->subir(10.0, ennemi->position(), "canon", ennemi);  // touchée derrière l'écran de fin
  b.avancer(1.5);
  EXPECT_EQ(b.p->temps(), t);
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 2 ▾");
  b.avancer(5.0);  // 9,5 s après le coup d'avant la fin
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 1 ▾");
  ASSERT_EQ(b.hud->lignes_feu.at(0).unite.get(), u);
  b.avancer(3.0);  // 9,5 s après le dernier coup
  EXPECT_FALSE(b.hud->boite_feu->visible());
  EXPECT_FALSE(u->sous_feu_jusqu > b.p->temps());
  EXPECT_FALSE(v->sous_feu_jusqu > b.p->temps());
}

// Une unité tombée quitte la liste à l'instant même, sans attendre le rafraîchissement de la
// seconde ; une unité retirée de la bataille aussi ; la dernière partie, la liste se cache.
TEST(SousLeFeu, UneUniteTombeeQuitteLaListeTouteDeSuite) {
  essai::HudEssai b;
  Unite* a = b.poser("bastion", Unite::ARVEL, {0, 0});
  Unite* c = b.poser("bastion", Unite::ARVEL, {30, 0});
  Unite* d = b.poser("bastion", Unite::ARVEL, {60, 0});
  a->pv = 0.2 * a->pv_max;
  c->pv = 0.5 * c->pv_max;
  for (Unite* x : {a, c, d}) x->sous_feu_jusqu = b.p->temps() + 8.0;
  b.hud->maj_feu();
  ASSERT_EQ(lignes(*b.hud).size(), 3u);
  a->subir(1e6, a->position(), "canon", nullptr);
  ASSERT_FALSE(a->vivant);
  EXPECT_EQ(b.hud->btn_feu_titre->texte(), "Sous le feu : 2 ▾");
  EXPECT_EQ(lignes(*b.hud), (std::vector<std::string>{c->nom + " · 50 %", d->nom + " · 100 %"}));
  for (const auto& l : b.hud->lignes_feu) {
    if (l.bouton->visible()) {
      EXPECT_TRUE(l.unite.get() && l.unite.get()->vivant);
    }
  }
  b.p->retirer_unite(c);
  EXPECT_EQ(lignes(*b.hud), (std::vector<std::string>{d->nom + " · 100 %"}));
  d->subir(1e6, d->position(), "canon", nullptr);
  EXPECT_FALSE(b.hud->boite_feu->visible());
}

// Les petits boutons gardent la taille donnée malgré les marges du thème : titre et lignes de la liste
// 168 × 28, barre de compagnie sur une rangée de 44 (repli 30 de large, drones à deux lignes 76 × 44).
// Plus hauts, ils mangent la carte au repos.
TEST(SousLeFeu, PetitsBoutonsALaTailleDonnee) {
  essai::HudEssai b;
  Unite* u = b.poser("bastion");
  u->subir(10.0, u->position() + glm::vec3(0, 0, 100), "canon", nullptr);
  b.poser("grive", Unite::ARVEL, {0, -100});
  b.hud->maj_feu();
  b.hud->maj_compagnie();
  ASSERT_TRUE(b.hud->lignes_feu[0].bouton->visible());
  struct Cas {
    const moteur::Bouton* bouton;
    glm::vec2 taille;
  };
  const Cas cas[] = {{b.hud->btn_feu_titre.get(), {168, 28}},
                     {b.hud->lignes_feu[0].bouton.get(), {168, 28}},
                     {b.hud->btn_compagnie_plier.get(), {30, 44}},
                     {b.hud->btn_drone_suivant.get(), {76, 44}}};
  for (const Cas& c : cas) {
    ASSERT_NE(c.bouton, nullptr);
    EXPECT_EQ(c.bouton->taille_min_combinee(), c.taille) << c.bouton->nom() << " « " << c.bouton->texte() << " »";
  }
}
