// Base arrière : tables, base neuve, instantané, sauvegarde, chargement, migrations, rattrapage.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/reseau.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

using Tables = BaseEssai;

// Levels are written straight into batiments, so each figure depends on that map alone, with no
// construction order or elapsed time involved.
TEST_F(Tables, PlafondsFiletsCoutsEtNiveaux) {
  auto c = base_neuve("shenlan");
  // Level 0 still leaves a floor of 1000 kervo, so a base without an entrepot can hold stock. At
  // level 3 the ceiling is 6000 for kervo but 450 for terres_rares: the scale differs by resource.
  // The protected share here is 135 / 450, or 30 % of the ceiling.
  c->batiments["entrepot"] = 0;
  EXPECT_DOUBLE_EQ(c->stock_max("kervo"), 1000.0);
  c->batiments["entrepot"] = 3;
  EXPECT_DOUBLE_EQ(c->stock_max("kervo"), 6000.0);
  EXPECT_DOUBLE_EQ(c->stock_max("terres_rares"), 450.0);
  EXPECT_DOUBLE_EQ(c->stock_protege("terres_rares"), 135.0);
  // hommes is held in its own field, not among the capped stocks, so asking for its ceiling gives
  // 0.
  EXPECT_DOUBLE_EQ(c->stock_max("hommes"), 0.0);

  // filet is a rate per second, hence the factor 60: level 2 yields 1.7 per minute. The tolerance
  // absorbs the rounding of that division, while level 0 must give exactly nothing.
  c->batiments["mine"] = 2;
  EXPECT_NEAR(c->filet("mine") * 60.0, 1.7, 1e-12);
  c->batiments["mine"] = 0;
  EXPECT_DOUBLE_EQ(c->filet("mine"), 0.0);

  // Shenlan : bâtiments à 0,8.
  EXPECT_EQ(c->cout_batiment("centrale", 1), (Quantites{{"kervo", 48}}));
  // With the 0.8 factor, 144 and 24 correspond to 180 kervo and 30 energie before the discount.
  // Each resource of a cost is reduced, not just kervo.
  EXPECT_EQ(c->cout_batiment("fonderie", 3), (Quantites{{"kervo", 144}, {"energie", 24}}));
  EXPECT_EQ(c->cout_moiss("rocaille"), (Quantites{{"kervo", 48}}));
  EXPECT_EQ(c->cout_moiss("naphtine"), (Quantites{{"kervo", 56}}));
  EXPECT_EQ(c->cout_moiss("glaneuse"), (Quantites{{"kervo", 40}}));

  // Each threshold belongs to the level it opens: 59.9 is still level 1 and 60 is level 2.
  // Negative xp stays at level 1 and anything past 500 stays at level 5, so the level can index a
  // five-entry scale without a further bound check.
  struct Cas {
    double xp;
    int niveau;
    const char* nom;
  };
  for (const Cas& k : {Cas{-5, 1, "Recrue"}, Cas{59.9, 1, "Recrue"}, Cas{60, 2, "Confirmé"}, Cas{150, 3, "Aguerri"},
                       Cas{499.9, 4, "Vétéran"}, Cas{500, 5, "Élite"}, Cas{9000, 5, "Élite"}}) {
    EXPECT_EQ(Campagne::niveau_xp(k.xp), k.niveau) << k.xp;
    EXPECT_EQ(Campagne::nom_niveau(k.xp), k.nom) << k.xp;
  }
}

// Le chargement écarte les unités dont le type n'est pas un type de bataille : aucun véhicule de
// l'atelier, aucune unité de départ d'une faction ne doit en être.
TEST_F(Tables, VehiculesEtUnitesDeDepartSontDesTypesDeBataille) {
  // Equal sizes, together with the at() lookup below that throws on a missing key, keep the
  // ordered list and the table in step: a vehicle added to one and forgotten in the other fails
  // here.
  EXPECT_EQ(Campagne::VEHICULES.size(), Campagne::ORDRE_VEHICULES.size());
  for (const auto& t : Campagne::ORDRE_VEHICULES) {
    EXPECT_TRUE(Unite::TYPES.count(t)) << t;
    EXPECT_TRUE(Campagne::categorie(Campagne::VEHICULES.at(t).categorie)) << t;
  }
  // Start, reserve and buildable lists are all checked because other code looks a unit's category
  // up with VEHICULES.at, which throws for a type the table lacks.
  for (const auto& f : Factions::ORDRE)
    for (const auto* liste : {&Factions::d(f).depart, &Factions::d(f).reserve, &Factions::d(f).unites})
      for (const auto& t : *liste) EXPECT_TRUE(Campagne::VEHICULES.count(t)) << f << " " << t;
}

