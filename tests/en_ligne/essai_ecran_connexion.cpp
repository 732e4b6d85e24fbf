// L'écran de connexion contre le vrai serveur d'essai (fixture ctest) : ses refus et ses textes
// d'erreur, et le passage de la base au compte (copie du serveur, sauvegarde locale en attente,
// choix de l'import, base neuve), jusqu'à l'écran de la base arrière.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/alea_sur.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::Campagne;
using jeu::EcranConnexion;
using jeu::ReponseServeur;
using jeu::Reseau;
using moteur::Json;
namespace fs = std::filesystem;
using namespace essais_en_ligne;

namespace {


// L'écran de la base arrière n'est ici qu'une place d'arrivée : l'essai regarde ce que l'écran de
// connexion a mis en place dans les services.
struct BaseVide : moteur::Noeud {
  BaseVide() : moteur::Noeud("BaseVide") {}
};

struct EcranConnexionEnLigne : ::testing::Test {
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Campagne* c = nullptr;
  std::string adresse;

  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    for (const char* f : {Reseau::CONFIG, Campagne::FICHIER})
      moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(f));
    adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    c = arbre.racine().creer<Campagne>();
    r = arbre.racine().creer<Reseau>();
    images(2);
    r->adresse = adresse;
    r->enregistrer_config();
    EcranConnexion::enregistrer(arbre);
    arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<BaseVide>(); });
  }
  void images(int n) {
    for (int i = 0; i < n; ++i) arbre.image(0.016);
  }
  // Des images jusqu'à ce que `fin` tienne (la borne : le délai du transport, largement).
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
  T attendre(moteur::Tache<T> t) {
    auto sortie = std::make_shared<std::optional<T>>();
    r->lancer(recevoir(std::move(t), sortie));
    EXPECT_TRUE(jusqu_a([&] { return sortie->has_value(); }));
    return sortie->has_value() ? **sortie : T{};
  }
  EcranConnexion* ouvrir() {
    arbre.changer_ecran("connexion");
    images(3);
    return dynamic_cast<EcranConnexion*>(arbre.ecran_courant());
  }
  std::string etat(EcranConnexion* e) { return e && e->lbl_etat ? e->lbl_etat->texte() : "?"; }
  bool a_la_base() { return arbre.nom_ecran_courant() == "base_arriere"; }
  // Un flux de l'écran fini : il n'est plus occupé, ou il a passé la main à la base.
  bool fini(moteur::Lien<EcranConnexion> e) {
    return jusqu_a([&] { return a_la_base() || (e && !e->occupe); });
  }
  void saisir(EcranConnexion* e, const std::string& id, const std::string& mdp) {
    e->champ_id->regler_texte(id);
    e->champ_mdp->regler_texte(mdp);
  }
  // Une base hors ligne sur l'appareil, marquée dans son journal.
  void base_hors_ligne(const std::string& marque) {
    r->mode = "hors_ligne";
    c->demarrer_hors_ligne();
    c->noter(marque);
    ASSERT_TRUE(c->sauvegarder());
    c->pret = false;
    r->mode.clear();
  }
  static bool journal_contient(const Json& base, const std::string& texte) {
    if (!base.is_object() || !base.contains("journal") || !base["journal"].is_array()) return false;
    for (const Json& l : base["journal"])
      if (l.is_string() && l.get<std::string>().find(texte) != std::string::npos) return true;
    return false;
  }
};
}  // namespace

