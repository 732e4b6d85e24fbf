// Le scénario du marché : carrières et marché de la couche de commandement, joués contre le serveur d'essai
// par deux joueurs — le compte du robot (A) à l'écran du commandement, et un second compte (B) mené par
// de simples requêtes sous son jeton.
#include <cmath>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

// A missing number reads as -1, which no balance, price or reputation checked here is expected to
// reach.
int entier(const Json& j, const char* cle) { return static_cast<int>(moteur::json_entier(j, cle, -1)); }

// Two overloads for the two players: this one reads B's raw replies, the one below reads the card
// the service keeps for A.
int credits_de(const Json& vue) { return entier(vue, "credits"); }
// Each level is tested before it is indexed, so a refused or incomplete reply gives -1.0 rather
// than a stock of 0.
double stock_de(const Json& base, const char* ressource) {
  if (!base.is_object() || !base.contains("ressources") || !base["ressources"].is_object()) return -1.0;
  return moteur::json_reel(base["ressources"], ressource, -1.0);
}
// Ce que le service tient du marché du robot, lu dans sa fiche (-1 ou 0 sans fiche).
int credits_de(const std::optional<FicheMarche>& m) { return m ? static_cast<int>(m->credits) : -1; }
// Here 0 means either an empty depot or no card. Where the difference matters, at the delivery
// step, the caller first tests that the reload succeeded and uses -1 otherwise.
int depot_de(const std::optional<FicheMarche>& m, const std::string& ressource) {
  return m ? static_cast<int>(m->stock(ressource).unites) : 0;
}
// Units that have been bought but may not yet be sold again. They are part of the depot's total,
// not in addition to it.
int bloque_de(const std::optional<FicheMarche>& m, const std::string& ressource) {
  return m ? static_cast<int>(m->stock(ressource).bloque) : 0;
}
int livraisons_de(const std::optional<FicheMarche>& m) { return m ? static_cast<int>(m->livraisons.size()) : 0; }
bool offre_listee(const std::optional<FicheMarche>& m, const std::string& id) {
  if (m)
    for (const OffreMarche& o : m->offres)
      if (o.id == id) return true;
  return false;
}
int prix_etat_de(const std::optional<FicheMarche>& m, const std::string& ressource) {
  // The entry is null for a resource the catalogue does not list, and the price is then -1 like a
  // missing card.
  const EntreeCatalogue* e = m ? m->entree(ressource) : nullptr;
  return e ? static_cast<int>(e->prix_etat) : -1;
}
// La carrière du robot, lue dans sa fiche ("" sans fiche).
std::string carriere_de(const std::optional<FicheCarriere>& k) { return k ? k->carriere : std::string(); }
std::string issue(const ReponseServeur& r) { return r.ok ? "ok" : formater("%d « %s »", r.code, r.message); }
// Un refus du serveur lui-même, de ce statut et dont le message dit ceci : une panne du transport n'en est pas un.
bool refus(const ReponseServeur& r, int code, const char* dit) {
  return !r.ok && !r.reseau && r.code == code && r.message.find(dit) != std::string::npos;
}

}  // namespace

