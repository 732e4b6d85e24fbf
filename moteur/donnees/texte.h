#pragma once
// Outils de texte : hachage fixe, expressions rationnelles, mise en forme des messages du jeu,
// majuscules UTF-8 et petits utilitaires.
#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace moteur {

// Hachage FNV-1a 32 bits des octets du texte : le même à chaque lancement et sur chaque machine
// (il sert de graine aux générateurs qui doivent redonner le même décor pour la même clé).
std::uint32_t hachage_texte(std::string_view texte);

// Recherche le motif (syntaxe ECMAScript) n'importe où dans le texte et rend le groupe demandé
// (0 : toute la correspondance). Rien si le motif ne correspond pas, si le groupe n'existe pas ou n'a
// rien capturé, ou si le motif est invalide (avec un avertissement).
std::optional<std::string> capturer(std::string_view texte, std::string_view motif, std::size_t groupe = 1);
// Vrai quand le motif se trouve quelque part dans le texte ; faux pour un motif invalide.
bool correspond(std::string_view texte, std::string_view motif);

// Un argument de formater : entier (un char compte comme un entier), réel, booléen ou texte. Le texte
// n'est pas copié : l'argument doit vivre le temps de l'appel, ce qui est le cas d'un argument direct.
class ArgumentFormat {
 public:
  enum class Genre { entier, reel, booleen, texte };

  ArgumentFormat(bool b) : _genre(Genre::booleen), _entier(b ? 1 : 0) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  ArgumentFormat(T v) : _genre(Genre::entier), _entier(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  ArgumentFormat(T v) : _genre(Genre::reel), _reel(static_cast<double>(v)) {}
  ArgumentFormat(const char* t) : _genre(Genre::texte), _texte(t ? t : "") {}
  ArgumentFormat(std::string_view t) : _genre(Genre::texte), _texte(t) {}
  ArgumentFormat(const std::string& t) : _genre(Genre::texte), _texte(t) {}

  Genre genre() const { return _genre; }
  std::int64_t entier() const { return _entier; }
  double reel() const { return _reel; }
  std::string_view texte() const { return _texte; }

 private:
  Genre _genre = Genre::entier;
  std::int64_t _entier = 0;
  double _reel = 0.0;
  std::string_view _texte;
};

// Mise en forme à la printf des textes du jeu. Directives : %d %i (un réel est tronqué vers zéro),
// %x %X, %f %.Nf, %s (un texte tel quel, un nombre sous sa forme simple : 3 pour 3.0, 2.5 pour 2.5),
// avec les drapeaux - + 0 et une largeur (%02d, %-12s, %+.2f), et %% pour « % ». La largeur d'un %s
// compte les caractères UTF-8, pas les octets.
// Une directive inconnue (« 25 % de ») ou sans argument restant est laissée telle quelle, de même qu'une
// directive numérique qui reçoit un texte (l'argument est alors consommé) ; un argument en trop est ignoré.
std::string formater_liste(std::string_view modele, std::span<const ArgumentFormat> arguments);

template <class... A>
std::string formater(std::string_view modele, const A&... arguments) {
  if constexpr (sizeof...(A) == 0) {
    return formater_liste(modele, {});
  } else {
    const std::array<ArgumentFormat, sizeof...(A)> liste{ArgumentFormat(arguments)...};
    return formater_liste(modele, liste);
  }
}

// Majuscules d'un texte UTF-8 : ASCII, lettres accentuées latines (é → É, à → À, ç → Ç, œ → Œ, ÿ → Ÿ…).
// « ß » reste tel quel ; les octets qui ne forment pas de l'UTF-8 valide sont recopiés sans changement.
std::string majuscules(std::string_view utf8);
// Le texte, sa première lettre en majuscule (la même règle) : « énergie » → « Énergie ».
std::string majuscule_initiale(std::string_view utf8);

// Le texte sans les blancs (espace, tabulation, fins de ligne) de début et de fin.
std::string rogner(std::string_view texte);
// Découpe à chaque séparateur ; garder_vides à faux retire les morceaux vides. Un séparateur vide rend
// le texte entier en un seul morceau.
std::vector<std::string> decouper(std::string_view texte, std::string_view separateur,
                                  bool garder_vides = true);
// Remplace chaque occurrence de « de » (sans chevauchement, de gauche à droite) ; « de » vide ne change rien.
std::string remplacer_tout(std::string_view texte, std::string_view de, std::string_view vers);
bool commence_par(std::string_view texte, std::string_view debut);
// Nombre de caractères d'un texte UTF-8, et ses n premiers caractères.
std::size_t longueur_utf8(std::string_view texte);
std::string_view couper_utf8(std::string_view texte, std::size_t n);
bool finit_par(std::string_view texte, std::string_view fin);
// Longueur de la suite UTF-8 valide qui commence à i (1 à 4), 0 si l'octet n'en commence aucune
// (suite tronquée, octet de suite isolé, forme trop longue, demi-code de substitution, au-delà de U+10FFFF).
std::size_t suite_utf8(std::string_view texte, std::size_t i);
// Le texte où chaque octet hors d'une suite UTF-8 valide devient U+FFFD ; `remplaces` reçoit leur nombre.
std::string reparer_utf8(std::string_view texte, std::size_t* remplaces = nullptr);
// Un texte venu d'un fichier (ou d'ailleurs) rendu sûr pour la console : les caractères de commande
// (C0, DEL, C1) s'écrivent « \n », « \t », « \r », « \e » ou « \xHH », une barre oblique inverse
// « \\ », un octet hors UTF-8 « \xHH » ; le reste est recopié. Aucune séquence d'échappement du
// terminal, aucune fin de ligne (donc aucune fausse ligne « [kervo] ») ne passe.
std::string texte_console(std::string_view texte);
// Un texte venu d'ailleurs (le serveur, un autre joueur) prêt à montrer tel quel à l'écran : les caractères
// invisibles (contrôles C0 et C1 dont les fins de ligne, séparateurs de ligne et de paragraphe, marques de
// sens d'écriture qui retourneraient le reste de l'étiquette, U+FEFF) sont retirés ; un octet hors UTF-8
// devient U+FFFD ; au plus `max` caractères, jamais coupé au milieu d'un caractère.
std::string texte_ecran(std::string_view texte, std::size_t max);

}  // namespace moteur
