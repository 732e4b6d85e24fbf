// Le scénario de l'alliance, joué contre le serveur d'essai par deux joueurs : le compte du robot (A) à
// l'écran de la carte de campagne, et un second compte (B) mené par de simples requêtes sous son jeton.
// Création, invitation et acceptation, messages et leur modération, l'allié dans la coalition de son
// alliance et sa compagnie partagée sur la carte, la délégation d'une compagnie à un allié, puis la main
// passée et le départ.
#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {


// Chaque contrôle sous `n`, en profondeur, dans l'ordre de l'écran.
void controles_sous(moteur::Controle* n, std::vector<moteur::Controle*>& v) {
  // A null control gives an empty list, so callers can pass a panel that is not there. A parent
  // comes before its children, and siblings keep their order; the two loops that search this list
  // keep the last match they meet.
  if (!n) return;
  v.push_back(n);
  for (moteur::Controle* c : n->enfants_controles()) controles_sous(c, v);
}

// La fiche d'alliance d'une réponse que le robot reçoit pour un autre joueur, lue par le même lecteur que le jeu ;
// rien quand elle est mal formée.
std::optional<FicheAlliance> fiche_de(const ReponseServeur& r) {
  // The reader needs somewhere to put its reason for refusing, but that reason is dropped here: a
  // refused request and a malformed body both come back as nullopt.
  std::string raison;
  return r.ok ? lire_alliance(r.d, raison) : std::nullopt;
}

}  // namespace

