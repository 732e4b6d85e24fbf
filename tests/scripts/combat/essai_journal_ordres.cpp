// Le journal des ordres : chaque ordre passé par la porte y est noté avec son pas ; écrit puis relu, il
// rejoue la bataille depuis sa graine, pas à pas. La porte écarte les unités d'un autre camp et dit
// ce qu'elle ne sait pas faire.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "moteur/base/journal.h"
#include "moteur/entree/evenements.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/combat/ordre.h"
#include "scripts/interface/barre_actions.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Ordre;
using jeu::Unite;

namespace {

glm::vec3 sur_route(double x) { return {float(x), 0.0f, float(jeu::EchelleCarte{}.route_z(x))}; }

struct Partie {
  std::vector<std::uint64_t> empreintes;
  std::vector<jeu::EntreeJournal> journal;
  // Le pas qui suivait chaque remise du joueur.
  std::vector<std::uint64_t> pas_suivants;
};

// 20 s de jeu d'une bataille rapide au contact. Sans journal, le joueur donne ses ordres comme
// l'interface (sélection, puis ordre), entre les images ; avec un journal, seuls ses ordres sont remis,
// chacun pour son pas. L'adversaire pense de lui-même dans les deux.
Partie jouer(const std::vector<jeu::EntreeJournal>* rejeu) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::AccesEssai(p).pas_empreinte() = 1;
  // La mise en place, la même dans les deux parties : les chars ennemis à 300 m des blindés.
  const glm::vec3 ancre = b.de_type("bastion").at(0)->position();
  float dz = 0.0f;
  for (Unite* u : b.de_type("tarkan", Unite::KOSTRAVA)) {
    glm::vec3 q = ancre + glm::vec3(300.0f, 0.0f, dz);
    q.y = p->terrain()->hauteur(q.x, q.z);
    u->regler_position(q);
    dz += 25.0f;
  }
  auto images = [&b](int n) { b.arbre.executer_images(n, 1.0 / 60.0); };
  Partie r;
  auto noter = [&r, p] { r.pas_suivants.push_back(p->tics() + 1); };
  if (rejeu) {
    p->soumettre_journal(*rejeu);
    images(600);
  } else {
    const glm::vec2 pc = p->terrain()->pont.centre;
    p->selectionner(b.de_type("furet"));
    p->ordre_trajet({sur_route(-560), sur_route(-200), {pc.x - 40, 0, pc.y}});
    noter();
    images(45);
    p->selectionner(b.de_type("bastion"));
    p->ordre_attaquer(b.de_type("tarkan", Unite::KOSTRAVA).at(0));
    noter();
    images(70);
    std::vector<Unite*> pied = b.de_type("fusiliers");
    for (Unite* u : b.de_type("sapeurs")) pied.push_back(u);
    p->selectionner(pied);
    p->ordre_tenir(sur_route(-450), 60.0);
    noter();
    jeu::BarreActions(moteur::Lien<jeu::Principal>(p))._soumettre(jeu::ActionBarre::courir);
    noter();
    images(100);
    p->ordre_retrancher();
    noter();
    // Un ordre du camp adverse par la porte, à un pas donné d'avance.
    Ordre o;
    o.genre = Ordre::Genre::aller;
    o.camp = Unite::KOSTRAVA;
    for (Unite* u : b.de_type("echo", Unite::KOSTRAVA)) o.unites.emplace_back(u);
    o.points = {sur_route(100)};
    o.pas = 333;
    p->soumettre(o);
    r.pas_suivants.push_back(333);
    images(385);
  }
  r.empreintes = p->empreintes();
  r.journal = p->journal_ordres();
  return r;
}

}  // namespace

