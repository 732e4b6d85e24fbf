#pragma once
// Animation de valeurs (interpolations) : étapes en série ou en parallèle, adoucissements,
// en temps de jeu ou réel, possédée par un noeud.
#include <deque>
#include <functional>

#include <glm/glm.hpp>

#include "moteur/noyau/temps.h"

namespace moteur {

enum class Adoucissement : std::uint8_t { lineaire, sinus, quad, cubique, quart, quint, expo, circ, retour, elastique, rebond };
enum class Sens : std::uint8_t { entree, sortie, entree_sortie, sortie_entree };

// Valeur adoucie de t ∈ [0, 1].
double adoucir(double t, Adoucissement a, Sens s);

class Animation : public ObjetTemps {
 public:
  // Étape personnalisée : appelle `pas` avec la valeur interpolée de `de` à `a` pendant `duree`.
  Animation& valeur(std::function<void(double)> pas, double de, double a, double duree);
  // Étape qui part de la valeur lue au moment où elle commence.
  Animation& vers(std::function<double()> lire, std::function<void(double)> regler, double a, double duree);
  // Étape sur une valeur quelconque interpolable (glm::vec3, glm::vec4…).
  template <class T>
  Animation& propriete(std::function<void(const T&)> regler, T de, T a, double duree) {
    return valeur([regler, de, a](double k) { regler(de + (a - de) * static_cast<float>(k)); }, 0.0, 1.0, duree);
  }
  Animation& intervalle(double duree);
  Animation& rappel(std::function<void()> f);
  // L'étape suivante démarre en même temps que la précédente.
  Animation& parallele();
  // Adoucissement de la dernière étape (et des suivantes si `par_defaut`).
  Animation& avec(Adoucissement a, Sens s = Sens::entree_sortie);
  Animation& par_defaut(Adoucissement a, Sens s = Sens::entree_sortie);
  Animation& boucles(int n);  // 0 : sans fin
  // Temps réel : ignore l'échelle du temps.
  Animation& en_temps_reel(bool oui = true);
  // Tourne (true) ou s'arrête (false) pendant la pause ; sans cet appel, selon le mode du propriétaire.
  Animation& pendant_pause(bool oui = true);
  // Avance aux pas fixes de la simulation (ce qu'elle pose change la bataille).
  Animation& aux_tics(bool oui = true);

  bool en_cours() const { return _active; }
  Signal<> terminee;

 private:
  friend class Arbre;
  struct Etape {
    std::function<void(double)> pas;
    std::function<double()> lire;
    std::function<void()> rappel;
    double de = 0, a = 0, duree = 0;
    double depart = 0;  // instant de début dans la passe
    Adoucissement adouc = Adoucissement::lineaire;
    Sens sens = Sens::entree_sortie;
    bool commencee = false, finie = false;
  };
  void ajouter(Etape e);
  bool avancer(double dt) override;
  void finir() override { terminee.emettre(); }

  // File à références stables : un rappel d'étape peut ajouter des étapes pendant l'avancée.
  std::deque<Etape> _etapes;
  bool _prochaine_parallele = false;
  double _fin_precedente = 0.0;  // fin de la dernière étape placée
  double _debut_precedent = 0.0;
  double _t = 0.0;
  int _boucles = 1, _boucle = 0;
  Adoucissement _adouc = Adoucissement::lineaire;
  Sens _sens = Sens::entree_sortie;
};

using PoigneeAnimation = Poignee<Animation>;

}  // namespace moteur
