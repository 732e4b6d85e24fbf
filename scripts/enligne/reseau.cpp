#include "scripts/enligne/reseau.h"

#include "moteur/base/arguments.h"

namespace jeu {

Reseau::Reseau() : moteur::Noeud("Reseau") { regler_mode(moteur::ModeTraitement::toujours); }

bool Reseau::direct_hors_ligne() {
  for (const char* o : {"--autotest", "--vue", "--mesure", "--partie-rapide", "--simulation", "--base-essai",
                        "--hors-ligne"})
    if (moteur::Arguments::a(o)) return true;
  return false;
}

void Reseau::base_modifiee(const moteur::Json&) {}

}  // namespace jeu
