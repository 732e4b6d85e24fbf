// Les commandes d'essai (serveur en mode d'essai seulement) : l'horloge d'essai (qui joue aussitôt les pas
// du monde), la coupure, le crédit de Lingots, les Crédits et l'expérience, les commandes d'État, les menaces
// de Kostrava.
#include <cmath>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
constexpr std::int64_t AVANCE_MAX = 2'592'000;  // 30 jours
constexpr double COUPURE_MAX = 600.0;
constexpr std::size_t MOTIF_MAX = 120;
constexpr std::int64_t MONTANT_MAX = 1'000'000'000;

Reponse horloge(Contexte& c) {
  auto it = c.corps.find("avance_s");
  const auto avance = it != c.corps.end() ? entier_json(*it) : std::nullopt;
  if (!avance || *avance < 0) return refus(400, "avance_s : nombre entier positif");
  if (*avance > AVANCE_MAX) return refus(400, formater("avance_s : %lld au plus", static_cast<long long>(AVANCE_MAX)));
  // L'horloge ne recule jamais ; le décalage est écrit dans la transaction de la requête.
  c.serveur.avancer_horloge(*avance);
  avancer_campagne(c);
  return reponse_ok({{"heure", static_cast<std::int64_t>(std::floor(c.serveur.heure()))},
                     {"decalage_s", c.serveur.decalage()}});
}

Reponse coupure(Contexte& c) {
  auto it = c.corps.find("secondes");
  if (it == c.corps.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0 ||
      it->get<double>() > COUPURE_MAX)
    return refus(400, "secondes : de 0 à 600");
  const double s = it->get<double>();
  c.serveur.couper_jusqu_a(c.reel + s);
  return reponse_ok({{"jusqu_a", s}});
}

Reponse crediter(Contexte& c) {
  auto m = c.corps.find("montant");
  const auto montant = m != c.corps.end() ? entier_json(*m) : std::nullopt;
  if (!montant || *montant > MONTANT_MAX || *montant < -MONTANT_MAX) return refus(400, "montant : nombre entier");
  auto t = c.corps.find("motif");
  const std::string motif = t != c.corps.end() && t->is_string() ? nettoyer_texte(t->get<std::string>(), MOTIF_MAX) : "";
  if (motif.empty()) return refus(400, "motif : 1 à 120 caractères");
  const std::int64_t solde = solde_lingots(c.db, c.compte);
  if (solde + *montant < 0) return refus(409, "solde négatif refusé");
  return reponse_ok({{"solde", mouvement_lingots(c.db, c.compte, c.maintenant, *montant, motif)}});
}
}  // namespace

void ajouter_essai(Routes& routes) {
  routes.push_back({"POST", "/v1/essai/horloge", horloge});
  routes.push_back({"POST", "/v1/essai/coupure", coupure});
  routes.push_back({"POST", "/v1/essai/crediter", crediter, true});
  routes.push_back({"POST", "/v1/essai/credits", essai_credits, true});
  routes.push_back({"POST", "/v1/essai/commandes", essai_commandes});
  routes.push_back({"POST", "/v1/essai/menaces/ia", essai_menace_ia, true, true});
}

}  // namespace serveur
