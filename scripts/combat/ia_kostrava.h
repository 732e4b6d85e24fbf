#pragma once
// L'adversaire : groupes, cibles, réactions, préparation défensive, génie et artillerie.
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/tache.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"

namespace jeu {

class Unite;
struct Section;
struct Epaulement;

// Note de l'IA sur un tir d'artillerie demandé.
struct NoteArti {
  std::string genre;
  std::string nom;
  glm::vec3 pos{0.0f};
};

// Un groupe de manoeuvre de l'IA.
struct GroupeIA {
  std::string nom;                          // "choc", "garde" ou "escorte"
  std::vector<moteur::LienTenu<Unite>> unites;  // absents et morts écartés à l'usage
  std::string etat;                         // "attente", "consigne" ou "garde"
  moteur::LienTenu<Unite> cible;
  double attente = 0.0;
};

// Un ouvrage prévu pour les sapeurs.
struct TacheGenie {
  std::string ouvrage;
  glm::vec3 point{0.0f};
};

class IAKostrava : public ComposantBataille {
 public:
  IAKostrava();

  static constexpr int CAMP = 1;
  static constexpr double PERIODE = 1.5;
  static constexpr double PORTEE_REACTION = 700.0;
  static constexpr double PORTEE_CONVOI = 1100.0;
  static constexpr double DISTANCE_BONDS = 280.0;
  static constexpr double DELAI_INFANTERIE = 6.0;
  static constexpr double MEMOIRE_BATTERIE = 30.0;
  static constexpr std::size_t MAX_CIBLES_ARTI = 20;
  static inline const glm::vec3 AUCUN{std::numeric_limits<float>::infinity()};

  // L'adversaire pense ; coupé par une mise en scène, son pas ne fait rien (il reste dans la liste des
  // pas : rallumé au début d'un pas, il pense dans ce pas même, qu'il soit joué ou rejoué).
  bool pense = true;
  // Toujours trois, dans l'ordre choc, garde, escorte (vides avant l'installation).
  std::vector<GroupeIA> groupes;
  moteur::LienTenu<Unite> grive;
  moteur::LienTenu<Unite> guetteur;
  moteur::PartTenue<Section> peloton;
  std::vector<moteur::LienTenu<Unite>> infanterie;
  moteur::PartTenue<Section> section_inf;
  moteur::LienTenu<Unite> sapeurs, piece, depanneur;
  moteur::LienTenu<Unite> char_rempart;
  glm::vec3 point_defense = AUCUN, point_batterie = AUCUN, lieu_epaulement = AUCUN;
  std::vector<TacheGenie> taches_genie;
  std::vector<glm::vec3> mines_signalees;
  int tirs_arti = 0;
  std::vector<NoteArti> cibles_arti;
  glm::vec3 _carriere{0.0f}, _patrouille_a{0.0f}, _patrouille_b{0.0f};
  double _t_pense = 2.0;
  double _t_inf = DELAI_INFANTERIE;
  bool installee = false;

  GroupeIA* groupe(const std::string& nom);
  // Note un tir d'artillerie ; la liste ne garde que les MAX_CIBLES_ARTI dernières.
  void noter_cible_arti(NoteArti n);

  virtual void unite_perdue(Unite& u);
  virtual void sous_le_feu(Unite& u, const glm::vec3& origine);
  void renfort_arrive(Unite& u);
  void guetteur_demasque(Unite& u);

  static bool _vivant(const Unite* u);
  glm::vec3 _dir_menace(const glm::vec3& p) const;

  // Étapes (publiques pour les essais).
  void _installer();
  void _penser_tout();
  // Un ordre de l'adversaire, donné par la porte des ordres de la bataille.
  void _ordre(Ordre::Genre g, const std::vector<Unite*>& unites, std::vector<glm::vec3> points, double rayon = 0.0,
              moteur::Lien<Unite> cible = {});
  void _penser(GroupeIA& g);
  void _consigne_groupe(GroupeIA& g, const std::vector<Unite*>& unites);
  void _guetter();
  // Préparation défensive (une fois, à l'installation), puis à chaque pensée l'infanterie, le génie et
  // l'artillerie, dans cet ordre.
  virtual void _preparer_terrain();
  virtual void _infanterie();
  virtual void _genie();
  virtual void _artillerie();
  // Lieu de vue vers la menace, lieu masqué à sa vue, autour d'un centre.
  glm::vec3 _lieu_vue(const glm::vec3& centre, double rayon) const;
  glm::vec3 _lieu_masque(const glm::vec3& centre, double rayon) const;
  // L'épaulement de l'adversaire utilisable près du lieu prévu ; nul sans.
  std::shared_ptr<Epaulement> _epaulement_kostrava();
  std::shared_ptr<const Epaulement> _epaulement_kostrava() const;
  template <class Soi>
  static auto _epaulement_de(Soi& soi) -> decltype(soi.jeu->genie()->epaulements.front().partage());
  // Une mine du joueur a sauté sous une unité de l'adversaire.
  void mine_sautee(const glm::vec3& p);

 protected:
  void tic(double pas) override;

 private:
  // Distance au sol, sans la hauteur.
  static double _dist_sol(const glm::vec3& a, const glm::vec3& b);
  // Une route donnée directement à une unité (la pièce vers sa batterie, le guetteur qui flâne ou rentre).
  void _router(Unite& u, const glm::vec3& p);
};

}  // namespace jeu
