/*
 * Builds the battle's interface layer and wires it to the running battle. `installer_interface`
 * creates the gestures and the interface, hands each its battle pointer and registers them. `pret`
 * then builds the theme, a scaled root and the panels in drawing order, before it connects the
 * battle's events to the methods that refresh them. Buttons call the battle directly or submit an
 * `Ordre` to it, and news comes back through those events. Widgets belong to the tree, while the
 * members are handles to them that the code tests before many of its uses.
 */
#include "scripts/interface/interface.h"
#include "scripts/interface/pilotage_aiguille.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/gestes.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

using moteur::Bouton;
using moteur::BoiteH;
using moteur::BoiteV;
using moteur::ConteneurPanneau;
using moteur::Controle;
using moteur::Etiquette;
using moteur::FiltreSouris;
using moteur::Preregle;

// Builds no widget here: `jeu` is still unset at construction, and `pret` needs it to choose which
// buttons exist.
Interface::Interface() : ComposantBataille("Interface") {
  // Tourne aussi pendant la pause : boutons, fondus et rafraîchissement.
  regler_mode(moteur::ModeTraitement::toujours);
}

Interface::~Interface() = default;

// --- Constructeurs partagés ---

std::unique_ptr<Bouton> Interface::_bouton(const std::string& texte, std::function<void()> action,
                                           glm::vec2 taille_min) {
  // The button comes back unattached, so the caller can still set its name, colour or tooltip
  // before giving it to a container.
  auto b = std::make_unique<Bouton>(texte);
  b->regler_taille_min(taille_min);
  // Jamais le focus : les touches frappées après un clic vont aux gestes.
  b->regler_mode_focus(moteur::ModeFocus::aucun);
  // An empty action leaves the button without a handler, to be connected by the caller if needed.
  if (action) b->presse.connecter(b.get(), std::move(action));
  return b;
}

// Tightens one button by giving it its own style for each state, with `dx` as horizontal and `dy`
// as vertical margin. The shared theme only serves as the source. Does nothing until `pret` has
// created `theme_ui`.
void Interface::_serrer(Bouton& b, float dx, float dy) const {
  if (!theme_ui) return;
  ThemeJeu::styles_bouton_marges(*theme_ui, {dx, dy, dx, dy},
                                 [&](const char* etat, moteur::StylePartage st) { b.regler_style_perso(etat, std::move(st)); });
}

moteur::StylePartage Interface::_style(const moteur::Couleur& fond, float coin, const moteur::Couleur& bord) {
  // The corner is capped at the theme's `COIN` and then truncated to an integer. A border with any
  // opacity is drawn with 2, a fully transparent one with 1.
  const int c = static_cast<int>(std::min(coin, static_cast<float>(ThemeJeu::COIN)));
  return ThemeJeu::style(fond, bord, c, bord.a > 0.0f ? 2 : 1);
}

std::unique_ptr<Etiquette> Interface::_petit(const std::string& texte, int taille) {
  auto l = std::make_unique<Etiquette>(texte);
  l->regler_taille_police(taille);
  l->regler_filtre_souris(FiltreSouris::ignore);
  return l;
}

// Makes a display-only bar: it ignores the mouse and shows no percentage. The range is 0 to 180
// unless the caller changes it, as the objective bars do with `Logistique::OBJECTIF`.
std::unique_ptr<moteur::BarreProgression> Interface::_barre(const moteur::Couleur& couleur) {
  auto b = std::make_unique<moteur::BarreProgression>();
  b->regler_filtre_souris(FiltreSouris::ignore);
  b->regler_pourcentage(false);
  b->regler_min(0.0);
  b->regler_max(180.0);
  b->regler_pas(0.0);
  auto s = moteur::StyleBoite::creer(couleur.vec());
  s->regler_rayon_tous(4.0f);
  s->regler_marge_tous(0.0f);
  b->regler_style_perso("remplissage", s);
  return b;
}

