// Écran de la base arrière : le panneau latéral (bâtiment, site, moissonneuse, champ, ressource,
// conseiller) et les ordres qu'il donne. Chaque ordre demande d'abord son refus à Campagne.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

using moteur::Couleur;
using moteur::commence_par;
using moteur::formater;

namespace {
// Gives the display name from the BATIMENTS table, or the key itself when the table has no such
// entry. An unknown key therefore shows up raw on screen instead of throwing as at() would.
std::string nom_bat(const std::string& b) {
  auto it = Campagne::BATIMENTS.find(b);
  return it != Campagne::BATIMENTS.end() ? it->second.nom : b;
}
}  // namespace

// The four selections count as empty only together. A harvester is chosen by number, and 0 is a
// valid one, so its "none" value is any negative number (the code writes -1) while the three
// others use an empty string.
bool BaseArriere::rien_choisi() const {
  return _choisi.empty() && _choix_moiss < 0 && _choix_champ.empty() && _choix_ressource.empty();
}

// --- Mots et couleurs d'état ---

std::string BaseArriere::mot_etat(const std::string& msg) {
  // The exact text must be tested before the prefix "arrêt", which it also begins with; in the
  // other order a stop ordered by the player would read as a plain "Arrêtée". An empty message
  // counts as not built, and a message that matches no test falls through to "Tourne".
  if (msg == "arrêtée par vous") return "Arrêtée par vous";
  if (msg == "à construire" || msg.empty()) return "À construire";
  if (commence_par(msg, "arrêt")) return "Arrêtée";
  if (commence_par(msg, "en veille")) return "En veille";
  if (commence_par(msg, "en attente")) return "En attente";
  if (commence_par(msg, "ralenti") || commence_par(msg, "au ralenti")) return "Ralentie";
  return "Tourne";
}

// Returns the part of a state message that mot_etat does not already say. "en attente : quai
// occupé" gives "quai occupé", since the separator is three bytes long and i + 3 lands just after
// it. A plain "en marche" or "extrait" gives nothing, so that the pill shows the word alone.
std::string BaseArriere::detail_etat(const std::string& msg) {
  // This case comes first because the same message also matches the "en marche" prefix below,
  // which would return an empty detail and hide that the plant runs on its fallback.
  if (commence_par(msg, "en marche (au carburant)")) return "au carburant (plus de pétrole)";
  const auto i = msg.find(" : ");
  if (i != std::string::npos) return msg.substr(i + 3);
  if (commence_par(msg, "en marche") || commence_par(msg, "extrait")) return "";
  return msg;
}

// --- Textes ---

std::string BaseArriere::_recette(const Quantites& recette) {
  // Joins the quantities in the order the recipe holds them: two entries of 3 and 1 become "3 … +
  // 1 …". An empty recipe gives an empty string.
  std::vector<std::string> v;
  for (const auto& [k, q] : recette) v.push_back(Campagne::nombre(q) + " " + Campagne::nom_res_min(k));
  return joindre(v, " + ");
}

// The sign comes from the list an entry belongs to, not from its value: amounts are expected
// positive on both sides, and inputs are written before outputs.
std::string BaseArriere::_flux_txt(const Stock& entrees, const Stock& sorties) {
  std::vector<std::string> v;
  for (const auto& [k, q] : entrees) v.push_back("−" + Campagne::nombre(q) + " " + Campagne::nom_res_min(k));
  for (const auto& [k, q] : sorties) v.push_back("+" + Campagne::nombre(q) + " " + Campagne::nom_res_min(k));
  return joindre(v, ", ");
}

// One line saying what building b brings at level n. Deposits are looked up first, then plants,
// then the buildings known by name; a key that matches none returns an empty string. Rates that
// Campagne gives per second are multiplied by 60 here, whereas cadence_minute is already per
// minute.
std::string BaseArriere::_effet(const std::string& b, int n) const {
  const Campagne& C = *_campagne;
  // Only active deposits are listed here, so one that is not active goes on to the tests below.
  // The stock is read through count() first because at() throws on a resource that has no entry
  // yet.
  for (const auto& [g, res] : C.gisements_actifs())
    if (g == b)
      return formater("Filet : %s %s / min · stock %d / %d", Campagne::nombre(C.filet(b) * 60.0), Campagne::nom_res_min(res),
                      static_cast<int>(C.ressources.count(res) ? C.ressources.at(res) : 0.0),
                      static_cast<int>(C.stock_max(res)));
  auto u = Campagne::USINES.find(b);
  if (u != Campagne::USINES.end()) {
    std::string t = _recette(u->second.entrees) + " → " + _recette(u->second.sorties);
    if (!u->second.secours.empty()) t += " (ou " + _recette(u->second.secours) + " en secours)";
    // An unbuilt plant shows its recipe only; the output per minute is added from level 1 upwards.
    if (n > 0) {
      std::vector<std::string> v;
      for (const auto& [k, q] : C.cadence_minute(b).sorties) v.push_back(Campagne::nombre(q) + " " + Campagne::nom_res_min(k));
      t += " · " + joindre(v, ", ") + " / min à plein";
    }
    return t;
  }
  // max(n, 1) makes an unbuilt warehouse read ×1 and not ×0. The protected share is rounded, not
  // cut: 0.29 * 100 is a hair under 29 in floating point, and a plain cast would print 28.
  if (b == "entrepot")
    return formater("Capacité ×%d (minerai %d, kervo %d…) · %d %% protégé", std::max(n, 1),
                    static_cast<int>(C.stock_max("minerai")), static_cast<int>(C.stock_max("kervo")),
                    static_cast<int>(std::lround(Campagne::PART_PROTEGEE * 100)));
  if (b == "caserne")
    return formater("%d places · population %d · +%s / min%s", C.capacite_hommes(), static_cast<int>(C.hommes),
                    Campagne::nombre(Campagne::CROISSANCE * n * 60.0), C.disette_vue ? " · DISETTE" : "");
  if (b == "atelier") return n > 0 ? "Produire (va en réserve) ou réparer" : "À construire";
  // The gain is proportional to the level: at level 2 the line reads +1.2 / s. The shortage note
  // is appended here and in the barracks line from the same flag, disette_vue.
  if (b == "entrainement")
    return n > 0 ? formater("Expérience au repos +%.1f / s (jusqu'à Aguerri)%s", 0.6 * n,
                            C.disette_vue ? " · arrêté : disette" : "")
                 : "À construire";
  if (b == "recherche") return n > 0 ? formater("Vitesse ×%d", n) : "À construire";
  return "";
}

