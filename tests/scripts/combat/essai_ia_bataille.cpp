// Une bataille rapide sans affichage, l'adversaire seul aux commandes : aucun ordre du joueur pendant
// dix minutes de jeu. Ses groupes agissent, des unités tombent des deux côtés, et la même graine
// redonne la même fin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/sections.h"
#include "tests/scripts/champ/terrain_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::IAKostrava;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Releve {
  bool escorte_a_3s = false;     // l'escorte a sa consigne peu après 3 s
  bool choc_attend_a_40s = false;
  bool choc_parti_a_50s = false;
  double choc_deplacement = 0.0;  // le plus grand écart d'un char du choc à sa place de départ
  int garde_hors_zone = 0;        // secondes où un gardien vivant avait quitté sa carrière
  int detruites[2] = {0, 0};
  bool bonds = false;  // le peloton du choc a reçu une attaque par bonds
  std::uint64_t empreinte = 0;
};

// `avant` : les chars, Furets et Fusiliers du joueur posés 450 m plus à l'est avant la première image,
// à portée de vue de la patrouille de l'adversaire ; toujours sans le moindre ordre.
Releve jouer(int secondes, bool avant) {
  Releve r;
  essai::BatailleEssai b;
  jeu::Principal* p = b.ouvrir("arvel");
  if (avant)
    for (Unite* u : b.camp(Unite::ARVEL))
      if (u->type == "bastion" || u->type == "furet" || u->type == "fusiliers") {
        const glm::vec3 q = p->terrain()->libre_proche(u->position() + glm::vec3(450.0f, 0.0f, 0.0f));
        u->regler_position({q.x, p->terrain()->hauteur(q.x, q.z), q.z});
      }
  p->espacement().invalider();
  b.avancer(0.1);
  IAKostrava& ia = *p->ia();
  const std::vector<Unite*> choc = jeu::unites_de(ia.groupes.at(0).unites);
  const std::vector<Unite*> escorte = jeu::unites_de(ia.groupes.at(2).unites);
  std::vector<glm::vec3> departs;
  for (const Unite* u : choc) departs.push_back(u->position());
  for (int s = 1; s <= secondes; ++s) {
    b.avancer(1.0);
    if (s == 5)
      r.escorte_a_3s = !escorte.empty() && std::all_of(escorte.begin(), escorte.end(), [](const Unite* u) {
        return u->consignes()->consigne == "escorter";
      });
    if (s == 40)
      r.choc_attend_a_40s = ia.groupes[0].etat == "attente" && std::all_of(choc.begin(), choc.end(), [](const Unite* u) {
                              return u->consignes()->consigne.empty();
                            });
    if (s == 50)
      r.choc_parti_a_50s = ia.groupes[0].etat == "consigne" && std::all_of(choc.begin(), choc.end(), [](const Unite* u) {
                             const std::string& c = u->consignes()->consigne;
                             return !u->vivant || c == "patrouiller" || c == "repli";
                           });
    for (std::size_t i = 0; i < choc.size(); ++i)
      r.choc_deplacement = std::max(r.choc_deplacement, au_sol(choc[i]->position(), departs[i]));
    // La garde tient la carrière : sa consigne y reste, et elle n'en poursuit personne au-delà de la rupture.
    // Le char parti dans l'épaulement des sapeurs quitte la garde : seuls ses membres du moment comptent.
    for (const Unite* u : jeu::unites_de(ia.groupes[1].unites))
      if (u->vivant && (u->consignes()->consigne != "tenir" || au_sol(u->consignes()->cons_a, ia._carriere) > 1.0 ||
                        au_sol(u->position(), ia._carriere) > 60.0 + 320.0))
        ++r.garde_hors_zone;
    if (ia.peloton && ia.peloton->mission == "attaquer") r.bonds = true;
  }
  essai::Empreinte e;
  for (const Unite* u : p->liste_unites()) {
    if (!u->vivant && !u->retiree) ++r.detruites[u->camp == Unite::ARVEL ? 0 : 1];
    const glm::vec3 q = u->position();
    const double v[] = {q.x, q.z, u->pv, u->vivant ? 1.0 : 0.0};
    e.octets(v, sizeof v);
  }
  r.empreinte = e.h;
  return r;
}

}  // namespace

TEST(IABataille, DixMinutesSansOrdreDuJoueur) {
  // Le déploiement d'origine : l'escorte part à 3 s, le choc attend 45 s puis patrouille, la garde
  // tient la carrière.
  const Releve a = jouer(600, false);
  EXPECT_TRUE(a.escorte_a_3s);
  EXPECT_TRUE(a.choc_attend_a_40s);
  EXPECT_TRUE(a.choc_parti_a_50s);
  EXPECT_GT(a.choc_deplacement, 150.0);
  EXPECT_EQ(a.garde_hors_zone, 0);
}

TEST(IABataille, AuContactLesDeuxCampsPerdentDesUnitesEtLaFinSeRepete) {
  const Releve a = jouer(600, true);
  EXPECT_TRUE(a.choc_parti_a_50s);
  EXPECT_EQ(a.garde_hors_zone, 0);
  EXPECT_GT(a.detruites[0], 0);
  EXPECT_GT(a.detruites[1], 0);
  // La même graine, la même fin.
  const Releve b = jouer(600, true);
  EXPECT_EQ(a.empreinte, b.empreinte);
  EXPECT_EQ(a.detruites[0], b.detruites[0]);
  EXPECT_EQ(a.detruites[1], b.detruites[1]);
}

// Les deux chars du choc forment le peloton de l'adversaire, qui attaque par bonds au contact.
TEST(IABataille, LePelotonDuChocAttaqueParBonds) {
  {
    essai::BatailleEssai b;
    b.ouvrir("arvel");
    b.avancer(0.1);
    const IAKostrava& ia = *b.p->ia();
    ASSERT_TRUE(ia.peloton);
    EXPECT_EQ(ia.peloton->genre, "peloton");
    for (const Unite* u : jeu::unites_de(ia.groupes[0].unites)) EXPECT_EQ(u->section, ia.peloton);
    EXPECT_EQ(ia.peloton->camp, IAKostrava::CAMP);
  }
  EXPECT_TRUE(jouer(600, true).bonds);
}
