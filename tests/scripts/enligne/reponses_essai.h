#pragma once
// Ce que les essais des lecteurs du serveur partagent : une réponse bonne faite d'un corps, une liste de n fois
// le même élément, et la table des corps retouchés qu'un lecteur doit refuser en nommant le champ.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/donnees/json.h"
#include "scripts/enligne/reseau.h"

namespace essais_enligne {

inline jeu::ReponseServeur bonne(moteur::Json corps) {
  jeu::ReponseServeur r;
  r.ok = true;
  r.code = 200;
  r.d = std::move(corps);
  return r;
}

inline moteur::Json liste_de(std::size_t n, const moteur::Json& e) {
  moteur::Json l = moteur::Json::array();
  for (std::size_t i = 0; i < n; ++i) l.push_back(e);
  return l;
}

struct Refus {
  const char* quoi;
  std::function<void(moteur::Json&)> retoucher;
  const char* dans_la_raison;  // le champ nommé par la raison
};

// Chaque corps retouché est refusé, et la raison nomme le champ ; le corps bon passe ; ni un objet, ni rien :
// refusé aussi.
template <class Lire>
void verifier_refus(const char* sorte, const moteur::Json& bonne, const std::vector<Refus>& refus, Lire lire) {
  using moteur::Json;
  std::string raison;
  ASSERT_TRUE(lire(bonne, raison)) << sorte << " : " << raison;
  EXPECT_TRUE(raison.empty()) << sorte;
  for (const Refus& r : refus) {
    Json d = bonne;
    r.retoucher(d);
    raison.clear();
    EXPECT_FALSE(lire(d, raison)) << sorte << " : " << r.quoi;
    EXPECT_NE(raison.find(r.dans_la_raison), std::string::npos) << sorte << " : " << r.quoi << " → " << raison;
  }
  for (const Json& pas_objet : {Json::array(), Json("ok"), Json(nullptr), Json(3)}) {
    raison.clear();
    EXPECT_FALSE(lire(pas_objet, raison)) << sorte << " : " << pas_objet.dump();
    EXPECT_FALSE(raison.empty());
  }
}

}  // namespace essais_enligne
