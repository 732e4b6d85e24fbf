// Rafraîchissement de l'interface à chaque image : panneau logistique, cartes de la sélection,
// images par seconde, légende du calque ; part de l'écran laissée au champ de bataille.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/robots.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

using moteur::Controle;
using moteur::Etiquette;

// --- Textes du panneau logistique ---

std::pair<std::string, moteur::Couleur> Interface::etat_base(const std::string& etat) {
  if (etat == "active") return {"Base déployable", {0.9f, 0.94f, 0.97f}};
  if (etat == "detruite") return {"Base DÉTRUITE", {1.0f, 0.45f, 0.35f}};
  return {"Retirée (unités seules)", {1.0f, 0.6f, 0.4f}};
}

std::string Interface::texte_ressources(const CampLogistique& cp) {
  return moteur::formater("Ressources : sur place %d · en route %d", static_cast<int>(cp.res_sur_place),
                          static_cast<int>(cp.res_en_route));
}

std::string Interface::texte_objectif(const CampLogistique& cp, const CampLogistique& ce) {
  return moteur::formater("Arrivées à l'arrière (objectif %d) : nous %d · ennemi %d",
                          static_cast<int>(Logistique::OBJECTIF), static_cast<int>(cp.res_arrivees),
                          static_cast<int>(ce.res_arrivees));
}

std::string Interface::texte_fournitures(const CampLogistique& cp) {
  if (cp.etat != "active") return "Coupés de l'arrière : plus de renforts ni de fournitures";
  std::string rations;
  if (cp.rations >= 0.0)
    rations = moteur::formater(" · Rations %d%s", static_cast<int>(cp.rations), cp.affame ? " (FAIM)" : "");
  const int n = static_cast<int>(cp.remplacements.size());
  const std::string demandes = n > 0 ? moteur::formater(" (%d demandé%s)", n, n > 1 ? "s" : "") : std::string();
  return moteur::formater("Fournitures %d%s · Renforts en réserve %d%s", static_cast<int>(cp.fournitures),
                          rations.c_str(), cp.reserve, demandes.c_str());
}

std::string Interface::texte_convois(const CampLogistique& cp, const std::function<double(const Convoi&)>& reste) {
  std::vector<std::string> l;
  for (const auto& c : cp.convois) {
    if (!c || c->etat == "fini") continue;
    const std::string t = reste ? Logistique::_mmss(reste(*c)) : std::string("?");
    l.push_back((c->sens == "front" ? "vers le front " : "vers l'arrière ") + t);
    if (l.size() == 3) break;
  }
  if (l.empty()) return "Convois : aucun";
  std::string r = "Convois : ";
  for (std::size_t i = 0; i < l.size(); ++i) r += (i ? " · " : "") + l[i];
  return r;
}

Interface::EtatAmelioration Interface::etat_amelioration(const std::string& cout, const std::string& refus) {
  EtatAmelioration e;
  e.texte = cout.empty() ? "Base au maximum"
                         : moteur::formater("Améliorer +%d m", static_cast<int>(Logistique::PAS_PERIMETRE));
  if (!cout.empty()) e.bulle = "Coût : " + cout + (refus.empty() ? std::string() : " — " + refus);
  e.actif = refus.empty();
  return e;
}

std::string Interface::texte_retour_abandon(int n) {
  const char* s = n > 1 ? "s" : "";
  return moteur::formater("Retour à la base arrière\n(%d abandonnée%s laissée%s sur place)", n, s, s);
}

// --- Détail du panneau ---

void Interface::logistique_detaillee(bool montre) {
  logistique_detail = montre;
  for (auto& l : lignes_detail)
    if (Controle* c = l.get()) c->regler_visible(montre);
  if (btn_details) btn_details->regler_texte(montre ? "Détails ▴" : "Détails ▾");
  if (panneau_logistique) panneau_logistique->reinitialiser_taille_differee();
}

// --- Chaque image ---

