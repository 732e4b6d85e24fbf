// Surcouche au-dessus de la vue 3D, lue sur un canevas qui note ses primitives : symboles selon la
// distance de la caméra, barres et jauges, crochets des drones, étiquettes et marques.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "moteur/ui/police.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/symboles.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/canevas_enregistreur.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using essais::CanevasEnregistreur;
using essais::Trace;
using jeu::Unite;

// Une bataille rapide dont les unités d'origine sont cachées : l'essai pose les siennes au centre
// de la vue et dessine une passe sans faire avancer la bataille.
struct Surcouche : essai::BatailleEssai {
  jeu::Interface* hud = nullptr;
  glm::vec3 centre{0.0f};
  Surcouche() {
    ouvrir();
    p->activer_regles(false);
    hud = p->interface().get();
    p->selectionner({});
    for (Unite* u : p->liste_unites()) u->regler_visible(false);
    centre = p->terrain()->hauteur(0.0, 0.0) * glm::vec3(0, 1, 0);
  }
  Unite* poser(const std::string& type, int camp, glm::vec2 decalage = {0.0f, 0.0f}) {
    Unite* u = p->_nouvelle(type, camp, centre + glm::vec3(decalage.x, 0.0f, decalage.y), 0.0);
    u->regler_visible(true);
    if (camp != Unite::ARVEL) u->visible_pour[Unite::ARVEL] = true;
    return u;
  }
  void regarder(double distance, glm::vec3 cible) {
    auto& c = *p->cam();
    c.cible = c.cible_voulue = cible;
    c.distance = c.distance_voulue = distance;
    c.placer_vue();
  }
  void regarder(double distance) { regarder(distance, centre); }
  CanevasEnregistreur passe() {
    CanevasEnregistreur cv;
    hud->_dessiner_barres(cv);
    return cv;
  }
  // Le point d'ancrage d'une unité à h m au-dessus d'elle.
  glm::vec2 ancre(const Unite& u, float h) { return *hud->_ecran(*p->cam()->camera, u.position() + glm::vec3(0, h, 0), 1.0); }
};

// Les rectangles dont le coin haut gauche est à `x` près, dans l'ordre.
std::vector<Trace> rects_a(const CanevasEnregistreur& cv, float x) {
  std::vector<Trace> r;
  for (const Trace& t : cv.de_sorte("rectangle"))
    if (std::abs(t.points[0].x - x) < 0.01f) r.push_back(t);
  return r;
}

}  // namespace

