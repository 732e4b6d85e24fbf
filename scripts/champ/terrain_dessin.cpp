#include "scripts/champ/terrain_dessin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/maths/transformation.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/scene.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/commun/identite.h"
#include "scripts/modeles/geo.h"

namespace jeu {

using moteur::Couleur;
using moteur::InstanceMaillage;
using moteur::MaillagePartage;

namespace {

constexpr int NB_VISION = 32;
constexpr int NB_MARQUES = 40;
// Côté (m, petite carte) des groupes d'arbres et distance au-delà de laquelle ils sont simplifiés.
constexpr double GROUPE_ARBRES = 100.0;
constexpr double DETAIL_ARBRES = 220.0;
// Sur la grande carte, distance (m, petite carte) au-delà de laquelle un groupe d'arbres n'est plus
// dessiné : un arbre y fait moins d'un pixel et le sol des bois, plus sombre, porte seul la forêt.
// C'est aussi le seuil du niveau le plus grossier du sol. La vue d'ensemble dessinait sinon 250 000
// triangles d'arbres plus petits qu'un pixel, les deux tiers de son image.
constexpr double FIN_ARBRES_GRANDE = 700.0;
// Distance (m, petite carte) au-delà de laquelle le sol de la grande carte prend son niveau le plus grossier.
constexpr double SEUIL_PAS_8 = 1050.0;
// Niveau grossier de la bordure : mailles de 5 pas (500 m sur la grande carte, 100 m sur la petite), au-delà
// de cette distance (m, petite carte) entre l'oeil et le centre d'une tuile.
constexpr int PAS_BORDURE_LOIN = 5;
constexpr double DETAIL_BORDURE = 900.0;
// Sur la petite carte, distance (m) au-delà de laquelle un buisson des haies n'est plus dessiné : il fait
// moins d'un pixel de haut dans la vue de commandement (1,7 m sous un champ de 50° sur 720 lignes), et la vue
// rasante du drone, qui porte jusqu'au bout de la carte, en dessinait sinon chaque buisson. Les talus
// s'effacent avec eux : moins d'un pixel et demi de haut, leur trace reste peinte sur le sol.
constexpr double FIN_HAIES_PETITE = 1300.0;
// Carrés par côté de la carte dans lesquels les talus sont rangés (plus petits sur la petite carte : un
// carré qui s'efface au loin emporte moins de talus à la fois).
constexpr int TUILES_TALUS_GRANDE = 6;
constexpr int TUILES_TALUS_PETITE = 12;

// Triangle (a, b, c) enroulé pour que sa face avant regarde vers `vers`.
void triangle_vers(moteur::Maillage& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& vers) {
  const glm::vec3& pa = m.positions[a];
  const glm::vec3 face = glm::cross(m.positions[c] - pa, m.positions[b] - pa);
  if (glm::dot(face, vers) >= 0.0f) m.indices.insert(m.indices.end(), {a, b, c});
  else m.indices.insert(m.indices.end(), {a, c, b});
}

// Jupes d'une grille de ci × cj sommets rangés par lignes : chaque bord descend de `prof` sous le maillage
// et bouche la fente avec un voisin plus grossier. Les sommets du bas gardent la normale de celui du haut
// (`normales_copiees`) ou regardent vers le haut. Un sommet du bas par sommet du bord, commun aux deux
// tronçons qui s'y touchent : le rendu logiciel calcule chaque sommet une fois, et les jupes d'un morceau
// lointain en doublaient sinon presque le nombre pour des triangles qui ne se voient pas.
void jupes_grille(moteur::Maillage& m, int ci, int cj, float prof, bool normales_copiees) {
  auto jupe = [&](int a0, int b0, int da, int db, int nombre, glm::vec3 dehors) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    auto haut = [&](int k) { return static_cast<std::uint32_t>((b0 + db * k) * ci + (a0 + da * k)); };
    for (int k = 0; k < nombre; ++k) {
      const std::uint32_t v = haut(k);
      const glm::vec3 bas = m.positions[v] - glm::vec3(0.0f, prof, 0.0f);
      const glm::vec3 nv = normales_copiees ? m.normales[v] : glm::vec3(0.0f, 1.0f, 0.0f);
      m.positions.push_back(bas);
      m.normales.push_back(nv);
    }
    for (int k = 0; k < nombre - 1; ++k) {
      const std::uint32_t h0 = haut(k), h1 = haut(k + 1), b = base + static_cast<std::uint32_t>(k);
      // Une seule face : le matériau du sol se dessine des deux côtés, car la fente se voit des deux côtés
      // du bord selon le morceau le plus haut.
      triangle_vers(m, h0, h1, b, dehors);
      triangle_vers(m, h1, b + 1, b, dehors);
    }
  };
  jupe(0, 0, 1, 0, ci, {0, 0, -1});
  jupe(0, cj - 1, 1, 0, ci, {0, 0, 1});
  jupe(0, 0, 0, 1, cj, {-1, 0, 0});
  jupe(ci - 1, 0, 0, 1, cj, {1, 0, 0});
}

// Fusionne les sommets identiques (position, normale, couleur) d'un maillage en triangles séparés.
MaillagePartage partager_sommets(const MaillagePartage& brut) {
  auto m = std::make_shared<moteur::Maillage>();
  using Cle = std::tuple<float, float, float, float, float, float, float, float, float, float>;
  std::map<Cle, std::uint32_t> vus;
  m->indices.reserve(brut->positions.size());
  for (std::size_t i = 0; i < brut->positions.size(); ++i) {
    const glm::vec3& p = brut->positions[i];
    const glm::vec3& n = brut->normales[i];
    const glm::vec4& c = brut->couleurs[i];
    const Cle k{p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a};
    auto [it, neuf] = vus.emplace(k, static_cast<std::uint32_t>(m->positions.size()));
    if (neuf) {
      m->positions.push_back(p);
      m->normales.push_back(n);
      m->couleurs.push_back(c);
    }
    m->indices.push_back(it->second);
  }
  m->modifie();
  return m;
}

// Arbres et buissons : groupés par carrés (éliminés hors du champ un à un), version simplifiée au loin,
// et plus rien au-delà de `fin` (m) si elle n'est pas nulle.
void groupes_et_detail(moteur::InstanceMulti& inst, MaillagePartage loin, double E, float fin) {
  inst.multi->regler_cote_groupes(static_cast<float>(GROUPE_ARBRES * E));
  inst.maillage_loin = std::move(loin);
  inst.distance_loin = static_cast<float>(DETAIL_ARBRES * E);
  inst.distance_max = fin;
}

// Distance (m) où s'effacent les haies et les talus : celle des arbres sur la grande carte.
float fin_haies(bool grand, double E) { return static_cast<float>((grand ? FIN_ARBRES_GRANDE : FIN_HAIES_PETITE) * E); }

// Repère local au sol : x le long de l'angle (cos, sin), y vers le haut.
moteur::Transformation repere(glm::vec3 origine, glm::vec2 axe_x) {
  const glm::vec3 x(axe_x.x, 0.0f, axe_x.y), y(0.0f, 1.0f, 0.0f);
  const glm::vec3 z = glm::cross(x, y);
  return moteur::Transformation(glm::mat3(x, y, z), origine);
}

}  // namespace