// The steps build on one another: the alliance made in step 2 is the one B joins in step 3, whose
// coalition B follows in step 5, and which A hands over and leaves in step 7. A failed check is
// noted and the run goes on; a lost screen or a missing main control ends it.
moteur::Tache<> RobotEssai::_alliance_essai() {
  _annoncer(CONTROLES.at("_alliance_essai"));

  // 1. Le serveur, le compte B par requête, le compte A en ligne, l'écran de la carte.
  if (!co_await _prep_serveur_campagne()) co_return;
  // The clock gives names that differ between runs. With a time of 1700123456, n is 123456, so the
  // accounts are "ral123456a" and "ral123456b", the alliance is "Veilleurs 456" and its tag "R56".
  // The numbers come round again after 1,000,000 seconds, about eleven and a half days.
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  const std::string mdp = "ombre-tuilage-mornes";
  const std::string ident_b = formater("ral%db", n);
  const ReponseServeur cb =
      co_await _comme("", "POST", "/v1/compte/creer", corps("identifiant", ident_b, "mot_de_passe", mdp));
  // B has no screen: this token is what lets the later _comme calls act as B while A stays signed
  // in to the game.
  const std::string jb = moteur::json_texte(cb.d, "jeton");
  if (!co_await _compte_en_ligne(formater("ral%da", n), mdp)) co_return;
  if (!co_await _ouvrir_campagne()) {
    _note("Écran Campagne", false);
    co_return;
  }
  const std::string nom = formater("Veilleurs %d", n % 1000);
  const std::string sigle = formater("R%d", n % 100);
  // Returns true when the scenario must stop, after reporting it through _arret. A co_await lets
  // the game run, and the screen or the service can disappear meanwhile, so this is asked again
  // after suspensions and before ecran_cp or TH is dereferenced.
  auto perdu = [this] {
    if (ecran_cp && TH) return false;
    _arret("l'écran Campagne ou le service de la campagne n'est plus là");
    return true;
  };
  // Un contrôle de l'écran qui manque arrête le scénario : ses contrôles restants sont notés en échec.
  auto manque = [this](const moteur::Controle* c, const char* quoi) {
    // Where both tests stand in one condition, perdu() comes first: the short circuit keeps
    // ecran_cp from being dereferenced to fetch the control once the screen is gone.
    if (c) return false;
    _arret(formater("%s manque à l'écran Campagne", quoi));
    return true;
  };
  static constexpr const char* ALLIANCE = "le bouton « Alliance »";
  static constexpr const char* CIE = "le bouton « Ma compagnie »";

  // 2. La création, à l'écran.
  if (perdu() || manque(ecran_cp->btn_alliance.get(), ALLIANCE) ||
      manque(ecran_cp->panneau_alliance.get(), "le panneau de l'alliance"))
    co_return;
  co_await _clic_bouton(*ecran_cp->btn_alliance);
  (void)co_await _attendre_vrai([this] {
    // The panel being visible is not enough: the name field must be there too, since it is typed
    // into next. The result of the wait is dropped, because a timeout shows up in the check on the
    // created alliance.
    return ecran_cp && ecran_cp->panneau_alliance && ecran_cp->panneau_alliance->visible() &&
           controle_visible(ecran_cp->boite_alliance.get(), "ChampNomAlliance");
  }, 8.0);
  co_await capture("lot2_alliance_aucune");
  if (perdu()) co_return;
  // The control is looked up by name just before it is used, and again for the next one, so no raw
  // pointer is kept across a suspension. A control that is not found skips its action, and the
  // check below then fails.
  if (moteur::Controle* c = controle_visible(ecran_cp->boite_alliance.get(), "ChampNomAlliance")) co_await _taper_champ(*c, nom);
  if (perdu()) co_return;
  if (moteur::Controle* c = controle_visible(ecran_cp->boite_alliance.get(), "ChampSigle")) co_await _taper_champ(*c, sigle);
  if (perdu()) co_return;
  if (moteur::Controle* c = controle_visible(ecran_cp->boite_alliance.get(), "BoutonCreerAlliance")) co_await _clic_bouton(*c);
  (void)co_await _attendre_vrai([this] { return TH && TH->dans_alliance(); }, 8.0);
  if (perdu()) co_return;
  {
    const AllianceJoueur* al = TH->mon_alliance();
    // Two sides must agree: the service has the alliance with this tag and A as chief, and the
    // button on screen shows the tag in its text.
    const bool ok = al && al->sigle == sigle && al->suis_chef && ecran_cp->btn_alliance &&
                    ecran_cp->btn_alliance->texte().find(sigle) != std::string::npos;
    _note("Panneau Alliance : sans alliance on joue quand même ; création d'une alliance (nom et sigle), on en est le "
          "chef",
          ok, formater("(alliance %s)", al ? al->nom : std::string("aucune")));
  }

  // 3. L'invitation (le chef, à l'écran), acceptée par B.
  co_await _reel(0.5);
  if (perdu()) co_return;
  if (moteur::Controle* c = controle_visible(ecran_cp->boite_alliance.get(), "ChampInviter")) {
    // The invitation goes by B's account identifier, so the text typed here must be exactly the
    // one the account was created with.
    co_await _taper_champ(*c, ident_b);
    if (perdu()) co_return;
    if (moteur::Controle* b = controle_visible(ecran_cp->boite_alliance.get(), "BoutonInviter")) co_await _clic_bouton(*b);
  }
  co_await _reel(1.0);
  const std::optional<FicheAlliance> vue_b = fiche_de(co_await _comme(jb, "GET", "/v1/alliance"));
  // No sheet counts as zero invitations. The acceptance is then not sent and the check fails, as
  // it wants exactly one.
  const int invitations = vue_b ? static_cast<int>(vue_b->invitations.size()) : 0;
  ReponseServeur acceptee;
  if (invitations > 0)
    acceptee = co_await _comme(jb, "POST", "/v1/alliance/accepter", corps("alliance", vue_b->invitations[0].id));
  // B accepted through a request of its own, so A's service is made to reload the alliance before
  // its members are counted; otherwise the count could still be the one from before the
  // acceptance.
  if (perdu()) co_return;
  (void)co_await TH->charger_alliance();
  co_await _reel(0.5);
  if (perdu()) co_return;
  {
    const AllianceJoueur* al = TH->mon_alliance();
    const int membres = al ? static_cast<int>(al->membres.size()) : 0;
    _note("Inviter (chef, à l'écran), l'invité voit l'invitation et accepte : 2 membres",
          invitations == 1 && acceptee.ok && membres == 2,
          formater("(invitations %d, acceptée %s)", invitations, oui(acceptee.ok)));
  }

  // 4. Les messages, des deux côtés, et la modération.
  (void)co_await _comme(jb, "POST", "/v1/alliance/message",
                        corps("texte", "Je prends le flanc est, rendez-vous à Corvel"));
  if (perdu()) co_return;
  if (moteur::ChampTexte* champ = ecran_cp->champ_message.get()) co_await _taper_champ(*champ, "Bien reçu, je tiens Fendrac");
  if (perdu()) co_return;
  if (moteur::Controle* b = controle_visible(ecran_cp->panneau_alliance.get(), "BoutonEnvoyerMessage")) co_await _clic_bouton(*b);
  co_await _reel(1.0);
  if (perdu()) co_return;
  // Sent about one second after the message typed on screen, this one is meant to be refused for
  // frequency, with code 429.
  const ReponseServeur trop_tot = co_await TH->message("encore un");
  // The pause lets the frequency limit pass, so that the next text is judged on its content and
  // gets 400 rather than 429. The link and the long text follow without a pause, and 400 is
  // expected for them too.
  co_await _reel(3.2);
  if (perdu()) co_return;
  const ReponseServeur mot = co_await TH->message("espèce de cr3tin");
  if (perdu()) co_return;
  const ReponseServeur lien = co_await TH->message("le plan est sur www.exemple.fr");
  if (perdu()) co_return;
  // One repeated letter holds neither a blocked word nor a link, which leaves the length of 201
  // characters as the thing being refused.
  const ReponseServeur longueur = co_await TH->message(std::string(201, 'a'));
  if (perdu()) co_return;
  (void)co_await TH->charger_alliance();
  co_await _reel(0.8);
  if (perdu()) co_return;
  {
    std::string textes;
    // The counter also places the separators: it is 0 for the first message, which gets none, and
    // non-zero afterwards, giving "a | b | c".
    int nombre = 0;
    if (const AllianceJoueur* al = TH->mon_alliance())
      for (const MessageAlliance& m : al->messages) textes += (nombre++ ? " | " : "") + m.texte;
    const int lignes = ecran_cp->liste_messages ? static_cast<int>(ecran_cp->liste_messages->nombre_enfants()) : 0;
    co_await capture("lot2_alliance_messages");
    // Finding one fragment from B's message and one from A's proves that both directions work,
    // whatever their order in the list. The four refusals are compared by exact code, so a request
    // failing for some other reason does not pass.
    _note("Messages d'alliance : envoyés et lus des deux côtés ; modération (fréquence, mot bloqué, lien, longueur)",
          textes.find("flanc est") != std::string::npos && textes.find("Fendrac") != std::string::npos &&
              trop_tot.code == 429 && mot.code == 400 && lien.code == 400 && longueur.code == 400 && lignes >= 3,
          formater("(%d messages ; fréquence %d, mot %d, lien %d, longueur %d)", nombre, trop_tot.code, mot.code,
                   lien.code, longueur.code));
  }
  if (perdu()) co_return;

  // 5. La campagne partagée : A au Sud à l'écran, B demande le Nord et rejoint la coalition de son alliance.
  if (manque(ecran_cp->btn_alliance.get(), ALLIANCE)) co_return;
  co_await _clic_bouton(*ecran_cp->btn_alliance);
  if (perdu()) co_return;
  // A must be enrolled in the South before B asks for anything: the check is that B, asking for
  // "N", is placed in "S" because its alliance already fights there.
  if (moteur::Controle* b = controle_visible(ecran_cp->panneau_rejoindre.get(), "BoutonRejoindreSud")) co_await _clic_bouton(*b);
  (void)co_await _attendre_vrai([this] { return TH && TH->inscrit(); }, 8.0);
  const ReponseServeur rb = co_await _comme(jb, "POST", "/v1/campagne/essai/rejoindre", corps("coalition", "N"));
  // La vue rendue au second joueur, lue comme le service lit la sienne.
  std::string raison_b;
  const std::optional<FicheVue> campagne_b = rb.ok ? lire_vue(rb.d, raison_b) : std::nullopt;
  // A refused or unreadable view leaves this empty; it then fails the comparison with "S" and is
  // printed as "?".
  const std::string coalition_b = campagne_b ? campagne_b->moi.coalition : std::string();
  (void)co_await _comme(jb, "POST", "/v1/campagne/essai/ordre", corps("destination", 25));
  // B's company has just been ordered to sector 25. The clock is moved on and both sides read the
  // campaign again, so that A's view can show the ally on the march.
  co_await _horloge(60);
  (void)co_await _comme(jb, "GET", "/v1/campagne/essai");
  if (perdu()) co_return;
  (void)co_await TH->rafraichir();
  if (perdu()) co_return;
  // This is a copy, not a pointer into TH->vue, because it is still read after the pause and the
  // capture below, during which the view may be replaced.
  std::optional<CompagnieCampagne> alliee;
  for (const CompagnieCampagne& c : TH->vue.compagnies)
    if (c.alliance) alliee = c;
  co_await _reel(0.5);
  co_await capture("lot2_carte_partagee");
  {
    // What is tested for strength and posture is that they are present, not what they are worth: a
    // company with a force of 0 still counts as shared, while one without the value does not.
    const bool partagee = alliee && alliee->force && alliee->posture && alliee->chemin_liste;
    _note("Alliance et campagne : l'allié rejoint toujours la coalition de son alliance ; sa compagnie est partagée sur "
          "la carte (effectifs, posture, marche)",
          coalition_b == "S" && partagee,
          formater("(coalition de B %s, compagnie alliée %s)", coalition_b.empty() ? "?" : coalition_b,
                   !alliee ? std::string("aucune")
                           : formater("%s, force %s, posture %s", alliee->joueur,
                                      alliee->force ? std::to_string(*alliee->force) : std::string("null"),
                                      alliee->posture.value_or(""))));
  }
  if (perdu()) co_return;

  // 6. La délégation : A confie sa compagnie à B, qui l'envoie dans un secteur voisin, pas plus loin.
  if (manque(ecran_cp->btn_cie.get(), CIE)) co_return;
  co_await _clic_bouton(*ecran_cp->btn_cie);
  co_await _reel(0.4);
  if (perdu()) co_return;
  moteur::Bouton* delegation = nullptr;
  {
    std::vector<moteur::Controle*> tous;
    // The delegation button is recognised by its label, which must begin with B's identifier;
    // rfind with position 0 is a prefix test. Hidden buttons are passed over, and the pointer is
    // used for the click straight away, with no suspension in between.
    controles_sous(ecran_cp->panneau_compagnie.get(), tous);
    for (moteur::Controle* c : tous)
      if (auto* b = dynamic_cast<moteur::Bouton*>(c); b && b->visible_dans_arbre() && b->texte().rfind(ident_b, 0) == 0)
        delegation = b;
  }
  // Whether the button was found is kept as a plain bool, so the pointer is not needed once the
  // click has let the screen change.
  const bool bouton = delegation != nullptr;
  if (delegation) {
    co_await _clic_bouton(*delegation);
    (void)co_await _attendre_vrai([this] {
      // The click is not taken as proof: the wait ends once A's own company carries a delegate.
      const auto c = TH ? TH->ma_compagnie() : std::nullopt;
      return c && c->delegue.has_value();
    }, 8.0);
  }
  if (perdu()) co_return;
  const auto cie = TH->ma_compagnie();
  const std::string id_cie = cie ? cie->id : "";
  // Without a company the scenario goes on with an empty identifier and sector 31, and lets the
  // check report the failure. The same sector is used again for A's solo order in step 7.
  const int secteur = cie ? cie->secteur : 31;
  const auto carte_secteur = TH->secteur_carte(secteur);
  // The first listed neighbour will do, since any adjacent sector should be allowed. An unknown
  // sector, or one with no neighbours, gives -1.
  const int voisin = carte_secteur && !carte_secteur->voisins.empty() ? carte_secteur->voisins[0] : -1;
  // Sector 3 is fixed, unlike the neighbour, which is read from the map. The check depends on it
  // staying out of a delegate's reach from the company's sector, so a change to the map or the
  // starting sector must keep that true.
  const int loin = 3;
  const ReponseServeur pres =
      co_await _comme(jb, "POST", "/v1/campagne/essai/ordre", corps("compagnie", id_cie, "destination", voisin));
  const ReponseServeur trop_loin =
      co_await _comme(jb, "POST", "/v1/campagne/essai/ordre", corps("compagnie", id_cie, "destination", loin));
  if (perdu()) co_return;
  co_await capture("lot2_delegation");
  // The distant order must fail with 403 precisely: another error code would not show that the
  // right to command is what stopped it.
  _note("Délégation à un allié : il envoie la compagnie dans un secteur voisin, pas plus loin",
        bouton && pres.ok && trop_loin.code == 403,
        formater("(bouton %s, voisin %d : %d, loin : %d)", oui(bouton), voisin, pres.code, trop_loin.code));
  if (perdu() || manque(ecran_cp->btn_cie.get(), CIE)) co_return;
  co_await _clic_bouton(*ecran_cp->btn_cie);

  // 7. La main passée à B, puis le départ : seul, A joue toujours.
  if (perdu() || manque(ecran_cp->btn_alliance.get(), ALLIANCE)) co_return;
  co_await _clic_bouton(*ecran_cp->btn_alliance);
  co_await _reel(0.5);
  if (perdu()) co_return;
  {
    moteur::Bouton* chef = nullptr;
    std::vector<moteur::Controle*> tous;
    // The button is matched by its node name here, not by its label. As above, the search and the
    // click happen without a suspension between them.
    controles_sous(ecran_cp->boite_alliance.get(), tous);
    for (moteur::Controle* c : tous)
      if (auto* b = dynamic_cast<moteur::Bouton*>(c); b && b->nom() == "BoutonNommerChef" && b->visible_dans_arbre())
        chef = b;
    if (chef) co_await _clic_bouton(*chef);
  }
  const bool plus_chef = co_await _attendre_vrai([this] {
    // The alliance must still exist while A is no longer its chief. Testing suis_chef alone would
    // dereference null if the alliance went away.
    return TH && TH->mon_alliance() && !TH->mon_alliance()->suis_chef;
  }, 8.0);
  co_await _reel(0.4);
  if (perdu()) co_return;
  // Leaving comes after the handover has been waited for, so that B is already chief when A goes.
  if (moteur::Controle* b = controle_visible(ecran_cp->panneau_alliance.get(), "BoutonQuitter")) co_await _clic_bouton(*b);
  const bool seul = co_await _attendre_vrai([this] { return TH && !TH->dans_alliance(); }, 8.0);
  // B's role is read from B's own sheet, since A no longer has an alliance to look at.
  const std::optional<FicheAlliance> fiche_b = fiche_de(co_await _comme(jb, "GET", "/v1/alliance"));
  if (perdu()) co_return;
  const ReponseServeur ordre_seul = co_await TH->ordre(secteur);
  if (perdu()) co_return;
  (void)co_await TH->rafraichir();
  // ma_compagnie() is read after this refresh, so the check sees the company as it stands once A
  // has left and given its order.
  if (perdu()) co_return;
  {
    const bool b_chef = fiche_b && fiche_b->alliance && fiche_b->alliance->suis_chef;
    const auto cie_a = TH->ma_compagnie();
    // The company must exist as well as have no delegate; losing it altogether does not count as
    // the delegation being withdrawn.
    const bool sans_delegue = cie_a && !cie_a->delegue;
    _note("Nommer chef puis quitter : l'autre devient chef ; seul, on joue toujours (ordre accepté, délégation retirée)",
          plus_chef && seul && b_chef && ordre_seul.ok && sans_delegue,
          formater("(B chef %s, A sans alliance %s, ordre seul %s)", oui(b_chef), oui(seul),
                   ordre_seul.ok ? std::string("ok") : formater("%d « %s »", ordre_seul.code, ordre_seul.message)));
  }
  // The verdicts are all noted by now, so a missing screen just skips this click instead of
  // stopping the scenario as perdu() would.
  if (ecran_cp && ecran_cp->btn_alliance) co_await _clic_bouton(*ecran_cp->btn_alliance);
  co_await _reel(0.3);
  co_await capture("lot2_alliance_quittee");
}

}  // namespace jeu