// Opacité et taille des symboles selon la distance ; l'ennemi non repéré ou déguisé, la structure
// et les membres d'une section (hors chef) n'en ont pas.
TEST(Surcouche, SymbolesSelonLaDistanceEtCeQuiEnEstExclu) {
  Surcouche s;
  Unite* seul = s.poser("bastion", Unite::ARVEL, {-30, 0});
  Unite* vu = s.poser("tarkan", Unite::KOSTRAVA, {30, 0});
  Unite* cache = s.poser("tarkan", Unite::KOSTRAVA, {30, 20});
  cache->visible_pour[Unite::ARVEL] = false;  // montré seulement parce que le brouillard est levé
  Unite* deguise = s.poser("ombres", Unite::KOSTRAVA, {30, -20});
  jeu::AccesEssai::deguise(*deguise) = true;
  s.poser("gabions", Unite::ARVEL, {0, 30});
  auto sec = std::make_shared<jeu::Section>();
  std::vector<Unite*> membres;
  for (int i = 0; i < 3; ++i) {
    Unite* m = s.poser("fusiliers", Unite::ARVEL, {-10.0f + 10.0f * i, -30});
    m->section = sec;
    sec->unites.push_back(m);
    membres.push_back(m);
  }
  sec->chef = membres[1];
  // Un membre tombé compte encore dans la liste : le chef tient lieu de la section.
  membres[2]->vivant = false;

  struct Cas {
    double distance;
    int symboles;
    float alpha, taille;
  };
  for (const Cas& c : {Cas{110, 0, 0, 0}, Cas{171, 0, 0, 0}, Cas{250, 3, 0.5f, 20}, Cas{450, 3, 1, 21.2f},
                       Cas{900, 3, 1, 24}}) {
    SCOPED_TRACE(c.distance);
    s.regarder(c.distance);
    const CanevasEnregistreur cv = s.passe();
    EXPECT_EQ(s.hud->symboles_dessines, c.symboles);
    EXPECT_EQ(s.hud->symboles_ennemis, c.symboles ? 1 : 0);
    if (!c.symboles) continue;
    // Le cadre de l'unité seule : rempli puis bordé, centré 0,5 t au-dessus de l'ancre à 6 m.
    const glm::vec2 p = s.ancre(*seul, 6.0f) - glm::vec2(0.0f, 0.5f * c.taille);
    const auto attendu = jeu::Symboles::cadre(p, c.taille, true);
    const auto k = jeu::Symboles::couleurs(true, "A");
    const auto polys = cv.de_sorte("polygone");
    const auto cadre = std::find_if(polys.begin(), polys.end(), [&](const Trace& t) {
      return t.points.size() == attendu.size() && glm::distance(t.points[0], attendu[0]) < 0.01f;
    });
    ASSERT_NE(cadre, polys.end());
    EXPECT_NEAR(cadre->couleur.a, k.fond.a * c.alpha, 1e-4f);
    const auto bords = cv.de_sorte("polyligne");
    ASSERT_FALSE(bords.empty());
    EXPECT_NEAR(bords.front().largeur, 1.8f, 1e-5f);
    EXPECT_TRUE(bords.front().ferme && bords.front().lisse);
    EXPECT_NEAR(bords.front().couleur.a, k.trait.a * c.alpha, 1e-4f);
  }
  // Sans chef désigné, aucun membre ne dessine la section.
  sec->chef = moteur::Lien<Unite>();
  s.regarder(450);
  (void)s.passe();
  EXPECT_EQ(s.hud->symboles_dessines, 2);
  (void)vu;
}

// Barres : seulement pour une unité choisie ou abîmée (seuil de 0,5 pv), jauges selon les réserves,
// couleur de l'ennemi fixe, rien pour un ennemi déguisé.
TEST(Surcouche, BarresDeSanteEtJaugesSelonLEtatDeLUnite) {
  Surcouche s;
  s.regarder(200);
  Unite* u = s.poser("bastion", Unite::ARVEL);
  const float x = s.ancre(*u, 9.0f).x - 18.0f;  // fond : 1 unité à gauche de la barre
  struct Cas {
    double manque;
    bool barre;
  };
  for (const Cas& c : {Cas{0.0, false}, Cas{0.4, false}, Cas{0.6, true}}) {
    u->pv = u->pv_max - c.manque;
    EXPECT_EQ(rects_a(s.passe(), x).size(), c.barre ? 1u : 0u) << c.manque;
  }
  // À mi-santé : la moitié de 34 unités, à mi-chemin du vert vers le rouge.
  u->pv = 0.5 * u->pv_max;
  {
    const auto cv = s.passe();
    const auto r = rects_a(cv, x + 1.0f);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].points[1].x - r[0].points[0].x, 17.0f, 1e-3f);
    EXPECT_NEAR(r[0].couleur.r, 0.7f, 1e-4f);
    EXPECT_NEAR(r[0].couleur.g, 0.6f, 1e-4f);
    EXPECT_NEAR(rects_a(cv, x)[0].couleur.a, 0.6f, 1e-5f);
  }
  // Jauges d'une unité choisie : le ravitailleur n'a que le carburant, les pilotes à pied rien.
  struct Jauges {
    std::string type;
    int rects;
  };
  for (const Jauges& j : {Jauges{"castor", 2 + 2}, Jauges{"pilotes", 2}, Jauges{"bastion", 2 + 4}}) {
    Unite* v = s.poser(j.type, Unite::ARVEL, {0, 40});
    jeu::AccesEssai(s.p).selection() = {v};
    const float xv = s.ancre(*v, v->aerien ? 4.0f : 9.0f).x;
    int n = 0;
    for (const Trace& t : s.passe().de_sorte("rectangle"))
      if (std::abs(t.points[0].x - (xv - 18.0f)) < 0.01f || std::abs(t.points[0].x - (xv - 17.0f)) < 0.01f) ++n;
    EXPECT_EQ(n, j.rects) << j.type;
    jeu::AccesEssai(s.p).selection().clear();
    v->regler_visible(false);
  }
  // L'ennemi abîmé garde sa couleur, quelle que soit sa santé ; déguisé, il n'a plus de barre.
  u->regler_visible(false);
  Unite* e = s.poser("ombres", Unite::KOSTRAVA);
  const float xe = s.ancre(*e, 9.0f).x - 17.0f;
  for (double f : {0.9, 0.2}) {
    e->pv = f * e->pv_max;
    const auto r = rects_a(s.passe(), xe);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].couleur, glm::vec4(1.0f, 0.35f, 0.3f, 1.0f));
  }
  jeu::AccesEssai::deguise(*e) = true;
  EXPECT_TRUE(rects_a(s.passe(), xe).empty());
}

