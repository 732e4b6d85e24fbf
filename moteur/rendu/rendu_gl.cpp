#include "moteur/rendu/rendu_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/shaders_internes.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"

namespace moteur {

namespace {

constexpr int MAX_POINTS = 8;
constexpr GLuint UNITE_OMBRE = 0, UNITE_TEXTURE = 1, UNITE_PROGRAMME = 2;

glm::vec3 lin(const glm::vec3& c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }
glm::vec4 lin(const glm::vec4& c) { return glm::vec4(lin(glm::vec3(c)), c.a); }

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

const std::string ENTETE = "#version 330 core\n";

struct GpuMaillage {
  std::shared_ptr<BlocVie> vie;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint64_t version = 0;
  std::uint64_t generation = 0;  // change quand la disposition des attributs change
  GLsizei nombre = 0;
  bool indexe = false;
  GLenum mode = GL_TRIANGLES;
  GLintptr decalages[4] = {0, 0, 0, 0};
};

// Groupe d'instances contiguës dans le tampon d'un maillage multiple, bornes dans son repère.
struct GroupeGpu {
  GLint premier = 0;
  GLsizei nombre = 0;
  Bornes bornes;
};

struct GpuMulti {
  std::shared_ptr<BlocVie> vie;
  GLuint vbo = 0;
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

struct GpuTexture {
  std::shared_ptr<BlocVie> vie;
  GLuint id = 0;
  std::uint64_t version = 0;
  int l = 0, h = 0, c = 0;
};

struct GpuLigne {
  std::shared_ptr<BlocVie> vie;
  GLuint vao = 0, vbo = 0;
  std::uint64_t version = 0;
  GLsizei nombre = 0;
};

struct Element {
  const Maillage* maillage = nullptr;
  const Maillage* maillage_loin = nullptr;
  GpuMulti* multi = nullptr;
  // Multiples : groupes retenus, dans Interne::tranches_image.
  std::size_t premiere_tranche = 0, nombre_tranches = 0;
  const InstanceMaillage* instance = nullptr;
  const Materiau* materiau = nullptr;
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

struct Cible {
  GLuint fbo = 0, couleur = 0, profondeur = 0;
  glm::ivec2 taille{0};
  void liberer() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (couleur) glDeleteTextures(1, &couleur);
    if (profondeur) glDeleteRenderbuffers(1, &profondeur);
    fbo = couleur = profondeur = 0;
    taille = glm::ivec2(0);
  }
};

void creer_cible(Cible& c, glm::ivec2 t, GLenum format_interne, bool avec_profondeur) {
  c.liberer();
  c.taille = t;
  glGenTextures(1, &c.couleur);
  glBindTexture(GL_TEXTURE_2D, c.couleur);
  const GLenum type = format_interne == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
  const GLenum format = format_interne == GL_R11F_G11F_B10F ? GL_RGB : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_interne), t.x, t.y, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &c.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.couleur, 0);
  if (avec_profondeur) {
    glGenRenderbuffers(1, &c.profondeur);
    glBindRenderbuffer(GL_RENDERBUFFER, c.profondeur);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.x, t.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c.profondeur);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) avertir("tampon d'image incomplet");
}

// Distance du point à la boîte (0 dedans).
float distance_bornes(const Bornes& b, const glm::vec3& p) {
  const glm::vec3 d = glm::max(glm::max(b.min - p, p - b.max), glm::vec3(0.0f));
  return glm::length(d);
}

}  // namespace

struct RenduGL::Interne {
  bool pret = false;
  // Variantes des programmes d'éclairage : bit 0 lumières ponctuelles, bit 1 ombres du soleil (une boucle
  // ou des lectures d'ombre inutiles coûtent cher au rendu logiciel, même quand elles ne font rien),
  // bit 2 éclairage aux sommets (matériau standard mat, faces avant seulement).
  Programme standard[8];
  Programme ombre, ciel, lueur_extraire, lueur_flou, final_, deux_d;
  std::unordered_map<std::string, std::array<Programme, 8>> programmes;  // programmes de surface par nom et variante
  std::unordered_map<std::string, std::string> sources;    // texte des programmes de surface lus
  std::unordered_set<std::string> programmes_refuses;
  int variante = 0;
  GLuint ubo = 0, vao_vide = 0;
  GLuint vao_2d = 0, vbo_2d = 0, ibo_2d = 0;
  GLuint vao_dyn = 0, vbo_dyn = 0;  // particules
  Cible hdr, ldr, lueur_a, lueur_b;
  GLuint fbo_ombre = 0, tex_ombre = 0;
  int taille_ombre = 2048, taille_ombre_allouee = 0;

  std::unordered_map<const Maillage*, GpuMaillage> maillages;
  std::unordered_map<const MaillageMulti*, GpuMulti> multis;
  std::unordered_map<const Image*, GpuTexture> textures;
  std::unordered_map<const LigneBande*, GpuLigne> lignes;
  std::uint64_t generation = 0;

  Materiau materiau_defaut;
  Materiau materiau_particules;
  Materiau materiau_ligne;

  // Collecte de l'image.
  std::vector<Element> opaques, transparents;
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
  std::vector<Ombreur> ombreurs;
  // Tampons de travail gardés d'une image à l'autre : ordre et sommets des particules, indices 2D.
  std::vector<std::size_t> ordre_particules;
  std::vector<float> sommets_particules;
  std::vector<std::uint32_t> indices_2d;

  // État GL courant (évite les appels redondants).
  GLuint programme_courant = 0;
  BlocScene scene{};

  Interne() {
    materiau_defaut.couleur_sommets = true;
    materiau_particules.sans_eclairage = true;
    materiau_particules.couleur_sommets = true;
    materiau_particules.melange = Melange::alpha;
    materiau_particules.sans_ombre_recue = true;
    materiau_ligne.sans_eclairage = true;
    materiau_ligne.couleur_sommets = true;
  }

  void utiliser(const Programme& p) {
    if (programme_courant != p.id) {
      glUseProgram(p.id);
      programme_courant = p.id;
    }
  }

