/*
 * Draws the campaign as a map of hexagonal sectors with company tokens and signals which sector is
 * pressed. A received view is first copied into a bounded VueCarte, and drawing and hit testing
 * read that copy. Each change of view or size recomputes centres and rayon, the geometry shared by
 * hit testing, token placement and drawing; centres runs parallel to the sector list. A press only
 * emits a signal: the selection changes when regler_selection is called. The last function, which
 * measures how much of an area stays uncovered, uses none of this state.
 */
#include "scripts/ecran_campagne/carte_secteurs.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/ui/police.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

using moteur::Couleur;

namespace {

constexpr float PI = 3.14159265358979f;
// Au-delà, la carte ne dessine plus : une grille plus grande ou plus de losanges n'y tiendraient pas.
constexpr int GRILLE_MAX = 64;
constexpr int LOSANGES_MAX = 12;

const Couleur VERT_ALLIANCE = Couleur::hex("#2F7A4A");
const Couleur FOND_AMI = Couleur::hex("#D7E3F2");
const Couleur FOND_ENNEMI = Couleur::hex("#F2D5CF");

}  // namespace

std::string texte_affichable(std::string_view t, std::size_t max) { return moteur::texte_ecran(t, max); }

// --- Lecture de la vue ---

VueCarte VueCarte::lire(const FicheVue& vue) {
  VueCarte v;
  // An empty view leaves a_carte false and the lists empty, which dessiner shows as the waiting
  // message.
  if (vue.vide()) return v;
  v.a_carte = true;
  for (std::size_t i = 0; i < vue.carte.size(); ++i) {
    const SecteurCampagne& e = vue.carte[i];
    SecteurVue s;
    // A sector outside the grid (column 64, for example) is still pushed, marked invalid, because
    // companies and paths refer to sectors by index; dropping it would shift the ones after it.
    s.valide = e.col < GRILLE_MAX && e.lig < GRILLE_MAX;
    if (s.valide) {
      s.col = e.col;
      s.lig = e.lig;
    }
    s.nom = texte_affichable(e.nom, 32);
    s.terrain = texte_affichable(e.terrain, 16);
    s.valeur = std::clamp(e.valeur, 0, LOSANGES_MAX);
    s.majeur = e.majeur;
    // States are matched to sectors by index. When that list is shorter, the remaining sectors
    // keep their default state.
    if (i < vue.secteurs.size()) {
      const EtatSecteurCampagne& et = vue.secteurs[i];
      s.proprio = texte_affichable(et.proprio, 4);
      s.vu = et.vu;
      s.prise = et.prise;
      s.prise_par = texte_affichable(et.prise_par, 4);
      s.bataille = et.bataille;
    }
    v.secteurs.push_back(std::move(s));
  }
  for (const CompagnieCampagne& e : vue.compagnies) {
    CompagnieVue c;
    // The test runs against v.secteurs, so the sectors must be read before the companies. A
    // company with -1 gets neither token nor route.
    c.secteur = v.secteur_valide(e.secteur) ? e.secteur : -1;
    for (int k : e.chemin) {
      // The path is cut at the first bad index: 4, 5, 99, 6 becomes 4, 5. Skipping 99 would draw a
      // leg from 5 straight to 6, and later code indexes centres with these values unchecked.
      if (!v.secteur_valide(k)) break;
      c.chemin.push_back(k);
    }
    c.progres = e.progres;
    c.moi = e.moi;
    c.alliance = e.alliance;
    c.delegue_a_moi = e.delegue_a_moi;
    c.kostrava = e.kostrava;
    c.dispersee = e.dispersee;
    c.en_bataille = e.en_bataille;
    c.coalition = texte_affichable(e.coalition, 4);
    c.joueur = texte_affichable(e.joueur, 24);
    c.nom = texte_affichable(e.nom, 32);
    if (e.force) c.force = static_cast<int>(*e.force);
    if (e.force_approx) c.force_approx = static_cast<int>(*e.force_approx);
    v.compagnies.push_back(std::move(c));
  }
  // Cut to 4 like the coalition of a company, so that the two still compare equal after
  // shortening.
  v.ma_coalition = texte_affichable(vue.moi.coalition, 4);
  return v;
}

// --- Contrôle ---

