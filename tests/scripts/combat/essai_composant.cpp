// Lien des composants vers leur bataille : le robot d'essai survit à l'écran de bataille et ne doit
// pas lire une bataille libérée.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/appui/speciales.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/commun/point_radar.h"
#include "scripts/ecrans.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"

namespace {

struct RobotTemoin : jeu::RobotBataille {};

// Les écrans du jeu (et un écran « ailleurs »), un robot témoin à chaque bataille, la bataille ouverte.
void ouvrir_bataille(moteur::Arbre& arbre) {
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  arbre.enregistrer_ecran("ailleurs", [] { return std::make_unique<moteur::Noeud>("Ailleurs"); });
  arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotTemoin>(); }));
  moteur::Arguments::definir(std::vector<std::string>{"--autotest"});
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
}

TEST(ComposantBataille, LeLienDuRobotSeLitVideUneFoisLaBatailleRemplacee) {
  moteur::Arbre arbre;
  ouvrir_bataille(arbre);

  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  auto* r = dynamic_cast<RobotTemoin*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  // Le robot se range sous la racine, comme il le fait lui-même : il survit à la bataille.
  r->deplacer_vers(&arbre.racine());
  moteur::Lien<RobotTemoin> robot = r;
  ASSERT_EQ(r->jeu.get(), p);

  arbre.changer_ecran("ailleurs");
  arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_TRUE(robot.valide());
  EXPECT_FALSE(r->jeu.valide());
  EXPECT_EQ(r->jeu.get(), nullptr);
  EXPECT_FALSE(r->jeu);

  // La bataille suivante le rebranche.
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
  auto* p2 = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(r->jeu.get(), p2);

  moteur::Arguments::definir(std::vector<std::string>{});
}

// Le robot lit la bataille en lecture seule ; sa porte n'atteint que la bataille qui s'est donnée à lui
// et qu'il lit : une mise en scène y est jouée et notée au journal, ailleurs elle est refusée sans rien
// changer, ni à la bataille lue, ni à celle de la porte.
TEST(ComposantBataille, LaPorteDuRobotNAtteintQueLaBatailleQuiSEstDonneeALui) {
  moteur::Arbre arbre;
  ouvrir_bataille(arbre);
  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  auto* r = dynamic_cast<RobotTemoin*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  r->deplacer_vers(&arbre.racine());
  auto fin = [] {
    jeu::Ordre o = jeu::Ordre::de_scene(jeu::Scene::fin);
    o.camp = jeu::Unite::KOSTRAVA;
    o.nom = "essai de la porte";
    return o;
  };

  // Une bataille que le robot lit sans qu'elle se soit donnée à lui : la porte la refuse.
  jeu::Principal autre;
  r->jeu = &autre;
  const std::size_t notes = p->journal_ordres().size();
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "pas de bataille");
  EXPECT_FALSE(autre.fini());
  EXPECT_TRUE(autre.journal_ordres().empty());
  EXPECT_FALSE(p->fini());
  EXPECT_EQ(p->journal_ordres().size(), notes);

  // La sienne : jouée sur-le-champ et notée pour le pas suivant.
  r->jeu = p;
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "");
  EXPECT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), jeu::Unite::KOSTRAVA);
  ASSERT_EQ(p->journal_ordres().size(), notes + 1);
  EXPECT_EQ(p->journal_ordres().back().ordre.scene, jeu::Scene::fin);

  // La bataille partie, la porte ne mène plus nulle part.
  arbre.changer_ecran("ailleurs");
  arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "pas de bataille");
  moteur::Arguments::definir(std::vector<std::string>{});
}

// Par une bataille lue en lecture seule, chaque chemin vers une unité ne la donne qu'en lecture ; la
// bataille elle-même garde ses unités à changer.
using Lue = const jeu::Principal&;
using jeu::Unite;
static_assert(std::is_same_v<decltype(*std::declval<Lue>().liste_unites().begin()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().unites()[0].get()), const Unite*>);
static_assert(std::is_same_v<decltype((*std::declval<Lue>().unites().begin()).get()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().selection()[0].get()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().evacues()[0].get()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().rentrees()[0].get()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().tombees()[0].get()), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().unite(jeu::RefUnite(0))), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().unites_joueur_carte()), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().unites_dans_base()), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().unites_hors_base()), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().abandonnees_en_vie()), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().drones_joueur()), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(*std::declval<jeu::Principal&>().liste_unites().begin()), Unite*>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Principal&>().unite(jeu::RefUnite(0))), Unite*>);

