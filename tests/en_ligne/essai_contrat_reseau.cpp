// Le vrai service réseau du jeu contre le vrai serveur d'essai (démarré par la fixture ctest, sur la
// boucle locale, au certificat épinglé) : enveloppe, confiance, session, envoi de la base et Lingots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/alea_sur.h"
#include "moteur/donnees/coffre.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/ui/bouton.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/enligne/reseau.h"
#include "tests/en_ligne/en_ligne_essai.h"

using jeu::Reseau;
using jeu::ReponseServeur;
using moteur::Json;
namespace fs = std::filesystem;
using namespace essais_en_ligne;

namespace {



// Une base plausible ; `temps` la fait vieillir d'un envoi à l'autre sans rien gagner.
Json petite_base(int kervo = 1234, double temps = 10.0) {
  Json b = {{"version", 3}, {"faction", "arvel"}, {"temps_base", temps}};
  b["ressources"] = {{"kervo", kervo}, {"minerai", 500}};
  b["batiments"] = {{"entrepot", 1}, {"fonderie", 1}};
  b["journal"] = Json::array({"Import d'une base hors ligne"});
  return b;
}

struct ContratReseau : ::testing::Test {
  moteur::Arbre arbre;
  Reseau* r = nullptr;
  std::vector<std::pair<std::string, moteur::Couleur>> annonces;

  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    // Le dossier des données du jeu : celui de la fixture, qui tient reseau/serveur_essai.crt.
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Reseau::CONFIG));
    r = demarrer();
  }
  Reseau* demarrer() {
    Reseau* s = arbre.racine().creer<Reseau>();
    s->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    s->annonce.connecter(s, [this](std::string t, moteur::Couleur c) { annonces.emplace_back(std::move(t), c); });
    return s;
  }
  // Fait tourner l'arbre jusqu'au bout de la routine (le délai du transport, 8 s réelles, la borne).
  template <class T>
  T attendre(moteur::Tache<T> t) {
    auto sortie = std::make_shared<std::optional<T>>();
    r->lancer(recevoir(std::move(t), sortie));
    for (int i = 0; i < 30000 && !sortie->has_value(); ++i) {
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(sortie->has_value()) << "routine jamais finie";
    return sortie->has_value() ? **sortie : T{};
  }
  void attendre(moteur::Tache<> t) {
    auto fini = std::make_shared<bool>(false);
    r->lancer(finir(std::move(t), fini));
    for (int i = 0; i < 30000 && !*fini; ++i) {
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(*fini);
  }
  // Des images de `pas` secondes de jeu (les comptes à rebours de l'envoi) jusqu'à ce que `fin` tienne.
  template <class F>
  bool images_jusqu_a(F fin, double pas, double max_s) {
    for (double t = 0; t < max_s; t += pas) {
      if (fin()) return true;
      arbre.image(pas);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fin();
  }
  // Une commande d'essai du serveur.
  ReponseServeur essai(const std::string& chemin, Json corps) { return attendre(r->requete("POST", chemin, std::move(corps))); }
};
}  // namespace

TEST_F(ContratReseau, EtatDuServeurEtCertificatEpingle) {
  ReponseServeur e = attendre(r->etat_serveur());
  ASSERT_TRUE(e.ok) << e.message;
  EXPECT_EQ(e.code, 200);
  EXPECT_EQ(e.d["protocole"], 1);
  EXPECT_TRUE(e.d["fonctions"].is_array());
  // Par « localhost » aussi, le même certificat seul fait foi.
  r->adresse = "https://localhost:" + std::to_string(port_fixture());
  EXPECT_TRUE(attendre(r->etat_serveur()).ok);
  // Sans session : 401, avec le message du serveur.
  ReponseServeur c = attendre(r->requete("GET", "/v1/compte"));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.code, 401);
  EXPECT_FALSE(c.reseau);
  EXPECT_FALSE(c.message.empty());
}

