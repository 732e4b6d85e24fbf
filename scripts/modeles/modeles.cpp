/*
 * Builds the 3D model of a unit or structure from a type key and a camp, as a tree of nodes whose
 * meshes are assembled from Geo primitives. construire looks the key up and calls a builder, which
 * creates a root, attaches meshes to it or to nested turret, gun and muzzle pivots, and returns a
 * ModeleUnite that owns the root and points at the useful nodes. Several builders start from
 * another model and add or replace parts, so a change to the base reaches them too. Colours are
 * carried by the vertices, which lets the models built here share two materials. Fronts face -z.
 */
#include "scripts/modeles/modeles.h"

#include <cmath>
#include <functional>
#include <map>

#include "moteur/maths/maths.h"
#include "scripts/commun/camps.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles_robots.h"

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

// Transformation qui tourne autour de o (la primitive est donnée centrée sur l'origine).
Xf lacet(float a, V o = V(0.0f)) { return Xf(Xf::rotation_y(a).base, o); }
// Turns around x, then moves to o. Because the turn comes first, a shape built away from the
// origin swings around o instead of turning on its own centre.
Xf tangage(float a, V o = V(0.0f)) { return Xf(Xf().tournee({1, 0, 0}, a).base, o); }
Xf roulis(float a, V o = V(0.0f)) { return Xf(Xf().tournee({0, 0, 1}, a).base, o); }

}  // namespace

// --- Outils ---

namespace modeles_outils {

// The parent owns the new node; the pointer returned is a plain handle that must not be used once
// the node or its parent is destroyed. p is relative to the parent.
Noeud3D* pivot(Noeud3D& parent, std::string nom, glm::vec3 p) {
  auto* n = parent.creer<Noeud3D>(std::move(nom));
  n->regler_position(p);
  return n;
}

// Ownership of the mesh goes to the parent, and the handle returned lets the caller still record
// or adjust it.
InstanceMaillage* attacher(Noeud3D& parent, std::unique_ptr<InstanceMaillage> m) {
  return parent.ajouter(std::move(m));
}

// Null and parentless nodes are ignored, so a null pointer can be passed without a test. Handles
// to the removed node or to its descendants have to be replaced by the caller afterwards, as
// _effraie and _pilon do.
void retirer(moteur::Noeud* n) {
  if (n && n->parent()) n->parent()->retirer_enfant(n);  // le unique_ptr rendu meurt ici
}

}  // namespace modeles_outils

// --- Palette et matériaux ---

PaletteCamp Modeles::couleurs(int camp) {
  // ARVEL takes its colours from Factions; any other camp value, known or not, gets the fixed
  // palette below.
  if (camp == camps::ARVEL) return Factions::palette();
  return {Couleur(0.33f, 0.4f, 0.24f), Couleur(0.2f, 0.24f, 0.16f), Couleur(0.92f, 0.17f, 0.12f),
          Couleur(0.2f, 0.21f, 0.19f)};
}

namespace {

struct MateriauxVehicule {
  moteur::MateriauPartage vehicule, chenilles;
  MateriauxVehicule() {
    auto fabriquer = [](bool chenille) {
      // Both materials use the same shader program and differ only by the chenille setting. With
      // vertex colours on, camp and part colours live in the meshes, so no material per camp is
      // needed.
      auto m = std::make_shared<moteur::MateriauProgramme>("vehicule");
      m->couleur_sommets = true;
      m->rugosite = 0.85f;
      m->regler("chenille", chenille);
      // Valeurs par défaut des réglages propres à chaque maillage.
      m->regler("defil", 0.0f);
      m->regler("epave", 0.0f);
      m->regler("eclat", 0.0f);
      return m;
    };
    vehicule = fabriquer(false);
    chenilles = fabriquer(true);
  }
};

const MateriauxVehicule& materiaux() {
  static const MateriauxVehicule m;  // faits au premier usage, gardés toute l'exécution
  return m;
}

}  // namespace

// Both accessors return references into the same static object, so they stay valid between calls.
// A setting changed on one of these materials would affect the models that share it.
const moteur::MateriauPartage& Modeles::materiau() { return materiaux().vehicule; }
const moteur::MateriauPartage& Modeles::materiau_chenilles() { return materiaux().chenilles; }

moteur::ConstructeurMaillage Modeles::_st() { return moteur::ConstructeurMaillage(); }

std::unique_ptr<InstanceMaillage> Modeles::_mi(moteur::ConstructeurMaillage& st, std::string nom, bool chenilles) {
  // Closes the builder into a mesh and pairs it with a material. Callers put a new builder in st
  // before starting the next part, so that shapes of one part do not end up in another.
  return std::make_unique<InstanceMaillage>(st.finir(), chenilles ? materiau_chenilles() : materiau(),
                                            std::move(nom));
}

// L, H and W are the length, height and width of a track, S its distance from the centre line. The
// box is centred at H / 2, so it rests on y = 0. The end wheels have a radius of 0.42 H around
// 0.55 H: for H = 1 they span 0.13 to 0.97, within the height of the box, and they are 0.04 wider
// so that their sides show.
std::unique_ptr<InstanceMaillage> Modeles::_chenilles(float L, float H, float W, float S, const Couleur& c) {
  auto st = _st();
  for (float x : {-S, S}) {
    G::boite(st, {x, H / 2, 0}, {W, H, L}, c, 0.35f, 0.3f);
    for (float z : {-(L / 2 - 0.35f), L / 2 - 0.35f})
      G::cylindre(st, {x, 0.55f * H, z}, 0.42f * H, W + 0.04f, 0, c.eclaircie(0.15f), 8);
  }
  // The track coordinates are derived from the positions of the finished mesh, so they come after
  // _mi. The last argument selects the track material.
  auto m = _mi(st, "Chenilles", true);
  // Coordonnées de bande : la longueur parcourue le long de la chenille, pour le défilement.
  auto& mail = *m->maillage;
  // One coordinate per vertex: sizing uvs first makes the indexed writes below valid. x goes in u
  // and z in v, in model units and not reduced to 0..1, so equal lengths on a long and a short
  // track cover equal ranges of v.
  mail.uvs.resize(mail.positions.size());
  for (std::size_t i = 0; i < mail.positions.size(); ++i)
    mail.uvs[i] = {mail.positions[i].x, mail.positions[i].z};
  // Called after the last write, when the coordinates are complete.
  mail.modifie();
  return m;
}

std::unique_ptr<InstanceMaillage> Modeles::_roue(float r, float w) {
  auto st = _st();
  // The axle lies along x. The hub is 0.04 wider than the tyre, so it stands out by 0.02 on each
  // side instead of sharing the plane of the tyre's side.
  G::cylindre(st, {0, 0, 0}, r, w, 0, PNEU, 10);
  G::cylindre(st, {0, 0, 0}, r / 2, w + 0.04f, 0, MOYEU, 6);
  return _mi(st, "Roue");
}

std::vector<moteur::Lien<InstanceMaillage>> Modeles::_poser_roues(Noeud3D& racine, float r, float w, float x,
                                                                 const std::vector<float>& essieux) {
  // The wheel is modelled once. Each copy is a node of its own but reuses the mesh and the
  // material, so wheels can turn separately without duplicated geometry.
  auto modele = _roue(r, w);
  std::vector<moteur::Lien<InstanceMaillage>> roues;
  // Left side first, then right, each in the order of essieux: axles at -1.5 and 1.45 give left
  // front, left rear, right front, right rear. Height r puts the bottom of the tyre at y = 0.
  for (float cote : {-x, x})
    for (float z : essieux) {
      auto copie = std::make_unique<InstanceMaillage>(modele->maillage, modele->materiau, "Roue");
      copie->regler_position({cote, r, z});
      roues.emplace_back(attacher(racine, std::move(copie)));
    }
  return roues;  // le modèle de roue disparaît ici
}

namespace {

std::unique_ptr<Noeud3D> nouvelle_racine(std::string nom) { return std::make_unique<Noeud3D>(std::move(nom)); }

// Fiche à partir d'une racine et de pivots déjà placés.
ModeleUnite fiche(std::unique_ptr<Noeud3D> racine, Noeud3D* tourelle, Noeud3D* canon, Noeud3D* bouche) {
  ModeleUnite f;
  // The address must be read before the move, which leaves the parameter null. possede owns the
  // whole tree; the other nodes passed in have to belong to it already, since the sheet only
  // points at them.
  f.racine = racine.get();
  f.possede = std::move(racine);
  f.tourelle = tourelle;
  f.canon = canon;
  f.bouche = bouche;
  return f;
}

}  // namespace

ModeleUnite Modeles::_vide(std::unique_ptr<Noeud3D> racine, std::vector<moteur::Lien<InstanceMaillage>> roues) {
  // For models without a gun of their own, these nested pivots keep the turret, gun and muzzle
  // fields filled. A builder may move the turret afterwards: gun and muzzle follow as its
  // descendants.
  Noeud3D* t = pivot(*racine, "Tourelle");
  Noeud3D* c = pivot(*t, "Canon");
  // c points to a node on the heap, so it stays valid even if racine is moved into the parameter
  // before pivot runs; the evaluation order of the arguments does not matter.
  ModeleUnite f = fiche(std::move(racine), t, c, pivot(*c, "Bouche"));
  f.roues = std::move(roues);
  return f;
}

// --- Blindés à chenilles ---

