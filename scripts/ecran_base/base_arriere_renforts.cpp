// Écran de la base arrière pendant une visite depuis la bataille suspendue : le panneau des renforts et
// des convois de la MSR, et le retour au combat.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;

namespace {

// La bataille suspendue qui attend la fin de la visite, ou rien.
Principal* suspendue(const Campagne* c) { return c ? dynamic_cast<Principal*>(c->combat_en_attente.get()) : nullptr; }

// An unknown type comes back as its raw key, so a convoy line still names something when VEHICULES
// has no entry for it.
std::string nom_vehicule(const std::string& type) {
  const auto it = Campagne::VEHICULES.find(type);
  return it == Campagne::VEHICULES.end() ? type : it->second.nom;
}

// Keeps the given order and repeats duplicates: two vehicles of one type give the same name twice,
// separated by a comma.
std::string noms(const std::vector<std::string>& types) {
  std::vector<std::string> v;
  for (const auto& t : types) v.push_back(nom_vehicule(t));
  return joindre(v, ", ");
}

}  // namespace

// Builds the panel hidden and empty; _remplir_renforts() fills it later. Without a HUD root
// nothing is created, which is why the other methods test _panneau_renforts or boite_renforts
// before using them.
void BaseArriere::_renforts_panneau() {
  if (!_racine_hud) return;
  auto p = std::make_unique<moteur::ConteneurPanneau>("PanneauRenforts");
  auto s = ThemeJeu::style(ThemeJeu::FOND.avec_alpha(0.96f), Couleur(0.45f, 0.55f, 0.65f), 12, 1);
  s->marge = {16.0f, 12.0f, 16.0f, 12.0f};
  p->regler_style_perso("panneau", s);
  p->cacher();
  auto* b = p->creer<moteur::BoiteV>("BoiteRenforts");
  b->regler_separation(8);
  boite_renforts = b;
  // Ownership of the panel passes to the HUD root here. The box pointer kept just above stays
  // usable because the box lives inside the panel that was moved.
  _panneau_renforts = _racine_hud->ajouter(std::move(p));
}

void BaseArriere::ouvrir_renforts() {
  if (!_panneau_renforts) return;
  _panneau_renforts->montrer();
  _remplir_renforts();
  _maj_grand_panneau();
}

// Only the hiding depends on the panel being there; both refreshes run in either case.
void BaseArriere::fermer_renforts() {
  if (_panneau_renforts) _panneau_renforts->cacher();
  _maj_grand_panneau();
  _maj();
}

// Rebuilds the whole content from the current campaign state. With garder_place the panel keeps
// its position and its list does not shrink, so a player sending several units in a row does not
// see it jump. The request is dropped when the panel is hidden, and the panel is then centred.
void BaseArriere::_remplir_renforts(bool garder_place) {
  if (!boite_renforts || !_campagne) return;
  Campagne& C = *_campagne;
  garder_place = garder_place && _panneau_renforts && _panneau_renforts->visible();
  float hauteur_avant = 0.0f;
  // The old list height has to be read before the box is emptied, since the new scroll area is
  // built from it.
  if (auto* d = dynamic_cast<moteur::Controle*>(boite_renforts->trouver_descendant("DefileRenforts")))
    hauteur_avant = d->taille_min().y;
  const glm::vec2 place = _panneau_renforts ? _panneau_renforts->position() : glm::vec2(0.0f);
  // Vidé.
  _vider(*boite_renforts);
  // These pointers refer to widgets of the content just emptied, so they are forgotten before new
  // ones are stored.
  _renfort_boutons.clear();
  _lbl_convois = nullptr;
  auto& B = *boite_renforts;
  // Titre et « Fermer ».
  {
    auto* h = B.creer<moteur::BoiteH>("Entete");
    auto t = _lbl("Renforts et convois (expédition en cours)", 22);
    t->regler_police(ThemeJeu::titres());
    t->regler_couleur(C_TITRE.vec());
    t->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    t->regler_alignement_vertical(moteur::AlignementVertical::centre);
    h->ajouter(std::move(t));
    auto f = _bouton("Fermer", [this] { fermer_renforts(); }, {130, 56});
    f->regler_nom("FermerRenforts");
    h->ajouter(std::move(f));
  }
  // L'aide.
  {
    auto a = _lbl("Touchez une unité de la réserve : elle part avec son équipage par le prochain convoi de la MSR "
                  "(au retour sur la carte).",
                  15);
    a->regler_retour_ligne(true);
    a->regler_taille_min({820, 0});
    B.ajouter(std::move(a));
  }
  // La réserve, un bouton par unité prête hors de la grille ; au-delà de trois rangées, elle défile
  // (une grande réserve pousserait sinon les convois hors de l'écran).
  {
    const std::size_t n = C.reserve().size();
    // Four buttons fit in a row, so the division rounds up, then stays between 1 and 3. An empty
    // reserve counts as 1 row, 5 units give (5 + 3) / 4 = 2, and 13 give 4, cut to 3.
    const float rangees = static_cast<float>(std::min<std::size_t>(std::max<std::size_t>((n + 3) / 4, 1), 3));
    auto* zone = B.creer<moteur::Defilement>("DefileRenforts");
    zone->regler_horizontal(false);
    // A row takes 78: a button of 70 plus the gap of 8. When the place is kept, going from 5 units
    // to 4 leaves the height at 156 instead of dropping to 78.
    zone->regler_taille_min({836, garder_place ? std::max(hauteur_avant, rangees * 78.0f) : rangees * 78.0f});
    auto* flux = zone->creer<moteur::Flux>("ReserveRenforts");
    flux->regler_constante_perso("separation_h", 8);
    flux->regler_constante_perso("separation_v", 8);
    flux->regler_taille_min({820, 0});
    const std::vector<FicheUnite*> reserve = C.reserve();
    for (const FicheUnite* u : reserve) {
      // The click handler captures the id rather than the record pointer, because it runs later,
      // when the reserve may have changed.
      const int id = u->id;
      auto b = _bouton_lignes(formater("%s\n%s · envoyer", Campagne::nom_unite(*u), Campagne::nom_niveau(u->xp)),
                              [this, id] { pousser(id); }, {196, 70}, 15);
      // An empty string means the unit may leave. Otherwise its button stays in the list,
      // disabled, with the reason as tooltip.
      const std::string refus = C.refus_renfort(id);
      if (!refus.empty()) {
        b->regler_desactive(true);
        b->regler_info_bulle(refus);
      }
      _renfort_boutons[id] = flux->ajouter(std::move(b));
    }
    if (reserve.empty()) flux->ajouter(_lbl("(réserve vide : produisez des véhicules à l'atelier)", 15));
  }
  // Les convois.
  {
    auto t = _lbl("Convois de la MSR", 17);
    t->regler_couleur(C_TITRE.vec());
    B.ajouter(std::move(t));
    auto l = _lbl("", 15);
    l->regler_retour_ligne(true);
    l->regler_taille_min({820, 0});
    // The label must be stored before _maj_convois() runs, as that method returns at once when the
    // pointer is null.
    _lbl_convois = B.ajouter(std::move(l));
    _maj_convois();
  }
  if (garder_place) {
    // Le panneau reprend sa taille à l'image suivante, sans quitter sa place.
    arbre()->differer([lien = moteur::Lien<moteur::Controle>(_panneau_renforts.get()), place] {
      // The panel may be gone by the time this deferred call runs, hence the link tested here
      // instead of a raw pointer.
      if (!lien) return;
      lien->reinitialiser_taille();
      lien->regler_position(place);
    }, this);
    return;
  }
  // Centré à l'image suivante, jamais à moins de 8 du bord gauche et 80 du haut.
  _centrer_panneau(_panneau_renforts.get(), 8, 80);
}

