// Le service du commandement et le cadre de son écran, sans serveur : les textes (durées, ligne du haut),
// l'empreinte qui décide quand le contenu est refait, l'écran ouvert hors ligne, et les effets de la
// progression qui ne valent qu'en ligne.
#include <gtest/gtest.h>

#include <limits>

#include "moteur/base/arguments.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/principal.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"

using jeu::Commandement;
using jeu::EcranCommandement;
using moteur::Json;

namespace {

// Les textes de toutes les étiquettes sous un noeud, bout à bout.
std::string textes(const moteur::Noeud& n) {
  std::string t;
  if (const auto* e = dynamic_cast<const moteur::Etiquette*>(&n)) t += e->texte() + "\n";
  for (const auto& c : n.enfants()) t += textes(*c);
  return t;
}

struct Robot : jeu::RobotBataille {
  int ouvertures = 0;
  void commandement_ouvert(moteur::Noeud&) override { ++ouvertures; }
};

struct EcranHorsLigne : ::testing::Test {
  moteur::Arbre arbre;
  jeu::Reseau* r = nullptr;
  Commandement* cmd = nullptr;

  void SetUp() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    jeu::installer_services(arbre);
    EcranCommandement::enregistrer(arbre);
    arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<moteur::Noeud>("BaseVide"); });
    arbre.enregistrer_ecran("campagne", [] { return std::make_unique<moteur::Noeud>("CampagneVide"); });
    arbre.image(0.016);
    r = arbre.service<jeu::Reseau>();
    cmd = arbre.service<Commandement>();
    r->mode = "hors_ligne";
  }
  EcranCommandement* ouvrir(const std::string& retour, const std::string& onglet = "") {
    cmd->ouvrir_ecran(retour, onglet);
    for (int i = 0; i < 3; ++i) arbre.image(0.016);
    return dynamic_cast<EcranCommandement*>(arbre.ecran_courant());
  }
};

}  // namespace

TEST(TextesCommandement, Durees) {
  const std::pair<double, const char*> cas[] = {
      {-5.0, "0 s"},    {0.0, "0 s"},      {59.9, "59 s"},    {60.0, "1 min"},   {61.0, "2 min"},
      {3599.0, "60 min"}, {3600.0, "1 h 00"}, {5400.0, "1 h 30"}, {3661.0, "1 h 01"}, {90061.0, "25 h 01"},
      {1e300, "277777 h 46"}, {std::numeric_limits<double>::infinity(), "277777 h 46"},
  };
  for (const auto& [s, attendu] : cas) EXPECT_EQ(EcranCommandement::duree(s), attendu) << s;
}

TEST(TextesCommandement, LigneDuHaut) {
  const Json vide = Json::object();
  const Json carriere = {{"carriere", "industriel"}, {"carriere_nom", "Industriel"}, {"grade_nom", "Contremaître"},
                         {"credits", 420},           {"reputation", 61}};
  const Json sans = {{"carriere", ""}, {"credits", 150}};
  const Json marche = {{"credits", 380}, {"reputation", 58}};
  const Json marche_sans_rep = {{"credits", 370}};
  // Le solde est celui que le service tient (la dernière réponse qui l'a dit), le même sur chaque onglet ; sans
  // lui (-1), celui de la fiche de carrière.
  struct Cas {
    const Json& c;
    const Json& m;
    std::int64_t credits;
    const char* onglet;
    bool en_ligne;
    const char* attendu;
  } cas[] = {
      {vide, marche, 300, "marche", false, "Commandement (hors ligne)"},
      {vide, marche, 300, "marche", true, "Commandement"},
      {sans, vide, -1, "carriere", true, "Commandement · sans carrière ·  · 150 Crédits · réputation 50"},
      {carriere, marche, -1, "carriere", true,
       "Commandement · Industriel · Contremaître · 420 Crédits · réputation 61"},
      {carriere, marche, 380, "marche", true,
       "Commandement · Industriel · Contremaître · 380 Crédits · réputation 58"},
      {carriere, marche_sans_rep, 370, "marche", true,
       "Commandement · Industriel · Contremaître · 370 Crédits · réputation 61"},
      {carriere, marche, 105, "scores", true,
       "Commandement · Industriel · Contremaître · 105 Crédits · réputation 61"},
      {carriere, marche, 0, "menaces", true, "Commandement · Industriel · Contremaître · 0 Crédits · réputation 61"},
  };
  // Les fiches passent par leur lecteur, comme une réponse du serveur ; un objet vide : aucune fiche encore.
  std::string raison;
  auto fc = [&raison](const Json& j) { return j.empty() ? std::nullopt : jeu::lire_carriere(j, raison); };
  auto fm = [&raison](const Json& j) { return j.empty() ? std::nullopt : jeu::lire_marche(j, raison); };
  for (const Cas& k : cas) {
    const auto c = fc(k.c);
    const auto m = fm(k.m);
    ASSERT_EQ(c.has_value(), !k.c.empty()) << raison;
    ASSERT_EQ(m.has_value(), !k.m.empty()) << raison;
    EXPECT_EQ(EcranCommandement::texte_haut(c, m, k.credits, k.onglet, k.en_ligne), k.attendu) << k.attendu;
  }
}