// Drone choisi : crochets toujours, ligne de chute et anneau seulement quand le sol est devant.
TEST(Surcouche, CrochetsDuDroneEtLigneDeChuteSelonLeSol) {
  Surcouche s;
  Unite* d = s.poser("grive", Unite::ARVEL);
  d->regler_position(s.centre + glm::vec3(0, 80, 0));
  s.p->selectionner({d});
  ASSERT_EQ(s.p->selection().size(), 1u);
  s.regarder(300);
  auto cv = s.passe();
  EXPECT_EQ(cv.de_sorte("ligne").size(), 8u);
  ASSERT_EQ(cv.de_sorte("pointilles").size(), 1u);
  EXPECT_EQ(cv.de_sorte("pointilles")[0].tiret, 6.0f);
  ASSERT_EQ(cv.de_sorte("anneau").size(), 1u);
  EXPECT_EQ(cv.de_sorte("anneau")[0].segments, 16);
  // La caméra juste sous le drone, regardant vers lui presque à l'horizontale : le sol passe derrière elle.
  auto& cam = *s.p->cam()->camera;
  cam.regler_position(s.centre + glm::vec3(0, 75, 15));
  cam.regarder_vers(d->position(), {0, 1, 0});
  ASSERT_TRUE(cam.derriere({d->position().x, s.p->terrain()->hauteur(d->position().x, d->position().z), d->position().z}));
  ASSERT_FALSE(cam.derriere(d->position()));
  cv = s.passe();
  EXPECT_EQ(cv.de_sorte("ligne").size(), 8u);
  EXPECT_TRUE(cv.de_sorte("pointilles").empty());
  EXPECT_TRUE(cv.de_sorte("anneau").empty());
}

