/*
 * Turns each JSON reply of the server into a typed value whose fields have been checked, or into
 * nothing plus a reason. Each public reader creates its own Lecteur and hands it by reference to
 * the helpers, which fill their structures and note faults in it; nothing is kept from one call to
 * the next. Loops stop once `bon()` turns false, and a last test decides whether the value leaves,
 * so a half-filled one never reaches the caller. The `ou` strings carried down the calls are the
 * path of the field being read, used to name it in the reason. In the campaign view the map comes
 * first, because its size bounds the sector numbers that follow.
 */
#include "scripts/enligne/fiches_commandement.h"

#include "scripts/enligne/fiches_campagne.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/enligne/lecteur_serveur.h"

namespace jeu {

using moteur::formater;
using moteur::Json;
namespace B = bornes_fiches;

namespace {

// Shared by the market and the progression, which both carry a "depot" object keyed by resource. A
// missing depot gives an empty one, not a fault. Entries are appended as pairs in the order the
// JSON object yields them, and `FicheMarche::stock` later searches them one by one. On a fault the
// function returns what it had so far; the caller's own `bon()` test is what discards it.
DepotMarche lire_depot(Lecteur& L, const Json& d, const std::string& ou) {
  DepotMarche r;
  const Json* o = L.objet(d, "depot", ou, false, B::DEPOT_MAX);
  if (!o) return r;
  for (const auto& [cle, v] : o->items()) {
    // With an empty `ou` the path starts at "depot" itself, so no separator is left in front of
    // it; under a parent it becomes the parent, a dot, then "depot".
    const std::string chemin = Lecteur::sous(ou.empty() ? "depot" : ou + ".depot", cle.c_str());
    // The key comes from the server too, so it must pass the same identifier rule as a value. It
    // is wrapped in a Json because `id_de` takes a JSON value, not a string.
    const std::string res = L.id_de(Json(cle), chemin);
    if (!L.element_objet(v, chemin)) break;
    StockDepot s;
    s.unites = L.entier(v, "unites", chemin, 0, B::QUANTITE_MAX, 0);
    s.bloque = L.entier(v, "bloque", chemin, 0, B::QUANTITE_MAX, 0);
    // Tested before the append, so that a stock with a bad key or quantity is not added and the
    // loop ends there.
    if (!L.bon()) break;
    r.emplace_back(res, s);
  }
  return r;
}

// Reads one listing, for the public offers as well as the player's own. The identifier, resource,
// lots and price have no fallback, since a listing means nothing without them; the seller falls
// back to "?", the reputation to 50, the middle of its 0 to 100 range.
OffreMarche lire_offre(Lecteur& L, const Json& o, const std::string& ou) {
  OffreMarche r;
  r.id = L.id(o, "id", ou);
  r.ressource = L.id(o, "ressource", ou);
  r.lots = L.entier(o, "lots", ou, 0, B::QUANTITE_MAX, std::nullopt);
  r.prix = L.entier(o, "prix", ou, 0, B::QUANTITE_MAX, std::nullopt);
  r.vendeur = L.texte(o, "vendeur", ou, B::NOM_MAX, "?");
  r.carriere = L.texte(o, "carriere", ou, B::NOM_MAX, "");
  r.reputation = L.entier(o, "reputation", ou, 0, 100, 50);
  r.expire_dans_s = L.duree(o, "expire_dans_s", ou);
  return r;
}

// Used for the entries of the market's "commandes" list and for the reply to an accepted order, so
// a change of rule here affects both. The three durations are independent of each other: none is
// derived from or compared with another.
CommandeEtat lire_commande(Lecteur& L, const Json& o, const std::string& ou) {
  CommandeEtat c;
  c.id = L.id(o, "id", ou);
  c.ressource = L.id(o, "ressource", ou);
  c.lots = L.entier(o, "lots", ou, 0, B::QUANTITE_MAX, std::nullopt);
  c.prix = L.entier(o, "prix", ou, 0, B::QUANTITE_MAX, std::nullopt);
  c.a_moi = L.booleen(o, "a_moi", ou, false);
  c.echeance_dans_s = L.duree(o, "echeance_dans_s", ou);
  c.delai_s = L.duree(o, "delai_s", ou);
  c.expire_dans_s = L.duree(o, "expire_dans_s", ou);
  return c;
}

// Serves both the market's list of deliveries and the single delivery in a purchase reply. The
// `false` on "source" sets it apart from "ressource", which is read with the stricter form of the
// same call.
LivraisonMarche lire_livraison(Lecteur& L, const Json& o, const std::string& ou) {
  LivraisonMarche v;
  v.unites = L.entier(o, "unites", ou, 0, B::QUANTITE_MAX, std::nullopt);
  v.ressource = L.id(o, "ressource", ou);
  v.source = L.id(o, "source", ou, false);
  v.arrivee_dans_s = L.duree(o, "arrivee_dans_s", ou);
  return v;
}

// Le début de chaque lecteur : une réponse qui n'est pas un objet est refusée.
void objet_attendu(Lecteur& L, const Json& d, const char* quoi) {
  // Only notes the fault and does not leave the calling reader, which carries on to its end. It is
  // the final `bon()` test there that turns the fault into an empty result.
  if (!d.is_object()) L.faute("", formater("%s : objet attendu", quoi));
}

// La fin de chaque lecteur : la valeur, ou rien avec la raison.
template <class T>
std::optional<T> rendre(Lecteur& L, T v, std::string& raison) {
  // The reason is copied out before the test, so the caller's string is overwritten on success as
  // well as on refusal, and an old reason cannot linger in a reused variable. `v` is taken by
  // value: callers move their sheet in, and it is destroyed here when a fault was noted.
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return v;
}

}  // namespace

// Returns a pointer into `catalogue`, not a copy. It stays valid only while this sheet lives and
// its catalogue is not modified, so it must not be held across a replacement of the market sheet.
// An unknown resource gives null; if a resource is listed twice, the first entry wins.
const EntreeCatalogue* FicheMarche::entree(const std::string& ressource) const {
  for (const EntreeCatalogue& e : catalogue)
    if (e.ressource == ressource) return &e;
  return nullptr;
}

// Returns a copy, and a default `StockDepot` for a resource the depot does not list. The caller
// therefore cannot tell an absent resource from one listed with those same default values.
StockDepot FicheMarche::stock(const std::string& ressource) const {
  for (const auto& [cle, s] : depot)
    if (cle == ressource) return s;
  return {};
}

// --- Carrière ---

std::optional<FicheCarriere> lire_carriere(const Json& d, std::string& raison) {
  // One Lecteur serves the whole reply, so a fault in any field, however late, refuses the entire
  // sheet. The fields are read in sequence without a test after each; only loops and insertions
  // test `bon()`, and the test before the return settles the rest.
  Lecteur L;
  FicheCarriere k;
  if (!d.is_object()) L.faute("", "carrière : objet attendu");
  k.carriere = L.id(d, "carriere", "", false);
  k.carriere_nom = L.texte(d, "carriere_nom", "", B::NOM_MAX, "");
  k.grade = L.entier(d, "grade", "", 0, 100, 0);
  k.grade_nom = L.texte(d, "grade_nom", "", B::NOM_MAX, "");
  k.xp = L.entier(d, "xp", "", 0, B::MONTANT_MAX, 0);
  // The last grade has no next one, so a null or absent "prochain_grade" is a normal case: both
  // fields keep their initial state and "prochain_xp" is not even looked at. Once the grade is
  // named, it must be valid text, and the threshold falls back to 0.
  if (!Lecteur::champ(d, "prochain_grade").is_null()) {
    k.prochain_grade = L.texte(d, "prochain_grade", "", B::NOM_MAX, std::nullopt);
    k.prochain_xp = L.entier(d, "prochain_xp", "", 0, B::MONTANT_MAX, 0);
  }
  // The balance has no fallback here, nor in `lire_marche`, whereas `lire_progression` and
  // `lire_menaces` fall back to 0. A carrière reply without "credits" is thus not quietly shown as
  // an empty account.
  k.credits = L.entier(d, "credits", "", 0, B::MONTANT_MAX, std::nullopt);
  k.reputation = L.entier(d, "reputation", "", 0, 100, 50);
  k.campagnes_finies = L.entier(d, "campagnes_finies", "", 0, B::QUANTITE_MAX, 0);
  k.primes = L.entier(d, "primes", "", 0, B::MONTANT_MAX, 0);
  const Json& titres = L.liste(d, "titres", "", B::TITRES_MAX);
  // `L.bon()` in the condition ends the walk at the first fault instead of going through the rest
  // of a bad list. The element pushed on the faulty turn does no harm, since the whole sheet is
  // dropped below.
  for (std::size_t i = 0; i < titres.size() && L.bon(); ++i)
    k.titres.push_back(L.texte_de(titres[i], Lecteur::indice("titres", i), B::TEXTE_MAX));
  if (const Json* noms = L.objet(d, "noms", "", false, 8))
    for (const auto& [cle, v] : noms->items()) {
      // The path given to `id_de` contains the raw key, which has not been accepted yet. It is cut
      // to 40 and cleaned for the console first, so that a huge or unprintable key cannot end up
      // in the reason. Once accepted, `id` itself is used in the next path.
      const std::string id = L.id_de(Json(cle), "noms." + moteur::texte_console(moteur::couper_utf8(cle, 40)));
      const std::string nom = L.texte_de(v, "noms." + id, B::NOM_MAX);
      if (L.bon()) k.noms[id] = nom;
    }
  if (const Json* regles = L.objet(d, "regles", "", false, 8))
    for (const auto& [cle, v] : regles->items()) {
      const std::string id = L.id_de(Json(cle), "regles." + moteur::texte_console(moteur::couper_utf8(cle, 40)));
      // The list is fetched again from its parent by key, rather than through `v`, because `liste`
      // looks a field up by name and builds its path from the parent's.
      const Json& l = L.liste(*regles, cle.c_str(), "regles", B::REGLES_MAX, true);
      std::vector<std::string> textes;
      for (std::size_t i = 0; i < l.size() && L.bon(); ++i)
        textes.push_back(L.texte_de(l[i], Lecteur::indice("regles." + id, i), B::TEXTE_MAX));
      if (L.bon()) k.regles[id] = std::move(textes);
    }
  k.changer_dans_s = L.duree(d, "changer_dans_s", "");
  k.dotation = L.entier(d, "dotation", "", 0, B::MONTANT_MAX, 0);
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return k;
}

// --- Marché ---

std::optional<FicheMarche> lire_marche(const Json& d, std::string& raison) {
  Lecteur L;
  FicheMarche m;
  if (!d.is_object()) L.faute("", "marché : objet attendu");
  m.credits = L.entier(d, "credits", "", 0, B::MONTANT_MAX, std::nullopt);
  // Kept optional, unlike in `lire_carriere` where a missing reputation becomes 50: here the
  // reader of the sheet can still see that the server did not give one.
  m.reputation = L.entier_opt(d, "reputation", "", 0, 100);
  m.carriere = L.id(d, "carriere", "", false);
  // The lower bound is 1, so an accepted sheet never has a lot of zero units, and code may
  // multiply or divide by it. Without the field a lot is 10 units.
  m.lot = L.entier(d, "lot", "", 1, 1000, 10);
  if (const Json* r = L.objet(d, "regles", "")) {
    // The two percentages stay empty when the server omits them, so that a missing tax is not
    // mistaken for a tax of 0. The counters after them do fall back to 0.
    m.regles.taxe_pct = L.entier_opt(*r, "taxe_pct", "regles", 0, 100);
    m.regles.frais_annonce_pct = L.entier_opt(*r, "frais_annonce_pct", "regles", 0, 100);
    m.regles.offres_actives = L.entier(*r, "offres_actives", "regles", 0, B::QUANTITE_MAX, 0);
    m.regles.offres_max = L.entier(*r, "offres_max", "regles", 0, B::QUANTITE_MAX, 0);
    m.regles.ventes_jour = L.entier(*r, "ventes_jour", "regles", 0, B::QUANTITE_MAX, 0);
    m.regles.ventes_jour_max = L.entier(*r, "ventes_jour_max", "regles", 0, B::QUANTITE_MAX, 0);
    m.regles.achats_jour = L.entier(*r, "achats_jour", "regles", 0, B::MONTANT_MAX, 0);
    m.regles.achats_jour_max = L.entier(*r, "achats_jour_max", "regles", 0, B::MONTANT_MAX, 0);
  }
  const Json& cat = L.liste(d, "catalogue", "", B::CATALOGUE_MAX);
  for (std::size_t i = 0; i < cat.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("catalogue", i);
    if (!L.element_objet(cat[i], ou)) break;
    EntreeCatalogue e;
    e.ressource = L.id(cat[i], "ressource", ou);
    // The resource was read just before so that its identifier can stand in for a missing name;
    // swapping the two lines would leave an empty fallback.
    e.nom = L.texte(cat[i], "nom", ou, B::NOM_MAX, e.ressource);
    e.reference = L.entier_opt(cat[i], "reference", ou, 1, B::QUANTITE_MAX);
    e.prix_min = L.entier_opt(cat[i], "prix_min", ou, 1, B::QUANTITE_MAX);
    e.prix_max = L.entier_opt(cat[i], "prix_max", ou, 1, B::QUANTITE_MAX);
    // The two bounds are compared only when both were given and nothing has failed so far. For
    // example 40 and 30 refuse the reply, 30 and 30 pass, and 40 with no maximum passes as well.
    if (L.bon() && e.prix_min && e.prix_max && *e.prix_min > *e.prix_max) L.faute(ou, "prix_min au-dessus de prix_max");
    e.prix_etat = L.entier(cat[i], "prix_etat", ou, 0, B::QUANTITE_MAX, 0);
    e.etat_max = L.entier(cat[i], "etat_max", ou, 0, B::QUANTITE_MAX, 0);
    e.etat_reste = L.entier(cat[i], "etat_reste", ou, 0, B::QUANTITE_MAX, 0);
    m.catalogue.push_back(std::move(e));
  }
  // The general listings and the player's own have the same shape, so one body fills both through
  // `dest`. The braced list needs both tuples to be of one type: the two limits must share a type,
  // and the two destinations must be vectors of the same element. A third list can be added as
  // another tuple under that condition.
  for (const auto& [cle, borne, dest] :
       {std::tuple{"offres", B::OFFRES_MAX, &m.offres}, std::tuple{"mes_offres", B::MES_OFFRES_MAX, &m.mes_offres}}) {
    const Json& l = L.liste(d, cle, "", borne);
    for (std::size_t i = 0; i < l.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice(cle, i);
      if (!L.element_objet(l[i], ou)) break;
      dest->push_back(lire_offre(L, l[i], ou));
    }
  }
  m.depot = lire_depot(L, d, "");
  m.depot_capacite = L.entier(d, "depot_capacite", "", 0, B::QUANTITE_MAX, 0);
  const Json& cmd = L.liste(d, "commandes", "", B::COMMANDES_MAX);
  for (std::size_t i = 0; i < cmd.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("commandes", i);
    if (!L.element_objet(cmd[i], ou)) break;
    m.commandes.push_back(lire_commande(L, cmd[i], ou));
  }
  const Json& liv = L.liste(d, "livraisons", "", B::LIVRAISONS_MAX);
  for (std::size_t i = 0; i < liv.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("livraisons", i);
    if (!L.element_objet(liv[i], ou)) break;
    m.livraisons.push_back(lire_livraison(L, liv[i], ou));
  }
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return m;
}

// --- Progression ---

std::optional<FicheProgression> lire_progression(const Json& d, std::string& raison, std::vector<std::string>* ecartes) {
  // Unlike the other sheets, this one can be accepted with part of its content left out: an effect
  // with an unusable value is dropped and, if the caller passed `ecartes`, described there. A
  // fault elsewhere still refuses the whole reply, and entries may already have been added to
  // `ecartes` by then. The vector is only appended to, never cleared.
  Lecteur L;
  FicheProgression p;
  if (!d.is_object()) L.faute("", "progression : objet attendu");
  p.grade = L.entier(d, "grade", "", 0, 100, 0);
  p.grade_nom = L.texte(d, "grade_nom", "", B::NOM_MAX, "");
  p.xp = L.entier(d, "xp", "", 0, B::MONTANT_MAX, 0);
  p.credits = L.entier(d, "credits", "", 0, B::MONTANT_MAX, 0);
  const Json& grades = L.liste(d, "grades", "", B::GRADES_MAX);
  for (std::size_t i = 0; i < grades.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("grades", i);
    if (!L.element_objet(grades[i], ou)) break;
    p.grades.push_back({L.texte(grades[i], "nom", ou, B::NOM_MAX, ""), L.booleen(grades[i], "atteint", ou, false)});
  }
  p.campagne = L.texte(d, "campagne", "", B::NOM_MAX, "");
  // -1 is both the fallback and an allowed value, so an absent phase is distinct from phase 0.
  // `lire_menaces` uses the same convention.
  p.phase = L.entier(d, "phase", "", -1, 10, -1);
  p.phase_nom = L.texte(d, "phase_nom", "", B::NOM_MAX, "");
  const Json& doctrines = L.liste(d, "doctrines", "", B::DOCTRINES_MAX);
  for (std::size_t i = 0; i < doctrines.size() && L.bon(); ++i)
    p.doctrines.push_back(L.id_de(doctrines[i], Lecteur::indice("doctrines", i)));
  // Bounded by the same constant as the doctrine list, but the two are not compared: a reply
  // carrying more doctrines than slots is accepted as it is.
  p.emplacements = L.entier(d, "emplacements", "", 0, static_cast<std::int64_t>(B::DOCTRINES_MAX), 0);
  const Json& arbres = L.liste(d, "arbres", "", B::ARBRES_MAX);
  for (std::size_t i = 0; i < arbres.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("arbres", i);
    if (!L.element_objet(arbres[i], ou)) break;
    ArbreProgression a;
    a.nom = L.texte(arbres[i], "nom", ou, B::NOM_MAX, "");
    const Json& noeuds = L.liste(arbres[i], "noeuds", ou, B::NOEUDS_MAX);
    for (std::size_t j = 0; j < noeuds.size() && L.bon(); ++j) {
      // The path is built in two steps, tree then node, so that a fault in a nested list names
      // both positions and not just the node's.
      const std::string oun = Lecteur::indice(Lecteur::sous(ou, "noeuds"), j);
      const Json& n = noeuds[j];
      if (!L.element_objet(n, oun)) break;
      NoeudProgression x;
      x.id = L.id(n, "id", oun);
      x.nom = L.texte(n, "nom", oun, B::NOM_MAX, "");
      x.palier = L.entier(n, "palier", oun, 1, 5, std::nullopt);
      const std::string etat = L.texte(n, "etat", oun, B::NOM_MAX, "");
      // An unrecognised state does not refuse the reply: it is shown as locked, the choice that
      // offers nothing, and `etat_connu` records that this was a fallback. For example "debloque"
      // gives `debloque` with true, while "autre" or a missing field gives `verrouille` with
      // false. A new state must be added to both lines, or it stays flagged as unknown.
      x.etat = etat == "debloque" ? EtatNoeud::debloque : etat == "disponible" ? EtatNoeud::disponible
                                                                                : EtatNoeud::verrouille;
      x.etat_connu = etat == "debloque" || etat == "disponible" || etat == "verrouille";
      x.effet = L.texte(n, "effet", oun, B::TEXTE_MAX, "");
      x.credits = L.entier(n, "credits", oun, 0, B::QUANTITE_MAX, 0);
      if (const Json* mat = L.objet(n, "matieres", oun, false, B::MATIERES_MAX))
        for (const auto& [cle, q] : mat->items()) {
          const std::string res = L.id_de(Json(cle), Lecteur::sous(oun, "matieres"));
          // The quantity is read through `mat` and the key, not through the loop's second
          // variable, because `entier` fetches the field itself in order to check it.
          const std::int64_t u = L.entier(*mat, cle.c_str(), Lecteur::sous(oun, "matieres"), 0, B::QUANTITE_MAX, 0);
          if (L.bon()) x.matieres.emplace_back(res, u);
        }
      // Left empty when absent, so that "no end time" stays distinct from an end due in 0 seconds.
      x.fin_dans_s = L.reel_opt(n, "fin_dans_s", oun, 0.0, B::DUREE_MAX_S);
      x.raison = L.texte(n, "raison", oun, B::TEXTE_MAX, "");
      x.doctrine = L.booleen(n, "doctrine", oun, false);
      x.equipee = L.booleen(n, "equipee", oun, false);
      a.noeuds.push_back(std::move(x));
    }
    p.arbres.push_back(std::move(a));
  }
  if (const Json* effets = L.objet(d, "effets", "", false, B::EFFETS_MAX))
    for (const auto& [cle, v] : effets->items()) {
      // The name of an effect is held to a stricter rule than its value: a key that is not a valid
      // identifier refuses the whole progression, where a bad value only loses that one effect.
      const std::string nom = L.id_de(Json(cle), "effets");
      if (!L.bon()) break;
      // A value that is not a number becomes NaN, which `isfinite` rejects just below, so a wrong
      // type and an out-of-range number take the same path. For example the string "1.5" is not
      // converted: it becomes NaN, the effect is absent from `effets`, and `ecartes` receives the
      // name with the raw value, cut and cleaned for the console.
      const double x = v.is_number() ? v.get<double>() : std::nan("");
      // Un multiplicateur nul, négatif ou démesuré n'entre jamais dans la bataille : l'effet reste neutre.
      if (std::isfinite(x) && x >= FicheProgression::EFFET_MIN && x <= FicheProgression::EFFET_MAX)
        p.effets[nom] = x;
      else if (ecartes)
        ecartes->push_back(formater("%s = %s", nom, moteur::texte_console(moteur::couper_utf8(moteur::json_compact(v), 40))));
    }
  p.depot = lire_depot(L, d, "");
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return p;
}

// --- Scores ---

std::optional<FicheScores> lire_scores(const Json& d, std::string& raison) {
  // These strings are the JSON keys as well as the keys of the sheet's maps. The detail lines use
  // capitals and the scores small letters, and lookups are case-sensitive, so the two arrays are
  // not interchangeable, and "general" has no detail lines.
  static constexpr const char* CLES[] = {"r", "c", "g", "general"};
  static constexpr const char* DETAILS[] = {"R", "C", "G"};
  Lecteur L;
  FicheScores s;
  if (!d.is_object()) L.faute("", "scores : objet attendu");
  if (const Json* r = L.objet(d, "regles", ""))
    for (const char* k : CLES) s.regles[k] = L.texte(*r, k, "regles", B::TEXTE_MAX, "");
  const Json& camps = L.liste(d, "campagnes", "", B::CAMPAGNES_MAX);
  for (std::size_t i = 0; i < camps.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("campagnes", i);
    const Json& k = camps[i];
    if (!L.element_objet(k, ou)) break;
    CampagneScores c;
    c.id = L.id(k, "id", ou, false);
    c.nom = L.texte(k, "nom", ou, B::NOM_MAX, "");
    c.cycle = L.entier(k, "cycle", ou, 0, B::QUANTITE_MAX, 0);
    c.phase_nom = L.texte(k, "phase_nom", ou, B::NOM_MAX, "");
    c.joueurs = L.entier(k, "joueurs", ou, 0, B::QUANTITE_MAX, 0);
    c.inscrit = L.booleen(k, "inscrit", ou, false);
    // A campaign without a "moi" object leaves `c.moi` empty. It is built in a local value and
    // stored only once complete, so its presence tells that the server sent the player's own
    // results.
    if (const Json* moi = L.objet(k, "moi", ou)) {
      const std::string oum = Lecteur::sous(ou, "moi");
      MoiScores m;
      // Un score absent n'est pas inventé : l'écran le montre à 0, le robot voit qu'il manque.
      for (const char* x : CLES)
        if (const auto v = L.reel_opt(*moi, x, oum, 0.0, 1000.0)) m.scores[x] = *v;
      // Contrary to the scores above, when "rangs" is present each of the four keys gets an entry,
      // with 0 for a missing one. Ranks in the tables start at 1, so 0 cannot be confused with a
      // real place there.
      if (const Json* rangs = L.objet(*moi, "rangs", oum))
        for (const char* x : CLES) m.rangs[x] = L.entier(*rangs, x, Lecteur::sous(oum, "rangs"), 0, B::QUANTITE_MAX, 0);
      m.rang = L.entier(*moi, "rang", oum, 0, B::QUANTITE_MAX, 0);
      if (const Json* lignes = L.objet(*moi, "lignes", oum))
        for (const char* x : DETAILS) {
          const std::string oul = Lecteur::sous(Lecteur::sous(oum, "lignes"), x);
          const Json& l = L.liste(*lignes, x, Lecteur::sous(oum, "lignes"), B::LIGNES_SCORE_MAX);
          for (std::size_t j = 0; j < l.size() && L.bon(); ++j) {
            const std::string oue = Lecteur::indice(oul, j);
            if (!L.element_objet(l[j], oue)) break;
            // Une valeur du détail telle qu'elle vient : un texte nettoyé, un nombre fini écrit comme le serveur.
            auto tel_quel = [&](const char* cle) -> std::string {
              // Null gives an empty string, a string is cleaned, and a finite number is written
              // out by `dump`, so 12.5 becomes "12.5". Anything else, such as a boolean, a list or
              // a number beyond 1e12 in size, is a fault. The lambda captures by reference and
              // depends on the current `j` and `oue`, so it must not outlive this turn of the
              // loop.
              const Json& v = Lecteur::champ(l[j], cle);
              if (v.is_null()) return "";
              if (v.is_string()) return moteur::texte_ecran(v.get_ref<const std::string&>(), B::NOM_MAX);
              if (v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= 1e12)
                return v.dump();
              L.faute(Lecteur::sous(oue, cle), "texte ou nombre attendu");
              return "";
            };
            // Braced initialisers are evaluated from left to right, so the four fields are read in
            // the order written and must match the order of the members of `LigneScore`. The line
            // is added only if all four were read without a fault.
            LigneScore ls{tel_quel("nom"), tel_quel("valeur"), tel_quel("sur"), tel_quel("points")};
            if (L.bon()) m.lignes[x].push_back(std::move(ls));
          }
        }
      c.moi = std::move(m);
    }
    // A table gets its key in `c.tableaux` only when its first row is added. An empty or missing
    // table therefore leaves no entry, and a reader of the sheet must look the key up without
    // expecting to find it.
    if (const Json* tab = L.objet(k, "tableaux", ou))
      for (const char* x : CLES) {
        const std::string out = Lecteur::sous(Lecteur::sous(ou, "tableaux"), x);
        const Json& l = L.liste(*tab, x, Lecteur::sous(ou, "tableaux"), B::TABLEAU_MAX);
        for (std::size_t j = 0; j < l.size() && L.bon(); ++j) {
          const std::string oue = Lecteur::indice(out, j);
          if (!L.element_objet(l[j], oue)) break;
          RangTableau r;
          // The place is read from the row, with 1 as its lowest value and no fallback; it is not
          // deduced from the position in the list, and the order of the rows is not checked.
          r.rang = L.entier(l[j], "rang", oue, 1, B::QUANTITE_MAX, std::nullopt);
          r.nom = L.texte(l[j], "nom", oue, B::NOM_MAX, "");
          r.carriere = L.texte(l[j], "carriere", oue, B::NOM_MAX, "");
          r.score = L.reel(l[j], "score", oue, 0.0, 1000.0, 0.0);
          c.tableaux[x].push_back(std::move(r));
        }
      }
    // The previous cycle is optional as a whole. Of its ranking only the names are kept, in the
    // order received, so the position in `classement` is the sole trace of the placing.
    if (const Json* prec = L.objet(k, "precedente", ou)) {
      const std::string oup = Lecteur::sous(ou, "precedente");
      PrecedenteScores p;
      p.cycle = L.entier(*prec, "cycle", oup, 0, B::QUANTITE_MAX, 0);
      p.vainqueur = L.texte(*prec, "vainqueur", oup, B::NOM_MAX, "");
      const Json& cl = L.liste(*prec, "classement", oup, B::CLASSEMENT_MAX);
      for (std::size_t j = 0; j < cl.size() && L.bon(); ++j) {
        const std::string oue = Lecteur::indice(Lecteur::sous(oup, "classement"), j);
        if (!L.element_objet(cl[j], oue)) break;
        p.classement.push_back(L.texte(cl[j], "nom", oue, B::NOM_MAX, ""));
      }
      c.precedente = std::move(p);
    }
    s.campagnes.push_back(std::move(c));
  }
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return s;
}

// --- Menaces ---

std::optional<FicheMenaces> lire_menaces(const Json& d, std::string& raison) {
  Lecteur L;
  FicheMenaces m;
  if (!d.is_object()) L.faute("", "menaces : objet attendu");
  m.credits = L.entier(d, "credits", "", 0, B::MONTANT_MAX, 0);
  m.carriere = L.id(d, "carriere", "", false);
  const Json& regles = L.liste(d, "regles", "", B::REGLES_MAX);
  for (std::size_t i = 0; i < regles.size() && L.bon(); ++i)
    m.regles.push_back(L.texte_de(regles[i], Lecteur::indice("regles", i), B::TEXTE_MAX));
  // Without a "complexe" object `m.complexe` stays empty and the rest of the sheet is still read.
  // The four lists inside it use "complexe" as their path, so that a fault in a site is not
  // confused with one in the top-level lists.
  if (const Json* cx = L.objet(d, "complexe", "")) {
    ComplexeIndustriel c;
    const Json& sites = L.liste(*cx, "sites", "complexe", B::SITES_MAX);
    for (std::size_t i = 0; i < sites.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("complexe.sites", i);
      if (!L.element_objet(sites[i], ou)) break;
      SiteComplexe s;
      s.id = L.id(sites[i], "id", ou);
      s.nom = L.texte(sites[i], "nom", ou, B::NOM_MAX, s.id);
      // A fraction from 0 to 1, not a percentage: 0.75 is accepted, 75 refuses the reply. There is
      // no fallback, so a site cannot appear intact or destroyed merely because the field is
      // missing.
      s.integrite = L.reel(sites[i], "integrite", ou, 0.0, 1.0, std::nullopt);
      s.reparation_credits = L.entier(sites[i], "reparation_credits", ou, 0, B::QUANTITE_MAX, 0);
      c.sites.push_back(std::move(s));
    }
    const Json& defs = L.liste(*cx, "defenses", "complexe", B::DEFENSES_MAX);
    for (std::size_t i = 0; i < defs.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("complexe.defenses", i);
      if (!L.element_objet(defs[i], ou)) break;
      DefenseComplexe x;
      x.id = L.id(defs[i], "id", ou);
      x.nom = L.texte(defs[i], "nom", ou, B::NOM_MAX, x.id);
      x.niveau = L.entier(defs[i], "niveau", ou, 0, 100, 0);
      x.interception = L.reel(defs[i], "interception", ou, 0.0, 1.0, 0.0);
      // The cost is stored only when the server gives one, so a missing cost does not read as a
      // free defence. Inside it, credits and kervo fall back to 0, while `composants` stays empty
      // when absent.
      if (const Json* cout = L.objet(defs[i], "cout", ou)) {
        const std::string ouc = Lecteur::sous(ou, "cout");
        CoutDefense k;
        k.credits = L.entier(*cout, "credits", ouc, 0, B::QUANTITE_MAX, 0);
        k.kervo = L.entier(*cout, "kervo", ouc, 0, B::QUANTITE_MAX, 0);
        k.composants = L.entier_opt(*cout, "composants", ouc, 0, B::QUANTITE_MAX);
        x.cout = k;
      }
      c.defenses.push_back(std::move(x));
    }
    const Json& route = L.liste(*cx, "en_route", "complexe", B::EN_ROUTE_MAX);
    for (std::size_t i = 0; i < route.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("complexe.en_route", i);
      if (!L.element_objet(route[i], ou)) break;
      FrappeEnRoute f;
      f.nom = L.texte(route[i], "nom", ou, B::NOM_MAX, "");
      f.auteur = L.texte(route[i], "auteur", ou, B::NOM_MAX, "");
      f.site_nom = L.texte(route[i], "site_nom", ou, B::NOM_MAX, "");
      f.dans_s = L.duree(route[i], "dans_s", ou);
      c.en_route.push_back(std::move(f));
    }
    const Json& frappes = L.liste(*cx, "frappes", "complexe", B::FRAPPES_MAX);
    for (std::size_t i = 0; i < frappes.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("complexe.frappes", i);
      if (!L.element_objet(frappes[i], ou)) break;
      FrappeRecue f;
      f.nom = L.texte(frappes[i], "nom", ou, B::NOM_MAX, "");
      f.auteur = L.texte(frappes[i], "auteur", ou, B::NOM_MAX, "");
      f.site_nom = L.texte(frappes[i], "site_nom", ou, B::NOM_MAX, "");
      f.issue = L.texte(frappes[i], "issue", ou, B::NOM_MAX, "");
      f.degats = L.reel(frappes[i], "degats", ou, 0.0, 1.0, 0.0);
      f.raison = L.texte(frappes[i], "raison", ou, B::TEXTE_MAX, "");
      c.frappes.push_back(std::move(f));
    }
    m.complexe = std::move(c);
  }
  const Json& cibles = L.liste(d, "cibles", "", B::CIBLES_MAX);
  for (std::size_t i = 0; i < cibles.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("cibles", i);
    if (!L.element_objet(cibles[i], ou)) break;
    CibleMenace c;
    c.compte = L.id(cibles[i], "compte", ou);
    c.nom = L.texte(cibles[i], "nom", ou, B::NOM_MAX, "");
    c.repere = L.booleen(cibles[i], "repere", ou, false);
    m.cibles.push_back(std::move(c));
  }
  // Here the JSON key "menaces" holds the kinds of strike, each with its cost and phase, and not
  // the strikes under way; those are in the complexe's "en_route" and "frappes".
  const Json& genres = L.liste(d, "menaces", "", B::GENRES_MAX);
  for (std::size_t i = 0; i < genres.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("menaces", i);
    if (!L.element_objet(genres[i], ou)) break;
    GenreMenace g;
    g.id = L.id(genres[i], "id", ou);
    g.nom = L.texte(genres[i], "nom", ou, B::NOM_MAX, g.id);
    g.cout = L.entier(genres[i], "cout", ou, 0, B::QUANTITE_MAX, 0);
    g.phase = L.entier(genres[i], "phase", ou, 0, 10, 0);
    m.menaces.push_back(std::move(g));
  }
  m.phase = L.entier(d, "phase", "", -1, 10, -1);
  raison = L.raison;
  if (!L.bon()) return std::nullopt;
  return m;
}

// --- Réponses des écritures du marché ---

std::optional<ReponseVente> lire_vente(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "vente");
  ReponseVente v;
  // The identifier of the listing may be missing without refusing the sale, and then stays unset.
  // If the field is there it must be valid, since it is what later designates the listing.
  if (!Lecteur::champ(d, "offre").is_null()) v.offre = L.id(d, "offre", "");
  v.frais = L.entier(d, "frais", "", 0, B::QUANTITE_MAX, 0);
  return rendre(L, std::move(v), raison);
}

