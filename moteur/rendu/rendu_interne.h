#pragma once
// Intérieur du rendu GL, partagé par ses fichiers : les cibles, le bloc de la scène, ce que la collecte
// retient d'une image et une fonction par passe (rendu_gl.cpp les enchaîne).
#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/dessin2d.h"
#include "moteur/rendu/programmes_gl.h"
#include "moteur/rendu/rendu_gl.h"
#include "moteur/rendu/ressources_gpu.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/materiau.h"

namespace moteur {

class Camera3D;
class Noeud;
class InstanceDessinee;
class InstanceMaillage;
class InstanceMulti;
class LigneBande;
class LumierePoint;
class LumiereSoleil;
class Particules;

namespace rendu {

constexpr int MAX_POINTS = 8;

inline glm::vec3 lin(const glm::vec3& c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }
inline glm::vec4 lin(const glm::vec4& c) { return glm::vec4(lin(glm::vec3(c)), c.a); }

// Distance du point à la boîte (0 dedans).
inline float distance_bornes(const Bornes& b, const glm::vec3& p) {
  const glm::vec3 d = glm::max(glm::max(b.min - p, p - b.max), glm::vec3(0.0f));
  return glm::length(d);
}

// Bloc « Scene » (std140 : uniquement des mat4 et vec4).
struct BlocScene {
  glm::mat4 vue, projection, vue_inverse, ombre;
  glm::vec4 camera_temps;
  glm::vec4 soleil_direction, soleil_couleur;
  glm::vec4 ciel_haut, ciel_horizon, sol_horizon, sol_bas;
  glm::vec4 brouillard, brouillard_reglages, ombre_reglages;
  glm::vec4 points_position[MAX_POINTS];
  glm::vec4 points_couleur[MAX_POINTS];
  glm::vec4 nombres;
  glm::vec4 tonalite, ajustement;
};

// Plans du champ de vue extraits d'une matrice vue-projection.
struct Champ {
  std::array<glm::vec4, 6> plans;
  explicit Champ(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    plans = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : plans) p /= glm::length(glm::vec3(p));
  }
  bool contient(const Bornes& b) const {
    if (b.vide) return false;
    for (const auto& p : plans) {
      const glm::vec3 n(p);
      const glm::vec3 loin(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, loin) + p.w < 0) return false;
    }
    return true;
  }
};

// Tampon d'image (couleur, profondeur facultative).
struct Cible {
  GLuint fbo = 0, couleur = 0, profondeur = 0;
  glm::ivec2 taille{0};
  void creer(glm::ivec2 t, GLenum format_interne, bool avec_profondeur);
  void liberer();
};

// La vue d'une image : taille, caméra, matrices, champ, environnement.
struct Vue {
  glm::ivec2 taille{1};
  float aspect = 1.0f;
  const Camera3D* camera = nullptr;
  glm::mat4 vue{1.0f}, proj{1.0f};
  glm::vec3 pos_camera{0.0f};
  float proche = 0.05f, loin = 4000.0f, fov = 70.0f;
  float echelle_detail = 1.0f;  // celle de la caméra (distances des niveaux de détail × ce facteur)
  const Environnement* env = nullptr;
  Champ champ{glm::mat4(1.0f)};
};

// Élément de la vue retenu à la collecte.
struct Element {
  const Maillage* maillage = nullptr;
  const Maillage* maillage_loin = nullptr;
  GpuMulti* multi = nullptr;
  // Multiples : groupes retenus, dans Interne::tranches_image.
  std::size_t premiere_tranche = 0, nombre_tranches = 0;
  const InstanceMaillage* instance = nullptr;
  const Materiau* materiau = nullptr;
  const std::string* variante = nullptr;  // variante du programme de surface du noeud (maillage ou multiple)
  glm::mat4 modele{1.0f};
  float distance = 0.0f;
  int rang = 0;
  std::size_t triangles = 0;
};

// Projeteur d'ombre retenu à la collecte : instance de maillage ou multiple, transformation, bornes monde.
struct Ombreur {
  const InstanceMaillage* im;
  const InstanceMulti* mu;
  glm::mat4 g;
  Bornes b;
};

}  // namespace rendu