TEST(EmpreinteCommandement, RevisionDeLaFicheEtStockDuDepot) {
  const auto e = [](const std::string& onglet, std::uint64_t revision, const std::string& vue = "annonces",
                    const Json* stock = nullptr) {
    return EcranCommandement::empreinte(onglet, vue, "", "general", true, revision, stock);
  };
  // La fiche de l'onglet compte par sa révision (qui n'avance que quand la fiche typée change).
  EXPECT_EQ(e("marche", 3), e("marche", 3));
  EXPECT_NE(e("marche", 3), e("marche", 4));
  const std::uint64_t a = 3;
  // Tout ce qui se voit entre dans l'empreinte : onglet, vue, filtre, tableau, liaison.
  const std::string base = EcranCommandement::empreinte("marche", "annonces", "", "general", true, a);
  for (const std::string& autre : {EcranCommandement::empreinte("carriere", "annonces", "", "general", true, a),
                                   EcranCommandement::empreinte("marche", "vendre", "", "general", true, a),
                                   EcranCommandement::empreinte("marche", "annonces", "kervo", "general", true, a),
                                   EcranCommandement::empreinte("marche", "annonces", "", "cie", true, a),
                                   EcranCommandement::empreinte("marche", "annonces", "", "general", false, a)})
    EXPECT_NE(autre, base);
  // Le stock de la base ne compte qu'en vue du dépôt.
  const Json s1 = {{"kervo", 100.0}}, s2 = {{"kervo", 101.5}};
  EXPECT_EQ(e("marche", a, "annonces", &s1), e("marche", a, "annonces", &s2));
  EXPECT_NE(e("marche", a, "depot", &s1), e("marche", a, "depot", &s2));
}

TEST_F(EcranHorsLigne, CartePretAussitotLigneDuHautEtRetour) {
  auto robot = std::make_unique<Robot>();
  Robot* rb = arbre.racine().ajouter(std::move(robot));
  EcranCommandement* e = ouvrir("base_arriere");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(rb->ouvertures, 1);
  EXPECT_TRUE(e->pret);
  EXPECT_FALSE(e->occupe);
  EXPECT_EQ(e->onglet, "carriere");
  EXPECT_EQ(e->ligne_haut->texte(), "Commandement (hors ligne)");
  EXPECT_EQ(e->ligne_message->texte(), EcranCommandement::MESSAGE_HORS_LIGNE);
  ASSERT_EQ(e->contenu->nombre_enfants(), 1u) << "une seule carte";
  const std::string carte = textes(*e->contenu);
  EXPECT_EQ(carte, std::string("Hors ligne\n") + EcranCommandement::TEXTE_CARTE_HORS_LIGNE + "\n");
  // Les onglets se changent encore, sans relecture ; la carte reste.
  const auto empreinte = e->_empreinte;
  r->lancer(e->ouvrir("marche"));
  arbre.image(0.016);
  EXPECT_EQ(cmd->dernier_onglet, "marche");
  EXPECT_EQ(textes(*e->contenu), carte);
  EXPECT_NE(e->_empreinte, empreinte);
  // Hors ligne, rien ne se relit, même après bien plus de 15 s.
  for (int i = 0; i < 40; ++i) arbre.image(0.5);
  EXPECT_FALSE(e->occupe);
  e->revenir();
  arbre.image(0.016);
  EXPECT_EQ(arbre.nom_ecran_courant(), "base_arriere");
}

