/*
 * Locates the user and program folders and does the file work under them, reporting failures
 * through return values. The two folder overrides are process-wide strings, where empty means the
 * default choice. Several operations also note a cause in a per-thread message, which
 * derniere_erreur returns. ecrire_atomique is the careful path: it resolves links, fills a
 * temporary file beside the target, then renames it into place, while ecrire truncates the file
 * directly.
 */
#include "moteur/donnees/fichiers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"

#ifndef KERVO_DONNEES
#define KERVO_DONNEES "."
#endif

namespace moteur {
namespace fs = std::filesystem;

namespace {

// A local static is built on first use, so it is ready even when called during the initialisation
// of another global.
std::string& dossier_utilisateur_regle() {
  static std::string d;
  return d;
}
std::string& dossier_programme_regle() {
  static std::string d;
  return d;
}

// Avoids a doubled slash: "a" and "a/" joined with "b" both give "a/b", and an empty folder gives
// "b".
std::string joindre(const std::string& dossier, const std::string& nom) {
  if (dossier.empty()) return nom;
  if (dossier.back() == '/') return dossier + nom;
  return dossier + "/" + nom;
}

// Écrit tout le tampon, en reprenant après une interruption ou une écriture partielle.
bool ecrire_tout(int fd, const std::string& contenu) {
  const char* p = contenu.data();
  std::size_t reste = contenu.size();
  while (reste > 0) {
    const ssize_t n = ::write(fd, p, reste);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    reste -= static_cast<std::size_t>(n);
  }
  return true;
}

// One message per thread, so a failure elsewhere can't overwrite it. Success doesn't clear it: it
// means something only just after a failed call.
thread_local std::string erreur_fil;
// Note la cause de l'échec (errno du moment) et rend faux, pour les retours d'erreur.
bool echec(int code) {
  erreur_fil = Fichiers::cause(code);
  return false;
}
bool echec_texte(const char* texte) {
  erreur_fil = texte;
  return false;
}

}  // namespace

std::string Fichiers::dossier_utilisateur() {
  std::string d = dossier_utilisateur_regle();
  if (d.empty()) {
    const std::string home = dossier_home();
    if (home.empty()) {
      static bool averti = false;
      if (!averti) avertir("HOME n'est pas défini : données de l'utilisateur dans le dossier courant");
      averti = true;
    }
    d = joindre(home.empty() ? std::string(".") : home, ".local/share/Kervo");
  }
  // The result is ignored: the path is returned even if the folder could not be created, and the
  // failure shows when a file is opened in it.
  creer_dossier(d);
  return d;
}

void Fichiers::regler_dossier_utilisateur(const std::string& dossier) { dossier_utilisateur_regle() = dossier; }

std::string Fichiers::chemin_utilisateur(const std::string& nom) { return joindre(dossier_utilisateur(), nom); }

std::string Fichiers::dossier_programme() {
  if (!dossier_programme_regle().empty()) return dossier_programme_regle();
  std::error_code ec;
  if (fs::is_directory(KERVO_DONNEES, ec)) return KERVO_DONNEES;
  // Jeu installé ailleurs que sa construction : les données sont à côté de l'exécutable.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path().string();
  return ".";
}

void Fichiers::regler_dossier_programme(const std::string& dossier) { dossier_programme_regle() = dossier; }

std::string Fichiers::chemin_programme(const std::string& relatif) { return joindre(dossier_programme(), relatif); }

std::optional<std::string> Fichiers::lire(const std::string& chemin, std::size_t taille_max) {
  // Sans O_NONBLOCK, un tube nommé à la place du fichier bloquerait l'ouverture jusqu'à un écrivain.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    echec(errno);
    return std::nullopt;
  }
  struct stat st {};
  // The check is made on the open descriptor, not the path, so the file examined is the one read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > taille_max) {
    if (!S_ISREG(st.st_mode)) echec_texte("pas un fichier ordinaire");
    else echec_texte("fichier trop gros");
    ::close(fd);
    return std::nullopt;
  }
  std::string contenu;
  // The size is only a hint for the allocation; the loop reads until read returns 0.
  contenu.reserve(static_cast<std::size_t>(st.st_size));
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      echec(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // Un fichier qui grossit pendant la lecture ne passe pas la borne non plus.
    if (static_cast<std::size_t>(n) > taille_max - contenu.size()) {
      echec_texte("fichier trop gros");
      ::close(fd);
      return std::nullopt;
    }
    // contenu never exceeds taille_max, so the subtraction above can't wrap. With a limit of
    // 100000 and 65536 bytes held, 34464 remain and a read of 34465 is refused.
    contenu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contenu;
}

bool Fichiers::ecrire(const std::string& chemin, const std::string& contenu) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ecrire_tout(fd, contenu);
  // close runs first so the descriptor is released even after a failed write, and an error it
  // reports counts as a failure.
  return (::close(fd) == 0) && ok;
}

