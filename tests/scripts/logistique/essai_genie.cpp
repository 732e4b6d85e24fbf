// Génie : qui sait quoi, durées par faction, refus des ordres, paiement à la fin, travail seulement
// sur place, visée du joueur ; sur une vraie bataille sans affichage.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <string>
#include <vector>

#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Genie;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

// Distance on the x/z plane; y is left out because the ground, the bridge deck and the sites lie
// at different heights.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Une bataille rapide calme : personne ne tire, et les messages sont relevés.
struct Chantiers {
  essai::BatailleEssai b;
  Principal* p = nullptr;
  std::vector<std::string> messages;
  // The faction is fixed when the battle opens, so a test that compares factions needs one
  // instance per case.
  explicit Chantiers(const std::string& faction = "arvel") {
    p = b.ouvrir(faction);
    p->autoriser_tir({false, false});
    p->activer_regles(false);
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  Genie& g() { return *p->genie(); }
  Terrain& t() { return *p->terrain(); }
  // Hands back the unit as created; tests that need it at an exact point call regler_position
  // afterwards.
  Unite* poser(const std::string& type, int camp, glm::vec3 pos) { return p->_nouvelle(type, camp, pos, 0.0); }
  // Le premier point libre à pied, hors bois et hors eau, à partir de `depuis` vers les x croissants.
  glm::vec3 libre(glm::vec3 depuis, float pas = 4.0f) {
    // The probe uses the wheeled class, so a site found here suits vehicles as well. After 200
    // failures the start is returned as it came, y included, and the caller isn't told.
    for (int k = 0; k < 200; ++k) {
      glm::vec3 q = depuis + glm::vec3(pas * k, 0.0f, 0.0f);
      if (t().point_libre(q, Terrain::ROUES) && !t().dans_bois(q.x, q.z) && !t().est_eau(q.x, q.z)) {
        q.y = t().hauteur(q.x, q.z);
        return q;
      }
    }
    return depuis;
  }
  // La première unité du type dans le camp, posée près des autres quand la bataille n'en a pas.
  Unite* premier(const std::string& type, int camp = 0) {
    // A unit already in the battle is preferred. Otherwise one is created near the first unit of
    // the camp, and an empty camp gives nullptr, which callers have to check.
    auto v = b.de_type(type, camp);
    if (!v.empty()) return v.front();
    auto camp_v = b.camp(camp);
    if (camp_v.empty()) return nullptr;
    // The counter moves successive creations apart: the first starts its search 12 m away in z,
    // the second 24 m, so they don't pile up on one spot.
    const glm::vec3 a = camp_v.front()->position() + glm::vec3(0.0f, 0.0f, 12.0f * static_cast<float>(++poses));
    return poser(type, camp, libre(a));
  }
  int poses = 0;
  // Compares the whole text, unit name included; a fragment doesn't match.
  bool a_dit(const std::string& t) const {
    for (const auto& m : messages)
      if (m == t) return true;
    return false;
  }
};

}  // namespace

TEST(Genie, QuiSaitQuoiEtOuvragesDeLaSelection) {
  Chantiers c;
  Unite* sap = c.premier("sapeurs");
  Unite* pio = c.premier("pionniers");
  Unite* taupe = c.premier("taupe");
  Unite* tank = c.premier("tarkan_r");
  ASSERT_TRUE(sap && pio && taupe && tank);
  EXPECT_EQ(Genie::genre_genie(sap), "combat");
  EXPECT_EQ(Genie::genre_genie(taupe), "construction");
  EXPECT_EQ(Genie::genre_genie(tank), "");
  EXPECT_TRUE(Genie::sait(sap, "deminage"));
  EXPECT_FALSE(Genie::sait(sap, "rempart"));
  EXPECT_TRUE(Genie::sait(pio, "rempart"));
  EXPECT_FALSE(Genie::sait(pio, "pont"));
  EXPECT_TRUE(Genie::sait(taupe, "pont"));
  EXPECT_FALSE(Genie::sait(taupe, "fosse"));
  // The result is the union of what the selected units can do, in a fixed order that doesn't
  // follow the selection. The tank adds nothing, and the bridge is listed although the taupe alone
  // can build it.
  EXPECT_EQ(Genie::ouvrages_selection({tank, taupe, pio, sap}),
            (std::vector<std::string>{"pont", "rempart", "poste", "epaulement", "fosse", "barbeles", "deminage"}));
  // Skills are read from the living unit: once dead, it loses both its kind and its list of works.
  sap->vivant = false;
  EXPECT_EQ(Genie::genre_genie(sap), "");
  EXPECT_FALSE(Genie::sait(sap, "fosse"));
}