struct RenduGL::Interne {
  bool pret = false;
  int cote_max = 0;  // GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE, GL_MAX_VIEWPORT_DIMS : le plus petit
  // Profil (voir ProfilRendu) et ce qu'il fait : la vue tient les couleurs affichées (8 bits, chaque
  // programme finit par l'affichage) ou la lumière linéaire (RGBA16F, composée à la fin) ; les trois images
  // qui se suivent (anneau) ou une seule, qui lit tout d'elle-même.
  ProfilRendu profil = ProfilRendu::automatique;
  bool vue_affichee = true;
  bool anneau = true;
  Programmes programmes;
  RessourcesGpu ressources;
  int variante = 0;  // bits des variantes des programmes pour cette image (voir Programmes)
  GLuint ubo = 0, vao_vide = 0;
  GLuint vao_2d = 0, vbo_2d = 0, ibo_2d = 0;
  GLuint vao_dyn = 0, vbo_dyn = 0;  // particules
  // Lots de petits maillages placés dans le monde (RessourcesGpu::placer_sommets) et dessinés d'un appel :
  // tous les petits projeteurs d'ombre de l'image ; les petits opaques d'un même matériau sans paramètre
  // d'instance (pièces d'unités), un lot par matériau dans leur rang.
  GLuint vao_lot = 0, vbo_lot = 0, ibo_lot = 0;
  std::vector<float> lot_sommets;  // position, normale, couleur, uv : 12 flottants
  std::vector<std::uint32_t> lot_indices;
  std::vector<const rendu::Element*> lot_elements;
  // Trois images, l'une après l'autre : couleur affichée (8 bits, l'alpha tient l'éclat linéaire de la
  // vue, au huitième : la source de la lueur) et profondeur ; avec chacune, une carte d'ombre et une
  // lueur réduite au huitième. Le rendu logiciel dessine les passes dans l'ordre, souvent une image
  // derrière le fil appelant, et lire ce qu'il n'a pas fini attend tout ce qui est parti avant. Hors
  // capture, une image ne lit donc que ce qui est fini : la carte d'ombre de l'image précédente (faite
  // avant sa vue) ; au début, l'image d'il y a deux images, réduite en lueur ; à la fin, la lueur réduite
  // au début de l'image précédente (la lueur a trois images de retard) ; la fenêtre reçoit l'image
  // précédente. Aucune image n'est redessinée pendant qu'on la lit. Le rendu d'une image recouvre ainsi
  // la préparation de la suivante.
  // Sans l'anneau, une seule image (l'indice 0), qui lit tout d'elle-même. Avec la vue linéaire, chaque
  // image a aussi sa vue (RGBA16F et profondeur), que la composition affiche dans l'image.
  static constexpr int N_IMAGES = 3;
  rendu::Cible images[N_IMAGES], lueurs[N_IMAGES], vues_lineaires[N_IMAGES];
  int n_images = N_IMAGES;
  int courante = 0;
  int nb_pretes = 0;  // images d'avant, dessinées à la taille courante (jusqu'à n_images − 1)
  int avant(int n) const { return (courante + n_images - n) % n_images; }  // l'image de n images plus tôt
  // Où se dessine la vue 3D de l'image k : l'image même (vue affichée) ou sa vue linéaire.
  rendu::Cible& cible_vue(int k) { return vue_affichee ? images[k] : vues_lineaires[k]; }
  bool lueur_prete[N_IMAGES] = {};  // cette lueur réduite a été faite
  // Une requête par lueur réduite : quelque chose y est-il passé ? Lue quand on l'ajoute, si le rendu
  // l'a déjà finie (sans l'attendre) ; une lueur vide n'est pas ajoutée (la passe plein cadre coûte).
  GLuint requetes_lueur[N_IMAGES] = {};
  int a_presenter = 0;
  rendu::Cible& image() { return images[courante]; }
  // Cartes d'ombre, une par image (voir `images`) : la vue lit celle de l'image précédente, finie.
  struct CarteOmbre {
    GLuint fbo = 0, tex = 0;
    int taille = 0;
    glm::mat4 vp{1.0f};
    glm::vec4 reglages{0.0f};
    bool valide = false;  // dessinée, et quelque chose y projette une ombre
  } cartes_ombre[N_IMAGES];
  int taille_ombre = 2048;
  // Profil logiciel : les ombres des projeteurs immobiles (sol, bois, maisons, bâtiments, une unité
  // arrêtée) sont gardées dans une carte à part, recopiée au début de la carte de chaque image ; seuls
  // ceux qui bougent s'y redessinent. La carte d'ombre est donc celle de l'image même, pour le prix d'une
  // copie et des projeteurs mobiles. La projection de la lumière ne suit la caméra que par pas (un
  // seizième de sa largeur, voir passe_ombre), pour que la carte gardée serve tant que la vue reste dans
  // le pas.
  bool cache_ombres = false;
  static constexpr int IMAGES_IMMOBILE = 60;  // images sans bouger avant d'entrer dans la carte gardée
  struct SuiviOmbreur {
    std::shared_ptr<BlocVie> vie;
    glm::mat4 g{1.0f};
    const void* forme = nullptr;  // maillage ou multiple
    std::uint64_t version = 0;
    int immobile = 0;             // images de suite à la même place
    std::uint64_t vu = 0;         // dernière image où il projetait
    bool garde = false;           // dessiné dans la carte gardée
    bool plage = false;           // a une plage de distance (niveau de détail) : peut manquer sans avoir bougé
  };
  std::unordered_map<const InstanceDessinee*, SuiviOmbreur> suivi_ombreurs;
  struct CacheOmbre {
    GLuint fbo = 0, tex = 0;
    int taille = 0;
    glm::mat4 vp{1.0f};
    bool valide = false;
    std::size_t gardes = 0;       // projeteurs dedans
    std::uint64_t refaite = 0;    // image où elle a été refaite
  } cache_ombre;
  std::uint64_t numero_image = 0;
  // Une carte de profondeur de la taille des ombres (texture comparée, tampon d'image sans couleur).
  void preparer_carte(GLuint& fbo, GLuint& tex, int& taille);
  // Dessine un projeteur dans la carte liée (programme d'ombre en service) ; les petits maillages vont
  // au lot. Rend les triangles.
  std::size_t dessiner_ombreur(const rendu::Ombreur& o, const rendu::Vue& v,
                               const std::function<bool(const Bornes&)>& retenu);
  // Suivi des projeteurs de l'image : qui a bougé, qui manque ; faux si la carte gardée n'est plus juste.
  bool suivre_ombreurs();

