// Passes 3D d'une image : ombres du soleil, vue dans l'image finale (opaques, ciel, transparents), bandes de
// lignes, particules ; réglages des matériaux.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "moteur/rendu/rendu_interne.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"

namespace moteur {

using namespace rendu;

void RenduGL::Interne::preparer_carte(GLuint& fbo, GLuint& tex, int& taille) {
  if (taille == taille_ombre) return;
  if (!tex) glGenTextures(1, &tex);
  if (!fbo) glGenFramebuffers(1, &fbo);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, taille_ombre, taille_ombre, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  taille = taille_ombre;
}

std::size_t RenduGL::Interne::dessiner_ombreur(const Ombreur& o, const Vue& v,
                                               const std::function<bool(const Bornes&)>& retenu) {
  const GLint l_modele = programmes.ombre.l.modele;
  std::size_t triangles = 0;
  if (o.im) {
    const Maillage& mail = *o.im->maillage;
    GpuMaillage* gm = ressources.maillage(mail);
    if (gm->mode != GL_TRIANGLES || gm->nombre == 0) return 0;
    // Un petit maillage (une pièce d'unité) coûte surtout son appel au rendu logiciel : ses sommets
    // passent dans le monde et rejoignent le lot, dessiné d'un appel à la fin.
    if (mail.positions.size() <= RessourcesGpu::PETIT_MAILLAGE) {
      RessourcesGpu::placer_sommets(mail, *gm, o.g, nullptr, lot_sommets, lot_indices);
      return static_cast<std::size_t>(gm->nombre / 3);
    }
    glUniformMatrix4fv(l_modele, 1, GL_FALSE, glm::value_ptr(o.g));
    glBindVertexArray(gm->vao);
    RessourcesGpu::instance_unite();
    if (gm->indexe) glDrawElements(GL_TRIANGLES, gm->nombre, GL_UNSIGNED_INT, nullptr);
    else glDrawArrays(GL_TRIANGLES, 0, gm->nombre);
    ++stats.appels;
    return static_cast<std::size_t>(gm->nombre / 3);
  }
  // Par groupe : ceux que le test retient, au niveau de détail de la vue.
  glUniformMatrix4fv(l_modele, 1, GL_FALSE, glm::value_ptr(o.g));
  const InstanceMulti* mu = o.mu;
  GpuMulti* g = ressources.multi(*mu->multi);
  const bool avec_loin = mu->maillage_loin && mu->distance_loin > 0;
  tranches_ombre.clear();
  tranches_retenues(tranches_ombre, *g, o.g, avec_loin, mu->distance_loin / v.echelle_detail,
                    mu->distance_max / v.echelle_detail, v.pos_camera, retenu);
  for (const Tranche& t : tranches_ombre) {
    const Maillage* m = t.loin ? mu->maillage_loin.get() : mu->multi->maillage().get();
    GpuMaillage* gm = ressources.maillage(*m);
    if (gm->mode != GL_TRIANGLES || gm->nombre == 0) continue;
    ressources.dessiner_tranche(*g, *m, *gm, t.loin ? 1 : 0, GL_TRIANGLES, t.premier, t.nombre);
    triangles += static_cast<std::size_t>(gm->nombre / 3) * static_cast<std::size_t>(t.nombre);
    ++stats.appels;
  }
  return triangles;
}

bool RenduGL::Interne::suivre_ombreurs() {
  ++numero_image;
  bool juste = true;
  for (const Ombreur& o : ombreurs) {
    const InstanceDessinee* n = o.im ? static_cast<const InstanceDessinee*>(o.im) : o.mu;
    const void* forme = o.im ? static_cast<const void*>(o.im->maillage.get()) : o.mu->multi.get();
    const std::uint64_t version =
        o.im ? o.im->maillage->version() : o.mu->multi->version() * 1000003u + o.mu->multi->maillage()->version();
    SuiviOmbreur& s = suivi_ombreurs[n];
    if (s.vie && s.vie->objet == n && s.g == o.g && s.forme == forme && s.version == version) {
      s.immobile = std::min(s.immobile + 1, IMAGES_IMMOBILE);
    } else {
      // Nouveau, ou il a bougé : s'il était dans la carte gardée, elle n'est plus juste.
      if (s.garde) juste = false;
      s = SuiviOmbreur{n->bloc_vie(), o.g, forme, version, 0, 0, false, false};
      s.plage = o.im && (o.im->distance_min > 0 || o.im->distance_max > 0);
    }
    s.vu = numero_image;
  }
  // Ceux qui ne projettent plus : disparus, cachés, sortis de leur plage de distance. Un noeud gardé qui
  // manque fausse la carte gardée, sauf s'il n'est que sorti de sa plage (le niveau de détail voisin le
  // remplace, à peu près la même ombre).
  for (auto it = suivi_ombreurs.begin(); it != suivi_ombreurs.end();) {
    SuiviOmbreur& s = it->second;
    if (s.vu == numero_image) {
      ++it;
      continue;
    }
    const bool vivant = s.vie && s.vie->objet == it->first;
    if (s.garde && !(vivant && s.plage)) juste = false;
    if (!vivant || !s.garde) it = suivi_ombreurs.erase(it);
    else ++it;
  }
  return juste;
}

void RenduGL::Interne::passe_ombre(const Vue& v, int k) {
  CarteOmbre& carte = cartes_ombre[k];
  carte.valide = false;
  if (!soleil || !soleil->ombres || soleil->distance_ombre <= 0) return;
  BlocScene& S = scene;
  const glm::vec3 dir = glm::vec3(S.soleil_direction);
  preparer_carte(carte.fbo, carte.tex, carte.taille);
  // Sphère qui englobe la tranche de la vue jusqu'à la distance d'ombre.
  const float d = std::min(soleil->distance_ombre, v.loin);
  const float th = std::tan(glm::radians(v.fov) * 0.5f);
  // Demi-diagonale de la tranche lointaine ; centre sur l'axe de vue à égale distance de l'oeil
  // et des coins lointains (ou au bout de la tranche quand elle est très ouverte).
  const float k2 = (th * v.aspect * d) * (th * v.aspect * d) + (th * d) * (th * d);
  const float z = std::min(d, (k2 + d * d) / (2 * d));
  float rayon = std::max(z, std::sqrt(k2 + (d - z) * (d - z)));
  const glm::vec3 avant = v.camera ? v.camera->avant_global() : glm::vec3(0, 0, -1);
  glm::vec3 centre = v.pos_camera + avant * z;
  const glm::vec3 haut = std::abs(dir.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const float marge = 400.0f;
  glm::mat4 vue_l = glm::lookAt(glm::vec3(0.0f), dir, haut);
  // La projection ne suit la vue que par pas : rayon arrondi au-dessus par paliers de 5 %, carte élargie
  // d'un demi-pas, centre posé sur une grille d'un seizième de sa largeur (128 texels pour 2048 : la
  // grille des texels ne glisse pas, l'ombre ne scintille pas quand la caméra bouge). La sphère y reste
  // entière tant que la vue ne passe pas au pas suivant ; entre deux pas, la carte gardée des projeteurs
  // immobiles (profil logiciel) reste juste.
  rayon = std::pow(1.05f, std::ceil(std::log(std::max(rayon, 1.0f)) / std::log(1.05f))) * (16.0f / 15.0f);
  const float pas = rayon / 8.0f;
  glm::vec3 cl = glm::round(glm::vec3(vue_l * glm::vec4(centre, 1)) / pas) * pas;
  const float texel = 2 * rayon / static_cast<float>(taille_ombre);
  const glm::mat4 proj_l =
      glm::ortho(cl.x - rayon, cl.x + rayon, cl.y - rayon, cl.y + rayon, -cl.z - rayon - marge, -cl.z + rayon);
  const glm::mat4 vp_l = proj_l * vue_l;
  carte.vp = vp_l;
  carte.reglages = glm::vec4(1.0f / taille_ombre, std::max(soleil->flou_ombre, 0.0f) * 0.75f, texel * 1.5f, 0);
  // Un projeteur compte si sa boîte, allongée dans la direction de la lumière, touche la vue jusqu'à
  // la distance d'ombre (son ombre peut alors y tomber).
  const Champ champ_l(vp_l);
  const Champ champ_ombre(glm::perspective(glm::radians(v.fov), v.aspect, v.proche, std::max(d, v.proche * 2)) *
                          v.vue);
  const float allonge = 150.0f;
  auto ombre_visible = [&](const Bornes& b) {
    if (!champ_l.contient(b)) return false;
    Bornes allongee = b;
    allongee.etendre(Bornes{b.min + dir * allonge, b.max + dir * allonge, false});
    return champ_ombre.contient(allongee);
  };
  auto dans_la_carte = [&](const Bornes& b) { return champ_l.contient(b); };
  glBindBuffer(GL_UNIFORM_BUFFER, ubo);
  BlocScene so = S;
  so.vue = vue_l;
  so.projection = proj_l;
  glBufferData(GL_UNIFORM_BUFFER, sizeof(BlocScene), &so, GL_DYNAMIC_DRAW);
  glViewport(0, 0, taille_ombre, taille_ombre);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  programmes.utiliser(programmes.ombre);
  auto finir_lot = [&] {
    if (lot_indices.empty()) return;
    const glm::mat4 identite(1.0f);
    glUniformMatrix4fv(programmes.ombre.l.modele, 1, GL_FALSE, glm::value_ptr(identite));
    dessiner_lot();
  };
  std::size_t gardes = 0;
  if (cache_ombres) {
    // La carte gardée se refait quand elle n'est plus juste (un projeteur gardé a bougé ou manque, la
    // projection a changé de pas), ou, au plus toutes les IMAGES_IMMOBILE images, pour y faire entrer ceux
    // qui ne bougent plus.
    CacheOmbre& c = cache_ombre;
    bool juste = suivre_ombreurs() && c.valide && c.taille == taille_ombre && c.vp == vp_l;
    if (juste && numero_image - c.refaite >= static_cast<std::uint64_t>(IMAGES_IMMOBILE)) {
      for (const Ombreur& o : ombreurs) {
        const SuiviOmbreur& s = suivi_ombreurs[o.im ? static_cast<const InstanceDessinee*>(o.im) : o.mu];
        if (!s.garde && s.immobile >= IMAGES_IMMOBILE) {
          juste = false;
          break;
        }
      }
    }
    if (!juste) {
      preparer_carte(c.fbo, c.tex, c.taille);
      glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
      glClear(GL_DEPTH_BUFFER_BIT);
      lot_sommets.clear();
      lot_indices.clear();
      c.gardes = 0;
      for (auto& [n, s] : suivi_ombreurs) s.garde = false;
      for (const Ombreur& o : ombreurs) {
        SuiviOmbreur& s = suivi_ombreurs[o.im ? static_cast<const InstanceDessinee*>(o.im) : o.mu];
        if (s.immobile < IMAGES_IMMOBILE || !champ_l.contient(o.b)) continue;
        stats.triangles_ombre += dessiner_ombreur(o, v, dans_la_carte);
        s.garde = true;
        ++c.gardes;
      }
      finir_lot();
      c.vp = vp_l;
      c.valide = true;
      c.refaite = numero_image;
    }
    gardes = c.gardes;
    // La carte de l'image part de la carte gardée.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, c.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, carte.fbo);
    glBlitFramebuffer(0, 0, taille_ombre, taille_ombre, 0, 0, taille_ombre, taille_ombre, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, carte.fbo);
  if (!cache_ombres) glClear(GL_DEPTH_BUFFER_BIT);
  lot_sommets.clear();
  lot_indices.clear();
  for (const Ombreur& o : ombreurs) {
    if (cache_ombres && suivi_ombreurs[o.im ? static_cast<const InstanceDessinee*>(o.im) : o.mu].garde) continue;
    if (!ombre_visible(o.b)) continue;
    stats.triangles_ombre += dessiner_ombreur(o, v, ombre_visible);
  }
  finir_lot();
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Rien n'a projeté d'ombre dans la vue (caméra très haute) : pas de lecture d'ombre au pixel.
  carte.valide = stats.triangles_ombre > 0 || gardes > 0;
}

void RenduGL::Interne::envoyer_bloc_scene(int k) {
  const CarteOmbre& carte = cartes_ombre[k];
  BlocScene& S = scene;
  S.soleil_couleur.w = carte.valide ? 1.0f : 0.0f;
  if (carte.valide) {
    S.ombre = carte.vp;
    S.ombre_reglages = carte.reglages;
    variante |= 2;
  }
  glBindBuffer(GL_UNIFORM_BUFFER, ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(BlocScene), &scene, GL_DYNAMIC_DRAW);
  glActiveTexture(GL_TEXTURE0 + UNITE_OMBRE);
  glBindTexture(GL_TEXTURE_2D, carte.valide ? carte.tex : 0);
}

Programme* RenduGL::Interne::regler_materiau(const Materiau& m, const InstanceMaillage* inst,
                                             const std::string* variante_noeud) {
  Programme* p = nullptr;
  // Ce que le matériau n'emploie pas sort du programme : sans éclairage, ni lumières ni ombre ; sans
  // ombre reçue, pas de lecture de la carte d'ombre ; la lecture de texture seulement s'il en a une.
  int v = variante;
  if (m.sans_eclairage) v &= ~3;
  if (m.sans_ombre_recue) v &= ~2;
  if (m.texture) v |= 8;
  if (m.panneau != FacePanneau::aucun) v |= 16;
  if (m.programmable()) {
    const auto& mp = static_cast<const MateriauProgramme&>(m);
    p = programmes.surface(mp.programme(), v | (mp.eclairage_sommets ? 4 : 0),
                           variante_noeud ? *variante_noeud : std::string());
  }
  const bool programme = p != nullptr;
  if (!p) {
    const bool sommets = !m.sans_eclairage && !m.double_face && m.panneau == FacePanneau::aucun && m.rugosite >= 0.999f;
    p = programmes.standard_pour(v | (sommets ? 4 : 0));
  }
  if (!p) p = programmes.standard_pour(0);
  programmes.utiliser(*p);
  glUniform4fv(p->l.albedo, 1, glm::value_ptr(lin(m.albedo)));
  glUniform1i(p->l.couleur_sommets, m.couleur_sommets);
  int canaux = 0;
  if (m.texture) {
    const GLuint id = ressources.texture(*m.texture);
    glActiveTexture(GL_TEXTURE0 + UNITE_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, id);
    canaux = RessourcesGpu::canaux(*m.texture);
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
      Programmes::regler_uniforme(*p, nom, v, &unite, ressources);
    }
    // Paramètres d'instance : ceux de ce noeud, et pour les autres noms déjà vus, la valeur du
    // matériau ou zéro (la valeur d'un autre noeud ne doit pas déborder sur celui-ci).
    for (auto& [nom, v] : p->valeurs_instance) {
      if (inst && inst->parametre_instance(nom)) continue;
      if (mp.parametre(nom)) continue;
      Programmes::regler_uniforme(*p, nom, Programmes::valeur_nulle(v), &unite, ressources);
    }
    if (inst) {
      for (const auto& [nom, v] : inst->parametres_instance()) {
        Programmes::regler_uniforme(*p, nom, v, &unite, ressources);
        p->valeurs_instance.insert_or_assign(nom, v);
      }
    }
  }
  // États : mélange, profondeur, faces.
  if (m.melange == Melange::opaque) glDisable(GL_BLEND);
  else {
    glEnable(GL_BLEND);
    // L'alpha de l'image tient l'éclat (voir FRAGMENT_FIN) : un additif prémultiplié y ajoute le sien, un
    // transparent (une fumée) voile celui de dessous. Sur les couleurs affichées, un additif s'ajoute en
    // « écran » (voir afficher_ajout) ; en lumière linéaire, tel quel.
    if (m.melange == Melange::additif) {
      if (vue_affichee) glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ONE, GL_ONE);
      else glBlendFunc(GL_ONE, GL_ONE);
    } else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (m.sans_test_profondeur) glDisable(GL_DEPTH_TEST);
  else glEnable(GL_DEPTH_TEST);
  glDepthMask(m.transparent() ? GL_FALSE : GL_TRUE);
  if (m.double_face || m.panneau != FacePanneau::aucun) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  return p;
}

void RenduGL::Interne::dessiner_element(const Element& e) {
  GpuMaillage* gm = ressources.maillage(*e.maillage);
  if (gm->nombre == 0) return;
  Programme* p = regler_materiau(*e.materiau, e.instance, e.variante);
  glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(e.modele));
  glVertexAttrib4f(8, 1, 1, 1, 1);
  if (e.multi) {
    for (const Tranche& t : std::span(tranches_image).subspan(e.premiere_tranche, e.nombre_tranches)) {
      const Maillage* m = t.loin ? e.maillage_loin : e.maillage;
      GpuMaillage* gt = t.loin ? ressources.maillage(*m) : gm;
      if (gt->nombre == 0) continue;
      ressources.dessiner_tranche(*e.multi, *m, *gt, t.loin ? 1 : 0, gt->mode, t.premier, t.nombre);
      ++stats.appels;
    }
  } else {
    glBindVertexArray(gm->vao);
    RessourcesGpu::instance_unite();
    if (gm->indexe) glDrawElements(gm->mode, gm->nombre, GL_UNSIGNED_INT, nullptr);
    else glDrawArrays(gm->mode, 0, gm->nombre);
    ++stats.appels;
  }
  ++stats.noeuds_dessines;
  stats.triangles += e.triangles;
}

void RenduGL::Interne::passe_opaques(const Vue& v) {
  glBindFramebuffer(GL_FRAMEBUFFER, cible_vue(courante).fbo);
  glViewport(0, 0, v.taille.x, v.taille.y);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);
  // Un petit maillage coûte surtout son appel au rendu logiciel : ceux d'un même matériau sans
  // paramètre d'instance se dessinent ensemble, lot par lot, avant le rang suivant.
  lot_elements.clear();
  int rang = opaques.empty() ? 0 : opaques.front().rang;
  for (const auto& e : opaques) {
    if (e.rang != rang) {
      dessiner_lots();
      rang = e.rang;
    }
    if (groupable(e)) lot_elements.push_back(&e);
    else dessiner_element(e);
  }
  dessiner_lots();
}

