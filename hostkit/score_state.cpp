// The score state's place in the call, and the checked way into the table.
#include "hostkit/score_state.h"

#include "hostkit/call.h"
#include "hostkit/failure.h"

namespace hostkit {
namespace {

constexpr int16_t kErrIndexOutOfRange = 9;

}  // namespace

ScoreState& Scores() {
  return CurrentCall().scores;
}

// A count read from a damaged file can point past the table: that ends the call with a report
// instead of touching memory outside it.
std::string& TableRow(int n, int32_t location) {
  auto& table = Scores().ScoreTable;
  if (n < 0 || static_cast<size_t>(n) >= table.size())
    throw DoorFailure{kErrIndexOutOfRange, location};
  return table[static_cast<size_t>(n)];
}

}  // namespace hostkit
