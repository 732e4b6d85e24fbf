// La campagne en ligne : sa liste, sa vue (carte, secteurs, compagnies visibles, batailles, journal),
// l'inscription, les ordres de marche, les postures, l'absence et son résumé, les batailles jouées dans le
// jeu (tickets et résultats), et les commandes d'essai de la campagne « essai ».
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "serveur_essai/campagne_monde.h"

namespace serveur {
namespace {
using namespace campagne;

constexpr std::size_t NOM_MAX = 40;
// Added to `carrieres.xp` by `resultat` once per accepted ticket, for a defeat as well as a
// victory. A result refused with 422 earns nothing, and a resent result is answered from the
// ticket row before reaching the update.
constexpr std::int64_t XP_RESULTAT = 30;
const char* MSG_SANS_COMPAGNIE = "pas de compagnie dans cette campagne";

std::int64_t secondes(double s) { return static_cast<std::int64_t>(std::max(0.0, std::ceil(s - 1e-9))); }

// A missing account row and a null `identifiant` both fall back to the guest name, so callers
// always get some text to display.
std::string nom_joueur(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT identifiant FROM comptes WHERE id = ?");
  q.bind(1, compte);
  if (q.executeStep() && !q.getColumn(0).isNull()) return q.getColumn(0).getString();
  return "Invité-" + id_compte(compte);
}

bool posture_connue(const std::string& p) { return p == "tenir" || p == "repli" || p == "harceler"; }
// The last return serves `repli` but also catches any other text. Absences declared through
// `absent_` hold one of the three known postures, because `lire_reglage` has checked them first.
const char* nom_posture_absence(const std::string& p) {
  if (p == "tenir") return "Tenir";
  if (p == "harceler") return "Harceler";
  return "Défendre en se repliant";
}

// A missing field and one of the wrong type both read as an empty string, and callers give that a
// meaning: `ordre` takes it as the player's own company, `deleguer` as taking the company back,
// `rejoindre` as an invalid coalition.
std::string texte_champ(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// --- La vue ---

// Les autres membres de l'alliance du compte.
std::set<std::int64_t> allies_de(SQLite::Database& db, std::int64_t compte) {
  std::set<std::int64_t> v;
  // Account 0 skips the lookup, and an alliance number of 0 means none; in both cases the set
  // stays empty.
  if (const std::int64_t a = compte ? alliance_de(db, compte) : 0)
    for (std::int64_t m : membres_de(db, a))
      if (m != compte) v.insert(m);
  return v;
}

// Builds one company's entry, with as much detail as the viewer is entitled to. Owner, delegate
// and alliance members get strength, posture, entrenchment and timings; the rest of the coalition
// gets the exact strength only; everybody else gets an approximation. A field added to the first
// block goes out to all.
Json fiche_compagnie(const Etat& e, const Compagnie& k, std::int64_t compte, const std::string& coalition,
                     const std::set<std::int64_t>& allies, double t) {
  // The test on `compte` matters because 0 is also what a company without an owner carries in
  // `compte`, and one without a delegate in `delegue`. Without it, a viewer numbered 0 would be
  // shown as owning or commanding them.
  const bool moi = compte && k.compte == compte;
  const bool confiee = compte && k.delegue == compte;
  const bool alliee = k.compte && allies.count(k.compte) > 0;
  // A halted company keeps its `chemin`, which is still sent, but its progress is then 0 and its
  // `arrivee_s` null. Progress looks at `depart` and `duree_pas` alone, whatever the length of the
  // path: left at 1000 with a step of 600, at 1150 it gives 0.25 and 450 seconds to go.
  const bool marche = !k.chemin.empty() && !dispersee(k, t) && !en_pause(e, k, t);
  Json j = {{"id", "cie" + std::to_string(k.id)},
            {"nom", k.nom},
            {"secteur", k.secteur},
            {"coalition", k.coalition},
            {"joueur", k.joueur},
            {"kostrava", k.kostrava()},
            {"moi", moi},
            {"alliance", alliee},
            {"delegue_a_moi", confiee},
            {"dispersee", dispersee(k, t)},
            {"chemin", k.chemin},
            {"progres", marche && k.duree_pas > 0.0 ? std::clamp((t - k.depart) / k.duree_pas, 0.0, 1.0) : 0.0},
            {"en_bataille", en_bataille(e, k, t)}};
  if (moi || confiee || alliee) {
    const int niveau = retranchement(e, k, t);
    j["force"] = k.force;
    j["force_max"] = k.force_max;
    j["posture"] = k.posture;
    j["seuil"] = k.seuil;
    j["ravit"] = k.ravit;
    j["retranchement"] = niveau;
    j["retranchement_nom"] = nom_retranchement(niveau);
    j["desorganisee"] = desorganisee(k, t);
    j["delegue"] = Json();
    // The delegate's name is read from the delegate's own company in the campaign, so the field
    // stays null if there is none. The pointer is used unchecked: the per-account index must list
    // only companies that `trouver` can find.
    if (k.delegue)
      for (std::int64_t id : e.compagnies.du_compte(k.delegue)) j["delegue"] = e.compagnies.trouver(id)->joueur;
    j["arrivee_s"] = marche ? Json(secondes(k.depart + k.duree_pas - t)) : Json();
    if (dispersee(k, t)) j["retour_dans_s"] = secondes(k.dispersee_jusqu_a - t);
    j["absent"] = absent(e, k.compte);
  } else if (!coalition.empty() && k.coalition == coalition) {
    j["force"] = k.force;
  } else {
    // The strength is divided by ten, passed through `arrondi` and multiplied back, so a company
    // of 47 is not given away to the unit.
    j["force_approx"] = arrondi(k.force / 10.0) * 10;
  }
  return j;
}

// Ce que la vue lit de la base : les alliés du compte et ses lignes du journal (bornées), lus dans la
// transaction de la requête ; le reste de la vue se construit du monde seul, hors du verrou de l'écrivain.
struct LuPourVue {
  std::set<std::int64_t> allies;
  Json journal = Json::array();
};

LuPourVue lire_pour_vue(SQLite::Database& db, const Etat& e, std::int64_t compte) {
  LuPourVue l;
  l.allies = allies_de(db, compte);
  // Lines with a null `compte` are for everyone, the others only for the account they name. Only
  // the current cycle is read, newest first, so a restarted campaign begins with a fresh journal.
  SQLite::Statement q(db,
                      "SELECT heure, texte FROM journal WHERE campagne = ? AND cycle = ? AND (compte IS NULL OR compte = ?) "
                      "ORDER BY id DESC LIMIT 30");
  q.bind(1, ID);
  q.bind(2, e.cycle);
  q.bind(3, compte);
  while (q.executeStep()) l.journal.push_back({{"h", q.getColumn(0).getInt()}, {"texte", q.getColumn(1).getString()}});
  return l;
}

// Works from its arguments alone and never touches the database, which is what lets `avec_vue` run
// it later. The order inside matters: visibility has to be complete before companies are filtered
// by it. An account without a company still gets a view, with an empty coalition and only what its
// allies' companies can see.
Json vue(const LuPourVue& lu, const Etat& e, std::int64_t compte, double t) {
  const Compagnie* moi = nullptr;
  for (const Compagnie& c : e.compagnies)
    if (compte && c.compte == compte) moi = &c;
  const std::string coal = moi ? moi->coalition : "";
  const std::set<std::int64_t>& allies = lu.allies;
  // Vu : les secteurs de la coalition, ceux de sa compagnie et des compagnies alliées, et leurs voisins.
  std::array<bool, SECTEURS> vu{}, base{};
  // `base` holds the sectors that give sight and `vu` the result, in two separate arrays. With a
  // single one, a neighbour just marked would in turn light up its own neighbours as the loop
  // reached it, and sight would spread across the map.
  for (int s = 0; s < SECTEURS; ++s) base[static_cast<std::size_t>(s)] = !coal.empty() && e.secteurs[static_cast<std::size_t>(s)].proprio == coal;
  if (moi && !dispersee(*moi, t)) base[static_cast<std::size_t>(moi->secteur)] = true;
  Json allies_inscrits = Json::array();
  for (const Compagnie& k : e.compagnies)
    if (k.compte && allies.count(k.compte)) {
      // The coalition is not compared here: an ally enrolled in the other camp lends its sight
      // too. A dispersed company gives none, but its player is still listed among the enrolled
      // allies.
      if (!dispersee(k, t)) base[static_cast<std::size_t>(k.secteur)] = true;
      allies_inscrits.push_back({{"nom", k.joueur}, {"absent", absent(e, k.compte)}});
    }
  for (int s = 0; s < SECTEURS; ++s)
    if (base[static_cast<std::size_t>(s)]) {
      vu[static_cast<std::size_t>(s)] = true;
      for (int v : voisins(s)) vu[static_cast<std::size_t>(v)] = true;
    }

  Json carte = Json::array(), secteurs = Json::array();
  for (int s = 0; s < SECTEURS; ++s) {
    const FicheSecteur& f = CARTE[static_cast<std::size_t>(s)];
    carte.push_back({{"id", s}, {"col", colonne(s)}, {"lig", ligne(s)}, {"nom", f.nom}, {"terrain", f.terrain},
                     {"valeur", f.valeur}, {"majeur", f.majeur}, {"voisins", voisins(s)}});
    const Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
    Json j = {{"proprio", sec.proprio}, {"vu", vu[static_cast<std::size_t>(s)]}, {"bataille", bataille_en(e, s) != nullptr}};
    // A negative `prise_debut` means that no capture is under way, and the two fields are then
    // left out. Begun at 100 for a duration of 400, a capture stands at 0.25 at time 200; a zero
    // duration gives 0 instead of a division by zero.
    if (sec.prise_debut >= 0.0) {
      j["prise"] = sec.prise_duree > 0.0 ? std::clamp((t - sec.prise_debut) / sec.prise_duree, 0.0, 1.0) : 0.0;
      j["prise_par"] = sec.prise_par;
    }
    secteurs.push_back(std::move(j));
  }
  Json compagnies = Json::array();
  // Both keys are set in advance so that `count` lets through only N and S; player companies of
  // any other coalition are not counted.
  std::map<std::string, int> joueurs{{"N", 0}, {"S", 0}};
  for (const Compagnie& k : e.compagnies) {
    // Counted before the visibility filter below, so the totals include players whose companies
    // the viewer cannot see.
    if (k.compte && joueurs.count(k.coalition)) ++joueurs[k.coalition];
    const bool amie = !coal.empty() && k.coalition == coal;
    // Hors de vue, les compagnies des autres camps ne sont pas dites.
    if (!amie && (dispersee(k, t) || !vu[static_cast<std::size_t>(k.secteur)])) continue;
    compagnies.push_back(fiche_compagnie(e, k, compte, coal, allies, t));
  }
  Json batailles = Json::array();
  // Battles are not filtered by `vu`: every one on the map is listed, and `jouable` tells whether
  // this account may play it. Elapsed time is rounded down here, whereas `secondes` rounds
  // remaining time up.
  for (const Bataille& b : e.batailles)
    batailles.push_back({{"secteur", b.secteur},
                         {"jouable", jouable(e, b, compte, t)},
                         {"jouee", b.etat == "jouee"},
                         {"depuis_s", static_cast<std::int64_t>(std::floor(std::max(0.0, t - b.ouverte_le)))}});
  const int h = heure_de(e, t);
  const auto points = [&](const char* c) {
    const auto it = e.points.find(c);
    return it != e.points.end() ? it->second : 0;
  };
  Json camp = {{"id", ID},
               {"nom", NOM},
               {"cycle", e.cycle},
               {"heure", h},
               {"phase", phase_de(h)},
               {"phase_nom", nom_phase(phase_de(h))},
               {"reste_s", secondes(e.debut + HEURES * HEURE - t)},
               {"points", {{"N", points("N")}, {"S", points("S")}}},
               {"joueurs", {{"N", joueurs["N"]}, {"S", joueurs["S"]}}},
               {"deploiement_ouvert", h < HEURE_FERMETURE}};
  const Absence* abs = e.absences.trouver(compte);
  // True as long as the summary has not been acknowledged, which includes an absence still in
  // progress.
  const bool retour = abs && !abs->vu;
  Json m = {{"inscrit", moi != nullptr},
            {"coalition", coal},
            {"coalition_nom", coal.empty() ? std::string() : "Coalition du " + nom_coalition(coal)},
            {"points", moi ? moi->points : 0},
            {"allies", std::move(allies_inscrits)},
            {"retour", retour},
            {"absent", absent(e, compte)}};
  return {{"carte", std::move(carte)},
          {"secteurs", std::move(secteurs)},
          {"compagnies", std::move(compagnies)},
          {"batailles", std::move(batailles)},
          {"campagne", std::move(camp)},
          {"moi", std::move(m)},
          {"coalitions", {{"N", "Nord"}, {"S", "Sud"}, {"K", "Kostrava"}}},
          {"journal", lu.journal}};
}

// --- Le monde d'une requête : chargé, avancé jusqu'à l'heure du serveur, écrit s'il a changé ---

// Le monde gardé en mémoire quand la base tient encore sa version (une ligne lue), sinon relu en entier.
Etat charger_monde(SQLite::Database& db, Serveur& serveur, double maintenant) {
  SQLite::Statement q(db, "SELECT version FROM campagnes WHERE id = ?");
  q.bind(1, ID);
  if (q.executeStep()) {
    const std::int64_t version = q.getColumn(0).getInt64();
    const Serveur::MondeGarde g = serveur.monde_garde();
    if (g.etat && g.version == version) {
      // The kept world is shared and constant, so the request works on its own copy, which
      // `avancer` and the handlers may change freely. If the request ends in a refusal the copy is
      // dropped and the kept world is as it was.
      Etat e = *g.etat;
      // The raid switch lives in `meta`, outside what the version number is compared for, so it is
      // read again even when the kept world is reused. A missing row means active; only the text
      // "0" turns raids off.
      const auto r = Magasin::meta(db, "raids_actifs");
      e.raids_actifs = !r || *r != "0";
      return e;
    }
  }
  Etat e = charger(db, maintenant, serveur.reglages().graine);
  if (e.ecrit.connu) serveur.garder_monde_lu(e.version, std::make_shared<const Etat>(e));
  return e;
}

// N'écrit que ce qui a changé ; le monde écrit devient celui que la mémoire garde, et il est rendu (rien
// quand il n'y avait rien à écrire).
std::shared_ptr<const Etat> sauver_monde(SQLite::Database& db, Serveur& serveur, Etat& e, double maintenant) {
  // When nothing was written the kept world is left alone and null is returned, a case `avec_vue`
  // has to handle. Otherwise `e.version` is read after the save, so that the number kept is the
  // one `charger_monde` will compare with the database.
  if (!sauver(db, e, maintenant)) return nullptr;
  auto monde = std::make_shared<const Etat>(comme_relu(e));
  serveur.garder_monde(e.version, monde);
  return monde;
}

template <class F>
Reponse dans_le_monde(Contexte& c, F&& f) {
  // There is a single campaign, and any other `{id}` in the path is refused before the world is
  // loaded.
  if (c.parametre != ID) return refus(404, "campagne inconnue");
  Etat e = charger_monde(c.db, c.serveur, c.maintenant);
  avancer(e, c.maintenant);
  // The handler receives a world already advanced to the request's time, so it may find battles
  // resolved or companies moved since the player last looked.
  Reponse r = f(e);
  // A refusal saves nothing of `e`, neither the advance nor what the handler changed before
  // refusing; the next request advances again from the stored world. `garder` is the exception,
  // used by `resultat` so that a 422 still leaves the battle marked. Handlers ending in `avec_vue`
  // have already saved; this call is for those that answer without a view, such as `absence_vue`.
  if ((r.statut >= 200 && r.statut <= 299) || r.garder) sauver_monde(c.db, c.serveur, e, c.maintenant);
  return r;
}

// La vue du monde tel qu'il est écrit (le journal comprend les lignes de cette requête). Construite une fois
// le verrou de l'écrivain rendu, sauf quand la réponse doit être gardée dans la transaction (`differer` faux).
Reponse avec_vue(Contexte& c, Etat& e, bool differer = true) {
  // Saving comes first: the journal query that follows reads the database and would otherwise miss
  // the lines noted by this request. When there was nothing to save, the world is put through
  // `comme_relu` all the same, so the view is built from the same form either way.
  std::shared_ptr<const Etat> monde = sauver_monde(c.db, c.serveur, e, c.maintenant);
  if (!monde) monde = std::make_shared<const Etat>(comme_relu(e));
  auto lu = std::make_shared<const LuPourVue>(lire_pour_vue(c.db, *monde, c.compte));
  if (!differer) return reponse_ok(vue(*lu, *monde, c.compte, c.maintenant));
  Reponse r = reponse_ok();
  // Runs after the handler has returned, when the `Etat` local to `dans_le_monde` no longer
  // exists. It therefore captures shared pointers and plain values, never `c` or `e`. The fields
  // of the view are merged into the body, leaving the others already there in place.
  r.completer = [monde, lu, compte = c.compte, t = c.maintenant](Json& corps) {
    Json v = vue(*lu, *monde, compte, t);
    for (auto& [k, x] : v.items()) corps[k] = std::move(x);
  };
  return r;
}

// Toute écriture de campagne du joueur, hors l'absence elle-même, le dit de retour.
void de_retour(Etat& e, std::int64_t compte, double t) {
  // Only the end time is set. `vu` stays false, so the player is still offered the summary, now
  // with a fixed duration. An absence already ended keeps its first end time.
  const Absence* a = e.absences.trouver(compte);
  if (a && a->en_cours()) e.absences.modifier(compte).finie_le = t;
}

// Une marche s'arrête avant son premier secteur qui n'est pas à la coalition ; vrai si elle a été coupée.
bool couper_avance(Etat& e, Compagnie& k, double t) {
  // For a path of 4, 9, 14 where 9 belongs to another camp, the path is cut to 4 alone. If the
  // very first sector is foreign the path becomes empty, which is why `ordre` tests it again
  // before calling `partir`.
  for (std::size_t i = 0; i < k.chemin.size(); ++i)
    if (e.secteurs[static_cast<std::size_t>(k.chemin[i])].proprio != k.coalition) {
      k.chemin.resize(i);
      noter(e, t, formater("%s reste sur place : pas d'avance sans vous", k.nom), k.compte);
      return true;
    }
  return false;
}

Reponse liste(Contexte& c) {
  // This route has no `{id}`, so it cannot go through `dans_le_monde`, which would answer 404; it
  // loads, advances and saves by itself. Even this read can therefore write to the database.
  Etat e = charger_monde(c.db, c.serveur, c.maintenant);
  avancer(e, c.maintenant);
  sauver_monde(c.db, c.serveur, e, c.maintenant);
  const int h = heure_de(e, c.maintenant);
  const Absence* abs = e.absences.trouver(c.compte);
  Json j = {{"id", ID},
            {"nom", NOM},
            {"cycle", e.cycle},
            {"heure", h},
            {"phase_nom", nom_phase(phase_de(h))},
            {"inscrit", trouver_de(e, c.compte) != nullptr},
            {"retour", abs && !abs->vu}};
  return reponse_ok({{"campagnes", Json::array({std::move(j)})}});
}

Reponse lire(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) { return avec_vue(c, e); });
}

Reponse rejoindre(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    std::string coal = texte_champ(c.corps, "coalition");
    if (coal != "N" && coal != "S") return refus(400, "coalition : N ou S");
    if (trouver_de(e, c.compte)) return refus(409, "déjà inscrit dans cette campagne");
    // The hour is spelled out in the message: change it along with `HEURE_FERMETURE`.
    if (heure_de(e, c.maintenant) >= HEURE_FERMETURE) return refus(409, "plus de nouvelle compagnie après H66");
    // Un allié déjà inscrit décide de la coalition : celle du plus ancien inscrit.
    const std::set<std::int64_t> allies = allies_de(c.db, c.compte);
    // The coalition asked for must be valid, but it gives way to that of the ally enrolled first.
    // With allies enrolled at 100 in S and at 250 in N, a player asking for N joins S. Equal times
    // are settled by the smaller company id, so the result does not depend on the order of the
    // loops.
    const Compagnie* premier = nullptr;
    for (std::int64_t allie : allies)
      for (std::int64_t id : e.compagnies.du_compte(allie)) {
        const Compagnie* k = e.compagnies.trouver(id);
        if (allie && (!premier || k->inscrite_le < premier->inscrite_le ||
                      (k->inscrite_le == premier->inscrite_le && k->id < premier->id)))
          premier = k;
      }
    if (premier) coal = premier->coalition;
    Compagnie k;
    // The counter belongs to the world and is saved with it, so ids are not handed out twice
    // within it.
    k.id = e.prochain_id++;
    k.compte = c.compte;
    k.coalition = coal;
    k.joueur = nettoyer_texte(nom_joueur(c.db, c.compte), NOM_MAX);
    k.nom = nettoyer_texte("Cie " + k.joueur, NOM_MAX);
    k.secteur = rassemblement(coal);
    k.immobile_depuis = k.inscrite_le = c.maintenant;
    e.compagnies.ajouter(k);
    noter(e, c.maintenant, formater("%s rejoint la coalition du %s", k.joueur, nom_coalition(coal)));
    return avec_vue(c, e);
  });
}

