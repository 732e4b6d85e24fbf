// Écran de fin de bataille : titre, raison, ligne de bilan et boutons de sortie.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"

namespace jeu {

using moteur::BoiteH;
using moteur::BoiteV;
using moteur::Etiquette;

namespace {

// Un texte venu du serveur reste du texte : une ligne au plus, sans caractère de commande, coupé.
std::string texte_sur(const std::string& t, std::size_t max = 220) {
  std::string r;
  for (unsigned char c : t) {
    // Iterating as unsigned char keeps UTF-8 bytes (0x80 and above) out of the control test; a
    // newline or tab becomes a space, so the text stays on one line.
    if (c < 0x20 || c == 0x7F) c = ' ';
    r.push_back(static_cast<char>(c));
  }
  if (r.size() > max) {
    // The limit counts bytes, and r[n] is the first byte dropped. If a two-byte "é" starts at 219,
    // byte 220 is a continuation byte, so n steps back to 219 and the whole letter goes. The
    // ellipsis is added on top of the limit.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(r[n]) & 0xC0) == 0x80) --n;  // pas au milieu d'un caractère
    r = r.substr(0, n) + "…";
  }
  return r;
}

}  // namespace

// Builds the panel once, hidden, and fills the links that the methods below test before writing.
// Button choice and captions are fixed here from the battle's mode, so jeu must already know it.
void Interface::_construire_fin() {
  auto s = _style_panneau();
  s->marge = {30.0f, 20.0f, 30.0f, 20.0f};
  auto p = _panneau(s);
  // All anchors at the middle with zero offsets, plus growth both ways: the panel spreads evenly
  // from the screen centre as its text lengthens.
  p->regler_ancres(0.5f, 0.5f, 0.5f, 0.5f);
  p->regler_decalages(0, 0, 0, 0);
  p->regler_croissance(moteur::Croissance::deux, moteur::Croissance::deux);
  auto* v = p->creer<BoiteV>();
  v->regler_separation(12);
  auto titre = std::make_unique<Etiquette>("");
  titre->regler_alignement(moteur::AlignementTexte::centre);
  ThemeJeu::titre_label(*titre, 54);
  lbl_fin = v->ajouter(std::move(titre));
  auto raison = std::make_unique<Etiquette>("");
  raison->regler_alignement(moteur::AlignementTexte::centre);
  raison->regler_taille_police(20);
  lbl_fin_raison = v->ajouter(std::move(raison));
  auto bilan = std::make_unique<Etiquette>("");
  bilan->regler_alignement(moteur::AlignementTexte::centre);
  bilan->regler_taille_police(17);
  // Stays hidden until there is something to tell, so an empty line takes no room.
  bilan->cacher();
  lbl_fin_bilan = v->ajouter(std::move(bilan));
  auto* h = v->creer<BoiteH>();
  h->regler_separation(12);
  h->regler_alignement(moteur::Alignement::centre);
  const bool expedition = jeu && jeu->expedition();
  const bool campagne = jeu && jeu->bataille_campagne();
  // Only a battle outside expedition and campaign can be replayed; otherwise btn_fin_rejouer stays
  // empty.
  if (!expedition && !campagne) {
    btn_fin_rejouer = h->ajouter(_bouton("Rejouer", [this] {
      if (jeu) jeu->rejouer();
    }, {150.0f, 56.0f}));
  }
  auto b = _bouton(expedition ? "Retour à la base arrière" : campagne ? "Retour à la campagne" : "Base arrière",
                   [this] {
                     if (jeu) jeu->retour_base();
                   },
                   {expedition || campagne ? 300.0f : 150.0f, 56.0f});
  // The caption depends on the mode, the node name does not.
  b->regler_nom("Retour");
  btn_fin_base = h->ajouter(std::move(b));
  p->cacher();
  panneau_fin = racine->ajouter(std::move(p));
}

// Texts are written before _montrer_fin, which fits the panel to its content. Testing lbl_fin is
// enough for lbl_fin_raison too, as both are created together.
void Interface::fin(bool victoire, const std::string& raison) {
  if (!lbl_fin) return;
  lbl_fin->regler_texte(victoire ? "Victoire" : "Défaite");
  lbl_fin->regler_couleur(victoire ? glm::vec4(0.6f, 1.0f, 0.65f, 1.0f) : glm::vec4(1.0f, 0.5f, 0.4f, 1.0f));
  lbl_fin_raison->regler_texte(raison);
  _montrer_fin();
}

void Interface::fin_retrait(int abandonnees) {
  if (!lbl_fin) return;
  lbl_fin->regler_texte("Retrait");
  lbl_fin->regler_couleur({1.0f, 0.8f, 0.45f, 1.0f});
  std::string r = "Les unités de la base sont rentrées par la MSR";
  // With zero left behind, the reason keeps its single line.
  if (abandonnees > 0) {
    r += moteur::formater("\n%d unité(s) abandonnée(s) hors de la base : elles tiennent environ 10 min,", abandonnees);
    r += "\nune nouvelle expédition sur cette carte peut les récupérer (sinon perdues)";
  }
  lbl_fin_raison->regler_texte(r);
  _montrer_fin();
}

// May come before or after the end screen: earlier, the line waits in the hidden panel; later, the
// panel must be fitted again.
void Interface::texte_campagne(const std::string& t, const moteur::Couleur& c) {
  if (!lbl_fin_bilan) return;
  lbl_fin_bilan->regler_texte(texte_sur(t));
  lbl_fin_bilan->regler_couleur(c.vec());
  lbl_fin_bilan->montrer();
  if (panneau_fin && panneau_fin->visible()) _montrer_fin();
}

std::string Interface::texte_bilan(const moteur::Json& b, const std::string& categorie_perdue) {
  // Gains are clamped unit by unit, so a loss never eats another's gain: 10 to 25 and 40 to 0 give
  // 15, not -25.
  double xp = 0.0;
  if (b.contains("unites") && b["unites"].is_array())
    for (const auto& l : b["unites"])
      xp += std::max(0.0, moteur::json_reel(l, "xp_apres", 0.0) - moteur::json_reel(l, "xp_avant", 0.0));
  Stock detail;
  // Entries that are not numbers are skipped.
  if (b.contains("rapporte_detail") && b["rapporte_detail"].is_object())
    for (auto it = b["rapporte_detail"].begin(); it != b["rapporte_detail"].end(); ++it)
      if (it.value().is_number()) detail[it.key()] = it.value().get<double>();
  std::string fin;
  if (!categorie_perdue.empty()) {
    // An unknown category is shown under its raw key.
    const FicheCategorie* f = Campagne::categorie(categorie_perdue);
    fin = moteur::formater("\nDéfaite : un emplacement « %s » est perdu pour un temps",
                           (f ? f->nom : categorie_perdue).c_str());
  }
  return moteur::formater(
      "Pertes : %d unité(s) · Matières rapportées : +%d (%s) · Renforts reçus : %d · Expérience gagnée : +%d%s",
      static_cast<int>(moteur::json_reel(b, "pertes", 0.0)), static_cast<int>(moteur::json_reel(b, "rapporte", 0.0)),
      Campagne::detail_txt(detail).c_str(), static_cast<int>(moteur::json_reel(b, "renforts", 0.0)),
      static_cast<int>(xp), fin.c_str());
}

// Shared last step of every ending, and safe to repeat: it only hides, rewrites and shows.
void Interface::_montrer_fin() {
  if (!panneau_fin || !jeu) return;
  // Le retour en abandonnant et le départ disparaissent pour de bon.
  if (btn_retour_abandon) btn_retour_abandon->cacher();
  if (btn_quitter) btn_quitter->cacher();
  // Le bilan d'une expédition.
  const moteur::Json& b = jeu->bilan_expedition();
  // In an expedition with a non-empty report, this replaces whatever texte_campagne wrote, colour
  // included; otherwise that text is left alone.
  if (jeu->expedition() && b.is_object() && !b.empty()) {
    lbl_fin_bilan->regler_texte(texte_bilan(b, moteur::json_texte(b, "emplacement_perdu", "")));
    lbl_fin_bilan->regler_couleur({0.85f, 0.9f, 0.95f, 1.0f});
    lbl_fin_bilan->montrer();
  }
  // Centré, à la taille de son contenu.
  panneau_fin->montrer();
  panneau_fin->reinitialiser_taille_differee();
}

}  // namespace jeu