TEST(Genie, DureesSelonLaFactionDuJoueur) {
  struct Cas {
    const char* faction;
    const char* type;
    int camp;
    const char* ouvrage;
    double attendu;
  };
  // The enemy rows give the base times: 60 s for the emplacement and 90 s for the bridge. The
  // player's zarakh sappers bring 60 down to 40, and shenlan divides 90 by 1.4, about 64.3 s.
  const Cas cas[] = {
      {"zarakh", "sapeurs", 0, "epaulement", 40.0},
      {"zarakh", "pionniers", 0, "rempart", 40.0},  // rempart d'un sapeur de combat : facteur de construction
      {"shenlan", "taupe", 0, "pont", 90.0 / 1.4},
      {"arvel", "sapeurs", 0, "fosse", 40.0},
      {"zarakh", "sapeurs", 1, "epaulement", 60.0},  // l'ennemi garde les durées de base
      {"shenlan", "taupe", 1, "pont", 90.0},
  };
  for (const Cas& k : cas) {
    Chantiers c(k.faction);
    Unite* u = c.premier(k.type, k.camp);
    // premier returns nullptr for an empty camp, so the unit is then created directly; the
    // durations don't need it to stand anywhere in particular.
    if (!u) u = c.poser(k.type, k.camp, c.libre({0.0f, 0.0f, 0.0f}));
    ASSERT_NE(u, nullptr) << k.type;
    EXPECT_NEAR(c.g().duree(*u, k.ouvrage), k.attendu, 1e-9) << k.faction << " " << k.type << " " << k.ouvrage;
  }
}

TEST(Genie, LesHuitRefus) {
  Chantiers c;
  Unite* sap = c.premier("sapeurs");
  Unite* pio = c.premier("pionniers");
  Unite* taupe = c.premier("taupe");
  Unite* tank = c.premier("tarkan_r");
  ASSERT_TRUE(sap && pio && taupe && tank);
  // A reference into the live logistics state: writing to it changes what the next order sees, so
  // the lines below depend on their sequence.
  jeu::CampLogistique& cl = c.p->logistique()->camp(0);
  const glm::vec3 pres = c.libre(sap->position() + glm::vec3(20.0f, 0.0f, 0.0f));
  // Un point d'eau loin du pont : la rivière là où le pont de la carte n'est pas.
  const float z_loin = c.t().pont.centre.y > 0.0f ? c.t().pont.centre.y - 300.0f : c.t().pont.centre.y + 300.0f;
  // The point is 300 m in z from the map's bridge, on the side that crosses zero: a bridge at z =
  // 100 gives z = -200. That keeps it clear of the 80 m spacing rule. In pont.centre, y holds the
  // world z.
  const glm::vec3 riviere{static_cast<float>(c.t().riviere_x(z_loin)), 0.0f, z_loin};
  const glm::vec3 vieux_pont{c.t().pont.centre.x, 0.0f, c.t().pont.centre.y + 10.0f};
  // Un point bloqué à pied (une maison ou l'eau profonde).
  glm::vec3 bloque = riviere;
  // Looks for a house whose centre blocks infantry; without one, the river point is kept. The
  // assertion after the loop confirms the choice.
  for (const auto& m : c.t().maisons)
    if (!c.t().point_libre({m.centre.x, 0.0f, m.centre.y}, Terrain::PIED)) {
      bloque = {m.centre.x, 0.0f, m.centre.y};
      break;
    }
  ASSERT_FALSE(c.t().point_libre(bloque, Terrain::PIED));
  const glm::vec3 loin_base = c.libre({0.0f, 0.0f, 0.0f});

  EXPECT_EQ(c.g().ordonner(*tank, "epaulement", pres), "cette unité ne sait pas le faire");
  // The place would suit a bridge, yet the answer is about the unit: skill is checked before
  // terrain.
  EXPECT_EQ(c.g().ordonner(*sap, "pont", riviere), "cette unité ne sait pas le faire");
  EXPECT_EQ(c.g().ordonner(*taupe, "pont", pres), "il faut toucher la rivière");
  EXPECT_EQ(c.g().ordonner(*taupe, "pont", vieux_pont), "un pont existe déjà tout près");
  EXPECT_EQ(c.g().ordonner(*pio, "rempart", loin_base),
            "un rempart se pose près de la base déployable ou d'un poste avancé");
  EXPECT_EQ(c.g().ordonner(*sap, "fosse", bloque), "terrain impraticable");
  EXPECT_EQ(c.g().ordonner(*taupe, "poste", riviere), "terrain impraticable");
  // 59.5 is compared as it is but shown truncated. Rounding in the message would give 60 / 60 for
  // a refusal.
  cl.fournitures = 59.5;
  EXPECT_EQ(c.g().ordonner(*taupe, "poste", pres), "fournitures insuffisantes à la base (59 / 60)");
  // In expedition the rampart's material is read from the campaign resources, so 4 against a price
  // of 5 is refused. The flag is put back afterwards for the last case.
  jeu::AccesEssai(c.p).expedition() = true;
  c.b.campagne().ressources["kervo"] = 4.0;
  EXPECT_EQ(c.g().ordonner(*pio, "rempart", cl.base_pos + glm::vec3(30.0f, 0.0f, 0.0f)),
            "kervo insuffisant à la base arrière (4 / 5)");
  jeu::AccesEssai(c.p).expedition() = false;
  // Supplies are still at 59.5, yet the answer names the base: its state is checked before the
  // stock.
  cl.etat = "detruite";
  EXPECT_EQ(c.g().ordonner(*taupe, "poste", pres), "il faut une base déployable");
  // Aucun refus n'a rien changé.
  for (Unite* u : {sap, pio, taupe}) {
    EXPECT_EQ(u->genie()->chantier, nullptr);
    EXPECT_NE(u->ordre(), "chantier");
  }
  EXPECT_DOUBLE_EQ(cl.fournitures, 59.5);
}

