#pragma once
// Journal du programme : chaque ligne de la console commence par « [kervo] ».
#include <functional>
#include <string>
#include <string_view>

namespace moteur {

// Écrit « [kervo] texte » sur la sortie standard (ou vers le capteur installé).
void journal(std::string_view texte);
// Avertissement « [kervo] texte » sur la sortie d'erreur (ou vers le capteur installé).
void avertir(std::string_view texte);
// Ligne sans préfixe (résumé de l'outil d'export, rapport de simulation).
void journal_brut(std::string_view texte);

// Capteur des lignes écrites (préfixe compris), pour les essais. Rendre nullptr pour revenir à la console.
// Le second argument vaut true pour un avertissement.
using CapteurJournal = std::function<void(const std::string& ligne, bool avertissement)>;
void capter_journal(CapteurJournal capteur);

// Capture les lignes le temps d'une portée (essais).
class CaptureJournal {
 public:
  CaptureJournal();
  ~CaptureJournal();
  CaptureJournal(const CaptureJournal&) = delete;
  CaptureJournal& operator=(const CaptureJournal&) = delete;
  const std::string& texte() const { return _texte; }
  bool contient(std::string_view morceau) const { return _texte.find(morceau) != std::string::npos; }
  void vider() { _texte.clear(); }

 private:
  std::string _texte;
};

}  // namespace moteur
