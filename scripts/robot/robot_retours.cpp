// Tableau de bord de la base arrière, conseiller et prospection : pastilles, un seul panneau d'action,
// états en couleur, cibles tactiles ; conseils avec cause, solution et bouton ; centrale au carburant ;
// usine arrêtée et relancée à la main ; base agrandie, prospection et gisement trouvé puis construit.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
// The bound is inclusive: with a tolerance of 1.0, a difference of exactly 1.0 still passes.
bool proche(double a, double b, double tol) { return std::abs(a - b) <= tol; }
// Le premier enfant contrôle d'un contrôle (nul sans).
moteur::Controle* premier(moteur::Noeud* n) {
  // Null in gives null out, so calls can be nested, as in premier(premier(x)), without a test at
  // each level.
  if (!n) return nullptr;
  for (std::size_t i = 0; i < n->nombre_enfants(); ++i)
    if (auto* c = dynamic_cast<moteur::Controle*>(n->enfant(i))) return c;
  return nullptr;
}
// A dynamic_cast of a null pointer yields null, so a missing node falls through to the empty
// string, like a node that is neither label nor button. Comparisons with an expected text then
// simply fail.
std::string texte_de(const moteur::Noeud* n) {
  if (auto* e = dynamic_cast<const moteur::Etiquette*>(n)) return e->texte();
  if (auto* b = dynamic_cast<const moteur::Bouton*>(n)) return b->texte();
  return "";
}
// Le premier bouton de ce nom sous n (et son texte voulu, quand il est donné).
moteur::Bouton* bouton_nomme(moteur::Noeud* n, const std::string& nom, const std::string& texte = "") {
  if (!n) return nullptr;
  for (std::size_t i = 0; i < n->nombre_enfants(); ++i) {
    moteur::Noeud* e = n->enfant(i);
    // Depth-first search: a child is tested before its own descendants, and n itself is not
    // tested. An empty texte accepts whatever the button shows.
    if (auto* b = dynamic_cast<moteur::Bouton*>(e); b && b->nom() == nom && (texte.empty() || b->texte() == texte))
      return b;
    if (auto* d = bouton_nomme(e, nom, texte)) return d;
  }
  return nullptr;
}
// Unlike bouton_nomme, this tests the node it is given as well as its descendants. Only height
// counts, and a button hidden in the tree is skipped. An unlabelled button is listed under its
// node name so the report can still point to it.
void boutons_petits(const moteur::Noeud& n, float seuil, std::vector<std::string>& v) {
  if (auto* b = dynamic_cast<const moteur::Bouton*>(&n); b && b->visible_dans_arbre() && b->taille().y < seuil)
    v.push_back(moteur::formater("%s (%d px)", b->texte().empty() ? b->nom() : b->texte(), static_cast<int>(b->taille().y)));
  for (std::size_t i = 0; i < n.nombre_enfants(); ++i) boutons_petits(*n.enfant(i), seuil, v);
}
}  // namespace