TEST_F(ContratReseau, UnAutreCertificatEstRefuse) {
  // Le dossier des données tient un autre certificat : la liaison au vrai serveur est refusée.
  const fs::path dossier = fs::path(std::getenv("HOME")) / "donnees_autres";
  fs::create_directories(dossier / "reseau");
  moteur::CertificatGenere autre;
  ASSERT_TRUE(moteur::generer_certificat("imposteur", {"localhost", "127.0.0.1"}, 30, autre));
  std::ofstream(dossier / "reseau" / "serveur_essai.crt") << autre.certificat_pem;
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  r = demarrer();
  ReponseServeur e = attendre(r->etat_serveur());
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.reseau);
  EXPECT_EQ(e.message, "certificat du serveur refusé (liaison non sûre)");
}

TEST_F(ContratReseau, CreationConnexionInviteRattachementReprisePuisDeconnexion) {
  const std::string id = nom_neuf("ct");
  ReponseServeur c = attendre(r->creer_compte(id, "motdepasse1"));
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_FALSE(r->jeton.empty());
  EXPECT_EQ(r->nom_compte(), id);
  const std::string id_compte = moteur::json_texte(r->compte, "id");

  // Mauvais mot de passe : refus qui dit « incorrect », la session reste.
  const std::string jeton = r->jeton;
  ReponseServeur m = attendre(r->connexion(id, "pas le bon"));
  EXPECT_FALSE(m.ok);
  EXPECT_NE(m.message.find("incorrect"), std::string::npos) << m.message;
  EXPECT_EQ(r->jeton, jeton);
  ASSERT_TRUE(attendre(r->connexion(id, "motdepasse1")).ok);

  // Reprise, puis déconnexion : le jeton est fini côté serveur aussi.
  EXPECT_TRUE(attendre(r->reprendre()).ok);
  const std::string fini = r->jeton;
  attendre(r->deconnexion());
  EXPECT_EQ(r->jeton, "");
  r->jeton = fini;  // un jeton gardé ailleurs ne vaut plus rien
  // (le jeton est lié à ce serveur : on le remet tel quel)
  ReponseServeur apres = attendre(r->requete("GET", "/v1/compte"));
  EXPECT_EQ(apres.code, 401);
  EXPECT_FALSE(id_compte.empty());
}

TEST_F(ContratReseau, InviteRetrouveSonCompteParLeSecretEtLeRattachementGardeLIdentifiant) {
  ReponseServeur g = attendre(r->invite());
  ASSERT_TRUE(g.ok) << g.message;
  EXPECT_EQ(r->appareil.size(), 64u);
  EXPECT_EQ(r->nom_compte(), "Invité");
  const std::string id = moteur::json_texte(r->compte, "id");
  r->quitter_session();
  ASSERT_TRUE(attendre(r->invite()).ok);
  EXPECT_EQ(moteur::json_texte(r->compte, "id"), id) << "même secret, même compte";
  const std::string nom = nom_neuf("rt");
  ReponseServeur a = attendre(r->rattacher(nom, "motdepasse1"));
  ASSERT_TRUE(a.ok) << a.message;
  EXPECT_EQ(moteur::json_texte(r->compte, "id"), id);
  EXPECT_EQ(r->nom_compte(), nom);
}

// Un invité par serveur : passer sur un autre serveur (ou sur le même sous un autre nom) ne perd jamais le
// compte du premier, ni à chaud, ni après un redémarrage.
TEST_F(ContratReseau, UnSecretDAppareilParServeurJamaisEcraseParUnAutre) {
  const std::string port = std::to_string(port_fixture());
  const auto invite_sur = [&](const std::string& adresse) {
    r->quitter_session();
    r->adresse = adresse;
    const ReponseServeur g = attendre(r->invite());
    EXPECT_TRUE(g.ok) << adresse << " : " << g.message;
    return moteur::json_texte(r->compte, "id");
  };
  const std::string a = invite_sur("https://127.0.0.1:" + port);
  const std::string b = invite_sur("https://localhost:" + port);
  EXPECT_NE(a, b) << "un autre nom de serveur, un autre secret";
  EXPECT_EQ(invite_sur("https://LocalHost:" + port), b) << "le même serveur écrit autrement";
  EXPECT_EQ(invite_sur("https://127.0.0.1:" + port), a) << "le premier compte n'est pas perdu";
  // Relus par un nouveau service : les deux secrets sont là.
  r->liberer();
  r = demarrer();
  EXPECT_EQ(invite_sur("https://localhost:" + port), b);
  EXPECT_EQ(invite_sur("https://127.0.0.1:" + port), a);
}

