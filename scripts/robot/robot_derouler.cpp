// Déroulé d'un essai : l'ouverture sur la base arrière, la table du choix des scénarios (la première
// ligne qui correspond gagne), l'exécution par défaut et le contrôle de vitesse de la base et du combat.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/affichage.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_identite.h"
#include "scripts/robot/robot_lot4.h"

namespace jeu {

// Dans l'ordre où elle est lue : la première ligne qui correspond gagne ; la 30 prend tout le reste.
const std::vector<RobotEssai::LigneChoix> RobotEssai::TABLE_CHOIX = {
    {1, {}, {"--seul-video-base"}},
    {2, {18}, {"--seul-campagne"}},
    {3, {20}, {"--seul-marche"}},
    {4, {}, {"--seul-video-lot4"}},
    {5, {}, {"--seul-video-identite"}},
    {6, {}, {"--seul-video-identite-campagne"}},
    {7, {25}, {}},
    {8, {22, 23, 24}, {"--seul-lot4"}},
    {9, {21}, {"--seul-progression"}},
    {10, {}, {"--seul-video-lot3"}},
    {11, {19}, {"--seul-alliance"}},
    {12, {}, {"--seul-video-lot2"}},
    {13, {17}, {"--seul-contre-batterie"}},
    {14, {16}, {"--seul-lot1", "--seul-video-lot1"}},
    {15, {15}, {"--seul-serveur"}},
    {16, {14}, {"--seul-carte-base"}},
    {17, {}, {"--seul-video-artillerie"}},
    {18, {}, {"--seul-video-sections"}},
    {19, {13}, {"--seul-kostrava"}},
    {20, {12}, {"--seul-artillerie"}},
    {21, {11}, {"--seul-grille"}},
    {22, {10}, {"--seul-genie"}},
    {23, {9}, {"--seul-sections"}},
    {24, {8}, {"--seul-retranchement"}},
    {25, {7}, {"--seul-terrain"}},
    {26, {6}, {"--seul-calme", "--seul-video"}},
    {27, {5}, {"--seul-civils"}},
    {28, {4}, {"--seul-regles3b"}},
    {29, {3}, {"--seul-factions"}},
    {30, {}, {"--seul-ecrans-en-ligne"}},
};

namespace {
// Compares whole strings: "--seul-video" is also the beginning of "--seul-video-base" and others,
// so a prefix test would choose the wrong row.
bool a_option(const std::vector<std::string>& args, const std::string& o) {
  return std::find(args.begin(), args.end(), o) != args.end();
}
std::string taille_texte(glm::ivec2 t) { return moteur::formater("%dx%d", t.x, t.y); }
}  // namespace

// Reads the number after the first "--moitie". A missing option or value, trailing characters or a
// number too large for int all give 0, the same as no choice at all. "22" gives 22, while "12abc"
// stops at the "a" and gives 0.
int RobotEssai::lire_moitie(const std::vector<std::string>& args) {
  auto it = std::find(args.begin(), args.end(), "--moitie");
  if (it == args.end() || std::next(it) == args.end()) return 0;
  const std::string& v = *std::next(it);
  int n = 0;
  const char* fin = v.data() + v.size();
  const auto r = std::from_chars(v.data(), fin, n);
  // « 12abc », « », « 1e3 » : pas un nombre entier entier.
  if (r.ec != std::errc() || r.ptr != fin) return 0;
  return n;
}

// Numbers 0, 1 and 2 belong to the default run and have no row in TABLE_CHOIX, so they are
// accepted here by hand. The table adds 3 to 25; -1 or 26 is refused.
bool RobotEssai::moitie_connue(int n) {
  if (n >= 0 && n <= 2) return true;
  for (const LigneChoix& l : TABLE_CHOIX)
    if (std::find(l.moities.begin(), l.moities.end(), n) != l.moities.end()) return true;
  return false;
}

// Goes row by row and tests a row's numbers before its options, so the position in the table
// decides and not the kind of argument. With "--moitie 5 --seul-campagne", row 2 matches by its
// option before row 27 is reached, and 2 is returned. Without a match the result is LIGNE_DEFAUT.
int RobotEssai::ligne_choisie(const std::vector<std::string>& args) {
  const int n = lire_moitie(args);
  for (const LigneChoix& l : TABLE_CHOIX) {
    if (std::find(l.moities.begin(), l.moities.end(), n) != l.moities.end()) return l.numero;
    for (const std::string& o : l.options)
      if (a_option(args, o)) return l.numero;
  }
  return LIGNE_DEFAUT;
}

// k2 and k1 are base seconds per real second. The bounds leave 15 % on each side of 2 and of 1,
// limits excluded: 3.1 s of base time in 1.5 real seconds gives about 2.07 and passes.
bool RobotEssai::vitesse_base_tenue(bool defaut, bool un, double k2, double k1) {
  return defaut && un && k2 > 1.7 && k2 < 2.3 && k1 > 0.85 && k1 < 1.15;
}

// The speed must equal the expected value exactly, while the time scale is allowed a gap of 0.01.
// The label is compared with a plain letter x, unlike the "×" sign on the button of the base.
bool RobotEssai::vitesse_combat_tenue(double vitesse, double echelle, const std::string& bouton, double attendue) {
  const std::string texte = attendue == 2.0 ? "x2" : "x1";
  return vitesse == attendue && std::abs(echelle - attendue) <= 0.01 && bouton == texte;
}

// --- Contrôle de vitesse ---

moteur::Tache<> RobotEssai::_vitesse_x1() {
  // Clicks only when the speed is not already 1.0, so a second call sends no further click once
  // the first has taken effect. Without a campaign, a base screen or a button it does nothing and
  // notes no failure.
  BaseArriere* B = ecran_base();
  if (!C || !B || C->vitesse == 1.0 || !B->btn_vitesse()) co_return;
  co_await _clic_bouton(*B->btn_vitesse());
}

// First half of the speed control: measure at the default speed, click, measure again. Nothing is
// noted here; the verdict and its text wait in _vitesse_note_base until _vitesse_combat joins them
// to its own.
moteur::Tache<> RobotEssai::_vitesse_base() {
  moteur::Lien<BaseArriere> B = ecran_base();
  auto texte = [&B]() -> std::string { return B && B->btn_vitesse() ? B->btn_vitesse()->texte() : ""; };
  const bool defaut = C && C->vitesse == 2.0 && texte() == "×2";
  // A lambda coroutine finds its captures in the closure object, not in its own frame, so the
  // closure has to outlast the wait inside; the unnamed parameter carries what tenue returns for
  // it. The result is base time gained over real time: 10.0 to 13.0 in 1.5 s gives 2.0.
  auto mesurer_k = [this](moteur::FermetureTenue) -> moteur::Tache<double> {
    const double b0 = C ? C->temps_base : 0.0;
    const std::int64_t t0 = moteur::Horloges::monotone_us();
    co_await _reel(1.5);
    // Divides by the time really elapsed and not by the 1.5 s asked for, as a wait can run over.
    // The floor of 1e-6 avoids a division by zero if the clock has not moved.
    const double reel = std::max(1e-6, (moteur::Horloges::monotone_us() - t0) / 1e6);
    co_return ((C ? C->temps_base : 0.0) - b0) / reel;
  };
  const double k2 = co_await mesurer_k(moteur::tenue(mesurer_k));
  // The screen may have gone during the measurement, so the link and its button are tested again.
  // If they are missing there is no click, the label reads as empty and un comes out false.
  if (B && B->btn_vitesse()) co_await _clic_bouton(*B->btn_vitesse());
  const bool un = C && C->vitesse == 1.0 && texte() == "×1";
  const double k1 = co_await mesurer_k(moteur::tenue(mesurer_k));
  _vitesse_note_base = {vitesse_base_tenue(defaut, un, k2, k1),
                        moteur::formater("base : ×2 par défaut %s (temps ×%.2f), bouton → ×1 %s (temps ×%.2f)",
                                         defaut, k2, un, k1)};
  verifier_vitesse = true;
}

moteur::Tache<> RobotEssai::_vitesse_combat() {
  verifier_vitesse = false;
  moteur::Lien<const Principal> j = jeu;
  // Fills tenu and returns the report text from the same three readings, so verdict and words
  // agree. Without a game the speed reads 0.0, the label is empty and tenu is false.
  auto etat = [this, &j](bool& tenu, double attendue) {
    const double v = j ? j->vitesse_jeu() : 0.0;
    const double e = arbre()->echelle_temps();
    const std::string b = j && j->interface() && j->interface()->btn_vitesse ? j->interface()->btn_vitesse->texte() : "";
    tenu = j && vitesse_combat_tenue(v, e, b, attendue);
    return moteur::formater("vitesse %s, temps ×%s, bouton « %s »", v, e, b);
  };
  bool defaut = false, un = false;
  const std::string avant = etat(defaut, 2.0);
  co_await _reel(1.2);
  if (j && j->interface() && j->interface()->btn_vitesse)
    co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*j->interface()->btn_vitesse));
  const std::string apres = etat(un, 1.0);
  _note("Vitesse ×2 par défaut (base et combat), ×1 au bouton", _vitesse_note_base.first && defaut && un,
        moteur::formater("(%s ; combat : ×2 par défaut %s [%s], bouton → ×1 %s [%s])", _vitesse_note_base.second,
                         defaut, avant, un, apres));
  if (j) combat_revenu(*j);
}

