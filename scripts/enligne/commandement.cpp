/*
 * Keeps a local copy of the career, market, progression, score and threat sheets held by the
 * server, and sends the orders that change them. A read goes through _charger to _prendre, where a
 * reader checks the reply before the sheet, its revision and the credits change and the change
 * signal goes out. Most writes go through _ecrire, which attaches a reference, repeats the request
 * once if no answer came, and rereads the data concerned when the outcome stays unknown. The
 * transfer between base and depot follows its own path, because it also carries the base save and
 * must keep Reseau and Campagne in step with the server. Routines hold links to those services and
 * look at them again after a wait, since the nodes may be gone by then.
 */
#include "scripts/enligne/commandement.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/alea_sur.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "scripts/base/campagne.h"
#include "scripts/enligne/lecteur_serveur.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

Commandement::Commandement() : moteur::Noeud("Commandement") { regler_mode(moteur::ModeTraitement::toujours); }

Reseau* Commandement::_reseau() const { return arbre() ? arbre()->service<Reseau>() : nullptr; }

// Gives a multiplier, so 1.0 means no effect. The map is kept while offline but not applied: with
// an entry of 1.2, the result is 1.2 online, 1.0 offline, and 1.2 again once the session is back.
double Commandement::effet(const std::string& cle) const {
  if (effets.empty()) return 1.0;
  const auto* r = _reseau();
  if (!r || !r->en_ligne()) return 1.0;
  const auto it = effets.find(cle);
  return it == effets.end() ? 1.0 : it->second;
}

std::string Commandement::nouvelle_ref() { return moteur::hex_sur(12); }

// The reply must succeed, the service must still exist after the wait, and the state it has read
// must offer "marche". A successful reply without that offer still leaves disponible false.
moteur::Tache<bool> Commandement::verifier() {
  Reseau* r = _reseau();
  if (!r || !r->en_ligne()) {
    disponible = false;
    co_return false;
  }
  moteur::Lien<Reseau> lr = r;
  const ReponseServeur e = co_await r->etat_serveur();
  disponible = e.ok && lr && lr->etat_lu().offre("marche");
  co_return disponible;
}

moteur::Tache<> Commandement::rafraichir_effets() {
  const Reseau* r = _reseau();
  // Depends on an earlier verifier(): until that has set disponible, this returns without sending
  // a request.
  if (!r || !r->en_ligne() || !disponible) co_return;
  (void)co_await charger_progression();
}

// --- Fiches ---

namespace {
// La fiche acceptée remplace la précédente ; sa révision n'avance que si elle en diffère.
template <class F>
void prendre_fiche(std::optional<F>& fiche, F lue, std::uint64_t& revision) {
  // The comparison has to come before the move below, which overwrites the old sheet. A first
  // sheet counts as a change; receiving an equal one afterwards leaves the revision where it was,
  // so a screen can skip redrawing.
  if (!fiche || !(*fiche == lue)) ++revision;
  fiche = std::move(lue);
}
}  // namespace

// An unknown tab name gives 0 rather than an error.
std::uint64_t Commandement::revision(const std::string& onglet) const {
  if (onglet == "carriere") return revisions.carriere;
  if (onglet == "marche") return revisions.marche;
  if (onglet == "progression") return revisions.progression;
  if (onglet == "scores") return revisions.scores;
  if (onglet == "menaces") return revisions.menaces;
  return 0;
}

bool Commandement::prendre_carriere(const Json& d, std::string& raison) {
  auto k = lire_carriere(d, raison);
  if (!k) return false;
  prendre_fiche(fiche_carriere, std::move(*k), revisions.carriere);
  return true;
}

bool Commandement::prendre_marche(const Json& d, std::string& raison) {
  auto m = lire_marche(d, raison);
  if (!m) return false;
  prendre_fiche(fiche_marche, std::move(*m), revisions.marche);
  return true;
}

bool Commandement::prendre_progression(const Json& d, std::string& raison) {
  std::vector<std::string> ecartes;
  auto p = lire_progression(d, raison, &ecartes);
  if (!p) return false;
  // Discarded effects do not refuse the sheet: the rest is accepted, and effet() answers 1.0 for a
  // key missing from the map.
  for (const std::string& e : ecartes)
    moteur::avertir(formater("effet de progression refusé : %s (de %.1f à %.0f seulement), l'effet reste neutre", e,
                             EFFET_MIN, EFFET_MAX));
  // Copied before the sheet is moved away on the next line. The whole map is replaced, so an
  // effect absent from the new sheet stops applying.
  effets = p->effets;
  prendre_fiche(fiche_progression, std::move(*p), revisions.progression);
  return true;
}

