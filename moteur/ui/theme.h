#pragma once
// Theme : police et taille par défaut, puis styles, couleurs, constantes, polices et tailles de
// police rangés par type de contrôle (« Bouton », « Etiquette », « ConteneurPanneau »…) et par nom.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "moteur/ui/police.h"
#include "moteur/ui/style_boite.h"

namespace moteur {

class Theme {
 public:
  // Police et taille utilisées par tout contrôle sans police propre sous ce thème.
  void regler_police_defaut(std::shared_ptr<Police> p) { _police_defaut = std::move(p); }
  const std::shared_ptr<Police>& police_defaut() const { return _police_defaut; }
  void regler_taille_defaut(int t) { _taille_defaut = t; }
  int taille_defaut() const { return _taille_defaut; }  // 0 : non réglée

  void regler_style(const std::string& type, const std::string& nom, StylePartage s) { _styles[type][nom] = std::move(s); }
  void regler_couleur(const std::string& type, const std::string& nom, glm::vec4 c) { _couleurs[type][nom] = c; }
  void regler_constante(const std::string& type, const std::string& nom, int v) { _constantes[type][nom] = v; }
  void regler_police(const std::string& type, const std::string& nom, std::shared_ptr<Police> p) {
    _polices[type][nom] = std::move(p);
  }
  void regler_taille_police(const std::string& type, const std::string& nom, int t) { _tailles[type][nom] = t; }

  StylePartage style(const std::string& type, const std::string& nom) const { return chercher(_styles, type, nom); }
  std::optional<glm::vec4> couleur(const std::string& type, const std::string& nom) const {
    return chercher_opt(_couleurs, type, nom);
  }
  std::optional<int> constante(const std::string& type, const std::string& nom) const {
    return chercher_opt(_constantes, type, nom);
  }
  std::shared_ptr<Police> police(const std::string& type, const std::string& nom) const {
    return chercher(_polices, type, nom);
  }
  std::optional<int> taille_police(const std::string& type, const std::string& nom) const {
    return chercher_opt(_tailles, type, nom);
  }

  // Le thème par défaut de la plateforme : utilisé par tout contrôle sans thème ; sa police par
  // défaut peut être remplacée (regler_police_defaut).
  static Theme& defaut();
  // Police de secours du thème : essayée pour tout glyphe qu'une police et sa liste n'ont pas.
  static const std::shared_ptr<Police>& police_secours();
  static void regler_police_secours(std::shared_ptr<Police> p);

 private:
  template <class M>
  static auto chercher(const M& m, const std::string& type, const std::string& nom) ->
      typename M::mapped_type::mapped_type {
    auto t = m.find(type);
    if (t == m.end()) return {};
    auto n = t->second.find(nom);
    return n == t->second.end() ? typename M::mapped_type::mapped_type{} : n->second;
  }
  template <class M>
  static auto chercher_opt(const M& m, const std::string& type, const std::string& nom)
      -> std::optional<typename M::mapped_type::mapped_type> {
    auto t = m.find(type);
    if (t == m.end()) return std::nullopt;
    auto n = t->second.find(nom);
    if (n == t->second.end()) return std::nullopt;
    return n->second;
  }

  std::shared_ptr<Police> _police_defaut;
  int _taille_defaut = 0;
  std::map<std::string, std::map<std::string, StylePartage>> _styles;
  std::map<std::string, std::map<std::string, glm::vec4>> _couleurs;
  std::map<std::string, std::map<std::string, int>> _constantes;
  std::map<std::string, std::map<std::string, std::shared_ptr<Police>>> _polices;
  std::map<std::string, std::map<std::string, int>> _tailles;
};

using ThemePartage = std::shared_ptr<Theme>;

}  // namespace moteur
