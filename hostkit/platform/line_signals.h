// The signals a board sends a door about its caller: SIGPIPE is ignored (a caller who has gone
// shows as a failed write instead), SIGHUP means the caller has hung up, and SIGTERM asks the
// door to end the call at its next key poll or print, as the sysop's end keys do.
#pragma once

namespace hostkit::platform {

// Takes over SIGPIPE, SIGHUP and SIGTERM for the call and forgets earlier ones. The handlers
// only set flags, and interrupt a blocked read or write so that the flags are seen at once.
void InstallLineSignals();

// True once SIGHUP has come since the handlers were installed: the caller's carrier is gone.
bool HangupSignalled();

// True once SIGTERM (or SIGHUP, which ends a local call too) has come since the handlers were
// installed.
bool TerminationRequested();

// A descriptor that becomes readable when SIGHUP or SIGTERM comes, -1 before the handlers are
// installed. Every wait watches it, so a signal that comes between a look at the flags and the
// sleep still ends the sleep at once. ClearSignalWake empties it again.
int SignalWakeFd();
void ClearSignalWake();

}  // namespace hostkit::platform
