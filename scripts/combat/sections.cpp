#include "scripts/combat/sections.h"

#include <algorithm>

#include "scripts/combat/liste_unites.h"
#include "scripts/combat/unite.h"

namespace jeu {

const std::vector<std::pair<std::string, std::string>> Sections::NOMS_MISSIONS = {
    {"tenir", "Tenir"},         {"attaquer", "Attaquer"},   {"reconnaitre", "Reconnaître"},
    {"escorter", "Escorter"},   {"embusquer", "Embusquer"}, {"replier", "Se replier"},
};

Sections::Sections() : ComposantBataille("Sections") {}

std::shared_ptr<Section> Sections::est_section_entiere(const std::vector<Unite*>& selection) {
  if (selection.size() < 2 || !selection.front()) return nullptr;
  std::shared_ptr<Section> s = selection.front()->section;
  if (!s) return nullptr;
  std::size_t vivants = 0;
  for (const Unite* m : unites_de(s->membres))
    if (m->vivant) ++vivants;
  if (vivants != selection.size()) return nullptr;
  const std::vector<Unite*> membres = unites_de(s->membres);
  for (Unite* u : selection)
    if (!u || !u->vivant || std::find(membres.begin(), membres.end(), u) == membres.end()) return nullptr;
  return s;
}

// Appelés par le démarrage de la bataille ; le regroupement arrive avec les sections.
void Sections::former(const std::vector<Unite*>&) {}
void Sections::former_compagnie(const std::vector<Unite*>&) {}

}  // namespace jeu