bool Commandement::prendre_scores(const Json& d, std::string& raison) {
  auto s = lire_scores(d, raison);
  if (!s) return false;
  prendre_fiche(fiche_scores, std::move(*s), revisions.scores);
  return true;
}

bool Commandement::prendre_menaces(const Json& d, std::string& raison) {
  auto m = lire_menaces(d, raison);
  if (!m) return false;
  prendre_fiche(fiche_menaces, std::move(*m), revisions.menaces);
  return true;
}

// --- Lectures ---

ReponseServeur Commandement::_prendre(ReponseServeur rep, Prise prendre) {
  // A failed reply passes through untouched: no sheet, balance or revision moves and no signal is
  // sent.
  if (!rep.ok) return rep;
  std::string raison;
  // Une fiche refusée laisse la précédente en place, et son solde avec elle.
  if (!(this->*prendre)(rep.d, raison)) return lecture_serveur::refusee(std::move(rep), raison);
  _prendre_credits(rep);
  // Sent last, so listeners find the sheet and the balance already up to date. It goes out even
  // when the sheet is identical; the revision tells the two cases apart.
  change.emettre();
  return rep;
}

moteur::Tache<ReponseServeur> Commandement::_charger(std::string chemin, Prise prendre) {
  Reseau* r = _reseau();
  // Marked as a network failure, so callers handle a missing service like a server that gave no
  // answer.
  if (!r) co_return ReponseServeur{.reseau = true, .message = "service réseau absent"};
  ReponseServeur rep = co_await r->requete("GET", chemin);
  co_return _prendre(std::move(rep), prendre);
}

void Commandement::_prendre_credits(const ReponseServeur& rep) {
  // Needed here although _prendre has already tested it, because transfert() passes its reply in
  // whatever the result.
  if (!rep.ok) return;
  // La règle des fiches : un solde négatif, démesuré ou qui n'est pas un entier n'est pas un solde, le dernier
  // bon reste.
  Lecteur L;
  if (const auto c = L.entier_opt(rep.d, "credits", "", 0, bornes_fiches::MONTANT_MAX)) credits = *c;
}

moteur::Tache<ReponseServeur> Commandement::charger_carriere() { return _charger("/v1/carriere", &Commandement::prendre_carriere); }

moteur::Tache<ReponseServeur> Commandement::charger_marche(std::string filtre) {
  return _charger(filtre.empty() ? std::string("/v1/marche") : "/v1/marche?ressource=" + filtre, &Commandement::prendre_marche);
}

moteur::Tache<ReponseServeur> Commandement::charger_progression() {
  return _charger("/v1/progression", &Commandement::prendre_progression);
}

moteur::Tache<ReponseServeur> Commandement::charger_scores() { return _charger("/v1/scores", &Commandement::prendre_scores); }

moteur::Tache<ReponseServeur> Commandement::charger_menaces() { return _charger("/v1/menaces", &Commandement::prendre_menaces); }

// --- Écritures ---

moteur::Tache<ReponseServeur> Commandement::_ecrire(std::string chemin, Json corps) {
  Reseau* r = _reseau();
  if (!r) co_return ReponseServeur{.reseau = true, .message = RIEN_FAIT};
  moteur::Lien<Reseau> lr = r;
  // Set once, before the first send, so that the repeat carries the same reference. A reference
  // supplied by the caller is kept.
  if (!corps.contains("ref")) corps["ref"] = nouvelle_ref();
  // The body is passed without being moved, since the repeat below needs it intact.
  ReponseServeur rep = co_await r->requete("POST", chemin, corps);
  // Remembers whether either attempt may have reached the server. If the first one left without an
  // answer and the second could not leave at all, the outcome is still unknown, so the second
  // result must not erase the first.
  bool partie = rep.reseau && rep.partie;
  if (rep.reseau) {
    // Un seul renvoi, du même corps et de la même référence : le serveur ne l'applique qu'une fois.
    co_await moteur::attendre_reel(ATTENTE_RENVOI, moteur::EnPause::tourne);
    r = lr.get();
    if (!r) co_return rep;
    rep = co_await r->requete("POST", chemin, corps);
    partie = partie || (rep.reseau && rep.partie);
  }
  // Any answer from the server ends the matter, a refusal included, and its own message is kept.
  if (!rep.reseau) co_return rep;
  if (!partie) {
    rep.message = RIEN_FAIT;
    co_return rep;
  }
  // Une requête au moins a pu arriver : l'issue est inconnue. On le dit, et on relit ce qu'elle touche.
  moteur::journal(formater("commandement : %s sans réponse, issue inconnue", chemin));
  co_await _relire(chemin);
  rep.message = ISSUE_INCONNUE;
  co_return rep;
}

