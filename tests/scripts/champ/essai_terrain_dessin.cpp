// Dessin du champ de bataille, sans affichage : matériaux et leurs paramètres, texture de détail,
// sol en morceaux, bordure, eau, décor, arbres et talus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

#include "moteur/base/arguments.h"
#include "moteur/scene/scene.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain_dessin.h"
#include "terrain_essai.h"

namespace {

using jeu::Terrain;

// Une carte construite avec son dessin branché.
struct CarteDessinee {
  std::unique_ptr<Terrain> t;
  explicit CarteDessinee(bool grand = false, bool sans_talus = false) {
    t = std::make_unique<Terrain>(jeu::EchelleCarte::de(grand));
    jeu::brancher_dessin(*t);
    if (sans_talus) {
      // Les talus sont retirés juste avant le dessin (les grilles restent celles de la carte).
      auto dessin = t->etape_dessin;
      t->etape_dessin = [dessin](Terrain& x) {
        x.talus.clear();
        dessin(x);
      };
    }
    t->construire();
  }
};

const moteur::ValeurParametre& param(const jeu::MateriauSurface& m, const char* nom) {
  const auto* v = m->parametre(nom);
  EXPECT_NE(v, nullptr) << nom;
  static const moteur::ValeurParametre vide = false;
  return v ? *v : vide;
}

TEST(TerrainDessin, MateriauxDansLOrdreAvecLeursParametres) {
  // Sans dessin branché (sans affichage), le terrain n'a ni matériau ni composant dessiné.
  const Terrain& nu = essai::petit_terrain();
  EXPECT_TRUE(nu.materiaux.empty());
  EXPECT_EQ(nu.mat_terrain, nullptr);
  EXPECT_EQ(nu.trouver("Sol"), nullptr);
  EXPECT_EQ(nu.trouver("Decor"), nullptr);

  CarteDessinee c;
  const auto& m = c.t->materiaux;
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0], c.t->mat_terrain);
  EXPECT_EQ(m[1], c.t->mat_eau);
  EXPECT_EQ(m[2], c.t->mat_decor);
  // Chaque composant porte le matériau de son rang : le sol et la bordure celui du sol, le décor et
  // les talus celui du décor, les arbres le vent des arbres, les haies le vent des haies.
  auto materiau = [&](const char* nom) -> moteur::MateriauPartage {
    moteur::Noeud* n = c.t->trouver(nom);
    if (n && !n->enfants().empty()) n = n->enfants().front().get();  // sol et bordure : un de leurs morceaux
    if (auto* i = dynamic_cast<moteur::InstanceMaillage*>(n)) return i->materiau;
    if (auto* i = dynamic_cast<moteur::InstanceMulti*>(n)) return i->materiau;
    return nullptr;
  };
  const std::vector<std::pair<const char*, int>> rangs = {{"Sol", 0}, {"Bordure", 0}, {"Eau", 1}, {"Decor", 2},
                                                          {"Talus", 2}, {"Arbres0", 3}, {"Arbres1", 3}, {"Haies", 4}};
  for (const auto& [nom, rang] : rangs) EXPECT_EQ(materiau(nom), m[rang]) << nom;
  EXPECT_EQ(m[0]->programme(), "terrain");
  EXPECT_EQ(m[1]->programme(), "eau");
  for (int i = 2; i < 5; ++i) EXPECT_EQ(m[i]->programme(), "decor");
  for (const auto& x : m) {
    EXPECT_FLOAT_EQ(std::get<float>(param(x, "demi_carte")), 750.0f);
    // Brouillard, vision et marques existent dès le départ, neutres.
    EXPECT_FALSE(std::get<bool>(param(x, "brouillard_actif")));
    EXPECT_EQ(std::get<std::vector<glm::vec4>>(param(x, "vision")).size(), 32u);
    EXPECT_EQ(std::get<std::vector<glm::vec4>>(param(x, "marques")).size(), 40u);
    EXPECT_EQ(std::get<std::vector<glm::vec4>>(param(x, "marques_couleur")).size(), 40u);
    EXPECT_EQ(std::get<int>(param(x, "nb_marques")), 0);
    EXPECT_NE(std::get<moteur::ImagePartagee>(param(x, "vue_relief")), nullptr);
  }
  const auto& sol = c.t->mat_terrain;
  EXPECT_EQ(std::get<int>(param(sol, "nb_bois")), static_cast<int>(c.t->bois.size()));
  const auto& bois = std::get<std::vector<glm::vec4>>(param(sol, "bois"));
  ASSERT_EQ(bois.size(), c.t->bois.size());
  EXPECT_EQ(bois[0], glm::vec4(c.t->bois[0], 0.0f));
  EXPECT_EQ(std::get<glm::vec3>(param(sol, "village")), glm::vec3(c.t->village_centre, 120.0f));
  EXPECT_EQ(std::get<glm::vec2>(param(sol, "parcelle")), glm::vec2(140.0f, 90.0f));
  EXPECT_FALSE(std::get<bool>(param(sol, "calque_actif")));
  EXPECT_EQ(std::get<int>(param(c.t->mat_eau, "nb_gues")), 2);
  const auto& gues = std::get<std::vector<glm::vec4>>(param(c.t->mat_eau, "gues"));
  ASSERT_EQ(gues.size(), 2u);
  EXPECT_EQ(gues[1], glm::vec4(c.t->gues[1].centre, c.t->gues[1].demi, 0.0f));
  EXPECT_TRUE(std::get<bool>(param(c.t->mat_decor, "avec_marques")));
  EXPECT_TRUE(std::get<bool>(param(m[3], "vent")));
  EXPECT_TRUE(std::get<bool>(param(m[4], "vent")));
  // Les composants nommés sous le terrain.
  for (const char* nom : {"Sol", "Bordure", "Eau", "Decor", "Arbres0", "Arbres1", "Talus", "Haies"})
    EXPECT_NE(c.t->trouver(nom), nullptr) << nom;
}

