/*
 * Holds the player's picture of an online campaign: the list of campaigns, the followed one's map,
 * the alliance, the absence report and the current battle ticket. Requests go out through the
 * Reseau service, and a reply is checked and read into typed records before it replaces what is
 * held; a malformed one leaves the old data in place. View requests are numbered on departure, so
 * a late reply cannot put an older map over a newer one. While the link is up, traiter
 * periodically restarts the map and alliance reads. Campaign requests need a valid id, which
 * loading the list chooses.
 */
#include "scripts/enligne/theatre.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

// --- Forme d'une vue ---

enum class Genre { texte, entier, reel, booleen, objet, liste, entier_ou_nul, secteur, chemin };

// One row of a shape table: the key, the kind its value must have, and whether it must be present.
// The checks look only at the keys listed, so unknown keys in a reply pass unnoticed.
struct Champ {
  const char* cle;
  Genre genre;
  bool requis = false;
};

// Ce que l'écran lit de chaque entrée ; un champ facultatif absent ou nul se lit à son défaut, un champ
// présent a son genre ; un champ requis nul est refusé.
const Champ CHAMPS_CARTE[] = {{"id", Genre::entier, true},      {"col", Genre::entier, true},
                              {"lig", Genre::entier, true},     {"nom", Genre::texte},
                              {"terrain", Genre::texte},        {"valeur", Genre::entier},
                              {"majeur", Genre::booleen}};
// No field is required here, so an empty object is a valid sector state; what ties it to a sector
// is its place in the list.
const Champ CHAMPS_SECTEUR[] = {{"proprio", Genre::texte}, {"vu", Genre::booleen},       {"prise", Genre::reel},
                                {"prise_par", Genre::texte}, {"bataille", Genre::booleen}};
// The kinds secteur and chemin hold indices into the map, so this table must be checked with the
// real sector count; with a count of 0 every index would be refused.
const Champ CHAMPS_COMPAGNIE[] = {
    {"secteur", Genre::secteur, true}, {"nom", Genre::texte},         {"moi", Genre::booleen},
    {"alliance", Genre::booleen},      {"delegue_a_moi", Genre::booleen}, {"kostrava", Genre::booleen},
    {"coalition", Genre::texte},       {"joueur", Genre::texte},      {"force", Genre::entier},
    {"force_approx", Genre::entier_ou_nul}, {"dispersee", Genre::booleen}, {"chemin", Genre::chemin},
    {"progres", Genre::reel},          {"en_bataille", Genre::booleen}, {"force_max", Genre::entier},
    {"ravit", Genre::reel},            {"retranchement_nom", Genre::texte}, {"desorganisee", Genre::booleen},
    {"posture", Genre::texte},         {"seuil", Genre::entier},      {"arrivee_s", Genre::reel},
    {"retour_dans_s", Genre::reel}};
const Champ CHAMPS_BATAILLE[] = {{"secteur", Genre::secteur, true},
                                 {"jouable", Genre::booleen},
                                 {"jouee", Genre::booleen},
                                 {"depuis_s", Genre::reel}};
// The kind objet only says that points and joueurs are objects; verifier_vue checks the values
// inside them in a second pass.
const Champ CHAMPS_CAMPAGNE[] = {{"nom", Genre::texte},      {"cycle", Genre::entier},   {"heure", Genre::reel},
                                 {"phase_nom", Genre::texte}, {"reste_s", Genre::reel},  {"points", Genre::objet},
                                 {"joueurs", Genre::objet},   {"deploiement_ouvert", Genre::booleen}};
const Champ CHAMPS_MOI[] = {{"inscrit", Genre::booleen},    {"coalition", Genre::texte}, {"coalition_nom", Genre::texte},
                            {"points", Genre::reel},        {"allies", Genre::liste},    {"retour", Genre::booleen}};
const Champ CHAMPS_JOURNAL[] = {{"h", Genre::reel}, {"texte", Genre::texte}};

