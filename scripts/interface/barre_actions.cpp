// Barre des boutons d'action du coin bas droit : ce que la sélection peut faire (ouvrages, artillerie,
// retranchement, tir explicite, munition rôdeuse, déguisement, désignation, observation, choc, orbite)
// et les boutons hébergés des robots, du drone à fibre et de l'appui hors carte. Ce que les boutons
// font, et les modes de visée que le prochain toucher sert : barre_actions_boutons.cpp.
#include <algorithm>
#include <cmath>
#include <map>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/appui/robots.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/interface.h"

namespace jeu {

namespace {

using moteur::Couleur;
using moteur::formater;

// Couleurs des textes : la famille du bouton.
constexpr Couleur JAUNE_GENIE{0.95f, 0.85f, 0.45f};
constexpr Couleur AMBRE_ARTILLERIE{1.0f, 0.82f, 0.45f};
constexpr Couleur BLEU_COMPAGNIE{0.75f, 0.92f, 1.0f};
constexpr Couleur SAUMON_TIR{1.0f, 0.6f, 0.5f};

// Bouton de la rangée : hauteur compacte, police 16 ; trois lignes tiennent sous la colonne des consignes.
constexpr glm::vec2 TAILLE_BOUTON{0.0f, 40.0f};
constexpr float SEPARATION = 4.0f;
// Bord droit, et bas de la boîte de faction au-dessus du bord du bas ; la rangée 8 au-dessus d'elle.
constexpr float MARGE_DROITE = 12.0f;
constexpr float BAS_BOITE_FACTION = 88.0f;
constexpr float ECART_BOITE = 8.0f;
// Sans l'interface pour le dire : la minicarte occupe le coin bas gauche jusqu'à 190, et une colonne
// de cartes de la sélection (112 et les marges du panneau) reste libre entre elle et la rangée.
constexpr float FIN_MINICARTE = 190.0f;
constexpr float COLONNE_CARTES = 112.0f + 2.0f * 12.0f + 12.0f;

const std::map<std::string, std::string> TEXTES_OUVRAGES = {
    {"epaulement", "Épaulement"}, {"fosse", "Fossé antichar"}, {"barbeles", "Barbelés"}, {"deminage", "Déminer"},
    {"pont", "Pont"},             {"rempart", "Rempart"},      {"poste", "Poste avancé"}};

int secondes(double s) { return static_cast<int>(std::ceil(s - 1e-9)); }

// La rangée : un flux qui passe à la ligne, rafraîchi avec l'interface (chaque image, aussi en pause).
class RangeeActions : public moteur::Flux {
 public:
  explicit RangeeActions(BarreActions* b) : Flux("BarreActions"), _barre(b) {}

 protected:
  void traiter(double) override {
    if (BarreActions* b = _barre.get()) b->_maj_boutons_selection();
  }

