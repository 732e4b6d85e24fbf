#pragma once
// Une vraie bataille sans affichage pour les essais : services, écran de bataille, vrai terrain,
// vraies unités. La faction du joueur et les options sont remises en place à la fin.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/ecrans.h"
#include "scripts/interface/selection.h"

namespace essai {

// Marque une dernière position connue par la détection (quelle que soit la fiche qu'elle range).
inline void marquer_vue(jeu::Vision& v, const jeu::Unite& u, const glm::vec3& p) {
  auto& d = v.derniere_pos[u.id()];
  d = std::decay_t<decltype(d)>{p};
}

struct BatailleEssai {
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  std::string faction_avant = jeu::Factions::joueur;
  // Temps virtuel, sauf si l'essai l'a déjà réglé lui-même : le champ de vue, tranché à l'horloge
  // monotone, ne dépend plus de la charge de la machine, et la bataille se répète à l'identique.
  bool virtuel_pose = !moteur::Horloges::virtuel();
  // Sans interface, les unités choisies sont tenues ici, comme l'interface les tiendrait.
  std::unique_ptr<jeu::Selection> selection_essai;

  BatailleEssai() {
    if (virtuel_pose) moteur::Horloges::activer_virtuel(1.0 / 60.0);
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
  }
  ~BatailleEssai() {
    moteur::Arguments::definir(std::vector<std::string>{});
    jeu::Factions::joueur = faction_avant;
    if (virtuel_pose) moteur::Horloges::desactiver_virtuel();
  }
  jeu::Campagne& campagne() { return *arbre.service<jeu::Campagne>(); }
  // L'écran de bataille monté sans interface ni gestes (la bataille des essais et du robot sans
  // affichage) : ouvrir() l'ouvre ensuite, semée du générateur commun comme l'écran ordinaire, et lui
  // branche une sélection tenue par l'essai.
  void sans_interface() {
    arbre.enregistrer_ecran("principal", [] {
      auto p = std::make_unique<jeu::Principal>();
      const std::uint64_t haut = moteur::Aleatoire::partage().brut();
      const std::uint64_t bas = moteur::Aleatoire::partage().brut();
      p->semer((haut << 32) | bas);
      return p;
    });
  }
  // Ouvre la bataille (la faction donnée, le générateur commun semé : la graine de la bataille, qui
  // y est prise, est toujours la même et tout se répète).
  jeu::Principal* ouvrir(const std::string& faction = "arvel", std::vector<std::string> options = {"--partie-rapide"}) {
    jeu::Factions::joueur = faction;
    moteur::Aleatoire::partage().regler_graine(1234);
    moteur::Arguments::definir(std::move(options));
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
    if (p && !p->gestes().valide()) {
      selection_essai = std::make_unique<jeu::Selection>();
      p->brancher(moteur::Lien<jeu::PorteSelection>(selection_essai.get()));
    }
    return p;
  }
  // Les unités d'un camp, dans l'ordre de création.
  std::vector<jeu::Unite*> camp(int c) const {
    std::vector<jeu::Unite*> v;
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == c) v.push_back(u);
    return v;
  }
  std::vector<jeu::Unite*> de_type(const std::string& t, int c = jeu::Unite::ARVEL) const {
    std::vector<jeu::Unite*> v;
    for (jeu::Unite* u : camp(c))
      if (u->type == t) v.push_back(u);
    return v;
  }
  // Avance la bataille de `s` secondes de jeu, par images de 1/30 s à l'échelle du temps de la bataille.
  void avancer(double s, double image = 1.0 / 30.0) {
    const double reel = image / arbre.echelle_temps();
    arbre.executer_images(static_cast<int>(std::lround(s / image)), reel);
  }
};

}  // namespace essai
