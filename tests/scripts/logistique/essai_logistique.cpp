// Logistique des camps : périmètre et améliorations, MSR, perte de la base, rations, convois et
// remplacements, sur une vraie bataille sans affichage.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::CampLogistique;
using jeu::Logistique;
using jeu::Principal;
using jeu::Unite;

namespace {

void detruire(Unite* u) {
  u->vivant = false;
  u->detruite.emettre(u);
}

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Une bataille rapide dont le camp du joueur est relié à la base arrière, comme en expédition.
struct Relie {
  essai::BatailleEssai b;
  Principal* p = nullptr;
  jeu::Campagne* c = nullptr;
  Relie() {
    p = b.ouvrir();
    c = &b.campagne();
    c->expedition.active = true;
    jeu::AccesEssai(p).expedition() = true;
  }
  Logistique& l() { return *p->logistique(); }
};

// Les unités du joueur liées à des fiches jusqu'à `hommes` hommes d'équipage.
int lier_hommes(essai::BatailleEssai& b, int hommes) {
  // Un choix d'unités dont les équipages font juste le compte (somme de sous-ensemble).
  std::vector<std::pair<Unite*, int>> v;
  for (Unite* u : b.camp(0)) {
    auto it = jeu::Campagne::VEHICULES.find(u->type);
    if (it != jeu::Campagne::VEHICULES.end() && it->second.equipage > 0) v.emplace_back(u, it->second.equipage);
  }
  std::vector<int> venu(static_cast<std::size_t>(hommes) + 1, -1);  // somme -> indice de la dernière unité prise
  std::vector<int> avant(static_cast<std::size_t>(hommes) + 1, -1);
  venu[0] = -2;
  for (int i = 0; i < static_cast<int>(v.size()); ++i)
    for (int s = hommes; s >= v[i].second; --s)
      if (venu[s] == -1 && venu[s - v[i].second] != -1 && venu[s - v[i].second] != i) {
        venu[s] = i;
        avant[s] = s - v[i].second;
      }
  if (venu[hommes] == -1) return 0;
  int n = 0, id = 1;
  for (int s = hommes; s > 0; s = avant[s]) {
    v[venu[s]].first->id_campagne = id++;
    n += v[venu[s]].second;
  }
  return n;
}

}  // namespace

// Les bases et la MSR posées au départ ; les requêtes de la MSR et du périmètre.
TEST(Logistique, BasesMsrEtPerimetre) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  for (int c : {0, 1}) {
    const CampLogistique& cl = l.camp(c);
    ASSERT_TRUE(cl.base.valide());
    EXPECT_EQ(cl.base->type, "relais");
    EXPECT_LT(au_sol(cl.base_pos, c == 0 ? glm::vec3(-690, 0, -40) : glm::vec3(690, 0, -95)), 20.0);
    EXPECT_GT(cl.longueur, 600.0);
    EXPECT_EQ(cl.entree, cl.msr.front());
    EXPECT_EQ(l.point_msr(c, 0.0), cl.entree);
    EXPECT_EQ(l.point_msr(c, 2.0), cl.msr.back());
    EXPECT_DOUBLE_EQ(cl.fournitures, 120.0);
    EXPECT_EQ(cl.reserve, 3);
    EXPECT_DOUBLE_EQ(cl.rations, -1.0);
    EXPECT_EQ(l.point_repli(c), cl.base_pos);
  }
  // Les cinq gisements dans l'ordre de la table.
  ASSERT_EQ(l.gisements.size(), 5u);
  EXPECT_EQ(l.gisements[0].nom, "Dépôt de carburant");
  EXPECT_EQ(l.gisements[4].genre, "terres_rares");
  EXPECT_LT(au_sol(l.gisements[1].pos, {0, 0, -450}), 0.01);
  // Le milieu de la MSR est à mi-longueur de chaque bout, le long du tracé.
  const glm::vec3 m = l.point_msr(0, 0.5);
  EXPECT_LT(au_sol(m, l.camp(0).entree), l.camp(0).longueur * 0.5 + 1.0);
  // Périmètre : drone à 160 m dedans, véhicule à 150 m dehors même au niveau 3.
  Unite* drone = nullptr;
  for (Unite* u : b.camp(0))
    if (u->aerien && !drone) drone = u;
  ASSERT_NE(drone, nullptr);
  Unite* char_ = b.de_type("bastion").at(0);
  const glm::vec3 base = l.camp(0).base_pos;
  drone->regler_position(base + glm::vec3(160, 0, 0));
  char_->regler_position(base + glm::vec3(0, 0, 150));
  l.camp(0).niveau = 3;
  EXPECT_TRUE(l.dans_base(*drone));
  EXPECT_FALSE(l.dans_base(*char_));
  char_->regler_position(base + glm::vec3(0, 0, 139));
  EXPECT_TRUE(l.dans_base(*char_));
}

