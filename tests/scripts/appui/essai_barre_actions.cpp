// Barre d'actions de la bataille : boutons montrés et leurs textes selon la sélection, modes de visée
// que coupe chaque demande, désignation refusée ou faite, choc et sa recharge, tir explicite sans cible,
// et l'ordre dans lequel le toucher sert les modes en attente.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/interface/interface.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/gestes.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/genie.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/interface/hud_essai.h"

namespace {

using jeu::Attente;
using jeu::Capacites;
using jeu::Unite;

struct BarreEssai : essai::HudEssai {
  Capacites* c = nullptr;
  jeu::BarreActions* barre = nullptr;
  std::vector<std::string> messages;
  BarreEssai() {
    // La barre se construit à l'image qui suit la mise en place de la bataille.
    arbre.executer_images(2, 1.0 / 60.0);
    c = p->capacites().get();
    barre = p->interface()->barre_actions.get();
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  // Les boutons montrés, dans l'ordre de la rangée : « nom : texte ».
  std::vector<std::string> montres() {
    barre->_maj_boutons_selection();
    std::vector<std::string> l;
    // La rangée, par un de ses boutons (le flux lui-même côtoie mal les en-têtes de la scène).
    const auto* r = dynamic_cast<const moteur::Controle*>(barre->btn_tir->parent());
    for (const moteur::Controle* e : r->enfants_controles())
      if (auto* b = dynamic_cast<const moteur::Bouton*>(e); b && b->visible()) l.push_back(b->nom() + " : " + b->texte());
    return l;
  }
  // Une image : les ordres soumis s'exécutent au pas.
  void pas() { arbre.executer_images(1, 1.0 / 30.0); }
  glm::vec3 sol(float x, float z) const { return {x, p->terrain()->hauteur(x, z), z}; }
};

}  // namespace

// Chaque sorte de sélection montre ses boutons, dans l'ordre de la rangée, avec leurs textes.
TEST(BarreActions, BoutonsEtTextesSelonLaSelection) {
  struct Cas {
    std::vector<std::string> types;
    std::vector<std::string> attendus;
  };
  const std::vector<Cas> cas = {
      {{}, {}},
      {{"fusiliers"}, {"Retrancher : Se retrancher (F)", "TirExplicite : Tir explicite"}},
      {{"sapeurs"},
       {"Genie_epaulement : Épaulement", "Genie_fosse : Fossé antichar", "Genie_barbeles : Barbelés",
        "Genie_deminage : Déminer", "TirExplicite : Tir explicite"}},
      {{"taupe"}, {"Genie_pont : Pont", "Genie_rempart : Rempart", "Genie_poste : Poste avancé"}},
      {{"bastion"}, {"TirExplicite : Tir explicite", "Choc : Choc"}},
      {{"eclaireurs"}, {"Retrancher : Se retrancher (F)", "TirExplicite : Tir explicite", "Designer : Désigner"}},
      // Le Furet d'Arvel porte une munition rôdeuse.
      {{"furet"}, {"TirExplicite : Tir explicite", "Rodeuse : Rôdeuse (1)", "Observer : Observer"}},
      // La Grive est un engin radio : les robots hébergent pour elle le bouton de fréquence.
      {{"grive"}, {"Orbiter : Orbiter ici (O)", "Frequence : Fréquence 1"}},
      {{"grele"},
       {"TirArtillerie : Tir de mortier", "ContreBatterie : Contre-batterie : non",
        "DeplacerApresSalve : Bouger après la salve : non"}},
      {{"grele", "pilon"},
       {"TirArtillerie : Tir d'artillerie", "ContreBatterie : Contre-batterie : non",
        "DeplacerApresSalve : Bouger après la salve : non"}},
  };
  BarreEssai b;
  ASSERT_NE(b.c, nullptr);
  ASSERT_TRUE(b.barre->rangee);
  for (const Cas& k : cas) {
    std::vector<Unite*> sel;
    float x = 0.0f;
    for (const std::string& t : k.types) {
      sel.push_back(b.poser(t, Unite::ARVEL, {x, 40.0f}));
      x += 20.0f;
    }
    b.p->selectionner(sel);
    std::string nom;
    for (const std::string& t : k.types) nom += t + " ";
    EXPECT_EQ(b.montres(), k.attendus) << nom;
    for (Unite* u : sel) u->vivant = false;
  }
}

// Les textes qui suivent l'état : recharge d'une pièce, retranchement fait, observation, déguisement.
TEST(BarreActions, TextesQuiSuiventLEtat) {
  BarreEssai b;
  Unite* mortier = b.poser("grele", Unite::ARVEL, {0.0f, 40.0f});
  b.p->selectionner({mortier});
  mortier->artillerie()->arti_recharge = 7.2;
  b.montres();
  EXPECT_EQ(b.barre->btn_artillerie->texte(), "Recharge 8 s");
  mortier->artillerie()->contre_batterie = true;
  b.montres();
  EXPECT_EQ(b.barre->btn_contre_batterie->texte(), "Contre-batterie : oui");

  // Deux forces spéciales, une seule déguisée : « Courir » pour elle ; les deux : ôter le déguisement.
  Unite* o1 = b.poser("ombres", Unite::ARVEL, {40.0f, 40.0f});
  Unite* o2 = b.poser("ombres", Unite::ARVEL, {60.0f, 40.0f});
  jeu::AccesEssai::deguise(*o1) = true;
  b.p->selectionner({o1, o2});
  const std::vector<std::string> une = b.montres();
  EXPECT_NE(std::find(une.begin(), une.end(), "Courir : Courir"), une.end());
  jeu::AccesEssai::deguise(*o2) = true;
  const std::vector<std::string> deux = b.montres();
  EXPECT_NE(std::find(deux.begin(), deux.end(), "Deguiser : Ôter le déguisement"), deux.end());
  b.barre->deguiser_selection();
  b.pas();
  EXPECT_FALSE(o1->deguise());
  EXPECT_FALSE(o2->deguise());
  EXPECT_EQ(b.messages.back(), "Déguisement ôté : forces spéciales de nouveau en tenue");

  // Observation : la reconnaissance s'arrête et observe ; le bouton le dit.
  Unite* furet = b.poser("furet", Unite::ARVEL, {0.0f, 120.0f});
  b.p->selectionner({furet});
  b.barre->observer_selection();
  b.pas();
  EXPECT_TRUE(furet->observe);
  EXPECT_EQ(furet->ordre(), "tenir");
  EXPECT_DOUBLE_EQ(furet->zone_rayon, 8.0);
  EXPECT_EQ(b.messages.back(), "Reconnaissance : observe à l'arrêt, capteurs +50 %");
  b.pas();
  b.montres();
  EXPECT_EQ(b.barre->btn_observer->texte(), "Observe ✓");
}

// Ce que coupe chaque demande, les autres modes étant tous armés.
TEST(BarreActions, ModesCoupesParChaqueDemande) {
  struct Cas {
    const char* demande;
    // Après la demande : désignation, orbite, rôdeuse, tir explicite, artillerie.
    std::array<bool, 5> apres;
  };
  const std::vector<Cas> cas = {
      {"designation", {true, false, false, false, false}},
      {"orbite", {false, true, false, false, false}},
      {"rodeuse", {true, true, true, false, true}},
      {"tir", {true, true, false, true, true}},
      {"artillerie", {true, true, false, false, true}},
  };
  // Lus dans l'ordre des colonnes ci-dessus.
  const std::array<Attente, 5> MODES = {Attente::designation, Attente::orbite, Attente::rodeuse, Attente::tir,
                                        Attente::artillerie};
  BarreEssai b;
  jeu::Artillerie* a = b.p->artillerie().get();
  ASSERT_NE(a, nullptr);
  std::vector<Unite*> sel = {b.poser("eclaireurs", Unite::ARVEL, {0.0f, 40.0f}), b.poser("grive", Unite::ARVEL, {20.0f, 40.0f}),
                             b.poser("pilon", Unite::ARVEL, {40.0f, 40.0f})};
  sel[0]->rodeuses = 1;
  b.p->selectionner(sel);
  for (const Cas& k : cas) {
    for (const Attente m : MODES) b.p->attentes()->ouvrir(m);
    const std::string d = k.demande;
    // La demande arme son propre mode : il est d'abord coupé.
    if (d == "designation") b.p->couper_attente(Attente::designation), b.barre->demander_designation();
    if (d == "orbite") b.p->couper_attente(Attente::orbite), b.barre->demander_orbite();
    if (d == "rodeuse") b.p->couper_attente(Attente::rodeuse), b.barre->demander_rodeuse();
    if (d == "tir") b.p->couper_attente(Attente::tir), b.barre->demander_tir();
    if (d == "artillerie") b.p->couper_attente(Attente::artillerie), a->demander();
    std::array<bool, 5> lu{};
    for (std::size_t i = 0; i < MODES.size(); ++i) lu[i] = b.p->attend(MODES[i]);
    EXPECT_EQ(lu, k.apres) << d;
  }
}

// Désignation : le refus du premier éclaireur trop loin reste quand le second ne voit pas ; puis une
// désignation faite, sa recharge, et la demande pendant la recharge.
TEST(BarreActions, DesignationRefuseeFaitePuisEnRecharge) {
  BarreEssai b;
  const jeu::Terrain& t = *b.p->terrain();
  // Un point et, à 300 m, une place d'où l'œil d'un éclaireur ne le voit pas.
  std::optional<glm::vec3> point, cache;
  for (float x = -600.0f; x <= 600.0f && !cache; x += 60.0f)
    for (float z = -600.0f; z <= 600.0f && !cache; z += 60.0f)
      for (int k = 0; k < 16 && !cache; ++k) {
        const double ang = k * 3.14159265 / 8.0;
        const glm::vec3 q = b.sol(x, z);
        const glm::vec3 e = b.sol(x + 300.0f * static_cast<float>(std::cos(ang)), z + 300.0f * static_cast<float>(std::sin(ang)));
        if (!t.ligne_de_vue(e + glm::vec3(0.0f, 1.7f, 0.0f), q + glm::vec3(0.0f, 1.5f, 0.0f))) {
          point = q;
          cache = e;
        }
      }
  ASSERT_TRUE(cache) << "aucune place cachée à 300 m";
  Unite* loin = b.poser("eclaireurs", Unite::ARVEL, {point->x + 700.0f, point->z});
  Unite* aveugle = b.poser("eclaireurs", Unite::ARVEL, {cache->x, cache->z});
  ASSERT_FALSE(t.ligne_de_vue(jeu::Terrain::oeil(*aveugle), *point + glm::vec3(0.0f, 1.5f, 0.0f)));
  b.p->selectionner({loin, aveugle});
  b.barre->demander_designation();
  EXPECT_TRUE(b.p->attend(Attente::designation));
  EXPECT_EQ(b.barre->designer_sur(*point), "trop loin (700 m, 600 m au plus)");
  EXPECT_FALSE(b.p->attend(Attente::designation));
  EXPECT_EQ(b.messages.back(), "Désignation impossible : trop loin (700 m, 600 m au plus)");
  EXPECT_DOUBLE_EQ(b.c->designation_recharge, 0.0);
  // Le second seul : il ne voit pas.
  b.p->selectionner({aveugle});
  EXPECT_EQ(b.barre->designer_sur(*point), "aucun éclaireur ne voit cette zone");
  EXPECT_EQ(b.barre->designer_sur(std::nullopt), "aucun point");
  EXPECT_EQ(b.c->designations_faites, 0);

  // Un éclaireur tout près du point le voit : la zone est désignée pour l'artillerie.
  Unite* pres = b.poser("eclaireurs", Unite::ARVEL, {point->x + 25.0f, point->z});
  b.p->selectionner({aveugle, pres});
  if (!t.ligne_de_vue(jeu::Terrain::oeil(*pres), *point + glm::vec3(0.0f, 1.5f, 0.0f))) GTEST_SKIP() << "point masqué de près";
  EXPECT_EQ(b.barre->designer_sur(*point), "");
  EXPECT_EQ(b.c->designations_faites, 1);
  EXPECT_DOUBLE_EQ(b.c->designation_recharge, 20.0);
  EXPECT_TRUE(b.p->artillerie()->designee(Unite::ARVEL, *point));
  b.montres();
  EXPECT_EQ(b.barre->btn_designer->texte(), "Désigner : 20 s");
  b.barre->demander_designation();
  EXPECT_FALSE(b.p->attend(Attente::designation));
  EXPECT_EQ(b.messages.back(), "Désignation : prête dans 20 s");
  // La recharge tombe avec le temps de la bataille.
  b.avancer(5.0);
  EXPECT_NEAR(b.c->designation_recharge, 15.0, 0.1);
}

// Choc : une fois pour tout le camp, puis rien pendant la recharge.
TEST(BarreActions, ChocEtSaRecharge) {
  BarreEssai b;
  Unite* c1 = b.poser("bastion", Unite::ARVEL, {0.0f, 40.0f});
  Unite* c2 = b.poser("lancier", Unite::ARVEL, {20.0f, 40.0f});
  b.p->selectionner({c1, c2});
  EXPECT_EQ(b.c->choc({c1, c2}), 2);
  EXPECT_EQ(b.messages.back(), "Choc : 2 chars, +25 % de vitesse et +20 % de dégâts pendant 12 s");
  EXPECT_DOUBLE_EQ(c1->choc_jusqu, b.p->temps() + 12.0);
  b.montres();
  EXPECT_EQ(b.barre->btn_choc->texte(), "Choc ✓");
  const std::size_t n = b.messages.size();
  EXPECT_EQ(b.c->choc({c1}), 0);
  EXPECT_EQ(b.messages.size(), n);
  c1->choc_jusqu = c2->choc_jusqu = -1.0;
  b.montres();
  EXPECT_EQ(b.barre->btn_choc->texte(), "Choc : 60 s");
}

// Tir explicite : sans cible, annulé ; le bouton en attente reste montré sans sélection et l'annule.
TEST(BarreActions, TirExpliciteSansCibleEtAnnulationSansSelection) {
  BarreEssai b;
  Unite* f = b.poser("fusiliers", Unite::ARVEL, {0.0f, 40.0f});
  b.p->selectionner({f});
  b.barre->demander_tir();
  EXPECT_TRUE(b.p->attend(Attente::tir));
  EXPECT_FALSE(b.barre->tir_sur(jeu::CibleCivile{}));
  EXPECT_FALSE(b.p->attend(Attente::tir));
  EXPECT_EQ(b.messages.back(), "Tir explicite annulé : aucun civil à cet endroit");
  EXPECT_TRUE(b.c->tirs_explicites.empty());
  b.barre->demander_tir();
  b.p->selectionner({});
  EXPECT_EQ(b.montres(), std::vector<std::string>{"TirExplicite : Touchez la cible…"});
  b.barre->btn_tir->activer();
  EXPECT_FALSE(b.p->attend(Attente::tir));
  EXPECT_EQ(b.messages.back(), "Tir explicite annulé");
  EXPECT_TRUE(b.montres().empty());

  // Une force ennemie déguisée visée : toute la sélection l'attaque (même sans arme), sans pénalité.
  Unite* ombres = b.poser("ombres", Unite::KOSTRAVA, {150.0f, 40.0f});
  jeu::AccesEssai::deguise(*ombres) = true;
  Unite* mortier = b.poser("grele", Unite::ARVEL, {20.0f, 40.0f});
  b.p->selectionner({f, mortier});
  jeu::CibleCivile cible;
  cible.unite = ombres;
  EXPECT_TRUE(b.barre->tir_sur(cible));
  ASSERT_EQ(b.c->tirs_explicites.size(), 1u);
  EXPECT_EQ(b.c->tirs_explicites.back().genre, "speciales");
  EXPECT_EQ(b.c->tirs_explicites.back().nom, ombres->nom);
  EXPECT_EQ(b.messages.back(), "Ce n'étaient pas des civils : force spéciale ennemie démasquée, pas de pénalité");
  b.pas();
  EXPECT_EQ(f->cible_ordre.get(), ombres);
  EXPECT_TRUE(f->tir_explicite);
}

// Deux modes en attente : le toucher sert le premier dans l'ordre fixe, le suivant attend.
TEST(BarreActions, LeToucherSertLesModesDansLOrdre) {
  BarreEssai b;
  jeu::Gestes& g = *b.p->gestes();
  Unite* sap = b.poser("sapeurs", Unite::ARVEL, {0.0f, 40.0f});
  Unite* ecl = b.poser("eclaireurs", Unite::ARVEL, {20.0f, 40.0f});
  Unite* drone = b.poser("grive", Unite::ARVEL, {40.0f, 40.0f});
  ecl->rodeuses = 1;
  b.p->selectionner({sap, ecl, drone});
  auto& cam = *b.p->cam();
  cam.cible = cam.cible_voulue = b.sol(20.0f, 40.0f);
  cam.placer_vue();
  const glm::vec2 centre = moteur::Controle::taille_vue_courante() * 0.5f;
  ASSERT_TRUE(cam.sol_sous(centre));
  // Un ouvrage puis une désignation : le génie d'abord.
  b.p->genie()->demander("barbeles");
  b.barre->demander_designation();
  ASSERT_EQ(b.p->genie()->ouvrage_vise(), "barbeles");
  ASSERT_TRUE(b.p->attend(Attente::designation));
  EXPECT_TRUE(g.viser_mode(centre));
  EXPECT_TRUE(b.p->genie()->ouvrage_vise().empty());
  EXPECT_TRUE(b.p->attend(Attente::designation));
  EXPECT_TRUE(g.viser_mode(centre));
  EXPECT_FALSE(b.p->attend(Attente::designation));
  b.pas();
  EXPECT_EQ(b.c->designations_faites, 1);
  // La munition rôdeuse ne coupe pas une désignation en attente : la désignation passe d'abord.
  b.c->designation_recharge = 0.0;
  b.barre->demander_designation();
  b.barre->demander_rodeuse();
  ASSERT_TRUE(b.p->attend(Attente::designation));
  ASSERT_TRUE(b.p->attend(Attente::rodeuse));
  EXPECT_TRUE(g.viser_mode(centre));
  EXPECT_FALSE(b.p->attend(Attente::designation));
  EXPECT_TRUE(b.p->attend(Attente::rodeuse));
  EXPECT_TRUE(g.viser_mode(centre));
  EXPECT_FALSE(b.p->attend(Attente::rodeuse));
  // L'orbite demandée pendant le tir d'artillerie le coupe ; le toucher va au drone.
  Unite* piece = b.poser("pilon", Unite::ARVEL, {60.0f, 40.0f});
  b.p->selectionner({drone, piece});
  b.p->artillerie()->demander();
  ASSERT_TRUE(b.p->attend(Attente::artillerie));
  b.barre->demander_orbite();
  EXPECT_FALSE(b.p->attend(Attente::artillerie));
  EXPECT_TRUE(g.viser_mode(centre));
  b.pas();
  EXPECT_EQ(b.messages.back(), "Grive : orbite serrée au point choisi");
  // Plus rien en attente : le toucher suit son cours.
  EXPECT_FALSE(g.viser_mode(centre));
}

// La touche O arme l'orbite des aéronefs choisis, et la coupe au second appui ; Ctrl+O ne fait rien.
TEST(BarreActions, ToucheOPourLOrbite) {
  BarreEssai b;
  Unite* drone = b.poser("grive", Unite::ARVEL, {0.0f, 40.0f});
  b.p->selectionner({drone});
  auto touche = [&b](moteur::Modificateurs m) {
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::O, true, moteur::physique::O, m));
    b.arbre.injecter(moteur::Evenement::clavier(moteur::touche::O, false, moteur::physique::O, m));
    b.arbre.executer_images(1, 1.0 / 60.0);
  };
  moteur::Modificateurs ctrl;
  ctrl.ctrl = true;
  touche(ctrl);
  EXPECT_FALSE(b.p->attend(Attente::orbite));
  // En pause aussi : la rangée se rafraîchit avec l'interface, le bouton dit le mode à l'image suivante.
  b.arbre.regler_pause(true);
  touche({});
  EXPECT_TRUE(b.p->attend(Attente::orbite));
  EXPECT_EQ(b.messages.back(), "Orbiter ici : touchez le point où le drone doit tourner");
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_EQ(b.barre->btn_orbiter->texte(), "Touchez le point…");
  touche({});
  EXPECT_FALSE(b.p->attend(Attente::orbite));
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_EQ(b.barre->btn_orbiter->texte(), "Orbiter ici (O)");
  b.arbre.regler_pause(false);
}