// Plays fourteen steps whose order matters, since each hands values to later ones. B's
// announcement is bought from in steps 6 and 7 and withdrawn in step 12; the balances ca1 and ca2
// are the starting points of the next comparisons; B's base from step 5 serves to choose an order
// in step 11. A's raw requests bypass the service, so its card is reloaded before being read. K, C
// and RS are tested again after waits because they may disappear meanwhile.
moteur::Tache<> RobotEssai::_marche_essai() {
  _annoncer(CONTROLES.at("_marche_essai"));
  moteur::Arbre* a = arbre();
  moteur::Lien<Commandement> K = a ? a->service<Commandement>() : nullptr;
  if (!K || !C) co_return;

  // 1. Hors ligne : pas de bouton, effets neutres.
  {
    // This step has to come before the server is prepared and the accounts sign in, as it checks
    // the offline state. A multiplier of exactly 1.0 is the neutral value.
    BaseArriere* B = ecran_base();
    const bool visible = B && B->btn_commandement() && B->btn_commandement()->visible_dans_arbre();
    const double e = K->effet(Commandement::SUBI_BLINDES);
    _note("Hors ligne : pas de bouton « Commandement », effets de progression neutres (×1)", !visible && e == 1.0,
          formater("(bouton %s)", visible ? "visible" : "absent"));
  }

  // 2. Le serveur, le compte B par requête, le compte A en ligne.
  if (!co_await _prep_serveur_campagne()) co_return;
  // The suffix makes new identifiers for each run. New accounts matter here: the checks count
  // deliveries from zero and compare the first balance with the grant.
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  const std::string mdp = "gris-torrent-velum";
  const ReponseServeur cb =
      co_await _comme("", "POST", "/v1/compte/creer", corps("identifiant", formater("rmb%d", n), "mot_de_passe", mdp));
  const std::string jb = moteur::json_texte(cb.d, "jeton");
  // B is created by plain request beforehand, so the session opened here, and with it the screen,
  // belongs to A alone.
  if (!co_await _compte_en_ligne(formater("rma%d", n), mdp)) co_return;
  if (!K || !C || !RS) co_return;
  // Kept to send requests as A without going through the screen, to read the server's own copy of
  // the base or to repeat a purchase exactly.
  const std::string ja = RS->jeton;

  // 3. Carrières.
  K->dernier_onglet = "carriere";
  const bool ouvert = co_await _ouvrir_commandement();
  const bool deux = ouvert && _bouton_cm("Choisir_combattant") && _bouton_cm("Choisir_industriel");
  _note("En ligne : bouton « Commandement », écran ouvert sur l'onglet Carrière, deux carrières au choix",
        ouvert && ecran_cm && ecran_cm->onglet == "carriere" && deux, formater("(ouvert %s)", oui(ouvert)));
  // Nearly everything that follows clicks in this screen, so the scenario ends here once the
  // failure has been noted.
  if (!ouvert || !ecran_cm) co_return;
  co_await capture("lot3_carriere");
  (void)co_await _cliquer_cm("Choisir_combattant");
  (void)co_await _attendre_vrai([&K] { return K && carriere_de(K->fiche_carriere) == "combattant"; }, 8.0);
  const ReponseServeur chb = co_await _comme(jb, "POST", "/v1/carriere/choisir",
                                             corps("carriere", "industriel", "ref", Commandement::nouvelle_ref()));
  if (!K || !C || !RS) co_return;
  // Both values are -1 without a card and would then be equal, which is why the check also
  // requires a grant above 0.
  const int dotation = K->fiche_carriere ? static_cast<int>(K->fiche_carriere->dotation) : -1;
  const int credits_a = K->fiche_carriere ? static_cast<int>(K->fiche_carriere->credits) : -1;
  const std::string carriere_a = carriere_de(K->fiche_carriere);
  _note("Choix des carrières : A combattant (à l'écran), B industriel ; dotation de départ en Crédits",
        carriere_a == "combattant" && credits_a == dotation && dotation > 0 && chb.ok,
        formater("(A %s, %d Crédits ; B %s)", carriere_a, credits_a,
                 chb.ok ? moteur::json_texte(chb.d, "carriere") : chb.message));
  co_await _reel(0.3);
  co_await capture("lot3_carriere_choisie");
  // Sent through the service and not by a click, so the server's rule itself is tested. The choice
  // made a moment ago is well within the 24 h, hence the expected 409.
  const ReponseServeur change = co_await K->choisir_carriere("industriel");
  if (!K || !C || !RS) co_return;
  _note("Changer de carrière aussitôt : refusé (au plus une fois par 24 h)", !change.ok && change.code == 409,
        formater("(%s)", change.message));

  // 4. Le dépôt du marché : un lot de kervo déposé, puis retiré.
  co_await _onglet_cm("marche");
  (void)co_await _cliquer_cm("Vue_depot");
  if (!K || !C || !RS) co_return;
  // Stock and sequence number are taken before the click, since the deposit is judged on what
  // changes in both.
  const double stock0 = C->ressources["kervo"];
  const int numero0 = RS->numero;
  // Whether the button was found is kept apart from the result. The wait that follows gives up
  // after 8 s, and the values read next decide the outcome.
  const bool trouve5 = co_await _cliquer_cm("Deposer_kervo");
  (void)co_await _attendre_vrai([&K] { return K && depot_de(K->fiche_marche, "kervo") == 10; }, 8.0);
  if (!K || !C || !RS) co_return;
  const double stock1 = C->ressources["kervo"];
  const int depot5 = depot_de(K->fiche_marche, "kervo");
  const int numero1 = RS->numero;
  co_await capture("lot3_depot");
  // Asks the server for its own copy of the base, to prove the deposit was recorded there and not
  // just shown locally.
  const ReponseServeur ba = co_await _comme(ja, "GET", "/v1/base");
  if (!K || !C || !RS) co_return;
  const double serveur5 = ba.ok && ba.d.contains("base") ? stock_de(ba.d["base"], "kervo") : -1.0;
  // The tolerances absorb a small drift of the stock during the waits. From 500 to 490.4, the gap
  // to the expected 490 is 0.4, which passes under 0.6; a deposit that removed nothing would be
  // off by 10.
  _note("Déposer 1 lot d'kervo (base → dépôt) : −10 dans la base, +10 au dépôt, base du serveur à jour "
        "(numéro suivant)",
        trouve5 && depot5 == 10 && std::abs(stock0 - 10.0 - stock1) <= 0.6 && numero1 > numero0 &&
            std::abs(serveur5 - stock1) <= 1.0,
        formater("(base %.0f → %.0f, dépôt %d, serveur %.0f, numéro %d → %d)", stock0, stock1, depot5, serveur5,
                 numero0, numero1));
  (void)co_await _cliquer_cm("Retirer_kervo");
  (void)co_await _attendre_vrai([&K] { return K && depot_de(K->fiche_marche, "kervo") == 0; }, 8.0);
  if (!K || !C || !RS) co_return;
  const double stock2 = C->ressources["kervo"];
  const int depot6 = depot_de(K->fiche_marche, "kervo");
  // Compared with the stock after the deposit and not with the very first one, so only the return
  // of the 10 units is measured.
  _note("Retirer 1 lot (dépôt → base) : l'kervo revient", depot6 == 0 && std::abs(stock2 - stock1 - 10.0) <= 0.6,
        formater("(base %.0f, dépôt %d ; %s)", stock2, depot6,
                 ecran_cm ? ecran_cm->derniere_reponse.message : std::string("écran fermé")));

  // 5. Le vendeur B : sa base envoyée, 5 lots déposés, l'annonce au bon prix.
  (void)co_await _comme(
      jb, "PUT", "/v1/base",
      corps("base", C->donnees(), "numero_precedent", 0, "id_envoi", "rb" + Commandement::nouvelle_ref()));
  // Read back after the upload because the transfer must name the number the server now holds,
  // along with the matching base.
  const ReponseServeur bb = co_await _comme(jb, "GET", "/v1/base");
  // An empty object stands in when the reading fails. The transfer is then still sent, and its
  // outcome shows up in the check through tb.
  Json base_b = bb.ok && bb.d.contains("base") ? bb.d["base"] : Json::object();
  const int numero_b = entier(bb.d, "numero");
  // Five lots make 50 units in B's depot, exactly the quantity of the announcement to come.
  const ReponseServeur tb = co_await _comme(
      jb, "POST", "/v1/marche/transfert",
      corps("ref", Commandement::nouvelle_ref(), "sens", "deposer", "ressource", "kervo", "lots", 5, "base", base_b,
            "numero_precedent", numero_b, "id_envoi", "rb" + Commandement::nouvelle_ref()));
  // The two bad prices are tried before the good one, one above the ceiling and one below the
  // floor. Were either accepted, the 5 lots would leave the depot and the announcement at 12 would
  // have nothing to sell.
  const ReponseServeur v100 = co_await _comme(
      jb, "POST", "/v1/marche/vendre",
      corps("ressource", "kervo", "lots", 5, "duree_h", 24, "prix", 100, "ref", Commandement::nouvelle_ref()));
  const ReponseServeur v1 = co_await _comme(
      jb, "POST", "/v1/marche/vendre",
      corps("ressource", "kervo", "lots", 5, "duree_h", 24, "prix", 1, "ref", Commandement::nouvelle_ref()));
  // Read after the refusals and before the accepted announcement, so the difference with the next
  // view is the listing fee alone.
  const Json vue_b0 = co_await _marche_de(jb);
  const ReponseServeur v12 = co_await _comme(
      jb, "POST", "/v1/marche/vendre",
      corps("ressource", "kervo", "lots", 5, "duree_h", 24, "prix", 12, "ref", Commandement::nouvelle_ref()));
  const Json vue_b1 = co_await _marche_de(jb);
  if (!K || !C || !RS) co_return;
  // Identifies the announcement for the purchases on screen, the repeated purchase and the final
  // withdrawal.
  const std::string offre = moteur::json_texte(v12.d, "offre");
  const int cb0 = credits_de(vue_b0), cb1 = credits_de(vue_b1);
  // Both views must really contain a balance: a failed second reading would give -1, which would
  // look like a fee having been paid. The empty depot shows that the 5 lots moved into the
  // announcement.
  _note("Vendeur B : dépôt de 5 lots ; prix au-dessus du plafond et sous le plancher refusés ; annonce à 12 Crédits "
        "(frais payés)",
        tb.ok && refus(v100, 400, "prix") && moteur::json_texte(v100.d, "erreur") == "prix" && refus(v1, 400, "prix") &&
            moteur::json_texte(v1.d, "erreur") == "prix" && v12.ok && vue_b0.contains("credits") &&
            vue_b1.contains("credits") && _depot_de(vue_b1, "kervo") == 0 && cb1 < cb0,
        formater("(dépôt %s %s, plafond %s, plancher %s, annonce %s, Crédits %d → %d)", oui(tb.ok), issue(tb),
                 issue(v100), issue(v1), issue(v12), cb0, cb1));

  // 6. L'achat à l'écran : 3 lots de l'annonce de B.
  (void)co_await _cliquer_cm("Vue_annonces");
  // Narrows the list to kervo so that B's announcement is in the offers the card holds when it is
  // looked for.
  if (ecran_cm) co_await ecran_cm->filtrer("kervo");
  co_await _reel(0.5);
  if (!K || !C || !RS || !ecran_cm) co_return;
  const bool listee = offre_listee(K->fiche_marche, offre);
  co_await capture("lot3_annonces");
  // Balance just before the purchase. Three lots at 12 must cost exactly 36, for example 500 →
  // 464.
  const int ca0 = credits_de(K->fiche_marche);
  // Pas de co_await dans un opérateur conditionnel : GCC y détruit deux fois le temporaire.
  ReponseServeur achat;
  if (ecran_cm) achat = co_await ecran_cm->acheter(offre, 3);
  if (!K || !C || !RS) co_return;
  const int ca1 = credits_de(K->fiche_marche);
  const int livraisons8 = livraisons_de(K->fiche_marche);
  // The seller's side can only be seen by asking under B's token, and only once the purchase has
  // gone through.
  const Json vue_b2 = co_await _marche_de(jb);
  if (!K || !C || !RS) co_return;
  // Counted from the balance after the listing fee, so the fee does not enter into it. With 36
  // paid by the buyer, a gain strictly between 0 and 36 means that a tax was kept back.
  const int gain = credits_de(vue_b2) - cb1;
  _note("Achat de 3 lots à l'écran : 36 Crédits débités, livraison au dépôt dans 5 min ; le vendeur reçoit 36 moins "
        "la taxe",
        listee && achat.ok && ca0 - ca1 == 36 && livraisons8 == 1 && gain > 0 && gain < 36,
        formater("(vue %s, %d → %d Crédits, %d livraison(s), vendeur +%d)", oui(listee), ca0, ca1, livraisons8, gain));

  // 7. L'achat répété sous une même référence.
  const std::string ref = Commandement::nouvelle_ref();
  // Both requests are identical down to the reference, as when a client resends after losing the
  // reply. Both must succeed, yet 12 Credits leave the account and not 24, and the deliveries go
  // from 1 to 2 and not to 3.
  const ReponseServeur r1 =
      co_await _comme(ja, "POST", "/v1/marche/acheter", corps("ref", ref, "offre", offre, "lots", 1));
  const ReponseServeur r2 =
      co_await _comme(ja, "POST", "/v1/marche/acheter", corps("ref", ref, "offre", offre, "lots", 1));
  if (!K || !C || !RS) co_return;
  // The two purchases went straight to the server, so the service's card still shows the old
  // balance and deliveries until this reload.
  const ReponseServeur relu9 = co_await K->charger_marche();
  if (!K || !C || !RS) co_return;
  const int ca2 = relu9.ok ? credits_de(K->fiche_marche) : -1;
  const int livraisons9 = livraisons_de(K->fiche_marche);
  _note("Achat répété avec la même référence (coupure) : un seul débit, une seule livraison de plus",
        r1.ok && r2.ok && ca1 - ca2 == 12 && livraisons9 == 2,
        formater("(Crédits %d, livraisons %d)", ca2, livraisons9));

  // 8. Au-delà des Crédits : le refus vient du serveur, le solde comparé est relu après lui.
  co_await _etape("marche_au_dela_des_credits");
  if (!K || !C || !RS) co_return;
  const ReponseServeur trop = co_await K->acheter_etat("composants", 10);
  if (!K || !C || !RS) co_return;
  // Reloaded after the refusal: comparing the card as it stood would only compare the old balance
  // with itself.
  const ReponseServeur relu10 = co_await K->charger_marche();
  if (!K || !C || !RS) co_return;
  const int ca3 = relu10.ok ? credits_de(K->fiche_marche) : -1;
  // Both reloads must have succeeded, otherwise -1 on each side would count as an unchanged
  // balance.
  _note("Achat au-delà des Crédits (10 lots de composants à l'État) : refusé, solde inchangé, jamais négatif",
        refus(trop, 409, "Crédits insuffisants") && relu9.ok && relu10.ok && ca3 == ca2 && ca3 >= 0,
        formater("(%s ; Crédits %d → %s)", issue(trop), ca2, relu10.ok ? formater("%d", ca3) : "non relus : " + issue(relu10)));

  // 9. La livraison, le blocage de la revente, le retrait vers la base.
  co_await _horloge(310);
  if (!K || !C || !RS) co_return;
  const ReponseServeur relu11 = co_await K->charger_marche();
  if (!K || !C || !RS) co_return;
  // Three lots and then one make 4 lots, or 40 units, all of them recently bought and so all
  // blocked for resale.
  const int unites11 = relu11.ok ? depot_de(K->fiche_marche, "kervo") : -1;
  const int bloques11 = bloque_de(K->fiche_marche, "kervo");
  const ReponseServeur revente = co_await K->vendre("kervo", 1, 12, 6);
  if (!K || !C || !RS) co_return;
  // Taken after the refused sale and just before the withdrawal, so the 20 units expected in the
  // base come from these 2 lots only.
  const double stock11 = C->ressources["kervo"];
  ReponseServeur retrait;
  if (ecran_cm) retrait = co_await ecran_cm->transferer("retirer", "kervo", 2);
  if (!K || !C || !RS) co_return;
  const double stock11b = C->ressources["kervo"];
  // The block concerns resale only: the same goods that cannot be sold yet may still be taken to
  // the base.
  _note("Livraison au dépôt après 5 min ; revendre aussitôt refusé (6 h) ; retirer vers la base permis",
        unites11 == 40 && bloques11 == 40 && refus(revente, 409, "bloqué") && retrait.ok && std::abs(stock11b - stock11 - 20.0) <= 0.6,
        formater("(dépôt %d dont %d bloqués, revente : %s, retrait %s)", unites11, bloques11, issue(revente),
                 issue(retrait)));

  // 10. Le marché d'État à l'écran.
  (void)co_await _cliquer_cm("Vue_etat");
  if (!K || !C || !RS) co_return;
  // Starting point for both the wait and the price check. The wait ends as soon as the balance
  // falls below it.
  const int ca4 = credits_de(K->fiche_marche);
  std::string description;
  {
    // Describes the button before the click, because a purchase may redraw the view. It plays no
    // part in the verdict and only explains, in the detail of the check, why a click did not take
    // effect.
    moteur::Controle* b = _bouton_cm("Etat_rations");
    const moteur::BoiteV* contenu = ecran_cm ? ecran_cm->contenu.get() : nullptr;
    const auto* bouton = dynamic_cast<const moteur::Bouton*>(b);
    std::string rect = "aucun";
    if (b) {
      const moteur::Rect2D r = b->rect_global();
      rect = formater("%.0f,%.0f %.0f×%.0f", r.position.x, r.position.y, r.taille.x, r.taille.y);
    }
    description = formater("vue %s, enfants %d, bouton %s, désactivé %s, rect %s",
                           ecran_cm ? ecran_cm->vue_marche : std::string("?"),
                           contenu ? static_cast<int>(contenu->nombre_enfants()) : -1, oui(b != nullptr),
                           bouton ? oui(bouton->desactive()) : std::string("?"), rect);
  }
  const bool clique = co_await _cliquer_cm("Etat_rations");
  (void)co_await _attendre_vrai([&K, ca4] { return K && credits_de(K->fiche_marche) < ca4; }, 6.0);
  if (!K || !C || !RS) co_return;
  const int ca5 = credits_de(K->fiche_marche);
  const int prix_rations = prix_etat_de(K->fiche_marche, "rations");
  co_await capture("lot3_etat");
  // The price is tied down twice: the catalogue must show 9, which is 6 × 1.5, and the balance
  // must fall by that same amount.
  _note("Marché d'État à l'écran : 1 lot de rations au prix ×1,5 (toujours disponible, même sans vendeur)",
        clique && prix_rations == 9 && ca4 - ca5 == prix_rations,
        formater("(prix %d, Crédits %d → %d ; %s ; %s)", prix_rations, ca4, ca5, description,
                 ecran_cm ? ecran_cm->derniere_reponse.message : std::string("écran fermé")));

  // 11. Une commande d'État prise et livrée par B, l'industriel.
  const Json ressources_b = base_b.is_object() && base_b.contains("ressources") ? base_b["ressources"] : Json::object();
  Json commande = nullptr;
  // Asks for new orders up to six times and stops at the first one B can fill, since the resources
  // and quantities on offer are not known in advance.
  for (int i = 0; i < 6 && commande.is_null(); ++i) {
    (void)co_await _comme(jb, "POST", "/v1/essai/commandes", Json::object());
    const Json v = co_await _marche_de(jb);
    if (!v.contains("commandes") || !v["commandes"].is_array()) continue;
    for (const Json& c : v["commandes"]) {
      // Orders already taken by B are passed over: the step has to go through acceptance itself.
      if (moteur::json_booleen(c, "a_moi", false)) continue;
      const double tient = moteur::json_reel(ressources_b, moteur::json_texte(c, "ressource").c_str(), 0.0);
      // Ten units per lot plus 60: the 50 already deposited and 10 to spare. An order for 4 lots
      // therefore needs 100 units in the earlier reading.
      if (tient >= entier(c, "lots") * 10.0 + 60.0) {
        commande = c;
        break;
      }
    }
  }
  if (!K || !C || !RS) co_return;
  // No order could be filled in six attempts, so the check is recorded as failed instead of being
  // silently left out.
  if (commande.is_null()) {
    _note("Commande d'État (industriel seul) : acceptée, livrée depuis le dépôt, payée, réputation en hausse", false,
          "(aucune commande livrable)");
  } else {
    const std::string id = moteur::json_texte(commande, "id");
    const std::string res = moteur::json_texte(commande, "ressource");
    const int lots = entier(commande, "lots");
    const int prix = entier(commande, "prix");
    const ReponseServeur acc = co_await _comme(jb, "POST", "/v1/marche/commande/accepter",
                                               corps("commande", id, "ref", Commandement::nouvelle_ref()));
    // The earlier deposit gave the base a new number, so base and number are read again; those
    // from step 5 are out of date for this transfer.
    const ReponseServeur bb2 = co_await _comme(jb, "GET", "/v1/base");
    const Json base_b2 = bb2.ok && bb2.d.contains("base") ? bb2.d["base"] : Json::object();
    const ReponseServeur dep = co_await _comme(
        jb, "POST", "/v1/marche/transfert",
        corps("ref", Commandement::nouvelle_ref(), "sens", "deposer", "ressource", res, "lots", lots, "base", base_b2,
              "numero_precedent", entier(bb2.d, "numero"), "id_envoi", "rb" + Commandement::nouvelle_ref()));
    // Read between the deposit and the delivery, so that the payment and the rise in reputation
    // can only come from the delivery.
    const Json avant = co_await _marche_de(jb);
    const ReponseServeur liv = co_await _comme(jb, "POST", "/v1/marche/commande/livrer",
                                               corps("commande", id, "ref", Commandement::nouvelle_ref()));
    const Json apres = co_await _marche_de(jb);
    if (!K || !C || !RS) co_return;
    const int paye = credits_de(apres) - credits_de(avant);
    const int rep0 = entier(avant, "reputation"), rep1 = entier(apres, "reputation");
    // The price is per lot, so an order for 4 lots at 15 must bring in exactly 60 Credits. For
    // reputation, any rise is enough.
    _note("Commande d'État (industriel seul) : acceptée, livrée depuis le dépôt, payée, réputation en hausse",
          acc.ok && dep.ok && liv.ok && paye == prix * lots && rep1 > rep0,
          formater("(%d lots de %s : acceptée %s, dépôt %s, livrée %s, +%d Crédits, réputation %d → %d)", lots, res,
                   issue(acc), issue(dep), issue(liv), paye, rep0, rep1));
  }

  // 12. L'annonce retirée : le lot invendu revient.
  const Json vr0 = co_await _marche_de(jb);
  const ReponseServeur retire =
      co_await _comme(jb, "POST", "/v1/marche/retirer", corps("offre", offre, "ref", Commandement::nouvelle_ref()));
  const Json vr1 = co_await _marche_de(jb);
  if (!K || !C || !RS) co_return;
  const int d0 = _depot_de(vr0, "kervo"), d1 = _depot_de(vr1, "kervo");
  // Of the 5 lots listed, 3 and then 1 were sold, so one lot is left and the depot must gain 10
  // units.
  _note("Retrait de l'annonce : le lot invendu revient au dépôt du vendeur (5 mis en vente, 4 vendus)",
        retire.ok && d1 - d0 == 10, formater("(dépôt kervo %d → %d ; retrait %s)", d0, d1, issue(retire)));

  // 13. La limite anti-abus.
  bool limite = false;
  // Thirty-four attempts exceed the 30 allowed per minute even if none of B's earlier operations
  // still count. The loop stops at the first 429. B sends nothing after this, as its requests
  // could be refused too.
  for (int i = 0; i < 34 && !limite; ++i) {
    // A new reference each time makes every attempt a separate operation and not a repeat of the
    // previous one. Whether the withdrawal itself succeeds is ignored; only the status is looked
    // at.
    const ReponseServeur r =
        co_await _comme(jb, "POST", "/v1/marche/retirer", corps("ref", Commandement::nouvelle_ref(), "offre", "o0"));
    limite = r.code == 429;
  }
  if (!K || !C || !RS) co_return;
  _note("Limite anti-abus : plus de 30 opérations par minute refusées (429)", limite);

  // 14. Au repos, puis retour à la base arrière. La vue relue d'abord : sans cela, l'annonce que B a retirée
  // plus haut resterait à l'écran jusqu'à la relecture des 15 s, qui l'ôterait pendant la mesure.
  (void)co_await _cliquer_cm("Vue_annonces");
  if (moteur::Lien<EcranCommandement> e = ecran_cm) co_await e->charger();
  (void)co_await _attendre_vrai([this] { return !ecran_cm || !ecran_cm->occupe; }, 10.0);
  // Lets the redrawn list settle, so that the measurement starts from a still picture.
  co_await _reel(0.6);
  const double bouge = co_await _part_qui_bouge();
  // The share is a fraction: the limit of 0.002 is 0.2 % of the pixels, and a reading of 0.0015 is
  // shown as 0.15 %.
  _note_pixels("Écran Commandement au repos : rien ne clignote", true, bouge < 0.002,
               formater("(pixels qui changent en 1 s : %.2f %%)", bouge * 100.0));
  co_await mesurer("écran Commandement (marché)", 3.0);
  bool base = false;
  // Without the screen or its button, base stays false and the last check fails without a click.
  if (ecran_cm)
    if (auto* retour = dynamic_cast<moteur::Controle*>(ecran_cm->trouver_descendant("BoutonRetour"))) {
      // La base arrière comptée seulement quand elle redevient l'écran courant, à la place du commandement.
      const std::uint64_t id = arbre()->id_ecran_courant();
      co_await _clic_bouton(*retour);
      base = co_await _attendre_base(id);
    }
  // Looked up again after the return, since the pointer from step 1 may refer to a screen that has
  // been replaced.
  BaseArriere* B = ecran_base();
  _note("« Retour » ramène à la base arrière, bouton « Commandement » toujours là", base && B && B->btn_commandement(),
        formater("(base %s)", oui(base)));
}

}  // namespace jeu