// Amélioration sans base arrière : 30 fournitures par niveau, refus dans l'ordre.
TEST(Logistique, AmeliorationNonReliee) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.fournitures = 50;
  moteur::CaptureJournal j;
  EXPECT_EQ(l.texte_cout(l.cout_amelioration(0)), "30 fournitures");
  EXPECT_TRUE(l.ameliorer_base(0));
  EXPECT_DOUBLE_EQ(cl.fournitures, 20.0);
  EXPECT_DOUBLE_EQ(l.rayon_perimetre(0), 100.0);
  EXPECT_TRUE(j.contient("Base déployable améliorée : périmètre de 100 m (30 fournitures)"));
  EXPECT_TRUE(j.contient("base déployable améliorée : niveau 1, périmètre 100 m"));
  EXPECT_EQ(l.refus_amelioration(0), "pas assez de fournitures (60)");
  EXPECT_FALSE(l.ameliorer_base(0));
  EXPECT_TRUE(j.contient("Amélioration impossible : pas assez de fournitures (60)"));
  EXPECT_EQ(cl.niveau, 1);
  cl.fournitures = 1000;
  const std::vector<double> rayons = {120, 140};
  for (double r : rayons) {
    EXPECT_TRUE(l.ameliorer_base(0));
    EXPECT_DOUBLE_EQ(l.rayon_perimetre(0), r);
  }
  EXPECT_DOUBLE_EQ(cl.fournitures, 1000 - 60 - 90);
  EXPECT_TRUE(l.cout_amelioration(0).empty());
  EXPECT_EQ(l.refus_amelioration(0), "périmètre au maximum (140 m)");
  cl.etat = "detruite";
  EXPECT_EQ(l.refus_amelioration(0), "plus de base déployable");
}

// Amélioration reliée : payée par la base arrière, niveau gardé par elle.
TEST(Logistique, AmeliorationReliee) {
  Relie r;
  r.c->ressources["kervo"] = 500;
  r.c->ressources["composants"] = 100;
  const double f = r.l().camp(0).fournitures;
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(r.l().ameliorer_base(0));
  EXPECT_DOUBLE_EQ(r.c->ressources["kervo"], 500 - 240);
  EXPECT_DOUBLE_EQ(r.c->ressources["composants"], 100 - 60);
  EXPECT_DOUBLE_EQ(r.l().camp(0).fournitures, f);
  EXPECT_EQ(r.c->niveau_base_dep, 3);
  // Le manque se dit dans les mots de la base arrière.
  r.l().camp(0).niveau = 0;
  r.c->ressources["kervo"] = 0;
  EXPECT_EQ(r.l().refus_amelioration(0).rfind("il manque ", 0), 0u) << r.l().refus_amelioration(0);
}

