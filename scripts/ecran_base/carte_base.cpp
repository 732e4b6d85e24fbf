// CarteBase : relief, routes du dehors et bois autour de la base arrière.
#include "scripts/ecran_base/carte_base.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

using moteur::Couleur;
using G = Geo;

// The two noises get the same parameters again in construire(), so both places must change
// together. Until construire() runs, hauteurs is empty and hauteur() answers 0.
CarteBase::CarteBase() : Noeud3D("CarteBase"), _bruit(1307, 0.0035, 3), _bruit2(77, 0.012, 5) {}

// Built by the lambda on the first call, then shared: changing a setting here or on the returned
// material affects the relief, the roads and the trees at once.
const moteur::MateriauPartage& CarteBase::materiau_mat() {
  static const moteur::MateriauPartage m = [] {
    auto p = std::make_shared<moteur::MateriauProgramme>("vehicule");
    p->couleur_sommets = true;
    p->rugosite = 0.85f;
    p->eclairage_sommets = true;
    for (const char* nom : {"defil", "epave", "eclat"}) p->regler(nom, 0.0f);
    p->regler("chenille", false);
    return p;
  }();
  return m;
}

std::unique_ptr<moteur::InstanceMaillage> CarteBase::_mi_mat(moteur::ConstructeurMaillage& st, std::string nom) {
  auto m = Modeles::_mi(st, std::move(nom));
  m->materiau = materiau_mat();
  return m;
}

// Cubic step from 0 to 1 with zero slope at both ends, so the ground has no crease where a
// transition starts or stops. The two early returns also keep the division away from a == b. For
// example lissage(22, 140, 81) has t = 0.5 and gives 0.5.
double CarteBase::lissage(double a, double b, double v) {
  if (v <= a) return 0.0;
  if (v >= b) return 1.0;
  const double t = (v - a) / (b - a);
  return t * t * (3.0 - 2.0 * t);
}

// Radius kept flat around a field, used as the half-width r of its stamp in _masque(). Food fields
// take 46 m; the others take their genre's radius plus a 4 m margin, or 34 m when the genre is not
// in the table.
double CarteBase::_rayon_champ(const FicheChamp& f) {
  if (f.matiere == "nourriture") return 46.0;
  auto it = Campagne::CHAMP_GENRES.find(f.matiere);
  return (it != Campagne::CHAMP_GENRES.end() ? it->second.rayon : 30.0) + 4.0;
}

// The order matters: _masque() fills dist from the campaign's edges, _hauteurs() turns dist into
// heights, and _sol() and _arbres() read both. _routes() creates the champs_vus entries of fields
// that have an access road. The steps attach new child nodes, hence a single call per map.
void CarteBase::construire(Campagne& campagne) {
  C = &campagne;
  campagne.graphe();  // remplit aretes_dehors au premier appel
  _bruit = moteur::Bruit(1307, 0.0035, 3);
  _bruit2 = moteur::Bruit(77, 0.012, 5);
  _masque();
  _hauteurs();
  _sol();
  _routes();
  _arbres();
  _champs();
  maj_champs();
}

double CarteBase::hauteur(double x, double z) const {
  if (hauteurs.empty()) return 0.0;
  // Just under the last index, so that ix + 1 and iz + 1 stay inside the grid: with n = 121 the
  // clamp stops at 119.999, ix is at most 119 and its neighbour 120. This is also what brings
  // points off the map back to the edge.
  const double haut = n - 1.001;
  const double fx = std::clamp((x + TAILLE / 2) / PAS, 0.0, haut);
  const double fz = std::clamp((z + TAILLE / 2) / PAS, 0.0, haut);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const double tx = fx - ix, tz = fz - iz;
  const double h0 = moteur::lerp(double(hauteurs[indice(ix, iz)]), double(hauteurs[indice(ix + 1, iz)]), tx);
  const double h1 = moteur::lerp(double(hauteurs[indice(ix, iz + 1)]), double(hauteurs[indice(ix + 1, iz + 1)]), tx);
  return moteur::lerp(h0, h1, tz);
}

