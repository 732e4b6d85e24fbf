// Banc de la boucle d'images : 10 000 noeuds inactifs (100 groupes de 100 noeuds 3D, modes mêlés), une
// caméra qui tourne et écoute l'entrée, et 20 événements d'entrée par image que personne ne prend.
// Mesure : le coût d'une image sans affichage.
#include <benchmark/benchmark.h>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/noeud3d.h"

namespace {

using namespace moteur;

// Un noeud qui tourne et écoute l'entrée (une caméra), sans prendre les événements.
struct Camera : Noeud3D {
  int vus = 0;
  double temps = 0.0;
  using Noeud3D::Noeud3D;
  void traiter(double d) override { temps += d; }
  void entree_non_traitee(Evenement& e) override { vus += e.type == TypeEvenement::mouvement_souris; }
};

void peupler(Arbre& arbre) {
  auto* champ = arbre.racine().creer<Noeud>("champ");
  for (int g = 0; g < 100; ++g) {
    auto* groupe = champ->creer<Noeud3D>("groupe");
    // Quelques groupes tournent pendant la pause, d'autres sont explicitement pausables.
    if (g % 10 == 0) groupe->regler_mode(ModeTraitement::toujours);
    if (g % 10 == 5) groupe->regler_mode(ModeTraitement::pausable);
    for (int i = 0; i < 99; ++i) groupe->creer<Noeud3D>("piece");
  }
  arbre.racine().creer<Camera>("camera");
}

void BM_ImageDixMilleNoeuds(benchmark::State& etat) {
  Arbre arbre;
  peupler(arbre);
  arbre.image(1.0 / 60.0);  // première image : l'arbre se met en place
  float x = 0.0f;
  for (auto _ : etat) {
    for (int i = 0; i < 20; ++i) {
      x = x > 1000.0f ? 0.0f : x + 1.0f;
      arbre.injecter(Evenement::mouvement({x, 300.0f}, {1.0f, 0.0f}, 0));
    }
    arbre.image(1.0 / 60.0);
  }
  etat.counters["noeuds"] = 10001;
}
BENCHMARK(BM_ImageDixMilleNoeuds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
