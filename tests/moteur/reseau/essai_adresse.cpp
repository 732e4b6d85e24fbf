// L'adresse du serveur lue une seule fois par l'analyseur de libcurl.
#include <gtest/gtest.h>

#include "moteur/reseau/adresse.h"

using moteur::analyser_adresse;

// Each row goes through analyser_adresse once, and the failure message carries the URL so that a
// bad row can be found.
TEST(AdresseServeur, TableDesAdresses) {
  struct Cas {
    const char* url;
    bool valide;
    const char* hote;
    bool bouclage;
  };
  const Cas cas[] = {
      {"https://127.0.0.1:8443", true, "127.0.0.1", true},
      {"https://127.200.3.4", true, "127.200.3.4", true},
      {"https://[::1]:9000/jeu", true, "::1", true},
      {"https://localhost:1", true, "localhost", true},
      {"https://LOCALHOST", true, "LOCALHOST", true},
      {"https://10.0.0.1", true, "10.0.0.1", false},
      {"https://[2001:db8::1]", true, "2001:db8::1", false},
      {"https://jeu.example.org/prefixe/", true, "jeu.example.org", false},
      {"https://localhost.example.org", true, "localhost.example.org", false},
      {"http://127.0.0.1", false, "", false},
      {"ftp://127.0.0.1", false, "", false},
      {"https://127.0.0.1@autre.example.org/", false, "", false},
      {"https://u:p@127.0.0.1/", false, "", false},
      {"https://127.0.0.1/?a=1", false, "", false},
      {"https://127.0.0.1/#x", false, "", false},
      {"127.0.0.1:8443", false, "", false},
      {"https://[::1", false, "", false},
      {"", false, "", false},
  };
  for (const auto& c : cas) {
    const auto a = analyser_adresse(c.url);
    EXPECT_EQ(a.valide, c.valide) << c.url << " : " << a.erreur;
    // A refused row ends here; its host and loopback columns are fillers that are not compared.
    if (!c.valide) continue;
    EXPECT_EQ(a.hote, c.hote) << c.url;
    EXPECT_EQ(a.bouclage, c.bouclage) << c.url;
  }
  // The final slash is dropped from the path: /prefixe/ becomes /prefixe.
  EXPECT_EQ(analyser_adresse("https://jeu.example.org/prefixe/").chemin, "/prefixe");
}
