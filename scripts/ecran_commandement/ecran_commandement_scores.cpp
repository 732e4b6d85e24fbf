// Onglet « scores » de l'écran du commandement : pour chaque campagne en cours, les trois scores du joueur et
// son score général avec leurs rangs et leur détail, les dix premiers du tableau choisi et la campagne précédente.
#include <string>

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

// Les clés des scores et leurs noms, dans l'ordre des règles.
constexpr const char* CLES_SCORES[] = {"r", "c", "g", "general"};
// Read with the same index as CLES_SCORES, so both must keep the same order and length. The first
// three also match LIGNES_DETAIL: index 1 is "c", "Combat" and "C".
constexpr const char* NOMS_SCORES[] = {"Rapidité", "Combat", "Gestion", "Général"};
// Les boutons des tableaux, dans l'ordre de la rangée.
constexpr const char* CLES_TABLEAUX[] = {"general", "r", "c", "g"};
// Les listes du détail, avec la clé du score qu'elles expliquent.
constexpr const char* LIGNES_DETAIL[] = {"R", "C", "G"};
constexpr float LARGEUR_TEXTE = 700.0f;

// Turns a key into its displayed name: "g" is found at index 2 and gives "Gestion". An unknown key
// comes back unchanged, and case counts, so "G" stays "G".
std::string nom_score(const std::string& cle) {
  for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i)
    if (cle == CLES_SCORES[i]) return NOMS_SCORES[i];
  return cle;
}


}  // namespace

// Shows the rules, the row of table buttons, then one card per campaign. The tableau field picks
// which table is listed, and it applies to all the campaigns at once.
void EcranCommandement::_vue_scores() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  if (!c->fiche_scores) {
    _attente(*liste);
    return;
  }
  const FicheScores& s = *c->fiche_scores;

  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte, "Trois scores sur 1000, calculés par le serveur d'après ce qu'il voit ; classement par campagne.", 16,
         ThemeJeu::TEXTE, LARGEUR_TEXTE);
    for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i) {
      // A rule missing from the sheet leaves its line with the name alone.
      const auto it = s.regles.find(CLES_SCORES[i]);
      _lbl(*carte, formater("%s : %s", NOMS_SCORES[i], it == s.regles.end() ? std::string() : it->second), 16,
           ThemeJeu::DOUX, LARGEUR_TEXTE);
    }
  }

  moteur::BoiteH* rangee = _ligne(*liste);
  rangee->regler_nom("Tableaux");
  _lbl(*rangee, "Tableau :", 16)->regler_alignement_vertical(moteur::AlignementVertical::centre);
  for (const char* k : CLES_TABLEAUX) {
    // An owned string, captured by value, so the callback keeps its key after the loop ends.
    const std::string cle = k;
    moteur::Bouton* b = _bouton(*rangee, nom_score(cle), [this, cle] { choisir_tableau(cle); },
                                {0.0f, static_cast<float>(TACTILE)}, "Tableau_" + cle);
    // The table being shown has its button in gold. The colour is set at build time, so a new
    // choice needs a redraw.
    b->regler_couleur_texte((cle == tableau ? ThemeJeu::OR : ThemeJeu::TEXTE).vec());
  }

  // Tested after the rules and the buttons, which therefore stay visible when no campaign is
  // running.
  if (s.campagnes.empty()) {
    _lbl(*liste, "Aucune campagne en cours.", 16, ThemeJeu::DOUX);
    return;
  }
  for (const CampagneScores& k : s.campagnes) {
    moteur::BoiteV* carte = _carte();
    if (!carte) continue;
    _lbl(*carte, formater("%s (cycle %d) · %s · %d joueurs classés", k.nom, k.cycle, k.phase_nom, k.joueurs), 20,
         ThemeJeu::OR, LARGEUR_TEXTE);
    // Three cases: the player's scores if present, a notice if he is not enrolled, and nothing if
    // he is enrolled but has no scores yet.
    if (k.moi) {
      const MoiScores& moi = *k.moi;
      std::string t = "Vous :";
      for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i) {
        // Score and rank are looked up separately, and either may be missing: zero then stands in
        // for it.
        const auto sc = moi.scores.find(CLES_SCORES[i]);
        const auto rg = moi.rangs.find(CLES_SCORES[i]);
        // The first pass adds no dot, the next ones do: "Vous :" becomes "Vous : Rapidité 640
        // (…)", then " · Combat 512 (…)" follows.
        t += formater("%s %s %d (%s)", i == 0 ? "" : " ·", NOMS_SCORES[i],
                      CalculsOnglets::arrondi(sc == moi.scores.end() ? 0.0 : sc->second),
                      CalculsOnglets::rang(rg == moi.rangs.end() ? std::int64_t{0} : rg->second));
      }
      _lbl(*carte, t, 16, ThemeJeu::VERT, LARGEUR_TEXTE);
      // Covers the three detailed scores; the general one has no list here. A missing or empty
      // list is skipped, so no name is left without details.
      for (std::size_t i = 0; i < std::size(LIGNES_DETAIL); ++i) {
        const auto l = moi.lignes.find(LIGNES_DETAIL[i]);
        if (l == moi.lignes.end() || l->second.empty()) continue;
        std::string d;
        for (const LigneScore& x : l->second)
          d += (d.empty() ? "" : " · ") + formater("%s %s/%s → %s pts", x.nom, x.valeur, x.sur, x.points);
        _lbl(*carte, formater("%s : %s", NOMS_SCORES[i], d), 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
      }
    } else if (!k.inscrit) {
      _lbl(*carte, "Vous n'êtes pas inscrit à cette campagne.", 16, ThemeJeu::DOUX);
    }
    _lbl(*carte, formater("Les dix premiers (%s) :", nom_score(tableau)), 16, ThemeJeu::BLEU);
    const auto lignes = k.tableaux.find(tableau);
    // A table absent from the sheet and an empty one are treated alike.
    if (lignes == k.tableaux.end() || lignes->second.empty()) {
      _lbl(*carte, "personne pour l'instant", 16, ThemeJeu::DOUX);
    } else {
      // The loop makes no cut of its own: the number of lines is that of the sheet's list.
      for (const RangTableau& x : lignes->second)
        _lbl(*carte, CalculsOnglets::ligne_tableau(x.rang, x.nom, x.carriere, CalculsOnglets::arrondi(x.score)), 16,
             ThemeJeu::TEXTE, LARGEUR_TEXTE);
    }
    if (k.precedente) {
      std::string premiers;
      int n = 0;
      for (const std::string& nom : k.precedente->classement) {
        // Keeps five names at most: n is 0 to 4 for those added, and the sixth finds 5 and stops.
        // A shorter ranking simply ends sooner.
        if (n++ == 5) break;
        premiers += (premiers.empty() ? "" : ", ") + nom;
      }
      _lbl(*carte,
           formater("Campagne précédente (cycle %d), vainqueur %s ; premiers : %s", k.precedente->cycle,
                    k.precedente->vainqueur, premiers),
           16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    }
  }
}

// Changes the choice, then redraws. The field is set first because the view reads it for the gold
// button and the listed table, and _empreinte is emptied before _maj, as after an unlocking in the
// progression tab.
void EcranCommandement::choisir_tableau(const std::string& cle) {
  tableau = cle;
  _empreinte.clear();
  _maj();
}

}  // namespace jeu
