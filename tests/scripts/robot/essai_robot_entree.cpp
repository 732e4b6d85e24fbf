// Le robot d'essai hors bataille : gestes injectés, rythme en images et en temps réel, rapport et sortie.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/base/journal.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/commun/captures.h"
#include "scripts/robot/robot.h"
#include "tests/commun/dossier_essai.h"

namespace {

using moteur::TypeEvenement;

// Le robot sans son déroulé : les essais lancent eux-mêmes ses routines.
struct RobotNu : jeu::RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

// Note chaque événement qui arrive aux noeuds, avec le numéro de l'image.
struct Temoin : moteur::Noeud {
  struct Recu {
    moteur::Evenement e;
    std::uint64_t image;
  };
  std::vector<Recu> recus;
  Temoin() : Noeud("Temoin") { regler_mode(moteur::ModeTraitement::toujours); }
  void entree_non_traitee(moteur::Evenement& e) override { recus.push_back({e, arbre()->images()}); }
  std::vector<Recu> de_type(TypeEvenement t) const {
    std::vector<Recu> v;
    for (const Recu& r : recus)
      if (r.e.type == t) v.push_back(r);
    return v;
  }
};

struct Banc {
  moteur::Arbre arbre;
  RobotNu* r;
  Temoin* t;
  static constexpr double PAS = 0.05;
  Banc() {
    moteur::Horloges::activer_virtuel(PAS);
    t = arbre.racine().creer<Temoin>();
    r = arbre.racine().creer<RobotNu>();
    arbre.executer_images(1, PAS);
  }
  ~Banc() { moteur::Horloges::desactiver_virtuel(); }
  // Lance une routine depuis une image, comme le robot dans le jeu, et rend les images qu'elle a prises.
  template <class F>
  int jusqu_a_la_fin(F routine, int max = 2000) {
    bool fini = false;
    std::uint64_t debut = 0, fin = 0;
    r->lancer([&, routine](moteur::FermetureTenue tenue) -> moteur::Tache<> {
      co_await moteur::image_suivante();
      debut = arbre.images();
      // Une routine faite d'un lambda qui capture reçoit la preuve que sa fermeture (copiée ici) vit.
      if constexpr (std::is_invocable_v<const F&, moteur::FermetureTenue>)
        co_await routine(tenue);
      else
        co_await routine();
      fin = arbre.images();
      fini = true;
    });
    for (int n = 0; !fini && n < max && !arbre.quitte(); ++n) arbre.executer_images(1, PAS);
    return static_cast<int>(fin - debut);
  }
};

TEST(RobotEntree, TraceDoigtEtapesDeNeufPixelsSansLeDebutDuSegment) {
  struct Cas {
    std::vector<glm::vec2> points;
    std::vector<glm::vec2> glissers;
  };
  const std::vector<Cas> cas = {
      {{{10, 10}}, {}},                                   // un seul point : posé puis levé
      {{{10, 10}, {15, 10}}, {{15, 10}}},                 // moins d'un pas : un glisser quand même
      {{{0, 0}, {18, 0}}, {{9, 0}, {18, 0}}},             // milieu et fin, jamais le début
      {{{0, 0}, {0, 20}, {10, 20}}, {{0, 10}, {0, 20}, {10, 20}}},
  };
  for (const Cas& c : cas) {
    Banc b;
    b.jusqu_a_la_fin([&] { return b.r->trace_doigt(c.points); });
    const auto poses = b.t->de_type(TypeEvenement::toucher);
    const auto glisses = b.t->de_type(TypeEvenement::glisser);
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_TRUE(poses[0].e.enfonce);
    EXPECT_EQ(poses[0].e.position, c.points.front());
    EXPECT_FALSE(poses[1].e.enfonce);
    EXPECT_EQ(poses[1].e.position, c.points.back());
    ASSERT_EQ(glisses.size(), c.glissers.size());
    glm::vec2 prec = c.points.front();
    for (std::size_t i = 0; i < glisses.size(); ++i) {
      EXPECT_EQ(glisses[i].e.position, c.glissers[i]) << i;
      EXPECT_EQ(glisses[i].e.relatif, c.glissers[i] - prec) << i;
      EXPECT_EQ(glisses[i].e.doigt, 0);
      prec = c.glissers[i];
    }
  }
}

TEST(RobotEntree, TraceDoigtUneImageTousLesDeuxGlissersEtAppuiLongEnTempsReel) {
  Banc b;
  // 900 pixels : 100 glissers sur 50 images.
  b.jusqu_a_la_fin([&] { return b.r->trace_doigt({{0, 0}, {900, 0}}); });
  auto g = b.t->de_type(TypeEvenement::glisser);
  ASSERT_EQ(g.size(), 100u);
  EXPECT_EQ(g.back().image - g.front().image, 49u);
  for (std::size_t i = 0; i + 1 < g.size(); i += 2) EXPECT_EQ(g[i].image, g[i + 1].image) << i;

  // Appui long : 0,6 s réelles, même en pause et à l'échelle ×8, entre le doigt posé et le premier glisser.
  Banc l;
  l.arbre.regler_pause(true);
  l.arbre.regler_echelle_temps(8.0);
  l.jusqu_a_la_fin([&] { return l.r->trace_doigt({{0, 0}, {9, 0}}, true); });
  const auto pose = l.t->de_type(TypeEvenement::toucher).front();
  const auto premier = l.t->de_type(TypeEvenement::glisser).front();
  const double ecart = (premier.image - pose.image) * Banc::PAS;
  EXPECT_GE(ecart, 0.6);
  EXPECT_LE(ecart, 0.6 + 3 * Banc::PAS);
}

TEST(RobotEntree, ClicMouvementAppuiRelacheImageParImagePuisPauseReelle) {
  Banc b;
  b.arbre.regler_pause(true);  // le robot tourne pendant la pause
  const int images = b.jusqu_a_la_fin([&] { return b.r->clic(moteur::BOUTON_DROIT, {40, 50}, true); });
  const auto& v = b.t->recus;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].e.type, TypeEvenement::mouvement_souris);
  EXPECT_EQ(v[0].e.masque, 0);
  EXPECT_EQ(v[1].e.type, TypeEvenement::bouton_souris);
  EXPECT_TRUE(v[1].e.enfonce);
  EXPECT_TRUE(v[1].e.mod.maj);
  EXPECT_EQ(v[1].e.masque, moteur::MASQUE_DROIT);
  EXPECT_FALSE(v[2].e.enfonce);
  EXPECT_EQ(v[2].e.masque, 0);
  EXPECT_EQ(v[1].image, v[0].image + 1);
  EXPECT_EQ(v[2].image, v[1].image + 1);
  for (const auto& r : v) EXPECT_EQ(r.e.position, glm::vec2(40, 50));
  // Relâche, une image, puis 0,45 s réelles (9 images de 0,05 s).
  EXPECT_GE(images * Banc::PAS, 3 * Banc::PAS + 0.45 - 1e-9);
  EXPECT_LE(images * Banc::PAS, 3 * Banc::PAS + 0.45 + 2 * Banc::PAS);
}

