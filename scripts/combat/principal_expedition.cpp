// Racine de la bataille, côté expédition : sort de chaque unité venue de la base arrière, clôture,
// relevé de chaque seconde, absence (délai de grâce sur l'horloge murale), retrait immédiat, visite de
// la base arrière pendant le combat et renforts poussés depuis sa réserve.
#include <algorithm>
#include <functional>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Les unités que la base arrière connaît : sur la carte, rentrées par la MSR, tombées après l'abandon ;
// du joueur, venues de la base, sauf une épave déjà annoncée à la base par la logistique.
std::vector<const Unite*> unites_de_la_base(const Principal& p) {
  std::vector<const Unite*> r;
  auto prendre = [&](const LiensLus& liste) {
    for (const auto& l : liste) {
      const Unite* u = l.get();
      if (!u || u->camp != p.joueur() || u->id_campagne <= 0 || u->epave_etat == "arrivee") continue;
      if (std::find(r.begin(), r.end(), u) == r.end()) r.push_back(u);
    }
  };
  prendre(p.unites());
  prendre(p.rentrees());
  prendre(p.tombees());
  return r;
}

// Une épave en route vers l'arrière, ou arrivée sans avoir encore été annoncée à la base.
bool epave_en_route(const std::string& etat) {
  return etat == "base" || etat == "convoi" || etat == "hors_carte" || etat == "rapatriee";
}

}  // namespace

// --- Sorts ---

std::string Principal::_sort_unite(const Unite& u, const std::string& resultat) const {
  if (u.tombee) return "perdue";
  if (u.rentree) return "rentree";
  if (u.vivant) return u.abandonnee && resultat != "victoire" ? "abandonnee" : "rentree";
  // Une épave arrivée à l'arrière que la logistique n'a pas annoncée compte comme sortie de la carte.
  if (u.epave_etat == "hors_carte" || u.epave_etat == "rapatriee") return "epave";
  return "perdue";
}

void Principal::_noter_position(SortUnite& e, const Unite& u) const {
  const glm::vec3 p = u.position();
  e.x = p.x;
  e.z = p.z;
  e.pv = u.pv / std::max(u.pv_max, 1.0);
  const double duree = campagne() ? campagne()->duree_abandon : Campagne::DUREE_ABANDON;
  e.jusqu = u.abandon_jusqu > 0.0 ? u.abandon_jusqu : _heure_regle() + duree;
}

SortsCarte Principal::sorts_retrait() const {
  SortsCarte s;
  const Logistique* lg = logistique().get();
  for (const Unite* u : unites_de_la_base(*this)) {
    SortUnite e;
    if (u->tombee) {
      e.sort = "perdue";
    } else if (u->rentree ||
               (u->vivant && !u->abandonnee && ((lg && lg->dans_base(*u)) || u->ordre() == "rapatrier"))) {
      e.sort = "rentree";
    } else if (u->vivant) {
      e.sort = "abandonnee";
      _noter_position(e, *u);
    } else if (epave_en_route(u->epave_etat)) {
      e.sort = "epave";
    } else {
      e.sort = "perdue";
    }
    e.xp = u->xp_gagne();
    s[std::to_string(u->id_campagne)] = e;
  }
  return s;
}

void Principal::_cloturer_expedition(const std::string& resultat, const std::string& raison) {
  _resultat_expedition = resultat;
  SortsCarte sorts;
  for (const Unite* u : unites_de_la_base(*this)) {
    SortUnite e;
    e.sort = _sort_unite(*u, resultat);
    e.xp = u->xp_gagne();
    // Sa position reste notée, même ramenée par une victoire.
    if (u->vivant && u->abandonnee) _noter_position(e, *u);
    sorts[std::to_string(u->id_campagne)] = e;
  }
  Bilan b;
  if (campagne() && campagne()->expedition.active) b = registre()->fin_expedition(resultat, raison, sorts);
  _bilan_expedition = b.vide() ? moteur::Json::object() : vers_json(b);
  moteur::journal(moteur::formater("expédition terminée (%s) : %d perte(s), %d matières rapportées", resultat,
                                   b.vide() ? 0 : b.pertes, b.vide() ? 0 : static_cast<int>(b.rapporte)));
}

void Principal::releve_expedition() {
  if (!_expedition || _fini || !campagne() || !campagne()->expedition.active) return;
  registre()->garder_sur_carte(sorts_retrait());
}

// --- Fenêtre et application ---