// --- Masque des zones plates ---

void CarteBase::_tampon_segment(glm::dvec2 a, glm::dvec2 b, double r, double R) {
  // Vertices farther than r + R from the segment would get a distance above R, where the height
  // mask is already at its maximum, so the scan is limited to this box. For a field at x = 0 with
  // r = 46 and R = 140, m is 186 and the columns run from 48 to 72.
  const double m = R + r;
  auto bas = [&](double v) { return std::clamp(static_cast<int>((v + TAILLE / 2) / PAS), 0, n - 1); };
  auto haut = [&](double v) { return std::clamp(static_cast<int>((v + TAILLE / 2) / PAS) + 1, 0, n - 1); };
  const int x0 = bas(std::min(a.x, b.x) - m), x1 = haut(std::max(a.x, b.x) + m);
  const int z0 = bas(std::min(a.y, b.y) - m), z1 = haut(std::max(a.y, b.y) + m);
  const glm::dvec2 ab = b - a;
  const double l2 = glm::dot(ab, ab);
  for (int iz = z0; iz <= z1; ++iz)
    for (int ix = x0; ix <= x1; ++ix) {
      const glm::dvec2 p{-TAILLE / 2 + PAS * ix, -TAILLE / 2 + PAS * iz};
      // Position of the nearest point along the segment, clamped to its ends. Fields are stamped
      // with a == b, so l2 is 0 and the test avoids dividing by it; the stamp is then a disc.
      const double t = l2 < 0.01 ? 0.0 : std::clamp(glm::dot(p - a, ab) / l2, 0.0, 1.0);
      const double d = std::max(glm::length(p - (a + t * ab)) - r, 0.0);
      // A stamp can only lower a distance, so the order of the stamps does not matter and
      // overlapping zones merge into their minimum.
      float& cible = dist[indice(ix, iz)];
      if (d < cible) cible = static_cast<float>(d);
    }
}

void CarteBase::_masque() {
  // The distance to the base rectangle is written first, since it overwrites the cells; the roads
  // and fields are then stamped over it. Inside the rectangle dx and dz are both 0. The vertex at
  // x = -256, z = 0 lies 30 m from the left side and gets 30.
  dist.assign(static_cast<std::size_t>(n) * n, 0.0f);
  const double gauche = BASE_X, droite = BASE_X + BASE_L, haut = BASE_Z, bas = BASE_Z + BASE_P;
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const double x = -TAILLE / 2 + PAS * ix, z = -TAILLE / 2 + PAS * iz;
      const double dx = std::max({gauche - x, x - droite, 0.0});
      const double dz = std::max({haut - z, z - bas, 0.0});
      dist[indice(ix, iz)] = static_cast<float>(std::sqrt(dx * dx + dz * dz));
    }
  if (C)
    for (const auto& [a, b] : C->aretes_dehors) _tampon_segment(a, b, 6.0, PORTEE);
  // The main road starts at z = 104, inside the base rectangle, and runs to the map edge. It is
  // not taken from the campaign's edges, so this segment must match the one drawn in _routes().
  _tampon_segment({0.0, 104.0}, {0.0, TAILLE / 2}, 6.0, PORTEE);
  for (const auto& f : Campagne::CHAMPS) _tampon_segment(f.pos, f.pos, _rayon_champ(f), PORTEE);
}

