// The door's configuration file: the drop file's path, the board's name and the sysop's name.
#pragma once

#include <string_view>

#include "hostkit/call.h"

namespace hostkit {

// Reads lines 1-3 into DropFilePath (as written), BoardName and SysopName. A missing file stops
// the door with its name; a file with fewer lines is a run-time failure; later lines are the
// sysop's own.
void ReadConfigFile(std::string_view path, Call& call);

}  // namespace hostkit