TEST_F(Tables, TextesFrancais) {
  // Under a minute a fraction counts as a whole second, so 0.2 shows 1 s and 59.5 shows 60 s
  // without carrying into minutes. From a minute on the fraction is dropped: 90.7 gives 1 min 30
  // s. Minutes do not roll over into hours, and negative durations show as zero.
  EXPECT_EQ(Campagne::duree_txt(90.7), "1 min 30 s");
  EXPECT_EQ(Campagne::duree_txt(360), "6 min 00 s");
  EXPECT_EQ(Campagne::duree_txt(7200), "120 min 00 s");
  EXPECT_EQ(Campagne::duree_txt(0.2), "1 s");
  EXPECT_EQ(Campagne::duree_txt(0), "0 s");
  EXPECT_EQ(Campagne::duree_txt(-3), "0 s");
  EXPECT_EQ(Campagne::duree_txt(59.5), "60 s");
  // Small values keep one decimal with a French comma, and a decimal that rounds to zero
  // disappears: 2.04 becomes 2. At 12.5 the decimal is gone altogether and the half goes away from
  // zero, symmetrically for negatives.
  EXPECT_EQ(Campagne::nombre(1.7), "1,7");
  EXPECT_EQ(Campagne::nombre(2.04), "2");
  EXPECT_EQ(Campagne::nombre(12.5), "13");
  EXPECT_EQ(Campagne::nombre(-12.5), "-13");
  EXPECT_EQ(Campagne::nombre(-1.5), "-1,5");
  // Coûts et chiffres arrondis : la moitié s'éloigne de zéro (printf arrondirait 0,25 à 0,2).
  EXPECT_EQ(Campagne::cout_txt({{"kervo", 40.9}, {"composants", 10}}), "41 kervo, 10 composants");
  EXPECT_EQ(Campagne::cout_txt({{"kervo", 2.5}, {"carburant", 0.5}}), "3 kervo, 1 carburant");
  EXPECT_EQ(Campagne::nombre(0.25), "0,3");
  EXPECT_EQ(Campagne::nombre(-0.25), "-0,3");
  EXPECT_EQ(Campagne::nombre(2.25), "2,3");
  EXPECT_EQ(Campagne::cout_txt({}), "");
  // Amounts that round to zero are left out, so 0.4 minerai vanishes while 2.5 petrole becomes 3.
  // A key without a French label, such as xyz, is printed as it is. When nothing survives, the
  // text is "rien".
  EXPECT_EQ(Campagne::detail_txt({{"minerai", 0.4}, {"petrole", 2.5}, {"xyz", 3}}), "3 pétrole, 3 xyz");
  EXPECT_EQ(Campagne::detail_txt({{"minerai", 0.4}}), "rien");
  EXPECT_EQ(Campagne::de("minerai"), "de minerai");
  // The elision follows the displayed word, whose first letter is accented, although the key
  // itself is written without an accent.
  EXPECT_EQ(Campagne::de("energie"), "d'énergie");
  EXPECT_EQ(Campagne::de("explosifs"), "d'explosifs");
  Campagne c;
  c.ressources["kervo"] = 20;
  c.ressources["composants"] = 5;
  c.ressources["terres_rares"] = 0;
  // Each shortfall is the price minus the stock: 40 - 20 = 20 kervo and 10 - 5 = 5 composants.
  EXPECT_EQ(c.manque_txt({{"kervo", 40}, {"composants", 10}}), "il manque 20 kervo, 5 composants");
  EXPECT_EQ(c.manque_txt({{"kervo", 20.0005}}), "");
  // A shortfall of half a unit is shown as 1, so the player does not read that 0 is missing.
  EXPECT_EQ(c.manque_txt({{"terres_rares", 0.5}}), "il manque 1 terres rares");
}

using BaseNeuve = BaseEssai;

TEST_F(BaseNeuve, ChaqueFaction) {
  struct Cas {
    const char* faction;
    std::map<std::string, int> places;
    double xp_infanterie;
  };
  // Expected grid places per category with the buildings at their starting levels, then the xp
  // given to starting infantry. The 60 for vargen is exactly the threshold of level 2, so its
  // infantry starts as Confirmé.
  const Cas cas[] = {
      {"zarakh", {{"legeres", 4}, {"infanterie", 6}, {"lourdes", 3}, {"appui", 4}, {"aeriens", 0}}, 0},
      {"arvel", {{"legeres", 3}, {"infanterie", 4}, {"lourdes", 4}, {"appui", 4}, {"aeriens", 2}}, 0},
      {"vargen", {{"legeres", 4}, {"infanterie", 5}, {"lourdes", 4}, {"appui", 4}, {"aeriens", 2}}, 60},
      {"shenlan", {{"legeres", 3}, {"infanterie", 4}, {"lourdes", 5}, {"appui", 4}, {"aeriens", 2}}, 0},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.faction);
    // The capture has to exist before the base is created, since the creation line checked at the
    // end of the loop body is logged during that call.
    moteur::CaptureJournal capture;
    auto c = base_neuve(k.faction);
    const Faction& f = Factions::d(k.faction);
    EXPECT_EQ(c->faction, k.faction);
    // Factions::joueur is shared by the whole program, not stored per campaign. Creating a base
    // must therefore overwrite the value left by the previous round of the loop.
    EXPECT_EQ(Factions::joueur, k.faction);
    EXPECT_FALSE(c->faction_a_choisir);
    EXPECT_EQ(c->ressources, Campagne::STOCKS_DEPART);
    EXPECT_DOUBLE_EQ(c->hommes, 40.0);
    for (const auto& b : Campagne::ORDRE_BATIMENTS)
      EXPECT_EQ(c->niveau(b), b == "entrainement" || b == "recherche" ? 0 : 1) << b;
    // Sites live in the same map as buildings. The at() call also requires their keys to be
    // present at level 0, not merely absent.
    for (const auto& s : Campagne::SITES) EXPECT_EQ(c->batiments.at(s.id), 0);
    for (const auto& [cat, n] : k.places) {
      EXPECT_EQ(c->places_max(cat), n) << cat;
      // The grid has one slot per place from the start, occupied or not, so its length must equal
      // places_max even for a category with no unit.
      EXPECT_EQ(static_cast<int>(c->grille.at(cat).size()), n) << cat;
      EXPECT_TRUE(c->perdus.at(cat).empty());
    }
    // Toutes les unités de départ et de réserve, dans l'ordre ; celles qui ont une place sont dans la grille.
    ASSERT_EQ(c->unites.size(), f.depart.size() + f.reserve.size());
    // A small model of the placement: it starts with every place free and takes one for each
    // starting unit in list order. A unit must be in the grid exactly when its category still had
    // a place, so a zarakh aerial unit, with 0 places, would stay out.
    std::map<std::string, int> libres = k.places;
    for (std::size_t i = 0; i < f.depart.size(); ++i) {
      const FicheUnite& u = c->unites[i];
      EXPECT_EQ(u.type, f.depart[i]);
      // Ids follow the list and begin at 1, which leaves 0 free to mark an empty grid slot.
      EXPECT_EQ(u.id, static_cast<int>(i) + 1);
      EXPECT_EQ(u.etat, "pret");
      const std::string cat = Campagne::VEHICULES.at(u.type).categorie;
      EXPECT_EQ(c->dans_grille(u.id), libres[cat] > 0) << u.type;
      if (libres[cat] > 0) --libres[cat];
      EXPECT_DOUBLE_EQ(u.xp, Factions::est_infanterie(u.type) ? k.xp_infanterie : 0.0) << u.type;
    }
    // Reserve units come right after the starting ones in unites, and stay out of the grid even if
    // their category has places left.
    for (std::size_t i = 0; i < f.reserve.size(); ++i)
      EXPECT_FALSE(c->dans_grille(c->unites[f.depart.size() + i].id));
    EXPECT_EQ(c->prochain_id, static_cast<int>(c->unites.size()) + 1);
    // Cinq moissonneuses sur leurs champs.
    ASSERT_EQ(c->moissonneuses.size(), 5u);
    // The order matters: harvesters are numbered in creation order, so index 1 is the second
    // rocaille on filon_2 and is named "Rocaille 2". nappe_2 really does come before nappe_1.
    const char* champs[] = {"filon_1", "filon_2", "nappe_2", "nappe_1", "champ_1"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(c->moissonneuses[i].champ, champs[i]);
      EXPECT_EQ(c->moissonneuses[i].etat, "aller");
    }
    EXPECT_EQ(c->nom_moiss(c->moissonneuses[1]), "Rocaille 2");
    EXPECT_EQ(c->prochain_moiss, 6);
    EXPECT_EQ(c->journal, std::vector<std::string>{"Base arrière créée : " + Factions::nom(k.faction)});
    // The same event goes to two places: the game journal stores the bare sentence, the engine log
    // adds its prefix.
    EXPECT_TRUE(capture.contient("[kervo] base arrière : Base arrière créée : " + Factions::nom(k.faction)));
    EXPECT_EQ(c->lingots_test, 500);
    EXPECT_DOUBLE_EQ(c->vitesse, 2.0);
    EXPECT_DOUBLE_EQ(c->reputation, 100.0);
    EXPECT_TRUE(moteur::Fichiers::existe(chemin()));
  }
}