// Un clic droit avec un mode en attente sert le mode comme un clic gauche : aucun ordre à la sélection.
TEST(BarreActions, ClicDroitServantLeMode) {
  BarreEssai b;
  Unite* drone = b.poser("grive", Unite::ARVEL, {0.0f, 40.0f});
  b.p->selectionner({drone});
  auto& cam = *b.p->cam();
  cam.cible = cam.cible_voulue = b.sol(0.0f, 40.0f);
  cam.placer_vue();
  const glm::vec2 centre = moteur::Controle::taille_vue_courante() * 0.5f;
  ASSERT_TRUE(cam.sol_sous(centre));
  b.barre->demander_orbite();
  b.p->gestes()->_clic_droit(centre);
  EXPECT_FALSE(b.p->attend(Attente::orbite));
  ASSERT_EQ(b.p->ordres_en_attente().size(), 1u);
  EXPECT_EQ(b.p->ordres_en_attente().front().genre, jeu::Ordre::Genre::barre);
  EXPECT_EQ(b.p->ordres_en_attente().front().nom, "orbiter");
  b.pas();
  EXPECT_EQ(b.messages.back(), drone->nom + " : orbite serrée au point choisi");
}


// Une barre de plusieurs lignes laisse de la place vide à gauche de ses lignes courtes : un clic droit
// donné là est un ordre sur la carte ; sur un bouton, il reste à la barre.
TEST(BarreActions, LaPlaceVideDeLaBarreLaisseLesOrdresALaCarte) {
  BarreEssai b;
  std::vector<Unite*> sel;
  float x = -60.0f;
  for (const char* t : {"sapeurs", "taupe", "grele", "pilon", "fusiliers", "eclaireurs", "furet", "bastion", "grive"}) {
    sel.push_back(b.poser(t, Unite::ARVEL, {x, 40.0f}));
    x += 15.0f;
  }
  b.p->selectionner(sel);
  b.arbre.executer_images(3, 1.0 / 60.0);
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  const moteur::Controle* r = b.barre->rangee.get();
  ASSERT_TRUE(r && r->visible_dans_arbre());
  std::vector<moteur::Rect2D> boutons;
  for (const moteur::Controle* e : r->enfants_controles())
    if (e->visible()) boutons.push_back(e->rect_global());
  // Un point de la rangée à 6 px au moins de tout bouton.
  const moteur::Rect2D zone = r->rect_global();
  std::optional<glm::vec2> vide;
  for (float y = zone.position.y + 4.0f; y < zone.fin().y - 4.0f && !vide; y += 4.0f)
    for (float px = zone.position.x + 4.0f; px < zone.fin().x - 4.0f && !vide; px += 4.0f) {
      const glm::vec2 q{px, y};
      if (std::none_of(boutons.begin(), boutons.end(), [&](const moteur::Rect2D& c) {
            return q.x > c.position.x - 6.0f && q.x < c.fin().x + 6.0f && q.y > c.position.y - 6.0f &&
                   q.y < c.fin().y + 6.0f;
          }))
        vide = q;
    }
  ASSERT_TRUE(vide) << "la rangée n'a pas de ligne courte";
  ASSERT_TRUE(b.p->cam()->sol_sous(*vide));
  auto clic_droit = [&](glm::vec2 q) {
    b.arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
    b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_DROIT, true, moteur::MASQUE_DROIT));
    b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_DROIT, false, 0));
    b.arbre.executer_images(3, 1.0 / 30.0);
  };
  Unite* char_ = sel[7];
  // Sur un bouton : rien ne part.
  clic_droit(boutons.front().position + boutons.front().taille * 0.5f);
  EXPECT_TRUE(char_->route.empty());
  // Dans la place vide : le char part vers ce point.
  clic_droit(*vide);
  EXPECT_FALSE(char_->route.empty());
}

