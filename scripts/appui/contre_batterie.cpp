/*
 * Finds enemy guns by radar or by ear, remembers where they seem to be, and makes friendly guns
 * answer. On each step tic brings the radars up to date, then tests the shells in flight against
 * them, ages the stored localisations and, at intervals, looks for a gun able to fire back.
 * Sightings reach localiser, which merges repeats into one entry whose error shrinks; _posture
 * picks its targets from these entries. Both camps follow this path with their own lists, indexed
 * by camp number 0 or 1. After a salvo, deplacer_apres_salve looks for a new place for the gun.
 */
#include "scripts/appui/contre_batterie.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/marques_sol.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Ground distance, height left out.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

}  // namespace

ContreBatterie::ContreBatterie() : ComposantBataille("ContreBatterie") {}

// --- Radars ---

bool ContreBatterie::est_radar(const Unite* u) {
  // Accepts null and rejects the dead, so callers need not test for either.
  return u && u->vivant && std::find(RADARS.begin(), RADARS.end(), u->type) != RADARS.end();
}

// Gives a pointer into `radars`, or null if the unit was not registered yet. Do not keep it across
// an insertion or a removal.
ContreBatterie::EtatRadar* ContreBatterie::_etat(const Unite& u) {
  for (auto& [id, e] : radars)
    if (id == u.id()) return &e;
  return nullptr;
}

const ContreBatterie::EtatRadar* ContreBatterie::_etat(const Unite& u) const {
  for (const auto& [id, e] : radars)
    if (id == u.id()) return &e;
  return nullptr;
}

bool ContreBatterie::actif(const Unite& u) const {
  if (!est_radar(&u)) return false;
  const EtatRadar* e = _etat(u);
  // A radar works once it has stood still for the whole of MISE_EN_MARCHE; a single step of
  // movement brings the count back to zero.
  return e && e->arret >= MISE_EN_MARCHE;
}

bool ContreBatterie::brouille(const Unite& u) const {
  if (!jeu) return false;
  // Two sources are tried: a living enemy « sirene » within its own jamming range, then the total
  // jamming of the player's faction.
  for (const Unite* s : jeu->liste_unites())
    if (s->vivant && s->camp != u.camp && s->type == "sirene" && s->donnees->brouillage &&
        au_sol(s->position(), u.position()) <= *s->donnees->brouillage)
      return true;
  return jeu->capacites() && jeu->capacites()->sous_brouillage_total(u);
}

bool ContreBatterie::dans_secteur(const Unite& r, const glm::vec3& p) const {
  // Large-scale units have their range multiplied by 20.
  const double portee = PORTEE * (r.echelle().grand ? 20.0 : 1.0);
  const glm::vec3 o = r.position();
  const double vx = double(p.x) - o.x, vz = double(p.z) - o.z;
  const double d = std::hypot(vx, vz);
  if (d > portee) return false;
  // Under one metre the direction means little and the division below could be by zero, so the
  // point counts as seen.
  if (d < 1.0) return true;
  // A heading of 0 looks towards -z. For a radar at the origin and a point at (100, 0, -100), the
  // cosine is 100 / 141.4 = 0.707, so the point is 45 degrees off the axis.
  const double ax = -std::sin(r.lacet), az = -std::cos(r.lacet);
  // Rounding can push the cosine just past 1, where acos has no value.
  const double c = std::clamp((ax * vx + az * vz) / d, -1.0, 1.0);
  // SECTEUR is the full opening, hence the half on each side: with 120, the point may be up to 60
  // degrees off the axis.
  return std::acos(c) <= (SECTEUR / 2.0) * moteur::PI / 180.0 + 1e-9;
}

std::string ContreBatterie::texte(const Unite& u) const {
  if (!est_radar(&u)) return "";
  if (!actif(u)) {
    // Tells a radar that is starting up from one that is moving, for which the text is empty.
    const EtatRadar* e = _etat(u);
    return e && e->arret > 0.0 && e->arret < MISE_EN_MARCHE ? "mise en marche" : "";
  }
  return brouille(u) ? "brouillé" : "radar en marche";
}

