// Cible de fuzz du lecteur JSON : aucun texte ne doit le faire tomber, et ce qu'il accepte se réécrit
// en un texte qu'il relit et réécrit à l'identique.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "moteur/donnees/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  const moteur::Json j = moteur::json_lire(texte);
  if (j.is_discarded()) return 0;
  const std::string ecrit = moteur::json_ecrire_trie(j);
  const moteur::Json relu = moteur::json_lire(ecrit);
  if (relu.is_discarded() || moteur::json_ecrire_trie(relu) != ecrit) std::abort();
  // Les lecteurs tolérants, sur n'importe quelle forme.
  (void)moteur::json_entier(j, "a", 1);
  (void)moteur::json_reel(j, "a", 1.0);
  (void)moteur::json_texte(j, "a", "");
  if (j.is_array() && !j.empty()) (void)moteur::json_vers_entier(j[0], 0);
  return 0;
}
