// La manette passe par l'interface game-controller de SDL : une manette virtuelle de SDL (aucun
// appareil) branchée sur la vraie fenêtre, ses axes et ses boutons pilotent l'Aiguille.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "programme/pilotage_fenetre.h"
#include "scripts/appui/aiguille.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "tests/commun/bataille_affichage.h"

TEST(AiguilleManette, ManetteVirtuelleDeSdl) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  moteur::Arbre arbre;
  jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre);
  ASSERT_NE(p, nullptr);
  arbre.ajouter_extension<jeu::PortePilotage>(std::make_unique<PilotageFenetre>(fenetre));
  EXPECT_FALSE(fenetre.premiere_manette());
  SDL_VirtualJoystickDesc d;
  SDL_zero(d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int indice = SDL_JoystickAttachVirtualEx(&d);
  ASSERT_GE(indice, 0) << SDL_GetError();
  SDL_Joystick* j = SDL_JoystickOpen(indice);
  ASSERT_NE(j, nullptr) << SDL_GetError();
  arbre.executer_images(3, 1.0 / 60.0);
  ASSERT_TRUE(fenetre.premiere_manette()) << "manette virtuelle non ouverte";
  jeu::Aiguille* a = p->aiguille().get();
  jeu::Unite* eq = nullptr;
  for (jeu::Unite* u : p->liste_unites())
    if (u->type == "pilotes" && u->camp == p->joueur()) eq = u;
  ASSERT_TRUE(a && eq);
  ASSERT_TRUE(a->decoller(eq));
  EXPECT_TRUE(fenetre.souris_capturee());
  // Le manche droit poussé à droite tourne à droite ; dans la zone morte, rien.
  const double avant = a->lacet;
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 26000);
  arbre.executer_images(20, 1.0 / 60.0);
  EXPECT_LT(a->lacet, avant - 0.2);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 4000);
  arbre.executer_images(3, 1.0 / 60.0);
  const double garde = a->lacet;
  arbre.executer_images(20, 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(a->lacet, garde);
  // Le bouton B ferme la vue et rend le pointeur.
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 1);
  arbre.executer_images(3, 1.0 / 60.0);
  EXPECT_FALSE(a->actif);
  EXPECT_FALSE(fenetre.souris_capturee());
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 0);
  SDL_JoystickClose(j);
  SDL_JoystickDetachVirtual(indice);
  arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_FALSE(fenetre.premiere_manette());
}
