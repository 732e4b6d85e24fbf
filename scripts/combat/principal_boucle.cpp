// Racine de la bataille : l'image de la bataille, les règles de victoire et la fin.
#include <algorithm>
#include <cmath>

#include "moteur/noyau/temps.h"
#include "moteur//base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/scene.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/combat/principal.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {
const moteur::Couleur REFUS{1.0f, 0.75f, 0.45f};
// La couleur ordinaire de la ligne de résultat de l'écran de fin.
const moteur::Couleur TEXTE_CAMPAGNE{0.85f, 0.9f, 0.95f};
}  // namespace

void Principal::traiter(double) {
  // La racine est pausable : l'arbre ne l'appelle pas pendant la pause (l'interface, elle, vide la
  // file à chaque image).
  // Les pas de l'image sont faits : leurs faits partent, une fois.
  vider_evenements();
  // Les ombres couvrent ce que la caméra montre.
  if (soleil() && cam()) soleil()->distance_ombre = static_cast<float>(std::clamp(cam()->distance * 1.6, 200.0, 1400.0));
}

void Principal::tic(double pas) {
  // La racine passe avant ses composants et ses unités : les ordres reçus depuis le pas précédent
  // s'exécutent d'abord, dans l'ordre de leur arrivée.
  ++_tics;
  _executer_ordres(_tics);
  // Fin de la grâce d'absence.
  if (_grace_debut >= 0.0 && !_fini && _heure_murale - _grace_debut >= GRACE) {
    _grace_debut = -1.0;
    if (campagne()) registre()->regler_grace(std::nullopt);
    retrait_immediat(moteur::formater("Absence de plus de %d min (délai de grâce écoulé) : compté comme un retrait",
                                      static_cast<int>(GRACE / 60.0)));
  }
  // Bataille finie : l'horloge s'arrête. Les unités tirent encore derrière l'écran de fin ; les marques
  // « sous le feu » (en temps de bataille) comptent donc ces pas-là, pour s'éteindre 8 s après le
  // dernier coup comme pendant la bataille, au lieu de rester pour toujours.
  if (_fini) {
    for (Unite* u : liste_unites())
      if (u->sous_feu_jusqu > _temps) u->sous_feu_jusqu = std::max(_temps, u->sous_feu_jusqu - pas);
    return;
  }
  // L'horloge de la bataille.
  _temps += pas;
  // Le rapatriement à chaque pas.
  if (_rapatriement) _suivre_rapatriement();
  if (_fini) return;
  // Les abandonnées et le relevé de l'expédition chaque seconde.
  _t_releve -= pas;
  if (moteur::echeance(_t_releve, 1.0)) {
    _suivre_abandonnees();
    releve_expedition();
  }
  // Les règles deux fois par seconde ; éteintes, le compte reste sous zéro et elles repartent tout
  // de suite au rallumage.
  _t_regles -= pas;
  if (_t_regles <= 1e-9 && _regles_actives) {
    moteur::echeance(_t_regles, 0.5);
    _regles();
  }
  // L'empreinte de l'état, tous les `pas_empreinte` pas.
  if (_pas_empreinte > 0 && _tics % _pas_empreinte == 0) {
    _empreintes.push_back(empreinte());
    _empreintes_composants.push_back(empreintes_composants());
  }
  if (!_config.dossier_rejeu.empty() || _config.rejouee) _empreinte_finale = empreinte_complete();
}

double Principal::grace_ecoulee() const {
  return _grace_debut >= 0.0 ? moteur::Horloges::unix() - _grace_debut : -1.0;
}

double Principal::_heure_regle() const {
  const moteur::Arbre* a = arbre();
  return a && a->en_tic() ? _heure_murale : moteur::Horloges::unix();
}

void Principal::_relever_heure() {
  // Hors d'un pas, avant lui : l'heure entre par la porte, jouée au début du pas qui vient.
  // Seules les règles de l'expédition (absence, unités abandonnées) la lisent ; rejouée, la bataille ne la
  // prend que de son journal.
  if (!_expedition || _config.rejouee) return;
  const double h = moteur::Horloges::unix();
  if (std::abs(h - _heure_soumise) < 1.0) return;
  _heure_soumise = h;
  Ordre o;
  o.genre = Ordre::Genre::heure;
  o.camp = _joueur;
  o.rayon = h;
  soumettre(std::move(o));
}

