// Ordres du joueur venus de l'interface, du clavier et des gestes : missions de section,
// consignes, commandes de la partie (pause, vitesse, rejouer) et trait d'ordre sur le sol.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "moteur/noyau/animation.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

bool Principal::genie_present() const { return genie().valide(); }

std::shared_ptr<const Section> Principal::section_choisie() const {
  if (!sections()) return nullptr;
  return Sections::est_section_entiere(unites_de(selection()));
}

// --- La porte des ordres ---

void Principal::soumettre(Ordre o) {
  _ordres.push_back(std::move(o));
  // En pause, la bataille est arrêtée entre deux pas : ce qui attend le prochain pas s'exécute tout de
  // suite (même état, même résultat), et le joueur voit ses ordres pendant qu'il les donne.
  const moteur::Arbre* a = arbre();
  if (a && a->pause() && !a->en_tic()) _executer_ordres(_tics + 1);
}

void Principal::soumettre_journal(const std::vector<EntreeJournal>& journal) {
  for (const EntreeJournal& e : journal) {
    Ordre o = e.ordre;
    o.pas = e.pas;
    soumettre(std::move(o));
  }
}

void Principal::_executer_ordres(std::uint64_t pas) {
  if (_ordres.empty()) return;
  // Ceux dont le pas est venu, dans l'ordre d'arrivée ; un ordre soumis pendant l'exécution attend le
  // pas suivant.
  std::vector<Ordre> dus;
  std::vector<Ordre> reste;
  for (Ordre& o : _ordres) (o.pas <= pas ? dus : reste).push_back(std::move(o));
  _ordres = std::move(reste);
  for (const Ordre& o : dus) {
    // Noté avant d'être joué : un ordre en fait soumettre d'autres, qui viennent après lui.
    _journal_ordres.push_back({pas, o});
    executer(o);
  }
}

const moteur::Lien<Unite>* Principal::_lien_numero(RefUnite r) const {
  if (r.numero < 0) return nullptr;
  const bool a_part = r.numero >= NUMERO_A_PART;
  const std::vector<moteur::Lien<Unite>>& liste = a_part ? _a_part : _par_numero;
  const auto i = static_cast<std::size_t>(a_part ? r.numero - NUMERO_A_PART : r.numero);
  return i < liste.size() ? &liste[i] : nullptr;
}

Unite* Principal::unite(RefUnite r) {
  const moteur::Lien<Unite>* l = _lien_numero(r);
  return l ? l->get() : nullptr;
}

const Unite* Principal::unite(RefUnite r) const {
  const moteur::Lien<Unite>* l = _lien_numero(r);
  return l ? l->get() : nullptr;
}

void Principal::_refuser(const Ordre& o, const std::string& raison) const {
  moteur::avertir(moteur::formater("ordre « %s » du camp %d au pas %d : %s", Ordre::nom_genre(o.genre), o.camp,
                                   static_cast<std::int64_t>(_tics), raison));
}

Ordre Principal::_ordre_selection(Ordre::Genre g) const {
  Ordre o;
  o.genre = g;
  o.camp = _joueur;
  for (const Unite* u : unites_de(selection())) o.unites.emplace_back(u);
  return o;
}

