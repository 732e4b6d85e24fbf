#pragma once
// BatimentsBase : le modèle 3D d'un emplacement de la base arrière (les quinze bâtiments et les quatre
// sites de prospection), qui grandit avec son niveau, avec ses échafaudages tant qu'un chantier
// l'attend, et la parcelle en friche d'un site pas encore découvert. Fonctions de classe seulement.
#include <map>
#include <memory>
#include <string>

#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/maillage.h"

namespace jeu {

class BatimentsBase {
 public:
  BatimentsBase() = delete;

  using Couleur = moteur::Couleur;
  using St = moteur::ConstructeurMaillage;

  static constexpr Couleur BETON{0.55f, 0.54f, 0.5f};
  static constexpr Couleur BETON_FONCE{0.42f, 0.41f, 0.38f};
  static constexpr Couleur TOLE{0.5f, 0.53f, 0.5f};
  static constexpr Couleur TOIT{0.32f, 0.34f, 0.33f};
  static constexpr Couleur BRIQUE{0.55f, 0.36f, 0.28f};
  static constexpr Couleur VERT_ARMEE{0.36f, 0.4f, 0.28f};
  static constexpr Couleur SABLE{0.68f, 0.6f, 0.45f};
  static constexpr Couleur MARQUE{0.16f, 0.42f, 0.95f};
  static const std::map<std::string, std::string> MATIERE_SITE;

  // Un nouveau modèle (racine « Batiment_<type> » et son maillage « Modele ») ; l'appelant le possède.
  static std::unique_ptr<moteur::Noeud3D> construire(const std::string& type, int niveau, bool chantier);
  // La parcelle d'un site inexploré.
  static std::unique_ptr<moteur::Noeud3D> inexplore();

  // Constructeurs par bâtiment, niveau n de 1 à 3.
  static void _mine(St& st, int n);
  static void _puits(St& st, int n);
  static void _ferme(St& st, int n);
  static void _centrale(St& st, int n);
  static void _entrepot(St& st, int n);
  static void _fonderie(St& st, int n);
  static void _raffinerie(St& st, int n);
  static void _chimie(St& st, int n);
  static void _usine(St& st, int n);
  static void _electronique(St& st, int n);
  static void _intendance(St& st, int n);
  static void _caserne(St& st, int n);
  static void _atelier(St& st, int n);
  static void _entrainement(St& st, int n);
  static void _recherche(St& st, int n);
  // Parcelle piquetée (niveau 0) et échafaudages d'un chantier.
  static void _libre(St& st);
  static void _chantier(St& st, int niveau);
};

}  // namespace jeu