TEST_F(ContratReseau, RepriseRepondue401OublieLeJetonGardeLIdentifiant) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("rp"), "motdepasse1")).ok);
  attendre(r->requete("POST", "/v1/compte/deconnexion", Json::object()));  // fini côté serveur seul
  ReponseServeur p = attendre(r->reprendre());
  EXPECT_EQ(p.code, 401);
  EXPECT_EQ(r->jeton, "");
  EXPECT_FALSE(moteur::json_texte(r->compte, "identifiant").empty());
  ReponseServeur sans = attendre(r->reprendre());
  EXPECT_EQ(sans.code, 401);
  EXPECT_EQ(sans.message, "pas de session");
}

// Chaque conflit garde la base abandonnée dans une copie ; les cinq plus récentes seules restent.
TEST_F(ContratReseau, CopiesDesConflitsBorneesAuxCinqDernieres) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("cf"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  ASSERT_TRUE(attendre(r->envoyer_base(petite_base())).ok);
  const std::string tete = "compte_" + r->cle_compte() + ".conflit";
  const auto copies = [&] {
    std::vector<std::string> l;
    for (const std::string& f : moteur::Fichiers::lister(moteur::Fichiers::dossier_utilisateur()))
      if (f.rfind(tete, 0) == 0) l.push_back(f);
    std::sort(l.begin(), l.end());
    return l;
  };
  for (int i = 0; i < 7; ++i) {
    annonces.clear();
    r->numero = 0;  // une copie plus récente sur le serveur : 409
    r->base_modifiee(petite_base(100 + i));
    r->pousser_maintenant();
    ASSERT_TRUE(images_jusqu_a([&] { return r->numero == 1 && r->file.file_vide() && !annonces.empty(); }, 0.05, 30.0))
        << i;
  }
  const std::vector<std::string> restent = copies();
  ASSERT_EQ(restent.size(), 5u);
  // Les deux premières sont parties ; la dernière tient la dernière base abandonnée.
  const auto lire = [](const std::string& nom) {
    return moteur::json_lire(moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur(nom)).value_or(""));
  };
  EXPECT_EQ(lire(tete + "-7.json"), petite_base(106));
  EXPECT_EQ(lire(tete + "-3.json"), petite_base(102));
  EXPECT_FALSE(moteur::Fichiers::existe(moteur::Fichiers::chemin_utilisateur(tete + ".json")));
}

TEST_F(ContratReseau, EnvoisDeLaBaseTableDesStatuts) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("eb"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  // 200 : le numéro avance, la fiche du compte dit « envoyée ».
  ReponseServeur a = attendre(r->envoyer_base(petite_base()));
  ASSERT_TRUE(a.ok) << a.message;
  EXPECT_EQ(r->numero, 1);
  EXPECT_EQ(r->envois_reussis, 1);
  // 409 : une copie plus récente sur le serveur ; la file est vidée et la base relue.
  r->numero = 0;
  r->base_modifiee(petite_base(99));
  r->pousser_maintenant();
  ASSERT_TRUE(images_jusqu_a([&] { return !annonces.empty(); }, 0.05, 30.0));
  EXPECT_NE(annonces.back().first.find("modifiée depuis un autre appareil"), std::string::npos) << annonces.back().first;
  EXPECT_TRUE(r->file.file_vide());
  ASSERT_TRUE(images_jusqu_a([&] { return r->numero == 1; }, 0.05, 30.0)) << "relue : le numéro du serveur";
  // La base abandonnée est gardée dans une copie, et le joueur le sait.
  const auto copie = moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur("compte_" + r->cle_compte() + ".conflit.json"));
  ASSERT_TRUE(copie.has_value());
  EXPECT_EQ(moteur::json_lire(*copie), petite_base(99));
  EXPECT_NE(std::find_if(annonces.begin(), annonces.end(),
                         [](const auto& a) { return a.first.find("gardée sur l'appareil dans compte_") != std::string::npos; }),
            annonces.end());
  // 422 : refusée, le message sans « sauvegarde refusée : ».
  annonces.clear();
  r->base_modifiee(Json{{"version", "trois"}});
  r->pousser_maintenant();
  ASSERT_TRUE(images_jusqu_a([&] { return !annonces.empty(); }, 0.05, 30.0));
  EXPECT_EQ(annonces.back().first.rfind("Sauvegarde refusée par le serveur (", 0), 0u) << annonces.back().first;
  EXPECT_EQ(annonces.back().first.find("(sauvegarde refusée"), std::string::npos);
  // 401 : session finie côté serveur ; les envois s'arrêtent et vider rend faux.
  annonces.clear();
  attendre(r->requete("POST", "/v1/compte/deconnexion", Json::object()));
  r->base_modifiee(petite_base(5));
  r->pousser_maintenant();
  ASSERT_TRUE(images_jusqu_a([&] { return r->liaison() == "session"; }, 0.05, 30.0));
  EXPECT_EQ(annonces.back().first, "Session expirée : reconnectez-vous (la base reste gardée sur l'appareil)");
  EXPECT_FALSE(r->file.file_vide());
  EXPECT_FALSE(attendre(r->vider(3.0)));
}

