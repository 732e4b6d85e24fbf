#pragma once
// Galerie des modèles et des effets : tous les modèles des deux camps en rangées sur un sol uni sous
// le soleil, à l'échelle où les unités les dessinent. Servie aux essais (images PNG) et au banc de
// mesure (images par seconde).
#include <algorithm>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/scene.h"
#include "scripts/combat/unite.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"
#include "tests/scripts/modeles/outils_modeles.h"

namespace essais_modeles {

// L'échelle qu'une unité donne à la racine de son modèle.
inline float echelle_unite(const std::string& type) {
  const jeu::TypeUnite& t = jeu::Unite::TYPES.at(type);
  if (t.structure) return 1.0f;
  const float e = static_cast<float>(jeu::Unite::ECHELLE);
  if (t.aerien) return e * 1.7f;
  if (t.fixe) return e * 1.4f;
  if (t.infanterie) return e * 1.6f;
  return e;
}

struct PieceGalerie {
  std::string type;
  int camp = 0;
  moteur::Noeud3D* socle = nullptr;  // pivot de l'unité : position et échelle
  jeu::ModeleUnite modele;
  moteur::Bornes bornes;             // dans le repère du monde
};

struct Galerie {
  moteur::Noeud3D* racine = nullptr;
  moteur::Camera3D* camera = nullptr;
  moteur::EnvironnementMonde* monde = nullptr;
  jeu::Effets* effets = nullptr;
  std::vector<PieceGalerie> pieces;
  moteur::Bornes tout;

  // Cadre la caméra de trois quarts avant sur des bornes.
  void cadrer(const moteur::Bornes& b, float recul = 1.0f) const {
    const glm::vec3 c = b.centre();
    const float r = std::max(glm::length(b.taille()) * 0.5f, 1.0f);
    const float d = r * 1.9f * recul;
    camera->regler_position(c + glm::normalize(glm::vec3(-0.8f, 0.55f, -1.0f)) * d);
    camera->regarder_vers(c);
  }
  void montrer_seule(const PieceGalerie* p) {
    for (auto& q : pieces) q.socle->regler_visible(p == nullptr || &q == p);
  }
};

inline moteur::MaillagePartage sol_uni(float cote, glm::vec4 couleur) {
  moteur::ConstructeurMaillage st;
  jeu::Geo::_quad_oriente(st, {-cote, 0, -cote}, {cote, 0, -cote}, {cote, 0, cote}, {-cote, 0, cote}, {0, 1, 0},
                          moteur::Couleur(couleur.r, couleur.g, couleur.b, couleur.a));
  return st.finir();
}

// Monte la galerie sous le parent : sol, soleil, ciel, caméra, puis les modèles rangés par camp,
// chaque rangée remplie de gauche à droite jusqu'à `largeur` mètres.
inline Galerie construire_galerie(moteur::Noeud& parent, float largeur = 150.0f) {
  Galerie g;
  g.racine = parent.creer<moteur::Noeud3D>("Galerie");
  g.monde = g.racine->creer<moteur::EnvironnementMonde>();
  auto& env = *g.monde->environnement;
  env.energie_ambiante = 0.55f;
  env.tonalite_filmique = true;
  env.brouillard = true;
  env.densite_brouillard = 0.0008f;
  env.lueur = true;
  env.intensite_lueur = 0.5f;
  env.seuil_lueur = 1.2f;
  auto* soleil = g.racine->creer<moteur::LumiereSoleil>("Soleil");
  soleil->regler_rotation({glm::radians(-48.0f), glm::radians(-30.0f), 0});
  soleil->energie = 1.8f;
  soleil->couleur = {1.0f, 0.96f, 0.88f};
  soleil->ombres = true;
  soleil->distance_ombre = 120.0f;
  auto* sol = g.racine->creer<moteur::InstanceMaillage>(sol_uni(600.0f, {0.38f, 0.43f, 0.3f, 1.0f}), nullptr, "Sol");
  sol->projette_ombre = false;
  g.camera = g.racine->creer<moteur::Camera3D>("Camera");
  g.camera->fov = 55.0f;
  g.camera->regler_courante();
  g.effets = g.racine->creer<jeu::Effets>();

  std::vector<std::string> types;
  for (const auto& [cle, t] : jeu::Unite::TYPES) types.push_back(cle);
  float z = 0.0f;
  for (int camp : {jeu::Unite::ARVEL, jeu::Unite::KOSTRAVA}) {
    float x = 0.0f, profondeur = 0.0f;
    for (const std::string& type : types) {
      PieceGalerie p;
      p.type = type;
      p.camp = camp;
      p.modele = jeu::Modeles::construire(type, camp);
      const float e = echelle_unite(type);
      p.socle = g.racine->creer<moteur::Noeud3D>("Socle_" + type + "_" + std::to_string(camp));
      p.socle->regler_echelle(glm::vec3(e));
      // Les deux camps se font face : le joueur regarde vers +x comme au déploiement.
      p.socle->regler_rotation_y(camp == 0 ? -1.5707963f : 1.5707963f);
      p.socle->ajouter(std::move(p.modele.possede));
      moteur::Bornes b = bornes(*p.modele.racine);  // socle à l'origine : repère de l'unité
      const glm::vec3 t = b.taille();
      if (x > 0 && x + t.x > largeur) {
        x = 0;
        z += profondeur + 6.0f;
        profondeur = 0;
      }
      const float hauteur = jeu::Unite::TYPES.at(type).aerien ? 8.0f : 0.0f;
      p.socle->regler_position({x - b.min.x, hauteur, z - b.min.z});
      x += t.x + 5.0f;
      profondeur = std::max(profondeur, t.z);
      p.bornes = bornes(*p.modele.racine);
      g.tout.etendre(p.bornes);
      g.pieces.push_back(std::move(p));
    }
    z += profondeur + 18.0f;
  }
  return g;
}

}  // namespace essais_modeles
