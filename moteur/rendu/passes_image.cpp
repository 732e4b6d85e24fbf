// Passes plein cadre d'une image : lueur, composition finale, puis la passe 2D par-dessus.
#include <algorithm>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/rendu_interne.h"

namespace moteur {

using namespace rendu;

bool RenduGL::Interne::passe_lueur(const Environnement& env, glm::ivec2 taille) {
  if (!env.lueur || env.intensite_lueur <= 0) return false;
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(vao_vide);
  glBindFramebuffer(GL_FRAMEBUFFER, lueur_a.fbo);
  glViewport(0, 0, lueur_a.taille.x, lueur_a.taille.y);
  Programme& extraire = programmes.lueur_extraire;
  programmes.utiliser(extraire);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hdr.couleur);
  glUniform1i(extraire.lieu("k_source"), 0);
  glUniform1f(extraire.lieu("k_seuil"), env.seuil_lueur);
  glUniform2f(extraire.lieu("k_texel"), 1.0f / taille.x, 1.0f / taille.y);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  Programme& flou = programmes.lueur_flou;
  programmes.utiliser(flou);
  glUniform1i(flou.lieu("k_source"), 0);
  // Un flou horizontal puis vertical, aux pas élargis de √2 : le même étalement que deux passages
  // successifs (les variances s'ajoutent), pour deux passes plein cadre de moins.
  constexpr float ETALEMENT = 1.41421356f;
  glBindFramebuffer(GL_FRAMEBUFFER, lueur_b.fbo);
  glBindTexture(GL_TEXTURE_2D, lueur_a.couleur);
  glUniform2f(flou.lieu("k_pas"), ETALEMENT / lueur_a.taille.x, 0.0f);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindFramebuffer(GL_FRAMEBUFFER, lueur_a.fbo);
  glBindTexture(GL_TEXTURE_2D, lueur_b.couleur);
  glUniform2f(flou.lieu("k_pas"), 0.0f, ETALEMENT / lueur_a.taille.y);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  return true;
}

void RenduGL::Interne::passe_composition(const Environnement& env, bool lueur, glm::ivec2 taille, bool vers_fenetre) {
  glDisable(GL_DEPTH_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, vers_fenetre ? 0 : ldr.fbo);
  glViewport(0, 0, taille.x, taille.y);
  Programme& final_ = programmes.final_;
  programmes.utiliser(final_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hdr.couleur);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, lueur_a.couleur);
  glUniform1f(final_.lieu("k_intensite_lueur"), lueur ? env.intensite_lueur : 0.0f);
  glUniform1f(final_.lieu("k_exposition"), env.exposition);
  glUniform1i(final_.lieu("k_filmique"), env.tonalite_filmique);
  glUniform4f(final_.lieu("k_ajustement"), env.luminosite, env.contraste, env.saturation,
              env.ajustement ? 1.0f : 0.0f);
  glBindVertexArray(vao_vide);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void RenduGL::Interne::remplir_2d(Arbre& arbre, glm::ivec2 taille) {
  liste_2d = ListeDessin2D{};
  SourceDessin2D* source = arbre.source_2d();
  liste_2d_prete = source != nullptr;
  if (source) source->remplir(liste_2d, taille);
}

void RenduGL::Interne::passe_2d(glm::ivec2 taille) {
  if (!liste_2d_prete) return;
  const ListeDessin2D& liste = liste_2d;
  Programme& deux_d = programmes.deux_d;
  programmes.utiliser(deux_d);
  glUniform2f(deux_d.lieu("k_taille"), static_cast<float>(taille.x), static_cast<float>(taille.y));
  glUniform1i(deux_d.lieu("k_texture"), UNITE_TEXTURE);
  glEnable(GL_BLEND);
  glBindVertexArray(vao_2d);
  for (const Lot2D& lot : liste.lots) {
    if (lot.sommets.empty() || lot.indices.empty()) continue;
    int canaux = 0;
    if (lot.texture) {
      const GLuint id = ressources.texture(*lot.texture);
      glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
      glBindTexture(GL_TEXTURE_2D, id);
      canaux = RessourcesGpu::canaux(*lot.texture);
    }
    glUniform1i(deux_d.l.texture_canaux, canaux);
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
    std::vector<std::uint32_t>& idx = indices_2d;
    idx.clear();
    idx.reserve(lot.indices.size());
    const std::uint32_t n = static_cast<std::uint32_t>(lot.sommets.size());
    for (std::size_t i = 0; i + 2 < lot.indices.size(); i += 3)
      if (lot.indices[i] < n && lot.indices[i + 1] < n && lot.indices[i + 2] < n)
        idx.insert(idx.end(), {lot.indices[i], lot.indices[i + 1], lot.indices[i + 2]});
    glBindBuffer(GL_ARRAY_BUFFER, vbo_2d);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lot.sommets.size() * sizeof(Sommet2D)), lot.sommets.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_2d);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.appels;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace moteur
