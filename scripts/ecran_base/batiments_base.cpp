// BatimentsBase : chaque emplacement est un seul maillage aux couleurs des sommets, assemblé avec les
// primitives de Geo dans le carré de 40 m de la parcelle (x en travers, z de l'arrière vers l'avant).
#include "scripts/ecran_base/batiments_base.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "scripts/ecran_base/carte_base.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

using moteur::Couleur;
using G = Geo;
using St = BatimentsBase::St;

// Links a deposit site to what it yields. construire() turns that into a builder: "petrole" gives
// the wells, "nourriture" the farm, and the rest the mine.
const std::map<std::string, std::string> BatimentsBase::MATIERE_SITE = {
    {"site_1", "petrole"}, {"site_2", "minerai"}, {"site_3", "nourriture"}, {"site_4", "minerai"}};

namespace {

using B = BatimentsBase;

const Couleur NOIR(0.12f, 0.12f, 0.12f);
const Couleur FER(0.36f, 0.3f, 0.27f);
const Couleur BOIS(0.45f, 0.33f, 0.2f);
const Couleur BLANC(0.9f, 0.9f, 0.88f);
const Couleur GRIS_CLAIR(0.72f, 0.72f, 0.7f);
const Couleur ORANGE_VIF(1.0f, 0.55f, 0.12f);
const Couleur JAUNE(0.95f, 0.75f, 0.15f);
const Couleur VITRE(0.25f, 0.42f, 0.62f);
// Near-black used for openings and hollows, such as the gallery mouths of the mine or the tops of
// the power plant towers.
const Couleur SOMBRE(0.1f, 0.1f, 0.11f);

// Boîte posée au sol : c donne le centre au sol, s la taille.
void pose(St& st, float x, float z, glm::vec3 s, const Couleur& c, float y0 = 0.0f) {
  // Geo boxes are placed by their centre, so half the height is added: a box 3 high with y0 = 0 is
  // centred at 1.5.
  G::boite(st, {x, y0 + s.y / 2, z}, s, c);
}
// Colonne verticale (prisme ou tronc de cône) de y0 à y0 + h.
void colonne(St& st, float x, float z, float r, float h, const Couleur& c, int cotes = 10, float r_haut = -1.0f,
             float y0 = 0.0f) {
  // The argument 1 selects the vertical axis. Callers pass -1 for r_haut when they want a straight
  // column but still need to give y0.
  G::cylindre(st, {x, y0 + h / 2, z}, r, h, 1, c, cotes, {}, r_haut);
}
// Bâtiment : murs au sol et toit à deux pans de cette pente.
void maison(St& st, float x, float z, glm::vec3 s, const Couleur& murs, float pente, const Couleur& toit = B::TOIT) {
  pose(st, x, z, s, murs);
  G::toit(st, {x, s.y, z}, {s.x, 0, s.z}, pente, toit);
}
// Plaque fine sur la façade avant (+z) d'un volume dont la face avant est en z_face.
void facade(St& st, float x, float y, float z_face, float l, float h, const Couleur& c) {
  // The plate is 0.12 thick and centred 0.06 ahead, so its back touches the wall and its front
  // stands out. y is the centre of the plate: a door 4.8 high needs y = 2.4 to reach the ground.
  G::boite(st, {x, y, z_face + 0.06f}, {l, h, 0.12f}, c);
}
// Boîte tournée autour de y (angle a) autour de son centre.
void boite_tournee(St& st, glm::vec3 c, glm::vec3 s, double a, const Couleur& col) {
  // The box is built at the origin, then turned and moved by the transform, which is what makes it
  // spin about its own centre.
  const moteur::Transformation xf(moteur::Transformation::rotation_y(a).base, c);
  G::boite(st, {0, 0, 0}, s, col, 0, 0, 0, G::SANS_COULEUR, xf);
}
// Poutre droite entre deux points (section carrée).
void poutre(St& st, glm::vec3 a, glm::vec3 b, float e, const Couleur& c) {
  const glm::vec3 d = b - a;
  const float l = glm::length(d);
  // Two points this close give no usable direction for the orientation below.
  if (l < 1e-4f) return;
  // The beam's length lies along the local z axis, aimed at b. For a nearly vertical beam the
  // usual up vector would be parallel to that direction, so the x axis takes its place.
  const moteur::Transformation xf = moteur::Transformation::regard((a + b) * 0.5f, b, std::abs(d.y) > 0.99f * l
                                                                                        ? glm::vec3(1, 0, 0)
                                                                                        : glm::vec3(0, 1, 0));
  G::boite(st, {0, 0, 0}, {e, e, l}, c, 0, 0, 0, G::SANS_COULEUR, xf);
}
// Torchère : un mât fin et sa flamme orange.
void torchere(St& st, float x, float z, float h, float r = 0.4f) {
  colonne(st, x, z, r, h, FER, 8);
  // The flame is 1.2 high and centred 0.6 above h, so it sits exactly on top of the mast.
  G::boite(st, {x, h + 0.6f, z}, {0.9f, 1.2f, 0.9f}, ORANGE_VIF);
}
// Cuve verticale avec son couvercle.
void cuve(St& st, float x, float z, float r, float h, const Couleur& c, const Couleur& couvercle) {
  colonne(st, x, z, r, h, c, 16);
  // The lid starts at the top of the tank and narrows: for r = 4 it goes from 3.68 to 2.
  colonne(st, x, z, r * 0.92f, 0.35f, couvercle, 16, r * 0.5f, h);
}
// Caisse de munitions ou de fret.
void caisse(St& st, float x, float z, float y0, const Couleur& c, float cote = 1.4f) {
  // The height is 0.7 of the side, so a crate of 1.4 is 0.98 high. Callers that stack crates must
  // add this value to y0.
  G::boite(st, {x, y0 + cote * 0.35f, z}, {cote, cote * 0.7f, cote * 0.8f}, c, 0, 0, 0.05f);
}

}  // namespace

