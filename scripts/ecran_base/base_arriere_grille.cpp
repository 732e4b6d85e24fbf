// Écran de la base arrière : le panneau de la grille de la compagnie (emplacements, réserve, unités hors
// service, sections composées d'un geste, reconstitution) et celui de la chaîne des usines.
#include <algorithm>
#include <cmath>
#include <map>

#include "moteur/base/contient.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/sections.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

using moteur::Couleur;
using moteur::contient;
using moteur::formater;

namespace {
// Common base of the grid and chain panels. It starts hidden, and the opening methods show it.
std::unique_ptr<moteur::ConteneurPanneau> grand_panneau(const std::string& nom) {
  auto p = std::make_unique<moteur::ConteneurPanneau>(nom);
  p->regler_style_perso("panneau", BaseArriere::_style(ThemeJeu::FOND.avec_alpha(0.95f), 10.0f, Couleur(0.55f, 0.65f, 0.75f)));
  p->cacher();
  return p;
}
std::unique_ptr<moteur::BoiteH> entete(const std::string& titre, std::unique_ptr<moteur::Bouton> fermer) {
  auto r = std::make_unique<moteur::BoiteH>("Entete");
  auto l = BaseArriere::_lbl(titre, 24);
  l->regler_police(ThemeJeu::titres());
  l->regler_couleur(BaseArriere::C_TITRE.vec());
  // The title takes all the spare width, which pushes the close button to the far end of the row.
  l->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  l->regler_alignement_vertical(moteur::AlignementVertical::centre);
  r->ajouter(std::move(l));
  r->ajouter(std::move(fermer));
  return r;
}
}  // namespace

// Bouton à plusieurs lignes : le texte est une étiquette centrée posée dessus.
std::unique_ptr<moteur::Bouton> BaseArriere::_bouton_lignes(const std::string& texte, std::function<void()> action,
                                                            glm::vec2 taille, int police) {
  // The button's own text stays empty, since the label laid over it carries the lines.
  auto b = _bouton("", std::move(action), taille);
  auto* l = b->creer<moteur::Etiquette>(texte, "Texte");
  l->regler_preregle(moteur::Preregle::rect_plein);
  l->regler_alignement(moteur::AlignementTexte::centre);
  l->regler_alignement_vertical(moteur::AlignementVertical::centre);
  l->regler_taille_police(police);
  l->regler_police(ThemeJeu::boutons());
  // The label covers the whole button, so it must ignore the mouse for a touch to reach the button
  // beneath.
  l->regler_filtre_souris(moteur::FiltreSouris::ignore);
  l->regler_retour_ligne(true);
  return b;
}

// Centres a panel at the end of the frame, once its new content can be measured. The weak link
// covers a panel destroyed in the meantime. A panel without a "DefileGrille" descendant, such as
// the chain's, is simply centred.
void BaseArriere::_centrer_panneau(moteur::Controle* p, float gauche_min, float haut_min) {
  arbre()->differer([this, lien = moteur::Lien<moteur::Controle>(p), gauche_min, haut_min] {
    if (!lien || !_racine_hud) return;
    // Un contenu qui défile prend la taille de son contenu, bornée à la hauteur de l'interface moins
    // l'en-tête fixe posé au-dessus (titre et « Fermer » restent en vue quand on défile).
    if (auto* d = dynamic_cast<moteur::Defilement*>(lien->trouver_descendant("DefileGrille")))
      if (auto* c = d->enfants_controles().empty() ? nullptr : d->enfants_controles().front()) {
        float entete = 0.0f;
        // The 8 added is the separation set between the header and the scrolling area in
        // _grille_panneau.
        if (auto* e = dynamic_cast<moteur::Controle*>(lien->trouver_descendant("EnteteGrille")))
          entete = e->taille_min_combinee().y + 8.0f;
        const glm::vec2 t = c->taille_min_combinee();
        // With an interface 720 high, haut_min at 8 and a header taking 64, the limit is 720 - 16
        // - 14 - 8 - 64 = 618: content of 900 scrolls within 618, content of 400 keeps its 400.
        d->regler_taille_min({t.x + 12, std::min(t.y, _racine_hud->taille().y - 16 - 14 - haut_min - entete)});
      }
    lien->reinitialiser_taille();
    const glm::vec2 t = lien->taille_min_combinee(), h = _racine_hud->taille();
    // When the panel is larger than the interface, the minimums win, so its top left corner stays
    // in view and any excess runs off the right or the bottom.
    lien->regler_position({std::max(gauche_min, std::floor((h.x - t.x) / 2)), std::max(haut_min, std::floor((h.y - t.y) / 2))});
  }, this);
}