CarteSecteurs::CarteSecteurs(std::string nom) : moteur::Controle(std::move(nom)) {
  regler_filtre_souris(moteur::FiltreSouris::arret);
}

void CarteSecteurs::regler_vue(const FicheVue& vue) {
  VueCarte v = VueCarte::lire(vue);
  // Compares the bounded copies, so a repeated view, or one that differs in a part lire drops,
  // costs neither layout nor redraw.
  if (v == _vue) return;
  _vue = std::move(v);
  _calculer_centres();
  // Needed even after _calculer_centres, which asks for a redraw only when the geometry moves; a
  // sector changing owner leaves it as it was.
  redessiner();
}

void CarteSecteurs::apres_redimension() { _calculer_centres(); }

void CarteSecteurs::regler_selection(int i) {
  if (i == selection) return;
  selection = i;
  redessiner();
}

void CarteSecteurs::_calculer_centres() {
  const glm::vec2 t = taille();
  int colonnes = 7, lignes = 5;
  if (_vue.a_carte) {
    colonnes = 1;
    lignes = 1;
    for (const SecteurVue& s : _vue.secteurs) {
      if (!s.valide) continue;
      colonnes = std::max(colonnes, s.col + 1);
      lignes = std::max(lignes, s.lig + 1);
    }
  }
  const float w = t.x - 24.0f, h = t.y - 8.0f;
  const float racine3 = std::sqrt(3.0f);
  // Rows overlap by a quarter of a hexagon, hence 1.5 r per extra row, and odd rows shift by half
  // a column, hence the extra 0.5. For 7 by 5 in 1024 by 808, height allows 100 and width about
  // 77, so r is about 76.2.
  float r = 0.99f * std::min(h / (1.5f * static_cast<float>(lignes - 1) + 2.0f),
                             w / (racine3 * (static_cast<float>(colonnes) + 0.5f)));
  // Un contrôle encore sans taille n'a pas de carte : le rayon reste positif, les centres s'y tiennent.
  r = std::max(r, 1.0f);
  const float lx = racine3 * r;
  const float largeur = lx * (static_cast<float>(colonnes) + 0.5f);
  const float hauteur = r * (1.5f * static_cast<float>(lignes - 1) + 2.0f);
  // Centre of the hexagon at column 0, row 0, with the whole grid centred in the control.
  const glm::vec2 o{(t.x - largeur) / 2.0f + lx / 2.0f, (t.y - hauteur) / 2.0f + r};
  std::vector<glm::vec2> c;
  if (_vue.a_carte) {
    c.reserve(_vue.secteurs.size());
    // Invalid sectors get a centre too, which keeps the indices aligned with _vue.secteurs. Column
    // 2 of row 3 lands at 2.5 lx and 4.5 r from o.
    for (const SecteurVue& s : _vue.secteurs)
      c.push_back(o + glm::vec2(lx * (static_cast<float>(s.col) + 0.5f * static_cast<float>(s.lig % 2)),
                                1.5f * r * static_cast<float>(s.lig)));
  }
  if (c != centres || r != rayon) {
    centres = std::move(c);
    rayon = r;
    redessiner();
  }
}

// Returns the nearest valid centre closer than 0.95 rayon, or -1. These discs overlap between
// neighbours (centres are 1.73 rayon apart), so shrinking d_min at each hit is what picks the
// right one. p is in the control's own coordinates, like centres.
int CarteSecteurs::secteur_sous(glm::vec2 p) const {
  int meilleur = -1;
  float d_min = 0.95f * rayon;
  for (std::size_t i = 0; i < centres.size() && i < _vue.secteurs.size(); ++i) {
    if (!_vue.secteurs[i].valide) continue;
    const float d = glm::distance(p, centres[i]);
    if (d < d_min) {
      d_min = d;
      meilleur = static_cast<int>(i);
    }
  }
  return meilleur;
}

glm::vec2 CarteSecteurs::point_ecran(int i) const {
  // A bad index gives (0, 0), which cannot be told from a real point; a caller that needs the
  // difference must check the index first.
  if (i < 0 || i >= static_cast<int>(centres.size()) || !_vue.secteur_valide(i)) return {0.0f, 0.0f};
  return position_globale() + echelle_globale() * centres[static_cast<std::size_t>(i)];
}

