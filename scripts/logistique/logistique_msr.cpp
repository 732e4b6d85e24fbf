// Dessin des MSR (piste, jalons, portique d'entrée) et des repères des gisements ; repérage de la
// MSR ennemie, morceau par morceau, par les capteurs du joueur.
#include <algorithm>
#include <array>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {
using moteur::Couleur;
using St = moteur::ConstructeurMaillage;

const Couleur TERRE{0.47f, 0.42f, 0.33f};
const Couleur JAUNE{0.95f, 0.9f, 0.3f};
const Couleur PALE{0.86f, 0.86f, 0.82f};
const Couleur GRIS_FONCE{0.25f, 0.25f, 0.27f};
const glm::vec3 HAUT{0.0f, 1.0f, 0.0f};

// Horizontal distance: piece lengths and sensor ranges are both measured without height.
double sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Le côté gauche (sol) d'une direction au sol.
glm::vec3 cote(const glm::vec3& a, const glm::vec3& b) {
  glm::vec2 d(b.x - a.x, b.z - a.z);
  // Two points at the same spot have no direction, so (0, -1) stands in and avoids a division by
  // zero; the result is then (-1, 0, 0). A road heading along +x gives (0, 0, -1).
  const float l = glm::length(d);
  d = l > 1e-4f ? d / l : glm::vec2(0.0f, -1.0f);
  return {d.y, 0.0f, -d.x};
}

// Bloc orienté : centre du bas `c`, long de `lon` suivant `axe` (au sol, unitaire), large de `lar`, haut de `h`.
void bloc(St& st, const glm::vec3& c, const glm::vec3& axe, float lon, float lar, float h, const Couleur& col) {
  const glm::vec3 a = axe * (lon * 0.5f);
  // Swapping x and z with one sign changed gives the horizontal perpendicular. It has the length
  // of axe on the ground, so an axis that is not unit or not flat would distort the width.
  const glm::vec3 l = glm::vec3(-axe.z, 0.0f, axe.x) * (lar * 0.5f);
  const glm::vec3 y(0.0f, h, 0.0f);
  Geo::coins(st, {c - l + a, c + l + a, c + l - a, c - l - a, c - l + a + y, c + l + a + y, c + l - a + y, c - l - a + y},
             col);
}

// Une bande plate de a à b, décalée de `d` sur le côté, large de `lar`, à `h` au-dessus des points.
void bande(St& st, const glm::vec3& a, const glm::vec3& b, float d, float lar, float h, const Couleur& col) {
  const glm::vec3 s = cote(a, b);
  const glm::vec3 g = s * (d + lar * 0.5f), r = s * (d - lar * 0.5f), y(0.0f, h, 0.0f);
  Geo::_quad_oriente(st, a + r + y, b + r + y, b + g + y, a + g + y, HAUT, col);
}

// Piste d'un morceau : la bande de terre, les tirets du camp sur les bords, les jalons tous les 30 m.
void geo_piste(St& st, const std::vector<glm::vec3>& pts, const Couleur& marque) {
  // Both counters start from zero for each piece, so the dashes and the poles do not carry on from
  // the piece before.
  double s = 0.0, depuis_jalon = 0.0;
  bool gauche = true;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const glm::vec3 &a = pts[k - 1], &b = pts[k];
    bande(st, a, b, -4.5f, 9.0f, 0.35f, TERRE);
    // The segment's starting distance picks the 8 m band, and even bands are marked. With 4 m
    // steps, segments starting at 0 and 4 are marked, those at 8 and 12 are bare. The marks lie at
    // 0.40, above the earth at 0.35, so the two surfaces do not coincide.
    if (static_cast<long>(std::floor(s / 8.0)) % 2 == 0) {
      bande(st, a, b, 3.9f - 0.35f, 0.7f, 0.40f, marque);
      bande(st, a, b, -3.9f - 0.35f, 0.7f, 0.40f, marque);
    }
    const double l = sol(a, b);
    s += l;
    depuis_jalon += l;
    // The test is made at segment ends and the excess is dropped: with 4 m steps a pole comes
    // after 32 m, then at 64 m. Poles alternate sides, the first of each piece being on the left.
    if (depuis_jalon >= 30.0) {
      depuis_jalon = 0.0;
      const glm::vec3 p = b + cote(a, b) * (gauche ? 6.1f : -6.1f);
      gauche = !gauche;
      Geo::boite(st, p + glm::vec3(0.0f, 1.4f, 0.0f), {0.18f, 2.8f, 0.18f}, PALE);
      Geo::boite(st, p + glm::vec3(0.0f, 2.45f, 0.0f), {0.3f, 0.22f, 0.3f}, JAUNE);
      Geo::boite(st, p + glm::vec3(0.0f, 2.95f, 0.0f), {0.4f, 0.32f, 0.4f}, marque);
    }
  }
}

