// What the drop-file readers share: the file's lines, and the conversions that turn a line or a
// field of bytes into a value of the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/call.h"

namespace hostkit {
struct TransportChoice;
}  // namespace hostkit

namespace hostkit::dropfile {

// The lines of a text drop file, numbered from 1, without their CR LF or LF ends.
class DropLines {
 public:
  explicit DropLines(std::string_view bytes);
  bool Has(int n) const { return n >= 1 && static_cast<size_t>(n) <= lines_.size(); }
  const std::string& At(int n) const { return lines_[static_cast<size_t>(n - 1)]; }

 private:
  std::vector<std::string> lines_;
};

// number() of a text, rounded (a half to the even neighbour) into a 16- or 32-bit field; a value
// the field cannot hold is an overflow failure.
int16_t Number16(std::string_view text);
int32_t Number32(std::string_view text);
// A number of minutes as the seconds of TimeAllowedSeconds.
int32_t MinutesAsSeconds(std::string_view text);
// number() of the single character at position k (from 1): 0 when missing or not a digit.
int16_t NumberOfCharacter(std::string_view text, int k);
// Position (from 1) of the first occurrence of token, case-sensitive; 0 when absent.
int16_t TokenPosition(std::string_view text, std::string_view token);
// A caller's name without control characters (codes below 32, and 127): other callers see it
// and it is written into bulletins.
std::string CleanName(std::string_view text);

// The ten board formats and DOOR32.SYS, each writing only the fields its file holds.
void ReadBinaryLayout(std::string_view bytes, Call& call);
void ReadDoorSys(const DropLines& lines, Call& call);
void ReadCallinfoBbs(const DropLines& lines, Call& call);
void ReadSfdoorsDat(const DropLines& lines, Call& call);
void ReadUserinfoDat(const DropLines& lines, Call& call);
void ReadTribbsSys(const DropLines& lines, Call& call);
void ReadChainTxt(const DropLines& lines, Call& call);
void ReadDorinfoDef(const DropLines& lines, std::string_view file_name, Call& call);
void ReadJumperDat(const DropLines& lines, std::string_view file_name, Call& call);
void ReadDoor32Sys(const DropLines& lines, Call& call, TransportChoice& transport);

}  // namespace hostkit::dropfile
