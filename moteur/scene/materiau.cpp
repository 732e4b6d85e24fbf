/*
 * Loads surface programs and expands their #inclure lines into a single GLSL text, looks up
 * material parameters, and draws radial gradients into images. lire_programme reads the main file
 * and passes it to resoudre, which calls itself for each inserted file while sharing one
 * Resolution. A refused or missing inclusion only produces a warning; a main file that cannot be
 * read makes the result empty. The program folder is global state consulted at each lookup, so it
 * must be set before programs are read.
 */
#include "moteur/scene/materiau.h"

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace moteur {

namespace {
std::string dossier_programmes_regle;

std::string_view sans_blancs(std::string_view t) {
  // Counting '\r' as blank makes files with Windows line endings parse like the others.
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!t.empty() && blanc(t.front())) t.remove_prefix(1);
  while (!t.empty() && blanc(t.back())) t.remove_suffix(1);
  return t;
}

// Ligne « #inclure "nom" » : le nom entre guillemets ; mal formée, tout ce qui suit le mot.
struct Inclusion {
  // A view into the line being parsed, valid only while that text lives; resoudre copies it into a
  // string.
  std::string_view nom;
  bool bien_formee;
};
// No value means an ordinary line. #inclure "a.glsl" // note gives a.glsl, well formed; #inclure
// a.glsl, without quotes, is still returned but marked malformed, so the caller can warn and drop
// it.
std::optional<Inclusion> inclusion(std::string_view ligne) {
  constexpr std::string_view MOT = "#inclure";
  ligne = sans_blancs(ligne);
  if (!ligne.starts_with(MOT)) return std::nullopt;
  const std::string_view reste = sans_blancs(ligne.substr(MOT.size()));
  if (reste.starts_with('"')) {
    const auto fin = reste.find('"', 1);
    if (fin != std::string_view::npos) {
      const std::string_view apres = sans_blancs(reste.substr(fin + 1));
      if (apres.empty() || apres.starts_with("//")) return Inclusion{reste.substr(1, fin - 1), true};
    }
  }
  return Inclusion{reste, false};
}

// Un fichier .glsl du dossier des programmes lui-même : ni sous-dossier ni remontée.
bool nom_inclus_valide(std::string_view nom) {
  // ".glsl" is five characters long, so the size test requires at least one character before it.
  return nom.size() > 5 && nom.ends_with(".glsl") && nom.find('/') == std::string_view::npos &&
         nom.find("..") == std::string_view::npos;
}

struct Resolution {
  std::string programme;                   // pour les avertissements
  std::set<std::string, std::less<>> vus;  // fichiers déjà insérés (le programme compris)
  int sources = 1;                         // dernier numéro de source donné
};

// Ajoute « texte » (numéro de source « source ») à « sortie », inclusions remplacées. Chaque ligne de
// directive devient une ligne vide ; après un fichier inséré, « #line » reprend la numérotation.
void resoudre(std::string_view texte, int source, Resolution& r, std::string& sortie) {
  int numero = 0;
  for (std::size_t debut = 0; debut < texte.size();) {
    // Without a final newline, find returns npos and min brings it back to the text size; debut
    // then passes the end and the loop stops.
    const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
    const std::string_view ligne = texte.substr(debut, fin - debut);
    debut = fin + 1;
    ++numero;
    const auto inc = inclusion(ligne);
    if (!inc) {
      sortie.append(ligne);
      sortie += '\n';
      continue;
    }
    // The empty line takes the directive's place, so a refused or repeated inclusion leaves the
    // numbering right without any #line.
    sortie += '\n';
    const std::string nom(inc->nom);
    if (!inc->bien_formee || !nom_inclus_valide(nom)) {
      avertir("programme de surface « " + r.programme + " » : inclusion refusée de « " + nom +
              " » (attendu : #inclure \"nom.glsl\", un fichier du même dossier)");
      continue;
    }
    // The name is recorded before the file is read, so each file is inserted at most once and two
    // files that include each other cannot recurse forever.
    if (!r.vus.insert(nom).second) continue;
    const std::string chemin = dossier_programmes() + "/" + nom;
    const auto contenu = Fichiers::lire(chemin);
    if (!contenu) {
      avertir("programme de surface « " + r.programme + " » : fichier inclus introuvable : " + chemin);
      continue;
    }
    // The counter is shared by the whole recursion, so no two inserted files have the same number
    // and compiler messages can be traced to their file.
    const int sa_source = ++r.sources;
    sortie += "#line 1 " + std::to_string(sa_source) + "\n";
    resoudre(*contenu, sa_source, r, sortie);
    sortie += "#line " + std::to_string(numero + 1) + " " + std::to_string(source) + "\n";
  }
}
}  // namespace

