// Campagne : état de la base, modes de démarrage, sauvegarde et chargement, mise à jour de chaque image.
#include "scripts/base/campagne.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include <sys/stat.h>

#include "moteur/base/contient.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "scripts/base/enregistrements.h"
#include "scripts/base/simulation.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

using moteur::contient;
using enregistrement::Ecriture;
using enregistrement::Lecture;
using moteur::avertir;
using moteur::formater;
using moteur::json_booleen;
using moteur::json_entier;
using moteur::json_reel;
using moteur::json_texte;
using moteur::json_vers_entier;
using moteur::json_vers_reel;

namespace {

constexpr const char* ILLISIBLE = "sauvegarde illisible, nouvelle base";

// Au plus `max` octets, sans couper un caractère UTF-8 en deux.
std::string couper(std::string t, std::size_t max) {
  if (t.size() <= max) return t;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  t.resize(n);
  return t;
}

// Les clés d'un objet dans l'ordre alphabétique, celui du fichier.
Json cles_triees(Json o) {
  std::vector<Json::iterator> cles;
  for (auto it = o.begin(); it != o.end(); ++it) cles.push_back(it);
  std::sort(cles.begin(), cles.end(), [](const Json::iterator& a, const Json::iterator& b) { return a.key() < b.key(); });
  Json t = Json::object();
  for (const Json::iterator& it : cles) t[it.key()] = std::move(it.value());
  return t;
}

// L'objet sans une de ses clés.
Json sans_cle(Json e, const char* cle) {
  e.erase(cle);
  return e;
}

// Une liste d'enregistrements, chacun par sa liste de champs.
template <class T>
Json liste_json(const std::vector<T>& v) {
  Json a = Json::array();
  for (const T& r : v) a.push_back(Ecriture::objet(r));
  return a;
}

// Un texte lu, montré dans un avertissement : court.
std::string apercu(const std::string& t) { return t.size() > 40 ? couper(t, 40) + "…" : t; }

}  // namespace

void Campagne::_remarquer(const std::string& genre, const std::string& texte, bool change) {
  for (Remarque& r : _remarques)
    if (r.genre == genre) {
      ++r.nombre;
      return;
    }
  _remarques.push_back(Remarque{genre, texte, 1, change});
}

bool Campagne::_dire_remarques() {
  bool change = false;
  for (const Remarque& r : _remarques) {
    // Les remarques citent le fichier (un type, un nom) : sans caractère de commande à la console.
    const std::string t = moteur::texte_console(r.texte);
    avertir(r.nombre == 1 ? t : formater("%s (et %d autre(s) cas semblable(s))", t, r.nombre - 1));
    change = change || r.change;
  }
  _remarques.clear();
  return change;
}

std::string Campagne::_texte_borne(std::string t, std::size_t max) {
  if (t.size() <= max) return t;
  _remarquer("texte-long", formater("sauvegarde : texte de %d octets coupé à %d (« %s »)", static_cast<std::int64_t>(t.size()),
                                    static_cast<std::int64_t>(max), apercu(t)));
  return couper(std::move(t), max);
}

void Campagne::_dire_textes_longs(const std::vector<std::pair<std::string, std::size_t>>& textes) {
  for (const auto& [t, max] : textes) _texte_borne(t, max);
}

Campagne::Campagne() : moteur::Noeud("Campagne") {
  regler_mode(moteur::ModeTraitement::toujours);
  ressources = STOCKS_DEPART;
  for (const auto& c : CATEGORIES) perdus[c.id];
}

Campagne::~Campagne() = default;

// --- Valeurs tirées des tables ---

double Campagne::stock_max(const std::string& res) const {
  auto it = STOCK_BASE.find(res);
  if (it == STOCK_BASE.end()) return 0.0;
  const int n = niveau("entrepot");
  return n <= 0 ? it->second * 0.5 : it->second * n;
}

double Campagne::stock_protege(const std::string& res) const { return PART_PROTEGEE * stock_max(res); }

int Campagne::niveau(const std::string& batiment) const {
  auto it = batiments.find(batiment);
  return it == batiments.end() ? 0 : it->second;
}

double Campagne::filet(const std::string& gisement) const {
  const int n = std::clamp(niveau(gisement), 0, 3);
  return FILET_HEURE[n] * ACCEL_MAQUETTE / 3600.0;
}

double Campagne::_mult_faction(const std::string& cle) const { return Factions::val(cle, faction); }

// --- Démarrage ---

std::string Campagne::fichier_local() {
  return moteur::Arguments::a("--autotest") || moteur::Arguments::a("--base-essai") ? FICHIER_ESSAI : FICHIER;
}

bool Campagne::depart_hors_ligne() {
  for (const char* o : {"--autotest", "--vue", "--mesure", "--partie-rapide", "--simulation", "--base-essai",
                        "--hors-ligne"})
    if (moteur::Arguments::a(o)) return true;
  return false;
}

moteur::Signal<const Campagne&, const Json&>& Campagne::sauvegarde_annoncee() {
  static moteur::Signal<const Campagne&, const Json&> signal;
  return signal;
}

bool Campagne::a_sauvegarde_locale() const {
  return moteur::Fichiers::existe(moteur::Fichiers::chemin_utilisateur(fichier_local()));
}

std::string Campagne::chemin_fichier() const { return moteur::Fichiers::chemin_utilisateur(fichier); }

void Campagne::entree_arbre() {
  if (_demarre) return;
  _demarre = true;
  _nettoyer_temporaires();
  Identite::appliquer_titre(arbre() ? &arbre()->fenetre() : nullptr);
  ThemeJeu::preparer();
  fichier = fichier_local();
  if (moteur::Arguments::a("--simulation")) {
    // Une sauvegarde ou un rapport non écrit fait échouer la simulation.
    const int code = lancer_simulation() ? 0 : 1;
    if (arbre()) {
      moteur::Arbre* a = arbre();
      a->differer([a, code] { a->quitter(code); }, this);
    }
    fichier = "simulation.json";
    return;
  }
  if (depart_hors_ligne()) demarrer_hors_ligne();
}

void Campagne::_nettoyer_temporaires() {
  // Les temporaires d'écriture atomique (« .<nom>.tmp-XXXXXX ») laissés par un arrêt brutal ; un
  // temporaire récent peut être celui d'une autre instance en pleine écriture : on le laisse.
  const std::string dossier = moteur::Fichiers::dossier_utilisateur();
  const auto seuil = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
  int n = 0;
  for (const auto& nom : moteur::Fichiers::lister(dossier)) {
    const auto tmp = nom.rfind(".tmp-");
    if (nom.size() < 2 || nom[0] != '.' || tmp == std::string::npos || nom.size() != tmp + 11) continue;
    std::error_code ec;
    const std::string chemin = dossier + "/" + nom;
    const auto date = std::filesystem::last_write_time(chemin, ec);
    if (ec || date > seuil || !std::filesystem::is_regular_file(chemin, ec)) continue;
    if (moteur::Fichiers::supprimer(chemin)) ++n;
  }
  if (n > 0) moteur::journal(formater("%d fichier(s) temporaire(s) d'écritures interrompues supprimé(s)", n));
}