// --- Modèle d'un emplacement ---

std::unique_ptr<moteur::Noeud3D> BatimentsBase::construire(const std::string& type, int niveau, bool chantier) {
  // Everything is gathered in one surface: slab first, then either the free plot markings or the
  // building, then the scaffolding if work is under way. The caller owns the returned node.
  auto racine = std::make_unique<moteur::Noeud3D>("Batiment_" + type);
  auto st = Modeles::_st();
  const Couleur terre(0.5f, 0.47f, 0.4f);
  // The slab goes from 0 to 0.24, which is why the builders use 0.24 as y0 for things laid on it.
  // It is bare earth on a free plot and concrete from level 1.
  G::boite(st, {0, 0.12f, 0}, {40, 0.24f, 40}, niveau > 0 ? BETON : terre);
  G::boite(st, {0, 0.27f, 19.6f}, {40, 0.06f, 0.6f}, Couleur(0.85f, 0.75f, 0.3f));
  if (niveau <= 0) {
    _libre(st);
  } else {
    // The builders receive a level from 1 to 3; a level of 5 is drawn like 3. _ferme() relies on
    // this limit to index its three field colours.
    const int n = std::min(niveau, 3);
    std::string cle = type;
    auto s = MATIERE_SITE.find(type);
    if (s != MATIERE_SITE.end()) cle = s->second == "petrole" ? "puits" : s->second == "nourriture" ? "ferme" : "mine";
    // Built once, on the first call that draws a building. A new building type needs an entry here
    // and a function with this same signature.
    static const std::map<std::string, void (*)(St&, int)> CONSTRUCTEURS = {
        {"mine", _mine},         {"puits", _puits},
        {"ferme", _ferme},       {"centrale", _centrale},
        {"entrepot", _entrepot}, {"fonderie", _fonderie},
        {"raffinerie", _raffinerie}, {"chimie", _chimie},
        {"usine", _usine},       {"electronique", _electronique},
        {"intendance", _intendance}, {"caserne", _caserne},
        {"atelier", _atelier},   {"entrainement", _entrainement},
        {"recherche", _recherche},
    };
    auto c = CONSTRUCTEURS.find(cle);
    if (c != CONSTRUCTEURS.end()) c->second(st, n);  // sans constructeur : la dalle nue
  }
  // The scaffolding gets the real level, not the one limited to 3, and it is added over whatever
  // already stands on the plot.
  if (chantier) _chantier(st, std::max(niveau, 0));
  racine->ajouter(CarteBase::_mi_mat(st, "Modele"));
  return racine;
}

std::unique_ptr<moteur::Noeud3D> BatimentsBase::inexplore() {
  auto racine = std::make_unique<moteur::Noeud3D>("Batiment_Inexplore");
  auto st = Modeles::_st();
  G::boite(st, {0, 0.08f, 0}, {40, 0.16f, 40}, Couleur(0.38f, 0.42f, 0.29f));
  // The fixed seed gives the same scenery on each call. Every draw moves the sequence on, so
  // adding or reordering one changes all the shapes that follow.
  moteur::Aleatoire alea(11);
  for (int i = 0; i < 14; ++i) {
    // Centres stay within 17 of the middle; with the largest radius of 2.4 a shape reaches 19.4 at
    // most, inside the half-width of 20.
    const float x = static_cast<float>(alea.reel(-17.0, 17.0));
    const float z = static_cast<float>(alea.reel(-17.0, 17.0));
    // Indices 0, 3, 6, 9 and 12 become low grey rocks, the nine others taller green cones.
    if (i % 3 == 0) {
      const float r = static_cast<float>(alea.reel(1.0, 2.0));
      colonne(st, x, z, r, 1.6f, Couleur(0.5f, 0.5f, 0.47f), 6, 0.5f);
    } else {
      const float r = static_cast<float>(alea.reel(1.4, 2.4));
      colonne(st, x, z, r, 2.4f, Couleur(0.25f, 0.36f, 0.18f), 7, 0.3f);
    }
  }
  // Panneau d'avertissement tourné vers l'avant.
  pose(st, 0, 12, {0.2f, 3.0f, 0.2f}, Couleur(0.35f, 0.33f, 0.3f));
  G::boite(st, {0, 3.2f, 12.15f}, {2.2f, 2.2f, 0.1f}, JAUNE);
  // The board's front face is at z = 12.2 and this bar goes from 12.195 to 12.245, so it shows in
  // front of it. With the square below, separated by a gap of 0.15, it draws an exclamation mark.
  G::boite(st, {0, 3.45f, 12.22f}, {0.22f, 0.9f, 0.05f}, SOMBRE);
  G::boite(st, {0, 2.7f, 12.22f}, {0.3f, 0.3f, 0.05f}, SOMBRE);
  racine->ajouter(CarteBase::_mi_mat(st, "Modele"));
  return racine;
}

void BatimentsBase::_libre(St& st) {
  const Couleur piquet(1.0f, 0.5f, 0.1f), ruban(0.95f, 0.85f, 0.2f);
  for (float x : {-17.f, 17.f})
    for (float z : {-17.f, 17.f}) pose(st, x, z, {0.2f, 1.8f, 0.2f}, piquet);
  for (float s : {-17.f, 17.f}) {
    // Each ribbon is 34 long, the distance between the stakes at -17 and 17, so the four of them
    // close the square.
    G::boite(st, {0, 1.5f, s}, {34, 0.12f, 0.04f}, ruban);
    G::boite(st, {s, 1.5f, 0}, {0.04f, 0.12f, 34}, ruban);
  }
  pose(st, 0, 15, {0.15f, 2.4f, 0.15f}, Couleur(0.4f, 0.38f, 0.35f));
  G::boite(st, {0, 2.6f, 15.1f}, {3.0f, 1.6f, 0.08f}, BLANC);
  // The ground marks lie between 0.245 and 0.275, just above the slab; at 0.24 their underside
  // would coincide with its top.
  G::boite(st, {-6, 0.26f, -4}, {10, 0.03f, 0.25f}, BLANC);
  G::boite(st, {4, 0.26f, 5}, {0.25f, 0.03f, 12}, BLANC);
}