TEST(TexteErreurConnexion, ServeurInjoignableOuMessageEnPhrase) {
  struct Cas {
    bool reseau;
    std::string message, attendu;
  } cas[] = {
      {true, "le serveur ne répond pas",
       "Serveur injoignable (https://127.0.0.1:9) : le serveur ne répond pas. Vérifiez la connexion ou l'adresse "
       "(Réglages), ou jouez hors ligne."},
      // Le mot du transport n'est pas redit après « Serveur injoignable ».
      {true, "serveur injoignable",
       "Serveur injoignable (https://127.0.0.1:9). Vérifiez la connexion ou l'adresse (Réglages), ou jouez hors "
       "ligne."},
      // Un certificat refusé : ni la connexion ni l'adresse, le fichier que le jeu épingle et la paire à refaire.
      {true, "certificat du serveur refusé (liaison non sûre)",
       "Le certificat du serveur (https://127.0.0.1:9) ne correspond pas à celui du jeu, reseau/serveur_essai.crt. "
       "Refaites la paire depuis le dossier du jeu (serveur_essai --generer-certificat reseau), puis relancez le "
       "serveur et le jeu."},
      {false, "identifiant ou mot de passe incorrect", "Identifiant ou mot de passe incorrect."},
      {false, "écriture refusée", "Écriture refusée."},
      {false, "", "Erreur du serveur."},
  };
  for (const Cas& k : cas) {
    ReponseServeur rep;
    rep.reseau = k.reseau;
    rep.message = k.message;
    EXPECT_EQ(EcranConnexion::texte_erreur(rep, "https://127.0.0.1:9"), k.attendu);
  }
}

TEST_F(EcranConnexionEnLigne, RefusEtErreursAffichesSansQuitterLEcran) {
  EcranConnexion* e = ouvrir();
  ASSERT_NE(e, nullptr);
  moteur::Lien<EcranConnexion> le = e;
  EXPECT_EQ(etat(e), "");
  EXPECT_TRUE(e->champ_mdp->secret());
  EXPECT_FALSE(e->boite_choix->visible());
  EXPECT_FALSE(e->boite_reglages->visible());

  // Sans mot de passe : rien n'est envoyé.
  saisir(e, "quelquun", "");
  e->se_connecter();
  EXPECT_FALSE(e->occupe);
  EXPECT_EQ(etat(e), "Entrez un identifiant et un mot de passe.");
  EXPECT_TRUE(r->jeton.empty());

  // Mauvais mot de passe d'un compte qui existe : le refus du serveur, en phrase.
  const std::string id = nom_neuf("ec");
  ASSERT_TRUE(attendre(r->creer_compte(id, "motdepasse1")).ok);
  r->quitter_session();
  saisir(e, id, "pas le bon");
  e->se_connecter();
  EXPECT_TRUE(e->occupe);
  ASSERT_TRUE(fini(le));
  EXPECT_FALSE(a_la_base());
  EXPECT_NE(etat(e).find("incorrect"), std::string::npos) << etat(e);
  EXPECT_EQ(etat(e).back(), '.');

  // Une adresse en clair : refusée, l'ancienne reste.
  e->basculer_reglages();
  EXPECT_TRUE(e->boite_reglages->visible());
  EXPECT_EQ(e->champ_adresse->texte(), adresse);
  e->champ_adresse->regler_texte("http://127.0.0.1:8080");
  e->enregistrer_adresse();
  EXPECT_EQ(etat(e), "L'adresse doit commencer par https:// (liaison chiffrée)");
  EXPECT_EQ(r->adresse, adresse);

  // La liaison essayée : le protocole du serveur.
  e->tester_liaison();
  ASSERT_TRUE(fini(le));
  EXPECT_EQ(etat(e), "Serveur joint (protocole 1).");

  // Un serveur qui n'écoute pas : injoignable, avec l'adresse.
  e->champ_adresse->regler_texte("https://127.0.0.1:9");
  e->enregistrer_adresse();
  EXPECT_EQ(etat(e), "Adresse enregistrée.");
  EXPECT_EQ(e->lbl_pied->texte(), "Serveur : https://127.0.0.1:9");
  saisir(e, id, "motdepasse1");
  e->se_connecter();
  ASSERT_TRUE(fini(le));
  EXPECT_EQ(etat(e).rfind("Serveur injoignable (https://127.0.0.1:9). Vérifiez", 0), 0u) << etat(e);
  EXPECT_FALSE(a_la_base());
  EXPECT_EQ(r->mode, "");
}

