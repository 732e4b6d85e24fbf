#include "scripts/ecran_campagne/ecran_campagne.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdlib>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/theme.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/panneau_alliance.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/theatre.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;
using moteur::Json;

namespace {

constexpr Couleur JAUNE_JOUER{1.0f, 0.85f, 0.5f, 1.0f};
constexpr float ESPACE_BARRE = 10.0f;
constexpr float MARGE = 8.0f;

// Les points ou les joueurs d'une coalition, 0 quand ils manquent (bornés à la lecture de la vue).
template <class T>
std::int64_t par_coalition(const std::map<std::string, T>& d, const char* cle) {
  const auto it = d.find(cle);
  return it == d.end() ? 0 : static_cast<std::int64_t>(it->second);
}

}  // namespace

EcranCampagne::EcranCampagne() : moteur::Noeud("EcranCampagne") {}

void EcranCampagne::enregistrer(moteur::Arbre& arbre) {
  arbre.enregistrer_ecran("campagne", [] { return std::make_unique<EcranCampagne>(); });
}

Theatre* EcranCampagne::theatre() const { return _theatre.get(); }
Reseau* EcranCampagne::reseau() const { return _reseau.get(); }
Campagne* EcranCampagne::campagne() const { return _campagne.get(); }

// --- Règles pures ---

