#pragma once
// Cache des objets GPU du rendu : un tampon par maillage, par multiple, par texture et par bande de
// lignes. Créés au premier dessin, remis à jour quand la version de l'objet en mémoire change, libérés
// quand il a disparu (bloc de vie de Objet). Exige le contexte GL courant.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/image.h"
#include "moteur/scene/maillage.h"

namespace moteur {

class LigneBande;

// Unités de texture fixes : carte d'ombre, texture du matériau, puis celles des programmes de surface.
constexpr GLuint UNITE_OMBRE = 0, UNITE_TEXTURE = 1, UNITE_PROGRAMME = 2;

struct GpuMaillage {
  std::shared_ptr<BlocVie> vie;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint64_t version = 0;
  std::uint64_t generation = 0;  // change quand la disposition des attributs change
  GLsizei nombre = 0;
  bool indexe = false;
  GLenum mode = GL_TRIANGLES;
  GLintptr decalages[4] = {0, 0, 0, 0};
  // Couleurs linéaires d'un petit maillage, gardées pour les lots du rendu (qui les recopient chaque image).
  std::vector<glm::vec4> couleurs_lin;
};

// Groupe d'instances contiguës dans le tampon d'un maillage multiple, bornes dans son repère.
struct GroupeGpu {
  GLint premier = 0;
  GLsizei nombre = 0;
  Bornes bornes;
};

// Instances d'un petit maillage fondues en un seul maillage (positions et normales dans le repère du
// multiple, teinte par sommet) : le rendu logiciel paie chaque instance d'un dessin instancié comme un
// dessin à part, un maillage fondu se dessine d'un appel par tranche.
struct FusionGpu {
  GLuint vao = 0, vbo = 0, ibo = 0;
  const Maillage* maillage = nullptr;
  std::uint64_t version = 0, version_maillage = 0;
  GLsizei par_instance = 0;  // indices par instance
  bool pret = false;
};

struct GpuMulti {
  std::shared_ptr<BlocVie> vie;
  GLuint vbo = 0;
  // Instances dans l'ordre du tampon (transformation puis teinte linéaire : 20 flottants chacune).
  std::vector<float> instances;
  // Appels depuis le dernier changement des instances : on ne fond qu'un multiple qui ne bouge plus.
  int appels_stables = 0;
  FusionGpu fusion[2];
  // Un tableau de sommets par maillage dessiné (0 : proche, 1 : lointain).
  GLuint vao[2] = {0, 0};
  std::uint64_t generation_maillage[2] = {0, 0};
  const Maillage* maillage[2] = {nullptr, nullptr};
  std::uint64_t version = 0;
  std::uint64_t version_maillage = 0;
  GLsizei visibles = 0;
  std::vector<GroupeGpu> groupes;
};

// Suite d'instances d'un même niveau de détail, dessinée d'un appel.
struct Tranche {
  GLint premier = 0;
  GLsizei nombre = 0;
  bool loin = false;
};

// Une texture : un objet GL, ou, quand elle change (le brouillard de guerre, à chaque image) avec l'anneau
// des textures, jusqu'à trois qu'on remplit tour à tour.
struct GpuTexture {
  static constexpr int N_ANNEAU = 3;
  std::shared_ptr<BlocVie> vie;
  struct Place {
    GLuint id = 0;
    int l = 0, h = 0, c = 0;
  } places[N_ANNEAU];
  int place = 0;  // celle en service
  std::uint64_t version = 0;
  GLuint id() const { return places[place].id; }
};

struct GpuLigne {
  std::shared_ptr<BlocVie> vie;
  GLuint vao = 0, vbo = 0;
  std::uint64_t version = 0;
  GLsizei nombre = 0;
};

class RessourcesGpu {
 public:
  RessourcesGpu() = default;
  RessourcesGpu(const RessourcesGpu&) = delete;
  RessourcesGpu& operator=(const RessourcesGpu&) = delete;

