#include "scripts/appui/robots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "moteur/donnees/texte.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/temps.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/marques_sol.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

constexpr moteur::Couleur BLEU_ROBOT{0.75f, 0.92f, 1.0f};

// Toutes les distances se comptent sur le plan du sol (x, z).
double au_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

bool vivante(const Unite* u) { return u && u->vivant; }

double plein(const Unite& u) { return u.type == "dogue" ? Robots::DOGUE_AUTONOMIE : Robots::VEILLEUR_BATTERIE; }

}  // namespace

Robots::Robots() : ComposantBataille("Robots") {}

bool Robots::est_robot(const Unite* u) { return u && u->donnees->robot; }

void Robots::_route(Unite& u, const glm::vec3& vers) {
  if (!u.terrain) return;
  u.donner_route(u.terrain->chemin(u.position(), vers, u.genre_nav));
}

std::optional<glm::vec3> Robots::_base(int camp) const {
  const Logistique* l = jeu ? jeu->logistique().get() : nullptr;
  if (!l || !l->active(camp)) return std::nullopt;
  return l->camp(camp).base_pos;
}

// ---------------------------------------------------------------- préparation

void Robots::preparer() {
  if (!jeu || _prepare) return;
  _prepare = true;
  for (Unite* u : jeu->liste_unites()) preparer_unite(*u);
}

void Robots::preparer_unite(Unite& u) {
  RoleRobot* r = u.robot();
  if (!r) return;
  if (u.type == "veilleur") {
    r->batterie = VEILLEUR_BATTERIE;
    accompagner(u);
  } else if (u.type == "dogue") {
    r->batterie = DOGUE_AUTONOMIE;
  } else if (u.type == "semeur") {
    u.mines = SEMEUR_MINES;
  }
  // Le câble d'un robot filoguidé part d'où il se trouve au départ.
  r->fibre_origine = u.position();
}

// ---------------------------------------------------------------- Veilleur

bool Robots::accompagner(Unite& v) {
  if (!jeu || !jeu->sections()) return false;
  RoleRobot* r = v.robot();
  if (!r) return false;
  std::vector<moteur::PartTenue<Section>>& liste = jeu->sections()->liste;
  std::shared_ptr<Section> choisie;
  double meilleure = std::numeric_limits<double>::infinity();
  for (moteur::PartTenue<Section>& s : liste) {
    if (!s || s->camp != v.camp || s->genre != "section") continue;
    const Unite* w = s->veilleur.get();
    if (vivante(w) && w != &v) continue;
    const Unite* chef = s->chef.get();
    if (!vivante(chef)) continue;
    // À égalité, la première de la liste garde la place.
    const double d = au_sol(v.position(), chef->position());
    if (d < meilleure) {
      meilleure = d;
      choisie = s;
    }
  }
  if (!choisie) return false;
  for (moteur::PartTenue<Section>& s : liste)
    if (s && s->veilleur.get() == &v) s->veilleur = nullptr;
  choisie->veilleur = &v;
  r->section_suivie = choisie;
  if (v.camp == jeu->joueur())
    _annoncer(Annonce::veilleur_accompagne, choisie->nom);
  return true;
}

const Unite* Robots::veilleur_actif(const Section* s) const {
  if (!s) return nullptr;
  const Unite* v = s->veilleur.get();
  if (!vivante(v)) return nullptr;
  const RoleRobot* r = v->robot();
  if (!r || r->batterie <= 0.0 || v->brouille || !r->liaison_ok) return nullptr;
  const Unite* chef = s->chef.get();
  if (!vivante(chef)) return nullptr;
  const double portee = VEILLEUR_RAYON * (jeu ? jeu->config().carte.court() : 1.0);
  if (au_sol(v->position(), chef->position()) > portee) return nullptr;
  return v;
}

double Robots::mult_avance(const Unite& u) const {
  return u.est_infanterie() && veilleur_actif(u.section.get()) ? VEILLEUR_AVANCE : 1.0;
}