TEST_F(ContratReseau, CoupureEchelleDesEssaisPuisEnvoiIncertainAccepteUneFois) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("cp"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  ASSERT_TRUE(attendre(r->envoyer_base(petite_base())).ok);
  // Le serveur coupé 3 s réelles : l'envoi suivant est refusé par 503, la liaison est coupée.
  ASSERT_TRUE(essai("/v1/essai/coupure", Json{{"secondes", 3}}).ok);
  r->base_modifiee(petite_base(1234, 20.0));
  r->pousser_maintenant();
  ASSERT_TRUE(images_jusqu_a([&] { return r->liaison() == "coupee"; }, 0.05, 30.0));
  ASSERT_EQ(annonces.size(), 1u);
  EXPECT_EQ(annonces[0].first.rfind("Liaison avec le serveur coupée (serveur en coupure d'essai)", 0), 0u)
      << annonces[0].first;
  EXPECT_DOUBLE_EQ(r->file.t_essai, 3.0);
  EXPECT_FALSE(r->file.file_vide()) << "l'instantané refusé par la coupure reste en file";
  // Une base gardée ; à la reprise du serveur, le nouvel essai l'envoie et le dit.
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  ASSERT_TRUE(images_jusqu_a([&] { return r->liaison() == "ok"; }, 0.1, 60.0));
  EXPECT_EQ(annonces.back().first, "Liaison rétablie : base envoyée au serveur");
  EXPECT_EQ(r->numero, 2);
  EXPECT_TRUE(r->file.file_vide());

  // Un envoi dont la réponse s'est perdue alors que le serveur l'avait appliqué : l'envoi suivant le nomme
  // dans « envoi_incertain », et le serveur l'accepte sans y voir un conflit.
  const int avant = r->numero;
  r->adresse = "https://127.0.0.1:1";  // port fermé : pas de réponse
  ReponseServeur perdu = attendre(r->envoyer_base(petite_base(1234, 30.0)));
  EXPECT_TRUE(perdu.reseau);
  const std::string incertain = r->envoi_incertain();
  ASSERT_EQ(incertain.size(), 24u);
  r->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
  // Ce que le serveur aurait reçu de l'envoi perdu.
  Json applique = {{"base", petite_base(1234, 30.0)}, {"numero_precedent", avant}, {"id_envoi", incertain}};
  ASSERT_TRUE(attendre(r->requete("PUT", "/v1/base", applique)).ok);
  ReponseServeur suite = attendre(r->envoyer_base(petite_base(1234, 40.0)));
  EXPECT_TRUE(suite.ok) << suite.message;
  EXPECT_EQ(r->numero, avant + 2);
  EXPECT_TRUE(r->envoi_incertain().empty());
}

