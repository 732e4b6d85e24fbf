#pragma once
// Événements d'entrée du moteur : clavier, souris, doigts, manette, texte et fenêtre.
// Les codes de touches reprennent les valeurs de SDL (touche logique = SDL_Keycode,
// position physique = SDL_Scancode) pour que la traduction de la fenêtre soit directe.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace moteur {

enum class TypeEvenement : std::uint8_t {
  touche,             // clavier
  bouton_souris,      // appui / relâche d'un bouton de souris
  mouvement_souris,   // déplacement du pointeur
  molette,            // molette (delta en crans)
  toucher,            // doigt posé / levé
  glisser,            // doigt qui glisse
  bouton_manette,
  axe_manette,
  texte,              // saisie de texte (UTF-8)
  fenetre,            // notifications de la fenêtre et de l'application
};

enum class EvenementFenetre : std::uint8_t {
  aucun,
  fermeture_demandee,
  focus_gagne,
  focus_perdu,
  pause_application,
  reprise_application,
  redimension,
};

// Boutons de souris et bits du masque.
enum BoutonSouris : int { BOUTON_GAUCHE = 1, BOUTON_DROIT = 2, BOUTON_MILIEU = 3, BOUTON_X1 = 4, BOUTON_X2 = 5 };
constexpr int masque_bouton(int b) { return 1 << (b - 1); }
constexpr int MASQUE_GAUCHE = masque_bouton(BOUTON_GAUCHE);
constexpr int MASQUE_DROIT = masque_bouton(BOUTON_DROIT);
constexpr int MASQUE_MILIEU = masque_bouton(BOUTON_MILIEU);

struct Modificateurs {
  bool maj = false, ctrl = false, alt = false, meta = false;
  bool operator==(const Modificateurs&) const = default;
};

struct Evenement {
  TypeEvenement type = TypeEvenement::touche;
  Modificateurs mod;
  bool emule = false;   // synthétisé par la plateforme à partir d'un autre genre (souris depuis un doigt…)
  bool traite = false;  // marqué traité pendant l'acheminement
  // Instant de l'événement sur l'horloge monotone du moteur (µs) : celui de la plateforme pour un
  // événement réel, celui de l'injection pour un événement injecté ; 0 tant qu'il n'est pas daté.
  // Les gestes se jugent sur cet instant, non sur l'image qui les achemine.
  std::int64_t instant_us = 0;

  // Clavier
  std::int32_t touche = 0;           // touche logique
  std::int32_t touche_physique = 0;  // position physique
  bool enfonce = false;              // aussi pour les boutons de souris, les doigts, la manette
  bool echo = false;                 // répétition automatique

  // Souris et doigts
  glm::vec2 position{0.0f};
  glm::vec2 relatif{0.0f};
  int bouton = 0;
  int masque = 0;          // boutons tenus après l'événement
  bool double_clic = false;
  glm::vec2 molette{0.0f}; // x horizontal, y vertical (positif vers le haut)
  int doigt = 0;

  // Manette
  int manette = 0;
  int bouton_manette = 0;
  int axe = 0;
  float valeur = 0.0f;

  // Texte saisi
  std::string texte;

  // Fenêtre
  EvenementFenetre fenetre = EvenementFenetre::aucun;
  glm::ivec2 taille{0};

  // Fabriques pratiques (injection, essais)
  static Evenement clavier(std::int32_t touche, bool enfonce, std::int32_t physique = 0, Modificateurs m = {});
  static Evenement clic(glm::vec2 pos, int bouton, bool enfonce, int masque, Modificateurs m = {},
                        bool double_clic = false);
  static Evenement mouvement(glm::vec2 pos, glm::vec2 relatif, int masque, Modificateurs m = {});
  static Evenement roulette(glm::vec2 pos, glm::vec2 delta, Modificateurs m = {});
  static Evenement doigt_pose(int doigt, glm::vec2 pos, bool enfonce);
  static Evenement doigt_glisse(int doigt, glm::vec2 pos, glm::vec2 relatif);
  static Evenement saisie(std::string texte);
  static Evenement de_fenetre(EvenementFenetre quoi, glm::ivec2 taille = {0, 0});
};

