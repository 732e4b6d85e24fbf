#include "moteur/rendu/rendu_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/rendu_interne.h"

namespace moteur {

using namespace rendu;

void Cible::liberer() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (couleur) glDeleteTextures(1, &couleur);
  if (profondeur) glDeleteRenderbuffers(1, &profondeur);
  fbo = couleur = profondeur = 0;
  taille = glm::ivec2(0);
}

void Cible::creer(glm::ivec2 t, GLenum format_interne, bool avec_profondeur) {
  liberer();
  taille = t;
  glGenTextures(1, &couleur);
  glBindTexture(GL_TEXTURE_2D, couleur);
  const GLenum type = format_interne == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_interne), t.x, t.y, 0, GL_RGBA, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, couleur, 0);
  if (avec_profondeur) {
    glGenRenderbuffers(1, &profondeur);
    glBindRenderbuffer(GL_RENDERBUFFER, profondeur);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.x, t.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, profondeur);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) avertir("tampon d'image incomplet");
}

const char* nom_profil(ProfilRendu p) {
  switch (p) {
    case ProfilRendu::logiciel: return "logiciel";
    case ProfilRendu::gpu: return "gpu";
    default: return "automatique";
  }
}

bool rendu_logiciel(std::string_view gl_renderer) {
  std::string r(gl_renderer);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* nom : {"llvmpipe", "softpipe", "swrast"})
    if (r.find(nom) != std::string::npos) return true;
  return false;
}

RenduGL::Interne::Interne() {
  materiau_defaut.couleur_sommets = true;
  materiau_particules.sans_eclairage = true;
  materiau_particules.couleur_sommets = true;
  materiau_particules.melange = Melange::alpha;
  materiau_particules.sans_ombre_recue = true;
  materiau_ligne.sans_eclairage = true;
  materiau_ligne.couleur_sommets = true;
}

RenduGL::RenduGL() : _i(std::make_unique<Interne>()) {}

RenduGL::~RenduGL() {
  if (!_i->pret) return;
  // Le contexte GL est encore courant (la fenêtre le détruit après nous).
  Interne& I = *_i;
  I.ressources.liberer_tout();
  I.programmes.liberer_tout();
  for (int k = 0; k < Interne::N_IMAGES; ++k) {
    I.images[k].liberer();
    I.lueurs[k].liberer();
    I.vues_lineaires[k].liberer();
  }
  glDeleteQueries(Interne::N_IMAGES, I.requetes_lueur);
  for (auto& c : I.cartes_ombre) {
    if (c.fbo) glDeleteFramebuffers(1, &c.fbo);
    if (c.tex) glDeleteTextures(1, &c.tex);
  }
  if (I.cache_ombre.fbo) glDeleteFramebuffers(1, &I.cache_ombre.fbo);
  if (I.cache_ombre.tex) glDeleteTextures(1, &I.cache_ombre.tex);
  GLuint tampons[] = {I.ubo, I.vbo_2d, I.ibo_2d, I.vbo_dyn, I.vbo_lot, I.ibo_lot};
  glDeleteBuffers(6, tampons);
  GLuint vaos[] = {I.vao_vide, I.vao_2d, I.vao_dyn, I.vao_lot};
  glDeleteVertexArrays(4, vaos);
}

