// The one builder of a colour pair's ANSI sequence.
#include "hostkit/util/colour_sequence.h"

namespace hostkit::util {

std::string ColourSequence(std::string_view escape, bool bold, bool blink, int foreground,
                           int background) {
  std::string seq(escape);
  seq += "[0";
  if (bold) seq += ";1";
  if (blink) seq += ";5";
  seq += ";3";
  seq += ColourMap[static_cast<size_t>(foreground & 7)];
  seq += ";4";
  seq += ColourMap[static_cast<size_t>(background & 7)];
  seq += 'm';
  return seq;
}

}  // namespace hostkit::util
