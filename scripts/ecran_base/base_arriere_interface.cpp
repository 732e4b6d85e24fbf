// Écran de la base arrière : démarrage, cadre de l'interface (barre des matières, conseiller, liaison,
// panneau latéral, files, barre des commandes, messages), outils de construction et choix de la faction.
#include <algorithm>
#include <cmath>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/affichage.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

using moteur::Couleur;
using moteur::Rect2D;

std::string joindre(const std::vector<std::string>& v, const std::string& sep) {
  std::string r;
  for (std::size_t i = 0; i < v.size(); ++i) r += (i ? sep : "") + v[i];
  return r;
}

void BaseArriere::enregistrer(moteur::Arbre& arbre) {
  arbre.enregistrer_ecran("base_arriere", [] { return std::make_unique<BaseArriere>(); });
}

// --- Démarrage ---

bool BaseArriere::en_visite() const { return _campagne && _campagne->combat_en_attente.valide(); }

double BaseArriere::_rendu_force() {
  const auto v = moteur::Arguments::valeur("--rendu");
  if (!v) return 1.0;
  const auto taille = moteur::taille_rendu_option(*v, moteur::TAILLE_RENDU_MAX, false);
  if (!taille) return 1.0;  // valeur mal formée : la fenêtre reste telle quelle
  moteur::Affichage& f = arbre()->fenetre();
  f.regler_rendu_force(*taille);
  f.regler_echelle_contenu(1.0f);
  // L'échelle suit l'image vraiment dessinée : sans affichage (ou bornée par le pilote), ce n'est pas
  // forcément la taille demandée.
  return static_cast<double>(moteur::Camera3D::taille_vue().y) / 720.0;
}

void BaseArriere::demarrer() {
  moteur::Arbre& a = *arbre();
  _campagne = a.service<Campagne>();
  reseau = a.service<Reseau>();
  if (!_campagne) {
    moteur::avertir("base arrière : service Campagne introuvable, écran non construit");
    return;
  }
  if (!_campagne->pret) {
    if (reseau) reseau->mode = "hors_ligne";
    _campagne->demarrer_hors_ligne();
  }
  a.regler_echelle_temps(1.0);
  a.regler_pause(false);
  _echelle_ui = _rendu_force();
  // L'option de départ en bataille n'ouvre que la première bataille : le bouton « Base arrière » de
  // cette bataille (ou de son écran de fin) mène ensuite à la base.
  if (!_campagne->depart_en_bataille_fait &&
      (moteur::Arguments::a("--vue") || moteur::Arguments::a("--mesure") || moteur::Arguments::a("--partie-rapide"))) {
    _campagne->depart_en_bataille_fait = true;
    _campagne->mode = "rapide";
    _campagne->grande_carte = moteur::Arguments::a("--grande-carte");
    a.changer_ecran("principal");
    return;
  }
  _monde();
  _creer_surcouche();
  _interface();
  _campagne->change.connecter(this, [this] { _maj(); });
  if (reseau) {
    reseau->annonce.connecter(this, [this](const std::string& t, moteur::Couleur c) { message(t, c); });
    reseau->liaison_change.connecter(this, [this] { _maj_liaison(); });
  }
  _maj_batiments(true);
  _maj();
  if (!en_visite() && !_campagne->dernier_bilan.vide() && !_campagne->dernier_bilan.vu) montrer_bilan();
  if (_campagne->faction_a_choisir) montrer_choix_faction();
  // En ligne et hors visite (le bouton « Campagne » existe alors) : les deux vérifications partent côte à
  // côte, sans être attendues ; chacune montre son bouton quand le serveur offre la couche.
  if (reseau && reseau->en_ligne() && _btn_campagne) {
    _verifier_campagne();
    _verifier_commandement();
  }
  if (moteur::Arguments::a("--autotest")) {
    if (auto* r = a.service<RobotBataille>()) {
      _robot = r;
      r->base_revenue(*this);
    } else if (const auto fabrique = FabriqueRobot::fonction_de(a)) {
      if (auto nouveau = fabrique()) {
        nouveau->regler_nom("RobotEssai");
        _robot = ajouter(std::move(nouveau));
      }
    } else {
      moteur::avertir("base arrière : pas de robot d'essai dans ce programme");
    }
  }
}

