// Effets de bataille : durées en temps de jeu (×1, ×2, pause), orientation des traçantes,
// nombres de particules, débris, fumée des épaves et ressources partagées.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "moteur/noyau/arbre.h"
#include "outils_modeles.h"
#include "scripts/combat/unite.h"
#include "scripts/modeles/effets.h"
#include "tests/scripts/champ/terrain_essai.h"

using namespace essais_modeles;
using jeu::Effets;
using moteur::InstanceMaillage;
using moteur::Particules;

namespace {

// Each test gets a fresh tree with one Effets node under its root, fires an effect, advances
// frames by hand and looks up what was spawned by child name. Frame steps are real seconds, which
// the tree turns into game time through its scale and pause, so an effect lasting d game seconds
// is expected to end after d / scale real ones. Time stands still between frame calls, so a test
// can spawn, inspect and pause at exact moments.
class EssaiEffets : public ::testing::Test {
 protected:
  moteur::Arbre arbre;
  // Built from arbre, so it must stay declared after it: members are initialised in declaration
  // order.
  Effets* effets = arbre.racine().creer<Effets>();

  template <class T>
  std::vector<T*> enfants(const moteur::Noeud& n, std::string_view nom) const {
    std::vector<T*> v;
    // rfind with position 0 is a prefix test: "Eclair" does not find LueurEclair, and an empty
    // name matches every child of type T. Only direct children are looked at, in the order n lists
    // them.
    for (const auto& e : n.enfants())
      if (auto* t = dynamic_cast<T*>(e.get()); t && e->nom().rfind(nom, 0) == 0) v.push_back(t);
    return v;
  }
  std::size_t compter(std::string_view nom) const { return enfants<moteur::Noeud>(*effets, nom).size(); }
  // Avance jusqu'à ce que la condition tienne ; rend le temps réel écoulé (ou -1 au-delà de max).
  double temps_jusqua(const std::function<bool()>& condition, double pas = 0.001, double max = 10.0) {
    // The condition is tested before each step, so one that already holds returns 0 without
    // running a frame. The clock restarts at each call and counts real seconds, whatever the
    // scale.
    for (double t = 0; t <= max; t += pas) {
      if (condition()) return t;
      arbre.image(pas);
    }
    return -1;
  }
};

}  // namespace

TEST_F(EssaiEffets, TirLegerTroisTracantesA70msDeJeu) {
  for (double vitesse : {1.0, 2.0}) {
    SCOPED_TRACE(vitesse);
    arbre.regler_echelle_temps(vitesse);
    effets->tir({0, 2, 0}, {0, 2, -400}, false);
    EXPECT_EQ(compter("Trace"), 1u);
    EXPECT_EQ(compter("Eclair"), 1u);
    const double t2 = temps_jusqua([&] { return compter("Trace") >= 2; });
    // Counted from the moment the second tracer left, so the third one's delay since the shot is
    // t2 + t3: at ×2, 0.035 + 0.035 = 0.07 s. The 400 m flight lasts 0.5 s of game time, so the
    // first tracer is still there to be counted.
    const double t3 = temps_jusqua([&] { return compter("Trace") >= 3; });
    EXPECT_NEAR(t2, 0.07 / vitesse, 0.0015);
    EXPECT_NEAR(t2 + t3, 0.14 / vitesse, 0.0015);
    // Chaque traçante vise l'impact à ±2 m près et file à 800 m/s.
    for (auto* t : enfants<InstanceMaillage>(*effets, "Trace")) {
      EXPECT_EQ(t->maillage, effets->ressources().trace_legere);
      EXPECT_FALSE(t->projette_ombre);
      const glm::vec3 a = t->avant_global();
      EXPECT_LT(std::abs(a.x), 2.5f / 390.0f);
      EXPECT_LT(a.z, -0.99f);
    }
    EXPECT_GT(temps_jusqua([&] { return compter("") == 0; }, 0.005), 0.0);
  }
  // En pause, rien ne part ni ne bouge.
  arbre.regler_echelle_temps(1.0);
  effets->tir({0, 2, 0}, {0, 2, -400}, false);
  arbre.regler_pause(true);
  const glm::vec3 p = enfants<InstanceMaillage>(*effets, "Trace")[0]->position();
  arbre.executer_images(100, 0.01);
  EXPECT_EQ(compter("Trace"), 1u);
  EXPECT_EQ(enfants<InstanceMaillage>(*effets, "Trace")[0]->position(), p);
  arbre.regler_pause(false);
  // No frame ran between the shot and the pause, so the full 0.14 s is still to come.
  EXPECT_NEAR(temps_jusqua([&] { return compter("Trace") >= 3; }), 0.14, 0.0015);
}

