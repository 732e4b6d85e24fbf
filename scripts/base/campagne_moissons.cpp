// Campagne : moissonneuses, choix des champs, récolte et fenêtres de rythme.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "moteur/donnees/texte.h"
#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/base/enregistrements.h"

namespace jeu {

using moteur::avertir;
using moteur::formater;
using moteur::json_entier;
using moteur::json_reel;
using moteur::json_texte;
using moteur::json_vers_entier;
using moteur::json_vers_reel;

namespace {
constexpr double ANGLE_PLACE = 2.39996;

bool point_lu(const Json& j, Point& p) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  p = {json_vers_reel(j[0]), json_vers_reel(j[1])};
  return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

std::string Campagne::nom_moiss(const Moissonneuse& m) const {
  int rang = 0;
  for (const auto& autre : moissonneuses) {
    if (autre.type == m.type) ++rang;
    if (&autre == &m || autre.id == m.id) break;
  }
  return formater("%s %d", nom_type(m.type), rang);
}

std::string Campagne::nom_type(const std::string& type) const {
  if (auto it = MOISSONNEUSES.find(type); it != MOISSONNEUSES.end()) return it->second.nom;
  if (auto it = VEHICULES.find(type); it != VEHICULES.end()) return it->second.nom;
  return type;
}

Point Campagne::place_champ(const Moissonneuse& m, const FicheChamp& f) const {
  const double r = 0.45 * CHAMP_GENRES.at(f.matiere).rayon;
  const double a = m.id * ANGLE_PLACE;
  return f.pos + Point{std::cos(a), std::sin(a)} * r;
}

std::string Campagne::meilleur_champ(const std::string& matiere, const Moissonneuse* pour) {
  std::string meilleur;
  double score_min = 0.0;
  std::string plein;
  double stock_plein = -1.0;
  for (const auto& f : champs_actifs()) {
    if (f.matiere != matiere) continue;
    const double stock = champ_stock(f.id);
    if (stock > stock_plein) {
      stock_plein = stock;
      plein = f.id;
    }
    if (stock < 0.15 * champ_max(f.id)) continue;
    int occupants = 0;
    for (const auto& m : moissonneuses)
      if (&m != pour && m.champ == f.id) ++occupants;
    const double score = distance_champ(matiere, f.id) + 150.0 * occupants;
    if (meilleur.empty() || score < score_min) {
      meilleur = f.id;
      score_min = score;
    }
  }
  return meilleur.empty() ? plein : meilleur;
}

void Campagne::_vers_champ(Moissonneuse& m, const std::string& champ_id) {
  const FicheChamp f = champ(champ_id);
  if (!f.valide()) return;
  m.champ = champ_id;
  m.chemin = {m.pos};
  for (const Point& p : trajet(m.pos, f.pos)) m.chemin.push_back(p);
  m.chemin.push_back(place_champ(m, f));
  m.i = 1;
  m.etat = "aller";
  m.msg = "va au champ";
}

void Campagne::_vers_quai(Moissonneuse& m) {
  const std::string& matiere = MOISSONNEUSES.at(m.type).matiere;
  m.chemin = {m.pos};
  for (const Point& p : trajet(m.pos, QUAIS.at(quai(matiere)))) m.chemin.push_back(p);
  m.i = 1;
  m.etat = "retour";
  m.msg = "rapporte sa charge";
}

Moissonneuse& Campagne::nouvelle_moiss(const std::string& type) {
  Moissonneuse m;
  m.id = prochain_moiss++;
  m.type = type;
  m.etat = "aller";
  m.pos = QUAIS.at(quai(MOISSONNEUSES.at(type).matiere));
  moissonneuses.push_back(m);
  Moissonneuse& r = moissonneuses.back();
  const std::string f = meilleur_champ(MOISSONNEUSES.at(type).matiere, &r);
  if (!f.empty()) _vers_champ(r, f);
  return r;
}

void Campagne::moissonneuses_depart() {
  moissonneuses.clear();
  prochain_moiss = 1;
  champs.clear();
  for (const auto& f : CHAMPS) champs[f.id] = champ_max(f.id);
  recolte_livree.clear();
  for (const auto& t : MOISSONNEUSES_DEPART) nouvelle_moiss(t);
}

// --- Ordres ---

std::string Campagne::envoyer_moiss(int id, const std::string& champ_id) {
  Moissonneuse* m = moiss(id);
  const FicheChamp f = champ(champ_id);
  if (!m || !f.valide()) return "introuvable";
  const FicheMoissonneuse& fiche = MOISSONNEUSES.at(m->type);
  if (f.matiere != fiche.matiere) return formater("la %s ne récolte que %s", fiche.nom, PARTITIF.at(fiche.matiere));
  const auto actifs = champs_actifs();
  if (std::none_of(actifs.begin(), actifs.end(), [&](const FicheChamp& c) { return c.id == champ_id; }))
    return "champ pas encore découvert : prospectez";
  m->choix = champ_id;
  if (m->etat == "aller" || m->etat == "recolte") _vers_champ(*m, champ_id);
  else m->champ = champ_id;
  noter(formater("%s envoyée au %s", nom_moiss(*m), f.nom));
  change.emettre();
  return "";
}

std::string Campagne::refus_moiss(const std::string& type) const {
  if (niveau("atelier") <= 0) return "atelier à construire";
  if (static_cast<int>(production.size()) >= PROD_MAX) return "file de l'atelier pleine";
  auto it = MOISSONNEUSES.find(type);
  if (it == MOISSONNEUSES.end()) return "introuvable";
  int n = nb_moiss(type);
  for (const auto& o : production)
    if (o.genre == "moissonneuse" && o.type == type) ++n;
  if (n >= MOISS_MAX) return formater("%d %s au plus", MOISS_MAX, it->second.nom);
  return manque_txt(cout_moiss(type));
}

Quantites Campagne::cout_moiss(const std::string& type) const {
  Quantites c;
  auto it = MOISSONNEUSES.find(type);
  if (it == MOISSONNEUSES.end()) return c;
  const double k = _mult_faction("cout_batiments");
  for (const auto& [r, q] : it->second.cout) c.emplace_back(r, std::round(q * k));
  return c;
}

double Campagne::temps_moiss(const std::string& type) const {
  auto it = MOISSONNEUSES.find(type);
  return it == MOISSONNEUSES.end() ? 0.0 : it->second.temps / rythme_atelier();
}

bool Campagne::produire_moiss(const std::string& type) {
  if (!refus_moiss(type).empty()) return false;
  payer(cout_moiss(type));
  const FicheMoissonneuse& f = MOISSONNEUSES.at(type);
  production.push_back({"moissonneuse", type, 0, f.temps, f.temps});
  noter(formater("Atelier : %s en fabrication (%s)", f.nom, duree_txt(temps_moiss(type))));
  sauvegarder();
  change.emettre();
  return true;
}

// --- Rendements ---

double Campagne::rendement_actuel(const Moissonneuse& m) {
  if (recolte_pause || moteur::commence_par(m.msg, "attente")) return 0.0;
  if (m.champ.empty()) return 0.0;
  return rendement(m.type, m.champ);
}

double Campagne::recolte_minute(const std::string& matiere) {
  double s = 0.0;
  for (const auto& m : moissonneuses)
    if (MOISSONNEUSES.at(m.type).matiere == matiere) s += rendement_actuel(m);
  return 60.0 * s;
}

double Campagne::entretien_base() const { return hommes * RATIONS_HOMME; }

// --- Récolte ---

void Campagne::_recolter(double dt, Stock& livre) {
  for (const auto& f : CHAMPS) {
    const double cap = champ_max(f.id);
    champs[f.id] = std::min(champ_stock(f.id) + CHAMP_GENRES.at(f.matiere).regen * dt, cap);
  }
  if (recolte_pause) return;
  for (auto& m : moissonneuses) _pas_moiss(m, dt, livre);
}

void Campagne::_pas_moiss(Moissonneuse& m, double dt, Stock& livre) {
  const FicheMoissonneuse& fiche = MOISSONNEUSES.at(m.type);
  double r = dt;
  for (int tour = 0; tour < 8 && r > 1e-6; ++tour) {
    bool suite = false;
    if (m.etat == "aller" || m.etat == "retour") {
      suite = _moiss_rouler(m, fiche, r);
    } else if (m.etat == "recolte") {
      suite = _moiss_recolter(m, fiche, r);
    } else if (m.etat == "decharge") {
      suite = _moiss_decharger(m, fiche, r, livre);
    } else {
      m.etat = "aller";
    }
    if (!suite) break;
  }
}

// En route vers le champ ou le quai : avance le long du chemin avec le temps qui reste ; au bout, récolte
// ou décharge, et rend le temps que le trajet n'a pas pris.
bool Campagne::_moiss_rouler(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r) {
  double reste = fiche.vitesse * r;
  r = 0.0;
  while (m.i < static_cast<int>(m.chemin.size())) {
    const Point cible = m.chemin[m.i];
    const double d = glm::distance(m.pos, cible);
    if (d > reste) {
      m.pos += (cible - m.pos) * (reste / d);
      reste = 0.0;
      break;
    }
    m.pos = cible;
    reste -= d;
    ++m.i;
  }
  if (m.i >= static_cast<int>(m.chemin.size())) {
    r = reste / fiche.vitesse;
    if (m.etat == "aller") {
      m.etat = "recolte";
      m.msg = "récolte";
    } else {
      m.etat = "decharge";
      m.msg = "décharge";
    }
  }
  return true;
}

// Au champ : remplit la benne ; pleine (ou le champ presque vide avec une demi-benne), vers le quai ; le
// champ épuisé, vers un autre qui a repoussé, sinon attend. Faux quand aucun champ ne convient.
bool Campagne::_moiss_recolter(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r) {
  const std::string& matiere = fiche.matiere;
  if (!champ(m.champ).valide()) {
    const std::string f = meilleur_champ(matiere, &m);
    if (f.empty()) return false;
    _vers_champ(m, f);
    return true;
  }
  double& stock = champs[m.champ];
  const double q = std::min({fiche.recolte * r, fiche.capacite - m.charge, stock});
  m.charge += q;
  stock -= q;
  const double passe = q / fiche.recolte;
  if (m.charge >= fiche.capacite - 0.0001) {
    m.charge = fiche.capacite;
    r -= passe;
    _vers_quai(m);
  } else if (stock < 0.5 && m.charge >= 0.5 * fiche.capacite) {
    r -= passe;
    _vers_quai(m);
  } else if (stock < 0.5) {
    const std::string autre = meilleur_champ(matiere, &m);
    if (!autre.empty() && autre != m.champ && champ_stock(autre) >= 0.15 * champ_max(autre)) {
      r -= passe;
      if (m.choix == m.champ) m.choix.clear();
      _vers_champ(m, autre);
    } else {
      m.msg = "attente : champ épuisé, il repousse";
      r = 0.0;
    }
  } else {
    m.msg = "récolte";
    r = 0.0;
  }
  return true;
}

// Au quai : vide la benne dans l'entrepôt (autant que sa place le permet) ; vide, repart vers le champ
// choisi s'il a repoussé, sinon le meilleur. Faux quand aucun champ ne convient.
bool Campagne::_moiss_decharger(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r, Stock& livre) {
  const std::string& matiere = fiche.matiere;
  const double place = std::max(stock_max(matiere) - ressources[matiere], 0.0);
  const double debit = fiche.capacite / fiche.decharge;
  const double q = std::min({debit * r, m.charge, place});
  ressources[matiere] += q;
  m.charge -= q;
  livre[matiere] += q;
  recolte_livree[matiere] += q;
  _compter("recolte", matiere, q);
  if (m.charge <= 0.0001) {
    m.charge = 0.0;
    ++m.voyages;
    r -= q / debit;
    std::string suivant;
    if (!m.choix.empty() && champ_stock(m.choix) >= 0.15 * champ_max(m.choix)) suivant = m.choix;
    else suivant = meilleur_champ(matiere, &m);
    if (suivant.empty()) {
      m.msg = "attente : aucun champ";
      return false;
    }
    _vers_champ(m, suivant);
  } else {
    m.msg = place <= 1e-6 ? formater("attente : entrepôt plein (%s)", nom_res_min(matiere)) : "décharge";
    r = 0.0;
  }
  return true;
}

// --- Fenêtres de rythme ---

void Campagne::_noter_rythmes(double dt, const Stock& avant, double hommes_avant, const Stock& livre) {
  Stock lisse;
  for (const auto& m : moissonneuses) lisse[MOISSONNEUSES.at(m.type).matiere] += rendement_actuel(m) * dt;
  _remplir_seau(dt, avant, hommes_avant, livre, lisse);
}

// --- Forme sauvée ---

// Ce qui reste dans chaque champ, borné à sa capacité (un champ absent est plein).
void Campagne::_lire_champs(const Json& ch) {
  champs.clear();
  for (const auto& f : CHAMPS) {
    const double cap = champ_max(f.id);
    const double v = ch.is_object() ? json_reel(ch, f.id, cap) : cap;
    champs[f.id] = std::clamp(v, 0.0, cap);
  }
}

// Un « prochain » démesuré est oublié : il est refait au-dessus des ids lus (_lire_moissonneuses).
void Campagne::_lire_prochain_moiss(const Json& j) {
  const std::int64_t prochain_lu = json_vers_entier(j, 1);
  if (prochain_lu >= ID_MAX) _remarquer("moiss-prochain", formater("sauvegarde : prochain id de moissonneuse %d hors des bornes", prochain_lu));
  prochain_moiss = static_cast<int>(prochain_lu >= ID_MAX ? 1 : std::max<std::int64_t>(prochain_lu, 1));
}

// Une moissonneuse lue et remise dans ses bornes : chemin, étape, charge, textes et champs ; chaque écart
// dit dans l'ordre où il se lit.
Moissonneuse Campagne::_moissonneuse_lue(const Json& e, const FicheMoissonneuse& fiche) {
  // Les textes trop longs se disent après l'étape et le chemin, comme ils se lisent.
  std::vector<std::pair<std::string, std::size_t>> textes_longs;
  Moissonneuse m = _lu<Moissonneuse>(e, &textes_longs);
  if (!e.contains("pos") || !point_lu(e["pos"], m.pos)) m.pos = QUAIS.at("entrepot");
  // Un chemin plus long que tout trajet de la base est refait (plus bas) depuis la position.
  if (auto c = e.find("chemin"); c != e.end() && c->is_array() && c->size() > CHEMIN_MOISS_MAX)
    _remarquer("moiss-chemin", formater("sauvegarde : moissonneuse %s au chemin de %d points (au plus %d), refait",
                                        m.type, static_cast<std::int64_t>(c->size()),
                                        static_cast<std::int64_t>(CHEMIN_MOISS_MAX)));
  // Index de chemin tenu dans le chemin : un index négatif ou trop grand lirait hors du tableau.
  const std::int64_t i = json_entier(e, "i", 0);
  m.i = static_cast<int>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(m.chemin.size())));
  if (m.i != i)
    _remarquer("moiss-etape", formater("sauvegarde : moissonneuse %s à l'étape %d hors de son chemin, ramenée", m.type, i));
  m.charge = std::isfinite(m.charge) ? std::clamp(m.charge, 0.0, fiche.capacite) : 0.0;
  if (!std::isfinite(m.t)) m.t = 0.0;
  _dire_textes_longs(textes_longs);
  // Un champ inconnu, ou d'une autre matière que celle de la moissonneuse, est oublié.
  auto champ_sur = [&](std::string& id) {
    const FicheChamp f = champ(id);
    if (id.empty() || (f.valide() && f.matiere == fiche.matiere)) return;
    _remarquer("moiss-champ",
               formater("sauvegarde : moissonneuse %s envoyée au champ inconnu « %s », champ oublié", m.type, id));
    id.clear();
  };
  champ_sur(m.champ);
  champ_sur(m.choix);
  return m;
}