void CarteSecteurs::entree_gui(moteur::Evenement& e) {
  using moteur::TypeEvenement;
  const bool pointeur = e.type == TypeEvenement::bouton_souris || e.type == TypeEvenement::mouvement_souris ||
                        e.type == TypeEvenement::molette || e.type == TypeEvenement::toucher ||
                        e.type == TypeEvenement::glisser;
  if (!pointeur) return;
  // Pointer events are accepted even when they do nothing here, such as a move or the wheel; other
  // kinds have already returned untouched.
  accepter(e);
  const bool appui = e.enfonce && ((e.type == TypeEvenement::bouton_souris && e.bouton == moteur::BOUTON_GAUCHE) ||
                                   e.type == TypeEvenement::toucher);
  // Emits -1 when the press falls outside the sectors, so a receiver has to handle that value.
  if (appui) secteur_touche.emettre(secteur_sous(e.position));
}

// --- Couleurs, formes, rangs ---

namespace {

Couleur remplissage(const std::string& cle) {
  if (cle == "N") return Couleur::hex("#AFC3DA");
  if (cle == "S") return Couleur::hex("#DDC596");
  if (cle == "K") return Couleur::hex("#D9A79C");
  return ThemeJeu::C_PAPIER;
}

Couleur encre_coalition(const std::string& cle) {
  if (cle == "N") return ThemeJeu::C_AMI;
  if (cle == "S") return Couleur::hex("#8A5A12");
  if (cle == "K") return ThemeJeu::C_ENNEMI;
  return ThemeJeu::C_ENCRE;
}

}  // namespace

Couleur CarteSecteurs::couleur_coalition(const std::string& cle) { return remplissage(cle); }

Couleur CarteSecteurs::_couleur_secteur(int i) const {
  if (i < 0 || i >= static_cast<int>(_vue.secteurs.size())) return ThemeJeu::C_PAPIER;
  const SecteurVue& s = _vue.secteurs[static_cast<std::size_t>(i)];
  Couleur c = remplissage(s.proprio);
  // An unseen sector is faded toward dark paper rather than repainted, so the tint of its owner
  // still shows through.
  if (!s.vu) c = c.melange(ThemeJeu::C_PAPIER_SOMBRE, 0.55f).assombrie(0.08f);
  return c;
}

std::array<glm::vec2, 6> CarteSecteurs::_hexagone(glm::vec2 c, float r) {
  std::array<glm::vec2, 6> p;
  for (int k = 0; k < 6; ++k) {
    // Starting at -30 degrees puts vertices at 90 and 270, so points face up and down and the
    // sides are vertical, as the spacing in _calculer_centres assumes.
    const float a = (60.0f * static_cast<float>(k) - 30.0f) * PI / 180.0f;
    p[static_cast<std::size_t>(k)] = c + r * glm::vec2(std::cos(a), std::sin(a));
  }
  return p;
}

// Lower ranks come first in a sector, and placer_pions shows three tokens at most, so this decides
// who stays visible. The order of tests counts: a company that is both moi and alliance ranks 0.
int CarteSecteurs::_rang(const CompagnieVue& c) const {
  if (c.moi) return 0;
  if (c.alliance || c.delegue_a_moi) return 1;
  if (c.kostrava) return 4;
  // Without the empty check, a company of unknown coalition would match a player who has none
  // either.
  if (!c.coalition.empty() && c.coalition == _vue.ma_coalition) return 2;
  return 3;
}

