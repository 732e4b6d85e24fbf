// Le drone à fibre sur une vraie bataille calme : vol et commandes (événements injectés, manette
// factice), aides et contact du sol, fil (accroche, relâchement, bobine, véhicules, fil trouvé),
// verrouillage, plongée et impact, valeurs et boutons de la vue, ouverture et fermeture de la vue.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/annonces.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/pilotage.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "tests/scripts/appui/appui_essai.h"

using essai::au_sol;
using jeu::Aiguille;
using jeu::Unite;
namespace ph = moteur::physique;
namespace tc = moteur::touche;

namespace {

// Porte du pilotage sans fenêtre : pointeur capturé ou non, une manette branchée ou non.
class PorteEssai : public jeu::PortePilotage {
 public:
  bool capture = false;
  std::optional<int> manette;
  void capturer_pointeur(bool c) override { capture = c; }
  bool pointeur_capture() const override { return capture; }
  std::optional<int> premiere_manette() const override { return manette; }
};

struct Vol : essai::Appui {
  Aiguille* a = nullptr;
  Unite* eq = nullptr;
  PorteEssai* porte = nullptr;
  Vol() {
    auto pe = std::make_unique<PorteEssai>();
    porte = pe.get();
    b.arbre.ajouter_extension<jeu::PortePilotage>(std::move(pe));
    a = p->aiguille().get();
    for (Unite* u : p->liste_unites())
      if (u->type == "pilotes" && u->camp == p->joueur()) eq = u;
  }
  Unite* d() const { return a->drone.get(); }
  double sol(const glm::vec3& q) { return t().hauteur_sol(q.x, q.z); }
  // Lance, puis met le drone à `haut` mètres du sol en `ou` (sa place sinon), aide Expert.
  void lancer(double haut = 30.0, std::optional<glm::vec3> ou = {}) {
    ASSERT_TRUE(a->decoller(eq));
    a->aide = 2;
    glm::vec3 q = ou ? *ou : d()->position();
    q.y = static_cast<float>(sol(q) + haut);
    d()->regler_position(q);
  }
  void touche(std::int32_t logique, std::int32_t physique, bool bas) {
    b.arbre.injecter(moteur::Evenement::clavier(logique, bas, physique));
  }
  void axe(int k, float v) {
    moteur::Evenement e;
    e.type = moteur::TypeEvenement::axe_manette;
    e.manette = 0;
    e.axe = k;
    e.valeur = v;
    b.arbre.injecter(e);
  }
  void pas(int n = 1) { avancer(n / 30.0); }
  // Un point au sol dégagé, loin du déploiement du joueur.
  glm::vec3 e_libre(glm::vec3 depuis = {-300.0f, 0.0f, 250.0f}) { return libre(depuis); }
};

}  // namespace

TEST(Aiguille, TablesDesAidesBobinesEtJets) {
  EXPECT_DOUBLE_EQ(Aiguille::plancher(0, false), 3.0);
  EXPECT_DOUBLE_EQ(Aiguille::plancher(0, true), 12.0);
  EXPECT_DOUBLE_EQ(Aiguille::plancher(1, true), 1.5);
  EXPECT_DOUBLE_EQ(Aiguille::plancher(2, true), 0.3);
  EXPECT_EQ(Aiguille::longueur_bobine("courte"), 2000.0);
  EXPECT_EQ(Aiguille::longueur_bobine("longue"), 4000.0);
  EXPECT_EQ(Aiguille::longueur_bobine("autre"), 4000.0);
  EXPECT_EQ(Aiguille::longueur_bobine("courte", true), 10000.0);
  EXPECT_EQ(Aiguille::longueur_bobine("longue", true), 20000.0);
  // Calculés à part, en entiers signés de 64 bits qui débordent.
  struct Cas {
    std::int64_t a, b;
    double v;
  };
  for (const Cas& c : std::vector<Cas>{{1, 0, 0.093}, {0, 1, 0.663}, {1, 1, 0.194}, {7, 1003, 0.278},
                                       {-5, 12, 0.829}, {123456789012, 5, 0.583}, {std::int64_t(1) << 62, 3, 0.893}})
    EXPECT_NEAR(Aiguille::_hash01(c.a, c.b), c.v, 1e-9) << c.a << " " << c.b;
  // Dégâts et description : la bobine longue ôte 30 %.
  EXPECT_DOUBLE_EQ(Aiguille::degats_charge("creuse", "courte"), 560.0);
  EXPECT_NEAR(Aiguille::degats_charge("creuse", "longue"), 392.0, 1e-9);
  EXPECT_NEAR(Aiguille::degats_charge("eclats", "longue"), 210.0, 1e-9);
  EXPECT_NEAR(Aiguille::degats_charge("thermo", "longue"), 266.0, 1e-9);
  EXPECT_EQ(Aiguille::description("creuse", "longue", false),
            "Charge creuse (blindés) : 392 de dégâts (−30 % : bobine longue) · fil 4 km · batterie 12 min · "
            "impossible à brouiller ; le fil peut s'accrocher et casser, et il reste au sol.");
  EXPECT_EQ(Aiguille::description("eclats", "courte", true).substr(0, 50), "Éclats (infanterie, camions) : 300 de dégâts ·");
}

TEST(Aiguille, TroisSecondesDeWEtLeFilDuChemin) {
  Vol v;
  ASSERT_NE(v.eq, nullptr);
  EXPECT_EQ(v.eq->aiguilles, 3);
  v.lancer();
  EXPECT_EQ(v.eq->aiguilles, 2);
  EXPECT_EQ(v.a->vols, 1);
  const glm::vec3 o = v.d()->position();
  v.touche(tc::W, ph::W, true);
  v.avancer(3.0);
  v.touche(tc::W, ph::W, false);
  const double d = au_sol(v.d()->position(), o);
  EXPECT_NEAR(d, 64.0, 1.0);
  EXPECT_NEAR(v.a->fil_utilise, d, 0.5);
  EXPECT_NEAR(glm::length(v.a->vel), 25.0, 0.1);
  // Demi-tour : le fil suit le chemin, pas la distance au départ.
  const glm::vec3 bout = v.d()->position();
  v.touche(tc::S, ph::S, true);
  v.avancer(6.0);
  v.touche(tc::S, ph::S, false);
  EXPECT_LT(au_sol(v.d()->position(), o), au_sol(bout, o));
  EXPECT_GT(v.a->fil_utilise, d + au_sol(v.d()->position(), bout) - 1.0);
  // Un point de fil tous les 12 m de chemin.
  EXPECT_NEAR(static_cast<double>(v.a->fil_points.size() - 1), std::floor(v.a->fil_utilise / 12.0), 1.0);
  // Maj monte, à 6 m/s au plus.
  v.touche(tc::MAJ_G, ph::MAJ_G, true);
  v.avancer(3.0);
  EXPECT_NEAR(v.a->vel.y, 6.0, 0.2);
  v.touche(tc::MAJ_G, ph::MAJ_G, false);
}

