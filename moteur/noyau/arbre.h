#pragma once
// Arbre : la racine, la boucle d'images, la pause et l'échelle du temps, les écrans,
// la file d'événements, les minuteries, animations et attentes des routines.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "moteur/base/signal.h"
#include "moteur/entree/entree.h"
#include "moteur/noyau/affichage.h"
#include "moteur/noyau/animation.h"
#include "moteur/noyau/dessin2d.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "moteur/noyau/temps.h"

namespace moteur {

// Acheminement vers l'interface (contrôles, du plus haut au plus bas) ; rend true si pris.
class RouteurUi {
 public:
  virtual ~RouteurUi() = default;
  virtual bool router(Evenement& e) = 0;
};

// Ce qu'un module au-dessus du noyau attache à un arbre (le gestionnaire de l'interface) : possédé par
// l'arbre, détruit après ses noeuds.
class ExtensionArbre {
 public:
  virtual ~ExtensionArbre() = default;
};

class Arbre {
 public:
  Arbre();
  ~Arbre();
  Arbre(const Arbre&) = delete;
  Arbre& operator=(const Arbre&) = delete;

  // L'arbre de l'exécution : celui qui passe une image, sinon le dernier créé encore vivant (quel que
  // soit l'ordre des destructions).
  static Arbre* courant();

  Noeud& racine() { return *_racine; }
  // Noeud directement sous la racine (services, robot).
  Noeud* service(std::string_view nom) const { return _racine->trouver(nom); }
  // Service par son type : le premier noeud directement sous la racine qui en est un (une classe dérivée
  // compte), nul sinon. Le nom du noeud n'y est pour rien.
  template <class T>
  T* service() const {
    for (const auto& e : _racine->enfants())
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
  }

  // --- Boucle ---
  // Une image : événements, acheminement, traitement, temps, appels différés, libérations,
  // changement d'écran, dessin, compte.
  void image(double delta_reel);
  // Boucle principale jusqu'à quitter() ; rend le code de sortie.
  // En temps virtuel chaque image avance de Horloges::pas_virtuel() sans attendre.
  int executer();
  // Essais : n images de `delta` secondes réelles, sans dormir (s'arrête si quitter() est appelé).
  void executer_images(int n, double delta);
  std::uint64_t images() const { return _images; }
  std::uint64_t images_dessinees() const { return _images_dessinees; }
  double delta_reel() const { return _delta_reel; }
  double delta_jeu() const { return _delta_reel * _echelle; }

  // --- Pas fixes de la simulation ---
  // Le temps de jeu avance par pas de PAS_TIC secondes, autant par image que le temps de jeu écoulé
  // en demande (×6 fait six fois plus de pas, jamais un pas plus long) ; rien pendant la pause.
  static constexpr double PAS_TIC = 1.0 / 30.0;
  // Nombre de pas faits depuis la création de l'arbre.
  std::uint64_t tics() const { return _tics; }
  // Part du pas suivant déjà écoulée, dans [0, 1) : le dessin place les unités entre leurs deux
  // derniers états.
  double fraction_tic() const { return _reserve_tic / PAS_TIC; }
  // Vrai pendant un pas (les noeuds, puis les minuteries de simulation).
  bool en_tic() const { return _en_tic; }
  // Émis avant chaque pas, hors du pas, l'entrée de l'image déjà acheminée : qui relève une entrée
  // tenue pour chaque pas (touches, manches) la remet ici, en ordre que ce pas exécutera.
  Signal<> avant_tic;

  // --- Pause et échelle du temps ---
  void regler_pause(bool p) { _pause = p; }
  bool pause() const { return _pause; }
  void regler_echelle_temps(double e) { _echelle = e; }
  double echelle_temps() const { return _echelle; }

  // --- Entrée ---
  // Ajoute un événement à la file : traité à l'image suivante, dans l'ordre, comme un réel.
  void injecter(Evenement e);
  Entree& entree() { return _entree; }
  void regler_routeur_ui(RouteurUi* r) { _routeur_ui = r; }
  RouteurUi* routeur_ui() const { return _routeur_ui; }
  std::size_t evenements_en_attente() const { return _file.size(); }

  // --- Appels différés (fin de l'image) ---
  void differer(std::function<void()> f, const Objet* lie = nullptr);

