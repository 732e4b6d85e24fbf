#include "scripts/champ/export_carte.h"

#include <cmath>
#include <cstdio>

#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/champ/terrain.h"

namespace jeu {

namespace {
// Au millimètre : assez pour les outils, sans les queues de chiffres des flottants.
double mm(double v) { return std::round(v * 1000.0) / 1000.0; }
moteur::Json paire(double x, double z) { return moteur::Json::array({mm(x), mm(z)}); }
std::string nombre(double v) {
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "%g", mm(v));
  return tampon;
}
}  // namespace

ExportCarte::ExportCarte() : moteur::Noeud("ExportCarte") {}

std::string ExportCarte::texte_pont(const Pont& p) {
  return "{\"centre\": (" + nombre(p.centre.x) + ", " + nombre(p.centre.y) + "), \"dir\": (" + nombre(p.dir.x) +
         ", " + nombre(p.dir.y) + "), \"demi_long\": " + nombre(p.demi_long) +
         ", \"demi_larg\": " + nombre(p.demi_larg) + ", \"hauteur\": " + nombre(p.hauteur) + "}";
}

moteur::Json ExportCarte::carte(const Terrain& t) {
  using moteur::Json;
  Json j = Json::object();
  constexpr int N = 151;
  j["pas"] = 10.0;
  j["n"] = N;
  Json h = Json::array();
  for (int zi = 0; zi < N; ++zi)
    for (int xi = 0; xi < N; ++xi)
      h.push_back(std::round(double(t.hauteur_sol(-750.0 + 10.0 * xi, -750.0 + 10.0 * zi)) * 100.0) / 100.0);
  j["h"] = std::move(h);
  Json bois = Json::array();
  for (const glm::vec3& b : t.bois) bois.push_back(Json::array({mm(b.x), mm(b.y), mm(b.z)}));
  j["bois"] = std::move(bois);
  Json maisons = Json::array();
  for (const Maison& m : t.maisons) {
    Json o = Json::object();
    o["x"] = mm(m.centre.x);
    o["z"] = mm(m.centre.y);
    o["angle"] = std::round(double(m.angle) * 1e6) / 1e6;
    o["l"] = mm(m.taille.x);
    o["w"] = mm(m.taille.y);
    o["clocher"] = m.clocher;
    maisons.push_back(std::move(o));
  }
  j["maisons"] = std::move(maisons);
  Json sentiers = Json::array();
  for (const auto& s : t.sentiers) {
    Json pts = Json::array();
    for (const glm::vec2& p : s) pts.push_back(paire(p.x, p.y));
    sentiers.push_back(std::move(pts));
  }
  j["sentiers"] = std::move(sentiers);
  Json talus = Json::array();
  for (const Talus& ta : t.talus) talus.push_back(Json::array({mm(ta.a.x), mm(ta.a.y), mm(ta.b.x), mm(ta.b.y)}));
  j["talus"] = std::move(talus);
  Json riviere = Json::array(), route = Json::array();
  for (int k = 0; k <= 300; ++k) {
    const double v = -750.0 + 5.0 * k;
    riviere.push_back(paire(t.riviere_x(v), v));
    route.push_back(paire(v, t.route_z(v)));
  }
  j["riviere"] = std::move(riviere);
  j["route"] = std::move(route);
  j["village"] = paire(t.village_centre.x, t.village_centre.y);
  j["pont"] = texte_pont(t.pont);
  return j;
}

std::string ExportCarte::chemin_sortie() {
  // Le chemin donné est celui de l'utilisateur : utilisé tel quel.
  if (auto v = moteur::Arguments::valeur("--sortie")) return *v;
  return moteur::Fichiers::chemin_utilisateur("carte.json");
}

int ExportCarte::exporter() {
  const std::string chemin = chemin_sortie();
  // Toujours la petite carte, quelle que soit la ligne de commande.
  Noeud* parent = arbre() ? &arbre()->racine() : this;
  Terrain* t = parent->creer<Terrain>(EchelleCarte::de(false));
  t->construire();
  const moteur::Json j = carte(*t);
  if (!moteur::Fichiers::ecrire(chemin, moteur::json_compact(j))) {
    moteur::avertir("carte non exportée : impossible d'écrire " + chemin);
    return 1;
  }
  moteur::journal_brut("carte exportée : " + chemin + " (" + std::to_string(t->bois.size()) + " bois, " +
                       std::to_string(t->maisons.size()) + " maisons)");
  return 0;
}

void ExportCarte::traiter(double) {
  // Le travail commence à la première image du programme.
  if (_fait) return;
  _fait = true;
  const int code = exporter();
  if (arbre()) arbre()->quitter(code);
}

}  // namespace jeu
