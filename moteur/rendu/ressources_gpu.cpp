#include "moteur/rendu/ressources_gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "moteur/rendu/rendu_interne.h"
#include "moteur/scene/scene.h"

namespace moteur {

void RessourcesGpu::lier_attributs(GpuMaillage& g) {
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

GpuMaillage* RessourcesGpu::maillage(const Maillage& m) {
  auto it = _maillages.find(&m);
  if (it != _maillages.end() && it->second.vie->objet != &m) {
    liberer(it->second);
    _maillages.erase(it);
    it = _maillages.end();
  }
  if (it == _maillages.end()) {
    GpuMaillage g;
    g.vie = m.bloc_vie();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    it = _maillages.emplace(&m, g).first;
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
      // Couleurs des sommets et teintes des instances linéaires dès l'envoi : pas de conversion par sommet.
      cc[i] = i < m.couleurs.size() ? rendu::lin(m.couleurs[i]) : glm::vec4(1.0f);
      uu[i] = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
    }
    if (n <= PETIT_MAILLAGE) g.couleurs_lin.assign(cc, cc + n);
    else g.couleurs_lin.clear();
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
    g.generation = ++_generation;
  }
  return &g;
}

GpuMulti* RessourcesGpu::multi(const MaillageMulti& mm) {
  auto it = _multis.find(&mm);
  if (it != _multis.end() && it->second.vie->objet != &mm) {
    liberer(it->second);
    _multis.erase(it);
    it = _multis.end();
  }
  if (it == _multis.end()) {
    GpuMulti g;
    g.vie = mm.bloc_vie();
    glGenBuffers(1, &g.vbo);
    it = _multis.emplace(&mm, g).first;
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
      const glm::vec4 teinte = rendu::lin(mm.couleurs()[i]);
      std::memcpy(&d[k * 20 + 16], glm::value_ptr(teinte), 4 * sizeof(float));
      if (k == 0 || cles[i] != cles[ordre[k - 1]]) g.groupes.push_back({static_cast<GLint>(k), 0, Bornes{}});
      GroupeGpu& gr = g.groupes.back();
      ++gr.nombre;
      if (!locales.vide) gr.bornes.etendre(locales.transformees(mm.transformations()[i]));
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_DYNAMIC_DRAW);
    g.instances = std::move(d);
    g.visibles = static_cast<GLsizei>(n);
    g.version = mm.version();
    g.version_maillage = vm;
    g.appels_stables = 0;
  } else if (g.appels_stables < FUSION_APPELS_STABLES) {
    ++g.appels_stables;
  }
  return &g;
}

