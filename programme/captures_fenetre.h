/*
 * Forwards capture requests and the window size query to a moteur::Fenetre held by reference, not
 * owned: the window must outlive every call made through this object.
 */
#pragma once
// La porte des captures du jeu, sur la vraie fenêtre.
#include "moteur/rendu/fenetre.h"
#include "scripts/commun/captures.h"

class CapturesFenetre : public jeu::PorteCaptures {
 public:
  explicit CapturesFenetre(moteur::Fenetre& f) : _f(f) {}
  moteur::Futur<bool> png_suivante(const std::string& chemin) override { return _f.capturer_png_suivante(chemin); }
  moteur::Futur<moteur::ImagePartagee> image_suivante() override { return _f.capturer_image_suivante(); }
  glm::ivec2 taille_fenetre() const override { return _f.taille_fenetre(); }

 private:
  moteur::Fenetre& _f;
};
