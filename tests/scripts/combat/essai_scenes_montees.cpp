// Les mises en scène qui montent les situations du retranchement, du terrain, du génie et de l'expédition :
// chacune change la bataille sur-le-champ, est notée au journal et se rejoue avec lui ; privée d'elle, la
// bataille en est une autre. Les récoltes remises redonnent l'état d'avant ; un texte fautif ne remet rien.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "moteur/donnees/json.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/combat/ordre.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Ordre;
using jeu::Scene;
using jeu::Unite;

namespace {

constexpr int IMAGES_AVANT = 20, IMAGES_APRES = 240;

// Une unité neuve par la porte, posée à ce point de la carte : faite au pas suivant, comme le robot fait
// celles qui bougent dès leur naissance (faite entre deux pas, elle ferait déjà ce pas, et pas rejouée).
Unite* faire(essai::BatailleEssai& b, jeu::Principal& p, const std::string& type, int camp, glm::vec3 lieu) {
  int dernier = -1;
  for (Unite* u : p.liste_unites()) dernier = std::max(dernier, u->numero);
  Ordre o = Ordre::de_scene(Scene::nouvelle);
  o.nom = type;
  o.camp = camp;
  o.points = {p.terrain()->libre_proche(lieu)};
  p.soumettre(std::move(o));
  b.arbre.executer_images(1, 1.0 / 60.0);
  for (Unite* u : p.liste_unites())
    if (u->numero > dernier && u->type == type && u->camp == camp) return u;
  return nullptr;
}

// Ce que chaque cas monte après les premières images ; il dit sur-le-champ ce qu'il a vu changer ("" :
// rien de faux).
using Montage = std::function<std::string(essai::BatailleEssai&, jeu::Principal&)>;

struct Partie {
  // L'empreinte d'ensemble et celle de chaque composant, à chaque pas.
  std::vector<std::uint64_t> empreintes;
  std::vector<std::vector<std::uint64_t>> composants;
  std::vector<jeu::EntreeJournal> journal;
  std::string vu;
};

// La bataille montée, ou rejouée depuis ce journal seul.
Partie jouer(const Montage& monter, const std::vector<jeu::EntreeJournal>* rejeu) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::AccesEssai(p).pas_empreinte() = 1;
  Partie r;
  if (rejeu)
    p->soumettre_journal(*rejeu);
  b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
  // Autant de pas joués que rejoués, quoi que le montage ait avancé lui-même.
  const std::size_t cible = p->empreintes().size() + IMAGES_APRES;
  if (!rejeu) r.vu = monter(b, *p);
  while (p->empreintes().size() < cible) b.arbre.executer_images(1, 1.0 / 60.0);
  r.empreintes = p->empreintes();
  r.composants = p->empreintes_par_composant();
  r.journal = p->journal_ordres();
  return r;
}

}  // namespace

