// Acheminement de l'entrée : le plus haut d'abord, filtres, focus, boutons, champs, doigts, couches.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "moteur/ui/police.h"

using namespace moteur;

namespace {
// Noeud 3D qui reçoit ce que l'interface n'a pas pris.
struct Monde : Noeud {
  std::vector<TypeEvenement> recus;
  void entree_non_traitee(Evenement& e) override {
    recus.push_back(e.type);
    e.traite = true;
  }
};

struct Acheminement : ::testing::Test {
  Arbre arbre;
  Monde* monde = arbre.racine().creer<Monde>();
  CoucheUi* couche = arbre.racine().creer<CoucheUi>(10);
  void SetUp() override { GestionnaireUi::de(arbre).regler_taille_vue({800, 600}); }

  void clic(glm::vec2 p, int bouton = BOUTON_GAUCHE) {
    arbre.injecter(Evenement::mouvement(p, {0, 0}, 0));
    arbre.injecter(Evenement::clic(p, bouton, true, masque_bouton(bouton)));
    arbre.injecter(Evenement::clic(p, bouton, false, 0));
    arbre.image(0.016);
  }
  void clic_centre(Controle* c) { clic(c->rect_global().centre()); }
  void taper(const std::string& t) {
    arbre.injecter(Evenement::saisie(t));
    arbre.image(0.016);
  }
  void touche(std::int32_t t) {
    arbre.injecter(Evenement::clavier(t, true));
    arbre.injecter(Evenement::clavier(t, false));
    arbre.image(0.016);
  }
  Bouton* bouton(Noeud* parent, glm::vec2 pos, std::string texte = "OK") {
    auto* b = parent->creer<Bouton>(std::move(texte));
    b->regler_position(pos);
    b->regler_taille_min({100, 40});
    return b;
  }
};
}  // namespace

TEST_F(Acheminement, ClicAuCentreEmetPresseUneFoisEtPassageALaRacineVaAuMonde) {
  // Racine plein écran qui laisse passer le pointeur, comme celle du combat.
  auto* racine = couche->creer<Controle>();
  racine->regler_preregle(Preregle::rect_plein);
  racine->regler_filtre_souris(FiltreSouris::passe);
  auto* b = bouton(racine, {300, 200});
  int n = 0;
  b->presse.connecter([&] { ++n; });
  clic_centre(b);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(monde->recus.empty());
  // Ailleurs : la racine laisse aller l'appui aux gestionnaires d'entrée des noeuds.
  clic({50, 50});
  EXPECT_EQ(n, 1);
  EXPECT_EQ(monde->recus.size(), 3u);  // mouvement, appui, relâche
  // Un clic droit sur le bouton ne l'active pas et s'arrête sur lui.
  monde->recus.clear();
  clic(b->rect_global().centre(), BOUTON_DROIT);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(monde->recus.size(), 0u);
}

TEST_F(Acheminement, FiltresArretPasseIgnoreEtLePlusHautDAbord) {
  auto* b = bouton(couche, {100, 100});
  int n = 0;
  b->presse.connecter([&] { ++n; });
  // Un panneau par-dessus (enfant suivant) prend le clic.
  auto* p = couche->creer<Panneau>();
  p->regler_rect({{50, 50}, {300, 300}});
  clic_centre(b);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(monde->recus.empty());
  // Transparent au pointeur : le bouton dessous le reçoit.
  p->regler_filtre_souris(FiltreSouris::ignore);
  clic_centre(b);
  EXPECT_EQ(n, 1);
  // « Passe » : l'appui remonte aux parents du panneau (aucun ici) puis aux noeuds ; rien en dessous.
  p->regler_filtre_souris(FiltreSouris::passe);
  clic_centre(b);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(monde->recus.size(), 3u);
  // Couche plus haute : ses contrôles passent devant, même ajoutés avant.
  p->cacher();
  auto* haut = arbre.racine().creer<CoucheUi>(30);
  auto* q = haut->creer<Panneau>();
  q->regler_rect({{0, 0}, {800, 600}});
  auto* bas = arbre.racine().creer<CoucheUi>(5);
  auto* r = bas->creer<Panneau>();
  r->regler_rect({{0, 0}, {800, 600}});
  clic_centre(b);
  EXPECT_EQ(n, 1);
  haut->cacher();
  clic_centre(b);
  EXPECT_EQ(n, 2);
  // Liste des couches par ordre.
  auto couches = CoucheUi::lister(arbre.racine());
  ASSERT_EQ(couches.size(), 3u);
  EXPECT_EQ(couches[0]->ordre(), 5);
  EXPECT_EQ(couches[2]->ordre(), 30);
}