// --- Pas de la bataille ---

void ContreBatterie::tic(double pas) {
  Principal* j = jeu.get();
  if (!j || j->fini() || pas <= 0.0) return;
  // The radars come before the shells, so that a radar starting or stopping in this step is judged
  // on its new state.
  _radars(pas);
  _guetter_obus();
  _entretenir(pas);
  _t_posture -= pas;
  if (_t_posture <= 0.0) {
    _t_posture = PERIODE_POSTURE;
    _posture();
  }
}

void ContreBatterie::_radars(double dt) {
  Principal& j = *jeu;
  const double t = j.temps();
  for (Unite* u : j.liste_unites()) {
    // The type is compared directly because est_radar rejects the dead, and a dead radar must come
    // through here for its entry to be removed.
    if (std::find(RADARS.begin(), RADARS.end(), u->type) == RADARS.end()) continue;
    if (!u->vivant) {
      std::erase_if(radars, [u](const auto& e) { return e.first == u->id(); });
      continue;
    }
    // Until its counter-battery is active, Kostrava gets no new radar entries, so its radars
    // detect nothing.
    if (u->camp == Unite::KOSTRAVA && !kostrava_actif) continue;
    EtatRadar* e = _etat(*u);
    if (!e) {
      radars.push_back({u->id(), EtatRadar{moteur::Lien<Unite>(u), 0.0}});
      // The address is taken after the insertion, which may have moved the entries.
      e = &radars.back().second;
    }
    const bool arrete = u->vitesse < 0.5 && u->route.empty();
    e->arret = arrete ? e->arret + dt : 0.0;
    const double but = arrete ? 0.9 : 0.0;
    // The mast turns by 0.6 per second at most: rising from 0 to 0.9 takes 1.5 s, and it comes
    // down at the same pace when the radar leaves.
    u->canon_angle += std::clamp(but - u->canon_angle, -0.6 * dt, 0.6 * dt);
    if (!actif(*u)) continue;
    // Un radar en marche émet : un véhicule de guerre électronique ennemi proche le situe.
    const int autre = 1 - u->camp;
    const double portee = REPERAGE_EMISSION * j.config().carte.brouillage();
    for (const Unite* g : j.liste_unites())
      if (g->camp == autre && g->vivant && g->donnees->brouillage && au_sol(g->position(), u->position()) <= portee) {
        double& r = u->revele_jusqu[static_cast<std::size_t>(autre)];
        // Renewed at each step for one second ahead, so the radar stays revealed a moment after
        // the jammer goes away. The max keeps a longer revelation that is already running.
        r = std::max(r, t + 1.0);
        break;
      }
  }
}

void ContreBatterie::_guetter_obus() {
  Principal& j = *jeu;
  if (!j.artillerie()) return;
  for (ObusEnVol& o : j.artillerie()->obus_en_vol) {
    // A shell can be picked up only after part of its flight: if VU_APRES were 0.25, one lasting
    // 20 s would be visible from 5 s on.
    if (o.t < VU_APRES * o.total) continue;
    // The camp that can detect the shell is the one it was not fired by.
    const int camp = 1 - o.camp;
    const std::size_t c = static_cast<std::size_t>(camp);
    if (o.vu_cb[c]) continue;
    const moteur::Noeud3D* n = o.noeud.get();
    if (!n) continue;
    const glm::vec3 ici = n->position();
    for (const auto& [id, e] : radars) {
      const Unite* r = e.radar.get();
      if (!r || r->camp != camp || !r->vivant || !actif(*r) || brouille(*r) || !dans_secteur(*r, ici)) continue;
      // One sighting per shell and per camp: several radars covering the same shell do not improve
      // the error several times.
      o.vu_cb[c] = true;
      ++obus_vus[c];
      Unite* auteur = o.auteur.get();
      // If the gun no longer exists, the departure point of the shell stands in for its position.
      localiser(camp, auteur, auteur ? auteur->position() : o.depart, "radar");
      break;
    }
  }
}

// --- Localisations ---