// Touches logiques (valeurs SDL_Keycode).
namespace touche {
constexpr std::int32_t masque_scan = 1 << 30;
constexpr std::int32_t depuis_scan(std::int32_t s) { return s | masque_scan; }
enum : std::int32_t {
  RETOUR_ARRIERE = 8, TAB = 9, ENTREE = 13, ECHAP = 27, ESPACE = 32, SUPPR = 127,
  A = 'a', B = 'b', C = 'c', D = 'd', E = 'e', F = 'f', G = 'g', H = 'h', I = 'i', J = 'j', K = 'k',
  L = 'l', M = 'm', N = 'n', O = 'o', P = 'p', Q = 'q', R = 'r', S = 's', T = 't', U = 'u', V = 'v',
  W = 'w', X = 'x', Y = 'y', Z = 'z',
  N0 = '0', N1 = '1', N2 = '2', N3 = '3', N4 = '4', N5 = '5', N6 = '6', N7 = '7', N8 = '8', N9 = '9',
  PLUS = '+', MOINS = '-', EGAL = '=', VIRGULE = ',', POINT = '.',
  F1 = depuis_scan(58), F2 = depuis_scan(59), F3 = depuis_scan(60), F4 = depuis_scan(61),
  F5 = depuis_scan(62), F6 = depuis_scan(63), F7 = depuis_scan(64), F8 = depuis_scan(65),
  F9 = depuis_scan(66), F10 = depuis_scan(67), F11 = depuis_scan(68), F12 = depuis_scan(69),
  INSERER = depuis_scan(73), DEBUT = depuis_scan(74), PAGE_HAUT = depuis_scan(75), FIN = depuis_scan(77),
  PAGE_BAS = depuis_scan(78), DROITE = depuis_scan(79), GAUCHE = depuis_scan(80), BAS = depuis_scan(81),
  HAUT = depuis_scan(82), PAVE_MOINS = depuis_scan(86), PAVE_PLUS = depuis_scan(87),
  CTRL_G = depuis_scan(224), MAJ_G = depuis_scan(225), ALT_G = depuis_scan(226), META_G = depuis_scan(227),
  CTRL_D = depuis_scan(228), MAJ_D = depuis_scan(229), ALT_D = depuis_scan(230), META_D = depuis_scan(231),
};
}  // namespace touche

// Positions physiques (valeurs SDL_Scancode, disposition QWERTY américaine).
namespace physique {
enum : std::int32_t {
  A = 4, B = 5, C = 6, D = 7, E = 8, F = 9, G = 10, H = 11, I = 12, J = 13, K = 14, L = 15, M = 16,
  N = 17, O = 18, P = 19, Q = 20, R = 21, S = 22, T = 23, U = 24, V = 25, W = 26, X = 27, Y = 28, Z = 29,
  N1 = 30, N2 = 31, N3 = 32, N4 = 33, N5 = 34, N6 = 35, N7 = 36, N8 = 37, N9 = 38, N0 = 39,
  ENTREE = 40, ECHAP = 41, RETOUR_ARRIERE = 42, TAB = 43, ESPACE = 44, MOINS = 45, EGAL = 46,
  F1 = 58, F2 = 59, F3 = 60, F4 = 61, F5 = 62, F6 = 63, F7 = 64, F8 = 65, F9 = 66, F10 = 67, F11 = 68, F12 = 69,
  INSERER = 73, DEBUT = 74, PAGE_HAUT = 75, SUPPR = 76, FIN = 77, PAGE_BAS = 78,
  DROITE = 79, GAUCHE = 80, BAS = 81, HAUT = 82, PAVE_MOINS = 86, PAVE_PLUS = 87,
  CTRL_G = 224, MAJ_G = 225, ALT_G = 226, META_G = 227, CTRL_D = 228, MAJ_D = 229, ALT_D = 230, META_D = 231,
};
}  // namespace physique

}  // namespace moteur
