// Unités du joueur sur la carte, dans et hors de la base : ce que le retrait et le départ comptent.
#include "scripts/combat/principal.h"

#include "scripts/combat/liste_unites.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

std::vector<Unite*> Principal::unites_joueur_carte() const {
  std::vector<Unite*> r;
  for (Unite* u : unites_de(unites))
    if (u && u->vivant && u->camp == joueur && !u->est_logistique() && !u->abandonnee) r.push_back(u);
  return r;
}

std::vector<Unite*> Principal::unites_dans_base() const {
  std::vector<Unite*> r;
  if (!logistique) return r;
  for (Unite* u : unites_joueur_carte())
    if (logistique->dans_base(*u)) r.push_back(u);
  return r;
}

std::vector<Unite*> Principal::unites_hors_base() const {
  std::vector<Unite*> r;
  for (Unite* u : unites_joueur_carte())
    if (!logistique || !logistique->dans_base(*u)) r.push_back(u);
  return r;
}

std::vector<Unite*> Principal::abandonnees_en_vie() const {
  std::vector<Unite*> r;
  for (Unite* u : unites_de(unites))
    if (u && u->vivant && u->camp == joueur && u->abandonnee) r.push_back(u);
  return r;
}

}  // namespace jeu