void Principal::executer(const Ordre& o) {
  // Une mise en scène n'est l'ordre d'aucun camp : elle touche les unités des deux.
  if (o.genre == Ordre::Genre::mise_en_scene) {
    _scene(o);
    return;
  }
  // L'heure murale n'est l'ordre d'aucun camp non plus : la bataille la relève elle-même.
  if (o.genre == Ordre::Genre::heure) {
    _heure_murale = o.rayon;
    return;
  }
  // Ni l'absence du joueur, à l'heure qu'elle porte.
  if (o.genre == Ordre::Genre::absence) {
    if (o.oui)
      commencer_grace(o.nom, o.rayon);
    else
      fin_grace(o.rayon);
    return;
  }
  // Chaque unité de l'ordre est du camp qui le donne : une autre est écartée, et on le dit.
  std::vector<Unite*> sel;
  int etrangeres = 0;
  for (const RefUnite r : o.unites)
    if (Unite* u = unite(r)) {
      if (u->camp == o.camp)
        sel.push_back(u);
      else
        ++etrangeres;
    }
  if (etrangeres > 0) _refuser(o, moteur::formater("%d unité(s) d'un autre camp écartée(s)", etrangeres));
  Unite* cible = unite(o.cible);
  using G = Ordre::Genre;
  // L'adversaire et les automatismes : l'ordre de mouvement seul, sans le préambule du joueur.
  if (o.camp != _joueur || o.automatisme) {
    switch (o.genre) {
      case G::trajet: Ordres::trajet(*this, sel, o.points); break;
      case G::aller:
        if (!o.points.empty()) Ordres::aller(*this, sel, o.points[0]);
        break;
      case G::tenir:
        if (!o.points.empty()) Ordres::tenir(*this, sel, o.points[0], o.rayon);
        break;
      case G::attaquer:
        if (cible) Ordres::attaquer(*this, sel, cible);
        break;
      default: _refuser(o, o.automatisme ? "genre non traité pour un automatisme" : "genre non traité pour ce camp"); break;
    }
    return;
  }
  switch (o.genre) {
    case G::trajet: _executer_trajet(sel, o.points); break;
    case G::aller:
      if (!o.points.empty()) _executer_aller(sel, o.points[0]);
      break;
    case G::tenir:
      if (!o.points.empty()) {
        _preambule_ordre(sel, true);
        _avant_mouvement(sel);
        Ordres::tenir(*this, sel, o.points[0], o.rayon);
      }
      break;
    case G::attaquer:
      if (cible) _executer_attaque(sel, cible);
      break;
    case G::retrancher: _executer_retrancher(sel); break;
    case G::ouvrage:
      if (genie() && !sel.empty() && !o.points.empty()) genie()->executer_ouvrage(*sel.front(), o.nom, o.points[0]);
      break;
    case G::depanner:
      if (cible && logistique())
        for (Unite* u : sel)
          if (logistique()->ordre_depanner(*u, *cible)) {
            evenements.annoncer(Annonce::depanneur_vers_epave, cible->nom);
            break;
          }
      break;
    case G::reparer:
      if (cible && logistique())
        for (Unite* u : sel)
          if (logistique()->ordre_reparer(*u, *cible)) {
            evenements.annoncer(Annonce::depanneur_repare_sur_place, cible->nom);
            break;
          }
      break;
    case G::patrouiller:
      if (o.points.size() >= 2) {
        _preambule_ordre(sel, false);
        _patrouille_entre(sel, o.points[0], o.points[1]);
      }
      break;
    case G::mission:
      if (const std::shared_ptr<Section> s = Sections::est_section_entiere(sel); s && sections())
        sections()->mission(s, o.nom, std::nullopt, nullptr);
      evenements.noter(faits::Consignes{});
      break;
    case G::mission_sur:
      if (const std::shared_ptr<Section> s = Sections::est_section_entiere(sel); s && sections()) {
        if (o.nom == "attaquer" && cible)
          sections()->mission(s, o.nom, std::nullopt, cible);
        else if (!o.points.empty())
          sections()->mission(s, o.nom, o.points[0], nullptr);
      }
      evenements.noter(faits::Consignes{});
      break;
    case G::consigne_tenir: _executer_consigne_tenir(sel); break;
    case G::consigne_escorter: _executer_consigne_escorter(sel); break;
    case G::consigne_repli: _executer_consigne_repli(sel); break;
    case G::expedier:
      if (logistique()) logistique()->envoyer_arriere(_joueur);
      break;
    case G::survol:
      for (Unite* u : sel)
        if (RoleDrone* d = u->drone()) d->drone_survole = o.oui;
      break;
    case G::se_retirer: se_retirer(); break;
    case G::rentrer: rentrer_en_abandonnant(); break;
    case G::retrait: retrait_immediat(o.nom); break;
    case G::quitter: quitter(o.oui); break;
    case G::renforts:
      if (logistique()) logistique()->envoyer_front(_joueur, true);
      break;
    case G::ameliorer_base:
      // La logistique refuse ou paie, et dit elle-même ce qu'il en est.
      if (logistique()) logistique()->ameliorer_base(_joueur);
      break;
    // La guerre électronique dit elle-même ce qui a changé.
    case G::frequence:
      if (ge()) ge()->changer_frequence(sel);
      break;
    case G::mode_brouillage:
      if (ge()) ge()->changer_mode(sel);
      break;
    case G::tir_artillerie:
      if (artillerie() && !o.points.empty()) artillerie()->viser(o.points[0], sel);
      break;
    case G::appui_voisin:
      if (appui() && !o.points.empty()) appui()->viser(o.points[0]);
      break;
    // Les capacités de faction disent elles-mêmes ce qu'il en est.
    case G::capacite:
      if (capacites()) capacites()->executer(o, sel, cible);
      break;
    // Les actions de la barre : les capacités disent elles-mêmes ce qu'il en est.
    case G::barre:
      if (capacites()) capacites()->executer_barre(o, sel, cible);
      break;
    // Les robots disent eux-mêmes ce qu'ils font.
    case G::dogue_tenir:
      if (robots()) robots()->basculer_tenir(sel);
      break;
    case G::evacuer:
      if (robots()) robots()->evacuer(sel);
      break;
    case G::suivre_section:
      if (robots())
        for (Unite* u : sel)
          if (u->vivant && u->type == "veilleur") robots()->accompagner(*u);
      break;
    case G::champ_mines:
      if (robots() && !sel.empty() && !o.points.empty()) robots()->envoyer_semeur(*sel.front(), o.points[0]);
      break;
    // Le drone refuse lui-même (équipe tombée, plus de drone, un autre en l'air).
    case G::decoller_aiguille:
      if (aiguille() && !sel.empty()) aiguille()->decoller(sel.front(), o.choix);
      break;
    // Le pilotage et les commandes de la vue du drone : il les joue lui-même.
    case G::axes_aiguille:
    case G::commande_aiguille:
      if (aiguille()) aiguille()->executer(o);
      break;
    case G::mise_en_scene: break;  // jouée plus haut
    case G::attente:
      for (Unite* u : sel)
        if (u->aerien) u->attendre_ordre(o.oui);
      break;
    // Jouées avant tout camp, plus haut.
    case G::heure:
    case G::absence: break;
    case G::renfort_base: _renfort_pousse(o); break;
  }
}