double Robots::mult_creuse(const Unite& u) const { return veilleur_actif(u.section.get()) ? VEILLEUR_CREUSE : 1.0; }

double Robots::mult_pertes(const Unite& u) const {
  const Section* s = u.section.get();
  if (!s || !u.est_infanterie() || s->mission != "attaquer") return 1.0;
  return veilleur_actif(s) ? VEILLEUR_PERTES : 1.0;
}

void Robots::_pas_veilleur(Unite& v, double dt) {
  RoleRobot* r = v.robot();
  if (!r) return;
  // La batterie s'use à l'arrêt comme en marche, trois fois plus dans l'eau.
  const glm::vec3 p = v.position();
  const Terrain* t = v.terrain.get();
  const bool eau = t && (t->dans_eau_gue(p.x, p.z) || t->est_eau(p.x, p.z));
  r->batterie = std::max(0.0, r->batterie - dt * (eau ? VEILLEUR_EAU : 1.0));
  const std::shared_ptr<Section> s = r->section_suivie;
  const bool connue = s && jeu && jeu->sections() &&
                      std::find(jeu->sections()->liste.begin(), jeu->sections()->liste.end(), s) != jeu->sections()->liste.end();
  if (!connue) {
    r->section_suivie = nullptr;
    return;
  }
  // Sans chef vivant, il attend qu'il y en ait un.
  const Unite* chef = s->chef.get();
  if (!vivante(chef)) return;
  v._repath -= dt;
  if (au_sol(p, chef->position()) > VEILLEUR_SUIT && v._repath <= 0.0 && r->liaison_ok && !v.brouille) {
    v._repath = VEILLEUR_REPATH;
    _route(v, chef->position() - chef->avant() * static_cast<float>(VEILLEUR_DERRIERE));
  }
}

// ---------------------------------------------------------------- Dogue

bool Robots::dogue_peut_seul(const Unite& d, const Unite& cible) const {
  const RoleRobot* r = d.robot();
  if (!r || !r->tenir_robot) return false;
  const double zone = DOGUE_RIPOSTE * (jeu ? jeu->config().carte.court() : 1.0);
  return au_sol(cible.position(), d.poste) <= zone;
}

void Robots::basculer_tenir(const std::vector<Unite*>& liste) {
  std::vector<Unite*> dogues;
  for (Unite* u : liste)
    if (vivante(u) && u->type == "dogue" && u->robot()) dogues.push_back(u);
  if (dogues.empty()) return;
  const bool tenir = !dogues.front()->robot()->tenir_robot;
  for (Unite* d : dogues) {
    d->robot()->tenir_robot = tenir;
    d->poste = d->position();
    d->_ordre = tenir ? "tenir" : "aucun";
  }
  // Le texte dit 250 m sur la grande carte aussi.
  _annoncer(Annonce::dogue_posture, tenir);
}

// ---------------------------------------------------------------- destruction

void Robots::robot_detruit(Unite& u) {
  if (RoleEvacuation* e = u.evacuation(); e && e->evac_blesses > 0) {
    const int n = e->evac_blesses;
    if (jeu && u.camp == jeu->joueur()) {
      blesses_perdus += n;
      _annoncer(Annonce::saint_bernard_detruit, n);
    }
    e->evac_blesses = 0;
  }
  if (jeu && jeu->sections())
    for (moteur::PartTenue<Section>& s : jeu->sections()->liste)
      if (s && s->veilleur.get() == &u) s->veilleur = nullptr;
}

// ---------------------------------------------------------------- pas

