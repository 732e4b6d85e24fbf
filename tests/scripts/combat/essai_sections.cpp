// Sections, pelotons et groupes de spécialité : classement, découpage, noms, fanion, sélection au
// toucher, succession du chef, coordination réduite et renforts, sur une vraie bataille.
#include <gtest/gtest.h>

#include <memory>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/scene/scene.h"
#include "scripts/combat/liste_unites.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/sections_essai.h"

using jeu::Section;
using jeu::Sections;
using jeu::Unite;

namespace {

// Shared anchor on the real battlefield; the tests place their units at small offsets from it, so
// moving it changes the ground under all of them.
const glm::vec2 ICI{-650.0f, 150.0f};

// Keeps the order of the list, so comparing the result also checks the order in which groups were
// created or sorted.
std::vector<std::string> noms(const std::vector<std::shared_ptr<Section>>& l) {
  std::vector<std::string> r;
  for (const auto& s : l) r.push_back(s->nom);
  return r;
}

// Counts the whole member list of each section, and the dead stay in that list, so this is a
// headcount on paper and not of survivors.
std::vector<int> tailles(const std::vector<std::shared_ptr<Section>>& l) {
  std::vector<int> r;
  for (const auto& s : l) r.push_back(static_cast<int>(s->unites.size()));
  return r;
}

}  // namespace

// The expected values follow one rule: as few groups as possible with at most 4 in each, sizes
// differing by one at most and the larger groups first. For 13, three groups hold only 12, so
// there are four: 13 = 4 × 3 + 1 gives 4, 3, 3, 3. For 5 it gives 3, 2 and not 4, 1.
TEST(Sections, DecoupageEnGroupes) {
  const std::vector<std::pair<int, std::vector<int>>> cas = {
      {0, {}},     {1, {1}},       {2, {2}},          {4, {4}},           {5, {3, 2}},
      {6, {3, 3}}, {7, {4, 3}},    {8, {4, 4}},       {9, {3, 3, 3}},     {13, {4, 3, 3, 3}},
  };
  for (const auto& [n, attendu] : cas) EXPECT_EQ(Sections::tailles_groupes(n), attendu) << n;
}

// An empty genre covers both the specialised types and a type name that is not known at all, so
// callers cannot tell the two apart by this result.
TEST(Sections, GenreDesTypes) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"combattants", "section"}, {"assaut", "section"},   {"fusiliers", "section"}, {"fantassins", "section"},
      {"bastion", "peloton"},     {"tarkan", "peloton"},   {"tarkan_r", "peloton"},  {"tarkan_v", "peloton"},
      {"lancier", "peloton"},     {"eclaireurs", ""},      {"sapeurs", ""},          {"ombres", ""},
      {"furet", ""},              {"hulotte", ""},         {"gabions", ""},          {"inconnu", ""},
  };
  for (const auto& [type, genre] : cas) EXPECT_EQ(Sections::genre_type(type), genre) << type;
}

// The numbers in the result are indices into the list passed in, not counts. Infantry sits at 0,
// 2, 4, 5 and 6, whatever its exact type, so five men split into {0, 2, 4} and {5, 6}; the tanks
// are at 1 and 7, and index 3 is left out.
TEST(Sections, GroupesDeLaGrille) {
  using G = std::vector<std::pair<std::string, std::vector<int>>>;
  // Cinq fantassins (3 et 2) parmi d'autres types, deux chars ; les sections avant les pelotons.
  EXPECT_EQ(Sections::groupes_grille({"fantassins", "bastion", "fantassins", "furet", "combattants", "fantassins",
                                      "fusiliers", "tarkan"}),
            (G{{"section", {0, 2, 4}}, {"section", {5, 6}}, {"peloton", {1, 7}}}));
  // Un seul de chaque genre : rien.
  EXPECT_EQ(Sections::groupes_grille({"fantassins", "bastion", "pilon"}), G{});
  EXPECT_EQ(Sections::groupes_grille({}), G{});
}

