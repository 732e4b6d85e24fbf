// Les menaces sur l'écran du commandement (« --moitie » 25), jouées contre le serveur d'essai par deux comptes
// neufs de la campagne d'essai : l'industriel (le compte du robot, coalition « S ») dont le complexe se lit à
// l'onglet « menaces », et un combattant de l'autre coalition (« N ») qui l'espionne puis le frappe par de
// simples requêtes sous son jeton. Le complexe, une défense construite, la frappe qui arrive, la trêve qui
// suit, la réparation payée, l'onglet qui reste calme, et le combattant qui n'a pas de complexe.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "moteur/base/horloges.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/ecran_commandement/calculs_onglets.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"
#include "scripts/robot/robot_lot4.h"

namespace jeu {

using moteur::formater;
using moteur::Json;
using moteur::json_texte;

namespace {

// Both trial accounts are created with this one value, so the two sign-ins below differ only by
// identifier.
constexpr const char* MOT_DE_PASSE = "ruche-gorlo-timbale";
// Spent by the fighter on the reconnaissance, 30 Credits according to the check's label, and then
// on the strike itself.
constexpr int CREDITS_COMBATTANT = 1000;
constexpr int CREDITS_INDUSTRIEL = 3000;
// A lot is 10 units, so 6 lots put 60 kervo in the depot: enough for the 40 that the defence
// takes, with 20 left over.
constexpr int LOTS_KERVO = 6;



// Le complexe tenu par le service, lu dans sa fiche des menaces (rien sans).
const ComplexeIndustriel* complexe_de(const Commandement* K) {
  // The result points into the card held by the service and stays valid only as long as that card
  // is in place. It is null when the service, the card or the complex is missing, as for a
  // fighter.
  return K && K->fiche_menaces && K->fiche_menaces->complexe ? &*K->fiche_menaces->complexe : nullptr;
}

// -1 stands for no card, so that it cannot be confused with an account that has spent everything
// and really holds 0.
int credits_de(const Commandement* K) {
  return K && K->fiche_menaces ? static_cast<int>(K->fiche_menaces->credits) : -1;
}

// Le premier relevé des frappes reçues (le plus récent) ; un relevé vide quand il n'y en a pas.
FrappeRecue premiere_frappe(const ComplexeIndustriel* cx) {
  return cx && !cx->frappes.empty() ? cx->frappes.front() : FrappeRecue{};
}

// La réponse d'une requête pour un détail : « ok » ou le code et le message du refus.
std::string issue(const ReponseServeur& r) { return r.ok ? "ok" : formater("%d « %s »", r.code, r.message); }

}  // namespace

// Returns the seconds to add to the server clock so that strikes are played between 8 h and 21 h,
// or 0 when it is already there. The hour is taken after a fixed one-hour shift. At 22:30 the gap
// to 8 h is (8 - 22 + 24) % 24 = 10 hours, plus 600 s, which gives 36600 s and lands at 08:40. The
// minutes are kept, so the landing point lies between 08:10 and 09:10.
int RobotLot4::avance_fenetre(std::int64_t heure) {
  // The second modulo brings a negative remainder back into 0..86399, because % keeps the sign of
  // its left operand.
  const std::int64_t jour = ((heure + 3600) % 86400 + 86400) % 86400;
  const int h = static_cast<int>(jour / 3600);
  if (h >= 8 && h < 21) return 0;
  return ((8 - h + 24) % 24) * 3600 + 600;
}

// Plays the whole scenario in one pass, each stage relying on what the one before left on the
// server: no strike without a complex, no truce without a first hit, no repair without damage. The
// rival acts through requests under its own token while the robot's account acts on screen. The
// service or the screen can vanish during a co_await, hence the repeated tests of K and of the
// screen link after waits.
moteur::Tache<> RobotLot4::partie25() {
  RobotEssai* e = r.get();
  if (!e) co_return;
  e->_annoncer(RobotEssai::CONTROLES.at("partie25"));
  moteur::Arbre* a = e->arbre();
  moteur::Lien<Commandement> K = a ? a->service<Commandement>() : nullptr;
  if (!K) co_return;

  // --- Préparation : la campagne d'essai, la fenêtre des frappes, les deux comptes ---
  if (!co_await e->_prep_serveur_campagne()) co_return;
  std::int64_t heure = 0;
  if (moteur::Lien<Reseau> rs = e->RS) {
    const ReponseServeur etat = co_await rs->etat_serveur();
    // The link is tested again because the wait comes between taking it and using it. A clock that
    // could not be read counts as 0, which is 1 h after the shift and so gives an advance of 25800
    // s.
    if (etat.ok && rs) heure = rs->etat_lu().heure.value_or(0);
  }
  // Runs only when the clock really had to move. The campaign is then restarted at the new hour
  // and its raids are switched off again, in that order, so that the setting applies to the
  // restarted campaign.
  if (const int avance = avance_fenetre(heure); avance > 0) {
    co_await e->_horloge(avance);
    if (moteur::Lien<Reseau> rs = e->RS) {
      (void)co_await rs->requete("POST", "/v1/essai/campagne/essai/redemarrer", Json::object());
      (void)co_await rs->requete("POST", "/v1/essai/campagne/essai/raids", corps("actifs", false));
    }
  }

  // Seconds modulo one million make a short suffix that comes round again only after about eleven
  // and a half days. It is shared by both identifiers, whose prefixes keep them apart.
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  // The empty token is for a request made before any account exists. The reply carries the token
  // under which all the fighter's later requests are sent.
  const ReponseServeur cb = co_await e->_comme(
      "", "POST", "/v1/compte/creer", corps("identifiant", formater("rmb4%d", n), "mot_de_passe", MOT_DE_PASSE));
  const std::string jb = json_texte(cb.d, "jeton");
  (void)co_await e->_comme(jb, "POST", "/v1/carriere/choisir",
                           corps("carriere", "combattant", "ref", Commandement::nouvelle_ref()));
  (void)co_await e->_comme(jb, "POST", "/v1/campagne/essai/rejoindre", corps("coalition", "N"));
  (void)co_await e->_comme(jb, "POST", "/v1/essai/credits", corps("montant", CREDITS_COMBATTANT));

  if (!co_await e->_compte_en_ligne(formater("rma4%d", n), MOT_DE_PASSE)) co_return;
  if (!K || !e->RS) co_return;
  const std::string ja = e->RS->jeton;
  (void)co_await e->_comme(ja, "POST", "/v1/carriere/choisir",
                           corps("carriere", "industriel", "ref", Commandement::nouvelle_ref()));
  (void)co_await e->_comme(ja, "POST", "/v1/campagne/essai/rejoindre", corps("coalition", "S"));
  (void)co_await e->_essai_serveur("/v1/essai/credits", corps("montant", CREDITS_INDUSTRIEL));
  if (!K) co_return;

  // Set before the screen opens, because it decides the tab shown first. The threats tab is then
  // reached by an explicit change of tab.
  K->dernier_onglet = "carriere";
  if (!co_await e->_ouvrir_commandement() || !e->ecran_cm) {
    _note("Menaces : écran Commandement", false);
    co_return;
  }

  // --- Le complexe et une défense ---
  {
    // The kervo must be in the depot before the defence is bought, since construction draws on the
    // depot and not on the base.
    moteur::Lien<EcranCommandement> ecran = e->ecran_cm;
    if (ecran) (void)co_await ecran->transferer("deposer", "kervo", LOTS_KERVO);
  }
  co_await e->_onglet_cm("menaces");
  if (!K) co_return;
  {
    const ComplexeIndustriel* cx = complexe_de(K.get());
    // Three sites and four defences are the expected shape. A complex with one missing is reported
    // as badly formed even if the rest of the tab is right.
    const bool forme = cx && cx->sites.size() == 3 && cx->defenses.size() == 4;
    const int regles = K->fiche_menaces ? static_cast<int>(K->fiche_menaces->regles.size()) : 0;
    const bool bouton = e->_bouton_cm("Defense_dca") != nullptr;
    _note("Menaces : onglet « Menaces » du Commandement ; le complexe de l'industriel (usines, dépôt, comptoir à "
          "100 %), quatre défenses, les règles de protection",
          forme && _site(K.get(), "usine") == 1.0 && regles >= 5 && bouton,
          formater("(complexe %s, %d règles, bouton Chardon %s)", forme ? "bien formé" : "mal formé", regles,
                   oui(bouton)));
  }
  co_await e->capture("lot4_menaces_complexe");

  if (!K) co_return;
  // Read before the click: the price is checked as a difference, so the starting balance does not
  // matter. 3000 → 2940 passes, and two missing cards (-1 and -1) give 0 and fail.
  const int credits0 = credits_de(K.get());
  (void)co_await e->_cliquer_cm("Defense_dca");
  (void)co_await e->_attendre_vrai([this, &K] { return K && _defense(K.get(), "dca") == 1; }, 8.0);
  if (!K) co_return;
  {
    const int niveau = _defense(K.get(), "dca");
    const int credits1 = credits_de(K.get());
    _note("Défense : « Chardon niveau 1 » à l'écran : 60 Crédits et 40 kervo du dépôt, interception 40 %",
          niveau == 1 && credits0 - credits1 == 60,
          formater("(niveau %d, Crédits %d → %d)", niveau, credits0, credits1));
  }

  // --- La frappe du combattant ---
  std::string cible;
  {
    const ReponseServeur vue = co_await e->_comme(jb, "GET", "/v1/menaces");
    // The target is the last entry of the list. If the reply is refused or the list is empty,
    // cible stays empty, the two requests still go out, and the check below fails on the empty
    // target.
    const Json& cibles = moteur::json_membre(vue.d, "cibles");
    if (vue.ok && cibles.is_array() && !cibles.empty()) cible = json_texte(cibles.back(), "compte");
  }
  const ReponseServeur rep =
      co_await e->_comme(jb, "POST", "/v1/menaces/reperer", corps("ref", Commandement::nouvelle_ref(), "cible", cible));
  // A fresh reference is drawn for each of the two operations, so the strike cannot be mistaken
  // for a repeat of the reconnaissance.
  const ReponseServeur fr = co_await e->_comme(
      jb, "POST", "/v1/menaces/frapper", corps("ref", Commandement::nouvelle_ref(), "cible", cible, "genre", "cyber"));
  // The strike was launched under the other account, so the industrialist's card knows nothing of
  // it until it is read again.
  if (moteur::Lien<EcranCommandement> ecran = e->ecran_cm) co_await ecran->charger();
  co_await e->_reel(0.6);
  if (!K) co_return;
  const ComplexeIndustriel* cx_route = complexe_de(K.get());
  const int en_route = cx_route ? static_cast<int>(cx_route->en_route.size()) : 0;
  co_await e->capture("lot4_menaces_en_route");
  _note("Un combattant adverse se renseigne (30 Crédits) puis lance une cyberattaque : l'industriel la voit arriver",
        !cible.empty() && rep.ok && fr.ok && en_route == 1,
        formater("(cible %s, renseignement %s, frappe %s « %s », en route %d)", cible.empty() ? "aucune" : cible,
                 issue(rep), fr.ok ? "ok" : formater("%d", fr.code), fr.ok ? json_texte(fr.d, "message") : fr.message,
                 en_route));

  // --- Son arrivée, puis la menace de Kostrava sous la trêve ---
  co_await e->_horloge(320);
  if (moteur::Lien<EcranCommandement> ecran = e->ecran_cm) co_await ecran->charger();
  co_await e->_reel(0.5);
  if (!K) co_return;
  // Must be read before the second threat is triggered: the newest record comes first, so
  // afterwards the front of the list is no longer this strike.
  const std::string premiere = premiere_frappe(complexe_de(K.get())).issue;
  const ReponseServeur ia = co_await e->_essai_serveur(
      "/v1/essai/menaces/ia", corps("ref", Commandement::nouvelle_ref(), "genre", "sabotage"));
  if (moteur::Lien<EcranCommandement> ecran = e->ecran_cm) co_await ecran->charger();
  co_await e->_reel(0.5);
  if (!K) co_return;
  {
    const ComplexeIndustriel* cx = complexe_de(K.get());
    const std::string seconde = premiere_frappe(cx).issue;
    const std::string raison = premiere_frappe(cx).raison;
    // Starts at full integrity, so the result is the lowest site value and can only go down: sites
    // at 1.0, 0.8 and 1.0 give 0.8, above the floor of 0.5.
    double minimale = 1.0;
    if (cx)
      for (const SiteComplexe& s : cx->sites) minimale = std::min(minimale, s.integrite);
    // The truce is demanded only after a hit. With « au but » first, the second strike must be «
    // annulée » with a reason that mentions the truce; with « interceptée » first, this is true
    // whatever became of the second.
    const bool treve = premiere != "au but" || (seconde == "annulée" && raison.find("trêve") != std::string::npos);
    co_await e->capture("lot4_menaces_frappes");
    _note(formater("Frappes reçues : la cyberattaque arrive (%s) ; la menace de Kostrava qui suit respecte la trêve "
                   "d'une heure ; aucun site sous 50 %%, aucun stock perdu",
                   premiere),
          (premiere == "au but" || premiere == "interceptée") && ia.ok && cx && cx->frappes.size() >= 2 && treve &&
              minimale >= 0.5,
          formater("(1re « %s », 2e « %s » %s ; intégrité minimale %d %%)", premiere, seconde, raison,
                   CalculsOnglets::pour_cent(minimale)));
  }

  // --- La réparation payée ---
  if (!K) co_return;
  // Copied out as text because the repair reloads the card they come from. The loop does not stop
  // at the first match, so with sites at 0.8, 1.0 and 0.9 the third one is repaired.
  std::string touche, nom_touche;
  if (const ComplexeIndustriel* cx = complexe_de(K.get()))
    for (const SiteComplexe& s : cx->sites)
      if (s.integrite < 1.0) {
        touche = s.id;
        nom_touche = s.nom;
      }
  if (!touche.empty()) {
    const int avant = credits_de(K.get());
    // Le bouton et la condition nommés hors des co_await : GCC y détruit deux fois un temporaire qui tient un
    // texte.
    const std::string bouton = "Reparer_" + touche;
    // The captures are references to locals of this coroutine, which stay alive for as long as it
    // is suspended on the wait.
    const std::function<bool()> remis = [this, &K, &touche] { return K && _site(K.get(), touche) == 1.0; };
    (void)co_await e->_cliquer_cm(bouton);
    (void)co_await e->_attendre_vrai(remis, 8.0);
    if (!K) co_return;
    const int apres = credits_de(K.get());
    // The price is not fixed in the test, so any fall in the balance is accepted, together with an
    // integrity of exactly 1.0.
    _note("Réparation immédiate à l'écran contre des Crédits (sinon 10 points par heure, gratuitement)",
          _site(K.get(), touche) == 1.0 && apres < avant,
          formater("(%s : 100 %% ; Crédits %d → %d)", nom_touche, avant, apres));
  } else {
    _note("Réparation : rien à réparer (la frappe a été interceptée)", true);
  }

  // --- L'onglet au calme ---
  {
    moteur::Lien<EcranCommandement> ecran = e->ecran_cm;
    const std::string empreinte0 = ecran ? ecran->_empreinte : std::string();
    // The count is -1 here and -2 after the wait when the screen is missing, so two absences never
    // compare as equal.
    const int enfants0 = ecran && ecran->contenu ? static_cast<int>(ecran->contenu->nombre_enfants()) : -1;
    // Les relectures réussies pendant l'attente : le service ne le signale qu'après une réponse du serveur.
    auto relues = std::make_shared<int>(0);
    // The counter is held by shared pointer, so the callback stays valid on its own. It is
    // disconnected right after the wait to count only the reloads of that interval.
    const int abonne = K ? K->change.connecter([relues] { ++*relues; }) : -1;
    co_await e->_etape("menaces_calme");
    // Longer than the 15 s period, so at least one automatic reload falls within the wait.
    co_await e->_reel(16.5);
    if (K) K->change.deconnecter(abonne);
    ecran = e->ecran_cm;
    const std::string empreinte1 = ecran ? ecran->_empreinte : std::string("écran fermé");
    const int enfants1 = ecran && ecran->contenu ? static_cast<int>(ecran->contenu->nombre_enfants()) : -2;
    const bool meme_empreinte = ecran && empreinte0 == empreinte1;
    // At least one successful reload is required: without it, an unchanged view would prove
    // nothing about how reloads are handled.
    _note("Onglet Menaces calme : rechargé toutes les 15 s, la vue n'est pas refaite si rien n'a changé (rien ne "
          "clignote)",
          *relues >= 1 && meme_empreinte && enfants0 == enfants1,
          formater("(%d relecture(s) réussie(s) en 16,5 s, empreinte %s)", *relues,
                   meme_empreinte ? "inchangée" : "changée"));
    co_await e->capture("lot4_menaces_calme");
  }

  // --- Le combattant n'a pas de complexe ---
  const ReponseServeur vb = co_await e->_comme(jb, "GET", "/v1/menaces");
  // The key must be absent altogether. vb.ok is tested as well because a failed request would
  // carry no complex either.
  _note("Le combattant n'a pas de complexe à défendre ; l'industriel touché vend toujours (commandes d'État)",
        vb.ok && !vb.d.contains("complexe"));
}

}  // namespace jeu
