// Le scénario de la progression : arbres et paliers tenus par le serveur d'essai, déblocage payé en Crédits
// et en marchandises du dépôt qui donne un effet de bataille, effets neutres hors ligne, prérequis, déblocage
// répété, emplacement de doctrine, palier IV ouvert par la phase d'une campagne, scores du serveur, puis la
// fin de la campagne (récompenses versées une fois, palier IV repris) — par l'écran du commandement et
// `Commandement`, sous le compte du robot.
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

namespace {

std::string issue(const ReponseServeur& r) { return r.ok ? "ok" : formater("%d « %s »", r.code, r.message); }
// Un refus du serveur lui-même, de ce statut et dont le message dit ceci : une panne du transport n'en est pas un.
bool refus(const ReponseServeur& r, int code, const char* dit) {
  return !r.ok && !r.reseau && r.code == code && r.message.find(dit) != std::string::npos;
}

// Un corps de requête d'une seule clé.
template <class V>
Json corps(const char* cle, V v) {
  Json j = Json::object();
  j[cle] = Json(std::move(v));
  return j;
}

// Ce que le service tient de la progression du robot, lu dans sa fiche.
using Progression = std::optional<FicheProgression>;
int credits_de(const Progression& p) { return p ? static_cast<int>(p->credits) : -1; }
int depot_de(const Progression& p, const std::string& ressource) {
  if (p)
    for (const auto& [cle, s] : p->depot)
      if (cle == ressource) return static_cast<int>(s.unites);
  return 0;
}
// Les nœuds de tous les arbres de la fiche (aucun sans fiche).
std::vector<NoeudProgression> noeuds_de(const Progression& p) {
  std::vector<NoeudProgression> v;
  if (p)
    for (const ArbreProgression& a : p->arbres) v.insert(v.end(), a.noeuds.begin(), a.noeuds.end());
  return v;
}
std::optional<NoeudProgression> noeud_de(const Progression& p, const std::string& id) {
  for (const NoeudProgression& n : noeuds_de(p))
    if (n.id == id) return n;
  return std::nullopt;
}
// L'état d'un nœud tel que le serveur l'écrit ("" sans nœud, « inconnu » pour un autre texte).
std::string etat_de(const std::optional<NoeudProgression>& n) {
  if (!n) return "";
  if (!n->etat_connu) return "inconnu";
  return n->etat == EtatNoeud::debloque ? "debloque" : n->etat == EtatNoeud::disponible ? "disponible" : "verrouille";
}
// Les doctrines équipées ; sans fiche, aucune.
std::vector<std::string> doctrines_de(const Progression& p) { return p ? p->doctrines : std::vector<std::string>{}; }
// Exactement cette seule doctrine équipée (hors des routines : GCC y refuse les listes de textes).
bool seule(const std::vector<std::string>& v, const char* id) { return v.size() == 1 && v[0] == id; }
std::vector<std::string> feu_et_defense() { return {"doc_feu", "doc_defense"}; }
std::string liste(const std::vector<std::string>& v) {
  std::string t = "[";
  for (std::size_t i = 0; i < v.size(); ++i) t += (i ? ", " : "") + v[i];
  return t + "]";
}
// Les scores du joueur dans la campagne nommée (« moi ») ; rien sans elle.
std::optional<MoiScores> moi_de(const std::optional<FicheScores>& scores, const std::string& campagne) {
  if (scores)
    for (const CampagneScores& c : scores->campagnes)
      if (c.id == campagne && c.moi) return c.moi;
  return std::nullopt;
}
// Un score que la réponse portait (la fiche le borne de 0 à 1000), ou -1.
int score_de(const std::optional<MoiScores>& moi, const char* cle) {
  if (!moi) return -1;
  const auto it = moi->scores.find(cle);
  return it == moi->scores.end() ? -1 : static_cast<int>(std::lround(it->second));
}
// Un nombre de la fiche de carrière, -1 sans fiche.
int carriere_de(const std::optional<FicheCarriere>& k, std::int64_t FicheCarriere::*champ) {
  return k ? static_cast<int>((*k).*champ) : -1;
}

}  // namespace