// Portique d'entrée, 14 m après l'entrée le long du premier tronçon.
void geo_portique(St& st, const glm::vec3& entree, const glm::vec3& suivant, const Couleur& marque) {
  glm::vec3 dir(suivant.x - entree.x, 0.0f, suivant.z - entree.z);
  const float l = glm::length(dir);
  dir = l > 1e-4f ? dir / l : glm::vec3(0.0f, 0.0f, -1.0f);
  // g keeps the height of the entrance, as dir is flat. The posts start 0.5 m lower, which keeps
  // their feet in the ground where it drops slightly, and they end 7 m above g.
  const glm::vec3 g = entree + dir * 14.0f;
  const glm::vec3 s = cote(entree, suivant);
  for (const float c : {-7.0f, 7.0f}) bloc(st, g + s * c - glm::vec3(0.0f, 0.5f, 0.0f), dir, 0.6f, 0.6f, 7.5f, GRIS_FONCE);
  bloc(st, g + glm::vec3(0.0f, 7.05f, 0.0f), s, 15.5f, 0.7f, 0.7f, marque);
  bloc(st, g + glm::vec3(0.0f, 6.1f, 0.0f) - dir * 0.4f, s, 5.0f, 0.1f, 0.9f, Couleur(0.95f, 0.95f, 0.95f));
}
}  // namespace

// Le matériau du décor, seulement quand le champ est dessiné : sans affichage, un matériau de plus
// ferait envoyer au sol, à chaque tour de la vision, des cercles et des marques que personne ne dessine.
void Logistique::_preparer_materiau() {
  Principal* p = jeu.get();
  Terrain* t = p ? p->terrain().get() : nullptr;
  // Both drawing methods call this, and the first successful call creates the one material they
  // share. Without terrain or its decor material, _mat_decor stays null and is passed on as such
  // to the meshes.
  if (_mat_decor || !t || !t->mat_decor) return;
  _mat_decor = t->_nouveau_materiau("decor");
  _mat_decor->eclairage_sommets = true;
  _mat_decor->regler("avec_marques", true);
}

// --- MSR ---

std::pair<int, int> Logistique::msr_reperee(int c) const {
  // Any other camp number gets {0, 0} before it can index the array of two. Otherwise the pair is
  // the number of spotted pieces, then the total; for the player's own road the two are equal.
  if (c != 0 && c != 1) return {0, 0};
  const auto& m = camp(c).morceaux;
  const int n = static_cast<int>(std::count_if(m.begin(), m.end(), [](const MorceauMsr& x) { return x.repere; }));
  return {n, static_cast<int>(m.size())};
}