void Interface::traiter(double delta) {
  if (!racine || !jeu) return;
  // Les faits de l'image, si la racine ne les a pas déjà vidés (pendant la pause, elle ne traite pas).
  jeu->vider_evenements();
  // La boîte de faction d'abord : les capacités ont fait leur pas, la rangée se pose sur sa hauteur.
  if (barre_actions) barre_actions->maj_boite();
  if (Controle::taille_vue_courante() != _vue_ajustee) {
    _ajuster_racine();
    // Les cartes de la sélection se rangent à la nouvelle largeur.
    maj_selection();
  }
  // Panneau logistique ; absence.
  _maj_logistique();
  _maj_grace();
  // Cartes de la sélection.
  _maj_cartes();
  _colonnes_sur_la_barre();
  // La place libre a changé sous les cartes (barre d'actions montée ou agrandie, détail logistique) :
  // elles se rangent de nouveau, jamais sous la barre.
  if (panneau_sel && panneau_sel->visible() && _place_cartes(_hauteur_carte_sel) != _place_sel) maj_selection();
  // Fil des messages et aide : horloge de l'image (échelle du temps comprise, pause aussi).
  _maj_fil(delta);
  _maj_aide(delta);
  // Rafraîchissement lent : liste sous le feu, barre de compagnie.
  _t_lent -= delta;
  if (_t_lent <= 0.0) {
    _t_lent = 1.0;
    maj_feu();
    maj_compagnie();
  }
  // Images par seconde.
  if (lbl_ips && arbre()) {
    // Images dessinées pendant la dernière seconde de l'horloge monotone.
    const std::int64_t ms = moteur::Horloges::monotone_ms();
    if (_ips_depuis_ms < 0) {
      _ips_depuis_ms = ms;
      _ips_images = arbre()->images_dessinees();
    } else if (ms - _ips_depuis_ms >= 1000) {
      const double ips = static_cast<double>(arbre()->images_dessinees() - _ips_images) * 1000.0 /
                         static_cast<double>(ms - _ips_depuis_ms);
      _ips_depuis_ms = ms;
      _ips_images = arbre()->images_dessinees();
      const std::string t = moteur::formater("%d i/s", static_cast<int>(ips));
      if (lbl_ips->texte() != t) lbl_ips->regler_texte(t);
    }
  }
  // Légende du calque.
  if (lbl_terrain && lbl_terrain->visible()) _maj_terrain();
  // La surcouche se redessine.
  if (surcouche) surcouche->redessiner();
}

