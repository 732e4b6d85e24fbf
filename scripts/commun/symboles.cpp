#include "scripts/commun/symboles.h"

#include <algorithm>
#include <initializer_list>

#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

namespace {

bool parmi(const std::string& type, std::initializer_list<std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

const std::array<std::string, 10> Symboles::CATEGORIES = {"char", "reco",       "infanterie", "genie", "artillerie",
                                                          "drone", "ge",        "logistique", "sante", "robot"};

std::string Symboles::categorie(const Unite& u) {
  const TypeUnite& d = *u.donnees;
  const std::string& t = u.type;
  if (u.aerien) return "drone";
  if (t == "saint_bernard") return "sante";
  if (parmi(t, {"fourmi", "semeur", "dogue", "veilleur"})) return "robot";
  if (d.artillerie) return "artillerie";
  if (d.brouillage || d.radar_cb || parmi(t, {"oreille", "relais_radio", "sirene"})) return "ge";
  if (parmi(t, {"sapeurs", "pionniers", "taupe"})) return "genie";
  if (parmi(t, {"furet", "chacal", "eclaireurs", "ombres"})) return "reco";
  if (d.infanterie || t == "pilotes") return "infanterie";
  if (parmi(t, {"mulet", "castor", "bison", "relais", "poste"})) return "logistique";
  return "char";
}

CouleursSymbole Symboles::couleurs(bool ami, std::string_view style) {
  if (style == "B") {
    const moteur::Couleur trait = ami ? ThemeJeu::B_VERT : ThemeJeu::B_AMBRE;
    return {trait, ThemeJeu::B_NUIT.avec_alpha(0.6f), trait};
  }
  if (style == "C")
    return {ami ? ThemeJeu::C_AMI : ThemeJeu::C_ENNEMI, moteur::Couleur::hex(ami ? "#D7E3F2" : "#F2D5CF"),
            ThemeJeu::C_ENCRE};
  return {ami ? ThemeJeu::AMI : ThemeJeu::DANGER, ThemeJeu::FOND.avec_alpha(0.84f), ThemeJeu::TEXTE};
}

std::vector<glm::vec2> Symboles::cadre(glm::vec2 p, float t, bool ami) {
  if (!ami) {
    const float r = 0.56f * t;
    return {p + glm::vec2(0, -r), p + glm::vec2(r, 0), p + glm::vec2(0, r), p + glm::vec2(-r, 0)};
  }
  const float w = 0.5f * t, h = 0.34f * t, c = 0.14f * t;
  return {p + glm::vec2(-w + c, -h), p + glm::vec2(w - c, -h), p + glm::vec2(w, -h + c), p + glm::vec2(w, h - c),
          p + glm::vec2(w - c, h),   p + glm::vec2(-w + c, h), p + glm::vec2(-w, h - c), p + glm::vec2(-w, -h + c)};
}

}  // namespace jeu
