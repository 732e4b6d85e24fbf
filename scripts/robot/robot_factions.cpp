// Robot d'essai : les quatre factions. Pour chacune, le choix au premier lancement, sa sauvegarde et
// ses bonus et faiblesses à la base arrière ; puis une partie rapide où sa marque, son ordre de
// bataille, ses facteurs et sa capacité propre s'appliquent sur la carte ; enfin une vieille
// sauvegarde sans faction.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/modeles.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::formater;

// La boîte de faction de l'interface de la bataille (rien sans elle).
BarreActions* barre(const Principal* j) { return j && j->interface() ? j->interface()->barre_actions.get() : nullptr; }

// Deux listes qui ont les mêmes éléments, répétitions comprises, dans n'importe quel ordre.
bool memes_unites(std::vector<std::string> a, std::vector<std::string> b) {
  // Both lists arrive by value, so sorting them leaves the callers' order alone.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

bool proche_couleur(const moteur::Couleur& a, const moteur::Couleur& b) {
  // Each channel may differ by just under 0.02, about 5 steps out of 255. Opacity is not compared.
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// A resource missing from the list counts as 0, so a price without kervo reads as 0 rather than
// failing.
double val_q(const Quantites& q, const std::string& k) {
  for (const auto& [r, v] : q)
    if (r == k) return v;
  return 0.0;
}

std::string joindre_virgules(const std::vector<std::string>& v) { return joindre(v, ", "); }

// Set before the 20 s factory run, so its output does not depend on what the base had left.
const std::map<std::string, double> STOCK_USINES = {{"minerai", 300.0}, {"energie", 300.0},     {"rations", 300.0},
                                                    {"kervo", 300.0},   {"composants", 60.0},   {"terres_rares", 30.0},
                                                    {"munitions", 100.0}};
const std::map<std::string, double> STOCK_PRIME = {{"kervo", 100.0}, {"carburant", 100.0}, {"munitions", 100.0}};

}  // namespace

// Announces the checks first, then takes each faction through the base and the battle. The old
// save comes last because it replaces the current base.
moteur::Tache<> RobotEssai::_factions() {
  // Chaque faction, à la base puis au combat avec ses capacités, et la vieille sauvegarde à la fin (l'atelier
  // de la faction n'est noté qu'en échec : il n'est pas annoncé).
  for (const std::string& f : ORDRE_ESSAI_FACTIONS) {
    const std::string court = Factions::d(f).court;
    // These texts must stay identical to the names later given to _note, or an announced check and
    // its result would no longer match.
    _annoncer({formater("Faction %s : choisie à l'écran du premier lancement, sauvegardée et relue, nom et couleur "
                        "affichés",
                        court),
               formater("Faction %s : bonus et faiblesses appliqués à la base arrière", court),
               formater("Faction %s : sur la carte, nom et couleur visibles, unités propres, bonus et faiblesses "
                        "appliqués",
                        court)});
    // at throws if CONTROLES has no entry for the faction, so a new faction needs its key there.
    _annoncer(CONTROLES.at("_capacite_" + f));
  }
  _annoncer({"Vieille sauvegarde sans faction : chargée en Ligue d'Arvel, sans écran de choix"});
  for (const std::string& f : ORDRE_ESSAI_FACTIONS) {
    // Without a base that has reloaded there is no button to start the battle from, so the
    // faction's second half is skipped.
    if (!co_await _faction_base(f)) continue;
    co_await _faction_combat(f);
  }
  _faction_vieille_sauvegarde();
  if (C) {
    // The old save test leaves its own base in the file. A fresh one is written over it.
    C->nouvelle_base();
    C->sauvegarder();
  }
}

// --- À la base arrière ---

moteur::Tache<bool> RobotEssai::_faction_base(std::string f) {
  const Faction& D = Factions::d(f);
  const std::string court = D.court;
  moteur::Arbre* a = arbre();
  if (!C || !a) co_return false;
  // 1. Le choix au premier lancement.
  C->nouvelle_base();
  // Set after nouvelle_base, which prepares the rest of the state, to put the base in the
  // situation of a first launch.
  C->faction_a_choisir = true;
  if (BaseArriere* B = ecran_base()) B->montrer_choix_faction();
  co_await _reel(0.6);
  bool ecran_choix = false;
  if (BaseArriere* B = ecran_base())
    ecran_choix = B->panneau_faction() && B->panneau_faction()->visible() && B->boutons_faction().size() == 4;
  // The choice screen is the same for the four factions, so one picture is enough.
  if (f == ORDRE_ESSAI_FACTIONS.front()) co_await capture("factions_choix");
  // 2. Le bouton de la faction : l'écran se recharge.
  const std::uint64_t id = a->id_ecran_courant();
  if (BaseArriere* B = ecran_base())
    if (auto it = B->boutons_faction().find(f); it != B->boutons_faction().end() && it->second)
      co_await _clic_bouton(*it->second);
  if (!co_await _attendre_base(id)) {
    _note(formater("Faction %s : choix à l'écran", court), false, "(la base arrière ne s'est pas rechargée)");
    co_return false;
  }
  co_await _reel(0.3);
  // The reload went through several waits, so the campaign is tested again before a reference to
  // it is taken.
  if (!C) co_return false;
  Campagne& c = *C;
  // 3. Pris, sauvé, relu, affiché.
  bool panneau_cache = true;
  // A panel that no longer exists counts as hidden, which is what a reloaded screen may give.
  if (BaseArriere* B = ecran_base()) panneau_cache = !B->panneau_faction() || !B->panneau_faction()->visible();
  // The choice has to reach both the campaign and the shared Factions::joueur, and clear the
  // request for a choice.
  const bool pris = c.faction == f && Factions::joueur == f && !c.faction_a_choisir && panneau_cache;
  c.sauvegarder();
  // The file itself is read, apart from the campaign's own loader, to prove that the faction is
  // written there. A missing file gives an empty text.
  const moteur::Json s = moteur::json_lire(moteur::Fichiers::lire(c.chemin_fichier()).value_or(""));
  // The tests go from the outside in: object, key, text, value. The key is not read until it is
  // known to exist.
  const bool dans_fichier = s.is_object() && s.contains("faction") && s["faction"].is_string() && s["faction"] == f;
  // After loading, both places are compared again, since charger has to restore the shared value
  // as well.
  const bool relue = c.charger() && c.faction == f && Factions::joueur == f;
  std::string pastille;
  bool badge = false;
  // The badge must be visible and contain the short name. The text found is kept for the report
  // even when it is wrong.
  if (BaseArriere* B = ecran_base(); B && B->pastille_faction())
    if (const auto* l = B->pastille_faction()->trouver_type<moteur::Etiquette>("Nom")) {
      pastille = l->texte();
      badge = pastille.find(court) != std::string::npos && B->pastille_faction()->visible();
    }
  // 4. Unités de départ et places.
  std::vector<std::string> types;
  for (const FicheUnite& u : c.unites) types.push_back(u.type);
  std::vector<std::string> attendues = D.depart;
  // The fleet expected is the departure list followed by the reserve, in whatever order the base
  // stores them.
  attendues.insert(attendues.end(), D.reserve.begin(), D.reserve.end());
  // The grid must hold as many ids as the departure list, so units of the reserve must not take a
  // place there.
  const bool depart = memes_unites(types, attendues) && c.ids_grille().size() == D.depart.size();
  bool places = true;
  for (const FicheCategorie& k : Campagne::CATEGORIES) {
    const auto it = D.places.find(k.id);
    // A category the faction does not mention keeps its ordinary number of places. With 4 ordinary
    // places and a faction value of 1, the maximum must be 5.
    places = places && c.places_max(k.id) == k.places + (it == D.places.end() ? 0 : it->second);
  }
  // 5.
  _note(formater("Faction %s : choisie à l'écran du premier lancement, sauvegardée et relue, nom et couleur affichés",
                 court),
        ecran_choix && pris && dans_fichier && relue && badge && depart && places,
        formater("(écran %s, choix pris %s, « faction » dans le fichier %s, relue %s, pastille « %s » %s, unités de "
                 "départ %s %s, places %s)",
                 ecran_choix, pris, dans_fichier, relue, pastille, badge, depart, joindre_virgules(D.depart), places));

  // 6. Prix des unités et des bâtiments.
  const double castor = val_q(c.cout_vehicule("castor"), "kervo");
  const std::string premiere = D.unites.empty() ? "castor" : D.unites.front();
  // The base may be too poor to build this unit. A refusal is accepted when its text is exactly
  // the one for missing resources, as that shows the type itself is allowed.
  const std::string refus = c.refus_produire(premiere);
  const bool prix = std::abs(castor - std::round(50.0 * D.cout_unites)) < 0.5 &&
                    (refus.empty() || refus == c.manque_txt(c.cout_vehicule(premiere)));
  const double fonderie2 = val_q(c.cout_batiment("fonderie", 2), "kervo");
  const bool batiment = std::abs(fonderie2 - std::round(120.0 * D.cout_batiments)) < 0.5;
  // A unit of another camp must be refused: the chacal is tried for Arvel, the frelon for the
  // three others.
  const bool autre_refusee = !c.refus_produire(f == "arvel" ? "chacal" : "frelon").empty();
  // 7. Les usines (la base d'ici est remise à la fin).
  const EtatBase gardee = c.etat_base();
  _stocks(STOCK_USINES);
  c.remettre_flux();
  // Copied after the flows are reset, so that _dusine measures these 20 s and nothing earlier.
  const Flux f0 = c.flux;
  _avancer_base(20.0);
  const double produit = _dusine(f0, "fonderie", "out", "kervo");
  // Pace times level, seconds and faction factor. The test allows 3 % plus 0.05: with 10 expected,
  // the gap must stay under 0.35.
  const double attendu = Campagne::USINES.at("fonderie").cadence * c.niveau("fonderie") * 20.0 * D.usines;
  const bool usine = std::abs(produit - attendu) < 0.03 * attendu + 0.05;
  // 8. L'atelier : payé, puis sa cadence.
  c.accel = 0.0;
  // Read after the factory run, so the foundry's output is not mixed with the payment.
  const double k0 = val(c.ressources, "kervo");
  const bool commande = c.produire("castor");
  // The amount taken must match the price read earlier, within half a kervo.
  const bool paye = commande && std::abs(k0 - val(c.ressources, "kervo") - castor) < 0.5;
  bool atelier = false;
  if (commande && !c.production.empty()) {
    // The order just placed is the last in the queue, and its t falls as work advances.
    const double t1 = c.production.back().t;
    _avancer_base(4.0);
    // An empty queue gives t1 again, so the progress reads as 0 and the check fails instead of
    // reading past the end.
    const double t2 = c.production.empty() ? t1 : c.production.back().t;
    // Each level above the first adds half the basic pace. For 4 s with a factor of 1, level 1
    // gives 4 and level 3 gives 8.
    const double voulu = 4.0 * D.atelier * (1.0 + 0.5 * (c.niveau("atelier") - 1));
    atelier = std::abs((t1 - t2) - voulu) < 0.05;
  }
  // 9. L'entraînement.
  c.batiments["entrainement"] = 1;
  bool entrainement = false;
  double gain = 0.0;
  // The first ready unit that is not infantry stands for the rest, and the loop stops after it. If
  // there is none, the check stays false.
  for (FicheUnite& u : c.unites) {
    if (u.etat != "pret" || Factions::est_infanterie(u.type)) continue;
    // The id is kept because time passes in the base, and the unit is then found again by id
    // rather than through the old reference.
    const int uid = u.id;
    u.xp = 0.0;
    _avancer_base(10.0);
    if (const FicheUnite* v = c.unite(uid)) gain = v->xp;
    // Training gives 0.6 points a second before the faction's factor: 10 s at a factor of 1.5 must
    // give 9.
    entrainement = std::abs(gain - 0.6 * 10.0 * D.xp) < 0.05;
    // Leaving here also avoids continuing to walk a list that may have changed while the base
    // advanced.
    break;
  }
  // 10. Le niveau de l'infanterie.
  bool infanterie = true;
  std::string texte_inf = "—";
  for (const FicheUnite& u : c.unites) {
    if (!Factions::est_infanterie(u.type)) continue;
    // One unit at the wrong level is enough to fail. With no infantry the check stays true and the
    // report shows a dash.
    infanterie = infanterie && GrilleCompagnie::niveau_xp(u.xp) == D.niveau_infanterie;
    const auto v = Campagne::VEHICULES.find(u.type);
    texte_inf = formater("%s %s (%d xp)", v == Campagne::VEHICULES.end() ? u.type : v->second.nom,
                         GrilleCompagnie::nom_niveau(u.xp), static_cast<int>(u.xp));
  }
  // Vargen gets one more test: an assault unit created now must also start as Confirmé, not just
  // those given at departure.
  if (f == "vargen") {
    FicheUnite& n = c._nouvelle_unite("assaut");
    // Copied out first, since erase_if moves the list's elements while it compares the ids.
    const int nid = n.id;
    infanterie = infanterie && GrilleCompagnie::nom_niveau(n.xp) == "Confirmé";
    std::erase_if(c.unites, [nid](const FicheUnite& u) { return u.id == nid; });
  }
  // 11. La prime d'objectif (vargen).
  bool prime = true;
  std::string texte_prime = "—";
  if (f == "vargen") {
    _stocks(STOCK_PRIME);
    // Both stocks are read after _stocks has set them, so the difference is the bonus alone.
    const double pk = val(c.ressources, "kervo"), pc = val(c.ressources, "carburant");
    // The bonus is requested on a blank expedition marked as active. Another blank one replaces it
    // afterwards so that the active flag does not linger.
    c.expedition = Expedition{};
    c.expedition.active = true;
    const Stock b = c.prime_objectif("essai");
    c.expedition = Expedition{};
    // What prime_objectif returns must equal what the stocks gained. The last condition rejects a
    // bonus of zero, for which the two would agree as well.
    prime = std::abs(val(c.ressources, "kervo") - pk - val(b, "kervo")) < 0.5 &&
            std::abs(val(c.ressources, "carburant") - pc - val(b, "carburant")) < 0.5 && val(b, "kervo") > 0.0;
    Quantites q;
    // Goes through RESSOURCES rather than the returned stock, so the text lists the goods in the
    // campaign's order.
    for (const std::string& r : Campagne::RESSOURCES)
      if (const auto it = b.find(r); it != b.end()) q.emplace_back(r, it->second);
    texte_prime = "+" + Campagne::cout_txt(q);
  }
  // 12. Remise en place.
  c.remettre_base(gardee);
  // Comes after the base is put back. Its values were all copied or computed before, except the
  // names and factors of D, which don't depend on the base.
  _note(formater("Faction %s : bonus et faiblesses appliqués à la base arrière", court),
        prix && batiment && autre_refusee && usine && paye && atelier && entrainement && infanterie && prime,
        formater("(Castor %s kervo [×%s] %s, fonderie niv. 2 %s kervo [×%s] %s, unité d'une autre faction refusée %s, "
                 "fonderie %s kervo en 20 s pour %s attendus [×%s] %s, atelier payé %s et ×%s %s, entraînement +%s xp "
                 "en 10 s [×%s] %s, infanterie %s %s, prime %s %s)",
                 Campagne::nombre(castor), Campagne::nombre(D.cout_unites), prix, Campagne::nombre(fonderie2),
                 Campagne::nombre(D.cout_batiments), batiment, autre_refusee, Campagne::nombre(produit),
                 Campagne::nombre(attendu), Campagne::nombre(D.usines), usine, paye, Campagne::nombre(D.atelier), atelier,
                 Campagne::nombre(gain), Campagne::nombre(D.xp), entrainement, texte_inf, infanterie, texte_prime,
                 prime));
  // 13. L'atelier propose les unités de la faction.
  if (BaseArriere* B = ecran_base()) B->choisir("atelier");
  // The panel gets time to build its buttons before they are listed.
  co_await _reel(0.4);
  std::vector<std::string> cles;
  if (BaseArriere* B = ecran_base())
    for (const auto& [k, b] : B->boutons_production())
      if (b) cles.push_back(k);
  co_await capture(formater("factions_%s_base", f));
  // Noted on failure alone, because this check is not among those announced. Order does not
  // matter, but a missing, extra or repeated unit does.
  if (!memes_unites(cles, D.unites))
    _note(formater("Faction %s : l'atelier propose les unités de la faction", court), false,
          "(" + joindre_virgules(cles) + ")");
  if (BaseArriere* B = ecran_base()) B->choisir("");
  if (C) C->sauvegarder();
  // True means that the base is still usable for the battle. Bonus checks that failed above do not
  // stop it.
  co_return true;
}

// Builds an old save by writing a current one, removing its faction key and loading the file
// again.
void RobotEssai::_faction_vieille_sauvegarde() {
  if (!C) return;
  Campagne& c = *C;
  // Starts as Shenlan, so that finding Arvel afterwards comes from the loading and not from a
  // value left in memory.
  c.nouvelle_base("shenlan");
  c.sauvegarder();
  moteur::Json s = moteur::json_lire(moteur::Fichiers::lire(c.chemin_fichier()).value_or(""));
  bool chargee = false;
  if (s.is_object()) {
    s.erase("faction");
    // The load is attempted once the altered file has been written. If either fails, chargee stays
    // false.
    if (moteur::Fichiers::ecrire(c.chemin_fichier(), moteur::json_compact_trie(s))) chargee = c.charger();
  }
  // The missing key must not bring back the first launch screen, hence the test on
  // faction_a_choisir.
  _note("Vieille sauvegarde sans faction : chargée en Ligue d'Arvel, sans écran de choix",
        chargee && c.faction == "arvel" && Factions::joueur == "arvel" && !c.faction_a_choisir,
        formater("(chargée %s, faction %s, choix demandé %s)", chargee, c.faction, c.faction_a_choisir));
}

// --- En bataille ---

glm::vec3 RobotEssai::_libre_pres(glm::vec3 p) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  // Without a battlefield the point comes back unchanged.
  if (!t) return p;
  p = t->libre_proche(p, Terrain::COMMUN);
  // The height is read after the move, since x and z may have changed.
  p.y = t->hauteur(p.x, p.z);
  return p;
}

