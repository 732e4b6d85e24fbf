#pragma once
// Des serveurs lancés par les essais eux-mêmes (pour les tuer, les relancer, ou les charger sans gêner la
// fixture) : le programme, un dossier jetable, sa propre paire de certificat.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "serveur_essai/tests/https.h"

namespace essai_https {

namespace fs = std::filesystem;

// Un serveur lancé par l'essai, sa sortie standard lue jusqu'à la ligne « prêt ».
struct Lance {
  pid_t pid = -1;
  int port = 0;
  std::string premiere_ligne;
};
inline Lance lancer(const std::vector<std::string>& args, const fs::path& journal) {
  int tube[2];
  if (::pipe(tube) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(tube[1], 1);
    const int j = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(j, 2);
    ::close(tube[0]);
    std::vector<char*> argv;
    std::string prog = KERVO_SERVEUR_PROGRAMME;
    argv.push_back(prog.data());
    std::vector<std::string> copie = args;
    for (auto& a : copie) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(prog.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(tube[1]);
  Lance l;
  l.pid = pid;
  char c;
  while (::read(tube[0], &c, 1) == 1 && c != '\n') l.premiere_ligne.push_back(c);
  ::close(tube[0]);
  for (const std::string tete : {"[kervo-serveur] prêt : https://127.0.0.1:", "[kervo-serveur] prêt : https://[::1]:"})
    if (l.premiere_ligne.rfind(tete, 0) == 0) l.port = std::atoi(l.premiere_ligne.c_str() + tete.size());
  return l;
}
inline int attendre(pid_t pid) {
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut);
}

class Dossier {
 public:
  Dossier() {
    std::string modele = (fs::temp_directory_path() / "serveur-https-XXXXXX").string();
    chemin = ::mkdtemp(modele.data());
  }
  ~Dossier() { fs::remove_all(chemin); }
  fs::path chemin;
};

// Un serveur à soi : dossier, certificat, base « jeu.sqlite » ; arrêté proprement à la fin de l'essai.
struct ServeurPrive {
  Dossier dossier;
  fs::path journal = dossier.chemin / "journal";
  fs::path base = dossier.chemin / "jeu.sqlite";
  std::string cert;
  Lance l;

  ServeurPrive() {
    const fs::path reseau = dossier.chemin / "reseau";
    attendre(lancer({"--generer-certificat", reseau.string()}, journal).pid);
    cert = lire(reseau / "serveur_essai.crt");
  }
  ~ServeurPrive() { arreter(); }
  std::vector<std::string> arguments(std::vector<std::string> plus = {}) const {
    const fs::path reseau = dossier.chemin / "reseau";
    std::vector<std::string> a = {"--port", "0", "--base", base.string(), "--certificat", (reseau / "serveur_essai.crt").string(),
                                  "--cle", (reseau / "serveur_essai.cle").string()};
    a.insert(a.end(), plus.begin(), plus.end());
    return a;
  }
  // Rend le port, 0 quand le serveur ne démarre pas (son statut de sortie dans `sortie`).
  int demarrer(std::vector<std::string> plus = {}) {
    l = lancer(arguments(std::move(plus)), journal);
    if (l.port == 0 && l.pid > 0) {
      sortie = attendre(l.pid);
      l.pid = -1;
    }
    return l.port;
  }
  int arreter() {
    if (l.pid <= 0) return sortie;
    ::kill(l.pid, SIGTERM);
    sortie = attendre(l.pid);
    l.pid = -1;
    return sortie;
  }
  int sortie = 0;
};

}  // namespace essai_https
