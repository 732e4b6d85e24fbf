// Gisements du champ de bataille, pendant une expédition : une seule matière par gisement à son rythme,
// rien sur un gisement disputé, chaque matière première présente, les terres rares au centre et plus
// pauvres, et un gisement de la carte bien plus riche qu'un gisement de la base arrière.
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
const char* const NOM_GISEMENTS =
    "Gisements de la carte : une matière première par gisement, terres rares au centre (rares), 15 à 40 fois l'arrière";

}  // namespace

moteur::Tache<> RobotEssai::_gisements_carte() {
  _annoncer(CONTROLES.at("_gisements_carte"));
  const Unite* furet = nullptr;
  for (const Unite* u : unites(Unite::ARVEL, "furet"))
    if (u->vivant) {
      furet = u;
      break;
    }
  const Logistique* L = jeu ? jeu->logistique().get() : nullptr;
  if (!furet || !L || !jeu->terrain()) {
    _note(NOM_GISEMENTS, false, "(pas de Furet)");
    co_return;
  }
  const Terrain& T = *jeu->terrain();
  const CampLogistique& A = L->camp(Unite::ARVEL);
  const glm::vec3 pos0 = furet->position();
  // La récolte d'un tour touche les deux camps : l'adversaire retrouve aussi ce qu'il avait.
  const std::string avant = L->releve_recoltes();

  std::vector<std::string> textes;
  std::map<std::string, bool> vues;
  bool tous = !L->gisements.empty();
  const Gisement* rare = nullptr;
  for (std::size_t i = 0; i < L->gisements.size(); ++i) {
    const Gisement& g = L->gisements[i];
    if (g.genre == "terres_rares") rare = &g;
    _teleporter(*furet, T.libre_proche(g.pos + glm::vec3(8.0f, 0.0f, 6.0f)));
    Ordre tour = Ordre::de_scene(Scene::recolte);
    tour.camp = Unite::ARVEL;
    tour.rayon = 1.0;
    _scene(std::move(tour));
    const auto it = A.detail_sur_place.find(g.matiere);
    const double q = it == A.detail_sur_place.end() ? 0.0 : it->second;
    if (L->gisements[i].occupant == Unite::ARVEL) {
      const bool juste = std::abs(q - Logistique::rythme_gisement(g)) <= 0.001 && A.detail_sur_place.size() == 1;
      if (!juste) tous = false;
      vues[g.matiere] = true;
      textes.push_back(moteur::formater("%s → %s %s", g.nom, Campagne::nombre(q), g.matiere));
    } else {
      if (q != 0.0) tous = false;
      textes.push_back(moteur::formater("%s disputé (pas de récolte : %s)", g.nom, Campagne::nombre(q)));
    }
  }
  // Le champ de bataille tel qu'il était : le Furet, les stocks, ce que chaque camp avait récolté.
  _teleporter(*furet, pos0);
  Ordre remise = Ordre::de_scene(Scene::recolte_remise);
  remise.nom = avant;
  if (const std::string refus = _scene(std::move(remise)).refus; !refus.empty())
    moteur::avertir("robot : récoltes non remises (" + refus + ")");

  bool couverture = true;
  for (const char* m : {"minerai", "petrole", "nourriture", "terres_rares"})
    if (!vues[m]) couverture = false;
  const bool rares = rare && std::abs(rare->pos.x) <= 300.0 && std::abs(rare->pos.z) <= 300.0 &&
                     rare->stock_max < Logistique::STOCK_GISEMENT &&
                     Logistique::rythme_gisement(*rare) < Logistique::RYTHME_RECOLTE;
  auto rapport = [](int niveau) {
    return Logistique::RYTHME_RECOLTE / (Campagne::FILET_HEURE[niveau] * Campagne::ACCEL_MAQUETTE / 3600.0);
  };
  const double r3 = rapport(3), r1 = rapport(1);
  std::string liste;
  for (const std::string& t : textes) liste += (liste.empty() ? "" : ", ") + t;
  _note(NOM_GISEMENTS, tous && couverture && rares && r3 >= 14.5 && r1 <= 40.0,
        moteur::formater("(%s ; terres rares au centre %s ; rapport carte / arrière : %s× (niveau 3) à %s× (niveau 1))", liste,
                         rares, Campagne::nombre(r3), Campagne::nombre(r1)));
}

}  // namespace jeu
