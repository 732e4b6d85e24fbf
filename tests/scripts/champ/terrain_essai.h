#pragma once
// Outils communs des essais du champ de bataille.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "scripts/champ/terrain.h"

namespace essai {

using jeu::Terrain;

// La petite carte, construite une fois pour les essais qui ne la modifient pas.
inline const Terrain& petit_terrain() {
  static std::unique_ptr<Terrain> t = [] {
    auto p = std::make_unique<Terrain>();
    p->construire();
    return p;
  }();
  return *t;
}

// Une carte neuve (petite ou grande) pour un essai qui la modifie.
struct CarteNeuve {
  std::unique_ptr<Terrain> t;
  explicit CarteNeuve(bool grand = false) {
    t = std::make_unique<Terrain>(jeu::EchelleCarte::de(grand));
    t->construire();
  }
  Terrain* operator->() { return t.get(); }
  Terrain& operator*() { return *t; }
};

// Une carte rendue plate à 10 m, sans bois, maisons, talus ni sentiers, grilles refaites : les essais y
// peignent exactement ce qu'ils veulent montrer. Navigation toute libre sauf l'anneau du bord.
struct CartePlate : CarteNeuve {
  explicit CartePlate(bool grand = false) : CarteNeuve(grand) {
    std::fill(t->hauteurs.begin(), t->hauteurs.end(), 10.0f);
    t->bois.clear();
    t->maisons.clear();
    t->talus.clear();
    t->sentiers.clear();
    refaire();
  }
  // Refait les grilles à partir des listes et des hauteurs (la navigation suit).
  void refaire() {
    t->occ.clear();
    t->_construire_grilles();
    t->_construire_navigation();
  }
};

// Suite d'essais sur une carte plate construite une fois pour toute la suite (une par suite dérivée).
template <class Suite>
struct SurCartePlate : ::testing::Test {
  static inline CartePlate* plate = nullptr;
  static void SetUpTestSuite() { plate = new CartePlate(); }
  static void TearDownTestSuite() {
    delete plate;
    plate = nullptr;
  }
  static Terrain& t() { return **plate; }
};

// Centre de la cellule de navigation (i, j) à la hauteur y.
inline glm::vec3 centre(const Terrain& t, int i, int j, float y = 0.0f) {
  glm::vec3 c = t.cellule_vers_monde({i, j});
  c.y = y;
  return c;
}

// Empreinte FNV-1a des octets d'une suite de valeurs.
struct Empreinte {
  std::uint64_t h = 1469598103934665603ull;
  void octets(const void* p, std::size_t n) {
    const auto* o = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ o[i]) * 1099511628211ull;
  }
  template <class T>
  void suite(const std::vector<T>& v) {
    octets(v.data(), v.size() * sizeof(T));
  }
};

// Empreinte de tout ce que construit la génération : hauteurs, listes, grilles, navigation.
inline std::uint64_t empreinte(const Terrain& t) {
  Empreinte e;
  e.suite(t.hauteurs);
  e.suite(t.bois);
  for (const auto& m : t.maisons) {
    const float v[] = {m.centre.x, m.centre.y, m.angle, m.taille.x, m.taille.y, m.haut, m.mur.r, m.toit.g};
    e.octets(v, sizeof v);
  }
  for (const auto& ta : t.talus) e.octets(&ta, sizeof ta);
  for (const auto& s : t.sentiers) e.suite(s);
  e.suite(t.occ);
  e.suite(t.maison_h);
  e.suite(t.talus_pres);
  e.suite(t.relief_rel);
  e.suite(t.g_h);
  e.suite(t.g_obst);
  e.suite(t.g_bois);
  for (const auto& b : t.bloques) e.suite(b);
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < t.NAV_N * t.NAV_N; ++k) {
      const float w = t.navs[g].poids({k % t.NAV_N, k / t.NAV_N});
      e.octets(&w, sizeof w);
    }
  const float p[] = {t.pont.centre.x, t.pont.centre.y, t.pont.dir.x, t.pont.dir.y, t.pont.demi_long};
  e.octets(p, sizeof p);
  return e.h;
}

// Une unité vue par le terrain.
inline jeu::ProfilSol unite(glm::vec3 pos, bool infanterie = false, int genre = Terrain::CHENILLES) {
  jeu::ProfilSol u;
  u.infanterie = infanterie;
  u.genre_nav = genre;
  u.position = pos;
  return u;
}

}  // namespace essai