// Recomputed from the four panels rather than switched on and off, so closing one while another is
// open keeps the labels hidden. It must be called after each panel is shown or hidden.
void BaseArriere::_maj_grand_panneau() {
  _grand_panneau_ouvert = (_panneau_grille && _panneau_grille->visible()) || (_panneau_chaine && _panneau_chaine->visible()) ||
                         (_panneau_bilan && _panneau_bilan->visible()) ||
                         (_panneau_renforts && _panneau_renforts->visible());
}

// --- Grille ---

void BaseArriere::_grille_panneau() {
  // The header sits in the frame, outside the scrolling box that _remplir_grille empties, so it
  // survives each refill. _centrer_panneau finds "DefileGrille" and "EnteteGrille" by name, so
  // renaming them would lose the height limit.
  if (!_racine_hud) return;
  auto p = grand_panneau("PanneauGrille");
  auto* cadre = p->creer<moteur::BoiteV>("CadreGrille");
  cadre->regler_separation(8);
  auto fermer = _bouton("Fermer", [this] { fermer_grille(); }, {130, 56});
  fermer->regler_nom("FermerGrille");
  auto tete = entete("Corps expéditionnaire", std::move(fermer));
  tete->regler_nom("EnteteGrille");
  cadre->ajouter(std::move(tete));
  auto* d = cadre->creer<moteur::Defilement>("DefileGrille");
  d->regler_horizontal(false);
  boite_grille = d->creer<moteur::BoiteV>("BoiteGrille");
  boite_grille->regler_separation(8);
  _panneau_grille = _racine_hud->ajouter(std::move(p));
}

// The content is rebuilt at each opening, so it reflects whatever changed while the panel was
// closed.
void BaseArriere::ouvrir_grille() {
  if (!_panneau_grille) return;
  _panneau_grille->montrer();
  _remplir_grille();
  _maj_grand_panneau();
}

void BaseArriere::fermer_grille() {
  if (_panneau_grille) _panneau_grille->cacher();
  _maj_grand_panneau();
  _maj();
}

// Returns one text per entry of types, in the same order, left empty for a unit that belongs to no
// group. If the first group is a section holding indices 0, 2 and 3, index 0 reads "⚑ chef · 1re
// section", 2 and 3 read "1re section", and index 1 stays empty unless another group takes it.
std::vector<std::string> BaseArriere::marques_groupes(const std::vector<std::string>& types) {
  std::vector<std::string> marques(types.size());
  int sections = 0, pelotons = 0;
  for (const auto& [genre, indices] : Sections::groupes_grille(types)) {
    const bool section = genre == "section";
    // Sections and platoons are numbered separately, so a first section and a first platoon can
    // stand in the same row.
    const int k = section ? ++sections : ++pelotons;
    // French ordinals agree in gender for the first one, "1re section" but "1er peloton"; from the
    // second on, "2e" serves for both.
    const std::string rang = k == 1 ? std::string(section ? "1re" : "1er") : formater("%de", k);
    const std::string nom = formater(section ? "%s section" : "%s peloton", rang);
    for (std::size_t j = 0; j < indices.size(); ++j)
      marques[static_cast<std::size_t>(indices[j])] = (j == 0 ? "⚑ chef · " : "") + nom;
  }
  return marques;
}

std::string BaseArriere::texte_emplacement_perdu(const std::vector<double>& perdus, int index) {
  double t = 0.0;
  // The index is bounded at both ends: with times of 60 and 300, index 5 uses 300 and a negative
  // one uses 60. Without any recorded time the delay shown is 0.
  if (!perdus.empty()) t = perdus[std::min<std::size_t>(static_cast<std::size_t>(std::max(0, index)), perdus.size() - 1)];
  return "Emplacement perdu\nrevient dans " + Campagne::duree_txt(t);
}