Reponse ordre(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    auto d = c.corps.find("destination");
    const auto dest = d != c.corps.end() ? entier_json(*d) : std::nullopt;
    // The range is checked before anything else because `cible` then indexes `secteurs` and
    // `CARTE` directly.
    if (!dest || *dest < 0 || *dest >= SECTEURS) return refus(400, "secteur inconnu");
    const int cible = static_cast<int>(*dest);
    const std::string qui = texte_champ(c.corps, "compagnie");
    Compagnie* k = nullptr;
    bool confiee = false;
    if (qui.empty()) {
      k = compagnie_de(e, c.compte);
      if (!k) return refus(409, MSG_SANS_COMPAGNIE);
      // Only an order to one's own company ends an absence. An order from a delegate leaves the
      // owner absent, and the check before departure relies on that.
      de_retour(e, c.compte, c.maintenant);
    } else {
      std::int64_t id = 0;
      // At most 18 characters with a prefix of 3 leaves 15 digits, which always fit in 64 bits, so
      // `stoll` cannot throw. "cie42" gives 42; "cie" or "cie4x" leaves the id at 0.
      if (qui.size() > 3 && qui.size() < 19 && qui.compare(0, 3, "cie") == 0 &&
          std::all_of(qui.begin() + 3, qui.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        id = std::stoll(qui.substr(3));
      k = compagnie_id(e, id);
      // Unknown, retired, ownerless and not entrusted all get the same answer, so the reply does
      // not reveal which companies exist.
      if (!k || k->retiree || k->compte == 0 || k->delegue != c.compte) return refus(403, "cette compagnie ne vous est pas confiée");
      if (cible != k->secteur && !voisin(k->secteur, cible)) return refus(403, "un secteur autour au plus pour une compagnie confiée");
      confiee = true;
    }
    if (dispersee(*k, c.maintenant)) return refus(409, "compagnie dispersée : elle se reforme à l'arrière");
    if (en_bataille(e, *k, c.maintenant)) {
      // Décrochage : vers un secteur ami voisin, tout de suite, au prix de 5 % et de la désorganisation.
      if (!voisin(k->secteur, cible) || e.secteurs[static_cast<std::size_t>(cible)].proprio != k->coalition)
        return refus(409, "engagée : décrochage vers un secteur ami voisin seulement");
      // The company changes sector at once instead of being given a route. The old path must be
      // cleared, or it would go on with a march laid out from the sector it has just left. The
      // stationary time and the frozen entrenchment start afresh for the new place.
      k->secteur = cible;
      k->chemin.clear();
      k->immobile_depuis = c.maintenant;
      k->retranchement_fige = -1;
      k->desorganisee_jusqu_a = c.maintenant + DESORGANISATION;
      perdre(e, *k, 0.05, c.maintenant);
      noter(e, c.maintenant, formater("%s décroche vers %s", k->nom, CARTE[static_cast<std::size_t>(cible)].nom), k->compte);
      return avec_vue(c, e);
    }
    Secteur& ici = e.secteurs[static_cast<std::size_t>(k->secteur)];
    if (cible == k->secteur) {
      // Returns before the capture is cancelled below: halting on the spot does not interrupt a
      // capture in progress there.
      k->chemin.clear();  // l'ordre vers son propre secteur arrête la marche
      return avec_vue(c, e);
    }
    // Leaving gives up the capture, but only if this company was the one carrying it out;
    // another's goes on. The -1 is the value that `vue` reads as no capture.
    if (ici.capteur == k->id) {
      ici.prise_debut = -1.0;
      ici.prise_par.clear();
      ici.capteur = 0;
    }
    k->chemin = route(k->secteur, cible);
    // L'absent garde sa promesse même sous les ordres d'un délégué : pas d'avance sans lui.
    if (confiee && absent(e, k->compte)) couper_avance(e, *k, c.maintenant);
    // The path may have been emptied by `couper_avance`. The company then stays where it is and
    // the order still succeeds, with the journal giving the reason.
    if (!k->chemin.empty()) partir(*k, c.maintenant);
    return avec_vue(c, e);
  });
}

