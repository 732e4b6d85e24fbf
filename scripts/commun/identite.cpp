#include "scripts/commun/identite.h"

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/affichage.h"

namespace jeu {

namespace {

// Un fichier absent donne un magasin vide sans rien dire ; un fichier illisible aussi, avec un
// avertissement du magasin.
moteur::Reglages charger_reglages() {
  moteur::Reglages r;
  r.charger(Identite::chemin_reglages());
  return r;
}

}  // namespace

std::string Identite::chemin_logo() {
  if (LOGO_CONNEXION.empty()) return "";
  return moteur::Fichiers::chemin_programme(std::string(LOGO_CONNEXION));
}

std::string Identite::chemin_reglages() {
  const bool essai = moteur::Arguments::a("--autotest");
  return moteur::Fichiers::chemin_utilisateur(std::string(essai ? FICHIER_REGLAGES_ESSAI : FICHIER_REGLAGES));
}

void Identite::appliquer_titre(moteur::Affichage* fenetre) {
  if (fenetre) fenetre->regler_titre(std::string(NOM));
}

bool Identite::terrain_realiste() {
  if (moteur::Arguments::a("--terrain-origine")) return false;
  if (moteur::Arguments::a("--terrain-realiste")) return true;
  moteur::Reglages r = charger_reglages();
  if (r.a("affichage", "sol")) return r.texte("affichage", "sol", "realiste") != "origine";
  return TERRAIN_REALISTE;
}

bool Identite::regler_terrain_realiste(bool realiste) {
  moteur::Reglages r = charger_reglages();
  r.regler("affichage", "sol", std::string(realiste ? "realiste" : "origine"));
  return r.sauver(chemin_reglages());  // un échec est dit au journal par le magasin
}

}  // namespace jeu