// Perte de la base en huit temps : état, remplacements, convois, ressources, épaves, dépanneurs,
// unités abandonnées, alerte ; plus de périmètre ni de repli sur la base.
TEST(Logistique, PerteDeLaBase) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.remplacements = {"furet"};
  auto front = l.envoyer_front(0);  // en préparation
  ASSERT_TRUE(front);
  cl.res_sur_place = 45;
  cl.detail_sur_place = {{"minerai", 45}};
  auto arriere = l.envoyer_arriere(0);  // 3 camions, aucun parti
  ASSERT_TRUE(arriere);
  EXPECT_EQ(arriere->nb, 3);
  cl.res_sur_place = 7;
  moteur::CaptureJournal j;
  detruire(cl.base.get());
  EXPECT_EQ(cl.etat, "detruite");
  EXPECT_EQ(front->etat, "fini");
  EXPECT_DOUBLE_EQ(front->perdu.fournitures, 60.0);
  EXPECT_EQ(arriere->a_lancer, 0);
  EXPECT_DOUBLE_EQ(cl.res_en_route, 0.0);
  EXPECT_DOUBLE_EQ(cl.res_perdues, 45.0 + 7.0);
  EXPECT_DOUBLE_EQ(cl.res_sur_place, 0.0);
  EXPECT_TRUE(j.contient("base déployable détruite : "));
  EXPECT_TRUE(j.contient("unité(s) sont ABANDONNÉES"));
  for (Unite* u : b.camp(0))
    if (u->vivant && !u->est_logistique()) {
      EXPECT_TRUE(u->abandonnee) << u->nom;
      EXPECT_FALSE(l.dans_base(*u));
    }
  EXPECT_EQ(l.point_repli(0), l.point_msr(0, 0.05));
  // Une seule fois : un retrait ensuite ne fait rien.
  l.retirer(0);
  EXPECT_EQ(cl.etat, "detruite");
  EXPECT_EQ(l.envoyer_front(0), nullptr);
  EXPECT_TRUE(j.contient("Plus de base déployable : aucun renfort possible"));
  // La base ennemie détruite donne la victoire au tour suivant.
  detruire(l.camp(1).base.get());
  b.avancer(0.6);
  EXPECT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), 0);
}

// Retrait : la base quitte la carte sans destruction, l'état devient « retiree ».
TEST(Logistique, Retrait) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  Unite* base = l.camp(0).base.get();
  l.retirer(0);
  EXPECT_EQ(l.camp(0).etat, "retiree");
  EXPECT_TRUE(base->retiree);
  EXPECT_FALSE(l.active(0));
}

// Rations : ce qu'on mange, ce qu'il faut, la faim et son message une fois.
TEST(Logistique, RationsEtFaim) {
  Relie r;
  ASSERT_EQ(lier_hommes(r.b, 20), 20);
  Logistique& l = r.l();
  CampLogistique& cl = l.camp(0);
  EXPECT_EQ(l.hommes_carte(0), 20);
  const struct {
    double stock, besoin;
  } besoins[] = {{5, 4}, {10, 0}, {-1, 9}, {0, 9}};
  for (const auto& c : besoins) {
    cl.rations = c.stock;
    EXPECT_DOUBLE_EQ(l.besoin_rations(0), c.besoin) << c.stock;
  }
  cl.rations = 5;
  const double mange_avant = r.c->flux.mange_carte;
  l._manger(0.5);
  EXPECT_NEAR(cl.rations, 5 - 0.03, 1e-12);
  EXPECT_NEAR(r.c->flux.mange_carte - mange_avant, 0.03, 1e-12);
  EXPECT_DOUBLE_EQ(l.mult_xp(0), jeu::Factions::val("xp"));
  moteur::CaptureJournal j;
  cl.rations = 0;
  l._manger(0.5);
  l._manger(0.5);
  EXPECT_TRUE(l.affame(0));
  EXPECT_DOUBLE_EQ(l.mult_xp(0), 0.5 * jeu::Factions::val("xp"));
  cl.rations = 1;
  l._manger(0.5);
  l._manger(0.5);
  EXPECT_FALSE(l.affame(0));
  const std::string t = j.texte();
  EXPECT_EQ(t.find("les hommes ont faim"), t.rfind("les hommes ont faim"));
  EXPECT_EQ(t.find("Rations arrivées : les hommes mangent à nouveau"),
            t.rfind("Rations arrivées : les hommes mangent à nouveau"));
  EXPECT_NE(t.find("Rations arrivées"), std::string::npos);
}

// Bataille rapide : pas de rations suivies, rien n'est mangé, jamais de faim.
TEST(Logistique, RationsHorsExpedition) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  l._manger(0.5);
  EXPECT_DOUBLE_EQ(l.camp(0).rations, -1.0);
  EXPECT_FALSE(l.affame(0));
  EXPECT_FALSE(l.affame(1));
}

// Textes et chargements : purs.
TEST(Logistique, TextesEtChargements) {
  EXPECT_EQ(Logistique::texte_detail({{"minerai", 25}, {"petrole", 15}}, 40), "25 minerai, 15 pétrole");
  EXPECT_EQ(Logistique::texte_detail({}, 12.7), "12 ressources");
  EXPECT_EQ(Logistique::_mmss(125.9), "2:05");
  EXPECT_EQ(Logistique::_mmss(-3), "0:00");
}

