// Grille de la compagnie sur l'écran de la base : la réserve défilée au bout.
#include <gtest/gtest.h>

#include "base_essai.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/identite.h"
#include "moteur/scene/camera.h"

using namespace jeu;

namespace {

// La base neuve sous la racine, puis l'écran (sans la carte 3D de la base dans ce fichier).
class GrilleDefilee : public essais_base::BaseEssai {
 protected:
  void monter(const std::function<void(Campagne&)>& regler = {}) {
    C = arbre.racine().creer<Campagne>();
    arbre.image(0.0);
    C->pret = true;
    C->nouvelle_base("arvel");
    if (regler) regler(*C);
    vue = arbre.racine().creer<BaseArriere>();
    arbre.image(0.0);
  }
  moteur::Arbre arbre;
  moteur::Lien<Campagne> C;
  moteur::Lien<BaseArriere> vue;
};

}  // namespace

// La réserve défilée au bout montre sa dernière rangée entière, et le grand panneau défilé au bout
// tient dans l'écran avec son en-tête entier, à la plus petite fenêtre acceptée et plus grand.
TEST_F(GrilleDefilee, DerniereRangeeDeLaReserveVisibleAuBout) {
  for (const glm::ivec2 vue_ecran : {Identite::FENETRE_MIN, glm::ivec2(1920, 1080)}) {
    moteur::Arbre a;
    moteur::GestionnaireUi::de(a).regler_taille_vue(glm::vec2(vue_ecran));
    moteur::Camera3D::regler_taille_vue(vue_ecran);
    moteur::Lien<Campagne> c = a.racine().creer<Campagne>();
    a.image(0.0);
    c->pret = true;
    c->nouvelle_base("arvel");
    for (int i = 0; i < 23; ++i) c->_nouvelle_unite(i % 2 ? "furet" : "bastion");
    moteur::Lien<BaseArriere> v = a.racine().creer<BaseArriere>();
    a.image(0.0);
    v->ouvrir_grille();
    for (int i = 0; i < 3; ++i) a.image(1.0 / 60.0);
    auto* d = dynamic_cast<moteur::Defilement*>(v->trouver_descendant("DefileReserve"));
    auto* g = dynamic_cast<moteur::Defilement*>(v->trouver_descendant("DefileGrille"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(v->reserve_boutons().empty());
    // Le grand panneau défilé au bout, puis la réserve elle-même.
    g->regler_defilement_v(1e6f);
    d->regler_defilement_v(1e6f);
    moteur::GestionnaireUi::de(a).disposer_tout();
    a.image(1.0 / 60.0);
    const moteur::Rect2D vue_grille = g->rect_global();
    EXPECT_LE(vue_grille.fin().y, static_cast<float>(vue_ecran.y) + 0.5f) << vue_ecran.x;
    const moteur::Rect2D zone = d->rect_global();
    EXPECT_LE(zone.fin().y, vue_grille.fin().y + 0.5f) << vue_ecran.x << " fin du défilement " << g->maximum_v();
    const moteur::Rect2D dernier = v->reserve_boutons().back().second->rect_global();
    EXPECT_LE(dernier.fin().y, zone.fin().y + 0.5f) << vue_ecran.x << " " << d->maximum_v();
    EXPECT_GE(dernier.position.y, zone.position.y - 0.5f) << vue_ecran.x;
    // Le titre et « Fermer » restent entiers : à l'écran et hors de tout ce qui défile (défilé au bout,
    // le grand panneau les coupait en haut).
    for (const char* nom : {"FermerGrille", "EnteteGrille"}) {
      auto* c = dynamic_cast<moteur::Controle*>(v->trouver_descendant(nom));
      ASSERT_NE(c, nullptr) << nom;
      const moteur::Rect2D r = c->rect_global();
      EXPECT_GE(r.position.y, -0.5f) << nom << " " << vue_ecran.x;
      for (moteur::Noeud* n = c->parent(); n; n = n->parent())
        EXPECT_EQ(dynamic_cast<moteur::Defilement*>(n), nullptr) << nom << " défile avec " << n->nom();
    }
  }
  moteur::Camera3D::regler_taille_vue({1280, 720});
}
