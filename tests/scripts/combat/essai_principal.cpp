// Démarrage de la racine de la bataille, sans affichage : composants, genres de bataille,
// taille de rendu forcée, vues de contrôle et robot d'essai.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commun/affichage_essai.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/aiguille.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/combat/vision.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"

namespace {

using jeu::Principal;

// Un arbre avec les services et l'écran de bataille, ouvert avec les options données.
struct Bataille {
  moteur::Arbre arbre;
  explicit Bataille(bool avec_theatre = true) {
    jeu::installer_services(arbre);
    if (!avec_theatre) arbre.racine().trouver("Theatre")->liberer();
    jeu::enregistrer_ecrans(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
  }
  ~Bataille() {
    moteur::Arguments::definir(std::vector<std::string>{});
  }
  jeu::Campagne& campagne() { return *arbre.racine().trouver_type<jeu::Campagne>("Campagne"); }
  Principal* ouvrir(std::vector<std::string> options) {
    moteur::Arguments::definir(std::move(options));
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    return dynamic_cast<Principal*>(arbre.ecran_courant());
  }
  float brouillard(Principal* p) {
    return p->trouver_type<moteur::EnvironnementMonde>("Monde")->environnement->densite_brouillard;
  }
};

TEST(Principal, ComposantsCreesNommesEtAccrochesDansLOrdre) {
  Bataille b;
  Principal* p = b.ouvrir({"--partie-rapide"});
  ASSERT_NE(p, nullptr);
  // Les composants, les unités du déploiement mises à part (elles viennent juste après les effets).
  std::vector<std::string> noms;
  for (const auto& e : p->enfants())
    if (!dynamic_cast<jeu::Unite*>(e.get())) noms.push_back(e->nom());
  EXPECT_NE(dynamic_cast<jeu::Unite*>(p->enfant(5)), nullptr);
  const std::vector<std::string> attendus = {
      "Monde",       "Soleil",   "Terrain",        "CameraCommandement", "Effets",          "Logistique",
      "Capacites",   "Civils",   "Speciales",      "Fortifications",     "Genie",           "Artillerie",
      "ContreBatterie", "Sections", "GuerreElectronique", "AppuiHorsCarte", "Robots",        "Consignes",
      "Vision",      "ChampVue", "Gestes",         "Interface",          "HoteAiguille",    "Aiguille",
      "IAKostrava"};
  EXPECT_EQ(noms, attendus);
  // Chaque composant connaît la racine, et la racine le tient sous son membre.
  for (const auto& e : p->enfants()) {
    if (auto* c = dynamic_cast<jeu::ComposantBataille*>(e.get())) { EXPECT_EQ(c->jeu, p) << e->nom(); }
  }
  EXPECT_EQ(static_cast<moteur::Noeud*>(p->logistique().get()), p->trouver("Logistique"));
  EXPECT_EQ(static_cast<moteur::Noeud*>(p->ia().get()), p->trouver("IAKostrava"));
  EXPECT_EQ(static_cast<moteur::Noeud*>(p->aiguille().get()), p->trouver("Aiguille"));
  EXPECT_EQ(p->gestes()->cam.get(), p->cam().get());
  EXPECT_EQ(p->cam()->terrain.get(), p->terrain().get());
  EXPECT_EQ(p->campagne().get(), &b.campagne());
  EXPECT_FALSE(p->robot().valide());
  // Les composants qui suivent la pause et ceux qui tournent toujours.
  EXPECT_EQ(p->vision()->mode(), moteur::ModeTraitement::toujours);
  EXPECT_EQ(p->cam()->mode(), moteur::ModeTraitement::toujours);
  EXPECT_NE(p->logistique()->mode(), moteur::ModeTraitement::toujours);
  // Les services restent sous la racine de l'arbre.
  for (const char* s : {"Campagne", "Reseau", "Theatre", "Commandement"}) EXPECT_NE(b.arbre.service(s), nullptr) << s;
}

TEST(Principal, HorlogeAZeroVitesseDoubleSansPauseQuelQueSoitLEcranPrecedent) {
  Bataille b;
  b.arbre.regler_pause(true);
  b.arbre.regler_echelle_temps(1.0);
  Principal* p = b.ouvrir({"--partie-rapide"});
  EXPECT_DOUBLE_EQ(b.arbre.echelle_temps(), 2.0);
  EXPECT_FALSE(b.arbre.pause());
  EXPECT_DOUBLE_EQ(p->temps(), 0.0);
  EXPECT_FALSE(p->fini());
  EXPECT_EQ(p->vainqueur(), -1);
  EXPECT_FALSE(p->expedition());
  EXPECT_FALSE(p->bataille_campagne());
  // Le soleil et le monde suivent les réglages de la petite carte.
  EXPECT_FLOAT_EQ(b.brouillard(p), 0.00018f);
  EXPECT_FLOAT_EQ(p->soleil()->distance_ombre, 500.0f);
  EXPECT_TRUE(p->soleil()->ombres);
}

TEST(Principal, VueDeDepartSurLaRouteDevantLeJoueur) {
  Bataille b;
  Principal* p = b.ouvrir({"--partie-rapide"});
  const jeu::CameraCommandement& c = *p->cam();
  EXPECT_DOUBLE_EQ(c.distance, 330.0);
  EXPECT_DOUBLE_EQ(c.distance_voulue, 330.0);
  EXPECT_DOUBLE_EQ(c.lacet_voulu, -moteur::PI / 2.0);
  // Sur le déploiement du joueur (de 105 m derrière l'ancre à 45 m devant), près de la route.
  EXPECT_GT(c.cible_voulue.x, -600.0f - 105.0f);
  EXPECT_LT(c.cible_voulue.x, -600.0f + 45.0f);
  EXPECT_NEAR(c.cible_voulue.z, p->terrain()->route_z(c.cible_voulue.x), 30.0);
  EXPECT_FLOAT_EQ(c.cible.x, c.cible_voulue.x);
  EXPECT_FLOAT_EQ(c.cible.z, c.cible_voulue.z);
  // Au lacet -π/2 l'oeil est du côté des x négatifs et regarde vers les x positifs.
  EXPECT_LT(c.camera->position().x, c.cible.x - 100.0f);
  EXPECT_GT(c.camera->avant().x, 0.5f);
}

// Grande carte : seulement pour une bataille rapide.
struct CasCarte {
  const char* nom;
  bool expedition_active;
  bool ticket;
  bool grand_attendu;
};

class PrincipalCarte : public ::testing::TestWithParam<CasCarte> {};

TEST_P(PrincipalCarte, GrandeCarteSeulementEnBatailleRapide) {
  const CasCarte& cas = GetParam();
  Bataille b;
  b.campagne().grande_carte = true;
  if (cas.expedition_active) {
    b.campagne().mode = "expedition";
    b.campagne().expedition.active = true;
  }
  if (cas.ticket)
    b.arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille = jeu::TicketBataille{.secteur_nom = "Col"};
  Principal* p = b.ouvrir({});
  EXPECT_EQ(p->config().carte.grand, cas.grand_attendu);
  EXPECT_EQ(p->expedition(), cas.expedition_active);
  EXPECT_EQ(p->bataille_campagne(), cas.ticket && !cas.expedition_active);
  EXPECT_FLOAT_EQ(b.brouillard(p), cas.grand_attendu ? 0.00004f : 0.00018f);
  EXPECT_DOUBLE_EQ(p->cam()->distance, cas.grand_attendu ? 900.0 : 330.0);
  EXPECT_DOUBLE_EQ(p->cam()->echelle.DIST_MAX, cas.grand_attendu ? 9000.0 : 950.0);
  EXPECT_DOUBLE_EQ(p->terrain()->DEMI, cas.grand_attendu ? 5000.0 : 750.0);
  // Sur le déploiement, qui garde ses écarts en mètres autour de l'ancre sur les deux cartes.
  EXPECT_NEAR(p->cam()->cible_voulue.x, -600.0 * p->config().carte.E, 200.0);
  EXPECT_FLOAT_EQ(p->cam()->camera->loin, cas.grand_attendu ? 25000.0f : 4000.0f);
}

// Au départ, chaque unité déployée du joueur se voit dans l'image (1280 × 720 sans fenêtre), hors de
// l'interface, sur la
// petite carte comme sur la grande, où le déploiement garde ses écarts en mètres autour d'une ancre
// lointaine. Les unités de la logistique, à la base déployable en arrière, n'en sont pas.
TEST(Principal, UnitesDuJoueurALEcranAuDepartSurLesDeuxCartes) {
  for (const bool grand : {false, true}) {
    for (const char* faction : {"arvel", "shenlan"}) {
      SCOPED_TRACE(std::string(grand ? "grande carte, " : "petite carte, ") + faction);
      Bataille b;
      b.campagne().grande_carte = grand;
      const std::string avant = jeu::Factions::joueur;
      jeu::Factions::joueur = faction;
      Principal* p = b.ouvrir({"--partie-rapide"});
      jeu::Factions::joueur = avant;
      ASSERT_EQ(p->config().carte.grand, grand);
      const moteur::Camera3D& cam = *p->cam()->camera;
      const glm::vec2 vue(moteur::Camera3D::taille_vue());
      // Ni sous un panneau ni sous un bouton de l'interface.
      ASSERT_NE(p->interface().get(), nullptr);
      const std::vector<moteur::Rect2D> hud = p->interface()->rects_masquants();
      EXPECT_FALSE(hud.empty());
      int vues = 0, deployees = 0;
      for (jeu::Unite* u : p->liste_unites()) {
        if (u->camp != p->joueur() || u->est_logistique()) continue;
        ++deployees;
        const glm::vec3 pos = u->position();
        const glm::vec2 e = cam.projeter(pos);
        const bool dedans = !cam.derriere(pos) && e.x >= 0.0f && e.y >= 0.0f && e.x < vue.x && e.y < vue.y &&
                            std::none_of(hud.begin(), hud.end(), [&](const moteur::Rect2D& r) { return r.contient(e); });
        EXPECT_TRUE(dedans) << u->type << " en (" << pos.x << ", " << pos.z << ") vue en (" << e.x << ", " << e.y
                            << ")";
        vues += dedans;
      }
      EXPECT_GE(deployees, 10);
      EXPECT_EQ(vues, deployees);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, PrincipalCarte,
                         ::testing::Values(CasCarte{"rapide", false, false, true},
                                           CasCarte{"expedition", true, false, false},
                                           CasCarte{"campagne", false, true, false},
                                           CasCarte{"expedition_et_ticket", true, true, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Principal, ExpeditionInactiveOuAutreModeNEstPasUneExpedition) {
  Bataille b;
  b.campagne().mode = "expedition";
  b.campagne().expedition.active = false;
  EXPECT_FALSE(b.ouvrir({})->expedition());
  b.campagne().mode = "rapide";
  b.campagne().expedition.active = true;
  EXPECT_FALSE(b.ouvrir({})->expedition());
}

TEST(Principal, BatailleDeCampagneJournaliseSecteurEtRapport) {
  {
    Bataille b;
    b.arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille =
        jeu::TicketBataille{.secteur_nom = "Gué de Morva", .rapport = 1.5};
    moteur::CaptureJournal j;
    Principal* p = b.ouvrir({});
    EXPECT_TRUE(p->bataille_campagne());
    EXPECT_TRUE(j.contient("[kervo] bataille de campagne : Gué de Morva (rapport des forces 1.50)")) << j.texte();
    EXPECT_EQ(p->pv_depart(), p->pv_camps());
  }
  {
    // Ticket sans nom ni rapport : « ? » et 1.00.
    Bataille b;
    b.arbre.racine().trouver_type<jeu::Theatre>("Theatre")->bataille = jeu::TicketBataille{.ticket = "4"};
    moteur::CaptureJournal j;
    b.ouvrir({});
    EXPECT_TRUE(j.contient("[kervo] bataille de campagne : ? (rapport des forces 1.00)")) << j.texte();
  }
}

TEST(Principal, SansTheatrePasDeBatailleDeCampagne) {
  Bataille b(false);
  ASSERT_EQ(b.arbre.service("Theatre"), nullptr);
  b.campagne().grande_carte = true;
  Principal* p = b.ouvrir({});
  EXPECT_FALSE(p->bataille_campagne());
  EXPECT_TRUE(p->config().carte.grand);
}

// « --rendu » : la fenêtre reçoit la taille et l'échelle de l'interface suit la hauteur ; une valeur
// mal formée ne change rien.
struct CasRendu {
  std::vector<std::string> options;
  double echelle;
  const char* journal;  // nul : aucune ligne
};

TEST(Principal, RenduForceDonneLEchelleDeLInterface) {
  const std::vector<CasRendu> cas = {
      {{"--rendu", "1280x720"}, 1.0, "[kervo] rendu forcé à 1280x720"},
      {{"--rendu", "1600x900"}, 1.25, "[kervo] rendu forcé à 1600x900"},
      {{"--partie-rapide", "--rendu", "1280"}, 1.0, nullptr},
      {{"--rendu", "1280x720x2"}, 1.0, nullptr},
      {{"--rendu", "largexhaut"}, 1.0, nullptr},
      {{"--partie-rapide", "--rendu"}, 1.0, nullptr},
      {{"--partie-rapide"}, 1.0, nullptr},
  };
  for (const CasRendu& c : cas) {
    moteur::Arguments::definir(c.options);
    moteur::CaptureJournal j;
    // La bataille telle que l'écran l'ouvre : l'option est prise dans sa configuration.
    moteur::Arbre arbre;
    Principal p(jeu::configurer_bataille(arbre));
    essais::AffichageEnregistreur fenetre;
    p._rendu_force(fenetre);
    EXPECT_DOUBLE_EQ(p.echelle_ui(), c.echelle) << c.options.back();
    EXPECT_EQ(p.rendu_force().has_value(), c.journal != nullptr) << c.options.back();
    if (c.journal) {
      ASSERT_EQ(fenetre.rendus_forces.size(), 1u) << c.options.back();
      EXPECT_EQ(fenetre.rendus_forces[0], p.rendu_force());
    } else {
      EXPECT_TRUE(fenetre.rendus_forces.empty()) << c.options.back();
    }
    if (c.journal) EXPECT_TRUE(j.contient(c.journal)) << j.texte();
    else EXPECT_FALSE(j.contient("rendu forcé")) << c.options.back();
  }
  moteur::Arguments::definir(std::vector<std::string>{});
}

// Robot d'essai factice : compte les retours de bataille.
struct RobotFactice : jeu::RobotBataille {
  static inline int crees = 0;
  int retours = 0;
  const Principal* dernier = nullptr;
  RobotFactice() { ++crees; }
  void combat_revenu(const Principal& p) override {
    ++retours;
    dernier = &p;
  }
};

TEST(Principal, VueAvecAutotestLanceLesVuesSansRobot) {
  Bataille b;
  RobotFactice::crees = 0;
  b.arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotFactice>(); }));
  Principal* p = b.ouvrir({"--vue", "--autotest"});
  EXPECT_FALSE(p->vision()->actif);
  EXPECT_EQ(RobotFactice::crees, 0);
  EXPECT_EQ(p->trouver("RobotEssai"), nullptr);
  EXPECT_TRUE(p->grace_auto());
}

TEST(Principal, AutotestCreeLeRobotPuisLeReutiliseALaBatailleSuivante) {
  Bataille b;
  RobotFactice::crees = 0;
  b.arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotFactice>(); }));
  Principal* p = b.ouvrir({"--autotest"});
  EXPECT_FALSE(p->grace_auto());
  EXPECT_TRUE(p->vision()->actif);
  ASSERT_EQ(RobotFactice::crees, 1);
  auto* r = dynamic_cast<RobotFactice*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->jeu, p);
  EXPECT_EQ(p->robot().get(), r);
  // Le robot se met en haut de l'arbre, comme il le fait lui-même à son démarrage.
  r->deplacer_vers(&b.arbre.racine());
  const std::uint64_t premier = p->id();
  // « Rejouer » : une nouvelle racine retrouve le même robot et l'en avertit.
  b.arbre.recharger_ecran();
  b.arbre.executer_images(1, 1.0 / 60.0);
  auto* p2 = dynamic_cast<Principal*>(b.arbre.ecran_courant());
  ASSERT_NE(p2, nullptr);
  EXPECT_NE(p2->id(), premier);
  EXPECT_EQ(RobotFactice::crees, 1);
  EXPECT_EQ(r->retours, 1);
  EXPECT_EQ(r->dernier, p2);
  EXPECT_EQ(r->jeu, p2);
  EXPECT_EQ(p2->robot().get(), r);
  EXPECT_EQ(p2->trouver("RobotEssai"), nullptr);
}

TEST(Principal, MesureAccrocheAussiLeRobot) {
  Bataille b;
  b.arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotFactice>(); }));
  Principal* p = b.ouvrir({"--mesure"});
  EXPECT_FALSE(p->grace_auto());
  EXPECT_NE(dynamic_cast<RobotFactice*>(p->trouver("RobotEssai")), nullptr);
}

// La fabrique appartient à l'arbre qui l'a reçue : un autre arbre, même ouvert ensuite dans le même
// processus, n'a pas de robot d'essai.
TEST(Principal, LaFabriqueDuRobotResteASonArbre) {
  RobotFactice::crees = 0;
  {
    Bataille a;
    a.arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotFactice>(); }));
    EXPECT_NE(a.ouvrir({"--autotest"})->trouver("RobotEssai"), nullptr);
  }
  ASSERT_EQ(RobotFactice::crees, 1);
  Bataille b;
  Principal* p = b.ouvrir({"--autotest"});
  EXPECT_FALSE(p->config().fabrique_robot);
  EXPECT_EQ(p->trouver("RobotEssai"), nullptr);
  EXPECT_EQ(RobotFactice::crees, 1);
}

}  // namespace
