// Les règles locales du service réseau : adresse, hôte, textes du compte et de la liaison, réglages
// et secrets à l'écriture, fiche du compte — sans serveur.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "moteur/base/arguments.h"
#include "moteur/donnees/coffre.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/noyau/arbre.h"
#include "scripts/enligne/reseau.h"

using jeu::Reseau;
using moteur::Json;

namespace {
struct ServiceReseau : ::testing::Test {
  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
  }
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  Reseau& demarrer() {
    r = arbre.racine().creer<Reseau>();
    return *r;
  }
};
}  // namespace

TEST_F(ServiceReseau, RegleDeLAdresse) {
  Reseau& s = demarrer();
  struct Cas {
    const char* saisie;
    const char* refus;
    const char* adresse;
  };
  const Cas cas[] = {
      {"  127.0.0.1:9000/ ", "", "https://127.0.0.1:9000"},
      {"https://[::1]:9000", "", "https://[::1]:9000"},
      {"http://127.0.0.1:9000", "l'adresse doit commencer par https:// (liaison chiffrée)", "https://[::1]:9000"},
      {"https://127.0.0.1@autre.example.org", "adresse du serveur invalide", "https://[::1]:9000"},
  };
  for (const auto& c : cas) {
    const std::string refus = s.regler_adresse(c.saisie);
    EXPECT_EQ(refus.rfind(c.refus, 0), 0u) << c.saisie << " : " << refus;
    EXPECT_EQ(refus.empty(), std::string(c.refus).empty()) << c.saisie;
    EXPECT_EQ(s.adresse, c.adresse) << c.saisie;
  }
  // L'adresse acceptée est écrite dans les réglages.
  moteur::Reglages lu;
  ASSERT_TRUE(lu.charger(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG)));
  EXPECT_EQ(lu.texte("serveur", "adresse"), "https://[::1]:9000");
}

TEST_F(ServiceReseau, HoteDUneAdresse) {
  EXPECT_EQ(Reseau::hote("https://[::1]:9000/x"), "::1");
  EXPECT_EQ(Reseau::hote("https://127.0.0.1:8443"), "127.0.0.1");
  EXPECT_EQ(Reseau::hote("http://jeu.example.org/v"), "jeu.example.org");
  EXPECT_EQ(Reseau::hote("localhost"), "localhost");
}

TEST_F(ServiceReseau, AdresseEnClairRefuseeDeToutesSesSources) {
  // Dans le fichier des réglages, puis par --serveur : l'adresse par défaut reste.
  moteur::Reglages f;
  f.regler("serveur", "adresse", "http://127.0.0.1:9");
  ASSERT_TRUE(f.sauver(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG)));
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--serveur", "http://127.0.0.1:9"});
  Reseau& s = demarrer();
  EXPECT_EQ(s.adresse, Reseau::ADRESSE_DEFAUT);
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

TEST_F(ServiceReseau, ServeurEnDernierMotSansValeurGardeLAdresseDesReglages) {
  moteur::Reglages f;
  f.regler("serveur", "adresse", "https://127.0.0.1:4444");
  ASSERT_TRUE(f.sauver(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG)));
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--serveur"});
  EXPECT_EQ(demarrer().adresse, "https://127.0.0.1:4444");
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

TEST_F(ServiceReseau, NomDuCompteEtTexteDeLaLiaison) {
  Reseau& s = demarrer();
  EXPECT_EQ(s.nom_compte(), "");
  EXPECT_EQ(s.texte_liaison(), "");
  s.mode = "hors_ligne";
  EXPECT_EQ(s.texte_liaison(), "Hors ligne");
  s.mode = "en_ligne";
  s.compte = Json{{"id", 1}, {"identifiant", ""}, {"invite", false}};
  EXPECT_EQ(s.nom_compte(), "Invité");
  s.compte = Json{{"id", 1}, {"identifiant", "abcdefghijklmn"}};  // 14 caractères : entier
  EXPECT_EQ(s.texte_liaison(), "En ligne · abcdefghijklmn");
  s.compte = Json{{"id", 1}, {"identifiant", "éèàçabcdefghijk"}};  // 15 : coupé à 13 et « … »
  EXPECT_EQ(s.texte_liaison(), "En ligne · éèàçabcdefghi…");
  s.file.liaison = "coupee";
  EXPECT_EQ(s.texte_liaison(), "Liaison coupée");
  s.file.liaison = "session";
  EXPECT_EQ(s.texte_liaison(), "Session expirée");
}