std::unique_ptr<ConteneurPanneau> Interface::_panneau(moteur::StylePartage style) {
  auto p = std::make_unique<ConteneurPanneau>();
  // With a null style no override is set, so the panel keeps the one that `pret` puts in the
  // theme.
  if (style) p->regler_style_perso("panneau", std::move(style));
  return p;
}

moteur::StylePartage Interface::_style_panneau() {
  return ThemeJeu::style(ThemeJeu::FOND.avec_alpha(0.78f), ThemeJeu::BORD_PANNEAU);
}

bool Interface::_tactile() const { return moteur::appareil_mobile(); }

// Gives the keyboard hint to append to a label: "T" becomes " (T)". On a mobile device it is
// empty, so callers can append it without testing the platform.
std::string Interface::_indice(const std::string& touche) const {
  return _tactile() ? std::string() : " (" + touche + ")";
}

// --- Démarrage ---

void Interface::pret() {
  // Couche 10 de l'interface de bataille.
  auto* c = creer<moteur::CoucheUi>(COUCHE, "Couche");
  // The raw pointers kept from here on are not owners: the layer belongs to this component, the
  // root to the layer, and the panels to the root.
  couche = c;
  // Thème : texte 20, opacité 0,9 ; panneaux au fond du thème à 0,78 ; boutons en 22.
  theme_ui = ThemeJeu::theme_interface(20, 0.9f);
  // Both panel type names receive the same background, so plain panels and container panels look
  // alike.
  theme_ui->regler_style("ConteneurPanneau", "panneau", _style_panneau());
  theme_ui->regler_style("Panneau", "panneau", _style_panneau());
  theme_ui->regler_taille_police("Bouton", "taille_police", 22);
  police = ThemeJeu::boutons();
  // La racine couvre l'écran en unités d'interface.
  auto* r = c->creer<Controle>("Racine");
  r->regler_theme(theme_ui);
  r->regler_filtre_souris(FiltreSouris::ignore);
  racine = r;
  // Must follow the assignment of `racine`, which the method reads; before it, the call would
  // return without sizing anything.
  _ajuster_racine();
  // Surcouche sous tous les panneaux.
  auto* s = r->creer<moteur::ControleDessine>("Surcouche");
  s->regler_preregle(Preregle::rect_plein);
  s->regler_filtre_souris(FiltreSouris::ignore);
  // The overlay holds no data of its own: each time it is drawn it calls back into
  // `_dessiner_barres`.
  s->rappel_dessin = [this](moteur::Canevas& cv) { _dessiner_barres(cv); };
  surcouche = s;
  // Panneaux, dans l'ordre de dessin.
  _construire_logistique();
  _construire_commandes();
  _construire_selection();
  _construire_consignes();
  _construire_messages();
  _construire_confirmations();
  _construire_fin();
  // Minicarte et liste des unités sous le feu au-dessus d'elle, puis barre de compagnie (en bas à gauche).
  _radar();
  _barre_compagnie();
  // La barre d'actions et la boîte de faction, quand la bataille a des capacités.
  if (jeu && jeu->capacites()) barre_actions = std::make_unique<BarreActions>(jeu);
  // La barre d'actions du coin bas droit, une fois la bataille montée : les composants qui y hébergent
  // leurs boutons (le drone à fibre vient après l'interface) existent alors.
  differer([moi = moteur::Lien<Interface>(this)] {
    // The call runs later, so the interface may be gone by then; the link is resolved again and
    // every condition rechecked before use.
    Interface* i = moi.get();
    if (!i || !i->jeu || !i->jeu->capacites() || !i->barre_actions) return;
    AtelierBarre a;
    a.racine = i->racine;
    // The workshop's functions may outlive the interface, so they hold a link and not `this`. If
    // it has gone, the caller still gets a valid button, but one without an action.
    a.bouton = [moi](const std::string& t, std::function<void()> f, glm::vec2 m) {
      return moi ? moi->_bouton(t, std::move(f), m) : std::make_unique<Bouton>(t);
    };
    a.style = [moi](const moteur::Couleur& c, float coin, const moteur::Couleur& bord) {
      return moi ? moi->_style(c, coin, bord) : moteur::StylePartage{};
    };
    a.tactile = i->_tactile();
    // La minicarte (190), puis le panneau de la sélection réduit à une colonne de cartes ou à son titre.
    a.bord_gauche = [moi] {
      // Recomputed at each call, because the selection title can change width. The sum is the
      // minimap, the wider of card and title, two margins of 12 and a gap of 12: for a width of
      // 200, 190 + 200 + 24 + 12 = 426.
      float l = LARGEUR_CARTE;
      if (moi && moi->lbl_sel) l = std::max(l, moi->lbl_sel->taille_min_combinee().x);
      return 190.0f + l + 2.0f * 12.0f + 12.0f;
    };
    // Read at each call too, so the bar follows later changes of `_marge_barre`; 12 is the
    // fallback once the interface is gone.
    a.marge_droite = [moi] { return moi ? moi->_marge_barre : 12.0f; };
    i->barre_actions->construire_barre(std::move(a));
  });
  // Détail logistique fermé.
  logistique_detaillee(false);
  // Images par seconde, en haut au centre.
  auto ips = _petit("0 i/s", 15);
  ips->regler_preregle(Preregle::centre_haut, 4.0f);
  ips->regler_croissance(moteur::Croissance::deux, moteur::Croissance::fin);
  ips->regler_modulation({1.0f, 1.0f, 1.0f, 0.6f});
  lbl_ips = r->ajouter(std::move(ips));
  // La boîte de faction, en bas à droite.
  if (barre_actions) barre_actions->construire_boite(*r);
  // Libellés de pause et de vitesse, puis la sélection.
  maj_boutons();
  maj_selection();
  // Ce que la bataille annonce, tant que l'interface vit.
  if (Principal* j = jeu.get()) {
    // Connected last, once the widgets exist, since the handlers write into them. Passing `this`
    // as the receiver ties each connection to the interface's lifetime.
    EvenementsBataille& e = j->evenements;
    e.message.connecter(this, &Interface::message);
    e.alerte.connecter(this, &Interface::alerte);
    e.selection.connecter(this, &Interface::maj_selection);
    e.pertes.connecter(this, &Interface::_oublier_morts_feu);
    e.consignes.connecter(this, &Interface::maj_consignes);
    e.commandes.connecter(this, &Interface::maj_boutons);
    e.fin.connecter(this, &Interface::fin);
    e.fin_retrait.connecter(this, [this](int abandonnees, const std::string& raison) {
      fin_retrait(abandonnees);
      // Un retrait immédiat met sa raison en première ligne.
      if (!raison.empty() && lbl_fin_raison) {
        // `fin_retrait` has to run first: the reason is put in front of the text the label holds
        // afterwards. A reason "A" over a text "B" gives "A", a line break, then "B". The extra
        // line is why the panel's size is then reset.
        lbl_fin_raison->regler_texte(raison + "\n" + lbl_fin_raison->texte());
        if (panneau_fin) panneau_fin->reinitialiser_taille_differee();
      }
    });
    e.texte_campagne.connecter(this, &Interface::texte_campagne);
    e.ligne_civils.connecter(this, [this](const std::string& texte, const moteur::Couleur& c) {
      if (auto* l = lbl_civils.get()) {
        l->regler_texte(texte);
        l->regler_couleur({c.r, c.g, c.b, c.a});
      }
    });
  }
}