void RessourcesGpu::placer_sommets(const Maillage& m, const GpuMaillage& gm, const glm::mat4& t,
                                  const glm::vec4* teinte, std::vector<float>& sommets,
                                  std::vector<std::uint32_t>& indices) {
  const std::size_t n = m.positions.size();
  const std::uint32_t base = static_cast<std::uint32_t>(sommets.size() / (teinte ? 16 : 12));
  // Même normale que le programme des sommets : colonnes divisées par leur longueur au carré.
  const glm::mat3 r(t);
  const glm::vec3 e2 =
      glm::max(glm::vec3(glm::dot(r[0], r[0]), glm::dot(r[1], r[1]), glm::dot(r[2], r[2])), glm::vec3(1e-12f));
  for (std::size_t v = 0; v < n; ++v) {
    const glm::vec3 p = glm::vec3(t * glm::vec4(m.positions[v], 1.0f));
    const glm::vec3 no = r * ((v < m.normales.size() ? m.normales[v] : glm::vec3(0, 1, 0)) / e2);
    const glm::vec4 c = v < gm.couleurs_lin.size() ? gm.couleurs_lin[v] : glm::vec4(1.0f);
    const glm::vec2 uv = v < m.uvs.size() ? m.uvs[v] : glm::vec2(0.0f);
    sommets.insert(sommets.end(), {p.x, p.y, p.z, no.x, no.y, no.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
    if (teinte) sommets.insert(sommets.end(), {teinte->r, teinte->g, teinte->b, teinte->a});
  }
  // Mêmes indices que le tampon du maillage : hors bornes ramenés à 0, nombre entier de primitives.
  for (std::size_t k = 0; k < static_cast<std::size_t>(gm.nombre); ++k) {
    const std::uint32_t i = m.indices.empty() ? static_cast<std::uint32_t>(k) : m.indices[k];
    indices.push_back(base + (i < n ? i : 0));
  }
}

void RessourcesGpu::fondre(GpuMulti& g, const Maillage& m, int k) {
  FusionGpu& f = g.fusion[k];
  const GpuMaillage& gm = *maillage(m);
  const std::size_t ni = static_cast<std::size_t>(g.visibles);
  // Par sommet : position, normale, couleur, uv, teinte (16 flottants).
  std::vector<float> s;
  std::vector<std::uint32_t> idx;
  s.reserve(ni * m.positions.size() * 16);
  idx.reserve(ni * static_cast<std::size_t>(gm.nombre));
  for (std::size_t i = 0; i < ni; ++i) {
    glm::mat4 t;
    std::memcpy(glm::value_ptr(t), &g.instances[i * 20], 16 * sizeof(float));
    const glm::vec4 teinte(g.instances[i * 20 + 16], g.instances[i * 20 + 17], g.instances[i * 20 + 18],
                           g.instances[i * 20 + 19]);
    placer_sommets(m, gm, t, &teinte, s, idx);
  }
  if (!f.vao) {
    glGenVertexArrays(1, &f.vao);
    glGenBuffers(1, &f.vbo);
    glGenBuffers(1, &f.ibo);
  }
  glBindVertexArray(f.vao);
  glBindBuffer(GL_ARRAY_BUFFER, f.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.size() * sizeof(float)), s.data(), GL_STATIC_DRAW);
  const GLsizei pas = 16 * sizeof(float);
  const int tailles[5] = {3, 3, 4, 2, 4}, lieux[5] = {0, 1, 2, 3, 8}, decalages[5] = {0, 3, 6, 10, 12};
  for (int a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(lieux[a]);
    glVertexAttribPointer(lieux[a], tailles[a], GL_FLOAT, GL_FALSE, pas,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(decalages[a] * sizeof(float))));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, f.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  f.maillage = &m;
  f.version = g.version;
  f.version_maillage = m.version();
  f.par_instance = gm.nombre;
  f.pret = true;
}

void RessourcesGpu::instance_unite() {
  glVertexAttrib4f(4, 1, 0, 0, 0);
  glVertexAttrib4f(5, 0, 1, 0, 0);
  glVertexAttrib4f(6, 0, 0, 1, 0);
  glVertexAttrib4f(7, 0, 0, 0, 1);
}

void RessourcesGpu::dessiner_tranche(GpuMulti& g, const Maillage& m, GpuMaillage& gm, int k, GLenum mode,
                                     GLint premier, GLsizei nombre) {
  FusionGpu& f = g.fusion[k];
  const bool petit = m.positions.size() <= FUSION_SOMMETS_INSTANCE &&
                     m.positions.size() * static_cast<std::size_t>(g.visibles) <= FUSION_SOMMETS_MAX;
  bool a_jour = f.pret && f.maillage == &m && f.version == g.version && f.version_maillage == m.version();
  if (petit && !a_jour && g.appels_stables >= FUSION_APPELS_STABLES) {
    fondre(g, m, k);
    a_jour = true;
  }
  if (petit && a_jour) {
    glBindVertexArray(f.vao);
    instance_unite();
    const std::uintptr_t debut = static_cast<std::uintptr_t>(premier) * f.par_instance * 4;
    glDrawElements(mode, nombre * f.par_instance, GL_UNSIGNED_INT, reinterpret_cast<void*>(debut));
    return;
  }
  glBindVertexArray(vao_multi(g, gm, &m, k));
  dessiner_instances(g, gm, mode, premier, nombre);
}

GLuint RessourcesGpu::vao_multi(GpuMulti& g, GpuMaillage& gm, const Maillage* m, int k) {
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

// Les attributs d'instance pointent sur le début de la suite (GL 3.3 n'a pas d'instance de base).
void RessourcesGpu::dessiner_instances(const GpuMulti& g, const GpuMaillage& gm, GLenum mode, GLint premier,
                                      GLsizei nombre) {
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const std::uintptr_t base = static_cast<std::uintptr_t>(premier) * 20 * sizeof(float);
  for (int c = 0; c < 5; ++c)
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                          reinterpret_cast<void*>(base + static_cast<std::uintptr_t>(c * 4 * sizeof(float))));
  if (gm.indexe) glDrawElementsInstanced(mode, gm.nombre, GL_UNSIGNED_INT, nullptr, nombre);
  else glDrawArraysInstanced(mode, 0, gm.nombre, nombre);
}

GLuint RessourcesGpu::texture(const Image& img) {
  auto it = _textures.find(&img);
  if (it != _textures.end() && it->second.vie->objet != &img) {
    liberer(it->second);
    _textures.erase(it);
    it = _textures.end();
  }
  if (it == _textures.end()) {
    GpuTexture g;
    g.vie = img.bloc_vie();
    glGenTextures(1, &g.places[0].id);
    it = _textures.emplace(&img, g).first;
  }
  GpuTexture& g = it->second;
  if (g.version != img.version()) {
    // Une texture déjà envoyée change : avec l'anneau, la place suivante. Le rendu logiciel attendrait,
    // pour écrire dans la texture en service, la fin de tout ce qui la lit encore ; la place suivante
    // n'a plus servi depuis deux images.
    if (_anneau_textures && g.places[g.place].l > 0) {
      g.place = (g.place + 1) % GpuTexture::N_ANNEAU;
      if (!g.places[g.place].id) glGenTextures(1, &g.places[g.place].id);
    }
    GpuTexture::Place& pl = g.places[g.place];
    glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, pl.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int c = img.canaux() == 1 ? 1 : 4;
    const GLenum format = c == 1 ? GL_RED : GL_RGBA;
    const bool complete = img.largeur() > 0 && img.hauteur() > 0 &&
                          img.pixels().size() >= static_cast<std::size_t>(img.largeur()) * img.hauteur() * c &&
                          (img.canaux() == 1 || img.canaux() == 4);
    if (!complete) {
      const std::uint8_t blanc[4] = {255, 255, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blanc);
      pl.l = pl.h = 1;
      pl.c = 4;
    } else if (pl.l == img.largeur() && pl.h == img.hauteur() && pl.c == c) {
      // Même taille : mise à jour sur place.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.largeur(), img.hauteur(), format, GL_UNSIGNED_BYTE, img.pixels().data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, c == 1 ? GL_R8 : GL_RGBA8, img.largeur(), img.hauteur(), 0, format,
                   GL_UNSIGNED_BYTE, img.pixels().data());
      pl.l = img.largeur();
      pl.h = img.hauteur();
      pl.c = c;
    }
    const GLint filtre = img.filtre ? GL_LINEAR : GL_NEAREST;
    const GLint bord = img.repetee ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filtre);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtre);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, bord);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, bord);
    g.version = img.version();
  }
  return g.id();
}

