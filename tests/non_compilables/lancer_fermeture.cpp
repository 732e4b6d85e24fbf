// Formes de lancement d'une routine faite d'un lambda qui capture. Compilé par les essais
// « lancer_fermeture_* » avec FORME = 0 (les formes sûres : doit se construire) ou 1 à 4 (une forme
// dangereuse : la construction doit échouer sur le refus de la promesse, pas sur autre chose).
#include <string>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/tache.h"

using namespace moteur;

void essai(Arbre& arbre, Noeud& n) {
  std::string texte = "capturé";
#if FORME == 0
  // Sûres : l'appelable est gardé par lancer ; les valeurs passent en paramètres d'un lambda sans capture.
  n.lancer([texte](FermetureTenue) -> Tache<> {
    co_await image_suivante();
    (void)texte.size();
  });
  n.lancer([](std::string t) -> Tache<> {
    co_await image_suivante();
    (void)t.size();
  }(texte));
  n.lancer([&n] { return [](Noeud& m) -> Tache<> { co_await image_suivante(); (void)m; }(n); });
  // Un lambda nommé, attendu dans la routine où sa variable vit.
  n.lancer([texte](FermetureTenue) -> Tache<> {
    auto suite = [&texte](FermetureTenue) -> Tache<> {
      co_await image_suivante();
      (void)texte.size();
    };
    co_await suite(tenue(suite));
  });
#elif FORME == 1
  // La fermeture temporaire meurt à la fin de l'instruction ; la routine la relirait à l'image suivante.
  n.lancer([texte]() -> Tache<> {
    co_await image_suivante();
    (void)texte.size();
  }());
#elif FORME == 2
  // De même, gardée dans une variable avant d'être lancée par l'arbre.
  Tache<> t = [&texte]() -> Tache<> {
    co_await image_suivante();
    (void)texte.size();
  }();
  arbre.lancer(std::move(t));
#elif FORME == 3
  // La preuve ne se contrefait pas : seul lancer(appelable) en fait une.
  n.lancer([texte](FermetureTenue) -> Tache<> {
    co_await image_suivante();
    (void)texte.size();
  }(FermetureTenue{}));
#elif FORME == 4
  // Ni d'un temporaire : la preuve d'un lambda nommé ne se prend que d'une variable.
  n.lancer([texte](FermetureTenue t) -> Tache<> {
    co_await image_suivante();
    (void)texte.size();
    (void)t;
  }(tenue([texte](FermetureTenue) -> Tache<> { co_return; })));
#endif
  (void)arbre;
}
