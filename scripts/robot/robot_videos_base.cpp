// Courses filmées de la base arrière, de la carte de la campagne et de l'écran du commandement : une suite
// fixe et lente, jouée sur le vrai jeu pendant que l'écran est enregistré du dehors. Chaque pause est en
// secondes réelles, assez longue pour qu'on suive. Ni contrôle, ni image, ni rapport : des lignes de suivi
// sur la console, puis le programme s'arrête, en échec quand la course n'a pas pu commencer (pas de serveur
// d'essai, pas de compte, un écran qui ne s'ouvre pas), avec la raison.
#include <string>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

// Les lots d'kervo (10 unités chacun) que le déblocage de la cage anti-drone prend au dépôt.
constexpr int LOTS_DEBLOCAGE = 3;

// La première moissonneuse de ce type (ou dans cet état), nulle sans.
const Moissonneuse* moissonneuse(const Campagne& c, const std::string& type, const std::string& etat) {
  for (const Moissonneuse& m : c.moissonneuses)
    if ((type.empty() || m.type == type) && (etat.empty() || m.etat == etat)) return &m;
  return nullptr;
}

// Le numéro de la première annonce de la fiche du marché, "" sans annonce.
std::string premiere_offre(const std::optional<FicheMarche>& marche) {
  return marche && !marche->offres.empty() ? marche->offres.front().id : std::string();
}

}  // namespace

// --- La carte de la base arrière, récolte en marche ---

moteur::Tache<bool> RobotEssai::_video_base() {
  if (!C || !ecran_base()) {
    _arret("l'écran de la base arrière n'est plus là");
    co_return false;
  }
  moteur::Lien<Campagne> c = C;
  c->recolte_pause = false;
  ecran_base()->choisir("");
  for (const char* r : {"minerai", "petrole", "nourriture"}) c->ressources[r] = 120.0;
  c->accel = 2.5;
  moteur::journal(formater("AUTOTEST vidéo base : début (%d moissonneuses)", static_cast<int>(c->moissonneuses.size())));

  // Vue d'ensemble, puis le côté des champs.
  co_await _vue_base({-200.0f, 0.0f, -40.0f}, 640.0);
  co_await _reel(9.0);
  co_await _vue_base({-330.0f, 0.0f, -40.0f}, 300.0);
  co_await _reel(9.0);
  // Le déchargement au dépôt, montré même quand aucune moissonneuse n'y est arrivée à temps.
  const bool decharge =
      co_await _attendre_base_cond([&c] { return c && moissonneuse(*c, "", "decharge") != nullptr; }, 12.0);
  co_await _vue_base({-100.0f, 0.0f, 10.0f}, 170.0);
  co_await _reel(9.0);
  // Une glaneuse de près, quand il y en a une ; la pause reste.
  bool glaneuse = false;
  if (const Moissonneuse* g = c ? moissonneuse(*c, "glaneuse", "") : nullptr) {
    glaneuse = true;
    co_await _vue_base({static_cast<float>(g->pos.x), 0.0f, static_cast<float>(g->pos.y) + 8.0f}, 150.0);
  }
  co_await _reel(7.0);
  co_await _vue_base({-120.0f, 0.0f, -20.0f}, 520.0);
  co_await _reel(8.0);

  if (!c || !ecran_base()) {
    _arret("l'écran de la base arrière est parti pendant la course");
    co_return false;
  }
  c->accel = 1.0;
  int voyages = 0;
  for (const Moissonneuse& m : c->moissonneuses) voyages += m.voyages;
  moteur::journal(formater("AUTOTEST vidéo base : %d moissonneuses, %d voyages, déchargement vu %s, glaneuse %s",
                           static_cast<int>(c->moissonneuses.size()), voyages, oui(decharge), oui(glaneuse)));
  co_return true;
}

// --- La carte de la campagne : une marche, un raid, une absence et une alliance ---

