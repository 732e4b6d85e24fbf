/*
 * Plays the game by itself through injected touch, mouse and keyboard events, and records named
 * checks, captures and frame rates. Once in the tree, the robot moves under the root, then
 * launches its scenario as a coroutine. The screen waits adopt the new battle or base into the
 * shared pointers jeu, cam and base, which the unit queries and camera helpers read. Checks can be
 * announced in advance, and each recorded result crosses off its announcement. At the end,
 * _terminer() turns the remaining announcements into failures, writes the report and quits with a
 * matching exit code.
 */
#include "scripts/robot/robot.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/captures.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Position physique d'une touche logique (disposition QWERTY), comme la donnerait le clavier.
std::int32_t physique_de(std::int32_t code) {
  // A code with the scan bit already holds a physical position, so removing the bit is enough.
  if (code & moteur::touche::masque_scan) return code & ~moteur::touche::masque_scan;
  // Letters rely on consecutive physical codes: 'c' gives A + 2. Capital letters are not converted
  // and fall through to the default.
  if (code >= 'a' && code <= 'z') return moteur::physique::A + (code - 'a');
  if (code >= '1' && code <= '9') return moteur::physique::N1 + (code - '1');
  switch (code) {
    // Zero lies outside the '1' to '9' run counted from N1, so it needs its own case.
    case '0': return moteur::physique::N0;
    case moteur::touche::ENTREE: return moteur::physique::ENTREE;
    case moteur::touche::ECHAP: return moteur::physique::ECHAP;
    case moteur::touche::RETOUR_ARRIERE: return moteur::physique::RETOUR_ARRIERE;
    case moteur::touche::TAB: return moteur::physique::TAB;
    case moteur::touche::ESPACE: return moteur::physique::ESPACE;
    case moteur::touche::SUPPR: return moteur::physique::SUPPR;
    case '-': return moteur::physique::MOINS;
    case '=': return moteur::physique::EGAL;
    default: return code;
  }
}

}  // namespace

const std::vector<std::string> RobotEssai::ORDRE_ESSAI_FACTIONS = {"zarakh", "arvel", "vargen", "shenlan"};
// Keyed by the same faction names as ORDRE_ESSAI_FACTIONS. A faction added there needs an entry in
// this table and in the next one.
const std::map<std::string, std::string> RobotEssai::INFANTERIE_LIGNE = {
    {"zarakh", "combattants"}, {"arvel", "fusiliers"}, {"vargen", "assaut"}, {"shenlan", "fantassins"}};
const std::map<std::string, std::string> RobotEssai::GENIE_PIED = {
    {"zarakh", "pionniers"}, {"arvel", "sapeurs"}, {"vargen", "sapeurs"}, {"shenlan", "sapeurs"}};
// combat_revenu() takes these types out of the battle, on both sides, unless compo_complete is
// set.
const std::vector<std::string> RobotEssai::PIECES_ARTILLERIE = {"pilon", "grele",   "hulotte",
                                                                "marteau", "averse", "varak"};

RobotEssai::RobotEssai() = default;

// --- Démarrage et passage d'un écran à l'autre ---

void RobotEssai::pret() {
  moteur::Arbre& a = *arbre();
  regler_mode(moteur::ModeTraitement::toujours);
  C = a.service<Campagne>();
  // A battle counts once its logistics exist. Otherwise a parent other than the root is taken to
  // be the base screen, and directly under the root neither pointer is set here.
  if (const Principal* j = jeu.get(); j && j->logistique()) {
    cam = j->cam();
    if (cam) cam->bord_actif = false;
  } else if (parent() && parent() != &a.racine()) {
    base = parent();
  }
  dossier = dossier_captures();
  // A failure here does not stop the run. If the report cannot be written at the end either,
  // _terminer() counts the whole run as failed.
  if (!moteur::Fichiers::creer_dossier(dossier))
    moteur::avertir("dossier des captures impossible à créer : " + dossier);
  affichage = a.affichage();
  _t_debut_ms = moteur::Horloges::monotone_ms();
  // Changing parent is put off until this callback is over. The move comes before the launch, so
  // the scenario already runs under the root when it begins to change screens.
  differer([this] {
    _rattacher();
    if (moteur::Arguments::a("--mesure"))
      lancer(_mesure_seule());
    else
      lancer(_derouler());
  });
}

