// Écran calme de la base arrière : replié au repos, rien qui clignote, base stable, rythmes par minute,
// étiquettes sans chevauchement à tous les zooms, conseiller et « En cours » au toucher.
#include <algorithm>
#include <cmath>
#include <set>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
// Almost everything short, four resources at zero: the case where states and rates are most likely
// to flip.
const std::map<std::string, double> STOCKS_A_SEC = {{"minerai", 1},    {"petrole", 0},    {"nourriture", 0},
                                                    {"kervo", 71},     {"carburant", 576}, {"explosifs", 0},
                                                    {"munitions", 121}, {"composants", 60}, {"rations", 0},
                                                    {"energie", 299}};
// No resource at zero, for the part where nothing on screen may change.
const std::map<std::string, double> STOCKS_REPOS = {{"minerai", 300},  {"petrole", 300},   {"nourriture", 300},
                                                    {"kervo", 120},    {"carburant", 200}, {"explosifs", 40},
                                                    {"munitions", 100}, {"composants", 60}, {"rations", 150},
                                                    {"energie", 150}};
// A monotonic clock, so the durations measured do not jump when the system time is set.
double secondes() { return moteur::Horloges::monotone_us() / 1e6; }
}  // namespace

std::string liste_texte(const std::vector<std::string>& v) { return "[" + joindre(v, ", ") + "]"; }

// Looks for fragments anywhere in the text. "de le " and "de les " are uncontracted French, the
// mark of a sentence glued together from pieces.
bool fausse_alerte(const std::string& t) {
  for (const char* m : {"plein", "de le ", "de les ", "il manque minerai"})
    if (t.find(m) != std::string::npos) return true;
  return false;
}

// A sign is required, then a whole number or a single digit with one decimal: "+12/min" and
// "−0,5/min" pass, while "+12,5/min", "0/min" and a plain hyphen fail. The minus is the
// typographic one, which takes several bytes, hence an alternation rather than a character class.
bool rythme_bien_forme(const std::string& t) { return moteur::correspond(t, "^(\\+|−)([0-9]+|[0-9],[0-9])/min$"); }

void SuiviClignotement::observer(const std::map<std::string, std::string>& vu, double t) {
  for (const auto& [k, v] : vu) {
    auto it = precedent.find(k);
    // A key seen for the first time has nothing to be compared with and is not a change.
    if (it == precedent.end() || it->second == v) continue;
    ++changements;
    const double depuis = montre_depuis.count(k) ? montre_depuis[k] : debut;
    const double duree = t - depuis;
    const bool etat = k.rfind("etat:", 0) == 0;
    const bool rythme = k.rfind("texte:", 0) == 0 || k.rfind("cadre:", 0) == 0;
    // The first change of a key is not judged, since its value was already showing when the watch
    // began, for an unknown time. A state that changes at 3 s and again at 6 s is reported at the
    // second change, with 3.0 s.
    if (deja_change.count(k)) {
      // The thresholds sit 0.1 s below the 5 s and 2 s announced in the note, to allow for the gap
      // between frames.
      if (etat && duree < 4.9) trop_courts_etats.push_back(moteur::formater("%s %.1f s", k, duree));
      if (rythme && duree < 1.9) trop_courts_rythmes.push_back(moteur::formater("%s %.1f s", k, duree));
    }
    deja_change.insert(k);
    montre_depuis[k] = t;
  }
  // Replaced as a whole: a key that leaves the screen is forgotten, and its return will not count
  // as a change.
  precedent = vu;
}

