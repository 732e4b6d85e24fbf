// Champ de texte : sélection (clavier et souris), sauts de mot, remplacement, saisie masquée,
// clignotement du curseur et défilement du texte dans un champ étroit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/gestionnaire_ui.h"

using namespace moteur;

namespace {
constexpr std::int32_t MAJ = 1, CTRL = 2;

struct Champ : ::testing::Test {
  Arbre arbre;
  CoucheUi* couche = arbre.racine().creer<CoucheUi>(10);
  ChampTexte* champ = couche->creer<ChampTexte>();
  void SetUp() override {
    GestionnaireUi::de(arbre).regler_taille_vue({800, 600});
    champ->regler_rect({{10, 10}, {400, 40}});
    champ->prendre_focus();
  }
  void TearDown() override { Horloges::desactiver_virtuel(); }

  void touche(std::int32_t t, std::int32_t mods = 0) {
    Modificateurs m;
    m.maj = mods & MAJ;
    m.ctrl = mods & CTRL;
    arbre.injecter(Evenement::clavier(t, true, 0, m));
    arbre.injecter(Evenement::clavier(t, false, 0, m));
    arbre.image(0.016);
  }
  void taper(const std::string& t) {
    arbre.injecter(Evenement::saisie(t));
    arbre.image(0.016);
  }
  // Abscisse à l'écran de la frontière avant le caractère k du texte affiché.
  glm::vec2 point(int k) const {
    const std::string aff = champ->texte_affiche();
    std::size_t o = 0;
    for (int i = 0; i < k; ++i) lire_utf8(aff, o);
    const auto p = champ->police_theme();
    const float x = champ->style_theme("normal")->marge_effective(GAUCHE) +
                    p->largeur(aff.substr(0, o), champ->taille_police_theme(), Theme::police_secours().get()) -
                    champ->defilement();
    return champ->rect_global().position + glm::vec2(x, 20);
  }
  void clic(glm::vec2 p, std::int32_t mods = 0, bool double_clic = false) {
    Modificateurs m;
    m.maj = mods & MAJ;
    arbre.injecter(Evenement::mouvement(p, {0, 0}, 0));
    arbre.injecter(Evenement::clic(p, BOUTON_GAUCHE, true, MASQUE_GAUCHE, m, double_clic));
    arbre.injecter(Evenement::clic(p, BOUTON_GAUCHE, false, 0, m, double_clic));
    arbre.image(0.016);
  }
  struct Etat {
    std::string texte;
    int ancre, curseur;
    bool operator==(const Etat&) const = default;
  };
  Etat etat() const {
    const bool avant = champ->a_selection() && champ->curseur() == champ->selection_debut();
    return {champ->texte(), avant ? champ->selection_fin() : champ->selection_debut(), champ->curseur()};
  }
};

std::ostream& operator<<(std::ostream& o, const Champ::Etat& e) {
  return o << '"' << e.texte << "\" " << e.ancre << "→" << e.curseur;
}
}  // namespace

TEST_F(Champ, ToucheParToucheSelectionSautsDeMotEtRemplacement) {
  // « Une base déployée » : mots en 0..3, 4..8, 9..17 (caractères, accents compris).
  const std::string t = "Une base déployée";
  struct Cas {
    const char* quoi;
    int ancre, curseur;  // état de départ
    std::vector<std::pair<std::int32_t, std::int32_t>> touches;
    std::string saisie;  // tapée après les touches
    Etat attendu;
  };
  const Cas cas[] = {
      {"Début, Fin", 9, 9, {{touche::DEBUT, 0}}, "", {t, 0, 0}},
      {"Maj+Gauche ×3 depuis la fin", 17, 17, {{touche::GAUCHE, MAJ}, {touche::GAUCHE, MAJ}, {touche::GAUCHE, MAJ}}, "",
       {t, 17, 14}},
      {"Ctrl+Gauche : début du mot, puis du précédent", 17, 17, {{touche::GAUCHE, CTRL}, {touche::GAUCHE, CTRL}}, "",
       {t, 4, 4}},
      {"Ctrl+Droite : fin du mot, puis du suivant", 0, 0, {{touche::DROITE, CTRL}, {touche::DROITE, CTRL}}, "",
       {t, 8, 8}},
      {"Ctrl+Maj+Gauche sélectionne le dernier mot", 17, 17, {{touche::GAUCHE, CTRL | MAJ}}, "", {t, 17, 9}},
      {"Maj+Début depuis le milieu", 8, 8, {{touche::DEBUT, MAJ}}, "", {t, 8, 0}},
      {"Gauche replie la sélection à son début", 4, 8, {{touche::GAUCHE, 0}}, "", {t, 4, 4}},
      {"Droite replie la sélection à sa fin", 8, 4, {{touche::DROITE, 0}}, "", {t, 8, 8}},
      {"Retour arrière efface la sélection", 4, 9, {{touche::RETOUR_ARRIERE, 0}}, "", {"Une déployée", 4, 4}},
      {"Suppr efface la sélection", 9, 3, {{touche::SUPPR, 0}}, "", {"Unedéployée", 3, 3}},
      {"La frappe remplace la sélection", 4, 8, {}, "cité", {"Une cité déployée", 8, 8}},
      {"Ctrl+A puis frappe", 5, 5, {{touche::A, CTRL}}, "É", {"É", 1, 1}},
      {"Un saut de ligne seul ne retire pas la sélection", 4, 8, {}, "\n", {t, 4, 8}},
  };
  for (const Cas& c : cas) {
    champ->regler_texte(t);
    champ->selectionner(c.ancre, c.curseur);
    for (auto [k, m] : c.touches) touche(k, m);
    if (!c.saisie.empty()) taper(c.saisie);
    EXPECT_EQ(etat(), c.attendu) << c.quoi;
  }
  // La ponctuation sépare les mots : « l'unité » se parcourt en « l », « ' », « unité ».
  champ->regler_texte("l'unité n° 3");
  touche(touche::GAUCHE, CTRL);
  touche(touche::GAUCHE, CTRL);
  EXPECT_EQ(champ->curseur(), 8);
  touche(touche::GAUCHE, CTRL);
  EXPECT_EQ(champ->curseur(), 2);
  champ->selectionner(2, 7);
  EXPECT_EQ(champ->texte_selectionne(), "unité");
}