void RobotEssai::traiter(double) {
  // With no display, the 2D list is filled and then dropped, so the interface's drawing code still
  // runs.
  if (affichage) return;
  differer([this] {
    moteur::Arbre* a = arbre();
    // Checked when the deferred call runs, because the robot may have left the tree since it was
    // queued.
    if (!a || !a->source_2d()) return;
    moteur::ListeDessin2D liste;
    a->source_2d()->remplir(liste, moteur::Camera3D::taille_vue());
  });
}

void RobotEssai::_rattacher() {
  moteur::Noeud& racine = arbre()->racine();
  // Under the root the robot is no longer a child of a screen, so replacing that screen does not
  // take the robot and its running scenario with it.
  if (parent() != &racine) deplacer_vers(&racine);
}

void RobotEssai::base_revenue(moteur::Noeud& b) { base = &b; }

void RobotEssai::_adopter(const Principal& j) {
  // Une bataille nouvelle : la suite du robot repart de sa graine (une même exécution tire les mêmes
  // choix, à chaque bataille, quoi qu'aient tiré les précédentes).
  if (_hasard_de.get() != &j) {
    _hasard.regler_graine(j.config().graine ^ SEL_HASARD);
    // Remembering the battle makes a second adoption harmless: _attendre_combat() adopts it, then
    // combat_revenu() does so again, and the random sequence must not rewind in between.
    _hasard_de = &j;
  }
  jeu = &j;
  cam = j.cam();
  if (cam) cam->bord_actif = false;
}

void RobotEssai::combat_revenu(const Principal& j) {
  // La caméra aussi : celle de la bataille précédente est partie avec elle.
  _adopter(j);
  // Le détail de la logistique montré comme le joueur le demande : son bouton.
  if (const Interface* I = j.interface().get(); !compo_compagnie && !compo_lot4 && I && !I->logistique_detail && I->btn_details)
    I->btn_details->activer();
  // Les unités hors de la composition d'essai, ôtées par une mise en scène.
  auto retirer_si = [this, &j](auto&& garder) {
    // Collected first and sent as one order, so the battle's list is not altered while it is being
    // walked. The predicate says which units to keep, not which to remove.
    std::vector<const Unite*> retirees;
    for (const Unite* u : j.liste_unites())
      if (!garder(*u)) retirees.push_back(u);
    if (!retirees.empty()) _scene(Scene::retirer, retirees);
  };
  // The composition flags are independent and each one left off removes its own group. They can
  // overlap: "grele" is also an artillery piece, so the company's own goes when compo_complete is
  // off, even with compo_compagnie set.
  if (!compo_complete)
    retirer_si([](const Unite& u) {
      const bool piece = std::find(PIECES_ARTILLERIE.begin(), PIECES_ARTILLERIE.end(), u.type) != PIECES_ARTILLERIE.end();
      return !piece && !u.a_etiquette("renfort_29_11");
    });
  if (!compo_compagnie)
    retirer_si([&j](const Unite& u) { return !(u.camp == j.joueur() && (u.type == "eclaireurs" || u.type == "grele")); });
  if (!compo_contre_batterie) {
    retirer_si([](const Unite& u) { return u.type != "effraie" && u.type != "zorkan"; });
    // Sans radars, l'adversaire ne riposte ni ne bouge plus de lui-même après ses salves.
    if (j.contre_batterie()) _scene(Scene::contre_batterie, {}, 0.0, false);
  }
  if (!compo_lot4) retirer_si([](const Unite& u) { return !u.a_etiquette("lot4"); });
  // While the speed check is armed, the battle keeps its original speed so that the check can read
  // it.
  if (verifier_vitesse) return;
  {
    Ordre cadence = Ordre::de_scene(Scene::vitesse);
    // For a speed order, the radius field carries the speed factor.
    cadence.rayon = 1.0;
    mettre_en_scene(std::move(cadence));
  }
  arbre()->regler_echelle_temps(1.0);
  // Le bouton de vitesse de l'interface dit la vitesse qu'on vient de donner.
  annoncer_commandes();
}