AspectPion CarteSecteurs::aspect_pion(const CompagnieVue& c) const {
  AspectPion a;
  const bool ami = !c.coalition.empty() && c.coalition == _vue.ma_coalition;
  a.bord = ThemeJeu::C_AMI;
  a.fond = FOND_AMI;
  a.encre = ThemeJeu::C_ENCRE;
  // Enemy colours are set before the cases below, which replace the border or more for some
  // companies and leave the rest as it is.
  if (!ami && !c.moi) {
    a.bord = ThemeJeu::C_ENNEMI;
    a.fond = FOND_ENNEMI;
  }
  // Un chiffre que la vue ne donne pas n'est pas inventé : le texte va sans.
  auto avec = [](std::string t, const std::optional<int>& n, const char* sep) {
    return n ? t + sep + std::to_string(*n) : t;
  };
  if (c.moi) {
    a.texte = avec("Vous", c.force, " ");
    a.bord = a.fond = ThemeJeu::C_AMI;
    a.encre = Couleur(1.0f, 1.0f, 1.0f);
  } else if (c.alliance || c.delegue_a_moi) {
    a.texte = avec(c.joueur.empty() ? std::string("allié") : std::string(moteur::couper_utf8(c.joueur, 9)), c.force, " ");
    a.bord = VERT_ALLIANCE;
  } else if (ami) {
    a.texte = c.joueur.empty() ? std::string("ami") : std::string(moteur::couper_utf8(c.joueur, 10));
  } else if (c.kostrava) {
    a.texte = c.force_approx ? "K ≈" + std::to_string(*c.force_approx) : std::string("Kostrava");
  } else {
    // Only the approximate strength is used for an enemy: 40 reads "Ennemi ≈40", and an absent
    // value leaves the word alone.
    a.texte = avec("Ennemi", c.force_approx, " ≈");
  }
  a.rectangle = c.moi || ami;
  a.trait = c.moi ? 2.0f : 1.5f;
  return a;
}

glm::vec2 CarteSecteurs::bande_nom(glm::vec2 centre) const {
  const float taille = std::max(11.0f, std::floor(0.2f * rayon));
  // Du haut des capitales au bas des jambages (le nom a sa ligne de base à 0,5 rayon au-dessus du centre).
  return {centre.y - 0.5f * rayon - taille - 2.0f, centre.y - 0.5f * rayon + 0.35f * taille + 1.0f};
}

void CarteSecteurs::placer_pions(std::vector<PionPlace>& pions, std::vector<SurplusPions>& surplus) const {
  pions.clear();
  surplus.clear();
  // centres is indexed by sector number below without further checks, so a mismatch leaves both
  // lists empty.
  if (centres.size() != _vue.secteurs.size()) return;
  // Groupes par secteur, dans l'ordre où leurs secteurs paraissent dans la liste des compagnies.
  std::vector<int> ordre;
  std::map<int, std::vector<int>> groupes;
  for (std::size_t i = 0; i < _vue.compagnies.size(); ++i) {
    const CompagnieVue& c = _vue.compagnies[i];
    if (c.dispersee || c.secteur < 0) continue;
    auto& g = groupes[c.secteur];
    if (g.empty()) ordre.push_back(c.secteur);
    g.push_back(static_cast<int>(i));
  }
  for (int s : ordre) {
    std::vector<int>& g = groupes[s];
    // Stable, so companies of equal rank keep the order of the list and do not swap places between
    // two draws.
    std::stable_sort(g.begin(), g.end(), [&](int a, int b) {
      return _rang(_vue.compagnies[static_cast<std::size_t>(a)]) < _rang(_vue.compagnies[static_cast<std::size_t>(b)]);
    });
    const glm::vec2 c = centres[static_cast<std::size_t>(s)];
    // Tokens stack 20 px apart: with rayon 80 they sit at -9.6, 10.4 and 30.4 from the centre. A
    // group of five shows three and records a surplus of 2.
    for (std::size_t k = 0; k < g.size() && k < 3; ++k) {
      const CompagnieVue& cie = _vue.compagnies[static_cast<std::size_t>(g[k])];
      glm::vec2 p = c + glm::vec2(0.0f, -0.12f * rayon + 20.0f * static_cast<float>(k));
      // Le pion propre en marche avance vers le prochain secteur, sans l'atteindre avant l'arrivée.
      if (cie.moi && !cie.chemin.empty()) {
        const glm::vec2 suivant = centres[static_cast<std::size_t>(cie.chemin.front())];
        // Scaled by 0.8: half the progress moves the token 40 percent of the way, and full
        // progress stops it at 80 percent.
        p += (suivant - p) * static_cast<float>(0.8 * cie.progres);
        // Il ne passe jamais sur le nom d'un des deux secteurs : au droit d'un nom, il se tient juste dessous.
        for (const glm::vec2 ce : {c, suivant}) {
          const glm::vec2 nom = bande_nom(ce);
          // nom.x and nom.y are the top and bottom of the name band. The token is moved when it
          // overlaps that span and lies within 0.9 rayon sideways.
          if (std::abs(p.x - ce.x) < 0.9f * rayon && p.y + DEMI_PION > nom.x && p.y - DEMI_PION < nom.y)
            p.y = nom.y + DEMI_PION;
        }
      }
      pions.push_back({g[k], p});
    }
    if (g.size() > 3) surplus.push_back({s, static_cast<int>(g.size()) - 3});
  }
}