void Robots::tic(double pas) {
  if (!jeu || jeu->fini() || pas <= 0.0) return;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant) continue;
    RoleRobot* r = u->robot();
    if (!r) continue;
    if (u->type == "veilleur") {
      _pas_veilleur(*u, pas);
    } else if (u->type == "dogue") {
      r->batterie = std::max(0.0, r->batterie - pas);
      // Écarté de son poste, il y revient par l'ordre de tenir.
      if (r->tenir_robot && u->route.empty() && au_sol(u->position(), u->poste) > DOGUE_ECART) u->_ordre = "tenir";
    }
  }
  _t -= pas;
  if (!moteur::echeance(_t, PERIODE)) return;
  _recharges(PERIODE);
  _evacuations(PERIODE);
  _semeurs(PERIODE);
  _mines(PERIODE);
}

// Le mât du relais se dresse à l'arrêt et se replie en route : seulement montré.
void Robots::traiter(double delta) {
  if (!jeu || jeu->fini() || delta <= 0.0) return;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || !u->donnees->relais_radio) continue;
    RolePresentation* pr = u->presentation();
    moteur::Noeud3D* mat = pr && pr->modele ? pr->modele->tourelle.get() : nullptr;
    if (!mat) continue;
    const bool deploye = u->route.empty() && std::abs(u->vitesse) < GuerreElectronique::ARRET;
    const double voulu = deploye ? MAT_DEPLOYE : MAT_REPLIE;
    glm::vec3 e = mat->echelle();
    const double pas_max = MAT_VITESSE * delta;
    e.y = static_cast<float>(e.y + std::clamp(voulu - e.y, -pas_max, pas_max));
    mat->regler_echelle(e);
  }
}

// ---------------------------------------------------------------- recharges

void Robots::_recharges(double pas) {
  if (!jeu) return;
  const Logistique* l = jeu->logistique().get();
  const Genie* g = jeu->genie().get();
  for (Unite* u : jeu->liste_unites()) {
    RoleRobot* r = u->robot();
    if (!u->vivant || !r || (u->type != "veilleur" && u->type != "dogue")) continue;
    const double max = plein(*u);
    if (r->batterie >= max) continue;
    const glm::vec3 p = u->position();
    bool charge = l && l->active(u->camp) && au_sol(p, l->camp(u->camp).base_pos) <= BASE_RAYON;
    if (!charge && g) charge = g->dans_poste(u->camp, u->pos2d());
    if (!charge)
      for (const Unite* f : jeu->liste_unites())
        if (f->vivant && f->camp == u->camp && f->type == "fourmi" && au_sol(p, f->position()) <= FOURMI_RAYON) {
          charge = true;
          break;
        }
    if (!charge) continue;
    const double vitesse = RECHARGE_VITESSE * (u->type == "dogue" ? RECHARGE_DOGUE : 1.0);
    r->batterie = std::min(max, r->batterie + pas * vitesse);
  }
}

// ---------------------------------------------------------------- Saint-Bernard

Unite* Robots::groupe_blesse(const Unite& sb) {
  if (!jeu) return nullptr;
  // Les groupes déjà servis par un autre Saint-Bernard vivant.
  std::vector<const Unite*> servis;
  for (const Unite* a : jeu->liste_unites())
    if (a != &sb && a->vivant && a->type == "saint_bernard" && a->evacuation())
      if (const Unite* g = a->evacuation()->evac_groupe.get()) servis.push_back(g);
  const double portee = SB_PORTEE * jeu->config().carte.court();
  Unite* choisi = nullptr;
  double meilleure = portee;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp != sb.camp || !u->est_infanterie() || u->abandonnee) continue;
    if (u->pv >= SB_SEUIL * u->pv_max) continue;
    if (std::find(servis.begin(), servis.end(), u) != servis.end()) continue;
    // Au bord exact, exclu ; à égalité, le premier de la liste.
    const double d = au_sol(sb.position(), u->position());
    if (d < meilleure) {
      meilleure = d;
      choisi = u;
    }
  }
  return choisi;
}

