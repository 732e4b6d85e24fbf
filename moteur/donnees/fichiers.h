#pragma once
// Accès aux fichiers : dossier des données de l'utilisateur, dossier des données du programme,
// lecture, écriture (atomique pour les sauvegardes et réglages) et gestion des dossiers.
// Aucune fonction ne lève d'exception : les échecs se lisent dans le résultat.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class Fichiers {
 public:
  // "<HOME>/.local/share/Kervo" (HOME relu à chaque appel), ou le dossier réglé ; créé au besoin.
  static std::string dossier_utilisateur();
  // Remplace le dossier de l'utilisateur ; un texte vide revient au dossier tiré de HOME.
  static void regler_dossier_utilisateur(const std::string& dossier);
  // Le chemin d'un fichier du dossier de l'utilisateur.
  static std::string chemin_utilisateur(const std::string& nom);

  // Le dossier des données du programme (shaders/ polices/ images/ reseau/) : le dossier réglé, sinon
  // celui de la construction s'il existe, sinon le dossier de l'exécutable.
  static std::string dossier_programme();
  // Remplace le dossier des données du programme ; un texte vide revient au choix par défaut.
  static void regler_dossier_programme(const std::string& dossier);
  static std::string chemin_programme(const std::string& relatif);

  // Le contenu entier d'un fichier ordinaire, ou rien s'il est absent, illisible, d'un autre genre
  // (dossier, tube, périphérique : ouvert sans jamais attendre) ou plus gros que taille_max octets.
  static std::optional<std::string> lire(const std::string& chemin,
                                         std::size_t taille_max = static_cast<std::size_t>(-1));
  // Écrit (ou remplace) le fichier ; le dossier doit exister.
  static bool ecrire(const std::string& chemin, const std::string& contenu);
  // Le fichier que désigne un chemin au bout de ses liens symboliques (le chemin même s'il n'en est pas un).
  static std::string resoudre_liens(const std::string& chemin);
  // Écriture sûre, à travers les liens symboliques (la cible est remplacée, le lien reste) : fichier
  // temporaire dans le même dossier, écriture, vidage, fsync, puis renommage
  // par-dessus la cible. En cas d'échec la cible reste intacte et le temporaire est supprimé.
  // Le fichier garde les droits de celui qu'il remplace (0644 s'il est nouveau) ; « prive » le rend
  // lisible et modifiable par l'utilisateur seul (0600), pour les secrets.
  // « durable » à faux saute les fsync : le remplacement reste atomique (jamais de fichier à moitié
  // écrit) mais peut ne pas survivre à une coupure de courant ; pour les fichiers de travail jetables.
  static bool ecrire_atomique(const std::string& chemin, const std::string& contenu, bool prive = false,
                              bool durable = true);
  // Supprime un fichier (ou un dossier vide) ; vrai quand le chemin n'existe plus ensuite.
  static bool supprimer(const std::string& chemin);
  static bool existe(const std::string& chemin);
  // Crée le dossier et ses parents ; vrai quand le dossier existe ensuite.
  static bool creer_dossier(const std::string& chemin);
  // Renomme (ou déplace dans le même système de fichiers), en remplaçant une cible existante.
  static bool renommer(const std::string& de, const std::string& vers);
  // Pourquoi la dernière lecture, écriture ou le dernier renommage de ce fil a échoué, en français
  // (« permission refusée », « plus de place sur le disque », « pas un fichier ordinaire »…).
  static std::string derniere_erreur();
  // La cause d'un code errno, en français (le texte du système pour ceux que le jeu ne nomme pas).
  static std::string cause(int code);
  // Pourquoi un chemin ne s'atteint pas (dossier sans droit d'accès, élément qui n'est pas un dossier…),
  // vide s'il existe ou manque simplement.
  static std::string inaccessible(const std::string& chemin);
  // Les noms (sans chemin) des entrées d'un dossier, triés ; vide si le dossier est illisible.
  static std::vector<std::string> lister(const std::string& dossier);
};

}  // namespace moteur