using Sauvegarde = BaseEssai;

TEST_F(Sauvegarde, TrenteClesTrieesEtRelectureALIdentique) {
  auto c = base_neuve("vargen");
  // Une base qui a vécu : files, recherche, prospection, unités abandonnées, expédition close.
  for (int i = 0; i < 40; ++i) c->avancer(1.0);
  // Each order leaves a pending entry in a different queue, so the saved file contains filled
  // lists instead of the empty ones of a new base.
  ASSERT_TRUE(c->construire("fonderie"));
  ASSERT_TRUE(c->produire("furet"));
  ASSERT_TRUE(c->produire_moiss("glaneuse"));
  // A new base has recherche at level 0. It is raised by hand so that the research order can be
  // accepted without waiting for a construction.
  c->batiments["recherche"] = 1;
  ASSERT_TRUE(c->rechercher("blindage"));
  ASSERT_EQ(c->prospecter(), "");
  c->perdus["lourdes"] = {123.25};
  c->unites[0].etat = "abandonnee";
  // Negative and fractional coordinates exercise number writing, and the deadline lies 500 s after
  // the test clock's reference.
  c->unites[0].abandon = Abandon{12.5, -40.25, 0.3, UNIX_ESSAI + 500, "theatre_1"};
  c->dernier_bilan.resultat = "retrait";
  c->dernier_bilan.pertes = 1;
  c->dernier_bilan.unites.push_back({7, "Furet n°7", "furet", "rentrée", 10.5, 30.5, 1, 1});
  c->basculer_usine("chimie");
  // Steps of 0.37 s leave stocks and timers with long fractional parts. Values that round nicely
  // would hide a loss of precision between writing and reading.
  for (int i = 0; i < 7; ++i) c->avancer(0.37);
  ASSERT_TRUE(c->sauvegarder());
  const std::string premier = texte_fichier();

  const Json s = moteur::json_lire(premier);
  ASSERT_TRUE(s.is_object());
  // A field added to or removed from the snapshot changes this count, a reminder to handle it in
  // loading and in the version as well.
  EXPECT_EQ(s.size(), 30u);
  EXPECT_EQ(s["version"], 3);
  // Integers and reals must keep their JSON kind: hommes starts at a whole 40.0 yet must be
  // written as a real, otherwise the second writing could differ from the first.
  EXPECT_TRUE(s["prochain_id"].is_number_integer());
  EXPECT_TRUE(s["hommes"].is_number_float());
  // Keys are sorted and indented with a tab, so arretees opens the file. The stable order is what
  // makes comparing whole files as text meaningful.
  EXPECT_EQ(premier.substr(0, 15), "{\n\t\"arretees\": ");

  // Write, load, write again: a field that loading forgets, rounds or reorders makes the two texts
  // differ. The test clock has not moved in between, so no catch-up for absence alters the second
  // one.
  Campagne d;
  d.pret = true;
  ASSERT_TRUE(d.charger());
  EXPECT_FALSE(d.migree);
  ASSERT_TRUE(d.sauvegarder());
  EXPECT_EQ(texte_fichier(), premier);
}