  // --- Écrans ---
  using FabriqueEcran = std::function<std::unique_ptr<Noeud>()>;
  void enregistrer_ecran(std::string nom, FabriqueEcran f);
  // Un programme sans cet écran (ses essais montrent ce que font les autres écrans sans lui).
  void oublier_ecran(const std::string& nom) { _fabriques.erase(nom); }
  bool ecran_connu(const std::string& nom) const { return _fabriques.count(nom) != 0; }
  // Remplace l'écran courant à la fin de l'image (false si le nom est inconnu).
  bool changer_ecran(const std::string& nom);
  void recharger_ecran();
  // Crée un écran tout de suite, à côté de l'écran courant qui reste vivant ; il devient courant.
  Noeud* ouvrir_ecran_a_cote(const std::string& nom);
  // Désigne un noeud déjà dans l'arbre comme écran courant (retour vers un écran suspendu).
  void regler_ecran_courant(Noeud* ecran, std::string nom = {});
  Noeud* ecran_courant() const { return _ecran.get(); }
  std::uint64_t id_ecran_courant() const { return _ecran ? _ecran->id() : 0; }
  const std::string& nom_ecran_courant() const { return _nom_ecran; }

  // --- Fenêtre et sortie ---
  // Demande de fermeture : notifiée à chaque noeud ; ne quitte que si quitter_sur_fermeture().
  void demander_fermeture();
  void regler_quitter_sur_fermeture(bool q) { _quitter_sur_fermeture = q; }
  bool quitter_sur_fermeture() const { return _quitter_sur_fermeture; }
  void notifier(Notification n);
  void quitter(int code = 0);
  bool quitte() const { return _quitte; }
  int code_sortie() const { return _code_sortie; }

  // --- Affichage ---
  void regler_affichage(Affichage* a) { _affichage = a; }
  // false dans une exécution sans affichage.
  bool affichage() const { return _affichage != nullptr; }
  // La fenêtre (titre, rendu forcé, échelle du contenu) : l'affichage branché, sinon un affichage nul.
  Affichage& fenetre() { return _affichage ? *_affichage : _affichage_nul; }
  // Ce que la passe 2D dessine par-dessus la vue 3D (l'interface s'y inscrit).
  void regler_source_2d(SourceDessin2D* s) { _source_2d = s; }
  SourceDessin2D* source_2d() const { return _source_2d; }

