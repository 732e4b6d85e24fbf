#include "scripts/commun/captures.h"

#include <filesystem>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"

namespace jeu {

std::string dossier_captures() {
  namespace fs = std::filesystem;
  std::string d;
  if (auto v = moteur::Arguments::valeur("--captures"); v && !v->empty()) {
    d = *v;
    // Seul un « ~ » en tête désigne le dossier personnel : ailleurs il fait partie du nom.
    if (d == "~" || d.rfind("~/", 0) == 0) d = moteur::dossier_home() + d.substr(1);
  } else {
    d = (fs::path(moteur::Fichiers::dossier_programme()) / ".." / "captures").string();
  }
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(d), ec);
  if (ec) return d;
  return p.lexically_normal().string();
}

bool nom_capture_sur(const std::string& nom) {
  if (nom.empty() || nom == "." || nom == "..") return false;
  for (char c : nom)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return nom.find("..") == std::string::npos;
}

}  // namespace jeu