TEST(ScenesMontees, ChacuneChangeLaBatailleEtSeRejoueAvecSonJournal) {
  const glm::vec3 ouest{-430.0f, 0.0f, 260.0f};
  const struct {
    const char* nom;
    Scene scene;  // celle que le journal privé perd
    Montage monter;
  } cas[] = {
      {"un groupe ennemi creuse sur place", Scene::creuser,
       [&](essai::BatailleEssai& b, jeu::Principal& p) -> std::string {
         Unite* u = faire(b, p, "combattants", Unite::KOSTRAVA, ouest);
         if (!u) return "pas de groupe";
         const int avant = p.fortifs()->nb_positions();
         p.mettre_en_scene(Ordre::de_scene(Scene::creuser, {u}));
         if (!u->fortif() || u->fortif()->palier != 0 || p.fortifs()->nb_positions() != avant + 1)
           return "pas de position neuve au premier palier";
         return "";
       }},
      {"un char lancé en avant", Scene::allure,
       [](essai::BatailleEssai& b, jeu::Principal& p) -> std::string {
         Unite* u = b.de_type("bastion").at(0);
         Ordre o = Ordre::de_scene(Scene::allure, {u});
         o.rayon = 1.0;
         p.mettre_en_scene(o);
         return u->vitesse == 1.0 ? "" : "vitesse inchangée";
       }},
      {"un chantier commandé aux sapeurs, un autre refusé", Scene::chantier,
       [&](essai::BatailleEssai& b, jeu::Principal& p) -> std::string {
         Unite* sap = faire(b, p, "sapeurs", Unite::ARVEL, ouest);
         if (!sap || !p.genie()) return "pas de sapeurs";
         Ordre loin = Ordre::de_scene(Scene::chantier, {sap});
         loin.nom = "rempart";
         loin.points = {{100.0f, 0.0f, 300.0f}};
         if (p.mettre_en_scene(loin).refus.empty()) return "rempart loin de la base accepté";
         Ordre fosse = Ordre::de_scene(Scene::chantier, {sap});
         fosse.nom = "fosse";
         fosse.points = {p.terrain()->libre_proche(ouest + glm::vec3(30.0f, 0.0f, 0.0f))};
         if (const std::string r = p.mettre_en_scene(fosse).refus; !r.empty()) return "fossé refusé : " + r;
         return sap->genie() && sap->genie()->chantier && sap->ordre() == "chantier" ? "" : "pas de chantier";
       }},
      {"des fournitures livrées", Scene::fournitures,
       [](essai::BatailleEssai&, jeu::Principal& p) -> std::string {
         const double avant = p.logistique()->camp(Unite::ARVEL).fournitures;
         Ordre o = Ordre::de_scene(Scene::fournitures);
         o.camp = Unite::ARVEL;
         o.rayon = avant + 37.0;
         p.mettre_en_scene(o);
         return p.logistique()->camp(Unite::ARVEL).fournitures == avant + 37.0 ? "" : "fournitures inchangées";
       }},
      {"un Frelon lancé sur un Tarkan (refusé sur un ami)", Scene::frappe_drone,
       [&](essai::BatailleEssai& b, jeu::Principal& p) -> std::string {
         Unite* tarkan = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
         Unite* frelon = faire(b, p, "frelon", Unite::ARVEL, tarkan->position() + glm::vec3(-300.0f, 0.0f, 0.0f));
         if (!frelon || !frelon->drone()) return "pas de Frelon";
         Ordre ami = Ordre::de_scene(Scene::frappe_drone, {frelon});
         ami.cible = b.de_type("bastion").at(0);
         if (p.mettre_en_scene(ami).refus.empty()) return "frappe sur un ami acceptée";
         Ordre frappe = Ordre::de_scene(Scene::frappe_drone, {frelon});
         frappe.cible = tarkan;
         if (!p.mettre_en_scene(frappe).refus.empty()) return "frappe refusée";
         return frelon->ordre() == "attaquer" && frelon->cible_ordre.get() == tarkan ? "" : "pas de cible prise";
       }},
      {"un Frelon loin de la base rentré se recharger", Scene::drone_recharge,
       [&](essai::BatailleEssai& b, jeu::Principal& p) -> std::string {
         Unite* tarkan = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
         Unite* frelon = faire(b, p, "frelon", Unite::ARVEL, tarkan->position() + glm::vec3(-300.0f, 0.0f, 0.0f));
         if (!frelon || !frelon->drone()) return "pas de Frelon";
         const jeu::RoleDrone& d = *frelon->drone();
         Ordre o = Ordre::de_scene(Scene::drone_recharge, {frelon});
         o.rayon = 12.5;
         p.mettre_en_scene(o);
         if (d.charge || d.drone_etat() != "recharge" || d.t_recharge != 12.5) return "pas en recharge";
         return "";
       }},
  };
  for (const auto& c : cas) {
    const Partie jouee = jouer(c.monter, nullptr);
    ASSERT_EQ(jouee.vu, "") << c.nom;
    std::vector<jeu::EntreeJournal> relu;
    ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(jouee.journal), relu), "") << c.nom;
    std::vector<jeu::EntreeJournal> prive;
    for (const jeu::EntreeJournal& e : relu)
      if (!(e.ordre.genre == Ordre::Genre::mise_en_scene && e.ordre.scene == c.scene)) prive.push_back(e);
    ASSERT_LT(prive.size(), relu.size()) << c.nom;
    const Partie rejouee = jouer(c.monter, &relu);
    ASSERT_EQ(rejouee.empreintes.size(), jouee.empreintes.size()) << c.nom;
    EXPECT_TRUE(rejouee.empreintes == jouee.empreintes && rejouee.composants == jouee.composants) << c.nom;
    const Partie autre = jouer(c.monter, &prive);
    EXPECT_NE(autre.composants, jouee.composants) << c.nom;
  }
}

