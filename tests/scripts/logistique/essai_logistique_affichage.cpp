// Images de la logistique sur le terrain (pilote hors écran) : la MSR du joueur avec ses jalons et
// son portique, un gisement récolté avec son étiquette, un remorquage en cours, et la MSR ennemie
// révélée morceau par morceau sous le brouillard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/maths/maths.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

namespace {

void placer(jeu::Principal& p, glm::vec3 centre, double distance, double lacet) {
  p.cam()->lacet = p.cam()->lacet_voulu = lacet;
  p.cam()->distance = p.cam()->distance_voulue = distance;
  p.cam()->centrer_sur(centre, true);
}

// Part des pixels qui changent nettement entre deux images.
double part_changee(const moteur::Image& a, const moteur::Image& b) {
  const int n = a.largeur() * a.hauteur();
  int differents = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* x = a.pixels().data() + k * 4;
    const std::uint8_t* y = b.pixels().data() + k * 4;
    differents += std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]) > 30;
  }
  return double(differents) / n;
}

struct Images {
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  std::string faction = jeu::Factions::joueur;
  bool ouvrir() {
    if (!essais::ouvrir_fenetre(fenetre)) return false;
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    jeu::Factions::joueur = "arvel";
    p = essais::ouvrir_bataille(arbre, fenetre);
    if (!p) return false;
    p->activer_regles(false);
    if (p->interface()) p->interface()->_t_aide = 100.0;  // l'aide de départ déjà effacée
    // Le fil vidé des annonces du départ (le Veilleur et sa section) : rien ne couvre le sol mesuré.
    if (p->interface() && p->interface()->messages)
      for (std::size_t k = 0; k < p->interface()->messages->nombre_enfants(); ++k)
        p->interface()->messages->enfant(k)->liberer();
    return p != nullptr;
  }
  ~Images() {
    arbre.regler_affichage(nullptr);
    jeu::Factions::joueur = faction;
    moteur::Arguments::definir(std::vector<std::string>{});
  }
  jeu::Logistique& l() { return *p->logistique(); }
  // L'image en pause (aucun pas pendant la capture).
  moteur::ImagePartagee vue(const std::string& nom) {
    arbre.executer_images(2, 1.0 / 60.0);
    arbre.regler_pause(true);
    auto im = essais::capturer_png(arbre, fenetre, "captures/logistique_" + nom + ".png");
    arbre.regler_pause(false);
    return im;
  }
  // La même vue avec les morceaux de MSR donnés cachés, pour mesurer ce qu'ils dessinent.
  double part_des_morceaux(const moteur::Image& avec, std::vector<jeu::MorceauMsr>& morceaux) {
    arbre.regler_pause(true);
    std::vector<bool> vus;
    for (auto& m : morceaux) {
      vus.push_back(m.mi->visible());
      m.mi->regler_visible(false);
    }
    auto sans = essais::capturer_png(arbre, fenetre, "captures/logistique_sans_msr.png");
    for (std::size_t k = 0; k < morceaux.size(); ++k) morceaux[k].mi->regler_visible(vus[k]);
    arbre.regler_pause(false);
    std::filesystem::remove("captures/logistique_sans_msr.png");
    return sans ? part_changee(avec, *sans) : 0.0;
  }
};

}  // namespace

