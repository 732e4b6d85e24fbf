// La carte des secteurs : centres de la grille, choix d'un secteur, rangs des pions, couleurs des
// coalitions, part libre, point à l'écran, vues mal formées, et le dessin gardé tant que la vue ne change pas.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "tests/commun/canevas_enregistreur.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

using jeu::CarteSecteurs;
using essais_campagne::fiche;
using moteur::Json;

// Une carte seule dans une couche, à (0, 46) sous une racine à l'échelle donnée.
struct Banc {
  moteur::Arbre arbre;
  moteur::Controle* racine = nullptr;
  CarteSecteurs* carte = nullptr;
  explicit Banc(glm::vec2 taille = {1280, 602}, float echelle = 1.0f) {
    auto* couche = arbre.racine().creer<moteur::CoucheUi>(10, "Couche");
    racine = couche->creer<moteur::Controle>("Racine");
    racine->regler_filtre_souris(moteur::FiltreSouris::ignore);
    racine->regler_decalages(0, 0, taille.x, taille.y + 100);
    racine->regler_echelle({echelle, echelle});
    carte = racine->creer<CarteSecteurs>();
    carte->regler_position({0, 46});
    carte->regler_taille(taille);
    arbre.executer_images(1, 1.0 / 60.0);
  }
  // Des images comme en affichage : chacune compose l'interface (le dessin gardé sert s'il est valide).
  void images(int n) {
    for (int i = 0; i < n; ++i) {
      arbre.image(1.0 / 60.0);
      moteur::ListeDessin2D l;
      moteur::GestionnaireUi::de(arbre).remplir(l, {1280, 720});
    }
  }
  essais::CanevasEnregistreur dessin() {
    essais::CanevasEnregistreur c;
    carte->dessiner(c);
    return c;
  }
};

// Une vue minimale : une grille col × lig et ces compagnies.
Json grille(int cols, int ligs, Json compagnies = Json::array(), std::string coalition = "N") {
  Json carte = Json::array(), etats = Json::array();
  for (int i = 0; i < cols * ligs; ++i) {
    carte.push_back({{"id", i}, {"col", i % cols}, {"lig", i / cols}, {"nom", "S" + std::to_string(i)},
                     {"terrain", "plaine"}, {"valeur", 1}});
    etats.push_back({{"proprio", ""}, {"vu", true}});
  }
  return {{"carte", carte}, {"secteurs", etats}, {"compagnies", compagnies}, {"moi", {{"coalition", coalition}}}};
}

TEST(CarteSecteurs, CentresDeLaGrilleSeptSurCinqDansUneCarteDe1280Sur602) {
  Banc b;
  b.carte->regler_vue(fiche(grille(7, 5)));
  b.carte->_calculer_centres();
  ASSERT_EQ(b.carte->centres.size(), 35u);
  EXPECT_NEAR(b.carte->rayon, 73.51f, 0.01f);
  struct Cas {
    int i;
    glm::vec2 attendu;
  };
  for (const Cas& c : {Cas{0, {226.21f, 80.48f}}, Cas{7, {289.87f, 190.74f}}, Cas{34, {990.13f, 521.52f}},
                       Cas{1, {226.21f + 127.32f, 80.48f}}}) {
    EXPECT_NEAR(b.carte->centres[static_cast<std::size_t>(c.i)].x, c.attendu.x, 0.01f) << c.i;
    EXPECT_NEAR(b.carte->centres[static_cast<std::size_t>(c.i)].y, c.attendu.y, 0.01f) << c.i;
  }
  // Carroyage de 110,26 px, noms en taille 14.
  const auto d = b.dessin();
  bool trait_110 = false;
  for (const auto& t : d.de_sorte("ligne"))
    trait_110 = trait_110 || (std::abs(t.points[0].x - 110.26f) < 0.02f && t.points[1].x == t.points[0].x);
  EXPECT_TRUE(trait_110);
  ASSERT_NE(d.texte_egal("S0"), nullptr);
  EXPECT_EQ(d.texte_egal("S0")->taille, 14);
  ASSERT_NE(d.texte_egal("41"), nullptr);  // deuxième colonne du carroyage
  ASSERT_NE(d.texte_egal("11"), nullptr);  // deuxième ligne
}

