#pragma once
// L'adversaire : groupes, cibles, réactions, préparation défensive, génie et artillerie.
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Note de l'IA sur un tir d'artillerie demandé.
struct NoteArti {
  std::string genre;
  std::string nom;
  glm::vec3 pos{0.0f};
};

class IAKostrava : public ComposantBataille {
 public:
  IAKostrava();

  int tirs_arti = 0;
  // Ébauches : les réactions arrivent avec l'adversaire.
  virtual void unite_perdue(Unite& u) {}
  virtual void sous_le_feu(Unite& u, const glm::vec3& origine) {}
  std::vector<NoteArti> cibles_arti;
};

}  // namespace jeu