void Logistique::_dessiner_msr(int c) {
  Principal* p = jeu.get();
  CampLogistique& cl = camp(c);
  cl.morceaux.clear();
  // Without a Principal, the road is treated as the player's own: spotted from the start and
  // visible.
  const bool joueur = !p || c == p->joueur();
  // Set before the early return, so this flag is right even when the road has fewer than two
  // points and no piece is built.
  cl.entree_reperee = joueur;
  if (cl.msr.size() < 2) return;
  Terrain* t = p ? p->terrain().get() : nullptr;
  // Un point tous les 4 m environ.
  std::vector<glm::vec3> pts;
  for (std::size_t k = 1; k < cl.msr.size(); ++k) {
    const glm::vec3 &a = cl.msr[k - 1], &b = cl.msr[k];
    // La MSR lissée a un point tous les 12 m le long de la courbe : la corde d'un tronçon en est à
    // peine plus courte, et doit encore donner ses trois pas de 4 m.
    const int n = std::max(1, static_cast<int>(glm::length(b - a) / 4.0 + 0.01));
    // The end of each segment is left out because the next one starts with it; only the very last
    // point has to be added after the loop. A chord of 11.97 m gives 2.9925 + 0.01, so three
    // steps.
    for (int i = 0; i < n; ++i) pts.push_back(glm::mix(a, b, float(i) / float(n)));
  }
  pts.push_back(cl.msr.back());
  if (t)
    for (glm::vec3& q : pts) q.y = t->hauteur(q.x, q.z);
  // La piste s'arrête au bord de la base.
  while (pts.size() > 2 && sol(pts.back(), cl.base_pos) <= 24.0) pts.pop_back();
  // Les morceaux.
  std::vector<std::vector<glm::vec3>> morceaux(1);
  double cumul = 0.0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    if (k > 0) cumul += sol(pts[k - 1], pts[k]);
    morceaux.back().push_back(pts[k]);
    // Le dépassement passe au morceau suivant : les morceaux font 70 m en moyenne, sans dérive.
    if (cumul >= LONGUEUR_MORCEAU && k + 1 < pts.size()) {
      // The cut point belongs to both pieces, so the track has no gap. With 4 m steps the first
      // cut falls at 72 m and carries 2 m over, and the next comes 68 m later. No cut is made on
      // the last point, which would leave a piece without length.
      morceaux.push_back({pts[k]});
      cumul -= LONGUEUR_MORCEAU;
    }
  }
  if (morceaux.back().size() < 2) morceaux.pop_back();
  // Maillages et points de repérage.
  _preparer_materiau();
  const Couleur marque = Modeles::couleurs(c).marque;
  for (std::size_t i = 0; i < morceaux.size(); ++i) {
    const std::vector<glm::vec3>& m = morceaux[i];
    MorceauMsr mo;
    mo.repere = joueur;
    // One point in four is kept for spotting, about every 16 m, plus the last one, so that the end
    // of the piece counts too. A last point entered twice changes nothing, since a single point in
    // range is enough.
    for (std::size_t k = 0; k < m.size(); k += 4) mo.points.push_back(m[k]);
    mo.points.push_back(m.back());
    // The entrance belongs to the first piece: _reperer_msr relies on this when it sets
    // entree_reperee for index 0.
    if (i == 0) mo.points.push_back(cl.entree);
    St st;
    geo_piste(st, m, marque);
    if (i == 0) geo_portique(st, cl.msr[0], cl.msr[1], marque);
    auto* mi = creer<moteur::InstanceMaillage>(st.finir(), _mat_decor,
                                              moteur::formater("MSR_%d_%d", c, static_cast<int>(i)));
    mi->projette_ombre = false;
    // Enemy pieces start hidden; _reperer_msr later shows them, one by one or all together when
    // the fog is off.
    mi->regler_visible(joueur);
    mo.mi = mi;
    cl.morceaux.push_back(std::move(mo));
  }
}

// --- Repères des gisements ---

