// Champ de ligne de vue et calque de couvert : suivi des observateurs, balayages sur une grille
// synthétique (bois, crête, bord de carte), budgets par image en échantillons, calque sur
// le vrai terrain (menaces, textes, cellules transparentes, abri des maisons, cadence).
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/base/horloges.h"
#include "moteur/scene/materiau.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"
#include "champ_bataille_essai.h"

namespace {

using jeu::ChampVue;
using jeu::Terrain;
using jeu::Unite;

class ChampVueEssai : public essai::SuiteBatailleVision {
 protected:
  void SetUp() override {
    b->vider();
    jeu::AccesEssai(b->p).temps() = 0.0;
    cv().budget = ChampVue::BUDGET_ECHANTILLONS;
    cv().budget_calque = ChampVue::BUDGET_CALQUE_ECHANTILLONS;
    if (cv().calque_actif) cv().basculer_calque();
    // Un champ neuf : aucune vue, rien en file.
    for (auto it = cv()._vues.begin(); it != cv()._vues.end(); it = cv()._vues.begin()) cv()._retirer_vue(it->first);
    cv()._file.clear();
    cv()._tache.reset();
  }
  static ChampVue& cv() { return *b->p->champ_vue(); }
  static const jeu::EchelleCarte& carte() { return b->p->champ_vue()->carte; }
  static Terrain& terrain() { return b->terrain(); }
  // Des images jusqu'à ce que le champ soit à jour.
  static void jusqu_a_jour() {
    for (int k = 0; k < 200 && !(cv().a_jour() && cv()._vues.size() == nb_observateurs()); ++k)
      b->arbre.executer_images(1, 1.0 / 60.0);
  }
  static std::size_t nb_observateurs() {
    const std::vector<Unite*> l = jeu::unites_de(b->p->unites());
    return static_cast<std::size_t>(std::count_if(l.begin(), l.end(), [](const Unite* u) { return cv().observe(*u); }));
  }
  static glm::vec2 degage() {
    return b->chercher([](double x, double z) {
      return !terrain().dans_bois(x, z) && !terrain().est_eau(x, z) && !terrain().pres_maison(x, z) &&
             std::abs(x) < 500 && std::abs(z) < 500 && terrain().point_libre({x, 0.0, z}, Terrain::CHENILLES);
    });
  }
};

TEST_F(ChampVueEssai, SuiviDesObservateursSelonLeDeplacementEtLaPortee) {
  const glm::vec2 lieu = degage();
  Unite* u = b->poser("tarkan", 0, lieu);
  b->poser("tarkan", 1, lieu + glm::vec2(50.0f, 0.0f));  // ennemi : jamais observateur
  jusqu_a_jour();
  ASSERT_TRUE(cv().relief_pret);
  ASSERT_EQ(cv()._vues.size(), 1u);
  EXPECT_TRUE(cv().case_vue(u->position()));  // sa propre cellule
  struct Cas {
    const char* nom;
    glm::vec3 deplacement;
    bool observe_change;  // portée changée de plus de 8 m (observation en vigueur : × 1,5)
    bool attendu;
  };
  const Cas cas[] = {
      {"9 m : la vue reste", {9.0f, 0.0f, 0.0f}, false, false},
      {"11 m : nouveau balayage", {11.0f, 0.0f, 0.0f}, false, true},
      {"portée changée", {0.0f, 0.0f, 0.0f}, true, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const glm::vec3 depart = u->position();
    u->regler_position(depart + c.deplacement);
    u->observe = c.observe_change;
    cv()._suivre();
    EXPECT_EQ(!cv()._file.empty(), c.attendu);
    cv()._file.clear();
    u->regler_position(depart);
    u->observe = false;
  }
  // Une portée qui change de 8 m ou moins est ignorée : la vue enregistrée garde son rayon.
  cv()._vues.begin()->second.rayon += 8.0;
  cv()._suivre();
  EXPECT_TRUE(cv()._file.empty());
  cv()._vues.begin()->second.rayon += 0.5;
  cv()._suivre();
  EXPECT_FALSE(cv()._file.empty());
  cv()._file.clear();
  // Un observateur détruit perd sa vue, et ses cellules quittent le champ.
  u->vivant = false;
  b->arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(cv()._vues.empty());
  EXPECT_FALSE(cv().case_vue(u->position()));
  EXPECT_TRUE(std::all_of(cv()._octets.begin(), cv()._octets.end(), [](std::uint8_t o) { return o == 0; }));
}

TEST_F(ChampVueEssai, TextureDuChampEnvoyeeAuxMateriauxDuSol) {
  auto mat = std::make_shared<moteur::MateriauProgramme>("terrain");
  terrain().materiaux.push_back(mat);
  const glm::vec2 lieu = degage();
  Unite* u = b->poser("furet", 0, lieu);
  jusqu_a_jour();
  b->arbre.executer_images(10, 1.0 / 60.0);  // l'envoi attend jusqu'à 0,15 s
  ASSERT_EQ(cv().vue_relief->largeur(), carte().G_N);
  const int c = cv().cellule(u->position().x, u->position().z);
  EXPECT_EQ(cv().vue_relief->pixels()[c], 255);
  EXPECT_EQ(cv().vue_relief->pixels(), cv()._octets);
  // La texture lissée : à chaque coin, la moyenne arrondie des quatre cellules qui s'y touchent (bords
  // répétés) ; autour de l'observateur, des coins vus, d'autres non et au moins un à mi-chemin.
  const int n = carte().G_N, m = n + 1;
  ASSERT_EQ(cv().vue_lisse->largeur(), m);
  ASSERT_EQ(cv().vue_lisse->hauteur(), m);
  const auto& o = cv()._octets;
  auto cellule = [&](int i, int j) { return static_cast<int>(o[std::clamp(j, 0, n - 1) * n + std::clamp(i, 0, n - 1)]); };
  bool partiel = false;
  for (int j : {0, 1, n / 2, n - 1, n})
    for (int i = 0; i < m; ++i) {
      const int attendu = (cellule(i - 1, j - 1) + cellule(i, j - 1) + cellule(i - 1, j) + cellule(i, j) + 2) / 4;
      ASSERT_EQ(cv().vue_lisse->pixels()[j * m + i], attendu) << i << "," << j;
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const int v = cv().vue_lisse->pixels()[j * m + i];
      partiel = partiel || (v > 0 && v < 255);
    }
  EXPECT_TRUE(partiel);
  EXPECT_TRUE(std::get<bool>(*mat->parametre("relief_actif")));  // remis par la vision à chaque image
  // Un matériau ajouté après le démarrage reçoit la même texture.
  EXPECT_EQ(std::get<moteur::ImagePartagee>(*mat->parametre("vue_relief")), cv().vue_relief);
  EXPECT_EQ(std::get<moteur::ImagePartagee>(*mat->parametre("vue_lisse")), cv().vue_lisse);
  terrain().materiaux.pop_back();
}

TEST_F(ChampVueEssai, UnObservateurOuUneUniteDuCalqueQuiTombeEntreDeuxTranches) {
  ChampVue& c = cv();
  const glm::vec2 lieu = degage();
  Unite* a = b->poser("tarkan", 0, lieu);
  jusqu_a_jour();
  ASSERT_TRUE(c.relief_pret);
  // 1200 échantillons par image (2500 pour le calque) : un balayage de furet (540 m) tient sur
  // plusieurs images, un calque aussi.
  c.budget = 1200;
  c.budget_calque = 2500;
  Unite* f = b->poser("furet", 0, lieu + glm::vec2(0.0f, 200.0f));
  c._suivre();
  c._etape_champ(1.0 / 30.0);
  ASSERT_TRUE(c.balayage_en_cours());
  EXPECT_EQ(c._tache->u.get(), f);
  f->vivant = false;  // détruit pendant son balayage : le résultat est jeté
  for (int k = 0; k < 100 && c.balayage_en_cours(); ++k) {
    c._suivre();
    c._etape_champ(1.0 / 30.0);
  }
  EXPECT_FALSE(c.balayage_en_cours());
  EXPECT_EQ(c._vues.count(f->id()), 0u);
  EXPECT_EQ(c._vues.count(a->id()), 1u);
  // Le calque d'une unité qui meurt pendant sa préparation : rien n'est dessiné, le calque montré reste.
  jeu::AccesEssai(b->p).selection() = {a};
  c.basculer_calque();
  for (int k = 0; k < 200 && c.calque_maj == 0; ++k) c._etape_calque(1.0 / 30.0);
  ASSERT_EQ(c.calque_maj, 1);
  const std::vector<std::uint8_t> montre = c._cq_img->pixels();
  a->regler_position(a->position() + glm::vec3(60.0f, 0.0f, 0.0f));
  c._cq_t = 99.0;
  for (int k = 0; k < 20 && !c._cq_prep; ++k) c._etape_calque(1.0 / 30.0);
  ASSERT_TRUE(c._cq_prep.has_value());
  a->vivant = false;
  for (int k = 0; k < 200 && c._cq_prep; ++k) c._etape_calque(1.0 / 30.0);
  EXPECT_FALSE(c._cq_prep.has_value());
  EXPECT_EQ(c.calque_maj, 1);
  EXPECT_EQ(c._cq_img->pixels(), montre);
  c.basculer_calque();
}

// Balayages sur une grille synthétique : sol plat, avec ce que chaque cas y met.
class BalayageSynthetique : public essai::SuiteBatailleVision {
 protected:
  void SetUp() override {
    Terrain& t = *b->p->terrain();
    std::fill(t.g_h.begin(), t.g_h.end(), 0.0f);
    std::fill(t.g_obst.begin(), t.g_obst.end(), 0.0f);
    std::fill(t.g_bois.begin(), t.g_bois.end(), 0);
  }
  void TearDown() override { b->p->champ_vue()->carte = b->p->config().carte; }
  static jeu::EchelleCarte& carte() { return b->p->champ_vue()->carte; }
  // Cellules vues le long de +x depuis (0, 0) : un seul rayon étroit.
  static std::vector<int> vues_le_long_de_x(double portee) {
    ChampVue& cv = *b->p->champ_vue();
    jeu::BalayageVue t = cv._commencer({0.0f, 3.0f, 0.0f}, portee, 2.0, -0.001, 0.001, true);
    EXPECT_TRUE(cv._avancer(t, std::numeric_limits<std::int64_t>::max()));
    std::vector<int> i;
    for (int c : t.res) i.push_back(c % carte().G_N);
    std::sort(i.begin(), i.end());
    return i;
  }
};

TEST_F(BalayageSynthetique, LesBoisCachentUneFoisTraversesSur40m) {
  struct Cas {
    double pas;    // pas de la grille de vision
    int cachee;    // premier échantillon de bois dont la cellule suivante est cachée
  };
  // Petite carte : pas d'échantillon 10,2 m, le quatrième échantillon de bois dépasse 40 m ; grande
  // carte : 68 m, dès le premier.
  for (const Cas& c : {Cas{12.0, 4}, Cas{80.0, 1}}) {
    SCOPED_TRACE(c.pas);
    carte().G_PAS = c.pas;
    carte().DEMI = c.pas * carte().G_N / 2.0;
    Terrain& t = *b->p->terrain();
    std::fill(t.g_bois.begin(), t.g_bois.end(), 0);
    const int N = carte().G_N, debut = N / 2 + 5;  // bois à partir de la cinquième cellule à l'est
    for (int j = 0; j < N; ++j)
      for (int i = debut; i < N; ++i) t.g_bois[j * N + i] = 1;
    const double pas = 0.85 * c.pas;
    const std::vector<int> vues = vues_le_long_de_x(40.0 * pas);
    // Le premier échantillon qui tombe dans le bois, puis le c.cachee-ième : sa cellule est encore vue,
    // la suivante non.
    int s0 = 1;
    while (static_cast<int>((s0 * pas + carte().DEMI) / c.pas) < debut) ++s0;
    const int derniere = static_cast<int>(((s0 + c.cachee - 1) * pas + carte().DEMI) / c.pas);
    const int suivante = static_cast<int>(((s0 + c.cachee) * pas + carte().DEMI) / c.pas);
    ASSERT_NE(derniere, suivante);
    EXPECT_TRUE(std::count(vues.begin(), vues.end(), derniere));
    EXPECT_EQ(vues.back(), derniere);
    EXPECT_FALSE(std::count(vues.begin(), vues.end(), suivante));
  }
}

TEST_F(BalayageSynthetique, DerriereUneCreteEtAuBordDeLaCarte) {
  Terrain& t = *b->p->terrain();
  const int N = carte().G_N, crete = N / 2 + 10;
  for (int j = 0; j < N; ++j) t.g_h[j * N + crete] = 15.0f;
  const std::vector<int> vues = vues_le_long_de_x(700.0);
  EXPECT_TRUE(std::count(vues.begin(), vues.end(), crete));      // la crête elle-même
  EXPECT_FALSE(std::count(vues.begin(), vues.end(), crete + 1));  // juste derrière
  EXPECT_EQ(vues.front(), N / 2);  // la cellule de l'observateur
  // Sans crête, le rayon va jusqu'au bord et s'y arrête (portée au-delà de la carte).
  std::fill(t.g_h.begin(), t.g_h.end(), 0.0f);
  const std::vector<int> toutes = vues_le_long_de_x(2000.0);
  EXPECT_EQ(toutes.back(), N - 1);
  EXPECT_EQ(static_cast<int>(toutes.size()), N - N / 2);
}

// Budgets : comptés en échantillons de rayon, les mêmes sur toute machine.
TEST_F(ChampVueEssai, AucuneImageNeDepasseSonBudgetUneFoisLeChampFait) {
  ChampVue& c = cv();
  const glm::vec2 lieu = degage();
  for (int k = 0; k < 12; ++k) b->poser(k % 2 ? "furet" : "tarkan", 0, lieu + glm::vec2(25.0f * k, 15.0f * (k % 3)));
  b->poser("tarkan", 1, lieu + glm::vec2(250.0f, 200.0f));
  // Marge : la fin de tranche n'est vue qu'après chaque 8e rayon, au plus 8 rayons de trop.
  const double pas = 0.85 * carte().G_PAS;
  const std::int64_t rayon_max = static_cast<std::int64_t>(470.0 * 1.5 * 1.25 / pas) + 1;
  const std::int64_t marge = 8 * rayon_max;
  // Les balayages du calque portent jusqu'à 1600 m + 1,42 × 420 m.
  const std::int64_t marge_calque = 8 * (static_cast<std::int64_t>((1600.0 + 1.42 * 420.0) / pas) + 1);
  int images_champ = 0, images_calque = 0;
  jeu::AccesEssai(b->p).selection() = {b->p->unites().front()};
  c.basculer_calque();
  for (int k = 0; k < 400; ++k) {
    const bool pret = c.relief_pret;
    c._suivre();
    std::int64_t avant = c.mesures.echantillons;
    c._etape_champ(1.0 / 30.0);
    const std::int64_t champ = c.mesures.echantillons - avant;
    avant = c.mesures.echantillons;
    c._etape_calque(1.0 / 30.0);
    const std::int64_t calque = c.mesures.echantillons - avant;
    if (pret) {
      EXPECT_LE(champ, ChampVue::BUDGET_ECHANTILLONS + marge) << "image " << k;
      EXPECT_LE(calque, ChampVue::BUDGET_CALQUE_ECHANTILLONS + marge_calque) << "image " << k;
    } else {
      EXPECT_LE(champ, ChampVue::BUDGET_ECHANTILLONS + ChampVue::SUPPLEMENT_DEPART_ECHANTILLONS + marge);
    }
    images_champ += champ > 0;
    images_calque += calque > 0;
    // Les observateurs bougent : le champ a toujours du travail.
    for (Unite* u : jeu::unites_de(b->p->unites()))
      if (u->camp == 0) u->regler_position(u->position() + glm::vec3(0.6f, 0.0f, 0.0f));
  }
  EXPECT_TRUE(c.relief_pret);
  EXPECT_GT(images_champ, 50);
  EXPECT_GE(c.calque_maj, 2);
  EXPECT_GT(images_calque, 2);
  c.basculer_calque();
}

// ---------------------------------------------------------------- calque

// Des images jusqu'au prochain calque terminé (au plus 5 s de jeu).
int attendre_calque(essai::BatailleVision& b, ChampVue& c) {
  const int avant = c.calque_maj;
  for (int k = 0; k < 300 && c.calque_maj == avant; ++k) b.arbre.executer_images(1, 1.0 / 60.0);
  return c.calque_maj - avant;
}

TEST_F(ChampVueEssai, MenacesEtTexteDuCalque) {
  const glm::vec2 lieu = degage();
  Unite* char_ = b->poser("tarkan", 0, lieu);
  jeu::AccesEssai(b->p).selection() = {char_};
  cv().basculer_calque();
  EXPECT_TRUE(cv().calque_actif);
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  EXPECT_EQ(cv().calque_texte, "aucun ennemi repéré : face à la base ennemie");
  // Trois menaces de repli, à 650 m vers la base ennemie et tournées de ±0,45 rad.
  const std::vector<jeu::MenaceCalque> repli = cv().menaces(*char_);
  ASSERT_EQ(repli.size(), 3u);
  const glm::vec3 base = b->p->logistique()->camp(1).base_pos;
  const double axe = std::atan2(base.z - lieu.y, base.x - lieu.x);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(repli[k].nom, "");
    const glm::vec3 o = repli[k].o;
    if (std::abs(o.x) < carte().DEMI - 10.5 && std::abs(o.z) < carte().DEMI - 10.5) {
      EXPECT_NEAR(glm::distance(glm::vec2(o.x, o.z), lieu), 650.0, 0.1);
      EXPECT_NEAR(moteur::envelopper_angle(std::atan2(o.z - lieu.y, o.x - lieu.x) - axe), 0.45 * (k - 1), 1e-3);
    }
    EXPECT_NEAR(o.y, terrain().hauteur_sol(o.x, o.z) + 3.0, 1e-3);
  }
  const auto total = [] { return cv().calque_stats.vert + cv().calque_stats.vert_clair + cv().calque_stats.rouge; };
  EXPECT_GT(total(), 1000);
  // Un, puis deux ennemis vus : le texte suit le nombre.
  Unite* e1 = b->poser("tarkan", 1, lieu + glm::vec2(260.0f, 60.0f));
  e1->revele_jusqu[0] = 1e9;  // vu du joueur quoi qu'il arrive
  cv()._cq_t = 99.0;
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  EXPECT_EQ(cv().calque_texte, "face à 1 ennemi repéré");
  Unite* e2 = b->poser("combattants", 1, lieu + glm::vec2(-200.0f, 240.0f));
  e2->revele_jusqu[0] = 1e9;
  cv()._cq_t = 99.0;
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  EXPECT_EQ(cv().calque_texte, "face à 2 ennemis repérés");
  EXPECT_GT(cv().calque_stats.rouge, 0);
  EXPECT_GT(cv().calque_stats.vert, 0);
  // La cellule de l'ennemi le plus proche, vue de lui, est exposée.
  EXPECT_EQ(cv().couleur_calque(e1->position() + glm::vec3(-15.0f, 0.0f, 0.0f)), "rouge");
  // Hors du disque (au-delà de 420 m) : transparent.
  EXPECT_EQ(cv().couleur_calque(char_->position() + glm::vec3(0.0f, 0.0f, 430.0f)), "");
  EXPECT_EQ(total(), cv().calque_stats.vert + cv().calque_stats.vert_clair + cv().calque_stats.rouge);
}

TEST_F(ChampVueEssai, CellulesBloqueesOuEnEauTransparentes) {
  // Un char près de la rivière : l'eau et les maisons ne sont pas colorées.
  const glm::vec2 pres_eau = b->chercher([](double x, double z) {
    return std::abs(terrain().dist_riviere(x, z) - 80.0) < 5.0 && terrain().point_libre({x, 0.0, z}, Terrain::CHENILLES) &&
           std::abs(z) < 300;
  });
  Unite* u = b->poser("tarkan", 0, pres_eau);
  jeu::AccesEssai(b->p).selection() = {u};
  cv().basculer_calque();
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  int eau = 0, bloquees = 0;
  const int N = carte().G_N;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = -carte().DEMI + (i + 0.5) * carte().G_PAS, z = -carte().DEMI + (j + 0.5) * carte().G_PAS;
      if (glm::distance(glm::vec2(x, z), u->pos2d()) > 400.0) continue;
      const glm::vec3 q(x, 0.0, z);
      const bool e = terrain().est_eau(x, z), bl = !terrain().point_libre(q, u->genre_nav);
      if (!e && !bl) continue;
      eau += e;
      bloquees += bl;
      EXPECT_EQ(cv().couleur_calque(q), "") << x << " " << z;
      EXPECT_EQ(cv()._cq_img->pixels()[(j * N + i) * 4 + 3], 0);
    }
  EXPECT_GT(eau, 10);
  EXPECT_GT(bloquees, 10);
}

