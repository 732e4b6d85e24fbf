// Surcouche : étiquettes des unités (état, consigne, couvert, section, convois, bases) et marques
// du champ de bataille (épaves, périmètre de la base, gisements, gués, entrées des MSR).
// Rien n'est gardé d'une image à l'autre : chaque passe relit l'état courant.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/artillerie.h"
#include "scripts/base/campagne.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

using moteur::Canevas;
using moteur::Couleur;

namespace {

// Turns the state of units, wrecks, base, deposits, fords and supply-route entries into screen
// labels. Labels are not painted here: each is queued through `_poser` or `_poser_texte` with a
// rectangle and a priority, and `_dessiner_etiquettes` later drops those that touch a panel or an
// already placed label. The ground circles of the base and the outposts are the exception, since
// they go straight to the canvas and so lie under the labels. `_dessiner_barres` must empty the
// queue before calling `_dessiner_logistique` and paint it afterwards. At equal priority the first
// queued wins, so the order of the passes matters.
constexpr double PI = 3.14159265358979323846;

// Holds plain pointers to string literals in a table of static lifetime, so a pointer to an entry
// can be kept by a deferred drawing.
struct LettreConsigne {
  const char* consigne;
  const char* lettre;
  Couleur couleur;
};
constexpr LettreConsigne LETTRES[] = {
    {"tenir", "T", {0.45f, 1.0f, 0.55f}},
    {"patrouiller", "P", {1.0f, 0.85f, 0.35f}},
    {"escorter", "E", {0.45f, 0.85f, 1.0f}},
    {"repli", "R", {1.0f, 0.6f, 0.3f}},
};

// Exact text match. An order without an entry gives nullptr, and the caller then shows at most the
// withdrawal threshold.
const LettreConsigne* lettre_de(const std::string& consigne) {
  for (const auto& l : LETTRES)
    if (consigne == l.consigne) return &l;
  return nullptr;
}

// Le texte d'une épave du joueur selon son état ; "" pour un état sans étiquette.
const char* texte_epave(const std::string& etat) {
  // The empty result doubles as a filter: `_dessiner_logistique` skips a wreck whose text is
  // empty, so a new state stays unlabelled until it is added here.
  if (etat == "carte") return "épave à dépanner";
  if (etat == "remorquee") return "épave remorquée";
  if (etat == "base") return "épave → convoi";
  return "";
}

// Le même texte pour plusieurs épaves d'une étiquette commune.
const char* texte_epaves(const std::string& etat) {
  if (etat == "carte") return "épaves à dépanner";
  if (etat == "remorquee") return "épaves remorquées";
  // Reached for "base" alone, because wrecks with an unlabelled state never enter a group. A state
  // added to `texte_epave` needs its plural here too, or it would fall into this text.
  return "épaves → convoi";
}

// Deux épaves à moins de ce rayon à l'écran (unités d'interface, à peu près la largeur de leur
// étiquette) partagent leur étiquette : sinon l'une céderait la place à l'autre.
constexpr float RAYON_GROUPE = 90.0f;

// Screen y grows downwards, so subtracting moves the point up by n interface units.
glm::vec2 plus_haut(glm::vec2 s, float n) { return {s.x, s.y - n}; }

// Un membre d'une section qui tient la même consigne et le même seuil que son chef, vivant et montré :
// la consigne est écrite une fois, sur le chef.
bool consigne_portee_par_le_chef(const Unite& u) {
  const Section* sec = u.section.get();
  if (!sec || sec->unites.size() < 2) return false;
  const Unite* chef = sec->chef.get();
  // The chief itself answers false and so writes the order. With a dead or hidden chief nobody
  // would carry it, so each member shows its own again.
  if (!chef || chef == &u || !chef->vivant || !chef->visible()) return false;
  const RoleConsignes* a = chef->consignes();
  const RoleConsignes* b = u.consignes();
  // Both fields must be equal: a member with the same order but another threshold keeps its own
  // label.
  return a && b && a->consigne == b->consigne && a->seuil_repli == b->seuil_repli;
}

}  // namespace