// --- Missions de section ---

void Principal::demander_mission(const std::string& nom) {
  const std::shared_ptr<const Section> s = section_choisie();
  if (!s) return;
  if (nom == "escorter" || nom == "replier") {
    // Sans point à désigner : la mission part au pas suivant.
    couper_attente(Attente::mission);
    Ordre o = _ordre_selection(Ordre::Genre::mission);
    o.nom = nom;
    soumettre(std::move(o));
  } else if (mode_mission() == nom) {
    couper_attente(Attente::mission);
  } else {
    // Les missions qui attendent leur point.
    static const std::set<std::string> A_DESIGNER = {"tenir", "attaquer", "reconnaitre", "embusquer"};
    if (!A_DESIGNER.contains(nom)) return;
    if (PorteAttentes* p = attentes()) p->armer(Attente::mission, nom);
    evenements.annoncer(Annonce::mission_point_a_toucher, nom);
  }
  evenements.noter(faits::Consignes{});
}

void Principal::mission_sur(std::optional<glm::vec3> point, Unite* ennemi) {
  const std::string m = mode_mission();
  couper_attente(Attente::mission);
  if (!m.empty() && section_choisie()) {
    Ordre o = _ordre_selection(Ordre::Genre::mission_sur);
    o.nom = m;
    if (point) o.points.push_back(*point);
    o.cible = ennemi;
    soumettre(std::move(o));
  }
  evenements.noter(faits::Consignes{});
}

// --- Consignes ---

void Principal::consigne_tenir() {
  armer_consigne({});
  soumettre(_ordre_selection(Ordre::Genre::consigne_tenir));
}

void Principal::_executer_consigne_tenir(const std::vector<Unite*>& sel) {
  if (sections()) sections()->annuler(sel);
  if (sel.empty()) return;
  if (consignes()) consignes()->tenir(sel);
  const int n = static_cast<int>(sel.size());
  evenements.annoncer(Annonce::consigne_tenir, n);
  evenements.noter(faits::Consignes{});
}

void Principal::consigne_patrouiller() {
  if (selection().empty()) return;
  if (mode_consigne() == "patrouille") {
    armer_consigne({});
  } else {
    armer_consigne("patrouille");
    evenements.annoncer(Annonce::patrouille_a_tracer);
  }
  evenements.noter(faits::Consignes{});
}