  // --- Extensions (possédées par l'arbre, une par type) ---
  template <class T>
  T* extension() const {
    auto it = _extensions.find(std::type_index(typeid(T)));
    return it == _extensions.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& ajouter_extension(std::unique_ptr<T> e) {
    T& r = *e;
    _extensions[std::type_index(typeid(T))] = std::move(e);
    return r;
  }

  // --- Temps ---
  // La poignée rendue reste sûre après la fin (elle se lit nulle, arreter() ne fait rien).
  PoigneeMinuterie minuterie(double secondes, Noeud* proprietaire = nullptr, OptionsTemps o = OptionsTemps::jeu());
  // Raccourci : appelle f après `secondes`.
  PoigneeMinuterie apres(double secondes, Noeud* proprietaire, std::function<void()> f,
                         OptionsTemps o = OptionsTemps::jeu());
  PoigneeAnimation animer(Noeud* proprietaire = nullptr);
  std::size_t nombre_minuteries() const { return _minuteries.size(); }
  std::size_t nombre_animations() const { return _animations.size(); }

  // Routines : lancées sous la racine si aucun noeud ne les possède.
  template <class T>
  void lancer(Tache<T> t) {
    _racine->lancer(std::move(t));
  }
  void ajouter_attente(std::shared_ptr<Attente> a);

  // Interne : l'arbre a changé (ordre de traitement et modes effectifs à recalculer).
  void marquer_modifie() {
    _liste_valide = false;
    _liste_entree_valide = false;
    _ajouts.clear();
    marquer_modes();
  }
  // Interne : un sous-arbre vient d'entrer (ses noeuds seront insérés à leur place dans les listes) ou
  // d'en sortir (ses entrées, périmées, sont sautées puis ôtées).
  void noter_ajout(Noeud* n);
  void noter_retrait() {
    _liste_entree_valide = false;
    _filtrer_listes = true;
    marquer_modes();
  }
  void demander_liberation(Noeud* n);

 private:
  friend class Noeud;
  struct Entree_ {
    Noeud* noeud;
    std::shared_ptr<BlocVie> vie;
    std::uint64_t inscription;  // celle du noeud à son entrée dans la liste
  };
  static Entree_ entree_de(Noeud* n) { return {n, n->bloc_vie(), n->_inscription}; }
  void marquer_modes() {
    // Numéro unique entre tous les arbres : un noeud passé d'un arbre à l'autre ne garde pas un cache faux.
    _version_modes = ++_derniere_version_modes;
  }
  // Les listes à jour avant une étape : refaites en entier après un changement de mode, de traitement ou
  // d'ordre des enfants ; après des ajouts seulement, les sous-arbres entrés y sont insérés à leur place.
  void preparer_listes();
  void preparer_liste_entree();
  void reconstruire_liste();
  void inserer_ajouts();
  // Parcours préfixe du sous-arbre de r, dans l'ordre de traitement : f pour chaque noeud, un sous-arbre
  // désactivé sauté en entier. La pile est prêtée par l'appelant.
  template <class F>
  static void parcourir_actifs(Noeud* r, std::vector<Noeud*>& pile, F&& f);
  // Vrai quand a précède b dans l'ordre préfixe de l'arbre (un ancêtre précède ses descendants).
  static bool precede(const Noeud* a, const Noeud* b);
  // Un noeud sorti de l'arbre depuis son entrée dans la liste (même s'il y est revenu ailleurs) n'y est
  // plus à sa place : son entrée est périmée.
  bool noeud_vivant(const Entree_& e) const {
    return e.vie->objet != nullptr && e.noeud->_arbre == this && e.noeud->_inscription == e.inscription;
  }
  bool fige(bool a_proprietaire, const Lien<Noeud>& proprietaire, const OptionsTemps& o) const;
  void filtrer_listes();
  void acheminer(Evenement& e);
  void avancer_temps();
  void faire_tics(double delta_jeu);
  void un_tic();
  template <class T>
  void avancer_liste(std::vector<std::unique_ptr<T>>& liste, std::uint64_t n);
  void executer_differes();
  void liberer_en_attente();
  void changer_ecran_maintenant();

  std::unique_ptr<Noeud> _racine;
  std::vector<Entree_> _liste;         // noeuds traités, dans l'ordre de l'arbre
  std::vector<Entree_> _liste_entree;  // noeuds qui écoutent l'entrée non traitée, même ordre
  std::vector<Entree_> _liste_tic;     // noeuds qui font un pas de simulation, même ordre
  bool _liste_valide = false;
  // La liste d'entrée n'est refaite que quand un événement doit y passer (une partie sans affichage
  // n'en reçoit presque aucun, et chaque noeud y reste tant qu'il n'en a pas vu un).
  bool _liste_entree_valide = false;
  bool _filtrer_listes = false;       // un noeud s'est révélé sans traiter() ou sans entrée
  std::vector<Entree_> _ajouts;       // sous-arbres entrés depuis la dernière mise à jour des listes
  std::uint64_t _marque_ajouts = 0;   // numéro de la dernière insertion (noeuds déjà insérés)
  std::uint64_t _version_modes = ++_derniere_version_modes;
  static inline std::uint64_t _derniere_version_modes = 0;
  Entree _entree;
  std::vector<Evenement> _file;
  RouteurUi* _routeur_ui = nullptr;
  Affichage* _affichage = nullptr;
  AffichageNul _affichage_nul;
  SourceDessin2D* _source_2d = nullptr;

  bool _pause = false;
  double _echelle = 1.0;
  double _delta_reel = 0.0;
  double _reserve_tic = 0.0;  // temps de jeu pas encore fait en pas
  std::uint64_t _tics = 0;
  bool _en_tic = false;
  std::uint64_t _images = 0, _images_dessinees = 0;

  struct Differe {
    std::function<void()> f;
    std::shared_ptr<BlocVie> vie;  // nul : appel lié à rien
  };
  std::vector<Differe> _differes;
  std::vector<Lien<Noeud>> _a_liberer;

  std::map<std::string, FabriqueEcran> _fabriques;
  Lien<Noeud> _ecran;
  std::string _nom_ecran;
  std::string _ecran_demande;
  bool _changement_demande = false;

  bool _quitter_sur_fermeture = true;
  bool _quitte = false;
  int _code_sortie = 0;

  std::vector<std::unique_ptr<Minuterie>> _minuteries;
  std::vector<std::unique_ptr<Animation>> _animations;
  std::vector<std::shared_ptr<Attente>> _attentes;
  std::unordered_map<std::type_index, std::unique_ptr<ExtensionArbre>> _extensions;
};

}  // namespace moteur