TEST(Genie, PontsAQuatreVingtsMetres) {
  Chantiers c;
  Unite* taupe = c.premier("taupe");
  ASSERT_NE(taupe, nullptr);
  const float z0 = c.t().pont.centre.y > 0.0f ? c.t().pont.centre.y - 300.0f : c.t().pont.centre.y + 300.0f;
  const glm::vec3 c0{static_cast<float>(c.t().riviere_x(z0)), 0.0f, z0};
  // Places the first bridge directly, with no engineer or order, to give the spacing rule
  // something to measure from.
  ASSERT_NE(c.g().creer_pont(c0, 0), nullptr);
  auto centre = [&](float z) { return glm::vec3{static_cast<float>(c.t().riviere_x(z)), 0.0f, z}; };
  // Le z où le centre du nouveau pont tombe à la distance voulue du premier (par dichotomie).
  auto z_a = [&](double d) {
    // The bounds enclose the target: distance 0 at z0 and at least 200 m at z0 + 200. The halvings
    // go down to float precision, and returning hi keeps the result on the far side: for 80.0 the
    // point is at 80 m or a hair more, so it is accepted, while 79.9 stays under the limit.
    float lo = z0, hi = z0 + 200.0f;
    for (int k = 0; k < 60; ++k) {
      const float m = 0.5f * (lo + hi);
      (au_sol(centre(m), c0) < d ? lo : hi) = m;
    }
    return hi;
  };
  EXPECT_EQ(c.g().ordonner(*taupe, "pont", centre(z_a(79.9))), "un pont existe déjà tout près");
  EXPECT_EQ(c.g().ordonner(*taupe, "pont", centre(z_a(80.0))), "");
  ASSERT_NE(taupe->genie()->chantier, nullptr);
  // The site is held at deck height, not at the height of the river bed or banks.
  EXPECT_FLOAT_EQ(taupe->genie()->chantier->pos.y, static_cast<float>(Genie::HAUTEUR_PONT));
  // Le lieu de travail est au bout du pont, sur la rive de l'engin.
  EXPECT_NEAR(au_sol(taupe->genie()->chantier->travail, taupe->genie()->chantier->pos), 29.0, 3.0);
}

TEST(Genie, OrdreAccepteRouteEtTravailSeulementSurPlace) {
  Chantiers c;
  Unite* sap = c.premier("sapeurs");
  ASSERT_NE(sap, nullptr);
  const glm::vec3 site = c.libre(sap->position() + glm::vec3(20.0f, 0.0f, 0.0f));
  ASSERT_EQ(c.g().ordonner(*sap, "epaulement", site), "");
  // This reference lives only as long as the work site. The loop below uses it just after checking
  // that the site still exists, and nothing reads it once the site is gone.
  const jeu::Chantier& ch = *sap->genie()->chantier;
  EXPECT_EQ(sap->ordre(), "chantier");
  EXPECT_FALSE(sap->route.empty());
  EXPECT_DOUBLE_EQ(ch.total, 60.0);
  EXPECT_TRUE(ch.piquets.valide());
  EXPECT_EQ(c.g().texte(*sap), "→ épaulement");
  // À 7 m derrière le site, du côté opposé à la menace.
  EXPECT_NEAR(au_sol(ch.travail, ch.pos), 7.0, 2.5);
  // La marche ne compte pas : le travail commence à l'arrivée, et dure 60 s de présence.
  double debut = -1.0;
  // Steps of 0.1 s, at most 400 s of battle, so a unit that never arrives ends the loop instead of
  // hanging the test.
  for (int k = 0; k < 4000 && sap->genie()->chantier; ++k) {
    c.b.avancer(0.1);
    // The site is tested again because the advance just made may have finished it. The first time
    // t is above zero marks the arrival; with 0.1 s steps the start is known only roughly, hence
    // the 0.4 s tolerance further down.
    if (debut < 0.0 && sap->genie()->chantier && sap->genie()->chantier->t > 0.0) {
      debut = c.p->temps();
      EXPECT_LE(au_sol(sap->position(), ch.travail), Genie::DISTANCE_TRAVAIL);
      EXPECT_TRUE(sap->route.empty());
    }
  }
  ASSERT_GT(debut, 0.0);
  EXPECT_EQ(sap->genie()->chantier, nullptr);
  EXPECT_NEAR(c.p->temps() - debut, 60.0, 0.4);
  EXPECT_EQ(sap->ordre(), "aucun");
  ASSERT_EQ(c.g().epaulements.size(), 1u);
  EXPECT_TRUE(c.a_dit(sap->nom + " : épaulement terminé"));
}