TEST_F(Sauvegarde, EnLigneLaSauvegardePasseAuReseau) {
  // Stands in for the network node and keeps a count and the last snapshot, so the test sees each
  // handover without any connection.
  struct ReseauTemoin : Reseau {
    int recus = 0;
    Json dernier;
    void base_modifiee(const Json& s) override {
      ++recus;
      dernier = s;
    }
  };
  moteur::Arbre arbre;
  // Both nodes hang from the root of the same tree, which is how the campaign reaches its Reseau;
  // no pointer is passed between them.
  auto* r = arbre.racine().creer<ReseauTemoin>();
  auto* c = arbre.racine().creer<Campagne>();
  c->pret = true;
  c->nouvelle_base("arvel");
  EXPECT_EQ(r->recus, 0);  // hors ligne : rien n'est remis
  r->mode = "en_ligne";
  ASSERT_TRUE(c->sauvegarder());
  EXPECT_EQ(r->recus, 1);
  // Going through the same sorted writer proves that the network and the disk receive the same
  // content, not two snapshots taken separately.
  EXPECT_EQ(moteur::json_ecrire_trie(r->dernier), texte_fichier());
}

// L'instantané part vers l'envoi avant l'écriture locale : un dossier qui refuse l'écriture ne le retient
// pas. Le Reseau d'un autre arbre n'en reçoit rien.
TEST_F(Sauvegarde, EcritureLocaleRefuseeLInstantaneAttendQuandMemeLEnvoi) {
  struct Cas {
    const char* nom;
    // Rend le dossier de l'utilisateur où la sauvegarde échoue.
    std::string (*preparer)(const std::string& dossier);
    bool echoue_meme_administrateur;  // le super-utilisateur écrit dans un dossier en lecture seule
  };
  const Cas cas[] = {
      {"dossier en lecture seule",
       [](const std::string& d) {
         const std::string ro = d + "/lecture_seule";
         std::filesystem::create_directories(ro);
         // The directory is created first and loses its write permission afterwards; it can still
         // be read and entered.
         std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         return ro;
       },
       false},
      {"dossier qui est un fichier ordinaire",
       [](const std::string& d) {
         const std::string f = d + "/pas_un_dossier";
         // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile
         // in a function returning a string.
         EXPECT_TRUE(moteur::Fichiers::ecrire(f, "x"));
         return f;
       },
       true},
      {"sauvegarde prise par un dossier plein",
       [](const std::string& d) {
         const std::string p = d + "/pris";
         // A non-empty directory occupies the save's own name. The parent directory accepts
         // writes, but no file can be put in place under that name, so the failure comes at the
         // last step.
         std::filesystem::create_directories(p + "/base_arriere.json/dedans");
         return p;
       },
       true},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    // Two separate trees, both online, so that an empty queue in the second one can only come from
    // the tree boundary and not from its mode.
    moteur::Arbre arbre, autre;
    auto* r = arbre.racine().creer<Reseau>();
    auto* r_autre = autre.racine().creer<Reseau>();
    r->mode = r_autre->mode = "en_ligne";
    auto* c = arbre.racine().creer<Campagne>();
    c->pret = true;
    c->nouvelle_base("arvel");
    // A recognisable value set after the creation: finding 321 in the queue proves that it holds
    // the snapshot of the refused save and not an earlier one.
    c->ressources["kervo"] = 321.0;
    const std::string refuse = k.preparer(dossier);
    // The user directory is a global setting. It is redirected after the base exists and must be
    // put back before the next case prepares its own path.
    moteur::Fichiers::regler_dossier_utilisateur(refuse);
    moteur::CaptureJournal capture;
    const bool ecrite = c->sauvegarder();
    // Permission bits do not stop the super-user, so under that account the read-only case may
    // succeed and its failure checks are skipped. The queue checks further down hold either way.
    if (k.echoue_meme_administrateur || ::geteuid() != 0) {
      EXPECT_FALSE(ecrite);
      EXPECT_TRUE(capture.contient("[kervo] sauvegarde impossible"));
      // Existence alone is not enough: in the last case the path does exist, but as a directory.
      EXPECT_FALSE(moteur::Fichiers::existe(c->chemin_fichier()) &&
                   std::filesystem::is_regular_file(c->chemin_fichier()));
    }
    // Fatal on purpose, since the next lines dereference the pending snapshot.
    ASSERT_NE(r->file.en_attente(), nullptr);
    EXPECT_EQ(moteur::json_ecrire_trie(*r->file.en_attente()), moteur::json_ecrire_trie(c->donnees()));
    EXPECT_DOUBLE_EQ((*r->file.en_attente())["ressources"]["kervo"].get<double>(), 321.0);
    EXPECT_TRUE(r_autre->file.file_vide());
    moteur::Fichiers::regler_dossier_utilisateur(dossier);
    // Gives the owner full rights again without touching the other bits, so the read-only
    // directory does not hinder later cleaning.
    std::filesystem::permissions(refuse, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }
}

TEST_F(Sauvegarde, DossierImpossibleAEcrire) {
  auto c = base_neuve();
  const double kervo = c->ressources["kervo"];
  // Le dossier de l'utilisateur est un fichier ordinaire : rien ne peut s'y écrire.
  const std::string faux = dossier + "/pas_un_dossier";
  ASSERT_TRUE(moteur::Fichiers::ecrire(faux, "x"));
  moteur::Fichiers::regler_dossier_utilisateur(faux);
  moteur::CaptureJournal capture;
  EXPECT_FALSE(c->sauvegarder());
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde impossible : " + c->chemin_fichier()));
  // A failed save must leave the base in memory as it was; play goes on and a later attempt can
  // still write it.
  EXPECT_DOUBLE_EQ(c->ressources["kervo"], kervo);
  // La sauvegarde automatique réessaie toutes les 10 s (pas à chaque image), sans répéter l'avertissement.
  capture.vider();
  // 120 steps of 0.1 s make 12 s, enough for one attempt near 10 s. It fails silently because the
  // explicit save above has already given the warning.
  for (int i = 0; i < 120; ++i) c->mise_a_jour(0.1);  // un essai vers 10 s
  EXPECT_FALSE(capture.contient("sauvegarde impossible"));
  // Le dossier revenu : rien avant l'essai suivant (vers 20 s), puis la sauvegarde réussit et le dit.
  moteur::Fichiers::regler_dossier_utilisateur(dossier);
  // The file from the base's creation is removed, so finding one later proves a new write.
  std::filesystem::remove(chemin());
  // 12 s + 7.5 s = 19.5 s, just short of the next attempt. The ten steps that follow reach 20.5 s
  // and cross it.
  for (int i = 0; i < 75; ++i) c->mise_a_jour(0.1);
  EXPECT_FALSE(moteur::Fichiers::existe(chemin()));
  for (int i = 0; i < 10; ++i) c->mise_a_jour(0.1);
  EXPECT_TRUE(moteur::Fichiers::existe(chemin()));
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde de nouveau possible"));
  // Un nouvel échec, après une réussite, est de nouveau signalé.
  moteur::Fichiers::regler_dossier_utilisateur(faux);
  // Cleared so that the warning found below can only come from this new failure.
  capture.vider();
  EXPECT_FALSE(c->sauvegarder());
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde impossible"));
  moteur::Fichiers::regler_dossier_utilisateur(dossier);
}

TEST_F(Sauvegarde, JamaisEcriteSurPlace) {
  auto c = base_neuve();
  ASSERT_TRUE(c->sauvegarder());
  const std::string ancien = texte_fichier();
  // Un second nom sur le même fichier : une écriture sur place le changerait aussi.
  const std::string lien = chemin("copie_liee.json");
  // A hard link shares the file's content, not just its name. Replacing the file by renaming
  // another over it leaves the link on the old content; writing into it would change both.
  std::filesystem::create_hard_link(chemin(), lien);
  c->ressources["kervo"] = 123.0;
  ASSERT_TRUE(c->sauvegarder());
  EXPECT_NE(texte_fichier(), ancien);
  EXPECT_EQ(moteur::Fichiers::lire(lien).value_or(""), ancien);
  // Une sauvegarde tronquée en plein fichier (écriture interrompue) est refusée et gardée à part ;
  // la sauvegarde précédente, elle, reste entière et se recharge.
  const std::string neuf = texte_fichier();
  // Half of the text leaves the opening brace unclosed, so parsing fails as it would after an
  // interrupted write.
  ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), neuf.substr(0, neuf.size() / 2)));
  Campagne d;
  moteur::CaptureJournal capture;
  EXPECT_FALSE(d.charger());
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde illisible, nouvelle base"));
  EXPECT_EQ(fichiers_commencant("base_arriere.json.illisible-").size(), 1u);
  // The usual name is free again because the refusal moved the truncated file aside. The older
  // content takes its place, hence the starting 1500 kervo and not 123.
  ASSERT_TRUE(moteur::Fichiers::renommer(lien, chemin()));
  ASSERT_TRUE(d.charger());
  EXPECT_DOUBLE_EQ(d.ressources["kervo"], 1500.0);
}

