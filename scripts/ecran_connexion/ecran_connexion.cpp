#include "scripts/ecran_connexion/ecran_connexion.h"

#include <algorithm>
#include <functional>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/donnees/png.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;
using moteur::Json;

namespace {

constexpr float CHAMP = 50.0f;
// La place d'une ligne d'état de cinq lignes (le plus long des messages d'échec, un certificat refusé) et de sa
// séparation, en unités de l'interface.
constexpr float RESERVE_ETAT = 116.0f;

// La première lettre d'un texte UTF-8 en capitale.
std::string capitale(const std::string& s) {
  if (s.empty()) return s;
  std::size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return moteur::majuscules(s.substr(0, n)) + s.substr(n);
}

std::unique_ptr<moteur::Etiquette> ligne(const std::string& texte, int taille, Couleur c = ThemeJeu::TEXTE) {
  auto e = std::make_unique<moteur::Etiquette>(texte);
  e->regler_taille_police(taille);
  e->regler_couleur(c.vec());
  e->regler_filtre_souris(moteur::FiltreSouris::ignore);
  return e;
}

std::unique_ptr<moteur::ChampTexte> champ(const char* nom, const char* indication, int longueur) {
  auto c = std::make_unique<moteur::ChampTexte>(nom);
  c->regler_indication(indication);
  c->regler_longueur_max(longueur);
  c->regler_taille_min({EcranConnexion::LARGEUR - 40.0f, CHAMP});
  return c;
}

}  // namespace

EcranConnexion::EcranConnexion() : moteur::Noeud("Connexion") {}

void EcranConnexion::enregistrer(moteur::Arbre& arbre) {
  arbre.enregistrer_ecran("connexion", [] { return std::make_unique<EcranConnexion>(); });
}

std::string EcranConnexion::texte_erreur(const ReponseServeur& r, const std::string& adresse) {
  if (r.reseau && r.message == Reseau::texte_resultat(moteur::ResultatTransport::tls_refuse))
    // Le serveur répond, mais pas avec le certificat que le jeu épingle : ni la connexion ni l'adresse n'y
    // peuvent rien, la paire est à refaire.
    return formater("Le certificat du serveur (%s) ne correspond pas à celui du jeu, %s. Refaites la paire depuis le "
                    "dossier du jeu (serveur_essai --generer-certificat reseau), puis relancez le serveur et le jeu.",
                    adresse, Reseau::CERTIFICAT);
  if (r.reseau && (r.message.empty() || r.message == Reseau::texte_resultat(moteur::ResultatTransport::autre_echec)))
    return formater("Serveur injoignable (%s). Vérifiez la connexion ou l'adresse (Réglages), ou jouez hors ligne.",
                    adresse);
  if (r.reseau)
    return formater("Serveur injoignable (%s) : %s. Vérifiez la connexion ou l'adresse (Réglages), ou jouez hors ligne.",
                    adresse, r.message);
  if (r.message.empty()) return "Erreur du serveur.";
  return capitale(r.message) + ".";
}

// --- Démarrage ---

void EcranConnexion::pret() {
  moteur::Arbre& a = *arbre();
  a.regler_pause(false);
  a.regler_echelle_temps(1.0);
  _reseau = dynamic_cast<Reseau*>(a.service("Reseau"));
  _campagne = dynamic_cast<Campagne*>(a.service("Campagne"));
  Reseau* r = _reseau.get();
  if (!r || !_campagne) {
    moteur::avertir("connexion : services Reseau ou Campagne introuvables, écran non construit");
    return;
  }
  // Démarrage hors ligne demandé (essais, vues, « --hors-ligne ») : rien à montrer, au démarrage seulement.
  const bool depart = !r->depart_fait;
  r->depart_fait = true;
  if (depart && Reseau::direct_hors_ligne() && !r->robot_connexion) {
    r->mode = "hors_ligne";
    if (!_campagne->pret) _campagne->demarrer_hors_ligne();
    _vers_base();
    return;
  }
  _construire();
  if (!r->jeton.empty() && !r->robot_connexion) r->lancer(_reprendre(this));
}

