// Racine de la bataille : événements des unités, sélection du joueur et questions sur les camps.
#include <algorithm>
#include <optional>

#include "moteur/donnees/texte.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

template <class L>
void enlever(std::vector<L>& liste, const Unite* u) {
  liste.erase(std::remove_if(liste.begin(), liste.end(), [u](const L& l) { return !l.valide() || l.get() == u; }),
              liste.end());
}

}  // namespace

// --- Camps ---

std::string Principal::nom_camp(int camp) { return camp == ARVEL ? "la " + Factions::nom() : "la Fédération de Kostrava"; }

std::string Principal::nom_court(int camp) { return camp == ARVEL ? Factions::court() : "Kostrava"; }

moteur::Couleur Principal::couleur_camp(int camp) {
  return camp == ARVEL ? Factions::couleur() : moteur::Couleur{1.0f, 0.4f, 0.32f};
}

double Principal::mult_degats(int camp) const {
  if (camp == _joueur && _config.faction == "vargen" && logistique() && logistique()->affame(camp))
    return Factions::d(_config.faction).moral_faim.value_or(1.0);
  return 1.0;
}

glm::vec3 Principal::derniere_position_connue(const Unite& u, int camp) const {
  if (camp == _joueur && vision()) {
    auto it = vision()->derniere_pos.find(u.id());
    if (it != vision()->derniere_pos.end()) return it->second;
  }
  return u.position();
}

// --- Événements ---

void Principal::_sur_destruction(Unite* u) {
  if (!u) return;
  // Succession du chef de section.
  if (sections()) sections()->unite_perdue(*u);
  // Les robots terrestres.
  if (robots() && Robots::est_robot(u)) robots()->robot_detruit(*u);
  // La sélection.
  _perdre(*u);
  // Le message au joueur.
  if (u->donnees->rodeuse) {
    if (u->camp == _joueur && speciales() && !u->brouille) evenements.annoncer(Annonce::rodeuse_abattue);
  } else if (!u->est_logistique()) {
    if (u->camp == _joueur)
      evenements.annoncer(Annonce::unite_detruite, u->nom);
    else if (u->visible_pour[_joueur])
      evenements.annoncer(Annonce::ennemi_detruit, u->nom);
  }
  // La logistique, l'adversaire.
  if (logistique()) logistique()->unite_detruite(*u);
  if (ia()) ia()->unite_perdue(*u);
  _oublier_replis();
}

void Principal::oublier_unite(const Unite* u) {
  std::erase_if(_unites, [u](const moteur::Lien<Unite>& l) { return l.get() == u || !l; });
}

void Principal::retirer_unite(Unite* u) {
  if (!u) return;
  if (sections()) sections()->unite_perdue(*u);
  u->retirer();
  enlever(_unites, u);
  _espacement.invalider();
  if (vision()) vision()->derniere_pos.erase(u->id());
  _perdre(*u);
  _oublier_replis();
}

void Principal::_perdre(Unite& u) {
  PorteSelection* s = _porte_selection.get();
  const bool choisie = s && s->oublier(u);
  evenements.noter(faits::UnitePerdue{u.numero, u.camp, choisie});
}

void Principal::_oublier_replis() {
  if (consignes()) consignes()->_oublier_vides();
}

void Principal::signaler_logistique(Unite* u, const std::string& quoi) {
  if (!u || u->camp != _joueur) return;
  if (quoi == "munitions")
    evenements.annoncer(Annonce::plus_de_munitions, u->nom);
  else
    evenements.annoncer(Annonce::reservoir_vide, u->nom);
}

void Principal::signaler_drone(Unite* u, const std::string& quoi) {
  if (!u || u->camp != _joueur) return;
  if (quoi == "frappe")
    evenements.annoncer(Annonce::drone_a_frappe, u->nom);
  else if (quoi == "pret")
    evenements.annoncer(Annonce::drone_recharge, u->nom);
  else if (quoi == "sans_base")
    evenements.annoncer(Annonce::drone_sans_base, u->nom);
}

void Principal::signaler_degats(Unite* u, double, const glm::vec3& origine) {
  if (u && u->camp == KOSTRAVA && ia()) ia()->sous_le_feu(*u, origine);
}

void Principal::signaler_vision(Unite* u, bool vu) {
  if (!vu || _premier_contact || !u || !u->vivant || u->camp == _joueur) return;
  // Un ouvrage (rempart, pont, poste) n'est pas un contact : l'alerte attend la première vraie unité.
  if (u->donnees && u->donnees->structure) return;
  _premier_contact = true;
  evenements.annoncer(Annonce::premier_contact, u->nom);
}

void Principal::signaler_inatteignable(Unite* u) {
  if (!u || u->camp != _joueur) return;
  evenements.annoncer(Annonce::point_inatteignable, u->nom);
}

void Principal::signaler_brouillage(Unite* g, bool brouille, const Unite* brouilleur) {
  if (!g || (!g->aerien && !g->donnees->rodeuse)) return;
  AnnonceBrouillage& a = _annonces_brouillage[g->id()];
  const std::string par = brouilleur ? brouilleur->donnees->nom : std::string();
  // Revenu à l'état déjà dit : rien de neuf pour le joueur.
  if (a.dit == brouille) {
    a.en_attente = false;
    return;
  }
  if (_temps - a.t >= INTERVALLE_BROUILLAGE) {
    _annoncer_brouillage(*g, a, brouille, par);
    return;
  }
  // Trop tôt après la dernière annonce : l'état sera dit à la fin de l'intervalle s'il tient encore.
  a.en_attente = true;
  a.etat = brouille;
  a.par = par;
}

