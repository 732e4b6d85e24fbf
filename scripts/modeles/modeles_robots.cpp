/*
 * Builds the node trees of small unmanned machines and their crews from boxes and cylinders, and
 * returns each as a ModeleUnite sheet. Tracked robots share one path: robot() makes the tracks and
 * hull and lets a callback add the cargo, then completer() passes the tree to _vide(), which adds
 * the missing pivots. Models with a different shape build their own root, or start from a model
 * made by Modeles. Ownership of the tree ends up in the sheet's possede field, and the other node
 * fields are plain pointers or links into that tree. The front of a model faces negative z.
 */
#include "scripts/modeles/modeles_robots.h"

#include <cmath>
#include <functional>

#include "moteur/maths/maths.h"
#include "scripts/modeles/geo.h"

namespace jeu {

using moteur::Couleur;
using moteur::InstanceMaillage;
using moteur::Noeud3D;
using V = glm::vec3;
using G = Geo;
using Xf = moteur::Transformation;
using namespace modeles_outils;

namespace {
constexpr float PI_F = static_cast<float>(moteur::PI);
const Couleur CHENILLE_ROBOT{0.16f, 0.16f, 0.15f};
}  // namespace

// A supplied tourelle must already hang somewhere under racine, since nothing here attaches it.
// The caller gives up the tree: nodes it still wants to reach must be kept as raw pointers, which
// survive the move because the nodes themselves stay in place.
ModeleUnite ModelesRobots::_vide(std::unique_ptr<Noeud3D> racine, std::vector<moteur::Lien<InstanceMaillage>> chenilles,
                                 std::vector<moteur::Lien<InstanceMaillage>> roues, Noeud3D* tourelle) {
  ModeleUnite f;
  Noeud3D* t = tourelle ? tourelle : pivot(*racine, "Tourelle");
  Noeud3D* c = pivot(*t, "Canon");
  f.bouche = pivot(*c, "Bouche", {0, 0, -0.8f});
  // Read before the move on the next line, which leaves the unique_ptr null.
  f.racine = racine.get();
  f.possede = std::move(racine);
  f.tourelle = t;
  f.canon = c;
  f.chenilles = std::move(chenilles);
  f.roues = std::move(roues);
  return f;
}

// Length and width scale with L and W but heights are fixed, so cargo can be placed at the same
// heights on any hull. With L = 2.2 and W = 1.3 the main box is 0.975 wide and the coloured strip
// sits at z = -0.55, in the front half.
void ModelesRobots::_chassis(moteur::ConstructeurMaillage& st, const PaletteCamp& p, float L, float W) {
  G::boite(st, {0, 0.55f, 0}, {0.75f * W, 0.42f, L}, p.fonce, 0.3f, 0.2f);
  G::boite(st, {0, 0.82f, 0.1f}, {0.7f * W, 0.14f, 0.8f * L}, p.base);
  G::boite(st, {0, 0.9f, -0.25f * L}, {0.5f * W, 0.03f, 0.3f}, p.marque);
  G::cylindre(st, {0.3f * W, 1.5f, 0.35f * L}, 0.025f, 1.2f, 1, p.metal, 4);
}

namespace {

// Robot à chenilles : racine, chenilles, caisse (corps et chargement) ; la fiche reste à compléter.
struct RobotChenilles {
  std::unique_ptr<Noeud3D> racine;
  // Non-owning: it points to a node of the tree held by racine and is valid as long as that tree
  // lives.
  InstanceMaillage* chenilles;
};

// L, H, W and S shape the tracks, corps_l and corps_w the hull. The tracks stay a separate mesh
// because the sheet refers to them on their own, while the cargo goes into the same builder as the
// hull and ends up in the single "Caisse" mesh.
RobotChenilles robot(const char* nom, int camp, float L, float H, float W, float S, float corps_l, float corps_w,
                     const std::function<void(moteur::ConstructeurMaillage&, const PaletteCamp&)>& chargement) {
  const PaletteCamp p = Modeles::couleurs(camp);
  RobotChenilles r{std::make_unique<Noeud3D>(nom), nullptr};
  r.chenilles = attacher(*r.racine, Modeles::_chenilles(L, H, W, S, CHENILLE_ROBOT));
  auto st = Modeles::_st();
  ModelesRobots::_chassis(st, p, corps_l, corps_w);
  chargement(st, p);
  attacher(*r.racine, Modeles::_mi(st, "Caisse"));
  return r;
}

// The unique_ptr makes RobotChenilles move-only, so a named robot has to be passed with std::move.
// With no turret given, _vide() creates an empty one at the origin.
ModeleUnite completer(RobotChenilles r, Noeud3D* tourelle = nullptr) {
  InstanceMaillage* ch = r.chenilles;
  return ModelesRobots::_vide(std::move(r.racine), {moteur::Lien<InstanceMaillage>(ch)}, {}, tourelle);
}

}  // namespace

// The cargo ignores the palette, so the side shows through the hull alone.
ModeleUnite ModelesRobots::fourmi(int camp) {
  return completer(robot("Fourmi", camp, 2.3f, 0.5f, 0.32f, 0.62f, 2.2f, 1.3f, [](auto& st, const PaletteCamp&) {
    G::boite(st, {-0.25f, 1.08f, 0.3f}, {0.45f, 0.38f, 0.8f}, {0.32f, 0.36f, 0.22f});
    G::boite(st, {0.25f, 1.08f, 0.3f}, {0.4f, 0.38f, 0.8f}, {0.3f, 0.32f, 0.2f});
    G::boite(st, {0, 1.0f, -0.55f}, {0.8f, 0.3f, 0.4f}, {0.55f, 0.42f, 0.16f});
    G::boite(st, {0, 1.3f, 0.3f}, {0.95f, 0.04f, 0.06f}, {0.1f, 0.1f, 0.1f});
  }));
}

ModeleUnite ModelesRobots::saint_bernard(int camp) {
  return completer(robot("SaintBernard", camp, 2.5f, 0.5f, 0.32f, 0.66f, 2.4f, 1.4f, [](auto& st, const PaletteCamp&) {
    G::boite(st, {0, 1.02f, 0.1f}, {0.8f, 0.12f, 2.0f}, {0.3f, 0.33f, 0.28f});
    G::boite(st, {0, 1.14f, 0.1f}, {0.7f, 0.14f, 1.8f}, {0.42f, 0.44f, 0.36f});
    G::boite(st, {0, 1.23f, 0.1f}, {0.5f, 0.03f, 0.5f}, {0.85f, 0.12f, 0.1f});
    // Two crossed bars form a white cross on the red plate. They are centred 0.02 above it with
    // the same thickness, so their tops (1.265) clear the plate's (1.245) and the surfaces don't
    // flicker against each other.
    G::boite(st, {0, 1.25f, 0.1f}, {0.36f, 0.03f, 0.1f}, {0.95f, 0.95f, 0.95f});
    G::boite(st, {0, 1.25f, 0.1f}, {0.1f, 0.03f, 0.36f}, {0.95f, 0.95f, 0.95f});
  }));
}

ModeleUnite ModelesRobots::semeur(int camp) {
  return completer(robot("Semeur", camp, 2.3f, 0.5f, 0.32f, 0.62f, 2.2f, 1.3f, [](auto& st, const PaletteCamp& p) {
    G::boite(st, {0, 1.12f, 0.1f}, {0.85f, 0.46f, 1.1f}, p.base.assombrie(0.1f), 0.2f, 0.1f);
    // x runs through -0.3, -0.1, 0.1 and 0.3, which keeps the row centred on the hull.
    for (int i = 0; i < 4; ++i) G::cylindre(st, {-0.3f + 0.2f * i, 1.4f, 0.1f}, 0.07f, 0.12f, 1, {0.12f, 0.12f, 0.12f}, 6);
    G::boite(st, {0, 0.75f, 1.25f}, {0.4f, 0.2f, 0.4f}, p.metal);
    G::boite(st, {0, 1.36f, -0.5f}, {0.85f, 0.04f, 0.12f}, {0.95f, 0.78f, 0.1f});
  }));
}

ModeleUnite ModelesRobots::relais_radio(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  RobotChenilles r = robot("RelaisRadio", camp, 2.3f, 0.5f, 0.32f, 0.62f, 2.2f, 1.3f, [](auto& st, const PaletteCamp& p) {
    G::boite(st, {0, 1.05f, 0.3f}, {0.7f, 0.3f, 0.9f}, p.base.assombrie(0.08f));
  });
  // The mast's coordinates are relative to this pivot: the crossbar at 4.0 is really 5.2 above the
  // root. Being the turret, the pivot carries the whole mast when it turns.
  Noeud3D* mat = pivot(*r.racine, "Tourelle", {0, 1.2f, 0.3f});
  auto st = Modeles::_st();
  G::cylindre(st, {0, 2.0f, 0}, 0.06f, 4.0f, 1, p.metal, 6);
  G::boite(st, {0, 4.0f, 0}, {0.9f, 0.06f, 0.06f}, p.metal);
  G::cylindre(st, {0, 4.2f, 0}, 0.12f, 0.4f, 1, p.marque, 6);
  attacher(*mat, Modeles::_mi(st, "Mat"));
  return completer(std::move(r), mat);
}

// Fills the sheet itself instead of calling _vide(), which would add an empty barrel at the
// turret's origin. Here the barrel pivot carries the weapons, and hull, turret and barrel are
// nested so that each can turn on its own.
ModeleUnite ModelesRobots::dogue(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  RobotChenilles r = robot("Dogue", camp, 2.6f, 0.55f, 0.34f, 0.7f, 2.5f, 1.45f, [](auto& st, const PaletteCamp& p) {
    G::boite(st, {0, 1.0f, 0.7f}, {0.9f, 0.2f, 0.7f}, p.fonce);
  });
  Noeud3D* tour = pivot(*r.racine, "Tourelle", {0, 1.05f, -0.1f});
  auto st = Modeles::_st();
  G::boite(st, {0, 0.2f, 0}, {0.6f, 0.36f, 0.7f}, p.base, 0.15f);
  G::boite(st, {0.36f, 0.3f, -0.05f}, {0.14f, 0.16f, 0.2f}, {0.1f, 0.1f, 0.12f});
  G::boite(st, {0, 0.4f, 0.1f}, {0.3f, 0.03f, 0.3f}, p.marque);
  attacher(*tour, Modeles::_mi(st, "Tourelle"));
  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.26f, -0.35f});
  // A fresh builder keeps the turret's boxes out of the "Armes" mesh, which has to move with the
  // barrel.
  st = Modeles::_st();
  G::cylindre(st, {-0.08f, 0, -0.55f}, 0.04f, 1.1f, 2, p.metal, 6);
  G::cylindre(st, {0.12f, -0.02f, -0.3f}, 0.08f, 0.6f, 2, p.metal.assombrie(0.2f), 8);
  attacher(*canon, Modeles::_mi(st, "Armes"));
  ModeleUnite f;
  // The muzzle is the tip of the long tube: centred at z = -0.55 and 1.1 long, it ends at -1.1, at
  // the same x of -0.08.
  f.bouche = pivot(*canon, "Bouche", {-0.08f, 0, -1.1f});
  f.racine = r.racine.get();
  f.possede = std::move(r.racine);
  f.tourelle = tour;
  f.canon = canon;
  f.chenilles.emplace_back(r.chenilles);
  return f;
}