// --- Dessin ---

void CarteSecteurs::_epees(moteur::Canevas& c, glm::vec2 p) const {
  const glm::vec4 r = ThemeJeu::C_ENNEMI.vec();
  c.ligne(p + glm::vec2(-9, -9), p + glm::vec2(9, 9), r, 3.0f, true);
  c.ligne(p + glm::vec2(9, -9), p + glm::vec2(-9, 9), r, 3.0f, true);
  c.ligne(p + glm::vec2(-9, 4), p + glm::vec2(-4, 9), r, 2.0f, true);
  c.ligne(p + glm::vec2(9, 4), p + glm::vec2(4, 9), r, 2.0f, true);
}

// Offsets are fractions of rayon with positive y, which keeps the motif in the lower half, clear
// of the name. An unknown terrain draws nothing.
void CarteSecteurs::_motif_terrain(moteur::Canevas& c, glm::vec2 centre, const std::string& terrain) const {
  const float r = rayon;
  auto en = [&](float x, float y) { return centre + r * glm::vec2(x, y); };
  if (terrain == "bois") {
    const glm::vec4 v = ThemeJeu::C_BOIS.avec_alpha(0.85f).vec();
    for (glm::vec2 q : {glm::vec2(-0.35f, 0.15f), glm::vec2(-0.1f, 0.3f), glm::vec2(0.2f, 0.18f), glm::vec2(0.38f, 0.32f),
                        glm::vec2(-0.42f, 0.42f)})
      c.cercle(en(q.x, q.y), 0.11f * r, v);
  } else if (terrain == "ville") {
    const glm::vec4 v = ThemeJeu::C_ENCRE.avec_alpha(0.32f).vec();
    for (glm::vec2 q : {glm::vec2(-0.3f, 0.2f), glm::vec2(-0.12f, 0.32f), glm::vec2(0.1f, 0.2f), glm::vec2(0.28f, 0.34f)})
      c.rectangle({en(q.x, q.y), glm::vec2(0.1f * r)}, v);
  } else if (terrain == "colline") {
    const glm::vec4 v = ThemeJeu::C_COURBES.avec_alpha(0.9f).vec();
    for (glm::vec2 q : {glm::vec2(-0.25f, 0.32f), glm::vec2(0.15f, 0.36f)})
      for (float k : {0.07f, 0.13f, 0.19f}) c.arc(en(q.x, q.y), k * r, PI, 2.0f * PI, 12, v, 1.4f, true);
  } else if (terrain == "marais") {
    const glm::vec4 v = ThemeJeu::C_EAU.avec_alpha(0.9f).vec();
    for (glm::vec2 q : {glm::vec2(-0.35f, 0.2f), glm::vec2(-0.1f, 0.34f), glm::vec2(0.15f, 0.22f), glm::vec2(0.3f, 0.38f)})
      c.ligne(en(q.x, q.y), en(q.x + 0.14f, q.y), v, 2.0f, true);
  }
}

// Indexes centres unchecked: lire has bounded the sectors and paths, and dessiner has compared the
// sizes before calling. The first leg is thicker and alone carries an arrow.
void CarteSecteurs::_routes(moteur::Canevas& c) const {
  for (const CompagnieVue& cie : _vue.compagnies) {
    if (cie.chemin.empty() || cie.secteur < 0) continue;
    const glm::vec4 couleur = cie.moi        ? ThemeJeu::C_AMI.vec()
                              : cie.alliance ? VERT_ALLIANCE.vec()
                                             : ThemeJeu::C_ENCRE.avec_alpha(0.5f).vec();
    glm::vec2 a = centres[static_cast<std::size_t>(cie.secteur)];
    for (std::size_t k = 0; k < cie.chemin.size(); ++k) {
      const glm::vec2 b = centres[static_cast<std::size_t>(cie.chemin[k])];
      c.ligne_pointillee(a, b, couleur, k == 0 ? 3.0f : 2.0f, 9.0f, true);
      const float l = glm::distance(a, b);
      // A leg of zero length has no direction, and the division below would fail on it.
      if (k == 0 && l > 1e-3f) {
        // Pointe de la flèche à 0,35 r du prochain centre : 14 px de long, 7 px de chaque côté.
        const glm::vec2 d = (b - a) / l, n{-d.y, d.x};
        const glm::vec2 pointe = b - d * (0.35f * rayon);
        const glm::vec2 base = pointe - d * 14.0f;
        c.polygone({pointe, base + n * 7.0f, base - n * 7.0f}, couleur, true);
      }
      a = b;
    }
  }
}

