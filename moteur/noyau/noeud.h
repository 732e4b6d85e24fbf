#pragma once
// Noeud : élément nommé de l'arbre, possédé par son parent.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "moteur/base/objet.h"
#include "moteur/entree/evenements.h"

namespace moteur {
class Noeud;
}

// Un noeud tenu par std::unique_ptr<Noeud> (ce que possèdent les parents) meurt par finir_vie() avant
// ses destructeurs : pendant sa destruction, rien ne le lit vivant. Déclaré avant tout usage de
// std::unique_ptr<Noeud>.
template <>
struct std::default_delete<moteur::Noeud> {
  constexpr default_delete() noexcept = default;
  template <class U>
    requires std::is_convertible_v<U*, moteur::Noeud*>
  default_delete(const std::default_delete<U>&) noexcept {}
  void operator()(moteur::Noeud* n) const;
};

namespace moteur {

class Arbre;
template <class T>
class Tache;
class FermetureTenue;
namespace detail {
struct PromesseBase;
// L'hôte d'une sous-routine meurt : elle est détruite, son appelant reprend (voir tache.h).
void interrompre_invite(PromesseBase* p, Noeud* hote);
}

// Mode de traitement : qui s'arrête quand le jeu est en pause.
enum class ModeTraitement : std::uint8_t {
  herite,     // comme le parent (la racine est « pausable »)
  pausable,   // arrêté pendant la pause
  toujours,   // tourne aussi pendant la pause
  desactive,  // rien ne tourne dans ce sous-arbre, enfants « toujours » compris
};

// Notifications envoyées à chaque noeud de l'arbre.
enum class Notification : std::uint8_t {
  fermeture_demandee,
  focus_perdu,
  focus_gagne,
  pause_application,
  reprise_application,
};

class Noeud : public Objet {
 public:
  explicit Noeud(std::string nom = {});
  // Un noeud détruit par le moteur (libéré, enfant retiré puis jeté, fin de l'arbre) est déjà mort à
  // ce point : liens nuls, routines finies, enfants détruits (voir finir_vie).
  ~Noeud() override;

  // --- Nom et hiérarchie ---
  const std::string& nom() const { return _nom; }
  void regler_nom(std::string nom);
  Noeud* parent() const { return _parent; }
  Arbre* arbre() const { return _arbre; }
  bool dans_arbre() const { return _arbre != nullptr; }