// Chooses by the start of the path, so "/v1/marche/vendre" rereads the market and
// "/v1/menaces/frapper" the threats. Another path rereads nothing.
moteur::Tache<> Commandement::_relire(std::string chemin) {
  if (chemin.rfind("/v1/carriere", 0) == 0) (void)co_await charger_carriere();
  else if (chemin.rfind("/v1/marche", 0) == 0) (void)co_await charger_marche();
  else if (chemin.rfind("/v1/progression", 0) == 0) (void)co_await charger_progression();
  else if (chemin.rfind("/v1/menaces", 0) == 0) (void)co_await charger_menaces();
}

// For writes whose reply is the full sheet: it is taken in exactly like a read, with no second
// request.
moteur::Tache<ReponseServeur> Commandement::_ecrire_jeu(std::string chemin, Json corps, Prise prendre) {
  ReponseServeur rep = co_await _ecrire(chemin, std::move(corps));
  co_return _prendre(std::move(rep), prendre);
}

moteur::Tache<ReponseServeur> Commandement::choisir_carriere(std::string id) {
  return _ecrire_jeu("/v1/carriere/choisir", Json{{"carriere", std::move(id)}}, &Commandement::prendre_carriere);
}

namespace {
// Un lecteur d'écriture qui range la valeur lue dans `dest`.
template <class T>
Commandement::LectureEcriture ranger(std::optional<T> (*lire)(const Json&, std::string&), std::optional<T>& dest) {
  // The lambda holds dest by reference, so the target must outlive the pending write; the callers
  // here pass members of ecritures. A refused reply leaves the previous value there.
  return [lire, &dest](const Json& d, std::string& raison) {
    auto v = lire(d, raison);
    if (!v) return false;
    dest = std::move(*v);
    return true;
  };
}
}  // namespace

// For writes answered by a short receipt. On success only that receipt is stored: the market
// sheet, the credits and the change signal wait for the next load.
moteur::Tache<ReponseServeur> Commandement::_ecrire_court(std::string chemin, Json corps, LectureEcriture lire) {
  ReponseServeur rep = co_await _ecrire(chemin, std::move(corps));
  if (!rep.ok) co_return rep;
  std::string raison;
  if (lire(rep.d, raison)) co_return rep;
  rep = lecture_serveur::refusee(std::move(rep), raison);
  // L'écriture a pu être faite : le jeu de données qu'elle touche est relu plutôt que deviné.
  co_await _relire(chemin);
  co_return rep;
}

moteur::Tache<ReponseServeur> Commandement::vendre(std::string ressource, int lots, int prix, int duree_h) {
  return _ecrire_court("/v1/marche/vendre",
                       Json{{"ressource", std::move(ressource)}, {"lots", lots}, {"prix", prix}, {"duree_h", duree_h}},
                       ranger(&lire_vente, ecritures.vente));
}

moteur::Tache<ReponseServeur> Commandement::acheter(std::string offre, int lots) {
  return _ecrire_court("/v1/marche/acheter", Json{{"offre", std::move(offre)}, {"lots", lots}},
                       ranger(&lire_achat, ecritures.achat));
}

moteur::Tache<ReponseServeur> Commandement::retirer_offre(std::string offre) {
  return _ecrire_court("/v1/marche/retirer", Json{{"offre", std::move(offre)}}, ranger(&lire_retrait, ecritures.retrait));
}

// Shares ecritures.achat with acheter(), so the latest purchase of either kind replaces the
// previous one.
moteur::Tache<ReponseServeur> Commandement::acheter_etat(std::string ressource, int lots) {
  return _ecrire_court("/v1/marche/etat", Json{{"ressource", std::move(ressource)}, {"lots", lots}},
                       ranger(&lire_achat, ecritures.achat));
}