// --- Outils ---

moteur::StylePartage BaseArriere::_style(Couleur couleur, float rayon, Couleur bord) {
  auto s = ThemeJeu::style(couleur, bord, std::min(static_cast<int>(rayon), ThemeJeu::COIN), 2);
  s->marge = {12.0f, 7.0f, 12.0f, 7.0f};
  return s;
}

std::unique_ptr<moteur::Etiquette> BaseArriere::_lbl(const std::string& texte, int taille) {
  auto e = std::make_unique<moteur::Etiquette>(texte);
  e->regler_taille_police(taille);
  e->regler_filtre_souris(moteur::FiltreSouris::ignore);
  return e;
}

std::unique_ptr<moteur::Bouton> BaseArriere::_bouton(const std::string& texte, std::function<void()> action,
                                                     glm::vec2 taille) {
  auto b = std::make_unique<moteur::Bouton>(texte);
  b->regler_taille_min({taille.x, std::max(taille.y, static_cast<float>(TACTILE))});
  b->regler_mode_focus(moteur::ModeFocus::aucun);
  if (action) b->presse.connecter(b.get(), std::move(action));
  return b;
}

std::unique_ptr<moteur::BarreProgression> BaseArriere::_barre(double valeur, double maximum, Couleur couleur,
                                                              float longueur) {
  auto b = std::make_unique<moteur::BarreProgression>();
  b->regler_taille_min({longueur, 8.0f});
  b->regler_pourcentage(false);
  b->regler_max(std::max(maximum, 0.001));
  b->regler_valeur(valeur);
  b->regler_couleur_remplissage(couleur.vec());
  b->regler_filtre_souris(moteur::FiltreSouris::ignore);
  return b;
}

namespace {
std::unique_ptr<moteur::ConteneurPanneau> panneau(moteur::StylePartage style, std::string nom = {}) {
  auto p = std::make_unique<moteur::ConteneurPanneau>(std::move(nom));
  p->regler_style_perso("panneau", std::move(style));
  return p;
}
}  // namespace

std::unique_ptr<moteur::Controle> BaseArriere::_pilule(const std::string& texte, Couleur couleur, int taille) {
  auto s = _style(Couleur(couleur.r * 0.25f, couleur.g * 0.25f, couleur.b * 0.25f, 0.95f), 10.0f, couleur);
  s->marge[moteur::HAUT] = 4.0f;
  s->marge[moteur::BAS] = 4.0f;
  auto p = panneau(s, "Pilule");
  p->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto l = _lbl("● " + texte, taille);
  l->regler_couleur(couleur.eclaircie(0.15f).vec());
  l->regler_retour_ligne(true);
  l->regler_taille_min({static_cast<float>(larg_txt - 24), 0.0f});
  p->ajouter(std::move(l));
  return p;
}

void BaseArriere::_vider(moteur::Controle& conteneur) { conteneur.retirer_tous_enfants(); }

int BaseArriere::largeur_panneau(float largeur_hud) {
  return static_cast<int>(std::floor(std::clamp(largeur_hud * 0.22f, 250.0f, 400.0f)));
}