void BatimentsBase::_chantier(St& st, int niveau) {
  // The scaffolding grows with the building: 6 at level 0, 12 at level 2.
  const float h = 6.0f + 3.0f * niveau;
  const Couleur gris(0.6f, 0.6f, 0.6f);
  // Three by three positions without the middle one leave eight poles around the edge, clear of
  // the building.
  for (float x : {-18.f, 0.f, 18.f})
    for (float z : {-18.f, 0.f, 18.f})
      if (x != 0.f || z != 0.f) pose(st, x, z, {0.18f, h, 0.18f}, gris);
  // Rails run at a third, two thirds and the full height; for h = 6 that is 1.98, 3.96 and 6.
  // Their length of 36.2 covers the thickness of the corner poles.
  for (float f : {0.33f, 0.66f, 1.0f}) {
    const float y = h * f;
    for (float s : {-18.f, 18.f}) {
      G::boite(st, {0, y, s}, {36.2f, 0.12f, 0.12f}, gris);
      G::boite(st, {s, y, 0}, {0.12f, 0.12f, 36.2f}, gris);
    }
  }
  // Nine panels 3.8 wide every 4 leave gaps of 0.2. They alternate from yellow to dark, starting
  // and ending on yellow.
  for (int i = 0; i < 9; ++i)
    G::boite(st, {-16.0f + 4.0f * i, 0.95f, 19.2f}, {3.8f, 1.4f, 0.08f},
             i % 2 == 0 ? Couleur(0.95f, 0.75f, 0.15f) : Couleur(0.15f, 0.15f, 0.15f));
  // Grue à tour jaune.
  const glm::vec3 mat(-14, 0, 14);
  const Couleur grue(0.95f, 0.75f, 0.12f);
  pose(st, mat.x, mat.z, {1.4f, 26, 1.4f}, grue);
  const float a = 0.55f;
  // This is the x axis turned by a around y, the same turn boite_tournee() applies, so the jib's
  // long side follows d.
  const glm::vec3 d(std::cos(a), 0, -std::sin(a));
  // The jib is 24 long and centred 8 beyond the mast, so along d it runs from -4 to 20. The limits
  // put on the trolley further down depend on this.
  boite_tournee(st, mat + d * 8.0f + glm::vec3(0, 26.5f, 0), {24, 1, 1}, a, grue);
  // Moves back along the jib until x is -15: (-15 + 14) / 0.85 is about -1.17, so the
  // counterweight hangs just behind the mast, under the short end.
  const glm::vec3 contrepoids = mat + d * ((-15.0f - mat.x) / d.x);
  boite_tournee(st, contrepoids + glm::vec3(0, 25.6f, 0), {4, 2, 2}, a, Couleur(0.3f, 0.3f, 0.3f));
  // Le câble pend du point de la flèche le plus proche de la charge.
  const glm::vec3 charge(-2, 2.2f, -2);
  // Projects the load on the jib, limited to the part ahead of the mast. Here 12 x 0.853 + 16 x
  // 0.523 gives about 18.6, within the 20 available.
  const float t = std::clamp(glm::dot(charge - mat, d), 0.0f, 20.0f);
  // 26 is the underside of the jib, centred at 26.5 with a thickness of 1; the cable starts there
  // and ends on the top of the load, 0.6 above its centre.
  const glm::vec3 chariot = mat + d * t + glm::vec3(0, 26.0f, 0);
  poutre(st, chariot, charge + glm::vec3(0, 0.6f, 0), 0.08f, SOMBRE);
  G::boite(st, charge, {2.4f, 1.2f, 2.4f}, Couleur(0.55f, 0.5f, 0.42f));
}

// --- Gisements ---

void BatimentsBase::_mine(St& st, int n) {
  // Chevalement de fer.
  const float hx = -8, hz = -6;
  // Four legs 14 high around (hx, hz). The cross-braces, the platform at 14 and the wheel reuse
  // that centre, so the tower can be moved by changing hx and hz alone.
  for (float x : {-2.6f, 2.6f})
    for (float z : {-2.6f, 2.6f}) pose(st, hx + x, hz + z, {0.4f, 14, 0.4f}, FER);
  for (float y : {4.f, 9.f})
    for (float s : {-2.6f, 2.6f}) {
      G::boite(st, {hx, y, hz + s}, {5.2f, 0.25f, 0.25f}, FER);
      G::boite(st, {hx + s, y, hz}, {0.25f, 0.25f, 5.2f}, FER);
    }
  G::boite(st, {hx, 14.15f, hz}, {6.6f, 0.3f, 6.6f}, FER.assombrie(0.1f));
  G::cylindre(st, {hx, 15.6f + 0.3f, hz}, 2.2f, 0.35f, 0, FER.eclaircie(0.1f), 14);
  // Salle des machines.
  maison(st, 6, -10, {9, 5, 7}, BRIQUE, 1.6f);
  // -6.5 is the front of the engine house: centre -10 plus half its depth of 7. Moving the house
  // means changing this value too.
  facade(st, 6, 1.4f, -6.5f, 2.2f, 2.8f, SOMBRE);
  // Terril.
  colonne(st, 9, 9, 6.0f + 1.2f * n, 4.0f + 2.0f * n, Couleur(0.36f, 0.33f, 0.3f), 12, 0.8f);
  // Convoyeur incliné, son bout +x plus haut.
  {
    // The turn of 0.32 rad around z raises the +x end: 7 x sin(0.32) is about 2.2, so the belt
    // goes from y = 2.3 to 6.7.
    const moteur::Transformation xf(glm::mat3(glm::rotate(glm::mat4(1.0f), 0.32f, glm::vec3(0, 0, 1))),
                                    glm::vec3(1, 4.5f, 4));
    G::boite(st, {0, 0, 0}, {14, 0.5f, 1.2f}, Couleur(0.22f, 0.22f, 0.23f), 0, 0, 0, G::SANS_COULEUR, xf);
    // The props follow the slope. Five to the left of the belt's centre its underside is near 2.6,
    // and four to the right near 5.5, which are the two heights used.
    pose(st, -4, 4, {0.3f, 2.6f, 0.3f}, FER);
    pose(st, 5, 4, {0.3f, 5.5f, 0.3f}, FER);
  }
  // Galeries et wagonnets.
  for (int i = 0; i < n; ++i) {
    // One gallery per level, at z = 8, 12 and 16. The dark panel is set back slightly from the
    // front of the timber posts, which makes it read as an opening.
    const float z = 8.0f + 4.0f * i;
    pose(st, -15, z - 1.5f, {0.4f, 3.2f, 0.4f}, BOIS);
    pose(st, -15, z + 1.5f, {0.4f, 3.2f, 0.4f}, BOIS);
    G::boite(st, {-15, 3.3f, z}, {0.5f, 0.4f, 3.6f}, BOIS);
    G::boite(st, {-15.1f, 1.4f, z}, {0.3f, 2.8f, 2.6f}, SOMBRE);
    G::boite(st, {-10, 0.9f, z}, {2.0f, 1.0f, 1.3f}, FER.eclaircie(0.1f), 0, 0, -0.15f);
  }
  G::boite(st, {-6, 0.3f, 12}, {18, 0.12f, 1.2f}, Couleur(0.3f, 0.28f, 0.26f));
}