moteur::Tache<bool> RobotEssai::_attendre_combat(std::uint64_t ancien_id) {
  moteur::Arbre& a = *arbre();
  const std::int64_t mur = moteur::Horloges::reelle_ms();
  // Goes on while either budget lasts: the number of images or, online with a virtual clock, the
  // wall-clock delay the server needs to answer.
  for (int i = 0; i < IMAGES_ECRAN || mur_en_retard(mur, MUR_ECRAN); ++i) {
    moteur::Noeud* e = a.ecran_courant();
    const auto* j = dynamic_cast<const Principal*>(e);
    // The new id rules out the previous battle, which is also a Principal and may still be the
    // current screen. The valid pause button shows that the interface has been built and can be
    // used.
    if (j && a.id_ecran_courant() != ancien_id && j->logistique() && j->interface() && j->interface()->btn_pause.valide()) {
      _adopter(*j);
      // Contrôle de vitesse armé : il lit la vitesse d'origine de la bataille, puis la remet à ×1.
      if (verifier_vitesse) {
        co_await _vitesse_combat();
        co_return true;
      }
      combat_revenu(*j);
      co_await moteur::attendre_reel(1.2);
      co_return true;
    }
    co_await moteur::image_suivante();
  }
  _note("écran de bataille ouvert", false, moteur::formater("(aucune bataille après %d images)", IMAGES_ECRAN));
  co_return false;
}

moteur::Tache<bool> RobotEssai::_attendre_base(std::uint64_t ancien_id) {
  moteur::Arbre& a = *arbre();
  const std::int64_t mur = moteur::Horloges::reelle_ms();
  for (int i = 0; i < IMAGES_ECRAN || mur_en_retard(mur, MUR_ECRAN); ++i) {
    moteur::Noeud* e = a.ecran_courant();
    // Both tests are needed: the name alone would accept the old base screen, and the new id alone
    // would accept a battle.
    if (e && a.id_ecran_courant() != ancien_id && a.nom_ecran_courant() == "base_arriere") {
      base = e;
      jeu = nullptr;  // plus de bataille adoptée : le robot est à la base
      co_await moteur::attendre_reel(1.0);
      co_return true;
    }
    co_await moteur::image_suivante();
  }
  _note("écran de la base arrière ouvert", false, moteur::formater("(aucune base après %d images)", IMAGES_ECRAN));
  co_return false;
}

// --- Attentes ---

bool RobotEssai::mur_en_retard(std::int64_t depuis_ms, double s) {
  // Hors ligne, ou en temps réel, le temps de l'attente suffit : aucune réponse n'arrive au mur.
  if (!moteur::Horloges::virtuel() || !moteur::Arguments::a("--serveur")) return false;
  // True while less than s seconds of wall time have passed, meaning the caller has to go on
  // waiting: with s = 20, it is true at 5 s and false from 20 s.
  return static_cast<double>(moteur::Horloges::reelle_ms() - depuis_ms) < s * 1000.0;
}

moteur::Tache<> RobotEssai::_reel(double s) {
  // Taken before the engine wait so that its wall time counts. At a fixed step, one virtual second
  // may be computed in a few milliseconds, and the loop below then makes up the rest image by
  // image.
  const std::int64_t mur = moteur::Horloges::reelle_ms();
  co_await moteur::attendre_reel(s, moteur::EnPause::tourne);
  // En ligne à pas fixe, le serveur a eu au moins autant de temps du mur pour répondre.
  while (mur_en_retard(mur, s)) co_await moteur::image_suivante();
}
moteur::Tache<> RobotEssai::_jeu(double s) { co_await moteur::attendre_jeu(s, moteur::EnPause::tourne); }
moteur::Tache<> RobotEssai::_image() { co_await moteur::image_suivante(); }

moteur::Tache<bool> RobotEssai::attendre(moteur::Condition cond, double max_jeu, double pas) {
  // The condition is tested before each wait and once more at the end. With max_jeu = 1 and pas =
  // 0.25 that makes five tests, at 0, 0.25, 0.5, 0.75 and 1. A condition already true costs no
  // time, and pas must be positive for the loop to end.
  for (double t = 0.0; t < max_jeu; t += pas) {
    if (cond()) co_return true;
    co_await moteur::attendre_jeu(pas, moteur::EnPause::tourne);
  }
  co_return cond();
}

