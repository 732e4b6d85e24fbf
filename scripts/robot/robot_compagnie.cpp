// Scénario de la compagnie : le réglage du sol et la grille de la base arrière, puis en bataille la
// compagnie par sous-unités typées et sa barre, les capacités de chaque sous-unité, les drones, la
// minicarte et la liste « Sous le feu », chaque façon de déplacer la vue, l'écran au repos, la minicarte
// en carte d'état-major et les symboles des unités. Quatre étapes qui se suivent dans une bataille.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/reglages.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/materiau.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/captures.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
// Parking place, away from the test areas, for units that have done their part. Callers pass it
// through libre_proche, with offsets when several units go there.
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 330.0f};
// A missing button gives an empty text, so a comparison with an expected label fails without a
// null access.
std::string texte_de(const moteur::Lien<moteur::Bouton>& b) { return b ? b->texte() : ""; }
// Looks at the visibility of the whole chain of parents, not just at the button's own flag.
bool montre(const moteur::Lien<moteur::Bouton>& b) { return b && b->visible_dans_arbre(); }
std::string points_texte(glm::vec2 p) { return moteur::formater("(%d, %d)", int(std::lround(p.x)), int(std::lround(p.y))); }
std::string rect_texte(const moteur::Rect2D& r) {
  return moteur::formater("[%d, %d, %d × %d]", int(std::lround(r.position.x)), int(std::lround(r.position.y)),
                          int(std::lround(r.taille.x)), int(std::lround(r.taille.y)));
}
// Weighted brightness for components from 0 to 1. The weights add up to 1, so white gives 1 and
// black 0.
double luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }
}  // namespace

// Finds the icon through the section it stands for. The link to the section is weak: an icon whose
// section no longer exists is skipped. The result is a bare pointer, to be put in a link before
// any wait.
moteur::Bouton* RobotEssai::_icone(const std::string& specialite) const {
  if (!jeu || !jeu->interface()) return nullptr;
  for (const Interface::IconeCompagnie& i : jeu->interface()->icones_compagnie)
    if (auto s = i.section.lock(); s && s->specialite == specialite) return i.bouton.get();
  return nullptr;
}

// Returns the first section of that speciality with at least one living member, and null when all
// are dead. The shared pointer keeps the section object alive across the waits of the caller,
// though its members may still die.
std::shared_ptr<const Section> RobotEssai::_sec(const std::string& specialite) const {
  if (!jeu || !jeu->sections()) return nullptr;
  for (const std::shared_ptr<const Section>& s : jeu->sections()->compagnie(Unite::ARVEL))
    if (s && s->specialite == specialite && !Sections::vivants(*s).empty()) return s;
  return nullptr;
}

// Counts strongly red pixels of a screen rectangle in the next image. The result is 0 when no
// image can be had, so callers compare it with an earlier count and do not read 0 as proof.
moteur::Tache<int> RobotEssai::_pixels_rouges(moteur::Rect2D r) {
  PorteCaptures* porte = PorteCaptures::de(*arbre());
  if (!porte) co_return 0;
  // The image is shared and held for the whole count, so a later capture cannot take it away.
  const moteur::ImagePartagee image = co_await porte->image_suivante();
  if (!image) co_return 0;
  const moteur::Image& im = *image;
  // The rectangle is cut to the image; a part outside the screen is simply not counted, and a
  // rectangle wholly outside gives 0.
  const int x0 = std::max(0, int(r.position.x)), y0 = std::max(0, int(r.position.y));
  const int x1 = std::min(im.largeur(), int(r.fin().x)), y1 = std::min(im.hauteur(), int(r.fin().y));
  int n = 0;
  // Steps of 2 in both directions read one pixel in four: a full red square of 20 × 20 counts 100,
  // not 400.
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const std::uint8_t* p = im.pixel(x, y);
      // In bytes this asks for red of at least 192 and for green and blue of at most 101, which
      // leaves out orange, pink and white.
      if (p[0] > 0.75 * 255 && p[1] < 0.4 * 255 && p[2] < 0.4 * 255) ++n;
    }
  co_return n;
}

// Cliquer une icône de la barre ; rien quand elle manque (le contrôle qui en dépend échoue).
moteur::Tache<bool> RobotEssai::_cliquer_icone(std::string specialite) {
  moteur::Bouton* b = _icone(specialite);
  if (!b) co_return false;
  co_await _clic_bouton(*b);
  co_return true;
}