TEST_F(EssaiEffets, TracanteLourdeDureeEtOrientation) {
  for (double vitesse : {1.0, 2.0}) {
    arbre.regler_echelle_temps(vitesse);
    effets->tir({0, 3, 0}, {300, 3, -400}, true);  // 500 m : une demi-seconde de jeu
    ASSERT_EQ(compter("Trace"), 1u);
    auto* t = enfants<InstanceMaillage>(*effets, "Trace")[0];
    EXPECT_EQ(t->maillage, effets->ressources().trace_lourde);
    const glm::vec3 a = t->avant_global();
    EXPECT_NEAR(a.x, 0.6f, 1e-4f);
    EXPECT_NEAR(a.z, -0.8f, 1e-4f);
    // Un effet créé entre deux images part à l'image suivante.
    arbre.image(0.0);
    // 25 steps of 0.01 / scale add up to 0.25 s of game time at either scale, half of the flight,
    // hence x = 150 out of 300.
    arbre.executer_images(25, 0.01 / vitesse);
    EXPECT_NEAR(t->position().x, 150.0f, 1e-3f);  // mi-chemin
    // The clock of temps_jusqua starts here, so the 0.25 / scale already flown is added back
    // before comparing with the whole flight.
    EXPECT_NEAR(temps_jusqua([&] { return compter("Trace") == 0; }) + 0.25 / vitesse, 0.5 / vitesse, 0.002);
    arbre.executer_images(300, 0.01);
  }
  arbre.regler_echelle_temps(1.0);
  // Tir presque à bout portant : la traçante n'est pas tournée et arrive après distance / 1000.
  effets->tir({0, 3, 0}, {0.3f, 3, 0}, true);
  auto* courte = enfants<InstanceMaillage>(*effets, "Trace")[0];
  EXPECT_EQ(courte->base(), glm::mat3(1.0f));
  // 0.3 m at 1000 m/s takes 0.0003 s, hence the finer step of 0.0001. Waiting for this tracer to
  // go also makes index 0 below the vertical one.
  EXPECT_GE(temps_jusqua([&] { return compter("Trace") == 0; }, 0.0001), 0.0003 - 0.00015);
  // Tir à la verticale : +x sert de haut.
  effets->tir({0, 50, 0}, {0, 0, 0}, true);
  auto* verticale = enfants<InstanceMaillage>(*effets, "Trace")[0];
  const glm::mat3 b = verticale->base();
  // glm stores matrices by column: b[1] is the local up axis, expected on +x because the usual up
  // would be parallel to a vertical shot.
  EXPECT_NEAR(b[1].x, 1.0f, 1e-5f);
  EXPECT_NEAR(verticale->avant_global().y, -1.0f, 1e-5f);
}