TEST(Aiguille, SeuilDuRedecollageDuDronePose) {
  Vol v;
  v.lancer();
  struct Cas {
    std::string quoi;
    glm::vec2 manche_droit;
    double molette;
    bool repart;
  };
  const std::vector<Cas> cas = {{"sous 0,3", {0.0f, -0.29f}, 0.0, false},
                                {"juste plus", {0.0f, -0.31f}, 0.0, true},
                                {"de côté", {0.35f, 0.0f}, 0.0, true},
                                {"un cran de molette", {0.0f, 0.0f}, 1.0, true}};
  for (const Cas& c : cas) {
    v.a->basculer_pose();
    if (!v.a->pose) v.a->basculer_pose();
    ASSERT_TRUE(v.a->pose);
    v.a->entrees.manches[1] = c.manche_droit;
    v.a->entrees.molette = c.molette;
    v.pas();
    EXPECT_EQ(!v.a->pose, c.repart) << c.quoi;
    v.a->entrees.manches[1] = glm::vec2(0.0f);
    v.a->entrees.molette = 0.0;
  }
  // Tourner ne fait pas repartir.
  if (!v.a->pose) v.a->basculer_pose();
  v.touche(tc::Q, ph::Q, true);
  v.pas(10);
  v.touche(tc::Q, ph::Q, false);
  EXPECT_TRUE(v.a->pose);
}

TEST(Aiguille, PlanchersParAideEtContactDuSolEnPlongee) {
  // Hors plongée, chaque aide tient son plancher (le Débutant 12 m au-dessus des bois).
  {
    Vol v;
    v.lancer(0.5);
    for (int aide : {0, 1, 2}) {
      v.a->aide = aide;
      v.touche(tc::CTRL_G, ph::CTRL_G, true);
      v.avancer(2.0);
      v.touche(tc::CTRL_G, ph::CTRL_G, false);
      const glm::vec3 q = v.d()->position();
      const bool bois = v.t().dans_bois(q.x, q.z);
      EXPECT_NEAR(q.y - v.sol(q), Aiguille::plancher(aide, bois), 0.05) << aide;
    }
  }
  // En plongée, au-dessus de 8 m/s : l'Expert perd le drone, les autres glissent à 0,3 m.
  for (int aide : {0, 1, 2}) {
    Vol v;
    v.lancer(0.35);
    const glm::vec3 q = v.d()->position();
    Unite* cible = v.poser("fusiliers", Unite::KOSTRAVA, q + glm::vec3(250.0f, 0.0f, 0.0f));
    ASSERT_NE(cible, nullptr);
    v.a->aide = aide;
    v.a->verrou = cible;
    v.a->plongee = true;
    v.a->vel = glm::vec3(0.0f, -30.0f, 0.0f);
    v.pas();
    if (aide == 2) {
      EXPECT_EQ(v.d(), nullptr);
      EXPECT_EQ(v.a->raison, "Le drone a touché le sol");
    } else {
      ASSERT_NE(v.d(), nullptr) << aide;
      EXPECT_NEAR(v.d()->position().y - v.sol(v.d()->position()), 0.3, 1e-3) << aide;
    }
  }
}

TEST(Aiguille, GlisseLeLongDuBordDeLaCarte) {
  Vol v;
  const double demi = v.p->config().carte.TAILLE / 2.0;
  v.lancer(40.0, glm::vec3(static_cast<float>(demi - 15.0), 0.0f, 0.0f));
  v.a->lacet = 0.0;  // l'avant vers −z, la droite vers +x
  v.touche(tc::D, ph::D, true);
  v.touche(tc::W, ph::W, true);
  v.avancer(3.0);
  v.touche(tc::D, ph::D, false);
  v.touche(tc::W, ph::W, false);
  EXPECT_FLOAT_EQ(v.d()->position().x, static_cast<float>(demi - 10.0));
  EXPECT_LT(v.d()->position().z, -30.0f);
}

TEST(Aiguille, CesEntreesTournentToutesADroite) {
  Vol v;
  v.porte->manette = 0;
  v.lancer();
  EXPECT_TRUE(v.porte->capture);
  struct Cas {
    std::string quoi;
    std::function<void(bool)> tenir;
    bool tourne;
  };
  const std::vector<Cas> cas = {
      {"touche E", [&](bool o) { v.touche(tc::E, ph::E, o); }, true},
      {"manche droit de la manette", [&](bool o) { v.axe(2, o ? 0.8f : 0.0f); }, true},
      {"dans la zone morte", [&](bool o) { v.axe(2, o ? 0.15f : 0.0f); }, false},
      {"souris vers la droite", [&](bool o) {
         if (o) v.b.arbre.injecter(moteur::Evenement::mouvement({640, 360}, {60, 0}, 0));
       }, true},
      {"manche virtuel gauche", [&](bool o) { v.a->entrees.manches[0] = o ? glm::vec2(0.8f, 0.0f) : glm::vec2(0.0f); }, true},
  };
  for (const Cas& c : cas) {
    const double avant = v.a->lacet;
    c.tenir(true);
    v.pas(6);
    c.tenir(false);
    v.pas();
    if (c.tourne)
      EXPECT_LT(v.a->lacet, avant - 0.1) << c.quoi;
    else
      EXPECT_NEAR(v.a->lacet, avant, 1e-9) << c.quoi;
  }
  // Sans manette branchée, ses axes ne comptent pas.
  v.porte->manette.reset();
  const double avant = v.a->lacet;
  v.axe(2, 0.9f);
  v.pas(6);
  EXPECT_NEAR(v.a->lacet, avant, 1e-9);
  v.axe(2, 0.0f);
  // Le bouton B de la manette ferme la vue, sans être pris.
  v.porte->manette = 0;
  moteur::Evenement bb;
  bb.type = moteur::TypeEvenement::bouton_manette;
  bb.bouton_manette = 1;
  bb.enfonce = true;
  v.b.arbre.injecter(bb);
  v.pas(2);
  EXPECT_FALSE(v.a->actif);
  EXPECT_FALSE(v.porte->capture);
}