// The whole body, legs included, hangs from the turret pivot, so aiming turns the entire figure.
ModeleUnite ModelesRobots::veilleur(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  const Couleur g{0.42f, 0.44f, 0.44f};
  auto racine = std::make_unique<Noeud3D>("Veilleur");
  Noeud3D* tour = pivot(*racine, "Tourelle");
  auto st = Modeles::_st();
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 0.2f, 0.5f, 0}, {0.22f, 1.0f, 0.28f}, g.assombrie(0.3f));
    G::boite(st, {s * 0.2f, 0.06f, -0.05f}, {0.26f, 0.12f, 0.42f}, {0.12f, 0.12f, 0.12f});
    G::boite(st, {s * 0.45f, 1.35f, 0}, {0.16f, 0.7f, 0.2f}, g.assombrie(0.2f));
  }
  G::boite(st, {0, 1.4f, 0}, {0.7f, 0.8f, 0.42f}, g, 0.1f, 0.1f);
  G::boite(st, {0, 1.45f, -0.22f}, {0.5f, 0.3f, 0.04f}, p.marque);
  G::boite(st, {0, 1.35f, 0.38f}, {0.62f, 0.7f, 0.36f}, p.base);
  G::boite(st, {0, 1.95f, 0}, {0.3f, 0.28f, 0.3f}, {0.2f, 0.2f, 0.22f});
  G::boite(st, {0, 1.97f, -0.16f}, {0.24f, 0.07f, 0.03f}, {0.35f, 0.75f, 0.95f});
  attacher(*tour, Modeles::_mi(st, "Corps"));
  return _vide(std::move(racine), {}, {}, tour);
}

