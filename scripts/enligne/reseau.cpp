#include "scripts/enligne/reseau.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/donnees/alea_sur.h"
#include "moteur/donnees/coffre.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/reseau/adresse.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/lecteur_serveur.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {
// Une valeur de la réponse lue comme texte : un texte tel quel, un nombre écrit en chiffres.
std::string en_texte(const Json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>();
  if (v.is_null()) return "";
  return moteur::json_compact(v);
}

// Une adresse qu'on peut utiliser : https, lue par le vrai analyseur, sans identité ni requête.
bool adresse_sure(const std::string& a) { return moteur::analyser_adresse(a).valide; }

ReponseServeur mal_formee(ReponseServeur r, const std::string& raison) {
  return lecture_serveur::refusee(std::move(r), raison);
}
}  // namespace

namespace lecture_serveur {

ReponseServeur refusee(ReponseServeur r, const std::string& raison) {
  r.ok = false;
  r.message = formater("réponse du serveur mal formée (%s)", raison);
  moteur::avertir(r.message);
  return r;
}

std::optional<std::string> jeton(const Json& v, std::string& raison) {
  // Un jeton écrit en chiffres est pris comme texte.
  if (!v.is_string() && !v.is_number_integer()) {
    raison = "jeton absent";
    return std::nullopt;
  }
  const std::string t = v.is_string() ? v.get<std::string>() : moteur::json_compact(v);
  std::size_t i = 0;
  while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || std::string_view("-._~+/").find(t[i]) !=
                                                                                std::string_view::npos))
    ++i;
  const std::size_t corps = i;
  while (i < t.size() && t[i] == '=') ++i;
  if (corps == 0 || i != t.size() || t.size() > JETON_MAX) {
    raison = "jeton de session invalide";
    return std::nullopt;
  }
  return t;
}

namespace {
// Un entier de 0 à `max`, lu par la règle commune des valeurs du serveur, ou la raison `nom`.
std::optional<std::int64_t> entier_jusqu_a(const Json& v, std::int64_t max, const char* nom, std::string& raison) {
  Lecteur L;
  const auto n = L.entier_de(v, nom, 0, max);
  if (!n) raison = nom;
  return n;
}
}  // namespace

std::optional<Json> compte(const Json& v, std::string& raison) {
  raison = "compte";
  if (!v.is_object()) return std::nullopt;
  Lecteur L;
  Json c = Json::object();
  const Json& id = Lecteur::champ(v, "id");
  if (id.is_string()) {
    const std::string& s = id.get_ref<const std::string&>();
    if (s.empty() || s.size() > TEXTE_COMPTE_MAX) return std::nullopt;
    c["id"] = id;
  } else {
    // Écrit en chiffres : gardé en entier (il nomme les fichiers du compte).
    const auto n = L.entier_de(id, "id", 0, std::numeric_limits<std::int64_t>::max());
    if (!n) return std::nullopt;
    c["id"] = *n;
  }
  if (const Json& it = Lecteur::champ(v, "identifiant"); !it.is_null()) {
    if (!it.is_string() || it.get_ref<const std::string&>().size() > TEXTE_COMPTE_MAX) return std::nullopt;
    // Un identifiant se montre tel quel (« Connecté : %s ») : rien qui ne s'y voie ou ne s'y lise autrement.
    if (L.texte_de(it, "identifiant", TEXTE_COMPTE_MAX) != it.get_ref<const std::string&>()) return std::nullopt;
    c["identifiant"] = it;
  }
  if (!Lecteur::champ(v, "invite").is_null()) c["invite"] = L.booleen(v, "invite", "", false);
  if (const auto l = L.entier_opt(v, "lingots", "", 0, SOLDE_MAX)) c["lingots"] = *l;
  if (!L.bon()) return std::nullopt;
  raison.clear();
  return c;
}

std::optional<std::int64_t> numero(const Json& v, std::string& raison) {
  return entier_jusqu_a(v, NUMERO_MAX, "numero", raison);
}

std::optional<std::int64_t> solde(const Json& v, std::string& raison) {
  return entier_jusqu_a(v, SOLDE_MAX, "solde", raison);
}

std::optional<BaseServeur> base(const Json& d, std::string& raison) {
  BaseServeur b;
  if (!d.is_object()) {
    raison = "base";
    return std::nullopt;
  }
  const auto n = numero(d.contains("numero") ? d["numero"] : Json(0), raison);
  if (!n) return std::nullopt;
  b.numero = *n;
  if (const auto it = d.find("base"); it != d.end() && !it->is_null()) {
    if (!it->is_object()) {
      raison = "base";
      return std::nullopt;
    }
    b.base = *it;
  }
  // Une absence est un nombre ; négative ou démesurée, elle est ramenée à sa plage.
  Lecteur L;
  const auto absent = L.reel_opt(d, "absent_s", "", std::numeric_limits<double>::lowest(),
                                 std::numeric_limits<double>::max());
  if (!L.bon()) {
    raison = "absent_s";
    return std::nullopt;
  }
  if (absent) b.absent_s = std::clamp(*absent, 0.0, ABSENCE_MAX_S);
  if (const auto it = d.find("compte"); it != d.end()) {
    b.compte = compte(*it, raison);
    if (!b.compte) return std::nullopt;
  }
  return b;
}

}  // namespace lecture_serveur

