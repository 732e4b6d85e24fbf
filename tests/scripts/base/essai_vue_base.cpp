// Vue 3D de la base arrière sans affichage : caméra, rayon au sol, ordre du choix, modèles des
// emplacements, parc des véhicules, placement des étiquettes et des barres de charge.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/entree/evenements.h"
#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/canevas.h"
#include "scripts/commun/theme_jeu.h"
#include "vue_base_essai.h"

namespace {

using essais_base::VueBaseEssai;
using jeu::BaseArriere;
using moteur::Rect2D;

class VueBase : public VueBaseEssai {
 protected:
  glm::vec2 ecran(glm::vec3 p) const { return vue->cam()->projeter(p); }
  void toucher(glm::vec2 p) {
    vue->_appui(true, p);
    vue->_appui(false, p);
  }
  void regarder(glm::vec3 centre, double distance) {
    vue->regarder(centre, distance);
  }
};

TEST_F(VueBase, CameraBorneeEtRayonAuSol) {
  monter();
  ASSERT_TRUE(vue->cam().valide());
  const float t = glm::radians(52.0f);
  const glm::vec3 attendu = glm::vec3(0, 0, -8) + glm::vec3(0, std::sin(t), std::cos(t)) * 400.0f;
  EXPECT_LT(glm::length(vue->cam()->position() - attendu), 1e-3f);
  EXPECT_EQ(vue->cam()->fov, 42.0f);
  for (glm::vec3 p : {glm::vec3(0, 0, -8), glm::vec3(-150, 0, 40), glm::vec3(120, 0, -100)}) {
    const auto sol = vue->sol_sous(ecran(p));
    ASSERT_TRUE(sol.has_value());
    EXPECT_LT(glm::length(*sol - p), 0.05f);
  }
  for (int i = 0; i < 40; ++i) vue->_zoom(0.9);
  EXPECT_DOUBLE_EQ(vue->distance(), 90.0);
  for (int i = 0; i < 40; ++i) vue->_zoom(1.1);
  EXPECT_DOUBLE_EQ(vue->distance(), 950.0);
  // La molette passe par l'entrée non prise.
  auto roue = moteur::Evenement::roulette({640, 360}, {0, 1});
  arbre.injecter(roue);
  arbre.image(0.0);
  EXPECT_NEAR(vue->distance(), 855.0, 1e-9);

  // Glisser : le sol suit le pointeur, le centre s'arrête à 720 m.
  vue->_appui(true, {640, 360});
  vue->_glisse({660, 360}, {20, 0});
  EXPECT_LT(vue->centre().x, 0.0f);
  for (int i = 0; i < 200; ++i) vue->_glisse({900, 600}, {-300, -300});
  EXPECT_FLOAT_EQ(vue->centre().x, 720.0f);
  EXPECT_FLOAT_EQ(vue->centre().z, 720.0f);
  vue->_appui(false, {900, 600});
  EXPECT_TRUE(vue->choisi().empty());  // un glissé ne choisit rien

  // Rayon parallèle au sol : le toucher est ignoré.
  vue->choisir("mine");
  vue->cam()->regler_position({0, 5, 0});
  vue->cam()->regarder_vers({0, 5, -100});
  EXPECT_FALSE(vue->sol_sous({640, 360}).has_value());
  toucher({640, 360});
  EXPECT_EQ(vue->choisi(), "mine");
}

TEST_F(VueBase, ToucherCourtChoisitGlisseLongNon) {
  monter();
  const glm::vec2 p = ecran(BaseArriere::position_emplacement("chimie"));
  vue->_appui(true, p);
  vue->_glisse(p + glm::vec2(10, 10), {10, 10});  // 14,1 px : encore un toucher ? non, 14 px au plus
  vue->_appui(false, p + glm::vec2(10, 10));
  EXPECT_TRUE(vue->choisi().empty());
  vue->_appui(true, p);
  vue->_glisse(p + glm::vec2(9, 10), {9, 10});  // 13,5 px
  vue->_appui(false, p);
  EXPECT_EQ(vue->choisi(), "chimie");
  // Deux doigts : pincement, et aucun choix à la levée.
  vue->choisir("");
  const double d = vue->distance();
  auto pose = [&](int doigt, glm::vec2 q, bool bas) {
    auto e = moteur::Evenement::doigt_pose(doigt, q, bas);
    arbre.injecter(e);
  };
  pose(0, {600, 360}, true);
  pose(1, {700, 360}, true);
  arbre.injecter(moteur::Evenement::doigt_glisse(1, {800, 360}, {100, 0}));
  pose(1, {800, 360}, false);
  pose(0, {600, 360}, false);
  arbre.image(0.0);
  EXPECT_NEAR(vue->distance(), d * 0.5, 1e-6);  // écartés du double : deux fois plus près
  EXPECT_TRUE(vue->choisi().empty());
}

TEST_F(VueBase, OrdreDuChoix) {
  monter([](jeu::Campagne& c) { c.accel = 0.0; });
  const auto filon = C->champ("filon_1");
  const glm::vec3 f3(static_cast<float>(filon.pos.x), 0, static_cast<float>(filon.pos.y));
  regarder(f3, 200);
  C->moissonneuses.clear();
  moiss(7, "rocaille", filon.pos, "recolte");
  moiss(8, "glaneuse", {-112, -3}, "decharge");
  arbre.image(1.0 / 60.0);
  moteur::CaptureJournal journal;
  vue->regler_robot(vue);  // le robot d'essai est là : chaque toucher s'écrit

  // 1. La moissonneuse posée sur le champ, pas le champ.
  toucher(ecran(vue->carte()->position_moiss(C->moissonneuses[0]) + glm::vec3(0, 3, 0)));
  EXPECT_EQ(vue->choix_moiss(), 7);
  EXPECT_TRUE(journal.contient("toucher la carte de la base : sol (")) << journal.texte();
  EXPECT_TRUE(vue->anneau_moiss()->visible());
  // 2. Un champ de sa matière : elle y est envoyée et reste choisie.
  toucher(ecran(f3 + glm::vec3(25, 0, 0)));
  EXPECT_EQ(vue->choix_moiss(), 7);
  ASSERT_FALSE(vue->messages().empty());
  EXPECT_EQ(vue->messages().back().first, "Rocaille 1 envoyée au Filon des Ronces");
  // Un champ d'une autre matière : refus, la sélection ne change pas.
  const auto nappe = C->champ("nappe_4");
  regarder(glm::vec3(static_cast<float>(nappe.pos.x), 0, static_cast<float>(nappe.pos.y)), 200);
  toucher(ecran(glm::vec3(static_cast<float>(nappe.pos.x), 0, static_cast<float>(nappe.pos.y))));
  EXPECT_EQ(vue->choix_moiss(), 7);
  EXPECT_EQ(vue->messages().back().first.rfind("Impossible : ", 0), 0u) << vue->messages().back().first;
  EXPECT_EQ(vue->messages().back().second, BaseArriere::C_REFUS);
  // 3. Rien de choisi : le champ lui-même.
  vue->choisir("");
  toucher(ecran(glm::vec3(static_cast<float>(nappe.pos.x), 0, static_cast<float>(nappe.pos.y))));
  EXPECT_EQ(vue->choix_champ(), "nappe_4");
  EXPECT_EQ(vue->choix_moiss(), -1);
  EXPECT_FALSE(vue->anneau()->visible());
  // 4. Une parcelle, même un site inexploré ; l'anneau se pose dessus.
  regarder({0, 0, -8}, 400);
  toucher(ecran(BaseArriere::position_emplacement("site_4") + glm::vec3(15, 0, -15)));
  EXPECT_EQ(vue->choisi(), "site_4");
  EXPECT_TRUE(vue->choix_champ().empty());
  EXPECT_TRUE(vue->anneau()->visible());
  EXPECT_FLOAT_EQ(vue->anneau()->position().y, 0.3f);
  // 5. Le sol nu ferme la liste du conseiller et vide la sélection.
  vue->basculer_conseiller();  // ouverte (le choix s'efface), puis la parcelle choisie de nouveau
  vue->choisir("site_4");
  ASSERT_TRUE(vue->conseiller_ouvert());
  toucher(ecran({0, 0, 90}));
  EXPECT_TRUE(vue->choisi().empty());
  EXPECT_FALSE(vue->conseiller_ouvert());
  EXPECT_FALSE(vue->anneau()->visible());
  // Une moissonneuse choisie qui disparaît est oubliée par la mise à jour de l'image.
  vue->choisir_moiss(8);
  C->moissonneuses.pop_back();
  arbre.image(1.0 / 60.0);
  EXPECT_EQ(vue->choix_moiss(), -1);
}

TEST_F(VueBase, ModelesReconstruitsSeulementQuandLeurCleChange) {
  monter([](jeu::Campagne& c) { c.accel = 0.0; });
  ASSERT_EQ(vue->noeuds().size(), 19u);
  EXPECT_EQ(vue->noeuds().at("site_1")->nom(), "Batiment_Inexplore");
  EXPECT_EQ(vue->etat_affiche().at("recherche"), "0/false/false");
  EXPECT_EQ(vue->etat_affiche().at("site_1"), "0/false/true");
  const auto avant = vue->noeuds();
  vue->_maj_batiments();
  for (const auto& [cle, n] : avant) EXPECT_TRUE(vue->noeuds().at(cle) == n.get()) << cle;  // rien de refait
  C->chantier.push_back({"recherche", 1, 10, 10});
  C->decouverts.push_back("site_1");
  vue->_maj_batiments();
  EXPECT_EQ(vue->etat_affiche().at("recherche"), "0/true/false");
  EXPECT_FALSE(avant.at("recherche").valide());  // l'ancien modèle est libéré
  EXPECT_EQ(vue->noeuds().at("site_1")->nom(), "Batiment_site_1");
  EXPECT_EQ(vue->noeuds().at("site_1")->position(), BaseArriere::position_emplacement("site_1"));
  EXPECT_TRUE(vue->noeuds().at("mine") == avant.at("mine").get());
}

TEST_F(VueBase, ParcDesVehicules) {
  monter([](jeu::Campagne& c) {
    c.accel = 0.0;
    c.unites.clear();
    for (auto& [cat, places] : c.grille) std::fill(places.begin(), places.end(), 0);
  });
  C->unites.clear();
  for (int i = 0; i < 25; ++i) C->_nouvelle_unite(i % 2 ? "furet" : "grive");
  const int epave = C->unites[3].id;
  C->unites[3].etat = "epave";
  vue->_maj_parking();
  // Réserve (prêtes) puis épaves ; au plus 22 modèles.
  EXPECT_EQ(vue->parking()->nombre_enfants(), 22u);
  EXPECT_NE(vue->parking_cle().find(std::to_string(epave) + "epave,"), std::string::npos);
  EXPECT_EQ(vue->parking_cle().back(), ',');
  std::function<bool(const moteur::Noeud&)> assombri = [&](const moteur::Noeud& n) {
    if (auto* m = dynamic_cast<const moteur::InstanceMaillage*>(&n); m && m->parametre_instance("epave")) return true;
    for (const auto& e : n.enfants())
      if (assombri(*e)) return true;
    return false;
  };
  auto epave_assombrie = [&] { return assombri(*vue->parking()); };
  C->unites.resize(5);
  vue->_maj_parking();
  EXPECT_EQ(vue->parking()->nombre_enfants(), 5u);
  EXPECT_TRUE(epave_assombrie());
  const auto* premier = dynamic_cast<const moteur::Noeud3D*>(vue->parking()->enfant(0));
  EXPECT_LT(glm::length(premier->position() - glm::vec3(-63, 1.6f, 72.5f)), 1e-4f);  // une grive, en l'air
  const std::string cle = vue->parking_cle();
  vue->_maj_parking();
  EXPECT_EQ(vue->parking_cle(), cle);
  C->unites[3].etat = "pret";
  vue->_maj_parking();
  EXPECT_FALSE(epave_assombrie());
}

// --- Étiquettes ---

class EtiquettesBase : public VueBase {
 protected:
  void SetUp() override {
    VueBase::SetUp();
    monter([](jeu::Campagne& c) { c.accel = 0.0; });
    // Projection et mesure de texte fausses : 2 px par mètre, 0,6 × taille par caractère.
    vue->regler_projection_essai([](glm::vec3 p) -> std::optional<glm::vec2> {
      return glm::vec2(640 + 2.5f * p.x, 360 + 2.5f * p.z - p.y);
    });
    vue->regler_largeur_texte([](std::string_view t, int taille) { return 0.6f * taille * static_cast<float>(t.size()); });
  }
  void dessiner() {
    moteur::ListeDessin2D liste;
    moteur::Canevas cv(liste);
    vue->_dessiner_etiquettes(cv);
  }
  void verifier_sans_chevauchement() {
    const glm::vec2 hud = vue->taille_hud();
    for (std::size_t i = 0; i < vue->rects_etiquettes().size(); ++i) {
      const auto& [cle, r] = vue->rects_etiquettes()[i];
      EXPECT_TRUE(BaseArriere::dedans(r, hud)) << cle;
      for (const auto& z : vue->zones_hud()) EXPECT_FALSE(BaseArriere::chevauche(r, z)) << cle;
      for (std::size_t j = i + 1; j < vue->rects_etiquettes().size(); ++j)
        EXPECT_FALSE(BaseArriere::chevauche(r, vue->rects_etiquettes()[j].second))
            << cle << " / " << vue->rects_etiquettes()[j].first;
    }
    for (const auto& [id, r] : vue->rects_barres()) {
      for (const auto& z : vue->zones_hud()) EXPECT_FALSE(BaseArriere::chevauche(r, z)) << id;
      for (const auto& e : vue->rects_etiquettes()) EXPECT_FALSE(BaseArriere::chevauche(r, e.second)) << id;
    }
  }
};

TEST_F(EtiquettesBase, PlaceesSansChevauchementHorsDeLInterface) {
  vue->regler_zones_hud({{{0, 0}, {1280, 60}}, {{0, 650}, {1280, 70}}, {{900, 60}, {380, 300}}});
  vue->choisir("electronique");  // sous le panneau : poussée ailleurs, mais placée la première
  moiss(1, "rocaille", {0, -3}, "retour", 10);
  moiss(2, "naphtine", {150, 20}, "retour", 0);   // vide : barre sombre seule, mais posée
  moiss(3, "glaneuse", {160, -90}, "retour", 5);  // sous le panneau de droite
  arbre.image(0.0);
  dessiner();
  verifier_sans_chevauchement();
  EXPECT_GE(vue->rects_etiquettes().size(), 12u);
  EXPECT_EQ(vue->rects_etiquettes().front().first, "electronique");
  EXPECT_EQ(vue->rects_etiquettes().back().first, "parking");  // la dernière essayée
  std::vector<int> barres;
  for (const auto& [id, r] : vue->rects_barres()) barres.push_back(id);
  EXPECT_NE(std::find(barres.begin(), barres.end(), 2), barres.end());
  EXPECT_EQ(std::find(barres.begin(), barres.end(), 3), barres.end());
  // Un chantier agrandit l'étiquette pour sa barre de progression.
  C->chantier.push_back({"mine", 1, 5, 10});
  dessiner();
  for (const auto& [cle, r] : vue->rects_etiquettes())
    EXPECT_EQ(r.taille.y, vue->taille_police() + 6 + (cle == "mine" ? 5 : 0)) << cle;
  // Un grand panneau ouvert : ni étiquettes ni barres ; les barres gardent la dernière image.
  const auto barres_avant = vue->rects_barres().size();
  vue->regler_grand_panneau_ouvert(true);
  dessiner();
  EXPECT_TRUE(vue->rects_etiquettes().empty());
  EXPECT_EQ(vue->rects_barres().size(), barres_avant);
}

TEST_F(EtiquettesBase, BarreDeChantierPleineSeulementEnTeteDeFile) {
  C->chantier = {{"mine", 1, 5.0, 20.0}, {"usine", 1, 30.0, 30.0}, {"mine", 2, 40.0, 40.0}};
  moteur::ListeDessin2D liste;
  moteur::Canevas cv(liste);
  vue->_dessiner_etiquettes(cv);
  // Les sommets ambrés : un seul remplissage, celui de la mine (le premier ordre), aux trois quarts.
  float x0 = 1e9f, x1 = -1e9f;
  int ambres = 0;
  for (const auto& lot : liste.lots)
    for (const auto& v : lot.sommets)
      if (glm::length(v.couleur - glm::vec4(0.95f, 0.75f, 0.3f, 1.0f)) < 1e-3f) {
        ++ambres;
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
      }
  ASSERT_GT(ambres, 0);
  const auto mine = std::find_if(vue->rects_etiquettes().begin(), vue->rects_etiquettes().end(),
                                 [](const auto& e) { return e.first == "mine"; });
  ASSERT_NE(mine, vue->rects_etiquettes().end());
  EXPECT_NEAR(x0, mine->second.position.x, 1e-3);
  EXPECT_NEAR(x1 - x0, mine->second.taille.x * 0.75f, 1e-3);
}

TEST_F(EtiquettesBase, PrioritesEtPlacesEpuisees) {
  auto metrique = [](std::string_view t, int s) { return 0.6f * s * static_cast<float>(t.size()); };
  std::vector<jeu::CandidatEtiquette> c;
  // Dix étiquettes sur le même point : des huit endroits essayés, cinq seulement ne se recouvrent pas
  // (au centre, dessus, dessous, une largeur à gauche, une à droite).
  for (int i = 0; i < 10; ++i) {
    jeu::CandidatEtiquette e;
    e.cle = "k" + std::to_string(i);
    e.priorite = i == 9 ? 0 : 2;
    e.point = {400, 300};
    e.texte = "Raffinerie";
    c.push_back(e);
  }
  jeu::CandidatEtiquette loin;
  loin.cle = "loin";
  loin.priorite = 4;
  loin.point = {100, 100};
  loin.texte = "Parc des véhicules";
  c.push_back(loin);
  const auto places = BaseArriere::placer_etiquettes(c, 14, {800, 600}, {}, metrique);
  ASSERT_EQ(places.size(), 6u);  // cinq autour du point ; la lointaine, de priorité moindre, est encore essayée
  EXPECT_EQ(c[places[0].candidat].cle, "k9");  // priorité 0 d'abord, à sa place
  const float w = metrique("Raffinerie", 14) + 8;
  EXPECT_FLOAT_EQ(places[0].rect.position.x, 400 - w / 2);
  EXPECT_FLOAT_EQ(places[0].rect.position.y, 300 - 14 - 2);
  EXPECT_EQ(c[places.back().candidat].cle, "loin");
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size(); ++j)
      EXPECT_FALSE(BaseArriere::chevauche(places[i].rect, places[j].rect));
  // Entre priorités égales, la plus haute à l'écran passe d'abord.
  std::vector<jeu::CandidatEtiquette> d(2);
  d[0].cle = "bas";
  d[0].point = {300, 400};
  d[1].cle = "haut";
  d[1].point = {300, 200};
  BaseArriere::placer_etiquettes(d, 14, {800, 600}, {}, metrique);
  EXPECT_EQ(d[0].cle, "haut");
  // Taille de police bornée par la distance de la caméra.
  vue->regarder(vue->centre(), 950);
  EXPECT_EQ(vue->taille_police(), 11);
  vue->regarder(vue->centre(), 90);
  EXPECT_EQ(vue->taille_police(), 17);
  vue->regarder(vue->centre(), 285);
  EXPECT_EQ(vue->taille_police(), 15);
}

