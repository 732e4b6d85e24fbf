// La file des faits de la bataille : notés pendant les pas, vidés une fois par image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "moteur/maths/aleatoire.h"
#include "scripts/combat/annonces.h"
#include "scripts/combat/evenements.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Annonce;
using jeu::Principal;
using jeu::Unite;

namespace {

// Détruit ses cibles toutes dans le même pas de la simulation, comme une salve.
struct Salve : moteur::Noeud {
  // The node only borrows these pointers: the units must still exist when the second tic comes.
  // The tests fill the list after creating the node and before running the image.
  std::vector<Unite*> cibles;
  // Counts the tics received and goes on counting after the salvo, so a test can check that step
  // two was really reached.
  int pas = 0;
  // The elapsed time is ignored: the salvo is placed by step number, so it doesn't depend on the
  // step length or the time scale.
  void tic(double) override {
    // The increment comes before the test: tic 1 gives 1 and returns, tic 2 gives 2 and fires, tic
    // 3 gives 3 and returns. Each target's signal is therefore emitted by this node in a single
    // tic.
    if (++pas != 2) return;
    for (Unite* u : cibles) {
      // The flag falls before the signal goes out, so a subscriber that reads it during the
      // emission already finds the unit dead.
      u->vivant = false;
      // The signal is raised by hand, without going through damage. With five targets, it is
      // emitted five times inside one tic, which is the burst the queue has to absorb.
      u->detruite.emettre(u);
    }
  }
};

// Returns at most n units, and fewer when the camp doesn't hold enough. A caller that depends on
// the exact number has to check the size.
std::vector<Unite*> combattantes(essai::BatailleEssai& b, std::size_t n) {
  std::vector<Unite*> v;
  // Units are kept in the order the camp gives them. Once n are found the loop still runs to the
  // end but adds nothing, since the size test comes first. Aircraft, logistic units and units that
  // can't take orders are left out.
  for (Unite* u : b.camp(Unite::ARVEL))
    if (v.size() < n && u->commandable() && !u->aerien && !u->est_logistique()) v.push_back(u);
  return v;
}

}  // namespace