// Rebuilds the whole panel after each change instead of adjusting single buttons. Every action
// that alters the grid or the reserve from this panel ends up here.
void BaseArriere::_remplir_grille() {
  if (!boite_grille || !_campagne) return;
  Campagne& C = *_campagne;
  _vider(*boite_grille);
  // These collections and the crew label refer to controls inside the box just emptied, so they
  // must be reset with it before being filled again.
  _grille_boutons.clear();
  _reserve_boutons.clear();
  compagnie_boutons.clear();
  _lbl_equipage = nullptr;
  auto& B = *boite_grille;
  auto aide = _lbl("Touchez une unité de la grille pour la renvoyer en réserve ; touchez une unité de la réserve pour la "
                   "placer.\nSur la carte, l'infanterie forme des sections et les chars des pelotons (2 à 4 unités, "
                   "plusieurs emplacements) ; le premier est le chef (⚑).",
                   14);
  aide->regler_retour_ligne(true);
  aide->regler_taille_min({1100, 0});
  B.ajouter(std::move(aide));
  _ligne_compagnie(B);

  // Une largeur d'emplacement pour toutes les rangées : celle que permet la plus longue.
  const float W = _racine_hud->taille().x;
  // Must count places the same way as _rangee_grille does for its total, or the longest row would
  // not fit the width computed from it.
  int max_places = 1;
  for (const auto& cat : Campagne::CATEGORIES)
    max_places = std::max(max_places, cat.types.empty() ? cat.places : C.places_max(cat.id));
  // 330 units are set aside for everything but the slots, and 6 per slot for the separation in the
  // row. With 1600 wide and 8 places: 1270 / 8 - 6 = 152.75, so font 14; with 1280 wide the result
  // of 112.75 is raised to 120, with font 13.
  const float larg = std::clamp((W - 330.0f) / max_places - 6.0f, 120.0f, 172.0f);
  const int police = larg >= 150 ? 14 : 13;
  for (const auto& cat : Campagne::CATEGORIES) _rangee_grille(B, cat, larg, police);
  if (C.nb_perdus() > 0) _ligne_reconstitution(B);
  auto eq = _lbl("", 15);
  // Created empty; _maj_texte_grille writes its text through this pointer, so it has to be set
  // before that call.
  _lbl_equipage = B.ajouter(std::move(eq));
  _zone_reserve(B);
  _maj_texte_grille();
  _centrer_panneau(_panneau_grille.get(), 0.0f, 8.0f);
}

std::unique_ptr<moteur::Bouton> BaseArriere::_bouton_emplacement(float larg, int police, const std::string& texte,
                                                                 std::function<void()> action) {
  auto b = _bouton_lignes(texte, std::move(action), {larg, 64}, police);
  // Slots have a fixed size whatever their text, so long content is clipped rather than spilling
  // over the neighbours.
  b->regler_decoupe_contenu(true);
  return b;
}

namespace {

// Les marques des groupes que formeront les emplacements occupés utiles de la rangée, par place.
std::map<int, std::string> marques_de_rangee(Campagne& C, const FicheCategorie& cat) {
  // Two parallel lists: the types of the occupied slots, and the slot each one came from. Grouping
  // works on the compacted list, and the second list brings its results back to real slots.
  std::vector<std::string> types_occupes;
  std::vector<int> places_occupees;
  const auto& g = C.grille[cat.id];
  // Stops at the usable places, so lost slots join no group, and at the length of the stored list,
  // which may be shorter than the number of places.
  const int n = std::min(C.places(cat.id), static_cast<int>(g.size()));
  for (int i = 0; i < n; ++i)
    if (g[static_cast<std::size_t>(i)] != 0 && C.unite(g[static_cast<std::size_t>(i)])) {
      types_occupes.push_back(C.unite(g[static_cast<std::size_t>(i)])->type);
      places_occupees.push_back(i);
    }
  std::map<int, std::string> marques;
  const std::vector<std::string> m = BaseArriere::marques_groupes(types_occupes);
  // With slots 0 and 2 occupied, entry k = 1 belongs to slot 2. Empty marks are not stored, so a
  // slot missing from the map means a unit outside any group.
  for (std::size_t k = 0; k < m.size(); ++k)
    if (!m[k].empty()) marques[places_occupees[k]] = m[k];
  return marques;
}

}  // namespace

// La rangée d'une catégorie : son nom, puis chaque emplacement (à venir, perdu, occupé ou libre).
void BaseArriere::_rangee_grille(moteur::BoiteV& B, const FicheCategorie& cat, float larg, int police) {
  Campagne& C = *_campagne;
  // Computed once for the row, since a slot's mark depends on the units in the other slots.
  const std::map<int, std::string> marques = marques_de_rangee(C, cat);
  auto r = std::make_unique<moteur::BoiteH>("Rangee_" + cat.id);
  r->regler_separation(6);
  auto nom = _lbl(cat.nom, 16);
  nom->regler_taille_min({150, 0});
  nom->regler_retour_ligne(true);
  nom->regler_alignement_vertical(moteur::AlignementVertical::centre);
  r->ajouter(std::move(nom));
  // Buttons are added in slot order, including coming and lost slots, so position i in this list
  // is slot i.
  auto& liste = _grille_boutons[cat.id];
  // Uses the maximum number of places, not the usable one, so that lost slots remain visible with
  // their return time.
  const int total = cat.types.empty() ? cat.places : C.places_max(cat.id);
  // Les véhicules de la faction qu'un emplacement libre accepte.
  std::vector<std::string> libres;
  for (const auto& t : cat.types) {
    const auto fv = C.vehicules_faction();
    // The lookup with at() throws for an unknown type, so any type that is listed in a category
    // and allowed to the faction needs an entry in VEHICULES.
    if (contient(fv, t)) libres.push_back(Campagne::VEHICULES.at(t).nom);
  }
  for (int i = 0; i < total; ++i)
    liste.push_back(r->ajouter(_bouton_de_place(cat, i, larg, police, marques, libres)));
  // For categories that already have types. Those without any announce their future content on the
  // slot buttons themselves.
  if (!cat.types.empty() && !cat.bientot.empty()) {
    auto l = _lbl("Bientôt : " + joindre(cat.bientot, ", "), 12);
    l->regler_couleur(Couleur(0.6f, 0.66f, 0.72f).vec());
    l->regler_alignement_vertical(moteur::AlignementVertical::centre);
    r->ajouter(std::move(l));
  }
  B.ajouter(std::move(r));
}