void BatimentsBase::_puits(St& st, int n) {
  for (int i = 0; i < n; ++i) {
    // The pumps stand at x = -12, -2 and 8 according to the level.
    const float x = -12.0f + 10.0f * i, z = -8;
    pose(st, x, z, {3, 0.8f, 7}, BETON_FONCE);
    pose(st, x, z, {0.35f, 4.4f, 0.35f}, NOIR, 0.8f);
    // The tilt around x raises the -z end of the beam. The head uses the same transform, so it
    // stays fixed to the beam if the angle changes.
    const moteur::Transformation xf(glm::mat3(glm::rotate(glm::mat4(1.0f), 0.18f, glm::vec3(1, 0, 0))),
                                    glm::vec3(x, 5.0f, z));
    G::boite(st, {0, 0, 0}, {0.5f, 0.55f, 8}, JAUNE, 0, 0, 0, G::SANS_COULEUR, xf);
    G::boite(st, {0, -0.6f, -4.0f}, {0.7f, 1.8f, 0.9f}, NOIR, 0.3f, 0, 0, G::SANS_COULEUR, xf);
    // The rod rises from the top of the base at 0.8 to 4.8, which ends inside the tilted head. It
    // is not part of the transform, so a new angle calls for a new height.
    pose(st, x, z - 4.4f, {0.08f, 4.0f, 0.08f}, GRIS_CLAIR, 0.8f);
    G::boite(st, {x, 1.5f, z + 2.6f}, {1.6f, 1.4f, 1.4f}, Couleur(0.3f, 0.36f, 0.3f));
  }
  cuve(st, 11, 9, 4, 6, GRIS_CLAIR, Couleur(0.48f, 0.26f, 0.2f));
  G::cylindre(st, {-2, 0.7f, 6}, 0.3f, 20, 0, FER.eclaircie(0.15f), 8);
  torchere(st, 16, -14, 12);
}

void BatimentsBase::_ferme(St& st, int n) {
  // One colour per field, indexed by i < n. Raising the level limit in construire() would require
  // more entries here.
  const Couleur champs[3] = {Couleur(0.62f, 0.58f, 0.3f), Couleur(0.38f, 0.5f, 0.25f), Couleur(0.55f, 0.5f, 0.28f)};
  for (int i = 0; i < n; ++i) {
    const float x = -11.0f + 9.0f * i;
    // Fields are 8 wide every 9, leaving a path of 1. Their top is at 0.34, and the furrows, up to
    // 0.385, stand out slightly.
    pose(st, x, 10, {8, 0.1f, 16}, champs[i], 0.24f);
    for (int k = 0; k < 7; ++k)
      G::boite(st, {x - 3.0f + k, 0.36f, 10}, {0.18f, 0.05f, 15.6f}, champs[i].assombrie(0.25f));
  }
  maison(st, -6, -9, {16, 7, 10}, Couleur(0.52f, 0.27f, 0.2f), 3.5f);
  facade(st, -6, 2.6f, -4, 5, 5.2f, Couleur(0.3f, 0.2f, 0.15f));
  for (int i = 0; i < 1 + n; ++i) {
    const float x = 8.0f + 4.2f * i;
    colonne(st, x, -10, 1.9f, 12, GRIS_CLAIR, 14);
    // The silo roof starts at 12, the top of the body, with the same radius of 1.9 so that no step
    // shows.
    colonne(st, x, -10, 1.9f, 1.2f, GRIS_CLAIR.assombrie(0.1f), 14, 0.3f, 12);
  }
  pose(st, 12, 4, {5, 2.8f, 2.6f}, Couleur(0.32f, 0.45f, 0.28f));
  colonne(st, 13.6f, 4, 0.18f, 1.6f, SOMBRE, 6, -1, 2.8f);
}

// --- Énergie et stockage ---