TEST(CarteSecteurs, UnAppuiChoisitLeSecteurLePlusProcheSousLeSeuil) {
  Banc b;
  b.carte->regler_vue(fiche(grille(7, 5)));
  const auto& c = b.carte->centres;
  const float r = b.carte->rayon;
  const auto hx = CarteSecteurs::_hexagone(c[0], r);
  struct Cas {
    const char* quoi;
    glm::vec2 p;
    int attendu;
  };
  const Cas cas[] = {
      {"sur un centre", c[8], 8},
      {"dernier secteur", c[34], 34},
      {"à mi-chemin de deux voisins : le premier de la liste", (c[0] + c[1]) * 0.5f, 0},
      {"à 0,94 r vers un coin", c[0] + 0.94f * glm::normalize(hx[1] - c[0]) * r, 0},
      {"à un coin commun à trois hexagones", hx[1], -1},
      {"dans le coin de la carte, loin de tout", {4, 4}, -1},
  };
  for (const Cas& k : cas) EXPECT_EQ(b.carte->secteur_sous(k.p), k.attendu) << k.quoi;
  // Par l'entrée : un appui du bouton gauche ou d'un doigt compte, le bouton droit et la relâche non.
  std::vector<int> touches;
  b.carte->secteur_touche.connecter([&](int i) { touches.push_back(i); });
  const glm::vec2 ecran = b.carte->point_ecran(8);
  using moteur::Evenement;
  b.arbre.injecter(Evenement::clic(ecran, moteur::BOUTON_DROIT, true, moteur::MASQUE_DROIT));
  b.arbre.injecter(Evenement::clic(ecran, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
  b.arbre.injecter(Evenement::clic(ecran, moteur::BOUTON_GAUCHE, false, 0));
  b.arbre.injecter(Evenement::doigt_pose(0, b.carte->point_ecran(34), true));
  b.arbre.injecter(Evenement::clic(b.carte->position_globale() + glm::vec2(4, 4), moteur::BOUTON_GAUCHE, true,
                                   moteur::MASQUE_GAUCHE));
  b.arbre.image(1.0 / 60.0);
  EXPECT_EQ(touches, (std::vector<int>{8, 34, -1}));
}

TEST(CarteSecteurs, PionsRangesTroisAuPlusParSecteur) {
  Banc b;
  struct Cas {
    const char* quoi;
    Json compagnies;
    std::vector<std::string> pions;  // textes de haut en bas
    int surplus;                     // « +%d », 0 pour aucun
  };
  const Json moi{{"secteur", 3}, {"moi", true}, {"coalition", "N"}, {"force", 90}};
  const Json allie{{"secteur", 3}, {"alliance", true}, {"coalition", "N"}, {"joueur", "Bertrandinus"}, {"force", 64}};
  const Json ami{{"secteur", 3}, {"coalition", "N"}, {"joueur", "Amélie-Constance"}};
  const Json ennemi{{"secteur", 3}, {"coalition", "S"}, {"force_approx", 50}};
  const Json kostrava{{"secteur", 3}, {"kostrava", true}, {"coalition", "K"}, {"force_approx", 30}};
  Json disperse = ami;
  disperse["dispersee"] = true;
  Json sans_coalition{{"secteur", 3}, {"joueur", "Nul"}};
  const Cas cas[] = {
      {"quatre : le propre, l'allié, l'ami, puis +1 pour l'ennemi", {ennemi, ami, allie, moi},
       {"Vous 90", "Bertrandi 64", "Amélie-Con"}, 1},
      {"Kostrava toujours après un ennemi", {kostrava, ennemi, kostrava, ennemi}, {"Ennemi ≈50", "Ennemi ≈50", "K ≈30"}, 1},
      {"une compagnie dispersée n'a ni pion ni place dans le compte", {ami, disperse, ennemi, disperse, kostrava},
       {"Amélie-Con", "Ennemi ≈50", "K ≈30"}, 0},
      {"sans coalition, jamais amie", {sans_coalition, ami}, {"Amélie-Con", "Ennemi"}, 0},
  };
  for (const Cas& k : cas) {
    b.carte->regler_vue(fiche(grille(7, 5, k.compagnies)));
    std::vector<jeu::PionPlace> pions;
    std::vector<jeu::SurplusPions> surplus;
    b.carte->placer_pions(pions, surplus);
    std::vector<std::string> textes;
    float y = -1e9f;
    for (const auto& p : pions) {
      textes.push_back(b.carte->aspect_pion(b.carte->vue().compagnies[static_cast<std::size_t>(p.compagnie)]).texte);
      EXPECT_GT(p.pos.y, y) << k.quoi;
      y = p.pos.y;
    }
    EXPECT_EQ(textes, k.pions) << k.quoi;
    EXPECT_EQ(surplus.empty() ? 0 : surplus.front().nombre, k.surplus) << k.quoi;
    const auto d = b.dessin();
    EXPECT_EQ(d.texte_egal("+" + std::to_string(k.surplus)) != nullptr, k.surplus > 0) << k.quoi;
  }
  // Premier pion à −0,12 r du centre, les suivants 20 px plus bas.
  b.carte->regler_vue(fiche(grille(7, 5, {ami, ennemi})));
  std::vector<jeu::PionPlace> pions;
  std::vector<jeu::SurplusPions> surplus;
  b.carte->placer_pions(pions, surplus);
  ASSERT_EQ(pions.size(), 2u);
  const glm::vec2 c3 = b.carte->centres[3];
  EXPECT_NEAR(pions[0].pos.y, c3.y - 0.12f * b.carte->rayon, 1e-3f);
  EXPECT_NEAR(pions[1].pos.y - pions[0].pos.y, 20.0f, 1e-3f);
}

TEST(CarteSecteurs, LePionPropreEnMarcheAvanceVersLeProchainSecteur) {
  Banc b;
  // Un progrès au-delà de 1 ne se lit pas : voir VuesMalFormeesRefuseesLaCarteGardeLaSienne.
  for (const auto& [progres, part] : {std::pair{0.5, 0.4f}, std::pair{1.0, 0.8f}, std::pair{0.0, 0.0f}}) {
    Json moi{{"secteur", 3}, {"moi", true}, {"coalition", "N"}, {"force", 90}, {"chemin", {4, 5}}, {"progres", progres}};
    b.carte->regler_vue(fiche(grille(7, 5, {moi})));
    std::vector<jeu::PionPlace> pions;
    std::vector<jeu::SurplusPions> surplus;
    b.carte->placer_pions(pions, surplus);
    ASSERT_EQ(pions.size(), 1u);
    const glm::vec2 depart = b.carte->centres[3] + glm::vec2(0, -0.12f * b.carte->rayon);
    const glm::vec2 attendu = depart + (b.carte->centres[4] - depart) * part;
    EXPECT_NEAR(pions[0].pos.x, attendu.x, 1e-3f) << progres;
    EXPECT_NEAR(pions[0].pos.y, attendu.y, 1e-3f) << progres;
  }
}

TEST(CarteSecteurs, RoutesEnPointillesFlecheEtBarreDeForce) {
  Banc b;
  const Json moi{{"secteur", 3}, {"moi", true}, {"coalition", "N"}, {"force", 50}, {"chemin", {4, 12}}, {"en_bataille", true}};
  const Json allie{{"secteur", 0}, {"alliance", true}, {"coalition", "N"}, {"chemin", {1}}, {"dispersee", true}};
  const Json autre{{"secteur", 20}, {"coalition", "S"}, {"chemin", {19}}};
  b.carte->regler_vue(fiche(grille(7, 5, {moi, allie, autre})));
  const auto d = b.dessin();
  const auto& c = b.carte->centres;
  const float r = b.carte->rayon;
  const auto traits = d.de_sorte("pointilles");
  ASSERT_EQ(traits.size(), 4u);  // deux tronçons pour la compagnie propre, un pour chacune des autres (dispersée comprise)
  struct Attendu {
    glm::vec2 a, b;
    float largeur;
    glm::vec4 couleur;
  };
  const Attendu attendus[] = {
      {c[3], c[4], 3.0f, jeu::ThemeJeu::C_AMI.vec()},
      {c[4], c[12], 2.0f, jeu::ThemeJeu::C_AMI.vec()},
      {c[0], c[1], 3.0f, moteur::Couleur::hex("#2F7A4A").vec()},
      {c[20], c[19], 3.0f, jeu::ThemeJeu::C_ENCRE.avec_alpha(0.5f).vec()},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(traits[k].points[0], attendus[k].a) << k;
    EXPECT_EQ(traits[k].points[1], attendus[k].b) << k;
    EXPECT_EQ(traits[k].largeur, attendus[k].largeur) << k;
    EXPECT_EQ(traits[k].tiret, 9.0f) << k;
    EXPECT_EQ(traits[k].couleur, attendus[k].couleur) << k;
  }
  // La pointe de la première flèche à 0,35 r du prochain centre, 14 px de long et 7 px de chaque côté.
  const glm::vec2 dir = glm::normalize(c[4] - c[3]);
  const glm::vec2 pointe = c[4] - dir * (0.35f * r);
  bool fleche = false;
  for (const auto& t : d.de_sorte("polygone"))
    if (t.points.size() == 3 && glm::distance(t.points[0], pointe) < 1e-3f) {
      fleche = true;
      EXPECT_NEAR(glm::distance(t.points[1], t.points[2]), 14.0f, 1e-3f);
      EXPECT_NEAR(glm::distance((t.points[1] + t.points[2]) * 0.5f, pointe), 14.0f, 1e-3f);
    }
  EXPECT_TRUE(fleche);
  // En bataille, la compagnie propre porte sa barre de force : 3 px, 19 px sous le haut du pion, à 50 %.
  const essais::Trace* pion = nullptr;
  int barres = 0;
  for (const auto& t : d.traces) {
    if (t.sorte != "rectangle") continue;
    if (!pion && t.couleur == jeu::ThemeJeu::C_AMI.vec()) pion = &t;
    if (t.couleur != jeu::ThemeJeu::ACTION.vec()) continue;
    ++barres;
    ASSERT_NE(pion, nullptr);
    EXPECT_NEAR(t.points[0].x, pion->points[0].x, 1e-3f);
    EXPECT_NEAR(t.points[0].y, pion->points[0].y + 19.0f, 1e-3f);
    EXPECT_NEAR(t.points[1].y - t.points[0].y, 3.0f, 1e-3f);
    EXPECT_NEAR(t.points[1].x - t.points[0].x, 0.5f * (pion->points[1].x - pion->points[0].x), 1e-3f);
  }
  EXPECT_EQ(barres, 1);
}

TEST(CarteSecteurs, CouleursDesCoalitionsEtSecteursHorsDeVue) {
  Banc b;
  Json v = grille(5, 1);
  const char* cles[] = {"N", "S", "K", "", "X"};
  for (int i = 0; i < 5; ++i) v["secteurs"][i]["proprio"] = cles[i];
  b.carte->regler_vue(fiche(v));
  using moteur::Couleur;
  const Couleur attendues[] = {Couleur::hex("#AFC3DA"), Couleur::hex("#DDC596"), Couleur::hex("#D9A79C"),
                               jeu::ThemeJeu::C_PAPIER, jeu::ThemeJeu::C_PAPIER};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.carte->_couleur_secteur(i), attendues[i]) << cles[i];
  // Hors de vue : la teinte du détenteur, mêlée à 55 % au papier sombre puis assombrie de 8 %.
  for (int i = 0; i < 5; ++i) v["secteurs"][i]["vu"] = false;
  v["secteurs"][0].erase("proprio");
  b.carte->regler_vue(fiche(v));
  const Couleur sombre = jeu::ThemeJeu::C_PAPIER_SOMBRE;
  EXPECT_EQ(b.carte->_couleur_secteur(0), jeu::ThemeJeu::C_PAPIER.melange(sombre, 0.55f).assombrie(0.08f));
  const Couleur sud = b.carte->_couleur_secteur(1), sud_attendu = attendues[1].melange(sombre, 0.55f).assombrie(0.08f);
  EXPECT_EQ(sud, sud_attendu);
  EXPECT_GT(sud.r - sud.b, 0.05f);  // le sable du Sud se voit encore
  // Anneau de prise dans l'encre de la coalition qui prend : un quart de tour depuis le haut vers la droite.
  struct CanevasArcs : essais::CanevasEnregistreur {
    std::vector<std::pair<float, float>> angles;
    void arc(glm::vec2 c, float r, float debut, float fin, int seg, glm::vec4 col, float l, bool lisse) override {
      angles.push_back({debut, fin});
      CanevasEnregistreur::arc(c, r, debut, fin, seg, col, l, lisse);
    }
  };
  v["secteurs"][2]["prise"] = 0.25;
  v["secteurs"][2]["prise_par"] = "S";
  b.carte->regler_vue(fiche(v));
  CanevasArcs c;
  b.carte->dessiner(c);
  const auto arcs = c.de_sorte("arc");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].couleur, Couleur::hex("#8A5A12").vec());
  EXPECT_NEAR(arcs[0].contour, 0.8f * b.carte->rayon, 1e-3f);
  EXPECT_EQ(arcs[0].segments, 40);
  EXPECT_NEAR(c.angles[0].first, -1.5707963f, 1e-5f);
  EXPECT_NEAR(c.angles[0].second, 0.0f, 1e-5f);
}