std::string Interface::etiquette_couvert(const Unite& u) { return u.couvert_vu; }

// État d'une unité du joueur : la première règle qui tient, et elle seule.
namespace {
struct EtatUnite {
  std::string texte;
  // Distance in interface units from the unit's anchor up to the text's baseline.
  float hauteur = 8.0f;
  int taille = 12;
  Couleur couleur;
};

// The order of the tests is the priority between states, so moving one changes what the player
// reads. A rule that matches with an empty text still ends the search: `_poser_texte` then shows
// nothing and the later rules are not tried.
std::optional<EtatUnite> etat_unite(const Principal& jeu, const Unite& u) {
  if (u.abandonnee) return EtatUnite{"ABANDONNÉE", 24.0f, 14, {1.0f, 0.4f, 0.3f}};
  if (u.donnees->rodeuse)
    return EtatUnite{u.etat_rodeuse(), 8.0f, 12, u.brouille ? Couleur{1.0f, 0.7f, 0.35f} : Couleur{0.6f, 0.9f, 1.0f}};
  if (u.deguise()) return EtatUnite{u.courir ? "COURENT" : "DÉGUISÉES (au pas)", 8.0f, 13, {0.85f, 0.85f, 0.75f}};
  // Green while the charge is still aboard, or when the unit has no drone part to ask; orange once
  // the charge is gone.
  if (u.est_drone_attaque())
    return EtatUnite{u.etat_drone(), 8.0f, 12,
                     !u.drone() || u.drone()->charge ? Couleur{0.55f, 1.0f, 0.6f} : Couleur{1.0f, 0.75f, 0.35f}};
  if (u.cachee) return EtatUnite{"CACHÉ", 8.0f, 13, Factions::couleur(Factions::joueur).eclaircie(0.2f)};
  constexpr Couleur DEPANNAGE{0.95f, 0.75f, 0.2f};
  const RoleDepannage* dep = u.depannage();
  // Must come before the general recovery rule below, which would label this repair as "→ épave".
  // The seconds are cut to whole numbers, so 12.7 reads as 12.
  if (u.est_depanneur() && dep && dep->depannage == "reparer") {
    const std::string t = u.reparation_t > 0.0 ? moteur::formater("réparation %d/%d s", static_cast<int>(u.reparation_t),
                                                                  static_cast<int>(Unite::DUREE_REPARATION))
                                               : std::string("→ réparer");
    return EtatUnite{t, 8.0f, 12, DEPANNAGE};
  }
  if (dep && !dep->depannage.empty())
    return EtatUnite{dep->depannage == "remorque" ? "remorque" : "→ épave", 8.0f, 12, DEPANNAGE};
  if (u.genie() && u.genie()->chantier && jeu.genie())
    return EtatUnite{jeu.genie()->texte(u), 8.0f, 12, {0.95f, 0.8f, 0.35f}};
  // An empty text means artillery has nothing to say about this unit, and the search goes on to
  // counter-battery, which follows the same convention.
  if (jeu.artillerie())
    if (std::string t = jeu.artillerie()->texte(u); !t.empty()) return EtatUnite{t, 8.0f, 12, {1.0f, 0.82f, 0.45f}};
  if (jeu.contre_batterie())
    if (std::string t = jeu.contre_batterie()->texte(u); !t.empty()) return EtatUnite{t, 8.0f, 12, {1.0f, 0.7f, 0.4f}};
  // Last in line: an immobilised unit that matched an earlier rule shows that state instead.
  if (u.immobilisee())
    return EtatUnite{u.reparation_t > 0.0 ? "EN RÉPARATION" : "IMMOBILISÉ", 8.0f, 12, {1.0f, 0.6f, 0.3f}};
  return std::nullopt;
}
}  // namespace