TEST(TerrainDessin, StyleDuSolSelonOptionsEtReglage) {
  const std::vector<std::pair<std::vector<std::string>, int>> cas = {
      {{}, 1}, {{"--terrain-origine"}, 0}, {{"--terrain-realiste"}, 1}, {{"--terrain-origine", "--terrain-realiste"}, 0}};
  for (const auto& [options, attendu] : cas) {
    moteur::Arguments::definir(options);
    Terrain t;  // le matériau du sol seul suffit : pas besoin de construire la carte
    t.hauteurs.assign(static_cast<std::size_t>(t.RES + 1) * (t.RES + 1), 0.0f);
    t._construire_sol();
    EXPECT_EQ(std::get<int>(*t.mat_terrain->parametre("style_sol")), attendu) << options.size();
  }
  moteur::Arguments::definir(std::vector<std::string>{});
}

TEST(TerrainDessin, TextureDeDetailTransparenteHorsSentiersTalusEtGues) {
  CarteDessinee c;
  // La texture telle que le sol la reçoit.
  const moteur::Image& img = *std::get<moteur::ImagePartagee>(param(c.t->mat_terrain, "detail"));
  ASSERT_EQ(img.largeur(), 512);
  ASSERT_EQ(img.canaux(), 4);
  int marques = 0, rouges = 0, verts = 0, bleus = 0;
  for (int j = 0; j < 512; ++j)
    for (int i = 0; i < 512; ++i) {
      const std::uint8_t* p = img.pixel(i, j);
      const double x = -750.0 + (i + 0.5) * 1500.0 / 512, z = -750.0 + (j + 0.5) * 1500.0 / 512;
      const auto f = c.t->drapeaux(x, z);
      const bool marque = f & (Terrain::F_SENTIER | Terrain::F_TALUS | Terrain::F_GUE);
      if (!marque) {
        ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << i << " " << j;
        continue;
      }
      ++marques;
      EXPECT_EQ(p[3], 255);
      EXPECT_EQ(p[2] == 255, (f & Terrain::F_GUE) != 0);
      rouges += p[0] > 200;
      verts += p[1] > 200;
      bleus += p[2] > 0;
    }
  EXPECT_GT(marques, 1000);
  EXPECT_GT(rouges, 100);
  EXPECT_GT(verts, 20);
  EXPECT_GT(bleus, 20);
}

