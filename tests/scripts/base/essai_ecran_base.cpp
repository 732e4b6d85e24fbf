// L'écran de la base arrière sans affichage : textes de l'interface (rythmes, mots d'état, files,
// bilan), ligne de messages, conseiller, et une partie jouée par des clics injectés — faction, chantier,
// véhicule, panneaux, partie rapide et retour à la base avec son état.
#include <gtest/gtest.h>

#include <functional>

#include "base_essai.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/base/arguments.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/reseau.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/interface.h"
#include "scripts/commun/theme_jeu.h"
#include "vue_base_essai.h"

namespace {

using jeu::BaseArriere;
using jeu::Campagne;

TEST(TextesBase, RythmesEtHysterese) {
  for (const auto& [v, attendu] : std::vector<std::pair<double, std::string>>{
           {0.2, "+0,2/min"}, {-1.0, "−1/min"}, {12.4, "+12/min"}, {2.96, "+3/min"},
           {1.04, "+1/min"}, {-4.6, "−5/min"}, {0.1, ""}, {0.3, "+0,3/min"}})
    EXPECT_EQ(BaseArriere::texte_rythme(v), attendu) << v;
  BaseArriere b;
  EXPECT_EQ(b.texte_rythme_res("minerai", 0.2), "");         // pas encore montré : il faut 0,3
  EXPECT_EQ(b.texte_rythme_res("minerai", 0.3), "+0,3/min");
  EXPECT_EQ(b.texte_rythme_res("minerai", 0.2), "+0,2/min");  // montré : reste au-dessus de 0,15
  EXPECT_EQ(b.texte_rythme_res("minerai", 0.14), "");
  EXPECT_EQ(BaseArriere::nombre_court(0.75), "0.75");
  EXPECT_EQ(BaseArriere::nombre_court(1.0), "1");
  EXPECT_EQ(BaseArriere::nombre_court(0.9), "0.9");
}

TEST(TextesBase, MotsEtCouleursDEtat) {
  using jeu::ThemeJeu;
  struct Cas { std::string msg, mot, detail; moteur::Couleur c; };
  for (const Cas& k : std::vector<Cas>{
           {"arrêtée par vous", "Arrêtée par vous", "arrêtée par vous", ThemeJeu::GRIS},
           {"", "À construire", "", ThemeJeu::GRIS},
           {"arrêtée : pas de minerai", "Arrêtée", "pas de minerai", ThemeJeu::ROUGE},
           {"en attente : minerai 2/4", "En attente", "minerai 2/4", ThemeJeu::ORANGE},
           {"ralentie : manque d'énergie", "Ralentie", "manque d'énergie", ThemeJeu::ORANGE},
           {"en veille", "En veille", "en veille", ThemeJeu::ORANGE},
           {"en marche", "Tourne", "", ThemeJeu::VERT},
           {"en marche (au carburant)", "Tourne", "au carburant (plus de pétrole)", ThemeJeu::VERT}}) {
    EXPECT_EQ(BaseArriere::mot_etat(k.msg), k.mot) << k.msg;
    EXPECT_EQ(BaseArriere::detail_etat(k.msg), k.detail) << k.msg;
    EXPECT_EQ(BaseArriere::couleur_etat(k.msg), k.c) << k.msg;
  }
  EXPECT_EQ(BaseArriere::gain_xp_txt(160, 80), "160 → 80 (-80)");
  EXPECT_EQ(BaseArriere::gain_xp_txt(40, 39.5), "40 → 39 (0)");
  EXPECT_EQ(BaseArriere::gain_xp_txt(40, 72.9), "40 → 72 (+32)");
  for (const auto& [w, l] : std::vector<std::pair<float, int>>{{800, 250}, {1280, 281}, {1600, 352}, {2560, 400}})
    EXPECT_EQ(BaseArriere::largeur_panneau(w), l) << w;
}

class EcranBase : public essais_base::VueBaseEssai {
 protected:
  moteur::Controle* nomme(const std::string& nom) {
    return dynamic_cast<moteur::Controle*>(vue->trouver_descendant(nom));
  }
  // Un clic injecté au centre du contrôle, puis une image pour qu'il soit acheminé.
  void cliquer(moteur::Controle* c) {
    ASSERT_NE(c, nullptr);
    const moteur::Rect2D r = c->rect_global();
    const glm::vec2 p = r.position + r.taille * 0.5f;
    arbre.injecter(moteur::Evenement::mouvement(p, {0, 0}, 0));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(1.0 / 60.0);
  }
};

TEST_F(EcranBase, MessagesTroisAuPlusPuisEffaces) {
  monter();
  for (int i = 1; i <= 4; ++i) vue->message("m" + std::to_string(i));
  ASSERT_EQ(vue->messages().size(), 3u);
  EXPECT_EQ(vue->messages().front().first, "m2");
  EXPECT_EQ(vue->ages_messages().size(), 3u);
  arbre.executer_images(60 * 5, 1.0 / 60.0);
  EXPECT_TRUE(vue->messages().empty());
  EXPECT_EQ(vue->ages_messages().size(), 0u);
}

// « --rendu 1920x1080 » : l'échelle de l'interface suit l'image vraiment dessinée. Sans affichage
// l'image reste à 1280×720 (échelle 1) ; une fenêtre qui dessine à 1920×1080 donne 1,5.
TEST_F(EcranBase, EchelleDeLImageVraimentDessinee) {
  struct Cas {
    glm::ivec2 image;
    double echelle;
  };
  const glm::ivec2 avant = moteur::Camera3D::taille_vue();
  for (const Cas& k : {Cas{{1280, 720}, 1.0}, Cas{{1920, 1080}, 1.5}}) {
    moteur::Arguments::definir({"--rendu", "1920x1080"});
    moteur::Camera3D::regler_taille_vue(k.image);
    monter();
    moteur::Arguments::definir(std::vector<std::string>{});
    moteur::Camera3D::regler_taille_vue(avant);
    ASSERT_TRUE(vue && vue->racine_hud()) << k.image.y;
    EXPECT_DOUBLE_EQ(vue->echelle_ui(), k.echelle) << k.image.y;
    EXPECT_EQ(vue->racine_hud()->echelle(), glm::vec2(static_cast<float>(k.echelle))) << k.image.y;
    EXPECT_EQ(vue->racine_hud()->taille(), glm::vec2(k.image) / static_cast<float>(k.echelle)) << k.image.y;
    vue->liberer();
    C->liberer();
    arbre.image(0.0);
  }
}

// Les avis et les changements de liaison du service réseau arrivent à l'écran par ses signaux.
TEST_F(EcranBase, AvisEtLiaisonDuReseau) {
  auto* reseau = arbre.racine().creer<jeu::Reseau>();
  reseau->mode = "hors_ligne";
  monter();
  reseau->annonce.emettre("Liaison perdue : la base reste gardée sur l'appareil", moteur::Couleur(1.0f, 0.6f, 0.4f));
  ASSERT_EQ(vue->messages().size(), 1u);
  EXPECT_EQ(vue->messages().front().first, "Liaison perdue : la base reste gardée sur l'appareil");
  EXPECT_EQ(vue->btn_liaison()->texte(), "● Hors ligne");
  reseau->mode = "en_ligne";
  reseau->liaison_change.emettre();
  EXPECT_EQ(vue->btn_liaison()->texte(), "● En ligne");
}

TEST_F(EcranBase, ConseillerOuvreRemplaceEtFerme) {
  monter();
  vue->choisir("mine");
  ASSERT_TRUE(vue->panneau_bat()->visible());
  vue->basculer_conseiller();  // un choix : il ouvre
  EXPECT_TRUE(vue->conseiller_ouvert());
  EXPECT_TRUE(vue->choisi().empty());
  EXPECT_NE(nomme("TitreConseiller"), nullptr);
  EXPECT_EQ(vue->btn_conseiller()->texte().find("Conseiller ("), 0u);
  EXPECT_NE(vue->btn_conseiller()->texte().find("▴"), std::string::npos);
  vue->basculer_conseiller();  // rien de choisi : il ferme
  EXPECT_FALSE(vue->conseiller_ouvert());
  EXPECT_FALSE(vue->panneau_bat()->visible());
  EXPECT_NE(vue->btn_conseiller()->texte().find("▾"), std::string::npos);
}

// Le panneau latéral qui déborde (l'atelier et sa liste de véhicules) laisse sa place à la barre de
// défilement : aucun bouton ne passe dessous ; un panneau court (la mine) n'a pas de marge.
TEST_F(EcranBase, BarreDeDefilementHorsDesBoutons) {
  monter([](Campagne& c) { c.batiments["atelier"] = 1; });
  auto droite_max = [&] {
    float d = 0.0f;
    std::function<void(const moteur::Noeud&)> voir = [&](const moteur::Noeud& n) {
      if (auto* b = dynamic_cast<const moteur::Bouton*>(&n)) d = std::max(d, b->rect_global().position.x + b->rect_global().taille.x);
      for (const auto& e : n.enfants()) voir(*e);
    };
    voir(*nomme("BoiteBatiment"));
    return d;
  };
  moteur::Controle* defile = nomme("DefileBatiment");
  ASSERT_NE(defile, nullptr);
  const float barre = static_cast<float>(defile->constante_theme("largeur_barre", 8));
  for (const auto& [batiment, deborde] : std::vector<std::pair<std::string, bool>>{{"atelier", true}, {"mine", false}}) {
    vue->choisir(batiment);
    arbre.executer_images(2, 1.0 / 60.0);
    const moteur::Rect2D d = defile->rect_global();
    // Le contenu déborde de la vue exactement quand la barre paraît.
    EXPECT_EQ(nomme("BoiteBatiment")->rect_global().taille.y > d.taille.y + 0.5f, deborde) << batiment;
    const float bord = d.position.x + d.taille.x;
    if (deborde) EXPECT_LE(droite_max(), bord - barre - 4.0f + 0.5f) << batiment;
    else EXPECT_NEAR(droite_max(), bord, 0.5f) << batiment;
  }
}

TEST_F(EcranBase, FilesRepliees) {
  monter();
  C->chantier.clear();
  C->production.clear();
  C->recherche.reset();
  C->prospection.reset();
  EXPECT_EQ(vue->resume_files(), "En cours : rien");
  C->chantier = {{"mine", 1, 75, 100}, {"mine", 2, 100, 100}, {"usine", 1, 30, 30}};
  C->prospection = jeu::OrdreProspection{40, 40};
  EXPECT_EQ(vue->resume_files(), "En cours : Mine niv. 1 · 1 min 15 s (+1)");
  vue->_maj();
  EXPECT_EQ(vue->btn_files()->texte(), "En cours : Mine niv. 1 · 1 min 15 s (+1) ▾");
  vue->btn_files()->activer();
  EXPECT_TRUE(vue->journal_ouvert());
  EXPECT_EQ(vue->btn_files()->texte(), "En cours ▴");
}

TEST_F(EcranBase, EnvoiRefuseGrilleVide) {
  monter([](Campagne& c) { c.grille.clear(); for (auto& cat : Campagne::CATEGORIES) c.grille[cat.id] = {}; });
  vue->envoyer();
  ASSERT_FALSE(vue->messages().empty());
  EXPECT_EQ(vue->messages().back().first, "Départ impossible : la grille est vide");
  EXPECT_EQ(C->mode, "rapide");
}

// Une partie à la souris : faction, chantier, véhicule, panneaux, partie rapide et retour.
TEST_F(EcranBase, PartieAuxClicsInjectes) {
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  C = arbre.service<Campagne>();
  arbre.changer_ecran("base_arriere");
  arbre.image(1.0 / 60.0);
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue);
  ASSERT_TRUE(C->faction_a_choisir);
  ASSERT_TRUE(vue->panneau_faction()->visible());
  cliquer(vue->boutons_faction().at("vargen").get());
  arbre.image(1.0 / 60.0);
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue);
  EXPECT_EQ(C->faction, "vargen");
  EXPECT_FALSE(vue->panneau_faction()->visible());
  auto* badge = dynamic_cast<moteur::Etiquette*>(vue->pastille_faction()->enfants_controles().front());
  EXPECT_EQ(badge->texte(), "◆ " + jeu::Factions::court("vargen"));

  // Un chantier depuis le panneau d'un bâtiment.
  vue->choisir("mine");
  arbre.image(1.0 / 60.0);
  ASSERT_TRUE(vue->btn_action());
  cliquer(vue->btn_action().get());
  ASSERT_FALSE(C->chantier.empty());
  EXPECT_EQ(C->chantier.front().batiment, "mine");
  EXPECT_EQ(vue->messages().back().first, "Chantier lancé : " + Campagne::BATIMENTS.at("mine").nom);

  // Un véhicule commandé à l'atelier.
  C->batiments["atelier"] = 1;
  vue->choisir("atelier");
  arbre.image(1.0 / 60.0);
  std::string type;
  for (auto& [t, b] : vue->boutons_production())
    if (b && !b->desactive()) { type = t; cliquer(b.get()); break; }
  ASSERT_FALSE(type.empty());
  ASSERT_FALSE(C->production.empty());
  EXPECT_EQ(C->production.back().type, type);

  // Le badge d'une ressource remplace le bâtiment ; la croix ferme.
  cliquer(vue->pastilles().at("minerai").get());
  EXPECT_EQ(vue->choix_ressource(), "minerai");
  EXPECT_TRUE(vue->choisi().empty());
  arbre.image(1.0 / 60.0);
  cliquer(nomme("FermerPanneau"));
  EXPECT_FALSE(vue->panneau_bat()->visible());
  // Conseiller ouvert puis fermé par sa croix.
  cliquer(vue->btn_conseiller().get());
  EXPECT_TRUE(vue->panneau_bat()->visible());
  arbre.image(1.0 / 60.0);
  cliquer(nomme("FermerConseiller"));
  EXPECT_FALSE(vue->panneau_bat()->visible());
  // Grille et chaîne des usines ouvertes puis fermées.
  cliquer(vue->btn_grille().get());
  EXPECT_TRUE(vue->panneau_grille()->visible());
  EXPECT_TRUE(vue->grand_panneau_ouvert());
  arbre.image(1.0 / 60.0);
  cliquer(nomme("FermerGrille"));
  EXPECT_FALSE(vue->panneau_grille()->visible());
  cliquer(vue->btn_chaine().get());
  EXPECT_TRUE(vue->panneau_chaine()->visible());
  EXPECT_EQ(vue->etats_chaine().size(), 10u);
  arbre.image(1.0 / 60.0);
  cliquer(nomme("FermerChaine"));
  EXPECT_FALSE(vue->panneau_chaine()->visible());
  EXPECT_FALSE(vue->grand_panneau_ouvert());
  // Vitesse : deux appuis reviennent à ×2.
  cliquer(vue->btn_vitesse().get());
  EXPECT_EQ(vue->btn_vitesse()->texte(), "×1");
  cliquer(vue->btn_vitesse().get());
  EXPECT_EQ(vue->btn_vitesse()->texte(), "×2");

  // Partie rapide, puis retour à la base par le bouton « Base arrière » de la bataille : l'état est gardé.
  const auto chantier = C->chantier.size();
  const auto production = C->production.size();
  cliquer(vue->btn_rapide().get());
  arbre.image(1.0 / 60.0);
  EXPECT_EQ(arbre.nom_ecran_courant(), "principal");
  EXPECT_EQ(C->mode, "rapide");
  EXPECT_FALSE(C->grande_carte);
  arbre.executer_images(10, 1.0 / 60.0);
  auto* bataille = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(bataille, nullptr);
  ASSERT_NE(bataille->interface().get(), nullptr);
  cliquer(bataille->interface()->btn_base.get());
  arbre.image(1.0 / 60.0);
  EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue);
  EXPECT_EQ(C->faction, "vargen");
  EXPECT_EQ(C->chantier.size(), chantier);
  EXPECT_EQ(C->production.size(), production);
  EXPECT_FALSE(vue->panneau_faction()->visible());
}