void Logistique::_dessiner_gisements() {
  Principal* p = jeu.get();
  Terrain* t = p ? p->terrain().get() : nullptr;
  _preparer_materiau();
  // The props of all deposits go into this one builder and form a single mesh, so a deposit cannot
  // be hidden or removed on its own. An unknown genre simply adds nothing.
  St st;
  const auto au_sol = [t](glm::vec3 q) {
    if (t) q.y = t->hauteur(q.x, q.z);
    return q;
  };
  const Geo::Xf id;
  for (const Gisement& g : gisements) {
    const glm::vec3 o = g.pos;
    // Each prop is put on the ground at its own offset, not at the height of the deposit's centre,
    // so that it follows a slope. Without terrain it keeps the height of g.pos.
    auto a = [&](float dx, float dz) { return au_sol(o + glm::vec3(dx, 0.0f, dz)); };
    if (g.genre == "carburant") {
      for (int k = 0; k < 3; ++k) {
        // 2.094 rad is about 120 degrees, which spreads the three tanks evenly on a circle of 30
        // m.
        const float ang = 0.6f + 2.094f * static_cast<float>(k);
        const glm::vec3 c = a(30.0f * std::cos(ang), 30.0f * std::sin(ang));
        Geo::cylindre(st, c + glm::vec3(0.0f, 4.0f, 0.0f), 7.0f, 8.0f, 1, Couleur(0.8f, 0.8f, 0.78f), 16, id);
        Geo::cylindre(st, c + glm::vec3(0.0f, 8.1f, 0.0f), 7.2f, 0.4f, 1, Couleur(0.5f, 0.1f, 0.08f), 16, id);
      }
      for (float x = -12.0f; x <= 12.0f; x += 6.0f) Geo::boite(st, a(x, 0.0f) + glm::vec3(0.0f, 1.5f, 0.0f), {0.3f, 3.0f, 0.3f}, GRIS_FONCE);
      Geo::boite(st, a(0.0f, 0.0f) + glm::vec3(0.0f, 3.1f, 0.0f), {26.0f, 0.6f, 0.6f}, Couleur(0.6f, 0.6f, 0.58f));
    } else if (g.genre == "mine") {
      const glm::vec3 c = a(-8.0f, 0.0f);
      for (const float dx : {-2.5f, 2.5f}) Geo::boite(st, c + glm::vec3(dx, 6.5f, 0.0f), {0.6f, 13.0f, 0.6f}, Couleur(0.3f, 0.3f, 0.32f));
      Geo::boite(st, c + glm::vec3(0.0f, 12.6f, 0.0f), {5.6f, 0.6f, 0.6f}, Couleur(0.3f, 0.3f, 0.32f));
      Geo::cylindre(st, c + glm::vec3(0.0f, 13.5f, 0.0f), 2.2f, 0.3f, 2, Couleur(0.55f, 0.2f, 0.15f), 14, id);
      Geo::cylindre(st, a(14.0f, 10.0f) + glm::vec3(0.0f, 3.0f, 0.0f), 9.0f, 6.0f, 1, Couleur(0.2f, 0.19f, 0.18f), 9, id, 1.5f);
      const glm::vec3 h = a(10.0f, -14.0f);
      Geo::boite(st, h + glm::vec3(0.0f, 2.0f, 0.0f), {12.0f, 4.0f, 8.0f}, Couleur(0.55f, 0.5f, 0.42f));
      Geo::toit(st, h + glm::vec3(0.0f, 4.0f, 0.0f), {12.0f, 0.0f, 8.0f}, 2.0f, Couleur(0.35f, 0.3f, 0.28f));
    } else if (g.genre == "entrepot") {
      const glm::vec3 h = a(0.0f, -6.0f);
      Geo::boite(st, h + glm::vec3(0.0f, 3.5f, 0.0f), {24.0f, 7.0f, 14.0f}, Couleur(0.62f, 0.6f, 0.55f));
      Geo::toit(st, h + glm::vec3(0.0f, 7.0f, 0.0f), {24.0f, 0.0f, 14.0f}, 3.0f, Couleur(0.4f, 0.38f, 0.36f));
      Geo::boite(st, h + glm::vec3(0.0f, 2.2f, 7.05f), {6.0f, 4.4f, 0.2f}, Couleur(0.3f, 0.28f, 0.26f));
      const Couleur cont[3] = {{0.55f, 0.27f, 0.15f}, {0.2f, 0.32f, 0.55f}, {0.45f, 0.45f, 0.3f}};
      for (int k = 0; k < 3; ++k)
        Geo::boite(st, a(-9.0f + 9.0f * static_cast<float>(k), 14.0f) + glm::vec3(0.0f, 1.3f, 0.0f), {6.0f, 2.6f, 2.5f}, cont[k]);
    } else if (g.genre == "carriere") {
      for (int k = 0; k < 4; ++k) {
        // The angles are -0.9, -0.3, 0.3 and 0.9 rad, an arc symmetrical about the -z side. The
        // first heap is at about x = -25, z = -20.
        const float ang = -0.9f + 0.6f * static_cast<float>(k);
        Geo::cylindre(st, a(32.0f * std::sin(ang), -32.0f * std::cos(ang)) + glm::vec3(0.0f, 2.0f, 0.0f), 5.0f, 4.0f, 1,
                      Couleur(0.6f, 0.58f, 0.54f), 8, id, 1.0f);
      }
      const glm::vec3 c = a(0.0f, 6.0f);
      Geo::boite(st, c + glm::vec3(0.0f, 2.5f, 0.0f), {6.0f, 5.0f, 5.0f}, Couleur(0.78f, 0.6f, 0.25f));
      const float ca = std::cos(0.35f), sa = std::sin(0.35f);
      // Tilt of 0.35 rad about the x axis, then a shift. The 14 m strip is built around the origin
      // so that it turns about its middle: its +z end drops by about 2.4 m, into the block at c,
      // and the other end rises as much.
      const Geo::Xf penche(glm::mat3(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, ca, sa), glm::vec3(0.0f, -sa, ca)),
                           c + glm::vec3(0.0f, 4.0f, -8.0f));
      Geo::boite(st, glm::vec3(0.0f), {1.6f, 0.4f, 14.0f}, Couleur(0.3f, 0.3f, 0.3f), 0.0f, 0.0f, 0.0f, Geo::SANS_COULEUR, penche);
    } else if (g.genre == "terres_rares") {
      const Couleur tas[3] = {{0.55f, 0.35f, 0.6f}, {0.3f, 0.5f, 0.45f}, {0.65f, 0.45f, 0.25f}};
      for (int k = 0; k < 3; ++k)
        Geo::cylindre(st, a(-14.0f + 14.0f * static_cast<float>(k), 12.0f) + glm::vec3(0.0f, 1.5f, 0.0f), 4.0f, 3.0f, 1,
                      tas[k], 8, id, 0.8f);
      const glm::vec3 h = a(0.0f, -10.0f);
      Geo::boite(st, h + glm::vec3(0.0f, 2.5f, 0.0f), {14.0f, 5.0f, 9.0f}, Couleur(0.58f, 0.58f, 0.6f));
      Geo::toit(st, h + glm::vec3(0.0f, 5.0f, 0.0f), {14.0f, 0.0f, 9.0f}, 2.0f, Couleur(0.36f, 0.36f, 0.4f));
      Geo::boite(st, h + glm::vec3(0.0f, 3.8f, 4.6f), {5.0f, 1.4f, 0.15f}, Couleur(0.55f, 0.2f, 0.7f));
      for (int k = 0; k < 8; ++k) {
        // 0.785 rad is about 45 degrees: eight stakes close the circle at 38 m.
        const float ang = 0.785f * static_cast<float>(k);
        const glm::vec3 q = a(38.0f * std::cos(ang), 38.0f * std::sin(ang));
        Geo::boite(st, q + glm::vec3(0.0f, 1.2f, 0.0f), {0.2f, 2.4f, 0.2f}, JAUNE);
        Geo::boite(st, q + glm::vec3(0.0f, 2.5f, 0.0f), {0.35f, 0.25f, 0.35f}, Couleur(0.55f, 0.2f, 0.7f));
      }
    }
  }
  auto* mi = creer<moteur::InstanceMaillage>(st.finir(), _mat_decor, "Gisements");
  mi->projette_ombre = false;
}

