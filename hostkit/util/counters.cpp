// Sums that stop at the 16-bit limits.
#include "hostkit/util/counters.h"

#include <algorithm>
#include <limits>

namespace hostkit::util {

int16_t AddSaturating(int16_t value, int32_t delta) {
  const int64_t sum = int64_t{value} + delta;
  return static_cast<int16_t>(std::clamp<int64_t>(sum, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace hostkit::util