void BatimentsBase::_centrale(St& st, int n) {
  maison(st, -5, 6, {22, 8, 12}, BRIQUE, 2);
  // z = 12 is the front wall: centre 6 plus half the depth of 12.
  for (int k = 0; k < 5; ++k) facade(st, -13.0f + 4.0f * k, 4.2f, 12, 1.6f, 5.5f, VITRE);
  for (int i = 0; i < n; ++i) {
    const float x = -11.0f + 10.5f * i;
    // Each tower is two cones joined at the waist: 4.6 to 3.4 over 9, then 3.4 to 3.9 over 4. The
    // radius at the joint and the y0 of the second cone must match the first.
    colonne(st, x, -8, 4.6f, 9, BETON.eclaircie(0.1f), 16, 3.4f);
    colonne(st, x, -8, 3.4f, 4, BETON.eclaircie(0.1f), 16, 3.9f, 9);
    // The dark disc goes from 12.9 to 13.1 and so just shows above the rim at 13, making the tower
    // look hollow.
    colonne(st, x, -8, 3.5f, 0.2f, SOMBRE, 16, -1, 12.9f);
  }
  const float hc = 18.0f + 4.0f * n;
  colonne(st, 12, 8, 1.0f, hc, BETON_FONCE, 10, 0.7f);
  // The red band covers the last 1.2 of the chimney. Its radii, 0.75 to 0.72, are a little larger
  // than the shaft's there, so the shaft does not show through.
  colonne(st, 12, 8, 0.75f, 1.2f, Couleur(0.7f, 0.18f, 0.14f), 10, 0.72f, hc - 1.2f);
  // Pylône.
  for (float s : {-0.6f, 0.6f}) pose(st, 15 + s, -14, {0.25f, 12, 0.25f}, FER.eclaircie(0.2f));
  G::boite(st, {15, 11.2f, -14}, {6, 0.3f, 0.3f}, FER.eclaircie(0.2f));
}

void BatimentsBase::_entrepot(St& st, int n) {
  const Couleur murs(0.75f, 0.76f, 0.74f), toit(0.42f, 0.48f, 0.55f);
  for (int i = 0; i < n; ++i) {
    // The halls are 7.5 deep every 9, which leaves aisles of 1.5. The doors below use z + 3.75,
    // half that depth, to land on the front wall.
    const float z = -13.0f + 9.0f * i;
    maison(st, -5, z, {24, 6, 7.5f}, murs, 1.8f, toit);
    for (int k = 0; k < 3; ++k) facade(st, -13.0f + 8.0f * k, 2.1f, z + 3.75f, 4, 4.2f, Couleur(0.4f, 0.42f, 0.44f));
  }
  const Couleur conteneurs[4] = {Couleur(0.6f, 0.3f, 0.18f), Couleur(0.55f, 0.52f, 0.35f),
                                 Couleur(0.2f, 0.35f, 0.6f), Couleur(0.25f, 0.45f, 0.28f)};
  // k % 2 chooses the layer and k < 2 the stack: two stacks of two containers, centred at 1.3 and
  // 3.9 for a height of 2.6.
  for (int k = 0; k < 4; ++k)
    G::boite(st, {13, 1.3f + 2.6f * (k % 2), k < 2 ? -14.0f : -7.5f}, {5.5f, 2.6f, 6}, conteneurs[k]);
  // Soute enterrée et sa clôture.
  pose(st, 12, 11, {9, 3.6f, 8}, BETON_FONCE);
  G::boite(st, {12, 3.75f, 11}, {9.8f, 0.3f, 8.8f}, BETON);
  facade(st, 12, 1.2f, 15, 1.8f, 2.4f, SOMBRE);
  for (float x : {6.5f, 17.5f})
    for (float z : {5.5f, 16.5f}) pose(st, x, z, {0.15f, 2.6f, 0.15f}, FER);
  // Wires run along the back and both sides only; the front at z = 16.5 stays open, facing the
  // bunker door.
  for (float y : {1.2f, 2.3f}) {
    G::boite(st, {12, y, 5.5f}, {11, 0.04f, 0.04f}, GRIS_CLAIR);
    G::boite(st, {6.5f, y, 11}, {0.04f, 0.04f, 11}, GRIS_CLAIR);
    G::boite(st, {17.5f, y, 11}, {0.04f, 0.04f, 11}, GRIS_CLAIR);
  }
}

// --- Usines ---

void BatimentsBase::_fonderie(St& st, int n) {
  const Couleur rouille(0.5f, 0.3f, 0.2f);
  colonne(st, -9, -6, 4, 14, rouille, 14, 2.4f);
  colonne(st, -9, -6, 1.6f, 2, rouille.assombrie(0.15f), 10, -1, 14);
  G::boite(st, {-9, 9, 0}, {1.4f, 1.4f, 9}, rouille.assombrie(0.1f));
  // Both the number of chimneys and their height follow the level: one of 22, two of 24, three of
  // 26.
  for (int i = 0; i < n; ++i) colonne(st, -16.0f + 4.0f * i, -15, 0.9f, 20.0f + 2.0f * n, BRIQUE, 10, 0.6f);
  maison(st, 6, 2, {16, 8, 18}, TOLE.assombrie(0.1f), 2.4f);
  // The orange plate stands for the glow of the open hall; centred at half its height, it starts
  // at the ground.
  facade(st, 6, 2.4f, 11, 5, 4.8f, Couleur(1.0f, 0.5f, 0.12f));
  const Couleur lingot(0.55f, 0.56f, 0.6f);
  for (int k = 0; k < 2 + n; ++k) {
    const float x = -12.0f + 3.2f * k;
    // Two layers of paired ingots. A step of 0.42 for a thickness of 0.4 leaves a thin gap, and
    // the lower layer starts at 0.25, just above the slab.
    for (int c = 0; c < 2; ++c) {
      G::boite(st, {x - 0.6f, 0.45f + 0.42f * c, 13}, {1.0f, 0.4f, 2.2f}, lingot, 0.1f, 0.1f, 0.1f);
      G::boite(st, {x + 0.6f, 0.45f + 0.42f * c, 13}, {1.0f, 0.4f, 2.2f}, lingot, 0.1f, 0.1f, 0.1f);
    }
  }
}

