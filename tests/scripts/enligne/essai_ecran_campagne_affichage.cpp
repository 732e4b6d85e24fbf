// Images du cadre de l'écran de la carte de campagne (pilote SDL « offscreen ») : hors ligne avec son avis,
// puis une vue où le joueur est inscrit et sa bataille jouable, le panneau de la compagnie ouvert ; à 1280×720
// et à une image forcée de 1920×1080. PNG dans « captures_ecran_campagne ».
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/scripts/enligne/reponses_essai.h"

namespace {

using jeu::EcranCampagne;
using moteur::Json;

// Les données d'alliance prises par le service comme une relecture du serveur, par le lecteur de la fiche.
void prendre_alliance(jeu::Theatre& t, Json corps) {
  const jeu::ReponseServeur pris = t._prendre_alliance(essais_enligne::bonne(std::move(corps)), true);
  ASSERT_TRUE(pris.ok) << pris.message;
}

class EcranCampagneImages : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
    const glm::ivec2 t = GetParam();
    std::vector<std::string> args{"ostrevalden"};
    if (t.y != 720) args = {"ostrevalden", "--rendu", std::to_string(t.x) + "x" + std::to_string(t.y)};
    moteur::Arguments::definir(args);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(jeu::Reseau::CONFIG));
    moteur::OptionsFenetre o;
    o.taille = t;
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    arbre.regler_affichage(&fenetre);
    jeu::installer_services(arbre);
    EcranCampagne::enregistrer(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
    dossier = std::filesystem::current_path() / "captures_ecran_campagne";
    std::filesystem::create_directories(dossier);
  }
  void TearDown() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    arbre.regler_affichage(nullptr);
  }
  // L'écran de la carte ouvert hors ligne, deux images plus tard (nul s'il n'est pas venu).
  EcranCampagne* ouvrir_hors_ligne() {
    arbre.service<jeu::Reseau>()->mode = "hors_ligne";
    arbre.changer_ecran("campagne");
    arbre.executer_images(2, 1.0 / 60.0);
    return dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  void photo(const std::string& nom) {
    arbre.executer_images(3, 1.0 / 60.0);
    auto f = fenetre.capturer_image_suivante();
    arbre.image(1.0 / 60.0);
    ASSERT_TRUE(f.pret());
    image = f.valeur();
    EXPECT_EQ(f.valeur()->largeur(), GetParam().x);
    EXPECT_TRUE(moteur::ecrire_png(*f.valeur(), (dossier / (nom + "_" + std::to_string(GetParam().y) + ".png")).string()));
  }
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  std::filesystem::path dossier;
  moteur::ImagePartagee image;  // la dernière photo
};

TEST_P(EcranCampagneImages, HorsLignePuisInscritAvecSaCompagnie) {
  auto* e = ouvrir_hors_ligne();
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->racine->taille().y, 720.0f);
  photo("hors_ligne");
  jeu::ReponseServeur r;
  r.ok = true;
  r.d = Json{{"carte", Json::array({Json{{"id", 0}, {"col", 0}, {"lig", 0}, {"nom", "Col"}}})},
             {"secteurs", Json::array({Json{{"proprio", "N"}}})},
             {"compagnies", Json::array({Json{{"nom", "1re"}, {"secteur", 0}, {"moi", true}}})},
             {"batailles", Json::array({Json{{"secteur", 0}, {"jouable", true}}})},
             {"campagne", {{"nom", "Essai"}, {"cycle", 1}, {"heure", 30}, {"phase_nom", "Percée"}, {"reste_s", 150000},
                           {"points", {{"N", 320}, {"S", 290}}}, {"joueurs", {{"N", 6}, {"S", 5}}}}},
             {"moi", {{"inscrit", true}, {"coalition", "N"}}}};
  ASSERT_TRUE(e->theatre()->_prendre_vue(r));
  e->message("Ordre accepté : la compagnie marche vers Col", jeu::ThemeJeu::VERT);
  e->basculer(e->panneau_compagnie.get());
  photo("inscrit");
}

