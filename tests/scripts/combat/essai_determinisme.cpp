// Une bataille rapide sans affichage, avec des ordres donnés à des instants fixes, se répète à
// l'identique : mêmes positions de toutes les unités après 120 s de jeu.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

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
  const glm::vec2 pc = p->terrain()->pont.centre;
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
        // Un drone brouillé dérive sur l'horloge de la bataille.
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

namespace {

// Un ordre d'essai, pour le pas donné : toutes les unités des types donnés d'un camp.
jeu::Ordre ordre_de(essai::BatailleEssai& b, jeu::Ordre::Genre g, int camp, std::initializer_list<const char*> types,
                    std::vector<glm::vec3> points, std::uint64_t pas, Unite* cible = nullptr, double rayon = 0.0) {
  jeu::Ordre o;
  o.genre = g;
  o.camp = camp;
  for (const char* t : types)
    for (Unite* u : b.de_type(t, camp)) o.unites.emplace_back(u);
  o.points = std::move(points);
  o.pas = pas;
  o.cible = cible;
  o.rayon = rayon;
  return o;
}

// 24 s de jeu de la même bataille rapide, les mêmes ordres aux mêmes pas, à `ips` images par seconde
// réelle et à l'échelle du temps donnée ; l'empreinte de chaque pas.
std::vector<std::uint64_t> jouer_a(double ips, double echelle, bool* combat = nullptr) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::AccesEssai(p).pas_empreinte() = 1;
  b.arbre.regler_echelle_temps(echelle);
  // Les chars ennemis à 300 m des blindés du joueur : le combat commence tout de suite.
  const glm::vec3 ancre = b.de_type("bastion").at(0)->position();
  float dz = 0.0f;
  for (Unite* u : b.de_type("tarkan", Unite::KOSTRAVA)) {
    glm::vec3 q = ancre + glm::vec3(300.0f, 0.0f, dz);
    q.y = p->terrain()->hauteur(q.x, q.z);
    u->regler_position(q);
    dz += 25.0f;
  }
  using G = jeu::Ordre::Genre;
  const glm::vec2 pc = p->terrain()->pont.centre;
  p->soumettre(ordre_de(b, G::trajet, 0, {"furet", "hulotte"}, {sur_route(-560), sur_route(-200), {pc.x - 40, 0, pc.y}}, 1));
  p->soumettre(ordre_de(b, G::attaquer, 0, {"bastion"}, {}, 90, b.de_type("tarkan", Unite::KOSTRAVA).at(0)));
  p->soumettre(ordre_de(b, G::tenir, 0, {"fusiliers", "sapeurs"}, {sur_route(-450)}, 200, nullptr, 60.0));
  p->soumettre(ordre_de(b, G::aller, 1, {"furet", "echo"}, {sur_route(100)}, 333));
  p->soumettre(ordre_de(b, G::attaquer, 1, {"tarkan"}, {}, 500, b.de_type("bastion").at(0)));
  const int images = static_cast<int>(std::lround(24.0 / echelle * ips));
  b.arbre.executer_images(images, 1.0 / ips);
  if (combat) {
    *combat = false;
    for (Unite* u : p->liste_unites()) *combat = *combat || u->pv < u->pv_max;
  }
  return p->empreintes();
}

}  // namespace

// La même bataille à toutes les cadences et échelles du temps : la simulation avance par pas fixes,
// les empreintes concordent pas à pas.
TEST(Determinisme, MemesEmpreintesAChaqueCadenceEtEchelle) {
  bool combat = false;
  const std::vector<std::uint64_t> ref = jouer_a(60.0, 2.0, &combat);
  ASSERT_EQ(ref.size(), 24u * 30u);
  EXPECT_TRUE(combat);  // des coups ont porté : les tirages du combat sont dans l'empreinte
  for (double ips : {15.0, 30.0, 60.0, 144.0})
    for (double echelle : {1.0, 2.0, 6.0}) {
      if (ips == 60.0 && echelle == 2.0) continue;
      const std::vector<std::uint64_t> e = jouer_a(ips, echelle);
      ASSERT_EQ(e.size(), ref.size()) << ips << " images/s, x" << echelle;
      std::size_t premier = ref.size();
      for (std::size_t i = 0; i < ref.size() && premier == ref.size(); ++i)
        if (e[i] != ref[i]) premier = i;
      EXPECT_EQ(premier, ref.size()) << "premier pas différent à " << ips << " images/s, x" << echelle;
    }
}

// Un clic droit du joueur et le même ordre soumis par l'essai donnent la même bataille.
TEST(Determinisme, ClicDroitEtOrdreDeLEssaiMemesEmpreintes) {
  auto jouer = [](bool par_le_clic) {
    essai::BatailleEssai b;
    jeu::Principal* p = b.ouvrir("arvel");
    jeu::AccesEssai(p).pas_empreinte() = 1;
    std::vector<Unite*> groupe = b.de_type("bastion");
    for (Unite* u : b.de_type("furet")) groupe.push_back(u);
    p->selectionner(groupe);
    p->cam()->distance = p->cam()->distance_voulue = 300.0;
    p->cam()->centrer_sur(groupe.front()->position() + glm::vec3(120.0f, 0.0f, 0.0f), true);
    b.arbre.executer_images(3, 1.0 / 60.0);
    const glm::vec2 q{700.0f, 380.0f};
    const auto sol = p->cam()->sol_sous(q);
    EXPECT_TRUE(sol.has_value());
    if (par_le_clic) {
      b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_DROIT, true, moteur::MASQUE_DROIT, {}, false));
      b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_DROIT, false, 0, {}, false));
    } else if (sol) {
      jeu::Ordre o;
      o.genre = jeu::Ordre::Genre::aller;
      o.camp = p->joueur();
      for (Unite* u : groupe) o.unites.emplace_back(u);
      o.points = {*sol};
      p->soumettre(o);
    }
    b.arbre.executer_images(300, 1.0 / 60.0);
    EXPECT_EQ(groupe.front()->ordre(), "trajet");
    return p->empreintes();
  };
  const std::vector<std::uint64_t> clic = jouer(true);
  const std::vector<std::uint64_t> essai = jouer(false);
  ASSERT_FALSE(clic.empty());
  EXPECT_EQ(clic, essai);
}
