#include <gtest/gtest.h>

#include "moteur/base/journal.h"

TEST(Journal, PrefixeEtCapture) {
  moteur::CaptureJournal c;
  moteur::journal("terrain construit en 12 ms");
  moteur::avertir("sauvegarde illisible");
  moteur::journal_brut("résumé");
  EXPECT_EQ(c.texte(), "[kervo] terrain construit en 12 ms\n[kervo] sauvegarde illisible\nrésumé\n");
}