Reseau::Reseau() : moteur::Noeud("Reseau") {
  regler_mode(moteur::ModeTraitement::toujours);
  // Les sauvegardes des autres arbres (essais côte à côte) et celles d'une campagne hors de l'arbre ne sont
  // pas les nôtres.
  Campagne::sauvegarde_annoncee().connecter(this, [this](const Campagne& c, const moteur::Json& instantane) {
    if (en_ligne() && arbre() && c.arbre() == arbre()) base_modifiee(instantane);
  });
}

bool Reseau::direct_hors_ligne() { return Campagne::depart_hors_ligne(); }

void Reseau::entree_arbre() {
  if (_demarre) return;
  _demarre = true;
  if (moteur::Arguments::a("--autotest")) _config = CONFIG_ESSAI;
  // Le robot d'essai épingle le certificat du serveur d'essai qu'on lui donne (jamais hors essai).
  const auto donne = moteur::Arguments::a("--autotest") ? moteur::Arguments::valeur("--certificat-serveur") : std::nullopt;
  const std::string chemin_cert = donne ? *donne : moteur::Fichiers::chemin_programme(CERTIFICAT);
  if (moteur::Fichiers::existe(chemin_cert))
    if (auto pem = moteur::Fichiers::lire(chemin_cert, 1 << 20)) _cert = *pem;
  charger_config();
  if (auto v = moteur::Arguments::valeur("--serveur")) {
    // Une adresse en clair ou mal formée n'est jamais prise, d'où qu'elle vienne.
    if (adresse_sure(*v))
      adresse = *v;
    else
      moteur::avertir(formater("--serveur : adresse refusée (%s), %s gardée",
                               moteur::analyser_adresse(*v).erreur, adresse));
  }
}

// --- Réglages ---

void Reseau::charger_config() {
  moteur::Reglages r;
  if (!r.charger(moteur::Fichiers::chemin_utilisateur(_config))) return;
  const std::string a = r.texte("serveur", "adresse", ADRESSE_DEFAUT);
  if (adresse_sure(a))
    adresse = a;
  else
    moteur::avertir(formater("%s : adresse du serveur refusée (%s), %s gardée", _config,
                             moteur::analyser_adresse(a).erreur, adresse));
  {
    // La fiche gardée est lue comme celle du serveur : un fichier retouché n'y met pas plus.
    std::string raison;
    compte = lecture_serveur::compte(r.dictionnaire("session", "compte"), raison).value_or(Json::object());
  }
  _serveur_session = r.texte("session", "serveur", adresse);
  // Les secrets de l'appareil, un par serveur ; l'ancienne forme (un seul secret et son serveur) y entre.
  _secrets.clear();
  const Json lus = r.dictionnaire("appareil", "secrets");
  for (const auto& [serveur, secret] : lus.items())
    if (secret.is_string() && !secret.get_ref<const std::string&>().empty())
      _secrets[serveur] = secret.get<std::string>();
  const std::string ancien_serveur = r.texte("appareil", "serveur", adresse);
  if (const std::string ancien = r.texte("appareil", "secret"); !ancien.empty())
    _secrets.try_emplace(adresse_normalisee(ancien_serveur), ancien);
  // Un fichier qui tient encore les secrets est toujours lu ; avec un coffre, ils y passent.
  const bool anciens = r.a("session", "jeton") || r.a("appareil", "secret") || !_secrets.empty();
  jeton = r.texte("session", "jeton");
  if (moteur::Coffre::disponible() && !anciens) {
    jeton = moteur::Coffre::lire("jeton", _serveur_session).value_or("");
    // Le coffre d'avant rangeait le secret sous l'adresse telle qu'écrite.
    if (auto v = moteur::Coffre::lire("appareil", ancien_serveur); v && !v->empty())
      if (!moteur::Coffre::lire("appareil", adresse_normalisee(ancien_serveur)))
        _secrets[adresse_normalisee(ancien_serveur)] = *v;
  }
  _serveur_appareil = adresse_normalisee(adresse);
  appareil = _secret_range(_serveur_appareil);
  if (moteur::Coffre::disponible() && (anciens || !_secrets.empty())) enregistrer_config();
}

std::string Reseau::_secret_range(const std::string& serveur) const {
  if (auto it = _secrets.find(serveur); it != _secrets.end()) return it->second;
  if (moteur::Coffre::disponible()) return moteur::Coffre::lire("appareil", serveur).value_or("");
  return "";
}