void RessourcesGpu::liberer(GpuTexture& g) {
  for (auto& pl : g.places)
    if (pl.id) glDeleteTextures(1, &pl.id);
}

void RessourcesGpu::liberer(GpuMaillage& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
}
void RessourcesGpu::liberer(GpuMulti& g) {
  for (GLuint& v : g.vao)
    if (v) glDeleteVertexArrays(1, &v);
  glDeleteBuffers(1, &g.vbo);
  for (FusionGpu& f : g.fusion) liberer(f);
}
void RessourcesGpu::liberer(FusionGpu& f) {
  if (!f.vao) return;
  glDeleteVertexArrays(1, &f.vao);
  glDeleteBuffers(1, &f.ibo);
  glDeleteBuffers(1, &f.vbo);
  f = FusionGpu{};
}
void RessourcesGpu::liberer(GpuLigne& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
}

void RessourcesGpu::balayer() {
  // Retire de la carte (en libérant ses objets GPU) chaque entrée dont l'objet a disparu.
  auto balayer_carte = [](auto& carte, auto&& liberer_gpu) {
    for (auto it = carte.begin(); it != carte.end();) {
      if (!it->second.vie->objet) {
        liberer_gpu(it->second);
        it = carte.erase(it);
      } else {
        ++it;
      }
    }
  };
  balayer_carte(_maillages, [](GpuMaillage& g) { liberer(g); });
  balayer_carte(_multis, [](GpuMulti& g) { liberer(g); });
  balayer_carte(_textures, [](GpuTexture& g) { liberer(g); });
  balayer_carte(_lignes, [](GpuLigne& g) { liberer(g); });
}

GpuLigne& RessourcesGpu::ligne(const LigneBande& l) {
  auto it = _lignes.find(&l);
  if (it != _lignes.end() && it->second.vie->objet != &l) {
    liberer(it->second);
    _lignes.erase(it);
    it = _lignes.end();
  }
  if (it == _lignes.end()) {
    GpuLigne g;
    g.vie = l.bloc_vie();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    it = _lignes.emplace(&l, g).first;
  }
  GpuLigne& g = it->second;
  if (g.version != l.version()) {
    std::vector<float> d;
    d.reserve(l.points().size() * 7);
    for (std::size_t i = 0; i < l.points().size(); ++i) {
      const glm::vec3& p = l.points()[i];
      const glm::vec4 c = i < l.couleurs().size() ? rendu::lin(l.couleurs()[i]) : glm::vec4(1.0f);
      d.insert(d.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_DYNAMIC_DRAW);
    g.nombre = static_cast<GLsizei>(l.points().size());
    g.version = l.version();
  }
  return g;
}

void RessourcesGpu::liberer_tout() {
  for (auto& [k, g] : _maillages) liberer(g);
  for (auto& [k, g] : _multis) liberer(g);
  for (auto& [k, g] : _lignes) liberer(g);
  for (auto& [k, g] : _textures) liberer(g);
  _maillages.clear();
  _multis.clear();
  _lignes.clear();
  _textures.clear();
}

}  // namespace moteur