// Durée prévue, départ automatique à 40 s et camions lancés à 20 et 23,5 s, trajet et déchargement.
TEST(Logistique, ConvoiVersLeFront) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  moteur::CaptureJournal j;
  b.avancer(39.9);
  EXPECT_TRUE(l.convois_en_cours(0, "front").empty());
  b.avancer(0.2);
  auto v = l.convois_en_cours(0, "front");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->nb, 2);
  EXPECT_EQ(v[0]->etat, "prepa");
  EXPECT_NEAR(v[0]->duree_prevue, 20.0 + cl.longueur / 8.5 + 3.5, 1e-9);
  EXPECT_TRUE(j.contient("Convoi vers le front : 2 camions, arrivée dans "));
  b.avancer(20.1);
  ASSERT_EQ(v[0]->camions.size(), 1u);
  EXPECT_LT(au_sol(v[0]->camions[0]->position(), cl.entree), 12.0);
  b.avancer(3.5);
  ASSERT_EQ(v[0]->camions.size(), 2u);
  EXPECT_EQ(v[0]->camions[1]->ordre(), "convoi");
  // Le trajet : les deux camions déchargent à la base, le convoi finit.
  const double f0 = cl.fournitures;
  b.avancer(cl.longueur / 8.5 + 40.0);
  EXPECT_EQ(v[0]->etat, "fini");
  EXPECT_NEAR(cl.fournitures - f0, 60.0, 1e-9);
  EXPECT_TRUE(j.contient("Convoi arrivé à la base : +60 fournitures"));
  EXPECT_TRUE(j.contient(moteur::formater("convoi %d (", v[0]->id)));
}

// Convoi vers l'arrière : nombre de camions, parts, trajet, étape hors carte et objectif compté
// sur ce qui arrive.
TEST(Logistique, ConvoiVersLArriereJusquALaVictoire) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.t_renfort = 1e9;  // rien vers le front pendant l'essai
  l.camp(1).t_renfort = 1e9;
  for (const auto& [q, n] : std::vector<std::pair<double, int>>{{40, 3}, {39, 2}}) {
    cl.res_sur_place = q;
    auto v = l.envoyer_arriere(0);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->nb, n) << q;
    v->etat = "fini";  // ni trajet ni fin : seul le compte des camions compte ici
  }
  cl.res_en_route = 0;
  cl.res_sur_place = 250;
  cl.detail_sur_place = {{"minerai", 150}, {"petrole", 100}};
  moteur::CaptureJournal j;
  b.avancer(0.1);
  auto v = l.convois_en_cours(0, "arriere");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->nb, 3);
  EXPECT_DOUBLE_EQ(cl.res_en_route, 250.0);
  EXPECT_TRUE(j.contient("Convoi vers l'arrière : 150 minerai, 100 pétrole, arrivée dans "));
  for (int k = 0; k < 300 && v[0]->etat == "route"; ++k) b.avancer(1.0);
  EXPECT_EQ(v[0]->etat, "hors_carte");
  EXPECT_DOUBLE_EQ(cl.res_arrivees, 0.0);
  EXPECT_FALSE(p->fini());
  EXPECT_NEAR(l.reste(*v[0]), v[0]->t, 1e-12);
  b.avancer(21.0);
  EXPECT_EQ(v[0]->etat, "fini");
  EXPECT_NEAR(cl.res_arrivees, 250.0, 1e-6);
  EXPECT_NEAR(cl.res_en_route, 0.0, 1e-6);
  EXPECT_TRUE(j.contient("Convoi arrivé à la base arrière : +250 ressources (250 / 250)"));
  ASSERT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), 0);
  EXPECT_TRUE(j.contient("gagne (250 ressources rapportées à la base arrière)"));
}