TEST(JournalOrdres, LaBatailleSeRejoueDepuisSaGraineEtSonJournal) {
  const Partie jouee = jouer(nullptr);
  ASSERT_EQ(jouee.empreintes.size(), 600u);
  // Les six ordres, dans l'ordre de leur exécution, chacun au pas qui suit sa remise (l'ordre adverse,
  // au pas qu'il demande).
  using G = Ordre::Genre;
  const G genres[] = {G::trajet, G::attaquer, G::tenir, G::barre, G::retrancher, G::aller};
  ASSERT_EQ(jouee.pas_suivants.size(), 6u);
  std::vector<std::pair<G, std::uint64_t>> attendus, vus;
  for (std::size_t i = 0; i < 6; ++i) attendus.emplace_back(genres[i], jouee.pas_suivants[i]);
  for (const jeu::EntreeJournal& e : jouee.journal) vus.emplace_back(e.ordre.genre, e.pas);
  EXPECT_EQ(vus, attendus);
  // Écrit puis relu : le même journal.
  const std::string texte = jeu::journal_en_texte(jouee.journal);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(texte, relu), "");
  EXPECT_EQ(jeu::journal_en_texte(relu), texte);
  // Rejoué depuis la graine et le journal relu : les mêmes empreintes à chaque pas, les mêmes pas.
  const Partie rejouee = jouer(&relu);
  ASSERT_EQ(rejouee.empreintes.size(), jouee.empreintes.size());
  std::size_t premier = jouee.empreintes.size();
  for (std::size_t i = 0; i < premier; ++i)
    if (rejouee.empreintes[i] != jouee.empreintes[i]) premier = i;
  EXPECT_EQ(premier, jouee.empreintes.size()) << "premier pas différent";
  ASSERT_EQ(rejouee.journal.size(), jouee.journal.size());
  for (std::size_t i = 0; i < jouee.journal.size(); ++i) {
    EXPECT_EQ(rejouee.journal[i].pas, jouee.journal[i].pas) << i;
    EXPECT_EQ(rejouee.journal[i].ordre.unites, jouee.journal[i].ordre.unites) << i;
  }
}

// Le journal porte la bataille : sans lui, la même graine donne une autre partie.
TEST(JournalOrdres, SansSonJournalLaBatailleEstUneAutre) {
  const Partie jouee = jouer(nullptr);
  const std::vector<jeu::EntreeJournal> vide;
  const Partie sans = jouer(&vide);
  ASSERT_EQ(sans.empreintes.size(), jouee.empreintes.size());
  EXPECT_NE(sans.empreintes.back(), jouee.empreintes.back());
  EXPECT_TRUE(sans.journal.empty());
}

// La porte : une unité d'un autre camp que celui qui donne l'ordre est écartée (les autres obéissent),
// un genre que ce camp ne peut donner est refusé ; chaque fois une ligne de la console le dit.
TEST(JournalOrdres, LaPorteEcarteLesAutresCampsEtDitCeQuElleNeFaitPas) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  Unite* furet = b.de_type("furet").at(0);
  Unite* tarkan = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
  struct Cas {
    const char* nom;
    Ordre::Genre genre;
    int camp;
    bool automatisme;
    const char* ligne;
  };
  const Cas cas[] = {
      {"joueur", Ordre::Genre::aller, Unite::ARVEL, false, "[kervo] ordre « aller » du camp 0 au pas"},
      {"automatisme", Ordre::Genre::aller, Unite::ARVEL, true, "[kervo] ordre « aller » du camp 0 au pas"},
      {"adversaire", Ordre::Genre::aller, Unite::KOSTRAVA, false, "[kervo] ordre « aller » du camp 1 au pas"},
  };
  for (const Cas& c : cas) {
    jeu::AccesEssai::ordre(*furet) = jeu::AccesEssai::ordre(*tarkan) = "aucun";
    moteur::CaptureJournal capture;
    Ordre o;
    o.genre = c.genre;
    o.camp = c.camp;
    o.automatisme = c.automatisme;
    o.unites = {furet, tarkan};
    o.points = {sur_route(-100)};
    p->executer(o);
    Unite* sien = c.camp == Unite::ARVEL ? furet : tarkan;
    Unite* autre = c.camp == Unite::ARVEL ? tarkan : furet;
    EXPECT_EQ(sien->ordre(), "trajet") << c.nom;
    EXPECT_EQ(autre->ordre(), "aucun") << c.nom;
    EXPECT_TRUE(capture.contient(c.ligne)) << c.nom << " : " << capture.texte();
    EXPECT_TRUE(capture.contient("1 unité(s) d'un autre camp écartée(s)")) << c.nom;
  }
  // Ce que l'adversaire ou un automatisme ne peut pas donner : refusé, et dit.
  for (const bool automatisme : {false, true}) {
    moteur::CaptureJournal capture;
    Ordre o;
    o.genre = Ordre::Genre::retrancher;
    o.camp = automatisme ? Unite::ARVEL : Unite::KOSTRAVA;
    o.automatisme = automatisme;
    p->executer(o);
    EXPECT_TRUE(capture.contient(automatisme ? "« retrancher » du camp 0 au pas" : "« retrancher » du camp 1 au pas"))
        << capture.texte();
    EXPECT_TRUE(capture.contient("genre non traité")) << capture.texte();
  }
}