void CarteSecteurs::_pion(moteur::Canevas& c, glm::vec2 pos, const CompagnieVue& cie, const moteur::Police& police) const {
  const AspectPion a = aspect_pion(cie);
  const float l = moteur::Canevas::largeur_texte(police, a.texte, 13) + 12.0f, h = 2.0f * DEMI_PION;
  const glm::vec2 o = pos - glm::vec2(l, h) * 0.5f;
  if (a.rectangle) {
    c.rectangle({o, {l, h}}, a.fond.vec());
    c.rectangle({o, {l, h}}, a.bord.vec(), false, a.trait);
  } else {
    const std::vector<glm::vec2> p{o + glm::vec2(6, 0),  o + glm::vec2(l - 6, 0), o + glm::vec2(l, h / 2),
                                   o + glm::vec2(l - 6, h), o + glm::vec2(6, h),     o + glm::vec2(0, h / 2)};
    c.polygone(p, a.fond.vec(), true);
    moteur::OptionsTrait t;
    t.ferme = true;
    t.lisse = true;
    c.polyligne(p, a.bord.vec(), a.trait, t);
  }
  c.texte(police, o + glm::vec2(6, 14), a.texte, 13, a.encre.vec());
  if (cie.moi && cie.en_bataille) {
    // The bar takes force / 100 of the token's width: 60 on a token 70 wide gives 42 px. An absent
    // strength gives an empty bar.
    const float part = static_cast<float>(std::clamp(cie.force.value_or(0) / 100.0, 0.0, 1.0));
    c.rectangle({o + glm::vec2(0, 19), {l * part, 3.0f}}, ThemeJeu::ACTION.vec());
  }
}

