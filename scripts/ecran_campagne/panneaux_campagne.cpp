/*
 * Turns the campaign view held by the service into French text, builds the panel widgets from that
 * text, and carries button presses back to the server. Data flows from Theatre through the text
 * functions, which touch no widget, into fill functions that empty their box and rebuild it from
 * scratch. Buttons hold a weak link to the screen; those that give an order start a coroutine
 * through the service, which waits for the reply and then reports the outcome in the message line.
 * The screen may vanish during a wait, so the coroutines fetch it again from the link before using
 * it. The absence form keeps its two pending choices in the screen, and they must be set before
 * the form is filled.
 */
#include "scripts/ecran_campagne/panneaux_campagne.h"

#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/theatre.h"

namespace jeu {

using moteur::Couleur;
using moteur::formater;

namespace {

const Couleur JAUNE_CHAUD{1.0f, 0.85f, 0.5f};
const Couleur JAUNE_PALE{1.0f, 0.9f, 0.6f};
const Couleur GRIS_BLEU{0.8f, 0.85f, 0.88f};
constexpr float LARGEUR_SECTEUR = 356.0f;
constexpr float LARGEUR_LARGE = 530.0f;
// Le panneau de la compagnie fait 370 px : moins ses marges et la barre de son défilement.
constexpr float LARGEUR_COMPAGNIE = 320.0f;
// Loss percentages offered both in the company panel and in the absence form. A current value
// outside this list leaves every button of the row unmarked.
constexpr int SEUILS[3] = {25, 40, 60};
// Keys sent to the server and compared with the view, not shown text. Their order matters:
// remplir_compagnie pairs them by index with its own array of three labels, so both must change
// together.
constexpr const char* POSTURES[3] = {"tenir", "repli", "harceler"};

// Le secteur i s'il en est un de la carte de la vue, sinon −1.
int secteur_de(const Theatre& t, std::int64_t s) { return t.secteur_carte(s) ? static_cast<int>(s) : -1; }

// An empty key means that nobody holds the sector. A key for which the view has no name is shown
// itself, limited to 8, so the label is never left blank just because the name is missing.
std::string nom_coalition(const Theatre& t, const std::string& cle) {
  if (cle.empty()) return "neutre";
  const std::string n = texte_affichable(t.vue.nom_coalition(cle));
  return n.empty() ? texte_affichable(cle, 8) : n;
}

// Une étiquette du panneau de la compagnie qui passe à la ligne à sa largeur propre, en deçà de la barre
// du défilement (étirée, elle irait jusqu'à elle).
std::unique_ptr<moteur::Etiquette> etroite(std::unique_ptr<moteur::Etiquette> l) {
  l->regler_drapeaux_h(moteur::TAILLE_DEBUT);
  return l;
}

// Une rangée de boutons, « ● » devant le choix en cours.
std::string marque(bool choisi, const std::string& t) { return choisi ? "● " + t : t; }

// Can return null; the fill functions test the result before reading the view.
Theatre* service(EcranCampagne& e) { return e.theatre(); }

}  // namespace

// --- Tables ---

std::string TerrainCampagne::nom(std::string_view t) {
  // The key already serves as the label except for "colline", which is shown in the plural. An
  // unknown terrain gives an empty name rather than its raw key.
  if (t == "plaine" || t == "bois" || t == "ville" || t == "marais") return std::string(t);
  if (t == "colline") return "collines";
  return "";
}

// A multiplier for display: "ville" gives 1.35, which corps_secteur writes as ×1.35. Plain and
// unknown terrain both give 1.0, meaning no bonus.
double TerrainCampagne::protection(std::string_view t) {
  if (t == "bois") return 1.25;
  if (t == "ville") return 1.35;
  if (t == "colline") return 1.20;
  if (t == "marais") return 1.10;
  return 1.0;
}

// An unknown or empty posture gives an empty text, which the callers test so as not to add a blank
// label.
std::string PostureCampagne::explication(std::string_view p) {
  if (p == "tenir") return "reste sur place, se retranche et riposte ; repli seulement au seuil de pertes";
  if (p == "repli")
    return "tient, puis recule d'un secteur vers l'arrière si les pertes montent ou si l'ennemi est deux fois plus fort";
  if (p == "harceler") return "embuscade sur ce qui entre dans le secteur, puis se dérobe ; jamais d'assaut";
  return "";
}

// Unlike explication, an unknown posture still yields something to show: its own key as plain
// text, limited to 16.
std::string PostureCampagne::nom_absence(std::string_view p) {
  if (p == "tenir") return "Tenir";
  if (p == "repli") return "Défendre en se repliant";
  if (p == "harceler") return "Harceler";
  return texte_affichable(p, 16);
}

// --- Textes du secteur ---

std::string PanneauxCampagne::titre_secteur(const Theatre& t, int i) {
  const auto s = t.secteur_carte(i);
  if (!s) return "";
  // The plural starts above 1, so 0 and 1 stay singular. A "colline" sector worth 3 reads
  // "collines, 3 points par heure", with the major objective note added only when the flag is set.
  return formater("%s — %s, %d point%s par heure%s", texte_affichable(s->nom), TerrainCampagne::nom(s->terrain),
                  s->valeur, s->valeur > 1 ? "s" : "", s->majeur ? " (objectif majeur)" : "");
}

std::string PanneauxCampagne::corps_secteur(const Theatre& t, int i) {
  const auto s = t.secteur_carte(i);
  if (!s) return "";
  // A sector with no known state falls back to a default one, so the lines below can read its
  // fields without further tests.
  const EtatSecteurCampagne etat = t.etat_secteur(i).value_or(EtatSecteurCampagne{});
  std::string c = formater("Tenu par : %s · protection ×%.2f pour qui le tient", nom_coalition(t, etat.proprio),
                           TerrainCampagne::protection(s->terrain));
  if (etat.prise) {
    // Tronqué, pas arrondi ; le petit écart garde 0,29 à 29 % malgré l'écriture binaire. La part est bornée
    // de 0 à 1 à la lecture.
    const int pour_cent = static_cast<int>(std::floor(*etat.prise * 100.0 + 1e-9));
    const std::string nom = etat.prise_par.empty() ? "" : texte_affichable(t.vue.nom_coalition(etat.prise_par));
    c += formater("\nPrise en cours : %d %% (%s)", pour_cent, nom);
  }
  if (const auto b = t.bataille_en(i))
    c += formater("\nBataille en cours depuis %s%s", Theatre::duree_texte(b->depuis_s), b->jouee ? " (jouée dans le jeu)" : "");
  // Returning here comes before the companies are looked at, so an unseen sector lists nobody,
  // even if the view still holds a company placed there.
  if (!etat.vu) {
    c += "\nHors de vue : on ne sait pas qui s'y trouve";
    return c;
  }
  std::vector<std::string> ici;
  for (const CompagnieCampagne& cie : t.vue.compagnies) {
    // Dispersed companies keep a sector number in their record but are not counted as present.
    if (cie.secteur != i || cie.dispersee) continue;
    const std::string nom = texte_affichable(cie.nom);
    const std::string joueur = cie.joueur.empty() ? nom : texte_affichable(cie.joueur);
    // The order of these tests decides what is revealed. The player's own company comes first as
    // "Vous", then an exact strength with the player's name, then an estimate with the company's
    // name, such as "Nom (≈40)", and finally a bare name when no strength is known.
    if (cie.moi)
      ici.push_back(formater("Vous (%d)", cie.force.value_or(0)));
    else if (cie.force)
      ici.push_back(formater("%s (%d)", joueur, *cie.force));
    else if (cie.force_approx)
      ici.push_back(formater("%s (≈%d)", nom, *cie.force_approx));
    else
      ici.push_back(joueur);
  }
  if (!ici.empty()) {
    c += "\nIci : ";
    for (std::size_t k = 0; k < ici.size(); ++k) c += (k ? ", " : "") + ici[k];
  }
  return c;
}

// Sending is offered only for a real sector other than the one where the company stands, and not
// while it is dispersed. A company already on the march can still be redirected.
bool PanneauxCampagne::offre_envoyer(const Theatre& t, int i) {
  const auto cie = t.ma_compagnie();
  if (!cie || !t.secteur_carte(i) || cie->dispersee) return false;
  return cie->secteur != i;
}

bool PanneauxCampagne::offre_jouer(const Theatre& t, int i) {
  const auto b = t.bataille_en(i);
  const auto cie = t.ma_compagnie();
  // The battle must be playable and the company must stand in that very sector; being on the way
  // there is not enough. The null tests come first because both values are optional.
  return b && b->jouable && cie && cie->secteur == i;
}

std::string PanneauxCampagne::avis_ordre(const Theatre& t, int destination) {
  const auto cie = t.ma_compagnie();
  std::string suite;
  // Read from the view as it stands after the reply. A path of 3 sectors gives " : 3 secteurs,
  // prochain dans…", where the time is that of the next sector, not of the whole trip. Without a
  // march, a company already at the destination gets the disengagement text; otherwise the
  // sentence stays bare.
  if (cie && cie->arrivee_s && !cie->chemin.empty())
    suite = formater(" : %d secteur%s, prochain dans %s", cie->chemin.size(), cie->chemin.size() > 1 ? "s" : "",
                     Theatre::duree_texte(*cie->arrivee_s));
  else if (cie && cie->secteur == destination)
    suite = " : décrochage, la compagnie arrive désorganisée";
  return "Ordre accepté par le serveur" + suite;
}

// --- Textes de la compagnie ---

std::string PanneauxCampagne::etat_compagnie(const Theatre& t) {
  const auto cie = t.ma_compagnie();
  if (!cie) return "";
  std::string s;
  if (cie->dispersee) {
    // A dispersed company has no position or strength worth showing, so this one line replaces
    // that block. The delegation and the points are still added below.
    s = formater("Dispersée : elle se reforme à l'arrière dans %s.", Theatre::duree_texte(cie->retour_dans_s.value_or(0.0)));
  } else {
    const auto sect = t.secteur_carte(cie->secteur);
    // A sector absent from the map is shown as "?" with an empty terrain, so the null pointer or
    // empty optional is never read.
    s = formater("Secteur : %s (%s)", sect && !sect->nom.empty() ? texte_affichable(sect->nom) : std::string("?"),
                 TerrainCampagne::nom(sect ? sect->terrain : ""));
    if (!cie->chemin.empty()) {
      // The last element of the path is the final destination, while arrivee_s concerns the next
      // sector on the way. The path is known to be non-empty here, which back() requires.
      const auto fin = t.secteur_carte(cie->chemin.back());
      s += formater("\nEn marche vers %s (%d secteur%s), prochain dans %s",
                    fin && !fin->nom.empty() ? texte_affichable(fin->nom) : std::string("?"), cie->chemin.size(),
                    cie->chemin.size() > 1 ? "s" : "", Theatre::duree_texte(cie->arrivee_s.value_or(0.0)));
    }
    // Supplies are already on a percent scale, unlike the capture share, which corps_secteur
    // multiplies by 100. The cast drops the fraction: 79.9 is shown as 79 %. Missing strengths
    // read as 0 out of 100.
    s += formater("\nEffectifs %d / %d · ravitaillement %d %% · %s%s", cie->force.value_or(0), cie->force_max.value_or(100),
                  static_cast<std::int64_t>(cie->ravit.value_or(0.0)), texte_affichable(cie->retranchement_nom),
                  cie->desorganisee ? " · désorganisée" : "");
    if (cie->en_bataille) s += "\nEngagée dans une bataille";
  }
  if (cie->delegue) s += formater("\nConfiée à %s (un secteur autour au plus)", texte_affichable(*cie->delegue));
  s += formater("\nVos points : %d", static_cast<std::int64_t>(t.moi().points));
  return s;
}

namespace {
// « H » suivi de chiffres puis de « · » : la ligne commence par son heure de campagne.
bool porte_son_heure(const std::string& t) {
  // Starts after the expected "H", so i ends on the first character that is not a digit. For "H12
  // · Bois" it stops at 3.
  std::size_t i = 1;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  // The middle dot takes two bytes in UTF-8, so the separator with its spaces is 4 bytes long,
  // hence the 4. Testing for an empty string first matters: i is 1 by then, and compare would
  // throw when starting past the end. Requiring i > 1 rejects an "H" with no digit after it.
  return !t.empty() && t[0] == 'H' && i > 1 && t.compare(i, 4, " · ") == 0;
}
}  // namespace

std::vector<std::string> PanneauxCampagne::evenements(const Theatre& t) {
  std::vector<std::string> r;
  for (const LigneJournalCampagne& e : t.vue.journal) {
    // Keeps the first six entries in the order of the journal, without sorting them.
    if (r.size() >= 6) break;
    // Les lignes du serveur portent souvent déjà leur heure (« H12 · Bois-Lamier pris ») : elle n'est pas
    // écrite deux fois.
    const std::string texte = texte_affichable(e.texte, 160);
    // The test runs on the cleaned text, the one that will be shown. Otherwise the hour is put in
    // front, rounded down: 12.7 becomes H12.
    if (porte_son_heure(texte))
      r.push_back(texte);
    else
      r.push_back(formater("H%d · %s", static_cast<std::int64_t>(std::floor(e.h)), texte));
  }
  return r;
}

std::vector<std::string> PanneauxCampagne::lignes_absence(const FicheAbsence& bilan) {
  std::vector<std::string> r;
  for (const std::string& l : bilan.lignes) {
    // Five lines at most, so that a long absence does not stretch the report panel.
    if (r.size() >= 5) break;
    r.push_back("• " + texte_affichable(l, 200));
  }
  return r;
}

// --- Panneau du secteur ---

void PanneauxCampagne::remplir_secteur(EcranCampagne& e) {
  moteur::BoiteV* b = e.boite_secteur.get();
  moteur::ConteneurPanneau* p = e.panneau_secteur.get();
  Theatre* t = service(e);
  if (!b || !p) return;
  EcranCampagne::_vider(b);
  const int i = e.selection;
  // An empty selection (-1) or a sector that left the map hides the panel. The box has already
  // been emptied, so no button for the previous sector remains.
  if (!t || !t->secteur_carte(i)) {
    p->cacher();
    return;
  }
  b->ajouter(e._lbl(titre_secteur(*t, i), 17, ThemeJeu::BLEU, LARGEUR_SECTEUR));
  b->ajouter(e._lbl(corps_secteur(*t, i), 15, ThemeJeu::DOUX, LARGEUR_SECTEUR));
  auto rangee = std::make_unique<moteur::BoiteH>("BoutonsSecteur");
  rangee->regler_separation(8);
  // The callbacks run long after this function has returned, so they capture this link by value
  // and test it, never the reference e.
  moteur::Lien<EcranCampagne> le(&e);
  if (offre_envoyer(*t, i)) {
    // The sector number is captured when the button is built, so the order targets the sector
    // described in the panel above it.
    auto bouton = e._bouton("Envoyer ma compagnie ici", [le, i] {
      if (EcranCampagne* s = le.get()) lancer(*s, envoyer_ici(le, i));
    }, {0.0f, float(EcranCampagne::TACTILE)}, "BoutonEnvoyerIci");
    bouton->regler_couleur_texte(JAUNE_CHAUD.vec());
    rangee->ajouter(std::move(bouton));
  }
  if (offre_jouer(*t, i))
    rangee->ajouter(e._bouton("Jouer la bataille", [le] {
      if (EcranCampagne* s = le.get()) s->jouer();
    }, {0.0f, float(EcranCampagne::TACTILE)}, "BoutonJouerIci"));
  rangee->ajouter(e._bouton("Fermer", [le] {
    if (EcranCampagne* s = le.get()) s->choisir_secteur(-1);
  }));
  b->ajouter(std::move(rangee));
  p->montrer();
  p->reinitialiser_taille();
}

// --- Rejoindre ---

void PanneauxCampagne::maj_rejoindre(EcranCampagne& e) {
  moteur::BoiteV* b = e.boite_rejoindre.get();
  Theatre* t = service(e);
  if (!b || !t) return;
  EcranCampagne::_vider(b);
  const RecapCampagne& c = t->campagne();
  b->ajouter(e._lbl(formater("Rejoindre « %s »", texte_affichable(c.nom)), 19, ThemeJeu::BLEU));
  // Once deployment is closed the panel ends with this explanation and offers no coalition button.
  if (!c.deploiement_ouvert) {
    b->ajouter(e._lbl("Plus de nouvelle compagnie après H66 : attendez la campagne suivante (elle recommence seule).",
                      15, ThemeJeu::DOUX, LARGEUR_LARGE));
    return;
  }
  b->ajouter(e._lbl("Votre compagnie part de la ligne arrière de la coalition choisie. Si votre alliance est déjà "
                    "inscrite, vous la rejoignez dans sa coalition. Seul, vous pouvez jouer aussi.",
                    15, ThemeJeu::DOUX, LARGEUR_LARGE));
  // Une compagnie alliée déjà sur la carte : le serveur place le joueur dans sa coalition, quoi qu'il demande. Seule
  // celle-là est offerte, nommée.
  std::string impose;
  // The first allied company with a known coalition settles the matter. Companies whose coalition
  // is neither N nor S are skipped, since no button would match them.
  for (const CompagnieCampagne& k : t->vue.compagnies)
    if (k.alliance && !k.moi && (k.coalition == "N" || k.coalition == "S")) {
      impose = k.coalition;
      break;
    }
  if (!impose.empty())
    b->ajouter(e._lbl(formater("Votre alliance est inscrite dans la coalition du %s : vous la rejoignez.",
                               impose == "N" ? "Nord" : "Sud"),
                      15, ThemeJeu::TEXTE, LARGEUR_LARGE));
  auto rangee = std::make_unique<moteur::BoiteH>("BoutonsRejoindre");
  rangee->regler_separation(8);
  moteur::Lien<EcranCampagne> le(&e);
  for (const auto& [cle, texte, nom] : {std::tuple{"N", "Coalition du Nord (%d)", "BoutonRejoindreNord"},
                                        std::tuple{"S", "Coalition du Sud (%d)", "BoutonRejoindreSud"}}) {
    // With an imposed coalition the other button is not built at all; without one, both are
    // offered.
    if (!impose.empty() && impose != cle) continue;
    // A coalition missing from the player counts is shown with 0 players.
    const auto n = c.joueurs.find(cle);
    auto bouton = e._bouton(formater(texte, n == c.joueurs.end() ? std::int64_t{0} : n->second), [le, k = std::string(cle)] {
      if (EcranCampagne* s = le.get()) lancer(*s, rejoindre(le, k));
    }, {0.0f, float(EcranCampagne::TACTILE)}, nom);
    // Le texte dans la teinte de la coalition sur la carte, éclaircie.
    bouton->regler_couleur_texte(CarteSecteurs::couleur_coalition(cle).eclaircie(0.45f).vec());
    rangee->ajouter(std::move(bouton));
  }
  b->ajouter(std::move(rangee));
}

// --- Compagnie ---

void PanneauxCampagne::remplir_compagnie(EcranCampagne& e) {
  moteur::BoiteV* b = e.boite_compagnie.get();
  Theatre* t = service(e);
  if (!b || !t) return;
  EcranCampagne::_vider(b);
  moteur::Lien<EcranCampagne> le(&e);
  // Captures by reference because it is called only within this function. The button callback
  // inside it outlives the call and therefore holds just the link.
  auto replier = [&] {
    b->ajouter(e._bouton("▸ Replier", [le] {
      if (EcranCampagne* s = le.get()) s->basculer(s->panneau_compagnie.get());
    }));
  };
  const auto cie = t->ma_compagnie();
  if (!cie) {
    b->ajouter(e._lbl("Pas encore de compagnie dans cette campagne.", 15, ThemeJeu::DOUX));
    replier();
    // The scroll area is adjusted once the box has its full content, here as at the normal end of
    // the function.
    e._ajuster_defile(e.defile_compagnie.get(), b);
    return;
  }
  b->ajouter(e._lbl(texte_affichable(cie->nom), 18, ThemeJeu::BLEU));
  b->ajouter(etroite(e._lbl(etat_compagnie(*t), 15, ThemeJeu::TEXTE, LARGEUR_COMPAGNIE)));
  // Posture.
  const std::string posture = cie->posture.value_or("");
  b->ajouter(etroite(e._lbl("Posture en votre absence (le serveur l'applique seul) :", 14, ThemeJeu::DOUX, LARGEUR_COMPAGNIE)));
  {
    auto rangee = std::make_unique<moteur::BoiteH>("Postures");
    rangee->regler_separation(6);
    const char* textes[3] = {"Tenir", "Se replier", "Harceler"};
    // A posture button sends a threshold of 0, and the threshold buttons below send an empty
    // posture: each press carries a single setting. The marks come from the view, so they do not
    // move until an accepted reply redraws the panel.
    for (int k = 0; k < 3; ++k)
      rangee->ajouter(e._bouton(marque(posture == POSTURES[k], textes[k]), [le, p = std::string(POSTURES[k])] {
        if (EcranCampagne* s = le.get()) lancer(*s, regler(le, p, 0));
      }, {0.0f, float(EcranCampagne::TACTILE)}, std::string("Posture_") + POSTURES[k]));
    b->ajouter(std::move(rangee));
  }
  if (const std::string x = PostureCampagne::explication(posture); !x.empty())
    b->ajouter(etroite(e._lbl(x, 13, ThemeJeu::DOUX, LARGEUR_COMPAGNIE)));
  // Seuil de repli.
  const std::int64_t seuil = cie->seuil.value_or(40);
  b->ajouter(etroite(e._lbl("Repli automatique à partir de ce taux de pertes :", 14, ThemeJeu::DOUX, LARGEUR_COMPAGNIE)));
  {
    auto rangee = std::make_unique<moteur::BoiteH>("Seuils");
    rangee->regler_separation(6);
    for (int v : SEUILS)
      rangee->ajouter(e._bouton(marque(seuil == v, formater("%d %%", v)), [le, v] {
        if (EcranCampagne* s = le.get()) lancer(*s, regler(le, "", v));
      }, {0.0f, float(EcranCampagne::TACTILE)}, formater("Seuil_%d", v)));
    b->ajouter(std::move(rangee));
  }
  // Délégation à un allié présent.
  const std::vector<AllieCampagne>& allies = t->moi().allies;
  if (!allies.empty()) {
    b->ajouter(etroite(e._lbl("Confier ma compagnie à un allié présent :", 14, ThemeJeu::DOUX, LARGEUR_COMPAGNIE)));
    auto flux = std::make_unique<moteur::Flux>("Allies");
    for (const AllieCampagne& a : allies) {
      const std::string nom = texte_affichable(a.nom);
      // An ally whose name is empty once cleaned would give a button without a label and an empty
      // delegation name, which is the value used for taking the company back.
      if (nom.empty()) continue;
      flux->ajouter(e._bouton(nom + (a.absent ? " (absent)" : ""), [le, nom] {
        if (EcranCampagne* s = le.get()) lancer(*s, deleguer(le, nom));
      }));
    }
    // Offered only while the company is delegated. The empty name is how deleguer recognises a
    // return to the player.
    if (cie->delegue)
      flux->ajouter(e._bouton("Reprendre", [le] {
        if (EcranCampagne* s = le.get()) lancer(*s, deleguer(le, ""));
      }));
    b->ajouter(std::move(flux));
  }
  // Derniers événements.
  const auto evts = evenements(*t);
  if (!evts.empty()) {
    b->ajouter(e._lbl("Derniers événements :", 14, ThemeJeu::DOUX));
    for (const std::string& l : evts) b->ajouter(etroite(e._lbl(l, 13, GRIS_BLEU, LARGEUR_COMPAGNIE)));
  }
  replier();
  e._ajuster_defile(e.defile_compagnie.get(), b);
}

// --- Formulaire d'absence ---

void PanneauxCampagne::ouvrir_absent(EcranCampagne& e) {
  // Starts the form from the company's current settings, or from "repli" and 40 when they are
  // unknown. This must precede remplir_absent, which reads both fields to place the marks.
  // Reopening the form therefore discards choices left over from a cancelled one.
  Theatre* t = service(e);
  const auto cie = t ? t->ma_compagnie() : std::nullopt;
  const std::string p = cie ? cie->posture.value_or("") : "";
  e.absent_posture = p.empty() ? "repli" : p;
  e.absent_seuil = cie && cie->seuil ? static_cast<int>(*cie->seuil) : 40;
  remplir_absent(e);
  if (moteur::ConteneurPanneau* f = e.panneau_absent.get()) f->montrer();
  e._mise_en_page();
}

void PanneauxCampagne::remplir_absent(EcranCampagne& e) {
  moteur::BoiteV* b = e.boite_absent.get();
  if (!b) return;
  EcranCampagne::_vider(b);
  moteur::Lien<EcranCampagne> le(&e);
  b->ajouter(e._lbl("Je m'absente", 20, ThemeJeu::BLEU));
  b->ajouter(e._lbl("Le serveur garde votre compagnie sur la carte. Elle se défend seule mais n'attaque jamais sans "
                    "vous ; elle se replie au seuil de pertes choisi et n'est jamais détruite (au pire dispersée, "
                    "elle se reforme à l'arrière). À votre retour : un résumé de ce qui s'est passé.",
                    15, ThemeJeu::DOUX, LARGEUR_LARGE));
  // Les choix ne partent pas : ils changent le formulaire, qui se remplit de nouveau.
  {
    auto rangee = std::make_unique<moteur::BoiteH>("PosturesAbsent");
    rangee->regler_separation(6);
    // Same keys as in the company panel but under longer names: "repli" reads "Défendre en se
    // repliant" here.
    for (const char* p : POSTURES)
      rangee->ajouter(e._bouton(marque(e.absent_posture == p, PostureCampagne::nom_absence(p)), [le, q = std::string(p)] {
        if (EcranCampagne* s = le.get()) {
          s->absent_posture = q;
          remplir_absent(*s);
          s->_mise_en_page();
        }
      }, {0.0f, float(EcranCampagne::TACTILE)}, std::string("Absent_") + p));
    b->ajouter(std::move(rangee));
  }
  if (const std::string x = PostureCampagne::explication(e.absent_posture); !x.empty())
    b->ajouter(e._lbl(x, 14, ThemeJeu::DOUX, LARGEUR_LARGE));
  {
    auto rangee = std::make_unique<moteur::BoiteH>("SeuilsAbsent");
    rangee->regler_separation(6);
    auto l = e._lbl("Repli à :", 15, ThemeJeu::TEXTE);
    l->regler_drapeaux_v(moteur::TAILLE_CENTRE);
    rangee->ajouter(std::move(l));
    for (int v : SEUILS)
      rangee->ajouter(e._bouton(marque(e.absent_seuil == v, formater("%d %%", v)), [le, v] {
        if (EcranCampagne* s = le.get()) {
          s->absent_seuil = v;
          remplir_absent(*s);
          s->_mise_en_page();
        }
      }, {0.0f, float(EcranCampagne::TACTILE)}, formater("AbsentSeuil_%d", v)));
    b->ajouter(std::move(rangee));
  }
  {
    auto rangee = std::make_unique<moteur::BoiteH>("ConfirmerAbsent");
    rangee->regler_separation(8);
    // The only button of this form that contacts the server; it sends the two choices as they
    // stand when pressed.
    auto ok = e._bouton("Je m'absente", [le] {
      if (EcranCampagne* s = le.get()) lancer(*s, confirmer_absent(le));
    }, {0.0f, float(EcranCampagne::TACTILE)}, "BoutonConfirmerAbsent");
    ok->regler_couleur_texte(JAUNE_CHAUD.vec());
    rangee->ajouter(std::move(ok));
    rangee->ajouter(e._bouton("Annuler", [le] {
      if (EcranCampagne* s = le.get()) {
        if (s->panneau_absent) s->panneau_absent->cacher();
        s->_mise_en_page();
      }
    }));
    b->ajouter(std::move(rangee));
  }
}

// --- Ordres ---

void PanneauxCampagne::lancer(EcranCampagne& e, moteur::Tache<> tache) {
  // Without a service the task is simply dropped, and no message is shown.
  if (Theatre* t = service(e)) t->lancer(std::move(tache));
}

// The parameters are taken by value because the coroutine outlives the call that created it; a
// reference to the caller's string could dangle after the first wait.
moteur::Tache<> PanneauxCampagne::rejoindre(moteur::Lien<EcranCampagne> e, std::string coalition) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  Theatre* t = s->theatre();
  const ReponseServeur r = co_await t->rejoindre(coalition);
  // The screen may have been closed during the wait, so the old pointer must not be used before
  // this new reading. The service pointer t is kept across the wait because the service outlives
  // the screen.
  if (!(s = e.get())) co_return;
  if (!r.ok) {
    s->message(formater("Impossible de rejoindre : %s", r.message), ThemeJeu::ROUGE);
    co_return;
  }
  // The name is read from the refreshed view, not from the request, since the server may place the
  // player in the coalition of their alliance.
  s->message(formater("Compagnie déployée : %s", texte_affichable(t->moi().coalition_nom)), ThemeJeu::VERT);
  const auto cie = t->ma_compagnie();
  // Gives -1 when there is no company or its sector is not on the map; the current selection is
  // then left alone.
  const int ici = cie ? secteur_de(*t, cie->secteur) : -1;
  if (ici >= 0) s->choisir_secteur(ici);
}