std::optional<ReponseAchat> lire_achat(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "achat");
  ReponseAchat a;
  // A purchase reply without a delivery is accepted with `livraison` empty. The assignment is made
  // even if `lire_livraison` noted a fault, which is harmless because `rendre` then drops the
  // whole value.
  if (const Json* l = L.objet(d, "livraison", "")) a.livraison = lire_livraison(L, *l, "livraison");
  return rendre(L, std::move(a), raison);
}

std::optional<ReponseRetrait> lire_retrait(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "retrait");
  ReponseRetrait r;
  r.rendu = L.entier(d, "rendu", "", 0, B::QUANTITE_MAX, 0);
  return rendre(L, std::move(r), raison);
}

std::optional<ReponseCommandeAcceptee> lire_commande_acceptee(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "commande");
  ReponseCommandeAcceptee c;
  if (const Json* k = L.objet(d, "commande", "")) c.commande = lire_commande(L, *k, "commande");
  return rendre(L, std::move(c), raison);
}

std::optional<ReponseCommandeLivree> lire_commande_livree(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "livraison");
  ReponseCommandeLivree c;
  c.paye = L.entier(d, "paye", "", 0, B::MONTANT_MAX, 0);
  // Left empty when the server does not send it, so that the caller can tell "no new reputation"
  // from a reputation that fell to 0.
  c.reputation = L.entier_opt(d, "reputation", "", 0, 100);
  return rendre(L, std::move(c), raison);
}