std::unique_ptr<moteur::Controle> BaseArriere::_pastille(const std::string& cle) {
  auto s = _style(Couleur(0.1f, 0.13f, 0.16f, 0.95f), 9.0f);
  s->marge = {8.0f, 3.0f, 8.0f, 3.0f};
  auto p = panneau(s, "Pastille_" + cle);
  auto rangee = p->creer<moteur::BoiteH>();
  rangee->regler_separation(5);
  rangee->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto point = _lbl("●", 16);
  auto it = COULEURS_RES.find(cle);
  point->regler_couleur((it != COULEURS_RES.end() ? it->second : Couleur(1, 1, 1)).vec());
  point->regler_alignement_vertical(moteur::AlignementVertical::centre);
  rangee->ajouter(std::move(point));
  auto valeur = _lbl("", 15);
  valeur->regler_police(ThemeJeu::boutons());
  valeur->regler_alignement_vertical(moteur::AlignementVertical::centre);
  auto rythme = _lbl("", 12);
  rythme->regler_police(ThemeJeu::boutons());
  rythme->regler_couleur(Couleur(0.75f, 0.8f, 0.85f).vec());
  rythme->regler_alignement_vertical(moteur::AlignementVertical::centre);
  EntreePastille e;
  e.cle = cle;
  e.valeur = rangee->ajouter(std::move(valeur));
  e.rythme = rangee->ajouter(std::move(rythme));
  e.pastille = p.get();
  p->entree.connecter(p.get(), [this, cle](moteur::Evenement& ev) {
    const bool clic = ev.type == moteur::TypeEvenement::bouton_souris && ev.enfonce && ev.bouton == moteur::BOUTON_GAUCHE;
    const bool doigt = ev.type == moteur::TypeEvenement::toucher && ev.enfonce;
    if (clic || doigt) {
      ev.traite = true;
      choisir_ressource(cle);
    }
  });
  _lbl_res.push_back(e);
  _pastilles[cle] = p.get();
  return p;
}

// --- Cadre ---

void BaseArriere::_interface() {
  // Thème de l'écran.
  auto theme = ThemeJeu::theme_interface(18, 0.94f);
  ThemeJeu::styles_bouton_marges(*theme, {12.0f, 7.0f, 12.0f, 7.0f}, [&](const char* etat, moteur::StylePartage st) {
    theme->regler_style("Bouton", etat, std::move(st));
  });
  theme->regler_style("ConteneurPanneau", "panneau", _style(ThemeJeu::FOND.avec_alpha(0.86f), 10.0f, ThemeJeu::BORD_PANNEAU));
  theme->regler_taille_police("Bouton", "taille_police", 18);

  auto couche = std::make_unique<moteur::CoucheUi>(10, "CoucheHud");
  auto racine = std::make_unique<moteur::Controle>("Hud");
  racine->regler_filtre_souris(moteur::FiltreSouris::ignore);
  racine->regler_theme(theme);
  const glm::vec2 vue = glm::vec2(moteur::Camera3D::taille_vue());
  const float e = static_cast<float>(_echelle_ui);
  const glm::vec2 hud = vue / e;
  racine->regler_echelle({e, e});
  racine->regler_position({0, 0});
  racine->regler_taille(hud);
  moteur::Controle* R = racine.get();
  _racine_hud = R;
  couche_hud = ajouter(std::move(couche));
  couche_hud->ajouter(std::move(racine));
  const float W = hud.x;

  _barre_haut(*R, W);
  _panneaux_cote(*R, W);
  _barre_commandes(*R);

  // Ligne de messages.
  {
    auto m = std::make_unique<moteur::BoiteV>("Messages");
    m->regler_position({W / 2 - 230, 88});
    m->regler_taille_min({460, 0});
    m->regler_filtre_souris(moteur::FiltreSouris::ignore);
    _messages_boite = R->ajouter(std::move(m));
  }

  // Grands panneaux cachés : compte, grille, bilan, chaîne des usines, renforts, puis choix de la faction.
  _compte_panneau();
  _grille_panneau();
  _bilan_panneau();
  _chaine_panneau();
  _renforts_panneau();
  _faction_panneau();

  // Les messages devant tout, même devant le choix de la faction : un message n'est jamais caché.
  if (_panneau_faction) R->deplacer_enfant(_panneau_faction.get(), static_cast<int>(R->nombre_enfants()) - 1);
  R->deplacer_enfant(_messages_boite.get(), static_cast<int>(R->nombre_enfants()) - 1);
  _remplir_panneau_bat();
}

