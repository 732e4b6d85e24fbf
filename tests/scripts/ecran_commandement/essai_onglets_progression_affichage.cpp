// Les onglets progression, scores et menaces dessinés sur le pilote « offscreen », en 1280×720 et 1920×1080, avec
// des fiches relevées telles quelles sur le serveur d'essai (un industriel inscrit à la campagne d'essai, deux
// nœuds débloqués, son complexe neuf), puis le même complexe abîmé et frappé : rien ne sort de la colonne, aucun
// texte n'est coupé, rien ne se chevauche. Les images vont dans « captures_onglets_progression ».
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/commun/ecran_jeu_affichage.h"
#include "tests/commun/mise_en_page_essai.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"

using essais::dedans;
using essais::verifier;

namespace {

using moteur::Json;
using moteur::Rect2D;

// Relevés du serveur d'essai (GET /v1/progression, GET /v1/scores, GET /v1/menaces du même compte).
const char* const PROGRESSION =
    R"~({"ok":true,"grade":1,"grade_nom":"Lieutenant","xp":0,"credits":120,"grades":[{"nom":"Lieutenant","at)~"
    R"~(teint":true},{"nom":"Capitaine","atteint":false},{"nom":"Commandant","atteint":false},{"nom":"Colone)~"
    R"~(l","atteint":false},{"nom":"Général","atteint":false}],"campagne":"Campagne d'essai","phase":0,"phas)~"
    R"~(e_nom":"Déploiement","doctrines":[],"emplacements":0,"arbres":[{"nom":"Véhicules","noeuds":[{"id":"v)~"
    R"~(eh_filet","nom":"Filets de camouflage","palier":1,"etat":"debloque","effet":"distance de repérage de)~"
    R"~(s véhicules ×0,9","credits":30,"matieres":null,"raison":"","doctrine":false,"equipee":false},{"id":")~"
    R"~(veh_cage","nom":"Cage anti-drone","palier":1,"etat":"disponible","effet":"dégâts des drones subis pa)~"
    R"~(r les blindés ×0,6","credits":40,"matieres":{"kervo":30},"raison":"","doctrine":false,"equipee":fals)~"
    R"~(e},{"id":"veh_optique","nom":"Optiques stabilisées","palier":2,"etat":"disponible","effet":"vue des )~"
    R"~(véhicules ×1,1","credits":60,"matieres":{"composants":20},"raison":"","doctrine":false,"equipee":fal)~"
    R"~(se},{"id":"veh_veilleur","nom":"Robot de guet Veilleur","palier":2,"etat":"disponible","effet":"un r)~"
    R"~(obot de guet Veilleur rejoint la bataille","credits":70,"matieres":{"composants":15},"raison":"","do)~"
    R"~(ctrine":false,"equipee":false},{"id":"veh_blindage","nom":"Blindage réactif","palier":2,"etat":"verr)~"
    R"~(ouille","effet":"dégâts des tirs directs subis par les blindés ×0,85","credits":80,"matieres":{"kerv)~"
    R"~(o":40},"raison":"prérequis : Cage anti-drone","doctrine":false,"equipee":false},{"id":"veh_thermique)~"
    R"~(","nom":"Caméras thermiques","palier":3,"etat":"verrouille","effet":"vue des véhicules ×1,15","credi)~"
    R"~(ts":90,"matieres":{"composants":10},"raison":"prérequis : Optiques stabilisées","doctrine":false,"eq)~"
    R"~(uipee":false},{"id":"veh_moteurs","nom":"Poussée blindée","palier":4,"etat":"verrouille","effet":"vi)~"
    R"~(tesse des blindés ×1,15","credits":150,"matieres":{"carburant":60},"raison":"palier IV : ouvert à la)~"
    R"~( phase Escalade d'une campagne où vous êtes inscrit","doctrine":false,"equipee":false},{"id":"veh_pe)~"
    R"~(rcee","nom":"Percée","palier":5,"etat":"verrouille","effet":"dégâts subis par les blindés ×0,85","cr)~"
    R"~(edits":250,"matieres":{"kervo":80},"raison":"palier V : ouvert à la phase Décision d'une campagne où)~"
    R"~( vous êtes inscrit","doctrine":false,"equipee":false}]},{"nom":"Joueur","noeuds":[{"id":"doc_feu","n)~"
    R"~(om":"Doctrine : appui-feu","palier":1,"etat":"debloque","effet":"dégâts des obus ×1,1, dispersion de)~"
    R"~( l'artillerie ×0,9","credits":50,"matieres":null,"raison":"","doctrine":true,"equipee":false},{"id":)~"
    R"~("doc_defense","nom":"Doctrine : défense en profondeur","palier":1,"etat":"disponible","effet":"dégât)~"
    R"~(s subis par les blindés ×0,9","credits":50,"matieres":null,"raison":"","doctrine":true,"equipee":fal)~"
    R"~(se},{"id":"doc_mobilite","nom":"Doctrine : mobilité","palier":2,"etat":"disponible","effet":"vitesse)~"
    R"~( des blindés ×1,1","credits":80,"matieres":{"carburant":30},"raison":"","doctrine":true,"equipee":fa)~"
    R"~(lse},{"id":"doc_reco","nom":"Doctrine : reconnaissance","palier":3,"etat":"verrouille","effet":"dist)~"
    R"~(ance de repérage des véhicules ×0,85","credits":110,"matieres":{"composants":10},"raison":"prérequis)~"
    R"~( : Doctrine : mobilité","doctrine":true,"equipee":false},{"id":"doc_drones","nom":"Doctrine : essaim)~"
    R"~(s","palier":4,"etat":"verrouille","effet":"dégâts des drones ×1,25","credits":150,"matieres":null,"r)~"
    R"~(aison":"palier IV : ouvert à la phase Escalade d'une campagne où vous êtes inscrit","doctrine":true,)~"
    R"~("equipee":false},{"id":"doc_choc","nom":"Doctrine : choc","palier":5,"etat":"verrouille","effet":"dé)~"
    R"~(gâts de l'infanterie contre les blindés ×1,2","credits":250,"matieres":{"munitions":50},"raison":"pa)~"
    R"~(lier V : ouvert à la phase Décision d'une campagne où vous êtes inscrit","doctrine":true,"equipee":f)~"
    R"~(alse}]},{"nom":"Bâtiments","noeuds":[{"id":"bat_abris","nom":"Abris enterrés","palier":1,"etat":"dis)~"
    R"~(ponible","effet":"dégâts subis par les blindés ×0,95","credits":40,"matieres":{"kervo":20},"raison":)~"
    R"~("","doctrine":false,"equipee":false},{"id":"bat_depot","nom":"Dépôt agrandi","palier":1,"etat":"disp)~"
    R"~(onible","effet":"capacité du dépôt +100 par marchandise","credits":40,"matieres":{"kervo":30},"raiso)~"
    R"~(n":"","doctrine":false,"equipee":false},{"id":"bat_ateliers","nom":"Ateliers de campagne","palier":2)~"
    R"~(,"etat":"verrouille","effet":"dégâts des tirs directs subis par les blindés ×0,95","credits":70,"mat)~"
    R"~(ieres":{"composants":10},"raison":"prérequis : Abris enterrés","doctrine":false,"equipee":false},{"i)~"
    R"~(d":"bat_comptoir","nom":"Comptoir fortifié","palier":3,"etat":"verrouille","effet":"coût des réparat)~"
    R"~(ions −25 %","credits":100,"matieres":{"kervo":50},"raison":"prérequis : Dépôt agrandi","doctrine":fa)~"
    R"~(lse,"equipee":false},{"id":"bat_bastion","nom":"Bastion de campagne","palier":4,"etat":"verrouille",)~"
    R"~("effet":"dégâts subis par les blindés ×0,9","credits":150,"matieres":{"kervo":80},"raison":"palier I)~"
    R"~(V : ouvert à la phase Escalade d'une campagne où vous êtes inscrit","doctrine":false,"equipee":false)~"
    R"~(},{"id":"bat_citadelle","nom":"Citadelle","palier":5,"etat":"verrouille","effet":"dégâts des tirs di)~"
    R"~(rects subis par les blindés ×0,85","credits":250,"matieres":{"composants":40},"raison":"palier V : o)~"
    R"~(uvert à la phase Décision d'une campagne où vous êtes inscrit","doctrine":false,"equipee":false}]},{)~"
    R"~("nom":"Technologies","noeuds":[{"id":"tech_brouillage","nom":"Brouillage léger","palier":1,"etat":"d)~"
    R"~(isponible","effet":"distance de repérage des véhicules ×0,95","credits":40,"matieres":{"composants":)~"
    R"~(5},"raison":"","doctrine":false,"equipee":false},{"id":"tech_balistique","nom":"Tables de tir","pali)~"
    R"~(er":1,"etat":"disponible","effet":"dispersion de l'artillerie ×0,9","credits":40,"matieres":null,"ra)~"
    R"~(ison":"","doctrine":false,"equipee":false},{"id":"tech_radar","nom":"Radar de veille","palier":2,"et)~"
    R"~(at":"verrouille","effet":"vue des véhicules ×1,05","credits":70,"matieres":{"composants":15},"raison)~"
    R"~(":"prérequis : Brouillage léger","doctrine":false,"equipee":false},{"id":"tech_mortiers","nom":"Régl)~"
    R"~(age des mortiers","palier":3,"etat":"verrouille","effet":"dispersion des mortiers ×0,85","credits":1)~"
    R"~(00,"matieres":{"explosifs":20},"raison":"prérequis : Tables de tir","doctrine":false,"equipee":false)~"
    R"~(},{"id":"tech_guidage","nom":"Guidage des drones","palier":4,"etat":"verrouille","effet":"dégâts des)~"
    R"~( drones ×1,1","credits":150,"matieres":{"composants":30},"raison":"palier IV : ouvert à la phase Esc)~"
    R"~(alade d'une campagne où vous êtes inscrit","doctrine":false,"equipee":false},{"id":"tech_satellites")~"
    R"~(,"nom":"Vue satellite","palier":5,"etat":"verrouille","effet":"vue des véhicules ×1,1","credits":250)~"
    R"~(,"matieres":{"terres_rares":20},"raison":"palier V : ouvert à la phase Décision d'une campagne où vo)~"
    R"~(us êtes inscrit","doctrine":false,"equipee":false}]},{"nom":"Armement","noeuds":[{"id":"arm_obus","n)~"
    R"~(om":"Obus améliorés","palier":1,"etat":"disponible","effet":"dégâts des obus ×1,1","credits":40,"mat)~"
    R"~(ieres":{"munitions":20},"raison":"","doctrine":false,"equipee":false},{"id":"arm_antichar","nom":"Ro)~"
    R"~(quettes antichars","palier":1,"etat":"disponible","effet":"dégâts de l'infanterie contre les blindés)~"
    R"~( ×1,15","credits":40,"matieres":{"explosifs":10},"raison":"","doctrine":false,"equipee":false},{"id")~"
    R"~(:"arm_charges","nom":"Charges de drones","palier":2,"etat":"disponible","effet":"dégâts des drones ×)~"
    R"~(1,15","credits":70,"matieres":{"explosifs":20},"raison":"","doctrine":false,"equipee":false},{"id":")~"
    R"~(arm_munitions","nom":"Munitions perforantes","palier":3,"etat":"verrouille","effet":"dégâts des obus)~"
    R"~( ×1,1","credits":100,"matieres":{"munitions":40},"raison":"prérequis : Obus améliorés","doctrine":fa)~"
    R"~(lse,"equipee":false},{"id":"arm_saturation","nom":"Tir de saturation","palier":4,"etat":"verrouille")~"
    R"~(,"effet":"dispersion de l'artillerie ×0,85","credits":150,"matieres":{"munitions":60},"raison":"pali)~"
    R"~(er IV : ouvert à la phase Escalade d'une campagne où vous êtes inscrit","doctrine":false,"equipee":f)~"
    R"~(alse},{"id":"arm_lourd","nom":"Calibres lourds","palier":5,"etat":"verrouille","effet":"dégâts des o)~"
    R"~(bus ×1,15","credits":250,"matieres":{"explosifs":40},"raison":"palier V : ouvert à la phase Décision)~"
    R"~( d'une campagne où vous êtes inscrit","doctrine":false,"equipee":false}]}],"effets":{"reperage_vehic)~"
    R"~(ules":0.9},"depot":{"minerai":{"unites":0,"bloque":0},"petrole":{"unites":0,"bloque":0},"nourriture")~"
    R"~(:{"unites":0,"bloque":0},"terres_rares":{"unites":0,"bloque":0},"kervo":{"unites":0,"bloque":0},"car)~"
    R"~(burant":{"unites":0,"bloque":0},"munitions":{"unites":0,"bloque":0},"explosifs":{"unites":0,"bloque")~"
    R"~(:0},"composants":{"unites":0,"bloque":0},"rations":{"unites":0,"bloque":0}}})~";