std::string dossier_programmes() {
  return dossier_programmes_regle.empty() ? Fichiers::chemin_programme("shaders") : dossier_programmes_regle;
}
void regler_dossier_programmes(std::string dossier) { dossier_programmes_regle = std::move(dossier); }
std::string chemin_programme(std::string_view nom) { return dossier_programmes() + "/" + std::string(nom) + ".glsl"; }

std::optional<std::string> lire_programme(std::string_view nom) {
  const auto texte = Fichiers::lire(chemin_programme(nom));
  if (!texte) return std::nullopt;
  Resolution r;
  r.programme = nom;
  // With the main file already recorded, an inclusion that leads back to it is ignored.
  r.vus.insert(std::string(nom) + ".glsl");
  std::string sortie;
  resoudre(*texte, 1, r, sortie);
  return sortie;
}

// Null means the parameter is not set. The pointer refers to the stored value, so it must not be
// kept once that parameter is erased.
const ValeurParametre* MateriauProgramme::parametre(std::string_view nom) const {
  auto it = _parametres.find(nom);
  return it == _parametres.end() ? nullptr : &it->second;
}

void MateriauProgramme::effacer(std::string_view nom) {
  auto it = _parametres.find(nom);
  if (it != _parametres.end()) _parametres.erase(it);
}

ImagePartagee texture_degrade_radial(int taille, const std::vector<ArretDegrade>& arrets) {
  taille = std::max(taille, 1);
  auto img = std::make_shared<Image>(taille, taille, 4);
  std::vector<ArretDegrade> a = arrets;
  // The stops may come in any order; the lookup below needs them ascending, hence the sorted copy.
  std::sort(a.begin(), a.end(), [](const ArretDegrade& x, const ArretDegrade& y) { return x.position < y.position; });
  // An empty list becomes a single white stop, so front() and back() exist and the image is plain
  // white.
  if (a.empty()) a.push_back({0.0f, glm::vec4(1.0f)});
  // Colours are constant before the first stop and after the last, and linear between. With stops
  // at 0 and 0.5, t = 0.25 gives f = 0.5, an even mix.
  auto couleur = [&](float t) {
    if (t <= a.front().position) return a.front().couleur;
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (t <= a[i].position) {
        const float l = a[i].position - a[i - 1].position;
        const float f = l > 0 ? (t - a[i - 1].position) / l : 1.0f;
        return glm::mix(a[i - 1].couleur, a[i].couleur, f);
      }
    }
    return a.back().couleur;
  };
  // Distance 1 is reached at the middle of each side, so corners can exceed it: with taille = 4,
  // the corner pixel centre is about 2.12 / 2 = 1.06 away.
  const float rayon = taille * 0.5f;
  for (int y = 0; y < taille; ++y)
    for (int x = 0; x < taille; ++x) {
      // Distance du centre du pixel au centre de l'image, en fraction du rayon.
      const float dx = (x + 0.5f) - rayon, dy = (y + 0.5f) - rayon;
      // Stops may hold values outside 0..1; clamping guarantees that the conversion below fits in
      // a byte.
      const glm::vec4 c = glm::clamp(couleur(std::sqrt(dx * dx + dy * dy) / rayon), 0.0f, 1.0f);
      std::uint8_t* p = img->pixel(x, y);
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
    }
  img->modifiee();
  return img;
}

}  // namespace moteur
