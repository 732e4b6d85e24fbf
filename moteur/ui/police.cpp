/*
 * Loads font files with FreeType, shapes UTF-8 text with HarfBuzz and packs rendered glyphs into
 * texture pages. faconner() assigns each character to a face, groups neighbours into runs, shapes
 * each run and lays them end to end; glyphe_atlas() renders a glyph the first time it is asked
 * for. All faces of a font share one current pixel size, so measuring, shaping and rendering call
 * regler_taille() first. The const methods still write to this state and to the width and glyph
 * caches.
 */
#include "moteur/ui/police.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"

namespace moteur {

namespace {

constexpr int COTE_PAGE = 1024;
// Police de secours de la plateforme (paquet Debian fonts-dejavu-core).
constexpr const char* CHEMIN_SECOURS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char32_t ESPACE_FINE = 0x202F;

FT_Library bibliotheque() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) avertir("FreeType ne démarre pas");
    return l;
  }();
  return lib;
}

}  // namespace

// i must be below s.size(). Example: E2 80 AF starts with v = 2, which becomes 0x80, then 0x202F,
// and i moves by 3.
char32_t lire_utf8(std::string_view s, std::size_t& i) {
  const auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = o(i);
  int n = 0;
  char32_t v = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1;
    v = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    v = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    v = c & 0x07;
  } else {
    // A stray byte is skipped alone, so i still advances and a decoding loop ends.
    ++i;
    return 0xFFFD;
  }
  if (i + n >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= n; ++k) {
    if ((o(i + k) & 0xC0) != 0x80) {
      // Stops on the offending byte without consuming it: E2 41 42 gives U+FFFD, then A, then B.
      i += k;
      return 0xFFFD;
    }
    v = (v << 6) | (o(i + k) & 0x3F);
  }
  i += n + 1;
  return v;
}

struct Police::Face {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  ~Face() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
};

// Defined here because destroying the list of faces needs the complete Face type.
Police::~Police() = default;

std::string Police::resoudre(const std::string& chemin) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (chemin.empty()) return {};
  const fs::path p(chemin);
  if (p.is_absolute()) return fs::is_regular_file(p, ec) ? chemin : std::string();
  // Relatif : dans le dossier « polices » des données du programme (ou depuis ce dossier même).
  for (const std::string& c : {Fichiers::chemin_programme("polices/" + chemin), Fichiers::chemin_programme(chemin)})
    if (fs::is_regular_file(c, ec)) return c;
  return {};
}