moteur::Tache<> RobotEssai::_lot1_essai() {
  // Settings and grid are tested on the base screen, then one battle is opened and shared by the
  // three later steps. After waits the battle and its parts are tested again before use, and the
  // run stops when one is gone.
  moteur::Arbre& a = *arbre();
  _annoncer(CONTROLES.at("_lot1_essai"));
  // --- Le réglage du sol (écran de la base) ---
  {
    // Held by a link since the screen may be replaced during the waits below.
    moteur::Lien<BaseArriere> B = ecran_base();
    // Starting state of the ground setting. Two clicks must leave it and come back to it,
    // whichever of the two it was.
    const bool s0 = Identite::terrain_realiste();
    moteur::Bouton* sol = nullptr;
    if (B) {
      B->basculer_compte();
      co_await _reel(0.4);
      // The cast gives null when the child is absent or is not a button; both cases end in the
      // "(absent)" note.
      if (B && B->boite_compte()) sol = dynamic_cast<moteur::Bouton*>(B->boite_compte()->trouver_descendant("BoutonSol"));
    }
    if (!sol) {
      _note("Lot 5b : bouton « Sol » du panneau Compte", false, "(absent)");
    } else {
      // The bare pointer becomes a link before the first click, because the click waits and the
      // panel may be rebuilt meanwhile.
      moteur::Lien<moteur::Bouton> l = sol;
      const std::string t1 = l->texte();
      co_await _clic_bouton(*l);
      const std::string t2 = l ? l->texte() : "";
      const bool s1 = Identite::terrain_realiste();
      if (l) co_await _clic_bouton(*l);
      const std::string t3 = l ? l->texte() : "";
      // The settings are read again from the file, not from memory, to prove that the choice was
      // written. The empty default cannot match either expected word, so a missing key fails.
      moteur::Reglages r;
      r.charger(Identite::chemin_reglages());
      const std::string dans_fichier = r.texte("affichage", "sol", "");
      const bool s2 = Identite::terrain_realiste();
      // Le dernier message de la base dit pourquoi un basculement n'a pas pris (réglages non écrits…).
      const std::string dernier = B && !B->messages().empty() ? " ; dernier message : " + B->messages().back().first : "";
      // Expected with s0 true: realistic, then the old ground, then realistic again, with
      // "realiste" in the file. The label must change at the first click and return at the second.
      _note("Lot 5b : sol réaliste par défaut ; l'ancien sol reste au choix (bouton « Sol » du panneau Compte, gardé dans "
            "les réglages)",
            Identite::TERRAIN_REALISTE && s1 != s0 && s2 == s0 && dans_fichier == (s0 ? "realiste" : "origine") &&
                t1 != t2 && t3 == t1,
            "(" + t1 + " → " + t2 + " → " + t3 + dernier + ")");
    }
    // Forced on whatever the test found: the ground check near the end of _lot1_camera requires
    // the realistic setting.
    Identite::regler_terrain_realiste(true);
    if (B && B->panneau_compte()) B->panneau_compte()->cacher();
  }

  // --- La grille de la compagnie ---
  if (C) {
    // A fresh base gives a known grid, which the exact counts below need: one scouts unit and one
    // unit more than before.
    C->nouvelle_base("arvel");
    if (BaseArriere* B = ecran_base()) B->ouvrir_grille();
    co_await _reel(0.8);
    moteur::Lien<BaseArriere> B = ecran_base();
    // Looks the label up again at each call, because the panel may have been rebuilt after the
    // click. An empty text stands for anything missing.
    auto resume = [&B]() -> std::string {
      if (!B || !B->panneau_grille()) return "";
      auto* e = dynamic_cast<moteur::Etiquette*>(B->panneau_grille()->trouver_descendant("ResumeCompagnie"));
      return e ? e->texte() : "";
    };
    const std::string avant = resume();
    const int n_avant = C ? static_cast<int>(C->ids_grille().size()) : 0;
    bool bouton = false;
    if (B) {
      // Les boutons de composition de la grille portent le nom « Composer_ » suivi de la spécialité.
      moteur::Lien<moteur::Bouton> b =
          B->panneau_grille() ? dynamic_cast<moteur::Bouton*>(B->panneau_grille()->trouver_descendant("Composer_eclaireurs"))
                            : nullptr;
      if (b) {
        bouton = true;
        co_await _clic_bouton(*b);
        co_await _reel(0.5);
      }
    }
    int eclaireurs = 0;
    int n_apres = 0;
    if (C) {
      // The scouts are counted by the type on each unit's record, so the check does not rest on
      // the summary text alone.
      for (int id : C->ids_grille())
        if (const FicheUnite* f = C->unite(id); f && f->type == "eclaireurs") ++eclaireurs;
      n_apres = static_cast<int>(C->ids_grille().size());
    }
    const std::string apres = resume();
    co_await capture("lot1_grille_compagnie");
    bool meme = false, dedans = false;
    if (C) {
      // The copy is taken before saving. After a save and a reload the grid must give the same
      // compact JSON text; a failure of either operation counts as a difference.
      const moteur::Json copie = C->grille;
      const bool lu = C->sauvegarder() && C->charger();
      meme = lu && moteur::json_compact(moteur::Json(C->grille)) == moteur::json_compact(copie);
    }
    if (B && B->panneau_grille() && B->racine_hud()) {
      const glm::vec2 p = B->panneau_grille()->position(), t = B->panneau_grille()->taille();
      const glm::vec2 ecr = B->racine_hud()->taille();
      // One unit of tolerance on each side absorbs rounding in the layout of the panel.
      dedans = p.x >= -1.0f && p.y >= -1.0f && p.x + t.x <= ecr.x + 1.0f && p.y + t.y <= ecr.y + 1.0f;
      B->fermer_grille();
    }
    _note("Grille : la compagnie se compose par sous-unités typées (« + Section d'éclaireurs »), résumé par spécialité, "
          "sauvegarde inchangée",
          bouton && eclaireurs == 1 && n_apres == n_avant + 1 && apres.find("ECL 1") != std::string::npos && meme && dedans,
          moteur::formater("(avant « %s », après « %s » ; relue identique %s ; grille dans l'écran %s ; éclaireurs placés "
                           "%d, %d → %d unités)",
                           avant, apres, meme, dedans, eclaireurs, n_avant, n_apres));
  }

  // --- L'ouverture de la bataille ---
  if (C) {
    // Replaces the grid changed by the test above, and saves it, so that the battle opens with the
    // starting company.
    C->nouvelle_base();
    C->sauvegarder();
  }
  // Read before the battle is launched. _lot1_camera uses it to know how long ago that was when it
  // measures the screen at rest.
  const std::int64_t horloge = moteur::Horloges::monotone_ms();
  {
    // Read before the click, since _attendre_combat needs the id of the screen that is being left.
    const std::uint64_t id = a.id_ecran_courant();
    BaseArriere* B = ecran_base();
    if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
    if (!co_await _attendre_combat(id) || !jeu) {
      _note("Lot 1 : partie rapide", false, "(la carte ne s'est pas chargée)");
      co_return;
    }
  }
  co_await _reel(1.0);
  if (_perdu(!jeu)) co_return;
  _couper_adversaire(false);
  // Enemy sensors stay off as the normal state of the scenario; the detection test turns one on
  // for its measurement and then off again.
  _couper_capteurs_ennemis();
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const Interface> I = jeu->interface();
  moteur::Lien<BarreActions> cap(barre_actions_de(jeu.get()));
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  moteur::Lien<CameraCommandement> camc = jeu->cam();
  // True while the battle and the parts used here exist. It has to be asked after a wait and
  // before the links are used.
  auto la = [&]() { return jeu && T && I && cap && arti && camc && jeu->sections() && jeu->vision(); };
  if (!la()) {
    _note("Lot 1 : partie rapide", false, "(la bataille n'a pas toutes ses parties)");
    co_return;
  }

  // --- La compagnie par sous-unités typées ---
  {
    std::vector<std::string> specialites, noms;
    bool chefs = true;
    for (const std::shared_ptr<const Section>& s : jeu->sections()->compagnie(Unite::ARVEL)) {
      if (!s) continue;
      // The chief is checked before empty sections are skipped, so a section without living
      // members must still have one.
      chefs = chefs && s->chef;
      const std::vector<const Unite*> v = UnitesLues(Sections::vivants(*s));
      if (v.empty()) continue;
      specialites.push_back(s->specialite);
      noms.push_back(moteur::formater("%s (%d)", s->nom, static_cast<int>(v.size())));
    }
    // The comparison covers the order too: the sections have to come out of compagnie() in this
    // sequence, each with at least one living unit.
    const std::vector<std::string> attendu = {"infanterie", "eclaireurs", "reco", "blinde", "mortiers", "artillerie", "genie"};
    std::string liste;
    for (const std::string& n : noms) liste += (liste.empty() ? "" : ", ") + n;
    _note("Compagnie : sous-unités typées (infanterie, éclaireurs, reconnaissance, chars, mortiers, artillerie, génie), "
          "chacune avec son chef",
          specialites == attendu && chefs, "(" + liste + ")");
  }

  // --- La barre de la compagnie ---
  co_await _reel(0.3);
  if (_perdu(!la())) co_return;
  {
    const int n_icones = static_cast<int>(I->icones_compagnie.size());
    moteur::Rect2D barre;
    if (I->barre_compagnie) {
      barre = I->barre_compagnie->rect_global();
      // The rectangle is in screen pixels; dividing by the interface scale makes the limit of 56
      // independent of it. At scale 1.5, a bar 84 pixels high just passes.
      const float e = static_cast<float>(jeu->echelle_ui());
      barre.position /= e;
      barre.taille /= e;
    }
    moteur::Lien<moteur::Bouton> icone = _icone("infanterie");
    std::shared_ptr<const Section> inf = _sec("infanterie");
    bool choisie = false, centree = false;
    if (icone && inf) {
      co_await _clic_bouton(*icone);
      if (_perdu(!la())) co_return;
      // The selection must be exactly one whole section, and that section must be the infantry.
      choisie = Sections::est_section_entiere(unites_de(jeu->selection())) == inf;
      // The view is sent to the origin first, otherwise the second click could find it already
      // centred and the check would prove nothing.
      co_await vue({0.0f, 0.0f, 0.0f}, 330.0, -PI / 2.0);
      if (icone) co_await _clic_bouton(*icone);
      if (_perdu(!la())) co_return;
      // The wanted target of the camera is compared, not its present position, so there is no need
      // to wait for the end of the movement.
      centree = _dist2(camc->cible_voulue, jeu->sections()->centre(*inf)) <= 30.0;
    }
    std::string texte = icone ? icone->texte() : "?";
    // The icon label spans several lines; it is flattened to fit in one report line.
    std::replace(texte.begin(), texte.end(), '\n', ' ');
    _note("Barre de compagnie : une icône par sous-unité (état affiché), un toucher choisit la section, un second centre "
          "la vue",
          n_icones == 7 && choisie && centree && barre.taille.y <= 56.0f && montre(I->btn_drone_suivant),
          moteur::formater("(%d icônes, infanterie « %s », choisie %s, vue centrée %s, barre %s)", n_icones, texte, choisie,
                           centree, rect_texte(barre)));
    co_await capture("lot1_barre_compagnie");
  }
  if (_perdu(!la())) co_return;
  // The order matters: the battle is shared, and the capacity step parks its artillery pieces so
  // that they are not under the drone clicked in the next one.
  co_await _lot1_capacites();
  if (_perdu(!la())) co_return;
  co_await _lot1_drones_radar();
  if (_perdu(!la())) co_return;
  co_await _lot1_camera(horloge);
}

// --- Les capacités des sous-unités ---