void Principal::notification(moteur::Notification n) {
  using N = moteur::Notification;
  const bool en_cours = _expedition && !_fini && campagne() && campagne()->expedition.active;
  switch (n) {
    case N::fermeture_demandee:
      if (en_cours) {
        releve_expedition();
        campagne()->sauvegarder();
      }
      break;
    case N::pause_application:
    case N::focus_perdu:
      if (en_cours) {
        releve_expedition();
        campagne()->sauvegarder();
        if (_grace_auto) _noter_absence(true, n == N::pause_application ? "arrière-plan" : "fenêtre quittée");
      }
      break;
    case N::reprise_application:
    case N::focus_gagne:
      if (_grace_auto) _noter_absence(false, "");
      break;
  }
}

void Principal::_noter_absence(bool debut, const std::string& cause) {
  // Seulement quand elle change quelque chose : une visite de la base n'a pas d'absence.
  if (debut && (!_expedition || _fini || _grace_debut >= 0.0 ||
                (campagne() && campagne()->combat_en_attente.get() == this)))
    return;
  if (!debut && _grace_debut < 0.0) return;
  Ordre o;
  o.genre = Ordre::Genre::absence;
  o.camp = _joueur;
  o.oui = debut;
  o.nom = cause;
  o.rayon = moteur::Horloges::unix();
  _jouer_sur_le_champ(o);
}

// --- Absence ---

void Principal::commencer_grace(const std::string& cause, std::optional<double> heure) {
  if (!_expedition || _fini || _grace_debut >= 0.0) return;
  if (campagne() && campagne()->combat_en_attente.get() == this) return;  // visite : l'absence ne compte pas
  _grace_debut = heure ? *heure : _heure_regle();
  _grace_cause = cause;
  if (campagne()) registre()->regler_grace(_grace_debut);
  moteur::journal(moteur::formater("absence (%s) : délai de grâce de %d s", cause, static_cast<int>(GRACE)));
}

void Principal::fin_grace(std::optional<double> heure) {
  if (_grace_debut < 0.0) return;
  // L'heure du retour que l'ordre porte ; sans elle, hors d'un pas l'horloge murale, dans un pas l'heure
  // murale de la bataille.
  const double t = (heure ? *heure : _heure_regle()) - _grace_debut;
  _grace_debut = -1.0;
  if (campagne()) registre()->regler_grace(std::nullopt);
  if (_fini) return;
  if (t >= GRACE) {
    // Le retrait passe par la porte des ordres : il se fait au pas suivant (tout de suite en pause).
    Ordre o;
    o.genre = Ordre::Genre::retrait;
    o.camp = _joueur;
    o.nom = moteur::formater("Absence de plus de %d min (délai de grâce écoulé) : compté comme un retrait",
                             static_cast<int>(GRACE / 60.0));
    soumettre(std::move(o));
    return;
  }
  const int s = static_cast<int>(t);
  evenements.annoncer(Annonce::retour_apres_absence, s);
  moteur::journal(moteur::formater("retour après %d s : l'expédition reprend", s));
}

// --- Retrait immédiat et départ ---

void Principal::retrait_immediat(const std::string& raison) {
  if (_fini || !_expedition || !campagne() || !campagne()->expedition.active) return;
  const SortsCarte sorts = sorts_retrait();
  int abandonnees = 0;
  for (const auto& [id, e] : sorts)
    if (e.sort == "abandonnee") ++abandonnees;
  const bool defaite = logistique() && logistique()->camp(_joueur).etat == "detruite";
  _fini = true;
  _vainqueur = defaite ? 1 - _joueur : -1;
  _resultat_expedition = defaite ? "defaite" : "retrait";
  const Bilan b = registre()->fin_expedition(_resultat_expedition, raison, sorts);
  _bilan_expedition = b.vide() ? moteur::Json::object() : vers_json(b);
  moteur::journal(moteur::formater("retrait immédiat (%s) : %d abandonnée(s)", raison, abandonnees));
  if (defaite)
    evenements.fin(false, raison);
  else
    evenements.fin_retrait(abandonnees, raison);
}

void Principal::quitter(bool fermer) {
  retrait_immediat("Quitter par le menu : retrait immédiat");
  if (campagne()) campagne()->sauvegarder();
  if (fermer && arbre()) arbre()->quitter(0);
}

// --- Visite de la base arrière ---

