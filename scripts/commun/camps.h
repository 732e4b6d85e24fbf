#pragma once
// Les deux camps de la bataille, connus aussi des couches sous les unités (modèles, couleurs).
namespace jeu::camps {

inline constexpr int ARVEL = 0;
inline constexpr int KOSTRAVA = 1;

}  // namespace jeu::camps