 private:
  moteur::Lien<BarreActions> _barre;
};

}  // namespace

BarreActions* barre_actions_de(const Principal* j) {
  return j && j->interface() ? j->interface()->barre_actions.get() : nullptr;
}

const std::vector<std::string> BarreActions::OUVRAGES = {"epaulement", "fosse",   "barbeles", "deminage",
                                                      "pont",       "rempart", "poste"};

// --- Construction ---

void BarreActions::construire_barre(AtelierBarre hud) {
  if (rangee || !hud.racine || !hud.bouton) return;
  _atelier = std::move(hud);
  auto r = std::make_unique<RangeeActions>(this);
  r->regler_constante_perso("separation_h", static_cast<int>(SEPARATION));
  r->regler_constante_perso("separation_v", static_cast<int>(SEPARATION));
  r->regler_alignement(moteur::Alignement::fin);
  // Touchers et clics sur les boutons de la rangée restent à l'interface ; la place vide autour des
  // lignes courtes (la rangée passe à la ligne, alignée à droite) n'est pas un panneau : un ordre donné
  // là va à la carte.
  r->regler_filtre_souris(moteur::FiltreSouris::ignore);
  r->regler_ancres(1.0f, 1.0f, 1.0f, 1.0f);
  r->regler_croissance(moteur::Croissance::debut, moteur::Croissance::debut);
  // Les textes que chaque bouton peut prendre : sa largeur est celle du plus long, pour que la rangée
  // ne bouge pas quand un texte change (recharge, mode en attente).
  std::vector<std::pair<moteur::Bouton*, std::vector<std::string>>> variantes;
  auto bouton = [this, &r](const std::string& nom, const Couleur& c, const std::string& bulle,
                           std::function<void()> action) {
    std::unique_ptr<moteur::Bouton> b = _atelier.bouton(nom, std::move(action), TAILLE_BOUTON);
    b->regler_nom(nom);
    b->regler_taille_police(16);
    b->regler_couleur_texte(c.vec());
    if (!bulle.empty()) b->regler_info_bulle(bulle);
    b->cacher();
    return moteur::Lien<moteur::Bouton>(r->ajouter(std::move(b)));
  };
  for (const std::string& cle : OUVRAGES)
    btns_genie[cle] = bouton("Genie_" + cle, JAUNE_GENIE, "", [this, cle] {
      if (jeu && jeu->genie()) jeu->genie()->demander(cle);
    });
  btn_artillerie = bouton("TirArtillerie", AMBRE_ARTILLERIE,
                          "Puis touchez une zone repérée par une de vos unités, entre la portée minimale et maximale "
                          "(cercles au sol)",
                          [this] {
                            if (jeu && jeu->artillerie()) jeu->artillerie()->demander();
                          });
  btn_contre_batterie = bouton("ContreBatterie", AMBRE_ARTILLERIE,
                               "Oui : la pièce riposte seule, tout de suite, sur tout départ de coups ennemi localisé "
                               "(radar ami ou écoute) ou révélé, si elle est à portée",
                               [this] { basculer_contre_batterie(); });
  btn_deplacer = bouton("DeplacerApresSalve", AMBRE_ARTILLERIE,
                        "Oui : après chaque salve, la pièce change seule de position (150 à 300 m, vers un couvert) "
                        "pour échapper à la riposte",
                        [this] { basculer_deplacer(); });
  btn_retrancher = bouton("Retrancher", moteur::Couleur{1.0f, 1.0f, 1.0f},
                          "L'infanterie creuse sur place : trous 30 s (−25 %), tranchée 90 s (−50 %), renforcée 3 min "
                          "(−65 %)",
                          [this] {
                            if (jeu) jeu->ordre_retrancher();
                          });
  btn_tir = bouton("TirExplicite", SAUMON_TIR,
                   "Tirer sur un civil (ou sur ce qui en a l'air) : pénalité si c'en était vraiment un",
                   [this] { demander_tir(); });
  btn_rodeuse = bouton("Rodeuse", moteur::Couleur{1.0f, 1.0f, 1.0f}, "", [this] { demander_rodeuse(); });
  btn_courir = bouton("Courir", moteur::Couleur{1.0f, 1.0f, 1.0f}, "", [this] { courir_selection(); });
  btn_deguiser = bouton("Deguiser", moteur::Couleur{1.0f, 1.0f, 1.0f}, "", [this] { deguiser_selection(); });
  btn_designer = bouton("Designer", BLEU_COMPAGNIE,
                        "Éclaireurs : touchez une zone qu'ils voient ; mortiers et artillerie y tirent sans autre "
                        "repérage, deux fois plus serré",
                        [this] { demander_designation(); });
  btn_observer = bouton("Observer", BLEU_COMPAGNIE,
                        "Reconnaissance : s'arrête et sort ses optiques, capteurs +50 % tant qu'elle reste à l'arrêt",
                        [this] { observer_selection(); });
  btn_choc = bouton("Choc", BLEU_COMPAGNIE, "Peloton blindé : +25 % de vitesse et +20 % de dégâts pendant 12 s (recharge 60 s)",
                    [this] { choc_selection(); });
  btn_orbiter = bouton("Orbiter", BLEU_COMPAGNIE, "Drone : touchez le point où il doit tourner (orbite serrée)",
                       [this] { demander_orbite(); });
  // Puis les boutons hébergés, dans l'ordre des composants.
  for (HoteBarre* h : _hotes()) h->boutons(_atelier, *r);
  rangee = _atelier.racine->ajouter(std::move(r));
  const std::string f = moteur::appareil_mobile() ? "" : " (F)";
  const std::string o = moteur::appareil_mobile() ? "" : " (O)";
  variantes = {
      {btn_artillerie.get(), {"Touchez la zone…", "Tir d'artillerie", "Tir de mortier", "Recharge 99 s"}},
      {btn_contre_batterie.get(), {"Contre-batterie : oui", "Contre-batterie : non"}},
      {btn_deplacer.get(), {"Bouger après la salve : oui", "Bouger après la salve : non"}},
      {btn_retrancher.get(), {"Se retrancher" + f, "Retranchés ✓", "Retranché ✓"}},
      {btn_tir.get(), {"Touchez la cible…", "Tir explicite"}},
      {btn_rodeuse.get(), {"Touchez la zone…", "Rôdeuse (99)"}},
      {btn_courir.get(), {"Courir"}},
      {btn_deguiser.get(), {"Ôter le déguisement", "Se déguiser"}},
      {btn_designer.get(), {"Touchez la zone…", "Désigner", "Désigner : 99 s"}},
      {btn_observer.get(), {"Observe ✓", "Observer"}},
      {btn_choc.get(), {"Choc ✓", "Choc", "Choc : 99 s"}},
      {btn_orbiter.get(), {"Touchez le point…", "Orbiter ici" + o}},
  };
  for (const std::string& cle : OUVRAGES) variantes.push_back({btns_genie[cle].get(), {"Touchez…", TEXTES_OUVRAGES.at(cle)}});
  for (auto& [b, textes] : variantes) {
    if (!b) continue;
    float l = 0.0f;
    for (const std::string& t : textes) {
      b->regler_texte(t);
      l = std::max(l, b->taille_min_combinee().x);
    }
    b->regler_taille_min({l, TAILLE_BOUTON.y});
    b->regler_texte(textes.front());
  }
  _maj_boutons_selection();
}

std::vector<HoteBarre*> BarreActions::_hotes() const {
  std::vector<HoteBarre*> l;
  if (!jeu) return l;
  // Robots et radios, drone à fibre, appui hors carte : chacun héberge ses boutons quand il sait le faire.
  auto ajouter = [&l](auto* composant) {
    if (auto* h = dynamic_cast<HoteBarre*>(composant)) l.push_back(h);
  };
  ajouter(jeu->robots().get());
  ajouter(jeu->aiguille().get());
  ajouter(jeu->appui().get());
  return l;
}

// --- Sélection et rafraîchissement ---

std::vector<Unite*> BarreActions::selection_vivante() const {
  std::vector<Unite*> l;
  if (!jeu) return l;
  for (Unite* u : unites_de(jeu->selection()))
    if (u->vivant) l.push_back(u);
  return l;
}

bool BarreActions::place_gardee(const moteur::Bouton* b) const {
  return std::any_of(_places.begin(), _places.end(), [b](const PlaceGardee& p) { return p.bouton.get() == b; });
}

void BarreActions::_liberer_place(const moteur::Bouton* b) {
  std::erase_if(_places, [b](PlaceGardee& p) {
    if (p.bouton.get() != b) return false;
    if (moteur::Controle* c = p.cale.get()) c->liberer();
    return true;
  });
}

void BarreActions::_ecrire(moteur::Bouton* b, bool visible, const std::string& texte) {
  if (!b) return;
  if (visible) {
    if (place_gardee(b)) _liberer_place(b);
    if (!b->visible()) b->regler_visible(true);
    // Le texte ne s'écrit que s'il change : la rangée n'est pas redisposée à chaque image.
    if (b->texte() != texte) b->regler_texte(texte);
    return;
  }
  if (place_gardee(b) || !b->visible()) return;
  if (_garder_places && b->parent() && b->parent() == rangee.get()) {
    // Une place vide : une cale à la taille du bouton, juste avant lui ; rien ne s'y voit, rien ne s'y prend.
    auto cale = std::make_unique<moteur::Controle>("PlaceVide");
    cale->regler_taille_min(b->taille());
    cale->regler_modulation({1.0f, 1.0f, 1.0f, 0.0f});
    cale->regler_filtre_souris(moteur::FiltreSouris::ignore);
    moteur::Controle* c = rangee->ajouter(std::move(cale), b->indice());
    _places.push_back({b, c});
  }
  b->regler_visible(false);
}

void BarreActions::_maj_boutons_selection() {
  if (!rangee || !jeu) return;
  const Principal& j = *jeu;
  const Capacites* cap = j.capacites().get();
  if (!cap) return;
  const std::vector<Unite*> sel = selection_vivante();
  const bool mobile = moteur::appareil_mobile();
  // Les places gardées valent pour une sélection : elle change, elles se libèrent.
  {
    std::vector<int> ids;
    for (const Unite* u : sel) ids.push_back(u->id());
    const bool meme = ids == _sel_places;
    if (!meme || sel.empty()) {
      for (const PlaceGardee& p : _places)
        if (moteur::Controle* c = p.cale.get()) c->liberer();
      _places.clear();
      _sel_places = std::move(ids);
    }
    // À la première image d'une sélection, les boutons qui ne la servent pas s'en vont pour de bon.
    _garder_places = meme && !sel.empty();
  }

  // Ouvrages : ceux que la sélection sait faire.
  const Genie* g = j.genie().get();
  const std::vector<std::string> ouvrages = g ? Genie::ouvrages_selection(sel) : std::vector<std::string>{};
  for (const std::string& cle : OUVRAGES) {
    const bool montre = std::find(ouvrages.begin(), ouvrages.end(), cle) != ouvrages.end();
    _ecrire(btns_genie[cle].get(), montre, g && g->ouvrage_vise() == cle ? "Touchez…" : TEXTES_OUVRAGES.at(cle));
  }

  // Artillerie et ses deux postures.
  const Artillerie* a = j.artillerie().get();
  std::vector<Unite*> pieces;
  for (Unite* u : sel)
    if (Artillerie::est_piece(u)) pieces.push_back(u);
  {
    std::string t;
    if (a && _attend(Attente::artillerie)) {
      t = "Touchez la zone…";
    } else if (!pieces.empty()) {
      double moindre = 1e18;
      bool mortiers = true;
      for (const Unite* u : pieces) {
        if (const RoleArtillerie* r = u->artillerie()) moindre = std::min(moindre, r->arti_recharge);
        mortiers = mortiers && u->type == "grele";
      }
      if (moindre <= 0.0 || moindre >= 1e18)
        t = mortiers ? "Tir de mortier" : "Tir d'artillerie";
      else
        t = formater("Recharge %d s", secondes(moindre));
    }
    _ecrire(btn_artillerie.get(), a && (_attend(Attente::artillerie) || !pieces.empty()), t);
  }
  {
    const ContreBatterie* cb = j.contre_batterie().get();
    const bool montre = a && cb && !pieces.empty();
    auto tous = [&pieces](auto drapeau) {
      return std::all_of(pieces.begin(), pieces.end(), [&](const Unite* u) {
        const RoleArtillerie* r = u->artillerie();
        return r && drapeau(*r);
      });
    };
    _ecrire(btn_contre_batterie.get(), montre,
           tous([](const RoleArtillerie& r) { return r.contre_batterie; }) ? "Contre-batterie : oui"
                                                                           : "Contre-batterie : non");
    _ecrire(btn_deplacer.get(), montre,
           tous([](const RoleArtillerie& r) { return r.tirer_deplacer; }) ? "Bouger après la salve : oui"
                                                                          : "Bouger après la salve : non");
  }

  // Retranchement : l'infanterie qui peut creuser (le génie a ses ouvrages).
  {
    std::vector<const Unite*> fantassins;
    for (const Unite* u : sel)
      if (Fortifications::peut(u) && !u->donnees->genie) fantassins.push_back(u);
    const bool tous = !fantassins.empty() && std::all_of(fantassins.begin(), fantassins.end(),
                                                         [](const Unite* u) { return u->fortif() != nullptr; });
    std::string t = tous ? (fantassins.size() > 1 ? "Retranchés ✓" : "Retranché ✓")
                         : std::string("Se retrancher") + (mobile ? "" : " (F)");
    _ecrire(btn_retrancher.get(), !fantassins.empty(), t);
  }

  // Tir explicite.
  const bool armes = std::any_of(sel.begin(), sel.end(), [](const Unite* u) { return u->donnees->portee > 0.0; });
  const bool vise_tir = _attend(Attente::tir);
  _ecrire(btn_tir.get(), armes || vise_tir, vise_tir ? "Touchez la cible…" : "Tir explicite");

  // Munition rôdeuse.
  {
    int portees = 0;
    for (const Unite* u : sel) portees += std::max(0, u->rodeuses);
    const bool vise = _attend(Attente::rodeuse);
    const bool montre = Factions::a_capacite("rodeuses", cap->faction_joueur()) && (portees > 0 || vise);
    _ecrire(btn_rodeuse.get(), montre, vise ? "Touchez la zone…" : formater("Rôdeuse (%d)", portees));
  }

  // Forces spéciales : courir, se déguiser ou ôter le déguisement.
  {
    int speciales = 0, deguisees = 0;
    for (const Unite* u : sel)
      if (u->donnees->speciales) {
        ++speciales;
        deguisees += u->deguise();
      }
    _ecrire(btn_courir.get(), deguisees > 0, "Courir");
    const bool toutes = speciales > 0 && deguisees == speciales;
    _ecrire(btn_deguiser.get(), speciales > 0,
           toutes ? "Ôter le déguisement" : "Se déguiser");
  }

  // Actions de la compagnie.
  {
    const bool eclaireurs = std::any_of(sel.begin(), sel.end(), [](const Unite* u) { return u->type == "eclaireurs"; });
    const bool vise = _attend(Attente::designation);
    std::string t = vise                          ? "Touchez la zone…"
                    : cap->designation_recharge <= 0.0 ? "Désigner"
                                                       : formater("Désigner : %d s", secondes(cap->designation_recharge));
    _ecrire(btn_designer.get(), eclaireurs || vise, t);
  }
  {
    int reco = 0, observent = 0;
    for (const Unite* u : sel)
      if (!u->donnees->speciales && Compagnie::specialite_type(u->type) == "reco") {
        ++reco;
        observent += u->observe_actif();
      }
    _ecrire(btn_observer.get(), reco > 0, reco > 0 && observent == reco ? "Observe ✓" : "Observer");
  }
  {
    int blindes = 0;
    bool en_choc = false;
    for (const Unite* u : sel)
      if (!u->donnees->speciales && Compagnie::specialite_type(u->type) == "blinde") {
        ++blindes;
        en_choc = en_choc || u->choc_jusqu > j.temps();
      }
    std::string t = en_choc ? "Choc ✓" : cap->choc_recharge <= 0.0 ? "Choc" : formater("Choc : %d s", secondes(cap->choc_recharge));
    _ecrire(btn_choc.get(), blindes > 0, t);
  }
  {
    const bool aeronefs = std::any_of(sel.begin(), sel.end(), [](const Unite* u) { return u->aerien; });
    const bool vise = _attend(Attente::orbite);
    _ecrire(btn_orbiter.get(), aeronefs || vise,
           vise ? "Touchez le point…" : std::string("Orbiter ici") + (mobile ? "" : " (O)"));
  }

  // Les boutons hébergés décident seuls.
  for (HoteBarre* h : _hotes()) h->maj_boutons(sel);
  _placer_barre();
}

void BarreActions::_placer_barre() {
  moteur::Flux* r = rangee.get();
  if (!r || !jeu) return;
  // Largeur d'une seule ligne, bornée par la place entre la minicarte (et une colonne de cartes) et
  // le bord droit : au-delà, la rangée passe à la ligne et grandit vers le haut.
  float ligne = 0.0f;
  int n = 0;
  for (moteur::Controle* c : r->enfants_controles())
    if (c->visible()) {
      ligne += c->taille_min_combinee().x;
      ++n;
    }
  if (n > 1) ligne += SEPARATION * static_cast<float>(n - 1);
  const float marge = _atelier.marge_droite ? std::max(MARGE_DROITE, _atelier.marge_droite()) : MARGE_DROITE;
  const float largeur = std::min(ligne, largeur_libre(marge));
  r->regler_visible(n > 0);
  if (r->taille_min().x != largeur) r->regler_taille_min({largeur, 0.0f});
  // Rien ne se redispose quand rien n'a changé (la rangée est replacée à chaque image).
  const float bas = _bas_barre();
  if (r->decalage(moteur::BAS) != -bas || r->decalage(moteur::DROITE) != -marge)
    r->regler_decalages(-marge, -bas, -marge, -bas);
}

float BarreActions::largeur_libre(float marge_droite) const {
  const float e = static_cast<float>(jeu && jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  const glm::vec2 zone = moteur::Controle::taille_vue_courante() / e;
  const float gauche = _atelier.bord_gauche ? _atelier.bord_gauche() : FIN_MINICARTE + COLONNE_CARTES;
  return std::max(120.0f, zone.x - gauche - marge_droite);
}

float BarreActions::hauteur_rangee(float largeur) const {
  const moteur::Flux* r = rangee.get();
  if (!r) return 0.0f;
  // Les boutons montrés, passés à la ligne comme le flux les pose.
  int lignes = 0;
  float x = 0.0f, haut = 0.0f, total = 0.0f;
  for (const moteur::Controle* c : r->enfants_controles()) {
    if (!c->visible()) continue;
    const glm::vec2 t = c->taille_min_combinee();
    if (lignes == 0 || (x > 0.0f && x + SEPARATION + t.x > largeur + 0.5f)) {
      if (lignes > 0) total += haut + SEPARATION;
      ++lignes;
      x = t.x;
      haut = t.y;
    } else {
      x += SEPARATION + t.x;
      haut = std::max(haut, t.y);
    }
  }
  return lignes > 0 ? total + haut : 0.0f;
}

float BarreActions::_bas_barre() const {
  // Au-dessus de la boîte de faction quand elle est là ; sans elle, où serait son bas.
  const float boite_h = hauteur_boite();
  return BAS_BOITE_FACTION + boite_h + ECART_BOITE;
}

}  // namespace jeu