TEST_F(ServiceReseau, FichiersDuCompteNommesParServeurEtIdentifiantSur) {
  Reseau& s = demarrer();
  s.adresse = "https://127.0.0.1:1000";
  s.compte = Json{{"id", 1}};
  const std::string a = s.cle_compte();
  s.adresse = "https://127.0.0.1:2000";
  EXPECT_NE(s.cle_compte(), a) << "deux serveurs ne partagent jamais le compte 1";
  EXPECT_EQ(a.substr(a.size() - 2), "_1");
  s.compte = Json{{"id", "../../x"}};
  EXPECT_EQ(s.cle_compte().find('/'), std::string::npos);
  EXPECT_EQ(s.cle_compte().find('.'), std::string::npos);
  s.compte = Json::object();
  EXPECT_EQ(s.cle_compte().substr(s.cle_compte().size() - 2), "_x");
}

TEST_F(ServiceReseau, ReglagesAuxSecretsLisiblesParLUtilisateurSeulEtSessionQuitteeGardeLAppareil) {
  Reseau& s = demarrer();
  s.jeton = "jeton-secret";
  s.appareil = std::string(64, 'a');
  s.compte = Json{{"id", 7}, {"identifiant", "moi"}};
  ASSERT_TRUE(s.enregistrer_config());
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG);
  struct stat st {};
  ASSERT_EQ(::stat(chemin.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Avec le coffre du bureau, les secrets n'entrent pas dans le fichier ; sans lui, ils y sont.
  const std::string texte = moteur::Fichiers::lire(chemin).value_or("");
  const bool coffre = moteur::Coffre::disponible();
  EXPECT_EQ(texte.find("jeton-secret") == std::string::npos, coffre);
  EXPECT_EQ(texte.find(std::string(64, 'a')) == std::string::npos, coffre);
  // Relus par un nouveau service, d'où qu'ils viennent.
  EXPECT_EQ(arbre.racine().creer<Reseau>()->jeton, "jeton-secret");
  s.quitter_session();
  EXPECT_EQ(s.jeton, "");
  EXPECT_TRUE(s.compte.empty());
  EXPECT_EQ(s.appareil, std::string(64, 'a'));
  // Relu par un nouveau service : le secret de l'appareil est là, pas la session.
  Reseau* autre = arbre.racine().creer<Reseau>();
  EXPECT_EQ(autre->appareil, std::string(64, 'a'));
  EXPECT_EQ(autre->jeton, "");
}

// Chaque lecture d'une réponse du serveur devant des corps hostiles : ce qui est pris, ce qui est refusé.
TEST(LectureServeur, JetonsCompteEtNumeroDevantDesCorpsHostiles) {
  namespace l = jeu::lecture_serveur;
  std::string raison;
  const std::pair<Json, bool> jetons[] = {
      {"abc-._~+/XYZ09==", true},
      {std::string(512, 'a'), true},
      {std::string(513, 'a'), false},
      {"abc\r\nX-Injecte: 1", false},  // une fin de ligne ferait un second en-tête
      {"a b", false},
      {"==", false},
      {"a=b", false},
      {"", false},
      {42, true},  // écrit en chiffres : pris comme texte
      {1.5, false},
      {Json::array({"a"}), false},
      {nullptr, false},
  };
  for (const auto& [v, pris] : jetons) EXPECT_EQ(l::jeton(v, raison).has_value(), pris) << v.dump();

  const Json c = l::compte(Json{{"id", "a1"}, {"identifiant", "moi"}, {"invite", false}, {"lingots", 500},
                                {"cree_le", 1}, {"bourrage", std::string(1 << 20, 'x')}},
                           raison)
                     .value_or(Json());
  EXPECT_EQ(c, (Json{{"id", "a1"}, {"identifiant", "moi"}, {"invite", false}, {"lingots", 500}}))
      << "seuls les champs lus sont gardés";
  EXPECT_EQ(l::compte(Json{{"id", 7}}, raison).value_or(Json()), (Json{{"id", 7}}));
  // Un identifiant écrit 7.0 est gardé en entier : il nomme les fichiers du compte comme 7.
  EXPECT_EQ(moteur::json_compact(l::compte(Json{{"id", 7.0}}, raison).value_or(Json())), R"({"id":7})");
  const Json comptes_refuses[] = {
      nullptr,
      Json::array(),
      Json::object(),
      Json{{"id", ""}},
      Json{{"id", std::string(65, 'a')}},
      Json{{"id", -1}},
      Json{{"id", 1.5}},
      Json{{"id", "a"}, {"identifiant", std::string(65, 'b')}},
      Json{{"id", "a"}, {"identifiant", 3}},
      Json{{"id", "a"}, {"identifiant", "moi\x1b[2J"}},
      Json{{"id", "a"}, {"invite", "oui"}},
      Json{{"id", "a"}, {"lingots", -5}},
      Json{{"id", "a"}, {"lingots", "beaucoup"}},
      // Le solde de la fiche du compte a la borne de tout solde de Lingots.
      Json{{"id", "a"}, {"lingots", Json(std::uint64_t{1} << 63)}},
      Json{{"id", "a"}, {"lingots", l::SOLDE_MAX + 1}},
      Json{{"id", Json(std::uint64_t{1} << 63)}},
  };
  for (const Json& v : comptes_refuses) EXPECT_FALSE(l::compte(v, raison).has_value()) << v.dump();

  const std::pair<Json, std::optional<std::int64_t>> numeros[] = {
      {0, 0},
      {Json(std::int64_t{1} << 40), std::int64_t{1} << 40},  // au-delà de 32 bits : pris tel quel
      {Json(std::uint64_t{1} << 63), std::nullopt},
      {-1, std::nullopt},
      {2.5, std::nullopt},
      {"3", std::nullopt},
      {nullptr, std::nullopt},
      {12.0, 12},  // la règle des fiches : un réel sans fraction est l'entier qu'il écrit
  };
  for (const auto& [v, attendu] : numeros) EXPECT_EQ(l::numero(v, raison), attendu) << v.dump();

  const std::pair<Json, std::optional<std::int64_t>> soldes[] = {
      {0, 0}, {500, 500}, {-1, std::nullopt}, {Json(std::uint64_t{1} << 63), std::nullopt},
      {2.5, std::nullopt}, {"500", std::nullopt}, {nullptr, std::nullopt},
      {Json(l::SOLDE_MAX), l::SOLDE_MAX}, {Json(l::SOLDE_MAX + 1), std::nullopt},
  };
  for (const auto& [v, attendu] : soldes) EXPECT_EQ(l::solde(v, raison), attendu) << v.dump();
}

TEST(LectureServeur, ReponseDeLaBaseDevantDesCorpsHostiles) {
  namespace l = jeu::lecture_serveur;
  std::string raison;
  const Json bonne = {{"ok", true}, {"numero", 4}, {"base", {{"version", 3}}}, {"absent_s", 12.5},
                      {"compte", {{"id", "a"}, {"identifiant", "moi"}}}};
  const auto b = l::base(bonne, raison);
  ASSERT_TRUE(b.has_value()) << raison;
  EXPECT_EQ(b->numero, 4);
  EXPECT_EQ(b->base, (Json{{"version", 3}}));
  EXPECT_EQ(b->absent_s, 12.5);
  ASSERT_TRUE(b->compte.has_value());
  // Sans copie : base nulle, numéro 0 ; une absence négative ou démesurée est bornée.
  const auto neuve = l::base(Json{{"ok", true}, {"base", nullptr}, {"absent_s", -3}}, raison);
  ASSERT_TRUE(neuve.has_value());
  EXPECT_TRUE(neuve->base.is_null());
  EXPECT_EQ(neuve->numero, 0);
  EXPECT_EQ(neuve->absent_s, 0.0);
  EXPECT_EQ(l::base(Json{{"absent_s", 1e308}}, raison)->absent_s, l::ABSENCE_MAX_S);
  struct Cas {
    const char* cle;
    Json valeur;
    const char* raison;
  };
  const Cas refusees[] = {{"numero", -1, "numero"},        {"numero", 1.5, "numero"},
                          {"numero", "7", "numero"},       {"base", "x", "base"},
                          {"base", Json::array(), "base"}, {"absent_s", "long", "absent_s"},
                          {"compte", 3, "compte"}};
  for (const Cas& c : refusees) {
    Json d = bonne;
    d[c.cle] = c.valeur;
    EXPECT_FALSE(l::base(d, raison).has_value()) << c.cle << " = " << c.valeur.dump();
    EXPECT_EQ(raison, c.raison) << c.cle;
  }
  EXPECT_FALSE(l::base(Json::array(), raison).has_value());
}

TEST(ReseauRegles, AdresseNormaliseeDUnServeur) {
  const std::pair<const char*, const char*> cas[] = {
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
      {"HTTPS://Jeu.Example.ORG:443", "https://jeu.example.org"},
      {"https://jeu.example.org:443/", "https://jeu.example.org"},
      {"https://jeu.example.org/Kervo/", "https://jeu.example.org/Kervo"},
      {"https://[::1]:9000", "https://[::1]:9000"},
      {"https://jeu.example.org:8443", "https://jeu.example.org:8443"},
  };
  for (const auto& [a, attendu] : cas) EXPECT_EQ(Reseau::adresse_normalisee(a), attendu) << a;
}

// Un invité dont le secret ne peut pas être écrit perdrait son compte au démarrage suivant : refusé.
TEST_F(ServiceReseau, InviteRefuseQuandLeSecretNePeutPasEtreEcrit) {
  if (moteur::Coffre::disponible()) GTEST_SKIP() << "le secret va au coffre, pas au fichier";
  // Des réglages en place qu'on ne sait pas lire (pas un fichier ordinaire) : jamais remplacés.
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG);
  ASSERT_TRUE(std::filesystem::create_directory(chemin));
  Reseau& s = demarrer();
  s.adresse = "https://127.0.0.1:1";  // aucune requête ne doit partir
  std::optional<jeu::ReponseServeur> rep;
  s.lancer([](Reseau& s, std::optional<jeu::ReponseServeur>& rep) -> moteur::Tache<> {
    rep = co_await s.invite();
  }(s, rep));
  for (int i = 0; i < 200 && !rep; ++i) arbre.image(0.01);
  std::filesystem::remove(chemin);
  ASSERT_TRUE(rep.has_value());
  EXPECT_FALSE(rep->ok);
  EXPECT_FALSE(rep->reseau) << "refusé avant toute requête";
  EXPECT_NE(rep->message.find("n'a pas pu être enregistré"), std::string::npos) << rep->message;
  EXPECT_TRUE(s.appareil.empty());
  EXPECT_TRUE(s.jeton.empty());
}