moteur::Tache<> RobotEssai::_faction_combat(std::string f) {
  const Faction& D = Factions::d(f);
  const std::string court = D.court;
  moteur::Arbre* a = arbre();
  if (!a) co_return;
  // 1. La partie rapide depuis la base arrière.
  const std::uint64_t id = a->id_ecran_courant();
  if (BaseArriere* B = ecran_base(); B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
  if (!co_await _attendre_combat(id)) {
    _note(formater("Faction %s : partie rapide", court), false, "(la carte ne s'est pas chargée)");
    co_return;
  }
  // The battle has replaced the rear base, so the robot lets go of the old screen.
  base = nullptr;
  // 2. L'adversaire, ses consignes, les tirs et les règles coupés ; l'aide cachée.
  _couper_bataille();
  _propre();
  // The interface gets time to settle after the orders that quieten the battle, before its labels
  // are read.
  co_await _reel(0.8);
  if (_perdu(!jeu)) co_return;
  // 3. Les unités propres.
  std::vector<const Unite*> propres;
  std::vector<std::string> types;
  // Convoy vehicles and fixed works don't belong to the faction's order of battle. The ombres stay
  // among the units to measure but are left out of the types compared.
  for (const Unite* u : unites(Unite::ARVEL))
    if (u->vivant && !u->est_logistique() && !u->est_fixe()) {
      propres.push_back(u);
      if (u->type != "ombres") types.push_back(u->type);
    }
  // 4. Nom, couleur et marques.
  std::string texte_lbl;
  bool nom = false;
  if (const Interface* i = jeu->interface().get(); i && i->lbl_faction) {
    texte_lbl = i->lbl_faction->texte();
    const glm::vec4 c = i->lbl_faction->couleur_theme("texte");
    // Three things must agree: the full name in the label, the faction's colour on it, and the
    // short name the battle uses for the player's camp.
    nom = texte_lbl.find(D.nom) != std::string::npos && proche_couleur({c.r, c.g, c.b}, D.couleur) &&
          Principal::nom_court(Unite::ARVEL) == D.court;
  }
  const Capacites* cap = jeu->capacites().get();
  // La boîte existe et se voit : son texte d'état est à l'écran.
  const BarreActions* ba = barre(jeu.get());
  // The label is tested through the whole tree, since it can be marked visible inside a hidden
  // box.
  nom = nom && cap && ba && ba->boite.valide() && ba->lbl_etat && ba->lbl_etat->visible_dans_arbre();
  const bool marques = proche_couleur(Modeles::couleurs(Unite::ARVEL).marque, D.palette.marque);
  // 5. L'ordre de bataille.
  std::vector<std::string> attendus;
  // Takes artillery pieces, eclaireurs and effraie out of the expected list. The units found on
  // the map are not filtered this way, so one of these present there makes the comparison fail.
  auto garder = [](const std::string& t) {
    return !Artillerie::PIECES.count(t) && t != "eclaireurs" && t != "effraie";
  };
  // Arvel's frelon is also left out of the departure units expected on the map, but not from the
  // additions of the quick battle.
  for (const std::string& t : D.depart)
    if (garder(t) && !(f == "arvel" && t == "frelon")) attendus.push_back(t);
  for (const std::string& t : D.rapide_en_plus)
    if (garder(t)) attendus.push_back(t);
  const bool ordre = memes_unites(types, attendus);
  // 6. Points de vie et capteurs.
  bool pv = false, capteurs = false;
  if (!propres.empty()) {
    // The castor is preferred when there is one. Otherwise the first unit serves, compared with
    // the figures of its own type.
    const Unite* u = propres.front();
    for (const Unite* x : propres)
      if (x->type == "castor") {
        u = x;
        break;
      }
    // The unit's maximum must be its type's value times the faction factor: 200 at 1.1 gives 220,
    // within half a point.
    pv = std::abs(u->pv_max - Unite::TYPES.at(u->type).pv * D.pv) < 0.5;
    // Sensors are measured on the first unit, which may differ from the one used for health, so
    // its own data is the basis.
    const Unite& p0 = *propres.front();
    capteurs = jeu->vision() && std::abs(jeu->vision()->portee_capteurs(p0) - p0.donnees->vision * D.vision) < 0.5;
  }
  // 7. Le carburant au mètre roulé.
  bool carburant = true;
  std::string texte_carb = "—";
  moteur::Lien<const Unite> roulant;
  // Looks for a ground unit with a tank and a model, since the distance is read from the model's
  // running gear. With none, the check stays true and the report shows a dash.
  for (const Unite* u : propres)
    if (u->carburant_max > 0.0 && !u->aerien && u->presentation()) {
      roulant = u;
      break;
    }
  if (const Unite* u = roulant.get()) {
    // Fuel and distance are read before the order to move, so the ratio covers this trip alone.
    const double c0 = u->carburant, d0 = u->presentation()->defil;
    selectionner({u});
    ordre_aller(_libre_pres(u->position() + glm::vec3(70.0f, 0.0f, 0.0f)));
    a->regler_echelle_temps(3.0);
    // Stops after 30 m of the 70 m ordered, so the vehicle is still rolling when measured. The
    // wait also ends if it disappears.
    co_await attendre([&] {
      const Unite* v = roulant.get();
      return !v || !v->presentation() || v->presentation()->defil - d0 > 30.0;
    }, 20.0);
    a->regler_echelle_temps(1.0);
    if (const Unite* v = roulant.get(); v && v->presentation()) {
      // Fuel used per metre rolled: 33 units over 30 m give 1.1. The lower limit of 0.01 prevents
      // a division by zero when the vehicle has not moved.
      const double ratio = (c0 - v->carburant) / std::max(v->presentation()->defil - d0, 0.01);
      carburant = std::abs(ratio - D.carburant) < 0.03;
      texte_carb = formater("%s : %.2f", v->donnees->nom, ratio);
      _scene(Scene::arreter, {&*v}, 0.0, false);
    } else {
      // The vehicle was lost during the trip, so nothing could be measured and the check fails.
      carburant = false;
    }
  }
  // 8.
  _note(formater("Faction %s : sur la carte, nom et couleur visibles, unités propres, bonus et faiblesses appliqués",
                 court),
        nom && marques && ordre && pv && capteurs && carburant,
        formater("(« %s » couleur %s, marques %s, unités %s, PV ×%s %s, capteurs ×%s %s, carburant ×%s mesuré %s %s)",
                 texte_lbl, nom, marques, ordre, Campagne::nombre(D.pv), pv, Campagne::nombre(D.vision), capteurs,
                 Campagne::nombre(D.carburant), texte_carb, carburant));
  // Runs after the shared checks, because the special ability moves units about and changes their
  // state.
  if (f == "zarakh")
    co_await _capacite_zarakh();
  else if (f == "arvel")
    co_await _capacite_arvel();
  else if (f == "vargen")
    co_await _capacite_vargen();
  else if (f == "shenlan")
    co_await _capacite_shenlan();
  // 9. Retour à la base arrière par le bouton de l'interface.
  co_await _reel(0.3);
  // Read at the last moment before the click, while the battle is still the current screen.
  const std::uint64_t id2 = a->id_ecran_courant();
  if (jeu && jeu->interface() && jeu->interface()->btn_base)
    co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*jeu->interface()->btn_base));
  // The return is not an announced check, so success stays silent.
  if (!co_await _attendre_base(id2)) _note(formater("Faction %s : retour à la base arrière", court), false, "");
}