void Robots::_envoyer_sb(Unite& sb, Unite& g) {
  RoleEvacuation* e = sb.evacuation();
  if (!e) return;
  e->evac_groupe = &g;
  e->evac_etat = "aller";
  _route(sb, g.position());
  if (jeu && sb.camp == jeu->joueur())
    _annoncer(Annonce::saint_bernard_part, g.nom);
}

int Robots::evacuer(const std::vector<Unite*>& liste) {
  int n = 0;
  for (Unite* u : liste) {
    if (!vivante(u) || u->type != "saint_bernard" || !u->evacuation() || !u->evacuation()->evac_etat.empty()) continue;
    if (Unite* g = groupe_blesse(*u)) {
      _envoyer_sb(*u, *g);
      ++n;
    }
  }
  if (n == 0) _annoncer(Annonce::aucun_groupe_blesse);
  return n;
}

void Robots::_evacuations(double pas) {
  if (!jeu) return;
  for (Unite* sb : jeu->liste_unites()) {
    RoleEvacuation* e = sb->evacuation();
    const RoleRobot* r = sb->robot();
    if (!sb->vivant || !e || !r || sb->type != "saint_bernard") continue;
    const std::optional<glm::vec3> base = _base(sb->camp);
    const bool joueur = sb->camp == jeu->joueur();
    Unite* g = e->evac_groupe.get();
    if (e->evac_etat.empty()) {
      if (e->evac_auto && base && r->liaison_ok)
        if (Unite* cible = groupe_blesse(*sb)) _envoyer_sb(*sb, *cible);
    } else if (e->evac_etat == "aller") {
      if (!vivante(g)) {
        e->evac_etat.clear();
        e->evac_groupe = nullptr;
        sb->arreter();
      } else if (au_sol(sb->position(), g->position()) <= SB_PRES_GROUPE) {
        sb->arreter();
        e->evac_etat = "charge";
        e->evac_t = SB_CHARGE;
      } else if (sb->route.empty()) {
        _route(*sb, g->position());
      }
    } else if (e->evac_etat == "charge") {
      e->evac_t -= pas;
      if (e->evac_t > 1e-9) continue;
      int n = 0;
      if (vivante(g)) {
        // Un blessé par sixième des points de vie perdus, un au moins, deux au plus.
        const double part = g->pv_max * SB_PART;
        n = std::clamp(static_cast<int>(std::floor((g->pv_max - g->pv) / part + 1e-9)), 1, SB_MAX);
      }
      e->evac_blesses = n;
      e->evac_etat = "retour";
      if (base) _route(*sb, *base);
      if (joueur && n > 0)
        _annoncer(Annonce::saint_bernard_charge, n);
    } else if (e->evac_etat == "retour") {
      // Sans base, il attend où il est.
      if (!base) continue;
      if (au_sol(sb->position(), *base) <= SB_PRES_BASE) {
        sb->arreter();
        const int n = e->evac_blesses;
        if (joueur) blesses_sauves += n;
        const bool rejoint = vivante(g);
        if (rejoint) g->pv = std::min(g->pv_max, g->pv + n * g->pv_max * SB_PART * SB_RENDU);
        if (joueur && n > 0) {
          // Le groupe rejoint : son nom ; sinon, vide.
          _annoncer(Annonce::blesses_sauves, n, rejoint ? g->nom : std::string());
        }
        e->evac_blesses = 0;
        e->evac_groupe = nullptr;
        e->evac_etat.clear();
      } else if (sb->route.empty()) {
        _route(*sb, *base);
      }
    }
  }
}

// ---------------------------------------------------------------- Semeur

std::vector<Unite*> Robots::_semeurs_choisis() {
  std::vector<Unite*> v;
  if (!jeu) return v;
  for (Unite* u : unites_de(jeu->selection()))
    if (u->vivant && u->type == "semeur" && u->poseur_mines() && u->mines > 0) v.push_back(u);
  return v;
}

