// The system's log (syslog, facility user): the last place a report can reach a sysop when
// the door's own error log and standard error cannot take it.
#pragma once

#include <string>
#include <vector>

namespace hostkit::platform {

// Sends each line as one message under the program's name; false when no system logger is
// listening, so that nothing is taken for delivered that went nowhere.
bool SendToSystemLog(const std::string& program, const std::vector<std::string>& lines);

}  // namespace hostkit::platform
