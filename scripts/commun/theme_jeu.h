#pragma once
// Thème commun à tous les écrans : interface gris acier à l'orange d'action, style terminal vert
// de la vue du drone et style carte papier, et les polices libres du jeu.
// Les polices sont chargées une fois et gardées pour toute l'exécution ; chaque appel de `style`,
// `style_action` et `theme_interface` construit des objets neufs qui appartiennent à l'appelant.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "moteur/maths/couleur.h"
#include "moteur/ui/police.h"
#include "moteur/ui/style_boite.h"
#include "moteur/ui/theme.h"

namespace moteur {
class Etiquette;
}

namespace jeu {

class ThemeJeu {
 public:
  ThemeJeu() = delete;
  using Couleur = moteur::Couleur;

  // Interface générale.
  static inline const Couleur FOND = Couleur::hex("#14181C");
  static constexpr Couleur FOND_PANNEAU{0.078f, 0.094f, 0.11f, 0.86f};
  static inline const Couleur FOND_BOUTON = Couleur::hex("#1E252B");
  static inline const Couleur FOND_BOUTON_SURVOL = Couleur::hex("#28323A");
  static inline const Couleur FOND_BOUTON_APPUI = Couleur::hex("#3A2A1C");
  static inline const Couleur FOND_CHAMP = Couleur::hex("#0F1316");
  static inline const Couleur TEXTE = Couleur::hex("#EDEAE2");
  static inline const Couleur DOUX = Couleur::hex("#A7B0B7");
  static inline const Couleur KERVO = Couleur::hex("#AEB9C3");
  static inline const Couleur KERVO_SOMBRE = Couleur::hex("#6B7884");
  static inline const Couleur ACTION = Couleur::hex("#FF7A1A");
  static inline const Couleur AMI = Couleur::hex("#4DA3FF");
  static inline const Couleur DANGER = Couleur::hex("#E5483B");
  static inline const Couleur VERT = Couleur::hex("#7BD88F");
  static inline const Couleur ORANGE = Couleur::hex("#FFB04A");
  static inline const Couleur ROUGE = Couleur::hex("#FF6A5C");
  static inline const Couleur BLEU = Couleur::hex("#8CC4FF");
  static inline const Couleur GRIS = Couleur::hex("#9AA0A5");
  static inline const Couleur OR = Couleur::hex("#F0CF7A");
  static constexpr Couleur BORD{0.68f, 0.73f, 0.76f, 0.45f};
  static constexpr Couleur BORD_SURVOL{0.85f, 0.89f, 0.92f, 0.75f};
  static constexpr Couleur BORD_PANNEAU{0.68f, 0.73f, 0.76f, 0.28f};
  static constexpr int COIN = 7;  // pixels

  // Messages de la bataille : la teinte dit le genre de la nouvelle, l'appelant la choisit.
  static constexpr Couleur M_SUCCES{0.6f, 1.0f, 0.65f};                // ordre accepté, bonne nouvelle pour nous
  static constexpr Couleur M_COUP_PORTE{0.6f, 1.0f, 0.6f};             // un coup porté à l'ennemi
  static constexpr Couleur M_REFUS{1.0f, 0.6f, 0.45f};                 // ordre refusé (« … impossible : … »)
  static constexpr Couleur M_AVERTISSEMENT{1.0f, 0.75f, 0.4f};         // manque, contact, recharge : à lever
  static constexpr Couleur M_AVERTISSEMENT_ROBOT{1.0f, 0.75f, 0.45f};  // robots : hors de portée, rien à portée
  static constexpr Couleur M_BROUILLE{1.0f, 0.7f, 0.45f};              // liaison brouillée

  // Terminal (vue du drone, symboles en style terminal).
  static inline const Couleur B_NUIT = Couleur::hex("#07110C");
  static inline const Couleur B_VERT_SOMBRE = Couleur::hex("#1F3B2A");
  static inline const Couleur B_VERT = Couleur::hex("#6CFF8E");
  static inline const Couleur B_BLANC = Couleur::hex("#F4F7F2");
  static inline const Couleur B_AMBRE = Couleur::hex("#FFB547");
  static inline const Couleur B_DANGER = Couleur::hex("#FF5A4E");
  static inline const Couleur B_GRIS = Couleur::hex("#7E8C84");