TEST(CarteSecteurs, PartLibreEtPointEcran) {
  using moteur::Rect2D;
  struct Cas {
    const char* quoi;
    std::vector<Rect2D> rects;
    double attendu;
  };
  const glm::vec2 t{600, 300};
  const Cas cas[] = {
      {"rien", {}, 1.0},
      {"tout", {{{0, 0}, {600, 300}}}, 0.0},
      {"la moitié gauche", {{{0, 0}, {300, 300}}}, 0.5},
      {"deux bandes qui se chevauchent", {{{0, 0}, {600, 150}}, {{0, 0}, {600, 150}}}, 0.5},
  };
  for (const Cas& k : cas) EXPECT_NEAR(jeu::part_libre(k.rects, t), k.attendu, 1e-9) << k.quoi;
  EXPECT_EQ(jeu::part_libre({}, {0, 0}), 0.0);
  // Point à l'écran : la transformation entière de la carte, échelle de l'interface comprise.
  Banc b({853.33f, 401.33f}, 1.5f);
  b.carte->regler_vue(fiche(grille(7, 5)));
  const glm::vec2 p = b.carte->point_ecran(0);
  EXPECT_NEAR(p.x, 1.5f * b.carte->centres[0].x, 1e-3f);
  EXPECT_NEAR(p.y, 1.5f * (46.0f + b.carte->centres[0].y), 1e-3f);
  for (int i : {-1, 35, 1000}) EXPECT_EQ(b.carte->point_ecran(i), glm::vec2(0.0f)) << i;
}