std::shared_ptr<Police> Police::charger(const std::string& chemin) {
  const std::string complet = resoudre(chemin);
  if (complet.empty() || !bibliotheque()) return nullptr;
  std::shared_ptr<Police> p(new Police());
  p->_chemin = chemin;
  auto ouvrir = [&](const std::string& fichier) {
    FT_Face f = nullptr;
    if (FT_New_Face(bibliotheque(), fichier.c_str(), 0, &f) != 0) return false;
    if (!FT_IS_SCALABLE(f)) {
      FT_Done_Face(f);
      return false;
    }
    auto face = std::make_unique<Face>();
    face->ft = f;
    // HarfBuzz takes its scale from the face's size at creation, so one is set first.
    // _taille_courante stays at -1, so the first requested size is still applied.
    FT_Set_Pixel_Sizes(f, 0, 16);
    face->hb = hb_ft_font_create_referenced(f);
    hb_ft_font_set_load_flags(face->hb, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    p->_faces.push_back(std::move(face));
    return true;
  };
  if (!ouvrir(complet)) return nullptr;
  // Complément (sous-ensemble « latin-ext » qui n'a pu être fusionné dans le fichier principal).
  std::filesystem::path ext(complet);
  // Texte.ttf leads to Texte-LatinExt.ttf. The result of opening it is ignored because it is
  // optional; the main file stays face 0, which the vertical metrics read.
  ext.replace_filename(ext.stem().string() + "-LatinExt" + ext.extension().string());
  std::error_code ec;
  if (std::filesystem::is_regular_file(ext, ec)) ouvrir(ext.string());
  return p;
}

std::shared_ptr<Police> Police::secours_plateforme() {
  static std::shared_ptr<Police> s = [] {
    auto p = charger(CHEMIN_SECOURS);
    if (!p) avertir(std::string("police de secours absente : ") + CHEMIN_SECOURS);
    return p;
  }();
  return s;
}

void Police::ajouter_secours(std::shared_ptr<Police> p) {
  // Null, this font itself and duplicates are refused. Cached widths are dropped because a
  // character that was missing may now come from p.
  if (p && p.get() != this && std::find(_secours.begin(), _secours.end(), p) == _secours.end()) {
    _secours.push_back(std::move(p));
    _largeurs.clear();
  }
}

void Police::regler_taille(int taille) const {
  if (taille == _taille_courante) return;
  _taille_courante = taille;
  for (auto& f : _faces) {
    FT_Set_Pixel_Sizes(f->ft, 0, static_cast<FT_UInt>(std::max(1, taille)));
    hb_ft_font_changed(f->hb);
  }
}

// Files are tried in loading order; glyph index 0 means that the face lacks the character.
int Police::face_pour(char32_t c) const {
  for (std::size_t i = 0; i < _faces.size(); ++i)
    if (FT_Get_Char_Index(_faces[i]->ft, c) != 0) return static_cast<int>(i);
  return -1;
}

bool Police::a_caractere(char32_t c) const { return face_pour(c) >= 0; }

std::vector<GlypheMis> Police::faconner_face(std::string_view texte, std::size_t debut, std::size_t fin, int face,
                                             int taille) const {
  regler_taille(taille);
  hb_buffer_t* b = hb_buffer_create();
  // The whole text is passed with the run's bounds, so HarfBuzz sees the neighbouring characters
  // and clusters remain byte offsets in the full text.
  hb_buffer_add_utf8(b, texte.data(), static_cast<int>(texte.size()), static_cast<unsigned>(debut),
                     static_cast<int>(fin - debut));
  hb_buffer_guess_segment_properties(b);
  hb_shape(_faces[face]->hb, b, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
  std::vector<GlypheMis> r;
  r.reserve(n);
  float x = 0.0f;
  for (unsigned i = 0; i < n; ++i) {
    GlypheMis g;
    g.police = this;
    g.face = face;
    g.glyphe = info[i].codepoint;
    g.groupe = info[i].cluster;
    // Values are in 64ths of a pixel: 96 becomes 1.5. y is negated because HarfBuzz counts upwards
    // and the screen downwards.
    g.position = {x + pos[i].x_offset / 64.0f, -pos[i].y_offset / 64.0f};
    g.avance = pos[i].x_advance / 64.0f;
    x += g.avance;
    r.push_back(g);
  }
  hb_buffer_destroy(b);
  return r;
}

std::vector<GlypheMis> Police::faconner(std::string_view texte, int taille, const Police* secours_theme) const {
  std::vector<GlypheMis> r;
  if (texte.empty() || _faces.empty()) return r;
  // Chaque caractère va à la première police qui l'a : cette police, sa liste, celle du thème.
  struct Morceau {
    const Police* police;
    int face;
    std::size_t debut, fin;
    bool vide;
  };
  std::vector<Morceau> morceaux;
  for (std::size_t i = 0; i < texte.size();) {
    const std::size_t debut = i;
    const char32_t c = lire_utf8(texte, i);
    const Police* pol = this;
    int face = face_pour(c);
    bool vide = false;
    // Tested before the fallbacks, so a missing narrow space becomes a gap instead of a glyph
    // borrowed from another font.
    if (face < 0 && c == ESPACE_FINE) {
      vide = true;
      face = 0;
    }
    if (face < 0) {
      for (const auto& s : _secours) {
        if (s && (face = s->face_pour(c)) >= 0) {
          pol = s.get();
          break;
        }
      }
    }
    if (face < 0 && secours_theme && secours_theme != this && (face = secours_theme->face_pour(c)) >= 0)
      pol = secours_theme;
    if (face < 0) {
      pol = this;
      face = 0;
    }
    // If only a fallback has the arrow, "ab→c" gives three runs, with no kerning across their
    // borders. Gaps do not merge, so each narrow space keeps its own width.
    if (!morceaux.empty() && !vide && !morceaux.back().vide && morceaux.back().police == pol &&
        morceaux.back().face == face)
      morceaux.back().fin = i;
    else
      morceaux.push_back({pol, face, debut, i, vide});
  }
  // Façonnage de chaque morceau, mis bout à bout.
  float x = 0.0f;
  for (const Morceau& m : morceaux) {
    if (m.vide) {
      // Espace fine insécable : un blanc de la moitié d'une espace ordinaire.
      GlypheMis g;
      g.police = this;
      g.vide = true;
      g.groupe = static_cast<std::uint32_t>(m.debut);
      g.position = {x, 0.0f};
      // largeur() calls faconner() again, but a plain space cannot reach this branch, so the
      // recursion stops there.
      g.avance = largeur(" ", taille) * 0.5f;
      x += g.avance;
      r.push_back(g);
      continue;
    }
    auto gs = m.police->faconner_face(texte, m.debut, m.fin, m.face, taille);
    for (auto& g : gs) {
      g.position.x += x;
      r.push_back(g);
    }
    float total = 0.0f;
    for (auto& g : gs) total += g.avance;
    x += total;
  }
  return r;
}

float Police::largeur(std::string_view texte, int taille, const Police* secours_theme) const {
  // The key is the raw bytes of the size and the pointer, then the text; the fixed-length prefix
  // keeps different combinations apart.
  std::string cle(sizeof(int) + sizeof(const Police*), '\0');
  std::memcpy(cle.data(), &taille, sizeof(int));
  std::memcpy(cle.data() + sizeof(int), &secours_theme, sizeof(const Police*));
  cle.append(texte);
  if (const auto it = _largeurs.find(cle); it != _largeurs.end()) return it->second;
  float w = 0.0f;
  for (const auto& g : faconner(texte, taille, secours_theme)) w += g.avance;
  // Une mémoire bornée : des textes qui changent sans cesse (compteurs) ne la font pas grossir.
  if (_largeurs.size() >= 4096) _largeurs.clear();
  _largeurs.emplace(std::move(cle), w);
  return w;
}

float Police::ascendante(int taille) const {
  if (_faces.empty()) return 0.0f;
  regler_taille(taille);
  return _faces[0]->ft->size->metrics.ascender / 64.0f;
}

float Police::descendante(int taille) const {
  if (_faces.empty()) return 0.0f;
  regler_taille(taille);
  return -_faces[0]->ft->size->metrics.descender / 64.0f;
}

// Creates an empty atlas on first use; map nodes do not move, so references stay valid when other
// sizes are added.
Police::Atlas& Police::atlas(int taille) const { return _atlas[taille]; }

// Throws for page -1, so callers must first leave out glyphs without pixels.
const std::shared_ptr<Image>& Police::page_atlas(int taille, int page) const { return atlas(taille).pages.at(page); }

const GlypheAtlas& Police::glyphe_atlas(int face, std::uint32_t glyphe, int taille, int contour) const {
  Atlas& a = atlas(taille);
  // Face from bit 56, outline from bit 40, glyph index below: face 1, outline 2, glyph 5 gives
  // 0x0100020000000005.
  const std::uint64_t cle = (static_cast<std::uint64_t>(face) << 56) | (static_cast<std::uint64_t>(contour) << 40) |
                            glyphe;
  auto it = a.glyphes.find(cle);
  if (it != a.glyphes.end()) return it->second;
  // A glyph that fails to load, has no pixels or exceeds a page keeps page -1 and is cached too,
  // so it is not tried again.
  GlypheAtlas g;
  regler_taille(taille);
  FT_Face f = _faces.at(face)->ft;
  if (FT_Load_Glyph(f, glyphe, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_Glyph image = nullptr;
    if (FT_Get_Glyph(f->glyph, &image) == 0) {
      if (contour > 0) {
        FT_Stroker st = nullptr;
        FT_Stroker_New(bibliotheque(), &st);
        FT_Stroker_Set(st, contour * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph_StrokeBorder(&image, st, 0, 1);
        FT_Stroker_Done(st);
      }
      // On success this frees the outline and puts the bitmap in image, so the single
      // FT_Done_Glyph below fits both outcomes.
      if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(image);
        const FT_Bitmap& bm = bg->bitmap;
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        if (w > 0 && h > 0 && w + 2 <= COTE_PAGE && h + 2 <= COTE_PAGE) {
          // Rangement en étagères, 1 pixel de marge autour de chaque glyphe.
          if (a.pages.empty() || a.x + w + 2 > COTE_PAGE) {
            // Shelf full: with x at 1000, a glyph 30 wide would need 1032, so a new shelf starts
            // below the tallest glyph of this one.
            a.x = 0;
            a.y += a.rang;
            a.rang = 0;
          }
          if (a.pages.empty() || a.y + h + 2 > COTE_PAGE) {
            auto img = std::make_shared<Image>(COTE_PAGE, COTE_PAGE, 1);
            a.pages.push_back(img);
            a.x = a.y = a.rang = 0;
          }
          // Rows are copied one by one because the bitmap's pitch can differ from its width. A 10
          // by 12 glyph on an empty page lands at (1, 1), moves x to 12 and sets the shelf height
          // to 14.
          Image& page = *a.pages.back();
          for (int y = 0; y < h; ++y)
            std::memcpy(page.pixel(a.x + 1, a.y + 1 + y), bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, w);
          page.modifiee();
          g.page = static_cast<int>(a.pages.size()) - 1;
          g.coin = {a.x + 1, a.y + 1};
          g.taille = {w, h};
          // FreeType counts top upwards from the baseline; it is negated for a y axis that points
          // down.
          g.decalage = {static_cast<float>(bg->left), static_cast<float>(-bg->top)};
          a.x += w + 2;
          a.rang = std::max(a.rang, h + 2);
        }
      }
      FT_Done_Glyph(image);
    }
  }
  return a.glyphes.emplace(cle, g).first->second;
}

}  // namespace moteur