  // --- Ressources ---
  void lier_attributs(GpuMaillage& g) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.decalages[0]));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.decalages[1]));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.decalages[2]));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.decalages[3]));
    if (g.indexe) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  }

  GpuMaillage* maillage_gpu(const Maillage& m) {
    auto it = maillages.find(&m);
    if (it != maillages.end() && it->second.vie->objet != &m) {
      liberer(it->second);
      maillages.erase(it);
      it = maillages.end();
    }
    if (it == maillages.end()) {
      GpuMaillage g;
      g.vie = m.bloc_vie();
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      it = maillages.emplace(&m, g).first;
    }
    GpuMaillage& g = it->second;
    if (g.version != m.version()) {
      const std::size_t n = m.positions.size();
      const std::size_t tp = n * sizeof(glm::vec3), tn = tp, tc = n * sizeof(glm::vec4), tu = n * sizeof(glm::vec2);
      std::vector<std::uint8_t> donnees(tp + tn + tc + tu);
      std::memcpy(donnees.data(), m.positions.data(), tp);
      auto* nn = reinterpret_cast<glm::vec3*>(donnees.data() + tp);
      auto* cc = reinterpret_cast<glm::vec4*>(donnees.data() + tp + tn);
      auto* uu = reinterpret_cast<glm::vec2*>(donnees.data() + tp + tn + tc);
      for (std::size_t i = 0; i < n; ++i) {
        nn[i] = i < m.normales.size() ? m.normales[i] : glm::vec3(0, 1, 0);
        cc[i] = i < m.couleurs.size() ? m.couleurs[i] : glm::vec4(1.0f);
        uu[i] = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
      }
      g.decalages[0] = 0;
      g.decalages[1] = static_cast<GLintptr>(tp);
      g.decalages[2] = static_cast<GLintptr>(tp + tn);
      g.decalages[3] = static_cast<GLintptr>(tp + tn + tc);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(donnees.size()), donnees.data(), GL_STATIC_DRAW);
      g.indexe = !m.indices.empty();
      if (g.indexe) {
        // Indices hors bornes écartés : un maillage mal formé ne doit pas lire hors du tampon.
        std::vector<std::uint32_t> idx;
        idx.reserve(m.indices.size());
        for (auto i : m.indices) idx.push_back(i < n ? i : 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
      }
      lier_attributs(g);
      glBindVertexArray(0);
      g.mode = m.primitive == Primitive::lignes ? GL_LINES : GL_TRIANGLES;
      const std::size_t par = m.primitive == Primitive::lignes ? 2 : 3;
      g.nombre = static_cast<GLsizei>(((g.indexe ? m.indices.size() : n) / par) * par);
      g.version = m.version();
      g.generation = ++generation;
    }
    return &g;
  }

  // Tampon des instances d'un maillage multiple, rangées par groupe.
  GpuMulti* multi_gpu(const MaillageMulti& mm) {
    auto it = multis.find(&mm);
    if (it != multis.end() && it->second.vie->objet != &mm) {
      liberer(it->second);
      multis.erase(it);
      it = multis.end();
    }
    if (it == multis.end()) {
      GpuMulti g;
      g.vie = mm.bloc_vie();
      glGenBuffers(1, &g.vbo);
      it = multis.emplace(&mm, g).first;
    }
    GpuMulti& g = it->second;
    const std::uint64_t vm = mm.maillage() ? mm.maillage()->version() : 0;
    if (g.version != mm.version() || g.version_maillage != vm) {
      const std::size_t n = mm.nombre_visible();
      // Ordre des instances : par carré (ligne après ligne), l'ordre d'origine dans chaque carré.
      std::vector<std::uint32_t> ordre(n);
      std::vector<std::pair<std::int64_t, std::int64_t>> cles(n, {0, 0});
      for (std::size_t i = 0; i < n; ++i) {
        ordre[i] = static_cast<std::uint32_t>(i);
        if (mm.cote_groupes() > 0.0f) {
          const glm::vec4& t = mm.transformations()[i][3];
          cles[i] = {static_cast<std::int64_t>(std::floor(t.z / mm.cote_groupes())),
                     static_cast<std::int64_t>(std::floor(t.x / mm.cote_groupes()))};
        }
      }
      std::stable_sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) { return cles[a] < cles[b]; });
      std::vector<float> d(n * 20);
      g.groupes.clear();
      const Bornes locales = mm.maillage() ? mm.maillage()->bornes() : Bornes{};
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = ordre[k];
        std::memcpy(&d[k * 20], glm::value_ptr(mm.transformations()[i]), 16 * sizeof(float));
        std::memcpy(&d[k * 20 + 16], glm::value_ptr(mm.couleurs()[i]), 4 * sizeof(float));
        if (k == 0 || cles[i] != cles[ordre[k - 1]]) g.groupes.push_back({static_cast<GLint>(k), 0, Bornes{}});
        GroupeGpu& gr = g.groupes.back();
        ++gr.nombre;
        if (!locales.vide) gr.bornes.etendre(locales.transformees(mm.transformations()[i]));
      }
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_DYNAMIC_DRAW);
      g.visibles = static_cast<GLsizei>(n);
      g.version = mm.version();
      g.version_maillage = vm;
    }
    return &g;
  }

  // Tableau de sommets qui associe un maillage (proche ou lointain) aux instances.
  GLuint vao_multi(GpuMulti& g, GpuMaillage& gm, const Maillage* m, int k) {
    if (!g.vao[k]) glGenVertexArrays(1, &g.vao[k]);
    if (g.generation_maillage[k] != gm.generation || g.maillage[k] != m) {
      glBindVertexArray(g.vao[k]);
      lier_attributs(gm);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      for (int c = 0; c < 5; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribDivisor(4 + c, 1);
      }
      g.generation_maillage[k] = gm.generation;
      g.maillage[k] = m;
    }
    return g.vao[k];
  }

  // Dessine une suite d'instances (le tableau de sommets est lié) : les attributs d'instance
  // pointent sur son début (GL 3.3 n'a pas d'instance de base).
  void dessiner_instances(const GpuMulti& g, const GpuMaillage& gm, GLenum mode, GLint premier, GLsizei nombre) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const std::uintptr_t base = static_cast<std::uintptr_t>(premier) * 20 * sizeof(float);
    for (int c = 0; c < 5; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                            reinterpret_cast<void*>(base + static_cast<std::uintptr_t>(c * 4 * sizeof(float))));
    if (gm.indexe) glDrawElementsInstanced(mode, gm.nombre, GL_UNSIGNED_INT, nullptr, nombre);
    else glDrawArraysInstanced(mode, 0, gm.nombre, nombre);
  }

  // Groupes d'un multiple retenus par un test (bornes monde), fusionnés quand ils se suivent au même
  // niveau de détail ; la distance du centre à l'oeil choisit le niveau. Ajoutés au bout de t ;
  // rend leur nombre.
  template <class Test>
  std::size_t tranches(std::vector<Tranche>& t, const GpuMulti& g, const glm::mat4& monde, bool avec_loin,
                       float distance_loin, const glm::vec3& oeil, Test&& retenu) {
    const std::size_t debut = t.size();
    for (const GroupeGpu& gr : g.groupes) {
      const Bornes b = gr.bornes.transformees(monde);
      if (!retenu(b)) continue;
      const bool loin = avec_loin && glm::length(b.centre() - oeil) > distance_loin;
      if (t.size() > debut && t.back().loin == loin && t.back().premier + t.back().nombre == gr.premier)
        t.back().nombre += gr.nombre;
      else t.push_back({gr.premier, gr.nombre, loin});
    }
    return t.size() - debut;
  }

  GLuint texture_gpu(const Image& img) {
    auto it = textures.find(&img);
    if (it != textures.end() && it->second.vie->objet != &img) {
      glDeleteTextures(1, &it->second.id);
      textures.erase(it);
      it = textures.end();
    }
    if (it == textures.end()) {
      GpuTexture g;
      g.vie = img.bloc_vie();
      glGenTextures(1, &g.id);
      it = textures.emplace(&img, g).first;
    }
    GpuTexture& g = it->second;
    if (g.version != img.version()) {
      glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const int c = img.canaux() == 1 ? 1 : 4;
      const GLenum format = c == 1 ? GL_RED : GL_RGBA;
      const bool complete = img.largeur() > 0 && img.hauteur() > 0 &&
                            img.pixels().size() >= static_cast<std::size_t>(img.largeur()) * img.hauteur() * c &&
                            (img.canaux() == 1 || img.canaux() == 4);
      if (!complete) {
        const std::uint8_t blanc[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blanc);
        g.l = g.h = 1;
        g.c = 4;
      } else if (g.l == img.largeur() && g.h == img.hauteur() && g.c == c) {
        // Même taille : mise à jour sur place.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.largeur(), img.hauteur(), format, GL_UNSIGNED_BYTE, img.pixels().data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, c == 1 ? GL_R8 : GL_RGBA8, img.largeur(), img.hauteur(), 0, format,
                     GL_UNSIGNED_BYTE, img.pixels().data());
        g.l = img.largeur();
        g.h = img.hauteur();
        g.c = c;
      }
      const GLint filtre = img.filtre ? GL_LINEAR : GL_NEAREST;
      const GLint bord = img.repetee ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filtre);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtre);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, bord);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, bord);
      g.version = img.version();
    }
    return g.id;
  }

  int canaux_texture(const Image& img) const { return img.canaux() == 1 ? 1 : 4; }

  void liberer(GpuMaillage& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  void liberer(GpuMulti& g) {
    for (GLuint& v : g.vao)
      if (v) glDeleteVertexArrays(1, &v);
    glDeleteBuffers(1, &g.vbo);
  }
  void liberer(GpuLigne& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
  }

  // Libère ce dont l'objet en mémoire a disparu.
  void balayer() {
    for (auto it = maillages.begin(); it != maillages.end();) {
      if (!it->second.vie->objet) {
        liberer(it->second);
        it = maillages.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = multis.begin(); it != multis.end();) {
      if (!it->second.vie->objet) {
        liberer(it->second);
        it = multis.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (!it->second.vie->objet) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = lignes.begin(); it != lignes.end();) {
      if (!it->second.vie->objet) {
        liberer(it->second);
        it = lignes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- Programmes ---
  static std::string definitions(int v) {
    std::string d;
    if (v & 1) d += "#define AVEC_POINTS\n";
    if (v & 2) d += "#define AVEC_OMBRE\n";
    if (v & 4) d += "#define ECLAIRAGE_SOMMET\n";
    return d;
  }

  bool construire_standard() {
    if (!standard_pour(0)) return false;
    if (!lier(ombre, ENTETE + glsl::SCENE + glsl::SOMMET_OMBRE, ENTETE + glsl::OMBRE_FRAGMENT, "ombre")) return false;
    if (!lier(ciel, ENTETE + glsl::SCENE + glsl::PLEIN_ECRAN, ENTETE + glsl::SCENE + glsl::CIEL_FRAGMENT, "ciel"))
      return false;
    if (!lier(lueur_extraire, ENTETE + glsl::PLEIN_ECRAN, ENTETE + glsl::LUEUR_EXTRAIRE, "lueur")) return false;
    if (!lier(lueur_flou, ENTETE + glsl::PLEIN_ECRAN, ENTETE + glsl::LUEUR_FLOU, "flou")) return false;
    if (!lier(final_, ENTETE + glsl::PLEIN_ECRAN, ENTETE + glsl::FINAL_FRAGMENT, "final")) return false;
    if (!lier(deux_d, ENTETE + glsl::SOMMET_2D, ENTETE + glsl::FRAGMENT_2D, "2d")) return false;
    glUseProgram(final_.id);
    glUniform1i(final_.lieu("k_hdr"), 0);
    glUniform1i(final_.lieu("k_lueur"), 1);
    programme_courant = 0;
    return true;
  }

  Programme* standard_pour(int v) {
    Programme& p = standard[v];
    if (p.id) return &p;
    const std::string d = definitions(v);
    const std::string vs = ENTETE + d + glsl::SCENE + glsl::SOMMET;
    const std::string fs = ENTETE + d + glsl::SCENE + glsl::FRAGMENT_DEBUT + glsl::FRAGMENT_FIN;
    programme_courant = 0;
    return lier(p, vs, fs, "standard") ? &p : nullptr;
  }

  // Programme de surface par nom (nul si le fichier manque ou ne compile pas : matériau standard).
  Programme* programme_surface(const std::string& nom, int v) {
    auto it = programmes.find(nom);
    if (it != programmes.end() && it->second[v].id) return &it->second[v];
    if (programmes_refuses.count(nom)) return nullptr;
    auto src = sources.find(nom);
    if (src == sources.end()) {
      auto texte = lire_programme(nom);
      if (!texte) {
        avertir("programme de surface introuvable : " + chemin_programme(nom) + " (matériau standard)");
        programmes_refuses.insert(nom);
        return nullptr;
      }
      src = sources.emplace(nom, *texte + "\n").first;
    }
    const std::string& code = src->second;
    const bool a_sommet = code.find("A_SOMMET") != std::string::npos;
    const std::string d = definitions(v);
    const std::string vs = ENTETE + d + "#define ETAGE_SOMMET\n" + glsl::SCENE +
                           (a_sommet ? "#line 1 1\n" + code : "") + "#line 1 0\n" + glsl::SOMMET;
    const std::string fs = ENTETE + d + "#define ETAGE_FRAGMENT\n#define PROGRAMME\n" + glsl::SCENE +
                           glsl::FRAGMENT_DEBUT + "#line 1 1\n" + code + "#line 1 0\n" + glsl::FRAGMENT_FIN;
    Programme p;
    programme_courant = 0;
    if (!lier(p, vs, fs, nom)) {
      programmes_refuses.insert(nom);
      return nullptr;
    }
    p.a_sommet = a_sommet;
    Programme& place = programmes[nom][v];
    place = std::move(p);
    return &place;
  }

  // Règle un paramètre nommé ; unité de texture suivante dans *unite.
  void regler_uniforme(Programme& p, const std::string& nom, const ValeurParametre& v, GLuint* unite) {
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
            const GLuint id = texture_gpu(*x);
            glActiveTexture(GL_TEXTURE0 + *unite);
            glBindTexture(GL_TEXTURE_2D, id);
            glUniform1i(l, static_cast<GLint>(*unite));
            ++*unite;
          }
        },
        v);
  }

  // Valeur nulle du même genre (un paramètre d'instance absent pour ce noeud).
  static ValeurParametre valeur_nulle(const ValeurParametre& v) {
    return std::visit([](const auto& x) -> ValeurParametre {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, std::vector<glm::vec4>>) return std::vector<glm::vec4>(x.size(), glm::vec4(0.0f));
      else if constexpr (std::is_same_v<T, ImagePartagee>) return ImagePartagee{};
      else return T{};
    }, v);
  }
};

RenduGL::RenduGL() : _i(std::make_unique<Interne>()) {}

RenduGL::~RenduGL() {
  if (!_i->pret) return;
  // Le contexte GL est encore courant (la fenêtre le détruit après nous).
  Interne& I = *_i;
  for (auto& [k, g] : I.maillages) I.liberer(g);
  for (auto& [k, g] : I.multis) I.liberer(g);
  for (auto& [k, g] : I.lignes) I.liberer(g);
  for (auto& [k, g] : I.textures) glDeleteTextures(1, &g.id);
  for (Programme& p : I.standard)
    if (p.id) glDeleteProgram(p.id);
  for (Programme* p : {&I.ombre, &I.ciel, &I.lueur_extraire, &I.lueur_flou, &I.final_, &I.deux_d})
    if (p->id) glDeleteProgram(p->id);
  for (auto& [k, variantes] : I.programmes)
    for (Programme& p : variantes)
      if (p.id) glDeleteProgram(p.id);
  I.hdr.liberer();
  I.ldr.liberer();
  I.lueur_a.liberer();
  I.lueur_b.liberer();
  if (I.fbo_ombre) glDeleteFramebuffers(1, &I.fbo_ombre);
  if (I.tex_ombre) glDeleteTextures(1, &I.tex_ombre);
  GLuint tampons[] = {I.ubo, I.vbo_2d, I.ibo_2d, I.vbo_dyn};
  glDeleteBuffers(4, tampons);
  GLuint vaos[] = {I.vao_vide, I.vao_2d, I.vao_dyn};
  glDeleteVertexArrays(3, vaos);
}

bool RenduGL::initialiser() {
  Interne& I = *_i;
  if (I.pret) return true;
  if (epoxy_gl_version() < 33) {
    avertir("OpenGL 3.3 indisponible (version " + std::to_string(epoxy_gl_version()) + ")");
    return false;
  }
  if (!I.construire_standard()) return false;
  glGenBuffers(1, &I.ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, I.ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(BlocScene), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, I.ubo);
  glGenVertexArrays(1, &I.vao_vide);
  // Passe 2D : sommets position, uv, couleur.
  glGenVertexArrays(1, &I.vao_2d);
  glGenBuffers(1, &I.vbo_2d);
  glGenBuffers(1, &I.ibo_2d);
  glBindVertexArray(I.vao_2d);
  glBindBuffer(GL_ARRAY_BUFFER, I.vbo_2d);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Sommet2D), reinterpret_cast<void*>(offsetof(Sommet2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Sommet2D), reinterpret_cast<void*>(offsetof(Sommet2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sommet2D), reinterpret_cast<void*>(offsetof(Sommet2D, couleur)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.ibo_2d);
  // Particules et lignes : position, normale, couleur (uv constants).
  glGenVertexArrays(1, &I.vao_dyn);
  glGenBuffers(1, &I.vbo_dyn);
  glBindVertexArray(I.vao_dyn);
  glBindBuffer(GL_ARRAY_BUFFER, I.vbo_dyn);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(10 * sizeof(float)));
  glBindVertexArray(0);
  I.pret = true;
  return true;
}

void RenduGL::regler_taille_ombre(int t) { _i->taille_ombre = std::clamp(t, 256, 8192); }

std::size_t RenduGL::objets_gpu() const {
  _i->balayer();
  return _i->maillages.size() + _i->multis.size() + _i->textures.size() + _i->lignes.size();
}

void RenduGL::lire(Image& image) const {
  image.redimensionner(_taille.x, _taille.y, 4);
  if (_taille.x <= 0 || !_i->ldr.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _dans_fenetre ? 0 : _i->ldr.fbo);
  if (_dans_fenetre) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> brut(static_cast<std::size_t>(_taille.x) * _taille.y * 4);
  glReadPixels(0, 0, _taille.x, _taille.y, GL_RGBA, GL_UNSIGNED_BYTE, brut.data());
  // GL lit de bas en haut : on retourne les lignes.
  const std::size_t ligne = static_cast<std::size_t>(_taille.x) * 4;
  for (int y = 0; y < _taille.y; ++y)
    std::memcpy(image.pixels().data() + y * ligne, brut.data() + (_taille.y - 1 - y) * ligne, ligne);
  image.modifiee();
}

void RenduGL::presenter(glm::ivec2 taille_fenetre, glm::ivec4 r) {
  if (_dans_fenetre) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, taille_fenetre.x, taille_fenetre.y);
  glDisable(GL_SCISSOR_TEST);
  // Les bandes noires seulement quand l'image ne couvre pas toute la fenêtre.
  if (r != glm::ivec4(0, 0, taille_fenetre.x, taille_fenetre.y)) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!_i->ldr.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _i->ldr.fbo);
  const bool meme = r.z == _taille.x && r.w == _taille.y;
  glBlitFramebuffer(0, 0, _taille.x, _taille.y, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT,
                    meme ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------------------------------------
// Dessin d'une image.

namespace {

}  // namespace

void RenduGL::dessiner(Arbre& arbre, glm::ivec2 taille, bool vers_fenetre) {
  Interne& I = *_i;
  if (!I.pret) return;
  taille = glm::max(taille, glm::ivec2(1));
  _dans_fenetre = vers_fenetre;
  _stats = {};
  // Chronométrage : chaque passe finie avant de lire l'horloge.
  auto instant = std::chrono::steady_clock::now();
  auto pointer = [&](double* ms) {
    if (!_chrono) return;
    glFinish();
    const auto t = std::chrono::steady_clock::now();
    *ms = std::chrono::duration<double, std::milli>(t - instant).count();
    instant = t;
  };
  I.balayer();
  I.programme_courant = 0;

  // Cibles à la taille de l'image.
  if (I.hdr.taille != taille) {
    creer_cible(I.hdr, taille, GL_R11F_G11F_B10F, true);
    creer_cible(I.ldr, taille, GL_RGBA8, false);
    const glm::ivec2 q = glm::max(taille / 4, glm::ivec2(1));
    creer_cible(I.lueur_a, q, GL_RGBA16F, false);
    creer_cible(I.lueur_b, q, GL_RGBA16F, false);
  }
  _taille = taille;

  // --- Collecte ---
  I.opaques.clear();
  I.transparents.clear();
  I.particules.clear();
  I.matrices_particules.clear();
  I.bandes.clear();
  I.points.clear();
  I.elements_bruts.clear();
  I.tranches_image.clear();
  I.soleil = nullptr;
  I.environnement = nullptr;
  struct Pile {
    static void parcourir(Interne& I, Noeud& n, const glm::mat4& parent) {
      glm::mat4 g = parent;
      if (auto* n3 = dynamic_cast<Noeud3D*>(&n)) {
        if (!n3->visible()) return;
        g = parent * n3->matrice_locale();
        if (auto* d = dynamic_cast<InstanceDessinee*>(n3)) I.elements_bruts.emplace_back(d, g);
        else if (auto* p = dynamic_cast<Particules*>(n3)) {
          I.particules.push_back(p);
          I.matrices_particules.push_back(g);
        } else if (auto* l = dynamic_cast<LigneBande*>(n3)) I.bandes.emplace_back(l, g);
        else if (auto* lp = dynamic_cast<LumierePoint*>(n3)) I.points.emplace_back(lp, glm::vec3(g[3]));
        else if (auto* s = dynamic_cast<LumiereSoleil*>(n3)) {
          if (!I.soleil) {
            I.soleil = s;
            I.soleil_global = g;
          }
        }
      } else if (auto* e = dynamic_cast<EnvironnementMonde*>(&n)) {
        if (!I.environnement && e->environnement) I.environnement = e->environnement.get();
      }
      for (const auto& enfant : n.enfants()) parcourir(I, *enfant, g);
    }
  };
  Pile::parcourir(I, arbre.racine(), glm::mat4(1.0f));

  Camera3D* camera = Camera3D::courante_de(arbre);
  const float aspect = static_cast<float>(taille.x) / static_cast<float>(taille.y);
  glm::mat4 vue(1.0f), proj = glm::perspective(glm::radians(70.0f), aspect, 0.05f, 4000.0f);
  glm::vec3 pos_camera(0.0f);
  float proche = 0.05f, loin = 4000.0f, fov = 70.0f;
  if (camera) {
    vue = camera->matrice_vue();
    proj = camera->matrice_projection(aspect);
    pos_camera = camera->position_globale();
    proche = camera->proche;
    loin = camera->loin;
    fov = camera->fov;
    if (camera->environnement) I.environnement = camera->environnement.get();
  }
  static const Environnement env_defaut;
  const Environnement& env = I.environnement ? *I.environnement : env_defaut;
  const Champ champ(proj * vue);

  // Éléments visibles : un noeud dessiné est une instance de maillage ou un multiple, vu une fois.
  std::vector<Ombreur>& ombreurs = I.ombreurs;
  ombreurs.clear();
  for (auto& [n, g] : I.elements_bruts) {
    const auto* im = dynamic_cast<const InstanceMaillage*>(n);
    const auto* mu = im ? nullptr : static_cast<const InstanceMulti*>(n);
    Bornes b;
    if (im) {
      if (!im->maillage) continue;
      b = im->maillage->bornes().transformees(g);
      if (im->distance_min > 0 || im->distance_max > 0) {
        const float dc = glm::length(b.centre() - pos_camera);
        if (dc < im->distance_min || (im->distance_max > 0 && dc >= im->distance_max)) continue;
      }
    } else {
      if (!mu->multi || !mu->multi->maillage() || mu->multi->nombre_visible() == 0) continue;
      b = mu->multi->bornes().transformees(g);
    }
    const bool ombre = n->projette_ombre;
    const Materiau* mat = n->materiau ? n->materiau.get() : &I.materiau_defaut;
    if (mat->panneau != Panneau::aucun) {
      // Un panneau tourne vers la caméra : boîte cubique qui le contient dans toute orientation.
      const float r = glm::length(b.taille()) * 0.5f;
      const glm::vec3 c = b.centre();
      b.min = c - glm::vec3(r);
      b.max = c + glm::vec3(r);
    }
    if (ombre && !mat->transparent()) ombreurs.push_back({im, mu, g, b});
    if (!champ.contient(b)) {
      ++_stats.noeuds_elimines;
      continue;
    }
    Element e;
    e.modele = g;
    e.materiau = mat;
    // Distance au point des bornes le plus proche de l'oeil : dans un rang, un grand ensemble (une forêt
    // instanciée) passe avant ce qu'il cache, qui échoue alors au test de profondeur.
    e.distance = distance_bornes(b, pos_camera);
    e.rang = n->rang_opaque;
    if (im) {
      e.instance = im;
      e.maillage = im->maillage.get();
      e.triangles = im->maillage->nombre_triangles();
    } else {
      e.maillage = mu->multi->maillage().get();
      e.multi = I.multi_gpu(*mu->multi);
      const bool avec_loin = mu->maillage_loin && mu->distance_loin > 0;
      if (avec_loin) e.maillage_loin = mu->maillage_loin.get();
      e.premiere_tranche = I.tranches_image.size();
      e.nombre_tranches = I.tranches(I.tranches_image, *e.multi, g, avec_loin, mu->distance_loin, pos_camera,
                                     [&](const Bornes& bg) {
                                       if (champ.contient(bg)) return true;
                                       ++_stats.noeuds_elimines;
                                       return false;
                                     });
      if (e.nombre_tranches == 0) continue;
      for (const Tranche& t : std::span(I.tranches_image).subspan(e.premiere_tranche, e.nombre_tranches))
        e.triangles += (t.loin ? e.maillage_loin : e.maillage)->nombre_triangles() * static_cast<std::size_t>(t.nombre);
    }
    (mat->transparent() ? I.transparents : I.opaques).push_back(e);
  }
  std::sort(I.opaques.begin(), I.opaques.end(), [](const Element& a, const Element& b) {
    return a.rang != b.rang ? a.rang < b.rang : a.distance < b.distance;
  });
  std::sort(I.transparents.begin(), I.transparents.end(),
            [](const Element& a, const Element& b) { return a.distance > b.distance; });

  // --- Bloc de la scène ---
  BlocScene& S = I.scene;
  S = BlocScene{};
  S.vue = vue;
  S.projection = proj;
  S.vue_inverse = glm::inverse(vue);
  S.camera_temps = glm::vec4(pos_camera, static_cast<float>(Horloges::monotone_ms() % 100000000) / 1000.0f);
  S.ciel_haut = glm::vec4(lin(env.ciel_haut), 0);
  S.ciel_horizon = glm::vec4(lin(env.ciel_horizon), 0);
  S.sol_horizon = glm::vec4(lin(env.sol_horizon), 0);
  S.sol_bas = glm::vec4(lin(env.sol_bas), env.energie_ambiante);
  S.brouillard = glm::vec4(lin(env.couleur_brouillard), env.brouillard ? std::max(env.densite_brouillard, 0.0f) : 0.0f);
  S.brouillard_reglages = glm::vec4(std::clamp(env.effet_ciel_brouillard, 0.0f, 1.0f), 0, 0, 0);
  // Lumières ponctuelles : les plus proches de la caméra.
  std::sort(I.points.begin(), I.points.end(), [&](const auto& a, const auto& b) {
    return glm::length(a.second - pos_camera) - a.first->portee < glm::length(b.second - pos_camera) - b.first->portee;
  });
  int np = 0;
  for (auto& [l, p] : I.points) {
    if (np >= MAX_POINTS) break;
    if (l->energie <= 0 || l->portee <= 0) continue;
    S.points_position[np] = glm::vec4(p, l->portee);
    S.points_couleur[np] = glm::vec4(lin(l->couleur) * l->energie, 0);
    ++np;
  }
  S.nombres = glm::vec4(static_cast<float>(np), 0, 0, 0);
  I.variante = np > 0 ? 1 : 0;

  pointer(&_stats.ms_collecte);
  // --- Ombres du soleil ---
  bool ombres = false;
  if (I.soleil) {
    glm::vec3 dir = glm::vec3(I.soleil_global[2]);
    dir = glm::length(dir) > 0 ? -glm::normalize(dir) : glm::vec3(0, -1, 0);
    S.soleil_direction = glm::vec4(dir, 1);
    S.soleil_couleur = glm::vec4(lin(I.soleil->couleur) * I.soleil->energie, 0);
    ombres = I.soleil->ombres && I.soleil->distance_ombre > 0;
    if (ombres) {
      if (I.taille_ombre_allouee != I.taille_ombre) {
        if (!I.tex_ombre) glGenTextures(1, &I.tex_ombre);
        if (!I.fbo_ombre) glGenFramebuffers(1, &I.fbo_ombre);
        glBindTexture(GL_TEXTURE_2D, I.tex_ombre);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, I.taille_ombre, I.taille_ombre, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, I.fbo_ombre);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.tex_ombre, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        I.taille_ombre_allouee = I.taille_ombre;
      }
      // Sphère qui englobe la tranche de la vue jusqu'à la distance d'ombre.
      const float d = std::min(I.soleil->distance_ombre, loin);
      const float th = std::tan(glm::radians(fov) * 0.5f);
      // Demi-diagonale de la tranche lointaine ; centre sur l'axe de vue à égale distance de l'oeil
      // et des coins lointains (ou au bout de la tranche quand elle est très ouverte).
      const float k2 = (th * aspect * d) * (th * aspect * d) + (th * d) * (th * d);
      const float z = std::min(d, (k2 + d * d) / (2 * d));
      const float rayon = std::max(z, std::sqrt(k2 + (d - z) * (d - z)));
      const glm::vec3 avant = camera ? camera->avant_global() : glm::vec3(0, 0, -1);
      glm::vec3 centre = pos_camera + avant * z;
      const glm::vec3 haut = std::abs(dir.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
      const float marge = 400.0f;
      glm::mat4 vue_l = glm::lookAt(glm::vec3(0.0f), dir, haut);
      // Centre aligné sur les texels : l'ombre ne scintille pas quand la caméra bouge.
      const float texel = 2 * rayon / static_cast<float>(I.taille_ombre);
      glm::vec3 cl = glm::vec3(vue_l * glm::vec4(centre, 1));
      cl.x = std::floor(cl.x / texel) * texel;
      cl.y = std::floor(cl.y / texel) * texel;
      const glm::mat4 proj_l = glm::ortho(cl.x - rayon, cl.x + rayon, cl.y - rayon, cl.y + rayon, -cl.z - rayon - marge,
                                          -cl.z + rayon);
      const glm::mat4 vp_l = proj_l * vue_l;
      S.ombre = vp_l;
      S.soleil_couleur.w = 1;
      S.ombre_reglages = glm::vec4(1.0f / I.taille_ombre, std::max(I.soleil->flou_ombre, 0.0f) * 0.75f, texel * 1.5f, 0);
      // Passe d'ombre : un projeteur compte si sa boîte, allongée dans la direction de la lumière,
      // touche la vue jusqu'à la distance d'ombre (son ombre peut alors y tomber).
      const Champ champ_l(vp_l);
      const Champ champ_ombre(glm::perspective(glm::radians(fov), aspect, proche, std::max(d, proche * 2)) * vue);
      const float allonge = 150.0f;
      glBindBuffer(GL_UNIFORM_BUFFER, I.ubo);
      BlocScene so = S;
      so.vue = vue_l;
      so.projection = proj_l;
      glBufferData(GL_UNIFORM_BUFFER, sizeof(BlocScene), &so, GL_DYNAMIC_DRAW);
      glBindFramebuffer(GL_FRAMEBUFFER, I.fbo_ombre);
      glViewport(0, 0, I.taille_ombre, I.taille_ombre);
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.0f);
      I.utiliser(I.ombre);
      const GLint l_modele = I.ombre.l.modele;
      for (auto& o : ombreurs) {
        if (!champ_l.contient(o.b)) continue;
        Bornes allongee = o.b;
        allongee.etendre(Bornes{o.b.min + dir * allonge, o.b.max + dir * allonge, false});
        if (!champ_ombre.contient(allongee)) continue;
        glUniformMatrix4fv(l_modele, 1, GL_FALSE, glm::value_ptr(o.g));
        if (o.im) {
          GpuMaillage* gm = I.maillage_gpu(*o.im->maillage);
          if (gm->mode != GL_TRIANGLES || gm->nombre == 0) continue;
          glBindVertexArray(gm->vao);
          glVertexAttrib4f(4, 1, 0, 0, 0);
          glVertexAttrib4f(5, 0, 1, 0, 0);
          glVertexAttrib4f(6, 0, 0, 1, 0);
          glVertexAttrib4f(7, 0, 0, 0, 1);
          if (gm->indexe) glDrawElements(GL_TRIANGLES, gm->nombre, GL_UNSIGNED_INT, nullptr);
          else glDrawArrays(GL_TRIANGLES, 0, gm->nombre);
          _stats.triangles_ombre += static_cast<std::size_t>(gm->nombre / 3);
        } else {
          // Par groupe : ceux dont l'ombre peut tomber dans la vue, au niveau de détail de la vue.
          const InstanceMulti* mu = o.mu;
          GpuMulti* g = I.multi_gpu(*mu->multi);
          const bool avec_loin = mu->maillage_loin && mu->distance_loin > 0;
          I.tranches_ombre.clear();
          I.tranches(I.tranches_ombre, *g, o.g, avec_loin, mu->distance_loin, pos_camera, [&](const Bornes& bg) {
            if (!champ_l.contient(bg)) return false;
            Bornes al = bg;
            al.etendre(Bornes{bg.min + dir * allonge, bg.max + dir * allonge, false});
            return champ_ombre.contient(al);
          });
          for (const Tranche& t : I.tranches_ombre) {
            const Maillage* m = t.loin ? mu->maillage_loin.get() : mu->multi->maillage().get();
            GpuMaillage* gm = I.maillage_gpu(*m);
            if (gm->mode != GL_TRIANGLES || gm->nombre == 0) continue;
            glBindVertexArray(I.vao_multi(*g, *gm, m, t.loin ? 1 : 0));
            I.dessiner_instances(*g, *gm, GL_TRIANGLES, t.premier, t.nombre);
            _stats.triangles_ombre += static_cast<std::size_t>(gm->nombre / 3) * static_cast<std::size_t>(t.nombre);
            ++_stats.appels;
          }
          continue;
        }
        ++_stats.appels;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      // Rien n'a projeté d'ombre dans la vue (caméra très haute) : pas de lecture d'ombre au pixel.
      if (_stats.triangles_ombre == 0) {
        ombres = false;
        S.soleil_couleur.w = 0;
      }
    }
  }
  pointer(&_stats.ms_ombre);
  if (ombres) I.variante |= 2;
  glBindBuffer(GL_UNIFORM_BUFFER, I.ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(BlocScene), &S, GL_DYNAMIC_DRAW);
  glActiveTexture(GL_TEXTURE0 + UNITE_OMBRE);
  glBindTexture(GL_TEXTURE_2D, ombres ? I.tex_ombre : 0);

  // --- Vue 3D en HDR ---
  glBindFramebuffer(GL_FRAMEBUFFER, I.hdr.fbo);
  glViewport(0, 0, taille.x, taille.y);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);

  // Réglages d'un matériau et dessin d'un élément.
  auto regler_materiau = [&](const Materiau& m, const InstanceMaillage* inst) -> Programme* {
    Programme* p = nullptr;
    if (m.programmable()) {
      const auto& mp = static_cast<const MateriauProgramme&>(m);
      p = I.programme_surface(mp.programme(), I.variante | (mp.eclairage_sommets ? 4 : 0));
    }
    const bool programme = p != nullptr;
    if (!p) {
      const bool sommets = !m.sans_eclairage && !m.double_face && m.panneau == Panneau::aucun && m.rugosite >= 0.999f;
      p = I.standard_pour(I.variante | (sommets ? 4 : 0));
    }
    if (!p) p = I.standard_pour(0);
    I.utiliser(*p);
    glUniform4fv(p->l.albedo, 1, glm::value_ptr(lin(m.albedo)));
    glUniform1i(p->l.couleur_sommets, m.couleur_sommets);
    int canaux = 0;
    if (m.texture) {
      const GLuint id = I.texture_gpu(*m.texture);
      glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
      glBindTexture(GL_TEXTURE_2D, id);
      canaux = I.canaux_texture(*m.texture);
    }
    glUniform1i(p->l.texture_canaux, canaux);
    glUniform1i(p->l.sans_eclairage, m.sans_eclairage);
    glUniform3fv(p->l.emission, 1, glm::value_ptr(lin(m.emission) * m.energie_emission));
    glUniform1f(p->l.rugosite, std::clamp(m.rugosite, 0.0f, 1.0f));
    glUniform1i(p->l.sans_ombre, m.sans_ombre_recue);
    glUniform1i(p->l.melange, static_cast<int>(m.melange));
    glUniform1i(p->l.panneau, static_cast<int>(m.panneau));
    if (programme) {
      const auto& mp = static_cast<const MateriauProgramme&>(m);
      GLuint unite = UNITE_PROGRAMME;
      for (const auto& [nom, v] : mp.parametres()) {
        if (inst && inst->parametre_instance(nom)) continue;
        I.regler_uniforme(*p, nom, v, &unite);
      }
      // Paramètres d'instance : ceux de ce noeud, et pour les autres noms déjà vus, la valeur du
      // matériau ou zéro (la valeur d'un autre noeud ne doit pas déborder sur celui-ci).
      for (auto& [nom, v] : p->valeurs_instance) {
        if (inst && inst->parametre_instance(nom)) continue;
        if (mp.parametre(nom)) continue;
        I.regler_uniforme(*p, nom, Interne::valeur_nulle(v), &unite);
      }
      if (inst) {
        for (const auto& [nom, v] : inst->parametres_instance()) {
          I.regler_uniforme(*p, nom, v, &unite);
          p->valeurs_instance.insert_or_assign(nom, v);
        }
      }
    }
    // États : mélange, profondeur, faces.
    if (m.melange == Melange::opaque) glDisable(GL_BLEND);
    else {
      glEnable(GL_BLEND);
      if (m.melange == Melange::additif) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (m.sans_test_profondeur) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    glDepthMask(m.transparent() ? GL_FALSE : GL_TRUE);
    if (m.double_face || m.panneau != Panneau::aucun) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    return p;
  };

  auto dessiner_element = [&](const Element& e) {
    GpuMaillage* gm = I.maillage_gpu(*e.maillage);
    if (gm->nombre == 0) return;
    Programme* p = regler_materiau(*e.materiau, e.instance);
    glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(e.modele));
    glVertexAttrib4f(8, 1, 1, 1, 1);
    if (e.multi) {
      for (const Tranche& t : std::span(I.tranches_image).subspan(e.premiere_tranche, e.nombre_tranches)) {
        const Maillage* m = t.loin ? e.maillage_loin : e.maillage;
        GpuMaillage* gt = t.loin ? I.maillage_gpu(*m) : gm;
        if (gt->nombre == 0) continue;
        glBindVertexArray(I.vao_multi(*e.multi, *gt, m, t.loin ? 1 : 0));
        I.dessiner_instances(*e.multi, *gt, gt->mode, t.premier, t.nombre);
        ++_stats.appels;
      }
    } else {
      glBindVertexArray(gm->vao);
      glVertexAttrib4f(4, 1, 0, 0, 0);
      glVertexAttrib4f(5, 0, 1, 0, 0);
      glVertexAttrib4f(6, 0, 0, 1, 0);
      glVertexAttrib4f(7, 0, 0, 0, 1);
      if (gm->indexe) glDrawElements(gm->mode, gm->nombre, GL_UNSIGNED_INT, nullptr);
      else glDrawArrays(gm->mode, 0, gm->nombre);
      ++_stats.appels;
    }
    ++_stats.noeuds_dessines;
    _stats.triangles += e.triangles;
  };

  for (const auto& e : I.opaques) dessiner_element(e);

  // Ciel au fond (profondeur 1, seulement où rien n'est dessiné).
  I.utiliser(I.ciel);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(I.vao_vide);
  // Le triangle plein écran est à z = 0 en NDC : on le pousse au fond par la plage de profondeur.
  glDepthRange(1.0, 1.0);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);
  pointer(&_stats.ms_opaques);

  for (const auto& e : I.transparents) dessiner_element(e);

  // Bandes de lignes (sans éclairage, proches de la caméra seulement).
  for (auto& [l, g] : I.bandes) {
    if (l->points().size() < 2) continue;
    const Bornes b = l->bornes().transformees(g);
    if (!champ.contient(b)) {
      ++_stats.noeuds_elimines;
      continue;
    }
    if (l->distance_max > 0 && distance_bornes(b, pos_camera) > l->distance_max) continue;
    auto it = I.lignes.find(l);
    if (it != I.lignes.end() && it->second.vie->objet != l) {
      I.liberer(it->second);
      I.lignes.erase(it);
      it = I.lignes.end();
    }
    if (it == I.lignes.end()) {
      GpuLigne gl_;
      gl_.vie = l->bloc_vie();
      glGenVertexArrays(1, &gl_.vao);
      glGenBuffers(1, &gl_.vbo);
      glBindVertexArray(gl_.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gl_.vbo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
      it = I.lignes.emplace(l, gl_).first;
    }
    GpuLigne& gl_ = it->second;
    if (gl_.version != l->version()) {
      std::vector<float> d;
      d.reserve(l->points().size() * 7);
      for (std::size_t i = 0; i < l->points().size(); ++i) {
        const glm::vec3& p = l->points()[i];
        const glm::vec4 c = i < l->couleurs().size() ? l->couleurs()[i] : glm::vec4(1.0f);
        d.insert(d.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
      }
      glBindVertexArray(gl_.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gl_.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_DYNAMIC_DRAW);
      gl_.nombre = static_cast<GLsizei>(l->points().size());
      gl_.version = l->version();
    }
    Materiau& m = I.materiau_ligne;
    m.albedo = l->couleur;
    m.melange = l->couleur.a < 1.0f ? Melange::alpha : Melange::opaque;
    m.sans_test_profondeur = l->sans_test_profondeur;
    Programme* p = regler_materiau(m, nullptr);
    glDepthMask(GL_FALSE);
    glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(g));
    glBindVertexArray(gl_.vao);
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib2f(3, 0, 0);
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib4f(7, 0, 0, 0, 1);
    glVertexAttrib4f(8, 1, 1, 1, 1);
    glDrawArrays(GL_LINE_STRIP, 0, gl_.nombre);
    ++_stats.appels;
  }

  // Particules : carrés face à la caméra construits ici, du plus loin au plus proche.
  {
    const glm::vec3 droite = glm::vec3(S.vue_inverse[0]), haut = glm::vec3(S.vue_inverse[1]);
    const glm::vec3 vers_camera = glm::vec3(S.vue_inverse[2]);
    std::vector<std::size_t>& ordre = I.ordre_particules;
    ordre.resize(I.particules.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
      return glm::length(glm::vec3(I.matrices_particules[a][3]) - pos_camera) >
             glm::length(glm::vec3(I.matrices_particules[b][3]) - pos_camera);
    });
    std::vector<float>& d = I.sommets_particules;
    for (std::size_t k : ordre) {
      const Particules& em = *I.particules[k];
      if (em.particules().empty()) continue;
      const glm::mat4& g = I.matrices_particules[k];
      d.clear();
      d.reserve(em.particules().size() * 72);
      for (const auto& pa : em.particules()) {
        const glm::vec3 c = em.dans_monde ? pa.position : glm::vec3(g * glm::vec4(pa.position, 1));
        const float demi = 0.5f * em.taille_quad * em.echelle_de(pa);
        const glm::vec4 col = em.couleur_de(pa);
        const glm::vec3 coins[4] = {c + (-droite - haut) * demi, c + (droite - haut) * demi, c + (droite + haut) * demi,
                                    c + (-droite + haut) * demi};
        static constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int idx : {0, 2, 1, 0, 3, 2}) {
          const glm::vec3& q = coins[idx];
          d.insert(d.end(), {q.x, q.y, q.z, vers_camera.x, vers_camera.y, vers_camera.z, col.r, col.g, col.b, col.a,
                             uv[idx][0], uv[idx][1]});
        }
      }
      const Materiau& m = em.materiau ? *em.materiau : I.materiau_particules;
      Programme* p = regler_materiau(m, nullptr);
      glUniform1i(p->l.panneau, 0);
      glDisable(GL_CULL_FACE);
      glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
      glBindVertexArray(I.vao_dyn);
      glBindBuffer(GL_ARRAY_BUFFER, I.vbo_dyn);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_STREAM_DRAW);
      glVertexAttrib4f(4, 1, 0, 0, 0);
      glVertexAttrib4f(5, 0, 1, 0, 0);
      glVertexAttrib4f(6, 0, 0, 1, 0);
      glVertexAttrib4f(7, 0, 0, 0, 1);
      glVertexAttrib4f(8, 1, 1, 1, 1);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.size() / 12));
      ++_stats.appels;
    }
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);

  pointer(&_stats.ms_transparents);
  // --- Lueur ---
  const bool lueur = env.lueur && env.intensite_lueur > 0;
  if (lueur) {
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(I.vao_vide);
    glBindFramebuffer(GL_FRAMEBUFFER, I.lueur_a.fbo);
    glViewport(0, 0, I.lueur_a.taille.x, I.lueur_a.taille.y);
    I.utiliser(I.lueur_extraire);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, I.hdr.couleur);
    glUniform1i(I.lueur_extraire.lieu("k_source"), 0);
    glUniform1f(I.lueur_extraire.lieu("k_seuil"), env.seuil_lueur);
    glUniform2f(I.lueur_extraire.lieu("k_texel"), 1.0f / taille.x, 1.0f / taille.y);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    I.utiliser(I.lueur_flou);
    glUniform1i(I.lueur_flou.lieu("k_source"), 0);
    // Un flou horizontal puis vertical, aux pas élargis de √2 : le même étalement que deux passages
    // successifs (les variances s'ajoutent), pour deux passes plein cadre de moins.
    constexpr float ETALEMENT = 1.41421356f;
    glBindFramebuffer(GL_FRAMEBUFFER, I.lueur_b.fbo);
    glBindTexture(GL_TEXTURE_2D, I.lueur_a.couleur);
    glUniform2f(I.lueur_flou.lieu("k_pas"), ETALEMENT / I.lueur_a.taille.x, 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, I.lueur_a.fbo);
    glBindTexture(GL_TEXTURE_2D, I.lueur_b.couleur);
    glUniform2f(I.lueur_flou.lieu("k_pas"), 0.0f, ETALEMENT / I.lueur_a.taille.y);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  pointer(&_stats.ms_lueur);
  // --- Composition finale vers l'image 8 bits ---
  glDisable(GL_DEPTH_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, vers_fenetre ? 0 : I.ldr.fbo);
  glViewport(0, 0, taille.x, taille.y);
  I.utiliser(I.final_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, I.hdr.couleur);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, I.lueur_a.couleur);
  glUniform1f(I.final_.lieu("k_intensite_lueur"), lueur ? env.intensite_lueur : 0.0f);
  glUniform1f(I.final_.lieu("k_exposition"), env.exposition);
  glUniform1i(I.final_.lieu("k_filmique"), env.tonalite_filmique);
  glUniform4f(I.final_.lieu("k_ajustement"), env.luminosite, env.contraste, env.saturation, env.ajustement ? 1.0f : 0.0f);
  glBindVertexArray(I.vao_vide);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  pointer(&_stats.ms_final);

  // --- Passe 2D ---
  if (SourceDessin2D* source = arbre.source_2d()) {
    ListeDessin2D liste;
    source->remplir(liste, taille);
    I.utiliser(I.deux_d);
    glUniform2f(I.deux_d.lieu("k_taille"), static_cast<float>(taille.x), static_cast<float>(taille.y));
    glUniform1i(I.deux_d.lieu("k_texture"), UNITE_TEXTURE);
    glEnable(GL_BLEND);
    glBindVertexArray(I.vao_2d);
    for (const Lot2D& lot : liste.lots) {
      if (lot.sommets.empty() || lot.indices.empty()) continue;
      int canaux = 0;
      if (lot.texture) {
        const GLuint id = I.texture_gpu(*lot.texture);
        glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
        glBindTexture(GL_TEXTURE_2D, id);
        canaux = I.canaux_texture(*lot.texture);
      }
      glUniform1i(I.deux_d.l.texture_canaux, canaux);
      if (lot.additif) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (lot.decoupe) {
        glEnable(GL_SCISSOR_TEST);
        const glm::ivec4 r = glm::ivec4(glm::round(lot.rect_decoupe));
        glScissor(r.x, taille.y - r.y - r.w, std::max(r.z, 0), std::max(r.w, 0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      // Indices hors bornes écartés.
      std::vector<std::uint32_t>& idx = I.indices_2d;
      idx.clear();
      idx.reserve(lot.indices.size());
      const std::uint32_t n = static_cast<std::uint32_t>(lot.sommets.size());
      for (std::size_t i = 0; i + 2 < lot.indices.size(); i += 3)
        if (lot.indices[i] < n && lot.indices[i + 1] < n && lot.indices[i + 2] < n)
          idx.insert(idx.end(), {lot.indices[i], lot.indices[i + 1], lot.indices[i + 2]});
      glBindBuffer(GL_ARRAY_BUFFER, I.vbo_2d);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lot.sommets.size() * sizeof(Sommet2D)), lot.sommets.data(),
                   GL_STREAM_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.ibo_2d);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
      ++_stats.appels;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }
  glActiveTexture(GL_TEXTURE0);
  pointer(&_stats.ms_2d);
}

}  // namespace moteur
