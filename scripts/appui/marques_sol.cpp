#include "scripts/appui/marques_sol.h"

#include <cmath>
#include <memory>

#include "moteur/maths/maths.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "scripts/modeles/geo.h"

namespace jeu::marques_sol {

namespace {

constexpr int COTES = 48;

void poser_anneau(moteur::ConstructeurMaillage& st, float ri, float re) {
  const moteur::Couleur blanc{1.0f, 1.0f, 1.0f};
  for (int k = 0; k < COTES; ++k) {
    const double a0 = moteur::DEUX_PI * k / COTES, a1 = moteur::DEUX_PI * (k + 1) / COTES;
    const glm::vec3 u0(std::cos(a0), 0.0f, std::sin(a0)), u1(std::cos(a1), 0.0f, std::sin(a1));
    Geo::_quad_oriente(st, u0 * ri, u0 * re, u1 * re, u1 * ri, {0.0f, 1.0f, 0.0f}, blanc);
  }
}

moteur::Lien<moteur::Noeud3D> poser(moteur::Noeud& parent, const glm::vec3& pos, moteur::ConstructeurMaillage& st,
                                    const moteur::MateriauPartage& mat) {
  auto n = std::make_unique<moteur::Noeud3D>("MarqueSol");
  n->regler_position(pos);
  auto mi = std::make_unique<moteur::InstanceMaillage>(st.finir(), mat, "MarqueSolMaillage");
  mi->projette_ombre = false;
  n->ajouter(std::move(mi));
  return parent.ajouter(std::move(n));
}

}  // namespace

moteur::MateriauPartage materiau_plat(const moteur::Couleur& c, float opacite) {
  auto m = std::make_shared<moteur::Materiau>();
  m->albedo = glm::vec4(c.r, c.g, c.b, opacite);
  m->sans_eclairage = true;
  m->melange = moteur::Melange::alpha;
  m->double_face = true;
  m->sans_ombre_recue = true;
  return m;
}

moteur::Lien<moteur::Noeud3D> anneau(moteur::Noeud& parent, const glm::vec3& pos, float interieur, float exterieur,
                                     const moteur::MateriauPartage& mat) {
  moteur::ConstructeurMaillage st;
  poser_anneau(st, interieur, exterieur);
  return poser(parent, pos, st, mat);
}

moteur::Lien<moteur::Noeud3D> anneau_croix(moteur::Noeud& parent, const glm::vec3& pos, float interieur,
                                           float exterieur, glm::vec3 barre, const moteur::MateriauPartage& mat) {
  moteur::ConstructeurMaillage st;
  poser_anneau(st, interieur, exterieur);
  const moteur::Couleur blanc{1.0f, 1.0f, 1.0f};
  for (double a : {0.25 * moteur::PI, 0.75 * moteur::PI}) {
    moteur::Transformation xf;
    xf.base = glm::mat3(glm::vec3(std::cos(a), 0.0f, -std::sin(a)), glm::vec3(0.0f, 1.0f, 0.0f),
                        glm::vec3(std::sin(a), 0.0f, std::cos(a)));
    Geo::boite(st, {0.0f, 0.0f, 0.0f}, barre, blanc, 0.0f, 0.0f, 0.0f, Geo::SANS_COULEUR, xf);
  }
  return poser(parent, pos, st, mat);
}

}  // namespace jeu::marques_sol