moteur::Tache<> RobotEssai::_capacite_zarakh() {
  if (_perdu(!jeu || !jeu->terrain() || !jeu->capacites())) co_return;
  const Terrain& t = *jeu->terrain();
  std::vector<const Unite*> inf = unites(Unite::ARVEL, "combattants");
  // Links replace the raw pointers, since a unit may be destroyed during the waits that follow.
  // That is why they are tested again before use.
  moteur::Lien<const Unite> fant = inf.empty() ? nullptr : inf.front();
  moteur::Lien<const Unite> furet = _ennemi("furet");
  bool vu_debut = false, cachee = false, invisible = false, vu_bouge = false;
  double dist = 0.0;
  if (fant && furet) {
    // 1. Le fantassin au village, le Furet ennemi à 150 m, capteurs allumés.
    const glm::vec3 cache = _libre_pres(glm::vec3(t.village_centre.x, 0.0f, t.village_centre.y) + glm::vec3(-30.0f, 0.0f, 20.0f));
    // Both units are moved and halted before the test begins, with the Furet 150 m away. A unit
    // still following an old order would not stay hidden.
    _teleporter(*fant, cache);
    _scene(Scene::arreter, {&*fant}, 0.0, false);
    _teleporter(*furet, _libre_pres(cache + glm::vec3(150.0f, 0.0f, 0.0f)));
    _scene(Scene::arreter, {&*furet}, 0.0, false);
    // The enemy's sensors are switched on, so that being unseen comes from the hiding place and
    // not from a blind observer.
    _scene(Scene::capteur, {&*furet}, 0.0, true);
    _scene(Scene::immobile, {&*fant}, 0.0);
    co_await _jeu(0.6);
    // 2. Vu d'abord, puis caché, puis invisible.
    if (fant) vu_debut = fant->visible_pour[Unite::KOSTRAVA] && !fant->cachee;
    cachee = co_await attendre([&] { return fant && fant->cachee; }, 6.0, 0.1);
    // Sight may be updated a little after the hidden state, so it is read 0.3 s later.
    co_await _jeu(0.3);
    if (fant) invisible = !fant->visible_pour[Unite::KOSTRAVA];
    if (fant && furet) dist = _dist2(fant->position(), furet->position());
    // 3. L'image, puis il bouge : repéré.
    if (fant) co_await vue(fant->position(), 150.0, -moteur::PI / 2.0 + 0.5);
    co_await _reel(0.3);
    co_await capture("factions_zarakh_cache");
    if (fant) {
      selectionner({fant.get()});
      ordre_aller(_libre_pres(fant->position() + glm::vec3(-25.0f, 0.0f, 0.0f)));
    }
    // Moving must cancel both things within 3 s: the hidden state and the enemy's loss of sight.
    vu_bouge = co_await attendre([&] { return fant && !fant->cachee && fant->visible_pour[Unite::KOSTRAVA]; }, 3.0, 0.1);
    if (fant) _scene(Scene::arreter, {&*fant}, 0.0, false);
  }
  _note(formater("Zarakh : cache — invisible à l'arrêt dans le village (furet ennemi à %d m), repéré dès qu'il bouge",
                 static_cast<int>(dist)),
        vu_debut && cachee && invisible && vu_bouge,
        formater("(vu au début %s, caché après %.0f s %s, invisible %s, repéré en bougeant %s)", vu_debut,
                 Factions::val("cache_delai"), cachee, invisible, vu_bouge));
  // The Furet is sent far away before the mine test, where the Tarkan is the enemy that matters.
  if (furet) _teleporter(*furet, _libre_pres({600.0f, 0.0f, 200.0f}));

  // 4. Le Chacal pose une mine au bouton.
  std::vector<const Unite*> chacals = unites(Unite::ARVEL, "chacal");
  moteur::Lien<const Unite> chacal = chacals.empty() ? nullptr : chacals.front();
  bool posee = false, sautee = false;
  int restantes = 0;
  double degats = 0.0;
  if (chacal && jeu && jeu->capacites()) {
    // The point lies on the road at x = −300, with its z taken from the road's own line.
    const glm::vec3 point = _libre_pres({-300.0f, 0.0f, static_cast<float>(t.route_z(-300.0))});
    _teleporter(*chacal, point);
    _scene(Scene::cap, {&*chacal}, -moteur::PI / 2.0);
    _scene(Scene::arreter, {&*chacal}, 0.0, false);
    co_await vue(point, 120.0, -moteur::PI / 2.0 + 0.4);
    selectionner({chacal.get()});
    co_await _reel(0.3);
    // The number of mines is read just before the button, so that exactly one fewer proves that
    // this press laid it.
    const int avant = chacal ? chacal->mines : 0;
    if (BarreActions* ba = barre(jeu.get()); ba && ba->btn_capacite) co_await _clic_bouton(*ba->btn_capacite);
    co_await _jeu(0.1);
    // Falls back on the Chacal's position if no mine is found, so that the later moves still have
    // a target.
    glm::vec3 mine = point;
    if (chacal && jeu && jeu->capacites()) {
      const Capacites& cp = *jeu->capacites();
      // The Chacal must have one mine less and the battlefield must hold exactly one. A mine
      // already present would make this fail.
      posee = chacal->mines == avant - 1 && cp.mines.size() == 1;
      if (!cp.mines.empty()) mine = cp.mines.front().pos;
      restantes = chacal->mines;
      // 5. Le Chacal s'écarte.
      _teleporter(*chacal, _libre_pres(mine + glm::vec3(-60.0f, 0.0f, 40.0f)));
      _scene(Scene::arreter, {&*chacal}, 0.0, false);
    }
    // 6. Un Tarkan ennemi roule dessus.
    moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
    if (tarkan) {
      // The Tarkan starts 55 m on one side of the mine and its route ends 40 m on the other side,
      // so the way between them crosses it.
      _teleporter(*tarkan, _libre_pres(mine + glm::vec3(55.0f, 0.0f, 0.0f)));
      _scene(Scene::cap, {&*tarkan}, moteur::PI / 2.0);
      // Read before the route is given, since the explosion may come at any moment after.
      const double pv0 = tarkan->pv;
      {
        Ordre route = Ordre::de_scene(Scene::route, {&*tarkan});
        // The path is computed for the Tarkan's own kind of movement, then handed over as ready
        // points.
        route.points = jeu->terrain()->chemin(tarkan->position(), _libre_pres(mine + glm::vec3(-40.0f, 0.0f, 0.0f)),
                                              tarkan->genre_nav);
        _scene(std::move(route));
      }
      co_await vue(mine, 130.0, -moteur::PI / 2.0 + 0.4);
      // Polled every 0.05 s, so the picture comes soon after the blast.
      sautee = co_await attendre([this] { return jeu && jeu->capacites() && jeu->capacites()->mines_sautees >= 1; }, 25.0, 0.05);
      co_await _reel(0.15);
      co_await capture("factions_zarakh_mine");
      // The damage can be read if the Tarkan is still there; otherwise it stays at 0.
      if (tarkan) {
        degats = pv0 - tarkan->pv;
        _scene(Scene::arreter, {&*tarkan}, 0.0, false);
      }
    }
  }
  _note("Zarakh : mine posée au bouton, invisible pour l'ennemi, elle saute sous un Tarkan qui roule dessus",
        posee && sautee && degats > 150.0,
        formater("(posée %s, %d restantes, sautée %s, %d dégâts au Tarkan)", posee, restantes, sautee,
                 static_cast<int>(degats)));
}

