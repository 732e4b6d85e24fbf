#pragma once
// Les messages du fil de la bataille, par code : la simulation note le code et ses valeurs, le texte
// et la couleur ne sont écrits qu'ici (table dans annonces.cpp), au vidage de l'image.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "moteur/donnees/texte.h"
#include "moteur/maths/couleur.h"

namespace jeu {

// Une valeur d'un message : entier, réel, booléen ou texte (un nom), gardée par le fait noté.
class ValeurAnnonce {
 public:
  ValeurAnnonce(bool b) : _v(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  ValeurAnnonce(T v) : _v(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  ValeurAnnonce(T v) : _v(static_cast<double>(v)) {}
  ValeurAnnonce(const char* t) : _v(std::string(t ? t : "")) {}
  ValeurAnnonce(std::string_view t) : _v(std::string(t)) {}
  ValeurAnnonce(const std::string& t) : _v(t) {}

  // L'argument de `moteur::formater_liste` ; vit tant que la valeur vit.
  moteur::ArgumentFormat argument() const;
  std::int64_t entier() const;
  const std::string& texte() const;

 private:
  std::variant<std::int64_t, double, bool, std::string> _v;
};

enum class Annonce : std::uint16_t {
  // Racine de la bataille
  rodeuse_abattue,
  unite_detruite,
  ennemi_detruit,
  plus_de_munitions,
  reservoir_vide,
  drone_a_frappe,
  drone_recharge,
  drone_sans_base,
  premier_contact,
  point_inatteignable,
  rodeuse_brouillee,
  drone_brouille,
  drone_liaison_retablie,
  drone_ennemi_brouille,
  unite_abandonnee,
  unites_abandonnees,
  aucun_drone,
  // Combat, consignes, sections, retrait
  depanneur_vers_epave,
  depanneur_repare_sur_place,
  mission_point_a_toucher,
  consigne_tenir,
  patrouille_a_tracer,
  consigne_patrouiller,
  consigne_escorter,
  seuil_de_repli,
  tir_artillerie_sur,
  tir_impossible,
  retranchement_commence,
  retranchement_sans_infanterie,
  retranchement_sans_position,
  abandonnee_recuperee,
  abandonnee_perdue,
  restees_hors_base,
  rapatriement,
  rentre_base_arriere,
  retour_apres_absence,
  repli_du_groupe,
  ennemi_se_replie,
  drone_sans_frappe,
  convoi_pris_pour_cible,
  chef_tue,
  mission_donnee,
  reconnaissance_sans_contact,
  reconnaissance_contact,
  embuscade_declenchee,
  objectif_detruit,
  // Artillerie, contre-batterie, appui hors carte
  tir_artillerie_annule,
  tir_artillerie_zone_a_toucher,
  tir_artillerie_sur_zone,
  salve_tiree,
  artillerie_ennemie_reperee,
  depart_localise,
  contre_batterie_basculee,
  deplacement_apres_salve,
  riposte_contre_batterie,
  piece_change_de_position,
  appui_voisin_annule,
  appui_voisin_recharge,
  appui_voisin_zone_a_toucher,
  appui_voisin_impossible,
  appui_voisin_en_route,
  batterie_voisine_localisee,
  riposte_hors_carte,
  // Forces spéciales, rôdeuses, génie
  speciales_demasquees,
  speciale_ennemie_demasquee,
  msr_ennemie_reperee,
  poste_collecte_repere,
  rodeuse_manque,
  rodeuse_lancee,
  rodeuse_cible_choisie,
  rodeuse_impact,
  rodeuse_perdue,
  ouvrage_point_a_toucher,
  ouvrage_impossible,
  chantier_commence,
  chantier_sans_matieres,
  zone_deminee,
  ouvrage_termine,
  char_en_epaulement,
  ouvrage_detruit,
  // Robots terrestres, guerre électronique
  veilleur_accompagne,
  dogue_posture,
  saint_bernard_detruit,
  saint_bernard_part,
  aucun_groupe_blesse,
  saint_bernard_charge,
  blesses_sauves,
  semeur_a_choisir,
  champ_de_mines_a_toucher,
  semeur_en_route,
  semeur_recharge,
  champ_de_mines_pose,
  mine_du_semeur,
  radio_brouillee,
  radio_retablie,
  hors_portee_radio,
  frequence_choisie,
  // Drone à fibre (Aiguille)
  aiguille_en_vol,
  aiguille_posee,
  aiguille_sans_equipe,
  aiguille_pilotes_hors_de_combat,
  aiguille_equipe_sans_drone,
  aiguille_deja_en_vol,
  aiguille_posee_perdue,
  aiguille_fil_trouve,
  aiguille_impact,
  // Dépannage
  epave_accrochee,
  epave_deposee,
  depanneur_part_reparer,
  depanneur_part_depanner,
  reparation_sur_place,
  repare_sur_place,
  epave_a_l_atelier,
  epave_perdue,
  // Convois et remplacements
  renfort_sans_base,
  base_arriere_vide,
  envoi_sans_base,
  rien_a_expedier,
  renfort_arrive,
  convoi_sans_base,
  camion_detruit,
  camion_ennemi_detruit,
  remplacement_de_reserve,
  pas_de_remplacement,
  remplacement_demande,
  // Base déployable, rations, MSR, récolte et ravitaillement
  amelioration_impossible,
  base_amelioree,
  base_detruite_abandon,
  base_ennemie_detruite,
  retrait_base_demontee,
  evacuation_terminee,
  rations_epuisees,
  rations_arrivees,
  msr_ennemie_guettable,
  recolte_en_cours,
  unite_ravitaillee,
  // Convois partis et arrivés
  convoi_vers_front,
  convoi_vers_arriere,
  convoi_arrive_aux_stocks,
  convoi_arrive_base_arriere,
  convoi_arrive_base,
  // Civils, retranchements, roquettes ennemies, brouilleurs
  civils_frappes_par_l_ennemi,
  civils_frappes_par_nous,
  palier_retranchement,
  roquettes_ennemies,
  mode_brouillage,
  // Capacités de faction
  brouillage_total_termine,
  unite_cachee,
  mines_a_choisir,
  mine_posee,
  mine_sautee,
  appui_annule,
  appui_en_recharge,
  appui_cible_a_toucher,
  appui_sans_cible,
  appui_en_route,
  appui_impact,
  prime_objectif,
  brouillage_sans_sirene,
  brouillage_total,
  // Barre d'actions
  designation_en_recharge,
  designation_zone_a_toucher,
  zone_designee,
  designation_impossible,
  observation,
  choc,
  orbite_point_a_toucher,
  orbite_serree,
  deguisement_ote,
  deguisement_vu,
  deguisees,
  speciales_courent,
  rodeuse_annulee,
  rodeuse_a_choisir,
  rodeuse_zone_a_toucher,
  tir_explicite_annule,
  tir_explicite_a_toucher,
  tir_explicite_sans_civil,
  tir_explicite_speciale,
  tir_explicite_civil,
};

// Le texte d'un message pour ses valeurs, et sa couleur.
std::string texte_annonce(Annonce code, std::span<const ValeurAnnonce> valeurs);
moteur::Couleur couleur_annonce(Annonce code);

}  // namespace jeu