// Cinq unités tombées dans le même pas : le panneau de la sélection n'est refait qu'une fois dans
// l'image, et seulement si la sélection en perd ; chaque perte a tout de même son message.
TEST(FaitsBataille, UneSalveNeRefaitLaSelectionQuUneFoisParImage) {
  // The expected number of rebuilds depends only on whether the five lost units were selected: 1
  // if they were, 0 if not. The other expectations are the same in both cases.
  struct Cas {
    bool choisies;
    int reconstructions;
  };
  // Each case opens its own battle, so the selection, the subscribers and the counters of the
  // first can't leak into the second.
  for (const Cas c : {Cas{true, 1}, Cas{false, 0}}) {
    // Adds the case to every failure message in this scope; without it, the same assertion failing
    // in either pass would look identical.
    SCOPED_TRACE(c.choisies ? "sélectionnées" : "hors sélection");
    essai::BatailleEssai b;
    Principal* p = b.ouvrir();
    // A fatal assertion is needed here because the pointer is dereferenced just below; it leaves
    // the whole test, so the remaining case isn't run either.
    ASSERT_NE(p, nullptr);
    // A raw pointer taken from the handle, kept only for this pass of the loop, as the battle is
    // destroyed at the end of it.
    jeu::Interface* i = p->interface().get();
    ASSERT_NE(i, nullptr);
    std::vector<Unite*> cinq = combattantes(b, 6);
    // Must hold before back() is called, which is undefined on an empty vector. The later counts
    // also rest on it: six units, less one survivor, make the five losses.
    ASSERT_EQ(cinq.size(), 6u);
    // La sixième reste : la sélection ne finit pas vide d'un coup par hasard.
    Unite* reste = cinq.back();
    // After this the vector holds exactly the salvo's targets, and the survivor is reachable only
    // through its own pointer.
    cinq.pop_back();
    std::vector<std::string> fil;
    // Connected before the image runs, to catch what is written when the queue is emptied. The
    // colour is ignored here; the tests further down check it.
    p->evenements.message.connecter([&](const std::string& t, const moteur::Couleur&) { fil.push_back(t); });
    // Counts emissions of the signal, not units lost: five units falling together are expected to
    // give 1.
    int pertes = 0;
    p->evenements.pertes.connecter([&] { ++pertes; });
    if (c.choisies) {
      // A copy, because the survivor joins the selection but must not become a target of the
      // salvo.
      std::vector<Unite*> sel = cinq;
      sel.push_back(reste);
      p->selectionner(sel);
    } else {
      // Only the survivor is selected, so the five losses don't touch the selection and no rebuild
      // is expected.
      p->selectionner({reste});
    }
    // Lets the battle run before the counter is read, so that a rebuild caused by the selection
    // just made falls before the baseline and isn't charged to the salvo.
    b.avancer(0.5);
    // Created after the half second of play: its step counter starts at zero for the measured
    // image, so the salvo can't fall too early.
    auto* salve = p->creer<Salve>();
    salve->cibles = cinq;
    // Only the difference from this value is compared, since opening the battle and selecting
    // units may already have moved the counter.
    const int avant = i->reconstructions_selection();
    // Une image qui fait plusieurs pas : la salve tombe au deuxième.
    b.arbre.executer_images(1, 3.0 * moteur::Arbre::PAS_TIC / b.arbre.echelle_temps());
    // The image lasts three steps once the time scale is applied: at a scale of 2, for example,
    // 1.5 steps of real time are passed. Asking for at least 2 rather than exactly 3 leaves room
    // for rounding, yet proves that the salvo fell.
    ASSERT_GE(salve->pas, 2);
    EXPECT_EQ(i->reconstructions_selection() - avant, c.reconstructions);
    // The five losses are gathered into one emission for the image, whether or not the units were
    // selected.
    EXPECT_EQ(pertes, 1);
    // Both cases end on the same number: 6 selected less 5 lost, or 1 selected and none lost.
    EXPECT_EQ(p->selection().size(), 1u);
    // The test never empties the queue itself, so this shows that running the image does it.
    EXPECT_TRUE(p->evenements.file().empty());
    int detruits = 0;
    // Each match adds 1, because the bool converts to an integer. The suffix filter leaves out
    // unrelated messages, including those written during the half second of play.
    for (const std::string& t : fil) detruits += t.ends_with(" détruit");
    EXPECT_EQ(detruits, 5);
  }
}

// Sans interface ni abonné, les faits d'un pas sont jetés à la fin de l'image, sans rien composer :
// la file ne grandit pas.
TEST(FaitsBataille, SansInterfaceLaFileSeVideAChaqueImage) {
  essai::BatailleEssai b;
  // Has to come before the battle is opened, as that is when the interface would be set up.
  b.sans_interface();
  Principal* p = b.ouvrir();
  ASSERT_NE(p, nullptr);
  // Checks the premise of the test: with a valid interface, an empty queue would say nothing about
  // the case without one.
  ASSERT_FALSE(p->interface().valide());
  auto* salve = p->creer<Salve>();
  salve->cibles = combattantes(b, 3);
  b.arbre.executer_images(1, 3.0 * moteur::Arbre::PAS_TIC / b.arbre.echelle_temps());
  // Without this, the queue could be empty simply because the salvo never fell, and the last check
  // would prove nothing.
  ASSERT_GE(salve->pas, 2);
  EXPECT_TRUE(p->evenements.file().empty());
}