bool RenduGL::initialiser(const OptionsRendu& o) {
  Interne& I = *_i;
  if (I.pret) return true;
  if (epoxy_gl_version() < 33) {
    avertir("OpenGL 3.3 indisponible (version " + std::to_string(epoxy_gl_version()) + ")");
    return false;
  }
  // Le profil, une fois pour toutes : ce que coûte chaque compromis dépend du pilote (docs/rendu.md).
  const char* nom_pilote = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string pilote = nom_pilote ? nom_pilote : "?";
  const bool logiciel = rendu_logiciel(pilote);
  std::string raison;
  if (o.profil == ProfilRendu::automatique) {
    I.profil = logiciel ? ProfilRendu::logiciel : ProfilRendu::gpu;
    raison = "GL_RENDERER « " + pilote + " » : " + (logiciel ? "rendu logiciel" : "processeur graphique");
  } else {
    I.profil = o.profil;
    raison = "imposé par les options de la fenêtre, GL_RENDERER « " + pilote + " »";
  }
  I.vue_affichee = I.profil == ProfilRendu::logiciel && o.vue_8_bits;
  I.anneau = I.profil == ProfilRendu::logiciel && o.anneau_images;
  I.n_images = I.anneau ? Interne::N_IMAGES : 1;
  if (I.profil == ProfilRendu::logiciel && (!o.vue_8_bits || !o.anneau_images))
    raison += std::string(" ; ") + (I.vue_affichee ? "vue en 8 bits" : "vue linéaire") + ", " +
              (I.anneau ? "trois images qui se suivent" : "une seule image");
  journal(std::string("rendu : profil ") + nom_profil(I.profil) + " (" + raison + ")");
  GLint texture = 0, tampon = 0, vue[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &tampon);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vue);
  I.cote_max = std::max(1, std::min({texture, tampon, vue[0], vue[1]}));
  I.ressources.regler_anneau_textures(I.profil == ProfilRendu::logiciel);
  I.cache_ombres = I.profil == ProfilRendu::logiciel;
  if (!I.programmes.construire(I.vue_affichee)) return false;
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
  // Lot des petits opaques : position, normale, couleur, uv.
  glGenVertexArrays(1, &I.vao_lot);
  glGenBuffers(1, &I.vbo_lot);
  glGenBuffers(1, &I.ibo_lot);
  glBindVertexArray(I.vao_lot);
  glBindBuffer(GL_ARRAY_BUFFER, I.vbo_lot);
  {
    const int tailles[4] = {3, 3, 4, 2}, decalages[4] = {0, 3, 6, 10};
    for (int a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, tailles[a], GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(decalages[a] * sizeof(float))));
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.ibo_lot);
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

ProfilRendu RenduGL::profil() const { return _i->profil; }

void RenduGL::regler_taille_ombre(int t) { _i->taille_ombre = std::clamp(t, 256, 8192); }

const StatistiquesRendu& RenduGL::statistiques() const { return _i->stats; }
int RenduGL::cote_max() const { return _i->cote_max; }

std::size_t RenduGL::objets_gpu() const {
  _i->ressources.balayer();
  return _i->ressources.nombre();
}

