#include "serveur_essai/serveur.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "serveur_essai/campagne_monde.h"
#include "serveur_essai/controle_base.h"

namespace serveur {

Reponse reponse_ok(Json champs) {
  Json c = Json::object();
  c["ok"] = true;
  for (auto& [k, v] : champs.items()) c[k] = std::move(v);
  return {200, std::move(c)};
}

Reponse calculer_hors_verrou(std::function<std::string()> calcul) {
  Reponse r;
  r.hors_verrou = std::move(calcul);
  return r;
}

Reponse refus(int statut, const std::string& message, Json champs) {
  Json c = Json::object();
  c["ok"] = false;
  c["message"] = message;
  for (auto& [k, v] : champs.items()) c[k] = std::move(v);
  return {statut, std::move(c)};
}

// --- Fenêtres glissantes ---

std::size_t Fenetres::compter(const std::string& cle, double maintenant, double duree) {
  auto it = _f.find(cle);
  if (it == _f.end()) return 0;
  auto& d = it->second;
  while (!d.empty() && d.front() <= maintenant - duree) d.pop_front();
  const std::size_t n = d.size();
  if (n == 0) _f.erase(it);  // pas de clé gardée pour rien
  return n;
}

void Fenetres::noter(const std::string& cle, double maintenant) {
  // Des clés sans fin (identifiants inventés) ne font pas grossir la mémoire : au-delà d'un nombre de
  // clés, celles dont le dernier événement date de plus que la plus longue fenêtre sont oubliées.
  if (_f.size() >= CLES_MAX)
    std::erase_if(_f, [&](const auto& e) { return e.second.empty() || e.second.back() <= maintenant - OUBLI; });
  _f[cle].push_back(maintenant);
}

bool Fenetres::admettre(const std::string& cle, double maintenant, std::size_t max, double duree) {
  if (compter(cle, maintenant, duree) >= max) return false;
  noter(cle, maintenant);
  return true;
}

// --- Serveur ---

Serveur::Serveur(Magasin& magasin, const Horloge& horloge, Reglages reglages)
    : _magasin(magasin), _horloge(horloge), _reglages(std::move(reglages)) {
  ajouter_etat(_routes);
  ajouter_comptes(_routes);
  ajouter_bases(_routes);
  ajouter_lingots(_routes);
  ajouter_carrieres(_routes);
  ajouter_marche(_routes);
  ajouter_progression(_routes);
  ajouter_scores(_routes);
  ajouter_menaces(_routes);
  ajouter_campagne(_routes);
  ajouter_alliances(_routes);
  campagne::brancher(campagne);
  if (_reglages.essai) {
    ajouter_essai(_routes);
    ajouter_essai_campagne(_routes);
  }
  const auto d = _magasin.meta("decalage");
  _decalage = d ? std::atoll(d->c_str()) : 0;
}

void Serveur::avancer_horloge(std::int64_t secondes) {
  _decalage += secondes;
  _magasin.ecrire_meta("decalage", std::to_string(_decalage));
}

namespace {
bool commence_par(const std::string& s, const std::string& tete) { return s.compare(0, tete.size(), tete) == 0; }

// Le chemin demandé correspond-il à celui de la route ? Le segment « {id} » est rendu dans `parametre`.
bool correspond(const std::string& modele, const std::string& chemin, std::string& parametre) {
  const auto p = modele.find("{id}");
  if (p == std::string::npos) return modele == chemin;
  const std::string avant = modele.substr(0, p), apres = modele.substr(p + 4);
  if (chemin.size() <= avant.size() + apres.size() || !commence_par(chemin, avant) ||
      chemin.compare(chemin.size() - apres.size(), apres.size(), apres) != 0)
    return false;
  const std::string milieu = chemin.substr(avant.size(), chemin.size() - avant.size() - apres.size());
  if (milieu.find('/') != std::string::npos) return false;
  parametre = milieu;
  return true;
}

Reponse illisible(const Route& route) {
  if (route.genre != Genre::ordinaire) return refus(422, "sauvegarde refusée : requête illisible");
  return refus(400, "requête illisible");
}

// Un envoi de base de la forme simple, lu sans construire sa base entière : chaque membre du corps lu par
// l'analyseur, sauf la base, réduite à ses clés contrôlées ; son texte et ses membres sont rendus pour être
// gardés tels quels. Les membres d'une clé répétée prennent, comme à l'analyse, la place de la première et
// la valeur de la dernière. Rien quand le corps sort de la forme simple.
std::optional<Json> lire_envoi_simple(std::string_view texte, std::string_view& base_brute,
                                      std::vector<MembreBrut>& membres_base) {
  auto membres = decouper_objet_simple(texte, Serveur::PROFONDEUR_MAX);
  if (!membres) return std::nullopt;
  auto lire = [](std::string_view v) { return Json::parse(v.begin(), v.end(), nullptr, false); };
  Json corps = Json::object();
  int rang_base = -1;
  for (std::size_t i = 0; i < membres->size(); ++i) {
    const MembreBrut& m = (*membres)[i];
    if (m.parent != -1) continue;
    if (m.cle == "base") {
      rang_base = static_cast<int>(i);
      corps[std::string(m.cle)] = Json();
      continue;
    }
    Json v = lire(m.valeur);
    if (v.is_discarded()) return std::nullopt;
    corps[std::string(m.cle)] = std::move(v);
  }
  if (rang_base < 0) return corps;
  const MembreBrut& b = (*membres)[static_cast<std::size_t>(rang_base)];
  if (b.valeur.front() != '{') {
    // Ce n'est pas une base : le contrôle la refusera, lue entière.
    Json v = lire(b.valeur);
    if (v.is_discarded()) return std::nullopt;
    corps["base"] = std::move(v);
    return corps;
  }
  Json reduite = Json::object();
  for (const MembreBrut& m : *membres) {
    if (m.parent != rang_base) continue;
    membres_base.push_back({m.cle, m.valeur, -1});  // au premier niveau de la base
    if (std::find(CLES_CONTROLEES.begin(), CLES_CONTROLEES.end(), m.cle) == CLES_CONTROLEES.end()) continue;
    Json v = lire(m.valeur);
    if (v.is_discarded()) return std::nullopt;
    reduite[std::string(m.cle)] = std::move(v);
  }
  corps["base"] = std::move(reduite);
  base_brute = b.valeur;
  return corps;
}
}  // namespace

std::optional<Serveur::CopieLue> Serveur::copie_lue(std::int64_t compte) {
  std::lock_guard<std::mutex> l(_m_copies);
  const auto it = _copies_lues.find(compte);
  if (it == _copies_lues.end()) return std::nullopt;
  return it->second;
}

void Serveur::garder_copie_lue(std::int64_t compte, CopieLue copie) {
  std::lock_guard<std::mutex> l(_m_copies);
  if (_copies_lues.size() >= COPIES_LUES_MAX && !_copies_lues.count(compte)) _copies_lues.erase(_copies_lues.begin());
  _copies_lues[compte] = std::move(copie);
}

Serveur::MondeGarde Serveur::monde_garde() {
  std::lock_guard<std::mutex> l(_m_monde);
  return _monde;
}

void Serveur::garder_monde(std::int64_t version, std::shared_ptr<const campagne::Etat> etat) {
  std::lock_guard<std::mutex> l(_m_monde);
  _monde = {version, std::move(etat)};
}

void Serveur::garder_monde_lu(std::int64_t version, std::shared_ptr<const campagne::Etat> etat) {
  std::lock_guard<std::mutex> l(_m_monde);
  if (!_monde.etat || version > _monde.version) _monde = {version, std::move(etat)};
}

namespace {
// Une lecture qui doit écrire : elle est reprise sous le verrou de l'écrivain.
bool lecture_a_reprendre(const SQLite::Exception& e) {
  return (e.getErrorCode() & 0xff) == SQLITE_READONLY;
}

Reponse completee(Reponse r) {
  if (r.completer) {
    try {
      r.completer(r.corps);
    } catch (const std::exception&) {
      return refus(500, "erreur interne du serveur");
    }
    r.completer = nullptr;
  }
  return r;
}

Reponse refus_sqlite(const SQLite::Exception& e) {
  if (e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED) return refus(503, "serveur occupé : réessayez");
  return refus(500, "erreur interne du serveur");
}
}  // namespace

Reponse Serveur::traiter(const Requete& r) {
  Preparee p;
  if (auto rep = _preparer(r, p)) return *rep;
  if (r.methode == "GET") {
    std::optional<Reponse> lue;
    try {
      auto lecteur = _magasin.prendre_lecteur();
      try {
        lue = _traiter(r, p, *lecteur, nullptr, nullptr);
        // Une lecture qui demande un calcul hors du verrou passe par l'écrivain.
        if (lue && lue->hors_verrou) lue.reset();
      } catch (const SQLite::Exception& e) {
        if (!lecture_a_reprendre(e)) lue = refus_sqlite(e);
      } catch (const std::exception&) {
        lue = refus(500, "erreur interne du serveur");
      }
      _magasin.rendre_lecteur(std::move(lecteur));
    } catch (const std::exception&) {
      // Sans connexion lectrice, la lecture passe par l'écrivain.
    }
    if (lue) return completee(std::move(*lue));
  }
  Reponse rep;
  std::optional<std::string> calcule;
  // La dernière validation que cette requête a pu voir (la sienne, ou une réponse gardée sous sa « ref »).
  std::uint64_t vue = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> garde(_verrou);
      SQLite::Database& db = _magasin.db();
      const int changements = db.getTotalChanges();
      // Le décalage de l'horloge d'essai ne bouge en mémoire que si la transaction qui l'écrit est validée.
      const std::int64_t decalage = _decalage.load();
      bool valide = false;
      try {
        rep = _traiter(r, p, db, calcule ? &*calcule : nullptr, &valide);
      } catch (const SQLite::Exception& e) {
        rep = refus_sqlite(e);
      } catch (const std::exception&) {
        rep = refus(500, "erreur interne du serveur");
      }
      if (!valide) _decalage = decalage;
      if (!rep.hors_verrou) vue = db.getTotalChanges() != changements ? _magasin.noter_validation() : _magasin.validees();
    }
    if (!rep.hors_verrou) break;
    // Un calcul par requête : un second passage qui en redemande un est une faute.
    if (calcule) return refus(500, "erreur interne du serveur");
    try {
      calcule = rep.hors_verrou();
    } catch (const std::exception&) {
      return refus(500, "erreur interne du serveur");
    }
  }
  // La validation est dans le journal WAL (écrit, pas encore sur le disque) : un serveur tué la retrouve,
  // une coupure de courant non. La réponse attend donc, hors du verrou, qu'une synchronisation du journal
  // commencée après elle soit finie ; les requêtes qui attendent ensemble partagent la même.
  if (!_magasin.synchroniser(vue)) {
    std::fprintf(stderr, "[kervo-serveur] journal de la base non synchronisé : le disque refuse (%s)\n", std::strerror(errno));
    return refus(503, "serveur occupé : réessayez");
  }
  return completee(std::move(rep));
}

