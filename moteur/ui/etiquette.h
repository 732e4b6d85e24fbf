#pragma once
// Etiquette : texte UTF-8 aligné, avec retour à la ligne, découpe, points de suspension,
// majuscules, contour et interligne. Transparente au pointeur par défaut.
#include <string>
#include <vector>

#include "moteur/ui/controle.h"

namespace moteur {

enum class AlignementTexte : std::uint8_t { gauche, centre, droite };
enum class AlignementVertical : std::uint8_t { haut, centre, bas };

// Outils de texte partagés par les contrôles.
namespace texte_ui {
// Lignes du texte : coupé aux « \n », et aux espaces pour tenir dans `largeur` si `retour`.
std::vector<std::string> couper(const Police& p, const std::string& texte, int taille, float largeur, bool retour,
                                const Police* secours);
// Le texte raccourci avec « … » pour tenir dans `largeur` (inchangé s'il tient).
std::string tronquer(const Police& p, const std::string& texte, int taille, float largeur, const Police* secours);
// Majuscules (lettres accentuées françaises comprises).
std::string majuscules(const std::string& texte);
}  // namespace texte_ui

class Etiquette : public Controle {
 public:
  explicit Etiquette(std::string texte = {}, std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Etiquette"}; }

  void regler_texte(std::string t);
  const std::string& texte() const { return _texte; }
  void regler_alignement(AlignementTexte a);
  AlignementTexte alignement() const { return _alignement; }
  void regler_alignement_vertical(AlignementVertical a);
  void regler_retour_ligne(bool r);
  bool retour_ligne() const { return _retour; }
  // Texte coupé au rectangle (la largeur minimale ne dépend plus du texte).
  void regler_decoupe(bool d);
  // « … » au bout d'une ligne trop longue (la largeur minimale ne dépend plus du texte).
  void regler_points_suspension(bool p);
  void regler_majuscules(bool m);
  // Raccourcis de retouche : couleur du texte, taille et police, contour.
  void regler_couleur(glm::vec4 c) { regler_couleur_perso("texte", c); }
  void regler_taille_police(int t) { regler_taille_police_perso("taille_police", t); }
  void regler_police(std::shared_ptr<Police> p) { regler_police_perso("police", std::move(p)); }
  void regler_contour(int taille, glm::vec4 couleur = {0, 0, 0, 1});
  void regler_interligne(int px) { regler_constante_perso("interligne", px); }

  // Lignes affichées pour la largeur actuelle (après retour et points de suspension).
  std::vector<std::string> lignes() const;
  int nombre_lignes() const { return static_cast<int>(lignes().size()); }
  std::string texte_affiche() const;

 protected:
  glm::vec2 taille_min_contenu() const override;
  void dessiner(Canevas& c) override;
  bool decoupe_propre() const override { return _decoupe; }
  void apres_redimension() override;

 private:
  std::vector<std::string> lignes_pour(float largeur) const;
  void changer();

  std::string _texte;
  AlignementTexte _alignement = AlignementTexte::gauche;
  AlignementVertical _alignement_v = AlignementVertical::haut;
  bool _retour = false, _decoupe = false, _suspension = false, _majuscules = false;
  float _largeur_disposee = -1.0f;
};

}  // namespace moteur