// Chacune s'écrit sous son nom et se relit telle quelle, le texte des récoltes compris.
TEST(ScenesMontees, ChacuneSEcritEtSeRelitSousSonNom) {
  for (const Scene s : {Scene::creuser, Scene::allure, Scene::souvenirs, Scene::chantier, Scene::epaulement,
                        Scene::fournitures, Scene::frappe_drone, Scene::drone_pret, Scene::recolte, Scene::recolte_remise,
                        Scene::fin, Scene::drone_recharge, Scene::affame, Scene::aiguille_tactile}) {
    Ordre o = Ordre::de_scene(s, {jeu::RefUnite(3)});
    o.nom = R"({"stocks":[0.1,200.0],"camps":[{"sur_place":1e-300,"detail":{"minerai":0.30000000000000004},"totale":0}]})";
    o.rayon = 0.1;
    o.oui = false;
    o.cible = jeu::RefUnite(7);
    Ordre lu;
    ASSERT_TRUE(Ordre::de_json(o.en_json(), lu)) << Ordre::nom_scene(s);
    EXPECT_EQ(lu.scene, s) << Ordre::nom_scene(s);
    EXPECT_EQ(lu.nom, o.nom) << Ordre::nom_scene(s);
    EXPECT_EQ(lu.rayon, o.rayon) << Ordre::nom_scene(s);
    EXPECT_FALSE(lu.oui) << Ordre::nom_scene(s);
    EXPECT_EQ(lu.cible, o.cible) << Ordre::nom_scene(s);
  }
}

// La bataille close par la mise en scène : le camp nommé gagne, une seconde fin n'y change rien, et le
// journal relu la clôt au même pas, du même vainqueur ; sans elle, la bataille continue.
TEST(ScenesMontees, LaFinMiseEnSceneSeRejoue) {
  auto jouer_fin = [](const std::vector<jeu::EntreeJournal>* rejeu) {
    essai::BatailleEssai b;
    jeu::Principal* p = b.ouvrir("arvel");
    if (rejeu) p->soumettre_journal(*rejeu);
    b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
    if (!rejeu)
      for (const int camp : {Unite::KOSTRAVA, Unite::ARVEL}) {
        Ordre o = Ordre::de_scene(Scene::fin);
        o.camp = camp;
        o.nom = "close par l'essai";
        p->mettre_en_scene(o);
      }
    b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
    return std::make_tuple(p->fini(), p->vainqueur(), p->tics(), p->journal_ordres());
  };
  const auto [fini, vainqueur, tics, journal] = jouer_fin(nullptr);
  EXPECT_TRUE(fini);
  EXPECT_EQ(vainqueur, Unite::KOSTRAVA);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  const auto [fini_r, vainqueur_r, tics_r, journal_r] = jouer_fin(&relu);
  EXPECT_TRUE(fini_r);
  EXPECT_EQ(vainqueur_r, Unite::KOSTRAVA);
  EXPECT_EQ(tics_r, tics);
  std::vector<jeu::EntreeJournal> prive;
  for (const jeu::EntreeJournal& e : relu)
    if (!(e.ordre.genre == Ordre::Genre::mise_en_scene && e.ordre.scene == Scene::fin)) prive.push_back(e);
  const auto [fini_p, vainqueur_p, tics_p, journal_p] = jouer_fin(&prive);
  EXPECT_FALSE(fini_p);
  EXPECT_EQ(vainqueur_p, -1);
}

// Une mise en scène à deux états jouée oui, non, oui dans une bataille neuve (`vu` : l'état lu après
// chacune), ou, à sa place, un journal rejoué : l'état à la fin et le journal.
namespace {
std::pair<bool, std::vector<jeu::EntreeJournal>> jouer_bascule(const char* faction, const Ordre& modele,
                                                               const std::function<bool(jeu::Principal&)>& lire,
                                                               const std::vector<jeu::EntreeJournal>* rejeu,
                                                               std::vector<bool>* vu) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir(faction);
  if (rejeu) p->soumettre_journal(*rejeu);
  b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
  if (!rejeu)
    for (const bool oui : {true, false, true}) {
      Ordre o = modele;
      o.oui = oui;
      p->mettre_en_scene(o);
      vu->push_back(lire(*p));
    }
  b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
  return std::make_pair(lire(*p), p->journal_ordres());
}
}  // namespace