ModeleUnite ModelesRobots::oreille(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  ModeleUnite f = Modeles::_furet(camp);
  f.racine->regler_nom("Oreille");
  // The barrel is hidden rather than removed, so the sheet's pointer to it still leads to a node.
  f.canon->regler_visible(false);
  auto st = Modeles::_st();
  G::cylindre(st, {0, 1.2f, 0}, 0.08f, 2.4f, 1, p.metal, 6);
  for (int i = 0; i < 6; ++i) {
    // Six rods stand 60 degrees apart on a circle of radius 0.9. For i = 1 the rod is at x = 0.45,
    // z = 0.78 and its arm is centred halfway, at 0.225 and 0.39.
    const float a = i * PI_F / 3.0f;
    G::cylindre(st, {0.9f * std::cos(a), 2.6f, 0.9f * std::sin(a)}, 0.03f, 1.2f, 1, p.metal, 4);
    // A turn of -a about y sends the x axis to (cos a, sin a) in the x-z plane, the direction of
    // the rod. The arm, 0.9 long and centred at radius 0.45, then reaches from the mast to the
    // rod.
    G::boite(st, {0, 0, 0}, {0.9f, 0.04f, 0.04f}, p.metal, 0, 0, 0, G::SANS_COULEUR,
             Xf(Xf::rotation_y(-a).base, {0.45f * std::cos(a), 2.1f, 0.45f * std::sin(a)}));
  }
  G::cylindre(st, {0, 2.45f, 0}, 0.25f, 0.08f, 1, p.marque, 8);
  attacher(*f.tourelle, Modeles::_mi(st, "Antennes"));
  return f;
}