TEST_F(EtiquettesBase, PastillesEtPrioritesDesBatiments) {
  C->batiments["fonderie"] = 1;
  C->batiments["raffinerie"] = 1;
  C->etats_vus["fonderie"] = {0.0, "arrêt : pas de minerai"};
  C->etats_vus["raffinerie"] = {1.0, "en marche"};
  const auto cands = vue->candidats_etiquettes();
  auto trouve = [&](const std::string& k) {
    return *std::find_if(cands.begin(), cands.end(), [&](const auto& e) { return e.cle == k; });
  };
  EXPECT_EQ(trouve("fonderie").priorite, 1);
  EXPECT_EQ(trouve("fonderie").pastille, jeu::ThemeJeu::ROUGE);
  EXPECT_EQ(trouve("raffinerie").priorite, 2);
  EXPECT_EQ(trouve("raffinerie").pastille, jeu::ThemeJeu::VERT);
  EXPECT_FALSE(trouve("caserne").a_pastille());
  EXPECT_EQ(trouve("site_1").texte, "Zone à explorer");
  EXPECT_EQ(trouve("site_1").priorite, 3);
  EXPECT_EQ(trouve("usine").texte, "Munitions");
  EXPECT_EQ(trouve("parking").priorite, 4);
  EXPECT_EQ(cands.size(), 20u);
}

}  // namespace
