// Campagne : carte de la base (routes, champs, quais), prospection et arrêt des usines.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"

namespace jeu {

using moteur::formater;

// --- Champs ---

FicheChamp Campagne::champ(const std::string& id) const {
  for (const auto& f : CHAMPS)
    if (f.id == id) return f;
  return {};
}

// A field with no site holds its kind's base stock, and one tied to a site holds CHAMP_RICHE times
// that. champ() returns an invalid sheet for an unknown id, so the validity test has to come
// before the .at() lookup.
double Campagne::champ_max(const std::string& id) const {
  const FicheChamp f = champ(id);
  if (!f.valide()) return 0.0;
  const double base = CHAMP_GENRES.at(f.matiere).stock;
  return f.site.empty() ? base : base * CHAMP_RICHE;
}

// A field with no entry in champs counts as full, so nothing has to fill the map in advance. An
// unknown id with no entry gives 0 through champ_max.
double Campagne::champ_stock(const std::string& id) const {
  auto it = champs.find(id);
  return it == champs.end() ? champ_max(id) : it->second;
}

// Fields without a site are open from the start; the others open once their site is in decouverts.
std::vector<FicheChamp> Campagne::champs_actifs() const {
  std::vector<FicheChamp> v;
  for (const auto& f : CHAMPS)
    if (f.site.empty() || std::find(decouverts.begin(), decouverts.end(), f.site) != decouverts.end())
      v.push_back(f);
  return v;
}

FicheSite Campagne::site(const std::string& id) const {
  for (const auto& s : SITES)
    if (s.id == id) return s;
  return {};
}

bool Campagne::est_site(const std::string& cle) { return moteur::commence_par(cle, "site_"); }

// The three built-in deposits come first, then the sites in order of discovery.
// _conseil_matiere_brute keeps the first of several equal levels, so this order decides its ties.
std::vector<std::pair<std::string, std::string>> Campagne::gisements_actifs() const {
  std::vector<std::pair<std::string, std::string>> v = {
      {"mine", "minerai"}, {"puits", "petrole"}, {"ferme", "nourriture"}};
  for (const auto& d : decouverts) v.emplace_back(d, site(d).matiere);
  return v;
}

std::vector<std::string> Campagne::tous_batiments() const {
  std::vector<std::string> v = ORDRE_BATIMENTS;
  for (const auto& s : SITES)
    if (std::find(decouverts.begin(), decouverts.end(), s.id) != decouverts.end()) v.push_back(s.id);
  return v;
}

// Falls back to the warehouse both when the material has no receiver and when that receiver is
// still at level 0. The answer can therefore change during a game, which is why distance_champ
// puts it in its cache key.
std::string Campagne::quai(const std::string& matiere) const {
  auto it = RECEVEUR.find(matiere);
  if (it != RECEVEUR.end() && niveau(it->second) > 0) return it->second;
  return "entrepot";
}

// --- Graphe des routes ---

std::string Campagne::_cle_pt(Point p) {
  // Rounding to whole units makes nearly equal points share one key: (-28.3, 50.8) gives "-28,51".
  return formater("%d,%d", static_cast<long>(std::lround(p.x)), static_cast<long>(std::lround(p.y)));
}

// Returns the node already standing at this rounded position or creates one. A node's number is
// also its index in _points, and trajet relies on that to turn path ids back into positions.
int Campagne::_noeud(Point p) {
  const std::string cle = _cle_pt(p);
  auto it = _index_noeuds.find(cle);
  if (it != _index_noeuds.end()) return it->second;
  const int n = static_cast<int>(_points.size());
  _points.push_back(p);
  _graphe.ajouter_point(n, glm::vec2(p));
  _index_noeuds[cle] = n;
  return n;
}

void Campagne::_relier(Point a, Point b) {
  const int i = _noeud(a);
  const int j = _noeud(b);
  // Two points that round to the same key are one node, so no edge from a node to itself is added.
  if (i != j) _graphe.relier(i, j);
}

// Clamps the point into the belt rectangle, then pushes it onto the nearest side; on a tie the
// lower index wins. With corners (0,0) and (100,60), the point (90,20) has distances 90, 10, 20
// and 40, so it goes to (100,20). CEINTURE[0] must hold the smaller coordinates, because
// std::clamp needs ordered bounds.
Point Campagne::point_ceinture(Point p) {
  const Point a = CEINTURE[0], b = CEINTURE[1];
  Point q{std::clamp(p.x, a.x, b.x), std::clamp(p.y, a.y, b.y)};
  const double d[4] = {q.x - a.x, b.x - q.x, q.y - a.y, b.y - q.y};
  int k = 0;
  for (int i = 1; i < 4; ++i)
    if (d[i] < d[k]) k = i;
  if (k == 0) q.x = a.x;
  else if (k == 1) q.x = b.x;
  else if (k == 2) q.y = a.y;
  else q.y = b.y;
  return {std::round(q.x), std::round(q.y)};
}

// Distance travelled around the belt from corner a, along y = a.y, then x = b.x, then y = b.y,
// then back along x = a.x. On a 100 by 60 belt, (100,20) gives 120, (40,60) gives 220 and (0,20)
// gives 300. The 0.5 tolerance absorbs the rounding done by point_ceinture.
double Campagne::_abs_ceinture(Point p) {
  const Point a = CEINTURE[0], b = CEINTURE[1];
  const double largeur = b.x - a.x, profondeur = b.y - a.y;
  if (std::abs(p.y - a.y) <= 0.5) return p.x - a.x;
  if (std::abs(p.x - b.x) <= 0.5) return largeur + (p.y - a.y);
  if (std::abs(p.y - b.y) <= 0.5) return largeur + profondeur + (b.x - p.x);
  return 2.0 * largeur + profondeur + (b.y - p.y);
}

void Campagne::_batir_graphe() {
  // graphe() tests this flag so that the build runs once. A second run would append every segment
  // to aretes_dehors again.
  _graphe_fait = true;
  // Rue principale, allée de l'entrepôt, rue transversale.
  const double xs[] = {-250, -205, -112, -84, -56, -28, 28, 84, 205, 250};
  for (std::size_t i = 0; i + 1 < std::size(xs); ++i) _relier({xs[i], -3}, {xs[i + 1], -3});
  _relier({84, -3}, {84, -57});
  _relier({84, -57}, {112, -57});
  _relier({-28, -3}, {-28, -118});
  _relier({-28, -118}, {-28, -150});
  _relier({-28, -3}, {-28, 51});
  _relier({-28, 51}, {0, 51});
  _relier({0, 51}, {0, 104});
  _relier({0, 104}, {0, 136});

  // Anneau de la ceinture : coins, portes et points d'entrée des champs, sans doublons.
  const Point a = CEINTURE[0], b = CEINTURE[1];
  std::vector<Point> candidats = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y},
                                  {-250, -3}, {250, -3},  {-28, -150}, {0, 136}};
  for (const auto& f : CHAMPS) candidats.push_back(point_ceinture(f.pos));
  std::vector<Point> anneau;
  std::vector<std::string> vus;
  for (const Point& p : candidats) {
    const std::string k = _cle_pt(p);
    // Several fields, or a field and a gate, can meet the belt at the same spot; keeping both
    // would put a zero-length segment in the ring.
    if (std::find(vus.begin(), vus.end(), k) != vus.end()) continue;
    vus.push_back(k);
    anneau.push_back(p);
  }
  // Once sorted by distance around the belt, neighbours in the list are neighbours on the road.
  // The modulo in the loop below joins the last point to the first and closes the ring.
  std::stable_sort(anneau.begin(), anneau.end(),
                   [](Point u, Point v) { return _abs_ceinture(u) < _abs_ceinture(v); });
  for (std::size_t i = 0; i < anneau.size(); ++i) {
    const Point u = anneau[i], v = anneau[(i + 1) % anneau.size()];
    _relier(u, v);
    aretes_dehors.emplace_back(u, v);
  }
  // These four gate segments are already linked in the graph by the street code above; here they
  // only join the list of outer segments.
  aretes_dehors.push_back({{-250, -3}, {-205, -3}});
  aretes_dehors.push_back({{250, -3}, {205, -3}});
  aretes_dehors.push_back({{-28, -150}, {-28, -118}});
  aretes_dehors.push_back({{0, 136}, {0, 104}});

  // Bretelles des champs.
  for (const auto& f : CHAMPS) {
    // Fields of undiscovered sites get their spur too, so a discovery does not require rebuilding
    // the graph.
    const Point c = point_ceinture(f.pos);
    _relier(c, f.pos);
    aretes_dehors.emplace_back(c, f.pos);
  }
}

