// Onglet « progression » de l'écran du commandement : le grade du joueur, les arbres de progression que le
// serveur tient pour le compte, le déblocage des nœuds disponibles et les doctrines équipées ou retirées.
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_commandement/calculs_onglets.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

using moteur::formater;

namespace {

// Largeur au moins d'une ligne de nœud, coupée aux mots : le bouton de la rangée reste à sa droite.
constexpr float LARGEUR_RANGEE = 520.0f;
// For texts that stand alone on a card, with no button beside them.
constexpr float LARGEUR_TEXTE = 700.0f;

// Private to this file: the threats tab has its own helper of the same name, so a change here does
// not reach it.
void texte_de_rangee(moteur::Etiquette* e) {
  if (!e) return;
  e->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  e->regler_alignement_vertical(moteur::AlignementVertical::centre);
}

}  // namespace

// Draws one card for the rank and the rules, then one per tree. The state of each node decides
// both its colour and what stands at the right of its row.
void EcranCommandement::_vue_progression() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  if (!c->fiche_progression) {
    _attente(*liste);
    return;
  }
  const FicheProgression& p = *c->fiche_progression;

  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte,
         formater("Grade %s · %d XP · Crédits %d · grades : %s", p.grade_nom, p.xp, p.credits,
                  CalculsOnglets::texte_grades(p.grades)),
         16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
    // An empty campaign name means none is running; the fallback text then fills the brackets of
    // the sentence below.
    const std::string ou = p.campagne.empty() ? std::string("aucune campagne en cours")
                                              : formater("%s, phase « %s »", p.campagne, p.phase_nom);
    _lbl(*carte,
         formater("Paliers I à III : acquis pour de bon. Paliers IV et V : ouverts par la phase d'une campagne où vous "
                  "êtes inscrit (%s), valables jusqu'à sa fin. Coût : Crédits et marchandises du dépôt.",
                  ou),
         16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    _lbl(*carte, formater("Doctrines équipées : %d/%d", p.doctrines.size(), p.emplacements), 16, ThemeJeu::BLEU);
  }

  const moteur::Lien<Commandement> lc = _cmd;
  for (const ArbreProgression& arbre : p.arbres) {
    moteur::BoiteV* carte = _carte();
    // A missing card skips this tree alone; the following ones are still tried.
    if (!carte) continue;
    _lbl(*carte, arbre.nom, 20, ThemeJeu::OR);
    for (const NoeudProgression& n : arbre.noeuds) {
      // Copied because the callbacks outlive this loop, and the sheet that n belongs to may be
      // replaced before the press.
      const std::string id = n.id;
      const EtatNoeud etat = n.etat;
      const std::string cout = CalculsOnglets::texte_cout(n);
      moteur::BoiteH* rangee = _ligne(*carte);
      texte_de_rangee(_lbl(*rangee, CalculsOnglets::ligne_noeud(n), 16,
                           etat == EtatNoeud::debloque     ? ThemeJeu::VERT
                           : etat == EtatNoeud::disponible ? ThemeJeu::TEXTE
                                                           : ThemeJeu::DOUX,
                           LARGEUR_RANGEE));
      // An available node gets a button carrying its cost. An unlocked one gets a button only if
      // it is a doctrine, to equip or remove it. Any other state shows the cost as plain text,
      // with nothing to press.
      if (etat == EtatNoeud::disponible) {
        _bouton(
            *rangee, "Débloquer · " + cout,
            [this, lc, id] {
              if (Commandement* s = lc.get()) s->lancer(debloquer(id));
            },
            {0.0f, static_cast<float>(TACTILE)}, "Debloquer_" + id);
      } else if (etat == EtatNoeud::debloque) {
        if (n.doctrine)
          _bouton(
              *rangee, n.equipee ? "Retirer" : "Équiper",
              [this, lc, id] {
                if (Commandement* s = lc.get()) s->lancer(basculer_doctrine(id));
              },
              {0.0f, static_cast<float>(TACTILE)}, "Doctrine_" + id);
      } else {
        _lbl(*rangee, cout, 16, ThemeJeu::DOUX)->regler_alignement_vertical(moteur::AlignementVertical::centre);
      }
    }
  }
}

// A coroutine that may outlast the screen. The node is taken by value so that it lives in the
// coroutine's frame, and the screen and service are held through links instead of bare pointers.
moteur::Tache<ReponseServeur> EcranCommandement::debloquer(std::string noeud) {
  moteur::Lien<EcranCommandement> e = this;
  moteur::Lien<Commandement> lc = _cmd;
  if (!lc) co_return ReponseServeur{};
  // Une réponse bonne relit la fiche et les effets : l'onglet se refait d'après ce que le service tient.
  const ReponseServeur r = co_await lc->debloquer(noeud);
  // The screen may have been closed during the wait, so the link is read again and this is not
  // used after co_await. The message and the redraw happen for a refusal too, and the caller gets
  // the response even without a screen.
  if (EcranCommandement* s = e.get()) {
    s->_resultat(r, "Débloqué");
    s->_empreinte.clear();
    s->_maj();
  }
  co_return r;
}

// Sends the complete list of equipped doctrines, not just the one that changed: the new list is
// worked out from the sheet, then handed over whole.
moteur::Tache<ReponseServeur> EcranCommandement::basculer_doctrine(std::string noeud) {
  moteur::Lien<EcranCommandement> e = this;
  moteur::Lien<Commandement> lc = _cmd;
  if (!lc) co_return ReponseServeur{};
  // Without a sheet the toggle starts from an empty list. The list is built before the wait, from
  // the doctrines known at the press.
  std::vector<std::string> liste = CalculsOnglets::doctrines_basculees(
      lc->fiche_progression ? lc->fiche_progression->doctrines : std::vector<std::string>{}, noeud);
  // Une réponse bonne remplace la fiche et l'annonce : l'onglet se refait de lui-même.
  const ReponseServeur r = co_await lc->choisir_doctrines(std::move(liste));
  if (EcranCommandement* s = e.get()) s->_resultat(r, "Doctrines mises à jour");
  co_return r;
}

}  // namespace jeu
