// Écran de la base arrière : rafraîchissement de l'interface (pastilles, rythmes, barre du haut ajustée
// à la largeur, boîte des files, bouton de liaison). Chaque reconstruction coûteuse a sa clé.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;

namespace {
// Keys that _maj treats as stock resources. NOMS_RES.at(k) throws on an unknown key, so an entry
// added here also needs a display name in Campagne::NOMS_RES.
const std::vector<std::string> RESSOURCES_PASTILLES = {"minerai",  "petrole",   "nourriture", "terres_rares",
                                                       "kervo",    "carburant", "explosifs",  "munitions",
                                                       "composants", "rations", "energie"};
bool est_ressource(const std::string& k) {
  return std::find(RESSOURCES_PASTILLES.begin(), RESSOURCES_PASTILLES.end(), k) != RESSOURCES_PASTILLES.end();
}
// Longueur en caractères (UTF-8).
std::size_t car(const std::string& t) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é", two bytes long,
  // counts as one character.
  for (unsigned char c : t) n += (c & 0xC0) != 0x80;
  return n;
}
// Replaces the panel style of a pill. Passing nullopt sets a fully transparent border, which is
// how an earlier red or orange alert is removed.
void bordure(moteur::Controle& c, std::optional<Couleur> couleur) {
  auto s = BaseArriere::_style(Couleur(0.1f, 0.13f, 0.16f, 0.95f), 9.0f, couleur.value_or(Couleur(0, 0, 0, 0)));
  s->marge = {8.0f, 3.0f, 8.0f, 3.0f};
  c.regler_style_perso("panneau", s);
  c.redessiner();
}
}  // namespace