TEST_F(ContratReseau, ViderALaFermetureEnvoieLaFile) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("vd"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  r->base_modifiee(petite_base(42));
  EXPECT_TRUE(attendre(r->vider(3.0)));
  EXPECT_EQ(r->numero, 1);
  ReponseServeur b = attendre(r->charger_base());
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.d["base"]["ressources"]["kervo"], 42);
  // La fiche du compte : plus rien à envoyer.
  moteur::Reglages meta;
  ASSERT_TRUE(meta.charger(moteur::Fichiers::chemin_utilisateur("compte_" + r->cle_compte() + ".meta")));
  EXPECT_FALSE(meta.booleen("base", "non_envoye", true));
  EXPECT_EQ(meta.entier("base", "numero"), 1);
}

TEST_F(ContratReseau, LingotsDepensesUneFoisParReferenceEtRefusInsuffisants) {
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("lg"), "motdepasse1")).ok);
  ReponseServeur s0 = attendre(r->lingots_serveur());
  ASSERT_TRUE(s0.ok);
  const auto solde0 = moteur::json_entier(s0.d, "solde");
  ReponseServeur d = attendre(r->depenser("reconstitution"));
  ASSERT_TRUE(d.ok) << d.message;
  const auto prix = moteur::json_entier(d.d, "prix");
  EXPECT_EQ(moteur::json_entier(d.d, "solde"), solde0 - prix);
  EXPECT_EQ(moteur::json_entier(r->compte, "lingots"), solde0 - prix);
  // La même référence renvoyée : le serveur rend la même réponse sans débiter deux fois.
  const Json corps = {{"objet", "reconstitution"}, {"ref", "ref-contrat-" + moteur::hex_sur(6)}};
  ReponseServeur un = attendre(r->requete("POST", "/v1/lingots/depenser", corps));
  ReponseServeur deux = attendre(r->requete("POST", "/v1/lingots/depenser", corps));
  EXPECT_EQ(un.d, deux.d);
  EXPECT_EQ(moteur::json_entier(attendre(r->lingots_serveur()).d, "solde"), solde0 - 2 * prix);
  // Une dépense sans réponse que le serveur avait pourtant appliquée : la suivante du même objet reprend
  // sa référence, le serveur rend sa réponse gardée et ne débite pas une seconde fois.
  const std::string bonne = r->adresse;
  r->adresse = "https://127.0.0.1:1";
  ReponseServeur perdue = attendre(r->depenser("reconstitution"));
  EXPECT_TRUE(perdue.reseau);
  EXPECT_EQ(perdue.message.rfind("serveur injoignable : achat impossible pour l'instant", 0), 0u) << perdue.message;
  const std::string ref = r->depense_incertaine();
  ASSERT_FALSE(ref.empty());
  r->adresse = bonne;
  const Json recue = {{"objet", "reconstitution"}, {"ref", ref}};
  ASSERT_TRUE(attendre(r->requete("POST", "/v1/lingots/depenser", recue)).ok);
  const auto solde_apres = moteur::json_entier(attendre(r->lingots_serveur()).d, "solde");
  ReponseServeur reprise = attendre(r->depenser("reconstitution"));
  EXPECT_TRUE(reprise.ok) << reprise.message;
  EXPECT_EQ(moteur::json_entier(attendre(r->lingots_serveur()).d, "solde"), solde_apres);
  EXPECT_TRUE(r->depense_incertaine().empty());
  // Jusqu'au refus : « insuffisants », avec le solde.
  ReponseServeur refus;
  for (int i = 0; i < 200; ++i) {
    refus = attendre(r->depenser("reconstitution"));
    if (!refus.ok) break;
  }
  EXPECT_FALSE(refus.ok);
  EXPECT_NE(refus.message.find("insuffisants"), std::string::npos) << refus.message;
  EXPECT_TRUE(refus.d.contains("solde"));
}

