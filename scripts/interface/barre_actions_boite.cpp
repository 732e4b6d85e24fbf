// La boîte de faction de l'interface : texte d'état et bouton de la capacité, en bas à droite.
#include <memory>
#include <utility>

#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/barre_actions.h"

namespace jeu {

BarreActions::BarreActions(moteur::Lien<Principal> j) : jeu(std::move(j)) {}

void BarreActions::construire_boite(moteur::Controle& racine) {
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  if (!c) return;
  const std::string& f = c->faction();
  const moteur::Couleur coul = Factions::couleur(f);
  // Panneau sombre bordé de la couleur de la faction, ancré en bas à droite, qui grandit vers la
  // gauche et vers le haut : 12 du bord droit, son bas 88 au-dessus du bord du bas. Serré autour de
  // ses deux lignes et de son bouton : la boîte reste là toute la bataille, elle ne prend à la carte
  // que la place de ce qu'elle dit.
  auto p = std::make_unique<moteur::ConteneurPanneau>("BoiteFaction");
  moteur::StylePartage style = ThemeJeu::style(ThemeJeu::FOND.avec_alpha(0.85f), coul, ThemeJeu::COIN, 2);
  style->marge = {8.0f, 4.0f, 6.0f, 4.0f};  // gauche, haut, droite, bas
  p->regler_style_perso("panneau", style);
  p->regler_ancres(1.0f, 1.0f, 1.0f, 1.0f);
  p->regler_decalages(-12.0f, -88.0f, -12.0f, -88.0f);
  p->regler_croissance(moteur::Croissance::debut, moteur::Croissance::debut);
  p->regler_filtre_souris(moteur::FiltreSouris::arret);
  auto* h = p->creer<moteur::BoiteH>();
  h->regler_separation(8);
  auto l = std::make_unique<moteur::Etiquette>("");
  l->regler_taille_police(15);
  l->regler_couleur(coul.eclaircie(0.25f).vec());
  l->regler_taille_min({190.0f, 0.0f});
  l->regler_retour_ligne(true);
  l->regler_interligne(0);
  l->regler_filtre_souris(moteur::FiltreSouris::ignore);
  lbl_etat = h->ajouter(std::move(l));
  if (f == "zarakh" || f == "arvel" || f == "shenlan") {
    const char* repos = f == "zarakh" ? "Poser une mine" : (f == "arvel" ? "Appui de précision" : "Brouillage total");
    auto b = std::make_unique<moteur::Bouton>(repos);
    b->regler_nom("BoutonCapacite");
    b->regler_taille_police(19);
    b->regler_couleur_texte(coul.eclaircie(0.3f).vec());
    // Aussi haut que les deux lignes d'état, pas plus : 40 suffit au doigt comme à la souris.
    b->regler_taille_min({120.0f, 40.0f});
    // Jamais le focus : les touches frappées après un clic vont aux gestes.
    b->regler_mode_focus(moteur::ModeFocus::aucun);
    b->presse.connecter(b.get(), [moi = moteur::Lien<BarreActions>(this)] {
      if (BarreActions* barre = moi.get()) barre->presser_capacite();
    });
    btn_capacite = h->ajouter(std::move(b));
  }
  boite = racine.ajouter(std::move(p));
  maj_boite();
}

void BarreActions::maj_boite() {
  const Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  if (!boite || !c) return;
  const Capacites::EtatBoite e = c->etat_boite();
  if (moteur::Etiquette* l = lbl_etat.get(); l && l->texte() != e.etat) l->regler_texte(e.etat);
  if (moteur::Bouton* b = btn_capacite.get()) {
    if (b->texte() != e.bouton) b->regler_texte(e.bouton);
    if (b->desactive() != e.desactive) b->regler_desactive(e.desactive);
  }
}

float BarreActions::hauteur_boite() const { return boite && boite->visible() ? boite->taille().y : 0.0f; }

}  // namespace jeu