// Order matters here. `jeu` and `cam` are set before the objects join the tree, because `pret`
// reads `jeu` to decide what to build. The links to the aim and the selection are taken while `g`
// still owns the gestures, since `g` is empty after the move.
void installer_interface(Principal& p) {
  auto g = std::make_unique<Gestes>();
  g->jeu = &p;
  g->cam = p.cam().get();
  Visee& visee = *g->visee;
  p.brancher(moteur::Lien<Visee>(&visee), visee);
  p.brancher(moteur::Lien<PorteSelection>(g->selection.get()));
  p.brancher(p.ajouter(std::move(g)));
  auto i = std::make_unique<Interface>();
  i->jeu = &p;
  p.brancher(p.ajouter(std::move(i)));
  // La vue de l'Aiguille, faite après l'interface, s'y branche en se préparant.
  installer_hote_aiguille(p);
}

// Scales the root by the interface scale and divides its size by the same factor, so that it still
// covers the whole view. With a 1920 x 1080 view and a scale of 1.5, the root measures 1280 x 720
// units and panels can be laid out without knowing the scale.
void Interface::_ajuster_racine() {
  Controle* r = racine.get();
  if (!r || !jeu) return;
  const glm::vec2 vue = Controle::taille_vue_courante();
  // A zero or negative scale is replaced by 1, which keeps the divisions below valid.
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  r->regler_echelle({e, e});
  r->regler_ancres(0, 0, 0, 0);
  r->regler_decalages(0, 0, vue.x / e, vue.y / e);
  // Remembers the view size this layout was computed for, so that a later change of size can be
  // detected by comparison.
  _vue_ajustee = vue;
}

