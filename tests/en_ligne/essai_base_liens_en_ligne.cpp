// Les liens en ligne de l'écran de la base arrière contre le vrai serveur d'essai (fixture ctest) : hors
// ligne ni « Campagne » ni « Commandement » ; en ligne, l'état du serveur (qui offre les deux couches) les
// montre, la barre du bas les tient et reste centrée, et un toucher mène au bon écran ; le retour après
// une absence dans une campagne n'est dit que lorsque le serveur le signale.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::BaseArriere;
using jeu::Campagne;
using jeu::Commandement;
using jeu::ReponseServeur;
using jeu::Reseau;
using jeu::Theatre;
using namespace essais_en_ligne;

namespace {

constexpr const char* LIGNE_ABSENCE = "Campagne : il s'est passé des choses pendant votre absence (bouton « Campagne »)";

// Les écrans de la campagne et du commandement ne sont ici que des places d'arrivée.
struct Arrivee : moteur::Noeud {
  Arrivee() : moteur::Noeud("Arrivee") {}
};

struct BaseLiensEnLigne : ::testing::Test {
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Campagne* c = nullptr;
  Theatre* t = nullptr;
  Commandement* cmd = nullptr;

  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    for (const char* f : {Reseau::CONFIG, Campagne::FICHIER})
      moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(f));
    c = arbre.racine().creer<Campagne>();
    r = arbre.racine().creer<Reseau>();
    t = arbre.racine().creer<Theatre>();
    cmd = arbre.racine().creer<Commandement>();
    arbre.image(0.016);
    r->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    BaseArriere::enregistrer(arbre);
    arbre.enregistrer_ecran("campagne", [] { return std::make_unique<Arrivee>(); });
    arbre.enregistrer_ecran("commandement", [] { return std::make_unique<Arrivee>(); });
  }
  template <class F>
  bool jusqu_a(F fin) {
    for (int i = 0; i < 20000; ++i) {
      if (fin()) return true;
      arbre.image(0.016);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  }
  template <class T>
  T attendre(moteur::Tache<T> tache) {
    auto s = std::make_shared<std::optional<T>>();
    r->lancer(recevoir(std::move(tache), s));
    EXPECT_TRUE(jusqu_a([&] { return s->has_value(); }));
    return s->value_or(T{});
  }
  // Une session d'invité neuve (un nouveau secret d'appareil à chaque essai) et sa base prête.
  void en_ligne() {
    ASSERT_TRUE(attendre(r->invite()).ok);
    r->mode = "en_ligne";
    c->pret = true;
    c->nouvelle_base("arvel");
  }
  BaseArriere* ouvrir_base() {
    arbre.changer_ecran("base_arriere");
    for (int i = 0; i < 3; ++i) arbre.image(0.016);
    return dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  }
  static bool visible(const moteur::Lien<moteur::Bouton>& b) { return b && b->visible(); }
  // Un toucher injecté au centre du bouton, puis une image pour qu'il soit acheminé.
  void toucher(moteur::Controle* b) {
    ASSERT_NE(b, nullptr);
    const moteur::Rect2D rc = b->rect_global();
    const glm::vec2 p = rc.position + rc.taille * 0.5f;
    arbre.injecter(moteur::Evenement::mouvement(p, {0, 0}, 0));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
  }
  static bool ligne_absence(const BaseArriere& b) {
    for (const auto& [texte, couleur] : b.messages())
      if (texte == LIGNE_ABSENCE) return true;
    return false;
  }
};

}  // namespace

TEST_F(BaseLiensEnLigne, HorsLigneNiCampagneNiCommandement) {
  r->mode = "hors_ligne";
  c->pret = true;
  c->nouvelle_base("arvel");
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 30; ++i) arbre.image(0.016);
  ASSERT_TRUE(b->btn_campagne() && b->btn_commandement());
  EXPECT_FALSE(b->btn_campagne()->visible());
  EXPECT_FALSE(b->btn_commandement()->visible());
  EXPECT_FALSE(t->disponible);
  EXPECT_FALSE(cmd->disponible);
  EXPECT_FALSE(ligne_absence(*b));
}

