#include "moteur/noyau/arbre.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"

namespace moteur {
namespace {
Arbre* arbre_courant = nullptr;
// Les arbres vivants, dans l'ordre de création : courant() n'en désigne jamais un détruit.
std::vector<Arbre*>& arbres_vivants() {
  static std::vector<Arbre*> v;
  return v;
}
bool arbre_vivant(const Arbre* a) {
  auto& v = arbres_vivants();
  return std::find(v.begin(), v.end(), a) != v.end();
}

// Racine : toujours « pausable » pour que l'héritage ait un point de départ.
class Racine : public Noeud {
 public:
  Racine() : Noeud("racine") { regler_mode(ModeTraitement::pausable); }
};
}  // namespace

Arbre::Arbre() : _racine(std::make_unique<Racine>()) {
  arbres_vivants().push_back(this);
  arbre_courant = this;
  _racine->entrer(this);
}

Arbre::~Arbre() {
  // Les enfants sortent de l'arbre proprement (rappels de sortie), du dernier au premier.
  while (_racine->nombre_enfants() > 0) {
    Noeud* dernier = _racine->enfant(_racine->nombre_enfants() - 1);
    _racine->retirer_enfant(dernier).reset();
  }
  _attentes.clear();
  _minuteries.clear();
  _animations.clear();
  _racine.reset();
  // Les extensions (l'interface) servent jusqu'à la sortie du dernier noeud.
  _routeur_ui = nullptr;
  _source_2d = nullptr;
  _extensions.clear();
  auto& v = arbres_vivants();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (arbre_courant == this) arbre_courant = v.empty() ? nullptr : v.back();
}

Arbre* Arbre::courant() { return arbre_courant; }

// --- Ordre de traitement ---

namespace {
// Au-delà, refaire les listes en entier coûte moins que d'y insérer chaque sous-arbre.
constexpr std::size_t AJOUTS_MAX = 64;
}  // namespace

template <class F>
void Arbre::parcourir_actifs(Noeud* r, std::vector<Noeud*>& pile, F&& f) {
  pile.assign(1, r);
  while (!pile.empty()) {
    Noeud* n = pile.back();
    pile.pop_back();
    if (n->_mode == ModeTraitement::desactive) continue;
    f(n);
    for (std::size_t i = n->_enfants.size(); i-- > 0;) pile.push_back(n->_enfants[i].get());
  }
}

void Arbre::noter_ajout(Noeud* n) {
  _liste_entree_valide = false;
  marquer_modes();
  if (!_liste_valide) return;
  if (_ajouts.size() >= AJOUTS_MAX) {
    _liste_valide = false;
    _ajouts.clear();
    return;
  }
  _ajouts.push_back(entree_de(n));
}

void Arbre::preparer_listes() {
  if (!_liste_valide)
    reconstruire_liste();
  else if (!_ajouts.empty())
    inserer_ajouts();
}

void Arbre::reconstruire_liste() {
  _liste.clear();
  _liste_tic.clear();
  _ajouts.clear();
  // Un sous-arbre désactivé n'entre pas dans les listes, ni un noeud qui ne redéfinit pas le rappel (vu à
  // son premier appel).
  std::vector<Noeud*> pile;
  parcourir_actifs(_racine.get(), pile, [this](Noeud* n) {
    if (n->_traitement && !n->_sans_traiter) _liste.push_back(entree_de(n));
    if (n->_traitement && !n->_sans_tic) _liste_tic.push_back(entree_de(n));
  });
  _liste_valide = true;
}

void Arbre::preparer_liste_entree() {
  if (_liste_entree_valide) return;
  _liste_entree.clear();
  std::vector<Noeud*> pile;
  parcourir_actifs(_racine.get(), pile, [this](Noeud* n) {
    if (n->_entree && !n->_sans_entree) _liste_entree.push_back(entree_de(n));
  });
  _liste_entree_valide = true;
}

bool Arbre::precede(const Noeud* a, const Noeud* b) {
  auto profondeur = [](const Noeud* n) {
    int p = 0;
    for (; n->_parent; n = n->_parent) ++p;
    return p;
  };
  int pa = profondeur(a), pb = profondeur(b);
  for (; pa > pb; --pa) {
    if (a->_parent == b) return false;  // b est un ancêtre de a
    a = a->_parent;
  }
  for (; pb > pa; --pb) {
    if (b->_parent == a) return true;  // a est un ancêtre de b
    b = b->_parent;
  }
  if (a == b) return false;
  while (a->_parent != b->_parent) {
    a = a->_parent;
    b = b->_parent;
  }
  // Deux frères : le premier trouvé parmi les enfants du parent commun.
  for (const auto& e : a->_parent->_enfants) {
    if (e.get() == a) return true;
    if (e.get() == b) return false;
  }
  return false;
}

void Arbre::inserer_ajouts() {
  // Les entrées périmées d'abord : la recherche de la place remonte les parents de chaque noeud listé.
  auto perime = [this](const Entree_& e) { return !noeud_vivant(e); };
  std::erase_if(_liste, perime);
  std::erase_if(_liste_tic, perime);
  std::vector<Entree_> ajouts;
  ajouts.swap(_ajouts);
  const std::uint64_t marque = ++_marque_ajouts;
  std::vector<Entree_> l, lt;
  std::vector<Noeud*> pile;
  for (const Entree_& a : ajouts) {
    Noeud* s = a.noeud;
    // Sorti depuis, ou déjà pris avec un ancêtre entré avant lui.
    if (!noeud_vivant(a) || s->_marque_ajouts == marque) continue;
    bool desactive = false;
    for (const Noeud* n = s; n && !desactive; n = n->_parent) desactive = n->_mode == ModeTraitement::desactive;
    if (desactive) continue;
    l.clear();
    lt.clear();
    // Un noeud désactivé du sous-arbre n'est pas marqué : entré lui-même, il serait sauté plus haut.
    parcourir_actifs(s, pile, [&](Noeud* n) {
      n->_marque_ajouts = marque;
      if (n->_traitement && !n->_sans_traiter) l.push_back(entree_de(n));
      if (n->_traitement && !n->_sans_tic) lt.push_back(entree_de(n));
    });
    // Le bloc du sous-arbre va devant le premier noeud listé qui le suit dans l'arbre.
    auto placer = [s](std::vector<Entree_>& liste, std::vector<Entree_>& bloc) {
      if (bloc.empty()) return;
      auto ou = std::partition_point(liste.begin(), liste.end(),
                                     [s](const Entree_& e) { return precede(e.noeud, s); });
      liste.insert(ou, std::make_move_iterator(bloc.begin()), std::make_move_iterator(bloc.end()));
    };
    placer(_liste, l);
    placer(_liste_tic, lt);
  }
}

void Arbre::filtrer_listes() {
  if (!_filtrer_listes) return;
  _filtrer_listes = false;
  auto mort = [this](const Entree_& e) { return !noeud_vivant(e); };
  std::erase_if(_liste, [&](const Entree_& e) { return mort(e) || e.noeud->_sans_traiter; });
  std::erase_if(_liste_entree, [&](const Entree_& e) { return mort(e) || e.noeud->_sans_entree; });
  std::erase_if(_liste_tic, [&](const Entree_& e) { return mort(e) || e.noeud->_sans_tic; });
}

bool Arbre::fige(bool a_proprietaire, const Lien<Noeud>& proprietaire, const OptionsTemps& o) const {
  // Sans propriétaire : comme la racine.
  ModeTraitement m = _racine->mode_effectif();
  if (a_proprietaire) {
    Noeud* p = proprietaire.get();
    if (!p || p->_arbre != this) return true;
    // Un propriétaire désactivé fige ses minuteries, même celles qui tournent pendant la pause.
    m = p->mode_effectif();
    if (m == ModeTraitement::desactive) return true;
  }
  if (!_pause) return false;
  switch (o.pause) {
    case EnPause::tourne: return false;
    case EnPause::s_arrete: return true;
    case EnPause::selon_mode: break;
  }
  return m != ModeTraitement::toujours;
}

// --- Une image ---

void Arbre::image(double delta_reel) {
  Arbre* const avant = arbre_courant;
  arbre_courant = this;
  _delta_reel = delta_reel;
  if (Horloges::virtuel()) Horloges::avancer(delta_reel);

  // Événements réels puis injectés : une seule file, dans l'ordre.
  std::vector<Evenement> file;
  file.swap(_file);
  if (_affichage) {
    std::vector<Evenement> reels;
    _affichage->sonder(reels);
    // Un affichage qui ne date pas ses événements : ils sont de cette image.
    for (Evenement& e : reels)
      if (e.instant_us == 0) e.instant_us = Horloges::monotone_us();
    // Les événements réels de la plateforme arrivent après ceux déjà injectés.
    file.insert(file.end(), std::make_move_iterator(reels.begin()), std::make_move_iterator(reels.end()));
  }
  // Acheminement.
  for (auto& e : file) {
    if (_quitte) break;
    acheminer(e);
  }

  // Les pas fixes de la simulation, puis le traitement de chaque noeud, dans l'ordre de l'arbre.
  const double delta = delta_reel * _echelle;
  faire_tics(delta);
  preparer_listes();
  {
    // La liste n'est reconstruite qu'au début d'une étape : un noeud ajouté pendant l'image tourne à
    // partir de la suivante ; un noeud retiré, libéré ou désactivé entre-temps est sauté.
    const std::size_t n = _liste.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Entree_& e = _liste[i];
      if (!noeud_vivant(e) || !e.noeud->_traitement) continue;
      if (e.noeud->peut_traiter()) e.noeud->traiter(delta);
    }
    filtrer_listes();
  }

