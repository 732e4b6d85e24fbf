#include "scripts/interface/interface.h"

#include "moteur/base/journal.h"

namespace jeu {

Interface::Interface() : ComposantBataille("Interface") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

void Interface::message(const std::string& texte, const moteur::Couleur&) { moteur::journal("message : " + texte); }

}  // namespace jeu
