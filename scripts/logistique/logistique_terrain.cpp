// Gisements et récolte ; ravitaillement en carburant et en munitions sur le terrain.
#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

double sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

const std::map<std::string, std::string> Logistique::MATIERE_GISEMENT = {{"carburant", "petrole"},
                                                                         {"mine", "minerai"},
                                                                         {"carriere", "minerai"},
                                                                         {"entrepot", "nourriture"},
                                                                         {"terres_rares", "terres_rares"}};

// --- Récolte ---

double Logistique::rythme_gisement(const Gisement& g) {
  return g.genre == "terres_rares" ? RYTHME_RECOLTE * 0.5 : RYTHME_RECOLTE;
}

void Logistique::_recolter(double dt) {
  Principal* p = jeu.get();
  if (!p) return;
  const UnitesDe unites = p->liste_unites();
  for (Gisement& g : gisements) {
    // Qui est là : les unités au sol qui ne sont pas de la logistique (base, camions, ouvrages).
    int n[2] = {0, 0};
    for (const Unite* u : unites) {
      if (!u->vivant || u->aerien || u->est_logistique() || (u->camp != 0 && u->camp != 1)) continue;
      if (sol(u->position(), g.pos) <= RAYON_RECOLTE) n[u->camp] += 1;
    }
    // L'occupant.
    g.occupant = n[0] > 0 && n[1] > 0 ? 2 : n[0] > 0 ? 0 : n[1] > 0 ? 1 : -1;
    g.recolte = false;
    // Pris une première fois par le joueur : les capacités de la faction le savent.
    if (g.occupant == p->joueur() && !g.pris) {
      g.pris = true;
      if (p->capacites()) p->capacites()->objectif_pris(g);
    }
    // Un camp seul, base debout, stock restant.
    if ((g.occupant == 0 || g.occupant == 1) && active(g.occupant) && g.stock > 0.0) {
      CampLogistique& cl = camp(g.occupant);
      const double q = std::min(rythme_gisement(g) * dt, g.stock);
      g.stock -= q;
      cl.res_sur_place += q;
      cl.recolte_totale += q;
      // Un tour sans durée (rafraîchir qui tient quoi) n'écrit pas de matière à zéro dans le détail.
      if (q > 0.0) cl.detail_sur_place[g.matiere] += q;
      g.recolte = true;
      if (g.occupant == p->joueur() && !g.annonce) {
        g.annonce = true;
        _annoncer_camp(g.occupant, Annonce::recolte_en_cours, g.nom);
      }
    }
  }
}

// --- Ravitaillement ---

bool Logistique::est_ravitailleur(const Unite& u) { return u.type == "castor" || u.type == "fourmi"; }

double Logistique::stock_plein(const Unite& u) { return u.type == "fourmi" ? Unite::STOCK_FOURMI : Unite::STOCK_CASTOR; }

bool Logistique::_dans_poste(const Unite& u) const {
  // La zone d'un poste avancé du génie compte comme la base.
  const Principal* p = jeu.get();
  return p && p->genie() && p->genie()->dans_poste(u.camp, u.pos2d());
}

bool Logistique::_a_la_base(const Unite& u) const {
  if (!active(u.camp)) return false;
  // Le rayon de service ne suit pas les améliorations du périmètre.
  return sol(u.position(), camp(u.camp).base_pos) <= RAYON_BASE || _dans_poste(u);
}

void Logistique::_ravitailler(double dt) {
  Principal* p = jeu.get();
  if (!p) return;
  const UnitesDe unites = p->liste_unites();
  // Les ravitailleurs vivants des deux camps, dans l'ordre de la bataille.
  std::vector<Unite*> vehicules;
  for (Unite* u : unites)
    if (u->vivant && est_ravitailleur(*u)) vehicules.push_back(u);
  // Chaque unité.
  for (Unite* u : unites) {
    if (!u->vivant || u->abandonnee || (u->camp != 0 && u->camp != 1)) continue;
    CampLogistique& cl = camp(u->camp);
    const bool base = _a_la_base(*u);
    // 2.2. Un ravitailleur refait son stock à la base, 10 fournitures par seconde.
    if (base && est_ravitailleur(*u) && u->stock < stock_plein(*u) && cl.fournitures > 0.0) {
      const double q = std::min({10.0 * dt, stock_plein(*u) - u->stock, cl.fournitures});
      u->stock += q;
      cl.fournitures -= q;
    }
    // 2.3. Besoins.
    const bool carbu = u->carburant_max > 0.0 && u->carburant < u->carburant_max - 1.0;
    const bool muni = u->munitions_max > 0 && u->munitions < u->munitions_max;
    if (!carbu && !muni) continue;
    // 2.4. Source.
    Unite* source = nullptr;
    if (!(base && cl.fournitures > 0.0)) {
      for (Unite* v : vehicules)
        if (v != u && v->camp == u->camp && !v->abandonnee && v->stock > 0.0 &&
            sol(v->position(), u->position()) <= RAYON_CASTOR) {
          source = v;
          break;
        }
      if (!source) continue;
    }
    // 2.5.
    double dispo = source ? source->stock : cl.fournitures;
    double cout = 0.0;
    const bool sans_m = u->sans_munitions(), sans_c = u->sans_carburant();
    // 2.6. Carburant.
    if (carbu) {
      const double f = std::min({0.15 * dt, 1.0 - u->carburant / u->carburant_max, dispo / COUT_PLEIN});
      u->carburant += f * u->carburant_max;
      cout += f * COUT_PLEIN;
      dispo -= f * COUT_PLEIN;
    }
    // 2.7. Munitions, par pas entiers jamais coupés.
    if (muni && dispo > 0.0) {
      const int manque = u->munitions_max - u->munitions;
      const int pas = std::min(std::max(1, static_cast<int>(std::ceil(u->munitions_max * 0.15 * dt))), manque);
      const double c = COUT_PLEIN * pas / u->munitions_max;
      if (c <= dispo) {
        u->munitions += pas;
        cout += c;
      }
    }
    // 2.8.
    if (source)
      source->stock = std::max(0.0, source->stock - cout);
    else
      cl.fournitures = std::max(0.0, cl.fournitures - cout);
    // 2.9. La prochaine pénurie sera de nouveau annoncée.
    if (!u->sans_munitions()) u->_alerte_munitions = false;
    if (!u->sans_carburant()) u->_alerte_carburant = false;
    // 2.10.
    if ((sans_m || sans_c) && !u->sans_munitions() && !u->sans_carburant() && u->camp == p->joueur()) {
      // Le ravitailleur par le premier mot de son type (vide : la base).
      std::string par;
      if (source) {
        const std::string& nom = source->donnees->nom;
        par = nom.substr(0, nom.find(' '));
      }
      _annoncer_camp(u->camp, Annonce::unite_ravitaillee, u->nom, par);
    }
  }
}

}  // namespace jeu
