// Le scénario de la campagne en ligne, comme un joueur la vit contre le serveur d'essai : le bouton
// « Campagne » seulement en ligne, l'écran de la carte, l'entrée dans la coalition du Nord, un ordre de
// marche donné en touchant la carte, la carte au repos, la marche et la prise tenues par le serveur, le
// panneau « Ma compagnie », un raid de Kostrava joué dans le jeu, un résultat truqué refusé, l'absence,
// son résumé au retour, et la règle qui veut qu'une compagnie absente n'attaque jamais.
#include <algorithm>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

constexpr int BOIS_LAMIER = 10;  // le secteur voisin de la ligne arrière du Nord, but de la marche
constexpr int LIGNE_ARRIERE = 3;
// Les deux contrôles de la bataille jouée, notés seulement quand elle est jouable (non annoncés).
const char* const BATAILLE_JOUEE =
    "Bataille jouée dans le jeu, résultat renvoyé et contrôlé par le serveur : accepté, le raid se replie";
const char* const RETOUR_CAMPAGNE = "Retour à la campagne : la bataille est finie, la compagnie tient toujours Bois-Lamier";

bool visible(const moteur::Controle* c) { return c && c->visible_dans_arbre(); }
using Cie = std::optional<CompagnieCampagne>;
// Un champ de la compagnie en texte (« ? » sans compagnie ou sans le champ).
template <class T>
std::string valeur(const std::optional<T>& v) {
  if (!v) return "?";
  if constexpr (std::is_same_v<T, std::string>)
    return *v;
  else
    return formater("%g", static_cast<double>(*v));
}
std::optional<std::int64_t> secteur_de(const Cie& c) { return c ? std::optional<std::int64_t>(c->secteur) : std::nullopt; }
std::string chemin_texte(const Cie& c) {
  if (!c) return "?";
  Json l = Json::array();
  for (int s : c->chemin) l.push_back(s);
  return l.dump();
}
int secteur(const Cie& c, int defaut = -1) { return c ? c->secteur : defaut; }
bool est_chemin(const Cie& cie, int s) { return cie && cie->chemin == std::vector<int>{s}; }
bool chemin_non_vide(const Cie& cie) { return cie && !cie->chemin.empty(); }
Json raid(int secteur, int force) {
  Json j = Json::object();
  j["secteur"] = secteur;
  j["force"] = force;
  return j;
}
// Une ligne du journal de la vue dont le texte contient `texte`.
bool journal_dit(const FicheVue& vue, const std::string& texte) {
  for (const LigneJournalCampagne& l : vue.journal)
    if (l.texte.find(texte) != std::string::npos) return true;
  return false;
}
}  // namespace

int RobotEssai::cible_sans_joueur(const Theatre& t, int secteur) {
  const auto s = t.secteur_carte(secteur);
  int cible = BOIS_LAMIER;
  if (s)
    for (int v : s->voisins) {
      const auto e = t.etat_secteur(v);
      if (!e || e->proprio != "N") cible = v;
    }
  return cible;
}

bool RobotEssai::compagnie_gardee(const std::optional<CompagnieCampagne>& cie) {
  return cie && cie->secteur != BOIS_LAMIER && (cie->force.value_or(0) >= 20 || cie->dispersee);
}

moteur::Controle* RobotEssai::_controle_cp(const std::string& nom) const {
  return controle_visible(ecran_cp.get(), nom);
}

moteur::Tache<bool> RobotEssai::_cliquer_cp(std::string nom) {
  co_await _image();
  co_await _image();
  moteur::Controle* c = _controle_cp(nom);
  if (!c) co_return false;
  co_await _clic_bouton(*c);
  co_return true;
}

