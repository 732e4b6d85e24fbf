// Barre de compagnie : ordre des icônes, icônes refaites seulement quand les groupes changent,
// premier appui qui choisit et second qui centre, bouton des drones, repli, bords selon la santé.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/style_boite.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/sections.h"
#include "tests/scripts/interface/hud_essai.h"

namespace {

using jeu::Section;
using jeu::Unite;

struct Barre : essai::HudEssai {
  std::vector<std::shared_ptr<Section>> sections;
  Barre() { p->sections()->liste.clear(); }
  // Un groupe de `n` unités du type, rangé dans la liste des sections.
  std::shared_ptr<Section> groupe(const std::string& specialite, const std::string& type, int n, float x) {
    auto s = std::make_shared<Section>();
    s->specialite = specialite;
    s->genre = "groupe";
    s->nom = "Groupe " + specialite;
    for (int i = 0; i < n; ++i) {
      Unite* u = poser(type, Unite::ARVEL, {x, 20.0f * i});
      u->section = s;
      s->unites.push_back(u);
    }
    s->chef = s->unites.front();
    p->sections()->liste.push_back(s);
    return s;
  }
  std::vector<std::string> noms() const {
    std::vector<std::string> r;
    for (const auto& ic : hud->icones_compagnie) r.push_back(ic.bouton->nom());
    return r;
  }
  std::vector<moteur::Bouton*> boutons() const {
    std::vector<moteur::Bouton*> r;
    for (const auto& ic : hud->icones_compagnie) r.push_back(ic.bouton.get());
    return r;
  }
  moteur::Bouton* icone(std::size_t i) const { return hud->icones_compagnie.at(i).bouton.get(); }
  glm::vec4 bord(std::size_t i) const { return icone(i)->style_theme("normal")->couleur_bord; }
};

}  // namespace

TEST(BarreCompagnie, SeptSpecialitesDansLOrdreDeLaCompagnieEtIconesRefaitesSurChangement) {
  Barre b;
  // Rangées dans le désordre : la barre suit l'ordre de la compagnie.
  b.groupe("genie", "sapeurs", 2, 0);
  b.groupe("artillerie", "pilon", 2, 20);
  auto inf = b.groupe("infanterie", "fusiliers", 3, 40);
  b.groupe("mortiers", "fantassins", 2, 60);
  b.groupe("reco", "furet", 2, 80);
  auto chars = b.groupe("blinde", "bastion", 2, 100);
  b.groupe("eclaireurs", "eclaireurs", 2, 120);
  inf->unites[2]->vivant = false;
  b.hud->maj_compagnie();
  EXPECT_EQ(b.noms(), (std::vector<std::string>{"Icone_infanterie", "Icone_eclaireurs", "Icone_reco", "Icone_blinde",
                                                "Icone_mortiers", "Icone_artillerie", "Icone_genie"}));
  EXPECT_EQ(b.icone(0)->texte(), "INF\n2/3");
  EXPECT_EQ(b.icone(0)->info_bulle().rfind("Groupe infanterie — ", 0), 0u);
  // Les icônes restent les mêmes tant que les groupes vivants ne changent pas.
  const auto avant = b.boutons();
  b.hud->maj_compagnie();
  EXPECT_EQ(b.boutons(), avant);
  // Les chars tombés gardent leur icône, à 0/2 et éteinte ; un abandonné repris sous ordres la rallume.
  for (auto& m : chars->unites) m->abandonnee = true;
  b.hud->maj_compagnie();
  EXPECT_EQ(b.noms().size(), 7u);
  EXPECT_EQ(b.noms()[3], "Icone_blinde");
  EXPECT_EQ(b.icone(3)->texte(), "CHR\n0/2");
  EXPECT_TRUE(b.icone(3)->desactive());
  EXPECT_EQ(b.boutons(), avant);
  chars->unites[0]->abandonnee = false;
  b.hud->maj_compagnie();
  EXPECT_EQ(b.noms()[3], "Icone_blinde");
  EXPECT_EQ(b.icone(3)->texte(), "CHR\n1/2");
  EXPECT_FALSE(b.icone(3)->desactive());
  // L'ordre de la barre : repli, icônes, drones.
  const auto& enfants = b.hud->barre_compagnie->enfants();
  EXPECT_EQ(enfants.front()->nom(), "CompagniePlier");
  EXPECT_EQ(enfants.back()->nom(), "DroneSuivant");
}