// The expected sign of the movement depends on `sens`, which is the direction the caller asked for
// and not something read from the reply. Any text other than "deposer" is treated as a withdrawal,
// so the caller must pass the same word it sent.
std::optional<ReponseTransfert> lire_transfert(const Json& d, const std::string& sens, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "transfert");
  ReponseTransfert t;
  t.numero = L.entier(d, "numero", "", 0, B::NUMERO_MAX, std::nullopt);
  // Un dépôt ne rend jamais de marchandise à la base, un retrait ne lui en prend jamais.
  const bool depot = sens == "deposer";
  // `delta` is the change on the base's side. For a deposit the range runs from minus the maximum
  // to 0, for a withdrawal from 0 to the maximum: a reply of +30 to a deposit is refused, although
  // 30 would be on the right side for a withdrawal. Zero is accepted both ways, and a missing
  // value has no fallback.
  t.delta = L.entier(d, "delta", "", depot ? -B::QUANTITE_MAX : 0, depot ? 0 : B::QUANTITE_MAX, std::nullopt);
  if (const Json* s = L.objet(d, "depot", "")) {
    StockDepot x;
    x.unites = L.entier(*s, "unites", "depot", 0, B::QUANTITE_MAX, 0);
    x.bloque = L.entier(*s, "bloque", "depot", 0, B::QUANTITE_MAX, 0);
    t.depot = x;
  }
  return rendre(L, std::move(t), raison);
}

