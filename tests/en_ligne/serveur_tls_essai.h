#pragma once
// Un vrai serveur HTTPS tenu par un essai (cpp-httplib) : son certificat, fait pour la boucle locale, est
// écrit là où le jeu lit le certificat épinglé (DOSSIER/reseau/serveur_essai.crt), sa clé à côté.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// Un serveur de l'essai dont chaque chemin rend le corps noté pour lui (404 « inconnu » sinon) : les lectures,
// et les écritures aussi quand `ecritures`.
struct ServeurCorps {
  std::unique_ptr<httplib::SSLServer> srv;
  std::thread fil;
  int port = 0;
  std::mutex m;
  std::map<std::string, std::string> corps;

  explicit ServeurCorps(const std::filesystem::path& dossier, bool ecritures = false) {
    srv = serveur_tls_essai(dossier);
    auto repondre = [this](const httplib::Request& q, httplib::Response& p) {
      std::lock_guard<std::mutex> g(m);
      const auto it = corps.find(q.path);
      if (it == corps.end()) {
        p.status = 404;
        p.set_content(R"({"ok":false,"message":"inconnu"})", "application/json");
        return;
      }
      p.set_content(it->second, "application/json");
    };
    srv->Get(R"(/v1/.*)", repondre);
    if (ecritures) srv->Post(R"(/v1/.*)", repondre);
    port = srv->bind_to_any_port("127.0.0.1");
    fil = std::thread([this] { srv->listen_after_bind(); });
    while (!srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServeurCorps() {
    srv->stop();
    fil.join();
  }
  void rendre(const std::string& chemin, const std::string& texte) {
    std::lock_guard<std::mutex> g(m);
    corps[chemin] = texte;
  }
};

}  // namespace essais_en_ligne
