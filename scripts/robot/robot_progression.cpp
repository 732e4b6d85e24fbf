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

int entier(const Json& j, const char* cle) { return static_cast<int>(moteur::json_entier(j, cle, -1)); }

std::string texte_entier(const Json& j, const char* cle) {
  return j.is_object() && j.contains(cle) && j[cle].is_number() ? formater("%d", entier(j, cle)) : std::string("?");
}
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

// Les nœuds de tous les arbres de la fiche de progression.
std::vector<Json> noeuds_de(const Json& p) {
  std::vector<Json> v;
  if (!p.is_object() || !p.contains("arbres") || !p["arbres"].is_array()) return v;
  for (const Json& a : p["arbres"])
    if (a.is_object() && a.contains("noeuds") && a["noeuds"].is_array())
      for (const Json& n : a["noeuds"]) v.push_back(n);
  return v;
}
Json noeud_de(const Json& p, const std::string& id) {
  for (const Json& n : noeuds_de(p))
    if (moteur::json_texte(n, "id") == id) return n;
  return Json::object();
}
// Les doctrines équipées ; une liste absente compte comme vide.
std::vector<std::string> doctrines_de(const Json& p) {
  std::vector<std::string> v;
  if (!p.is_object() || !p.contains("doctrines") || !p["doctrines"].is_array()) return v;
  for (const Json& d : p["doctrines"])
    if (d.is_string()) v.push_back(d.get<std::string>());
  return v;
}
// Exactement cette seule doctrine équipée (hors des routines : GCC y refuse les listes de textes).
bool seule(const std::vector<std::string>& v, const char* id) { return v.size() == 1 && v[0] == id; }
std::vector<std::string> feu_et_defense() { return {"doc_feu", "doc_defense"}; }
std::string liste(const std::vector<std::string>& v) {
  std::string t = "[";
  for (std::size_t i = 0; i < v.size(); ++i) t += (i ? ", " : "") + v[i];
  return t + "]";
}
// Les scores du joueur dans la campagne nommée (« moi »), un objet vide sans elle.
Json moi_de(const Json& scores, const std::string& campagne) {
  if (!scores.is_object() || !scores.contains("campagnes") || !scores["campagnes"].is_array()) return Json::object();
  for (const Json& c : scores["campagnes"])
    if (moteur::json_texte(c, "id") == campagne && c.contains("moi") && c["moi"].is_object()) return c["moi"];
  return Json::object();
}
bool score_borne(const Json& moi, const char* cle) {
  if (!moi.contains(cle) || !moi[cle].is_number()) return false;
  const double v = moi[cle].get<double>();
  return v >= 0.0 && v <= 1000.0;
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
    const Json& p = K->progression;
    int arbres = 0;
    if (p.contains("arbres") && p["arbres"].is_array()) arbres = static_cast<int>(p["arbres"].size());
    const std::vector<Json> tous = noeuds_de(p);
    bool fermes = true;
    int hauts = 0;
    for (const Json& nd : tous)
      if (moteur::json_entier(nd, "palier", 0) >= 4) {
        ++hauts;
        fermes = fermes && moteur::json_texte(nd, "etat") == "verrouille";
      }
    fermes = fermes && hauts > 0;
    const int nb = static_cast<int>(tous.size());
    _note("Progression : 5 arbres (véhicules, joueur, bâtiments, technologies, armement), paliers I à V, tenue par le "
          "serveur",
          arbres == 5 && nb >= 25 && nb <= 40 && fermes && entier(p, "grade") == 2,
          formater("(%d arbres, %d nœuds, paliers IV-V fermés %s, grade %s)", arbres, nb, oui(fermes),
                   moteur::json_texte(p, "grade_nom")));
  }
  co_await capture("lot3_progression");

  // 3. Le déblocage à l'écran de la cage anti-drone.
  if (!K || !C || !RS) co_return;
  const int credits2 = entier(K->progression, "credits");
  const int kervo2 = _depot_de(K->progression, "kervo");
  const bool clique = co_await _cliquer_cm("Debloquer_veh_cage");
  (void)co_await _attendre_vrai([&K] { return K && K->effet(Commandement::SUBI_DRONE_BLINDES) < 1.0; }, 6.0);
  if (!K || !C || !RS) co_return;
  {
    const Json& p = K->progression;
    const double e = K->effet(Commandement::SUBI_DRONE_BLINDES);
    _note("Débloquer « cage anti-drone » à l'écran : Crédits et kervo du dépôt pris, effet de bataille reçu (×0,6 des "
          "drones sur les blindés)",
          clique && entier(p, "credits") == credits2 - 40 && _depot_de(p, "kervo") == kervo2 - 30 &&
              std::abs(e - 0.6) <= 0.001,
          formater("(Crédits %d → %s, kervo %d → %d, effet %.2f)", credits2, texte_entier(p, "credits"), kervo2,
                   _depot_de(p, "kervo"), e));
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
  const int credits4 = relu4.ok ? entier(K->progression, "credits") : -1;
  Json filet = corps("ref", ref);
  filet["noeud"] = "veh_filet";
  const ReponseServeur f1 = co_await _comme(ja, "POST", "/v1/progression/debloquer", filet);
  const ReponseServeur f2 = co_await _comme(ja, "POST", "/v1/progression/debloquer", filet);
  if (!K || !C || !RS) co_return;
  const ReponseServeur relu5 = co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  _note("Nœud dont le prérequis manque : refusé ; déblocage répété (même référence) payé une seule fois",
        refus(thermique, 409, "prérequis manquant") && f1.ok && f2.ok && relu4.ok && relu5.ok &&
            entier(K->progression, "credits") == credits4 - 30,
        formater("(%s ; Crédits %s → %s)", issue(thermique),
                 relu4.ok ? formater("%d", credits4) : "non relus : " + issue(relu4),
                 relu5.ok ? texte_entier(K->progression, "credits") : "non relus : " + issue(relu5)));

  // 6. Les doctrines : la première s'équipe seule, l'échange se fait à l'écran, deux à la fois refusées.
  (void)co_await K->debloquer("doc_feu");
  if (!K || !C || !RS) co_return;
  (void)co_await K->debloquer("doc_defense");
  co_await _reel(0.4);
  if (!K || !C || !RS) co_return;
  const std::vector<std::string> au_deblocage = doctrines_de(K->progression);
  const bool retiree = co_await _cliquer_cm("Doctrine_doc_feu");
  (void)co_await _attendre_vrai([&K] { return K && doctrines_de(K->progression).empty(); }, 6.0);
  const bool equipee = co_await _cliquer_cm("Doctrine_doc_defense");
  (void)co_await _attendre_vrai([&K] { return K && seule(doctrines_de(K->progression), "doc_defense"); }, 6.0);
  if (!K || !C || !RS) co_return;
  const std::vector<std::string> a_la_fin = doctrines_de(K->progression);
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
  const std::string etat_avant = moteur::json_texte(noeud_de(K->progression, "doc_drones"), "etat");
  co_await _horloge(3700);
  if (!K || !C || !RS) co_return;
  const ReponseServeur drones = co_await K->debloquer("doc_drones");
  if (!K || !C || !RS) co_return;
  const double fin_dans = moteur::json_reel(noeud_de(K->progression, "doc_drones"), "fin_dans_s", 0.0);
  co_await _reel(0.4);
  co_await capture("lot3_progression_campagne");
  if (!K || !C || !RS) co_return;
  {
    const Json& p = K->progression;
    _note("Palier IV ouvert dès l'Escalade d'une campagne où l'on est inscrit ; débloqué, il expire à la fin de la "
          "campagne",
          entier(p, "phase") >= 1 && etat_avant == "verrouille" && drones.ok && fin_dans > 0.0,
          formater("(phase %s, état avant l'Escalade %s, déblocage %s, fin dans %.0f s)",
                   moteur::json_texte(p, "phase_nom"), etat_avant, drones.ok ? std::string("ok") : drones.message,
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
    const Json moi = moi_de(K->scores, "essai");
    const bool present = !moi.empty();
    const bool lignes = moi.contains("lignes") && moi["lignes"].is_object() && moi["lignes"].contains("R");
    _note("Scores calculés par le serveur : Rapidité, Combat, Gestion et Général entre 0 et 1000, rang dans la "
          "campagne, tableau des dix premiers",
          present && score_borne(moi, "r") && score_borne(moi, "c") && score_borne(moi, "g") &&
              score_borne(moi, "general") && entier(moi, "rang") >= 1 && lignes,
          formater("(R %s, C %s, G %s, général %s, rang %s)", texte_entier(moi, "r"), texte_entier(moi, "c"),
                   texte_entier(moi, "g"), texte_entier(moi, "general"), texte_entier(moi, "rang")));
  }
  co_await capture("lot3_scores");
  co_await mesurer("écran Commandement (scores)", 3.0);

  // 9. La fin de la campagne : récompenses une seule fois, palier IV repris.
  if (!K || !C || !RS) co_return;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const Json k0 = K->carriere;
  for (int h = 0; h < 6; ++h) co_await _horloge(3600);
  co_await _reel(1.0);
  if (!K || !C || !RS) co_return;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const Json k1 = K->carriere;
  (void)co_await K->charger_carriere();
  if (!K || !C || !RS) co_return;
  const Json k2 = K->carriere;
  (void)co_await K->charger_progression();
  if (!K || !C || !RS) co_return;
  const bool retombe = moteur::json_texte(noeud_de(K->progression, "doc_drones"), "etat") != "debloque";
  _note("Fin de campagne : récompenses versées une fois (XP, campagne terminée) ; les paliers IV-V de cette "
        "campagne retombent",
        entier(k1, "campagnes_finies") == entier(k0, "campagnes_finies") + 1 && entier(k0, "campagnes_finies") >= 0 &&
            entier(k1, "xp") > entier(k0, "xp") && entier(k2, "xp") == entier(k1, "xp") && retombe,
        formater("(campagnes %s → %s, XP %s → %s → %s, palier IV retombé %s)", texte_entier(k0, "campagnes_finies"),
                 texte_entier(k1, "campagnes_finies"), texte_entier(k0, "xp"), texte_entier(k1, "xp"),
                 texte_entier(k2, "xp"), oui(retombe)));
  if (ecran_cm)
    if (auto* retour = dynamic_cast<moteur::Controle*>(ecran_cm->trouver_descendant("BoutonRetour")))
      co_await _clic_bouton(*retour);
  co_await _reel(1.0);
}

}  // namespace jeu