// Étiquettes d'état : la première règle seule ; consignes et seuil de repli ; manques.
TEST(Surcouche, EtiquettesDEtatConsignesEtManques) {
  Surcouche s;
  s.regarder(200);
  Unite* b = s.poser("bison", Unite::ARVEL);
  const glm::vec2 a = s.ancre(*b, 9.0f);
  b->depannage()->depannage = "reparer";
  EXPECT_NE(s.passe().texte_egal("→ réparer"), nullptr);
  b->reparation_t = 12.4;
  EXPECT_NE(s.passe().texte_egal("réparation 12/30 s"), nullptr);
  b->abandonnee = true;
  {
    const auto cv = s.passe();
    const Trace* t = cv.texte_egal("ABANDONNÉE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->taille, 14);
    EXPECT_NEAR(t->points[0].y, a.y - 24.0f, 1e-3f);
    EXPECT_EQ(cv.texte_egal("réparation 12/30 s"), nullptr);
  }
  b->regler_visible(false);

  Unite* u = s.poser("bastion", Unite::ARVEL, {0, 30});
  const glm::vec2 au = s.ancre(*u, 9.0f);
  u->consignes()->consigne = "repli";
  u->consignes()->seuil_repli = 0.5;
  {
    const auto cv = s.passe();
    EXPECT_NE(cv.texte_egal("R"), nullptr);
    EXPECT_EQ(cv.texte_egal("50%"), nullptr);
  }
  u->consignes()->consigne = "tenir";
  {
    const auto cv = s.passe();
    const Trace* t = cv.texte_egal("T");
    const Trace* pc = cv.texte_egal("50%");
    ASSERT_TRUE(t && pc);
    EXPECT_EQ(t->contour, 0.0f);
    // Centres : la lettre à x + 24, le pourcentage 26 plus loin (22 d'avance, 4 de décalage).
    const auto& f = *s.hud->police;
    EXPECT_NEAR(t->points[0].x, au.x + 24.0f - 0.5f * moteur::Canevas::largeur_texte(f, "T", 13), 1e-3f);
    EXPECT_NEAR(pc->points[0].x, au.x + 50.0f - 0.5f * moteur::Canevas::largeur_texte(f, "50%", 11), 1e-3f);
  }
  // Ni munitions ni carburant : seulement « SANS MUNITIONS ».
  u->munitions = 0;
  u->carburant = 0.0;
  {
    const auto cv = s.passe();
    EXPECT_NE(cv.texte_egal("SANS MUNITIONS"), nullptr);
    EXPECT_EQ(cv.texte_egal("RÉSERVOIR VIDE"), nullptr);
  }
}

// Camions de convoi des deux camps, gués selon la distance, entrée de MSR ennemie repérée ou non.
TEST(Surcouche, ConvoisGuesEtEntreesDeMSR) {
  Surcouche s;
  s.regarder(200);
  auto convoi = std::make_shared<jeu::Convoi>();
  convoi->sens = "arriere";
  Unite* c = s.poser("mulet", Unite::ARVEL);
  Unite* epave1 = s.poser("bastion", Unite::ARVEL, {0, 90});
  Unite* epave2 = s.poser("bastion", Unite::ARVEL, {0, 95});
  epave1->regler_visible(false);
  epave2->regler_visible(false);
  convoi->camions.push_back(c);
  convoi->parts.resize(1);
  convoi->parts[0].epaves = {epave1, epave2};
  c->convoi = convoi;
  Unite* ce = s.poser("mulet", Unite::KOSTRAVA, {20, 0});
  auto convoi_e = std::make_shared<jeu::Convoi>();
  convoi_e->sens = "front";
  ce->convoi = convoi_e;
  {
    const auto cv = s.passe();
    const Trace* ami = cv.texte_egal("convoi → arrière (2 épaves)");
    const Trace* ennemi = cv.texte_egal("convoi → front");
    ASSERT_TRUE(ami && ennemi);
    EXPECT_EQ(ami->couleur, glm::vec4(0.6f, 0.85f, 1.0f, 1.0f));
    EXPECT_EQ(ennemi->couleur, glm::vec4(1.0f, 0.55f, 0.45f, 1.0f));
  }
  // Les gués : de près seulement.
  const auto& gues = s.p->terrain()->gues;
  ASSERT_FALSE(gues.empty());
  const glm::vec3 gue{gues[0].centre.x, 4.0f, gues[0].centre.y};
  auto compte = [](const CanevasEnregistreur& cv, const std::string& t) {
    const auto v = cv.textes();
    return std::count(v.begin(), v.end(), t);
  };
  s.regarder(500, gue);
  EXPECT_GE(compte(s.passe(), "gué"), 1);
  s.regarder(530, gue);
  EXPECT_EQ(compte(s.passe(), "gué"), 0);
  // Le stock, la matière et l'état d'un gisement : disputé, récolté, tenu sans récolte, épuisé.
  auto& lg = *s.p->logistique();
  ASSERT_FALSE(lg.gisements.empty());
  jeu::Gisement& g = lg.gisements[0];
  ASSERT_EQ(g.matiere, "petrole");
  s.regarder(300, g.pos);
  struct Cas {
    int occupant;
    bool recolte;
    double stock;
    const char* texte;
  };
  for (const Cas& c : {Cas{2, false, 200.0, "200 pétrole · disputé"}, Cas{0, true, 187.6, "187 pétrole · récolte Arvel"},
                       Cas{1, false, 50.0, "50 pétrole · tenu Kostrava"}, Cas{0, false, 0.0, "0 pétrole · épuisé"},
                       Cas{-1, false, 120.0, "120 pétrole · libre"}}) {
    g.occupant = c.occupant;
    g.recolte = c.recolte;
    g.stock = c.stock;
    const auto cv = s.passe();
    const Trace* t = cv.texte_egal(c.texte);
    ASSERT_NE(t, nullptr) << c.texte;
    if (c.occupant == 0 && c.stock <= 0.0) {
      // Épuisé : la couleur du camp qui le tient reste, sur le nom.
      const Trace* nom = cv.texte_egal(g.nom);
      ASSERT_NE(nom, nullptr);
      EXPECT_EQ(nom->couleur, jeu::Principal::couleur_camp(0).vec());
    }
  }
  // L'entrée de la MSR ennemie : absente tant qu'elle n'est pas repérée, toujours sans brouillard.
  const std::string msr = "MSR Kostrava → base arrière";
  s.regarder(300, lg.camp(Unite::KOSTRAVA).entree);
  ASSERT_TRUE(s.p->vision());
  EXPECT_EQ(s.passe().texte_egal(msr), nullptr);
  lg.camp(Unite::KOSTRAVA).entree_reperee = true;
  EXPECT_NE(s.passe().texte_egal(msr), nullptr);
  lg.camp(Unite::KOSTRAVA).entree_reperee = false;
  s.p->vision()->actif = false;
  EXPECT_NE(s.passe().texte_egal(msr), nullptr);
}

// Périmètre de la base : léger en jeu, fort pendant la confirmation du retrait et le rapatriement,
// absent une fois la base détruite.
TEST(Surcouche, PerimetreDeLaBaseSelonLeMomentDeLaBataille) {
  Surcouche s;
  auto& lg = *s.p->logistique();
  auto& cp = lg.camp(s.p->joueur());
  s.regarder(700, cp.base_pos);
  auto cercle = [&]() -> std::optional<Trace> {
    for (const Trace& t : s.passe().de_sorte("polyligne"))
      if (t.points.size() == 41) return t;
    return std::nullopt;
  };
  const std::string texte = moteur::formater("périmètre de la base : %d m", static_cast<int>(lg.rayon_perimetre(0)));
  auto c = cercle();
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->couleur.a, 0.35f, 1e-5f);
  EXPECT_EQ(s.passe().texte_egal(texte), nullptr);
  s.hud->demander_retrait();
  c = cercle();
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->couleur.a, 0.9f, 1e-5f);
  EXPECT_EQ(c->largeur, 3.0f);
  s.hud->panneau_confirmer->cacher();
  // Retirée, rapatriement en cours : fort ; liste vidée : plus rien.
  cp.etat = "retiree";
  jeu::AccesEssai(s.p).rapatriement() = true;
  Unite* e = s.poser("bastion", Unite::ARVEL);
  jeu::AccesEssai(s.p).evacues().push_back(e);
  c = cercle();
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->couleur.a, 0.9f, 1e-5f);
  jeu::AccesEssai(s.p).evacues().clear();
  EXPECT_FALSE(cercle());
  cp.etat = "detruite";
  EXPECT_FALSE(cercle());
  // Un poste avancé du joueur : son cercle de 60 m, léger ; plus rien une fois détruit.
  ASSERT_TRUE(s.p->genie());
  Unite* poste = s.poser("poste", Unite::ARVEL, {0, 0});
  s.p->genie()->postes.push_back(poste);
  s.regarder(400);
  auto cercles = [&] {
    std::vector<Trace> r;
    for (const Trace& t : s.passe().de_sorte("polyligne"))
      if (t.points.size() == 33) r.push_back(t);
    return r;
  };
  ASSERT_EQ(cercles().size(), 1u);
  EXPECT_NEAR(cercles()[0].couleur.a, 0.35f, 1e-5f);
  poste->vivant = false;
  EXPECT_TRUE(cercles().empty());
}