float EcranCampagne::echelle_rendu(const std::optional<std::string>& valeur) {
  if (!valeur) return 1.0f;
  const std::vector<std::string> parts = moteur::decouper(*valeur, "x");
  if (parts.size() != 2) return 1.0f;
  const std::string& h = parts[1];
  if (h.empty() || h.size() > 6 || !std::all_of(h.begin(), h.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 1.0f;
  const int hauteur = std::atoi(h.c_str());
  return hauteur > 0 ? static_cast<float>(hauteur) / 720.0f : 1.0f;
}

std::string EcranCampagne::texte_info(const RecapCampagne& campagne, const MoiCampagne& moi) {
  if (!campagne.present) return "Campagne : liaison avec le serveur…";
  // L'heure est bornée de 0 à 72 à la lecture : sa conversion en entier est sûre.
  std::string t = formater(
      "%s n° %d · H %d / 72 · %s · fin dans %s · Nord %d pts (%d j.) – Sud %d pts (%d j.)",
      Theatre::texte_brut(campagne.nom, 60), campagne.cycle, static_cast<int>(campagne.heure),
      Theatre::texte_brut(campagne.phase_nom, 40), Theatre::duree_texte(campagne.reste_s),
      par_coalition(campagne.points, "N"), par_coalition(campagne.joueurs, "N"), par_coalition(campagne.points, "S"),
      par_coalition(campagne.joueurs, "S"));
  if (moi.inscrit) t += formater(" · vous : %s", moi.coalition == "N" ? "Nord" : "Sud");
  return t;
}

// --- Fabriques ---

moteur::StylePartage EcranCampagne::_style(Couleur couleur, int r, std::optional<Couleur> bord) {
  auto s = ThemeJeu::style(couleur, bord.value_or(Couleur(0.0f, 0.0f, 0.0f, 0.0f)), std::min(r, ThemeJeu::COIN));
  s->marge[0] = 12.0f;
  s->marge[2] = 12.0f;
  return s;
}

std::unique_ptr<moteur::Etiquette> EcranCampagne::_lbl(const std::string& t, int taille, std::optional<Couleur> c,
                                                       float largeur) const {
  auto e = std::make_unique<moteur::Etiquette>(t);
  e->regler_taille_police(taille);
  e->regler_couleur(c.value_or(ThemeJeu::TEXTE).vec());
  if (largeur > 0.0f) {
    e->regler_retour_ligne(true);
    e->regler_taille_min({largeur, 0.0f});
  }
  return e;
}

std::unique_ptr<moteur::Bouton> EcranCampagne::_bouton(const std::string& t, std::function<void()> rappel,
                                                       glm::vec2 taille, const std::string& nom) const {
  auto b = std::make_unique<moteur::Bouton>(t, nom);
  b->regler_taille_min(taille);
  b->regler_mode_focus(moteur::ModeFocus::aucun);
  b->presse.connecter(b.get(), [r = std::move(rappel)] {
    if (r) r();
  });
  return b;
}

moteur::ConteneurPanneau* EcranCampagne::_panneau(const std::string& nom, float largeur, moteur::BoiteV** boite) {
  auto p = std::make_unique<moteur::ConteneurPanneau>(nom);
  p->regler_taille_min({largeur, 0.0f});
  p->regler_filtre_souris(moteur::FiltreSouris::arret);
  auto* v = p->creer<moteur::BoiteV>("Boite" + nom);
  v->regler_separation(8);
  if (boite) *boite = v;
  p->cacher();
  return racine->ajouter(std::move(p));
}

moteur::Defilement* EcranCampagne::_defile(moteur::Controle& parent, std::unique_ptr<moteur::BoiteV> boite) {
  auto d = std::make_unique<moteur::Defilement>("Defile" + boite->nom());
  d->regler_horizontal(false);
  d->regler_vertical(true);
  d->regler_filtre_souris(moteur::FiltreSouris::passe);
  boite->regler_drapeaux_h(moteur::TAILLE_REMPLIR);
  d->ajouter(std::move(boite));
  return parent.ajouter(std::move(d));
}

void EcranCampagne::_ajuster_defile(moteur::Defilement* d, moteur::BoiteV* boite) {
  if (!d || !boite) return;
  moteur::Lien<moteur::Defilement> ld(d);
  moteur::Lien<moteur::BoiteV> lb(boite);
  moteur::Lien<EcranCampagne> e(this);
  // Une image plus tard : le nouveau contenu a sa taille.
  lancer([ld, lb, e](moteur::FermetureTenue) -> moteur::Tache<> {
    co_await moteur::image_suivante();
    moteur::Defilement* d = ld.get();
    moteur::BoiteV* b = lb.get();
    EcranCampagne* s = e.get();
    if (!d || !b || !s) co_return;
    // Le panneau s'arrête au-dessus de la barre du bas : le défilement prend la hauteur que lui laisse tout ce
    // que le panneau tient d'autre (marges, « Quitter l'alliance », messages, ligne du message, « ▸ Replier »).
    float autre = 0.0f;
    for (moteur::Controle* p = d->parent_controle(); p; p = p->parent_controle())
      if (auto* panneau = dynamic_cast<moteur::ConteneurPanneau*>(p)) {
        autre = std::max(0.0f, panneau->taille_min_combinee().y - d->taille_min_combinee().y);
        break;
      }
    const float haut_barre = s->barre ? s->barre->position().y : s->racine->taille().y;
    const float dispo = haut_barre - MARGE - HAUT_PANNEAUX - autre;
    const float h = std::min(b->taille_min_combinee().y, std::max(dispo, 120.0f));
    d->regler_taille_min({d->taille_min().x, h});
    for (auto* p : {s->panneau_compagnie.get(), s->panneau_alliance.get()})
      if (p) p->regler_taille(p->taille_min_combinee());
    s->_mise_en_page();
  });
}

void EcranCampagne::_vider(moteur::Controle* n) {
  if (!n) return;
  moteur::Arbre* a = n->arbre();
  while (n->nombre_enfants() > 0) {
    // Hors de l'arbre tout de suite (la mise en page ne le voit plus), détruit à la fin de l'image : le
    // bouton dont le rappel vide son panneau finit son rappel sur un objet vivant.
    std::shared_ptr<moteur::Noeud> x(n->retirer_enfant(n->enfant(n->nombre_enfants() - 1)).release());
    if (a && x) a->differer([x] {});
  }
}

// --- Démarrage ---

void EcranCampagne::pret() {
  moteur::Arbre& a = *arbre();
  _campagne = dynamic_cast<Campagne*>(a.service("Campagne"));
  _reseau = dynamic_cast<Reseau*>(a.service("Reseau"));
  _theatre = dynamic_cast<Theatre*>(a.service("Theatre"));
  // L'écran peut suivre une bataille en pause ou en vitesse double.
  a.regler_pause(false);
  a.regler_echelle_temps(1.0);
  if (!_reseau || !_theatre) {
    moteur::avertir("campagne : services Reseau ou Theatre introuvables, écran non construit");
    return;
  }
  echelle_ui = echelle_rendu(moteur::Arguments::valeur("--rendu"));
  _construire();
  Theatre* t = _theatre.get();
  t->vue_change.connecter(this, [this] { _maj(); });
  t->alliance_change.connecter(this, [this] { _maj_alliance(); });
  _reseau->annonce.connecter(this, [this](std::string texte, Couleur c) { message(texte, c); });
  _taille_vue = moteur::Camera3D::taille_vue();
  _mise_en_page();
  _maj();
  // Le robot d'essai, pendu à la racine, reçoit l'écran avant la connexion.
  if (moteur::Noeud* r = a.racine().trouver("RobotEssai"))
    if (auto* suivi = dynamic_cast<SuiviCampagne*>(r)) {
      robot = r;
      suivi->campagne_ouverte(*this);
    }
  // La routine tourne sur le service, qui survit à l'écran ; elle relit l'écran après chaque attente.
  t->lancer(_demarrer(this));
}

void EcranCampagne::_construire() {
  auto theme = ThemeJeu::theme_interface(17, 0.95f);
  theme->regler_style("ConteneurPanneau", "panneau",
                      _style(ThemeJeu::FOND.avec_alpha(0.92f), 12, ThemeJeu::BORD_PANNEAU));
  theme->regler_taille_police("Bouton", "taille_police", 17);

  auto couche = std::make_unique<moteur::CoucheUi>(10, "CoucheCampagne");
  const glm::vec2 taille = glm::vec2(moteur::Camera3D::taille_vue()) / echelle_ui;
  // Le fond uni sous tout l'écran, hors de la racine mise à l'échelle.
  auto fond = std::make_unique<moteur::RectCouleur>(ThemeJeu::FOND.vec(), "FondCampagne");
  fond->regler_filtre_souris(moteur::FiltreSouris::ignore);
  fond->regler_position({0, 0});
  fond->regler_taille(glm::vec2(moteur::Camera3D::taille_vue()));
  auto r = std::make_unique<moteur::Controle>("Racine");
  r->regler_theme(theme);
  r->regler_echelle({echelle_ui, echelle_ui});
  r->regler_position({0, 0});
  r->regler_taille(taille);
  r->regler_filtre_souris(moteur::FiltreSouris::ignore);
  moteur::CoucheUi* c = ajouter(std::move(couche));
  _fond = c->ajouter(std::move(fond));
  racine = c->ajouter(std::move(r));

  // La carte, puis la ligne d'info, la barre du bas et les panneaux, dans cet ordre.
  _construire_carte();
  {
    auto p = std::make_unique<moteur::ConteneurPanneau>("Info");
    p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.88f), 10));
    p->regler_filtre_souris(moteur::FiltreSouris::ignore);
    auto l = _lbl("Campagne : liaison avec le serveur…", 15);
    l->regler_nom("LblInfo");
    l->regler_filtre_souris(moteur::FiltreSouris::ignore);
    lbl_info = p->ajouter(std::move(l));
    info = racine->ajouter(std::move(p));
  }
  _construire_barre();
  moteur::BoiteV* b = nullptr;
  panneau_secteur = _panneau("PanneauSecteur", 380.0f, &b);
  boite_secteur = b;
  {
    panneau_compagnie = _panneau("PanneauCompagnie", 370.0f, &b);
    auto contenu = std::make_unique<moteur::BoiteV>("BoiteCompagnie");
    contenu->regler_separation(8);
    boite_compagnie = contenu.get();
    defile_compagnie = _defile(*b, std::move(contenu));
  }
  _construire_alliance();
  panneau_absence = _panneau("PanneauAbsence", 560.0f, &b);
  boite_absence = b;
  panneau_rejoindre = _panneau("PanneauRejoindre", 560.0f, &b);
  boite_rejoindre = b;
  panneau_absent = _panneau("PanneauAbsent", 560.0f, &b);
  boite_absent = b;
  for (auto* p : {panneau_absence.get(), panneau_absent.get()})
    p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.97f), 12, Couleur(0.6f, 0.6f, 0.45f, 0.8f)));
  {
    auto col = std::make_unique<moteur::BoiteV>("ColonneAvis");
    col->regler_separation(6);
    col->regler_filtre_souris(moteur::FiltreSouris::ignore);
    col->regler_taille_min({LARGEUR_AVIS, 0.0f});
    colonne_avis = racine->ajouter(std::move(col));
  }
  _construire_panneaux();
  _construit = true;
}