TEST_F(Acheminement, BasculeDesactiveEtRelacheAilleurs) {
  auto* b = bouton(couche, {100, 100});
  b->regler_bascule(true);
  std::vector<bool> etats;
  b->bascule_change.connecter(b, [&](bool v) { etats.push_back(v); });
  clic_centre(b);
  clic_centre(b);
  EXPECT_EQ(etats, (std::vector<bool>{true, false}));
  // Désactivé : rien, et le clic ne traverse pas.
  b->regler_desactive(true);
  clic_centre(b);
  EXPECT_EQ(etats.size(), 2u);
  EXPECT_TRUE(monde->recus.empty());
  EXPECT_EQ(b->etat(), "desactive");
  // Appui sur le bouton, relâche ailleurs : annulé.
  b->regler_desactive(false);
  int n = 0;
  b->presse.connecter([&] { ++n; });
  const glm::vec2 c = b->rect_global().centre();
  arbre.injecter(Evenement::mouvement(c, {0, 0}, 0));
  arbre.injecter(Evenement::clic(c, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.image(0.016);
  EXPECT_TRUE(b->enfonce());
  EXPECT_EQ(b->etat(), "survol_appui");
  arbre.injecter(Evenement::mouvement({600, 500}, {0, 0}, MASQUE_GAUCHE));
  arbre.injecter(Evenement::clic({600, 500}, BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(b->enfonce());
  EXPECT_EQ(b->etat(), "normal");
}

// Un appui pris par le monde, glissé puis relâché au-dessus d'un panneau : le glisser et le relâché
// vont au monde ; un mouvement sans bouton tenu au-dessus du panneau, un clic sur lui, restent au panneau.
TEST_F(Acheminement, GlisserDuMondeAuDessusDUnPanneau) {
  auto* p = couche->creer<Panneau>();
  p->regler_rect({{400, 300}, {200, 200}});
  arbre.injecter(Evenement::mouvement({100, 100}, {0, 0}, 0));
  arbre.injecter(Evenement::clic({100, 100}, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.injecter(Evenement::mouvement({500, 400}, {400, 300}, MASQUE_GAUCHE));
  arbre.injecter(Evenement::clic({500, 400}, BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  EXPECT_EQ(monde->recus, (std::vector<TypeEvenement>{TypeEvenement::mouvement_souris, TypeEvenement::bouton_souris,
                                                      TypeEvenement::mouvement_souris, TypeEvenement::bouton_souris}));
  monde->recus.clear();
  arbre.injecter(Evenement::mouvement({510, 410}, {10, 10}, 0));
  clic({500, 400});
  EXPECT_TRUE(monde->recus.empty());
}

TEST_F(Acheminement, SurvolEtInfoBulle) {
  Horloges::activer_virtuel(0.1);
  auto* b = bouton(couche, {100, 100});
  b->regler_info_bulle("Afficher ou cacher le détail");
  int entrees = 0, sorties = 0;
  b->souris_entree.connecter([&] { ++entrees; });
  b->souris_sortie.connecter([&] { ++sorties; });
  arbre.injecter(Evenement::mouvement(b->rect_global().centre(), {0, 0}, 0));
  arbre.image(0.016);
  EXPECT_TRUE(b->survole());
  EXPECT_EQ(b->etat(), "survol");
  auto& g = GestionnaireUi::de(arbre);
  EXPECT_EQ(g.info_bulle_affichee(), "");
  arbre.executer_images(6, 0.1);
  EXPECT_EQ(g.info_bulle_affichee(), "Afficher ou cacher le détail");
  arbre.injecter(Evenement::mouvement({700, 500}, {0, 0}, 0));
  arbre.image(0.016);
  EXPECT_EQ(entrees, 1);
  EXPECT_EQ(sorties, 1);
  EXPECT_EQ(g.info_bulle_affichee(), "");
  Horloges::desactiver_virtuel();
}

TEST_F(Acheminement, FocusClavierEtModeAucun) {
  auto* champ = couche->creer<ChampTexte>();
  champ->regler_rect({{10, 10}, {200, 40}});
  auto* b = bouton(couche, {10, 100});
  b->regler_mode_focus(ModeFocus::aucun);
  std::vector<std::int32_t> touches;
  struct Cle : Noeud {
    std::vector<std::int32_t>* t;
    void entree_non_traitee(Evenement& e) override {
      if (e.type == TypeEvenement::touche && e.enfonce) t->push_back(e.touche);
    }
  };
  arbre.racine().creer<Cle>()->t = &touches;
  clic_centre(champ);
  EXPECT_TRUE(champ->a_focus());
  touche('g');
  EXPECT_TRUE(touches.empty());  // une lettre pendant la frappe ne sert pas de raccourci
  touche(touche::F1);
  EXPECT_EQ(touches, (std::vector<std::int32_t>{touche::F1}));
  // Un appui ailleurs finit la saisie, même sur un bouton qui ne prend pas le focus ou dans le monde ; un appui
  // dans le champ la garde ; Échap la finit sans aller plus loin que le champ.
  int presses = 0;
  b->presse.connecter(b, [&presses] { ++presses; });
  struct Cas {
    const char* quoi;
    std::function<void()> geste;
    bool garde;
  };
  const Cas cas[] = {
      {"appui dans le champ", [&] { clic({20, 20}); }, true},
      {"bouton sans focus", [&] { clic_centre(b); }, false},
      {"appui dans le monde", [&] { clic({700, 500}); }, false},
      {"Échap", [&] { touche(touche::ECHAP); }, false},
  };
  for (const Cas& k : cas) {
    clic_centre(champ);
    ASSERT_TRUE(champ->a_focus()) << k.quoi;
    touches.clear();
    k.geste();
    EXPECT_EQ(champ->a_focus(), k.garde) << k.quoi;
    EXPECT_TRUE(touches.empty()) << k.quoi << " : Échap reste au champ";
    touche('g');
    EXPECT_EQ(touches.empty(), k.garde) << k.quoi << " : les touches vont au jeu une fois la saisie finie";
  }
  EXPECT_EQ(presses, 1) << "le bouton qui finit la saisie fait aussi son action";
  clic_centre(champ);
  // Caché : le focus part, les touches vont aux noeuds.
  champ->cacher();
  EXPECT_FALSE(champ->a_focus());
  touche('g');
  EXPECT_EQ(touches.back(), 'g');
}

TEST_F(Acheminement, ChampSecretLongueurMaxEntreeEtEffacement) {
  auto* champ = couche->creer<ChampTexte>();
  champ->regler_rect({{10, 10}, {300, 40}});
  champ->regler_secret(true);
  champ->regler_longueur_max(10);
  std::vector<std::string> changes, valides;
  champ->texte_change.connecter([&](const std::string& t) { changes.push_back(t); });
  champ->valide.connecter([&](const std::string& t) { valides.push_back(t); });
  // Sans focus, la saisie ne va pas au champ.
  taper("x");
  EXPECT_EQ(champ->texte(), "");
  clic_centre(champ);
  taper("mot de");
  taper(" passé€");
  EXPECT_EQ(champ->texte(), "mot de pas");  // 10 caractères au plus
  EXPECT_EQ(champ->texte_affiche(), "••••••••••");
  EXPECT_EQ(champ->curseur(), 10);
  touche(touche::RETOUR_ARRIERE);
  touche(touche::GAUCHE);
  touche(touche::SUPPR);
  EXPECT_EQ(champ->texte(), "mot de p");
  taper("é");
  EXPECT_EQ(champ->texte(), "mot de pé");
  touche(touche::ENTREE);
  EXPECT_EQ(valides, (std::vector<std::string>{"mot de pé"}));
  EXPECT_EQ(changes.back(), "mot de pé");
  EXPECT_EQ(changes.size(), 5u);
}

TEST_F(Acheminement, DoigtCommeLaSourisEtSourisEmuleeIgnoree) {
  auto* b = bouton(couche, {100, 100});
  int n = 0;
  b->presse.connecter([&] { ++n; });
  const glm::vec2 c = b->rect_global().centre();
  arbre.injecter(Evenement::doigt_pose(0, c, true));
  arbre.injecter(Evenement::doigt_pose(0, c, false));
  arbre.image(0.016);
  EXPECT_EQ(n, 1);
  // La copie souris que la plateforme synthétise du même doigt n'active pas une deuxième fois.
  Evenement e = Evenement::clic(c, BOUTON_GAUCHE, true, MASQUE_GAUCHE);
  e.emule = true;
  Evenement f = Evenement::clic(c, BOUTON_GAUCHE, false, 0);
  f.emule = true;
  arbre.injecter(e);
  arbre.injecter(f);
  arbre.image(0.016);
  EXPECT_EQ(n, 1);
  // Un deuxième doigt n'est pas pris par l'interface.
  monde->recus.clear();
  arbre.injecter(Evenement::doigt_pose(1, c, true));
  arbre.image(0.016);
  EXPECT_EQ(monde->recus.size(), 1u);
}

TEST_F(Acheminement, PendantLaPauseEtRacineAgrandieCliqueeAuCentre) {
  arbre.regler_pause(true);
  auto* r = couche->creer<Controle>();
  r->regler_filtre_souris(FiltreSouris::passe);
  r->regler_echelle({1.5f, 1.5f});
  r->regler_taille({800 / 1.5f, 400});
  auto* b = bouton(r, {300, 200});
  int n = 0;
  b->presse.connecter([&] { ++n; });
  // Juste hors du bouton (à l'écran) : rien ; au centre : pris, pause ou pas.
  const Rect2D g = b->rect_global();
  clic(g.fin() + glm::vec2(1.0f));
  EXPECT_EQ(n, 0);
  clic_centre(b);
  EXPECT_EQ(n, 1);
}

TEST_F(Acheminement, ListeOptionsOuvreChoisitEtFermeAuClicAilleurs) {
  auto* l = couche->creer<ListeOptions>();
  l->regler_position({100, 100});
  l->ajouter_element("Zarakh");
  l->ajouter_element("Arvel", 7);
  l->ajouter_element("Vargen");
  EXPECT_EQ(l->selection(), 0);
  std::vector<int> choix;
  l->element_choisi.connecter([&](int i) { choix.push_back(i); });
  clic_centre(l);
  ASSERT_TRUE(l->ouverte());
  const Rect2D e1 = l->menu()->rect_element_global(1);
  EXPECT_GE(e1.position.y, l->rect_global().fin().y);
  clic(e1.centre());
  EXPECT_FALSE(l->ouverte());
  EXPECT_EQ(choix, (std::vector<int>{1}));
  EXPECT_EQ(l->texte(), "Arvel");
  EXPECT_EQ(l->id_selection(), 7);
  // Ouvert puis appui ailleurs : fermé, rien choisi, l'appui ne va pas au monde.
  clic_centre(l);
  ASSERT_TRUE(l->ouverte());
  arbre.injecter(Evenement::clic({700, 550}, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.image(0.016);
  EXPECT_FALSE(l->ouverte());
  EXPECT_EQ(choix.size(), 1u);
  EXPECT_TRUE(monde->recus.empty());
}

TEST_F(Acheminement, CompteurFlechesMolettePasEtBornes) {
  auto* c = couche->creer<Compteur>();
  c->regler_rect({{100, 100}, {120, 40}});
  c->regler_min(1);
  c->regler_max(5);
  c->regler_pas(2);
  std::vector<double> v;
  c->valeur_changee.connecter([&](double x) { v.push_back(x); });
  const glm::vec2 o = c->rect_global().position;
  clic(o + c->zone_fleche(true).centre());
  clic(o + c->zone_fleche(true).centre());
  clic(o + c->zone_fleche(true).centre());  // borné à 5
  arbre.injecter(Evenement::roulette(c->rect_global().centre(), {0, -1}));
  arbre.image(0.016);
  EXPECT_EQ(v, (std::vector<double>{3, 5, 3}));
  c->regler_valeur(4.2);  // arrondi au pas depuis le minimum
  EXPECT_EQ(c->valeur(), 5);
}

TEST_F(Acheminement, ViderUnConteneurDepuisLeSignalDUnDeSesBoutons) {
  auto* v = couche->creer<BoiteV>();
  auto* b = v->creer<Bouton>("Retirer");
  b->regler_taille_min({100, 40});
  Lien<Bouton> lien(b);
  b->presse.connecter([&] { v->retirer_tous_enfants(); });
  clic_centre(b);
  EXPECT_EQ(v->nombre_enfants(), 0u);
  EXPECT_FALSE(lien.valide());  // libéré à la fin de l'image
}

TEST_F(Acheminement, InfoBulleRetoucheeParControleSinonParLesThemes) {
  Horloges::activer_virtuel(0.1);
  auto mono = Police::charger("ibmplexmono/IBMPlexMono-Medium.ttf");
  ASSERT_TRUE(mono);
  // Un thème d'écran qui donne l'allure des bulles à tout son sous-arbre.
  auto theme = std::make_shared<Theme>();
  auto fond_ecran = StyleBoite::creer({0.08f, 0.09f, 0.11f, 0.97f});
  theme->regler_style("InfoBulle", "panneau", fond_ecran);
  theme->regler_couleur("InfoBulle", "texte", {1, 1, 1, 1});  // blanc : une vraie valeur, pas « rien »
  auto* ecran = couche->creer<Controle>();
  ecran->regler_preregle(Preregle::rect_plein);
  ecran->regler_filtre_souris(FiltreSouris::passe);
  ecran->regler_theme(theme);
  auto* simple = bouton(ecran, {100, 100});
  auto* retouche = bouton(ecran, {100, 200});
  auto propre = StyleBoite::creer({0.36f, 0.17f, 0.04f, 0.96f});
  retouche->regler_style_info_bulle(propre);
  retouche->regler_couleur_info_bulle({1.0f, 0.82f, 0.69f, 1});
  retouche->regler_police_info_bulle(mono, 22);
  auto* dehors = bouton(couche, {400, 100});  // hors de l'écran thématisé : thème par défaut
  dehors->regler_taille_police(20);

  struct Cas {
    Controle* c;
    StylePartage panneau;
    glm::vec4 couleur;
    const Police* police;
    int taille;
  };
  const Theme& d = Theme::defaut();
  const Cas cas[] = {
      {simple, fond_ecran, {1, 1, 1, 1}, simple->police_theme().get(), simple->taille_police_theme() - 2},
      {retouche, propre, {1.0f, 0.82f, 0.69f, 1}, mono.get(), 22},
      {dehors, d.style("InfoBulle", "panneau"), *d.couleur("InfoBulle", "texte"), dehors->police_theme().get(), 18},
  };
  for (const Cas& c : cas) {
    const auto a = c.c->aspect_info_bulle();
    EXPECT_EQ(a.panneau, c.panneau);
    EXPECT_EQ(a.couleur, c.couleur);
    EXPECT_EQ(a.police.get(), c.police);
    EXPECT_EQ(a.taille, c.taille);
  }

  // La bulle dessinée suit la retouche : fond, couleur et atlas de la police à sa taille ; deux lignes.
  retouche->regler_info_bulle("Coût : 120 kervo\nDurée : 40 s");
  arbre.injecter(Evenement::mouvement(retouche->rect_global().centre(), {0, 0}, 0));
  arbre.executer_images(7, 0.1);
  ListeDessin2D l;
  GestionnaireUi::de(arbre).remplir(l, {800, 600});
  float haut = 1e9f, bas = -1e9f;
  bool texte = false;
  for (const Lot2D& lot : l.lots)
    for (const Sommet2D& s : lot.sommets) {
      if (!lot.texture && s.couleur == propre->fond) {
        haut = std::min(haut, s.position.y);
        bas = std::max(bas, s.position.y);
      }
      if (lot.texture && lot.texture == mono->page_atlas(22, 0) && s.couleur == glm::vec4(1.0f, 0.82f, 0.69f, 1))
        texte = true;
    }
  EXPECT_TRUE(texte);
  EXPECT_NEAR(bas - haut, 2 * std::ceil(mono->hauteur_ligne(22)) + propre->taille_marges().y, 2.0f);
  Horloges::desactiver_virtuel();
}

TEST_F(Acheminement, CacheOuRetireEnPleinAppuiLaRelacheNActiveRien) {
  // Un raccourci ferme le panneau pendant que le bouton est tenu ; ou le code vide la liste.
  struct Cas {
    const char* quoi;
    bool retirer;
  };
  for (const Cas& c : {Cas{"caché", false}, Cas{"retiré", true}}) {
    auto* panneau = couche->creer<Panneau>();
    panneau->regler_rect({{50, 50}, {300, 300}});
    auto* b = bouton(panneau, {50, 50});
    b->regler_info_bulle("Fermer");
    int n = 0;
    b->presse.connecter([&] { ++n; });
    const glm::vec2 p = b->rect_global().centre();
    arbre.injecter(Evenement::mouvement(p, {0, 0}, 0));
    arbre.injecter(Evenement::clic(p, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
    arbre.image(0.016);
    ASSERT_TRUE(b->enfonce()) << c.quoi;
    if (c.retirer)
      panneau->retirer_tous_enfants();
    else
      panneau->cacher();
    EXPECT_FALSE(b->enfonce()) << c.quoi;
    EXPECT_FALSE(b->a_focus()) << c.quoi;
    EXPECT_EQ(GestionnaireUi::de(arbre).survol(), nullptr) << c.quoi;
    arbre.injecter(Evenement::clic(p, BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
    EXPECT_EQ(n, 0) << c.quoi;
    panneau->liberer();
    arbre.image(0.016);
  }
}
