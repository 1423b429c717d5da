// The time rules' count. Both rules count elapsed time in whole seconds of the monotonic
// clock: midnight, a change of daylight saving or a clock that is set neither ends nor
// lengthens a call.
#include "hostkit/time_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "hostkit/call.h"

namespace hostkit {
namespace {

constexpr int32_t kIdleLimitSeconds = 300;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

int64_t NowSecond() {
  return Machine().clock->MonotonicNanos() / kNanosPerSecond;
}

int64_t SecondStartNanos(int64_t second) {
  return second * kNanosPerSecond;
}

bool CallEnding() {
  return CurrentCall().guard.end_call_depth > 0;
}

int32_t SecondsLeftAt(int64_t now) {
  const int64_t elapsed = now - CurrentCall().time.start_second;
  const int64_t left = int64_t{CurrentCall().time_rules.allowed.count()} - elapsed;
  return static_cast<int32_t>(std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t IdleSecondsLeftAt(int64_t now) {
  return kIdleLimitSeconds - (now - CurrentCall().time.idle_since_second);
}

int64_t NextTimeRuleNanos() {
  const int64_t now = NowSecond();
  // The whole minutes drop when the seconds left go from a multiple of 60 to one less.
  int64_t due = (SecondsLeftAt(now) % 60 + 60) % 60 + 1;
  // An idle end already due is the business of the check that runs before the wait.
  const int64_t idle_left = IdleSecondsLeftAt(now);
  if (CurrentCall().time_rules.idle_timer_armed && idle_left >= 1) due = std::min(due, idle_left);
  return SecondStartNanos(now + due);
}

int64_t CallMustEndNanos() {
  if (CallEnding()) return std::numeric_limits<int64_t>::min();
  const int64_t now = NowSecond();
  // The end comes with the first check that sees less than a minute left.
  int64_t due = int64_t{SecondsLeftAt(now)} - 59;
  if (CurrentCall().time_rules.idle_timer_armed) due = std::min(due, IdleSecondsLeftAt(now));
  return SecondStartNanos(now + std::max<int64_t>(due, 0));
}

}  // namespace hostkit
