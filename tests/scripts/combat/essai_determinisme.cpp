// Une bataille rapide sans affichage, avec des ordres donnés à des instants fixes, se répète à
// l'identique : mêmes positions de toutes les unités après 120 s de jeu.
#include <gtest/gtest.h>

#include <cstring>

#include "moteur/base/horloges.h"
#include "scripts/combat/ordres.h"
#include "tests/scripts/champ/terrain_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Ordres;
using jeu::Terrain;
using jeu::Unite;

namespace {

// La bataille rapide de l'essai se joue sur la petite carte.
glm::vec3 sur_route(double x) { return {float(x), 0.0f, float(jeu::EchelleCarte{}.route_z(x))}; }

std::uint64_t empreinte(const std::vector<Unite*>& unites) {
  essai::Empreinte e;
  for (const Unite* u : unites) {
    const glm::vec3 p = u->position();
    const double v[] = {p.x, p.y, p.z, u->lacet, u->vitesse, u->carburant};
    e.octets(v, sizeof v);
  }
  return e.h;
}

// 120 s de jeu à 30 images par seconde de jeu ; un ordre toutes les 20 s.
std::pair<std::uint64_t, std::uint64_t> jouer() {
  // Temps virtuel : toutes les horloges avancent d'un pas fixe par image.
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  const std::uint64_t depart = empreinte(p->liste_unites());
  auto sol = [&](int camp, std::initializer_list<const char*> types) {
    std::vector<Unite*> v;
    for (const char* t : types)
      for (Unite* u : b.de_type(t, camp)) v.push_back(u);
    return v;
  };
  const glm::vec2 pc = p->terrain->pont.centre;
  for (int seconde = 0; seconde < 120; seconde += 20) {
    switch (seconde) {
      case 0:
        Ordres::trajet(*p, sol(0, {"bastion", "furet", "hulotte"}),
                       {sur_route(-560), sur_route(-200), {pc.x - 40, 0, pc.y}, {pc.x + 60, 0, pc.y}});
        break;
      case 20:
        Ordres::aller(*p, sol(1, {"tarkan"}), sur_route(300));
        Ordres::aller(*p, sol(0, {"grive"}), sur_route(0));
        break;
      case 40:
        Ordres::tenir(*p, sol(0, {"fusiliers", "sapeurs"}), sur_route(-450), 60.0);
        break;
      case 60:
        Ordres::attaquer(*p, sol(1, {"furet", "echo"}), b.de_type("bastion").at(0));
        break;
      case 80:
        // Un drone brouillé dérive sur l'horloge réelle.
        b.de_type("grive").at(0)->brouille = true;
        Ordres::trajet(*p, sol(0, {"eclaireurs", "taupe", "castor"}), {sur_route(-500), sur_route(-300), {-300, 0, 200}});
        break;
      default:
        Ordres::tenir(*p, sol(1, {"fusiliers", "sapeurs", "varak"}), sur_route(450), 40.0);
    }
    b.avancer(20.0);
  }
  moteur::Horloges::desactiver_virtuel();
  return {depart, empreinte(p->liste_unites())};
}

}  // namespace

TEST(Determinisme, DeuxBataillesIdentiquesApresCentVingtSecondes) {
  const auto a = jouer();
  const auto b = jouer();
  EXPECT_NE(a.first, a.second);  // les unités ont bien bougé
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}