// Un serveur HTTPS de l'essai, qui répond ce qu'on lui dit : protocole inattendu, corps illisible.
TEST(ContratReseauEnveloppe, ProtocoleEtCorpsInattendus) {
  moteur::CertificatGenere c;
  ASSERT_TRUE(moteur::generer_certificat("essai", {"localhost", "127.0.0.1"}, 30, c));
  const fs::path dossier = fs::path(std::getenv("HOME")) / "enveloppe";
  fs::create_directories(dossier / "reseau");
  std::ofstream(dossier / "reseau" / "serveur_essai.crt") << c.certificat_pem;
  std::ofstream(dossier / "cle.pem") << c.cle_pem;
  httplib::SSLServer srv((dossier / "reseau" / "serveur_essai.crt").c_str(), (dossier / "cle.pem").c_str());
  std::string reponse_etat;
  std::string entetes_vus;
  srv.Get("/v1/etat", [&](const httplib::Request& q, httplib::Response& p) {
    entetes_vus = q.get_header_value("Content-Type") + "|" + q.get_header_value("Accept") + "|" +
                  q.get_header_value("X-Kervo-Protocole") + "|" + (q.has_header("Authorization") ? "jeton" : "");
    p.set_content(reponse_etat, "application/json");
  });
  srv.Get("/v1/texte", [](const httplib::Request&, httplib::Response& p) {
    p.status = 500;
    p.set_content("<html>panne</html>", "text/html");
  });
  srv.Get("/v1/sans_ok", [](const httplib::Request&, httplib::Response& p) { p.set_content("{\"x\":1}", "application/json"); });
  srv.Get("/v1/gros", [](const httplib::Request&, httplib::Response& p) {
    p.set_content("{\"ok\":true,\"x\":\"" + std::string(moteur::TAILLE_MAX_REPONSE, 'x') + "\"}", "application/json");
  });
  // Un message qui efface le terminal et contrefait une ligne du jeu, puis un message démesuré.
  srv.Get("/v1/refus_hostile", [](const httplib::Request&, httplib::Response& p) {
    p.set_content("{\"ok\":false,\"message\":\"x\\u001b[2J\\n[kervo] Serveur joint\"}", "application/json");
  });
  srv.Get("/v1/refus_long", [](const httplib::Request&, httplib::Response& p) {
    p.set_content("{\"ok\":false,\"message\":\"" + std::string(100000, 'm') + "\"}", "application/json");
  });
  // Une session au jeton qui porterait un second en-tête, puis une fiche de compte démesurée.
  std::string session;
  srv.Post("/v1/compte/connexion", [&](const httplib::Request&, httplib::Response& p) {
    p.set_content(session, "application/json");
  });
  srv.Get("/v1/refus", [](const httplib::Request&, httplib::Response& p) {
    p.set_content("{\"ok\":false,\"message\":\"x\"}", "application/json");
  });
  const int port = srv.bind_to_any_port("127.0.0.1");
  std::thread fil([&] { srv.listen_after_bind(); });
  while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
  moteur::Fichiers::regler_dossier_programme(dossier.string());
  moteur::Arbre arbre;
  Reseau* r = arbre.racine().creer<Reseau>();
  r->adresse = "https://127.0.0.1:" + std::to_string(port);
  const auto attendre = [&](moteur::Tache<ReponseServeur> t) {
    auto s = std::make_shared<std::optional<ReponseServeur>>();
    r->lancer(recevoir(std::move(t), s));
    for (int i = 0; i < 20000 && !s->has_value(); ++i) {
      arbre.image(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return s->value_or(ReponseServeur{});
  };
  struct Cas {
    const char* corps;
    bool ok;
    const char* message;
  };
  for (const Cas& k : {Cas{"{\"ok\":true,\"protocole\":1}", true, ""},
                       Cas{"{\"ok\":true,\"protocole\":2}", false,
                           "version du serveur incompatible (protocole 2, le jeu parle le 1)"},
                       Cas{"{\"ok\":true}", false, "version du serveur incompatible (protocole 0, le jeu parle le 1)"},
                       // Un état mal formé est refusé avec sa raison, et le dernier état lu reste.
                       Cas{"{\"ok\":true,\"protocole\":\"1\"}", false,
                           "réponse du serveur mal formée (« protocole » : nombre entier attendu)"},
                       Cas{"{\"ok\":true,\"protocole\":1,\"fonctions\":[\"marche\\u001b[2J\"]}", false,
                           "réponse du serveur mal formée (« fonctions[0] » : identifiant invalide (1 à 64 lettres, "
                           "chiffres, _ - .))"},
                       Cas{"{\"ok\":true,\"protocole\":1,\"fonctions\":[\"marche\"],\"heure\":1e300}", false,
                           "réponse du serveur mal formée (« heure » : entier de 0 à 100000000000 attendu)"}}) {
    reponse_etat = k.corps;
    const ReponseServeur e = attendre(r->etat_serveur());
    EXPECT_EQ(e.ok, k.ok) << k.corps;
    EXPECT_EQ(e.message, k.message) << k.corps;
    EXPECT_EQ(e.code, 200);
  }
  EXPECT_EQ(r->etat_lu().protocole, 0) << "les états refusés laissent le dernier lu, celui du corps sans protocole";
  EXPECT_TRUE(r->etat_lu().fonctions.empty());
  EXPECT_EQ(entetes_vus, "application/json|application/json|1|") << "sans session, pas d'Authorization";
  const ReponseServeur t = attendre(r->requete("GET", "/v1/texte"));
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.code, 500);
  EXPECT_TRUE(t.d.empty());
  EXPECT_EQ(t.message, "réponse inattendue du serveur (500)");
  const ReponseServeur s = attendre(r->requete("GET", "/v1/sans_ok"));
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.code, 200);
  // Une réponse démesurée est coupée en route : un échec du transport, dit comme tel.
  const ReponseServeur g = attendre(r->requete("GET", "/v1/gros"));
  EXPECT_FALSE(g.ok);
  EXPECT_TRUE(g.reseau);
  EXPECT_EQ(g.message, "réponse trop grande");
  const ReponseServeur h = attendre(r->requete("GET", "/v1/refus_hostile"));
  EXPECT_EQ(h.message, "x[2J[kervo] Serveur joint") << "ni commande du terminal ni fin de ligne";
  EXPECT_EQ(moteur::longueur_utf8(attendre(r->requete("GET", "/v1/refus_long")).message), Reseau::MESSAGE_MAX);
  session = R"({"ok":true,"jeton":"abc\r\nX-Injecte: 1","compte":{"id":"a1"}})";
  const std::string jeton_avant = r->jeton;
  const ReponseServeur j = attendre(r->connexion("moi", "motdepasse1"));
  EXPECT_FALSE(j.ok);
  EXPECT_EQ(j.message, "réponse du serveur mal formée (jeton de session invalide)");
  EXPECT_EQ(r->jeton, jeton_avant) << "la session d'avant reste";
  session = R"({"ok":true,"jeton":"abc.DEF-1","compte":{"id":"a1","identifiant":"moi","invite":false,"lingots":5,"bourrage":")" +
            std::string(1200000, 'b') + R"("}})";
  ASSERT_TRUE(attendre(r->connexion("moi", "motdepasse1")).ok);
  EXPECT_EQ(r->jeton, "abc.DEF-1");
  EXPECT_EQ(r->compte, (Json{{"id", "a1"}, {"identifiant", "moi"}, {"invite", false}, {"lingots", 5}}));
  // Les réglages gardent la fiche réduite : ils restent lisibles.
  moteur::Reglages lus;
  EXPECT_TRUE(lus.charger(moteur::Fichiers::chemin_utilisateur(r->fichier_config())));
  EXPECT_EQ(lus.dictionnaire("session", "compte"), r->compte);
  // Sans jeton dans la réponse, celui qu'on tient reste.
  session = R"({"ok":true,"compte":{"id":"a1","identifiant":"autre"}})";
  ASSERT_TRUE(attendre(r->connexion("autre", "motdepasse1")).ok);
  EXPECT_EQ(r->jeton, "abc.DEF-1");
  EXPECT_EQ(r->nom_compte(), "autre");
  r->quitter_session();
  const ReponseServeur f = attendre(r->requete("GET", "/v1/refus"));
  EXPECT_FALSE(f.ok);
  EXPECT_FALSE(f.reseau);
  EXPECT_EQ(f.message, "x");
  // Un hôte nommé autre que « localhost » ne prend jamais le certificat d'essai.
  r->adresse = "https://localhost.localdomain:" + std::to_string(port);
  EXPECT_TRUE(r->options_tls().certificat_pem.empty());
  r->adresse = "https://127.0.0.1:" + std::to_string(port);
  EXPECT_FALSE(r->options_tls().certificat_pem.empty());
  r->adresse = "https://10.1.2.3:" + std::to_string(port);
  EXPECT_TRUE(r->options_tls().certificat_pem.empty()) << "une adresse IP hors boucle locale non plus";
  srv.stop();
  fil.join();
}

