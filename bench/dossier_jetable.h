#pragma once
// HOME pointé sur un dossier jetable pour tout le programme de banc, effacé à la fin : un banc qui
// ouvre une bataille rapide démarre la base hors ligne, qui ne doit jamais écrire la vraie base.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct DossierJetable {
  std::string chemin;
  DossierJetable() {
    std::string modele = (std::filesystem::temp_directory_path() / "kervo-banc-XXXXXX").string();
    if (char* d = mkdtemp(modele.data())) {
      chemin = d;
      setenv("HOME", d, 1);
    }
  }
  ~DossierJetable() {
    std::error_code ec;
    if (!chemin.empty()) std::filesystem::remove_all(chemin, ec);
  }
};
