// Appui hors carte : salve des obusiers voisins à la demande (refus, recharge, heures d'arrivée, entrée
// par le bord ouest), roquettes ennemies sur le groupe vu le plus dense à leurs heures, retards des
// radars de contre-batterie, bouton, et rien de tout cela sur la petite carte ; sur une vraie bataille.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/anneau_appui.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/gestes.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::AppuiHorsCarte;
using jeu::Unite;

namespace {

constexpr int JOUEUR = Unite::ARVEL;
constexpr int ENNEMI = Unite::KOSTRAVA;

// Une bataille rapide calme (personne ne tire de lui-même, pas de règle de fin), sur la grande carte
// sauf demande contraire ; les unités d'origine sont hors jeu et chaque essai pose les siennes.
struct Voisin : essai::BatailleEssai {
  AppuiHorsCarte* a = nullptr;
  std::vector<std::string> messages;
  explicit Voisin(bool grande = true) {
    campagne().grande_carte = grande;
    ouvrir("arvel");
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    if (p->contre_batterie()) p->contre_batterie()->kostrava_actif = false;
    for (Unite* u : p->liste_unites()) u->vivant = false;
    a = p->appui().get();
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  // Une unité à l'arrêt au point libre le plus proche de (x, z).
  Unite* poser(const std::string& type, int camp, double x, double z) {
    glm::vec3 q = p->terrain()->libre_proche({float(x), 0.0f, float(z)}, jeu::Terrain::ROUES);
    Unite* u = p->_nouvelle(type, camp, q, 0.0);
    u->regler_position({q.x, p->terrain()->hauteur(q.x, q.z), q.z});
    u->arreter();
    u->vitesse = 0.0;
    return u;
  }
  bool a_dit(const std::string& m) const {
    for (const auto& x : messages)
      if (x == m) return true;
    return false;
  }
  // Avance d'un pas à la fois jusqu'à `fin` (temps de bataille) ou jusqu'à ce que `arret` soit vrai.
  template <class F>
  void jusqu_a(double fin, F arret) {
    while (p->temps() < fin && !arret()) arbre.executer_images(1, moteur::Arbre::PAS_TIC / arbre.echelle_temps());
  }
};

}  // namespace

// Le cas du milieu de la carte : un éclaireur voit un char ennemi, trois obus partent et tombent
// 30,2, 30,8 et 31,4 s après la demande ; la batterie attend ensuite 120 s.
TEST(AppuiHorsCarte, SalveDuJoueurSurUnCharVuAuMilieu) {
  Voisin v;
  ASSERT_TRUE(v.p->config().carte.grand);
  Unite* ennemi = v.poser("tarkan", ENNEMI, 0.0, 400.0);
  Unite* furet = v.poser("furet", JOUEUR, -300.0, 400.0);
  ASSERT_TRUE(ennemi && furet);
  v.avancer(1.0);
  ASSERT_TRUE(ennemi->visible_pour[JOUEUR]);
  const glm::vec3 vise = ennemi->position();
  ASSERT_LT(std::abs(vise.x), 40.0f);

  // Refus : une zone que personne ne voit, sans toucher à la batterie.
  const glm::vec3 cache(0.0f, 0.0f, 4500.0f);
  EXPECT_EQ(v.a->tir_joueur(cache), "zone non repérée par vos unités");
  EXPECT_EQ(v.a->recharge, 0.0);
  EXPECT_EQ(v.a->salves[JOUEUR], 0);

  v.a->demander();
  EXPECT_TRUE(v.p->attend(jeu::Attente::appui_voisin));
  EXPECT_EQ(v.messages.back(),
            "Appui voisin (obusiers à 15 km à l'ouest de la carte) : touchez une zone repérée par vos unités");
  const double t0 = v.p->temps();
  EXPECT_EQ(v.a->viser(vise), "");
  EXPECT_FALSE(v.p->attend(jeu::Attente::appui_voisin));
  EXPECT_EQ(v.messages.back(), "Appui voisin : 3 obus en route, impact dans 30 s");
  EXPECT_EQ(v.a->recharge, 120.0);
  EXPECT_EQ(v.a->salves[JOUEUR], 1);
  ASSERT_EQ(v.a->file.size(), 3u);
  for (const jeu::CoupHorsCarte& c : v.a->file) {
    EXPECT_NEAR(c.vu, 13.7, 0.05);
    EXPECT_EQ(c.piece, "hulotte");
    EXPECT_EQ(c.sigma, 35.0);
    EXPECT_EQ(c.depart.x, -20000.0f);
  }

  // Pendant l'attente : le mode ne s'ouvre pas et un tir est refusé, avec les secondes qui restent.
  v.a->demander();
  EXPECT_FALSE(v.p->attend(jeu::Attente::appui_voisin));
  EXPECT_EQ(v.messages.back(), "Appui voisin : la batterie recharge (120 s)");
  EXPECT_EQ(v.a->tir_joueur(vise), "la batterie recharge (120 s)");
  EXPECT_EQ(v.a->viser(std::nullopt), "annulé");

  // Le premier obus entre par le bord ouest, à 1200 m, 6 + vol − vu après la demande.
  jeu::Artillerie& art = *v.p->artillerie();
  v.jusqu_a(t0 + 40.0, [&] { return v.a->coups[JOUEUR] > 0; });
  ASSERT_EQ(v.a->coups[JOUEUR], 1);
  EXPECT_NEAR(v.p->temps() - t0, 6.0 + 24.2 - 13.7, 0.1);
  ASSERT_EQ(art.obus_en_vol.size(), 1u);
  const jeu::ObusEnVol& o = art.obus_en_vol.back();
  EXPECT_EQ(o.depart.x, -5000.0f);
  EXPECT_EQ(o.depart.y, 1200.0f);
  EXPECT_EQ(o.depart.z, o.p.z);
  EXPECT_EQ(o.vise, vise);
  EXPECT_EQ(o.piece, "hulotte");
  EXPECT_EQ(o.apogee, 300.0);
  EXPECT_FALSE(o.auteur.valide());

  // Les trois arrivées, à 0,6 s l'une de l'autre.
  std::vector<double> arrivees;
  while (arrivees.size() < 3 && v.p->temps() < t0 + 40.0) {
    const int avant = art.impacts[JOUEUR];
    v.jusqu_a(t0 + 40.0, [&] { return art.impacts[JOUEUR] > avant; });
    if (art.impacts[JOUEUR] > avant) arrivees.push_back(v.p->temps() - t0);
  }
  ASSERT_EQ(arrivees.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(arrivees[k], 30.2 + 0.6 * k, 0.1) << k;
  EXPECT_EQ(v.a->coups[JOUEUR], 3);
  EXPECT_TRUE(v.a->file.empty());
  EXPECT_NEAR(v.a->recharge, 120.0 - arrivees[2], 0.1);
}

// Les roquettes ennemies visent l'unité vue qui a le plus d'amis au sol à moins de 120 m (elle
// comprise, vus ou non) ; la première trouvée à égalité ; jamais un aérien ni une unité que
// l'adversaire ne voit pas.
TEST(AppuiHorsCarte, RoquettesSurLeGroupeVuLePlusDense) {
  Voisin v;
  struct Pose {
    std::string type;
    double x, z;
    bool vue;
  };
  struct Cas {
    const char* quoi;
    std::vector<Pose> poses;
    int cible;  // rang de la pose visée ; −1 : aucune salve
  };
  const std::vector<Cas> cas = {
      {"le groupe de trois l'emporte sur l'isolé vu, par son seul membre vu",
       {{"furet", -200, 0, true}, {"bastion", 600, 0, true}, {"bastion", 650, 40, false}, {"fusiliers", 560, -60, false}},
       1},
      {"à égalité, la première trouvée",
       {{"furet", -1200, 0, true}, {"bastion", -1150, 0, false}, {"bastion", 1200, 0, true}, {"bastion", 1250, 0, false}},
       0},
      {"un ami à 130 m ne compte pas",
       {{"furet", -2000, 500, true}, {"bastion", -1870, 500, false}, {"bastion", 2000, 500, true}, {"bastion", 2100, 500, false}},
       2},
      {"les aériens ne comptent ni ne sont visés",
       {{"grive", -2500, -500, true}, {"bastion", -2500, -520, true}, {"grive", 2500, -500, true},
        {"grive", 2510, -500, true}, {"bastion", 2500, -520, true}, {"bastion", 2400, -520, false}},
       4},
      {"personne de vu : rien ne part", {{"bastion", 0, 1500, false}, {"bastion", 30, 1500, false}}, -1},
      {"seul un aérien vu : rien ne part", {{"grive", 0, -1500, true}}, -1},
  };
  for (const Cas& c : cas) {
    for (Unite* u : v.p->liste_unites()) u->vivant = false;
    std::vector<Unite*> posees;
    for (const Pose& q : c.poses) {
      Unite* u = v.poser(q.type, JOUEUR, q.x, q.z);
      ASSERT_NE(u, nullptr) << c.quoi;
      u->visible_pour[ENNEMI] = q.vue;
      posees.push_back(u);
    }
    const int salves = v.a->salves[ENNEMI];
    v.a->file.clear();
    v.messages.clear();
    v.a->derniere_alerte.clear();
    const std::optional<glm::vec3> vise = v.a->salve_kostrava();
    if (c.cible < 0) {
      EXPECT_FALSE(vise) << c.quoi;
      EXPECT_EQ(v.a->salves[ENNEMI], salves) << c.quoi;
      EXPECT_TRUE(v.a->file.empty()) << c.quoi;
      EXPECT_TRUE(v.messages.empty()) << c.quoi;
      continue;
    }
    const Unite* cible = posees[static_cast<std::size_t>(c.cible)];
    ASSERT_TRUE(vise) << c.quoi;
    EXPECT_EQ(*vise, cible->position()) << c.quoi;
    EXPECT_EQ(v.a->salves[ENNEMI], salves + 1) << c.quoi;
    EXPECT_EQ(v.a->file.size(), 6u) << c.quoi;
    const std::string nom = " près de " + cible->nom;
    EXPECT_EQ(v.a->derniere_alerte.substr(v.a->derniere_alerte.size() - nom.size()), nom) << c.quoi;
    EXPECT_EQ(v.messages.front(), v.a->derniere_alerte) << c.quoi;
  }
}

// Les roquettes : première tentative à 120 s de bataille, arrivées 35,3 s après l'alerte au milieu de
// la carte, 0,3 s d'écart, par le bord est ; la tentative suivante 150 s après.
TEST(AppuiHorsCarte, RoquettesAHeureFixeParLeBordEst) {
  Voisin v;
  Unite* cible = v.poser("bastion", JOUEUR, 0.0, -300.0);
  // Un guetteur ennemi tout près la garde en vue.
  Unite* guetteur = v.poser("furet", ENNEMI, 250.0, -300.0);
  ASSERT_TRUE(cible && guetteur);
  EXPECT_EQ(v.a->prochaine_kostrava, 120.0);
  v.jusqu_a(119.8, [] { return false; });
  EXPECT_EQ(v.a->salves[ENNEMI], 0);
  ASSERT_TRUE(cible->visible_pour[ENNEMI]);
  v.jusqu_a(121.0, [&] { return v.a->salves[ENNEMI] > 0; });
  ASSERT_EQ(v.a->salves[ENNEMI], 1);
  const double t0 = v.p->temps();
  EXPECT_NEAR(t0, 120.0, 0.05);
  EXPECT_EQ(v.a->derniere_alerte,
            "Départs de roquettes lointains à l'est (secteur voisin, 30 km) : impacts dans 35 s près de " + cible->nom);
  EXPECT_NEAR(v.a->prochaine_kostrava, 150.0, 0.05);
  ASSERT_EQ(v.a->file.size(), 6u);
  EXPECT_EQ(v.a->file.front().depart.x, 35000.0f);
  EXPECT_NEAR(v.a->file.front().vu, 4.0 + 0.4 * 35.33, 0.05);

  jeu::Artillerie& art = *v.p->artillerie();
  v.jusqu_a(t0 + 40.0, [&] { return v.a->coups[ENNEMI] > 0; });
  ASSERT_FALSE(art.obus_en_vol.empty());
  EXPECT_EQ(art.obus_en_vol.back().depart.x, 5000.0f);
  EXPECT_EQ(art.obus_en_vol.back().piece, "averse");
  std::vector<double> arrivees;
  while (arrivees.size() < 6 && v.p->temps() < t0 + 40.0) {
    const int avant = art.impacts[ENNEMI];
    v.jusqu_a(t0 + 40.0, [&] { return art.impacts[ENNEMI] > avant; });
    if (art.impacts[ENNEMI] > avant) arrivees.push_back(v.p->temps() - t0);
  }
  ASSERT_EQ(arrivees.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(arrivees[k], 35.3 + 0.3 * k, 0.1) << k;
  // La seconde tentative, 150 s après la première.
  v.jusqu_a(t0 + 149.8, [] { return false; });
  EXPECT_EQ(v.a->salves[ENNEMI], 1);
  v.jusqu_a(t0 + 151.0, [&] { return v.a->salves[ENNEMI] > 1; });
  EXPECT_EQ(v.a->salves[ENNEMI], 2);
}

// Les radars de contre-batterie font bouger la batterie de l'autre camp : +45 s à l'attente du joueur
// pour un radar ennemi, une salve ennemie suivante à 240 s au lieu de 150 pour un radar du joueur.
TEST(AppuiHorsCarte, RetardsDesRadars) {
  struct Cas {
    const char* radar;  // type posé, "" pour aucun
    int camp_radar;
    double recharge, prochaine;
    int cb_joueur, cb_ennemi;
    std::string message;
  };
  const std::vector<Cas> cas = {
      {"", 0, 120.0, 150.0, 0, 0, ""},
      {"zorkan", ENNEMI, 165.0, 150.0, 0, 1,
       "Le radar ennemi a localisé la batterie voisine : elle change de position (prochain appui +45 s)"},
      {"effraie", JOUEUR, 120.0, 240.0, 1, 0,
       "Contre-batterie : départ localisé hors carte ; le secteur voisin riposte, la batterie ennemie doit bouger "
       "(+90 s)"},
      // Un radar du joueur ne retarde pas le joueur, ni un radar ennemi l'ennemi.
      {"zorkan", JOUEUR, 120.0, 240.0, 1, 0, ""},
  };
  for (const Cas& c : cas) {
    Voisin v;
    Unite* ennemi = v.poser("tarkan", ENNEMI, 0.0, 400.0);
    Unite* furet = v.poser("furet", JOUEUR, -300.0, 400.0);
    ASSERT_TRUE(ennemi && furet);
    if (*c.radar) {
      ASSERT_NE(v.poser(c.radar, c.camp_radar, c.camp_radar == JOUEUR ? -3000.0 : 3000.0, -2000.0), nullptr);
    }
    v.avancer(1.0);
    ASSERT_TRUE(ennemi->visible_pour[JOUEUR] && furet->visible_pour[ENNEMI]) << c.radar;
    EXPECT_EQ(v.a->_radar(c.camp_radar), *c.radar != '\0') << c.radar;
    EXPECT_EQ(v.a->tir_joueur(ennemi->position()), "") << c.radar;
    EXPECT_EQ(v.a->recharge, c.recharge) << c.radar;
    v.a->prochaine_kostrava = 0.0;
    v.avancer(1.0 / 30.0);
    EXPECT_EQ(v.a->salves[ENNEMI], 1) << c.radar;
    EXPECT_NEAR(v.a->prochaine_kostrava, c.prochaine, 0.05) << c.radar;
    EXPECT_EQ(v.a->contre_batterie[JOUEUR], c.cb_joueur) << c.radar;
    EXPECT_EQ(v.a->contre_batterie[ENNEMI], c.cb_ennemi) << c.radar;
    if (!c.message.empty()) {
      EXPECT_TRUE(v.a_dit(c.message)) << c.radar;
    }
  }
}

// Le bouton, hébergé par la barre d'actions : caché d'abord, montré sur la grande carte avec une
// sélection vivante ou le mode ouvert, et son texte suit le mode et l'attente.
TEST(AppuiHorsCarte, BoutonDeLaBarre) {
  Voisin v;
  Unite* furet = v.poser("furet", JOUEUR, -300.0, 400.0);
  ASSERT_NE(furet, nullptr);
  moteur::BoiteH rangee;
  glm::vec2 taille{0.0f};
  jeu::AtelierBarre atelier;
  atelier.bouton = [&](const std::string& t, std::function<void()> action, glm::vec2 tm) {
    taille = tm;
    auto b = std::make_unique<moteur::Bouton>(t);
    b->presse.connecter(b.get(), std::move(action));
    return b;
  };
  v.a->boutons(atelier, rangee);
  moteur::Bouton* b = v.a->btn.get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nom(), "AppuiVoisin");
  EXPECT_EQ(b->parent(), &rangee);
  EXPECT_EQ(taille, glm::vec2(180.0f, 56.0f));
  EXPECT_FALSE(b->visible());
  EXPECT_EQ(b->info_bulle(),
            "Obusiers du secteur voisin (hors carte, 15 km à l'ouest) : 3 obus sur une zone repérée, toutes les 2 min");
  struct Cas {
    std::vector<Unite*> sel;
    bool mode;
    double recharge;
    bool visible;
    std::string texte;
  };
  const std::vector<Cas> cas = {
      {{}, false, 0.0, false, "Appui voisin"},
      {{furet}, false, 0.0, true, "Appui voisin"},
      {{}, true, 0.0, true, "Touchez la zone…"},
      {{furet}, false, 12.2, true, "Appui voisin (13 s)"},
      {{furet}, true, 12.2, true, "Touchez la zone…"},
  };
  for (const Cas& c : cas) {
    if (c.mode) v.p->attentes()->ouvrir(jeu::Attente::appui_voisin);
    else v.p->couper_attente(jeu::Attente::appui_voisin);
    v.a->recharge = c.recharge;
    v.a->maj_boutons(c.sel);
    EXPECT_EQ(b->visible(), c.visible) << c.texte;
    EXPECT_EQ(b->texte(), c.texte);
  }
  // Une unité morte dans la sélection ne compte pas ; le bouton ouvre le mode, puis l'annule.
  v.p->couper_attente(jeu::Attente::appui_voisin);
  v.a->recharge = 0.0;
  furet->vivant = false;
  v.a->maj_boutons({furet});
  EXPECT_FALSE(b->visible());
  b->activer();
  EXPECT_TRUE(v.p->attend(jeu::Attente::appui_voisin));
  b->activer();
  EXPECT_FALSE(v.p->attend(jeu::Attente::appui_voisin));
  EXPECT_EQ(v.messages.back(), "Appui voisin annulé");
}

// Dans la bataille même, la barre d'actions trouve l'appui parmi ses hôtes : le bouton est dans sa
// rangée, montré dès qu'une unité est choisie, et son appui ouvre le mode de visée.
TEST(AppuiHorsCarte, BoutonHebergeParLaBarreDeLaBataille) {
  Voisin v;
  Unite* furet = v.poser("furet", JOUEUR, -300.0, 400.0);
  ASSERT_NE(furet, nullptr);
  // La barre se construit à l'image qui suit la mise en place de la bataille.
  v.arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_NE(v.p->capacites(), nullptr);
  ASSERT_TRUE(jeu::barre_actions_de(v.p)->rangee);
  moteur::Bouton* b = v.a->btn.get();
  ASSERT_NE(b, nullptr) << "la barre n'a pas bâti le bouton de l'appui voisin";
  EXPECT_EQ(b->parent(), jeu::barre_actions_de(v.p)->rangee.get());
  EXPECT_EQ(b->nom(), "AppuiVoisin");
  EXPECT_FALSE(b->visible());
  v.p->selectionner({furet});
  v.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(b->visible());
  b->activer();
  EXPECT_TRUE(v.p->attend(jeu::Attente::appui_voisin));
}

// Sur la petite carte : ni bouton, ni salve ennemie, et la demande du joueur est refusée.
TEST(AppuiHorsCarte, RienSurLaPetiteCarte) {
  Voisin v(false);
  ASSERT_FALSE(v.p->config().carte.grand);
  Unite* cible = v.poser("bastion", JOUEUR, 0.0, -300.0);
  Unite* guetteur = v.poser("furet", ENNEMI, 150.0, -300.0);
  ASSERT_TRUE(cible && guetteur);
  moteur::BoiteH rangee;
  jeu::AtelierBarre atelier;
  atelier.bouton = [](const std::string& t, std::function<void()>, glm::vec2) { return std::make_unique<moteur::Bouton>(t); };
  v.a->boutons(atelier, rangee);
  v.a->maj_boutons({cible});
  ASSERT_NE(v.a->btn.get(), nullptr);
  EXPECT_FALSE(v.a->btn->visible());
  v.avancer(130.0);
  EXPECT_TRUE(cible->visible_pour[ENNEMI]);
  EXPECT_EQ(v.a->salves[ENNEMI], 0);
  EXPECT_EQ(v.a->prochaine_kostrava, 120.0);
  EXPECT_EQ(v.a->tir_joueur(guetteur->position()), "seulement sur la grande carte");
  EXPECT_EQ(v.a->salves[JOUEUR], 0);
  EXPECT_TRUE(v.a->file.empty());
  EXPECT_FALSE(v.a->salve_kostrava());
}

// Le toucher d'un mode en attente : l'appui voisin passe avant l'artillerie et vise l'ennemi sous le
// doigt ; l'artillerie, toujours en attente, prend le toucher suivant.
TEST(AppuiHorsCarte, ToucherRouteAvantLArtillerie) {
  Voisin v;
  Unite* ennemi = v.poser("tarkan", ENNEMI, 0.0, 400.0);
  Unite* furet = v.poser("furet", JOUEUR, -300.0, 400.0);
  ASSERT_TRUE(ennemi && furet);
  v.avancer(1.0);
  ASSERT_TRUE(ennemi->visible_pour[JOUEUR]);
  jeu::Gestes* g = v.p->gestes().get();
  ASSERT_NE(g, nullptr);
  v.p->cam()->distance = v.p->cam()->distance_voulue = 300.0;
  v.p->cam()->centrer_sur(ennemi->position(), true);
  v.arbre.executer_images(2, 1.0 / 60.0);
  const std::optional<glm::vec2> ecran = g->position_ecran(*ennemi);
  ASSERT_TRUE(ecran);
  auto toucher = [&](glm::vec2 q) {
    v.arbre.injecter(moteur::Evenement::doigt_pose(0, q, true));
    v.arbre.executer_images(1, 1.0 / 60.0);
    v.arbre.injecter(moteur::Evenement::doigt_pose(0, q, false));
    v.arbre.executer_images(1, 1.0 / 60.0);
  };
  v.p->attentes()->ouvrir(jeu::Attente::artillerie);
  v.a->demander();
  ASSERT_TRUE(v.p->attend(jeu::Attente::appui_voisin));
  // Un peu à côté du char : l'ennemi sous le doigt donne sa position, pas le sol touché.
  toucher(*ecran + glm::vec2(6.0f, 4.0f));
  v.avancer(0.1);
  EXPECT_FALSE(v.p->attend(jeu::Attente::appui_voisin));
  EXPECT_TRUE(v.p->attend(jeu::Attente::artillerie));
  EXPECT_EQ(v.a->salves[JOUEUR], 1);
  ASSERT_FALSE(v.a->file.empty());
  EXPECT_EQ(v.a->file.front().p, ennemi->position());
  EXPECT_EQ(g->retour->anneaux().back().couleur, jeu::Gestes::COUL_ATTAQUE);
  toucher(*ecran);
  EXPECT_FALSE(v.p->attend(jeu::Attente::artillerie));
  EXPECT_EQ(v.a->salves[JOUEUR], 1);
}

// Un radar ennemi tourné vers le bord ouest voit les obus venus du secteur voisin une fois entrés, et
// place sa localisation là où ils sont entrés (il n'y a pas de pièce sur la carte).
TEST(AppuiHorsCarte, RadarEnnemiLocaliseAuBordOuest) {
  Voisin v;
  v.p->contre_batterie()->kostrava_actif = true;
  Unite* ennemi = v.poser("tarkan", ENNEMI, -3500.0, 400.0);
  Unite* furet = v.poser("furet", JOUEUR, -3800.0, 400.0);
  Unite* radar = v.poser("zorkan", ENNEMI, -3000.0, 1500.0);
  ASSERT_TRUE(ennemi && furet && radar);
  radar->lacet = M_PI / 2.0;  // l'avant (−sin, −cos) regarde vers −x
  v.avancer(4.0);
  ASSERT_TRUE(ennemi->visible_pour[JOUEUR]);
  ASSERT_TRUE(v.p->contre_batterie()->actif(*radar));
  ASSERT_EQ(v.a->tir_joueur(ennemi->position()), "");
  const auto& locs = v.p->contre_batterie()->localisations[ENNEMI];
  v.jusqu_a(v.p->temps() + 30.0, [&] { return !locs.empty(); });
  ASSERT_EQ(locs.size(), 1u);
  EXPECT_EQ(locs[0].source, "radar");
  EXPECT_EQ(locs[0].piece_id, 0u);
  EXPECT_NEAR(locs[0].vrai.x, -5000.0f, 0.5f);
  EXPECT_EQ(v.a->contre_batterie[ENNEMI], 1);  // la batterie voisine a bougé, elle aussi
}