// Neighbouring raw strings join into one text and the cuts fall in the middle of words, so a space
// or a lost character at a seam goes straight into the JSON. The figures agree with one another: G
// has 400 + 300 + 0 = 700 points, and the general score is (0 + 0 + 700) / 3 = 233.3, rounded to
// 233. Change one and the others must follow.
const char* const SCORES =
    R"~({"ok":true,"regles":{"r":"100 points par secteur pris (5 au plus), 50 par marche menée (1)~"
    R"~(0 au plus)","c":"120 points par bataille gagnée (5 au plus), jusqu'à 400 pour les pertes in)~"
    R"~(fligées","g":"jusqu'à 400 pour les effectifs gardés, 300 pour le ravitaillement, 300 pour )~"
    R"~(la base arrière","general":"la moyenne des trois, arrondie"},"campagnes":[{"id":"essai","n)~"
    R"~(om":"Campagne d'essai","cycle":1,"phase_nom":"Déploiement","joueurs":1,"inscrit":true,"moi":{"r":0,")~"
    R"~(c":0,"g":700,"general":233,"rangs":{"r":1,"c":1,"g":1,"general":1},"rang":1,"lignes":{"R":[{"nom":"s)~"
    R"~(ecteurs pris","valeur":0,"sur":5,"points":0},{"nom":"marches menées","valeur":0,"sur":10,"points":0})~"
    R"~(],"C":[{"nom":"batailles gagnées","valeur":0,"sur":5,"points":0},{"nom":"pertes infligées","valeur":)~"
    R"~(0,"sur":400,"points":0}],"G":[{"nom":"effectifs gardés","valeur":100,"sur":100,"points":400},{"nom":)~"
    R"~("ravitaillement","valeur":100,"sur":100,"points":300},{"nom":"base arrière","valeur":0,"sur":45,"poi)~"
    R"~(nts":0}]}},"tableaux":{"r":[{"rang":1,"nom":"op29f097e7","score":0,"carriere":"industriel"}],"c":[{")~"
    R"~(rang":1,"nom":"op29f097e7","score":0,"carriere":"industriel"}],"g":[{"rang":1,"nom":"op29f097e7","sc)~"
    R"~(ore":700,"carriere":"industriel"}],"general":[{"rang":1,"nom":"op29f097e7","score":233,"carriere":"i)~"
    R"~(ndustriel"}]}}]})~";