void ContreBatterie::ecoute(const Unite& piece) {
  // The cast only serves to fit the parameter of localiser, which stores a link to the gun and
  // does not modify it.
  localiser(1 - piece.camp, const_cast<Unite*>(&piece), piece.position(), "ecoute");
}

void ContreBatterie::localiser(int camp, Unite* piece, glm::vec3 vrai, const std::string& source) {
  if (!jeu) return;
  Principal& j = *jeu;
  const Terrain* ter = j.terrain().get();
  if (ter) vrai.y = ter->hauteur(vrai.x, vrai.z);
  // Id 0 stands for a gun that is gone; such reports are merged by place alone.
  const std::uint64_t id = piece ? piece->id() : 0;
  std::vector<Localisation>& liste = localisations[static_cast<std::size_t>(camp)];
  Localisation* l = nullptr;
  // Compared with the true place, not the estimated one. A gun that fires again after moving
  // farther than MEME_LIEU opens a new entry, and the old one expires by itself.
  for (Localisation& x : liste)
    if (x.piece_id == id && au_sol(x.vrai, vrai) <= MEME_LIEU) {
      l = &x;
      break;
    }
  if (!l) {
    Localisation n;
    n.piece = piece;
    n.piece_id = id;
    n.vrai = n.pos = vrai;
    n.source = source;
    liste.push_back(std::move(n));
    l = &liste.back();
  }
  double erreur = 0.0, delai = 0.0;
  if (source == "radar") {
    ++l->n_radar;
    // The error falls with the square root of the sightings, down to a floor: starting from 100 m,
    // four sightings give 50 m and nine give 33 m. Radar and listening keep separate counts.
    erreur = std::max(ERREUR_RADAR_MIN, ERREUR_RADAR / std::sqrt(double(l->n_radar)));
    delai = CALCUL_RADAR;
    // Once radar has contributed, the entry stays marked as radar even if later reports come from
    // listening.
    l->source = "radar";
  } else {
    ++l->n_ecoute;
    erreur = std::max(ERREUR_ECOUTE_MIN, ERREUR_ECOUTE / std::sqrt(double(l->n_ecoute)));
    delai = CALCUL_ECOUTE;
  }
  // The estimate is redrawn only when the error improves, so a less precise report does not make
  // the mark jump about.
  if (erreur < l->erreur) {
    l->erreur = erreur;
    const double a = j.alea().reel(0.0, moteur::DEUX_PI);
    // The offset is 20 to 90 % of the error: for 50 m, the estimate lies 10 to 45 m from the gun,
    // so it neither falls on it nor leaves the circle.
    const double f = j.alea().reel(0.2, 0.9);
    glm::vec3 p = vrai + glm::vec3(static_cast<float>(std::cos(a) * erreur * f), 0.0f,
                                   static_cast<float>(std::sin(a) * erreur * f));
    if (ter) p.y = ter->hauteur(p.x, p.z);
    l->pos = p;
  }
  // The earliest time is kept, so a new report cannot delay a localisation already being computed,
  // while the memory starts afresh.
  l->pret = std::min(l->pret, j.temps() + delai);
  l->jusqu = j.temps() + MEMOIRE;
}

bool ContreBatterie::pret(const Localisation& l) const {
  const double t = jeu ? jeu->temps() : 0.0;
  // Usable from the end of the computation until the memory runs out, that last instant excluded.
  return t >= l.pret && t < l.jusqu;
}

bool ContreBatterie::zone_localisee(int camp, const glm::vec3& p) const {
  // A precise localisation still covers 25 m around its estimated point.
  for (const Localisation& l : localisations[static_cast<std::size_t>(camp)])
    if (pret(l) && au_sol(l.pos, p) <= std::max(25.0, l.erreur)) return true;
  return false;
}

std::vector<PointRadar> ContreBatterie::points_radar() const {
  std::vector<PointRadar> v;
  if (!jeu) return v;
  for (const Localisation& l : localisations[static_cast<std::size_t>(jeu->joueur())])
    if (pret(l)) {
      PointRadar p;
      p.pos = {l.pos.x, l.pos.z};
      p.couleur = {1.0f, 0.5f, 0.25f};
      p.rayon = 3.5f;
      p.forme = "croix";
      v.push_back(std::move(p));
    }
  return v;
}

