// The ANSI sequence of a PC colour pair, which the caller's screen and the local one both get.
#pragma once

#include <string>
#include <string_view>

namespace hostkit::util {

// ANSI colour digit of each PC colour 0-7.
inline constexpr std::string_view ColourMap = "04261537";

// escape "[0", ";1" when bold, ";5" when blinking, then the foreground and background of the
// low three bits of each colour, and "m". Each caller decides bold and blink by its own rule.
std::string ColourSequence(std::string_view escape, bool bold, bool blink, int foreground,
                           int background);

}  // namespace hostkit::util
