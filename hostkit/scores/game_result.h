// A finished game's result as the score table takes it: its score and the extra values that go
// with it.
#pragma once

#include <array>
#include <string>

namespace hostkit {

struct GameResult {
  double score = 0;
  std::array<std::string, 3> extra_values;
};

}  // namespace hostkit
