// Simulation de l'économie de la base arrière, lancée par « --simulation » (et « --armee »).
#include "scripts/base/simulation.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/base/journal.h"
#include "scripts/commun/factions.h"

namespace jeu {

using moteur::formater;

// The order is the build order, and a repeated name asks for one more level: the second "fonderie"
// is ordered at niveau_vise + 1. An entry that cannot be paid for yet holds back those after it.
const std::vector<std::string> Simulation::AMELIORATIONS = {
    "fonderie", "centrale", "raffinerie", "entrepot", "caserne", "atelier", "fonderie",    "intendance",
    "chimie",   "usine",    "centrale",   "raffinerie", "caserne", "entrepot", "electronique"};
const std::vector<std::string> Simulation::AMELIORATIONS_ARMEE = {"fonderie"};
const std::vector<std::string> Simulation::SEQUENCE_MOISS = {"rocaille", "naphtine", "rocaille", "naphtine",
                                                             "glaneuse"};
// Targets cover machines in service plus those queued. Each type of SEQUENCE_MOISS needs an entry
// here, since the lookup uses at(), which throws on a missing key.
const std::map<std::string, int> Simulation::CIBLES_MOISS = {{"rocaille", 4}, {"naphtine", 4}, {"glaneuse", 2}};

namespace {

double kervo_de(const Quantites& cout) {
  double k = 0.0;
  for (const auto& [r, q] : cout)
    if (r == "kervo") k += q;
  return k;
}

long entier(double v) { return static_cast<long>(std::trunc(v)); }

// Goes through find so that a missing resource counts as 0 without being inserted, which also lets
// it work on a const stock.
double lu(const Stock& s, const std::string& cle) {
  auto it = s.find(cle);
  return it == s.end() ? 0.0 : it->second;
}

// Comptes par type, dans l'ordre où chaque type est apparu.
struct Comptes {
  std::vector<std::pair<std::string, int>> n;
  void ajouter(const std::string& type) {
    for (auto& [t, k] : n)
      if (t == type) {
        ++k;
        return;
      }
    n.emplace_back(type, 1);
  }
  std::string texte(const char* rien) const {
    std::string t;
    for (const auto& [type, k] : n) t += (t.empty() ? "" : ", ") + formater("%s %d", type, static_cast<long>(k));
    return t.empty() ? rien : t;
  }
};

std::string joindre(const std::vector<std::string>& v, const char* rien) {
  std::string t;
  for (const auto& s : v) t += (t.empty() ? "" : ", ") + s;
  return t.empty() ? rien : t;
}

}  // namespace

std::string Simulation::_stocks(const Stock& s) {
  std::string t;
  for (const char* k : {"minerai", "petrole", "nourriture", "terres_rares", "kervo", "carburant", "munitions",
                        "composants", "rations", "energie"})
    t += (t.empty() ? "" : ", ") + formater("%s %d", k, entier(lu(s, k)));
  return t;
}

std::string Simulation::Resultat::texte() const {
  std::string t;
  for (std::size_t i = 0; i < lignes.size(); ++i) t += (i ? "\n" : "") + lignes[i];
  return t;
}

Simulation::Resultat Simulation::lancer(Campagne& c, bool armee) {
  return lancer_liste(c, armee ? AMELIORATIONS_ARMEE : AMELIORATIONS, armee);
}

// Takes over the campaign it is given: file name and base are replaced and not put back. The name
// is set first so that saves made from nouvelle_base onward go to FICHIER. The run then advances
// second by second and, every other second, tries a harvester, a building and a vehicle in that
// order, each spending from what the previous one left.
Simulation::Resultat Simulation::lancer_liste(Campagne& c, const std::vector<std::string>& liste, bool armee) {
  c.fichier = FICHIER;
  c.nouvelle_base("arvel");
  const Stock depart = c.ressources;

  Resultat r;
  auto& L = r.lignes;
  L.push_back(formater("Simulation de la base arrière seule (%s, vitesse ×2) — avec moissonneuses — %s",
                       Factions::nom("arvel"), armee ? "priorité à l'armée" : "priorité aux usines"));
  L.push_back("Départ : " + _stocks(depart));
  std::string attendue;
  for (const char* m : {"minerai", "petrole", "nourriture"})
    attendue += (attendue.empty() ? "" : ", ") + formater("%s %s / min", m, Campagne::nombre(c.recolte_minute(m)));
  L.push_back("Récolte attendue des moissonneuses de départ : " + attendue);
  for (const auto& f : Campagne::CHAMPS) {
    const std::string& type = Campagne::MOISS_PAR_MATIERE.at(f.matiere);
    L.push_back(formater("  %s (%s) : trajet %d m, une %s y rapporte %s / min", f.nom, f.id,
                         entier(c.distance_champ(f.matiere, f.id)), Campagne::MOISSONNEUSES.at(type).nom,
                         Campagne::nombre(60.0 * c.rendement(type, f.id))));
  }

  std::size_t suivant = 0;  // entrée courante de la liste des bâtiments
  std::vector<std::string> batis;
  Comptes vehicules, moiss;
  auto kervo = [&] { return c.ressources["kervo"]; };
  // Declared outside the loop because noter_achat captures it by reference and stamps each
  // purchase with the current second.
  int t = 0;
  // To be called once the order has gone through, since the kervo read here is recorded as what
  // the purchase left.
  auto noter_achat = [&](const std::string& quoi, double reserve) { r.achats.push_back({quoi, kervo(), reserve, t}); };

  for (t = 1; t <= DUREE; ++t) {
    c.avancer(1.0);
    // Orders are placed on even seconds only. The report sections sit below this test, so a value
    // in SECTIONS must be even to be reached.
    if (t % 2 != 0) continue;

    // Moissonneuses : au plus une par passe, la file de l'atelier sous 2 ordres.
    for (const auto& type : SEQUENCE_MOISS) {
      // Queued harvesters are added to those in service, otherwise orders still waiting would be
      // placed again: 3 in service and 1 queued already make the 4 of rocaille.
      int n = c.nb_moiss(type);
      for (const auto& o : c.production)
        if (o.genre == "moissonneuse" && o.type == type) ++n;
      if (n >= CIBLES_MOISS.at(type) || c.production.size() >= 2 || !c.refus_moiss(type).empty() ||
          kervo() - kervo_de(c.cout_moiss(type)) < RESERVE)
        continue;
      if (c.produire_moiss(type)) {
        moiss.ajouter(type);
        noter_achat(type, RESERVE);
      }
      break;
    }

    // Bâtiments : l'entrée courante, quand le chantier est vide.
    if (c.chantier.empty() && suivant < liste.size()) {
      const std::string& b = liste[suivant];
      const int n = c.niveau_vise(b) + 1;
      // An entry already at the top level is dropped without an order, otherwise it would block
      // the list for good. The next entry is looked at on the following pass, two seconds later.
      if (n > Campagne::NIVEAU_MAX) {
        ++suivant;
      } else if (c.refus_construire(b).empty() && kervo() - kervo_de(c.cout_batiment(b, n)) >= RESERVE &&
                 c.construire(b)) {
        batis.push_back(formater("%s %d", b, static_cast<long>(n)));
        noter_achat(b, RESERVE);
        ++suivant;
      }
    }

    // Véhicules : un bastion si les composants le couvrent, sinon un furet.
    if (c.production.size() < 2) {
      const Quantites cout_bastion = c.cout_vehicule("bastion");
      double composants = 0.0;
      for (const auto& [res, q] : cout_bastion)
        if (res == "composants") composants += q;
      // Only the components choose the type. If they cover a bastion but the kervo does not, the
      // pass orders nothing rather than falling back to a furet.
      const std::string type = c.ressources["composants"] >= composants ? "bastion" : "furet";
      // While buildings remain, a vehicle must leave RESERVE plus the kervo of the next one, so
      // that it does not spend the savings for it: a building at 300 kervo requires 500 left after
      // the vehicle.
      double reserve = RESERVE_FIN_LISTE;
      if (suivant < liste.size()) {
        const std::string& b = liste[suivant];
        // The min matters when the current entry is already at NIVEAU_MAX and waits behind a busy
        // chantier to be skipped: the cost is then asked for the top level, not for one beyond it.
        reserve = RESERVE + kervo_de(c.cout_batiment(b, std::min(c.niveau_vise(b) + 1, Campagne::NIVEAU_MAX)));
      }
      if (c.refus_produire(type).empty() && kervo() - kervo_de(c.cout_vehicule(type)) >= reserve &&
          c.produire(type)) {
        vehicules.ajouter(type);
        noter_achat(type, reserve);
      }
    }

    // Les deux sections du rapport.
    if (t == SECTIONS[0] || t == SECTIONS[1]) {
      L.push_back("");
      // The base runs at twice the speed of the game, so 1200 base seconds print as 10 min of game
      // and 20 min of base.
      L.push_back(formater("Après %d min de jeu (%d min de base) :", static_cast<long>(t / 120),
                           static_cast<long>(t / 60)));
      L.push_back("  bâtiments améliorés : " + joindre(batis, "aucun"));
      L.push_back("  véhicules commandés : " + vehicules.texte("aucun"));
      L.push_back(formater("  moissonneuses fabriquées : %s (en service : %d)", moiss.texte("aucune"),
                           static_cast<long>(c.nb_moiss())));
      std::vector<std::string> recolte;
      for (const auto& [m, q] : c.recolte_livree) recolte.push_back(formater("%s %d", m, entier(q)));
      L.push_back("  récolté par les moissonneuses : " + joindre(recolte, "rien"));
      const Stock& p = c.flux.produit;
      const Stock& e = c.flux.extrait;
      L.push_back(formater("  produit par les usines : kervo %d, carburant %d, munitions %d, rations %d, composants %d",
                           entier(lu(p, "kervo")), entier(lu(p, "carburant")), entier(lu(p, "munitions")),
                           entier(lu(p, "rations")), entier(lu(p, "composants"))));
      L.push_back(formater("  extrait par les petits gisements : minerai %d, pétrole %d, nourriture %d",
                           entier(lu(e, "minerai")), entier(lu(e, "petrole")), entier(lu(e, "nourriture"))));
      L.push_back("  stocks : " + _stocks(c.ressources));
    }
  }
  return r;
}

Simulation::Resultat Simulation::lancer_et_ecrire(Campagne& c, bool armee) {
  // The counter may already be above zero, so only its change over the run tells whether a save
  // failed.
  const int ratees = c.sauvegardes_ratees;
  Resultat r = lancer(c, armee);
  r.ecrit = c.sauvegardes_ratees == ratees;
  if (!r.ecrit) moteur::avertir("simulation : sa sauvegarde n'a pas pu s'écrire");
  const std::string texte = r.texte();
  moteur::journal_brut(texte);
  const std::string rapport = moteur::Fichiers::chemin_utilisateur(RAPPORT);
  if (!moteur::Fichiers::ecrire_atomique(rapport, texte + "\n")) {
    moteur::avertir(formater("simulation : rapport impossible à écrire : %s (%s)", rapport, moteur::Fichiers::derniere_erreur()));
    r.ecrit = false;
  }
  // Runs whether or not the writes succeeded. The campaign still carries this file name on return,
  // so a later save under it would create the file again.
  moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(FICHIER));
  return r;
}

}  // namespace jeu
