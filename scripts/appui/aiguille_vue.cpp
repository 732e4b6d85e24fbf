// Ce que l'Aiguille montre : la vue du drone « PilotageAiguille » sur sa couche (jauges, alertes,
// boutons, manches, liaison perdue), le panneau de préparation et les deux boutons de la barre.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/aiguille.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

using moteur::Canevas;
using moteur::Controle;
using moteur::Couleur;
using moteur::Rect2D;

namespace {

// The factor a multiplies the colour's own alpha instead of replacing it, so a theme colour that
// is already translucent becomes more so: an alpha of 0.5 passed with 0.8 gives 0.4.
glm::vec4 teinte(const Couleur& c, float a = 1.0f) { return {c.r, c.g, c.b, c.a * a}; }

// Shared button builder for the preparation panel and the fallback of the action bar. The button
// takes no keyboard focus, and an empty action leaves it without a connection. The connection is
// tied to the button itself.
std::unique_ptr<moteur::Bouton> bouton(const std::string& texte, std::function<void()> action, glm::vec2 taille) {
  auto b = std::make_unique<moteur::Bouton>(texte);
  b->regler_taille_min(taille);
  b->regler_mode_focus(moteur::ModeFocus::aucun);
  if (action) b->presse.connecter(b.get(), std::move(action));
  return b;
}

// Labels ignore the mouse, so they do not take clicks meant for what surrounds them. A null colour
// pointer leaves the theme's colour in place.
std::unique_ptr<moteur::Etiquette> etiquette(const std::string& texte, int taille, const Couleur* c = nullptr) {
  auto l = std::make_unique<moteur::Etiquette>(texte);
  l->regler_taille_police(taille);
  l->regler_filtre_souris(moteur::FiltreSouris::ignore);
  if (c) l->regler_couleur(teinte(*c));
  return l;
}

}  // namespace

// --- La vue du drone ---

void Aiguille::_construire_vue() {
  // _montrer_vue calls this each time, so an existing layer ends the method at once and the view
  // is built a single time, on first use.
  if (couche) return;
  auto* c = creer<moteur::CoucheUi>(COUCHE, "CoucheAiguille");
  couche = c;
  auto* v = c->creer<moteur::ControleDessine>("PilotageAiguille");
  v->regler_theme(ThemeJeu::theme_interface(20, 0.94f));
  v->regler_filtre_souris(moteur::FiltreSouris::arret);
  v->rappel_dessin = [this](Canevas& cv) { _dessiner_vue(cv); };
  v->rappel_entree = [this](moteur::Evenement& e) {
    // Le contrôle reçoit des positions locales ; les entrées de la vue parlent en pixels de l'écran.
    const float s = static_cast<float>(echelle_ui());
    // The work is done on a copy: the original event keeps its local position, and only its traite
    // flag is written back.
    moteur::Evenement g = e;
    // With an interface scale of 1.5, a local position of (100, 40) becomes (150, 60) on the
    // screen.
    g.position = e.position * s;
    // Le premier doigt arrive ici changé en souris par l'interface : il retrouve le traitement des
    // doigts (les autres viennent tels quels par l'entrée non prise).
    using T = moteur::TypeEvenement;
    if (g.emule && g.type == T::bouton_souris) g = moteur::Evenement::doigt_pose(0, g.position, g.enfonce);
    // Only the position was scaled above, so the relative movement still has to be multiplied by s
    // here, otherwise drags would be too short at scales above 1.
    if (g.emule && g.type == T::mouvement_souris) g = moteur::Evenement::doigt_glisse(0, g.position, g.relatif * s);
    // The event is marked as handled only if recevoir takes it; a refused one keeps its flag as it
    // was.
    if (recevoir(g)) e.traite = true;
  };
  v->cacher();
  vue = v;
  _ajuster_vue();
}

