#pragma once
// Champ de nombre entier borné : un champ de texte qui ne prend que des chiffres. Chaque frappe donne la valeur,
// ramenée entre ses bornes (un champ vidé vaut la borne basse) ; les flèches haut et bas la changent d'une
// unité ; Entrée, Échap ou un appui ailleurs finissent la saisie, et le champ réécrit alors la valeur qu'il
// donne. Le joueur y tape : l'écran du commandement ne refait pas son contenu tant que le champ a le focus.
#include <cstdint>
#include <string>

#include "moteur/base/signal.h"
#include "moteur/ui/champ_texte.h"

namespace jeu {

class ChampNombre : public moteur::ChampTexte {
 public:
  ChampNombre(std::string nom, std::int64_t min, std::int64_t max, std::int64_t valeur);

  std::int64_t valeur() const { return _valeur; }
  std::int64_t min() const { return _min; }
  std::int64_t max() const { return _max; }
  // Règle la valeur (bornée) et l'écrit, sans signal.
  void regler_valeur(std::int64_t v);
  // La valeur que donne un texte de chiffres, bornée : un texte vide donne la borne basse.
  static std::int64_t lire(const std::string& chiffres, std::int64_t min, std::int64_t max);

  moteur::Signal<std::int64_t> valeur_changee;  // à chaque frappe qui change la valeur

 protected:
  void entree_gui(moteur::Evenement& e) override;
  void focus_change(bool a) override;

 private:
  std::int64_t _min, _max, _valeur;
  void _prendre(std::int64_t v);
};

}  // namespace jeu
