// Écran de la base arrière : départ de l'expédition, partie rapide et bilan de la dernière expédition.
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
using moteur::formater;

// Starts the expedition and leaves the screen only if the campaign accepts it. The reason is asked
// for first so that it can be shown; envoyer_expedition may still fail afterwards, in which case
// the reason is requested again.
void BaseArriere::envoyer() {
  if (!_campagne) return;
  const std::string refus = _campagne->refus_expedition();
  if (!refus.empty()) {
    message("Départ impossible : " + refus, C_REFUS);
    return;
  }
  if (!_campagne->envoyer_expedition()) {
    message("Départ impossible : " + _campagne->refus_expedition(), C_REFUS);
    return;
  }
  message("Le corps expéditionnaire part vers le théâtre…", C_SUCCES);
  arbre()->changer_ecran("principal");
}

// Unlike envoyer, this checks no expedition condition. The mode and the map size are written and
// saved before the screen changes, so the saved campaign already holds them when the next screen
// opens.
void BaseArriere::partie_rapide(bool grande) {
  if (!_campagne) return;
  _campagne->mode = "rapide";
  _campagne->grande_carte = grande;
  _campagne->sauvegarder();
  arbre()->changer_ecran("principal");
}

// Gain d'expérience : « + » quand il est positif ou nul, coupé vers zéro.
std::string BaseArriere::gain_xp_txt(double avant, double apres) {
  const double g = apres - avant;
  // The gain is cut after the subtraction while both totals are cut separately, so they may differ
  // by one: 10.6 to 12.4 shows "10 → 12 (+1)". A loss gets its minus sign from the number itself.
  const long long coupe = static_cast<long long>(std::trunc(g));
  return formater("%d → %d (%s%d)", static_cast<long long>(avant), static_cast<long long>(apres), g >= 0 ? "+" : "", coupe);
}

// Builds the empty, hidden panel once. montrer_bilan refills its box at each display, which is why
// the box is kept apart from the panel.
void BaseArriere::_bilan_panneau() {
  if (!_racine_hud) return;
  auto p = std::make_unique<moteur::ConteneurPanneau>("PanneauBilan");
  p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.95f), 10.0f, Couleur(0.6f, 0.6f, 0.45f)));
  p->cacher();
  auto* b = p->creer<moteur::BoiteV>("BoiteBilan");
  b->regler_separation(8);
  boite_bilan = b;
  _panneau_bilan = _racine_hud->ajouter(std::move(p));
}

