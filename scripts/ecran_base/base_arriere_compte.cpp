// Panneau du compte de la base arrière, ouvert par le bouton de liaison : en ligne, le compte, le
// serveur, la liaison et les Lingots, le rattachement d'un compte invité, l'envoi immédiat de la base
// et la déconnexion ; hors ligne, la base reste sur l'appareil et le panneau mène à l'écran de
// connexion ; dans tous les cas il tient le réglage du sol des batailles. Pendant une visite de la
// base depuis une bataille suspendue, ni déconnexion ni écran de connexion : aucune bataille en suspens
// ne reste derrière. En ligne, les vérifications du démarrage montrent « Campagne » et « Commandement »
// quand le serveur offre ces couches, et ces boutons mènent à leurs écrans.
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"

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
  // Le contenu défile quand il passerait sous la barre du bas (un invité, ses champs de rattachement).
  auto* d = p->creer<moteur::Defilement>("DefileCompte");
  d->regler_horizontal(false);
  d->regler_vertical(true);
  d->regler_filtre_souris(moteur::FiltreSouris::passe);
  // La poignée du défilement se dessine au bord droit : le contenu lui laisse sa place.
  auto* marge = d->creer<moteur::Marge>("MargeCompte");
  marge->regler_marges(0.0f, 0.0f, 14.0f, 0.0f);
  auto* v = marge->creer<moteur::BoiteV>("BoiteCompte");
  v->regler_separation(8);
  _boite_compte = v;
  _defile_compte = d;
  _panneau_compte = _racine_hud->ajouter(std::move(p));
}

void BaseArriere::_ajuster_compte() {
  moteur::ConteneurPanneau* p = _panneau_compte.get();
  moteur::Defilement* d = _defile_compte.get();
  moteur::BoiteV* v = _boite_compte.get();
  if (!p || !d || !v) return;
  // Le panneau s'arrête au-dessus de la barre des commandes : les actions de la base restent à portée.
  const float bas = _barre_bas ? _barre_bas->position().y - 8.0f : (_racine_hud ? _racine_hud->taille().y : 720.0f);
  const float marges = p->taille_min_combinee().y - d->taille_min_combinee().y;
  const float dispo = std::max(120.0f, bas - p->position().y - marges);
  const glm::vec2 contenu = v->taille_min_combinee();
  d->regler_taille_min({contenu.x + 14.0f, std::min(contenu.y, dispo)});
  p->reinitialiser_taille();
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
  // En ligne (surtout pour un invité, avec ses champs de rattachement), le panneau se serre pour tenir
  // au-dessus du bas de l'écran.
  v->regler_separation(en_ligne ? 4 : 8);
  auto texte = [&v](const std::string& t, int taille, Couleur c) {
    auto l = _lbl(t, taille);
    l->regler_retour_ligne(true);
    l->regler_taille_min({LARGEUR_COMPTE, 0.0f});
    l->regler_couleur(c.vec());
    v->ajouter(std::move(l));
  };
  if (en_ligne) {
    const bool invite = moteur::json_booleen(reseau->compte, "invite");
    texte(invite ? "Invité : compte lié à cet appareil" : moteur::formater("Connecté : %s", reseau->nom_compte()), 15,
          Couleur(1, 1, 1));
    const std::string& l = reseau->liaison();
    const char* mots = l == "ok"       ? "liaison normale"
                       : l == "coupee" ? "coupée : nouvel essai automatique, la base est gardée sur l'appareil"
                                       : "session expirée";
    texte(moteur::formater("Serveur : %s\nLiaison : %s\nLingots : %d (tenus par le serveur)", reseau->adresse, mots,
                           _campagne ? _campagne->lingots_test : 0),
          14, Couleur(0.72f, 0.76f, 0.8f));
    if (invite) {
      texte("Rattacher ce compte à un identifiant (pour le retrouver sur un autre appareil) :", 14, Couleur(1, 1, 1));
      auto champ = [](const char* nom, bool secret) {
        auto c = std::make_unique<moteur::ChampTexte>(nom);
        c->regler_indication(secret ? "Mot de passe (8 caractères au moins)" : "Identifiant");
        c->regler_longueur_max(secret ? 64 : 20);
        c->regler_secret(secret);
        c->regler_taille_min({LARGEUR_COMPTE, 44.0f});
        return c;
      };
      moteur::Lien<moteur::ChampTexte> id = v->ajouter(champ("ChampRattacherId", false));
      moteur::Lien<moteur::ChampTexte> mdp = v->ajouter(champ("ChampRattacherMdp", true));
      auto b = _bouton("Rattacher", [this, id, mdp] {
        if (id && mdp) rattacher_compte(id->texte(), mdp->texte());
      }, {LARGEUR_COMPTE, 56.0f});
      b->regler_nom("BoutonRattacher");
      v->ajouter(std::move(b));
    }
    auto envoi = _bouton("Envoyer la base maintenant", [this] { envoyer_base_maintenant(); }, {LARGEUR_COMPTE, 56.0f});
    envoi->regler_nom("BoutonEnvoyerBase");
    v->ajouter(std::move(envoi));
    if (!en_visite()) {
      auto b = _bouton("Se déconnecter", [this] { se_deconnecter(); }, {LARGEUR_COMPTE, 56.0f});
      b->regler_nom("BoutonDeconnexion");
      v->ajouter(std::move(b));
    }
  } else {
    texte("Hors ligne : la base est gardée sur cet appareil seulement.", 15, Couleur(1, 1, 1));
    if (!en_visite()) {
      auto b = _bouton("Se connecter à un compte…", [this] { vers_connexion(); }, {LARGEUR_COMPTE, 56.0f});
      b->regler_nom("BoutonVersConnexion");
      v->ajouter(std::move(b));
    }
  }
  auto sol = _bouton(_texte_sol(), [this] { basculer_sol(); }, {LARGEUR_COMPTE, 56.0f});
  sol->regler_nom("BoutonSol");
  sol->regler_info_bulle("Sol des batailles : réaliste (cultures, haies, relief) ou ancien sol, plus simple");
  _btn_sol = v->ajouter(std::move(sol));
  v->ajouter(_bouton("Fermer", [this] {
    if (_panneau_compte) _panneau_compte->cacher();
  }, {LARGEUR_COMPTE, 56.0f}));
  // Le panneau se resserre sur son contenu, sans passer sous la barre du bas (une image plus tard : le contenu a
  // sa taille).
  if (moteur::Arbre* a = arbre())
    a->differer([l = moteur::Lien<BaseArriere>(this)] {
      if (BaseArriere* b = l.get()) b->_ajuster_compte();
    }, this);
}

