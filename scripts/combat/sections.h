#pragma once
// Sections, pelotons et groupes de spécialité, leurs chefs et leurs missions.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Une section (infanterie), un peloton (chars lourds) ou un groupe de spécialité.
struct Section {
  int camp = 0;
  std::string genre;       // "section", "peloton", "groupe"
  std::string nom;
  std::string specialite;  // clé de spécialité de compagnie
  // Liens : une unité détruite et libérée se lit vide.
  std::vector<moteur::Lien<Unite>> membres;
  moteur::Lien<Unite> chef;
  std::string mission;     // "" sans mission
  glm::vec3 but{0.0f};
  moteur::Lien<Unite> cible;
  std::string etat;
  bool contact = false;
  moteur::Lien<Unite> veilleur;  // robot humanoïde qui accompagne la section
};

class Sections : public ComposantBataille {
 public:
  Sections();

  // Missions et leurs libellés, dans l'ordre des boutons.
  static const std::vector<std::pair<std::string, std::string>> NOMS_MISSIONS;

  std::vector<std::shared_ptr<Section>> liste;

  // La section dont les membres vivants sont exactement la sélection (au moins deux), sinon rien.
  static std::shared_ptr<Section> est_section_entiere(const std::vector<Unite*>& selection);
  // Ébauches : les missions et leur fin arrivent avec les sections.
  virtual void mission(const std::shared_ptr<Section>& s, const std::string& cle, std::optional<glm::vec3> point,
                       Unite* cible) {}
  virtual void annuler(const std::vector<Unite*>& unites) {}

  // Regroupe les unités données en sections, puis en spécialités de compagnie.
  void former(const std::vector<Unite*>& unites);
  void former_compagnie(const std::vector<Unite*>& unites);
  // Une unité détruite ou retirée (succession du chef) ; ébauche : la succession arrive avec les sections.
  virtual void unite_perdue(Unite& u) {}
};

}  // namespace jeu