void RenduGL::lire(Image& image) const {
  image.redimensionner(_taille.x, _taille.y, 4);
  if (_taille.x <= 0 || !_i->images[_i->courante].fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _i->images[_i->courante].fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> brut(static_cast<std::size_t>(_taille.x) * _taille.y * 4);
  glReadPixels(0, 0, _taille.x, _taille.y, GL_RGBA, GL_UNSIGNED_BYTE, brut.data());
  // GL lit de bas en haut : on retourne les lignes.
  const std::size_t ligne = static_cast<std::size_t>(_taille.x) * 4;
  for (int y = 0; y < _taille.y; ++y)
    std::memcpy(image.pixels().data() + y * ligne, brut.data() + (_taille.y - 1 - y) * ligne, ligne);
  // L'alpha de l'image tient l'éclat de la vue (la source de la lueur) : l'image lue est opaque.
  for (std::size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
  image.modifiee();
}

void RenduGL::presenter(glm::ivec2 taille_fenetre, glm::ivec4 r) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, taille_fenetre.x, taille_fenetre.y);
  glDisable(GL_SCISSOR_TEST);
  // Les bandes noires seulement quand l'image ne couvre pas toute la fenêtre.
  if (r != glm::ivec4(0, 0, taille_fenetre.x, taille_fenetre.y)) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const Cible& image = _i->images[_i->a_presenter];
  if (!image.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, image.fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  const bool meme = r.z == _taille.x && r.w == _taille.y;
  glBlitFramebuffer(0, 0, _taille.x, _taille.y, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT,
                    meme ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void RenduGL::dessiner(Arbre& arbre, glm::ivec2 taille, bool exacte) {
  Interne& I = *_i;
  if (!I.pret) return;
  taille = glm::max(taille, glm::ivec2(1));
  StatistiquesRendu& st = I.stats;
  st = {};
  // Chronométrage : chaque passe finie avant de lire l'horloge.
  auto instant = std::chrono::steady_clock::now();
  auto pointer = [&](double* ms) {
    if (!_chrono) return;
    glFinish();
    const auto t = std::chrono::steady_clock::now();
    *ms = std::chrono::duration<double, std::milli>(t - instant).count();
    instant = t;
  };
  I.ressources.balayer();
  I.programmes.oublier_courant();

  // Cibles à la taille de l'image.
  I.nb_pretes = I.images[I.courante].taille == taille ? std::min(I.nb_pretes + 1, I.n_images - 1) : 0;
  I.courante = (I.courante + 1) % I.n_images;
  if (I.image().taille != taille) {
    // Une image en 8 bits : une écriture 8 bits coûte bien moins au rendu logiciel qu'en flottants. La
    // vue linéaire, à part, en flottants 16 bits : la lumière au-delà de 1 (la lueur la prend), sans bandes.
    I.image().creer(taille, GL_RGBA8, I.vue_affichee);
    if (!I.vue_affichee) I.vues_lineaires[I.courante].creer(taille, GL_RGBA16F, true);
    I.lueurs[I.courante].creer(glm::max(taille / 8, glm::ivec2(1)), GL_RGBA16F, false);
  }
  _taille = taille;

  I.collecter(arbre);
  const Vue v = I.vue_de(arbre, taille);
  I.retenir_visibles(v);
  I.remplir_bloc_scene(v);
  // Avec l'anneau, hors capture, ce que l'image lit vient d'images finies (voir Interne::images) ; sans
  // lui, tout vient de l'image même.
  const int precedente = I.avant(1);
  const bool de_celle_ci = exacte || !I.anneau || I.nb_pretes < 1;
  const bool lueur_de_celle_ci = exacte || !I.anneau;
  pointer(&st.ms_collecte);
  // Hors capture, la lueur réduite de l'image d'il y a deux images ; l'image suivante l'ajoutera.
  I.lueur_prete[I.courante] = false;
  if (!lueur_de_celle_ci && I.nb_pretes >= 2) I.reduire_lueur(*v.env, taille, I.avant(2), I.courante);
  I.passe_ombre(v, I.courante);
  pointer(&st.ms_ombre);
  // La carte gardée des projeteurs immobiles rend celle de l'image même abordable au profil logiciel.
  I.envoyer_bloc_scene(de_celle_ci || I.cache_ombres ? I.courante : precedente);
  I.passe_opaques(v);
  I.passe_ciel();
  pointer(&st.ms_opaques);
  I.passe_transparents();
  I.passe_lignes(v);
  I.passe_particules(v);
  // La vue 3D part au rendu ; pendant qu'il la dessine, la liste 2D se remplit.
  glFlush();
  I.remplir_2d(arbre, taille);
  pointer(&st.ms_transparents);
  // La lueur réduite au début de l'image précédente ; une capture (ou une image seule) réduit la sienne et
  // l'ajoute (elle l'attend).
  if (lueur_de_celle_ci) I.reduire_lueur(*v.env, taille, I.courante, I.courante);
  const int lueur = lueur_de_celle_ci ? I.courante : precedente;
  if (I.vue_affichee) I.ajouter_lueur(*v.env, taille, lueur);
  else I.composer(*v.env, taille, lueur);
  I.a_presenter = de_celle_ci ? I.courante : precedente;
  pointer(&st.ms_lueur);
  I.passe_2d(taille);
  glActiveTexture(GL_TEXTURE0);
  pointer(&st.ms_2d);
}

}  // namespace moteur