void EcranConnexion::_construire() {
  const glm::vec2 vue = glm::vec2(moteur::Camera3D::taille_vue());
  echelle_ui = std::max(1.0f, vue.y / 720.0f);
  const glm::vec2 taille = vue / echelle_ui;

  auto theme = ThemeJeu::theme_interface(18, 0.94f);
  theme->regler_taille_police("Bouton", "taille_police", 18);
  auto couche = std::make_unique<moteur::CoucheUi>(10, "CoucheConnexion");
  auto racine = std::make_unique<moteur::Controle>("EcranConnexion");
  racine->regler_theme(theme);
  racine->regler_echelle({echelle_ui, echelle_ui});
  racine->regler_position({0, 0});
  racine->regler_taille(taille);
  moteur::Controle* R = racine.get();
  _racine = R;
  ajouter(std::move(couche))->ajouter(std::move(racine));

  // Un fond uni sous tout l'écran : rien du monde derrière.
  {
    auto fond = std::make_unique<moteur::RectCouleur>(ThemeJeu::FOND.vec(), "FondConnexion");
    fond->regler_filtre_souris(moteur::FiltreSouris::ignore);
    fond->regler_position({0, 0});
    fond->regler_taille(taille);
    R->ajouter(std::move(fond));
  }

  auto bouton = [this](const char* nom, const char* texte, void (EcranConnexion::*action)(), bool principal,
                       bool bloque, float largeur = LARGEUR - 40.0f) {
    auto b = std::make_unique<moteur::Bouton>(texte, nom);
    b->regler_taille_min({largeur, static_cast<float>(TACTILE)});
    b->regler_mode_focus(moteur::ModeFocus::aucun);
    if (principal)
      for (const char* etat : {"normal", "survol"}) b->regler_style_perso(etat, ThemeJeu::style_action());
    b->presse.connecter(b.get(), [this, action] { (this->*action)(); });
    if (bloque) boutons.emplace_back(b.get());
    return b;
  };

  // Titre : le nom affiché en capitales, en gris acier, et le sous-titre.
  {
    auto t = std::make_unique<moteur::BoiteV>("BlocTitre");
    t->regler_separation(2);
    // Le logo quand il est prévu et que son image se lit, à ses proportions ; sinon le nom en capitales.
    const std::string chemin_logo = Identite::chemin_logo();
    moteur::ImagePartagee image = chemin_logo.empty() ? nullptr : moteur::lire_png(chemin_logo);
    if (image && image->largeur() > 0 && image->hauteur() > 0) {
      auto logo = std::make_unique<moteur::RectTexture>("TitreJeu");
      const float h = HAUTEUR_LOGO;
      const float l = std::min(LARGEUR, h * static_cast<float>(image->largeur()) / static_cast<float>(image->hauteur()));
      logo->regler_image(image);
      logo->regler_etirement(moteur::Etirement::garder_aspect_centre);
      logo->regler_ignorer_taille_image(true);
      logo->regler_taille_min({l, h});
      logo->regler_info_bulle(std::string(Identite::NOM));
      logo->regler_meta("nom", std::string(Identite::NOM_TITRE));
      logo->regler_meta("image", chemin_logo);
      titre = t->ajouter(std::move(logo));
    } else {
      auto nom = ligne(std::string(Identite::NOM_TITRE), 50, ThemeJeu::KERVO);
      nom->regler_nom("TitreJeu");
      ThemeJeu::titre_label(*nom, 50, ThemeJeu::KERVO);
      nom->regler_alignement(moteur::AlignementTexte::centre);
      titre = t->ajouter(std::move(nom));
    }
    auto st = ligne(moteur::majuscules(Identite::SOUS_TITRE) + " · MAQUETTE", 16, ThemeJeu::DOUX);
    st->regler_alignement(moteur::AlignementTexte::centre);
    t->ajouter(std::move(st));
    _bloc_titre = R->ajouter(std::move(t));
  }

  auto p = std::make_unique<moteur::ConteneurPanneau>("PanneauConnexion");
  p->regler_style_perso("panneau", ThemeJeu::style(ThemeJeu::FOND.avec_alpha(0.92f), ThemeJeu::BORD_PANNEAU));
  p->regler_filtre_souris(moteur::FiltreSouris::arret);
  auto* v = p->creer<moteur::BoiteV>("BoiteConnexion");
  v->regler_separation(6);
  {
    auto x = ligne("Votre base arrière est gardée sur le serveur. Hors ligne, elle reste sur cet appareil.", 15,
                   ThemeJeu::DOUX);
    x->regler_retour_ligne(true);
    x->regler_taille_min({LARGEUR - 56.0f, 0.0f});
    v->ajouter(std::move(x));
  }
  {
    auto m = std::make_unique<moteur::BoiteV>("BoitePrincipale");
    m->regler_separation(5);
    auto id = champ("ChampIdentifiant", "Identifiant", 20);
    const std::string connu = moteur::json_texte(_reseau->compte, "identifiant");
    if (!connu.empty()) id->regler_texte(connu);
    champ_id = m->ajouter(std::move(id));
    auto mdp = champ("ChampMotDePasse", "Mot de passe (8 caractères au moins)", 64);
    mdp->regler_secret(true);
    mdp->valide.connecter(mdp.get(), [this](const std::string&) { se_connecter(); });
    champ_mdp = m->ajouter(std::move(mdp));
    m->ajouter(bouton("BoutonConnexion", "Se connecter", &EcranConnexion::se_connecter, true, true));
    m->ajouter(bouton("BoutonCreer", "Créer un compte", &EcranConnexion::creer, false, true));
    m->ajouter(bouton("BoutonInvite", "Jouer en invité", &EcranConnexion::jouer_invite, false, true));
    m->ajouter(bouton("BoutonHorsLigne", "Hors ligne", &EcranConnexion::hors_ligne, false, true));
    boite_principale = v->ajouter(std::move(m));
  }
  {
    auto c = std::make_unique<moteur::BoiteV>("PanneauImport");
    c->regler_separation(8);
    auto t = ligne("Ce compte n'a pas encore de base sur le serveur. Une base hors ligne existe sur cet appareil :", 16);
    t->regler_retour_ligne(true);
    t->regler_taille_min({LARGEUR - 56.0f, 0.0f});
    c->ajouter(std::move(t));
    c->ajouter(bouton("BoutonImporter", "Envoyer ma base locale à ce compte", &EcranConnexion::importer, true, true));
    c->ajouter(bouton("BoutonNouvelleBase", "Commencer une nouvelle base", &EcranConnexion::nouvelle, false, true));
    c->cacher();
    boite_choix = v->ajouter(std::move(c));
  }
  {
    auto l = ligne("", 16, ThemeJeu::DOUX);
    l->regler_nom("LblEtat");
    l->regler_retour_ligne(true);
    l->regler_taille_min({LARGEUR - 56.0f, 0.0f});
    l->cacher();  // vide au départ : il ne prend pas de place
    lbl_etat = v->ajouter(std::move(l));
  }
  {
    auto b = std::make_unique<moteur::Bouton>("Réglages du serveur", "BoutonReglages");
    b->regler_plat(true);
    b->regler_taille_police_perso("taille_police", 15);
    // Plat, mais à la hauteur d'un doigt comme les autres boutons.
    b->regler_taille_min({0.0f, static_cast<float>(TACTILE)});
    b->regler_mode_focus(moteur::ModeFocus::aucun);
    b->presse.connecter(b.get(), [this] { basculer_reglages(); });
    v->ajouter(std::move(b));
  }
  {
    auto s = std::make_unique<moteur::BoiteV>("BoiteReglages");
    s->regler_separation(8);
    auto a = champ("ChampAdresse", "https://adresse:port", 200);
    a->regler_texte(_reseau->adresse);
    champ_adresse = s->ajouter(std::move(a));
    // Les deux boutons côte à côte : le panneau tient encore dans 720 de haut, réglages ouverts.
    auto h = std::make_unique<moteur::BoiteH>("BoutonsReglages");
    h->regler_separation(8);
    const float demi = (LARGEUR - 48.0f) / 2.0f;
    h->ajouter(bouton("BoutonAdresse", "Enregistrer l'adresse", &EcranConnexion::enregistrer_adresse, false, true, demi));
    h->ajouter(bouton("BoutonTester", "Tester la liaison", &EcranConnexion::tester_liaison, false, true, demi));
    s->ajouter(std::move(h));
    s->cacher();
    boite_reglages = v->ajouter(std::move(s));
  }
  panneau = R->ajouter(std::move(p));

  auto pied = ligne(formater("Serveur : %s", _reseau->adresse), 14, ThemeJeu::DOUX);
  pied->regler_nom("PiedServeur");
  lbl_pied = R->ajouter(std::move(pied));
  _recentrer();
}