// Le panneau d'alliance dans ses deux états : sans alliance avec deux invitations et le formulaire, puis
// chef d'une alliance pleine, avec ses messages (avis du serveur compris), un invité en attente et tous les boutons
// de la barre du bas.
TEST_P(EcranCampagneImages, PanneauAllianceSansPuisAvecAlliance) {
  auto* e = ouvrir_hors_ligne();
  ASSERT_NE(e, nullptr);
  jeu::Theatre* t = e->theatre();
  prendre_alliance(*t, Json{{"alliance", nullptr},
                     {"invite", false},
                     {"invitations", Json::array({Json{{"id", "a4"}, {"sigle", "VDN"}, {"nom", "Veilleurs du Nord"},
                                                       {"chef_nom", "Bertrand"}, {"membres", 3}},
                                                  Json{{"id", "a9"}, {"sigle", "LP"}, {"nom", "<b>Loups</b>"},
                                                       {"chef_nom", "Ana"}, {"membres", 1}}})}});
  e->basculer(e->panneau_alliance.get());
  photo("alliance_aucune");
  const std::int64_t t0 = 1767258000;
  Json messages = Json::array();
  messages.push_back(Json{{"t", t0}, {"nom", "Serveur"}, {"texte", "Alliance fondée par Ana"}, {"compte", ""}});
  messages.push_back(Json{{"t", t0 + 60}, {"nom", "Serveur"}, {"texte", "Bertrand rejoint l'alliance"}, {"compte", ""}});
  messages.push_back(Json{{"t", t0 + 400}, {"nom", "Bertrand"},
                          {"texte", "Je prends le flanc est, rendez-vous à Corvel avant la relève de la sixième heure"},
                          {"compte", "2"}});
  messages.push_back(Json{{"t", t0 + 520}, {"nom", "Ana"}, {"texte", "Bien reçu, je tiens Fendrac"}, {"compte", "1"}});
  messages.push_back(Json{{"t", t0 + 900}, {"nom", "[i]Cyrille[/i]"}, {"texte", "<color=red>Renfort</color> en route"},
                          {"compte", "3"}});
  // L'alliance pleine (dix membres) : le plus long contenu du panneau.
  Json membres = Json::array({Json{{"nom", "Ana"}, {"compte", "1"}, {"chef", true}, {"moi", true}},
                              Json{{"nom", "Bertrand"}, {"compte", "2"}, {"chef", false}, {"moi", false}},
                              Json{{"nom", "[i]Cyrille[/i]"}, {"compte", "3"}, {"chef", false}, {"moi", false}},
                              Json{{"nom", "Dorothée-Anne de Montaigu-Valbonne"}, {"compte", "4"}, {"chef", false},
                                   {"moi", false}}});
  for (const char* nom : {"Eliane", "Fabrice", "Gaspard", "Hortense", "Ignace", "Joséphine"})
    membres.push_back(Json{{"nom", nom}, {"compte", "e" + std::to_string(membres.size() + 1)}, {"chef", false}, {"moi", false}});
  // Tous les boutons de la barre du bas, « Jouer la bataille » compris.
  for (auto* b : {e->btn_cie.get(), e->btn_absent.get(), e->btn_jouer.get(), e->btn_autre.get()}) b->montrer();
  prendre_alliance(*t, Json{
      {"alliance",
       {{"sigle", "VDN"},
        {"nom", "Veilleurs du Nord"},
        {"chef_nom", "Ana"},
        {"suis_chef", true},
        {"max", 10},
        {"membres", membres},
        {"invites", Json::array({Json{{"nom", "Eudes"}}})},
        {"messages", messages}}},
      {"invite", false},
      {"invitations", Json::array()}});
  photo("alliance_chef");
  EXPECT_EQ(e->btn_alliance->texte(), "Alliance [VDN]");
  EXPECT_EQ(e->liste_messages->nombre_enfants(), 5u);
  // Le panneau tient dans l'écran et s'arrête au-dessus de la barre du bas : aucun de ses boutons n'est couvert.
  const moteur::Rect2D p = e->panneau_alliance->rect_global();
  EXPECT_LE(p.position.x + p.taille.x, e->racine->rect_global().taille.x);
  for (moteur::Controle* b : e->barre->enfants_controles()) {
    if (!b->visible()) continue;
    const moteur::Rect2D r = b->rect_global();
    const moteur::Rect2D commun = r.intersection(p);
    EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f) << b->nom();
  }
  EXPECT_LE(p.position.y + p.taille.y, e->barre->rect_global().position.y);
  // « ▸ Replier » et « Quitter l'alliance » restent dans le panneau, à l'écran.
  for (const char* nom : {"BoutonReplier", "BoutonEnvoyerMessage"}) {
    auto* c = dynamic_cast<moteur::Controle*>(e->panneau_alliance->trouver_descendant(nom));
    ASSERT_NE(c, nullptr) << nom;
    EXPECT_LE(c->rect_global().position.y + c->rect_global().taille.y, p.position.y + p.taille.y + 0.5f) << nom;
  }
}