void Campagne::demarrer_hors_ligne() {
  fichier = fichier_local();
  pret = true;
  if (!charger()) {
    nouvelle_base(Factions::DEFAUT, true);
  }
}

void Campagne::demarrer_en_ligne(const Json* base, double absence, const std::string& compte) {
  fichier = formater("compte_%s.json", compte);
  pret = true;
  if (base && base->is_object() && charger_depuis_serveur(*base, absence)) return;
  nouvelle_base(Factions::DEFAUT, true);
}

bool Campagne::importer_locale(const std::string& compte) {
  fichier = fichier_local();
  pret = true;
  const bool lu = charger();
  fichier = formater("compte_%s.json", compte);
  if (!lu) {
    nouvelle_base(Factions::DEFAUT, true);
  }
  return lu;
}

bool Campagne::charger_depuis_serveur(const Json& instantane, double absence) {
  const Json copie = instantane;
  _remarques.clear();
  const bool ok = _appliquer(copie, std::max(absence, 0.0));
  _dire_remarques();
  return ok;
}

std::string Campagne::refus_base_serveur(const Json& instantane) const {
  const auto refus = _refus_instantane(instantane);
  if (!refus) return "";
  // L'avertissement dit ce qu'en fait une sauvegarde locale (« …, nouvelle base ») : ici rien n'est remplacé.
  std::string r = refus->avertissement;
  if (const auto fin = r.rfind(", nouvelle base"); fin != std::string::npos) r.erase(fin);
  if (r.rfind("sauvegarde", 0) == 0) r = "base" + r.substr(std::string("sauvegarde").size());
  return r;
}

void Campagne::remettre_base(const EtatBase& e) {
  etat_base() = e;
  Factions::joueur = faction;
  change.emettre();
}

void Campagne::remplacer_base(const EtatBase& serveur) {
  if (!expedition.active) {
    remettre_base(serveur);
    return;
  }
  // Une expédition en cours (bataille ouverte ou suspendue le temps d'une visite) : la bataille tient
  // ses unités par leurs fiches et écrit par le registre dans l'expédition ; les deux restent celles
  // qu'elle joue, le reste de la base est celui du serveur.
  EtatBase e = serveur;
  e.expedition = expedition;
  static_cast<GrilleCompagnie&>(e) = static_cast<const GrilleCompagnie&>(*this);
  remettre_base(e);
}

// --- Nouvelle base ---

void Campagne::nouvelle_base(const std::string& faction_voulue, bool faction_provisoire) {
  faction = Factions::existe(faction_voulue) ? faction_voulue : std::string("arvel");
  Factions::joueur = faction;
  faction_a_choisir = false;

  temps_base = 0.0;
  ressources = STOCKS_DEPART;
  hommes = HOMMES_DEPART;

  batiments.clear();
  for (const auto& b : ORDRE_BATIMENTS) batiments[b] = contient(A_CONSTRUIRE, b) ? 0 : 1;

  chantier.clear();
  production.clear();
  recherche.reset();
  technologies.clear();
  unites.clear();
  unites_inconnues.clear();
  grille.clear();
  perdus.clear();
  for (const auto& c : CATEGORIES) {
    grille[c.id] = std::vector<int>(static_cast<std::size_t>(places_max(c.id)), 0);
    perdus[c.id] = {};
  }
  prochain_id = 1;

  expedition = {};
  dernier_bilan = {};
  journal.clear();
  lingots_test = LINGOTS_TEST_DEPART;
  _effacer_etats_passagers();
  migree = false;
  arretees.clear();
  decouverts.clear();
  prospection.reset();
  vitesse = VITESSE_BASE_DEFAUT;
  niveau_base_dep = 0;
  reputation = REPUTATION_MAX;
  confisque.clear();

  for (const auto& s : SITES) batiments[s.id] = 0;

  moissonneuses_depart();
  remettre_flux();
  remettre_rythmes();

  const Faction& f = Factions::d(faction);
  for (const auto& type : f.depart) {
    const int id = _nouvelle_unite(type).id;
    placer(id);
  }
  for (const auto& type : f.reserve) _nouvelle_unite(type);

  // Une base en attente du choix de la faction n'est annoncée qu'une fois la faction choisie.
  const std::string creee = formater("Base arrière créée : %s", Factions::nom(faction));
  if (faction_provisoire) {
    journal.push_back(creee);
    faction_a_choisir = true;
  } else {
    noter(creee);
  }
  sauvegarder();
}

void Campagne::choisir_faction(const std::string& cle) {
  nouvelle_base(cle);
  change.emettre();
}

FicheUnite& Campagne::_nouvelle_unite(const std::string& type, double xp) {
  if (Factions::est_infanterie(type)) {
    const int i = std::clamp(Factions::d(faction).niveau_infanterie - 1, 0, 4);
    xp = std::max(xp, SEUILS_XP[i]);
  }
  // La liste des fiches est bornée (la sauvegarde ne se lit pas au-delà) : à la borne, la fiche d'une
  // unité perdue pour de bon (la plus ancienne) laisse sa place ; l'atelier refuse avant qu'il n'y en ait
  // plus (refus_produire).
  if (unites.size() + unites_inconnues.size() >= UNITES_MAX) {
    auto perdue = std::find_if(unites.begin(), unites.end(), [&](const FicheUnite& f) { return _fiche_libre(f); });
    if (perdue != unites.end()) unites.erase(perdue);
  }
  FicheUnite u;
  u.id = prochain_id++;
  u.type = type;
  u.xp = xp;
  u.etat = "pret";
  unites.push_back(u);
  return unites.back();
}

bool Campagne::_fiche_libre(const FicheUnite& u) const {
  return u.etat == "perdue" && !dans_grille(u.id) && !cite(u.id);
}

// --- Tableau des flux ---

// --- Instantané ---