using Chargement = BaseEssai;

TEST_F(Chargement, MigrationDepuisLaVersion1) {
  ecrire_instantane(ancien_instantane(1));
  Campagne c;
  ASSERT_TRUE(c.charger());
  EXPECT_TRUE(c.migree);
  // Conversion raises stocks to the starting amounts of a new base, so an old save does not begin
  // poorer than a fresh one.
  EXPECT_DOUBLE_EQ(c.ressources["kervo"], 1500.0);
  EXPECT_DOUBLE_EQ(c.ressources["rations"], 600.0);
  EXPECT_DOUBLE_EQ(c.ressources["munitions"], 600.0);
  EXPECT_DOUBLE_EQ(c.ressources["terres_rares"], 40.0);
  EXPECT_DOUBLE_EQ(c.ressources["minerai"], 500.0);
  EXPECT_EQ(c.niveau("intendance"), 2);
  EXPECT_EQ(c.niveau("ferme"), 2);
  EXPECT_EQ(c.niveau("mine"), 1);
  EXPECT_EQ(c.niveau("entrepot"), 1);
  EXPECT_EQ(c.niveau("recherche"), 0);
  EXPECT_EQ(c.moissonneuses.size(), 5u);
  EXPECT_EQ(c.unites.size(), 2u);
  // The grid is rebuilt from the units and padded with zeros up to the faction's number of places:
  // 4 for lourdes and 3 for legeres.
  EXPECT_EQ(c.grille["lourdes"], (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(c.grille["legeres"], (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(c.lingots_test, 321);
  EXPECT_EQ(c.technologies, std::vector<std::string>{"blindage"});
  // Old lines come first, then one line for each of the two conversions this save goes through.
  EXPECT_EQ(c.journal,
            (std::vector<std::string>{"ancienne ligne",
                                      "Ancienne sauvegarde convertie : base arrière en carte, 5 moissonneuses de "
                                      "départ, stocks relevés au nouveau départ",
                                      "Ancienne sauvegarde (version 1) convertie à l'économie à 5 matières"}));
  ASSERT_TRUE(c.sauvegarder());
  const Json s = moteur::json_lire(texte_fichier());
  EXPECT_EQ(s["version"], 3);
  EXPECT_FALSE(s["ressources"].contains("materiaux"));
  // Saving after a conversion writes the current format, so the next load has nothing left to
  // convert.
  EXPECT_EQ(s["ressources"].size(), 11u);
}

TEST_F(Chargement, SansVersionEtVersion2) {
  {
    // Without a usable version number the save is treated as version 0 and takes the same path as
    // version 1.
    ecrire_instantane(ancien_instantane(nullptr));
    Campagne c;
    ASSERT_TRUE(c.charger());
    EXPECT_TRUE(c.migree);
    EXPECT_EQ(c.journal.back(), "Ancienne sauvegarde (version 0) convertie à l'économie à 5 matières");
    EXPECT_EQ(c.niveau("intendance"), 2);
  }
  {
    // Version 2 : déjà les nouvelles ressources, pas encore de carte ni de moissonneuses.
    Json s = ancien_instantane(2);
    // A partial set chosen to show each outcome: kervo 1800 is above the starting amount and is
    // kept, minerai 12 is raised to 500, and the absent terres_rares receives 40.
    s["ressources"] = {{"kervo", 1800.0}, {"minerai", 12.0}, {"rations", 50.0}};
    s["batiments"] = {{"fonderie", 2}, {"intendance", 0}, {"entrepot", 1}};
    ecrire_instantane(s);
    Campagne c;
    ASSERT_TRUE(c.charger());
    EXPECT_TRUE(c.migree);
    EXPECT_DOUBLE_EQ(c.ressources["kervo"], 1800.0);
    EXPECT_DOUBLE_EQ(c.ressources["minerai"], 500.0);
    EXPECT_DOUBLE_EQ(c.ressources["terres_rares"], 40.0);
    EXPECT_EQ(c.niveau("fonderie"), 2);
    EXPECT_EQ(c.niveau("mine"), 0);  // version 2 : un bâtiment absent est à 0
    EXPECT_EQ(c.moissonneuses.size(), 5u);
    EXPECT_EQ(c.journal.back(),
              "Ancienne sauvegarde convertie : base arrière en carte, 5 moissonneuses de départ, stocks relevés au "
              "nouveau départ");
    // The single old line plus the map conversion: the resource conversion, already done in
    // version 2, must not add its own line.
    EXPECT_EQ(c.journal.size(), 2u);
  }
}

TEST_F(Chargement, RefusGardesAPart) {
  struct Cas {
    std::string texte;
    const char* avertissement;
    const char* suffixe;
  };
  // Variants of a valid snapshot, each with a single defect: a later version, a missing section,
  // or a section of the wrong kind. Such defects refuse the whole save, whereas a bad entry inside
  // a valid list is handled alone.
  Json v4 = ancien_instantane(4);
  Json sans_perdus = ancien_instantane(3);
  sans_perdus.erase("perdus");
  Json unites_pas_liste = ancien_instantane(3);
  unites_pas_liste["unites"] = "rien";
  Json sans_ressources = ancien_instantane(3);
  sans_ressources.erase("ressources");
  const Cas cas[] = {
      {moteur::json_ecrire_trie(v4), "[kervo] sauvegarde d'une version plus récente (4), nouvelle base",
       "base_arriere.json.version-4-"},
      {"pas du json {", "[kervo] sauvegarde illisible, nouvelle base", "base_arriere.json.illisible-"},
      {"[1, 2]", "[kervo] sauvegarde illisible, nouvelle base", "base_arriere.json.illisible-"},
      {moteur::json_ecrire_trie(sans_perdus), "[kervo] sauvegarde illisible, nouvelle base",
       "base_arriere.json.illisible-"},
      {moteur::json_ecrire_trie(unites_pas_liste), "[kervo] sauvegarde illisible, nouvelle base",
       "base_arriere.json.illisible-"},
      {moteur::json_ecrire_trie(sans_ressources), "[kervo] sauvegarde illisible, nouvelle base",
       "base_arriere.json.illisible-"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.texte.substr(0, 40));
    // The directory is emptied for each case so that the count of set-aside files concerns this
    // case alone.
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), k.texte));
    moteur::CaptureJournal capture;
    Campagne c;
    c.demarrer_hors_ligne();
    EXPECT_TRUE(capture.contient(k.avertissement));
    EXPECT_TRUE(capture.contient("ancien fichier gardé sous"));
    EXPECT_TRUE(c.faction_a_choisir);
    // The fallback base already carries the default faction in its journal while the player's
    // choice is still open.
    EXPECT_EQ(c.journal, std::vector<std::string>{"Base arrière créée : Ligue d'Arvel"});
    // Le fichier refusé est intact à côté ; la nouvelle base a pris le nom habituel.
    const auto gardes = fichiers_commencant(k.suffixe);
    ASSERT_EQ(gardes.size(), 1u);
    // The refused text is kept byte for byte, so the player's data can still be recovered.
    EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or(""), k.texte);
    EXPECT_TRUE(moteur::json_lire(texte_fichier()).is_object());
  }
}

