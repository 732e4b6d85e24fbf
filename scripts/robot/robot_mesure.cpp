// Mode de mesure (« --mesure ») : trois vues fixes, une sans brouillard et la vue subjective d'une
// Aiguille, puis les maquettes.
#include <cmath>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
// Walks the tree depth first and collects only the layers visible now. A hidden layer is left out,
// but its children are still visited.
void couches_visibles(moteur::Noeud& n, std::vector<moteur::Lien<moteur::CoucheUi>>& v) {
  if (auto* c = dynamic_cast<moteur::CoucheUi*>(&n); c && c->visible()) v.emplace_back(c);
  for (std::size_t i = 0; i < n.nombre_enfants(); ++i) couches_visibles(*n.enfant(i), v);
}
}  // namespace

// Positions stretch with the map scale E: at E = 1 the first view sits at x = -520, and its z is
// read from the road at that x. Without a battle a default EchelleCarte is used, so the list still
// holds three views.
std::vector<RobotEssai::Vue> RobotEssai::vues_mesure() const {
  const EchelleCarte carte = jeu ? jeu->config().carte : EchelleCarte{};
  const double E = carte.E;
  const double xd = -520.0 * E, xp = -590.0 * E;
  return {
      {"départ", {xd, 0.0, carte.route_z(xd)}, carte.grand ? 900.0 : 330.0, -moteur::PI / 2.0},
      {"près", {xp, 0.0, carte.route_z(xp)}, 90.0, -moteur::PI / 2.0 + 0.6},
      {"ensemble", {80.0 * E, 0.0, -40.0 * E}, carte.DIST_MAX, -moteur::PI / 2.0},
  };
}

// Each view is set, measured for 5 s, then captured; the capture starts once the measure is over,
// so its cost stays out of that view's figure.
moteur::Tache<> RobotEssai::_mesure_seule() {
  co_await _reel(2.0);
  const std::vector<Vue> vues = vues_mesure();
  for (const Vue& v : vues) {
    co_await vue(v.centre, v.distance, v.lacet);
    co_await mesurer(v.nom, 5.0);
    co_await capture("mesure_" + v.nom);
  }
  // The camera is still on « ensemble », the last view of the loop, so this figure compares
  // directly with the one before, fog aside.
  if (jeu && jeu->vision()) _scene(Scene::vision_active, {}, 0.0, false);
  co_await mesurer("ensemble sans brouillard", 5.0);
  co_await capture("mesure_ensemble_sans_brouillard");
  // La vue subjective d'une Aiguille : la caméra du drone, son HUD et sa minicarte.
  if (moteur::Lien<const Aiguille> A = jeu ? jeu->aiguille() : nullptr) {
    const Unite* eq = nullptr;
    for (const Unite* u : jeu->liste_unites())
      if (u->vivant && u->type == "pilotes" && u->camp == jeu->joueur()) eq = u;
    // Le décollage comme le joueur le fait : l'équipe choisie, « Aiguille », puis « Décoller » dans le
    // panneau ; il vole au pas suivant.
    if (eq) {
      selectionner({eq});
      co_await _reel(0.4);
      // A is tested again after each wait, because the link can empty while the routine is
      // suspended.
      if (moteur::Bouton* b = A ? A->btn_lancer.get() : nullptr) co_await _clic_bouton(*b);
      co_await _reel(0.3);
      moteur::Controle* panneau = A ? A->preparation.get() : nullptr;
      if (auto* b = panneau ? dynamic_cast<moteur::Bouton*>(panneau->trouver_descendant("AiguilleDecoller")) : nullptr)
        co_await _clic_bouton(*b);
      co_await _reel(0.4);
    }
    const Aiguille* a = A.get();
    // If the launch did not take, there is no drone: the subjective view is skipped and the
    // mock-ups and the log still follow.
    if (a && a->actif && a->drone) {
      if (const Unite* d = a->drone.get(); d && jeu->terrain()) {
        glm::vec3 q = d->position();
        q.y = jeu->terrain()->hauteur_sol(q.x, q.z) + 35.0f;
        Ordre o = Ordre::de_scene(Scene::aiguille_position);
        o.points = {q};
        _scene(std::move(o));
      }
      _scene(Scene::aiguille_cap, {}, -moteur::PI / 2.0);  // vers l'ennemi
      _scene(Scene::aiguille_tangage, {}, -0.25);
      co_await mesurer("vue subjective", 5.0);
      co_await capture("mesure_vue_subjective");
      Ordre sortie = Ordre::de_scene(Scene::aiguille_commande);
      sortie.commande = CommandeAiguille::sortir;
      _scene(std::move(sortie));
    }
  }
  if (moteur::Arguments::a("--captures-maquette")) co_await _captures_maquette(vues);
  for (const Mesure& m : mesures) moteur::journal("Mesure : " + m.nom + moteur::formater(" = %.1f images/s", m.ips));
  arbre()->quitter(0);
}

// Lists the living, visible units as fractions of the image: in 1600 × 900, a unit at (400, 450)
// gives x = 0.25 and y = 0.5. Without a battle or camera the result is an empty array.
std::string RobotEssai::maquette(glm::ivec2 taille) const {
  moteur::Json liste = moteur::Json::array();
  if (jeu && cam && cam->camera) {
    for (const Unite* u : jeu->liste_unites()) {
      // Units behind the camera go first, since projecting such a point can still give coordinates
      // inside the image.
      if (!u->vivant || !u->visible() || cam->camera->derriere(u->position())) continue;
      const glm::vec2 p = ecran(u->position());
      // Un point juste sur un bord compte encore dans l'image.
      if (p.x < 0.0f || p.y < 0.0f || p.x > taille.x || p.y > taille.y) continue;
      liste.push_back({{"camp", u->camp},
                       {"nom", u->nom},
                       {"type", u->type},
                       {"x", static_cast<double>(p.x) / taille.x},
                       {"y", static_cast<double>(p.y) / taille.y}});
    }
  }
  return moteur::json_compact_trie(liste);
}

// The views come by value, so the suspended routine owns them. Vision is put back on first, as
// _mesure_seule had turned it off.
moteur::Tache<> RobotEssai::_captures_maquette(std::vector<Vue> vues) {
  if (jeu && jeu->vision()) _scene(Scene::vision_active, {}, 0.0, true);
  std::vector<moteur::Lien<moteur::CoucheUi>> cachees;
  // The list is made before hiding anything, so layers that were already hidden stay hidden at the
  // end.
  couches_visibles(arbre()->racine(), cachees);
  for (auto& c : cachees) c->cacher();
  for (const Vue& v : vues) {
    if (v.nom != "départ" && v.nom != "près") continue;
    co_await vue(v.centre, v.distance, v.lacet);
    co_await _reel(1.0);
    // The list is computed right before the capture, so both describe the same framing.
    const std::string json = maquette(moteur::Camera3D::taille_vue());
    co_await capture("maquette_" + v.nom);
    const std::string chemin = dossier + "/maquette_" + v.nom + ".json";
    if (!moteur::Fichiers::ecrire(chemin, json)) moteur::avertir("maquette impossible à écrire : " + chemin);
  }
  // A layer may have gone during the waits, hence the test on each link.
  for (auto& c : cachees)
    if (c) c->montrer();
}

}  // namespace jeu