moteur::Tache<> RobotEssai::_tableau_calme(bool video) {
  // La course filmée (« --seul-video ») ne joue pas les contrôles de l'écran calme.
  if (!video) _annoncer(CONTROLES.at("_tableau_calme"));
  // A link and not a bare pointer, because the screen may close during any wait below; that is why
  // B is tested again after them.
  moteur::Lien<BaseArriere> B = ecran_base();
  if (!B || !C) {
    _note("Écran calme : la base arrière est ouverte", false, "(pas d'écran de la base arrière)");
    co_return;
  }
  const std::string ecr = etiquette_rendu();
  // Two pixels of tolerance on the height of a touch button.
  const float tactile = static_cast<float>(BaseArriere::TACTILE) + 2.0f;

  // Replié au repos.
  const std::string texte_conseiller = B->btn_conseiller() ? B->btn_conseiller()->texte() : "";
  // Read before the stocks are touched and before any click, so that it is the default state that
  // is judged.
  const bool replie = !B->conseiller_ouvert() && B->panneau_bat() && !B->panneau_bat()->visible() && B->btn_conseiller() &&
                      B->btn_conseiller()->visible() && texte_conseiller.rfind("Conseiller (", 0) == 0 &&
                      B->btn_conseiller()->taille().y <= tactile;
  const float h_files = B->panneau_files() ? B->panneau_files()->taille().y : 0.0f;
  const bool compact = B->panneau_files() && h_files <= tactile && B->btn_files();
  _stocks(STOCKS_A_SEC);
  C->remettre_rythmes();
  co_await _reel(1.0);
  // A screen that has closed gives 0.0, which fails the 80 % test instead of passing unnoticed.
  const double libre = B ? _surface_libre(*B) : 0.0;
  _note(moteur::formater("Écran calme : conseiller replié par défaut (« %s »), « En cours » sur une ligne, au moins 80 "
                         "%% de l'écran pour la base (%s)",
                         texte_conseiller, ecr),
        replie && compact && libre >= 0.8,
        moteur::formater("(conseiller replié %s, en cours compact %s [%d px de haut], surface libre %d %%)", replie,
                         compact, static_cast<int>(h_files), static_cast<int>(std::lround(libre * 100.0))));
  // For the filmed run the base simply stays on screen for 15 s, and the checks below are left
  // out.
  if (video) {
    co_await _reel(15.0);
    co_return;
  }

  // Base à sec : 40 s à regarder ce que l'écran montre, image par image.
  {
    SuiviClignotement s;
    s.debut = secondes();
    s.precedent = B ? _vu_ecran(*B) : std::map<std::string, std::string>{};
    std::map<std::string, std::string> bruts;
    // The raw states of the simulation are followed beside those displayed. Their count appears
    // only in the report, to show how much the display smooths out; it has no part in the verdict.
    for (const auto& [b, e] : C->etats) bruts[b] = Campagne::cle_etat(e.msg);
    int changements_bruts = 0;
    while (B && secondes() - s.debut < 40.0) {
      co_await _image();
      if (!B) break;
      for (const auto& [b, e] : C->etats) {
        const std::string k = Campagne::cle_etat(e.msg);
        // A state that appears along the way is recorded but not counted as a change.
        auto it = bruts.find(b);
        if (it != bruts.end() && it->second != k) ++changements_bruts;
        bruts[b] = k;
      }
      s.observer(_vu_ecran(*B), secondes());
    }
    co_await capture("tableau_calme_" + ecr + "_base_a_sec");
    // B is part of the verdict: if the screen closed early, the short watch must not pass as a
    // success.
    _note(moteur::formater("Écran calme : base à sec (vidéo de l'utilisateur) — aucun état affiché ne dure moins de 5 s, "
                           "aucun rythme ni cadre moins de 2 s (%s)",
                           ecr),
          B && s.trop_courts_etats.empty() && s.trop_courts_rythmes.empty(),
          moteur::formater("(40 s observées : %d changements affichés, %d changements dans la simulation en dessous ; "
                           "trop courts : états %s, rythmes %s)",
                           s.changements, changements_bruts, liste_texte(s.trop_courts_etats),
                           liste_texte(s.trop_courts_rythmes)));
  }

  // Base au repos : rien ne doit bouger pendant 20 s (les chiffres des rythmes peuvent).
  {
    _stocks(STOCKS_REPOS);
    C->remettre_rythmes();
    // The change of stocks makes states and rates move; these 14 s let that pass before the
    // reference is taken.
    co_await _reel(14.0);
    std::map<std::string, std::string> avant = B ? _vu_ecran(*B) : std::map<std::string, std::string>{};
    std::vector<std::string> changes;
    std::set<std::string> vus;
    // 80 readings 0.25 s apart make the 20 s announced.
    for (int i = 0; i < 80 && B; ++i) {
      co_await _reel(0.25);
      if (!B) break;
      const auto apres = _vu_ecran(*B);
      for (const auto& [k, v] : apres) {
        // The rate's digits may move, but its sign is checked through "signe:". A key already
        // reported is skipped, so each one appears once in the list.
        if (k.rfind("texte:", 0) == 0 || vus.count(k)) continue;
        auto it = avant.find(k);
        // A key absent from the previous reading counts as empty, so its arrival with a value is a
        // change, unlike in SuiviClignotement.
        const std::string ancien = it == avant.end() ? "" : it->second;
        if (ancien == v) continue;
        changes.push_back(moteur::formater("%s : %s → %s", k, ancien, v));
        vus.insert(k);
      }
      // Each reading is compared with the one just before, not with the first.
      avant = apres;
    }
    std::vector<std::string> etats;
    for (const std::string& u : Campagne::ORDRE_USINES) etats.push_back(u + " " + C->etat_vu(u).msg);
    co_await capture("tableau_calme_" + ecr + "_base_au_repos");
    _note(moteur::formater("Écran calme : base stable — aucun changement d'état, de signe de rythme ni de cadre pendant "
                           "20 s (%s)",
                           ecr),
          B && changes.empty(), "(changements " + liste_texte(changes) + " ; états : " + joindre(etats, ", ") + ")");
  }

  // Forme des rythmes de la barre du haut.
  {
    std::vector<std::string> lus;
    bool formes = true;
    if (B)
      for (const EntreePastille& e : B->lbl_res()) {
        const std::string t = e.rythme ? e.rythme->texte() : "";
        // Men, ingots and reputation do not have to follow the per-minute form, and an empty rate
        // has nothing to check.
        if (t.empty() || e.cle == "hommes" || e.cle == "lingots" || e.cle == "reputation") continue;
        lus.push_back(e.cle + " " + t);
        formes = formes && rythme_bien_forme(t);
      }
    // The test for an empty list matters: formes starts true and would stay so if no rate had been
    // read.
    _note(moteur::formater("Écran calme : rythmes de la barre du haut moyennés sur 1 min, par minute et arrondis (%s)", ecr),
          formes && !lus.empty(), "(" + joindre(lus, ", ") + ")");
  }

  // Étiquettes de la carte à chaque zoom.
  {
    std::vector<std::string> lignes;
    bool ok = B.valide();
    for (double d : {285.0, 480.0, 160.0, 90.0}) {
      if (!B) break;
      B->regarder(B->centre(), d);
      co_await _image();
      co_await _image();
      // The two frames awaited may have seen the screen close, so B is tested again before its
      // labels are read.
      if (!B) break;
      const int n = static_cast<int>(B->rects_etiquettes().size());
      const int c = _chevauchements(*B);
      lignes.push_back(moteur::formater("%d m : %d étiquettes, %d chevauchements", static_cast<int>(d), n, c));
      // No overlap would be easy to reach by showing no labels, so at 285, the first zoom tried,
      // at least 18 must be present.
      if (c > 0 || (d == 285.0 && n < 18)) ok = false;
      if (d == 480.0) co_await capture("tableau_calme_" + ecr + "_zoom_lointain");
    }
    if (B) {
      // The view goes back to 285 so that the next part does not start from the closest zoom.
      B->regarder(B->centre(), 285.0);
    }
    co_await _image();
    co_await _image();
    _note(moteur::formater("Écran calme : étiquettes de la carte (nom et pastille) sans chevauchement, à tous les zooms (%s)",
                           ecr),
          ok && B.valide(), "(" + joindre(lignes, "; ") + ")");
  }

  // Conseiller et « En cours » au toucher.
  {
    _stocks(STOCKS_A_SEC);
    // One second of simulation makes the states react to the new stocks, and the display is then
    // settled, before the adviser is opened.
    C->avancer(1.0);
    C->stabiliser_affichage();
    if (B && B->btn_conseiller()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_conseiller()));
    co_await _image();
    co_await _image();
    int largeur = 0, racine = 0, boutons = 0;
    bool fausse = false, conseiller = false;
    std::vector<std::string> textes;
    if (B) {
      largeur = B->panneau_bat() ? static_cast<int>(B->panneau_bat()->taille().x) : 0;
      racine = B->racine_hud() ? static_cast<int>(B->racine_hud()->taille().x) : 0;
      if (B->boite_bat())
        boutons = _compter_noeuds(*B->boite_bat(), [](const moteur::Noeud& n) { return n.nom() == "BoutonConseil"; });
      // The wording is judged on the advice given by the campaign, up to four items, while the
      // buttons are counted in the panel itself.
      for (const Conseil& c : C->conseils(4)) {
        const std::string t = c.cause + " → " + c.solution;
        textes.push_back(t);
        fausse = fausse || fausse_alerte(t);
      }
      // The bottom edge of the panel lying lower than the top edge of the bar means that the two
      // overlap.
      const bool sous_la_barre = B->panneau_bat() && B->barre_bas() &&
                                 B->panneau_bat()->rect_global().fin().y > B->barre_bas()->rect_global().position.y;
      // The panel may take 22 % of the width, plus one pixel for rounding: 353 pixels at most on a
      // HUD of 1600.
      conseiller = B->panneau_bat() && B->panneau_bat()->visible() && largeur <= 0.22 * racine + 1.0 && boutons >= 1 &&
                   !fausse && !sous_la_barre;
    }
    co_await capture("tableau_calme_" + ecr + "_conseiller_ouvert");
    if (B && B->btn_files()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_files()));
    co_await _image();
    co_await _image();
    // An open journal is not enough: its "Journal" label must really be visible in the tree.
    const bool deplie = B && B->journal_ouvert() && B->boite_files() &&
                        _compter_noeuds(*B->boite_files(), [](const moteur::Noeud& n) {
                          auto* e = dynamic_cast<const moteur::Etiquette*>(&n);
                          return e && e->visible_dans_arbre() && e->texte() == "Journal";
                        }) > 0;
    co_await capture("tableau_calme_" + ecr + "_en_cours_deplie");
    // The list is folded by the button found inside it, with _clic_bouton scrolling to it if
    // needed.
    if (B && B->boite_files())
      if (auto* b = dynamic_cast<moteur::Bouton*>(B->boite_files()->trouver_descendant("BoutonEnCours")))
        co_await _clic_bouton(*b);
    // This second press on the adviser button must close the panel again; replie_tout checks that
    // both panels are back to rest.
    if (B && B->btn_conseiller()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_conseiller()));
    co_await _image();
    const bool replie_tout = B && B->panneau_bat() && !B->panneau_bat()->visible() && !B->journal_ouvert();
    _note(moteur::formater("Écran calme : conseiller ouvert au toucher, étroit, conseils avec boutons et sans fausse alerte "
                           "; « En cours » déplié au toucher (%s)",
                           ecr),
          conseiller && deplie && replie_tout,
          moteur::formater("(largeur %d / %d, %d bouton(s), fausse alerte %s ; conseils : %s ; en cours déplié %s, tout "
                           "replié %s)",
                           largeur, racine, boutons, fausse, liste_texte(textes), deplie, replie_tout));
  }
}

}  // namespace jeu