// --- Repérage de la MSR ennemie (toutes les 0,5 s) ---

void Logistique::_reperer_msr() {
  Principal* p = jeu.get();
  if (!p || !p->vision()) return;
  // The fog only governs display. With it off every enemy piece is shown, but repere still waits
  // for a sensor, so msr_reperee does not jump to the total.
  const bool brouillard = p->vision()->actif;
  // Les capteurs du joueur, une fois par tour.
  std::vector<std::pair<glm::vec3, double>> capteurs;
  for (const Unite* u : p->liste_unites())
    if (u->vivant && u->camp == p->joueur() && u->capteur_actif) capteurs.emplace_back(u->position(), u->donnees->vision);
  for (int c = 0; c < 2; ++c) {
    if (c == p->joueur()) continue;
    CampLogistique& cl = camp(c);
    for (std::size_t i = 0; i < cl.morceaux.size(); ++i) {
      MorceauMsr& mo = cl.morceaux[i];
      // Visibility is set again at each turn, before the early exit, so that a change of the fog
      // setting takes effect on pieces not yet spotted.
      if (moteur::Noeud3D* mi = mo.mi.get()) mi->regler_visible(mo.repere || !brouillard);
      if (mo.repere) continue;
      // One point within range of one sensor is enough, the limit included. Only horizontal
      // distance counts here; relief in between is not tested.
      const bool vu = std::any_of(capteurs.begin(), capteurs.end(), [&](const auto& s) {
        return std::any_of(mo.points.begin(), mo.points.end(), [&](const glm::vec3& q) { return sol(s.first, q) <= s.second; });
      });
      if (!vu) continue;
      // Nothing in this method clears the mark: a spotted piece stays visible after the sensor has
      // left or been destroyed.
      mo.repere = true;
      if (moteur::Noeud3D* mi = mo.mi.get()) mi->regler_visible(true);
      if (i == 0) cl.entree_reperee = true;
      // One message per enemy camp, whichever piece is seen first. _dessiner_msr does not reset
      // this flag, so redrawing the road does not repeat the message.
      if (!cl.msr_annoncee) {
        cl.msr_annoncee = true;
        _annoncer_camp(p->joueur(), Annonce::msr_ennemie_guettable);
      }
    }
  }
}

}  // namespace jeu
