// Point d'entrée des essais : un dossier utilisateur jetable pour chaque processus d'essai.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  // Les essais n'écrivent jamais dans le vrai dossier de l'utilisateur.
  std::string modele = (std::filesystem::temp_directory_path() / "kervo-essai-XXXXXX").string();
  if (char* d = mkdtemp(modele.data())) setenv("HOME", d, 1);
  ::testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(modele, ec);
  return r;
}
