#pragma once
// Police : un fichier TrueType lu par FreeType, façonné par HarfBuzz (crénage des tables GPOS),
// avec un atlas de glyphes par taille et une liste de polices de secours pour les glyphes absents.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"

namespace moteur {

class Police;

// Un glyphe placé par le façonnage, en pixels, relatif au point de départ sur la ligne de base.
struct GlypheMis {
  const Police* police = nullptr;  // police (ou secours) qui dessine ce glyphe
  int face = 0;                    // fichier de la police (principal, puis complément)
  std::uint32_t glyphe = 0;
  glm::vec2 position{0.0f};        // origine du glyphe
  float avance = 0.0f;
  std::uint32_t groupe = 0;        // octet de début du caractère dans le texte
  bool vide = false;               // espace fine insécable dessinée comme un blanc étroit
};

// Image d'un glyphe dans l'atlas.
struct GlypheAtlas {
  int page = -1;          // -1 : glyphe sans pixels (espace)
  glm::ivec2 coin{0};     // coin dans la page, en pixels
  glm::ivec2 taille{0};
  glm::vec2 decalage{0};  // du point d'origine au coin haut gauche de l'image
};

class Police {
 public:
  ~Police();
  Police(const Police&) = delete;
  Police& operator=(const Police&) = delete;

  // Charge un fichier (chemin absolu, ou relatif au dossier « polices » des données du programme).
  // Un fichier « <nom>-LatinExt.ttf » posé à côté est lu comme complément de la même police.
  // Rend nul si le fichier manque ou ne se lit pas.
  static std::shared_ptr<Police> charger(const std::string& chemin);
  // La police de secours de la plateforme (couvre les signes : ◆ ⇄ ▸ ✓ → …), nulle si absente.
  static std::shared_ptr<Police> secours_plateforme();
  // Chemin complet d'un fichier de police (celui que charger() lirait), vide s'il n'existe pas.
  static std::string resoudre(const std::string& chemin);

  const std::string& chemin() const { return _chemin; }
  std::size_t nombre_fichiers() const { return _faces.size(); }

  // Liste de secours propre à cette police (essayée dans l'ordre pour un glyphe absent).
  void regler_secours(std::vector<std::shared_ptr<Police>> liste) {
    _secours = std::move(liste);
    _largeurs.clear();
  }
  const std::vector<std::shared_ptr<Police>>& secours() const { return _secours; }
  void ajouter_secours(std::shared_ptr<Police> p);

  // Le caractère a-t-il un glyphe dans l'un des fichiers de cette police (sans les secours) ?
  bool a_caractere(char32_t c) const;

  // Façonne une ligne de texte UTF-8. `secours_theme` est essayée après la liste propre.
  std::vector<GlypheMis> faconner(std::string_view texte, int taille, const Police* secours_theme = nullptr) const;
  float largeur(std::string_view texte, int taille, const Police* secours_theme = nullptr) const;
  // Mesures verticales à cette taille (pixels).
  float ascendante(int taille) const;
  float descendante(int taille) const;  // positive
  float hauteur_ligne(int taille) const { return ascendante(taille) + descendante(taille); }

  // Glyphe dans l'atlas de cette taille (contour > 0 : la silhouette élargie de `contour` pixels).
  const GlypheAtlas& glyphe_atlas(int face, std::uint32_t glyphe, int taille, int contour = 0) const;
  // Page d'atlas (image à un canal) : texture des quadrilatères de texte.
  const std::shared_ptr<Image>& page_atlas(int taille, int page) const;

 private:
  Police() = default;
  struct Face;
  struct Atlas {
    std::vector<std::shared_ptr<Image>> pages;
    std::map<std::uint64_t, GlypheAtlas> glyphes;
    int x = 0, y = 0, rang = 0;  // curseur de rangement en étagères
  };
  void regler_taille(int taille) const;
  int face_pour(char32_t c) const;  // -1 si aucun fichier ne l'a
  std::vector<GlypheMis> faconner_face(std::string_view texte, std::size_t debut, std::size_t fin, int face,
                                       int taille) const;
  Atlas& atlas(int taille) const;

  std::string _chemin;
  std::vector<std::unique_ptr<Face>> _faces;
  std::vector<std::shared_ptr<Police>> _secours;
  mutable std::map<int, Atlas> _atlas;
  mutable int _taille_courante = -1;
  // Largeurs déjà mesurées (taille, secours du thème, texte) : une mise en page qui remesure les mêmes
  // étiquettes à chaque image ne refaçonne pas leur texte.
  mutable std::unordered_map<std::string, float> _largeurs;
};

// Décode un texte UTF-8 : rend le caractère à `i` et avance `i` (U+FFFD pour une séquence invalide).
char32_t lire_utf8(std::string_view s, std::size_t& i);

}  // namespace moteur