moteur::Tache<ReponseServeur> Commandement::accepter_commande(std::string commande) {
  return _ecrire_court("/v1/marche/commande/accepter", Json{{"commande", std::move(commande)}},
                       ranger(&lire_commande_acceptee, ecritures.commande_acceptee));
}

moteur::Tache<ReponseServeur> Commandement::livrer_commande(std::string commande) {
  return _ecrire_court("/v1/marche/commande/livrer", Json{{"commande", std::move(commande)}},
                       ranger(&lire_commande_livree, ecritures.commande_livree));
}

moteur::Tache<ReponseServeur> Commandement::debloquer(std::string noeud) {
  Json corps = Json::object();
  corps["noeud"] = std::move(noeud);
  ReponseServeur rep = co_await _ecrire("/v1/progression/debloquer", std::move(corps));
  // No reread is needed on this exit: when the outcome is unknown, _ecrire has already reread the
  // progression from the path.
  if (!rep.ok) co_return rep;
  // La réponse porte la fiche de progression : mal formée, elle est refusée ; dans les deux cas la progression
  // est relue (et ses effets avec elle), la réponse de l'écriture rendue.
  std::string raison;
  if (!lire_progression(rep.d, raison)) rep = lecture_serveur::refusee(std::move(rep), raison);
  (void)co_await charger_progression();
  co_return rep;
}

moteur::Tache<ReponseServeur> Commandement::choisir_doctrines(std::vector<std::string> doctrines) {
  Reseau* r = _reseau();
  if (!r) co_return ReponseServeur{.reseau = true, .message = RIEN_FAIT};
  // Created as an array from the start, so choosing no doctrine sends an empty list.
  Json liste = Json::array();
  for (auto& d : doctrines) liste.push_back(std::move(d));
  // Toute la liste à chaque fois : sans référence, et jamais renvoyée.
  Json corps = Json::object();
  corps["doctrines"] = std::move(liste);
  ReponseServeur rep = co_await r->requete("POST", "/v1/progression/doctrines", std::move(corps));
  co_return _prendre(std::move(rep), &Commandement::prendre_progression);
}

// Like the three orders that follow, it gets the whole threat sheet back, which replaces the one
// held.
moteur::Tache<ReponseServeur> Commandement::construire_defense(std::string defense) {
  return _ecrire_jeu("/v1/menaces/defense", Json{{"defense", std::move(defense)}}, &Commandement::prendre_menaces);
}

moteur::Tache<ReponseServeur> Commandement::reparer_site(std::string site) {
  return _ecrire_jeu("/v1/menaces/reparer", Json{{"site", std::move(site)}}, &Commandement::prendre_menaces);
}

moteur::Tache<ReponseServeur> Commandement::reperer(std::string cible) {
  return _ecrire_jeu("/v1/menaces/reperer", Json{{"cible", std::move(cible)}}, &Commandement::prendre_menaces);
}

moteur::Tache<ReponseServeur> Commandement::frapper(std::string cible, std::string genre) {
  return _ecrire_jeu("/v1/menaces/frapper", Json{{"cible", std::move(cible)}, {"genre", std::move(genre)}},
                     &Commandement::prendre_menaces);
}

// --- Transfert entre la base et le dépôt du marché ---