moteur::Tache<> RobotEssai::_progression_essai() {
  _annoncer(CONTROLES.at("_progression_essai"));
  moteur::Arbre* a = arbre();
  moteur::Lien<Commandement> K = a ? a->service<Commandement>() : nullptr;
  if (!K || !C) co_return;

  // 1. Le serveur, le compte du robot en ligne, sa carrière et ses premiers Crédits.
  if (!co_await _prep_serveur_campagne()) co_return;
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  if (!co_await _compte_en_ligne(formater("rpg%d", n), "vent-ocres-boulangeries")) co_return;
  if (!K || !C || !RS) co_return;
  const std::string ja = RS->jeton;
  Json choix = corps("carriere", "combattant");
  choix["ref"] = Commandement::nouvelle_ref();
  (void)co_await _comme(ja, "POST", "/v1/carriere/choisir", std::move(choix));
  Json don = corps("montant", 3000);
  don["xp"] = 400;
  (void)co_await _essai_serveur("/v1/essai/credits", std::move(don));
  if (!K || !C || !RS) co_return;
  K->dernier_onglet = "progression";
  if (!co_await _ouvrir_commandement() || !ecran_cm) {
    _note("Écran Commandement", false);
    co_return;
  }

  // 2. Les arbres : 6 lots de kervo au dépôt, puis l'onglet de la progression.
  if (ecran_cm) (void)co_await ecran_cm->transferer("deposer", "kervo", 6);
  co_await _onglet_cm("progression");
  if (!K || !C || !RS) co_return;
  {
    const Progression& p = K->fiche_progression;
    const int arbres = p ? static_cast<int>(p->arbres.size()) : 0;
    const std::vector<NoeudProgression> tous = noeuds_de(p);
    bool fermes = true;
    int hauts = 0;
    for (const NoeudProgression& nd : tous)
      if (nd.palier >= 4) {
        ++hauts;
        fermes = fermes && nd.etat_connu && nd.etat == EtatNoeud::verrouille;
      }
    fermes = fermes && hauts > 0;
    const int nb = static_cast<int>(tous.size());
    _note("Progression : 5 arbres (véhicules, joueur, bâtiments, technologies, armement), paliers I à V, tenue par le "
          "serveur",
          arbres == 5 && nb >= 25 && nb <= 40 && fermes && p && p->grade == 2,
          formater("(%d arbres, %d nœuds, paliers IV-V fermés %s, grade %s)", arbres, nb, oui(fermes),
                   p ? p->grade_nom : std::string("?")));
  }
  co_await capture("lot3_progression");

  // 3. Le déblocage à l'écran de la cage anti-drone.
  if (!K || !C || !RS) co_return;
  const int credits2 = credits_de(K->fiche_progression);
  const int kervo2 = depot_de(K->fiche_progression, "kervo");
  const bool clique = co_await _cliquer_cm("Debloquer_veh_cage");
  (void)co_await _attendre_vrai([&K] { return K && K->effet(Commandement::SUBI_DRONE_BLINDES) < 1.0; }, 6.0);
  if (!K || !C || !RS) co_return;
  {
    const Progression& p = K->fiche_progression;
    const double e = K->effet(Commandement::SUBI_DRONE_BLINDES);
    _note("Débloquer « cage anti-drone » à l'écran : Crédits et kervo du dépôt pris, effet de bataille reçu (×0,6 des "
          "drones sur les blindés)",
          clique && credits_de(p) == credits2 - 40 && depot_de(p, "kervo") == kervo2 - 30 &&
              std::abs(e - 0.6) <= 0.001,
          formater("(Crédits %d → %d, kervo %d → %d, effet %.2f)", credits2, credits_de(p), kervo2,
                   depot_de(p, "kervo"), e));
  }

  // 4. Hors ligne, le même effet vaut 1 ; le mode revient ensuite, les effets gardés avec lui.
  {
    const std::string mode = RS->mode;
    RS->mode = "hors_ligne";
    const double hors = K->effet(Commandement::SUBI_DRONE_BLINDES);
    RS->mode = mode;
    _note("Effets de progression seulement en ligne : hors ligne, ×1", hors == 1.0, formater("(%.2f)", hors));
  }

  // 5. Un prérequis manquant, puis un déblocage répété sous une même référence ; les Crédits comparés sont
  // ceux de deux relectures réussies, l'une juste avant, l'autre après : jamais un solde resté d'avant.
  co_await _etape("progression_prerequis");
  if (!K || !C || !RS) co_return;
  const ReponseServeur thermique = co_await K->debloquer("veh_thermique");
  if (!K || !C || !RS) co_return;
  const std::string ref = Commandement::nouvelle_ref();
  const ReponseServeur relu4 = co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  const int credits4 = relu4.ok ? credits_de(K->fiche_progression) : -1;
  Json filet = corps("ref", ref);
  filet["noeud"] = "veh_filet";
  const ReponseServeur f1 = co_await _comme(ja, "POST", "/v1/progression/debloquer", filet);
  const ReponseServeur f2 = co_await _comme(ja, "POST", "/v1/progression/debloquer", filet);
  if (!K || !C || !RS) co_return;
  const ReponseServeur relu5 = co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  _note("Nœud dont le prérequis manque : refusé ; déblocage répété (même référence) payé une seule fois",
        refus(thermique, 409, "prérequis manquant") && f1.ok && f2.ok && relu4.ok && relu5.ok &&
            credits_de(K->fiche_progression) == credits4 - 30,
        formater("(%s ; Crédits %s → %s)", issue(thermique),
                 relu4.ok ? formater("%d", credits4) : "non relus : " + issue(relu4),
                 relu5.ok ? formater("%d", credits_de(K->fiche_progression)) : "non relus : " + issue(relu5)));

  // 6. Les doctrines : la première s'équipe seule, l'échange se fait à l'écran, deux à la fois refusées.
  (void)co_await K->debloquer("doc_feu");
  if (!K || !C || !RS) co_return;
  (void)co_await K->debloquer("doc_defense");
  co_await _reel(0.4);
  if (!K || !C || !RS) co_return;
  const std::vector<std::string> au_deblocage = doctrines_de(K->fiche_progression);
  const bool retiree = co_await _cliquer_cm("Doctrine_doc_feu");
  (void)co_await _attendre_vrai([&K] { return K && doctrines_de(K->fiche_progression).empty(); }, 6.0);
  const bool equipee = co_await _cliquer_cm("Doctrine_doc_defense");
  (void)co_await _attendre_vrai([&K] { return K && seule(doctrines_de(K->fiche_progression), "doc_defense"); }, 6.0);
  if (!K || !C || !RS) co_return;
  const std::vector<std::string> a_la_fin = doctrines_de(K->fiche_progression);
  const ReponseServeur deux = co_await K->choisir_doctrines(feu_et_defense());
  if (!K || !C || !RS) co_return;
  _note("Doctrines (arbre joueur) : Capitaine = 1 emplacement ; la première s'équipe seule, échange à l'écran, deux "
        "à la fois refusées",
        seule(au_deblocage, "doc_feu") && retiree && equipee && seule(a_la_fin, "doc_defense") &&
            refus(deux, 409, "doctrines pour"),
        formater("(au déblocage %s, à la fin %s, deux : %s)", liste(au_deblocage), liste(a_la_fin),
                 deux.ok ? std::string("acceptées") : issue(deux)));

  // 7. Le palier IV, ouvert par l'Escalade de la campagne où le robot s'inscrit.
  Json xp = corps("montant", 0);
  xp["xp"] = 500;
  (void)co_await _essai_serveur("/v1/essai/credits", std::move(xp));
  (void)co_await _essai_serveur("/v1/campagne/essai/rejoindre", corps("coalition", "N"));
  if (!K || !C || !RS) co_return;
  (void)co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  const std::string etat_avant = etat_de(noeud_de(K->fiche_progression, "doc_drones"));
  co_await _horloge(3700);
  if (!K || !C || !RS) co_return;
  const ReponseServeur drones = co_await K->debloquer("doc_drones");
  if (!K || !C || !RS) co_return;
  const double fin_dans = noeud_de(K->fiche_progression, "doc_drones").value_or(NoeudProgression{}).fin_dans_s.value_or(0.0);
  co_await _reel(0.4);
  co_await capture("lot3_progression_campagne");
  if (!K || !C || !RS) co_return;
  {
    const Progression& p = K->fiche_progression;
    _note("Palier IV ouvert dès l'Escalade d'une campagne où l'on est inscrit ; débloqué, il expire à la fin de la "
          "campagne",
          p && p->phase >= 1 && etat_avant == "verrouille" && drones.ok && fin_dans > 0.0,
          formater("(phase %s, état avant l'Escalade %s, déblocage %s, fin dans %.0f s)",
                   p ? p->phase_nom : std::string("?"), etat_avant, drones.ok ? std::string("ok") : drones.message,
                   fin_dans));
  }

  // 8. Les scores que le serveur calcule pour la campagne.
  (void)co_await _essai_serveur("/v1/campagne/essai/ordre", corps("destination", 10));
  co_await _horloge(60);
  if (!K || !C || !RS) co_return;
  C->sauvegarder();
  co_await _reel(2.0);
  co_await _onglet_cm("scores");
  if (!K || !C || !RS) co_return;
  {
    const std::optional<MoiScores> moi = moi_de(K->fiche_scores, "essai");
    const bool present = moi.has_value();
    const bool lignes = present && moi->lignes.count("R") && !moi->lignes.at("R").empty();
    const int r = score_de(moi, "r"), c = score_de(moi, "c"), g = score_de(moi, "g"), general = score_de(moi, "general");
    const int rang = moi ? static_cast<int>(moi->rang) : -1;
    _note("Scores calculés par le serveur : Rapidité, Combat, Gestion et Général entre 0 et 1000, rang dans la "
          "campagne, tableau des dix premiers",
          present && r >= 0 && c >= 0 && g >= 0 && general >= 0 && rang >= 1 && lignes,
          formater("(R %d, C %d, G %d, général %d, rang %d)", r, c, g, general, rang));
  }
  co_await capture("lot3_scores");
  co_await mesurer("écran Commandement (scores)", 3.0);

  // 9. La fin de la campagne : récompenses une seule fois, palier IV repris.
  if (!K || !C || !RS) co_return;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const std::optional<FicheCarriere> k0 = K->fiche_carriere;
  for (int h = 0; h < 6; ++h) co_await _horloge(3600);
  co_await _reel(1.0);
  if (!K || !C || !RS) co_return;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const std::optional<FicheCarriere> k1 = K->fiche_carriere;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const std::optional<FicheCarriere> k2 = K->fiche_carriere;
  (void)co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  const bool retombe = etat_de(noeud_de(K->fiche_progression, "doc_drones")) != "debloque";
  const int finies0 = carriere_de(k0, &FicheCarriere::campagnes_finies);
  const int finies1 = carriere_de(k1, &FicheCarriere::campagnes_finies);
  const int xp0 = carriere_de(k0, &FicheCarriere::xp), xp1 = carriere_de(k1, &FicheCarriere::xp),
            xp2 = carriere_de(k2, &FicheCarriere::xp);
  _note("Fin de campagne : récompenses versées une fois (XP, campagne terminée) ; les paliers IV-V de cette "
        "campagne retombent",
        finies1 == finies0 + 1 && finies0 >= 0 && xp1 > xp0 && xp2 == xp1 && retombe,
        formater("(campagnes %d → %d, XP %d → %d → %d, palier IV retombé %s)", finies0, finies1, xp0, xp1, xp2,
                 oui(retombe)));
  if (ecran_cm)
    if (auto* retour = dynamic_cast<moteur::Controle*>(ecran_cm->trouver_descendant("BoutonRetour")))
      co_await _clic_bouton(*retour);
  co_await _reel(1.0);
}

}  // namespace jeu
