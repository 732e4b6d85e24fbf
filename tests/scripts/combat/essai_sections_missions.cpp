// Missions des sections sur le vrai champ de bataille : tenir sur couvert et s'y retrancher, bonds de
// deux groupes, arrivée et assaut, reconnaissance et contact, embuscade puis repli, coordination
// réduite, limite des bonds, survivant seul.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/sections_essai.h"

using jeu::Section;
using jeu::Sections;
using jeu::Terrain;
using jeu::Unite;

namespace {

const glm::vec2 ICI{-650.0f, 150.0f};

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Retranchement qui note chaque unité envoyée creuser et la dit retranchée.
struct FauxFortifs : jeu::Fortifications {
  std::vector<Unite*> creuse;
  int retrancher(const std::vector<Unite*>& unites) override {
    for (Unite* u : unites) {
      creuse.push_back(u);
      u->retranchement()->fortif = std::make_shared<jeu::PositionRetranchee>();
    }
    return static_cast<int>(unites.size());
  }
};

struct Champ : essai::ChampSections {
  // La détection est figée : chaque essai dit lui-même qui voit qui.
  Champ() {
    if (p->vision()) p->vision()->regler_mode(moteur::ModeTraitement::desactive);
  }
  std::shared_ptr<Section> section(const std::vector<Unite*>& u) {
    s->former(u.front()->camp, u);
    return u.front()->section;
  }
  static std::vector<glm::vec3> fins(const std::vector<Unite*>& u) {
    std::vector<glm::vec3> r;
    for (const Unite* x : u) r.push_back(x->destination());
    return r;
  }
  // Chaque point attendu a reçu une unité (à une demi-cellule près).
  static void memes_points(std::vector<glm::vec3> obtenus, const std::vector<glm::vec3>& attendus) {
    ASSERT_EQ(obtenus.size(), attendus.size());
    for (const glm::vec3& a : attendus) {
      auto it = std::find_if(obtenus.begin(), obtenus.end(), [&](const glm::vec3& o) { return au_sol(o, a) < 1.5; });
      ASSERT_NE(it, obtenus.end()) << a.x << " " << a.z;
      obtenus.erase(it);
    }
  }
  // Avance par pas de 0,5 s jusqu'à ce que la condition tienne (au plus `max_s`).
  template <class F>
  bool attendre(F&& ok, double max_s) {
    for (double t = 0.0; t < max_s; t += 0.5) {
      if (ok()) return true;
      avancer(0.5);
    }
    return ok();
  }
  std::vector<Unite*> groupe(Section& sec, int i) {
    return jeu::unites_de(sec.groupes[static_cast<std::size_t>(i)]);
  }
};

}  // namespace

TEST(SectionsMissions, TenirSurCouvertPuisSeRetrancher) {
  for (const std::string type : {"fantassins", "bastion"}) {
    Champ b;
    auto* f = b.p->creer<FauxFortifs>();
    b.p->brancher(moteur::Lien<jeu::Fortifications>(f));
    const std::vector<Unite*> u = b.rangee(type, 3, ICI);
    auto s = b.section(u);
    moteur::CaptureJournal journal;
    u[0]->consignes()->consigne = "tenir";
    b.s->mission(s, "tenir", std::nullopt, nullptr);
    // Sans point : le centre de la section ; chacun sur un couvert de la recherche de 60 m.
    EXPECT_LT(au_sol(s->but, b.s->centre(*s)), 1e-3);
    EXPECT_EQ(s->etat, "tenir");
    EXPECT_EQ(u[0]->consignes()->consigne, "");
    EXPECT_TRUE(journal.contient(s->nom + " : mission « Tenir »")) << journal.texte();
    const int genre = type == "bastion" ? Terrain::CHENILLES : Terrain::PIED;
    const auto attendus = b.p->terrain()->meilleurs_couverts(s->but, 60.0, genre, b.s->_menace(*s, s->but), 3, 16.0, 0.3);
    Champ::memes_points(Champ::fins(u), attendus);
    for (Unite* m : u) {
      EXPECT_EQ(m->ordre(), "tenir");
      EXPECT_EQ(m->zone_rayon, 12.0);
      EXPECT_LT(au_sol(m->poste, m->destination()), 1e-3);
    }
    // Arrivée : l'infanterie se retranche, une fois chaque unité ; un peloton jamais.
    b.avancer(60.0);
    std::vector<Unite*> creuse = f->creuse;
    std::sort(creuse.begin(), creuse.end());
    std::vector<Unite*> attendu = type == "fantassins" ? u : std::vector<Unite*>{};
    std::sort(attendu.begin(), attendu.end());
    EXPECT_EQ(creuse, attendu) << type;
    EXPECT_EQ(s->mission, "tenir");
  }
}

