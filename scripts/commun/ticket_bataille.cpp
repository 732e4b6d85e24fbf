/*
 * Converts a campaign battle ticket to and from JSON. lire_ticket checks the fields one by one and
 * stops at the first bad one, leaving its explanation in raison; en_json writes a form that uses
 * the same keys, so a stored ticket goes back through the same checks. Optional fields may be
 * missing, but a field present with a wrong type or range rejects the whole ticket.
 */
#include "scripts/commun/ticket_bataille.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

// Un identifiant renvoyé au serveur : 1 à ID_MAX caractères parmi lettres, chiffres, _ - .
bool identifiant_sur(const std::string& s) {
  // The size is counted in bytes, and an accented letter fails because its UTF-8 bytes fall
  // outside these ranges.
  return !s.empty() && s.size() <= TicketBataille::ID_MAX && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
         });
}

// Un nombre fini de `min` à `max` ; absent (ou nul) : rien. `entier` : sans partie décimale.
std::optional<double> nombre(const Json& d, const char* cle, double min, double max, bool entier, std::string& raison) {
  // An empty result has two meanings: absent leaves raison alone, invalid fills it. Callers must
  // therefore test raison after each call, not just the result.
  const auto it = d.find(cle);
  if (it == d.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) {
    raison = formater("« %s » : nombre attendu", cle);
    return std::nullopt;
  }
  const double x = it->get<double>();
  // Both bounds are accepted. With entier, 3.0 passes and 3.5 is refused.
  if (!std::isfinite(x) || x < min || x > max || (entier && x != std::floor(x))) {
    raison = formater("« %s » : hors de sa plage (de %g à %g)", cle, min, max);
    return std::nullopt;
  }
  return x;
}

}  // namespace

Json TicketBataille::en_json() const {
  Json t{{"ticket", ticket}, {"expire_dans_s", expire_dans_s}, {"campagne", campagne}, {"debut_ms", debut_ms}};
  // Un nom absent reste absent : la bataille écrit alors « ? ».
  if (!secteur_nom.empty()) t["secteur_nom"] = secteur_nom;
  // Tests presence, not value, so sector 0 is written.
  if (secteur) t["secteur"] = *secteur;
  if (rapport) t["rapport"] = *rapport;
  return t;
}

std::optional<TicketBataille> lire_ticket(const Json& d, std::string& raison) {
  // Later steps take a non-empty raison as a failure, so text left by the caller would reject a
  // good ticket.
  raison.clear();
  if (!d.is_object()) {
    raison = "ticket : objet attendu";
    return std::nullopt;
  }
  TicketBataille t;
  const auto id = d.find("ticket");
  // The order matters: the text is read only once the key is known to exist and hold a string.
  if (id == d.end() || !id->is_string() || !identifiant_sur(id->get_ref<const std::string&>())) {
    raison = formater("« ticket » : identifiant attendu (1 à %d lettres, chiffres, _ - .)", TicketBataille::ID_MAX);
    return std::nullopt;
  }
  t.ticket = id->get<std::string>();
  if (const auto s = nombre(d, "secteur", 0, TicketBataille::SECTEUR_MAX, true, raison)) t.secteur = static_cast<std::int64_t>(*s);
  if (!raison.empty()) return std::nullopt;
  if (const auto n = d.find("secteur_nom"); n != d.end() && !n->is_null()) {
    if (!n->is_string()) {
      raison = "« secteur_nom » : texte attendu";
      return std::nullopt;
    }
    t.secteur_nom = moteur::texte_ecran(n->get_ref<const std::string&>(), TicketBataille::NOM_MAX);
  }
  // Absent and 0 become the same value here, whereas rapport stays optional and keeps them apart.
  t.expire_dans_s = nombre(d, "expire_dans_s", 0.0, TicketBataille::DUREE_MAX_S, false, raison).value_or(0.0);
  if (!raison.empty()) return std::nullopt;
  t.rapport = nombre(d, "rapport", 0.0, TicketBataille::RAPPORT_MAX, false, raison);
  if (!raison.empty()) return std::nullopt;
  // La campagne : un identifiant, parfois écrit en nombre.
  if (const auto c = d.find("campagne"); c != d.end() && !c->is_null()) {
    // A number such as 42 is kept as "42"; en_json then writes it as a string, which the next
    // branch accepts on rereading. Negative or decimal numbers are refused.
    if (c->is_number_integer() && c->get<std::int64_t>() >= 0) {
      t.campagne = std::to_string(c->get<std::int64_t>());
    } else if (c->is_string() && (c->get_ref<const std::string&>().empty() || identifiant_sur(c->get<std::string>()))) {
      t.campagne = c->get<std::string>();
    } else {
      raison = "« campagne » : identifiant attendu";
      return std::nullopt;
    }
  }
  // Stays 0 when the key is absent. The upper bound, 2^62, fits in 64 bits, so the cast cannot
  // overflow.
  t.debut_ms = static_cast<std::int64_t>(
      nombre(d, "debut_ms", 0.0, static_cast<double>(TicketBataille::DEBUT_MAX_MS), true, raison).value_or(0.0));
  if (!raison.empty()) return std::nullopt;
  return t;
}

}  // namespace jeu
