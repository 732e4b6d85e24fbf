// Formes d'une condition attendue dans un co_await. Compilé par les essais « condition_temporaire_* »
// avec FORME = 0 (les formes sûres : doit se construire) ou 1 à 3 (une fermeture temporaire qui a des
// captures à détruire : la construction doit échouer sur le refus de la condition, pas sur autre chose).
#include <string>
#include <vector>

#include "moteur/base/objet.h"
#include "moteur/noyau/tache.h"

using namespace moteur;

namespace {
Tache<bool> attendre_que(Condition c) { co_return c(); }
}  // namespace

Tache<> essai(Objet* o) {
  Lien<Objet> l = o;
  std::string texte = "capturé";
  const double seuil = 2.0;
#if FORME == 0
  // Sûres : la fermeture nommée est copiée ; un temporaire sans rien à détruire passe tel quel.
  const auto vivant = [l] { return l.valide(); };
  co_await attendre_que(vivant);
  const std::function<bool()> nommee = [texte] { return !texte.empty(); };
  co_await attendre_que(nommee);
  co_await attendre_que([&l] { return l.valide(); });
  co_await attendre_que([o, seuil] { return o != nullptr && seuil > 1.0; });
  co_await attendre_que([] { return true; });
#elif FORME == 1
  // Le lien capturé par valeur lâcherait deux fois sa référence au bloc de vie.
  co_await attendre_que([l] { return l.valide(); });
#elif FORME == 2
  // De même pour une chaîne capturée par valeur.
  co_await attendre_que([texte] { return !texte.empty(); });
#elif FORME == 3
  // Enveloppée dans une fonction temporaire, la fermeture reste un temporaire de l'expression.
  co_await attendre_que(std::function<bool()>([l] { return l.valide(); }));
#endif
  (void)seuil;
}