TEST_F(EcranConnexionEnLigne, SessionGardeeRepondue401DitSessionExpireeEtGardeLIdentifiant) {
  const std::string id = nom_neuf("sx");
  ASSERT_TRUE(attendre(r->creer_compte(id, "motdepasse1")).ok);
  const std::string jeton = r->jeton;
  attendre(r->requete("POST", "/v1/compte/deconnexion", Json::object()));  // fini côté serveur seul
  r->jeton = jeton;
  EcranConnexion* e = ouvrir();
  ASSERT_NE(e, nullptr);
  moteur::Lien<EcranConnexion> le = e;
  ASSERT_TRUE(jusqu_a([&] { return le && !le->occupe && etat(le.get()) != "" && etat(le.get()).find("Reprise") != 0; }));
  EXPECT_EQ(etat(e), "Session expirée : reconnectez-vous.");
  EXPECT_EQ(e->champ_id->texte(), id);
  EXPECT_FALSE(a_la_base());
}

TEST_F(EcranConnexionEnLigne, CompteNeufSansBaseLocaleOuvreUneBaseNeuveEnLigne) {
  EcranConnexion* e = ouvrir();
  moteur::Lien<EcranConnexion> le = e;
  const std::string id = nom_neuf("nb");
  // Identifiant entouré de blancs : envoyé sans eux ; le mot de passe, tel que tapé.
  saisir(e, "  " + id + " ", "mot de passe ");
  e->creer();
  ASSERT_TRUE(fini(le));
  images(2);
  ASSERT_TRUE(a_la_base()) << etat(le.get());
  EXPECT_EQ(r->nom_compte(), id);
  EXPECT_EQ(r->mode, "en_ligne");
  EXPECT_FALSE(arbre.quitter_sur_fermeture());
  EXPECT_EQ(c->fichier, "compte_" + r->cle_compte() + ".json");
  EXPECT_TRUE(c->pret);
  EXPECT_TRUE(c->faction_a_choisir);
  EXPECT_FALSE(c->a_sauvegarde_locale());
  r->quitter_session();
  EXPECT_TRUE(arbre.quitter_sur_fermeture());
  EXPECT_TRUE(attendre(r->connexion(id, "mot de passe ")).ok);
}

TEST_F(EcranConnexionEnLigne, BaseHorsLigneProposeeALImportSansJamaisLaReecrire) {
  base_hors_ligne("marque de l'essai : base de l'appareil");
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(Campagne::fichier_local());
  const std::string avant = moteur::Fichiers::lire(chemin).value_or("");
  for (bool importer : {true, false}) {
    SCOPED_TRACE(importer ? "import" : "nouvelle base");
    r->quitter_session();
    c->pret = false;
    EcranConnexion* e = ouvrir();
    moteur::Lien<EcranConnexion> le = e;
    const std::string id = nom_neuf("im");
    saisir(e, id, "motdepasse1");
    e->creer();
    ASSERT_TRUE(fini(le));
    ASSERT_FALSE(a_la_base());
    EXPECT_TRUE(e->boite_choix->visible());
    EXPECT_FALSE(e->boite_principale->visible());
    EXPECT_EQ(etat(e), "Compte " + id + " ouvert.");
    EXPECT_EQ(r->mode, "");
    if (importer) {
      e->importer();
      ASSERT_TRUE(fini(le));
    } else {
      e->nouvelle();
    }
    images(2);
    ASSERT_TRUE(a_la_base());
    EXPECT_EQ(r->mode, "en_ligne");
    EXPECT_EQ(c->fichier, "compte_" + r->cle_compte() + ".json");
    const ReponseServeur b = attendre(r->charger_base());
    ASSERT_TRUE(b.ok) << b.message;
    if (importer) {
      EXPECT_TRUE(journal_contient(b.d["base"], "marque de l'essai")) << "la base de l'appareil est sur le serveur";
      EXPECT_TRUE(journal_contient(c->donnees(), "Base locale envoyée au compte " + id));
    } else {
      EXPECT_TRUE(c->faction_a_choisir);
      EXPECT_FALSE(journal_contient(c->donnees(), "marque de l'essai"));
    }
    EXPECT_EQ(moteur::Fichiers::lire(chemin).value_or(""), avant) << "la sauvegarde hors ligne reste telle quelle";
  }
  // « Hors ligne » après une session : la base de l'appareil revient, pas celle du compte.
  r->quitter_session();
  c->pret = true;  // la base du compte est encore chargée
  EcranConnexion* e = ouvrir();
  e->hors_ligne();
  images(2);
  EXPECT_TRUE(a_la_base());
  EXPECT_EQ(c->fichier, Campagne::fichier_local());
  EXPECT_TRUE(journal_contient(c->donnees(), "marque de l'essai"));
}