// La liste des clés : une clé qui s'écrit se relit (ou dit où elle se lit). Pour une clé sans lecteur
// propre, la règle de son champ fait la lecture (voir enregistrements.h).
template <class V, class C>
void Campagne::_cles_instantane(V& v, C& c) {
  using enregistrement::ecrit_par;
  using enregistrement::Etape;
  using enregistrement::lu_par;
  FichesLues lues;  // ce que la lecture des fiches laisse à la numérotation

  // En tête, lues avant les migrations.
  v("version", ecrit_par(c, [](const Campagne&) { return Json(VERSION); }),
    lu_par(c, [](Campagne& b, const Json& j) { b.migree = json_vers_entier(j, 0) < VERSION; }),
    {.etape = Etape::entete});
  v("faction", c.faction, lu_par(c, &Campagne::_lire_faction), {.etape = Etape::entete});
  // Lu par charger, qui en tire l'absence à rattraper (le serveur donne la sienne).
  v("horodatage", ecrit_par(c, [](const Campagne&) { return Json(moteur::Horloges::unix()); }),
    lu_par(c, [](Campagne&, const Json&) {}), {.etape = Etape::a_part});

  // Le corps de la base.
  v("temps_base", c.temps_base);
  v("ressources", c.ressources, lu_par(c, &Campagne::_lire_ressources));
  v("hommes", c.hommes, lu_par(c, &Campagne::_lire_hommes));
  v("batiments", c.batiments, lu_par(c, &Campagne::_lire_batiments));
  v("chantier", c.chantier, lu_par(c, &Campagne::_lire_chantier));
  v("production", c.production, lu_par(c, &Campagne::_lire_production));
  v("recherche",
    ecrit_par(c, [](const Campagne& b) { return b.recherche ? Ecriture::objet(*b.recherche) : Json::object(); }),
    lu_par(c, &Campagne::_lire_recherche));
  v("technologies", c.technologies, lu_par(c, &Campagne::_lire_technologies));
  v("unites", ecrit_par(c, &Campagne::_unites_json),
    lu_par(c, [&lues](Campagne& b, const Json& j) { lues = b._lire_fiches_unites(j); }));
  v("grille", c.grille, lu_par(c, &Campagne::_lire_grille));
  v("perdus", c.perdus, lu_par(c, &Campagne::_lire_perdus));
  v("prochain_id", c.prochain_id, lu_par(c, [&lues](Campagne& b, const Json& j) { b._numeroter_unites(j, lues); }));
  v("expedition", ecrit_par(c, [](const Campagne& b) { return vers_json(b.expedition); }),
    lu_par(c, &Campagne::_lire_expedition));
  v("dernier_bilan", ecrit_par(c, [](const Campagne& b) { return vers_json(b.dernier_bilan); }),
    lu_par(c, &Campagne::_lire_bilan));
  v("journal", c.journal, lu_par(c, &Campagne::_lire_journal));
  v("lingots_test", c.lingots_test, {.defaut = LINGOTS_TEST_DEPART, .bas = 0, .haut = ID_MAX});
  v("arretees", c.arretees, lu_par(c, &Campagne::_lire_arretees));
  v("vitesse", c.vitesse, {.defaut = VITESSE_BASE_DEFAUT, .plancher = 1.0, .plafond = 2.0});
  v("decouverts", c.decouverts, lu_par(c, &Campagne::_lire_decouverts));
  v("prospection",
    ecrit_par(c, [](const Campagne& b) { return b.prospection ? Ecriture::objet(*b.prospection) : Json::object(); }),
    lu_par(c, &Campagne::_lire_prospection));
  v("niveau_base_dep", c.niveau_base_dep, {.bas = 0, .haut = NIVEAU_BASE_DEP_MAX});
  v("reputation", c.reputation, {.defaut = REPUTATION_MAX, .plancher = 0.0, .plafond = REPUTATION_MAX});
  // Les seules ressources : un objet de mille clés n'en garde aucune autre.
  v("confisque", c.confisque, {.ressources = true});

  // Les moissons, sauvées depuis la version 3.
  v("champs", ecrit_par(c, &Campagne::_champs_json), lu_par(c, &Campagne::_lire_champs), {.etape = Etape::moissons});
  v("recolte_livree", c.recolte_livree, {.ressources = true, .etape = Etape::moissons});
  v("prochain_moiss", c.prochain_moiss, lu_par(c, &Campagne::_lire_prochain_moiss), {.etape = Etape::moissons});
  v("moissonneuses", c.moissonneuses, lu_par(c, &Campagne::_lire_moissonneuses), {.etape = Etape::moissons});
}

Json Campagne::donnees() const {
  Json s = Json::object();
  Ecriture e(s);
  _cles_instantane(e, *this);
  return cles_triees(std::move(s));
}

Json Campagne::base_pour_rejeu() const {
  Json j = Json::object();
  j["donnees"] = donnees();
  j["mode"] = mode;
  j["duree_abandon"] = duree_abandon;
  return j;
}

std::string Campagne::relire_pour_rejeu(const Json& j) {
  if (!j.is_object() || !j.contains("donnees") || !j.contains("mode") || !j["mode"].is_string() ||
      !j.contains("duree_abandon") || !j["duree_abandon"].is_number())
    return "base du rejeu mal formée";
  const Json& s = j["donnees"];
  if (auto refus = _refus_instantane(s)) return refus->avertissement;
  _lire_instantane(s, enregistrement::Etape::entete);
  _lire_instantane(s, enregistrement::Etape::base);
  _lire_instantane(s, enregistrement::Etape::moissons);
  _ranger_grille();
  mode = j["mode"].get<std::string>();
  duree_abandon = j["duree_abandon"].get<double>();
  Factions::joueur = faction;
  return "";
}

Json Campagne::_unites_json() const {
  Json u = liste_json(unites);
  for (const auto& e : unites_inconnues) u.push_back(e);
  return u;
}

Json Campagne::_champs_json() const {
  Json ch = Json::object();
  for (const auto& f : CHAMPS) ch[f.id] = champ_stock(f.id);
  return ch;
}

bool Campagne::sauvegarder() {
  // Le compte des 10 s repart à chaque essai : une écriture refusée est retentée à la sauvegarde
  // automatique suivante, pas à chaque image.
  _t_sauvegarde = 0.0;
  const Json s = donnees();
  const std::string chemin = chemin_fichier();
  const std::string texte = moteur::json_ecrire_trie(s);
  // Jamais un fichier que la lecture refuserait : l'ancienne sauvegarde reste (les bornes de la lecture
  // tiennent une base bien en deçà).
  if (texte.size() > TAILLE_FICHIER_MAX) {
    if (!_sauvegarde_en_echec)
      avertir(formater("sauvegarde trop grosse (%d octets, au plus %d), non écrite : %s",
                       static_cast<std::int64_t>(texte.size()), static_cast<std::int64_t>(TAILLE_FICHIER_MAX), chemin));
    _sauvegarde_en_echec = true;
    ++sauvegardes_ratees;
    return false;
  }
  // Annoncée avant toute étape du fichier local : ce qui empêche l'écriture n'empêche pas l'envoi.
  sauvegarde_annoncee().emettre(*this, s);
  // Un autre programme a remplacé ou changé le fichier depuis notre dernière lecture ou écriture :
  // le sien est gardé à côté (au bout des liens, là où il est), le nôtre prend le nom.
  const std::optional<EmpreinteFichier> vue = _empreinte(chemin);
  if (vue && _empreinte_connue && _empreinte_connue->chemin == chemin && !(*vue == *_empreinte_connue)) {
    const std::string reel = moteur::Fichiers::resoudre_liens(chemin);
    const moteur::DateLocale d = moteur::Horloges::date_locale();
    const std::string base = formater("%s.remplacee-%04d%02d%02d-%02d%02d%02d", reel, d.annee, d.mois, d.jour, d.heure,
                                      d.minute, d.seconde);
    std::string cible = base;
    for (int n = 2; moteur::Fichiers::existe(cible); ++n) cible = formater("%s-%d", base, n);
    if (moteur::Fichiers::renommer(reel, cible)) {
      avertir(formater("sauvegarde changée par un autre programme pendant la partie : la sienne est gardée sous %s, "
                       "la base en cours est écrite à sa place",
                       cible));
      _borner_remplacees(reel);
    } else {
      // Rien n'écrase ce qu'on n'a pas pu mettre de côté : on réessaie à la sauvegarde suivante.
      avertir(formater("sauvegarde changée par un autre programme pendant la partie, et impossible à mettre de côté "
                       "(%s, %s) : non écrite",
                       chemin, moteur::Fichiers::derniere_erreur()));
      ++sauvegardes_ratees;
      return false;
    }
  }
  if (_original_lu && std::any_of(_remarques.begin(), _remarques.end(), [](const Remarque& r) { return r.change; }))
    _garder_original();
  // Écriture atomique : un arrêt en pleine écriture laisse l'ancienne sauvegarde entière.
  // Le fichier de travail de la simulation, effacé à la fin, n'a pas besoin de survivre à une coupure.
  const bool durable = fichier != Simulation::FICHIER;
  if (!moteur::Fichiers::ecrire_atomique(chemin, texte, false, durable)) {
    // Un avertissement, puis le silence jusqu'à une sauvegarde réussie.
    if (!_sauvegarde_en_echec)
      avertir(formater("sauvegarde impossible : %s (%s)", chemin, moteur::Fichiers::derniere_erreur()));
    _sauvegarde_en_echec = true;
    ++sauvegardes_ratees;
    return false;
  }
  _empreinte_connue = _empreinte(chemin);
  if (_sauvegarde_en_echec) moteur::journal(formater("sauvegarde de nouveau possible : %s", chemin));
  _sauvegarde_en_echec = false;
  return true;
}

