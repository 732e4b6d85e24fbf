#pragma once
// Forces spéciales des deux camps (déguisement en civils, marquage des cibles, renseignement sur la
// logistique ennemie) et munitions rôdeuses (lancement, priorités, choix de la cible, relevés).
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {
class Unite;
}

namespace jeu {

// Un démasquage : qui, de quel camp, pourquoi, quand.
struct Demasquage {
  std::string nom;
  int camp = 0;
  std::string cause;
  double temps = 0.0;
};

// Une explosion de munition rôdeuse sur sa cible.
struct ImpactRodeuse {
  moteur::LienTenu<Unite> cible;
  std::string type;
  int priorite = 0;
  bool marquee = false;
  double pv_avant = 0.0;
  double pv_apres = 0.0;
  int camp = 0;  // celui de la munition
};

// Une munition rôdeuse perdue : "brouillee" ou "autonomie".
struct PerteRodeuse {
  std::string cause;
  int camp = 0;
};

class Speciales : public ComposantBataille {
 public:
  Speciales();

  // Pas des marques et du renseignement, s.
  static constexpr double PERIODE = 0.5;

  // --- Forces spéciales ---
  // Par camp : il suit la MSR de l'autre camp (jamais remis à faux pendant la bataille).
  std::array<bool, 2> msr_suivie{false, false};
  // Par camp : les gisements tenus par l'ennemi qu'il a repérés (indices dans `gisements` de la
  // logistique), jamais raccourcis.
  std::array<std::vector<std::size_t>, 2> postes_reperes;
  std::vector<Demasquage> demasquages;
  double _t = 0.0;

  // "" quand l'unité est déguisée (ou l'était déjà), sinon la raison du refus.
  // Pourquoi cette unité ne peut pas se déguiser maintenant ("" : elle le peut, ou l'est déjà), sans rien
  // changer.
  std::string refus_deguisement(const Unite* u) const;
  std::string deguiser(Unite* u);
  // Ôte le déguisement et le fait savoir ; rien pour une unité qui n'est pas déguisée.
  void demasquer(Unite& u, const std::string& cause);
  // 1,25 contre une cible marquée pour ce camp, 1,0 sinon (et sans cible).
  static double mult_marque(const Unite* cible, int camp);
  static double mult_marque(const Unite& cible, int camp) { return mult_marque(&cible, camp); }
  // Le camp connaît la cible par le renseignement (MSR suivie, poste repéré, habitants).
  bool renseigne(int camp, const Unite& cible) const;

  // --- Munitions rôdeuses ---
  int lancees = 0;
  std::vector<ImpactRodeuse> impacts;
  std::vector<PerteRodeuse> perdues;
  // Cibles passées à cause de civils proches (au choix de la cible et en plongée abandonnée).
  int evitees = 0;

  // La munition lancée par `l` vers `zone`, ou nul quand rien n'est parti.
  Unite* lancer_rodeuse(Unite* l, glm::vec3 zone);
  // Priorité de cible 0..3 (0 : jamais choisie) et son nom.
  static int priorite(const Unite& e);
  static std::string nom_priorite(int p);
  // La meilleure cible de la munition, ou nul.
  Unite* choisir_cible(Unite& r);
  // Comptes rendus du vol de la munition.
  void rodeuse_cible(Unite& r, Unite& c);
  void rodeuse_impact(Unite& r, Unite& c, double pv_avant);
  void rodeuse_perdue(Unite& r, const std::string& cause);

  // Étapes (publiques pour les essais).
  void _test_demasquage(Unite& u, double dt);
  void _marquer();
  void _renseigner();

 protected:
  void tic(double pas) override;
};

}  // namespace jeu
