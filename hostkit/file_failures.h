// What the door makes of a file it reads that is not there or cannot be used: a missing file
// is the readers' own business (most stop the door with its name), any other fault is a
// run-time failure that names the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/platform/door_file.h"

namespace hostkit {

// Whether an open found nothing by the name (nothing there, or a folder), which the door's
// rules answer as a missing file.
bool FoundNothing(const platform::DoorFileOpen& opened);

// The failure for a file that is there but cannot be used, naming it: the open's error, a file
// that is no regular file, or one larger than any real file of its kind.
[[noreturn]] void FailOnFile(std::string_view name, const platform::DoorFileOpen& opened,
                             int32_t location);

// The whole contents of a file that was opened (the handle is closed), or the failure at the
// location.
std::string ReadOpenedFile(std::string_view name, platform::DoorFileOpen& opened, int32_t location);

// The sysop's line about a file: "File: " and its name (control bytes shown as '?'), then what
// is wrong with it.
std::string FileDetail(std::string_view name, std::string_view what = {});

}  // namespace hostkit