// Le serveur d'essai offre les deux couches : les deux boutons paraissent, la barre du bas les tient sans
// chevauchement et reste centrée dans l'écran ; sans absence déclarée, rien n'est dit du retour ; chaque
// bouton mène à son écran, le commandement avec retour à la base.
TEST_F(BaseLiensEnLigne, LesDeuxCouchesOffertesMontrentLeursBoutonsQuiMenentAuBonEcran) {
  en_ligne();
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  moteur::Lien<BaseArriere> lb = b;
  ASSERT_TRUE(jusqu_a([&] { return visible(lb->btn_campagne()) && visible(lb->btn_commandement()); }));
  ASSERT_TRUE(jusqu_a([&] { return !t->liste.empty(); }));
  for (int i = 0; i < 5; ++i) arbre.image(0.016);
  EXPECT_TRUE(t->disponible);
  EXPECT_TRUE(cmd->disponible);
  EXPECT_FALSE(ligne_absence(*b)) << "aucune absence déclarée";

  // La barre recentrée tient tous ses boutons, côte à côte, dans l'écran (unités de l'interface).
  const glm::vec2 pos = b->barre_bas()->position(), taille = b->barre_bas()->taille();
  const glm::vec2 hud = b->racine_hud()->taille();
  EXPECT_LE(std::abs(pos.x - std::floor((hud.x - taille.x) / 2)), 1.0f);
  EXPECT_GE(pos.x, 0.0f);
  EXPECT_LE(pos.x + taille.x, hud.x);
  float fin_precedente = -1.0f;
  for (const auto& n : b->barre_bas()->enfants()) {
    auto* bouton = dynamic_cast<moteur::Bouton*>(n.get());
    if (!bouton || !bouton->visible()) continue;
    const glm::vec2 p = bouton->position(), t = bouton->taille();
    EXPECT_GE(p.x, fin_precedente) << bouton->texte();
    EXPECT_LE(p.x + t.x, taille.x + 0.5f) << bouton->texte();
    fin_precedente = p.x + t.x;
  }

  toucher(b->btn_campagne().get());
  for (int i = 0; i < 2; ++i) arbre.image(0.016);
  EXPECT_EQ(arbre.nom_ecran_courant(), "campagne");

  cmd->retour = "nulle_part";
  b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  lb = b;
  ASSERT_TRUE(jusqu_a([&] { return lb && visible(lb->btn_commandement()); }));
  toucher(b->btn_commandement().get());
  for (int i = 0; i < 2; ++i) arbre.image(0.016);
  EXPECT_EQ(arbre.nom_ecran_courant(), "commandement");
  EXPECT_EQ(cmd->retour, "base_arriere");
}

// Inscrit dans la campagne et absent : la liste du serveur marque le retour, la ligne est dite une fois.
// L'écran quitté avant les réponses ne montre rien et ne casse rien.
TEST_F(BaseLiensEnLigne, RetourApresAbsenceDitUneFoisEtEcranQuitteAvantLesReponses) {
  en_ligne();
  ASSERT_TRUE(attendre(t->charger_liste()).ok);
  ASSERT_FALSE(t->id.empty());
  const ReponseServeur j = attendre(t->rejoindre("N"));
  ASSERT_TRUE(j.ok) << j.message;
  const ReponseServeur a = attendre(t->absent("tenir", 40));
  ASSERT_TRUE(a.ok) << a.message;

  // Dans l'exécution qui l'a déclarée, l'absence est en cours : la base le dit, sans parler d'un retour.
  t->liste.clear();
  {
    BaseArriere* b = ouvrir_base();
    ASSERT_NE(b, nullptr);
    moteur::Lien<BaseArriere> lb = b;
    ASSERT_TRUE(jusqu_a([&] {
      return lb && !lb->messages().empty() && lb->messages().back().first.rfind("Campagne : votre absence est en cours", 0) == 0;
    }));
    EXPECT_FALSE(ligne_absence(*lb));
  }
  // Un vrai retour : une autre exécution, qui n'a rien déclaré.
  t->absence_ici.clear();
  t->liste.clear();
  arbre.changer_ecran("campagne");
  arbre.image(0.016);
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  moteur::Lien<BaseArriere> lb = b;
  ASSERT_TRUE(jusqu_a([&] { return lb && ligne_absence(*lb); }));
  int fois = 0;
  for (const auto& m : b->messages()) fois += m.first == LIGNE_ABSENCE;
  EXPECT_EQ(fois, 1);

  // Quitté tout de suite : les réponses arrivent sur un écran parti.
  t->disponible = cmd->disponible = false;
  arbre.changer_ecran("base_arriere");
  arbre.image(0.016);
  arbre.changer_ecran("campagne");
  ASSERT_TRUE(jusqu_a([&] { return t->disponible && cmd->disponible; }));
  for (int i = 0; i < 10; ++i) arbre.image(0.016);
  EXPECT_EQ(arbre.nom_ecran_courant(), "campagne");
}

// Un invité rattaché pendant une coupure : le bouton de liaison garde son texte (« Liaison coupée »), le
// panneau du compte se refait quand même, sans les champs du rattachement.
TEST_F(BaseLiensEnLigne, RattachementPendantUneCoupureRefaitLePanneauDuCompte) {
  en_ligne();
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  moteur::Lien<BaseArriere> lb = b;
  r->file.liaison = "coupee";
  // La coupure tient pendant l'essai : pas de nouvel essai de la liaison, qui la rétablirait avant la réponse.
  r->file.t_essai = 1e9;
  r->file.envoi_auto = false;
  r->liaison_change.emettre();
  b->basculer_compte();
  arbre.image(0.016);
  ASSERT_NE(b->trouver_descendant("ChampRattacherId"), nullptr);
  const std::string nom = nom_neuf("rc");
  b->rattacher_compte(nom, "motdepasse1");
  const std::string attendu = "Compte rattaché à l'identifiant " + nom;
  ASSERT_TRUE(jusqu_a([&] {
    if (!lb) return false;
    for (const auto& [texte, couleur] : lb->messages())
      if (texte == attendu) return true;
    return false;
  }));
  arbre.image(0.016);
  EXPECT_EQ(r->texte_liaison(), "Liaison coupée");
  EXPECT_EQ(lb->trouver_descendant("ChampRattacherId"), nullptr) << "le compte n'est plus un invité";
}