// Un journal mal formé est refusé avec sa ligne, et ne rend rien.
TEST(JournalOrdres, UnJournalMalFormeEstRefuse) {
  Ordre o = Ordre::de_barre(jeu::ActionBarre::orbiter, 0);
  o.unites = {jeu::RefUnite(4), jeu::RefUnite(7)};
  o.points = {{1.25f, -0.1f, 3.0e-7f}};
  o.ecran = glm::vec2(12.5f, 300.25f);
  const std::string bon = jeu::journal_en_texte({{12, o}});
  std::vector<jeu::EntreeJournal> lu;
  ASSERT_EQ(jeu::lire_journal(bon, lu), "");
  ASSERT_EQ(lu.size(), 1u);
  EXPECT_EQ(lu[0].pas, 12u);
  EXPECT_EQ(lu[0].ordre.action, jeu::ActionBarre::orbiter);
  EXPECT_EQ(lu[0].ordre.nom, "orbiter");
  EXPECT_EQ(lu[0].ordre.unites, o.unites);
  EXPECT_EQ(lu[0].ordre.points, o.points);
  EXPECT_EQ(lu[0].ordre.ecran, o.ecran);
  auto change = [&bon](const std::string& de, const std::string& en) {
    std::string t = bon;
    const auto i = t.find(de);
    EXPECT_NE(i, std::string::npos) << de;
    if (i != std::string::npos) t.replace(i, de.size(), en);
    return t;
  };
  const std::pair<const char*, std::string> fautifs[] = {
      {"genre inconnu", change("\"barre\"", "\"voler\"")},
      {"action inconnue", change("\"orbiter\"", "\"danser\"")},
      {"camp hors de 0 et 1", change("\"camp\":0", "\"camp\":2")},
      {"numéro d'unité en texte", change("[4,7]", "[4,\"7\"]")},
      {"point à deux coordonnées", change("[1.25,", "[")},
      {"commande du drone inconnue", change("\"sortir\"", "\"danser\"")},
      {"axes du drone à cinq valeurs", change("\"axes\":[0.0,", "\"axes\":[")},
      {"point de l'écran à une coordonnée", change("[12.5,", "[")},
      {"choix sans caméra", change(",\"jour\"]", "]")},
      {"pas négatif", change("{\"pas\":12", "{\"pas\":-12")},
      {"ligne tronquée", bon.substr(0, bon.size() / 2)},
      {"pas qui recule", bon + change("{\"pas\":12", "{\"pas\":11")},
  };
  for (const auto& [nom, texte] : fautifs) {
    lu = {{1, o}};
    EXPECT_NE(jeu::lire_journal(texte, lu), "") << nom;
    EXPECT_TRUE(lu.empty()) << nom;
  }
}

namespace {

// Une bataille montée par mises en scène (l'adversaire et le tir coupés, les chars ennemis dispersés au
// hasard de la simulation devant les nôtres, la Grive choisie puis lâchée, puis tout rallumé) ; avec un
// journal, seul lui est remis, chacun pour son pas.
Partie monter(const std::vector<jeu::EntreeJournal>* rejeu) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::AccesEssai(p).pas_empreinte() = 1;
  auto images = [&b](int n) { b.arbre.executer_images(n, 1.0 / 60.0); };
  Partie r;
  if (rejeu) {
    p->soumettre_journal(*rejeu);
    images(500);
  } else {
    using jeu::Scene;
    auto scene = [p](Scene s, int camp, bool oui) {
      Ordre o = Ordre::de_scene(s);
      o.camp = camp;
      o.oui = oui;
      p->mettre_en_scene(o);
    };
    images(20);
    scene(Scene::adversaire, 0, false);
    for (const int camp : {Unite::ARVEL, Unite::KOSTRAVA}) scene(Scene::tir, camp, false);
    const glm::vec3 ancre = b.de_type("bastion").at(0)->position() + glm::vec3(280.0f, 0.0f, 0.0f);
    for (Unite* u : b.de_type("tarkan", Unite::KOSTRAVA)) {
      Ordre o = Ordre::de_scene(Scene::placer, {u});
      o.points = {ancre};
      o.rayon = 30.0;
      p->mettre_en_scene(o);
      // Jouée sur-le-champ : la suite de la mise en place la voit.
      EXPECT_LT(glm::distance(glm::vec2(u->position().x, u->position().z), glm::vec2(ancre.x, ancre.z)), 60.0f);
    }
    images(40);
    p->selectionner(b.de_type("grive"));
    images(30);
    p->selectionner({});
    images(10);
    scene(Scene::adversaire, 0, true);
    for (const int camp : {Unite::ARVEL, Unite::KOSTRAVA}) scene(Scene::tir, camp, true);
    images(400);
  }
  r.empreintes = p->empreintes();
  r.journal = p->journal_ordres();
  return r;
}

}  // namespace