// Facteur de recrutement : deux décimales au plus, point décimal, sans zéros inutiles.
std::string BaseArriere::nombre_court(double v) {
  // The format guarantees a decimal point, and that point stops the zero-stripping loop: "1.50"
  // becomes "1.5", while "100.00" becomes "100." and then "100", keeping its integer zeros.
  std::string t = formater("%.2f", v);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// Turns a per-minute rate into a signed label. Below 0.15 in absolute value the result is empty,
// from 3 upwards it is a whole number, and in between it has one decimal with a comma: 1.26 gives
// "+1,3/min", 7.6 gives "+8/min".
std::string BaseArriere::texte_rythme(double v) {
  const double a = std::abs(v);
  if (a < 0.15) return "";
  std::string n;
  if (a >= 3.0) {
    n = std::to_string(static_cast<long long>(std::lround(a)));
  } else {
    n = formater("%.1f", a);
    std::replace(n.begin(), n.end(), '.', ',');
    // Drops a useless decimal after rounding: 2.04 is formatted as "2.0", becomes "2,0" and ends
    // as "2".
    if (n.size() > 2 && n.compare(n.size() - 2, 2, ",0") == 0) n.resize(n.size() - 2);
  }
  return std::string(v > 0 ? "+" : "−") + n + "/min";
}

// Adds hysteresis so that a rate hovering near the limit does not flicker. A hidden rate must
// reach 0.3 to appear, and a shown one stays until it falls under 0.15. At 0.2 the label therefore
// depends on the previous call, whose answer is kept per key in _rythme_montre.
std::string BaseArriere::texte_rythme_res(const std::string& cle, double v) {
  const bool avant = _rythme_montre[cle];
  const bool montre = std::abs(v) >= (avant ? 0.15 : 0.3);
  _rythme_montre[cle] = montre;
  return montre ? texte_rythme(v) : "";
}

// Decides whether a pill gets the red border, by reading the status messages of the factories
// already built. The match is on the start of the French text, so rewording those messages in
// Campagne without changing these prefixes would silently turn the alert off.
bool BaseArriere::manque_affiche(const std::string& cle) const {
  if (!_campagne) return false;
  if (cle == "rations" && _campagne->disette_vue) return true;
  const std::string pas = "arrêtée : pas " + Campagne::de(cle);
  for (const auto& u : Campagne::ORDRE_USINES) {
    if (_campagne->niveau(u) <= 0) continue;
    const std::string m = _campagne->etat_vu(u).msg;
    if (moteur::commence_par(m, pas)) return true;
    // Lack of energy can slow a factory instead of stopping it, hence a second prefix for this one
    // resource.
    if (cle == "energie" && moteur::commence_par(m, "ralentie : manque d'énergie")) return true;
  }
  return false;
}

// Refreshes the whole interface from the campaign state. It can be called often: cheap texts are
// rewritten on every pass, while the costly parts compare a key or wait for a delay first.
void BaseArriere::_maj() {
  // Runs before the guard because the link button depends on the network and not on a campaign.
  _maj_liaison();
  if (!_campagne || !_racine_hud) return;
  Campagne& C = *_campagne;
  const double t = C.t_affichage();
  // Rates are refreshed every 2 units of display time. The second test covers a clock that jumps
  // back: with a last refresh at 120 and t = 5, waiting for 122 would freeze the rates for a long
  // while.
  const bool rythmes_maintenant = t - _t_rythmes >= 2.0 || t < _t_rythmes;
  if (rythmes_maintenant) _t_rythmes = t;
  const Stock r = C.rythmes();
  for (EntreePastille& e : _lbl_res) {
    if (!e.valeur || !e.pastille) continue;
    const std::string& k = e.cle;
    if (k == "hommes") {
      e.valeur->regler_texte(formater("Population %d/%d", static_cast<int>(C.hommes), C.capacite_hommes() - C.hommes_engages()));
      e.rythme->regler_texte("");
      bordure(*e.pastille, C.disette_vue ? std::optional<Couleur>(ThemeJeu::ROUGE) : std::nullopt);
    } else if (k == "lingots") {
      e.valeur->regler_texte(formater("Lingots %d (test)", C.lingots_test));
      e.rythme->regler_texte("");
    } else if (k == "reputation") {
      e.valeur->regler_texte(formater("Réputation %d", static_cast<int>(std::lround(C.reputation))));
      // Within half a point of the maximum, the recruitment factor is no longer displayed and the
      // second label is emptied.
      e.rythme->regler_texte(C.reputation >= Campagne::REPUTATION_MAX - 0.5
                                 ? std::string()
                                 : "recrutement ×" + nombre_court(C.facteur_recrutement()));
      bordure(*e.pastille, C.reputation < 60 ? std::optional<Couleur>(ThemeJeu::ORANGE) : std::nullopt);
    } else if (est_ressource(k)) {
      // A resource missing from the map counts as a stock of zero.
      const double stock = C.ressources.count(k) ? C.ressources.at(k) : 0.0;
      e.valeur->regler_texte(formater("%s %d", Campagne::NOMS_RES.at(k), static_cast<int>(stock)));
      // The stock figure above follows each call, but the rate, border and tooltip share the
      // slower rhythm. Calling texte_rythme_res here also advances its hysteresis state.
      if (rythmes_maintenant) {
        // The campaign gives rates per second and the label is per minute: 0.1 becomes 6, shown as
        // "+6/min".
        const double v = r.count(k) ? r.at(k) * 60.0 : 0.0;
        const std::string rt = texte_rythme_res(k, v);
        e.rythme->regler_texte(rt);
        bordure(*e.pastille, manque_affiche(k) ? std::optional<Couleur>(ThemeJeu::ROUGE) : std::nullopt);
        e.pastille->regler_info_bulle(formater("%s : %d / %d%s", Campagne::NOMS_RES.at(k), static_cast<int>(stock),
                                               static_cast<int>(C.stock_max(k)),
                                               rt.empty() ? std::string() : ", " + rt + " (moyenne sur 1 min)"));
      }
    }
  }
  if (_btn_vitesse) _btn_vitesse->regler_texte(formater("×%d", static_cast<int>(C.vitesse)));
  // Must follow the loop above, since it measures the texts that have just been written into the
  // pills.
  _ajuster_haut();
  _maj_etat_bat();
  _maj_chantier_bat();
  _maj_chaine();
  if (_panneau_renforts && _panneau_renforts->visible()) _maj_convois();
  _maj_files();
  _maj_batiments();
  _maj_boutons_bat();
  _maj_bouton_conseiller();
  // With nothing selected, the panel shows the advice. It is refilled when the joined causes and
  // button texts differ from those last displayed, which avoids rebuilding its controls on each
  // pass.
  if (rien_choisi() && _conseiller_ouvert) {
    std::string cle;
    for (const Conseil& c : C.conseils(4)) cle += c.cause + c.bouton + "|";
    if (cle != _cle_conseils) {
      _cle_conseils = cle;
      _remplir_panneau_bat();
    }
  }
  if (_btn_grille) {
    int places = 0;
    for (const auto& cat : Campagne::CATEGORIES) places += C.places(cat.id);
    _btn_grille->regler_texte(formater("Corps expéditionnaire (%d/%d)", static_cast<int>(C.ids_grille().size()), places));
  }
  if (_btn_envoyer) {
    // The refusal reason does double duty: it dims the button to 60 % and explains why in the
    // tooltip. An empty reason restores full opacity and clears the tooltip. The button is not
    // disabled here.
    const std::string refus = C.refus_expedition();
    _btn_envoyer->regler_modulation({1, 1, 1, refus.empty() ? 1.0f : 0.6f});
    _btn_envoyer->regler_info_bulle(refus);
  }
  if (_panneau_grille && _panneau_grille->visible()) _maj_texte_grille();
}

// --- Barre du haut ---

float BaseArriere::_largeur_estimee(int t, int rang) const {
  const auto mesure = [this](const std::string& texte, int taille) { return _largeur(texte, taille); };
  // Estimates the width of one row of pills at font size t without touching the controls, so that
  // _ajuster_haut can try several sizes before applying one.
  float somme = 74.0f;
  // Counts the 6-pixel gaps, starting from one. A first row with three pills and the faction badge
  // reaches 1 + 3 + 2 = 6 gaps, or 36 pixels.
  int ecarts = 1;
  for (std::size_t i = 0; i < _lbl_res.size(); ++i) {
    const EntreePastille& e = _lbl_res[i];
    const int r = i < 7 ? 0 : 1;  // sept pastilles sur la première rangée
    if (r != rang || !e.valeur) continue;
    ++ecarts;
    somme += 16 + 10 + mesure("●", 16) + mesure(e.valeur->texte(), t);
    // The rate is measured at t - 3, the size _ajuster_haut gives it; the two offsets must stay
    // equal or the estimate drifts from the display.
    if (e.rythme && !e.rythme->texte().empty()) somme += 5 + mesure(e.rythme->texte(), t - 3);
  }
  if (rang == 0 && _pastille_faction && _campagne) {
    ecarts += 2;
    // The badge is measured at a fixed size of 15, so its share of the row does not shrink when t
    // does.
    somme += 24 + mesure("◆ " + Factions::court(_campagne->faction), 15);
  }
  return somme + 6.0f * ecarts + 4.0f;
}

// Takes the real minimum width of the widest row, unlike _largeur_estimee, and adds the same 26
// pixels that _ajuster_haut subtracts from the available width.
float BaseArriere::largeur_haut() const {
  float m = 0.0f;
  for (const auto& l : _lignes_haut)
    if (l) m = std::max(m, l->taille_min_combinee().x);
  return m + 26.0f;
}

void BaseArriere::_ajuster_haut() {
  if (!_haut || !_racine_hud) return;
  // The key holds text lengths and not the texts. Going from 120 to 121 changes nothing, whereas
  // 99 to 100 adds a character and triggers a new adjustment.
  std::string cle;
  for (const EntreePastille& e : _lbl_res)
    if (e.valeur) cle += std::to_string(car(e.valeur->texte())) + "," + std::to_string(e.rythme ? car(e.rythme->texte()) : 0) + ";";
  if (cle == _cle_haut) return;
  _cle_haut = cle;
  // Space left for the pills: a root 1280 wide leaves 1280 - 16 - 26 = 1238.
  const float dispo = _racine_hud->taille().x - 16 - 26;
  // The smallest size is the fallback when no candidate fits. The loop goes from large to small
  // and keeps the first size at which both rows fit.
  int choisie = 11;
  for (int t : {15, 14, 13, 12, 11}) {
    if (_largeur_estimee(t, 0) <= dispo && _largeur_estimee(t, 1) <= dispo) {
      choisie = t;
      break;
    }
  }
  for (EntreePastille& e : _lbl_res) {
    if (e.valeur) e.valeur->regler_taille_police(choisie);
    if (e.rythme) e.rythme->regler_taille_police(choisie - 3);
  }
  _taille_haut = choisie;
  _haut->regler_taille_min({_racine_hud->taille().x - 16, 0});
  _haut->reinitialiser_taille();
}

// --- Files ---

double BaseArriere::vitesse_atelier() const {
  if (!_campagne) return 1.0;
  // Each level above the first adds half of the base speed: level 1 gives 1.0 and level 3 gives
  // 2.0, before the faction multiplier.
  return (1.0 + 0.5 * (_campagne->niveau("atelier") - 1)) * Factions::val("atelier", _campagne->faction);
}

namespace {
// Looks for a short name, then the full building name, and falls back on the raw key, so an
// unknown building still produces a readable line.
std::string nom_court(const std::string& b) {
  auto it = BaseArriere::NOMS_COURTS.find(b);
  if (it != BaseArriere::NOMS_COURTS.end()) return it->second;
  auto jt = Campagne::BATIMENTS.find(b);
  return jt != Campagne::BATIMENTS.end() ? jt->second.nom : b;
}
std::string nom_batiment(const std::string& b) {
  auto jt = Campagne::BATIMENTS.find(b);
  return jt != Campagne::BATIMENTS.end() ? jt->second.nom : b;
}
}  // namespace

// Builds the one-line summary shown when the journal is folded. It takes the head of each queue,
// and the "(+n)" suffix counts the other kinds of work, not the waiting orders: three building
// orders plus one research give "(+1)".
std::string BaseArriere::resume_files() const {
  if (!_campagne) return "En cours : rien";
  const Campagne& C = *_campagne;
  std::vector<std::string> el;
  if (!C.chantier.empty()) {
    const auto& o = C.chantier.front();
    el.push_back(formater("%s niv. %d · %s", nom_court(o.batiment), o.niveau, Campagne::duree_txt(o.t)));
  }
  if (!C.production.empty()) {
    const auto& o = C.production.front();
    // The remaining work is divided by the workshop speed to get a duration. The 0.001 floor
    // prevents a division by zero.
    el.push_back(formater("%s%s · %s", o.genre == "reparation" ? "réparation " : "", C.nom_type(o.type),
                          Campagne::duree_txt(o.t / std::max(0.001, vitesse_atelier()))));
  }
  if (C.recherche)
    el.push_back("recherche · " + Campagne::duree_txt(C.recherche->t / std::max(1, C.niveau("recherche"))));
  if (C.prospection) el.push_back("prospection · " + Campagne::duree_txt(C.prospection->t));
  if (el.empty()) return "En cours : rien";
  std::string r = "En cours : " + el.front();
  if (el.size() > 1) r += formater(" (+%d)", static_cast<int>(el.size() - 1));
  return r;
}

// Draws the queue box in one of two forms chosen by _journal_ouvert. Folded, it keeps a single
// button and rewrites its text on each call. Unfolded, it rebuilds everything, but only when
// _cle_files changes.
void BaseArriere::_maj_files() {
  if (!_boite_files || !_campagne) return;
  Campagne& C = *_campagne;
  const int n = static_cast<int>(C.abandonnees().size());
  if (!_journal_ouvert) {
    // The unfolded form leaves two children in the box, the button and the content panel, so any
    // count other than one means that the folded button has to be created again.
    if (!_btn_files || _boite_files->nombre_enfants() != 1) {
      _vider(*_boite_files);
      auto b = _bouton("", [this] {
        _journal_ouvert = true;
        // Clearing the key forces the unfolded form to be built at once, even if the queues are
        // the same as the last time it was open.
        _cle_files.clear();
        _maj_files();
      }, {300, 56});
      b->regler_nom("BoutonEnCours");
      b->regler_taille_police(15);
      b->regler_alignement(moteur::AlignementTexte::gauche);
      b->regler_info_bulle("Toucher : détail des files, réserve et journal");
      _btn_files = _boite_files->ajouter(std::move(b));
    }
    // Texte coupé par des points de suspension quand il déborde.
    std::string t = resume_files() + " ▾";
    const float max = 300.0f - 24.0f;
    // Removes one whole character at a time until the text and its ellipsis fit in 276 pixels. The
    // inner loop backs up over continuation bytes, since cutting in the middle of "é" would leave
    // invalid UTF-8.
    if (_largeur(t, 15) > max) {
      while (car(t) > 3 && _largeur(t + "…", 15) > max) {
        std::size_t i = t.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
        t.resize(i);
      }
      t += "…";
    }
    _btn_files->regler_texte(t);
    _btn_files->regler_couleur_texte((n > 0 ? Couleur(1.0f, 0.7f, 0.5f) : Couleur(0.85f, 0.92f, 1.0f)).vec());
    // Replié, le panneau n'est que sa ligne : il ne prend pas à la carte la place du journal fermé.
    if (_panneau_files) _panneau_files->regler_taille({300.0f, _boite_files->taille_min_combinee().y});
    return;
  }
  // Remaining times enter the key truncated to whole numbers, so countdowns cause a rebuild when
  // the displayed unit changes and not on each frame. The value -1 separates "no research" from a
  // research whose time is down to 0.
  std::string cle;
  for (const auto& o : C.chantier) cle += o.batiment + std::to_string(static_cast<int>(o.t)) + ",";
  cle += "|";
  for (const auto& o : C.production) cle += o.type + std::to_string(static_cast<int>(o.t)) + ",";
  cle += formater("|%d|%d|%d|%d|%d", C.recherche ? static_cast<int>(C.recherche->t) : -1,
                  C.prospection ? static_cast<int>(C.prospection->t) : -1, static_cast<int>(C.reserve().size()),
                  static_cast<int>(C.journal.size()), n);
  if (cle == _cle_files) return;
  _cle_files = cle;
  _vider(*_boite_files);
  auto b = _bouton("En cours ▴", [this] {
    _journal_ouvert = false;
    _cle_files.clear();
    // Dropping the pointer makes the folded branch create its button again on the call that
    // follows.
    _btn_files = nullptr;
    _maj_files();
  }, {300, 56});
  b->regler_nom("BoutonEnCours");
  b->regler_taille_police(15);
  b->regler_alignement(moteur::AlignementTexte::gauche);
  _btn_files = _boite_files->ajouter(std::move(b));
  // Wraps the finished column in a dark panel and hands it to the box. It takes ownership, so it
  // has to come after the last use of ligne, which writes into col.
  auto fond = [&](std::unique_ptr<moteur::Controle> c) {
    auto p = std::make_unique<moteur::ConteneurPanneau>();
    p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.86f)));
    p->regler_filtre_souris(moteur::FiltreSouris::ignore);
    p->ajouter(std::move(c));
    _boite_files->ajouter(std::move(p));
  };
  auto col = std::make_unique<moteur::BoiteV>();
  col->regler_separation(3);
  col->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto ligne = [&](const std::string& t, Couleur c = Couleur(0.9f, 0.94f, 0.97f), int taille = 14) {
    auto l = _lbl(t, taille);
    l->regler_couleur(c.vec());
    l->regler_retour_ligne(true);
    l->regler_taille_min({256, 0});
    col->ajouter(std::move(l));
  };
  bool rien = true;
  if (!C.chantier.empty()) {
    const auto& o = C.chantier.front();
    ligne(formater("Chantier : %s niv. %d · %s%s", nom_batiment(o.batiment), o.niveau, Campagne::duree_txt(o.t),
                   C.chantier.size() > 1 ? formater(" (+%d)", static_cast<int>(C.chantier.size() - 1)) : std::string()));
    // The bar shows work done, not work left: with a total of 100 and 30 remaining, it stands at
    // 70 out of 100.
    col->ajouter(_barre(o.total - o.t, o.total, Couleur(0.95f, 0.75f, 0.3f), 256));
    rien = false;
  }
  if (!C.production.empty()) {
    const auto& o = C.production.front();
    ligne(formater("Atelier : %s%s · %s%s", o.genre == "reparation" ? "Réparation " : "", C.nom_type(o.type),
                   Campagne::duree_txt(o.t / std::max(0.001, vitesse_atelier())),
                   C.production.size() > 1 ? formater(" (+%d)", static_cast<int>(C.production.size() - 1)) : std::string()));
    // The bar uses raw work units while the text above is corrected for speed. At speed 2, a total
    // of 100 with 60 left shows a duration of 30 and a bar at 40 out of 100.
    col->ajouter(_barre(o.total - o.t, o.total, Couleur(0.5f, 0.85f, 1.0f), 256));
    rien = false;
  }
  if (C.recherche) {
    auto it = Campagne::RECHERCHES.find(C.recherche->id);
    ligne(formater("Recherche : %s · %s", it != Campagne::RECHERCHES.end() ? it->second.nom : C.recherche->id,
                   Campagne::duree_txt(C.recherche->t / std::max(1, C.niveau("recherche")))));
    col->ajouter(_barre(C.recherche->total - C.recherche->t, C.recherche->total, Couleur(0.7f, 0.6f, 1.0f), 256));
    rien = false;
  }
  if (C.prospection) {
    ligne("Prospection · " + Campagne::duree_txt(C.prospection->t));
    col->ajouter(_barre(C.prospection->total - C.prospection->t, C.prospection->total, Couleur(0.6f, 0.95f, 0.5f), 256));
    rien = false;
  }
  if (rien) ligne("Rien en cours");
  ligne(formater("Réserve : %d véhicule(s) prêt(s)", static_cast<int>(C.reserve().size())));
  if (n > 0)
    ligne(formater("%d unité(s) abandonnée(s) sur la carte : à récupérer par une expédition", n), Couleur(1.0f, 0.7f, 0.5f));
  ligne("Journal", C_TITRE, 15);
  // Shows the last four entries: with ten, the loop starts at index 6. The size test avoids an
  // unsigned subtraction that would wrap around on a shorter journal.
  const std::size_t debut = C.journal.size() > 4 ? C.journal.size() - 4 : 0;
  for (std::size_t i = debut; i < C.journal.size(); ++i) ligne("· " + C.journal[i], Couleur(0.8f, 0.85f, 0.9f), 13);
  fond(std::move(col));
  if (_panneau_files) _panneau_files->regler_taille({300.0f, _boite_files->taille_min_combinee().y});
}

