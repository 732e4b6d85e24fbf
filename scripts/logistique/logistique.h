#pragma once
// Logistique des deux camps : bases déployables, itinéraires de ravitaillement (MSR) et leur dessin,
// rations, convois et remplacements, gisements et récolte, ravitaillement sur le terrain, dépannage
// des épaves et réparation sur place, repérage de la MSR ennemie.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"
#include "scripts/logistique/convoi.h"

namespace moteur {
class Noeud3D;
class MateriauProgramme;
}

namespace jeu {

class Unite;

// Un morceau d'environ 70 m d'une MSR, de l'entrée vers la base : son maillage, ses points de
// repérage, et s'il est repéré (d'emblée pour la MSR du joueur).
struct MorceauMsr {
  moteur::LienTenu<moteur::Noeud3D> mi;
  std::vector<glm::vec3> points;
  bool repere = false;
};
using Quantites = std::vector<std::pair<std::string, double>>;

// État logistique d'un camp, partagé par référence entre les composants.
struct CampLogistique {
  int camp = 0;
  moteur::LienTenu<Unite> base;
  glm::vec3 base_pos{0.0f};
  std::vector<glm::vec3> msr;  // de l'entrée de carte jusqu'à la base
  double longueur = 0.0;
  glm::vec3 entree{0.0f};
  std::string etat = "active";  // "active", puis une fois "detruite" ou "retiree"
  double res_sur_place = 0.0;
  double res_en_route = 0.0;
  double res_arrivees = 0.0;
  double res_perdues = 0.0;
  std::map<std::string, double> detail_sur_place;
  std::map<std::string, double> detail_arrive;
  double rations = -1.0;  // -1 : non suivies
  bool affame = false;
  double recolte_totale = 0.0;
  double fournitures = 120.0;
  int reserve = 0;
  std::vector<std::string> remplacements;
  std::vector<moteur::PartTenue<Convoi>> convois;
  double t_renfort = 40.0;
  int camions_detruits = 0;
  std::vector<moteur::LienTenu<Unite>> epaves_base;
  int epaves_rapatriees = 0;
  int epaves_perdues = 0;
  int niveau = 0;
  bool entree_reperee = false;
  bool msr_annoncee = false;
  std::vector<MorceauMsr> morceaux;
};

// Gisement de ressources.
struct Gisement {
  std::string nom;
  glm::vec3 pos{0.0f};
  std::string genre;  // "carburant", "mine", "entrepot", "carriere", "terres_rares"
  std::string matiere;  // la matière de la base arrière qu'on y récolte
  double stock = 0.0;
  double stock_max = 0.0;
  int occupant = -1;  // -1 personne, 0 ou 1 un seul camp, 2 les deux ; refait à chaque récolte
  bool recolte = false;  // récolté au dernier tour
  bool pris = false;     // le joueur l'a tenu seul une fois
  bool annonce = false;  // le joueur a été prévenu que sa récolte commençait
};

class Logistique : public ComposantBataille {
 public:
  Logistique();

  static constexpr double OBJECTIF = 250.0;
  static constexpr double DELAI_ARRIERE = 20.0;
  static constexpr double SEUIL_EXPEDITION = 20.0;
  static constexpr double PERIODE_RENFORT = 75.0;
  static constexpr double ESPACEMENT = 3.5;
  static constexpr double RAYON_RECOLTE = 50.0;
  // Matière récoltée par seconde à un gisement tenu (terres rares : la moitié) et stock de départ d'un
  // gisement (terres rares : 90) ; la base arrière se compare à eux.
  static constexpr double RYTHME_RECOLTE = 0.6;
  static constexpr double STOCK_GISEMENT = 200.0;
  static constexpr double RAYON_BASE = 80.0;
  static constexpr double COUT_PLEIN = 10.0;
  static constexpr double FOURNITURES_CONVOI = 60.0;
  static constexpr int RESERVE_REMPLACEMENTS = 3;
  static constexpr double RAYON_PERIMETRE = 80.0;
  static constexpr double PAS_PERIMETRE = 20.0;
  static constexpr int NIVEAU_PERIMETRE_MAX = 3;
  static constexpr double FOURNITURES_AMELIORATION = 30.0;
  static constexpr double RAYON_PERIMETRE_AERIEN = 170.0;
  static constexpr double FOURNITURES_DEPART = 120.0;
  static constexpr double SEUIL_FOURNITURES = 220.0;
  static constexpr double RAPPEL_REMPLACEMENT = 12.0;
  static constexpr double RAYON_CASTOR = 45.0;
  static constexpr double DISTANCE_ACCROCHE = 16.0;
  static constexpr double ECART_REMORQUE = 13.0;
  static constexpr double RAYON_DEPANNAGE_AUTO = 450.0;
  static constexpr double LONGUEUR_MORCEAU = 70.0;
  // Matière récoltée selon le genre du gisement.
  static const std::map<std::string, std::string> MATIERE_GISEMENT;

  std::array<CampLogistique, 2> camps;
  std::vector<Gisement> gisements;
  double _t_lent = 0.0;
  int _numero_convoi = 0;
  // Matériau du décor du champ pour la piste des MSR et les repères des gisements.
  std::shared_ptr<moteur::MateriauProgramme> _mat_decor;

