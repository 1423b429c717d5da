// The text-file viewer: a file shown one screen page at a time, moved through with the keys of
// the numeric keypad.
#pragma once

#include <string_view>

namespace hostkit {

// Shows a text file (a DOS-style name); the caller may leave at any time with Q, E, X or ESC.
// A missing file stops the door.
void ViewFile(std::string_view path);

// Shows a text file as ViewFile does, but the keys that leave or jump to the end work only once
// the page holding the last line has been on the screen.
void ViewFileToEnd(std::string_view path);

}  // namespace hostkit