// Paints from back to front: paper and grid, sectors, routes, tokens, surplus counts, selection.
// Moving a step earlier lets later fills cover it. The size check at the start protects the uses
// of centres here and in the helpers.
void CarteSecteurs::dessiner(moteur::Canevas& c) {
  ++dessins;
  const auto police = ThemeJeu::police(ThemeJeu::P_C_TEXTE);
  const glm::vec2 t = taille();
  if (!_vue.a_carte || centres.size() != _vue.secteurs.size()) {
    c.texte(*police, {t.x / 2.0f - 160.0f, t.y / 2.0f}, "Carte de campagne : en attente du serveur", 18,
            ThemeJeu::DOUX.vec());
    return;
  }
  const float r = rayon;
  // Papier et carroyage d'état-major.
  c.rectangle({{0, 0}, t}, ThemeJeu::C_PAPIER.vec());
  // The grid follows the hexagons but stays at least 60 px wide, so the labels do not crowd on a
  // small map. These labels count grid lines, not sector columns or rows.
  const float s = std::max(1.5f * r, 60.0f);
  const glm::vec4 carroyage = ThemeJeu::C_CARROYAGE.vec(), etiquette = ThemeJeu::C_ENCRE.avec_alpha(0.5f).vec();
  for (int k = 0; k <= static_cast<int>(std::floor(t.x / s)); ++k) {
    const float x = static_cast<float>(k) * s;
    c.ligne({x, 0}, {x, t.y}, carroyage, 1.0f);
    c.texte(*police, {x + 3.0f, 12.0f}, moteur::formater("%02d", 40 + k), 10, etiquette);
  }
  for (int k = 0; k <= static_cast<int>(std::floor(t.y / s)); ++k) {
    const float y = static_cast<float>(k) * s;
    c.ligne({0, y}, {t.x, y}, carroyage, 1.0f);
    c.texte(*police, {3.0f, y - 3.0f}, moteur::formater("%02d", 10 + k), 10, etiquette);
  }
  // Secteurs.
  const glm::vec4 encre = ThemeJeu::C_ENCRE.vec();
  const int taille_nom = std::max(11, static_cast<int>(std::floor(0.2f * r)));
  for (std::size_t i = 0; i < _vue.secteurs.size(); ++i) {
    const SecteurVue& sv = _vue.secteurs[i];
    if (!sv.valide) continue;
    const glm::vec2 ce = centres[i];
    const auto hx = _hexagone(ce, 0.97f * r);
    const std::vector<glm::vec2> poly(hx.begin(), hx.end());
    c.polygone(poly, _couleur_secteur(static_cast<int>(i)).vec(), true);
    _motif_terrain(c, ce, sv.terrain);
    moteur::OptionsTrait ferme;
    ferme.ferme = true;
    ferme.lisse = true;
    c.polyligne(poly, ThemeJeu::C_ENCRE.avec_alpha(0.6f).vec(), 2.0f, ferme);
    // The ring starts at the top and runs clockwise, since y points down: a share of 0.25 ends at
    // the right-hand side.
    if (sv.prise && *sv.prise > 0.0) {
      const float debut = -PI / 2.0f;
      c.arc(ce, 0.8f * r, debut, debut + 2.0f * PI * static_cast<float>(*sv.prise), 40,
            encre_coalition(sv.prise_par).vec(), 4.0f, true);
    }
    const float ln = moteur::Canevas::largeur_texte(*police, sv.nom, taille_nom);
    c.texte(*police, {ce.x - ln / 2.0f, ce.y - 0.5f * r}, sv.nom, taille_nom, encre);
    const glm::vec4 losange = ThemeJeu::C_ENCRE.avec_alpha(0.75f).vec();
    for (int k = 0; k < sv.valeur; ++k) {
      // Centres the row of diamonds: three sit at -9, 0 and 9, two at -4.5 and 4.5.
      const glm::vec2 q{ce.x + 9.0f * (static_cast<float>(k) - static_cast<float>(sv.valeur - 1) / 2.0f), ce.y + 0.72f * r};
      c.polygone({q + glm::vec2(0, -4), q + glm::vec2(4, 0), q + glm::vec2(0, 4), q + glm::vec2(-4, 0)}, losange, true);
    }
    if (sv.majeur) c.anneau(ce, 0.9f * r, 48, ThemeJeu::C_ENCRE.avec_alpha(0.55f).vec(), 1.5f, true);
    if (sv.bataille) _epees(c, ce + glm::vec2(0.5f * r, -0.22f * r));
  }
  _routes(c);
  // Pions.
  std::vector<PionPlace> pions;
  std::vector<SurplusPions> surplus;
  placer_pions(pions, surplus);
  for (const PionPlace& p : pions) _pion(c, p.pos, _vue.compagnies[static_cast<std::size_t>(p.compagnie)], *police);
  for (const SurplusPions& p : surplus) {
    const glm::vec2 ce = centres[static_cast<std::size_t>(p.secteur)];
    c.texte(*police, {ce.x - 10.0f, ce.y + 0.55f * r}, moteur::formater("+%d", p.nombre), 13, encre);
  }
  // Sélection.
  if (_vue.secteur_valide(selection) && selection < static_cast<int>(centres.size())) {
    const auto hx = _hexagone(centres[static_cast<std::size_t>(selection)], 0.97f * r);
    moteur::OptionsTrait ferme;
    ferme.ferme = true;
    ferme.lisse = true;
    c.polyligne(std::vector<glm::vec2>(hx.begin(), hx.end()), ThemeJeu::ACTION.assombrie(0.1f).vec(), 3.5f, ferme);
  }
}

// --- Part libre ---

double part_libre(const std::vector<moteur::Rect2D>& couvertes, glm::vec2 taille) {
  // Estimates the share by testing points every 6 px from 2: an area of 12 by 12 has four points,
  // and a rectangle over its left half leaves 0.5. Overlapping rectangles count once. An empty
  // area has no points, and the floor of 1 makes the result 0.
  long total = 0, libres = 0;
  for (float y = 2.0f; y < taille.y; y += 6.0f)
    for (float x = 2.0f; x < taille.x; x += 6.0f) {
      ++total;
      const glm::vec2 p{x, y};
      bool dessous = false;
      for (const moteur::Rect2D& r : couvertes)
        if (r.contient(p)) {
          dessous = true;
          break;
        }
      if (!dessous) ++libres;
    }
  return static_cast<double>(libres) / static_cast<double>(std::max(1L, total));
}

}  // namespace jeu