// Ennemi marqué, couvert (bouclier, nom aligné à droite), fanion du chef, épaves, marque de base.
TEST(Surcouche, MarquesDesUnitesEtDesEpaves) {
  Surcouche s;
  s.regarder(250);
  Unite* e = s.poser("tarkan", Unite::KOSTRAVA, {40, 0});
  e->marquee[Unite::ARVEL] = 10.0;
  Unite* u = s.poser("fusiliers", Unite::ARVEL, {-40, 0});
  u->couvert_vu = "bois";
  u->hauteur_vue = true;
  auto sec = std::make_shared<jeu::Section>();
  sec->genre = "section";
  sec->nom = "1re section";
  sec->mission = "tenir";
  sec->unites = {u, s.poser("fusiliers", Unite::ARVEL, {-40, 20})};
  sec->chef = u;
  u->section = sec;
  auto cv = s.passe();
  EXPECT_NE(cv.texte_egal("MARQUÉ"), nullptr);
  EXPECT_NE(cv.texte_egal("⚑ 1re section · Tenir"), nullptr);
  const glm::vec2 a = s.ancre(*u, 9.0f);
  const Trace* bois = cv.texte_egal("bois");
  ASSERT_NE(bois, nullptr);
  EXPECT_NEAR(bois->points[0].x + moteur::Canevas::largeur_texte(*s.hud->police, "bois", 11), a.x - 36.0f, 1e-3f);
  EXPECT_EQ(bois->contour, 3.0f);
  // Sous le bouclier, 15 unités plus bas, le triangle de la hauteur.
  const auto polys = cv.de_sorte("polygone");
  EXPECT_TRUE(std::any_of(polys.begin(), polys.end(), [&](const Trace& t) {
    return t.points.size() == 3 && glm::distance(t.points[0], glm::vec2(a.x - 26.0f, a.y + 2.0f + 15.0f - 5.0f)) < 1e-3f;
  }));
  // Repéré mais plus marqué : plus d'étiquette ; le fanion d'un groupe non choisi non plus.
  e->marquee[Unite::ARVEL] = 0.0;
  sec->genre = "groupe";
  cv = s.passe();
  EXPECT_EQ(cv.texte_egal("MARQUÉ"), nullptr);
  EXPECT_EQ(cv.texte_egal("⚑ 1re section · Tenir"), nullptr);

  // Épaves du joueur : ambre, grise une fois abandonnée ; celle de l'ennemi n'a rien.
  Unite* w = s.poser("bastion", Unite::ARVEL, {0, 40});
  w->vivant = false;
  w->epave_etat = "carte";
  Unite* we = s.poser("tarkan", Unite::KOSTRAVA, {0, -40});
  we->vivant = false;
  we->epave_etat = "carte";
  cv = s.passe();
  const auto epaves = [](const CanevasEnregistreur& c) {
    std::vector<Trace> r;
    for (const Trace& t : c.de_sorte("texte"))
      if (t.texte == "épave à dépanner") r.push_back(t);
    return r;
  };
  ASSERT_EQ(epaves(cv).size(), 1u);
  EXPECT_EQ(epaves(cv)[0].couleur, glm::vec4(0.95f, 0.75f, 0.2f, 1.0f));
  w->abandonnee = true;
  w->epave_etat = "base";
  cv = s.passe();
  ASSERT_NE(cv.texte_egal("épave → convoi"), nullptr);
  EXPECT_EQ(cv.texte_egal("épave → convoi")->couleur, glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));

  // La base ennemie : son nom grandit de loin (15 à 250 m, 20 au-delà de 750 m).
  auto& be = s.p->logistique()->camp(Unite::KOSTRAVA);
  ASSERT_TRUE(be.base);
  be.base->regler_visible(true);
  for (const auto& [d, taille] : {std::pair{250.0, 15}, std::pair{800.0, 20}}) {
    s.regarder(d, be.base->position());
    cv = s.passe();
    const Trace* t = cv.texte_egal("BASE KOSTRAVA");
    ASSERT_NE(t, nullptr) << d;
    EXPECT_EQ(t->taille, taille);
    EXPECT_EQ(t->couleur, jeu::Principal::couleur_camp(Unite::KOSTRAVA).vec());
  }
}