// --- Liaison ---

void BaseArriere::_maj_liaison() {
  if (!_btn_liaison) return;
  // True implies that reseau is not null, which the colour choice below relies on when it calls
  // liaison().
  const bool en_ligne = reseau && reseau->en_ligne();
  std::string texte = reseau ? reseau->texte_liaison() : "";
  if (texte.empty()) texte = "Hors ligne";
  const float larg = _btn_conseiller ? _btn_conseiller->taille_min_combinee().x : 0.0f;
  // The width is part of the key because this button sits to the right of the adviser button: a
  // width of 180 places it at x = 196, and it must move when that width changes.
  const std::string cle = texte + formater("|%d", static_cast<int>(larg));
  if (cle == _cle_liaison) return;
  _cle_liaison = cle;
  _btn_liaison->regler_texte("● " + texte);
  // Vert en ligne, gris hors ligne, orange quand la liaison est coupée ou la session expirée.
  const Couleur c = !en_ligne                  ? Couleur(0.7f, 0.74f, 0.78f)
                    : reseau->liaison() == "ok" ? Couleur(0.62f, 0.9f, 0.68f)
                                                : Couleur(1.0f, 0.75f, 0.45f);
  _btn_liaison->regler_couleur_texte(c.vec());
  _btn_liaison->regler_position({8 + larg + 8, 84});
  _btn_liaison->reinitialiser_taille();
  // Le panneau du compte ouvert suit la liaison.
  if (_panneau_compte && _panneau_compte->visible()) {
    _remplir_compte();
    // Same x as the button, and y = 146, which is 62 pixels below its top edge.
    _panneau_compte->regler_position({8 + larg + 8, 84 + 56 + 6});
  }
}

}  // namespace jeu
