// Texte : polices réelles (chargement, compléments, secours), crénage, mesures, retour à la ligne,
// points de suspension, majuscules, thèmes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "moteur/ui/police.h"

using namespace moteur;

namespace {
const char* const POLICES[] = {
    "barlowcondensed/BarlowCondensed-SemiBold.ttf", "barlowcondensed/BarlowCondensed-Medium.ttf",
    "ibmplexsans/IBMPlexSans-Variable.ttf",         "ibmplexmono/IBMPlexMono-Medium.ttf",
    "rajdhani/Rajdhani-SemiBold.ttf",               "sharetechmono/ShareTechMono-Regular.ttf",
    "sairastencilone/SairaStencilOne-Regular.ttf",  "archivonarrow/ArchivoNarrow-Variable.ttf",
};
std::shared_ptr<Police> plex() {
  static auto p = Police::charger("ibmplexsans/IBMPlexSans-Variable.ttf");
  return p;
}
}  // namespace

TEST(Police, LesHuitFichiersDuThemeSeChargentEtCouvrentLeFrancais) {
  const std::u32string accents = U"éèêëàâçîïôûùüÿœæÉÈÊÀÇÔŒ«»…—·°’";
  for (const char* chemin : POLICES) {
    auto p = Police::charger(chemin);
    ASSERT_TRUE(p) << chemin;
    for (char32_t c : accents) EXPECT_TRUE(p->a_caractere(c)) << chemin << " U+" << std::hex << int(c);
  }
  // Les deux polices variables ont leur complément latin étendu comme second fichier.
  EXPECT_EQ(plex()->nombre_fichiers(), 2u);
  EXPECT_EQ(Police::charger(POLICES[0])->nombre_fichiers(), 1u);
  EXPECT_FALSE(Police::charger("absente/Nulle.ttf"));
  ASSERT_TRUE(Police::secours_plateforme());
}

TEST(Police, CrenageEtMesureDUneChaineFrancaise) {
  auto p = plex();
  // « AV » est crénée par la table GPOS : plus courte que ses deux lettres mesurées seules.
  EXPECT_LT(p->largeur("AV", 20), p->largeur("A", 20) + p->largeur("V", 20) - 0.5f);
  EXPECT_LT(p->largeur("Ty", 20), p->largeur("T", 20) + p->largeur("y", 20) - 0.5f);
  const std::string s = "Défaite : « Les unités de la base sont rentrées »";
  const float w = p->largeur(s, 18);
  EXPECT_GT(w, 300.0f);
  EXPECT_LT(w, 500.0f);
  // La mesure suit la taille, la ligne aussi.
  EXPECT_NEAR(p->largeur(s, 36), 2.0f * w, w * 0.03f);
  EXPECT_GT(p->ascendante(18), 12.0f);
  EXPECT_NEAR(p->hauteur_ligne(18), p->ascendante(18) + p->descendante(18), 1e-4f);
}

TEST(Police, SignesVenusDuSecoursEtEspaceFine) {
  auto p = plex();
  const Police* secours = Police::secours_plateforme().get();
  const std::string s = "◆ Vargen ⇄ ▸▾▴◂ ⚑ ✓ → n° 3 − 2";
  auto g = p->faconner(s, 18, secours);
  int du_secours = 0, manquants = 0;
  for (const auto& x : g) {
    if (x.police == secours) ++du_secours;
    if (x.glyphe == 0 && !x.vide) ++manquants;
  }
  EXPECT_EQ(manquants, 0);
  EXPECT_EQ(du_secours, 9);  // ◆ ⇄ ▸ ▾ ▴ ◂ ⚑ ✓ →
  EXPECT_EQ(g.front().police, secours);
  // Liste propre à la police : essayée avant celle du thème.
  auto mono = Police::charger("ibmplexmono/IBMPlexMono-Medium.ttf");
  mono->regler_secours({Police::secours_plateforme()});
  EXPECT_EQ(mono->faconner("✓", 16).front().police, secours);
  // U+202F : une espace étroite, dans aucun fichier.
  auto f = p->faconner("12\u202F%", 20, secours);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_TRUE(f[2].vide);
  EXPECT_NEAR(f[2].avance, p->largeur(" ", 20) * 0.5f, 1e-3f);
}

TEST(TexteUi, RetourLigneSuspensionEtMajuscules) {
  auto p = plex();
  const float w = p->largeur("Choisissez votre", 16) - 1.0f;
  const auto l = texte_ui::couper(*p, "Choisissez votre faction\nElle donne vos unités", 16, w, true, nullptr);
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "Choisissez");
  EXPECT_EQ(l[1], "votre faction");
  for (const auto& x : l) EXPECT_LE(p->largeur(x, 16), w);
  // Sans retour : une ligne par paragraphe, même trop longue.
  EXPECT_EQ(texte_ui::couper(*p, "a b c\nd", 16, 1.0f, false, nullptr).size(), 2u);
  const std::string t = texte_ui::tronquer(*p, "Corps expéditionnaire (3/8)", 16, 90.0f, nullptr);
  EXPECT_EQ(t.substr(t.size() - 3), "…");
  EXPECT_LE(p->largeur(t, 16), 90.0f);
  EXPECT_EQ(texte_ui::tronquer(*p, "Court", 16, 90.0f, nullptr), "Court");
}

