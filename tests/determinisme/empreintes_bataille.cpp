// Une bataille rapide sans affichage, en temps virtuel, jouée un nombre fixe d'images : imprime
// l'empreinte de son état toutes les `--tous` images. La même graine doit donner les mêmes lignes
// quel que soit le compilateur (installer/fuzz.sh compare GCC et clang).
//   empreintes_bataille [--images N] [--tous K] [--graine G]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/ecrans.h"

int main(int argc, char** argv) {
  long images = 6000, tous = 300;
  unsigned long long graine = 2024;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string o = argv[i];
    char* fin = nullptr;
    const unsigned long long v = std::strtoull(argv[i + 1], &fin, 10);
    if (!fin || *fin || (o != "--graine" && v == 0)) {
      std::fprintf(stderr, "[kervo] empreintes : valeur illisible pour %s : %s\n", o.c_str(), argv[i + 1]);
      return 2;
    }
    if (o == "--images") images = static_cast<long>(v);
    else if (o == "--tous") tous = static_cast<long>(v);
    else if (o == "--graine") graine = v;
    else {
      std::fprintf(stderr, "[kervo] empreintes : option inconnue : %s\n", o.c_str());
      return 2;
    }
  }
  // Seules les empreintes sortent : le journal de la bataille se tait.
  moteur::capter_journal([](const std::string&, bool) {});
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  moteur::Aleatoire::partage().regler_graine(graine);
  {
    moteur::Arbre arbre;
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
    if (!p) {
      std::fprintf(stderr, "[kervo] empreintes : pas de bataille\n");
      return 1;
    }
    // Les chars, Furets et Fusiliers du joueur 450 m plus à l'est, à vue de la patrouille adverse :
    // le combat commence sans le moindre ordre.
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == jeu::Unite::ARVEL && (u->type == "bastion" || u->type == "furet" || u->type == "fusiliers")) {
        const glm::vec3 q = p->terrain()->libre_proche(u->position() + glm::vec3(450.0f, 0.0f, 0.0f));
        u->regler_position({q.x, p->terrain()->hauteur(q.x, q.z), q.z});
      }
    std::printf("graine %llu : %016llx\n", graine, static_cast<unsigned long long>(p->empreinte()));
    for (long i = 1; i <= images; ++i) {
      arbre.executer_images(1, 1.0 / 30.0);
      if (i % tous == 0 || i == images)
        std::printf("image %ld : %016llx\n", i, static_cast<unsigned long long>(p->empreinte()));
    }
  }
  moteur::Horloges::desactiver_virtuel();
  return 0;
}