void ContreBatterie::_entretenir(double) {
  Principal& j = *jeu;
  const double t = j.temps();
  for (int camp = 0; camp < 2; ++camp) {
    std::vector<Localisation>& liste = localisations[static_cast<std::size_t>(camp)];
    // Backwards, since expired entries are erased on the way.
    for (std::size_t i = liste.size(); i-- > 0;) {
      Localisation& l = liste[i];
      if (t >= l.jusqu) {
        // The mark on the ground belongs to the scene, so it is released before the entry that
        // holds its link disappears.
        if (auto* n = l.noeud.get()) n->liberer();
        liste.erase(liste.begin() + static_cast<long>(i));
        continue;
      }
      // The enemy's localisations age in the same way but are neither drawn nor announced.
      if (camp != j.joueur() || !pret(l)) continue;
      _marquer(l);
      // One message per 10 s for all localisations together, so a barrage does not flood the
      // player.
      if (t - _message_loc_t > 10.0) {
        _message_loc_t = t;
        _annoncer(Annonce::depart_localise, l.source == "radar", static_cast<int>(l.erreur));
      }
    }
  }
}

void ContreBatterie::_marquer(Localisation& l) {
  const double t = jeu->temps();
  // An existing mark is kept unless it is at least 1 s old and the error has changed by 0.5 m or
  // more, which spares rebuilding it at each step.
  if (l.noeud && !(t - l.affiche_t >= 1.0 && std::abs(l.erreur - l.erreur_affichee) >= 0.5)) return;
  if (auto* n = l.noeud.get()) n->liberer();
  if (!_materiau_croix) _materiau_croix = marques_sol::materiau_plat({1.0f, 0.45f, 0.25f}, 0.85f);
  // The ring follows the error but does not go below 8 m: an error of 30 m gives a band from 29 to
  // 30 m.
  const float e = static_cast<float>(std::max(8.0, l.erreur));
  l.noeud = marques_sol::anneau_croix(*jeu, l.pos + glm::vec3(0.0f, 1.5f, 0.0f), e - 1.0f, e, {10.0f, 0.6f, 1.2f},
                                      _materiau_croix);
  l.erreur_affichee = l.erreur;
  l.affiche_t = t;
}

// --- Posture et déplacement après la salve ---

bool ContreBatterie::peut_posture(const Unite* u) { return Artillerie::est_piece(u); }

bool ContreBatterie::en_posture(const Unite& u) const {
  // For Kostrava one switch covers the whole camp; the other guns each carry their own setting.
  if (u.camp == Unite::KOSTRAVA) return kostrava_actif;
  const RoleArtillerie* ra = u.artillerie();
  return ra && ra->contre_batterie;
}

bool ContreBatterie::se_deplace(const Unite& u) const {
  if (u.camp == Unite::KOSTRAVA) return kostrava_actif;
  const RoleArtillerie* ra = u.artillerie();
  return ra && ra->tirer_deplacer;
}

bool ContreBatterie::basculer_posture(const std::vector<Unite*>& unites) {
  std::vector<Unite*> pieces;
  for (Unite* u : unites)
    if (peut_posture(u) && u->artillerie()) pieces.push_back(u);
  if (pieces.empty()) return false;
  // A mixed group is first brought into the posture; only a group already wholly in it leaves it.
  // The result is the new state, and also false when there is no gun.
  const bool tous = std::all_of(pieces.begin(), pieces.end(), [this](const Unite* u) { return en_posture(*u); });
  for (Unite* u : pieces) u->artillerie()->contre_batterie = !tous;
  const int n = static_cast<int>(pieces.size());
  _annoncer(Annonce::contre_batterie_basculee, !tous, n);
  return !tous;
}

