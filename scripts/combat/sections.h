#pragma once
// Sections (infanterie), pelotons (chars lourds) et groupes de spécialité : formation, noms, fanion du
// chef, succession, renforts, et les missions menées par bonds de couvert en couvert.
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Une section, un peloton ou un groupe de spécialité. Partagée : la liste du composant la tient, et
// chaque membre dans son champ `section`.
struct Section {
  int camp = 0;
  std::string genre;       // "section", "peloton", ou le genre d'une spécialité ("mortiers"…)
  std::string nom;
  // Membres dans l'ordre de formation ; les morts et les partis y restent, les renforts s'ajoutent.
  // Des liens tenus : une unité libérée se lit vide, et une section lue ne mène qu'à des unités en lecture.
  std::vector<moteur::LienTenu<Unite>> unites;
  moteur::LienTenu<Unite> chef;
  std::string mission;     // "" sans mission, sinon une clé de NOMS_MISSIONS
  glm::vec3 but{std::numeric_limits<float>::infinity()};
  moteur::LienTenu<Unite> cible;
  bool _avec_cible = false;  // une cible a été donnée (le lien seul ne dit pas qu'elle a disparu)
  std::string etat;        // "", "tenir", "embuscade", "escorte", "bond", "pause", "assaut", "contact"
  std::array<std::vector<moteur::LienTenu<Unite>>, 2> groupes;  // les deux groupes qui bondissent tour à tour
  int bond = 0;            // indice du groupe qui bouge
  double t = 0.0;          // temps passé dans la pause entre deux bonds
  double coord_jusqu = -1.0;
  double declenche = -1.0;
  std::string contact;     // dernier contact de la reconnaissance, « type à N m »
  int pas_bonds = 0;
  std::string specialite;
  moteur::LienTenu<Unite> veilleur;  // robot humanoïde qui accompagne la section (géré par les robots)
};

// Résumé d'une section pour la barre de la compagnie.
struct EtatSection {
  int vivants = 0;
  int total = 0;
  double pv = 0.0;  // moyenne des points de vie relatifs des vivants
  bool feu = false; // un vivant au moins est sous le feu
};

class Sections : public ComposantBataille {
 public:
  Sections();

  static constexpr int TAILLE_MAX = 4;
  static constexpr double COORD_REDUITE = 20.0;
  static constexpr double PRECISION_REDUITE = 0.8;
  // Missions.
  static constexpr double PERIODE = 0.5;
  static constexpr double PAS_BOND = 80.0;
  static constexpr double PAUSE_BOND = 2.0;
  static constexpr double RAYON_TENIR = 60.0;
  static constexpr double PORTEE_EMBUSCADE_PIED = 120.0;
  static constexpr double PORTEE_EMBUSCADE_VEH = 200.0;
  static constexpr double DUREE_EMBUSCADE = 20.0;
  static constexpr double VITESSE_RECO = 0.6;
  static constexpr int BONDS_MAX = 14;

  // Missions et leurs libellés, dans l'ordre des boutons.
  static const std::vector<std::pair<std::string, std::string>> NOMS_MISSIONS;

  // Tous les groupes des deux camps, dans l'ordre de création ; jamais retirés. Tenus : le composant lu
  // ne mène qu'à des sections en lecture.
  std::vector<moteur::PartTenue<Section>> liste;
  // Bonds lancés par toutes les sections depuis le début de la bataille.
  int bonds_faits = 0;

  // --- Classement et formation ---
  // "section", "peloton" ou "" pour une unité, ou pour une ligne de la table des types.
  static std::string genre_section(const Unite& u);
  static std::string genre_type(const std::string& type);
  // Découpe n candidats en groupes consécutifs d'au plus TAILLE_MAX : les tailles, dans l'ordre.
  static std::vector<int> tailles_groupes(int n);
  // Sections et pelotons que `former` ferait d'une liste de types : (genre, indices dans la liste).
  static std::vector<std::pair<std::string, std::vector<int>>> groupes_grille(const std::vector<std::string>& types);
  // Sections puis pelotons du camp parmi les unités données ; rend les nouvelles fiches.
  std::vector<std::shared_ptr<Section>> former(int camp, const std::vector<Unite*>& unites);
  // Groupes de spécialité (éclaireurs, reco, mortiers, artillerie, génie) du camp.
  std::vector<std::shared_ptr<Section>> former_compagnie(int camp, const std::vector<Unite*>& unites);
  // Mêmes formations pour le camp de la première unité de la liste.
  std::vector<std::shared_ptr<Section>> former(const std::vector<Unite*>& unites);
  std::vector<std::shared_ptr<Section>> former_compagnie(const std::vector<Unite*>& unites);

