// The lock that serialises recording: a lock file beside the table, made once and never
// replaced, which every node locks while it reads, merges and writes the table and its
// bulletins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/platform/door_file.h"

namespace hostkit {

// The lock file of the table at a resolved path: the table's name with ".LCK" after it.
std::string LockFilePath(const std::string& table_path);

// Waits for the exclusive lock on the table's lock file, creating the file when it is missing;
// the lock lasts as long as the handle. The wait ends the call's way (a hang-up, SIGTERM or the
// time limit leave it a short grace) and gives up after a few seconds with a failure that names
// the file; a lock file another user could open is refused.
platform::FileHandle LockRecording(const std::string& table_path, std::string_view dos_name,
                                   int32_t location);

}  // namespace hostkit