TEST(Genie, ArreteTropLoinIlRepartEtUnAutreOrdreLache) {
  Chantiers c;
  Unite* sap = c.premier("sapeurs");
  ASSERT_NE(sap, nullptr);
  const glm::vec3 site = c.libre(sap->position() + glm::vec3(40.0f, 0.0f, 0.0f));
  ASSERT_EQ(c.g().ordonner(*sap, "barbeles", site), "");
  // Half a second is too short to cover the way to a site 40 m off, so the unit is stopped while
  // still out of working range; the assertion confirms it.
  c.b.avancer(0.5);
  sap->arreter();
  ASSERT_GT(au_sol(sap->position(), sap->genie()->chantier->travail), Genie::DISTANCE_TRAVAIL);
  c.b.avancer(0.3);
  EXPECT_FALSE(sap->route.empty());  // renvoyé vers son lieu de travail
  EXPECT_DOUBLE_EQ(sap->genie()->chantier->t, 0.0);
  // The link to the stakes is copied before the new order, since the site that holds it
  // disappears. It then shows that the stakes went with the site.
  moteur::Lien<moteur::Noeud3D> piquets = sap->genie()->chantier->piquets;
  c.p->selectionner({sap});
  c.p->ordre_aller(sap->position() + glm::vec3(-10.0f, 0.0f, 0.0f));
  c.b.avancer(0.5);
  EXPECT_EQ(sap->genie()->chantier, nullptr);
  EXPECT_FALSE(piquets.valide());
}

TEST(Genie, PaiementALaFinLaCourseAuStock) {
  Chantiers c;
  jeu::CampLogistique& cl = c.p->logistique()->camp(0);
  Unite* a = c.premier("pionniers");
  ASSERT_NE(a, nullptr);
  Unite* b = c.poser("pionniers", 0, a->position() + glm::vec3(0.0f, 0.0f, 6.0f));
  const glm::vec3 base = cl.base_pos;
  cl.fournitures = 5.0;  // juste de quoi payer un rempart
  // Both orders pass because the stock is checked against one rampart at a time: 5 is enough for
  // either. Payment comes at completion, so the first to finish takes the 5 and the other finds 0.
  ASSERT_EQ(c.g().ordonner(*a, "rempart", c.libre(base + glm::vec3(40.0f, 0.0f, 20.0f))), "");
  ASSERT_EQ(c.g().ordonner(*b, "rempart", c.libre(base + glm::vec3(40.0f, 0.0f, -40.0f))), "");
  EXPECT_DOUBLE_EQ(cl.fournitures, 5.0);  // rien n'est retenu à l'ordre
  // Runs until both sites are gone, whether finished or abandoned, with a limit of 300 s. Which of
  // the two wins isn't assumed.
  for (int k = 0; k < 3000 && (a->genie()->chantier || b->genie()->chantier); ++k) c.b.avancer(0.1);
  EXPECT_EQ(a->genie()->chantier, nullptr);
  EXPECT_EQ(b->genie()->chantier, nullptr);
  EXPECT_EQ(c.g().remparts.size(), 1u);
  EXPECT_DOUBLE_EQ(cl.fournitures, 0.0);
  EXPECT_DOUBLE_EQ(c.g().kervo_paye, 5.0);
  int manquantes = 0;
  // Searches for a fragment, since either unit may be the one that gives up and the rest of the
  // message may vary.
  for (const auto& m : c.messages)
    if (m.find("matières manquantes, rempart abandonné") != std::string::npos) ++manquantes;
  EXPECT_EQ(manquantes, 1);
}

