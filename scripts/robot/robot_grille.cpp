// Robot d'essai : la grille agrandie de la compagnie, sur l'écran de la base arrière seulement. Une
// section de trois et le génie à pied tiennent avec les véhicules de départ de chaque faction, les
// écarts de places entre factions restent, une vieille sauvegarde (infanterie parmi les légers) se
// range dans la catégorie de l'infanterie, et le panneau de la grille tient dans l'écran.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::formater;

// Places d'une catégorie pour une faction, d'après les tables seules.
int places_table(const std::string& faction, const std::string& cat) {
  const FicheCategorie* c = Campagne::categorie(cat);
  // A category unknown to the tables counts as zero places, and the faction bonus is then not read
  // at all.
  if (!c) return 0;
  const auto& bonus = Factions::d(faction).places;
  const auto it = bonus.find(cat);
  // The bonus may be negative, so the sum is floored at zero: a base of 2 with a bonus of -3 gives
  // 0, not -1. A faction without an entry keeps the base number.
  return std::max(0, c->places + (it == bonus.end() ? 0 : it->second));
}

std::string liste_ids(const std::vector<int>& v) {
  std::vector<std::string> t;
  for (int id : v) t.push_back(std::to_string(id));
  return "[" + joindre(t, ", ") + "]";
}

std::string texte_rect(const moteur::Rect2D& r) {
  return formater("[P: (%.1f, %.1f), S: (%.1f, %.1f)]", r.position.x, r.position.y, r.taille.x, r.taille.y);
}

// `dedans` tient dans `dehors` agrandi d'un pixel de chaque côté.
bool tient(const moteur::Rect2D& dedans, const moteur::Rect2D& dehors) {
  // The margin applies to all four edges: a left edge at -0.8 still fits a screen starting at 0,
  // while -1.5 does not.
  return dedans.position.x >= dehors.position.x - 1.0f && dedans.position.y >= dehors.position.y - 1.0f &&
         dedans.fin().x <= dehors.fin().x + 1.0f && dedans.fin().y <= dehors.fin().y + 1.0f;
}

// Le texte d'un bouton sur une seule ligne.
std::string une_ligne(std::string t) {
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}

}  // namespace