// ---------------------------------------------------------------- sol morcelé

void SolMorcele::choisir_niveaux(const glm::vec3& oeil, float echelle_detail) {
  for (Morceau& m : morceaux) {
    const float d = std::max(0.0f, glm::distance(oeil, m.centre) - m.rayon) * echelle_detail;
    int n = 0;
    while (n < NIVEAUX - 1 && d > seuils[n]) ++n;
    m.niveau = n;
  }
  for (Groupe& g : groupes)
    g.actif = std::all_of(g.membres.begin(), g.membres.end(), [&](int i) { return morceaux[i].niveau == NIVEAUX - 1; });
  for (Morceau& m : morceaux) {
    const bool par_groupe = m.groupe >= 0 && groupes[m.groupe].actif;
    for (int k = 0; k < NIVEAUX; ++k)
      if (m.niveaux[k]) m.niveaux[k]->regler_visible(k == m.niveau && !par_groupe);
  }
  for (Groupe& g : groupes)
    if (g.dessin) g.dessin->regler_visible(g.actif);
}

void SolMorcele::traiter(double) {
  if (!arbre()) return;
  if (const moteur::Camera3D* c = moteur::Camera3D::courante_de(*arbre())) choisir_niveaux(c->position_globale(), c->echelle_detail);
}

// ---------------------------------------------------------------- dessin

void brancher_dessin(Terrain& t) {
  t.etape_dessin = [](Terrain& terrain) {
    terrain._construire_sol();
    terrain._construire_bordure();
    terrain._construire_eau();
    terrain._construire_decor();
    terrain._construire_arbres();
    terrain._construire_talus();
  };
  // Une fois tout construit, chaque matériau (vents compris) reçoit de nouveau la demi-carte.
  t.etape_materiaux = [](Terrain& terrain) {
    for (auto& m : terrain.materiaux) m->regler("demi_carte", static_cast<float>(terrain.DEMI));
  };
}

MateriauSurface Terrain::_nouveau_materiau(const std::string& programme) {
  auto m = std::make_shared<moteur::MateriauProgramme>(programme);
  m->couleur_sommets = true;
  m->regler("demi_carte", static_cast<float>(Terrain::DEMI));
  // Brouillard, cercles de vision, marques et cellules vues : neutres tant que personne ne les règle.
  m->regler("brouillard_actif", false);
  m->regler("relief_actif", false);
  m->regler("vision", std::vector<glm::vec4>(NB_VISION, glm::vec4(0.0f)));
  m->regler("nb_vision", 0);
  m->regler("vision_air", std::vector<glm::vec4>(NB_VISION, glm::vec4(0.0f)));
  m->regler("nb_vision_air", 0);
  m->regler("marques", std::vector<glm::vec4>(NB_MARQUES, glm::vec4(0.0f)));
  m->regler("marques_couleur", std::vector<glm::vec4>(NB_MARQUES, glm::vec4(0.0f)));
  m->regler("nb_marques", 0);
  auto aucune = std::make_shared<moteur::Image>(1, 1, 4);  // index des marques : aucune
  aucune->filtre = false;
  m->regler("index_marques", aucune);
  m->regler("rythme_marques", glm::vec3(1.0f, 0.0f, 1.0f));
  auto vu = std::make_shared<moteur::Image>(1, 1, 1);
  vu->pixels()[0] = 255;
  m->regler("vue_relief", vu);
  m->regler("vue_lisse", vu);
  materiaux.push_back(m);
  return m;
}

moteur::ImagePartagee Terrain::_texture_detail() const {
  constexpr int N = 512;
  auto img = std::make_shared<moteur::Image>(N, N, 4);
  const double pas = Terrain::TAILLE / N;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = -Terrain::DEMI + (i + 0.5) * pas, z = -Terrain::DEMI + (j + 0.5) * pas;
      const std::uint8_t f = drapeaux(x, z);
      if (!(f & (Terrain::F_SENTIER | Terrain::F_TALUS | Terrain::F_GUE))) continue;
      const glm::vec2 p(static_cast<float>(x), static_cast<float>(z));
      double r = 0.0, g = 0.0, b = 0.0;
      if (f & Terrain::F_SENTIER)
        for (const auto& s : sentiers)
          r = std::max(r, 1.0 - Terrain::lissage(1.0, 2.6, Terrain::dist_polyligne(p, s)));
      if (f & Terrain::F_TALUS && !talus_pres.empty()) {
        const int t = talus_pres[_idx(x, z)];
        if (t >= 0 && t < static_cast<int>(talus.size()))
          g = 1.0 - Terrain::lissage(2.6, 4.4, Terrain::dist_segment(p, talus[t].a, talus[t].b));
      }
      if (f & Terrain::F_GUE) b = 1.0;
      std::uint8_t* px = img->pixel(i, j);
      px[0] = static_cast<std::uint8_t>(std::lround(r * 255.0));
      px[1] = static_cast<std::uint8_t>(std::lround(g * 255.0));
      px[2] = static_cast<std::uint8_t>(std::lround(b * 255.0));
      px[3] = 255;
    }
  img->modifiee();
  return img;
}