TEST(Sections, FormationDesSectionsEtPelotons) {
  struct Cas {
    std::vector<std::string> types;
    std::vector<std::string> noms;
    std::vector<int> tailles;
  };
  // Infantry types mix freely within a section, and tanks within a platoon, but each genre is
  // numbered separately. A lone bastion forms nothing, although tailles_groupes(1) gives one group
  // of 1: the minimum of two is applied when forming, not when splitting.
  const std::vector<Cas> cas = {
      {std::vector<std::string>(7, "fantassins"), {"1re section", "2e section"}, {4, 3}},
      {{"bastion"}, {}, {}},
      {{"bastion", "combattants", "tarkan", "combattants", "lancier"}, {"1re section", "1er peloton"}, {2, 3}},
      {std::vector<std::string>(9, "fusiliers"), {"1re section", "2e section", "3e section"}, {3, 3, 3}},
      {{"bastion", "bastion", "bastion", "bastion", "bastion"}, {"1er peloton", "2e peloton"}, {3, 2}},
      {{"eclaireurs", "sapeurs", "ombres", "furet"}, {}, {}},
  };
  for (const Cas& c : cas) {
    // A fresh battlefield for each case, because numbering continues within a camp; with a shared
    // one the second case would not start again at "1re section".
    essai::ChampSections b;
    std::vector<Unite*> u;
    for (std::size_t i = 0; i < c.types.size(); ++i)
      u.push_back(b.poser(c.types[i], ICI + glm::vec2(0.0f, 15.0f * static_cast<float>(i))));
    const auto l = b.s->former(Unite::ARVEL, u);
    EXPECT_EQ(noms(l), c.noms) << c.types.front();
    EXPECT_EQ(tailles(l), c.tailles) << c.types.front();
    // The list holds just what this call returned, so nothing was registered twice or left over.
    EXPECT_EQ(b.s->liste.size(), l.size());
    for (const auto& s : l) {
      // Le premier membre est le chef, le seul à porter le fanion ; chaque membre connaît sa fiche.
      ASSERT_FALSE(s->unites.empty());
      EXPECT_EQ(s->chef.get(), s->unites.front().get());
      // genre and specialite are separate keys: line groups have "section" or "peloton" as genre,
      // but "infanterie" or "blinde" as specialty.
      EXPECT_EQ(s->specialite, s->genre == "section" ? "infanterie" : "blinde");
      EXPECT_EQ(s->mission, "");
      EXPECT_TRUE(jeu::Terrain::est_aucun_point(s->but));
      // -1 means that no reduced coordination has been set; otherwise the field holds a battle
      // time.
      EXPECT_EQ(s->coord_jusqu, -1.0);
      for (Unite* m : jeu::unites_de(s->unites)) {
        EXPECT_EQ(m->section, s);
        EXPECT_EQ(Sections::a_fanion(*m), m == s->chef.get()) << m->nom;
      }
    }
  }
}

TEST(Sections, FormationIgnoreAutreCampMortsEtDejaFormes) {
  essai::ChampSections b;
  Unite* a = b.poser("fantassins", ICI);
  Unite* mort = b.poser("fantassins", ICI + glm::vec2(0, 15));
  Unite* ennemi = b.poser("fantassins", ICI + glm::vec2(0, 30), Unite::KOSTRAVA);
  Unite* c = b.poser("fantassins", ICI + glm::vec2(0, 45));
  essai::ChampSections::tuer(mort);
  // Of the five entries only a and c qualify. The null pointer in the list must be tolerated, and
  // the survivors keep their order from the argument.
  auto l = b.s->former(Unite::ARVEL, {a, mort, ennemi, nullptr, c});
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(jeu::unites_de(l[0]->unites), (std::vector<Unite*>{a, c}));
  EXPECT_FALSE(ennemi->section);
  // Déjà en section : une seconde formation ne fait rien ; l'ennemi forme la sienne, numérotée à part.
  EXPECT_TRUE(b.s->former(Unite::ARVEL, {a, c}).empty());
  // A second enemy is needed because one infantryman alone does not form a section.
  Unite* e2 = b.poser("fantassins", ICI + glm::vec2(0, 60), Unite::KOSTRAVA);
  l = b.s->former(Unite::KOSTRAVA, {ennemi, e2});
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]->nom, "1re section");
  EXPECT_EQ(l[0]->camp, Unite::KOSTRAVA);
}