TEST(TerrainDessin, SolEntierEtEnMorceauxSurLaMemeGrille) {
  CarteDessinee c;
  const moteur::Maillage& sol = *c.t->sol;
  const int n = c.t->RES + 1;
  ASSERT_EQ(sol.positions.size(), static_cast<std::size_t>(n * n));
  EXPECT_EQ(sol.indices.size(), static_cast<std::size_t>(c.t->RES * c.t->RES * 6));
  // Le carré (i, j) est coupé selon la diagonale b–c : (a, b, c) et (b, d, c).
  const std::uint32_t a = 5 * n + 7;
  EXPECT_EQ(std::vector<std::uint32_t>(sol.indices.begin() + (5 * c.t->RES + 7) * 6,
                                       sol.indices.begin() + (5 * c.t->RES + 7) * 6 + 6),
            (std::vector<std::uint32_t>{a, a + 1, a + n, a + 1, a + n + 1, a + n}));
  EXPECT_EQ(sol.positions[a], glm::vec3(-750.0f + 7 * 5.0f, c.t->hauteurs[a], -750.0f + 5 * 5.0f));
  // Normale : (h gauche − h droite, 2·PAS, h bas − h haut), et au bord la hauteur du sommet lui-même.
  const auto& h = c.t->hauteurs;
  EXPECT_LT(glm::distance(sol.normales[a], glm::normalize(glm::vec3(h[a - 1] - h[a + 1], 10.0f, h[a - n] - h[a + n]))), 1e-6f);
  EXPECT_LT(glm::distance(sol.normales[0], glm::normalize(glm::vec3(h[0] - h[1], 10.0f, h[0] - h[n]))), 1e-6f);
  // Le dessin en morceaux : un niveau visible par morceau, le plus fin près de l'oeil.
  auto* morcele = c.t->trouver_type<jeu::SolMorcele>("Sol");
  ASSERT_NE(morcele, nullptr);
  const int cote = c.t->RES / jeu::SolMorcele::COTE;
  ASSERT_EQ(morcele->morceaux.size(), static_cast<std::size_t>(cote * cote));
  morcele->choisir_niveaux({-500.0f, 100.0f, -40.0f});
  int fins = 0, grossiers = 0;
  for (const auto& m : morcele->morceaux) {
    // Dessiné par l'un de ses niveaux, ou par son groupe quand tout le groupe est au plus grossier.
    int visibles = m.groupe >= 0 && morcele->groupes[static_cast<std::size_t>(m.groupe)].dessin->visible();
    for (auto* i : m.niveaux) visibles += i->visible();
    EXPECT_EQ(visibles, 1);
    fins += m.niveau == 0;
    grossiers += m.niveau == 2;
  }
  EXPECT_GT(fins, 0);
  EXPECT_GT(grossiers, fins);
  // Chaque niveau reprend exactement les points de la grille (hauteurs comprises).
  const auto& m0 = *morcele->morceaux[17].niveaux[2]->maillage;
  for (std::size_t k = 0; k < 36; ++k) {
    const glm::vec3& p = m0.positions[k];
    const int i = static_cast<int>(std::lround((p.x + 750.0f) / 5.0f)), j = static_cast<int>(std::lround((p.z + 750.0f) / 5.0f));
    EXPECT_EQ(p.y, h[j * n + i]);
  }
  // Tous les niveaux d'un morceau couvrent le même carré au sol : un niveau grossier plus court
  // laisserait une fente le long du voisin, par où l'on verrait les jupes ou le ciel.
  for (const auto& m : morcele->morceaux) {
    const moteur::Bornes b0 = m.niveaux[0]->maillage->bornes();
    for (auto* i : m.niveaux) {
      const moteur::Bornes b = i->maillage->bornes();
      EXPECT_EQ(glm::vec2(b.min.x, b.min.z), glm::vec2(b0.min.x, b0.min.z));
      EXPECT_EQ(glm::vec2(b.max.x, b.max.z), glm::vec2(b0.max.x, b0.max.z));
    }
  }
  const moteur::Bornes premier = morcele->morceaux.front().niveaux[2]->maillage->bornes();
  const moteur::Bornes dernier = morcele->morceaux.back().niveaux[2]->maillage->bornes();
  EXPECT_EQ(glm::vec2(premier.min.x, premier.min.z), glm::vec2(-750.0f));
  EXPECT_EQ(glm::vec2(dernier.max.x, dernier.max.z), glm::vec2(750.0f));
}

