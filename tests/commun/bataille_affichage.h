#pragma once
// Essais d'images d'une bataille : l'écran de bataille ouvert sur une vraie fenêtre (pilote hors
// écran) et la capture PNG de l'image suivante, relue pour être mesurée.
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/ecrans.h"
#include "scripts/interface/interface.h"

namespace essais {

// La fenêtre d'un essai d'images (pilote hors écran, sans synchronisation verticale), le dossier
// « captures » prêt ; false si elle ne s'ouvre pas (Fenetre::erreur dit pourquoi).
inline bool ouvrir_fenetre(moteur::Fenetre& f) {
  std::filesystem::create_directories("captures");
  moteur::OptionsFenetre o;
  o.synchro_verticale = false;
  return f.ouvrir(o);
}

// Nombre de pixels de l'image (RGBA) dont les composantes satisfont le prédicat.
template <class Predicat>
int compter_pixels(const moteur::Image& im, Predicat&& garde) {
  const int n = im.largeur() * im.hauteur();
  int r = 0;
  for (int k = 0; k < n; ++k) r += garde(im.pixels().data() + static_cast<std::size_t>(k) * 4) ? 1 : 0;
  return r;
}

// Le PNG de la prochaine image dessinée, relu ; nul si la capture a échoué.
inline moteur::ImagePartagee capturer_png(moteur::Arbre& arbre, moteur::Fenetre& f, const std::string& chemin) {
  auto futur = f.capturer_png_suivante(chemin);
  arbre.executer_images(1, 1.0 / 60.0);
  if (!futur.pret() || !futur.valeur()) return nullptr;
  return moteur::lire_png(chemin);
}

// Services, écrans et bataille (selon les arguments déjà posés, sur la grande carte si demandé)
// dessinés dans la fenêtre.
inline jeu::Principal* ouvrir_bataille(moteur::Arbre& arbre, moteur::Fenetre& f, bool grande_carte = false) {
  arbre.regler_affichage(&f);
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  if (grande_carte) arbre.service<jeu::Campagne>()->grande_carte = true;
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
  return dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
}

// Une bataille rapide ouverte sur sa fenêtre d'essai. `calme` : règles de victoire et tirs coupés, aide
// de départ déjà effacée, pour une vue que rien ne dérange.
struct BatailleRapide {
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  bool ouvrir(bool calme = true) {
    if (!ouvrir_fenetre(fenetre)) return false;
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    p = ouvrir_bataille(arbre, fenetre);
    if (!p) return false;
    if (calme) {
      p->activer_regles(false);
      p->autoriser_tir({false, false});
      if (p->interface()) p->interface()->_t_aide = 100.0;
    }
    return true;
  }
};

}  // namespace essais
