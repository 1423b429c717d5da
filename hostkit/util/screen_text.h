// What the print path and the line input do to a text's characters, for the code that must
// know it before the text is printed or typed (the game's puzzles, the database tool's checks).
#pragma once

#include <string_view>

namespace hostkit::util {

// A text printed with ";" as its last character goes out without a line end, and without that
// ";".
inline constexpr char kNoLineEndMark = ';';

// Opens an inline colour code ("@X", background digit, foreground digit), which the print path
// turns into a colour change or deletes wherever it stands in a text.
inline constexpr std::string_view kColourCodeLead = "@X";

// The characters line input takes into a line: blank to tilde. A caller can type no other.
constexpr bool IsLineCharacter(char c) {
  return c >= ' ' && c <= '~';
}

}  // namespace hostkit::util
