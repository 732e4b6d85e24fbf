// La copie de base de chaque compte : lecture, envoi avec son numéro de version, ses conflits et ses
// identifiants d'envoi (« id_envoi », « envoi_incertain »), contrôlée avant d'être gardée.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "serveur_essai/controle_base.h"
#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
constexpr int ENVOIS_GARDES = 20;
const char* PREFIXE_REFUS = "sauvegarde refusée : ";

struct Copie {
  bool existe = false;
  std::int64_t numero = 0, numero_base = 0;
  std::shared_ptr<const Json> base;  // nulle sans copie, ou quand la copie gardée ne se lit plus
  double ecrit_le = 0.0;
  std::string id_envoi;
};

// Ce qu'il faut du contenu de la copie : les clés contrôlées (au moins), ou la base entière.
enum class Contenu : std::uint8_t { controle, entier };

// La copie du compte ; son contenu selon `contenu`, pris à la copie déjà lue quand le magasin tient
// encore la même (même numéro, même envoi) et qu'elle suffit, sinon relu.
Copie lire_copie(Contexte& c, Contenu contenu) {
  // Par l'index de la tête : l'instantané n'est lu que s'il le faut (plus bas).
  SQLite::Statement q(c.db, "SELECT numero, ecrit_le, id_envoi, numero_base FROM bases INDEXED BY bases_tete WHERE compte = ?");
  q.bind(1, c.compte);
  Copie copie;
  if (!q.executeStep()) return copie;
  copie.existe = true;
  copie.numero = q.getColumn(0).getInt64();
  copie.ecrit_le = q.getColumn(1).getDouble();
  copie.id_envoi = q.getColumn(2).getString();
  copie.numero_base = q.getColumn(3).getInt64();
  const auto lue = c.serveur.copie_lue(c.compte);
  if (lue && lue->numero == copie.numero && lue->id_envoi == copie.id_envoi && (lue->entiere || contenu == Contenu::controle)) {
    copie.base = lue->base;
    return copie;
  }
  SQLite::Statement t(c.db, "SELECT instantane FROM bases WHERE compte = ?");
  t.bind(1, c.compte);
  if (t.executeStep()) {
    Json lue = Json::parse(t.getColumn(0).getString(), nullptr, false);
    // Une copie gardée qui ne se lit plus (écrite par un autre programme, abîmée) ne bloque pas son joueur :
    // elle compte comme absente (l'envoi suivant est jugé comme un premier envoi) et le journal le dit.
    if (lue.is_object()) {
      copie.base = std::make_shared<const Json>(std::move(lue));
    } else {
      std::fprintf(stderr, "[kervo-serveur] copie de base du compte %lld illisible : comptée comme absente\n",
                   static_cast<long long>(c.compte));
    }
  }
  return copie;
}

// Le solde de Lingots est la seule vérité : la valeur de l'appareil est toujours remplacée.
Json avec_lingots(Json base, std::int64_t solde) {
  if (base.is_object()) base["lingots_test"] = solde;
  return base;
}

Reponse lire(Contexte& c) {
  const Copie copie = lire_copie(c, Contenu::entier);
  const std::int64_t solde = solde_lingots(c.db, c.compte);
  return reponse_ok({{"numero", copie.numero},
                     {"compte", fiche_compte(c.db, c.compte)},
                     {"base", copie.base ? avec_lingots(*copie.base, solde) : Json()},
                     {"absent_s", copie.existe ? std::max(0.0, c.maintenant - copie.ecrit_le) : 0.0},
                     {"lingots", solde}});
}

Reponse refus_base(const std::string& raison) { return refus(422, PREFIXE_REFUS + raison); }

std::optional<std::string> id_envoi(const Json& corps, const char* cle, bool requis, bool& valide) {
  valide = true;
  auto it = corps.find(cle);
  if (it == corps.end()) {
    valide = !requis;
    return std::nullopt;
  }
  if (!it->is_string() || !jeton_de_caracteres(it->get_ref<const std::string&>(), 1, 64)) {
    valide = false;
    return std::nullopt;
  }
  return it->get<std::string>();
}

Reponse envoyer(Contexte& c) {
  auto b = c.corps.find("base");
  const ExamenEnvoi e = examiner_envoi(c, b != c.corps.end() ? *b : Json());
  const std::int64_t solde = solde_lingots(c.db, c.compte);
  switch (e.issue) {
    case ExamenEnvoi::Issue::refuse: return refus_base(e.raison);
    case ExamenEnvoi::Issue::conflit: return refus(409, "la base a été modifiée depuis un autre appareil");
    case ExamenEnvoi::Issue::deja_recu: return reponse_ok({{"numero", e.numero}, {"lingots", solde}});
    case ExamenEnvoi::Issue::accepte: break;
  }
  return reponse_ok({{"numero", garder_copie(c, *b, e, true)}, {"lingots", solde}});
}
}  // namespace