void CarteBase::_hauteurs() {
  hauteurs.assign(dist.size(), 0.0f);
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const double x = -TAILLE / 2 + PAS * ix, z = -TAILLE / 2 + PAS * iz;
      // The clamp matters for pow() below: a negative base with the exponent 1.3 would give NaN.
      const double b = std::clamp(0.5 + 0.5 * _bruit.valeur(x, z), 0.0, 1.0);
      const double relief_m = std::pow(b, 1.3) * 42.0;
      // Extra height following the square outline of the map: 0 up to 620 m from the centre, 22.5
      // m at 780 and the full 45 m from 940.
      const double rebord = lissage(620.0, 940.0, std::max(std::abs(x), std::abs(z))) * 45.0;
      // No relief within 22 m of a flat zone, full relief from PORTEE on. At a distance of 30 the
      // mask is about 0.013, so the slope starts very gently.
      const double masque = lissage(22.0, PORTEE, dist[indice(ix, iz)]);
      // Flat ground sits at -0.15, below the road strips laid at 0.02 and 0.05, which keeps it
      // from showing through them.
      hauteurs[indice(ix, iz)] = static_cast<float>(-0.15 + (relief_m + rebord) * masque);
    }
}

// --- Sol ---

void CarteBase::_sol() {
  auto st = Modeles::_st();
  const glm::vec3 soleil(-0.335f, 0.743f, 0.579f);
  const Couleur herbe_a(0.33f, 0.4f, 0.24f), herbe_b(0.43f, 0.45f, 0.27f);
  const Couleur sec(0.47f, 0.45f, 0.35f), use(0.42f, 0.39f, 0.3f);
  // Out-of-range neighbours fall back on the edge vertex, so the differences below also work on
  // the border of the grid.
  auto h = [&](int ix, int iz) {
    return hauteurs[indice(std::clamp(ix, 0, n - 1), std::clamp(iz, 0, n - 1))];
  };
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const float x = static_cast<float>(-TAILLE / 2 + PAS * ix), z = static_cast<float>(-TAILLE / 2 + PAS * iz);
      const float y = h(ix, iz);
      // Normal from the height differences across two cells, hence 2 * PAS for the vertical part.
      // It serves for the baked light; the mesh's own normals are computed later by
      // calculer_normales_lisses().
      const glm::vec3 nrm = glm::normalize(glm::vec3(-(h(ix + 1, iz) - h(ix - 1, iz)), 2.0f * static_cast<float>(PAS),
                                                     -(h(ix, iz + 1) - h(ix, iz - 1))));
      // Sunlight baked into the vertex colour, scaled so that flat ground gets exactly 1. Slopes
      // facing the sun go up to 1.12 and those turned away stop at 0.62.
      const float lum = std::clamp(0.5f + 0.5f * glm::dot(nrm, soleil) / soleil.y, 0.62f, 1.12f);
      const float v = static_cast<float>(0.5 + 0.5 * _bruit2.valeur(x, z));
      const float d = dist[indice(ix, iz)];
      Couleur c = herbe_a.melange(herbe_b, v);
      // Dry tint rising with altitude, from 14 m to a 60% share at 40 m. The worn tint below does
      // the reverse with distance: 50% up to 6 m from a flat zone, none from 26 m.
      c = c.melange(sec, static_cast<float>(lissage(14.0, 40.0, y) * 0.6));
      c = c.melange(use, static_cast<float>((1.0 - lissage(6.0, 26.0, d)) * 0.5));
      st.regler_couleur({c.r * lum, c.g * lum, c.b * lum, 1.0f});
      // Vertices are emitted row by row, in the same order as indice(). The triangles below and
      // the copy into blocks both rely on that order.
      st.sommet({x, y, z});
    }
  for (int iz = 0; iz + 1 < n; ++iz)
    for (int ix = 0; ix + 1 < n; ++ix) {
      const auto a = static_cast<std::uint32_t>(indice(ix, iz)), b = static_cast<std::uint32_t>(indice(ix + 1, iz));
      const auto c = static_cast<std::uint32_t>(indice(ix + 1, iz + 1)), d = static_cast<std::uint32_t>(indice(ix, iz + 1));
      // Vus d'en haut dans le sens des aiguilles : face vers +y.
      st.triangle(a, b, c);
      st.triangle(a, c, d);
    }
  st.calculer_normales_lisses();
  const moteur::MaillagePartage grille = st.finir();
  // La grille (normales lisses calculées d'un seul tenant, sans couture) est dessinée en carrés de
  // 20 × 20 cases : ceux que la caméra ne voit pas ne coûtent rien, ni dans la vue ni dans l'ombre.
  auto* racine = modeles_outils::pivot(*this, "Relief");
  // With 121 vertices and 6 blocks per side, cote is 20 cells. The last block runs to n - 1, so it
  // would absorb the remainder if the division were not exact.
  const int cote = (n - 1) / BLOCS_RELIEF;
  for (int bz = 0; bz < BLOCS_RELIEF; ++bz)
    for (int bx = 0; bx < BLOCS_RELIEF; ++bx) {
      auto bloc = std::make_shared<moteur::Maillage>();
      const int x0 = bx * cote, z0 = bz * cote, x1 = bx + 1 == BLOCS_RELIEF ? n - 1 : x0 + cote,
                z1 = bz + 1 == BLOCS_RELIEF ? n - 1 : z0 + cote;
      const int large = x1 - x0 + 1;
      // The upper bounds are inclusive: neighbouring blocks duplicate their common edge with the
      // same positions, normals and colours, so no gap or lighting seam appears. A block holds 21
      // × 21 vertices.
      for (int iz = z0; iz <= z1; ++iz)
        for (int ix = x0; ix <= x1; ++ix) {
          const auto k = static_cast<std::size_t>(indice(ix, iz));
          bloc->positions.push_back(grille->positions[k]);
          bloc->normales.push_back(grille->normales[k]);
          bloc->couleurs.push_back(grille->couleurs[k]);
        }
      for (int iz = 0; iz < z1 - z0; ++iz)
        for (int ix = 0; ix < x1 - x0; ++ix) {
          // Indices are local to the block, hence large instead of n, with the same winding as in
          // the full grid.
          const auto a = static_cast<std::uint32_t>(iz * large + ix);
          const auto d = static_cast<std::uint32_t>((iz + 1) * large + ix);
          bloc->indices.insert(bloc->indices.end(), {a, a + 1, d + 1, a, d + 1, d});
        }
      bloc->modifie();
      auto m = std::make_unique<moteur::InstanceMaillage>(bloc, materiau_mat(),
                                                          moteur::formater("Relief_%d_%d", bx, bz));
      // Les pentes du relief restent bien sous les 48° du soleil : il ne porte jamais d'ombre sur
      // lui-même, et ses pentes sont déjà éclairées dans ses couleurs. Son ombre coûterait toute la
      // carte d'ombre pour rien.
      m->projette_ombre = false;
      m->rang_opaque = 1;  // grand occultant : après ce qui est posé dessus
      racine->ajouter(std::move(m));
    }
  relief = racine;
}

