#pragma once
// Dossier jetable propre à chaque essai, dans le HOME temporaire des essais.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class DossierEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    _dossier = (std::filesystem::path(std::getenv("HOME")) / nom).string();
    std::filesystem::remove_all(_dossier);
    std::filesystem::create_directories(_dossier);
  }
  void TearDown() override { std::filesystem::remove_all(_dossier); }
  std::string chemin(const std::string& nom) const { return _dossier + "/" + nom; }
  std::string _dossier;
};
