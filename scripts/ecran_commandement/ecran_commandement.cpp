/*
 * Builds the command screen, loads the chosen tab from the server and redraws the content when
 * something it shows has changed. entree_arbre finds the services, builds the controls, listens to
 * Commandement and launches the first load. Tab data is requested in _charger, which ends in _maj;
 * _maj compares a text fingerprint with the last one and rebuilds the list when they differ.
 * traiter drives the periodic reload, the layout after a resize and the redraws held back while
 * the player types. _demarrer and _charger re-read their link after a wait, since the screen may
 * be gone by then.
 */
#include "scripts/ecran_commandement/ecran_commandement.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/affichage.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/composant.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;
using moteur::Json;

EcranCommandement::EcranCommandement() : moteur::Noeud("EcranCommandement") {}

void EcranCommandement::enregistrer(moteur::Arbre& arbre) {
  arbre.enregistrer_ecran(Commandement::ECRAN, [] { return std::make_unique<EcranCommandement>(); });
}

std::string EcranCommandement::nom_res(const std::string& cle) {
  // MARCHANDISES and NOMS_RES are read with the same index, so they must stay in the same order.
  // An unknown key is returned unchanged.
  for (std::size_t i = 0; i < MARCHANDISES.size(); ++i)
    if (cle == MARCHANDISES[i]) return NOMS_RES[i];
  return cle;
}

// --- Textes ---

std::string EcranCommandement::duree(double s) {
  // Written as a negation so that NaN, for which every comparison is false, also becomes 0.
  if (!(s > 0.0)) s = 0.0;
  // Une durée démesurée (ou infinie) venue du serveur ne passe jamais dans un entier : bornée à 10⁹ s.
  s = std::min(s, 1.0e9);
  // Hours and seconds round down, but minutes round up: 3725 s gives 1 h 02, 61 s gives 2 min,
  // 59.9 s gives 59 s, and 3599 s gives 60 min.
  if (s >= 3600.0) {
    const auto h = static_cast<std::int64_t>(std::floor(s / 3600.0));
    const auto m = static_cast<std::int64_t>(std::floor((s - static_cast<double>(h) * 3600.0) / 60.0));
    return formater("%d h %02d", h, m);
  }
  if (s >= 60.0) return formater("%d min", static_cast<std::int64_t>(std::ceil(s / 60.0)));
  return formater("%d s", static_cast<std::int64_t>(std::floor(s)));
}

// Joins everything that decides what the content looks like. A new piece of state that changes the
// display must be added here or in _maj, otherwise the old content stays on screen.
std::string EcranCommandement::empreinte(const std::string& onglet, const std::string& vue, const std::string& filtre,
                                         const std::string& tableau, bool en_ligne, std::uint64_t revision,
                                         const Json* stock_base) {
  std::string e = onglet + "|" + vue + "|" + filtre + "|" + tableau + "|" + (en_ligne ? "true" : "false") + "|" +
                  std::to_string(revision);
  // The base stock counts in the depot view alone, so that a stock that moves does not rebuild the
  // other tabs. Keys are sorted to give equal stocks the same text.
  if (stock_base && onglet == "marche" && vue == "depot") e += "|" + moteur::json_compact_trie(*stock_base);
  return e;
}

std::string EcranCommandement::texte_haut(const std::optional<FicheCarriere>& carriere,
                                          const std::optional<FicheMarche>& marche, std::int64_t credits,
                                          const std::string& onglet, bool en_ligne) {
  // Without a career card there is no name, grade or balance to show, so the title stands alone.
  if (!carriere) return en_ligne ? "Commandement" : "Commandement (hors ligne)";
  const std::string nom = carriere->carriere.empty() ? "sans carrière" : carriere->carriere_nom;
  // Un seul solde, le dernier que le serveur a dit, sur tous les onglets.
  if (credits < 0) credits = carriere->credits;
  std::int64_t reputation = carriere->reputation;
  // On the market tab the market card's reputation wins when it has one; elsewhere the career
  // card's is used.
  if (onglet == "marche" && marche && marche->reputation) reputation = *marche->reputation;
  return formater("Commandement · %s · %s · %d Crédits · réputation %d", nom, carriere->grade_nom, credits, reputation);
}

// --- Démarrage ---