// Une vue mal formée ne passe pas la lecture : le lecteur la refuse en nommant le champ fautif, le service garde
// la fiche d'avant et la carte, qui ne lit que celle-ci, reste telle quelle, sans redessin.
TEST(CarteSecteurs, VuesMalFormeesRefuseesLaCarteGardeLaSienne) {
  struct Cas {
    const char* quoi;
    Json vue;
    const char* champ;  // le champ nommé par la raison
  };
  const auto une_compagnie = [](Json c) { return grille(7, 5, Json::array({std::move(c)})); };
  const auto retouche = [](Json v, const char* ou, Json valeur) {
    v[Json::json_pointer(ou)] = std::move(valeur);
    return v;
  };
  Json courts = grille(3, 2);
  courts["secteurs"] = Json::array({{{"proprio", "N"}}});
  Json immense = grille(1, 1);
  immense["carte"][0]["col"] = 2000000000;
  const Cas cas[] = {
      {"vue vide", Json::object(), "carte"},
      {"pas un objet", Json::array({1, 2}), "objet attendu"},
      {"carte qui n'est pas une liste", {{"carte", "35 secteurs"}}, "carte"},
      {"carte vide sans états", {{"carte", Json::array()}}, "secteurs"},
      // Routes et secteurs hors de la liste.
      {"chemin par un secteur hors de la liste", une_compagnie({{"secteur", 2}, {"moi", true}, {"chemin", {3, 99, 4}}}),
       "compagnies[0].chemin[1]"},
      {"compagnie hors de la liste", une_compagnie({{"secteur", 99}, {"coalition", "S"}, {"chemin", {1}}}),
       "compagnies[0].secteur"},
      {"compagnie en secteur négatif", une_compagnie({{"secteur", -3}, {"coalition", "S"}}), "compagnies[0].secteur"},
      {"secteur en texte", une_compagnie({{"secteur", "4"}, {"coalition", "S"}}), "compagnies[0].secteur"},
      {"chemin en texte", une_compagnie({{"secteur", 5}, {"coalition", "S"}, {"chemin", "5,6"}}),
       "compagnies[0].chemin"},
      {"progrès au-delà de 1", une_compagnie({{"secteur", 3}, {"moi", true}, {"chemin", {4, 5}}, {"progres", 3.0}}),
       "compagnies[0].progres"},
      // Champs du mauvais genre.
      {"colonne en texte", retouche(grille(3, 1), "/carte/0/col", "zéro"), "carte[0].col"},
      {"valeur démesurée", retouche(grille(3, 1), "/carte/1/valeur", 5000000), "carte[1].valeur"},
      {"valeur en réel", retouche(grille(3, 1), "/carte/2/valeur", 1e12), "carte[2].valeur"},
      {"nom en nombre", retouche(grille(3, 1), "/carte/1/nom", 42), "carte[1].nom"},
      {"terrain en liste", retouche(grille(3, 1), "/carte/2/terrain", Json::array()), "carte[2].terrain"},
      {"état d'un secteur en texte", retouche(grille(3, 1), "/secteurs/2", "tenu"), "secteurs[2]"},
      {"prise en texte", retouche(grille(3, 1), "/secteurs/1/prise", "moitié"), "secteurs[1].prise"},
      {"moi en texte", retouche(grille(3, 1), "/moi", "N"), "moi"},
      {"états plus courts que la carte", courts, "secteurs"},
      {"compagnies en objet", retouche(grille(3, 2), "/compagnies", Json::object()), "compagnies"},
      {"grille démesurée", immense, "carte[0].col"},
  };
  // La fiche que le service tient : une carte à pions et à routes, le secteur 40 choisi (hors de la liste).
  Banc b;
  jeu::FicheVue tenue =
      fiche(grille(7, 5, {{{"secteur", 2}, {"moi", true}, {"coalition", "N"}, {"chemin", {3, 4}}},
                          {{"secteur", 5}, {"coalition", "S"}, {"chemin", {6}}}}));
  b.carte->regler_vue(tenue);
  b.carte->regler_selection(40);
  b.images(2);
  const jeu::VueCarte avant = b.carte->vue();
  const int dessins = b.carte->dessins;
  ASSERT_EQ(avant.compagnies.size(), 2u);
  for (const Cas& k : cas) {
    std::string raison;
    std::optional<jeu::FicheVue> f = jeu::lire_vue(k.vue, raison);
    EXPECT_FALSE(f.has_value()) << k.quoi;
    EXPECT_NE(raison.find(k.champ), std::string::npos) << k.quoi << " → " << raison;
    if (f) tenue = std::move(*f);
    b.carte->regler_vue(tenue);
    b.images(1);
    EXPECT_EQ(b.carte->vue(), avant) << k.quoi;
    EXPECT_EQ(b.carte->dessins, dessins) << k.quoi;
  }
  const auto d = b.dessin();
  EXPECT_EQ(d.texte_egal("Carte de campagne : en attente du serveur"), nullptr);
  EXPECT_EQ(d.de_sorte("pointilles").size(), 3u);
  // Ce que la lecture laisse passer mais que la carte ne dessine pas : un secteur hors de sa grille n'est ni
  // dessiné ni choisi, ses voisins le sont ; plus de losanges qu'elle n'en dessine sont bornés.
  Json grand = grille(3, 1);
  grand["carte"][0]["col"] = 70;
  grand["carte"][1]["valeur"] = jeu::bornes_campagne::VALEUR_MAX;
  b.carte->regler_vue(fiche(grand));
  EXPECT_EQ(b.carte->secteur_sous(b.carte->centres[0]), -1);
  EXPECT_EQ(b.carte->secteur_sous(b.carte->centres[1]), 1);
  EXPECT_EQ(b.carte->point_ecran(0), glm::vec2(0.0f));
  EXPECT_EQ(b.carte->vue().secteurs[1].valeur, 12);
}