// Lancé par « --partie-rapide », le jeu ouvre une bataille tout de suite, la première seulement : le
// bouton « Base arrière » de la bataille, puis celui de l'écran de fin, mènent à la base, construite.
TEST_F(EcranBase, DepartEnBatailleOuvreLaPremiereSeulement) {
  struct Garde {
    ~Garde() { moteur::Arguments::definir(std::vector<std::string>{}); }
  } garde;
  moteur::Arguments::definir({"--partie-rapide"});
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  C = arbre.service<Campagne>();
  arbre.changer_ecran("base_arriere");
  arbre.executer_images(10, 1.0 / 60.0);
  ASSERT_EQ(arbre.nom_ecran_courant(), "principal");
  auto bataille = [&] { return dynamic_cast<jeu::Principal*>(arbre.ecran_courant()); };
  ASSERT_TRUE(bataille() && bataille()->interface().get());
  // Le bouton de la barre du haut.
  cliquer(bataille()->interface()->btn_base.get());
  arbre.executer_images(5, 1.0 / 60.0);
  ASSERT_EQ(arbre.nom_ecran_courant(), "base_arriere");
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue && vue->racine_hud());
  ASSERT_TRUE(vue->panneau_faction()->visible());
  cliquer(vue->boutons_faction().at("vargen").get());
  arbre.executer_images(5, 1.0 / 60.0);
  ASSERT_EQ(arbre.nom_ecran_courant(), "base_arriere");  // rouverte après le choix : toujours la base
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue && vue->btn_rapide());
  // Une partie rapide choisie, finie, et le bouton de l'écran de fin.
  cliquer(vue->btn_rapide().get());
  arbre.executer_images(10, 1.0 / 60.0);
  ASSERT_EQ(arbre.nom_ecran_courant(), "principal");
  ASSERT_TRUE(bataille() && bataille()->interface().get());
  bataille()->interface()->fin(true, "essai");
  arbre.image(1.0 / 60.0);
  ASSERT_TRUE(bataille()->interface()->panneau_fin->visible());
  cliquer(bataille()->interface()->btn_fin_base.get());
  arbre.executer_images(5, 1.0 / 60.0);
  EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
  vue = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_TRUE(vue && vue->racine_hud());
  EXPECT_EQ(C->faction, "vargen");
}

