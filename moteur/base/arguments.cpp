#include "moteur/base/arguments.h"

#include <algorithm>
#include <cstdlib>

namespace moteur {
namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}
}  // namespace

void Arguments::definir(int argc, char** argv) {
  std::vector<std::string> v;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--" && v.empty()) continue;
    v.push_back(std::move(s));
  }
  definir(std::move(v));
}
void Arguments::definir(std::vector<std::string> a) { args() = std::move(a); }
const std::vector<std::string>& Arguments::liste() { return args(); }
bool Arguments::a(const std::string& option) {
  return std::find(args().begin(), args().end(), option) != args().end();
}
std::optional<std::string> Arguments::valeur(const std::string& option) {
  auto& a = args();
  auto it = std::find(a.begin(), a.end(), option);
  if (it == a.end() || it + 1 == a.end()) return std::nullopt;
  return *(it + 1);
}

std::string dossier_home() {
  const char* h = std::getenv("HOME");
  return h ? h : "";
}

}  // namespace moteur