moteur::Tache<> RobotEssai::_lot1_capacites() {
  // The steps below lean on each other: the point designated in step 2 is the mortar target of
  // step 3, and the places given to the two pieces there set the ranges of step 4.
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<BarreActions> cap(barre_actions_de(jeu.get()));
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  moteur::Lien<const Interface> I = jeu->interface();
  moteur::Arbre& a = *arbre();
  auto premier = [this](int camp, const char* type) -> const Unite* {
    const std::vector<const Unite*> v = unites(camp, type);
    return v.empty() ? nullptr : v.front();
  };
  // The bare pointers go straight into links, since these units are used after many waits.
  moteur::Lien<const Unite> ecl = premier(Unite::ARVEL, "eclaireurs"), fus = premier(Unite::ARVEL, "fusiliers"),
                      grele = premier(Unite::ARVEL, "grele"), hulotte = premier(Unite::ARVEL, "hulotte"),
                      furet_e = premier(Unite::KOSTRAVA, "furet");
  auto la = [&]() { return jeu && T && cap && arti && I && jeu->vision() && jeu->sections(); };
  // Without one of these units the whole capacity part ends here with a single failed note; the
  // caller then goes on to the drones.
  if (!ecl || !fus || !grele || !hulotte || !furet_e) {
    _note("Compagnie : unités des capacités", false,
          moteur::formater("(éclaireurs %s, fusiliers %s, Grêle %s, Hulotte %s, Furet ennemi %s)", bool(ecl), bool(fus),
                           bool(grele), bool(hulotte), bool(furet_e)));
    co_return;
  }
  // 1 : la discrétion et la vue des éclaireurs.
  {
    // The detection radius is asked from this enemy's point of view, so its sensor has to be on
    // for the three readings.
    _scene(Scene::capteur, {furet_e.get()}, 0.0, true);
    const glm::vec3 p = _point_ouvert({-430.0f, 0.0f, 120.0f}, 200.0);
    _teleporter(*ecl, p);
    // The fusiliers stand 25 m from the scouts, so both are measured in nearly the same
    // conditions.
    _teleporter(*fus, T->libre_proche(p + glm::vec3(0.0f, 0.0f, 25.0f), fus->genre_nav));
    // Both units restart from zero time at rest, which gives the plain ratio. The scouts alone are
    // then set to 5 s at rest. If fusiliers are seen at 200 m, scouts must be seen at about 100 m,
    // then 70 m.
    _scene(Scene::immobile, {ecl.get(), fus.get()}, 0.0);
    // A plain reference is enough here because nothing in this block waits after it is taken.
    const Vision& v = *jeu->vision();
    const double r_s = v.rayon_detection(*furet_e, *ecl), r_f = v.rayon_detection(*furet_e, *fus);
    _scene(Scene::immobile, {ecl.get()}, 5.0);
    const double r_si = v.rayon_detection(*furet_e, *ecl);
    _scene(Scene::capteur, {furet_e.get()}, 0.0, false);
    const double v_s = v.portee_capteurs(*ecl), v_f = v.portee_capteurs(*fus);
    _note("Éclaireurs : discrets (repérés à ×0,5, ×0,35 immobiles) et vue longue",
          r_f > 0.0 && std::abs(r_s / r_f - 0.5) < 0.02 && std::abs(r_si / r_f - 0.35) < 0.02 && v_s > 1.5 * v_f,
          moteur::formater("(repérés à %d m contre %d m pour des fusiliers, %d m immobiles ; vue %d m contre %d m)",
                           int(std::lround(r_s)), int(std::lround(r_f)), int(std::lround(r_si)), int(std::lround(v_s)),
                           int(std::lround(v_f))));
  }
  // 2 : la désignation.
  glm::vec3 designe{0.0f};
  {
    selectionner({ecl.get()});
    co_await _reel(0.3);
    if (_perdu(!la(), !ecl)) co_return;
    // The point must be in view of the scouts at the time of the order, about 300 m away along +x.
    designe = _point_en_vue(*ecl, 300.0, {1.0f, 0.0f, 0.0f});
    co_await vue((ecl->position() + designe) * 0.5f, 420.0, -PI / 2.0);
    _propre();
    if (cap->btn_designer) co_await _clic_bouton(*cap->btn_designer);
    if (_perdu(!la(), !ecl)) co_return;
    // Read before the tap, to separate a button that did not arm the mode from a tap that missed.
    const bool mode = jeu && jeu->attend(Attente::designation);
    co_await _taper(ecran(designe));
    if (_perdu(!la(), !ecl || !grele)) co_return;
    // Read while the scouts are still in place. They are then sent far away, and the zone must
    // remain spotted: that shows the designation holds it, not their sight.
    const bool designee = arti->designee(Unite::ARVEL, designe);
    co_await capture("lot1_eclaireurs_designation");
    if (_perdu(!la(), !ecl || !grele)) co_return;
    _teleporter(*ecl, T->libre_proche(RANGEMENT, ecl->genre_nav));
    const bool reperee = arti->zone_reperee(Unite::ARVEL, designe);
    const double sd = arti->dispersion(*grele, designe);
    // The comparison point lies about 226 m away diagonally (160 m on each axis). A spread of 20 m
    // against 40 m passes the 0.6 limit, 25 m against 40 m does not.
    const double sn = arti->dispersion(*grele, designe + glm::vec3(160.0f, 0.0f, 160.0f));
    _note("Éclaireurs : « Désigner » puis toucher : zone repérée pour le tir indirect même sans vue, dispersion ×0,5",
          mode && designee && reperee && jeu->capacites()->designations_faites == 1 && sd < 0.6 * sn,
          moteur::formater("(mode %s, désignée %s, repérée sans vue %s, dispersion %.1f m contre %.1f m ; Grêle à %d m)",
                           mode, designee, reperee, sd, sn, int(std::lround(_dist2(grele->position(), designe)))));
  }
  // 3 : les mortiers.
  {
    std::shared_ptr<const Section> mortiers = _sec("mortiers");
    // Direction from the zone to the Grêle, flattened. Below a millimetre the fixed direction −x
    // is used, because normalising a zero vector would give NaN.
    glm::vec3 dir = grele->position() - designe;
    dir.y = 0.0f;
    dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : glm::vec3(-1.0f, 0.0f, 0.0f);
    // Moves the piece to 380 m from the zone, keeping its side; the Hulotte goes 50 m from it (40
    // and 30 m on the two axes).
    _teleporter(*grele, T->libre_proche(designe + dir * 380.0f, grele->genre_nav));
    _teleporter(*hulotte, T->libre_proche(grele->position() + glm::vec3(-40.0f, 0.0f, 30.0f), hulotte->genre_nav));
    co_await _cliquer_icone("mortiers");
    co_await _reel(0.3);
    if (_perdu(!la(), !grele)) co_return;
    const std::string texte = texte_de(cap->btn_artillerie);
    // Impacts are a running total, so the first shell of this mission is recognised by an increase
    // over this value.
    const int impacts0 = arti->impacts[Unite::ARVEL];
    co_await vue(designe + (grele->position() - designe) * 0.4f, 450.0, -PI / 2.0);
    _propre();
    if (cap->btn_artillerie) co_await _clic_bouton(*cap->btn_artillerie);
    co_await _taper(ecran(designe));
    if (_perdu(!la())) co_return;
    // Battle time, taken right after the tap. The delay is therefore independent of the time spent
    // on frames and captures.
    const double t0 = jeu->temps();
    auto arrive = [&arti, impacts0]() { return arti && arti->impacts[Unite::ARVEL] > impacts0; };
    const bool arrivee = co_await attendre(arrive, 20.0, 0.1);
    if (_perdu(!la())) co_return;
    const double delai = jeu->temps() - t0;
    co_await _reel(0.4);
    co_await capture("lot1_mortiers_impacts");
    // The two table rows give the general claim: the Grêle must be strictly lower than the Hulotte
    // in set-up time, reload and maximum range.
    const LignePiece& g = Artillerie::piece("grele");
    const LignePiece& h = Artillerie::piece("hulotte");
    _note("Mortiers : « Tir de mortier » sur la zone désignée, premier impact rapide ; plus court et plus rapide que "
          "l'artillerie",
          texte == "Tir de mortier" && arrivee && delai < 9.0 && g.batterie < h.batterie && g.recharge < h.recharge &&
              g.max < h.max && mortiers,
          moteur::formater("(bouton « %s », premier impact %.1f s après l'ordre, Grêle %d–%d m recharge %d s, Hulotte %d–%d "
                           "m recharge %d s)",
                           texte, delai, int(g.min), int(g.max), int(g.recharge), int(h.min), int(h.max), int(h.recharge)));
  }
  if (_perdu(!la(), !grele || !hulotte)) co_return;
  // 4 : le tir lointain.
  {
    // The reload is cleared so that the Grêle is ready to fire and its refusal cannot come from
    // that.
    _scene(Scene::recharge, {grele.get()}, 0.0);
    glm::vec3 dir = designe - hulotte->position();
    dir.y = 0.0f;
    dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : glm::vec3(1.0f, 0.0f, 0.0f);
    // The 900 m are measured from the Hulotte, in the direction of the earlier zone. The Grêle
    // stands about 50 m from it, so the distance is similar for both.
    const glm::vec3 loin = T->libre_proche(hulotte->position() + dir * 900.0f);
    {
      // The far zone is designated directly by a scene order, with no scout near it, so that both
      // pieces are asked about a spotted zone and differ by their range.
      Ordre zone = Ordre::de_scene(Scene::designation);
      zone.camp = Unite::ARVEL;
      zone.points = {loin};
      _scene(std::move(zone));
    }
    // _mission_tir gives the reason of a refusal as text, and an empty text when the mission is
    // accepted.
    const std::string rg = _mission_tir(*grele, loin);
    const std::string rh = _mission_tir(*hulotte, loin);
    _note("Artillerie : tir lointain (zone à 900 m) accepté par l'obusier, refusé au mortier (portée)",
          moteur::commence_par(rg, "hors de portée") && rh.empty(),
          moteur::formater("(Grêle : « %s » ; Hulotte : « %s »)", rg, rh.empty() ? std::string("en batterie") : rh));
    // The accepted mission is cancelled, otherwise the Hulotte would go on with its fire during
    // the next steps.
    _scene(Scene::annuler_tir, {hulotte.get()});
    // Les deux pièces ont fini leur part : rangées dans le coin, elles ne restent pas sous le ciel où
    // volera le drone de l'étape suivante (un clic à côté du drone prendrait la pièce au sol).
    _teleporter(*grele, T->libre_proche(RANGEMENT + glm::vec3(0.0f, 0.0f, -30.0f), grele->genre_nav));
    _teleporter(*hulotte, T->libre_proche(RANGEMENT + glm::vec3(30.0f, 0.0f, -30.0f), hulotte->genre_nav));
  }
  // 5 : l'observation du peloton de reconnaissance.
  {
    co_await _cliquer_icone("reco");
    co_await _reel(0.2);
    if (_perdu(!la())) co_return;
    // The selection is copied into links: it is read again after the click and a wait of up to 6
    // s.
    std::vector<moteur::Lien<const Unite>> choix;
    for (const Unite* u : unites_de(jeu->selection())) choix.emplace_back(u);
    // Zero when nothing is selected; "avant > 0.0" then fails first and the division is not made.
    const double avant = choix.empty() || !choix[0] ? 0.0 : jeu->vision()->portee_capteurs(*choix[0]);
    if (cap->btn_observer) co_await _clic_bouton(*cap->btn_observer);
    // Every selected unit must be observing. The empty selection is refused explicitly, since the
    // loop alone would accept it.
    auto observent = [&choix]() {
      if (choix.empty()) return false;
      for (const auto& u : choix)
        if (!u || !u->observe_actif()) return false;
      return true;
    };
    co_await attendre(observent, 6.0, 0.25);
    if (_perdu(!la())) co_return;
    const double apres = choix.empty() || !choix[0] ? 0.0 : jeu->vision()->portee_capteurs(*choix[0]);
    // The platoon must be exactly two units, both Furet and both observing.
    bool furets = choix.size() == 2;
    for (const auto& u : choix) furets = furets && u && u->type == "furet" && u->observe_actif();
    const std::string bouton = texte_de(cap->btn_observer);
    _note("Reconnaissance : « Observer » à l'arrêt, capteurs +50 % (le peloton choisi d'un toucher sur la barre)",
          furets && avant > 0.0 && std::abs(apres / avant - 1.5) < 0.02 && bouton == "Observe ✓",
          moteur::formater("(%d Furet, capteurs %d → %d m, bouton « %s »)", static_cast<int>(choix.size()),
                           int(std::lround(avant)), int(std::lround(apres)), bouton));
  }
  // 6 : le choc du peloton blindé.
  {
    co_await _cliquer_icone("blinde");
    co_await _reel(0.2);
    if (_perdu(!la())) co_return;
    std::vector<moteur::Lien<const Unite>> choix;
    for (const Unite* u : unites_de(jeu->selection())) choix.emplace_back(u);
    // Top speed before the order, read on the first tank; the same tank is read after it. A speed
    // of 16 m/s must become 20.
    const double m0 = choix.empty() || !choix[0] ? 0.0 : choix[0]->vitesse_max();
    if (cap->btn_choc) co_await _clic_bouton(*cap->btn_choc);
    if (_perdu(!la())) co_return;
    const double m1 = choix.empty() || !choix[0] ? 0.0 : choix[0]->vitesse_max();
    bool choc = choix.size() == 2;
    // choc_jusqu is a moment in battle time, so a unit is in its charge while that moment lies
    // ahead. Both tanks must be.
    for (const auto& u : choix) choc = choc && u && u->choc_jusqu > jeu->temps();
    // Lets the action bar refresh before its label is read; the wait is far shorter than the 12 s
    // of the effect.
    co_await _reel(0.3);
    if (_perdu(!la())) co_return;
    const std::string bouton = texte_de(cap->btn_choc);
    _note("Peloton blindé : « Choc », +25 % de vitesse et +20 % de dégâts pendant 12 s, puis recharge",
          choc && m0 > 0.0 && std::abs(m1 / m0 - 1.25) < 0.02 && bouton == "Choc ✓",
          moteur::formater("(%d chars, vitesse %.1f → %.1f m/s, bouton « %s »)", static_cast<int>(choix.size()), m0, m1,
                           bouton));
  }
  // 7 : le génie.
  {
    co_await _cliquer_icone("genie");
    co_await _reel(0.3);
    if (_perdu(!la())) co_return;
    // Uses find, because operator[] would add an empty button to the bar for an unknown key.
    auto visible = [&cap](const char* cle) {
      auto it = cap->btns_genie.find(cle);
      return it != cap->btns_genie.end() && montre(it->second);
    };
    bool sapeurs = false, taupe = false;
    // Bare pointers are enough here, as nothing waits between this reading and the note.
    const std::vector<const Unite*> sel = unites_de(jeu->selection());
    for (const Unite* u : sel) {
      sapeurs = sapeurs || u->type == "sapeurs";
      taupe = taupe || u->type == "taupe";
    }
    _note("Génie : la section du génie choisie d'un toucher montre ses ouvrages (épaulement, déminage, pont…)",
          visible("epaulement") && visible("pont") && visible("deminage") && sapeurs && taupe,
          moteur::formater("(%d unités choisies)", static_cast<int>(sel.size())));
  }
  // 8 : l'infanterie tient et se retranche.
  {
    // The section is held across the waits, while the list of its living members is asked again
    // each time it is needed.
    std::shared_ptr<const Section> inf = _sec("infanterie");
    if (!fus) co_return;
    _teleporter(*fus, T->libre_proche({-560.0f, 0.0f, 80.0f}, fus->genre_nav));
    if (inf)
      for (const Unite* u : Sections::vivants(*inf)) {
        // Deux tirages séparés (l'ordre des arguments d'un appel n'est pas fixé), du hasard du robot.
        const double dx = hasard().reel(-20.0, 20.0);
        const double dz = hasard().reel(-20.0, 20.0);
        // Each member lands at most 20 m from the Fusiliers on each axis, so the section is
        // gathered and has little ground to cover before it digs.
        const glm::vec3 q = fus->position() + glm::vec3(static_cast<float>(dx), 0.0f, static_cast<float>(dz));
        _teleporter(*u, T->libre_proche(q, u->genre_nav));
      }
    co_await _cliquer_icone("infanterie");
    co_await _reel(0.2);
    if (_perdu(!la(), !fus)) co_return;
    co_await vue(fus->position(), 260.0, -PI / 2.0);
    _propre();
    auto it = I->btns_mission.find("tenir");
    if (it != I->btns_mission.end() && it->second) co_await _clic_bouton(*it->second);
    if (_perdu(!la())) co_return;
    // The order is given at the centre of the section itself, so that it holds where it stands and
    // does not march off first.
    if (inf) co_await _taper(ecran(jeu->sections()->centre(*inf)));
    // Digging takes time, so the battle runs four times faster during the wait. The scale returns
    // to 1 before the loss test, which may leave the method.
    a.regler_echelle_temps(4.0);
    auto creuse = [&inf]() {
      if (!inf) return false;
      // One member with a fortification is enough: the check is about the start of the work, not
      // its end.
      for (const Unite* u : Sections::vivants(*inf))
        if (u->fortif()) return true;
      return false;
    };
    const bool creusent = co_await attendre(creuse, 60.0, 0.25);
    a.regler_echelle_temps(1.0);
    if (_perdu(!la())) co_return;
    // The scouts give the reference of exactly 1.0 and the infantry must have 1.25. Both start at
    // 0, so a missing part fails the check.
    double k = 0.0, k_ecl = 0.0;
    if (jeu->fortifs()) {
      if (inf)
        if (const std::vector<const Unite*> v = UnitesLues(Sections::vivants(*inf)); !v.empty()) k = jeu->fortifs()->vitesse_creuse(*v.front());
      if (ecl) k_ecl = jeu->fortifs()->vitesse_creuse(*ecl);
    }
    const std::string mission = inf ? inf->mission : "";
    _note("Infanterie : mission « Tenir », la section se retranche, 25 % plus vite qu'une unité seule",
          mission == "tenir" && creusent && std::abs(k - 1.25) < 0.01 && k_ecl == 1.0,
          moteur::formater("(mission %s, retranchement commencé %s, vitesse ×%.2f)", mission, creusent, k));
    // Clears the selection, so the section is not still chosen when the drone step begins.
    selectionner({});
  }
}

