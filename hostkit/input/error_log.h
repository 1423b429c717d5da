// The error log, HOSTKIT.ERR in the LIB folder, which every node appends to.
#pragma once

#include <string>

namespace hostkit {

// Appends an entry (one line, or a line and indented lines under it) to the error log, creating
// it when missing; a log that cannot be written is a failure.
void AppendToErrorLog(const std::string& entry);

}  // namespace hostkit