TEST(Aiguille, LeTangageResteDUnVolALAutre) {
  Vol v;
  EXPECT_DOUBLE_EQ(v.a->tangage, -0.12);
  v.lancer();
  v.b.arbre.injecter(moteur::Evenement::mouvement({640, 360}, {0, 100}, 0));
  v.pas();
  EXPECT_NEAR(v.a->tangage, -0.12 - 0.35, 1e-6);
  v.b.arbre.injecter(moteur::Evenement::mouvement({640, 360}, {0, 1000}, 0));
  v.pas();
  EXPECT_DOUBLE_EQ(v.a->tangage, -1.2);
  v.b.arbre.injecter(moteur::Evenement::mouvement({640, 360}, {0, -200}, 0));
  v.pas();
  const double garde = v.a->tangage;
  // Perdu puis un nouveau vol : le tangage n'est pas remis.
  v.a->batterie = 0.001;
  v.avancer(3.0);
  ASSERT_FALSE(v.a->actif);
  ASSERT_TRUE(v.a->decoller(v.eq));
  EXPECT_DOUBLE_EQ(v.a->tangage, garde);
  EXPECT_EQ(v.a->vols, 2);
}

TEST(Aiguille, AccrocheDansLesBoisEtRelachement) {
  Vol v;
  v.lancer();
  const glm::vec3 q = v.d()->position();
  const double s = v.sol(q);
  auto pas_avant_casse = [&](float vitesse) {
    v.a->tension = 0.0;
    v.a->vel = glm::vec3(vitesse, 0.0f, 0.0f);
    int n = 0;
    while (v.d() && n < 2000) {
      v.a->_fil(0.0, glm::vec3(q.x, static_cast<float>(s + 5.0), q.z), s, true, 1.0 / 30.0);
      ++n;
    }
    return n / 30.0;
  };
  EXPECT_NEAR(pas_avant_casse(25.0f), 1.0 / 0.32, 0.05);
  EXPECT_EQ(v.a->raison, "Fil cassé (accroché)");
  EXPECT_EQ(v.a->casses["tension"], 1);
  v.avancer(3.0);
  v.lancer();
  EXPECT_NEAR(pas_avant_casse(0.0f), 12.5, 0.05);
  v.avancer(3.0);
  // Tendu à fond, hors des bois et haut : 8,3 s pour revenir à 0.
  v.lancer();
  v.a->tension = 1.0;
  int n = 0;
  const glm::vec3 haut = v.d()->position();
  while (v.a->tension > 0.0 && n < 1000) {
    v.a->_fil(0.0, haut, v.sol(haut), false, 1.0 / 30.0);
    ++n;
  }
  EXPECT_NEAR(n / 30.0, 1.0 / 0.12, 0.05);
  ASSERT_NE(v.d(), nullptr);
}

TEST(Aiguille, BoutDeLaBobine) {
  Vol v;
  v.lancer();
  const glm::vec3 q = v.d()->position();
  v.a->fil_utilise = v.a->bobine - 40.0;
  v.a->_fil(39.5, q, v.sol(q) - 30.0, false, 1.0 / 30.0);
  ASSERT_NE(v.d(), nullptr);
  v.a->_fil(0.6, q, v.sol(q) - 30.0, false, 1.0 / 30.0);
  EXPECT_EQ(v.d(), nullptr);
  EXPECT_EQ(v.a->raison, "Fil cassé : bout de la bobine");
  EXPECT_EQ(v.a->casses["bobine"], 1);
  EXPECT_GT(v.a->coupure, 0.0);
  // Le vol a tenu plus de 12 m de fil : il reste au sol.
  EXPECT_EQ(v.a->fils.size(), 1u);
}

TEST(Aiguille, UnJetParNouveauPointDuFilEtSeulementPourLesVehicules) {
  Vol v;
  v.lancer();
  const glm::vec3 o = v.e_libre();
  v.a->fil_points = {o, o + glm::vec3(12.0f, 0.0f, 0.0f), o + glm::vec3(24.0f, 0.0f, 0.0f)};
  Unite* camion = v.poser("mulet", Unite::ARVEL, o);
  ASSERT_NE(camion, nullptr);
  camion->regler_position(o + glm::vec3(1.0f, 0.0f, 0.0f));
  camion->vitesse = 5.0;
  const int n = Aiguille::numero(*camion);
  auto jet = [&](int i) { return Aiguille::_hash01(n, i + 1000 * v.a->vols) < Aiguille::RISQUE_VEHICULE; };
  EXPECT_EQ(v.a->_croisement(), jet(0));
  // Au même point : aucun nouveau jet.
  EXPECT_FALSE(v.a->_croisement());
  camion->regler_position(o + glm::vec3(13.0f, 0.0f, 0.0f));
  EXPECT_EQ(v.a->_croisement(), jet(1));
  // Revenu près du même point : rien.
  EXPECT_FALSE(v.a->_croisement());
  // Trop lent, à pied, en l'air : jamais de jet.
  camion->regler_position(o + glm::vec3(25.0f, 0.0f, 0.0f));
  camion->vitesse = 0.9;
  EXPECT_FALSE(v.a->_croisement());
  EXPECT_EQ(v.a->_passages.at(n), 1);
  Unite* fus = v.poser("fusiliers", Unite::KOSTRAVA, o);
  ASSERT_NE(fus, nullptr);
  fus->regler_position(o);
  fus->vitesse = 4.0;
  EXPECT_FALSE(v.a->_croisement());
  EXPECT_EQ(v.a->_passages.count(Aiguille::numero(*fus)), 0u);
}