// --- Les drones, la minicarte et la liste « Sous le feu » ---

moteur::Tache<> RobotEssai::_lot1_drones_radar() {
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<BarreActions> cap(barre_actions_de(jeu.get()));
  moteur::Lien<const Interface> I = jeu->interface();
  moteur::Lien<CameraCommandement> camc = jeu->cam();
  moteur::Lien<const Gestes> G = jeu->gestes();
  auto la = [&]() { return jeu && T && cap && I && camc && G; };
  if (_perdu(!la())) co_return;
  // The units are looked up again, as nothing passes from one step to the next except the state of
  // the battle. The first of each type goes into a link before any wait.
  const std::vector<const Unite*> grv = unites(Unite::ARVEL, "grive");
  const std::vector<const Unite*> bas = unites(Unite::ARVEL, "bastion");
  moteur::Lien<const Unite> drone = grv.empty() ? nullptr : grv.front();
  moteur::Lien<const Unite> bastion = bas.empty() ? nullptr : bas.front();
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  if (!drone || !bastion || !tarkan) {
    _note("Drones : unités de l'essai", false,
          moteur::formater("(Grive %s, Bastion %s, Tarkan %s)", bool(drone), bool(bastion), bool(tarkan)));
    co_return;
  }
  const glm::vec2 taille = glm::vec2(moteur::Camera3D::taille_vue());
  // 1 à 3 : le drone en vol.
  // Un second drone, fait au pas suivant par la porte, comme au rejeu : un noeud fait entre deux pas
  // ferait déjà ce pas-là, un noeud fait pendant un pas seulement le suivant. Il est cherché après l'attente.
  const std::vector<const Unite*> frelons_avant = unites(Unite::ARVEL, "frelon");
  {
    // This order makes the second drone that the Tab test needs: with two drones, a third step
    // must come back to the first. The field rayon carries an angle here, not a distance.
    Ordre fait = Ordre::de_scene(Scene::nouvelle);
    fait.nom = "frelon";
    fait.camp = Unite::ARVEL;
    fait.points = {drone->position() + glm::vec3(60.0f, 0.0f, 40.0f)};
    fait.rayon = -PI / 2.0;
    soumettre(std::move(fait));
  }
  co_await _reel(0.5);
  if (_perdu(!la(), !drone)) co_return;
  moteur::Lien<const Unite> frelon;
  // The new Frelon is the one absent from the list taken before the order, so a Frelon already in
  // the battle is not taken for it.
  for (const Unite* u : unites(Unite::ARVEL, "frelon"))
    if (std::find(frelons_avant.begin(), frelons_avant.end(), u) == frelons_avant.end()) frelon = u;
  const glm::vec3 orbite = T->libre_proche({-450.0f, 0.0f, -60.0f});
  // Route, position and orbit are all set: the drone starts 110 m from the centre and is in steady
  // flight when its speed is read.
  _router(*drone, orbite);
  _teleporter(*drone, orbite + glm::vec3(110.0f, 0.0f, 0.0f));
  {
    Ordre tour = Ordre::de_scene(Scene::orbite, {drone.get()});
    tour.points = {orbite};
    _scene(std::move(tour));
  }
  co_await vue(orbite + glm::vec3(-120.0f, 0.0f, 0.0f), 520.0, -PI / 2.0);
  co_await _reel(2.0);
  if (_perdu(!la(), !drone)) co_return;
  // Part of the screen where the drone may be clicked, away from the edges and their panels. On
  // 1600 × 900 it runs from 400 to 1120 across and from 270 to 630 down.
  const moteur::Rect2D sure{taille * glm::vec2(0.25f, 0.3f), taille * glm::vec2(0.45f, 0.4f)};
  // Aims 1.5 m above the drone's own position. The value for a lost drone is not used as a target,
  // since dans_zone and the loss tests check the link first.
  auto point_drone = [this, &drone]() { return drone ? ecran(drone->position() + glm::vec3(0.0f, 1.5f, 0.0f)) : glm::vec2(0.0f); };
  auto dans_zone = [&]() { return drone && sure.contient(point_drone()); };
  co_await attendre(dans_zone, 8.0, 0.05);
  if (_perdu(!la(), !drone)) co_return;
  // Cruising speed, kept as the reference for the two later checks: slowing down when chosen, and
  // speeding up again after the orbit order.
  const double v_vol = drone->vitesse;
  const float e = static_cast<float>(jeu->echelle_ui());
  // Radius of the old click zone: the size of the drone on screen, at least 30 px. The click, 40
  // px away times the interface scale, must fall outside it or the check fails even if the drone
  // was chosen.
  const double ancien = std::max(G->rayon_ecran(*drone), 30.0);
  glm::vec2 p_clic = point_drone() + glm::vec2(40.0f * e, 0.0f);
  _souris_bouge(p_clic, {0.0f, 0.0f}, 0);
  co_await _image();
  if (_perdu(!la(), !drone)) co_return;
  // The drone has moved during the frame spent on the pointer, so the click point is computed
  // again just before the press.
  const glm::vec2 p_ecran = point_drone();
  p_clic = p_ecran + glm::vec2(40.0f * e, 0.0f);
  // Press and release fall on different frames, like a real click.
  _souris_bouton(moteur::BOUTON_GAUCHE, p_clic, true);
  co_await _image();
  _souris_bouton(moteur::BOUTON_GAUCHE, p_clic, false);
  co_await _image();
  if (_perdu(!la(), !drone)) co_return;
  {
    const std::vector<const Unite*> sel = unites_de(jeu->selection());
    const bool choisi = sel.size() == 1 && sel[0] == drone.get();
    // Asked after the click, for the report only; the drone may have moved away from that point by
    // then.
    const Unite* sous = G->unite_sous(p_clic, Unite::ARVEL);
    const int zone = static_cast<int>(std::lround(G->zone_toucher(*drone, 30.0)));
    std::string noms;
    for (const Unite* u : sel) noms += (noms.empty() ? "" : ", ") + u->nom;
    _note(moteur::formater("Drones : clic réussi sur un drone en vol (à 40 px de lui, hors de l'ancienne zone de %d px)",
                           int(std::lround(ancien))),
          choisi && 40.0 * e > ancien,
          moteur::formater("(choisi %s, vitesse en vol %.0f m/s ; sous le clic : %s ; sélection %s ; écran %s, clic %s, zone "
                           "%d px)",
                           choisi, v_vol, sous ? sous->nom : std::string("rien"), "[" + noms + "]", points_texte(p_ecran),
                           points_texte(p_clic), zone));
  }
  // Gives the drone time to slow down before the two seconds of measurement begin.
  co_await _reel(1.5);
  if (_perdu(!la(), !drone)) co_return;
  {
    // Both conditions count: from a flight speed of 25 m/s it must drop below 10 m/s, and its net
    // movement over 2 s must stay under 30 m.
    const glm::vec3 p0 = drone->position();
    co_await _reel(2.0);
    if (_perdu(!la(), !drone)) co_return;
    const double parcouru = _dist2(p0, drone->position());
    const double v_att = drone->vitesse;
    co_await capture("lot1_drone_choisi");
    const bool attend = drone->drone() && drone->drone()->drone_attente;
    _note("Drones : choisi, le drone ralentit et tourne serré sur place en attendant l'ordre (marque fixe à l'écran)",
          attend && v_att < 0.4 * v_vol && parcouru < 30.0,
          moteur::formater("(vitesse %.0f → %.0f m/s, %d m parcourus en 2 s)", v_vol, v_att, int(std::lround(parcouru))));
  }
  if (_perdu(!la(), !drone)) co_return;
  {
    // The new centre is 100 m from the old one (60 and 80 m on the two axes), far more than the
    // tolerance of 25 m, so the old orbit cannot pass for the new one.
    const glm::vec3 nouveau = T->libre_proche(orbite + glm::vec3(60.0f, 0.0f, 80.0f));
    const bool visible = montre(cap->btn_orbiter);
    const moteur::Rect2D r = cap->btn_orbiter ? cap->btn_orbiter->rect_global() : moteur::Rect2D{};
    if (cap->btn_orbiter) co_await clic(moteur::BOUTON_GAUCHE, r.centre());
    if (_perdu(!la(), !drone)) co_return;
    const bool mode = jeu && jeu->attend(Attente::orbite);
    co_await _taper(ecran(nouveau));
    if (_perdu(!la(), !drone)) co_return;
    const RoleDrone* rd = drone->drone();
    // The order must set the centre and the radius of 60 m, and also end the waiting state. The
    // role pointer is not used again after the wait that follows; the radius is copied for the
    // report.
    const bool pose = rd && _dist2(rd->orbite_centre, nouveau) <= 25.0 && rd->orbite_rayon == 60.0 && !rd->drone_attente;
    const int rayon = rd ? int(std::lround(rd->orbite_rayon)) : 0;
    co_await _jeu(10.0);
    if (_perdu(!la(), !drone)) co_return;
    // After 10 s the drone must be close to the new point and above 90 % of its cruising speed,
    // which shows that it really left the slow waiting turn.
    const double d = _dist2(drone->position(), nouveau);
    _note("Drones : « Orbiter ici » puis toucher : le drone reprend sa vitesse et tourne serré autour du point",
          pose && d < 110.0 && drone->vitesse > 0.9 * v_vol,
          moteur::formater("(centre posé %s, à %d m du point après 10 s, vitesse %.0f m/s ; bouton visible %s %s, mode %s, "
                           "rayon %d)",
                           pose, int(std::lround(d)), drone->vitesse, visible, rect_texte(r), mode, rayon));
  }
  // 4 : d'un drone au suivant.
  {
    selectionner({});
    // Gives the unit when the selection holds exactly one, else an empty link, so a step that
    // selects two units fails.
    auto seul = [this]() -> moteur::Lien<const Unite> {
      const std::vector<const Unite*> s = jeu ? std::vector<const Unite*>(unites_de(jeu->selection())) : std::vector<const Unite*>{};
      return s.size() == 1 ? s[0] : nullptr;
    };
    co_await touche(moteur::touche::TAB);
    moteur::Lien<const Unite> d1 = seul();
    co_await touche(moteur::touche::TAB);
    moteur::Lien<const Unite> d2 = seul();
    if (la() && I->btn_drone_suivant) co_await _clic_bouton(*I->btn_drone_suivant);
    if (_perdu(!la())) co_return;
    moteur::Lien<const Unite> d3 = seul();
    // With two drones in the cycle, A then B then A again is expected: d1 and d2 differ and d3
    // equals d1. A third drone of ours would break this.
    const bool ok = d1 && d2 && d1 != d2 && d1->aerien && d2->aerien && d3 == d1 &&
                    _dist2(camc->cible_voulue, d3->position()) <= 60.0;
    auto nom = [](const moteur::Lien<const Unite>& u) { return u ? u->nom : std::string("?"); };
    _note("Drones : passage d'un drone au suivant (Tab et bouton « Drone ▸ » de la barre), la vue va sur lui", ok,
          moteur::formater("(%s → %s → %s)", nom(d1), nom(d2), nom(d3)));
    selectionner({});
    // The extra drone was made for this test and is taken out, so that the following steps find
    // the usual company.
    if (frelon) _scene(Scene::retirer, {frelon.get()});
  }
  // 5 : la minicarte dans le coin.
  moteur::Lien<Radar> radar = I->radar;
  {
    co_await vue({-520.0f, 0.0f, static_cast<float>(T->route_z(-520.0))}, 330.0, -PI / 2.0);
    if (_perdu(!la())) co_return;
    const moteur::Rect2D r = radar ? radar->rect_global() : moteur::Rect2D{};
    const moteur::Rect2D ecr{{0.0f, 0.0f}, taille};
    // Entirely on screen, with its left edge in the first 5 % of the width and its bottom edge in
    // the last 5 % of the height. On 1600 × 900: left of 80 and below 855.
    const bool coin = radar && radar->visible_dans_arbre() && r.position.x >= 0.0f && r.position.y >= 0.0f &&
                      r.fin().x <= taille.x && r.fin().y <= taille.y && r.position.x < 0.05f * taille.x &&
                      r.fin().y > 0.95f * taille.y;
    const double part = 100.0 * (r.taille.x * r.taille.y) / (taille.x * taille.y);
    _note(moteur::formater("Radar : affiché en permanence dans le coin bas gauche, discret (%.1f %% de l'écran)", part),
          coin && part < 5.0, moteur::formater("(radar %s dans %s)", rect_texte(r), rect_texte(ecr)));
  }
  // 6 : l'unité attaquée en rouge.
  if (radar && affichage) {
    // Only the map inside the radar is counted, not its frame or buttons.
    const moteur::Rect2D carte = radar->rect_carte_global();
    // Red may already be on the map, for example from other marks, so the check is on the increase
    // and not on the count itself.
    const int avant = co_await _pixels_rouges(carte);
    if (_perdu(!la(), !bastion || !tarkan)) co_return;
    {
      // A hit on the Bastion made by a scene order, with the Tarkan as its source, as real fire is
      // cut in this scenario.
      Ordre coup = Ordre::de_scene(Scene::coup, {bastion.get()});
      coup.rayon = 60.0;
      coup.points = {tarkan->position()};
      coup.nom = "canon";
      coup.cible = tarkan;
      _scene(std::move(coup));
    }
    co_await _reel(1.2);
    // The ring pulses and may be faint at one reading; two counts a little over a second apart are
    // taken and the larger is kept.
    const int r1 = co_await _pixels_rouges(carte);
    co_await _reel(1.0);
    const int r2 = co_await _pixels_rouges(carte);
    if (_perdu(!la())) co_return;
    bool feu = false;
    for (const PointRadar& p : I->radar_points()) feu = feu || p.feu;
    const int apres = std::max(r1, r2);
    // The increase must exceed 4 counted pixels. As one pixel in four is read, that is roughly 20
    // pixels on screen.
    _note("Radar : unité attaquée signalée en rouge (anneau qui pulse lentement)", feu && apres > avant + 4,
          moteur::formater("(repère « sous le feu » %s, pixels rouges du radar %d → %d)", feu, avant, apres));
    co_await capture("lot1_radar_unite_attaquee");
  } else {
    // Reported as skipped, not failed: without a display there is no image to read.
    _sauter("Radar : unité attaquée signalée en rouge (anneau qui pulse lentement)",
            "sans affichage : les pixels de la minicarte ne sont pas lus");
  }
  if (_perdu(!la(), !bastion)) co_return;
  // 7 : le rythme calme.
  {
    const int p0 = radar ? radar->changements_pulsation : 0;
    int changements = 0;
    std::string precedent;
    // The first reading counts as a change, so the limit of 4 means the first text plus three real
    // changes in 3 s.
    bool premier = true;
    const std::int64_t t0 = moteur::Horloges::monotone_ms();
    // Real time is used because the rule is about what a player sees per second. Texts are read
    // once per frame, so a quick flicker is caught.
    while (moteur::Horloges::monotone_ms() - t0 < 3000) {
      if (_perdu(!la(), !bastion)) co_return;
      // Renewed at each frame so that the Bastion stays under fire for the whole measurement and
      // its line does not expire in the middle.
      _scene(Scene::sous_feu, {bastion.get()}, jeu->temps() + 8.0);
      std::string t = texte_de(I->btn_feu_titre) + "|" + texte_de(I->lignes_feu[0].bouton) + "|";
      for (const Interface::IconeCompagnie& i : I->icones_compagnie) t += texte_de(i.bouton) + "|";
      if (premier || t != precedent) ++changements;
      premier = false;
      precedent = t;
      co_await _image();
    }
    // At one change per second, 3 s give three pulses, plus one when the window opens just before
    // a change.
    const int pulsations = radar ? radar->changements_pulsation - p0 : 0;
    _note("Radar et barre calmes : pulsation et textes changent au plus une fois par seconde",
          pulsations <= 4 && changements <= 4,
          moteur::formater("(%d changements de pulsation et %d changements de texte en 3 s)", pulsations, changements));
  }
  // 8 : la liste « Sous le feu ».
  {
    const moteur::Lien<moteur::Bouton> ligne = I->lignes_feu[0].bouton;
    const std::string texte = texte_de(ligne);
    // The first line must name the Bastion; a visible list about another unit fails.
    const bool liste = I->boite_feu && I->boite_feu->visible() && montre(ligne) && texte.find(bastion->nom) != std::string::npos;
    // The view is moved away so that the jump to the Bastion can be seen in the camera target.
    co_await vue({200.0f, 0.0f, 0.0f}, 330.0, -PI / 2.0);
    if (ligne) co_await _clic_bouton(*ligne);
    if (_perdu(!la(), !bastion)) co_return;
    const std::vector<const Unite*> sel = unites_de(jeu->selection());
    const bool saut = _dist2(camc->cible_voulue, bastion->position()) <= 20.0 && sel.size() == 1 && sel[0] == bastion.get();
    _note("« Sous le feu » : liste courte au-dessus du radar, un toucher saute vers l'unité attaquée", liste && saut,
          moteur::formater("(ligne « %s », saut %s)", texte, saut));
    selectionner({});
  }
  // 9 : toucher la minicarte.
  if (radar) {
    // The point is taken inside the map area, at 70 % of its width and 30 % of its height, far
    // from the centre and from the frame.
    const moteur::Rect2D carte = radar->rect_carte_global();
    const glm::vec2 q = carte.position + carte.taille * glm::vec2(0.7f, 0.3f);
    co_await clic(moteur::BOUTON_GAUCHE, q);
    if (_perdu(!la(), !radar)) co_return;
    // The radar's own conversion gives the expected place on the ground, where the second
    // component is the world z. The camera must be within 25 m of it.
    const glm::vec2 vise = radar->vers_monde(radar->vers_local(q));
    const glm::vec2 c(camc->cible_voulue.x, camc->cible_voulue.z);
    _note("Radar : toucher (ou cliquer) le radar déplace la caméra à cet endroit", glm::length(c - vise) <= 25.0f,
          moteur::formater("(visé %s, caméra %s)", points_texte(vise), points_texte(c)));
  }
}