// Gives an empty string when no suspended battle or no logistics is available. Otherwise one line
// per unfinished convoy, in list order, then the vehicles still waiting.
std::string BaseArriere::texte_convois() const {
  const Principal* p = suspendue(_campagne.get());
  if (!p || !p->logistique()) return "";
  const Logistique& lg = *p->logistique();
  const CampLogistique& cl = lg.camp(p->joueur());
  // Any state other than "active" replaces the whole list, even if convoys remain in it.
  if (cl.etat != "active") return "Plus de base déployable : la MSR est coupée.";
  std::vector<std::string> lignes;
  for (const auto& v : cl.convois) {
    if (!v || v->etat == "fini") continue;
    const std::string arrivee = Logistique::_mmss(lg.reste(*v));
    if (v->sens == "front") {
      const std::string renforts =
          v->cargaison.remplacements.empty() ? std::string() : ", renforts : " + noms(v->cargaison.remplacements);
      // The casts drop the fraction: 12.9 supplies are shown as 12.
      lignes.push_back(formater("→ vers le front : %d camions, %d fournitures, %d rations%s · arrivée dans %s", v->nb,
                                static_cast<int>(v->cargaison.fournitures), static_cast<int>(v->cargaison.rations),
                                renforts, arrivee));
    } else {
      lignes.push_back(formater("← vers l'arrière : %s · arrivée dans %s",
                                Logistique::texte_detail(v->cargaison.detail, v->cargaison.ressources), arrivee));
    }
  }
  if (!cl.remplacements.empty()) lignes.push_back("En attente du prochain convoi : " + noms(cl.remplacements));
  if (lignes.empty()) return "Aucun convoi en route.";
  return joindre(lignes, "\n");
}

void BaseArriere::_maj_convois() {
  if (!_lbl_convois) return;
  const std::string t = texte_convois();
  // The text is set only when it differs, so repeated calls leave an unchanged label alone.
  if (_lbl_convois->texte() != t) _lbl_convois->regler_texte(t);
}

void BaseArriere::pousser(int id) {
  Principal* p = suspendue(_campagne.get());
  if (!en_visite() || !p || !_campagne) return;
  // This call makes the request and also reports on it: an empty string is success, anything else
  // is the reason shown to the player.
  const std::string refus = p->renfort_depuis_base(id);
  if (!refus.empty()) {
    message("Renfort impossible : " + refus, C_REFUS);
  } else {
    // The unit is looked up again for its name; if it is not found, the message shows its id.
    const FicheUnite* u = _campagne->unite(id);
    message(formater("%s partira par le prochain convoi de la MSR", u ? Campagne::nom_unite(*u) : std::to_string(id)),
            C_SUCCES);
  }
  // The list is rebuilt after a refusal too, so the buttons and their tooltips match the current
  // state.
  _remplir_renforts(true);
  _maj();
}

void BaseArriere::retour_combat() {
  Principal* p = suspendue(_campagne.get());
  if (!en_visite() || !p) return;
  // The order matters: the campaign is saved while this screen is still in use, then the screen is
  // released, then the battle resumes. The last call goes through the local p, not through a
  // member of the screen.
  _campagne->sauvegarder();
  liberer();
  p->reprendre_combat();
}

}  // namespace jeu
