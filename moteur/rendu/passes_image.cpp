// Passes plein cadre d'une image : la lueur ajoutée à l'image (ou la composition de la vue linéaire), puis
// la passe 2D par-dessus.
#include <algorithm>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/rendu_interne.h"

namespace moteur {

using namespace rendu;

namespace {
bool lueur_active(const Environnement& env) { return env.lueur && env.intensite_lueur > 0; }

void plein_cadre_sans_profondeur() {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}
}  // namespace

void RenduGL::Interne::reduire_lueur(const Environnement& env, glm::ivec2 taille, int source, int cible) {
  if (!lueur_active(env)) return;
  plein_cadre_sans_profondeur();
  glBindVertexArray(vao_vide);
  glBindFramebuffer(GL_FRAMEBUFFER, lueurs[cible].fbo);
  glViewport(0, 0, lueurs[cible].taille.x, lueurs[cible].taille.y);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  Programme& reduire = programmes.lueur_reduire;
  programmes.utiliser(reduire);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cible_vue(source).couleur);
  glUniform1i(reduire.lieu("k_source"), 0);
  glUniform1f(reduire.lieu("k_seuil"), env.seuil_lueur);
  glUniform1f(reduire.lieu("k_intensite_lueur"), env.intensite_lueur);
  glUniform2f(reduire.lieu("k_texel"), 1.0f / taille.x, 1.0f / taille.y);
  // La requête ne sert qu'à la vue affichée : la composition se fait de toute façon.
  if (vue_affichee) {
    if (!requetes_lueur[cible]) glGenQueries(1, &requetes_lueur[cible]);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, requetes_lueur[cible]);
  }
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (vue_affichee) glEndQuery(GL_ANY_SAMPLES_PASSED);
  glBindVertexArray(0);
  lueur_prete[cible] = true;
}

void RenduGL::Interne::ajouter_lueur(const Environnement& env, glm::ivec2 taille, int source) {
  // La suite (lueur ajoutée, passe 2D) dans l'image ; l'une et l'autre laissent l'éclat de la vue dans
  // l'alpha (la passe 2D l'éteint sous l'interface).
  plein_cadre_sans_profondeur();
  glBindFramebuffer(GL_FRAMEBUFFER, image().fbo);
  glViewport(0, 0, taille.x, taille.y);
  if (!lueur_active(env) || !lueur_prete[source]) return;
  GLuint finie = 0, passe = 1;
  glGetQueryObjectuiv(requetes_lueur[source], GL_QUERY_RESULT_AVAILABLE, &finie);
  if (finie) glGetQueryObjectuiv(requetes_lueur[source], GL_QUERY_RESULT, &passe);
  if (!passe) return;
  glBindVertexArray(vao_vide);
  glActiveTexture(GL_TEXTURE0);
  Programme& ajouter = programmes.lueur_ajouter;
  programmes.utiliser(ajouter);
  glBindTexture(GL_TEXTURE_2D, lueurs[source].couleur);
  glUniform1i(ajouter.lieu("k_lueur"), 0);
  glUniform1f(ajouter.lieu("k_pas"), 1.0f / static_cast<float>(lueurs[source].taille.y));
  // En « écran » (ajout × (1 − fond)) : sur un fond clair, la lueur ne brûle pas, comme quand elle
  // s'ajoutait avant la tonalité.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void RenduGL::Interne::composer(const Environnement& env, glm::ivec2 taille, int source) {
  // La vue linéaire de cette image, la lueur réduite de l'image `source`, vers l'image (la passe 2D suit).
  plein_cadre_sans_profondeur();
  glBindFramebuffer(GL_FRAMEBUFFER, image().fbo);
  glViewport(0, 0, taille.x, taille.y);
  glBindVertexArray(vao_vide);
  Programme& p = programmes.composer;
  programmes.utiliser(p);
  const bool lueur = lueur_active(env) && lueur_prete[source];
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cible_vue(courante).couleur);
  glUniform1i(p.lieu("k_vue_lineaire"), 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, lueur ? lueurs[source].couleur : 0);
  glUniform1i(p.lieu("k_lueur"), 1);
  glUniform1i(p.lieu("k_avec_lueur"), lueur ? 1 : 0);
  glUniform1f(p.lieu("k_pas"), 1.0f / static_cast<float>(std::max(lueurs[source].taille.y, 1)));
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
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
    if (lot.additif) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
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