// Lancé seulement sous un vrai Service des secrets (reseau_contrat_coffre_bureau) : les essais du contrat
// y ont tourné avec le jeton et le secret de l'appareil dans le coffre.
TEST(CoffreBureauEnLigne, DISABLED_LeServiceDesSecretsRepond) { EXPECT_TRUE(moteur::Coffre::disponible()); }

// La reconstitution payée en Lingots en ligne : le serveur débite, les emplacements attendent sa réponse,
// et un refus ne rend rien.
TEST_F(ContratReseau, ReconstitutionPayeeParLeServeurEtRefusQuiNeRendRien) {
  std::vector<std::string> lignes;
  moteur::capter_journal([&](const std::string& l, bool) { lignes.push_back(l); });
  jeu::Campagne* c = arbre.racine().creer<jeu::Campagne>();
  arbre.image(0.0);
  c->pret = true;
  c->nouvelle_base("arvel");
  moteur::Lien<jeu::BaseArriere> vue = arbre.racine().creer<jeu::BaseArriere>();
  arbre.image(0.0);
  ASSERT_TRUE(attendre(r->creer_compte(nom_neuf("rc"), "motdepasse1")).ok);
  r->mode = "en_ligne";
  const auto solde0 = moteur::json_entier(attendre(r->lingots_serveur()).d, "solde");
  // Le bouton du panneau de la grille, comme le joueur le presse.
  const auto payer = [&] {
    vue->ouvrir_grille();
    arbre.image(0.0);
    auto* b = dynamic_cast<moteur::Bouton*>(vue->trouver_descendant("BoutonReconstitutionLingots"));
    ASSERT_NE(b, nullptr);
    b->presse.emettre();
  };
  c->perdus["legeres"] = {500.0};
  ASSERT_EQ(c->nb_perdus(), 1);

  payer();
  EXPECT_TRUE(c->reconstitution_en_vol);
  ASSERT_TRUE(images_jusqu_a([&] { return !c->reconstitution_en_vol; }, 0.01, 20.0));
  EXPECT_EQ(c->nb_perdus(), 0);
  const auto solde1 = moteur::json_entier(attendre(r->lingots_serveur()).d, "solde");
  EXPECT_LT(solde1, solde0);
  EXPECT_EQ(c->lingots_test, solde1) << "le solde montré est celui du serveur";
  const std::string rendu = moteur::formater(
      "Doctrine de reconstitution : emplacements rendus (%d Lingots débités par le serveur, solde %d)", solde0 - solde1,
      solde1);
  EXPECT_NE(std::find_if(lignes.begin(), lignes.end(), [&](const std::string& l) { return l.find(rendu) != std::string::npos; }),
            lignes.end());

  // Le solde vidé sur le serveur : le refus ne rend pas l'emplacement.
  ASSERT_TRUE(essai("/v1/essai/crediter", Json{{"montant", -solde1}, {"motif", "essai"}}).ok);
  c->perdus["legeres"] = {500.0};
  payer();
  ASSERT_TRUE(images_jusqu_a([&] { return !c->reconstitution_en_vol; }, 0.01, 20.0));
  EXPECT_EQ(c->nb_perdus(), 1);
  EXPECT_EQ(c->lingots_test, 0);
  EXPECT_NE(std::find_if(lignes.begin(), lignes.end(),
                         [](const std::string& l) {
                           return l.find("Doctrine de reconstitution impossible : Lingots insuffisants") != std::string::npos;
                         }),
            lignes.end());
  moteur::capter_journal(nullptr);
}
