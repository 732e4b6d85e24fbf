/*
 * Runs the fire support that comes from batteries placed beyond the edges of the large map, for
 * the player on request and for the opponent at intervals. Both sides put their shells in the same
 * queue, each with a delay before it reaches the map. tic counts these delays down, and _entrer
 * turns a shell that is due into an ordinary shell in flight of Artillerie, which must exist for
 * it to appear. A living radar on the other side lengthens the wait before the next salvo.
 */
#include "scripts/appui/appui_hors_carte.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

namespace {

// Distance in the horizontal plane; height is ignored.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Secondes entières arrondies au-dessus.
int secondes_haut(double s) { return static_cast<int>(std::ceil(s - 1e-9)); }

}  // namespace

AppuiHorsCarte::AppuiHorsCarte() : ComposantBataille("AppuiHorsCarte") {}

// Also false without a battle, so methods that leave when it is false can use jeu afterwards
// without testing it.
bool AppuiHorsCarte::actif() const { return jeu && jeu->config().carte.grand; }

// Returns the whole flight time and the final part spent over the map, which never exceeds the
// whole. A flight of 20 s gives 12 s visible; one of 5 s would give 6 and is limited to 5.
std::pair<double, double> AppuiHorsCarte::_vol(const glm::vec3& depart, const glm::vec3& p, const char* piece) const {
  const double vol = 2.0 + au_sol(depart, p) / Artillerie::piece(piece, true).vol;
  return {vol, std::min(vol, 4.0 + 0.4 * vol)};
}

// --- Le joueur ---

void AppuiHorsCarte::demander() {
  // A second press while a zone is awaited cancels the request. This comes before the recharge
  // test so that cancelling stays possible.
  if (jeu && jeu->attend(Attente::appui_voisin)) {
    jeu->couper_attente(Attente::appui_voisin);
    _annoncer(Annonce::appui_voisin_annule);
    return;
  }
  if (recharge > 0.0) {
    // Seconds are rounded up, so 12.1 shows 13 and the display never reaches 0 while time remains.
    _annoncer(Annonce::appui_voisin_recharge, secondes_haut(recharge));
    return;
  }
  if (PorteAttentes* a = jeu ? jeu->attentes() : nullptr) a->armer(Attente::appui_voisin);
  _annoncer(Annonce::appui_voisin_zone_a_toucher);
}

// The wait ends whatever the result. An empty string means the salvo has left; otherwise the
// string gives the reason.
std::string AppuiHorsCarte::viser(std::optional<glm::vec3> point) {
  if (jeu) jeu->couper_attente(Attente::appui_voisin);
  if (!point) return "annulé";
  const std::string r = tir_joueur(*point);
  if (!r.empty()) _annoncer(Annonce::appui_voisin_impossible, r);
  return r;
}

// Refusals come first and change nothing. Once recharge is set the salvo is committed.
std::string AppuiHorsCarte::tir_joueur(const glm::vec3& p) {
  if (!actif()) return "seulement sur la grande carte";
  if (recharge > 0.0) return moteur::formater("la batterie recharge (%d s)", secondes_haut(recharge));
  Principal& j = *jeu;
  const int camp = j.joueur();
  const int autre = 1 - camp;
  if (!j.artillerie() || !j.artillerie()->zone_reperee(camp, p)) return "zone non repérée par vos unités";
  recharge = RECHARGE_JOUEUR;
  ++salves[static_cast<std::size_t>(camp)];
  // The battery sits west of the map at the target's own z, so the shells arrive straight along x.
  const glm::vec3 depart(static_cast<float>(-j.config().carte.DEMI - RECUL_JOUEUR), 0.0f, p.z);
  const auto [vol, vu] = _vol(depart, p, PIECE_JOUEUR);
  // Shell k enters after vol - vu and then flies for vu, so it lands at TRANSMISSION + vol + k
  // times ECART_COUPS. With a flight of 20 s, 12 of them visible, the first enters 8 s after the
  // transmission.
  for (int k = 0; k < COUPS_JOUEUR; ++k)
    file.push_back(CoupHorsCarte{TRANSMISSION + ECART_COUPS * k + vol - vu, vu, p, camp, PIECE_JOUEUR,
                                 DISPERSION_JOUEUR, depart});
  _annoncer(Annonce::appui_voisin_en_route, COUPS_JOUEUR, static_cast<int>(TRANSMISSION + vol));
  if (_radar(autre)) {
    ++contre_batterie[static_cast<std::size_t>(autre)];
    const double retard = RETARD_CONTRE_BATTERIE / 2.0;
    // The penalty is added to the recharge just set, so it must come after that assignment.
    recharge += retard;
    _annoncer(Annonce::batterie_voisine_localisee, static_cast<int>(retard));
  }
  return "";
}