  // Minuteries, animations, attentes des routines.
  avancer_temps();
  // Appels différés ; libérations ; changement d'écran.
  executer_differes();
  liberer_en_attente();
  if (_changement_demande) changer_ecran_maintenant();
  // Dessin ; compte.
  if (_affichage && _affichage->dessiner(*this)) ++_images_dessinees;
  ++_images;
  arbre_courant = avant && arbre_vivant(avant) ? avant : this;
}

void Arbre::acheminer(Evenement& e) {
  _entree.traiter(e);
  if (e.type == TypeEvenement::fenetre) {
    switch (e.fenetre) {
      case EvenementFenetre::fermeture_demandee: demander_fermeture(); return;
      case EvenementFenetre::focus_gagne: notifier(Notification::focus_gagne); return;
      case EvenementFenetre::focus_perdu: notifier(Notification::focus_perdu); return;
      case EvenementFenetre::pause_application: notifier(Notification::pause_application); return;
      case EvenementFenetre::reprise_application: notifier(Notification::reprise_application); return;
      default: break;
    }
  }
  if (_routeur_ui && _routeur_ui->router(e)) e.traite = true;
  if (e.traite) return;
  preparer_liste_entree();
  // Seuls les noeuds qui écoutent l'entrée, en ordre inverse de l'arbre ; l'état (libéré, désactivé,
  // en pause) est relu à chaque appel.
  for (std::size_t i = _liste_entree.size(); i-- > 0 && !e.traite;) {
    const Entree_& x = _liste_entree[i];
    if (!noeud_vivant(x) || !x.noeud->_entree || !x.noeud->peut_traiter()) continue;
    x.noeud->entree_non_traitee(e);
  }
  filtrer_listes();
}

