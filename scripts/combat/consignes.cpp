#include "scripts/combat/consignes.h"

#include "scripts/combat/unite.h"

namespace jeu {

Consignes::Consignes() : ComposantBataille("Consignes") {}

namespace {
// Seules les unités vivantes, commandables et non fixes prennent consignes et seuils.
bool prend_consigne(const Unite* u) { return u && u->vivant && u->commandable() && !u->est_fixe(); }
}  // namespace

void Consignes::effacer(const std::vector<Unite*>& unites) {
  for (Unite* u : unites)
    if (prend_consigne(u)) {
      u->consigne.clear();
      u->cons_escorte = nullptr;
    }
}

double Consignes::seuil_suivant(const std::vector<Unite*>& unites) {
  const Unite* premiere = nullptr;
  for (const Unite* u : unites)
    if (prend_consigne(u)) {
      premiere = u;
      break;
    }
  if (!premiere) return 0.0;
  std::size_t i = 0;
  while (i < SEUILS.size() && SEUILS[i] < premiere->seuil_repli - 1e-9) ++i;
  const double s = SEUILS[(i + 1) % SEUILS.size()];
  // Le groupe de repli (points de vie de référence, déclenchement) arrive avec les consignes.
  for (Unite* u : unites)
    if (prend_consigne(u)) u->seuil_repli = s;
  return s;
}

}  // namespace jeu
