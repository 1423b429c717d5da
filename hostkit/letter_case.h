// How typed letters are cased: upper case, lower case, or as typed.
#pragma once

#include <cstdint>

namespace hostkit {

enum class LetterCase : int16_t { kLower = -1, kAsTyped = 0, kUpper = 1 };

}  // namespace hostkit
