// Rejoue une bataille depuis ce qu'elle a laissé à sa fermeture (KERVO_JOURNAL_BATAILLES) : la même
// configuration et la même graine, sans robot ni joueur, chaque ordre du journal remis pour son pas ;
// compare ses empreintes à celles de la bataille jouée, aux mêmes pas. Sort 0 quand toutes sont égales.
//   rejouer_bataille FICHIER
#include <cstdint>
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
  if (!j.is_object() || !j.contains("graine") || !j["graine"].is_number_unsigned() || !j.contains("empreintes") ||
      !j["empreintes"].is_array() || !j.contains("journal") || !j["journal"].is_string() || !j.contains("pas") ||
      !j["pas"].is_number_unsigned() || !j.contains("pas_empreinte") || !j["pas_empreinte"].is_number_unsigned())
    return refuser("rejeu mal formé");
  std::vector<jeu::EntreeJournal> journal;
  if (const std::string r = jeu::lire_journal(j["journal"].get<std::string>(), journal); !r.empty()) return refuser(r);
  const std::vector<std::uint64_t> attendues = j["empreintes"].get<std::vector<std::uint64_t>>();
  const std::uint64_t pas_total = j["pas"].get<std::uint64_t>();
  const std::uint64_t tous = j["pas_empreinte"].get<std::uint64_t>();

  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  moteur::Arguments::definir(std::vector<std::string>{});
  jeu::ConfigBataille config;
  config.graine = j["graine"].get<std::uint64_t>();
  config.faction = moteur::json_texte(j, "faction", jeu::Factions::DEFAUT);
  config.carte = jeu::EchelleCarte::de(j.value("grande_carte", false));
  config.robot_essai = j.value("robot_essai", false);
  jeu::Factions::joueur = config.faction;

  std::vector<std::uint64_t> rejouees;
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
    arbre.changer_ecran("rejeu");
    arbre.executer_images(1, 1.0 / 60.0);
    auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
    if (!p) return refuser("pas de bataille");
    if (p->pas_empreinte() != tous) return refuser("pas des empreintes différent");
    for (const jeu::EntreeJournal& e : journal) {
      jeu::Ordre o = e.ordre;
      o.pas = e.pas;
      p->soumettre(std::move(o));
    }
    // Au plus un pas par image, à l'échelle 1 : la cadence ne change pas la bataille.
    arbre.regler_echelle_temps(1.0);
    while (p->tics() < pas_total) arbre.executer_images(1, moteur::Arbre::PAS_TIC * 0.99);
    rejouees = p->empreintes();
    pas_faits = p->tics();
  }
  std::size_t premier = attendues.size();
  for (std::size_t i = 0; i < attendues.size(); ++i)
    if (i >= rejouees.size() || rejouees[i] != attendues[i]) {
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
    return refuser(moteur::formater("empreintes différentes dès le pas %d (%d jouées, %d rejouées, %d ordres)",
                                    static_cast<std::int64_t>((premier + 1) * tous), static_cast<int>(attendues.size()),
                                    static_cast<int>(rejouees.size()), static_cast<int>(journal.size())));
  }
  std::printf("[kervo] rejeu : %d pas, %d ordres, %d empreintes identiques\n", static_cast<int>(pas_faits),
              static_cast<int>(journal.size()), static_cast<int>(attendues.size()));
  return 0;
}
