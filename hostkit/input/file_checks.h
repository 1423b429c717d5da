// Whether a file the door needs is there, the stop of a door whose required file is not, and
// the one open with which a reader both checks and reads the file it needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/platform/door_file.h"

namespace hostkit {

// 1 when the file (a DOS-style name) can be opened for reading, 0 otherwise.
int16_t FileExists(std::string_view path);

// Returns when the file exists; otherwise shows prompt line 24 with the path and stops the door.
void RequireFile(std::string_view path);

// The stop of a door without a file it needs: prompt line 24 with the path.
[[noreturn]] void StopForMissingFile(std::string_view path);

// Opens a file the door needs, in one open: a missing file stops the door as RequireFile does,
// one that is there but cannot be used is a failure at the location that names it.
platform::DoorFileOpen OpenRequiredFile(std::string_view name, platform::DoorFileKind kind,
                                        int32_t location);

// The whole contents of a file the door needs, with the stops and failures of OpenRequiredFile;
// a failed read is a failure at the location too.
std::string ReadRequiredFile(std::string_view name, platform::DoorFileKind kind, int32_t location);

// The whole Linux path at which the door looks for a DOS-style name.
std::string LookedFor(std::string_view path);

}  // namespace hostkit