void Arbre::faire_tics(double delta_jeu) {
  if (_pause) return;
  _reserve_tic += std::max(0.0, delta_jeu);
  // Marge pour les sommes de pas flottants (deux images de 1/60 s à ×1 font un pas).
  while (_reserve_tic >= PAS_TIC - 1e-9) {
    // Un écran qui s'en va, ou la sortie : les pas restants de l'image sont abandonnés.
    if (_quitte || _changement_demande) {
      _reserve_tic = 0.0;
      break;
    }
    _reserve_tic -= PAS_TIC;
    avant_tic.emettre();
    un_tic();
  }
  _reserve_tic = std::max(0.0, _reserve_tic);
}

void Arbre::un_tic() {
  _en_tic = true;
  // Les libérations demandées avant le pas (acheminement, image précédente) gardent leur fin d'image.
  const std::size_t deja = _a_liberer.size();
  // La liste est refaite avant chaque pas : un noeud créé pendant un pas fait le suivant, quelle que
  // soit la cadence des images ; un noeud à libérer ne fait plus de pas.
  preparer_listes();
  const std::size_t n = _liste_tic.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Entree_& e = _liste_tic[i];
    if (!noeud_vivant(e) || !e.noeud->_traitement || e.noeud->_a_liberer) continue;
    if (e.noeud->peut_traiter()) e.noeud->tic(PAS_TIC);
  }
  filtrer_listes();
  // Minuteries et animations de la simulation, après les noeuds.
  const std::uint64_t t = _tics;
  auto avancer = [this, t](auto& liste) {
    for (std::size_t i = 0; i < liste.size(); ++i) {
      auto* o = liste[i].get();
      if (!o->_active || !o->_options.simulation || o->_tic_depart > t) continue;
      if (o->_a_proprietaire && !o->_proprietaire.valide()) {
        o->_active = false;
        continue;
      }
      if (fige(o->_a_proprietaire, o->_proprietaire, o->_options)) continue;
      if (!o->avancer(PAS_TIC) && o->_active) {
        o->_active = false;
        o->finir();
      }
    }
  };
  avancer(_minuteries);
  avancer(_animations);
  ++_tics;
  _en_tic = false;
  // Ce qu'un pas a libéré disparaît avant le suivant : le pas d'après ne le voit plus, à toute cadence.
  if (_a_liberer.size() > deja) {
    std::vector<Lien<Noeud>> avant(_a_liberer.begin(), _a_liberer.begin() + static_cast<std::ptrdiff_t>(deja));
    _a_liberer.erase(_a_liberer.begin(), _a_liberer.begin() + static_cast<std::ptrdiff_t>(deja));
    liberer_en_attente();
    _a_liberer.insert(_a_liberer.begin(), avant.begin(), avant.end());
  }
}