// Les liens tenus dans une unité et dans ses rôles : par une unité lue, ils ne mènent qu'à des unités
// (et à une bataille) en lecture (ni `get`, ni `->`, ni `*`, ni un lien ordinaire modifiable) ; l'unité tenue modifiable
// les garde à changer.
// Un porteur tenu (lien ou part) : `get`, `->` et `*` mènent à `Vers`, et il se donne en porteur ordinaire
// (`Ordinaire`) de ce type comme en lecture.
template <template <class> class Ordinaire, class L, class Vers>
constexpr bool tenu_vers = std::is_same_v<decltype(std::declval<L>().get()), Vers*> &&
                           std::is_same_v<decltype(std::declval<L>().operator->()), Vers*> &&
                           std::is_same_v<decltype(&*std::declval<L>()), Vers*> &&
                           std::is_convertible_v<L, Ordinaire<Vers>> &&
                           std::is_convertible_v<L, Ordinaire<const std::remove_const_t<Vers>>>;
template <class L, class Vers>
constexpr bool mene_a = tenu_vers<moteur::Lien, L, Vers>;
template <class L, class T = Unite>
constexpr bool lu_seul = mene_a<L, const T> && !std::is_convertible_v<L, moteur::Lien<T>>;
using UniteLue = const Unite&;
static_assert(lu_seul<decltype((std::declval<UniteLue>().jeu)), jeu::Principal>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().cible_ordre))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().cible_tir))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().drone()->cible_frappe))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().rodeuse()->rod_cible))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().depannage()->cible_epave))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().depannage()->cible_reparation))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().evacuation()->evac_groupe))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().consignes()->cons_escorte))>);
// De même par l'adversaire lu : ses groupes, son infanterie et ses unités désignées.
using IALue = const jeu::IAKostrava&;
static_assert(lu_seul<decltype((std::declval<IALue>().groupes[0].unites[0]))>);
static_assert(lu_seul<decltype((std::declval<IALue>().groupes[0].cible))>);
static_assert(lu_seul<decltype((std::declval<IALue>().infanterie[0]))>);
static_assert(lu_seul<decltype((std::declval<IALue>().grive))>);
static_assert(lu_seul<decltype((std::declval<IALue>().depanneur))>);
static_assert(std::is_same_v<decltype(jeu::unites_de(std::declval<IALue>().groupes[0].unites)), jeu::UnitesLues>);
static_assert(std::is_same_v<decltype(jeu::unites_de(std::declval<jeu::IAKostrava&>().infanterie)), jeu::UnitesDe>);
static_assert(mene_a<decltype((std::declval<jeu::IAKostrava&>().groupes[0].unites[0])), Unite>);
static_assert(mene_a<decltype((std::declval<Unite&>().jeu)), jeu::Principal>);
static_assert(mene_a<decltype((std::declval<Unite&>().cible_ordre)), Unite>);
static_assert(mene_a<decltype((std::declval<Unite&>().depannage()->cible_epave)), Unite>);
static_assert(mene_a<decltype((std::declval<Unite&>().consignes()->cons_escorte)), Unite>);
// Le terrain de l'unité et les noeuds qu'elle désigne (civil visé, fantôme, effets de l'épave) : en
// lecture par l'unité lue, à changer par l'unité tenue.
static_assert(lu_seul<decltype((std::declval<UniteLue>().terrain)), jeu::Terrain>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().cible_civil)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().fantome)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->debris)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->fumee)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->jet_feu)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->tourelle_ejectee)), moteur::Noeud>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->pivot)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().presentation()->mesh_list[0])), moteur::Noeud3D>);
static_assert(mene_a<decltype((std::declval<Unite&>().terrain)), jeu::Terrain>);
static_assert(mene_a<decltype((std::declval<Unite&>().fantome)), moteur::Noeud>);
static_assert(mene_a<decltype((std::declval<Unite&>().presentation()->debris)), moteur::Noeud>);
static_assert(mene_a<decltype((std::declval<Unite&>().presentation()->pivot)), moteur::Noeud3D>);

