// Onglet « menaces » de l'écran du commandement : les menaces à longue portée entre joueurs — le complexe d'un
// industriel (sites, défenses, frappes reçues ou en route) et les industriels adverses à repérer puis frapper.
#include <string>
#include <utility>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_commandement/calculs_onglets.h"
#include "scripts/ecran_commandement/action_onglet.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

using moteur::formater;

namespace {

// Width passed for the site and defence texts, whose rows may carry one button. Target rows pass
// 240 instead, since a spotted target can line up several strike buttons.
constexpr float LARGEUR_RANGEE = 420.0f;
constexpr float LARGEUR_TEXTE = 700.0f;


// Makes the label take the spare width of its row, so a button added after it ends up on the
// right, and centres the text against the button's height. A null label is ignored.
void texte_de_rangee(moteur::Etiquette* e) {
  if (!e) return;
  e->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  e->regler_alignement_vertical(moteur::AlignementVertical::centre);
}

// Red leaves the switch through break and shares the last return, so a value outside the
// enumeration is also drawn red.
moteur::Couleur couleur_bande(BandeIntegrite b) {
  switch (b) {
    case BandeIntegrite::verte: return ThemeJeu::VERT;
    case BandeIntegrite::orange: return ThemeJeu::ORANGE;
    case BandeIntegrite::rouge: break;
  }
  return ThemeJeu::ROUGE;
}

}  // namespace