TEST(Aiguille, FilTrouveUneFoisEtPointDeDepartRepere) {
  Vol v;
  v.lancer();
  const glm::vec3 o = v.eq->position();
  v.a->fil_points = {o, o + glm::vec3(0.0f, 0.0f, 30.0f), o + glm::vec3(0.0f, 0.0f, 60.0f)};
  v.a->_couper("essai");
  v.a->_perdre();
  ASSERT_EQ(v.a->fils.size(), 1u);
  EXPECT_EQ(v.a->fils[0].camp, Unite::ARVEL);
  EXPECT_FALSE(v.a->fils[0].noeuds.empty());
  // Près du point 2 (pair), loin du point 0.
  Unite* ennemi = v.poser("fusiliers", Unite::KOSTRAVA, o + glm::vec3(20.0f, 0.0f, 60.0f));
  ASSERT_NE(ennemi, nullptr);
  ennemi->regler_position(o + glm::vec3(20.0f, 0.0f, 60.0f));
  const double t0 = v.p->temps();
  v.avancer(2.2);
  EXPECT_EQ(v.a->fils_trouves, 1);
  EXPECT_TRUE(v.a->fils[0].trouve);
  const auto& reperes = v.p->artillerie()->departs_reperes[Unite::KOSTRAVA];
  ASSERT_FALSE(reperes.empty());
  EXPECT_NEAR(reperes.back().jusqu, t0 + 120.0, 2.5);
  EXPECT_GT(v.eq->revele_jusqu[Unite::KOSTRAVA], v.p->temps() + 55.0);
  EXPECT_TRUE(v.a_dit("L'ennemi a trouvé le fil d'une Aiguille et le remonte : vos pilotes sont repérés, changez de position !"));
  v.avancer(6.0);
  EXPECT_EQ(v.a->fils_trouves, 1);
  // Un drone perdu avant 12 m ne laisse rien.
  v.avancer(2.0);
  ASSERT_TRUE(v.a->decoller(v.eq));
  v.a->_perdre();
  EXPECT_EQ(v.a->fils.size(), 1u);
}

TEST(Aiguille, VerrouillageSurUneProjectionFactice) {
  Vol v;
  const glm::vec3 o = v.e_libre();
  v.lancer(60.0, o);
  Unite* a1 = v.poser("fusiliers", Unite::KOSTRAVA, o + glm::vec3(40.0f, 0.0f, 0.0f));
  Unite* a2 = v.poser("fusiliers", Unite::KOSTRAVA, o + glm::vec3(-40.0f, 0.0f, 0.0f));
  Unite* ami = v.poser("fusiliers", Unite::ARVEL, o + glm::vec3(0.0f, 0.0f, 40.0f));
  ASSERT_TRUE(a1 && a2 && ami);
  std::map<const Unite*, glm::vec2> ecran;
  v.a->projection = [&](const glm::vec3& q) -> std::optional<glm::vec2> {
    for (const auto& [u, s] : ecran)
      if (glm::distance(u->position() + glm::vec3(0.0f, 1.2f, 0.0f), q) < 1e-3f) return s;
    return std::nullopt;
  };
  const glm::vec2 c(640.0f, 360.0f);
  ecran = {{a1, c + glm::vec2(50, 0)}, {a2, c + glm::vec2(0, 30)}, {ami, c}};
  EXPECT_EQ(v.a->verrouiller(), a2);
  EXPECT_EQ(v.a->verrouiller(c + glm::vec2(45, 0)), a1);
  // Rien sous 70 px : le verrou existant tombe.
  ecran = {{a1, c + glm::vec2(71, 0)}, {a2, c + glm::vec2(0, -75)}, {ami, c}};
  EXPECT_EQ(v.a->verrouiller(), nullptr);
  EXPECT_FALSE(v.a->verrou);
  // Hors de portée (600 m) : passé.
  ecran = {{a1, c}};
  a1->regler_position(v.d()->position() + glm::vec3(650.0f, 0.0f, 0.0f));
  EXPECT_EQ(v.a->verrouiller(), nullptr);
}

TEST(Aiguille, ImpactRayonEtStatistiques) {
  Vol v;
  const glm::vec3 o = v.e_libre({200.0f, 0.0f, -300.0f});
  v.a->choix.charge = "eclats";
  v.lancer(30.0, o);
  v.a->fil_points.push_back(o + glm::vec3(12.0f, 0.0f, 0.0f));
  Unite* cible = v.poser("fusiliers", Unite::KOSTRAVA, o);
  Unite* proche = v.poser("fusiliers", Unite::KOSTRAVA, o);
  Unite* loin = v.poser("fusiliers", Unite::KOSTRAVA, o);
  Unite* vol = v.poser("essaim", Unite::KOSTRAVA, o);
  ASSERT_TRUE(cible && proche && loin && vol);
  cible->regler_position(o);
  proche->regler_position(o + glm::vec3(6.0f, 0.0f, 0.0f));
  loin->regler_position(o + glm::vec3(12.5f, 0.0f, 0.0f));
  vol->regler_position(o + glm::vec3(0.0f, 20.0f, 3.0f));
  const double pv_loin = loin->pv, pv_vol = vol->pv, pv_cible = cible->pv, pv_proche = proche->pv;
  v.a->_impact(*cible);
  EXPECT_LT(cible->vivant ? cible->pv : 0.0, pv_cible);
  EXPECT_LT(proche->vivant ? proche->pv : 0.0, pv_proche);
  EXPECT_DOUBLE_EQ(loin->pv, pv_loin);
  EXPECT_DOUBLE_EQ(vol->pv, pv_vol);
  EXPECT_EQ(v.a->frappes, 1);
  ASSERT_TRUE(v.a->derniere_frappe);
  EXPECT_EQ(v.a->derniere_frappe->touches, 2);
  EXPECT_EQ(v.a->derniere_frappe->charge, "eclats");
  EXPECT_EQ(v.a->derniere_frappe->type, "fusiliers");
  EXPECT_DOUBLE_EQ(v.a->derniere_frappe->pv_avant, pv_cible);
  EXPECT_EQ(v.a->derniere_frappe->detruite, !cible->vivant);
  EXPECT_EQ(v.a->raison, "Impact");
  EXPECT_EQ(v.d(), nullptr);
  EXPECT_EQ(v.a->fils.size(), 1u);
  EXPECT_TRUE(v.a_dit("Aiguille : impact sur " + cible->nom + (cible->vivant ? "" : " (détruit)")));
}