// La carte du conseiller pour un puits découvert : un clic lance le chantier une fois ; la carte ne
// propose plus ensuite de bouton qui paierait le niveau 2.
TEST_F(EcranBase, ConseilConstruireUneSeuleFois) {
  monter([](Campagne& c) { c.decouverts = {"site_1"}; });
  auto boutons = [&] {
    std::vector<moteur::Bouton*> l;
    std::function<void(moteur::Controle&)> voir = [&](moteur::Controle& c) {
      if (auto* b = dynamic_cast<moteur::Bouton*>(&c); b && b->nom() == "BoutonConseil" && b->visible_dans_arbre() &&
                                                       b->texte() == "Construire Puits découvert")
        l.push_back(b);
      for (moteur::Controle* e : c.enfants_controles()) voir(*e);
    };
    voir(*vue->racine_hud());
    return l;
  };
  C->stabiliser_affichage();
  if (!vue->conseiller_ouvert()) cliquer(vue->btn_conseiller().get());
  arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_EQ(boutons().size(), 1u);
  const double kervo = C->ressources["kervo"];
  cliquer(boutons().front());
  arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_EQ(C->chantier.size(), 1u);
  EXPECT_EQ(C->chantier.front().batiment, "site_1");
  EXPECT_EQ(C->niveau_vise("site_1"), 1);
  const double paye = kervo - C->ressources["kervo"];
  EXPECT_GT(paye, 0.0);
  EXPECT_TRUE(boutons().empty());
  // Un second clic au même endroit ne paie rien de plus.
  cliquer(vue->btn_conseiller().get());
  cliquer(vue->btn_conseiller().get());
  arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_TRUE(boutons().empty());
  EXPECT_EQ(C->chantier.size(), 1u);
}