TEST_F(EcranConnexionEnLigne, SauvegardeLocaleNonEnvoyeePartDAbordEtFaitFoi) {
  // Un compte dont le serveur tient une base ; sur l'appareil, une sauvegarde plus récente jamais reçue.
  const std::string id = nom_neuf("sl");
  ASSERT_TRUE(attendre(r->creer_compte(id, "motdepasse1")).ok);
  r->mode = "en_ligne";
  c->demarrer_en_ligne(nullptr, 0.0, r->cle_compte());
  c->choisir_faction("arvel");
  ASSERT_TRUE(attendre(r->envoyer_base(c->donnees())).ok);
  c->noter("marque de l'essai : jamais envoyée");
  ASSERT_TRUE(c->sauvegarder());  // mise en file, fiche du compte « non envoyée »
  ASSERT_TRUE(r->base_non_envoyee().is_object());
  r->quitter_session();
  c->pret = false;

  EcranConnexion* e = ouvrir();
  moteur::Lien<EcranConnexion> le = e;
  saisir(e, id, "motdepasse1");
  e->se_connecter();
  ASSERT_TRUE(fini(le));
  images(2);
  ASSERT_TRUE(a_la_base()) << etat(le.get());
  EXPECT_TRUE(journal_contient(c->donnees(), "jamais envoyée"));
  const ReponseServeur b = attendre(r->charger_base());
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(journal_contient(b.d["base"], "jamais envoyée")) << "envoyée avant de reprendre la base";
  EXPECT_TRUE(r->base_non_envoyee().is_null());
}

// Le serveur prend des bases plus minces que celles que le jeu sait lire (une autre version du jeu, une
// copie sans grille…) : la connexion ne les remplace jamais par une base neuve.
TEST_F(EcranConnexionEnLigne, BaseDuServeurIllisibleNEstPasRemplaceeALaConnexion) {
  struct Cas {
    const char* nom;
    Json base;
  };
  const Json mince = {{"version", 3},
                      {"faction", "arvel"},
                      {"ressources", {{"kervo", 1234}}},
                      {"batiments", {{"entrepot", 1}}},
                      {"journal", Json::array({"marque de l'essai : base du serveur"})}};
  Json autre_genre = mince;
  autre_genre["technologies"] = "toutes";
  for (const Cas& k : {Cas{"base mince", mince}, Cas{"technologies d'un autre genre", autre_genre}}) {
    SCOPED_TRACE(k.nom);
    const std::string id = nom_neuf("bi");
    ASSERT_TRUE(attendre(r->creer_compte(id, "motdepasse1")).ok);
    const ReponseServeur envoi = attendre(r->envoyer_base(k.base));
    ASSERT_TRUE(envoi.ok) << envoi.message;
    const std::int64_t numero = r->numero;
    r->quitter_session();
    c->pret = false;
    EcranConnexion* e = ouvrir();
    moteur::Lien<EcranConnexion> le = e;
    saisir(e, id, "motdepasse1");
    e->se_connecter();
    ASSERT_TRUE(fini(le));
    // Le temps d'un premier envoi et plus : rien ne part.
    for (int i = 0; i < 300; ++i) arbre.image(0.016);
    EXPECT_FALSE(a_la_base());
    EXPECT_NE(r->mode, "en_ligne");
    EXPECT_EQ(etat(e).rfind("La base du serveur n'a pas pu être lue (", 0), 0u) << etat(e);
    const ReponseServeur b = attendre(r->charger_base());
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(r->numero, numero) << "aucun envoi par-dessus";
    EXPECT_EQ(b.d["base"]["ressources"], k.base["ressources"]);
    EXPECT_TRUE(journal_contient(b.d["base"], "marque de l'essai : base du serveur"));
    // La copie du serveur est aussi gardée sur l'appareil, et le joueur sait où.
    const std::string copie = "compte_" + r->cle_compte() + ".serveur.json";
    EXPECT_NE(etat(e).find(copie), std::string::npos) << etat(e);
    const auto lue = moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur(copie));
    ASSERT_TRUE(lue.has_value());
    EXPECT_EQ(moteur::json_lire(*lue), b.d["base"]);
    r->quitter_session();
  }
}

