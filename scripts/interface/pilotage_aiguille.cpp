/*
 * Ties the Aiguille view to the battle HUD. installer_hote_aiguille adds a host to the Principal;
 * when the host's brancher is called, it hands the view the HUD root, a callback naming the most
 * damaged unit under fire, and a listener on vue_changee. Opening the view cuts the battle
 * gestures and creates or re-places its minimap; closing restores the gestures. The callbacks hold
 * links and test them, because they can outlive their targets.
 */
#include "scripts/interface/pilotage_aiguille.h"

#include "moteur/ui/bouton.h"
#include "moteur/ui/controles.h"
#include "scripts/appui/aiguille.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"

namespace jeu {

namespace {

// La minicarte de la vue : celle du HUD de la bataille, plus petite et un peu transparente.
void creer_radar(Aiguille& a, Interface& it) {
  moteur::ControleDessine* v = a.vue.get();
  if (!v) return;
  auto* r = dynamic_cast<Radar*>(v->trouver("RadarAiguille"));
  // Built at the first opening, then found again by name; only the placement below is redone each
  // time.
  if (!r) {
    r = v->creer<Radar>("RadarAiguille");
    moteur::Lien<Interface> li = &it;
    r->preparer(&it, [li](const std::string& t, std::function<void()> f, glm::vec2 m) {
      return li ? li->_bouton(t, std::move(f), m) : std::make_unique<moteur::Bouton>(t);
    }, false);
    r->regler_echelle({0.72f, 0.72f});
    r->regler_modulation({1.0f, 1.0f, 1.0f, 0.85f});
  }
  // taille_courante ignores the scale, so the offsets apply it here: 168 by 194 when open becomes
  // about 121 by 140.
  const glm::vec2 t = r->taille_courante() * 0.72f;
  if (a.entrees.tactile) {
    // En bas au centre, à 16 du bas.
    r->regler_ancres(0.5f, 1.0f, 0.5f, 1.0f);
    r->regler_decalages(-t.x * 0.5f, -16.0f - t.y, t.x * 0.5f, -16.0f);
  } else {
    r->regler_ancres(0.0f, 1.0f, 0.0f, 1.0f);
    r->regler_decalages(24.0f, -24.0f - t.y, 24.0f + t.x, -24.0f);
  }
}

}  // namespace

namespace {

void brancher_aiguille(Principal& p, Aiguille* a) {
  Interface* it = p.interface().get();
  if (!a || !it) return;
  a->brancher(it->racine.get());
  moteur::Lien<Interface> li = it;
  a->nom_sous_feu = [li] {
    Interface* i = li.get();
    if (!i) return std::string();
    const std::vector<Unite*> v = i->unites_sous_feu();
    return v.empty() ? std::string() : v.front()->nom;
  };
  moteur::Lien<Aiguille> la = a;
  moteur::Lien<Gestes> lg = p.gestes();
  a->vue_changee.connecter(it, [la, li, lg](bool ouverte) {
    if (Gestes* g = lg.get()) g->regler_entree(!ouverte);
    if (ouverte && la && li) creer_radar(*la, *li);
  });
}

class HoteInterface : public HoteAiguille {
 public:
  explicit HoteInterface(Principal& p) : _p(&p) {}
  void brancher(Aiguille& a) override {
    if (Principal* p = _p.get()) brancher_aiguille(*p, &a);
  }

 private:
  moteur::Lien<Principal> _p;
};

}  // namespace

void installer_hote_aiguille(Principal& p) { p.ajouter(std::make_unique<HoteInterface>(p)); }

}  // namespace jeu
