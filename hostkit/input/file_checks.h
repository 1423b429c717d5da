// Whether a file the door needs is there, and the stop of a door whose required file is not.
#pragma once

#include <cstdint>
#include <string_view>

namespace hostkit {

// 1 when the file (a DOS-style name) can be opened for reading, 0 otherwise.
int16_t FileExists(std::string_view path);

// Returns when the file exists; otherwise shows prompt line 24 with the path and stops the door.
void RequireFile(std::string_view path);

}  // namespace hostkit