// Posture et seuil d'un réglage ou d'une absence ; un refus quand ils ne vont pas.
std::optional<Reponse> lire_reglage(const Json& corps, std::string& posture, int& seuil, bool les_deux) {
  // Returns nothing when the setting is acceptable. An empty posture and a threshold of 0 stand
  // for "not given", and a 0 sent explicitly counts the same. So `{"posture":"repli"}` alone suits
  // `posture`, which then leaves the threshold unchanged, but is refused for an absence, where
  // `les_deux` requires both.
  auto p = corps.find("posture");
  if (p != corps.end() && !p->is_string()) return refus(400, "posture inconnue");
  posture = p != corps.end() ? p->get<std::string>() : std::string();
  auto s = corps.find("seuil");
  const auto n = s != corps.end() ? entier_json(*s) : std::optional<std::int64_t>(0);
  if (!posture.empty() && !posture_connue(posture)) return refus(400, "posture inconnue");
  if (!n || (*n != 0 && *n != 25 && *n != 40 && *n != 60)) return refus(400, "seuil : 25, 40 ou 60 %");
  seuil = static_cast<int>(*n);
  if (les_deux && posture.empty()) return refus(400, "posture inconnue");
  if (les_deux && seuil == 0) return refus(400, "seuil : 25, 40 ou 60 %");
  if (posture.empty() && seuil == 0) return refus(400, "rien à régler");
  return std::nullopt;
}