TEST(Genie, ViseeDuJoueur) {
  Chantiers c;
  Unite* tank = c.premier("tarkan_r");
  Unite* s1 = c.premier("sapeurs");
  ASSERT_TRUE(tank && s1);
  Unite* s2 = c.poser("sapeurs", 0, s1->position() + glm::vec3(0.0f, 0.0f, 8.0f));
  // The tank comes first on purpose: it can't dig, so the order has to skip it and reach the first
  // sapper after it.
  jeu::AccesEssai(c.p).selection() = {tank, s1, s2};
  c.g().demander("fosse");
  EXPECT_EQ(c.g().ouvrage_vise(), "fosse");
  EXPECT_EQ(c.messages.back(), "Touchez l'emplacement du fossé antichar");
  // Asking for the same work twice cancels the aiming.
  c.g().demander("fosse");
  EXPECT_EQ(c.g().ouvrage_vise(), "");
  // Le ciel : la visée est levée sans un mot.
  c.g().demander("barbeles");
  // The count is taken after the prompt for the wire, so the comparison below covers only what
  // viser says.
  const std::size_t n = c.messages.size();
  c.g().viser(std::nullopt);
  EXPECT_EQ(c.g().ouvrage_vise(), "");
  EXPECT_EQ(c.messages.size(), n);
  // Seul le premier sapeur de la sélection reçoit l'ordre.
  c.g().demander("fosse");
  // With a ground point, viser queues an order instead of applying it. The single pending entry,
  // with two sappers selected, shows that the choice of unit is made at this stage.
  c.g().viser(c.libre(s1->position() + glm::vec3(25.0f, 0.0f, 0.0f)));
  // L'ordre passe par la porte des ordres : rien n'a changé avant le pas suivant.
  EXPECT_EQ(s1->genie()->chantier, nullptr);
  ASSERT_EQ(c.p->ordres_en_attente().size(), 1u);
  EXPECT_EQ(c.p->ordres_en_attente().front().genre, jeu::Ordre::Genre::ouvrage);
  c.b.avancer(0.1);
  EXPECT_NE(s1->genie()->chantier, nullptr);
  EXPECT_EQ(s2->genie()->chantier, nullptr);
  EXPECT_EQ(c.messages.back(), s1->nom + " : fossé antichar en 40 s");
}

TEST(Genie, DureeAnnonceeTronquee) {
  Chantiers c("zarakh");
  Unite* s = c.premier("sapeurs");
  ASSERT_NE(s, nullptr);
  jeu::AccesEssai(c.p).selection() = {s};
  c.g().demander("fosse");
  c.g().viser(c.libre(s->position() + glm::vec3(25.0f, 0.0f, 0.0f)));
  c.b.avancer(0.1);
  // The ditch takes 40 s at base; the faction's factor of 40/60 makes it 26.67 s, shown as 26.
  EXPECT_EQ(c.messages.back(), s->nom + " : fossé antichar en 26 s");
  // The selection holds only sappers, who can't build bridges. Aiming therefore queues no
  // announcement, and the prompt remains the last message.
  c.g().demander("pont");
  c.g().viser(c.libre(s->position() + glm::vec3(25.0f, 0.0f, 0.0f)));
  EXPECT_EQ(c.messages.back(), "Touchez la rivière à l'endroit du pont");  // personne ne sait : rien de plus
}

// --- Ouvrages finis ---

TEST(Genie, EpaulementPrisProtegeEtQuitte) {
  Chantiers c;
  const glm::vec3 p = c.libre({-200.0f, 0.0f, 300.0f});
  const double cap = -M_PI / 2.0;  // face aux x croissants
  // Created directly for camp 0: the owner knows it from the start, the other camp doesn't.
  auto e = c.g().creer_epaulement(p, cap, 0);
  EXPECT_TRUE(e->vue[0]);
  EXPECT_FALSE(e->vue[1]);
  // Un char ennemi arrêté à 6 m prend l'épaulement du joueur, qui devient connu de l'ennemi.
  Unite* tank = c.poser("bastion", 1, p + glm::vec3(0.0f, 0.0f, 6.0f));
  tank->regler_position(p + glm::vec3(0.0f, 0.0f, 6.0f));
  // Guards the premise: this case is about a tracked vehicle, and a change in the unit's data
  // would show here first.
  ASSERT_EQ(tank->genre_nav, Terrain::CHENILLES);
  c.b.avancer(0.3);
  ASSERT_EQ(e->occupant.get(), tank);
  EXPECT_TRUE(e->vue[1]);
  // Occupation is recorded on both sides, in the emplacement and in the unit. The two have to
  // agree, on entry as on exit.
  EXPECT_EQ(tank->epaulement, e);
  EXPECT_LT(au_sol(tank->position(), p), 0.01);
  EXPECT_DOUBLE_EQ(tank->lacet, cap);
  EXPECT_EQ(c.g().nom(*tank), "épaulement");
  // Le châssis montré reste 1,1 m plus bas d'une image à l'autre, et la marque du couvert le dit.
  auto hauteur_pivot = [tank] { return tank->presentation()->pivot->position().y; };
  ASSERT_TRUE(tank->presentation() && tank->presentation()->pivot);
  // Two seconds let the chassis finish sinking and leave time for the cover marker, which changes
  // only after a delay.
  c.b.avancer(2.0);
  EXPECT_NEAR(hauteur_pivot(), -1.1, 0.01);
  EXPECT_EQ(tank->couvert_vu, "épaulement");
  // Protection selon l'origine du tir.
  struct Cas {
    glm::vec3 origine;
    bool direct;
    double attendu;
  };
  const Cas cas[] = {
      {p + glm::vec3(200.0f, 0.0f, 0.0f), true, 0.4},    // de face
      {p + glm::vec3(0.0f, 0.0f, 200.0f), true, 0.4},    // de flanc
      {p + glm::vec3(-200.0f, 0.0f, 0.0f), true, 1.0},   // par l'arrière
      {p + glm::vec3(200.0f, 0.0f, 0.0f), false, 1.0},   // obus ou frappe aérienne
  };
  // Origins are judged against the heading, which points to growing x. A shot from +z comes at a
  // right angle and is still reduced to 0.4; one from -x comes from behind and isn't. Indirect
  // fire ignores the emplacement even from the front.
  for (const Cas& k : cas) EXPECT_DOUBLE_EQ(c.g().facteur(*tank, k.origine, k.direct), k.attendu);
  // Discrétion : seulement après plus de 10 s sans tirer.
  tank->a_tire_depuis = 10.0;
  EXPECT_DOUBLE_EQ(c.g().discretion(*tank), 0.0);
  tank->a_tire_depuis = 10.1;
  EXPECT_DOUBLE_EQ(c.g().discretion(*tank), 300.0);
  EXPECT_EQ(c.g().epaulement_libre(p), nullptr);
  // Une route le fait sortir au pas suivant.
  tank->donner_route({p + glm::vec3(-60.0f, 0.0f, 0.0f)});
  c.b.avancer(0.3);
  EXPECT_EQ(e->occupant.get(), nullptr);
  EXPECT_EQ(tank->epaulement, nullptr);
  EXPECT_NEAR(hauteur_pivot(), 0.0, 0.2);
  EXPECT_DOUBLE_EQ(c.g().facteur(*tank, p + glm::vec3(200.0f, 0.0f, 0.0f), true), 1.0);
  EXPECT_EQ(c.g().epaulement_libre(p), e);
}