bool RenduGL::Interne::groupable(const Element& e) const {
  if (e.multi || !e.instance || !e.maillage || (e.variante && !e.variante->empty())) return false;
  if (!e.instance->parametres_instance().empty() || e.materiau->panneau != FacePanneau::aucun) return false;
  return e.maillage->primitive == Primitive::triangles && e.maillage->positions.size() <= RessourcesGpu::PETIT_MAILLAGE;
}

void RenduGL::Interne::dessiner_lots() {
  if (lot_elements.empty()) return;
  // Par matériau, dans l'ordre où chacun paraît (du plus proche au plus lointain).
  std::stable_sort(lot_elements.begin(), lot_elements.end(),
                   [](const Element* a, const Element* b) { return a->materiau < b->materiau; });
  std::size_t debut = 0;
  while (debut < lot_elements.size()) {
    std::size_t fin = debut;
    while (fin < lot_elements.size() && lot_elements[fin]->materiau == lot_elements[debut]->materiau) ++fin;
    lot_sommets.clear();
    lot_indices.clear();
    for (std::size_t k = debut; k < fin; ++k) {
      const Element& e = *lot_elements[k];
      RessourcesGpu::placer_sommets(*e.maillage, *ressources.maillage(*e.maillage), e.modele, nullptr, lot_sommets,
                                    lot_indices);
      ++stats.noeuds_dessines;
      stats.triangles += e.triangles;
    }
    const Element& premier = *lot_elements[debut];
    Programme* p = regler_materiau(*premier.materiau, premier.instance, premier.variante);
    const glm::mat4 identite(1.0f);
    glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(identite));
    dessiner_lot();
    debut = fin;
  }
  lot_elements.clear();
}