TEST(Aiguille, PlongeeJusquALImpactEtPlongeeFinieParLaMortDeLaCible) {
  Vol v;
  const glm::vec3 o = v.e_libre({200.0f, 0.0f, -300.0f});
  v.lancer(40.0, o);
  Unite* cible = v.poser("fusiliers", Unite::KOSTRAVA, o + glm::vec3(0.0f, 0.0f, -200.0f));
  ASSERT_NE(cible, nullptr);
  v.a->verrou = cible;
  ASSERT_TRUE(v.a->plonger());
  v.pas(5);
  EXPECT_TRUE(v.a->plongee);
  cible->subir(1.0e6, cible->position() + glm::vec3(0.0f, 5.0f, 5.0f), "obus", nullptr);
  ASSERT_FALSE(cible->vivant);
  v.pas();
  EXPECT_FALSE(v.a->plongee);
  EXPECT_FALSE(v.a->verrou);
  ASSERT_NE(v.d(), nullptr);
  // Une seconde cible, jusqu'à l'impact.
  Unite* c2 = v.poser("fusiliers", Unite::KOSTRAVA, v.d()->position() + glm::vec3(0.0f, 0.0f, -150.0f));
  ASSERT_NE(c2, nullptr);
  v.a->verrou = c2;
  ASSERT_TRUE(v.a->plonger());
  v.avancer(12.0);
  EXPECT_EQ(v.a->frappes, 1);
  EXPECT_EQ(v.a->derniere_frappe->cible, c2->nom);
}

TEST(Aiguille, TextesRectanglesEtToucherDesBoutons) {
  EXPECT_EQ(Aiguille::texte_fil(1500.0), "1.5 km");
  EXPECT_EQ(Aiguille::texte_fil(1000.0), "1.0 km");
  EXPECT_EQ(Aiguille::texte_fil(950.2), "950 m");
  EXPECT_EQ(Aiguille::texte_fil(-3.0), "0 m");
  EXPECT_EQ(Aiguille::texte_batterie(720.0), "12:00");
  EXPECT_EQ(Aiguille::texte_batterie(61.9), "1:01");
  EXPECT_EQ(Aiguille::texte_cap(0.0), "000°");
  EXPECT_EQ(Aiguille::texte_cap(-M_PI / 2.0), "090°");
  EXPECT_EQ(Aiguille::texte_cap(M_PI / 2.0), "270°");
  EXPECT_EQ(Aiguille::texte_cap(-2.0 * M_PI + 0.001), "000°");
  Vol v;
  v.lancer();
  auto r = v.a->rects_boutons();
  ASSERT_EQ(r.count("quitter"), 1u);
  EXPECT_EQ(r["quitter"], (moteur::Rect2D{{1084, 14}, {182, 50}}));
  EXPECT_EQ(r["plonger"], (moteur::Rect2D{{1084, 182}, {182, 50}}));
  EXPECT_EQ(r.count("verrou"), 0u);
  v.a->entrees.tactile = true;
  r = v.a->rects_boutons();
  EXPECT_EQ(r["plonger"], (moteur::Rect2D{{950, 390}, {170, 90}}));
  EXPECT_EQ(r.count("verrou"), 0u);
  Unite* c = v.poser("fusiliers", Unite::KOSTRAVA, v.d()->position() + glm::vec3(0.0f, 0.0f, -100.0f));
  v.a->verrou = c;
  EXPECT_EQ(v.a->rects_boutons()["verrou"], (moteur::Rect2D{{950, 290}, {170, 70}}));
  v.a->verrou = nullptr;
  v.a->entrees.tactile = false;
  // À l'échelle 1,5 : l'écran 1280 × 720 fait 853 × 480 unités ; un appui en pixels.
  v.p->regler_echelle_ui(1.5);
  const moteur::Rect2D aide = v.a->rects_boutons()["aide"];
  EXPECT_FALSE(v.a->_clic_bouton_hud({10.0f, 700.0f}));
  EXPECT_TRUE(v.a->_clic_bouton_hud(aide.centre() * 1.5f));
  v.pas();
  EXPECT_EQ(v.a->aide, 0);  // Expert → Débutant
  EXPECT_EQ(v.a->hud->aide, "Débutant");
}

TEST(Aiguille, PoseSeulLaBatterieChangeLesTextes) {
  Vol v;
  v.lancer();
  v.a->basculer_pose();
  v.pas(2);
  const int avant = v.a->changements_hud;
  v.avancer(8.0);  // 4 s de temps réel à vitesse double
  EXPECT_GE(v.a->changements_hud - avant, 1);
  EXPECT_LE(v.a->changements_hud - avant, 5);
  EXPECT_TRUE(v.a_dit("Aiguille posée (embuscade) : batterie ménagée"));
}

TEST(Aiguille, OuvrirFermerReprendreEtLiaisonPerdue) {
  Vol v;
  v.lancer();
  EXPECT_TRUE(v.a->actif);
  ASSERT_NE(moteur::Camera3D::courante_de(v.b.arbre), nullptr);
  EXPECT_EQ(moteur::Camera3D::courante_de(v.b.arbre)->nom(), "CameraAiguille");
  EXPECT_FALSE(v.p->interface()->racine->visible());
  EXPECT_FALSE(v.p->gestes()->entree_active());
  ASSERT_TRUE(v.a->vue);
  EXPECT_TRUE(v.a->vue->visible());
  EXPECT_NE(v.a->vue->trouver("RadarAiguille"), nullptr);
  EXPECT_TRUE(v.a_dit("Aiguille en vol : Charge creuse, fil 2 km"));
  // Un second lancement est refusé tant qu'un drone vit.
  EXPECT_FALSE(v.a->decoller(v.eq));
  // Échap ferme la vue : le drone se pose à 0,3 m.
  v.touche(tc::ECHAP, ph::ECHAP, true);
  v.pas();
  v.touche(tc::ECHAP, ph::ECHAP, false);
  EXPECT_FALSE(v.a->actif);
  EXPECT_EQ(v.a->sorties, 1);
  EXPECT_TRUE(v.a->pose);
  EXPECT_NEAR(v.d()->position().y - v.sol(v.d()->position()), 0.3, 1e-3);
  EXPECT_TRUE(v.p->interface()->racine->visible());
  EXPECT_TRUE(v.p->gestes()->entree_active());
  EXPECT_NE(moteur::Camera3D::courante_de(v.b.arbre)->nom(), "CameraAiguille");
  // Posé vue fermée : la batterie baisse à 0,4 par seconde.
  const double bat = v.a->batterie;
  v.avancer(10.0);
  EXPECT_NEAR(bat - v.a->batterie, 4.0, 0.05);
  EXPECT_TRUE(v.a->reprendre());
  EXPECT_TRUE(v.a->actif);
  EXPECT_TRUE(v.a->pose);
  // Les pilotes tombent : liaison perdue 1,2 s de temps réel, aussi en pause.
  v.eq->subir(1.0e6, v.eq->position() + glm::vec3(0.0f, 5.0f, 5.0f), "obus", nullptr);
  v.pas();
  EXPECT_EQ(v.a->raison, "Pilotes hors de combat : le drone tombe");
  EXPECT_EQ(v.d(), nullptr);
  EXPECT_TRUE(v.a->actif);
  v.b.arbre.regler_pause(true);
  v.b.arbre.executer_images(30, 1.0 / 30.0);  // 1 s réelle
  EXPECT_TRUE(v.a->actif);
  v.touche(tc::ECHAP, ph::ECHAP, true);  // ignorée pendant la liaison perdue
  v.b.arbre.executer_images(1, 1.0 / 30.0);
  EXPECT_TRUE(v.a->actif);
  v.b.arbre.executer_images(6, 1.0 / 30.0);
  EXPECT_FALSE(v.a->actif);
  EXPECT_EQ(v.a->sorties, 2);
}