void BatimentsBase::_raffinerie(St& st, int n) {
  // Two tanks per level, three to a row: i % 3 gives the column and the integer division i / 3 the
  // row. At level 2 the fourth tank starts the second row at x = -13, z = 0.
  for (int i = 0; i < 2 * n; ++i)
    cuve(st, -13.0f + 8.5f * (i % 3), -10.0f + 10.0f * (i / 3), 3.4f, 6.4f, GRIS_CLAIR, BETON);
  colonne(st, 11, 4, 1.6f, 18, TOLE, 12);
  // Rings at 3.5, 7.1, 10.7 and 14.3, wider than the column (1.85 against 1.6) so that they stand
  // out from it.
  for (int k = 0; k < 4; ++k) colonne(st, 11, 4, 1.85f, 0.35f, TOLE.assombrie(0.2f), 12, -1, 3.5f + 3.6f * k);
  torchere(st, 15, -12, 16.0f + 4.0f * n);
  for (float z : {9.f, 10.f}) G::cylindre(st, {0, 2.6f, z}, 0.3f, 30, 0, FER.eclaircie(0.2f), 8);
  // The supports are 2 wide in z, enough to carry both pipes at 9 and 10; their top at 2.4 is
  // slightly above the underside of the pipes, so no gap shows.
  for (float x : {-12.f, 0.f, 12.f}) pose(st, x, 9.5f, {0.3f, 2.4f, 2.0f}, FER);
  // Auvent de chargement.
  for (float x : {-13.f, -3.f}) pose(st, x, 14, {0.3f, 2.5f, 0.3f}, FER);
  G::boite(st, {-8, 2.6f, 14}, {12, 0.25f, 5}, TOLE);
}

void BatimentsBase::_chimie(St& st, int n) {
  for (int i = 0; i < n + 1; ++i) {
    const float x = -12.0f + 8.0f * i, z = -10;
    for (float s : {-1.8f, 1.8f}) pose(st, x + s, z, {0.4f, 2.2f, 0.4f}, FER);
    // Sphère en cinq tambours de 1,3 m.
    for (int k = 0; k < 5; ++k) {
      // The drums run from 1.35 to 7.85 in a sphere centred at 4.6 with a radius of 3.4, so the
      // two cut ends are symmetrical.
      const float y0 = 1.35f + 1.3f * k, y1 = y0 + 1.3f, yc = 4.6f;
      // Radius of the sphere at height y, by Pythagoras. The max with 0 keeps the square root
      // valid if y falls outside the sphere.
      auto r = [&](float y) { return 3.4f * std::sqrt(std::max(0.0f, 1.0f - ((y - yc) / 3.4f) * ((y - yc) / 3.4f))); };
      // Each drum narrows or widens from the radius at its base to the one at its top, so
      // neighbours meet without a step. The first goes from about 1.0 to 2.8.
      colonne(st, x, z, std::max(r(y0), 0.6f), 1.3f, BLANC, 14, std::max(r(y1), 0.6f), y0);
    }
  }
  colonne(st, 10, 2, 1.1f, 14, TOLE, 10);
  colonne(st, 14, 2, 1.1f, 14, TOLE, 10);
  G::cylindre(st, {0, 1.2f, 6}, 0.35f, 26, 0, Couleur(0.7f, 0.55f, 0.25f), 8);
  G::cylindre(st, {0, 1.2f, 7}, 0.35f, 26, 0, Couleur(0.3f, 0.55f, 0.32f), 8);
  maison(st, -6, 12, {14, 5, 8}, GRIS_CLAIR, 1.2f);
  // A turn of 0.785 rad, about 45 degrees, stands the square sign on its corner; it is placed just
  // ahead of the front wall at z = 16.
  const moteur::Transformation xf(glm::mat3(glm::rotate(glm::mat4(1.0f), 0.785f, glm::vec3(0, 0, 1))),
                                  glm::vec3(-6, 3, 16.1f));
  G::boite(st, {0, 0, 0}, {1.3f, 1.3f, 0.1f}, ORANGE_VIF, 0, 0, 0, G::SANS_COULEUR, xf);
  pose(st, 12, 12, {8, 0.5f, 6}, BETON);
  // The tinted sheet reaches 0.545, just above the basin's top at 0.5, and is smaller by 0.5 on
  // each side, which leaves a concrete rim.
  G::boite(st, {12, 0.52f, 12}, {7, 0.05f, 5}, Couleur(0.25f, 0.55f, 0.55f));
}

void BatimentsBase::_usine(St& st, int n) {
  // Three to five bays, one more per level. Each is 5 deep and 5 from the next, so they touch and
  // form a single hall.
  for (int i = 0; i < 2 + n; ++i) {
    const float z = -12.0f + 5.0f * i;
    pose(st, -2, z, {30, 7, 5}, BRIQUE.eclaircie(0.05f));
    G::toit(st, {-2, 7, z}, {30, 0, 5}, 1.6f, TOIT);
    // Bande vitrée qui dépasse du toit : les travées font un toit en dents de scie.
    G::boite(st, {-2, 7.0f + 1.2f, z - 0.8f}, {30.6f, 2.4f, 0.25f}, VITRE);
  }
  for (int k = 0; k < 6; ++k) {
    const float x = -14.0f + 3.0f * k;
    caisse(st, x, 14, 0.24f, B::VERT_ARMEE);
    // The second crate starts at 1.22, that is 0.24 for the slab plus 0.98 for the crate below.
    caisse(st, x, 14, 1.22f, B::VERT_ARMEE.assombrie(0.08f));
  }
  pose(st, 10, 14, {6, 1.2f, 4}, BETON_FONCE);
  colonne(st, 15, -14, 0.8f, 14, BRIQUE, 10);
}