// Une image après chaque changement : le panneau à sa taille minimale, centré, un peu sous le milieu,
// jamais plus haut que le bas du titre ; le titre centré en haut, le pied en bas. La place du panneau se règle
// sur sa hauteur sans la ligne d'état : un message qui paraît allonge le panneau vers le bas, sans déplacer les
// boutons que le joueur vise ; le panneau ne remonte que pour ne pas passer sous le pied.
void EcranConnexion::_recentrer() {
  arbre()->differer(
      [this] {
        moteur::Controle* R = _racine.get();
        moteur::ConteneurPanneau* p = panneau.get();
        if (!R || !p) return;
        const glm::vec2 T = R->taille();
        float bas_titre = 0.0f;
        if (moteur::BoiteV* t = _bloc_titre.get()) {
          t->reinitialiser_taille();
          const glm::vec2 tt = t->taille();
          const float haut = std::max(16.0f, T.y * 0.03f);
          t->regler_position({(T.x - tt.x) / 2.0f, haut});
          bas_titre = haut + tt.y + 8.0f;
        }
        float haut_pied = T.y;
        if (moteur::Etiquette* f = lbl_pied.get()) {
          f->reinitialiser_taille();
          haut_pied = T.y - f->taille().y - 12.0f;
          f->regler_position({(T.x - f->taille().x) / 2.0f, haut_pied});
        }
        p->reinitialiser_taille();
        const glm::vec2 tp = p->taille();
        float sans_etat = tp.y;
        if (moteur::Etiquette* l = lbl_etat.get(); l && l->visible())
          if (auto* v = dynamic_cast<moteur::Boite*>(l->parent_controle()))
            sans_etat -= l->taille().y + static_cast<float>(v->separation());
        const float limite = haut_pied - 8.0f;  // le bas du panneau, au plus : le pied reste dessous, à part
        // Au repos, le panneau garde sous lui la place de la plus longue ligne d'état : elle paraît sans rien
        // pousser.
        const float repos = std::min((T.y - sans_etat) / 2.0f + T.y * 0.06f, limite - sans_etat - RESERVE_ETAT);
        p->regler_position({(T.x - tp.x) / 2.0f, std::max(bas_titre, std::min(repos, limite - tp.y))});
      },
      this);
}