ModeleUnite Modeles::_bastion(int camp) {
  // The hull is attached to the root, the gun pivot hangs from the turret pivot and the muzzle
  // from the gun. Shapes are given relative to the pivot that carries them, so turning the turret
  // takes gun and muzzle along.
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Bastion");
  auto* ch = attacher(*racine, _chenilles(7.6f, 1.0f, 0.7f, 1.55f, {0.17f, 0.16f, 0.15f}));

  auto st = _st();
  G::boite(st, {0, 0.75f, 0}, {2.4f, 0.9f, 7.2f}, p.fonce, 0.6f, 0.2f);
  // The front bevel of 1.7 makes the sloped bow: its lower edge is at z = -3.75 and its upper edge
  // at -2.05.
  G::boite(st, {0, 1.42f, 0}, {3.6f, 0.55f, 7.5f}, p.base, 1.7f, 0.25f);
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.86f, 1.0f, -0.3f}, {0.12f, 0.75f, 6.4f}, p.base.assombrie(0.08f), 0.3f);
  G::boite(st, {0, 1.72f, 2.6f}, {2.6f, 0.06f, 1.6f}, p.metal);
  G::boite(st, {0, 1.4f, 3.78f}, {2.8f, 0.4f, 0.05f}, p.fonce);
  attacher(*racine, _mi(st, "Caisse"));

  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 1.7f, 0.3f});
  st = _st();
  G::boite(st, {0, 0.42f, -0.2f}, {3.3f, 0.85f, 3.6f}, p.base, 0.9f, 0, 0.25f);
  G::boite(st, {0, 0.4f, 2.15f}, {2.9f, 0.72f, 1.5f}, p.base.assombrie(0.05f), 0, 0.35f, 0.15f);
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 1.66f, 0.45f, 0.2f}, {0.05f, 0.22f, 2.6f}, p.marque);
    G::boite(st, {s * 1.3f, 0.55f, 2.95f}, {0.4f, 0.5f, 0.06f}, p.metal);
  }
  // The turret roof is at 0.42 + 0.425 = 0.845 and this plate starts at 0.86; the small gap keeps
  // two coloured surfaces out of the same plane.
  G::boite(st, {0, 0.88f, 1.2f}, {1.5f, 0.04f, 1.3f}, p.marque);
  G::cylindre(st, {0.85f, 1.02f, 0.4f}, 0.38f, 0.35f, 1, p.base.assombrie(0.1f), 8);
  G::boite(st, {0.85f, 1.25f, 0.1f}, {0.08f, 0.08f, 0.9f}, p.metal);
  G::boite(st, {-0.95f, 0.98f, -0.8f}, {0.5f, 0.3f, 0.6f}, p.fonce, 0.1f);
  attacher(*tour, _mi(st, "Tourelle"));

  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.45f, -1.95f});
  st = _st();
  G::boite(st, {0, 0, -0.15f}, {0.95f, 0.7f, 0.55f}, p.base.assombrie(0.1f), 0.1f);
  G::cylindre(st, {0, 0, -2.9f}, 0.12f, 5.2f, 2, p.base.assombrie(0.15f), 10);
  G::cylindre(st, {0, 0, -2.6f}, 0.18f, 0.7f, 2, p.base.assombrie(0.2f), 10);
  attacher(*canon, _mi(st, "Fut"));
  // The barrel ends at -2.9 - 2.6 = -5.5 and the muzzle is 0.05 in front of it. Seen from the root
  // at rest, the pivots add up to a height of 1.7 + 0.45 = 2.15 and a z of 0.3 - 1.95 - 5.55 =
  // -7.2.
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, 0, -5.55f});

  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  // The handle to the track mesh goes into the sheet, so it can be reached without searching the
  // tree.
  f.chenilles.emplace_back(ch);
  return f;
}

ModeleUnite Modeles::_tarkan(int camp) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Tarkan");
  auto* ch = attacher(*racine, _chenilles(6.9f, 0.9f, 0.65f, 1.48f, {0.16f, 0.16f, 0.14f}));

  auto st = _st();
  G::boite(st, {0, 0.68f, 0}, {2.3f, 0.8f, 6.6f}, p.fonce, 0.6f, 0.2f);
  G::boite(st, {0, 1.22f, 0}, {3.4f, 0.45f, 6.8f}, p.base, 1.3f, 0.2f);
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.75f, 0.92f, -0.4f}, {0.1f, 0.6f, 5.4f}, p.fonce, 0.2f);
  // Two rows of five blocks on the bow. A pitch of 0.6 for a width of 0.52 leaves gaps of 0.08,
  // and the second row is 0.1 higher and 0.42 further back, climbing with the slope.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 5; ++i)
      G::boite(st, {-1.2f + 0.6f * i, 1.3f + 0.1f * j, -3.05f + 0.42f * j}, {0.52f, 0.14f, 0.38f}, p.fonce);
  for (float s : {-1.f, 1.f}) G::cylindre(st, {s * 0.75f, 1.62f, 3.15f}, 0.3f, 1.1f, 0, p.fonce.assombrie(0.1f), 8);
  G::boite(st, {0, 1.47f, 2.2f}, {2.2f, 0.05f, 1.4f}, p.metal);
  attacher(*racine, _mi(st, "Caisse"));

  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 1.45f, 0.25f});
  st = _st();
  // A truncated cone: radius 1.7 at the bottom and 1.2 at the top, because rayon_fin applies to
  // the +y end for axis 1. Xf() is passed just to reach that last argument.
  G::cylindre(st, {0, 0.3f, 0.1f}, 1.7f, 0.6f, 1, p.base, 12, Xf(), 1.2f);
  for (float s : {-1.f, 1.f}) {
    // Built on the origin and placed by lacet, so the box turns around its own centre. The sign s
    // mirrors both the angle and the offset for the other side.
    G::boite(st, {0, 0, 0}, {1.0f, 0.5f, 0.9f}, p.base.assombrie(0.06f), 0.25f, 0, 0.1f, G::SANS_COULEUR,
             lacet(s * 0.45f, {s * 0.75f, 0.28f, -1.05f}));
    for (int k = 0; k < 3; ++k)
      G::cylindre(st, {s * (1.25f + 0.12f * k), 0.55f, -0.55f + 0.25f * k}, 0.07f, 0.3f, 2, p.metal, 6);
    G::boite(st, {s * 1.55f, 0.3f, 0.4f}, {0.06f, 0.18f, 0.7f}, p.marque);
  }
  G::boite(st, {0, 0.62f, 0.35f}, {1.2f, 0.04f, 1.1f}, p.marque);
  G::cylindre(st, {0.55f, 0.72f, 0.5f}, 0.3f, 0.25f, 1, p.fonce, 8);
  G::boite(st, {-0.6f, 0.72f, -0.3f}, {0.35f, 0.25f, 0.4f}, p.fonce);
  attacher(*tour, _mi(st, "Tourelle"));

  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.33f, -1.3f});
  st = _st();
  G::boite(st, {0, 0, -0.1f}, {0.6f, 0.45f, 0.45f}, p.base.assombrie(0.1f));
  G::cylindre(st, {0, 0, -3.15f}, 0.11f, 6.0f, 2, p.base.assombrie(0.15f), 10);
  G::cylindre(st, {0, 0, -2.0f}, 0.15f, 1.6f, 2, p.fonce, 10);
  attacher(*canon, _mi(st, "Fut"));
  // Exactly the end of the barrel, -3.15 - 3.0 = -6.15: a change to the barrel's length or centre
  // must be repeated here.
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, 0, -6.15f});

  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  f.chenilles.emplace_back(ch);
  return f;
}

ModeleUnite Modeles::_tarkan_recupere(int camp) {
  const PaletteCamp p = couleurs(camp);
  // The whole Tarkan is kept, root name included. Meshes are only added to the hull and the
  // turret, so the gun, muzzle and track handles set by _tarkan stay valid.
  ModeleUnite f = _tarkan(camp);
  const Couleur rouille{0.45f, 0.25f, 0.14f};
  auto st = _st();
  // Colour and row alternate together: plates 0 and 2 are rust at z = -1.6, plates 1 and 3 dark at
  // 0.8. The yaws -0.225, -0.075, 0.075 and 0.225 rad keep them from lining up.
  for (int k = 0; k < 4; ++k)
    G::boite(st, {0, 0, 0}, {0.7f, 0.06f, 0.6f}, k % 2 == 0 ? rouille : p.fonce, 0, 0, 0, G::SANS_COULEUR,
             lacet(0.15f * (k - 1.5f), {-1.2f + 0.8f * k, 1.48f, -1.6f + 2.4f * (k % 2)}));
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.8f, 1.0f, 0.8f}, {0.06f, 0.5f, 1.6f}, rouille);
  attacher(*f.racine, _mi(st, "Recup"));
  st = _st();
  G::boite(st, {0.1f, 0.72f, 0.9f}, {1.5f, 0.22f, 0.9f}, {0.42f, 0.4f, 0.3f}, 0.1f, 0.1f, 0.1f);
  G::boite(st, {0, 0.66f, 0.2f}, {1.4f, 0.03f, 0.3f}, p.marque);
  attacher(*f.tourelle, _mi(st, "Bache"));
  return f;
}

ModeleUnite Modeles::_lancier(int camp) {
  const PaletteCamp p = couleurs(camp);
  ModeleUnite f = _bastion(camp);
  // The reduction is set on the Bastion root, which then becomes the child of a new root left at
  // its default scale. Setting a scale on the outer root therefore does not erase the 0.86.
  f.possede->regler_echelle(V(0.86f));
  auto racine = nouvelle_racine("Lancier");
  racine->ajouter(std::move(f.possede));
  // Both fields must pass to the new root: the previous line emptied possede, and racine would
  // otherwise still name the inner, scaled node.
  f.racine = racine.get();
  f.possede = std::move(racine);
  auto st = _st();
  // These shapes hang from the turret, inside the scaled tree, so they shrink too: an offset of
  // 1.1 becomes 0.946 seen from the outer root.
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.1f, 0.9f, 0.4f}, {0.05f, 0.6f, 1.8f}, p.metal);
  G::boite(st, {0, 1.2f, 0.4f}, {2.25f, 0.05f, 1.8f}, p.metal);
  G::boite(st, {0, 1.24f, 0.4f}, {0.8f, 0.03f, 0.8f}, p.marque);
  attacher(*f.tourelle, _mi(st, "Grille"));
  return f;
}

// --- Véhicules à roues ---