// Le bouton d'un emplacement de la rangée : à venir, perdu (avec son retour), occupé (le toucher renvoie
// l'unité en réserve) ou libre.
std::unique_ptr<moteur::Bouton> BaseArriere::_bouton_de_place(const FicheCategorie& cat, int i, float larg, int police,
                                                              const std::map<int, std::string>& marques,
                                                              const std::vector<std::string>& libres) {
  Campagne& C = *_campagne;
  // The cases below are tested in order, and a lost slot comes before an occupied one: with 5
  // places and 3 usable, slots 3 and 4 show as lost whatever the grid still stores there.
  const int utiles = C.places(cat.id);
  const auto& ids = C.grille[cat.id];
  std::unique_ptr<moteur::Bouton> b;
  if (cat.types.empty()) {
    // When there are more slots than announced names, the last name is repeated.
    const std::string bientot = cat.bientot.empty() ? "" : cat.bientot[std::min<std::size_t>(i, cat.bientot.size() - 1)];
    b = _bouton_emplacement(larg, police, "Bientôt\n" + bientot, {});
    b->regler_desactive(true);
  } else if (i >= utiles) {
    // Lost slots are the last ones of the row, so i - utiles gives the rank in the list of return
    // times: with 3 usable, slot 4 reads entry 1.
    b = _bouton_emplacement(larg, police, texte_emplacement_perdu(C.perdus[cat.id], i - utiles), {});
    b->regler_desactive(true);
    b->regler_couleur_perso("texte_desactive", Couleur(1.0f, 0.55f, 0.45f).vec());
  } else if (i < static_cast<int>(ids.size()) && ids[i] != 0 && C.unite(ids[i])) {
    const FicheUnite& u = *C.unite(ids[i]);
    // The action keeps the id rather than the sheet, because it runs later, when the reference may
    // no longer be valid.
    const int id = u.id;
    auto retirer = [this, id] {
      _campagne->retirer_de_grille(id);
      _remplir_grille();
      _maj();
    };
    const auto marque = marques.find(i);
    if (marque != marques.end()) {
      // The mark takes the second line, so the level and experience move to the tooltip.
      b = _bouton_emplacement(larg, police, formater("%s\n%s", Campagne::nom_unite(u), marque->second), retirer);
      if (auto* l = b->trouver_type<moteur::Etiquette>("Texte")) l->regler_couleur(Couleur(1.0f, 0.9f, 0.55f).vec());
      b->regler_info_bulle(formater("%s · %d xp", Campagne::nom_niveau(u.xp), static_cast<int>(u.xp)));
    } else {
      b = _bouton_emplacement(larg, police, formater("%s\n%s · %d xp", Campagne::nom_unite(u), Campagne::nom_niveau(u.xp),
                                      static_cast<int>(u.xp)),
                             retirer);
    }
  } else {
    // A free slot has no action: units are placed by touching them in the reserve.
    b = _bouton_emplacement(larg, police, "+ libre (" + joindre(libres, ", ") + ")", {});
    b->regler_modulation({1, 1, 1, 0.7f});
  }
  return b;
}

// L'offre de reconstitution des emplacements perdus, par lingots ou par matières.
void BaseArriere::_ligne_reconstitution(moteur::BoiteV& B) {
  Campagne& C = *_campagne;
  const FicheConfort& rc = Campagne::CONFORT.at("reconstitution");
  auto t = _lbl(formater("%s (option de confort) : %s", rc.nom, rc.effet), 14);
  t->regler_couleur(Couleur(1.0f, 0.85f, 0.5f).vec());
  B.ajouter(std::move(t));
  auto r = std::make_unique<moteur::BoiteH>();
  r->regler_separation(10);
  for (const std::string moyen : {"lingots", "matieres"}) {
    const std::string texte = moyen == "lingots"
                                  ? formater("Payer %d Lingots (test, sans argent réel) · solde %d", rc.prix_lingots, C.lingots_test)
                                  : "Payer en matières : " + Campagne::cout_txt(rc.prix_matieres);
    // moyen is captured by value, since the loop variable is gone by the time the button is
    // pressed.
    auto b = _bouton(texte, [this, moyen] { payer_reconstitution(moyen); });
    b->regler_nom(moyen == "lingots" ? "BoutonReconstitutionLingots" : "BoutonReconstitutionMatieres");
    b->regler_taille_police(14);
    const std::string refus = C.refus_reconstituer(moyen);
    if (!refus.empty()) {
      // A refused payment is dimmed but the button stays active, so pressing it still leads to
      // payer_reconstitution, which states the reason.
      b->regler_modulation({1, 1, 1, 0.55f});
      b->regler_info_bulle(refus);
    }
    r->ajouter(std::move(b));
  }
  B.ajouter(std::move(r));
}

