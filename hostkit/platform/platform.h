// The machine the door runs on, as one bundle: built from real Linux pieces by the program and
// from fakes by the tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/platform/clock.h"
#include "hostkit/platform/console.h"
#include "hostkit/platform/line.h"
#include "hostkit/platform/line_request.h"
#include "hostkit/platform/speaker.h"

namespace hostkit::platform {

struct Platform {
  std::unique_ptr<LocalConsole> console;
  std::unique_ptr<CallerLine> line;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Speaker> speaker;
  // Opens the caller's line that start-up chose in place of the inactive one; start-up has
  // settled the local screen's owner before. Empty on the tests' machines, whose fake line
  // stays as it is.
  std::function<LineOpenResult(Platform&, const LineRequest&)> open_line;
  // Sends a report, line by line, to the system's log and says whether a logger took it. Empty
  // on the tests' machines unless a test gives one: there nothing reaches a system log.
  std::function<bool(const std::string& program, const std::vector<std::string>& lines)> system_log;
};

// The real machine: the terminal of standard output (or none) as the local screen once start-up
// has settled whose it is, the inactive line until start-up opens the caller's, the system
// clock.
Platform MakeLinuxPlatform();

}  // namespace hostkit::platform
