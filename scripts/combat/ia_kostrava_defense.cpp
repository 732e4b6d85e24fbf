// L'adversaire : préparation défensive autour de la carrière (point de défense de l'infanterie,
// épaulement, batterie masquée, ouvrages des sapeurs), puis infanterie, génie et artillerie à chaque
// pensée.
#include <algorithm>
#include <array>
#include <cmath>

#include "moteur/maths/maths.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Picks the ground the camp-1 AI will defend, then drives its infantry section, its sappers and
// its gun from those choices. _preparer_terrain fills the fields the later steps read: the unit
// links, section_inf, point_defense, lieu_epaulement, point_batterie and the queue taches_genie.
// _infanterie, _genie and _artillerie return early when what they command is absent, dead or busy,
// so the work spreads over successive calls. The later steps test point_defense and
// lieu_epaulement against the no-point value before using them.
glm::vec3 au_sol(const Terrain* t, glm::vec3 p) {
  if (t) p.y = t->hauteur(p.x, p.z);
  return p;
}

}  // namespace

// --- Préparation défensive ---

void IAKostrava::_preparer_terrain() {
  if (!jeu) return;
  Principal& j = *jeu;
  const Terrain* t = j.terrain().get();
  for (Unite* u : j.liste_unites()) {
    if (u->camp != CAMP || !u->a_etiquette("renfort_29_11")) continue;
    // Riflemen pile up in a list, while the three other types each hold a single link: with two
    // units of one type, the later one in the list is kept.
    if (u->type == "fusiliers") infanterie.emplace_back(u);
    else if (u->type == "sapeurs") sapeurs = u;
    else if (u->type == "varak") piece = u;
    else if (u->type == "bison") depanneur = u;
  }
  const std::vector<Unite*> inf = unites_de(infanterie);
  // With fewer than two riflemen no section is formed, and while section_inf is null _infanterie
  // returns at its first test.
  if (inf.size() >= 2 && j.sections()) {
    const std::vector<std::shared_ptr<Section>> formees = j.sections()->former(CAMP, inf);
    section_inf = formees.empty() ? nullptr : formees.front();
  }
  const glm::vec3 dm = _dir_menace(_carriere);
  const glm::vec3 menace = j.logistique() ? j.logistique()->camp(1 - CAMP).base_pos : _carriere;
  // Le point de défense : le meilleur couvert devant la carrière, en hauteur, loin de ses abords.
  if (t) {
    const glm::vec3 carriere = _carriere;
    // Scores a candidate on top of its cover: a raised point 50 m from the quarry gets 1.5 - 6.0 =
    // -4.5, the same point at 100 m gets +1.5. The penalty outweighs the height gain, so height
    // alone cannot pull the post back to the quarry.
    const auto bonus = [t, carriere](const glm::vec3& p) {
      double b = 0.0;
      if (t->en_hauteur(p.x, p.z)) b += 1.5;
      if (_dist_sol(p, carriere) < 80.0) b -= 6.0;
      return b;
    };
    const std::vector<glm::vec3> v =
        t->meilleurs_couverts(au_sol(t, _carriere + dm * 115.0f), 60.0, Terrain::PIED, menace, 1, 16.0, 0.3, bonus);
    // When the search finds no cover, the post falls back to a nearer point straight along dm, set
    // on the ground.
    point_defense = v.empty() ? au_sol(t, _carriere + dm * 60.0f) : v.front();
  } else {
    point_defense = _carriere + dm * 60.0f;
  }
  lieu_epaulement = _lieu_vue(_carriere + dm * 40.0f, 70.0);
  const glm::vec3 base = j.logistique() ? j.logistique()->camp(CAMP).base_pos : _carriere;
  point_batterie = _lieu_masque(base, 220.0);
  // The direction is taken again from the defence post, since the one measured at the quarry may
  // differ there; the wire is then placed in front of the post itself.
  const glm::vec3 dp = _dir_menace(point_defense);
  const auto libre_pied = [t](const glm::vec3& p) { return t ? t->libre_proche(p, Terrain::PIED) : p; };
  // The order is the building priority, because _genie takes from the front.
  taches_genie = {
      {"epaulement", lieu_epaulement},
      {"barbeles", libre_pied(point_defense + dp * 32.0f)},
      {"fosse", libre_pied(_carriere + dm * 120.0f)},
  };
  // Index 1 is the "garde" group by the fixed order of groupes; the size test covers the time
  // before installation. The tank stays in that group until _genie sends it to the finished work.
  if (groupes.size() > 1 && !groupes[1].unites.empty()) char_rempart = groupes[1].unites.front();
  // The gun sets off at once, and _artillerie will not let it fire while its route is not empty.
  if (Unite* p = piece.get(); _vivant(p)) _router(*p, point_batterie);
}

