// Barre de compagnie, le long du bas de l'écran à droite de la minicarte : une icône par groupe
// vivant de la compagnie du joueur (code de la spécialité, vivants sur membres, bord selon la santé,
// rouge sous le feu), le bouton qui passe d'un drone au suivant et le bouton qui replie la barre.
#include <algorithm>
#include <memory>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/style_boite.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"

namespace jeu {

using moteur::Bouton;
using SectionPartagee = std::shared_ptr<Section>;


moteur::StylePartage Interface::_style_icone(double pv, bool feu, bool choisie) {
  auto s = moteur::StyleBoite::creer(choisie ? glm::vec4(0.22f, 0.32f, 0.4f, 0.95f) : glm::vec4(0.12f, 0.16f, 0.2f, 0.9f));
  s->regler_rayon_tous(7.0f);
  s->marge = {4.0f, 2.0f, 4.0f, 4.0f};  // gauche, haut, droite, bas
  s->largeur_bord = {2.0f, 2.0f, 2.0f, 4.0f};
  glm::vec4 bord = pv > 0.66 ? glm::vec4(0.4f, 0.9f, 0.45f, 1.0f)
                   : pv > 0.33 ? glm::vec4(1.0f, 0.75f, 0.3f, 1.0f)
                               : glm::vec4(1.0f, 0.35f, 0.25f, 1.0f);
  if (feu) bord = {1.0f, 0.25f, 0.2f, 1.0f};
  s->couleur_bord = bord;
  return s;
}

void Interface::_barre_compagnie() {
  auto h = std::make_unique<moteur::BoiteH>("BarreCompagnie");
  h->regler_separation(4);
  h->regler_filtre_souris(moteur::FiltreSouris::ignore);
  // Bord gauche à 190 (12 + 168 + 10 : à droite de la minicarte), bas à 12 du bas, croît vers le haut.
  h->regler_ancres(0.0f, 1.0f, 0.0f, 1.0f);
  h->regler_decalages(190.0f, -12.0f, 190.0f, -12.0f);
  h->regler_croissance(moteur::Croissance::fin, moteur::Croissance::debut);
  auto plier = _bouton("◂", [this] {
    compagnie_repliee = !compagnie_repliee;
    maj_compagnie(true);
  }, {30.0f, 44.0f});
  plier->regler_nom("CompagniePlier");
  plier->regler_taille_police(16);
  plier->regler_info_bulle("Replier / ouvrir la barre de compagnie");
  _serrer(*plier, 8.0f, 5.0f);
  btn_compagnie_plier = h->ajouter(std::move(plier));
  auto drone = _bouton("", [this] {
    if (jeu) jeu->drone_suivant();
  }, {76.0f, 44.0f});
  drone->regler_nom("DroneSuivant");
  drone->regler_taille_police(13);
  drone->regler_info_bulle("Passer d'un drone au suivant (touche Tab)");
  _serrer(*drone, 14.0f, 5.0f);
  drone->cacher();
  btn_drone_suivant = h->ajouter(std::move(drone));
  barre_compagnie = racine->ajouter(std::move(h));
  maj_compagnie(true);
}

void Interface::maj_compagnie(bool reconstruire) {
  moteur::BoiteH* barre = barre_compagnie.get();
  if (!barre || !jeu || !jeu->sections()) return;
  Sections& ss = *jeu->sections();
  // Tous les groupes de la compagnie, même tombés : un groupe détruit reste à 0/N (le joueur voit ce
  // qu'il a perdu), un groupe formé en cours de bataille par des renforts prend sa place.
  std::vector<SectionPartagee> l = ss.compagnie(jeu->joueur());
  std::erase_if(l, [](const SectionPartagee& s) { return s->unites.empty(); });

  // Icônes refaites seulement quand les groupes ou leur ordre changent.
  bool memes = l.size() == icones_compagnie.size();
  for (std::size_t i = 0; memes && i < l.size(); ++i) memes = icones_compagnie[i].section.lock() == l[i];
  if (reconstruire || !memes) {
    for (IconeCompagnie& ic : icones_compagnie) {
      Bouton* b = ic.bouton.get();
      if (!b || !b->parent()) continue;
      // Retirée tout de suite (son nom se libère), détruite après l'image : l'icône peut être
      // celle dont l'appui nous a menés ici.
      std::shared_ptr<moteur::Noeud> garde(b->parent()->retirer_enfant(b));
      if (arbre()) arbre()->differer([garde] {});
    }
    icones_compagnie.clear();
    for (const SectionPartagee& s : l) {
      const auto it = Compagnie::SPECIALITES.find(s->specialite);
      const std::string role = it != Compagnie::SPECIALITES.end() ? it->second.role : std::string();
      std::weak_ptr<Section> faible = s;
      auto b = _bouton("", [this, faible] {
        if (SectionPartagee p = faible.lock()) choisir_section(p);
      }, {58.0f, 44.0f});
      b->regler_nom("Icone_" + s->specialite);
      b->regler_taille_police(13);
      b->regler_info_bulle(moteur::formater("%s — %s", s->nom.c_str(), role.c_str()));
      // Avant le bouton des drones.
      const int avant = btn_drone_suivant ? btn_drone_suivant->indice() : -1;
      icones_compagnie.push_back({moteur::Lien<Bouton>(barre->ajouter(std::move(b), avant)), s});
    }
  }

  std::vector<Unite*> sel = unites_de(jeu->selection());
  const SectionPartagee choisie = sel.size() >= 2 ? Sections::est_section_entiere(sel) : nullptr;
  const bool ouverte = !compagnie_repliee;
  for (IconeCompagnie& ic : icones_compagnie) {
    Bouton* b = ic.bouton.get();
    const SectionPartagee s = ic.section.lock();
    if (!b || !s) continue;
    b->regler_visible(ouverte);
    const EtatSection e = ss.etat(*s);
    const auto it = Compagnie::SPECIALITES.find(s->specialite);
    const std::string code = it != Compagnie::SPECIALITES.end() ? it->second.icone : s->specialite;
    const std::string t = moteur::formater("%s\n%d/%d", code.c_str(), e.vivants, e.total);
    if (b->texte() != t) b->regler_texte(t);
    const moteur::StylePartage st = _style_icone(e.pv, e.feu, s == choisie);
    b->regler_style_perso("normal", st);
    b->regler_style_perso("survol", st);
    b->regler_style_perso("desactive", st);
    // Tombé : éteint, l'appui n'a rien à choisir ; il se rallume quand un renfort le rejoint.
    const bool tombe = e.vivants == 0;
    if (b->desactive() != tombe) b->regler_desactive(tombe);
    b->regler_modulation({1.0f, 1.0f, 1.0f, tombe ? 0.5f : 1.0f});
  }
  if (Bouton* d = btn_drone_suivant.get()) {
    const int n = static_cast<int>(jeu->drones_joueur().size());
    d->regler_visible(n > 0 && ouverte);
    const std::string t = moteur::formater("Drone ▸\n%d en vol", n);
    if (n > 0 && d->texte() != t) d->regler_texte(t);
  }
  if (Bouton* p = btn_compagnie_plier.get()) {
    const std::string t = compagnie_repliee ? "▸" : "◂";
    if (p->texte() != t) p->regler_texte(t);
  }
  barre->reinitialiser_taille_differee();
  // Le bouton « Bords » de la minicarte suit le réglage, quoi qui l'ait changé.
  if (Radar* r = radar.get()) r->maj_bords();
}

void Interface::choisir_section(const std::shared_ptr<Section>& s) {
  if (!s || !jeu) return;
  const std::vector<Unite*> v = Sections::vivants(*s);
  if (v.empty()) return;
  const std::vector<Unite*> sel = unites_de(jeu->selection());
  const bool deja = (sel.size() >= 2 && Sections::est_section_entiere(sel) == s) ||
                    (v.size() == 1 && sel.size() == 1 && sel[0] == v[0]);
  // Second appui : la vue va au centre du groupe, la sélection ne change pas.
  if (deja) {
    if (jeu->cam() && jeu->sections()) jeu->cam()->centrer_sur(jeu->sections()->centre(*s, v));
  } else {
    jeu->selectionner(v);
  }
  maj_compagnie();
}

}  // namespace jeu
