// Boîte à outils des scénarios de la base arrière : attendre une condition, partir en expédition et en
// revenir, régler et comparer les stocks et les totaux de l'économie, avancer la base d'un temps exact,
// et sonder l'écran (place laissée à la carte, étiquettes qui se chevauchent, ce que l'écran montre).
#include <algorithm>

#include "moteur/base/arguments.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/affichage.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/style_boite.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
// The pointer leads into the Flux passed in and lives no longer than it does. "mange" is not in
// this list because it is a single number, which _dflux handles itself; an unknown name gives
// nullptr.
const Stock* groupe_flux(const Flux& f, const std::string& g) {
  if (g == "extrait") return &f.extrait;
  if (g == "produit") return &f.produit;
  if (g == "consomme") return &f.consomme;
  if (g == "recu") return &f.recu;
  if (g == "perdu") return &f.perdu;
  if (g == "recolte") return &f.recolte;
  return nullptr;
}
// Le premier caractère UTF-8 (le signe moins typographique tient sur trois octets).
std::string premier_caractere(const std::string& t) {
  // Without the unsigned cast, bytes from 0x80 up could be negative and pass for ASCII. The minus
  // "−" starts with 0xE2, neither below 0xE0 nor above 0xEF, hence three bytes. An empty text
  // gives back an empty string.
  const unsigned char c = static_cast<unsigned char>(t[0]);
  const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return t.substr(0, n);
}
}  // namespace

