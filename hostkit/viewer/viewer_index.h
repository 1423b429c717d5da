// The viewer's line index: where each line of the shown file starts, so that each page can be
// read afresh from the file.
#pragma once

#include <cstddef>

#include "hostkit/platform/file_reader.h"

namespace hostkit {

// Lines beyond this many are not indexed and cannot be shown.
inline constexpr size_t kViewerMaxLines = 16384;

// Indexes the lines of the file into the viewer's state. When this takes more than 3 seconds a
// loading message is shown, and once the index is done the caller is asked for a key.
void IndexViewerFile(platform::FileReader& file);

}  // namespace hostkit
