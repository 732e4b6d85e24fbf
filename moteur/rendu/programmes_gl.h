#pragma once
// Programmes GLSL du rendu : le standard (en variantes), ceux des passes (ombre, ciel, lueur, 2D) et les
// programmes de surface lus par nom ; réglage des paramètres nommés des matériaux.
#include <epoxy/gl.h>

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "moteur/scene/materiau.h"

namespace moteur {

class RessourcesGpu;

struct Programme {
  GLuint id = 0;
  bool a_sommet = false;
  std::unordered_map<std::string, GLint> lieux;
  // Tableaux : taille déclarée.
  std::unordered_map<std::string, GLint> tailles;
  // Paramètres déjà réglés par une instance (à remettre pour les autres noeuds).
  std::unordered_map<std::string, ValeurParametre> valeurs_instance;
  // Réglages de chaque élément (ou lot 2D) dessiné : lieux lus une fois à l'édition des liens.
  struct {
    GLint modele, albedo, couleur_sommets, texture_canaux, sans_eclairage, emission, rugosite, sans_ombre, melange,
        panneau;
  } l{};
  GLint lieu(const std::string& nom) {
    auto it = lieux.find(nom);
    if (it != lieux.end()) return it->second;
    GLint l = glGetUniformLocation(id, nom.c_str());
    lieux.emplace(nom, l);
    return l;
  }
};

class Programmes {
 public:
  Programmes() = default;
  Programmes(const Programmes&) = delete;
  Programmes& operator=(const Programmes&) = delete;

  // Variantes : bit 0 lumières ponctuelles, bit 1 ombres du soleil (une boucle ou des lectures d'ombre
  // inutiles coûtent cher au rendu logiciel, même quand elles ne font rien), bit 2 éclairage aux
  // sommets (matériau standard mat, faces avant seulement), bit 3 texture du matériau (le rendu logiciel
  // exécute les deux côtés d'un « if » : sans ce bit, ni lecture ni conversion de texture au pixel), bit 4
  // panneau face à la caméra (sans lui, les sommets ne calculent que la transformation ordinaire).
  static constexpr int VARIANTES = 32;
  Programme standard[VARIANTES];
  Programme ombre, ciel, lueur_reduire, lueur_ajouter, composer, deux_d;

  // Les programmes du moteur ; false si l'un ne se construit pas. `vue_affichee` : la vue tient les
  // couleurs affichées (VUE_AFFICHEE, profil logiciel : chaque programme de la vue finit par l'affichage),
  // sinon la lumière linéaire, que `composer` affiche. Les mêmes sources GLSL servent aux deux.
  bool construire(bool vue_affichee);
  Programme* standard_pour(int v);
  // Programme de surface par nom (nul si le fichier manque ou ne compile pas : matériau standard) ;
  // « definition », si non vide, est définie (#define) devant le programme : une variante de plus.
  Programme* surface(const std::string& nom, int v, const std::string& definition = {});

  void utiliser(const Programme& p) {
    if (_courant != p.id) {
      glUseProgram(p.id);
      _courant = p.id;
    }
  }
  // Au début d'une image : l'état GL a pu changer hors du rendu.
  void oublier_courant() { _courant = 0; }

  // Règle un paramètre nommé ; unité de texture suivante dans *unite.
  static void regler_uniforme(Programme& p, const std::string& nom, const ValeurParametre& v, GLuint* unite,
                              RessourcesGpu& ressources);
  // Valeur nulle du même genre (un paramètre d'instance absent pour ce noeud).
  static ValeurParametre valeur_nulle(const ValeurParametre& v);

  void liberer_tout();

 private:
  std::string definitions(int v) const;

  // Par nom (suivi de « # » et de la définition pour une variante de noeud) et par variante.
  std::unordered_map<std::string, std::array<Programme, VARIANTES>> _surfaces;
  std::unordered_map<std::string, std::string> _sources;                 // texte des programmes de surface lus
  std::unordered_set<std::string> _refuses;
  GLuint _courant = 0;
  bool _vue_affichee = true;
};

}  // namespace moteur