// --- L'adversaire ---

std::optional<glm::vec3> AppuiHorsCarte::salve_kostrava() {
  if (!actif()) return std::nullopt;
  Principal& j = *jeu;
  const int cible_camp = j.joueur();
  const int camp = 1 - cible_camp;
  const std::size_t c = static_cast<std::size_t>(camp);
  // Les unités au sol du joueur, puis celles que l'adversaire voit : la plus entourée l'emporte, la
  // première trouvée à égalité.
  std::vector<const Unite*> au_sol_joueur;
  for (const Unite* u : j.liste_unites())
    if (u->camp == cible_camp && u->vivant && !u->aerien) au_sol_joueur.push_back(u);
  const Unite* cible = nullptr;
  int meilleur = 0;
  // Only units the opponent sees can be targets, but unseen neighbours still count in the group.
  // The unit counts itself, so a lone visible one scores 1 and is enough to beat the initial 0.
  for (const Unite* u : au_sol_joueur) {
    if (!u->visible_pour[c]) continue;
    int n = 0;
    for (const Unite* o : au_sol_joueur)
      if (au_sol(o->position(), u->position()) < RAYON_GROUPE) ++n;
    if (n > meilleur) {
      meilleur = n;
      cible = u;
    }
  }
  if (!cible) return std::nullopt;
  const glm::vec3 p = cible->position();
  ++salves[c];
  const glm::vec3 depart(static_cast<float>(j.config().carte.DEMI + RECUL_KOSTRAVA), 0.0f, p.z);
  const auto [vol, vu] = _vol(depart, p, PIECE_KOSTRAVA);
  // Unlike the player's salvo there is no transmission delay, and the shells follow each other at
  // half the gap.
  for (int k = 0; k < COUPS_KOSTRAVA; ++k)
    file.push_back(CoupHorsCarte{ECART_COUPS / 2.0 * k + vol - vu, vu, p, camp, PIECE_KOSTRAVA, DISPERSION_KOSTRAVA,
                                 depart});
  // Le texte reste à l'état (le dernier départ ennemi), écrit par la table comme au fil.
  const int impact = static_cast<int>(vol);
  derniere_alerte = texte_annonce(Annonce::roquettes_ennemies, std::vector<ValeurAnnonce>{impact, cible->nom});
  _annoncer(Annonce::roquettes_ennemies, impact, cible->nom);
  if (_radar(cible_camp)) {
    ++contre_batterie[static_cast<std::size_t>(cible_camp)];
    prochaine_kostrava += RETARD_CONTRE_BATTERIE;
    _annoncer(Annonce::riposte_hors_carte, static_cast<int>(RETARD_CONTRE_BATTERIE));
  }
  return p;
}

bool AppuiHorsCarte::_radar(int camp) const {
  if (!jeu) return false;
  for (const Unite* u : jeu->liste_unites())
    if (u->camp == camp && u->vivant &&
        (u->type == "zorkan" || u->type == "effraie" || (u->donnees && u->donnees->radar_cb)))
      return true;
  return false;
}

// --- Pas de la bataille ---

void AppuiHorsCarte::tic(double pas) {
  if (!actif() || jeu->fini() || pas <= 0.0) return;
  recharge = std::max(0.0, recharge - pas);
  // De la dernière à la première : un coup qui entre quitte la file sans déranger les suivants.
  for (std::size_t i = file.size(); i-- > 0;) {
    file[i].t -= pas;
    if (file[i].t > 0.0) continue;
    // Copied before the erase, which invalidates the element.
    const CoupHorsCarte c = file[i];
    file.erase(file.begin() + static_cast<long>(i));
    _entrer(c);
  }
  prochaine_kostrava -= pas;
  if (prochaine_kostrava <= 0.0) {
    // Reset before the salvo, because salve_kostrava may add the counter-battery delay to this
    // value. When no target is found, the next try waits a full period.
    prochaine_kostrava = PERIODE_KOSTRAVA;
    salve_kostrava();
  }
}