TEST(SectionsMissions, AttaqueParBondsJusquALAssaut) {
  Champ b;
  const std::vector<Unite*> u = b.rangee("fantassins", 4, ICI);
  Unite* cible = b.poser("tarkan", ICI + glm::vec2(600.0f, 20.0f), Unite::KOSTRAVA);
  auto s = b.section(u);
  b.s->mission(s, "attaquer", std::nullopt, cible);
  // Groupe A : le chef et le troisième ; B : le deuxième et le quatrième, qui couvrent sur place.
  EXPECT_EQ(b.groupe(*s, 0), (std::vector<Unite*>{u[0], u[2]}));
  EXPECT_EQ(b.groupe(*s, 1), (std::vector<Unite*>{u[1], u[3]}));
  EXPECT_EQ(s->etat, "bond");
  EXPECT_EQ(s->pas_bonds, 1);
  EXPECT_EQ(b.s->bonds_faits, 1);
  // Arrêt à 0,6 × la plus courte portée ; le bond saute 80 m devant B, sur couvert face à la cible.
  EXPECT_NEAR(b.s->_arret(*s), 0.6 * std::min(400.0, u[0]->portee_tir()), 1e-9);
  const glm::vec3 r = b.s->centre(*s, std::vector<Unite*>{u[1], u[3]});
  const glm::vec3 g = cible->position();
  const glm::vec3 d = glm::normalize(glm::vec3(g.x - r.x, 0.0f, g.z - r.z));
  const glm::vec3 q = r + d * 80.0f;
  Champ::memes_points(Champ::fins({u[0], u[2]}),
                      b.p->terrain()->meilleurs_couverts(q, 35.0, Terrain::PIED, g, 2, 14.0, 1.5));
  for (Unite* m : {u[1], u[3]}) {
    EXPECT_EQ(m->ordre(), "tenir");
    EXPECT_TRUE(m->route.empty());
    EXPECT_EQ(m->zone_rayon, 8.0);
  }
  for (Unite* m : {u[0], u[2]}) EXPECT_EQ(m->ordre(), "trajet");
  // A s'arrête, 2 s de pause, puis B bondit devant A.
  ASSERT_TRUE(b.attendre([&] { return s->etat == "pause"; }, 120.0));
  b.avancer(1.0);
  EXPECT_EQ(s->etat, "pause");
  EXPECT_EQ(s->bond, 0);
  ASSERT_TRUE(b.attendre([&] { return s->etat == "bond"; }, 2.0));
  EXPECT_EQ(s->bond, 1);
  EXPECT_EQ(s->pas_bonds, 2);
  const glm::vec3 ra = b.s->centre(*s, std::vector<Unite*>{u[0], u[2]});
  for (Unite* m : {u[1], u[3]}) {
    EXPECT_EQ(m->ordre(), "trajet");
    const double avance = glm::dot(m->destination() - ra, d);
    EXPECT_GT(avance, 30.0);
    EXPECT_LT(avance, 130.0);
  }
  for (Unite* m : {u[0], u[2]}) EXPECT_EQ(m->zone_rayon, 8.0);
  // Jusqu'au bout : tous à l'assaut sur la cible, en 14 bonds au plus.
  ASSERT_TRUE(b.attendre([&] { return s->etat == "assaut"; }, 500.0)) << s->etat << " " << s->pas_bonds;
  EXPECT_EQ(s->mission, "attaquer");
  EXPECT_LE(s->pas_bonds, 14);
  for (Unite* m : u) {
    EXPECT_EQ(m->ordre(), "attaquer");
    EXPECT_EQ(m->cible_ordre.get(), cible);
  }
  EXPECT_LT(au_sol(b.s->centre(*s), g), b.s->_arret(*s) + 30.0 + 40.0);
}