glm::vec3 v3(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A missing key counts as zero, so a resource that has not moved yet can be subtracted like the
// others.
double val(const std::map<std::string, double>& s, const std::string& k) {
  const auto it = s.find(k);
  return it == s.end() ? 0.0 : it->second;
}

// A null parent, a node that is not a Controle and a hidden control all end in the same nullptr,
// so callers need a single test.
moteur::Controle* controle_visible(const moteur::Noeud* dans, const std::string& nom) {
  auto* c = dans ? dynamic_cast<moteur::Controle*>(dans->trouver_descendant(nom)) : nullptr;
  return c && c->visible_dans_arbre() ? c : nullptr;
}

// Depth-first search on the exact text. The node n itself is not tested, and a button hidden on
// screen can be returned, since visibility is not looked at.
moteur::Bouton* bouton_texte(moteur::Noeud& n, const std::string& texte) {
  for (std::size_t i = 0; i < n.nombre_enfants(); ++i) {
    moteur::Noeud* e = n.enfant(i);
    if (auto* b = dynamic_cast<moteur::Bouton*>(e); b && b->texte() == texte) return b;
    if (moteur::Bouton* b = bouton_texte(*e, texte)) return b;
  }
  return nullptr;
}

// Appends to v without clearing it, parent before children; hidden labels are collected too.
void textes_sous(const moteur::Noeud* n, std::vector<std::string>& v) {
  if (!n) return;
  if (auto* e = dynamic_cast<const moteur::Etiquette*>(n)) v.push_back(e->texte());
  for (std::size_t i = 0; i < n->nombre_enfants(); ++i) textes_sous(n->enfant(i), v);
}

// Entries may be null when a panel does not exist: whoever walks the list tests each pointer, as
// _surface_libre does.
std::vector<const moteur::Controle*> panneaux_fixes(const BaseArriere& B, bool avec_panneau_bat) {
  std::vector<const moteur::Controle*> v = {B.haut().get(), B.btn_conseiller().get()};
  if (avec_panneau_bat) v.push_back(B.panneau_bat().get());
  v.push_back(B.panneau_files().get());
  v.push_back(B.barre_bas().get());
  return v;
}

// Gives nullptr both when base is empty and when another kind of screen is held, so the result is
// tested at each use.
BaseArriere* RobotEssai::ecran_base() const { return dynamic_cast<BaseArriere*>(base.get()); }

std::string RobotEssai::etiquette_rendu() {
  // La taille lue, jamais le texte brut de l'option : elle entre dans des noms de fichier.
  if (auto v = moteur::Arguments::valeur("--rendu"))
    if (auto t = moteur::taille_rendu_option(*v, moteur::TAILLE_RENDU_MAX, false))
      return moteur::formater("%dx%d", t->x, t->y);
  // Reached when the option is absent or its size cannot be read.
  const glm::ivec2 t = moteur::Camera3D::taille_vue();
  return moteur::formater("%dx%d", t.x, t.y);
}

// --- Attentes et changements d'écran ---

moteur::Tache<bool> RobotEssai::_attendre_base_cond(moteur::Condition cond, double max_reel) {
  // t adds up the waits requested, not the time measured. The 1e-9 absorbs rounding: ten additions
  // of 0.1 give slightly less than 1.0, and a limit of 1.0 would otherwise cost an eleventh wait.
  for (double t = 0.0; t < max_reel - 1e-9; t += 0.1) {
    if (cond()) co_return true;
    co_await _reel(0.1);
  }
  // One last test, for a condition that became true during the final wait; with a limit of zero it
  // is the only test.
  co_return cond();
}

moteur::Tache<bool> RobotEssai::_envoyer_expedition_essai() {
  // Read before the click, because afterwards the current screen may already be the new one.
  const std::uint64_t id = arbre()->id_ecran_courant();
  if (BaseArriere* B = ecran_base(); B && B->btn_envoyer()) co_await _clic_bouton(*B->btn_envoyer());
  if (!co_await _attendre_combat(id)) co_return false;
  base = nullptr;  // l'écran de la base est parti
  if (jeu) {
    _couper_adversaire(false);
  }
  co_await _jeu(0.5);
  co_return true;
}

moteur::Tache<bool> RobotEssai::_retour_base_essai() {
  const std::uint64_t id = arbre()->id_ecran_courant();
  // Without a battle or its end button nothing is clicked, and _attendre_base alone decides the
  // result.
  if (jeu && jeu->interface() && jeu->interface()->btn_fin_base) co_await _clic_bouton(*jeu->interface()->btn_fin_base);
  if (!co_await _attendre_base(id)) co_return false;
  if (BaseArriere* B = ecran_base(); B && B->panneau_bilan() && B->panneau_bilan()->visible()) co_await _reel(0.4);
  co_return true;
}

moteur::Tache<> RobotEssai::_vue_base(glm::vec3 centre, double distance) {
  if (BaseArriere* B = ecran_base()) {
    B->regarder(centre, distance);
  }
  // Two frames pass so that the screen can follow the new view before the caller reads it.
  co_await _image();
  co_await _image();
}

// --- Économie ---

void RobotEssai::_stocks(const std::map<std::string, double>& s) {
  if (!C) return;
  // Every known resource is rewritten: one missing from s falls to 0 instead of keeping its old
  // stock, and a key of s outside RESSOURCES is ignored.
  for (const std::string& r : Campagne::RESSOURCES) {
    auto it = s.find(r);
    C->ressources[r] = it == s.end() ? 0.0 : it->second;
  }
}

// Only ever raises the number; a base that already has n men or more is left alone.
void RobotEssai::_hommes_au_moins(double n) {
  if (!C || C->hommes >= n) return;
  // Une bataille ouverte qui lit cette base (une visite pendant l'expédition) : par la mise en scène, pour
  // que son rejeu pousse les mêmes renforts.
  if (jeu && jeu->campagne().get() == C.get()) {
    Ordre o = Ordre::de_scene(Scene::base_hommes);
    o.rayon = n;
    mettre_en_scene(std::move(o));
    return;
  }
  // The whole state is copied, changed in one field and put back, so the rest of the base keeps
  // its values.
  EtatBase e = C->etat_base();
  e.hommes = n;
  C->remettre_base(e);
}

// Change since the snapshot f0: 12 consumed now against 5 then gives 7. An unknown group gives
// 0.0, just like a total that has not moved.
double RobotEssai::_dflux(const Flux& f0, const std::string& g, const std::string& k) const {
  if (!C) return 0.0;
  if (g == "mange") return C->flux.mange - f0.mange;
  const Stock* a = groupe_flux(C->flux, g);
  const Stock* b = groupe_flux(f0, g);
  if (!a || !b) return 0.0;
  return val(*a, k) - val(*b, k);
}

double RobotEssai::_dusine(const Flux& f0, const std::string& b, const std::string& sens, const std::string& k) const {
  if (!C) return 0.0;
  // A factory absent from one of the two records counts as zero there, so one that started after
  // f0 shows its full total. Any sens other than "in" reads the output.
  auto lire = [&](const Flux& f) {
    auto it = f.usines.find(b);
    if (it == f.usines.end()) return 0.0;
    return val(sens == "in" ? it->second.entree : it->second.sortie, k);
  };
  return lire(C->flux) - lire(f0);
}

void RobotEssai::_avancer_base(double duree, double pas) {
  if (!C) return;
  double t = 0.0;
  // The last step is shortened to land on the exact duration: 1.0 in steps of 0.3 gives 0.3, 0.3,
  // 0.3, 0.1. pas must be above zero, or t would never reach the end.
  while (duree - t > 1e-6) {
    const double d = std::min(pas, duree - t);
    C->avancer(d);
    t += d;
  }
  C->stabiliser_affichage();
}

// --- Sondes de l'écran ---

double RobotEssai::_surface_libre(const BaseArriere& B) {
  std::vector<moteur::Rect2D> r;
  for (const moteur::Controle* c : panneaux_fixes(B, true))
    if (c && c->visible()) r.push_back(c->rect());
  // With no HUD nothing covers the map, so all of it counts as free.
  if (!B.racine_hud()) return 1.0;
  const glm::vec2 t = B.racine_hud()->taille();
  int libres = 0, total = 0;
  // Samples the centre of each 4-pixel square. On a 400 x 200 HUD that makes 5000 points; a bar of
  // 400 x 40 takes 1000 of them, leaving 0.8. Overlapping panels are not counted twice.
  for (float y = 2.0f; y < t.y; y += 4.0f)
    for (float x = 2.0f; x < t.x; x += 4.0f) {
      ++total;
      const bool pris = std::any_of(r.begin(), r.end(), [&](const moteur::Rect2D& q) {
        return x >= q.position.x && y >= q.position.y && x < q.fin().x && y < q.fin().y;
      });
      libres += !pris;
    }
  return static_cast<double>(libres) / std::max(1, total);
}

int RobotEssai::_chevauchements(const BaseArriere& B) {
  int n = 0;
  const auto& v = B.rects_etiquettes();
  // Counts pairs, not labels: three labels that all overlap one another give 3.
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = i + 1; j < v.size(); ++j) n += BaseArriere::chevauche(v[i].second, v[j].second);
  return n;
}