std::string BaseArriere::_texte_sol() {
  return std::string("Sol des batailles : ") + (Identite::terrain_realiste() ? "réaliste" : "ancien");
}

void BaseArriere::basculer_sol() {
  const bool realiste = !Identite::terrain_realiste();
  const bool ecrit = Identite::regler_terrain_realiste(realiste);
  // Une option de la ligne de commande garde la main : le bouton montre ce qui sera vraiment pris.
  if (_btn_sol) _btn_sol->regler_texte(_texte_sol());
  // Réglages non écrits (disque plein…) : rien n'a changé, le joueur le sait.
  if (!ecrit) {
    message("Sol des batailles inchangé : les réglages n'ont pas pu être écrits", C_REFUS);
    return;
  }
  message(std::string("Sol des batailles : ") + (realiste ? "réaliste" : "ancien") + " (à la prochaine bataille)",
          Couleur(0.8f, 0.9f, 1.0f));
}

void BaseArriere::refaire_liaison() {
  _cle_liaison.clear();
  _maj_liaison();
}

void BaseArriere::vers_connexion() {
  if (en_visite()) return;
  if (_campagne) _campagne->sauvegarder();
  if (reseau) reseau->mode.clear();
  if (moteur::Arbre* a = arbre()) a->changer_ecran("connexion");
}

