// The checks of the caller's time and patience that outputs and key polls run, the status bar
// that shows the time left, and two clock queries.
// The one reach up into input/: the print path and PlayTone run these guards (and EndCall).
#pragma once

#include <string>

namespace hostkit {

// Warns the caller as the allowance runs out and ends the call when less than a minute is left.
void CheckTimeLeft();

// Ends the call when no key has come for 300 seconds.
void CheckInactivity();

// Draws the status bar with the minutes left on row 25 of the local screen.
void ShowStatusLine();

// The time of day in whole seconds since midnight.
float ClockSeconds();

// The time since the end of start-up, as HH:MM:SS.
std::string TimeInDoor();

}  // namespace hostkit