// Fills the panel while it is detached and gives it to the root at the end. Rows that belong to
// the detailed view are also recorded in `lignes_detail`; a new detail row must be added there
// too, or it will not be treated as detail. The base, resource, objective-bar and button rows stay
// out of that list.
void Interface::_construire_logistique() {
  auto p = _panneau();
  p->regler_preregle(Preregle::haut_gauche, 12.0f);
  p->regler_filtre_souris(FiltreSouris::arret);
  // The pointer stays valid after the final move, which transfers ownership without moving the
  // panel itself.
  panneau_logistique = p.get();
  auto* v = p->creer<BoiteV>();
  v->regler_separation(3);
  // Largeur fixe : les lignes longues du détail passent à la ligne au lieu d'élargir le panneau.
  v->regler_taille_min({LARGEUR_LOGISTIQUE, 0.0f});
  // Adds line wrapping to `_petit`, for texts placed directly in the column; labels sharing a row
  // use `_petit` itself.
  auto texte = [this](const std::string& t, int taille) {
    auto l = _petit(t, taille);
    l->regler_retour_ligne(true);
    return l;
  };
  auto ligne = [&]() {
    auto* h = v->creer<BoiteH>();
    h->regler_separation(8);
    return h;
  };
  const std::string f = Factions::joueur;

  // Faction et bouton de détail.
  {
    auto* h = ligne();
    auto l = std::make_unique<Etiquette>("◆ " + Factions::nom(f), "Faction");
    l->regler_couleur(Factions::couleur(f).vec());
    l->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    l->regler_alignement_vertical(moteur::AlignementVertical::centre);
    ThemeJeu::titre_label(*l, 22, Factions::couleur(f));
    lbl_faction = h->ajouter(std::move(l));
    // Passes the opposite of the current state, so the same button opens and closes the detail.
    auto b = _bouton("Détails ▾", [this] { logistique_detaillee(!logistique_detail); }, {110.0f, 30.0f});
    b->regler_nom("DetailsLogistique");
    b->regler_taille_police(18);
    b->regler_info_bulle("Afficher ou cacher le détail (périmètre, civils, fournitures, convois)");
    btn_details = h->ajouter(std::move(b));
  }
  // Base déployable et sa barre.
  {
    auto* h = ligne();
    auto l = _petit("Base déployable", 17);
    l->regler_taille_min({150.0f, 0.0f});
    lbl_base = h->ajouter(std::move(l));
    // Keeps the default range of 0 to 180 from `_barre`, unlike the objective bars.
    auto b = _barre({0.4f, 0.9f, 0.5f, 1.0f});
    b->regler_taille_min({140.0f, 14.0f});
    b->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    b->regler_drapeaux_v(moteur::TAILLE_CENTRE);
    barre_base = h->ajouter(std::move(b));
  }
  // Périmètre et amélioration (détail).
  {
    auto* h = ligne();
    auto l = _petit("Périmètre 80 m", 16);
    l->regler_couleur({0.6f, 0.85f, 1.0f, 1.0f});
    l->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    l->regler_alignement_vertical(moteur::AlignementVertical::centre);
    lbl_perimetre = h->ajouter(std::move(l));
    // L'amélioration passe par la porte des ordres : payée au pas suivant, comme tout changement.
    auto b = _bouton("Améliorer la base", [this] {
      if (!jeu) return;
      Ordre o;
      o.genre = Ordre::Genre::ameliorer_base;
      o.camp = jeu->joueur();
      jeu->soumettre(std::move(o));
    }, {150.0f, 34.0f});
    b->regler_nom("AmeliorerBase");
    b->regler_taille_police(17);
    btn_ameliorer = h->ajouter(std::move(b));
    // The whole row is recorded, so the perimeter label and the upgrade button appear and
    // disappear together.
    lignes_detail.push_back(moteur::Lien<Controle>(h));
  }
  // Ressources.
  lbl_res = v->ajouter(texte("", 16));
  // Objectif (détail).
  {
    auto l = texte("", 15);
    l->regler_couleur({0.8f, 0.85f, 0.9f, 1.0f});
    lbl_obj = v->ajouter(std::move(l));
    lignes_detail.push_back(moteur::Lien<Controle>(lbl_obj.get()));
  }
  // Civils (détail ; écrits par les civils).
  {
    auto l = texte("Civils : 0 tué · 0 blessé · réputation 100", 15);
    l->regler_nom("Civils");
    // The member filled here is the one the `ligne_civils` event writes to, in both text and
    // colour; the initial text stands until the first event.
    lbl_civils = v->ajouter(std::move(l));
    lignes_detail.push_back(moteur::Lien<Controle>(lbl_civils.get()));
  }
  // Barres d'objectif des deux camps.
  for (int camp : {Principal::ARVEL, Principal::KOSTRAVA}) {
    auto* h = ligne();
    auto l = _petit(Principal::nom_court(camp), 15);
    l->regler_taille_min({70.0f, 0.0f});
    h->ajouter(std::move(l));
    auto b = _barre(Principal::couleur_camp(camp));
    // Replaces the default maximum, so a full bar means the objective is reached.
    b->regler_max(Logistique::OBJECTIF);
    b->regler_taille_min({200.0f, 10.0f});
    b->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    b->regler_drapeaux_v(moteur::TAILLE_CENTRE);
    (camp == Principal::ARVEL ? barre_obj : barre_obj_ennemi) = h->ajouter(std::move(b));
  }
  // Fournitures (détail), convois (détail).
  lbl_fourn = v->ajouter(texte("", 15));
  lignes_detail.push_back(moteur::Lien<Controle>(lbl_fourn.get()));
  lbl_convois = v->ajouter(texte("", 15));
  lignes_detail.push_back(moteur::Lien<Controle>(lbl_convois.get()));
  // Expédier et se retirer.
  {
    auto* h = ligne();
    auto b = _bouton("Expédier", [this] {
      if (jeu) jeu->expedier();
    }, {140.0f, 40.0f});
    btn_expedier = h->ajouter(std::move(b));
    // Goes through `demander_retrait` and gives no order directly, unlike the "Expédier" button
    // beside it.
    auto r = _bouton("Se retirer", [this] { demander_retrait(); }, {140.0f, 40.0f});
    r->regler_couleur_texte({1.0f, 0.6f, 0.55f, 1.0f});
    btn_retirer = h->ajouter(std::move(r));
  }
  // Retour en laissant les abandonnées (caché tant que sa règle ne tient pas).
  {
    // Finir l'expédition en laissant les abandonnées : par la porte des ordres, au pas suivant.
    auto b = _bouton("Retour à la base arrière", [this] {
      if (!jeu) return;
      Ordre o;
      o.genre = Ordre::Genre::rentrer;
      o.camp = jeu->joueur();
      jeu->soumettre(std::move(o));
    }, {140.0f, 40.0f});
    b->regler_nom("RetourAbandon");
    b->regler_couleur_texte({1.0f, 0.8f, 0.45f, 1.0f});
    b->cacher();
    btn_retour_abandon = v->ajouter(std::move(b));
  }
  racine->ajouter(std::move(p));
}