constexpr std::size_t SECTEURS_MAX = 1024;
constexpr double REEL_MAX = 1.0e9;
// Checked before a list is walked, so an oversized one is refused without examining its entries.
constexpr std::size_t ENTREES_MAX = 4096;

// Un entier JSON, ou un réel fini sans partie décimale (2.0) : JSON ne distingue pas les deux.
bool est_entier(const Json& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  // Below 9.0e15, under 2 to the power 53, a double holds each whole number exactly. So 2.0
  // passes, while 2.5, NaN and 1.0e16 do not.
  return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

// "" si `v` a le genre voulu, sinon ce qui ne va pas.
std::string verifier_genre(const Json& v, Genre g, std::size_t secteurs) {
  auto dans_carte = [secteurs](const Json& s) {
    if (!est_entier(s)) return false;
    // The fallback -1 turns a failed conversion into a refused index. With 12 sectors, 0 to 11
    // pass and 12 does not. The sign is tested before the cast, since a negative number cast to
    // unsigned would become huge.
    const std::int64_t n = moteur::json_vers_entier(s, -1);
    return n >= 0 && static_cast<std::uint64_t>(n) < secteurs;
  };
  switch (g) {
    case Genre::texte: return v.is_string() ? "" : "texte attendu";
    case Genre::entier: return est_entier(v) ? "" : "entier attendu";
    // Un nombre de la vue finit en entier à l'écran (heures, secondes, parts) : borné, il y tient toujours.
    case Genre::reel:
      // The type test comes first so that the conversion to double is reached only for a number.
      return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= REEL_MAX
                 ? ""
                 : "nombre de -1e9 à 1e9 attendu";
    case Genre::booleen: return v.is_boolean() ? "" : "booléen attendu";
    case Genre::objet: return v.is_object() ? "" : "objet attendu";
    case Genre::liste: return v.is_array() ? "" : "liste attendue";
    case Genre::entier_ou_nul: return v.is_null() || est_entier(v) ? "" : "entier ou null attendu";
    case Genre::secteur: return dans_carte(v) ? "" : "secteur hors de la carte";
    case Genre::chemin:
      // A null path means no route and is accepted, as is an empty list; otherwise each step must
      // be a sector of the map.
      if (v.is_null()) return "";
      if (!v.is_array()) return "liste ou null attendue";
      for (const Json& s : v)
        if (!dans_carte(s)) return "secteur hors de la carte";
      return "";
  }
  return "genre inconnu";
}

// The table is taken by reference to an array so that its length N is deduced and a row added to a
// table is checked without further change. The first fault found ends the check and is returned as
// text; an empty string means the entry is accepted.
template <std::size_t N>
std::string verifier_entree(const Json& e, const Champ (&champs)[N], std::size_t secteurs) {
  if (!e.is_object()) return "objet attendu";
  for (const Champ& c : champs) {
    auto it = e.find(c.cle);
    if (it == e.end()) {
      if (c.requis) return formater("« %s » manque", c.cle);
      continue;
    }
    // Un champ facultatif nul (« arrivee_s » d'une compagnie à l'arrêt) se lit à son défaut.
    if (it->is_null() && !c.requis) continue;
    // Messages nest as they climb: a bad sector in the fourth company ends up as « compagnies[3] :
    // « secteur » : secteur hors de la carte ».
    if (std::string m = verifier_genre(*it, c.genre, secteurs); !m.empty()) return formater("« %s » : %s", c.cle, m);
  }
  return "";
}

// Une liste d'entrées de la vue, chacune de cette forme.
template <std::size_t N>
std::string verifier_liste(const Json& v, const char* cle, bool requise, const Champ (&champs)[N], std::size_t secteurs) {
  auto it = v.find(cle);
  if (it == v.end()) return requise ? formater("« %s » manque", cle) : "";
  if (!it->is_array()) return formater("« %s » : liste attendue", cle);
  if (it->size() > ENTREES_MAX) return formater("« %s » : trop d'entrées", cle);
  for (std::size_t i = 0; i < it->size(); ++i)
    if (std::string m = verifier_entree((*it)[i], champs, secteurs); !m.empty())
      return formater("%s[%d] : %s", cle, static_cast<int>(i), m);
  return "";
}

template <std::size_t N>
std::string verifier_objet(const Json& v, const char* cle, const Champ (&champs)[N]) {
  // An absent object is accepted, but one present as null is refused, because verifier_entree
  // wants an object. The sector count passed is 0, so a table used here must not contain the kinds
  // secteur or chemin.
  auto it = v.find(cle);
  if (it == v.end()) return "";
  if (std::string m = verifier_entree(*it, champs, 0); !m.empty()) return formater("%s : %s", cle, m);
  return "";
}

// Un dictionnaire dont chaque valeur a ce genre.
std::string verifier_dico(const Json& d, const char* nom, Genre g) {
  for (auto it = d.begin(); it != d.end(); ++it)
    if (!verifier_genre(it.value(), g, 0).empty()) return formater("« %s » : valeur de « %s » invalide", nom, it.key());
  return "";
}

// Returns a copy, or nothing when the index is negative or past the end. The caller's value
// therefore survives the replacement of the whole view by a later reply.
template <class T>
std::optional<T> entree(const std::vector<T>& liste, std::int64_t n) {
  if (n < 0 || static_cast<std::uint64_t>(n) >= liste.size()) return std::nullopt;
  return liste[static_cast<std::size_t>(n)];
}

}  // namespace