moteur::AEtoileGraphe& Campagne::graphe() {
  if (!_graphe_fait) _batir_graphe();
  return _graphe;
}

// Both ends snap to their nearest graph node, so the path starts and stops on nodes rather than
// exactly at the given points. graphe() is called first because building it also fills _points.
std::vector<Point> Campagne::trajet(Point de, Point a) {
  moteur::AEtoileGraphe& g = graphe();
  std::vector<Point> r;
  for (int i : g.chemin_ids(g.point_proche(glm::vec2(de)), g.point_proche(glm::vec2(a)))) r.push_back(_points[i]);
  return r;
}

double Campagne::longueur(const std::vector<Point>& points) {
  double l = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) l += glm::distance(points[i - 1], points[i]);
  return l;
}

double Campagne::distance_champ(const std::string& matiere, const std::string& champ_id) {
  const FicheChamp f = champ(champ_id);
  if (!f.valide()) return 0.0;
  const std::string q = quai(matiere);
  // The key joins dock and field. When a material's receiver gets built, the dock changes and a
  // new route is measured instead of reusing the one to the warehouse.
  const std::string cle = q + ">" + champ_id;
  auto it = _cache_trajets.find(cle);
  if (it != _cache_trajets.end()) return it->second;
  const double l = longueur(trajet(QUAIS.at(q), f.pos));
  _cache_trajets[cle] = l;
  return l;
}