// Barre du haut : deux rangées de pastilles (matières, produits), la faction et les lingots.
void BaseArriere::_barre_haut(moteur::Controle& R, float W) {
  auto barre = panneau(_style(ThemeJeu::FOND.avec_alpha(0.88f)), "BarreHaut");
  barre->regler_position({8, 6});
  barre->regler_taille_min({W - 16, 0});
  auto* col = barre->creer<moteur::BoiteV>();
  col->regler_separation(4);
  auto titre_rangee = [&](moteur::BoiteH& r, const std::string& t) {
    auto l = _lbl(t, 12);
    l->regler_couleur(Couleur(0.55f, 0.8f, 1.0f).vec());
    l->regler_taille_min({74, 0});
    l->regler_alignement_vertical(moteur::AlignementVertical::centre);
    r.ajouter(std::move(l));
  };
  auto* r1 = col->creer<moteur::BoiteH>("Rangee1");
  r1->regler_separation(6);
  titre_rangee(*r1, "MATIÈRES");
  for (const char* k : {"minerai", "petrole", "nourriture", "terres_rares", "hommes", "reputation"}) r1->ajouter(_pastille(k));
  auto* vide = r1->creer<moteur::Controle>("Ecart");
  vide->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  vide->regler_filtre_souris(moteur::FiltreSouris::ignore);
  {
    const Couleur fc = Factions::couleur(_campagne->faction);
    auto pf = panneau(_style(Couleur(fc.r * 0.22f, fc.g * 0.22f, fc.b * 0.22f, 0.95f), 10.0f, fc), "PastilleFaction");
    auto l = _lbl("◆ " + Factions::court(_campagne->faction), 15);
    l->regler_nom("Nom");
    l->regler_police(ThemeJeu::boutons());
    l->regler_couleur(fc.eclaircie(0.2f).vec());
    pf->ajouter(std::move(l));
    pf->regler_info_bulle(Factions::d(_campagne->faction).texte);
    _pastille_faction = r1->ajouter(std::move(pf));
  }
  r1->ajouter(_pastille("lingots"));
  auto* r2 = col->creer<moteur::BoiteH>("Rangee2");
  r2->regler_separation(6);
  titre_rangee(*r2, "PRODUITS");
  for (const char* k : {"kervo", "carburant", "explosifs", "munitions", "composants", "rations", "energie"})
    r2->ajouter(_pastille(k));
  _lignes_haut = {r1, r2};
  _haut = R.ajouter(std::move(barre));
}

// Conseiller et liaison, panneau latéral du bâtiment, files des usines.
void BaseArriere::_panneaux_cote(moteur::Controle& R, float W) {
  // Conseiller et liaison.
  larg_panneau = largeur_panneau(W);
  larg_txt = larg_panneau - 36;
  {
    auto b = _bouton("Conseiller", [this] { basculer_conseiller(); });
    b->regler_nom("BoutonConseiller");
    b->regler_taille_police(16);
    b->regler_position({8, 84});
    _btn_conseiller = R.ajouter(std::move(b));
    auto l = _bouton("", [this] { basculer_compte(); });
    l->regler_nom("BoutonLiaison");
    l->regler_taille_police(14);
    l->regler_position({170, 84});
    _btn_liaison = R.ajouter(std::move(l));
  }

  // Panneau latéral.
  {
    auto p = panneau(_style(ThemeJeu::FOND.avec_alpha(0.86f), 10.0f, ThemeJeu::BORD_PANNEAU),
                     "PanneauBatiment");
    p->regler_position({8, 84 + 56 + 6});
    p->regler_taille_min({static_cast<float>(larg_panneau), 0});
    p->regler_filtre_souris(moteur::FiltreSouris::arret);
    p->cacher();
    auto* d = p->creer<moteur::Defilement>("DefileBatiment");
    d->regler_horizontal(false);
    // La marge de droite laisse la place de la barre de défilement quand elle paraît (voir
    // _ajuster_panneau_bat) : la barre ne mord plus sur le bord des boutons.
    auto* b = d->creer<moteur::Marge>("MargeBatiment")->creer<moteur::BoiteV>("BoiteBatiment");
    b->regler_separation(7);
    b->regler_taille_min({static_cast<float>(larg_txt), 0});
    defile_bat = d;
    _boite_bat = b;
    _panneau_bat = R.ajouter(std::move(p));
  }

  // Files.
  {
    auto p = std::make_unique<moteur::Controle>("PanneauFiles");
    p->regler_position({W - 8 - 300, 84});
    p->regler_taille({300, 400});
    p->regler_filtre_souris(moteur::FiltreSouris::ignore);
    auto* b = p->creer<moteur::BoiteV>("BoiteFiles");
    b->regler_separation(3);
    b->regler_filtre_souris(moteur::FiltreSouris::ignore);
    b->regler_taille_min({300, 0});
    _boite_files = b;
    _panneau_files = R.ajouter(std::move(p));
  }
}