// Le meilleur point d'un anneau de candidats autour du centre (n directions, trois fractions du rayon),
// libre pour les chenilles et hors de l'eau (et des bois sans `bois_permis`), au sol ; sa note, moins
// la moitié de son éloignement rapporté au rayon. Sans candidat, le point libre le plus proche du centre.
namespace {
template <class Note>
glm::vec3 meilleur_lieu(const Terrain& t, const glm::vec3& centre, double r, int n, std::array<double, 3> fractions,
                        bool bois_permis, Note note) {
  glm::vec3 meilleur = t.libre_proche(centre, Terrain::CHENILLES);
  double meilleur_score = -1e18;
  bool trouve = false;
  for (int k = 0; k < n; ++k) {
    // With n = 48 the directions are 7.5 degrees apart, with n = 36 they are 10 degrees apart.
    const double a = k * (360.0 / n) * moteur::PI / 180.0;
    for (double f : fractions) {
      glm::vec3 c = centre + glm::vec3(static_cast<float>(std::cos(a) * f * r), 0.0f, static_cast<float>(std::sin(a) * f * r));
      if (!t.point_libre(c, Terrain::CHENILLES) || (!bois_permis && t.dans_bois(c.x, c.z)) || t.est_eau(c.x, c.z))
        continue;
      c = au_sol(&t, c);
      // The distance penalty reaches 0.5 at the full radius. Both callers give notes in steps of
      // 2, so distance only separates candidates with equal notes.
      const double s = note(c) - std::hypot(double(c.x) - centre.x, double(c.z) - centre.z) / (2.0 * r);
      // The comparison is strict, so on a tie the first candidate tried is kept.
      if (!trouve || s > meilleur_score) {
        trouve = true;
        meilleur_score = s;
        meilleur = c;
      }
    }
  }
  return meilleur;
}
}  // namespace

// A note runs from 0 to 8. Two clear lines and raised ground give 6, and at 0.7 of the radius the
// final score is 6 - 0.35 = 5.65. Woods are excluded here, unlike in _lieu_masque.
glm::vec3 IAKostrava::_lieu_vue(const glm::vec3& centre, double r) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t) return centre;
  // Vue vers la menace à 220, 340 et 450 m depuis 3 m au-dessus du sol, et la hauteur.
  return meilleur_lieu(*t, centre, r, 48, {0.35, 0.7, 1.0}, false, [&](const glm::vec3& c) {
    const glm::vec3 d = _dir_menace(c);
    const glm::vec3 oeil = c + glm::vec3(0.0f, 3.0f, 0.0f);
    double s = 0.0;
    for (double portee : {220.0, 340.0, 450.0}) {
      glm::vec3 q = au_sol(t, c + d * static_cast<float>(portee));
      q.y += 2.0f;
      if (t->ligne_de_vue(oeil, q)) s += 2.0;
    }
    if (t->en_hauteur(c.x, c.z)) s += 2.0;
    return s;
  });
}

// The reverse of _lieu_vue: the line runs from a supposed observer to the candidate, and a blocked
// line earns the points. Two blocked lines plus woods give 6.
glm::vec3 IAKostrava::_lieu_masque(const glm::vec3& centre, double r) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t) return centre;
  // Masqué aux vues venues de la menace à 250, 400 et 550 m, et le bois.
  return meilleur_lieu(*t, centre, r, 36, {0.3, 0.6, 1.0}, true, [&](const glm::vec3& c) {
    const glm::vec3 d = _dir_menace(c);
    const glm::vec3 vise = c + glm::vec3(0.0f, 2.5f, 0.0f);
    double s = 0.0;
    for (double portee : {250.0, 400.0, 550.0}) {
      glm::vec3 o = au_sol(t, c + d * static_cast<float>(portee));
      o.y += 3.0f;
      if (!t->ligne_de_vue(o, vise)) s += 2.0;
    }
    if (t->dans_bois(c.x, c.z)) s += 2.0;
    return s;
  });
}

// --- Infanterie ---

void IAKostrava::_infanterie() {
  if (!jeu || !section_inf || !jeu->sections()) return;
  const std::vector<Unite*> membres = unites_de(section_inf->unites);
  // none_of is true on an empty list, so a section whose units have all been released stops here
  // too.
  if (std::none_of(membres.begin(), membres.end(), [](const Unite* u) { return u->vivant; })) return;
  // The delay only runs down while the section has a living member. From 6.0 in steps of 1.5, four
  // calls use it up and the fifth can give the mission.
  if (_t_inf > 0.0) {
    _t_inf -= PERIODE;
    return;
  }
  // Only a section without a mission receives one, so later calls do not replace the mission in
  // progress.
  if (section_inf->mission.empty() && !Terrain::est_aucun_point(point_defense))
    jeu->sections()->mission(section_inf, "tenir", point_defense, nullptr);
}

