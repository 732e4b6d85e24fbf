#pragma once
// Fenêtre SDL2 avec un contexte OpenGL 3.3 : l'affichage de l'arbre (événements et dessin),
// la taille de rendu forcée (« --rendu LxH »), la capture de l'image et la mesure des images/s.
//
// Coordonnées : tous les événements remis à l'arbre sont en pixels de l'image rendue (origine en
// haut à gauche), que le rendu soit forcé ou non ; image_vers_fenetre / fenetre_vers_image passent
// d'un repère à l'autre (points de la fenêtre SDL). L'événement « redimension » porte la taille de l'image.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/rendu/rendu_gl.h"

namespace moteur {

// Place une image dans une fenêtre en gardant ses proportions, centrée : fenêtre = image × échelle + origine.
struct Cadrage {
  glm::vec2 origine{0.0f};
  float echelle = 1.0f;
  glm::vec2 image_vers_fenetre(glm::vec2 p) const { return p * echelle + origine; }
  glm::vec2 fenetre_vers_image(glm::vec2 p) const { return (p - origine) / echelle; }
};
Cadrage cadrer(glm::ivec2 image, glm::ivec2 fenetre);

struct OptionsFenetre {
  std::string titre = "Ostrevalden";
  glm::ivec2 taille{1280, 720};
  std::optional<glm::ivec2> rendu_force;  // taille fixe de l'image, étirée à la fenêtre
  bool redimensionnable = true;
  // Plus petite taille de la fenêtre (points) : en dessous, les écrans du jeu ne tiennent plus.
  std::optional<glm::ivec2> taille_min;
  bool synchro_verticale = true;
  // Profil du rendu (automatique : d'après le pilote) ; essais et bancs l'imposent ici.
  OptionsRendu options_rendu;
};

class Fenetre : public Affichage {
 public:
  Fenetre();
  ~Fenetre() override;
  Fenetre(const Fenetre&) = delete;
  Fenetre& operator=(const Fenetre&) = delete;

  // Un affichage existe-t-il ? (DISPLAY, WAYLAND_DISPLAY, ou un pilote SDL demandé, comme offscreen.)
  static bool affichage_disponible();
  // Appareil mobile (Android, iOS) ?
  static bool mobile();

  // Ouvre la fenêtre et son contexte GL ; false (et la raison dans erreur()) en cas d'échec.
  bool ouvrir(const OptionsFenetre& options = {});
  void fermer();
  bool ouverte() const { return _fenetre != nullptr; }
  const std::string& erreur() const { return _erreur; }
  // Pilote vidéo SDL en service (« x11 », « wayland », « offscreen »…), vide si fermée.
  std::string pilote() const;

  // --- Affichage (appelé par l'arbre) ---
  void sonder(std::vector<Evenement>& file) override;
  bool dessiner(Arbre& arbre) override;

  // --- Fenêtre ---
  void regler_titre(const std::string& titre) override;
  const std::string& titre() const override { return _titre; }
  // Taille de la fenêtre en points (repère des événements SDL).
  glm::ivec2 taille_fenetre() const;
  void regler_taille_fenetre(glm::ivec2 t);
  // Échelle du contenu (interface) : 1 par défaut ; la fenêtre ne fait que la garder.
  float echelle_contenu() const override { return _echelle_contenu; }
  void regler_echelle_contenu(float e) override { _echelle_contenu = e > 0 ? e : 1.0f; }

  // --- Taille de rendu ---
  // Rendu à taille fixe (nul : la taille de la fenêtre en pixels).
  void regler_rendu_force(std::optional<glm::ivec2> taille) override;
  std::optional<glm::ivec2> rendu_force() const override { return _rendu_force; }
  glm::ivec2 taille_rendu() const;
  Cadrage cadrage() const;
  glm::vec2 image_vers_fenetre(glm::vec2 p) const { return cadrage().image_vers_fenetre(p); }
  glm::vec2 fenetre_vers_image(glm::vec2 p) const { return cadrage().fenetre_vers_image(p); }

  // --- Souris ---
  // Capture (mode relatif) : pointeur caché, seuls les déplacements relatifs comptent.
  void capturer_souris(bool c);
  bool souris_capturee() const { return _souris_capturee; }

  // --- Manettes ---
  // L'identifiant (celui des événements de manette) de la première manette ouverte, rien sans manette.
  std::optional<int> premiere_manette() const;

  // --- Images ---
  std::uint64_t images_dessinees() const { return _images; }
  // Images par seconde mesurées sur la dernière seconde écoulée.
  double images_par_seconde() const { return _ips; }
  // Capture de l'image rendue après le prochain dessin (4 canaux, première ligne en haut).
  Futur<ImagePartagee> capturer_image_suivante();
  // Idem, écrite en PNG ; le futur reçoit le succès de l'écriture.
  Futur<bool> capturer_png_suivante(std::string chemin);
  // La dernière image capturée (nulle avant la première capture).
  ImagePartagee derniere_capture() const { return _derniere_capture; }

  RenduGL& rendu() { return *_rendu; }

 private:
  void traduire(const void* evenement_sdl, std::vector<Evenement>& file);
  int indice_doigt(std::int64_t id, bool retirer);

  void* _fenetre = nullptr;  // SDL_Window
  void* _contexte = nullptr;  // SDL_GLContext
  std::unique_ptr<RenduGL> _rendu;
  std::string _erreur;
  std::string _titre;
  float _echelle_contenu = 1.0f;
  std::optional<glm::ivec2> _rendu_force;
  std::optional<glm::ivec2> borner_au_pilote(std::optional<glm::ivec2> taille) const;
  bool _souris_capturee = false;
  glm::ivec2 _taille_min{1, 1};
  int _masque = 0;
  glm::vec2 _souris{0.0f};
  std::vector<std::int64_t> _doigts;  // identifiants SDL par indice (-1 : libre)
  std::vector<void*> _manettes;       // SDL_GameController
  std::uint64_t _images = 0;
  double _ips = 0.0;
  std::uint64_t _debut_mesure_us = 0;
  std::uint64_t _images_mesure = 0;
  std::vector<Futur<ImagePartagee>> _captures;
  std::vector<std::pair<std::string, Futur<bool>>> _captures_png;
  ImagePartagee _derniere_capture;
};

}  // namespace moteur