namespace {
// Bruit de valeur du programme du sol (même hachage, en flottants comme lui).
float hache(float x, float y) {
  const float v = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
  return v - std::floor(v);
}
// Avec une période (en mailles), les coins se répètent et le bruit se raccorde d'un bord à l'autre.
float bruit_valeur(float x, float y, int periode = 0) {
  const float ix = std::floor(x), iy = std::floor(y), fx = x - ix, fy = y - iy;
  const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
  auto coin = [periode](float a, float b) {
    if (periode <= 0) return hache(a, b);
    auto replie = [periode](float v) { return static_cast<float>(((static_cast<int>(v) % periode) + periode) % periode); };
    return hache(replie(a), replie(b));
  };
  const float a = coin(ix, iy), b = coin(ix + 1, iy), c = coin(ix, iy + 1), d = coin(ix + 1, iy + 1);
  return glm::mix(glm::mix(a, b, ux), glm::mix(c, d, ux), uy);
}
float fbm(float x, float y) {
  return 0.5f * bruit_valeur(x, y) + 0.3f * bruit_valeur(x * 2.1f, y * 2.1f) + 0.2f * bruit_valeur(x * 4.3f, y * 4.3f);
}
float lisse(float a, float b, float x) { return static_cast<float>(Terrain::lissage(a, b, x)); }

// Hachage de chaque parcelle (r : culture, g : haie), case (i, j) pour la parcelle (i − 32, j − 32) :
// le programme du sol le lit au lieu de deux sinus par pixel, et le tirage ne dépend plus de la précision
// du sinus du pilote.
constexpr int N_PARCELLES = 64;
moteur::ImagePartagee texture_parcelles() {
  auto img = std::make_shared<moteur::Image>(N_PARCELLES, N_PARCELLES, 4);
  img->filtre = false;
  for (int j = 0; j < N_PARCELLES; ++j)
    for (int i = 0; i < N_PARCELLES; ++i) {
      const float x = static_cast<float>(i - N_PARCELLES / 2), y = static_cast<float>(j - N_PARCELLES / 2);
      std::uint8_t* px = img->pixel(i, j);
      px[0] = static_cast<std::uint8_t>(std::lround(hache(x, y) * 255.0f));
      px[1] = static_cast<std::uint8_t>(std::lround(hache(x + 7.0f, y + 7.0f) * 255.0f));
      px[2] = 0;
      px[3] = 255;
    }
  img->modifiee();
  return img;
}

// Fond du sol précalculé (le programme du sol le lit au lieu de le recalculer à chaque pixel) :
// r sol des bois, g bruit lent de l'herbe, b rives, a éloignement de la rivière (champs permis).
moteur::ImagePartagee texture_fond(const Terrain& terrain) {
  constexpr int N = 512;
  auto img = std::make_shared<moteur::Image>(N, N, 4);
  img->filtre = true;
  const float E = static_cast<float>(terrain.E);
  const double pas = terrain.TAILLE / N;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = -terrain.DEMI + (i + 0.5) * pas, z = -terrain.DEMI + (j + 0.5) * pas;
      const float fx = static_cast<float>(x), fz = static_cast<float>(z);
      float foret = 0.0f;
      for (const glm::vec3& b : terrain.bois) {
        const float d = glm::distance(glm::vec2(fx, fz), glm::vec2(b.x, b.y)) / std::max(b.z, 1.0f);
        foret = std::max(foret, 1.0f - lisse(0.8f, 1.05f, d));
      }
      const float herbe = fbm(fx / (38.0f * E), fz / (38.0f * E));
      const float d_riv = static_cast<float>(terrain.dist_riviere(x, z));
      const float rive = 1.0f - lisse(10.0f * E, 22.0f * E, d_riv);
      const float loin = lisse(30.0f * E, 60.0f * E, d_riv);
      std::uint8_t* px = img->pixel(i, j);
      for (int c = 0; c < 4; ++c) {
        const float v[4] = {foret, herbe, rive, loin};
        px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v[c], 0.0f, 1.0f) * 255.0f));
      }
    }
  img->modifiee();
  return img;
}

moteur::ImagePartagee texture_grain() {
  // Bruit fin de l'herbe et des champs, qui se répète : 256² texels pour 64 mailles de bruit
  // (une maille = 6 m au sol), trois octaves périodiques.
  constexpr int N = 256, P = 64;
  auto img = std::make_shared<moteur::Image>(N, N, 1);
  img->filtre = true;
  img->repetee = true;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const float x = static_cast<float>(i) * P / N, y = static_cast<float>(j) * P / N;
      const float v = 0.5f * bruit_valeur(x, y, P) + 0.3f * bruit_valeur(2 * x, 2 * y, 2 * P) +
                      0.2f * bruit_valeur(4 * x, 4 * y, 4 * P);
      img->pixel(i, j)[0] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
  img->modifiee();
  return img;
}
}  // namespace