// --- Remplissage ---

void BaseArriere::_ajuster_panneau_bat() {
  // A hidden panel is left alone. _remplir_panneau_bat therefore shows the panel before it
  // schedules this call, and the branch that hides it returns without scheduling anything.
  if (!_panneau_bat || !defile_bat || !_boite_bat || !_racine_hud || !_panneau_bat->visible()) return;
  const float contenu = _boite_bat->taille_min_combinee().y;
  // Height left under the panel's top edge, less 86 pixels. With a HUD 720 high and a panel at y =
  // 100, max is 534: content of 300 keeps its own height and gets no margin, while content of 600
  // is held to 534 and scrolls.
  const float max = _racine_hud->taille().y - _panneau_bat->position().y - 56 - 30;
  if (auto* marge = defile_bat->trouver_type<moteur::Marge>("MargeBatiment")) {
    // Barre de défilement et petit écart à sa gauche, seulement quand le contenu déborde.
    const float barre = contenu > max ? static_cast<float>(defile_bat->constante_theme("largeur_barre", 8)) + 4.0f : 0.0f;
    // The margin is written on each call, including back to 0, because the same container serves
    // all selections: a long panel followed by a short one would otherwise keep the gap of the
    // scroll bar.
    marge->regler_marges(0, 0, barre, 0);
  }
  // The outer max keeps the height from going negative when the HUD is too short for the panel's
  // position. The panel is resized after the new minimum is set, so that it can shrink as well as
  // grow.
  defile_bat->regler_taille_min({static_cast<float>(larg_txt), std::max(0.0f, std::min(contenu, max))});
  _panneau_bat->reinitialiser_taille();
}

// Header shared by all the panels except the adviser's, whose cross toggles the adviser instead of
// clearing the selection. The title is given larg_txt - 62, which leaves 56 for the cross and 6 to
// spare; a longer title wraps instead of pushing the cross out.
void BaseArriere::_entete(moteur::Controle& boite, const std::string& titre, Couleur couleur, int taille) {
  auto r = std::make_unique<moteur::BoiteH>("Entete");
  auto l = _lbl(titre, taille);
  l->regler_couleur(couleur.vec());
  l->regler_retour_ligne(true);
  l->regler_police(ThemeJeu::titres());
  l->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  l->regler_taille_min({static_cast<float>(larg_txt - 62), 0});
  r->ajouter(std::move(l));
  auto x = _bouton("×", [this] {
    choisir("");
  }, {56, 56});
  x->regler_nom("FermerPanneau");
  r->ajouter(std::move(x));
  boite.ajouter(std::move(r));
}

// Rebuilds the whole side panel from the current selection. The choices are tested in a fixed
// order: harvester, field, resource (only when no building is chosen), adviser or nothing,
// unexplored site, building. Code that changes the selection must clear the choices that come
// earlier in this order, or they will hide the new one.
void BaseArriere::_remplir_panneau_bat() {
  if (!_boite_bat || !_panneau_bat || !_campagne) return;
  _vider(*_boite_bat);
  // These members are plain pointers to widgets owned by the box that has just been emptied. They
  // are reset before anything is built, because the _maj_ methods take a non-null pointer to mean
  // that the widget is on screen. Any new pointer kept to a panel widget needs its reset here too.
  _lbl_etat_bat = nullptr;
  _lbl_chantier_bat = nullptr;
  _niveau_panneau = _vise_panneau = -1;
  pilule_etat = nullptr;
  _btn_action = _btn_usine = _btn_prospecter = nullptr;
  _lbl_moiss = nullptr;
  _boutons_production.clear();
  _boutons_moiss.clear();
  _boutons_reparation.clear();
  _boutons_recherche.clear();
  boutons_conseil.clear();
  _panneau_bat->montrer();
  // The number is checked against the campaign as well: a harvester that no longer exists does not
  // block the panel, and the tests go on to the next kind of selection.
  if (_choix_moiss >= 0 && _campagne->moiss(_choix_moiss)) {
    _panneau_moiss(_choix_moiss);
  } else if (!_choix_champ.empty()) {
    _panneau_champ(_choix_champ);
  } else if (_choisi.empty() && !_choix_ressource.empty()) {
    _panneau_ressource(_choix_ressource);
  } else if (_choisi.empty()) {
    if (!_conseiller_ouvert) {
      _panneau_bat->cacher();
      return;
    }
    // Liste du conseiller.
    auto r = std::make_unique<moteur::BoiteH>("EnteteConseiller");
    auto l = _lbl("Conseiller", 20);
    l->regler_nom("TitreConseiller");
    l->regler_couleur(C_TITRE.vec());
    l->regler_police(ThemeJeu::titres());
    l->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
    r->ajouter(std::move(l));
    auto x = _bouton("×", [this] { basculer_conseiller(); }, {56, 56});
    x->regler_nom("FermerConseiller");
    r->ajouter(std::move(x));
    _boite_bat->ajouter(std::move(r));
    // The argument is the same as in _maj_bouton_conseiller, so the number written on the adviser
    // button agrees with the list opened here. Change both together.
    const auto liste = _campagne->conseils(4);
    if (liste.empty()) _boite_bat->ajouter(_pilule("Tout tourne : rien d'urgent", ThemeJeu::VERT));
    for (const Conseil& c : liste) _bloc_conseil(c, *_boite_bat);
    auto aide = _lbl("Touchez un bâtiment ou une pastille du haut pour le détail.", 13);
    aide->regler_retour_ligne(true);
    aide->regler_taille_min({static_cast<float>(larg_txt), 0});
    aide->regler_couleur(Couleur(0.75f, 0.8f, 0.86f).vec());
    _boite_bat->ajouter(std::move(aide));
  } else if (Campagne::est_site(_choisi) &&
             std::find(_campagne->decouverts.begin(), _campagne->decouverts.end(), _choisi) == _campagne->decouverts.end()) {
    _panneau_site();
  } else {
    _panneau_batiment();
  }
  // The height is adjusted by a deferred call, once this fill is over, because it depends on the
  // combined minimum size of everything just added.
  arbre()->differer([this] { _ajuster_panneau_bat(); }, this);
}

