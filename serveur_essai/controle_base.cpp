#include "serveur_essai/controle_base.h"

#include <algorithm>
#include <cmath>

#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace serveur {
namespace {
using jeu::Campagne;

constexpr double VITESSE_MAX = 2.0;       // la base tourne au plus à ×2…
constexpr double ACCELERATION_MAX = 2.0;  // …et la vitesse globale du jeu peut doubler cela
constexpr double MARGE_TEMPS = 60.0;
constexpr double MARGE_CHANTIER = 5.0;
constexpr double NOUVELLE_BASE_ECART = 1.0;
constexpr double TOLERANCE_CAPACITE = 0.5;

const Json& champ(const Json& o, const char* cle) {
  static const Json rien;
  if (!o.is_object()) return rien;
  auto it = o.find(cle);
  return it == o.end() ? rien : *it;
}
double nombre(const Json& v, double defaut) {
  if (!v.is_number()) return defaut;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : defaut;
}
// Niveau d'un bâtiment d'un instantané déjà contrôlé (ou de la base neuve) ; 0 quand il manque.
int niveau(const Json& base, const std::string& b) {
  const auto n = entier_json(champ(champ(base, "batiments"), b.c_str()));
  return n ? static_cast<int>(std::clamp<std::int64_t>(*n, 0, Campagne::NIVEAU_MAX)) : 0;
}
double stock(const Json& base, const std::string& r) { return std::max(0.0, nombre(champ(champ(base, "ressources"), r.c_str()), 0.0)); }

// Les bâtiments connus : ceux de la base, puis les sites découverts.
std::vector<std::string> batiments_connus() {
  std::vector<std::string> v = Campagne::ORDRE_BATIMENTS;
  for (const auto& s : Campagne::SITES) v.push_back(s.id);
  return v;
}

// La base neuve : stocks de départ, niveau 1 partout sauf les bâtiments à construire et les sites.
const Json& base_neuve() {
  static const Json neuve = [] {
    Json b = Json::object();
    for (const auto& r : Campagne::RESSOURCES) b["ressources"][r] = Campagne::STOCKS_DEPART.at(r);
    for (const auto& n : Campagne::ORDRE_BATIMENTS) {
      const bool a_construire =
          std::find(Campagne::A_CONSTRUIRE.begin(), Campagne::A_CONSTRUIRE.end(), n) != Campagne::A_CONSTRUIRE.end();
      b["batiments"][n] = a_construire ? 0 : 1;
    }
    for (const auto& s : Campagne::SITES) b["batiments"][s.id] = 0;
    b["temps_base"] = 0.0;
    return b;
  }();
  return neuve;
}

double capacite(const Json& base, const std::string& r) {
  const auto it = Campagne::STOCK_BASE.find(r);
  if (it == Campagne::STOCK_BASE.end()) return 0.0;
  const int n = niveau(base, "entrepot");
  return n <= 0 ? it->second * 0.5 : it->second * n;
}

// Les moissonneuses d'un instantané (au plus autant que la base peut en tenir).
template <class F>
void pour_moissonneuses(const Json& base, F&& f) {
  const Json& liste = champ(base, "moissonneuses");
  if (!liste.is_array()) return;
  int vues = 0;
  for (const Json& m : liste) {
    if (vues == Campagne::MOISS_MAX) break;
    const Json& type = champ(m, "type");
    if (!type.is_string()) continue;
    const auto fiche = Campagne::MOISSONNEUSES.find(type.get<std::string>());
    if (fiche == Campagne::MOISSONNEUSES.end()) continue;
    ++vues;
    f(fiche->second, m);
  }
}

// Production d'une ressource par seconde de base, aux niveaux les plus hauts des deux instantanés.
double cadence(const std::string& r, const Json& avant, const Json& apres) {
  auto n = [&](const std::string& b) { return std::max(niveau(avant, b), niveau(apres, b)); };
  const Json& f = champ(apres, "faction");
  const jeu::Faction& faction = jeu::Factions::d(f.is_string() ? f.get_ref<const std::string&>() : std::string());
  double taux = 0.0;
  const bool produit = std::find(Campagne::PRODUITS.begin(), Campagne::PRODUITS.end(), r) != Campagne::PRODUITS.end();
  if (produit) {
    for (const auto& [nom, usine] : Campagne::USINES) {
      const double rendement = nom == "centrale" ? 1.0 : faction.usines;
      for (const auto& [sortie, quantite] : usine.sorties)
        if (sortie == r) taux += usine.cadence * n(nom) * rendement * quantite;
      if (r == "energie") taux += usine.solaire * n(nom);
    }
    return taux;
  }
  auto filet = [&](const std::string& gisement) {
    return Campagne::FILET_HEURE[n(gisement)] * Campagne::ACCEL_MAQUETTE / 3600.0;
  };
  for (const auto& [gisement, matiere] : Campagne::GISEMENTS_BASE)
    if (matiere == r) taux += filet(gisement);
  for (const auto& site : Campagne::SITES)
    if (site.matiere == r) taux += filet(site.id);
  pour_moissonneuses(apres, [&](const jeu::FicheMoissonneuse& m, const Json&) {
    if (m.matiere == r) taux += m.capacite / (m.capacite / m.recolte + m.decharge);
  });
  return taux;
}

// Ce qui peut entrer sans production : charges des moissonneuses, retour d'une expédition, primes.
double apports(const std::string& r, const Json& avant, const Json& apres, double plafond) {
  double charges = 0.0;
  pour_moissonneuses(avant, [&](const jeu::FicheMoissonneuse& m, const Json& fiche) {
    if (m.matiere == r) charges += std::clamp(nombre(champ(fiche, "charge"), 0.0), 0.0, m.capacite);
  });
  double total = std::min(charges, plafond);
  if (ecrire_json(champ(apres, "dernier_bilan")) != ecrire_json(champ(avant, "dernier_bilan"))) {
    const double rapporte = nombre(champ(champ(champ(apres, "dernier_bilan"), "rapporte_detail"), r.c_str()), 0.0);
    total += std::clamp(rapporte, 0.0, plafond);
  }
  const Json& f = champ(apres, "faction");
  const auto& prime = jeu::Factions::d(f.is_string() ? f.get_ref<const std::string&>() : std::string()).prime;
  if (prime && prime->count(r)) {
    const double primes = std::max(nombre(champ(champ(avant, "expedition"), "primes"), 0.0),
                                   nombre(champ(champ(apres, "expedition"), "primes"), 0.0));
    total += std::clamp(primes * prime->at(r), 0.0, plafond);
  }
  return total;
}
}  // namespace

