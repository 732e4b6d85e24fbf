// Panneau du compte de la base arrière, ouvert par le bouton de liaison : hors ligne, la base reste
// sur l'appareil et le panneau mène à l'écran de connexion ; dans tous les cas il tient le réglage
// du sol des batailles. Les lignes du compte en ligne viendront avec la couche en ligne.
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

namespace {

constexpr float LARGEUR_COMPTE = 330.0f;

}  // namespace

void BaseArriere::_compte_panneau() {
  if (!_racine_hud) return;
  auto p = std::make_unique<moteur::ConteneurPanneau>("PanneauCompte");
  p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.95f), 10.0f, ThemeJeu::BORD_PANNEAU));
  p->regler_filtre_souris(moteur::FiltreSouris::arret);
  p->regler_taille_min({360.0f, 0.0f});
  // Sous le bouton de liaison : même bord gauche, 6 sous lui.
  const glm::vec2 b = _btn_liaison ? _btn_liaison->position() : glm::vec2{170.0f, 84.0f};
  p->regler_position({b.x, b.y + 56.0f + 6.0f});
  p->cacher();
  auto* v = p->creer<moteur::BoiteV>("BoiteCompte");
  v->regler_separation(8);
  _boite_compte = v;
  _panneau_compte = _racine_hud->ajouter(std::move(p));
}

void BaseArriere::basculer_compte() {
  moteur::ConteneurPanneau* p = _panneau_compte.get();
  if (!p) return;
  if (p->visible()) {
    p->cacher();
    return;
  }
  _remplir_compte();
  // Sous le bouton de liaison, qui a pu bouger avec la largeur du conseiller.
  if (_btn_liaison) p->regler_position({_btn_liaison->position().x, _btn_liaison->position().y + 56.0f + 6.0f});
  p->montrer();
}

void BaseArriere::_remplir_compte() {
  moteur::BoiteV* v = _boite_compte.get();
  if (!v) return;
  _vider(*v);
  v->ajouter(_lbl("Compte", 18));
  const bool en_ligne = reseau && reseau->en_ligne();
  if (!en_ligne) {
    auto l = _lbl("Hors ligne : la base est gardée sur cet appareil seulement.", 15);
    l->regler_retour_ligne(true);
    l->regler_taille_min({LARGEUR_COMPTE, 0.0f});
    v->ajouter(std::move(l));
    auto b = _bouton("Se connecter à un compte…", [this] { vers_connexion(); }, {LARGEUR_COMPTE, 56.0f});
    b->regler_nom("BoutonVersConnexion");
    v->ajouter(std::move(b));
  }
  // En ligne, le compte, la liaison, le rattachement et la déconnexion viendront ici avec la couche en ligne.
  auto sol = _bouton(_texte_sol(), [this] { basculer_sol(); }, {LARGEUR_COMPTE, 56.0f});
  sol->regler_nom("BoutonSol");
  sol->regler_info_bulle("Sol des batailles : réaliste (cultures, haies, relief) ou ancien sol, plus simple");
  _btn_sol = v->ajouter(std::move(sol));
  v->ajouter(_bouton("Fermer", [this] {
    if (_panneau_compte) _panneau_compte->cacher();
  }, {LARGEUR_COMPTE, 56.0f}));
  // Le panneau se resserre sur son contenu.
  if (_panneau_compte) _panneau_compte->reinitialiser_taille_differee();
}

std::string BaseArriere::_texte_sol() {
  return std::string("Sol des batailles : ") + (Identite::terrain_realiste() ? "réaliste" : "ancien");
}

void BaseArriere::basculer_sol() {
  const bool realiste = !Identite::terrain_realiste();
  Identite::regler_terrain_realiste(realiste);
  // Une option de la ligne de commande garde la main : le bouton montre ce qui sera vraiment pris.
  if (_btn_sol) _btn_sol->regler_texte(_texte_sol());
  message(std::string("Sol des batailles : ") + (realiste ? "réaliste" : "ancien") + " (à la prochaine bataille)",
          Couleur(0.8f, 0.9f, 1.0f));
}

void BaseArriere::vers_connexion() {
  if (_campagne) _campagne->sauvegarder();
  if (reseau) reseau->mode.clear();
  if (moteur::Arbre* a = arbre()) a->changer_ecran("connexion");
}

}  // namespace jeu