  // Tampons du maillage, à jour de sa version.
  GpuMaillage* maillage(const Maillage& m);
  // Tampon des instances d'un maillage multiple, rangées par groupe.
  GpuMulti* multi(const MaillageMulti& mm);
  // Tableau de sommets qui associe un maillage (proche ou lointain, k = 0 ou 1) aux instances.
  GLuint vao_multi(GpuMulti& g, GpuMaillage& gm, const Maillage* m, int k);
  // Matrice d'instance unité (attributs 4 à 7, ceux d'un multiple), pour ce qui n'est pas instancié.
  static void instance_unite();
  // Dessine une suite d'instances (le tableau de sommets est lié).
  static void dessiner_instances(const GpuMulti& g, const GpuMaillage& gm, GLenum mode, GLint premier,
                                 GLsizei nombre);
  // Dessine une tranche d'un multiple au niveau de détail k (maillage m) : fondue quand le maillage est
  // petit et le multiple immobile, instanciée sinon. Laisse les attributs d'instance à l'identité.
  void dessiner_tranche(GpuMulti& g, const Maillage& m, GpuMaillage& gm, int k, GLenum mode, GLint premier,
                        GLsizei nombre);
  // Ajoute à « sommets » ceux du petit maillage placés par t (position, normale comme le programme des
  // sommets, couleur linéaire, uv, puis la teinte si elle est donnée) et à « indices » les siens, décalés.
  static void placer_sommets(const Maillage& m, const GpuMaillage& gm, const glm::mat4& t, const glm::vec4* teinte,
                             std::vector<float>& sommets, std::vector<std::uint32_t>& indices);
  // Seuils de la fusion : sommets par instance et sommets en tout.
  static constexpr std::size_t FUSION_SOMMETS_INSTANCE = 256, FUSION_SOMMETS_MAX = 1u << 18;  // 16 Mo au plus
  static constexpr int FUSION_APPELS_STABLES = 30;
  // Un maillage de ce nombre de sommets au plus garde ses couleurs linéaires (lots du rendu).
  static constexpr std::size_t PETIT_MAILLAGE = 512;
  // Texture de l'image, à jour de sa version (laisse l'unité UNITE_TEXTURE active).
  GLuint texture(const Image& img);
  // Anneau des textures (profil logiciel) : une texture qui change s'écrit dans la plus ancienne de ses
  // trois places, qu'aucune image en cours ne lit plus ; sinon elle change sur place.
  void regler_anneau_textures(bool actif) { _anneau_textures = actif; }
  static int canaux(const Image& img) { return img.canaux() == 1 ? 1 : 4; }
  // Tampon de la bande de lignes, à jour de sa version.
  GpuLigne& ligne(const LigneBande& l);

  // Libère ce dont l'objet en mémoire a disparu.
  void balayer();
  std::size_t nombre() const { return _maillages.size() + _multis.size() + _textures.size() + _lignes.size(); }
  // Libère tout (contexte GL encore courant).
  void liberer_tout();

 private:
  static void liberer(GpuMaillage& g);
  static void liberer(GpuMulti& g);
  static void liberer(FusionGpu& f);
  void fondre(GpuMulti& g, const Maillage& m, int k);
  static void liberer(GpuLigne& g);
  static void liberer(GpuTexture& g);
  static void lier_attributs(GpuMaillage& g);

  std::unordered_map<const Maillage*, GpuMaillage> _maillages;
  std::unordered_map<const MaillageMulti*, GpuMulti> _multis;
  std::unordered_map<const Image*, GpuTexture> _textures;
  std::unordered_map<const LigneBande*, GpuLigne> _lignes;
  std::uint64_t _generation = 0;
  bool _anneau_textures = false;
};

// Groupes d'un multiple retenus par un test (bornes monde), fusionnés quand ils se suivent au même
// niveau de détail ; la distance du centre à l'oeil choisit le niveau, et passé distance_max (si elle
// n'est pas nulle) le groupe n'est pas retenu. Ajoutés au bout de t ; rend leur nombre.
template <class Test>
std::size_t tranches_retenues(std::vector<Tranche>& t, const GpuMulti& g, const glm::mat4& monde, bool avec_loin,
                              float distance_loin, float distance_max, const glm::vec3& oeil, Test&& retenu) {
  const std::size_t debut = t.size();
  for (const GroupeGpu& gr : g.groupes) {
    const Bornes b = gr.bornes.transformees(monde);
    const float d = glm::length(b.centre() - oeil);
    if (distance_max > 0.0f && d > distance_max) continue;
    if (!retenu(b)) continue;
    const bool loin = avec_loin && d > distance_loin;
    if (t.size() > debut && t.back().loin == loin && t.back().premier + t.back().nombre == gr.premier)
      t.back().nombre += gr.nombre;
    else t.push_back({gr.premier, gr.nombre, loin});
  }
  return t.size() - debut;
}

}  // namespace moteur