TEST(SectionsMissions, AttaqueDeZoneTientAuCentre) {
  Champ b;
  const std::vector<Unite*> u = b.rangee("bastion", 2, ICI);
  auto s = b.section(u);
  const glm::vec3 zone(ICI.x + 200.0f, 0.0f, ICI.y);
  b.s->mission(s, "attaquer", zone, nullptr);
  EXPECT_EQ(b.s->_arret(*s), 25.0);
  EXPECT_EQ(b.groupe(*s, 0), std::vector<Unite*>{u[0]});
  EXPECT_EQ(b.groupe(*s, 1), std::vector<Unite*>{u[1]});
  ASSERT_TRUE(b.attendre([&] { return s->mission == "tenir"; }, 200.0)) << s->etat;
  EXPECT_EQ(s->etat, "tenir");
  EXPECT_LT(au_sol(s->but, zone), 25.0 + 30.0 + 35.0);
}

TEST(SectionsMissions, ReconnaissanceAuPasDuPlusLent) {
  struct Cas {
    std::vector<std::string> types;
    double plafond;
  };
  // Le groupe qui bouge d'abord : le premier et le troisième.
  const std::vector<Cas> cas = {
      {{"assaut", "assaut", "assaut", "assaut"}, 0.6 * 6.0},
      {{"assaut", "fantassins", "assaut", "fantassins"}, 0.6 * 6.0},
      {{"assaut", "assaut", "fantassins", "assaut"}, 0.6 * 5.5},
  };
  for (const Cas& c : cas) {
    Champ b;
    std::vector<Unite*> u;
    for (std::size_t i = 0; i < c.types.size(); ++i)
      u.push_back(b.poser(c.types[i], ICI + glm::vec2(0.0f, 15.0f * static_cast<float>(i))));
    auto s = b.section(u);
    b.s->mission(s, "reconnaitre", glm::vec3(ICI.x + 400.0f, 0.0f, ICI.y), nullptr);
    EXPECT_EQ(s->etat, "bond");
    for (Unite* m : {u[0], u[2]}) EXPECT_NEAR(m->vitesse_groupe, c.plafond, 1e-9) << c.types[2];
  }
}

TEST(SectionsMissions, ReconnaissanceArreteeAuPremierContact) {
  Champ b;
  const std::vector<Unite*> u = b.rangee("fantassins", 3, ICI);
  auto s = b.section(u);
  // Un ennemi déguisé à 450 m ne l'arrête pas ; démasqué, il l'arrête.
  Unite* e = b.poser("ombres", ICI + glm::vec2(450.0f, 0.0f), Unite::KOSTRAVA);
  e->visible_pour = {true, true};
  jeu::AccesEssai::deguise(*e) = true;
  moteur::CaptureJournal journal;
  b.s->mission(s, "reconnaitre", glm::vec3(ICI.x + 700.0f, 0.0f, ICI.y), nullptr);
  b.avancer(2.0);
  EXPECT_EQ(s->mission, "reconnaitre");
  EXPECT_EQ(s->contact, "");
  jeu::AccesEssai::deguise(*e) = false;
  ASSERT_TRUE(b.attendre([&] { return s->mission != "reconnaitre"; }, 1.0));
  EXPECT_EQ(s->mission, "tenir");
  EXPECT_EQ(s->etat, "contact");
  EXPECT_EQ(s->contact.rfind("Ombres à ", 0), 0u) << s->contact;
  const int m = std::stoi(s->contact.substr(std::string("Ombres à ").size()));
  EXPECT_LE(m, 500);
  EXPECT_GT(m, 350);
  EXPECT_TRUE(journal.contient(moteur::formater(
      "1re section : contact ! Ombres repéré à %d m — la section s'arrête à couvert", m)));
  EXPECT_EQ(b.s->etiquette(*s), "1re section · Tenir · contact");
}