TEST(TerrainDessin, BordureJusquAuLoinSansLeCarreInterieur) {
  for (bool grand : {false, true}) {
    CarteDessinee c(grand);
    const double lim = grand ? 10000.0 : 1500.0, p = grand ? 100.0 : 20.0, interieur = c.t->DEMI - 10.0;
    moteur::Bornes tout;
    std::size_t triangles = 0;
    std::size_t grossieres = 0;
    const auto& enfants = c.t->trouver("Bordure")->enfants();
    for (auto it = enfants.begin(); it != enfants.end(); ++it) {
      const auto& e = *it;
      if (e->nom() == "Horizon") continue;  // l'anneau lointain, vu plus bas
      const auto* tuile = static_cast<moteur::InstanceMaillage*>(e.get());
      const auto& m = *tuile->maillage;
      if (e->nom().rfind("Loin", 0) == 0) {  // les noms de frères sont numérotés : « Loin », « Loin2 »…
        // Le niveau grossier d'une tuile hors de la carte : il suit sa tuile fine, avec la
        // même boîte et une plage de distance qui commence où finit la sienne.
        ++grossieres;
        ASSERT_NE(it, enfants.begin());
        const auto* fine = static_cast<moteur::InstanceMaillage*>(std::prev(it)->get());
        EXPECT_EQ(fine->maillage->bornes().min, m.bornes().min);
        EXPECT_EQ(fine->maillage->bornes().max, m.bornes().max);
        EXPECT_GT(fine->distance_max, 0.0f);
        EXPECT_EQ(tuile->distance_min, fine->distance_max);
        // Tout entière hors de la carte : rien de grossier ne passe au-dessus du sol de la carte.
        const moteur::Bornes& b = m.bornes();
        const float D = static_cast<float>(c.t->DEMI) - 1e-3f;
        EXPECT_TRUE(b.max.x <= -D || b.min.x >= D || b.max.z <= -D || b.min.z >= D);
        EXPECT_LT(m.indices.size(), fine->maillage->indices.size() / 4);
        // Ses sommets du dessus sont ceux de la tuile fine, sur la grille de 5 pas (500 m, 100 m sur la
        // petite carte) ; les autres, au pied d'une jupe.
        for (std::uint32_t i : m.indices) {
          const glm::vec3& v = m.positions[i];
          if (std::abs(v.y - (c.t->_h_brute(v.x, v.z) - 0.4)) < 1e-3) {
            EXPECT_NEAR(std::remainder(v.x, 5.0 * p), 0.0, 1e-3);
            EXPECT_NEAR(std::remainder(v.z, 5.0 * p), 0.0, 1e-3);
          } else EXPECT_LT(v.y, c.t->_h_brute(v.x, v.z) - 0.4);
        }
        continue;
      }
      tout.etendre(m.bornes());
      triangles += m.indices.size() / 3;
      for (std::size_t k = 0; k < m.indices.size(); k += 3) {
        // Aucun triangle entièrement dans le carré intérieur ; tous à 0,4 m sous le relief brut.
        float xmax = 0, zmax = 0;
        for (int q = 0; q < 3; ++q) {
          const glm::vec3& v = m.positions[m.indices[k + q]];
          xmax = std::max(xmax, std::abs(v.x));
          zmax = std::max(zmax, std::abs(v.z));
        }
        ASSERT_GT(std::max(xmax, zmax), interieur - 1e-3);
      }
      const glm::vec3& v = m.positions[m.indices[0]];
      EXPECT_NEAR(v.y, c.t->_h_brute(v.x, v.z) - 0.4, 1e-3);
    }
    EXPECT_FLOAT_EQ(tout.min.x, -lim);
    EXPECT_FLOAT_EQ(tout.max.z, lim);
    const int n = static_cast<int>(2 * lim / p);
    // Carrés dans ±intérieur : ceux qui tombent entièrement dedans sont sautés.
    int dedans = 0;
    for (int i = 0; i < n; ++i) dedans += (-lim + i * p >= -interieur && -lim + (i + 1) * p <= interieur);
    EXPECT_EQ(triangles, static_cast<std::size_t>(2 * (n * n - dedans * dedans))) << grand;
    // Les tuiles tout entières hors de la carte (toutes, sauf celles qui en bordent le pourtour) ont leur
    // niveau grossier, sur les deux cartes.
    EXPECT_EQ(grossieres, grand ? 48u : 20u);
    // Au-delà, l'anneau à grandes mailles va jusqu'à la portée de la caméra, 1,5 m sous le relief brut,
    // et passe sous la dernière maille de la bordure (pas de vide entre les deux).
    const auto* anneau = c.t->trouver("Bordure")->trouver_type<moteur::InstanceMaillage>("Horizon");
    ASSERT_NE(anneau, nullptr);
    const moteur::Maillage& h = *anneau->maillage;
    const float ext = grand ? 25000.0f : 4000.0f;
    EXPECT_FLOAT_EQ(h.bornes().min.x, -ext);
    EXPECT_FLOAT_EQ(h.bornes().max.z, ext);
    float plus_proche = ext;
    for (const glm::vec3& v : h.positions) {
      EXPECT_NEAR(v.y, c.t->_h_brute(v.x, v.z) - 1.5, 1e-3);
      plus_proche = std::min(plus_proche, std::max(std::abs(v.x), std::abs(v.z)));
    }
    EXPECT_LT(plus_proche, lim - 1.0) << grand;
    EXPECT_FALSE(anneau->projette_ombre);
  }
}

TEST(TerrainDessin, EauEntreLesRivesAuDelaDesBords) {
  CarteDessinee c;
  const auto& m = *c.t->trouver_type<moteur::InstanceMaillage>("Eau")->maillage;
  EXPECT_FLOAT_EQ(m.bornes().min.z, -1450.0f);
  EXPECT_GE(m.bornes().max.z, 1450.0f);
  for (const glm::vec3& p : m.positions) {
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_NEAR(std::abs(p.x - c.t->riviere_x(p.z)), c.t->LIT_RIVIERE + 14.0, 1e-2);
  }
  // Faces vers le haut.
  const glm::vec3 a = m.positions[m.indices[0]], b = m.positions[m.indices[1]], d = m.positions[m.indices[2]];
  EXPECT_GT(glm::cross(d - a, b - a).y, 0.0f);
}