moteur::Tache<> RobotEssai::_campagne_essai() {
  // Les contrôles annoncés, dans l'ordre où ils sont notés.
  const std::vector<std::string>& K = CONTROLES.at("_campagne_essai");
  _annoncer(K);
  moteur::Arbre* a = arbre();
  if (!a || !C) co_return;

  // 1. Hors ligne : pas de bouton « Campagne ».
  {
    BaseArriere* B = ecran_base();
    const bool bouton = B && visible(B->btn_campagne().get());
    const Reseau* r = a->service<Reseau>();
    _note(K[0], !bouton && r && r->mode == "hors_ligne",
          formater("(bouton %s)", bouton ? "visible" : "absent"));
  }

  // 2. Le serveur, le compte, l'écran de la carte.
  if (!co_await _prep_serveur_campagne()) co_return;
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 10000000;
  if (!co_await _compte_en_ligne(formater("rcp%d", n), "lune-brume-pastorale")) co_return;
  const bool ouvert = co_await _ouvrir_campagne();
  {
    const EcranCampagne* e = ecran_cp.get();
    const int secteurs = e ? static_cast<int>(e->centres.size()) : 0;
    const bool rejoindre = e && visible(e->panneau_rejoindre.get());
    const std::string id = TH ? TH->id : std::string();
    _note(K[1], ouvert && secteurs == 35 && rejoindre && id == "essai",
          formater("(ouvert %s, %d secteurs, panneau Rejoindre %s, campagne « %s »)", oui(ouvert), secteurs,
                   oui(rejoindre), id));
  }
  if (!ouvert || !ecran_cp || !TH) co_return;
  co_await _reel(0.5);
  co_await capture("lot2_campagne_rejoindre");

  // 3. Rejoindre le Nord.
  (void)co_await _cliquer_cp("BoutonRejoindreNord");
  (void)co_await _attendre_vrai([this] { return TH && TH->inscrit(); }, 10.0);
  if (!TH || !ecran_cp) co_return;
  {
    const Cie cie = TH->ma_compagnie();
    const bool rejoindre = visible(ecran_cp->panneau_rejoindre.get());
    _note(K[2],
          TH->inscrit() && cie && cie->secteur == LIGNE_ARRIERE && cie->force == 100 && cie->posture == "repli" &&
              !rejoindre,
          formater("(secteur %s, effectifs %s, posture %s)", valeur(secteur_de(cie)),
                   valeur(cie ? cie->force : std::nullopt), valeur(cie ? cie->posture : std::nullopt)));
  }

  // 4. L'ordre de marche, au toucher de la carte.
  co_await clic(moteur::BOUTON_GAUCHE, ecran_cp->point_ecran(BOIS_LAMIER));
  if (!TH || !ecran_cp) co_return;
  {
    const int choisi = ecran_cp->selection;
    const bool panneau = visible(ecran_cp->panneau_secteur.get());
    const bool bouton = co_await _cliquer_cp("BoutonEnvoyerIci");
    (void)co_await _attendre_vrai([this] { return TH && chemin_non_vide(TH->ma_compagnie()); }, 10.0);
    co_await _reel(0.4);
    if (!TH || !ecran_cp) co_return;
    co_await capture("lot2_ordre_marche");
    const Cie cie = TH->ma_compagnie();
    _note(K[3],
          choisi == BOIS_LAMIER && panneau && bouton && cie && est_chemin(cie, BOIS_LAMIER) && cie->arrivee_s.value_or(0.0) > 0.0,
          formater("(secteur choisi %d, chemin %s, arrivée dans %s s)", choisi, chemin_texte(cie),
                   valeur(cie ? cie->arrivee_s : std::nullopt)));
  }

  // 5. La carte au repos : le secteur lâché, et les avis de l'inscription et de l'ordre partis d'eux-mêmes
  // (6 s chacun) ; un avis qui s'en va pendant la mesure n'est pas un clignotement, mais il change l'image.
  if (ecran_cp) ecran_cp->choisir_secteur(-1);
  (void)co_await _attendre_vrai([this] {
    return !ecran_cp || !ecran_cp->colonne_avis || ecran_cp->colonne_avis->nombre_enfants() == 0;
  }, EcranCampagne::DUREE_AVIS + 1.0);
  co_await _reel(0.6);
  if (!ecran_cp) co_return;
  {
    const double part = ecran_cp->part_carte();
    const double bouge = co_await _part_qui_bouge();
    co_await capture("lot2_carte_repos");
    if (!ecran_cp) co_return;
    const bool replies = !visible(ecran_cp->panneau_compagnie.get()) && !visible(ecran_cp->panneau_alliance.get());
    _note_pixels(K[4], part >= 0.8 && replies, bouge < 0.002,
          formater("(carte %.1f %%, pixels qui changent en 1 s : %.2f %%)", part * 100.0, bouge * 100.0));
  }
  co_await mesurer("écran Campagne (carte des secteurs)", 3.0);

  // 6. La marche et la prise, sur l'horloge du serveur.
  co_await _horloge_present(300, 60);
  if (!TH) co_return;
  const bool arrivee = secteur(TH->ma_compagnie()) == BOIS_LAMIER;
  co_await _horloge_present(120, 60);
  if (!TH) co_return;
  {
    const auto etat = TH->etat_secteur(BOIS_LAMIER);
    const std::string proprio = etat ? etat->proprio : "";
    co_await _reel(0.5);
    co_await capture("lot2_secteur_pris");
    _note(K[5], arrivee && proprio == "N",
          formater("(arrivée %s, propriétaire %s)", oui(arrivee), proprio.empty() ? "aucun" : proprio));
  }
  if (!TH || !ecran_cp) co_return;

  // 7. « Ma compagnie » : posture Tenir, repli à 60 %.
  if (ecran_cp->btn_cie) co_await _clic_bouton(*ecran_cp->btn_cie);
  co_await _reel(0.3);
  (void)co_await _cliquer_cp("Posture_tenir");
  (void)co_await _attendre_vrai([this] {
    const Cie c = TH ? TH->ma_compagnie() : std::nullopt;
    return c && c->posture == "tenir";
  }, 8.0);
  (void)co_await _cliquer_cp("Seuil_60");
  (void)co_await _attendre_vrai([this] {
    const Cie c = TH ? TH->ma_compagnie() : std::nullopt;
    return c && c->seuil == 60;
  }, 8.0);
  co_await _reel(0.3);
  co_await capture("lot2_ma_compagnie");
  if (!TH || !ecran_cp) co_return;
  {
    const Cie cie = TH->ma_compagnie();
    _note(K[6],
          cie && cie->posture == "tenir" && cie->seuil == 60 && cie->retranchement >= 1,
          formater("(posture %s, seuil %s, %s)", valeur(cie ? cie->posture : std::nullopt),
                   valeur(cie ? cie->seuil : std::nullopt),
                   valeur(cie ? std::optional<std::string>(cie->retranchement_nom) : std::nullopt)));
  }
  if (ecran_cp->btn_cie) co_await _clic_bouton(*ecran_cp->btn_cie);

  // 8. Un raid sur Bois-Lamier, le joueur présent : la bataille se joue.
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", raid(BOIS_LAMIER, 55));
  co_await _horloge(6);
  if (TH) (void)co_await TH->rafraichir();
  co_await _reel(0.5);
  if (!TH || !ecran_cp) co_return;
  const bool bouton_jouer = visible(ecran_cp->btn_jouer.get());
  const auto b_lamier = TH->bataille_en(BOIS_LAMIER);
  const bool jouable = bouton_jouer && b_lamier && b_lamier->jouable;
  {
    const auto etat = TH->etat_secteur(BOIS_LAMIER);
    const bool bataille = etat && etat->bataille;
    co_await capture("lot2_bataille_jouable");
    _note(K[7], jouable && bataille,
          formater("(bouton %s, bataille %s)", bouton_jouer ? "visible" : "absent", oui(bataille)));
  }

  // 9. La bataille jouée dans le jeu, son résultat, le retour à la carte.
  if (jouable && ecran_cp && ecran_cp->btn_jouer) {
    const moteur::Lien<EcranCampagne> avant = ecran_cp;
    const std::uint64_t id = a->id_ecran_courant();
    co_await _clic_bouton(*ecran_cp->btn_jouer);
    const bool ouverte = co_await _attendre_combat(id);
    // Le ticket passe du service à la bataille qui s'ouvre : c'est elle qui le tient pendant qu'elle se joue.
    const bool de_campagne = ouverte && jeu && jeu->bataille_campagne() && TH &&
                             jeu->config().ticket && !jeu->config().ticket->ticket.empty();
    co_await capture("lot2_bataille_dans_le_jeu");
    co_await _reel(24.0);
    co_await _horloge(30);
    std::string bilan, texte_bouton;
    if (const Principal* j = jeu.get(); j && ouverte) {
      for (const Unite* u : j->liste_unites())
        if (u->vivant && u->est_combattante() && (u->camp == 0 || u->camp == 1))
          _scene(Scene::sante, {u}, u->pv * (u->camp == j->joueur() ? 0.7 : 0.15), false);
      Ordre fin = Ordre::de_scene(Scene::fin);
      fin.camp = j->joueur();
      fin.nom = "robot : bataille de campagne";
      _scene(std::move(fin));
      auto lbl = [this] {
        return jeu && jeu->interface() && jeu->interface()->lbl_fin_bilan ? jeu->interface()->lbl_fin_bilan->texte()
                                                                          : std::string();
      };
      (void)co_await _attendre_vrai([&lbl] {
        const std::string t = lbl();
        return t.find("accepté") != std::string::npos || t.find("retenu") != std::string::npos;
      }, 15.0);
      bilan = lbl();
      if (jeu && jeu->interface() && jeu->interface()->btn_fin_base)
        texte_bouton = jeu->interface()->btn_fin_base->texte();
    }
    co_await capture("lot2_resultat_accepte");
    _note(BATAILLE_JOUEE,
          de_campagne && bilan.find("accepté") != std::string::npos && texte_bouton == "Retour à la campagne",
          formater("(bataille de campagne %s ; « %s »)", oui(de_campagne), bilan));
    bool revenu = false;
    if (jeu && jeu->interface() && jeu->interface()->btn_fin_base) {
      co_await _clic_bouton(*jeu->interface()->btn_fin_base);
      revenu = co_await _attendre_vrai(
          [this, &avant] { return ecran_cp && ecran_cp.get() != avant.get() && ecran_cp->est_pret; }, 20.0);
    }
    if (TH) (void)co_await TH->rafraichir();
    if (!TH) co_return;
    const Cie cie = TH->ma_compagnie();
    const bool bataille = TH->bataille_en(BOIS_LAMIER).has_value();
    const auto etat = TH->etat_secteur(BOIS_LAMIER);
    const std::string proprio = etat ? etat->proprio : "";
    _note(RETOUR_CAMPAGNE,
          !bataille && secteur(cie) == BOIS_LAMIER && proprio == "N",
          formater("(bataille %s, secteur %s, effectifs %s)", bataille ? "en cours" : "finie", valeur(secteur_de(cie)),
                   valeur(cie ? cie->force : std::nullopt)));
    if (!revenu) _arret("l'écran de la campagne n'est pas revenu après la bataille");
    if (!ecran_cp) co_return;
  }

  // 10. Un résultat truqué : une victoire sans pertes, envoyée aussitôt.
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", raid(BOIS_LAMIER, 40));
  co_await _horloge(6);
  if (TH) (void)co_await TH->rafraichir();
  if (!TH) co_return;
  {
    const ReponseServeur ticket = co_await TH->jouer_bataille();
    if (!TH) co_return;
    const ReponseServeur r = co_await TH->envoyer_resultat(true, 0.0, 1.0);
    _note(K[8],
          ticket.ok && r.code == 422 && r.message.find("refusé") != std::string::npos,
          formater("(%d « %s »)", r.code, r.message));
  }
  co_await _horloge_present(240, 60);
  if (!TH || !ecran_cp) co_return;

  // 11. « Je m'absente ».
  if (ecran_cp->btn_absent) co_await _clic_bouton(*ecran_cp->btn_absent);
  co_await _reel(0.3);
  (void)co_await _cliquer_cp("Absent_repli");
  (void)co_await _cliquer_cp("AbsentSeuil_40");
  co_await _reel(0.3);
  co_await capture("lot2_je_m_absente");
  {
    const std::uint64_t id = a->id_ecran_courant();
    bool base_atteinte = false;
    if (co_await _cliquer_cp("BoutonConfirmerAbsent")) base_atteinte = co_await _attendre_base(id);
    const bool interroge = TH && TH->suivi;
    _note(K[9], base_atteinte && TH && !interroge,
          formater("(base %s, interrogation %s)", oui(base_atteinte), interroge ? "active" : "arrêtée"));
    if (!base_atteinte) co_return;
  }

  // 12. Pendant l'absence : un raid trop fort pour la compagnie.
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raid", raid(BOIS_LAMIER, 260));
  co_await _horloge(600);
  co_await _horloge(600);

  // 13. Le retour : le résumé de l'absence. Un vrai retour vient d'une autre exécution, qui n'a rien déclaré ; la
  // même exécution, elle, dit que l'absence est en cours.
  if (TH) TH->absence_ici.clear();
  const bool rouvert = co_await _ouvrir_campagne();
  if (!rouvert || !ecran_cp || !TH) {
    _arret("l'écran de la campagne ne s'est pas rouvert après l'absence");
    co_return;
  }
  const bool resume = co_await _attendre_vrai([this] { return ecran_cp && visible(ecran_cp->panneau_absence.get()); },
                                              10.0);
  co_await _reel(0.5);
  co_await capture("lot2_pendant_votre_absence");
  if (!ecran_cp || !TH) co_return;
  {
    std::vector<std::string> textes, lignes;
    textes_sous(ecran_cp->boite_absence.get(), textes);
    for (const std::string& t : textes)
      if (t.rfind("•", 0) == 0) lignes.push_back(t);
    std::string joint;
    for (const std::string& l : lignes) joint += (joint.empty() ? "" : " | ") + l;
    const int nb = static_cast<int>(lignes.size());
    _note(K[10],
          resume && nb >= 2 && nb <= 5 && joint.find("Absent") != std::string::npos &&
              joint.find("Repli automatique") != std::string::npos,
          formater("(%d lignes : %s)", nb, joint));
    const Cie cie = TH->ma_compagnie();
    _note(K[11], compagnie_gardee(cie),
          formater("(secteur %s, effectifs %s, dispersée %s)", valeur(secteur_de(cie)),
                   valeur(cie ? cie->force : std::nullopt), cie ? oui(cie->dispersee) : "?"));
  }
  (void)co_await _cliquer_cp("BoutonVoirCarte");
  co_await _reel(1.0);
  if (!ecran_cp || !TH) co_return;
  {
    const bool cache = !visible(ecran_cp->panneau_absence.get());
    const ReponseServeur r = co_await TH->absence();
    // Le bilan tel que le service l'a lu ; sans bilan lu, il compte comme encore montré.
    const bool montrer = r.ok && TH && TH->fiche_absence ? TH->fiche_absence->montrer : true;
    _note(K[12], cache && !montrer,
          formater("(montrer %s)", r.ok ? oui(montrer) : r.message));
  }
  if (!TH) co_return;

  // 14. Pas d'attaque sans le joueur.
  (void)co_await TH->rafraichir();
  if (!TH) co_return;
  {
    const int ici = secteur(TH->ma_compagnie(), LIGNE_ARRIERE);
    const int cible = cible_sans_joueur(*TH, ici);
    const ReponseServeur o = co_await TH->ordre(cible);
    if (!TH) co_return;
    (void)co_await TH->absent("repli", 40);
    co_await _horloge(900);
    if (TH) (void)co_await TH->rafraichir();
    if (!TH) co_return;
    const int apres = secteur(TH->ma_compagnie());
    const bool arret = journal_dit(TH->vue, "pas d'avance sans vous");
    _note(K[13], o.ok && apres == ici && arret,
          formater("(ordre %s vers %d, secteur %d, journal « arrêt » %s)", o.ok ? "accepté" : o.message, cible, apres,
                   oui(arret)));
  }
  co_await capture("lot2_carte_apres_absence");
}

}  // namespace jeu