void RenduGL::Interne::dessiner_lot() {
  glBindVertexArray(vao_lot);
  RessourcesGpu::instance_unite();
  glVertexAttrib4f(8, 1, 1, 1, 1);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_lot);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lot_sommets.size() * sizeof(float)), lot_sommets.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(lot_indices.size() * 4), lot_indices.data(),
               GL_STREAM_DRAW);
  if (!lot_indices.empty())
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(lot_indices.size()), GL_UNSIGNED_INT, nullptr);
  ++stats.appels;
}

void RenduGL::Interne::passe_ciel() {
  // Au fond (profondeur 1, seulement où rien n'est dessiné).
  programmes.utiliser(programmes.ciel);
  // L'inverse de la matrice, une fois par image plutôt qu'à chaque pixel du ciel.
  const glm::mat4 vp_inverse = glm::inverse(scene.projection * scene.vue);
  glUniformMatrix4fv(programmes.ciel.lieu("k_vp_inverse"), 1, GL_FALSE, glm::value_ptr(vp_inverse));
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_vide);
  // Le triangle plein écran est à z = 0 en NDC : on le pousse au fond par la plage de profondeur.
  glDepthRange(1.0, 1.0);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);
}

void RenduGL::Interne::passe_transparents() {
  for (const auto& e : transparents) dessiner_element(e);
}