// Parts 1, 3, 4 and 5 work on the same campaign object and must run in this order: the Arvel
// screen check continues from the base reloaded by the old-save check. Part 2 reads only the
// tables and does not depend on that state.
moteur::Tache<> RobotEssai::_grille_essai() {
  _annoncer(CONTROLES.at("_grille_essai"));
  // Without a campaign, only the first check is noted, as failed, and the others are skipped.
  if (!C) {
    _note("Grille agrandie : une section de 3 + le génie à pied tiennent avec les véhicules de départ, dans les 4 "
          "factions",
          false, "(pas de base arrière)");
    co_return;
  }
  Campagne& c = *C;
  std::vector<std::string> cats;
  for (const FicheCategorie& k : Campagne::CATEGORIES) cats.push_back(k.id);

  // 1. Une section et le génie à pied avec les véhicules de départ, faction par faction.
  bool toutes = true;
  std::vector<std::string> details;
  for (const std::string& f : ORDRE_ESSAI_FACTIONS) {
    c.nouvelle_base(f);
    // Taken before any infantry is added, so that the later test can tell whether one of these ids
    // was pushed out of the grid.
    std::vector<int> vehicules;
    for (int id : c.ids_grille())
      if (const FicheUnite* u = c.unite(id)) {
        const auto v = Campagne::VEHICULES.find(u->type);
        // A type absent from the vehicle table is kept too; only an entry whose category is
        // infantry is left out.
        if (v == Campagne::VEHICULES.end() || v->second.categorie != "infanterie") vehicules.push_back(id);
      }
    const std::string ligne = INFANTERIE_LIGNE.at(f);
    int n = 0;
    // Slots with an id of zero or less are empty and are not looked up.
    for (int id : c.grille["infanterie"])
      if (const FicheUnite* u = id > 0 ? c.unite(id) : nullptr; u && u->type == ligne) ++n;
    bool places = true;
    // Tops up to three sections, counting those already in the grid: with one present, two are
    // created; with three or more, none.
    for (; n < 3; ++n) {
      const int id = c._nouvelle_unite(ligne).id;
      // The call stands to the left of the && so that placing is still attempted after an earlier
      // failure.
      places = c.placer(id) && places;
    }
    const int genie = c._nouvelle_unite(GENIE_PIED.at(f)).id;
    places = c.placer(genie) && places;
    bool gardes = true;
    for (int id : vehicules) gardes = gardes && c.dans_grille(id);
    // Stays true for the other factions, since only Arvel is held to exactly two of this type
    // among its light slots.
    bool deux_furets = true;
    if (f == "arvel") {
      int furets = 0;
      for (int id : c.grille["legeres"])
        if (const FicheUnite* u = id > 0 ? c.unite(id) : nullptr; u && u->type == "furet") ++furets;
      deux_furets = furets == 2;
    }
    const bool ok = places && gardes && deux_furets;
    toutes = toutes && ok;
    std::vector<std::string> pm;
    for (const std::string& k : cats) pm.push_back(std::to_string(c.places_max(k)));
    // Pushed for each faction, even after a failure, so the note shows the place counts of all of
    // them.
    details.push_back(formater("%s %s (places %s, %d dans la grille, véhicules gardés %s)", Factions::court(f),
                               ok ? "OK" : "NON", joindre(pm, "/"), static_cast<int>(c.ids_grille().size()), gardes));
  }
  _note("Grille agrandie : une section de 3 + le génie à pied tiennent avec les véhicules de départ, dans les 4 "
        "factions",
        toutes, "(" + joindre(details, " ; ") + ")");

  // 2. Les écarts entre factions, d'après les tables.
  {
    auto pl = [](const std::string& f, const std::string& k) { return places_table(f, k); };
    // The comparisons are strict: a tie between two factions fails the check.
    const bool ecarts = pl("zarakh", "legeres") > pl("arvel", "legeres") &&
                        pl("zarakh", "infanterie") > pl("arvel", "infanterie") &&
                        pl("shenlan", "lourdes") > pl("arvel", "lourdes") && pl("zarakh", "aeriens") == 0 &&
                        pl("zarakh", "lourdes") < pl("arvel", "lourdes");
    _note("Grille agrandie : écarts entre factions gardés (Zarakh plus de légers et d'infanterie, pas d'aériens ; "
          "Shenlan plus de lourds)",
          ecarts,
          formater("(légères Z %d / A %d ; infanterie Z %d / A %d ; lourdes Z %d / A %d / S %d)", pl("zarakh", "legeres"),
                   pl("arvel", "legeres"), pl("zarakh", "infanterie"), pl("arvel", "infanterie"),
                   pl("zarakh", "lourdes"), pl("arvel", "lourdes"), pl("shenlan", "lourdes")));
  }

  // 3. Une vieille sauvegarde : l'infanterie rangée parmi les légers.
  {
    c.nouvelle_base("arvel");
    // Both sections are created but not placed, so they enter the grid only through the edited
    // save below.
    const int f1 = c._nouvelle_unite("fusiliers").id;
    const int f2 = c._nouvelle_unite("fusiliers").id;
    std::vector<int> furets;
    for (int id : c.grille["legeres"])
      if (id > 0) furets.push_back(id);
    // The file must be written before it is edited: the changed grid refers to the two new units
    // by the ids they have just received.
    c.sauvegarder();
    bool relue = false, convertie = false;
    std::vector<int> legeres, infanterie;
    moteur::Json s = moteur::json_lire(moteur::Fichiers::lire(c.chemin_fichier()).value_or(""));
    // A file of another shape, or no light unit to keep, leaves the reload flag false and the
    // check fails. The last condition also protects the call to front().
    if (s.is_object() && s.contains("grille") && s["grille"].is_object() && !furets.empty()) {
      // Rebuilds the old layout: one light unit and two infantry sections share the light
      // category, and the infantry key is removed from the grid and, if present, from the losses.
      s["grille"]["legeres"] = moteur::Json::array({furets.front(), f1, f2});
      s["grille"].erase("infanterie");
      if (s.contains("perdus") && s["perdus"].is_object()) s["perdus"].erase("infanterie");
      // Loading is attempted only if the write succeeded, so the flag means that both steps
      // worked.
      if (moteur::Fichiers::ecrire(c.chemin_fichier(), moteur::json_compact_trie(s))) relue = c.charger();
    }
    if (relue) {
      legeres = c.grille["legeres"];
      // Looked up with find because the [] operator would create a missing category and hide a
      // failed conversion.
      const auto it = c.grille.find("infanterie");
      if (it != c.grille.end()) infanterie = it->second;
      auto a = [](const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
      // The size counts slots, empty ones included: four are expected although only two sections
      // were moved.
      convertie = it != c.grille.end() && c.perdus.count("infanterie") && a(infanterie, f1) && a(infanterie, f2) &&
                  infanterie.size() == 4 && a(legeres, furets.front()) && !a(legeres, f1);
    }
    _note("Grille agrandie : une vieille sauvegarde (infanterie dans les « légères ») se charge, l'infanterie passe "
          "dans sa catégorie",
          relue && convertie, formater("(relue %s ; légères %s ; infanterie %s)", relue, liste_ids(legeres), liste_ids(infanterie)));
  }

  // 4 et 5. Le panneau de la grille à l'écran, pour Arvel puis pour Zarakh.
  moteur::Rect2D ecran, panneau;
  auto lire = [&](int& n, std::vector<std::string>* textes) {
    // Reset first, so a missing screen or infantry row gives 0 and fails the expected count. A
    // rectangle whose control is missing keeps its previous value.
    n = 0;
    BaseArriere* B = ecran_base();
    if (!B) return;
    if (const moteur::Controle* r = B->racine_hud().get()) ecran = {{0.0f, 0.0f}, r->taille()};
    if (const moteur::Controle* p = B->panneau_grille().get()) panneau = {p->position(), p->taille()};
    const auto it = B->grille_boutons().find("infanterie");
    if (it == B->grille_boutons().end()) return;
    for (const auto& b : it->second)
      if (const moteur::Bouton* x = b.get()) {
        ++n;
        // Le texte d'un emplacement est dans son étiquette « Texte » (sur plusieurs lignes).
        const auto* l = x->trouver_type<moteur::Etiquette>("Texte");
        if (textes) textes->push_back(une_ligne(l ? l->texte() : x->texte()));
      }
  };
  int n_arvel = 0, n_zarakh = 0;
  std::vector<std::string> textes;
  bool ecran_arvel = false, ecran_zarakh = false;
  {
    // After a successful reload, two sections are already in the grid; this one makes three, and
    // the engineers from the reserve are for the fourth place.
    const int f3 = c._nouvelle_unite("fusiliers").id;
    c.placer(f3);
    for (FicheUnite* u : c.reserve("sapeurs")) c.placer(u->id);
    c.sauvegarder();
    if (BaseArriere* B = ecran_base()) B->ouvrir_grille();
    // The pause comes after opening and before reading, to give the panel time to be laid out.
    co_await _reel(0.8);
    lire(n_arvel, &textes);
    co_await capture("grille_agrandie_arvel");
    int sections = 0;
    // Each text adds 1 at most, however often the word occurs in it.
    for (const std::string& t : textes) sections += t.find("section") != std::string::npos;
    ecran_arvel = n_arvel == 4 && tient(panneau, ecran) && sections == 3;
    if (BaseArriere* B = ecran_base()) B->fermer_grille();
  }
  {
    // Kept because the next reading overwrites the shared rectangle; it is put back before the fit
    // test, so both panels are measured against the screen read for Arvel.
    const moteur::Rect2D ecran_arvel_r = ecran;
    c.nouvelle_base("zarakh");
    c.placer(c._nouvelle_unite("pionniers").id);
    for (int k = 0; k < 2; ++k) c.placer(c._nouvelle_unite("combattants").id);
    if (BaseArriere* B = ecran_base()) B->ouvrir_grille();
    co_await _reel(0.8);
    lire(n_zarakh, nullptr);
    co_await capture("grille_agrandie_zarakh");
    ecran = ecran_arvel_r;
    ecran_zarakh = n_zarakh == 6 && tient(panneau, ecran);
    if (BaseArriere* B = ecran_base()) B->fermer_grille();
  }
  // The panel rectangle reported here is the last one read, during the Zarakh part.
  _note("Grille agrandie : ligne « Infanterie et génie à pied » à l'écran, la grille tient dans l'écran (Arvel 4 "
        "places, Zarakh 6)",
        ecran_arvel && ecran_zarakh,
        formater("(Arvel : %d places, %s ; Zarakh : %d places ; panneau %s dans %s)", n_arvel, joindre(textes, " | "),
                 n_zarakh, texte_rect(panneau), texte_rect(ecran)));

  // 6. Une base neuve de la faction par défaut.
  c.nouvelle_base();
  // Saving replaces the edited file on disk, so the test grid does not remain there.
  c.sauvegarder();
}

}  // namespace jeu