void EcranCommandement::entree_arbre() {
  // Entering the tree again must not build the controls or connect the signal a second time.
  if (_demarre) return;
  _demarre = true;
  moteur::Arbre& a = *arbre();
  _cmd = a.service<Commandement>();
  _reseau = a.service<Reseau>();
  _campagne = a.service<Campagne>();
  // Without these two services the method stops before _interface, so _racine and contenu stay
  // empty; the other methods test for that.
  if (!_cmd || !_reseau) {
    moteur::avertir("commandement : services Commandement ou Reseau introuvables, écran non construit");
    return;
  }
  // Pause and time scale belong to the tree, not to this screen, so a paused or slowed state could
  // otherwise carry over.
  a.regler_pause(false);
  a.regler_echelle_temps(1.0);
  echelle_ui = 1.0f;
  // The interface is laid out for a height of 720: a render height of 1080 gives a scale of 1.5.
  // Without a valid option the scale stays 1.
  if (const auto v = moteur::Arguments::valeur("--rendu"))
    if (const auto t = moteur::taille_rendu_option(*v, moteur::TAILLE_RENDU_MAX, false); t && t->y > 0)
      echelle_ui = static_cast<float>(t->y) / 720.0f;
  onglet = _cmd->dernier_onglet;
  // The remembered tab comes from the service; a key missing from ONGLETS falls back to the
  // starting tab.
  if (std::find(ONGLETS.begin(), ONGLETS.end(), onglet) == ONGLETS.end()) onglet = Commandement::ONGLET_DEPART;
  // The controls must exist before the signal is connected and the layout computed, since both
  // work on them.
  _interface();
  _cmd->change.connecter(this, [this] { _maj(); });
  _mise_en_page();
  // Le robot d'essai, s'il tourne, se tient directement sous la racine.
  for (const auto& n : a.racine().enfants())
    if (n && n->nom() == "RobotEssai")
      if (auto* robot = dynamic_cast<RobotBataille*>(n.get())) robot->commandement_ouvert(*this);
  // The service runs the coroutine, which receives a link to the screen and not a guarantee that
  // it still exists.
  _cmd->lancer(_demarrer(this));
}

// Offline, draws the screen once and says so; online, checks the service if needed and then loads
// the tab. Both paths end by setting pret, which traiter waits for before it counts towards a
// reload.
moteur::Tache<> EcranCommandement::_demarrer(moteur::Lien<EcranCommandement> e) {
  EcranCommandement* s = e.get();
  if (!s || !s->_cmd) co_return;
  if (!s->_en_ligne()) {
    s->_maj();
    s->message(MESSAGE_HORS_LIGNE, ThemeJeu::ORANGE);
    s->pret = true;
    co_return;
  }
  moteur::Lien<Commandement> lc = s->_cmd;
  if (!s->_cmd->disponible) {
    (void)co_await s->_cmd->verifier();
    // The wait may have outlived the screen or the service, so both links are tested again before
    // going on.
    s = e.get();
    if (!s || !lc) co_return;
  }
  co_await _charger(e);
  if (EcranCommandement* fin = e.get()) fin->pret = true;
}

