// Les valeurs de la vue de l'Aiguille (textes, jauges), ses boutons et leur toucher. Le dessin est
// celui de l'interface (PilotageAiguille), qui lit ces valeurs.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/scene/camera.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

// Falls back to 1 without a battle or with a scale that is not positive, so callers can divide by
// it.
double Aiguille::echelle_ui() const { return jeu && jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0; }

// A view 1920 pixels wide at scale 1.5 is 1280 units wide.
glm::vec2 Aiguille::taille_hud() const {
  return glm::vec2(moteur::Camera3D::taille_vue()) / static_cast<float>(echelle_ui());
}

// Rectangles are in interface units, anchored to the right edge. Touch moves "plonger" to the
// bottom, near the right stick, and "verrou" exists only there, while a living unit is locked.
std::map<std::string, moteur::Rect2D> Aiguille::rects_boutons() const {
  const glm::vec2 t = taille_hud();
  const float W = t.x, H = t.y;
  std::map<std::string, moteur::Rect2D> r;
  r["quitter"] = {{W - 196.0f, 14.0f}, {182.0f, 50.0f}};
  r["poser"] = {{W - 196.0f, 72.0f}, {182.0f, 50.0f}};
  r["aide"] = {{W - 196.0f, 130.0f}, {182.0f, 44.0f}};
  if (entrees.tactile) {
    r["plonger"] = {{W - 330.0f, H - 330.0f}, {170.0f, 90.0f}};
    if (const Unite* v = verrou.get(); v && v->vivant) r["verrou"] = {{W - 330.0f, H - 430.0f}, {170.0f, 70.0f}};
  } else {
    r["plonger"] = {{W - 196.0f, 182.0f}, {182.0f, 50.0f}};
  }
  return r;
}

// Returns true when the press fell on a button, so callers do not also treat it as a shot at the
// view. Positions arrive in screen pixels and are converted first.
bool Aiguille::_clic_bouton_hud(glm::vec2 ecran) {
  const glm::vec2 p = ecran / static_cast<float>(echelle_ui());
  const auto rects = rects_boutons();
  for (const char* cle : {"quitter", "poser", "aide", "plonger", "verrou"}) {
    auto it = rects.find(cle);
    if (it == rects.end()) continue;
    const moteur::Rect2D& r = it->second;
    if (!r.contient(p)) continue;
    const std::string k = cle;
    using C = CommandeAiguille;
    if (k == "quitter") _commander(C::sortir);
    if (k == "poser") _commander(C::poser);
    if (k == "aide") _commander(C::aide);
    if (k == "plonger") _commander(C::plonger);
    // No point is passed, so this locks around the centre of the view and not around the button.
    if (k == "verrou") _commander(C::verrouiller);
    return true;
  }
  return false;
}

// The unit is chosen before rounding: 1234 gives "1.2 km", 999.4 gives "999 m". A negative rest
// shows as 0 m.
std::string Aiguille::texte_fil(double reste) {
  reste = std::max(0.0, reste);
  if (reste >= 1000.0) return moteur::formater("%.1f km", reste / 1000.0);
  return moteur::formater("%d m", static_cast<int>(std::lround(reste)));
}

// Seconds are cut, not rounded: 125.9 gives "2:05". A negative charge shows "0:00".
std::string Aiguille::texte_batterie(double s) {
  const int t = std::max(0, static_cast<int>(s));
  return moteur::formater("%d:%02d", t / 60, t % 60);
}

// The yaw grows to the left while a compass heading grows to the right, hence the minus sign: a
// yaw of a quarter turn reads 270°.
std::string Aiguille::texte_cap(double l) {
  double a = std::fmod(-l, 2.0 * moteur::PI);
  if (a < 0.0) a += 2.0 * moteur::PI;
  // The modulo follows the rounding because 359.6 rounds to 360 and must read 000.
  const int deg = static_cast<int>(std::lround(a * 180.0 / moteur::PI)) % 360;
  return moteur::formater("%03d°", deg);
}

void Aiguille::maj_hud() {
  Unite* d = drone.get();
  if (!d || !jeu) return;
  ValeursHud v;
  const double reste = std::max(0.0, bobine - fil_utilise);
  // Without a spool the gauge is empty, which also avoids dividing by zero.
  v.fil = bobine > 0.0 ? reste / bobine : 0.0;
  v.fil_txt = texte_fil(reste);
  v.batterie = std::max(0.0, batterie) / BATTERIE;
  v.batterie_txt = texte_batterie(batterie);
  const glm::vec3 p = d->position();
  const double sol = jeu->terrain() ? jeu->terrain()->hauteur_sol(p.x, p.z) : 0.0;
  // Height above the ground under the drone, so it changes over relief even in level flight.
  v.alt = moteur::formater("%d m", static_cast<int>(std::lround(p.y - sol)));
  v.vit = moteur::formater("%d km/h", static_cast<int>(std::lround(glm::length(vel) * 3.6)));
  v.cap = texte_cap(lacet);
  v.tension = tension;
  v.etat = pose ? "POSÉ (embuscade)" : (plongee ? "PLONGÉE" : "");
  v.aide = AIDES[static_cast<std::size_t>(std::clamp(aide, 0, 2))];
  const std::string cle = CHARGES.count(d->charge_aiguille) ? d->charge_aiguille : "creuse";
  v.charge = CHARGES.at(cle).nom;
  v.camera = marque(*d, MARQUE_CAMERA) == "thermique" ? "Thermique" : "Jour";
  if (nom_sous_feu) {
    const std::string n = nom_sous_feu();
    if (!n.empty()) v.feu = "Sous le feu : " + n;
  }
  if (Unite* eq = equipe.get()) {
    const glm::vec3 q = eq->position() - p;
    const double dir = std::atan2(-q.x, -q.z);
    // Bearing of the pilots relative to the view: 0 is straight ahead, positive is to the left. It
    // stays unset when the team is gone.
    v.pilote_cap = std::remainder(dir - lacet, 2.0 * moteur::PI);
    v.pilote_dist = moteur::formater("%d m", static_cast<int>(std::lround(std::hypot(q.x, q.z))));
  }
  // Les textes seuls comptent pour les changements (les jauges suivent).
  auto textes = [](const ValeursHud& h) {
    return std::tie(h.fil_txt, h.batterie_txt, h.alt, h.vit, h.cap, h.etat, h.aide, h.charge, h.camera, h.feu,
                    h.pilote_dist);
  };
  if (!hud || textes(*hud) != textes(v)) ++changements_hud;
  // Stored even when no text changed, so the gauges and the pilots' bearing keep moving.
  hud = v;
}

}  // namespace jeu