TEST_F(EcranBase, BarreDuHautAjusteeEtReputation) {
  monter();
  // Mesure factice : une police très large ne tient à aucune taille, la taille 11 reste.
  vue->regler_largeur_texte([](std::string_view t, int taille) { return 3.0f * taille * static_cast<float>(t.size()); });
  vue->oublier_haut();
  vue->_maj();
  EXPECT_EQ(vue->taille_haut(), 11);
  // Étroite : la plus grande taille tient.
  vue->regler_largeur_texte([](std::string_view t, int taille) { return 0.2f * taille * static_cast<float>(t.size()); });
  vue->oublier_haut();
  vue->_maj();
  EXPECT_EQ(vue->taille_haut(), 15);
  auto rep = [&] {
    for (const auto& e : vue->lbl_res())
      if (e.cle == "reputation") return e.rythme->texte();
    return std::string("?");
  };
  for (const auto& [r, attendu] : std::vector<std::pair<double, std::string>>{
           {100, ""}, {80, "recrutement ×0.9"}, {50, "recrutement ×0.75"}}) {
    C->reputation = r;
    vue->_maj();
    EXPECT_EQ(rep(), attendu) << r;
  }
  EXPECT_EQ(vue->btn_liaison()->texte(), "● Hors ligne");
}

TEST_F(EcranBase, ChaineEtGrille) {
  monter([](Campagne& c) {
    c.hommes = 40;
    c.batiments["mine"] = 2;
  });
  vue->ouvrir_chaine();
  const std::string r = vue->resume_chaine();
  EXPECT_NE(r.find("Entretien : 40 hommes à la base mangent 7,2 rations / min"), std::string::npos) << r;
  EXPECT_EQ(r.find("DISETTE"), std::string::npos);
  C->disette_vue = true;
  vue->_maj_chaine();
  EXPECT_NE(vue->resume_chaine().find("\nDISETTE : plus de rations"), std::string::npos);
  EXPECT_EQ(BaseArriere::texte_emplacement_perdu({120.0}, 0), "Emplacement perdu\nrevient dans 2 min 00 s");
  EXPECT_EQ(BaseArriere::texte_emplacement_perdu({}, 0), "Emplacement perdu\nrevient dans 0 s");
  EXPECT_EQ(BaseArriere::texte_emplacement_perdu({30.0, 90.0}, 5), "Emplacement perdu\nrevient dans 1 min 30 s");
  // Grille vide : l'équipage compte 0 homme et le départ est refusé.
  C->grille.clear();
  for (const auto& cat : Campagne::CATEGORIES) C->grille[cat.id] = {};
  vue->ouvrir_grille();
  ASSERT_TRUE(vue->lbl_equipage());
  EXPECT_EQ(vue->lbl_equipage()->texte(), "Équipage nécessaire : 0 hommes (disponibles : 40) · départ impossible : la grille est vide");
}