// La mise en place passe par la porte : jouée sur-le-champ et notée au journal pour le pas qui la suit,
// elle se rejoue avec la bataille (dispersion tirée de la suite de la simulation, drone mis en attente
// par la sélection, adversaire coupé puis rallumé) ; le journal privé d'elle donne une autre bataille.
TEST(JournalOrdres, LaMiseEnSceneSeRejoueAvecLaBataille) {
  const Partie jouee = monter(nullptr);
  ASSERT_EQ(jouee.empreintes.size(), 500u);
  int scenes = 0, attentes = 0;
  for (const jeu::EntreeJournal& e : jouee.journal) {
    scenes += e.ordre.genre == Ordre::Genre::mise_en_scene;
    attentes += e.ordre.genre == Ordre::Genre::attente;
  }
  EXPECT_GE(scenes, 7);
  EXPECT_EQ(attentes, 2);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(jouee.journal), relu), "");
  std::vector<jeu::EntreeJournal> sans_scene;
  for (const jeu::EntreeJournal& e : relu)
    if (e.ordre.genre != Ordre::Genre::mise_en_scene) sans_scene.push_back(e);
  const struct {
    const char* nom;
    const std::vector<jeu::EntreeJournal>* journal;
    bool memes;
  } cas[] = {{"journal entier", &relu, true}, {"sans la mise en scène", &sans_scene, false}};
  for (const auto& c : cas) {
    const Partie rejouee = monter(c.journal);
    ASSERT_EQ(rejouee.empreintes.size(), jouee.empreintes.size()) << c.nom;
    EXPECT_EQ(rejouee.empreintes == jouee.empreintes, c.memes) << c.nom;
  }
}