TEST(Genie, FosseBarbelesEtDeminage) {
  Chantiers c;
  const glm::vec3 p = c.libre({-200.0f, 0.0f, 300.0f});
  // Proves that tracks could pass before the ditch exists; otherwise the blocked checks below
  // would prove nothing.
  ASSERT_TRUE(c.t().point_libre(p, Terrain::CHENILLES));
  auto f = c.g().creer_fosse(p, 0.0);  // ligne le long des x
  EXPECT_NEAR(glm::distance(f->a, f->b), 24.0f, 1e-3f);
  EXPECT_FALSE(f->cells.empty());
  // The ditch stops the three vehicle classes but lets infantry through, unlike the rampart tested
  // further down.
  for (int g : {Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}) EXPECT_FALSE(c.t().point_libre(p, g)) << g;
  EXPECT_TRUE(c.t().point_libre(p, Terrain::PIED));

  const glm::vec3 q = c.libre({-200.0f, 0.0f, 360.0f});
  c.g().creer_barbeles(q, 0.0);
  Unite* inf = c.poser("combattants", 0, q);
  Unite* vehicule = c.poser("bastion", 0, q + glm::vec3(0.0f, 0.0f, 30.0f));
  struct Cas {
    float ecart;
    double attendu;
  };
  // The wire runs along x, so the offset in z is the distance to it. The limit is strict: 3.4 m
  // slows the infantry to 0.3, while exactly 3.5 m leaves full speed.
  for (const Cas& k : {Cas{3.5f, 1.0}, Cas{3.4f, 0.3}, Cas{0.0f, 0.3}, Cas{8.0f, 1.0}}) {
    inf->regler_position(q + glm::vec3(0.0f, 0.0f, k.ecart));
    EXPECT_DOUBLE_EQ(c.g().mult_vitesse(*inf), k.attendu) << k.ecart;
  }
  vehicule->regler_position(q);
  // A vehicle on the very spot that slowed the infantry keeps its speed.
  EXPECT_DOUBLE_EQ(c.g().mult_vitesse(*vehicule), 1.0);
  EXPECT_EQ(c.g().deminer(q), 0);
}

TEST(Genie, RempartCoupeLaVueEtSesGravatsLaRendent) {
  Chantiers c;
  const glm::vec3 p = c.libre({-200.0f, 0.0f, 300.0f});
  auto a_hauteur = [&](glm::vec3 w) {
    w.y = c.t().hauteur(w.x, w.z) + 1.7f;
    return w;
  };
  // The two eyes are 1.7 m above their own ground, 20 m on either side of the rampart's line. The
  // view has to be open beforehand for the loss of sight to be the rampart's doing.
  const glm::vec3 o = a_hauteur(p + glm::vec3(0.0f, 0.0f, -20.0f)), v = a_hauteur(p + glm::vec3(0.0f, 0.0f, 20.0f));
  ASSERT_TRUE(c.t().ligne_de_vue(o, v));
  Unite* r = c.g().creer_rempart(p, 0.0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->donnees->structure);
  EXPECT_LT(au_sol(r->position(), p), 0.01);
  EXPECT_FALSE(c.t().ligne_de_vue(o, v));
  for (int g : {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}) EXPECT_FALSE(c.t().point_libre(p, g));
  // Destruction is staged by hand: the unit is marked dead first, then the signal is sent, so
  // listeners find it already dead. They restore sight and passage and announce the loss.
  r->vivant = false;
  r->detruite.emettre(r);
  EXPECT_TRUE(c.t().ligne_de_vue(o, v));
  EXPECT_TRUE(c.t().point_libre(p, Terrain::PIED));
  EXPECT_TRUE(c.a_dit("Rempart de gabions détruit par les tirs"));
}