TEST_F(EssaiEffets, GerbesRetireesApresLeurVieEnTempsDeJeu) {
  for (double vitesse : {1.0, 2.0}) {
    arbre.regler_echelle_temps(vitesse);
    effets->impact_sol({5, 0, 5}, false);  // une poussière : 0,6 s de vie, retirée à 1,1 s
    ASSERT_EQ(compter("Gerbe"), 1u);
    EXPECT_NEAR(temps_jusqua([&] { return compter("Gerbe") == 0; }), 1.1 / vitesse, 0.0025);
  }
  arbre.regler_echelle_temps(1.0);
  effets->impact_sol({5, 0, 5}, false);
  arbre.image(0.0);
  // These five frames put 0.05 s on the burst's clock, which is why 1.1 - 0.05 = 1.05 s remain
  // once the pause ends.
  arbre.executer_images(5, 0.01);
  auto* g = enfants<Particules>(*effets, "Gerbe")[0];
  ASSERT_GT(g->vivantes(), 0u);
  const auto avant = g->particules()[0].position;
  arbre.regler_pause(true);
  arbre.executer_images(500, 0.01);
  EXPECT_EQ(compter("Gerbe"), 1u);
  EXPECT_EQ(g->particules()[0].position, avant);
  arbre.regler_pause(false);
  EXPECT_NEAR(temps_jusqua([&] { return compter("Gerbe") == 0; }), 1.05, 0.002);
}

TEST_F(EssaiEffets, ReglagesDesGerbes) {
  // The three values fit a rounding to the nearest quarter: 2.6 is 10.4 quarters, so 10, giving
  // 2.5; 2.2 is 8.8 quarters, so 9, giving 2.25.
  EXPECT_FLOAT_EQ(Effets::_carre(2.6f), 2.5f);
  EXPECT_FLOAT_EQ(Effets::_carre(2.55f), 2.5f);
  EXPECT_FLOAT_EQ(Effets::_carre(2.2f), 2.25f);
  jeu::ReglagesGerbe r;
  r.taille = 4.0f;
  r.croissance = {0.5f, 1.4f, 2.0f};
  r.nombre = 10;
  r.vie = 2.2f;
  r.materiau = effets->ressources().fumee;
  Particules* p = effets->_gerbe(r);
  EXPECT_FLOAT_EQ(p->taille_quad, 6.75f);
  EXPECT_TRUE(p->un_coup);
  EXPECT_FLOAT_EQ(p->explosivite, 0.92f);
  // La taille ne compte qu'une fois : carré de 6,75 m × facteur 0,6 à 1,2.
  EXPECT_FLOAT_EQ(p->echelle_min, 0.6f);
  EXPECT_FLOAT_EQ(p->echelle_max, 1.2f);
  // Tout part dans les premiers 8 % de la vie.
  arbre.executer_images(18, 0.01);
  EXPECT_EQ(p->vivantes(), 10u);

  struct Cas {
    bool gros;
    int feu, fumee, etincelles;
  };
  for (const Cas& c : {Cas{false, 18, 15, 9}, Cas{true, 30, 26, 16}}) {
    moteur::Arbre a;
    auto* e = a.racine().creer<Effets>();
    e->explosion({0, 0, 0}, c.gros);
    auto gerbes = enfants<Particules>(*e, "Gerbe");
    // The indices below rely on creation order: fire, smoke, then sparks.
    ASSERT_EQ(gerbes.size(), 3u);
    EXPECT_EQ(gerbes[0]->nombre, c.feu);
    EXPECT_EQ(gerbes[1]->nombre, c.fumee);
    EXPECT_EQ(gerbes[2]->nombre, c.etincelles);
    EXPECT_EQ(gerbes[0]->materiau, e->ressources().feu);
    EXPECT_EQ(gerbes[1]->materiau, e->ressources().fumee);
    EXPECT_FLOAT_EQ(gerbes[2]->echelle_min, 0.6f);
    // La lueur éclaire : énergie 6, portée 4 × taille, éteinte en 1,5 × 0,35 s.
    auto lueurs = enfants<moteur::LumierePoint>(*e, "LueurEclair");
    ASSERT_EQ(lueurs.size(), 1u);
    EXPECT_FLOAT_EQ(lueurs[0]->portee, 4.0f * 16.0f * (c.gros ? 1.0f : 0.6f));
    // 0.26 s is about half of 1.5 × 0.35 = 0.525 s, so a linear fade from 6 gives 6 × (1 - 0.26 /
    // 0.525) ≈ 3.03.
    a.executer_images(26, 0.01);
    EXPECT_NEAR(lueurs[0]->energie, 3.0f, 0.15f);
    a.executer_images(28, 0.01);
    EXPECT_EQ(enfants<moteur::LumierePoint>(*e, "LueurEclair").size(), 0u);
  }
}

