// The error trap and the error log, the fatal start-up stop, and the frame that runs a call.
#pragma once

#include <functional>
#include <string_view>

#include "hostkit/failure.h"

namespace hostkit {

// Shows the failure in hand locally, pauses and appends its line to the error log.
void ReportError(const DoorFailure& failure);

// Stops a door that cannot run: local message, tone, pause, EndCall. Never returns.
[[noreturn]] void FatalStop(std::string_view message);

// Runs a whole call: failures go to the trap (report, log, EndCall); returns the exit status.
int RunCall(const std::function<void()>& body);

}  // namespace hostkit