// --- Chargement ---

std::optional<Campagne::Refus> Campagne::_refus_instantane(const Json& s) const {
  if (!s.is_object()) return Refus{ILLISIBLE, "illisible"};
  // Clés sans lesquelles l'instantané ne peut pas être lu : on refuse plutôt que de deviner.
  static const std::vector<std::pair<const char*, Json::value_t>> requises = {
      {"ressources", Json::value_t::object}, {"batiments", Json::value_t::object},
      {"technologies", Json::value_t::array}, {"unites", Json::value_t::array},
      {"grille", Json::value_t::object},     {"perdus", Json::value_t::object},
      {"prochain_id", Json::value_t::null},  {"expedition", Json::value_t::object},
      {"dernier_bilan", Json::value_t::object}};
  for (const auto& [cle, genre] : requises) {
    auto it = s.find(cle);
    if (it == s.end()) return Refus{ILLISIBLE, "illisible"};
    const bool bon = genre == Json::value_t::null ? it->is_number() : it->type() == genre;
    if (!bon) return Refus{ILLISIBLE, "illisible"};
  }
  // Une version qui n'est pas un entier positif est inconnue : rien ne dit quelles migrations lui conviennent.
  if (auto it = s.find("version"); it != s.end() && (!it->is_number_integer() || json_vers_entier(*it) < 0)) {
    std::string lue = moteur::json_compact(*it);
    if (lue.size() > 40) lue = lue.substr(0, 40) + "…";
    return Refus{formater("sauvegarde à la version illisible (%s), nouvelle base", lue), "version-illisible"};
  }
  const std::int64_t version = json_entier(s, "version", 0);
  // Depuis la version 3, les moissonneuses sont sauvées : une liste d'un autre genre les perdrait toutes.
  if (auto it = s.find("moissonneuses"); version >= 3 && it != s.end() && !it->is_array())
    return Refus{"sauvegarde aux moissonneuses illisibles, nouvelle base", "illisible"};
  if (version > VERSION)
    return Refus{formater("sauvegarde d'une version plus récente (%d), nouvelle base", version),
                 formater("version-%d", version)};
  return std::nullopt;
}