TEST_F(ChampVueEssai, InfanteriePresDesMaisonsAbriteUnVehiculeNon) {
  // Un point libre près d'une maison du village, exposé à un ennemi vu dégagé.
  Terrain& t = terrain();
  const glm::vec2 v = t.village_centre;
  for (const char* type : {"combattants", "tarkan"}) {
    SCOPED_TRACE(type);
    b->vider();
    if (cv().calque_actif) cv().basculer_calque();
    Unite* u = b->poser(type, 0, v + glm::vec2(-40.0f, 0.0f));
    Unite* e = b->poser("tarkan", 1, v + glm::vec2(-250.0f, 0.0f));
    e->revele_jusqu[0] = 1e9;
    jeu::AccesEssai(b->p).selection() = {u};
    cv().basculer_calque();
    ASSERT_EQ(attendre_calque(*b, cv()), 1);
    int pres = 0, rouges_pres = 0;
    const int N = carte().G_N;
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        const double x = -carte().DEMI + (i + 0.5) * carte().G_PAS, z = -carte().DEMI + (j + 0.5) * carte().G_PAS;
        if (!t.pres_maison(x, z) || glm::distance(glm::vec2(x, z), u->pos2d()) > 370.0) continue;
        const std::string c = cv().couleur_calque({x, 0.0, z});
        if (c.empty()) continue;
        ++pres;
        rouges_pres += c == "rouge";
      }
    ASSERT_GT(pres, 5);
    if (std::string(type) == "combattants") {
      EXPECT_EQ(rouges_pres, 0);
    } else {
      EXPECT_GT(rouges_pres, 0);
    }
  }
}