TEST_F(EssaiEffets, EclairGranditEtSEfface) {
  effets->_eclair({0, 0, 0}, 10.0f, 0.2);
  auto* e = enfants<Particules>(*effets, "Eclair")[0];
  EXPECT_EQ(compter("LueurEclair"), 0u);
  // Half of the 0.2 s life: the opacity is down to about 0.5 and the quad measures about 1.3 times
  // the size passed in.
  arbre.executer_images(10, 0.01);
  EXPECT_NEAR(e->taille_quad, 13.0f, 0.35f);
  ASSERT_EQ(e->vivantes(), 1u);
  EXPECT_NEAR(e->couleur_de(e->particules()[0]).a, 0.5f, 0.06f);
  arbre.executer_images(11, 0.01);
  EXPECT_EQ(compter("Eclair"), 0u);
}

TEST_F(EssaiEffets, MilleTirsNeCreentNiMaillageNiMateriau) {
  auto ressources = [&] {
    std::set<const void*> s;
    parcourir(*effets, [&](const moteur::Noeud& n) {
      if (auto* p = dynamic_cast<const Particules*>(&n)) s.insert(p->materiau.get());
      if (auto* m = dynamic_cast<const InstanceMaillage*>(&n)) {
        s.insert(m->materiau.get());
        s.insert(m->maillage.get());
      }
    });
    return s;
  };
  const Effets::Ressources& r = effets->ressources();
  const std::set<const void*> partagees{r.fumee.get(), r.feu.get(), r.poussiere.get(), r.trace.get(),
                                        r.eclair.get(), r.trace_lourde.get(), r.trace_legere.get()};
  // Each live heavy tracer holds a reference to the shared mesh, so the count shows the sharing
  // directly. With i % 3 == 0, 334 of the 1000 shots are heavy, and no frame runs before the
  // check, so none has landed.
  const long avant_lourde = r.trace_lourde.use_count();
  for (int i = 0; i < 1000; ++i) {
    effets->tir({0, 2, float(i)}, {100, 0, float(i)}, i % 3 == 0);
    if (i % 10 == 0) effets->impact_sol({100, 0, float(i)}, i % 20 == 0);
    if (i % 50 == 0) effets->impact_unite({100, 2, float(i)}, true, false);
    if (i % 100 == 0) effets->explosion({100, 0, float(i)}, true);
  }
  EXPECT_GT(r.trace_lourde.use_count(), avant_lourde + 100);  // une seule géométrie pour toutes
  // At 0.2 s the heavy tracers have landed (100 m at 1000 m/s takes 0.1 s), but the third tracer
  // of each of the 666 light shots left at 0.14 s and flies for 0.125 s, so well over 100 remain.
  arbre.executer_images(20, 0.01);
  const auto utilisees = ressources();
  EXPECT_GT(compter("Trace"), 100u);
  for (const void* p : utilisees) EXPECT_TRUE(partagees.count(p)) << "ressource nouvelle";
  EXPECT_TRUE(effets->materiaux_debris().empty());
  // Tout disparaît : les traçantes à l'arrivée, les gerbes et lueurs après leur vie.
  arbre.executer_images(600, 0.01);
  EXPECT_EQ(effets->nombre_enfants(), 0u);
}

