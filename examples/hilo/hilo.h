// Hi-Lo's play after start-up.
#pragma once

#include <random>

namespace hilo {

// The opening screen, the offer of help, then games until the caller says no to another one;
// ends only through the end of the call. Numbers are drawn from random.
[[noreturn]] void PlayHiLo(std::mt19937& random);

}  // namespace hilo