Theatre::Theatre() : moteur::Noeud("Theatre") { regler_mode(moteur::ModeTraitement::toujours); }

// Looked up at each use rather than kept. The result is null when this node is outside a tree or
// when the service found is not a Reseau, so callers must test it.
Reseau* Theatre::_reseau() const {
  moteur::Arbre* a = arbre();
  return a ? dynamic_cast<Reseau*>(a->service("Reseau")) : nullptr;
}

// A refusal decided on the device: ok is false, code is 0 and reseau stays false. That last flag
// matters, since envoyer_resultat resends only when reseau is true and so does not repeat a
// request refused here.
ReponseServeur Theatre::_refus(std::string message) {
  ReponseServeur r;
  r.message = std::move(message);
  return r;
}

// --- Formes sûres ---

bool Theatre::id_valide(std::string_view id) {
  // The id is pasted into a request path. Allowing only ASCII letters, digits, _ and - keeps out
  // characters such as /, ? and %, so it stays a single path segment.
  if (id.empty() || id.size() > ID_MAX) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string Theatre::texte_brut(std::string_view t, std::size_t max) { return moteur::texte_ecran(t, max); }

// Returns an empty string for an acceptable view, otherwise the first fault. The map must be
// checked first: its size is the bound for the sector indices of the companies and battles, and
// the length the sector list must have.
std::string Theatre::verifier_vue(const Json& v) {
  if (!v.is_object()) return "la vue n'est pas un objet";
  auto carte = v.find("carte");
  if (carte == v.end()) return "« carte » manque";
  if (!carte->is_array()) return "« carte » : liste attendue";
  const std::size_t n = carte->size();
  if (n > SECTEURS_MAX) return "« carte » : trop de secteurs";
  for (std::size_t i = 0; i < n; ++i) {
    const Json& e = (*carte)[i];
    if (std::string m = verifier_entree(e, CHAMPS_CARTE, n); !m.empty())
      return formater("carte[%d] : %s", static_cast<int>(i), m);
    // An entry's id must equal its position, so the third entry carries id 2; secteur_carte relies
    // on this to index the list directly. Reading the id without a lookup is right only because
    // the check above has established that it is present.
    if (moteur::json_vers_entier(e["id"], -1) != static_cast<std::int64_t>(i))
      return formater("carte[%d] : « id » différent de sa place", static_cast<int>(i));
  }
  auto secteurs = v.find("secteurs");
  if (secteurs == v.end()) return "« secteurs » manque";
  // The states run parallel to the map: the same index names the same sector in both lists, hence
  // the equal length.
  if (!secteurs->is_array() || secteurs->size() != n) return "« secteurs » : une entrée par secteur de la carte attendue";
  if (std::string m = verifier_liste(v, "secteurs", true, CHAMPS_SECTEUR, n); !m.empty()) return m;
  if (std::string m = verifier_liste(v, "compagnies", false, CHAMPS_COMPAGNIE, n); !m.empty()) return m;
  if (std::string m = verifier_liste(v, "batailles", false, CHAMPS_BATAILLE, n); !m.empty()) return m;
  if (std::string m = verifier_liste(v, "journal", false, CHAMPS_JOURNAL, n); !m.empty()) return m;
  if (std::string m = verifier_objet(v, "campagne", CHAMPS_CAMPAGNE); !m.empty()) return m;
  if (auto c = v.find("campagne"); c != v.end()) {
    // The previous check has already refused a campagne that is not an object, so its keys can be
    // searched here.
    for (const char* d : {"points", "joueurs"})
      if (auto it = c->find(d); it != c->end())
        if (std::string m = verifier_dico(*it, d, Genre::reel); !m.empty()) return "campagne : " + m;
  }
  if (std::string m = verifier_objet(v, "moi", CHAMPS_MOI); !m.empty()) return m;
  if (auto m = v.find("moi"); m != v.end() && m->contains("allies")) {
    const Champ allie[] = {{"nom", Genre::texte}, {"absent", Genre::booleen}};
    for (const Json& a : (*m)["allies"])
      if (std::string r = verifier_entree(a, allie, 0); !r.empty()) return "moi : allies : " + r;
  }
  if (auto c = v.find("coalitions"); c != v.end()) {
    if (!c->is_object()) return "« coalitions » : objet attendu";
    if (std::string m = verifier_dico(*c, "coalitions", Genre::texte); !m.empty()) return m;
  }
  return "";
}

Json Theatre::corps_resultat(const TicketBataille& ticket, bool victoire, double pertes_amies, double pertes_ennemies,
                             std::int64_t maintenant_ms) {
  // Une part non finie (NaN) se lit 0 : std::clamp la laisserait passer.
  auto part = [](double p) { return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0; };
  // Both times must come from the same monotonic clock, in milliseconds: a start at 10000 and an
  // end at 95500 give 85.5 seconds. An end before the start gives 0.
  const double duree = std::max(0.0, static_cast<double>(maintenant_ms - ticket.debut_ms) / 1000.0);
  return Json{{"ticket", ticket.ticket},
              {"victoire", victoire},
              {"pertes_amies", part(pertes_amies)},
              {"pertes_ennemies", part(pertes_ennemies)},
              {"duree_s", duree}};
}

// --- Prise des réponses ---

bool Theatre::_prendre_vue(const ReponseServeur& r) {
  // A failed reply, or one without a map, is not a view: it is passed over without a warning and
  // the current view stays. Only a reply that carries a map and fails the checks sets vue_refusee.
  if (!r.ok || !r.d.is_object() || !r.d.contains("carte")) return false;
  std::string m = verifier_vue(r.d);
  std::optional<FicheVue> v;
  // The typed reading runs only once the shape is accepted; if it fails in turn, it is m that
  // carries its reason into the refusal message.
  if (m.empty()) v = lire_vue(r.d, m);
  if (!v) {
    vue_refusee = "vue de la campagne refusée : " + m;
    moteur::avertir(moteur::texte_console(vue_refusee));
    return false;
  }
  vue_refusee.clear();
  // The view is replaced only after both checks have passed, and the signal follows the assignment
  // so that listeners read the new data.
  vue = std::move(*v);
  vue_change();
  return true;
}

// Gives each view request its number in order of departure and counts the actions still awaiting a
// reply. Each call must be matched by one _prendre_vue_de with the same action flag, or plain
// refreshes would stay blocked.
std::uint64_t Theatre::_partir(bool action) {
  if (action) ++_actions_en_vol;
  return ++_envois;
}

bool Theatre::_prendre_vue_de(const ReponseServeur& r, std::uint64_t numero, bool action) {
  // Done before any early return, so that a refused or unanswered action also stops holding back
  // refreshes.
  if (action && _actions_en_vol > 0) --_actions_en_vol;
  // A view that left earlier than the one displayed is dropped: if request 6 has been taken, a
  // late reply to request 5 changes nothing.
  if (numero <= _vue_numero) return false;
  // A refresh may have been computed before an action took effect. It is dropped while an action
  // is in flight, and also if it left before the last action's view came back. Example: action 6
  // leaves, then refresh 7; when 6 is answered, _fin_action becomes 7, so 7 is ignored and refresh
  // 8 is the first one accepted.
  if (!action && (_actions_en_vol > 0 || numero <= _fin_action)) return false;
  if (!_prendre_vue(r)) return false;
  // The number advances only once a view is really taken, so a reply without a usable map does not
  // shut out other replies.
  _vue_numero = numero;
  if (action) _fin_action = _envois;
  return true;
}

ReponseServeur Theatre::_prendre_alliance(ReponseServeur r, bool entiere) {
  if (!r.ok) return r;
  std::string raison;
  // Rien n'est pris d'une réponse mal formée : les données d'avant restent.
  std::optional<FicheAlliance> f = lire_alliance(r.d, raison);
  if (!f) return lecture_serveur::refusee(std::move(r), raison);
  // A full read replaces the whole sheet, and so does a partial reply when there is no sheet yet
  // to merge into.
  if (entiere || !fiche_alliance) {
    fiche_alliance = std::move(f);
  } else {
    // Une écriture rend l'alliance et les invitations : chaque morceau porté remplace le sien (un null, aucune).
    if (r.d.contains("alliance")) fiche_alliance->alliance = std::move(f->alliance);
    if (r.d.contains("invitations")) fiche_alliance->invitations = std::move(f->invitations);
  }
  alliance_change();
  return r;
}

ReponseServeur Theatre::_prendre_liste(ReponseServeur r) {
  if (!r.ok) return r;
  // Seules les entrées à l'identifiant sûr sont gardées : elles seules peuvent aller dans un chemin.
  std::string raison;
  int ecartees = 0;
  bool coupee = false;
  auto l = lire_liste_campagnes(r.d, raison, &ecartees, &coupee);
  if (!l) return lecture_serveur::refusee(std::move(r), "liste des campagnes : " + raison);
  if (ecartees > 0) moteur::avertir(formater("campagne : %d entrée(s) de la liste ignorée(s) (identifiant invalide)", ecartees));
  if (coupee) moteur::avertir(formater("campagne : liste coupée à %d entrées", static_cast<int>(bornes_campagne::CAMPAGNES_MAX)));
  liste = std::move(*l);
  // The current choice is kept if the new list still contains it; otherwise choisir picks another,
  // or an empty id when the list is empty.
  const bool connu = std::any_of(liste.begin(), liste.end(), [this](const EntreeCampagne& e) { return e.id == id; });
  if (id.empty() || !connu) id = choisir(liste);
  return r;
}

// --- Choix ---

std::string Theatre::choisir(const std::vector<EntreeCampagne>& liste) {
  // Preference order: the first campaign the player is enrolled in, then the one named essai if
  // listed, then the first of the list.
  if (liste.empty()) return "";
  for (const EntreeCampagne& e : liste)
    if (e.inscrit) return e.id;
  for (const EntreeCampagne& e : liste)
    if (e.id == "essai") return "essai";
  return liste[0].id;
}

// --- Questions ---

bool Theatre::inscrit() const { return vue.moi.inscrit; }

std::optional<CompagnieCampagne> Theatre::ma_compagnie() const {
  for (const CompagnieCampagne& c : vue.compagnies)
    if (c.moi) return c;
  return std::nullopt;
}

std::optional<SecteurCampagne> Theatre::secteur_carte(std::int64_t n) const { return entree(vue.carte, n); }

std::optional<EtatSecteurCampagne> Theatre::etat_secteur(std::int64_t n) const { return entree(vue.secteurs, n); }

std::optional<BatailleCampagne> Theatre::bataille_en(std::int64_t n) const {
  for (const BatailleCampagne& b : vue.batailles)
    if (b.secteur == n) return b;
  return std::nullopt;
}

bool Theatre::dans_alliance() const { return mon_alliance() != nullptr; }

// The pointer looks into fiche_alliance, which the next alliance reply may replace; do not keep it
// across a wait.
const AllianceJoueur* Theatre::mon_alliance() const {
  return fiche_alliance && fiche_alliance->alliance ? &*fiche_alliance->alliance : nullptr;
}

std::string Theatre::duree_texte(double secondes) {
  // NaN would pass through the clamp, and infinity is shown as 0 rather than as the upper bound.
  if (!std::isfinite(secondes)) secondes = 0.0;
  // Bornée avant l'arrondi en entier : une durée démesurée n'y tiendrait pas.
  secondes = std::clamp(secondes, 0.0, 1.0e9);
  // Rounds to the nearest minute before choosing the format, so 3590 seconds reads « 1 h » and not
  // « 60 min ». Likewise 89 seconds gives « 1 min », 90 gives « 2 min » and 3900 gives « 1 h 05 ».
  const auto minutes = static_cast<std::int64_t>(std::floor(secondes / 60.0 + 0.5));
  if (minutes < 60) return formater("%d min", minutes);
  if (minutes % 60 == 0) return formater("%d h", minutes / 60);
  return formater("%d h %02d", minutes / 60, minutes % 60);
}

// --- Relecture ---

void Theatre::traiter(double delta) {
  const Reseau* r = _reseau();
  // Offline or with the link down, the countdowns freeze and resume from where they stood.
  if (!r || !r->en_ligne() || r->liaison() != "ok") return;
  if (suivi && !id.empty()) {
    _t -= delta;
    if (_t <= 0.0) {
      // Rearmed before the request starts, and the request is not waited for: a slow reply does
      // not delay the next one, and the numbering sorts out replies that cross.
      _t = DELAI_CARTE;
      lancer(rafraichir());
    }
  }
  if (suivi_alliance) {
    _t_al -= delta;
    if (_t_al <= 0.0) {
      _t_al = DELAI_ALLIANCE;
      lancer(charger_alliance());
    }
  }
}

// --- Requêtes ---

moteur::Tache<ReponseServeur> Theatre::_requete(std::string methode, std::string chemin, Json corps) {
  Reseau* r = _reseau();
  if (!r) co_return _refus("service réseau absent");
  co_return co_await r->requete(std::move(methode), std::move(chemin), std::move(corps));
}

moteur::Tache<ReponseServeur> Theatre::_requete_campagne(std::string methode, std::string suite, Json corps) {
  if (id.empty()) co_return _refus("aucune campagne");
  // Checked at each request, because id can change between two of them, for instance when
  // envoyer_resultat takes it from a ticket. The path is built before the wait, as in
  // /v1/campagne/essai/ordre; an empty suffix asks for the view itself.
  if (!id_valide(id)) co_return _refus("identifiant de campagne invalide");
  co_return co_await _requete(std::move(methode), "/v1/campagne/" + id + suite, std::move(corps));
}

moteur::Tache<ReponseServeur> Theatre::_requete_vue(std::string methode, std::string suite, Json corps, bool action) {
  // The number must be taken before the wait, since it stands for the order of departure. The
  // reply is then handed to _prendre_vue_de even on failure, to balance the count; the caller
  // receives it whether or not its view was kept.
  const std::uint64_t n = _partir(action);
  ReponseServeur r = co_await _requete_campagne(std::move(methode), std::move(suite), std::move(corps));
  _prendre_vue_de(r, n, action);
  co_return r;
}

moteur::Tache<bool> Theatre::verifier() {
  Reseau* r = _reseau();
  if (!r || !r->en_ligne()) {
    disponible = false;
    co_return false;
  }
  // The service may have gone by the time the reply arrives, so the link is tested before the
  // state is read through it.
  moteur::Lien<Reseau> lr = r;
  const ReponseServeur e = co_await r->etat_serveur();
  const bool ok = e.ok && lr && lr->etat_lu().offre("campagne");
  disponible = ok;
  co_return ok;
}

moteur::Tache<ReponseServeur> Theatre::charger_liste() {
  ReponseServeur r = co_await _requete("GET", "/v1/campagne", nullptr);
  co_return _prendre_liste(std::move(r));
}

moteur::Tache<ReponseServeur> Theatre::rafraichir() {
  // Sent as a plain read, so its view may be discarded in favour of an action's; a good reply does
  // not prove that vue changed.
  co_return co_await _requete_vue("GET", "", nullptr, false);
}

moteur::Tache<ReponseServeur> Theatre::rejoindre(std::string coalition) {
  Json corps{{"coalition", coalition}};
  // Sent as an action, like the orders, posture and delegation below: refreshes cannot replace the
  // view until this reply has arrived.
  ReponseServeur r = co_await _requete_vue("POST", "/rejoindre", std::move(corps), true);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::ordre(int destination, std::string compagnie) {
  Json corps{{"destination", destination}, {"compagnie", compagnie}};
  ReponseServeur r = co_await _requete_vue("POST", "/ordre", std::move(corps), true);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::regler(std::string posture, int seuil) {
  Json corps{{"posture", posture}, {"seuil", seuil}};
  ReponseServeur r = co_await _requete_vue("POST", "/posture", std::move(corps), true);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::absent(std::string posture, int seuil) {
  // Stops the periodic map refresh before the request leaves. It stays off whatever the answer, so
  // following the map again requires setting suivi again.
  suivi = false;
  Json corps{{"posture", posture}, {"seuil", seuil}};
  // Copied before the wait, because id may name another campaign when the reply comes; absence_ici
  // must name the one the request was sent for.
  const std::string campagne = id;
  ReponseServeur r = co_await _requete_campagne("POST", "/absent", std::move(corps));
  if (r.ok) absence_ici = campagne;
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::deleguer(std::string identifiant) {
  Json corps{{"identifiant", identifiant}};
  ReponseServeur r = co_await _requete_vue("POST", "/deleguer", std::move(corps), true);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::absence() {
  ReponseServeur r = co_await _requete_campagne("GET", "/absence", nullptr);
  if (!r.ok) co_return r;
  std::string raison;
  // Un bilan mal formé n'est pas montré : refusé avec sa raison.
  auto a = lire_absence(r.d, raison);
  if (!a) co_return lecture_serveur::refusee(std::move(r), raison);
  fiche_absence = std::move(*a);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::absence_vue() {
  ReponseServeur r = co_await _requete_campagne("POST", "/absence/vu", Json::object());
  // The local mark is cleared only once the server has accepted; after a failure it remains and
  // the call can be made again.
  if (r.ok) absence_ici.clear();
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::jouer_bataille() {
  const std::string campagne_id = id;
  ReponseServeur r = co_await _requete_campagne("POST", "/bataille/jouer", Json::object());
  if (!r.ok) co_return r;
  std::string raison;
  // Un ticket mal formé n'est pas pris : la bataille ne s'ouvre pas, la raison est dite.
  auto t = lire_ticket(r.d, raison);
  if (!t) co_return lecture_serveur::refusee(std::move(r), raison);
  t->campagne = campagne_id;
  // The start time is taken when the ticket arrives, so the wait for the server does not count in
  // the reported duration. corps_resultat later compares it with the same clock.
  t->debut_ms = moteur::Horloges::monotone_ms();
  bataille = std::move(*t);
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::envoyer_resultat(bool victoire, double pertes_amies, double pertes_ennemies,
                                                        std::optional<TicketBataille> ticket) {
  // A ticket passed by the caller takes precedence over the stored one.
  const std::optional<TicketBataille> lu = ticket ? ticket : bataille;
  if (!lu) co_return _refus("aucune bataille de campagne");
  const TicketBataille tk = *lu;
  // Built once, before the first sending, so a resend carries the same ticket and the same
  // duration, without the time spent waiting.
  const Json corps = corps_resultat(tk, victoire, pertes_amies, pertes_ennemies, moteur::Horloges::monotone_ms());
  // La campagne du ticket, celle où la bataille a été prise, même si le joueur en suit une autre depuis.
  if (!tk.campagne.empty()) id = tk.campagne;
  ReponseServeur r = co_await _requete_vue("POST", "/bataille/resultat", corps, true);
  // One resend at most, and only when no reply came; a refusal by the server is an answer and is
  // not repeated. The second sending gets a new number of its own.
  if (r.reseau) {
    co_await moteur::attendre_reel(ATTENTE_RENVOI, moteur::EnPause::tourne);
    r = co_await _requete_vue("POST", "/bataille/resultat", corps, true);
  }
  // Refusé ou resté sans réponse, le ticket est usé : le serveur résout la bataille à son expiration. Un
  // ticket pris depuis pour une autre bataille reste.
  if (!ticket || (bataille && bataille->ticket == tk.ticket)) bataille.reset();
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::charger_alliance() {
  ReponseServeur r = co_await _requete("GET", "/v1/alliance", nullptr);
  // A full read: the sheet is replaced whole, unlike after the writes that go through
  // _ecrire_alliance.
  co_return _prendre_alliance(std::move(r), true);
}

moteur::Tache<ReponseServeur> Theatre::_ecrire_alliance(std::string chemin, Json corps) {
  ReponseServeur r = co_await _requete("POST", std::move(chemin), std::move(corps));
  co_return _prendre_alliance(std::move(r));
}

moteur::Tache<ReponseServeur> Theatre::creer_alliance(std::string nom, std::string sigle) {
  // Not a coroutine itself: the strings are moved into the body and the task of _ecrire_alliance
  // is returned, so nothing here needs to outlive the call.
  return _ecrire_alliance("/v1/alliance/creer", Json{{"nom", std::move(nom)}, {"sigle", std::move(sigle)}});
}

moteur::Tache<ReponseServeur> Theatre::inviter(std::string identifiant) {
  return _ecrire_alliance("/v1/alliance/inviter", Json{{"identifiant", std::move(identifiant)}});
}

moteur::Tache<ReponseServeur> Theatre::accepter(std::string id_alliance) {
  Json corps{{"alliance", id_alliance}};
  ReponseServeur r = co_await _requete("POST", "/v1/alliance/accepter", std::move(corps));
  // The whole sheet is read again instead of merging this reply. The caller receives the answer to
  // the acceptance, so a failed reread does not show in the result.
  if (r.ok) co_await charger_alliance();
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::refuser(std::string id_alliance) {
  return _ecrire_alliance("/v1/alliance/refuser", Json{{"alliance", std::move(id_alliance)}});
}

moteur::Tache<ReponseServeur> Theatre::quitter_alliance() {
  ReponseServeur r = co_await _requete("POST", "/v1/alliance/quitter", Json::object());
  if (r.ok) co_await charger_alliance();
  co_return r;
}

moteur::Tache<ReponseServeur> Theatre::exclure(std::string compte) {
  return _ecrire_alliance("/v1/alliance/exclure", Json{{"compte", std::move(compte)}});
}

moteur::Tache<ReponseServeur> Theatre::nommer_chef(std::string compte) {
  return _ecrire_alliance("/v1/alliance/chef", Json{{"compte", std::move(compte)}});
}

moteur::Tache<ReponseServeur> Theatre::message(std::string texte) {
  return _ecrire_alliance("/v1/alliance/message", Json{{"texte", std::move(texte)}});
}

moteur::Tache<> Theatre::autre_campagne() {
  if (liste.size() < 2) co_return;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < liste.size(); ++i)
    if (liste[i].id == id) pos = i;
  // Moves to the next campaign and wraps round: with three in the list, position 2 leads to (2 +
  // 1) % 3 = 0. An id not found counts as position 0, so the second entry is chosen.
  id = liste[(pos + 1) % liste.size()].id;
  // Emptied at once so that the previous campaign's sectors are not read under the new id.
  // vue_change is not raised here; it comes when a new view is taken.
  vue = FicheVue{};
  co_await rafraichir();
}

}  // namespace jeu
