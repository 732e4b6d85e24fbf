// Racine de la bataille : l'empreinte de son état, pour comparer deux parties image à image.
#include <bit>
#include <cstdint>
#include <string>

#include "scripts/appui/artillerie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// FNV-1a sur 64 bits, nourri valeur par valeur, octets de poids faible d'abord : le même état donne
// la même empreinte sur toute machine et avec tout compilateur.
struct Hachage {
  std::uint64_t h = 0xCBF29CE484222325ull;
  void octets(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 0x100000001B3ull;
    }
  }
  void entier(std::int64_t v) { octets(static_cast<std::uint64_t>(v), 8); }
  void booleen(bool b) { octets(b ? 1u : 0u, 1); }
  // Les bits tels quels : le moindre écart d'arrondi se voit.
  void reel(double v) { octets(std::bit_cast<std::uint64_t>(v), 8); }
  void reel(float v) { octets(std::bit_cast<std::uint32_t>(v), 4); }
  void texte(const std::string& t) {
    entier(static_cast<std::int64_t>(t.size()));
    for (unsigned char c : t) octets(c, 1);
  }
  void point(const glm::vec3& p) {
    reel(p.x);
    reel(p.y);
    reel(p.z);
  }
  void point(const glm::vec2& p) {
    reel(p.x);
    reel(p.y);
  }
  // Une unité par son numéro dans la bataille (-1 : aucune, ou partie).
  void unite(const Unite* u) { entier(u ? u->numero : -1); }
};

// L'état d'une suite sans la changer : deux tirages d'une copie.
std::uint64_t etat_suite(const moteur::Aleatoire& a) {
  moteur::Aleatoire copie = a;
  const std::uint64_t h = copie.brut();
  return (h << 32) ^ copie.brut();
}

// Le sort d'une unité (vivante, retirée, abandonnée…), pris par l'empreinte d'ensemble et par celle des unités.
void hacher_sort(Hachage& e, const Unite& u) {
  for (bool b : {u.vivant, u.retiree, u.abandonnee, u.tombee, u.rentree, u.recuperee, u.a_recuperer, u.irreparable})
    e.booleen(b);
}

// Les ressources de chaque camp, prises par l'empreinte d'ensemble et par celle de la logistique.
void hacher_logistique(Hachage& e, const Logistique& l) {
  for (int c = 0; c < 2; ++c) {
    const CampLogistique& cl = l.camp(c);
    e.texte(cl.etat);
    for (double v : {cl.res_sur_place, cl.res_en_route, cl.res_arrivees, cl.res_perdues, cl.rations, cl.fournitures})
      e.reel(v);
    e.entier(cl.reserve);
  }
}

}  // namespace

std::uint64_t Principal::empreinte() const {
  Hachage e;
  // Les unités, dans l'ordre de la liste de la bataille.
  const UnitesLues liste = liste_unites();
  std::int64_t n = 0;
  for (const Unite* u : liste) {
    ++n;
    e.texte(u->type);
    e.entier(u->camp);
    // La position de la simulation (le nœud de l'unité, pas son modèle posé sur la pente).
    const glm::vec3 p = u->position();
    e.reel(p.x);
    e.reel(p.y);
    e.reel(p.z);
    e.reel(u->lacet);
    e.reel(u->pv);
    e.entier(u->munitions);
    e.reel(u->carburant);
    e.reel(u->stock);
    hacher_sort(e, *u);
  }
  e.entier(n);
  // Les ressources de chaque camp.
  if (const Logistique* l = logistique().get()) hacher_logistique(e, *l);
  // La fin.
  e.booleen(_fini);
  e.entier(_vainqueur);
  return e.h;
}

const std::vector<std::string>& Principal::noms_composants() {
  static const std::vector<std::string> noms = {"hasard",   "unites",    "logistique", "civils",
                                                "sections", "artillerie", "ouvrages",  "guerre_electronique",
                                                "adversaire"};
  return noms;
}

std::vector<std::uint64_t> Principal::empreinte_complete() const {
  std::vector<std::uint64_t> r = empreintes_composants();
  r.insert(r.begin(), empreinte());
  return r;
}