bool ContreBatterie::basculer_deplacement(const std::vector<Unite*>& unites) {
  std::vector<Unite*> pieces;
  for (Unite* u : unites)
    if (peut_posture(u) && u->artillerie()) pieces.push_back(u);
  if (pieces.empty()) return false;
  const bool tous = std::all_of(pieces.begin(), pieces.end(), [this](const Unite* u) { return se_deplace(*u); });
  // Same switch as for the posture, on the setting that makes a gun move after its salvo.
  for (Unite* u : pieces) u->artillerie()->tirer_deplacer = !tous;
  _annoncer(Annonce::deplacement_apres_salve, !tous);
  return !tous;
}

void ContreBatterie::_posture() {
  Principal& j = *jeu;
  Artillerie* arti = j.artillerie().get();
  if (!arti) return;
  const double t = j.temps();
  for (Unite* u : j.liste_unites()) {
    if (!Artillerie::est_piece(u) || !en_posture(*u)) continue;
    RoleArtillerie* ra = u->artillerie();
    // Passed over: a gun already firing, reloading, on the move, out of ammunition or being
    // resupplied.
    if (!ra || ra->tir_arti || ra->arti_recharge > 0.0 || !u->route.empty() || u->sans_munitions() ||
        u->a_etiquette("ravit"))
      continue;
    const LignePiece& l = Artillerie::donnees(*u);
    // A margin of 5 m at both ends of the range: a gun reaching 100 to 1000 m answers between 105
    // and 995 m.
    const double bas = l.min + 5.0, haut = l.max - 5.0;
    const auto dans_bande = [&](const glm::vec3& p) {
      const double d = au_sol(u->position(), p);
      return d >= bas && d <= haut;
    };
    const std::size_t c = static_cast<std::size_t>(u->camp);
    // D'abord la localisation la plus précise à laquelle la pièce n'a pas encore répondu.
    Localisation* choisie = nullptr;
    for (Localisation& x : localisations[c]) {
      if (!pret(x) || !dans_bande(x.pos)) continue;
      auto it = x.ripostes.find(u->id());
      // What was stored at the last answer is compared with the present coups of the entry, so the
      // gun replies again only when that has risen.
      if (it != x.ripostes.end() && it->second >= coups(x)) continue;
      if (!choisie || x.erreur < choisie->erreur) choisie = &x;
    }
    glm::vec3 cible{0.0f};
    std::string source;
    if (choisie) {
      cible = choisie->pos;
      source = choisie->source;
    } else {
      // Sinon un départ révélé, vu maintenant, signalé depuis au moins 4 s.
      for (const DepartRepere& d : arti->departs_reperes[c]) {
        const Unite* p = d.piece.get();
        if (t >= d.jusqu || t < d.jusqu - Artillerie::MEMOIRE_DEPART + SIGNALEMENT) continue;
        if (!p || !p->vivant || !p->visible_pour[c] || t >= p->revele_jusqu[c]) continue;
        // The place is cut to whole metres in the key, which identifies the gun and the spot it
        // fired from.
        const std::string cle = moteur::formater("%d_%d_%d", static_cast<long long>(p->id()), static_cast<int>(d.pos.x),
                                                 static_cast<int>(d.pos.z));
        if (cle == ra->cb_revele || !dans_bande(d.pos)) continue;
        cible = d.pos;
        source = "départ révélé";
        ra->cb_revele = cle;
        break;
      }
    }
    if (source.empty()) continue;
    // A non-empty text is a refusal: nothing is counted, and the localisation stays open to this
    // gun at the next pass.
    if (!arti->ordonner(*u, cible).empty()) continue;
    if (choisie) choisie->ripostes[u->id()] = coups(*choisie);
    ++ripostes[c];
    dernieres_ripostes.push_back({moteur::Lien<Unite>(u), cible, source, t});
    while (dernieres_ripostes.size() > MAX_RIPOSTES) dernieres_ripostes.pop_front();
    if (u->camp == j.joueur() && t - _message_riposte_t > 4.0) {
      _message_riposte_t = t;
      _annoncer(Annonce::riposte_contre_batterie, u->nom, source);
    }
    if (u->camp == Unite::KOSTRAVA)
      if (IAKostrava* ia = j.ia().get()) {
        ++ia->tirs_arti;
        ia->noter_cible_arti({"contre-batterie", "départ localisé (" + source + ")", cible});
      }
  }
}