TEST(RobotEntree, GlisserSourisTouchesEtMolette) {
  Banc b;
  b.jusqu_a_la_fin([&] { return b.r->glisser_souris(moteur::BOUTON_GAUCHE, {{0, 0}, {18, 0}}); });
  const auto mv = b.t->de_type(TypeEvenement::mouvement_souris);
  ASSERT_EQ(mv.size(), 3u);
  EXPECT_EQ(mv[0].e.masque, 0);
  EXPECT_EQ(mv[1].e.masque, moteur::MASQUE_GAUCHE);
  EXPECT_EQ(mv[2].e.position, glm::vec2(18, 0));
  const auto bt = b.t->de_type(TypeEvenement::bouton_souris);
  ASSERT_EQ(bt.size(), 2u);
  EXPECT_EQ(bt[1].e.position, glm::vec2(18, 0));

  b.t->recus.clear();
  b.jusqu_a_la_fin([&] { return b.r->touche(moteur::touche::W, true); });
  ASSERT_EQ(b.t->recus.size(), 2u);
  // Position physique réelle de la touche, comme le clavier la donne.
  EXPECT_EQ(b.t->recus[0].e.touche_physique, moteur::physique::W);
  EXPECT_TRUE(b.t->recus[0].e.mod.ctrl);
  EXPECT_FALSE(b.t->recus[1].e.enfonce);

  b.t->recus.clear();
  b.jusqu_a_la_fin([&] { return b.r->_molette({5, 6}, false, 2); });
  const auto m = b.t->de_type(TypeEvenement::molette);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_LT(m[0].e.molette.y, 0.0f);
  EXPECT_EQ(m[1].image - m[0].image, 2u);
}