void EcranConnexion::etat(const std::string& texte, Couleur couleur) {
  if (moteur::Etiquette* l = lbl_etat.get()) {
    l->regler_texte(texte);
    l->regler_couleur(couleur.vec());
    l->regler_visible(!texte.empty());
  }
  moteur::journal("connexion : " + moteur::texte_console(texte));
  _recentrer();
}

void EcranConnexion::_regler_occupe(bool o) {
  occupe = o;
  for (auto& b : boutons)
    if (moteur::Bouton* x = b.get()) x->regler_desactive(o);
}

void EcranConnexion::_vers_base() {
  if (moteur::Arbre* a = arbre()) a->changer_ecran("base_arriere");
}

std::string EcranConnexion::_cle() const { return _reseau ? _reseau->cle_compte() : "x"; }

void EcranConnexion::_passer_en_ligne() {
  if (Reseau* r = _reseau.get()) r->mode = "en_ligne";
  if (moteur::Arbre* a = arbre()) a->regler_quitter_sur_fermeture(false);
}

// --- Actions ---

void EcranConnexion::se_connecter() {
  if (occupe || !_reseau) return;
  const std::string id = champ_id ? moteur::rogner(champ_id->texte()) : "";
  const std::string mdp = champ_mdp ? champ_mdp->texte() : "";
  if (id.empty() || mdp.empty()) return etat("Entrez un identifiant et un mot de passe.", ThemeJeu::ROUGE);
  occupe = true;
  _reseau->lancer(_ouvrir(this, Genre::connexion, id, mdp));
}