// --- État du serveur ---

bool EtatServeur::offre(const std::string& fonction) const {
  // Exact, case-sensitive comparison against the functions the server listed. A reply without any
  // "fonctions" gives an empty list, so each question is answered false.
  return std::find(fonctions.begin(), fonctions.end(), fonction) != fonctions.end();
}

std::optional<EtatServeur> lire_etat(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "état du serveur");
  EtatServeur e;
  e.protocole = L.entier(d, "protocole", "", 0, 1'000'000, 0);
  const Json& f = L.liste(d, "fonctions", "", B::FONCTIONS_MAX);
  for (std::size_t i = 0; i < f.size() && L.bon(); ++i) e.fonctions.push_back(L.id_de(f[i], Lecteur::indice("fonctions", i)));
  e.heure = L.entier_opt(d, "heure", "", 0, B::HEURE_MAX);
  e.essai = L.booleen(d, "essai", "", false);
  return rendre(L, std::move(e), raison);
}

// --- Alliance ---

std::optional<FicheAlliance> lire_alliance(const Json& d, std::string& raison) {
  // The alliance and the invitations are independent: a player without an alliance gets an empty
  // `alliance` and still has the invitations read. Presence of the object is the only sign of
  // membership used here.
  Lecteur L;
  objet_attendu(L, d, "alliance");
  FicheAlliance f;
  if (const Json* a = L.objet(d, "alliance", "")) {
    AllianceJoueur x;
    x.id = L.id(*a, "id", "alliance", false);
    x.nom = L.texte(*a, "nom", "alliance", B::NOM_MAX, "");
    x.sigle = L.texte(*a, "sigle", "alliance", 8, "");
    x.chef_nom = L.texte(*a, "chef_nom", "alliance", B::NOM_MAX, "");
    x.suis_chef = L.booleen(*a, "suis_chef", "alliance", false);
    const Json& membres = L.liste(*a, "membres", "alliance", B::MEMBRES_MAX);
    for (std::size_t i = 0; i < membres.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("alliance.membres", i);
      if (!L.element_objet(membres[i], ou)) break;
      MembreAlliance m;
      m.nom = L.texte(membres[i], "nom", ou, B::NOM_MAX, "");
      m.compte = L.id(membres[i], "compte", ou, false);
      m.chef = L.booleen(membres[i], "chef", ou, false);
      m.moi = L.booleen(membres[i], "moi", ou, false);
      x.membres.push_back(std::move(m));
    }
    // Between 1 and the bound used for the member list, 10 when absent. It is not compared with
    // the number of members just read.
    x.max = L.entier(*a, "max", "alliance", 1, static_cast<std::int64_t>(B::MEMBRES_MAX), 10);
    const Json& invites = L.liste(*a, "invites", "alliance", B::INVITATIONS_MAX);
    for (std::size_t i = 0; i < invites.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("alliance.invites", i);
      if (!L.element_objet(invites[i], ou)) break;
      // Only the name of each invited player is kept, so an invitation already sent cannot be
      // traced back to an account from this sheet.
      x.invites.push_back(L.texte(invites[i], "nom", ou, B::NOM_MAX, ""));
    }
    const Json& messages = L.liste(*a, "messages", "alliance", B::MESSAGES_ALLIANCE_MAX);
    for (std::size_t i = 0; i < messages.size() && L.bon(); ++i) {
      const std::string ou = Lecteur::indice("alliance.messages", i);
      if (!L.element_objet(messages[i], ou)) break;
      MessageAlliance m;
      m.t = L.entier(messages[i], "t", ou, 0, B::HEURE_MAX, 0);
      m.nom = L.texte(messages[i], "nom", ou, B::NOM_MAX, "");
      m.texte = L.texte(messages[i], "texte", ou, B::TEXTE_MAX, "");
      m.compte = L.id(messages[i], "compte", ou, false);
      x.messages.push_back(std::move(m));
    }
    f.alliance = std::move(x);
  }
  const Json& invitations = L.liste(d, "invitations", "", B::INVITATIONS_MAX);
  for (std::size_t i = 0; i < invitations.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("invitations", i);
    if (!L.element_objet(invitations[i], ou)) break;
    InvitationAlliance v;
    v.id = L.id(invitations[i], "id", ou);
    v.nom = L.texte(invitations[i], "nom", ou, B::NOM_MAX, "");
    v.sigle = L.texte(invitations[i], "sigle", ou, 8, "");
    v.chef_nom = L.texte(invitations[i], "chef_nom", ou, B::NOM_MAX, "");
    v.membres = L.entier(invitations[i], "membres", ou, 0, static_cast<std::int64_t>(B::MEMBRES_MAX), 0);
    f.invitations.push_back(std::move(v));
  }
  f.invite = L.booleen(d, "invite", "", false);
  return rendre(L, std::move(f), raison);
}