// Les étiquettes ne s'empilent pas : une section qui tient avec un seuil le montre une fois, sur son
// chef ; trois épaves proches partagent une étiquette qui les compte ; une étiquette ne passe jamais
// sous un panneau de l'interface ; deux étiquettes qui se toucheraient : la plus importante reste.
TEST(Surcouche, EtiquettesQuiCedentLaPlace) {
  Surcouche s;
  s.regarder(180);
  auto sec = std::make_shared<jeu::Section>();
  sec->genre = "section";
  sec->nom = "1re section";
  for (int i = 0; i < 3; ++i) {
    Unite* u = s.poser("fusiliers", Unite::ARVEL, {-30.0f + 12.0f * i, 0});
    u->consignes()->consigne = "tenir";
    u->consignes()->seuil_repli = 0.25;
    u->section = sec;
    sec->unites.emplace_back(u);
  }
  sec->chef = sec->unites.front();
  auto compter = [](const CanevasEnregistreur& c, const std::string& t) {
    int n = 0;
    for (const Trace& x : c.de_sorte("texte")) n += x.texte == t;
    return n;
  };
  auto cv = s.passe();
  EXPECT_EQ(compter(cv, "T"), 1);
  EXPECT_EQ(compter(cv, "25%"), 1);
  // Un membre qui tient autrement montre la sienne.
  sec->unites[2]->consignes()->seuil_repli = 0.5;
  cv = s.passe();
  EXPECT_EQ(compter(cv, "50%"), 1);
  for (auto& u : sec->unites) u->vivant = false;

  // Trois épaves côte à côte : « 3 épaves à dépanner », une seule fois ; une quatrième loin a la sienne.
  for (int i = 0; i < 3; ++i) {
    Unite* w = s.poser("bastion", Unite::ARVEL, {8.0f * i, 30});
    w->vivant = false;
    w->epave_etat = "carte";
  }
  cv = s.passe();
  EXPECT_EQ(compter(cv, "3 épaves à dépanner"), 1);
  EXPECT_EQ(compter(cv, "épave à dépanner"), 0);

  // Sous le panneau logistique (en haut à gauche) : l'étiquette cède, rien n'est coupé.
  const moteur::Rect2D panneau = s.hud->panneau_logistique->rect_global();
  CanevasEnregistreur vide;
  s.hud->_poser_texte(panneau.centre(), "sous le panneau", 14, {1, 1, 1}, jeu::Interface::P_ETAT);
  s.hud->_poser_texte({640, 400}, "à découvert", 14, {1, 1, 1}, jeu::Interface::P_GUE);
  s.hud->_poser_texte({642, 402}, "par-dessus", 14, {1, 1, 1}, jeu::Interface::P_ETAT);
  s.hud->_dessiner_etiquettes(vide);
  EXPECT_EQ(vide.texte_egal("sous le panneau"), nullptr);
  EXPECT_EQ(vide.texte_egal("à découvert"), nullptr);
  EXPECT_NE(vide.texte_egal("par-dessus"), nullptr);
  EXPECT_EQ(s.hud->etiquettes_dessinees, 1);
  EXPECT_EQ(s.hud->etiquettes_cedees, 2);
}

