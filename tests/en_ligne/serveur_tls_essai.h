#pragma once
// Un vrai serveur HTTPS tenu par un essai (cpp-httplib) : son certificat, fait pour la boucle locale, est
// écrit là où le jeu lit le certificat épinglé (DOSSIER/reseau/serveur_essai.crt), sa clé à côté.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "moteur/reseau/certificats.h"

namespace essais_en_ligne {

inline std::unique_ptr<httplib::SSLServer> serveur_tls_essai(const std::filesystem::path& dossier) {
  moteur::CertificatGenere c;
  EXPECT_TRUE(moteur::generer_certificat("essai", {"localhost", "127.0.0.1"}, 30, c));
  std::filesystem::create_directories(dossier / "reseau");
  const std::filesystem::path crt = dossier / "reseau" / "serveur_essai.crt", cle = dossier / "cle.pem";
  std::ofstream(crt) << c.certificat_pem;
  std::ofstream(cle) << c.cle_pem;
  return std::make_unique<httplib::SSLServer>(crt.c_str(), cle.c_str());
}

}  // namespace essais_en_ligne
