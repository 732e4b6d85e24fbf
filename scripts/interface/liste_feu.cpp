// Liste des unités du joueur sous le feu (en bas à gauche, au-dessus de la minicarte) : un titre qui
// compte et replie, trois lignes au plus, les plus abîmées d'abord ; une ligne saute vers son unité.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"

namespace jeu {

namespace {
constexpr float LARGEUR_FEU = Radar::TAILLE;  // la largeur de la minicarte, sous la liste

// A unit with no maximum counts as 0, which avoids the division and ranks it among the most
// damaged.
double part_pv(const Unite& u) { return u.pv_max > 0.0 ? u.pv / u.pv_max : 0.0; }
}  // namespace

// The comparison is strict, so a unit leaves as soon as the clock reaches sous_feu_jusqu. Fixed
// units never enter, and without a battle the list is empty.
std::vector<Unite*> Interface::unites_sous_feu() {
  std::vector<Unite*> l;
  if (!jeu) return l;
  for (Unite* u : unites_de(jeu->unites()))
    if (u->vivant && u->camp == jeu->joueur() && u->sous_feu_jusqu > jeu->temps() && !u->est_fixe()) l.push_back(u);
  // Ascending share puts the worst hit first, which the rows and nom_sous_feu rely on; equal
  // shares keep the order they were collected in.
  std::stable_sort(l.begin(), l.end(), [](const Unite* a, const Unite* b) { return part_pv(*a) < part_pv(*b); });
  return l;
}

// The box and its rows start hidden until maj_feu shows them. _placer_radar comes last because it
// places the box only once boite_feu is set.
void Interface::_construire_feu() {
  auto v = std::make_unique<moteur::BoiteV>("SousLeFeu");
  v->regler_separation(3);
  v->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto titre = _bouton("Sous le feu", [this] {
    feu_replie = !feu_replie;
    maj_feu();
  }, {LARGEUR_FEU, 28.0f});
  titre->regler_nom("SousLeFeuTitre");
  titre->regler_taille_police(14);
  titre->regler_couleur_texte({1.0f, 0.55f, 0.45f, 1.0f});
  _serrer(*titre, 14.0f, 5.0f);
  btn_feu_titre = v->ajouter(std::move(titre));
  for (int i = 0; i < 3; ++i) {
    // The button keeps its row index, not a unit: _sauter_feu looks the unit up at the press,
    // since maj_feu reassigns rows.
    auto b = _bouton("", [this, i] { _sauter_feu(i); }, {LARGEUR_FEU, 28.0f});
    b->regler_nom(moteur::formater("SousLeFeu%d", i));
    b->regler_taille_police(13);
    b->regler_decoupe_contenu(true);
    _serrer(*b, 14.0f, 5.0f);
    b->cacher();
    lignes_feu[static_cast<std::size_t>(i)].bouton = v->ajouter(std::move(b));
  }
  v->cacher();
  boite_feu = racine->ajouter(std::move(v));
  _placer_radar();
}

void Interface::maj_feu() {
  if (!boite_feu || !btn_feu_titre) return;
  const std::vector<Unite*> l = unites_sous_feu();
  boite_feu->regler_visible(!l.empty());
  if (l.empty()) return;
  const std::string titre =
      moteur::formater("Sous le feu : %d %s", static_cast<int>(l.size()), feu_replie ? "▸" : "▾");
  if (btn_feu_titre->texte() != titre) btn_feu_titre->regler_texte(titre);
  for (std::size_t i = 0; i < lignes_feu.size(); ++i) {
    LigneFeu& ligne = lignes_feu[i];
    // When folded or past the end of the list, a row loses its unit as well as its button. With
    // five units under fire and three rows, the title still says 5.
    Unite* u = i < l.size() && !feu_replie ? l[i] : nullptr;
    ligne.unite = u;
    moteur::Bouton* b = ligne.bouton.get();
    if (!b) continue;
    b->regler_visible(u != nullptr);
    if (!u) continue;
    // For example, 45 points out of 120 give 0.375, shown as 38 %.
    const std::string t =
        moteur::formater("%s · %d %%", u->nom.c_str(), static_cast<int>(std::lround(100.0 * part_pv(*u))));
    if (b->texte() != t) b->regler_texte(t);
  }
  _placer_radar();
}

// One visible row whose unit is dead or destroyed is enough: maj_feu refills them all, hence the
// return.
void Interface::_oublier_morts_feu() {
  for (const LigneFeu& ligne : lignes_feu) {
    const moteur::Bouton* b = ligne.bouton.get();
    const Unite* u = ligne.unite.get();
    if (b && b->visible() && (!u || !u->vivant)) {
      maj_feu();
      return;
    }
  }
}

void Interface::_sauter_feu(int i) {
  if (!jeu || i < 0 || i >= static_cast<int>(lignes_feu.size())) return;
  Unite* u = lignes_feu[static_cast<std::size_t>(i)].unite.get();
  if (!u || !u->vivant) return;
  // Une unité abandonnée ou qu'on ne commande pas laisse la sélection vide, mais la vue y va.
  jeu->selectionner({u});
  if (jeu->cam()) jeu->cam()->centrer_sur(u->position());
}

}  // namespace jeu
