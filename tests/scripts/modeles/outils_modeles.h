#pragma once
// Outils des essais de modèles : parcours des maillages d'un arbre, triangles et bornes.
#include <functional>
#include <string>
#include <vector>

#include "moteur/scene/scene.h"
#include "scripts/modeles/modeles.h"

namespace essais_modeles {

inline void parcourir(const moteur::Noeud& n, const std::function<void(const moteur::Noeud&)>& f) {
  f(n);
  for (const auto& e : n.enfants()) parcourir(*e, f);
}

inline std::vector<const moteur::InstanceMaillage*> maillages(const moteur::Noeud& racine) {
  std::vector<const moteur::InstanceMaillage*> v;
  parcourir(racine, [&](const moteur::Noeud& n) {
    if (auto* m = dynamic_cast<const moteur::InstanceMaillage*>(&n)) v.push_back(m);
  });
  return v;
}

inline std::size_t triangles(const moteur::Noeud& racine) {
  std::size_t t = 0;
  for (auto* m : maillages(racine)) t += m->maillage->nombre_triangles();
  return t;
}

// Bornes de tous les maillages dans le repère du parent de la racine.
inline moteur::Bornes bornes(const moteur::Noeud3D& racine) {
  moteur::Bornes b;
  for (auto* m : maillages(racine)) b.etendre(m->maillage->bornes().transformees(m->matrice_globale()));
  return b;
}

inline glm::vec3 position(const moteur::Noeud3D& n) { return glm::vec3(n.matrice_globale()[3]); }

inline bool contient(const moteur::Noeud& n, std::string_view nom) {
  bool trouve = false;
  parcourir(n, [&](const moteur::Noeud& x) { trouve = trouve || x.nom() == nom; });
  return trouve;
}

}  // namespace essais_modeles
