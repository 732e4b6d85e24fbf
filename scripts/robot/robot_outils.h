#pragma once
// Petits outils des scénarios du robot, sans écran : textes des détails, suivi de ce qui clignote, points,
// stocks lus et recherches de boutons et d'étiquettes sous un noeud.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace moteur {
class Bouton;
class Controle;
class Noeud;
}  // namespace moteur

namespace jeu {

class BaseArriere;
// Les panneaux fixes de l'écran de la base : barre du haut, bouton du conseiller, (panneau latéral),
// files, barre du bas ; nuls quand ils manquent.
std::vector<const moteur::Controle*> panneaux_fixes(const BaseArriere& B, bool avec_panneau_bat);

// Une liste en crochets, éléments séparés par « , » : « [a, b] ».
std::string liste_texte(const std::vector<std::string>& v);
// Un rythme de la barre du haut : un signe (« + » ou « − »), un nombre entier ou un chiffre, une virgule
// et un chiffre, puis « /min », rien d'autre.
bool rythme_bien_forme(const std::string& texte);
// Un conseil qui s'alarme d'un stock plein ou d'une matière qui ne manque pas.
bool fausse_alerte(const std::string& texte);

// Un point à partir de trois nombres (en mètres).
glm::vec3 v3(double x, double y, double z);
// La quantité d'une clé d'un stock, 0 sans elle.
double val(const std::map<std::string, double>& s, const std::string& k);
// Le premier bouton sous `n` (en profondeur) dont le texte est `texte`, nul sans.
moteur::Bouton* bouton_texte(moteur::Noeud& n, const std::string& texte);
// Le contrôle de ce nom sous `dans`, nul sans lui ou quand il est caché : un joueur ne le voit pas, et un
// appui à sa place tomberait sur ce qui est dessous.
moteur::Controle* controle_visible(const moteur::Noeud* dans, const std::string& nom);
// Les textes des étiquettes sous `n` (lui compris), en profondeur, ajoutés à `v`.
void textes_sous(const moteur::Noeud* n, std::vector<std::string>& v);

// Ce que l'écran montre, suivi image par image : chaque clé qui change est comptée ; un changement qui
// arrive trop tôt après le précédent (un état moins de 4,9 s, un rythme ou un cadre moins de 1,9 s) est
// noté. Le premier changement d'une clé depuis le début n'est jamais trop court.
struct SuiviClignotement {
  double debut = 0.0;
  std::map<std::string, std::string> precedent;
  std::map<std::string, double> montre_depuis;
  std::set<std::string> deja_change;
  int changements = 0;
  std::vector<std::string> trop_courts_etats, trop_courts_rythmes;
  void observer(const std::map<std::string, std::string>& vu, double t);
};

}  // namespace jeu
