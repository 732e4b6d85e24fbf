// Vues de contrôle (« --vue ») : quatre vues fixes, leur cadence et leur image, puis la fin du programme.
#include <cmath>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/tache.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/captures.h"

namespace jeu {

namespace {
// Quelques épaves pour l'image : des dégâts qui dépassent tout.
void detruire_pour_la_vue(Unite& u) { u.subir(99999.0, u.position() + glm::vec3(10.0f, 0.0f, 0.0f), "canon", nullptr); }

// Runs as a coroutine spread over many frames and holds p by reference, so the battle must outlive
// it. It wrecks a few units, then for each view sets the camera, waits, measures the frame rate
// and asks for an image.
moteur::Tache<> vues_de(Principal& p) {
  moteur::Arbre& a = *p.arbre();
  const std::string dossier = dossier_captures();
  // Comme « --mesure » : le dossier (et ses parents) est créé ; une image non écrite fait échouer.
  if (PorteCaptures::de(a) && !moteur::Fichiers::creer_dossier(dossier))
    moteur::avertir("dossier des captures impossible à créer : " + dossier);
  int ratees = 0;
  for (Unite* u : p.liste_unites()) {
    const std::string& n = u->nom;
    // Matches "alpha_0" but not "alpha_10". The size test keeps the subtraction from wrapping on a
    // short name.
    const bool premiere = n.size() >= 2 && n.compare(n.size() - 2, 2, "_0") == 0;
    if (u->camp == 0 && (u->type == "echo" || premiere)) detruire_pour_la_vue(*u);
  }
  const Terrain& t = *p.terrain();
  struct V {
    glm::vec2 sol;
    double distance, lacet;
  };
  const V vues[4] = {
      {{-560.0f, static_cast<float>(t.route_z(-560.0))}, 120.0, -moteur::PI / 2.0},
      {{600.0f, static_cast<float>(t.route_z(600.0))}, 110.0, 0.6 * moteur::PI},
      {t.pont.centre, 140.0, 0.6},
      {{0.0f, 0.0f}, 950.0, 0.0},
  };
  for (int i = 0; i < 4; ++i) {
    CameraCommandement& c = *p.cam();
    c.centrer_sur(glm::vec3(vues[i].sol.x, 0.0f, vues[i].sol.y), true);
    // Current and wanted values are set together, so the camera has no gap left to close during
    // the measurement.
    c.distance = c.distance_voulue = vues[i].distance;
    c.lacet = c.lacet_voulu = vues[i].lacet;
    co_await moteur::attendre_jeu(1.5);
    const std::int64_t t0 = moteur::Horloges::monotone_us();
    const std::uint64_t i0 = a.images_dessinees();
    co_await moteur::attendre_jeu(3.0);
    // The wait is in game time but the rate uses the monotonic clock: 180 images in 3 real seconds
    // give 60. The floor prevents a division by zero.
    const double ecoule = std::max(1e-6, (moteur::Horloges::monotone_us() - t0) / 1e6);
    const double ips = static_cast<double>(a.images_dessinees() - i0) / ecoule;
    // Without a capture port only the rate is logged, and nothing counts as failed.
    if (PorteCaptures* porte = PorteCaptures::de(a)) {
      const std::string chemin = dossier + moteur::formater("/vue_%d.png", i);
      if (!co_await porte->png_suivante(chemin)) {
        moteur::avertir("capture impossible à écrire : " + chemin);
        ++ratees;
      }
    }
    moteur::journal(moteur::formater("vue %d : %.1f images/s", i, ips));
  }
  // One unwritten image is enough for exit code 1.
  a.quitter(ratees > 0 ? 1 : 0);
}
}  // namespace

void Principal::_vues() { lancer(vues_de(*this)); }

}  // namespace jeu