// --- Bilan d'une absence ---

std::optional<FicheAbsence> lire_absence(const Json& d, std::string& raison) {
  // `montrer` and the lines are read separately: lines may be present while `montrer` is false,
  // its value when the field is missing. Whoever shows the summary has to consult the flag, not
  // the emptiness of the list.
  Lecteur L;
  objet_attendu(L, d, "absence");
  FicheAbsence a;
  a.montrer = L.booleen(d, "montrer", "", false);
  const Json& lignes = L.liste(d, "lignes", "", B::LIGNES_ABSENCE_MAX);
  for (std::size_t i = 0; i < lignes.size() && L.bon(); ++i)
    a.lignes.push_back(L.texte_de(lignes[i], Lecteur::indice("lignes", i), B::TEXTE_MAX));
  return rendre(L, std::move(a), raison);
}

// --- Campagne en ligne ---

namespace {

namespace C = bornes_campagne;

// Un numéro de secteur de la carte (de 0 à `secteurs` − 1).
int secteur_de(Lecteur& L, const Json& o, const char* cle, const std::string& ou, std::size_t secteurs,
               bool requis) {
  // -1 stands for an optional sector that was not given. It is outside the valid numbers, so it
  // must be tested before being used as an index.
  if (!requis && Lecteur::champ(o, cle).is_null()) return -1;
  // With an empty map the range below would be 0 to -1, which holds no number. The case is handled
  // apart to give a reason that names the real cause. With 35 sectors the range is 0 to 34, so 35
  // is already refused.
  if (secteurs == 0) {
    L.faute(Lecteur::sous(ou, cle), "secteur hors de la carte (carte vide)");
    return -1;
  }
  return static_cast<int>(L.entier(o, cle, ou, 0, static_cast<std::int64_t>(secteurs) - 1, std::nullopt));
}

// Une liste de numéros de secteurs de la carte (null : vide).
std::vector<int> secteurs_de(Lecteur& L, const Json& o, const char* cle, const std::string& ou, std::size_t secteurs,
                             std::size_t max) {
  std::vector<int> r;
  const Json& l = L.liste(o, cle, ou, max);
  const std::string chemin = Lecteur::sous(ou, cle);
  for (std::size_t i = 0; i < l.size() && L.bon(); ++i) {
    // `secteur_de` looks its number up by field name, which a list element does not have. Each
    // element is therefore put into a one-field object, so that neighbours and path steps obey
    // exactly the same range rule as a single sector field.
    const Json boite{{"n", l[i]}};
    const int n = secteur_de(L, boite, "n", Lecteur::indice(chemin, i), secteurs, true);
    // After a fault the returned number means nothing, so it is not added; the loop condition then
    // ends the walk.
    if (L.bon()) r.push_back(n);
  }
  return r;
}

// Un dictionnaire clé de coalition → nombre.
template <class T, class Lire>
std::map<std::string, T> dico_de(Lecteur& L, const Json& o, const char* cle, const std::string& ou, Lire lire) {
  // `lire` decides the type and range of the values, while this function handles the bound on the
  // number of entries, the key length and the paths. Each value is wrapped as field "v" because
  // the Lecteur methods read by name, so a lambda passed here must read "v" and use the path it is
  // given. A missing dictionary yields an empty map.
  std::map<std::string, T> r;
  const Json* d = L.objet(o, cle, ou, false, C::COALITIONS_MAX);
  if (!d) return r;
  const std::string chemin = Lecteur::sous(ou, cle);
  for (const auto& [k, v] : d->items()) {
    const std::string ouk = chemin + "." + moteur::texte_console(moteur::couper_utf8(k, 16));
    // The length is counted in bytes, as `size` does, and compared before the value is kept. The
    // fault does not leave the loop by itself; the `bon()` test after reading does, before the key
    // enters the map.
    if (k.size() > C::CLE_MAX) L.faute(ouk, "clé de coalition trop longue");
    const Json boite{{"v", v}};
    const T x = lire(boite, ouk);
    if (!L.bon()) break;
    r[k] = x;
  }
  return r;
}

SecteurCampagne lire_secteur(Lecteur& L, const Json& e, const std::string& ou, std::size_t i, std::size_t n) {
  SecteurCampagne s;
  s.id = static_cast<int>(L.entier(e, "id", ou, 0, static_cast<std::int64_t>(C::SECTEURS_MAX), std::nullopt));
  // Sectors are designated by their number, and that number is used as a position in the list. An
  // entry in place 4 must therefore say 4: a gap, a duplicate or a reordered map would make
  // neighbours and companies point to the wrong sector. `bon()` comes first so that an unread
  // number is not compared.
  if (L.bon() && s.id != static_cast<int>(i)) L.faute(Lecteur::sous(ou, "id"), "différent de sa place");
  s.col = static_cast<int>(L.entier(e, "col", ou, 0, C::GRILLE_MAX, std::nullopt));
  s.lig = static_cast<int>(L.entier(e, "lig", ou, 0, C::GRILLE_MAX, std::nullopt));
  s.nom = L.texte(e, "nom", ou, C::NOM_MAX, "");
  s.terrain = L.texte(e, "terrain", ou, 16, "");
  s.valeur = static_cast<int>(L.entier(e, "valeur", ou, 0, C::VALEUR_MAX, 0));
  s.majeur = L.booleen(e, "majeur", ou, false);
  // `n` is the size of the whole map, not the count of sectors read so far, so an early sector may
  // name a later one: in a 35-sector map, sector 0 may have 34 as a neighbour. Neither reciprocity
  // nor duplicates are checked.
  s.voisins = secteurs_de(L, e, "voisins", ou, n, C::VOISINS_MAX);
  return s;
}

EtatSecteurCampagne lire_etat_secteur(Lecteur& L, const Json& e, const std::string& ou) {
  EtatSecteurCampagne s;
  s.proprio = L.texte(e, "proprio", ou, C::CLE_MAX, "");
  s.vu = L.booleen(e, "vu", ou, false);
  // Empty outside a capture, which differs from a capture that has just begun at 0.
  s.prise = L.reel_opt(e, "prise", ou, 0.0, 1.0);
  s.prise_par = L.texte(e, "prise_par", ou, C::CLE_MAX, "");
  s.bataille = L.booleen(e, "bataille", ou, false);
  return s;
}

CompagnieCampagne lire_compagnie(Lecteur& L, const Json& e, const std::string& ou, std::size_t n) {
  CompagnieCampagne c;
  c.id = L.id(e, "id", ou, false);
  c.nom = L.texte(e, "nom", ou, C::NOM_MAX, "");
  c.coalition = L.texte(e, "coalition", ou, C::CLE_MAX, "");
  c.joueur = L.texte(e, "joueur", ou, C::NOM_MAX, "");
  // Checked against the map's size, so the company's sector can index both `carte` and `secteurs`
  // of an accepted view.
  c.secteur = secteur_de(L, e, "secteur", ou, n, true);
  c.moi = L.booleen(e, "moi", ou, false);
  c.alliance = L.booleen(e, "alliance", ou, false);
  c.delegue_a_moi = L.booleen(e, "delegue_a_moi", ou, false);
  c.kostrava = L.booleen(e, "kostrava", ou, false);
  c.dispersee = L.booleen(e, "dispersee", ou, false);
  c.en_bataille = L.booleen(e, "en_bataille", ou, false);
  c.desorganisee = L.booleen(e, "desorganisee", ou, false);
  c.absent = L.booleen(e, "absent", ou, false);
  // The exact and the approximate strength are separate optional fields; the reader neither
  // requires one of them nor fills one from the other. Nor is `force` compared with `force_max`.
  c.force = L.entier_opt(e, "force", ou, 0, C::FORCE_MAX);
  c.force_approx = L.entier_opt(e, "force_approx", ou, 0, C::FORCE_MAX);
  c.force_max = L.entier_opt(e, "force_max", ou, 0, C::FORCE_MAX);
  c.seuil = L.entier_opt(e, "seuil", ou, 0, 100);
  c.chemin = secteurs_de(L, e, "chemin", ou, n, C::SECTEURS_MAX);
  // A null "chemin" and an empty list both give an empty `chemin`. The raw field is looked at
  // again here because this flag is then the only way to tell the two apart: null gives false, []
  // gives true.
  c.chemin_liste = Lecteur::champ(e, "chemin").is_array();
  c.progres = L.reel(e, "progres", ou, 0.0, 1.0, 0.0);
  c.ravit = L.reel_opt(e, "ravit", ou, 0.0, 100.0);
  c.retranchement = L.entier(e, "retranchement", ou, 0, 3, 0);
  c.retranchement_nom = L.texte(e, "retranchement_nom", ou, C::NOM_MAX, "");
  // Tested for null first, so that a field the server withheld stays empty instead of becoming an
  // empty string. The word itself is not compared with the known postures, so code using it must
  // cope with another one.
  if (!Lecteur::champ(e, "posture").is_null()) c.posture = L.texte(e, "posture", ou, 16, std::nullopt);
  if (!Lecteur::champ(e, "delegue").is_null()) c.delegue = L.texte(e, "delegue", ou, C::NOM_MAX, std::nullopt);
  c.arrivee_s = L.reel_opt(e, "arrivee_s", ou, 0.0, C::DUREE_MAX_S);
  c.retour_dans_s = L.reel_opt(e, "retour_dans_s", ou, 0.0, C::DUREE_MAX_S);
  return c;
}

RecapCampagne lire_recap(Lecteur& L, const Json& c) {
  const std::string ou = "campagne";
  RecapCampagne r;
  // Set because the record was found. `lire_vue` does not call this function when "campagne" is
  // missing, and the default false then remains, which separates an absent record from one whose
  // fields are all at zero.
  r.present = true;
  r.id = L.texte(c, "id", ou, C::NOM_MAX, "");
  r.nom = L.texte(c, "nom", ou, C::NOM_MAX, "");
  r.phase_nom = L.texte(c, "phase_nom", ou, C::NOM_MAX, "");
  r.cycle = L.entier(c, "cycle", ou, 0, C::CYCLE_MAX, 0);
  r.phase = L.entier(c, "phase", ou, -1, C::PHASE_MAX, 0);
  r.heure = L.reel(c, "heure", ou, 0.0, C::HEURE_MAX, 0.0);
  r.reste_s = L.reel(c, "reste_s", ou, 0.0, C::DUREE_MAX_S, 0.0);
  r.points = dico_de<double>(L, c, "points", ou,
                             [&L](const Json& b, const std::string& k) { return L.reel(b, "v", k, 0.0, C::POINTS_MAX, 0.0); });
  r.joueurs = dico_de<std::int64_t>(
      L, c, "joueurs", ou, [&L](const Json& b, const std::string& k) { return L.entier(b, "v", k, 0, C::JOUEURS_MAX, 0); });
  // Open when the field is missing, in agreement with the default of the structure: only an
  // explicit false closes deployment.
  r.deploiement_ouvert = L.booleen(c, "deploiement_ouvert", ou, true);
  return r;
}

MoiCampagne lire_moi(Lecteur& L, const Json& m) {
  const std::string ou = "moi";
  MoiCampagne r;
  r.inscrit = L.booleen(m, "inscrit", ou, false);
  r.retour = L.booleen(m, "retour", ou, false);
  r.absent = L.booleen(m, "absent", ou, false);
  r.coalition = L.texte(m, "coalition", ou, C::CLE_MAX, "");
  r.coalition_nom = L.texte(m, "coalition_nom", ou, C::NOM_MAX, "");
  // The player's points may be negative, unlike the coalition totals read in `lire_recap`, whose
  // lowest value is 0.
  r.points = L.reel(m, "points", ou, -C::POINTS_MAX, C::POINTS_MAX, 0.0);
  const Json& allies = L.liste(m, "allies", ou, C::ALLIES_MAX);
  for (std::size_t i = 0; i < allies.size() && L.bon(); ++i) {
    const std::string oua = Lecteur::indice("moi.allies", i);
    if (!L.element_objet(allies[i], oua)) break;
    AllieCampagne a;
    a.nom = L.texte(allies[i], "nom", oua, C::NOM_MAX, "");
    a.absent = L.booleen(allies[i], "absent", oua, false);
    r.allies.push_back(std::move(a));
  }
  return r;
}

}  // namespace