// Les hommes d'un camp affamés par la mise en scène, puis nourris de même : l'état suit chaque scène et le
// journal relu le redonne.
TEST(ScenesMontees, LaFaimMiseEnSceneSeRejoue) {
  Ordre modele = Ordre::de_scene(Scene::affame);
  modele.camp = Unite::ARVEL;
  auto jouer_faim = [&](const std::vector<jeu::EntreeJournal>* rejeu, std::vector<bool>* vu) {
    return jouer_bascule("vargen", modele, [](jeu::Principal& p) { return p.logistique()->affame(Unite::ARVEL); },
                         rejeu, vu);
  };
  std::vector<bool> vu;
  const auto [affame, journal] = jouer_faim(nullptr, &vu);
  EXPECT_EQ(vu, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(affame);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  EXPECT_TRUE(jouer_faim(&relu, nullptr).first);
}

// La vue du drone disposée pour le doigt, puis rendue au clavier, puis au doigt : elle suit chaque scène
// et le journal relu la redonne ; sans les scènes, elle reste au clavier.
TEST(ScenesMontees, LaDispositionTactileDuDroneSeRejoue) {
  auto jouer_tactile = [](const std::vector<jeu::EntreeJournal>* rejeu, std::vector<bool>* vu) {
    return jouer_bascule("arvel", Ordre::de_scene(Scene::aiguille_tactile),
                         [](jeu::Principal& p) { return p.aiguille()->entrees.tactile; }, rejeu, vu);
  };
  std::vector<bool> vu;
  const auto [tactile, journal] = jouer_tactile(nullptr, &vu);
  EXPECT_EQ(vu, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(tactile);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  EXPECT_TRUE(jouer_tactile(&relu, nullptr).first);
  std::vector<jeu::EntreeJournal> prive;
  for (const jeu::EntreeJournal& e : relu)
    if (!(e.ordre.genre == Ordre::Genre::mise_en_scene && e.ordre.scene == Scene::aiguille_tactile)) prive.push_back(e);
  EXPECT_FALSE(jouer_tactile(&prive, nullptr).first);
}

// Une mine mise en scène garde son poseur quand l'ordre en nomme un (sans : aucun), et le journal relu
// le redonne.
TEST(ScenesMontees, LesMinesMisesEnSceneGardentLeurPoseur) {
  auto jouer_mines = [](const std::vector<jeu::EntreeJournal>* rejeu) {
    essai::BatailleEssai b;
    jeu::Principal* p = b.ouvrir("zarakh");
    if (rejeu) p->soumettre_journal(*rejeu);
    b.arbre.executer_images(IMAGES_AVANT, 1.0 / 60.0);
    if (!rejeu) {
      Unite* poseur = p->unites().front().get();
      Ordre avec = Ordre::de_scene(Scene::mine, {poseur});
      avec.points = {{-400.0f, 0.0f, 250.0f}};
      p->mettre_en_scene(avec);
      Ordre sans = Ordre::de_scene(Scene::mine);
      sans.points = {{-420.0f, 0.0f, 250.0f}};
      p->mettre_en_scene(sans);
    }
    b.arbre.executer_images(2, 1.0 / 60.0);
    std::vector<int> poseurs;
    for (const jeu::Capacites::Mine& m : p->capacites()->mines) poseurs.push_back(m.poseur ? m.poseur->numero : -1);
    return std::make_tuple(poseurs, p->unites().front()->numero, p->journal_ordres());
  };
  const auto [poseurs, premier, journal] = jouer_mines(nullptr);
  ASSERT_GE(poseurs.size(), 2u);
  EXPECT_EQ(poseurs[poseurs.size() - 2], premier);
  EXPECT_EQ(poseurs.back(), -1);
  std::vector<jeu::EntreeJournal> relu;
  ASSERT_EQ(jeu::lire_journal(jeu::journal_en_texte(journal), relu), "");
  EXPECT_EQ(std::get<0>(jouer_mines(&relu)), poseurs);
}

// Un char sorti de son épaulement puis rendu à lui ; un drone rendu prêt, sans ordre ni cible.
TEST(ScenesMontees, EpaulementEtDronePretSeMettentEnScene) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  ASSERT_NE(p->genie(), nullptr);
  Unite* bastion = b.de_type("bastion").at(0);
  p->genie()->creer_epaulement(bastion->position(), 0.0, Unite::ARVEL);
  ASSERT_FALSE(p->genie()->epaulements.empty());
  bastion->epaulement = p->genie()->epaulements.front();
  Ordre sortir = Ordre::de_scene(Scene::epaulement, {bastion});
  sortir.oui = false;
  p->mettre_en_scene(sortir);
  EXPECT_EQ(bastion->epaulement, nullptr);
  p->mettre_en_scene(Ordre::de_scene(Scene::epaulement, {bastion}));
  EXPECT_EQ(bastion->epaulement, p->genie()->epaulements.front());

  Unite* tarkan = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
  Unite* frelon = faire(b, *p, "frelon", Unite::ARVEL, tarkan->position() + glm::vec3(-300.0f, 0.0f, 0.0f));
  ASSERT_TRUE(frelon && frelon->drone());
  jeu::AccesEssai::drone_etat(*frelon->drone()) = "retour";
  jeu::AccesEssai::ordre(*frelon) = "attaquer";
  frelon->cible_ordre = tarkan;
  p->mettre_en_scene(Ordre::de_scene(Scene::drone_pret, {frelon}));
  EXPECT_EQ(frelon->ordre(), "aucun");
  EXPECT_EQ(frelon->cible_ordre.get(), nullptr);
  EXPECT_EQ(frelon->drone()->drone_etat(), "pret");
}

// Les dernières positions vues oubliées, sauf celle de l'unité gardée.
TEST(ScenesMontees, LesSouvenirsOubliesGardentCeuxDesUnitesNommees) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  Unite* gardee = b.de_type("tarkan", Unite::KOSTRAVA).at(0);
  Unite* oubliee = b.de_type("furet", Unite::KOSTRAVA).at(0);
  jeu::Vision& v = *p->vision();
  essai::marquer_vue(v, *gardee, gardee->position());
  essai::marquer_vue(v, *oubliee, oubliee->position());
  p->mettre_en_scene(Ordre::de_scene(Scene::souvenirs, {gardee}));
  EXPECT_EQ(v.derniere_pos.count(gardee->id()), 1u);
  EXPECT_EQ(v.derniere_pos.count(oubliee->id()), 0u);
  EXPECT_EQ(v.derniere_pos.size(), 1u);
  ASSERT_FALSE(p->journal_ordres().empty());
  EXPECT_EQ(p->journal_ordres().back().ordre.scene, Scene::souvenirs);
}