// Queues the labels in passes: living units, wrecks, base perimeter, outposts, deposits, fords,
// route entries. Without a logistics object nothing at all is queued, not even the unit states.
void Interface::_dessiner_logistique(Canevas& cv, const moteur::Camera3D& cam, double echelle) {
  Logistique* lg = jeu->logistique().get();
  if (!lg) return;
  const int j = jeu->joueur();
  const auto ju = static_cast<std::size_t>(j);

  // --- Par unité ---
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u->vivant || !u->visible()) continue;
    // Same height offsets as the health bar in `_barres_unites`, so labels and bar share one
    // anchor and the offsets below can be set against each other. Changing one side alone would
    // shift them apart.
    const auto ps = _ecran(cam, u->position() + glm::vec3(0.0f, u->aerien ? 4.0f : 9.0f, 0.0f), echelle);
    if (!ps) continue;
    const bool ami = u->camp == j;
    // Placed before the labels shared by both camps, so a disguised enemy reveals neither a mark
    // nor a convoy or base label.
    if (!ami && u->deguise()) continue;
    const glm::vec2 s = *ps;
    // Ennemi marqué, que le joueur voit.
    if (!ami && u->marquee[ju] > 0.0 && u->visible_pour[ju])
      _poser_texte(plus_haut(s, 8.0f), "MARQUÉ", 12, {1.0f, 0.85f, 0.3f}, P_MARQUE);
    if (ami) {
      // État.
      if (const auto e = etat_unite(*jeu, *u)) _poser_texte(plus_haut(s, e->hauteur), e->texte, e->taille, e->couleur, P_ETAT);
      // Couvert.
      if (!u->aerien && (!u->couvert_vu.empty() || u->hauteur_vue)) _marque_couvert(cv, *u, s);
      // Fanion du chef de section.
      const Section* sec = u->section.get();
      // Groups of another kind show their pennant only while the chief is selected; a lone unit
      // has none.
      if (jeu->sections() && sec && sec->chef.get() == u && sec->unites.size() >= 2 &&
          (sec->genre == "section" || sec->genre == "peloton" || jeu->choisie(*u)))
        _poser_texte(plus_haut(s, 22.0f), "⚑ " + jeu->sections()->etiquette(*sec), 12, {1.0f, 0.88f, 0.45f}, P_FANION);
      // Consigne, seuil de repli, manques. Une section qui tient toute la même consigne la montre
      // une fois, sur son chef (comme son symbole).
      const RoleConsignes* rc = u->consignes();
      if (rc && !consigne_portee_par_le_chef(*u)) {
        const LettreConsigne* l = lettre_de(rc->consigne);
        // A unit already withdrawing has no use for its threshold. A value of 0.25 is written
        // "25%".
        const bool seuil = rc->seuil_repli > 0.0 && rc->consigne != "repli";
        if (l || seuil) {
          const float x0 = s.x + 24.0f;
          // The percentage moves 22 units right to clear the letter's disc: its centre lies at s.x
          // + 50 with a letter, s.x + 28 without.
          const float xs = x0 + (l ? 22.0f : 0.0f);
          const std::string pc = seuil ? moteur::formater("%d%%", static_cast<int>(rc->seuil_repli * 100.0)) : "";
          // The box is that of the disc: radius 9 plus half of the 2-unit stroke makes 10 on each
          // side of its centre at s.y + 2. The width stays zero until the right edge is known.
          moteur::Rect2D r{{x0 - 10.0f, s.y - 8.0f}, {0.0f, 20.0f}};
          float fin = l ? x0 + 10.0f : x0;
          if (seuil) fin = std::max(fin, _rect_texte({xs + 4.0f, s.y + 7.0f}, pc, 11).fin().x);
          r.taille.x = fin - r.position.x;
          const Couleur cs{1.0f, 0.7f, 0.45f};
          // Runs later, in `_dessiner_etiquettes`, when these locals are gone: everything is
          // captured by value, and `l` points into the static table.
          _poser(r, P_CONSIGNE, [this, l, x0, xs, pc, s, cs](Canevas& c) {
            if (l) {
              c.cercle({x0, s.y + 2.0f}, 9.0f, ThemeJeu::FOND.avec_alpha(0.85f).vec());
              c.anneau({x0, s.y + 2.0f}, 9.0f, 20, l->couleur.vec(), 2.0f, true);
              _texte(c, {x0, s.y + 7.0f}, l->lettre, 13, l->couleur, 0.0f);
            }
            if (!pc.empty()) _texte(c, {xs + 4.0f, s.y + 7.0f}, pc, 11, cs);
          });
        }
      }
      // One shortage at a time: missing ammunition hides an empty tank.
      if (u->sans_munitions())
        _poser_texte(plus_haut(s, 6.0f), "SANS MUNITIONS", 12, {1.0f, 0.45f, 0.35f}, P_MANQUE);
      else if (u->sans_carburant())
        _poser_texte(plus_haut(s, 6.0f), "RÉSERVOIR VIDE", 12, {1.0f, 0.6f, 0.3f}, P_MANQUE);
    }
    // Camion de convoi, base déployable (les deux camps).
    if (u->type == "mulet" && u->convoi) {
      const Convoi& c = *u->convoi;
      std::string t = "convoi → front";
      if (c.sens != "front") {
        std::size_t n = 0;
        // Finds this truck's own share, `parts` being read at the same index as `camions`. The
        // shorter list sets the bound, and a truck not found keeps n = 0, hence the plain "convoi
        // → arrière".
        for (std::size_t i = 0; i < c.camions.size() && i < c.parts.size(); ++i)
          if (c.camions[i].get() == u) n = c.parts[i].epaves.size();
        t = n == 0   ? std::string("convoi → arrière")
            : n == 1 ? std::string("convoi → arrière (épave)")
                     : moteur::formater("convoi → arrière (%d épaves)", static_cast<int>(n));
      }
      _poser_texte(plus_haut(s, 2.0f), t, 12, ami ? Couleur{0.6f, 0.85f, 1.0f} : Couleur{1.0f, 0.55f, 0.45f}, P_CONVOI);
    } else if (u->type == "relais") {
      _marque_base(cv, *u, s);
    }
  }

  // --- Épaves du joueur ---
  // Les épaves proches à l'écran, du même état, partagent une étiquette qui les compte.
  struct GroupeEpaves {
    std::string etat;
    bool abandonnee = false;
    // Sum of the screen positions; divided by n it gives the group's centre. A group is created
    // with n = 1, so the division is always defined.
    glm::vec2 somme{0.0f};
    int n = 0;
  };
  std::vector<GroupeEpaves> groupes;
  // A second walk over the units, since the first one skips the dead.
  for (Unite* u : unites_de(jeu->unites())) {
    if (u->vivant || u->camp != j || !u->visible()) continue;
    if (!*texte_epave(u->epave_etat)) continue;
    const auto s = _ecran(cam, u->position() + glm::vec3(0.0f, 6.0f, 0.0f), echelle);
    if (!s) continue;
    // Distance is taken to the group's current centre, so the result depends on the order of
    // units. On one line at 0, 80 and 130: 80 joins the first and the centre moves to 40, then 130
    // lies exactly 90 away and opens a new group.
    auto g = std::find_if(groupes.begin(), groupes.end(), [&](const GroupeEpaves& x) {
      return x.etat == u->epave_etat && x.abandonnee == u->abandonnee && glm::distance(x.somme / float(x.n), *s) < RAYON_GROUPE;
    });
    if (g == groupes.end()) {
      groupes.push_back({u->epave_etat, u->abandonnee, *s, 1});
    } else {
      g->somme += *s;
      ++g->n;
    }
  }
  for (const GroupeEpaves& g : groupes) {
    std::string t = texte_epave(g.etat);
    if (g.n > 1) t = moteur::formater("%d %s", g.n, texte_epaves(g.etat));
    _poser_texte(g.somme / float(g.n), t, 12, g.abandonnee ? Couleur{0.7f, 0.7f, 0.7f} : Couleur{0.95f, 0.75f, 0.2f},
                 P_EPAVE);
  }

  // --- Périmètre de la base ---
  const Terrain* ter = jeu->terrain().get();
  const CampLogistique& cp = lg->camp(j);
  // Cercle de n segments au sol (1 m au-dessus), vide dès qu'un point passe derrière la caméra.
  auto cercle_sol = [&](glm::vec3 c, double r, int n) {
    std::vector<glm::vec2> pts;
    pts.reserve(static_cast<std::size_t>(n + 1));
    // Runs up to n included: the last point falls back on the first and closes the line, as the
    // perimeter is drawn without the closing option.
    for (int i = 0; i <= n; ++i) {
      const double a = 2.0 * PI * i / n;
      const double x = c.x + r * std::cos(a), z = c.z + r * std::sin(a);
      // Reads the terrain unchecked, so callers must test `ter` first.
      const glm::vec3 p{static_cast<float>(x), ter->hauteur(x, z) + 1.0f, static_cast<float>(z)};
      if (cam.derriere(p)) return std::vector<glm::vec2>{};
      pts.push_back(cam.projeter(p) / static_cast<float>(echelle > 0.0 ? echelle : 1.0));
    }
    return pts;
  };
  // Keeps the circle of a withdrawn base on screen while a repatriation is under way and there are
  // evacuees.
  const bool rapatrie = cp.etat == "retiree" && jeu->rapatriement() && !jeu->evacues().empty();
  if (ter && (cp.etat == "active" || rapatrie)) {
    const double r = lg->rayon_perimetre(j);
    const std::vector<glm::vec2> pts = cercle_sol(cp.base_pos, r, 40);
    if (!pts.empty()) {
      const bool fort = (panneau_confirmer && panneau_confirmer->visible()) ||
                        (panneau_quitter && panneau_quitter->visible()) || rapatrie;
      const Couleur bleu{0.45f, 0.75f, 1.0f};
      cv.polyligne(pts, bleu.avec_alpha(fort ? 0.9f : 0.35f).vec(), fort ? 3.0f : 1.5f);
      if (fort) {
        // The text hangs from the circle's +z edge, taken at the base's height and not the
        // ground's. If that point is off screen the circle remains without its text.
        const glm::vec3 bord = cp.base_pos + glm::vec3(0.0f, 1.0f, static_cast<float>(r));
        if (const auto s = _ecran(cam, bord, echelle))
          _poser_texte(*s + glm::vec2(0.0f, 18.0f), moteur::formater("périmètre de la base : %d m", static_cast<int>(r)),
                       14, {0.55f, 0.8f, 1.0f}, P_PERIMETRE);
      }
    }
  }
  // --- Postes avancés du joueur ---
  if (ter && jeu->genie())
    for (const Unite* poste : unites_de(jeu->genie()->postes)) {
      if (!poste->vivant || poste->camp != j) continue;
      const std::vector<glm::vec2> pts = cercle_sol(poste->position(), Genie::RAYON_POSTE, 32);
      if (!pts.empty()) cv.polyligne(pts, {0.45f, 0.75f, 1.0f, 0.35f}, 1.5f);
    }

  // --- Gisements ---
  for (const Gisement& g : lg->gisements) {
    const auto s = _ecran(cam, g.pos + glm::vec3(0.0f, 14.0f, 0.0f), echelle);
    if (!s) continue;
    Couleur c{0.92f, 0.92f, 0.88f};
    std::string etat = "libre";
    if (g.occupant == 2) {
      c = {1.0f, 0.7f, 0.3f};
      etat = "disputé";
    } else if (g.occupant == 0 || g.occupant == 1) {
      c = Principal::couleur_camp(g.occupant);
      etat = (g.recolte ? "récolte " : "tenu ") + Principal::nom_court(g.occupant);
    }
    // Replaces the word but not the colour: an exhausted deposit keeps its occupant's tint.
    if (g.stock <= 0.0) etat = "épuisé";
    // Le nom et la ligne du stock ensemble : l'un ne se montre pas sans l'autre.
    const auto nr = Campagne::NOMS_RES.find(g.matiere);
    // An unknown material leaves the name blank, and the stock and state are still shown.
    const std::string matiere = nr == Campagne::NOMS_RES.end() ? "" : Campagne::_minuscules(nr->second);
    etat = moteur::formater("%d %s · %s", static_cast<int>(g.stock), matiere, etat);
    const glm::vec2 p = *s;
    const std::string nom = g.nom;
    const moteur::Rect2D a = _rect_texte(p, nom, 15), b = _rect_texte(p + glm::vec2(0.0f, 16.0f), etat, 12);
    // Smallest rectangle around both lines, so they are placed or dropped together.
    const glm::vec2 debut = glm::min(a.position, b.position), fin = glm::max(a.fin(), b.fin());
    _poser({debut, fin - debut}, P_GISEMENT, [this, p, nom, etat, c](Canevas& k) {
      _texte(k, p, nom, 15, c);
      _texte(k, p + glm::vec2(0.0f, 16.0f), etat, 12, c.melange({1.0f, 1.0f, 1.0f, 1.0f}, 0.3f));
    });
  }

  // --- Gués, de près seulement ---
  if (ter && jeu->cam()->distance < 520.0)
    for (const Gue& g : ter->gues) {
      // `centre` is a ground point whose y is the world's z. The height comes from the water
      // level, not from the terrain.
      const glm::vec3 p{g.centre.x, static_cast<float>(Terrain::NIVEAU_EAU) + 3.0f, g.centre.y};
      if (const auto s = _ecran(cam, p, echelle)) _poser_texte(*s, "gué", 13, {0.75f, 0.88f, 1.0f, 0.85f}, P_GUE);
    }

  // --- Entrées des MSR ---
  const bool brouillard = jeu->vision() && jeu->vision()->actif;
  for (const CampLogistique& c : lg->camps) {
    // An enemy entry stays hidden until spotted, but only under active fog; without a vision
    // object the fog counts as lifted.
    if (!c.entree_reperee && brouillard && c.camp != j) continue;
    if (const auto s = _ecran(cam, c.entree + glm::vec3(0.0f, 12.0f, 0.0f), echelle))
      _poser_texte(*s, "MSR " + Principal::nom_court(c.camp) + " → base arrière", 14, Principal::couleur_camp(c.camp), P_MSR);
  }
}