// Ids des moissonneuses lues (ids_lus, dans leur ordre ; 0 quand la clé manque) : uniques, dans leurs bornes ;
// un id manquant, en double ou hors bornes en reçoit un neuf.
void Campagne::_numeroter_moissonneuses(const std::vector<std::int64_t>& ids_lus) {
  std::int64_t plus_grand = 0;
  for (std::int64_t id : ids_lus)
    if (id > 0 && id < ID_MAX) plus_grand = std::max(plus_grand, id);
  prochain_moiss = std::max<int>(prochain_moiss, static_cast<int>(plus_grand) + 1);
  std::unordered_set<std::int64_t> pris;
  for (std::size_t k = 0; k < moissonneuses.size(); ++k) {
    const std::int64_t id = ids_lus[k];
    const bool bon = id > 0 && id < ID_MAX && !pris.count(id);
    if (!bon) {
      if (ids_lus[k] != 0)
        _remarquer("moiss-id", formater("sauvegarde : moissonneuse à l'id %d invalide, renumérotée", id));
      moissonneuses[k].id = std::min(prochain_moiss++, ID_MAX);
    } else {
      moissonneuses[k].id = static_cast<int>(id);
    }
    pris.insert(moissonneuses[k].id);
  }
}

// Sans la clé, les moissonneuses de départ ; une liste d'un autre genre a été refusée avant la lecture.
void Campagne::_lire_moissonneuses(const Json& liste) {
  moissonneuses.clear();
  const bool a_cle = !liste.is_null();
  if (liste.is_array()) {
    std::vector<std::int64_t> ids_lus;
    int oubliees = 0;
    // Au plus MOISS_MAX de chaque type, comme l'atelier : au-delà, les suivantes sont oubliées.
    std::map<std::string, std::size_t> par_type;
    std::size_t en_trop = 0;
    const std::size_t total_max = MOISS_MAX * ORDRE_MOISSONNEUSES.size();
    std::size_t rang = 0;
    for (; rang < liste.size() && moissonneuses.size() < total_max; ++rang) {
      const Json& e = liste[rang];
      if (!e.is_object() || !MOISSONNEUSES.count(json_texte(e, "type", ""))) {
        ++oubliees;
        continue;
      }
      const std::string type = json_texte(e, "type", "");
      if (++par_type[type] > static_cast<std::size_t>(MOISS_MAX)) {
        ++en_trop;
        continue;
      }
      const FicheMoissonneuse& fiche = MOISSONNEUSES.at(type);
      ids_lus.push_back(e.contains("id") ? json_entier(e, "id", 0) : 0);
      moissonneuses.push_back(_moissonneuse_lue(e, fiche));
    }
    if (oubliees > 0)
      _remarquer("moiss-illisibles",
                 formater("sauvegarde : %d moissonneuse(s) illisible(s) ou de type inconnu oubliée(s)", oubliees));
    en_trop += liste.size() - rang;
    if (en_trop > 0)
      _remarquer("borne-moissonneuses", formater("sauvegarde : moissonneuses : %d au-delà de %d par type oubliée(s)",
                                                 static_cast<std::int64_t>(en_trop), static_cast<std::int64_t>(MOISS_MAX)));
    _numeroter_moissonneuses(ids_lus);
    for (auto& m : moissonneuses) {
      const bool route = m.etat == "aller" || m.etat == "retour";
      if (!route || (m.chemin.size() >= 2 && m.i >= 0 && m.i < static_cast<int>(m.chemin.size()))) continue;
      if (m.etat == "retour" || m.champ.empty()) _vers_quai(m);
      else _vers_champ(m, m.champ);
    }
  }
  if (!a_cle && moissonneuses.empty()) moissonneuses_depart();
}

}  // namespace jeu