// La réserve : les unités prêtes hors de la grille, puis celles en épave, en réparation ou abandonnées.
void BaseArriere::_zone_reserve(moteur::BoiteV& B) {
  Campagne& C = *_campagne;
  auto tr = _lbl("Réserve (véhicules prêts hors de la grille ; elle fournit aussi les renforts envoyés par la MSR)", 16);
  tr->regler_couleur(C_TITRE.vec());
  B.ajouter(std::move(tr));
  auto zone = std::make_unique<moteur::Defilement>("DefileReserve");
  zone->regler_horizontal(false);
  zone->regler_taille_min({1100, 110});
  auto* flux = zone->creer<moteur::Flux>("Reserve");
  flux->regler_constante_perso("separation_h", 6);
  flux->regler_constante_perso("separation_v", 6);
  flux->regler_taille_min({1090, 0});
  for (FicheUnite* u : C.reserve()) {
    const int id = u->id;
    auto b = _bouton_lignes(formater("%s\n%s · %d xp", Campagne::nom_unite(*u), Campagne::nom_niveau(u->xp), static_cast<int>(u->xp)),
                     [this, id] {
                       // The campaign chooses the slot; a refusal gives a message. The panel is
                       // rebuilt in both cases.
                       if (!_campagne->placer(id)) message("Pas d'emplacement libre pour cette unité", C_REFUS);
                       _remplir_grille();
                       _maj();
                     },
                     {172, 64}, 14);
    _reserve_boutons.emplace_back(id, flux->ajouter(std::move(b)));
  }
  // Second pass, over all units, for those out of service. Any other state leaves the loop turn
  // without adding a button, which keeps units ready or in the grid out of this part.
  for (const FicheUnite& u : C.unites) {
    std::string etat;
    if (u.etat == "epave") etat = "épave (à réparer)";
    else if (u.etat == "reparation") etat = "en réparation";
    else if (u.etat == "abandonnee")
      etat = "abandonnée : tient " +
             Campagne::duree_txt(std::max(0.0, (u.abandon ? u.abandon->jusqu : 0.0) - Campagne::maintenant()));
    else continue;
    auto b = _bouton_lignes(Campagne::nom_unite(u) + "\n" + etat, {}, {172, 64}, 14);
    // Out of service units are shown for information: they have no action and are not recorded in
    // _reserve_boutons.
    b->regler_desactive(true);
    if (u.etat == "abandonnee") {
      b->regler_nom(formater("Abandonnee%d", u.id));
      b->regler_info_bulle("Laissée sur la carte : une nouvelle expédition envoyée avant la fin du délai peut la récupérer");
      b->regler_couleur_perso("texte_desactive", Couleur(1.0f, 0.7f, 0.5f).vec());
    }
    flux->ajouter(std::move(b));
  }
  // Tests the ready units alone, so this text can appear next to wrecks or vehicles under repair.
  if (C.reserve().empty()) flux->ajouter(_lbl("(vide : produisez des véhicules à l'atelier)", 14));
  B.ajouter(std::move(zone));
}