void EcranCampagne::_construire_barre() {
  auto h = std::make_unique<moteur::BoiteH>("CommandesDuBas");
  h->regler_separation(static_cast<int>(ESPACE_BARRE));
  auto bouton = [this, &h](const char* texte, const char* nom, float largeur, void (EcranCampagne::*action)()) {
    return moteur::Lien<moteur::Bouton>(
        h->ajouter(_bouton(texte, [this, action] { (this->*action)(); }, {largeur, float(TACTILE)}, nom)));
  };
  btn_base = bouton("◀ Base arrière", "BoutonBase", 170.0f, &EcranCampagne::vers_base);
  btn_cie = h->ajouter(_bouton("Ma compagnie", [this] { basculer(panneau_compagnie.get()); },
                               {160.0f, float(TACTILE)}, "BoutonCompagnie"));
  btn_alliance = h->ajouter(_bouton("Alliance", [this] { basculer(panneau_alliance.get()); },
                                    {120.0f, float(TACTILE)}, "BoutonAlliance"));
  btn_absent = h->ajouter(_bouton("Je m'absente", [this] {
    if (panneau_absent) panneau_absent->montrer();
    _mise_en_page();
  }, {150.0f, float(TACTILE)}, "BoutonAbsent"));
  btn_autre = bouton("Autre campagne", "BoutonAutre", 160.0f, &EcranCampagne::autre);
  btn_scores = bouton("Scores", "BoutonScores", 100.0f, &EcranCampagne::vers_scores);
  // Au bout de la barre : quand la bataille devient jouable, le bouton paraît sans déplacer les autres.
  btn_jouer = bouton("Jouer la bataille", "BoutonJouer", 190.0f, &EcranCampagne::jouer);
  btn_jouer->regler_couleur_texte(JAUNE_JOUER.vec());
  for (auto* b : {btn_cie.get(), btn_absent.get(), btn_jouer.get(), btn_autre.get()}) b->cacher();
  barre = racine->ajouter(std::move(h));
}

