// Counters and scores are 16-bit: one that would pass a limit stays at it, because a count that
// wraps turns the worst result into the best (a score below -32768 would show as 32767 and
// lead every table it reaches).
#pragma once

#include <cstdint>

namespace hostkit::util {

// value + delta, held within -32768 to 32767.
int16_t AddSaturating(int16_t value, int32_t delta);

}  // namespace hostkit::util
