#include "moteur/base/objet.h"

#include <atomic>

namespace moteur {
namespace {
std::atomic<std::uint64_t> prochain_id{1};
}

Objet::Objet() : _id(prochain_id++), _vie(std::make_shared<BlocVie>()) { _vie->objet = this; }
Objet::~Objet() { _vie->objet = nullptr; }

}  // namespace moteur