void EcranCampagne::_construire_alliance() {
  moteur::BoiteV* b = nullptr;
  panneau_alliance = _panneau("PanneauAlliance", 410.0f, &b);
  auto contenu = std::make_unique<moteur::BoiteV>("BoiteAlliance");
  contenu->regler_separation(8);
  boite_alliance = contenu.get();
  defile_alliance = _defile(*b, std::move(contenu));
  // Le départ, hors du contenu qui défile : avec beaucoup de membres, il y serait à moitié caché.
  btn_quitter_alliance = b->ajouter(_bouton("Quitter l'alliance", [this] {
    if (Theatre* t = theatre()) action_alliance(t->quitter_alliance(), "Vous avez quitté l'alliance");
  }, {0.0f, float(TACTILE)}, "BoutonQuitter"));
  btn_quitter_alliance->cacher();
  // La liste des messages et la ligne du message, hors du contenu reconstruit.
  auto liste = std::make_unique<moteur::BoiteV>("ListeMessages");
  liste->regler_separation(3);
  liste_messages = liste.get();
  auto* d = _defile(*b, std::move(liste));
  d->regler_nom("DefileMessages");
  d->regler_taille_min({386.0f, 150.0f});
  defile_messages = d;
  d->cacher();
  auto ligne = std::make_unique<moteur::BoiteH>("LigneMessage");
  ligne->regler_separation(6);
  auto champ = std::make_unique<moteur::ChampTexte>("ChampMessage");
  champ->regler_indication("Message à l'alliance (200 caractères)");
  champ->regler_longueur_max(200);
  champ->regler_taille_min({290.0f, 46.0f});
  // L'indication tient entière dans le champ.
  champ->regler_taille_police_perso("taille_police", 15);
  champ_message = ligne->ajouter(std::move(champ));
  champ_message->valide.connecter(this, [this](const std::string&) { envoyer_message(); });
  ligne->ajouter(_bouton("Envoyer", [this] { envoyer_message(); }, {88.0f, 46.0f}, "BoutonEnvoyerMessage"));
  ligne->cacher();
  ligne_message = b->ajouter(std::move(ligne));
  b->ajouter(_bouton("▸ Replier", [this] { basculer(panneau_alliance.get()); }, {0.0f, float(TACTILE)}, "BoutonReplier"));
}

