// The real machine of a door run on Linux.
#include "hostkit/platform/line_factory.h"
#include "hostkit/platform/linux_clock.h"
#include "hostkit/platform/linux_console.h"
#include "hostkit/platform/linux_speaker.h"
#include "hostkit/platform/platform.h"
#include "hostkit/platform/system_log.h"

namespace hostkit::platform {

// The terminal of standard output as the local screen (headless without one), the inactive
// line of a local call until start-up opens the caller's, the system clock, the terminal's
// bell and syslog. Whose terminal it is (the sysop's, or the caller's when the caller is on
// standard input and output) only start-up knows: until it settles that, nothing reaches the
// terminal.
Platform MakeLinuxPlatform() {
  Platform machine;
  machine.console = MakeLinuxConsole();
  machine.line = std::make_unique<CallerLine>();
  machine.clock = std::make_unique<LinuxClock>();
  machine.speaker = std::make_unique<LinuxSpeaker>(machine.console.get());
  machine.open_line = OpenLinuxLine;
  machine.system_log = SendToSystemLog;
  return machine;
}

}  // namespace hostkit::platform