// Builds the top right row, whose content depends on the kind of battle. Terrain, speed and pause
// are there in each case; the rest comes from one of three branches. Buttons of the branches not
// taken keep an empty member, so code that touches them must test first.
void Interface::_construire_commandes() {
  auto h = std::make_unique<BoiteH>("Commandes");
  h->regler_separation(6);
  h->regler_preregle(Preregle::haut_droite, 12.0f);
  h->regler_filtre_souris(FiltreSouris::ignore);
  rangee_commandes = h.get();
  auto terrain = _bouton("Terrain", [this] { basculer_terrain(); }, {108.0f, HAUT_RANGEE});
  terrain->regler_nom("Terrain");
  terrain->regler_info_bulle("Calque du terrain pour l'unité choisie : vert = à couvert ou masqué, rouge = à découvert");
  btn_terrain = h->ajouter(std::move(terrain));
  btn_vitesse = h->ajouter(_bouton("x2", [this] {
    if (jeu) jeu->changer_vitesse();
  }, {72.0f, HAUT_RANGEE}));
  btn_pause = h->ajouter(_bouton("Pause", [this] {
    if (jeu) jeu->basculer_pause();
  }, {100.0f, HAUT_RANGEE}));
  // These labels are static: no member keeps them, so they cannot be changed after this.
  auto etiquette = [&](const std::string& t) {
    auto l = std::make_unique<Etiquette>(t);
    l->regler_couleur({1.0f, 0.8f, 0.45f, 1.0f});
    l->regler_taille_police(19);
    l->regler_drapeaux_v(moteur::TAILLE_CENTRE);
    l->regler_filtre_souris(FiltreSouris::ignore);
    h->ajouter(std::move(l));
  };
  // Without a battle both flags are false and the row takes the ordinary form. The expedition is
  // tested first, so it wins if both are true.
  const bool expedition = jeu && jeu->expedition();
  const bool campagne = jeu && jeu->bataille_campagne();
  if (expedition) {
    etiquette("Expédition");
    auto v = _bouton("Base arrière ⇄", [this] {
      if (jeu) jeu->visiter_base();
    }, {150.0f, HAUT_RANGEE});
    v->regler_nom("Visite");
    v->regler_info_bulle(
        "Passer à la base arrière : le combat est suspendu le temps de la visite, puis on revient");
    btn_visite = h->ajouter(std::move(v));
    auto q = _bouton("Quitter", [this] { demander_quitter(); }, {100.0f, HAUT_RANGEE});
    q->regler_nom("Quitter");
    q->regler_couleur_texte({1.0f, 0.6f, 0.55f, 1.0f});
    btn_quitter = h->ajouter(std::move(q));
  } else if (campagne) {
    etiquette("Bataille de campagne");
    btn_base = h->ajouter(_bouton("Campagne", [this] {
      if (jeu) jeu->retour_base();
    }, {120.0f, HAUT_RANGEE}));
    // `btn_base` is shared with the ordinary battle: same member, same name and same action, only
    // the text and width differ.
    btn_base->regler_nom("BaseArriere");
  } else {
    btn_rejouer = h->ajouter(_bouton("Rejouer", [this] {
      if (jeu) jeu->rejouer();
    }, {108.0f, HAUT_RANGEE}));
    btn_base = h->ajouter(_bouton("Base arrière", [this] {
      if (jeu) jeu->retour_base();
    }, {130.0f, HAUT_RANGEE}));
    btn_base->regler_nom("BaseArriere");
  }
  racine->ajouter(std::move(h));
  // La légende du calque, sous la rangée, alignée à droite, cerclée de noir.
  auto l = std::make_unique<Etiquette>("");
  l->regler_preregle(Preregle::haut_droite, 12.0f);
  // Set after the preset, whose vertical margin of 12 they replace to clear the row of buttons.
  // Top and bottom are equal, so the height comes from the text alone.
  l->regler_decalage(moteur::HAUT, 72.0f);
  l->regler_decalage(moteur::BAS, 72.0f);
  l->regler_alignement(moteur::AlignementTexte::droite);
  l->regler_contour(3);
  l->regler_taille_police(17);
  l->regler_filtre_souris(FiltreSouris::ignore);
  l->cacher();
  lbl_terrain = racine->ajouter(std::move(l));
}