moteur::Tache<> EcranCampagne::_demarrer(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s) co_return;
  Theatre* t = s->theatre();
  Reseau* r = s->reseau();
  if (!t || !r) {
    s->est_pret = true;
    co_return;
  }
  // 1. Hors ligne : rien à demander.
  if (!r->en_ligne()) {
    s->message("Hors ligne : la campagne demande une connexion au serveur", ThemeJeu::ORANGE);
    s->est_pret = true;
    co_return;
  }
  // 2. La liste, quand le service n'en tient pas ou n'a pas choisi.
  if (t->liste.empty() || t->id.empty()) {
    const ReponseServeur l = co_await t->charger_liste();
    if (!(s = e.get())) co_return;
    if (!l.ok) {
      s->message(formater("Campagne indisponible : %s", l.message), ThemeJeu::ORANGE);
      s->est_pret = true;
      co_return;
    }
  }
  // 3. La vue de la campagne choisie ; un refus n'arrête pas la routine.
  const ReponseServeur v = co_await t->rafraichir();
  if (!(s = e.get())) co_return;
  if (!v.ok)
    s->message(formater("Campagne indisponible : %s", v.message), ThemeJeu::ORANGE);
  else if (!t->vue_refusee.empty())
    s->message(formater("Campagne indisponible : %s", t->vue_refusee), ThemeJeu::ORANGE);
  // 4. La relecture : la suivante dans 10 s.
  t->suivi = true;
  t->_t = Theatre::DELAI_CARTE;
  // 5. L'alliance.
  co_await t->charger_alliance();
  if (!(s = e.get())) co_return;
  // 6. Le bilan d'absence, quand le serveur en garde un.
  if (t->inscrit() && t->moi().retour) {
    co_await s->montrer_absence();
    if (!(s = e.get())) co_return;
  }
  s->est_pret = true;
}

// --- Mise à jour ---

void EcranCampagne::_maj() {
  if (!_construit) return;
  Theatre* t = theatre();
  if (!t) return;
  // Un bouton tenu enfoncé (une réponse ou une relecture arrive entre l'appui et le relâchement) : les
  // panneaux se refont au relâchement, pour que le geste finisse sur le bouton où il a commencé.
  if (moteur::bouton_tenu_sous(*this)) {
    _maj_differee = true;
    return;
  }
  _maj_differee = false;
  // La ligne d'info, remplacée seulement quand son texte change.
  const std::string cle = texte_info(t->campagne(), t->moi());
  if (cle != _cle_info) {
    _cle_info = cle;
    lbl_info->regler_texte(cle);
    info->regler_taille(info->taille_min_combinee());
  }
  // La barre du bas.
  const bool inscrit = t->inscrit();
  bool jouable = false;
  if (inscrit) {
    if (const auto cie = t->ma_compagnie()) {
      const auto b = t->bataille_en(cie->secteur);
      jouable = b && b->jouable;
    }
  }
  btn_cie->regler_visible(inscrit);
  btn_absent->regler_visible(inscrit);
  btn_jouer->regler_visible(inscrit && jouable);
  btn_autre->regler_visible(t->liste.size() > 1);
  _texte_alliance();
  // Le panneau pour rejoindre : tant que le joueur n'est pas inscrit, en ligne, une campagne en vue.
  const bool en_ligne = reseau() && reseau()->en_ligne();
  panneau_rejoindre->regler_visible(!inscrit && en_ligne && t->campagne().present);
  if (panneau_rejoindre->visible()) _maj_rejoindre();
  if (panneau_compagnie->visible()) {
    _remplir_compagnie();
    _ajuster_defile(defile_compagnie.get(), boite_compagnie.get());
  }
  if (selection >= 0) _remplir_secteur();
  _calculer_centres();
  _mise_en_page();
}