// An empty type accepts any unit of the side, and with no battle adopted the list is empty. The
// pointers do not own the units, so ask again after a wait rather than keeping them across it.
std::vector<const Unite*> RobotEssai::unites(int camp, const std::string& type) const {
  std::vector<const Unite*> v;
  if (!jeu) return v;
  for (const auto& l : jeu->unites())
    if (const Unite* u = l.get(); u && u->camp == camp && (type.empty() || u->type == type)) v.push_back(u);
  return v;
}

glm::vec2 RobotEssai::_centre_bouton(const moteur::Controle& b) const { return b.rect_global().centre(); }

// --- Vérifications, images, mesures, rapport ---

namespace {
// L'annonce que ce nom de contrôle acquitte : la première égale au nom ou qui le commence.
void acquitter(std::vector<std::string>& annonces, const std::string& nom) {
  // The announcement may be shorter than the recorded name: "Tir" is crossed off by "Tir de nuit",
  // but "Tir de nuit" is not crossed off by "Tir".
  const auto it = std::find_if(annonces.begin(), annonces.end(),
                               [&nom](const std::string& a) { return nom.compare(0, a.size(), a) == 0; });
  if (it != annonces.end()) annonces.erase(it);
}
}  // namespace

void RobotEssai::_annoncer(const std::vector<std::string>& noms) {
  // Une annonce encore en attente ne se double pas : l'appelant et la routine peuvent annoncer la même,
  // l'une par son nom entier, l'autre par son seul début.
  auto meme = [](const std::string& a, const std::string& b) {
    // Compares over the shorter length, so "Tir" and "Tir de nuit" count as the same and the
    // second is not added. Two announcements made here can therefore never both match one recorded
    // name.
    const std::size_t n = std::min(a.size(), b.size());
    return a.compare(0, n, b, 0, n) == 0;
  };
  for (const std::string& n : noms)
    if (std::none_of(annonces.begin(), annonces.end(), [&](const std::string& a) { return meme(a, n); }))
      annonces.push_back(n);
}

void RobotEssai::_clore(const std::string& raison) {
  // The list is emptied before the loop because _non_joue() ends in _note(), which erases from
  // annonces and would disturb the iteration.
  const std::vector<std::string> restantes = std::move(annonces);
  // A moved-from vector has no guaranteed content, so it is cleared explicitly.
  annonces.clear();
  for (const std::string& nom : restantes) _non_joue(nom, raison);
}

// Returns true when the scenario must give up, so a caller can test and leave in one line. A lost
// battle takes precedence over a lost unit as the reason.
bool RobotEssai::_perdu(bool bataille, bool unite) {
  if (bataille)
    _arret("la bataille n'est plus là");
  else if (unite)
    _arret("une unité du scénario est perdue");
  return bataille || unite;
}

bool RobotEssai::_perdu_base(bool ecran) {
  if (ecran) _arret("l'écran de la base arrière n'est plus là");
  return ecran;
}

void RobotEssai::_non_joue(const std::string& nom, const std::string& raison) {
  _note(nom, false, "(non joué : " + raison + ")");
}

void RobotEssai::_arret(const std::string& raison) {
  // The first reason is kept, since later stops may merely follow from it. It is the one
  // _terminer() gives for the checks that were not played, though each stop is logged.
  if (raison_arret.empty()) raison_arret = raison;
  moteur::journal("AUTOTEST arrêt du scénario : " + raison);
}

void RobotEssai::_sauter(const std::string& nom, const std::string& raison) {
  acquitter(annonces, nom);
  // Stored as successful and skipped at once: it does not make the run fail, but _terminer()
  // rejects a run made up entirely of skipped checks.
  resultats.push_back({nom, true, "(" + raison + ")", true});
}

bool RobotEssai::cadence_mesuree() const { return affichage && !moteur::Horloges::virtuel(); }