// Shown for a site key that is not yet in decouverts. Once it is there, the same selection leads
// to _panneau_batiment at the next fill.
void BaseArriere::_panneau_site() {
  auto& B = *_boite_bat;
  _entete(B, "Zone inexplorée", C_TITRE);
  auto t = _lbl("Un petit gisement s'y cache peut-être (minerai, pétrole ou terres agricoles ; jamais de terres rares). "
                "La prospection révèle les environs un par un.",
                14);
  t->regler_retour_ligne(true);
  t->regler_taille_min({static_cast<float>(larg_txt), 0});
  B.ajouter(std::move(t));
  auto b = _bouton(formater("Prospecter (%s, %s)", Campagne::cout_txt(Campagne::PROSPECTION_COUT),
                            Campagne::duree_txt(Campagne::PROSPECTION_TEMPS)),
                   [this] {
                     // The refusal is asked again at the click, although it already sets the
                     // button's state below: resources and queues may have changed since the panel
                     // was drawn. An empty string means the order is allowed.
                     const std::string refus = _campagne->refus_prospecter();
                     if (!refus.empty()) {
                       message("Impossible : " + refus, C_REFUS);
                     } else {
                       _campagne->prospecter();
                       message("Prospection lancée", C_SUCCES);
                     }
                     _remplir_panneau_bat();
                   },
                   {static_cast<float>(larg_txt), 60});
  const std::string refus = _campagne->refus_prospecter();
  b->regler_desactive(!refus.empty());
  b->regler_info_bulle(refus);
  _btn_prospecter = B.ajouter(std::move(b));
}