ModeleUnite Modeles::_furet(int camp) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Furet");
  auto roues = _poser_roues(*racine, 0.52f, 0.38f, 1.12f, {-1.5f, 1.45f});
  auto st = _st();
  G::boite(st, {0, 1.05f, 0}, {2.3f, 0.85f, 5.0f}, p.base, 0.9f, 0.3f, 0.05f);
  G::boite(st, {0, 1.75f, 0.35f}, {2.1f, 0.6f, 2.8f}, p.base, 0.6f, 0.2f, 0.15f);
  G::boite(st, {0, 1.78f, -1.0f}, {1.6f, 0.3f, 0.12f}, VITRAGE);
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 1.0f, 1.8f, 0.1f}, {0.06f, 0.28f, 1.4f}, VITRAGE);
    G::boite(st, {s * 1.16f, 1.15f, 0.6f}, {0.04f, 0.2f, 2.2f}, p.marque);
  }
  G::boite(st, {0, 2.07f, 1.1f}, {1.4f, 0.04f, 1.0f}, p.marque);
  G::boite(st, {0, 1.4f, -2.55f}, {1.8f, 0.25f, 0.1f}, p.fonce);
  attacher(*racine, _mi(st, "Caisse"));

  // The upper body ends at 1.75 + 0.3 = 2.05, so the turret pivot is level with the roof. Raising
  // the body means raising the pivot.
  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 2.05f, 0.1f});
  st = _st();
  G::boite(st, {0, 0.22f, 0}, {0.75f, 0.45f, 0.85f}, p.fonce, 0.15f);
  G::boite(st, {0.45f, 0.3f, -0.1f}, {0.2f, 0.25f, 0.3f}, p.metal);
  attacher(*tour, _mi(st, "Tourelle"));
  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.28f, -0.35f});
  st = _st();
  G::cylindre(st, {0, 0, -0.7f}, 0.05f, 1.4f, 2, p.metal, 6);
  G::boite(st, {0, 0, -0.05f}, {0.2f, 0.18f, 0.4f}, p.metal);
  attacher(*canon, _mi(st, "Fut"));
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, 0, -1.45f});
  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_chacal(int camp) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Chacal");
  auto roues = _poser_roues(*racine, 0.45f, 0.32f, 0.95f, {-1.45f, 1.35f});
  auto st = _st();
  G::boite(st, {0, 0.78f, 0}, {1.9f, 0.4f, 4.6f}, p.fonce);
  G::boite(st, {0, 1.12f, -1.6f}, {1.85f, 0.45f, 1.4f}, p.base, 0.25f);
  G::boite(st, {0, 1.55f, -0.45f}, {1.8f, 0.95f, 1.2f}, p.base, 0.35f, 0.05f, 0.08f);
  G::boite(st, {0, 1.75f, -1.02f}, {1.5f, 0.42f, 0.06f}, VITRAGE);
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.91f, 1.72f, -0.45f}, {0.04f, 0.36f, 0.8f}, VITRAGE);
  G::boite(st, {0, 2.04f, -0.45f}, {1.0f, 0.04f, 0.6f}, p.marque);
  // Plateau ouvert.
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 0.9f, 1.22f, 1.15f}, {0.08f, 0.45f, 2.2f}, p.base.assombrie(0.08f));
    G::boite(st, {s * 0.94f, 1.2f, 1.15f}, {0.03f, 0.12f, 1.8f}, p.marque);
  }
  G::boite(st, {0, 1.0f, 1.15f}, {1.7f, 0.08f, 2.2f}, p.fonce.assombrie(0.1f));
  G::boite(st, {0, 1.22f, 2.27f}, {1.8f, 0.45f, 0.08f}, p.base.assombrie(0.08f));
  for (int k = 0; k < 2; ++k) G::boite(st, {-0.55f + 0.32f * k, 1.32f, 1.95f}, {0.26f, 0.5f, 0.36f}, {0.35f, 0.38f, 0.22f});
  G::cylindre(st, {0.45f, 1.25f, 1.8f}, 0.38f, 0.22f, 1, PNEU, 10);
  // Arceau.
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.78f, 1.95f, 0.25f}, {0.08f, 1.0f, 0.08f}, p.metal);
  G::boite(st, {0, 2.45f, 0.25f}, {1.64f, 0.08f, 0.08f}, p.metal);
  attacher(*racine, _mi(st, "Caisse"));

  // _pilon starts from this vehicle and clears what hangs from the turret and gun pivots, the gun
  // pivot itself excepted. A part that must survive there belongs on the root.
  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 1.1f, 0.9f});
  st = _st();
  G::cylindre(st, {0, 0.55f, 0}, 0.07f, 1.1f, 1, p.metal, 6);
  G::boite(st, {0, 1.1f, 0.1f}, {0.7f, 0.45f, 0.06f}, p.metal);
  attacher(*tour, _mi(st, "Affut"));
  // The gun is 1.1 + 1.2 = 2.3 above the ground. At rest its barrel clears the cab roof, at 2.025,
  // and passes under the roll bar, whose lower side is at 2.41.
  Noeud3D* canon = pivot(*tour, "Canon", {0, 1.2f, -0.1f});
  st = _st();
  G::boite(st, {0, 0, 0.1f}, {0.22f, 0.22f, 0.6f}, p.metal);
  G::cylindre(st, {0, 0, -0.75f}, 0.05f, 1.3f, 2, p.metal, 6);
  G::boite(st, {0.2f, -0.05f, 0.05f}, {0.16f, 0.2f, 0.25f}, {0.3f, 0.32f, 0.2f});
  attacher(*canon, _mi(st, "Mitrailleuse"));
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, 0, -1.45f});
  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_echo(int camp) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Echo");
  auto roues = _poser_roues(*racine, 0.55f, 0.42f, 1.15f, {-2.6f, 0.9f, 2.3f});
  auto st = _st();
  G::boite(st, {0, 0.95f, 0}, {2.0f, 0.4f, 7.4f}, p.metal);
  G::boite(st, {0, 1.95f, -2.75f}, {2.45f, 1.9f, 1.9f}, p.base, 0.45f, 0, 0.05f);
  G::boite(st, {0, 2.25f, -3.6f}, {2.0f, 0.6f, 0.1f}, VITRAGE);
  G::boite(st, {0, 2.35f, 1.0f}, {2.5f, 2.4f, 4.6f}, p.base.assombrie(0.04f));
  G::boite(st, {0, 3.57f, 0.2f}, {1.6f, 0.04f, 1.6f}, p.marque);
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 1.26f, 2.6f, 1.0f}, {0.04f, 0.3f, 4.0f}, p.marque);
    G::cylindre(st, {s * 1.0f, 4.9f, 3.0f}, 0.04f, 2.8f, 1, p.metal, 4);
  }
  attacher(*racine, _mi(st, "Caisse"));

  // The pivot is level with the roof of the body, 2.35 + 1.2 = 3.55. The mast rises 2.8 from it
  // and the gun pivot, which carries the dish, is just above its top at 2.9.
  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 3.55f, 1.9f});
  st = _st();
  G::cylindre(st, {0, 1.4f, 0}, 0.12f, 2.8f, 1, p.metal, 6);
  attacher(*tour, _mi(st, "Mat"));
  Noeud3D* canon = pivot(*tour, "Canon", {0, 2.9f, 0});
  st = _st();
  // Along axis 2 a cylinder runs toward -z, so the dish has a radius of 1.0 at the back and
  // narrows to 0.75 at the front.
  G::cylindre(st, {0, 0, -0.2f}, 1.0f, 0.18f, 2, {0.8f, 0.8f, 0.76f}, 12, Xf(), 0.75f);
  G::cylindre(st, {0, 0, -0.6f}, 0.05f, 0.8f, 2, p.metal, 4);
  attacher(*canon, _mi(st, "Parabole"));
  Noeud3D* bouche = pivot(*canon, "Bouche");
  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_sirene(int camp) {
  const PaletteCamp p = couleurs(camp);
  // The extra mast goes on the root and not on the turret, so it stays still when the dish turns.
  // The root keeps the name Echo.
  ModeleUnite f = _echo(camp);
  auto st = _st();
  G::cylindre(st, {0, 4.5f, -0.4f}, 0.1f, 2.2f, 1, p.metal, 6);
  for (int i = 0; i < 3; ++i) {
    // Angles of 0, 120 and 240 degrees: the discs are centred at (0.5, -0.4), (-0.25, 0.03) and
    // (-0.25, -0.83) in x and z.
    const float a = 2.0f * PI_F * i / 3.0f;
    G::cylindre(st, {0.5f * std::cos(a), 5.5f, -0.4f + 0.5f * std::sin(a)}, 0.35f, 0.1f, 1, {0.82f, 0.82f, 0.78f}, 10);
  }
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.27f, 3.2f, 1.0f}, {0.04f, 0.2f, 4.0f}, p.marque);
  attacher(*f.racine, _mi(st, "Mat2"));
  return f;
}

ModeleUnite Modeles::_effraie(int camp) {
  const PaletteCamp p = couleurs(camp);
  ModeleUnite f = _echo(camp);
  // The turret node itself is kept, so f.tourelle stays right, but its children are removed: the
  // mast, and the gun pivot with its dish and muzzle.
  Noeud3D* tour = f.tourelle.get();
  while (tour->nombre_enfants() > 0) retirer(tour->enfant(tour->nombre_enfants() - 1));
  tour->regler_position({0, 3.6f, 2.2f});
  auto st = _st();
  G::boite(st, {0, 0.25f, 0}, {1.4f, 0.5f, 1.4f}, p.metal);
  attacher(*tour, _mi(st, "Socle"));
  // The panel extends from z = 0 to -2.6 relative to this pivot, so it tilts around its rear edge.
  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.6f, 0.6f});
  st = _st();
  G::boite(st, {0, 0.12f, -1.3f}, {2.3f, 0.22f, 2.6f}, {0.78f, 0.8f, 0.76f});
  G::boite(st, {0, 0.25f, -1.3f}, {2.0f, 0.04f, 2.3f}, p.marque.assombrie(0.3f));
  for (int k = 0; k < 4; ++k) G::boite(st, {-0.75f + 0.5f * k, 0.29f, -1.3f}, {0.05f, 0.03f, 2.2f}, {0.3f, 0.32f, 0.32f});
  attacher(*canon, _mi(st, "Panneau"));
  // The gun and muzzle set by _echo were destroyed with the turret's children; both fields must
  // name the new nodes before the sheet is returned.
  f.canon = canon;
  f.bouche = pivot(*canon, "Bouche");
  f.racine->regler_nom("Effraie");
  return f;
}

namespace {

// Cabine et châssis des camions (cargo, citerne, lance-roquettes) : les boîtes communes.
void cabine_camion(moteur::ConstructeurMaillage& st, const PaletteCamp& p) {
  // The shapes go into the caller's builder, so cab, chassis and whatever the caller adds form a
  // single mesh. _averse calls this again to rebuild the truck without its cargo body.
  G::boite(st, {0, 0.95f, 0.1f}, {2.0f, 0.4f, 7.2f}, p.metal);
  G::boite(st, {0, 1.9f, -2.7f}, {2.4f, 1.8f, 1.8f}, p.base, 0.4f, 0, 0.05f);
  G::boite(st, {0, 2.2f, -3.55f}, {1.9f, 0.55f, 0.1f}, Modeles::VITRAGE);
  G::boite(st, {0, 2.83f, -2.6f}, {1.3f, 0.04f, 1.0f}, p.marque);
  G::boite(st, {0, 0.85f, -3.75f}, {2.3f, 0.3f, 0.2f}, p.fonce);
}

void plateau_camion(moteur::ConstructeurMaillage& st, const PaletteCamp& p) {
  G::boite(st, {0, 1.3f, 1.0f}, {2.35f, 0.3f, 4.6f}, p.fonce);
}

}  // namespace