TEST(RobotEntree, CercleEcranPartDuHautTourneDansLeSensHoraireEtRecouvreUnPas) {
  const auto v = jeu::RobotEssai::cercle_ecran({100, 100}, 50, 20, 28);
  ASSERT_EQ(v.size(), 30u);
  EXPECT_NEAR(v[0].x, 100, 1e-4);
  EXPECT_NEAR(v[0].y, 80, 1e-4);
  EXPECT_NEAR(glm::length(v[28] - v[0]), 0, 1e-3);
  EXPECT_EQ(v[29], v[1]);
  // Sur l'écran (y vers le bas), après le haut vient la droite.
  EXPECT_GT(v[1].x, 100);
  EXPECT_NEAR(v[7].x, 150, 1e-3);
  EXPECT_NEAR(v[7].y, 100, 1e-3);
}

TEST(RobotEntree, AttendreRendTrueAussitotOuLaDerniereValeur) {
  Banc b;
  bool r1 = false;
  const int n1 = b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> { r1 = co_await b.r->attendre([] { return true; }, 10.0); });
  EXPECT_TRUE(r1);
  EXPECT_EQ(n1, 0);  // rien attendu : la routine finit dès son lancement
  bool r2 = true;
  b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> { r2 = co_await b.r->attendre([] { return false; }, 0.0); });
  EXPECT_FALSE(r2);
  // Une condition qui devient vraie en cours de route, interrogée tous les 0,25 s de jeu (×2 ici).
  b.arbre.regler_echelle_temps(2.0);
  int appels = 0;
  bool r3 = false;
  const int n3 = b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> {
    r3 = co_await b.r->attendre([&] { return ++appels == 3; }, 5.0);
  });
  EXPECT_TRUE(r3);
  EXPECT_EQ(appels, 3);
  EXPECT_NEAR(n3 * Banc::PAS, 0.25, 2 * Banc::PAS);  // deux pas de 0,25 s de jeu = 0,25 s réelles
}

