#pragma once
// Configuration d'une bataille : tout ce que la bataille prend du dehors, fixé une fois par l'écran qui
// l'ouvre (faction, échelle de la carte, graine, fabrique du robot d'essai, effets de progression,
// ticket de campagne, options de la ligne de commande). Les composants la lisent par la racine, ou par
// le terrain qu'ils tiennent déjà ; il n'y en a pas de copie globale, et ce qui change ailleurs après
// l'ouverture (un service, une option) ne change pas une bataille en cours.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "moteur/donnees/json.h"
#include "moteur/noyau/arbre.h"
#include "scripts/champ/echelle.h"
#include "scripts/commun/ticket_bataille.h"

namespace jeu {

class RobotBataille;

// Le robot d'essai à créer sous « --autotest » ou « --mesure ». Le programme la branche sur son arbre :
// un arbre d'essai n'hérite jamais de celle d'un autre.
class FabriqueRobot : public moteur::ExtensionArbre {
 public:
  using Fonction = std::function<std::unique_ptr<RobotBataille>()>;
  explicit FabriqueRobot(Fonction f) : creer(std::move(f)) {}
  Fonction creer;

  static FabriqueRobot* de(const moteur::Arbre& a) { return a.extension<FabriqueRobot>(); }
  static Fonction fonction_de(const moteur::Arbre& a) {
    const FabriqueRobot* f = de(a);
    return f ? f->creer : Fonction{};
  }
};

struct ConfigBataille {
  // Taille de la carte, pas de ses grilles, drapeau de la grande carte, recul de la caméra.
  EchelleCarte carte;
  // Rien quand le programme n'a pas de robot d'essai.
  FabriqueRobot::Fonction fabrique_robot;
  // La faction du joueur, prise au démarrage de celle que la base arrière a chargée ou créée : les
  // règles de la bataille (modificateurs, déploiement, moral) ne lisent qu'elle.
  std::string faction = "arvel";
  // La graine de la bataille, d'où partent ses deux suites.
  std::uint64_t graine = 0;
  // Copie des effets de progression (clé -> multiplicateur), prise à l'ouverture ; vide hors ligne.
  moteur::Json effets = moteur::Json::object();
  // Le ticket de la bataille de campagne (nom du secteur, rapport des forces…), retiré du service de la
  // campagne à l'ouverture : une autre bataille ouverte ensuite (« Rejouer ») n'en est pas une. Aucun hors
  // campagne.
  std::optional<TicketBataille> ticket;
  // Les options de la ligne de commande que la bataille suit : vues de contrôle (« --vue »), robot
  // d'essai (« --autotest » ou « --mesure »), taille de rendu (« --rendu », "" sans), commandes
  // tactiles du drone à fibre (« --tactile »).
  bool vues = false;
  bool robot_essai = false;
  std::string rendu;
  bool tactile = false;
  // Le dossier où la bataille laisse à sa fermeture de quoi la rejouer (sa graine, son journal des
  // ordres, ses empreintes) ; vide : rien. Seul l'essai du rejeu le donne (KERVO_JOURNAL_BATAILLES).
  std::string dossier_rejeu;
  // L'heure murale à l'ouverture (secondes Unix) : celle que les règles de l'expédition lisent jusqu'au
  // premier relevé (0 : prise au démarrage).
  double heure = 0.0;
  // Une bataille rejouée : l'heure murale ne vient que des ordres de son journal, jamais de l'horloge.
  bool rejouee = false;

  bool a_effets() const { return effets.is_object() && !effets.empty(); }
  // Multiplicateur d'un effet : 1 sans effets ou pour une clé absente.
  double effet(const std::string& cle) const { return a_effets() ? moteur::json_reel(effets, cle, 1.0) : 1.0; }
  bool a_ticket() const { return ticket.has_value(); }

  // La configuration écrite pour le rejeu de la bataille : tout sauf la fabrique du robot (le rejeu n'en
  // a pas) et le dossier du rejeu (le rejeu n'en laisse pas).
  moteur::Json en_json() const {
    moteur::Json j = moteur::Json::object();
    j["grande_carte"] = carte.grand;
    j["faction"] = faction;
    j["graine"] = graine;
    j["effets"] = effets;
    j["ticket"] = ticket ? ticket->en_json() : moteur::Json::object();
    j["vues"] = vues;
    j["robot_essai"] = robot_essai;
    j["rendu"] = rendu;
    j["tactile"] = tactile;
    j["heure"] = heure;
    return j;
  }
  // Relue : "" ou la raison du refus (un champ absent ou d'un autre type).
  static std::string de_json(const moteur::Json& j, ConfigBataille& c) {
    if (!j.is_object()) return "configuration absente";
    for (const char* b : {"grande_carte", "vues", "robot_essai", "tactile"})
      if (!j.contains(b) || !j[b].is_boolean()) return std::string("configuration : « ") + b + " » manquant";
    for (const char* t : {"faction", "rendu"})
      if (!j.contains(t) || !j[t].is_string()) return std::string("configuration : « ") + t + " » manquant";
    if (!j.contains("graine") || !j["graine"].is_number_unsigned()) return "configuration : « graine » manquante";
    if (!j.contains("heure") || !j["heure"].is_number()) return "configuration : « heure » manquante";
    if (!j.contains("effets") || !j["effets"].is_object()) return "configuration : « effets » manquants";
    if (!j.contains("ticket") || !(j["ticket"].is_object() || j["ticket"].is_null()))
      return "configuration : « ticket » manquant";
    // Un ticket écrit est relu comme il a été lu du serveur : mal formé, la configuration est refusée.
    std::optional<TicketBataille> ticket;
    if (const moteur::Json& t = j["ticket"]; t.is_object() && !t.empty()) {
      std::string raison;
      ticket = lire_ticket(t, raison);
      if (!ticket) return "configuration : ticket : " + raison;
    }
    c.carte = EchelleCarte::de(j["grande_carte"].get<bool>());
    c.faction = j["faction"].get<std::string>();
    c.graine = j["graine"].get<std::uint64_t>();
    c.effets = j["effets"];
    c.ticket = std::move(ticket);
    c.vues = j["vues"].get<bool>();
    c.robot_essai = j["robot_essai"].get<bool>();
    c.rendu = j["rendu"].get<std::string>();
    c.tactile = j["tactile"].get<bool>();
    c.heure = j["heure"].get<double>();
    return "";
  }
};

}  // namespace jeu