TEST_F(Chargement, InstantaneDuServeurRefuseSansFichier) {
  Campagne c;
  moteur::CaptureJournal capture;
  // The snapshot comes from memory, so there is no file to set aside and no message may mention
  // one. The refusal itself is still logged.
  EXPECT_FALSE(c.charger_depuis_serveur(ancien_instantane(4), 0));
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde d'une version plus récente (4), nouvelle base"));
  EXPECT_FALSE(capture.contient("gardé"));
  // With no snapshot for the account, a new base is created and stored under a name built from the
  // account identifier, apart from the offline save.
  c.demarrer_en_ligne(nullptr, 0, "abc");
  EXPECT_EQ(c.fichier, "compte_abc.json");
  EXPECT_TRUE(c.faction_a_choisir);
  EXPECT_TRUE(moteur::Fichiers::existe(chemin("compte_abc.json")));
  const Json s = moteur::json_lire(texte_fichier("compte_abc.json"));
  Campagne d;
  // Restarting from that saved snapshot counts as an existing base: the faction is not asked again
  // and, with an absence of 0, no return line joins the journal.
  d.demarrer_en_ligne(&s, 0, "abc");
  EXPECT_FALSE(d.faction_a_choisir);
  EXPECT_EQ(d.journal, c.journal);
}