void RobotEssai::_note_cadence(const std::string& nom, bool ok, const std::string& detail) {
  // À pas fixe, une image dure 1/60 s quoi que dessine la machine : le compte ne mesure rien.
  if (!cadence_mesuree()) {
    _sauter(nom, "cadence non mesurée : horloge fixe");
    // _sauter() writes nothing to the log, so the measured detail is kept here.
    moteur::journal("AUTOTEST " + nom + " : SAUTÉ (cadence non mesurée : horloge fixe) " + detail);
    return;
  }
  _note(nom, ok, detail);
}

void RobotEssai::_note(const std::string& nom, bool ok, const std::string& detail) {
  acquitter(annonces, nom);
  resultats.push_back({nom, ok, detail});
  moteur::journal("AUTOTEST " + nom + " : " + (ok ? "OK" : "ECHEC") + " " + detail);
}

// The name is taken by value because the coroutine outlives the call expression, and a reference
// could dangle after the first suspension.
moteur::Tache<> RobotEssai::capture(std::string nom) {
  if (!affichage) co_return;
  // Counted before the name is checked, so a refused name leaves a gap in the numbering. The third
  // capture named "carte" becomes 03_carte.png.
  ++_n_capture;
  const std::string fichier = moteur::formater("%02d_%s.png", _n_capture, nom);
  if (!nom_capture_sur(fichier)) {
    moteur::avertir("nom de capture refusé : " + nom);
    co_return;
  }
  const std::string chemin = dossier + "/" + fichier;
  PorteCaptures* porte = PorteCaptures::de(*arbre());
  bool ecrit = false;
  if (porte) {
    ecrit = co_await porte->png_suivante(chemin);
  } else {
    // With no capture service an image still passes, then ecrit stays false and the warning below
    // is given.
    co_await moteur::image_suivante();
  }
  if (ecrit)
    moteur::journal("capture " + chemin);
  else
    moteur::avertir("capture impossible à écrire : " + chemin);
}

moteur::Tache<double> RobotEssai::mesurer(std::string nom, double duree) {
  moteur::Arbre& a = *arbre();
  // The measurement runs at normal speed, and the scale found here is put back afterwards.
  const double echelle = a.echelle_temps();
  a.regler_echelle_temps(1.0);
  // Half a second is left out of the count so that the change of speed can settle.
  co_await moteur::attendre_reel(0.5, moteur::EnPause::tourne);
  const std::int64_t t0 = moteur::Horloges::monotone_us();
  const std::uint64_t i0 = a.images_dessinees();
  co_await moteur::attendre_reel(duree, moteur::EnPause::tourne);
  // The lower bound avoids a division by zero when the clock has not moved. 120 images over 2 s
  // give 60 images/s.
  const double ecoule = std::max(1e-6, (moteur::Horloges::monotone_us() - t0) / 1e6);
  const double ips = static_cast<double>(a.images_dessinees() - i0) / ecoule;
  a.regler_echelle_temps(echelle);
  mesures.push_back({nom, ips});
  moteur::journal(moteur::formater("MESURE %s : %.1f images/s", nom, ips));
  co_return ips;
}

bool RobotEssai::tout_reussi() const {
  // An empty list counts as success here, which is why _terminer() notes a failure when nothing
  // was checked.
  return std::all_of(resultats.begin(), resultats.end(), [](const Verification& v) { return v.ok; });
}