// En ligne à pas fixe, une attente du robot dure au moins autant au mur qu'au jeu : le serveur, lui, répond au
// mur. Hors ligne ou en temps réel, le mur ne compte pas.
TEST(RobotEntree, EnLigneAPasFixeLAttenteDureAussiAuMur) {
  struct Cas {
    bool virtuel, serveur;
    double ecoule_s, s;
    bool retard;
  };
  for (const Cas& c : {Cas{true, true, 0.0, 3600.0, true}, Cas{true, true, 7200.0, 3600.0, false},
                       Cas{true, true, 0.0, 0.0, false}, Cas{true, false, 0.0, 3600.0, false},
                       Cas{false, true, 0.0, 3600.0, false}}) {
    SCOPED_TRACE(moteur::formater("virtuel %s, serveur %s, %.0f s passées sur %.0f", c.virtuel, c.serveur, c.ecoule_s, c.s));
    moteur::Arguments::definir(c.serveur ? std::vector<std::string>{"ostrevalden", "--serveur", "https://127.0.0.1:1"}
                                         : std::vector<std::string>{"ostrevalden"});
    if (c.virtuel)
      moteur::Horloges::activer_virtuel(Banc::PAS);
    else
      moteur::Horloges::desactiver_virtuel();
    const std::int64_t depuis = moteur::Horloges::reelle_ms() - static_cast<std::int64_t>(c.ecoule_s * 1000.0);
    EXPECT_EQ(jeu::RobotEssai::mur_en_retard(depuis, c.s), c.retard);
  }
  moteur::Horloges::desactiver_virtuel();
  // L'attente elle-même : 0,2 s de jeu en 4 images hors ligne ; en ligne, au moins 0,2 s du mur en plus.
  for (const bool serveur : {false, true}) {
    SCOPED_TRACE(serveur ? "en ligne" : "hors ligne");
    moteur::Arguments::definir(serveur ? std::vector<std::string>{"ostrevalden", "--serveur", "https://127.0.0.1:1"}
                                       : std::vector<std::string>{"ostrevalden"});
    Banc b;
    const std::int64_t t0 = moteur::Horloges::reelle_ms();
    const int n = b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> { co_await b.r->_reel(0.2); }, 1 << 30);
    if (serveur) {
      EXPECT_GE(moteur::Horloges::reelle_ms() - t0, 200);
      EXPECT_GE(n, 4);
    } else {
      EXPECT_NEAR(n, 4, 1);
    }
  }
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

TEST(RobotEntree, MesurerAUnPuisRendLEchelle) {
  // Un affichage qui dessine chaque image : 20 images par seconde de temps virtuel.
  struct Dessine : moteur::AffichageNul {
    bool dessiner(moteur::Arbre&) override { return true; }
  } aff;
  Banc b;
  b.arbre.regler_affichage(&aff);
  b.arbre.regler_echelle_temps(8.0);
  double pendant = 0.0, ips = 0.0;
  b.r->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> {
    for (int i = 0; i < 5; ++i) co_await moteur::image_suivante();
    pendant = b.arbre.echelle_temps();
  });
  b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> { ips = co_await b.r->mesurer("essai", 2.0); });
  EXPECT_EQ(pendant, 1.0);
  EXPECT_EQ(b.arbre.echelle_temps(), 8.0);
  EXPECT_NEAR(ips, 20.0, 1.0);
  ASSERT_EQ(b.r->mesures.size(), 1u);
  EXPECT_EQ(b.r->mesures[0].nom, "essai");
  b.arbre.regler_affichage(nullptr);
}

// Une cadence ne se juge qu'en temps réel avec un affichage : sans affichage ou à pas fixe, elle est
// sautée, jamais réussie, quoi qu'en dise le compte des images.
TEST(RobotEntree, CadenceJugeeSeulementEnTempsReelAvecUnAffichage) {
  struct Cas {
    bool affichage, virtuel, ok;
    const char* ligne;
  };
  const char* saute = "[SAUTÉ] cadence (cadence non mesurée : horloge fixe)";
  for (const Cas& c : {Cas{false, true, true, saute}, Cas{true, true, true, saute}, Cas{true, true, false, saute},
                       Cas{true, false, true, "[OK]    cadence (30.0 images/s)"},
                       Cas{true, false, false, "[ECHEC] cadence (30.0 images/s)"}}) {
    SCOPED_TRACE(c.ligne);
    Banc b;
    b.r->affichage = c.affichage;
    if (!c.virtuel) moteur::Horloges::desactiver_virtuel();
    EXPECT_EQ(b.r->cadence_mesuree(), c.affichage && !c.virtuel);
    b.r->_note_cadence("cadence", c.ok, "(30.0 images/s)");
    const std::vector<std::string> l = b.r->lignes_rapport(0);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[2], c.ligne);
  }
}