ExamenEnvoi examiner_envoi(Contexte& c, const Json& base) {
  // Tout défaut du contenu est un 422 : un autre statut ferait renvoyer sans fin le même instantané.
  ExamenEnvoi e;
  auto np_it = c.corps.find("numero_precedent");
  const auto np = np_it != c.corps.end() ? entier_json(*np_it) : std::nullopt;
  if (!np) {
    e.raison = "numéro précédent absent ou invalide";
    return e;
  }
  bool ok_envoi = true, ok_incertain = true;
  const auto envoi = id_envoi(c.corps, "id_envoi", true, ok_envoi);
  const auto incertain = id_envoi(c.corps, "envoi_incertain", false, ok_incertain);
  if (!ok_envoi || !ok_incertain) {
    e.raison = "identifiant d'envoi invalide";
    return e;
  }
  e.id_envoi = *envoi;

  const Copie copie = lire_copie(c, Contenu::controle);
  // L'envoi même qui a fait la copie, arrivé deux fois : rien de plus.
  if (copie.existe && *envoi == copie.id_envoi) {
    e.issue = ExamenEnvoi::Issue::deja_recu;
    e.numero = copie.numero;
    return e;
  }
  const bool normal = *np == copie.numero;
  // L'envoi précédent, resté sans réponse, avait bien fait la copie : celui-ci se pose dessus.
  const bool sur_incertain = copie.existe && incertain && *incertain == copie.id_envoi && *np == copie.numero_base;
  if (!normal && !sur_incertain) {
    e.issue = ExamenEnvoi::Issue::conflit;
    return e;
  }
  const std::optional<Reference> ref =
      copie.base ? std::optional<Reference>(Reference{*copie.base, c.maintenant - copie.ecrit_le}) : std::nullopt;
  if (auto raison = controler_base(base, c.requete.corps.size(), ref)) {
    e.raison = *raison;
    return e;
  }
  e.issue = ExamenEnvoi::Issue::accepte;
  e.numero = copie.numero;
  return e;
}

std::string texte_avec_lingots(std::string_view base, const std::vector<MembreBrut>& membres, std::int64_t solde) {
  const std::string valeur = std::to_string(solde);
  std::string t;
  t.reserve(base.size() + valeur.size() + 20);
  const char* lu = base.data();
  bool present = false;
  for (const MembreBrut& m : membres) {
    if (m.parent != -1 || m.cle != "lingots_test") continue;
    t.append(lu, m.valeur.data());
    t += valeur;
    lu = m.valeur.data() + m.valeur.size();
    present = true;
  }
  const char* fin = base.data() + base.size();
  if (present) {
    t.append(lu, fin);
    return t;
  }
  // Absent : ajouté en dernier membre, juste avant l'accolade fermante.
  const char* accolade = fin - 1;
  t.append(lu, accolade);
  bool vide = true;
  for (const MembreBrut& m : membres) vide = vide && m.parent != -1;
  t += vide ? "\"lingots_test\":" : ",\"lingots_test\":";
  t += valeur;
  t += '}';
  return t;
}

std::int64_t garder_copie(Contexte& c, const Json& base, const ExamenEnvoi& examen, bool telle_qu_envoyee) {
  const std::string& envoi = examen.id_envoi;
  const std::int64_t solde = solde_lingots(c.db, c.compte);
  const std::int64_t numero = examen.numero + 1;
  // Du texte brut envoyé, la base n'a été construite que pour ses clés contrôlées : c'est ce que la
  // mémoire garde, le magasin ayant le texte entier.
  const bool brute = telle_qu_envoyee && !c.base_brute.empty();
  auto gardee = std::make_shared<const Json>(avec_lingots(base, solde));
  SQLite::Statement q(c.db,
                      "INSERT INTO bases(compte, numero, instantane, ecrit_le, id_envoi, numero_base, niveaux) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?) "
                      "ON CONFLICT(compte) DO UPDATE SET numero = excluded.numero, instantane = excluded.instantane, "
                      "ecrit_le = excluded.ecrit_le, id_envoi = excluded.id_envoi, numero_base = excluded.numero_base, "
                      "niveaux = excluded.niveaux");
  q.bind(1, c.compte);
  q.bind(2, numero);
  q.bind(3, brute ? texte_avec_lingots(c.base_brute, c.membres_base, solde) : ecrire_json(*gardee));
  q.bind(4, c.maintenant);
  q.bind(5, envoi);
  q.bind(6, examen.numero);
  // Les niveaux des bâtiments, lus par les scores sans jamais relire la copie (les clés contrôlées
  // comprennent « batiments »).
  q.bind(7, niveaux_batiments(base));
  q.exec();
  SQLite::Statement e(c.db, "INSERT INTO envois(compte, id_envoi, numero, numero_base, recu_le) VALUES(?, ?, ?, ?, ?)");
  e.bind(1, c.compte);
  e.bind(2, envoi);
  e.bind(3, numero);
  e.bind(4, examen.numero);
  e.bind(5, c.maintenant);
  e.exec();
  SQLite::Statement purge(c.db, "DELETE FROM envois WHERE compte = ? AND numero <= ?");
  purge.bind(1, c.compte);
  purge.bind(2, numero - ENVOIS_GARDES);
  purge.exec();
  // La mémoire ne garde que les clés contrôlées (quelques Kio par compte, pour des milliers de comptes) ;
  // la base entière se relit du magasin.
  Json reduite = Json::object();
  for (const std::string_view cle : CLES_CONTROLEES)
    if (auto it = gardee->find(std::string(cle)); it != gardee->end()) reduite[std::string(cle)] = *it;
  c.serveur.garder_copie_lue(c.compte, Serveur::CopieLue{numero, envoi, std::make_shared<const Json>(std::move(reduite)), false});
  return numero;
}

void ajouter_bases(Routes& routes) {
  routes.push_back({"GET", "/v1/base", lire, true});
  routes.push_back({"PUT", "/v1/base", envoyer, true, false, Genre::base_gardee});
}

}  // namespace serveur