void BaseArriere::_ligne_compagnie(moteur::Controle& boite) {
  Campagne& C = *_campagne;
  auto r = std::make_unique<moteur::Flux>("LigneCompagnie");
  r->regler_constante_perso("separation_h", 8);
  r->regler_taille_min({1100, 0});
  std::vector<std::string> types;
  for (int id : C.ids_grille())
    if (const FicheUnite* u = C.unite(id)) types.push_back(u->type);
  const auto compte = Compagnie::resume_types(types);
  std::vector<std::string> morceaux;
  // Follows the fixed order of the specialities, so the summary keeps the same sequence whatever
  // the order of units in the grid.
  for (const std::string& s : Compagnie::ORDRE) {
    auto it = compte.find(s);
    if (it != compte.end() && it->second > 0) morceaux.push_back(formater("%s %d", Compagnie::SPECIALITES.at(s).icone, it->second));
  }
  auto l = _lbl("Compagnie : " + (morceaux.empty() ? std::string("vide") : joindre(morceaux, " · ")), 14);
  l->regler_nom("ResumeCompagnie");
  l->regler_couleur(Couleur(1.0f, 0.9f, 0.55f).vec());
  l->regler_alignement_vertical(moteur::AlignementVertical::centre);
  l->regler_taille_min({0, 56});
  r->ajouter(std::move(l));
  std::vector<std::string> en_reserve;
  for (FicheUnite* u : C.reserve()) en_reserve.push_back(u->type);
  const auto dispo = Compagnie::resume_types(en_reserve);
  for (const std::string& s : Compagnie::ORDRE) {
    auto it = dispo.find(s);
    // A speciality with nothing in reserve gets no button, as composer_section would have nothing
    // to place.
    if (it == dispo.end() || it->second <= 0) continue;
    const Specialite& sp = Compagnie::SPECIALITES.at(s);
    // The number shown is what the reserve holds, not what will be placed: composer_section stops
    // at four.
    auto b = _bouton(formater("+ %s (%d)", sp.court, it->second), [this, s] { composer_section(s); });
    b->regler_nom("Composer_" + s);
    b->regler_taille_police(12);
    b->regler_info_bulle(formater("%s : %s", sp.nom, sp.role));
    compagnie_boutons[s] = r->ajouter(std::move(b));
  }
  boite.ajouter(std::move(r));
}

// Places up to four reserve units of one speciality and returns how many found a slot. With six in
// reserve and enough room, four are placed and two stay behind.
int BaseArriere::composer_section(const std::string& s) {
  if (!_campagne) return 0;
  int places = 0;
  // The ids are collected before anything is placed, because placing a unit takes it out of the
  // reserve being read.
  std::vector<int> ids;
  for (FicheUnite* u : _campagne->reserve())
    if (Compagnie::specialite_type(u->type) == s) ids.push_back(u->id);
  for (int id : ids) {
    if (places >= 4) break;
    // Only successes count towards the four; a refused unit does not stop the loop, so the
    // following ones are still tried.
    places += _campagne->placer(id) ? 1 : 0;
  }
  const std::string nom = Compagnie::nom(s);
  if (places == 0)
    message("Pas de place libre pour une " + Campagne::_minuscules(nom), C_REFUS);
  else
    message(formater("%s : %d unité%s placée%s dans la grille", nom, places, places > 1 ? "s" : "", places > 1 ? "s" : ""),
            C_SUCCES);
  _remplir_grille();
  _maj();
  return places;
}

namespace {
// Le paiement en Lingots par le serveur : la requête appartient au service réseau (elle survit à l'écran),
// les emplacements perdus attendent sa réponse, et rien n'est rendu sans une réponse « ok ».
moteur::Tache<> payer_en_ligne(Reseau& reseau, moteur::Lien<Campagne> campagne, moteur::Lien<BaseArriere> ecran) {
  // Marks the payment as pending, which makes payer_reconstitution ignore further presses until
  // the flag is cleared after the reply.
  if (auto* c = campagne.get()) c->reconstitution_en_vol = true;
  const ReponseServeur r = co_await reseau.depenser("reconstitution");
  // The link is read again after the wait, because the campaign may have been destroyed while the
  // coroutine was suspended; a pointer kept from before could be dangling.
  Campagne* c = campagne.get();
  // Cleared before the reply is examined, so a failed payment does not block the next attempt.
  if (c) c->reconstitution_en_vol = false;
  std::string texte;
  bool ok = r.ok && c;
  if (ok) {
    // An empty string means success here, as with the other refusal texts. The distinct means
    // tells the campaign that the server handled the payment.
    const std::string refus = c->reconstituer("lingots_serveur");
    ok = refus.empty();
    texte = ok ? formater("Doctrine de reconstitution : emplacements rendus (%d Lingots débités par le serveur, solde %d)",
                          reseau.derniere_depense().prix.value_or(0), c->lingots_test)
               : "Doctrine de reconstitution impossible : " + refus;
  } else {
    texte = "Doctrine de reconstitution impossible : " + r.message;
  }
  // If the screen has closed, the slots have still been given back in the campaign; just the
  // message and the refresh are skipped.
  if (auto* e = ecran.get()) {
    e->message(texte, ok ? BaseArriere::C_SUCCES : BaseArriere::C_REFUS);
    e->rafraichir_grille();
  }
}
}  // namespace

