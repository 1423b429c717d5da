// The error trap and the error log, the fatal start-up stop, and the frame that runs a call.
#pragma once

#include <functional>
#include <string_view>

#include "hostkit/failure.h"

namespace hostkit {

// Shows the failure in hand locally, pauses and appends its line to the error log.
void ReportError(const DoorFailure& failure);

// Stops a door that cannot run: local message, tone, pause, EndCall. Never returns. When nobody
// watches the local screen the message and the detail (the file or value at fault) go to
// standard error and the error log as well; a caller on the line is told in one line.
[[noreturn]] void FatalStop(std::string_view message, std::string_view detail = {});

// Runs a whole call: failures go to the trap (report, log, EndCall); returns the exit status.
int RunCall(const std::function<void()>& body);

}  // namespace hostkit