// Builds the tab from the sheet the service already holds, and the buttons call the four action
// methods at the end of the file. The complex cards depend on the player, while the strike card
// comes last for any career, which is why the function may return early from there.
void EcranCommandement::_vue_menaces() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  if (!c->fiche_menaces) {
    _attente(*liste);
    return;
  }
  // A reference into the service's sheet, good only while the view is being built. The button
  // callbacks therefore copy the identifiers they need instead of keeping references to m or its
  // elements.
  const FicheMenaces& m = *c->fiche_menaces;
  const moteur::Lien<Commandement> lc = _cmd;
  // The service is looked up again at the press, not at the build. If it has gone by then, the
  // task is dropped instead of being launched.
  auto lancer = [lc](moteur::Tache<ReponseServeur> t) {
    if (Commandement* s = lc.get()) s->lancer(std::move(t));
  };
  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte,
         "Menaces à longue portée : missiles, avions, sabotage, cyberattaques contre les complexes des "
         "industriels.",
         16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
    for (const std::string& r : m.regles) _lbl(*carte, "· " + r, 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
  }

  // With a complex, three cards follow: sites, defences, strikes. Without one, the explanatory
  // line appears only for a career other than "industriel"; an industrialist without a complex
  // gets neither.
  if (m.complexe) {
    const ComplexeIndustriel& cx = *m.complexe;
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Votre complexe", 20, ThemeJeu::OR);
      for (const SiteComplexe& site : cx.sites) {
        const std::int64_t pct = CalculsOnglets::pour_cent(site.integrite);
        moteur::BoiteH* rangee = _ligne(*carte);
        texte_de_rangee(_lbl(*rangee, formater("%s : %d %%", site.nom, pct), 16,
                             couleur_bande(CalculsOnglets::bande(site.integrite)), LARGEUR_RANGEE));
        // The button follows the rounded figure shown to the player, while the colour follows the
        // raw integrity. A site displayed at 100 % therefore offers no repair.
        if (pct < 100) {
          const std::string id = site.id;
          _bouton(
              *rangee, formater("Réparer (%d Crédits)", site.reparation_credits),
              [this, lancer, id] { lancer(reparer_site(id)); }, {0.0f, static_cast<float>(TACTILE)}, "Reparer_" + id);
        }
      }
    }
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Défenses (elles agissent seules)", 20, ThemeJeu::OR);
      for (const DefenseComplexe& d : cx.defenses) {
        moteur::BoiteH* rangee = _ligne(*carte);
        texte_de_rangee(_lbl(*rangee,
                             formater("%s : niveau %d (interception %d %%)", d.nom, d.niveau,
                                      CalculsOnglets::pour_cent(d.interception)),
                             16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
        // A defence without a cost has no button. With one, the button names the level it leads
        // to: at level 2 it reads "Niveau 3".
        if (d.cout) {
          const std::string id = d.id;
          _bouton(
              *rangee, formater("Niveau %d : %s", d.niveau + 1, CalculsOnglets::texte_cout_defense(*d.cout)),
              [this, lancer, id] { lancer(construire_defense(id)); }, {0.0f, static_cast<float>(TACTILE)},
              "Defense_" + id);
        }
      }
    }
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Frappes", 20, ThemeJeu::OR);
      // Strikes on their way are listed in full; the limit below applies to received strikes
      // alone.
      for (const FrappeEnRoute& f : cx.en_route)
        _lbl(*carte,
             formater("En route : %s (%s) vers %s · arrivée dans %s", f.nom, f.auteur, f.site_nom, duree(f.dans_s)), 16,
             ThemeJeu::ORANGE, LARGEUR_TEXTE);
      if (cx.en_route.empty() && cx.frappes.empty()) _lbl(*carte, "Aucune frappe pour l'instant.", 16, ThemeJeu::DOUX);
      int n = 0;
      for (const FrappeRecue& f : cx.frappes) {
        // The test reads n before adding one. With a limit of 3, n is 0, 1 and 2 for the strikes
        // shown, and the loop stops on the fourth. The first entries of the sheet are the ones
        // kept.
        if (n++ == CalculsOnglets::FRAPPES_MONTREES) break;
        std::string t = formater("%s (%s) sur %s : %s", f.nom, f.auteur, f.site_nom, f.issue);
        if (f.degats > 0.0) t += formater(" (−%d points)", CalculsOnglets::pour_cent(f.degats));
        if (!f.raison.empty()) t += " · " + f.raison;
        _lbl(*carte, t, 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
      }
    }
  } else if (m.carriere != "industriel") {
    _lbl(*liste, "Vous n'avez pas de complexe à défendre (carrière combattant ou pas encore choisie).", 16,
         ThemeJeu::DOUX, LARGEUR_TEXTE);
  }

  moteur::BoiteV* carte = _carte();
  if (!carte) return;
  _lbl(*carte,
       formater("Frapper un complexe adverse (renseignement d'abord : %d Crédits)", CalculsOnglets::PRIX_RENSEIGNEMENT),
       20, ThemeJeu::OR, LARGEUR_TEXTE);
  if (m.cibles.empty()) {
    _lbl(*carte, "Aucun industriel adverse dans vos campagnes.", 16, ThemeJeu::DOUX);
    return;
  }
  // Worked out once from the whole sheet, so each spotted target gets the same set of strike
  // buttons.
  const std::vector<GenreMenace> genres = CalculsOnglets::frappes_permises(m);
  for (const CibleMenace& cible : m.cibles) {
    const std::string compte = cible.compte;
    const bool repere = cible.repere;
    moteur::BoiteH* rangee = _ligne(*carte);
    texte_de_rangee(_lbl(*rangee, cible.nom + (repere ? " · repéré" : ""), 16,
                         repere ? ThemeJeu::VERT : ThemeJeu::TEXTE, 240.0f));
    // A target must be spotted before it can be struck: until then its row offers intelligence
    // alone, and continue skips the strike buttons.
    if (!repere) {
      _bouton(
          *rangee, "Renseignement", [this, lancer, compte] { lancer(reperer(compte)); },
          {0.0f, static_cast<float>(TACTILE)}, "Reperer_" + compte);
      continue;
    }
    for (const GenreMenace& g : genres) {
      const std::string genre = g.id;
      _bouton(
          *rangee, formater("%s (%d)", g.nom, g.cout),
          [this, lancer, compte, genre] { lancer(frapper(compte, genre)); }, {0.0f, static_cast<float>(TACTILE)},
          formater("Frapper_%s_%s", compte, genre));
    }
  }
}


// This function is not a coroutine, so its parameter ends when it returns. The lambda captures by
// copy to keep the identifier valid for as long as the task holds it; a capture by reference would
// dangle. The three actions below rely on the same thing.
moteur::Tache<ReponseServeur> EcranCommandement::reparer_site(std::string site) {
  return action_onglet(this, _cmd, [=](Commandement& c) { return c.reparer_site(site); }, "Site réparé");
}

moteur::Tache<ReponseServeur> EcranCommandement::construire_defense(std::string defense) {
  return action_onglet(this, _cmd, [=](Commandement& c) { return c.construire_defense(defense); },
                        "Défense construite");
}

moteur::Tache<ReponseServeur> EcranCommandement::reperer(std::string cible) {
  return action_onglet(this, _cmd, [=](Commandement& c) { return c.reperer(cible); }, "Renseignement demandé");
}

// Both parameters are strings, so the compiler will not notice a swap: the target account comes
// first, then the kind of strike, here as in the service's call.
moteur::Tache<ReponseServeur> EcranCommandement::frapper(std::string cible, std::string genre) {
  return action_onglet(this, _cmd, [=](Commandement& c) { return c.frapper(cible, genre); }, "Frappe lancée");
}

}  // namespace jeu