// Le message d'un convoi arrivé à la base arrière ne dit « entrepôt plein » que de ce qui a été perdu.
TEST(Logistique, ConvoiArriveALArriereNeDitPerduQueCeQuiLEst) {
  struct Cas {
    const char* nom;
    double place_minerai;  // place laissée dans l'entrepôt pour le minerai
    bool plein;
  };
  const Cas cas[] = {{"place pour tout", 1000.0, false}, {"10 de place pour 25 de minerai", 10.0, true}};
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Relie r;
    Logistique& l = r.l();
    CampLogistique& cl = l.camp(0);
    cl.t_renfort = 1e9;
    l.camp(1).t_renfort = 1e9;
    r.c->ressources["minerai"] = r.c->stock_max("minerai") - k.place_minerai;
    cl.res_sur_place = 40;
    cl.detail_sur_place = {{"minerai", 25}, {"petrole", 15}};
    moteur::CaptureJournal j;
    auto v = l.envoyer_arriere(0);
    ASSERT_TRUE(v);
    for (int n = 0; n < 400 && v->etat != "fini"; ++n) r.b.avancer(1.0);
    ASSERT_EQ(v->etat, "fini");
    EXPECT_TRUE(j.contient("Convoi arrivé à la base arrière : +25 minerai, 15 pétrole dans les stocks"));
    EXPECT_EQ(j.contient("entrepôt plein"), k.plein);
    if (k.plein) {
      EXPECT_TRUE(j.contient("entrepôt plein, " + jeu::Campagne::detail_txt({{"minerai", 15.0}}) + " perdus"));
    }
  }
}

// Un camion détruit perd sa part ; un convoi dont tous les camions tombent finit sans étape hors carte.
TEST(Logistique, CamionDetruit) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.t_renfort = 1e9;
  cl.res_sur_place = 30;
  auto v = l.envoyer_arriere(0);
  ASSERT_TRUE(v);
  moteur::CaptureJournal j;
  b.avancer(5.0);
  ASSERT_EQ(v->camions.size(), 2u);
  for (auto& c : v->camions) detruire(c.get());
  EXPECT_EQ(cl.camions_detruits, 2);
  EXPECT_NEAR(cl.res_perdues, 30.0, 1e-9);
  EXPECT_NEAR(cl.res_en_route, 0.0, 1e-9);
  EXPECT_TRUE(j.contient("Convoi attaqué : camion détruit, cargaison perdue (15 ressources)"));
  // La destruction d'un camion ne demande pas de remplacement.
  EXPECT_TRUE(cl.remplacements.empty());
  b.avancer(0.1);
  EXPECT_EQ(v->etat, "fini");
  EXPECT_DOUBLE_EQ(cl.res_arrivees, 0.0);
}

// Épaves : les lourdes seules d'abord, les légères par deux ; la part de chaque camion.
TEST(Logistique, EpavesEnChargements) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  Unite* lourde = b.de_type("bastion").at(0);
  Unite* legere1 = b.de_type("furet").at(0);
  Unite* legere2 = b.de_type("furet").at(1);
  ASSERT_TRUE(lourde->donnees->lourd);
  ASSERT_FALSE(legere1->donnees->lourd);
  cl.epaves_base = {legere1, lourde, legere2};
  cl.res_sur_place = 10;
  auto v = l.envoyer_arriere(0);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->nb, 2);
  ASSERT_EQ(v->cargaison.charges.size(), 2u);
  EXPECT_EQ(v->cargaison.charges[0].size(), 1u);
  EXPECT_EQ(v->cargaison.charges[0][0].get(), lourde);
  EXPECT_EQ(v->cargaison.charges[1].size(), 2u);
  EXPECT_EQ(lourde->epave_etat, "convoi");
  b.avancer(4.0);
  ASSERT_EQ(v->parts.size(), 2u);
  EXPECT_DOUBLE_EQ(v->parts[0].ressources, 5.0);
  EXPECT_DOUBLE_EQ(v->parts[1].ressources, 5.0);
  // Le camion des deux légères détruit : les deux sont perdues, la lourde reste en convoi.
  detruire(v->camions[1].get());
  EXPECT_EQ(legere1->epave_etat, "perdue");
  EXPECT_EQ(legere2->epave_etat, "perdue");
  EXPECT_EQ(lourde->epave_etat, "convoi");
  EXPECT_EQ(cl.epaves_perdues, 2);
}

// Le reste de l'arrondi sort de la matière sur place : rien n'est créé.
TEST(Logistique, DetailPrisSansCreerDeMatiere) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.detail_sur_place = {{"minerai", 10.004}, {"petrole", 5.003}, {"nourriture", 0.003}};
  const auto pris = l._prendre_detail(0, 15);
  double somme = 0, reste = 0;
  for (const auto& [m, q] : pris) somme += q;
  for (const auto& [m, q] : cl.detail_sur_place) {
    EXPECT_GE(q, 0.0) << m;
    reste += q;
  }
  EXPECT_NEAR(somme, 15.0, 1e-9);
  EXPECT_NEAR(somme + reste, 10.004 + 5.003 + 0.003, 1e-9);
  cl.detail_sur_place.clear();
  EXPECT_EQ(l._prendre_detail(0, 7), (std::map<std::string, double>{{"minerai", 7}}));
}

