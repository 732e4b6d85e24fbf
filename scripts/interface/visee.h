#pragma once
// Les actions qui attendent un point de la carte, tenues par l'interface : lesquelles sont ouvertes,
// ce qui les précise (l'ouvrage, la mission), et la table qui dit, une seule fois, dans quel ordre un
// toucher les sert et ce que chacune fait du point. La bataille les voit par `PorteAttentes`
// (`Principal::attentes()`) : ses boutons les ouvrent et les coupent, ses textes les lisent.
#include <array>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/appui/attentes.h"

namespace jeu {

class Gestes;

class Visee : public moteur::Objet, public PorteAttentes {
 public:
  // Une action qui attend un point : son nom, ce qu'elle fait du toucher (lire le point ou l'ennemi
  // dessous, soumettre l'ordre, montrer l'anneau) et les attentes qu'elle ferme quand son bouton l'arme
  // (`bit`). Elle se ferme au toucher même.
  struct Action {
    Attente cle;
    void (*servir)(Gestes& g, glm::vec2 ecran);
    unsigned coupe = 0;
  };
  static constexpr unsigned bit(Attente a) { return 1u << static_cast<unsigned>(a); }
  // Les actions, dans l'ordre où un toucher les sert : la première ouverte prend le point, seule ;
  // les autres attendent les touchers suivants.
  static const std::array<Action, NB_ATTENTES> ACTIONS;

  bool attend(Attente a) const override;
  const std::string& precision(Attente a) const override;
  void armer(Attente a, const std::string& precision = {}) override;
  void ouvrir(Attente a, const std::string& precision = {}) override;
  void couper(Attente a) override;
  const std::string& consigne() const override { return _consigne; }
  void armer_consigne(const std::string& c) override { _consigne = c; }
  // L'action qu'un toucher servirait maintenant ; aucune ouverte : rien.
  std::optional<Attente> premiere() const;
  // Le toucher : la première action ouverte le prend et se ferme ; faux si rien n'attend.
  bool servir(Gestes& g, glm::vec2 ecran);

 private:
  std::array<bool, NB_ATTENTES> _ouvertes{};
  std::array<std::string, NB_ATTENTES> _precisions;
  std::string _consigne;
};

}  // namespace jeu