void Principal::_patrouille_entre(const std::vector<Unite*>& sel, glm::vec3 a, glm::vec3 b) {
  armer_consigne({});
  if (consignes()) consignes()->patrouiller(sel, a, b);
  trait_monde({a, b}, {0.95f, 0.85f, 0.35f}, false);
  const double d = std::hypot(b.x - a.x, b.z - a.z);
  evenements.annoncer(Annonce::consigne_patrouiller, static_cast<int>(d));
  evenements.noter(faits::Consignes{});
}

void Principal::consigne_escorter() {
  armer_consigne({});
  soumettre(_ordre_selection(Ordre::Genre::consigne_escorter));
}

void Principal::_executer_consigne_escorter(const std::vector<Unite*>& sel) {
  if (sections()) sections()->annuler(sel);
  if (sel.empty()) return;
  if (consignes()) consignes()->escorter(sel);
  evenements.annoncer(Annonce::consigne_escorter);
  evenements.noter(faits::Consignes{});
}

void Principal::consigne_repli() {
  if (selection().empty() || !consignes()) return;
  soumettre(_ordre_selection(Ordre::Genre::consigne_repli));
}

void Principal::_executer_consigne_repli(const std::vector<Unite*>& sel) {
  if (sel.empty() || !consignes()) return;
  const double s = consignes()->seuil_suivant(sel);
  // Sans seuil : -1.
  evenements.annoncer(Annonce::seuil_de_repli, s <= 0.0 ? -1 : static_cast<int>(std::lround(s * 100.0)));
  evenements.noter(faits::Consignes{});
}

// --- Ordres de mouvement, de tenue et d'attaque ---

// Préambule commun : fin de la pose du génie, des missions des sections concernées et de la
// mission armée ; la patrouille armée est levée par les ordres qui ne s'en servent pas.
void Principal::_preambule_ordre(const std::vector<Unite*>& sel, bool lever_patrouille) {
  couper_attente(Attente::genie);
  if (sections()) sections()->annuler(sel);
  couper_attente(Attente::mission);
  if (lever_patrouille) armer_consigne({});
}

// Consignes effacées, et chaque dépanneur lâche sa remorque ou sa réparation : l'épave remorquée
// retombe sur la carte, la réparation en cours est perdue.
void Principal::_avant_mouvement(const std::vector<Unite*>& sel) {
  if (consignes()) consignes()->effacer(sel);
  for (Unite* u : sel)
    if (u->est_depanneur()) u->_lacher_remorque();
}

// Le trajet et le point d'arrivée : en mode patrouille, ils donnent les deux bouts de la patrouille.
void Principal::ordre_trajet(const std::vector<glm::vec3>& monde) {
  if (mode_consigne() == "patrouille" && monde.size() >= 2) {
    armer_consigne({});
    Ordre o = _ordre_selection(Ordre::Genre::patrouiller);
    o.points = {monde.front(), monde.back()};
    soumettre(std::move(o));
    return;
  }
  Ordre o = _ordre_selection(Ordre::Genre::trajet);
  o.points = monde;
  soumettre(std::move(o));
}

void Principal::ordre_aller(glm::vec3 p) {
  const std::vector<Unite*> sel = unites_de(selection());
  if (mode_consigne() == "patrouille" && !sel.empty()) {
    armer_consigne({});
    glm::vec3 c{0.0f};
    for (const Unite* u : sel) c += u->position();
    Ordre o = _ordre_selection(Ordre::Genre::patrouiller);
    o.points = {c / static_cast<float>(sel.size()), p};
    soumettre(std::move(o));
    return;
  }
  Ordre o = _ordre_selection(Ordre::Genre::aller);
  o.points = {p};
  soumettre(std::move(o));
}

void Principal::ordre_tenir(glm::vec3 c, double r) {
  Ordre o = _ordre_selection(Ordre::Genre::tenir);
  o.points = {c};
  o.rayon = r;
  soumettre(std::move(o));
}

void Principal::ordre_attaquer(Unite* cible) {
  if (!cible) return;
  Ordre o = _ordre_selection(Ordre::Genre::attaquer);
  o.cible = cible;
  soumettre(std::move(o));
}

