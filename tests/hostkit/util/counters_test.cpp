// Counters and scores stop at the 16-bit limits instead of wrapping.
#include "hostkit/util/counters.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using hostkit::util::AddSaturating;

TEST(AddSaturating, StopsAtEitherLimitAndAddsNormallyBetween) {
  const struct {
    int16_t value;
    int32_t delta;
    int16_t sum;
  } cases[] = {
      {0, 10, 10},           {-20, 10, -10},         {32757, 10, 32767},
      {32760, 10, 32767},    {32767, 1, 32767},      {-32758, -10, -32768},
      {-32765, -10, -32768}, {-32768, -10, -32768},  {32767, -10, 32757},
      {-32768, 10, -32758},  {0, 2147483647, 32767}, {0, -2147483647 - 1, -32768},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddSaturating(c.value, c.delta), c.sum) << c.value << " + " << c.delta;
}

}  // namespace