ModeleUnite Modeles::_camion(int camp, bool citerne) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine(citerne ? "Castor" : "Mulet");
  auto roues = _poser_roues(*racine, 0.55f, 0.42f, 1.15f, {-2.5f, 1.0f, 2.4f});
  auto st = _st();
  cabine_camion(st, p);
  // The cargo truck has a bed under its cover; the tanker skips plateau_camion and sets its tank
  // above the chassis.
  if (!citerne) {
    plateau_camion(st, p);
    G::boite(st, {0, 2.35f, 1.0f}, {2.4f, 1.8f, 4.6f}, p.base.assombrie(0.08f), 0, 0, 0.25f);
    for (int k = 0; k < 4; ++k) G::boite(st, {0, 3.2f, -0.9f + 1.25f * k}, {2.2f, 0.08f, 0.12f}, p.fonce);
    G::boite(st, {0, 3.27f, 1.0f}, {1.4f, 0.04f, 2.6f}, p.marque);
  } else {
    G::cylindre(st, {0, 2.05f, 0.2f}, 0.95f, 3.4f, 2, p.fonce.eclaircie(0.1f), 12);
    G::boite(st, {0, 1.55f, 2.6f}, {2.2f, 0.8f, 1.5f}, p.base.assombrie(0.1f));
    for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.55f, 2.2f, 2.6f}, {0.9f, 0.5f, 1.2f}, {0.32f, 0.36f, 0.22f});
    G::boite(st, {0, 3.02f, 0.2f}, {0.5f, 0.04f, 3.0f}, {0.95f, 0.78f, 0.15f});
  }
  attacher(*racine, _mi(st, "Caisse"));
  // Pivots vides sans nom ; la bouche est le pivot du canon.
  Noeud3D* tour = pivot(*racine, "");
  Noeud3D* canon = pivot(*tour, "");
  // canon is passed twice, so moving the gun also moves the muzzle. A model derived from this one
  // that needs a separate muzzle has to create it, as _averse does.
  ModeleUnite f = fiche(std::move(racine), tour, canon, canon);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_bison(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur jaune{0.95f, 0.72f, 0.12f}, noir{0.08f, 0.08f, 0.08f};
  auto racine = nouvelle_racine("Bison");
  auto roues = _poser_roues(*racine, 0.6f, 0.46f, 1.2f, {-2.6f, 1.1f, 2.5f});
  auto st = _st();
  G::boite(st, {0, 1.0f, 0.15f}, {2.1f, 0.45f, 7.4f}, p.metal);
  G::boite(st, {0, 2.0f, -2.75f}, {2.5f, 1.9f, 1.9f}, p.base, 0.5f, 0, 0.05f);
  G::boite(st, {0, 2.3f, -3.65f}, {2.0f, 0.55f, 0.1f}, VITRAGE);
  G::boite(st, {0, 2.97f, -2.7f}, {1.4f, 0.04f, 1.0f}, p.marque);
  for (float s : {-1.f, 1.f}) G::cylindre(st, {s * 0.8f, 3.12f, -2.2f}, 0.16f, 0.26f, 1, {1.0f, 0.5f, 0.05f}, 8);
  // Six stripes 0.42 wide at a pitch of 0.42 touch each other and cover 2.52 in width; even ones
  // are yellow, odd ones black.
  for (int k = 0; k < 6; ++k)
    G::boite(st, {-1.05f + 0.42f * k, 0.85f, -3.8f}, {0.42f, 0.32f, 0.22f}, k % 2 == 0 ? jaune : noir);
  G::boite(st, {0, 1.4f, 1.0f}, {2.4f, 0.3f, 4.6f}, p.fonce);
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 0.95f, 1.95f, -0.9f}, {0.55f, 0.8f, 1.0f}, p.base.assombrie(0.1f));
    G::boite(st, {s * 1.22f, 1.55f, 1.0f}, {0.04f, 0.2f, 4.2f}, p.marque);
  }
  G::boite(st, {0, 1.1f, 3.75f}, {0.5f, 0.35f, 1.3f}, jaune);
  G::boite(st, {0, 1.1f, 4.4f}, {1.6f, 0.25f, 0.3f}, noir);
  G::boite(st, {0, 1.58f, 2.9f}, {2.2f, 0.05f, 0.5f}, jaune);
  attacher(*racine, _mi(st, "Caisse"));

  Noeud3D* tour = pivot(*racine, "Tourelle", {0, 1.6f, 1.4f});
  st = _st();
  G::cylindre(st, {0, 0.3f, 0}, 0.75f, 0.6f, 1, p.fonce, 10);
  G::boite(st, {0, 0.95f, 0.2f}, {1.1f, 0.8f, 1.2f}, p.base, 0.2f);
  G::cylindre(st, {0, 0.95f, 0.85f}, 0.32f, 1.0f, 0, noir, 8);
  attacher(*tour, _mi(st, "Grue"));
  Noeud3D* canon = pivot(*tour, "Canon", {0, 1.2f, 0.1f});
  // The jib is built straight along +z, toward the rear, and tilted by its pivot by 0.35 rad,
  // about 20 degrees. Cable, hook and muzzle are under the same pivot and tilt with it.
  canon->regler_rotation({0.35f, 0, 0});
  st = _st();
  G::boite(st, {0, 0, 1.9f}, {0.45f, 0.45f, 3.8f}, jaune);
  for (int k = 0; k < 4; ++k) G::boite(st, {0, 0.24f, 0.5f + 0.95f * k}, {0.5f, 0.04f, 0.45f}, noir);
  G::boite(st, {0, -0.5f, 3.75f}, {0.06f, 1.0f, 0.06f}, noir);
  G::boite(st, {0, -1.05f, 3.75f}, {0.3f, 0.25f, 0.2f}, p.metal);
  attacher(*canon, _mi(st, "Fleche"));
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, -1.1f, 3.75f});
  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_taupe(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur jaune{0.92f, 0.7f, 0.12f};
  auto racine = nouvelle_racine("Taupe");
  auto roues = _poser_roues(*racine, 0.62f, 0.5f, 1.25f, {-2.4f, 0.6f, 2.2f});
  auto st = _st();
  G::boite(st, {0, 1.05f, 0}, {2.2f, 0.5f, 6.6f}, p.metal);
  G::boite(st, {0, 2.0f, -2.2f}, {2.4f, 1.6f, 1.8f}, p.base, 0.4f, 0, 0.05f);
  G::boite(st, {0, 2.25f, -3.08f}, {1.9f, 0.5f, 0.08f}, VITRAGE);
  G::boite(st, {0, 2.82f, -2.2f}, {1.3f, 0.04f, 1.0f}, p.marque);
  // The blade is built on the origin and gets its position from tangage, so it leans around its
  // own centre.
  G::boite(st, {0, 0, 0}, {3.2f, 1.1f, 0.25f}, jaune, 0, 0, 0, G::SANS_COULEUR, tangage(-0.25f, {0, 0.75f, -4.1f}));
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.9f, 0.95f, -3.4f}, {0.18f, 0.18f, 1.3f}, p.metal);
  G::boite(st, {0, 1.45f, 1.2f}, {2.4f, 0.3f, 3.8f}, p.fonce);
  for (int k = 0; k < 3; ++k)
    G::boite(st, {0, 1.75f + 0.28f * k, 1.3f}, {2.0f, 0.22f, 3.4f},
             k == 1 ? p.base.assombrie(0.1f) : Couleur(0.42f, 0.42f, 0.4f));
  G::boite(st, {0, 2.6f, 2.9f}, {2.3f, 0.05f, 0.5f}, jaune);
  attacher(*racine, _mi(st, "Caisse"));

  ModeleUnite f = _vide(std::move(racine), std::move(roues));
  // The turret comes from _vide without a position of its own and is placed here; the empty gun
  // and muzzle pivots follow it.
  f.tourelle->regler_position({0, 2.6f, -0.8f});
  st = _st();
  G::cylindre(st, {0, 0.15f, 0}, 0.5f, 0.3f, 1, p.fonce, 10);
  // Unlike the blade, the arm is built off-centre, from z = 0 to 3.2, and tangage has no offset:
  // it turns around the turret pivot and its foot stays near the base.
  G::boite(st, {0, 0.3f, 1.6f}, {0.35f, 0.35f, 3.2f}, jaune, 0, 0, 0, G::SANS_COULEUR, tangage(0.18f));
  attacher(*f.tourelle, _mi(st, "Grue"));
  return f;
}

// --- Drones et munitions rôdeuses ---

namespace {

// Pivots vides et sans nom d'un appareil : la bouche est le pivot du canon.
ModeleUnite fiche_aerienne(std::unique_ptr<Noeud3D> racine) {
  Noeud3D* tour = pivot(*racine, "");
  Noeud3D* canon = pivot(*tour, "");
  return fiche(std::move(racine), tour, canon, canon);
}

Noeud3D* helice(Noeud3D& racine, V position, V taille, const Couleur& c) {
  // The blade is centred on its own pivot, so rotating the pivot spins it in place. Callers store
  // the handle in f.helice.
  Noeud3D* h = pivot(racine, "Helice", position);
  auto st = Modeles::_st();
  G::boite(st, {0, 0, 0}, taille, c);
  attacher(*h, Modeles::_mi(st, "Helice"));
  return h;
}

}  // namespace

