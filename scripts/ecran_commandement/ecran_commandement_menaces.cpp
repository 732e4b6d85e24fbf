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
using moteur::json_entier;
using moteur::json_reel;
using moteur::json_texte;
using moteur::Json;

namespace {

constexpr float LARGEUR_RANGEE = 420.0f;
constexpr float LARGEUR_TEXTE = 700.0f;


void texte_de_rangee(moteur::Etiquette* e) {
  if (!e) return;
  e->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  e->regler_alignement_vertical(moteur::AlignementVertical::centre);
}

moteur::Couleur couleur_bande(BandeIntegrite b) {
  switch (b) {
    case BandeIntegrite::verte: return ThemeJeu::VERT;
    case BandeIntegrite::orange: return ThemeJeu::ORANGE;
    case BandeIntegrite::rouge: break;
  }
  return ThemeJeu::ROUGE;
}

}  // namespace

void EcranCommandement::_vue_menaces() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  const Json& m = c->menaces;
  if (m.empty()) {
    _attente(*liste);
    return;
  }
  const moteur::Lien<Commandement> lc = _cmd;
  auto lancer = [lc](moteur::Tache<ReponseServeur> t) {
    if (Commandement* s = lc.get()) s->lancer(std::move(t));
  };
  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte,
         "Menaces à longue portée : missiles, avions, sabotage, cyberattaques contre les complexes des "
         "industriels.",
         16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
    if (const Json& regles = moteur::json_membre(m, "regles"); regles.is_array())
      for (const Json& r : regles) _lbl(*carte, "· " + moteur::json_vers_texte(r), 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
  }

  const Json& cx = moteur::json_membre(m, "complexe");
  if (cx.is_object()) {
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Votre complexe", 20, ThemeJeu::OR);
      if (const Json& sites = moteur::json_membre(cx, "sites"); sites.is_array())
        for (const Json& site : sites) {
          const double integrite = json_reel(site, "integrite");
          const std::int64_t pct = CalculsOnglets::pour_cent(integrite);
          moteur::BoiteH* rangee = _ligne(*carte);
          texte_de_rangee(_lbl(*rangee, formater("%s : %d %%", json_texte(site, "nom"), pct), 16,
                               couleur_bande(CalculsOnglets::bande(integrite)), LARGEUR_RANGEE));
          if (pct < 100) {
            const std::string id = json_texte(site, "id");
            _bouton(
                *rangee, formater("Réparer (%d Crédits)", json_entier(site, "reparation_credits", 0)),
                [this, lancer, id] { lancer(reparer_site(id)); }, {0.0f, static_cast<float>(TACTILE)},
                "Reparer_" + id);
          }
        }
    }
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Défenses (elles agissent seules)", 20, ThemeJeu::OR);
      if (const Json& defenses = moteur::json_membre(cx, "defenses"); defenses.is_array())
        for (const Json& d : defenses) {
          const std::int64_t niveau = json_entier(d, "niveau", 0);
          moteur::BoiteH* rangee = _ligne(*carte);
          texte_de_rangee(_lbl(*rangee,
                               formater("%s : niveau %d (interception %d %%)", json_texte(d, "nom"), niveau,
                                        CalculsOnglets::pour_cent(json_reel(d, "interception"))),
                               16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
          if (const Json& cout = moteur::json_membre(d, "cout"); cout.is_object()) {
            const std::string id = json_texte(d, "id");
            _bouton(
                *rangee, formater("Niveau %d : %s", niveau + 1, CalculsOnglets::texte_cout_defense(cout)),
                [this, lancer, id] { lancer(construire_defense(id)); }, {0.0f, static_cast<float>(TACTILE)},
                "Defense_" + id);
          }
        }
    }
    if (moteur::BoiteV* carte = _carte()) {
      _lbl(*carte, "Frappes", 20, ThemeJeu::OR);
      const Json& en_route = moteur::json_membre(cx, "en_route");
      const Json& frappes = moteur::json_membre(cx, "frappes");
      const bool aucune_en_route = !en_route.is_array() || en_route.empty();
      if (!aucune_en_route)
        for (const Json& f : en_route)
          _lbl(*carte,
               formater("En route : %s (%s) vers %s · arrivée dans %s", json_texte(f, "nom"), json_texte(f, "auteur"),
                        json_texte(f, "site_nom"), duree(json_reel(f, "dans_s"))),
               16, ThemeJeu::ORANGE, LARGEUR_TEXTE);
      if (aucune_en_route && (!frappes.is_array() || frappes.empty()))
        _lbl(*carte, "Aucune frappe pour l'instant.", 16, ThemeJeu::DOUX);
      if (frappes.is_array()) {
        int n = 0;
        for (const Json& f : frappes) {
          if (n++ == CalculsOnglets::FRAPPES_MONTREES) break;
          std::string t = formater("%s (%s) sur %s : %s", json_texte(f, "nom"), json_texte(f, "auteur"),
                                   json_texte(f, "site_nom"), json_texte(f, "issue"));
          if (const double degats = json_reel(f, "degats"); degats > 0.0)
            t += formater(" (−%d points)", CalculsOnglets::pour_cent(degats));
          if (const std::string raison = json_texte(f, "raison"); !raison.empty()) t += " · " + raison;
          _lbl(*carte, t, 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
        }
      }
    }
  } else if (json_texte(m, "carriere") != "industriel") {
    _lbl(*liste, "Vous n'avez pas de complexe à défendre (carrière combattant ou pas encore choisie).", 16,
         ThemeJeu::DOUX, LARGEUR_TEXTE);
  }

  moteur::BoiteV* carte = _carte();
  if (!carte) return;
  _lbl(*carte,
       formater("Frapper un complexe adverse (renseignement d'abord : %d Crédits)", CalculsOnglets::PRIX_RENSEIGNEMENT),
       20, ThemeJeu::OR, LARGEUR_TEXTE);
  const Json& cibles = moteur::json_membre(m, "cibles");
  if (!cibles.is_array() || cibles.empty()) {
    _lbl(*carte, "Aucun industriel adverse dans vos campagnes.", 16, ThemeJeu::DOUX);
    return;
  }
  const std::vector<Json> genres = CalculsOnglets::frappes_permises(m);
  for (const Json& cible : cibles) {
    const std::string compte = json_texte(cible, "compte");
    const bool repere = moteur::json_booleen(cible, "repere");
    moteur::BoiteH* rangee = _ligne(*carte);
    texte_de_rangee(_lbl(*rangee, json_texte(cible, "nom") + (repere ? " · repéré" : ""), 16,
                         repere ? ThemeJeu::VERT : ThemeJeu::TEXTE, 240.0f));
    if (!repere) {
      _bouton(
          *rangee, "Renseignement", [this, lancer, compte] { lancer(reperer(compte)); },
          {0.0f, static_cast<float>(TACTILE)}, "Reperer_" + compte);
      continue;
    }
    for (const Json& g : genres) {
      const std::string genre = json_texte(g, "id");
      _bouton(
          *rangee, formater("%s (%d)", json_texte(g, "nom"), json_entier(g, "cout", 0)),
          [this, lancer, compte, genre] { lancer(frapper(compte, genre)); }, {0.0f, static_cast<float>(TACTILE)},
          formater("Frapper_%s_%s", compte, genre));
    }
  }
}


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

moteur::Tache<ReponseServeur> EcranCommandement::frapper(std::string cible, std::string genre) {
  return action_onglet(this, _cmd, [=](Commandement& c) { return c.frapper(cible, genre); }, "Frappe lancée");
}

}  // namespace jeu