void Robots::demander_mines() {
  // Un second appui annule, sans rien dire.
  if (jeu && jeu->attend(Attente::mines)) {
    jeu->couper_attente(Attente::mines);
    return;
  }
  if (_semeurs_choisis().empty()) {
    _annoncer(Annonce::semeur_a_choisir);
    return;
  }
  if (PorteAttentes* a = jeu ? jeu->attentes() : nullptr) a->armer(Attente::mines);
  _annoncer(Annonce::champ_de_mines_a_toucher);
}

bool Robots::viser(std::optional<glm::vec3> p) {
  const bool attendu = jeu && jeu->attend(Attente::mines);
  if (jeu) jeu->couper_attente(Attente::mines);
  if (!attendu || !p || !jeu) return false;
  const std::vector<Unite*> choisis = _semeurs_choisis();
  if (choisis.empty()) return false;
  // Le Semeur part au pas suivant, par la porte des ordres ; seul le premier choisi y va.
  Ordre o;
  o.genre = Ordre::Genre::champ_mines;
  o.camp = choisis.front()->camp;
  o.unites = {moteur::Lien<Unite>(choisis.front())};
  o.points = {*p};
  jeu->soumettre(std::move(o));
  return true;
}

void Robots::envoyer_semeur(Unite& s, const glm::vec3& p) {
  RolePoseurMines* pm = s.poseur_mines();
  if (!s.vivant || !pm || s.mines <= 0) return;
  pm->semeur_zone = s.terrain ? s.terrain->libre_proche(p, s.genre_nav) : p;
  pm->semeur_etat = "aller";
  _route(s, pm->semeur_zone);
  _annoncer(Annonce::semeur_en_route);
}

void Robots::_semeurs(double pas) {
  if (!jeu) return;
  for (Unite* s : jeu->liste_unites()) {
    RolePoseurMines* pm = s->poseur_mines();
    if (!s->vivant || !pm || s->type != "semeur") continue;
    if (pm->semeur_etat == "aller") {
      if (au_sol(s->position(), pm->semeur_zone) <= SEMEUR_PRES_ZONE) {
        s->arreter();
        poser_champ(*s);
      } else if (s->route.empty()) {
        _route(*s, pm->semeur_zone);
      }
    } else if (pm->semeur_etat == "retour") {
      const std::optional<glm::vec3> base = _base(s->camp);
      // Sans base active, il reste vide pour la bataille (il suit la route qu'il a déjà).
      if (!base) {
        pm->semeur_etat.clear();
      } else if (au_sol(s->position(), *base) <= SEMEUR_PRES_BASE) {
        s->arreter();
        pm->semeur_etat = "recharge";
        pm->semeur_t = SEMEUR_RECHARGE;
      } else if (s->route.empty()) {
        _route(*s, *base);
      }
    } else if (pm->semeur_etat == "recharge") {
      pm->semeur_t -= pas;
      if (pm->semeur_t > 1e-9) continue;
      s->mines = SEMEUR_MINES;
      pm->semeur_etat.clear();
      if (s->camp == jeu->joueur())
        _annoncer(Annonce::semeur_recharge, SEMEUR_MINES);
    }
  }
}

int Robots::poser_champ(Unite& s) {
  RolePoseurMines* pm = s.poseur_mines();
  if (!pm || !jeu) return 0;
  const glm::vec3 avant = s.avant();
  const glm::vec3 cote(-avant.z, 0.0f, avant.x);
  const int total = std::max(0, s.mines);
  const bool joueur = s.camp == jeu->joueur();
  const glm::vec3 p = s.position();
  for (int i = 0; i < total; ++i) {
    const int rangee = i % 2, colonne = i / 2;
    const double lateral = (colonne - (total / 2 - 1) * 0.5) * MINE_ECART;
    glm::vec3 q = p + cote * static_cast<float>(lateral) + avant * static_cast<float>(rangee * MINE_RANGEE + MINE_AVANT);
    q.y = s.terrain ? s.terrain->hauteur(q.x, q.z) : p.y;
    MineRobot m;
    m.pos = q;
    m.camp = s.camp;
    m.poseur = &s;
    // Les mines de l'ennemi ne se montrent pas.
    if (joueur) m.noeud = _modele_mine(q);
    mines.push_back(std::move(m));
  }
  s.mines = 0;
  if (joueur) {
    mines_posees += total;
    _annoncer(Annonce::champ_de_mines_pose, total);
  }
  pm->semeur_etat = "retour";
  return total;
}

