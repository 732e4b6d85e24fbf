// Banc de la détection et du champ de vue, sans affichage, sur la bataille rapide de la petite carte :
// un passage de visibilité des deux camps, le premier champ complet de tous les observateurs du joueur,
// un calque de couvert complet pour un char près du village.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

#include "partie_banc.h"
#include "dossier_jetable.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"

namespace {

DossierJetable dossier;

struct Bataille {
  std::unique_ptr<moteur::Arbre> arbre = std::make_unique<moteur::Arbre>();
  jeu::Principal* p = banc::ouvrir_bataille(*arbre, nullptr, false, 1);
};

// Sans le cache de vue (chaque ligne de vue recalculée) ou avec lui (un passage qui suit de moins de
// 200 ms le précédent, comme à vitesse double où il en vient un toutes les 60 ms).
void calculer(benchmark::State& etat, bool cache, bool contact = false) {
  Bataille b;
  if (!b.p) {
    etat.SkipWithError("pas de bataille");
    return;
  }
  // Au contact : la force ennemie rapprochée à 350 m de l'ancre du joueur, chacun à portée de l'autre.
  if (contact)
    for (jeu::Unite* u : jeu::unites_de(b.p->unites()))
      if (u->camp == 1) {
        const glm::vec3 q = u->position() - glm::vec3(860.0f, 0.0f, 0.0f);
        u->regler_position({q.x, b.p->terrain()->hauteur(q.x, q.z), q.z});
      }
  jeu::Vision& v = *b.p->vision();
  v.calculer();
  for (auto _ : etat) {
    if (!cache)
      for (jeu::Unite* u : jeu::unites_de(b.p->unites())) u->ldv_cache.clear();
    v.calculer();
  }
  etat.counters["unites"] = static_cast<double>(b.p->unites().size());
  int vus = 0;
  for (const jeu::Unite* u : jeu::unites_de(b.p->unites())) vus += u->camp == 1 && u->visible_pour[0];
  etat.counters["ennemis_vus"] = vus;
}
void BM_VisionCalculer(benchmark::State& etat) { calculer(etat, false); }
void BM_VisionCalculer_Cache(benchmark::State& etat) { calculer(etat, true); }
void BM_VisionCalculer_Contact(benchmark::State& etat) { calculer(etat, false, true); }
BENCHMARK(BM_VisionCalculer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisionCalculer_Cache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisionCalculer_Contact)->Unit(benchmark::kMicrosecond);

// Du champ vide au premier champ complet (les images coupent le travail ; on compte leur nombre).
void BM_ChampVuePremier(benchmark::State& etat) {
  Bataille b;
  if (!b.p) {
    etat.SkipWithError("pas de bataille");
    return;
  }
  jeu::ChampVue& c = *b.p->champ_vue();
  double images = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    while (!c._vues.empty()) c._retirer_vue(c._vues.begin()->first);
    c._file.clear();
    c._tache.reset();
    c.relief_pret = false;
    etat.ResumeTiming();
    int n = 0;
    while (!c.relief_pret) {
      c._suivre();
      c._etape_champ(1.0 / 30.0);
      ++n;
    }
    images += n;
  }
  etat.counters["images"] = images / static_cast<double>(etat.iterations());
  etat.counters["observateurs"] = static_cast<double>(c._vues.size());
  etat.counters["echantillons"] = static_cast<double>(c.mesures.echantillons) / static_cast<double>(etat.iterations());
}
BENCHMARK(BM_ChampVuePremier)->Unit(benchmark::kMillisecond);

// Une image du champ une fois fait, les observateurs toujours en mouvement : le budget en échantillons
// doit coûter de l'ordre de 1,2 ms sur la machine de référence.
void BM_ChampVueImage(benchmark::State& etat) {
  Bataille b;
  if (!b.p) {
    etat.SkipWithError("pas de bataille");
    return;
  }
  jeu::ChampVue& c = *b.p->champ_vue();
  while (!c.relief_pret) {
    c._suivre();
    c._etape_champ(1.0 / 30.0);
  }
  const std::int64_t avant = c.mesures.echantillons;
  for (auto _ : etat) {
    etat.PauseTiming();
    for (jeu::Unite* u : jeu::unites_de(b.p->unites()))
      if (u->camp == 0) u->regler_position(u->position() + glm::vec3(11.0f, 0.0f, 0.0f));
    etat.ResumeTiming();
    c._suivre();
    c._etape_champ(1.0 / 30.0);
  }
  etat.counters["echantillons"] =
      static_cast<double>(c.mesures.echantillons - avant) / static_cast<double>(etat.iterations());
}
BENCHMARK(BM_ChampVueImage)->Unit(benchmark::kMillisecond);

// Un calque complet pour un char à 150 m à l'ouest du village, face à la force ennemie connue.
void BM_Calque(benchmark::State& etat) {
  Bataille b;
  if (!b.p) {
    etat.SkipWithError("pas de bataille");
    return;
  }
  const glm::vec2 v = b.p->terrain()->village_centre;
  jeu::Unite* u = banc::poser(*b.p, "bastion", 0, v + glm::vec2(-150.0f, 30.0f), -1.57);
  for (jeu::Unite* e : jeu::unites_de(b.p->unites()))
    if (e->camp == 1) e->revele_jusqu[0] = 1e9;
  b.p->vision()->calculer();
  jeu::ChampVue& c = *b.p->champ_vue();
  const auto menaces = c.menaces(*u);
  for (auto _ : etat) {
    c._preparer(*u, menaces);
    for (auto& t : c._cq_prep->taches) c._avancer(t, std::numeric_limits<std::int64_t>::max());
    c._finir_calque();
  }
  etat.counters["menaces"] = static_cast<double>(menaces.size());
  etat.counters["rouge"] = c.calque_stats.rouge;
  etat.counters["vert"] = c.calque_stats.vert;
}
BENCHMARK(BM_Calque)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