void Terrain::_construire_sol() {
  const int R = Terrain::RES, n = R + 1;
  const float P = static_cast<float>(Terrain::PAS), D = static_cast<float>(Terrain::DEMI);
  const auto& h = hauteurs;
  sol = std::make_shared<moteur::Maillage>();
  sol->positions.resize(static_cast<std::size_t>(n) * n);
  sol->normales.resize(sol->positions.size());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * n + i;
      const float hc = h[k];
      const float hg = i > 0 ? h[k - 1] : hc, hd = i < R ? h[k + 1] : hc;
      const float hb = j > 0 ? h[k - n] : hc, hh = j < R ? h[k + n] : hc;
      sol->positions[k] = {-D + i * P, hc, -D + j * P};
      sol->normales[k] = glm::normalize(glm::vec3(hg - hd, 2.0f * P, hb - hh));
    }
  sol->indices.reserve(static_cast<std::size_t>(R) * R * 6);
  for (int j = 0; j < R; ++j)
    for (int i = 0; i < R; ++i) {
      const std::uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
      sol->indices.insert(sol->indices.end(), {a, b, c, b, d, c});
    }
  sol->modifie();

  mat_terrain = _nouveau_materiau("terrain");
  mat_terrain->eclairage_sommets = true;  // sol mat, normales lisses de la grille
  // Sans élimination des faces arrière : les jupes des morceaux bouchent les fentes vues des deux côtés
  // (le dessous du sol ne se voit jamais, la caméra reste au-dessus).
  mat_terrain->double_face = true;
  std::vector<glm::vec4> par_bois;
  for (const glm::vec3& w : bois) par_bois.emplace_back(w.x, w.y, w.z, 0.0f);
  mat_terrain->regler("bois", par_bois);
  mat_terrain->regler("nb_bois", static_cast<int>(par_bois.size()));
  mat_terrain->regler("village", glm::vec3(village_centre.x, village_centre.y,
                                           static_cast<float>(Terrain::VILLAGE_RAYON)));
  mat_terrain->regler("detail", _texture_detail());
  mat_terrain->regler("fond", texture_fond(*this));
  mat_terrain->regler("grain", texture_grain());
  mat_terrain->regler("parcelle", grand ? glm::vec2(350.0f, 225.0f) : glm::vec2(140.0f, 90.0f));
  mat_terrain->regler("hache_parcelles", texture_parcelles());
  mat_terrain->regler("style_sol", Identite::terrain_realiste() ? 1 : 0);
  mat_terrain->regler("calque", std::make_shared<moteur::Image>(1, 1, 4));
  mat_terrain->regler("calque_actif", false);

  // Le dessin découpe la même grille en morceaux, chacun en quatre niveaux de détail bordés d'une
  // petite jupe verticale qui cache les fentes entre niveaux voisins.
  auto* noeud = creer<SolMorcele>("Sol");
  // Sur la grande carte, au-delà de 7 km, le pas de 160 m : un carré y fait encore une dizaine de pixels ;
  // les 90 triangles du pas de 80 m (jupes comprises), plus petits, faisaient peindre chaque pixel plusieurs
  // fois au rendu logiciel. La petite carte, à la même échelle, au-delà de 1 050 m (600 m dans la vue rasante
  // du drone, qui porte jusqu'au bout de la carte) : des carrés de 40 m.
  noeud->seuils = {static_cast<float>(300.0 * Terrain::E), static_cast<float>(700.0 * Terrain::E),
                   static_cast<float>(SEUIL_PAS_8 * Terrain::E)};
  const int C = SolMorcele::COTE, nm = (R + C - 1) / C;
  // Points d'un côté de morceau à un pas donné : le dernier tombe toujours sur le bord du morceau, pour
  // que deux voisins de niveaux différents partagent leurs coins (et la jupe ne bouche qu'une fente fine).
  auto points_cote = [](int cellules, int pas) {
    std::vector<int> v;
    for (int a = 0; a < cellules; a += pas) v.push_back(a);
    v.push_back(cellules);
    return v;
  };
  for (int mj = 0; mj < nm; ++mj)
    for (int mi = 0; mi < nm; ++mi) {
      SolMorcele::Morceau mo;
      moteur::Bornes bornes;
      for (int niv = 0; niv < SolMorcele::NIVEAUX; ++niv) {
        const int s = 1 << niv;
        const std::vector<int> xs = points_cote(std::min(C, R - mi * C), s), zs = points_cote(std::min(C, R - mj * C), s);
        const int cx = static_cast<int>(xs.size()), cz = static_cast<int>(zs.size());
        auto m = std::make_shared<moteur::Maillage>();
        for (int b = 0; b < cz; ++b)
          for (int a = 0; a < cx; ++a) {
            const int gi = mi * C + xs[a], gj = mj * C + zs[b];
            const std::size_t k = static_cast<std::size_t>(gj) * n + gi;
            glm::vec3 p = sol->positions[k];
            // Aux niveaux grossiers, un sommet voisin du lit prend le point le plus bas de son
            // entourage : sinon un sommet sur deux ou sur quatre enjambe le lit, le sol recouvre l'eau
            // par endroits et les rives font des marches au loin. L'eau se découpe ensuite sur la rive
            // exacte (programme de l'eau).
            if (s > 1) {
              float bas = p.y;
              // Jusqu'à un pas grossier et un pas fin : tout triangle grossier qui couvre un point du lit
              // a ainsi ses trois sommets abaissés.
              for (int dj = -(s + 1); dj <= s + 1; ++dj)
                for (int di = -(s + 1); di <= s + 1; ++di) {
                  const int qi = std::clamp(gi + di, 0, R), qj = std::clamp(gj + dj, 0, R);
                  bas = std::min(bas, h[static_cast<std::size_t>(qj) * n + qi]);
                }
              if (bas < static_cast<float>(Terrain::NIVEAU_EAU)) p.y = bas;
            }
            m->positions.push_back(p);
            m->normales.push_back(sol->normales[k]);
          }
        for (int b = 0; b < cz - 1; ++b)
          for (int a = 0; a < cx - 1; ++a) {
            const std::uint32_t va = b * cx + a, vb = va + 1, vc = va + cx, vd = vc + 1;
            m->indices.insert(m->indices.end(), {va, vb, vc, vb, vd, vc});
          }
        // Jupe : chaque bord descend sous le sol et bouche la fente avec un morceau voisin plus grossier.
        const float prof = static_cast<float>(1.0 + 0.6 * s * Terrain::PAS * Terrain::H);
        jupes_grille(*m, cx, cz, prof, true);
        m->modifie();
        bornes.etendre(m->bornes());
        auto* inst = noeud->creer<InstanceMaillage>(m, mat_terrain, "Morceau");
        // Le soleil est haut (40°) et les pentes du relief plus douces : le sol ne porte presque jamais
        // d'ombre sur lui-même, ses pentes s'assombrissent déjà par leur éclairage. Il reçoit l'ombre
        // des arbres, maisons et unités sans remplir la carte d'ombre de toute la carte.
        inst->projette_ombre = false;
        inst->rang_opaque = 1;  // après ce qui est posé dessus, avant l'eau qu'il recouvre
        inst->regler_visible(false);
        mo.niveaux[niv] = inst;
      }
      mo.centre = bornes.centre();
      mo.rayon = glm::length(bornes.taille()) * 0.5f;
      noeud->morceaux.push_back(mo);
    }
  // Les groupes du niveau le plus grossier : les maillages de leurs morceaux mis bout à bout.
  const int G = SolMorcele::GROUPE, ng = (nm + G - 1) / G;
  for (int gj = 0; gj < ng; ++gj)
    for (int gi = 0; gi < ng; ++gi) {
      SolMorcele::Groupe g;
      auto m = std::make_shared<moteur::Maillage>();
      for (int mj = gj * G; mj < std::min(nm, (gj + 1) * G); ++mj)
        for (int mi = gi * G; mi < std::min(nm, (gi + 1) * G); ++mi) {
          const int k = mj * nm + mi;
          noeud->morceaux[k].groupe = static_cast<int>(noeud->groupes.size());
          g.membres.push_back(k);
          const moteur::Maillage& q = *noeud->morceaux[k].niveaux[SolMorcele::NIVEAUX - 1]->maillage;
          const auto base = static_cast<std::uint32_t>(m->positions.size());
          m->positions.insert(m->positions.end(), q.positions.begin(), q.positions.end());
          m->normales.insert(m->normales.end(), q.normales.begin(), q.normales.end());
          for (std::uint32_t i : q.indices) m->indices.push_back(base + i);
        }
      m->modifie();
      const moteur::Bornes b = m->bornes();
      g.centre = b.centre();
      g.rayon = glm::length(b.taille()) * 0.5f;
      auto* inst = noeud->creer<InstanceMaillage>(m, mat_terrain, "Groupe");
      inst->projette_ombre = false;
      inst->rang_opaque = 1;
      inst->regler_visible(false);
      g.dessin = inst;
      noeud->groupes.push_back(std::move(g));
    }
  noeud->choisir_niveaux(glm::vec3(0.0f, 1e9f, 0.0f));
}