namespace {

moteur::Tache<> rattacher_routine(moteur::Lien<BaseArriere> ecran, moteur::Lien<Reseau> lr, std::string id,
                                  std::string mdp) {
  Reseau* r = lr.get();
  if (!r) co_return;
  const ReponseServeur rep = co_await r->rattacher(moteur::rogner(id), mdp);
  r = lr.get();
  BaseArriere* B = ecran.get();
  if (!r || !B) co_return;
  if (!rep.ok) {
    B->message("Rattachement impossible : " + rep.message, BaseArriere::C_REFUS);
    co_return;
  }
  B->message(moteur::formater("Compte rattaché à l'identifiant %s", r->nom_compte()), BaseArriere::C_SUCCES);
  // Le bouton de liaison se refait (nouveau nom, ou le même texte pendant une coupure), et avec lui le
  // panneau ouvert, sans les champs.
  B->refaire_liaison();
  r->liaison_change.emettre();
}

// « Envoyer la base maintenant » : la base du moment part, et le joueur apprend comment l'envoi a fini.
moteur::Tache<> envoi_base_routine(moteur::Lien<BaseArriere> ecran, moteur::Lien<Reseau> lr, moteur::Lien<Campagne> lc) {
  Reseau* r = lr.get();
  if (!r) co_return;
  // La sauvegarde met la base du moment dans la file ; un envoi déjà en vol va d'abord au bout.
  if (Campagne* c = lc.get(); c && c->pret) c->sauvegarder();
  bool envoyee = false;
  if (!r->base_serveur_illisible()) envoyee = co_await r->vider(Reseau::ATTENTE + 1.0);
  r = lr.get();
  BaseArriere* B = ecran.get();
  if (!r || !B) co_return;
  if (envoyee) {
    B->message("Base envoyée au serveur", BaseArriere::C_SUCCES);
    co_return;
  }
  const std::string& l = r->liaison();
  const std::string raison =
      r->base_serveur_illisible() ? "la base du serveur n'a pas pu être lue, les envois sont suspendus"
      : l == "session"            ? "session expirée : reconnectez-vous, elle reste sur l'appareil"
                                  : "serveur injoignable : elle reste sur l'appareil, nouvel essai automatique";
  B->message("Base non envoyée (" + raison + ")", BaseArriere::C_REFUS);
}

moteur::Tache<> deconnexion_routine(moteur::Lien<Reseau> lr, moteur::Lien<Campagne> lc) {
  Reseau* r = lr.get();
  if (!r) co_return;
  (void)co_await r->vider(3.0);
  r = lr.get();
  if (!r) co_return;
  co_await r->deconnexion();
  r = lr.get();
  if (Campagne* c = lc.get()) c->pret = false;
  if (r && r->arbre()) r->arbre()->changer_ecran("connexion");
}

// La couche de campagne : le bouton paraît quand le serveur l'offre ; un retour après une absence dans
// une campagne où le joueur est inscrit est dit une fois.
moteur::Tache<> verifier_campagne_routine(moteur::Lien<BaseArriere> ecran, moteur::Lien<Theatre> lt) {
  Theatre* t = lt.get();
  if (!t) co_return;
  const bool offerte = co_await t->verifier();
  if (!offerte || !ecran || !lt) co_return;
  ecran->montrer_bouton_couche(ecran->btn_campagne());
  const ReponseServeur rep = co_await lt->charger_liste();
  if (!rep.ok || !ecran || !lt) co_return;
  for (const EntreeCampagne& c : lt->liste)
    if (c.inscrit && c.retour) {
      // Déclarée pendant cette exécution, l'absence est en cours : il n'y a pas encore de retour à raconter.
      const bool en_cours = !lt->absence_ici.empty() && c.id == lt->absence_ici;
      ecran->message(en_cours ? "Campagne : votre absence est en cours, le serveur mène votre compagnie (bouton "
                                "« Campagne » pour reprendre la main)"
                              : "Campagne : il s'est passé des choses pendant votre absence (bouton « Campagne »)",
                     moteur::Couleur(1.0f, 0.9f, 0.6f));
      break;
    }
}

// La couche de commandement : le bouton paraît quand le serveur l'offre, puis les effets de la
// progression sont relus pour les batailles.
moteur::Tache<> verifier_commandement_routine(moteur::Lien<BaseArriere> ecran, moteur::Lien<Commandement> lc) {
  Commandement* c = lc.get();
  if (!c) co_return;
  const bool offerte = co_await c->verifier();
  if (!offerte || !ecran || !lc) co_return;
  ecran->montrer_bouton_couche(ecran->btn_commandement());
  co_await lc->rafraichir_effets();
}

}  // namespace

void BaseArriere::montrer_bouton_couche(const moteur::Lien<moteur::Bouton>& b) {
  if (!b) return;
  b->montrer();
  _ajuster_du = true;  // la barre du bas se resserre et se recentre à la fin de l'image
}

void BaseArriere::_verifier_campagne() {
  moteur::Arbre* a = arbre();
  Theatre* t = a ? a->service<Theatre>() : nullptr;
  if (!reseau || !t) return;
  reseau->lancer(verifier_campagne_routine(this, t));
}

void BaseArriere::_verifier_commandement() {
  moteur::Arbre* a = arbre();
  Commandement* c = a ? a->service<Commandement>() : nullptr;
  if (!reseau || !c) return;
  reseau->lancer(verifier_commandement_routine(this, c));
}

void BaseArriere::vers_campagne() {
  if (_campagne) _campagne->sauvegarder();
  if (moteur::Arbre* a = arbre()) a->changer_ecran("campagne");
}

void BaseArriere::vers_commandement() {
  moteur::Arbre* a = arbre();
  Commandement* c = a ? a->service<Commandement>() : nullptr;
  if (!c) return;
  if (_campagne) _campagne->sauvegarder();
  c->ouvrir_ecran("base_arriere");
}

void BaseArriere::rattacher_compte(const std::string& identifiant, const std::string& mot_de_passe) {
  if (!reseau) return;
  reseau->lancer(rattacher_routine(this, reseau, identifiant, mot_de_passe));
}

void BaseArriere::envoyer_base_maintenant() {
  if (!reseau) return;
  message("Envoi de la base au serveur", C_INFO);
  reseau->lancer(envoi_base_routine(this, reseau, _campagne));
}

void BaseArriere::se_deconnecter() {
  if (!reseau || en_visite()) return;
  if (_campagne) _campagne->sauvegarder();
  reseau->lancer(deconnexion_routine(reseau, _campagne));
}

}  // namespace jeu
