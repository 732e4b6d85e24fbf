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

// Un modèle à la printf de `moteur::formater` (sans valeur : le texte tel quel), ou un texte composé
// par une fonction quand il dépend des valeurs (genre, pluriel, morceaux facultatifs).
struct Gabarit {
  const char* modele = "";
  Couleur couleur;
  std::string (*composer)(std::span<const ValeurAnnonce>) = nullptr;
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