// Barre des commandes du bas : celles d'une visite pendant l'expédition, ou celles de la base.
void BaseArriere::_barre_commandes(moteur::Controle& R) {
  {
    auto bb = std::make_unique<moteur::BoiteH>("CommandesDuBas");
    bb->regler_separation(10);
    auto ajout = [&](const std::string& texte, float largeur, std::function<void()> action,
                     std::optional<Couleur> couleur = {}, const std::string& nom = {}) {
      auto b = _bouton(texte, std::move(action), {largeur, 56});
      if (!nom.empty()) b->regler_nom(nom);
      if (couleur) b->regler_couleur_texte(couleur->vec());
      return bb->ajouter(std::move(b));
    };
    if (en_visite()) {
      _btn_retour_combat = ajout("◀ Retour au combat", 240, [this] { retour_combat(); }, Couleur(1.0f, 0.85f, 0.5f),
                                "BoutonRetourCombat");
      _btn_renforts = ajout("Renforts et convois", 230, [this] { ouvrir_renforts(); }, {}, "BoutonRenforts");
      _btn_grille = ajout("Corps expéditionnaire", 240, [this] { ouvrir_grille(); }, {}, "BoutonGrille");
      _btn_chaine = ajout("Usines", 120, [this] { ouvrir_chaine(); }, {}, "BoutonUsines");
      _btn_vitesse = ajout("×2", 80, [this] { basculer_vitesse(); }, {}, "BoutonVitesse");
    } else {
      _btn_grille = ajout("Corps expéditionnaire", 240, [this] { ouvrir_grille(); }, {}, "BoutonGrille");
      _btn_envoyer = ajout("Envoyer l'expédition", 230, [this] { envoyer(); }, Couleur(1.0f, 0.85f, 0.5f),
                          "BoutonEnvoyer");
      _btn_chaine = ajout("Usines", 120, [this] { ouvrir_chaine(); }, {}, "BoutonUsines");
      _btn_vitesse = ajout("×2", 80, [this] { basculer_vitesse(); }, {}, "BoutonVitesse");
      _btn_rapide = ajout("Partie rapide", 170, [this] { partie_rapide(false); }, {}, "BoutonPartieRapide");
      _btn_grande = ajout("Grande carte", 160, [this] { partie_rapide(true); }, {}, "BoutonGrandeCarte");
      _btn_grande->regler_info_bulle("Partie rapide sur une carte de 10 km × 10 km, aux distances réelles");
      // Cachés : montrés seulement quand le serveur offre la couche (vérifications en ligne du démarrage).
      _btn_campagne = ajout("Campagne", 140, [this] { vers_campagne(); }, Couleur(0.65f, 0.85f, 1.0f),
                            "BoutonCampagne");
      _btn_campagne->cacher();
      _btn_commandement = ajout("Commandement", 160, [this] { vers_commandement(); }, Couleur(1.0f, 0.85f, 0.5f),
                                "BoutonCommandement");
      _btn_commandement->cacher();
    }
    _barre_bas = R.ajouter(std::move(bb));
    _ajuster_du = true;  // centrée à la fin de l'image, une fois sa taille connue
  }
}

