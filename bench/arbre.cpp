// Banc de la boucle d'images : 10 000 noeuds inactifs (100 groupes de 100 noeuds 3D, modes mêlés), une
// caméra qui tourne et écoute l'entrée, et 20 événements d'entrée par image que personne ne prend.
// Mesure : le coût d'une image sans affichage.
// Et le coût de tenir les listes à jour quand des effets naissent et meurent à chaque image.
#include <benchmark/benchmark.h>

#include <vector>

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

// Une pièce qui tourne chaque image et regarde l'entrée sans la prendre (pour mesurer le coût par noeud).
struct PieceActive : Noeud3D {
  int n = 0;
  using Noeud3D::Noeud3D;
  void traiter(double) override { ++n; }
  void entree_non_traitee(Evenement&) override { ++n; }
};

template <class Piece>
void peupler(Arbre& arbre) {
  auto* champ = arbre.racine().creer<Noeud>("champ");
  for (int g = 0; g < 100; ++g) {
    auto* groupe = champ->creer<Noeud3D>("groupe");
    // Quelques groupes tournent pendant la pause, d'autres sont explicitement pausables.
    if (g % 10 == 0) groupe->regler_mode(ModeTraitement::toujours);
    if (g % 10 == 5) groupe->regler_mode(ModeTraitement::pausable);
    for (int i = 0; i < 99; ++i) groupe->creer<Piece>("piece");
  }
  arbre.racine().creer<Camera>("camera");
}

template <class Piece>
void images(benchmark::State& etat) {
  Arbre arbre;
  peupler<Piece>(arbre);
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

// 10 000 noeuds inactifs : ni traitement ni entrée.
void BM_ImageDixMilleNoeuds(benchmark::State& etat) { images<Noeud3D>(etat); }
BENCHMARK(BM_ImageDixMilleNoeuds)->Unit(benchmark::kMicrosecond);

// Les mêmes, chacun traité et à l'écoute de l'entrée : le coût par noeud (mode lu dans le cache).
void BM_ImageDixMilleNoeudsActifs(benchmark::State& etat) { images<PieceActive>(etat); }
BENCHMARK(BM_ImageDixMilleNoeudsActifs)->Unit(benchmark::kMicrosecond);

// Les mêmes 10 000 noeuds inactifs et, à chaque image, quatre effets qui naissent sous des groupes
// différents et quatre qui sont libérés, comme les étincelles et la fumée d'une bataille : le coût de
// tenir les listes de traitement à jour.
void BM_ImageAvecEffetsQuiNaissentEtMeurent(benchmark::State& etat) {
  Arbre arbre;
  peupler<Noeud3D>(arbre);
  Noeud* champ = arbre.racine().trouver("champ");
  std::vector<Lien<Noeud>> effets;
  arbre.image(1.0 / 60.0);
  std::size_t g = 0;
  for (auto _ : etat) {
    for (int i = 0; i < 4; ++i) {
      g = (g + 37) % champ->nombre_enfants();
      effets.emplace_back(champ->enfant(g)->creer<PieceActive>("effet"));
    }
    if (effets.size() > 40)
      for (int i = 0; i < 4; ++i) {
        if (Noeud* e = effets.front().get()) e->liberer();
        effets.erase(effets.begin());
      }
    arbre.image(1.0 / 60.0);
  }
  etat.counters["effets"] = static_cast<double>(effets.size());
}
BENCHMARK(BM_ImageAvecEffetsQuiNaissentEtMeurent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
