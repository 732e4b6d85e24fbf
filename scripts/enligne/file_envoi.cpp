/*
 * Decides when the waiting base snapshot is sent and what follows from each result, according to
 * the link state held in liaison. avancer hands out one gesture at a time and raises
 * envoi_en_cours; prendre takes the snapshot out of the queue, and envoi_fini or essai_fini lowers
 * the flag so that another gesture can come.
 */
#include "scripts/enligne/file_envoi.h"

#include <utility>

#include "moteur/donnees/texte.h"

namespace jeu {

using moteur::formater;

void FileEnvoi::mettre_en_file(std::shared_ptr<const moteur::Json> instantane) {
  _en_attente = std::move(instantane);
  // A countdown already running is left alone, so frequent saves cannot keep pushing the send
  // back: with 9 s left, the newer snapshot still goes out in 9 s.
  if (t_envoi <= 0.0) t_envoi = PREMIER_DELAI;
}

FileEnvoi::Geste FileEnvoi::avancer(double delta) {
  // Le geste demandé marque l'envoi en cours tout de suite : la routine qui le mène ne part qu'ensuite,
  // et l'image suivante ne doit pas en lancer une seconde.
  if (liaison == "coupee") {
    t_essai -= delta;
    // No snapshot is needed here: a retry may only check the server, so the timer runs down even
    // with an empty queue.
    if (t_essai > 0.0 || envoi_en_cours) return Geste::rien;
    envoi_en_cours = true;
    return Geste::reessayer;
  }
  // An expired session also stops here, and t_envoi only runs down while a snapshot waits and no
  // request is under way.
  if (liaison != "ok" || !_en_attente || envoi_en_cours || !envoi_auto) return Geste::rien;
  t_envoi -= delta;
  if (t_envoi > 0.0) return Geste::rien;
  envoi_en_cours = true;
  return Geste::envoyer;
}

std::shared_ptr<const moteur::Json> FileEnvoi::prendre() {
  envoi_en_cours = true;
  return std::exchange(_en_attente, nullptr);
}

void FileEnvoi::_remettre(std::shared_ptr<const moteur::Json> pris) {
  // Une sauvegarde faite pendant l'envoi est plus récente : elle garde sa place.
  if (!_en_attente) _en_attente = std::move(pris);
}

FileEnvoi::Suite FileEnvoi::envoi_fini(std::shared_ptr<const moteur::Json> pris, bool reseau, int code,
                                      const std::string& message) {
  envoi_en_cours = false;
  t_envoi = DELAI_ENVOI;
  if (reseau) {
    _remettre(std::move(pris));
    return couper(message);
  }
  Suite s;
  switch (code) {
    case 200:
      if (liaison != "ok") s = retablir(true);
      return s;
    case 401:
      _remettre(std::move(pris));
      liaison = "session";
      s.annonce = "Session expirée : reconnectez-vous (la base reste gardée sur l'appareil)";
      s.liaison_changee = true;
      return s;
    case 409:
      s.annonce = "La base a été modifiée depuis un autre appareil : la version du serveur est rechargée";
      s.recharger = true;
      // The snapshot does not return to the queue, where it would be sent again after the reload;
      // it is handed over instead.
      s.a_garder = std::move(pris);
      return s;
    case 422: {
      std::string raison = message;
      const std::string tete = "sauvegarde refusée : ";
      if (raison.rfind(tete, 0) == 0) raison = raison.substr(tete.size());
      s.annonce = formater("Sauvegarde refusée par le serveur (%s) : la dernière base acceptée est rechargée", raison);
      s.recharger = true;
      return s;
    }
    default:
      _remettre(std::move(pris));
      return couper(message);
  }
}

FileEnvoi::Suite FileEnvoi::essai_fini(bool ok, const std::string& message) {
  envoi_en_cours = false;
  if (!ok) return couper(message);
  return retablir(false);
}

FileEnvoi::Suite FileEnvoi::couper(const std::string& raison) {
  Suite s;
  if (liaison != "coupee") {
    liaison = "coupee";
    essais = 0;
    s.annonce = formater(
        "Liaison avec le serveur coupée (%s) : vous pouvez continuer, la base est gardée sur l'appareil et sera "
        "envoyée au retour de la liaison",
        raison);
    s.journal = "liaison coupée : " + raison;
  }
  // The waits are 3, 6, 12, then 20 s for each later failure, as the index stops at the last step.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(essais), DELAIS_ESSAI.size() - 1);
  t_essai = DELAIS_ESSAI[i];
  ++essais;
  s.liaison_changee = true;
  return s;
}

FileEnvoi::Suite FileEnvoi::retablir(bool base_envoyee) {
  Suite s;
  liaison = "ok";
  essais = 0;
  s.annonce = base_envoyee ? "Liaison rétablie : base envoyée au serveur" : "Liaison rétablie";
  s.vert = true;
  s.journal = "liaison rétablie";
  s.liaison_changee = true;
  return s;
}

void FileEnvoi::vider_session() {
  _en_attente.reset();
  liaison = "ok";
}

}  // namespace jeu
