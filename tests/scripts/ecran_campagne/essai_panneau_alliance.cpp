// Les textes du panneau d'alliance : l'heure locale d'un message (décalage positif, négatif, passage de
// minuit), les noms et messages d'autres joueurs en texte simple (balises telles quelles, caractères de
// commande et marques de sens d'écriture ôtés), l'invitation au singulier et au pluriel, le refus de message.
#include <gtest/gtest.h>

#include "scripts/ecran_campagne/panneau_alliance.h"
#include "scripts/enligne/fiches_commandement.h"

namespace {

using jeu::PanneauAlliance;
using moteur::Json;

// Un message, un membre, une invitation tels que le panneau les reçoit : lus d'un corps du serveur par la fiche
// d'alliance (nettoyés et bornés là).
std::optional<jeu::FicheAlliance> lue(const Json& corps) {
  std::string raison;
  auto f = jeu::lire_alliance(corps, raison);
  EXPECT_TRUE(f) << raison;
  return f;
}
jeu::MessageAlliance message(const Json& m) {
  const auto f = lue(Json{{"alliance", {{"messages", Json::array({m})}}}});
  return f && f->alliance && !f->alliance->messages.empty() ? f->alliance->messages[0] : jeu::MessageAlliance{};
}
jeu::MembreAlliance membre(const Json& m) {
  const auto f = lue(Json{{"alliance", {{"membres", Json::array({m})}}}});
  return f && f->alliance && !f->alliance->membres.empty() ? f->alliance->membres[0] : jeu::MembreAlliance{};
}
jeu::InvitationAlliance invitation(const Json& i) {
  const auto f = lue(Json{{"invitations", Json::array({i})}});
  return f && !f->invitations.empty() ? f->invitations[0] : jeu::InvitationAlliance{};
}

TEST(PanneauAlliance, HeureLocaleDesMessages) {
  // 1 767 225 600 : le 1er janvier 2026 à 00:00 UTC.
  constexpr std::int64_t MINUIT = 1767225600;
  struct Cas {
    std::int64_t t, decalage;
    const char* attendu;
  };
  const Cas cas[] = {
      {MINUIT + 9 * 3600 + 5 * 60 + 59, 0, "09:05 Ana : salut"},
      {MINUIT + 9 * 3600 + 5 * 60, 3600, "10:05 Ana : salut"},
      {MINUIT + 23 * 3600 + 45 * 60, 5 * 3600 + 1800, "05:15 Ana : salut"},  // le lendemain
      {MINUIT + 2 * 3600, -5 * 3600, "21:00 Ana : salut"},                    // la veille
      {0, -3600, "23:00 Ana : salut"},                                        // avant 1970
  };
  for (const Cas& k : cas)
    EXPECT_EQ(PanneauAlliance::ligne_message(message(Json{{"t", k.t}, {"nom", "Ana"}, {"texte", "salut"}, {"compte", "7"}}),
                                             k.decalage),
              k.attendu)
        << k.t << " " << k.decalage;
  // Une heure écrite en réel sans fraction, ou absente ; une heure à fraction n'est pas une heure : la fiche
  // entière est refusée, le panneau ne la voit pas.
  EXPECT_EQ(PanneauAlliance::ligne_message(message(Json{{"t", MINUIT + 61.0}, {"nom", "Ana"}, {"texte", "x"}}), 0),
            "00:01 Ana : x");
  EXPECT_EQ(PanneauAlliance::ligne_message(message(Json{{"nom", "Ana"}, {"texte", "x"}}), 0), "00:00 Ana : x");
  std::string raison;
  EXPECT_FALSE(jeu::lire_alliance(
      Json{{"alliance", {{"messages", Json::array({{{"t", MINUIT + 61.9}, {"nom", "Ana"}, {"texte", "x"}}})}}}}, raison));
  // Un avis du serveur (ni compte ni nom d'auteur, comme l'arrivée d'un membre) se dit du serveur, jamais avec un
  // auteur vide ; un avis qui porte un nom le garde.
  EXPECT_EQ(PanneauAlliance::ligne_message(
                message(Json{{"t", MINUIT + 3600}, {"nom", ""}, {"texte", "Bo rejoint l'alliance"}, {"compte", ""}}), 0),
            "01:00 Serveur : Bo rejoint l'alliance");
  EXPECT_EQ(PanneauAlliance::ligne_message(message(Json{{"t", MINUIT}, {"nom", "\xe2\x80\xae\x07"}, {"texte", "Alliance fondée par Ana"}}), 0),
            "00:00 Serveur : Alliance fondée par Ana");
  EXPECT_EQ(PanneauAlliance::ligne_message(message(Json{{"t", MINUIT}, {"nom", "Veille"}, {"texte", "x"}, {"compte", ""}}), 0),
            "00:00 Veille : x");
  EXPECT_TRUE(PanneauAlliance::est_avis(message(Json{{"compte", ""}})));
  EXPECT_TRUE(PanneauAlliance::est_avis(message(Json{{"nom", "Serveur"}})));
  EXPECT_FALSE(PanneauAlliance::est_avis(message(Json{{"compte", "7"}})));
}

TEST(PanneauAlliance, NomsEtMessagesEnTexteSimple) {
  const std::string balises = "<b>[color=red]Loup[/color]</b> &amp; %s";
  // Balises et « % » montrés tels quels ; retour à la ligne, tabulation, cloche, C1 et renversement ôtés.
  const Json m{{"t", 0},
               {"nom", "Ana\u202e\x07"},
               {"texte", balises + "\n\tfin\x1b[31m\u0085\u2066"},
               {"compte", "7"}};
  EXPECT_EQ(PanneauAlliance::ligne_message(message(m), 0), "00:00 Ana : " + balises + "fin[31m");
  EXPECT_EQ(PanneauAlliance::ligne_membre(membre(Json{{"nom", "<i>Bo</i>\r\n"}, {"chef", true}, {"moi", true}})),
            "★ <i>Bo</i> (vous)");
  EXPECT_EQ(PanneauAlliance::ligne_membre(membre(Json{{"nom", "Cy"}, {"chef", false}})), "• Cy");
  // Un message de plus de 200 caractères est coupé à 200 ; un nom à 40.
  const Json long_{{"t", 0}, {"nom", std::string(60, 'n')}, {"texte", std::string(250, 'a')}};
  EXPECT_EQ(PanneauAlliance::ligne_message(message(long_), 0), "00:00 " + std::string(40, 'n') + " : " + std::string(200, 'a'));
}

TEST(PanneauAlliance, InvitationsEtRefusDeMessage) {
  EXPECT_EQ(PanneauAlliance::ligne_invitation(
                invitation(Json{{"id", "a3"}, {"sigle", "LP"}, {"nom", "Loups"}, {"chef_nom", "Ana"}, {"membres", 1}})),
            "Invitation : [LP] Loups (chef Ana, 1 membre)");
  EXPECT_EQ(PanneauAlliance::ligne_invitation(invitation(
                Json{{"id", "a3"}, {"sigle", "LP\x1b"}, {"nom", "[b]Loups"}, {"chef_nom", "Ana"}, {"membres", 4}})),
            "Invitation : [LP] [b]Loups (chef Ana, 4 membres)");
  EXPECT_EQ(PanneauAlliance::raison_message("message refusé : pas de lien"), "pas de lien");
  EXPECT_EQ(PanneauAlliance::raison_message("vous n'êtes dans aucune alliance"), "vous n'êtes dans aucune alliance");
  EXPECT_EQ(PanneauAlliance::raison_message("délai dépassé : message refusé : x"), "délai dépassé : message refusé : x");
}

}  // namespace
