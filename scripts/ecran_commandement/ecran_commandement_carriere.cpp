// Onglet « carrière » de l'écran du commandement : la carrière du joueur (grade, expérience, Crédits,
// réputation, titres) et le choix entre les deux carrières, que le serveur bloque un temps après un changement.
#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

using moteur::formater;

namespace {

// Les deux carrières, dans l'ordre des cartes.
constexpr const char* CARRIERES[] = {"combattant", "industriel"};
// Largeur des textes coupés d'une carte de carrière (les deux cartes ont la même).
constexpr float LARGEUR_REGLES = 400.0f;
// Largeur au moins des lignes coupées de la fiche du joueur (elles prennent toute la carte quand elle est plus large).
constexpr float LARGEUR_TEXTE = 600.0f;

}  // namespace

void EcranCommandement::_vue_carriere() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  if (!c->fiche_carriere) {
    _attente(*liste);
    return;
  }
  const FicheCarriere& k = *c->fiche_carriere;
  const std::string& mienne = k.carriere;

  // La fiche du joueur.
  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte, mienne.empty() ? std::string("Choisissez votre carrière") : "Carrière : " + k.carriere_nom, 20,
         ThemeJeu::OR);
    std::string grade = formater("Grade : %s (%d XP", k.grade_nom, k.xp);
    if (k.prochain_grade) grade += formater(", %s à %d XP", *k.prochain_grade, k.prochain_xp);
    grade += formater(") · Crédits : %d · réputation %d · campagnes terminées : %d", k.credits, k.reputation,
                      k.campagnes_finies);
    _lbl(*carte, grade, 16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
    if (k.primes > 0) _lbl(*carte, formater("Primes de campagne versées : %d Crédits", k.primes), 16, ThemeJeu::DOUX);
    if (!k.titres.empty()) {
      std::string t;
      for (const std::string& x : k.titres) t += (t.empty() ? "" : ", ") + x;
      _lbl(*carte, "Titres : " + t, 16, ThemeJeu::VERT, LARGEUR_TEXTE);
    }
    _lbl(*carte,
         "Aucune carrière ne dépend de l'autre : chacune joue seule et progresse ; l'industriel est un plus pour le "
         "combattant, jamais une obligation.",
         16, ThemeJeu::DOUX, LARGEUR_TEXTE);
  }

  // Les deux carrières côte à côte, de même largeur.
  const auto attente = static_cast<std::int64_t>(k.changer_dans_s);
  moteur::BoiteH* rangee = _ligne(*liste);
  for (const char* id : CARRIERES) {
    const bool la_mienne = mienne == id;
    moteur::BoiteV* carte = _carte(ThemeJeu::FOND_BOUTON.avec_alpha(0.95f), rangee);
    if (!carte) continue;
    if (auto* panneau = dynamic_cast<moteur::Controle*>(carte->parent())) {
      panneau->regler_nom(std::string("Carte_") + id);
      panneau->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
      panneau->regler_ratio_dilatation(1.0f);
      if (la_mienne)
        panneau->regler_style_perso("panneau", _style(ThemeJeu::FOND_BOUTON.avec_alpha(0.95f), 12, ThemeJeu::OR));
    }
    const auto it_nom = k.noms.find(id);
    const std::string nom = it_nom == k.noms.end() ? std::string(id) : it_nom->second;
    _lbl(*carte, nom + (la_mienne ? "  (la vôtre)" : ""), 20, la_mienne ? ThemeJeu::OR : ThemeJeu::BLEU,
         LARGEUR_REGLES);
    if (const auto it = k.regles.find(id); it != k.regles.end())
      for (const std::string& r : it->second) _lbl(*carte, "• " + r, 16, ThemeJeu::TEXTE, LARGEUR_REGLES);
    if (la_mienne) continue;
    const std::string cle = id;
    const std::string texte = attente > 0 ? "Changement possible dans " + duree(static_cast<double>(attente))
                              : mienne.empty() ? std::string("Choisir")
                                               : std::string("Changer pour celle-ci");
    moteur::Lien<Commandement> lc = _cmd;
    moteur::Bouton* b = _bouton(
        *carte, texte,
        [this, lc, cle] {
          if (Commandement* s = lc.get()) s->lancer(choisir_carriere(cle));
        },
        {0.0f, static_cast<float>(TACTILE)}, "Choisir_" + cle);
    b->regler_desactive(attente > 0);
  }

  if (mienne.empty())
    _lbl(*liste, formater("Premier choix : dotation de départ de %d Crédits.", k.dotation), 16,
         ThemeJeu::DOUX);
}

moteur::Tache<ReponseServeur> EcranCommandement::choisir_carriere(std::string id) {
  moteur::Lien<EcranCommandement> e = this;
  moteur::Lien<Commandement> lc = _cmd;
  if (!lc) co_return ReponseServeur{};
  const ReponseServeur r = co_await lc->choisir_carriere(id);
  // Pas de relecture : une réponse bonne remplace la fiche et l'annonce, ce qui refait l'onglet.
  if (EcranCommandement* s = e.get()) s->_resultat(r, "Carrière choisie : " + id);
  co_return r;
}

}  // namespace jeu