ModeleUnite Modeles::_grive(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur gris{0.62f, 0.64f, 0.64f};
  auto racine = nouvelle_racine("Grive");
  // The body is centred on y = 0, unlike the ground vehicles, whose wheels or tracks rest on that
  // plane.
  auto st = _st();
  G::boite(st, {0, 0, 0}, {0.45f, 0.42f, 2.6f}, gris, 0.5f, 0.3f, 0.08f);
  G::boite(st, {0, 0.18f, -0.1f}, {4.6f, 0.07f, 0.6f}, gris, 0.15f, 0.1f);
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 2.1f, 0.2f, -0.1f}, {0.45f, 0.08f, 0.62f}, p.marque);
  G::boite(st, {0, 0.23f, -0.1f}, {0.5f, 0.03f, 0.62f}, p.marque);
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 0.6f, 0.12f, 1.1f}, {0.08f, 0.08f, 1.6f}, gris.assombrie(0.1f));
    // Empennage en V : chaque dérive penchée vers l'extérieur.
    G::boite(st, {0, 0, 0}, {0.06f, 0.6f, 0.4f}, gris, 0, 0, 0, G::SANS_COULEUR, roulis(-s * 0.7f, {s * 0.6f, 0.35f, 1.8f}));
  }
  G::cylindre(st, {0, -0.25f, -0.9f}, 0.17f, 0.25f, 1, {0.15f, 0.15f, 0.16f}, 8);
  attacher(*racine, _mi(st, "Fuselage"));
  // Made before racine is moved into the sheet by the next line; after that racine is null, but h
  // still points to its node in the tree.
  Noeud3D* h = helice(*racine, {0, 0, 1.35f}, {1.1f, 0.12f, 0.04f}, {0.15f, 0.15f, 0.15f});
  ModeleUnite f = fiche_aerienne(std::move(racine));
  f.helice = h;
  return f;
}

ModeleUnite Modeles::_frelon(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur gris{0.32f, 0.34f, 0.33f};
  auto racine = nouvelle_racine("Frelon");
  auto st = _st();
  G::boite(st, {0, 0, 0}, {0.5f, 0.45f, 2.9f}, gris, 0.7f, 0.3f, 0.08f);
  for (float s : {-1.f, 1.f}) {
    // Each wing is 2.4 long and centred 1.2 from the axis, so the two meet at the middle; s
    // mirrors the yaw.
    G::boite(st, {0, 0, 0}, {2.4f, 0.07f, 0.7f}, gris, 0.1f, 0.1f, 0, G::SANS_COULEUR, lacet(s * 0.35f, {s * 1.2f, 0.15f, 0.2f}));
    G::boite(st, {s * 2.2f, 0.2f, 0.55f}, {0.4f, 0.08f, 0.5f}, p.marque);
    G::boite(st, {0, 0, 0}, {0.06f, 0.55f, 0.45f}, gris, 0, 0, 0, G::SANS_COULEUR, roulis(-s * 0.6f, {s * 0.45f, 0.35f, 1.3f}));
  }
  G::cylindre(st, {0, -0.24f, -1.1f}, 0.15f, 0.2f, 1, {0.1f, 0.1f, 0.12f}, 8);
  attacher(*racine, _mi(st, "Fuselage"));
  // The munitions have a node of their own, recorded in f.charge, so they can be handled apart
  // from the fuselage mesh.
  Noeud3D* charge = pivot(*racine, "Charge");
  st = _st();
  for (float s : {-1.f, 1.f}) {
    G::cylindre(st, {s * 1.0f, -0.12f, 0}, 0.1f, 1.3f, 2, {0.75f, 0.72f, 0.6f}, 8);
    G::boite(st, {s * 1.0f, -0.12f, -0.7f}, {0.12f, 0.12f, 0.12f}, {0.85f, 0.25f, 0.15f});
  }
  attacher(*charge, _mi(st, "Munitions"));
  Noeud3D* h = helice(*racine, {0, 0, 1.5f}, {1.2f, 0.12f, 0.04f}, {0.12f, 0.12f, 0.12f});
  ModeleUnite f = fiche_aerienne(std::move(racine));
  f.helice = h;
  f.charge = charge;
  return f;
}

ModeleUnite Modeles::_essaim(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur corps{0.25f, 0.27f, 0.27f};
  // Offsets of the seven drones, read twice: once for the bodies and again for the charges, which
  // have to hang under the same points.
  static const V centres[7] = {{0, 0, 0},         {-1.6f, 0.4f, 0.8f},  {1.6f, -0.3f, 0.7f}, {-0.9f, -0.5f, -1.5f},
                               {1.0f, 0.5f, -1.4f}, {0.1f, 0.8f, 1.9f}, {-2.2f, -0.2f, -0.6f}};
  auto racine = nouvelle_racine("Essaim");
  auto st = _st();
  for (const V& c : centres) {
    G::boite(st, c, {0.36f, 0.14f, 0.36f}, corps);
    G::boite(st, c + V(0, 0.08f, 0), {0.16f, 0.04f, 0.16f}, p.marque);
    for (float sx : {-1.f, 1.f})
      for (float sz : {-1.f, 1.f}) {
        const V q = c + V(sx * 0.32f, 0.05f, sz * 0.32f);
        // Centred halfway to the rotor, at 0.16, this thin square covers -0.084 to 0.404 toward
        // the corner on x and z. The four squares thus overlap at the middle of the drone and
        // reach past the rotor centres at 0.32.
        G::boite(st, (c + q) * 0.5f, {0.488f, 0.03f, 0.488f}, corps);
        G::cylindre(st, q + V(0, 0.05f, 0), 0.2f, 0.02f, 1, {0.1f, 0.1f, 0.1f}, 8);
      }
  }
  attacher(*racine, _mi(st, "Drones"));
  Noeud3D* charge = pivot(*racine, "Charge");
  st = _st();
  for (const V& c : centres) G::boite(st, c + V(0, -0.16f, 0), {0.12f, 0.14f, 0.24f}, {0.85f, 0.25f, 0.15f});
  attacher(*charge, _mi(st, "Charges"));
  // The rotors are part of the single Drones mesh and cannot turn one by one; this pivot carries
  // no mesh and just fills f.helice.
  Noeud3D* h = pivot(*racine, "Helice");
  ModeleUnite f = fiche_aerienne(std::move(racine));
  f.helice = h;
  f.charge = charge;
  return f;
}

ModeleUnite Modeles::_rodeuse(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur gris{0.42f, 0.44f, 0.42f};
  auto racine = nouvelle_racine("Rodeuse");
  auto st = _st();
  G::cylindre(st, {0, 0, 0}, 0.22f, 2.4f, 2, gris, 10);
  // The nose tapers from 0.22 to 0.06 toward -z, the end to which rayon_fin applies for axis 2. It
  // starts at -1.15, while the body ends at -1.2, so the overlap leaves no gap.
  G::cylindre(st, {0, 0, -1.35f}, 0.22f, 0.4f, 2, {0.75f, 0.2f, 0.12f}, 10, Xf(), 0.06f);
  G::boite(st, {0, 0.02f, -0.45f}, {2.6f, 0.04f, 0.42f}, gris.assombrie(0.1f));
  G::boite(st, {0, 0.02f, 0.85f}, {1.5f, 0.04f, 0.32f}, gris.assombrie(0.1f));
  G::boite(st, {0, 0.3f, 0.9f}, {0.04f, 0.55f, 0.3f}, gris.assombrie(0.1f));
  G::boite(st, {0, 0.25f, -0.2f}, {0.12f, 0.04f, 0.5f}, p.marque);
  attacher(*racine, _mi(st, "Fuselage"));
  Noeud3D* h = helice(*racine, {0, 0, 1.25f}, {0.9f, 0.08f, 0.03f}, {0.12f, 0.12f, 0.12f});
  ModeleUnite f = fiche_aerienne(std::move(racine));
  f.helice = h;
  return f;
}

// --- Groupes d'infanterie ---

namespace {

struct Tenue {
  Couleur uniforme, gilet;
};

// Parties communes d'un soldat debout en (x, z) : jambes, torse, gilet, tête, fusil, sac.
void soldat(moteur::ConstructeurMaillage& st, float x, float z, const Couleur& t, const Couleur& gilet,
            const Couleur& jambes, const Couleur& tete, const Couleur& fusil, bool sac_commun, const Couleur& sac) {
  // Feet are at y = 0: legs 0.84 tall are centred at 0.42. The head ends at 1.73, and the callers
  // place their headgear around that height, so a change here must be carried over to them.
  for (float s : {-1.f, 1.f}) G::boite(st, {x + s * 0.13f, 0.42f, z}, {0.18f, 0.84f, 0.22f}, jambes);
  G::boite(st, {x, 1.12f, z}, {0.55f, 0.62f, 0.32f}, t);
  // The vest is 0.6 by 0.36 against 0.55 by 0.32 for the torso, so it shows on all four sides
  // instead of being hidden inside.
  G::boite(st, {x, 1.15f, z}, {0.6f, 0.42f, 0.36f}, gilet);
  G::boite(st, {x, 1.6f, z}, {0.24f, 0.26f, 0.24f}, tete);
  G::boite(st, {x + 0.18f, 1.2f, z - 0.45f}, {0.07f, 0.09f, 0.85f}, fusil);
  if (sac_commun)
    G::boite(st, {x, 1.18f, z + 0.26f}, {0.4f, 0.45f, 0.18f}, sac);
  else
    G::boite(st, {x, 1.12f, z + 0.25f}, {0.38f, 0.4f, 0.16f}, sac);
}

ModeleUnite fiche_groupe(std::unique_ptr<Noeud3D> racine, Noeud3D* tour, V bouche) {
  Noeud3D* canon = pivot(*tour, "Canon");
  Noeud3D* b = pivot(*canon, "Bouche", bouche);
  return fiche(std::move(racine), tour, canon, b);
}

}  // namespace