ModeleUnite ModelesRobots::pilotes(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  auto racine = std::make_unique<Noeud3D>("PilotesAiguille");
  Noeud3D* tour = pivot(*racine, "Tourelle");
  auto st = Modeles::_st();
  for (const auto& xz : {glm::vec2(-0.7f, 0), glm::vec2(0.7f, 0.2f)}) {
    // The second component of the pair is a ground z, not a height.
    const float x = xz.x, z = xz.y;
    for (float s : {-1.f, 1.f}) G::boite(st, {x + s * 0.13f, 0.3f, z}, {0.18f, 0.6f, 0.22f}, p.base.assombrie(0.25f));
    G::boite(st, {x, 0.9f, z}, {0.55f, 0.6f, 0.32f}, p.base);
    G::boite(st, {x, 1.35f, z}, {0.24f, 0.26f, 0.24f}, Modeles::PEAU);
    G::boite(st, {x, 1.38f, z - 0.13f}, {0.3f, 0.1f, 0.08f}, {0.08f, 0.08f, 0.1f});
  }
  G::boite(st, {0, 0.3f, -1.0f}, {1.2f, 0.6f, 0.8f}, {0.3f, 0.32f, 0.22f});
  for (float s : {-1.f, 1.f}) G::cylindre(st, {s * 0.3f, 0.7f, -1.0f}, 0.18f, 0.16f, 1, {0.85f, 0.85f, 0.8f}, 10);
  G::boite(st, {0, 0.62f, -1.0f}, {0.5f, 0.03f, 0.3f}, p.marque);
  attacher(*tour, Modeles::_mi(st, "Equipe"));
  return _vide(std::move(racine), {}, {}, tour);
}

ModeleUnite ModelesRobots::aiguille(int camp) {
  const PaletteCamp p = Modeles::couleurs(camp);
  const Couleur corps{0.2f, 0.21f, 0.21f};
  auto racine = std::make_unique<Noeud3D>("Aiguille");
  auto st = Modeles::_st();
  G::boite(st, {0, 0, 0}, {0.36f, 0.16f, 0.5f}, corps);
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      // The rotor centre, 0.54 from the middle. atan2(x, z) is the turn about y that brings the z
      // axis, along which the arm is long, onto this diagonal: 45 degrees when both signs are
      // positive.
      const V q(sx * 0.38f, 0.03f, sz * 0.38f);
      // Bras le long de la diagonale, du centre vers le rotor.
      G::boite(st, {0, 0, 0}, {0.05f, 0.04f, 0.5f}, corps, 0, 0, 0, G::SANS_COULEUR,
               Xf(Xf::rotation_y(std::atan2(q.x, q.z)).base, q * 0.5f));
      G::cylindre(st, q + V(0, 0.06f, 0), 0.2f, 0.02f, 1, {0.1f, 0.1f, 0.1f}, 10);
    }
  G::cylindre(st, {0, -0.14f, 0.1f}, 0.09f, 0.12f, 1, {0.9f, 0.9f, 0.86f}, 10);
  G::boite(st, {0, -0.06f, -0.34f}, {0.12f, 0.12f, 0.3f}, {0.55f, 0.5f, 0.35f});
  G::boite(st, {0, 0.09f, 0.05f}, {0.2f, 0.02f, 0.2f}, p.marque);
  attacher(*racine, Modeles::_mi(st, "Corps"));
  // Created while racine still owns the tree. _vide() does not fill the charge field, so the
  // pointer is kept aside and stored in the sheet afterwards.
  Noeud3D* charge = pivot(*racine, "Charge");
  ModeleUnite f = _vide(std::move(racine), {}, {});
  f.charge = charge;
  return f;
}

}  // namespace jeu
