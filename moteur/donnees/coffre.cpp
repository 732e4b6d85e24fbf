/*
 * Stores, reads and clears secrets through libsecret, blocking until the service answers. Each
 * operation first goes through disponible, which probes the service and keeps the answer in sonde
 * until oublier_sonde resets it. When the probe has failed, the operations return at once without
 * calling the service. Errors are freed and reduced to false or an empty optional, so their text
 * is lost.
 */
#include "moteur/donnees/coffre.h"

#include <libsecret/secret.h>

#include "moteur/base/journal.h"

namespace moteur {
namespace {
const SecretSchema* schema() {
  // The null name ends the attribute list. The calls below must pass these same two names, then a
  // nullptr that closes their variable arguments.
  static const SecretSchema s = {"fr.kervo.Ostrevalden",
                                 SECRET_SCHEMA_NONE,
                                 {{"nom", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"serveur", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

int sonde = -1;  // -1 : pas encore sondé

// L'erreur de libsecret, libérée ; vrai s'il y en avait une.
bool echec(GError* e) {
  if (!e) return false;
  g_error_free(e);
  return true;
}
}  // namespace

bool Coffre::disponible() {
  if (sonde < 0) {
    GError* e = nullptr;
    // Un secret qui n'existe pas : le service répond « rien » s'il est là, une erreur sinon.
    gchar* v = secret_password_lookup_sync(schema(), nullptr, &e, "nom", "sonde", "serveur", "", nullptr);
    if (v) secret_password_free(v);
    sonde = echec(e) ? 0 : 1;
    if (sonde == 0) journal("coffre du bureau absent : repli sur le fichier des réglages, lisible par l'utilisateur seul");
  }
  return sonde == 1;
}

std::optional<std::string> Coffre::lire(const std::string& nom, const std::string& serveur) {
  if (!disponible()) return std::nullopt;
  GError* e = nullptr;
  gchar* v = secret_password_lookup_sync(schema(), nullptr, &e, "nom", nom.c_str(), "serveur", serveur.c_str(),
                                         nullptr);
  if (echec(e) || !v) {
    if (v) secret_password_free(v);
    return std::nullopt;
  }
  // Copied before the free, since s must outlive the buffer libsecret allocated.
  std::string s = v;
  secret_password_free(v);
  return s;
}

bool Coffre::ecrire(const std::string& nom, const std::string& serveur, const std::string& valeur) {
  if (!disponible()) return false;
  GError* e = nullptr;
  const std::string libelle = "Ostrevalden : " + nom;
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, libelle.c_str(), valeur.c_str(),
                                                 nullptr, &e, "nom", nom.c_str(), "serveur", serveur.c_str(), nullptr);
  // echec comes first so that e is freed whatever ok holds.
  return !echec(e) && ok;
}

bool Coffre::effacer(const std::string& nom, const std::string& serveur) {
  if (!disponible()) return false;
  GError* e = nullptr;
  secret_password_clear_sync(schema(), nullptr, &e, "nom", nom.c_str(), "serveur", serveur.c_str(), nullptr);
  // Whether something was actually removed is ignored: clearing a secret that was never stored
  // still gives true.
  return !echec(e);
}

void Coffre::oublier_sonde() { sonde = -1; }

}  // namespace moteur