template <class T>
void Arbre::avancer_liste(std::vector<std::unique_ptr<T>>& liste, std::uint64_t n) {
  // Une minuterie créée pendant le rappel d'une autre attend l'image suivante (indices stables).
  for (std::size_t i = 0; i < liste.size(); ++i) {
    T* o = liste[i].get();
    if (!o->_active || o->_options.simulation || o->_image_depart >= n) continue;
    if (o->_a_proprietaire && !o->_proprietaire.valide()) {
      o->_active = false;
      continue;
    }
    if (fige(o->_a_proprietaire, o->_proprietaire, o->_options)) continue;
    if (!o->avancer(o->_options.echelle ? _delta_reel * _echelle : _delta_reel) && o->_active) {
      o->_active = false;
      o->finir();
    }
  }
  std::erase_if(liste, [](const std::unique_ptr<T>& o) { return !o->_active; });
}

void Arbre::avancer_temps() {
  const std::uint64_t n = _images;
  // Minuteries à un coup, puis animations.
  avancer_liste(_minuteries, n);
  avancer_liste(_animations, n);

  // Attentes des routines : celles ajoutées pendant une reprise attendent l'image suivante.
  std::vector<std::shared_ptr<Attente>> attentes;
  attentes.swap(_attentes);
  for (std::size_t i = 0; i < attentes.size(); ++i) {
    auto& a = attentes[i];
    if (!a->active) continue;
    bool prete = false;
    if (a->image_depart >= n) {
      _attentes.push_back(a);
      continue;
    }
    if (a->a_proprietaire && !a->proprietaire.valide()) continue;
    // Hôte désactivé, hors de l'arbre ou arrêté par la pause : l'attente ne reprend pas, quel que
    // soit son genre (un signal déjà reçu ou un résultat déjà là attendent le dégel).
    if (fige(a->a_proprietaire, a->proprietaire, a->options)) {
      _attentes.push_back(a);
      continue;
    }
    if (a->externe) {
      prete = a->pret;
    } else if (a->image) {
      prete = true;
    } else {
      a->restant -= a->options.echelle ? _delta_reel * _echelle : _delta_reel;
      prete = a->restant <= 1e-9;
    }
    if (!prete) {
      _attentes.push_back(a);
      continue;
    }
    a->active = false;
    a->routine.resume();
  }
}

