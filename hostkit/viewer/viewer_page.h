// One page of the viewer: 23 rows of the file, each filling 80 visible columns, and the status
// line with the key legend and the position.
#pragma once

#include <cstdint>
#include <string>

#include "hostkit/platform/file_reader.h"

namespace hostkit {

// Rows of the file on one page.
inline constexpr int kViewerPageRows = 23;

// A line of the file as its row shows it: tokens, macros and short codes expanded, centred on
// request, then cut or filled to 80 visible columns.
std::string FitPageLine(std::string line);

// The status line for a page whose last line is `last` of `count`.
std::string ViewerStatusLine(int last, int count, bool must_read);

// Clears the screen and draws the page starting at the viewer's top line; a page that holds the
// last line ends must-read mode before its status line is drawn.
void ShowViewerPage(platform::FileReader& file);

}  // namespace hostkit