// Remplacements sans base arrière : la réserve locale, jamais pour ce qui ne se remplace pas.
TEST(Logistique, RemplacementsLocaux) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  moteur::CaptureJournal j;
  // Robots, équipes et drones à fibre, unités non commandables : rien.
  for (const char* t : {"fourmi", "pilotes"})
    for (Unite* u : b.de_type(t)) detruire(u);
  EXPECT_TRUE(cl.remplacements.empty());
  EXPECT_EQ(cl.reserve, 3);
  Unite* f = b.de_type("fusiliers").at(0);
  detruire(f);
  EXPECT_EQ(cl.remplacements, std::vector<std::string>{"fusiliers"});
  EXPECT_EQ(cl.reserve, 2);
  EXPECT_LE(cl.t_renfort, 12.0);
  EXPECT_TRUE(j.contient(moteur::formater("Remplacement demandé : %s (réserve : 2)", f->nom)));
  // Trois remplacements en attente : le convoi en prend deux (trois camions).
  cl.remplacements = {"furet", "bastion", "fusiliers"};
  auto v = l.envoyer_front(0, true);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->nb, 3);
  EXPECT_EQ(cl.remplacements, std::vector<std::string>{"fusiliers"});
  EXPECT_TRUE(j.contient("(avec 2 remplacements)"));
  // Réserve vide : rien, en silence.
  cl.reserve = 0;
  cl.remplacements.clear();
  j.vider();
  detruire(b.de_type("fusiliers").at(1));
  EXPECT_TRUE(cl.remplacements.empty());
  EXPECT_FALSE(j.contient("Remplacement"));
}

// Remplacement relié : pris dans la réserve de la base arrière, arrivé avec le convoi et lié à sa fiche.
TEST(Logistique, RemplacementRelieJusquALArrivee) {
  Relie r;
  Logistique& l = r.l();
  CampLogistique& cl = l.camp(0);
  r.c->hommes = 40;
  jeu::FicheUnite fiche;
  fiche.id = 77;
  fiche.type = "furet";
  r.c->unites.push_back(fiche);
  moteur::CaptureJournal j;
  detruire(r.b.de_type("furet").at(0));
  ASSERT_EQ(cl.remplacements, std::vector<std::string>{"furet"});
  EXPECT_TRUE(j.contient("pris dans la réserve de la base arrière (reste 0 véhicule(s))"));
  detruire(r.b.de_type("furet").at(1));
  EXPECT_TRUE(j.contient("Pas de remplacement : aucun Furet en réserve à la base arrière (ou pas assez d'hommes)"));
  r.c->ressources["munitions"] = 100;
  r.c->ressources["carburant"] = 100;
  auto v = l.envoyer_front(0, true);
  ASSERT_TRUE(v);
  r.b.avancer(20.0 + 4.0 + cl.longueur / 8.5 + 40.0);
  EXPECT_EQ(v->etat, "fini");
  bool lie = false;
  for (Unite* u : r.b.de_type("furet"))
    if (u->vivant && u->id_campagne == 77) lie = true;
  EXPECT_TRUE(lie);
  EXPECT_TRUE(j.contient("Renfort arrivé à la base : Furet n°77"));
}

// Convoi relié : on regarde avant de puiser ; un refus ne coûte rien, seules des quantités entières
// quittent la base arrière.
TEST(Logistique, ConvoiReliePuiseEntier) {
  Relie r;
  Logistique& l = r.l();
  r.c->ressources["munitions"] = 0;
  r.c->ressources["carburant"] = 0.6;
  r.c->ressources["rations"] = 0.4;
  moteur::CaptureJournal j;
  EXPECT_EQ(l.envoyer_front(0, true), nullptr);
  EXPECT_TRUE(j.contient("Base arrière : plus de munitions, de carburant ni de rations à envoyer"));
  EXPECT_DOUBLE_EQ(r.c->ressources["carburant"], 0.6);
  EXPECT_DOUBLE_EQ(r.c->ressources["rations"], 0.4);
  r.c->ressources["munitions"] = 10.5;
  r.c->ressources["carburant"] = 100;
  const double avant = r.c->ressources["munitions"] + r.c->ressources["carburant"];
  auto v = l.envoyer_front(0, true);
  ASSERT_TRUE(v);
  const double pris = avant - (r.c->ressources["munitions"] + r.c->ressources["carburant"]);
  EXPECT_DOUBLE_EQ(pris, v->cargaison.fournitures);
  EXPECT_DOUBLE_EQ(pris, std::trunc(pris));
  EXPECT_GE(pris, 30.0);
}