void Campagne::_borner_remplacees(const std::string& reel) {
  // Deux instances sur une même sauvegarde en laisseraient sans fin : les plus récentes seules restent
  // (leurs noms datés se trient dans l'ordre).
  const std::filesystem::path p(reel);
  const std::string dossier = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  const std::string debut = p.filename().string() + ".remplacee-";
  std::vector<std::string> copies;
  for (const std::string& nom : moteur::Fichiers::lister(dossier))
    if (nom.rfind(debut, 0) == 0) copies.push_back(nom);
  std::sort(copies.begin(), copies.end(), [&](const std::string& a, const std::string& b) {
    // « …-120000 » avant « …-120000-2 » : la date, puis le rang.
    const std::string da = a.substr(debut.size(), 15), db = b.substr(debut.size(), 15);
    return da != db ? da < db : a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (std::size_t k = 0; k + REMPLACEES_MAX < copies.size(); ++k)
    moteur::Fichiers::supprimer(dossier + "/" + copies[k]);
}

void Campagne::_garder_a_part(const Refus& r) {
  const std::string chemin = chemin_fichier();
  const moteur::DateLocale d = moteur::Horloges::date_locale();
  const std::string base = formater("%s.%s-%04d%02d%02d-%02d%02d%02d", chemin, r.suffixe, d.annee, d.mois, d.jour,
                                    d.heure, d.minute, d.seconde);
  std::string cible = base;
  for (int n = 2; moteur::Fichiers::existe(cible); ++n) cible = formater("%s-%d", base, n);
  if (moteur::Fichiers::renommer(chemin, cible))
    avertir(formater("%s (ancien fichier gardé sous %s)", r.avertissement, cible));
  else
    avertir(formater("%s (l'ancien fichier %s n'a pas pu être mis de côté : %s)", r.avertissement, chemin,
                     moteur::Fichiers::derniere_erreur()));
}

std::optional<Campagne::EmpreinteFichier> Campagne::_empreinte(const std::string& chemin) {
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0) return std::nullopt;
  return EmpreinteFichier{chemin, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool Campagne::charger() {
  const std::string chemin = chemin_fichier();
  _empreinte_connue.reset();
  // Un dossier qu'on ne peut pas atteindre n'est pas une première partie : c'est dit.
  if (const std::string raison = moteur::Fichiers::inaccessible(chemin); !raison.empty()) {
    avertir(formater("sauvegarde inaccessible (%s) : %s, une base neuve est ouverte", raison, chemin));
    return false;
  }
  if (!moteur::Fichiers::existe(chemin)) return false;
  // La taille est vue avant toute lecture : un fichier démesuré n'entre pas en mémoire.
  std::error_code ec;
  const std::uintmax_t taille = std::filesystem::file_size(chemin, ec);
  if (!ec && taille > TAILLE_FICHIER_MAX) {
    _garder_a_part(Refus{formater("sauvegarde trop grosse (%d octets, au plus %d), nouvelle base",
                                  static_cast<std::int64_t>(taille), static_cast<std::int64_t>(TAILLE_FICHIER_MAX)),
                         "trop-grosse"});
    return false;
  }
  const std::optional<std::string> texte = moteur::Fichiers::lire(chemin, TAILLE_FICHIER_MAX);
  _remarques.clear();
  Json s = texte ? moteur::json_lire(*texte) : Json(nullptr);
  if (s.is_discarded()) {
    // Un octet hors UTF-8 (dans un nom, une ligne du journal) ne rend pas tout le fichier illisible :
    // remplacé par « � » là où il est, le reste se lit tel quel.
    std::size_t remplaces = 0;
    const std::string repare = moteur::reparer_utf8(*texte, &remplaces);
    if (remplaces > 0) {
      s = moteur::json_lire(repare);
      if (!s.is_discarded())
        _remarquer("utf8", formater("sauvegarde : %d octet(s) hors UTF-8 remplacé(s) par « � »",
                                    static_cast<std::int64_t>(remplaces)));
    }
  }
  std::optional<Refus> refus = s.is_discarded() ? Refus{ILLISIBLE, "illisible"} : _refus_instantane(s);
  if (refus) {
    _garder_a_part(*refus);
    return false;
  }
  const double maintenant = moteur::Horloges::unix();
  double horodatage = json_reel(s, "horodatage", maintenant);
  // Un horodatage illisible ou dans le futur ne donne aucune absence.
  const std::string lu = s.contains("horodatage") ? moteur::json_compact(s["horodatage"]) : "?";
  // La base elle-même n'en change pas (l'horodatage se réécrit à chaque sauvegarde) : une information.
  if (!std::isfinite(horodatage) || horodatage > maintenant + 60.0) {
    _remarquer("horodatage", formater("sauvegarde : horodatage incohérent (%s), absence ignorée", lu), false);
    horodatage = maintenant;
  } else if (maintenant - horodatage > ABSENCE_MAX) {
    _remarquer("horodatage", formater("sauvegarde : horodatage incohérent (%s), absence bornée", lu), false);
  }
  // Une écriture pendant la lecture même (la clôture d'une expédition en cours) garde d'abord l'original
  // quand une réparation est déjà remarquée : il est à côté avant que le fichier soit remplacé.
  _original_lu = &*texte;
  _copie_originale.reset();
  struct FinLecture {
    const std::string*& lu;
    ~FinLecture() { lu = nullptr; }
  } fin_lecture{_original_lu};
  if (!_appliquer(s, std::max(maintenant - horodatage, 0.0))) return false;
  _empreinte_connue = _empreinte(chemin);
  if (_dire_remarques()) {
    // La prochaine sauvegarde écrit la base réparée : l'original, tel que lu, reste à côté.
    _garder_original();
    if (!_copie_originale->empty())
      moteur::journal(formater("sauvegarde lue en partie : l'original est gardé sous %s", *_copie_originale));
    else
      avertir(formater("sauvegarde lue en partie : l'original n'a pas pu être gardé à côté de %s (%s)", chemin,
                       moteur::Fichiers::derniere_erreur()));
  }
  return true;
}

void Campagne::_garder_original() {
  if (!_original_lu || _copie_originale) return;
  const std::string chemin = chemin_fichier();
  const moteur::DateLocale d = moteur::Horloges::date_locale();
  const std::string base = formater("%s.original-%04d%02d%02d-%02d%02d%02d", chemin, d.annee, d.mois, d.jour,
                                    d.heure, d.minute, d.seconde);
  std::string cible = base;
  for (int n = 2; moteur::Fichiers::existe(cible); ++n) cible = formater("%s-%d", base, n);
  _copie_originale = moteur::Fichiers::ecrire_atomique(cible, *_original_lu) ? cible : std::string();
}

int Campagne::_niveau_lu(const Json& b, const std::string& cle) const {
  auto it = b.find(cle);
  const std::int64_t n = it == b.end() ? 0 : json_vers_entier(*it, 0);
  return static_cast<int>(std::clamp<std::int64_t>(n, 0, NIVEAU_MAX));
}

bool Campagne::_appliquer(const Json& brut, double absence) {
  if (auto refus = _refus_instantane(brut)) {
    avertir(refus->avertissement);
    return false;
  }
  const int version = static_cast<int>(json_entier(brut, "version", 0));
  _lire_instantane(brut, enregistrement::Etape::entete);

  const Json s = version < 2 ? migrer_v1(brut) : brut;
  _lire_instantane(s, enregistrement::Etape::base);

  if (version < 3) migrer_v2();
  else _lire_instantane(s, enregistrement::Etape::moissons);

  _ranger_grille();

  _effacer_etats_passagers();
  remettre_flux();
  remettre_rythmes();

  for (const auto& r : RESSOURCES) ressources[r] = std::clamp(ressources[r], 0.0, stock_max(r));

  if (version < 2) noter(formater("Ancienne sauvegarde (version %d) convertie à l'économie à 5 matières", version));
  // Une conversion réécrit le fichier à la forme du jour : l'ancien est gardé à côté.
  if (version < VERSION)
    _remarquer("version", formater("sauvegarde : ancienne version %d convertie à la version %d", version, VERSION));

  // Les ids de l'expédition sont déjà des entiers (lus ainsi) ; les pertes en route ne comptent pas.
  if (expedition.active) {
    expedition.perdus_en_route.clear();
    _expedition_interrompue();
  }
  // Après la clôture : une unité encore engagée n'a plus d'expédition pour la ramener.
  _verifier_etats_unites();
  verifier_abandonnees();
  _rattraper(absence);
  return true;
}

// Une unité « engagee » hors d'une expédition en cours ne reviendrait jamais : prête, à la base. Un état
// inconnu la laisserait hors de tout : prête aussi.
void Campagne::_verifier_etats_unites() {
  for (FicheUnite& u : unites) {
    if (contient(ETATS_UNITE, u.etat) && u.etat != "engagee") continue;
    if (u.etat == "engagee") {
      if (expedition.active && contient(expedition.ids, u.id)) continue;
      _remarquer("unite-engagee", formater("sauvegarde : unité %d engagée sans expédition en cours, rendue prête", u.id));
    } else {
      _remarquer("unite-etat", formater("sauvegarde : unité %d à l'état inconnu « %s », rendue prête", u.id, apercu(u.etat)));
    }
    u.etat = "pret";
  }
}

void Campagne::_lire_instantane(const Json& s, enregistrement::Etape etape) {
  std::size_t coupes = 0;  // les clés lues par la règle de leur champ n'ont ni liste bornée ni texte
  Lecture l(s, coupes);
  l.a_l_etape(etape);
  _cles_instantane(l, *this);
}

void Campagne::_lire_faction(const Json& j) {
  const std::string f = moteur::json_vers_texte(j, "arvel");
  faction = Factions::existe(f) ? f : std::string("arvel");
  Factions::joueur = faction;
  faction_a_choisir = false;
}

template <class Lire>
void Campagne::_lire_borne(const Json& liste, std::size_t max, const char* nom, Lire&& lire) {
  if (!liste.is_array()) return;
  std::size_t retenues = 0, k = 0;
  for (; k < liste.size() && retenues < max; ++k)
    if (lire(liste[k])) ++retenues;
  if (k < liste.size())
    _remarquer(std::string("borne-") + nom,
               formater("sauvegarde : %s : %d entrée(s) au-delà de %d oubliée(s)", nom,
                        static_cast<std::int64_t>(liste.size() - k), static_cast<std::int64_t>(max)));
}

void Campagne::_lire_ressources(const Json& res) {
  ressources.clear();
  // Une matière qui n'est pas un nombre, ou toutes quand aucune n'est là, reprend le stock d'une base
  // neuve, et c'est dit (une matière seule absente vaut zéro, comme dans une ancienne sauvegarde).
  std::size_t illisibles = 0;
  const bool vide = std::none_of(RESSOURCES.begin(), RESSOURCES.end(), [&](const std::string& r) { return res.contains(r); });
  for (const auto& r : RESSOURCES) {
    const auto it = res.find(r);
    if (it == res.end() && !vide) {
      ressources[r] = 0.0;
    } else if (it == res.end() || !it->is_number()) {
      ++illisibles;
      ressources[r] = STOCKS_DEPART.at(r);
    } else {
      ressources[r] = json_vers_reel(*it, 0.0);
    }
  }
  if (illisibles > 0)
    _remarquer("ressources", formater("sauvegarde : %d stock(s) absent(s) ou illisible(s), repris au départ d'une base neuve",
                                      static_cast<std::int64_t>(illisibles)));
}

void Campagne::_lire_hommes(const Json& j) {
  hommes = json_vers_reel(j, 0.0);
  if (const double lu = hommes; !(lu >= 0.0 && lu <= HOMMES_LUS_MAX)) {
    hommes = reel_borne(lu, 0.0, HOMMES_LUS_MAX);
    _remarquer("hommes", formater("sauvegarde : population hors des bornes (%s), ramenée à %d",
                     j.is_null() ? std::string("?") : moteur::json_compact(j), static_cast<int>(hommes)));
  }
}

void Campagne::_lire_batiments(const Json& b) {
  batiments.clear();
  // Un bâtiment dont le niveau n'est pas un nombre, ou tous quand aucun n'est là, reprend le niveau
  // d'une base neuve, et c'est dit (un bâtiment seul absent vaut zéro, comme dans une ancienne sauvegarde).
  std::size_t illisibles = 0;
  const bool vide = std::none_of(ORDRE_BATIMENTS.begin(), ORDRE_BATIMENTS.end(), [&](const std::string& k) { return b.contains(k); });
  for (const auto& k : ORDRE_BATIMENTS) {
    const auto it = b.find(k);
    if (it == b.end() && !vide) {
      batiments[k] = 0;
    } else if (it == b.end() || !it->is_number()) {
      ++illisibles;
      batiments[k] = contient(A_CONSTRUIRE, k) ? 0 : 1;
    } else {
      batiments[k] = _niveau_lu(b, k);
    }
  }
  for (const auto& st : SITES) {
    const auto it = b.find(st.id);
    if (it != b.end() && !it->is_number()) ++illisibles;
    batiments[st.id] = _niveau_lu(b, st.id);
  }
  if (illisibles > 0)
    _remarquer("batiments", formater("sauvegarde : %d bâtiment(s) absent(s) ou illisible(s), repris au niveau d'une base neuve",
                                     static_cast<std::int64_t>(illisibles)));
}

void Campagne::_lire_chantier(const Json& liste) {
  chantier.clear();
  _lire_borne(liste, FILE_MAX, "chantier", [&](const Json& e) {
      if (!e.is_object() || !BATIMENTS.count(json_texte(e, "batiment", ""))) return false;
      OrdreChantier o = _lu<OrdreChantier>(e);
      if (!e.contains("niveau")) {
        // Ordre payé sans niveau : il donne le niveau suivant, comme à sa commande.
        o.niveau = niveau_vise(o.batiment) + 1;
        if (o.niveau > NIVEAU_MAX) return false;
      }
      chantier.push_back(o);
      return true;
    });
}

void Campagne::_lire_production(const Json& liste) {
  production.clear();
  _lire_borne(liste, PROD_MAX, "atelier", [&](const Json& e) {
      if (!e.is_object()) return false;
      const std::string type = json_texte(e, "type", "");
      if (!VEHICULES.count(type) && !MOISSONNEUSES.count(type)) return false;
      production.push_back(_lu<OrdreAtelier>(e));
      return true;
    });
}

void Campagne::_lire_recherche(const Json& j) {
  recherche.reset();
  if (j.is_object() && !j.empty()) {
    OrdreRecherche o = _lu<OrdreRecherche>(j);
    if (RECHERCHES.count(o.id)) recherche = o;
  }
}

// Seules les technologies connues, chacune une fois : la liste ne dépasse pas celle des recherches.
void Campagne::_lire_technologies(const Json& liste) {
  technologies.clear();
  for (const auto& t : liste) {
    if (t.is_string() && RECHERCHES.count(t.get_ref<const std::string&>()) && !a_techno(t.get<std::string>()))
      technologies.push_back(t.get<std::string>());
    if (technologies.size() == RECHERCHES.size()) break;
  }
  const std::size_t technos_oubliees = liste.size() - technologies.size();
  if (technos_oubliees > 0)
    _remarquer("technologies", formater("sauvegarde : %d technologie(s) inconnue(s) ou en double oubliée(s)",
                                        static_cast<std::int64_t>(technos_oubliees)));
}

// La marque d'abandon lue de l'unité id, remise dans ses bornes.
void Campagne::_borner_abandon(int id, Abandon& m) {
  // Les expéditions se jouent sur la petite carte : sa demi-largeur, quelle que soit la carte
  // de la dernière bataille.
  // Une position hors de la carte y est ramenée ; une position non finie devient celle de la base.
  const double demi = EchelleCarte::de(false).DEMI;
  if (!std::isfinite(m.x) || !std::isfinite(m.z)) {
    _remarquer("unite-position", formater("sauvegarde : unité %d à une position illisible, ramenée à la base", id));
    m.x = Terrain::POINTS_RESERVES[0].x;
    m.z = Terrain::POINTS_RESERVES[0].y;
  } else if (std::abs(m.x) > demi || std::abs(m.z) > demi) {
    _remarquer("unite-bord", formater("sauvegarde : unité %d à une position hors de la carte, ramenée au bord", id));
    m.x = std::clamp(m.x, -demi, demi);
    m.z = std::clamp(m.z, -demi, demi);
  }
  m.pv = std::isfinite(m.pv) ? std::clamp(m.pv, 0.05, 1.0) : 1.0;
  if (!std::isfinite(m.jusqu)) m.jusqu = 0.0;  // tenue illisible : perdue à la vérification
}

Campagne::FichesLues Campagne::_lire_fiches_unites(const Json& liste) {
  unites.clear();
  unites_inconnues.clear();
  FichesLues lues;
  std::int64_t& plus_grand_id = lues.plus_grand_id;
  // Un id déjà pris par une autre unité est refait après la lecture, au-dessus de tous les ids lus.
  std::unordered_set<int> ids_pris;
  std::vector<std::size_t>& doublons = lues.doublons;
  // Pas plus d'unités abandonnées sur une carte qu'une expédition n'en emmène : au-delà, perdues.
  std::size_t abandons = 0;
  std::size_t& abandons_oublies = lues.abandons_oublies;
  // Une fiche gardée telle quelle, hors du jeu : en nombre et en taille bornés ; au-delà, oubliée.
  auto garder_hors_jeu = [&](const Json& e, const char* genre, const std::string& pourquoi) {
    if (unites_inconnues.size() < INCONNUES_MAX && moteur::json_compact(e).size() <= FICHE_INCONNUE_MAX) {
      _remarquer(genre, formater("sauvegarde : unité %s gardée hors du jeu", pourquoi), false);
      unites_inconnues.push_back(e);
    } else {
      _remarquer("unite-oubliee", formater("sauvegarde : unité %s oubliée (plus de %d fiches hors du jeu ou fiche de "
                                           "plus de %d octets)",
                                           pourquoi, static_cast<std::int64_t>(INCONNUES_MAX),
                                           static_cast<std::int64_t>(FICHE_INCONNUE_MAX)));
    }
  };
  _lire_borne(liste, UNITES_MAX, "unités", [&](const Json& e) {
    if (!e.is_object()) {
      _remarquer("unite-illisible", "sauvegarde : fiche d'unité illisible oubliée");
      return false;
    }
    const std::int64_t id = json_entier(e, "id", 0);
    const std::string type = json_texte(e, "type", "");
    if (id > 0 && id < ID_MAX) plus_grand_id = std::max(plus_grand_id, id);
    // Une fiche n'est jamais retirée : de type inconnu, elle est gardée telle quelle pour la
    // sauvegarde, hors du jeu.
    if (!Unite::TYPES.count(type)) {
      garder_hors_jeu(e, "unite-type", formater("%d de type inconnu « %s »", id, apercu(type)));
      return true;
    }
    if (id <= 0 || id >= ID_MAX) {
      garder_hors_jeu(e, "unite-id", formater("de type « %s » à l'id %d hors des bornes", type, id));
      return true;
    }
    // Au-delà de la borne des unités abandonnées, la marque n'est pas lue : l'unité est perdue.
    auto a = e.find("abandon");
    const bool abandon_oublie = a != e.end() && a->is_object() && ++abandons > EXPEDITION_MAX;
    std::vector<std::pair<std::string, std::size_t>> textes_longs;
    FicheUnite u = _lu<FicheUnite>(abandon_oublie ? sans_cle(e, "abandon") : e, &textes_longs);
    u.id = static_cast<int>(id);
    if (auto x = e.find("xp"); x != e.end() && !x->is_number()) {
      _remarquer("unite-xp-illisible", formater("sauvegarde : expérience de l'unité %d illisible (%s), ramenée à 0", u.id,
                                                apercu(moteur::json_compact(*x))));
    } else if (const double lu_xp = u.xp; !(lu_xp >= 0.0 && lu_xp <= XP_LUE_MAX)) {
      u.xp = reel_borne(lu_xp, 0.0, XP_LUE_MAX);
      _remarquer("unite-xp", formater("sauvegarde : expérience de l'unité %d hors des bornes (%s), ramenée à %d", u.id,
                                      moteur::json_compact(e["xp"]).c_str(), static_cast<int>(u.xp)));
    }
    _dire_textes_longs(textes_longs);
    if (abandon_oublie) {
      ++abandons_oublies;
      u.etat = "perdue";
    } else if (u.abandon) {
      _borner_abandon(u.id, *u.abandon);
    }
    if (!ids_pris.insert(u.id).second) doublons.push_back(unites.size());
    unites.push_back(u);
    return true;
  });
  return lues;
}

void Campagne::_lire_grille(const Json& g) {
  // Grille : une catégorie a au plus places_max cases. Une catégorie inconnue (ses unités sont replacées
  // dans la leur par _ranger_grille) n'en a pas plus que toute la grille, et il n'y en a pas plus que de
  // catégories connues.
  grille.clear();
  std::size_t toutes_places = 0;
  for (const auto& c : CATEGORIES) toutes_places += static_cast<std::size_t>(places_max(c.id));
  std::size_t cases_oubliees = 0, inconnues = 0, illisibles = 0;
  for (auto it = g.begin(); it != g.end(); ++it) {
    const bool connue = categorie(it.key()) != nullptr;
    const std::size_t max = connue ? static_cast<std::size_t>(places_max(it.key())) : toutes_places;
    const std::size_t n = it.value().is_array() ? it.value().size() : 0;
    // Une rangée qui n'est pas une liste, une case qui n'est pas un entier : les unités y retrouvent une
    // place libre à la mise en ordre de la grille, et c'est dit.
    if (!it.value().is_array()) ++illisibles;
    if (!connue && ++inconnues > CATEGORIES.size()) {
      cases_oubliees += n;
      continue;
    }
    std::vector<int> cases;
    for (std::size_t k = 0; k < std::min(n, max); ++k) {
      const Json& v = it.value()[k];
      if (!v.is_number_integer()) ++illisibles;
      cases.push_back(static_cast<int>(json_vers_entier(v, 0)));
    }
    cases_oubliees += n - cases.size();
    if (connue)
      while (cases.size() < max) cases.push_back(0);
    grille[it.key()] = std::move(cases);
  }
  if (illisibles > 0)
    _remarquer("grille-illisible", formater("sauvegarde : grille : %d rangée(s) ou case(s) illisible(s), vidée(s)",
                                            static_cast<std::int64_t>(illisibles)));
  if (cases_oubliees > 0)
    _remarquer("borne-grille", formater("sauvegarde : grille : %d case(s) au-delà des places des catégories oubliée(s)",
                                        static_cast<std::int64_t>(cases_oubliees)));
}

// Emplacements perdus : ceux des catégories connues, pas plus que leurs places.
void Campagne::_lire_perdus(const Json& p) {
  perdus.clear();
  std::size_t perdus_oublies = 0;
  for (auto it = p.begin(); it != p.end(); ++it) {
    const std::size_t n = it.value().is_array() ? it.value().size() : 0;
    if (!categorie(it.key())) {
      perdus_oublies += n;
      continue;
    }
    const std::size_t max = static_cast<std::size_t>(places_max(it.key()));
    std::vector<double> l;
    std::size_t k = 0;
    for (; k < n && l.size() < max; ++k)
      if (const Json& v = it.value()[k]; v.is_number()) l.push_back(json_vers_reel(v));
    perdus_oublies += n - k;
    perdus[it.key()] = std::move(l);
  }
  for (const auto& c : CATEGORIES) perdus[c.id];
  if (perdus_oublies > 0)
    _remarquer("borne-perdus",
               formater("sauvegarde : emplacements perdus : %d entrée(s) au-delà des places des catégories oubliée(s)",
                        static_cast<std::int64_t>(perdus_oublies)));
}

// Au-dessus de chaque id en usage : une unité neuve ne prend jamais l'id d'une autre.
void Campagne::_numeroter_unites(const Json& j, const FichesLues& lues) {
  // Un « prochain » démesuré est oublié : refait au-dessus des ids en jeu.
  std::int64_t prochain_lu = json_vers_entier(j, 1);
  if (prochain_lu >= ID_MAX) {
    _remarquer("prochain-id", formater("sauvegarde : prochain id d'unité %d hors des bornes", prochain_lu));
    prochain_lu = 1;
  }
  prochain_id = static_cast<int>(std::max<std::int64_t>(
      {prochain_lu, 1, std::min<std::int64_t>(lues.plus_grand_id, ID_MAX - 1) + 1}));
  for (std::size_t k : lues.doublons) unites[k].id = std::min(prochain_id++, ID_MAX - 1);
  if (lues.abandons_oublies > 0)
    _remarquer("borne-abandons", formater("sauvegarde : %d unité(s) abandonnée(s) au-delà de %d, comptée(s) perdue(s)",
                                          static_cast<std::int64_t>(lues.abandons_oublies),
                                          static_cast<std::int64_t>(EXPEDITION_MAX)));
  if (!lues.doublons.empty())
    _remarquer("unite-doublon", formater("sauvegarde : %d unité(s) à un id déjà pris, renumérotée(s)",
                                         static_cast<int>(lues.doublons.size())));
}

void Campagne::_lire_expedition(const Json& j) {
  std::size_t coupes = 0;
  int ramenees = 0;
  expedition = expedition_lue(j, coupes, &ramenees);
  static const Json rien;
  auto champ = [&](const char* nom) -> const Json& {
    if (!j.is_object()) return rien;
    const auto it = j.find(nom);
    return it == j.end() ? rien : *it;
  };
  if (const Json& a = champ("active"); !a.is_null() && !a.is_boolean())
    _remarquer("expedition-active", formater("sauvegarde : expédition à l'état illisible (%s), tenue pour close",
                                             apercu(moteur::json_compact(a))));
  if (expedition.active && !champ("ids").is_array())
    _remarquer("expedition-ids", "sauvegarde : expédition sans liste d'unités lisible");
  if (ramenees > 0)
    _remarquer("expedition-xp", formater("sauvegarde : %d expérience(s) de l'expédition hors des bornes, ramenée(s) entre 0 et %d",
                                         ramenees, static_cast<int>(XP_LUE_MAX)));
  if (coupes > 0)
    _remarquer("borne-expedition", formater("sauvegarde : expédition : %d entrée(s) au-delà des bornes oubliée(s) ou "
                                            "coupée(s)", static_cast<std::int64_t>(coupes)));
}

void Campagne::_lire_bilan(const Json& j) {
  std::size_t coupes = 0;
  int ramenes = 0;
  dernier_bilan = bilan_lu(j, coupes, &ramenes);
  if (ramenes > 0) _remarquer("bilan-chiffres", formater("sauvegarde : %d chiffre(s) du bilan hors des bornes, ramené(s)", ramenes));
  if (coupes > 0)
    _remarquer("borne-bilan", formater("sauvegarde : bilan : %d entrée(s) au-delà des bornes oubliée(s) ou coupée(s)",
                                       static_cast<std::int64_t>(coupes)));
}

// Les JOURNAL_MAX dernières lignes, lues depuis la fin.
void Campagne::_lire_journal(const Json& j) {
  journal.clear();
  if (j.is_array()) {
    std::size_t k = j.size();
    while (k > 0 && journal.size() < JOURNAL_MAX)
      if (const Json& l = j[--k]; l.is_string()) journal.push_back(_texte_borne(l.get<std::string>(), LIGNE_JOURNAL_MAX));
    std::reverse(journal.begin(), journal.end());
    if (k > 0)
      _remarquer("borne-journal", formater("sauvegarde : journal : %d ligne(s) plus ancienne(s) que les %d dernières "
                                           "oubliée(s)", static_cast<std::int64_t>(k),
                                           static_cast<std::int64_t>(JOURNAL_MAX)));
  }
}

// Chaque usine, chaque site une fois : ces listes ne dépassent pas leurs tables.
void Campagne::_lire_arretees(const Json& j) {
  arretees.clear();
  if (j.is_array())
    for (const auto& u : j) {
      if (arretees.size() == USINES.size()) break;
      if (u.is_string() && USINES.count(u.get<std::string>()) && !arretee(u.get<std::string>()))
        arretees.push_back(u.get<std::string>());
    }
}

void Campagne::_lire_decouverts(const Json& j) {
  decouverts.clear();
  if (j.is_array())
    for (const auto& d : j) {
      if (decouverts.size() == SITES.size()) break;
      if (d.is_string() && site(d.get<std::string>()).id.size() && !contient(decouverts, d.get<std::string>()))
        decouverts.push_back(d.get<std::string>());
    }
}

void Campagne::_lire_prospection(const Json& j) {
  prospection.reset();
  if (j.is_object() && !j.empty()) prospection = _lu<OrdreProspection>(j);
}

Json Campagne::migrer_v1(const Json& instantane) {
  Json s = instantane;
  const Json anciens = s["ressources"];
  Json r = Json::object();
  for (const auto& k : RESSOURCES) r[k] = 0.0;
  r["kervo"] = json_reel(anciens, "materiaux", 0.0);
  r["munitions"] = json_reel(anciens, "munitions", 0.0);
  r["carburant"] = json_reel(anciens, "carburant", 0.0);
  r["energie"] = json_reel(anciens, "energie", 0.0);
  r["rations"] = json_reel(anciens, "nourriture", 0.0);
  for (const char* k : {"minerai", "petrole", "nourriture", "composants", "explosifs"}) r[k] = STOCKS_DEPART.at(k);
  s["ressources"] = r;

  const Json vieux = s["batiments"];
  Json b = Json::object();
  for (const auto& k : ORDRE_BATIMENTS) {
    const int defaut = contient(A_CONSTRUIRE, k) ? 0 : 1;
    b[k] = vieux.contains(k) ? vieux[k] : Json(defaut);
  }
  b["intendance"] = vieux.contains("ferme") ? vieux["ferme"] : Json(1);
  s["batiments"] = b;
  s["version"] = VERSION;
  return s;
}

void Campagne::migrer_v2() {
  moissonneuses_depart();
  for (const auto& r : RESSOURCES) ressources[r] = std::max(ressources[r], STOCKS_DEPART.at(r));
  noter(formater("Ancienne sauvegarde convertie : base arrière en carte, %d moissonneuses de départ, stocks "
                 "relevés au nouveau départ",
                 static_cast<int>(moissonneuses.size())));
}

void Campagne::_rattraper(double absence) {
  // Bornée : une absence démesurée (horodatage de 1970) ne fait qu'un texte de durée lisible.
  absence = std::isfinite(absence) ? std::clamp(absence, 0.0, ABSENCE_MAX) : 0.0;
  const double a_appliquer = std::min(absence, HORS_LIGNE_MAX);
  if (a_appliquer <= 5.0) return;
  double reste = a_appliquer;
  while (reste > 1e-9) {
    const double pas = std::min(5.0, reste);
    avancer(pas);
    reste -= pas;
  }
  noter(formater("Retour après %s d'absence : la base a continué de produire", duree_txt(absence)));
}

// --- Chaque image ---

void Campagne::traiter(double delta) {
  // Le temps réel de l'image : l'accélération du combat (×2) ne presse pas la base.
  mise_a_jour(arbre() ? arbre()->delta_reel() : delta);
}

void Campagne::mise_a_jour(double ecoule) {
  if (ecoule <= 0.0 || !pret) return;
  avancer(ecoule * accel * vitesse);
  _maj_etats_vus(ecoule);
  _t_sauvegarde += ecoule;
  if (_t_sauvegarde > 10.0) sauvegarder();
  _t_abandon -= ecoule;
  if (_t_abandon <= 0.0) {
    _t_abandon = 1.0;
    verifier_abandonnees();
  }
  _t_signal += ecoule;
  if (_t_signal > 0.25) {
    _t_signal = 0.0;
    change.emettre();
  }
}

void Campagne::notification(moteur::Notification n) {
  if ((n == moteur::Notification::fermeture_demandee || n == moteur::Notification::pause_application) && pret)
    sauvegarder();
}

bool Campagne::lancer_simulation() { return Simulation::lancer_et_ecrire(*this, moteur::Arguments::a("--armee")).ecrit; }

}  // namespace jeu