// --- Routes ---

void CarteBase::_bande(moteur::ConstructeurMaillage& st, glm::dvec2 a, glm::dvec2 b, float w, float y,
                       const Couleur& c) {
  const glm::dvec2 ab = b - a;
  const double l = glm::length(ab);
  // Too short to have a usable direction; this also prevents dividing by a zero length.
  if (l < 0.1) return;
  const glm::dvec2 u = ab / l, nrm{-u.y, u.x};
  // The extra half-width at both ends makes consecutive strips overlap where the road bends. The
  // main verge, 13 m wide from z = 104 to 960, thus covers z from 97.5 to 966.5.
  const glm::dvec2 p0 = a - u * (w * 0.5), p1 = b + u * (w * 0.5);
  auto p = [&](glm::dvec2 q, double cote) {
    const glm::dvec2 r = q + nrm * (cote * w * 0.5);
    return glm::vec3(static_cast<float>(r.x), y, static_cast<float>(r.y));
  };
  G::_quad_oriente(st, p(p0, -1), p(p1, -1), p(p1, 1), p(p0, 1), {0, 1, 0}, c);
}

void CarteBase::_disque(moteur::ConstructeurMaillage& st, glm::vec2 centre, float rayon, float y, const Couleur& c,
                        int cotes) {
  const glm::vec3 o(centre.x, y, centre.y);
  for (int i = 0; i < cotes; ++i) {
    const double a0 = moteur::DEUX_PI * i / cotes, a1 = moteur::DEUX_PI * (i + 1) / cotes;
    const glm::vec3 p0 = o + glm::vec3(std::cos(a0) * rayon, 0, std::sin(a0) * rayon);
    const glm::vec3 p1 = o + glm::vec3(std::cos(a1) * rayon, 0, std::sin(a1) * rayon);
    G::_tri_oriente(st, o, p0, p1, {0, 1, 0}, c);
  }
}

