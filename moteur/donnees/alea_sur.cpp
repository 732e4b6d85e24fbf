/*
 * Draws random bytes from the kernel and turns bytes into hexadecimal text. octets_surs tries
 * getrandom first, then /dev/urandom, and hex_sur encodes what it returns. A failure travels up as
 * an empty result, which hex_sur detects by comparing sizes.
 */
#include "moteur/donnees/alea_sur.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "moteur/base/journal.h"

namespace moteur {
namespace {

bool par_getrandom(std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    // getrandom may return fewer bytes than asked, so p and n move by what was received.
    const ssize_t lu = ::getrandom(p, n, 0);
    if (lu < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += lu;
    n -= static_cast<std::size_t>(lu);
  }
  return true;
}

bool par_urandom(std::uint8_t* p, std::size_t n) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (n > 0) {
    const ssize_t lu = ::read(fd, p, n);
    if (lu < 0 && errno == EINTR) continue;
    if (lu <= 0) {
      ::close(fd);
      return false;
    }
    p += lu;
    n -= static_cast<std::size_t>(lu);
  }
  ::close(fd);
  return true;
}

}  // namespace

std::vector<std::uint8_t> octets_surs(std::size_t n) {
  std::vector<std::uint8_t> octets(n);
  if (n == 0) return octets;
  // The fallback starts again at the first byte, overwriting whatever a failed getrandom left
  // there.
  if (par_getrandom(octets.data(), n) || par_urandom(octets.data(), n)) return octets;
  avertir("aléa du système indisponible : aucun octet sûr tiré");
  return {};
}

std::string hex_sur(std::size_t n_octets) {
  const auto octets = octets_surs(n_octets);
  if (octets.size() != n_octets) return "";
  return en_hex(octets);
}

std::string en_hex(const std::vector<std::uint8_t>& octets) {
  static constexpr char CHIFFRES[] = "0123456789abcdef";
  std::string s;
  s.reserve(octets.size() * 2);
  for (std::uint8_t o : octets) {
    // High half first: 0xA7 gives indexes 10 then 7, written a7.
    s.push_back(CHIFFRES[o >> 4]);
    s.push_back(CHIFFRES[o & 0x0F]);
  }
  return s;
}

}  // namespace moteur