TEST(CarteSecteurs, NomsDesJoueursEnTexteSimple) {
  struct Cas {
    std::string brut;
    std::size_t max;
    std::string attendu;
  };
  const Cas cas[] = {
      {"Zoltan", 40, "Zoltan"},
      {"Zol\ntan\t\x1b[31m", 40, "Zoltan[31m"},
      {"Amélie\u202Eeilémа", 40, "Amélieeilémа"},
      {"\xff\xfe" "abc", 40, "\uFFFD\uFFFDabc"},
      {"Éléonore-Bérangère", 5, "Éléon"},
      {"a\u2028b\uFEFFc\u2067d", 40, "abcd"},
      {"\xc3", 40, "\uFFFD"},
  };
  for (const Cas& k : cas) EXPECT_EQ(jeu::texte_affichable(k.brut, k.max), k.attendu) << k.brut;
  // Dans la vue : le nom lu est déjà nettoyé et borné.
  Banc b;
  b.carte->regler_vue(fiche(
      grille(2, 1, {{{"secteur", 0}, {"alliance", true}, {"joueur", "Ana\x07\x7f" + std::string(200, 'x')}, {"force", 5}}})));
  const auto& c = b.carte->vue().compagnies.at(0);
  EXPECT_EQ(c.joueur.substr(0, 4), "Anax");
  EXPECT_LE(c.joueur.size(), 24u);
  EXPECT_EQ(b.carte->aspect_pion(c).texte, "Anaxxxxxx 5");
}