// Le repère d'une mine : un disque sombre et un anneau à la couleur de la faction, sans lumière. Le
// même que celui des mines posées par les combattants de la faction ; les matériaux sont partagés.
moteur::Lien<moteur::Noeud3D> Robots::_modele_mine(const glm::vec3& pos) {
  if (!jeu) return {};
  static std::map<std::string, moteur::MateriauPartage> anneaux;
  moteur::MateriauPartage& anneau = anneaux[faction_joueur()];
  if (!anneau) anneau = marques_sol::materiau_plat(Factions::couleur(faction_joueur()), 1.0f);
  auto n = std::make_unique<moteur::Noeud3D>("MineRobot");
  n->regler_position(pos);
  moteur::ConstructeurMaillage st = Modeles::_st();
  Geo::cylindre(st, {0.0f, 0.175f, 0.0f}, 1.2f, 0.35f, 1, moteur::Couleur{0.18f, 0.17f, 0.14f}, 16, Geo::Xf(), 1.0f);
  auto mi = std::make_unique<moteur::InstanceMaillage>(st.finir(), Modeles::materiau(), "MineDisque");
  n->ajouter(std::move(mi));
  moteur::Noeud3D* racine = jeu->ajouter(std::move(n));
  marques_sol::anneau(*racine, {0.0f, 0.05f, 0.0f}, 2.2f, 2.6f, anneau);
  return racine;
}

void Robots::_mines(double pas) {
  if (!jeu || mines.empty()) return;
  for (int i = static_cast<int>(mines.size()) - 1; i >= 0; --i) {
    MineRobot m = mines[static_cast<std::size_t>(i)];
    std::vector<moteur::Lien<Unite>> victimes;
    for (Unite* u : jeu->liste_unites()) {
      if (!u->vivant || u->camp == m.camp || u->aerien || u->est_fixe()) continue;
      if (au_sol(u->position(), m.pos) <= MINE_RAYON + u->donnees->taille * 0.5) victimes.emplace_back(u);
    }
    if (victimes.empty()) continue;
    mines.erase(mines.begin() + i);
    const bool joueur = m.camp == jeu->joueur();
    if (joueur) ++mines_sautees;
    if (moteur::Noeud3D* n = m.noeud.get()) n->liberer();
    if (jeu->effets()) jeu->effets()->explosion(m.pos + glm::vec3(0.0f, 1.0f, 0.0f), true);
    Unite* auteur = vivante(m.poseur.get()) ? m.poseur.get() : nullptr;
    const std::string premier = victimes.front().get() ? victimes.front()->nom : std::string();
    for (const moteur::Lien<Unite>& l : victimes) {
      Unite* v = l.get();
      if (!v || !v->vivant) continue;
      // Depuis 5 m sur son flanc droit : son blindage de flanc la prend.
      const glm::vec3 a = v->avant();
      const glm::vec3 droite(-a.z, 0.0f, a.x);
      v->subir(MINE_DEGATS, v->position() + droite * 5.0f, "mine", auteur);
    }
    if (joueur) {
      if (jeu->ia()) jeu->ia()->mine_sautee(m.pos);
      _annoncer(Annonce::mine_du_semeur, premier);
    }
  }
}

// ---------------------------------------------------------------- boutons