// Un bouton qui part pendant que le joueur agit laisse sa place vide : « Ôter le déguisement » pressé,
// « Courir » s'en va sans que les autres boutons bougent ; sa place ne prend pas de clic et se libère au
// changement de sélection.
TEST(BarreActions, UnBoutonQuiPartLaisseSaPlace) {
  BarreEssai b;
  Unite* ombres = b.poser("ombres", Unite::ARVEL, {0.0f, 40.0f});
  jeu::AccesEssai::deguise(*ombres) = true;
  Unite* f = b.poser("fusiliers", Unite::ARVEL, {20.0f, 40.0f});
  Unite* c = b.poser("bastion", Unite::ARVEL, {40.0f, 40.0f});
  b.p->selectionner({ombres, f, c});
  b.arbre.executer_images(3, 1.0 / 60.0);
  moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  auto places = [&] {
    std::map<std::string, moteur::Rect2D> m;
    for (const moteur::Controle* e : b.barre->rangee->enfants_controles())
      if (e->visible() && e->modulation().a > 0.0f) m[e->nom()] = e->rect_global();
    return m;
  };
  auto cliquer = [&](glm::vec2 q) {
    b.arbre.injecter(moteur::Evenement::mouvement(q, {0, 0}, 0));
    b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    b.arbre.injecter(moteur::Evenement::clic(q, moteur::BOUTON_GAUCHE, false, 0));
    b.arbre.executer_images(3, 1.0 / 30.0);
    moteur::GestionnaireUi::de(b.arbre).disposer_tout();
  };
  const auto avant = places();
  ASSERT_EQ(avant.count("Courir"), 1u);
  ASSERT_EQ(avant.count("Deguiser"), 1u);
  const moteur::Rect2D courir = avant.at("Courir");
  cliquer(avant.at("Deguiser").position + avant.at("Deguiser").taille * 0.5f);
  ASSERT_FALSE(ombres->deguise());
  auto apres = places();
  EXPECT_EQ(apres.count("Courir"), 0u);
  ASSERT_EQ(apres.size(), avant.size() - 1);
  for (const auto& [nom, r] : apres) {
    ASSERT_EQ(avant.count(nom), 1u) << nom;
    EXPECT_EQ(r.position, avant.at(nom).position) << nom;
  }
  // La place vide ne prend pas le clic : il va à la carte, les forces spéciales ne courent pas.
  cliquer(courir.position + courir.taille * 0.5f);
  EXPECT_FALSE(ombres->courir);
  // Une autre sélection : la place se libère, la rangée se range.
  b.p->selectionner({f, c});
  b.arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_FALSE(b.barre->btn_courir->visible());
  EXPECT_FALSE(b.barre->btn_deguiser->visible());
}
