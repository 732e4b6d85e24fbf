#pragma once
// Canevas qui note chaque primitive demandée (sorte, points, couleur, largeur, texte) au lieu de
// la tracer : les essais lisent ce qu'une passe de dessin a voulu montrer.
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/dessin2d.h"
#include "moteur/ui/canevas.h"

namespace essais {

struct Trace {
  std::string sorte;  // "ligne", "pointilles", "polyligne", "arc", "anneau", "polygone", "rectangle", "cercle", "texte"
  std::vector<glm::vec2> points;
  glm::vec4 couleur{0.0f};
  float largeur = 0.0f;   // épaisseur du trait ; rayon d'un cercle ou d'un anneau
  int segments = 0;
  bool lisse = false;
  bool ferme = false;
  float tiret = 0.0f;
  std::string texte;
  int taille = 0;
  float contour = 0.0f;
  glm::vec4 couleur_contour{0.0f};
};

inline Trace trace(std::string sorte, std::vector<glm::vec2> points, glm::vec4 couleur, float largeur = 0.0f,
                   int segments = 0, bool lisse = false, bool ferme = false) {
  Trace t;
  t.sorte = std::move(sorte);
  t.points = std::move(points);
  t.couleur = couleur;
  t.largeur = largeur;
  t.segments = segments;
  t.lisse = lisse;
  t.ferme = ferme;
  return t;
}

class CanevasEnregistreur : public moteur::Canevas {
 public:
  CanevasEnregistreur() : moteur::Canevas(_liste) {}
  std::vector<Trace> traces;

  void ligne(glm::vec2 a, glm::vec2 b, glm::vec4 c, float l, bool lisse) override {
    traces.push_back(trace("ligne", {a, b}, c, l, 0, lisse));
  }
  void ligne_pointillee(glm::vec2 a, glm::vec2 b, glm::vec4 c, float l, float tiret, bool lisse) override {
    Trace t = trace("pointilles", {a, b}, c, l, 0, lisse);
    t.tiret = tiret;
    traces.push_back(t);
  }
  void polyligne(const std::vector<glm::vec2>& p, glm::vec4 c, float l, moteur::OptionsTrait o) override {
    traces.push_back(trace("polyligne", p, c, l, 0, o.lisse, o.ferme));
  }
  void polyligne_couleurs(const std::vector<glm::vec2>& p, const std::vector<glm::vec4>& c, float l,
                          moteur::OptionsTrait o) override {
    traces.push_back(trace("polyligne", p, c.empty() ? glm::vec4(0.0f) : c.front(), l, 0, o.lisse, o.ferme));
  }
  void arc(glm::vec2 centre, float r, float, float, int seg, glm::vec4 c, float l, bool lisse) override {
    Trace t = trace("arc", {centre}, c, l, seg, lisse);
    t.contour = r;
    traces.push_back(t);
  }
  void anneau(glm::vec2 centre, float r, int seg, glm::vec4 c, float l, bool lisse) override {
    Trace t = trace("anneau", {centre}, c, l, seg, lisse);
    t.contour = r;
    traces.push_back(t);
  }
  void polygone(const std::vector<glm::vec2>& p, glm::vec4 c, bool lisse) override {
    traces.push_back(trace("polygone", p, c, 0.0f, 0, lisse));
  }
  void polygone_couleurs(const std::vector<glm::vec2>& p, const std::vector<glm::vec4>& c) override {
    traces.push_back(trace("polygone", p, c.empty() ? glm::vec4(0.0f) : c.front()));
  }
  void rectangle(moteur::Rect2D r, glm::vec4 c, bool, float l) override {
    traces.push_back(trace("rectangle", {r.position, r.position + r.taille}, c, l));
  }
  void cercle(glm::vec2 centre, float r, glm::vec4 c, int seg, bool lisse) override {
    traces.push_back(trace("cercle", {centre}, c, r, seg, lisse));
  }
  void texte(const moteur::Police&, glm::vec2 p, std::string_view t, int taille, glm::vec4 c, float contour,
             glm::vec4 cc, const moteur::Police*) override {
    Trace tr = trace("texte", {p}, c);
    tr.texte = std::string(t);
    tr.taille = taille;
    tr.contour = contour;
    tr.couleur_contour = cc;
    traces.push_back(tr);
  }

  std::vector<Trace> de_sorte(std::string_view s) const {
    std::vector<Trace> r;
    for (const Trace& t : traces)
      if (t.sorte == s) r.push_back(t);
    return r;
  }
  // Le premier texte égal à `t`, ou nul.
  const Trace* texte_egal(std::string_view t) const {
    for (const Trace& x : traces)
      if (x.sorte == "texte" && x.texte == t) return &x;
    return nullptr;
  }
  std::vector<std::string> textes() const {
    std::vector<std::string> r;
    for (const Trace& t : traces)
      if (t.sorte == "texte") r.push_back(t.texte);
    return r;
  }

 private:
  moteur::ListeDessin2D _liste;
};

}  // namespace essais