void EcranConnexion::creer() {
  if (occupe || !_reseau) return;
  const std::string id = champ_id ? moteur::rogner(champ_id->texte()) : "";
  const std::string mdp = champ_mdp ? champ_mdp->texte() : "";
  if (id.empty() || mdp.empty()) return etat("Entrez un identifiant et un mot de passe.", ThemeJeu::ROUGE);
  occupe = true;
  _reseau->lancer(_ouvrir(this, Genre::creation, id, mdp));
}

void EcranConnexion::jouer_invite() {
  if (occupe || !_reseau) return;
  occupe = true;
  _reseau->lancer(_ouvrir(this, Genre::invite, "", ""));
}

void EcranConnexion::hors_ligne() {
  if (occupe || !_reseau || !_campagne) return;
  _reseau->mode = "hors_ligne";
  // Après une déconnexion, c'est la base de l'appareil qui revient, jamais celle du compte.
  if (!(_campagne->pret && _campagne->fichier == Campagne::fichier_local())) _campagne->demarrer_hors_ligne();
  _vers_base();
}

void EcranConnexion::tester_liaison() {
  if (occupe || !_reseau) return;
  occupe = true;
  _reseau->lancer(_tester(this));
}

void EcranConnexion::enregistrer_adresse() {
  if (occupe || !_reseau || !champ_adresse) return;
  const std::string refus = _reseau->regler_adresse(champ_adresse->texte());
  if (!refus.empty()) return etat(capitale(refus), ThemeJeu::ROUGE);
  champ_adresse->regler_texte(_reseau->adresse);
  if (lbl_pied) lbl_pied->regler_texte(formater("Serveur : %s", _reseau->adresse));
  etat("Adresse enregistrée.", ThemeJeu::VERT);
}

void EcranConnexion::basculer_reglages() {
  moteur::BoiteV* s = boite_reglages.get();
  if (!s) return;
  // Les réglages prennent la place des champs et des boutons de connexion le temps de leur ouverture : le
  // panneau, ligne d'état de trois lignes comprise, tient alors dans la fenêtre, le pied dessous.
  const bool ouvrir = !s->visible();
  s->regler_visible(ouvrir);
  if (moteur::BoiteV* m = boite_principale.get()) {
    const bool choix = boite_choix && boite_choix->visible();
    m->regler_visible(!ouvrir && !choix);
  }
  _recentrer();
}

void EcranConnexion::importer() {
  if (occupe || !_reseau) return;
  occupe = true;
  _reseau->lancer(_importer(this));
}

void EcranConnexion::nouvelle() {
  if (occupe || !_campagne) return;
  _passer_en_ligne();
  _campagne->demarrer_en_ligne(nullptr, 0.0, _cle());
  _vers_base();
}

// --- Routines ---

