#pragma once
// Les contrôles de mise en page des images d'écrans construits par le code : chaque contrôle dans son parent
// et dans sa colonne, aucun texte coupé, aucun chevauchement entre enfants d'une même boîte.
#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "moteur/noyau/noeud.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"

namespace essais {

inline bool dedans(const moteur::Rect2D& petit, const moteur::Rect2D& grand) {
  const float e = 0.5f;
  return petit.position.x >= grand.position.x - e && petit.position.y >= grand.position.y - e &&
         petit.position.x + petit.taille.x <= grand.position.x + grand.taille.x + e &&
         petit.position.y + petit.taille.y <= grand.position.y + grand.taille.y + e;
}

inline bool se_chevauchent(const moteur::Rect2D& a, const moteur::Rect2D& b) {
  const float e = 0.5f;
  return a.position.x + e < b.position.x + b.taille.x && b.position.x + e < a.position.x + a.taille.x &&
         a.position.y + e < b.position.y + b.taille.y && b.position.y + e < a.position.y + a.taille.y;
}

// Sous `n` : chaque contrôle tient dans son parent et dans la largeur de `colonne`, aucun texte n'a moins que sa
// taille, deux enfants d'une même boîte ne se chevauchent pas. Les fautes, une par ligne.
inline void verifier(const moteur::Noeud& n, const moteur::Rect2D& colonne, std::vector<std::string>& fautes) {
  const auto* parent = dynamic_cast<const moteur::Controle*>(&n);
  std::vector<const moteur::Controle*> enfants;
  for (const auto& x : n.enfants())
    if (const auto* c = dynamic_cast<const moteur::Controle*>(x.get()); c && c->visible()) enfants.push_back(c);
  for (const moteur::Controle* c : enfants) {
    const moteur::Rect2D r = c->rect_global();
    const std::string nom = c->chemin();
    if (parent && !dedans(r, parent->rect_global())) fautes.push_back("hors de son parent : " + nom);
    if (r.position.x < colonne.position.x - 0.5f || r.position.x + r.taille.x > colonne.position.x + colonne.taille.x + 0.5f)
      fautes.push_back("hors de la colonne : " + nom);
    if (const auto* e = dynamic_cast<const moteur::Etiquette*>(c)) {
      const glm::vec2 m = e->taille_min_combinee();
      if (m.x > c->taille().x + 0.5f || m.y > c->taille().y + 0.5f) fautes.push_back("texte coupé : " + e->texte());
    }
  }
  if (dynamic_cast<const moteur::Boite*>(&n))
    for (std::size_t i = 0; i < enfants.size(); ++i)
      for (std::size_t j = i + 1; j < enfants.size(); ++j)
        if (se_chevauchent(enfants[i]->rect_global(), enfants[j]->rect_global()))
          fautes.push_back("chevauchement : " + enfants[i]->chemin() + " et " + enfants[j]->chemin());
  for (const auto& x : n.enfants()) verifier(*x, colonne, fautes);
}

}  // namespace essais