// Leaves the canvas unnamed because nothing is drawn during the call; the queued lambda receives
// its own.
void Interface::_marque_base(Canevas&, const Unite& u, glm::vec2 s) {
  const Couleur c = Principal::couleur_camp(u.camp);
  // Grows the mark as the camera moves away, from 0 at 250 to 1 at 750. At 500, f = 0.5 gives a
  // radius of 14.5, a centre 49 above the anchor and a text size of 17, cut from 17.5.
  const float f = static_cast<float>(std::clamp((jeu->cam()->distance - 250.0) / 500.0, 0.0, 1.0));
  const float r = 11.0f + 7.0f * f;
  const glm::vec2 m{s.x, s.y - 44.0f - 10.0f * f};
  // Le camp du joueur porte le nom de sa faction (« BASE SHENLAN »), l'ennemi « BASE KOSTRAVA ».
  const std::string t = "BASE " + moteur::majuscules(Principal::nom_court(u.camp));
  const int taille = static_cast<int>(15.0f + 5.0f * f);
  const glm::vec2 pt{m.x, m.y - r - 6.0f};
  const moteur::Rect2D rt = _rect_texte(pt, t, taille);
  const glm::vec2 debut = glm::min(rt.position, m - glm::vec2(r + 2.0f));
  // Stretches down to the foot of the stem at s.y + 6, so the rectangle reserves name, diamond and
  // stem as one block. The margin of 2 covers half of the 3-unit outline.
  const glm::vec2 fin = glm::max(rt.fin(), glm::vec2(m.x + r + 2.0f, s.y + 6.0f));
  _poser({debut, fin - debut}, P_BASE, [this, c, r, m, s, t, taille, pt](Canevas& cv) {
    const std::vector<glm::vec2> losange{{m.x, m.y - r}, {m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}};
    cv.polygone(losange, {0.04f, 0.05f, 0.07f, 0.85f});
    moteur::OptionsTrait o;
    o.ferme = true;
    o.lisse = true;
    cv.polyligne(losange, c.vec(), 3.0f, o);
    cv.cercle(m, 0.38f * r, c.vec());
    cv.ligne({m.x, m.y + r}, {s.x, s.y + 6.0f}, c.avec_alpha(0.7f * c.a).vec(), 2.0f);
    _texte(cv, pt, t, taille, c);
  });
}

