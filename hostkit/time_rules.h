// The time rules' count, over the call's TimeState: the seconds left and idle, and the next
// moments they change something. The waits sleep to these moments; input/time_check.h acts on
// them (warnings, the status bar, the end of the call).
#pragma once

#include <cstdint>

namespace hostkit {

// The current whole second of the monotonic clock. The platform's clock puts its whole seconds
// where the time of day's seconds change, so the rules still act as the clock on the wall turns.
int64_t NowSecond();

int64_t SecondStartNanos(int64_t second);

// While the call is ending its closing screen must not enter the end again through a check.
bool CallEnding();

// The allowance less the whole seconds since the call's start.
int32_t SecondsLeftAt(int64_t now);

// Seconds of the idle period left at now: the call ends once fewer than 1 are left.
int64_t IdleSecondsLeftAt(int64_t now);

// The monotonic time (MonotonicNanos) of the next moment the two checks can change something:
// the next change of the whole minutes left (the bar, the warnings, the end) and, while the idle
// period runs, its end; always a second or more away. What is due now is for the checks that
// run before each wait.
int64_t NextTimeRuleNanos();

// The monotonic time at which the time limit or the idle limit ends the call; now or earlier
// when it must end now (or is ending already).
int64_t CallMustEndNanos();

}  // namespace hostkit