// Une part partagée tenue (un convoi) : par un porteur lu, seulement en lecture, ni pointeur ni part
// partagée modifiables ; le porteur tenu la garde à changer.
template <class P, class T>
constexpr bool part_vers = tenu_vers<std::shared_ptr, P, T>;
template <class P, class T>
constexpr bool part_lue = part_vers<P, const T> && !std::is_convertible_v<P, std::shared_ptr<T>>;
using jeu::Convoi;
static_assert(part_lue<decltype((std::declval<UniteLue>().convoi)), Convoi>);
static_assert(part_lue<decltype((std::declval<UniteLue>().presentation()->modele)), jeu::ModeleUnite>);
static_assert(part_vers<decltype((std::declval<Unite&>().convoi)), Convoi>);

// La logistique lue : ses convois, leurs camions et leurs épaves, la base et les épaves qui y attendent,
// tout en lecture ; la logistique tenue les garde à changer.
using LogistiqueLue = const jeu::Logistique&;
using CampLu = const jeu::CampLogistique&;
using ConvoiLu = const Convoi&;
static_assert(part_lue<decltype((std::declval<CampLu>().convois[0])), Convoi>);
static_assert(lu_seul<decltype((std::declval<CampLu>().base))>);
static_assert(lu_seul<decltype((std::declval<CampLu>().epaves_base[0]))>);
static_assert(lu_seul<decltype((std::declval<ConvoiLu>().camions[0]))>);
static_assert(lu_seul<decltype((std::declval<ConvoiLu>().cargaison.charges[0][0]))>);
static_assert(lu_seul<decltype((std::declval<ConvoiLu>().cargaison.epaves[0]))>);
static_assert(lu_seul<decltype((std::declval<ConvoiLu>().parts[0].epaves[0]))>);
static_assert(lu_seul<decltype((std::declval<ConvoiLu>().livre.epaves[0]))>);
static_assert(std::is_same_v<decltype(std::declval<LogistiqueLue>().camp(0)), CampLu>);
static_assert(std::is_same_v<decltype(std::declval<LogistiqueLue>().convois_en_cours(0, "")),
                             std::vector<std::shared_ptr<const Convoi>>>);
static_assert(std::is_same_v<decltype(std::declval<LogistiqueLue>().camion_a_escorter(0, {})), const Unite*>);
static_assert(part_vers<decltype((std::declval<jeu::CampLogistique&>().convois[0])), Convoi>);
static_assert(mene_a<decltype((std::declval<jeu::CampLogistique&>().base)), Unite>);
static_assert(mene_a<decltype((std::declval<Convoi&>().camions[0])), Unite>);
static_assert(mene_a<decltype((std::declval<Convoi&>().cargaison.charges[0][0])), Unite>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Logistique&>().convois_en_cours(0, "")),
                             std::vector<std::shared_ptr<Convoi>>>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Logistique&>().camion_a_escorter(0, {})), Unite*>);

// Les civils lus : la liste, les exposés et celui qu'on montre du doigt, en lecture.
using CivilsLus = const jeu::Civils&;
using jeu::Civil;
static_assert(lu_seul<decltype((std::declval<CivilsLus>().civils[0])), Civil>);
static_assert(std::is_same_v<decltype(std::declval<CivilsLus>().liste()), std::vector<const Civil*>>);
static_assert(std::is_same_v<decltype(std::declval<CivilsLus>().exposes()), std::vector<const Civil*>>);
static_assert(std::is_same_v<decltype(std::declval<CivilsLus>().civil_sous({}, std::declval<const moteur::Camera3D&>()).civil),
                             moteur::Lien<const Civil>>);
static_assert(std::is_same_v<decltype(std::declval<CivilsLus>().civil_sous({}, std::declval<const moteur::Camera3D&>()).unite),
                             moteur::Lien<const Unite>>);
static_assert(mene_a<decltype((std::declval<jeu::Civils&>().civils[0])), Civil>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Civils&>().liste()), std::vector<Civil*>>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Civils&>().exposes()), std::vector<Civil*>>);