TEST(Aiguille, PanneauDePreparationEtBoutonsDeLaBarre) {
  Vol v;
  v.p->selectionner({});
  EXPECT_FALSE(v.a->ouvrir_preparation());
  EXPECT_TRUE(v.a_dit("Choisissez une équipe de pilotes qui a encore des Aiguilles"));
  v.p->selectionner({v.eq});
  ASSERT_TRUE(v.a->ouvrir_preparation());
  moteur::Controle* panneau = v.a->preparation.get();
  ASSERT_NE(panneau, nullptr);
  EXPECT_TRUE(panneau->visible());
  auto bouton = [&](const std::string& n) { return dynamic_cast<moteur::Bouton*>(panneau->trouver_descendant(n)); };
  ASSERT_NE(bouton("Prep_bobine_longue"), nullptr);
  EXPECT_EQ(bouton("Prep_bobine_longue")->texte(), "Longue 4 km");
  bouton("Prep_bobine_longue")->activer();
  EXPECT_EQ(v.a->choix.bobine, "longue");
  EXPECT_NE(v.a->description_prep->texte().find("392 de dégâts (−30 % : bobine longue)"), std::string::npos);
  bouton("AiguilleAnnuler")->activer();
  EXPECT_FALSE(panneau->visible());
  ASSERT_TRUE(v.a->ouvrir_preparation());
  EXPECT_TRUE(bouton("Prep_bobine_longue")->appuye());
  EXPECT_FALSE(bouton("Prep_bobine_courte")->appuye());
  EXPECT_TRUE(bouton("Prep_charge_creuse")->appuye());
  EXPECT_TRUE(bouton("Prep_camera_jour")->appuye());
  // Les deux boutons, dans une boîte comme celle de la barre d'actions.
  auto* boite = v.p->interface()->racine->creer<moteur::BoiteH>("BoiteEssai");
  jeu::AtelierBarre atelier;
  atelier.racine = v.p->interface()->racine.get();
  atelier.bouton = [&](const std::string& t, std::function<void()> f, glm::vec2 m) {
    return v.p->interface()->_bouton(t, std::move(f), m);
  };
  v.a->boutons(atelier, *boite);
  v.a->maj_boutons({v.eq});
  ASSERT_TRUE(v.a->btn_lancer);
  EXPECT_EQ(v.a->btn_lancer->parent(), boite);
  EXPECT_EQ(v.a->btn_lancer->info_bulle(),
            "Drone filoguidé : choisir la charge, la bobine et la caméra, puis piloter en vue subjective");
  EXPECT_TRUE(v.a->btn_lancer->visible());
  EXPECT_EQ(v.a->btn_lancer->texte(), "Aiguille (3)");
  EXPECT_FALSE(v.a->btn_lancer->desactive());
  EXPECT_FALSE(v.a->btn_reprendre->visible());
  bouton("Prep_camera_thermique")->activer();
  bouton("AiguilleDecoller")->activer();
  v.pas();  // le décollage part par la porte des ordres
  ASSERT_NE(v.d(), nullptr);
  EXPECT_FALSE(panneau->visible());
  EXPECT_EQ(Aiguille::marque(*v.d(), Aiguille::MARQUE_BOBINE), "longue");
  EXPECT_EQ(Aiguille::marque(*v.d(), Aiguille::MARQUE_CAMERA), "thermique");
  EXPECT_EQ(v.a->bobine, 4000.0);
  v.pas();
  EXPECT_TRUE(v.a->camera->environnement);
  v.a->maj_boutons({v.eq});
  EXPECT_FALSE(v.a->btn_lancer->visible());
  v.a->sortir();
  v.a->maj_boutons({v.eq});
  EXPECT_TRUE(v.a->btn_lancer->visible());
  EXPECT_TRUE(v.a->btn_lancer->desactive());
  EXPECT_EQ(v.a->btn_lancer->texte(), "Aiguille (2)");
  EXPECT_TRUE(v.a->btn_reprendre->visible());
  v.a->maj_boutons({});
  EXPECT_FALSE(v.a->btn_lancer->visible());
  EXPECT_FALSE(v.a->btn_reprendre->visible());
}

// Le vol avance dans les pas : à 15 ou 60 images par seconde, la même position et les mêmes
// empreintes de la bataille.
TEST(Aiguille, LeVolNeDependPasDeLaCadenceDesImages) {
  auto voler = [](double image) {
    Vol v;
    v.lancer();
    v.a->entrees.manches[1] = glm::vec2(0.4f, -1.0f);
    v.a->entrees.manches[0] = glm::vec2(0.3f, -0.2f);
    v.b.avancer(4.0, image);
    return std::make_pair(v.d()->position(), v.p->empreintes());
  };
  const auto lent = voler(1.0 / 15.0);
  const auto vite = voler(1.0 / 60.0);
  EXPECT_EQ(lent.first, vite.first);
  EXPECT_EQ(lent.second, vite.second);
  EXPECT_FALSE(lent.second.empty());
}

