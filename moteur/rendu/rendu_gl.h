#pragma once
// Rendu OpenGL 3.3 : dessine l'arbre (passe d'ombre du soleil, vue 3D, ciel, brouillard, lueur, passe 2D)
// dans son propre tampon d'image à la taille demandée, selon un profil choisi au démarrage (voir
// ProfilRendu). Exige un contexte GL courant ; les objets GPU sont créés à la demande et libérés quand
// l'objet en mémoire disparaît (RessourcesGpu). Une fonction par passe : rendu_interne.h, passes_*.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"

namespace moteur {

class Arbre;

struct StatistiquesRendu {
  std::size_t appels = 0;             // appels de dessin
  std::size_t triangles = 0;          // triangles de la vue (ombres non comprises)
  std::size_t triangles_ombre = 0;
  std::size_t noeuds_elimines = 0;    // noeuds hors du champ
  std::size_t noeuds_dessines = 0;
  // Durées des passes (ms), remplies seulement quand le chronométrage est actif : collecte (processeur),
  // ombre, opaques (ciel compris), transparents (lignes, particules et remplissage de la liste 2D compris),
  // lueur (ajoutée à l'image comprise), 2D.
  double ms_collecte = 0, ms_ombre = 0, ms_opaques = 0, ms_transparents = 0, ms_lueur = 0, ms_2d = 0;
};

// Profil du rendu, choisi une fois à l'ouverture. « gpu » : vue linéaire HDR (RGBA16F), mélanges en
// lumière linéaire, une passe de composition (lueur, tonalité, sRGB, ajustement, tramage), ombre et lueur
// de l'image même, image dessinée présentée. « logiciel » : ce qui tient 30 images/s au rendu logiciel,
// vue en couleurs affichées (8 bits) et trois images qui se suivent (lectures décalées, image précédente
// présentée). « automatique » : logiciel si GL_RENDERER nomme un rendu logiciel, gpu sinon.
enum class ProfilRendu { automatique, logiciel, gpu };

struct OptionsRendu {
  ProfilRendu profil = ProfilRendu::automatique;
  // Propres au profil logiciel (le profil gpu n'en a aucun) : les trois images qui se suivent, et la
  // vue dessinée directement en couleurs affichées (sinon la vue linéaire et la composition du gpu).
  bool anneau_images = true;
  bool vue_8_bits = true;
};

const char* nom_profil(ProfilRendu p);
// Vrai si ce GL_RENDERER est un rendu logiciel (llvmpipe, softpipe, swrast).
bool rendu_logiciel(std::string_view gl_renderer);

class RenduGL {
 public:
  RenduGL();
  ~RenduGL();
  RenduGL(const RenduGL&) = delete;
  RenduGL& operator=(const RenduGL&) = delete;

  // Choisit le profil (journal : lequel et pourquoi), prépare les programmes et tampons (contexte GL
  // courant) ; false et avertissement en cas d'échec.
  bool initialiser(const OptionsRendu& options = {});
  // Le profil en service (logiciel ou gpu ; automatique avant initialiser).
  ProfilRendu profil() const;
  // Dessine l'arbre dans un tampon d'image interne à la taille donnée. Avec les trois images du profil
  // logiciel, le rendu dessine encore cette image quand la suivante se prépare : sauf `exacte` (une
  // capture), sa lueur vient de trois images plus tôt et presenter() montre l'image précédente, finie
  // (une image de retard à l'écran). Sinon tout vient de l'image même.
  void dessiner(Arbre& arbre, glm::ivec2 taille, bool exacte = false);
  // Recopie l'image à montrer (voir dessiner) vers le tampon de la fenêtre, dans le rectangle donné
  // (x, y depuis le bas, largeur, hauteur), le reste en noir.
  void presenter(glm::ivec2 taille_fenetre, glm::ivec4 rectangle);
  // Lit l'image finale de ce dessin (4 canaux, première ligne en haut).
  void lire(Image& image) const;
  glm::ivec2 taille() const { return _taille; }
  // Le plus grand côté d'une image que le pilote sait dessiner (texture, tampon de rendu, vue), connu
  // après initialiser ; 0 avant.
  int cote_max() const;
  const StatistiquesRendu& statistiques() const;
  // Taille de la carte d'ombre (2048 par défaut).
  void regler_taille_ombre(int t);
  // Chronométrage des passes (bancs) : attend la fin du travail GL après chaque passe, ce qui ralentit
  // l'image ; les durées vont dans statistiques().
  void regler_chronometrage(bool actif) { _chrono = actif; }
  // Nombre d'objets GPU en cache (maillages, textures) : les essais vérifient la libération.
  std::size_t objets_gpu() const;

 private:
  struct Interne;
  std::unique_ptr<Interne> _i;
  glm::ivec2 _taille{0};
  bool _chrono = false;
};

}  // namespace moteur