TEST(Sections, FormationDeLaCompagnie) {
  essai::ChampSections b;
  // Later checks use fixed indices into u: 0 to 4 are the pilon, 5 the scout, 6 the grive, 7 and 8
  // the infantry. Keep this order of insertion.
  std::vector<Unite*> u = b.rangee("pilon", 5, ICI);
  u.push_back(b.poser("eclaireurs", ICI + glm::vec2(40, 0)));
  u.push_back(b.poser("grive", ICI + glm::vec2(40, 15)));  // en vol : jamais en groupe
  const std::vector<Unite*> inf = b.rangee("fantassins", 2, ICI + glm::vec2(80, 0));
  u.insert(u.end(), inf.begin(), inf.end());
  // This first pass takes only the two infantrymen; the next call then groups the specialised
  // units from the same list.
  b.s->former(Unite::ARVEL, u);
  const auto l = b.s->former_compagnie(Unite::ARVEL, u);
  // Unlike line sections, a specialty group may have a single member, here the scout. The first
  // group of a specialty carries no number and numbering shows from the second on. The five pilon
  // split into 3 and 2.
  EXPECT_EQ(noms(l), (std::vector<std::string>{"Section d'éclaireurs", "Section de mortiers", "2e section de mortiers"}));
  EXPECT_EQ(tailles(l), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(l[1]->genre, "mortiers");
  EXPECT_EQ(l[1]->specialite, "mortiers");
  EXPECT_FALSE(u[6]->section);
  // Un groupe d'une seule unité ne porte jamais de fanion.
  EXPECT_FALSE(Sections::a_fanion(*u[5]));
  EXPECT_TRUE(Sections::a_fanion(*u[0]));
  // Ordre de la compagnie : infanterie, éclaireurs, … mortiers.
  EXPECT_EQ(noms(b.s->compagnie(Unite::ARVEL)),
            (std::vector<std::string>{"1re section", "Section d'éclaireurs", "Section de mortiers",
                                      "2e section de mortiers"}));
  EXPECT_TRUE(b.s->compagnie(Unite::KOSTRAVA).empty());
}

TEST(Sections, LaBatailleFormeLaCompagnieDuJoueur) {
  essai::BatailleEssai b;
  b.ouvrir("arvel");
  const auto& l = b.p->sections()->liste;
  ASSERT_FALSE(l.empty());
  for (const auto& s : l) EXPECT_EQ(s->camp, Unite::ARVEL);
  // Toute unité d'infanterie de ligne du joueur est dans une section de 2 à 4.
  for (Unite* u : b.camp(Unite::ARVEL))
    if (Sections::genre_section(*u) == "section") {
      // Must be an ASSERT: the lines below dereference the section, which is null for a unit
      // without a group.
      ASSERT_TRUE(u->section) << u->nom;
      EXPECT_EQ(u->section->genre, "section");
      // The lower bound holds because a lone infantryman is never made into a section; the upper
      // one is the group limit of 4.
      EXPECT_GE(u->section->unites.size(), 2u);
      EXPECT_LE(u->section->unites.size(), 4u);
    }
}

TEST(Sections, SelectionAuToucher) {
  essai::ChampSections b;
  const std::vector<Unite*> trois = b.rangee("fantassins", 3, ICI);
  Unite* eclaireur = b.poser("eclaireurs", ICI + glm::vec2(40, 0));
  Unite* eclaireur2 = b.poser("eclaireurs", ICI + glm::vec2(40, 15));
  Unite* seul = b.poser("furet", ICI + glm::vec2(80, 0));
  // The furet goes through former as well but gets no group from it, which is why touching it
  // later selects just itself.
  b.s->former(Unite::ARVEL, {trois[0], trois[1], trois[2], seul});
  b.s->former_compagnie(Unite::ARVEL, {eclaireur, eclaireur2});
  ASSERT_TRUE(eclaireur->section);
  // Premier toucher : toute la section ; second : l'unité seule.
  EXPECT_EQ(Sections::selection_toucher(trois[1], {}), trois);
  // The single unit is chosen only when the current selection is already the whole section; a
  // partial selection, as in the next check, is widened to the whole section again.
  EXPECT_EQ(Sections::selection_toucher(trois[1], trois), std::vector<Unite*>{trois[1]});
  EXPECT_EQ(Sections::selection_toucher(trois[1], {trois[0], trois[1]}), trois);
  // The scout does belong to a group of two, yet the touch returns it alone: specialty groups are
  // not selected as a block.
  EXPECT_EQ(Sections::selection_toucher(eclaireur, {}), std::vector<Unite*>{eclaireur});
  EXPECT_EQ(Sections::selection_toucher(seul, {}), std::vector<Unite*>{seul});
  // Section entière : exactement ses vivants.
  EXPECT_EQ(Sections::est_section_entiere(trois), trois[0]->section);
  EXPECT_EQ(Sections::est_section_entiere(std::vector<Unite*>{trois[0], trois[1]}), nullptr);
  EXPECT_EQ(Sections::est_section_entiere(std::vector<Unite*>{trois[0]}), nullptr);
  EXPECT_EQ(Sections::est_section_entiere(std::vector<Unite*>{trois[0], trois[1], seul}), nullptr);
  // With the third man dead, the same two units that were refused above now count as the whole
  // section, since only the living are compared.
  essai::ChampSections::tuer(trois[2]);
  EXPECT_EQ(Sections::est_section_entiere(std::vector<Unite*>{trois[0], trois[1]}), trois[0]->section);
  // Un seul vivant : le toucher ne choisit que lui.
  essai::ChampSections::tuer(trois[1]);
  EXPECT_EQ(Sections::selection_toucher(trois[0], {}), std::vector<Unite*>{trois[0]});
  // The cast gives the null pointer a definite type for the call; a null unit yields a null
  // section.
  EXPECT_EQ(Sections::section_de(static_cast<const Unite*>(nullptr)), nullptr);
  EXPECT_EQ(Sections::section_de(trois[0]), trois[0]->section);
}

TEST(Sections, SuccessionDuChef) {
  struct Cas {
    std::string type;        // genre du groupe par son type
    std::vector<int> niveaux;
    int nouveau;             // indice du nouveau chef, -1 pour aucun
    bool penalite;
  };
  // The first unit is killed in each case, and the highest level among the others takes over. With
  // levels 1, 3, 2 the survivors have 3 and 2, so index 1 commands.
  const std::vector<Cas> cas = {
      {"fantassins", {1, 3, 2}, 1, true},
      {"fantassins", {2, 2, 2, 2}, 1, true},  // à égalité : le premier dans l'ordre des membres
      {"bastion", {1, 1, 2}, 2, true},
      {"pilon", {1, 2, 3}, 2, false},          // groupe de spécialité : ni message ni pénalité
      {"fantassins", {1, 1}, 1, true},
  };
  for (const Cas& c : cas) {
    essai::ChampSections b;
    std::vector<Unite*> u = b.rangee(c.type, static_cast<int>(c.niveaux.size()), ICI);
    // Levels decide the succession but not the first command: u[0] still leads at formation even
    // when another member has a higher level.
    for (std::size_t i = 0; i < u.size(); ++i) jeu::AccesEssai::niveau(*u[i]) = c.niveaux[i];
    if (c.type == "pilon")
      b.s->former_compagnie(Unite::ARVEL, u);
    else
      b.s->former(Unite::ARVEL, u);
    std::shared_ptr<Section> s = u[0]->section;
    ASSERT_TRUE(s) << c.type;
    // The capture has to exist before the leader is killed, because the message is written at that
    // moment.
    moteur::CaptureJournal journal;
    // Read before the death, as the end of the penalty is checked as this time plus 20 s.
    const double t0 = b.p->temps();
    essai::ChampSections::tuer(u[0]);
    Unite* chef = u[static_cast<std::size_t>(c.nouveau)];
    EXPECT_EQ(s->chef.get(), chef) << c.type;
    EXPECT_FALSE(Sections::a_fanion(*u[0]));
    EXPECT_TRUE(Sections::a_fanion(*chef));
    const std::string message = moteur::formater(
        "%s : chef tué, %s prend le commandement (coordination réduite 20 s)", s->nom, chef->nom);
    EXPECT_EQ(journal.contient(message), c.penalite) << journal.texte();
    EXPECT_EQ(b.s->coordination_reduite(*s), c.penalite);
    EXPECT_DOUBLE_EQ(b.s->mult_precision(*chef), c.penalite ? 0.8 : 1.0);
    if (!c.penalite) continue;
    EXPECT_DOUBLE_EQ(s->coord_jusqu, t0 + 20.0);
    EXPECT_EQ(b.s->etiquette(*s), s->nom + " · désorganisée");
    // La chance de toucher du tireur suit le facteur de sa section.
    Unite* cible = b.poser("tarkan", ICI + glm::vec2(150, 0), Unite::KOSTRAVA);
    // Measured while the penalty still runs. The same shooter and target are measured again after
    // 20.5 s, just past the 20 s limit, and the first value must be 0.8 times the second.
    const double reduite = chef->chance_toucher(*cible);
    b.avancer(20.5);
    EXPECT_FALSE(b.s->coordination_reduite(*s));
    EXPECT_EQ(b.s->etiquette(*s), s->nom);
    EXPECT_NEAR(reduite, 0.8 * chef->chance_toucher(*cible), 1e-9);
  }
}

TEST(Sections, PerteDUnMembreOuDuDernier) {
  essai::ChampSections b;
  const std::vector<Unite*> u = b.rangee("fantassins", 3, ICI);
  b.s->former(Unite::ARVEL, u);
  const std::shared_ptr<Section> s = u[0]->section;
  // Un simple membre : rien ne change.
  essai::ChampSections::tuer(u[2]);
  EXPECT_EQ(s->chef.get(), u[0]);
  // Still -1: losing an ordinary member costs no coordination, only the loss of the leader does.
  EXPECT_EQ(s->coord_jusqu, -1.0);
  EXPECT_EQ(s->unites.size(), 3u);  // les morts restent dans la liste
  // Le chef puis le dernier : plus de chef ni de fanion, la fiche reste.
  essai::ChampSections::tuer(u[0]);
  // u[2] is already dead, so u[1] is the only possible successor.
  EXPECT_EQ(s->chef.get(), u[1]);
  essai::ChampSections::tuer(u[1]);
  EXPECT_EQ(s->chef.get(), nullptr);
  for (Unite* m : u) EXPECT_FALSE(Sections::a_fanion(*m));
  EXPECT_EQ(b.s->liste.size(), 1u);
  const jeu::EtatSection e = b.s->etat(*s);
  EXPECT_EQ(e.vivants, 0);
  EXPECT_EQ(e.total, 3);
  EXPECT_EQ(e.pv, 0.0);
  // Une unité retirée de la bataille passe aussi le commandement.
  const std::vector<Unite*> v = b.rangee("fantassins", 2, ICI + glm::vec2(50, 0));
  b.s->former(Unite::ARVEL, v);
  // Removal is a different path from death, and must hand over command too, or the section would
  // keep a leader who has left the battle.
  b.p->retirer_unite(v[0]);
  EXPECT_EQ(v[1]->section->chef.get(), v[1]);
}

TEST(Sections, Renfort) {
  essai::ChampSections b;
  // Dans l'ordre de la liste : une section pleine, une section sans vivant, une section de deux.
  const std::vector<Unite*> pleine = b.rangee("fantassins", 4, ICI);
  const std::vector<Unite*> vide = b.rangee("fantassins", 2, ICI + glm::vec2(40, 0));
  const std::vector<Unite*> place = b.rangee("fantassins", 2, ICI + glm::vec2(80, 0));
  const std::vector<Unite*> chars = b.rangee("bastion", 2, ICI + glm::vec2(120, 0));
  // One call per group, to fix both the sizes and the order of the list. Passed together, the
  // eight infantrymen would be split 4 and 4 instead of 4, 2 and 2.
  for (const auto* g : {&pleine, &vide, &place, &chars}) b.s->former(Unite::ARVEL, *g);
  for (Unite* u : vide) essai::ChampSections::tuer(u);
  Unite* r = b.poser("combattants", ICI + glm::vec2(0, 100));
  // The full section and the one without survivors are passed over, and the newcomer goes to the
  // end of the section of two. A combattants can join fantassins because the genre counts, not the
  // type.
  b.s->renfort(*r);
  ASSERT_EQ(r->section, place[0]->section);
  EXPECT_EQ(jeu::unites_de(r->section->unites).back(), r);
  EXPECT_EQ(r->section->chef.get(), place[0]);
  EXPECT_FALSE(Sections::a_fanion(*r));
  EXPECT_EQ(pleine[0]->section->unites.size(), 4u);
  EXPECT_EQ(vide[0]->section->unites.size(), 2u);
  // Un char rejoint le peloton ; une unité déjà en section, rien.
  Unite* c = b.poser("tarkan", ICI + glm::vec2(120, 100));
  b.s->renfort(*c);
  EXPECT_EQ(c->section, chars[0]->section);
  b.s->renfort(*r);
  EXPECT_EQ(r->section->unites.size(), 3u);
  // Un blindé léger de reconnaissance, sans groupe de sa spécialité : il en forme un, seul.
  Unite* leger = b.poser("furet", ICI + glm::vec2(160, 100));
  b.s->renfort(*leger);
  ASSERT_TRUE(leger->section);
  EXPECT_EQ(leger->section->specialite, "reco");
  EXPECT_EQ(leger->section->chef.get(), leger);
  // Plus de place dans les sections vivantes : le renfort relève la section tombée et la commande.
  Unite* r2 = b.poser("fantassins", ICI + glm::vec2(0, 120));
  // This fills the last free place: that section now has 4 members, like the full one.
  b.s->renfort(*r2);
  EXPECT_EQ(r2->section, place[0]->section);
  Unite* r3 = b.poser("fantassins", ICI + glm::vec2(0, 140));
  b.s->renfort(*r3);
  ASSERT_EQ(r3->section, vide[0]->section);
  EXPECT_EQ(r3->section->chef.get(), r3);
  // The two dead are still listed, so the newcomer makes three.
  EXPECT_EQ(r3->section->unites.size(), 3u);
}

TEST(Sections, EtatEtEtiquette) {
  essai::ChampSections b;
  const std::vector<Unite*> u = b.rangee("fantassins", 3, ICI);
  b.s->former(Unite::ARVEL, u);
  Section& s = *u[0]->section;
  u[0]->pv = u[0]->pv_max / 2.0;
  essai::ChampSections::tuer(u[2]);
  jeu::EtatSection e = b.s->etat(s);
  EXPECT_EQ(e.vivants, 2);
  EXPECT_EQ(e.total, 3);
  // The average covers survivors only: one at half strength and one at full give (0.5 + 1.0) / 2 =
  // 0.75. Counting the dead man would give 0.5.
  EXPECT_DOUBLE_EQ(e.pv, 0.75);
  EXPECT_FALSE(e.feu);
  u[1]->sous_feu_jusqu = b.p->temps() + 1.0;
  EXPECT_TRUE(b.s->etat(s).feu);
  u[1]->abandonnee = true;  // une unité abandonnée ne compte plus
  EXPECT_EQ(b.s->etat(s).vivants, 1);
  // The abandoned unit was the only one under fire, so the section's fire flag goes out with it
  // even though its deadline has not passed.
  EXPECT_FALSE(b.s->etat(s).feu);
  // Only the "contact" state is added to the label; "tenir" and "bond" stay hidden. An unknown
  // mission key is shown as it stands, and an empty mission leaves just the name.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cas = {
      {{"", ""}, "1re section"},
      {{"tenir", "tenir"}, "1re section · Tenir"},
      {{"replier", "bond"}, "1re section · Se replier"},
      {{"tenir", "contact"}, "1re section · Tenir · contact"},
      {{"inconnue", ""}, "1re section · inconnue"},
  };
  for (const auto& [me, attendu] : cas) {
    // The fields are written directly, without giving a mission, so only the wording of the label
    // is tested and no unit receives orders.
    s.mission = me.first;
    s.etat = me.second;
    EXPECT_EQ(b.s->etiquette(s), attendu);
  }
}