void BaseArriere::_panneau_batiment() {
  Campagne& C = *_campagne;
  auto& B = *_boite_bat;
  // A copy of the key, which the handlers below capture by value so that they act on the building
  // this panel was drawn for, whatever _choisi has become by then.
  const std::string b = _choisi;
  const int n = C.niveau(b);
  _entete(B, nom_bat(b) + (n > 0 ? formater(" · niv. %d", n) : std::string()), C_TITRE);
  // Both levels are kept as the panel was drawn. _maj_chantier_bat compares them with the campaign
  // and rebuilds everything once either has moved, since title, effect, cost and button all depend
  // on them.
  _niveau_panneau = n;
  _vise_panneau = C.niveau_vise(b);
  // Ce qui est en construction : le niveau de l'en-tête est celui d'aujourd'hui, le bouton offre le
  // suivant ; cette ligne dit celui qu'on bâtit.
  {
    auto l = _lbl(texte_chantier(C, b), 14);
    l->regler_nom("ChantierBatiment");
    l->regler_couleur(ThemeJeu::ORANGE.vec());
    l->regler_retour_ligne(true);
    l->regler_taille_min({static_cast<float>(larg_txt), 0});
    // Without any work under way the line is hidden, not left out: _maj_chantier_bat can then show
    // it later through the same pointer, without a rebuild.
    l->regler_visible(!l->texte().empty());
    _lbl_chantier_bat = B.ajouter(std::move(l));
  }
  auto fiche = Campagne::BATIMENTS.find(b);
  const std::string genre = fiche != Campagne::BATIMENTS.end() ? fiche->second.genre : "autre";
  if (genre == "gisement" || genre == "usine") {
    auto p = _pilule("", ThemeJeu::GRIS);
    // The address is taken before the move and stays good after it, since moving a unique_ptr
    // hands over ownership and leaves the object where it is. The pill's first child must be its
    // label; with another kind of widget the cast gives null and _maj_etat_bat does nothing.
    pilule_etat = p.get();
    _lbl_etat_bat = dynamic_cast<moteur::Etiquette*>(p->enfants_controles().front());
    B.ajouter(std::move(p));
    _maj_etat_bat();
  }
  {
    auto e = _lbl(_effet(b, n), 14);
    e->regler_retour_ligne(true);
    e->regler_taille_min({static_cast<float>(larg_txt), 0});
    B.ajouter(std::move(e));
  }
  const Conseil cs = C.conseil(b);
  if (cs.valide) _bloc_conseil(cs, B);
  // The next level is counted from the one aimed at, not from the current one: if niveau_vise
  // gives 3, the button offers 4 even when the building still stands at 2. Past NIVEAU_MAX no
  // button is created and _btn_action stays null, which _maj_boutons_bat accepts.
  const int nv = C.niveau_vise(b) + 1;
  if (nv <= Campagne::NIVEAU_MAX) {
    auto bt = _bouton(nv == 1 ? "Construire" : formater("Améliorer au niveau %d", nv), [this] { action_batiment(); },
                      {static_cast<float>(larg_txt), 60});
    bt->regler_nom("BoutonAction");
    _btn_action = B.ajouter(std::move(bt));
    auto c = _lbl(formater("Coût : %s · %s", Campagne::cout_txt(C.cout_batiment(b, nv)),
                           Campagne::duree_txt(C.temps_batiment(b, nv))),
                  13);
    c->regler_retour_ligne(true);
    c->regler_taille_min({static_cast<float>(larg_txt), 0});
    B.ajouter(std::move(c));
  }
  if (Campagne::USINES.count(b) && n > 0) {
    const bool arretee = std::find(C.arretees.begin(), C.arretees.end(), b) != C.arretees.end();
    auto bt = _bouton(arretee ? "Relancer cette usine" : "Arrêter cette usine", [this, b] {
      // The plant is toggled before the refill, which redraws the button with the opposite caption
      // from the new content of arretees.
      _campagne->basculer_usine(b);
      _remplir_panneau_bat();
    }, {static_cast<float>(larg_txt), 56});
    bt->regler_nom("BoutonUsine");
    _btn_usine = B.ajouter(std::move(bt));
  }
  const float lt = static_cast<float>(larg_txt);
  if (b == "atelier") {
    auto g = std::make_unique<moteur::Grille>("Vehicules");
    g->regler_colonnes(2);
    g->regler_constante_perso("separation_h", 6);
    g->regler_constante_perso("separation_v", 6);
    for (const std::string& type : C.vehicules_faction()) {
      auto it = Campagne::VEHICULES.find(type);
      if (it == Campagne::VEHICULES.end()) continue;
      const FicheVehicule& v = it->second;
      // Two columns with one gap of 6: for a width of 300 each button gets 147, and 147 + 6 + 147
      // fills the row. The three harvester columns below have two gaps, hence (300 - 12) / 3 = 96.
      // A new separation or column count has to be carried into these formulas.
      auto bt = _bouton(v.nom, [this, type] { produire(type); }, {(lt - 6) / 2, 56});
      bt->regler_taille_police(16);
      bt->regler_nom("Produire_" + type);
      bt->regler_info_bulle(formater("%s — %s, équipage %d, %s", v.role, Campagne::cout_txt(C.cout_vehicule(type)), v.equipage,
                                     Campagne::duree_txt(C.temps_vehicule(type))));
      _boutons_production[type] = g->ajouter(std::move(bt));
    }
    B.ajouter(std::move(g));
    auto t = _lbl("Moissonneuses (récolte des champs)", 14);
    t->regler_couleur(C_TITRE.vec());
    B.ajouter(std::move(t));
    auto g2 = std::make_unique<moteur::Grille>("Moissonneuses");
    g2->regler_colonnes(3);
    g2->regler_constante_perso("separation_h", 6);
    for (const std::string& type : Campagne::ORDRE_MOISSONNEUSES) {
      // at() throws on a missing key, so each type in ORDRE_MOISSONNEUSES must have its entry in
      // MOISSONNEUSES. The vehicle list above is more lenient and skips a type without a sheet.
      const FicheMoissonneuse& m = Campagne::MOISSONNEUSES.at(type);
      auto bt = _bouton(formater("%s (%d)", m.nom, C.nb_moiss(type)), [this, type] { produire_moiss(type); },
                        {(lt - 12) / 3, 56});
      bt->regler_nom("Moiss_" + type);
      bt->regler_taille_police(13);
      bt->regler_decoupe_contenu(true);
      bt->regler_info_bulle(formater("%s — %s, %s", m.role, Campagne::cout_txt(C.cout_moiss(type)),
                                     Campagne::duree_txt(C.temps_moiss(type))));
      _boutons_moiss[type] = g2->ajouter(std::move(bt));
    }
    B.ajouter(std::move(g2));
    int epaves = 0;
    for (const FicheUnite& u : C.unites) {
      if (u.etat != "epave") continue;
      // The counter keeps rising after the third wreck, so that the rest can be announced: with 5
      // wrecks there are three repair buttons and then "+ 2 autre(s) épave(s)".
      if (++epaves > 3) continue;
      // The number is copied for the handler because u refers to an element of the campaign's own
      // list, which may change long before the click.
      const int id = u.id;
      auto bt = _bouton("Réparer " + Campagne::nom_unite(u), [this, id] { reparer(id); }, {lt, 56});
      bt->regler_taille_police(15);
      bt->regler_couleur_texte(Couleur(1.0f, 0.75f, 0.55f).vec());
      bt->regler_info_bulle(Campagne::cout_txt(C.cout_reparation(u.type)));
      _boutons_reparation[id] = B.ajouter(std::move(bt));
    }
    if (epaves > 3) B.ajouter(_lbl(formater("+ %d autre(s) épave(s)", epaves - 3), 13));
  }
  if (b == "recherche") {
    for (const auto& [id, r] : Campagne::RECHERCHES) {
      const bool acquise = C.a_techno(id);
      // The capture is written id = id because id is a structured binding, which C++17 does not
      // allow in a plain capture. Acquired research stays listed, with a tick in place of its
      // cost.
      auto bt = _bouton((acquise ? "✔ " : "") + r.nom, [this, id = id] { rechercher(id); }, {lt, 56});
      bt->regler_info_bulle(formater("%s — %s", r.effet, acquise ? std::string("acquise") : Campagne::cout_txt(r.cout)));
      _boutons_recherche[id] = B.ajouter(std::move(bt));
    }
  }
  // Last step on purpose: the action, production, harvester and research buttons were created
  // without their enabled state, and this call sets it from the campaign's refusals.
  _maj_boutons_bat();
}

