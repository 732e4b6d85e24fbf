// Terrain : lecture des unités de la bataille pour la vue, le couvert et la vitesse. Rangé avec les
// unités : le champ ne les connaît que par déclaration avancée.
#include "scripts/combat/unite.h"
#include "scripts/champ/terrain.h"

namespace jeu {

int Terrain::genre_de(const TypeUnite& type) { return genre_de(type.infanterie, type.a_pied, type.lourd, type.fixe); }

ProfilSol Terrain::profil(const Unite& u) {
  ProfilSol p;
  p.id = u.id();
  p.aerien = u.aerien;
  if (u.donnees) {
    p.infanterie = u.donnees->infanterie;
    p.a_pied = u.donnees->a_pied;
    p.lourd = u.donnees->lourd;
    p.fixe = u.donnees->fixe;
  }
  p.genre_nav = u.genre_nav;
  p.position = u.position();
  p.vitesse = static_cast<float>(u.vitesse);
  p.avant = u.avant();
  p.instant = u.temps_bataille();
  return p;
}

bool Terrain::voit(Unite& obs, const Unite& cible) const {
  ProfilSol o = profil(obs);
  o.ldv_cache = &obs.ldv_cache;
  return voit(o, profil(cible));
}

}  // namespace jeu
