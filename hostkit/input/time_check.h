// The checks of the caller's time and patience that outputs and key polls run, the status bar
// that shows the time left, and two clock queries.
// The one reach up into input/: the print path and PlayTone run these guards (and EndCall).
#pragma once

#include <cstdint>
#include <string>

namespace hostkit {

// Warns the caller as the allowance runs out and ends the call when less than a minute is left.
void CheckTimeLeft();

// Ends the call when no key has come for 300 seconds.
void CheckInactivity();

// The caller's allowance, and the first idle period, are counted from now (start-up).
void StartTimeAllowance();

// The key poll's half of the inactivity rule: an idle period begins now.
void BeginIdlePeriod();

// The monotonic time (MonotonicNanos) of the next moment the two checks can change something:
// the next change of the whole minutes left (the bar, the warnings, the end) and, while the idle
// period runs, its end; always a second or more away. What is due now is for the checks that
// run before each wait.
int64_t NextTimeRuleNanos();

// The monotonic time at which the time limit or the idle limit ends the call; now or earlier
// when it must end now (or is ending already).
int64_t CallMustEndNanos();

// Draws the status bar with the minutes left on row 25 of the local screen.
void ShowStatusLine();

// The time of day in whole seconds since midnight.
float ClockSeconds();

// The time since the call's start, as HH:MM:SS.
std::string TimeInDoor();

}  // namespace hostkit