void EcranCommandement::_interface() {
  // The root is enlarged by echelle_ui, so its size is divided by it: a 1920 × 1080 view at 1.5 is
  // laid out as 1280 × 720.
  const glm::vec2 taille = moteur::Controle::taille_vue_courante() / echelle_ui;
  auto couche = std::make_unique<moteur::CoucheUi>(10, "CoucheCommandement");
  moteur::CoucheUi* C = ajouter(std::move(couche));

  // Le fond plein, qui laisse passer le pointeur.
  {
    auto fond = std::make_unique<moteur::RectCouleur>(ThemeJeu::FOND.vec(), "FondCommandement");
    fond->regler_filtre_souris(moteur::FiltreSouris::ignore);
    _fond = C->ajouter(std::move(fond));
  }
  auto theme = ThemeJeu::theme_interface(17, 0.95f);
  theme->regler_style("ConteneurPanneau", "panneau", _style(ThemeJeu::FOND.avec_alpha(0.92f), 10, ThemeJeu::BORD_PANNEAU));
  theme->regler_style("Panneau", "panneau", _style(ThemeJeu::FOND.avec_alpha(0.92f), 10, ThemeJeu::BORD_PANNEAU));
  theme->regler_taille_police("Bouton", "taille_police", 17);
  auto racine = std::make_unique<moteur::Controle>("Racine");
  racine->regler_theme(theme);
  racine->regler_echelle({echelle_ui, echelle_ui});
  racine->regler_position({0, 0});
  racine->regler_taille(taille);
  racine->regler_filtre_souris(moteur::FiltreSouris::ignore);
  moteur::Controle* R = C->ajouter(std::move(racine));
  _racine = R;

  {
    auto h = _etiquette("Commandement", 20, ThemeJeu::TEXTE);
    h->regler_nom("LigneHaut");
    ThemeJeu::titre_label(*h, 22, ThemeJeu::TEXTE);
    ligne_haut = R->ajouter(std::move(h));
  }
  {
    auto bande = std::make_unique<moteur::BoiteH>("Onglets");
    bande->regler_separation(8);
    _bande = R->ajouter(std::move(bande));
    _bouton(*_bande, "◀ Retour", [this] { revenir(); }, {0.0f, static_cast<float>(TACTILE)}, "BoutonRetour");
    for (std::size_t i = 0; i < ONGLETS.size(); ++i) {
      // A copy of the key for the lambda, which is called long after this loop has ended.
      const std::string cle = ONGLETS[i];
      moteur::Bouton* b = _bouton(
          *_bande, NOMS_ONGLETS[i],
          [this, cle] {
            if (_cmd) _cmd->lancer(ouvrir(cle));
          },
          {0.0f, static_cast<float>(TACTILE)}, "Onglet_" + cle);
      boutons_onglets[cle] = b;
    }
  }
  {
    auto d = std::make_unique<moteur::Defilement>("Defile");
    d->regler_horizontal(false);
    d->regler_vertical(true);
    auto liste = std::make_unique<moteur::BoiteV>("Contenu");
    liste->regler_separation(10);
    // La poignée de défilement se dessine sous le contenu, au bord droit : le contenu lui laisse sa place.
    auto marge = std::make_unique<moteur::Marge>("MargeContenu");
    marge->regler_marges(0.0f, 0.0f, 14.0f, 0.0f);
    // ajouter returns the address of the list it now owns; it is kept here, before marge itself is
    // handed to the scroll area.
    contenu = marge->ajouter(std::move(liste));
    d->ajouter(std::move(marge));
    defile = R->ajouter(std::move(d));
  }
  {
    auto m = _etiquette("", 16, ThemeJeu::DOUX);
    m->regler_nom("Message");
    ligne_message = R->ajouter(std::move(m));
  }
}

// Stacks the title, the tab strip and the scroll area from top to bottom, each starting where the
// previous one ends. It can be called again at any time, and does so for each change of view size
// seen by traiter.
void EcranCommandement::_mise_en_page() {
  moteur::Controle* R = _racine.get();
  if (!R) return;
  // Remembered so that traiter can tell when the view has changed size.
  _vue = moteur::Controle::taille_vue_courante();
  const glm::vec2 T = _vue / echelle_ui;
  R->regler_taille(T);
  if (moteur::RectCouleur* f = _fond.get()) {
    f->regler_position({0, 0});
    // The background sits outside the scaled root, so it takes the view size undivided.
    f->regler_taille(_vue);
  }
  // Leaves 12 units on each side, stops at LARGEUR_MAX and never goes under 200; x then centres
  // the column.
  const float l = std::max(200.0f, std::min(T.x - 24.0f, LARGEUR_MAX));
  const float x = (T.x - l) / 2.0f;
  float y = 10.0f;
  if (moteur::Etiquette* h = ligne_haut.get()) {
    // The size is reset before the height is read, otherwise the height set by an earlier layout
    // could be measured.
    h->reinitialiser_taille();
    h->regler_position({x, y});
    h->regler_taille({l, h->taille().y});
    y += h->taille().y + 6.0f;
  }
  if (moteur::BoiteH* b = _bande.get()) {
    b->reinitialiser_taille();
    b->regler_position({x, y});
    b->regler_taille({l, b->taille().y});
    y += b->taille().y + 8.0f;
  }
  if (moteur::Defilement* d = defile.get()) {
    d->regler_position({x, y});
    // Keeps the last 40 units free for the message line, which starts 32 units above the bottom
    // and is 24 high.
    d->regler_taille({l, std::max(40.0f, T.y - 40.0f - y)});
  }
  if (moteur::Etiquette* m = ligne_message.get()) {
    m->regler_position({x, T.y - 32.0f});
    m->regler_taille({l, 24.0f});
  }
}