TEST(TerrainDessin, DecorEgliseArbresReproductiblesEtCarteSansTalus) {
  CarteDessinee c;
  const auto& decor = *c.t->trouver_type<moteur::InstanceMaillage>("Decor")->maillage;
  EXPECT_FALSE(decor.indices.empty());
  EXPECT_LT(decor.positions.size(), decor.indices.size());  // sommets identiques partagés
  // L'église (la maison à clocher, 7 m de côté) : une flèche au lieu du toit, une seule fenêtre sur
  // chacun de ses deux côtés à fenêtres. On lit ses sommets dans son repère (x le long de son angle).
  const jeu::Maison& eglise = c.t->maisons.back();
  ASSERT_TRUE(eglise.clocher);
  ASSERT_EQ(eglise.taille, glm::vec2(7.0f, 7.0f));
  const float L = eglise.taille.x, W = eglise.taille.y, h = eglise.haut;
  const glm::vec3 o(eglise.centre.x, c.t->hauteur_sol(eglise.centre.x, eglise.centre.y) - 1.0f, eglise.centre.y);
  const glm::vec3 ax(std::cos(eglise.angle), 0.0f, std::sin(eglise.angle)), az(-ax.z, 0.0f, ax.x);
  std::vector<glm::vec3> locaux;
  for (const glm::vec3& q : decor.positions) {
    const glm::vec3 p(glm::dot(q - o, ax), q.y - o.y, glm::dot(q - o, az));
    if (std::abs(p.x) < L / 2 + 1.0f && std::abs(p.z) < W / 2 + 1.0f) locaux.push_back(p);
  }
  float sommet = -1e9f;
  int debords = 0;
  std::set<std::tuple<float, float, float>> fenetres[2];  // coins extérieurs, côté -z puis +z
  for (const glm::vec3& p : locaux) {
    sommet = std::max(sommet, p.y);
    // Un toit déborderait des murs de 0,4 m et 0,3 m ; seules les fenêtres sortent, de 8 cm.
    debords += std::abs(p.x) > L / 2 + 0.01f || std::abs(p.z) > W / 2 + 0.09f;
    if (std::abs(p.z) > W / 2 + 0.01f) fenetres[p.z > 0].insert({p.x, p.y, p.z});
  }
  EXPECT_EQ(debords, 0);
  // La flèche monte à h + 6 m (un toit s'arrêterait à h + 4,2 m) et finit en pointe étroite.
  EXPECT_NEAR(sommet, h + 6.0f, 0.01f);
  for (const glm::vec3& p : locaux)
    if (p.y > h + 5.99f) {
      EXPECT_LE(std::abs(p.x), 0.01f * L + 0.01f);
      EXPECT_LE(std::abs(p.z), 0.35f * W + 0.01f);
    }
  // Une fenêtre par côté : les quatre coins extérieurs d'une seule boîte, à 2 m du bout du mur.
  for (const auto& cote : fenetres) {
    ASSERT_EQ(cote.size(), 4u);
    for (const auto& [x, y, z] : cote) EXPECT_NEAR(std::abs(x - (-L / 2 + 2.0f)), 0.6f, 0.01f);
  }
  auto* a0 = c.t->trouver_type<moteur::InstanceMulti>("Arbres0");
  auto* a1 = c.t->trouver_type<moteur::InstanceMulti>("Arbres1");
  ASSERT_TRUE(a0 && a1);
  EXPECT_GT(a0->multi->nombre(), 100u);
  EXPECT_GT(a1->multi->nombre(), 100u);
  EXPECT_TRUE(a0->projette_ombre);
  EXPECT_FALSE(c.t->trouver_type<moteur::InstanceMulti>("Haies")->projette_ombre);
  // Les mêmes graines donnent les mêmes arbres et buissons.
  CarteDessinee c2;
  for (const char* nom : {"Arbres0", "Arbres1", "Haies"}) {
    const auto& x = *c.t->trouver_type<moteur::InstanceMulti>(nom)->multi;
    const auto& y = *c2.t->trouver_type<moteur::InstanceMulti>(nom)->multi;
    EXPECT_EQ(x.transformations(), y.transformations()) << nom;
    EXPECT_EQ(x.couleurs(), y.couleurs()) << nom;
  }
  // Sans talus : ni « Talus », ni « Haies », ni matériau de vent des haies.
  CarteDessinee sans(false, true);
  EXPECT_EQ(sans.t->trouver("Talus"), nullptr);
  EXPECT_EQ(sans.t->trouver("Haies"), nullptr);
  ASSERT_EQ(sans.t->materiaux.size(), 4u);
  EXPECT_EQ(sans.t->materiaux.back(), sans.t->trouver_type<moteur::InstanceMulti>("Arbres0")->materiau);
}