std::vector<std::string> RobotEssai::lignes_rapport(double duree_s) const {
  const moteur::DateLocale d = moteur::Horloges::date_locale();
  const glm::ivec2 image = moteur::Camera3D::taille_vue();
  glm::ivec2 fenetre = image;
  // The report can also be built outside a tree. The window size then falls back to the image
  // size, and the game time line is left out.
  if (const PorteCaptures* p = arbre() ? PorteCaptures::de(*arbre()) : nullptr) fenetre = p->taille_fenetre();
  std::vector<std::string> l;
  l.push_back("Robot d'essai Kervo — " + moteur::formater("%04d-%02d-%02dT%02d:%02d:%02d", d.annee, d.mois, d.jour,
                                                          d.heure, d.minute, d.seconde));
  l.push_back(moteur::formater("Image calculée : (%d, %d) (fenêtre (%d, %d))", image.x, image.y, fenetre.x, fenetre.y));
  // The skipped flag is tested first because a skipped check is also marked ok and would otherwise
  // be shown as passed.
  for (const Verification& v : resultats)
    l.push_back(std::string(v.sautee ? "[SAUTÉ]" : v.ok ? "[OK]   " : "[ECHEC]") + " " + v.nom + " " + v.detail);
  for (const Mesure& m : mesures) l.push_back("Mesure : " + m.nom + moteur::formater(" = %.1f images/s", m.ips));
  // Sans affichage ou à pas fixe, les horloges sont virtuelles : les durées et les images/s ne sont pas
  // celles du mur (la durée réelle, elle, l'est toujours).
  if (moteur::Horloges::virtuel() && moteur::Arguments::a("--serveur"))
    l.push_back(moteur::formater("Temps virtuel : %.4f s par image (durées et images/s virtuelles) ; en ligne, le "
                                 "serveur répond au mur et chaque attente du robot y dure au moins autant",
                                 moteur::Horloges::pas_virtuel()));
  else if (moteur::Horloges::virtuel())
    l.push_back(moteur::formater("Temps virtuel : %.4f s par image, sans attente (durées et images/s virtuelles)",
                                 moteur::Horloges::pas_virtuel()));
  else if (!affichage)
    l.push_back("Temps réel : en ligne, sans affichage (le serveur répond au mur)");
  l.push_back(moteur::formater("Durée réelle : %.0f s", duree_s));
  // Le temps qu'a vécu la bataille : ses pas de simulation.
  if (const moteur::Arbre* a = arbre())
    l.push_back(moteur::formater("Temps de jeu : %.0f s", a->tics() * moteur::Arbre::PAS_TIC));
  l.push_back(std::string("RÉSULTAT : ") + (tout_reussi() ? "OK" : "ECHEC"));
  return l;
}

moteur::Tache<> RobotEssai::_terminer(std::int64_t t_debut) {
  // Ce qui était annoncé et n'a pas été joué est un échec qui se nomme.
  _clore(raison_arret.empty() ? "le scénario s'est arrêté avant" : raison_arret);
  // Un essai qui n'a rien contrôlé n'a rien prouvé : il n'est pas annoncé en succès. Des contrôles tous
  // sautés non plus.
  const bool tous_sautes = std::all_of(resultats.begin(), resultats.end(), [](const Verification& v) { return v.sautee; });
  // all_of is also true on an empty list, so the empty case is handled first and gets its own
  // message.
  if (resultats.empty()) {
    moteur::avertir("aucune vérification notée pendant l'essai");
    _note("Essai sans aucune vérification", false, "(aucun scénario n'a noté de contrôle)");
  } else if (tous_sautes) {
    moteur::avertir("toutes les vérifications de l'essai ont été sautées");
    _note("Essai sans aucune vérification jouée", false,
          moteur::formater("(les %d contrôles notés ont tous été sautés)", static_cast<int>(resultats.size())));
  }
  const auto lignes = lignes_rapport((moteur::Horloges::reelle_ms() - t_debut) / 1000.0);
  std::string texte;
  for (const std::string& l : lignes) texte += l + "\n";
  const std::string chemin = dossier + "/rapport.txt";
  // Sans rapport écrit, l'essai n'a rien laissé à lire : il échoue, quoi qu'aient dit ses vérifications.
  const bool rapport = moteur::Fichiers::ecrire(chemin, texte);
  if (!rapport) moteur::avertir("rapport impossible à écrire : " + chemin + " ; l'essai est compté en échec");
  // The report's text was composed before it was written, so a failed write can only be taken into
  // account here.
  const bool ok = tout_reussi() && rapport;
  for (const std::string& l : lignes) moteur::journal(l);
  moteur::journal(std::string("AUTOTEST ") + (ok ? "OK" : "ECHEC"));
  // The exit code gives the verdict to whatever launched the program: 0 for success, 1 for
  // failure.
  arbre()->quitter(ok ? 0 : 1);
  // Le scénario ne reprend jamais : la boucle s'arrête à la fin de cette image.
  for (;;) co_await moteur::image_suivante();
}

// --- Entrée injectée : en pixels de l'image rendue, le repère où l'arbre reçoit tout événement ---