// The quiet state of the tab: three sites at integrity 1.0 with nothing to repair, defences at
// level 0, no strike under way or received, no target, phase 0. It is drawn as it stands, and
// complexe_frappe starts from it, relying on the order of the sites and defences here because it
// reaches them by index.
const char* const MENACES =
    R"~({"ok":true,"credits":120,"carriere":"industriel","regles":["seuls les industriels tiennent un comple)~"
    R"~(xe (usines, dépôt, comptoir)","frappes de 8 h à 21 h seulement, à l'heure du serveur","renseignement)~"
    R"~( d'abord : 30 Crédits, valable 24 h","une heure de trêve après chaque frappe reçue","jamais sous 50 )~"
    R"~(% : aucun stock n'est perdu","remise en état gratuite de 10 points par heure, ou immédiate contre de)~"
    R"~(s Crédits","les défenses agissent seules"],"complexe":{"sites":[{"id":"usine","nom":"Usines","integr)~"
    R"~(ite":1.0,"reparation_credits":0},{"id":"depot","nom":"Dépôt","integrite":1.0,"reparation_credits":0})~"
    R"~(,{"id":"comptoir","nom":"Comptoir","integrite":1.0,"reparation_credits":0}],"defenses":[{"id":"dca",)~"
    R"~("nom":"Chardon","niveau":0,"interception":0.0,"cout":{"credits":60,"kervo":40}},{"id":"pare_feu","no)~"
    R"~(m":"Rempart","niveau":0,"interception":0.0,"cout":{"credits":50,"kervo":30}},{"id":"garde","nom":"Vi)~"
    R"~(giles","niveau":0,"interception":0.0,"cout":{"credits":50,"kervo":30}},{"id":"leurres","nom":"Leurre)~"
    R"~(s","niveau":0,"interception":0.0,"cout":{"credits":50,"kervo":30}}],"en_route":[],"frappes":[]},"cib)~"
    R"~(les":[],"menaces":[{"id":"cyber","nom":"Cyberattaque","cout":120,"phase":0},{"id":"sabotage","nom":")~"
    R"~(Sabotage","cout":150,"phase":0},{"id":"missile","nom":"Missile de croisière","cout":300,"phase":1},{)~"
    R"~("id":"avion","nom":"Raid aérien","cout":400,"phase":2}],"phase":0,"heure_serveur":1798838491})~";


// Le complexe relevé, abîmé et frappé comme il le serait après une journée de raids : une bande de chaque
// couleur, des frappes en route et plus de frappes reçues que l'onglet n'en montre.
Json complexe_frappe(Json m) {
  // m is taken by value, so the caller's record stays intact and only this copy is damaged. cx
  // refers into that copy: what is written through it is part of the m returned at the end.
  Json& cx = m["complexe"];
  // The repair price follows the missing points, one Crédit each: 0.89 leaves 11 points to restore
  // for 11 Crédits, and 0.55 below leaves 45 for 45. The third site, the comptoir, is left at 1.0
  // with a price of 0, which the test needs to check that an intact site gets no repair button.
  cx["sites"][0]["integrite"] = 0.89;
  cx["sites"][0]["reparation_credits"] = 11;
  cx["sites"][1]["integrite"] = 0.55;
  cx["sites"][1]["reparation_credits"] = 45;
  // Only the first defence is raised, so levels 0 and 2 are drawn side by side. Its cost also
  // gains a third entry, composants, next to the credits and kervo already there, which makes for
  // a longer price to fit in the column.
  cx["defenses"][0]["niveau"] = 2;
  cx["defenses"][0]["interception"] = 0.35;
  cx["defenses"][0]["cout"]["composants"] = 10;
  // The explicit Json::array keeps the outer level a list holding one object; the inner pairs,
  // each starting with a text, become that object's keys. The strike is due in 1500 s, that is 25
  // minutes.
  cx["en_route"] = Json::array({{{"nom", "Missile de croisière"}, {"auteur", "Vendeur4876eae8"},
                                 {"site_nom", "Dépôt"}, {"dans_s", 1500}}});
  // Even turns give a hit with 0.35 damage and a long reason, odd turns an intercepted strike with
  // no damage and an empty reason: six of each, starting with a hit. Both forms therefore
  // alternate in the list, and a line with a reason is drawn next to one without.
  for (int i = 0; i < 12; ++i)
    cx["frappes"].push_back({{"nom", "Sabotage"}, {"auteur", "Vendeur4876eae8"}, {"site_nom", "Usines"},
                             {"issue", i % 2 ? "interceptée" : "au but"}, {"degats", i % 2 ? 0.0 : 0.35},
                             {"raison", i % 2 ? "" : "jamais sous 50 % : aucun stock n'est perdu"}});
  // One target already spotted and one not, replacing the empty list of the record: c1 is to be
  // offered strikes, c2 only the spotting. The test looks the buttons up by these two account ids.
  m["cibles"] = Json::array({{{"compte", "c1"}, {"nom", "Vendeur4876eae8"}, {"repere", true}},
                             {{"compte", "c2"}, {"nom", "Acheteur"}, {"repere", false}}});
  // Phase 1 falls between the threats of the record: cyber and sabotage ask for 0, the missile for
  // 1, the avion for 2. The missile has just opened and the avion is still closed, so both sides
  // of the limit can be checked.
  m["phase"] = 1;
  return m;
}

// Each size gets its own game, its records and one command screen, then six pictures, twelve files
// in all. The steps depend on their order: the quiet complex must be drawn before its record is
// replaced by the damaged one, and each picture shows the tab and scroll position left by the line
// before it.
TEST(OngletsProgressionImages, ChaqueOngletAuxDeuxTailles) {
  // This comes before the folder is touched: without a display the test ends here and the pictures
  // of an earlier run stay in place.
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
  const std::filesystem::path dossier = std::filesystem::current_path() / "captures_onglets_progression";
  // Emptying the folder is what gives the check at the end of photo its meaning: a PNG left by an
  // earlier run would otherwise pass for one just written. A folder that does not exist yet is not
  // an error for remove_all.
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  // The file names carry only the height, so two sizes sharing a height would overwrite each
  // other's pictures; 720 and 1080 keep them apart.
  for (const glm::ivec2 taille : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
    const glm::vec2 fen(taille);
    const std::string rendu = std::to_string(taille.x) + "x" + std::to_string(taille.y);
    essais::EcranJeuAffichage jeu_ouvert;
    // A failed ASSERT in the body of the test leaves it at once, so if the first size does not
    // open, the second is not tried.
    ASSERT_TRUE(jeu_ouvert.ouvrir(taille)) << jeu_ouvert.erreur;
    moteur::Fenetre& fenetre = jeu_ouvert.fenetre;
    moteur::Arbre& arbre = jeu_ouvert.arbre;
    auto* r = arbre.service<jeu::Reseau>();
    auto* cmd = arbre.service<jeu::Commandement>();
    auto* c = arbre.service<jeu::Campagne>();
    c->pret = true;
    c->nouvelle_base("arvel");
    c->accel = 0.0;
    // The mode must be set before the screen opens: offline, the content is a single card whatever
    // the tab, and the records below would not be drawn.
    r->mode = "en_ligne";
    r->adresse = "https://127.0.0.1:1";  // personne n'écoute : les relectures échouent, les fiches restent
    r->file.envoi_auto = false;
    cmd->disponible = true;
    // Les fiches passent par leur lecteur, comme une réponse du serveur.
    auto prendre = [&](bool (jeu::Commandement::*prise)(const Json&, std::string&), const Json& j) {
      std::string raison;
      // The reader is called first and the message is built afterwards, so raison already holds
      // what the reader wrote. EXPECT only notes the refusal and lets the test go on, which is why
      // the presence of the three records is checked again before the screen opens.
      EXPECT_TRUE((cmd->*prise)(j, raison)) << raison;
    };
    // Parsed once and kept, because it serves twice: as it is for the quiet complex, then as the
    // base that complexe_frappe copies.
    const Json menaces = moteur::json_lire(MENACES);
    ASSERT_FALSE(menaces.is_discarded());
    prendre(&jeu::Commandement::prendre_progression, moteur::json_lire(PROGRESSION));
    prendre(&jeu::Commandement::prendre_scores, moteur::json_lire(SCORES));
    prendre(&jeu::Commandement::prendre_menaces, menaces);
    // Stops here if a record was refused, rather than drawing an empty tab and reporting layout
    // faults that have nothing to do with the layout.
    ASSERT_TRUE(cmd->fiche_progression && cmd->fiche_scores && cmd->fiche_menaces);
    // The first name is the screen to go back to, the second the tab to open. Naming the tab
    // matters: without it the screen takes up the last tab used.
    cmd->ouvrir_ecran("base_arriere", "progression");
    moteur::Lien<jeu::EcranCommandement> e;
    // Leaves as soon as the screen is ready. The bound is 30000 turns, which is 480 s of game time
    // (30000 × 0.016) and at least 30 s of real time thanks to the 1 ms sleep, so that work not
    // driven by the images also gets time to finish.
    for (int i = 0; i < 30000 && !(e && e->pret); ++i) {
      arbre.image(0.016);
      // The current screen may still be another one, in which case the cast gives null and the
      // search goes on at the next image. Once found, the screen is not looked up again.
      if (!e) e = dynamic_cast<jeu::EcranCommandement*>(arbre.ecran_courant());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(e && e->pret) << rendu;

    auto photo = [&](const std::string& nom) {
      // The caller has just scrolled, changed tab or replaced a record; these images let the
      // layout settle before any rectangle is read.
      for (int i = 0; i < 3; ++i) arbre.image(0.016);
      // The offline card is a single child, so more than one shows that a real tab was built.
      // Inside this lambda a failed ASSERT leaves the lambda only: this picture is dropped and the
      // following ones are still taken.
      ASSERT_GT(e->contenu->nombre_enfants(), 1u) << nom;
      std::vector<std::string> fautes;
      // The top line gives the column its left edge and width. Its own height is just that of a
      // line, so the test below swaps it for the height of the window: at 1280×720 the scrolling
      // zone must lie within the line's width and between 0 and 720.
      const Rect2D colonne = e->ligne_haut->rect_global();
      if (!dedans(e->defile->rect_global(), Rect2D{{colonne.position.x, 0.0f}, {colonne.taille.x, fen.y}}))
        ADD_FAILURE() << nom << " " << rendu << " : la zone qui défile sort de la colonne";
      verifier(*e->contenu, colonne, fautes);
      // One non-fatal failure per fault, so a single run lists them all with the picture and size
      // concerned, and the picture is still saved to look at.
      for (const std::string& f : fautes) ADD_FAILURE() << nom << " " << rendu << " : " << f;
      const std::string png = (dossier / (nom + "_" + std::to_string(taille.y) + ".png")).string();
      // The capture is taken from a coming image, not from the one already drawn, so images must
      // keep running until the result is ready; ten at most, after which the missing file makes
      // the check fail.
      auto f = fenetre.capturer_png_suivante(png);
      for (int i = 0; i < 10 && !f.pret(); ++i) arbre.image(0.016);
      EXPECT_TRUE(std::filesystem::exists(png)) << png;
    };
    photo("progression");
    // The list is taller than what one picture shows, so a second one is taken from the bottom.
    // The scroll shows once photo has run its first images.
    e->defile->defiler_a_la_fin();
    photo("progression_fin");
    cmd->lancer(e->ouvrir("scores"));
    photo("scores");
    cmd->lancer(e->ouvrir("menaces"));
    photo("menaces");
    // The record is replaced directly in the service, so the signal on the next line has to be
    // sent by hand: it is what makes the open screen compare its data and rebuild the content.
    prendre(&jeu::Commandement::prendre_menaces, complexe_frappe(menaces));
    cmd->change.emettre();
    photo("menaces_frappe");
    // Huit frappes reçues montrées sur douze ; les bandes et le bouton de réparation suivent l'intégrité.
    EXPECT_NE(e->contenu->trouver_descendant("Reparer_usine"), nullptr);
    EXPECT_NE(e->contenu->trouver_descendant("Reparer_depot"), nullptr);
    // The comptoir kept its integrity of 1.0 and a price of 0, so there is nothing to repair and
    // no button may appear.
    EXPECT_EQ(e->contenu->trouver_descendant("Reparer_comptoir"), nullptr);
    // The account holds 120 Crédits and the missile costs 300, yet the button is expected: its
    // presence depends on the target being spotted and on the phase, not on the balance.
    EXPECT_NE(e->contenu->trouver_descendant("Frapper_c1_missile"), nullptr);
    // Same spotted target, but the avion asks for phase 2 and the record says 1.
    EXPECT_EQ(e->contenu->trouver_descendant("Frapper_c1_avion"), nullptr);
    EXPECT_NE(e->contenu->trouver_descendant("Reperer_c2"), nullptr);
    e->defile->defiler_a_la_fin();
    photo("menaces_frappe_fin");
    // The tree lets go of its display while both still exist, since jeu_ouvert is destroyed at the
    // end of this turn of the loop.
    arbre.regler_affichage(nullptr);
  }
  // The arguments are shared by the whole process and outlive this test, so it ends by leaving the
  // program name alone, the same list the offline tests start from.
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

}  // namespace