// Les doigts sur la vue : un manche pris près de son centre (130 unités), sa valeur bornée, relâché au
// centre ; un bouton de la vue ; ailleurs, un verrouillage au point touché.
TEST(Aiguille, DoigtsSurLesManchesLesBoutonsEtAilleurs) {
  Vol v;
  v.lancer();
  EXPECT_FALSE(v.a->entrees.tactile);
  const auto c = v.a->centres_manches();
  EXPECT_EQ(c[0], glm::vec2(150.0f, 570.0f));
  EXPECT_EQ(c[1], glm::vec2(1130.0f, 570.0f));
  v.b.arbre.injecter(moteur::Evenement::doigt_pose(0, c[1] + glm::vec2(0.0f, -45.0f), true));
  v.pas();
  EXPECT_TRUE(v.a->entrees.tactile);
  EXPECT_EQ(v.a->entrees.manches[1], glm::vec2(0.0f, -0.5f));
  // Glissé loin : borné à 1 ; un autre doigt ne le bouge pas.
  v.b.arbre.injecter(moteur::Evenement::doigt_glisse(0, c[1] + glm::vec2(300.0f, 0.0f), {300.0f, 45.0f}));
  v.b.arbre.injecter(moteur::Evenement::doigt_glisse(3, c[1] + glm::vec2(0.0f, 50.0f), {0.0f, 5.0f}));
  v.pas();
  EXPECT_NEAR(glm::length(v.a->entrees.manches[1]), 1.0f, 1e-6f);
  EXPECT_NEAR(v.a->entrees.manches[1].x, 1.0f, 1e-6f);
  v.b.arbre.injecter(moteur::Evenement::doigt_pose(0, c[1], false));
  v.pas();
  EXPECT_EQ(v.a->entrees.manches[1], glm::vec2(0.0f));
  EXPECT_TRUE(v.a->entrees.doigts.empty());
  // Trop loin du centre (plus de 130) : pas de manche, un verrouillage (rien sous le doigt ici).
  Unite* vieux = v.poser("fusiliers", Unite::KOSTRAVA, v.d()->position() + glm::vec3(0.0f, 0.0f, -100.0f));
  v.a->verrou = vieux;
  v.b.arbre.injecter(moteur::Evenement::doigt_pose(1, c[0] + glm::vec2(0.0f, -140.0f), true));
  v.pas();
  EXPECT_EQ(v.a->entrees.manches[0], glm::vec2(0.0f));
  EXPECT_FALSE(v.a->verrou);
  // Sur « Se poser » : le bouton, pas de manche.
  const moteur::Rect2D poser = v.a->rects_boutons().at("poser");
  v.b.arbre.injecter(moteur::Evenement::doigt_pose(2, poser.centre(), true));
  v.pas();
  EXPECT_TRUE(v.a->pose);
}

// Deux équipes choisies : la première de la sélection décide, même sans drone quand la suivante en a.
TEST(Aiguille, LaPremiereEquipeChoisieDecide) {
  Vol v;
  Unite* autre = v.poser("pilotes", Unite::ARVEL, v.eq->position() + glm::vec3(10.0f, 0.0f, 0.0f));
  ASSERT_NE(autre, nullptr);
  autre->aiguilles = 0;
  v.p->selectionner({autre, v.eq});
  EXPECT_EQ(v.a->equipe_choisie(), autre);
  EXPECT_FALSE(v.a->ouvrir_preparation());
  EXPECT_FALSE(v.a->decoller());
  EXPECT_EQ(v.eq->aiguilles, 3);
  v.p->selectionner({v.eq, autre});
  EXPECT_TRUE(v.a->decoller());
  EXPECT_EQ(v.a->equipe.get(), v.eq);
  EXPECT_EQ(v.eq->aiguilles, 2);
}

// Posé, vue fermée, le drone abattu : il est perdu à ce pas, son fil reste au sol pour l'ennemi, et le
// lancement suivant part avec un fil neuf.
TEST(Aiguille, PoseAbattuVueFermeeLaisseSonFil) {
  Vol v;
  v.lancer();
  const glm::vec3 o = v.eq->position();
  v.a->fil_points = {o, o + glm::vec3(0.0f, 0.0f, 30.0f), o + glm::vec3(0.0f, 0.0f, 60.0f)};
  v.a->sortir();
  ASSERT_TRUE(v.a->pose);
  Unite* d = v.d();
  d->subir(1.0e6, d->position() + glm::vec3(0.0f, 5.0f, 5.0f), "obus", nullptr);
  v.pas(2);
  EXPECT_EQ(v.d(), nullptr);
  EXPECT_FALSE(v.a->pose);
  EXPECT_FALSE(v.a->actif);
  ASSERT_EQ(v.a->fils.size(), 1u);
  EXPECT_EQ(v.a->fils[0].camp, Unite::ARVEL);
  ASSERT_TRUE(v.a->decoller(v.eq));
  EXPECT_EQ(v.a->fils.size(), 1u);
  EXPECT_EQ(v.a->fil_points.size(), 1u);
}

// La bataille finit pendant un vol : la vue se ferme, le drone se pose et ne vole plus, l'écran de fin
// se montre avec le HUD de la bataille.
TEST(Aiguille, FinDeLaBatailleEnVolFermeLaVue) {
  Vol v;
  v.lancer();
  v.a->entrees.manches[1] = glm::vec2(0.0f, -1.0f);
  v.pas(3);
  v.p->terminer(Unite::ARVEL, "essai");
  v.pas(2);
  EXPECT_FALSE(v.a->actif);
  ASSERT_NE(v.d(), nullptr);
  EXPECT_TRUE(v.a->pose);
  const glm::vec3 pose = v.d()->position();
  v.avancer(2.0);
  EXPECT_EQ(v.d()->position(), pose);
  EXPECT_TRUE(v.p->interface()->racine->visible());
  ASSERT_TRUE(v.p->interface()->panneau_fin);
  EXPECT_TRUE(v.p->interface()->panneau_fin->visible_dans_arbre());
  EXPECT_NE(moteur::Camera3D::courante_de(v.b.arbre)->nom(), "CameraAiguille");
}

// « Décoller » passe par la porte des ordres : rien avant le pas suivant, le drone au pas ; en pause,
// tout de suite.
TEST(Aiguille, DecollerAuPasSuivant) {
  for (const bool pause : {false, true}) {
    Vol v;
    v.p->selectionner({v.eq});
    ASSERT_TRUE(v.a->ouvrir_preparation());
    auto* go = dynamic_cast<moteur::Bouton*>(v.a->preparation->trouver_descendant("AiguilleDecoller"));
    ASSERT_NE(go, nullptr);
    v.b.arbre.regler_pause(pause);
    go->activer();
    EXPECT_FALSE(v.a->preparation->visible()) << pause;
    EXPECT_EQ(v.d() != nullptr, pause) << pause;
    EXPECT_EQ(v.a->vols, pause ? 1 : 0) << pause;
    v.b.arbre.regler_pause(false);
    v.pas();
    ASSERT_NE(v.d(), nullptr) << pause;
    EXPECT_EQ(v.a->vols, 1) << pause;
    EXPECT_EQ(v.eq->aiguilles, 2) << pause;
  }
}