void EcranCommandement::traiter(double delta) {
  if (_racine && moteur::Controle::taille_vue_courante() != _vue) _mise_en_page();
  // Nothing signals the end of typing or of a press, so a redraw held back by _maj is tried again
  // here at each frame.
  if (_maj_retenue && !_saisie_dans_contenu() && !(contenu.get() && moteur::bouton_tenu_sous(*contenu.get()))) _maj();
  // La relecture périodique : seulement prêt, pas occupé, en ligne ; ouvrir un onglet remet le compte à 0.
  if (!pret || occupe || !_en_ligne()) return;
  _t += delta;
  if (_t >= DELAI) {
    // Reset before the load is launched, so a failed load also waits a full DELAI before the next
    // try.
    _t = 0.0;
    if (_cmd) _cmd->lancer(charger());
  }
}

bool EcranCommandement::_en_ligne() const { return _reseau && _reseau->en_ligne(); }

// --- Opérations ---

moteur::Tache<> EcranCommandement::charger() { return _charger(this); }

// Loads the data of the current tab, then redraws. It does nothing offline, and a failed answer
// still ends in _maj so that the reason can appear.
moteur::Tache<> EcranCommandement::_charger(moteur::Lien<EcranCommandement> e) {
  EcranCommandement* s = e.get();
  if (!s || !s->_cmd || !s->_en_ligne()) co_return;
  Commandement* c = s->_cmd.get();
  moteur::Lien<Commandement> lc = c;
  s->occupe = true;
  // A copy, because the player may open another tab while the answer is on its way.
  const std::string o = s->onglet;
  ReponseServeur r;
  if (o == "carriere") {
    r = co_await c->charger_carriere();
  } else if (o == "marche") {
    r = co_await c->charger_marche(s->filtre);
    // The title line needs the career card, which the market request is not relied on to bring. It
    // is fetched when absent, and its answer is ignored.
    if (lc && !lc->fiche_carriere) (void)co_await lc->charger_carriere();
  } else if (o == "progression") {
    r = co_await c->charger_progression();
  } else if (o == "scores") {
    r = co_await c->charger_scores();
  } else {
    r = co_await c->charger_menaces();
  }
  s = e.get();
  // If the screen is gone there is nothing left to update, not even occupe.
  if (!s) co_return;
  s->occupe = false;
  // The reason is kept when the answer has its reseau flag set, and cleared otherwise. An answer
  // for a tab the player has left must not mark the new one as unavailable.
  if (s->onglet == o) s->_indisponible = r.reseau ? r.message : std::string();
  if (!r.ok) s->message(formater("Serveur : %s", r.message), ThemeJeu::ORANGE);
  s->_maj();
}

// Switches tab at once with the data already held, then asks the server for fresh data. An unknown
// key changes nothing.
moteur::Tache<> EcranCommandement::ouvrir(std::string o) {
  if (std::find(ONGLETS.begin(), ONGLETS.end(), o) == ONGLETS.end()) co_return;
  onglet = o;
  if (_cmd) _cmd->dernier_onglet = o;
  _indisponible.clear();
  // An empty fingerprint matches no real one, so the next _maj that is not held back rebuilds the
  // content.
  _empreinte.clear();
  _t = 0.0;
  _haut_de_page = true;
  _maj();
  co_await _charger(this);
}

// Changes the market view without a server request: the new view is drawn from the cards already
// loaded.
void EcranCommandement::ouvrir_vue(const std::string& v) {
  vue_marche = v;
  _empreinte.clear();
  _haut_de_page = true;
  _maj();
}

void EcranCommandement::revenir() {
  // Goes back to the screen named by the service, or to the default one when the service or the
  // name is missing.
  const std::string vers = _cmd && !_cmd->retour.empty() ? _cmd->retour : std::string(Commandement::RETOUR_DEFAUT);
  if (moteur::Arbre* a = arbre()) a->changer_ecran(vers);
}

void EcranCommandement::message(const std::string& t, Couleur couleur) {
  if (moteur::Etiquette* m = ligne_message.get()) {
    m->regler_texte(t);
    m->regler_couleur(couleur.vec());
  }
  // An empty text clears the line without leaving an entry in the journal.
  if (!t.empty()) moteur::journal("commandement : " + moteur::texte_console(t));
}

ReponseServeur EcranCommandement::_resultat(const ReponseServeur& r, const std::string& texte) {
  derniere_reponse = r;
  if (r.ok)
    message(texte, ThemeJeu::VERT);
  else
    message("Refusé : " + r.message, ThemeJeu::ORANGE);
  return r;
}

// Common end of a tab's action: says the outcome, then reloads the tab even after a refusal, since
// the data shown may be out of date.
moteur::Tache<ReponseServeur> EcranCommandement::_action(ReponseServeur r, std::string texte) {
  moteur::Lien<EcranCommandement> e = this;
  _resultat(r, texte);
  _empreinte.clear();
  co_await _charger(e);
  // Returns the action's own answer, not that of the reload. r lives in the coroutine, so this
  // line does not need the screen.
  co_return r;
}