moteur::Tache<> PanneauxCampagne::envoyer_ici(moteur::Lien<EcranCampagne> e, int secteur) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  Theatre* t = s->theatre();
  const ReponseServeur r = co_await t->ordre(secteur);
  if (!(s = e.get())) co_return;
  if (!r.ok)
    s->message(formater("Ordre refusé : %s", r.message), ThemeJeu::ROUGE);
  else
    s->message(avis_ordre(*t, secteur), ThemeJeu::VERT);
}

moteur::Tache<> PanneauxCampagne::regler(moteur::Lien<EcranCampagne> e, std::string posture, int seuil) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  const ReponseServeur r = co_await s->theatre()->regler(posture, seuil);
  // Accepté : la vue de la réponse remplit de nouveau le panneau, la marque « ● » se déplace.
  if ((s = e.get()) && !r.ok) s->message(formater("Réglage refusé : %s", r.message), ThemeJeu::ROUGE);
}

moteur::Tache<> PanneauxCampagne::deleguer(moteur::Lien<EcranCampagne> e, std::string nom) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  const ReponseServeur r = co_await s->theatre()->deleguer(nom);
  if (!(s = e.get())) co_return;
  if (!r.ok)
    s->message(formater("Délégation refusée : %s", r.message), ThemeJeu::ROUGE);
  else
    s->message(nom.empty() ? std::string("Vous reprenez votre compagnie") : formater("Compagnie confiée à %s", nom),
               ThemeJeu::VERT);
}