ModeleUnite Modeles::_infanterie(int camp, bool assaut, std::string_view variante) {
  const PaletteCamp p = couleurs(camp);
  // A wedge with its point toward -z, as (x, z) pairs.
  static const float places[5][2] = {{0, -1.6f}, {-1.3f, -0.3f}, {1.3f, -0.3f}, {-2.3f, 1.1f}, {2.3f, 1.1f}};
  auto racine = nouvelle_racine(assaut ? "Assaut" : "Combattants");
  Noeud3D* tour = pivot(*racine, "Tourelle");
  // The genie variants must stay in this list: their extra gear is drawn inside the casque branch
  // and would vanish with it.
  const bool casque = variante == "fusiliers" || variante == "fantassins" || variante == "sapeurs" ||
                      variante == "pionniers";
  const bool genie = variante == "sapeurs" || variante == "pionniers";
  const bool eclaireurs = variante == "eclaireurs";
  const Couleur t = assaut ? p.fonce : p.base;
  const Couleur gilet = assaut ? Couleur(0.18f, 0.18f, 0.19f) : p.fonce;
  auto st = _st();
  for (const auto& pl : places) {
    const float x = pl[0], z = pl[1];
    soldat(st, x, z, t, gilet, t.assombrie(0.25f), PEAU, {0.12f, 0.12f, 0.12f}, true, t.assombrie(0.15f));
    // assaut is tested first and wins over variante. An empty or unknown variante passes none of
    // the tests and gets the plain headgear in the camp's mark colour.
    if (assaut) {
      G::cylindre(st, {x, 1.76f, z}, 0.19f, 0.14f, 1, {0.16f, 0.17f, 0.18f}, 8);
      G::boite(st, {x + 0.3f, 1.25f, z}, {0.04f, 0.12f, 0.2f}, p.marque);
    } else if (casque) {
      G::cylindre(st, {x, 1.77f, z}, 0.2f, 0.15f, 1, t.assombrie(0.35f), 8);
      if (genie) G::boite(st, {x, 1.84f, z}, {0.3f, 0.05f, 0.3f}, {0.95f, 0.75f, 0.1f});
      G::boite(st, {x - 0.3f, 1.28f, z}, {0.04f, 0.14f, 0.2f}, p.marque);
      if (genie) {
        G::boite(st, {x - 0.12f, 1.5f, z + 0.36f}, {0.06f, 0.9f, 0.06f}, {0.35f, 0.25f, 0.15f});
        G::boite(st, {x - 0.12f, 1.02f, z + 0.38f}, {0.22f, 0.28f, 0.04f}, {0.3f, 0.3f, 0.3f});
      }
    } else if (eclaireurs) {
      G::cylindre(st, {x, 1.76f, z}, 0.27f, 0.06f, 1, t.assombrie(0.45f), 8);
      G::cylindre(st, {x, 1.8f, z}, 0.15f, 0.1f, 1, t.assombrie(0.45f), 8);
      G::boite(st, {x, 1.38f, z - 0.24f}, {0.22f, 0.1f, 0.12f}, {0.1f, 0.1f, 0.1f});
      G::boite(st, {x + 0.12f, 1.9f, z + 0.3f}, {0.03f, 1.0f, 0.03f}, {0.12f, 0.12f, 0.12f});
    } else {
      G::boite(st, {x, 1.74f, z + 0.02f}, {0.28f, 0.12f, 0.3f}, p.marque);
    }
  }
  // The soldiers hang from the turret pivot, so the whole group turns together when that pivot is
  // rotated.
  attacher(*tour, _mi(st, "Soldats"));
  // The leading soldier is at z = -1.6 and the rifle reaches 0.875 further, to -2.475: the muzzle
  // is just beyond its end, at the same x and height.
  return fiche_groupe(std::move(racine), tour, {0.18f, 1.2f, -2.5f});
}

ModeleUnite Modeles::_ombres(int camp) {
  const PaletteCamp p = couleurs(camp);
  // places and chemises are read with the same index, so they must keep the same length. Soldiers
  // and civilians stand on the same four spots.
  static const float places[4][2] = {{0, -1.4f}, {-1.4f, 0.2f}, {1.4f, 0.2f}, {0, 1.5f}};
  static const Couleur chemises[4] = {{0.7f, 0.3f, 0.22f}, {0.3f, 0.45f, 0.7f}, {0.8f, 0.75f, 0.55f}, {0.4f, 0.55f, 0.35f}};
  const Couleur t{0.17f, 0.18f, 0.17f};
  auto racine = nouvelle_racine("Ombres");
  Noeud3D* tour = pivot(*racine, "Tourelle");
  auto st = _st();
  for (const auto& pl : places) {
    const float x = pl[0], z = pl[1];
    soldat(st, x, z, t, t.eclaircie(0.08f), t.assombrie(0.2f), PEAU.assombrie(0.3f), {0.1f, 0.1f, 0.1f}, false,
           t.assombrie(0.1f));
    G::boite(st, {x, 1.74f, z}, {0.27f, 0.12f, 0.27f}, {0.1f, 0.1f, 0.1f});
    G::boite(st, {x, 1.62f, z - 0.16f}, {0.2f, 0.08f, 0.08f}, {0.08f, 0.08f, 0.08f});
    G::boite(st, {x - 0.3f, 1.3f, z}, {0.04f, 0.1f, 0.18f}, p.marque);
  }
  auto* soldats = attacher(*tour, _mi(st, "Soldats"));
  st = _st();
  for (int i = 0; i < 4; ++i) {
    const float x = places[i][0], z = places[i][1];
    const Couleur& c = chemises[i];
    for (float s : {-1.f, 1.f}) {
      G::boite(st, {x + s * 0.12f, 0.42f, z}, {0.17f, 0.84f, 0.2f}, {0.25f, 0.25f, 0.3f});
      G::boite(st, {x + s * 0.34f, 1.1f, z}, {0.12f, 0.55f, 0.14f}, c.assombrie(0.1f));
    }
    G::boite(st, {x, 1.12f, z}, {0.52f, 0.6f, 0.3f}, c);
    G::boite(st, {x, 1.58f, z}, {0.24f, 0.26f, 0.24f}, PEAU);
    G::boite(st, {x, 1.73f, z + 0.02f}, {0.26f, 0.08f, 0.27f}, {0.15f, 0.1f, 0.08f});
    if (i == 1) G::boite(st, {x + 0.42f, 0.85f, z}, {0.22f, 0.25f, 0.3f}, {0.55f, 0.42f, 0.25f});
  }
  auto* civils = attacher(*tour, _mi(st, "Civils"));
  // The two meshes occupy the same places and would overlap if both were shown, so the model
  // starts with the soldiers alone. f.soldats and f.civils let the caller swap them.
  civils->regler_visible(false);
  ModeleUnite f = fiche_groupe(std::move(racine), tour, {0.18f, 1.2f, -2.3f});
  f.soldats = soldats;
  f.civils = civils;
  return f;
}

// --- Ouvrages ---

ModeleUnite Modeles::_relais(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur toile = p.base.assombrie(0.12f), beton{0.5f, 0.49f, 0.45f}, sable{0.6f, 0.53f, 0.38f};
  auto racine = nouvelle_racine("Relais");
  auto st = _st();
  G::boite(st, {0, 0.05f, 0}, {19.0f, 0.1f, 15.0f}, {0.42f, 0.37f, 0.29f});
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {0, 0.12f, s * 7.9f}, {19.6f, 0.06f, 0.7f}, p.marque);
    G::boite(st, {s * 9.9f, 0.12f, 0}, {0.7f, 0.06f, 16.4f}, p.marque);
  }
  for (const V t : {V(-4.6f, 0, -3.3f), V(-4.6f, 0, 3.0f)}) {
    G::boite(st, t + V(0, 0.8f, 0), {6.4f, 1.6f, 3.6f}, toile);
    // The roof adds its own overhang: walls of 6.4 by 3.6 get eaves of 7.2 by 4.2. Its height is a
    // separate argument, hence the 0 for y in the size.
    G::toit(st, t + V(0, 1.6f, 0), {6.4f, 0, 3.6f}, 1.5f, toile.eclaircie(0.05f));
    G::boite(st, t + V(-3.25f, 0.8f, 0), {0.08f, 1.3f, 1.2f}, {0.12f, 0.12f, 0.1f});
  }
  G::boite(st, {-4.6f, 3.35f, -0.15f}, {2.4f, 0.06f, 2.4f}, p.marque);
  static const Couleur conteneurs[3] = {{0.38f, 0.42f, 0.3f}, {0.55f, 0.42f, 0.28f}, {0.36f, 0.38f, 0.4f}};
  for (int i = 0; i < 3; ++i) {
    const V c(3.6f, 1.2f, -4.6f + 3.0f * i);
    G::boite(st, c, {6.0f, 2.4f, 2.4f}, conteneurs[i]);
    for (int k = 0; k < 7; ++k)
      G::boite(st, c + V(-2.7f + 0.9f * k, 0, 1.22f), {0.12f, 2.2f, 0.06f}, conteneurs[i].assombrie(0.15f));
    G::boite(st, c + V(3.02f, 0, 0), {0.06f, 2.2f, 2.2f}, conteneurs[i].assombrie(0.25f));
  }
  // A fourth container bridges the first two: its z is the mean of theirs, (-4.6 - 1.6) / 2 =
  // -3.1, and its underside is at 2.4, the height of their tops.
  G::boite(st, {3.6f, 3.6f, -3.1f}, {6.0f, 2.4f, 2.4f}, {0.47f, 0.33f, 0.24f});
  G::boite(st, {7.2f, 0.7f, 4.8f}, {2.0f, 1.4f, 1.4f}, p.fonce);
  // k % 2 and the integer division k / 2 lay the four barrels out in a square of side 0.8.
  for (int k = 0; k < 4; ++k)
    G::cylindre(st, {5.2f + 0.8f * (k % 2), 0.5f, 5.6f + 0.8f * (k / 2)}, 0.36f, 1.0f, 1, {0.3f, 0.34f, 0.24f}, 8);
  for (int k = 0; k < 8; ++k) G::boite(st, {-8.5f + 2.3f * k, 0.45f, -7.4f}, {2.1f, 0.9f, 0.9f}, sable, 0, 0, 0.15f);
  for (int k = 0; k < 5; ++k) G::boite(st, {-9.4f, 0.45f, -5.0f + 2.3f * k}, {0.9f, 0.9f, 2.1f}, sable, 0, 0, 0.15f);
  for (float x : {-1.0f, 8.6f})
    for (float z : {-6.6f, 6.6f}) G::cylindre(st, {x, 2.6f, z}, 0.08f, 5.2f, 1, p.metal, 4);
  // Foot of the mast, whose top is at 6.0 + 5.8 = 11.8. The Antenne pivot below is placed from the
  // same point at 11.6, so changing the mast's height means changing that pivot.
  const V a(-7.5f, 0, 5.8f);
  G::boite(st, a + V(0, 0.2f, 0), {1.6f, 0.4f, 1.6f}, beton);
  G::cylindre(st, a + V(0, 6.0f, 0), 0.32f, 11.6f, 1, p.metal, 4, Xf(), 0.12f);
  for (int k = 0; k < 5; ++k) G::boite(st, a + V(0, 1.5f + 2.1f * k, 0), {0.9f - 0.12f * k, 0.06f, 0.06f}, p.metal);
  const V fl(-8.6f, 0, -6.4f);
  G::boite(st, fl + V(0, 0.25f, 0), {1.4f, 0.5f, 1.4f}, beton);
  G::cylindre(st, fl + V(0, 6.5f, 0), 0.16f, 13.0f, 1, {0.82f, 0.82f, 0.8f}, 6);
  G::boite(st, fl + V(2.3f, 11.6f, 0), {4.4f, 2.6f, 0.08f}, p.marque);
  G::boite(st, fl + V(2.3f, 11.6f, 0.05f), {4.4f, 0.5f, 0.08f}, {0.95f, 0.95f, 0.9f});
  G::boite(st, fl + V(0, 13.2f, 0), {0.6f, 0.6f, 0.6f}, {1.0f, 1.0f, 0.92f});
  attacher(*racine, _mi(st, "Base"));

  // Filet de camouflage : une grille de 8 × 7 mailles, vue d'en haut et d'en dessous.
  const bool ennemi = camp == camps::KOSTRAVA;
  const Couleur t1 = ennemi ? Couleur(0.3f, 0.33f, 0.2f) : Couleur(0.5f, 0.45f, 0.32f);
  const Couleur t2 = ennemi ? Couleur(0.22f, 0.24f, 0.15f) : Couleur(0.4f, 0.34f, 0.22f);
  auto coin = [](int i, int j) {
    // The divisors must match the bounds of the loops below, or the net would no longer span its
    // full width and depth. Being floats, they also avoid an integer division that would give 0.
    const float u = i / 8.0f, v = j / 7.0f;
    // The product of sines is about 0 on the edges and near 1 in the middle, which gives a sag of
    // up to 1.3; the last term adds ripples of at most 0.25. For i = 4 and j = 3 the height is 5.2
    // - 1.27 + 0.15, about 4.08.
    const float h = 5.2f - 1.3f * std::sin(PI_F * u) * std::sin(PI_F * v) + 0.25f * std::sin(17.0f * u + 11.0f * v);
    return V(-1.4f + 10.4f * u, h, -6.9f + 13.8f * v);
  };
  st = _st();
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 8; ++i) {
      // Along the first row the remainders run 0, 3, 2, 1 and repeat, so colours come in pairs.
      // The next row is shifted by one cell, which makes the patches run diagonally.
      const Couleur c = (3 * i + 5 * j) % 4 < 2 ? t1 : t2;
      // Neighbouring cells call coin with the same indices for their common corners, so no crack
      // opens between them.
      const V q0 = coin(i, j), q1 = coin(i + 1, j), q2 = coin(i + 1, j + 1), q3 = coin(i, j + 1);
      // A facet has a single normal, so each cell is built twice: once facing up, once facing down
      // and darker.
      G::_quad_oriente(st, q0, q1, q2, q3, {0, 1, 0}, c);
      G::_quad_oriente(st, q0, q1, q2, q3, {0, -1, 0}, c.assombrie(0.3f));
    }
  attacher(*racine, _mi(st, "Filet"));

  // This pivot at the mast top is handed over as the turret, so rotating the turret turns the
  // dish. Gun and muzzle share the unnamed pivot under it.
  Noeud3D* antenne = pivot(*racine, "Antenne", a + V(0, 11.6f, 0));
  st = _st();
  G::cylindre(st, {0, 0, -0.5f}, 1.1f, 0.16f, 2, {0.82f, 0.82f, 0.78f}, 12, Xf(), 0.8f);
  G::cylindre(st, {0, 0, 0}, 0.08f, 1.0f, 2, p.metal, 4);
  G::cylindre(st, {0, 1.0f, 0.2f}, 0.04f, 2.0f, 1, p.metal, 4);
  attacher(*antenne, _mi(st, "Parabole"));
  Noeud3D* canon = pivot(*antenne, "");
  return fiche(std::move(racine), antenne, canon, canon);
}

