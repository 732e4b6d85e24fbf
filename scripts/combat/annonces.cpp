// La table des messages du fil : pour chaque code, le modèle du texte et sa couleur.
#include "scripts/combat/annonces.h"

#include <vector>

#include "scripts/commun/theme_jeu.h"

namespace jeu {

namespace {

using moteur::Couleur;

// The named colours are each shared by at least two entries of the switch in gabarit, so changing
// one recolours every message that names it. One-off colours are written in braces in the entry
// itself. Some of those repeat a named colour's numbers: GRIS_BLEU's triple is also spelled out
// for aucun_drone, tir_artillerie_annule and appui_voisin_annule, and ORANGE's for tir_impossible,
// appui_voisin_impossible and base_arriere_vide, so editing the constant leaves those entries as
// they are.
const Couleur ROUGE{1.0f, 0.5f, 0.4f};
const Couleur BROUILLE{1.0f, 0.7f, 0.3f};
const Couleur BLEU{0.6f, 0.9f, 1.0f};
const Couleur SANS_BASE{1.0f, 0.55f, 0.45f};
const Couleur BLEU_PALE{0.8f, 0.9f, 1.0f};
const Couleur AMBRE{1.0f, 0.85f, 0.5f};
const Couleur ORANGE_APPUI{1.0f, 0.82f, 0.45f};
const Couleur BLEU_ROBOT{0.75f, 0.92f, 1.0f};
const Couleur ROSE{0.95f, 0.85f, 0.85f};
const Couleur BLEU_CLAIR{0.75f, 0.9f, 1.0f};
const Couleur VERT{0.6f, 1.0f, 0.65f};
const Couleur ORANGE{1.0f, 0.6f, 0.45f};
const Couleur BLEU_CONVOI{0.6f, 0.85f, 1.0f};
const Couleur GRIS_BLEU{0.8f, 0.85f, 0.9f};
const Couleur AMBRE_MINE{1.0f, 0.8f, 0.4f};
const Couleur BLEU_CAPTEURS{0.7f, 0.9f, 1.0f};
const Couleur AIGUILLE{0.95f, 0.9f, 0.7f};
const Couleur AIGUILLE_REFUS{1.0f, 0.75f, 0.45f};

using Valeurs = std::span<const ValeurAnnonce>;

// Gives the French plural ending. Callers pass n > 1 and not n != 1, because zero takes the
// singular in French: 0 gives "0 mine levée", 1 gives "1 mine levée", 2 gives "2 mines levées". It
// returns a string literal, so the pointer stays valid however long the formatter keeps it.
const char* s_si(bool vrai) { return vrai ? "s" : ""; }

// Un modèle à la printf de `moteur::formater` (sans valeur : le texte tel quel), ou un texte composé
// par une fonction quand il dépend des valeurs (genre, pluriel, morceaux facultatifs).
struct Gabarit {
  // Read only when composer is null. The entries that set a composer leave this empty, so a text
  // written here beside a composer would never appear.
  const char* modele = "";
  // Has no initialiser here, so an entry has to give its colour explicitly. It depends on the code
  // alone, never on the values of the event.
  Couleur couleur;
  // A plain function pointer, so a composer can't capture anything: what it needs must come
  // through the values or from constants.
  std::string (*composer)(Valeurs) = nullptr;
};

// La valeur `i`, vide quand le fait en a noté moins.
const ValeurAnnonce& valeur(std::span<const ValeurAnnonce> v, std::size_t i) {
  // Static because the function returns a reference: a local object would be gone by the time the
  // caller reads it. It holds an empty string, so its texte() is "" and its entier() is 0, which
  // the composers read as "no name", "masculine" or "no".
  static const ValeurAnnonce vide{std::string()};
  // Both branches are const lvalues of the same type, so the result refers to the stored value
  // itself and nothing is copied. The bound check lets a composer ask for value 4 of a two-value
  // event without reading past the span.
  return i < v.size() ? v[i] : vide;
}

// Picks between two whole sentences instead of gluing endings on, because both the participle and
// the pronoun follow the gender: "brouillée … elle" against "brouillé … il". If the second value
// is missing, entier() gives 0 and the masculine sentence is used.
std::string drone_brouille(std::span<const ValeurAnnonce> v) {
  // Le type du drone, puis vrai s'il est féminin.
  return moteur::formater(valeur(v, 1).entier() ? "%s brouillée : liaison perdue, elle dérive"
                                        : "%s brouillé : liaison perdue, il dérive",
                          valeur(v, 0).texte());
}

// Same choice by gender as drone_brouille, for an enemy drone, with the jammer named at the end.
// The two models take their arguments in the same order, so they can share one argument list; a
// change to the placeholders of one must be made in the other.
std::string drone_ennemi_brouille(std::span<const ValeurAnnonce> v) {
  // Le type du drone, vrai s'il est féminin, puis le nom du brouilleur (vide : « brouilleur »).
  const std::string& par = valeur(v, 2).texte();
  // A copy and not a reference, since the fallback is a temporary string. With an empty or missing
  // third value the sentence ends in "par notre brouilleur".
  const std::string qui = par.empty() ? std::string("brouilleur") : par;
  return moteur::formater(valeur(v, 1).entier() ? "%s ennemie brouillée par notre %s"
                                                : "%s ennemi brouillé par notre %s",
                          valeur(v, 0).texte(), qui);
}

// Les civils touchés : tués (« 2 civils tués »), sinon un blessé ; en tête de phrase, avec sa majuscule.
std::string civils_touches(std::int64_t tues, bool en_tete) {
  // The count and both endings go together: 1 gives "1 civil tué", 3 gives "3 civils tués". Zero
  // or less falls through to the wounded wording, which carries no number.
  if (tues > 0) return moteur::formater("%d civil%s tué%s", tues, s_si(tues > 1), s_si(tues > 1));
  // The capital matters only for this wording, since the one above starts with a digit.
  // civils_frappes_par_nous opens its sentence with it and passes true;
  // civils_frappes_par_l_ennemi puts it inside parentheses and passes false.
  return en_tete ? "Un civil blessé" : "un civil blessé";
}

// Ce que le joueur doit toucher pour une mission qui attend son point.
std::string mission_point_a_toucher(Valeurs v) {
  // The value is a key, not a text to display. It is compared exactly, in lower case and without
  // accents, so a renamed mission key must be changed here too; an unknown or missing key ends in
  // an empty message.
  const std::string& nom = valeur(v, 0).texte();
  if (nom == "tenir") return "Touchez le point à tenir";
  if (nom == "attaquer") return "Touchez la cible (ou la zone) à attaquer";
  if (nom == "reconnaitre") return "Touchez le point à reconnaître";
  if (nom == "embusquer") return "Touchez le point de l'embuscade (sur l'axe)";
  return "";
}

// Ce que le joueur doit toucher pour un ouvrage du génie qui attend son emplacement.
std::string ouvrage_point_a_toucher(Valeurs v) {
  // Works like mission_point_a_toucher: an exact key selects a full sentence, and a key not in the
  // list gives an empty text. A new kind of work needs its own line here for the player to be told
  // where to touch.
  const std::string& o = valeur(v, 0).texte();
  if (o == "epaulement") return "Touchez l'emplacement de l'épaulement (le char regardera vers l'ennemi)";
  if (o == "fosse") return "Touchez l'emplacement du fossé antichar";
  if (o == "barbeles") return "Touchez l'emplacement des barbelés";
  if (o == "deminage") return "Touchez la zone à déminer";
  if (o == "pont") return "Touchez la rivière à l'endroit du pont";
  if (o == "rempart") return "Touchez l'emplacement du segment de rempart (près de la base ou d'un poste avancé)";
  if (o == "poste") return "Touchez l'emplacement du poste avancé";
  return "";
}

// The single source for both texte_annonce and couleur_annonce. An entry is either a model, whose
// placeholders are filled with the event's values in the order they were noted, or an empty model
// with a composer that picks values by index. Whoever raises the event must therefore note the
// values in the order and kind used here: changing a placeholder or an index means changing the
// place that notes them. The entry is rebuilt on each call, so the theme colours are read at that
// moment and not during start-up.
Gabarit gabarit(Annonce code) {
  // There is no default label, so a compiler with the switch warning enabled can name a code added
  // to the enumeration but not handled here.
  switch (code) {
    case Annonce::rodeuse_abattue: return {"Munition rôdeuse abattue", {1.0f, 0.6f, 0.4f}};
    case Annonce::unite_detruite: return {"%s détruit", ROUGE};
    case Annonce::ennemi_detruit: return {"%s ennemi détruit", ThemeJeu::M_COUP_PORTE};
    case Annonce::plus_de_munitions:
      return {"%s : plus de munitions, ne tire plus (ravitaillement à la base ou par un Castor)",
              ThemeJeu::M_AVERTISSEMENT};
    case Annonce::reservoir_vide: return {"%s : réservoir vide, avance au pas", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::drone_a_frappe: return {"%s a frappé : retour à la base déployable pour être rechargé", BLEU};
    case Annonce::drone_recharge: return {"%s rechargé : prêt à frapper", ThemeJeu::M_SUCCES};
    case Annonce::drone_sans_base: return {"%s : plus de base déployable, il ne peut plus être rechargé", SANS_BASE};
    case Annonce::premier_contact: return {"Contact : %s repéré", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::point_inatteignable: return {"%s : point inatteignable, l'unité s'arrête", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::rodeuse_brouillee: return {"Rôdeuse brouillée : liaison perdue, elle dérive", BROUILLE};
    case Annonce::drone_brouille: return {"", BROUILLE, drone_brouille};
    case Annonce::drone_liaison_retablie: return {"%s : liaison rétablie", BLEU};
    case Annonce::drone_ennemi_brouille: return {"", ThemeJeu::M_COUP_PORTE, drone_ennemi_brouille};
    // Singular and plural are two separate codes here, so the code that raises the event chooses
    // between them; this one takes no value, while the next needs the count.
    case Annonce::unite_abandonnee: return {"Unité abandonnée : elle se défend seule, aucun ordre possible", SANS_BASE};
    case Annonce::unites_abandonnees:
      return {"%d unités abandonnées : elles se défendent seules, aucun ordre possible", SANS_BASE};
    case Annonce::aucun_drone: return {"Aucun drone en vol", {0.8f, 0.85f, 0.9f}};
    case Annonce::depanneur_vers_epave:
      return {"Dépanneur : en route vers l'épave de %s", ThemeJeu::M_SUCCES};
    case Annonce::depanneur_repare_sur_place:
      return {"Dépanneur : en route pour réparer %s sur place", ThemeJeu::M_SUCCES};
    case Annonce::mission_point_a_toucher:
      return {"", BLEU_PALE, mission_point_a_toucher};
    case Annonce::consigne_tenir:
      // The unary plus turns the lambda into an ordinary function pointer, the type composer
      // expects. That works only while the capture list is empty. With n = 1 the text reads "(1
      // unité)", with n = 4 "(4 unités)".
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Consigne : tenir la zone (%d unité%s)", n, s_si(n > 1));
      }};
    case Annonce::patrouille_a_tracer:
      return {"Patrouille : tracez le trajet (ou désignez le point d'arrivée)", BLEU_PALE};
    case Annonce::consigne_patrouiller:
      return {"Consigne : patrouiller (%d m)", ThemeJeu::M_SUCCES};
    case Annonce::consigne_escorter:
      return {"Consigne : escorter les convois de la MSR", ThemeJeu::M_SUCCES};
    case Annonce::seuil_de_repli:
      // A negative threshold means that no withdrawal is set: -1 gives "Seuil de repli : aucun",
      // 30 gives "Seuil de repli : 30 % de pertes". Zero is a real threshold and shows as "0 % de
      // pertes". Since a missing value reads as 0, it also takes that form and not "aucun".
      return {"", BLEU_PALE, +[](Valeurs v) {
        const auto p = valeur(v, 0).entier();
        // Both branches must be std::string: the conditional needs one common type, and the
        // literal on the left can be joined with + only to a string object.
        return "Seuil de repli : " + (p < 0 ? std::string("aucun") : moteur::formater("%d %% de pertes", p));
      }};
    case Annonce::tir_artillerie_sur:
      // Value 0 is the name of the target and value 1 the number of guns. tir_artillerie_sur_zone
      // has no name to show, so there the count is value 0.
      return {"", AMBRE, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("Tir d'artillerie sur %s : %d pièce%s en batterie", valeur(v, 0).texte(), n, s_si(n > 1));
      }};
    case Annonce::tir_impossible:
      return {"Tir impossible : %s", {1.0f, 0.6f, 0.45f}};
    case Annonce::retranchement_commence:
      // The verb agrees as well as the noun: "creuse" takes "nt" in the plural. So 1 gives "1
      // groupe creuse" and 3 gives "3 groupes creusent". The durations are fixed text, not values,
      // and must be edited by hand if the digging times change.
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Se retrancher : %d groupe%s creuse%s (trous 30 s, tranchée 90 s, renforcée 3 min)", n,
                                s_si(n > 1), n > 1 ? "nt" : "");
      }};
    case Annonce::retranchement_sans_infanterie:
      return {"Se retrancher : aucune infanterie à pied dans la sélection", ThemeJeu::M_REFUS};
    case Annonce::retranchement_sans_position:
      return {"Se retrancher : aucune position où creuser", ThemeJeu::M_REFUS};
    case Annonce::abandonnee_recuperee:
      return {"%s récupérée : de nouveau sous vos ordres", ThemeJeu::M_SUCCES};
    case Annonce::abandonnee_perdue:
      return {"%s, abandonnée trop longtemps, n'a pas tenu : perdue", ROUGE};
    case Annonce::restees_hors_base:
      // Writing "(s)" covers both numbers at once, so a plain model is enough and no composer is
      // needed. The other entries with "(s)" do the same.
      return {"%d unité(s) restée(s) hors de la base : abandonnée(s)", SANS_BASE};
    case Annonce::rapatriement:
      return {"Rapatriement : %d unité(s) rentrent par la MSR", BLEU_PALE};
    case Annonce::rentre_base_arriere:
      return {"%s est rentré à la base arrière", ThemeJeu::M_SUCCES};
    case Annonce::retour_apres_absence:
      return {"Retour après %d s d'absence : l'expédition reprend", ThemeJeu::M_SUCCES};
    case Annonce::repli_du_groupe:
      // In a model, %% prints one percent sign. Values 52 and 50, in that order, give "pertes de
      // 52 % (seuil 50 %)"; swapping them would still format but would say the opposite.
      return {"Repli : pertes de %d %% (seuil %d %%), retour à la base", {1.0f, 0.8f, 0.4f}};
    case Annonce::ennemi_se_replie:
      return {"L'ennemi se replie", {0.7f, 1.0f, 0.7f}};
    case Annonce::drone_sans_frappe:
      return {"%s : %s, pas de frappe possible", {1.0f, 0.75f, 0.4f}};
    case Annonce::convoi_pris_pour_cible:
      return {"Un de nos convois est pris pour cible !", {1.0f, 0.6f, 0.4f}};
    case Annonce::chef_tue:
      // Takes three values in this order: the group, the name of the one who takes over, then the
      // seconds of reduced coordination. The two names are both %s, so nothing in the model would
      // reveal an exchange.
      return {"%s : chef tué, %s prend le commandement (coordination réduite %d s)", {1.0f, 0.7f, 0.4f}};
    case Annonce::mission_donnee:
      return {"%s : mission « %s »", ThemeJeu::M_SUCCES};
    case Annonce::reconnaissance_sans_contact:
      return {"%s : reconnaissance terminée, aucun contact", BLEU_PALE};
    case Annonce::reconnaissance_contact:
      return {"%s : contact ! %s repéré à %d m — la section s'arrête à couvert", {1.0f, 0.8f, 0.4f}};
    case Annonce::embuscade_declenchee:
      return {"%s : embuscade déclenchée !", {1.0f, 0.85f, 0.4f}};
    case Annonce::objectif_detruit:
      return {"%s : objectif détruit, la section tient la position", ThemeJeu::M_SUCCES};
    case Annonce::tir_artillerie_annule:
      return {"Tir d'artillerie annulé", {0.8f, 0.85f, 0.9f}};
    case Annonce::tir_artillerie_zone_a_toucher:
      return {"Tir d'artillerie : touchez la zone (repérée par une de vos unités, entre les deux cercles)", {1.0f, 0.8f, 0.45f}};
    case Annonce::tir_artillerie_sur_zone:
      return {"", AMBRE, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Tir d'artillerie : %d pièce%s en batterie sur la zone", n, s_si(n > 1));
      }};
    case Annonce::salve_tiree:
      return {"%s : salve tirée, recharge %d s", AMBRE};
    case Annonce::artillerie_ennemie_reperee:
      return {"Artillerie ennemie repérée au départ des coups : %s", {1.0f, 0.7f, 0.4f}};
    case Annonce::depart_localise:
      // Value 0 is a yes-or-no flag, true for radar and false for listening; value 1 is the margin
      // in metres. True and 50 give "(radar, à 50 m près)".
      return {"", {1.0f, 0.62f, 0.35f}, +[](Valeurs v) {
        return moteur::formater("Départ de coups ennemi localisé (%s, à %d m près)",
                                valeur(v, 0).entier() ? "radar" : "écoute", valeur(v, 1).entier());
      }};
    case Annonce::contre_batterie_basculee:
      // The state comes first and the number of guns second. The count is shown in both states, so
      // switching off with two guns reads "non (2 pièces)".
      return {"", ORANGE_APPUI, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("Contre-batterie : %s (%d pièce%s)",
                                valeur(v, 0).entier() ? "oui, riposte automatique" : "non", n, s_si(n > 1));
      }};
    case Annonce::deplacement_apres_salve:
      return {"", ORANGE_APPUI, +[](Valeurs v) {
        return moteur::formater("Changer de position après la salve : %s", valeur(v, 0).entier() ? "oui" : "non");
      }};
    case Annonce::riposte_contre_batterie:
      return {"%s : contre-batterie (%s)", ORANGE_APPUI};
    case Annonce::piece_change_de_position:
      return {"%s change de position (%d m)", AMBRE};
    case Annonce::appui_voisin_annule:
      return {"Appui voisin annulé", {0.8f, 0.85f, 0.9f}};
    case Annonce::appui_voisin_recharge:
      return {"Appui voisin : la batterie recharge (%d s)", {1.0f, 0.75f, 0.5f}};
    case Annonce::appui_voisin_zone_a_toucher:
      return {"Appui voisin (obusiers à 15 km à l'ouest de la carte) : touchez une zone repérée par vos unités", {1.0f, 0.8f, 0.45f}};
    case Annonce::appui_voisin_impossible:
      return {"Appui voisin impossible : %s", {1.0f, 0.6f, 0.45f}};
    case Annonce::appui_voisin_en_route:
      return {"Appui voisin : %d obus en route, impact dans %d s", AMBRE};
    case Annonce::batterie_voisine_localisee:
      return {"Le radar ennemi a localisé la batterie voisine : elle change de position (prochain appui +%d s)", {1.0f, 0.7f, 0.4f}};
    case Annonce::riposte_hors_carte:
      return {"Contre-batterie : départ localisé hors carte ; le secteur voisin riposte, la batterie ennemie doit bouger (+%d s)", ThemeJeu::M_SUCCES};
    case Annonce::speciales_demasquees:
      return {"%s démasquées : %s", {1.0f, 0.6f, 0.4f}};
    case Annonce::speciale_ennemie_demasquee:
      return {"Force spéciale ennemie démasquée : elle se faisait passer pour des civils (%s)", ThemeJeu::M_SUCCES};
    case Annonce::msr_ennemie_reperee:
      return {"%s : MSR ennemie repérée, ses convois restent suivis", ThemeJeu::M_SUCCES};
    case Annonce::poste_collecte_repere:
      return {"%s : poste de collecte ennemi repéré (%s)", ThemeJeu::M_SUCCES};
    case Annonce::rodeuse_manque:
      return {"Munition rôdeuse : %s à la base arrière", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::rodeuse_lancee:
      return {"Munition rôdeuse lancée par %s : elle rôde %s au-dessus de la zone et choisit seule sa cible", BLEU};
    case Annonce::rodeuse_cible_choisie:
      // The third value is optional: when it is true, ", marquée" is added inside the parentheses
      // after the second value. If it was not noted it reads as 0 and the parentheses hold the
      // second value alone.
      return {"", BLEU, +[](Valeurs v) {
        return moteur::formater("Rôdeuse : cible choisie — %s (%s%s)", valeur(v, 0).texte(), valeur(v, 1).texte(),
                                valeur(v, 2).entier() ? ", marquée" : "");
      }};
    case Annonce::rodeuse_impact:
      return {"Rôdeuse : impact sur %s (%d dégâts)", ThemeJeu::M_COUP_PORTE};
    case Annonce::rodeuse_perdue:
      // Two causes are keys with their own sentence. Another cause is taken as text ready to read
      // and put straight after "Rôdeuse ", so it must be worded as the end of that sentence. A new
      // key without its own line here would be shown raw to the player.
      return {"", {1.0f, 0.7f, 0.35f}, +[](Valeurs v) {
        const std::string& cause = valeur(v, 0).texte();
        // The explicit std::string is required: a lambda without a stated return type must deduce
        // the same type from each return, and the last one yields a std::string.
        if (cause == "brouillee") return std::string("Rôdeuse brouillée, liaison perdue : elle s'écrase");
        if (cause == "autonomie") return std::string("Rôdeuse plus d'autonomie, sans cible : autodestruction");
        return "Rôdeuse " + cause;
      }};
    case Annonce::ouvrage_point_a_toucher:
      return {"", BLEU_PALE, ouvrage_point_a_toucher};
    case Annonce::ouvrage_impossible:
      return {"%s impossible : %s", ThemeJeu::M_REFUS};
    case Annonce::chantier_commence:
      return {"%s : %s en %d s", ThemeJeu::M_SUCCES};
    case Annonce::chantier_sans_matieres:
      return {"%s : matières manquantes, %s abandonné", ThemeJeu::M_REFUS};
    case Annonce::zone_deminee:
      // Value 0 names the unit and value 1 counts the mines. Noun and participle both agree, hence
      // the ending passed twice: 5 gives "5 mines levées".
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("%s : zone déminée (%d mine%s levée%s)", valeur(v, 0).texte(), n, s_si(n > 1), s_si(n > 1));
      }};
    case Annonce::ouvrage_termine:
      return {"%s : %s terminé", ThemeJeu::M_SUCCES};
    case Annonce::char_en_epaulement:
      // The doubled percent sign needs the formatter to become a single one. texte_annonce skips
      // the formatter when no value was noted, so this event must come with the vehicle's name.
      return {"%s en épaulement : châssis masqué (−60 %% de face et sur les côtés)", ThemeJeu::M_SUCCES};
    case Annonce::ouvrage_detruit:
      return {"%s détruit par les tirs", SANS_BASE};
    case Annonce::veilleur_accompagne:
      return {"Veilleur avec la %s : avance et creusement +20 %%, pertes à l'assaut −25 %%", BLEU_ROBOT};
    case Annonce::dogue_posture:
      // One flag chooses between two complete descriptions. The 250 m is part of the sentence and
      // not a value, so it does not follow a change of the real radius.
      return {"", BLEU_ROBOT, +[](Valeurs v) {
        return moteur::formater("Dogue : %s", valeur(v, 0).entier() ? "posture Tenir — riposte seul dans sa zone de 250 m"
                                                                    : "tire seulement sur vos ordres");
      }};
    case Annonce::saint_bernard_detruit:
      // The count of wounded lost is shown even when it is zero, in the singular: "0 blessé
      // perdu".
      return {"", ROUGE, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Saint-Bernard détruit : %d blessé%s perdu%s", n, s_si(n > 1), s_si(n > 1));
      }};
    case Annonce::saint_bernard_part:
      return {"Saint-Bernard part chercher les blessés de %s", ROSE};
    case Annonce::aucun_groupe_blesse:
      return {"Aucun groupe blessé à portée (ou Saint-Bernard déjà en route)", ThemeJeu::M_AVERTISSEMENT_ROBOT};
    case Annonce::saint_bernard_charge:
      return {"", ROSE, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Saint-Bernard : %d blessé%s à bord, retour vers la base", n, s_si(n > 1));
      }};
    case Annonce::blesses_sauves:
      // The group name is optional. The closing part is built first and passed as the last %s,
      // empty when there is no group. With 2 and "Alpha" the text is "2 blessés sauvés par le
      // Saint-Bernard (soignés, ils rejoignent Alpha)"; with 2 alone it stops after
      // "Saint-Bernard".
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        const std::string& g = valeur(v, 1).texte();
        const std::string suite = g.empty() ? std::string() : moteur::formater(" (soignés, ils rejoignent %s)", g);
        return moteur::formater("%d blessé%s sauvé%s par le Saint-Bernard%s", n, s_si(n > 1), s_si(n > 1), suite);
      }};
    case Annonce::semeur_a_choisir:
      return {"Choisissez un Semeur chargé de mines", ThemeJeu::M_AVERTISSEMENT_ROBOT};
    case Annonce::champ_de_mines_a_toucher:
      return {"Touchez la zone du champ de mines", AMBRE};
    case Annonce::semeur_en_route:
      return {"Semeur en route vers la zone du champ de mines", AMBRE};
    case Annonce::semeur_recharge:
      return {"Semeur rechargé : %d mines", ThemeJeu::M_SUCCES};
    case Annonce::champ_de_mines_pose:
      return {"Champ de %d mines posé par le Semeur ; il rentre se recharger", AMBRE};
    case Annonce::mine_du_semeur:
      return {"Une mine du Semeur a sauté sous %s ennemi", ThemeJeu::M_COUP_PORTE};
    case Annonce::radio_brouillee:
      // The gender flag picks the model, and both models end in a %s that receives the same advice
      // to the player, so that advice is written once.
      return {"", ThemeJeu::M_BROUILLE, +[](Valeurs v) {
        return moteur::formater(valeur(v, 1).entier() ? "%s brouillée : liaison radio coupée%s"
                                                      : "%s brouillé : liaison radio coupée%s",
                                valeur(v, 0).texte(), " (changez de fréquence ou approchez un relais)");
      }};
    case Annonce::radio_retablie:
      return {"%s : liaison rétablie", BLEU_CLAIR};
    case Annonce::hors_portee_radio:
      return {"%s : hors de portée radio (base ou relais trop loin)", ThemeJeu::M_AVERTISSEMENT_ROBOT};
    case Annonce::frequence_choisie:
      // The frequency is value 0 and the number of machines value 1: 3 and 2 give "Fréquence 3
      // pour 2 engins".
      return {"", BLEU_CLAIR, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("Fréquence %d pour %d engin%s", valeur(v, 0).entier(), n, s_si(n > 1));
      }};
    case Annonce::aiguille_en_vol:
      return {"Aiguille en vol : %s, fil %d km", AIGUILLE};
    case Annonce::aiguille_posee:
      return {"Aiguille posée (embuscade) : batterie ménagée", AIGUILLE};
    case Annonce::aiguille_sans_equipe:
      return {"Choisissez une équipe de pilotes qui a encore des Aiguilles", AIGUILLE_REFUS};
    case Annonce::aiguille_pilotes_hors_de_combat:
      return {"Décollage impossible : l'équipe de pilotes est hors de combat", AIGUILLE_REFUS};
    case Annonce::aiguille_equipe_sans_drone:
      return {"Décollage impossible : l'équipe n'a plus d'Aiguille", AIGUILLE_REFUS};
    case Annonce::aiguille_deja_en_vol:
      return {"Décollage impossible : une Aiguille est déjà en l'air", AIGUILLE_REFUS};
    case Annonce::aiguille_posee_perdue:
      return {"Aiguille posée perdue : un véhicule a roulé sur le fil", {1.0f, 0.7f, 0.45f}};
    case Annonce::aiguille_fil_trouve:
      // The start of the sentence is made a std::string so that + can join it to the literal
      // chosen below; two literals can't be added. A missing flag reads as false and gives the
      // milder ending, that only the starting point is known.
      return {"", {1.0f, 0.6f, 0.4f}, +[](Valeurs v) {
        // Vrai quand les pilotes sont encore près du point de départ.
        return std::string("L'ennemi a trouvé le fil d'une Aiguille et le remonte : ") +
               (valeur(v, 0).entier() ? "vos pilotes sont repérés, changez de position !" : "le point de départ est repéré");
      }};
    case Annonce::aiguille_impact:
      // The suffix carries its own leading space, so the name is followed by nothing at all when
      // the target survives.
      return {"", {0.6f, 1.0f, 0.6f}, +[](Valeurs v) {
        // Le nom de la cible, puis vrai si elle est détruite.
        return moteur::formater("Aiguille : impact sur %s%s", valeur(v, 0).texte(), valeur(v, 1).entier() ? " (détruit)" : "");
      }};
    case Annonce::epave_accrochee:
      return {"%s accroche l'épave de %s", BLEU_PALE};
    case Annonce::epave_deposee:
      return {"Épave de %s déposée à la base : départ par le prochain convoi vers l'arrière", ThemeJeu::M_SUCCES};
    case Annonce::depanneur_part_reparer:
      return {"%s part seul réparer %s (immobilisé)", BLEU_PALE};
    case Annonce::depanneur_part_depanner:
      return {"%s part seul dépanner %s", BLEU_PALE};
    case Annonce::reparation_sur_place:
      return {"%s répare %s sur place (%d s)", BLEU_PALE};
    case Annonce::repare_sur_place:
      return {"%s réparé sur place : il peut de nouveau rouler", ThemeJeu::M_SUCCES};
    case Annonce::epave_a_l_atelier:
      return {"Épave de %s arrivée à la base arrière : à réparer à l'atelier", ThemeJeu::M_SUCCES};
    case Annonce::epave_perdue:
      return {"Épave de %s perdue (%s)", SANS_BASE};
    case Annonce::renfort_sans_base:
      return {"Plus de base déployable : aucun renfort possible", ROUGE};
    case Annonce::base_arriere_vide:
      return {"Base arrière : plus de munitions, de carburant ni de rations à envoyer", {1.0f, 0.6f, 0.45f}};
    case Annonce::envoi_sans_base:
      return {"Plus de base déployable : aucun envoi possible", ROUGE};
    case Annonce::rien_a_expedier:
      return {"Rien à expédier : tenez un gisement pour récolter", {1.0f, 0.8f, 0.5f}};
    case Annonce::renfort_arrive:
      return {"Renfort arrivé à la base : %s", ThemeJeu::M_SUCCES};
    case Annonce::convoi_sans_base:
      return {"Le convoi arrive sur une base qui n'existe plus : cargaison perdue", ROUGE};
    case Annonce::camion_detruit:
      return {"Convoi attaqué : camion détruit, cargaison perdue (%s)", ROUGE};
    case Annonce::camion_ennemi_detruit:
      return {"Camion de convoi ennemi détruit : cargaison perdue", ThemeJeu::M_COUP_PORTE};
    case Annonce::remplacement_de_reserve:
      // Takes the vehicle's name, then what remains in the reserve. remplacement_demande takes the
      // same pair of values but words them without mentioning the base's stock being drawn on.
      return {"Remplacement demandé : %s pris dans la réserve de la base arrière (reste %d véhicule(s))", BLEU_PALE};
    case Annonce::pas_de_remplacement:
      return {"Pas de remplacement : aucun %s en réserve à la base arrière (ou pas assez d'hommes)", {1.0f, 0.7f, 0.45f}};
    case Annonce::remplacement_demande:
      return {"Remplacement demandé : %s (réserve : %d)", BLEU_PALE};
    case Annonce::amelioration_impossible:
      return {"Amélioration impossible : %s", ORANGE};
    case Annonce::base_amelioree:
      return {"Base déployable améliorée : périmètre de %d m (%s)", VERT};
    case Annonce::base_detruite_abandon:
      // The two literals are joined by the compiler into one model, so the space at the end of the
      // first is what separates "ni" from "ordres". The long models that follow are split in the
      // same way.
      return {"Base déployable détruite : nos %d unité(s) sont ABANDONNÉES (elles se défendent seules, sans aide ni "
              "ordres). « Retour à la base arrière » les laisse sur place.",
              SANS_BASE};
    case Annonce::base_ennemie_detruite:
      return {"Base déployable ennemie détruite !", {0.6f, 1.0f, 0.6f}};
    case Annonce::retrait_base_demontee:
      return {"Retrait : base démontée. Les unités de la base rentrent par la MSR ; celles restées dehors sont "
              "ABANDONNÉES (sans aide ni ordres)",
              SANS_BASE};
    case Annonce::evacuation_terminee:
      return {"Évacuation terminée. %d unité(s) abandonnée(s) se battent seules ; « Retour à la base arrière » les "
              "laisse sur place : elles tiennent environ 10 min, une nouvelle expédition peut les récupérer.",
              SANS_BASE};
    case Annonce::rations_epuisees:
      return {"Plus de rations sur la carte : les hommes ont faim (expérience gagnée divisée par deux) — la MSR doit en "
              "apporter",
              ORANGE};
    case Annonce::rations_arrivees:
      return {"Rations arrivées : les hommes mangent à nouveau", VERT};
    case Annonce::msr_ennemie_guettable:
      return {"MSR ennemie repérée : on peut maintenant guetter ses convois", {1.0f, 0.75f, 0.4f}};
    case Annonce::recolte_en_cours:
      return {"Récolte en cours : %s", VERT};
    case Annonce::unite_ravitaillee:
      // The source decides the ending. An empty or missing second value means the base:
      // "ravitaillé à la base". With "Castor" it becomes "ravitaillé par le Castor".
      return {"", VERT, +[](Valeurs v) {
        // Le nom de l'unité, le genre du ravitailleur (vide : la base elle-même).
        const std::string& par = valeur(v, 1).texte();
        // Each ending brings its own leading space, because the model puts %s directly against
        // "ravitaillé". The first ending is wrapped in std::string so that both branches have the
        // same type.
        return moteur::formater("%s ravitaillé%s", valeur(v, 0).texte(), par.empty() ? std::string(" à la base") : " par le " + par);
      }};
    case Annonce::convoi_vers_front:
      // The duration arrives already written as text, so the model uses %s for it and %d for the
      // trucks.
      return {"", BLEU_CONVOI, +[](Valeurs v) {
        // Camions, durée de la route (« 2:05 »), remplacements à bord.
        std::string t = moteur::formater("Convoi vers le front : %d camions, arrivée dans %s", valeur(v, 0).entier(),
                                         valeur(v, 1).texte());
        // Replacements are mentioned only when there are some. Two trucks, "2:05" and 3 give "2
        // camions, arrivée dans 2:05 (avec 3 remplacements)"; with 0 or no third value the text
        // ends after "2:05".
        const auto r = valeur(v, 2).entier();
        if (r > 0) t += moteur::formater(" (avec %d remplacement%s)", r, s_si(r > 1));
        return t;
      }};
    case Annonce::convoi_vers_arriere:
      return {"", BLEU_CONVOI, +[](Valeurs v) {
        // Ce qui part, épaves à bord, durée de la route.
        const auto e = valeur(v, 1).entier();
        // The wrecks are a middle part of the sentence, so they are prepared apart and inserted as
        // text. With none the string is empty, and the comma of the model follows the cargo
        // directly.
        const std::string ep = e > 0 ? moteur::formater(" et %d épave(s)", e) : std::string();
        return moteur::formater("Convoi vers l'arrière : %s%s, arrivée dans %s", valeur(v, 0).texte(), ep,
                                valeur(v, 2).texte());
      }};
    case Annonce::convoi_arrive_aux_stocks:
      return {"", VERT, +[](Valeurs v) {
        // Ce qui entre, ce que l'entrepôt plein a perdu (vide : rien), arrivées, objectif.
        const std::string& perdu = valeur(v, 1).texte();
        // Starts with its own space and dash because it is placed right after "stocks". An amount
        // lost of "30" gives " — entrepôt plein, 30 perdus"; an empty one leaves no trace in the
        // sentence.
        const std::string plein = perdu.empty() ? std::string() : " — entrepôt plein, " + perdu + " perdus";
        // The arguments are not in the order of the values: plein, drawn from value 1, comes after
        // value 0, and the two counters come last. With "40", nothing lost, 3 and 8, the text is
        // "+40 dans les stocks (3 / 8)".
        return moteur::formater("Convoi arrivé à la base arrière : +%s dans les stocks%s (%d / %d)", valeur(v, 0).texte(),
                                plein, valeur(v, 2).entier(), valeur(v, 3).entier());
      }};
    case Annonce::convoi_arrive_base_arriere:
      return {"Convoi arrivé à la base arrière : +%d ressources (%d / %d)", VERT};
    case Annonce::convoi_arrive_base:
      return {"", VERT, +[](Valeurs v) {
        // Fournitures, rations (arrondies), remplacements livrés.
        const auto r = valeur(v, 1).entier();
        // Rations and replacements each add a part only above zero. entier() cuts off decimals, so
        // a fractional ration amount of 0.9 noted as a real number would count as 0 and its part
        // would not appear. Values 20, 6 and 0 give "+20 fournitures, +6 rations".
        const auto m = valeur(v, 2).entier();
        return moteur::formater("Convoi arrivé à la base : +%d fournitures%s%s", valeur(v, 0).entier(),
                                r > 0 ? moteur::formater(", +%d rations", r) : std::string(),
                                m > 0 ? moteur::formater(", %d remplacement(s)", m) : std::string());
      }};
    case Annonce::civils_frappes_par_l_ennemi:
      // The enemy's strike benefits the player, which is why it has the success colour, unlike the
      // red of civils_frappes_par_nous. A single value is read, the number killed; 0 or none is
      // worded as one wounded civilian.
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        return moteur::formater("Kostrava a frappé des civils (%s) : les habitants du secteur nous renseignent",
                                civils_touches(valeur(v, 0).entier(), false));
      }};
    case Annonce::civils_frappes_par_nous:
      // The sentence is assembled in three steps, since the base's loss in the middle is optional.
      // The pieces must stay in this order: the last begins with a comma and ends the sentence.
      return {"", ROUGE, +[](Valeurs v) {
        // Tués, réputation perdue, fournitures confisquées, ce que prend la base arrière (vide : rien), durée
        // du renseignement.
        std::string t = moteur::formater("%s par nos tirs : réputation −%d, %d fournitures confisquées",
                                         civils_touches(valeur(v, 0).entier(), true), valeur(v, 1).entier(),
                                         valeur(v, 2).entier());
        // The reference is declared inside the if so that it lives only for the test and the
        // addition. It points into the event's own value, or to the shared empty string when the
        // value is missing, in which case the parentheses are left out.
        if (const std::string& base = valeur(v, 3).texte(); !base.empty())
          t += moteur::formater(" (+ %s à la base arrière)", base);
        // The duration is value 4 even when value 3 is empty. Whoever notes the event must still
        // put an empty text in fourth place, or the duration would shift into it and be read as 0
        // here.
        return t + moteur::formater(", recrutement ralenti ; les habitants renseignent l'ennemi (%d s)", valeur(v, 4).entier());
      }};
    case Annonce::palier_retranchement:
      return {"", ThemeJeu::M_SUCCES, +[](Valeurs v) {
        // The index is the level of entrenchment, from 1 to 3; 0 has no text. The percent signs
        // are single because these strings are passed as arguments to %s, and are not models
        // themselves.
        static const char* const TEXTES[4] = {"", "trous individuels creusés (−25 %)",
                                              "tranchée creusée (−50 %, invisible à plus de 150 m)",
                                              "position renforcée (−65 %, −50 % contre l'artillerie)"};
        const auto p = valeur(v, 1).entier();
        // The range check protects the four-entry array: a level of -1 or 4 falls back on entry 0,
        // so the message shows the unit's name with nothing after the colon. A fourth level needs
        // a new string and a larger bound together.
        return moteur::formater("%s : %s", valeur(v, 0).texte(), TEXTES[p >= 0 && p < 4 ? p : 0]);
      }};
    case Annonce::roquettes_ennemies:
      // Takes the seconds first and the place second, the order in which the sentence names them.
      return {"Départs de roquettes lointains à l'est (secteur voisin, 30 km) : impacts dans %d s près de %s",
              {1.0f, 0.55f, 0.4f}};
    case Annonce::mode_brouillage:
      return {"Brouillage %s (rayon %d m)", {0.6f, 1.0f, 0.9f}};
    case Annonce::brouillage_total_termine:
      return {"Brouillage total terminé", {0.7f, 0.9f, 1.0f}};
    case Annonce::unite_cachee:
      return {"%s caché : invisible tant qu'il ne bouge pas et ne tire pas", AMBRE_MINE};
    case Annonce::mines_a_choisir:
      return {"Choisissez des Combattants ou un Chacal qui ont encore des mines", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::mine_posee:
      // Value 1 is what the unit has left after laying the mine: 3 gives "3 restantes", 1 and 0
      // give the singular "restante".
      return {"", AMBRE_MINE, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("Mine posée par %s (%d restante%s)", valeur(v, 0).texte(), n, s_si(n > 1));
      }};
    case Annonce::mine_sautee:
      return {"Une mine a sauté sous %s ennemi", ThemeJeu::M_COUP_PORTE};
    case Annonce::appui_annule:
      return {"Appui de précision annulé", GRIS_BLEU};
    case Annonce::appui_en_recharge:
      return {"Appui de précision en recharge (%d s)", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::appui_cible_a_toucher:
      return {"Appui de précision : touchez une cible ennemie repérée", BLEU};
    case Annonce::appui_sans_cible:
      return {"Appui de précision annulé : aucune cible repérée à cet endroit", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::appui_en_route:
      return {"Appui de précision en route sur %s : impact dans %d s", BLEU};
    case Annonce::appui_impact:
      return {"", ThemeJeu::M_COUP_PORTE, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Appui de précision : impact (%d cible%s touchée%s)", n, s_si(n > 1), s_si(n > 1));
      }};
    case Annonce::prime_objectif:
      // The last flag tells whether an expedition is running. If false or missing, the player is
      // told that in a quick game the bonus has no effect on the base.
      return {"", {0.85f, 0.7f, 1.0f}, +[](Valeurs v) {
        // Le gisement, ce qu'il rapporte, vrai pendant une expédition.
        return moteur::formater("Prime d'objectif (%s) : +%s%s", valeur(v, 0).texte(), valeur(v, 1).texte(),
                                valeur(v, 2).entier() ? " à la base arrière" : " (partie rapide : sans effet sur la base)");
      }};
    case Annonce::brouillage_sans_sirene:
      return {"Brouillage total : il faut une Sirène sur la carte", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::brouillage_total:
      return {"Brouillage total : capteurs ennemis réduits de %d %% autour des Sirènes pendant %d s", {0.5f, 1.0f, 0.9f}};
    case Annonce::designation_en_recharge:
      return {"Désignation : prête dans %d s", GRIS_BLEU};
    case Annonce::designation_zone_a_toucher:
      return {"Désigner : touchez une zone que vos éclaireurs voient (600 m au plus)", {1.0f, 0.8f, 0.45f}};
    case Annonce::zone_designee:
      return {"%s : zone désignée pour %d s (mortiers et artillerie)", AMBRE};
    case Annonce::designation_impossible:
      return {"Désignation impossible : %s", ORANGE};
    case Annonce::observation:
      return {"Reconnaissance : observe à l'arrêt, capteurs +%d %%", BLEU_CAPTEURS};
    case Annonce::choc:
      // Value 0 counts the tanks and value 1 the seconds. The two bonuses are fixed in the text,
      // with %% because this string goes through the formatter.
      return {"", {1.0f, 0.85f, 0.45f}, +[](Valeurs v) {
        const auto n = valeur(v, 0).entier();
        return moteur::formater("Choc : %d char%s, +25 %% de vitesse et +20 %% de dégâts pendant %d s", n, s_si(n > 1),
                                valeur(v, 1).entier());
      }};
    case Annonce::orbite_point_a_toucher:
      return {"Orbiter ici : touchez le point où le drone doit tourner", BLEU_CAPTEURS};
    case Annonce::orbite_serree:
      return {"%s : orbite serrée au point choisi", BLEU_CAPTEURS};
    case Annonce::deguisement_ote:
      return {"Déguisement ôté : forces spéciales de nouveau en tenue", BLEU_PALE};
    case Annonce::deguisement_vu:
      return {"%s : l'ennemi les voit, impossible de se déguiser maintenant", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::deguisees:
      return {"%s déguisées en civils : l'ennemi les prend pour des habitants (elles vont au pas)", {0.85f, 0.85f, 0.75f}};
    case Annonce::speciales_courent:
      return {"%s courent : elles vont se faire remarquer", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::rodeuse_annulee:
      return {"Munition rôdeuse annulée", GRIS_BLEU};
    case Annonce::rodeuse_a_choisir:
      return {"Choisissez une unité qui porte une munition rôdeuse", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::rodeuse_zone_a_toucher:
      // The opening is plain text and needs no formatting. The cost is added only during an
      // expedition; outside one, value 1 is not read and need not be noted.
      return {"", BLEU, +[](Valeurs v) {
        // Vrai pendant une expédition, puis le coût payé à la base arrière.
        std::string t = "Munition rôdeuse : touchez la zone à surveiller";
        if (valeur(v, 0).entier()) t += moteur::formater(" (coût : %s, payé à la base arrière)", valeur(v, 1).texte());
        return t;
      }};
    case Annonce::tir_explicite_annule:
      return {"Tir explicite annulé", GRIS_BLEU};
    case Annonce::tir_explicite_a_toucher:
      return {"Tir explicite : touchez un civil (ou ce qui en a l'air). Se tromper donne une pénalité", {1.0f, 0.6f, 0.5f}};
    case Annonce::tir_explicite_sans_civil:
      return {"Tir explicite annulé : aucun civil à cet endroit", ThemeJeu::M_AVERTISSEMENT};
    case Annonce::tir_explicite_speciale:
      return {"Ce n'étaient pas des civils : force spéciale ennemie démasquée, pas de pénalité", {0.6f, 1.0f, 0.6f}};
    case Annonce::tir_explicite_civil:
      return {"Tir explicite sur un civil : pénalité s'il est touché", ROUGE};
  }
  // Reached when the code matches no case, for instance a number converted to the enumeration
  // without a matching name. The entry returned has an empty model and no composer, so
  // texte_annonce gives an empty text if there are no values.
  return {};
}

}  // namespace

// Hands the stored value to the formatter with its own kind, so that integers, reals, flags and
// texts stay distinct. It is used for plain models only; composers read through entier() and
// texte(), which convert. get_if gives a null pointer when the variant holds another kind, so at
// most one of the tests succeeds.
moteur::ArgumentFormat ValeurAnnonce::argument() const {
  if (const auto* e = std::get_if<std::int64_t>(&_v)) return {*e};
  if (const auto* r = std::get_if<double>(&_v)) return {*r};
  if (const auto* b = std::get_if<bool>(&_v)) return {*b};
  // Whatever is not one of the three kinds above is taken to be a text; std::get would throw
  // std::bad_variant_access if it were not.
  return {std::get<std::string>(_v)};
}

// Reads the value as a whole number whatever its kind, without ever throwing. Composers use it for
// counts and for yes-or-no flags alike: a stored true reads as 1, so it can stand directly before
// a question mark.
std::int64_t ValeurAnnonce::entier() const {
  if (const auto* e = std::get_if<std::int64_t>(&_v)) return *e;
  // The cast drops the decimals towards zero and does not round: 2.9 becomes 2 and -2.9 becomes
  // -2. A real number beyond the range of std::int64_t has no defined result, so such values must
  // not be noted.
  if (const auto* r = std::get_if<double>(&_v)) return static_cast<std::int64_t>(*r);
  if (const auto* b = std::get_if<bool>(&_v)) return *b ? 1 : 0;
  // A text reads as 0, even if it contains digits: "12" is not parsed. In a composer this means
  // zero, no, or masculine.
  return 0;
}

// Gives the text by reference, without a copy. For a value held in an event, the reference is
// valid as long as that event's values are. Numbers and flags are not turned into text; they read
// as empty.
const std::string& ValeurAnnonce::texte() const {
  // Static so that there is something lasting to refer to when the value is not a text.
  static const std::string vide;
  const auto* t = std::get_if<std::string>(&_v);
  return t ? *t : vide;
}

// Turns an event into the line to display. The composer comes first, then the model as it stands,
// then the model filled with the values. The span is only read during the call and the result is
// an independent string, so the caller may drop the values afterwards.
std::string texte_annonce(Annonce code, std::span<const ValeurAnnonce> valeurs) {
  const Gabarit g = gabarit(code);
  // Tested before the empty check, so a composer also runs when no value was noted. It then sees
  // zeros and empty texts through valeur(): tir_artillerie_sur_zone would read "0 pièce en
  // batterie sur la zone".
  if (g.composer) return g.composer(valeurs);
  // Without values the model is returned untouched, so nothing in it is interpreted. A model meant
  // to be used alone must therefore write a percent sign once, and one with placeholders would
  // show them literally, as in "%s détruit".
  if (valeurs.empty()) return g.modele;
  std::vector<moteur::ArgumentFormat> arguments;
  // The final size is known, so the memory is taken once and the loop does not reallocate.
  arguments.reserve(valeurs.size());
  for (const ValeurAnnonce& v : valeurs) arguments.push_back(v.argument());
  // The list keeps the order of the values, so the first placeholder takes the first value noted,
  // and so on. This is the path where %% becomes a single percent sign.
  return moteur::formater_liste(g.modele, arguments);
}

// Needs no values, since the colour is fixed by the code. It goes through the same switch as the
// text, so a code can't have a text in one place and its colour forgotten in another.
moteur::Couleur couleur_annonce(Annonce code) { return gabarit(code).couleur; }

}  // namespace jeu