TEST_F(Champ, LongueurMaxAvecSelectionEtSignalUnParEdition) {
  champ->regler_longueur_max(10);
  champ->regler_texte("abcdefghij");
  std::vector<std::string> changes;
  champ->texte_change.connecter([&](const std::string& s) { changes.push_back(s); });
  // La sélection remplacée libère sa place : trois caractères sélectionnés, trois entrent.
  champ->selectionner(3, 6);
  taper("XYZW");
  EXPECT_EQ(champ->texte(), "abcXYZghij");
  // Plein et sans sélection : rien n'entre, rien n'est émis ; un déplacement n'émet rien.
  taper("Q");
  touche(touche::GAUCHE, MAJ);
  EXPECT_EQ(changes, (std::vector<std::string>{"abcXYZghij"}));
  // Non éditable : la sélection reste possible, l'effacement non.
  champ->regler_editable(false);
  touche(touche::A, CTRL);
  touche(touche::SUPPR);
  taper("x");
  EXPECT_EQ(champ->texte(), "abcXYZghij");
  EXPECT_EQ(champ->texte_selectionne(), "abcXYZghij");
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Champ, SourisClicMajClicGlisserEtDoubleClic) {
  champ->regler_texte("Dépôt de munitions");
  champ->prendre_focus();
  clic(point(3));
  EXPECT_EQ(etat(), (Etat{champ->texte(), 3, 3}));
  clic(point(8), MAJ);
  EXPECT_EQ(etat(), (Etat{champ->texte(), 3, 8}));
  EXPECT_EQ(champ->texte_selectionne(), "ôt de");
  // Glisser : de 9 à 12.
  arbre.injecter(Evenement::mouvement(point(9), {0, 0}, 0));
  arbre.injecter(Evenement::clic(point(9), BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.injecter(Evenement::mouvement(point(12), {10, 0}, MASQUE_GAUCHE));
  arbre.injecter(Evenement::clic(point(12), BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  EXPECT_EQ(etat(), (Etat{champ->texte(), 9, 12}));
  // Un mouvement sans bouton ensuite ne change rien.
  arbre.injecter(Evenement::mouvement(point(2), {0, 0}, 0));
  arbre.image(0.016);
  EXPECT_EQ(champ->curseur(), 12);
  // Double clic au milieu d'un mot, et sur le dernier caractère d'un mot (moitié droite).
  clic((point(11) + point(12)) * 0.5f, 0, true);
  EXPECT_EQ(champ->texte_selectionne(), "munitions");
  clic(point(5) - glm::vec2(1, 0), 0, true);
  EXPECT_EQ(champ->texte_selectionne(), "Dépôt");
}

TEST_F(Champ, SaisieMasqueeNeMontreJamaisLeTexte) {
  champ->regler_secret(true);
  champ->regler_texte("mot de passe");
  // Sauts de mot : au bout, les espaces ne se devinent pas.
  touche(touche::GAUCHE, CTRL);
  EXPECT_EQ(champ->curseur(), 0);
  touche(touche::DROITE, CTRL | MAJ);
  EXPECT_EQ(etat(), (Etat{"mot de passe", 0, 12}));
  std::string puces;
  for (int i = 0; i < 12; ++i) puces += "•";
  EXPECT_EQ(champ->texte_selectionne(), puces);
  // Double clic : tout, pas un mot.
  clic(point(5), 0, true);
  EXPECT_EQ(champ->selection_debut(), 0);
  EXPECT_EQ(champ->selection_fin(), 12);
  champ->selectionner(4, 6);
  champ->regler_caractere_secret("*");
  EXPECT_EQ(champ->texte_selectionne(), "**");
  EXPECT_EQ(champ->texte_affiche(), "************");
  // La frappe remplace la sélection dans le vrai texte.
  taper("é");
  EXPECT_EQ(champ->texte(), "mot é passe");
}

namespace {
// Sommets de la liste de dessin d'une couleur exacte (le curseur a la sienne dans le thème).
int sommets_de(const ListeDessin2D& l, glm::vec4 c) {
  int n = 0;
  for (const Lot2D& lot : l.lots)
    for (const Sommet2D& s : lot.sommets) n += s.couleur == c;
  return n;
}
}  // namespace

TEST_F(Champ, CurseurClignoteSurLHorlogeReellePendantLaPauseEtSeRallumeALaFrappe) {
  Horloges::activer_virtuel(0.1);
  arbre.regler_pause(true);
  champ->regler_texte("Ravitaillement");
  auto& g = GestionnaireUi::de(arbre);
  const glm::vec4 couleur = champ->couleur_theme("curseur");
  auto dessine = [&] {
    ListeDessin2D l;
    g.remplir(l, {800, 600});
    return sommets_de(l, couleur) > 0;
  };
  EXPECT_TRUE(champ->curseur_visible());
  EXPECT_TRUE(dessine());
  arbre.executer_images(6, 0.1);  // 0,6 s : éteint
  EXPECT_FALSE(champ->curseur_visible());
  EXPECT_FALSE(dessine());
  arbre.executer_images(5, 0.1);  // 1,1 s : rallumé
  EXPECT_TRUE(champ->curseur_visible());
  EXPECT_TRUE(dessine());
  arbre.executer_images(5, 0.1);
  EXPECT_FALSE(dessine());
  // Une frappe (ou un déplacement) le rallume tout de suite.
  taper("s");
  EXPECT_TRUE(champ->curseur_visible());
  EXPECT_TRUE(dessine());
  arbre.executer_images(6, 0.1);
  touche(touche::GAUCHE);
  EXPECT_TRUE(dessine());
  // Sans focus, ou non éditable : pas de curseur.
  champ->regler_editable(false);
  EXPECT_FALSE(dessine());
  champ->regler_editable(true);
  champ->relacher_focus();
  EXPECT_FALSE(dessine());
}

TEST_F(Champ, ChampEtroitDefileAvecLeCurseurEtDecoupeSonTexte) {
  champ->regler_rect({{10, 10}, {90, 40}});
  const Rect2D zone{{10 + 6, 10 + 4}, {90 - 12, 40 - 8}};  // marges du style normal par défaut
  const std::string long_texte = "Expédition vers la ligne de front";
  taper(long_texte);
  ASSERT_EQ(champ->texte(), long_texte);
  // Curseur au bout, dans la zone : le texte est passé à gauche.
  EXPECT_GT(champ->defilement(), 0);
  const glm::vec2 c = point(champ->curseur());
  EXPECT_GE(c.x, zone.position.x);
  EXPECT_LE(c.x, zone.fin().x);
  // Début : tout revient ; un pas à droite n'y change rien ; Fin : de nouveau au bout.
  touche(touche::DEBUT);
  EXPECT_EQ(champ->defilement(), 0);
  touche(touche::DROITE);
  EXPECT_EQ(champ->defilement(), 0);
  touche(touche::FIN);
  const float bout = champ->defilement();
  EXPECT_GT(bout, 0);
  // Le texte raccourcit : pas de vide à droite, et tout effacé revient à zéro.
  touche(touche::RETOUR_ARRIERE);
  EXPECT_LT(champ->defilement(), bout);
  touche(touche::A, CTRL);
  touche(touche::RETOUR_ARRIERE);
  EXPECT_EQ(champ->defilement(), 0);
  // Le texte dessiné est découpé à la zone de texte.
  taper(long_texte);
  ListeDessin2D l;
  GestionnaireUi::de(arbre).remplir(l, {800, 600});
  int lots_texte = 0;
  for (const Lot2D& lot : l.lots) {
    if (!lot.texture) continue;
    ++lots_texte;
    EXPECT_TRUE(lot.decoupe);
    EXPECT_EQ(lot.rect_decoupe, zone.vec());
  }
  EXPECT_GT(lots_texte, 0);
  // Un clic vise le caractère affiché sous le pointeur, défilement compris.
  const int vise = champ->nombre_caracteres() - 3;
  clic(point(vise));
  EXPECT_EQ(champ->curseur(), vise);
}
