// Onglet « menaces » de l'écran du commandement.
#include "moteur/ui/conteneurs.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

// Tant que le service n'a rien reçu : « Chargement… ». Les cartes de l'onglet se construisent ici.
void EcranCommandement::_vue_menaces() {
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;
  if (c->menaces.empty()) _lbl(*liste, "Chargement…", 16, ThemeJeu::DOUX);
}

}  // namespace jeu