// Builds the fixed part of the harvester sheet; the changing lines go into _lbl_moiss, filled at
// once by _maj_lbl_moiss. That method reads _choix_moiss and not id, so the two must be equal, as
// they are when _remplir_panneau_bat calls.
void BaseArriere::_panneau_moiss(int id) {
  Campagne& C = *_campagne;
  const Moissonneuse* m = C.moiss(id);
  if (!m) return;
  const FicheMoissonneuse& d = Campagne::MOISSONNEUSES.at(m->type);
  auto it = COULEURS_RES.find(d.matiere);
  _entete(*_boite_bat, C.nom_moiss(*m), it != COULEURS_RES.end() ? it->second : Couleur(1, 1, 1));
  auto role = _lbl(d.role, 14);
  role->regler_retour_ligne(true);
  role->regler_taille_min({static_cast<float>(larg_txt), 0});
  _boite_bat->ajouter(std::move(role));
  auto st = _lbl("", 15);
  st->regler_retour_ligne(true);
  st->regler_taille_min({static_cast<float>(larg_txt), 0});
  _lbl_moiss = _boite_bat->ajouter(std::move(st));
  _maj_lbl_moiss();
  auto g = Campagne::CHAMP_GENRES.find(d.matiere);
  auto aide = _lbl(formater("Touchez un %s pour l'y envoyer.",
                            Campagne::_minuscules(g != Campagne::CHAMP_GENRES.end() ? g->second.nom : std::string("champ"))),
                   14);
  aide->regler_couleur(Couleur(0.7f, 1.0f, 0.75f).vec());
  aide->regler_retour_ligne(true);
  aide->regler_taille_min({static_cast<float>(larg_txt), 0});
  _boite_bat->ajouter(std::move(aide));
}

void BaseArriere::_maj_lbl_moiss() {
  if (!_lbl_moiss || !_campagne) return;
  Campagne& C = *_campagne;
  Moissonneuse* m = C.moiss(_choix_moiss);
  if (!m) return;
  const FicheMoissonneuse& d = Campagne::MOISSONNEUSES.at(m->type);
  // A state outside the four known ones is shown under its raw name. A message beginning with
  // "attente" then replaces the state, because it tells why the machine is not moving.
  std::string act = m->etat == "aller" ? "va au champ"
                    : m->etat == "recolte" ? "récolte"
                    : m->etat == "retour" ? "rapporte sa charge"
                    : m->etat == "decharge" ? "décharge"
                                            : m->etat;
  if (commence_par(m->msg, "attente")) act = m->msg;
  // An empty field key means no field is assigned: the line shows a dash and, further down, the
  // yield is 0 without asking the campaign for a field that does not exist.
  const std::string champ = m->champ.empty() ? "—" : C.champ(m->champ).nom;
  const std::string texte = moteur::majuscule_initiale(act) + "\n" +
                            formater("Charge %d / %d %s", static_cast<int>(m->charge), static_cast<int>(d.capacite),
                                     Campagne::nom_res_min(d.matiere)) +
                            "\n" +
                            formater("Champ : %s%s", champ,
                                     !m->choix.empty() && m->choix == m->champ ? " (choisi par vous)" : "") +
                            "\n" + formater("Quai : %s", nom_bat(C.quai(d.matiere))) + "\n" +
                            formater("Rapporte environ %s / min · %d aller(s)-retour(s)",
                                     Campagne::nombre(m->champ.empty() ? 0.0 : C.rendement(m->type, m->champ) * 60.0),
                                     m->voyages);
  if (_lbl_moiss->texte() != texte) _lbl_moiss->regler_texte(texte);
}

void BaseArriere::_panneau_champ(const std::string& id) {
  Campagne& C = *_campagne;
  const FicheChamp f = C.champ(id);
  // An unknown field leaves the panel without header or text, since the box was emptied before
  // this call.
  if (!f.valide()) return;
  auto it = COULEURS_RES.find(f.matiere);
  _entete(*_boite_bat, f.nom, it != COULEURS_RES.end() ? it->second : Couleur(1, 1, 1));
  const GenreChamp& g = Campagne::CHAMP_GENRES.at(f.matiere);
  int dessus = 0;
  // Each comparison adds 0 or 1. Harvesters are counted by the field they are assigned to, so one
  // on its way back or unloading is included.
  for (const auto& m : C.moissonneuses) dessus += m.champ == id;
  const std::string texte =
      formater("%s · reste %d / %d", g.nom, static_cast<int>(C.champ_stock(id)), static_cast<int>(C.champ_max(id))) + "\n" +
      formater("%s +%s / min", f.matiere == "nourriture" ? "Repousse" : "Se reconstitue", Campagne::nombre(g.regen * 60.0)) +
      "\n" +
      formater("%d moissonneuse(s) dessus · trajet depuis le quai : %d m", dessus,
               static_cast<int>(C.distance_champ(f.matiere, id)));
  auto l = _lbl(texte, 15);
  l->regler_retour_ligne(true);
  l->regler_taille_min({static_cast<float>(larg_txt), 0});
  _boite_bat->ajouter(std::move(l));
  auto mt = Campagne::MOISS_PAR_MATIERE.find(f.matiere);
  const std::string nom_m = mt != Campagne::MOISS_PAR_MATIERE.end() ? Campagne::MOISSONNEUSES.at(mt->second).nom : "moissonneuse";
  auto aide = _lbl(formater("Touchez une %s puis ce champ pour l'y envoyer.", nom_m), 14);
  aide->regler_retour_ligne(true);
  aide->regler_taille_min({static_cast<float>(larg_txt), 0});
  _boite_bat->ajouter(std::move(aide));
}