Reponse posture(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    std::string p;
    int seuil = 0;
    if (auto r = lire_reglage(c.corps, p, seuil, false)) return *r;
    Compagnie* k = compagnie_de(e, c.compte);
    if (!k) return refus(409, MSG_SANS_COMPAGNIE);
    de_retour(e, c.compte, c.maintenant);
    if (!p.empty()) k->posture = p;
    if (seuil) k->seuil = seuil;
    return avec_vue(c, e);
  });
}

Reponse absent_(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    std::string p;
    int seuil = 0;
    if (auto r = lire_reglage(c.corps, p, seuil, true)) return *r;
    Compagnie* k = compagnie_de(e, c.compte);
    if (!k) return refus(409, MSG_SANS_COMPAGNIE);
    k->posture = p;
    k->seuil = seuil;
    // Un résumé précédent qui n'a pas été lu cède la place à la nouvelle absence.
    const Absence* avant = e.absences.trouver(c.compte);
    // An absence whose id is 0 has no row in the table to update. `COALESCE` keeps an end time
    // already recorded; an absence still running is closed now, so that declaring a new one never
    // leaves two open.
    if (avant && avant->id) {
      SQLite::Statement u(c.db, "UPDATE absences SET vu = 1, finie_le = COALESCE(finie_le, ?) WHERE id = ?");
      u.bind(1, c.maintenant);
      u.bind(2, avant->id);
      u.exec();
    }
    Absence a;
    a.declaree_le = c.maintenant;
    a.posture = p;
    a.seuil = seuil;
    e.absences.poser(c.compte, a);
    // Pas d'avance sans vous : la marche s'arrête avant son premier secteur qui n'est pas à la coalition.
    couper_avance(e, *k, c.maintenant);
    return avec_vue(c, e);
  });
}