namespace {

namespace ph = moteur::physique;
namespace tc = moteur::touche;

// Le joueur pilote l'Aiguille en vue subjective : décollage par le panneau (éclats, bobine longue), W
// tenu sur plus de cent pas, un virage (Q) et une montée (Maj) par-dessus, un cran de molette, Échap puis
// « Reprendre l'Aiguille » et Maj pour repartir, la souris tenue au bouton droit qui pointe la caméra sur
// un char posé devant, puis le clic qui verrouille et le second qui plonge jusqu'à l'impact. Avec un
// journal, seul lui est remis, chacun pour son pas, et rien n'est tenu ni cliqué.
struct Pilotage : Partie {
  int frappes = 0;
  std::string charge;  // celle de la dernière frappe
};

Pilotage piloter(const std::vector<jeu::EntreeJournal>* rejeu) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::AccesEssai(p).pas_empreinte() = 1;
  jeu::Aiguille* a = p->aiguille().get();
  constexpr int IMAGES = 900;
  int faites = 0;
  auto images = [&b, &faites](int n) {
    b.arbre.executer_images(n, 1.0 / 60.0);
    faites += n;
  };
  auto touche = [&b](std::int32_t logique, std::int32_t physique, bool bas) {
    b.arbre.injecter(moteur::Evenement::clavier(logique, bas, physique));
  };
  Pilotage r;
  if (rejeu) {
    p->soumettre_journal(*rejeu);
    images(IMAGES);
  } else {
    using jeu::Scene;
    Ordre calme = Ordre::de_scene(Scene::adversaire);
    calme.oui = false;
    p->mettre_en_scene(calme);
    Unite* eq = b.de_type("pilotes").at(0);
    a->equipe_preparee = eq;
    a->choix = {"eclats", "longue", "thermique"};
    a->demander_decollage();
    // Le panneau revenu à ses choix premiers : le drone en l'air garde ceux de l'ordre.
    a->choix = {};
    images(2);
    touche(tc::W, ph::W, true);
    images(60);
    touche(tc::Q, ph::Q, true);
    images(30);
    touche(tc::Q, ph::Q, false);
    touche(tc::MAJ_G, ph::MAJ_G, true);
    images(40);
    touche(tc::MAJ_G, ph::MAJ_G, false);
    b.arbre.injecter(moteur::Evenement::roulette({640, 360}, {0, 1}));
    images(20);
    touche(tc::W, ph::W, false);
    images(30);
    // Échap pose le drone et ferme la vue ; « Reprendre l'Aiguille » la rouvre ; Maj le fait repartir.
    touche(tc::ECHAP, ph::ECHAP, true);
    touche(tc::ECHAP, ph::ECHAP, false);
    images(10);
    EXPECT_TRUE(!a->actif && a->pose) << "Échap pose le drone";
    if (moteur::Bouton* rep = a->btn_reprendre.get()) rep->presse.emettre();
    images(3);
    EXPECT_TRUE(a->actif) << "la vue reprise";
    touche(tc::MAJ_G, ph::MAJ_G, true);
    images(40);
    touche(tc::MAJ_G, ph::MAJ_G, false);
    EXPECT_FALSE(a->pose) << "Maj fait repartir";
    // Un char ennemi posé droit devant, au plus loin où le drone le voit (150 m au plus) ; la souris
    // baisse la caméra droit sur lui.
    Unite* d = a->drone.get();
    EXPECT_NE(d, nullptr);
    if (!d) return r;
    Unite* cible = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
    const glm::vec3 avant(static_cast<float>(-std::sin(a->lacet)), 0.0f, static_cast<float>(-std::cos(a->lacet)));
    glm::vec3 ici = d->position();
    for (float m = 150.0f; m >= 30.0f; m -= 10.0f) {
      ici = d->position() + avant * m;
      ici.y = p->terrain()->hauteur(ici.x, ici.z);
      if (p->terrain()->ligne_de_vue(d->position(), ici + glm::vec3(0.0f, 1.2f, 0.0f))) break;
    }
    Ordre poser = Ordre::de_scene(Scene::poser, {cible});
    poser.points = {ici};
    poser.rayon = 0.0;
    p->mettre_en_scene(poser);
    const glm::vec3 vise = cible->position() + glm::vec3(0.0f, 1.2f, 0.0f) - d->position();
    const double voulu = std::atan2(static_cast<double>(vise.y), std::hypot(vise.x, vise.z));
    const float dy = static_cast<float>((a->tangage - voulu) / jeu::Aiguille::SOURIS);
    b.arbre.injecter(moteur::Evenement::mouvement({640, 360}, {0.0f, dy}, moteur::MASQUE_DROIT));
    images(2);
    b.arbre.injecter(moteur::Evenement::clic({640, 360}, moteur::BOUTON_GAUCHE, true, 0));
    b.arbre.injecter(moteur::Evenement::clic({640, 360}, moteur::BOUTON_GAUCHE, false, 0));
    images(2);
    EXPECT_EQ(a->verrou.get(), cible) << "le clic verrouille le char";
    b.arbre.injecter(moteur::Evenement::clic({640, 360}, moteur::BOUTON_GAUCHE, true, 0));
    b.arbre.injecter(moteur::Evenement::clic({640, 360}, moteur::BOUTON_GAUCHE, false, 0));
    images(IMAGES - faites);
  }
  r.frappes = a->frappes;
  if (a->derniere_frappe) r.charge = a->derniere_frappe->charge;
  r.empreintes = p->empreintes();
  r.journal = p->journal_ordres();
  return r;
}

}  // namespace