moteur::Tache<> RobotEssai::_capacite_arvel() {
  if (_perdu(!jeu || !jeu->capacites())) co_return;
  std::vector<const Unite*> bastions = unites(Unite::ARVEL, "bastion");
  moteur::Lien<const Unite> bastion = bastions.empty() ? nullptr : bastions.front();
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  bool repere = false, visee = false, lance = false, impact = false, recharge = false;
  double degats = 0.0;
  if (bastion && tarkan) {
    // 1. Le Tarkan à 240 m du Bastion, repéré.
    _teleporter(*tarkan, _libre_pres(bastion->position() + glm::vec3(240.0f, 0.0f, 0.0f)));
    _scene(Scene::arreter, {&*tarkan}, 0.0, false);
    // Full health first, so that the damage measured later is not limited by earlier losses.
    _scene(Scene::sante, {&*tarkan}, tarkan->pv_max, false);
    repere = co_await attendre([&] { return tarkan && tarkan->visible_pour[Unite::ARVEL]; }, 3.0, 0.1);
    // 2. Le bouton, puis un clic sur la cible.
    if (tarkan) co_await vue(tarkan->position() + glm::vec3(-40.0f, 0.0f, 0.0f), 260.0, -moteur::PI / 2.0 + 0.3);
    co_await _reel(0.3);
    // The ability works in two stages: the button opens the aiming mode, then a click on the map
    // names the target.
    if (BarreActions* ba = barre(jeu.get()); ba && ba->btn_capacite) co_await _clic_bouton(*ba->btn_capacite);
    // Checked between the button and the click, as the click on the target may end the aiming
    // mode.
    visee = jeu && jeu->capacites() && jeu->attend(Attente::appui);
    // Read before the strike is ordered, so that the whole loss belongs to it.
    const double pv0 = tarkan ? tarkan->pv : 0.0;
    // Aims 1 m above the unit's position, so that the click falls on its body rather than on the
    // ground at its feet.
    if (tarkan) co_await clic(moteur::BOUTON_GAUCHE, ecran(tarkan->position() + glm::vec3(0.0f, 1.0f, 0.0f)));
    co_await _jeu(0.1);
    // One strike must be pending and the recharge must already be running, before any impact.
    lance = jeu && jeu->capacites() && jeu->capacites()->appuis.size() == 1 && jeu->capacites()->appui_recharge > 0.0;
    // 3. L'impact guidé.
    impact = co_await attendre([this] { return jeu && jeu->capacites() && jeu->capacites()->appuis_faits >= 1; }, 8.0, 0.05);
    co_await _reel(0.1);
    co_await capture("factions_arvel_appui_precision");
    // If the Tarkan has disappeared, its health before the strike is taken as the damage.
    if (tarkan) degats = pv0 - tarkan->pv;
    else degats = pv0;
    if (jeu && jeu->capacites()) {
      const Capacites& cp = *jeu->capacites();
      const BarreActions* ba = barre(jeu.get());
      // The button must be disabled while more than 30 s of recharge remain, so the lock is read
      // well before its end.
      recharge = ba && ba->btn_capacite && ba->btn_capacite->desactive() && cp.appui_recharge > 30.0;
    }
  }
  const int reste = jeu && jeu->capacites() ? static_cast<int>(jeu->capacites()->appui_recharge) : 0;
  _note(formater("Arvel : appui de précision (bouton puis cible repérée), impact guidé après %d s, puis recharge",
                 static_cast<int>(Factions::val("appui_delai"))),
        repere && visee && lance && impact && degats > 250.0 && recharge,
        formater("(cible repérée %s, mode visée %s, appui lancé %s, impact %s : %d dégâts, bouton en recharge %d s %s)",
                 repere, visee, lance, impact, static_cast<int>(degats), reste, recharge));
}