// Three keys, "hommes", "lingots" and "reputation", have a title and text of their own. Any other
// key is treated as a stocked resource, with its name from NOMS_RES, or the key itself if it is
// not listed there.
void BaseArriere::_panneau_ressource(const std::string& k) {
  Campagne& C = *_campagne;
  std::string titre = k == "hommes" ? "Population" : k == "reputation" ? "Réputation" : k == "lingots" ? "Lingots (test)" : "";
  if (titre.empty()) {
    auto it = Campagne::NOMS_RES.find(k);
    titre = it != Campagne::NOMS_RES.end() ? it->second : k;
  }
  auto it = COULEURS_RES.find(k);
  _entete(*_boite_bat, titre, it != COULEURS_RES.end() ? it->second : Couleur(1, 1, 1), 21);
  std::string t;
  if (k == "hommes") {
    t = formater("%d / %d places (logements de la caserne), %d en expédition.\nCroissance lente, 1 ration par recrue ; "
                 "chaque homme mange 0,18 ration / min.",
                 static_cast<int>(C.hommes), C.capacite_hommes(), C.hommes_engages());
  } else if (k == "lingots") {
    t = formater("%d Lingots DE TEST (maquette, aucun argent réel).", C.lingots_test);
  } else if (k == "reputation") {
    // REP_RECUP is a gain per second, turned here into minutes per point: at 1/300 of a point per
    // second, one point takes 300 s and the text says 5 min.
    t = formater("Réputation auprès des civils : %d / %d.\nChaque civil blessé (−%d) ou tué (−%d) par nos unités la fait "
                 "baisser ; elle remonte d'un point toutes les %d min.\nRecrutement (croissance de la population) ×%s.\n"
                 "Matières confisquées depuis le début : %s.",
                 static_cast<int>(std::lround(C.reputation)), static_cast<int>(Campagne::REPUTATION_MAX),
                 static_cast<int>(Campagne::REP_BLESSE), static_cast<int>(Campagne::REP_TUE),
                 static_cast<int>(std::lround(1.0 / Campagne::REP_RECUP / 60.0)), nombre_court(C.facteur_recrutement()),
                 C.confisque.empty() ? std::string("rien") : Campagne::detail_txt(C.confisque));
  } else {
    std::vector<std::string> fait, utilise;
    for (const auto& [g, res] : C.gisements_actifs())
      if (res == k) fait.push_back(nom_bat(g));
    for (const auto& u : Campagne::ORDRE_USINES) {
      const FicheUsine& f = Campagne::USINES.at(u);
      // Looks for k among the first members of a recipe's pairs. Fallback inputs count as use just
      // like normal ones, and a plant that both makes and consumes k appears in both lists.
      auto contient = [&](const Quantites& q) {
        return std::any_of(q.begin(), q.end(), [&](const auto& p) { return p.first == k; });
      };
      if (contient(f.sorties)) fait.push_back(nom_bat(u));
      if (contient(f.entrees) || contient(f.secours)) utilise.push_back(nom_bat(u));
    }
    auto mt = Campagne::MOISS_PAR_MATIERE.find(k);
    // The iterator mt is tested twice: here to name the harvester among the sources, and below to
    // add the field yield. Resources without a harvester type skip both.
    if (mt != Campagne::MOISS_PAR_MATIERE.end())
      fait.push_back(formater("moissonneuses (%s)", Campagne::MOISSONNEUSES.at(mt->second).nom));
    const double stock = C.ressources.count(k) ? C.ressources.at(k) : 0.0;
    t = formater("Stock %d / %d (dont %d protégés)\nFait par : %s\nUtilisé par : %s", static_cast<int>(stock),
                 static_cast<int>(C.stock_max(k)), static_cast<int>(C.stock_protege(k)),
                 fait.empty() ? (k == "terres_rares" ? std::string("rien à l'arrière : seulement la carte de combat") : "—")
                              : joindre(fait, ", "),
                 utilise.empty() ? std::string("fabrications, réparations, constructions") : joindre(utilise, ", "));
    if (mt != Campagne::MOISS_PAR_MATIERE.end())
      t += formater("\nMoissonneuses : %d %s, environ %s / min récoltés aux champs (livré depuis le début : %d)",
                    C.nb_moiss(mt->second), Campagne::MOISSONNEUSES.at(mt->second).nom,
                    Campagne::nombre(C.recolte_minute(k)),
                    static_cast<int>(C.recolte_livree.count(k) ? C.recolte_livree.at(k) : 0.0));
    auto sc = Campagne::SOURCE_CARTE.find(k);
    if (sc != Campagne::SOURCE_CARTE.end()) t += "\nSur la carte : " + sc->second;
  }
  auto l = _lbl(t, 15);
  l->regler_retour_ligne(true);
  l->regler_taille_min({static_cast<float>(larg_txt), 0});
  _boite_bat->ajouter(std::move(l));
}

