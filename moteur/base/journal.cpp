#include "moteur/base/journal.h"

#include <cstdio>

namespace moteur {
namespace {
CapteurJournal& capteur() {
  static CapteurJournal c;
  return c;
}

void emettre(std::string ligne, bool avertissement) {
  if (capteur()) {
    capteur()(ligne, avertissement);
    return;
  }
  ligne.push_back('\n');
  std::FILE* f = avertissement ? stderr : stdout;
  std::fwrite(ligne.data(), 1, ligne.size(), f);
  std::fflush(f);
}
}  // namespace

void journal(std::string_view texte) { emettre("[kervo] " + std::string(texte), false); }
void avertir(std::string_view texte) { emettre("[kervo] " + std::string(texte), true); }
void journal_brut(std::string_view texte) { emettre(std::string(texte), false); }
void capter_journal(CapteurJournal c) { capteur() = std::move(c); }

CaptureJournal::CaptureJournal() {
  capter_journal([this](const std::string& ligne, bool) {
    _texte += ligne;
    _texte.push_back('\n');
  });
}
CaptureJournal::~CaptureJournal() { capter_journal(nullptr); }

}  // namespace moteur