std::string Fichiers::resoudre_liens(const std::string& chemin) {
  fs::path p(chemin);
  // Une boucle de liens s'arrête comme le système (40 sauts) : le dernier nom est rendu.
  for (int sauts = 0; sauts < 40; ++sauts) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    const fs::path vers = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target starts from the link's own folder: /a/b/l pointing to ../c becomes
    // /a/b/../c.
    p = vers.is_absolute() ? vers : p.parent_path() / vers;
  }
  return p.string();
}

bool Fichiers::ecrire_atomique(const std::string& chemin_donne, const std::string& contenu, bool prive, bool durable) {
  // À travers un lien symbolique : c'est sa cible qui est remplacée, le lien reste un lien.
  const std::string chemin = resoudre_liens(chemin_donne);
  const fs::path cible(chemin);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(cible, ec))) return echec(ELOOP);  // boucle de liens : rien n'est touché
  // A path ending in a slash has no file name to replace.
  if (cible.filename().empty()) return echec(EISDIR);
  const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");

  // Droits du fichier final : ceux de la cible remplacée, sinon 0644 ; 0600 pour un secret.
  mode_t droits = 0644;
  struct stat st {};
  // The mask drops the file type and keeps the permission bits: 0100640 gives 0640.
  if (::stat(chemin.c_str(), &st) == 0) droits = st.st_mode & 07777;
  if (prive) droits = 0600;

  // The temporary sits in the target's folder because rename can't cross file systems. mkostemp
  // writes the real name over the X's in modele, which rename and unlink then use.
  std::string modele = (dossier / ("." + cible.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(modele.data(), O_CLOEXEC);
  if (fd < 0) return echec(errno);

  // La première étape qui échoue donne la cause.
  int code = 0;
  // Keeps the first errno, which the later close or unlink could overwrite.
  auto etape = [&](bool reussie) {
    if (!reussie && code == 0) code = errno != 0 ? errno : EIO;
    return reussie;
  };
  errno = 0;
  // mkostemp creates the file as 0600, so a private file is never more open than that. Unlike the
  // mode given to open, fchmod is not reduced by the umask.
  bool ok = etape(::fchmod(fd, droits) == 0);
  ok = ok && etape(ecrire_tout(fd, contenu));
  // The content must reach the disk before the rename, or a power cut could leave the final name
  // on an incomplete file.
  ok = ok && etape(!durable || ::fsync(fd) == 0);
  // close stands left of the && so that it runs even when an earlier step failed.
  ok = etape(::close(fd) == 0) && ok;
  ok = ok && etape(::rename(modele.c_str(), chemin.c_str()) == 0);
  if (!ok) {
    ::unlink(modele.c_str());
    return echec(code);
  }
  // Le renommage lui-même doit survivre à une coupure : on synchronise aussi le dossier.
  if (!durable) return true;
  // The target is already replaced here, so failing to open or sync the folder doesn't change the
  // result.
  const int fd_dossier = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_dossier >= 0) {
    ::fsync(fd_dossier);
    ::close(fd_dossier);
  }
  return true;
}

bool Fichiers::supprimer(const std::string& chemin) {
  std::error_code ec;
  fs::remove(chemin, ec);
  return !existe(chemin);
}

bool Fichiers::existe(const std::string& chemin) {
  std::error_code ec;
  return fs::exists(chemin, ec);
}

bool Fichiers::creer_dossier(const std::string& chemin) {
  std::error_code ec;
  fs::create_directories(chemin, ec);
  // create_directories returns false for a folder that already existed, so the final state decides
  // instead.
  return fs::is_directory(chemin, ec);
}

bool Fichiers::renommer(const std::string& de, const std::string& vers) {
  return ::rename(de.c_str(), vers.c_str()) == 0 || echec(errno);
}

std::string Fichiers::derniere_erreur() { return erreur_fil.empty() ? std::string("cause inconnue") : erreur_fil; }

std::string Fichiers::cause(int code) {
  switch (code) {
    case EACCES:
    case EPERM: return "permission refusée";
    case ENOSPC:
    case EDQUOT: return "plus de place sur le disque";
    case EROFS: return "disque en lecture seule";
    case ENOENT: return "fichier ou dossier absent";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case EFBIG: return "fichier trop gros";
    case EIO: return "erreur d'entrée-sortie du disque";
    case ELOOP: return "trop de liens symboliques";
    case ENAMETOOLONG: return "nom trop long";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case EXDEV: return "pas sur le même disque";
    default: return std::strerror(code);
  }
}

std::string Fichiers::inaccessible(const std::string& chemin) {
  struct stat st {};
  // stat follows links, so a link whose target is missing gives ENOENT and counts as simply
  // absent.
  if (::stat(chemin.c_str(), &st) == 0 || errno == ENOENT) return "";
  return cause(errno);
}

std::vector<std::string> Fichiers::lister(const std::string& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  fs::directory_iterator it(dossier, ec), fin;
  // An error midway ends the loop and keeps the names already gathered.
  for (; !ec && it != fin; it.increment(ec)) noms.push_back(it->path().filename().string());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(noms.begin(), noms.end());
  return noms;
}

}  // namespace moteur