// --- Déroulé ---

moteur::Tache<> RobotEssai::_derouler() {
  // Each way out that ends with a report passes this start time to _terminer. The filmed runs end
  // through _fin_course instead and never reach the last line.
  const std::int64_t t_debut = moteur::Horloges::reelle_ms();
  moteur::journal(moteur::formater("AUTOTEST démarrage (fenêtre %s, affichage %s)",
                                   taille_texte(moteur::Camera3D::taille_vue()), affichage));
  if (moteur::Horloges::virtuel())
    moteur::journal(moteur::formater("AUTOTEST temps virtuel : %.4f s par image, sans attente",
                                     moteur::Horloges::pas_virtuel()));
  moteur::Arbre& a = *arbre();
  // Lancé en bataille (« --partie-rapide ») : pas de base arrière, seulement la première partie.
  // La bataille a créé le robot sans la composition d'essai : il la taille lui-même, comme à chaque
  // bataille qu'il rejoint, pour que les contrôles de la partie jugent les mêmes unités.
  if (!base) {
    _args = moteur::Arguments::liste();
    if (jeu) combat_revenu(*jeu);
    co_await _anciens();
    co_await _terminer(t_debut);
    co_return;
  }
  // Une base connue, remise à neuf.
  const std::string faction = C ? C->faction : Factions::DEFAUT;
  // The faction and the visibility of the choice panel are taken before nouvelle_base resets the
  // campaign. Read later, they could describe the new base, and the test that decides whether to
  // reload the screen would lose its meaning.
  BaseArriere* B0 = ecran_base();
  const bool choix_visible = B0 && B0->panneau_faction() && B0->panneau_faction()->visible();
  if (C) C->nouvelle_base();
  if (faction != Factions::DEFAUT || choix_visible) {
    const std::uint64_t id = a.id_ecran_courant();
    a.changer_ecran("base_arriere");
    co_await _attendre_base(id);
  }
  // L'écran d'avant est libéré : sans nouvel écran, rien ne peut continuer.
  if (!ecran_base() || !C) {
    _note("Base arrière remise à neuf pour l'essai", false, "(l'écran de la base arrière n'est plus là)");
    co_await _terminer(t_debut);
    co_return;
  }
  {
    BaseArriere* B = ecran_base();
    if (B->panneau_bilan()) B->panneau_bilan()->cacher();
    if (B->panneau_grille()) B->panneau_grille()->cacher();
  }
  co_await _reel(1.0);
  // Looked up again after the wait: a pointer kept from before would dangle if the screen had been
  // replaced in the meantime.
  if (BaseArriere* B = ecran_base()) {
    B->_maj_batiments(true);
    B->_maj();
  }
  co_await _reel(0.8);
  co_await capture("t3_base_arriere_depart");
  co_await mesurer("base arrière (vue d'ensemble)", 3.0);

  _args = moteur::Arguments::liste();
  const int n = lire_moitie(_args);
  auto o = [this](const char* nom) { return a_option(_args, nom); };
  if (C) C->recolte_pause = !(n == 14 || o("--seul-carte-base") || o("--seul-video-base"));

  const int ligne = ligne_choisie(_args);
  // The case labels are the numero values of TABLE_CHOIX. A new row needs its own case, otherwise
  // it falls into the default run.
  switch (ligne) {
    case 1:
      // Une course filmée : ni contrôle ni rapport, le programme s'arrête à son bout.
      _fin_course(co_await _video_base(), raison_arret);
      // This wait has no end and stands in place of a break: without it the coroutine would go on
      // into case 2. The other filmed runs close the same way.
      for (;;) co_await moteur::image_suivante();
    case 2:
      compo_compagnie = compo_complete = compo_contre_batterie = true;
      co_await _campagne_essai();
      break;
    case 3: co_await _marche_essai(); break;
    case 4:
      co_await _vitesse_x1();
      compo_lot4 = true;
      {
        // The braces end the helper's life before the endless wait. They are also needed because
        // C++ forbids a later case label from jumping over an initialisation in the same scope.
        RobotLot4 lot4(*this);
        const bool jouee = co_await lot4.video();
        // Une course filmée : ni image ni rapport, le programme s'arrête à son bout (en échec quand la
        // bataille ne s'est pas ouverte ou que ni mine ni frappe n'ont eu lieu).
        _fin_course(jouee && tout_reussi(), "ni mine posée ni frappe de l'Aiguille");
      }
      for (;;) co_await moteur::image_suivante();
      break;
    case 5:
      co_await _vitesse_x1();
      compo_lot4 = true;
      {
        // Une course de présentation : des images, ni contrôle ni rapport ; le programme s'arrête à son
        // bout, en échec quand elle n'a pas pu s'ouvrir ou partir.
        RobotIdentite identite(*this);
        const bool jouee = co_await identite.video();
        _fin_course(jouee, raison_arret);
      }
      for (;;) co_await moteur::image_suivante();
      break;
    case 6:
      compo_compagnie = compo_complete = true;
      {
        RobotIdentite identite(*this);
        const bool jouee = co_await identite.video_campagne();
        _fin_course(jouee, raison_arret);
      }
      for (;;) co_await moteur::image_suivante();
      break;
    case 7: {
      RobotLot4 lot4(*this);
      co_await lot4.partie25();
      break;
    }
    case 8:
      co_await _vitesse_x1();
      compo_lot4 = true;
      if (n == 24) compo_contre_batterie = compo_complete = compo_compagnie = true;
      // The row can be reached through "--seul-lot4" without a useful number: alone it leaves n at
      // 0, and with "--moitie 5" it wins over row 27 with n at 5. Both end in the failed note.
      if (n == 22) {
        RobotLot4 lot4(*this);
        co_await lot4.partie22();
      } else if (n == 23) {
        RobotLot4 lot4(*this);
        co_await lot4.partie23();
      } else if (n == 24) {
        RobotLot4 lot4(*this);
        co_await lot4.partie24();
      }
      else
        // Sans « --moitie » 22, 23 ou 24, rien n'a été joué : ce n'est pas un succès.
        _note("Systèmes sans équipage : aucune partie choisie", false,
              moteur::formater("(« --seul-lot4 » demande « --moitie » 22, 23 ou 24 ; --moitie %d)", n));
      break;
    case 9:
      compo_compagnie = compo_complete = true;
      co_await _progression_essai();
      break;
    case 10:
      _fin_course(co_await _video_lot3(), raison_arret);
      for (;;) co_await moteur::image_suivante();
    case 11:
      compo_compagnie = compo_complete = compo_contre_batterie = true;
      co_await _alliance_essai();
      break;
    case 12:
      _fin_course(co_await _video_lot2(), raison_arret);
      for (;;) co_await moteur::image_suivante();
    case 13:
      co_await _vitesse_x1();
      compo_contre_batterie = compo_compagnie = compo_complete = true;
      co_await _contre_batterie_essai();
      break;
    case 14:
      co_await _vitesse_x1();
      compo_compagnie = compo_complete = true;
      if (o("--seul-video-lot1")) {
        // Une course filmée : ni contrôle ni rapport, le programme s'arrête à son bout.
        _fin_course(co_await _video_lot1(), "la compagnie n'a pas été filmée jusqu'au bout");
        for (;;) co_await moteur::image_suivante();
      }
      co_await _lot1_essai();
      break;
    case 15: co_await _serveur_essai(); break;
    case 16: co_await _carte_base_essai(); break;
    case 17:
      co_await _vitesse_x1();
      compo_complete = true;
      _fin_course(co_await _video_artillerie(), "aucun coup du joueur");
      for (;;) co_await moteur::image_suivante();
    case 18:
      co_await _vitesse_x1();
      // Une course filmée : ni contrôle ni rapport, le programme s'arrête à son bout.
      _fin_course(co_await _video_sections(), "aucun bond de la section");
      for (;;) co_await moteur::image_suivante();
    case 19:
      co_await _vitesse_x1();
      compo_complete = true;
      co_await _kostrava_essai();
      break;
    case 20:
      co_await _vitesse_x1();
      compo_complete = true;
      co_await _artillerie_essai();
      break;
    case 21: co_await _grille_essai(); break;
    case 22:
      co_await _vitesse_x1();
      co_await _genie_essai();
      break;
    case 23:
      co_await _vitesse_x1();
      co_await _sections_essai();
      break;
    case 24:
      co_await _vitesse_x1();
      co_await _retranchement();
      break;
    case 25:
      co_await _vitesse_x1();
      co_await _terrain_tactique();
      break;
    case 26: co_await _tableau_calme(o("--seul-video")); break;
    case 27:
      co_await _vitesse_x1();
      co_await _civils_speciales();
      break;
    case 28:
      co_await _vitesse_x1();
      co_await _regles3b();
      break;
    case 29: co_await _factions(); break;
    case 30:
      // Une course d'images : ni contrôle ni rapport, le programme s'arrête à son bout.
      _fin_course(co_await _ecrans_en_ligne(), raison_arret);
      for (;;) co_await moteur::image_suivante();
    // n steers this run. With 0 it plays the quick battle, returns to the base and goes on with
    // _tranche3; with 1 it stops after _anciens; with 2 it goes straight to _tranche3. A break
    // inside these tests leaves the switch, so _terminer still runs.
    default: {
      // Exécution par défaut.
      if (n != 2) {
        // Sa moitié de combat se joue à la première bataille ; « --seul-eco » n'en ouvre aucune.
        if (!o("--seul-eco")) _annoncer({"Vitesse ×2 par défaut (base et combat), ×1 au bouton"});
        co_await _vitesse_base();
      } else {
        co_await _vitesse_x1();
        // The lambda o reads _args at each call, so adding the option here is enough to skip the
        // quick battle below.
        _args.push_back("--seul-t3");
      }
      if (o("--seul-eco")) {
        // Set before _economie_base takes its copies, so this level belongs to the base it gives
        // back at the end.
        if (C) C->batiments["entrainement"] = 1;
        co_await _economie_base();
        break;
      }
      if (!o("--seul-t3")) {
        BaseArriere* B = ecran_base();
        const std::uint64_t id = a.id_ecran_courant();
        if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
        if (!co_await _attendre_combat(id)) {
          _note("Partie rapide lancée depuis la base arrière", false);
          break;
        }
        co_await _anciens();
        if (n == 1) break;
        co_await _reel(0.5);
        // A second id is needed because the battle is now the current screen; the first one still
        // names the base that was left.
        const std::uint64_t id2 = a.id_ecran_courant();
        if (jeu && jeu->interface() && jeu->interface()->btn_base)
          co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*jeu->interface()->btn_base));
        if (!co_await _attendre_base(id2)) {
          _note("Retour à la base arrière depuis la partie rapide", false);
          break;
        }
      }
      co_await _tranche3();
      break;
    }
  }
  co_await _terminer(t_debut);
}

}  // namespace jeu
