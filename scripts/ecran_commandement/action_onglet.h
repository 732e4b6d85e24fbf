#pragma once
// Une action d'un onglet du commandement : l'opération du service, puis `_action` de l'écran s'il existe
// encore (la réponse dite, le contenu refait, l'onglet relu).
#include <string>
#include <utility>

#include "moteur/noyau/tache.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

template <class F>
moteur::Tache<ReponseServeur> action_onglet(moteur::Lien<EcranCommandement> e, moteur::Lien<Commandement> lc, F appel,
                                            std::string texte) {
  if (!lc) co_return ReponseServeur{};
  const ReponseServeur r = co_await appel(*lc);
  EcranCommandement* s = e.get();
  if (!s) co_return r;
  co_return co_await s->_action(r, std::move(texte));
}

}  // namespace jeu