std::vector<std::uint64_t> Principal::empreintes_composants() const {
  std::vector<std::uint64_t> r;
  // Les suites de la simulation (celle de la bataille, celle des civils).
  {
    Hachage e;
    e.entier(static_cast<std::int64_t>(etat_suite(_alea)));
    if (const Civils* c = civils().get()) e.entier(static_cast<std::int64_t>(etat_suite(c->alea)));
    r.push_back(e.h);
  }
  // Les unités : ce que l'empreinte d'ensemble en prend, et leurs ordres, cibles et états de tir.
  {
    Hachage e;
    for (const Unite* u : liste_unites()) {
      e.entier(u->numero);
      e.texte(u->type);
      e.point(u->position());
      e.reel(u->lacet);
      e.reel(u->pv);
      e.entier(u->munitions);
      e.reel(u->carburant);
      e.reel(u->stock);
      e.texte(u->ordre());
      e.unite(u->cible_ordre.get());
      e.unite(u->cible_tir.get());
      e.reel(u->tir_retenu());
      e.reel(u->xp_gagne());
      e.entier(u->niveau());
      e.booleen(u->deguise());
      hacher_sort(e, *u);
    }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const Logistique* l = logistique().get()) hacher_logistique(e, *l);
    e.booleen(_fini);
    e.entier(_vainqueur);
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const Civils* cv = civils().get()) {
      for (const Civil* c : cv->liste()) {
        e.texte(c->etat);
        e.point(c->position());
        e.reel(c->cap);
        e.reel(c->pv);
        e.booleen(c->fige);
        e.booleen(c->visible());
      }
      for (int k = 0; k < 2; ++k) {
        e.entier(cv->tues[static_cast<std::size_t>(k)]);
        e.entier(cv->blesses[static_cast<std::size_t>(k)]);
      }
      e.entier(static_cast<std::int64_t>(cv->incidents.size()));
      for (const SecteurRenseignement& s : cv->secteurs) {
        e.entier(s.camp);
        e.point(s.pos);
        e.reel(s.jusqu);
      }
    }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const Sections* ss = sections().get()) {
      for (const moteur::PartTenue<Section>& s : ss->liste) {
        e.texte(s->mission);
        e.texte(s->etat);
        e.point(s->but);
        e.entier(s->bond);
        e.reel(s->t);
        e.entier(s->pas_bonds);
        e.unite(s->chef.get());
        e.unite(s->cible.get());
      }
      e.entier(ss->bonds_faits);
    }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const Artillerie* a = artillerie().get()) {
      for (const ObusEnVol& o : a->obus_en_vol) {
        e.point(o.p);
        e.reel(o.t);
        e.reel(o.total);
        e.texte(o.piece);
        e.entier(o.camp);
      }
      for (const Designation& d : a->designations) {
        e.point(d.pos);
        e.reel(d.jusqu);
        e.entier(d.camp);
      }
      for (int c = 0; c < 2; ++c) {
        e.entier(a->coups_tires[static_cast<std::size_t>(c)]);
        e.entier(a->impacts[static_cast<std::size_t>(c)]);
      }
    }
    // Les missions de tir et les recharges, pièce par pièce.
    for (const Unite* u : liste_unites())
      if (const RoleArtillerie* ra = u->artillerie()) {
        e.entier(u->numero);
        e.reel(ra->arti_recharge);
        e.booleen(ra->contre_batterie);
        if (const MissionTir* m = ra->tir_arti.get()) {
          e.point(m->point);
          e.entier(m->coups);
          e.reel(m->t);
          e.entier(m->faits);
        }
      }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const Fortifications* f = fortifs().get())
      for (const auto& p : f->positions) {
        e.point(p->pos);
        e.reel(p->t);
        e.entier(p->palier);
        e.unite(p->occupant.get());
        e.entier(p->camp);
      }
    if (const Genie* g = genie().get()) {
      for (const auto& p : g->epaulements) {
        e.point(p->pos);
        e.unite(p->occupant.get());
      }
      for (const auto& p : g->fosses) {
        e.point(p->a);
        e.point(p->b);
      }
      for (const auto& p : g->barbeles) {
        e.point(p->a);
        e.point(p->b);
      }
      e.entier(static_cast<std::int64_t>(g->remparts.size()));
    }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const GuerreElectronique* g = ge().get()) {
      for (const DetectionGonio& d : g->detections) {
        e.unite(d.unite.get());
        e.point(d.pos);
        e.reel(d.rayon);
        e.entier(d.freq);
        e.reel(d.t);
      }
      e.entier(g->sauts_kostrava);
      e.entier(g->robots_brouilles);
      for (const auto& [id, t] : g->_brouille_t) e.reel(t);
    }
    r.push_back(e.h);
  }
  {
    Hachage e;
    if (const IAKostrava* ia_ = ia().get()) {
      e.booleen(ia_->pense);
      for (const GroupeIA& g : ia_->groupes) {
        e.texte(g.etat);
        e.unite(g.cible.get());
        e.reel(g.attente);
        e.entier(static_cast<std::int64_t>(g.unites.size()));
      }
      e.entier(ia_->tirs_arti);
    }
    r.push_back(e.h);
  }
  return r;
}

}  // namespace jeu
