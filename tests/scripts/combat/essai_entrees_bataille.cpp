// Ce que la bataille prend du dehors, elle le prend à son ouverture : les effets de progression et le
// réseau changés ensuite ne la changent pas d'un pas ; le ticket de campagne passe du service à la
// bataille, et son résultat part par ses annonces.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "moteur/donnees/json.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Principal;
using jeu::Unite;

namespace {

// L'état des services de la progression : réseau en ligne ou non, effets reçus.
struct Services {
  bool en_ligne;
  moteur::Json effets;
};

void regler(essai::BatailleEssai& b, const Services& s) {
  b.arbre.racine().trouver_type<jeu::Reseau>("Reseau")->mode = s.en_ligne ? "en_ligne" : "hors_ligne";
  b.arbre.racine().trouver_type<jeu::Commandement>("Commandement")->effets = s.effets;
}

constexpr double DUREE = 40.0;

// Une bataille rapide ouverte sous `depart`, les services passés à `apres` juste après l'ouverture :
// les chars, Furets et Fusiliers du joueur avancés à vue de la patrouille adverse, les chars lancés sur
// la route vers l'ennemi. L'empreinte de l'état à chaque pas.
std::vector<std::uint64_t> jouer(const Services& depart, const std::optional<Services>& apres) {
  essai::BatailleEssai b;
  regler(b, depart);
  Principal* p = b.ouvrir("arvel");
  if (apres) regler(b, *apres);
  jeu::AccesEssai(p).pas_empreinte() = 1;
  std::vector<Unite*> chars;
  for (Unite* u : b.camp(Unite::ARVEL))
    if (u->type == "bastion" || u->type == "furet" || u->type == "fusiliers") {
      const glm::vec3 q = p->terrain()->libre_proche(u->position() + glm::vec3(450.0f, 0.0f, 0.0f));
      u->regler_position({q.x, p->terrain()->hauteur(q.x, q.z), q.z});
      if (u->type == "bastion") chars.push_back(u);
    }
  const double x = -100.0;
  jeu::Ordres::aller(*p, chars, {float(x), 0.0f, float(p->config().carte.route_z(x))});
  b.avancer(DUREE);
  return p->empreintes();
}

// Le premier pas où deux suites d'empreintes diffèrent, -1 si aucun.
long premier_ecart(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

}  // namespace

// Les services changés après l'ouverture : la bataille joue pas pour pas celle qu'elle aurait jouée
// sans ce changement. La bataille ouverte d'emblée sous les nouveaux services s'en écarte, elle : ces
// effets-là comptent bien dans cette bataille.
TEST(EntreesBataille, ServicesChangesApresLOuvertureNeChangentPasLaBataille) {
  struct Cas {
    const char* nom;
    Services depart, apres;
  };
  const std::vector<Cas> cas = {
      {"effets reçus en pleine bataille", {true, moteur::Json::object()}, {true, {{"vitesse_blindes", 1.5}}}},
      {"vitesse changée", {true, {{"vitesse_blindes", 1.2}}}, {true, {{"vitesse_blindes", 0.7}}}},
      {"dégâts retirés", {true, {{"subi_blindes", 0.5}, {"degats_inf_blindes", 1.6}}}, {true, moteur::Json::object()}},
      {"vue changée", {true, {{"vue_vehicules", 1.3}, {"reperage_vehicules", 0.7}}}, {true, {{"vue_vehicules", 0.6}}}},
      {"réseau venu en ligne", {false, {{"vitesse_blindes", 1.5}}}, {true, {{"vitesse_blindes", 1.5}}}},
      {"réseau perdu", {true, {{"vitesse_blindes", 1.5}}}, {false, {{"vitesse_blindes", 1.5}}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::vector<std::uint64_t> ref = jouer(c.depart, std::nullopt);
    ASSERT_GE(ref.size(), std::size_t(DUREE * 30.0 - 1.0));
    EXPECT_EQ(premier_ecart(jouer(c.depart, c.apres), ref), -1);
    EXPECT_NE(premier_ecart(jouer(c.apres, std::nullopt), ref), -1);
  }
}

// Le ticket passe du service à la bataille de campagne à son ouverture (une expédition le laisse où il
// est) ; sa fin annonce une fois le résultat, avec le ticket, à l'abonné. « Rejouer » ouvre une bataille
// rapide, dont la fin n'annonce rien.
TEST(EntreesBataille, TicketPrisALOuvertureEtResultatParLesAnnonces) {
  const jeu::TicketBataille pris{.ticket = "t1", .secteur_nom = "Col", .rapport = 1.5};
  for (const bool expedition : {false, true}) {
    SCOPED_TRACE(expedition ? "expédition" : "bataille de campagne");
    essai::BatailleEssai b;
    if (expedition) {
      b.campagne().mode = "expedition";
      b.campagne().expedition.active = true;
    }
    auto* theatre = b.arbre.racine().trouver_type<jeu::Theatre>("Theatre");
    theatre->bataille = pris;
    Principal* p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bataille_campagne(), !expedition);
    EXPECT_EQ(theatre->bataille, expedition ? std::optional(pris) : std::nullopt);
    EXPECT_EQ(p->config().ticket, expedition ? std::nullopt : std::optional(pris));
    if (expedition) continue;
    struct Annonce {
      bool victoire;
      std::array<double, 2> parts;
      jeu::TicketBataille ticket;
    };
    std::vector<Annonce> annonces;
    auto ecouter = [&](Principal& q) {
      q.evenements.resultat_campagne.connecter([&](bool v, const std::array<double, 2>& parts, const jeu::TicketBataille& t) {
        annonces.push_back({v, parts, t});
      });
    };
    ecouter(*p);
    p->retirer_unite(b.de_type("bastion").at(0));
    p->terminer(Unite::ARVEL, "Toutes les unités ennemies sont détruites");
    p->terminer(Unite::KOSTRAVA, "autre");
    ASSERT_EQ(annonces.size(), 1u);
    EXPECT_TRUE(annonces[0].victoire);
    EXPECT_EQ(annonces[0].ticket, pris);
    EXPECT_EQ(annonces[0].parts, p->parts_pertes());
    EXPECT_GT(annonces[0].parts[0], 0.0);
    p->rejouer();
    b.arbre.executer_images(1, 1.0 / 60.0);
    Principal* q = dynamic_cast<Principal*>(b.arbre.ecran_courant());
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->bataille_campagne());
    EXPECT_FALSE(q->config().ticket);
    annonces.clear();
    ecouter(*q);
    q->terminer(Unite::ARVEL, "Toutes les unités ennemies sont détruites");
    EXPECT_TRUE(annonces.empty());
  }
}

// La cage anti-drone débloquée en ligne : dans la bataille ouverte avec la copie des effets, un blindé du
// joueur touché par un drone ennemi perd ×0,6 de ce qu'il perd sous le même coup sans auteur (même
// graine, même origine, même couvert) ; les autres coups ne changent pas, ni l'ennemi touché par nos
// drones. La même bataille hors ligne, les effets restés dans le service, ne la montre pas.
TEST(EntreesBataille, CageAntiDroneSeulementDansLaBatailleEnLigne) {
  const moteur::Json cage{{"subi_drone_blindes", 0.6}};
  for (const bool en_ligne : {true, false}) {
    SCOPED_TRACE(en_ligne ? "en ligne" : "hors ligne");
    essai::BatailleEssai b;
    regler(b, {en_ligne, cage});
    Principal* p = b.ouvrir("arvel");
    ASSERT_NE(p, nullptr);
    Unite* blinde = b.de_type("bastion").at(0);
    Unite* char_ennemi = nullptr;
    Unite* drone_ennemi = nullptr;
    for (Unite* u : b.camp(Unite::KOSTRAVA)) {
      if (!drone_ennemi && u->aerien) drone_ennemi = u;
      if (!char_ennemi && u->donnees->lourd && !u->aerien) char_ennemi = u;
    }
    Unite* notre_drone = b.de_type("grive").at(0);
    ASSERT_NE(drone_ennemi, nullptr);
    ASSERT_NE(char_ennemi, nullptr);
    ASSERT_TRUE(blinde->donnees->lourd);
    // La perte d'un coup de 50 au canon, venu du flanc, la dispersion tirée de la même graine.
    auto perte = [p](Unite* cible, Unite* auteur) {
      const double pv = cible->pv;
      p->alea().regler_graine(77);
      cible->subir(50.0, cible->position() + glm::vec3(60.0f, 0.0f, 0.0f), "canon", auteur);
      const double d = pv - cible->pv;
      cible->pv = pv;
      return d;
    };
    const double sans_auteur = perte(blinde, nullptr);
    ASSERT_GT(sans_auteur, 0.0);
    EXPECT_NEAR(perte(blinde, drone_ennemi) / sans_auteur, en_ligne ? 0.6 : 1.0, 1e-9);
    // Nos propres drones sur un blindé ennemi : la cage ne protège que le joueur.
    const double ennemi_sans_auteur = perte(char_ennemi, nullptr);
    ASSERT_GT(ennemi_sans_auteur, 0.0);
    EXPECT_NEAR(perte(char_ennemi, notre_drone) / ennemi_sans_auteur, 1.0, 1e-9);
  }
}