// --- Génie ---

// Une seule recherche : lue par l'adversaire lu, modifiable par l'adversaire qui joue.
template <class Soi>
auto IAKostrava::_epaulement_de(Soi& soi) -> decltype(soi.jeu->genie()->epaulements.front().partage()) {
  if (!soi.jeu || !soi.jeu->genie() || Terrain::est_aucun_point(soi.lieu_epaulement)) return nullptr;
  for (auto& e : soi.jeu->genie()->epaulements) {
    // The work is matched by nearness, within 20 m of the planned place, not by equal position.
    if (!e || e->camp != CAMP || _dist_sol(e->pos, soi.lieu_epaulement) > 20.0) continue;
    const Unite* o = e->occupant.get();
    // A work held by a dead unit counts as free, and one held by char_rempart still counts as its
    // own; any other living occupant rules it out.
    if (!o || !o->vivant || o == soi.char_rempart.get()) return e.partage();
  }
  return nullptr;
}

std::shared_ptr<Epaulement> IAKostrava::_epaulement_kostrava() { return _epaulement_de(*this); }
std::shared_ptr<const Epaulement> IAKostrava::_epaulement_kostrava() const { return _epaulement_de(*this); }

// Merges nearby reports: with one pending at 0 m, another at 20 m is dropped and one at 40 m is
// added. Once _genie has taken a report off the list, the same place can be reported again.
void IAKostrava::mine_sautee(const glm::vec3& p) {
  for (const glm::vec3& m : mines_signalees)
    if (_dist_sol(m, p) < 30.0) return;
  mines_signalees.push_back(p);
}

void IAKostrava::_genie() {
  if (!jeu || !jeu->genie()) return;
  Principal& j = *jeu;
  Genie& g = *j.genie();
  const Terrain* t = j.terrain().get();
  const auto libre_pied = [t](const glm::vec3& p) { return t ? t->libre_proche(p, Terrain::PIED) : p; };
  // Le char d'épaulement rejoint l'ouvrage fini.
  if (Unite* c = char_rempart.get(); _vivant(c) && !c->a_etiquette("ravit"))
    if (const std::shared_ptr<Epaulement> e = _epaulement_kostrava(); e && !c->epaulement && c->route.empty()) {
      // The tank leaves the group before getting its own order, so orders given to the guard's
      // list no longer reach it. The tests above keep the order from being repeated while it has a
      // route or is already in a work.
      if (GroupeIA* garde = groupe("garde"))
        std::erase_if(garde->unites, [c](const moteur::LienTenu<Unite>& l) { return l.get() == c; });
      if (j.consignes()) j.consignes()->effacer({c});
      _ordre(Ordre::Genre::tenir, {c}, {e->pos}, 3.0);
    }
  Unite* s = sapeurs.get();
  // A site in progress blocks everything below, so even a reported mine waits until it ends.
  if (!_vivant(s) || !s->genie() || s->genie()->chantier) return;
  // Les mines signalées d'abord, la plus ancienne.
  if (!mines_signalees.empty()) {
    // The point is copied before the erase, which would invalidate a reference to the front
    // element.
    const glm::vec3 m = mines_signalees.front();
    mines_signalees.erase(mines_signalees.begin());
    g.ordonner(*s, "deminage", libre_pied(m));
    return;
  }
  // Les ouvrages prévus, dans l'ordre ; un refusé est abandonné.
  while (!taches_genie.empty()) {
    const TacheGenie tache = taches_genie.front();
    taches_genie.erase(taches_genie.begin());
    // An empty text means the order was accepted, and that ends the call. If the first work is
    // refused and the second accepted, the third stays queued for a later call.
    if (g.ordonner(*s, tache.ouvrage, tache.point).empty()) return;
  }
  // Rien à faire : en retrait derrière le point de défense.
  if (Terrain::est_aucun_point(point_defense)) return;
  // The retreat point is 25 behind the post, under the 40 m limit, so sappers who have arrived are
  // not sent again unless the search for free ground moved it much further.
  if (s->route.empty() && _dist_sol(s->position(), point_defense) > 40.0) {
    const glm::vec3 dp = _dir_menace(point_defense);
    _ordre(Ordre::Genre::tenir, {s}, {libre_pied(point_defense - dp * 25.0f)}, 10.0);
  }
}

// --- Artillerie ---