Json EcranCommandement::etat_robot() const {
  return Json{{"onglet", onglet},
              {"vue", vue_marche},
              {"enfants", contenu ? static_cast<std::int64_t>(contenu->nombre_enfants()) : 0},
              {"empreinte", static_cast<std::int64_t>(_empreinte.size())}};
}

// --- Rafraîchissement ---

void EcranCommandement::_maj() {
  moteur::BoiteV* liste = contenu.get();
  if (!liste) return;
  // Tab colours and the title are updated even when the content is held back, because they destroy
  // no control.
  for (auto& [cle, b] : boutons_onglets)
    if (moteur::Bouton* x = b.get()) x->regler_couleur_texte((cle == onglet ? ThemeJeu::OR : ThemeJeu::TEXTE).vec());
  _maj_haut();
  // Le joueur tape dans un champ du contenu (texte ou nombre), ou tient un bouton du contenu enfoncé : rien
  // n'est refait, l'empreinte reste ; dès que la saisie finit (Entrée, Échap, un appui ailleurs) ou que le
  // bouton est relâché (son geste a agi sur lui), l'image suivante refait ce qui a changé.
  if (_saisie_dans_contenu() || moteur::bouton_tenu_sous(*liste)) {
    // Rebuilding now would destroy the field or button in use; the flag asks traiter to try again.
    _maj_retenue = true;
    return;
  }
  _maj_retenue = false;
  const bool en_ligne = _en_ligne();
  Json stock = Json::object();
  if (_campagne)
    for (const auto& [res, q] : _campagne->ressources) stock[res] = q;
  // The reason for unavailability is added to the fingerprint, so that a failure or a recovery
  // redraws the tab even if its revision has not moved.
  const std::string e =
      empreinte(onglet, vue_marche, filtre, tableau, en_ligne, _cmd ? _cmd->revision(onglet) : 0, &stock) + "|" + _indisponible;
  if (e == _empreinte) return;
  _empreinte = e;
  moteur::Defilement* d = defile.get();
  // Read before the children are removed, since an empty list has no position to keep.
  const float position = d ? d->defilement_v() : 0.0f;
  liste->retirer_tous_enfants();
  // Being offline comes before the choice of tab: the same card replaces the content of all of
  // them.
  if (!en_ligne) {
    moteur::BoiteV* carte = _carte();
    _lbl(*carte, "Hors ligne", 20, ThemeJeu::ORANGE);
    _lbl(*carte, TEXTE_CARTE_HORS_LIGNE, 16, ThemeJeu::DOUX, std::min(LARGEUR_MAX, 900.0f));
  } else if (onglet == "carriere") {
    _vue_carriere();
  } else if (onglet == "marche") {
    _vue_marche();
  } else if (onglet == "progression") {
    _vue_progression();
  } else if (onglet == "scores") {
    _vue_scores();
  } else {
    _vue_menaces();
  }
  const float vers = _haut_de_page ? 0.0f : position;
  // The return to the top serves once; later redraws of the same tab keep the player's position.
  _haut_de_page = false;
  _restaurer_defilement(vers);
}

bool EcranCommandement::_saisie_dans_contenu() const {
  const moteur::BoiteV* liste = contenu.get();
  moteur::Arbre* a = arbre();
  if (!liste || !a) return false;
  const moteur::Controle* f = moteur::GestionnaireUi::de(*a).focus();
  // Without focus both casts give null, so the answer is false. A focused field outside the
  // content does not hold back the redraw.
  const bool saisie = dynamic_cast<const moteur::ChampTexte*>(f) || dynamic_cast<const moteur::Compteur*>(f);
  return f && saisie && liste->est_ancetre_de(f);
}

void EcranCommandement::_restaurer_defilement(float v) {
  moteur::Defilement* d = defile.get();
  if (!d) return;
  // Starts from the top in all cases; a position above 0 is restored later, when the content has
  // been measured.
  d->regler_defilement_v(0.0f);
  if (v <= 0.0f || !arbre()) return;
  // À l'image suivante, le nouveau contenu a sa taille : la position lue avant peut revenir.
  arbre()->differer(
      [l = moteur::Lien<moteur::Defilement>(d), v] {
        if (moteur::Defilement* x = l.get()) x->regler_defilement_v(v);
      },
      this);
}

