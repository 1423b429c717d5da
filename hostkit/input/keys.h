// Keys from the local keyboard and the caller's line, with the guards every poll runs, the
// type-ahead flush and the bell.
#pragma once

#include <string>

namespace hostkit {

// One key or the empty text; never waits. Runs the sysop's end keys, the carrier guard and the
// time and inactivity checks, any of which may end the call.
std::string PollKey();

// Throws away keys typed ahead.
void FlushKeys();

// The bell, locally and to the caller as the sound settings allow, then the time check.
void RingBell();

// Waits for a key (PollKey until it returns one).
std::string WaitKey();

}  // namespace hostkit