TEST_F(EssaiEffets, DebrisSansTerrain) {
  // A plain Noeud3D carries no terrain, so the pieces are expected on a flat floor at the unit's
  // own height.
  auto* unite = arbre.racine().creer<moteur::Noeud3D>("Unite");
  unite->regler_position({40, 7, -20});
  const jeu::PaletteCamp p = jeu::Modeles::couleurs(1);
  moteur::Noeud3D* d = effets->debris(unite, p);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->nom(), "Debris");
  EXPECT_EQ(d->parent(), unite);
  // Child 0 is the scorch mark and children 1 to 30 are the pieces, which is why piece i is read
  // at i + 1 below.
  ASSERT_EQ(d->nombre_enfants(), 31u);
  auto* brulure = dynamic_cast<InstanceMaillage*>(d->enfant(0));
  ASSERT_TRUE(brulure);
  EXPECT_FALSE(brulure->projette_ombre);
  EXPECT_NEAR(brulure->maillage->bornes().max.x, 9.0f, 1e-4f);
  EXPECT_NEAR(brulure->position().y, 0.12f, 1e-6f);
  auto* fumee = unite->trouver_type<moteur::Noeud3D>("FumeeEpave");
  ASSERT_TRUE(fumee);
  EXPECT_EQ(fumee->position(), glm::vec3(3, 1, -2));
  ASSERT_EQ(compter("Gerbe"), 1u);
  // The burst belongs to effets and not to the unit, so its position is the unit's (40, 7, -20)
  // raised by 2.
  EXPECT_EQ(enfants<Particules>(*effets, "Gerbe")[0]->position(), glm::vec3(40, 9, -20));
  EXPECT_EQ(enfants<Particules>(*effets, "Gerbe")[0]->nombre, 40);

  arbre.executer_images(250, 0.01);  // tous les vols sont finis
  for (int i = 0; i < 30; ++i) {
    auto* piece = dynamic_cast<InstanceMaillage*>(d->enfant(i + 1));
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->projette_ombre);
    const glm::vec3 pos = piece->position();
    const float dist = std::hypot(pos.x, pos.z);
    if (i == 1) {
      EXPECT_GE(dist, 10.0f);
      EXPECT_LE(dist, 16.0f);
      EXPECT_EQ(piece->echelle(), glm::vec3(2.6f, 0.9f, 2.4f));
    } else {
      EXPECT_GE(dist, 5.0f);
      EXPECT_LE(dist, 26.0f);
    }
    EXPECT_NEAR(pos.y, piece->echelle().y / 2, 1e-4f) << i;  // posée sur le sol plat
    const bool roue = i % 7 == 0;
    EXPECT_EQ(piece->maillage, roue ? effets->ressources().roue_debris : effets->ressources().boite_debris);
    if (roue) { EXPECT_EQ(piece->echelle(), glm::vec3(1.3f, 0.45f, 1.3f)); }
    EXPECT_LE(std::abs(piece->rotation().x), 0.5f + 1e-4f);
    EXPECT_LE(std::abs(piece->rotation().z), 0.5f + 1e-4f);
  }
  // Matériaux par couleur : base, foncé, métal, base assombrie, noir, pneu et brûlure.
  EXPECT_EQ(effets->materiaux_debris().size(), 7u);
  effets->debris(arbre.racine().creer<moteur::Noeud3D>("Autre"), p);
  EXPECT_EQ(effets->materiaux_debris().size(), 7u);
  // Les débris restent tant que l'unité vit.
  arbre.executer_images(1000, 0.05);
  EXPECT_EQ(d->nombre_enfants(), 31u);
}