Reponse absence(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    Json lignes = Json::array();
    const Absence* it = e.absences.trouver(c.compte);
    // Reading the summary does not mark it as seen: it is offered again until `absence_vue` is
    // called.
    const bool montrer = it && !it->vu;
    if (montrer) {
      const Absence& a = *it;
      lignes.push_back(formater("Absent depuis H%d : posture « %s », repli à %d %%", heure_de(e, a.declaree_le),
                                nom_posture_absence(a.posture), a.seuil));
      std::vector<std::pair<int, std::string>> evs;
      for (const Json& v : a.evenements)
        if (v.is_object() && v.contains("rang") && v.contains("texte"))
          evs.emplace_back(v["rang"].get<int>(), v["texte"].get<std::string>());
      // The lowest `rang` comes first, and the stable sort keeps events of equal rank in the order
      // they were recorded. Only four are kept: ranks 3, 1, 2, 1, 5 give 1, 1, 2, 3 and the last
      // is dropped.
      std::stable_sort(evs.begin(), evs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      for (std::size_t i = 0; i < evs.size() && i < 4; ++i) lignes.push_back(evs[i].second);
      if (evs.empty())
        lignes.push_back("Rien à signaler : la compagnie a tenu " +
                         duree_texte((a.en_cours() ? c.maintenant : a.finie_le) - a.declaree_le));
    }
    return reponse_ok({{"montrer", montrer}, {"lignes", std::move(lignes)}});
  });
}