// Gives the view the interface scale and the HUD size. Does nothing before the view is built.
void Aiguille::_ajuster_vue() {
  Controle* v = vue.get();
  if (!v) return;
  const float e = static_cast<float>(echelle_ui());
  const glm::vec2 t = taille_hud();
  // Leaving when scale and size already match avoids setting the layout again for nothing. Both
  // are compared exactly, so the smallest change goes through.
  if (v->echelle() == glm::vec2(e) && v->taille() == t) return;
  v->regler_echelle({e, e});
  // With all four anchors at 0 the offsets are plain coordinates, so the control covers (0, 0) to
  // t whatever its parent's size.
  v->regler_ancres(0, 0, 0, 0);
  v->regler_decalages(0, 0, t.x, t.y);
}

// Switches between the drone view and the battle interface, whose visibilities are always set
// opposite to each other. Both are in place before vue_changee is called, so whatever it triggers
// finds the final state.
void Aiguille::_montrer_vue(bool oui) {
  _construire_vue();
  if (Controle* v = vue.get()) {
    v->regler_visible(oui);
    v->redessiner();
  }
  if (Controle* r = racine_bataille.get()) r->regler_visible(!oui);
  vue_changee(oui);
}

// Everything here is laid out in HUD units, as given by taille_hud, not in screen pixels. Later
// shapes cover earlier ones, so the order of the steps matters.
void Aiguille::_dessiner_vue(Canevas& cv) {
  // Fonts are fetched at the first drawing and kept. They can still be null afterwards, hence the
  // tests before each use.
  if (!police) police = ThemeJeu::police(ThemeJeu::P_B_TEXTE);
  if (!police_chiffres) police_chiffres = ThemeJeu::police(ThemeJeu::P_B_CHIFFRES);
  const glm::vec2 t = taille_hud();
  const float W = t.x, H = t.y;
  const glm::vec4 noir{0.0f, 0.0f, 0.0f, 0.85f};
  auto ecrire = [&](const moteur::Police& p, glm::vec2 pos, const std::string& s, int taille, glm::vec4 c,
                    bool centre = false) {
    if (s.empty()) return;
    // Centring moves the start left by half the text width: a text 80 wide asked for at x = 200
    // starts at 160.
    if (centre) pos.x -= 0.5f * Canevas::largeur_texte(p, s, taille);
    cv.texte(p, pos, s, taille, c, 3.0f, noir);
  };
  // 1. Liaison perdue : rien d'autre.
  if (coupure > 0.0) {
    // The background is opaque and the method returns below, so no gauge or button of the view
    // remains visible during the cut. It is painted even if the font is missing.
    cv.rectangle({{0.0f, 0.0f}, t}, {0.02f, 0.02f, 0.03f, 1.0f});
    if (police) {
      ecrire(*police, {W * 0.5f, H * 0.5f - 14.0f}, "LIAISON PERDUE", 40, {0.85f, 0.85f, 0.85f, 1.0f}, true);
      ecrire(*police, {W * 0.5f, H * 0.5f + 30.0f}, raison, 22, {0.6f, 0.6f, 0.6f, 1.0f}, true);
    }
    return;
  }
  // Past this point hud and both fonts are used without further tests.
  if (!hud || !police || !police_chiffres) return;
  const ValeursHud& h = *hud;
  const glm::vec4 vert = teinte(ThemeJeu::B_VERT), ambre = teinte(ThemeJeu::B_AMBRE);
  const glm::vec4 rouge = teinte(ThemeJeu::B_DANGER), blanc = teinte(ThemeJeu::B_BLANC);
  const glm::vec4 nuit = teinte(ThemeJeu::B_NUIT, 0.8f);
  // 3. Équerres des coins.
  const glm::vec4 equerre = teinte(ThemeJeu::B_VERT, 0.85f);
  for (int i = 0; i < 4; ++i) {
    // The parity of i picks left or right, its half picks top or bottom: i = 1 is the top right
    // corner, i = 2 the bottom left. sx and sy turn the arms of 46 towards the inside of the
    // screen.
    const float x = i % 2 ? W - 14.0f : 14.0f, y = i / 2 ? H - 14.0f : 14.0f;
    const float sx = i % 2 ? -1.0f : 1.0f, sy = i / 2 ? -1.0f : 1.0f;
    cv.polyligne({{x + sx * 46.0f, y}, {x, y}, {x, y + sy * 46.0f}}, equerre, 2.0f);
  }
  // 4. Bande de cap.
  const float lb = std::min(420.0f, 0.36f * W), xb = W * 0.5f - lb * 0.5f, yb = 46.0f;
  // The band takes 36 % of the width, limited to 420: a HUD 1000 wide gives 360, one 1920 wide
  // gives 420.
  cv.ligne({xb, yb}, {xb + lb, yb}, vert, 1.5f);
  // Yaw grows to the left while a heading grows to the right, hence the minus sign. fmod keeps the
  // sign of its argument, so 360 is added and the remainder taken again to land in 0 to 360. A yaw
  // of a quarter turn gives -90, then 270.
  const double cap = std::fmod(std::fmod(-lacet * 180.0 / moteur::PI, 360.0) + 360.0, 360.0);
  for (int k = -7; k <= 7; ++k) {
    // Fifteen marks, one every 10 degrees, are tried around the heading. The band spans 130
    // degrees, 65 on each side, so these are enough to fill it: at heading 273 they run from 200
    // to 340, and those outside 208 to 338 are skipped.
    const int deg = (static_cast<int>(std::floor(cap / 10.0)) + k) * 10;
    // The position uses deg before it is brought back to 0..359, which keeps the marks continuous
    // across north. At heading 5, the mark -30 falls 35 degrees left of centre, about 113 units on
    // a band of 420, and is labelled 330.
    const float x = static_cast<float>(W * 0.5 + (deg - cap) / 130.0 * lb);
    if (x < xb || x > xb + lb) continue;
    const int d = ((deg % 360) + 360) % 360;
    const bool fort = d % 30 == 0;
    cv.ligne({x, yb}, {x, yb - (fort ? 12.0f : 6.0f)}, vert, 1.5f);
    if (fort) ecrire(*police_chiffres, {x, yb - 16.0f}, moteur::formater("%03d", d), 14, vert, true);
  }
  cv.polygone({{W * 0.5f, yb + 3.0f}, {W * 0.5f - 7.0f, yb + 13.0f}, {W * 0.5f + 7.0f, yb + 13.0f}}, vert);
  // 5. Réticule.
  const glm::vec2 m(W * 0.5f, H * 0.5f);
  for (const glm::vec2 dir : {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
    // A wider dark stroke goes under the green one, so the reticle stays readable over a bright
    // picture. Swapping the two lines would hide the green.
    cv.ligne(m + dir * 10.0f, m + dir * 28.0f, {0.0f, 0.0f, 0.0f, 0.6f}, 4.0f);
    cv.ligne(m + dir * 10.0f, m + dir * 28.0f, vert, 2.0f);
  }
  cv.cercle(m, 2.0f, vert);
  // 6. Marque du verrou.
  if (Unite* v = verrou.get(); v && v->vivant) {
    // The mark aims 1.2 above the unit's position. When projeter returns no point, nothing is
    // drawn for the lock.
    if (auto s = projeter(v->position() + glm::vec3(0.0f, 1.2f, 0.0f))) {
      // projeter answers in screen pixels while the canvas works in HUD units, hence the division,
      // the reverse of the multiplication done for input.
      const glm::vec2 q = *s / static_cast<float>(echelle_ui());
      cv.polyligne({{q.x, q.y - 30.0f}, {q.x + 30.0f, q.y}, {q.x, q.y + 30.0f}, {q.x - 30.0f, q.y}}, ambre, 2.5f,
                   {.ferme = true});
      ecrire(*police, {q.x, q.y - 40.0f}, "VERROUILLÉ " + moteur::majuscules(v->nom), 17, ambre, true);
    }
  }
  // 7. Jauge du fil.
  const Rect2D jf{{24.0f, 24.0f}, {300.0f, 20.0f}};
  cv.rectangle(jf, nuit);
  // The reserve zone is painted before the level, which covers it from the left; it shows through
  // only once the fibre left falls below RESERVE.
  cv.rectangle({jf.position, {jf.taille.x * static_cast<float>(RESERVE), jf.taille.y}}, teinte(ThemeJeu::B_AMBRE, 0.35f));
  // The bounds are strict: exactly 0.15 is already amber and exactly 0.05 already red. The
  // "Réserve de fil" alert uses the same 0.15 and so appears together with the colour change.
  const glm::vec4 cfil = h.fil > 0.15 ? vert : (h.fil > 0.05 ? ambre : rouge);
  // The ratio is clamped so that a value outside 0 to 1 cannot draw the bar beyond its frame.
  cv.rectangle({jf.position, {jf.taille.x * static_cast<float>(std::clamp(h.fil, 0.0, 1.0)), jf.taille.y}}, cfil);
  if (h.tension > 0.7)
    cv.rectangle(jf, rouge, false, 3.0f);
  else if (h.tension > 0.3)
    cv.rectangle(jf, ambre, false, 1.5f);
  ecrire(*police_chiffres, {24.0f, 64.0f}, "FIL " + h.fil_txt, 17, vert);
  // 8. Batterie.
  const Rect2D jb{{24.0f, 74.0f}, {200.0f, 14.0f}};
  cv.rectangle(jb, nuit);
  // At exactly 0.25 the bar is 50 units long and amber, and the low battery alert below appears at
  // the same value. Keep both thresholds equal.
  cv.rectangle({jb.position, {jb.taille.x * static_cast<float>(std::clamp(h.batterie, 0.0, 1.0)), jb.taille.y}},
               h.batterie > 0.25 ? vert : ambre);
  ecrire(*police_chiffres, {232.0f, 87.0f}, "BAT " + h.batterie_txt, 15, vert);
  // 9. Données du vol.
  float y = 130.0f;
  for (const std::string& l : {"ALT " + h.alt, moteur::majuscules(h.vit), "CAP " + h.cap,
                               moteur::majuscules(h.charge) + " · " + moteur::majuscules(h.camera),
                               "AIDE " + moteur::majuscules(h.aide)}) {
    ecrire(*police_chiffres, {24.0f, y}, l, 16, vert);
    y += 23.0f;
  }
  // 10. Alertes.
  std::vector<std::pair<std::string, glm::vec4>> alertes;
  // The two tension messages exclude each other and follow the thresholds of the gauge's outline.
  // The alerts after them are independent and add up.
  if (h.tension > 0.7)
    alertes.emplace_back("RISQUE DE CASSE DU FIL", rouge);
  else if (h.tension > 0.3)
    alertes.emplace_back("Fil accroché", ambre);
  if (h.fil <= 0.15) alertes.emplace_back("Réserve de fil", ambre);
  if (h.batterie <= 0.25) alertes.emplace_back("Batterie faible", ambre);
  if (!h.etat.empty()) alertes.emplace_back(h.etat, blanc);
  if (!h.feu.empty()) alertes.emplace_back(h.feu, rouge);
  // Lines are stacked 28 apart in the order they were added, so the tension message, when there is
  // one, takes the top line at 96 and a third alert lands at 152.
  y = 96.0f;
  for (const auto& [texte, c] : alertes) {
    ecrire(*police, {W * 0.5f, y}, moteur::majuscules(texte), 22, c, true);
    y += 28.0f;
  }
  // 11. Boussole des pilotes.
  if (h.pilote_cap) {
    const glm::vec2 c(xb + lb + 34.0f, yb - 8.0f);
    cv.cercle(c, 16.0f, nuit);
    cv.anneau(c, 16.0f, 24, blanc, 1.0f);
    // Un angle positif est à gauche ; le haut de l'écran est tout droit.
    const float a = static_cast<float>(*h.pilote_cap);
    // An angle of 0 gives (0, -13), straight up; a quarter turn gives (-13, 0), to the left. The
    // minus on the cosine is there because y grows downwards on the canvas.
    cv.ligne(c, c + glm::vec2(-std::sin(a), -std::cos(a)) * 13.0f, blanc, 2.0f);
    ecrire(*police, {c.x + 22.0f, c.y + 5.0f}, "PILOTES " + h.pilote_dist, 13, blanc);
  }
  // 12. Boutons.
  const bool verrouille = verrou && verrou->vivant;
  // The keys come from rects_boutons, which also decides which buttons exist. A key without a text
  // below would be drawn as an empty frame, since ecrire skips empty strings.
  for (const auto& [cle, r] : rects_boutons()) {
    std::string texte;
    if (cle == "quitter") texte = "Quitter la vue";
    if (cle == "poser") texte = pose ? "Repartir" : "Se poser";
    if (cle == "aide") texte = "Aide : " + h.aide;
    if (cle == "plonger") texte = verrouille ? "PLONGER" : "Verrouiller";
    if (cle == "verrou") texte = "Reverrouiller";
    const bool dive = cle == "plonger";
    cv.rectangle(r, nuit);
    if (dive && verrouille)
      cv.rectangle(r, ambre, false, 3.0f);
    else
      cv.rectangle(r, vert, false, 1.0f);
    const int taille = dive ? 24 : 20;
    // The text is lowered by 0.35 of its size so that it looks centred in height: 7 units at size
    // 20, 8.4 at size 24.
    ecrire(*police, {r.position.x + r.taille.x * 0.5f, r.position.y + r.taille.y * 0.5f + taille * 0.35f},
           moteur::majuscules(texte), taille, dive && verrouille ? ambre : vert, true);
  }
  // 13. Manches virtuels.
  if (entrees.tactile) {
    const auto centres = centres_manches();
    const char* legendes[2] = {"ALTITUDE · ROTATION", "AVANCER · CÔTÉ"};
    for (std::size_t k = 0; k < 2; ++k) {
      cv.anneau(centres[k], 95.0f, 48, teinte(ThemeJeu::B_VERT, 0.7f), 2.0f);
      // A stick at (1, 0) moves the knob's centre 90 to the right, just inside the ring of radius
      // 95.
      cv.cercle(centres[k] + entrees.manches[k] * 90.0f, 34.0f, teinte(ThemeJeu::B_VERT, 0.45f));
      ecrire(*police, {centres[k].x, centres[k].y + 122.0f}, legendes[k], 14, vert, true);
    }
  }
}

// --- Panneau de préparation ---

void Aiguille::brancher(Controle* racine) {
  // The root is stored before the test because _montrer_vue and ouvrir_preparation need it too.
  // The panel is then built once at most.
  racine_bataille = racine;
  if (!racine || preparation) return;
  // The panel is assembled on its own, hidden, then given to the root at the end. From then on the
  // root owns it and preparation is only a link.
  auto p = std::make_unique<moteur::ConteneurPanneau>();
  p->regler_nom("PreparationAiguille");
  p->regler_style_perso("panneau", ThemeJeu::style(ThemeJeu::B_NUIT.avec_alpha(0.94f), ThemeJeu::B_VERT.avec_alpha(0.7f),
                                                   ThemeJeu::COIN, 2));
  auto* v = p->creer<moteur::BoiteV>();
  v->regler_separation(8);
  v->ajouter(etiquette("Préparer l'Aiguille (drone à fibre optique)", 20, &ThemeJeu::B_AMBRE));
  struct Ligne {
    std::string cle, legende;
    std::vector<std::string> valeurs;
  };
  // The keys and values must match those of maj_preparation, which finds the buttons by the name
  // Prep_key_value; charge values must also exist in CHARGES.
  const std::vector<Ligne> lignes = {{"charge", "Charge", {"creuse", "eclats", "thermo"}},
                                     {"bobine", "Bobine", {"courte", "longue"}},
                                     {"camera", "Caméra", {"jour", "thermique"}}};
  for (const Ligne& l : lignes) {
    auto* h = v->creer<moteur::BoiteH>();
    h->regler_separation(8);
    auto leg = etiquette(l.legende, 17);
    leg->regler_taille_min({90.0f, 0.0f});
    h->ajouter(std::move(leg));
    for (const std::string& val : l.valeurs) {
      // The lambda outlives this method, whereas lignes does not, so key and value are captured as
      // copies. The button starts without text: maj_preparation writes it.
      const std::string cle = l.cle;
      auto b = bouton("", [this, cle, val] {
        if (cle == "charge") choix.charge = val;
        if (cle == "bobine") choix.bobine = val;
        if (cle == "camera") choix.camera = val;
        maj_preparation();
      }, {150.0f, 46.0f});
      b->regler_nom(moteur::formater("Prep_%s_%s", l.cle, val));
      b->regler_taille_police(16);
      b->regler_bascule(true);
      h->ajouter(std::move(b));
    }
  }
  auto d = etiquette("", 15);
  d->regler_retour_ligne(true);
  d->regler_taille_min({520.0f, 0.0f});
  description_prep = v->ajouter(std::move(d));
  auto* bas = v->creer<moteur::BoiteH>();
  bas->regler_separation(12);
  auto go = bouton("Décoller", [this] { demander_decollage(); }, {180.0f, 56.0f});
  go->regler_nom("AiguilleDecoller");
  go->regler_couleur_texte(teinte(ThemeJeu::B_VERT));
  bas->ajouter(std::move(go));
  auto non = bouton("Annuler", [this] {
    // Cancelling only hides the panel; the values in choix stay and are shown again at the next
    // opening.
    if (Controle* c = preparation.get()) c->cacher();
  }, {140.0f, 56.0f});
  non->regler_nom("AiguilleAnnuler");
  bas->ajouter(std::move(non));
  p->cacher();
  preparation = racine->ajouter(std::move(p));
}

// Rewrites the whole panel from choix, the single source for what is selected. Each choice button
// calls it after changing choix, and that makes every row behave like radio buttons.
void Aiguille::maj_preparation() {
  Controle* p = preparation.get();
  if (!p) return;
  const bool grand = jeu && jeu->config().carte.grand;
  auto libelle = [&](const std::string& cle, const std::string& val) -> std::string {
    if (cle == "charge") return CHARGES.at(val).nom;
    // Metres become whole kilometres by truncation, so 12900 would be shown as 12. The length
    // depends on the map size, which is why the text is rebuilt here and not fixed in brancher.
    if (cle == "bobine")
      return moteur::formater(val == "courte" ? "Courte %d km" : "Longue %d km",
                              static_cast<int>(longueur_bobine(val, grand) / 1000.0));
    return val == "jour" ? "Jour" : "Thermique";
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> lignes = {
      {"charge", {"creuse", "eclats", "thermo"}}, {"bobine", {"courte", "longue"}}, {"camera", {"jour", "thermique"}}};
  for (const auto& [cle, valeurs] : lignes) {
    const std::string& courant = cle == "charge" ? choix.charge : (cle == "bobine" ? choix.bobine : choix.camera);
    for (const std::string& val : valeurs) {
      auto* b = dynamic_cast<moteur::Bouton*>(p->trouver_descendant(moteur::formater("Prep_%s_%s", cle, val)));
      if (!b) continue;
      b->regler_texte(libelle(cle, val));
      // Set without a signal, so updating the buttons does not count as a press. Clicking the
      // value already chosen would release its toggle; this line presses it again.
      b->regler_appuye_sans_signal(val == courant);
    }
  }
  if (auto* d = description_prep.get()) d->regler_texte(description(choix.charge, choix.bobine, grand));
}

// Returns true only if the panel is shown. Without a chosen team, or with no drone left in it, an
// announcement explains the refusal; before brancher has built the panel the refusal is silent.
bool Aiguille::ouvrir_preparation() {
  Unite* eq = equipe_choisie();
  if (!eq || eq->aiguilles <= 0) {
    _annoncer(Annonce::aiguille_sans_equipe);
    return false;
  }
  Controle* p = preparation.get();
  if (!p) return false;
  equipe_preparee = eq;
  // Au-dessus de la barre d'actions et des autres panneaux : « Décoller » reçoit son clic.
  if (Controle* r = racine_bataille.get(); r && p->parent() == r)
    r->deplacer_enfant(p, static_cast<int>(r->nombre_enfants()) - 1);
  p->montrer();
  maj_preparation();
  // The size is reset after maj_preparation because the new texts change the space needed, and
  // centring comes last because it depends on that size.
  p->reinitialiser_taille();
  p->regler_preregle(moteur::Preregle::centre);
  return true;
}

// --- Boutons de la barre d'actions ---

void Aiguille::boutons(AtelierBarre& hud, Controle& boite) {
  // Le bâtisseur de l'interface quand la barre le prête.
  auto fabrique = [&hud](const std::string& t, std::function<void()> f, glm::vec2 m) {
    // Only the branch taken moves f, so the callback reaches whichever builder is used. hud is
    // captured by reference, which is enough since fabrique is used only during this call.
    return hud.bouton ? hud.bouton(t, std::move(f), m) : bouton(t, std::move(f), m);
  };
  auto lancer = fabrique("Aiguille", [this] { ouvrir_preparation(); }, {170.0f, 56.0f});
  lancer->regler_nom("AiguillePreparer");
  lancer->regler_taille_police(17);
  lancer->regler_couleur_texte(teinte(ThemeJeu::B_AMBRE));
  lancer->regler_info_bulle("Drone filoguidé : choisir la charge, la bobine et la caméra, puis piloter en vue subjective");
  // Both buttons are added hidden; maj_boutons decides when they appear.
  lancer->cacher();
  btn_lancer = boite.ajouter(std::move(lancer));
  // La reprise remet le drone en vol : elle part par la porte, comme ses commandes.
  auto rep = fabrique("Reprendre l'Aiguille", [this] { _commander(CommandeAiguille::reprendre); }, {230.0f, 56.0f});
  rep->regler_nom("AiguilleReprendre");
  rep->regler_taille_police(17);
  rep->regler_couleur_texte(teinte(ThemeJeu::B_AMBRE));
  rep->cacher();
  btn_reprendre = boite.ajouter(std::move(rep));
}

// The first unit of type "pilotes" in the selection stands for the team; others after it are
// ignored, so the count shown is that of one team and not a sum.
void Aiguille::maj_boutons(const std::vector<Unite*>& sel) {
  Unite* eq = nullptr;
  for (Unite* u : sel)
    if (u && u->type == "pilotes") {
      eq = u;
      break;
    }
  Unite* d = drone.get();
  const bool vivant = d && d->vivant;
  if (moteur::Bouton* b = btn_lancer.get()) {
    b->regler_visible(eq && !actif);
    if (eq) {
      const std::string t = moteur::formater("Aiguille (%d)", eq->aiguilles);
      if (b->texte() != t) b->regler_texte(t);
      // One drone at a time: the button is greyed while a drone is alive, even landed, as well as
      // when the team has none left.
      const bool off = eq->aiguilles <= 0 || vivant;
      if (b->desactive() != off) b->regler_desactive(off);
    }
  }
  // Resuming needs a living drone that has landed, the view closed and a pilot team selected.
  if (moteur::Bouton* b = btn_reprendre.get()) b->regler_visible(eq && !actif && vivant && pose);
}

}  // namespace jeu