void Principal::suivre_brouillages() {
  for (auto it = _annonces_brouillage.begin(); it != _annonces_brouillage.end();) {
    AnnonceBrouillage& a = it->second;
    Unite* g = nullptr;
    if (a.en_attente)
      for (Unite* u : unites_de(_unites))
        if (u->id() == it->first) g = u;
    if (a.en_attente && (!g || !g->vivant)) {
      it = _annonces_brouillage.erase(it);
      continue;
    }
    if (a.en_attente && _temps - a.t >= INTERVALLE_BROUILLAGE) {
      a.en_attente = false;
      if (g->brouille != a.dit) _annoncer_brouillage(*g, a, g->brouille, a.par);
    }
    ++it;
  }
}

void Principal::_annoncer_brouillage(Unite& g, AnnonceBrouillage& a, bool brouille, const std::string& par) {
  a.en_attente = false;
  std::optional<Fait> fait;
  // Le drone est nommé par son propre type (Grive, Frelon, Essaim, Aiguille…), accordé en genre.
  const std::string& type = g.donnees->nom;
  const bool feminin = Unite::nom_feminin(g.type);
  if (g.donnees->rodeuse) {
    if (g.camp == _joueur && brouille) fait = faits::Message{Annonce::rodeuse_brouillee, {}};
  } else if (g.camp == _joueur) {
    if (brouille)
      fait = faits::DroneBrouille{g.numero, type, feminin, false, par};
    else
      fait = faits::Message{Annonce::drone_liaison_retablie, {type}};
  } else if (brouille && g.visible_pour[_joueur]) {
    // Nommé par le brouilleur qui l'a pris : une Sirène chez le Shenlan, un Écho ailleurs.
    fait = faits::DroneBrouille{g.numero, type, feminin, true, par};
  }
  // Sans message : un drone libéré revient au calme sans rien dire ; un drone ennemi pris hors de vue
  // n'a rien été dit au joueur.
  if (!fait) {
    if (!brouille) a.dit = false;
    return;
  }
  a.dit = brouille;
  a.t = _temps;
  std::visit([this](auto&& f) { evenements.noter(std::move(f)); }, std::move(*fait));
}

void Principal::signaler_abandon(int n) {
  if (n == 1)
    evenements.annoncer(Annonce::unite_abandonnee);
  else
    evenements.annoncer(Annonce::unites_abandonnees, n);
}

// --- Sélection ---

void Principal::selectionner(const std::vector<Unite*>& liste) {
  // Le choix est tenu par l'interface : sans elle, rien n'est choisi.
  PorteSelection* s = _porte_selection.get();
  if (!s) return;
  // L'ancienne sélection.
  const std::vector<Unite*> avant = unites_de(s->unites());
  // Les unités vivantes, du joueur et commandables.
  std::vector<Unite*> nouvelle;
  int abandonnees = 0;
  for (Unite* u : liste) {
    if (!u || !u->vivant || u->camp != _joueur) continue;
    if (u->abandonnee) ++abandonnees;
    if (!u->commandable()) continue;
    if (std::find(nouvelle.begin(), nouvelle.end(), u) == nouvelle.end()) nouvelle.push_back(u);
  }
  auto dans = [](const std::vector<Unite*>& v, const Unite* u) { return std::find(v.begin(), v.end(), u) != v.end(); };
  // Les drones quittent ou prennent leur cercle d'attente : un changement de la bataille, qui passe
  // par la porte (joué sur-le-champ, sous le doigt du joueur, et noté au journal pour le pas suivant).
  for (const bool prend : {false, true}) {
    Ordre o;
    o.genre = Ordre::Genre::attente;
    o.camp = _joueur;
    o.oui = prend;
    for (Unite* u : prend ? nouvelle : avant)
      if (u->aerien && !dans(prend ? avant : nouvelle, u)) o.unites.emplace_back(u);
    if (!o.unites.empty()) _jouer_sur_le_champ(std::move(o));
  }
  // Unités abandonnées dans la liste.
  if (abandonnees > 0) signaler_abandon(abandonnees);
  // Le choix, et l'affichage.
  s->poser(nouvelle);
  evenements.noter(faits::Selection{});
}

std::vector<const Unite*> Principal::drones_joueur() const {
  std::vector<const Unite*> v;
  for (const Unite* u : liste_unites())
    if (u->camp == _joueur && u->vivant && u->aerien && u->commandable()) v.push_back(u);
  return v;
}

Unite* Principal::drone_suivant() {
  const std::vector<const Unite*> drones = drones_joueur();
  if (drones.empty()) {
    evenements.annoncer(Annonce::aucun_drone);
    return nullptr;
  }
  std::size_t debut = 0;
  if (const std::vector<moteur::Lien<Unite>>& sel = selection(); sel.size() == 1) {
    auto it = std::find(drones.begin(), drones.end(), sel.front().get());
    if (it != drones.end()) debut = static_cast<std::size_t>(it - drones.begin()) + 1;
  }
  Unite* d = unite(drones[debut % drones.size()]);
  selectionner({d});
  if (cam()) cam()->centrer_sur(d->position(), false);
  return d;
}

}  // namespace jeu