TEST(SectionsMissions, EmbuscadeDeclencheePuisRepli) {
  const std::vector<std::pair<std::string, double>> cas = {{"fantassins", 120.0}, {"bastion", 200.0}};
  for (const auto& [type, portee] : cas) {
    Champ b;
    const std::vector<Unite*> u = b.rangee(type, 2, ICI);
    auto s = b.section(u);
    Unite* e = b.poser("tarkan", ICI + glm::vec2(400.0f, 0.0f), Unite::KOSTRAVA);
    e->visible_pour = {true, true};
    b.s->mission(s, "embusquer", std::nullopt, nullptr);
    EXPECT_EQ(s->etat, "embuscade");
    for (Unite* m : u) EXPECT_EQ(m->tir_retenu(), portee) << type;
    b.avancer(20.0);  // en place, l'ennemi loin
    const glm::vec3 c = b.s->centre(*s);
    // À 55 m au-delà (les deux unités sont à moins de 50 m du centre) de la portée retenue : rien.
    e->regler_position(c + glm::vec3(static_cast<float>(portee) + 55.0f, 0.0f, 0.0f));
    b.avancer(1.0);
    EXPECT_EQ(s->declenche, -1.0) << type;
    // En deçà : déclenchée, le feu est libre.
    moteur::CaptureJournal journal;
    e->regler_position(c + glm::vec3(static_cast<float>(portee) - 55.0f, 0.0f, 0.0f));
    const double t0 = b.p->temps();
    b.avancer(0.6);
    ASSERT_GE(s->declenche, t0) << type;
    for (Unite* m : u) EXPECT_EQ(m->tir_retenu(), 0.0);
    EXPECT_TRUE(journal.contient(s->nom + " : embuscade déclenchée !")) << journal.texte();
    // 20 s plus tard : repli vers le point de repli du camp.
    b.avancer(19.0);
    EXPECT_EQ(s->mission, "embusquer");
    b.avancer(1.5);
    EXPECT_EQ(s->mission, "replier") << type;
    const glm::vec3 repli = b.p->logistique()->point_repli(Unite::ARVEL);
    EXPECT_LT(au_sol(s->but, repli), 1e-3);
    EXPECT_EQ(s->etat, "bond");
    // Par bonds jusqu'au point de repli, où elle tient.
    ASSERT_TRUE(b.attendre([&] { return s->mission == "tenir"; }, 400.0)) << type << " " << s->etat;
    EXPECT_LT(au_sol(s->but, repli), 1e-3);
    EXPECT_LT(au_sol(b.s->centre(*s), repli), 25.0 + 30.0 + 35.0);
  }
}

TEST(SectionsMissions, CoordinationReduiteFigeLeSuivi) {
  {
  Champ b;
  const std::vector<Unite*> u = b.rangee("fantassins", 4, ICI);
  auto s = b.section(u);
  b.s->mission(s, "attaquer", glm::vec3(ICI.x + 500.0f, 0.0f, ICI.y), nullptr);
  ASSERT_TRUE(b.attendre([&] { return s->etat == "pause"; }, 120.0));
  // Le chef tombe : 20 s sans que la pause avance.
  essai::ChampSections::tuer(u[0]);
  ASSERT_TRUE(b.s->coordination_reduite(*s));
  const double t = s->t;
  b.avancer(10.0);
  EXPECT_EQ(s->etat, "pause");
  EXPECT_EQ(s->t, t);
  EXPECT_EQ(s->pas_bonds, 1);
  b.avancer(13.0);
  EXPECT_GE(s->pas_bonds, 2);
  }
  // Une embuscade désorganisée n'est pas déclenchée par la section.
  Champ c;
  const std::vector<Unite*> v = c.rangee("fantassins", 2, ICI);
  auto s2 = c.section(v);
  c.s->mission(s2, "embusquer", std::nullopt, nullptr);
  s2->coord_jusqu = c.p->temps() + 20.0;
  Unite* e = c.poser("tarkan", ICI + glm::vec2(60.0f, 0.0f), Unite::KOSTRAVA);
  e->visible_pour = {true, true};
  c.avancer(3.0);
  EXPECT_EQ(s2->declenche, -1.0);
  c.avancer(18.0);
  EXPECT_GE(s2->declenche, 0.0);
}

TEST(SectionsMissions, QuatorzeBondsAuPlus) {
  for (const int fait : {13, 14}) {
    Champ b;
    const std::vector<Unite*> u = b.rangee("fantassins", 2, ICI);
    auto s = b.section(u);
    b.s->mission(s, "attaquer", glm::vec3(ICI.x + 700.0f, 0.0f, ICI.y), nullptr);
    s->pas_bonds = fait;
    b.s->_bond(*s);
    // Le quatorzième part encore ; après lui, l'arrivée : une attaque de zone tient sur place.
    EXPECT_EQ(s->mission, fait == 13 ? "attaquer" : "tenir") << fait;
    if (fait == 13) {
      EXPECT_EQ(s->pas_bonds, 14);
    }
  }
}