TEST_F(ChampVueEssai, CadenceDuCalqueEtDroneSeul) {
  const glm::vec2 lieu = degage();
  Unite* u = b->poser("tarkan", 0, lieu);
  Unite* autre = b->poser("furet", 0, lieu + glm::vec2(0.0f, 120.0f));
  Unite* drone = b->poser("grive", 0, lieu);
  jeu::AccesEssai(b->p).selection() = {u};
  cv().basculer_calque();
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  // La même unité bouge de 60 m juste après : le nouveau calque part à la première vérification
  // (toutes les 0,5 s) qui suit les 3 s.
  u->regler_position(u->position() + glm::vec3(60.0f, 0.0f, 0.0f));
  double ecoule = -1.0;
  for (int k = 0; k < 400 && ecoule < 0.0; ++k) {
    const double avant = cv()._cq_t;
    b->arbre.executer_images(1, 1.0 / 60.0);
    if (cv()._cq_t < avant) ecoule = avant;  // une préparation vient de repartir de 0
  }
  EXPECT_GE(ecoule, ChampVue::CALQUE_PERIODE);
  EXPECT_LE(ecoule, ChampVue::CALQUE_PERIODE + 0.5 + 2.0 / 60.0);
  // Ce calque peut s'étaler sur plusieurs images (machine chargée) : il finit avant la suite.
  for (int k = 0; k < 300 && cv()._cq_prep; ++k) b->arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_FALSE(cv()._cq_prep.has_value());
  // Une nouvelle unité choisie : son calque vient à la vérification suivante.
  jeu::AccesEssai(b->p).selection() = {autre};
  ASSERT_EQ(attendre_calque(*b, cv()), 1);
  EXPECT_EQ(cv().calque_unite.get(), autre);
  // Seul un drone choisi : le calque disparaît en 0,5 s au plus.
  auto* sol = terrain().mat_terrain.get();
  jeu::AccesEssai(b->p).selection() = {drone};
  b->arbre.executer_images(8, 1.0 / 60.0);  // 0,27 s de jeu ; la vérification tombe toutes les 0,5 s
  b->arbre.executer_images(8, 1.0 / 60.0);
  EXPECT_EQ(cv().calque_texte, "Choisissez une unité au sol");
  EXPECT_FALSE(cv().calque_unite.valide());
  if (sol) {
    EXPECT_FALSE(std::get<bool>(*sol->parametre("calque_actif")));
  }
  // Éteint puis rallumé avec un calque connu : il se remontre (ici rien à montrer).
  cv().basculer_calque();
  EXPECT_FALSE(cv().calque_actif);
}

}  // namespace
