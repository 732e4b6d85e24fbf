#pragma once
// Matériaux : paramètres en mémoire, sans GL. Un matériau se partage entre noeuds (std::shared_ptr).
// Les couleurs sont en sRGB (0..1) ; le rendu calcule la lumière en linéaire.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/image.h"

namespace moteur {

enum class Melange : std::uint8_t { opaque, alpha, additif };
// Panneau (FacePanneau) : le quad du maillage (plan x, y) fait face à la caméra, avec ou sans l'échelle du noeud.
enum class FacePanneau : std::uint8_t { aucun, face_camera, face_camera_echelle };

// Matériau standard.
class Materiau : public Objet {
 public:
  glm::vec4 albedo{1.0f};           // couleur de base (alpha compris)
  bool couleur_sommets = false;     // la couleur des sommets multiplie l'albédo
  ImagePartagee texture;            // multiplie l'albédo (une image à 1 canal sert d'alpha)
  bool sans_eclairage = false;      // couleur telle quelle, sans lumière ni ombre
  glm::vec3 emission{0.0f};         // sRGB, ajoutée après la lumière
  float energie_emission = 1.0f;
  Melange melange = Melange::opaque;
  bool double_face = false;         // pas d'élimination des faces arrière
  bool sans_test_profondeur = false;
  bool sans_ombre_recue = false;
  FacePanneau panneau = FacePanneau::aucun;
  float rugosite = 1.0f;            // 0 brillant, 1 mat

  virtual ~Materiau() = default;
  virtual bool programmable() const { return false; }
  bool transparent() const { return melange != Melange::opaque; }
};

// Valeur d'un paramètre nommé : booléen, entier, réel, vec2/3/4 (une couleur est un vec4),
// tableau de vec4 (ou de couleurs) de taille fixe dans le programme, texture.
using ValeurParametre = std::variant<bool, int, float, glm::vec2, glm::vec3, glm::vec4, std::vector<glm::vec4>,
                                     ImagePartagee>;
using Parametres = std::map<std::string, ValeurParametre, std::less<>>;

// Matériau programmable : un programme de surface lu dans shaders/<programme>.glsl du dossier de
// données (convention dans docs/rendu.md), avec des paramètres nommés. Les réglages standard
// (mélange, faces, profondeur, albédo…) restent valables.
class MateriauProgramme : public Materiau {
 public:
  explicit MateriauProgramme(std::string programme = {}) : _programme(std::move(programme)) {}
  bool programmable() const override { return true; }
  const std::string& programme() const { return _programme; }

  void regler(std::string_view nom, ValeurParametre v) { _parametres.insert_or_assign(std::string(nom), std::move(v)); }
  // Nul si le paramètre n'a jamais été réglé.
  const ValeurParametre* parametre(std::string_view nom) const;
  const Parametres& parametres() const { return _parametres; }
  void effacer(std::string_view nom);

  // Surfaces mates dont le programme ne touche pas à la normale (sol, murs, feuillages) : l'ambiance et
  // le soleil sont calculés aux sommets et interpolés, l'ombre et les lumières ponctuelles restent au
  // pixel. Le programme ne doit alors compter ni sur un reflet ni sur une normale qu'il modifierait.
  bool eclairage_sommets = false;

 private:
  std::string _programme;
  Parametres _parametres;
};

using MateriauPartage = std::shared_ptr<Materiau>;

// Dégradé radial : un arrêt = (fraction du rayon 0..1, couleur RGBA). Le rayon vaut la moitié de la
// largeur ; au-delà du dernier arrêt, sa couleur. Rend une image à 4 canaux.
struct ArretDegrade {
  float position;
  glm::vec4 couleur;
};
ImagePartagee texture_degrade_radial(int taille, const std::vector<ArretDegrade>& arrets);

// Dossier des programmes de surface : <dossier de données>/shaders par défaut (réglable pour les essais).
std::string dossier_programmes();
void regler_dossier_programmes(std::string dossier);
// Chemin du fichier d'un programme : <dossier>/<nom>.glsl.
std::string chemin_programme(std::string_view nom);
// Texte d'un programme, chaque ligne « #inclure "commun.glsl" » remplacée par ce fichier du même dossier
// (inclusions imbriquées résolues, chaque fichier une fois au plus par programme). Un nom avec « / » ou
// « .. », qui ne finit pas par .glsl, ou un fichier absent : avertissement et ligne ôtée. Des « #line »
// gardent les numéros des erreurs : source 1 le programme, 2, 3… les fichiers dans l'ordre d'inclusion.
// Nul (sans avertissement) si le fichier du programme lui-même manque.
std::optional<std::string> lire_programme(std::string_view nom);

}  // namespace moteur