void Robots::_ordre_selection(Ordre::Genre genre) {
  if (!jeu) return;
  Ordre o;
  o.genre = genre;
  o.camp = jeu->joueur();
  for (Unite* u : unites_de(jeu->selection())) o.unites.emplace_back(u);
  jeu->soumettre(std::move(o));
}

void Robots::boutons(AtelierBarre& hud, moteur::Controle& boite) {
  const auto& fabrique = hud.bouton;
  if (!fabrique) return;
  const moteur::Lien<Robots> moi(this);
  auto faire = [&](const char* nom, const char* texte, glm::vec2 taille, std::function<void()> action,
                   const char* bulle) -> moteur::Lien<moteur::Bouton> {
    std::unique_ptr<moteur::Bouton> b = fabrique(texte, std::move(action), taille);
    if (!b) return {};
    b->regler_nom(nom);
    b->regler_taille_police(17);
    b->regler_couleur_texte(glm::vec4(BLEU_ROBOT.r, BLEU_ROBOT.g, BLEU_ROBOT.b, 1.0f));
    b->regler_info_bulle(bulle);
    b->regler_visible(false);
    return boite.ajouter(std::move(b));
  };
  auto ordre = [moi](Ordre::Genre g) {
    return [moi, g] {
      if (Robots* r = moi.get()) r->_ordre_selection(g);
    };
  };
  using G = Ordre::Genre;
  btn_mines = faire("SemeurMines", "Champ de mines", {190.0f, 56.0f},
                    [moi] {
                      if (Robots* r = moi.get()) r->demander_mines();
                    },
                    "Semeur : touchez la zone ; il y pose 10 mines en deux rangées puis rentre se recharger");
  btn_tenir = faire("DogueTenir", "Dogue : tenir", {190.0f, 56.0f}, ordre(G::dogue_tenir),
                    "Posture Tenir : il riposte seul dans sa zone (250 m) ; sinon il ne tire que sur vos ordres");
  btn_evacuer = faire("Evacuer", "Évacuer", {140.0f, 56.0f}, ordre(G::evacuer),
                      "Saint-Bernard : aller chercher tout de suite les blessés du groupe touché le plus proche");
  btn_accompagner = faire("VeilleurSection", "Suivre la section", {190.0f, 56.0f}, ordre(G::suivre_section),
                          "Veilleur : rejoindre la section d'infanterie la plus proche");
  btn_freq = faire("Frequence", "Fréquence", {160.0f, 56.0f}, ordre(G::frequence),
                   "Passer les engins radio choisis sur la fréquence suivante (1, 2, 3) pour échapper à un brouilleur ciblé");
  btn_mode_ge = faire("ModeBrouillage", "Brouillage : large", {220.0f, 56.0f}, ordre(G::mode_brouillage),
                      "Large : toutes les fréquences ; ciblé sur une fréquence : rayon ×1,5 mais seulement elle");
}

