/*
 * Sets up a libcurl easy handle from a request, then advances the transfer a little on each call
 * to traiter until libcurl reports its end. Everything libcurl points to lives in a heap-allocated
 * Transfert, whose address does not change when ownership passes to _t. Body bytes arrive through
 * recevoir, which enforces the size limit. Failed starts and finished transfers both end in
 * terminer, which drops the Transfert and fills the future.
 */
#include "moteur/reseau/client_https.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace moteur {
namespace {
void initialiser_curl() {
  static std::once_flag drapeau;
  std::call_once(drapeau, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reception {
  std::string recu;
  std::size_t taille_max = TAILLE_MAX_REPONSE;
  bool trop_grande = false;
};

std::size_t recevoir(char* donnees, std::size_t taille, std::size_t n, void* utilisateur) {
  auto* r = static_cast<Reception*>(utilisateur);
  // The room left is found by subtraction, with min keeping it from wrapping below zero. With a
  // limit of 100 and 90 bytes held, a block of 10 is accepted and a block of 11 stops the
  // transfer.
  const std::size_t octets = taille * n;
  // Rendre moins que reçu arrête le transfert (CURLE_WRITE_ERROR) : rien de plus n'est gardé.
  if (octets > r->taille_max - std::min(r->taille_max, r->recu.size())) {
    // The curl code alone would be classed as autre_echec; this flag lets traiter report
    // trop_grande instead.
    r->trop_grande = true;
    return 0;
  }
  r->recu.append(donnees, octets);
  return octets;
}
}  // namespace

// Handshake and certificate codes are merged into tls_refuse. Codes not listed, such as a refused
// connection, fall through to autre_echec.
ResultatTransport classer_erreur_curl(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_OK: return ResultatTransport::succes;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT: return ResultatTransport::demarrage_impossible;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return ResultatTransport::tls_refuse;
    case CURLE_OPERATION_TIMEDOUT: return ResultatTransport::delai_depasse;
    case CURLE_COULDNT_RESOLVE_HOST: return ResultatTransport::hote_introuvable;
    default: return ResultatTransport::autre_echec;
  }
}

struct ClientHttps::Transfert {
  CURLM* multi = nullptr;
  CURL* facile = nullptr;
  curl_slist* entetes = nullptr;
  std::string corps_envoye;
  Reception reception;
  char erreur[CURL_ERROR_SIZE] = {0};
  ~Transfert() {
    // libcurl wants the easy handle detached before either handle is cleaned up. The header list
    // goes last because the easy handle refers to it without owning it.
    if (multi && facile) curl_multi_remove_handle(multi, facile);
    if (facile) curl_easy_cleanup(facile);
    if (multi) curl_multi_cleanup(multi);
    if (entetes) curl_slist_free_all(entetes);
  }
};

ClientHttps::ClientHttps(std::string nom) : Noeud(std::move(nom)) { regler_mode(ModeTraitement::toujours); }
ClientHttps::~ClientHttps() = default;

bool ClientHttps::en_cours() const { return _t != nullptr; }

Futur<ReponseHttp> ClientHttps::envoyer(RequeteHttp r) {
  initialiser_curl();
  _futur = Futur<ReponseHttp>();
  auto t = std::make_unique<Transfert>();
  t->facile = curl_easy_init();
  t->multi = curl_multi_init();
  if (!t->facile || !t->multi) {
    // _t does not own this attempt yet: the local t releases whatever was created, and the caller
    // receives a future that is already filled.
    terminer({ResultatTransport::demarrage_impossible, 0, {}, "libcurl indisponible"});
    return _futur;
  }
  CURL* c = t->facile;
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t->erreur);
  if (curl_easy_setopt(c, CURLOPT_URL, r.url.c_str()) != CURLE_OK) {
    terminer({ResultatTransport::demarrage_impossible, 0, {}, "adresse invalide"});
    return _futur;
  }
  // Jamais de HTTP en clair, jamais de redirection vers un autre protocole.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Covers the whole transfer, connection included: 8.0 s becomes 8000 ms. Fractions of a
  // millisecond are cut, and libcurl reads 0 as no limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(r.delai_s * 1000.0));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir);
  t->reception.taille_max = r.taille_max;
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t->reception);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name, in addition to the chain check above.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r.tls.certificat_pem.empty()) {
    // The copy flag is needed because r is destroyed when this method returns, while the transfer
    // is still running.
    curl_blob blob{r.tls.certificat_pem.data(), r.tls.certificat_pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    // Le dossier d'autorités compilé dans libcurl resterait de confiance : on l'efface.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
  }
  for (const auto& e : r.entetes) t->entetes = curl_slist_append(t->entetes, e.c_str());
  // Pas de « Expect: 100-continue » : le corps part tout de suite.
  t->entetes = curl_slist_append(t->entetes, "Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, t->entetes);
  if (r.methode == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    // CURLOPT_POSTFIELDS keeps only a pointer, so the body moves into the Transfert before its
    // address is taken. The explicit size lets it contain zero bytes.
    t->corps_envoye = std::move(r.corps);
    // Replaces only the verb; the POST fields below are what make libcurl send a body, for PUT as
    // well.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.methode.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, t->corps_envoye.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->corps_envoye.size()));
  }
  curl_multi_add_handle(t->multi, c);
  int actifs = 0;
  // Starts the work right away. Even an immediate failure is only collected by traiter, so the
  // future is not filled here.
  curl_multi_perform(t->multi, &actifs);
  _t = std::move(t);
  return _futur;
}

void ClientHttps::traiter(double) {
  if (!_t) return;
  int actifs = 0;
  curl_multi_perform(_t->multi, &actifs);
  int restants = 0;
  while (CURLMsg* m = curl_multi_info_read(_t->multi, &restants)) {
    if (m->msg != CURLMSG_DONE) continue;
    ReponseHttp rep;
    rep.resultat = classer_erreur_curl(m->data.result);
    // The error buffer holds the more precise message but may be empty; the generic text for the
    // code then stands in.
    rep.detail = _t->erreur[0] ? _t->erreur : curl_easy_strerror(m->data.result);
    if (_t->reception.trop_grande) {
      rep.resultat = ResultatTransport::trop_grande;
      rep.detail = "réponse trop grande";
    }
    long taille_requete = 0;
    curl_easy_getinfo(_t->facile, CURLINFO_REQUEST_SIZE, &taille_requete);
    rep.envoyee = taille_requete > 0;
    if (rep.resultat == ResultatTransport::succes) {
      curl_easy_getinfo(_t->facile, CURLINFO_RESPONSE_CODE, &rep.statut);
      rep.corps = std::move(_t->reception.recu);
      rep.detail.clear();
    }
    // terminer destroys the multi handle that the loop reads from, so the return must follow at
    // once.
    terminer(std::move(rep));
    return;
  }
}

void ClientHttps::terminer(ReponseHttp r) {
  // Released before the future is filled, so en_cours() is already false when the response is
  // delivered. The response owns its strings and does not depend on the Transfert.
  _t.reset();
  _futur.definir(std::move(r));
}

}  // namespace moteur