// « Quitter l'alliance » d'un membre au plus grand nombre qu'une fiche tient : entier dans le panneau, au-dessus de
// la barre du bas, hors de la liste qui défile (où il était à moitié caché dès trois membres), de hauteur tactile,
// et c'est lui que touche un appui à chacun de ses coins.
TEST_P(EcranCampagneImages, QuitterLAllianceEntierHorsDeLaListeQuiDefile) {
  auto* e = ouvrir_hors_ligne();
  ASSERT_NE(e, nullptr);
  jeu::Theatre* t = e->theatre();
  for (auto* b : {e->btn_cie.get(), e->btn_absent.get(), e->btn_jouer.get(), e->btn_autre.get()}) b->montrer();
  e->basculer(e->panneau_alliance.get());
  for (const std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{10}, jeu::bornes_fiches::MEMBRES_MAX}) {
    SCOPED_TRACE(n);
    Json membres = Json::array();
    for (std::size_t i = 0; i < n; ++i)
      membres.push_back(Json{{"nom", i == 0 ? std::string("Ana") : "Membre " + std::to_string(i + 1)},
                             {"compte", "e" + std::to_string(i + 1)}, {"chef", i == 0}, {"moi", i == 0}});
    prendre_alliance(*t, Json{{"alliance",
                               {{"id", "a1"}, {"sigle", "VDN"}, {"nom", "Veilleurs du Nord"}, {"chef_nom", "Ana"},
                                {"suis_chef", true}, {"max", std::max<std::size_t>(n, 10)}, {"membres", membres},
                                {"invites", Json::array({Json{{"nom", "Eudes"}}})},
                                {"messages", Json::array({Json{{"t", 1767258000}, {"nom", "Ana"}, {"texte", "Salut"},
                                                               {"compte", "e1"}}})}}},
                              {"invitations", Json::array()}});
    if (n == 3) photo("alliance_quitter_3");
    arbre.executer_images(4, 1.0 / 60.0);
    moteur::Bouton* q = e->btn_quitter_alliance.get();
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(q->visible_dans_arbre());
    const moteur::Rect2D r = q->rect_global();
    const moteur::Rect2D p = e->panneau_alliance->rect_global();
    EXPECT_GE(r.position.x, p.position.x);
    EXPECT_GE(r.position.y, p.position.y);
    EXPECT_LE(r.position.x + r.taille.x, p.position.x + p.taille.x);
    EXPECT_LE(r.position.y + r.taille.y, p.position.y + p.taille.y);
    EXPECT_LE(p.position.y + p.taille.y, e->barre->rect_global().position.y);
    EXPECT_GE(r.taille.y, static_cast<float>(EcranCampagne::TACTILE));
    const moteur::Rect2D commun = r.intersection(e->defile_alliance->rect_global());
    EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f) << "sous la liste qui défile";
    for (const moteur::Controle* c = q; c; c = c->parent_controle())
      EXPECT_NE(c, e->defile_alliance.get()) << "dans la liste qui défile";
    for (const glm::vec2 coin : {r.position + glm::vec2(3.0f), r.position + r.taille - glm::vec2(3.0f),
                                 r.position + glm::vec2(r.taille.x - 3.0f, 3.0f),
                                 r.position + glm::vec2(3.0f, r.taille.y - 3.0f)}) {
      const moteur::Controle* touche = moteur::GestionnaireUi::de(arbre).controle_sous(coin);
      bool dans = false;
      for (const moteur::Controle* c = touche; c; c = c->parent_controle()) dans = dans || c == q;
      EXPECT_TRUE(dans) << "appui à (" << coin.x << ", " << coin.y << ") : " << (touche ? touche->nom() : "rien");
    }
  }
}