// Premier lancement : la base neuve attend le choix de la faction ; le journal ne l'annonce qu'une fois,
// avec la faction choisie.
TEST_F(Chargement, PremierLancementAnnonceLaBaseUneFoisAvecLaFactionChoisie) {
  moteur::CaptureJournal capture;
  Campagne c;
  c.demarrer_hors_ligne();
  ASSERT_TRUE(c.faction_a_choisir);
  // The log stays silent while the choice is open, although the journal in memory already has its
  // creation line for the default faction.
  EXPECT_FALSE(capture.contient("Base arrière créée"));
  c.choisir_faction("vargen");
  EXPECT_FALSE(c.faction_a_choisir);
  const std::string ligne = "Base arrière créée : " + Factions::nom("vargen");
  const std::string& t = capture.texte();
  // A second search starting just after the first match must find nothing, which proves a single
  // announcement.
  const auto premiere = t.find("Base arrière créée");
  ASSERT_NE(premiere, std::string::npos);
  EXPECT_EQ(t.find("Base arrière créée", premiere + 1), std::string::npos) << t;
  EXPECT_TRUE(capture.contient("[kervo] base arrière : " + ligne));
  // Choosing replaces the provisional line instead of adding a second one.
  EXPECT_EQ(c.journal, std::vector<std::string>{ligne});
}

TEST_F(Chargement, ValeursBorneesEtEntreesInconnues) {
  auto c = base_neuve();
  // Starting from a valid snapshot means that each odd value below is the sole reason for the
  // matching correction.
  Json s = c->donnees();
  s["vitesse"] = 5;
  s["batiments"]["fonderie"] = 7;
  s["batiments"]["tour"] = 2;
  s["ressources"]["kervo"] = 99999.0;
  s["ressources"]["minerai"] = -4.0;
  s["reputation"] = 250;
  s["niveau_base_dep"] = 9;
  s["faction"] = "inconnue";
  s["champs"]["filon_1"] = 5000.0;
  s["arretees"] = {"fonderie", "caserne"};
  // Three kinds of entry: an unknown building, a known one without its level, and a number where
  // an object is expected. Just the second survives.
  s["chantier"] = Json::array({{{"batiment", "tour"}, {"niveau", 1}, {"t", 3.0}, {"total", 5.0}},
                               {{"batiment", "mine"}, {"t", 3.0}, {"total", 40.0}}, 7});
  s["production"] = Json::array({{{"genre", "vehicule"}, {"type", "licorne"}, {"t", 1.0}, {"total", 1.0}},
                                 {{"genre", "moissonneuse"}, {"type", "rocaille"}, {"t", 1.0}, {"total", 25.0}}});
  s["recherche"] = {{"id", "magie"}, {"t", 1.0}, {"total", 2.0}};
  s["decouverts"] = {"site_9", "site_1"};
  s["unites"].push_back({{"id", 90}, {"type", "licorne"}, {"xp", 1.0}, {"etat", "pret"}});
  s["unites"].push_back({{"id", 91},
                         {"type", "furet"},
                         {"xp", 1.0},
                         {"etat", "abandonnee"},
                         {"abandon", {{"x", 9000.0}, {"z", 0.0}, {"pv", 1.0}, {"jusqu", UNIX_ESSAI + 60}}}});
  // An ordinary unit placed after the two odd ones shows that they do not stop the reading of the
  // list.
  s["unites"].push_back({{"id", 92}, {"type", "furet"}, {"xp", 1.5}, {"etat", "pret"}});
  moteur::CaptureJournal capture;
  Campagne d;
  // Out-of-range values are corrected, not refused: loading still succeeds.
  ASSERT_TRUE(d.charger_depuis_serveur(s, 0));
  EXPECT_DOUBLE_EQ(d.vitesse, 2.0);
  EXPECT_EQ(d.niveau("fonderie"), 3);
  EXPECT_FALSE(d.batiments.count("tour"));
  // The bound is the storage ceiling at entrepot level 1, so a stock cannot be loaded above what
  // the base can hold.
  EXPECT_DOUBLE_EQ(d.ressources["kervo"], 2000.0);
  EXPECT_DOUBLE_EQ(d.ressources["minerai"], 0.0);
  EXPECT_DOUBLE_EQ(d.reputation, 100.0);
  EXPECT_EQ(d.niveau_base_dep, 3);
  EXPECT_EQ(d.faction, "arvel");
  EXPECT_DOUBLE_EQ(d.champ_stock("filon_1"), 900.0);
  EXPECT_EQ(d.arretees, std::vector<std::string>{"fonderie"});
  ASSERT_EQ(d.chantier.size(), 1u);
  // The mine is at level 1 in a new base, so the missing level becomes 2.
  EXPECT_EQ(d.chantier[0].niveau, 2);  // ordre sans niveau : le niveau suivant de la mine
  ASSERT_EQ(d.production.size(), 1u);
  EXPECT_EQ(d.production[0].type, "rocaille");
  EXPECT_FALSE(d.recherche);
  EXPECT_EQ(d.decouverts, std::vector<std::string>{"site_1"});
  // Aucune fiche n'est retirée : le type inconnu reste hors du jeu mais se resauve tel quel, l'unité
  // hors de la carte est ramenée au bord.
  EXPECT_EQ(d.unite(90), nullptr);
  ASSERT_NE(d.unite(91), nullptr);
  // 9000 is brought back to the edge at 750, so the abandoned unit can still be reached on the
  // map.
  EXPECT_DOUBLE_EQ(d.unite(91)->abandon->x, 750.0);
  ASSERT_NE(d.unite(92), nullptr);
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde : unité 90 de type inconnu « licorne » gardée hors du jeu"));
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde : unité 91 à une position hors de la carte, ramenée au bord"));
  // The next id must exceed the largest one in the save, 92 here, or a new unit would share its id
  // with a loaded one.
  EXPECT_GE(d.prochain_id, 93);
  const Json resauve = d.donnees();
  // Three units were appended, so the third from the end is number 90. It must reappear once and
  // unchanged, which keeps a type this program does not know from being lost on saving.
  EXPECT_EQ(std::count(resauve["unites"].begin(), resauve["unites"].end(), s["unites"][s["unites"].size() - 3]),
            1);

  // The other end of the range: 5 came down to 2 above, and 0.5 goes up to 1.
  s["vitesse"] = 0.5;
  Campagne e;
  ASSERT_TRUE(e.charger_depuis_serveur(s, 0));
  EXPECT_DOUBLE_EQ(e.vitesse, 1.0);
}

