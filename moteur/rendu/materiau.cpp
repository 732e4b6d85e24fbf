/*
 * Resolves the folder and path of shader files, looks up and removes material parameters by name,
 * and rasterises a radial gradient into an RGBA image. The folder override is one string shared by
 * its setter and the path builders; while it is empty the default folder applies, and a change
 * only affects paths built afterwards.
 */
#include "moteur/rendu/materiau.h"

#include "moteur/donnees/fichiers.h"

#include <algorithm>
#include <cmath>

namespace moteur {

namespace {
std::string dossier_programmes_regle;
}

std::string dossier_programmes() {
  return dossier_programmes_regle.empty() ? Fichiers::chemin_programme("shaders") : dossier_programmes_regle;
}
void regler_dossier_programmes(std::string dossier) { dossier_programmes_regle = std::move(dossier); }
std::string chemin_programme(std::string_view nom) { return dossier_programmes() + "/" + std::string(nom) + ".glsl"; }

const ValeurParametre* MateriauProgramme::parametre(std::string_view nom) const {
  auto it = _parametres.find(nom);
  return it == _parametres.end() ? nullptr : &it->second;
}

void MateriauProgramme::effacer(std::string_view nom) {
  auto it = _parametres.find(nom);
  if (it != _parametres.end()) _parametres.erase(it);
}

ImagePartagee texture_degrade_radial(int taille, const std::vector<ArretDegrade>& arrets) {
  taille = std::max(taille, 1);
  auto img = std::make_shared<Image>(taille, taille, 4);
  std::vector<ArretDegrade> a = arrets;
  // The interpolation walks neighbouring pairs, so positions must ascend; sorting the copy leaves
  // the caller's list alone.
  std::sort(a.begin(), a.end(), [](const ArretDegrade& x, const ArretDegrade& y) { return x.position < y.position; });
  // Keeps front() and back() valid: no stops means opaque white everywhere.
  if (a.empty()) a.push_back({0.0f, glm::vec4(1.0f)});
  auto couleur = [&](float t) {
    if (t <= a.front().position) return a.front().couleur;
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (t <= a[i].position) {
        const float l = a[i].position - a[i - 1].position;
        // Stops at 0.2 and 0.6 with t = 0.3 give f = 0.25.
        const float f = l > 0 ? (t - a[i - 1].position) / l : 1.0f;
        return glm::mix(a[i - 1].couleur, a[i].couleur, f);
      }
    }
    return a.back().couleur;
  };
  const float rayon = taille * 0.5f;
  for (int y = 0; y < taille; ++y)
    for (int x = 0; x < taille; ++x) {
      // Distance du centre du pixel au centre de l'image, en fraction du rayon.
      const float dx = (x + 0.5f) - rayon, dy = (y + 0.5f) - rayon;
      // Corners lie beyond the radius: at size 4, pixel (0, 0) is at 2.12 / 2 = 1.06. Clamping
      // keeps each channel within 0 to 255 once scaled.
      const glm::vec4 c = glm::clamp(couleur(std::sqrt(dx * dx + dy * dy) / rayon), 0.0f, 1.0f);
      std::uint8_t* p = img->pixel(x, y);
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
    }
  img->modifiee();
  return img;
}

}  // namespace moteur