TEST(TexteUi, EtiquetteDecoupeSuspensionEtMajusculesDansLeThemeParDefautRemplace) {
  Arbre arbre;
  auto* c = arbre.racine().creer<CoucheUi>(1);
  auto* l = c->creer<Etiquette>("Reconnaître la zone nord");
  const float large = l->taille_min_combinee().x;
  l->regler_majuscules(true);
  EXPECT_GT(l->taille_min_combinee().x, large);
  EXPECT_EQ(l->texte_affiche(), "RECONNAÎTRE LA ZONE NORD");
  l->regler_points_suspension(true);
  EXPECT_EQ(l->taille_min_combinee().x, 0);
  l->regler_taille({80, 20});
  ASSERT_EQ(l->lignes().size(), 1u);
  EXPECT_EQ(l->lignes()[0].substr(l->lignes()[0].size() - 3), "…");
  // Thème par défaut dont la police est remplacée : toute étiquette sans thème la prend.
  auto ancienne = Theme::defaut().police_defaut();
  Theme::defaut().regler_police_defaut(plex());
  EXPECT_EQ(l->police_theme(), plex());
  // Un thème d'ancêtre, puis une retouche propre, passent devant.
  auto t = std::make_shared<Theme>();
  auto titres = Police::charger(POLICES[0]);
  t->regler_police("Etiquette", "police", titres);
  t->regler_taille_defaut(20);
  t->regler_couleur("Etiquette", "texte", {1, 0, 0, 1});
  auto* racine = c->creer<Controle>();
  racine->regler_theme(t);
  auto* l2 = racine->creer<Etiquette>("x");
  auto* b = racine->creer<Bouton>("y");
  EXPECT_EQ(l2->police_theme(), titres);
  EXPECT_EQ(l2->taille_police_theme(), 20);
  EXPECT_EQ(b->police_theme(), plex());  // le bouton n'a pas de police dans ce thème
  EXPECT_EQ(l2->couleur_theme("texte"), glm::vec4(1, 0, 0, 1));
  l2->regler_couleur({0, 1, 0, 1});
  EXPECT_EQ(l2->couleur_theme("texte"), glm::vec4(0, 1, 0, 1));
  // Un style que le thème n'a pas vient du thème par défaut.
  EXPECT_TRUE(b->style_theme("normal"));
  Theme::defaut().regler_police_defaut(ancienne);
}

// Un bouton à deux lignes : aussi large que sa plus longue ligne, deux fois plus haut.
TEST(TexteUi, BoutonSurPlusieursLignes) {
  Arbre arbre;
  auto* c = arbre.racine().creer<CoucheUi>(1);
  auto* une = c->creer<Bouton>("INF");
  auto* deux = c->creer<Bouton>("INF\n12/14");
  auto* longue = c->creer<Bouton>("12/14");
  const glm::vec2 a = une->taille_min_combinee(), b = deux->taille_min_combinee();
  EXPECT_EQ(b.x, longue->taille_min_combinee().x);
  const float ligne = std::ceil(deux->police_theme()->hauteur_ligne(deux->taille_police_theme()));
  EXPECT_NEAR(b.y - a.y, ligne, 1.0f);
}

// Une largeur mesurée deux fois est celle du façonnage, à chaque taille et avec ou sans secours du
// thème ; un changement de la liste de secours de la police ne laisse pas d'ancienne mesure.
TEST(Police, LargeursRedemandeesEtSecoursChange) {
  auto mono = Police::charger("ibmplexmono/IBMPlexMono-Medium.ttf");
  ASSERT_TRUE(mono);
  const Police* secours = Police::secours_plateforme().get();
  auto somme = [&](const std::string& t, int taille, const Police* s) {
    float w = 0.0f;
    for (const auto& g : mono->faconner(t, taille, s)) w += g.avance;
    return w;
  };
  struct Cas {
    std::string texte;
    int taille;
    const Police* secours;
  };
  const std::vector<Cas> cas = {{"Appui voisin", 17, nullptr}, {"Appui voisin", 24, nullptr},
                                {"✓ ⇄", 16, nullptr},          {"✓ ⇄", 16, secours},
                                {"", 16, nullptr}};
  for (int passe = 0; passe < 2; ++passe)
    for (const Cas& c : cas) EXPECT_EQ(mono->largeur(c.texte, c.taille, c.secours), somme(c.texte, c.taille, c.secours)) << c.texte;
  const float sans = mono->largeur("✓✓✓✓", 16);
  mono->regler_secours({Police::secours_plateforme()});
  EXPECT_EQ(mono->largeur("✓✓✓✓", 16), somme("✓✓✓✓", 16, nullptr));
  EXPECT_NE(mono->largeur("✓✓✓✓", 16), sans);
}