  // Carte papier (minicarte, carte de campagne, symboles en style papier).
  static inline const Couleur C_PAPIER = Couleur::hex("#E9E2CC");
  static inline const Couleur C_PAPIER_SOMBRE = Couleur::hex("#D8CFB2");
  static inline const Couleur C_COURBES = Couleur::hex("#A8865A");
  static inline const Couleur C_BOIS = Couleur::hex("#8FAE7A");
  static inline const Couleur C_EAU = Couleur::hex("#5E93BB");
  static inline const Couleur C_ROUTE = Couleur::hex("#B8562E");
  static inline const Couleur C_ENCRE = Couleur::hex("#2A2A26");
  static inline const Couleur C_AMI = Couleur::hex("#1F5FA8");
  static inline const Couleur C_ENNEMI = Couleur::hex("#B3261E");
  static constexpr Couleur C_CARROYAGE{0.25f, 0.22f, 0.16f, 0.22f};

  // Polices : chemins relatifs au dossier des données du programme.
  static constexpr std::string_view P_TITRES = "polices/barlowcondensed/BarlowCondensed-SemiBold.ttf";
  static constexpr std::string_view P_BOUTONS = "polices/barlowcondensed/BarlowCondensed-Medium.ttf";
  static constexpr std::string_view P_TEXTE = "polices/ibmplexsans/IBMPlexSans-Variable.ttf";
  static constexpr std::string_view P_CHIFFRES = "polices/ibmplexmono/IBMPlexMono-Medium.ttf";
  static constexpr std::string_view P_B_TEXTE = "polices/rajdhani/Rajdhani-SemiBold.ttf";
  static constexpr std::string_view P_B_CHIFFRES = "polices/sharetechmono/ShareTechMono-Regular.ttf";
  static constexpr std::string_view P_C_TITRES = "polices/sairastencilone/SairaStencilOne-Regular.ttf";
  static constexpr std::string_view P_C_TEXTE = "polices/archivonarrow/ArchivoNarrow-Variable.ttf";

  // La police du fichier, chargée une fois et gardée ; un fichier illisible donne la police de
  // secours du thème (sans message, et sans nouvel essai). Une police chargée reçoit la police de
  // secours comme liste de secours, pour les glyphes qui lui manquent.
  static std::shared_ptr<moteur::Police> police(std::string_view chemin);
  static std::shared_ptr<moteur::Police> titres() { return police(P_TITRES); }
  static std::shared_ptr<moteur::Police> boutons() { return police(P_BOUTONS); }
  static std::shared_ptr<moteur::Police> texte() { return police(P_TEXTE); }
  static std::shared_ptr<moteur::Police> chiffres() { return police(P_CHIFFRES); }

  // Au démarrage : la police du texte devient celle du thème par défaut (si elle s'est chargée),
  // puis les sept autres polices sont chargées.
  static void preparer();

  // Boîte plate aux quatre coins coupés à 45°, marges de 14 px à gauche et à droite, 8 px en haut
  // et en bas ; une bordure seulement si sa couleur n'est pas transparente.
  static moteur::StylePartage style(Couleur fond, Couleur bord = Couleur(0.0f, 0.0f, 0.0f, 0.0f), int coin = COIN,
                                    int largeur = 1);
  // Le bouton d'action principal.
  static moteur::StylePartage style_action();
  // Chaque état de bouton du thème (« normal », « survol », « appui », « survol_appui », « desactive »),
  // copié avec ces marges du contenu (gauche, haut, droite, bas) et remis à `poser` avec son état.
  static void styles_bouton_marges(const moteur::Theme& t, const std::array<float, 4>& marge,
                                   const std::function<void(const char* etat, moteur::StylePartage)>& poser);
  // Thème d'interface complet : police du texte à cette taille ; l'opacité règle l'alpha du fond
  // des panneaux (× 0,92) et des boutons au repos et survolés.
  static moteur::ThemePartage theme_interface(int taille = 18, float opacite = 0.94f);

  // Police des titres, taille et couleur pour une étiquette.
  static void titre_label(moteur::Etiquette& etiquette, int taille = 20, Couleur couleur = TEXTE);
  // Police des chiffres pour une étiquette.
  static void chiffres_label(moteur::Etiquette& etiquette);
};

}  // namespace jeu