// The camp is ignored; the parameter keeps the signature that the table in construire expects.
ModeleUnite Modeles::_gabions(int) {
  const Couleur pierre{0.55f, 0.52f, 0.45f};
  auto racine = nouvelle_racine("Gabions");
  auto st = _st();
  for (int i = 0; i < 8; ++i) {
    // Eight cages at a pitch of 1.5, from -5.25 to 5.25, are centred on x = 0; a width of 1.45
    // leaves joints of 0.05.
    const float x = -5.25f + 1.5f * i;
    const Couleur teinte = pierre.assombrie(0.06f * (i % 3));
    G::boite(st, {x, 0.8f, 0}, {1.45f, 1.6f, 1.5f}, teinte, 0, 0, 0, teinte.eclaircie(0.1f));
    for (float s : {-1.f, 1.f}) G::boite(st, {x, 0.8f, s * 0.76f}, {1.45f, 1.5f, 0.03f}, {0.34f, 0.34f, 0.33f});
    // i = 3 and i = 7 get no upper cage: six are stacked on the eight, which leaves gaps in the
    // crest.
    if (i % 4 != 3)
      G::boite(st, {x, 2.3f, 0}, {1.4f, 1.4f, 1.3f}, teinte.eclaircie(0.04f), 0, 0, 0, teinte.eclaircie(0.14f));
  }
  attacher(*racine, _mi(st, "Cages"));
  return _vide(std::move(racine));
}

ModeleUnite Modeles::_pont_genie(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur tablier{0.36f, 0.36f, 0.35f};
  auto racine = nouvelle_racine("PontGenie");
  auto st = _st();
  for (int k = 0; k < 9; ++k) {
    // Nine sections 4.9 long, one every 5 units: the deck runs from -22.45 to 22.45 with joints of
    // 0.1.
    const float z = -20.0f + 5.0f * k;
    G::boite(st, {0, 0, z}, {7.0f, 0.35f, 4.9f}, tablier.assombrie(0.08f * (k % 2)), 0, 0, 0, tablier.eclaircie(0.05f));
    // The float's top, at -0.9 + 0.8 = -0.1, goes into the deck, whose underside is at -0.175, so
    // no space shows between them.
    G::cylindre(st, {0, -0.9f, z}, 0.8f, 6.2f, 0, p.fonce, 10);
  }
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 3.4f, 0.7f, 0}, {0.12f, 0.12f, 44.0f}, p.marque);
    for (int k = 0; k < 12; ++k) G::boite(st, {s * 3.4f, 0.4f, -22.0f + 4.0f * k}, {0.12f, 0.7f, 0.12f}, tablier);
    // Rampe d'accès : son bout extérieur relevé.
    G::boite(st, {0, 0, 0}, {6.6f, 0.25f, 3.5f}, tablier.assombrie(0.15f), 0, 0, 0, G::SANS_COULEUR,
             tangage(-s * 0.22f, {0, -0.45f, s * 23.5f}));
  }
  attacher(*racine, _mi(st, "Tablier"));
  return _vide(std::move(racine));
}

ModeleUnite Modeles::_poste(int camp) {
  const PaletteCamp p = couleurs(camp);
  const Couleur sacs{0.66f, 0.6f, 0.44f};
  auto racine = nouvelle_racine("Poste");
  auto st = _st();
  G::boite(st, {-3.0f, 1.3f, 0}, {2.4f, 2.6f, 6.0f}, p.base.assombrie(0.1f));
  G::boite(st, {-3.0f, 2.62f, 0}, {1.6f, 0.04f, 3.0f}, p.marque);
  G::toit(st, {3.0f, 0, 0.5f}, {4.0f, 0, 5.0f}, 2.6f, p.base.eclaircie(0.05f));
  for (int k = 0; k < 4; ++k)
    G::boite(st, {-0.2f + 1.0f * (k % 2), 0.35f + 0.7f * (k / 2), -4.0f}, {0.9f, 0.65f, 0.6f}, {0.3f, 0.33f, 0.22f});
  for (int k = 0; k < 5; ++k) G::cylindre(st, {1.0f + 0.7f * k, 0.5f, 4.2f}, 0.3f, 1.0f, 1, {0.25f, 0.32f, 0.22f}, 8);
  for (int i = 0; i < 10; ++i) {
    // Ten blocks on a circle of radius 7.5. The yaw of 90 degrees minus a lays their long side
    // along the circle: at a = 0 the block at x = 7.5 is turned a quarter and lies lengthwise
    // along z.
    const float a = 2.0f * PI_F * i / 10.0f;
    G::boite(st, {0, 0, 0}, {2.6f, 0.8f, 0.9f}, sacs.assombrie(0.04f * (i % 2)), 0, 0, 0, G::SANS_COULEUR,
             lacet(PI_F / 2 - a, {7.5f * std::cos(a), 0.4f, 7.5f * std::sin(a)}));
  }
  G::cylindre(st, {-5.0f, 4.0f, -3.0f}, 0.1f, 8.0f, 1, {0.2f, 0.2f, 0.2f}, 6);
  G::boite(st, {-5.0f, 7.4f, -2.2f}, {0.06f, 0.9f, 1.5f}, p.marque);
  attacher(*racine, _mi(st, "Poste"));
  ModeleUnite f = _vide(std::move(racine));
  // This is the top of the mast built above, 4.0 + 8.0 / 2 = 8.0, at the same x and z. If the mast
  // moves, the turret must follow.
  f.tourelle->regler_position({-5.0f, 8.0f, -3.0f});
  st = _st();
  // The arm starts at the pivot and runs to x = 1, so the dish sweeps around the mast instead of
  // turning on the spot.
  G::boite(st, {0.5f, 0, 0}, {1.0f, 0.08f, 0.08f}, {0.25f, 0.25f, 0.25f});
  G::cylindre(st, {1.0f, 0, 0}, 0.4f, 0.08f, 0, {0.8f, 0.8f, 0.78f}, 10);
  attacher(*f.tourelle, _mi(st, "Antenne"));
  return f;
}

// --- Artillerie ---

