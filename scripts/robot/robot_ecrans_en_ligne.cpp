// Les écrans en ligne en images, chacun dans son état le plus chargé, contre le serveur d'essai : l'écran de
// connexion sous une erreur de liaison (réglages du serveur ouverts), la base arrière et son panneau du compte,
// la carte de la campagne (panneau pour rejoindre, alliance de trois membres et ses messages, barre du bas avec
// « Jouer la bataille »), l'écran du commandement, onglet par onglet (le marché plein d'annonces), et le panneau
// du compte d'un invité. Une course :
// ni contrôle ni rapport, des images, et une dernière ligne qui dit ce que le serveur a accepté.
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/factions.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

moteur::Controle* sous(const moteur::Noeud* dans, const char* nom) {
  return dans ? dynamic_cast<moteur::Controle*>(dans->trouver_descendant(nom)) : nullptr;
}

}  // namespace

moteur::Tache<bool> RobotEssai::_ecrans_en_ligne() {
  moteur::Arbre* a = arbre();
  moteur::Lien<Commandement> K = a ? a->service<Commandement>() : nullptr;
  if (!a || !C || !K) {
    _arret("services du jeu absents");
    co_return false;
  }
  if (!co_await _prep_serveur_campagne()) {
    _arret("pas de serveur d'essai");
    co_return false;
  }
  moteur::Lien<Reseau> R = RS;
  const std::string adresse = R->adresse;
  auto etat_txt = [this]() -> std::string {
    auto* e = dynamic_cast<EcranConnexion*>(arbre()->ecran_courant());
    return e && e->lbl_etat ? e->lbl_etat->texte() : "";
  };

  // 1. L'écran de connexion : un refus du serveur, puis une liaison impossible (le statut le plus long), les
  // réglages du serveur ouverts dessous.
  R->quitter_session();
  R->robot_connexion = true;
  R->mode = "hors_ligne";
  a->changer_ecran("connexion");
  moteur::Lien<EcranConnexion> E = co_await _scene_connexion();
  if (!E) {
    _arret("l'écran de connexion ne s'est pas affiché");
    co_return false;
  }
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  if (moteur::Controle* c = sous(E.get(), "ChampIdentifiant")) co_await _taper_champ(*c, formater("rie%dx", n));
  if (moteur::Controle* c = E ? sous(E.get(), "ChampMotDePasse") : nullptr) co_await _taper_champ(*c, "clef-fausse-vraiment");
  if (moteur::Controle* b = E ? sous(E.get(), "BoutonConnexion") : nullptr) co_await _clic_bouton(*b);
  const bool refus = co_await _attendre_vrai([&] { return E && !E->occupe && !etat_txt().empty(); }, 15.0);
  co_await _reel(0.3);
  co_await capture("connexion_refus");
  bool injoignable = false;
  if (moteur::Controle* b = E ? sous(E.get(), "BoutonReglages") : nullptr) {
    co_await _clic_bouton(*b);
    co_await _reel(0.3);
    // Un port fermé de la boucle locale : la liaison échoue au transport.
    if (E && E->champ_adresse) co_await _taper_champ(*E->champ_adresse, "https://127.0.0.1:9");
    if (moteur::Controle* s = E ? sous(E.get(), "BoutonAdresse") : nullptr) co_await _clic_bouton(*s);
    // Les réglages refermés, la connexion tentée : l'erreur de liaison, puis les réglages rouverts dessous.
    if (moteur::Controle* r = E ? sous(E.get(), "BoutonReglages") : nullptr) co_await _clic_bouton(*r);
    co_await _reel(0.3);
    if (moteur::Controle* c = E ? sous(E.get(), "ChampMotDePasse") : nullptr) co_await _taper_champ(*c, "clef-fausse-vraiment");
    if (moteur::Controle* c = E ? sous(E.get(), "BoutonConnexion") : nullptr) co_await _clic_bouton(*c);
    injoignable = co_await _attendre_vrai([&] { return E && !E->occupe && etat_txt().find("joignable") != std::string::npos; }, 20.0);
    if (moteur::Controle* r = E ? sous(E.get(), "BoutonReglages") : nullptr) co_await _clic_bouton(*r);
    co_await _reel(0.3);
    co_await capture("connexion_injoignable_reglages");
    // L'adresse du serveur d'essai remise, par le même champ.
    if (E && E->champ_adresse) co_await _taper_champ(*E->champ_adresse, adresse);
    if (moteur::Controle* s = E ? sous(E.get(), "BoutonAdresse") : nullptr) co_await _clic_bouton(*s);
  }
  if (!R) co_return false;
  R->adresse = adresse;

  // 2. Le compte A, sa base et son panneau du compte.
  const std::string mdp = "pont-sable-oriels";
  if (!co_await _compte_en_ligne(formater("rie%da", n), mdp) || !R || !K) {
    _arret("le compte du robot n'a pas été créé");
    co_return false;
  }
  const std::string ja = R->jeton;
  co_await _reel(0.6);
  co_await capture("base_en_ligne");
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
  co_await _reel(0.4);
  co_await capture("base_panneau_compte");
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
  co_await _reel(0.3);

  // 3. Deux autres joueurs par requêtes : B industriel vend des lots de kervo un par un, C ; l'alliance de A
  // les invite, ils acceptent, chacun écrit.
  std::vector<std::string> jetons;
  for (const char* suffixe : {"b", "c"}) {
    const ReponseServeur r = co_await _comme("", "POST", "/v1/compte/creer",
                                             corps("identifiant", formater("rie%d%s", n, suffixe), "mot_de_passe", mdp));
    jetons.push_back(moteur::json_texte(r.d, "jeton"));
  }
  if (!R || !C || !TH) co_return false;
  const std::string jb = jetons[0], jc = jetons[1];
  (void)co_await _comme(jb, "POST", "/v1/carriere/choisir", corps("carriere", "industriel", "ref", Commandement::nouvelle_ref()));
  (void)co_await _comme(jb, "PUT", "/v1/base",
                        corps("base", C->donnees(), "numero_precedent", 0, "id_envoi", "rb" + Commandement::nouvelle_ref()));
  const ReponseServeur bb = co_await _comme(jb, "GET", "/v1/base");
  const Json base_b = bb.ok && bb.d.contains("base") ? bb.d["base"] : Json::object();
  const ReponseServeur tb = co_await _comme(
      jb, "POST", "/v1/marche/transfert",
      corps("ref", Commandement::nouvelle_ref(), "sens", "deposer", "ressource", "kervo", "lots", 8, "base", base_b,
            "numero_precedent", static_cast<int>(moteur::json_entier(bb.d, "numero", 0)), "id_envoi",
            "rb" + Commandement::nouvelle_ref()));
  int annonces = 0;
  for (int i = 0; i < 8 && tb.ok; ++i) {
    const ReponseServeur v = co_await _comme(jb, "POST", "/v1/marche/vendre",
                                             corps("ressource", "kervo", "lots", 1, "duree_h", 24, "prix", 12 + i % 4,
                                                   "ref", Commandement::nouvelle_ref()));
    annonces += v.ok;
  }
  if (!R || !C || !TH) co_return false;
  (void)co_await TH->creer_alliance(formater("Veilleurs de Corvel %d", n % 1000), formater("V%d", n % 100));
  for (const char* suffixe : {"b", "c"}) (void)co_await TH->inviter(formater("rie%d%s", n, suffixe));
  for (const std::string& j : jetons) {
    // L'invitation lue comme le jeu lit la sienne : par la fiche d'alliance.
    const ReponseServeur vue = co_await _comme(j, "GET", "/v1/alliance");
    std::string raison;
    const std::optional<FicheAlliance> f = vue.ok ? lire_alliance(vue.d, raison) : std::nullopt;
    if (f && !f->invitations.empty())
      (void)co_await _comme(j, "POST", "/v1/alliance/accepter", corps("alliance", f->invitations[0].id));
  }
  (void)co_await _comme(jb, "POST", "/v1/alliance/message", corps("texte", "Je prends le flanc est, rendez-vous à Corvel"));
  (void)co_await _comme(jc, "POST", "/v1/alliance/message",
                        corps("texte", "Ma compagnie tient Fendrac jusqu'à la relève, puis je remonte vers le nord"));
  if (!TH) co_return false;
  (void)co_await TH->message("Bien reçu, je couvre la route de Bois-Lamier");
  (void)co_await TH->charger_alliance();
  if (!TH) co_return false;
  const int membres = TH->mon_alliance() ? static_cast<int>(TH->mon_alliance()->membres.size()) : 0;

  // 4. La carte : le panneau pour rejoindre, puis le Nord rejoint (B et C aussi), l'alliance ouverte.
  if (!co_await _ouvrir_campagne() || !ecran_cp || !TH) {
    _arret("l'écran Campagne ne s'est pas ouvert");
    co_return false;
  }
  co_await _reel(0.6);
  co_await capture("carte_rejoindre");
  (void)co_await _cliquer_cp("BoutonRejoindreNord");
  (void)co_await _attendre_vrai([this] { return TH && TH->inscrit(); }, 10.0);
  for (const std::string& j : jetons) (void)co_await _comme(j, "POST", "/v1/campagne/essai/rejoindre", corps("coalition", "N"));
  if (!TH || !ecran_cp) co_return false;
  const bool inscrit = TH->inscrit();
  (void)co_await TH->rafraichir();
  if (!ecran_cp || !ecran_cp->btn_alliance) {
    _arret("le bouton « Alliance » manque à l'écran Campagne");
    co_return false;
  }
  co_await _clic_bouton(*ecran_cp->btn_alliance);
  co_await _reel(1.0);
  co_await capture("carte_alliance");

  // 5. Un raid sur le secteur de la compagnie, le joueur présent : « Jouer la bataille » dans la barre du bas,
  // le panneau de l'alliance ouvert, puis fermé.
  if (!TH || !ecran_cp) co_return false;
  const auto cie = TH->ma_compagnie();
  const int secteur = cie ? cie->secteur : -1;
  Json raid = Json::object();
  raid["secteur"] = secteur;
  raid["force"] = 55;
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", std::move(raid));
  co_await _horloge(6);
  if (TH) (void)co_await TH->rafraichir();
  const bool jouable = co_await _attendre_vrai(
      [this] { return ecran_cp && ecran_cp->btn_jouer && ecran_cp->btn_jouer->visible_dans_arbre(); }, 10.0);
  co_await _reel(0.5);
  co_await capture("carte_bataille_alliance");
  if (ecran_cp && ecran_cp->btn_alliance) co_await _clic_bouton(*ecran_cp->btn_alliance);
  co_await _reel(0.5);
  co_await capture("carte_bataille_jouable");

  // 6. Retour à la base, puis l'écran du commandement, onglet par onglet ; le marché sur ses annonces.
  if (!ecran_cp || !ecran_cp->btn_base) {
    _arret("le bouton de retour à la base manque à l'écran Campagne");
    co_return false;
  }
  {
    const std::uint64_t id = a->id_ecran_courant();
    co_await _clic_bouton(*ecran_cp->btn_base);
    if (!co_await _attendre_base(id)) {
      _arret("la base arrière n'est pas revenue");
      co_return false;
    }
  }
  if (!K) co_return false;
  K->dernier_onglet = "carriere";
  if (!co_await _ouvrir_commandement()) {
    _arret("l'écran du commandement ne s'est pas ouvert");
    co_return false;
  }
  (void)co_await _cliquer_cm("Choisir_combattant");
  co_await _reel(0.4);
  co_await capture("commandement_carriere");
  for (const char* onglet : {"marche", "progression", "scores", "menaces"}) {
    co_await _onglet_cm(onglet);
    co_await _reel(0.4);
    co_await capture(formater("commandement_%s", onglet));
  }
  const bool commandement = ecran_cm.valide();

  // 7. Le panneau du compte d'un invité, le plus chargé (le rattachement à un identifiant en plus) : retour à la
  // base, déconnexion, « Jouer en invité » et une base neuve.
  bool invite = false;
  if (moteur::Controle* retour = ecran_cm ? sous(ecran_cm.get(), "BoutonRetour") : nullptr) {
    const std::uint64_t id = a->id_ecran_courant();
    co_await _clic_bouton(*retour);
    if (co_await _attendre_base(id) && R) {
      if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
      co_await _reel(0.3);
      if (BaseArriere* B = ecran_base())
        if (moteur::Controle* d = sous(B->panneau_compte().get(), "BoutonDeconnexion")) co_await _clic_bouton(*d);
      E = co_await _scene_connexion();
      if (E && R) {
        R->appareil.clear();
        R->enregistrer_config();
        const std::uint64_t id2 = a->id_ecran_courant();
        if (moteur::Controle* b = sous(E.get(), "BoutonInvite")) co_await _clic_bouton(*b);
        if (co_await _attendre_vrai([&E] { return E && E->boite_choix && E->boite_choix->visible(); }, 15.0))
          if (moteur::Controle* b = E ? sous(E.get(), "BoutonNouvelleBase") : nullptr) co_await _clic_bouton(*b);
        if (co_await _attendre_base(id2)) {
          if (BaseArriere* B = ecran_base(); B && B->panneau_faction() && B->panneau_faction()->visible()) {
            const std::uint64_t id3 = a->id_ecran_courant();
            B->choisir_faction(Factions::DEFAUT);
            (void)co_await _attendre_base(id3);
          }
          co_await _reel(0.6);
          if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) {
            co_await _clic_bouton(*B->btn_liaison());
            co_await _reel(0.4);
            invite = R && R->compte.is_object() && moteur::json_booleen(R->compte, "invite", false);
            co_await capture("base_panneau_compte_invite");
          }
        }
      }
    }
  }
  moteur::journal(formater("AUTOTEST écrans en ligne : fin, refus %s, injoignable %s, annonces %d, membres %d, "
                           "inscrit %s, bataille jouable %s, commandement %s, invité %s",
                           oui(refus), oui(injoignable), annonces, membres, oui(inscrit), oui(jouable),
                           oui(commandement), oui(invite)));
  const bool tout = refus && injoignable && annonces >= 6 && membres >= 3 && inscrit && jouable && commandement && invite;
  if (!tout) _arret("un état attendu n'a pas été atteint (voir la dernière ligne)");
  co_return tout;
}

}  // namespace jeu