void Robots::maj_boutons(const std::vector<Unite*>& sel) {
  if (!btn_mines.valide()) return;
  const bool ge = jeu && jeu->ge().valide();
  const Unite* semeur = nullptr;
  const Unite* dogue = nullptr;
  const Unite* sb = nullptr;
  const Unite* veilleur = nullptr;
  const Unite* radio = nullptr;
  const Unite* brouilleur = nullptr;
  for (const Unite* u : sel) {
    if (!u) continue;
    if (!semeur && u->type == "semeur") semeur = u;
    if (!dogue && u->type == "dogue") dogue = u;
    if (!sb && u->type == "saint_bernard") sb = u;
    if (!veilleur && u->type == "veilleur") veilleur = u;
    if (!radio && GuerreElectronique::est_radio(u)) radio = u;
    if (!brouilleur && GuerreElectronique::est_brouilleur(u)) brouilleur = u;
  }
  auto montrer = [](const moteur::Lien<moteur::Bouton>& l, bool oui, const std::string* texte = nullptr) {
    moteur::Bouton* b = l.get();
    if (!b) return;
    if (b->visible() != oui) b->regler_visible(oui);
    if (texte && b->texte() != *texte) b->regler_texte(*texte);
  };
  const bool attend_mines = jeu && jeu->attend(Attente::mines);
  const std::string t_mines = attend_mines ? "Touchez la zone…" : "Champ de mines";
  montrer(btn_mines, semeur || attend_mines, &t_mines);
  const std::string t_tenir = dogue && dogue->robot() && dogue->robot()->tenir_robot ? "Dogue : tient ✓" : "Dogue : tenir";
  montrer(btn_tenir, dogue != nullptr, dogue ? &t_tenir : nullptr);
  montrer(btn_evacuer, sb != nullptr);
  montrer(btn_accompagner, veilleur != nullptr);
  const bool avec_radio = ge && radio;
  const std::string t_freq = avec_radio ? moteur::formater("Fréquence %d", radio->frequence + 1) : std::string();
  montrer(btn_freq, avec_radio, avec_radio ? &t_freq : nullptr);
  const bool avec_brouilleur = ge && brouilleur;
  const std::string t_mode =
      avec_brouilleur ? moteur::formater("Brouillage : %s", GuerreElectronique::nom_mode(*brouilleur)) : std::string();
  montrer(btn_mode_ge, avec_brouilleur, avec_brouilleur ? &t_mode : nullptr);
}

// ---------------------------------------------------------------- textes

std::string Robots::duree(double secondes) {
  const long m = static_cast<long>(std::floor(std::max(0.0, secondes) / 60.0));
  if (m >= 60) return moteur::formater("%d h %02d", static_cast<int>(m / 60), static_cast<int>(m % 60));
  return moteur::formater("%d min", static_cast<int>(m));
}

std::string Robots::texte(const Unite& u) const {
  std::vector<std::string> parts;
  const RoleRobot* r = u.robot();
  if (GuerreElectronique::est_radio(&u) || u.donnees->relais_radio)
    parts.push_back(moteur::formater("fréq. %d", u.frequence + 1));
  if (r) {
    if (r->liaison == "fibre") parts.push_back("fibre");
    else if (u.brouille) parts.push_back("BROUILLÉ");
    else if (!r->liaison_ok) parts.push_back("hors liaison");
    else parts.push_back("radio OK");
  }
  if (r && u.type == "veilleur") {
    parts.push_back("batterie " + duree(r->batterie));
    if (const Section* s = r->section_suivie.get())
      parts.push_back((veilleur_actif(s) == &u ? "avec " : "loin de ") + s->nom);
  } else if (r && u.type == "dogue") {
    parts.push_back("autonomie " + duree(r->batterie));
    if (r->tenir_robot) parts.push_back("tient");
  } else if (const RoleEvacuation* e = u.evacuation(); e && u.type == "saint_bernard") {
    if (e->evac_etat.empty()) parts.push_back("attend");
    else if (e->evac_etat == "aller") parts.push_back("va aux blessés");
    else if (e->evac_etat == "charge") parts.push_back("charge");
    else if (e->evac_etat == "retour") parts.push_back(moteur::formater("%d blessé(s) à bord", e->evac_blesses));
  } else if (const RolePoseurMines* pm = u.poseur_mines(); pm && u.type == "semeur") {
    if (pm->semeur_etat == "recharge")
      parts.push_back(moteur::formater("recharge %d s", static_cast<int>(std::ceil(pm->semeur_t))));
    else
      parts.push_back(moteur::formater("%d mines", u.mines));
  } else if (r && u.type == "fourmi") {
    parts.push_back(moteur::formater("stock %d", static_cast<int>(std::lround(u.stock))));
  }
  if (GuerreElectronique::est_brouilleur(&u)) parts.push_back(GuerreElectronique::nom_mode(u));
  std::string t;
  for (const std::string& p : parts) t += (t.empty() ? "" : " · ") + p;
  return t;
}

}  // namespace jeu