TEST(RobotEntree, AttentesDEcranEchecNoteOuNouvelleBaseAdoptee) {
  Banc b;
  b.arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseArriere"); });
  bool r = true;
  const int n = b.jusqu_a_la_fin([&](moteur::FermetureTenue) -> moteur::Tache<> { r = co_await b.r->_attendre_combat(0); });
  EXPECT_FALSE(r);
  EXPECT_EQ(n, jeu::RobotEssai::IMAGES_ECRAN);
  ASSERT_EQ(b.r->resultats.size(), 1u);
  EXPECT_FALSE(b.r->resultats[0].ok);
  EXPECT_EQ(b.r->resultats[0].detail, "(aucune bataille après 900 images)");

  b.arbre.changer_ecran("base_arriere");
  b.arbre.executer_images(1, Banc::PAS);
  const std::uint64_t premiere = b.arbre.id_ecran_courant();
  // L'écran déjà là ne compte pas : seule une base nouvelle est adoptée.
  bool r2 = false;
  b.r->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> { r2 = co_await b.r->_attendre_base(premiere); });
  b.arbre.executer_images(5, Banc::PAS);
  EXPECT_FALSE(r2);
  EXPECT_FALSE(b.r->base);
  b.arbre.recharger_ecran();
  b.arbre.executer_images(30, Banc::PAS);
  EXPECT_TRUE(r2);
  EXPECT_EQ(b.r->base.get(), b.arbre.ecran_courant());
  // Un écran refermé laisse le lien vide, jamais pendant.
  b.arbre.recharger_ecran();
  b.arbre.executer_images(1, Banc::PAS);
  EXPECT_FALSE(b.r->base);
}

TEST(RobotEntree, ClicBoutonFaitDefilerCeQuiEstHorsDeLaVueSinonCliqueAussitot) {
  Banc b;
  moteur::GestionnaireUi::de(b.arbre).regler_taille_vue({800, 600});
  auto* couche = b.arbre.racine().creer<moteur::CoucheUi>(10);
  auto* d = couche->creer<moteur::Defilement>();
  d->regler_position({100, 100});
  d->regler_taille({200, 100});
  d->regler_horizontal(false);
  auto* boite = d->creer<moteur::BoiteV>();
  boite->regler_separation(0);
  std::vector<moteur::Bouton*> boutons;
  std::vector<int> presses(10, 0);
  for (int i = 0; i < 10; ++i) {
    auto* x = boite->creer<moteur::Bouton>(std::to_string(i));
    x->regler_taille_min({50, 30});
    x->presse.connecter([&presses, i] { ++presses[i]; });
    boutons.push_back(x);
  }
  b.arbre.executer_images(1, Banc::PAS);
  const int dedans = b.jusqu_a_la_fin([&] { return b.r->_clic_bouton(*boutons[1]); });
  EXPECT_EQ(presses[1], 1);
  EXPECT_EQ(d->defilement_v(), 0);
  const int dehors = b.jusqu_a_la_fin([&] { return b.r->_clic_bouton(*boutons[8]); });
  EXPECT_EQ(presses[8], 1);
  EXPECT_GT(d->defilement_v(), 0);
  // Le défilement ajoute sa pause de 0,15 s (3 images de 0,05 s) ; le bouton visible n'en a pas.
  EXPECT_EQ(dehors - dedans, 3);
}

TEST(DossierCaptures, SeulUnTildeEnTeteDevientHomeEtSansOptionACoteDesDonnees) {
  namespace fs = std::filesystem;
  const std::string home = moteur::dossier_home();
  const std::string cwd = fs::current_path().string();
  struct Cas {
    std::vector<std::string> options;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {{"--captures", "~/images/essai"}, home + "/images/essai"},
      {{"--captures", "~"}, home},
      {{"--captures", "/tmp/a~b"}, "/tmp/a~b"},
      {{"--captures", "rel/~x"}, cwd + "/rel/~x"},
      {{}, (fs::path(moteur::Fichiers::dossier_programme()) / ".." / "captures").lexically_normal().string()},
  };
  for (const Cas& c : cas) {
    moteur::Arguments::definir(c.options);
    EXPECT_EQ(jeu::dossier_captures(), c.attendu) << (c.options.empty() ? "" : c.options[1]);
  }
  moteur::Arguments::definir(std::vector<std::string>{});
  for (const char* n : {"01_vue.png", "maquette_près.json", "rapport.txt"}) EXPECT_TRUE(jeu::nom_capture_sur(n)) << n;
  for (const char* n : {"", "..", "a/b.png", "01_../x.png", "a\\b"}) EXPECT_FALSE(jeu::nom_capture_sur(n)) << n;
}

