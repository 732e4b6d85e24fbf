// Racine de la bataille : l'empreinte de son état, pour comparer deux parties image à image.
#include <bit>
#include <cstdint>
#include <string>

#include "scripts/combat/principal.h"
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
};

}  // namespace

std::uint64_t Principal::empreinte() const {
  Hachage e;
  // Les unités, dans l'ordre de la liste de la bataille.
  const UnitesDe liste = liste_unites();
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
    for (bool b : {u->vivant, u->retiree, u->abandonnee, u->tombee, u->rentree, u->recuperee, u->a_recuperer,
                   u->irreparable})
      e.booleen(b);
  }
  e.entier(n);
  // Les ressources de chaque camp.
  if (const Logistique* l = logistique().get()) {
    for (int c = 0; c < 2; ++c) {
      const CampLogistique& cl = l->camp(c);
      e.texte(cl.etat);
      for (double v : {cl.res_sur_place, cl.res_en_route, cl.res_arrivees, cl.res_perdues, cl.rations,
                       cl.fournitures})
        e.reel(v);
      e.entier(cl.reserve);
    }
  }
  // La fin.
  e.booleen(_fini);
  e.entier(_vainqueur);
  return e.h;
}

}  // namespace jeu