void Terrain::_construire_bordure() {
  const double p = grand ? 100.0 : 20.0;
  const double lim = grand ? 2.0 * Terrain::DEMI : 1500.0;
  const int n = static_cast<int>(2.0 * lim / p);
  const double interieur = Terrain::DEMI - 10.0;
  auto x_de = [&](int i) { return -lim + i * p; };
  auto dedans = [&](double v) { return std::abs(v) < interieur - p; };
  // Hauteurs des points utiles (le relief brut continue au-delà de la carte).
  std::vector<float> h(static_cast<std::size_t>(n + 1) * (n + 1), 0.0f);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      if (!(dedans(x_de(i)) && dedans(x_de(j))))
        h[static_cast<std::size_t>(j) * (n + 1) + i] = static_cast<float>(_h_brute(x_de(i), x_de(j)) - 0.4);
  auto* noeud = creer<moteur::Noeud3D>("Bordure");
  // Même matériau que le sol, variante BORDURE de son programme : le bruit et la rivière hors de la
  // carte s'y calculent au pixel, sans peser sur le sol de la carte.
  // Découpée en tuiles pour que l'élimination hors du champ travaille.
  constexpr int TUILE = 25;
  for (int tj = 0; tj < n; tj += TUILE)
    for (int ti = 0; ti < n; ti += TUILE) {
      auto m = std::make_shared<moteur::Maillage>();
      std::map<std::pair<int, int>, std::uint32_t> sommets;
      auto sommet = [&](int i, int j) {
        auto [it, neuf] = sommets.emplace(std::pair{i, j}, static_cast<std::uint32_t>(m->positions.size()));
        if (neuf) {
          m->positions.emplace_back(x_de(i), h[static_cast<std::size_t>(j) * (n + 1) + i], x_de(j));
          m->normales.emplace_back(0.0f, 1.0f, 0.0f);
        }
        return it->second;
      };
      for (int j = tj; j < std::min(n, tj + TUILE); ++j)
        for (int i = ti; i < std::min(n, ti + TUILE); ++i) {
          const double x0 = x_de(i), x1 = x_de(i + 1), z0 = x_de(j), z1 = x_de(j + 1);
          if (x0 >= -interieur && x1 <= interieur && z0 >= -interieur && z1 <= interieur) continue;
          const std::uint32_t a = sommet(i, j), b = sommet(i + 1, j), c = sommet(i, j + 1), d = sommet(i + 1, j + 1);
          m->indices.insert(m->indices.end(), {a, b, c, b, d, c});
        }
      if (m->indices.empty()) continue;
      m->modifie();
      auto* inst = noeud->creer<InstanceMaillage>(m, mat_terrain, "Tuile");
      inst->variante_programme = "BORDURE";
      inst->projette_ombre = false;
      inst->rang_opaque = 1;
      // Une tuile tout entière hors de la carte a aussi un niveau à mailles de 5 pas, dessiné au-delà de
      // DETAIL_BORDURE : la vue d'ensemble de la grande carte et la vue du drone, qui porte jusqu'à 3 km
      // au ras du sol, voyaient sinon la bordure en triangles de quelques pixels. Une jupe descend de
      // chaque bord et bouche la fente avec une voisine plus fine.
      const int fi = std::min(n, ti + TUILE), fj = std::min(n, tj + TUILE);
      const bool hors = x_de(fi) <= -Terrain::DEMI || x_de(ti) >= Terrain::DEMI || x_de(fj) <= -Terrain::DEMI ||
                        x_de(tj) >= Terrain::DEMI;
      if (!hors || (fi - ti) % PAS_BORDURE_LOIN || (fj - tj) % PAS_BORDURE_LOIN) continue;
      const float loin = static_cast<float>(DETAIL_BORDURE * Terrain::E);
      inst->distance_max = loin;
      auto g = std::make_shared<moteur::Maillage>();
      const int ci = (fi - ti) / PAS_BORDURE_LOIN + 1, cj = (fj - tj) / PAS_BORDURE_LOIN + 1;
      auto haut = [&](int i, int j) { return h[static_cast<std::size_t>(j) * (n + 1) + i]; };
      for (int b = 0; b < cj; ++b)
        for (int a = 0; a < ci; ++a) {
          const int i = ti + a * PAS_BORDURE_LOIN, j = tj + b * PAS_BORDURE_LOIN;
          g->positions.emplace_back(x_de(i), haut(i, j), x_de(j));
          g->normales.emplace_back(0.0f, 1.0f, 0.0f);
        }
      for (int b = 0; b < cj - 1; ++b)
        for (int a = 0; a < ci - 1; ++a) {
          const std::uint32_t va = b * ci + a, vb = va + 1, vc = va + ci, vd = vc + 1;
          g->indices.insert(g->indices.end(), {va, vb, vc, vb, vd, vc});
        }
      // Profondeur de la jupe : le plus grand écart, le long des bords, entre le relief des mailles fines
      // et la droite des grandes, plus un mètre.
      float ecart = 0.0f;
      for (int i = ti; i <= fi; ++i)
        for (int j : {tj, fj}) {
          const int i0 = ti + (i - ti) / PAS_BORDURE_LOIN * PAS_BORDURE_LOIN, i1 = std::min(fi, i0 + PAS_BORDURE_LOIN);
          const float t = i1 > i0 ? static_cast<float>(i - i0) / static_cast<float>(i1 - i0) : 0.0f;
          ecart = std::max(ecart, std::abs(haut(i, j) - glm::mix(haut(i0, j), haut(i1, j), t)));
        }
      for (int j = tj; j <= fj; ++j)
        for (int i : {ti, fi}) {
          const int j0 = tj + (j - tj) / PAS_BORDURE_LOIN * PAS_BORDURE_LOIN, j1 = std::min(fj, j0 + PAS_BORDURE_LOIN);
          const float t = j1 > j0 ? static_cast<float>(j - j0) / static_cast<float>(j1 - j0) : 0.0f;
          ecart = std::max(ecart, std::abs(haut(i, j) - glm::mix(haut(i, j0), haut(i, j1), t)));
        }
      const float prof = ecart + 1.0f;
      jupes_grille(*g, ci, cj, prof, false);
      // Deux sommets sans triangle dans chacune, en bas et en haut de leur boîte commune : les deux niveaux
      // ont la même boîte, donc le même centre, et leurs plages de distance se relaient exactement (ni
      // trou, ni les deux dessinés l'un sur l'autre).
      g->modifie();
      moteur::Bornes commune = m->bornes();
      commune.etendre(g->bornes());
      for (moteur::Maillage* x : {m.get(), g.get()}) {
        for (float y : {commune.min.y, commune.max.y}) {
          x->positions.emplace_back(static_cast<float>(x_de(ti)), y, static_cast<float>(x_de(tj)));
          x->normales.emplace_back(0.0f, 1.0f, 0.0f);
        }
        x->modifie();
      }
      auto* grossiere = noeud->creer<InstanceMaillage>(g, mat_terrain, "Loin");
      grossiere->variante_programme = "BORDURE";
      grossiere->projette_ombre = false;
      grossiere->rang_opaque = 1;
      grossiere->distance_min = loin;
    }
  // Au-delà, jusqu'à la portée de la caméra, un anneau à grandes mailles porte le sol jusqu'à
  // l'horizon (sinon, vue de biais depuis un bord, la vue montre le vide au-delà de la bordure). Il
  // passe sous la dernière maille de la bordure, un peu plus bas, et bouche les jointures entre les deux.
  const double pl = grand ? 1250.0 : 250.0;
  const double ext = grand ? 25000.0 : 4000.0;
  const int nl = static_cast<int>(std::ceil(2.0 * ext / pl));
  const double debut = -pl * nl / 2.0, garde = lim - pl;
  auto loin_de = [&](int i) { return debut + i * pl; };
  auto m = std::make_shared<moteur::Maillage>();
  for (int j = 0; j < nl; ++j)
    for (int i = 0; i < nl; ++i) {
      const double x0 = loin_de(i), x1 = loin_de(i + 1), z0 = loin_de(j), z1 = loin_de(j + 1);
      if (x0 >= -garde && x1 <= garde && z0 >= -garde && z1 <= garde) continue;
      const auto base = static_cast<std::uint32_t>(m->positions.size());
      for (const auto& [x, z] : {std::pair{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}}) {
        m->positions.emplace_back(x, static_cast<float>(_h_brute(x, z) - 1.5), z);
        m->normales.emplace_back(0.0f, 1.0f, 0.0f);
      }
      m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
  m->modifie();
  auto* anneau = noeud->creer<InstanceMaillage>(m, mat_terrain, "Horizon");
  anneau->variante_programme = "BORDURE";
  anneau->projette_ombre = false;
  anneau->rang_opaque = 1;
}

void Terrain::_construire_eau() {
  auto m = std::make_shared<moteur::Maillage>();
  const double E = Terrain::E, pas = 10.0 * E, w = Terrain::LIT_RIVIERE + 14.0;
  const float y = static_cast<float>(Terrain::NIVEAU_EAU);
  for (double z = -Terrain::DEMI - 700.0 * E; z < Terrain::DEMI + 700.0 * E; z += pas) {
    const double x0 = Terrain::riviere_x(z), x1 = Terrain::riviere_x(z + pas);
    const auto base = static_cast<std::uint32_t>(m->positions.size());
    m->positions.insert(m->positions.end(), {glm::vec3(x0 - w, y, z), glm::vec3(x0 + w, y, z),
                                             glm::vec3(x1 + w, y, z + pas), glm::vec3(x1 - w, y, z + pas)});
    for (int k = 0; k < 4; ++k) m->normales.emplace_back(0.0f, 1.0f, 0.0f);
    // (gauche z, droite z, droite z + pas) et (gauche z, droite z + pas, gauche z + pas)
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->modifie();
  mat_eau = _nouveau_materiau("eau");
  std::vector<glm::vec4> par_gue;
  for (const Gue& g : gues) par_gue.emplace_back(g.centre.x, g.centre.y, g.demi, 0.0f);
  mat_eau->regler("gues", par_gue);
  mat_eau->regler("nb_gues", static_cast<int>(par_gue.size()));
  auto* inst = creer<InstanceMaillage>(m, mat_eau, "Eau");
  inst->projette_ombre = false;
  inst->rang_opaque = 2;  // en dernier : le sol des rives en cache la plus grande part
}

void Terrain::_construire_decor() {
  moteur::ConstructeurMaillage st;
  const Couleur fenetre(0.12f, 0.13f, 0.15f);
  // Maisons et église.
  for (const Maison& mai : maisons) {
    const float L = mai.taille.x, W = mai.taille.y, h = mai.haut;
    const auto xf = repere({mai.centre.x, hauteur_sol(mai.centre.x, mai.centre.y) - 1.0f, mai.centre.y},
                           {std::cos(mai.angle), std::sin(mai.angle)});
    Geo::boite(st, {0.0f, (h + 1.0f) / 2.0f, 0.0f}, {L, h + 1.0f, W}, mai.mur, 0, 0, 0, Geo::SANS_COULEUR, xf);
    if (mai.clocher)
      Geo::boite(st, {0.0f, h + 3.5f, 0.0f}, {0.7f * L, 5.0f, 0.7f * W}, mai.toit, 0, 0, 0.34f * L, Geo::SANS_COULEUR, xf);
    else
      Geo::toit(st, {0.0f, h + 1.0f, 0.0f}, {L, 0.0f, W}, 3.2f, mai.toit, xf);
    const int nf = static_cast<int>(L / 4.0f);
    for (float cote : {1.0f, -1.0f})
      for (int k = 0; k < nf; ++k)
        Geo::boite(st, {-L / 2.0f + 2.0f + 4.0f * k, 0.6f * h + 1.0f, cote * (W / 2.0f + 0.03f)}, {1.2f, 1.4f, 0.1f},
                   fenetre, 0, 0, 0, Geo::SANS_COULEUR, xf);
  }
  // Le pont de la rivière.
  {
    const Pont& p = pont;
    const float L = 2.0f * p.demi_long, W = 2.0f * p.demi_larg, h = p.hauteur;
    const Couleur beton(0.55f, 0.54f, 0.5f);
    const auto xf = repere({p.centre.x, 0.0f, p.centre.y}, p.dir);
    Geo::boite(st, {0.0f, h - 0.45f, 0.0f}, {L, 0.9f, W}, Couleur(0.3f, 0.3f, 0.3f), 0, 0, 0,
               Couleur(0.22f, 0.22f, 0.23f), xf);
    for (float cote : {1.0f, -1.0f})
      Geo::boite(st, {0.0f, h + 0.5f, cote * (W / 2.0f + 0.2f)}, {L, 1.0f, 0.4f}, beton, 0, 0, 0, Geo::SANS_COULEUR, xf);
    for (float x : {-0.33f * L, 0.0f, 0.33f * L})
      Geo::boite(st, {x, (h - 4.0f) / 2.0f - 1.0f, 0.0f}, {2.0f, h + 4.0f, 0.8f * W}, beton.assombrie(0.15f), 0, 0, 0,
                 Geo::SANS_COULEUR, xf);
    for (float cote : {1.0f, -1.0f})
      Geo::boite(st, {cote * (L / 2.0f + 1.5f), h - 2.0f, 0.0f}, {4.0f, 4.0f, W + 1.5f}, beton.assombrie(0.1f), 0, 0, 0,
                 Geo::SANS_COULEUR, xf);
  }
  // Jalons des gués.
  for (const Gue& g : gues)
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const float x = g.centre.x + sx * static_cast<float>(Terrain::LIT_RIVIERE + 7.0);
        const float z = g.centre.y + sz * (g.demi - 1.0f);
        const float y = hauteur_sol(x, z);
        Geo::cylindre(st, {x, y + 1.0f, z}, 0.14f, 2.0f, 1, Couleur(0.95f, 0.82f, 0.2f), 5);
        Geo::boite(st, {x, y + 1.6f, z}, {0.32f, 0.3f, 0.32f}, Couleur(0.12f, 0.12f, 0.12f));
      }
  mat_decor = _nouveau_materiau("decor");
  mat_decor->eclairage_sommets = true;
  mat_decor->regler("avec_marques", true);
  auto* inst = creer<InstanceMaillage>(partager_sommets(st.finir()), mat_decor, "Decor");
  inst->projette_ombre = true;
}

MaillagePartage Terrain::_maillage_arbre(bool conifere) {
  moteur::ConstructeurMaillage st;
  const moteur::Transformation id;
  Geo::cylindre(st, {0.0f, 1.5f, 0.0f}, 0.35f, 3.0f, 1, Couleur(0.3f, 0.24f, 0.17f), 5, id, 0.35f);
  if (conifere) {
    Geo::cylindre(st, {0.0f, 5.0f, 0.0f}, 3.0f, 5.0f, 1, Couleur(1.0f, 1.0f, 1.0f), 7, id, 0.6f);
    Geo::cylindre(st, {0.0f, 8.5f, 0.0f}, 2.2f, 4.0f, 1, Couleur(0.92f, 0.95f, 0.92f), 7, id, 0.05f);
  } else {
    Geo::cylindre(st, {0.0f, 5.5f, 0.0f}, 3.4f, 3.5f, 1, Couleur(1.0f, 1.0f, 1.0f), 7, id, 2.8f);
    Geo::cylindre(st, {0.0f, 8.2f, 0.0f}, 2.8f, 2.0f, 1, Couleur(0.95f, 0.97f, 0.93f), 7, id, 0.8f);
  }
  return partager_sommets(st.finir());
}

MaillagePartage Terrain::_maillage_buisson() {
  moteur::ConstructeurMaillage st;
  const moteur::Transformation id;
  Geo::cylindre(st, {0.0f, 0.55f, 0.0f}, 1.0f, 1.1f, 1, Couleur(1.0f, 1.0f, 1.0f), 6, id, 0.75f);
  Geo::cylindre(st, {0.0f, 1.3f, 0.0f}, 0.75f, 0.5f, 1, Couleur(0.95f, 0.97f, 0.93f), 6, id, 0.3f);
  return partager_sommets(st.finir());
}

namespace {
// Versions lointaines, dans les bornes de la proche : vues d'en haut et de loin, une pyramide à quatre
// pans suffit (ni fond ni tronc) ; celle des feuillus et des buissons est plus trapue que celle des sapins.
MaillagePartage pyramide(float rayon, float base, float sommet) {
  moteur::ConstructeurMaillage st;
  const glm::vec3 coins[4] = {{rayon, base, 0.0f}, {0.0f, base, rayon}, {-rayon, base, 0.0f}, {0.0f, base, -rayon}};
  const glm::vec3 pointe(0.0f, sommet, 0.0f);
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 &a = coins[k], &b = coins[(k + 1) % 4];
    Geo::_tri_oriente(st, a, b, pointe, (a + b + pointe) / 3.0f - glm::vec3(0.0f, base, 0.0f), Couleur(1.0f, 1.0f, 1.0f));
  }
  return partager_sommets(st.finir());
}

// L'arbre isolé au bord de la route, vu de côté de loin (par la caméra d'un drone) : rien ne le cache,
// il garde son tronc (trois pans) et le haut arrondi de sa couronne (quatre pans et un dessus plat ; une
// pointe en ferait un sapin).
MaillagePartage arbre_isole_loin(float rayon, float base, float rayon_haut, float haut) {
  moteur::ConstructeurMaillage st;
  const Couleur blanc(1.0f, 1.0f, 1.0f), ecorce(0.3f, 0.24f, 0.17f);
  for (int k = 0; k < 3; ++k) {
    auto pied = [](int i, float y) {
      const float a = static_cast<float>(moteur::DEUX_PI) * static_cast<float>(i % 3) / 3.0f;
      return glm::vec3(0.35f * std::cos(a), y, 0.35f * std::sin(a));
    };
    const glm::vec3 a = pied(k, 0.0f), b = pied(k + 1, 0.0f), c = pied(k + 1, base), d = pied(k, base);
    Geo::_quad_oriente(st, a, b, c, d, (a + b) * 0.5f, ecorce);
  }
  auto coin = [](int k, float r, float y) {
    const glm::vec3 axes[4] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    return axes[k % 4] * r + glm::vec3(0.0f, y, 0.0f);
  };
  const glm::vec3 milieu(0.0f, 0.5f * (base + haut), 0.0f);
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 a = coin(k, rayon, base), b = coin(k + 1, rayon, base);
    const glm::vec3 c = coin(k + 1, rayon_haut, haut), d = coin(k, rayon_haut, haut);
    Geo::_quad_oriente(st, a, b, c, d, (a + b + c + d) * 0.25f - milieu, blanc);
  }
  Geo::_quad_oriente(st, coin(0, rayon_haut, haut), coin(1, rayon_haut, haut), coin(2, rayon_haut, haut),
                     coin(3, rayon_haut, haut), {0.0f, 1.0f, 0.0f}, blanc);
  return partager_sommets(st.finir());
}

