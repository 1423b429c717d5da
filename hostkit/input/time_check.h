// The checks of the caller's time and patience that outputs and key polls run, the status bar
// that shows the time left, and two clock queries.
// The moments the waits sleep to are counted in hostkit/time_rules.h.
#pragma once

#include <cstdint>
#include <string>

#include "hostkit/time_rules.h"

namespace hostkit {

// Warns the caller as the allowance runs out and ends the call when less than a minute is left.
void CheckTimeLeft();

// Ends the call when no key has come for 300 seconds.
void CheckInactivity();

// The caller's allowance, and the first idle period, are counted from now (start-up).
void StartTimeAllowance();

// The key poll's half of the inactivity rule: an idle period begins now.
void BeginIdlePeriod();

// Draws the status bar with the minutes left on row 25 of the local screen.
void ShowStatusLine();

// The time of day in whole seconds since midnight.
float ClockSeconds();

// The time since the call's start, as HH:MM:SS.
std::string TimeInDoor();

}  // namespace hostkit