void IAKostrava::_artillerie() {
  if (!jeu) return;
  Principal& j = *jeu;
  Unite* p = piece.get();
  if (!_vivant(p) || !j.tir_autorise()[CAMP] || !j.artillerie()) return;
  Artillerie& arti = *j.artillerie();
  const bool base = j.logistique() && j.logistique()->active(CAMP);
  // Au ravitaillement : revient à sa batterie une fois pleine, ou quand la base n'est plus.
  if (p->a_etiquette("ravit")) {
    if (p->munitions >= p->munitions_max || !base) {
      p->etiquettes.erase("ravit");
      _router(*p, point_batterie);
    }
    return;
  }
  // The label is set first, so the next calls take the branch above until the gun is full or the
  // base is gone. Without an active base an empty gun stays put and stops at the test below.
  if (base && p->sans_munitions()) {
    p->etiqueter("ravit");
    arti.annuler(*p);
    _ordre(Ordre::Genre::tenir, {p}, {j.logistique()->camp(CAMP).base_pos}, 40.0);
    return;
  }
  const RoleArtillerie* ra = p->artillerie();
  if (!ra || ra->tir_arti || ra->arti_recharge > 0.0 || !p->route.empty() || p->sans_munitions()) return;
  const LignePiece& l = Artillerie::donnees(*p);
  // The window is 15 m narrower at each end: a piece reaching from 100 to 1000 m would only be
  // given targets from 115 to 985 m.
  const double bas = l.min + 15.0, haut = l.max - 15.0;
  const auto dans_fenetre = [&](const glm::vec3& q) {
    const double d = _dist_sol(p->position(), q);
    return d >= bas && d <= haut;
  };
  const double t = j.temps();
  const int autre = 1 - CAMP;
  // Les unités vues, chacune notée.
  const Unite* cible = nullptr;
  double meilleur = 0.0;
  std::string genre;
  const UnitesDe toutes = j.liste_unites();
  for (const Unite* u : toutes) {
    if (u->camp != autre || !u->vivant || u->aerien || u->donnees->structure) continue;
    if (!u->visible_pour[CAMP] || (u->donnees->logistique && !u->donnees->fixe)) continue;
    if (!dans_fenetre(u->position())) continue;
    // A halted, revealed gun scores 1 + 6 + 1 = 8. Entrenched, halted infantry with two neighbours
    // scores 1 + 4 + 1 + 1 + 1.4 = 8.4 and wins.
    double s = 1.0;
    std::string g = "unité repérée";
    // A revealed piece that is also entrenched gets only the 6 points, since the second bonus is
    // in the else branch.
    if (Artillerie::est_piece(u) && t < u->revele_jusqu[CAMP] + MEMOIRE_BATTERIE) {
      s += 6.0;
      g = "contre-batterie";
    } else if ((j.fortifs() && j.fortifs()->palier(*u) >= 1) || u->epaulement) {
      s += 4.0;
      g = "position retranchée";
    }
    if (u->est_infanterie()) s += 1.0;
    if (u->vitesse < 1.0) s += 1.0;
    for (const Unite* v : toutes)
      if (v != u && v->camp == u->camp && v->vivant && !v->aerien && _dist_sol(v->position(), u->position()) <= 25.0)
        s += 0.7;
    if (!cible || s > meilleur) {
      cible = u;
      meilleur = s;
      genre = g;
    }
  }
  glm::vec3 point = cible ? cible->position() : glm::vec3(0.0f);
  std::string nom = cible ? cible->nom : "";
  bool trouve = cible != nullptr;
  // Un départ localisé passe avant toute cible qui n'est pas déjà une pièce révélée.
  if (genre != "contre-batterie")
    for (const DepartRepere& d : arti.departs_reperes[CAMP])
      if (t < d.jusqu && dans_fenetre(d.pos)) {
        // The first valid departure in list order is taken, and it replaces even an entrenched
        // target with a higher score. The text in genre decides this branch, so it must match the
        // one set during scoring.
        point = d.pos;
        nom = "lieu repéré";
        genre = "contre-batterie";
        trouve = true;
        break;
      }
  if (!trouve && j.fortifs())
    for (const auto& f : j.fortifs()->positions) {
      // A null entry gives a null occupant here and is discarded by the next test before f is
      // read.
      const Unite* o = f ? f->occupant.get() : nullptr;
      if (!f || !f->vue[CAMP] || !o || !o->vivant || o->camp != autre || !dans_fenetre(f->pos)) continue;
      point = f->pos;
      nom = "lieu repéré";
      genre = "position retranchée";
      trouve = true;
      break;
    }
  if (!trouve) return;
  // A refused shot is neither counted nor noted, so the next call chooses again from scratch.
  if (!arti.ordonner(*p, point).empty()) return;
  ++tirs_arti;
  noter_cible_arti({genre, nom, point});
}

}  // namespace jeu