// Une adresse qui n'a pas pu être écrite n'est pas annoncée comme enregistrée.
TEST_F(ServiceReseau, AdresseNonEcriteRefuseeEtAncienneGardee) {
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG);
  ASSERT_TRUE(std::filesystem::create_directory(chemin));
  Reseau& s = demarrer();
  const std::string avant = s.adresse;
  EXPECT_EQ(s.regler_adresse("127.0.0.1:9000"), "adresse non enregistrée : les réglages n'ont pas pu être écrits");
  EXPECT_EQ(s.adresse, avant);
  std::filesystem::remove(chemin);
  EXPECT_EQ(s.regler_adresse("127.0.0.1:9000"), "");
  EXPECT_EQ(s.adresse, "https://127.0.0.1:9000");
}

TEST_F(ServiceReseau, FicheDuCompteEtBaseNonEnvoyee) {
  Reseau& s = demarrer();
  s.mode = "en_ligne";
  s.compte = Json{{"id", 3}};
  s.numero = 5;
  const Json base = {{"version", 3}, {"ressources", {{"kervo", 10}}}};
  ASSERT_TRUE(moteur::Fichiers::ecrire(moteur::Fichiers::chemin_utilisateur("compte_" + s.cle_compte() + ".json"),
                                       moteur::json_compact(base)));
  s.base_modifiee(base);
  EXPECT_EQ(s.base_non_envoyee(), base);
  // La copie du serveur a avancé depuis : c'est elle qui gagne.
  s.numero = 6;
  EXPECT_TRUE(s.base_non_envoyee().is_null());
}

TEST_F(ServiceReseau, AncienFichierAuxSecretsToujoursLuPuisVideDansLeCoffre) {
  moteur::Reglages f;
  f.regler("serveur", "adresse", "https://127.0.0.1:4444");
  f.regler("session", "jeton", "ancien-jeton");
  f.regler("appareil", "secret", std::string(64, 'b'));
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG);
  ASSERT_TRUE(f.sauver(chemin));
  Reseau& s = demarrer();
  EXPECT_EQ(s.jeton, "ancien-jeton");
  EXPECT_EQ(s.appareil, std::string(64, 'b'));
  const std::string texte = moteur::Fichiers::lire(chemin).value_or("");
  EXPECT_EQ(texte.find("ancien-jeton") == std::string::npos, moteur::Coffre::disponible());
}

// Lancé seulement par l'essai qui démarre un vrai Service des secrets (reseau_coffre_bureau) : prouve
// que les essais du réseau y ont bien tourné sur le coffre, pas sur le fichier de secours.
TEST(CoffreBureau, DISABLED_LeServiceDesSecretsRepond) { EXPECT_TRUE(moteur::Coffre::disponible()); }
