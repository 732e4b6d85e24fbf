#pragma once
// Maillages : données en mémoire (sommets, normales, couleurs, UV, indices) que le jeu construit et
// essaie sans fenêtre. Le rendu les téléverse quand leur version change et libère la copie GPU quand
// l'objet disparaît. Un maillage se partage entre noeuds (std::shared_ptr).
//
// Convention des faces : un triangle (p0, p1, p2) est vu de face depuis le côté d'où ses sommets
// tournent dans le sens des aiguilles d'une montre ; sa normale pointe de ce côté.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"

namespace moteur {

// Boîte englobante alignée sur les axes.
struct Bornes {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool vide = true;

  void etendre(const glm::vec3& p);
  void etendre(const Bornes& b);
  glm::vec3 centre() const { return (min + max) * 0.5f; }
  glm::vec3 taille() const { return max - min; }
  // Boîte alignée qui contient cette boîte transformée par m.
  Bornes transformees(const glm::mat4& m) const;
};

enum class Primitive : std::uint8_t { triangles, lignes };

class Maillage : public Objet {
 public:
  // Données par sommet ; normales, couleurs et uvs sont vides ou de la taille de positions.
  // Sans normales : (0, 1, 0) ; sans couleurs : blanc ; sans uvs : (0, 0).
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normales;
  std::vector<glm::vec4> couleurs;  // sRGB, 0..1
  std::vector<glm::vec2> uvs;
  // Vide : les sommets se lisent trois par trois (ou deux par deux pour des lignes).
  std::vector<std::uint32_t> indices;
  Primitive primitive = Primitive::triangles;

  // À appeler après toute modification : recalcule les bornes et change la version.
  void modifie();
  std::uint64_t version() const { return _version; }
  const Bornes& bornes() const { return _bornes; }
  std::size_t nombre_sommets() const { return positions.size(); }
  std::size_t nombre_triangles() const;
  // Normales lisses : moyenne des normales des faces autour de chaque sommet (indices partagés),
  // pondérée par l'aire. Sert aux grilles indexées (terrain).
  void calculer_normales_lisses();
  // Contrôle de cohérence (tailles des tableaux, indices dans les bornes).
  bool valide() const;

 private:
  Bornes _bornes;
  std::uint64_t _version = 1;
};

using MaillagePartage = std::shared_ptr<Maillage>;

// Constructeur de maillage : garde une couleur, une normale et des UV courants ; chaque sommet ajouté
// les prend. Les primitives du jeu (boîtes, cylindres…) s'écrivent par-dessus.
class ConstructeurMaillage {
 public:
  void regler_couleur(const glm::vec4& c) { _couleur = c; }
  void regler_normale(const glm::vec3& n) { _normale = n; }
  void regler_uv(const glm::vec2& uv) {
    _uv = uv;
    _avec_uv = true;
  }
  const glm::vec4& couleur() const { return _couleur; }
  const glm::vec3& normale() const { return _normale; }
  // Ajoute un sommet ; rend son indice.
  std::uint32_t sommet(const glm::vec3& p);
  // Ajoute un indice (maillage indexé).
  void indice(std::uint32_t i) { _m->indices.push_back(i); }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indice(a);
    indice(b);
    indice(c);
  }
  std::size_t nombre_sommets() const { return _m->positions.size(); }
  void calculer_normales_lisses() { _m->calculer_normales_lisses(); }
  // Rend le maillage fini (bornes calculées) ; le constructeur repart à vide.
  MaillagePartage finir();

 private:
  MaillagePartage _m = std::make_shared<Maillage>();
  glm::vec4 _couleur{1.0f};
  glm::vec3 _normale{0.0f, 1.0f, 0.0f};
  glm::vec2 _uv{0.0f};
  bool _avec_uv = false;
};

// Maillage multiple : un maillage dessiné en une fois à de nombreuses places, avec une transformation
// et une couleur (teinte sRGB qui multiplie l'albédo) par instance et un nombre d'instances visibles.
class MaillageMulti : public Objet {
 public:
  explicit MaillageMulti(MaillagePartage m = nullptr, std::size_t n = 0) : _maillage(std::move(m)) { redimensionner(n); }

  const MaillagePartage& maillage() const { return _maillage; }
  void regler_maillage(MaillagePartage m) {
    _maillage = std::move(m);
    ++_version;
  }
  // Change le nombre d'instances (nouvelles : identité, blanc) ; le nombre visible revient à tout.
  void redimensionner(std::size_t n);
  std::size_t nombre() const { return _transformations.size(); }
  void regler_transformation(std::size_t i, const glm::mat4& m);
  const glm::mat4& transformation(std::size_t i) const { return _transformations[i]; }
  void regler_couleur(std::size_t i, const glm::vec4& c);
  const glm::vec4& couleur(std::size_t i) const { return _couleurs[i]; }
  // Seules les n premières instances sont dessinées (-1 : toutes).
  void regler_nombre_visible(int n) {
    _visible = n;
    ++_version;
  }
  std::size_t nombre_visible() const;
  const std::vector<glm::mat4>& transformations() const { return _transformations; }
  const std::vector<glm::vec4>& couleurs() const { return _couleurs; }
  std::uint64_t version() const { return _version; }
  // Bornes locales des instances visibles (recalculées à la demande).
  const Bornes& bornes() const;
  // Groupes : les instances visibles sont réparties en carrés de ce côté (plan xz du repère du
  // maillage multiple, d'après la translation de chaque instance) ; le rendu élimine chaque groupe
  // hors du champ et choisit son niveau de détail. 0 : un seul groupe (par défaut).
  void regler_cote_groupes(float cote) {
    _cote_groupes = cote > 0.0f ? cote : 0.0f;
    ++_version;
  }
  float cote_groupes() const { return _cote_groupes; }

 private:
  float _cote_groupes = 0.0f;
  MaillagePartage _maillage;
  std::vector<glm::mat4> _transformations;
  std::vector<glm::vec4> _couleurs;
  int _visible = -1;
  std::uint64_t _version = 1;
  mutable Bornes _bornes;
  mutable std::uint64_t _version_bornes = 0;
  mutable std::uint64_t _version_maillage_bornes = 0;
};

using MaillageMultiPartage = std::shared_ptr<MaillageMulti>;

}  // namespace moteur
