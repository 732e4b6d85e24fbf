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
using moteur::json_booleen;
using moteur::json_entier;
using moteur::json_reel;
using moteur::json_texte;
using moteur::Json;

namespace {

// Les clés des scores et leurs noms, dans l'ordre des règles.
constexpr const char* CLES_SCORES[] = {"r", "c", "g", "general"};
constexpr const char* NOMS_SCORES[] = {"Rapidité", "Combat", "Gestion", "Général"};
// Les boutons des tableaux, dans l'ordre de la rangée.
constexpr const char* CLES_TABLEAUX[] = {"general", "r", "c", "g"};
// Les listes du détail, avec la clé du score qu'elles expliquent.
constexpr const char* LIGNES_DETAIL[] = {"R", "C", "G"};
constexpr float LARGEUR_TEXTE = 700.0f;

std::string nom_score(const std::string& cle) {
  for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i)
    if (cle == CLES_SCORES[i]) return NOMS_SCORES[i];
  return cle;
}


// Une valeur du détail telle qu'elle vient : un texte tel quel, un nombre écrit comme le serveur l'a écrit.
std::string tel_quel(const Json& v) {
  return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
}

}  // namespace

void EcranCommandement::_vue_scores() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  const Json& s = c->scores;
  if (s.empty()) {
    _attente(*liste);
    return;
  }

  if (moteur::BoiteV* carte = _carte()) {
    _lbl(*carte, "Trois scores sur 1000, calculés par le serveur d'après ce qu'il voit ; classement par campagne.", 16,
         ThemeJeu::TEXTE, LARGEUR_TEXTE);
    const Json& regles = moteur::json_membre(s, "regles");
    for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i)
      _lbl(*carte, formater("%s : %s", NOMS_SCORES[i], json_texte(regles, CLES_SCORES[i])), 16, ThemeJeu::DOUX,
           LARGEUR_TEXTE);
  }

  moteur::BoiteH* rangee = _ligne(*liste);
  rangee->regler_nom("Tableaux");
  _lbl(*rangee, "Tableau :", 16)->regler_alignement_vertical(moteur::AlignementVertical::centre);
  for (const char* k : CLES_TABLEAUX) {
    const std::string cle = k;
    moteur::Bouton* b = _bouton(*rangee, nom_score(cle), [this, cle] { choisir_tableau(cle); },
                                {0.0f, static_cast<float>(TACTILE)}, "Tableau_" + cle);
    b->regler_couleur_texte((cle == tableau ? ThemeJeu::OR : ThemeJeu::TEXTE).vec());
  }

  const Json& campagnes = moteur::json_membre(s, "campagnes");
  if (!campagnes.is_array() || campagnes.empty()) {
    _lbl(*liste, "Aucune campagne en cours.", 16, ThemeJeu::DOUX);
    return;
  }
  for (const Json& k : campagnes) {
    moteur::BoiteV* carte = _carte();
    if (!carte) continue;
    _lbl(*carte,
         formater("%s (cycle %d) · %s · %d joueurs classés", json_texte(k, "nom"), json_entier(k, "cycle", 0),
                  json_texte(k, "phase_nom"), json_entier(k, "joueurs", 0)),
         20, ThemeJeu::OR, LARGEUR_TEXTE);
    const Json& moi = moteur::json_membre(k, "moi");
    if (moi.is_object()) {
      const Json& rangs = moteur::json_membre(moi, "rangs");
      std::string t = "Vous :";
      for (std::size_t i = 0; i < std::size(CLES_SCORES); ++i)
        t += formater("%s %s %d (%s)", i == 0 ? "" : " ·", NOMS_SCORES[i],
                      CalculsOnglets::arrondi(json_reel(moi, CLES_SCORES[i])),
                      CalculsOnglets::rang(json_entier(rangs, CLES_SCORES[i], 0)));
      _lbl(*carte, t, 16, ThemeJeu::VERT, LARGEUR_TEXTE);
      const Json& detail = moteur::json_membre(moi, "lignes");
      for (std::size_t i = 0; i < std::size(LIGNES_DETAIL); ++i) {
        const Json& l = moteur::json_membre(detail, LIGNES_DETAIL[i]);
        if (!l.is_array() || l.empty()) continue;
        std::string d;
        for (const Json& x : l)
          d += (d.empty() ? "" : " · ") + formater("%s %s/%s → %s pts", tel_quel(moteur::json_membre(x, "nom")),
                                                   tel_quel(moteur::json_membre(x, "valeur")), tel_quel(moteur::json_membre(x, "sur")),
                                                   tel_quel(moteur::json_membre(x, "points")));
        _lbl(*carte, formater("%s : %s", NOMS_SCORES[i], d), 16, ThemeJeu::DOUX, LARGEUR_TEXTE);
      }
    } else if (!json_booleen(k, "inscrit")) {
      _lbl(*carte, "Vous n'êtes pas inscrit à cette campagne.", 16, ThemeJeu::DOUX);
    }
    _lbl(*carte, formater("Les dix premiers (%s) :", nom_score(tableau)), 16, ThemeJeu::BLEU);
    const Json& lignes = moteur::json_membre(moteur::json_membre(k, "tableaux"), tableau.c_str());
    if (!lignes.is_array() || lignes.empty()) {
      _lbl(*carte, "personne pour l'instant", 16, ThemeJeu::DOUX);
    } else {
      for (const Json& x : lignes)
        _lbl(*carte,
             CalculsOnglets::ligne_tableau(json_entier(x, "rang", 0), json_texte(x, "nom"), json_texte(x, "carriere"),
                                           CalculsOnglets::arrondi(json_reel(x, "score"))),
             16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
    }
    const Json& prec = moteur::json_membre(k, "precedente");
    if (prec.is_object()) {
      std::string premiers;
      const Json& cl = moteur::json_membre(prec, "classement");
      if (cl.is_array()) {
        int n = 0;
        for (const Json& x : cl) {
          if (n++ == 5) break;
          premiers += (premiers.empty() ? "" : ", ") + json_texte(x, "nom");
        }
      }
      _lbl(*carte,
           formater("Campagne précédente (cycle %d), vainqueur %s ; premiers : %s", json_entier(prec, "cycle", 0),
                    json_texte(prec, "vainqueur"), premiers),
           16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    }
  }
}

void EcranCommandement::choisir_tableau(const std::string& cle) {
  tableau = cle;
  _empreinte.clear();
  _maj();
}

}  // namespace jeu
