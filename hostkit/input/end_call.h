// The one way a call ends after start-up.
#pragma once

#include <functional>

namespace hostkit {

// What ended the call, where it matters to what is kept: the caller's time ran out, the caller
// sent no key for too long, or anything else (a quit, the sysop's keys, a failure; a lost
// carrier is seen by EndCall itself).
enum class EndReason { kOther, kTimeUp, kInactivity };

// Closes the call and ends the process with exit status 0; never returns.
[[noreturn]] void EndCall(EndReason reason = EndReason::kOther);

// Work that must not be lost with a call the caller did not end on purpose: run once, before
// the closing screen or the hang-up, when the call ends because the time ran out, the caller
// idled or the line dropped. The game installs it while a game is in play and removes it (an
// empty function) once the game is recorded; a failure's end of the call does not run it.
void SetEndCallHook(std::function<void()> hook);

}  // namespace hostkit