TEST(TerrainDessin, TalusEnCarresQuiSEffacentAvecLesHaies) {
  for (bool grand : {false, true}) {
    CarteDessinee c(grand);
    const moteur::Noeud* talus = c.t->trouver("Talus");
    ASSERT_NE(talus, nullptr);
    // Chaque talus : trois pans par tronçon de 6 m et deux bouts, deux triangles par pan.
    std::size_t attendus = 0;
    for (const jeu::Talus& t : c.t->talus) {
      const float l = glm::length(t.b - t.a);
      if (l > 0.0f) attendus += 6 * std::max(1, static_cast<int>(l / 6.0f)) + 4;
    }
    std::size_t triangles = 0, tuiles = 0;
    const float haies = c.t->trouver_type<moteur::InstanceMulti>("Haies")->distance_max;
    for (const auto& e : talus->enfants()) {
      const auto* i = dynamic_cast<const moteur::InstanceMaillage*>(e.get());
      ASSERT_NE(i, nullptr);
      ++tuiles;
      triangles += i->maillage->nombre_triangles();
      // Un carré ne couvre qu'une part de la carte : hors du champ, il n'est pas dessiné.
      const glm::vec3 taille = i->maillage->bornes().taille();
      EXPECT_LT(std::max(taille.x, taille.z), c.t->TAILLE / 2.0) << grand;
      EXPECT_TRUE(i->projette_ombre);
      EXPECT_FLOAT_EQ(i->distance_max, haies) << grand;
    }
    EXPECT_GT(tuiles, 4u) << grand;
    EXPECT_EQ(triangles, attendus) << grand;
  }
}

TEST(TerrainDessin, JupesDuSolSousChaqueBordAvecUnSommetParSommetDuBord) {
  // Chaque niveau d'un morceau : la grille, plus un sommet sous chaque sommet de ses quatre bords (pas un
  // par tronçon, qui doublait les sommets à calculer), et deux triangles de jupe par tronçon de bord.
  CarteDessinee c;
  auto* sol = c.t->trouver_type<jeu::SolMorcele>("Sol");
  ASSERT_NE(sol, nullptr);
  for (const std::size_t k : {std::size_t{0}, sol->morceaux.size() / 2, sol->morceaux.size() - 1})
    for (int niv = 0; niv < jeu::SolMorcele::NIVEAUX; ++niv) {
      const moteur::Maillage& m = *sol->morceaux[k].niveaux[niv]->maillage;
      const moteur::Bornes b = sol->morceaux[k].niveaux[0]->maillage->bornes();
      // Les sommets ajoutés sont sous ceux du bord : les abscisses et les profondeurs sont celles de la grille,
      // rangée en tête.
      std::set<float> xs, zs;
      for (const glm::vec3& v : m.positions) {
        xs.insert(v.x);
        zs.insert(v.z);
      }
      const std::size_t cx = xs.size(), cz = zs.size();
      ASSERT_GE(cx, 2u);
      ASSERT_EQ(m.positions.size(), cx * cz + 2 * (cx + cz)) << k << " " << niv;
      EXPECT_EQ(m.indices.size(), 6 * (cx - 1) * (cz - 1) + 12 * (cx - 1 + cz - 1)) << k << " " << niv;
      // Chaque sommet ajouté est sous un sommet du bord de la grille, à la même profondeur pour un niveau.
      float prof = -1.0f;
      for (std::size_t i = cx * cz; i < m.positions.size(); ++i) {
        const glm::vec3& v = m.positions[i];
        EXPECT_TRUE(v.x == b.min.x || v.x == b.max.x || v.z == b.min.z || v.z == b.max.z) << i;
        bool dessous = false;
        for (std::size_t g = 0; g < cx * cz && !dessous; ++g)
          if (m.positions[g].x == v.x && m.positions[g].z == v.z) {
            if (prof < 0.0f) prof = m.positions[g].y - v.y;
            dessous = std::abs(m.positions[g].y - v.y - prof) < 1e-3f && prof > 0.5f;
          }
        EXPECT_TRUE(dessous) << k << " " << niv << " " << i;
      }
      // Chaque tronçon du bord porte un triangle qui descend sous lui : aucun bout de bord sans jupe.
      auto bord = [&](std::uint32_t a) {
        const glm::vec3& v = m.positions[a];
        return v.x == b.min.x || v.x == b.max.x || v.z == b.min.z || v.z == b.max.z;
      };
      std::set<std::pair<std::uint32_t, std::uint32_t>> couverts;
      for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        std::uint32_t haut[3], nh = 0;
        bool jupe = false;
        for (int q = 0; q < 3; ++q) {
          const std::uint32_t a = m.indices[t + q];
          if (a >= cx * cz) jupe = true;
          else haut[nh++] = a;
        }
        if (jupe && nh == 2 && bord(haut[0]) && bord(haut[1]))
          couverts.insert(std::minmax(haut[0], haut[1]));
      }
      EXPECT_EQ(couverts.size(), 2 * (cx - 1 + cz - 1)) << k << " " << niv;
    }
}