// Un tour de récolte sur un gisement tenu, puis les récoltes remises : l'état d'avant revient, au bit près ;
// un texte fautif est refusé et ne remet rien.
TEST(ScenesMontees, LesRecoltesRemisesRedonnentLEtatDAvant) {
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  jeu::Logistique& L = *p->logistique();
  ASSERT_FALSE(L.gisements.empty());
  const std::string avant = L.releve_recoltes();
  ASSERT_NE(faire(b, *p, "furet", Unite::ARVEL, L.gisements.front().pos + glm::vec3(8.0f, 0.0f, 6.0f)), nullptr);
  Ordre tour = Ordre::de_scene(Scene::recolte);
  tour.camp = Unite::ARVEL;
  tour.rayon = 1.0;
  p->mettre_en_scene(tour);
  const std::string recolte = L.releve_recoltes();
  EXPECT_NE(recolte, avant) << "le tour n'a rien récolté";

  const struct {
    const char* nom;
    std::string texte;
  } fautifs[] = {{"pas du JSON", "{"},
                 {"sans camps", R"({"stocks":[1.0]})"},
                 {"un seul camp", R"({"stocks":[],"camps":[{"sur_place":0,"detail":{},"totale":0}]})"},
                 {"stock non chiffré",
                  R"({"stocks":["x"],"camps":[{"sur_place":0,"detail":{},"totale":0},{"sur_place":0,"detail":{},"totale":0}]})"},
                 {"détail non chiffré",
                  R"({"stocks":[],"camps":[{"sur_place":0,"detail":{"minerai":"x"},"totale":0},{"sur_place":0,"detail":{},"totale":0}]})"}};
  for (const auto& f : fautifs) {
    Ordre o = Ordre::de_scene(Scene::recolte_remise);
    o.nom = f.texte;
    EXPECT_FALSE(p->mettre_en_scene(o).refus.empty()) << f.nom;
    EXPECT_EQ(L.releve_recoltes(), recolte) << f.nom;
  }

  Ordre remise = Ordre::de_scene(Scene::recolte_remise);
  remise.nom = avant;
  EXPECT_EQ(p->mettre_en_scene(remise).refus, "");
  EXPECT_EQ(L.releve_recoltes(), avant);
}
