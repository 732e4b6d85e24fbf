/*
 * Builds an RSA key and a self-signed X.509 certificate with OpenSSL, then hands both back as PEM
 * text. The key comes first, then the certificate fields and extensions, and the signature last
 * because it covers all of them. The long-lived OpenSSL objects sit in unique_ptr with their own
 * free functions, so early returns release them. The output structure is written only after both
 * PEM exports succeed.
 */
#include "moteur/reseau/certificats.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace moteur {
namespace {
std::string vers_texte(BIO* bio) {
  char* donnees = nullptr;
  // The pointer refers to the BIO's own buffer, which has no terminating zero: the length is
  // required, and the copy must be made before the BIO is freed.
  long n = BIO_get_mem_data(bio, &donnees);
  return std::string(donnees, static_cast<std::size_t>(n));
}
bool est_adresse_ip(const std::string& s) {
  ASN1_OCTET_STRING* ip = a2i_IPADDRESS(s.c_str());
  if (!ip) return false;
  ASN1_OCTET_STRING_free(ip);
  return true;
}
}  // namespace

bool generer_certificat(const std::string& nom_commun, const std::vector<std::string>& noms_alternatifs, int jours,
                        CertificatGenere& sortie, const std::string& organisation) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> cle(EVP_RSA_gen(2048), EVP_PKEY_free);
  if (!cle) return false;
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!cert) return false;
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  // Numéro de série aléatoire sur 64 bits.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serie(BN_new(), BN_free);
  BN_rand(serie.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(cert.get()));
  // Both dates are offsets from now. Starting an hour back tolerates a peer whose clock runs
  // slightly late; with jours = 1 the certificate spans 25 hours.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(jours) * 86400L);
  X509_set_pubkey(cert.get(), cle.get());
  X509_NAME* nom = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nom_commun.c_str()), -1,
                             -1, 0);
  if (!organisation.empty())
    X509_NAME_add_entry_by_txt(nom, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(organisation.c_str()),
                               -1, -1, 0);
  // The name is copied, so CN and O must already be in it for issuer and subject to match.
  X509_set_issuer_name(cert.get(), nom);

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is its own issuer here. The "hash" key identifier below is computed from its
  // public key, which must therefore already be set.
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  auto ajouter = [&](int nid, const std::string& valeur) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valeur.c_str());
    if (!ext) return false;
    // X509_add_ext stores a copy, so the local extension still has to be freed.
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
    return true;
  };
  if (!noms_alternatifs.empty()) {
    std::string san;
    for (const auto& n : noms_alternatifs) {
      if (!san.empty()) san += ",";
      san += (est_adresse_ip(n) ? "IP:" : "DNS:") + n;
    }
    if (!ajouter(NID_subject_alt_name, san)) return false;
  }
  ajouter(NID_basic_constraints, "critical,CA:TRUE");
  ajouter(NID_subject_key_identifier, "hash");
  if (X509_sign(cert.get(), cle.get(), EVP_sha256()) <= 0) return false;

  std::unique_ptr<BIO, decltype(&BIO_free)> bio_cle(BIO_new(BIO_s_mem()), BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio_cert(BIO_new(BIO_s_mem()), BIO_free);
  if (!PEM_write_bio_PrivateKey(bio_cle.get(), cle.get(), nullptr, nullptr, 0, nullptr, nullptr)) return false;
  if (!PEM_write_bio_X509(bio_cert.get(), cert.get())) return false;
  sortie.cle_pem = vers_texte(bio_cle.get());
  sortie.certificat_pem = vers_texte(bio_cert.get());
  return true;
}

}  // namespace moteur