TEST_F(Chargement, RattrapageDeLAbsence) {
  auto c = base_neuve();
  ASSERT_TRUE(c->sauvegarder());
  const Json s = moteur::json_lire(texte_fichier());
  {
    // An absence of 4 s is too short to count: no time is applied and no line is written.
    moteur::CaptureJournal capture;
    Campagne d;
    ASSERT_TRUE(d.charger_depuis_serveur(s, 4.0));
    EXPECT_DOUBLE_EQ(d.temps_base, 0.0);
    EXPECT_FALSE(capture.contient("Retour après"));
  }
  // Deux heures d'absence : 3600 s appliquées en pas de 5 s, comme 720 appels à la main.
  Campagne d, temoin;
  // The absence is 7200 s but 3600 s are applied, 720 steps of 5 s. The journal still gives the
  // full two hours.
  ASSERT_TRUE(d.charger_depuis_serveur(s, 7200.0));
  ASSERT_TRUE(temoin.charger_depuis_serveur(s, 0.0));
  for (int i = 0; i < 720; ++i) temoin.avancer(5.0);
  EXPECT_DOUBLE_EQ(d.temps_base, 3600.0);
  EXPECT_EQ(d.journal.back(), "Retour après 120 min 00 s d'absence : la base a continué de produire");
  // The journal is removed from both sides because the return line exists in one of them.
  // Everything else must match exactly, which would fail with another step length.
  Json a = d.donnees(), b = temoin.donnees();
  a.erase("journal");
  b.erase("journal");
  EXPECT_EQ(moteur::json_ecrire_trie(a), moteur::json_ecrire_trie(b));

  // Depuis le fichier : l'absence est l'écart à l'horodatage ; la vitesse de la base ne compte pas.
  moteur::Horloges::avancer(30.0);
  Campagne f;
  ASSERT_TRUE(f.charger());
  EXPECT_NEAR(f.temps_base, 30.0, 1e-6);
  EXPECT_EQ(f.journal.back(), "Retour après 30 s d'absence : la base a continué de produire");
}

using MiseAJour = BaseEssai;

TEST_F(MiseAJour, TempsReelPauseSignalEtFermeture) {
  moteur::Arbre arbre;
  auto* c = arbre.racine().creer<Campagne>();
  int signaux = 0;
  c->change.connecter(c, [&] { ++signaux; });
  arbre.executer_images(10, 0.1);
  EXPECT_DOUBLE_EQ(c->temps_base, 0.0);  // pas prête : rien ne bouge
  c->demarrer_hors_ligne();
  EXPECT_TRUE(c->faction_a_choisir);
  // Starting the base may itself emit the signal, so the count begins again here.
  signaux = 0;
  // Le combat accéléré (×2) et la pause ne changent rien au temps de la base.
  arbre.regler_echelle_temps(2.0);
  arbre.regler_pause(true);
  arbre.executer_images(10, 0.1);
  EXPECT_NEAR(c->temps_base, 10 * 0.1 * 2.0, 1e-9);  // vitesse ×2 de la base
  // The steps are 0.1 s, so 0.25 s is first passed at 0.3 s, then at 0.6 and 0.9: three signals in
  // one second, not four. The count follows real time, not the doubled base time.
  EXPECT_EQ(signaux, 3);                                 // toutes les 0,25 s passées
  // An accel of 0 freezes base time although frames keep running, so the total stays at 2 s.
  c->accel = 0.0;
  arbre.executer_images(10, 0.1);
  EXPECT_NEAR(c->temps_base, 2.0, 1e-9);

  // A value different from the saved one shows that the notification itself triggers a write, with
  // no wait for the automatic save. 43 then does the same for the pause.
  c->ressources["kervo"] = 42.0;
  arbre.notifier(moteur::Notification::fermeture_demandee);
  EXPECT_DOUBLE_EQ(moteur::json_lire(texte_fichier())["ressources"]["kervo"], 42.0);
  c->ressources["kervo"] = 43.0;
  arbre.notifier(moteur::Notification::pause_application);
  EXPECT_DOUBLE_EQ(moteur::json_lire(texte_fichier())["ressources"]["kervo"], 43.0);
}

TEST_F(MiseAJour, SauvegardeAutomatiqueToutesLesDixSecondes) {
  auto c = base_neuve();
  // Changed in memory alone: after 99 steps, or 9.9 s, the file must still hold the starting 1500.
  c->ressources["kervo"] = 7.0;
  for (int i = 0; i < 99; ++i) c->mise_a_jour(0.1);
  EXPECT_DOUBLE_EQ(moteur::json_lire(texte_fichier())["ressources"]["kervo"], 1500.0);
  // Three more steps reach 10.2 s and cross the 10 s mark. The margin of two steps absorbs the
  // rounding of repeated 0.1 additions.
  for (int i = 0; i < 3; ++i) c->mise_a_jour(0.1);
  // A range and not an exact 7, because the base has been producing meanwhile. Anything below 1000
  // already rules out the old 1500.
  EXPECT_GT(moteur::json_lire(texte_fichier())["ressources"]["kervo"].get<double>(), 6.0);
  EXPECT_LT(moteur::json_lire(texte_fichier())["ressources"]["kervo"].get<double>(), 1000.0);
}

}  // namespace
}  // namespace essais_base