moteur::Tache<ReponseServeur> Commandement::transfert(std::string sens, std::string ressource, int lots) {
  Reseau* r = _reseau();
  Campagne* c = arbre() ? arbre()->service<Campagne>() : nullptr;
  if (!r || !c) co_return ReponseServeur{.reseau = true, .message = RIEN_TRANSFERE};
  moteur::Lien<Reseau> lr = r;
  moteur::Lien<Campagne> lc = c;
  // Jamais à côté d'un envoi de la base : on attend qu'il finisse, 5 s au plus.
  const std::int64_t fin = moteur::Horloges::monotone_us() + static_cast<std::int64_t>(ATTENTE_ENVOI_BASE * 1e6);
  while (lr && lr->file.envoi_en_cours && moteur::Horloges::monotone_us() < fin) co_await moteur::image_suivante();
  // Both pointers are taken again because the loop may have let many frames pass.
  r = lr.get();
  c = lc.get();
  if (!r || !c) co_return ReponseServeur{.reseau = true, .message = RIEN_TRANSFERE};
  if (r->file.envoi_en_cours) {
    // L'envoi de la base dure encore : rien ne part à côté de lui, rien n'a été fait.
    ReponseServeur rep;
    rep.message = "un envoi de la base est en cours : réessayez dans un instant";
    co_return rep;
  }
  // The previous setting is saved and put back after the exchange, so automatic sending that was
  // already off stays off.
  const bool envoi_auto = r->file.envoi_auto;
  r->file.envoi_auto = false;
  const std::string id_envoi = nouvelle_ref();
  Json corps = Json::object();
  corps["ref"] = nouvelle_ref();
  corps["sens"] = sens;
  corps["ressource"] = ressource;
  corps["lots"] = lots;
  corps["base"] = c->donnees();
  corps["numero_precedent"] = r->numero;
  corps["id_envoi"] = id_envoi;
  ReponseServeur rep = co_await r->requete("POST", "/v1/marche/transfert", corps);
  bool partie = rep.reseau && rep.partie;
  if (rep.reseau) {
    co_await moteur::attendre_reel(ATTENTE_RENVOI, moteur::EnPause::tourne);
    // The repeat keeps the same ref and id_envoi, and adds this field to name the first send as
    // one that may have arrived.
    corps["envoi_incertain"] = id_envoi;
    if (Reseau* r2 = lr.get()) {
      rep = co_await r2->requete("POST", "/v1/marche/transfert", corps);
      partie = partie || (rep.reseau && rep.partie);
    }
  }
  _prendre_credits(rep);
  r = lr.get();
  c = lc.get();
  if (r) r->file.envoi_auto = envoi_auto;
  // Without both services the result cannot be applied locally, so the reply is returned as it
  // stands.
  if (!r || !c) co_return rep;
  std::optional<ReponseTransfert> lu;
  if (rep.ok) {
    std::string raison;
    lu = lire_transfert(rep.d, sens, raison);
    if (!lu) {
      // Le serveur a fait le transfert mais sa réponse ne dit pas lisiblement ce qu'il tient : sa base fait foi,
      // on la relit, avec le marché ; rien n'est deviné ici.
      rep = lecture_serveur::refusee(std::move(rep), raison);
      r->lancer(r->recharger());
      (void)co_await charger_marche();
      co_return rep;
    }
  }
  if (lu) {
    ecritures.transfert = lu;
    // The next exchange sends this number as numero_precedent, so it must follow the save the
    // server now holds.
    r->numero = lu->numero;
    // Le serveur tient désormais la base : rien n'attend plus d'être envoyé.
    r->file.vider();
    const double avant = c->ressources.count(ressource) ? c->ressources[ressource] : 0.0;
    const double delta = static_cast<double>(lu->delta);
    // The stock stays between zero and the storage limit: 40 with a delta of +30 and a limit of 60
    // gives 60, and 40 with -50 gives 0. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    c->ressources[ressource] = std::clamp(avant + delta, 0.0, std::max(0.0, c->stock_max(ressource)));
    const bool depot = sens == "deposer";
    // The log counts units, ten to a lot: 3 lots are noted as 30.
    c->noter(formater("Marché : %s %d %s (%s)", depot ? "dépôt de" : "retrait de", lots * 10, ressource,
                      depot ? "base → dépôt" : "dépôt → base"));
    // Comes after the stock and the log entry so that the save contains both.
    c->sauvegarder();
  } else if (rep.code == 409 && rep.erreur == "conflit") {
    // On a conflict the local stock is left alone and the base is reloaded from the server; the
    // reply keeps its message.
    r->lancer(r->recharger());
  } else if (rep.reseau) {
    if (!partie) {
      rep.message = RIEN_TRANSFERE;
    } else {
      // Le serveur a pu appliquer le transfert et la base envoyée : sa base fait foi, on la relit.
      moteur::journal("commandement : transfert sans réponse, issue inconnue : base relue du serveur");
      rep.message = TRANSFERT_INCONNU;
      r->lancer(r->recharger());
      (void)co_await charger_marche();
    }
  }
  co_return rep;
}

// --- Écran ---

void Commandement::ouvrir_ecran(const std::string& ecran_retour, const std::string& onglet) {
  // Both fields are set before the screen changes, so the new one can already read them. An empty
  // return screen falls back to the default, while an empty tab keeps the last one used.
  retour = ecran_retour.empty() ? std::string(RETOUR_DEFAUT) : ecran_retour;
  if (!onglet.empty()) dernier_onglet = onglet;
  if (moteur::Arbre* a = arbre()) a->changer_ecran(ECRAN);
}

}  // namespace jeu
