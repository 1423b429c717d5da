// The call guards the print path runs after each output (see GuardState in hostkit/call.h).
#pragma once

#include "hostkit/call.h"

namespace hostkit {

// Attaches the guards to the call: after a send the call ends when the caller has gone, or when
// the board has asked the door to stop (SIGTERM), which ends it as the sysop's keys do, closing
// screen and all; after every output the time check runs. RunCall attaches them before the
// call's body runs.
void AttachCallGuards(Call& call);

}  // namespace hostkit
