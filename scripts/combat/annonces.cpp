// La table des messages du fil : pour chaque code, le modèle du texte et sa couleur.
#include "scripts/combat/annonces.h"

#include <vector>

#include "scripts/commun/theme_jeu.h"

namespace jeu {

namespace {

using moteur::Couleur;

const Couleur ROUGE{1.0f, 0.5f, 0.4f};
const Couleur BROUILLE{1.0f, 0.7f, 0.3f};
const Couleur BLEU{0.6f, 0.9f, 1.0f};
const Couleur SANS_BASE{1.0f, 0.55f, 0.45f};
const Couleur BLEU_PALE{0.8f, 0.9f, 1.0f};
const Couleur AMBRE{1.0f, 0.85f, 0.5f};

using Valeurs = std::span<const ValeurAnnonce>;

const char* s_si(bool vrai) { return vrai ? "s" : ""; }

// Un modèle à la printf de `moteur::formater` (sans valeur : le texte tel quel), ou un texte composé
// par une fonction quand il dépend des valeurs (genre, pluriel, morceaux facultatifs).
struct Gabarit {
  const char* modele = "";
  Couleur couleur;
  std::string (*composer)(Valeurs) = nullptr;
};

// La valeur `i`, vide quand le fait en a noté moins.
const ValeurAnnonce& valeur(std::span<const ValeurAnnonce> v, std::size_t i) {
  static const ValeurAnnonce vide{std::string()};
  return i < v.size() ? v[i] : vide;
}

std::string drone_brouille(std::span<const ValeurAnnonce> v) {
  // Le type du drone, puis vrai s'il est féminin.
  return moteur::formater(valeur(v, 1).entier() ? "%s brouillée : liaison perdue, elle dérive"
                                        : "%s brouillé : liaison perdue, il dérive",
                          valeur(v, 0).texte());
}

std::string drone_ennemi_brouille(std::span<const ValeurAnnonce> v) {
  // Le type du drone, vrai s'il est féminin, puis le nom du brouilleur (vide : « brouilleur »).
  const std::string& par = valeur(v, 2).texte();
  const std::string qui = par.empty() ? std::string("brouilleur") : par;
  return moteur::formater(valeur(v, 1).entier() ? "%s ennemie brouillée par notre %s"
                                                : "%s ennemi brouillé par notre %s",
                          valeur(v, 0).texte(), qui);
}

// Ce que le joueur doit toucher pour une mission qui attend son point.
std::string mission_point_a_toucher(Valeurs v) {
  const std::string& nom = valeur(v, 0).texte();
  if (nom == "tenir") return "Touchez le point à tenir";
  if (nom == "attaquer") return "Touchez la cible (ou la zone) à attaquer";
  if (nom == "reconnaitre") return "Touchez le point à reconnaître";
  if (nom == "embusquer") return "Touchez le point de l'embuscade (sur l'axe)";
  return "";
}

Gabarit gabarit(Annonce code) {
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
      return {"", BLEU_PALE, +[](Valeurs v) {
        const auto p = valeur(v, 0).entier();
        return "Seuil de repli : " + (p < 0 ? std::string("aucun") : moteur::formater("%d %% de pertes", p));
      }};
    case Annonce::tir_artillerie_sur:
      return {"", AMBRE, +[](Valeurs v) {
        const auto n = valeur(v, 1).entier();
        return moteur::formater("Tir d'artillerie sur %s : %d pièce%s en batterie", valeur(v, 0).texte(), n, s_si(n > 1));
      }};
    case Annonce::tir_impossible:
      return {"Tir impossible : %s", {1.0f, 0.6f, 0.45f}};
    case Annonce::retranchement_commence:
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
      return {"%d unité(s) restée(s) hors de la base : abandonnée(s)", SANS_BASE};
    case Annonce::rapatriement:
      return {"Rapatriement : %d unité(s) rentrent par la MSR", BLEU_PALE};
    case Annonce::rentre_base_arriere:
      return {"%s est rentré à la base arrière", ThemeJeu::M_SUCCES};
    case Annonce::retour_apres_absence:
      return {"Retour après %d s d'absence : l'expédition reprend", ThemeJeu::M_SUCCES};
    case Annonce::repli_du_groupe:
      return {"Repli : pertes de %d %% (seuil %d %%), retour à la base", {1.0f, 0.8f, 0.4f}};
    case Annonce::ennemi_se_replie:
      return {"L'ennemi se replie", {0.7f, 1.0f, 0.7f}};
    case Annonce::drone_sans_frappe:
      return {"%s : %s, pas de frappe possible", {1.0f, 0.75f, 0.4f}};
    case Annonce::convoi_pris_pour_cible:
      return {"Un de nos convois est pris pour cible !", {1.0f, 0.6f, 0.4f}};
    case Annonce::chef_tue:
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
  }
  return {};
}

}  // namespace

moteur::ArgumentFormat ValeurAnnonce::argument() const {
  if (const auto* e = std::get_if<std::int64_t>(&_v)) return {*e};
  if (const auto* r = std::get_if<double>(&_v)) return {*r};
  if (const auto* b = std::get_if<bool>(&_v)) return {*b};
  return {std::get<std::string>(_v)};
}

std::int64_t ValeurAnnonce::entier() const {
  if (const auto* e = std::get_if<std::int64_t>(&_v)) return *e;
  if (const auto* r = std::get_if<double>(&_v)) return static_cast<std::int64_t>(*r);
  if (const auto* b = std::get_if<bool>(&_v)) return *b ? 1 : 0;
  return 0;
}

const std::string& ValeurAnnonce::texte() const {
  static const std::string vide;
  const auto* t = std::get_if<std::string>(&_v);
  return t ? *t : vide;
}

std::string texte_annonce(Annonce code, std::span<const ValeurAnnonce> valeurs) {
  const Gabarit g = gabarit(code);
  if (g.composer) return g.composer(valeurs);
  if (valeurs.empty()) return g.modele;
  std::vector<moteur::ArgumentFormat> arguments;
  arguments.reserve(valeurs.size());
  for (const ValeurAnnonce& v : valeurs) arguments.push_back(v.argument());
  return moteur::formater_liste(g.modele, arguments);
}

moteur::Couleur couleur_annonce(Annonce code) { return gabarit(code).couleur; }

}  // namespace jeu
