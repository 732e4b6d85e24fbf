/*
 * Gathers a camp's units into groups of at most four, names them, plants a flag on the chief and
 * carries the groups through losses and reinforcements. Both formation paths skip units that
 * already have a section, then hand each slice of candidates to _nouvelle, which links group and
 * members both ways and appends the group to liste. Groups stay in liste and fallen members stay
 * in unites, so questions about present strength go through vivants. Each change of chief must be
 * followed by _fanion, which moves the flag.
 */
#include "scripts/combat/sections.h"

#include <algorithm>
#include <cctype>

#include "moteur/donnees/texte.h"
#include "moteur/maths/couleur.h"
#include "moteur/scene/scene.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

// Spécialités formées en groupes par la compagnie ; l'infanterie et les chars le sont avant.
const std::array<const char*, 5> SPECIALITES_GROUPES = {"eclaireurs", "reco", "mortiers", "artillerie", "genie"};

// The cast to unsigned char is needed because bytes above 127 can be negative as plain char, and
// tolower is undefined for such values.
std::string minuscules(std::string s) {
  // Octet par octet : les lettres accentuées de nos noms sont déjà en minuscules.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Les groupes consécutifs d'une liste de candidats.
template <class T>
std::vector<std::vector<T>> decouper(const std::vector<T>& candidats) {
  std::vector<std::vector<T>> groupes;
  std::size_t i = 0;
  // The sizes add up to the number of candidates, so the slices cover the list exactly and never
  // run past its end: five candidates give [0,3) then [3,5). An empty list gives no group.
  for (int n : Sections::tailles_groupes(static_cast<int>(candidats.size()))) {
    groupes.emplace_back(candidats.begin() + static_cast<std::ptrdiff_t>(i),
                         candidats.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += static_cast<std::size_t>(n);
  }
  return groupes;
}

}  // namespace

// _mission refuses a key that is not listed here, and treats a listed key it has no branch for as
// an escort, so a new mission needs both its entry and its branch.
const std::vector<std::pair<std::string, std::string>> Sections::NOMS_MISSIONS = {
    {"tenir", "Tenir"},         {"attaquer", "Attaquer"},   {"reconnaitre", "Reconnaître"},
    {"escorter", "Escorter"},   {"embusquer", "Embusquer"}, {"replier", "Se replier"},
};

Sections::Sections() : ComposantBataille("Sections") {}

// --- Classement ---

std::string Sections::genre_section(const Unite& u) {
  // Infantry kept out of the first test can still be a peloton if its type is heavy, mobile and
  // armed. The empty result is what sends renfort on to the speciality groups.
  const TypeUnite& d = *u.donnees;
  if (d.infanterie && !d.speciales && !d.genie && !u.aerien && !d.eclaireurs) return "section";
  if (d.lourd && !d.fixe && !d.logistique && d.portee > 0.0) return "peloton";
  return "";
}

std::string Sections::genre_type(const std::string& type) {
  const auto it = Unite::TYPES.find(type);
  // An unknown type belongs to no genre, so groupes_grille simply leaves it out.
  if (it == Unite::TYPES.end()) return "";
  const TypeUnite& d = it->second;
  if (d.infanterie && !d.speciales && !d.genie && !d.eclaireurs) return "section";
  if (d.lourd && !d.fixe && d.portee > 0.0) return "peloton";
  return "";
}

std::vector<int> Sections::tailles_groupes(int n) {
  std::vector<int> tailles;
  if (n <= 0) return tailles;
  // Rounding up gives the fewest groups that respect TAILLE_MAX, and the remainder goes one by one
  // to the first groups, so sizes differ by at most one. Seven gives 4 and 3; nine gives 3, 3 and
  // 3 rather than 4, 4 and 1. From two candidates on, no group has a single member.
  const int g = (n + TAILLE_MAX - 1) / TAILLE_MAX;
  for (int i = 0; i < g; ++i) tailles.push_back(n / g + (i < n % g ? 1 : 0));
  return tailles;
}

// --- Formation ---

std::vector<std::pair<std::string, std::vector<int>>> Sections::groupes_grille(const std::vector<std::string>& types) {
  std::vector<std::pair<std::string, std::vector<int>>> r;
  for (const std::string genre : {"section", "peloton"}) {
    std::vector<int> candidats;
    for (int i = 0; i < static_cast<int>(types.size()); ++i)
      if (genre_type(types[static_cast<std::size_t>(i)]) == genre) candidats.push_back(i);
    // A lone candidate forms no group, the same rule as in former. The indices returned are
    // positions in types: infantry, tank, infantry gives one section {0, 2} and nothing for the
    // tank.
    if (candidats.size() < 2) continue;
    for (auto& g : decouper(candidats))
      if (g.size() >= 2) r.emplace_back(genre, std::move(g));
  }
  return r;
}

std::vector<std::shared_ptr<Section>> Sections::former(int camp, const std::vector<Unite*>& unites) {
  std::vector<std::shared_ptr<Section>> r;
  for (const std::string genre : {"section", "peloton"}) {
    std::vector<Unite*> candidats;
    for (Unite* u : unites)
      if (u && u->vivant && u->camp == camp && !u->section && genre_section(*u) == genre) candidats.push_back(u);
    if (candidats.size() < 2) continue;
    for (const auto& g : decouper(candidats))
      if (g.size() >= 2) r.push_back(_nouvelle(camp, genre, g));
  }
  return r;
}

std::vector<std::shared_ptr<Section>> Sections::former_compagnie(int camp, const std::vector<Unite*>& unites) {
  std::vector<std::shared_ptr<Section>> r;
  for (const char* sp : SPECIALITES_GROUPES) {
    std::vector<Unite*> candidats;
    for (Unite* u : unites)
      if (u && u->vivant && u->camp == camp && !u->section && !u->aerien && u->commandable() &&
          Compagnie::specialite(moteur::Lien<Unite>(u)) == sp)
        candidats.push_back(u);
    // Unlike former, there is no minimum of two: a single mortar gets its own group, but no flag,
    // since _fanion wants at least two members.
    for (const auto& g : decouper(candidats)) r.push_back(_nouvelle(camp, Compagnie::genre(sp), g));
  }
  return r;
}

namespace {
int camp_de(const std::vector<Unite*>& unites) {
  // Null entries are skipped. With no unit at all the default camp has no effect, because the
  // formation then finds no candidate.
  for (const Unite* u : unites)
    if (u) return u->camp;
  return Unite::ARVEL;
}
}  // namespace

std::vector<std::shared_ptr<Section>> Sections::former(const std::vector<Unite*>& unites) {
  return former(camp_de(unites), unites);
}

std::vector<std::shared_ptr<Section>> Sections::former_compagnie(const std::vector<Unite*>& unites) {
  return former_compagnie(camp_de(unites), unites);
}

std::shared_ptr<Section> Sections::_nouvelle(int camp, const std::string& genre, const std::vector<Unite*>& groupe) {
  // The rank counts wiped-out groups too, so a number already given in this camp and genre is not
  // given again.
  int k = 1;
  for (const auto& s : liste)
    if (s->camp == camp && s->genre == genre) ++k;
  auto s = std::make_shared<Section>();
  s->camp = camp;
  s->genre = genre;
  s->specialite = Compagnie::de_genre(genre);
  // In French, section is feminine and peloton masculine, hence 1re and 1er; later ones take 2e,
  // 3e. The first group of a speciality bears the bare name, and only the next ones are numbered.
  if (genre == "section")
    s->nom = moteur::formater("%s section", k == 1 ? std::string("1re") : moteur::formater("%de", k));
  else if (genre == "peloton")
    s->nom = moteur::formater("%s peloton", k == 1 ? std::string("1er") : moteur::formater("%de", k));
  else
    s->nom = k == 1 ? Compagnie::nom(s->specialite)
                    : moteur::formater("%de %s", k, minuscules(Compagnie::nom(s->specialite)));
  for (Unite* u : groupe) {
    s->unites.emplace_back(u);
    // The back link must be set along with the entry in unites: it keeps a later formation from
    // taking the unit again, and mult_precision reads it.
    u->section = s;
  }
  // The first chief is the first unit in the given order, whatever its level; level counts only at
  // succession.
  s->chef = groupe.empty() ? nullptr : groupe.front();
  liste.push_back(s);
  // Comes last because _fanion reads both the chief and the number of members.
  _fanion(*s);
  return s;
}

// --- Questions ---

namespace {

// Les groupes du camp dans l'ordre de la compagnie, pris dans la liste avec la constance de qui la tient.
template <class Liste>
auto groupes_compagnie(Liste& liste, int camp) {
  // Within one speciality, groups keep their order of creation. Wiped-out groups are included, and
  // a group whose speciality is absent from ORDRE is left out.
  std::vector<decltype(liste.front().partage())> r;
  for (const std::string& cle : Compagnie::ORDRE)
    for (auto& s : liste)
      if (s->camp == camp && s->specialite == cle) r.push_back(s.partage());
  return r;
}

// Les membres vivants et non abandonnés, avec la constance de la section.
template <class S>
auto membres_vivants(S& s) {
  auto suite = unites_de(s.unites);
  std::vector<typename decltype(suite)::value_type> r;
  // Pointers are read without a null test, which relies on unites_de yielding only units that
  // still exist.
  for (auto* u : suite)
    if (u->vivant && !u->abandonnee) r.push_back(u);
  return r;
}

}  // namespace

std::vector<std::shared_ptr<const Section>> Sections::compagnie(int camp) const { return groupes_compagnie(liste, camp); }
std::vector<std::shared_ptr<Section>> Sections::compagnie(int camp) { return groupes_compagnie(liste, camp); }

std::vector<const Unite*> Sections::vivants(const Section& s) { return membres_vivants(s); }
std::vector<Unite*> Sections::vivants(Section& s) { return membres_vivants(s); }

std::shared_ptr<const Section> Sections::section_de(const Unite* u) { return u ? u->section.partage() : nullptr; }
std::shared_ptr<Section> Sections::section_de(Unite* u) { return u ? u->section.partage() : nullptr; }

bool Sections::a_fanion(const Unite& u) {
  if (!u.a_etiquette("fanion")) return false;
  const RolePresentation* pr = u.presentation();
  const moteur::Noeud3D* pv = pr ? pr->pivot.get() : nullptr;
  return pv && pv->trouver("Fanion") != nullptr;
}

// Touching a member takes its whole section, and touching again once exactly that section is
// selected narrows to the one unit. With A, B and C alive, touching B gives all three, then B
// alone, then all three again. Members of speciality groups are taken singly.
std::vector<Unite*> Sections::selection_toucher(Unite* u, const std::vector<Unite*>& selection) {
  if (!u) return {};
  const std::shared_ptr<Section> s = u->section;
  if (!s || (s->genre != "section" && s->genre != "peloton")) return {u};
  std::vector<Unite*> v = vivants(*s);
  if (v.size() < 2 || est_section_entiere(selection) == s) return {u};
  return v;
}

bool Sections::_entiere(const std::vector<const Unite*>& selection) {
  if (selection.size() < 2 || !selection.front()) return false;
  const Section* s = selection.front()->section.get();
  if (!s) return false;
  const std::vector<const Unite*> v = vivants(*s);
  // Equal sizes, plus each selected unit found among the living, mean the same set, provided the
  // selection does not list a unit twice.
  if (v.size() != selection.size()) return false;
  for (const Unite* u : selection)
    if (std::find(v.begin(), v.end(), u) == v.end()) return false;
  return true;
}

std::shared_ptr<const Section> Sections::est_section_entiere(const std::vector<const Unite*>& selection) {
  // front() is read only after _entiere has required at least two units and a non-null first one.
  return _entiere(selection) ? selection.front()->section.partage() : nullptr;
}

std::shared_ptr<Section> Sections::est_section_entiere(const std::vector<Unite*>& selection) {
  return _entiere({selection.begin(), selection.end()}) ? selection.front()->section.partage() : nullptr;
}

bool Sections::coordination_reduite(const Section& s) const {
  // coord_jusqu starts at -1, so a group that has never lost its chief is not reduced. While this
  // holds, _suivre also suspends the mission's follow-up.
  return jeu && s.coord_jusqu > jeu->temps();
}

double Sections::mult_precision(const Unite& u) const {
  return u.section && coordination_reduite(*u.section) ? PRECISION_REDUITE : 1.0;
}

EtatSection Sections::etat(const Section& s) const {
  EtatSection e;
  e.total = static_cast<int>(s.unites.size());
  const std::vector<const Unite*> v = vivants(s);
  e.vivants = static_cast<int>(v.size());
  const double t = jeu ? jeu->temps() : 0.0;
  double somme = 0.0;
  for (const Unite* u : v) {
    // The floor of 1 avoids dividing by zero. Only the living weigh in the mean: 50/100 and
    // 100/100 give 0.75, even if a third member is dead.
    somme += u->pv / std::max(u->pv_max, 1.0);
    if (u->sous_feu_jusqu > t) e.feu = true;
  }
  e.pv = v.empty() ? 0.0 : somme / static_cast<double>(v.size());
  return e;
}

std::string Sections::etiquette(const Section& s) const {
  std::string r = s.nom;
  if (!s.mission.empty()) {
    std::string libelle = s.mission;
    for (const auto& [cle, nom] : NOMS_MISSIONS)
      if (cle == s.mission) libelle = nom;
    r += " · " + libelle;
  }
  // Disorganisation takes precedence over contact, so only one of the two is shown.
  if (coordination_reduite(s))
    r += " · désorganisée";
  else if (s.etat == "contact")
    r += " · contact";
  return r;
}

// --- Pertes et renforts ---

void Sections::unite_perdue(Unite& u) {
  const std::shared_ptr<Section> s = u.section;
  // Losing an ordinary member changes nothing here: it stays in unites and vivants filters it out.
  if (!s || s->chef.get() != &u) return;
  // Le plus gradé des survivants ; à égalité, le premier dans l'ordre des membres.
  Unite* nouveau = nullptr;
  // The lost unit is excluded explicitly, since one that is withdrawn may still count as alive.
  // The strict comparison keeps the first of equals: levels 1, 2, 2 give the second member.
  for (Unite* m : vivants(*s))
    if (m != &u && (!nouveau || m->niveau() > nouveau->niveau())) nouveau = m;
  s->chef = nouveau;
  _fanion(*s);
  // Speciality groups change chief without a spell of reduced coordination.
  if (!nouveau || (s->genre != "section" && s->genre != "peloton")) return;
  s->coord_jusqu = (jeu ? jeu->temps() : 0.0) + COORD_REDUITE;
  if (s->camp == (jeu ? jeu->joueur() : Unite::ARVEL))
    _annoncer(Annonce::chef_tue, s->nom, nouveau->nom, static_cast<int>(COORD_REDUITE));
}

void Sections::renfort(Unite& u) {
  if (u.section) return;
  std::string genre = genre_section(u);
  if (genre.empty()) {
    // Un renfort d'une spécialité formée en groupe (éclaireurs, reco, mortiers…) rejoint son groupe.
    if (u.aerien || !u.commandable()) return;
    const std::string sp = Compagnie::specialite(moteur::Lien<Unite>(&u));
    if (std::find(SPECIALITES_GROUPES.begin(), SPECIALITES_GROUPES.end(), sp) == SPECIALITES_GROUPES.end()) return;
    genre = Compagnie::genre(sp);
  }
  auto rejoindre = [&](const std::shared_ptr<Section>& s) {
    s->unites.emplace_back(&u);
    u.section = s;
    // Un groupe tombé qui reprend vie : le renfort en devient le chef.
    if (!s->chef.get() || !s->chef->vivant) {
      s->chef = &u;
      _fanion(*s);
    }
  };
  // Le premier groupe du genre qui a un vivant et de la place.
  for (auto& s : liste) {
    if (s->camp != u.camp || s->genre != genre) continue;
    // Room is counted on the living, so unites may grow beyond TAILLE_MAX: four members with one
    // dead accept a fifth entry. Groups with nobody left are passed over here and serve only if no
    // living group has room.
    const std::size_t n = vivants(*s).size();
    if (n < 1 || n >= static_cast<std::size_t>(TAILLE_MAX)) continue;
    rejoindre(s);
    return;
  }
  // Sinon un groupe du genre tombé tout entier : il reprend vie à sa place dans la compagnie.
  for (auto& s : liste)
    if (s->camp == u.camp && s->genre == genre && vivants(*s).empty()) {
      rejoindre(s);
      return;
    }
  // Sinon un nouveau groupe, que les renforts suivants rempliront.
  _nouvelle(u.camp, genre, {&u});
}

// --- Fanion du chef ---

void Sections::_fanion(Section& s) {
  // Plus de fanion sur aucun membre.
  for (Unite* u : unites_de(s.unites)) {
    // The tag tells which member carries the flag, dead ones included, so the old flag goes before
    // a new one is planted.
    if (!u->a_etiquette("fanion")) continue;
    u->etiquettes.erase("fanion");
    if (RolePresentation* pr = u->presentation())
      if (moteur::Noeud3D* pv = pr->pivot.get()) modeles_outils::retirer(pv->trouver("Fanion"));
  }
  // Un chef vivant, avec son porteur de modèle, dans un groupe d'au moins deux.
  Unite* c = s.chef.get();
  moteur::Noeud3D* pivot = c && c->presentation() ? c->presentation()->pivot.get() : nullptr;
  // The size includes the dead, so the last survivor of a section of three can still carry the
  // flag.
  if (!c || !c->vivant || !pivot || s.unites.size() < 2) return;
  // Mât, drapeau et flamme dans le repère du modèle du chef.
  const double h = c->est_infanterie() ? 7.0 : 8.5;
  const moteur::Couleur couleur = s.camp == Unite::ARVEL ? moteur::Couleur{1.0f, 0.85f, 0.3f}
                                                         : moteur::Couleur{1.0f, 0.35f, 0.28f};
  const float hf = static_cast<float>(h);
  auto st = Modeles::_st();
  Geo::cylindre(st, {0.0f, hf / 2.0f + 1.0f, 1.2f}, 0.09f, hf, 1, {0.15f, 0.13f, 0.1f}, 6);
  // Along z the flag spans -0.5 to 1.2, where the mast stands, and the pennant continues it from
  // -1.0 to -0.5.
  Geo::boite(st, {0.0f, hf + 0.2f, 0.35f}, {0.08f, 1.1f, 1.7f}, couleur);
  Geo::boite(st, {0.0f, hf + 0.2f, -0.75f}, {0.08f, 0.6f, 0.5f}, couleur.assombrie(0.2f));
  // Matériau commun des unités, sans ombre, un peu plus lumineux.
  auto m = Modeles::_mi(st, "Fanion");
  m->projette_ombre = false;
  // Set on this instance because the material is shared with the units, which must keep their own
  // brightness.
  m->regler_parametre_instance("eclat", 0.25f);
  modeles_outils::attacher(*pivot, std::move(m));
  // The tag and the node name must stay in step: a_fanion requires both, and the next removal
  // looks only at tagged units.
  c->etiqueter("fanion");
}


}  // namespace jeu