// Premier appui : la section choisie (icône mise en avant) ; second : la vue va au centre, la
// sélection reste. Un groupe réduit à une unité fait de même.
TEST(BarreCompagnie, PremierAppuiChoisitSecondCentre) {
  Barre b;
  b.groupe("infanterie", "fusiliers", 3, 0);
  auto seul = b.groupe("blinde", "bastion", 2, 200);
  seul->unites[1]->vivant = false;
  b.hud->maj_compagnie();
  const glm::vec4 repos = b.icone(0)->style_theme("normal")->fond;
  b.icone(0)->presse.emettre();
  ASSERT_EQ(b.p->selection().size(), 3u);
  EXPECT_EQ(b.icone(0)->style_theme("normal")->fond, glm::vec4(0.22f, 0.32f, 0.4f, 0.95f));
  EXPECT_NE(repos, b.icone(0)->style_theme("normal")->fond);
  const glm::vec3 avant = b.p->cam()->cible_voulue;
  b.icone(0)->presse.emettre();
  EXPECT_EQ(b.p->selection().size(), 3u);
  EXPECT_NE(b.p->cam()->cible_voulue, avant);
  EXPECT_NEAR(b.p->cam()->cible_voulue.z, 20.0f, 0.5f);  // centre des trois, posés à z 0, 20 et 40
  // Le char seul : d'abord choisi, puis centré.
  b.icone(1)->presse.emettre();
  ASSERT_EQ(b.p->selection().size(), 1u);
  EXPECT_EQ(b.p->selection()[0].get(), seul->unites[0].get());
  b.icone(1)->presse.emettre();
  EXPECT_EQ(b.p->selection().size(), 1u);
  EXPECT_NEAR(b.p->cam()->cible_voulue.x, seul->unites[0]->position().x, 0.5f);
}

// Drones en vol : bouton montré avec leur nombre, deux appuis alternent ; sans drone, caché.
// Replié : ni icônes ni drones, « ▸ » ; rouvert, les icônes sont refaites.
TEST(BarreCompagnie, BoutonDesDronesEtRepli) {
  Barre b;
  b.groupe("infanterie", "fusiliers", 2, 0);
  b.hud->maj_compagnie();
  EXPECT_FALSE(b.hud->btn_drone_suivant->visible());
  Unite* d1 = b.poser("grive", Unite::ARVEL, {0, -100});
  Unite* d2 = b.poser("grive", Unite::ARVEL, {0, 100});
  b.hud->maj_compagnie();
  ASSERT_TRUE(b.hud->btn_drone_suivant->visible());
  EXPECT_EQ(b.hud->btn_drone_suivant->texte(), "Drone ▸\n2 en vol");
  b.hud->btn_drone_suivant->presse.emettre();
  const Unite* premier = b.p->selection().at(0).get();
  b.hud->btn_drone_suivant->presse.emettre();
  const Unite* second = b.p->selection().at(0).get();
  EXPECT_NE(premier, second);
  EXPECT_TRUE((premier == d1 && second == d2) || (premier == d2 && second == d1));
  EXPECT_NEAR(b.p->cam()->cible_voulue.z, second->position().z, 0.5f);

  const auto avant = b.boutons();
  b.hud->btn_compagnie_plier->presse.emettre();
  EXPECT_EQ(b.hud->btn_compagnie_plier->texte(), "▸");
  EXPECT_FALSE(b.icone(0)->visible());
  EXPECT_FALSE(b.hud->btn_drone_suivant->visible());
  b.hud->btn_compagnie_plier->presse.emettre();
  EXPECT_EQ(b.hud->btn_compagnie_plier->texte(), "◂");
  EXPECT_TRUE(b.icone(0)->visible());
  EXPECT_NE(b.boutons(), avant);
}