// Chaque code rend le texte et la couleur que le fil a toujours montrés pour ces valeurs.
TEST(FaitsBataille, LesCodesRendentLesTextesDuFil) {
  struct Cas {
    Annonce code;
    // Values are read by position, and their number and types depend on the code: text, whole
    // numbers and booleans can be mixed, as in {"25 minerai", "5 minerai", 40, 150}. Durations
    // such as "2:05" arrive already formatted.
    std::vector<jeu::ValeurAnnonce> valeurs;
    const char* texte;
    // The colour belongs to the code alone, since the lookup below receives no values. Rows that
    // share a code must therefore expect the same colour.
    moteur::Couleur couleur;
  };
  const moteur::Couleur brouille{1.0f, 0.7f, 0.3f};
  // The two reds differ by only 0.05 in green and blue. The comparison is exact, so swapping them
  // makes a row fail.
  const moteur::Couleur rouge{1.0f, 0.5f, 0.4f}, rouge_clair{1.0f, 0.55f, 0.45f}, orange{1.0f, 0.6f, 0.45f};
  const moteur::Couleur vert{0.6f, 1.0f, 0.65f}, bleu{0.6f, 0.9f, 1.0f}, bleu_convoi{0.6f, 0.85f, 1.0f};
  const moteur::Couleur gris_bleu{0.8f, 0.85f, 0.9f}, bleu_capteurs{0.7f, 0.9f, 1.0f}, ambre_mine{1.0f, 0.8f, 0.4f};
  // Several codes appear twice to pin both sides of a choice: 1 gives "1 unité" and 4 gives "4
  // unités", 0 stays singular in "0 cible touchée", a threshold of -1 reads "aucun", and an empty
  // supplier name gives "à la base". A zero can also drop a clause, as with the replacements of a
  // convoy.
  const std::vector<Cas> cas = {
      {Annonce::unite_detruite, {"Dogue"}, "Dogue détruit", {1.0f, 0.5f, 0.4f}},
      {Annonce::ennemi_detruit, {"Tigre"}, "Tigre ennemi détruit", jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::drone_brouille, {"Grive", true}, "Grive brouillée : liaison perdue, elle dérive", brouille},
      {Annonce::drone_brouille, {"Frelon", false}, "Frelon brouillé : liaison perdue, il dérive", brouille},
      {Annonce::drone_ennemi_brouille, {"Frelon", false, ""}, "Frelon ennemi brouillé par notre brouilleur",
       jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::drone_ennemi_brouille, {"Grive", true, "Sirène"}, "Grive ennemie brouillée par notre Sirène",
       jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::unites_abandonnees, {3}, "3 unités abandonnées : elles se défendent seules, aucun ordre possible",
       {1.0f, 0.55f, 0.45f}},
      {Annonce::aucun_drone, {}, "Aucun drone en vol", {0.8f, 0.85f, 0.9f}},
      {Annonce::consigne_tenir, {1}, "Consigne : tenir la zone (1 unité)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::consigne_tenir, {4}, "Consigne : tenir la zone (4 unités)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::seuil_de_repli, {-1}, "Seuil de repli : aucun", {0.8f, 0.9f, 1.0f}},
      {Annonce::seuil_de_repli, {35}, "Seuil de repli : 35 % de pertes", {0.8f, 0.9f, 1.0f}},
      {Annonce::retranchement_commence, {1}, "Se retrancher : 1 groupe creuse (trous 30 s, tranchée 90 s, renforcée 3 min)",
       jeu::ThemeJeu::M_SUCCES},
      {Annonce::retranchement_commence, {3},
       "Se retrancher : 3 groupes creusent (trous 30 s, tranchée 90 s, renforcée 3 min)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::tir_artillerie_sur, {"Tigre", 2}, "Tir d'artillerie sur Tigre : 2 pièces en batterie", {1.0f, 0.85f, 0.5f}},
      {Annonce::repli_du_groupe, {40, 30}, "Repli : pertes de 40 % (seuil 30 %), retour à la base", {1.0f, 0.8f, 0.4f}},
      {Annonce::contre_batterie_basculee, {true, 1}, "Contre-batterie : oui, riposte automatique (1 pièce)",
       {1.0f, 0.82f, 0.45f}},
      {Annonce::depart_localise, {false, 120}, "Départ de coups ennemi localisé (écoute, à 120 m près)",
       {1.0f, 0.62f, 0.35f}},
      {Annonce::rodeuse_perdue, {"brouillee"}, "Rôdeuse brouillée, liaison perdue : elle s'écrase", {1.0f, 0.7f, 0.35f}},
      {Annonce::zone_deminee, {"Taupe", 1}, "Taupe : zone déminée (1 mine levée)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::char_en_epaulement, {"Bastion"}, "Bastion en épaulement : châssis masqué (−60 % de face et sur les côtés)",
       jeu::ThemeJeu::M_SUCCES},
      {Annonce::mission_point_a_toucher, {"embusquer"}, "Touchez le point de l'embuscade (sur l'axe)", {0.8f, 0.9f, 1.0f}},
      // Base déployable, rations, MSR, récolte, ravitaillement.
      {Annonce::amelioration_impossible, {"pas assez de fournitures (120)"},
       "Amélioration impossible : pas assez de fournitures (120)", orange},
      {Annonce::base_amelioree, {90, "120 fournitures"}, "Base déployable améliorée : périmètre de 90 m (120 fournitures)",
       vert},
      {Annonce::base_detruite_abandon, {7},
       "Base déployable détruite : nos 7 unité(s) sont ABANDONNÉES (elles se défendent seules, sans aide ni ordres). "
       "« Retour à la base arrière » les laisse sur place.",
       rouge_clair},
      {Annonce::base_ennemie_detruite, {}, "Base déployable ennemie détruite !", {0.6f, 1.0f, 0.6f}},
      {Annonce::retrait_base_demontee, {},
       "Retrait : base démontée. Les unités de la base rentrent par la MSR ; celles restées dehors sont ABANDONNÉES "
       "(sans aide ni ordres)",
       rouge_clair},
      {Annonce::evacuation_terminee, {2},
       "Évacuation terminée. 2 unité(s) abandonnée(s) se battent seules ; « Retour à la base arrière » les laisse sur "
       "place : elles tiennent environ 10 min, une nouvelle expédition peut les récupérer.",
       rouge_clair},
      {Annonce::rations_epuisees, {},
       "Plus de rations sur la carte : les hommes ont faim (expérience gagnée divisée par deux) — la MSR doit en apporter",
       orange},
      {Annonce::rations_arrivees, {}, "Rations arrivées : les hommes mangent à nouveau", vert},
      {Annonce::msr_ennemie_guettable, {}, "MSR ennemie repérée : on peut maintenant guetter ses convois",
       {1.0f, 0.75f, 0.4f}},
      {Annonce::recolte_en_cours, {"Carrière"}, "Récolte en cours : Carrière", vert},
      {Annonce::unite_ravitaillee, {"Dogue", ""}, "Dogue ravitaillé à la base", vert},
      {Annonce::unite_ravitaillee, {"Dogue", "Castor"}, "Dogue ravitaillé par le Castor", vert},
      // Convois.
      {Annonce::convoi_vers_front, {2, "2:05", 0}, "Convoi vers le front : 2 camions, arrivée dans 2:05", bleu_convoi},
      {Annonce::convoi_vers_front, {3, "1:40", 1},
       "Convoi vers le front : 3 camions, arrivée dans 1:40 (avec 1 remplacement)", bleu_convoi},
      {Annonce::convoi_vers_front, {3, "1:40", 2},
       "Convoi vers le front : 3 camions, arrivée dans 1:40 (avec 2 remplacements)", bleu_convoi},
      {Annonce::convoi_vers_arriere, {"25 minerai", 0, "3:00"}, "Convoi vers l'arrière : 25 minerai, arrivée dans 3:00",
       bleu_convoi},
      {Annonce::convoi_vers_arriere, {"12 ressources", 2, "3:00"},
       "Convoi vers l'arrière : 12 ressources et 2 épave(s), arrivée dans 3:00", bleu_convoi},
      {Annonce::convoi_arrive_aux_stocks, {"25 minerai", "", 40, 150},
       "Convoi arrivé à la base arrière : +25 minerai dans les stocks (40 / 150)", vert},
      {Annonce::convoi_arrive_aux_stocks, {"25 minerai", "5 minerai", 40, 150},
       "Convoi arrivé à la base arrière : +25 minerai dans les stocks — entrepôt plein, 5 minerai perdus (40 / 150)", vert},
      {Annonce::convoi_arrive_base_arriere, {25, 40, 150}, "Convoi arrivé à la base arrière : +25 ressources (40 / 150)",
       vert},
      {Annonce::convoi_arrive_base, {60, 0, 0}, "Convoi arrivé à la base : +60 fournitures", vert},
      {Annonce::convoi_arrive_base, {60, 12, 2}, "Convoi arrivé à la base : +60 fournitures, +12 rations, 2 remplacement(s)",
       vert},
      // Civils, retranchements, roquettes, brouilleurs.
      {Annonce::civils_frappes_par_l_ennemi, {0},
       "Kostrava a frappé des civils (un civil blessé) : les habitants du secteur nous renseignent", jeu::ThemeJeu::M_SUCCES},
      {Annonce::civils_frappes_par_l_ennemi, {2},
       "Kostrava a frappé des civils (2 civils tués) : les habitants du secteur nous renseignent", jeu::ThemeJeu::M_SUCCES},
      {Annonce::civils_frappes_par_nous, {0, 4, 10, "", 120},
       "Un civil blessé par nos tirs : réputation −4, 10 fournitures confisquées, recrutement ralenti ; les habitants "
       "renseignent l'ennemi (120 s)",
       rouge},
      {Annonce::civils_frappes_par_nous, {1, 10, 20, "30 carburant", 120},
       "1 civil tué par nos tirs : réputation −10, 20 fournitures confisquées (+ 30 carburant à la base arrière), "
       "recrutement ralenti ; les habitants renseignent l'ennemi (120 s)",
       rouge},
      {Annonce::palier_retranchement, {"Combattants", 2},
       "Combattants : tranchée creusée (−50 %, invisible à plus de 150 m)", jeu::ThemeJeu::M_SUCCES},
      {Annonce::roquettes_ennemies, {31, "Bastion"},
       "Départs de roquettes lointains à l'est (secteur voisin, 30 km) : impacts dans 31 s près de Bastion",
       {1.0f, 0.55f, 0.4f}},
      {Annonce::mode_brouillage, {"fréquence 2", 900}, "Brouillage fréquence 2 (rayon 900 m)", {0.6f, 1.0f, 0.9f}},
      // Capacités de faction.
      {Annonce::brouillage_total_termine, {}, "Brouillage total terminé", bleu_capteurs},
      {Annonce::unite_cachee, {"Chacal"}, "Chacal caché : invisible tant qu'il ne bouge pas et ne tire pas", ambre_mine},
      {Annonce::mines_a_choisir, {}, "Choisissez des Combattants ou un Chacal qui ont encore des mines",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::mine_posee, {"Chacal", 1}, "Mine posée par Chacal (1 restante)", ambre_mine},
      {Annonce::mine_posee, {"Chacal", 2}, "Mine posée par Chacal (2 restantes)", ambre_mine},
      {Annonce::mine_sautee, {"Tigre"}, "Une mine a sauté sous Tigre ennemi", jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::appui_annule, {}, "Appui de précision annulé", gris_bleu},
      {Annonce::appui_en_recharge, {45}, "Appui de précision en recharge (45 s)", jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::appui_cible_a_toucher, {}, "Appui de précision : touchez une cible ennemie repérée", bleu},
      {Annonce::appui_sans_cible, {}, "Appui de précision annulé : aucune cible repérée à cet endroit",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::appui_en_route, {"Tigre", 8}, "Appui de précision en route sur Tigre : impact dans 8 s", bleu},
      {Annonce::appui_impact, {0}, "Appui de précision : impact (0 cible touchée)", jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::appui_impact, {3}, "Appui de précision : impact (3 cibles touchées)", jeu::ThemeJeu::M_COUP_PORTE},
      {Annonce::prime_objectif, {"Mine", "20 minerai", true}, "Prime d'objectif (Mine) : +20 minerai à la base arrière",
       {0.85f, 0.7f, 1.0f}},
      {Annonce::prime_objectif, {"Mine", "20 minerai", false},
       "Prime d'objectif (Mine) : +20 minerai (partie rapide : sans effet sur la base)", {0.85f, 0.7f, 1.0f}},
      {Annonce::brouillage_sans_sirene, {}, "Brouillage total : il faut une Sirène sur la carte",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::brouillage_total, {60, 30},
       "Brouillage total : capteurs ennemis réduits de 60 % autour des Sirènes pendant 30 s", {0.5f, 1.0f, 0.9f}},
      // Barre d'actions.
      {Annonce::designation_en_recharge, {12}, "Désignation : prête dans 12 s", gris_bleu},
      {Annonce::designation_zone_a_toucher, {}, "Désigner : touchez une zone que vos éclaireurs voient (600 m au plus)",
       {1.0f, 0.8f, 0.45f}},
      {Annonce::zone_designee, {"Éclaireurs", 60}, "Éclaireurs : zone désignée pour 60 s (mortiers et artillerie)",
       {1.0f, 0.85f, 0.5f}},
      {Annonce::designation_impossible, {"aucun éclaireur ne voit cette zone"},
       "Désignation impossible : aucun éclaireur ne voit cette zone", orange},
      {Annonce::observation, {30}, "Reconnaissance : observe à l'arrêt, capteurs +30 %", bleu_capteurs},
      {Annonce::choc, {1, 20}, "Choc : 1 char, +25 % de vitesse et +20 % de dégâts pendant 20 s", {1.0f, 0.85f, 0.45f}},
      {Annonce::choc, {3, 20}, "Choc : 3 chars, +25 % de vitesse et +20 % de dégâts pendant 20 s", {1.0f, 0.85f, 0.45f}},
      {Annonce::orbite_point_a_toucher, {}, "Orbiter ici : touchez le point où le drone doit tourner", bleu_capteurs},
      {Annonce::orbite_serree, {"Grive"}, "Grive : orbite serrée au point choisi", bleu_capteurs},
      {Annonce::deguisement_ote, {}, "Déguisement ôté : forces spéciales de nouveau en tenue", {0.8f, 0.9f, 1.0f}},
      {Annonce::deguisement_vu, {"Ombres"}, "Ombres : l'ennemi les voit, impossible de se déguiser maintenant",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::deguisees, {"Ombres"},
       "Ombres déguisées en civils : l'ennemi les prend pour des habitants (elles vont au pas)", {0.85f, 0.85f, 0.75f}},
      {Annonce::speciales_courent, {"Ombres"}, "Ombres courent : elles vont se faire remarquer",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::rodeuse_annulee, {}, "Munition rôdeuse annulée", gris_bleu},
      {Annonce::rodeuse_a_choisir, {}, "Choisissez une unité qui porte une munition rôdeuse", jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::rodeuse_zone_a_toucher, {false, ""}, "Munition rôdeuse : touchez la zone à surveiller", bleu},
      {Annonce::rodeuse_zone_a_toucher, {true, "15 fournitures"},
       "Munition rôdeuse : touchez la zone à surveiller (coût : 15 fournitures, payé à la base arrière)", bleu},
      {Annonce::tir_explicite_annule, {}, "Tir explicite annulé", gris_bleu},
      {Annonce::tir_explicite_a_toucher, {},
       "Tir explicite : touchez un civil (ou ce qui en a l'air). Se tromper donne une pénalité", {1.0f, 0.6f, 0.5f}},
      {Annonce::tir_explicite_sans_civil, {}, "Tir explicite annulé : aucun civil à cet endroit",
       jeu::ThemeJeu::M_AVERTISSEMENT},
      {Annonce::tir_explicite_speciale, {}, "Ce n'étaient pas des civils : force spéciale ennemie démasquée, pas de pénalité",
       {0.6f, 1.0f, 0.6f}},
      {Annonce::tir_explicite_civil, {}, "Tir explicite sur un civil : pénalité s'il est touché", rouge},
  };
  // The checks in the loop aren't fatal, so one run reports every row that differs.
  for (const Cas& c : cas) {
    EXPECT_EQ(jeu::texte_annonce(c.code, c.valeurs), c.texte);
    // The expected text is added to the message because four colour components alone wouldn't tell
    // which row failed.
    EXPECT_EQ(jeu::couleur_annonce(c.code).vec(), c.couleur.vec()) << c.texte;
  }
}

// Un drone pris par un brouilleur nommé et une alerte du bandeau sont des faits typés : rien n'est écrit
// avant le vidage, puis le fil reçoit le texte de la table dans sa couleur (le brouilleur nommé
// seulement quand il est à nous) et le bandeau son alerte.
TEST(FaitsBataille, UnDroneBrouilleEtUneAlerteSontEcritsAuVidage) {
  namespace faits = jeu::faits;
  // The queue is used on its own, with no battle or image loop, so nothing empties it until the
  // test does.
  jeu::EvenementsBataille e;
  // Text and colour are stored as a pair, so that one comparison checks both along with the order
  // of the messages.
  std::vector<std::pair<std::string, glm::vec4>> fil;
  std::vector<std::string> bandeau;
  e.message.connecter([&](const std::string& t, const moteur::Couleur& c) { fil.emplace_back(t, c.vec()); });
  e.alerte.connecter([&](const std::string& t) { bandeau.push_back(t); });
  // The first flag sets the gender, the second tells whether the drone is an enemy. This one is
  // ours, so "Sirène" must not appear in the message.
  e.noter(faits::DroneBrouille{12, "Grive", true, false, "Sirène"});
  // An enemy drone with a named jammer: the name goes into the text, giving "par notre Écho", with
  // the masculine form.
  e.noter(faits::DroneBrouille{13, "Frelon", false, true, "Écho"});
  // An enemy drone with an empty jammer name: the text falls back on "notre brouilleur", with the
  // feminine form.
  e.noter(faits::DroneBrouille{14, "Grive", true, true, ""});
  // Noted after the three drones but meant for the banner alone: the message list below expects no
  // fourth entry.
  e.alerter(Annonce::retrait_base_demontee);
  EXPECT_TRUE(fil.empty());
  EXPECT_TRUE(bandeau.empty());
  // The subscribers are called before this returns, so the results can be compared straight away.
  e.vider();
  const glm::vec4 brouille{1.0f, 0.7f, 0.3f, 1.0f}, coup = jeu::ThemeJeu::M_COUP_PORTE.vec();
  // Vector equality also checks number and order: the messages must come out in the order they
  // were noted, with none missing or repeated.
  const std::vector<std::pair<std::string, glm::vec4>> attendu = {
      {"Grive brouillée : liaison perdue, elle dérive", brouille},
      {"Frelon ennemi brouillé par notre Écho", coup},
      {"Grive ennemie brouillée par notre brouilleur", coup},
  };
  EXPECT_EQ(fil, attendu);
  // The two literals have no comma between them and join into one string, so exactly one alert is
  // expected.
  EXPECT_EQ(bandeau, std::vector<std::string>{"Retrait : base démontée. Les unités de la base rentrent par la MSR ; "
                                               "celles restées dehors sont ABANDONNÉES (sans aide ni ordres)"});
  EXPECT_TRUE(e.file().empty());
}
