// Les batailles de la campagne : forces des camps, replis, dispersion, résolution par le serveur et
// résultat d'une bataille jouée dans le jeu.
#include <algorithm>
#include <cmath>

#include "serveur_essai/campagne_monde.h"

namespace serveur::campagne {
namespace {
// These ranks go into the "rang" field of an absence event through evenement. finir_prise already
// writes 3 and 4 there, so a new kind of event needs another number.
constexpr int RANG_BATAILLE = 0, RANG_REPLI = 1, RANG_DISPERSION = 2;

// Les compagnies présentes dans le secteur, à modifier : celles d'une bataille sont notées à écrire.
std::vector<Compagnie*> presentes(Etat& e, int secteur, double t) {
  // The pointers outlast a retreat or a dispersion, because the list of modified companies owns
  // the objects; they end with oter_retirees or ecrites. A pointer kept here may therefore name a
  // company that has left, hence the calls to encore_la.
  std::vector<Compagnie*> v;
  for (std::int64_t id : e.compagnies.presentes_en(secteur)) v.push_back(&e.compagnies.modifier_id(id));
  return v;
}

// With egal true this keeps the given coalition; with false it keeps everyone else, so two
// different attackers count as a single side.
std::vector<const Compagnie*> camp(const std::vector<Compagnie*>& tous, const std::string& coalition, bool egal) {
  std::vector<const Compagnie*> v;
  for (const Compagnie* c : tous)
    if ((c->coalition == coalition) == egal) v.push_back(c);
  return v;
}

// Perte au seuil : la perte s'arrête où la compagnie a perdu son seuil de la force d'ouverture ; vrai
// quand le seuil est atteint (la compagnie se replie).
bool perdre_au_seuil(Etat& e, Compagnie& c, double part, double t) {
  // Example: opening strength 100 and threshold 30 give reste_min 70. At strength 90, a loss of
  // 0.30 would leave 63, so the share is cut to 1 - 70/90 and the company stops at 70.
  const int reste_min = static_cast<int>(arrondi(c.force_debut * (1.0 - c.seuil / 100.0)));
  const int apres = c.force - static_cast<int>(arrondi(c.force * part));
  if (!c.kostrava() && apres <= reste_min) {
    // A company already under its floor gets a share of 0: it loses nothing more here but still
    // reports the threshold as reached.
    const double part_seuil = c.force > 0 ? std::max(0.0, 1.0 - static_cast<double>(reste_min) / c.force) : 0.0;
    perdre(e, c, part_seuil, t);
    return true;
  }
  perdre(e, c, part, t);
  return false;
}

bool encore_la(const Compagnie& c, int secteur, double t) { return !c.retiree && !dispersee(c, t) && c.secteur == secteur; }

// Après la bataille : le vainqueur garde ou prend le secteur, et reprend sa route s'il en a une.
void apres_bataille(Etat& e, Bataille& b, const std::string& vainqueur, const std::vector<Compagnie*>& tous, double t) {
  const char* nom = CARTE[static_cast<std::size_t>(b.secteur)].nom;
  const int h = heure_de(e, t);
  bool raid_replie = false;
  // A beaten raid that is not a garrison changes the journal line: its retreat is announced
  // instead of the winner's name.
  for (const Compagnie* c : tous)
    if (c->kostrava() && c->coalition != vainqueur && !c->garnison) raid_replie = true;
  if (raid_replie) noter(e, t, formater("Bataille à %s : le raid se replie", nom));
  else noter(e, t, formater("Bataille à %s : %s l'emporte", nom, nom_coalition(vainqueur)));
  for (Compagnie* c : tous) {
    if (!c->compte) continue;
    const bool gagne = c->coalition == vainqueur;
    // The 20 points go to winners still standing in the sector, while the victory statistic also
    // counts for those who withdrew.
    if (gagne && encore_la(*c, b.secteur, t)) c->points += 20;
    if (gagne) compter(e, c->compte, "batailles_gagnees", 1.0);
    // Losses are measured from force_debut, set when the battle opened. If the enemy lost 60 and
    // this company was 40 of its side's 120, it is credited with 60 × 40 / 120 = 20.
    int ennemie = 0, perdue = 0, amie = 0;
    for (const Compagnie* k : tous)
      if (k->coalition != c->coalition) {
        ennemie += k->force_debut;
        perdue += std::max(0, k->force_debut - k->force);
      } else {
        amie += k->force_debut;
      }
    // La force ennemie détruite revient au camp, en parts de sa force à l'ouverture.
    if (amie > 0) compter(e, c->compte, "pertes_infligees", static_cast<double>(perdue) * c->force_debut / amie);
    evenement(e, c->compte, RANG_BATAILLE,
              formater("H%d · Bataille à %s : %s (force ≈%lld)", h, nom, gagne ? "victoire" : "défaite",
                       static_cast<long long>(arrondi(ennemie / 10.0) * 10)));
  }
  // The battle must be marked finished first, since bataille_en ignores finished ones and both
  // following calls ask it. The capture comes before the marches so that the captor is paused and
  // does not leave.
  b.finie = true;
  commencer_prise_si_besoin(e, b.secteur, t);
  reprendre_marches(e, b.secteur, t);
}

// The owner defends if one of its companies is here; otherwise the company with the lowest number
// gives the defending side. The list must not be empty.
std::string defenseur(const Etat& e, int secteur, const std::vector<Compagnie*>& tous) {
  const std::string& p = e.secteurs[static_cast<std::size_t>(secteur)].proprio;
  for (const Compagnie* c : tous)
    if (c->coalition == p) return p;
  return tous.front()->coalition;
}
}  // namespace

// Example: 100 men of the owner in a wood, at entrenchment level 2 and disorganised, weigh 100 ×
// 1.25 × 1.2 × 0.7 = 105.
double force_effective(const Etat& e, const std::vector<const Compagnie*>& camp, int secteur, double t) {
  const Secteur& s = e.secteurs[static_cast<std::size_t>(secteur)];
  double total = 0.0;
  for (const Compagnie* c : camp) {
    double f = c->force * (c->coalition == s.proprio ? protection(CARTE[static_cast<std::size_t>(secteur)].terrain) : 1.0);
    f *= 1.0 + 0.1 * retranchement(e, *c, t);
    if (desorganisee(*c, t)) f *= 0.7;
    total += f;
  }
  return total;
}

double rapport(const Etat& e, const Compagnie& c, double t) {
  std::vector<const Compagnie*> amis, ennemis;
  for (std::int64_t id : e.compagnies.presentes_en(c.secteur)) {
    const Compagnie& k = *e.compagnies.trouver(id);
    (k.coalition == c.coalition ? amis : ennemis).push_back(&k);
  }
  const double a = force_effective(e, amis, c.secteur, t), b = force_effective(e, ennemis, c.secteur, t);
  // With no enemy strength the ratio is 99, which is also the ceiling. Forces of 200 against 300
  // give 0.67 after rounding.
  const double r = b > 0.0 ? a / b : 99.0;
  return std::round(std::min(r, 99.0) * 100.0) / 100.0;
}

bool jouable(const Etat& e, const Bataille& b, std::int64_t compte, double t) {
  if (b.finie || b.etat != "attente" || compte == 0 || absent(e, compte)) return false;
  const Compagnie* c = trouver_de(e, compte);
  return c && c->secteur == b.secteur && !dispersee(*c, t);
}

// A battle being played waits for its ticket to expire; a "usee" one is due from its opening date,
// so the next pass resolves it. Otherwise a single player present and not absent is enough to
// select ATTENTE_JOUEUR.
double echeance(const Etat& e, const Bataille& b, double t) {
  if (b.etat == "jouee") return b.ticket_expire;
  if (b.etat == "usee") return b.ouverte_le;
  for (std::int64_t id : e.compagnies.presentes_en(b.secteur))
    if (const Compagnie& c = *e.compagnies.trouver(id); c.compte && !absent(e, c.compte)) return b.ouverte_le + ATTENTE_JOUEUR;
  return b.ouverte_le + ATTENTE_SEULE;
}

// The share is clamped to 0..1, and falling below FORCE_MIN disperses the company at once. Callers
// may still call replier afterwards: it returns immediately for a company already gone.
void perdre(Etat& e, Compagnie& c, double part, double t) {
  c.force -= static_cast<int>(arrondi(c.force * std::clamp(part, 0.0, 1.0)));
  if (c.force < FORCE_MIN) disperser(e, c, t);
}

void disperser(Etat& e, Compagnie& c, double t) {
  if (c.retiree || dispersee(c, t)) return;
  if (c.kostrava()) {
    // A raid never reforms: it is only marked here, and oter_retirees removes it later, once no
    // pointer to it is in use.
    c.retiree = true;
    return;
  }
  // A positive date is what dispersee tests, so the company leaves the presence indexes although
  // its sector is unchanged. reformer puts the date back to 0.
  c.dispersee_jusqu_a = t + DISPERSION;
  c.chemin.clear();
  const char* arriere = CARTE[static_cast<std::size_t>(rassemblement(c.coalition))].nom;
  noter(e, t, formater("%s dispersée : elle se reforme à %s", c.nom, arriere), c.compte);
  evenement(e, c.compte, RANG_DISPERSION, formater("H%d · Compagnie dispersée : elle se reforme à %s", heure_de(e, t), arriere));
}

void replier(Etat& e, Compagnie& c, double t, const std::string& raison) {
  if (c.retiree || dispersee(c, t)) return;
  if (c.kostrava()) {
    c.retiree = true;  // le raid se replie
    return;
  }
  // Vers le secteur ami voisin le plus proche de l'arrière par la route, le plus petit numéro à égalité.
  const int arriere = rassemblement(c.coalition);
  // voisins is sorted, so the strict comparison below keeps the lowest number when distances are
  // equal.
  int cible = -1, meilleure = 1 << 30;
  for (int v : voisins(c.secteur)) {
    if (e.secteurs[static_cast<std::size_t>(v)].proprio != c.coalition) continue;
    const int d = distance(v, arriere);
    if (d < meilleure) {
      meilleure = d;
      cible = v;
    }
  }
  // No neighbouring sector belongs to its coalition: surrounded, the company disperses instead of
  // retreating.
  if (cible < 0) {
    disperser(e, c, t);
    return;
  }
  c.secteur = cible;
  c.chemin.clear();
  c.immobile_depuis = t;
  c.retranchement_fige = -1;
  const char* nom = CARTE[static_cast<std::size_t>(cible)].nom;
  noter(e, t, formater("%s se replie vers %s", c.nom, nom), c.compte);
  evenement(e, c.compte, RANG_REPLI, formater("Repli automatique vers %s : %s, effectifs %d / %d", nom, raison, c.force, c.force_max));
}

void replis_immediats(Etat& e, Bataille& b, double t) {
  std::vector<Compagnie*> tous = presentes(e, b.secteur, t);
  if (tous.empty()) return;
  const std::string def = defenseur(e, b.secteur, tous);
  // Both strengths are measured once before the loop, so one company's departure does not change
  // the decision of the next. With 100 defending against 200, the limit of twice is reached and
  // the defenders in "repli" leave.
  const double e_def = force_effective(e, camp(tous, def, true), b.secteur, t);
  const double e_att = force_effective(e, camp(tous, def, false), b.secteur, t);
  for (Compagnie* c : tous) {
    const bool defend = c->coalition == def;
    if (c->kostrava() || c->posture != "repli" || (defend ? e_att < 2.0 * e_def : e_def < 2.0 * e_att)) continue;
    perdre(e, *c, 0.10, t);
    replier(e, *c, t, "ennemi deux fois plus fort");
  }
  // If only one side remains, the battle ends now. The full list is passed on so that those who
  // left also get their result and statistics.
  const std::vector<Compagnie*> restants = presentes(e, b.secteur, t);
  if (!restants.empty() && camp(restants, restants.front()->coalition, false).empty())
    apres_bataille(e, b, restants.front()->coalition, tous, t);
}

void resoudre(Etat& e, Bataille& b, double t) {
  std::vector<Compagnie*> tous = presentes(e, b.secteur, t);
  if (tous.empty()) {
    b.finie = true;
    return;
  }
  const std::string def = defenseur(e, b.secteur, tous);
  // The presences are asked again at each call, because the postures change who is still in the
  // sector between two measurements.
  auto forces = [&](const std::string& coalition, bool egal) {
    std::vector<Compagnie*> ici = presentes(e, b.secteur, t);
    return force_effective(e, camp(ici, coalition, egal), b.secteur, t);
  };
  // D'abord les postures : le harcèlement frappe puis décroche ; « repli » cède à un ennemi deux fois plus fort.
  const double e_def = forces(def, true), e_att = forces(def, false);
  for (Compagnie* c : tous) {
    if (c->kostrava() || !encore_la(*c, b.secteur, t)) continue;
    const bool defend = c->coalition == def;
    const double amie = defend ? e_def : e_att, ennemie = defend ? e_att : e_def;
    if (c->posture == "harceler") {
      // Each harasser strikes all enemies still here, so the blows add up: 100 men hit by two
      // harassers fall to 85, then to 72.
      for (Compagnie* k : tous)
        if (k->coalition != c->coalition && encore_la(*k, b.secteur, t)) perdre(e, *k, 0.15, t);
      perdre(e, *c, 0.05, t);
      replier(e, *c, t, "harcèlement puis décrochage");
    } else if (c->posture == "repli" && ennemie >= 2.0 * amie) {
      perdre(e, *c, 0.10, t);
      replier(e, *c, t, "ennemi deux fois plus fort");
    }
  }
  std::vector<Compagnie*> restants = presentes(e, b.secteur, t);
  std::string vainqueur;
  // The postures may have emptied a side. Whoever remains wins without a fight, and the defender
  // wins if nobody is left.
  if (camp(restants, def, true).empty() || camp(restants, def, false).empty()) {
    vainqueur = restants.empty() ? def : restants.front()->coalition;
  } else {
    const double a = forces(def, true), d = forces(def, false);
    const bool defense_gagne = a >= d;  // à égalité, le défenseur tient
    const double fort = std::max(a, d), faible = std::min(a, d);
    const double r = faible > 0.0 ? fort / faible : 99.0;
    // Example: 150 against 100 gives r = 1.5, so the weaker side loses 35 % and the stronger 10 %.
    // At equal strength it is 30 % and 15 %; from a ratio of 4 the weaker side stays at 60 %.
    const double perte_faible = std::min(0.6, 0.2 + 0.1 * r), perte_forte = std::min(0.3, 0.15 / r);
    for (Compagnie* c : restants) {
      const bool gagnant = (c->coalition == def) == defense_gagne;
      if (gagnant) {
        // Winning does not keep a company in place: one that reaches its threshold retreats even
        // from the victorious side.
        if (perdre_au_seuil(e, *c, perte_forte, t)) replier(e, *c, t, "seuil de pertes atteint");
      } else {
        const bool seuil = perdre_au_seuil(e, *c, perte_faible, t);
        replier(e, *c, t, seuil ? "seuil de pertes atteint" : "bataille perdue");
      }
    }
    // Le vainqueur : le camp du défenseur ou, s'il gagne, le premier attaquant présent.
    vainqueur = def;
    if (!defense_gagne)
      for (const Compagnie* c : restants)
        if (c->coalition != def) {
          vainqueur = c->coalition;
          break;
        }
  }
  apres_bataille(e, b, vainqueur, tous, t);
}

// The losses are shares from 0 to 1, one for the player's coalition and one for everyone else. The
// retreat threshold plays no part here: the outcome of the played battle alone decides who leaves.
void appliquer_resultat(Etat& e, Bataille& b, const Compagnie& joueur, bool victoire, double pertes_amies,
                        double pertes_ennemies, double t) {
  std::vector<Compagnie*> tous = presentes(e, b.secteur, t);
  const std::string amis = joueur.coalition;
  for (Compagnie* c : tous) perdre(e, *c, c->coalition == amis ? pertes_amies : pertes_ennemies, t);
  // On victory this selects the companies outside the player's coalition, on defeat those inside
  // it. Losses are applied first, so a company dispersed by them is not moved.
  for (Compagnie* c : tous)
    if ((c->coalition == amis) != victoire) replier(e, *c, t, "bataille perdue");
  std::string vainqueur = amis;
  if (!victoire)
    for (const Compagnie* c : tous)
      if (c->coalition != amis) {
        vainqueur = c->coalition;
        break;
      }
  apres_bataille(e, b, vainqueur, tous, t);
}

}  // namespace serveur::campagne