TEST(CarteSecteurs, RedessineeSeulementQuandCeQuElleMontreChange) {
  Banc b;
  b.carte->regler_vue(fiche(essais_campagne::vue_essai()));
  b.images(3);
  const int apres_vue = b.carte->dessins;
  EXPECT_GE(apres_vue, 1);
  b.images(30);
  EXPECT_EQ(b.carte->dessins, apres_vue) << "au repos";
  b.carte->regler_vue(fiche(essais_campagne::vue_essai()));
  b.carte->_calculer_centres();
  b.carte->regler_selection(-1);
  b.images(3);
  EXPECT_EQ(b.carte->dessins, apres_vue) << "la même vue reçue de nouveau";
  Json v = essais_campagne::vue_essai();
  v["secteurs"][16]["prise"] = 0.5;
  b.carte->regler_vue(fiche(v));
  b.images(3);
  EXPECT_EQ(b.carte->dessins, apres_vue + 1) << "une prise qui avance";
  b.carte->regler_selection(4);
  b.images(3);
  EXPECT_EQ(b.carte->dessins, apres_vue + 2) << "une sélection";
}

}  // namespace

// Le pion propre en marche (vers le secteur d'au-dessus, d'en dessous, de côté) ne passe jamais sur le nom d'un
// des deux secteurs, à aucun moment de la marche : les textes dessinés ne se chevauchent pas.
TEST(CarteSecteurs, LePionEnMarcheNeCouvreAucunNom) {
  Banc b;
  // La boîte d'un texte dessiné : du haut des capitales au bas des jambages, sa largeur estimée largement.
  const auto boite = [](const essais::Trace& t) {
    const float f = static_cast<float>(t.taille);
    return moteur::Rect2D{t.points[0] - glm::vec2(0.0f, f), {0.62f * f * static_cast<float>(t.texte.size()), 1.3f * f}};
  };
  for (const auto& [depart, vers] : {std::pair{10, 3}, std::pair{10, 4}, std::pair{3, 10}, std::pair{17, 10}}) {
    for (int k = 0; k <= 20; ++k) {
      const double progres = k / 20.0;
      Json moi{{"secteur", depart}, {"moi", true}, {"coalition", "N"}, {"force", 100}, {"chemin", {vers}},
               {"progres", progres}};
      b.carte->regler_vue(fiche(grille(7, 5, {moi})));
      const essais::CanevasEnregistreur d = b.dessin();
      const essais::Trace* pion = d.texte_egal("Vous 100");
      ASSERT_NE(pion, nullptr);
      // Le cadre du pion : 18 de haut, son texte à 14 sous son haut, 6 de marge de chaque côté.
      moteur::Rect2D cadre = boite(*pion);
      cadre.position = pion->points[0] - glm::vec2(6.0f, 14.0f);
      cadre.taille = {cadre.taille.x + 12.0f, 18.0f};
      for (int s : {depart, vers}) {
        const essais::Trace* nom = d.texte_egal("S" + std::to_string(s));
        ASSERT_NE(nom, nullptr);
        const moteur::Rect2D commun = cadre.intersection(boite(*nom));
        EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f)
            << depart << " → " << vers << " à " << progres << " : le pion sur le nom de " << s;
      }
    }
  }
}