moteur::Tache<> PanneauxCampagne::confirmer_absent(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  Theatre* t = s->theatre();
  // Copied before the wait: the form stays open meanwhile and the player can still change its
  // fields. The closing message thus quotes the values that were actually sent.
  const std::string posture = s->absent_posture;
  const int seuil = s->absent_seuil;
  const ReponseServeur r = co_await t->absent(posture, seuil);
  if (!(s = e.get())) co_return;
  if (!r.ok) {
    // Refusée : la relecture de la vue reprend, le formulaire reste ouvert.
    t->suivi = true;
    s->message(formater("Impossible : %s", r.message), ThemeJeu::ROUGE);
    co_return;
  }
  if (s->panneau_absent) s->panneau_absent->cacher();
  s->message(formater("Absence notée : posture « %s », repli à %d %%", PostureCampagne::nom_absence(posture), seuil),
             ThemeJeu::VERT);
  s->_mise_en_page();
  // Leaves the player time to read the confirmation before going back to the base. The wait counts
  // real time and keeps running during a pause. The screen is fetched again afterwards because it
  // may have closed in between.
  co_await moteur::attendre_reel(EcranCampagne::ATTENTE_BASE, moteur::EnPause::tourne);
  if ((s = e.get())) s->vers_base();
}

moteur::Tache<> PanneauxCampagne::montrer_absence(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  // L'absence déclarée pendant cette exécution court encore : la ligne de message le dit, sans bilan ; la carte
  // reste à la main du joueur (un ordre donné finit l'absence, comme le serveur le veut).
  if (!s->theatre()->absence_ici.empty() && s->theatre()->absence_ici == s->theatre()->id) {
    s->message(TEXTE_ABSENCE_EN_COURS, JAUNE_PALE);
    co_return;
  }
  const ReponseServeur r = co_await s->theatre()->absence();
  // Le bilan lu par le service (`fiche_absence`) : un bilan mal formé y est refusé, et rien n'est montré.
  if (!(s = e.get()) || !r.ok || !s->theatre() || !s->theatre()->fiche_absence || !s->theatre()->fiche_absence->montrer)
    co_return;
  remplir_bilan(*s, *s->theatre()->fiche_absence);
}