TEST_F(EssaiEffets, FumeeDEpaveEtJetDeFeu) {
  arbre.regler_echelle_temps(2.0);
  auto* unite = arbre.racine().creer<moteur::Noeud3D>("Unite");
  moteur::Noeud3D* f = effets->fumee_epave(unite);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->position(), glm::vec3(0, 2.5f, 0));
  auto* fumee = f->trouver_type<Particules>("Fumee");
  auto* feu = f->trouver_type<Particules>("Feu");
  ASSERT_TRUE(fumee && feu);
  EXPECT_FALSE(fumee->un_coup || feu->un_coup);
  EXPECT_EQ(fumee->gravite, glm::vec3(2.2f, 0.6f, 0.8f));
  EXPECT_FLOAT_EQ(feu->taille_quad, 2.25f);
  // Le feu s'éteint après 40 s de jeu : 20 s réelles à ×2 ; la pause n'en compte rien.
  arbre.executer_images(1990, 0.01);
  EXPECT_TRUE(feu->emission());
  arbre.regler_pause(true);
  arbre.executer_images(1000, 0.01);
  EXPECT_TRUE(feu->emission());
  arbre.regler_pause(false);
  arbre.executer_images(20, 0.01);
  EXPECT_FALSE(feu->emission());
  arbre.executer_images(5000, 0.05);
  EXPECT_TRUE(fumee->emission());
  EXPECT_GT(fumee->vivantes(), 0u);
  EXPECT_EQ(unite->trouver("FumeeEpave"), f);

  moteur::Noeud3D* jet = effets->jet_feu(unite, 4.0);
  ASSERT_TRUE(jet);
  EXPECT_EQ(jet->nom(), "JetFeu");
  EXPECT_EQ(jet->position(), glm::vec3(0, 2.2f, 0));
  auto* flammes = dynamic_cast<Particules*>(jet->enfant(0));
  ASSERT_TRUE(flammes);
  EXPECT_EQ(flammes->nombre, 60);
  EXPECT_FLOAT_EQ(flammes->taille_quad, 2.5f);
  // The link tells whether the node still exists; jet and flammes must not be followed once it
  // turns invalid.
  moteur::Lien<moteur::Noeud3D> lien(jet);
  arbre.executer_images(199, 0.01);  // 3,98 s de jeu
  EXPECT_TRUE(flammes->emission());
  // Two frames cross the 4 s mark (4.02): emission stops, but the node stays about 2 s more and is
  // gone at 6.02 s.
  arbre.executer_images(2, 0.01);
  EXPECT_FALSE(flammes->emission());
  arbre.executer_images(99, 0.01);  // 5,98 s
  EXPECT_TRUE(lien.valide());
  arbre.executer_images(2, 0.01);
  EXPECT_FALSE(lien.valide());
}

TEST_F(EssaiEffets, DebrisPosesSurLeRelief) {
  const jeu::Terrain& terrain = essai::petit_terrain();
  auto* unite = arbre.racine().creer<jeu::Unite>();
  unite->terrain = const_cast<jeu::Terrain*>(&terrain);
  const glm::vec2 sol(-300.0f, 120.0f);
  unite->regler_position({sol.x, terrain.hauteur(sol.x, sol.y), sol.y});
  // A turned unit makes local and world offsets differ, so a landing height sampled without the
  // rotation would miss the ground.
  unite->regler_rotation_y(0.7);
  moteur::Noeud3D* d = effets->debris(unite, jeu::Modeles::couleurs(0));
  arbre.executer_images(250, 0.01);
  float ecart_max = 0.0f;
  for (int i = 1; i <= 30; ++i) {
    auto* piece = dynamic_cast<InstanceMaillage*>(d->enfant(i));
    const glm::vec3 monde = glm::vec3(piece->matrice_globale()[3]);
    // Chaque pièce repose sur le sol à son point d'arrivée, de la moitié de sa hauteur.
    EXPECT_NEAR(monde.y - piece->echelle().y / 2, terrain.hauteur(monde.x, monde.z), 1e-3f) << i;
    // On flat ground this local gap would be 0 for each piece; a maximum above 1 cm proves the
    // test really met some relief.
    ecart_max = std::max(ecart_max, std::abs(piece->position().y - piece->echelle().y / 2));
  }
  EXPECT_GT(ecart_max, 0.01f);  // le relief compte : les pièces ne sont pas toutes à la hauteur de l'unité
}