TEST(Sections, FanionSurLeModeleDuChef) {
  essai::ChampSections b;
  struct Cas {
    std::string type;
    float haut;  // haut du mât : h + 1
  };
  for (const Cas& c : std::vector<Cas>{{"fantassins", 8.0f}, {"bastion", 9.5f}}) {
    const std::vector<Unite*> u = b.rangee(c.type, 2, ICI + glm::vec2(c.type == "bastion" ? 60.0f : 0.0f, 0.0f));
    b.s->former(Unite::ARVEL, u);
    // The cast gives null both when no node has this name and when the node is not a mesh
    // instance, so the ASSERT below covers both.
    auto* f = dynamic_cast<moteur::InstanceMaillage*>(u[0]->presentation()->pivot->trouver("Fanion"));
    ASSERT_TRUE(f) << c.type;
    EXPECT_FALSE(f->projette_ombre);
    const auto* eclat = f->parametre_instance("eclat");
    ASSERT_TRUE(eclat);
    EXPECT_FLOAT_EQ(std::get<float>(*eclat), 0.25f);
    // Starting from opposite extremes lets the first vertex set both bounds. Heights are read from
    // the mesh itself, before any placement on the terrain.
    float haut = -1e9f, bas = 1e9f;
    for (const glm::vec3& p : f->maillage->positions) {
      haut = std::max(haut, p.y);
      bas = std::min(bas, p.y);
    }
    EXPECT_NEAR(haut, c.haut, 1e-4) << c.type;
    EXPECT_NEAR(bas, 1.0f, 1e-4) << c.type;  // le pied du mât
    EXPECT_TRUE(u[0]->a_etiquette("fanion"));
  }
}