// Uses `find` and not `[]`, which would add an empty entry for an unknown key and cannot be called
// on a const map.
std::string FicheVue::nom_coalition(const std::string& cle) const {
  const auto it = coalitions.find(cle);
  return it == coalitions.end() ? std::string() : it->second;
}

std::optional<FicheVue> lire_vue(const Json& d, std::string& raison) {
  Lecteur L;
  objet_attendu(L, d, "vue");
  FicheVue v;
  const Json& carte = L.liste(d, "carte", "", C::SECTEURS_MAX, true);
  // Taken from the raw list before any sector is read, because the neighbours of the first sector
  // already need the full size. The companies and battles further down use the same `n`, so the
  // map has to stay first.
  const std::size_t n = carte.size();
  for (std::size_t i = 0; i < n && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("carte", i);
    if (!L.element_objet(carte[i], ou)) break;
    v.carte.push_back(lire_secteur(L, carte[i], ou, i, n));
  }
  const Json& etats = L.liste(d, "secteurs", "", C::SECTEURS_MAX, true);
  // The states carry no number of their own: state i describes sector i. With 35 sectors, a list
  // of 34 or 36 states refuses the view, without which an index valid for `carte` could run past
  // the end of `secteurs`.
  if (L.bon() && etats.size() != n) L.faute("secteurs", "une entrée par secteur de la carte attendue");
  for (std::size_t i = 0; i < etats.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("secteurs", i);
    if (!L.element_objet(etats[i], ou)) break;
    v.secteurs.push_back(lire_etat_secteur(L, etats[i], ou));
  }
  const Json& cies = L.liste(d, "compagnies", "", C::COMPAGNIES_MAX);
  for (std::size_t i = 0; i < cies.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("compagnies", i);
    if (!L.element_objet(cies[i], ou)) break;
    v.compagnies.push_back(lire_compagnie(L, cies[i], ou, n));
  }
  const Json& batailles = L.liste(d, "batailles", "", C::BATAILLES_MAX);
  for (std::size_t i = 0; i < batailles.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("batailles", i);
    if (!L.element_objet(batailles[i], ou)) break;
    BatailleCampagne b;
    b.secteur = secteur_de(L, batailles[i], "secteur", ou, n, true);
    b.jouable = L.booleen(batailles[i], "jouable", ou, false);
    b.jouee = L.booleen(batailles[i], "jouee", ou, false);
    b.depuis_s = L.reel(batailles[i], "depuis_s", ou, 0.0, C::DUREE_MAX_S, 0.0);
    v.batailles.push_back(b);
  }
  if (const Json* c = L.objet(d, "campagne", "")) v.campagne = lire_recap(L, *c);
  if (const Json* m = L.objet(d, "moi", "")) v.moi = lire_moi(L, *m);
  // Reads the displayed names that `nom_coalition` looks up. The coalition keys used by sectors
  // and companies are not checked against this dictionary, which is why that method has an answer
  // for an unknown key.
  v.coalitions = dico_de<std::string>(
      L, d, "coalitions", "", [&L](const Json& b, const std::string& k) { return L.texte(b, "v", k, C::NOM_MAX, ""); });
  const Json& journal = L.liste(d, "journal", "", C::JOURNAL_MAX);
  for (std::size_t i = 0; i < journal.size() && L.bon(); ++i) {
    const std::string ou = Lecteur::indice("journal", i);
    if (!L.element_objet(journal[i], ou)) break;
    LigneJournalCampagne l;
    l.h = L.reel(journal[i], "h", ou, 0.0, C::HEURE_MAX, 0.0);
    l.texte = L.texte(journal[i], "texte", ou, C::TEXTE_MAX, "");
    v.journal.push_back(std::move(l));
  }
  return rendre(L, std::move(v), raison);
}

