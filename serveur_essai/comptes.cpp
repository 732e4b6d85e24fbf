// Comptes et sessions : création, connexion, comptes invités par secret d'appareil, rattachement,
// lecture du compte, déconnexion.
#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "scripts/base/campagne.h"
#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
constexpr std::size_t ECHECS_MAX = 5;
constexpr double ECHECS_FENETRE = 300.0;
constexpr double CREATIONS_FENETRE = 60.0;

const char* MSG_IDENTIFIANT = "identifiant : 3 à 20 caractères (lettres, chiffres, - _ .)";
const char* MSG_MOT_DE_PASSE = "mot de passe : 8 à 64 caractères";

std::string texte(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool identifiant_valide(const std::string& s) {
  if (s.size() < 3 || s.size() > 20) return false;
  for (char c : s) {
    const bool bon = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                     c == '_' || c == '.';
    if (!bon) return false;
  }
  return true;
}

// Les champs d'identité d'une création ou d'un rattachement ; un refus quand ils ne vont pas.
struct Identite {
  std::string identifiant, mot_de_passe, email;
};
std::optional<Reponse> lire_identite(const Json& corps, Identite& id) {
  id.identifiant = nettoyer_texte(texte(corps, "identifiant"), 64);
  id.mot_de_passe = texte(corps, "mot_de_passe");
  id.email = nettoyer_texte(texte(corps, "email"), 254);
  if (!identifiant_valide(id.identifiant)) return refus(400, MSG_IDENTIFIANT);
  const std::size_t n = points_de_code(id.mot_de_passe);
  if (n < 8 || n > 64) return refus(400, MSG_MOT_DE_PASSE);
  return std::nullopt;
}

bool identifiant_pris(SQLite::Database& db, const std::string& identifiant) {
  SQLite::Statement q(db, "SELECT 1 FROM comptes WHERE identifiant = ?");  // COLLATE NOCASE
  q.bind(1, identifiant);
  return q.executeStep();
}

std::string ouvrir_session(Contexte& c, std::int64_t compte) {
  const std::string jeton = secret_hexa(32);
  SQLite::Statement q(c.db, "INSERT INTO jetons(hache, compte, cree_le, utilise_le) VALUES(?, ?, ?, ?)");
  q.bind(1, empreinte_sha256(jeton));
  q.bind(2, compte);
  q.bind(3, c.maintenant);
  q.bind(4, c.maintenant);
  q.exec();
  return jeton;
}

// Le premier passage d'une création ou d'un rattachement demande l'empreinte du mot de passe, calculée
// hors du verrou du serveur ; le second l'écrit.
Reponse hacher_hors_verrou(const Identite& id) {
  return calculer_hors_verrou([mdp = id.mot_de_passe] { return hacher_mot_de_passe(mdp); });
}

std::int64_t nouveau_compte(Contexte& c, const Identite* id, const std::string& hache_appareil) {
  SQLite::Statement q(c.db,
                      "INSERT INTO comptes(identifiant, hache_mdp, email, invite, hache_appareil, cree_le, lingots) "
                      "VALUES(?, ?, ?, ?, ?, ?, 0)");
  if (id) {
    q.bind(1, id->identifiant);
    q.bind(2, *c.calcule);
    q.bind(3, id->email);
    q.bind(4, 0);
    q.bind(5);
  } else {
    q.bind(1);
    q.bind(2);
    q.bind(3, "");
    q.bind(4, 1);
    q.bind(5, hache_appareil);
  }
  q.bind(6, static_cast<std::int64_t>(std::floor(c.maintenant)));
  q.exec();
  const std::int64_t compte = c.db.getLastInsertRowid();
  mouvement_lingots(c.db, compte, c.maintenant, jeu::Campagne::LINGOTS_TEST_DEPART, "solde de départ");
  return compte;
}

Reponse session_ouverte(Contexte& c, std::int64_t compte) {
  const std::string jeton = ouvrir_session(c, compte);
  return reponse_ok({{"jeton", jeton}, {"compte", fiche_compte(c.db, compte)}});
}

Reponse creer(Contexte& c) {
  // Chaque essai compte, une fois (au premier passage, avant le calcul de l'empreinte).
  if (!c.calcule &&
      !c.serveur.fenetres.admettre("creations", c.reel, c.serveur.reglages().creations_par_minute, CREATIONS_FENETRE))
    return refus(429, "trop de créations de comptes : réessayez dans une minute");
  Identite id;
  if (auto r = lire_identite(c.corps, id)) return *r;
  if (identifiant_pris(c.db, id.identifiant)) return refus(409, "identifiant déjà pris");
  if (!c.calcule) return hacher_hors_verrou(id);
  return session_ouverte(c, nouveau_compte(c, &id, ""));
}

Reponse connexion(Contexte& c) {
  const std::string identifiant = nettoyer_texte(texte(c.corps, "identifiant"), 64);
  // Clé sans casse : « Robot1 » et « robot1 » sont le même identifiant.
  std::string cle = "echecs:";
  for (char ch : identifiant) cle.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  if (c.serveur.fenetres.compter(cle, c.reel, ECHECS_FENETRE) >= ECHECS_MAX)
    return refus(429, "trop d'essais : réessayez dans quelques minutes");
  SQLite::Statement q(c.db, "SELECT id, hache_mdp FROM comptes WHERE identifiant = ? AND hache_mdp IS NOT NULL");
  q.bind(1, identifiant);
  const bool trouve = identifiant_valide(identifiant) && q.executeStep();
  const std::string hache = trouve ? q.getColumn(1).getString() : std::string();
  if (!c.calcule) {
    // Vérifié hors du verrou, contre l'empreinte lue ici ; un identifiant inconnu coûte le même calcul
    // qu'un mauvais mot de passe : la durée ne dit rien. Le calcul rend l'empreinte vérifiée, vide sinon.
    return calculer_hors_verrou([mdp = texte(c.corps, "mot_de_passe"), hache, trouve] {
      static const std::string leurre = hacher_mot_de_passe("leurre");
      return verifier_mot_de_passe(mdp, trouve ? hache : leurre) && trouve ? hache : std::string();
    });
  }
  // L'empreinte vérifiée doit être encore celle du compte (un mot de passe changé entre-temps : refus).
  if (!trouve || c.calcule->empty() || *c.calcule != hache) {
    c.serveur.fenetres.noter(cle, c.reel);
    return refus(401, "identifiant ou mot de passe incorrect");
  }
  return session_ouverte(c, q.getColumn(0).getInt64());
}

Reponse invite(Contexte& c) {
  const std::string secret = texte(c.corps, "appareil");
  if (!hexa_minuscule(secret, 64)) return refus(400, "secret d'appareil invalide");
  const std::string hache = empreinte_sha256(secret);
  SQLite::Statement q(c.db, "SELECT id FROM comptes WHERE hache_appareil = ? AND invite = 1");
  q.bind(1, hache);
  if (q.executeStep()) return session_ouverte(c, q.getColumn(0).getInt64());
  // Un nouvel invité est une création de compte, dans la même fenêtre que les autres.
  if (!c.serveur.fenetres.admettre("creations", c.reel, c.serveur.reglages().creations_par_minute, CREATIONS_FENETRE))
    return refus(429, "trop de créations de comptes : réessayez dans une minute");
  return session_ouverte(c, nouveau_compte(c, nullptr, hache));
}

Reponse rattacher(Contexte& c) {
  SQLite::Statement q(c.db, "SELECT invite FROM comptes WHERE id = ?");
  q.bind(1, c.compte);
  if (!q.executeStep() || q.getColumn(0).getInt() == 0) return refus(409, "ce compte a déjà un identifiant");
  Identite id;
  if (auto r = lire_identite(c.corps, id)) return *r;
  if (identifiant_pris(c.db, id.identifiant)) return refus(409, "identifiant déjà pris");
  if (!c.calcule) return hacher_hors_verrou(id);
  // Même compte, même copie de base, mêmes soldes ; le secret d'appareil est libéré.
  SQLite::Statement u(c.db,
                      "UPDATE comptes SET identifiant = ?, hache_mdp = ?, email = ?, invite = 0, hache_appareil = NULL "
                      "WHERE id = ?");
  u.bind(1, id.identifiant);
  u.bind(2, *c.calcule);
  u.bind(3, id.email);
  u.bind(4, c.compte);
  u.exec();
  doter_au_rattachement(c.db, c.compte);
  const std::string jeton = c.requete.autorisation->substr(7);  // le même jeton reste valable
  return reponse_ok({{"jeton", jeton}, {"compte", fiche_compte(c.db, c.compte)}});
}

Reponse lire(Contexte& c) { return reponse_ok({{"compte", fiche_compte(c.db, c.compte)}}); }

Reponse deconnexion(Contexte& c) {
  if (!c.jeton_hache.empty()) {
    SQLite::Statement q(c.db, "DELETE FROM jetons WHERE hache = ?");
    q.bind(1, c.jeton_hache);
    q.exec();
  }
  return reponse_ok();
}
}  // namespace

std::string id_compte(std::int64_t compte) { return "e" + std::to_string(compte); }

Json fiche_compte(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT identifiant, invite, lingots, cree_le FROM comptes WHERE id = ?");
  q.bind(1, compte);
  if (!q.executeStep()) throw std::runtime_error("compte introuvable");
  return Json{{"id", id_compte(compte)},
              {"identifiant", q.getColumn(0).isNull() ? std::string() : q.getColumn(0).getString()},
              {"invite", q.getColumn(1).getInt() != 0},
              {"lingots", q.getColumn(2).getInt64()},
              {"cree_le", q.getColumn(3).getInt64()}};
}

void ajouter_comptes(Routes& routes) {
  routes.push_back({"POST", "/v1/compte/creer", creer});
  routes.push_back({"POST", "/v1/compte/connexion", connexion});
  routes.push_back({"POST", "/v1/compte/invite", invite});
  routes.push_back({"POST", "/v1/compte/rattacher", rattacher, true});
  routes.push_back({"GET", "/v1/compte", lire, true});
  // Toujours 200 ; le jeton présenté, s'il en est un, est terminé.
  routes.push_back({"POST", "/v1/compte/deconnexion", deconnexion});
}

}  // namespace serveur