void Principal::ordre_retrancher() { soumettre(_ordre_selection(Ordre::Genre::retrancher)); }

// Le premier dépanneur choisi qui peut y aller est retenu tout de suite : le geste sait que l'ordre
// est pris ; il part au pas suivant.
bool Principal::ordre_depanner(Unite* e) {
  if (!e || !logistique()) return false;
  for (Unite* u : unites_de(selection()))
    if (u->est_depanneur() && logistique()->peut_depanner(*u, *e)) {
      Ordre o = _ordre_selection(Ordre::Genre::depanner);
      o.unites = {moteur::Lien<Unite>(u)};
      o.cible = e;
      soumettre(std::move(o));
      return true;
    }
  return false;
}

bool Principal::ordre_reparer(Unite* x) {
  if (!x || !logistique()) return false;
  for (Unite* u : unites_de(selection()))
    if (u->est_depanneur() && logistique()->peut_reparer(*u, *x)) {
      Ordre o = _ordre_selection(Ordre::Genre::reparer);
      o.unites = {moteur::Lien<Unite>(u)};
      o.cible = x;
      soumettre(std::move(o));
      return true;
    }
  return false;
}

void Principal::_executer_trajet(const std::vector<Unite*>& sel, const std::vector<glm::vec3>& monde) {
  _preambule_ordre(sel, false);
  _avant_mouvement(sel);
  Ordres::trajet(*this, sel, monde);
}

void Principal::_executer_aller(const std::vector<Unite*>& sel, glm::vec3 p) {
  _preambule_ordre(sel, false);
  _avant_mouvement(sel);
  Ordres::aller(*this, sel, p);
}

void Principal::_executer_attaque(const std::vector<Unite*>& sel, Unite* cible) {
  _preambule_ordre(sel, true);
  std::vector<Unite*> autres;
  int acceptees = 0;
  std::string refus;
  for (Unite* u : sel) {
    if (artillerie() && Artillerie::est_piece(u)) {
      const std::string r = artillerie()->ordonner(*u, cible->position());
      if (r.empty())
        ++acceptees;
      else
        refus = r;
    } else {
      autres.push_back(u);
    }
  }
  if (acceptees > 0)
    evenements.annoncer(Annonce::tir_artillerie_sur, cible->nom, acceptees);
  else if (!refus.empty())
    evenements.annoncer(Annonce::tir_impossible, refus);
  if (autres.empty()) return;
  if (consignes()) consignes()->effacer(autres);
  Ordres::attaquer(*this, autres, cible);
  for (Unite* u : autres) {
    u->tir_explicite = true;
    u->cible_civil = nullptr;
  }
}

void Principal::_executer_retrancher(const std::vector<Unite*>& sel) {
  if (sections()) sections()->annuler(sel);
  couper_attente(Attente::mission);
  armer_consigne({});
  std::vector<Unite*> aptes;
  for (Unite* u : sel)
    if (Fortifications::peut(u)) aptes.push_back(u);
  int n = 0;
  if (!aptes.empty() && fortifs()) {
    if (consignes()) consignes()->effacer(aptes);
    n = fortifs()->retrancher(aptes);
  }
  // Les missions et les modes viennent d'être levés : les boutons de consignes le montrent, qu'un
  // groupe creuse ou non ; sans groupe, le joueur sait pourquoi rien ne se passe.
  if (n > 0)
    evenements.annoncer(Annonce::retranchement_commence, n);
  else if (aptes.empty())
    evenements.annoncer(Annonce::retranchement_sans_infanterie);
  else
    evenements.annoncer(Annonce::retranchement_sans_position);
  evenements.noter(faits::Consignes{});
}

// --- Commandes de la partie ---

void Principal::expedier() { soumettre(_ordre_selection(Ordre::Genre::expedier)); }

void Principal::basculer_pause() {
  if (_fini || !arbre()) return;
  arbre()->regler_pause(!arbre()->pause());
  evenements.noter(faits::Commandes{});
}

void Principal::changer_vitesse() {
  _vitesse_jeu = _vitesse_jeu == 1.0 ? 2.0 : 1.0;
  if (arbre()) arbre()->regler_echelle_temps(_vitesse_jeu);
  evenements.noter(faits::Commandes{});
}