std::map<std::string, std::string> RobotEssai::_vu_ecran(const BaseArriere& B) {
  // The prefixes "etat:", "signe:", "texte:" and "cadre:" are a contract:
  // SuiviClignotement::observer and _tableau_calme sort the keys by them.
  std::map<std::string, std::string> d;
  if (const Campagne* C = B.campagne().get()) {
    std::vector<std::string> ids = Campagne::ORDRE_USINES;
    for (const auto& g : C->gisements_actifs()) ids.push_back(g.first);
    for (const std::string& id : ids) d["etat:" + id] = Campagne::cle_etat(C->etat_vu(id).msg);
  }
  for (const EntreePastille& e : B.lbl_res()) {
    const std::string texte = e.rythme ? e.rythme->texte() : "";
    // "+12/min" is kept as "+", so the sign can be followed apart from digits that move; an empty
    // rate becomes "0".
    d["signe:" + e.cle] = texte.empty() ? "0" : premier_caractere(texte);
    d["texte:" + e.cle] = texte;
    std::string cadre = "-";
    if (e.pastille)
      if (auto s = e.pastille->style_theme("panneau"); s && s->largeur_bord[moteur::HAUT] > 0.0f)
        cadre = moteur::Couleur(s->couleur_bord.r, s->couleur_bord.g, s->couleur_bord.b, s->couleur_bord.a).en_hex(true);
    d["cadre:" + e.cle] = cadre;
  }
  d["conseiller"] = B.btn_conseiller() ? B.btn_conseiller()->texte() : "";
  return d;
}

// The starting node is counted as well as its descendants.
int RobotEssai::_compter_noeuds(const moteur::Noeud& n, const std::function<bool(const moteur::Noeud&)>& predicat) {
  int k = predicat(n) ? 1 : 0;
  for (std::size_t i = 0; i < n.nombre_enfants(); ++i) k += _compter_noeuds(*n.enfant(i), predicat);
  return k;
}

}  // namespace jeu