bool Reseau::enregistrer_config() {
  if (_serveur_appareil.empty()) _serveur_appareil = adresse_normalisee(adresse);
  if (!appareil.empty()) _secrets[_serveur_appareil] = appareil;
  const std::string chemin = moteur::Fichiers::chemin_utilisateur(_config);
  moteur::Reglages r;
  r.regler("serveur", "adresse", adresse);
  r.regler("session", "compte", compte.is_object() ? compte : Json::object());
  r.regler("session", "serveur", _serveur_session);
  // Le jeton va au coffre du bureau quand il le prend ; sinon dans ce fichier privé.
  const bool coffre = moteur::Coffre::disponible();
  const bool jeton_range = coffre && (jeton.empty() ? moteur::Coffre::effacer("jeton", _serveur_session)
                                                     : moteur::Coffre::ecrire("jeton", _serveur_session, jeton));
  if (!jeton_range) r.regler("session", "jeton", jeton);
  // Les secrets de l'appareil, un par serveur : jamais celui d'un autre serveur n'est perdu. Ceux que le
  // fichier tient déjà (une autre instance du jeu a pu en ranger un) sont gardés.
  _secret_sur = appareil.empty();
  if (coffre) {
    for (auto it = _secrets.begin(); it != _secrets.end();) {
      if (moteur::Coffre::ecrire("appareil", it->first, it->second)) {
        if (it->first == _serveur_appareil) _secret_sur = true;
        it = _secrets.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!_secrets.empty()) {
    moteur::Reglages present;
    Json tous = present.charger(chemin) ? present.dictionnaire("appareil", "secrets") : Json::object();
    if (!tous.is_object()) tous = Json::object();
    for (const auto& [serveur, secret] : _secrets) tous[serveur] = secret;
    r.regler("appareil", "secrets", tous);
  }
  // Le fichier garde des secrets : lisible par l'utilisateur seul dès sa création.
  const bool ecrit = r.sauver(chemin, true);
  // Le secret de l'appareil n'est sûr qu'écrit quelque part : le coffre, ou ce fichier.
  if (ecrit && _secrets.count(_serveur_appareil)) _secret_sur = true;
  return ecrit;
}

std::string Reseau::regler_adresse(const std::string& texte) {
  std::string a = moteur::rogner(texte);
  if (!a.empty() && a.back() == '/') a.pop_back();
  if (a.rfind("https://", 0) != 0) {
    if (a.rfind("http://", 0) == 0) return "l'adresse doit commencer par https:// (liaison chiffrée)";
    a = "https://" + a;
  }
  const auto lue = moteur::analyser_adresse(a);
  if (!lue.valide) return formater("adresse du serveur invalide (%s)", lue.erreur);
  const std::string avant = adresse;
  adresse = a;
  // Une adresse qui ne peut pas être écrite n'est pas dite enregistrée : l'ancienne reste.
  if (!enregistrer_config()) {
    adresse = avant;
    return "adresse non enregistrée : les réglages n'ont pas pu être écrits";
  }
  return "";
}

std::string Reseau::hote(const std::string& a) {
  std::string h = a;
  if (h.rfind("https://", 0) == 0) h = h.substr(8);
  if (h.rfind("http://", 0) == 0) h = h.substr(7);
  h = h.substr(0, h.find('/'));
  if (!h.empty() && h[0] == '[') {
    const auto f = h.find(']');
    return h.substr(1, f == std::string::npos ? std::string::npos : f - 1);
  }
  return h.substr(0, h.find(':'));
}

moteur::OptionsTls Reseau::options_tls() const {
  moteur::OptionsTls o;
  // Le certificat d'essai n'est l'autorité que d'un serveur sur cette machine (boucle locale).
  if (!_cert.empty() && moteur::analyser_adresse(adresse).bouclage) o.certificat_pem = _cert;
  return o;
}

std::string Reseau::texte_resultat(moteur::ResultatTransport r) {
  switch (r) {
    case moteur::ResultatTransport::tls_refuse: return "certificat du serveur refusé (liaison non sûre)";
    case moteur::ResultatTransport::delai_depasse: return "le serveur ne répond pas";
    case moteur::ResultatTransport::hote_introuvable: return "adresse du serveur introuvable";
    case moteur::ResultatTransport::trop_grande: return "réponse trop grande";
    default: return "serveur injoignable";
  }
}

bool Reseau::_session_ici() const {
  return !jeton.empty() && adresse_normalisee(_serveur_session) == adresse_normalisee(adresse);
}

std::string Reseau::adresse_normalisee(const std::string& a) {
  const auto lue = moteur::analyser_adresse(a);
  if (!lue.valide) return a;
  std::string h = lue.hote;
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
  if (h.find(':') != std::string::npos) h = "[" + h + "]";
  return "https://" + h + (lue.port.empty() || lue.port == "443" ? "" : ":" + lue.port) + lue.chemin;
}

std::string Reseau::cle_serveur() const {
  // FNV-1a 32 bits de l'adresse : court, stable d'une version à l'autre.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : adresse) h = (h ^ c) * 16777619u;
  return formater("%08x", static_cast<std::int64_t>(h));
}

std::string Reseau::cle_compte() const {
  std::string id = compte.is_object() && compte.contains("id") ? en_texte(compte["id"]) : "";
  // Un identifiant du serveur ne nomme un fichier que fait de lettres, chiffres, « - » et « _ » ;
  // sinon il est écrit en hexadécimal.
  bool sur = !id.empty() && id.size() <= 64;
  for (unsigned char c : id) sur = sur && (std::isalnum(c) || c == '-' || c == '_');
  if (id.empty()) id = "x";
  else if (!sur) {
    std::string hex;
    for (unsigned char c : id) hex += formater("%02x", static_cast<int>(c));
    id = "h" + hex.substr(0, 128);
  }
  return cle_serveur() + "_" + id;
}

std::string Reseau::echanger_certificat_essai(std::string pem) {
  if (!moteur::Arguments::a("--autotest")) return "";
  std::swap(_cert, pem);
  return pem;
}

moteur::Tache<ReponseServeur> Reseau::requete(std::string methode, std::string chemin, Json corps,
                                              std::optional<std::string> comme) {
  ReponseServeur rep;
  const auto lue = moteur::analyser_adresse(adresse);
  if (!lue.valide || chemin.rfind("/v1/", 0) != 0) {
    rep.reseau = true;
    rep.message = formater("adresse du serveur invalide (%s)", adresse);
    co_return rep;
  }
  moteur::RequeteHttp r;
  r.methode = methode;
  r.url = adresse + chemin;
  r.delai_s = ATTENTE;
  r.tls = options_tls();
  r.entetes = {"Content-Type: application/json", "Accept: application/json",
               formater("X-Kervo-Protocole: %d", PROTOCOLE)};
  if (comme) {
    if (!comme->empty()) r.entetes.push_back("Authorization: Bearer " + *comme);
  } else if (_session_ici()) {
    r.entetes.push_back("Authorization: Bearer " + jeton);
  }
  if (!corps.is_null()) r.corps = moteur::json_compact(corps);
  moteur::Lien<moteur::ClientHttps> client = creer<moteur::ClientHttps>("Requete");
  moteur::Futur<moteur::ReponseHttp> futur = client->envoyer(std::move(r));
  const moteur::ReponseHttp h = co_await futur;
  if (auto* c = client.get()) c->liberer();
  if (h.resultat == moteur::ResultatTransport::demarrage_impossible) {
    rep.reseau = true;
    rep.message = formater("adresse du serveur invalide (%s)", adresse);
    co_return rep;
  }
  if (h.resultat != moteur::ResultatTransport::succes) {
    rep.reseau = true;
    rep.partie = h.envoyee;
    rep.message = texte_resultat(h.resultat);
    co_return rep;
  }
  Json d = moteur::json_lire(h.corps);
  rep.d = d.is_object() ? std::move(d) : Json::object();
  rep.code = static_cast<int>(h.statut);
  rep.ok = rep.code >= 200 && rep.code <= 299 && rep.d.contains("ok") && rep.d["ok"].is_boolean() &&
           rep.d["ok"].get<bool>();
  if (!rep.ok) {
    // Le message du serveur va à l'écran et à la console : nettoyé et borné dès ici, une fois pour toutes.
    rep.message = rep.d.contains("message") && !rep.d["message"].is_null()
                      ? moteur::texte_ecran(en_texte(rep.d["message"]), MESSAGE_MAX)
                      : formater("réponse inattendue du serveur (%d)", rep.code);
    // Le nom d'erreur d'un refus (« conflit », « prix »…) n'est pris que s'il en a la forme.
    if (const auto it = rep.d.find("erreur"); it != rep.d.end() && it->is_string()) {
      const std::string& e = it->get_ref<const std::string&>();
      const bool forme = !e.empty() && e.size() <= ReponseServeur::ERREUR_MAX && std::all_of(e.begin(), e.end(), [](char x) {
        return (x >= 'a' && x <= 'z') || (x >= '0' && x <= '9') || x == '_';
      });
      if (forme) rep.erreur = e;
    }
  }
  co_return rep;
}

moteur::Tache<ReponseServeur> Reseau::etat_serveur() {
  ReponseServeur r = co_await requete("GET", "/v1/etat");
  if (r.ok) {
    std::string raison;
    auto e = lire_etat(r.d, raison);
    if (!e) co_return mal_formee(std::move(r), raison);
    const std::int64_t p = e->protocole;
    _etat_lu = std::move(*e);
    if (p != PROTOCOLE) {
      r.ok = false;
      r.message = formater("version du serveur incompatible (protocole %d, le jeu parle le %d)", p, PROTOCOLE);
    }
  }
  co_return r;
}

// --- Session ---

ReponseServeur Reseau::_ouvrir_session(const ReponseServeur& r) {
  if (!r.ok) return r;
  // Rien n'est pris d'une réponse dont le jeton ou le compte est mal formé : la session d'avant reste. Sans
  // jeton (ou sans compte), celui qu'on tient reste.
  std::string raison;
  std::optional<std::string> j = jeton;
  if (r.d.contains("jeton") && !r.d["jeton"].is_null()) j = lecture_serveur::jeton(r.d["jeton"], raison);
  if (!j) return mal_formee(r, raison);
  std::optional<Json> c = compte;
  if (r.d.contains("compte") && !r.d["compte"].is_null()) c = lecture_serveur::compte(r.d["compte"], raison);
  if (!c) return mal_formee(r, raison);
  jeton = *j;
  compte = *c;
  _serveur_session = adresse;
  enregistrer_config();
  return r;
}

moteur::Tache<ReponseServeur> Reseau::creer_compte(std::string identifiant, std::string mot_de_passe, std::string email) {
  Json c = {{"identifiant", identifiant}, {"mot_de_passe", mot_de_passe}, {"email", email}};
  co_return _ouvrir_session(co_await requete("POST", "/v1/compte/creer", std::move(c)));
}

moteur::Tache<ReponseServeur> Reseau::connexion(std::string identifiant, std::string mot_de_passe) {
  Json c = {{"identifiant", identifiant}, {"mot_de_passe", mot_de_passe}};
  co_return _ouvrir_session(co_await requete("POST", "/v1/compte/connexion", std::move(c)));
}

moteur::Tache<ReponseServeur> Reseau::invite() {
  // Un secret par serveur : celui d'un autre serveur est gardé tel quel, et reviendra avec lui.
  if (const std::string ici = adresse_normalisee(adresse); _serveur_appareil != ici) {
    if (!appareil.empty() && !_serveur_appareil.empty()) _secrets[_serveur_appareil] = appareil;
    _serveur_appareil = ici;
    appareil = _secret_range(ici);
  }
  if (appareil.size() < 32) {
    const std::string s = moteur::hex_sur(32);
    if (s.empty()) {
      ReponseServeur r;
      r.message = "tirage du secret de l'appareil impossible";
      co_return r;
    }
    appareil = s;
    // Un compte invité dont le secret n'est écrit nulle part serait perdu au prochain démarrage : sans
    // écriture, pas de compte.
    enregistrer_config();
    if (!_secret_sur) {
      appareil.clear();
      _secrets.erase(_serveur_appareil);
      ReponseServeur r;
      r.message = "le secret de cet appareil n'a pas pu être enregistré (réglages illisibles ou disque plein) : "
                  "jouer en invité est impossible pour l'instant";
      co_return r;
    }
  }
  Json corps = Json::object();
  corps["appareil"] = appareil;
  co_return _ouvrir_session(co_await requete("POST", "/v1/compte/invite", std::move(corps)));
}

moteur::Tache<ReponseServeur> Reseau::rattacher(std::string identifiant, std::string mot_de_passe, std::string email) {
  Json c = {{"identifiant", identifiant}, {"mot_de_passe", mot_de_passe}, {"email", email}};
  co_return _ouvrir_session(co_await requete("POST", "/v1/compte/rattacher", std::move(c)));
}

moteur::Tache<ReponseServeur> Reseau::reprendre() {
  if (!_session_ici()) {
    ReponseServeur r;
    r.code = 401;
    r.message = "pas de session";
    co_return r;
  }
  ReponseServeur r = co_await requete("GET", "/v1/compte");
  if (r.ok) {
    std::string raison;
    if (r.d.contains("compte") && !r.d["compte"].is_null()) {
      if (auto c = lecture_serveur::compte(r.d["compte"], raison))
        compte = std::move(*c);
      else
        r = mal_formee(r, raison);
    }
  } else if (r.code == 401) {
    jeton.clear();
    enregistrer_config();
  }
  co_return r;
}

moteur::Tache<> Reseau::deconnexion() {
  if (_session_ici()) (void)co_await requete("POST", "/v1/compte/deconnexion", Json::object());
  quitter_session();
}

void Reseau::quitter_session() {
  jeton.clear();
  compte = Json::object();
  mode.clear();
  numero = 0;
  file.vider_session();
  _incertain.clear();
  _ref_incertaine.clear();
  _objet_incertain.clear();
  _solde_a_relire = false;
  _base_serveur_illisible = false;
  enregistrer_config();
  if (arbre()) arbre()->regler_quitter_sur_fermeture(true);
  liaison_change.emettre();
}

std::string Reseau::nom_compte() const {
  if (!compte.is_object() || compte.empty()) return "";
  const std::string id = moteur::json_texte(compte, "identifiant");
  if (moteur::json_booleen(compte, "invite") || id.empty()) return "Invité";
  return id;
}

std::string Reseau::texte_liaison() const {
  if (mode == "hors_ligne") return "Hors ligne";
  if (mode != "en_ligne") return "";
  if (file.liaison == "coupee") return "Liaison coupée";
  if (file.liaison == "session") return "Session expirée";
  std::string n = nom_compte();
  // En ligne sans compte encore lu : rien à nommer.
  if (n.empty()) return "En ligne";
  if (moteur::longueur_utf8(n) > 14) n = std::string(moteur::couper_utf8(n, 13)) + "…";
  return "En ligne · " + n;
}

// --- Base ---

std::string Reseau::_fichier_meta() const { return formater("compte_%s.meta", cle_compte()); }

void Reseau::_ecrire_meta(bool non_envoye) const {
  moteur::Reglages r;
  r.regler("base", "numero", numero);
  r.regler("base", "non_envoye", non_envoye);
  if (!r.sauver(moteur::Fichiers::chemin_utilisateur(_fichier_meta())))
    moteur::avertir(formater("fiche du compte non écrite : %s", _fichier_meta()));
}

moteur::Tache<ReponseServeur> Reseau::charger_base() {
  ReponseServeur r = co_await requete("GET", "/v1/base");
  if (r.ok) {
    // Lue une fois ici : mal formée, rien n'en est pris (ni numéro, ni compte, ni base).
    std::string raison;
    auto b = lecture_serveur::base(r.d, raison);
    if (!b) co_return mal_formee(r, raison);
    numero = b->numero;
    if (b->compte) compte = *b->compte;
    _base_lue = std::move(*b);
  }
  co_return r;
}

moteur::Tache<ReponseServeur> Reseau::envoyer_base(Json base) {
  const std::string id = moteur::hex_sur(12);
  Json corps = {{"base", std::move(base)}, {"numero_precedent", numero}, {"id_envoi", id}};
  if (!_incertain.empty()) corps["envoi_incertain"] = _incertain;
  ReponseServeur r = co_await requete("PUT", "/v1/base", std::move(corps));
  if (r.reseau) {
    _incertain = id;
    co_return r;
  }
  _incertain.clear();
  if (r.ok) {
    std::string raison;
    const auto n = lecture_serveur::numero(r.d.contains("numero") ? r.d["numero"] : Json(nullptr), raison);
    // Reçue sans numéro lisible : le prochain envoi part du numéro connu, le serveur dira le conflit.
    if (n) numero = *n;
    else moteur::avertir("réponse du serveur mal formée (numero) : numéro de la base gardé");
    ++envois_reussis;
    std::string sans;
    if (r.d.contains("lingots"))
      if (const auto s = lecture_serveur::solde(r.d["lingots"], sans)) _lingots(*s);
    _ecrire_meta(false);
  }
  co_return r;
}

void Reseau::base_modifiee(const Json& instantane) {
  file.mettre_en_file(std::make_shared<const Json>(instantane));
  _ecrire_meta(true);
}

void Reseau::traiter(double delta) {
  if (!en_ligne() || _base_serveur_illisible) return;
  switch (file.avancer(delta)) {
    case FileEnvoi::Geste::envoyer: lancer(_envoyer()); break;
    case FileEnvoi::Geste::reessayer: lancer(_reessayer()); break;
    case FileEnvoi::Geste::rien: break;
  }
}

void Reseau::_suivre(FileEnvoi::Suite s) {
  if (s.a_garder) _garder_conflit(*s.a_garder);
  if (!s.journal.empty()) moteur::journal(moteur::texte_console(s.journal));
  if (!s.annonce.empty()) annonce.emettre(s.annonce, s.vert ? VERT : ORANGE);
  // Au retour de la liaison, le solde d'une dépense à l'issue inconnue est relu.
  if (s.vert && _solde_a_relire) lancer(lingots_serveur());
  if (s.liaison_changee) liaison_change.emettre();
  if (s.recharger) lancer(recharger());
}

void Reseau::_garder_conflit(const Json& instantane) {
  // La base abandonnée par le conflit n'est pas perdue : une copie à côté de la sauvegarde du compte,
  // « <tête>.json » puis « <tête>-2.json », « -3 »… ; les COPIES_CONFLIT plus récentes seules restent.
  const std::string tete = formater("compte_%s.conflit", cle_compte());
  std::vector<std::pair<std::int64_t, std::string>> copies;
  for (const std::string& f : moteur::Fichiers::lister(moteur::Fichiers::dossier_utilisateur())) {
    if (f == tete + ".json") {
      copies.emplace_back(1, f);
      continue;
    }
    if (f.rfind(tete + "-", 0) != 0 || f.size() <= tete.size() + 6 || f.substr(f.size() - 5) != ".json") continue;
    const std::string n = f.substr(tete.size() + 1, f.size() - tete.size() - 6);
    if (n.empty() || n.size() > 9 || !std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    copies.emplace_back(std::stoll(n), f);
  }
  std::sort(copies.begin(), copies.end());
  const std::int64_t suivant = copies.empty() ? 1 : copies.back().first + 1;
  const std::string nom = suivant == 1 ? tete + ".json" : formater("%s-%d.json", tete, suivant);
  if (!moteur::Fichiers::ecrire_atomique(moteur::Fichiers::chemin_utilisateur(nom), moteur::json_compact(instantane))) {
    moteur::avertir(formater("copie de la base en conflit impossible : %s", nom));
    return;
  }
  copies.emplace_back(suivant, nom);
  for (std::size_t i = 0; i + COPIES_CONFLIT < copies.size(); ++i)
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(copies[i].second));
  annonce.emettre(formater("La base remplacée par celle du serveur est gardée sur l'appareil dans %s", nom), ORANGE);
}

moteur::Tache<> Reseau::_envoyer() {
  auto pris = file.prendre();
  if (!pris) {
    file.envoi_en_cours = false;
    co_return;
  }
  ReponseServeur r = co_await envoyer_base(*pris);
  _suivre(file.envoi_fini(std::move(pris), r.reseau, r.code, r.message));
}

moteur::Tache<> Reseau::_reessayer() {
  file.envoi_en_cours = true;
  ReponseServeur r = co_await etat_serveur();
  if (!r.ok || file.file_vide()) {
    _suivre(file.essai_fini(r.ok, r.message));
    co_return;
  }
  // L'envoi reste marqué en cours d'ici à la fin de l'envoi : aucune image ne relance d'essai entre-temps.
  co_await _envoyer();
}

moteur::Tache<bool> Reseau::vider(double attente) {
  const std::int64_t fin = moteur::Horloges::monotone_us() + static_cast<std::int64_t>(attente * 1e6);
  while (file.envoi_en_cours && moteur::Horloges::monotone_us() < fin) co_await moteur::image_suivante();
  // Un envoi encore en cours : on n'en lance pas un second à côté.
  if (file.envoi_en_cours) co_return false;
  if (file.file_vide()) co_return true;
  if (file.liaison != "ok") co_return false;
  co_await _envoyer();
  co_return file.file_vide();
}

moteur::Json Reseau::base_non_envoyee() const {
  moteur::Reglages r;
  if (!r.charger(moteur::Fichiers::chemin_utilisateur(_fichier_meta()))) return nullptr;
  if (!r.booleen("base", "non_envoye", false)) return nullptr;
  if (r.entier("base", "numero", -1) != numero) return nullptr;
  const auto texte = moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur(formater("compte_%s.json", cle_compte())));
  if (!texte) return nullptr;
  Json j = moteur::json_lire(*texte);
  return j.is_object() ? j : Json(nullptr);
}

std::string Reseau::garder_base_serveur(const Json& base) const {
  const std::string nom = formater("compte_%s.serveur.json", cle_compte());
  if (moteur::Fichiers::ecrire_atomique(moteur::Fichiers::chemin_utilisateur(nom), moteur::json_compact(base))) return nom;
  moteur::avertir(formater("copie de la base du serveur impossible : %s", nom));
  return "";
}

moteur::Tache<> Reseau::recharger() {
  ReponseServeur r = co_await charger_base();
  auto* c = arbre() ? arbre()->service<Campagne>() : nullptr;
  if (!r.ok || !c || !_base_lue.base.is_object()) co_return;
  if (!c->charger_depuis_serveur(_base_lue.base, _base_lue.absent_s)) {
    // Une base du serveur qu'on ne sait pas appliquer n'est jamais écrasée par un envoi par-dessus.
    _base_serveur_illisible = true;
    const std::string copie = garder_base_serveur(_base_lue.base);
    annonce.emettre(std::string("La base du serveur n'a pas pu être lue : elle n'est pas remplacée, les envois sont "
                                "suspendus") +
                        (copie.empty() ? "" : formater(" (copie gardée dans %s)", copie)),
                    ORANGE);
    co_return;
  }
  _base_serveur_illisible = false;
  // L'écran de la base, hors d'une visite depuis une bataille suspendue, se refait sur la base relue.
  if (arbre() && arbre()->nom_ecran_courant() == "base_arriere" && !c->combat_en_attente.valide())
    arbre()->changer_ecran("base_arriere");
}

void Reseau::_lingots(std::int64_t solde) {
  if (!compte.is_object()) compte = Json::object();
  compte["lingots"] = solde;
  if (auto* c = arbre() ? arbre()->service<Campagne>() : nullptr)
    c->lingots_test = static_cast<int>(std::clamp<std::int64_t>(solde, 0, Campagne::ID_MAX));
}

moteur::Tache<ReponseServeur> Reseau::depenser(Json objet) {
  const std::string quoi = moteur::json_compact(objet);
  // La même dépense qu'une dépense restée sans réponse reprend sa référence : jamais deux débits.
  const std::string ref = !_ref_incertaine.empty() && _objet_incertain == quoi ? _ref_incertaine : moteur::hex_sur(12);
  const Json corps = {{"objet", std::move(objet)}, {"ref", ref}};
  ReponseServeur r = co_await requete("POST", "/v1/lingots/depenser", corps);
  if (r.reseau) {
    // Un seul renvoi, du même corps et de la même référence : le serveur ne l'applique qu'une fois.
    co_await moteur::attendre_reel(ATTENTE_RENVOI, moteur::EnPause::tourne);
    r = co_await requete("POST", "/v1/lingots/depenser", corps);
  }
  // Un refus porte aussi le solde (« insuffisants ») : pris seulement s'il se lit.
  if (!r.reseau) {
    std::string sans;
    _depense = {};
    if (r.d.contains("prix")) _depense.prix = lecture_serveur::solde(r.d["prix"], sans);
    if (r.d.contains("solde")) _depense.solde = lecture_serveur::solde(r.d["solde"], sans);
    if (_depense.solde) _lingots(*_depense.solde);
    else if (r.ok) _solde_a_relire = true;
  }
  if (r.reseau) {
    // Issue inconnue : le serveur a pu débiter. On le dit, et le solde sera relu au retour de la liaison.
    _ref_incertaine = ref;
    _objet_incertain = quoi;
    _solde_a_relire = true;
    r.message = "serveur injoignable : achat impossible pour l'instant (s'il a été reçu, il ne sera pas débité deux fois)";
  } else {
    _ref_incertaine.clear();
    _objet_incertain.clear();
  }
  co_return r;
}

moteur::Tache<ReponseServeur> Reseau::lingots_serveur() {
  ReponseServeur r = co_await requete("GET", "/v1/lingots");
  if (r.ok) {
    // Sans solde lisible, le solde connu reste (jamais 0 par défaut).
    std::string raison;
    const auto s = lecture_serveur::solde(r.d.contains("solde") ? r.d["solde"] : Json(nullptr), raison);
    if (!s) co_return mal_formee(r, raison);
    _lingots(*s);
    _solde_a_relire = false;
  }
  co_return r;
}

// --- Fermeture de la fenêtre et pause de l'application ---

void Reseau::notification(moteur::Notification n) {
  if (!en_ligne()) return;
  if (n == moteur::Notification::pause_application) pousser_maintenant();
  if (n == moteur::Notification::fermeture_demandee) lancer(_fermer());
}

moteur::Tache<> Reseau::_fermer() {
  if (_fermeture) co_return;
  _fermeture = true;
  if (auto* c = arbre() ? arbre()->service<Campagne>() : nullptr; c && c->pret) c->sauvegarder();
  _montrer_fermeture();
  // L'envoi final court à côté ; la sortie ne l'attend pas plus que la borne, même quand le serveur se tait.
  // Un envoi coupé laisse la base marquée non envoyée : elle repart au prochain démarrage.
  auto fini = std::make_shared<bool>(false);
  lancer(_vider_puis(fini));
  const std::int64_t fin = moteur::Horloges::monotone_us() + static_cast<std::int64_t>(ATTENTE_FERMETURE * 1e6);
  while (!*fini && moteur::Horloges::monotone_us() < fin) co_await moteur::image_suivante();
  if (!*fini) moteur::journal("fermeture : la base n'a pas pu partir à temps, elle reste sur l'appareil");
  if (arbre()) arbre()->quitter(0);
}

moteur::Tache<> Reseau::_vider_puis(std::shared_ptr<bool> fini) {
  (void)co_await vider(ATTENTE_FERMETURE);
  *fini = true;
}

void Reseau::_montrer_fermeture() {
  if (trouver("CoucheFermeture")) return;
  auto couche = std::make_unique<moteur::CoucheUi>(1000, "CoucheFermeture");
  auto racine = std::make_unique<moteur::Controle>("VoileFermeture");
  racine->regler_theme(ThemeJeu::theme_interface(20, 0.95f));
  const glm::vec2 vue = moteur::Controle::taille_vue_courante();
  racine->regler_position({0, 0});
  racine->regler_taille(vue);
  // Le voile prend le pointeur : plus rien ne se touche derrière pendant la fermeture.
  racine->regler_filtre_souris(moteur::FiltreSouris::arret);
  auto fond = std::make_unique<moteur::RectCouleur>(ThemeJeu::FOND.avec_alpha(0.85f).vec(), "FondFermeture");
  fond->regler_position({0, 0});
  fond->regler_taille(vue);
  fond->regler_filtre_souris(moteur::FiltreSouris::ignore);
  racine->ajouter(std::move(fond));
  const float echelle = std::max(1.0f, vue.y / 720.0f);
  auto texte = std::make_unique<moteur::Etiquette>(TEXTE_FERMETURE);
  texte->regler_nom("TexteFermeture");
  texte->regler_taille_police(static_cast<int>(24.0f * echelle));
  texte->regler_couleur(ThemeJeu::TEXTE.vec());
  texte->regler_filtre_souris(moteur::FiltreSouris::ignore);
  moteur::Etiquette* t = racine->ajouter(std::move(texte));
  t->reinitialiser_taille();
  t->regler_position((vue - t->taille()) * 0.5f);
  couche->ajouter(std::move(racine));
  ajouter(std::move(couche));
  moteur::journal(std::string("fermeture : ") + TEXTE_FERMETURE);
}

}  // namespace jeu