// Average units per second over a full cycle: the round trip, filling up, then unloading. With l =
// 100, speed 10, capacity 50, harvest rate 5 and unloading 5, the cycle lasts 20 + 10 + 5 = 35 s,
// or about 1.43 per second.
double Campagne::_rendement_sur(const std::string& type, const std::string&, double l) {
  auto it = MOISSONNEUSES.find(type);
  if (it == MOISSONNEUSES.end()) return 0.0;
  const FicheMoissonneuse& m = it->second;
  const double cycle = 2.0 * l / m.vitesse + m.capacite / m.recolte + m.decharge;
  return m.capacite / cycle;
}

double Campagne::rendement(const std::string& type, const std::string& champ_id) {
  auto it = MOISSONNEUSES.find(type);
  if (it == MOISSONNEUSES.end() || !champ(champ_id).valide()) return 0.0;
  return _rendement_sur(type, champ_id, distance_champ(it->second.matiere, champ_id));
}

// --- Prospection ---

std::string Campagne::refus_prospecter() const {
  if (prospection) return "prospection déjà en cours";
  if (decouverts.size() >= SITES.size()) return "tous les environs sont explorés";
  return manque_txt(PROSPECTION_COUT);
}

// Returns an empty string on success and the reason for refusal otherwise. The refusal is tested
// before paying, so a refused request costs nothing.
std::string Campagne::prospecter() {
  const std::string refus = refus_prospecter();
  if (!refus.empty()) return refus;
  payer(PROSPECTION_COUT);
  prospection = OrdreProspection{PROSPECTION_TEMPS, PROSPECTION_TEMPS};
  noter(formater("Prospection lancée (%s)", duree_txt(PROSPECTION_TEMPS)));
  sauvegarder();
  change.emettre();
  return "";
}

void Campagne::_finir_prospection() {
  prospection.reset();
  // One prospection reveals one site: the first in SITES order that is not yet discovered.
  for (const auto& s : SITES) {
    if (std::find(decouverts.begin(), decouverts.end(), s.id) != decouverts.end()) continue;
    decouverts.push_back(s.id);
    // The new deposit starts at level 0, so it still has to be built, while its distant field
    // opens at once through champs_actifs.
    if (!batiments.count(s.id)) batiments[s.id] = 0;
    std::string lointain;
    for (const auto& f : CHAMPS)
      if (f.site == s.id) lointain = f.nom;
    // Accordés au site et au champ : « Mine découverte trouvée », « nappe lointaine ouverte ».
    noter(formater("Prospection : %s trouvé%s (petit gisement de %s, à construire) et %s ouvert%s aux moissonneuses",
                   BATIMENTS.at(s.id).nom, s.accord_site, nom_res_min(s.matiere), _minuscules(lointain), s.accord_champ));
    break;
  }
  sauvegarder();
}

// --- Arrêt et relance des usines ---

void Campagne::basculer_usine(const std::string& usine) {
  if (!USINES.count(usine)) return;
  auto it = std::find(arretees.begin(), arretees.end(), usine);
  const std::string& nom = BATIMENTS.at(usine).nom;
  if (it != arretees.end()) {
    arretees.erase(it);
    noter(formater("%s relancée", nom));
  } else {
    arretees.push_back(usine);
    noter(formater("%s arrêtée à votre demande", nom));
  }
  sauvegarder();
  change.emettre();
}

}  // namespace jeu