TEST(Genie, PontDuGenieOuvreEtFermeLaTraversee) {
  Chantiers c;
  const float z = c.t().pont.centre.y > 0.0f ? c.t().pont.centre.y - 300.0f : c.t().pont.centre.y + 300.0f;
  const glm::vec3 centre{static_cast<float>(c.t().riviere_x(z)), 0.0f, z};
  // The water has to block tracks here, or the bridge would change nothing.
  ASSERT_FALSE(c.t().point_libre(centre, Terrain::CHENILLES));
  Unite* pont = c.g().creer_pont(centre, 0);
  ASSERT_NE(pont, nullptr);
  EXPECT_TRUE(c.t().point_libre(centre, Terrain::CHENILLES));
  EXPECT_NEAR(pont->position().y, Genie::HAUTEUR_PONT, 1e-4);
  // D'une rive à l'autre, le chemin passe par le pont.
  const glm::vec3 g = c.t().libre_proche(centre + glm::vec3(-40.0f, 0.0f, 0.0f), Terrain::CHENILLES);
  // Both ends are moved to the nearest ground open to tracks, since 40 m from the centre may still
  // be blocked.
  const glm::vec3 d = c.t().libre_proche(centre + glm::vec3(40.0f, 0.0f, 0.0f), Terrain::CHENILLES);
  const auto ch = c.t().chemin(g, d, Terrain::CHENILLES);
  ASSERT_FALSE(ch.empty());
  double longueur = 0.0;
  // Adds up the legs of the path. The ends are about 80 m apart, while going round by the map's
  // bridge, 300 m away in z, would take several hundred metres; under 150 m means the new bridge
  // is used.
  for (std::size_t k = 1; k < ch.size(); ++k) longueur += au_sol(ch[k - 1], ch[k]);
  EXPECT_LT(longueur, 150.0);
  pont->vivant = false;
  pont->detruite.emettre(pont);
  EXPECT_FALSE(c.t().point_libre(centre, Terrain::CHENILLES));
}

TEST(Genie, PosteAvanceRempartsZoneEtSoins) {
  Chantiers c;
  jeu::CampLogistique& cl = c.p->logistique()->camp(0);
  const glm::vec3 p = c.libre(cl.base_pos + glm::vec3(250.0f, 0.0f, 0.0f));
  Unite* poste = c.g().creer_poste(p, 0);
  ASSERT_NE(poste, nullptr);
  ASSERT_EQ(c.g().remparts.size(), 4u);
  // The post comes with four ramparts, 24 m from its centre.
  for (Unite* r : jeu::unites_de(c.g().remparts)) EXPECT_NEAR(au_sol(r->position(), p), 24.0, 0.01);
  // The zone is 60 m wide in radius, limit included, and belongs to one camp. The second
  // coordinate passed is the world z.
  EXPECT_TRUE(c.g().dans_poste(0, {p.x + 60.0f, p.z}));
  EXPECT_FALSE(c.g().dans_poste(0, {p.x + 60.5f, p.z}));
  EXPECT_FALSE(c.g().dans_poste(1, {p.x, p.z}));
  // Un rempart se pose maintenant près du poste.
  EXPECT_TRUE(c.g()._zone_remparts(p + glm::vec3(0.0f, 0.0f, 50.0f), 0));
  Unite* blesse = c.poser("combattants", 0, p + glm::vec3(10.0f, 0.0f, 0.0f));
  // 50 points missing leave room for all the healing: 5 s restore about 10, or 2 per second. The
  // 2.1 tolerance allows for roughly one second of offset.
  blesse->pv = blesse->pv_max - 50.0;
  const double avant = blesse->pv;
  c.b.avancer(5.0);
  EXPECT_NEAR(blesse->pv - avant, 10.0, 2.1);
  // Base perdue : plus de soins, même si le poste tient.
  cl.etat = "detruite";
  const double v1 = blesse->pv;
  c.b.avancer(3.0);
  EXPECT_DOUBLE_EQ(blesse->pv, v1);
  // The base is made active again so that the next stop in healing can only come from the loss of
  // the post.
  cl.etat = "active";
  // Poste détruit : la zone tombe, les remparts restent.
  poste->vivant = false;
  poste->detruite.emettre(poste);
  EXPECT_FALSE(c.g().dans_poste(0, {p.x, p.z}));
  const double v2 = blesse->pv;
  c.b.avancer(3.0);
  EXPECT_DOUBLE_EQ(blesse->pv, v2);
  for (Unite* r : jeu::unites_de(c.g().remparts)) EXPECT_TRUE(r->vivant);
}