moteur::Tache<> EcranConnexion::_ouvrir(moteur::Lien<EcranConnexion> e, Genre g, std::string id, std::string mdp) {
  EcranConnexion* s = e.get();
  Reseau* r = s ? s->_reseau.get() : nullptr;
  if (!r) co_return;
  s->_regler_occupe(true);
  moteur::Lien<Reseau> lr = r;
  ReponseServeur rep;
  if (g == Genre::connexion) {
    s->etat("Connexion…", ThemeJeu::DOUX);
    rep = co_await r->connexion(id, mdp);
  } else if (g == Genre::creation) {
    s->etat("Création du compte…", ThemeJeu::DOUX);
    rep = co_await r->creer_compte(id, mdp, "");
  } else {
    s->etat("Connexion en invité (compte lié à cet appareil)…", ThemeJeu::DOUX);
    rep = co_await r->invite();
  }
  s = e.get();
  r = lr.get();
  if (!s || !r) co_return;
  if (!rep.ok) {
    s->etat(texte_erreur(rep, r->adresse), ThemeJeu::ROUGE);
    s->_regler_occupe(false);
    co_return;
  }
  if (g != Genre::invite && s->champ_mdp) s->champ_mdp->regler_texte("");
  co_await _entrer(e);
  if (EcranConnexion* fin = e.get()) fin->_regler_occupe(false);
}

moteur::Tache<> EcranConnexion::_reprendre(moteur::Lien<EcranConnexion> e) {
  EcranConnexion* s = e.get();
  Reseau* r = s ? s->_reseau.get() : nullptr;
  if (!r) co_return;
  moteur::Lien<Reseau> lr = r;
  s->_regler_occupe(true);
  s->etat(formater("Reprise de la session (%s)…", r->nom_compte()), ThemeJeu::DOUX);
  const ReponseServeur rep = co_await r->reprendre();
  s = e.get();
  r = lr.get();
  if (!s || !r) co_return;
  if (!rep.ok) {
    s->etat(rep.reseau ? texte_erreur(rep, r->adresse) : "Session expirée : reconnectez-vous.", ThemeJeu::ROUGE);
    s->_regler_occupe(false);
    co_return;
  }
  co_await _entrer(e);
  if (EcranConnexion* fin = e.get()) fin->_regler_occupe(false);
}

moteur::Tache<> EcranConnexion::_entrer(moteur::Lien<EcranConnexion> e) {
  EcranConnexion* s = e.get();
  Reseau* r = s ? s->_reseau.get() : nullptr;
  if (!r || !s->_campagne) co_return;
  moteur::Lien<Reseau> lr = r;
  s->etat("Chargement de la base depuis le serveur…", ThemeJeu::DOUX);
  const ReponseServeur b = co_await r->charger_base();
  s = e.get();
  r = lr.get();
  if (!s || !r || !s->_campagne) co_return;
  if (!b.ok) {
    // La session reste ouverte : un nouvel essai refait tout le chemin.
    s->etat(texte_erreur(b, r->adresse), ThemeJeu::ROUGE);
    co_return;
  }
  Json base = r->base_lue().base;
  double absence = r->base_lue().absent_s;
  bool renvoyer = false;
  if (base.is_object()) {
    // Une sauvegarde faite ici que le serveur n'a pas encore reçue part d'abord.
    Json locale = r->base_non_envoyee();
    if (locale.is_object()) {
      const ReponseServeur u = co_await r->envoyer_base(locale);
      s = e.get();
      r = lr.get();
      if (!s || !r || !s->_campagne) co_return;
      // Refusée (4xx) : la copie du serveur, sans rien dire. Acceptée, ou sans réponse (transport, coupure
      // 5xx) : la sauvegarde locale fait foi ; sans réponse, elle reste en file pour le retour de la liaison.
      const bool refusee = !u.ok && !u.reseau && u.code >= 400 && u.code < 500;
      if (!refusee) {
        base = std::move(locale);
        absence = 0.0;
        renvoyer = !u.ok;
      }
    }
  } else if (s->_campagne->a_sauvegarde_locale()) {
    if (s->boite_principale) s->boite_principale->cacher();
    if (s->boite_choix) s->boite_choix->montrer();
    s->etat(formater("Compte %s ouvert.", r->nom_compte()), ThemeJeu::VERT);
    co_return;
  }
  // Une base du serveur que le jeu ne sait pas lire n'est jamais remplacée par une base neuve : la session
  // reste ouverte ici, la copie du serveur est gardée sur l'appareil et le joueur sait pourquoi.
  if (base.is_object()) {
    if (const std::string refus = s->_campagne->refus_base_serveur(base); !refus.empty()) {
      const std::string copie = r->garder_base_serveur(base);
      moteur::avertir(formater("base du serveur non lue (%s) : elle n'est pas remplacée", refus));
      s->etat(formater("La base du serveur n'a pas pu être lue (%s) : elle n'est pas remplacée%s. Mettez le jeu à "
                       "jour, ou jouez hors ligne.",
                       refus, copie.empty() ? "" : formater(" (copie gardée dans %s)", copie)),
              ThemeJeu::ROUGE);
      co_return;
    }
  }
  s->_passer_en_ligne();
  Campagne& c = *s->_campagne;
  c.demarrer_en_ligne(base.is_object() ? &base : nullptr, absence, s->_cle());
  if (renvoyer) c.sauvegarder();
  s->_vers_base();
}