class RobotRapport : public DossierEssai {};

TEST_F(RobotRapport, LignesExactesEtSortieSelonLesVerifications) {
  struct Cas {
    bool echec;
    int code;
    const char* resultat;
  };
  for (const Cas c : {Cas{false, 0, "OK"}, Cas{true, 1, "ECHEC"}}) {
    Banc b;
    b.r->dossier = _dossier;
    moteur::CaptureJournal j;
    b.r->_note("premier essai", true);
    b.r->_note("second essai", !c.echec, "(12 m, 3 %)");
    b.r->mesures.push_back({"départ", 41.26});
    EXPECT_TRUE(j.contient("[kervo] AUTOTEST premier essai : OK \n"));
    EXPECT_TRUE(j.contient(std::string("[kervo] AUTOTEST second essai : ") + (c.echec ? "ECHEC" : "OK") + " (12 m, 3 %)"));
    // Six secondes de jeu en trois de temps virtuel (× 2) : le rapport dit le temps de jeu à part de la
    // durée réelle, lue au mur.
    b.arbre.regler_echelle_temps(2.0);
    b.arbre.executer_images(60, Banc::PAS);
    b.arbre.regler_echelle_temps(1.0);
    const std::int64_t debut = moteur::Horloges::reelle_ms();
    b.jusqu_a_la_fin([&] { return b.r->_terminer(debut - 4000); });
    EXPECT_TRUE(b.arbre.quitte());
    EXPECT_EQ(b.arbre.code_sortie(), c.code);
    std::ifstream f(chemin("rapport.txt"));
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> l;
    std::string ligne;
    while (std::getline(s, ligne)) l.push_back(ligne);
    // Le banc tourne en temps virtuel : le rapport le dit, avant la durée.
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(s.str().back(), '\n');
    EXPECT_EQ(l[0].rfind("Robot d'essai Kervo — ", 0), 0u);
    EXPECT_EQ(l[0].size(), std::string("Robot d'essai Kervo — ").size() + 19);
    EXPECT_EQ(l[0][std::string("Robot d'essai Kervo — ").size() + 10], 'T');
    EXPECT_EQ(l[1], "Image calculée : (1280, 720) (fenêtre (1280, 720))");
    EXPECT_EQ(l[2], "[OK]    premier essai ");
    EXPECT_EQ(l[3], std::string(c.echec ? "[ECHEC]" : "[OK]   ") + " second essai (12 m, 3 %)");
    EXPECT_EQ(l[4], "Mesure : départ = 41.3 images/s");
    EXPECT_EQ(l[5], "Temps virtuel : 0.0500 s par image, sans attente (durées et images/s virtuelles)");
    EXPECT_EQ(l[6], "Durée réelle : 4 s");
    EXPECT_EQ(l[7], "Temps de jeu : 6 s");
    EXPECT_EQ(l[8], std::string("RÉSULTAT : ") + c.resultat);
    EXPECT_TRUE(j.contient("[kervo] RÉSULTAT : " + std::string(c.resultat) + "\n"));
    EXPECT_TRUE(j.contient("[kervo] AUTOTEST " + std::string(c.resultat) + "\n"));
    EXPECT_FALSE(j.contient("aucune vérification"));
  }
}