// Runs the screen checks in sequence on the live campaign, overwriting stocks and states as it
// goes, then gives the saved base back before the prospecting part. Each wait hands control back
// to the engine, so B is tested again before the next use that relies on it.
moteur::Tache<> RobotEssai::_retours_base() {
  _annoncer(CONTROLES.at("_retours_base"));
  moteur::Lien<BaseArriere> B = ecran_base();
  if (!B || !C) {
    _note("Tableau de bord : la base arrière est ouverte", false, "(pas d'écran de la base arrière)");
    co_return;
  }
  Campagne& c = *C;
  // Both copies must be taken before the first change: base0 feeds remettre_base at the end of the
  // advice checks, and stocks0 is the starting point for the ore shortage.
  const EtatBase base0 = c.etat_base();
  const Stock stocks0 = c.ressources;
  const auto batiments0 = c.batiments;
  B->choisir("");
  co_await _reel(0.3);

  // Tableau de bord.
  bool pastilles = B->pastilles().size() == 14;
  for (const EntreePastille& e : B->lbl_res()) {
    moteur::Controle* rangee = premier(e.pastille.get());
    pastilles = pastilles && texte_de(premier(rangee)) == "●";
  }
  std::vector<std::string> petits;
  // The half pixel absorbs layout rounding: a button is listed only when it is more than 0.5 px
  // under TACTILE.
  if (B->racine_hud()) boutons_petits(*B->racine_hud(), BaseArriere::TACTILE - 0.5f, petits);
  // Must be read before the click below, which opens the panel. The rfind call with position 0
  // tests a prefix, so whatever follows the opening parenthesis is free.
  const bool replie = !B->conseiller_ouvert() && B->panneau_bat() && !B->panneau_bat()->visible() && B->btn_conseiller() &&
                      B->btn_conseiller()->visible() && B->btn_conseiller()->texte().rfind("Conseiller (", 0) == 0;
  if (B->btn_conseiller()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_conseiller()));
  co_await _image();
  if (_perdu_base(!B)) co_return;
  // Includes replie, so the panel has to go from closed to open. Its width may reach 22 % of the
  // HUD plus one pixel: on a HUD 1920 wide, the limit is 423.4.
  const bool conseiller = replie && B->panneau_bat() && B->panneau_bat()->visible() && B->boite_bat() &&
                          B->boite_bat()->trouver_descendant("TitreConseiller") && B->racine_hud() &&
                          B->panneau_bat()->taille().x <= 0.22f * B->racine_hud()->taille().x + 1.0f;
  if (auto it = B->pastilles().find("kervo"); it != B->pastilles().end() && it->second)
    co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*it->second));
  if (_perdu_base(!B)) co_return;
  // The title is read as the first control inside the first control of the box, so changing that
  // nesting breaks the check even if the text stays right.
  const bool detail = B->choix_ressource() == "kervo" && B->boite_bat() &&
                      texte_de(premier(premier(B->boite_bat().get()))) == "Kervo";

  // Couleurs des états.
  c.accel = 0.0;
  // This set names neither petrole nor energie. The green set further down has the same five
  // entries plus 50 petrole and 150 energie, and that difference is what should take the foundry
  // from orange to green.
  _stocks({{"minerai", 100}, {"nourriture", 50}, {"kervo", 100}, {"explosifs", 20}, {"rations", 200}});
  c.avancer(1.0);
  c.stabiliser_affichage();
  const bool orange = BaseArriere::couleur_etat(c.etat("fonderie").msg) == ThemeJeu::ORANGE;
  const bool rouge = BaseArriere::couleur_etat(c.etat("electronique").msg) == ThemeJeu::ROUGE;
  const std::map<std::string, double> verts = {{"minerai", 100}, {"petrole", 50},  {"nourriture", 50}, {"kervo", 100},
                                               {"explosifs", 20}, {"rations", 200}, {"energie", 150}};
  _stocks(verts);
  c.avancer(1.0);
  c.stabiliser_affichage();
  const bool vert = BaseArriere::couleur_etat(c.etat("fonderie").msg) == ThemeJeu::VERT;
  // The green stocks are laid down again because the one-second step has already run on them. The
  // panel check then starts from the full figures and moves only 0.1 further.
  _stocks(verts);
  c.avancer(0.1);
  c.stabiliser_affichage();
  B->choisir("electronique");
  B->_maj();
  co_await _image();
  if (_perdu_base(!B)) co_return;
  bool etiquette_rouge = false;
  if (B->lbl_etat_bat()) {
    const glm::vec4 couleur = B->lbl_etat_bat()->couleur_theme("texte");
    // The colour must equal ROUGE lightened by 0.15 exactly, with no tolerance. A change to that
    // shade on the screen has to be repeated here.
    etiquette_rouge = B->lbl_etat_bat()->texte().rfind("● Arrêtée", 0) == 0 &&
                      couleur == ThemeJeu::ROUGE.eclaircie(0.15f).vec();
  }
  B->choisir("");
  B->_maj();
  co_await _image();
  co_await capture("retours_tableau_de_bord");
  _note("Tableau de bord : pastilles de couleur, un seul panneau d'action contextuel, états en couleur, cibles tactiles",
        pastilles && petits.empty() && conseiller && detail && orange && rouge && vert && etiquette_rouge,
        moteur::formater("(14 pastilles %s, boutons trop petits %s, conseiller %s, pastille touchée → détail %s, vert / "
                         "orange / rouge %s, pastille d'état rouge %s)",
                         pastilles, liste_texte(petits), conseiller, detail, vert && orange && rouge, etiquette_rouge));

  // Centrale au carburant.
  const FicheUsine& fc = Campagne::USINES.at("centrale");
  _stocks({{"carburant", 50}, {"rations", 200}, {"energie", 0}});
  // Snapshot of the flow counters: the two _dusine calls below measure against it, so it has to be
  // taken before the ten seconds are run.
  Flux f0 = c.flux;
  _avancer_base(10.0, 1.0);
  const double carburant = _dusine(f0, "centrale", "in", "carburant");
  // The solar share over the ten seconds is taken off, leaving the energy owed to burnt fuel. With
  // 10 fuel burnt, the check below needs more than 29 energy left, and consumption above 90 % of
  // the full rate at the current level.
  const double energie = _dusine(f0, "centrale", "out", "energie") - fc.solaire * c.niveau("centrale") * 10.0;
  const std::string etat_centrale = c.etat("centrale").msg;
  const bool au_carburant = carburant > 0.9 * fc.cadence * c.niveau("centrale") * 10.0 && energie > 2.9 * carburant &&
                            etat_centrale == "en marche (au carburant)";
  // Same plant with no fuel listed: the advice must now name fuel as the cause and offer the
  // button leading to the supply.
  _stocks({{"rations", 200}, {"energie", 0}});
  c.avancer(1.0);
  c.stabiliser_affichage();
  const Conseil cc = c.conseil("centrale");
  const bool conseil_vide = cc.cause.find("carburant") != std::string::npos && cc.bouton == "Corps expéditionnaire";

  // Un conseil dont le bouton fait la solution.
  c.ressources = stocks0;
  c.ressources["kervo"] = 300;
  c.ressources["composants"] = 50;
  c.ressources["minerai"] = 0;
  c.ressources["energie"] = 100;
  c.chantier.clear();
  c.avancer(1.0);
  c.stabiliser_affichage();
  B->choisir("fonderie");
  co_await _image();
  if (_perdu_base(!B)) co_return;
  const Conseil cf = c.conseil("fonderie");
  moteur::Bouton* bc = bouton_nomme(B->boite_bat().get(), "BoutonConseil");
  const std::string texte_bouton = bc ? bc->texte() : "—";
  const bool conseil_minerai = cf.cause == "Fonderie : il manque du minerai" &&
                               cf.solution.find("Rocaille") != std::string::npos && texte_bouton == "Fabriquer une Rocaille";
  co_await capture("retours_conseil_avec_bouton");
  const auto production0 = c.production;
  bool chantier_lance = false;
  // The button is looked up again rather than reused: the capture has let images pass, and the
  // panel may have rebuilt its children since bc was read. Asking for the exact label also stops a
  // click on some other advice.
  if (B && (bc = bouton_nomme(B->boite_bat().get(), "BoutonConseil", "Fabriquer une Rocaille"))) {
    co_await _clic_bouton(*bc);
    chantier_lance = c.production.size() == production0.size() + 1 && c.production.back().type == "rocaille";
  }
  // The saved list is put back, so the order just placed does not weigh on the steps that follow.
  c.production = production0;
  if (_perdu_base(!B)) co_return;

  // Arrêt et relance à la main.
  B->choisir("raffinerie");
  co_await _image();
  if (B && B->btn_usine()) co_await _clic_bouton(*B->btn_usine());
  c.avancer(0.5);
  // Refreshes the displayed states at once, since the next line wants the real state and the
  // displayed one to agree.
  c._maj_etats_vus(0.0);
  const bool arretee = c.etat("raffinerie").msg == "arrêtée par vous" && c.etat_vu("raffinerie").msg == "arrêtée par vous";
  if (_perdu_base(!B)) co_return;
  B->choisir("raffinerie");
  co_await _image();
  // Le conseil de l'usine arrêtée porte son bouton « Relancer ».
  moteur::Bouton* br = B ? bouton_nomme(B->boite_bat().get(), "BoutonConseil", "Relancer") : nullptr;
  const bool relancer = br != nullptr;
  if (br) co_await _clic_bouton(*br);
  c.ressources["petrole"] = 50;
  c.avancer(0.5);
  // Two proofs are needed: the refinery has left the list of stopped plants, and its message
  // begins with "en marche". The prefix test lets a suffix through, as in "en marche (au
  // carburant)".
  const bool relancee = std::find(c.arretees.begin(), c.arretees.end(), "raffinerie") == c.arretees.end() &&
                        c.etat("raffinerie").msg.rfind("en marche", 0) == 0;
  if (B) B->choisir("");
  _note("Conseiller : chaque usine arrêtée ou ralentie dit la cause et la solution, avec un bouton qui la fait ; la "
        "centrale brûle le carburant en stock",
        au_carburant && conseil_vide && conseil_minerai && chantier_lance && arretee && relancer && relancee,
        moteur::formater("(centrale au carburant : %s carburant → %s énergie « %s » ; sans rien : conseil %s ; sans "
                         "minerai : bouton « %s » %s, chantier lancé %s ; arrêt à la main %s, bouton Relancer %s, "
                         "relancée %s)",
                         Campagne::nombre(carburant), Campagne::nombre(energie),
                         au_carburant ? std::string("en marche (au carburant)") : etat_centrale, conseil_vide,
                         texte_bouton, conseil_minerai, chantier_lance, arretee, relancer, relancee));
  // Ends the forced stocks and states; the prospecting below starts from the base as it was found.
  c.remettre_base(base0);
  c.accel = 1.0;
  if (_perdu_base(!B)) co_return;

  // Base agrandie et prospection.
  const int sites = static_cast<int>(BaseArriere::EMPLACEMENTS.size());
  co_await _vue_base({-205.0f, 0.0f, -45.0f}, 260.0);
  co_await _image();
  bool touchee = false;
  if (B && B->cam()) {
    const glm::vec3 p = BaseArriere::position_emplacement("site_1") + glm::vec3(0.0f, 2.0f, 0.0f);
    // A point behind the camera has no meaningful screen position, so no click is sent and touchee
    // stays false unless the site was already chosen.
    if (!B->cam()->derriere(p)) co_await clic(moteur::BOUTON_GAUCHE, B->cam()->projeter(p));
    touchee = B && B->choisi() == "site_1" && B->btn_prospecter();
  }
  if (_perdu_base(!B)) co_return;
  // Raises the fuel to 60 if it is lower and leaves a larger stock alone. carb0 must be read after
  // this, or the top-up would distort the price measured below.
  c.ressources["carburant"] = std::max(val(c.ressources, "carburant"), 60.0);
  const double carb0 = val(c.ressources, "carburant");
  double cout_carb = 0.0;
  for (const auto& [r, q] : Campagne::PROSPECTION_COUT)
    if (r == "carburant") cout_carb = q;
  if (B->btn_prospecter()) co_await _clic_bouton(*B->btn_prospecter());
  // The tolerance of 1 leaves room for fuel moving for other reasons while the click is handled.
  const bool payee = c.prospection.has_value() && proche(carb0 - val(c.ressources, "carburant"), cout_carb, 1.0);
  auto trouve = [&c] { return std::find(c.decouverts.begin(), c.decouverts.end(), "site_1") != c.decouverts.end(); };
  // Time runs forty times faster only for the wait, then returns to 1 before the screen is used
  // again. The construction wait does the same.
  c.accel = 40.0;
  const bool decouvert = co_await _attendre_base_cond(trouve, 8.0);
  c.accel = 1.0;
  if (_perdu_base(!B)) co_return;
  B->choisir("site_1");
  co_await _image();
  if (B && B->btn_action()) co_await _clic_bouton(*B->btn_action());
  c.accel = 40.0;
  const bool construit = co_await _attendre_base_cond([&c] { return c.niveau("site_1") == 1; }, 8.0);
  c.accel = 1.0;
  Flux f1 = c.flux;
  c.accel = 0.0;
  c.ressources["petrole"] = 0.0;
  // With accel at zero and the counters copied into f1, this single step of 60 gives a flow that
  // can be compared directly with a rate times 60.
  c.avancer(60.0);
  const double filet_site = c.filet("site_1");
  const double extrait = _dflux(f1, "extrait", "petrole");
  bool rares = false;
  for (const auto& g : c.gisements_actifs()) rares = rares || g.second == "terres_rares";
  // The floor of 1e-9 avoids a division by zero when the site yields nothing; pauvre rejects that
  // case separately.
  const double rapport = Logistique::RYTHME_RECOLTE / std::max(filet_site, 1e-9);
  // The oil extracted must match well plus site. With rates of 0.2 and 0.05, that is 15 over the
  // minute, give or take 0.01. The map must also yield at least 15 times more than the site, and
  // no active deposit may be terres_rares.
  const bool pauvre = filet_site > 0.0 && proche(extrait, (c.filet("puits") + filet_site) * 60.0, 0.01) &&
                      rapport >= 15.0 && !rares;
  c.accel = 1.0;
  if (_perdu_base(!B)) co_return;
  B->choisir("site_1");
  B->_maj_batiments(true);
  B->_maj();
  co_await _reel(0.4);
  co_await capture("retours_base_agrandie_gisement_trouve");
  if (B) B->choisir("");
  co_await _vue_base({0.0f, 0.0f, -8.0f}, 285.0);
  _note("Base agrandie : zones à explorer, prospection, gisement trouvé puis construit (toujours bien moins riche que la "
        "carte)",
        sites == 19 && touchee && payee && decouvert && construit && pauvre,
        moteur::formater("(%d emplacements, zone touchée %s, prospection payée %s, gisement trouvé %s, construit %s, il "
                         "extrait %s pétrole / min, la carte en donne %s fois plus %s)",
                         sites, touchee, payee, decouvert, construit, Campagne::nombre(filet_site * 60.0),
                         Campagne::nombre(rapport), pauvre));
}

}  // namespace jeu