void Arbre::executer_differes() {
  // Un appel différé pendant les appels différés attend la fin de l'image suivante.
  std::vector<Differe> liste;
  liste.swap(_differes);
  for (auto& d : liste) {
    if (d.vie && !d.vie->objet) continue;
    d.f();
  }
}

void Arbre::liberer_en_attente() {
  while (!_a_liberer.empty()) {
    std::vector<Lien<Noeud>> liste;
    liste.swap(_a_liberer);
    for (auto& l : liste) {
      Noeud* n = l.get();
      if (!n) continue;
      if (!n->_parent) {
        // Jamais rattaché (ou déjà détaché) : rien à libérer, un prochain liberer() comptera.
        n->_a_liberer = false;
        continue;
      }
      if (_ecran.get() == n) {
        _ecran.effacer();
        _nom_ecran.clear();
      }
      n->_parent->retirer_enfant(n).reset();
    }
  }
}

void Arbre::demander_liberation(Noeud* n) { _a_liberer.push_back(n); }

void Arbre::differer(std::function<void()> f, const Objet* lie) {
  _differes.push_back({std::move(f), lie ? lie->bloc_vie() : nullptr});
}

// --- Boucle principale ---

int Arbre::executer() {
  using horloge = std::chrono::steady_clock;
  auto avant = horloge::now();
  const double cible = 1.0 / 60.0;
  while (!_quitte) {
    if (Horloges::virtuel()) {
      image(Horloges::pas_virtuel());
      continue;
    }
    auto maintenant = horloge::now();
    double delta = std::chrono::duration<double>(maintenant - avant).count();
    avant = maintenant;
    image(std::min(delta, 0.25));
    // Sans affichage (pas de synchronisation verticale), on ne tourne pas plus vite que 60 images/s.
    if (!_affichage) {
      double passe = std::chrono::duration<double>(horloge::now() - maintenant).count();
      if (passe < cible) std::this_thread::sleep_for(std::chrono::duration<double>(cible - passe));
    }
  }
  return _code_sortie;
}

void Arbre::executer_images(int n, double delta) {
  for (int i = 0; i < n && !_quitte; ++i) image(delta);
}

// --- Entrée ---

void Arbre::injecter(Evenement e) {
  // Un événement injecté sans instant est daté de son injection.
  if (e.instant_us == 0) e.instant_us = Horloges::monotone_us();
  _file.push_back(std::move(e));
}

// --- Écrans ---

void Arbre::enregistrer_ecran(std::string nom, FabriqueEcran f) { _fabriques[std::move(nom)] = std::move(f); }

bool Arbre::changer_ecran(const std::string& nom) {
  if (!_fabriques.count(nom)) {
    avertir("écran inconnu : " + nom);
    return false;
  }
  _ecran_demande = nom;
  _changement_demande = true;
  return true;
}

void Arbre::recharger_ecran() {
  if (_nom_ecran.empty()) return;
  changer_ecran(_nom_ecran);
}