std::optional<Reponse> Serveur::_preparer(const Requete& r, Preparee& p) {
  std::string chemin = r.chemin;
  if (!_reglages.prefixe.empty()) {
    if (!commence_par(chemin, _reglages.prefixe)) return refus(404, "chemin inconnu");
    chemin.erase(0, _reglages.prefixe.size());
  }
  const bool essai = commence_par(chemin, "/v1/essai/");
  // Ordre : coupure d'essai, chemin et méthode, protocole et corps, session, référence, le reste.
  if (!essai && _horloge.monotone() < _fin_coupure.load()) return refus(503, "serveur en coupure d'essai");
  bool chemin_connu = false;
  std::string parametre;
  for (const Route& route : _routes) {
    if (!correspond(route.chemin, chemin, parametre)) continue;
    chemin_connu = true;
    if (route.methode == r.methode && !p.route) {
      p.route = &route;
      p.parametre = parametre;
    }
  }
  if (!chemin_connu) {
    if (essai) return refus(404, "commande d'essai inconnue");
    return refus(404, formater("chemin inconnu : %s", nettoyer_texte(chemin, 120)));
  }
  if (!p.route) return refus(405, formater("méthode %s refusée ici", nettoyer_texte(r.methode, 16)));
  const Route& route = *p.route;
  if (route.chemin != "/v1/etat" && (!r.protocole || *r.protocole != "1"))
    return refus(400, formater("protocole %s non pris en charge (le serveur parle le 1)",
                               r.protocole ? nettoyer_texte(*r.protocole, 16) : std::string("absent")));
  if (!r.corps.empty()) {
    // La taille d'un envoi de base est jugée par son contrôle, qui la nomme dans son refus.
    if (route.genre == Genre::ordinaire && r.corps.size() > CORPS_MAX) return refus(400, "requête trop grande (64 Kio au plus)");
    // L'analyse du corps (jusqu'à 4 Mio pour une base) se fait ici, hors du verrou de l'écrivain.
    std::optional<Json> lu;
    try {
      if (route.genre == Genre::base_gardee) lu = lire_envoi_simple(r.corps, p.base_brute, p.membres_base);
      if (!lu) {
        p.base_brute = {};
        p.membres_base.clear();
        lu = lire_json(r.corps, PROFONDEUR_MAX);
      }
    } catch (const std::exception&) {
      return refus(500, "erreur interne du serveur");
    }
    if (!lu || !lu->is_object()) return illisible(route);
    p.corps = std::move(*lu);
  }
  return std::nullopt;
}