moteur::Tache<bool> RobotEssai::_video_lot2() {
  compo_compagnie = compo_complete = true;
  if (!co_await _prep_serveur_campagne()) {
    _arret("serveur d'essai injoignable");
    co_return false;
  }
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  if (!co_await _compte_en_ligne(formater("rvd%d", n), "pont-sable-oriels")) {
    _arret("compte en ligne refusé");
    co_return false;
  }
  const bool ouverte = co_await _ouvrir_campagne();
  if (!ouverte || !ecran_cp || !TH) {
    _arret("la carte de la campagne ne s'est pas ouverte");
    co_return false;
  }
  moteur::Lien<Theatre> T = TH;
  moteur::journal("AUTOTEST vidéo campagne : début");

  // Rejoindre le Nord, choisir le secteur 10, y envoyer la compagnie.
  co_await _reel(2.0);
  if (moteur::Controle* b = controle_visible(ecran_cp.get(), "BoutonRejoindreNord")) co_await _clic_bouton(*b);
  co_await _reel(2.0);
  if (ecran_cp) co_await clic(moteur::BOUTON_GAUCHE, ecran_cp->point_ecran(10));
  co_await _reel(1.5);
  // La marche comptée quand le serveur l'a acceptée : il a rendu le chemin de la compagnie.
  bool marche = false;
  if (moteur::Controle* b = ecran_cp ? controle_visible(ecran_cp->panneau_secteur.get(), "BoutonEnvoyerIci") : nullptr) {
    co_await _clic_bouton(*b);
    marche = co_await _attendre_vrai([&T] {
      const auto c = T ? T->ma_compagnie() : std::nullopt;
      return c && !c->chemin.empty();
    }, 10.0);
  }
  co_await _reel(1.5);
  if (ecran_cp) ecran_cp->choisir_secteur(-1);
  const bool inscrit = T && T->inscrit();

  // La marche, heure par heure du serveur.
  for (int k = 0; k < 5; ++k) {
    co_await _horloge_present(60, 60);
    co_await _reel(1.2);
  }
  co_await _horloge_present(120, 60);
  co_await _reel(1.5);

  // Ma compagnie, ouverte puis repliée.
  if (ecran_cp && ecran_cp->btn_cie) co_await _clic_bouton(*ecran_cp->btn_cie);
  co_await _reel(3.0);
  if (ecran_cp && ecran_cp->btn_cie) co_await _clic_bouton(*ecran_cp->btn_cie);

  // Un raid sur le secteur 10, vu de près.
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", corps("secteur", 10, "force", 60));
  co_await _horloge(6);
  if (T) (void)co_await T->rafraichir();
  if (ecran_cp) ecran_cp->choisir_secteur(10);
  co_await _reel(3.0);
  if (ecran_cp) ecran_cp->choisir_secteur(-1);

  // L'absence déclarée, puis un raid bien plus fort pendant qu'on n'est pas là.
  if (T) (void)co_await T->absent("repli", 40);
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", corps("secteur", 10, "force", 260));
  co_await _horloge(600);
  co_await _horloge(600);

  // Le retour : la carte rouverte montre le bilan de l'absence.
  if (!T) {
    _arret("le service de la campagne n'est plus là");
    co_return false;
  }
  T->suivi = true;
  T->vue = FicheVue{};
  // Un vrai retour vient d'une autre exécution, qui n'a rien déclaré : le bilan se montre.
  T->absence_ici.clear();
  moteur::Arbre& a = *arbre();
  const std::uint64_t id = a.id_ecran_courant();
  ecran_cp = nullptr;
  a.changer_ecran("campagne");
  const bool rouverte = co_await _attendre_vrai(
      [this, &a, id] { return a.id_ecran_courant() != id && ecran_cp && ecran_cp->est_pret; }, 20.0);
  if (!rouverte || !ecran_cp) {
    _arret("la carte de la campagne ne s'est pas rouverte");
    co_return false;
  }
  co_await _reel(4.0);
  const bool bilan = ecran_cp && ecran_cp->panneau_absence && ecran_cp->panneau_absence->visible();
  if (moteur::Controle* b = ecran_cp ? controle_visible(ecran_cp->panneau_absence.get(), "BoutonVoirCarte") : nullptr)
    co_await _clic_bouton(*b);
  co_await _reel(2.0);

  // L'alliance créée, quand le panneau offre de la créer.
  if (ecran_cp && ecran_cp->btn_alliance) co_await _clic_bouton(*ecran_cp->btn_alliance);
  co_await _reel(1.0);
  bool alliance = false;
  if (moteur::Controle* nom = ecran_cp ? controle_visible(ecran_cp.get(), "ChampNomAlliance") : nullptr) {
    co_await _taper_champ(*nom, "Veilleurs du Nord");
    if (moteur::Controle* sigle = ecran_cp ? controle_visible(ecran_cp.get(), "ChampSigle") : nullptr)
      co_await _taper_champ(*sigle, "VDN");
    co_await _reel(1.0);
    if (moteur::Controle* b = ecran_cp ? controle_visible(ecran_cp.get(), "BoutonCreerAlliance") : nullptr) {
      co_await _clic_bouton(*b);
      alliance = true;
    }
  }
  co_await _reel(1.5);

  // Un message à l'alliance.
  bool message = false;
  if (moteur::Controle* champ = ecran_cp ? controle_visible(ecran_cp.get(), "ChampMessage") : nullptr) {
    co_await _taper_champ(*champ, "Bois-Lamier perdu cette nuit, je reprends demain");
    if (moteur::Controle* b = ecran_cp ? controle_visible(ecran_cp.get(), "BoutonEnvoyerMessage") : nullptr) {
      co_await _clic_bouton(*b);
      message = true;
    }
  }
  co_await _reel(4.0);
  moteur::journal(formater("AUTOTEST vidéo campagne : inscrite %s, marche %s, bilan d'absence %s, alliance %s, "
                           "message %s",
                           oui(inscrit), oui(marche), oui(bilan), oui(alliance && TH && TH->dans_alliance()),
                           oui(message)));
  co_return true;
}