moteur::Tache<> EcranConnexion::_importer(moteur::Lien<EcranConnexion> e) {
  EcranConnexion* s = e.get();
  Reseau* r = s ? s->_reseau.get() : nullptr;
  if (!r || !s->_campagne) co_return;
  moteur::Lien<Reseau> lr = r;
  moteur::Lien<Campagne> lc = s->_campagne;
  s->_regler_occupe(true);
  s->etat("Envoi de la base locale au compte…", ThemeJeu::DOUX);
  // La base de l'appareil est lue, puis rangée sous le compte : le fichier hors ligne n'est jamais réécrit.
  const bool lue = s->_campagne->importer_locale(s->_cle());
  const std::string nom = r->nom_compte();
  const ReponseServeur u = co_await r->envoyer_base(s->_campagne->donnees());
  s = e.get();
  r = lr.get();
  Campagne* c = lc.get();
  if (!r || !c) co_return;
  if (s) s->_passer_en_ligne();
  else r->mode = "en_ligne";
  if (u.ok) {
    c->noter(formater("Base locale envoyée au compte %s", nom));
    c->sauvegarder();
  } else if (u.reseau) {
    c->sauvegarder();  // mise en file : elle partira au retour de la liaison
  } else {
    c->demarrer_en_ligne(nullptr, 0.0, r->cle_compte());
    c->noter(formater("Base locale refusée par le serveur (%s) : nouvelle base", u.message));
  }
  moteur::journal(formater("base locale %s, envoi %s", lue ? "lue" : "illisible", u.ok ? "accepté" : moteur::texte_console(u.message)));
  if (!s) co_return;
  s->_regler_occupe(false);
  s->_vers_base();
}

moteur::Tache<> EcranConnexion::_tester(moteur::Lien<EcranConnexion> e) {
  EcranConnexion* s = e.get();
  Reseau* r = s ? s->_reseau.get() : nullptr;
  if (!r) co_return;
  moteur::Lien<Reseau> lr = r;
  s->_regler_occupe(true);
  s->etat(formater("Essai de liaison avec %s…", r->adresse), ThemeJeu::DOUX);
  const ReponseServeur rep = co_await r->etat_serveur();
  s = e.get();
  r = lr.get();
  if (!s || !r) co_return;
  if (rep.ok)
    s->etat(formater("Serveur joint (protocole %d).", r->etat_lu().protocole), ThemeJeu::VERT);
  else
    s->etat(texte_erreur(rep, r->adresse), ThemeJeu::ROUGE);
  s->_regler_occupe(false);
}

}  // namespace jeu