  // --- Bases et MSR ---
  void preparer();
  CampLogistique& camp(int c) { return camps[static_cast<std::size_t>(c)]; }
  const CampLogistique& camp(int c) const { return camps[static_cast<std::size_t>(c)]; }
  bool active(int c) const;
  glm::vec3 point_msr(int c, double f) const;
  glm::vec3 point_repli(int c) const;
  bool dans_base(const Unite& u) const;
  double rayon_perimetre(int c) const;
  Quantites cout_amelioration(int c) const;
  static std::string texte_cout(const Quantites& cout);
  std::string refus_amelioration(int c) const;
  bool ameliorer_base(int c);
  void retirer(int c);
  virtual void unite_detruite(Unite& u);
  static std::string nom_court(int c);
  // Camp du joueur d'une bataille d'expédition : il puise dans la base arrière et lui rend compte.
  bool _relie(int c) const;
  void _base_perdue(int c, const std::string& etat);

  // --- Rations ---
  int hommes_carte(int c) const;
  double besoin_rations(int c) const;
  double mult_xp(int c) const;
  virtual bool affame(int c) const;
  void _manger(double dt);

  // --- Convois et remplacements ---
  std::shared_ptr<Convoi> envoyer_front(int c, bool force = false);
  std::shared_ptr<Convoi> envoyer_arriere(int c);
  // --- Gisements et récolte ---
  static double rythme_gisement(const Gisement& g);
  void _recolter(double dt);
  // Ce que la récolte change (les stocks des gisements, ce que chaque camp a récolté), en texte JSON aux
  // doubles exacts ; `remettre_recoltes` le remet tel quel, puis fait un tour de récolte de 0 s : "" ou la
  // raison du refus, et un texte fautif ne remet rien.
  std::string releve_recoltes() const;
  std::string remettre_recoltes(const std::string& texte);

  // --- Ravitaillement sur le terrain ---
  static bool est_ravitailleur(const Unite& u);
  static double stock_plein(const Unite& u);
  bool _a_la_base(const Unite& u) const;
  void _ravitailler(double dt);

  // --- Dépannage et réparation ---
  bool epave_libre(const Unite* e, int c) const;
  bool a_reparer(const Unite* u, int c) const;
  virtual bool ordre_depanner(Unite& depanneur, Unite& epave);
  virtual bool ordre_reparer(Unite& depanneur, Unite& unite);
  // Ce dépanneur accepterait-il ? (sans rien changer : le geste le sait avant que l'ordre parte)
  virtual bool peut_depanner(const Unite& depanneur, const Unite& epave) const;
  virtual bool peut_reparer(const Unite& depanneur, const Unite& unite) const;
  void _depanner();
  void _remorquer(double delta);
  void _reparer(Unite& d);
  void _epave_arrivee(Unite* e);
  glm::vec3 point_depot(int c, const Unite& d) const;

  // --- Dessin de la MSR et des gisements, repérage de la MSR ennemie ---
  std::pair<int, int> msr_reperee(int c) const;
  void _dessiner_msr(int c);
  void _dessiner_gisements();
  void _reperer_msr();
  void _preparer_materiau();
  // Les convois du camp `c` dans ce sens et pas finis, et le camion en route le plus proche de `p` :
  // en lecture par une logistique lue, à changer par celle qu'on tient.
  std::vector<std::shared_ptr<const Convoi>> convois_en_cours(int c, const std::string& sens) const;
  std::vector<std::shared_ptr<Convoi>> convois_en_cours(int c, const std::string& sens);
  const Unite* camion_a_escorter(int c, const glm::vec3& p) const;
  Unite* camion_a_escorter(int c, const glm::vec3& p);
  double reste(const Convoi& v) const;
  static std::string texte_detail(const std::map<std::string, double>& detail, double q);
  static std::vector<std::vector<moteur::LienTenu<Unite>>> chargements_epaves(const std::vector<moteur::LienTenu<Unite>>& epaves);
  static std::string _mmss(double s);
  std::map<std::string, double> _prendre_detail(int c, double q);
  void _auto(int c, double delta);
  void _avancer(Convoi& v, double delta);

 protected:
  void tic(double pas) override;

 private:
  void _nouveau_camp(int c);
  std::shared_ptr<Convoi> _nouveau_convoi(int c, const std::string& sens, int n);
  static PartCamion _part(Convoi& v, int k);
  void _lancer_camion(Convoi& v);
  void _decharger(Convoi& v, std::size_t k);
  void _livrer(Convoi& v, std::size_t k);
  void _terminer(Convoi& v);
  void _camion_detruit(Unite& u);
  // Ce que portait un camion, perdu : au bilan du convoi, rendu perdu à la base arrière, ôté de la route.
  void _part_perdue(Convoi& v, PartCamion& s, const std::string& raison_epave);
  void _demander_remplacement(Unite& u);
  void _remplacement_arrive(int c, const std::string& type);
  void _epave_perdue(Unite* e, const std::string& raison);
  bool _deja_pris(const Unite& cible, const Unite& d) const;
  bool _dans_poste(const Unite& u) const;
  void _route_vers(Unite& u, const glm::vec3& p);
  // Rend à la base arrière les remplacements qui n'ont pas quitté la file (camp relié).
  void _rendre_remplacements(int c, const std::vector<std::string>& types);
  // Un message du fil par son code, seulement quand le camp `c` est celui du joueur.
  template <class... A>
  void _annoncer_camp(int c, Annonce code, const A&... valeurs) {
    if (_au_joueur(c)) _annoncer(code, valeurs...);
  }
  bool _au_joueur(int c) const;
};

}  // namespace jeu