TEST(LogistiqueImages, MsrGisementRemorquageEtMsrEnnemie) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Images s;
  ASSERT_TRUE(s.ouvrir()) << s.fenetre.erreur();
  jeu::Principal& p = *s.p;
  jeu::CampLogistique& nous = s.l().camp(0);
  // 1. Notre MSR à son entrée : la piste, ses tirets, les jalons et le portique.
  {
    SCOPED_TRACE("msr");
    const glm::vec3 e = nous.entree, suivant = nous.msr[6];
    const glm::vec3 d = glm::normalize(suivant - e);
    // Vue de l'extérieur de la carte, vers la base : le portique au premier plan.
    placer(p, e + d * 30.0f, 60.0, std::atan2(d.x, d.z) + moteur::PI + 0.5);
    auto im = s.vue("msr_entree");
    ASSERT_NE(im, nullptr);
    EXPECT_GT(s.part_des_morceaux(*im, nous.morceaux), 0.03);
  }
  // 2. Un gisement tenu et récolté : ses repères et son étiquette (stock, matière, récolte).
  {
    SCOPED_TRACE("gisement");
    jeu::Gisement& g = s.l().gisements[0];
    p._nouvelle("tarkan", 0, g.pos + glm::vec3(-8.0f, 0.0f, 12.0f), 0.0);
    for (int k = 0; k < 6; ++k) s.l()._recolter(0.5);
    ASSERT_TRUE(g.recolte);
    placer(p, g.pos, 130.0, 0.6);
    auto avec = s.vue("gisement_recolte");
    ASSERT_NE(avec, nullptr);
    moteur::Noeud3D* reperes = dynamic_cast<moteur::Noeud3D*>(s.l().trouver("Gisements"));
    ASSERT_NE(reperes, nullptr);
    s.arbre.regler_pause(true);
    reperes->regler_visible(false);
    auto sans = essais::capturer_png(s.arbre, s.fenetre, "captures/logistique_sans_gisements.png");
    reperes->regler_visible(true);
    s.arbre.regler_pause(false);
    ASSERT_NE(sans, nullptr);
    EXPECT_GT(part_changee(*avec, *sans), 0.02);
    std::filesystem::remove("captures/logistique_sans_gisements.png");
  }
  // 3. Un remorquage : le Bison accroche une épave de Tarkan et la tire vers la base.
  {
    SCOPED_TRACE("remorquage");
    const glm::vec3 b = nous.base_pos;
    jeu::Unite* bison = p._nouvelle("bison", 0, b + glm::vec3(0.0f, 0.0f, 150.0f), 0.0);
    jeu::Unite* e = p._nouvelle("tarkan", 0, b + glm::vec3(0.0f, 0.0f, 240.0f), 0.0);
    e->pv = 0.0;
    e->_detruire(false);
    s.arbre.executer_images(30, 1.0 / 60.0);
    ASSERT_EQ(e->epave_etat, "carte");
    ASSERT_TRUE(s.l().ordre_depanner(*bison, *e));
    s.arbre.regler_affichage(nullptr);
    for (int k = 0; k < 60 * 60 && bison->depannage()->depannage != "remorque"; ++k) s.arbre.executer_images(1, 1.0 / 60.0);
    ASSERT_EQ(bison->depannage()->depannage, "remorque");
    s.arbre.executer_images(4 * 60, 1.0 / 60.0);
    s.arbre.regler_affichage(&s.fenetre);
    ASSERT_EQ(e->epave_etat, "remorquee");
    EXPECT_NEAR(std::hypot(e->position().x - bison->position().x, e->position().z - bison->position().z), 13.0, 0.5);
    placer(p, (bison->position() + e->position()) * 0.5f, 55.0, bison->lacet + moteur::PI / 2.0);
    ASSERT_NE(s.vue("remorquage"), nullptr);
  }
  // 4. La MSR ennemie sous le brouillard : un Castor au milieu en révèle quelques morceaux, puis
  // d'autres en avançant vers l'entrée.
  {
    SCOPED_TRACE("msr ennemie");
    ASSERT_TRUE(p.vision()->actif);
    jeu::CampLogistique& eux = s.l().camp(1);
    const std::size_t n = eux.morceaux.size();
    ASSERT_GE(n, 5u);
    jeu::Unite* castor = p._nouvelle("castor", 0, eux.morceaux[n / 2].points.front(), 0.0);
    s.l()._reperer_msr();
    const int premiers = s.l().msr_reperee(1).first;
    EXPECT_GT(premiers, 0);
    EXPECT_LT(premiers, static_cast<int>(n));
    const glm::vec3 centre = eux.morceaux[n / 2].points.front();
    placer(p, centre, 520.0, moteur::PI / 2.0);
    auto un = s.vue("msr_ennemie_1");
    ASSERT_NE(un, nullptr);
    EXPECT_GT(s.part_des_morceaux(*un, eux.morceaux), 0.005);
    castor->regler_position(eux.morceaux[1].points.front());
    s.l()._reperer_msr();
    EXPECT_GT(s.l().msr_reperee(1).first, premiers);
    auto deux = s.vue("msr_ennemie_2");
    ASSERT_NE(deux, nullptr);
  }
}