TEST_F(EcranConnexionEnLigne, TitreLeLogoQuandSonImageSeLitSinonLeNomEnCapitales) {
  // Le dossier des données du programme : le certificat du serveur d'essai, et une image du logo qui
  // est la vraie, un fichier qui n'est pas un PNG, ou rien.
  const fs::path donnees = fs::path(moteur::Fichiers::chemin_utilisateur("donnees_logo"));
  const fs::path vrai_logo = fs::path(KERVO_DONNEES) / "images" / "logo.png";
  ASSERT_TRUE(fs::exists(vrai_logo));
  struct Cas {
    const char* nom;
    int logo;  // 0 : pas de fichier, 1 : le vrai logo, 2 : un fichier illisible
  };
  for (const Cas& k : {Cas{"logo lisible", 1}, Cas{"pas d'image", 0}, Cas{"image illisible", 2}}) {
    SCOPED_TRACE(k.nom);
    fs::remove_all(donnees);
    fs::create_directories(donnees / "images");
    fs::create_directory_symlink(fs::path(KERVO_SERVEUR_DOSSIER) / "reseau", donnees / "reseau");
    if (k.logo == 1) fs::copy_file(vrai_logo, donnees / "images" / "logo.png");
    if (k.logo == 2) std::ofstream(donnees / "images" / "logo.png") << "pas une image";
    moteur::Fichiers::regler_dossier_programme(donnees.string());
    arbre.changer_ecran("base_arriere");
    images(2);
    EcranConnexion* e = ouvrir();
    ASSERT_NE(e, nullptr);
    moteur::Controle* t = e->titre.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nom(), "TitreJeu");
    const moteur::Controle* p = e->panneau.get();
    ASSERT_NE(p, nullptr);
    const moteur::Rect2D rt = t->rect_global(), rp = p->rect_global();
    EXPECT_LE(rt.position.y + rt.taille.y, rp.position.y) << "le titre au-dessus du panneau";
    if (k.logo == 1) {
      auto* img = dynamic_cast<moteur::RectTexture*>(t);
      ASSERT_NE(img, nullptr);
      ASSERT_TRUE(img->image());
      EXPECT_EQ(img->info_bulle(), "Ostrevalden");
      EXPECT_EQ(img->meta_ou<std::string>("nom", ""), "OSTREVALDEN");
      EXPECT_GE(rt.taille.y, 60.0f);
      // Les proportions de l'image gardées : le rectangle dessiné a celles du fichier.
      moteur::Rect2D zone, uv;
      img->zone_dessin(zone, uv);
      const float attendu = static_cast<float>(img->image()->largeur()) / static_cast<float>(img->image()->hauteur());
      EXPECT_NEAR(zone.taille.x / zone.taille.y, attendu, 0.02f);
    } else {
      auto* l = dynamic_cast<moteur::Etiquette*>(t);
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->texte(), "OSTREVALDEN");
    }
  }
  moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
}

