/*
 * Routes the window, keyboard and pointer events of one control tree and fills its 2D draw list.
 * Both jobs start from racines_disposees(), which lays out the root controls and lists them in
 * draw order; drawing reads that list forwards and hit testing backwards, so what is drawn last is
 * touched first. A press stores the touched control in _capture, later moves and the release
 * follow that link, and livrer() climbs from the target to its parents.
 */
#include "moteur/ui/gestionnaire_ui.h"

#include <algorithm>

#include "moteur/base/horloges.h"
#include "moteur/ui/etiquette.h"

namespace moteur {

namespace {
bool est_pointeur(TypeEvenement t) {
  return t == TypeEvenement::bouton_souris || t == TypeEvenement::mouvement_souris || t == TypeEvenement::molette ||
         t == TypeEvenement::toucher || t == TypeEvenement::glisser;
}
}  // namespace

GestionnaireUi& GestionnaireUi::de(Arbre& a) {
  if (GestionnaireUi* g = a.extension<GestionnaireUi>()) return *g;
  GestionnaireUi& g = a.ajouter_extension(std::unique_ptr<GestionnaireUi>(new GestionnaireUi(a)));
  if (!a.routeur_ui()) a.regler_routeur_ui(&g);
  if (!a.source_2d()) a.regler_source_2d(&g);
  return g;
}

void GestionnaireUi::regler_taille_vue(glm::vec2 t) {
  // remplir() calls this at each draw, so without this test all the layouts would be invalidated
  // every time.
  if (t == _taille_vue) return;
  _taille_vue = t;
  for (auto& r : racines()) r.controle->invalider_disposition();
}

// Walks the tree depth first with an explicit stack and stops at the first control of each branch,
// so nested controls are not listed. A root takes the order of its nearest CoucheUi ancestor: a
// layer of order 5 inside one of order 2 gives 5, and no layer gives 0.
std::vector<GestionnaireUi::Racine> GestionnaireUi::racines() {
  std::vector<Racine> r;
  struct Etape {
    Noeud* n;
    int ordre;
  };
  std::vector<Etape> pile{{&_arbre->racine(), 0}};
  while (!pile.empty()) {
    Etape e = pile.back();
    pile.pop_back();
    if (auto* c = dynamic_cast<Controle*>(e.n)) {
      r.push_back({c, e.ordre});
      continue;
    }
    int ordre = e.ordre;
    if (auto* couche = dynamic_cast<CoucheUi*>(e.n)) {
      if (!couche->visible()) continue;
      ordre = couche->ordre();
    }
    const auto& enf = e.n->enfants();
    for (auto it = enf.rbegin(); it != enf.rend(); ++it) pile.push_back({it->get(), ordre});
  }
  // The sort must be stable: roots A, B, C with orders 0, 1, 0 come out as A, C, B, with A still
  // under C.
  std::stable_sort(r.begin(), r.end(), [](const Racine& a, const Racine& b) { return a.ordre < b.ordre; });
  return r;
}

std::vector<GestionnaireUi::Racine> GestionnaireUi::racines_disposees() {
  const std::uint64_t version = Controle::_version_disposition;
  std::vector<Racine> rs = racines();
  for (auto& r : rs) r.controle->assurer_disposition();
  if (Controle* m = _menu.get()) m->assurer_disposition();
  if (Controle::_version_disposition != version) rs = racines();
  return rs;
}

void GestionnaireUi::regler_focus(Controle* c) {
  Controle* ancien = _focus.get();
  if (ancien == c) return;
  // The link changes before both notifications, so a handler that reads focus() already sees the
  // new control.
  _focus = c;
  if (ancien) ancien->changer_focus(false);
  if (c) c->changer_focus(true);
}

void GestionnaireUi::oublier(Controle* racine) {
  auto dedans = [racine](Controle* c) { return c && (c == racine || racine->est_ancetre_de(c)); };
  if (Controle* c = _capture.get(); dedans(c)) {
    _capture.effacer();
    _intercepte = false;
    c->appui_annule();
  }
  if (dedans(_focus.get())) regler_focus(nullptr);
  if (dedans(_survol.get())) changer_survol(nullptr);
}

void GestionnaireUi::changer_survol(Controle* c) {
  Controle* ancien = _survol.get();
  if (ancien == c) return;
  _survol = c;
  // Restarted only when the hovered control changes: moving about inside the same control returns
  // above, so the tooltip delay runs from entry.
  _survol_depuis_ms = Horloges::monotone_ms();
  if (ancien) ancien->changer_survol(false);
  if (c) c->changer_survol(true);
}

// Children are tried in reverse order before their parent, and a child can be hit outside its
// parent's bounds unless the parent clips. A control whose filter is ignore is not returned
// itself, yet its children can be.
Controle* GestionnaireUi::toucher(Controle* c, glm::vec2 p) {
  if (!c->visible()) return nullptr;
  const bool dedans = c->contient_point_global(p);
  if (c->decoupe_contenu() && !dedans) return nullptr;
  const auto enf = c->enfants_controles();
  for (auto it = enf.rbegin(); it != enf.rend(); ++it) {
    if ((*it)->haut_niveau()) continue;
    if (Controle* t = toucher(*it, p)) return t;
  }
  if (dedans && c->filtre_souris() != FiltreSouris::ignore) return c;
  return nullptr;
}

Controle* GestionnaireUi::controle_sous(glm::vec2 p) {
  const auto rs = racines_disposees();
  if (Controle* m = _menu.get(); m && m->visible_dans_arbre())
    if (Controle* t = toucher(m, p)) return t;
  for (auto it = rs.rbegin(); it != rs.rend(); ++it)
    if (Controle* t = toucher(it->controle, p)) return t;
  return nullptr;
}

bool GestionnaireUi::livrer(Controle* cible, Evenement& e, glm::vec2 position) {
  // Du contrôle visé vers ses parents : « arrêt » termine, « passe » laisse remonter. La molette
  // remonte toujours jusqu'à qui la prend (un défilement sous des boutons) ; un « arrêt » traversé
  // la garde pour l'interface.
  const bool molette = e.type == TypeEvenement::molette;
  bool arrete = false;
  for (Controle* c = cible; c; c = c->haut_niveau() ? nullptr : c->parent_controle()) {
    // Each control gets its own copy with a local position and traite cleared, so a true value
    // afterwards comes from this control.
    Evenement local = e;
    local.position = c->vers_local(position);
    local.traite = false;
    Lien<Controle> garde(c);
    c->recevoir(local);
    if (local.traite) return true;
    // recevoir() may destroy the control; c must not be read after that, and the event counts as
    // taken.
    if (!garde.valide()) return true;
    if (c->filtre_souris() == FiltreSouris::arret) {
      if (!molette) return true;
      // A wheel over a button with the arret filter still reaches a scrolling parent; if no parent
      // takes it, true is returned and the world does not scroll.
      arrete = true;
    }
  }
  return arrete;
}

Controle* GestionnaireUi::intercepteur(Controle* cible, const Evenement& e, glm::vec2 position) {
  for (Controle* c = cible; c; c = c->haut_niveau() ? nullptr : c->parent_controle()) {
    Evenement local = e;
    local.position = c->vers_local(position);
    local.traite = false;
    if (c->intercepter_pointeur(local)) return c;
  }
  return nullptr;
}

bool GestionnaireUi::router(Evenement& e) {
  if (e.type == TypeEvenement::fenetre) {
    if (e.fenetre == EvenementFenetre::redimension && e.taille.x > 0 && e.taille.y > 0)
      regler_taille_vue(glm::vec2(e.taille));
    return false;
  }
  if (e.type == TypeEvenement::touche || e.type == TypeEvenement::texte) {
    // Le contrôle qui a le focus, puis ses parents, tant que personne ne le prend.
    Controle* f = _focus.get();
    if (!f || !f->visible_dans_arbre()) return false;
    // Unlike livrer(), this climb goes on past top-level controls and hands over the event itself,
    // so traite set by a control reaches the caller directly.
    for (Controle* c = f; c; c = c->parent_controle()) {
      Lien<Controle> garde(c);
      c->recevoir(e);
      if (e.traite || !garde.valide()) return true;
    }
    return false;
  }
  if (!est_pointeur(e.type)) return false;

  // Souris déjà synthétisée par la plateforme à partir d'un doigt : le doigt lui-même est acheminé.
  const bool souris = e.type == TypeEvenement::bouton_souris || e.type == TypeEvenement::mouvement_souris ||
                      e.type == TypeEvenement::molette;
  if (souris && e.emule) return false;
  // Le premier doigt est acheminé comme la souris, marqué synthétisé.
  Evenement m = e;
  if (e.type == TypeEvenement::toucher || e.type == TypeEvenement::glisser) {
    if (e.doigt != 0) return false;
    m.emule = true;
    if (e.type == TypeEvenement::toucher) {
      m.type = TypeEvenement::bouton_souris;
      m.bouton = BOUTON_GAUCHE;
      // Lifting the finger gives mask 0, which lets the release branch below drop the capture.
      m.masque = e.enfonce ? MASQUE_GAUCHE : 0;
    } else {
      m.type = TypeEvenement::mouvement_souris;
      m.masque = MASQUE_GAUCHE;
    }
  }
  const glm::vec2 p = m.position;
  _souris = p;
  bool pris = false;
  if (m.type == TypeEvenement::mouvement_souris) {
    Controle* sous = controle_sous(p);
    changer_survol(sous);
    // Un glisser parti du monde passe au-dessus des panneaux sans s'y arrêter.
    Controle* cible = _capture.valide() ? _capture.get() : (_appui_monde && m.masque != 0 ? nullptr : sous);
    if (cible && _capture.valide() && !_intercepte)
      if (Controle* x = intercepteur(cible, m, p)) {
        // Un parent (défilement) prend le glisser : l'appui du contrôle tenu est annulé.
        _capture = x;
        // Parents are not asked again until a press, a full release or oublier() resets this flag.
        _intercepte = true;
        if (cible != x) cible->appui_annule();
        cible = x;
      }
    if (cible) pris = livrer(cible, m, p);
  } else if (m.type == TypeEvenement::bouton_souris) {
    if (m.enfonce) {
      // A press outside the open menu only closes it: it is consumed here, so the control
      // underneath does not receive it.
      if (Controle* menu = _menu.get(); menu && menu->visible_dans_arbre() && !menu->contient_point_global(p)) {
        fermer_menu();
        e.traite = true;
        return true;
      }
      Controle* sous = controle_sous(p);
      changer_survol(sous);
      // Un appui hors du contrôle qui a le focus (sur un autre contrôle, même sans focus, ou dans le
      // monde) finit la saisie : le champ rend le clavier.
      if (Controle* f = _focus.get(); f && (!sous || (sous != f && !f->est_ancetre_de(sous)))) regler_focus(nullptr);
      // If a control already holds one button, a second press in the world leaves this false, so
      // the drag still belongs to that control.
      _appui_monde = !sous && !_capture.valide();
      if (sous) {
        // Set before delivery: if the handler leads to oublier(), the cleared link is not
        // overwritten afterwards.
        _capture = sous;
        _intercepte = false;
        intercepteur(sous, m, p);  // les parents voient l'appui (un défilement s'arme)
        pris = livrer(sous, m, p);
      }
    } else {
      // Le relâché va au contrôle qui a reçu l'appui ; un appui parti dans le monde (aucun contrôle
      // tenu) y finit aussi, même relâché au-dessus d'un panneau : sinon le tracé commencé resterait ouvert.
      Controle* cible = _capture.valide() ? _capture.get() : nullptr;
      if (cible) intercepteur(cible, m, p);
      // The capture lasts until the last button is up: releasing the right one with the left still
      // held leaves a non-zero mask. cible was read beforehand, so this release is still
      // delivered.
      if (m.masque == 0) {
        _capture.effacer();
        _intercepte = false;
        _appui_monde = false;
      }
      if (cible) pris = livrer(cible, m, p);
    }
  } else if (m.type == TypeEvenement::molette) {
    if (Controle* sous = controle_sous(p)) pris = livrer(sous, m, p);
  }
  if (pris) e.traite = true;
  return pris;
}

// Reopening the current menu does not hide it first; null hides the open one and leaves none.
void GestionnaireUi::ouvrir_menu(Controle* menu) {
  if (Controle* ancien = _menu.get(); ancien && ancien != menu) ancien->cacher();
  _menu = menu;
  if (menu) menu->montrer();
}

void GestionnaireUi::fermer_menu() {
  if (Controle* m = _menu.get()) m->cacher();
  _menu.effacer();
}

std::string GestionnaireUi::info_bulle_affichee() const {
  Controle* s = _survol.get();
  if (!s || s->info_bulle().empty() || !s->visible_dans_arbre()) return {};
  // With entry at 1000 ms, the text is empty at 1499 and returned from 1500. No timer runs; each
  // call computes the answer.
  if (Horloges::monotone_ms() - _survol_depuis_ms < DELAI_BULLE_MS) return {};
  return s->info_bulle();
}

void GestionnaireUi::dessiner_bulle(ListeDessin2D& liste) {
  const std::string texte = info_bulle_affichee();
  if (texte.empty()) return;
  Controle* s = _survol.get();
  const Controle::AspectBulle a = s->aspect_info_bulle();
  if (!a.police) return;
  const Police* sec = Theme::police_secours().get();
  // Une ligne par « \n ».
  const auto lignes = texte_ui::couper(*a.police, texte, a.taille, 0.0f, false, sec);
  float w = 0.0f;
  for (const auto& l : lignes) w = std::max(w, a.police->largeur(l, a.taille, sec));
  const float hl = a.police->hauteur_ligne(a.taille);
  const float e = s->echelle_globale().y;
  const glm::vec2 marges = a.panneau ? a.panneau->taille_marges() : glm::vec2(8.0f);
  const glm::vec2 taille_boite = glm::vec2(std::ceil(w), std::ceil(hl * static_cast<float>(lignes.size()))) + marges;
  glm::vec2 o = _souris + glm::vec2(12.0f, 18.0f);
  // The order gives the top left corner priority. In a view 1280 wide, a box of 200 at scale 1
  // with the pointer at 1200 goes from 1212 back to 1080; a box wider than the view ends at 0.
  o = glm::min(o, _taille_vue - taille_boite * e);
  o = glm::max(o, glm::vec2(0.0f));
  Canevas c(liste);
  c.regler_transformation(o, glm::vec2(e));
  if (a.panneau) c.boite(*a.panneau, {{0, 0}, taille_boite});
  // Without a panel, 4 on each side matches the total margin of 8 used for the box.
  const glm::vec2 debut = a.panneau ? glm::vec2(a.panneau->marge_effective(GAUCHE), a.panneau->marge_effective(HAUT))
                                    : glm::vec2(4.0f);
  for (std::size_t i = 0; i < lignes.size(); ++i)
    c.texte(*a.police, debut + glm::vec2(0.0f, a.police->ascendante(a.taille) + hl * static_cast<float>(i)), lignes[i],
            a.taille, a.couleur, 0.0f, {0, 0, 0, 1}, sec);
}

void GestionnaireUi::remplir(ListeDessin2D& liste, glm::ivec2 taille_rendu) {
  // The view size is updated first so that layout uses the size being rendered. The order of the
  // calls below sets the depth: roots, menu, tooltip.
  if (taille_rendu.x > 0 && taille_rendu.y > 0) regler_taille_vue(glm::vec2(taille_rendu));
  for (auto& r : racines_disposees()) r.controle->composer(liste, {0.0f, 0.0f}, {1.0f, 1.0f}, glm::vec4(1.0f), false, {});
  if (Controle* m = _menu.get(); m && m->visible_dans_arbre()) {
    // The menu is composed apart from its parent, so the parent's scale has to be passed in.
    Controle* p = m->parent_controle();
    m->composer(liste, {0.0f, 0.0f}, p ? p->echelle_globale() : glm::vec2(1.0f), glm::vec4(1.0f), false, {});
  }
  dessiner_bulle(liste);
}

}  // namespace moteur