void AppuiHorsCarte::_entrer(const CoupHorsCarte& c) {
  Principal& j = *jeu;
  Artillerie* a = j.artillerie().get();
  if (!a) return;
  // Le point de chute, tiré comme celui d'un coup d'artillerie : dispersion normale circulaire.
  moteur::Aleatoire& alea = j.alea();
  const double angle = alea.reel(0.0, moteur::DEUX_PI);
  // The floor keeps the logarithm finite and limits the scatter to about 3.03 sigma. A draw of 0.5
  // gives about 0.83 sigma.
  const double tirage = std::max(alea.reel(), 0.0001);
  const double r = c.sigma * 0.7071 * std::sqrt(-2.0 * std::log(tirage));
  glm::vec3 chute =
      c.p + glm::vec3(static_cast<float>(std::cos(angle) * r), 0.0f, static_cast<float>(std::sin(angle) * r));
  // The point is brought back inside the map before the ground height is read, so that y belongs
  // to the final x and z.
  chute = j.config().carte.dans_carte(chute, 5.0);
  if (j.terrain()) chute.y = j.terrain()->hauteur(chute.x, chute.z);
  // L'entrée : le bord de la carte du côté du départ, à 1200 m, au z de la chute.
  const double demi = j.config().carte.DEMI;
  const glm::vec3 bord(static_cast<float>(std::clamp(double(c.depart.x), -demi, demi)),
                       static_cast<float>(HAUTEUR_ENTREE), chute.z);
  ++coups[static_cast<std::size_t>(c.camp)];
  ObusEnVol o;
  o.p = chute;
  // Only the visible part of the flight remains here, as the rest was spent in the queue.
  o.total = c.vu;
  o.piece = c.piece;
  o.camp = c.camp;
  o.depart = bord;
  o.apogee = APOGEE;
  o.vise = c.p;
  o.noeud = a->_noeud_obus();
  if (auto* n = o.noeud.get()) n->regler_position(bord);
  a->obus_en_vol.push_back(std::move(o));
}

// --- Bouton ---

void AppuiHorsCarte::boutons(AtelierBarre& hud, moteur::Controle& boite) {
  const auto& fabrique = hud.bouton;
  if (!fabrique) return;
  // The callback holds a link instead of this, so a press after the component is gone does
  // nothing.
  moteur::Lien<AppuiHorsCarte> moi(this);
  std::unique_ptr<moteur::Bouton> b = fabrique(
      "Appui voisin",
      [moi] {
        if (AppuiHorsCarte* a = moi.get()) a->demander();
      },
      glm::vec2(180.0f, 56.0f));
  if (!b) return;
  b->regler_nom("AppuiVoisin");
  b->regler_info_bulle(
      "Obusiers du secteur voisin (hors carte, 15 km à l'ouest) : 3 obus sur une zone repérée, toutes les 2 min");
  b->regler_taille_police(17);
  b->regler_couleur_texte(glm::vec4(1.0f, 0.85f, 0.5f, 1.0f));
  b->cacher();
  btn = boite.ajouter(std::move(b));
}

void AppuiHorsCarte::maj_boutons(const std::vector<Unite*>& sel) {
  moteur::Bouton* b = btn.get();
  if (!b) return;
  bool choisies = false;
  for (const Unite* u : sel)
    if (u && u->vivant) choisies = true;
  const bool attend = jeu && jeu->attend(Attente::appui_voisin);
  // While a zone is awaited the button stays visible even with nothing selected, so the request
  // can still be cancelled.
  b->regler_visible(actif() && (choisies || attend));
  std::string t = "Appui voisin";
  if (attend)
    t = "Touchez la zone…";
  else if (recharge > 0.0)
    t = moteur::formater("Appui voisin (%d s)", secondes_haut(recharge));
  if (b->texte() != t) b->regler_texte(t);
}

}  // namespace jeu