// --- L'écran du commandement : carrières, marché et progression ---

moteur::Tache<bool> RobotEssai::_video_lot3() {
  if (!co_await _prep_serveur_campagne()) {
    _arret("serveur d'essai injoignable");
    co_return false;
  }
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  const std::string mdp = "pont-sable-oriels";
  const ReponseServeur cb =
      co_await _comme("", "POST", "/v1/compte/creer", corps("identifiant", formater("rvb%d", n), "mot_de_passe", mdp));
  const std::string jb = moteur::json_texte(cb.d, "jeton");
  const bool compte = co_await _compte_en_ligne(formater("rvm%d", n), mdp);
  if (!compte || !C) {
    _arret("compte en ligne refusé");
    co_return false;
  }
  moteur::Arbre* a = arbre();
  moteur::Lien<Commandement> K = a ? a->service<Commandement>() : nullptr;
  if (!K) {
    _arret("le service du commandement manque");
    co_return false;
  }

  // Le second joueur, industriel, met 8 lots d'kervo en vente.
  (void)co_await _comme(jb, "POST", "/v1/carriere/choisir",
                        corps("carriere", "industriel", "ref", Commandement::nouvelle_ref()));
  if (!C) {
    _arret("la base du robot n'est plus là");
    co_return false;
  }
  (void)co_await _comme(
      jb, "PUT", "/v1/base",
      corps("base", C->donnees(), "numero_precedent", 0, "id_envoi", "rv" + Commandement::nouvelle_ref()));
  const ReponseServeur bb = co_await _comme(jb, "GET", "/v1/base");
  const Json base_b = bb.ok && bb.d.contains("base") ? bb.d["base"] : Json::object();
  (void)co_await _comme(
      jb, "POST", "/v1/marche/transfert",
      corps("ref", Commandement::nouvelle_ref(), "sens", "deposer", "ressource", "kervo", "lots", 8, "base", base_b,
            "numero_precedent", moteur::json_entier(bb.d, "numero", 0), "id_envoi", "rv" + Commandement::nouvelle_ref()));
  const ReponseServeur vente = co_await _comme(
      jb, "POST", "/v1/marche/vendre",
      corps("ressource", "kervo", "lots", 8, "prix", 11, "duree_h", 24, "ref", Commandement::nouvelle_ref()));
  co_await _reel(2.0);

  if (!K) {
    _arret("le service du commandement n'est plus là");
    co_return false;
  }
  K->dernier_onglet = "carriere";
  const bool ouvert = co_await _ouvrir_commandement();
  if (!ouvert || !ecran_cm) {
    _arret("l'écran du commandement ne s'est pas ouvert");
    co_return false;
  }
  moteur::journal("AUTOTEST vidéo commandement : début");
  co_await _reel(2.5);
  const bool carriere_cliquee = co_await _cliquer_cm("Choisir_combattant");
  // Ce que le serveur a accepté se lit dans ses fiches relues, pas dans l'appui.
  const bool carriere =
      carriere_cliquee &&
      co_await _attendre_vrai([&K] { return K && K->fiche_carriere && K->fiche_carriere->carriere == "combattant"; }, 8.0);
  co_await _reel(2.5);
  co_await _onglet_cm("marche");
  co_await _reel(1.5);
  (void)co_await _cliquer_cm("Vue_depot");
  co_await _reel(1.5);
  // Les 3 lots d'kervo que le déblocage de la cage anti-drone prend au dépôt, un appui par lot.
  for (int i = 0; i < LOTS_DEBLOCAGE; ++i) {
    (void)co_await _cliquer_cm("Deposer_kervo");
    co_await _reel(0.8);
  }
  const int depot = K ? static_cast<int>(K->fiche_marche ? K->fiche_marche->stock("kervo").unites : 0) : 0;
  co_await _reel(1.2);
  (void)co_await _cliquer_cm("Vue_annonces");
  co_await _reel(2.0);
  // L'achat de 2 lots de la première annonce, quand il y en a une.
  bool achat = false;
  if (const std::string offre = K ? premiere_offre(K->fiche_marche) : ""; !offre.empty() && ecran_cm) {
    const ReponseServeur r = co_await ecran_cm->acheter(offre, 2);
    achat = r.ok;
  }
  co_await _reel(2.0);
  (void)co_await _cliquer_cm("Vue_livraisons");
  co_await _reel(2.0);
  (void)co_await _cliquer_cm("Vue_etat");
  co_await _reel(2.0);
  (void)co_await _cliquer_cm("Vue_vendre");
  co_await _reel(2.0);
  co_await _onglet_cm("progression");
  co_await _reel(2.5);
  co_await _etape("presentation_deblocage");
  if (ecran_cm) ecran_cm->derniere_reponse = ReponseServeur{};
  const bool appuye = co_await _cliquer_cm("Debloquer_veh_cage");
  const bool debloque = appuye && ecran_cm && ecran_cm->derniere_reponse.ok;
  const std::string reponse = ecran_cm ? ecran_cm->derniere_reponse.message : std::string();
  co_await _reel(2.0);
  if (ecran_cm && ecran_cm->defile) ecran_cm->defile->regler_defilement_v(600.0f);
  co_await _reel(2.0);
  co_await _onglet_cm("scores");
  co_await _reel(3.0);
  bool retour = false;
  if (moteur::Controle* b = ecran_cm ? controle_visible(ecran_cm.get(), "BoutonRetour") : nullptr) {
    co_await _clic_bouton(*b);
    retour = true;
  }
  co_await _reel(3.0);
  moteur::journal(formater("AUTOTEST vidéo commandement : carrière acceptée %s, annonce du second joueur %s, dépôt "
                           "%d kervo, achat %s, déblocage accepté %s (« %s »), retour %s",
                           oui(carriere), oui(vente.ok), depot, oui(achat), oui(debloque), reponse, oui(retour)));
  if (!carriere || !vente.ok || !achat || !debloque) {
    _arret("le serveur n'a pas accepté ce que la course montre");
    co_return false;
  }
  co_return true;
}

}  // namespace jeu