  // --- Questions ---
  // Les groupes du camp dans l'ordre de la compagnie : en lecture depuis le composant lu.
  std::vector<std::shared_ptr<const Section>> compagnie(int camp) const;
  std::vector<std::shared_ptr<Section>> compagnie(int camp);
  // Membres encore là, vivants et non abandonnés : en lecture depuis une section lue.
  static std::vector<const Unite*> vivants(const Section& s);
  static std::vector<Unite*> vivants(Section& s);
  // La section d'une unité, avec la constance de l'unité.
  static std::shared_ptr<const Section> section_de(const Unite* u);
  static std::shared_ptr<Section> section_de(Unite* u);
  static bool a_fanion(const Unite& u);
  // Ce qu'un toucher sur une unité à soi choisit, selon la sélection du moment.
  static std::vector<Unite*> selection_toucher(Unite* u, const std::vector<Unite*>& selection);
  // La section dont les membres vivants sont exactement la sélection (au moins deux), sinon rien ; à
  // changer seulement si la sélection l'est.
  static std::shared_ptr<const Section> est_section_entiere(const std::vector<const Unite*>& selection);
  static std::shared_ptr<Section> est_section_entiere(const std::vector<Unite*>& selection);
  bool coordination_reduite(const Section& s) const;
  double mult_precision(const Unite& u) const;
  EtatSection etat(const Section& s) const;
  std::string etiquette(const Section& s) const;

  // --- Pertes et renforts ---
  // Une unité détruite ou retirée : succession du chef.
  virtual void unite_perdue(Unite& u);
  // Un renfort du joueur rejoint la première section de son genre qui a de la place.
  void renfort(Unite& u);

  // --- Missions ---
  // Sans point (ou le point infini), le but vient de la mission : centre, point de repli ou cible.
  virtual void mission(const std::shared_ptr<Section>& s, const std::string& cle, std::optional<glm::vec3> point,
                       Unite* cible);
  // Fin des missions des sections de ces unités.
  virtual void annuler(const std::vector<Unite*>& unites);
  // Position moyenne des unités données, ou des vivants ; zéro pour une liste vide.
  glm::vec3 centre(const Section& s, const std::optional<std::vector<Unite*>>& unites = std::nullopt) const;

  // Étapes internes (publiques pour les essais).
  void _mission(Section& s, const std::string& cle, std::optional<glm::vec3> point, Unite* cible);
  void _fanion(Section& s);
  void _finir(Section& s);
  void _suivre(Section& s);
  void _bond(Section& s);
  glm::vec3 _menace(const Section& s, const glm::vec3& p) const;
  double _arret(const Section& s) const;
  glm::vec3 _but_actuel(const Section& s) const;

 protected:
  void tic(double pas) override;

 private:
  // La question de `est_section_entiere`, posée une fois pour les deux constances.
  static bool _entiere(const std::vector<const Unite*>& selection);
  std::shared_ptr<Section> _nouvelle(int camp, const std::string& genre, const std::vector<Unite*>& groupe);
  void _tenir(Section& s);
  void _embusquer(Section& s);
  void _lancer_bonds(Section& s);
  void _arrivee(Section& s);
  bool _contact(Section& s);
  void _tenir_sur(Section& s, const glm::vec3& p);
  void _repartir(const std::vector<Unite*>& unites, const std::vector<glm::vec3>& points, const std::string& ordre,
                 double plafond);
  std::vector<glm::vec3> _couverts(const Section& s, const glm::vec3& centre, double rayon, const glm::vec3& menace,
                                   int n, double ecart, double masque) const;
  double _compte = 0.0;
};

}  // namespace jeu