void RobotEssai::_injecter(const moteur::Evenement& e) { arbre()->injecter(e); }

void RobotEssai::_toucher(int doigt, glm::vec2 p, bool enfonce) {
  _injecter(moteur::Evenement::doigt_pose(doigt, p, enfonce));
}
void RobotEssai::_glisser(int doigt, glm::vec2 p, glm::vec2 relatif) {
  _injecter(moteur::Evenement::doigt_glisse(doigt, p, relatif));
}
// Comme la fenêtre, chaque événement de souris porte les modificateurs tenus au clavier à cet instant.
moteur::Modificateurs RobotEssai::_modificateurs_tenus() const {
  moteur::Modificateurs m;
  const moteur::Entree& e = arbre()->entree();
  m.maj = e.physique_enfoncee(moteur::physique::MAJ_G) || e.physique_enfoncee(moteur::physique::MAJ_D);
  m.ctrl = e.physique_enfoncee(moteur::physique::CTRL_G) || e.physique_enfoncee(moteur::physique::CTRL_D);
  m.alt = e.physique_enfoncee(moteur::physique::ALT_G) || e.physique_enfoncee(moteur::physique::ALT_D);
  return m;
}
void RobotEssai::_souris_bouton(int bouton, glm::vec2 p, bool enfonce, bool maj, bool alt) {
  moteur::Modificateurs m = _modificateurs_tenus();
  // The arguments add to the keys held down: passing false does not lift a Shift or Alt that is
  // really pressed.
  m.maj = m.maj || maj;
  m.alt = m.alt || alt;
  // The mask describes the buttons still down after the event, hence zero on release.
  _injecter(moteur::Evenement::clic(p, bouton, enfonce, enfonce ? moteur::masque_bouton(bouton) : 0, m));
}
void RobotEssai::_souris_bouge(glm::vec2 p, glm::vec2 relatif, int masque) {
  _injecter(moteur::Evenement::mouvement(p, relatif, masque, _modificateurs_tenus()));
}

std::vector<glm::vec2> RobotEssai::etapes_trace(const std::vector<glm::vec2>& points) {
  std::vector<glm::vec2> v;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const glm::vec2 a = points[i - 1], b = points[i];
    // Rounded down, with at least one step: a segment 3.6 steps long is cut in three, and two
    // identical points give one repeated position. The first point of the path is not returned,
    // since callers have already pressed there, and each segment ends exactly on its own end
    // point.
    const int n = std::max(1, static_cast<int>(glm::length(b - a) / PAS_TRACE));
    for (int k = 1; k <= n; ++k) v.push_back(a + (b - a) * (static_cast<float>(k) / n));
  }
  return v;
}

moteur::Tache<> RobotEssai::trace_doigt(std::vector<glm::vec2> points, bool appui_long, std::string nom_capture) {
  if (points.empty()) co_return;
  _toucher(0, points.front(), true);
  co_await moteur::image_suivante();
  // The finger stays still before the first move, so that the press can be recognised as long
  // rather than as a drag.
  if (appui_long) co_await moteur::attendre_reel(0.6);
  glm::vec2 prec = points.front();
  int compte = 0;
  for (const glm::vec2& q : etapes_trace(points)) {
    _glisser(0, q, q - prec);
    prec = q;
    // Two steps are sent per image, so a stroke of 30 steps takes 15 images.
    if (++compte % 2 == 0) co_await moteur::image_suivante();
  }
  co_await moteur::image_suivante();
  // Captured before the finger is lifted, to show the stroke while it is still being drawn.
  if (!nom_capture.empty()) co_await capture(nom_capture);
  _toucher(0, points.back(), false);
  co_await moteur::image_suivante();
}

moteur::Tache<> RobotEssai::clic(int bouton, glm::vec2 p, bool maj) {
  // The pointer arrives first, with no button down, and gets an image of its own so that the hover
  // state is up to date before the press.
  _souris_bouge(p, {0.0f, 0.0f}, 0);
  co_await moteur::image_suivante();
  _souris_bouton(bouton, p, true, maj);
  co_await moteur::image_suivante();
  _souris_bouton(bouton, p, false, maj);
  co_await moteur::image_suivante();
  co_await moteur::attendre_reel(0.45);
}