// Expects a cover name or the heights flag, which the caller checks; with neither it would reserve
// a place for an empty drawing.
void Interface::_marque_couvert(Canevas&, const Unite& u, glm::vec2 s) {
  // The shield reaches 6 units either side of this point, from s.x - 32 to s.x - 20, and so stays
  // left of the health bar, which starts at s.x - 18.
  const glm::vec2 p0{s.x - 26.0f, s.y + 2.0f};
  const std::string nom = etiquette_couvert(u);
  const bool haut = u.hauteur_vue;
  const float l = !nom.empty() && police ? Canevas::largeur_texte(*police, nom, 11) : 0.0f;
  // Le rectangle : le nom à gauche, le bouclier, le triangle des hauteurs dessous.
  const float gauche = nom.empty() ? p0.x - 6.0f : p0.x - 10.0f - l - 2.0f;
  // Must follow the drawing below: 17 units under p0 with a name alone, 7 with the triangle alone,
  // 22 with both.
  const float bas = p0.y + (nom.empty() ? 0.0f : 15.0f) + (haut ? 5.0f : 0.0f) + 2.0f;
  const moteur::Rect2D r{{gauche, p0.y - 9.0f}, {p0.x + 7.0f - gauche, bas - (p0.y - 9.0f)}};
  _poser(r, P_COUVERT, [this, p0, nom, haut, l](Canevas& cv) {
    glm::vec2 p = p0;
    const Couleur g{0.55f, 0.95f, 0.6f};
    if (!nom.empty()) {
      const std::vector<glm::vec2> bouclier{p + glm::vec2(-6, -7), p + glm::vec2(6, -7), p + glm::vec2(6, 1),
                                            p + glm::vec2(0, 7), p + glm::vec2(-6, 1)};
      cv.polygone(bouclier, {0.05f, 0.08f, 0.06f, 0.85f});
      moteur::OptionsTrait o;
      o.ferme = true;
      cv.polyligne(bouclier, g.vec(), 1.6f, o);
      // Aligné à droite : le nom finit 10 unités à gauche du bouclier.
      if (police) cv.texte(*police, {p.x - 10.0f - l, p.y + 4.0f}, nom, 11, g.vec(), 3.0f, {0.0f, 0.0f, 0.0f, 0.8f});
      // Moves down only when a shield was drawn; alone, the triangle takes the shield's place.
      p.y += 15.0f;
    }
    if (haut) cv.polygone({p + glm::vec2(0, -5), p + glm::vec2(5, 4), p + glm::vec2(-5, 4)}, {1.0f, 0.85f, 0.4f, 0.9f});
  });
}

}  // namespace jeu
