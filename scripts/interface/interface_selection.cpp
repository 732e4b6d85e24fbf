// Panneau de la sélection (une carte par unité), colonne des consignes et colonne des missions.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"

namespace jeu {

using moteur::Bouton;
using moteur::BoiteH;
using moteur::BoiteV;
using moteur::Controle;
using moteur::Etiquette;
using moteur::FiltreSouris;
using moteur::Preregle;

namespace {
// These tints carry state in the buttons: pale means inactive, green marks the hold order or the
// section's current mission, blue the escort order, and amber a patrol or a button waiting for the
// player to touch or trace on the map.
constexpr glm::vec4 VERT_CONSIGNE{0.55f, 1.0f, 0.6f, 1.0f};
constexpr glm::vec4 AMBRE_CONSIGNE{1.0f, 0.88f, 0.4f, 1.0f};
constexpr glm::vec4 BLEU_CONSIGNE{0.5f, 0.9f, 1.0f, 1.0f};
constexpr glm::vec4 PALE_CONSIGNE{0.9f, 0.95f, 1.0f, 1.0f};

// Unité radio : vivante, sans fibre, aérienne ou robot dont la liaison n'est pas la fibre.
bool est_radio(const Unite& u) {
  // The pointer returned by robot() is tested before its link type is read, since a unit may have
  // no robot part. A living aerial unit without fibre passes on the aerien flag alone.
  return u.vivant && !u.donnees->fibre && (u.aerien || (u.robot() && u.robot()->liaison != "fibre"));
}
}  // namespace

// The threshold is a fraction, shown as a whole percentage with the decimals dropped: 0.25 gives
// "Repli : 25 %". Zero or less means no fallback and reads "aucun".
std::string Interface::texte_repli(double seuil) {
  return "Repli : " + (seuil <= 0.0 ? std::string("aucun") : moteur::formater("%d %%", static_cast<int>(seuil * 100.0)));
}

// Builds the fixed frame only: the title and an empty grid, both kept as links. maj_selection
// fills the grid later and shows the panel, which stays hidden until something is selected.
void Interface::_construire_selection() {
  // Panneau de la sélection : à droite de la minicarte, au-dessus de la barre de compagnie.
  auto p = _panneau();
  p->regler_ancres(0.0f, 1.0f, 0.0f, 1.0f);
  // Opposite offsets are equal, so the rectangle starts as a point and the panel grows right and
  // up from it with its content. _place_cartes counts on the same 190 and 76 when it computes the
  // free room, so these values must change together.
  p->regler_decalages(190.0f, -76.0f, 190.0f, -76.0f);
  p->regler_croissance(moteur::Croissance::fin, moteur::Croissance::debut);
  p->regler_filtre_souris(FiltreSouris::arret);
  auto* v = p->creer<BoiteV>();
  v->regler_separation(6);
  auto titre = std::make_unique<Etiquette>("Aucune unité sélectionnée");
  ThemeJeu::titre_label(*titre, 20);
  lbl_sel = v->ajouter(std::move(titre));
  auto* cartes = v->creer<moteur::Grille>("Cartes");
  // The gap set here is also the one _place_cartes uses to work out how many cards fit; a
  // different value in the grid would make the computed columns overflow or fall short.
  cartes->regler_constante_perso("separation_h", static_cast<int>(ECART_CARTES));
  cartes->regler_constante_perso("separation_v", static_cast<int>(ECART_CARTES));
  boite_sel = cartes;
  p->cacher();
  panneau_sel = racine->ajouter(std::move(p));

  // Boutons de sélection, en bas à droite.
  auto h = std::make_unique<BoiteH>("Selection");
  h->regler_separation(6);
  h->regler_preregle(Preregle::bas_droite, 12.0f);
  // The row itself ignores the mouse, unlike the card panel above, so only its buttons react and
  // not the gaps between them.
  h->regler_filtre_souris(FiltreSouris::ignore);
  btn_tout = h->ajouter(_bouton("Tout", [this] {
    if (!jeu) return;
    std::vector<Unite*> l;
    // Keeps living units of the player's own camp and leaves out those marked as abandoned. The
    // list may end up empty, and it is still handed to the selection.
    for (Unite* u : unites_de(jeu->unites()))
      if (u->vivant && u->camp == jeu->joueur() && !u->abandonnee) l.push_back(u);
    jeu->selectionner(l);
  }, {100.0f, 56.0f}));
  btn_aucune = h->ajouter(_bouton("Aucune", [this] {
    if (jeu) jeu->selectionner({});
  }, {100.0f, 56.0f}));
  rangee_selection = racine->ajouter(std::move(h));
}

// Builds two columns that share the right edge of the screen. Both start hidden, and maj_consignes
// then shows at most one of them, depending on whether a section is chosen.
void Interface::_construire_consignes() {
  // Consignes : bord droit, centrées verticalement.
  {
    auto p = _panneau();
    p->regler_ancres(1.0f, 0.5f, 1.0f, 0.5f);
    p->regler_decalages(-12.0f, 0.0f, -12.0f, 0.0f);
    p->regler_croissance(moteur::Croissance::debut, moteur::Croissance::deux);
    auto* v = p->creer<BoiteV>();
    v->regler_separation(6);
    auto t = std::make_unique<Etiquette>("Consignes");
    ThemeJeu::titre_label(*t, 20);
    t->regler_alignement(moteur::AlignementTexte::centre);
    v->ajouter(std::move(t));
    const glm::vec2 m{150.0f, 50.0f};
    btn_tenir = v->ajouter(_bouton("Tenir" + _indice("H"), [this] {
      if (jeu) jeu->consigne_tenir();
    }, m));
    btn_patrouiller = v->ajouter(_bouton("Patrouiller" + _indice("G"), [this] {
      if (jeu) jeu->consigne_patrouiller();
    }, m));
    btn_escorter = v->ajouter(_bouton("Escorter" + _indice("C"), [this] {
      if (jeu) jeu->consigne_escorter();
    }, m));
    // The label starts with a threshold of 0, hence "aucun"; maj_consignes rewrites it with the
    // value of the first selected unit.
    btn_repli = v->ajouter(_bouton(texte_repli(0.0) + _indice("R"), [this] {
      if (jeu) jeu->consigne_repli();
    }, m));
    p->cacher();
    boite_consignes = racine->ajouter(std::move(p));
  }
  // Missions : bord droit, 30 au-dessus du milieu.
  {
    auto p = _panneau();
    p->regler_ancres(1.0f, 0.5f, 1.0f, 0.5f);
    p->regler_decalages(-12.0f, -30.0f, -12.0f, -30.0f);
    p->regler_croissance(moteur::Croissance::debut, moteur::Croissance::deux);
    auto* v = p->creer<BoiteV>();
    // Six boutons compacts : la colonne ne dépasse guère celle des quatre consignes qu'elle remplace.
    v->regler_separation(5);
    auto t = std::make_unique<Etiquette>("Mission");
    ThemeJeu::titre_label(*t, 19);
    // A long section name is cut with an ellipsis instead of widening the column, whose minimum
    // width _place_cartes subtracts from the room left for the cards.
    t->regler_points_suspension(true);
    t->regler_taille_min({170.0f, 0.0f});
    lbl_missions = v->ajouter(std::move(t));
    for (const auto& [cle, nom] : Sections::NOMS_MISSIONS) {
      // The key is copied into the lambda, so each button keeps its own mission after the loop has
      // moved on.
      auto b = _bouton(nom, [this, cle = cle] {
        if (jeu) jeu->demander_mission(cle);
      }, {170.0f, 36.0f});
      b->regler_taille_police(16);
      b->regler_nom("Mission_" + cle);
      // Stored under the mission key, which is how maj_consignes finds the button again to change
      // its text and tint.
      btns_mission[cle] = v->ajouter(std::move(b));
    }
    p->cacher();
    boite_missions = racine->ajouter(std::move(p));
  }
}

// Brings both right-hand columns in line with the current selection. A chosen section shows the
// missions, loose units show the orders, and an empty selection without a section shows neither.
void Interface::maj_consignes() {
  // This button stands for the whole of _construire_consignes: once it exists, the boxes and the
  // other order buttons used below without a test have been built too.
  if (!btn_tenir || !jeu) return;
  const std::shared_ptr<const Section> s = jeu->section_choisie();
  const bool vide = jeu->selection().empty();
  boite_consignes->regler_visible(!s && !vide);
  if (btn_aucune) btn_aucune->regler_visible(!vide);
  boite_missions->regler_visible(s != nullptr);
  if (s) {
    lbl_missions->regler_texte(moteur::formater("Mission : %s", s->nom.c_str()));
    for (const auto& [cle, nom] : Sections::NOMS_MISSIONS) {
      // Indexing the map with a missing key inserts an empty link, so the pointer is tested before
      // use.
      Bouton* b = btns_mission[cle].get();
      if (!b) continue;
      // A mission waiting for its target on the map takes priority: its button turns amber and
      // reads "Touchez…", even if it is also the section's current mission, which would otherwise
      // be green.
      const bool attend = jeu->mode_mission() == cle;
      b->regler_texte(attend ? "Touchez…" : nom);
      b->regler_couleur_texte(attend ? AMBRE_CONSIGNE : s->mission == cle ? VERT_CONSIGNE : PALE_CONSIGNE);
    }
  }
  // The four order buttons are refreshed even while their column is hidden, so they are already
  // right when it appears.
  for (Bouton* b : {btn_tenir.get(), btn_patrouiller.get(), btn_escorter.get(), btn_repli.get()}) {
    b->regler_desactive(vide);
    b->regler_modulation({1.0f, 1.0f, 1.0f, vide ? 0.45f : 1.0f});
  }
  // La première unité choisie parle pour toute la sélection.
  const std::vector<Unite*> sel = unites_de(jeu->selection());
  const Unite* u = sel.empty() ? nullptr : sel.front();
  // Both the unit and its orders part can be null. The order is then an empty string and the
  // threshold 0, so no order is highlighted and the fallback button reads "aucun".
  const RoleConsignes* rc = u ? u->consignes() : nullptr;
  const std::string c = rc ? rc->consigne : std::string();
  const bool trace = jeu->mode_consigne() == "patrouille";
  btn_repli->regler_texte(texte_repli(rc ? rc->seuil_repli : 0.0) + _indice("R"));
  btn_tenir->regler_couleur_texte(c == "tenir" ? VERT_CONSIGNE : PALE_CONSIGNE);
  btn_escorter->regler_couleur_texte(c == "escorter" ? BLEU_CONSIGNE : PALE_CONSIGNE);
  // The button is amber when the unit already patrols or while a route is being traced; only
  // tracing changes its text to "Tracez…".
  btn_patrouiller->regler_couleur_texte(c == "patrouiller" || trace ? AMBRE_CONSIGNE : PALE_CONSIGNE);
  btn_patrouiller->regler_texte((trace ? std::string("Tracez…") : std::string("Patrouiller")) + _indice("G"));
}

// Rebuilds the whole selection panel from scratch. The steps depend on each other: the orders
// column and the action bar are updated first because _place_cartes measures them, then the old
// cards go, then the new ones are laid out in the measured room.
void Interface::maj_selection() {
  if (!boite_sel || !jeu) return;
  ++_reconstructions_selection;
  maj_consignes();
  // La barre d'actions d'abord : la place des cartes dépend de sa largeur.
  if (barre_actions) barre_actions->_maj_boutons_selection();
  // Done before the empty-selection exit, so no card of a former selection survives in the hidden
  // panel.
  boite_sel->retirer_tous_enfants();
  const std::vector<Unite*> sel = unites_de(jeu->selection());
  if (sel.empty()) {
    lbl_sel->regler_texte("Aucune unité sélectionnée");
    panneau_sel->regler_modulation({1.0f, 1.0f, 1.0f, 0.7f});
    panneau_sel->cacher();
    return;
  }
  panneau_sel->regler_modulation(glm::vec4(1.0f));
  panneau_sel->montrer();
  const int n = static_cast<int>(sel.size());
  if (const std::shared_ptr<const Section> s = jeu->section_choisie()) {
    const Unite* chef = s->chef.get();
    const std::vector<Unite*> toutes = unites_de(jeu->unites());
    // The leader is looked up by address among the current units before its name is read. A leader
    // who is no longer in that list is shown as "—".
    const bool chef_la = chef && std::find(toutes.begin(), toutes.end(), chef) != toutes.end();
    lbl_sel->regler_texte(moteur::formater("%s : %d %s · chef %s", s->nom.c_str(), n,
                                           s->genre == "section" ? "groupes" : "chars",
                                           chef_la ? chef->nom.c_str() : "—"));
  } else {
    lbl_sel->regler_texte(moteur::formater("Sélection : %d unité%s", n, n > 1 ? "s" : ""));
  }
  // Hauteur d'une carte : la plus haute de la sélection (nom, santé, jauges, lignes d'état).
  auto hauteur_carte = [this](const Unite& u) {
    int lignes = 0;
    // Name, gap and health bar make 31. A unit with fuel, ammunition and one state line reaches 31
    // + 8 + 8 + 21 = 68. The conditions and sizes mirror those used to build the cards below, so a
    // line added to a card must be counted here too.
    float h = 20.0f + 3.0f + 8.0f;
    if (u.carburant_max > 0.0) h += 3.0f + 5.0f;
    if (u.munitions_max > 0) h += 3.0f + 5.0f;
    if (jeu->robots() && (u.donnees->robot || est_radio(u) || u.donnees->brouillage.has_value() || u.type == "pilotes"))
      ++lignes;
    if (u.est_infanterie()) ++lignes;
    return h + static_cast<float>(lignes) * (3.0f + 18.0f);
  };
  float h_max = 0.0f;
  for (const Unite* u : sel) h_max = std::max(h_max, hauteur_carte(*u));
  const glm::ivec2 place = _place_cartes(h_max);
  _place_sel = place;
  _hauteur_carte_sel = h_max;
  // When the units outnumber the places, the last place is kept for the summary card. With 10
  // units and 8 places, 7 get a card and the eighth place says "+ 3 autres". With a single place
  // and several units, only the summary remains.
  const int montrees = n <= place.y ? n : place.y - 1;
  // A selection smaller than one full row gets only as many columns as it has units.
  boite_sel->regler_colonnes(std::min(n, place.x));
  for (int i = 0; i < montrees; ++i) {
    Unite* u = sel[static_cast<std::size_t>(i)];
    // The bars and state labels of the card carry this link as metadata, which tells a later
    // refresh which unit each one stands for.
    const moteur::Lien<Unite> lien(u);
    auto carte = std::make_unique<BoiteV>("Carte");
    carte->regler_separation(3);
    carte->regler_taille_min({LARGEUR_CARTE, 0.0f});
    // Nom (le type et le niveau pour une unité de la base arrière).
    auto nom = _petit(u->id_campagne > 0 ? moteur::formater("%s · niv. %d", u->donnees->nom.c_str(), u->niveau())
                                         : u->nom,
                      15);
    nom->regler_points_suspension(true);
    nom->regler_taille_min({LARGEUR_CARTE, 0.0f});
    carte->ajouter(std::move(nom));
    // Santé.
    auto pv = _barre({0.4f, 0.9f, 0.5f, 1.0f});
    pv->regler_max(u->pv_max);
    pv->regler_valeur(u->pv);
    pv->regler_taille_min({LARGEUR_CARTE, 8.0f});
    pv->regler_meta("unite", lien);
    carte->ajouter(std::move(pv));
    // Carburant et munitions, remplis au prochain rafraîchissement.
    for (int j = 0; j < 2; ++j) {
      // Index 0 is fuel and 1 is ammunition, the same number stored below as "jauge". A unit with
      // no capacity for one of them gets no bar, as in the height calculation.
      if ((j == 0 && u->carburant_max <= 0.0) || (j == 1 && u->munitions_max <= 0)) continue;
      auto g = _barre(j == 0 ? moteur::Couleur(1.0f, 0.6f, 0.2f) : moteur::Couleur(0.95f, 0.88f, 0.3f));
      g->regler_max(1.0);
      g->regler_valeur(0.0);
      g->regler_taille_min({LARGEUR_CARTE, 5.0f});
      g->regler_meta("unite", lien);
      g->regler_meta("jauge", j);
      carte->ajouter(std::move(g));
    }
    // État d'un robot, d'une unité radio, d'un brouilleur ou d'une équipe de pilotes.
    if (jeu->robots() &&
        (u->donnees->robot || est_radio(*u) || u->donnees->brouillage.has_value() || u->type == "pilotes")) {
      // Created empty and marked "robot" so that its text can be filled in later. Clipping keeps a
      // long state from widening the card.
      auto l = _petit("", 13);
      l->regler_couleur({0.7f, 0.9f, 1.0f, 1.0f});
      l->regler_decoupe(true);
      l->regler_taille_min({LARGEUR_CARTE, 16.0f});
      l->regler_meta("robot", lien);
      carte->ajouter(std::move(l));
    }
    // Retranchement de l'infanterie.
    if (u->est_infanterie()) {
      auto l = _petit("", 13);
      l->regler_couleur({0.6f, 0.95f, 0.65f, 1.0f});
      l->regler_decoupe(true);
      l->regler_taille_min({LARGEUR_CARTE, 16.0f});
      l->regler_meta("fortif", lien);
      carte->ajouter(std::move(l));
    }
    boite_sel->ajouter(std::move(carte));
  }
  // Les unités sans carte : leur nombre et leur santé moyenne, en dernière place de la grille.
  if (montrees < n) {
    double somme = 0.0;
    for (int i = montrees; i < n; ++i) {
      const Unite* u = sel[static_cast<std::size_t>(i)];
      // Averages the health ratios, not the points, so a small unit weighs as much as a big one:
      // 50/100 and 300/300 give 75 %. The floor of 1 on the maximum prevents a division by zero.
      somme += u->pv / std::max(u->pv_max, 1.0);
    }
    // At least 2 here, because one place was given up for the summary; the division below
    // therefore never meets zero.
    const int reste = n - montrees;
    auto carte = std::make_unique<BoiteV>("CarteResume");
    carte->regler_separation(3);
    carte->regler_taille_min({LARGEUR_CARTE, 0.0f});
    auto titre = _petit(moteur::formater("+ %d autre%s", reste, reste > 1 ? "s" : ""), 15);
    titre->regler_taille_min({LARGEUR_CARTE, 0.0f});
    carte->ajouter(std::move(titre));
    auto sante = _petit(moteur::formater("santé moy. %d %%", static_cast<int>(std::lround(100.0 * somme / reste))), 13);
    sante->regler_couleur({0.7f, 0.8f, 0.85f, 1.0f});
    carte->ajouter(std::move(sante));
    boite_sel->ajouter(std::move(carte));
  }
}

// Returns the number of columns in x and the total number of cards, not rows, in y. Both are at
// least 1, however small the screen.
glm::ivec2 Interface::_place_cartes(float hauteur_carte) const {
  // Largeur libre : de la minicarte (190) jusqu'à la colonne des consignes ou des missions, la
  // rangée « Tout / Aucune » ou la barre d'actions, la plus large, 12 du bord.
  const float e = static_cast<float>(jeu && jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  // The view size is divided by the interface scale, so that it can be compared with the widths
  // and margins below. A missing or non-positive scale counts as 1.
  const glm::vec2 zone = Controle::taille_vue_courante() / e;
  float droite = 0.0f;
  // Both columns are measured without checking whether they are visible, so neither has to be on
  // screen to reserve its width. The action bar below counts only while shown.
  for (const moteur::Controle* c : {static_cast<const moteur::Controle*>(boite_consignes.get()),
                                    static_cast<const moteur::Controle*>(boite_missions.get()),
                                    static_cast<const moteur::Controle*>(rangee_selection.get())})
    if (c) droite = std::max(droite, c->taille_min_combinee().x);
  // La barre se tient à sa marge droite : 12, ou à gauche d'une colonne qui ne tient pas au-dessus d'elle.
  if (const moteur::Controle* b = barre_actions ? barre_actions->rangee.get() : nullptr; b && b->visible())
    droite = std::max(droite, b->taille_min_combinee().x + std::max(0.0f, _marge_barre - 12.0f));
  // Marges du panneau autour de la grille (contenu du style) et écart avec la colonne.
  constexpr float MARGES = 2.0f * 12.0f;
  const float largeur = zone.x - 190.0f - (12.0f + droite + 12.0f) - MARGES;
  // A row of k cards has k - 1 gaps, so one gap is added to the width before dividing by card plus
  // gap. The row count below uses the same reasoning.
  const int colonnes = std::max(1, static_cast<int>((largeur + ECART_CARTES) / (LARGEUR_CARTE + ECART_CARTES)));
  // Hauteur libre : du bas du panneau (76 du bas, au-dessus de la barre de compagnie) jusque sous le
  // panneau logistique, moins le titre.
  float haut = 12.0f;
  // A hidden logistics panel frees its space and leaves only the 12 margin. When visible, the
  // larger of its current and minimum heights counts: 200 puts the upper limit at 12 + 200 + 8 =
  // 220.
  if (const moteur::Controle* l = panneau_logistique.get())
    if (l->visible()) haut = 12.0f + std::max(l->taille().y, l->taille_min_combinee().y) + 8.0f;
  const float hauteur = zone.y - 76.0f - haut - 34.0f - MARGES;
  // Even when the free height is negative one row is kept, and a tall screen never gives more than
  // RANGEES_CARTES.
  const int rangees = std::clamp(static_cast<int>((hauteur + ECART_CARTES) / (hauteur_carte + ECART_CARTES)), 1,
                                 RANGEES_CARTES);
  return {colonnes, colonnes * rangees};
}

}  // namespace jeu