TEST_F(EcranBase, MarquesDesGroupesDeLaGrille) {
  using M = std::vector<std::string>;
  const std::string chef1 = "⚑ chef · 1re section";
  EXPECT_EQ(BaseArriere::marques_groupes(M(4, "fantassins")), (M{chef1, "1re section", "1re section", "1re section"}));
  EXPECT_EQ(BaseArriere::marques_groupes(M(5, "combattants")),
            (M{chef1, "1re section", "1re section", "⚑ chef · 2e section", "2e section"}));
  EXPECT_EQ(BaseArriere::marques_groupes({"fantassins"}), M{""});
  EXPECT_EQ(BaseArriere::marques_groupes({"bastion", "pilon", "lancier", "fusiliers"}),
            (M{"⚑ chef · 1er peloton", "", "1er peloton", ""}));
  // Dans le panneau : quatre groupes d'infanterie placés forment la 1re section, en or.
  monter();
  ASSERT_GE(C->places("infanterie"), 4);
  C->grille["infanterie"] = std::vector<int>(static_cast<std::size_t>(C->places("infanterie")), 0);
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(C->placer(C->_nouvelle_unite("combattants").id));
  vue->ouvrir_grille();
  const auto& boutons = vue->grille_boutons().at("infanterie");
  ASSERT_GE(boutons.size(), 4u);
  auto texte = [&](std::size_t i) { return boutons[i]->trouver_type<moteur::Etiquette>("Texte")->texte(); };
  const auto u0 = *C->unite(C->grille["infanterie"][0]);
  const auto u3 = *C->unite(C->grille["infanterie"][3]);
  EXPECT_EQ(texte(0), Campagne::nom_unite(u0) + "\n" + chef1);
  EXPECT_EQ(texte(3), Campagne::nom_unite(u3) + "\n1re section");
  EXPECT_EQ(boutons[3]->info_bulle(), "Recrue · 0 xp");
}

}  // namespace