// Les avis du haut (ici « Hors ligne », puis un retour d'action) s'écartent du panneau de côté ouvert : posés
// par-dessus sur un fond presque opaque, ils éteignaient le bord gauche du panneau et la première lettre du titre
// de l'alliance (« [ » de « [VDN] », « A » d'« Alliance »). Le titre est photographié : sa première lettre est
// aussi vive que le reste.
TEST_P(EcranCampagneImages, AvisJamaisSurUnPanneauDeCote) {
  auto* e = ouvrir_hors_ligne();
  ASSERT_NE(e, nullptr);
  prendre_alliance(*e->theatre(),
                   Json{{"alliance",
                         {{"id", "a1"}, {"sigle", "VDN"}, {"nom", "Veilleurs du Nord"}, {"chef_nom", "Ana"},
                          {"suis_chef", false}, {"max", 10},
                          {"membres", Json::array({Json{{"nom", "Ana"}, {"compte", "e1"}, {"chef", true}, {"moi", true}}})},
                          {"messages", Json::array()}}},
                        {"invitations", Json::array()}});
  for (moteur::ConteneurPanneau* p : {e->panneau_alliance.get(), e->panneau_compagnie.get()}) {
    SCOPED_TRACE(p->nom());
    e->basculer(p);
    ASSERT_TRUE(p->visible());
    e->message("Invitation envoyée à un identifiant assez long pour tenir deux lignes de l'avis", jeu::ThemeJeu::VERT);
    photo(p == e->panneau_alliance.get() ? "avis_alliance" : "avis_compagnie");
    ASSERT_TRUE(image);
    const moteur::Rect2D r = p->rect_global();
    ASSERT_GE(e->colonne_avis->nombre_enfants(), 2u);
    for (moteur::Controle* a : e->colonne_avis->enfants_controles()) {
      const moteur::Rect2D ra = a->rect_global();
      const moteur::Rect2D commun = ra.intersection(r);
      EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f)
          << "avis de " << ra.position.x << " à " << ra.fin().x << ", panneau dès " << r.position.x;
      EXPECT_GE(ra.position.x, 0.0f);
    }
    if (p != e->panneau_alliance.get()) continue;
    // Le titre : la plus vive de ses colonnes de pixels, dans la première lettre et dans tout le titre.
    auto* titre = dynamic_cast<moteur::Etiquette*>(e->boite_alliance->enfant(0));
    ASSERT_NE(titre, nullptr);
    ASSERT_EQ(titre->texte(), "[VDN] Veilleurs du Nord");
    const moteur::Rect2D rt = titre->rect_global();
    const float lettre = moteur::Canevas::largeur_texte(*titre->police_theme(), "[", titre->taille_police_theme()) *
                         titre->echelle_globale().x;
    auto vif = [&](float x0, float x1) {
      int m = 0;
      for (int y = std::max(0, int(rt.position.y)); y < std::min(image->hauteur(), int(rt.fin().y)); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(image->largeur(), int(std::ceil(x1))); ++x)
          m = std::max(m, int(image->pixel(x, y)[2]));  // le bleu du titre
      return m;
    };
    const int tout = vif(rt.position.x, rt.fin().x);
    EXPECT_GT(tout, 200);
    EXPECT_GE(vif(rt.position.x, rt.position.x + lettre), tout * 8 / 10) << "première lettre éteinte";
  }
}

INSTANTIATE_TEST_SUITE_P(Tailles, EcranCampagneImages, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)));

}  // namespace