// --- La caméra, l'écran au repos, la minicarte d'état-major, les symboles ---

moteur::Tache<> RobotEssai::_lot1_camera(std::int64_t horloge) {
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const Interface> I = jeu->interface();
  moteur::Lien<CameraCommandement> camc = jeu->cam();
  moteur::Lien<Radar> radar = I ? I->radar : nullptr;
  auto la = [&]() { return jeu && T && I && camc; };
  if (_perdu(!la())) co_return;
  const glm::vec2 mid = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
  co_await vue({-200.0f, 0.0f, 0.0f}, 330.0, -PI / 2.0);
  co_await _reel(0.3);
  if (_perdu(!la())) co_return;
  // Must be empty for this step: with units chosen, a right drag could be an order instead of a
  // camera move, and the drag test ends by requiring that nothing is selected.
  selectionner({});
  co_await _reel(0.2);
  if (_perdu(!la())) co_return;
  // 1 : le glisser à un doigt et son élan.
  {
    const glm::vec3 c0 = camc->cible_voulue;
    // A stroke of 400 px to the left, sent as 8 moves of 50 px, one per frame. Spreading it over
    // frames gives the camera a speed from which to take its momentum.
    const glm::vec2 a0 = mid + glm::vec2(200.0f, 60.0f), a1 = mid + glm::vec2(-200.0f, 60.0f);
    _toucher(0, a0, true);
    co_await _image();
    glm::vec2 prec = a0;
    for (int k = 1; k <= 8; ++k) {
      const glm::vec2 p = a0 + (a1 - a0) * (static_cast<float>(k) / 8.0f);
      // Each event carries the movement since the previous one, so prec has to follow every step.
      _glisser(0, p, p - prec);
      prec = p;
      co_await _image();
    }
    _toucher(0, a1, false);
    co_await _image();
    if (_perdu(!la())) co_return;
    // Read one frame after the finger is lifted, while the momentum still acts. After 2 s it must
    // be exactly 0, so the damping has to end in a full stop.
    const double elan = glm::length(camc->inertie());
    const glm::vec3 c1 = camc->cible_voulue;
    co_await _reel(2.0);
    if (_perdu(!la())) co_return;
    const double elan_apres = glm::length(camc->inertie());
    const glm::vec3 c2 = camc->cible_voulue;
    const int n_sel = static_cast<int>(unites_de(jeu->selection()).size());
    _note("Déplacement : glisser à un doigt sur le vide déplace la vue, avec un peu d'élan qui s'amortit (rien n'est "
          "choisi)",
          _dist2(c0, c1) > 60.0 && elan > 0.0 && elan_apres == 0.0 && _dist2(c1, c2) > 5.0 && n_sel == 0,
          moteur::formater("(vue déplacée de %d m, élan %d m/s puis %d, encore %d m sur la lancée ; %d unité(s) choisie(s))",
                           int(std::lround(_dist2(c0, c1))), int(std::lround(elan)), int(std::lround(elan_apres)),
                           int(std::lround(_dist2(c1, c2))), n_sel));
  }
  // 2 : les glisser à la souris.
  {
    const glm::vec3 c0 = camc->cible_voulue;
    // 300 px sideways with the right button, then 200 px upwards with the middle one. Each drag is
    // measured from the place where the previous one ended.
    const std::vector<glm::vec2> droite = {mid + glm::vec2(150.0f, 0.0f), mid + glm::vec2(-150.0f, 0.0f)};
    const std::vector<glm::vec2> milieu = {mid + glm::vec2(0.0f, 100.0f), mid + glm::vec2(0.0f, -100.0f)};
    co_await glisser_souris(moteur::BOUTON_DROIT, droite);
    if (_perdu(!la())) co_return;
    const glm::vec3 c1 = camc->cible_voulue;
    co_await glisser_souris(moteur::BOUTON_MILIEU, milieu);
    if (_perdu(!la())) co_return;
    const glm::vec3 c2 = camc->cible_voulue;
    _note("Déplacement : glisser avec le clic droit (rien de choisi) ou le clic du milieu déplace la vue",
          _dist2(c0, c1) > 40.0 && _dist2(c1, c2) > 40.0,
          moteur::formater("(%d m puis %d m)", int(std::lround(_dist2(c0, c1))), int(std::lround(_dist2(c1, c2)))));
  }
  // 3 : la molette.
  {
    // Lets the movement of the last drag die down; otherwise the ground under the pointer would
    // drift for a reason other than the zoom.
    co_await _reel(0.6);
    if (_perdu(!la())) co_return;
    const glm::vec2 curseur = mid + glm::vec2(300.0f, 150.0f);
    // May be empty when the pointer is not over the ground. The gap then becomes 999 and the check
    // fails.
    const std::optional<glm::vec3> w0 = camc->sol_sous(curseur);
    const double d0 = camc->distance_voulue;
    co_await _molette(curseur, true, 3);
    co_await _reel(1.0);
    if (_perdu(!la())) co_return;
    const std::optional<glm::vec3> w1 = camc->sol_sous(curseur);
    // Three notches must bring the camera to less than 80 % of its distance: from 330 m, below 264
    // m.
    const double d1 = camc->distance_voulue;
    const double derive = w0 && w1 ? _dist2(*w0, *w1) : 999.0;
    _note("Déplacement : molette = zoom vers le curseur (le point visé reste sous le curseur)",
          d1 < 0.8 * d0 && derive < 20.0,
          moteur::formater("(distance %d → %d m, point sous le curseur décalé de %d m)", int(std::lround(d0)),
                           int(std::lround(d1)), int(std::lround(derive))));
  }
  // 4 : les touches.
  {
    const glm::vec3 c0 = camc->cible_voulue;
    // The two keys are measured one after the other by the distance covered; the direction is not
    // checked here.
    co_await _maintenir_touche(moteur::touche::W, 0.5);
    if (_perdu(!la())) co_return;
    const glm::vec3 c1 = camc->cible_voulue;
    co_await _maintenir_touche(moteur::touche::DROITE, 0.5);
    if (_perdu(!la())) co_return;
    const glm::vec3 c2 = camc->cible_voulue;
    _note("Déplacement : touches ZQSD / WASD et flèches", _dist2(c0, c1) > 30.0 && _dist2(c1, c2) > 30.0,
          moteur::formater("(%d m avec Z/W, %d m avec la flèche droite)", int(std::lround(_dist2(c0, c1))),
                           int(std::lround(_dist2(c1, c2)))));
  }
  // 5 : le défilement par les bords.
  {
    // Two clicks on the button must change the state and then restore it, whatever it was at the
    // start.
    const bool b0 = camc->bord_actif;
    if (radar && radar->btn_bords) co_await _clic_bouton(*radar->btn_bords);
    if (_perdu(!la())) co_return;
    const bool b1 = camc->bord_actif;
    if (radar && radar->btn_bords) co_await _clic_bouton(*radar->btn_bords);
    if (_perdu(!la())) co_return;
    const bool b2 = camc->bord_actif;
    // The setting is put back to on, then the live flag is cleared directly, so that a pointer
    // near an edge does not move the view in the following tests.
    camc->regler_bords(true);
    camc->bord_actif = false;
    _note("Déplacement : défilement par les bords de l'écran désactivable (bouton « Bords » du radar, touche B, gardé)",
          b1 != b0 && b2 == b0, moteur::formater("(%s → %s → %s)", b0, b1, b2));
  }
  // 6 : le double toucher sur une unité.
  {
    const std::vector<const Unite*> bas = unites(Unite::ARVEL, "bastion");
    // The second Bastion is used; with fewer than two, the gap keeps its value of 9999 and the
    // check fails.
    moteur::Lien<const Unite> b = bas.size() >= 2 ? bas[1] : nullptr;
    double ecart = 9999.0;
    bool dedans = false;
    if (b) {
      // The view is placed 110 m beside the tank, so ending within 15 m of it requires a real
      // centring.
      co_await vue(b->position() + glm::vec3(0.0f, 0.0f, 110.0f), 300.0, -PI / 2.0);
      if (_perdu(!la(), !b)) co_return;
      const glm::vec2 p = ecran(b->position() + glm::vec3(0.0f, 1.5f, 0.0f));
      _toucher(0, p, true);
      co_await _image();
      _toucher(0, p, false);
      // The gap between the two taps: short enough for them to be taken as one double tap, while
      // each keeps its own press and release frames.
      co_await _reel(0.12);
      _toucher(0, p, true);
      co_await _image();
      _toucher(0, p, false);
      co_await _reel(0.5);
      if (_perdu(!la(), !b)) co_return;
      ecart = _dist2(camc->cible_voulue, b->position());
      const std::vector<const Unite*> sel = unites_de(jeu->selection());
      dedans = std::find(sel.begin(), sel.end(), b.get()) != sel.end();
    }
    _note("Déplacement : double toucher sur une unité = la vue se centre sur elle", ecart <= 15.0 && dedans,
          moteur::formater("(écart %d m)", int(std::lround(ecart))));
    selectionner({});
  }
  // 7 : l'écran au repos.
  {
    co_await vue({-520.0f, 0.0f, static_cast<float>(T->route_z(-520.0))}, 330.0, -PI / 2.0);
    const std::int64_t ecoule = moteur::Horloges::monotone_ms() - horloge;
    // The measurement waits until 23 s have passed since the launch, in real time. If 20 000 ms
    // have gone, it waits 3 s more. The state of the help panel is read after this delay.
    if (ecoule < 23000) co_await _reel((23000 - ecoule) / 1000.0);
    if (_perdu(!la())) co_return;
    // Messages still on screen would cover part of the map and lower the share that is measured,
    // so they are removed first.
    if (auto* m = I->messages.get())
      for (std::size_t k = 0; k < m->nombre_enfants(); ++k) m->enfant(k)->liberer();
    co_await _reel(1.2);
    if (_perdu(!la())) co_return;
    const double libre = I->part_carte_libre();
    co_await capture("lot1_repos_carte_80");
    // Folding the radar must strictly increase the free share. It is opened again afterwards, so
    // the measurements that follow include it.
    if (radar && radar->btn_replier) co_await _clic_bouton(*radar->btn_replier);
    if (_perdu(!la())) co_return;
    const double libre_replie = I->part_carte_libre();
    co_await capture("lot1_radar_replie");
    if (radar && radar->btn_ouvrir) co_await _clic_bouton(*radar->btn_ouvrir);
    if (_perdu(!la())) co_return;
    const bool aide_cachee = !I->aide || !I->aide->visible();
    _note("Au repos, la carte occupe au moins 80 % de l'écran (radar et barre compris) ; radar repliable en un bouton",
          libre >= 0.8 && libre_replie > libre && aide_cachee,
          moteur::formater("(carte %.1f %% ; radar replié %.1f %%)", 100.0 * libre, 100.0 * libre_replie));
    // The two measurements come last in this block, with the radar open, at 330 m and then at 950
    // m.
    co_await mesurer("lot 1 : vue de départ avec radar et barre de compagnie", 3.0);
    co_await vue({80.0f, 0.0f, -40.0f}, 950.0, -PI / 2.0);
    co_await mesurer("lot 1 : vue dézoomée avec radar", 3.0);
  }
  if (_perdu(!la())) co_return;
  // 8 : le sol réaliste et la minicarte d'état-major (le matériau du sol n'existe qu'avec un affichage).
  if (!affichage) {
    _sauter("Lot 5b : sol réaliste dans la bataille ; radar en carte d'état-major (papier clair, courbes de niveau, encre "
            "bleue pour nos unités)",
            "sans affichage : le sol n'a pas de matériau à lire");
  } else {
    // Remains −1 when the material has no such parameter or holds another type. It is then printed
    // as "?" and matches neither expected style.
    int style = -1;
    if (T->mat_terrain)
      if (const moteur::ValeurParametre* v = T->mat_terrain->parametre("style_sol"))
        if (const int* i = std::get_if<int>(v)) style = *i;
    const bool realiste = Identite::terrain_realiste();
    int n = 0, clairs = 0, courbes = 0;
    if (radar && radar->_tex) {
      // The radar's ground image is read directly, without the marks drawn over it, again one
      // pixel in four.
      const moteur::Image& im = *radar->_tex;
      const double route_r = ThemeJeu::C_ROUTE.r;
      for (int y = 0; y < im.hauteur(); y += 2)
        for (int x = 0; x < im.largeur(); x += 2) {
          const std::uint8_t* p = im.pixel(x, y);
          const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
          const double l = luminance(r, g, b);
          ++n;
          if (l > 0.6) ++clairs;
          // Recognises a brown line: clearly more red than blue, not greener than red, of medium
          // brightness, and not close to the red component of the road colour. For example 0.7,
          // 0.55, 0.4 has a brightness of about 0.58 and passes if the road is not near 0.7.
          if (r - b > 0.15 && r >= g && l > 0.3 && l < 0.8 && std::abs(r - route_r) > 0.04) ++courbes;
        }
    }
    // The ground image does not contain the units, so the blue ink is checked on the radar points;
    // one in the friendly colour is enough.
    bool ami = false;
    for (const PointRadar& p : I->radar_points()) ami = ami || p.couleur == ThemeJeu::C_AMI;
    _note("Lot 5b : sol réaliste dans la bataille ; radar en carte d'état-major (papier clair, courbes de niveau, encre "
          "bleue pour nos unités)",
          style == (realiste ? 1 : 0) && realiste && n > 0 && clairs > n / 2 && courbes > 20 && ami,
          moteur::formater("(style du sol %s ; radar : %.0f %% de papier clair, %d points de courbes)",
                           style < 0 ? std::string("?") : std::to_string(style), n > 0 ? 100.0 * clairs / n : 0.0, courbes));
  }
  // 9 : les symboles des unités.
  {
    co_await vue({-470.0f, 0.0f, static_cast<float>(T->route_z(-470.0))}, 450.0, -PI / 2.0);
    // Two frames let the symbols be drawn again for the new view before the counters are read.
    co_await _image();
    co_await _image();
    if (_perdu(!la())) co_return;
    // Both counters are copied before the capture, which waits and could let them change.
    const int loin = I->symboles_dessines, ennemis = I->symboles_ennemis;
    int reperes = 0;
    // Upper limit for the enemy symbols: living enemies that our side sees, without the disguised
    // ones and the structures. Drawing more than this would reveal an enemy that has not been
    // spotted.
    for (const Unite* u : jeu->liste_unites())
      if (u->camp == Unite::KOSTRAVA && u->vivant && u->visible_pour[Unite::ARVEL] && !u->deguise() &&
          !u->donnees->structure)
        ++reperes;
    co_await capture("lot5b_symboles_vue_reculee");
    co_await vue({-520.0f, 0.0f, static_cast<float>(T->route_z(-520.0))}, 110.0, -PI / 2.0);
    co_await _image();
    co_await _image();
    if (_perdu(!la())) co_return;
    // At 110 m the models can be recognised by themselves, so not a single symbol may remain.
    const int pres = I->symboles_dessines;
    _note("Lot 5b : symboles d'unités inventés (cadre ami à coins coupés, losange ennemi) en vue reculée, effacés de "
          "près, aucun ennemi non repéré",
          loin >= 5 && pres == 0 && ennemis <= reperes,
          moteur::formater("(%d symboles à 450 m dont %d ennemis pour %d ennemis repérés ; %d à 110 m)", loin, ennemis,
                           reperes, pres));
  }
}

}  // namespace jeu
