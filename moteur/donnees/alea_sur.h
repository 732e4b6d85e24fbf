#pragma once
// Octets aléatoires de qualité cryptographique (secrets d'appareil, références d'envoi).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace moteur {

// n octets tirés du système (getrandom, sinon /dev/urandom). Si le système ne peut en fournir,
// un avertissement est écrit et le résultat est vide : l'appelant ne reçoit jamais d'octets faibles.
std::vector<std::uint8_t> octets_surs(std::size_t n);
// n_octets octets sûrs en hexadécimal minuscule (2 × n_octets caractères), ou "" en cas d'échec.
std::string hex_sur(std::size_t n_octets);
// Hexadécimal minuscule, deux caractères par octet.
std::string en_hex(const std::vector<std::uint8_t>& octets);

}  // namespace moteur