// Un essai qui n'a rien contrôlé n'a rien prouvé : un contrôle en échec le dit, sortie 1. Sans rapport
// écrit, l'essai échoue aussi (sortie 1), même quand toutes ses vérifications ont réussi.
TEST_F(RobotRapport, SansVerificationOuSansRapportEcritEnEchec) {
  {
    Banc b;
    b.r->dossier = _dossier;
    moteur::CaptureJournal j;
    b.jusqu_a_la_fin([&] { return b.r->_terminer(moteur::Horloges::monotone_ms()); });
    EXPECT_EQ(b.arbre.code_sortie(), 1);
    EXPECT_TRUE(j.contient("[kervo] [ECHEC] Essai sans aucune vérification (aucun scénario n'a noté de contrôle)"));
    EXPECT_TRUE(j.contient("[kervo] RÉSULTAT : ECHEC"));
    EXPECT_TRUE(j.contient("[kervo] aucune vérification notée"));
  }
  Banc b;
  b.r->dossier = chemin("absent/encore");  // dossier qui n'existe pas : rapport impossible
  b.r->_note("essai réussi", true);
  moteur::CaptureJournal j;
  b.jusqu_a_la_fin([&] { return b.r->_terminer(moteur::Horloges::monotone_ms()); });
  EXPECT_TRUE(b.arbre.quitte());
  EXPECT_EQ(b.arbre.code_sortie(), 1);
  EXPECT_TRUE(j.contient("[kervo] RÉSULTAT : OK"));
  EXPECT_TRUE(j.contient("[kervo] rapport impossible à écrire : " + chemin("absent/encore/rapport.txt") +
                         " ; l'essai est compté en échec"));
  EXPECT_TRUE(j.contient("[kervo] AUTOTEST ECHEC\n"));
  EXPECT_FALSE(std::filesystem::exists(chemin("absent/encore/rapport.txt")));
}

// Une porte de captures factice : écrit un petit fichier au prochain dessin, ou échoue.
struct PorteFactice : jeu::PorteCaptures {
  bool reussir = true;
  std::vector<std::string> chemins;
  moteur::Futur<bool> png_suivante(const std::string& chemin) override {
    chemins.push_back(chemin);
    moteur::Futur<bool> f;
    if (reussir) std::ofstream(chemin) << "png";
    f.definir(reussir && std::filesystem::exists(chemin));
    return f;
  }
  glm::ivec2 taille_fenetre() const override { return {1920, 1080}; }
};

TEST_F(RobotRapport, CapturesNumeroteesMemeApresUnEchecEtRienSansAffichage) {
  Banc b;
  b.r->dossier = _dossier;
  auto& porte = static_cast<PorteFactice&>(b.arbre.ajouter_extension<jeu::PorteCaptures>(std::make_unique<PorteFactice>()));
  moteur::CaptureJournal j;
  b.r->affichage = false;
  b.jusqu_a_la_fin([&] { return b.r->capture("rien"); });
  EXPECT_EQ(b.r->_n_capture, 0);
  EXPECT_TRUE(porte.chemins.empty());

  b.r->affichage = true;
  b.jusqu_a_la_fin([&] { return b.r->capture("vue"); });
  porte.reussir = false;
  b.jusqu_a_la_fin([&] { return b.r->capture("ratee"); });
  porte.reussir = true;
  b.jusqu_a_la_fin([&] { return b.r->capture("suite"); });
  b.jusqu_a_la_fin([&] { return b.r->capture("../dehors"); });
  EXPECT_EQ(porte.chemins, (std::vector<std::string>{chemin("01_vue.png"), chemin("02_ratee.png"), chemin("03_suite.png")}));
  EXPECT_TRUE(j.contient("[kervo] capture " + chemin("01_vue.png") + "\n"));
  EXPECT_TRUE(j.contient("[kervo] capture impossible à écrire : " + chemin("02_ratee.png")));
  EXPECT_TRUE(j.contient("[kervo] nom de capture refusé : ../dehors"));
  EXPECT_FALSE(std::filesystem::exists(_dossier + "/../dehors.png"));
  // La fenêtre de la porte va au rapport.
  EXPECT_EQ(b.r->lignes_rapport(0)[1], "Image calculée : (1280, 720) (fenêtre (1920, 1080))");
}

}  // namespace