Reponse Serveur::_traiter(const Requete& r, const Preparee& p, SQLite::Database& db, const std::string* calcule,
                          bool* valide) {
  const Route& route = *p.route;
  const Json& corps = p.corps;
  // L'écrivain prend le verrou d'écriture de la base dès le début (sa lecture ne peut plus être dépassée
  // par la remise à zéro du journal) ; une lecture reste différée.
  SQLite::Transaction transaction(db, &db == &_magasin.db() ? SQLite::TransactionBehavior::IMMEDIATE
                                                           : SQLite::TransactionBehavior::DEFERRED);
  Contexte ctx{*this, db, r, corps, 0, {}, 0.0, 0.0, p.parametre, p.base_brute, p.membres_base};
  ctx.calcule = calcule;
  ctx.maintenant = heure();
  ctx.reel = _horloge.monotone();
  // Le jeton n'est lu que sous forme d'empreinte ; un en-tête sur un chemin sans session est ignoré.
  const std::string tete = "Bearer ";
  if (r.autorisation && commence_par(*r.autorisation, tete)) {
    const std::string jeton = r.autorisation->substr(tete.size());
    if (hexa_minuscule(jeton, 64)) ctx.jeton_hache = empreinte_sha256(jeton);
  }
  if (route.session) {
    double utilise_le = 0.0;
    if (!ctx.jeton_hache.empty()) {
      SQLite::Statement q(db, "SELECT compte, utilise_le FROM jetons WHERE hache = ?");
      q.bind(1, ctx.jeton_hache);
      if (q.executeStep()) {
        ctx.compte = q.getColumn(0).getInt64();
        utilise_le = q.getColumn(1).getDouble();
      }
    }
    if (ctx.compte == 0) return refus(401, "session inconnue ou terminée : reconnectez-vous");
    // L'heure d'usage du jeton s'écrit au plus une fois par minute : une lecture n'écrit rien (pas de
    // synchronisation du disque sous le verrou du serveur pour chaque requête d'une session).
    if (utilise_le < ctx.maintenant - USAGE_JETON_S) {
      SQLite::Statement u(db, "UPDATE jetons SET utilise_le = ? WHERE hache = ? AND utilise_le < ?");
      u.bind(1, ctx.maintenant);
      u.bind(2, ctx.jeton_hache);
      u.bind(3, ctx.maintenant - USAGE_JETON_S);
      u.exec();
    }
  }

  std::string ref, empreinte;
  if (route.ref) {
    const Json& v = corps.contains("ref") ? corps["ref"] : Json();
    if (!v.is_string() || !jeton_de_caracteres(v.get_ref<const std::string&>(), 8, 64))
      return refus(400, "référence invalide");
    ref = v.get<std::string>();
    // Le renvoi d'un transfert ajoute « envoi_incertain » à un corps sinon identique.
    Json sans = corps;
    sans.erase("envoi_incertain");
    empreinte = empreinte_sha256(ecrire_json(sans));
    SQLite::Statement q(db, "SELECT chemin, empreinte, statut, reponse FROM refs WHERE compte = ? AND ref = ?");
    q.bind(1, ctx.compte);
    q.bind(2, ref);
    if (q.executeStep()) {
      if (q.getColumn(0).getString() != route.chemin || q.getColumn(1).getString() != empreinte)
        return refus(409, "référence déjà utilisée pour une autre opération");
      Reponse rejouee{q.getColumn(2).getInt(), Json::parse(q.getColumn(3).getString())};
      return rejouee;
    }
  }

  // Un refus ne change rien : ce que le gestionnaire aurait écrit avant de refuser est défait.
  db.exec("SAVEPOINT gestionnaire");
  Reponse rep = route.gestionnaire(ctx);
  if (rep.hors_verrou) return rep;  // rien n'est gardé de ce passage (la transaction est défaite)
  const bool defait = (rep.statut < 200 || rep.statut > 299) && !rep.garder;
  if (defait) db.exec("ROLLBACK TO gestionnaire");
  db.exec("RELEASE gestionnaire");

  // Le résultat définitif d'une écriture à référence s'écrit dans la même transaction que son effet.
  if (route.ref && rep.completer) rep = completee(std::move(rep));
  if (route.ref && rep.statut != 429 && rep.statut < 500) {
    SQLite::Statement purge(db, "DELETE FROM refs WHERE compte = ? AND t < ?");
    purge.bind(1, ctx.compte);
    purge.bind(2, ctx.maintenant - DUREE_REFS);
    purge.exec();
    SQLite::Statement q(db, "INSERT INTO refs(compte, ref, chemin, empreinte, statut, reponse, t) VALUES(?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, ctx.compte);
    q.bind(2, ref);
    q.bind(3, route.chemin);
    q.bind(4, empreinte);
    q.bind(5, rep.statut);
    q.bind(6, ecrire_json(rep.corps));
    q.bind(7, ctx.maintenant);
    q.exec();
  }
  transaction.commit();
  if (valide) *valide = !defait;
  return rep;
}

// --- État du serveur ---

void ajouter_etat(Routes& routes) {
  routes.push_back({"GET", "/v1/etat", [](Contexte& c) {
                      const Reglages& r = c.serveur.reglages();
                      return reponse_ok({{"protocole", 1},
                                         {"fonctions", r.fonctions},
                                         {"heure", static_cast<std::int64_t>(std::floor(c.maintenant))},
                                         {"essai", r.essai},
                                         {"nom", "serveur d'essai Ostrevalden"}});
                    }});
}

}  // namespace serveur
