#pragma once
// Ce que partagent les essais en ligne : le serveur de la fixture ctest, des comptes neufs, et les
// routines du service qu'on fait tourner jusqu'au bout.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "moteur/donnees/alea_sur.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/tache.h"

namespace essais_en_ligne {

// Le port du serveur de la fixture, écrit par serveur_essai/tests/demarrer.sh.
inline int port_fixture() {
  return std::atoi(
      moteur::Fichiers::lire((std::filesystem::path(KERVO_SERVEUR_DOSSIER) / "port").string()).value_or("0").c_str());
}

// Un nom de compte neuf à chaque essai (la fixture garde sa base d'un essai à l'autre).
inline std::string nom_neuf(const char* tete) { return std::string(tete) + moteur::hex_sur(4); }

// Une routine finie dont on garde le résultat.
template <class T>
moteur::Tache<> recevoir(moteur::Tache<T> t, std::shared_ptr<std::optional<T>> sortie) {
  *sortie = co_await t;
}
inline moteur::Tache<> finir(moteur::Tache<> t, std::shared_ptr<bool> fini) {
  co_await t;
  *fini = true;
}

}  // namespace essais_en_ligne