TEST(Genie, LaZoneDuPosteCompteCommeLaBase) {
  Chantiers c;
  jeu::CampLogistique& cl = c.p->logistique()->camp(0);
  const glm::vec3 p = c.libre(cl.base_pos + glm::vec3(300.0f, 0.0f, 0.0f));
  Unite* u = c.poser("combattants", 0, p + glm::vec3(30.0f, 0.0f, 0.0f));
  // Being outside the base before the post is built shows that the post alone explains the change
  // that follows.
  EXPECT_FALSE(c.p->logistique()->dans_base(*u));
  Unite* poste = c.g().creer_poste(p, 0);
  EXPECT_TRUE(c.p->logistique()->dans_base(*u));
  // The post's zone counts only while the base stands: losing the base cancels it even with the
  // post intact.
  cl.etat = "detruite";
  EXPECT_FALSE(c.p->logistique()->dans_base(*u));
  cl.etat = "active";
  // No signal is sent here, unlike in the previous test: the zone check itself sees that the post
  // is dead.
  poste->vivant = false;
  EXPECT_FALSE(c.p->logistique()->dans_base(*u));
}

TEST(Genie, UnFosseSurLaRouteLaFaitRefaire) {
  Chantiers c;
  const glm::vec3 p = c.libre({-200.0f, 0.0f, 300.0f});
  Unite* tank = c.poser("bastion", 0, p + glm::vec3(-40.0f, 0.0f, 0.0f));
  tank->regler_position(p + glm::vec3(-40.0f, 0.0f, 0.0f));
  const glm::vec3 but = c.t().libre_proche(p + glm::vec3(40.0f, 0.0f, 0.0f), Terrain::CHENILLES);
  tank->donner_route({but});
  // The way has to be straight and open first, so that the ditch is the sole reason for the new
  // route.
  ASSERT_TRUE(c.t().ligne_libre(tank->position(), but, Terrain::CHENILLES));
  // No time is advanced after this call: the route is already redone when creer_fosse returns.
  c.g().creer_fosse(p, -M_PI / 2.0);  // en travers de la route, le long des z
  ASSERT_FALSE(c.t().ligne_libre(tank->position(), but, Terrain::CHENILLES));
  ASSERT_FALSE(tank->route.empty());
  glm::vec3 a = tank->position();
  // Walks the route from the tank's position and checks each leg, because the ends of a leg can be
  // clear while the line between them crosses the ditch.
  for (const glm::vec3& q : tank->route) {
    EXPECT_TRUE(c.t().ligne_libre(a, q, Terrain::CHENILLES));
    a = q;
  }
  // The detour must still lead to the original goal; 3 m allow for an end point shifted by the
  // path search.
  EXPECT_LT(au_sol(tank->route.back(), but), 3.0);
}


// Un occupant libéré laisse l'épaulement au pas qui le voit parti ; un autre char arrêté tout près ne
// le prend qu'au pas suivant.
TEST(Genie, EpaulementDUnCharLibereLibreUnPasAvantDEtrePris) {
  Chantiers c;
  const glm::vec3 p = c.libre({-200.0f, 0.0f, 300.0f});
  auto e = c.g().creer_epaulement(p, 0.0, 0);
  Unite* premier = c.poser("bastion", 0, p + glm::vec3(0.0f, 0.0f, 5.0f));
  premier->regler_position(p + glm::vec3(0.0f, 0.0f, 5.0f));
  c.b.avancer(0.3);
  ASSERT_EQ(e->occupant.get(), premier);
  // The second tank is added only once the first is inside, so there is no contest over who enters
  // first.
  Unite* second = c.poser("bastion", 0, p + glm::vec3(0.0f, 0.0f, -5.0f));
  second->regler_position(p + glm::vec3(0.0f, 0.0f, -5.0f));
  // The battle forgets the unit before its node is freed, so that it no longer works with an
  // object about to disappear.
  c.p->oublier_unite(premier);
  premier->liberer();
  c.b.arbre.executer_images(1, 1.0 / 30.0);  // libéré au bout de l'image
  ASSERT_TRUE(e->occupant.rompu());
  // Image par image jusqu'au pas du génie qui voit l'occupant parti.
  for (int i = 0; i < 60 && e->occupant.rompu(); ++i) c.b.arbre.executer_images(1, 1.0 / 30.0);
  // Two states are told apart: rompu means the link still refers to a freed unit, while an
  // unbroken link that gives nullptr has been cleared by the step. The second tank must still be
  // outside at that moment.
  ASSERT_FALSE(e->occupant.rompu());
  EXPECT_EQ(e->occupant.get(), nullptr);
  EXPECT_EQ(second->epaulement, nullptr);
  c.b.avancer(0.3);
  EXPECT_EQ(e->occupant.get(), second);
  EXPECT_EQ(second->epaulement, e);
}