moteur::Tache<> RobotEssai::_capacite_vargen() {
  if (_perdu(!jeu || !jeu->capacites() || !jeu->logistique())) co_return;
  // 1. L'infanterie d'assaut confirmée, et le gisement le plus à l'ouest qui n'est pas encore pris.
  std::vector<const Unite*> assauts = unites(Unite::ARVEL, "assaut");
  // An empty list gives false here. Without this, the loop below would have nothing to contradict
  // and the check would pass with no infantry.
  bool confirme = !assauts.empty();
  for (const Unite* u : assauts) confirme = confirme && u->niveau() == 2;
  moteur::Lien<const Unite> assaut = assauts.empty() ? nullptr : assauts.front();
  const Gisement* g = nullptr;
  // Keeps the untaken deposit with the smallest x. One already taken would bring no new bonus.
  for (const Gisement& x : jeu->logistique()->gisements)
    if (!x.pris && (!g || x.pos.x < g->pos.x)) g = &x;
  // The name is copied for the report, so the pointer to the deposit is not needed after the
  // waits.
  const std::string nom = g ? g->nom : "?";
  bool prime = false;
  if (assaut && g) {
    // 2. L'unité sur le gisement : une prime de plus.
    const int p0 = jeu->capacites()->primes;
    // The unit is set 10 m from the centre of the deposit and halted there, so that the capture
    // comes from its presence.
    _teleporter(*assaut, _libre_pres(g->pos + glm::vec3(-10.0f, 0.0f, 0.0f)));
    _scene(Scene::arreter, {&*assaut}, 0.0, false);
    // Exactly one bonus more than before is expected. Two would fail as surely as none.
    prime = co_await attendre([&] { return jeu && jeu->capacites() && jeu->capacites()->primes == p0 + 1; }, 4.0, 0.1);
    if (assaut) co_await vue(assaut->position(), 170.0, -moteur::PI / 2.0 + 0.4);
    co_await _reel(0.3);
    co_await capture("factions_vargen_prime_objectif");
  }
  // 3. Le moral avec et sans rations.
  double nourris = 0.0, affames = 0.0;
  std::string etat;
  if (jeu && jeu->logistique()) {
    // The present state of hunger is kept, since the test forces the other one and must put this
    // one back.
    const bool avant = jeu->logistique()->affame(Unite::ARVEL);
    auto faim = [this](bool oui) {
      Ordre o = Ordre::de_scene(Scene::affame);
      o.camp = Unite::ARVEL;
      o.oui = oui;
      _scene(std::move(o));
    };
    // Both factors are read with no wait between them, so the battle does not advance while hunger
    // is forced. This first reading supposes that the camp is fed, as the check expects 1.
    nourris = jeu->mult_degats(Unite::ARVEL);
    faim(true);
    affames = jeu->mult_degats(Unite::ARVEL);
    faim(avant);
    if (const BarreActions* ba = barre(jeu.get()); ba && ba->lbl_etat) {
      etat = ba->lbl_etat->texte();
      // The replacement contains no line break, so each pass removes one and the loop ends.
      for (std::size_t k; (k = etat.find('\n')) != std::string::npos;) etat.replace(k, 1, " · ");
    }
  }
  // Fed troops must fight at exactly their normal strength, and hungry ones at the faction's own
  // moral_faim value.
  _note(formater("Vargen : infanterie d'assaut Confirmé, prime à la prise d'un objectif (%s), moral sans rations", nom),
        confirme && prime && std::abs(nourris - 1.0) < 0.001 && std::abs(affames - Factions::val("moral_faim")) < 0.001,
        formater("(Assaut niveau 2 %s, prime %s [%s], dégâts ×%s nourris, ×%s affamés)", confirme, prime, etat,
                 Campagne::nombre(nourris), Campagne::nombre(affames)));
}

