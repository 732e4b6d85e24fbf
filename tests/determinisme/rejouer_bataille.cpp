// Rejoue une bataille depuis ce qu'elle a laissé à sa fermeture (KERVO_JOURNAL_BATAILLES) : la même
// configuration et la même graine, sans robot ni joueur, chaque ordre du journal remis pour son pas ;
// compare ses empreintes (d'ensemble et de chaque composant) à celles de la bataille jouée, aux mêmes pas.
// La base arrière est celle que la bataille a lue à son ouverture, relue sous un dossier personnel jetable :
// le rejeu n'écrit jamais dans la sauvegarde du joueur. Sort 0 quand toutes sont égales ; sinon il dit le
// pas et le premier composant qui diffère, et les ordres joués juste avant.
//   rejouer_bataille FICHIER
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "scripts/champ/echelle.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/config_bataille.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/ecrans.h"
#include "scripts/interface/interface.h"

namespace {

int refuser(const std::string& raison) {
  std::fprintf(stderr, "[kervo] rejeu : %s\n", raison.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return refuser("usage : rejouer_bataille FICHIER");
  const std::optional<std::string> texte = moteur::Fichiers::lire(argv[1]);
  if (!texte) return refuser(std::string("fichier illisible : ") + argv[1]);
  const moteur::Json j = moteur::json_lire(*texte);
  if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer())
    return refuser("rejeu mal formé (sans version)");
  if (j["version"].get<std::int64_t>() != jeu::Principal::VERSION_REJEU)
    return refuser(moteur::formater("rejeu de version %d, ce programme lit la version %d",
                                    j["version"].get<std::int64_t>(), jeu::Principal::VERSION_REJEU));
  if (!j.contains("empreintes") || !j["empreintes"].is_array() || !j.contains("journal") || !j["journal"].is_string() ||
      !j.contains("pas") || !j["pas"].is_number_unsigned() || !j.contains("pas_empreinte") ||
      !j["pas_empreinte"].is_number_unsigned() || !j.contains("composants") || !j["composants"].is_array() ||
      !j.contains("empreintes_composants") || !j["empreintes_composants"].is_array() || !j.contains("base") ||
      !j.contains("empreinte_finale") || !j["empreinte_finale"].is_array())
    return refuser("rejeu mal formé");
  std::vector<jeu::EntreeJournal> journal;
  if (const std::string r = jeu::lire_journal(j["journal"].get<std::string>(), journal); !r.empty()) return refuser(r);
  std::vector<std::uint64_t> attendues;
  std::vector<std::string> noms;
  std::vector<std::vector<std::uint64_t>> attendues_composants;
  std::vector<std::uint64_t> finale_attendue, finale_rejouee;
  try {
    finale_attendue = j["empreinte_finale"].get<std::vector<std::uint64_t>>();
    attendues = j["empreintes"].get<std::vector<std::uint64_t>>();
    noms = j["composants"].get<std::vector<std::string>>();
    attendues_composants = j["empreintes_composants"].get<std::vector<std::vector<std::uint64_t>>>();
  } catch (const std::exception&) {
    return refuser("rejeu mal formé (empreintes)");
  }
  if (noms != jeu::Principal::noms_composants()) return refuser("rejeu d'autres composants que ceux de ce programme");
  if (attendues_composants.size() != attendues.size()) return refuser("rejeu mal formé (empreintes des composants)");
  const std::uint64_t pas_total = j["pas"].get<std::uint64_t>();
  const std::uint64_t tous = j["pas_empreinte"].get<std::uint64_t>();
  jeu::ConfigBataille config;
  if (const std::string r = jeu::ConfigBataille::de_json(j.value("config", moteur::Json()), config); !r.empty())
    return refuser(r);
  // L'heure murale ne vient que du journal.
  config.rejouee = true;

  // Un dossier personnel jetable : la base relue et ce que la bataille y écrit n'y touchent que lui.
  std::string maison = "/tmp/kervo-rejeu-XXXXXX";
  if (!mkdtemp(maison.data())) return refuser("dossier personnel temporaire impossible");
  setenv("HOME", maison.c_str(), 1);
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  moteur::Arguments::definir(std::vector<std::string>{});
  jeu::Factions::joueur = config.faction;

  std::vector<std::uint64_t> rejouees;
  std::vector<std::vector<std::uint64_t>> rejouees_composants;
  std::uint64_t pas_faits = 0;
  {
    moteur::Arbre arbre;
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    // La bataille telle que l'écran l'ouvre, avec son interface, sur la configuration relue (sans robot :
    // aucune fabrique n'est branchée).
    arbre.enregistrer_ecran("rejeu", [&config] {
      auto p = std::make_unique<jeu::Principal>(config);
      p->accrocher_interface = jeu::installer_interface;
      return p;
    });
    arbre.executer_images(1, 1.0 / 60.0);
    // La base que la bataille a lue à son ouverture.
    if (!j["base"].is_null()) {
      jeu::Campagne* c = arbre.service<jeu::Campagne>();
      if (!c) return refuser("pas de base arrière pour relire celle de la bataille");
      if (const std::string r = c->relire_pour_rejeu(j["base"]); !r.empty()) return refuser(r);
    }
    arbre.changer_ecran("rejeu");
    arbre.executer_images(1, 1.0 / 60.0);
    auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
    if (!p) return refuser("pas de bataille");
    if (p->pas_empreinte() != tous) return refuser("pas des empreintes différent");
    p->soumettre_journal(journal);
    // Au plus un pas par image, à l'échelle 1 : la cadence ne change pas la bataille.
    arbre.regler_echelle_temps(1.0);
    while (p->tics() < pas_total) arbre.executer_images(1, moteur::Arbre::PAS_TIC * 0.99);
    rejouees = p->empreintes();
    rejouees_composants = p->empreintes_par_composant();
    pas_faits = p->tics();
    finale_rejouee = p->empreinte_finale();
  }
  std::error_code ec;
  std::filesystem::remove_all(maison, ec);
  // La première empreinte qui diffère, d'ensemble ou d'un composant.
  std::size_t premier = attendues.size();
  for (std::size_t i = 0; i < attendues.size(); ++i)
    if (i >= rejouees.size() || rejouees[i] != attendues[i] || rejouees_composants[i] != attendues_composants[i]) {
      premier = i;
      break;
    }
  if (premier < attendues.size() || rejouees.size() != attendues.size()) {
    // Les ordres joués entre la dernière empreinte égale et la première différente : où chercher.
    const std::uint64_t de = premier * tous, a = (premier + 1) * tous;
    for (const jeu::EntreeJournal& e : journal)
      if (e.pas > de && e.pas <= a)
        std::fprintf(stderr, "[kervo] rejeu : au pas %d, %s\n", static_cast<int>(e.pas),
                     moteur::json_compact(e.ordre.en_json()).c_str());
    std::string composant = "aucun (le rejeu s'est arrêté avant)";
    if (premier < rejouees.size()) {
      composant = "l'empreinte d'ensemble seule";
      for (std::size_t k = 0; k < noms.size(); ++k)
        if (k >= rejouees_composants[premier].size() || k >= attendues_composants[premier].size() ||
            rejouees_composants[premier][k] != attendues_composants[premier][k]) {
          composant = noms[k];
          break;
        }
    }
    return refuser(moteur::formater(
        "empreintes différentes dès le pas %d, premier composant qui diffère : %s (%d jouées, %d rejouées, %d ordres)",
        static_cast<std::int64_t>((premier + 1) * tous), composant, static_cast<int>(attendues.size()),
        static_cast<int>(rejouees.size()), static_cast<int>(journal.size())));
  }
  // L'état au dernier pas, après le dernier relevé.
  if (finale_rejouee != finale_attendue) {
    std::string composant = "l'empreinte d'ensemble seule";
    for (std::size_t k = 0; k < noms.size(); ++k)
      if (k + 1 >= finale_attendue.size() || finale_rejouee[k + 1] != finale_attendue[k + 1]) {
        composant = noms[k];
        break;
      }
    return refuser(moteur::formater("état différent au dernier pas (%d), premier composant qui diffère : %s",
                                    static_cast<std::int64_t>(pas_faits), composant));
  }
  std::printf("[kervo] rejeu : %d pas, %d ordres, %d empreintes identiques (%d composants)\n",
              static_cast<int>(pas_faits), static_cast<int>(journal.size()), static_cast<int>(attendues.size()),
              static_cast<int>(noms.size()));
  return 0;
}