void BatimentsBase::_electronique(St& st, int n) {
  // Height follows the level: 7, 9 or 11. What stands on the roof starts from h + 0.3, the top of
  // the roof slab, and so rises with it.
  const float h = 5.0f + 2.0f * n;
  pose(st, -3, -2, {26, h, 16}, Couleur(0.82f, 0.83f, 0.84f));
  G::boite(st, {-3, h + 0.15f, -2}, {26.4f, 0.3f, 16.4f}, BETON);
  for (int e = 0; e < n + 1; ++e) facade(st, -3, 1.8f + 2.2f * e, 6, 24, 0.9f, VITRE);
  for (int k = 0; k < 2 + n; ++k) {
    const float x = -13.0f + 4.5f * k;
    pose(st, x, -6, {2.6f, 1.4f, 2.6f}, GRIS_CLAIR, h + 0.3f);
    // h + 1.7 is the top of the roof unit, 0.3 + 1.4 above the walls; the dark disc on it suggests
    // a fan.
    colonne(st, x, -6, 0.95f, 0.06f, SOMBRE, 12, -1, h + 1.7f);
  }
  pose(st, 8, 2, {0.2f, 8, 0.2f}, GRIS_CLAIR, h + 0.3f);
  G::cylindre(st, {8, h + 7.2f, 2.6f}, 1.2f, 0.2f, 2, BLANC, 12, {}, 0.3f);
  pose(st, -3, 10, {10, 1.1f, 4}, BETON_FONCE);
  for (int k = 0; k < 3; ++k) caisse(st, -6.0f + 3.0f * k, 10, 1.1f, Couleur(0.5f, 0.45f, 0.35f), 1.3f);
  // Set at 6.1 rather than 6 because the sign overlaps the end of a window strip: its front is at
  // 6.22, the glass at 6.12.
  facade(st, 10, 3.2f, 6.1f, 3, 1.4f, B::MARQUE);
}

// --- Services ---

void BatimentsBase::_intendance(St& st, int n) {
  maison(st, -6, -8, {20, 6, 11}, B::SABLE, 2);
  for (int k = 0; k < 3; ++k) colonne(st, -13.0f + 6.0f * k, -10, 0.35f, 2.4f, BRIQUE, 6, -1, 7.0f);
  facade(st, -6, 1.4f, -2.5f, 3, 2.8f, Couleur(0.35f, 0.3f, 0.25f));
  // One container per level. The smaller box starts at x = 14, exactly where the container ends.
  for (int i = 0; i < n; ++i) {
    const float z = -12.0f + 5.0f * i;
    pose(st, 10, z, {8, 2.8f, 3.6f}, BLANC);
    pose(st, 14.6f, z, {1.2f, 2.2f, 3.0f}, GRIS_CLAIR.assombrie(0.2f));
  }
  // Two identical trucks, each with three axles of two wheels. All parts are placed from x, so
  // another truck only needs another value in this list.
  for (float x : {-10.f, -1.f}) {
    for (float z : {7.2f, 10.2f, 11.8f})
      for (float s : {-1.1f, 1.1f}) G::cylindre(st, {x + s, 0.55f, z}, 0.55f, 0.4f, 0, NOIR, 10);
    G::boite(st, {x, 2.1f, 8.5f}, {2.3f, 2.4f, 5}, B::VERT_ARMEE);
    G::boite(st, {x, 1.7f, 12.2f}, {2.3f, 1.9f, 1.9f}, B::VERT_ARMEE.eclaircie(0.06f), 0, 0.4f);
    // The cab's front is at z = 13.15 and the windscreen reaches 13.19, so it shows in front of
    // the bodywork.
    G::boite(st, {x, 2.0f, 13.16f}, {1.9f, 0.7f, 0.06f}, Modeles::VITRAGE);
  }
  for (float dx : {-0.8f, 0.8f})
    for (float dz : {-0.8f, 0.8f}) caisse(st, 9.5f + dx, 11.5f + dz, 0.24f, Couleur(0.5f, 0.44f, 0.3f), 1.4f);
}

void BatimentsBase::_caserne(St& st, int n) {
  // One building per level at z = -12, -2.5 and 7; a depth of 7 leaves 2.5 between them.
  for (int i = 0; i < n; ++i) {
    const float z = -12.0f + 9.5f * i;
    maison(st, -4, z, {26, 5, 7}, B::SABLE, 1.6f, Couleur(0.42f, 0.3f, 0.22f));
    for (int k = 0; k < 8; ++k) facade(st, -15.0f + 3.1f * k, 2.8f, z + 3.5f, 1.2f, 1.3f, VITRE);
  }
  pose(st, 4, 13, {24, 0.05f, 10}, Couleur(0.6f, 0.58f, 0.52f), 0.24f);
  pose(st, 14, 13, {0.15f, 14, 0.15f}, GRIS_CLAIR);
  // The flag is 3 wide and centred 1.5 from the pole, so its edge starts at the pole's axis.
  G::boite(st, {15.5f, 12.8f, 13}, {3, 1.8f, 0.06f}, B::MARQUE);
  // The white band is slightly thicker and moved forward, so it shows on the front face only; at
  // the back it stays inside the flag.
  G::boite(st, {15.5f, 12.8f, 13.01f}, {0.8f, 1.8f, 0.07f}, BLANC);
}

