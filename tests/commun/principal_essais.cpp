// Point d'entrée des essais : un dossier utilisateur jetable pour chaque processus d'essai.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  // Les essais n'écrivent jamais dans le vrai dossier de l'utilisateur : sans dossier jetable (disque
  // plein, dossier temporaire interdit), aucun essai ne tourne plutôt que de tourner sous le vrai HOME.
  std::string modele = (std::filesystem::temp_directory_path() / "kervo-essai-XXXXXX").string();
  if (mkdtemp(modele.data()) == nullptr) {
    std::fprintf(stderr, "[kervo] essais arrêtés : dossier jetable %s impossible (%s)\n", modele.c_str(),
                 std::strerror(errno));
    return 2;
  }
  setenv("HOME", modele.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(modele, ec);
  return r;
}
