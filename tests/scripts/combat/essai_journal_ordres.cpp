// Le journal des ordres : chaque ordre passé par la porte y est noté avec son pas ; écrit puis relu, il
// rejoue la bataille depuis sa graine, pas à pas. La porte écarte les unités d'un autre camp et dit
// ce qu'elle ne sait pas faire.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "moteur/base/journal.h"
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
    for (const jeu::EntreeJournal& e : *rejeu) {
      Ordre o = e.ordre;
      o.pas = e.pas;
      p->soumettre(std::move(o));
    }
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
    furet->ordre = tarkan->ordre = "aucun";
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
    EXPECT_EQ(sien->ordre, "trajet") << c.nom;
    EXPECT_EQ(autre->ordre, "aucun") << c.nom;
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
  const std::string bon = jeu::journal_en_texte({{12, o}});
  std::vector<jeu::EntreeJournal> lu;
  ASSERT_EQ(jeu::lire_journal(bon, lu), "");
  ASSERT_EQ(lu.size(), 1u);
  EXPECT_EQ(lu[0].pas, 12u);
  EXPECT_EQ(lu[0].ordre.action, jeu::ActionBarre::orbiter);
  EXPECT_EQ(lu[0].ordre.nom, "orbiter");
  EXPECT_EQ(lu[0].ordre.unites, o.unites);
  EXPECT_EQ(lu[0].ordre.points, o.points);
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
    for (const jeu::EntreeJournal& e : *rejeu) {
      Ordre o = e.ordre;
      o.pas = e.pas;
      p->soumettre(std::move(o));
    }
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
    const double xp0 = tireur->xp_gagne, pv0 = cible->pv;
    Ordre o = Ordre::de_scene(jeu::Scene::coup, {cible});
    o.rayon = 100.0;
    o.points = {tireur->position()};
    o.nom = "canon";
    o.cible = tireur;
    o.oui = c.compte;
    p->mettre_en_scene(o);
    EXPECT_LT(cible->pv, pv0) << c.nom;
    EXPECT_EQ(tireur->xp_gagne > xp0, c.compte) << c.nom;
    ASSERT_FALSE(p->journal_ordres().empty()) << c.nom;
    EXPECT_EQ(p->journal_ordres().back().ordre.cible, jeu::RefUnite(tireur)) << c.nom;
  }
}