void RenduGL::Interne::passe_lignes(const Vue& v) {
  for (auto& [l, g] : bandes) {
    if (l->points().size() < 2) continue;
    const Bornes b = l->bornes().transformees(g);
    if (!v.champ.contient(b)) {
      ++stats.noeuds_elimines;
      continue;
    }
    if (l->distance_max > 0 && distance_bornes(b, v.pos_camera) > l->distance_max) continue;
    GpuLigne& gl_ = ressources.ligne(*l);
    Materiau& m = materiau_ligne;
    m.albedo = l->couleur;
    m.melange = l->couleur.a < 1.0f ? Melange::alpha : Melange::opaque;
    m.sans_test_profondeur = l->sans_test_profondeur;
    Programme* p = regler_materiau(m, nullptr);
    glDepthMask(GL_FALSE);
    glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(g));
    glBindVertexArray(gl_.vao);
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib2f(3, 0, 0);
    RessourcesGpu::instance_unite();
    glVertexAttrib4f(8, 1, 1, 1, 1);
    glDrawArrays(GL_LINE_STRIP, 0, gl_.nombre);
    ++stats.appels;
  }
}

void RenduGL::Interne::passe_particules(const Vue& v) {
  const BlocScene& S = scene;
  const glm::vec3 droite = glm::vec3(S.vue_inverse[0]), haut = glm::vec3(S.vue_inverse[1]);
  const glm::vec3 vers_camera = glm::vec3(S.vue_inverse[2]);
  std::vector<std::size_t>& ordre = ordre_particules;
  ordre.resize(particules.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    return glm::length(glm::vec3(matrices_particules[a][3]) - v.pos_camera) >
           glm::length(glm::vec3(matrices_particules[b][3]) - v.pos_camera);
  });
  std::vector<float>& d = sommets_particules;
  for (std::size_t k : ordre) {
    const Particules& em = *particules[k];
    if (em.particules().empty()) continue;
    const glm::mat4& g = matrices_particules[k];
    d.clear();
    d.reserve(em.particules().size() * 72);
    for (const auto& pa : em.particules()) {
      const glm::vec3 c = em.dans_monde ? pa.position : glm::vec3(g * glm::vec4(pa.position, 1));
      const float demi = 0.5f * em.taille_quad * em.echelle_de(pa);
      const glm::vec4 col = lin(em.couleur_de(pa));
      const glm::vec3 coins[4] = {c + (-droite - haut) * demi, c + (droite - haut) * demi, c + (droite + haut) * demi,
                                  c + (-droite + haut) * demi};
      static constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      for (int idx : {0, 2, 1, 0, 3, 2}) {
        const glm::vec3& q = coins[idx];
        d.insert(d.end(), {q.x, q.y, q.z, vers_camera.x, vers_camera.y, vers_camera.z, col.r, col.g, col.b, col.a,
                           uv[idx][0], uv[idx][1]});
      }
    }
    const Materiau& m = em.materiau ? *em.materiau : materiau_particules;
    Programme* p = regler_materiau(m, nullptr);
    glUniform1i(p->l.panneau, 0);
    glDisable(GL_CULL_FACE);
    glUniformMatrix4fv(p->l.modele, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
    glBindVertexArray(vao_dyn);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_dyn);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(), GL_STREAM_DRAW);
    RessourcesGpu::instance_unite();
    glVertexAttrib4f(8, 1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.size() / 12));
    ++stats.appels;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

}  // namespace moteur