TEST(TerrainDessin, HaiesEtTalusSEffacentPasseLePixelSurLesDeuxCartes) {
  // La vue rasante du drone porte jusqu'au bout de la carte : sur les deux cartes, les buissons des haies
  // (et leurs talus) cessent d'être dessinés avant l'autre bout, mais pas avant que le plus haut ne tienne
  // plus qu'un pixel et demi de haut dans la caméra de commandement (champ de 50° sur 720 lignes).
  for (bool grand : {false, true}) {
    CarteDessinee c(grand);
    const auto* haies = c.t->trouver_type<moteur::InstanceMulti>("Haies");
    ASSERT_NE(haies, nullptr);
    EXPECT_GT(haies->distance_max, haies->distance_loin) << grand;
    const float pixels_par_radian = 360.0f / std::tan(glm::radians(25.0f));
    EXPECT_LT(haies->distance_max, c.t->TAILLE) << grand;
    float plus_haut = 0.0f;
    for (const glm::mat4& t : haies->multi->transformations())
      plus_haut = std::max(plus_haut, haies->maillage_loin->bornes().transformees(t).taille().y);
    EXPECT_LT(plus_haut / haies->distance_max * pixels_par_radian, 1.5f) << grand;
    // Le carré de talus le plus grand : à la distance où il s'efface, son talus le plus proche de l'oeil
    // (un demi-carré plus près) fait encore moins de deux pixels de haut (crête à 1,9 m).
    float demi = 0.0f;
    for (const auto& e : c.t->trouver("Talus")->enfants()) {
      const auto* i = static_cast<const moteur::InstanceMaillage*>(e.get());
      const glm::vec3 taille = i->maillage->bornes().taille();
      demi = std::max(demi, 0.5f * std::hypot(taille.x, taille.z));
    }
    if (!grand) {
      EXPECT_LT(1.9f / (haies->distance_max - demi) * pixels_par_radian, 2.0f);
    }
  }
}

TEST(TerrainDessin, PasDeHuitAuLoinEtSesGroupesSurLesDeuxCartes) {
  // Oeil au-dessus d'un coin : les morceaux vont de 0 à 14 km (grande carte), de 0 à 2 km (petite).
  for (bool grand : {false, true}) {
    CarteDessinee c(grand);
    auto* sol = c.t->trouver_type<jeu::SolMorcele>("Sol");
    ASSERT_NE(sol, nullptr);
    const float D = static_cast<float>(c.t->DEMI);
    const glm::vec3 oeil(-D, 100.0f, -D);
    sol->choisir_niveaux(oeil);
    std::array<int, jeu::SolMorcele::NIVEAUX> par_niveau{};
    float loin_pas_4 = 0.0f, pres_pas_8 = 1e9f;
    for (const auto& m : sol->morceaux) {
      ++par_niveau[m.niveau];
      // Le pas de 8 couvre le même carré que les autres, avec les mêmes coins.
      const moteur::Bornes b0 = m.niveaux[0]->maillage->bornes(), b3 = m.niveaux[3]->maillage->bornes();
      EXPECT_EQ(glm::vec4(b3.min.x, b3.min.z, b3.max.x, b3.max.z), glm::vec4(b0.min.x, b0.min.z, b0.max.x, b0.max.z));
      const float d = glm::distance(oeil, m.centre) - m.rayon;
      if (m.niveau == 2) loin_pas_4 = std::max(loin_pas_4, d);
      if (m.niveau == 3) pres_pas_8 = std::min(pres_pas_8, d);
    }
    EXPECT_GT(par_niveau[0], 0) << grand;
    EXPECT_GT(par_niveau[2], 0) << grand;
    EXPECT_GT(par_niveau[3], 0) << grand << " : au loin, le pas de 8";
    EXPECT_LT(loin_pas_4, pres_pas_8) << grand;
    if (grand) {
      EXPECT_GT(par_niveau[3], par_niveau[2]) << "au-delà de 7 km, le pas de 8";
    }

    // Les groupes : chaque morceau est dans un groupe ; un groupe se dessine (seul) quand tous ses morceaux
    // sont au pas de 8, avec exactement leurs triangles ; chaque morceau est dessiné une fois, par lui-même
    // ou par son groupe.
    int actifs = 0, inactifs = 0;
    for (const auto& g : sol->groupes) {
      bool tous = true;
      std::size_t indices = 0;
      moteur::Bornes b;
      for (int k : g.membres) {
        const auto& m = sol->morceaux[static_cast<std::size_t>(k)];
        tous = tous && m.niveau == 3;
        indices += m.niveaux[3]->maillage->indices.size();
        b.etendre(m.niveaux[3]->maillage->bornes());
      }
      EXPECT_EQ(g.actif, tous);
      EXPECT_EQ(g.dessin->visible(), tous);
      EXPECT_EQ(g.dessin->maillage->indices.size(), indices);
      EXPECT_EQ(g.dessin->maillage->bornes().min, b.min);
      EXPECT_EQ(g.dessin->maillage->bornes().max, b.max);
      (tous ? actifs : inactifs) += 1;
    }
    EXPECT_GT(actifs, 0) << grand;
    EXPECT_GT(inactifs, 0) << grand;
    for (const auto& m : sol->morceaux) {
      ASSERT_GE(m.groupe, 0);
      int dessins = sol->groupes[static_cast<std::size_t>(m.groupe)].dessin->visible();
      for (auto* i : m.niveaux) dessins += i->visible();
      EXPECT_EQ(dessins, 1);
    }
  }
}