// Le vol en vue subjective passe par la porte : les axes relevés avant chaque pas (un ordre quand ils
// changent) et les clics de la vue y sont notés ; la bataille rejouée depuis sa graine et son journal,
// sans touche tenue ni clic, vole le même drone jusqu'au même impact ; privée des ordres du drone, elle
// en est une autre.
TEST(JournalOrdres, LeVolDeLAiguilleSeRejoueDepuisLeJournal) {
  const Pilotage jouee = piloter(nullptr);
  ASSERT_EQ(jouee.frappes, 1);
  EXPECT_EQ(jouee.charge, "eclats");
  int axes = 0;
  std::vector<jeu::CommandeAiguille> commandes;
  for (const jeu::EntreeJournal& e : jouee.journal) {
    axes += e.ordre.genre == Ordre::Genre::axes_aiguille;
    if (e.ordre.genre == Ordre::Genre::commande_aiguille) commandes.push_back(e.ordre.commande);
  }
  // W, Q, Maj, les cinq pas de la molette, la souris, chaque relâche : une poignée d'ordres, pas un par pas.
  EXPECT_GE(axes, 8);
  EXPECT_LT(axes, 40);
  using C = jeu::CommandeAiguille;
  EXPECT_EQ(commandes, (std::vector<C>{C::sortir, C::reprendre, C::plonger_ou_verrouiller, C::plonger_ou_verrouiller}));
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(jouee.journal), relu), "");
  std::vector<jeu::EntreeJournal> sans_drone;
  for (const jeu::EntreeJournal& e : relu)
    if (e.ordre.genre != Ordre::Genre::axes_aiguille && e.ordre.genre != Ordre::Genre::commande_aiguille)
      sans_drone.push_back(e);
  const struct {
    const char* nom;
    const std::vector<jeu::EntreeJournal>* journal;
    bool memes;
    int frappes;
  } cas[] = {{"journal entier", &relu, true, 1}, {"sans les ordres du drone", &sans_drone, false, 0}};
  for (const auto& c : cas) {
    const Pilotage rejouee = piloter(c.journal);
    ASSERT_EQ(rejouee.empreintes.size(), jouee.empreintes.size()) << c.nom;
    EXPECT_EQ(rejouee.empreintes == jouee.empreintes, c.memes) << c.nom;
    EXPECT_EQ(rejouee.frappes, c.frappes) << c.nom;
    EXPECT_EQ(rejouee.charge, c.frappes ? "eclats" : "") << c.nom;
    if (!c.memes) continue;
    // Rejouée, la bataille n'a rien relevé d'elle-même : son journal est celui qu'on lui a remis.
    ASSERT_EQ(rejouee.journal.size(), jouee.journal.size()) << c.nom;
    for (std::size_t i = 0; i < jouee.journal.size(); ++i) {
      const jeu::EntreeJournal &x = rejouee.journal[i], &y = jouee.journal[i];
      EXPECT_TRUE(x.pas == y.pas && x.ordre.genre == y.ordre.genre && x.ordre.axes == y.ordre.axes &&
                  x.ordre.commande == y.ordre.commande)
          << c.nom << " " << i;
    }
  }
}

// Chaque changement d'une mise en scène s'écrit sous son propre nom et se relit tel quel.
TEST(JournalOrdres, ChaqueMiseEnSceneSEcritEtSeRelitSousSonNom) {
  std::set<std::string> noms;
  for (int k = 0; k <= static_cast<int>(jeu::Scene::vision_active); ++k) {
    const auto s = static_cast<jeu::Scene>(k);
    Ordre o = Ordre::de_scene(s, {jeu::RefUnite(3)});
    o.nom = "cible";
    o.rayon = 0.05;
    Ordre lu;
    ASSERT_TRUE(Ordre::de_json(o.en_json(), lu)) << k;
    EXPECT_EQ(lu.scene, s) << k;
    EXPECT_EQ(lu.rayon, o.rayon) << k;
    noms.insert(Ordre::nom_scene(s));
  }
  EXPECT_EQ(noms.size(), static_cast<std::size_t>(jeu::Scene::vision_active) + 1);
}

// Un coup mis en scène venu d'un tireur compte pour lui, sauf quand la mise en scène le dit (une mesure
// de dégâts) : son expérience reste alors celle d'avant, et le coup blesse autant.
TEST(JournalOrdres, UnCoupMisEnSceneNeComptePourSonTireurQueSiOnLeDit) {
  const struct {
    const char* nom;
    bool compte;
  } cas[] = {{"compté", true}, {"mesure", false}};
  for (const auto& c : cas) {
    essai::BatailleEssai b;
    jeu::Principal* p = b.ouvrir("arvel");
    Unite* tireur = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
    Unite* cible = b.de_type("bastion").at(0);
    const double xp0 = tireur->xp_gagne(), pv0 = cible->pv;
    Ordre o = Ordre::de_scene(jeu::Scene::coup, {cible});
    o.rayon = 100.0;
    o.points = {tireur->position()};
    o.nom = "canon";
    o.cible = tireur;
    o.oui = c.compte;
    p->mettre_en_scene(o);
    EXPECT_LT(cible->pv, pv0) << c.nom;
    EXPECT_EQ(tireur->xp_gagne() > xp0, c.compte) << c.nom;
    ASSERT_FALSE(p->journal_ordres().empty()) << c.nom;
    EXPECT_EQ(p->journal_ordres().back().ordre.cible, jeu::RefUnite(tireur)) << c.nom;
  }
}