ModeleUnite Modeles::_obusier(int camp, bool chenilles, bool caisses) {
  const PaletteCamp p = couleurs(camp);
  auto racine = nouvelle_racine("Obusier");
  // ch stays null for a wheeled chassis and roues stays empty for a tracked one; the end of the
  // method fills the sheet from both.
  InstanceMaillage* ch = nullptr;
  std::vector<moteur::Lien<InstanceMaillage>> roues;
  auto st = _st();
  if (chenilles) {
    ch = attacher(*racine, _chenilles(7.2f, 0.95f, 0.65f, 1.5f, {0.17f, 0.16f, 0.15f}));
    G::boite(st, {0, 0.72f, 0}, {2.3f, 0.85f, 6.9f}, p.fonce, 0.7f, 0.1f);
    G::boite(st, {0, 1.3f, -0.2f}, {3.3f, 0.45f, 7.0f}, p.base, 1.2f, 0.1f);
  } else {
    roues = _poser_roues(*racine, 0.62f, 0.48f, 1.25f, {-2.4f, 0.4f, 2.3f});
    G::boite(st, {0, 1.1f, 0.1f}, {2.3f, 0.5f, 7.0f}, p.metal);
    G::boite(st, {0, 2.0f, -2.6f}, {2.5f, 1.5f, 1.7f}, p.base, 0.4f, 0, 0.05f);
    G::boite(st, {0, 2.25f, -3.47f}, {2.0f, 0.45f, 0.08f}, VITRAGE);
    G::boite(st, {0, 1.45f, 1.0f}, {2.5f, 0.25f, 4.6f}, p.fonce);
    for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.8f, 0.7f, 3.65f}, {0.5f, 0.9f, 0.12f}, p.metal);
  }
  if (caisses)
    for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.55f, 1.55f, -1.6f}, {0.35f, 0.4f, 2.2f}, p.fonce.assombrie(0.1f));
  attacher(*racine, _mi(st, "Caisse"));

  // The height follows the chassis: the tracked hull ends at 1.3 + 0.225 = 1.525 and the wheeled
  // bed at 1.45 + 0.125 = 1.575, so the pivot is 0.025 above either one.
  Noeud3D* tour = pivot(*racine, "Tourelle", {0, chenilles ? 1.55f : 1.6f, 1.0f});
  st = _st();
  G::boite(st, {0, 0.75f, 0.2f}, {3.0f, 1.5f, 3.8f}, p.base, 0.5f, 0, 0.12f);
  G::boite(st, {0, 1.52f, 0.6f}, {1.4f, 0.04f, 1.6f}, p.marque);
  G::boite(st, {1.0f, 1.6f, -0.6f}, {0.5f, 0.25f, 0.6f}, p.fonce);
  for (float s : {-1.f, 1.f}) G::boite(st, {s * 1.52f, 0.8f, 0.4f}, {0.05f, 0.2f, 2.6f}, p.marque);
  attacher(*tour, _mi(st, "Tourelle"));
  Noeud3D* canon = pivot(*tour, "Canon", {0, 0.8f, -1.7f});
  st = _st();
  G::boite(st, {0, 0, -0.1f}, {0.9f, 0.75f, 0.6f}, p.base.assombrie(0.1f));
  G::cylindre(st, {0, 0, -3.6f}, 0.16f, 6.6f, 2, p.base.assombrie(0.15f), 10);
  G::cylindre(st, {0, 0, -1.1f}, 0.24f, 1.4f, 2, p.fonce, 10);
  G::boite(st, {0, 0, -6.9f}, {0.5f, 0.36f, 0.5f}, p.metal);
  attacher(*canon, _mi(st, "Fut"));
  Noeud3D* bouche = pivot(*canon, "Bouche", {0, 0, -7.2f});
  ModeleUnite f = fiche(std::move(racine), tour, canon, bouche);
  // Without the test, a wheeled model would list a null track.
  if (ch) f.chenilles.emplace_back(ch);
  f.roues = std::move(roues);
  return f;
}

ModeleUnite Modeles::_pilon(int camp) {
  const PaletteCamp p = couleurs(camp);
  ModeleUnite f = _chacal(camp);
  // These two nodes are emptied and moved but not replaced, so f.tourelle and f.canon remain
  // right.
  Noeud3D* tour = f.tourelle.get();
  Noeud3D* canon = f.canon.get();
  // La mitrailleuse, l'ancienne bouche, l'affût et son bouclier partent tout de suite.
  while (canon->nombre_enfants() > 0) retirer(canon->enfant(0));
  // Counting down keeps the indices still to be visited valid while children are removed. The test
  // spares the gun pivot, which is itself a child of the turret.
  for (std::size_t i = tour->nombre_enfants(); i-- > 0;)
    if (tour->enfant(i) != canon) retirer(tour->enfant(i));
  auto st = _st();
  G::cylindre(st, {0, 0.1f, 0}, 0.55f, 0.2f, 1, p.metal, 10);
  G::boite(st, {0, 0.3f, 0.3f}, {0.12f, 0.5f, 0.12f}, p.metal);
  attacher(*tour, _mi(st, "Plaque"));
  tour->regler_position({0, 1.05f, 1.15f});
  canon->regler_position({0, 0.35f, 0});
  st = _st();
  G::cylindre(st, {0, 0, -0.75f}, 0.17f, 1.9f, 2, p.metal.assombrie(0.1f), 10);
  G::cylindre(st, {0, 0, -1.65f}, 0.21f, 0.18f, 2, p.metal, 10);
  attacher(*canon, _mi(st, "Tube"));
  // The muzzle made by _chacal was destroyed when the gun was emptied, so the field must receive
  // the new one.
  f.bouche = pivot(*canon, "Bouche", {0, 0, -1.75f});
  st = _st();
  for (int k = 0; k < 3; ++k) G::boite(st, {-0.55f + 0.55f * k, 1.2f, 2.0f}, {0.45f, 0.32f, 0.4f}, {0.35f, 0.38f, 0.22f});
  G::boite(st, {0, 1.4f, 2.0f}, {1.6f, 0.04f, 0.3f}, p.marque);
  attacher(*f.racine, _mi(st, "Obus"));
  f.racine->regler_nom("Pilon");
  return f;
}

ModeleUnite Modeles::_averse(int camp) {
  const PaletteCamp p = couleurs(camp);
  ModeleUnite f = _camion(camp, false);
  // Cargo cover and cab are one mesh, so losing the cover means dropping the whole Caisse and
  // building cab and bed again. The wheels are separate nodes and stay.
  retirer(f.racine->trouver("Caisse"));
  auto st = _st();
  cabine_camion(st, p);
  plateau_camion(st, p);
  attacher(*f.racine, _mi(st, "Caisse"));
  Noeud3D* tour = f.tourelle.get();
  Noeud3D* canon = f.canon.get();
  tour->regler_position({0, 1.6f, 1.6f});
  st = _st();
  G::cylindre(st, {0, 0.15f, 0}, 0.7f, 0.3f, 1, p.metal, 10);
  attacher(*tour, _mi(st, "Socle"));
  // The launcher runs from z = 0.1 to -3.3 relative to this pivot, so it tilts around its rear
  // end.
  canon->regler_position({0, 0.5f, 1.4f});
  st = _st();
  G::boite(st, {0, 0.45f, -1.6f}, {2.1f, 0.95f, 3.4f}, p.base.assombrie(0.06f));
  // Three rows of four openings: the dark discs reach z = -3.35, 0.05 beyond the launcher's front
  // face, so they show.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      G::cylindre(st, {-0.75f + 0.5f * i, 0.15f + 0.3f * j, -3.32f}, 0.11f, 0.06f, 2, {0.08f, 0.08f, 0.08f}, 8);
  G::boite(st, {0, 0.95f, -1.6f}, {0.6f, 0.04f, 2.4f}, p.marque);
  attacher(*canon, _mi(st, "Tubes"));
  // _camion uses one node for gun and muzzle. This gives the launcher a muzzle of its own, level
  // with the middle row and 0.05 in front of the tubes.
  f.bouche = pivot(*canon, "Bouche", {0, 0.45f, -3.4f});
  f.racine->regler_nom("Averse");
  return f;
}

// --- Aiguillage ---

ModeleUnite Modeles::construire(std::string_view type, int camp) {
  using Fabrique = std::function<ModeleUnite(int)>;
  // Filled on the first call and kept. std::less<> lets find take the string_view directly,
  // without building a std::string. Lambdas fix the extra arguments of builders that take more
  // than a camp. Some keys share a builder: tarkan and tarkan_v give the same model, and so do
  // effraie and zorkan.
  static const std::map<std::string, Fabrique, std::less<>> TABLE = {
      {"bastion", _bastion},
      {"tarkan", _tarkan},
      {"tarkan_v", _tarkan},
      {"tarkan_r", _tarkan_recupere},
      {"lancier", _lancier},
      {"furet", _furet},
      {"chacal", _chacal},
      {"echo", _echo},
      {"sirene", _sirene},
      {"effraie", _effraie},
      {"zorkan", _effraie},
      {"mulet", [](int c) { return _camion(c, false); }},
      {"castor", [](int c) { return _camion(c, true); }},
      {"bison", _bison},
      {"taupe", _taupe},
      {"grive", _grive},
      {"frelon", _frelon},
      {"essaim", _essaim},
      {"rodeuse", _rodeuse},
      {"combattants", [](int c) { return _infanterie(c, false, ""); }},
      {"assaut", [](int c) { return _infanterie(c, true, ""); }},
      {"fusiliers", [](int c) { return _infanterie(c, false, "fusiliers"); }},
      {"fantassins", [](int c) { return _infanterie(c, false, "fantassins"); }},
      {"sapeurs", [](int c) { return _infanterie(c, false, "sapeurs"); }},
      {"pionniers", [](int c) { return _infanterie(c, false, "pionniers"); }},
      {"eclaireurs", [](int c) { return _infanterie(c, false, "eclaireurs"); }},
      {"ombres", _ombres},
      {"relais", _relais},
      {"gabions", _gabions},
      {"pont_genie", _pont_genie},
      {"poste", _poste},
      {"fourmi", ModelesRobots::fourmi},
      {"saint_bernard", ModelesRobots::saint_bernard},
      {"semeur", ModelesRobots::semeur},
      {"dogue", ModelesRobots::dogue},
      {"veilleur", ModelesRobots::veilleur},
      {"oreille", ModelesRobots::oreille},
      {"relais_radio", ModelesRobots::relais_radio},
      {"pilotes", ModelesRobots::pilotes},
      {"aiguille", ModelesRobots::aiguille},
      {"pilon", _pilon},
      {"grele",
       [](int c) {
         // Same shapes as pilon; the name of the root is the only difference.
         ModeleUnite f = _pilon(c);
         f.racine->regler_nom("Grele");
         return f;
       }},
      {"hulotte", [](int c) { return _obusier(c, true, false); }},
      {"varak", [](int c) { return _obusier(c, true, true); }},
      {"marteau", [](int c) { return _obusier(c, false, false); }},
      {"averse", _averse},
  };
  auto it = TABLE.find(type);
  // An unknown type gives an empty sheet that owns no root, not an error, so the caller has to
  // check the result before using it.
  if (it == TABLE.end()) return {};
  return it->second(camp);
}

}  // namespace jeu
