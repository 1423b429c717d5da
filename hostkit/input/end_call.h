// The one way a call ends after start-up.
#pragma once

namespace hostkit {

// Closes the call and ends the process with exit status 0; never returns.
[[noreturn]] void EndCall();

}  // namespace hostkit