MaillagePartage maillage_arbre_loin(bool conifere) { return conifere ? pyramide(3.0f, 2.5f, 10.5f) : pyramide(3.4f, 3.8f, 9.2f); }
MaillagePartage maillage_buisson_loin() { return pyramide(1.0f, 0.1f, 1.55f); }
}  // namespace

void Terrain::_construire_arbres() {
  moteur::Aleatoire alea(555);
  struct Arbre {
    glm::vec2 pos;
    float echelle;
  };
  // Les feuillus des bois, puis ceux du bord de la route (à part : isolés, leur version lointaine a un tronc).
  std::vector<Arbre> coniferes, feuillus, bord_route;
  double densite = 85.0;
  if (grand) {
    double aire = 0.0;
    for (const glm::vec3& b : bois) aire += moteur::PI * b.z * b.z;
    densite = std::max(85.0, aire / 60000.0);
  }
  for (const glm::vec3& b : bois) {
    const int n = static_cast<int>(moteur::PI * b.z * b.z / densite);
    for (int k = 0; k < n; ++k) {
      const double a = alea.reel(0.0, 2.0 * moteur::PI);
      // Le premier bruit du relief (graine 7) : tous les bois ont le même contour lobé.
      const double lobe = 0.85 + 0.25 * _bruit_a.valeur(300.0 * std::cos(a), 300.0 * std::sin(a));
      const double u = alea.reel();
      const double d = std::sqrt(u) * b.z * lobe;
      const bool conifere = alea.reel() < 0.55;
      const float s = static_cast<float>(alea.reel(0.75, 1.3));
      const glm::vec2 p(b.x + static_cast<float>(std::cos(a) * d), b.y + static_cast<float>(std::sin(a) * d));
      (conifere ? coniferes : feuillus).push_back({p, s});
    }
  }
  for (int k = 0; k < 70; ++k) {
    const double x = alea.reel(-720.0, 720.0) * Terrain::E;
    const double cote = alea.reel() < 0.5 ? -1.0 : 1.0;
    const double z = Terrain::route_z(x) + cote * alea.reel(11.0, 16.0);
    if (Terrain::dist_riviere(x, z) < Terrain::LIT_RIVIERE + 18.0) continue;
    if (glm::distance(glm::vec2(x, z), village_centre) < Terrain::VILLAGE_RAYON) continue;
    const float s = static_cast<float>(alea.reel(0.8, 1.2));
    bord_route.push_back({{static_cast<float>(x), static_cast<float>(z)}, s});
  }
  const MateriauSurface vent = _nouveau_materiau("decor");
  vent->eclairage_sommets = true;
  vent->regler("vent", true);
  const glm::vec3 teintes[2] = {{0.16f, 0.26f, 0.11f}, {0.25f, 0.33f, 0.13f}};
  const glm::vec3 clair(0.33f, 0.36f, 0.15f);
  const char* noms[3] = {"Arbres0", "Arbres1", "ArbresRoute"};
  for (int genre = 0; genre < 3; ++genre) {
    const auto& liste = genre == 0 ? coniferes : (genre == 1 ? feuillus : bord_route);
    if (genre == 2 && liste.empty()) continue;
    auto multi = std::make_shared<moteur::MaillageMulti>(_maillage_arbre(genre == 0), liste.size());
    for (std::size_t i = 0; i < liste.size(); ++i) {
      const float rot = static_cast<float>(alea.reel(0.0, 2.0 * moteur::PI));
      const float etire = static_cast<float>(alea.reel(0.85, 1.2));
      const float melange = static_cast<float>(alea.reel(0.0, 0.5));
      const Arbre& a = liste[i];
      glm::mat4 m = glm::translate(glm::mat4(1.0f), {a.pos.x, hauteur_sol(a.pos.x, a.pos.y) - 0.3f, a.pos.y});
      m = glm::rotate(m, rot, {0.0f, 1.0f, 0.0f});
      m = glm::scale(m, {a.echelle, a.echelle * etire, a.echelle});
      multi->regler_transformation(i, m);
      multi->regler_couleur(i, glm::vec4(glm::mix(teintes[std::min(genre, 1)], clair, melange), 1.0f));
    }
    auto* inst = creer<moteur::InstanceMulti>(multi, vent, noms[genre]);
    inst->variante_programme = "SANS_MARQUES";  // les arbres ne portent pas les marques
    inst->projette_ombre = !grand;
    groupes_et_detail(*inst, genre == 2 ? arbre_isole_loin(3.4f, 3.8f, 2.2f, 8.6f) : maillage_arbre_loin(genre == 0), E,
                      grand ? static_cast<float>(FIN_ARBRES_GRANDE * E) : 0.0f);
  }
}