// Rien de la surcouche ne passe sous un panneau, que son fond à demi transparent laisserait voir : une
// unité sous le panneau logistique, sous un message du fil, sous la boîte de faction et sous la minicarte
// n'a ni symbole (de loin), ni barre, ni jauges, ni crochets (un drone choisi) ; celle à découvert a les siens.
TEST(Surcouche, RienSousLesPanneauxEtLesMessages) {
  Surcouche s;
  s.hud->_t_aide = 100.0;
  s.hud->message("Consigne : tenir la zone (3 unités)", {0.6f, 1.0f, 0.65f});
  s.arbre.executer_images(3, 1.0 / 60.0);
  moteur::GestionnaireUi::de(s.arbre).disposer_tout();
  ASSERT_FALSE(s.hud->messages->enfants_controles().empty());
  const std::vector<const moteur::Controle*> panneaux = {
      s.hud->panneau_logistique.get(), s.hud->messages->enfants_controles().back(), s.hud->barre_actions->boite.get(),
      s.hud->radar.get()};
  for (const double distance : {450.0, 180.0}) {
    SCOPED_TRACE(distance);
    s.regarder(distance);
    // Une unité au sol sous le milieu de chaque panneau, une autre au milieu de l'écran ; toutes abîmées
    // et choisies (barre et jauges), avec un drone sous le fil.
    std::vector<Unite*> posees;
    std::vector<glm::vec2> milieux;
    for (const moteur::Controle* c : panneaux) milieux.push_back(c->rect_global().centre());
    milieux.push_back(glm::vec2(moteur::Controle::taille_vue_courante()) * 0.5f);
    for (const glm::vec2 m : milieux) {
      const auto sol = s.p->cam()->sol_sous(m);
      ASSERT_TRUE(sol.has_value());
      Unite* u = s.p->_nouvelle("bastion", Unite::ARVEL, *sol, 0.0);
      u->regler_visible(true);
      u->pv = 0.5 * u->pv_max;
      posees.push_back(u);
    }
    Unite* d = s.poser("grive", Unite::ARVEL);
    d->regler_position(posees[1]->position() + glm::vec3(0, 40, 0));
    std::vector<Unite*> choisies = posees;
    choisies.push_back(d);
    s.p->selectionner(choisies);
    auto cv = s.passe();
    // Aucun point dessiné dans un panneau près d'une des unités posées (les tracés au long cours, comme
    // le périmètre de la base, ne sont pas de leur fait).
    std::vector<glm::vec2> ancres;
    for (const Unite* u : choisies) ancres.push_back(s.ancre(*u, u->aerien ? 4.0f : 9.0f));
    int a_decouvert = 0;
    for (const Trace& t : cv.traces) {
      if (t.sorte == "texte") continue;
      for (const glm::vec2 q : t.points) {
        const bool pres = std::any_of(ancres.begin(), ancres.end(), [&](glm::vec2 a) { return glm::length(q - a) < 30.0f; });
        if (!pres) continue;
        for (const moteur::Controle* c : panneaux) {
          EXPECT_FALSE(c->rect_global().contient(q)) << t.sorte << " dans " << c->nom() << " à " << q.x << "," << q.y;
        }
        a_decouvert += glm::length(q - ancres[4]) < 30.0f;
      }
    }
    EXPECT_GT(a_decouvert, 0);
    EXPECT_GE(s.hud->marques_sous_panneaux, 5);  // quatre barres et les crochets du drone, au moins
    if (distance > 400.0) {
      EXPECT_GE(s.hud->symboles_dessines, 1);
    }
    s.p->selectionner({});
    for (Unite* u : choisies) u->vivant = false;
  }
}
