#pragma once
// Noeud : élément nommé de l'arbre, possédé par son parent.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/noyau/objet.h"

namespace moteur {

class Arbre;
template <class T>
class Tache;
namespace detail {
struct PromesseBase;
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
  // Le noeud tourne-t-il dans l'état actuel de l'arbre (pause, modes hérités) ?
  bool peut_traiter() const;
  // Active l'appel de traiter() à chaque image (actif par défaut si la classe le redéfinit).
  void regler_traitement(bool actif);
  bool traitement_actif() const { return _traitement; }
  void regler_entree_active(bool actif);

  // Lance une routine possédée par ce noeud : elle s'arrête quand le noeud est libéré.
  template <class T>
  void lancer(Tache<T> t);
  std::size_t nombre_routines() const { return _routines.size(); }

  // Appel différé à la fin de l'image, annulé si le noeud disparaît avant.
  void differer(std::function<void()> f);

 protected:
  // Rappels (à redéfinir) :
  virtual void entree_arbre() {}
  virtual void pret() {}                        // une fois, à la première entrée dans l'arbre
  virtual void sortie_arbre() {}
  virtual void traiter(double delta) {}          // chaque image, delta = temps réel × échelle
  virtual void entree_non_traitee(Evenement& e) {}  // entrée que personne n'a prise
  virtual void notification(Notification n) {}
  // L'ordre des enfants a changé (deplacer_enfant) : une boîte de l'interface refait sa disposition.
  virtual void ordre_enfants_change() {}

 private:
  friend class Arbre;
  friend struct detail::PromesseBase;
  void entrer(Arbre* a);
  void sortir();
  void oublier_routine(std::coroutine_handle<> h);
  std::string nom_libre(std::string nom);

  std::string _nom;
  Noeud* _parent = nullptr;
  Arbre* _arbre = nullptr;
  std::vector<std::unique_ptr<Noeud>> _enfants;
  std::unordered_map<std::string, Noeud*> _index_noms;  // enfants par nom
  std::unordered_map<std::string, int> _suffixes;       // dernier suffixe donné par nom
  std::vector<std::coroutine_handle<>> _routines;
  ModeTraitement _mode = ModeTraitement::herite;
  bool _traitement = true;
  bool _entree = true;
  bool _a_liberer = false;
  bool _pret_fait = false;
};

}  // namespace moteur