void Principal::rejouer() {
  moteur::Arbre* a = arbre();
  if (!a) return;
  a->regler_echelle_temps(1.0);
  a->regler_pause(false);
  a->recharger_ecran();
}

// --- Trait d'ordre ---

void Principal::trait_monde(const std::vector<glm::vec3>& pts, const moteur::Couleur& couleur, bool ferme) {
  if (pts.size() < 2) return;
  const double dist_cam = cam() ? cam()->distance : 300.0;
  const float demi = static_cast<float>(std::clamp(dist_cam * 0.011, 1.5, 9.0));
  // Contour fermé tel quel (rebouclé) ; ligne ouverte lissée.
  std::vector<glm::vec3> p = pts;
  if (ferme)
    p.push_back(pts.front());
  else if (terrain())
    p = Ordres::lisser(pts, *terrain());
  if (p.size() < 2) return;
  const Terrain* t = terrain().get();
  auto au_sol = [t](glm::vec3 q, float dessus) {
    q.y = (t ? t->hauteur(q.x, q.z) : 0.0f) + dessus;
    return q;
  };
  moteur::ConstructeurMaillage c;
  const std::size_t n = p.size();
  std::uint32_t prec_g = 0, prec_d = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Direction locale : du point d'avant au point d'après, sur le sol.
    const glm::vec3 av = p[i > 0 ? i - 1 : i], ap = p[i + 1 < n ? i + 1 : i];
    glm::vec2 dir{ap.x - av.x, ap.z - av.z};
    if (glm::length(dir) < 1e-4f) dir = {1.0f, 0.0f};
    dir = glm::normalize(dir);
    const glm::vec3 cote{-dir.y * demi, 0.0f, dir.x * demi};
    const float alpha = ferme ? 0.9f : 0.35f + 0.65f * static_cast<float>(i) / static_cast<float>(n - 1);
    c.regler_couleur({couleur.r, couleur.g, couleur.b, alpha});
    const glm::vec3 q = au_sol(p[i], 1.0f);
    const std::uint32_t g = c.sommet(q - cote), d = c.sommet(q + cote);
    if (i > 0) {
      c.triangle(prec_g, prec_d, d);
      c.triangle(prec_g, d, g);
    }
    prec_g = g;
    prec_d = d;
  }
  if (!ferme) {
    // Pointe de flèche au dernier point, 1,2 m au-dessus du sol.
    const glm::vec3 a = p[n - 2], b = p[n - 1];
    glm::vec2 dir{b.x - a.x, b.z - a.z};
    if (glm::length(dir) < 1e-4f) dir = {1.0f, 0.0f};
    dir = glm::normalize(dir);
    const glm::vec3 avant{dir.x, 0.0f, dir.y}, cote{-dir.y, 0.0f, dir.x};
    const glm::vec3 base = au_sol(b, 1.2f);
    c.regler_couleur({couleur.r, couleur.g, couleur.b, couleur.a});
    const std::uint32_t s0 = c.sommet(base + avant * (4.0f * demi));
    const std::uint32_t s1 = c.sommet(base + cote * (3.0f * demi));
    const std::uint32_t s2 = c.sommet(base - cote * (3.0f * demi));
    c.triangle(s0, s1, s2);
  }
  auto mat = std::make_shared<moteur::Materiau>();
  mat->couleur_sommets = true;
  mat->sans_eclairage = true;
  mat->melange = moteur::Melange::additif;
  mat->sans_test_profondeur = true;
  mat->double_face = true;
  mat->sans_ombre_recue = true;
  auto* inst = creer<moteur::InstanceMaillage>(c.finir(), mat, "TraitOrdre");
  inst->projette_ombre = false;
  // 0,6 s tel quel puis effacé en 1,6 s, en temps réel, pendant la pause aussi.
  moteur::PoigneeAnimation anim = arbre()->animer(inst);
  anim->en_temps_reel().pendant_pause();
  anim->intervalle(0.6)
      .valeur([m = mat.get()](double k) { m->albedo.a = static_cast<float>(k); }, 1.0, 0.0, 1.6)
      .rappel([l = moteur::Lien<moteur::InstanceMaillage>(inst)] {
        if (l) l->liberer();
      });
}

}  // namespace jeu