// Une seule durée pour une fabrication de l'atelier : l'info-bulle du bouton, la ligne du journal et
// l'attente réelle, facteur de la faction (Shenlan : atelier ×1,4) et niveau de l'atelier compris.
TEST_F(EcranBase, UneSeuleDureeAuJournalEtALInfoBulle) {
  monter([](Campagne& c) {
    c.nouvelle_base("shenlan");
    for (auto& [r, q] : c.ressources) q = 5000.0;
  });
  for (const int niveau : {1, 2}) {
    C->batiments["atelier"] = niveau;
    vue->choisir("");
    arbre.image(1.0 / 60.0);
    vue->choisir("atelier");
    arbre.image(1.0 / 60.0);
    ASSERT_TRUE(vue->boutons_production().count("lancier"));
    const std::string d = Campagne::duree_txt(C->temps_vehicule("lancier"));
    const std::string bulle = vue->boutons_production().at("lancier")->info_bulle();
    EXPECT_EQ(bulle.substr(bulle.size() - d.size() - 2), ", " + d) << bulle;
    C->production.clear();
    ASSERT_TRUE(C->produire("lancier"));
    EXPECT_EQ(C->journal.back(), "Atelier : Lancier en production (" + d + ")");
    // L'attente réelle, au pas de 0,5 s de l'économie : celle qui est écrite.
    double t = 0.0;
    while (!C->production.empty() && t < 200.0) {
      C->avancer(0.5);
      t += 0.5;
    }
    EXPECT_NEAR(t, C->temps_vehicule("lancier"), 0.5) << niveau;
    EXPECT_NEAR(C->temps_vehicule("lancier"), 30.0 / (1.4 * (1.0 + 0.5 * (niveau - 1))), 1e-9);
  }
}