// Centre la barre du bas et ajuste la hauteur du panneau latéral une fois les tailles connues.
void BaseArriere::_maj_messages(double delta) {
  if (_ajuster_du && _barre_bas && _racine_hud) {
    _ajuster_du = false;
    _barre_bas->reinitialiser_taille();
    glm::vec2 t = _barre_bas->taille_min_combinee();
    const glm::vec2 h = _racine_hud->taille();
    // Trop large pour l'écran (en ligne, « Campagne » et « Commandement » s'ajoutent) : les boutons se
    // serrent sur leur texte, à la hauteur du toucher, pour que la barre tienne entière.
    if (t.x > h.x - 16.0f) {
      for (const auto& n : _barre_bas->enfants())
        if (auto* c = dynamic_cast<moteur::Controle*>(n.get())) c->regler_taille_min({0.0f, static_cast<float>(TACTILE)});
      _barre_bas->reinitialiser_taille();
      t = _barre_bas->taille_min_combinee();
    }
    _barre_bas->regler_position({std::floor((h.x - t.x) / 2), h.y - t.y - 8});
    _ajuster_panneau_bat();
  }
  for (auto it = _ages_messages.begin(); it != _ages_messages.end();) {
    it->second += delta;
    if (!it->first) {
      it = _ages_messages.erase(it);
      continue;
    }
    const double age = it->second;
    if (age >= 4.6) {
      it->first->liberer();
      if (!_messages.empty()) _messages.erase(_messages.begin());
      it = _ages_messages.erase(it);
      continue;
    }
    const float alpha = age <= 4.0 ? 1.0f : static_cast<float>(1.0 - (age - 4.0) / 0.6);
    it->first->regler_modulation({1, 1, 1, alpha});
    ++it;
  }
}

void BaseArriere::message(const std::string& texte, Couleur couleur) {
  moteur::journal("base arrière message : " + texte);
  _messages.emplace_back(texte, couleur);
  if (!_messages_boite) {
    if (_messages.size() > 3) _messages.erase(_messages.begin());
    return;
  }
  auto p = std::make_unique<moteur::Controle>("Message");
  p->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto* c = p->creer<moteur::BoiteV>();
  c->regler_filtre_souris(moteur::FiltreSouris::ignore);
  auto l = _lbl(texte, 17);
  l->regler_couleur(couleur.vec());
  l->regler_alignement(moteur::AlignementTexte::centre);
  l->regler_retour_ligne(true);
  l->regler_taille_min({440, 0});
  l->regler_contour(2, {0, 0, 0, 0.8f});
  c->ajouter(std::move(l));
  p->regler_taille_min({460, 0});
  moteur::Controle* nouveau = _messages_boite->ajouter(std::move(p));
  nouveau->regler_taille_min(glm::vec2(460, c->taille_min_combinee().y));
  _ages_messages.emplace_back(nouveau, 0.0);
  while (_ages_messages.size() > 3) {
    if (_ages_messages.front().first) {
      auto* vieux = _ages_messages.front().first.get();
      _messages_boite->retirer_enfant(vieux).reset();
    }
    _ages_messages.erase(_ages_messages.begin());
    _messages.erase(_messages.begin());
  }
}

std::vector<Rect2D> BaseArriere::zones_interface() const {
  std::vector<Rect2D> z;
  auto ajoute = [&](const moteur::Controle* c) {
    if (!c || !c->visible_dans_arbre()) return;
    const Rect2D r = c->rect_global();
    const float e = static_cast<float>(_echelle_ui);
    z.push_back({r.position / e, r.taille / e});
  };
  ajoute(_haut.get());
  ajoute(_btn_conseiller.get());
  ajoute(_btn_liaison.get());
  ajoute(_panneau_compte.get());
  ajoute(_panneau_bat.get());
  if (_boite_files) ajoute(_boite_files.get());
  ajoute(_barre_bas.get());
  return z;
}

// --- Choix de la faction ---