void Principal::_regles() {
  int combattantes[2] = {0, 0};
  for (const Unite* u : liste_unites())
    if (u->vivant && u->est_combattante() && (u->camp == 0 || u->camp == 1)) ++combattantes[u->camp];
  const int moi = _joueur, lui = 1 - _joueur;
  const int obj = static_cast<int>(Logistique::OBJECTIF);
  const CampLogistique* cj = logistique() ? &logistique()->camp(moi) : nullptr;
  const CampLogistique* ce = logistique() ? &logistique()->camp(lui) : nullptr;
  if (cj && cj->res_arrivees >= Logistique::OBJECTIF)
    terminer(moi, moteur::formater("%d ressources rapportées à la base arrière", obj));
  else if (ce && ce->res_arrivees >= Logistique::OBJECTIF)
    terminer(lui, moteur::formater("L'ennemi a rapporté %d ressources à sa base arrière", obj));
  else if (ce && ce->etat == "detruite")
    terminer(moi, "Base déployable ennemie détruite : la Fédération se retire");
  else if (combattantes[lui] == 0)
    terminer(moi, "Toutes les unités ennemies sont détruites");
  else if (combattantes[moi] == 0 && !(cj && cj->etat == "retiree"))
    terminer(lui, "Toutes nos unités sont détruites");
}

void Principal::terminer(int camp, const std::string& raison) {
  if (_fini) return;
  _fini = true;
  _vainqueur = camp;
  moteur::journal(moteur::formater("fin de partie : %s gagne (%s) à %.0f s", nom_camp(camp), raison, _temps));
  // L'expédition se clôt avant l'écran de fin, qui montre son bilan.
  if (_expedition) _cloturer_expedition(camp == _joueur ? "victoire" : "defaite", raison);
  evenements.fin(camp == _joueur, raison);
  if (_bataille_campagne) envoyer_bataille(camp == _joueur);
}

std::array<double, 2> Principal::parts_pertes() const {
  const std::array<double, 2> pv = pv_camps();
  std::array<double, 2> parts{};
  for (int c = 0; c < 2; ++c) parts[c] = 1.0 - pv[c] / std::max(_pv_depart[c], 1.0);
  const int moi = _joueur;
  return {parts[moi], parts[1 - moi]};
}

void Principal::envoyer_bataille(bool victoire) {
  if (!_bataille_campagne || !_config.ticket) return;  // hors campagne en ligne, rien ne part
  const std::array<double, 2> parts = parts_pertes();
  evenements.texte_campagne("Résultat envoyé au serveur de la campagne…", TEXTE_CAMPAGNE);
  moteur::journal(moteur::formater("résultat de campagne (%s) : pertes %.2f, ennemi %.2f", victoire ? "victoire" : "défaite",
                                   parts[0], parts[1]));
  // L'envoi lui-même est l'affaire de l'abonné, au-dessus de la bataille (le client de la campagne en
  // ligne), qui rend sa réponse par `_reponse_bataille`.
  evenements.resultat_campagne(victoire, parts, *_config.ticket);
}

void Principal::_reponse_bataille(const moteur::Lien<Principal>& bataille, const moteur::Json& reponse,
                                  const std::array<double, 2>& parts) {
  Principal* b = bataille.get();
  if (!b) return;  // l'écran de bataille est parti : la réponse est perdue
  if (reponse.is_object() && moteur::json_booleen(reponse, "ok", false)) {
    // Des renforts peuvent faire monter les points de vie : une part négative se lit 0.
    const int pertes = static_cast<int>(std::max(parts[0], 0.0) * 100.0);
    const int ennemi = static_cast<int>(std::max(parts[1], 0.0) * 100.0);
    b->evenements.texte_campagne(
        moteur::formater("Résultat accepté par le serveur : pertes %d %%, ennemi %d %%", pertes, ennemi), ThemeJeu::M_SUCCES);
  } else {
    // Le message du serveur passe par le filtre de l'écran de fin (texte brut, coupé).
    b->evenements.texte_campagne(
        moteur::formater("Le serveur n'a pas retenu ce résultat (%s) : il résout la bataille lui-même",
                         moteur::json_texte(reponse, "message", "")),
        REFUS);
  }
}

void Principal::retour_base() {
  moteur::Arbre* a = arbre();
  if (!a) return;
  a->regler_echelle_temps(1.0);
  a->regler_pause(false);
  if (_expedition && !_fini) return;
  if (campagne()) campagne()->mode = "rapide";
  // Le ticket de campagne a été pris à l'ouverture : il n'y a plus rien à rendre au service.
  if (_bataille_campagne) {
    if (a->ecran_connu("campagne")) {
      a->changer_ecran("campagne");
      return;
    }
    // Sans carte de la campagne dans ce programme, le joueur n'est pas laissé sur la bataille finie.
    moteur::avertir("retour : pas d'écran de la carte de campagne, retour à la base arrière");
  }
  if (!a->changer_ecran("base_arriere")) moteur::avertir("retour : l'écran de la base arrière n'existe pas encore");
}

}  // namespace jeu