void EcranCampagne::_texte_alliance() {
  Theatre* t = theatre();
  if (!_construit || !t) return;
  std::string texte = "Alliance";
  if (const AllianceJoueur* a = t->mon_alliance()) texte = formater("Alliance [%s]", Theatre::texte_brut(a->sigle, 8));
  if (btn_alliance->texte() != texte) btn_alliance->regler_texte(texte);
}

void EcranCampagne::_maj_alliance() {
  if (!_construit || !theatre()) return;
  if (moteur::bouton_tenu_sous(*this)) {
    _alliance_differee = true;
    return;
  }
  _alliance_differee = false;
  // Le texte du bouton, panneau fermé aussi ; le contenu seulement panneau ouvert, et seulement quand les données
  // ont changé (la relecture toutes les 15 s rend le plus souvent les mêmes).
  _texte_alliance();
  if (!panneau_alliance->visible()) return;
  FicheAlliance montree = theatre()->fiche_alliance.value_or(FicheAlliance{});
  if (_alliance_montree == montree) return;
  _alliance_montree = std::move(montree);
  PanneauAlliance::remplir(*this);
  _mise_en_page();
}

void EcranCampagne::action_alliance(moteur::Tache<ReponseServeur> requete, std::string succes, std::string vider) {
  if (Theatre* t = theatre())
    t->lancer(PanneauAlliance::action(this, std::move(requete), std::move(succes), std::move(vider)));
}

void EcranCampagne::envoyer_message() {
  Theatre* t = theatre();
  if (!t || !champ_message) return;
  const std::string texte(moteur::rogner(champ_message->texte()));
  if (texte.empty()) return;
  t->lancer(PanneauAlliance::envoyer(this, texte));
}

int EcranCampagne::_decalage_local() { return moteur::Horloges::date_locale().decalage_s; }

void EcranCampagne::basculer(moteur::ConteneurPanneau* p) {
  if (!p || !_construit) return;
  const bool ouvert = !p->visible();
  panneau_compagnie->cacher();
  panneau_alliance->cacher();
  p->regler_visible(ouvert);
  Theatre* t = theatre();
  if (t) t->suivi_alliance = panneau_alliance->visible();
  if (ouvert && p == panneau_compagnie.get()) {
    _remplir_compagnie();
    _ajuster_defile(defile_compagnie.get(), boite_compagnie.get());
  }
  if (ouvert && p == panneau_alliance.get()) {
    _maj_alliance();
    if (t) t->lancer(t->charger_alliance());
  }
  _mise_en_page();
}

// --- Avis ---