void BaseArriere::_faction_panneau() {
  moteur::Controle* R = _racine_hud.get();
  auto p = std::make_unique<moteur::Controle>("ChoixFaction");
  p->regler_position({0, 0});
  p->regler_taille(R->taille());
  p->regler_filtre_souris(moteur::FiltreSouris::arret);
  p->cacher();
  auto* fond = p->creer<moteur::RectCouleur>(glm::vec4(0.02f, 0.03f, 0.04f, 0.93f), "Fond");
  fond->regler_preregle(moteur::Preregle::rect_plein);
  fond->regler_filtre_souris(moteur::FiltreSouris::arret);
  auto* col = p->creer<moteur::BoiteV>("Colonne");
  col->regler_separation(14);
  auto titre = _lbl("Choisissez votre faction", 30);
  titre->regler_alignement(moteur::AlignementTexte::centre);
  titre->regler_police(ThemeJeu::titres());
  col->ajouter(std::move(titre));
  auto sous = _lbl("Elle donne vos unités, vos forces et vos faiblesses. Choix définitif pour cette base arrière.", 16);
  sous->regler_alignement(moteur::AlignementTexte::centre);
  sous->regler_couleur(Couleur(0.7f, 0.78f, 0.86f).vec());
  col->ajouter(std::move(sous));
  auto* rangee = col->creer<moteur::BoiteH>("Cartes");
  rangee->regler_separation(12);
  const float W = R->taille().x;
  const float larg = std::min(300.0f, (W - 60.0f) / 4.0f);
  for (const std::string& f : Factions::ORDRE) {
    const Faction& d = Factions::d(f);
    const Couleur fc = d.couleur;
    auto carte = panneau(_style(ThemeJeu::FOND_BOUTON.avec_alpha(0.97f), 10.0f, fc), "Carte_" + f);
    carte->regler_taille_min({larg, 0});
    carte->regler_drapeaux_v(moteur::TAILLE_REMPLIR);
    auto* c = carte->creer<moteur::BoiteV>();
    c->regler_separation(5);
    const float lt = larg - 24.0f;
    auto ligne = [&](const std::string& t, int taille, Couleur couleur) {
      auto l = _lbl(t, taille);
      l->regler_couleur(couleur.vec());
      l->regler_retour_ligne(true);
      l->regler_taille_min({lt, 0});
      c->ajouter(std::move(l));
    };
    {
      auto l = _lbl(d.nom, 21);
      l->regler_police(ThemeJeu::titres());
      l->regler_couleur(fc.vec());
      l->regler_retour_ligne(true);
      l->regler_taille_min({lt, 0});
      c->ajouter(std::move(l));
    }
    ligne(d.archetype, 14, fc.eclaircie(0.35f));
    ligne(d.texte, 14, ThemeJeu::TEXTE);
    for (const auto& t : d.forces) ligne("+ " + t, 13, ThemeJeu::VERT);
    for (const auto& t : d.faiblesses) ligne("− " + t, 13, ThemeJeu::ORANGE);
    std::vector<std::string> noms;
    for (const auto& u : d.unites) {
      auto it = Campagne::VEHICULES.find(u);
      noms.push_back(it != Campagne::VEHICULES.end() ? it->second.nom : u);
    }
    ligne("Unités : " + joindre(noms, ", "), 12, Couleur(0.7f, 0.78f, 0.86f));
    auto* ecart = c->creer<moteur::Controle>("Ecart");
    ecart->regler_drapeaux_v(moteur::TAILLE_DILATER_REMPLIR);
    ecart->regler_filtre_souris(moteur::FiltreSouris::ignore);
    auto b = _bouton("Choisir", [this, f] { choisir_faction(f); }, {0, 62});
    b->regler_nom("Choisir_" + f);
    b->regler_couleur_texte(fc.eclaircie(0.3f).vec());
    _boutons_faction[f] = c->ajouter(std::move(b));
    rangee->ajouter(std::move(carte));
  }
  _panneau_faction = R->ajouter(std::move(p));
  // Centrée : la colonne prend sa taille au contenu, le haut à 10 au moins.
  const glm::vec2 t = col->taille_min_combinee();
  col->regler_position({std::floor((W - t.x) / 2), std::max(10.0f, std::floor((R->taille().y - t.y) / 2))});
  col->regler_taille(t);
}

void BaseArriere::montrer_choix_faction() {
  if (!_panneau_faction || !_racine_hud) return;
  _panneau_faction->montrer();
  _racine_hud->deplacer_enfant(_panneau_faction.get(), static_cast<int>(_racine_hud->nombre_enfants()) - 1);
  if (_messages_boite) _racine_hud->deplacer_enfant(_messages_boite.get(), static_cast<int>(_racine_hud->nombre_enfants()) - 1);
}

void BaseArriere::choisir_faction(const std::string& cle) {
  if (!_campagne) return;
  _campagne->choisir_faction(cle);
  if (_panneau_faction) _panneau_faction->cacher();
  arbre()->changer_ecran("base_arriere");
}

}  // namespace jeu