// Les ouvrages lus (positions retranchées, épaulements, fossés, barbelés, remparts) et ceux que tient
// une unité lue (chantier, position, mission de tir, groupe de repli) : en lecture seulement.
using GenieLu = const jeu::Genie&;
using FortifsLues = const jeu::Fortifications&;
static_assert(part_lue<decltype((std::declval<GenieLu>().epaulements[0])), jeu::Epaulement>);
static_assert(part_lue<decltype((std::declval<GenieLu>().fosses[0])), jeu::Fosse>);
static_assert(part_lue<decltype((std::declval<GenieLu>().barbeles[0])), jeu::Barbeles>);
static_assert(lu_seul<decltype((std::declval<GenieLu>().remparts[0]))>);
static_assert(lu_seul<decltype((std::declval<GenieLu>().ponts[0]))>);
static_assert(lu_seul<decltype((std::declval<GenieLu>().postes[0]))>);
static_assert(lu_seul<decltype((std::declval<const jeu::Epaulement&>().occupant))>);
static_assert(lu_seul<decltype((std::declval<const jeu::Epaulement&>().noeud)), moteur::Noeud3D>);
static_assert(std::is_same_v<decltype(std::declval<GenieLu>().epaulement_libre({})), std::shared_ptr<const jeu::Epaulement>>);
static_assert(part_lue<decltype((std::declval<FortifsLues>().positions[0])), jeu::PositionRetranchee>);
static_assert(lu_seul<decltype((std::declval<const jeu::PositionRetranchee&>().occupant))>);
static_assert(std::is_same_v<decltype(std::declval<FortifsLues>().position_libre({})),
                             std::shared_ptr<const jeu::PositionRetranchee>>);
static_assert(part_lue<decltype((std::declval<UniteLue>().epaulement)), jeu::Epaulement>);
static_assert(part_lue<decltype((std::declval<UniteLue>().genie()->chantier)), jeu::Chantier>);
static_assert(part_lue<decltype((std::declval<UniteLue>().retranchement()->fortif)), jeu::PositionRetranchee>);
static_assert(part_lue<decltype((std::declval<UniteLue>().artillerie()->tir_arti)), jeu::MissionTir>);
static_assert(part_lue<decltype((std::declval<UniteLue>().consignes()->repli_groupe)), jeu::GroupeRepli>);
static_assert(part_vers<decltype((std::declval<jeu::Genie&>().epaulements[0])), jeu::Epaulement>);
static_assert(part_vers<decltype((std::declval<jeu::Fortifications&>().positions[0])), jeu::PositionRetranchee>);
static_assert(part_vers<decltype((std::declval<Unite&>().retranchement()->fortif)), jeu::PositionRetranchee>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Genie&>().epaulement_libre({})), std::shared_ptr<jeu::Epaulement>>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Fortifications&>().position_libre({})),
                             std::shared_ptr<jeu::PositionRetranchee>>);

// Les unités et les noeuds que désignent l'appui, la vue, les consignes et la MSR, lus : en lecture.
template <class T>
using Lu = const T&;
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().drone))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().equipe))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().equipe_preparee))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().verrou))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().fils[0].equipe))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Aiguille>>().fils[0].noeuds[0])), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Designation>>().noeud)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::ObusEnVol>>().auteur))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::ObusEnVol>>().noeud)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::DepartRepere>>().piece))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Capacites>>().mines[0].poseur))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Capacites>>().mines[0].noeud)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Capacites>>().appuis[0].cible))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Capacites::DernierAppui>>().cible))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Localisation>>().piece))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Localisation>>().noeud)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::Riposte>>().piece))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::ContreBatterie::EtatRadar>>().radar))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::DetectionGonio>>().unite))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::MineRobot>>().poseur))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::MineRobot>>().noeud)), moteur::Noeud3D>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::ImpactRodeuse>>().cible))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::BalayageVue>>().u))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::VueObservateur>>().u))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::PreparationCalque>>().u))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::ChampVue>>().calque_unite))>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::GroupeRepli>>().unites[0]))>);
static_assert(part_lue<decltype((std::declval<Lu<jeu::Consignes>>().groupes_repli[0])), jeu::GroupeRepli>);
static_assert(lu_seul<decltype((std::declval<Lu<jeu::MorceauMsr>>().mi)), moteur::Noeud3D>);
static_assert(part_lue<decltype((std::declval<Lu<jeu::Terrain>>().ponts_genie[0])), jeu::Pont>);
static_assert(mene_a<decltype((std::declval<jeu::Aiguille&>().verrou)), Unite>);
static_assert(mene_a<decltype((std::declval<jeu::ObusEnVol&>().auteur)), Unite>);
static_assert(mene_a<decltype((std::declval<jeu::GroupeRepli&>().unites[0])), Unite>);
static_assert(part_vers<decltype((std::declval<jeu::Consignes&>().groupes_repli[0])), jeu::GroupeRepli>);
static_assert(part_vers<decltype((std::declval<jeu::Terrain&>().ponts_genie[0])), jeu::Pont>);

