#include "moteur/rendu/programmes_gl.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "moteur/base/journal.h"
#include "moteur/rendu/ressources_gpu.h"
#include "moteur/rendu/shaders_internes.h"

namespace moteur {

namespace {

const std::string ENTETE = "#version 330 core\n";

GLuint compiler(GLenum genre, const std::string& source, const std::string& nom) {
  GLuint s = glCreateShader(genre);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    avertir("programme « " + nom + " » : compilation refusée : " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compile et lie un programme ; false et avertissement « [kervo] » en cas d'échec.
bool lier(Programme& p, const std::string& vs, const std::string& fs, const std::string& nom) {
  GLuint v = compiler(GL_VERTEX_SHADER, vs, nom);
  GLuint f = compiler(GL_FRAGMENT_SHADER, fs, nom);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    avertir("programme « " + nom + " » : édition des liens refusée : " + log);
    glDeleteProgram(id);
    return false;
  }
  p.id = id;
  p.l = {glGetUniformLocation(id, "k_modele"),         glGetUniformLocation(id, "k_albedo"),
         glGetUniformLocation(id, "k_couleur_sommets"), glGetUniformLocation(id, "k_texture_canaux"),
         glGetUniformLocation(id, "k_sans_eclairage"),  glGetUniformLocation(id, "k_emission"),
         glGetUniformLocation(id, "k_rugosite"),        glGetUniformLocation(id, "k_sans_ombre"),
         glGetUniformLocation(id, "k_melange"),         glGetUniformLocation(id, "k_panneau")};
  GLuint bloc = glGetUniformBlockIndex(id, "Scene");
  if (bloc != GL_INVALID_INDEX) glUniformBlockBinding(id, bloc, 0);
  glUseProgram(id);
  // Unités de texture fixes.
  if (GLint l = glGetUniformLocation(id, "k_carte_ombre"); l >= 0) glUniform1i(l, UNITE_OMBRE);
  if (GLint l = glGetUniformLocation(id, "k_texture"); l >= 0) glUniform1i(l, UNITE_TEXTURE);
  // Tailles des tableaux déclarés.
  GLint n = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &n);
  for (GLint i = 0; i < n; ++i) {
    char nom_u[256];
    GLint taille = 0;
    GLenum type = 0;
    glGetActiveUniform(id, static_cast<GLuint>(i), sizeof nom_u, nullptr, &taille, &type, nom_u);
    std::string s(nom_u);
    if (auto c = s.find('['); c != std::string::npos) s = s.substr(0, c);
    p.tailles[s] = taille;
    // Tout échantillonneur 2D part sur l'unité des textures : jamais sur celle de l'ombre (autre type).
    if (type == GL_SAMPLER_2D && s != "k_texture") {
      const GLint l = glGetUniformLocation(id, nom_u);
      if (l >= 0) glUniform1i(l, UNITE_TEXTURE);
    }
  }
  return true;
}

}  // namespace

std::string Programmes::definitions(int v) const {
  std::string d = _vue_affichee ? "#define VUE_AFFICHEE\n" : "";
  if (v & 1) d += "#define AVEC_POINTS\n";
  if (v & 2) d += "#define AVEC_OMBRE\n";
  if (v & 4) d += "#define ECLAIRAGE_SOMMET\n";
  if (v & 8) d += "#define AVEC_TEXTURE\n";
  if (v & 16) d += "#define PANNEAU\n";
  return d;
}

bool Programmes::construire(bool vue_affichee) {
  _vue_affichee = vue_affichee;
  if (!standard_pour(0)) return false;
  const std::string d = definitions(0);
  if (!lier(ombre, ENTETE + glsl::SCENE + glsl::SOMMET_OMBRE, ENTETE + glsl::OMBRE_FRAGMENT, "ombre")) return false;
  if (!lier(ciel, ENTETE + glsl::SCENE + glsl::PLEIN_ECRAN, ENTETE + d + glsl::SCENE + glsl::CIEL_FRAGMENT, "ciel"))
    return false;
  if (!lier(lueur_reduire, ENTETE + glsl::PLEIN_ECRAN, ENTETE + d + glsl::SCENE + glsl::LUEUR_REDUIRE,
            "lueur réduite"))
    return false;
  if (vue_affichee) {
    if (!lier(lueur_ajouter, ENTETE + glsl::PLEIN_ECRAN, ENTETE + glsl::LUEUR_AJOUTER, "lueur ajoutée")) return false;
  } else if (!lier(composer, ENTETE + glsl::PLEIN_ECRAN, ENTETE + glsl::SCENE + glsl::COMPOSER, "composition")) {
    return false;
  }
  if (!lier(deux_d, ENTETE + glsl::SOMMET_2D, ENTETE + glsl::FRAGMENT_2D, "2d")) return false;
  _courant = 0;
  return true;
}

Programme* Programmes::standard_pour(int v) {
  Programme& p = standard[v];
  if (p.id) return &p;
  const std::string d = definitions(v);
  const std::string vs = ENTETE + d + glsl::SCENE + glsl::SOMMET_ENTREES + glsl::SOMMET;
  const std::string fs = ENTETE + d + glsl::SCENE + glsl::FRAGMENT_DEBUT + glsl::FRAGMENT_FIN;
  _courant = 0;
  return lier(p, vs, fs, "standard") ? &p : nullptr;
}

Programme* Programmes::surface(const std::string& nom, int v, const std::string& definition) {
  const std::string cle = definition.empty() ? nom : nom + "#" + definition;
  auto it = _surfaces.find(cle);
  if (it != _surfaces.end() && it->second[v].id) return &it->second[v];
  if (_refuses.count(cle)) return nullptr;
  auto src = _sources.find(nom);
  if (src == _sources.end()) {
    auto texte = lire_programme(nom);
    if (!texte) {
      avertir("programme de surface introuvable : " + chemin_programme(nom) + " (matériau standard)");
      _refuses.insert(nom);
      return nullptr;
    }
    src = _sources.emplace(nom, *texte + "\n").first;
  }
  const std::string& code = src->second;
  const bool a_sommet = code.find("A_SOMMET") != std::string::npos;
  const std::string d = definitions(v) + (definition.empty() ? "" : "#define " + definition + "\n");
  const std::string vs = ENTETE + d + "#define ETAGE_SOMMET\n" + glsl::SCENE + glsl::SOMMET_ENTREES +
                         (a_sommet ? "#line 1 1\n" + code : "") + "#line 1 0\n" + glsl::SOMMET;
  const std::string fs = ENTETE + d + "#define ETAGE_FRAGMENT\n#define PROGRAMME\n" + glsl::SCENE +
                         glsl::FRAGMENT_DEBUT + "#line 1 1\n" + code + "#line 1 0\n" + glsl::FRAGMENT_FIN;
  Programme p;
  _courant = 0;
  if (!lier(p, vs, fs, cle)) {
    _refuses.insert(cle);
    return nullptr;
  }
  p.a_sommet = a_sommet;
  Programme& place = _surfaces[cle][v];
  place = std::move(p);
  return &place;
}

void Programmes::regler_uniforme(Programme& p, const std::string& nom, const ValeurParametre& v, GLuint* unite,
                                 RessourcesGpu& ressources) {
  const GLint l = p.lieu(nom);
  if (l < 0) return;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) glUniform1i(l, x ? 1 : 0);
        else if constexpr (std::is_same_v<T, int>) glUniform1i(l, x);
        else if constexpr (std::is_same_v<T, float>) glUniform1f(l, x);
        else if constexpr (std::is_same_v<T, glm::vec2>) glUniform2fv(l, 1, glm::value_ptr(x));
        else if constexpr (std::is_same_v<T, glm::vec3>) glUniform3fv(l, 1, glm::value_ptr(x));
        else if constexpr (std::is_same_v<T, glm::vec4>) glUniform4fv(l, 1, glm::value_ptr(x));
        else if constexpr (std::is_same_v<T, std::vector<glm::vec4>>) {
          // Tableau de taille fixe : on n'écrit jamais au-delà de la taille déclarée.
          auto t = p.tailles.find(nom);
          const GLint max = t != p.tailles.end() ? t->second : 1;
          const GLsizei n = static_cast<GLsizei>(std::min<std::size_t>(x.size(), static_cast<std::size_t>(max)));
          if (n > 0) glUniform4fv(l, n, glm::value_ptr(x[0]));
        } else if constexpr (std::is_same_v<T, ImagePartagee>) {
          if (!x || *unite >= 16) return;
          const GLuint id = ressources.texture(*x);
          glActiveTexture(GL_TEXTURE0 + *unite);
          glBindTexture(GL_TEXTURE_2D, id);
          glUniform1i(l, static_cast<GLint>(*unite));
          ++*unite;
        }
      },
      v);
}

ValeurParametre Programmes::valeur_nulle(const ValeurParametre& v) {
  return std::visit([](const auto& x) -> ValeurParametre {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<T, std::vector<glm::vec4>>) return std::vector<glm::vec4>(x.size(), glm::vec4(0.0f));
    else if constexpr (std::is_same_v<T, ImagePartagee>) return ImagePartagee{};
    else return T{};
  }, v);
}
void Programmes::liberer_tout() {
  for (Programme& p : standard)
    if (p.id) glDeleteProgram(p.id);
  for (Programme* p : {&ombre, &ciel, &lueur_reduire, &lueur_ajouter, &composer, &deux_d})
    if (p->id) glDeleteProgram(p->id);
  for (auto& [k, variantes] : _surfaces)
    for (Programme& p : variantes)
      if (p.id) glDeleteProgram(p.id);
}

}  // namespace moteur