// --- Calque du terrain ---

void Interface::basculer_terrain() {
  if (!jeu || !jeu->champ_vue()) return;
  // The state is read back from the view after the toggle and not kept here, so the button and the
  // legend cannot drift from the layer.
  jeu->champ_vue()->basculer_calque();
  const bool actif = jeu->champ_vue()->calque_actif;
  if (btn_terrain) {
    btn_terrain->regler_texte(actif ? "Terrain ✓" : "Terrain");
    btn_terrain->regler_couleur_texte((actif ? ThemeJeu::M_SUCCES : PALE).vec());
  }
  if (lbl_terrain) lbl_terrain->regler_visible(actif);
  // Comes after the visibility change so that a legend just shown does not keep the text of its
  // last use. When the layer is off, the call returns at once.
  _maj_terrain();
}

// Chooses the legend from the layer's state: no unit to compute for, computation without a result
// yet, or result ready. Does nothing while the layer is off.
void Interface::_maj_terrain() {
  if (!jeu || !jeu->champ_vue() || !jeu->champ_vue()->calque_actif || !lbl_terrain) return;
  std::string t;
  Unite* u = jeu->champ_vue()->unite_calque();
  if (!u) {
    // Starts false for an empty selection, which therefore asks for a ground unit. Two aerial
    // units leave it true and give the drone message; adding one ground unit makes it false again.
    bool tous_aeriens = !jeu->selection().empty();
    for (const Unite* s : unites_de(jeu->selection()))
      if (!s->aerien) tous_aeriens = false;
    t = tous_aeriens ? "Un drone ne se couvre pas" : "Choisissez une unité au sol";
  } else if (jeu->champ_vue()->calque_texte.empty()) {
    t = "calcul…";
  } else {
    t = "vert : à couvert · rouge : à découvert\n" + jeu->champ_vue()->calque_texte;
  }
  // Writes only when the text differs, so repeated calls with the same state leave the label
  // untouched.
  if (lbl_terrain->texte() != t) lbl_terrain->regler_texte(t);
}

// --- Pause et vitesse ---

void Interface::maj_boutons() {
  // Also serves as the guard for calls made before the row is built.
  if (!btn_pause || !jeu) return;
  // The pause state is read from the tree, so the label is right whatever caused the pause.
  const bool pause = arbre() && arbre()->pause();
  btn_pause->regler_texte(pause ? "Reprendre" : "Pause");
  // "Reprendre" is longer than "Pause", hence 124 against 100 for the minimum width.
  btn_pause->regler_taille_min({pause ? 124.0f : 100.0f, HAUT_RANGEE});
  // The speed is truncated to an integer for display: 2.0 gives "x2".
  if (btn_vitesse) btn_vitesse->regler_texte(moteur::formater("x%d", static_cast<int>(jeu->vitesse_jeu())));
}

}  // namespace jeu