TEST(SectionsMissions, SurvivantSeulSansAppui) {
  // En attaque : pas de 48 m ; en repli : jusqu'à 80 m.
  for (const std::string m : {"attaquer", "replier"}) {
    Champ b;
    const std::vector<Unite*> u = b.rangee("fantassins", 2, ICI);
    auto s = b.section(u);
    essai::ChampSections::tuer(u[1]);
    const glm::vec3 c = u[0]->position();
    const glm::vec3 but(ICI.x + 600.0f, 0.0f, ICI.y);
    b.s->mission(s, m, but, nullptr);
    EXPECT_TRUE(b.groupe(*s, 1).empty());
    const glm::vec3 d = glm::normalize(glm::vec3(but.x - c.x, 0.0f, but.z - c.z));
    const glm::vec3 q = c + d * (m == "attaquer" ? 48.0f : 80.0f);
    const glm::vec3 menace = b.s->_menace(*s, m == "attaquer" ? q : c);
    Champ::memes_points(Champ::fins({u[0]}), b.p->terrain()->meilleurs_couverts(q, 35.0, Terrain::PIED, menace, 1, 14.0, 1.5));
  }
}

TEST(SectionsMissions, LeRepliPartDuGroupeQuiBougeVersLeBut) {
  // Le chef, écarté de 100 m de l'axe du groupe qui couvre, se replie droit vers le but.
  Champ b;
  Unite* chef = b.poser("fantassins", ICI + glm::vec2(0.0f, 100.0f));
  Unite* autre = b.poser("fantassins", ICI);
  auto s = b.section({chef, autre});
  const glm::vec3 c = chef->position();
  const glm::vec3 but(ICI.x - 300.0f, 0.0f, ICI.y);
  b.s->mission(s, "replier", but, nullptr);
  EXPECT_EQ(b.groupe(*s, 0), std::vector<Unite*>{chef});
  const glm::vec3 vers = glm::normalize(glm::vec3(but.x - c.x, 0.0f, but.z - c.z));
  const glm::vec3 q = c + vers * 80.0f;
  Champ::memes_points(Champ::fins({chef}),
                      b.p->terrain()->meilleurs_couverts(q, 35.0, Terrain::PIED, b.s->_menace(*s, c), 1, 14.0, 1.5));
  EXPECT_EQ(autre->ordre(), "tenir");
}

TEST(SectionsMissions, FinsDeMission) {
  // Annuler : fin de la mission et du feu retenu ; les routes restent.
  {
    Champ b;
    const std::vector<Unite*> u = b.rangee("fantassins", 2, ICI);
    auto s = b.section(u);
    b.s->mission(s, "embusquer", glm::vec3(ICI.x + 100.0f, 0.0f, ICI.y), nullptr);
    b.s->annuler({u[1]});
    EXPECT_EQ(s->mission, "");
    EXPECT_EQ(s->etat, "");
    for (Unite* m : u) EXPECT_EQ(m->tir_retenu(), 0.0);
  }
  // La cible d'une attaque détruite : le joueur tient au centre, l'ennemi n'a plus de mission.
  for (const int camp : {Unite::ARVEL, Unite::KOSTRAVA}) {
    Champ b;
    const std::vector<Unite*> u = b.rangee("fantassins", 2, ICI, camp);
    Unite* cible = b.poser("tarkan", ICI + glm::vec2(500.0f, 0.0f), 1 - camp);
    auto s = b.section(u);
    moteur::CaptureJournal journal;
    b.s->mission(s, "attaquer", std::nullopt, cible);
    essai::ChampSections::tuer(cible);
    b.avancer(0.6);
    EXPECT_EQ(s->mission, camp == Unite::ARVEL ? "tenir" : "") << camp;
    EXPECT_EQ(journal.contient("1re section : objectif détruit, la section tient la position"), camp == Unite::ARVEL);
  }
  // Sans vivant ou avec une clé inconnue : rien ; escorter passe par la consigne d'escorte.
  {
    Champ b;
    const std::vector<Unite*> u = b.rangee("fantassins", 2, ICI);
    auto s = b.section(u);
    b.s->mission(s, "danser", std::nullopt, nullptr);
    EXPECT_EQ(s->mission, "");
    // Le point infini vaut « sans point » : le centre de la section.
    b.s->mission(s, "tenir", Terrain::AUCUN_POINT, nullptr);
    EXPECT_LT(au_sol(s->but, b.s->centre(*s)), 1e-3);
    b.s->mission(s, "escorter", std::nullopt, nullptr);
    EXPECT_EQ(s->mission, "escorter");
    EXPECT_EQ(s->etat, "escorte");
    EXPECT_LT(au_sol(s->but, b.s->centre(*s)), 1e-3);
    for (Unite* m : u) essai::ChampSections::tuer(m);
    b.s->mission(s, "tenir", std::nullopt, nullptr);
    EXPECT_EQ(s->mission, "escorter");
    EXPECT_EQ(b.s->centre(*s), glm::vec3(0.0f));
  }
}