// Rebuilds the whole report from dernier_bilan, so showing it twice does not stack up rows. It
// does nothing until the panel and the campaign both exist.
void BaseArriere::montrer_bilan() {
  if (!_panneau_bilan || !boite_bilan || !_campagne) return;
  const Bilan& B = _campagne->dernier_bilan;
  _vider(*boite_bilan);
  auto& col = *boite_bilan;
  // An unknown result keeps this neutral word and the white colour.
  std::string mot = "Retour";
  Couleur c(1, 1, 1);
  if (B.resultat == "victoire") mot = "Victoire", c = Couleur(0.6f, 1.0f, 0.65f);
  else if (B.resultat == "defaite") mot = "Défaite", c = Couleur(1.0f, 0.5f, 0.4f);
  else if (B.resultat == "retrait") mot = "Retrait", c = Couleur(1.0f, 0.8f, 0.45f);
  auto titre = _lbl("Retour de l'expédition : " + mot, 30);
  titre->regler_police(ThemeJeu::titres());
  titre->regler_couleur(c.vec());
  col.ajouter(std::move(titre));
  auto ligne = [&](const std::string& t, int taille, Couleur couleur = Couleur(0.9f, 0.94f, 0.97f)) {
    auto l = _lbl(t, taille);
    l->regler_couleur(couleur.vec());
    l->regler_retour_ligne(true);
    // The minimum width gives the wrapped text a line length to work with.
    l->regler_taille_min({900, 0});
    col.ajouter(std::move(l));
  };
  ligne(B.raison, 16);
  ligne(formater("Matières premières rapportées par la MSR : +%d (%s) · fournitures envoyées : %d · rations envoyées : %d · "
                 "renforts reçus : %d",
                 static_cast<int>(B.rapporte), Campagne::detail_txt(B.rapporte_detail), static_cast<int>(B.fournitures),
                 static_cast<int>(B.rations), B.renforts),
        16);
  ligne(formater("Pertes : %d unité(s), %d hommes", B.pertes, B.hommes_perdus), 16);
  // Present only when a slot was lost. A category unknown to the campaign is shown by its raw id,
  // and a missing recovery time counts as 0.
  if (!B.emplacement_perdu.empty()) {
    const FicheCategorie* cat = Campagne::categorie(B.emplacement_perdu);
    ligne(formater("Défaite : un emplacement « %s » est perdu ; il revient dans %s (ou tout de suite avec la Doctrine de "
                   "reconstitution, option de confort)",
                   cat ? cat->nom : B.emplacement_perdu, Campagne::duree_txt(B.recup.value_or(0.0))),
          15, C_REFUS);
  }
  auto g = std::make_unique<moteur::Grille>("TableBilan");
  // Cells fill the table in the order they are added, so every unit must add exactly four or the
  // following rows shift.
  g->regler_colonnes(4);
  g->regler_constante_perso("separation_h", 24);
  g->regler_constante_perso("separation_v", 4);
  const Couleur terne(0.6f, 0.66f, 0.72f);
  for (const char* h : {"Unité", "État", "Expérience", "Niveau"}) {
    auto l = _lbl(h, 14);
    l->regler_couleur(terne.vec());
    g->ajouter(std::move(l));
  }
  for (const LigneBilan& u : B.unites) {
    g->ajouter(_lbl(u.nom, 15));
    auto e = _lbl(u.etat, 15);
    e->regler_couleur((u.etat == "rentrée" ? Couleur(0.6f, 1.0f, 0.65f) : C_REFUS).vec());
    g->ajouter(std::move(e));
    g->ajouter(_lbl(gain_xp_txt(u.xp_avant, u.xp_apres), 15));
    // Levels count from 1 and the table of names from 0, so the level is bounded before 1 is taken
    // off: a level of 0 shows the first name instead of reading before the table. The arrows below
    // compare the unbounded levels.
    const int na = std::clamp(u.niveau_apres, 1, static_cast<int>(Campagne::NOMS_NIVEAUX.size()));
    std::string niv = Campagne::NOMS_NIVEAUX[na - 1];
    if (u.niveau_apres > u.niveau_avant) niv += "  ▲";
    if (u.niveau_apres < u.niveau_avant) niv += "  ▼";
    g->ajouter(_lbl(niv, 15));
  }
  col.ajouter(std::move(g));
  auto ok = _bouton("Continuer", [this] {
    if (!_campagne) return;
    // The report is marked as seen, and saved as such, only when the button is pressed, not when
    // the panel appears.
    _campagne->dernier_bilan.vu = true;
    _campagne->sauvegarder();
    if (_panneau_bilan) _panneau_bilan->cacher();
    _maj_grand_panneau();
  }, {220, 58});
  ok->regler_nom("BoutonBilanOk");
  ok->regler_drapeaux_h(moteur::TAILLE_CENTRE);
  _btn_bilan_ok = col.ajouter(std::move(ok));
  _panneau_bilan->montrer();
  // Must follow the change of visibility, because it reads which panels are visible to decide
  // whether the labels are drawn.
  _maj_grand_panneau();
  // Centré une fois sa taille connue, à la fin de l'image.
  arbre()->differer([this] {
    // The panel or its root may have gone between the request and the end of the frame, so both
    // are checked again.
    if (!_panneau_bilan || !_racine_hud) return;
    _panneau_bilan->reinitialiser_taille();
    const glm::vec2 t = _panneau_bilan->taille_min_combinee(), h = _racine_hud->taille();
    // Rounding down keeps whole coordinates. A panel taller than the interface stays 8 from the
    // top: 720 high with a panel of 800 would give -40.
    _panneau_bilan->regler_position({std::floor((h.x - t.x) / 2), std::max(8.0f, std::floor((h.y - t.y) / 2))});
  }, this);
}

}  // namespace jeu
