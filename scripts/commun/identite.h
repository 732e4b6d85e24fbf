#pragma once
// Identité affichée du programme et réglage d'affichage du sol, rangé dans le petit fichier de
// réglages de l'utilisateur que partage la caméra de commandement (chacun réécrit la clé de l'autre).
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace moteur {
class Affichage;
}

namespace jeu {

class Identite {
 public:
  Identite() = delete;

  static constexpr std::string_view NOM = "Ostrevalden";
  static constexpr std::string_view NOM_TITRE = "OSTREVALDEN";
  static constexpr std::string_view SOUS_TITRE = "Stratégie militaire en temps réel";
  static constexpr std::string_view NOM_TECHNIQUE = "Kervo";
  // Relatif au dossier des données du programme ; vide : pas de logo.
  static constexpr std::string_view LOGO_CONNEXION = "images/logo.png";
  static constexpr bool TERRAIN_REALISTE = true;
  // Plus petite fenêtre où tous les écrans tiennent (sans image forcée « --rendu »).
  static constexpr glm::ivec2 FENETRE_MIN{1280, 720};
  // Dans le dossier de l'utilisateur.
  static constexpr std::string_view FICHIER_REGLAGES = "reglages_kervo.cfg";
  // Celui du robot d'essai (« --autotest ») : ce qu'il règle ne touche jamais ceux du joueur.
  static constexpr std::string_view FICHIER_REGLAGES_ESSAI = "reglages_kervo_essai.cfg";

  // Chemins complets du logo ("" sans logo) et du fichier de réglages.
  static std::string chemin_logo();
  static std::string chemin_reglages();

  // Donne le titre NOM à la fenêtre ; rien sans fenêtre.
  static void appliquer_titre(moteur::Affichage* fenetre);

  // Les batailles dessinent-elles le sol réaliste ? Relu à chaque appel (options, puis fichier).
  static bool terrain_realiste();
  // Range "realiste" ou "origine" sous affichage/sol, en gardant les autres clés du fichier. Faux quand le
  // fichier n'a pas pu être écrit (disque plein, fichier en place illisible) : le réglage n'a pas changé.
  static bool regler_terrain_realiste(bool realiste);
};

}  // namespace jeu