  Materiau materiau_defaut;
  Materiau materiau_particules;
  Materiau materiau_ligne;
  const Environnement env_defaut;

  // Collecte de l'image.
  std::vector<rendu::Element> opaques, transparents;
  std::vector<const Particules*> particules;
  std::vector<std::pair<const LigneBande*, glm::mat4>> bandes;
  std::vector<std::pair<const LumierePoint*, glm::vec3>> points;
  const LumiereSoleil* soleil = nullptr;
  glm::mat4 soleil_global{1.0f};
  const Environnement* environnement = nullptr;
  std::vector<std::pair<const InstanceDessinee*, glm::mat4>> elements_bruts;  // mailles et multis avant élimination
  std::vector<glm::mat4> matrices_particules;
  // Tranches des multiples : celles des éléments de la vue, à la suite, et celles d'un projeteur d'ombre.
  std::vector<Tranche> tranches_image, tranches_ombre;
  std::vector<rendu::Ombreur> ombreurs;
  // Tampons de travail gardés d'une image à l'autre : ordre et sommets des particules, indices 2D.
  std::vector<std::size_t> ordre_particules;
  std::vector<float> sommets_particules;
  std::vector<std::uint32_t> indices_2d;
  ListeDessin2D liste_2d;
  bool liste_2d_prete = false;

  rendu::BlocScene scene{};
  StatistiquesRendu stats;

  Interne();

  // --- Passes, dans l'ordre d'une image ---
  // Collecte : parcourt l'arbre (noeuds visibles, lumières, environnement), puis la caméra.
  void collecter(Arbre& arbre);
  void parcourir(Noeud& n, const glm::mat4& parent);
  rendu::Vue vue_de(Arbre& arbre, glm::ivec2 taille);
  // Élimine hors du champ, retient les projeteurs d'ombre, trie opaques et transparents.
  void retenir_visibles(const rendu::Vue& v);
  // Bloc de la scène : caméra, ciel, brouillard, lumières ponctuelles.
  void remplir_bloc_scene(const rendu::Vue& v);
  // Ombres du soleil : carte de profondeur cartes_ombre[k].
  void passe_ombre(const rendu::Vue& v, int k);
  // Envoie le bloc de la scène et lie la carte d'ombre k pour la vue (l'ombre se lit au pixel si elle est
  // valide).
  void envoyer_bloc_scene(int k);
  // Vue 3D, dessinée directement dans l'image (chaque programme finit par la tonalité) : opaques, ciel au
  // fond, transparents.
  void passe_opaques(const rendu::Vue& v);
  void passe_ciel();
  void passe_transparents();
  // Bandes de lignes (sans éclairage, proches de la caméra seulement).
  void passe_lignes(const rendu::Vue& v);
  // Particules : carrés face à la caméra, du plus loin au plus proche.
  void passe_particules(const rendu::Vue& v);
  // Lueur (si l'environnement en a une) : l'excès de la vue de l'image `source` réduit au huitième et
  // flouté en largeur dans lueurs[cible], puis lueurs[source] floutée en hauteur et ajoutée à l'image (vue
  // affichée) ; ou la composition de la vue linéaire dans l'image, lueurs[source] comprise.
  void reduire_lueur(const Environnement& env, glm::ivec2 taille, int source, int cible);
  void ajouter_lueur(const Environnement& env, glm::ivec2 taille, int source);
  void composer(const Environnement& env, glm::ivec2 taille, int source);
  // Passe 2D : la liste de la source 2D de l'arbre, remplie d'abord (pendant le rendu de la vue 3D), puis
  // dessinée lot après lot.
  void remplir_2d(Arbre& arbre, glm::ivec2 taille);
  void passe_2d(glm::ivec2 taille);

  // Réglages d'un matériau (programme, paramètres, états) et dessin d'un élément.
  Programme* regler_materiau(const Materiau& m, const InstanceMaillage* inst,
                             const std::string* variante_noeud = nullptr);
  void dessiner_element(const rendu::Element& e);
  // Vrai si l'élément peut rejoindre le lot de son matériau ; dessine les lots en attente.
  bool groupable(const rendu::Element& e) const;
  void dessiner_lots();
  // Envoie lot_sommets et lot_indices et les dessine (programme et modèle déjà réglés).
  void dessiner_lot();
};

}  // namespace moteur
