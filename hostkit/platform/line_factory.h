// Opens the caller's line on the real machine, as start-up chose it.
#pragma once

#include "hostkit/platform/line_request.h"
#include "hostkit/platform/platform.h"

namespace hostkit::platform {

// Puts the chosen transport in the place of machine.line and takes over the board's signals.
// A caller on standard input and output owns the terminal there, which start-up has settled as
// no local screen's before. A line that cannot be used leaves machine.line as it was and says why.
LineOpenResult OpenLinuxLine(Platform& machine, const LineRequest& request);

// The serial device of a COM port: PORTDEV when it is set, else /dev/ttyS0../dev/ttyS3 for
// ports 1-4; empty when there is none.
std::string SerialDeviceFor(int com_port);

}  // namespace hostkit::platform