void CarteBase::_routes() {
  std::map<std::string, const FicheChamp*> par_pos;
  for (const auto& f : Campagne::CHAMPS) par_pos[Campagne::_cle_pt(f.pos)] = &f;
  auto st = Modeles::_st();
  std::vector<std::pair<const FicheChamp*, std::pair<Point, Point>>> chemins;
  if (C)
    for (const auto& [a, b] : C->aretes_dehors) {
      // An edge whose second end is a field's position becomes that field's access road, built
      // below as a separate mesh so that it can be handled apart. The other edges are merged into
      // the single "Routes" mesh.
      auto it = par_pos.find(Campagne::_cle_pt(b));
      if (it != par_pos.end()) {
        chemins.push_back({it->second, {a, b}});
        continue;
      }
      // The verge goes 3 cm below the roadway: at equal heights the two overlapping surfaces would
      // flicker.
      _bande(st, a, b, 13.0f, 0.02f, COULEUR_BAS_COTE);
      _bande(st, a, b, 9.0f, 0.05f, COULEUR_ROUTE);
    }
  _bande(st, {0.0, 104.0}, {0.0, TAILLE / 2}, 13.0f, 0.02f, COULEUR_BAS_COTE);
  _bande(st, {0.0, 104.0}, {0.0, TAILLE / 2}, 10.0f, 0.05f, Couleur(0.3f, 0.3f, 0.29f));
  auto r = _mi_mat(st, "Routes");
  r->projette_ombre = false;
  routes = ajouter(std::move(r));

  for (const auto& [f, seg] : chemins) {
    auto sc = Modeles::_st();
    _bande(sc, seg.first, seg.second, 11.0f, 0.02f, COULEUR_BAS_COTE);
    _bande(sc, seg.first, seg.second, 7.0f, 0.05f, COULEUR_ROUTE.eclaircie(0.06f));
    auto m = _mi_mat(sc, "Chemin_" + f->id);
    m->projette_ombre = false;
    // operator[] creates the field's entry here if it does not exist yet, before _champs() runs.
    champs_vus[f->id].embranchement = ajouter(std::move(m));
  }
}

// --- Bois ---

namespace {

// Flancs seuls d'un tronc de cône vertical (de y0 à y1) : les fonds d'un arbre sont sous terre ou
// cachés dans sa couronne, et la caméra de la base regarde toujours d'en haut.
void flancs(moteur::ConstructeurMaillage& st, float y0, float y1, float r0, float r1, int cotes, const Couleur& c) {
  for (int i = 0; i < cotes; ++i) {
    const double a0 = moteur::DEUX_PI * i / cotes, a1 = moteur::DEUX_PI * (i + 1) / cotes;
    const glm::vec3 u0(static_cast<float>(std::cos(a0)), 0, static_cast<float>(std::sin(a0)));
    const glm::vec3 u1(static_cast<float>(std::cos(a1)), 0, static_cast<float>(std::sin(a1)));
    const glm::vec3 p0 = u0 * r0 + glm::vec3(0, y0, 0), p1 = u1 * r0 + glm::vec3(0, y0, 0);
    const glm::vec3 q0 = u0 * r1 + glm::vec3(0, y1, 0), q1 = u1 * r1 + glm::vec3(0, y1, 0);
    // With a zero top radius q0 and q1 coincide, so one triangle per side replaces a quad that
    // would have a degenerate half. u0 + u1 points outward from the middle of the side and orients
    // the face.
    if (r1 <= 0.0f)
      G::_tri_oriente(st, p0, p1, q0, u0 + u1, c);
    else
      G::_quad_oriente(st, p0, p1, q1, q0, u0 + u1, c);
  }
}

}  // namespace