std::optional<std::vector<EntreeCampagne>> lire_liste_campagnes(const Json& d, std::string& raison, int* ecartees,
                                                                 bool* coupee) {
  Lecteur L;
  objet_attendu(L, d, "liste des campagnes");
  std::vector<EntreeCampagne> r;
  // The two outputs are optional and are reset before anything can fail, so the caller gets this
  // call's figures even when the same variables are reused or the list is refused.
  if (ecartees) *ecartees = 0;
  if (coupee) *coupee = false;
  // La liste entière peut être longue : seules les CAMPAGNES_MAX premières entrées sûres sont lues.
  const Json& l = Lecteur::champ(d, "campagnes");
  // Not read through `liste`, because there an excess of entries refuses the reply, whereas here
  // it only shortens the result. Null counts as an empty list; any other type than a list is a
  // fault.
  if (!l.is_null() && !l.is_array()) L.faute("campagnes", "liste attendue");
  for (std::size_t i = 0; L.bon() && l.is_array() && i < l.size(); ++i) {
    const Json& e = l[i];
    const Json& id = Lecteur::champ(e, "id");
    // The identifier goes into a request path, so only plain ASCII letters, digits, "_" and "-"
    // are allowed, from 1 to 64 bytes. "camp-07_b" passes; an empty string, "a/b" or "a b" do not.
    // The type is tested first, since `get_ref` on a value that is not a string would throw.
    const bool sur = id.is_string() && !id.get_ref<const std::string&>().empty() &&
                     id.get_ref<const std::string&>().size() <= C::ID_MAX &&
                     std::all_of(id.get_ref<const std::string&>().begin(), id.get_ref<const std::string&>().end(),
                                 [](char c) {
                                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                          c == '_' || c == '-';
                                 });
    // The entry is left out before its other fields are read, so a wrong type in one of them
    // cannot refuse the list.
    if (!sur) {
      if (ecartees) ++*ecartees;
      continue;
    }
    // This test comes after the identifier test, so `coupee` means that at least one more usable
    // entry existed. With 64 good entries followed by 3 bad ones, `coupee` stays false and
    // `ecartees` is 3; with 70 good ones, 64 are kept and `coupee` is true. Nothing after the cut
    // is examined or counted.
    if (r.size() >= C::CAMPAGNES_MAX) {
      if (coupee) *coupee = true;
      break;
    }
    // The path uses the position in the server's list, not in `r`, so that the reason points to
    // the right entry even after some were left out.
    const std::string ou = Lecteur::indice("campagnes", i);
    EntreeCampagne c;
    c.id = id.get<std::string>();
    c.nom = L.texte(e, "nom", ou, C::NOM_MAX, "");
    c.phase_nom = L.texte(e, "phase_nom", ou, C::NOM_MAX, "");
    c.cycle = L.entier(e, "cycle", ou, 0, C::CYCLE_MAX, 0);
    c.heure = L.reel(e, "heure", ou, 0.0, C::HEURE_MAX, 0.0);
    c.inscrit = L.booleen(e, "inscrit", ou, false);
    c.retour = L.booleen(e, "retour", ou, false);
    r.push_back(std::move(c));
  }
  return rendre(L, std::move(r), raison);
}

}  // namespace jeu