void EcranCampagne::message(const std::string& t, std::optional<Couleur> c) {
  moteur::BoiteV* col = colonne_avis.get();
  if (!col) return;
  moteur::journal("campagne : " + moteur::texte_console(t));
  auto p = std::make_unique<moteur::ConteneurPanneau>("Avis");
  p->regler_style_perso("panneau", _style(ThemeJeu::FOND.avec_alpha(0.92f), 10));
  p->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto l = _lbl(t, 16, c.value_or(ThemeJeu::TEXTE), LARGEUR_AVIS - 24.0f);
  l->regler_filtre_souris(moteur::FiltreSouris::ignore);
  p->ajouter(std::move(l));
  moteur::ConteneurPanneau* avis = col->ajouter(std::move(p));
  while (col->nombre_enfants() > static_cast<std::size_t>(AVIS_MAX)) {
    std::unique_ptr<moteur::Noeud> vieux = col->retirer_enfant(col->enfant(0));
    (void)vieux;  // libéré ici : la minuterie qu'il possède meurt avec lui
  }
  // Retiré 6 s plus tard en temps réel, même en pause et quelle que soit l'échelle du temps.
  moteur::Lien<moteur::ConteneurPanneau> la(avis);
  arbre()->apres(
      DUREE_AVIS, avis,
      [la] {
        if (moteur::ConteneurPanneau* a = la.get()) a->liberer();
      },
      moteur::OptionsTemps::reel().en_pause(moteur::EnPause::tourne));
  // Seule la colonne change : la carte n'est pas redessinée pour un avis.
  col->regler_taille(col->taille_min_combinee());
}

// --- Mise en page ---

void EcranCampagne::traiter(double) {
  if ((_maj_differee || _alliance_differee) && !moteur::bouton_tenu_sous(*this)) {
    if (_maj_differee) _maj();
    if (_alliance_differee) _maj_alliance();
  }
  const glm::ivec2 v = moteur::Camera3D::taille_vue();
  if (v != _taille_vue) {
    _taille_vue = v;
    _mise_en_page();
  }
}

void EcranCampagne::_mise_en_page() {
  if (!_construit) return;
  const glm::vec2 vue = glm::vec2(moteur::Camera3D::taille_vue());
  if (moteur::Controle* f = _fond.get()) f->regler_taille(vue);
  racine->regler_taille(vue / echelle_ui);
  const float W = racine->taille().x;
  const float H = racine->taille().y;
  // La barre du bas : son bas à 8 px du bas, centrée en comptant la place de « Jouer la bataille », au bout, même
  // caché : quand la bataille devient jouable (ou ne l'est plus), les boutons que le joueur vise ne bougent pas.
  const glm::vec2 tb = barre->taille_min_combinee();
  float pleine = tb.x;
  if (btn_jouer && !btn_jouer->visible()) pleine += btn_jouer->taille_min_combinee().x + ESPACE_BARRE;
  barre->regler_taille({pleine, tb.y});
  barre->regler_position({std::round((W - pleine) / 2.0f), H - MARGE - tb.y});
  const float haut_barre = H - MARGE - tb.y;
  // La carte : toute la largeur, de 46 px à la hauteur de la barre plus 16 px au-dessus du bas.
  if (moteur::Controle* c = carte.get()) {
    c->regler_position({0.0f, HAUT_CARTE});
    c->regler_taille({W, std::max(0.0f, H - tb.y - 16.0f - HAUT_CARTE)});
  }
  _calculer_centres();
  info->regler_position({MARGE, 6.0f});
  info->regler_taille(info->taille_min_combinee());
  for (auto* p : {panneau_compagnie.get(), panneau_alliance.get()}) {
    const glm::vec2 t = p->taille_min_combinee();
    p->regler_taille(t);
    p->regler_position({W - MARGE - t.x, HAUT_PANNEAUX});
  }
  {
    // Les avis, centrés, mais jamais sur un panneau de côté ouvert : posés par-dessus sur leur fond presque
    // opaque, ils en éteignaient le bord et la première lettre du titre. Ils se poussent à sa gauche.
    float x = std::round(W / 2.0f - LARGEUR_AVIS / 2.0f);
    for (auto* p : {panneau_compagnie.get(), panneau_alliance.get()})
      if (p && p->visible()) x = std::min(x, p->position().x - MARGE - LARGEUR_AVIS);
    colonne_avis->regler_position({std::max(MARGE, x), HAUT_AVIS});
    colonne_avis->regler_taille(colonne_avis->taille_min_combinee());
  }
  for (auto* p : {panneau_absence.get(), panneau_absent.get()}) {
    const glm::vec2 t = p->taille_min_combinee();
    p->regler_taille(t);
    p->regler_position({std::round((W - t.x) / 2.0f), std::round((H - t.y) / 2.0f)});
  }
  {
    // Centré, mais jamais sous un panneau de côté ouvert (compagnie, alliance) : il se pousse à sa gauche.
    const glm::vec2 t = panneau_rejoindre->taille_min_combinee();
    panneau_rejoindre->regler_taille(t);
    float x = std::round((W - t.x) / 2.0f);
    for (auto* p : {panneau_compagnie.get(), panneau_alliance.get()})
      if (p && p->visible()) x = std::min(x, p->position().x - MARGE - t.x);
    panneau_rejoindre->regler_position({std::max(MARGE, x), haut_barre - MARGE - t.y});
  }
  {
    const glm::vec2 t = panneau_secteur->taille_min_combinee();
    panneau_secteur->regler_taille(t);
    panneau_secteur->regler_position({MARGE, haut_barre - MARGE - t.y});
  }
  _dessiner_carte();
}