namespace {

// La carte lit la fiche que le service tient : pour une vue bien formée, elle montre ce que la vue dit (secteurs,
// états, pions, routes, coalition du joueur), textes bornés à sa mesure, et laisse de côté ce qu'elle ne dessine
// pas (un secteur hors de sa grille, des losanges en trop).
TEST(CarteSecteurs, LaFicheDeLaVueDonneLaCarteQueLaVueDecrit) {
  Json v = essais_campagne::vue_essai();
  v["compagnies"][0]["joueur"] = "Ana\x07" + std::string(200, 'x');
  v["carte"][4]["valeur"] = 40;  // au-delà des losanges que la carte dessine
  v["carte"][5]["col"] = 70;     // hors de la grille que la carte dessine
  v["compagnies"][2]["chemin"] = {5, 6};  // une route par ce secteur s'y arrête
  const jeu::VueCarte typee = jeu::VueCarte::lire(fiche(v));
  ASSERT_TRUE(typee.a_carte);
  ASSERT_EQ(typee.secteurs.size(), 35u);
  const auto texte = [](const Json& j, const char* cle) { return j.value(cle, std::string()); };
  for (std::size_t i = 0; i < 35; ++i) {
    const Json &e = v["carte"][i], &et = v["secteurs"][i];
    const jeu::SecteurVue& s = typee.secteurs[i];
    EXPECT_EQ(s.valide, i != 5) << i;
    if (i != 5) {
      EXPECT_EQ(s.col, e["col"].get<int>()) << i;
      EXPECT_EQ(s.lig, e["lig"].get<int>()) << i;
    }
    EXPECT_EQ(s.nom, texte(e, "nom")) << i;
    EXPECT_EQ(s.terrain, texte(e, "terrain")) << i;
    EXPECT_EQ(s.valeur, i == 4 ? 12 : e["valeur"].get<int>()) << i;
    EXPECT_EQ(s.majeur, e["majeur"].get<bool>()) << i;
    EXPECT_EQ(s.proprio, texte(et, "proprio")) << i;
    EXPECT_EQ(s.vu, et["vu"].get<bool>()) << i;
    EXPECT_EQ(s.bataille, et["bataille"].get<bool>()) << i;
    EXPECT_EQ(s.prise, i == 16 ? std::optional<double>(0.25) : std::nullopt) << i;
    EXPECT_EQ(s.prise_par, texte(et, "prise_par")) << i;
  }
  ASSERT_EQ(typee.compagnies.size(), v["compagnies"].size());
  for (std::size_t i = 0; i < typee.compagnies.size(); ++i) {
    const Json& e = v["compagnies"][i];
    const jeu::CompagnieVue& c = typee.compagnies[i];
    EXPECT_EQ(c.secteur, e["secteur"].get<int>()) << i;
    EXPECT_EQ(c.progres, e.value("progres", 0.0)) << i;
    using B = bool jeu::CompagnieVue::*;
    for (const auto& [cle, membre] : {std::pair<const char*, B>{"moi", &jeu::CompagnieVue::moi},
                                      {"alliance", &jeu::CompagnieVue::alliance},
                                      {"delegue_a_moi", &jeu::CompagnieVue::delegue_a_moi},
                                      {"kostrava", &jeu::CompagnieVue::kostrava},
                                      {"dispersee", &jeu::CompagnieVue::dispersee},
                                      {"en_bataille", &jeu::CompagnieVue::en_bataille}})
      EXPECT_EQ(c.*membre, e.value(cle, false)) << i << " " << cle;
    EXPECT_EQ(c.coalition, texte(e, "coalition")) << i;
    EXPECT_EQ(c.nom, texte(e, "nom")) << i;
    if (i != 0) {
      EXPECT_EQ(c.joueur, texte(e, "joueur")) << i;
    }
    const Json& f = moteur::json_membre(e, "force");
    const Json& fa = moteur::json_membre(e, "force_approx");
    EXPECT_EQ(c.force, f.is_number() ? std::optional<int>(f.get<int>()) : std::nullopt) << i;
    EXPECT_EQ(c.force_approx, fa.is_number() ? std::optional<int>(fa.get<int>()) : std::nullopt) << i;
  }
  // Les routes : celle du joueur entière, celle par le secteur que la carte ne dessine pas coupée devant lui.
  EXPECT_EQ(typee.compagnies[0].chemin, (std::vector<int>{10, 11}));
  EXPECT_EQ(typee.compagnies[2].chemin, std::vector<int>{});
  EXPECT_EQ(typee.compagnies[5].chemin, (std::vector<int>{11}));
  // Le nom du joueur nettoyé et borné à la mesure du pion.
  EXPECT_EQ(typee.compagnies[0].joueur, "Ana" + std::string(21, 'x'));
  EXPECT_EQ(typee.ma_coalition, "N");
  EXPECT_FALSE(typee.secteur_valide(5));
  EXPECT_FALSE(jeu::VueCarte::lire(jeu::FicheVue{}).a_carte);
}

}  // namespace