std::optional<std::string> controler_base(const Json& b, std::size_t taille_corps, const std::optional<Reference>& stockee) {
  // 1. Structure.
  if (!b.is_object() || !champ(b, "ressources").is_object() || !champ(b, "batiments").is_object())
    return "base absente ou incomplète (ressources ou bâtiments manquants)";
  // 2. Version.
  const Json& v = champ(b, "version");
  const std::int64_t version = v.is_null() ? 0 : entier_json(v).value_or(Campagne::VERSION + 1);
  if (version > Campagne::VERSION || version < 0)
    return formater("version de sauvegarde %lld inconnue du serveur (%d au plus)", static_cast<long long>(version),
                    Campagne::VERSION);
  // 3. Taille.
  if (taille_corps > (4u << 20))
    return formater("base trop grande (%lld Kio, 4096 au plus)", static_cast<long long>((taille_corps + 1023) / 1024));
  // 4. Stocks.
  for (const auto& [cle, valeur] : champ(b, "ressources").items()) {
    if (!valeur.is_number() || !std::isfinite(valeur.get<double>()) || valeur.get<double>() < 0.0)
      return formater("stock de %s invalide", nettoyer_texte(cle, 32));
  }

  // La référence : la copie gardée, ou la base neuve quand l'instantané repart de zéro.
  const double t_nouveau = std::max(0.0, nombre(champ(b, "temps_base"), 0.0));
  const Json* avant = stockee ? &stockee->base : nullptr;
  bool neuve = false;
  if (avant && t_nouveau < std::max(0.0, nombre(champ(*avant, "temps_base"), 0.0)) - NOUVELLE_BASE_ECART) {
    avant = &base_neuve();
    neuve = true;
  }

  // 5. Temps de base : borné par l'horloge du serveur seule. Le rattrapage d'une absence au chargement
  // couvre un temps que le serveur a lui-même vu passer depuis la copie gardée : pas de marge à part.
  double dt = 0.0;
  if (avant) {
    dt = t_nouveau - std::max(0.0, nombre(champ(*avant, "temps_base"), 0.0));
    const double ds = std::max(0.0, stockee->ecoule_s);
    const double dt_max = VITESSE_MAX * ACCELERATION_MAX * ds + MARGE_TEMPS;
    if (!neuve && (dt < 0.0 || dt > dt_max))
      return formater("temps de base incohérent (+%lld s en %lld s)", static_cast<long long>(arrondi(dt)),
                      static_cast<long long>(arrondi(ds)));
    // Une base neuve ne porte pas plus de temps de base que l'horloge du serveur n'en a vu.
    if (neuve) dt = std::min(dt, dt_max);
  }

  // 6. Bâtiments : des niveaux entiers de 0 à 3, gagnés au plus au rythme des chantiers.
  for (const auto& [cle, valeur] : champ(b, "batiments").items()) {
    const auto n = entier_json(valeur);
    if (!n || *n < 0 || *n > Campagne::NIVEAU_MAX) {
      const std::int64_t lu = valeur.is_number() ? arrondi(valeur.get<double>()) : -1;
      return formater("niveau de %s impossible (%d → %lld en %lld s de base)", nettoyer_texte(cle, 32),
                      avant ? niveau(*avant, cle) : 0, static_cast<long long>(lu), static_cast<long long>(arrondi(dt)));
    }
  }
  if (avant) {
    const Json& chantier = champ(*avant, "chantier");
    const double en_cours = chantier.is_array() && !chantier.empty() ? std::max(0.0, nombre(champ(chantier[0], "total"), 0.0)) : 0.0;
    const double permis = dt + en_cours + MARGE_CHANTIER;
    double exige = 0.0;
    for (const std::string& nom : batiments_connus()) {
      const int n0 = niveau(*avant, nom), n1 = niveau(b, nom);
      for (int l = n0 + 1; l <= n1; ++l) exige += Campagne::BATIMENTS.at(nom).temps * l;
      if (exige > permis)
        return formater("niveau de %s impossible (%d → %d en %lld s de base)", nom, n0, n1,
                        static_cast<long long>(arrondi(dt)));
    }
  }

  // 7. Capacité de l'entrepôt.
  for (const std::string& r : Campagne::RESSOURCES) {
    const double s = stock(b, r), cap = capacite(b, r);
    if (s > cap + TOLERANCE_CAPACITE)
      return formater("%s au-dessus de la capacité de l'entrepôt (%lld pour %lld)", r, static_cast<long long>(arrondi(s)),
                      static_cast<long long>(arrondi(cap)));
  }

  // 8. Production : une hausse tient dans ce que la base a pu produire ou recevoir (une baisse passe).
  if (avant) {
    for (const std::string& r : Campagne::RESSOURCES) {
      const double gain = stock(b, r) - stock(*avant, r);
      if (gain <= 0.0) continue;
      const double cap = capacite(b, r);
      const double permis = cadence(r, *avant, b) * dt * 1.05 + 2.0 + 0.005 * cap + apports(r, *avant, b, cap);
      if (gain > permis)
        return formater("%s en hausse de %lld en %lld s de base (au plus %lld)", r, static_cast<long long>(arrondi(gain)),
                        static_cast<long long>(arrondi(dt)), static_cast<long long>(arrondi(permis)));
    }
  }
  return std::nullopt;
}

double capacite_stock(const Json& base, const std::string& ressource) { return capacite(base, ressource); }

}  // namespace serveur