// La compagnie confiée à un allié de la même campagne et de la même coalition ; « » la reprend.
Reponse deleguer(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    const std::string nom = nettoyer_texte(texte_champ(c.corps, "identifiant"), 64);
    // 0 means nobody. It is kept when the name is empty, skips the alliance check, and is then
    // written to `delegue`, which takes the company back.
    std::int64_t qui = 0;
    if (!nom.empty()) {
      SQLite::Statement q(c.db, "SELECT id FROM comptes WHERE identifiant = ?");
      q.bind(1, nom);
      if (!q.executeStep()) return refus(404, "joueur inconnu");
      qui = q.getColumn(0).getInt64();
      if (qui == c.compte) return refus(400, "on ne se confie pas sa compagnie");
    }
    Compagnie* k = compagnie_de(e, c.compte);
    if (!k) return refus(409, MSG_SANS_COMPAGNIE);
    if (qui) {
      // Null when the other player has no company here, hence the test before `l->coalition` is
      // read.
      const Compagnie* l = trouver_de(e, qui);
      if (!allies_de(c.db, c.compte).count(qui) || !l || l->coalition != k->coalition)
        return refus(409, formater("%s n'est pas de votre alliance ou pas dans cette campagne", nom));
    }
    k->delegue = qui;
    de_retour(e, c.compte, c.maintenant);
    return avec_vue(c, e);
  });
}

Reponse absence_vue(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    if (e.absences.trouver(c.compte)) {
      Absence& a = e.absences.modifier(c.compte);
      // Acknowledging also ends an absence still in progress; otherwise the player would remain
      // absent with a summary already marked as read. Calling it again changes nothing more.
      if (a.en_cours()) a.finie_le = c.maintenant;
      a.vu = true;
    }
    return reponse_ok();
  });
}

Reponse jouer(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    const Compagnie* k = trouver_de(e, c.compte);
    if (!k) return refus(409, "aucune bataille jouable dans votre secteur");
    de_retour(e, c.compte, c.maintenant);
    // A dispersed company still carries a sector, but takes part in no battle there.
    Bataille* b = dispersee(*k, c.maintenant) ? nullptr : bataille_en(e, k->secteur);
    if (b && b->etat == "jouee") {
      SQLite::Statement q(c.db, "SELECT compte, rapport FROM tickets WHERE ticket = ?");
      q.bind(1, b->ticket);
      // Son propre ticket, demandé de nouveau : le même, avec ce qui lui reste.
      if (q.executeStep() && q.getColumn(0).getInt64() == c.compte) {
        // The ratio is read back from the ticket and not computed again, so the player sees the
        // figure by which the result will be judged, even if strengths have changed since.
        const double rapport_ticket = q.getColumn(1).getDouble();
        return reponse_ok({{"ticket", b->ticket},
                           {"secteur", b->secteur},
                           {"secteur_nom", CARTE[static_cast<std::size_t>(b->secteur)].nom},
                           {"expire_dans_s", secondes(b->ticket_expire - c.maintenant)},
                           {"rapport", rapport_ticket}});
      }
      return refus(409, "bataille déjà jouée par un autre joueur");
    }
    if (!b || !jouable(e, *b, c.compte, c.maintenant)) return refus(409, "aucune bataille jouable dans votre secteur");
    const std::string ticket = secret_hexa(12);
    const double r = rapport(e, *k, c.maintenant);
    // This state reserves the battle: the next request for it goes through the branch above, and
    // `resultat` accepts only a battle still in this state with the same ticket.
    b->etat = "jouee";
    b->ticket = ticket;
    b->ticket_expire = c.maintenant + DUREE_TICKET;
    SQLite::Statement i(c.db,
                        "INSERT INTO tickets(ticket, campagne, cycle, bataille, compte, emis_le, expire_le, rapport) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    i.bind(1, ticket);
    i.bind(2, ID);
    i.bind(3, e.cycle);
    i.bind(4, b->id);
    i.bind(5, c.compte);
    i.bind(6, c.maintenant);
    i.bind(7, b->ticket_expire);
    i.bind(8, r);
    i.exec();
    noter(e, c.maintenant, formater("%s engage la bataille à %s", k->joueur, CARTE[static_cast<std::size_t>(b->secteur)].nom));
    return reponse_ok({{"ticket", ticket},
                       {"secteur", b->secteur},
                       {"secteur_nom", CARTE[static_cast<std::size_t>(b->secteur)].nom},
                       {"expire_dans_s", static_cast<std::int64_t>(DUREE_TICKET)},
                       {"rapport", r}});
  });
}