// Lingots go through the server when the network service is online. Every other case, that is
// materials or Lingots offline, is settled at once by the campaign.
void BaseArriere::payer_reconstitution(const std::string& moyen) {
  if (!_campagne) return;
  auto* reseau = arbre() ? arbre()->service<Reseau>() : nullptr;
  if (moyen == "lingots" && reseau && reseau->en_ligne()) {
    // Checked before the request leaves, so that nothing is spent when there is no slot to give
    // back.
    if (_campagne->nb_perdus() == 0) {
      message("Doctrine de reconstitution impossible : aucun emplacement perdu", C_REFUS);
      return;
    }
    // Un paiement à la fois : le second attendrait le même débit.
    if (_campagne->reconstitution_en_vol) return;
    // Returns without waiting: the result is announced later by payer_en_ligne, so no success or
    // refresh may be assumed here.
    reseau->lancer(payer_en_ligne(*reseau, _campagne, moteur::Lien<BaseArriere>(this)));
    return;
  }
  const std::string refus = _campagne->reconstituer(moyen);
  if (!refus.empty())
    message("Doctrine de reconstitution impossible : " + refus, C_REFUS);
  else
    message(std::string("Doctrine de reconstitution : emplacements rendus (payé ") +
                (moyen == "lingots" ? "en Lingots de test" : "en matières") + ")",
            C_SUCCES);
  // Done after a refusal too, which brings the payment buttons back in line with the campaign's
  // state.
  rafraichir_grille();
}

void BaseArriere::rafraichir_grille() {
  _remplir_grille();
  _maj();
}

void BaseArriere::_maj_texte_grille() {
  // The label exists only once the grid has been filled, so an earlier call has nothing to update.
  if (!_lbl_equipage || !_campagne) return;
  // Uses the same check as envoyer, so the text announces the reason that the departure would
  // give.
  const std::string refus = _campagne->refus_expedition();
  _lbl_equipage->regler_texte(formater("Équipage nécessaire : %d hommes (disponibles : %d) · %s", _campagne->equipage_grille(),
                                      static_cast<int>(_campagne->hommes),
                                      refus.empty() ? std::string("prêt à partir") : "départ impossible : " + refus));
}

// --- Chaîne des usines ---

void BaseArriere::_chaine_panneau() {
  if (!_racine_hud) return;
  auto p = grand_panneau("PanneauChaine");
  // No separate frame here, unlike the grid: the whole box is emptied at each refill, and
  // _remplir_chaine recreates the header with its close button.
  boite_chaine = p->creer<moteur::BoiteV>("BoiteChaine");
  boite_chaine->regler_separation(8);
  _panneau_chaine = _racine_hud->ajouter(std::move(p));
}

void BaseArriere::ouvrir_chaine() {
  if (!_panneau_chaine) return;
  // The panel has to be visible before it is filled: _maj_chaine, called at the end of the
  // filling, returns at once for a hidden panel and would leave the states and the summary blank.
  _panneau_chaine->montrer();
  _remplir_chaine();
  _maj_grand_panneau();
}

void BaseArriere::fermer_chaine() {
  if (_panneau_chaine) _panneau_chaine->cacher();
  _maj_grand_panneau();
  _maj();
}

void BaseArriere::_remplir_chaine() {
  if (!boite_chaine || !_campagne) return;
  Campagne& C = *_campagne;
  _vider(*boite_chaine);
  // Holds labels from the table just emptied, so it must be cleared before the new ones are
  // stored.
  _etats_chaine.clear();
  auto& B = *boite_chaine;
  auto fermer = _bouton("Fermer", [this] { fermer_chaine(); }, {130, 56});
  fermer->regler_nom("FermerChaine");
  B.ajouter(entete("Usines et entretien", std::move(fermer)));
  auto aide = _lbl("Les usines tournent en continu si elles ont leurs entrées ; sans énergie elles ralentissent (quart de "
                   "cadence). Les gisements de l'arrière ne donnent qu'un filet : les grosses quantités viennent de la carte "
                   "de combat, par la MSR.",
                   14);
  aide->regler_retour_ligne(true);
  aide->regler_taille_min({1000, 0});
  B.ajouter(std::move(aide));
  auto g = std::make_unique<moteur::Grille>("TableChaine");
  g->regler_colonnes(4);
  g->regler_constante_perso("separation_h", 20);
  g->regler_constante_perso("separation_v", 5);
  const Couleur terne(0.6f, 0.66f, 0.72f);
  // Adds one cell and returns its label. The table has four columns, so each row needs four calls,
  // even for an empty cell, and none may follow the point where the table is handed to the panel.
  auto cellule = [&](const std::string& t, Couleur c = Couleur(0.9f, 0.94f, 0.97f)) {
    auto l = _lbl(t, 14);
    l->regler_couleur(c.vec());
    return g->ajouter(std::move(l));
  };
  for (const char* h : {"Bâtiment", "Recette", "À plein (par minute)", "État"}) cellule(h, terne);
  auto nom = [](const std::string& b) { return Campagne::BATIMENTS.at(b).nom; };
  for (const char* d : {"mine", "puits", "ferme"}) {
    const std::string res = Campagne::GISEMENTS_BASE.at(d);
    cellule(formater("%s niv. %d", nom(d), C.niveau(d)));
    cellule("(sol) → " + Campagne::nom_res_min(res));
    // The yield is multiplied by 60 to match the per minute column: 0.05 gives 3.
    cellule("+" + Campagne::nombre(C.filet(d) * 60.0) + " " + Campagne::nom_res_min(res));
    // Left empty and stored under the building's key; _maj_chaine then writes the state and its
    // colour without rebuilding the table.
    _etats_chaine[d] = cellule("");
  }
  const Couleur ambre(1.0f, 0.8f, 0.45f);
  cellule("Terres rares", ambre);
  cellule("aucune source à l'arrière", ambre);
  cellule("seulement sur la carte de combat");
  // This row has no building behind it, so its state cell stays empty and is not recorded for
  // updates.
  cellule("");
  for (const std::string& u : Campagne::ORDRE_USINES) {
    const FicheUsine& f = Campagne::USINES.at(u);
    cellule(formater("%s niv. %d", nom(u), C.niveau(u)));
    cellule(_recette(f.entrees) + " → " + _recette(f.sorties));
    const auto cad = C.cadence_minute(u);
    std::string flux = _flux_txt(cad.entrees, cad.sorties);
    // Energy is shown as consumption, and left out for a plant that uses none.
    if (cad.energie > 0) flux += ", −" + Campagne::nombre(cad.energie) + " énergie";
    cellule(flux);
    _etats_chaine[u] = cellule("");
  }
  B.ajouter(std::move(g));
  auto r = _lbl("", 15);
  r->regler_retour_ligne(true);
  r->regler_taille_min({1000, 0});
  lbl_chaine_resume = B.ajouter(std::move(r));
  // Comes after the state cells and the summary label are stored, since it fills both through
  // those pointers.
  _maj_chaine();
  _centrer_panneau(_panneau_chaine.get(), 8.0f, 70.0f);
}