TEST(TerrainDessin, EchelleDeDetailDeLaCameraAvanceLesNiveauxDuSol) {
  // Même oeil (une vue basse près du bord ouest) : un facteur plus grand ne rend aucun morceau plus fin,
  // et à 2 le morceau dont l'écart à l'oeil fait la moitié d'un seuil a le niveau qu'il aurait au seuil.
  CarteDessinee c;
  auto* sol = c.t->trouver_type<jeu::SolMorcele>("Sol");
  ASSERT_NE(sol, nullptr);
  const glm::vec3 oeil(-500.0f, 40.0f, 0.0f);
  std::vector<std::vector<int>> niveaux;
  for (float k : {0.5f, 1.0f, 2.0f}) {
    sol->choisir_niveaux(oeil, k);
    std::vector<int> v;
    for (const auto& m : sol->morceaux) v.push_back(m.niveau);
    niveaux.push_back(v);
  }
  int plus_grossiers = 0;
  for (std::size_t i = 0; i < sol->morceaux.size(); ++i) {
    EXPECT_LE(niveaux[0][i], niveaux[1][i]);
    EXPECT_LE(niveaux[1][i], niveaux[2][i]);
    plus_grossiers += niveaux[2][i] > niveaux[1][i];
    const auto& m = sol->morceaux[i];
    const float ecart = std::max(0.0f, glm::distance(oeil, m.centre) - m.rayon);
    if (ecart > 0.5f * sol->seuils[0] + 1.0f && ecart < sol->seuils[0] - 1.0f) {
      EXPECT_EQ(niveaux[2][i], 1) << i;
    }
  }
  EXPECT_GT(plus_grossiers, 10);
}

TEST(TerrainDessin, ArbresDuBordDeLaRouteGardentLeurTroncAuLoin) {
  // Vus de côté par le drone, les arbres isolés le long de la route restent des arbres au loin (tronc
  // jusqu'au sol, dessus plat) ; ceux des bois, serrés, gardent la pyramide sans tronc. Toutes les
  // versions lointaines ont à peu près la taille de la proche (coins de la pyramide sur les axes, pans de
  // la proche à 0,9 de leur rayon) et comptent bien moins de triangles.
  CarteDessinee c;
  auto* route = c.t->trouver_type<moteur::InstanceMulti>("ArbresRoute");
  ASSERT_NE(route, nullptr);
  EXPECT_GT(route->multi->nombre(), 30u);
  EXPECT_LE(route->multi->nombre(), 70u);
  for (const auto& m : route->multi->transformations())
    EXPECT_LT(std::abs(m[3].z - c.t->route_z(m[3].x)), 17.0);
  for (const char* nom : {"Arbres0", "Arbres1", "ArbresRoute"}) {
    auto* a = c.t->trouver_type<moteur::InstanceMulti>(nom);
    ASSERT_TRUE(a && a->maillage_loin) << nom;
    const moteur::Bornes proche = a->multi->maillage()->bornes(), loin = a->maillage_loin->bornes();
    EXPECT_LE(loin.taille().x, proche.taille().x * 1.15f) << nom;
    EXPECT_LE(loin.taille().z, proche.taille().z * 1.15f) << nom;
    EXPECT_LE(loin.max.y, proche.max.y + 1e-4f) << nom;
    EXPECT_LT(a->maillage_loin->nombre_triangles() * 4, a->multi->maillage()->nombre_triangles()) << nom;
    const bool tronc = loin.min.y < 0.5f;
    EXPECT_EQ(tronc, a == route) << nom;
    EXPECT_TRUE(a->projette_ombre) << nom;
    EXPECT_EQ(a->materiau, c.t->trouver_type<moteur::InstanceMulti>("Arbres1")->materiau) << nom;
  }
}

TEST(TerrainDessin, GrandeCarteArbresPlafonnesSansOmbre) {
  CarteDessinee c(true);
  auto* a0 = c.t->trouver_type<moteur::InstanceMulti>("Arbres0");
  auto* a1 = c.t->trouver_type<moteur::InstanceMulti>("Arbres1");
  EXPECT_LE(a0->multi->nombre() + a1->multi->nombre(), 60000u + 70u);
  EXPECT_FALSE(a0->projette_ombre);
  EXPECT_EQ(std::get<glm::vec2>(*c.t->mat_terrain->parametre("parcelle")), glm::vec2(350.0f, 225.0f));
  EXPECT_FLOAT_EQ(std::get<float>(*c.t->mat_eau->parametre("demi_carte")), 5000.0f);
}

}  // namespace