void EcranCommandement::_maj_haut() {
  moteur::Etiquette* h = ligne_haut.get();
  if (!h || !_cmd) return;
  h->regler_texte(texte_haut(_cmd->fiche_carriere, _cmd->fiche_marche, _cmd->credits, onglet, _en_ligne()));
}

// --- Constructeurs ---

std::unique_ptr<moteur::Etiquette> EcranCommandement::_etiquette(const std::string& t, int taille, Couleur couleur,
                                                                 float largeur) {
  // Les lignes des onglets portent des textes du serveur (vendeurs, sites, frappes…) : la règle des textes
  // du serveur à l'écran, bornée.
  auto e = std::make_unique<moteur::Etiquette>(moteur::texte_ecran(t, TEXTE_MAX));
  e->regler_taille_police(taille);
  e->regler_couleur(couleur.vec());
  e->regler_filtre_souris(moteur::FiltreSouris::ignore);
  // A width turns on line wrapping; with 0 the text keeps its natural width on one line.
  if (largeur > 0.0f) {
    e->regler_retour_ligne(true);
    e->regler_taille_min({largeur, 0.0f});
  }
  return e;
}

moteur::Etiquette* EcranCommandement::_lbl(moteur::Controle& parent, const std::string& t, int taille, Couleur couleur,
                                           float largeur) {
  return parent.ajouter(_etiquette(t, taille, couleur, largeur));
}

moteur::Bouton* EcranCommandement::_bouton(moteur::Controle& parent, const std::string& t, std::function<void()> rappel,
                                           glm::vec2 taille, const std::string& nom) {
  auto b = std::make_unique<moteur::Bouton>(t);
  if (!nom.empty()) b->regler_nom(nom);
  b->regler_taille_min(taille);
  // Buttons take no focus, so _saisie_dans_contenu has just the input fields to look for.
  b->regler_mode_focus(moteur::ModeFocus::aucun);
  if (rappel) b->presse.connecter(b.get(), std::move(rappel));
  return parent.ajouter(std::move(b));
}

moteur::StylePartage EcranCommandement::_style(Couleur couleur, int rayon, Couleur bord) {
  // The requested radius is capped by ThemeJeu::COIN, so a larger value has no effect.
  auto s = ThemeJeu::style(couleur, bord, std::min(rayon, ThemeJeu::COIN));
  s->regler_marge(moteur::GAUCHE, 12.0f);
  s->regler_marge(moteur::DROITE, 12.0f);
  return s;
}

// Adds a framed panel to the parent, or to the content by default, and returns the inner list to
// which lines are added. Returns null when there is neither parent nor content.
moteur::BoiteV* EcranCommandement::_carte(Couleur couleur, moteur::Controle* parent) {
  moteur::Controle* p = parent ? parent : contenu.get();
  if (!p) return nullptr;
  auto panneau = std::make_unique<moteur::ConteneurPanneau>("Carte");
  panneau->regler_style_perso("panneau", _style(couleur, 12, Couleur(0.3f, 0.42f, 0.5f, 0.5f)));
  auto* liste = panneau->creer<moteur::BoiteV>("Lignes");
  liste->regler_separation(6);
  p->ajouter(std::move(panneau));
  return liste;
}

void EcranCommandement::_attente(moteur::BoiteV& liste) {
  // No recorded reason means that the data is still expected; otherwise a card gives the reason
  // and a button to try again.
  if (_indisponible.empty()) {
    _lbl(liste, "Chargement…", 16, ThemeJeu::DOUX);
    return;
  }
  moteur::BoiteV* carte = _carte(ThemeJeu::FOND_BOUTON.avec_alpha(0.95f), &liste);
  if (!carte) return;
  _lbl(*carte, formater("Onglet indisponible : %s. Les données reviennent avec le serveur.", _indisponible), 16,
       ThemeJeu::ORANGE, std::min(LARGEUR_MAX, 900.0f));
  _bouton(*carte, "Recharger", [this] {
    // While a load is running the press is ignored, so that repeated presses do not pile up
    // requests.
    if (_cmd && !occupe) _cmd->lancer(charger());
  }, {0.0f, static_cast<float>(TACTILE)}, "BoutonRecharger")->regler_drapeaux_h(moteur::TAILLE_DEBUT);
}

moteur::BoiteH* EcranCommandement::_ligne(moteur::Controle& parent) {
  auto l = std::make_unique<moteur::BoiteH>("Rangee");
  l->regler_separation(10);
  return parent.ajouter(std::move(l));
}

}  // namespace jeu
