// The call's random numbers: uniform in [0, 1), seeded once by start-up.
#pragma once

#include <cstdint>

namespace hostkit {

// Seeds the generator from the kernel's random source (getrandom), so that no two calls play
// the same order however close together they start, on one node or two.
void SeedRandomFromSystem();
// A given seed, for a repeatable order.
void SeedRandom(uint32_t seed);
double RandomUniform();

}  // namespace hostkit