void BatimentsBase::_atelier(St& st, int n) {
  // demi is half the hangar's width of 10.5 and fleche the rise of the vault, whose ridge is
  // therefore at 10.675. Changing one width without the other would separate the roof from the
  // walls.
  const float demi = 5.25f, fleche = 3.675f, murs = 7.0f;
  for (int i = 0; i < n; ++i) {
    const float x = -11.0f + 12.0f * i;
    pose(st, x, -2, {10.5f, murs, 26}, TOLE);
    // Toit en berceau : six lattes posées sur une demi-ellipse, une sur deux plus claire.
    for (int k = 0; k < 6; ++k) {
      // Each slat covers 30 degrees, from the right edge over to the left. The first goes from (x
      // + 5.25, 7) to about (x + 4.55, 8.84).
      const double a0 = moteur::PI * k / 6.0, a1 = moteur::PI * (k + 1) / 6.0;
      const glm::vec3 p0(x + demi * static_cast<float>(std::cos(a0)), murs + fleche * static_cast<float>(std::sin(a0)),
                         0);
      const glm::vec3 p1(x + demi * static_cast<float>(std::cos(a1)), murs + fleche * static_cast<float>(std::sin(a1)),
                         0);
      // Front and back ends of the hall: the walls are 26 long around z = -2, hence 11 and -15.
      const glm::vec3 av(0, 0, 11), ar(0, 0, -15);
      const Couleur c = k % 2 ? TOLE.eclaircie(0.08f) : TOLE;
      // Direction from the centre of the arch to the middle of the slat, given to the quad as its
      // outer side.
      const glm::vec3 dehors = (p0 + p1) * 0.5f - glm::vec3(x, murs, 0);
      G::_quad_oriente(st, p0 + ar, p1 + ar, p1 + av, p0 + av, dehors, c);
      // The six triangles form a fan around the centre of the wall top and close the half-ellipse;
      // the next line does the same at the back.
      G::_tri_oriente(st, glm::vec3(x, murs, 11), p0 + av, p1 + av, {0, 0, 1}, TOLE.assombrie(0.1f));
      G::_tri_oriente(st, glm::vec3(x, murs, -15), p0 + ar, p1 + ar, {0, 0, -1}, TOLE.assombrie(0.1f));
    }
    facade(st, x, 3.0f, 11, 7.5f, 6, Couleur(0.2f, 0.21f, 0.22f));
  }
  pose(st, 0, 15, {30, 0.06f, 6}, BETON_FONCE, 0.24f);
  for (int k = 0; k < 4; ++k) G::cylindre(st, {-6.0f + 2.2f * k, 0.85f, -17}, 0.8f, 0.45f, 0, NOIR, 12);
  pose(st, 12, -17, {3, 1.8f, 2}, Couleur(0.35f, 0.4f, 0.3f));
}

void BatimentsBase::_entrainement(St& st, int n) {
  // The track is a ring of 28 plates. On a radius of 15 they are about 3.37 apart, so a length of
  // 3.4 makes them overlap slightly and leaves no gap. The angle -a keeps their long side along
  // the circle.
  for (int k = 0; k < 28; ++k) {
    const double a = moteur::DEUX_PI * k / 28.0;
    boite_tournee(st, {15.0f * static_cast<float>(std::cos(a)), 0.27f, 15.0f * static_cast<float>(std::sin(a))},
                  {1.0f, 0.06f, 3.4f}, -a, BLANC.assombrie(0.05f));
  }
  // Two more obstacles per level, from 4 to 8, alternating a low wall and a bar on two posts.
  for (int i = 0; i < 2 + 2 * n; ++i) {
    const float x = -8.0f + 2.6f * i;
    if (i % 2 == 0) {
      pose(st, x, 0, {0.5f, 1.6f, 6}, BETON);
    } else {
      pose(st, x, -2.6f, {0.2f, 3, 0.2f}, BOIS);
      pose(st, x, 2.6f, {0.2f, 3, 0.2f}, BOIS);
      G::boite(st, {x, 2.9f, 0}, {0.2f, 0.2f, 5.2f}, BOIS);
    }
  }
  // Mirador.
  for (float dx : {-1.3f, 1.3f})
    for (float dz : {-1.3f, 1.3f}) pose(st, -14 + dx, -14 + dz, {0.25f, 8, 0.25f}, BOIS);
  G::boite(st, {-14, 8.6f, -14}, {4.4f, 1.2f, 4.4f}, BOIS.eclaircie(0.1f));
  G::toit(st, {-14, 9.2f, -14}, {4.4f, 0, 4.4f}, 1.0f, TOIT);
  // Higher levels add to the ground instead of replacing it: a shelter and four targets from level
  // 2, a hall at level 3.
  if (n >= 2) {
    pose(st, 13, -13, {8, 3, 4}, B::SABLE);
    for (int k = 0; k < 4; ++k) pose(st, 9.5f + 2.4f * k, -17.5f, {1.0f, 1.6f, 0.1f}, BLANC);
  }
  if (n >= 3) maison(st, 13, 13, {8, 5, 6}, BRIQUE, 1.5f);
}

void BatimentsBase::_recherche(St& st, int n) {
  const float h = 4.0f + 3.0f * n;
  pose(st, -6, 4, {18, h, 12}, Couleur(0.78f, 0.79f, 0.8f));
  // One window strip more than the level, every 3. As h also grows by 3 per level, the last strip
  // stays below the roof.
  for (int e = 0; e < n + 1; ++e) facade(st, -6, 2.0f + 3.0f * e, 10, 16, 1.1f, VITRE);
  // Observatoire : tambour et dôme à gradins.
  colonne(st, 9, -8, 5, 5, Couleur(0.82f, 0.82f, 0.8f), 16);
  for (int k = 0; k < 5; ++k) {
    // The steps follow a quarter circle at 15, 30, 45, 60 and 75 degrees: the radius falls from
    // 4.83 to 1.29. Dividing by 6 for five steps keeps the last one from shrinking to nothing.
    const float r = 5.0f * static_cast<float>(std::cos(moteur::PI / 2.0 * (k + 1) / 6.0));
    colonne(st, 9, -8, r, 0.9f, BLANC, 16, -1, 5.0f + 0.9f * k);
  }
  for (int i = 0; i < n; ++i) {
    const float x = -13.0f + 5.0f * i;
    // The masts start at h, on the roof, and their dishes are placed from h too, so both follow
    // the building's height.
    pose(st, x, 0, {0.15f, 6, 0.15f}, GRIS_CLAIR, h);
    G::cylindre(st, {x, h + 5.4f, 0.35f}, 0.9f, 0.15f, 2, BLANC, 10, {}, 0.25f);
  }
}

}  // namespace jeu