// « Envoyer la base maintenant », touché dans le panneau du compte : la ligne de message dit la fin de l'envoi,
// et non plus seulement son début. Liaison bonne, la base part et le serveur la tient ; liaison coupée, rien ne
// part, le joueur sait que la base reste sur l'appareil et qu'un nouvel essai viendra de lui-même.
TEST_F(BaseLiensEnLigne, EnvoyerLaBaseMaintenantDitCommentLEnvoiAFini) {
  en_ligne();
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  moteur::Lien<BaseArriere> lb = b;
  struct Cas {
    const char* liaison;
    const char* attendu;
  };
  for (const Cas& k : {Cas{"ok", "Base envoyée au serveur"},
                       Cas{"coupee", "Base non envoyée (serveur injoignable : elle reste sur l'appareil, nouvel essai "
                                     "automatique)"}}) {
    SCOPED_TRACE(k.liaison);
    ASSERT_TRUE(lb);
    c->ressources["kervo"] += 7.0;  // la base a changé depuis le dernier envoi
    const std::int64_t numero = r->numero;
    r->file.liaison = k.liaison;
    r->file.envoi_auto = false;  // seul le bouton envoie
    if (!lb->panneau_compte()->visible()) toucher(lb->btn_liaison().get());
    ASSERT_TRUE(lb->panneau_compte()->visible());
    toucher(dynamic_cast<moteur::Controle*>(lb->panneau_compte()->trouver_descendant("BoutonEnvoyerBase")));
    ASSERT_TRUE(jusqu_a([&] { return lb && !lb->messages().empty() && lb->messages().back().first == k.attendu; }))
        << (lb && !lb->messages().empty() ? lb->messages().back().first : "");
    if (std::string(k.liaison) == "ok") {
      EXPECT_GT(r->numero, numero) << "le serveur a pris la base";
      EXPECT_TRUE(r->file.file_vide());
    } else {
      EXPECT_EQ(r->numero, numero);
      EXPECT_FALSE(r->file.file_vide()) << "la base attend son envoi";
    }
  }
}

// Le panneau du compte d'un invité (ses champs de rattachement, le plus long) s'arrête au-dessus de la barre des
// commandes de la base : « Corps expéditionnaire » et les autres restent à portée ; son contenu défile jusqu'à
// son dernier bouton.
TEST_F(BaseLiensEnLigne, PanneauDuCompteDUnInviteAuDessusDeLaBarre) {
  en_ligne();
  BaseArriere* b = ouvrir_base();
  ASSERT_NE(b, nullptr);
  moteur::Lien<BaseArriere> lb = b;
  for (int i = 0; i < 5; ++i) arbre.image(0.016);
  if (lb->panneau_faction() && lb->panneau_faction()->visible() && lb->boutons_faction().count("arvel")) {
    toucher(lb->boutons_faction().at("arvel").get());
    for (int i = 0; i < 3; ++i) arbre.image(0.016);
    lb = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
    ASSERT_TRUE(lb);
  }
  toucher(lb->btn_liaison().get());
  for (int i = 0; i < 3; ++i) arbre.image(0.016);
  const moteur::ConteneurPanneau* p = lb->panneau_compte().get();
  ASSERT_TRUE(p && p->visible());
  ASSERT_NE(p->trouver_descendant("ChampRattacherId"), nullptr) << "le panneau d'un invité";
  const moteur::Rect2D rp = p->rect_global();
  for (moteur::Controle* c : lb->barre_bas()->enfants_controles()) {
    if (!c->visible()) continue;
    const moteur::Rect2D commun = c->rect_global().intersection(rp);
    EXPECT_FALSE(commun.taille.x > 0.0f && commun.taille.y > 0.0f) << c->nom();
  }
  // Le dernier bouton du panneau, amené dans la vue, se touche.
  auto* d = dynamic_cast<moteur::Defilement*>(p->trouver_descendant("DefileCompte"));
  ASSERT_NE(d, nullptr);
  auto* envoi = dynamic_cast<moteur::Controle*>(p->trouver_descendant("BoutonEnvoyerBase"));
  ASSERT_NE(envoi, nullptr);
  d->rendre_visible(envoi);
  for (int i = 0; i < 2; ++i) arbre.image(0.016);
  const moteur::Rect2D re = envoi->rect_global();
  EXPECT_GE(re.position.y, rp.position.y);
  EXPECT_LE(re.position.y + re.taille.y, rp.position.y + rp.taille.y + 0.5f);
}
