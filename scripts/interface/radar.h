#pragma once
// La minicarte du coin : carte d'état-major de tout le champ, carroyage, empreinte de la caméra et
// repères. Un appui sur la carte y envoie la caméra, un appui près d'un drone le choisit, un glisser
// continue de déplacer la caméra. Tout passe par sa source (radar_contrat.h).
// Tailles en unités d'interface, relatives au coin haut gauche de la minicarte.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/ui/controle.h"
#include "scripts/interface/radar_contrat.h"

namespace moteur {
class Bouton;
class Etiquette;
class Image;
}  // namespace moteur

namespace jeu {

class Radar : public moteur::Controle {
 public:
  static constexpr float TAILLE = 168.0f;   // côté de la zone de carte
  static constexpr float ENTETE = 26.0f;    // bandeau du titre au-dessus
  static constexpr int CARREAUX = 4;        // carroyage : divisions par côté
  static constexpr double PERIODE_DESSIN = 0.25;
  static constexpr glm::vec2 TAILLE_OUVERTE{TAILLE, ENTETE + TAILLE};
  static constexpr glm::vec2 TAILLE_REPLIEE{84.0f, 40.0f};
  // Un appui prend le repère choisissable le plus proche à moins de cette distance (strictement).
  static constexpr float RAYON_CHOIX = 9.0f;

  using FabriqueBouton =
      std::function<std::unique_ptr<moteur::Bouton>(const std::string&, std::function<void()>, glm::vec2)>;

  explicit Radar(std::string nom = "Radar");
  ~Radar() override;

  // Construit la minicarte : titre, boutons, image de la carte demandée une fois à la source.
  void preparer(SourceRadar* source, FabriqueBouton fabrique, bool bords = true);
  void replier(bool r);
  void maj_bords();
  glm::vec2 vers_radar(glm::vec2 sol) const;
  glm::vec2 vers_monde(glm::vec2 q) const;
  // Zone de carte en pixels de l'écran (échelles de l'interface et de la minicarte comprises).
  moteur::Rect2D rect_carte_global() const;
  glm::vec2 taille_courante() const { return replie ? TAILLE_REPLIEE : TAILLE_OUVERTE; }

  // Dessin complet (rien replié) ; public pour l'enregistrer dans les essais.
  void dessiner(moteur::Canevas& c) override;

  bool replie = false;
  bool bords_bouton = true;
  std::shared_ptr<moteur::Image> _tex;
  bool phase_pulsation = false;
  int changements_pulsation = 0;
  // Dessins faits (chaque redessin demandé en fait un à la composition suivante).
  int dessins = 0;
  moteur::Lien<moteur::Etiquette> lbl_titre;
  moteur::Lien<moteur::Bouton> btn_replier, btn_bords, btn_ouvrir;

  // La source encore là (nulle une fois l'objet qui la porte détruit).
  SourceRadar* source() const;
  bool appui_tenu() const { return _appui_tenu; }

 protected:
  void traiter(double delta) override;
  void entree_gui(moteur::Evenement& e) override;
  void appui_annule() override { _appui_tenu = false; }

 private:
  void _dessiner_repere(moteur::Canevas& c, const PointRadar& p, glm::vec2 q, float r, glm::vec4 couleur) const;

  SourceRadar* _source = nullptr;
  // Vie de la source quand c'est un objet du moteur (l'interface) : la minicarte ne la possède pas.
  moteur::Lien<moteur::Objet> _vie_source;
  bool _source_objet = false;
  double _compte = 0.0;
  // Anneaux « sous le feu » du dernier dessin : un changement de pulsation ne redessine que s'il y en a.
  int _anneaux = 0;
  bool _appui_tenu = false;
};

}  // namespace jeu