// Reads the campaign without testing it, so the caller must have checked that it exists, as
// _maj_chaine does.
std::string BaseArriere::resume_chaine() const {
  const Campagne& C = *_campagne;
  const auto cent = C.cadence_minute("centrale");
  // Solar output grows with the level and is converted to a minute: 0.1 at level 2 gives 12. It is
  // added to the energy the plant produces from its inputs, and at level 0 it adds nothing.
  const double solaire = Campagne::USINES.at("centrale").solaire * C.niveau("centrale") * 60.0;
  double offre = solaire;
  for (const auto& [k, q] : cent.sorties)
    if (k == "energie") offre += q;
  double demande = 0.0;
  // Sums the full rate demand of all plants, whether or not they are running, so it can exceed
  // what is being consumed now.
  for (const auto& u : Campagne::ORDRE_USINES) demande += C.cadence_minute(u).energie;
  // A resource missing from the stock counts as 0; testing its presence first keeps at() from
  // throwing.
  auto stock = [&](const char* k) { return static_cast<int>(C.ressources.count(k) ? C.ressources.at(k) : 0.0); };
  std::string t = formater("Énergie : la centrale peut fournir %s / min (dont solaire %s), les usines en demandent %s / min à "
                           "plein · stock %d\n",
                           Campagne::nombre(offre), Campagne::nombre(solaire), Campagne::nombre(demande), stock("energie"));
  t += formater("Entretien : %d hommes à la base mangent %s rations / min (0,18 par homme) ; %d hommes en expédition mangent "
                "les rations apportées par la MSR · stock de rations %d%s",
                static_cast<int>(C.hommes), Campagne::nombre(C.entretien_base() * 60.0), C.hommes_engages(), stock("rations"),
                C.disette_vue ? "\nDISETTE : plus de rations à la base — pas d'entraînement, la population ne grandit plus" : "");
  return t;
}

// Light refresh of the open panel: it rewrites texts and colours in place and leaves the table
// alone, and a hidden panel costs nothing.
void BaseArriere::_maj_chaine() {
  if (!_panneau_chaine || !_panneau_chaine->visible() || !_campagne) return;
  for (auto& [b, l] : _etats_chaine) {
    if (!l) continue;
    const std::string m = _campagne->etat_vu(b).msg;
    // An empty state shows a dash, and couleur_etat gives it grey.
    l->regler_texte(m.empty() ? "—" : m);
    l->regler_couleur(couleur_etat(m).vec());
  }
  if (lbl_chaine_resume) {
    lbl_chaine_resume->regler_texte(resume_chaine());
    // The whole summary turns to the refusal colour during a shortage, when resume_chaine also
    // adds its warning line.
    lbl_chaine_resume->regler_couleur((_campagne->disette_vue ? C_REFUS : Couleur(0.9f, 0.94f, 0.97f)).vec());
  }
}

}  // namespace jeu
