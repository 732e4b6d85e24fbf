/*
 * Encodes images to PNG in memory and decodes PNG files to RGBA through libpng. Writing checks the
 * image, lets libpng append its output to a string, then hands the finished string to the atomic
 * writer, so a failed encoding never touches the destination. Reading checks the signature, reads
 * the header with its conversions, sizes the image from it and then fills the rows. libpng errors
 * come back as false from small helpers, which leaves cleanup to the two public functions.
 */
#include "moteur/donnees/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"

namespace moteur {

namespace {
// Le fichier se compose en mémoire puis s'écrit d'un coup, atomiquement.
void ajouter(png_structp png, png_bytep donnees, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(donnees), n);
}
// Bytes go straight into the string, so there is nothing to flush. Passing null instead would make
// libpng use its default flush, which treats the io pointer as a FILE*.
void vider(png_structp) {}

// Les appels à libpng qui peuvent revenir par longjmp sont seuls dans ces cadres : aucun objet à
// détruire n'y vit et rien n'y change après setjmp (une valeur changée serait perdue au saut).
bool ecrire_flux(png_structp png, png_infop info, const Image& image, std::string* contenu, png_bytep* lignes,
                 int compression) {
  // A jump target is valid only while the function that called setjmp is still running, so each
  // helper arms its own before its libpng calls.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, contenu, ajouter, vider);
  png_set_compression_level(png, compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.largeur()), static_cast<png_uint_32>(image.hauteur()), 8,
               image.canaux() == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, lignes);
  png_write_end(png, nullptr);
  return true;
}

// L'en-tête, avec la conversion de tout en RGBA 8 bits.
bool lire_entete(png_structp png, png_infop info, std::FILE* f) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  // lire_png has already consumed the eight signature bytes; without this call libpng would look
  // for them at the current position and fail.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Recomputes the info after the conversions, so that png_get_rowbytes gives the RGBA row size
  // and not that of the stored format.
  png_read_update_info(png, info);
  return true;
}

bool lire_lignes(png_structp png, png_bytep* lignes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, lignes);
  return true;
}
}  // namespace

bool ecrire_png(const Image& image, const std::string& chemin, int compression) {
  const int c = image.canaux();
  // A 10 by 5 image with 4 channels needs at least 200 bytes; with fewer, libpng would read past
  // the buffer through the row pointers.
  if (image.largeur() <= 0 || image.hauteur() <= 0 || (c != 1 && c != 4) ||
      image.pixels().size() < static_cast<std::size_t>(image.largeur()) * image.hauteur() * c) {
    avertir("capture PNG impossible : image vide ou mal formée (" + chemin + ")");
    return false;
  }
  std::string contenu;
  std::vector<png_bytep> lignes(static_cast<std::size_t>(image.hauteur()));
  for (int y = 0; y < image.hauteur(); ++y) lignes[y] = const_cast<png_bytep>(image.pixel(0, y));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && ecrire_flux(png, info, image, &contenu, lignes.data(), compression);
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) {
    avertir("capture PNG impossible : écriture de " + chemin + " interrompue");
    return false;
  }
  if (!Fichiers::ecrire_atomique(chemin, contenu)) {
    avertir("capture PNG impossible : " + chemin + " ne peut pas être écrit");
    return false;
  }
  return true;
}

ImagePartagee lire_png(const std::string& chemin) {
  std::FILE* f = std::fopen(chemin.c_str(), "rb");
  if (!f) return nullptr;
  png_byte signature[8];
  if (std::fread(signature, 1, 8, f) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(f);
    return nullptr;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ImagePartagee resultat;
  if (png && info && lire_entete(png, info, f)) {
    const int l = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    if (l > 0 && h > 0 && png_get_rowbytes(png, info) == static_cast<std::size_t>(l) * 4) {
      // The image and the row table live here, outside the setjmp frame, so a jump inside
      // lire_lignes skips no destructor.
      auto img = std::make_shared<Image>(l, h, 4);
      std::vector<png_bytep> lignes(static_cast<std::size_t>(h));
      for (int y = 0; y < h; ++y) lignes[y] = img->pixel(0, y);
      if (lire_lignes(png, lignes.data())) {
        img->modifiee();
        resultat = img;
      }
    }
  }
  if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return resultat;
}

}  // namespace moteur