// The other three choices are cleared because _remplir_panneau_bat looks at them before the
// resource. _conseiller_ouvert is not touched, but with a resource chosen the adviser button shows
// itself closed.
void BaseArriere::choisir_ressource(const std::string& cle) {
  _choix_ressource = cle;
  _choisi.clear();
  _choix_moiss = -1;
  _choix_champ.clear();
  _cacher_anneaux();
  _remplir_panneau_bat();
  _maj_bouton_conseiller();
}

// --- États et boutons ---

std::string BaseArriere::texte_chantier(const Campagne& C, const std::string& b) {
  std::string t;
  for (std::size_t i = 0; i < C.chantier.size(); ++i) {
    const OrdreChantier& o = C.chantier[i];
    if (o.batiment != b) continue;
    if (t.empty())
      t = i == 0 ? formater("En construction : niveau %d (reste %s)", o.niveau, Campagne::duree_txt(std::max(o.t, 0.0)))
                 : formater("En attente au chantier : niveau %d", o.niveau);
    else
      t += formater(" · puis niveau %d", o.niveau);
  }
  return t;
}

void BaseArriere::_maj_chantier_bat() {
  if (!_lbl_chantier_bat || _choisi.empty() || !_campagne) return;
  // A level gained or a new order makes the whole panel out of date, so it is rebuilt. The return
  // is needed: the fill has replaced the label and already written its text. It also stores the
  // new levels, so the next call does not rebuild again.
  if (_campagne->niveau(_choisi) != _niveau_panneau || _campagne->niveau_vise(_choisi) != _vise_panneau) {
    _remplir_panneau_bat();
    return;
  }
  const std::string t = texte_chantier(*_campagne, _choisi);
  if (_lbl_chantier_bat->texte() != t) _lbl_chantier_bat->regler_texte(t);
  _lbl_chantier_bat->regler_visible(!t.empty());
}

void BaseArriere::_maj_etat_bat() {
  if (!_lbl_etat_bat || !pilule_etat || _choisi.empty() || !_campagne) return;
  const std::string m = _campagne->etat_vu(_choisi).msg;
  const std::string d = detail_etat(m);
  const std::string texte = "● " + mot_etat(m) + (d.empty() ? std::string() : " — " + d);
  // Leaves early when the text is unchanged, which avoids creating a new style and redrawing the
  // pill for nothing.
  if (_lbl_etat_bat->texte() == texte) return;
  const Couleur c = couleur_etat(m);
  _lbl_etat_bat->regler_texte(texte);
  _lbl_etat_bat->regler_couleur(c.eclaircie(0.15f).vec());
  // The background is the state colour at a quarter of its strength, so a channel of 0.8 becomes
  // 0.2, and the full colour is passed beside it. The style is new each time, so its vertical
  // margins have to be set again.
  auto s = _style(Couleur(c.r * 0.25f, c.g * 0.25f, c.b * 0.25f, 0.95f), 10.0f, c);
  s->marge[moteur::HAUT] = 4.0f;
  s->marge[moteur::BAS] = 4.0f;
  pilule_etat->regler_style_perso("panneau", s);
  pilule_etat->redessiner();
}

// Brings buttons already on screen in line with the campaign without rebuilding them. Empty lists
// and null pointers are skipped, so it can be called whatever the panel shows. Only the action
// button has its tooltip replaced by the refusal; the others keep the cost written there at
// creation.
void BaseArriere::_maj_boutons_bat() {
  if (!_campagne) return;
  Campagne& C = *_campagne;
  if (_btn_action && !_choisi.empty()) {
    const std::string r = C.refus_construire(_choisi);
    _btn_action->regler_desactive(!r.empty());
    _btn_action->regler_info_bulle(r);
  }
  for (auto& [type, b] : _boutons_production)
    if (b) b->regler_desactive(!C.refus_produire(type).empty());
  for (auto& [type, b] : _boutons_moiss)
    if (b) {
      b->regler_desactive(!C.refus_moiss(type).empty());
      // The caption is rewritten with the count, in the same format as in _panneau_batiment, so
      // that a newly finished harvester shows without a refill.
      b->regler_texte(formater("%s (%d)", Campagne::MOISSONNEUSES.at(type).nom, C.nb_moiss(type)));
    }
  for (auto& [id, b] : _boutons_recherche)
    if (b) b->regler_desactive(!C.refus_rechercher(id).empty());
}

// --- Ordres ---

void BaseArriere::action_batiment() {
  if (!_campagne || _choisi.empty()) return;
  const std::string r = _campagne->refus_construire(_choisi);
  if (!r.empty()) {
    message("Impossible : " + r, C_REFUS);
    return;
  }
  // The order is given before the refill, so that the panel is redrawn with the new queue, the new
  // target level and its cost.
  _campagne->construire(_choisi);
  message("Chantier lancé : " + nom_bat(_choisi), C_SUCCES);
  _remplir_panneau_bat();
  _maj_batiments();
}

// Needs _campagne to be set. Starting a production changes neither the list of buttons nor their
// captions, so refreshing their state is enough; the same holds for the harvesters and research
// below.
void BaseArriere::produire(const std::string& type) {
  const std::string r = _campagne->refus_produire(type);
  if (!r.empty()) {
    message("Impossible : " + r, C_REFUS);
    return;
  }
  _campagne->produire(type);
  message(Campagne::VEHICULES.at(type).nom + " en production", C_SUCCES);
  _maj_boutons_bat();
}