moteur::MaillagePartage CarteBase::maillage_arbre() {
  auto st = Modeles::_st();
  // The three parts overlap in height: the trunk ends at 2.4 inside the crown that starts at 1.75,
  // and the upper cone starts at 6.2 inside the lower one. This hides the open ends left by
  // flancs().
  flancs(st, 0.0f, 2.4f, 0.35f, 0.35f, 5, Couleur(0.32f, 0.25f, 0.18f));
  flancs(st, 1.75f, 8.25f, 3.2f, 0.25f, 7, Couleur(0.22f, 0.32f, 0.18f));
  flancs(st, 6.2f, 10.2f, 2.2f, 0.15f, 7, Couleur(0.25f, 0.35f, 0.2f));
  return st.finir();
}

void CarteBase::_arbres() {
  // Fixed seed: the same map gives the same wood. Adding, removing or reordering a draw in the
  // loop shifts the trees that follow.
  moteur::Aleatoire alea(2611);
  std::vector<glm::mat4> places;
  // Rejected candidates use up a try, so the wood may stop short of ARBRES_MAX; the limit on tries
  // guarantees that the loop ends.
  for (int essai = 0; essai < ESSAIS_ARBRES && static_cast<int>(places.size()) < ARBRES_MAX; ++essai) {
    const double x = alea.reel(-900.0, 900.0);
    const double z = alea.reel(-900.0, 900.0);
    const int ix = std::clamp(static_cast<int>((x + TAILLE / 2) / PAS), 0, n - 1);
    const int iz = std::clamp(static_cast<int>((z + TAILLE / 2) / PAS), 0, n - 1);
    // Keeps trees off the base, roads and fields, using the distance at the grid vertex of the
    // candidate's cell rather than at its exact point.
    if (dist[indice(ix, iz)] < 30.0f) continue;
    const double w = _bruit2.valeur(0.6 * x, 0.6 * z);
    if (w < 0.05 && alea.reel() > 0.05) continue;  // à découvert : un candidat sur vingt
    const double s = alea.reel(1.0, 1.8);
    const double lacet = alea.reel() * moteur::DEUX_PI;
    const double k = alea.reel(0.85, 1.2);
    glm::mat4 m(1.0f);
    // Vertices are scaled first, then turned, then moved, the reverse of the calls. The foot is
    // sunk 0.2 m so that it does not hang above a slope. With s * k between 0.85 and 2.16, the
    // 10.2 m model stands about 8.7 to 22 m tall.
    m = glm::translate(m, glm::vec3(x, hauteur(x, z) - 0.2, z));
    m = glm::rotate(m, static_cast<float>(lacet), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(s, s * k, s));
    places.push_back(m);
  }
  auto multi = std::make_shared<moteur::MaillageMulti>(maillage_arbre(), places.size());
  for (std::size_t i = 0; i < places.size(); ++i) multi->regler_transformation(i, places[i]);
  // Carrés de 240 m : ceux hors du champ de la caméra ne coûtent rien.
  multi->regler_cote_groupes(240.0f);
  auto b = std::make_unique<moteur::InstanceMulti>(multi, materiau_mat(), "Bois");
  // Au loin, un seul cône sombre par arbre suffit (ombres comprises).
  auto loin = Modeles::_st();
  // Reaches the same 10.2 m top as the full tree, so the outline keeps its height at the switch.
  // The zero top radius takes the triangle branch of flancs(): five triangles per tree.
  flancs(loin, 1.6f, 10.2f, 3.0f, 0.0f, 5, Couleur(0.22f, 0.32f, 0.18f));
  b->maillage_loin = loin.finir();
  b->distance_loin = 380.0f;
  bois = ajouter(std::move(b));
}

}  // namespace jeu