// À la souris, toute la compagnie choisie (Ctrl+A) : « Aiguille (3) » ouvre le panneau au-dessus de la
// barre d'actions et « Décoller » y reçoit le clic ; ouvert pour une équipe, le panneau la garde quand la
// sélection change, et un décollage impossible est dit.
TEST(Aiguille, PreparationALaSourisAvecToutLaCompagnie) {
  struct Cas {
    const char* nom;
    int apres_ouverture;  // 0 : rien ; 1 : sélection vidée ; 2 : l'équipe tombe
    bool vole;
  };
  for (const Cas& k : {Cas{"compagnie", 0, true}, Cas{"selection videe", 1, true}, Cas{"equipe tombee", 2, false}}) {
    SCOPED_TRACE(k.nom);
    Vol v;
    auto cliquer = [&](const moteur::Controle* c) {
      ASSERT_NE(c, nullptr);
      const moteur::Rect2D r = c->rect_global();
      const glm::vec2 q = r.position + r.taille * 0.5f;
      v.b.arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
      v.b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
      v.b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, false, 0));
      v.b.arbre.executer_images(2, 1.0 / 30.0);
    };
    moteur::Modificateurs ctrl;
    ctrl.ctrl = true;
    v.b.arbre.injecter(moteur::Evenement::clavier(tc::A, true, ph::A, ctrl));
    v.b.arbre.injecter(moteur::Evenement::clavier(tc::A, false, ph::A, ctrl));
    v.b.arbre.executer_images(3, 1.0 / 30.0);
    ASSERT_GT(v.p->selection().size(), 10u);
    ASSERT_TRUE(v.a->btn_lancer && v.a->btn_lancer->visible_dans_arbre());
    EXPECT_EQ(v.a->btn_lancer->texte(), "Aiguille (3)");
    cliquer(v.a->btn_lancer.get());
    ASSERT_TRUE(v.a->preparation->visible());
    auto* go = dynamic_cast<moteur::Bouton*>(v.a->preparation->trouver_descendant("AiguilleDecoller"));
    if (k.apres_ouverture == 1) v.p->selectionner({});
    if (k.apres_ouverture == 2) v.eq->subir(1.0e6, v.eq->position() + glm::vec3(0.0f, 1.0f, 3.0f), "obus", nullptr);
    v.messages.clear();
    cliquer(go);
    EXPECT_FALSE(v.a->preparation->visible());
    EXPECT_EQ(v.d() != nullptr, k.vole);
    if (k.vole) {
      EXPECT_EQ(v.a->equipe.get(), v.eq);
      EXPECT_EQ(v.eq->aiguilles, 2);
    } else {
      EXPECT_TRUE(v.a_dit("Décollage impossible : l'équipe de pilotes est hors de combat")) << v.messages.size();
    }
  }
}

// La minicarte de la vue subjective montre le drone en vol : un triangle ami, qu'un appui ne choisit pas.
TEST(Aiguille, LaMinicarteDeLaVueMontreLeDrone) {
  Vol v;
  v.lancer();
  v.pas(2);
  ASSERT_TRUE(v.a->actif);
  const auto points = v.p->interface()->radar_points();
  int trouves = 0;
  for (const jeu::PointRadar& q : points)
    if (q.unite.get() == v.d()) {
      ++trouves;
      EXPECT_EQ(q.forme, "triangle");
      EXPECT_FALSE(q.choisir);
      EXPECT_LT(glm::distance(q.pos, glm::vec2(v.d()->position().x, v.d()->position().z)), 0.5f);
    }
  EXPECT_EQ(trouves, 1);
  auto* radar = dynamic_cast<moteur::Controle*>(v.a->vue->trouver_descendant("RadarAiguille"));
  ASSERT_NE(radar, nullptr);
  EXPECT_TRUE(radar->visible_dans_arbre());
}

// Les messages du drone sont des codes du fil : chacun rend, pour ses valeurs, le texte et la couleur
// qu'il a toujours eus (les morceaux qui dépendent d'une valeur compris).
TEST(Aiguille, SesMessagesSontDesCodesDuFil) {
  using jeu::Annonce;
  struct Cas {
    Annonce code;
    std::vector<jeu::ValeurAnnonce> valeurs;
    const char* texte;
    moteur::Couleur couleur;
  };
  const moteur::Couleur vol{0.95f, 0.9f, 0.7f}, refus{1.0f, 0.75f, 0.45f}, fil{1.0f, 0.6f, 0.4f};
  const std::vector<Cas> cas = {
      {Annonce::aiguille_en_vol, {"Éclats", 4}, "Aiguille en vol : Éclats, fil 4 km", vol},
      {Annonce::aiguille_posee, {}, "Aiguille posée (embuscade) : batterie ménagée", vol},
      {Annonce::aiguille_sans_equipe, {}, "Choisissez une équipe de pilotes qui a encore des Aiguilles", refus},
      {Annonce::aiguille_deja_en_vol, {}, "Décollage impossible : une Aiguille est déjà en l'air", refus},
      {Annonce::aiguille_posee_perdue, {}, "Aiguille posée perdue : un véhicule a roulé sur le fil", {1.0f, 0.7f, 0.45f}},
      {Annonce::aiguille_fil_trouve, {true},
       "L'ennemi a trouvé le fil d'une Aiguille et le remonte : vos pilotes sont repérés, changez de position !", fil},
      {Annonce::aiguille_fil_trouve, {false}, "L'ennemi a trouvé le fil d'une Aiguille et le remonte : le point de départ est repéré",
       fil},
      {Annonce::aiguille_impact, {"Tarkan ZR-9", true}, "Aiguille : impact sur Tarkan ZR-9 (détruit)", {0.6f, 1.0f, 0.6f}},
      {Annonce::aiguille_impact, {"Tarkan ZR-9", false}, "Aiguille : impact sur Tarkan ZR-9", {0.6f, 1.0f, 0.6f}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(jeu::texte_annonce(c.code, c.valeurs), c.texte);
    EXPECT_EQ(jeu::couleur_annonce(c.code).vec(), c.couleur.vec()) << c.texte;
  }
}