// Le niveau, l'ordre suivi et le déguisement d'une unité se lisent ; du dehors de la bataille, rien ne
// les écrit : ni un champ public, ni une référence rendue, ni le champ privé, ni le changement du déguisement.
template <class U>
constexpr bool niveau_ecrit =
    requires(U& u) { u.niveau = 2; } || requires(U& u) { u.niveau() = 2; } || requires(U& u) { u._niveau = 2; };
template <class U>
constexpr bool ordre_ecrit = requires(U& u) { u.ordre = "tenir"; } || requires(U& u) { u.ordre() = "tenir"; } ||
                             requires(U& u) { u._ordre = "tenir"; };
template <class U>
constexpr bool deguise_ecrit = requires(U& u) { u.deguise = true; } || requires(U& u) { u.deguise() = true; } ||
                               requires(U& u) { u._deguise = true; } || requires(U& u) { u.deguiser(true); };
static_assert(std::is_same_v<decltype(std::declval<UniteLue>().niveau()), int>);
static_assert(std::is_same_v<decltype(std::declval<UniteLue>().ordre()), const std::string&>);
static_assert(std::is_same_v<decltype(std::declval<UniteLue>().deguise()), bool>);
static_assert(!niveau_ecrit<Unite>);
static_assert(!ordre_ecrit<Unite>);
static_assert(!deguise_ecrit<Unite>);

// Les sections : par une unité lue (et par le Veilleur, par l'adversaire, par le composant lus) elles ne
// se lisent qu'en lecture, ni par `get`, `->`, `*`, ni par une part ordinaire ; leurs membres, chef, cible,
// groupes et veilleur sont des liens tenus. Qui tient le porteur modifiable les garde à changer.
using jeu::Section;
template <class P, class T>
constexpr bool part_mene_a = part_vers<P, T> && std::is_same_v<decltype(std::declval<P>().partage()), std::shared_ptr<T>>;
template <class P>
constexpr bool section_lue = part_mene_a<P, const Section> && !std::is_convertible_v<P, std::shared_ptr<Section>>;
static_assert(section_lue<const moteur::PartTenue<Section>&> && part_mene_a<moteur::PartTenue<Section>&, Section>);
static_assert(section_lue<decltype((std::declval<UniteLue>().section))>);
static_assert(section_lue<decltype((std::declval<UniteLue>().robot()->section_suivie))>);
static_assert(section_lue<decltype((std::declval<IALue>().peloton))>);
static_assert(section_lue<decltype((std::declval<IALue>().section_inf))>);
using SectionLue = const Section&;
static_assert(lu_seul<decltype((std::declval<SectionLue>().unites[0]))>);
static_assert(lu_seul<decltype((std::declval<SectionLue>().chef))>);
static_assert(lu_seul<decltype((std::declval<SectionLue>().cible))>);
static_assert(lu_seul<decltype((std::declval<SectionLue>().groupes[1][0]))>);
static_assert(lu_seul<decltype((std::declval<SectionLue>().veilleur))>);
static_assert(lu_seul<decltype((std::declval<UniteLue>().section->chef))>);
static_assert(std::is_same_v<decltype(jeu::unites_de(std::declval<SectionLue>().unites)), jeu::UnitesLues>);
static_assert(std::is_same_v<decltype(jeu::unites_de(std::declval<SectionLue>().groupes[0])), jeu::UnitesLues>);
using SectionsLues = const jeu::Sections&;
static_assert(section_lue<decltype((std::declval<SectionsLues>().liste[0]))>);
static_assert(section_lue<decltype((std::declval<Lue>().sections()->liste[0]))>);
static_assert(std::is_same_v<decltype(std::declval<SectionsLues>().compagnie(0)), std::vector<std::shared_ptr<const Section>>>);
static_assert(std::is_same_v<decltype(jeu::Sections::section_de(std::declval<const Unite*>())), std::shared_ptr<const Section>>);
static_assert(std::is_same_v<decltype(jeu::Sections::vivants(std::declval<SectionLue>())), std::vector<const Unite*>>);
static_assert(std::is_same_v<decltype(jeu::Sections::est_section_entiere(std::declval<const std::vector<const Unite*>&>())),
                             std::shared_ptr<const Section>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().section_choisie()), std::shared_ptr<const Section>>);