TEST_F(EcranHorsLigne, LeDernierOngletSuitDUneOuvertureALAutre) {
  EcranCommandement* e = ouvrir("campagne", "scores");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->onglet, "scores");
  e->revenir();
  arbre.image(0.016);
  EXPECT_EQ(arbre.nom_ecran_courant(), "campagne");
  e = ouvrir("base_arriere");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->onglet, "scores") << "la base n'impose pas d'onglet : le dernier revient";
  EXPECT_EQ(cmd->retour, "base_arriere");
}

TEST_F(EcranHorsLigne, PendantUneSaisieDansLeContenuRienNEstRefait) {
  EcranCommandement* e = ouvrir("base_arriere");
  ASSERT_NE(e, nullptr);
  moteur::GestionnaireUi& ui = moteur::GestionnaireUi::de(arbre);
  // Un champ de texte, puis un champ de nombre, dans le contenu, avec le focus : les données changent, le
  // contenu reste.
  for (int credits : {12, 13}) {
    const auto avant = e->_empreinte;
    moteur::Controle* champ = credits == 12
                                  ? static_cast<moteur::Controle*>(e->contenu->creer<moteur::ChampTexte>("VenteLots"))
                                  : e->contenu->creer<moteur::Compteur>("VentePrix");
    champ->regler_mode_focus(moteur::ModeFocus::tout);
    const std::string nom = champ->nom();  // le champ est détruit quand le contenu se refait
    arbre.image(0.016);
    ui.regler_focus(champ);
    ASSERT_EQ(ui.focus(), champ);
    std::string raison;
    ASSERT_TRUE(cmd->prendre_carriere(
        Json{{"carriere", "combattant"}, {"carriere_nom", "Combattant"}, {"credits", credits}}, raison))
        << raison;
    cmd->change.emettre();
    EXPECT_EQ(e->contenu->trouver_descendant(champ->nom()), champ) << champ->nom();
    EXPECT_EQ(e->_empreinte, avant) << "l'empreinte reste : la mise à jour suivante refera";
    EXPECT_EQ(e->ligne_haut->texte(),
              moteur::formater("Commandement · Combattant ·  · %d Crédits · réputation 50", credits))
        << "la ligne du haut suit toujours";
    // Un appui hors du champ (le coin du fond, qu'aucun contrôle ne prend) le quitte : l'image suivante refait
    // le contenu, sans autre changement des données.
    arbre.injecter(moteur::Evenement::clic({2.0f, 2.0f}, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic({2.0f, 2.0f}, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
    EXPECT_EQ(ui.focus(), nullptr);
    EXPECT_EQ(e->contenu->trouver_descendant(nom), nullptr);
    EXPECT_NE(e->_empreinte, avant);
    arbre.image(0.016);
  }
  // Le focus hors du contenu n'arrête rien.
  auto* racine = dynamic_cast<moteur::Controle*>(e->trouver_descendant("Racine"));
  ASSERT_NE(racine, nullptr);
  moteur::Controle* dehors = racine->creer<moteur::ChampTexte>("Ailleurs");
  arbre.image(0.016);
  ui.regler_focus(dehors);
  const auto avant = e->_empreinte;
  std::string raison;
  ASSERT_TRUE(cmd->prendre_carriere(
      Json{{"carriere", "combattant"}, {"carriere_nom", "Combattant"}, {"credits", 14}}, raison))
      << raison;
  cmd->change.emettre();
  EXPECT_NE(e->_empreinte, avant);
  ui.regler_focus(nullptr);
  // Les mêmes données une seconde fois : rien n'est refait (les mêmes composants).
  arbre.image(0.016);
  const moteur::Noeud* carte = e->contenu->enfant(0);
  cmd->change.emettre();
  EXPECT_EQ(e->contenu->enfant(0), carte);
}

TEST_F(EcranHorsLigne, EffetsNeutresHorsLigneEtVeilleurToujoursPlace) {
  cmd->effets = {{"subi_blindes", 0.8}, {"veilleur", 0.0}};
  // Hors ligne : tout effet vaut 1, quoi qu'ait laissé une session en ligne.
  EXPECT_EQ(cmd->effet(Commandement::SUBI_BLINDES), 1.0);
  jeu::ConfigBataille hors = jeu::configurer_bataille(arbre);
  EXPECT_FALSE(hors.a_effets()) << "la bataille hors ligne ne reçoit aucun effet";
  EXPECT_EQ(hors.effet(Commandement::VEILLEUR), 1.0);
  // En ligne : les valeurs du serveur, 1 pour une clé absente ; la bataille en reçoit la copie.
  r->mode = "en_ligne";
  EXPECT_EQ(cmd->effet(Commandement::SUBI_BLINDES), 0.8);
  EXPECT_EQ(cmd->effet(Commandement::DEGATS_OBUS), 1.0);
  jeu::ConfigBataille en = jeu::configurer_bataille(arbre);
  EXPECT_TRUE(en.a_effets());
  EXPECT_EQ(en.effet(Commandement::VEILLEUR), 0.0);
  cmd->effets.clear();
  EXPECT_EQ(cmd->effet(Commandement::SUBI_BLINDES), 1.0);
  r->mode = "hors_ligne";
}

TEST(ServiceCommandement, ReferencesDEcriture) {
  const std::string a = Commandement::nouvelle_ref(), b = Commandement::nouvelle_ref();
  EXPECT_EQ(a.size(), 24u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
}

// La fiche de progression devant des corps hostiles : refusée entière quand sa forme ferait tomber l'onglet,
// ses effets hors de toute plage plausible laissés neutres.
TEST(ServiceCommandement, FicheDeProgressionDevantDesCorpsHostiles) {
  const Json bonne = {{"grade_nom", "Lieutenant"},
                      {"arbres", Json::array({Json{{"nom", "Blindés"},
                                                   {"noeuds", Json::array({Json{{"id", "a"}, {"palier", 1}}})}}})},
                      {"grades", Json::array({Json{{"nom", "I"}}})},
                      {"doctrines", Json::array({"a"})},
                      {"effets", {{"vitesse_blindes", 1.1}, {"veilleur", 2.0}}}};
  std::string raison;
  ASSERT_TRUE(jeu::lire_progression(bonne, raison).has_value()) << raison;
  struct Cas {
    const char* quoi;
    const char* cle;
    Json valeur;
    const char* raison;
  };
  const Cas refusees[] = {
      {"arbre nul", "arbres", Json::array({nullptr}), "arbres"},
      {"arbres pas une liste", "arbres", "tous", "arbres"},
      {"nœud nul", "arbres", Json::array({Json{{"nom", "x"}, {"noeuds", Json::array({nullptr})}}}), "noeuds"},
      {"nœuds pas une liste", "arbres", Json::array({Json{{"noeuds", 3}}}), "noeuds"},
      {"grade pas un objet", "grades", Json::array({"I"}), "grades"},
      {"doctrine pas un texte", "doctrines", Json::array({7}), "doctrines"},
      {"effets pas un objet", "effets", Json::array(), "effets"},
  };
  for (const Cas& c : refusees) {
    Json d = bonne;
    d[c.cle] = c.valeur;
    EXPECT_FALSE(jeu::lire_progression(d, raison).has_value()) << c.quoi;
    EXPECT_NE(raison.find(c.raison), std::string::npos) << c.quoi << " : " << raison;
  }
  EXPECT_FALSE(jeu::lire_progression(Json::array(), raison).has_value());

  // Un effet hors de 0,1 à 10 n'atteint jamais la bataille ; les autres restent.
  const std::pair<Json, bool> effets[] = {{0.1, true}, {10.0, true}, {1, true},        {0.0, false},
                                          {-2.0, false}, {1e308, false}, {10.5, false}, {"2", false}};
  for (const auto& [v, pris] : effets) {
    Json d = bonne;
    d["effets"]["degats_obus"] = v;
    const auto p = jeu::lire_progression(d, raison);
    ASSERT_TRUE(p.has_value()) << v.dump();
    EXPECT_EQ(p->effets.count("degats_obus"), pris ? 1u : 0u) << v.dump();
    EXPECT_EQ(p->effets.at("vitesse_blindes"), 1.1) << v.dump();
  }
}