// Les réglages du serveur ouverts d'un toucher après une erreur tiennent dans la fenêtre, le pied dessous, à
// chaque taille et quelle que soit la longueur de la ligne d'état ; un message qui paraît ne déplace pas les
// boutons de connexion.
TEST_F(EcranConnexionEnLigne, ReglagesDansLaFenetreEtBoutonsImmobilesSousLesMessages) {
  const auto toucher = [&](const moteur::Controle* c) {
    ASSERT_NE(c, nullptr);
    const glm::vec2 p = c->rect_global().centre();
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    images(3);
  };
  const auto bas = [](const moteur::Controle* c) { return c->rect_global().position.y + c->rect_global().taille.y; };
  struct Taille {
    int l, h;
  };
  for (const Taille t : {Taille{1280, 720}, Taille{1920, 1080}, Taille{1366, 768}, Taille{1280, 1024}}) {
    SCOPED_TRACE(moteur::formater("%dx%d", t.l, t.h));
    moteur::Camera3D::regler_taille_vue({t.l, t.h});
    moteur::GestionnaireUi::de(arbre).regler_taille_vue({static_cast<float>(t.l), static_cast<float>(t.h)});
    r->adresse = "https://127.0.0.1:9";  // personne n'écoute : l'erreur de trois lignes
    EcranConnexion* e = ouvrir();
    ASSERT_NE(e, nullptr);
    moteur::Lien<EcranConnexion> le = e;
    const auto controle = [&](const char* nom) { return dynamic_cast<moteur::Controle*>(le->trouver_descendant(nom)); };
    const glm::vec2 connexion = controle("BoutonConnexion")->rect_global().position;
    const glm::vec2 hors_ligne = controle("BoutonHorsLigne")->rect_global().position;
    // Une ligne, puis trois : les boutons restent où le doigt les cherche.
    toucher(controle("BoutonConnexion"));
    ASSERT_EQ(etat(e), "Entrez un identifiant et un mot de passe.");
    EXPECT_EQ(controle("BoutonConnexion")->rect_global().position, connexion);
    saisir(e, "quelquun", "motdepasse1");
    toucher(controle("BoutonConnexion"));
    ASSERT_TRUE(fini(le));
    images(2);
    ASSERT_EQ(etat(e).rfind("Serveur injoignable", 0), 0u) << etat(e);
    EXPECT_EQ(controle("BoutonConnexion")->rect_global().position, connexion);
    EXPECT_EQ(controle("BoutonHorsLigne")->rect_global().position, hors_ligne);
    // Le plus long des messages d'échec, celui d'un certificat refusé.
    ReponseServeur tls;
    tls.reseau = true;
    tls.message = Reseau::texte_resultat(moteur::ResultatTransport::tls_refuse);
    le->etat(EcranConnexion::texte_erreur(tls, r->adresse), jeu::ThemeJeu::ROUGE);
    images(2);
    EXPECT_GE(le->lbl_etat->taille().y, 3.0f * 16.0f) << "au moins trois lignes";
    EXPECT_EQ(controle("BoutonConnexion")->rect_global().position, connexion);
    EXPECT_EQ(controle("BoutonHorsLigne")->rect_global().position, hors_ligne);
    // Les réglages : le champ et les deux boutons dans la fenêtre, au-dessus du pied, et le message gardé.
    toucher(controle("BoutonReglages"));
    ASSERT_TRUE(le->boite_reglages->visible());
    const float pied = le->lbl_pied->rect_global().position.y;
    EXPECT_LE(bas(le->lbl_pied.get()), static_cast<float>(t.h));
    EXPECT_LE(bas(le->panneau.get()), pied);
    for (const char* n : {"ChampAdresse", "BoutonAdresse", "BoutonTester", "BoutonReglages", "LblEtat"}) {
      const moteur::Controle* c = controle(n);
      ASSERT_NE(c, nullptr) << n;
      EXPECT_TRUE(c->visible_dans_arbre()) << n;
      // Chaque bouton se touche au doigt, « Réglages du serveur » compris.
      if (dynamic_cast<const moteur::Bouton*>(c)) {
        EXPECT_GE(c->rect_global().taille.y, static_cast<float>(EcranConnexion::TACTILE)) << n;
      }
      EXPECT_LE(bas(c), pied) << n;
      EXPECT_GE(c->rect_global().position.y, le->titre->rect_global().position.y + le->titre->rect_global().taille.y)
          << n;
    }
    // Refermés, la connexion revient telle qu'elle était.
    toucher(controle("BoutonReglages"));
    EXPECT_FALSE(le->boite_reglages->visible());
    EXPECT_TRUE(controle("BoutonConnexion")->visible_dans_arbre());
    EXPECT_EQ(controle("BoutonConnexion")->rect_global().position, connexion);
    r->adresse = adresse;
  }
  moteur::Camera3D::regler_taille_vue({1280, 720});
  moteur::GestionnaireUi::de(arbre).regler_taille_vue({1280.0f, 720.0f});
}