// Les colonnes des consignes et des missions, centrées sur le bord droit, montent au-dessus de la barre
// d'actions quand elle est assez haute pour les toucher (sélection de toute la compagnie) ; jamais
// au-dessus de la rangée du haut (« Rejouer », « Base arrière ») : quand elles n'y tiennent pas, elles
// restent à leur place et la barre se range à leur gauche.
void Interface::_colonnes_sur_la_barre() {
  const BarreActions* c = barre_actions.get();
  const moteur::Controle* rangee = c ? c->rangee.get() : nullptr;
  const float e = static_cast<float>(jeu && jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  const glm::vec2 zone = Controle::taille_vue_courante() / e;
  // Le haut de la barre à sa largeur pleine (marge de 12), qu'elle soit rangée à côté ou non : le choix
  // ne dépend pas de la place qu'il donne.
  float haut_barre = std::numeric_limits<float>::infinity();
  if (rangee && rangee->visible()) {
    const float h = c->hauteur_rangee(c->largeur_libre(12.0f));
    if (h > 0.0f) haut_barre = zone.y - c->_bas_barre() - h;
  }
  // Le bas de la rangée du haut.
  float sous_le_haut = 12.0f;
  if (const moteur::Controle* haut = btn_pause ? dynamic_cast<const moteur::Controle*>(btn_pause->parent()) : nullptr)
    sous_le_haut = haut->rect_global().fin().y / e;
  sous_le_haut += ECART_COLONNE_BARRE;
  float marge = 12.0f;
  const std::array<std::pair<moteur::Controle*, float>, 2> colonnes = {
      std::pair<moteur::Controle*, float>{boite_consignes.get(), 0.0f}, {boite_missions.get(), -30.0f}};
  for (std::size_t k = 0; k < colonnes.size(); ++k) {
    moteur::Controle* b = colonnes[k].first;
    if (!b) continue;
    const glm::vec2 t = b->taille_min_combinee();
    // Centrée : son milieu au milieu de l'écran, plus son décalage propre.
    const float haut_centre = zone.y * 0.5f + colonnes[k].second - t.y * 0.5f;
    const float bas_centre = haut_centre + t.y;
    float monte = 0.0f;
    if (bas_centre + ECART_COLONNE_BARRE > haut_barre) {
      const float montee = haut_barre - ECART_COLONNE_BARRE - bas_centre;
      if (haut_centre + montee >= sous_le_haut) {
        monte = montee;
      } else {
        // Pas de place au-dessus de la barre : la colonne reste sous la rangée du haut, la barre à côté.
        monte = std::max(0.0f, sous_le_haut - haut_centre);
        if (b->visible()) marge = std::max(marge, 12.0f + t.x + ECART_COLONNE_BARRE);
      }
    }
    if (std::abs(monte - _monte_colonne[k]) < 0.5f) continue;
    _monte_colonne[k] = monte;
    const float y = colonnes[k].second + monte;
    b->regler_decalages(-12.0f, y, -12.0f, y);
  }
  _marge_barre = marge;
}

void Interface::_maj_cartes() {
  if (!boite_sel) return;
  for (Controle* carte : boite_sel->enfants_controles()) {
    for (Controle* e : carte->enfants_controles()) {
      if (e->a_meta("robot") || e->a_meta("fortif")) {
        auto* l = dynamic_cast<Etiquette*>(e);
        if (!l) continue;
        const Unite* u = e->meta_ou<moteur::Lien<Unite>>(e->a_meta("robot") ? "robot" : "fortif", {}).get();
        std::string t;
        if (u && e->a_meta("fortif")) {
          if (jeu->fortifs()) t = jeu->fortifs()->texte(*u);
        } else if (u && u->type == "pilotes") {
          t = moteur::formater("%d Aiguille%s", u->aiguilles, u->aiguilles > 1 ? "s" : "");
        } else if (u && jeu->robots()) {
          t = jeu->robots()->texte(*u);
        }
        if (l->texte() != t) {
          l->regler_texte(t);
          if (e->a_meta("robot")) l->regler_info_bulle(t);
        }
        continue;
      }
      auto* b = dynamic_cast<moteur::BarreProgression*>(e);
      if (!b || !e->a_meta("unite")) continue;
      const Unite* u = e->meta_ou<moteur::Lien<Unite>>("unite", {}).get();
      if (!u) continue;  // unité partie : la carte garde ses dernières valeurs
      if (!e->a_meta("jauge")) {
        b->regler_valeur(u->pv);
      } else if (e->meta_ou<int>("jauge", 0) == 0) {
        b->regler_valeur(u->carburant / std::max(u->carburant_max, 1.0));
      } else {
        b->regler_valeur(u->munitions / std::max(static_cast<double>(u->munitions_max), 1.0));
      }
    }
  }
}

void Interface::_maj_logistique() {
  Logistique* lg = jeu->logistique().get();
  if (!lg) return;
  const CampLogistique& cp = lg->camp(jeu->joueur());
  const CampLogistique& ce = lg->camp(1 - jeu->joueur());
  const bool active = lg->active(jeu->joueur());
  // Base.
  const auto [texte_base, couleur_base] = etat_base(cp.etat);
  if (lbl_base->texte() != texte_base) {
    lbl_base->regler_texte(texte_base);
    lbl_base->regler_couleur(couleur_base.vec());
  }
  const Unite* base = cp.base.get();
  barre_base->regler_visible(active);
  if (active && base) {
    if (barre_base->max() != base->pv_max) barre_base->regler_max(base->pv_max);
    barre_base->regler_valeur(base->pv);
  }
  // Lignes de texte.
  auto ecrire = [](moteur::Lien<Etiquette>& l, const std::string& t) {
    if (l && l->texte() != t) l->regler_texte(t);
  };
  ecrire(lbl_res, texte_ressources(cp));
  ecrire(lbl_obj, texte_objectif(cp, ce));
  barre_obj->regler_valeur(cp.res_arrivees);
  barre_obj_ennemi->regler_valeur(ce.res_arrivees);
  ecrire(lbl_fourn, texte_fournitures(cp));
  // Temps restant d'un convoi : compte à rebours hors carte, sinon début + durée prévue - temps.
  const double temps = jeu->temps();
  ecrire(lbl_convois, texte_convois(cp, [temps](const Convoi& c) {
           return c.etat == "hors_carte" ? c.t : std::max(0.0, c.debut + c.duree_prevue - temps);
         }));
  ecrire(lbl_perimetre, moteur::formater("Périmètre %d m", static_cast<int>(lg->rayon_perimetre(jeu->joueur()))));
  btn_ameliorer->regler_visible(active);
  if (active) {
    const Quantites cout = lg->cout_amelioration(jeu->joueur());
    const EtatAmelioration e =
        etat_amelioration(cout.empty() ? std::string() : Logistique::texte_cout(cout), lg->refus_amelioration(jeu->joueur()));
    if (btn_ameliorer->texte() != e.texte) btn_ameliorer->regler_texte(e.texte);
    btn_ameliorer->regler_info_bulle(e.bulle);
    btn_ameliorer->regler_desactive(!e.actif);
    btn_ameliorer->regler_modulation({1.0f, 1.0f, 1.0f, e.actif ? 1.0f : 0.45f});
  }
  // Expédier et se retirer : seulement avec la base active.
  for (moteur::Bouton* b : {btn_expedier.get(), btn_retirer.get()}) {
    b->regler_desactive(!active);
    b->regler_modulation({1.0f, 1.0f, 1.0f, active ? 1.0f : 0.4f});
  }
  // Retour en laissant les abandonnées.
  int abandonnees = 0;
  if (!active)
    for (const Unite* u : unites_de(jeu->unites()))
      if (u->vivant && u->camp == jeu->joueur() && u->abandonnee) ++abandonnees;
  const bool montre = jeu->expedition() && !active && !jeu->fini() && abandonnees > 0 &&
                      (cp.etat == "detruite" || jeu->evacues().empty());
  if (btn_retour_abandon->visible() != montre) btn_retour_abandon->regler_visible(montre);
  if (montre) {
    const std::string t = texte_retour_abandon(abandonnees);
    if (btn_retour_abandon->texte() != t) {
      btn_retour_abandon->regler_texte(t);
      btn_retour_abandon->regler_taille_min({328.0f, 64.0f});
    }
  }
}

// --- Part de l'écran laissée au champ de bataille ---

std::vector<moteur::Rect2D> Interface::rects_masquants() const {
  std::vector<moteur::Rect2D> r;
  if (!racine || !jeu) return r;
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  const Controle* fil = messages.get();
  const Controle* sur = surcouche.get();
  std::function<void(const Controle&)> visiter = [&](const Controle& c) {
    for (Controle* f : c.enfants_controles()) {
      if (!f->visible() || f == fil || f == sur) continue;
      if (f->est_panneau() || f->est_bouton() || f->a_meta("minicarte")) {
        const moteur::Rect2D g = f->rect_global();
        r.push_back({g.position / e, g.taille / e});
      } else if (f->est_conteneur()) {
        visiter(*f);
      }
    }
  };
  visiter(*racine);
  return r;
}

double Interface::part_carte_libre() const {
  if (!racine) return 1.0;
  const std::vector<moteur::Rect2D> rects = rects_masquants();
  const glm::vec2 t = racine->taille();
  long libres = 0, total = 0;
  for (float y = 2.0f; y < t.y; y += 4.0f)
    for (float x = 2.0f; x < t.x; x += 4.0f) {
      ++total;
      const glm::vec2 p{x, y};
      if (std::none_of(rects.begin(), rects.end(), [&](const moteur::Rect2D& q) { return q.contient(p); })) ++libres;
    }
  return static_cast<double>(libres) / static_cast<double>(std::max(1L, total));
}

}  // namespace jeu