// Convoi relié : le tirage de la base arrière (la moitié de 60 en munitions, l'autre en carburant, chacune
// jusqu'à son stock), au chiffre près ; la fraction qui ne part pas reste dans le stock d'où elle venait.
TEST(Logistique, ConvoiRelieTireSesQuantitesExactes) {
  struct Cas {
    double munitions, carburant;
    double fournitures, munitions_apres, carburant_apres;
  };
  const Cas cas[] = {
      {10.5, 100.0, 40.0, 0.5, 70.0},  // une munition manque : 10 + 30, le demi reste aux munitions
      {100.0, 100.0, 60.0, 70.0, 70.0},
      {0.0, 45.5, 30.0, 0.0, 15.5},
      {10.25, 5.5, 15.0, 0.25, 0.5},  // chaque stock garde sa propre fraction
      {0.6, 0.6, 1.0, 0.1, 0.1},      // 1,2 : un entier part, le reste partagé selon les fractions
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(moteur::formater("%.2f munitions, %.2f carburant", k.munitions, k.carburant));
    Relie r;
    r.c->ressources["munitions"] = k.munitions;
    r.c->ressources["carburant"] = k.carburant;
    r.c->ressources["rations"] = 0.0;
    const double envoyees = r.c->expedition.fournitures_envoyees;
    auto v = r.l().envoyer_front(0, true);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->cargaison.fournitures, k.fournitures);
    EXPECT_NEAR(r.c->ressources["munitions"], k.munitions_apres, 1e-9);
    EXPECT_NEAR(r.c->ressources["carburant"], k.carburant_apres, 1e-9);
    EXPECT_NEAR(k.munitions + k.carburant - r.c->ressources["munitions"] - r.c->ressources["carburant"], k.fournitures,
                1e-9);
    EXPECT_DOUBLE_EQ(r.c->expedition.fournitures_envoyees - envoyees, k.fournitures);
  }
}

// Un camion qui ne peut pas être créé (route de moins de deux points) : sa part est comptée perdue, rien
// ne reste « en route » pour toujours, et la console le dit.
TEST(Logistique, CamionSansRouteSaPartPerdue) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  CampLogistique& cl = l.camp(0);
  cl.msr = {cl.base_pos};
  cl.t_renfort = 1e9;
  cl.res_sur_place = 25.0;
  cl.detail_sur_place = {{"minerai", 25.0}};
  moteur::CaptureJournal j;
  auto v = l.envoyer_arriere(0);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->nb, 2);
  b.avancer(10.0);
  EXPECT_EQ(v->etat, "fini");
  EXPECT_TRUE(v->camions.empty());
  EXPECT_DOUBLE_EQ(v->perdu.ressources, 25.0);
  EXPECT_DOUBLE_EQ(cl.res_en_route, 0.0);
  EXPECT_DOUBLE_EQ(cl.res_perdues, 25.0);
  EXPECT_DOUBLE_EQ(cl.res_arrivees, 0.0);
  EXPECT_TRUE(j.contient(moteur::formater("[kervo] convoi %d (", v->id)));
  EXPECT_TRUE(j.contient("camion 2 non lancé (route de 1 point(s)), sa part est perdue"));
  // Vers le front : les fournitures et le remplacement du camion qui ne part pas sont perdus.
  cl.remplacements = {"furet"};
  auto f = l.envoyer_front(0, true);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->nb, 3);
  b.avancer(35.0);
  EXPECT_EQ(f->etat, "fini");
  EXPECT_DOUBLE_EQ(f->perdu.fournitures, 60.0);
  EXPECT_EQ(f->perdu.remplacements, std::vector<std::string>{"furet"});
  EXPECT_DOUBLE_EQ(f->livre.fournitures, 0.0);
}