moteur::Tache<> RobotEssai::glisser_souris(int bouton, std::vector<glm::vec2> points, std::string nom_capture) {
  if (points.empty()) co_return;
  _souris_bouge(points.front(), {0.0f, 0.0f}, 0);
  co_await moteur::image_suivante();
  _souris_bouton(bouton, points.front(), true);
  co_await moteur::image_suivante();
  glm::vec2 prec = points.front();
  int compte = 0;
  for (const glm::vec2& q : etapes_trace(points)) {
    // Unlike the approach move, these carry the button's mask, which marks them as a drag.
    _souris_bouge(q, q - prec, moteur::masque_bouton(bouton));
    prec = q;
    if (++compte % 2 == 0) co_await moteur::image_suivante();
  }
  co_await moteur::image_suivante();
  if (!nom_capture.empty()) co_await capture(nom_capture);
  _souris_bouton(bouton, points.back(), false);
  co_await moteur::image_suivante();
}

moteur::Tache<> RobotEssai::touche(std::int32_t code, bool ctrl) {
  moteur::Modificateurs m;
  // Ctrl travels in the event's modifiers alone. No Ctrl key is pressed, so it isn't held for the
  // events that follow.
  m.ctrl = ctrl;
  _injecter(moteur::Evenement::clavier(code, true, physique_de(code), m));
  co_await moteur::image_suivante();
  _injecter(moteur::Evenement::clavier(code, false, physique_de(code), m));
  co_await moteur::image_suivante();
}

moteur::Tache<> RobotEssai::_maintenir_touche(std::int32_t code, double duree) {
  _injecter(moteur::Evenement::clavier(code, true, physique_de(code)));
  // The duration is in real time, with nothing sent between press and release.
  co_await moteur::attendre_reel(duree);
  _injecter(moteur::Evenement::clavier(code, false, physique_de(code)));
  co_await moteur::image_suivante();
}

// La molette du moteur est un événement à part (un cran, sans relâche) : c'est lui qu'un joueur envoie.
moteur::Tache<> RobotEssai::_molette(glm::vec2 p, bool haut, int n) {
  for (int i = 0; i < n; ++i) {
    _souris_bouge(p, {0.0f, 0.0f}, 0);
    _injecter(moteur::Evenement::roulette(p, {0.0f, haut ? 1.0f : -1.0f}));
    // Two images per notch let the interface handle each one before the next arrives.
    co_await moteur::image_suivante();
    co_await moteur::image_suivante();
  }
}

std::vector<glm::vec2> RobotEssai::cercle_ecran(glm::vec2 centre, double rx, double ry, int n) {
  std::vector<glm::vec2> v;
  for (int i = 0; i <= n; ++i) {
    // Starts at the top, as y grows downwards on screen, and n must be positive. With n = 4 the
    // points are top, right, bottom, left and top again.
    const double a = -moteur::PI / 2.0 + 2.0 * moteur::PI * i / n;
    v.push_back(centre + glm::vec2(static_cast<float>(std::cos(a) * rx), static_cast<float>(std::sin(a) * ry)));
  }
  // Goes one point past the closure, so the end of the stroke overlaps its beginning instead of
  // just touching it.
  if (v.size() > 1) v.push_back(v[1]);
  return v;
}

// --- Caméra ---

moteur::Tache<> RobotEssai::vue(glm::vec3 centre, double distance, double lacet) {
  if (!cam) co_return;
  // The current and the wanted values are set together. With the wanted one alone, the camera
  // would still be gliding when the scenario computes screen positions.
  cam->distance = cam->distance_voulue = distance;
  cam->lacet = cam->lacet_voulu = lacet;
  cam->centrer_sur(centre, true);
  // Two images pass before returning, so that later projections and captures use the new view.
  co_await moteur::image_suivante();
  co_await moteur::image_suivante();
}

glm::vec2 RobotEssai::ecran(const glm::vec3& p) const {
  // Without a camera the result is the top left corner, which is also a valid position, so a
  // caller that needs a real point must check cam itself.
  if (!cam || !cam->camera) return {0.0f, 0.0f};
  return cam->camera->projeter(p);
}

}  // namespace jeu