// --- Départs ---

void EcranCampagne::_arreter_suivi() {
  if (Theatre* t = theatre()) {
    t->suivi = false;
    t->suivi_alliance = false;
  }
}

void EcranCampagne::sortie_arbre() { _arreter_suivi(); }

void EcranCampagne::_vers_ecran(std::string ecran) {
  moteur::Arbre* a = arbre();
  if (!a) return;
  // Un écran que ce programme n'a pas : le joueur reste ici, la relecture continue.
  if (!a->ecran_connu(ecran)) {
    moteur::avertir(formater("campagne : l'écran « %s » n'existe pas", ecran));
    return;
  }
  _arreter_suivi();
  // Le changement se fait à la fin de l'image, après tous les gestionnaires de celle-ci.
  a->changer_ecran(ecran);
}

void EcranCampagne::vers_base() { _vers_ecran("base_arriere"); }

void EcranCampagne::vers_scores() {
  // Le tableau des scores vit dans l'écran du commandement, qui ramène ici quand on le ferme.
  moteur::Arbre* a = arbre();
  Commandement* c = a ? a->service<Commandement>() : nullptr;
  if (!c || !a->ecran_connu("commandement")) {
    _vers_ecran("commandement");
    return;
  }
  _arreter_suivi();
  c->ouvrir_ecran("campagne", "scores");
}

void EcranCampagne::jouer() {
  if (Theatre* t = theatre()) t->lancer(_jouer(this));
}

moteur::Tache<> EcranCampagne::_jouer(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  Theatre* t = s->theatre();
  const ReponseServeur r = co_await t->jouer_bataille();
  if (!(s = e.get())) co_return;
  if (!r.ok) {
    s->message(formater("Impossible de jouer la bataille : %s", r.message), ThemeJeu::ROUGE);
    co_return;
  }
  s->message(formater("Bataille de %s : à vous de la mener (le serveur attend %s au plus)",
                      Theatre::texte_brut(t->bataille && !t->bataille->secteur_nom.empty() ? t->bataille->secteur_nom : "?", 60),
                      Theatre::duree_texte(t->bataille ? t->bataille->expire_dans_s : 0.0)),
             ThemeJeu::VERT);
  // Une bataille rapide (jamais prise pour une expédition), hors de la grande carte ; la base est gardée.
  if (Campagne* c = s->campagne()) {
    c->mode = "rapide";
    c->grande_carte = false;
    c->sauvegarder();
  }
  co_await moteur::attendre_reel(ATTENTE_BATAILLE, moteur::EnPause::tourne);
  if (!(s = e.get())) co_return;
  s->_vers_ecran("principal");
}

void EcranCampagne::autre() {
  selection = -1;
  if (panneau_secteur) panneau_secteur->cacher();
  if (Theatre* t = theatre()) t->lancer(_autre(this));
}

moteur::Tache<> EcranCampagne::_autre(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  co_await s->theatre()->autre_campagne();
  if (!(s = e.get())) co_return;
  s->_maj();
}

}  // namespace jeu