// Accepts a fraction from 0 to 1, both ends included, written as an integer or not. `v` may have
// been overwritten even when the answer is false, so it must not be used then.
bool part_valide(const Json& corps, const char* cle, double& v) {
  auto it = corps.find(cle);
  if (it == corps.end() || !it->is_number()) return false;
  v = it->get<double>();
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

// Un résultat hors de ce que le rapport de forces du ticket permet : une victoire qui coûte moins qu'elle
// ne devrait au plus faible, des pertes ennemies plus lourdes que la force engagée ne peut en infliger.
bool invraisemblable_au_rapport(bool victoire, double pertes_amies, double pertes_ennemies, double rapport) {
  // At a ratio of 0.5, a victory needs at least 0.18 of own losses (0.1 / 0.5 - 0.02) and enemy
  // losses may reach 0.75. At 2 the floor falls to 0.03 and the ceiling is 1, so it no longer
  // refuses anything. The floor never exceeds 0.48, and 1e-6 avoids dividing by zero. The ceiling
  // applies to defeats too.
  const double r = std::max(rapport, 1e-6);
  if (victoire && pertes_amies < std::min(0.5, 0.1 / r) - 0.02) return true;
  return pertes_ennemies > std::min(1.0, 0.5 + 0.5 * r);
}

Reponse resultat(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    const std::string ticket = texte_champ(c.corps, "ticket");
    SQLite::Statement q(c.db, "SELECT compte, bataille, emis_le, rapport, empreinte, statut, reponse FROM tickets WHERE ticket = ?");
    q.bind(1, ticket);
    if (ticket.empty() || !q.executeStep()) return refus(404, "ticket inconnu");
    if (q.getColumn(0).getInt64() != c.compte) return refus(403, "ce ticket n'est pas le vôtre");
    const std::int64_t id_bataille = q.getColumn(1).getInt64();
    const double emis = q.getColumn(2).getDouble(), rapport_ticket = q.getColumn(3).getDouble();
    // Taken from the body as `ecrire_json` writes it back, not from the bytes received, so a
    // difference in spacing alone does not make another result.
    const std::string empreinte = empreinte_sha256(ecrire_json(c.corps));
    // Le client renvoie une fois le même résultat : la même réponse, rien de plus.
    if (!q.getColumn(5).isNull()) {
      if (q.getColumn(4).getString() != empreinte) return refus(409, "résultat déjà reçu");
      return Reponse{q.getColumn(5).getInt(), Json::parse(q.getColumn(6).getString()), false};
    }
    de_retour(e, c.compte, c.maintenant);
    Bataille* b = nullptr;
    // The advance made before this handler may already have resolved the battle, so the ticket row
    // is not enough: the battle must still be open in the world and carry this ticket.
    for (Bataille& x : e.batailles)
      if (x.id == id_bataille && !x.finie && x.etat == "jouee" && x.ticket == ticket) b = &x;
    if (!b || c.maintenant >= b->ticket_expire) return refus(409, "ticket expiré : le serveur a résolu la bataille");
    auto v = c.corps.find("victoire");
    double pa = 0.0, pe = 0.0;
    auto d = c.corps.find("duree_s");
    if (v == c.corps.end() || !v->is_boolean() || !part_valide(c.corps, "pertes_amies", pa) ||
        !part_valide(c.corps, "pertes_ennemies", pe) || d == c.corps.end() || !d->is_number() ||
        !std::isfinite(d->get<double>()) || d->get<double>() < 0.0)
      return refus(400, "résultat : « victoire » vrai ou faux, pertes de 0 à 1, durée positive");
    const bool victoire = v->get<bool>();
    // La durée mesurée par le serveur borne celle que dit le client.
    const double duree = std::min(d->get<double>(), c.maintenant - emis);
    // Stores the final answer with the fingerprint of its request, then sets `garder` so that
    // `dans_le_monde` saves the world even when the status is 422.
    auto garder = [&](Reponse r) {
      SQLite::Statement u(c.db, "UPDATE tickets SET empreinte = ?, statut = ?, reponse = ? WHERE ticket = ?");
      u.bind(1, empreinte);
      u.bind(2, r.statut);
      u.bind(3, ecrire_json(r.corps));
      u.bind(4, ticket);
      u.exec();
      r.garder = true;
      return r;
    };
    Reponse refuse;
    // The first rule that applies gives the reason. The second is not covered by the third: at a
    // ratio of 2.9, own losses of 0.018 pass the floor of about 0.014, yet with 0.95 of enemy
    // losses the victory is still refused.
    if (duree < 15.0)
      refuse = refus(422, formater("résultat refusé : bataille de %d s, trop courte (15 s au moins)", static_cast<int>(std::max(0.0, duree))));
    else if (victoire && pa < 0.02 && pe > 0.9 && rapport_ticket < 3.0)
      refuse = refus(422, "résultat refusé : victoire sans pertes invraisemblable");
    else if (invraisemblable_au_rapport(victoire, pa, pe, rapport_ticket))
      refuse = refus(422, formater("résultat refusé : invraisemblable au rapport de forces %.2f", rapport_ticket));
    if (refuse.statut == 422) {
      // Le ticket est usé : le serveur résout la bataille lui-même au pas suivant.
      b->etat = "usee";
      return garder(refuse);
    }
    const Compagnie* k = trouver_de(e, c.compte);
    // The company may have been dispersed or moved since the ticket was issued; its result no
    // longer counts for this battle.
    if (!k || dispersee(*k, c.maintenant) || k->secteur != b->secteur) return refus(409, "ticket expiré : le serveur a résolu la bataille");
    appliquer_resultat(e, *b, *k, victoire, pa, pe, c.maintenant);
    // Un résultat accepté vaut de l'expérience au joueur.
    changer_credits(c.db, c.compte, 0);  // crée la ligne de carrière au besoin
    SQLite::Statement x(c.db, "UPDATE carrieres SET xp = xp + ? WHERE compte = ?");
    x.bind(1, XP_RESULTAT);
    x.bind(2, c.compte);
    x.exec();
    // Removing finished battles invalidates `b`, and removing retired companies may do the same to
    // `k`, so neither is used from here on. Both are done before the view so that it no longer
    // shows them.
    std::erase_if(e.batailles, [](const Bataille& x) { return x.finie; });
    e.compagnies.oter_retirees();
    // The view is built at once, since `garder` writes the body into the ticket row: deferred, it
    // would be missing from the stored answer and from every replay.
    return garder(avec_vue(c, e, false));
  });
}

