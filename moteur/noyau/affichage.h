#pragma once
// Affichage : ce que la partie affichage fournit à l'arbre (événements réels et dessin) et la seule
// porte du jeu vers la fenêtre (titre, taille de rendu forcée, échelle du contenu). Sans affichage,
// l'arbre répond par un AffichageNul : le jeu règle sa fenêtre de la même façon, sans rien lier du rendu.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "moteur/entree/evenements.h"

namespace moteur {

class Arbre;

// « LxH » en deux nombres entiers ≥ 1 ; rien sinon (« 0x0 », « -5x10 », « 12x », « 3x4x5 »).
std::optional<glm::ivec2> analyser_taille_rendu(std::string_view texte);

// Au-delà, une image forcée coûte des gigaoctets pour rien (8K au plus, par côté).
inline constexpr int TAILLE_RENDU_MAX = 7680;
// La valeur de « --rendu » : mal formée, elle est nommée dans un avertissement et ignorée ; plus grande
// que `limite` sur un côté, elle y est ramenée en gardant ses proportions, avec un avertissement.
// « avertir » à faux : les mêmes règles, en silence (l'option déjà lue et signalée ailleurs).
std::optional<glm::ivec2> taille_rendu_option(std::string_view texte, int limite = TAILLE_RENDU_MAX,
                                              bool avertir = true);
// Une taille d'image ramenée à `limite` par côté en gardant ses proportions ; quand elle l'est et que
// `pourquoi` est donné, un avertissement le dit (« pourquoi » suit « dépasse N par côté »).
glm::ivec2 borner_taille_rendu(glm::ivec2 t, int limite, const char* pourquoi);

class Affichage {
 public:
  virtual ~Affichage() = default;
  // Ajoute à la file les événements de la plateforme, dans l'ordre.
  virtual void sonder(std::vector<Evenement>& file) = 0;
  // Dessine l'arbre ; rend true si une image a été produite.
  virtual bool dessiner(Arbre& arbre) = 0;

  virtual void regler_titre(const std::string& titre) = 0;
  virtual const std::string& titre() const = 0;
  // Image dessinée à cette taille puis étirée à la fenêtre (nul, ou une taille < 1 : celle de la fenêtre).
  virtual void regler_rendu_force(std::optional<glm::ivec2> taille) = 0;
  virtual std::optional<glm::ivec2> rendu_force() const = 0;
  // Échelle du contenu (interface), 1 par défaut ; une valeur ≤ 0 revient à 1.
  virtual float echelle_contenu() const = 0;
  virtual void regler_echelle_contenu(float e) = 0;

 protected:
  // Une taille forcée < 1 vaut « pas de taille forcée ».
  static std::optional<glm::ivec2> taille_forcee_valide(std::optional<glm::ivec2> t) {
    return t && t->x >= 1 && t->y >= 1 ? t : std::nullopt;
  }
};

// Pas d'affichage : ni événement ni image ; les réglages sont gardés tels quels.
class AffichageNul : public Affichage {
 public:
  void sonder(std::vector<Evenement>&) override {}
  bool dessiner(Arbre&) override { return false; }
  void regler_titre(const std::string& titre) override { _titre = titre; }
  const std::string& titre() const override { return _titre; }
  void regler_rendu_force(std::optional<glm::ivec2> taille) override { _rendu_force = taille_forcee_valide(taille); }
  std::optional<glm::ivec2> rendu_force() const override { return _rendu_force; }
  float echelle_contenu() const override { return _echelle_contenu; }
  void regler_echelle_contenu(float e) override { _echelle_contenu = e > 0 ? e : 1.0f; }

 private:
  std::string _titre;
  std::optional<glm::ivec2> _rendu_force;
  float _echelle_contenu = 1.0f;
};

}  // namespace moteur
