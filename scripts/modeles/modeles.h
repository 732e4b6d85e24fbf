#pragma once
// Modèles des unités : chaque unité et chaque ouvrage est dessiné par un petit modèle 3D construit en
// code au moment où l'unité naît, à partir des primitives de Geo. Un modèle est un arbre de composants
// nommés et une fiche qui donne à l'unité les pièces qu'elle anime (tourelle, canon, bouche, chenilles,
// roues, hélice, charge, soldats et civils).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/commun/factions.h"

namespace jeu {

// Palette d'un camp : les quatre couleurs de la fiche de faction.
using PaletteCamp = PaletteFaction;

// Fiche d'un modèle. `possede` tient l'arbre tant que personne ne l'a rattaché : l'utilisateur le
// déplace sous son propre pivot (ajouter(std::move(fiche.possede))). Les autres champs sont des liens
// dans cet arbre ; un lien vide est une clé absente.
struct ModeleUnite {
  std::unique_ptr<moteur::Noeud3D> possede;
  moteur::Lien<moteur::Noeud3D> racine;
  moteur::Lien<moteur::Noeud3D> tourelle;
  moteur::Lien<moteur::Noeud3D> canon;
  moteur::Lien<moteur::Noeud3D> bouche;
  std::vector<moteur::Lien<moteur::InstanceMaillage>> chenilles;
  std::vector<moteur::Lien<moteur::InstanceMaillage>> roues;
  // Seulement pour certains types.
  moteur::Lien<moteur::Noeud3D> helice;
  moteur::Lien<moteur::Noeud3D> charge;
  moteur::Lien<moteur::InstanceMaillage> soldats;
  moteur::Lien<moteur::InstanceMaillage> civils;

  // Fiche vide : type inconnu.
  bool vide() const { return !racine.valide(); }
};

class Modeles {
 public:
  Modeles() = delete;

  // Couleurs fixes partagées par les constructeurs.
  static constexpr moteur::Couleur VITRAGE{0.1f, 0.12f, 0.14f};
  static constexpr moteur::Couleur PNEU{0.12f, 0.12f, 0.12f};
  static constexpr moteur::Couleur MOYEU{0.35f, 0.35f, 0.33f};
  static constexpr moteur::Couleur PEAU{0.55f, 0.42f, 0.32f};

  // Le modèle d'un type d'unité pour un camp ; une clé inconnue donne une fiche vide.
  static ModeleUnite construire(std::string_view type, int camp);
  // Camp du joueur : la palette de sa faction du moment ; l'autre camp : olive à marques rouges.
  static PaletteCamp couleurs(int camp);
  // Matériau des véhicules (programme « vehicule ») ; le premier appel fait aussi celui des chenilles.
  static const moteur::MateriauPartage& materiau();
  static const moteur::MateriauPartage& materiau_chenilles();

  // Routines partagées avec d'autres composants.
  static moteur::ConstructeurMaillage _st();
  static std::unique_ptr<moteur::InstanceMaillage> _mi(moteur::ConstructeurMaillage& st, std::string nom,
                                                       bool chenilles = false);
  static std::unique_ptr<moteur::InstanceMaillage> _chenilles(float longueur, float hauteur, float largeur,
                                                              float demi_ecart, const moteur::Couleur& c);
  static std::unique_ptr<moteur::InstanceMaillage> _roue(float rayon, float largeur);
  // Fiche d'un modèle sans tourelle : pivots vides à l'origine de la racine, bouche = origine du canon.
  static ModeleUnite _vide(std::unique_ptr<moteur::Noeud3D> racine,
                           std::vector<moteur::Lien<moteur::InstanceMaillage>> roues = {});
  // Copies d'une roue modèle (géométrie partagée) aux places données, attachées à la racine.
  static std::vector<moteur::Lien<moteur::InstanceMaillage>> _poser_roues(moteur::Noeud3D& racine, float rayon,
                                                                         float largeur, float x,
                                                                         const std::vector<float>& essieux);

  // Constructeurs par famille (camp → fiche).
  static ModeleUnite _bastion(int camp);
  static ModeleUnite _tarkan(int camp);
  static ModeleUnite _tarkan_recupere(int camp);
  static ModeleUnite _lancier(int camp);
  static ModeleUnite _furet(int camp);
  static ModeleUnite _chacal(int camp);
  static ModeleUnite _echo(int camp);
  static ModeleUnite _sirene(int camp);
  static ModeleUnite _effraie(int camp);
  static ModeleUnite _camion(int camp, bool citerne);
  static ModeleUnite _bison(int camp);
  static ModeleUnite _taupe(int camp);
  static ModeleUnite _grive(int camp);
  static ModeleUnite _frelon(int camp);
  static ModeleUnite _essaim(int camp);
  static ModeleUnite _rodeuse(int camp);
  static ModeleUnite _infanterie(int camp, bool assaut, std::string_view variante);
  static ModeleUnite _ombres(int camp);
  static ModeleUnite _relais(int camp);
  static ModeleUnite _gabions(int camp);
  static ModeleUnite _pont_genie(int camp);
  static ModeleUnite _poste(int camp);
  static ModeleUnite _pilon(int camp);
  static ModeleUnite _obusier(int camp, bool chenilles, bool caisses);
  static ModeleUnite _averse(int camp);
};

// Outils de construction communs aux modèles (pivots nommés, retraits immédiats).
namespace modeles_outils {
// Nouveau pivot nommé, placé à p sous le parent.
moteur::Noeud3D* pivot(moteur::Noeud3D& parent, std::string nom, glm::vec3 p = glm::vec3(0.0f));
// Rattache un maillage au parent et rend son adresse.
moteur::InstanceMaillage* attacher(moteur::Noeud3D& parent, std::unique_ptr<moteur::InstanceMaillage> m);
// Détruit tout de suite un composant (et son sous-arbre).
void retirer(moteur::Noeud* n);
}  // namespace modeles_outils

}  // namespace jeu
