// Le panneau d'alliance de l'écran de campagne contre le serveur de la fixture, à deux joueurs : A à l'écran,
// B par de simples requêtes sous son jeton. Sans alliance (les deux textes et le formulaire, un refus du
// serveur dit), la création (A chef, la ligne du message), l'invitation par le champ, le chef qui voit
// « Chef » et « Exclure » chez l'autre seulement, les messages à l'heure locale (balises montrées telles
// quelles, avis du serveur en couleur secondaire, refus et ligne vide), la main passée puis le départ, une
// invitation refusée puis une acceptée. Un compte invité voit l'avis orange au lieu du formulaire.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "tests/en_ligne/en_ligne_essai.h"

namespace {

using jeu::EcranCampagne;
using moteur::Json;
using namespace essais_en_ligne;

// Le fuseau du processus le temps d'un essai : l'heure locale y est à 5 h 30 du temps universel.
struct Fuseau {
  std::optional<std::string> avant;
  explicit Fuseau(const char* tz) {
    if (const char* v = std::getenv("TZ")) avant = v;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Fuseau() {
    if (avant)
      setenv("TZ", avant->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
};

struct Ecran {
  moteur::Arbre arbre;
  jeu::Reseau* r = nullptr;
  jeu::Theatre* t = nullptr;
  moteur::Lien<EcranCampagne> e;

  Ecran() {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(jeu::Reseau::CONFIG));
    r = arbre.racine().creer<jeu::Reseau>();
    t = arbre.racine().creer<jeu::Theatre>();
    arbre.image(0.016);
    r->adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
    r->mode = "en_ligne";
  }
  void ouvrir() {
    EcranCampagne::enregistrer(arbre);
    arbre.changer_ecran("campagne");
    arbre.image(0.016);
    e = dynamic_cast<EcranCampagne*>(arbre.ecran_courant());
  }
  template <class T>
  T attendre(moteur::Tache<T> tache) {
    auto sortie = std::make_shared<std::optional<T>>();
    r->lancer(recevoir(std::move(tache), sortie));
    EXPECT_TRUE(jusqu_a([&] { return sortie->has_value(); }));
    return sortie->value_or(T{});
  }
  // Une requête au serveur sous ce jeton (vide : sans autorisation), hors des services.
  jeu::ReponseServeur comme(const std::string& jeton, const std::string& methode, const std::string& chemin,
                            Json corps = nullptr) {
    return attendre(r->requete(methode, chemin, std::move(corps), jeton));
  }
  template <class F>
  bool jusqu_a(F fin) {
    for (int i = 0; i < 20000; ++i) {
      if (fin()) return true;
      arbre.image(0.002);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fin();
  }
  void images(int n) {
    for (int i = 0; i < n; ++i) arbre.image(0.016);
  }
  moteur::Controle* controle(std::string_view nom) {
    auto* c = dynamic_cast<moteur::Controle*>(e->panneau_alliance->trouver_descendant(nom));
    return c && c->visible_dans_arbre() ? c : nullptr;
  }
  moteur::ChampTexte* champ(std::string_view nom) { return dynamic_cast<moteur::ChampTexte*>(controle(nom)); }
  void presser(std::string_view nom) {
    auto* b = dynamic_cast<moteur::Bouton*>(controle(nom));
    ASSERT_NE(b, nullptr) << nom;
    const glm::vec2 p = b->rect_global().centre();
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
  }
  // Le dernier bouton de ce nom dans le contenu, à l'écran.
  moteur::Bouton* dernier(std::string_view nom) {
    moteur::Bouton* r = nullptr;
    for (moteur::Controle* c : descendants(e->boite_alliance.get()))
      if (auto* b = dynamic_cast<moteur::Bouton*>(c); b && b->nom() == nom && b->visible_dans_arbre()) r = b;
    return r;
  }
  static std::vector<moteur::Controle*> descendants(moteur::Controle* racine) {
    std::vector<moteur::Controle*> r, pile{racine};
    while (!pile.empty()) {
      moteur::Controle* c = pile.back();
      pile.pop_back();
      if (!c) continue;
      r.push_back(c);
      auto enf = c->enfants_controles();
      for (auto it = enf.rbegin(); it != enf.rend(); ++it) pile.push_back(*it);
    }
    return r;
  }
  // Les textes des étiquettes sous ce contrôle, dans l'ordre de l'écran.
  static std::vector<std::string> textes(moteur::Controle* racine) {
    std::vector<std::string> r;
    for (moteur::Controle* c : descendants(racine))
      if (auto* l = dynamic_cast<moteur::Etiquette*>(c); l && !dynamic_cast<moteur::Bouton*>(c->parent_controle()))
        r.push_back(l->texte());
    return r;
  }
  // La rangée du membre dont le texte commence ainsi : l'étiquette, puis les noms de ses boutons.
  std::vector<std::string> rangee_de(const std::string& debut) {
    for (moteur::Controle* c : descendants(e->boite_alliance.get())) {
      if (c->nom().rfind("RangeeMembre", 0) != 0) continue;  // « RangeeMembre2 »… entre sœurs
      std::vector<std::string> r;
      for (moteur::Controle* x : c->enfants_controles()) {
        if (auto* b = dynamic_cast<moteur::Bouton*>(x)) r.push_back(b->nom());
        else if (auto* l = dynamic_cast<moteur::Etiquette*>(x)) r.push_back(l->texte());
      }
      if (!r.empty() && r[0].rfind(debut, 0) == 0) return r;
    }
    return {};
  }
  std::string dernier_avis() {
    std::string r;
    for (moteur::Controle* a : e->colonne_avis->enfants_controles())
      for (moteur::Controle* l : a->enfants_controles())
        if (auto* x = dynamic_cast<moteur::Etiquette*>(l)) r = x->texte();
    return r;
  }
  bool avis_est(const std::string& texte) {
    return jusqu_a([&] { return dernier_avis() == texte; });
  }
};

std::string cree(Ecran& s, const std::string& ident) {
  const jeu::ReponseServeur c = s.comme("", "POST", "/v1/compte/creer", {{"identifiant", ident}, {"mot_de_passe", "motdepasse1"}});
  EXPECT_TRUE(c.ok) << c.message;
  return moteur::json_texte(c.d, "jeton");
}

TEST(ContratReseauPanneauAlliance, SansAllianceCreationMembresMessagesEtDepart) {
  Fuseau fuseau("XYZ-5:30");
  Ecran s;
  const std::string a = nom_neuf("ala"), b = nom_neuf("alb");
  const std::string jb = cree(s, b);
  ASSERT_TRUE(s.attendre(s.r->creer_compte(a, "motdepasse1")).ok);
  s.ouvrir();
  ASSERT_TRUE(s.e);
  ASSERT_TRUE(s.jusqu_a([&] { return s.e->est_pret; }));
  EXPECT_EQ(EcranCampagne::_decalage_local(), 5 * 3600 + 1800);

  // Sans alliance ni invitation : les deux textes, le formulaire, ni liste ni ligne des messages.
  s.e->btn_alliance->activer();
  s.images(3);
  ASSERT_TRUE(s.e->panneau_alliance->visible());
  EXPECT_EQ(Ecran::textes(s.e->boite_alliance.get()),
            (std::vector<std::string>{"Alliance",
                                      "Vous n'êtes dans aucune alliance. Une alliance aide (carte partagée, messages, "
                                      "délégation) mais n'est jamais obligatoire : seul, vous jouez aussi.",
                                      "Créer une alliance (10 joueurs au plus) :"}));
  ASSERT_NE(s.champ("ChampNomAlliance"), nullptr);
  ASSERT_NE(s.champ("ChampSigle"), nullptr);
  EXPECT_EQ(s.champ("ChampNomAlliance")->longueur_max(), 24);
  EXPECT_EQ(s.champ("ChampSigle")->longueur_max(), 4);
  EXPECT_EQ(s.controle("BoutonAccepter"), nullptr);
  EXPECT_FALSE(s.e->defile_messages->visible());
  EXPECT_FALSE(s.e->ligne_message->visible());
  // Le serveur juge le nom : son refus est dit, on reste sans alliance.
  s.champ("ChampNomAlliance")->regler_texte("ab");
  s.champ("ChampSigle")->regler_texte("Q1");
  s.presser("BoutonCreerAlliance");
  EXPECT_TRUE(s.avis_est("Refusé : nom : 3 à 24 caractères")) << s.dernier_avis();
  EXPECT_FALSE(s.t->dans_alliance());

  // La création : chef, « (vous) », le sigle au bouton, la ligne du message ; ni « Chef » ni « Exclure » sur
  // sa propre rangée. Le nom s'affiche tel qu'écrit, balises comprises.
  const std::string nom = "<b>[i]Loups</i>";
  s.champ("ChampNomAlliance")->regler_texte(nom);
  s.champ("ChampSigle")->regler_texte("LP7");
  s.presser("BoutonCreerAlliance");
  ASSERT_TRUE(s.avis_est("Alliance créée")) << s.dernier_avis();
  s.images(3);
  EXPECT_EQ(s.e->btn_alliance->texte(), "Alliance [LP7]");
  EXPECT_EQ(Ecran::textes(s.e->boite_alliance.get())[0], "[LP7] " + nom);
  EXPECT_EQ(s.rangee_de("★"), (std::vector<std::string>{"★ " + a + " (vous)"}));
  EXPECT_TRUE(s.e->ligne_message->visible_dans_arbre());
  EXPECT_TRUE(s.e->defile_messages->visible_dans_arbre());
  ASSERT_NE(s.champ("ChampInviter"), nullptr);
  EXPECT_EQ(s.champ("ChampInviter")->longueur_max(), 20);
  EXPECT_EQ(s.controle("ChampNomAlliance"), nullptr);

  // L'invitation par le champ ; B la voit et l'accepte.
  s.champ("ChampInviter")->regler_texte(b);
  s.presser("BoutonInviter");
  ASSERT_TRUE(s.avis_est("Invitation envoyée à " + b)) << s.dernier_avis();
  s.images(2);
  EXPECT_EQ(Ecran::textes(s.e->boite_alliance.get()).back(), "Invités en attente : " + b);
  const jeu::ReponseServeur vue_b = s.comme(jb, "GET", "/v1/alliance");
  ASSERT_TRUE(vue_b.ok && vue_b.d["invitations"].size() == 1) << vue_b.d.dump();
  ASSERT_TRUE(s.comme(jb, "POST", "/v1/alliance/accepter", {{"alliance", vue_b.d["invitations"][0]["id"]}}).ok);
  ASSERT_TRUE(s.attendre(s.t->charger_alliance()).ok);
  s.images(2);
  EXPECT_EQ(Ecran::textes(s.e->boite_alliance.get())[1], "Chef : " + a + " · 2 / 10 membres");
  EXPECT_EQ(s.rangee_de("★"), (std::vector<std::string>{"★ " + a + " (vous)"}));
  EXPECT_EQ(s.rangee_de("•"), (std::vector<std::string>{"• " + b, "BoutonNommerChef", "BoutonExclure"}));

  // Messages. Un refus garde le texte dans la ligne (le « message refusé : » du serveur ôté) ; une ligne
  // d'espaces ne part pas ; Entrée envoie le texte sans ses espaces autour et vide la ligne.
  s.e->champ_message->regler_texte("voir https://exemple.org/carte");
  s.presser("BoutonEnvoyerMessage");
  ASSERT_TRUE(s.avis_est("Message refusé : pas de lien")) << s.dernier_avis();
  EXPECT_EQ(s.e->champ_message->texte(), "voir https://exemple.org/carte");
  const std::string de_b = "<color=red>[b]Je tiens[/b]</color> &amp; %s";
  ASSERT_TRUE(s.comme(jb, "POST", "/v1/alliance/message", {{"texte", de_b}}).ok);
  const std::size_t avant = s.comme(jb, "GET", "/v1/alliance").d["alliance"]["messages"].size();
  s.e->champ_message->regler_texte("   ");
  s.presser("BoutonEnvoyerMessage");
  s.images(20);
  EXPECT_EQ(s.comme(jb, "GET", "/v1/alliance").d["alliance"]["messages"].size(), avant);
  s.e->champ_message->regler_texte("  Bien reçu  ");
  s.e->champ_message->valide(s.e->champ_message->texte());
  ASSERT_TRUE(s.jusqu_a([&] { return s.e->champ_message->texte().empty(); })) << s.dernier_avis();
  s.images(3);
  ASSERT_NE(s.t->mon_alliance(), nullptr);
  const std::vector<jeu::MessageAlliance> messages = s.t->mon_alliance()->messages;
  ASSERT_EQ(messages.size(), avant + 1);
  std::vector<std::string> attendues;
  for (const jeu::MessageAlliance& m : messages) {
    const std::int64_t jour = (m.t + 5 * 3600 + 1800) % 86400;
    // Les avis du serveur n'ont ni compte ni nom : ils se disent du serveur.
    const bool avis = m.compte.empty();
    attendues.push_back(moteur::formater("%02d:%02d %s : %s", jour / 3600, jour / 60 % 60,
                                         m.nom.empty() && avis ? std::string("Serveur") : m.nom, m.texte));
  }
  ASSERT_EQ(Ecran::textes(s.e->liste_messages.get()), attendues);
  EXPECT_EQ(attendues[avant - 1].substr(6), b + " : " + de_b);
  EXPECT_EQ(attendues[avant].substr(6), a + " : Bien reçu");
  // Les avis du serveur (fondation, arrivée) en couleur secondaire, les messages des joueurs en couleur du texte.
  const auto lignes = s.e->liste_messages->enfants_controles();
  ASSERT_EQ(lignes.size(), messages.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const glm::vec4 c = dynamic_cast<moteur::Etiquette*>(lignes[i])->couleur_theme("texte");
    const bool avis = messages[i].compte.empty();
    EXPECT_EQ(c, (avis ? jeu::ThemeJeu::DOUX : jeu::ThemeJeu::TEXTE).vec()) << attendues[i];
  }
  EXPECT_TRUE(messages[0].compte.empty());

  // La main passée à B : A n'a plus ni « Chef », ni « Exclure », ni le champ pour inviter.
  s.presser("BoutonNommerChef");
  ASSERT_TRUE(s.avis_est(b + " devient chef")) << s.dernier_avis();
  s.images(2);
  EXPECT_EQ(s.rangee_de("•"), (std::vector<std::string>{"• " + a + " (vous)"}));
  EXPECT_EQ(s.rangee_de("★"), (std::vector<std::string>{"★ " + b}));
  EXPECT_EQ(s.dernier("BoutonExclure"), nullptr);
  EXPECT_EQ(s.controle("ChampInviter"), nullptr);

  // Le départ : de nouveau sans alliance, la ligne du message cachée, le texte du bouton rendu.
  s.presser("BoutonQuitter");
  ASSERT_TRUE(s.avis_est("Vous avez quitté l'alliance")) << s.dernier_avis();
  s.images(2);
  EXPECT_EQ(s.e->btn_alliance->texte(), "Alliance");
  EXPECT_FALSE(s.e->ligne_message->visible());
  EXPECT_NE(s.champ("ChampNomAlliance"), nullptr);

  // Une invitation de B : sa ligne, refusée ; une seconde, acceptée à l'écran.
  ASSERT_TRUE(s.comme(jb, "POST", "/v1/alliance/inviter", {{"identifiant", a}}).ok);
  ASSERT_TRUE(s.attendre(s.t->charger_alliance()).ok);
  s.images(2);
  const auto t_inv = Ecran::textes(s.e->boite_alliance.get());
  ASSERT_GE(t_inv.size(), 3u);
  EXPECT_EQ(t_inv[2], "Invitation : [LP7] " + nom + " (chef " + b + ", 1 membre)");
  s.presser("BoutonRefuser");
  ASSERT_TRUE(s.avis_est("Invitation refusée")) << s.dernier_avis();
  s.images(2);
  EXPECT_EQ(s.controle("BoutonAccepter"), nullptr);
  ASSERT_TRUE(s.comme(jb, "POST", "/v1/alliance/inviter", {{"identifiant", a}}).ok);
  ASSERT_TRUE(s.attendre(s.t->charger_alliance()).ok);
  s.images(2);
  s.presser("BoutonAccepter");
  ASSERT_TRUE(s.avis_est("Vous rejoignez [LP7]")) << s.dernier_avis();
  s.images(2);
  EXPECT_EQ(s.e->btn_alliance->texte(), "Alliance [LP7]");
  EXPECT_EQ(s.rangee_de("•"), (std::vector<std::string>{"• " + a + " (vous)"}));
}

TEST(ContratReseauPanneauAlliance, UnCompteInviteVoitLAvisAuLieuDuFormulaire) {
  Ecran s;
  ASSERT_TRUE(s.attendre(s.r->invite()).ok);
  s.ouvrir();
  ASSERT_TRUE(s.e);
  ASSERT_TRUE(s.jusqu_a([&] { return s.e->est_pret; }));
  s.e->btn_alliance->activer();
  s.images(3);
  const auto t = Ecran::textes(s.e->boite_alliance.get());
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2], "Pour créer une alliance, donnez d'abord un identifiant à votre compte (base arrière, pastille « En "
                  "ligne »).");
  EXPECT_EQ(s.controle("ChampNomAlliance"), nullptr);
  EXPECT_EQ(s.controle("BoutonCreerAlliance"), nullptr);
}

}  // namespace