void BaseArriere::produire_moiss(const std::string& type) {
  const std::string r = _campagne->refus_moiss(type);
  if (!r.empty()) {
    message("Impossible : " + r, C_REFUS);
    return;
  }
  _campagne->produire_moiss(type);
  message(Campagne::MOISSONNEUSES.at(type).nom + " en fabrication", C_SUCCES);
  _maj_boutons_bat();
}

void BaseArriere::rechercher(const std::string& id) {
  const std::string r = _campagne->refus_rechercher(id);
  if (!r.empty()) {
    message("Impossible : " + r, C_REFUS);
    return;
  }
  _campagne->rechercher(id);
  message("Recherche lancée : " + Campagne::RECHERCHES.at(id).nom, C_SUCCES);
  _maj_boutons_bat();
}

void BaseArriere::reparer(int id) {
  // Unlike the other orders, this one reports success as a plain yes or no, so the refusal message
  // is a general one. The panel is rebuilt in both cases, since the list of wrecks may have
  // changed.
  if (_campagne->reparer(id))
    message("Réparation lancée", C_SUCCES);
  else
    message("Réparation impossible (ressources ou file pleine)", C_REFUS);
  _remplir_panneau_bat();
}

void BaseArriere::basculer_vitesse() {
  if (!_campagne) return;
  // Switches between 1 and 2. Any speed below 2 goes to 2, and 2 or more returns to 1.
  _campagne->vitesse = _campagne->vitesse >= 2.0 ? 1.0 : 2.0;
  _maj();
}

// --- Conseiller ---

void BaseArriere::_maj_bouton_conseiller() {
  if (!_btn_conseiller || !_campagne) return;
  const int n = static_cast<int>(_campagne->conseils(4).size());
  // The adviser may be marked open while a selection covers it; the arrow points up only when its
  // list is really what the panel shows.
  const bool ouvert = _conseiller_ouvert && rien_choisi();
  _btn_conseiller->regler_texte(formater("Conseiller (%d) %s", n, ouvert ? "▴" : "▾"));
  _btn_conseiller->regler_couleur_texte((n > 0 ? Couleur(1.0f, 0.82f, 0.5f) : Couleur(0.8f, 0.9f, 0.95f)).vec());
  // The caption's width varies with the number, so the button is resized before _maj_liaison runs.
  _btn_conseiller->reinitialiser_taille();
  _maj_liaison();
}

void BaseArriere::basculer_conseiller() {
  // With something selected, the click brings the adviser forward, even if it was already marked
  // open behind the selection; with nothing selected it opens or closes it. This must be worked
  // out before the clearing below, after which rien_choisi() would be true every time.
  _conseiller_ouvert = rien_choisi() ? !_conseiller_ouvert : true;
  _choisi.clear();
  _choix_moiss = -1;
  _choix_champ.clear();
  _choix_ressource.clear();
  _cacher_anneaux();
  _cle_conseils.clear();
  _remplir_panneau_bat();
  _maj_bouton_conseiller();
}

void BaseArriere::_bloc_conseil(const Conseil& c, moteur::Controle& boite) {
  auto s = _style(Couleur(0.12f, 0.1f, 0.06f, 0.95f), 10.0f, Couleur(1.0f, 0.7f, 0.25f, 0.7f));
  auto p = std::make_unique<moteur::ConteneurPanneau>("BlocConseil");
  p->regler_style_perso("panneau", s);
  p->regler_filtre_souris(moteur::FiltreSouris::passe);
  auto* col = p->creer<moteur::BoiteV>();
  col->regler_separation(4);
  const float l = static_cast<float>(larg_txt - 24);
  auto cause = _lbl(c.cause, 14);
  cause->regler_retour_ligne(true);
  cause->regler_taille_min({l, 0});
  col->ajouter(std::move(cause));
  auto sol = _lbl("→ " + c.solution, 14);
  sol->regler_retour_ligne(true);
  sol->regler_taille_min({l, 0});
  sol->regler_couleur(Couleur(0.7f, 1.0f, 0.75f).vec());
  col->ajouter(std::move(sol));
  if (!c.bouton.empty()) {
    // The advice is captured by value: c refers to a list or a variable local to the method that
    // fills the panel, gone long before the click.
    auto b = _bouton(c.bouton, [this, c] { faire_conseil(c); }, {l, 56});
    b->regler_nom("BoutonConseil");
    b->regler_taille_police(16);
    b->regler_couleur_texte(Couleur(1.0f, 0.85f, 0.5f).vec());
    // Keeps the advice together with its button. These pointers last only until the next fill,
    // which clears the list along with the widgets.
    boutons_conseil.emplace_back(c, col->ajouter(std::move(b)));
  }
  boite.ajouter(std::move(p));
}

// Advice without an action does nothing. An expedition only opens the grid, since the player still
// has choices to make there; the other kinds go to the campaign, which returns its refusal or an
// empty string.
void BaseArriere::faire_conseil(const Conseil& c) {
  if (c.action.vide() || !_campagne) return;
  if (c.action.genre == "expedition") {
    ouvrir_grille();
    return;
  }
  const std::string r = _campagne->executer(c.action);
  if (!r.empty())
    message("Impossible : " + r, C_REFUS);
  else
    message("C'est lancé : " + c.bouton, C_SUCCES);
  // The refill comes after the last use of c, which may belong to the handler of a button that
  // this very refill removes.
  _remplir_panneau_bat();
  _maj_batiments();
}

}  // namespace jeu