void Arbre::changer_ecran_maintenant() {
  _changement_demande = false;
  std::string nom = std::move(_ecran_demande);
  _ecran_demande.clear();
  if (Noeud* ancien = _ecran.get()) {
    _ecran.effacer();
    if (ancien->_parent) ancien->_parent->retirer_enfant(ancien).reset();
  }
  _nom_ecran.clear();
  // Le nouvel écran se fabrique comme un écran ouvert à côté, l'ancien étant parti.
  ouvrir_ecran_a_cote(nom);
}

Noeud* Arbre::ouvrir_ecran_a_cote(const std::string& nom) {
  auto it = _fabriques.find(nom);
  if (it == _fabriques.end()) {
    avertir("écran inconnu : " + nom);
    return nullptr;
  }
  std::unique_ptr<Noeud> ecran = it->second();
  if (!ecran) return nullptr;
  if (ecran->nom().empty()) ecran->regler_nom(nom);
  Noeud* p = ecran.get();
  _ecran = p;
  _nom_ecran = nom;
  _racine->ajouter_enfant(std::move(ecran));
  return p;
}

void Arbre::regler_ecran_courant(Noeud* ecran, std::string nom) {
  _ecran = ecran;
  _nom_ecran = ecran ? (nom.empty() ? ecran->nom() : std::move(nom)) : std::string();
}

// --- Fenêtre et sortie ---

void Arbre::notifier(Notification n) {
  // Tous les noeuds de l'arbre sont prévenus, même en pause ou désactivés.
  std::vector<Lien<Noeud>> tous;
  std::vector<Noeud*> pile{_racine.get()};
  while (!pile.empty()) {
    Noeud* x = pile.back();
    pile.pop_back();
    tous.emplace_back(x);
    for (std::size_t i = x->_enfants.size(); i-- > 0;) pile.push_back(x->_enfants[i].get());
  }
  for (auto& l : tous)
    if (Noeud* x = l.get(); x && x->_arbre == this) x->notification(n);
}

void Arbre::demander_fermeture() {
  notifier(Notification::fermeture_demandee);
  if (_quitter_sur_fermeture) quitter(0);
}

void Arbre::quitter(int code) {
  _quitte = true;
  _code_sortie = code;
}

// --- Temps ---

PoigneeMinuterie Arbre::minuterie(double secondes, Noeud* proprietaire, OptionsTemps o) {
  auto m = std::make_unique<Minuterie>();
  m->_restant = secondes;
  m->_options = o;
  m->_a_proprietaire = proprietaire != nullptr;
  m->_proprietaire = proprietaire;
  m->_image_depart = _images;
  m->_tic_depart = _en_tic ? _tics + 1 : _tics;
  _minuteries.push_back(std::move(m));
  return _minuteries.back().get();
}

PoigneeMinuterie Arbre::apres(double secondes, Noeud* proprietaire, std::function<void()> f, OptionsTemps o) {
  PoigneeMinuterie m = minuterie(secondes, proprietaire, o);
  m->ecoulee.connecter(proprietaire, std::move(f));
  return m;
}

PoigneeAnimation Arbre::animer(Noeud* proprietaire) {
  auto a = std::make_unique<Animation>();
  a->_a_proprietaire = proprietaire != nullptr;
  a->_proprietaire = proprietaire;
  a->_image_depart = _images;
  a->_tic_depart = _en_tic ? _tics + 1 : _tics;
  a->_options = OptionsTemps::jeu();
  _animations.push_back(std::move(a));
  return _animations.back().get();
}

void detail::inscrire_attente(const std::shared_ptr<Attente>& a, std::coroutine_handle<> h, PromesseBase* p) {
  a->routine = h;
  Noeud* hote = p ? p->hote : nullptr;
  a->a_proprietaire = hote != nullptr;
  a->proprietaire = hote;
  Arbre* arbre = hote && hote->arbre() ? hote->arbre() : Arbre::courant();
  if (arbre) arbre->ajouter_attente(a);
}

void Arbre::ajouter_attente(std::shared_ptr<Attente> a) {
  a->image_depart = _images;
  _attentes.push_back(std::move(a));
}

}  // namespace moteur