void PanneauxCampagne::remplir_bilan(EcranCampagne& e, const FicheAbsence& bilan) {
  moteur::BoiteV* b = e.boite_absence.get();
  if (!b || !e.panneau_absence) return;
  EcranCampagne::_vider(b);
  b->ajouter(e._lbl("Pendant votre absence", 21, JAUNE_PALE));
  // The lines are already cleaned and limited by lignes_absence; an empty report still shows its
  // title and the button.
  for (const std::string& l : lignes_absence(bilan)) b->ajouter(e._lbl(l, 16, ThemeJeu::TEXTE, LARGEUR_LARGE));
  moteur::Lien<EcranCampagne> le(&e);
  b->ajouter(e._bouton("Voir la carte", [le] {
    if (EcranCampagne* x = le.get()) lancer(*x, fermer_absence(le));
  }, {0.0f, float(EcranCampagne::TACTILE)}, "BoutonVoirCarte"));
  e.panneau_absence->montrer();
  e._mise_en_page();
}

moteur::Tache<> PanneauxCampagne::fermer_absence(moteur::Lien<EcranCampagne> e) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  Theatre* t = s->theatre();
  // The panel closes at once, without waiting for the server.
  if (s->panneau_absence) s->panneau_absence->cacher();
  s->_mise_en_page();
  // The acknowledgement is awaited before the refresh, so the view read next is requested after
  // the server has answered it. Only the service is used from here on, so the screen does not need
  // to be fetched again.
  co_await t->absence_vue();
  co_await t->rafraichir();
}

}  // namespace jeu