void Terrain::_construire_talus() {
  if (talus.empty()) return;
  moteur::Aleatoire alea(777);
  const Couleur terre(0.4f, 0.34f, 0.22f), herbe(0.3f, 0.33f, 0.17f);
  // Un maillage par carré de la carte (chaque talus dans celui de son milieu) : hors du champ, un carré
  // n'est pas dessiné ; d'un seul tenant, les 23 000 triangles des talus se payaient dans toutes les vues.
  const int N = grand ? TUILES_TALUS_GRANDE : TUILES_TALUS_PETITE;
  const double cote_tuile = Terrain::TAILLE / N;
  std::vector<moteur::ConstructeurMaillage> tuiles(static_cast<std::size_t>(N) * N);
  struct Buisson {
    glm::vec2 pos;
    float echelle;
  };
  std::vector<Buisson> buissons;
  for (const Talus& t : talus) {
    const glm::vec2 ab = t.b - t.a;
    const float l = glm::length(ab);
    if (l <= 0.0f) continue;
    const glm::vec2 d = ab / l, s(-d.y, d.x);
    const int n = std::max(1, static_cast<int>(l / 6.0f));
    const glm::vec2 milieu = (t.a + t.b) * 0.5f;
    auto rang_tuile = [&](float v) {
      return std::clamp(static_cast<int>(std::floor((v + Terrain::DEMI) / cote_tuile)), 0, N - 1);
    };
    moteur::ConstructeurMaillage& st = tuiles[static_cast<std::size_t>(rang_tuile(milieu.y) * N + rang_tuile(milieu.x))];
    auto en3d = [&](glm::vec2 p, float y) { return glm::vec3(p.x, y, p.y); };
    for (int k = 0; k < n; ++k) {
      const glm::vec2 p0 = t.a + ab * (static_cast<float>(k) / n), p1 = t.a + ab * (static_cast<float>(k + 1) / n);
      const float y0 = hauteur_sol(p0.x, p0.y), y1 = hauteur_sol(p1.x, p1.y);
      const glm::vec3 pied_p0 = en3d(p0 + s * 2.6f, y0 - 0.3f), pied_p1 = en3d(p1 + s * 2.6f, y1 - 0.3f);
      const glm::vec3 pied_m0 = en3d(p0 - s * 2.6f, y0 - 0.3f), pied_m1 = en3d(p1 - s * 2.6f, y1 - 0.3f);
      const glm::vec3 crete_p0 = en3d(p0 + s * 0.9f, y0 + 1.6f), crete_p1 = en3d(p1 + s * 0.9f, y1 + 1.6f);
      const glm::vec3 crete_m0 = en3d(p0 - s * 0.9f, y0 + 1.6f), crete_m1 = en3d(p1 - s * 0.9f, y1 + 1.6f);
      const glm::vec3 s3(s.x, 0.0f, s.y), d3(d.x, 0.0f, d.y), haut(0.0f, 1.0f, 0.0f);
      Geo::_quad_oriente(st, pied_p0, pied_p1, crete_p1, crete_p0, s3 + haut, terre);
      Geo::_quad_oriente(st, crete_p0, crete_p1, crete_m1, crete_m0, haut, herbe);
      Geo::_quad_oriente(st, pied_m0, crete_m0, crete_m1, pied_m1, -s3 + haut, terre.assombrie(0.08f));
      if (k == 0) Geo::_quad_oriente(st, pied_p0, crete_p0, crete_m0, pied_m0, -d3, terre.assombrie(0.15f));
      if (k == n - 1) Geo::_quad_oriente(st, pied_p1, crete_p1, crete_m1, pied_m1, d3, terre.assombrie(0.15f));
    }
    for (float dist = 1.5f; dist < l - 1.0f;) {
      const float ecart = static_cast<float>(alea.reel(-0.4, 0.4));
      const glm::vec2 p = t.a + d * dist + s * ecart;
      const float taille = static_cast<float>(alea.reel(0.9, 1.35));
      buissons.push_back({p, taille});
      dist += static_cast<float>(alea.reel(2.0, 3.2));
    }
  }
  auto* remblais = creer<moteur::Noeud3D>("Talus");
  for (moteur::ConstructeurMaillage& st : tuiles) {
    MaillagePartage m = st.finir();
    if (m->positions.empty()) continue;
    auto* tuile = remblais->creer<InstanceMaillage>(partager_sommets(m), mat_decor, "Tuile");
    tuile->projette_ombre = true;
    // Un talus au-delà du seuil des haies fait moins d'un pixel ou presque : il s'efface avec elles.
    tuile->distance_max = fin_haies(grand, E);
  }

  const MateriauSurface vent = _nouveau_materiau("decor");
  vent->eclairage_sommets = true;
  vent->regler("vent", true);
  auto multi = std::make_shared<moteur::MaillageMulti>(_maillage_buisson(), buissons.size());
  for (std::size_t i = 0; i < buissons.size(); ++i) {
    const float rot = static_cast<float>(alea.reel(0.0, 2.0 * moteur::PI));
    const float etire = static_cast<float>(alea.reel(0.8, 1.15));
    const float melange = static_cast<float>(alea.reel(0.0, 0.6));
    const Buisson& b = buissons[i];
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {b.pos.x, hauteur_sol(b.pos.x, b.pos.y) + 1.35f, b.pos.y});
    m = glm::rotate(m, rot, {0.0f, 1.0f, 0.0f});
    m = glm::scale(m, {1.3f * b.echelle, b.echelle * etire, 1.3f * b.echelle});
    multi->regler_transformation(i, m);
    multi->regler_couleur(i, glm::vec4(glm::mix(glm::vec3(0.22f, 0.31f, 0.12f), glm::vec3(0.34f, 0.37f, 0.15f), melange), 1.0f));
  }
  auto* haies = creer<moteur::InstanceMulti>(multi, vent, "Haies");
  haies->variante_programme = "SANS_MARQUES";
  haies->projette_ombre = false;
  groupes_et_detail(*haies, maillage_buisson_loin(), E, fin_haies(grand, E));
}

}  // namespace jeu