moteur::Tache<> RobotEssai::_capacite_shenlan() {
  if (_perdu(!jeu || !jeu->capacites())) co_return;
  moteur::Arbre* a = arbre();
  std::vector<const Unite*> essaims = unites(Unite::ARVEL, "essaim"), sirenes = unites(Unite::ARVEL, "sirene");
  moteur::Lien<const Unite> essaim = essaims.empty() ? nullptr : essaims.front();
  moteur::Lien<const Unite> sirene = sirenes.empty() ? nullptr : sirenes.front();
  moteur::Lien<const Unite> furet = _ennemi("furet");
  bool ordre = false, frappe = false, vide = false;
  double degats = 0.0;
  // The three units are needed together: the essaim strikes, the sirène fixes the place, and the
  // Furet serves as target.
  if (essaim && sirene && furet && a) {
    // 1. Le Furet ennemi à 300 m de la Sirène, solide.
    _teleporter(*furet, _libre_pres(sirene->position() + glm::vec3(300.0f, 0.0f, 30.0f)));
    _scene(Scene::arreter, {&*furet}, 0.0, false);
    // 5000 points of health let the Furet survive the strike, so that the damage can be read on
    // it.
    _scene(Scene::sante, {&*furet}, 5000.0, false);
    const bool vu = co_await attendre([&] { return furet && furet->visible_pour[Unite::ARVEL]; }, 3.0, 0.1);
    // If the target has not been seen after 3 s, the vision rules are suspended so that the order
    // can still be tested. They return after the strike.
    if (!vu && jeu && jeu->vision()) _scene(Scene::vision_active, {}, 0.0, false);
    // 2. L'essaim choisi, un clic droit sur le Furet.
    if (furet) co_await vue(furet->position() + glm::vec3(-60.0f, 0.0f, 0.0f), 300.0, -moteur::PI / 2.0 + 0.4);
    co_await _reel(0.2);
    if (essaim && jeu) selectionner({essaim.get()});
    if (furet) co_await clic(moteur::BOUTON_DROIT, ecran(furet->position() + glm::vec3(0.0f, 1.0f, 0.0f)));
    co_await _jeu(0.1);
    // The order is checked on the unit itself: its target must be the very Furet that was clicked.
    ordre = essaim && furet && essaim->cible_ordre.get() == furet.get();
    const double pv0 = furet ? furet->pv : 0.0;
    a->regler_echelle_temps(4.0);
    // The drones may need a long flight, so the wait of 40 runs with the game at 4 times its pace.
    frappe = co_await attendre([&] { return essaim && essaim->drone() && essaim->drone()->frappes >= 1; }, 40.0);
    a->regler_echelle_temps(1.0);
    // Restored whether or not it had been suspended, since the jamming test below depends on
    // vision.
    if (jeu && jeu->vision()) _scene(Scene::vision_active, {}, 0.0, true);
    if (furet) {
      degats = pv0 - furet->pv;
      // The 5000 points were for the strike. The Furet goes back to its own maximum before the
      // last measurements.
      _scene(Scene::sante, {&*furet}, furet->pv_max, false);
    }
    // The charge must be gone after the strike, which shows that the essaim can't hit again before
    // returning.
    vide = essaim && essaim->drone() && !essaim->drone()->charge;
  }
  // The recharge time in the check's name comes from the type's data, and reads 0 if the type
  // gives none.
  const auto& type_essaim = Unite::TYPES.at("essaim");
  _note(formater("Shenlan : essaim de petits drones — frappe sur ordre, puis retour à la base pour %d s de recharge",
                 static_cast<int>(type_essaim.rechargement.value_or(0.0))),
        ordre && frappe && degats > 150.0 && vide,
        formater("(ordre %s, frappe %s : %d dégâts, vide %s)", ordre, frappe, static_cast<int>(degats), vide));

  // 3. Le brouillage total autour de la Sirène.
  moteur::Lien<const Unite> grive = _ennemi("grive");
  bool coupe = false, actif = false, reduit = false, experience = false;
  double r0 = 0.0, r1 = 0.0, gain = 0.0, coup = 0.0;
  if (sirene && furet && jeu && jeu->vision()) {
    // The enemy drone is placed about 400 m from the sirène, the distance announced in the check.
    if (grive) _teleporter(*grive, _libre_pres(sirene->position() + glm::vec3(400.0f, 0.0f, -40.0f)));
    co_await _jeu(0.5);
    // Read before the button is pressed: the sirène must already cut the drone by its ordinary
    // jamming.
    coupe = grive && grive->brouille;
    // The Furet's range before the button is the reference. It may already be reduced, so the
    // later value is compared with this one and not with the unit's data.
    if (furet && jeu && jeu->vision()) r0 = jeu->vision()->portee_capteurs(*furet);
    if (sirene) co_await vue(sirene->position() + glm::vec3(150.0f, 0.0f, 0.0f), 620.0, -moteur::PI / 2.0 + 0.3);
    if (BarreActions* ba = barre(jeu.get()); ba && ba->btn_capacite) co_await _clic_bouton(*ba->btn_capacite);
    co_await _jeu(0.1);
    actif = jeu && jeu->capacites() && jeu->capacites()->brouillage_t > 0.0;
    if (furet && jeu && jeu->vision()) r1 = jeu->vision()->portee_capteurs(*furet);
    co_await _reel(0.4);
    co_await capture("factions_shenlan_brouillage_total");
    // The range must shrink by the faction's factor: from 400 m, a factor of 0.5 gives 200, within
    // half a metre.
    reduit = std::abs(r1 - r0 * Factions::val("brouillage_vision")) < 0.5;
    // 4. L'expérience gagnée.
    std::vector<const Unite*> lanciers = unites(Unite::ARVEL, "lancier");
    if (!lanciers.empty() && furet) {
      const Unite& l = *lanciers.front();
      const double xp0 = l.xp_gagne(), pv0 = furet->pv;
      // The blow is credited to the lancier, whose experience is read just before it and just
      // after.
      _frapper(*furet, 200.0, l.position(), &l);
      coup = pv0 - furet->pv;
      gain = l.xp_gagne() - xp0;
      // Each point of damage is worth 0.1 of experience before the faction's factor. A loss of 200
      // with a factor of 1.5 must give 30. A blow that takes nothing fails.
      experience = coup > 0.0 && std::abs(gain - coup * 0.1 * Factions::val("xp")) < 0.01;
    }
  }
  _note(formater("Shenlan : brouillage total (capteurs ennemis ×%s autour des Sirènes, drone ennemi coupé à 400 m) et "
                 "expérience ×%s",
                 Campagne::nombre(Factions::val("brouillage_vision")), Campagne::nombre(Factions::val("xp"))),
        coupe && actif && reduit && experience,
        formater("(Grive ennemie coupée %s, brouillage actif %s, capteurs du Furet ennemi %d → %d m %s, XP +%s pour %d "
                 "dégâts %s)",
                 coupe, actif, static_cast<int>(r0), static_cast<int>(r1), reduit, Campagne::nombre(gain),
                 static_cast<int>(coup), experience));
}

}  // namespace jeu