std::optional<glm::vec3> ContreBatterie::position_de_repli(const Unite& u) {
  if (!jeu || !jeu->terrain()) return std::nullopt;
  Principal& j = *jeu;
  const Terrain& ter = *j.terrain();
  const glm::vec3 p = u.position();
  // Without logistics the enemy base is unknown and the gun's own place stands in, which makes the
  // approach penalty below zero everywhere.
  const glm::vec3 e = j.logistique() ? j.logistique()->camp(1 - u.camp).base_pos : p;
  const double d0 = au_sol(p, e);
  const double bord = ter.TAILLE / 2.0 - 30.0;
  static constexpr std::array<double, 4> DISTANCES = {DEPLACEMENT_MIN + 10.0, 200.0, 250.0, DEPLACEMENT_MAX - 10.0};
  std::optional<glm::vec3> meilleur;
  double meilleur_score = 0.0;
  // Tries 24 directions, 15 degrees apart, at four distances: 96 candidates at most, less those
  // off the map, blocked or in water.
  for (int k = 0; k < 24; ++k) {
    const double a = k * 15.0 * moteur::PI / 180.0;
    for (double dist : DISTANCES) {
      glm::vec3 c = p + glm::vec3(static_cast<float>(std::cos(a) * dist), 0.0f, static_cast<float>(std::sin(a) * dist));
      if (std::abs(c.x) > bord || std::abs(c.z) > bord) continue;
      if (!ter.point_libre(c, u.genre_nav) || ter.est_eau(c.x, c.z)) continue;
      c.y = ter.hauteur(c.x, c.z);
      // The small draw separates places of equal merit and is too weak to outweigh the cover from
      // one viewpoint.
      double score = j.alea().reel(0.0, 0.3);
      if (ter.dans_bois(c.x, c.z)) score += 2.0;
      glm::vec3 vers_e(e.x - c.x, 0.0f, e.z - c.z);
      const float l = glm::length(vers_e);
      if (l > 1e-6f) vers_e /= l;
      const glm::vec3 vise = c + glm::vec3(0.0f, 2.5f, 0.0f);
      // Two viewpoints are imagined towards the enemy, 3 m above the ground; each one that cannot
      // see the place adds a point.
      for (double od : {250.0, 400.0}) {
        glm::vec3 o = c + vers_e * static_cast<float>(od);
        o.y = ter.hauteur(o.x, o.z) + 3.0f;
        if (!ter.ligne_de_vue(o, vise)) score += 1.0;
      }
      // Coming closer to the enemy base costs one point per 100 m, while moving away earns
      // nothing. A place in the woods, hidden from both viewpoints and 50 m closer scores 2 + 2 -
      // 0.5 = 3.5 before the draw.
      score -= std::max(0.0, d0 - au_sol(c, e)) / 100.0;
      if (!meilleur || score > meilleur_score) {
        meilleur = c;
        meilleur_score = score;
      }
    }
  }
  return meilleur;
}

void ContreBatterie::deplacer_apres_salve(Unite& u) {
  if (!jeu || !jeu->terrain()) return;
  const std::optional<glm::vec3> q = position_de_repli(u);
  if (!q) return;
  std::vector<glm::vec3> route = jeu->terrain()->chemin(u.position(), *q, u.genre_nav);
  // With no place or no path the gun stays where it is, and neither the count nor the message
  // changes.
  if (route.empty()) return;
  const double d = au_sol(u.position(), *q);
  u.donner_route(std::move(route));
  // Written after the route is given, so that this is the order the unit keeps.
  u._ordre = "trajet";
  ++deplacements[static_cast<std::size_t>(u.camp)];
  if (u.camp == jeu->joueur())
    _annoncer(Annonce::piece_change_de_position, u.nom, static_cast<int>(d));
}

}  // namespace jeu