// Pendant l'amélioration au niveau 2, le panneau dit ce qui se bâtit (le niveau de l'en-tête reste
// celui d'aujourd'hui, le bouton offre le suivant) ; le chantier fini, le panneau se refait au niveau 2.
TEST_F(EcranBase, PanneauDuBatimentEnAmelioration) {
  monter([](Campagne& c) {
    c.batiments["caserne"] = 1;
    for (auto& [r, q] : c.ressources) q = 5000.0;
  });
  vue->choisir("caserne");
  arbre.image(1.0 / 60.0);
  ASSERT_TRUE(C->construire("caserne"));
  arbre.image(0.3);
  auto* l = dynamic_cast<moteur::Etiquette*>(vue->trouver_descendant("ChantierBatiment"));
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->visible());
  EXPECT_EQ(l->texte().rfind("En construction : niveau 2 (reste ", 0), 0u) << l->texte();
  EXPECT_EQ(vue->btn_action()->texte(), "Améliorer au niveau 3");
  // Le niveau 3 en file derrière : dit aussi.
  ASSERT_TRUE(C->construire("caserne"));
  arbre.image(0.3);
  l = dynamic_cast<moteur::Etiquette*>(vue->trouver_descendant("ChantierBatiment"));
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l->texte().find(" · puis niveau 3"), std::string::npos) << l->texte();
  // Les deux chantiers finis : en-tête au niveau 3, plus de ligne, plus de bouton.
  for (int i = 0; i < 200; ++i) C->avancer(1.0);
  arbre.image(0.3);
  l = dynamic_cast<moteur::Etiquette*>(vue->trouver_descendant("ChantierBatiment"));
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->visible());
  EXPECT_EQ(C->niveau("caserne"), 3);
  EXPECT_FALSE(vue->btn_action().get());
  EXPECT_EQ(BaseArriere::texte_chantier(*C, "caserne"), "");
}