// --- Commandes d'essai ---

Reponse redemarrer(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    // Les déblocages des paliers IV-V du cycle interrompu sont repris.
    reprendre_paliers(c.db, ID, e.cycle);
    // Comes after the unlocks are taken back, which needs the number of the interrupted cycle; the
    // answer below then reads the number from the new one.
    nouveau_cycle(e, c.maintenant);
    e.prochain_raid = c.maintenant + RAID_PERIODE;
    noter(e, c.maintenant, "Campagne redémarrée");
    return reponse_ok({{"cycle", e.cycle}});
  });
}

Reponse raids(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    auto a = c.corps.find("actifs");
    if (a == c.corps.end() || !a->is_boolean()) return refus(400, "actifs : vrai ou faux");
    const bool actifs = a->get<bool>();
    // Only the change from off to on restarts the delay. A raid that fell due while raids were off
    // does not strike at once, and sending "on" again does not postpone the next one.
    if (actifs && !e.raids_actifs) e.prochain_raid = c.maintenant + RAID_PERIODE;
    e.raids_actifs = actifs;
    // The flag in `e` is not enough, since `charger_monde` takes it from this row on each load
    // from the kept world.
    SQLite::Statement m(c.db,
                        "INSERT INTO meta(cle, valeur) VALUES('raids_actifs', ?) ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur");
    m.bind(1, actifs ? "1" : "0");
    m.exec();
    return reponse_ok({{"actifs", actifs}});
  });
}

Reponse raid(Contexte& c) {
  return dans_le_monde(c, [&](Etat& e) {
    auto s = c.corps.find("secteur");
    auto f = c.corps.find("force");
    // A missing or non-integer field becomes -1 here and 0 for the strength, both outside the
    // accepted ranges, so the two checks below cover every case.
    const std::int64_t secteur = s != c.corps.end() ? entier_json(*s).value_or(-1) : -1;
    const std::int64_t force = f != c.corps.end() ? entier_json(*f).value_or(0) : 0;
    if (secteur < 0 || secteur >= SECTEURS) return refus(400, "secteur : de 0 à 34");
    if (force < 1 || force > 1000) return refus(400, "force : de 1 à 1000");
    // The world was advanced before this handler ran, so the raid is only queued, dated now, for a
    // later advance to deal with.
    e.raids.push_back({0, static_cast<int>(secteur), static_cast<int>(force), c.maintenant});
    return reponse_ok();
  });
}
}  // namespace

// Advances the world without any player's action, on the server's clock and not on `c.maintenant`.
// Like `liste`, it bypasses `dans_le_monde`, having no campaign id to check.
void avancer_campagne(Contexte& c) {
  campagne::Etat e = charger_monde(c.db, c.serveur, c.serveur.heure());
  campagne::avancer(e, c.serveur.heure());
  sauver_monde(c.db, c.serveur, e, c.serveur.heure());
}

void ajouter_campagne(Routes& routes) {
  routes.push_back({"GET", "/v1/campagne", liste, true});
  routes.push_back({"GET", "/v1/campagne/{id}", lire, true});
  routes.push_back({"POST", "/v1/campagne/{id}/rejoindre", rejoindre, true});
  routes.push_back({"POST", "/v1/campagne/{id}/ordre", ordre, true});
  routes.push_back({"POST", "/v1/campagne/{id}/posture", posture, true});
  routes.push_back({"POST", "/v1/campagne/{id}/absent", absent_, true});
  routes.push_back({"POST", "/v1/campagne/{id}/deleguer", deleguer, true});
  routes.push_back({"GET", "/v1/campagne/{id}/absence", absence, true});
  routes.push_back({"POST", "/v1/campagne/{id}/absence/vu", absence_vue, true});
  routes.push_back({"POST", "/v1/campagne/{id}/bataille/jouer", jouer, true});
  routes.push_back({"POST", "/v1/campagne/{id}/bataille/resultat", resultat, true});
}

void ajouter_essai_campagne(Routes& routes) {
  // These routes leave out the final `true` given to the player routes; their handlers never read
  // `c.compte`.
  routes.push_back({"POST", "/v1/essai/campagne/{id}/redemarrer", redemarrer});
  routes.push_back({"POST", "/v1/essai/campagne/{id}/raids", raids});
  routes.push_back({"POST", "/v1/essai/campagne/{id}/raid", raid});
}

}  // namespace serveur