void Principal::visiter_base() {
  moteur::Arbre* a = arbre();
  if (!a || !_expedition || _fini || !campagne() || campagne()->combat_en_attente.valide()) return;
  // Les sorts du moment, gardés.
  releve_expedition();
  campagne()->sauvegarder();
  // La bataille attend dans la campagne ; plus rien de choisi.
  campagne()->combat_en_attente = this;
  selectionner({});
  // Plus rien d'elle ne tourne (ses pas, ses minuteries, ses composants) ni ne se montre.
  regler_mode(moteur::ModeTraitement::desactive);
  regler_visible(false);
  // Ses couches d'interface visibles, cachées ; ses environnements du monde, détachés.
  _mis_de_cote.clear();
  _env_de_cote.clear();
  std::vector<moteur::Noeud*> envs;
  std::function<void(moteur::Noeud&)> visiter = [&](moteur::Noeud& n) {
    for (const auto& e : n.enfants()) {
      if (auto* c = dynamic_cast<moteur::CoucheUi*>(e.get())) {
        if (c->visible()) {
          c->cacher();
          _mis_de_cote.emplace_back(c);
        }
      } else if (dynamic_cast<moteur::EnvironnementMonde*>(e.get())) {
        envs.push_back(e.get());
        continue;
      }
      visiter(*e);
    }
  };
  visiter(*this);
  for (moteur::Noeud* e : envs) {
    moteur::Noeud* parent = e->parent();
    _env_de_cote.emplace_back(moteur::Lien<moteur::Noeud>(parent), parent->retirer_enfant(e));
  }
  // La base arrière, à l'échelle du temps 1, à côté de la bataille suspendue.
  a->regler_echelle_temps(1.0);
  a->ouvrir_ecran_a_cote("base_arriere");
  moteur::journal(
      moteur::formater("visite de la base arrière pendant l'expédition (combat suspendu à %.0f s)", _temps));
}

void Principal::reprendre_combat() {
  moteur::Arbre* a = arbre();
  if (!a || !campagne() || campagne()->combat_en_attente.get() != this) return;
  campagne()->combat_en_attente = nullptr;
  // L'environnement et les couches reviennent.
  for (auto& [parent, env] : _env_de_cote)
    if (moteur::Noeud* p = parent.get(); p && env) p->ajouter_enfant(std::move(env));
  _env_de_cote.clear();
  for (auto& l : _mis_de_cote)
    if (auto* c = dynamic_cast<moteur::CoucheUi*>(l.get())) c->montrer();
  _mis_de_cote.clear();
  // La bataille se montre, tourne, redevient l'écran courant avec sa caméra.
  regler_visible(true);
  regler_mode(moteur::ModeTraitement::herite);
  a->regler_ecran_courant(this, "principal");
  if (cam() && cam()->camera) cam()->camera->regler_courante();
  // Sa vitesse.
  a->regler_echelle_temps(_vitesse_jeu);
  evenements.noter(faits::Commandes{});
  // Les renforts poussés partent tout de suite avec un convoi.
  if (logistique() && !logistique()->camp(_joueur).remplacements.empty() && logistique()->active(_joueur)) {
    Ordre o;
    o.genre = Ordre::Genre::renforts;
    o.camp = _joueur;
    soumettre(std::move(o));
  }
  moteur::journal(moteur::formater("retour sur la carte de combat (reprise à %.0f s)", _temps));
}

std::string Principal::renfort_depuis_base(int id) {
  if (!logistique() || !logistique()->active(_joueur)) return "plus de base déployable : aucun renfort possible";
  if (!campagne()) return "pas d'expédition en cours";
  const std::string refus = registre()->pousser_renfort(id);
  if (!refus.empty()) return refus;
  // La bataille est suspendue : l'écran de la base montre tout de suite le véhicule qui attend le convoi,
  // et son prochain pas, rejoué, le revoit arriver là.
  Ordre o;
  o.genre = Ordre::Genre::renfort_base;
  o.camp = _joueur;
  o.rayon = id;
  if (const FicheUnite* f = campagne()->unite(id)) o.nom = f->type;
  _jouer_sur_le_champ(o);
  return "";
}

void Principal::_renfort_pousse(const Ordre& o) {
  if (!logistique() || o.nom.empty()) return;
  // Rejouée, la bataille refait sur sa base jetable ce que le joueur y a fait : le véhicule en route.
  if (_config.rejouee && campagne())
    if (const std::string r = registre()->pousser_renfort(static_cast<int>(o.rayon)); !r.empty())
      moteur::avertir("renfort rejoué refusé par la base : " + r);
  CampLogistique& cl = logistique()->camp(_joueur);
  cl.remplacements.push_back(o.nom);
  if (campagne()) cl.reserve = static_cast<int>(campagne()->reserve().size());
}

}  // namespace jeu