// Le panneau du compte hors ligne, ouvert par le bouton de liaison : le texte hors ligne, le lien vers
// la connexion, le sol des batailles écrit dans le fichier de réglages (ses autres clés gardées), et
// une option de la ligne de commande qui garde la main sur ce que montre le bouton.
TEST_F(EcranBase, CompteHorsLigneEtSolDesBatailles) {
  auto* reseau = arbre.racine().creer<jeu::Reseau>();
  reseau->mode = "hors_ligne";
  const std::string reglages = moteur::Fichiers::chemin_utilisateur("reglages_kervo.cfg");
  ASSERT_TRUE(moteur::Fichiers::ecrire(reglages, "[camera]\nbords=false\n"));
  monter();
  moteur::Controle* panneau = nomme("PanneauCompte");
  ASSERT_NE(panneau, nullptr);
  EXPECT_FALSE(panneau->visible());
  cliquer(vue->btn_liaison().get());
  ASSERT_TRUE(panneau->visible());
  moteur::Controle* boite = nomme("BoiteCompte");
  ASSERT_NE(boite, nullptr);
  std::vector<std::string> contenu;
  for (const moteur::Controle* c : boite->enfants_controles()) {
    if (auto* b = dynamic_cast<const moteur::Bouton*>(c)) contenu.push_back(b->texte());
    if (auto* l = dynamic_cast<const moteur::Etiquette*>(c)) contenu.push_back(l->texte());
  }
  EXPECT_EQ(contenu, (std::vector<std::string>{"Compte", "Hors ligne : la base est gardée sur cet appareil seulement.",
                                               "Se connecter à un compte…", "Sol des batailles : réaliste", "Fermer"}));
  cliquer(vue->btn_sol().get());
  EXPECT_EQ(vue->btn_sol()->texte(), "Sol des batailles : ancien");
  EXPECT_EQ(vue->messages().back().first, "Sol des batailles : ancien (à la prochaine bataille)");
  const std::string ecrit = moteur::Fichiers::lire(reglages).value_or("");
  EXPECT_NE(ecrit.find("sol=\"origine\""), std::string::npos) << ecrit;
  EXPECT_NE(ecrit.find("bords=false"), std::string::npos) << ecrit;
  // Forcé par la ligne de commande : le réglage s'écrit, le bouton garde la valeur forcée.
  moteur::Arguments::definir({"--terrain-origine"});
  cliquer(vue->btn_sol().get());
  moteur::Arguments::definir(std::vector<std::string>{});
  const std::string force = moteur::Fichiers::lire(reglages).value_or("");
  EXPECT_NE(force.find("sol=\"realiste\""), std::string::npos) << force;
  EXPECT_EQ(vue->btn_sol()->texte(), "Sol des batailles : ancien");
  // « Fermer » cache le panneau.
  cliquer(boite->enfants_controles().back());
  EXPECT_FALSE(panneau->visible());
}

// Des réglages qui ne s'écrivent pas (ici un dossier à la place du fichier, comme un disque plein) : le
// sol ne change pas, et ni le bouton ni le message ne disent le contraire.
TEST_F(EcranBase, SolNonEcritResteCeQuIlEtait) {
  auto* reseau = arbre.racine().creer<jeu::Reseau>();
  reseau->mode = "hors_ligne";
  const std::string reglages = moteur::Fichiers::chemin_utilisateur("reglages_kervo.cfg");
  ASSERT_TRUE(moteur::Fichiers::creer_dossier(reglages));
  monter();
  cliquer(vue->btn_liaison().get());
  ASSERT_TRUE(vue->btn_sol());
  const std::string avant = vue->btn_sol()->texte();
  cliquer(vue->btn_sol().get());
  EXPECT_EQ(vue->btn_sol()->texte(), avant);
  ASSERT_FALSE(vue->messages().empty());
  EXPECT_EQ(vue->messages().back().first, "Sol des batailles inchangé : les réglages n'ont pas pu être écrits");
  EXPECT_EQ(vue->messages().back().second, BaseArriere::C_REFUS);
}