static_assert(part_mene_a<decltype((std::declval<Unite&>().section)), Section>);
static_assert(part_mene_a<decltype((std::declval<jeu::IAKostrava&>().peloton)), Section>);
static_assert(part_mene_a<decltype((std::declval<jeu::Sections&>().liste[0])), Section>);
static_assert(mene_a<decltype((std::declval<Section&>().groupes[0][0])), Unite>);
static_assert(mene_a<decltype((std::declval<Unite&>().section->veilleur)), Unite>);
static_assert(std::is_same_v<decltype(jeu::unites_de(std::declval<Section&>().unites)), jeu::UnitesDe>);
static_assert(std::is_same_v<decltype(std::declval<jeu::Sections&>().compagnie(0)), std::vector<std::shared_ptr<Section>>>);
static_assert(std::is_same_v<decltype(jeu::Sections::section_de(std::declval<Unite*>())), std::shared_ptr<Section>>);
static_assert(std::is_same_v<decltype(jeu::Sections::vivants(std::declval<Section&>())), std::vector<Unite*>>);
static_assert(std::is_same_v<decltype(jeu::Sections::est_section_entiere(std::declval<const std::vector<Unite*>&>())),
                             std::shared_ptr<Section>>);

// Les composants eux-mêmes : chacun connaît la bataille par `jeu`, et lu il ne mène qu'à elle en lecture.
// L'interface et les gestes qu'une bataille lue rend sont lus eux aussi ; la caméra, que le robot règle, ne
// mène pas au terrain modifiable ; un repère de la minicarte ne porte son unité qu'en lecture (qui la
// choisit la retrouve dans sa bataille).
static_assert(lu_seul<decltype((std::declval<const jeu::ComposantBataille&>().jeu)), jeu::Principal>);
static_assert(lu_seul<decltype((std::declval<Lue>().logistique()->jeu)), jeu::Principal>);
static_assert(lu_seul<decltype((std::declval<Lue>().sections()->jeu)), jeu::Principal>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().interface()), moteur::Lien<const jeu::Interface>>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().gestes()), moteur::Lien<const jeu::Gestes>>);
static_assert(lu_seul<decltype((std::declval<Lue>().interface()->jeu)), jeu::Principal>);
static_assert(lu_seul<decltype((std::declval<Lue>().gestes()->jeu)), jeu::Principal>);
static_assert(std::is_same_v<decltype(std::declval<Lue>().gestes()->unite_sous({}, 0)), const Unite*>);
static_assert(std::is_same_v<decltype(std::declval<jeu::CameraCommandement&>().terrain.get()), const jeu::Terrain*>);
static_assert(std::is_same_v<decltype(std::declval<jeu::PointRadar&>().unite.get()), const Unite*>);
static_assert(mene_a<decltype((std::declval<jeu::ComposantBataille&>().jeu)), jeu::Principal>);
static_assert(mene_a<decltype((std::declval<jeu::Principal&>().interface()->jeu)), jeu::Principal>);

// La porte du robot prend les unités qu'il lit et les nomme par leur numéro : la sélection et l'ordre
// d'attaque portent sur les unités mêmes de la bataille.
TEST(ComposantBataille, LaPorteDuRobotRetrouveSesUnitesLuesParLeurNumero) {
  moteur::Arbre arbre;
  ouvrir_bataille(arbre);
  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  auto* r = dynamic_cast<RobotTemoin*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  const jeu::Principal& lue = *r->jeu;
  std::vector<const Unite*> miens;
  const Unite* ennemi = nullptr;
  for (const Unite* u : lue.liste_unites()) {
    if (u->camp == lue.joueur() && u->commandable() && !u->aerien && miens.size() < 2) miens.push_back(u);
    if (u->camp != lue.joueur() && u->vivant && !ennemi) ennemi = u;
  }
  ASSERT_EQ(miens.size(), 2u);
  ASSERT_NE(ennemi, nullptr);

  r->selectionner(miens);
  const std::vector<Unite*> choisies = jeu::unites_de(p->selection());
  ASSERT_EQ(choisies.size(), 2u);
  EXPECT_EQ(choisies[0], miens[0]);
  EXPECT_EQ(choisies[1], miens[1]);

  const std::size_t avant = p->ordres_en_attente().size();
  r->ordre_attaquer(ennemi);
  ASSERT_EQ(p->ordres_en_attente().size(), avant + 1);
  const jeu::Ordre& o = p->ordres_en_attente().back();
  EXPECT_EQ(o.cible, jeu::RefUnite(ennemi));
  ASSERT_EQ(o.unites.size(), 2u);
  EXPECT_EQ(o.unites[0], jeu::RefUnite(miens[0]));
  moteur::Arguments::definir(std::vector<std::string>{});
}

}  // namespace