// Bords : vert, ambre ou rouge selon la santé moyenne des vivants ; rouge vif sous le feu.
TEST(BarreCompagnie, BordsSelonLaSanteEtLeFeu) {
  Barre b;
  auto s = b.groupe("infanterie", "fusiliers", 2, 0);
  struct Cas {
    double pv;
    bool feu;
    glm::vec4 bord;
  };
  for (const Cas& c : {Cas{0.9, false, {0.4f, 0.9f, 0.45f, 1.0f}}, Cas{0.5, false, {1.0f, 0.75f, 0.3f, 1.0f}},
                       Cas{0.3, false, {1.0f, 0.35f, 0.25f, 1.0f}}, Cas{0.9, true, {1.0f, 0.25f, 0.2f, 1.0f}}}) {
    for (auto& m : s->unites) {
      m->pv = c.pv * m->pv_max;
      m->sous_feu_jusqu = c.feu ? b.p->temps() + 8.0 : -1.0;
    }
    b.hud->maj_compagnie();
    EXPECT_EQ(b.bord(0), c.bord) << c.pv << " " << c.feu;
  }
  const auto st = b.icone(0)->style_theme("normal");
  EXPECT_EQ(st->largeur_bord, (std::array<float, 4>{2, 2, 2, 4}));
  EXPECT_EQ(st, b.icone(0)->style_theme("survol"));
}

// La barre suit les groupes de la vraie bataille : pertes jusqu'à 0/N, renforts qui rallument un
// peloton tombé ou en forment un, renforts d'une spécialité, succession du chef.
TEST(BarreCompagnie, CategoriesAZeroEtRenforts) {
  essai::HudEssai b;
  jeu::Sections& ss = *b.p->sections();
  ss.liste.clear();
  std::vector<Unite*> chars, furets;
  for (int i = 0; i < 3; ++i) chars.push_back(b.poser("bastion", Unite::ARVEL, {20.0f * i, 0}));
  for (int i = 0; i < 2; ++i) furets.push_back(b.poser("furet", Unite::ARVEL, {20.0f * i, 60}));
  ss.former(Unite::ARVEL, chars);
  ss.former_compagnie(Unite::ARVEL, furets);
  auto textes = [&] {
    b.hud->maj_compagnie();
    std::vector<std::string> r;
    for (const auto& ic : b.hud->icones_compagnie) r.push_back(ic.bouton->texte());
    return r;
  };
  ASSERT_EQ(textes(), (std::vector<std::string>{"REC\n2/2", "CHR\n3/3"}));
  // Succession : le chef tombé, un autre prend la tête ; l'icône compte les vivants.
  chars[0]->subir(1e6, chars[0]->position(), "canon", nullptr);
  EXPECT_NE(chars[1]->section->chef.get(), chars[0]);
  EXPECT_EQ(textes(), (std::vector<std::string>{"REC\n2/2", "CHR\n2/3"}));
  // Tous tombés : la catégorie reste, à 0/N.
  for (Unite* u : {chars[1], chars[2], furets[0], furets[1]}) u->subir(1e6, u->position(), "canon", nullptr);
  EXPECT_EQ(textes(), (std::vector<std::string>{"REC\n0/2", "CHR\n0/3"}));
  // Trois chars de renfort : le premier rallume le peloton tombé (et le commande), les deux autres
  // le rejoignent.
  std::vector<Unite*> renforts;
  for (int i = 0; i < 3; ++i) {
    renforts.push_back(b.poser("bastion", Unite::ARVEL, {20.0f * i, 120}));
    ss.renfort(*renforts.back());
  }
  EXPECT_EQ(textes(), (std::vector<std::string>{"REC\n0/2", "CHR\n3/6"}));
  EXPECT_EQ(renforts[0]->section->chef.get(), renforts[0]);
  EXPECT_EQ(renforts[2]->section, chars[0]->section);
  // Un quatrième et un cinquième : le peloton a 4 vivants, le cinquième en forme un second.
  Unite* r4 = b.poser("bastion", Unite::ARVEL, {80, 120});
  Unite* r5 = b.poser("bastion", Unite::ARVEL, {100, 120});
  ss.renfort(*r4);
  ss.renfort(*r5);
  EXPECT_EQ(textes(), (std::vector<std::string>{"REC\n0/2", "CHR\n4/7", "CHR\n1/1"}));
  EXPECT_EQ(r5->section->nom, "2e peloton");
  // Un furet de renfort rallume la reconnaissance.
  Unite* f = b.poser("furet", Unite::ARVEL, {0, 200});
  ss.renfort(*f);
  EXPECT_EQ(textes(), (std::vector<std::string>{"REC\n1/3", "CHR\n4/7", "CHR\n1/1"}));
}