  // Ajoute un enfant (à la fin, ou à l'indice donné). Un nom déjà pris chez les frères reçoit un suffixe.
  Noeud* ajouter_enfant(std::unique_ptr<Noeud> enfant, int indice = -1);
  template <class T>
  T* ajouter(std::unique_ptr<T> enfant, int indice = -1) {
    T* p = enfant.get();
    ajouter_enfant(std::unique_ptr<Noeud>(std::move(enfant)), indice);
    return p;
  }
  template <class T, class... A>
  T* creer(A&&... args) {
    return ajouter(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Retire l'enfant de l'arbre et en rend la possession.
  std::unique_ptr<Noeud> retirer_enfant(Noeud* enfant);
  // Déplace ce noeud sous un autre parent (même nom, à la fin).
  void deplacer_vers(Noeud* nouveau_parent, int indice = -1);
  void deplacer_enfant(Noeud* enfant, int indice);

  std::size_t nombre_enfants() const { return _enfants.size(); }
  Noeud* enfant(std::size_t i) const { return _enfants[i].get(); }
  const std::vector<std::unique_ptr<Noeud>>& enfants() const { return _enfants; }
  int indice() const;

  // Enfant direct par nom.
  Noeud* trouver(std::string_view nom) const;
  template <class T>
  T* trouver_type(std::string_view nom) const {
    return dynamic_cast<T*>(trouver(nom));
  }
  // Chemin relatif « a/b/c » (« .. » remonte) ; un chemin qui commence par « / » part de la racine.
  Noeud* noeud(std::string_view chemin) const;
  // Premier descendant portant ce nom (parcours en profondeur).
  Noeud* trouver_descendant(std::string_view nom) const;
  bool est_ancetre_de(const Noeud* n) const;
  std::string chemin() const;

  // Libère le noeud à la fin de l'image (il est retiré de l'arbre à ce moment).
  void liberer();
  bool libere_demande() const { return _a_liberer; }

  // --- Traitement ---
  void regler_mode(ModeTraitement m);
  ModeTraitement mode() const { return _mode; }
  // Mode effectif : `desactive` si lui ou un ancêtre l'est, sinon le premier mode explicite en
  // remontant (la racine est `pausable`). Gardé en cache jusqu'au prochain changement de mode ou
  // déplacement dans l'arbre.
  ModeTraitement mode_effectif() const;
  // Le noeud tourne-t-il dans l'état actuel de l'arbre (pause, modes hérités) ?
  bool peut_traiter() const;
  // Active l'appel de traiter() à chaque image et de tic() à chaque pas (actifs par défaut si la classe
  // les redéfinit).
  void regler_traitement(bool actif);
  bool traitement_actif() const { return _traitement; }
  void regler_entree_active(bool actif);

  // Lance une routine possédée par ce noeud : elle s'arrête quand le noeud est libéré.
  template <class T>
  void lancer(Tache<T> t);
  // Forme qui prend un appelable rendant une Tache (un lambda qui capture) : l'appelable est gardé
  // en vie aussi longtemps que la routine, ses captures restent valides. Un lambda qui capture et qui
  // est lui-même la routine prend un FermetureTenue (tache.h), que cette forme seule lui passe.
  template <class F>
    requires std::is_invocable_v<F&> || std::is_invocable_v<F&, FermetureTenue>
  void lancer(F f);
  std::size_t nombre_routines() const { return _routines.size(); }

  // Appel différé à la fin de l'image, annulé si le noeud disparaît avant.
  void differer(std::function<void()> f);

 protected:
  // Rappels (à redéfinir) :
  virtual void entree_arbre() {}
  virtual void pret() {}                        // une fois, à la première entrée dans l'arbre
  virtual void sortie_arbre() {}
  // Chaque image, delta = temps réel × échelle. La version de base ne fait rien et retire le noeud de
  // la liste des noeuds traités : une redéfinition ne l'appelle pas.
  virtual void traiter(double delta);
  // Pas fixe de la simulation : `pas` = Arbre::PAS_TIC secondes de jeu, appelé zéro, une ou plusieurs
  // fois par image selon le temps de jeu écoulé, jamais pendant la pause, avant traiter(). Même règle :
  // la version de base retire le noeud de la liste des pas.
  virtual void tic(double pas);
  // Entrée que personne n'a prise. Même règle : la version de base retire le noeud de l'acheminement.
  virtual void entree_non_traitee(Evenement& e);
  virtual void notification(Notification n) {}
  // L'ordre des enfants a changé (deplacer_enfant) : une boîte de l'interface refait sa disposition.
  virtual void ordre_enfants_change() {}

 private:
  friend class Arbre;
  friend struct detail::PromesseBase;
  friend void detail::interrompre_invite(detail::PromesseBase*, Noeud*);
  friend struct std::default_delete<Noeud>;
  template <class T>
  void lancer_poignee(T h);
  void entrer(Arbre* a);
  void sortir();
  void oublier_routine(std::coroutine_handle<> h);
  void ajouter_routine(std::coroutine_handle<> h);
  std::string nom_libre(std::string nom);
  // Marque le noeud mort, finit ses routines (et les sous-routines qui tournent sur lui pour d'autres)
  // et détruit ses enfants, avant le corps de tout destructeur. Sans effet la seconde fois.
  void finir_vie();

  std::string _nom;
  Noeud* _parent = nullptr;
  Arbre* _arbre = nullptr;
  std::vector<std::unique_ptr<Noeud>> _enfants;
  std::unordered_map<std::string, Noeud*> _index_noms;  // enfants par nom
  std::unordered_map<std::string, int> _suffixes;       // dernier suffixe donné par nom
  std::vector<std::coroutine_handle<>> _routines;
  // Sous-routines qui tournent sur ce noeud pour une routine d'un autre noeud : elles meurent avec lui.
  std::vector<detail::PromesseBase*> _invites;
  ModeTraitement _mode = ModeTraitement::herite;
  mutable ModeTraitement _mode_cache = ModeTraitement::pausable;
  mutable std::uint64_t _version_mode = 0;  // version des modes de l'arbre du cache (0 : aucun)
  std::uint64_t _entrees = 0;               // compte des entrées : une sortie ne défait que la sienne
  std::uint64_t _inscription = 0;           // compte des sorties : périme les entrées des listes de l'arbre
  std::uint64_t _marque_ajouts = 0;         // insertion des listes qui a déjà pris ce noeud
  bool _traitement = true;
  bool _entree = true;
  bool _sans_traiter = false;  // traiter() n'est pas redéfini (vu au premier appel)
  bool _sans_tic = false;      // tic() non plus
  bool _sans_entree = false;   // entree_non_traitee() non plus
  bool _a_liberer = false;
  bool _pret_fait = false;
  bool _en_sortie = false;
  bool _fin_vie = false;
};

}  // namespace moteur

