// The conversions of the drop-file tables: lines of a text file, numbers rounded into their
// fields, single-character numbers, token positions and callers' names.
#include "hostkit/startup/dropfiles/dropfile_fields.h"

#include <cmath>
#include <limits>

#include "hostkit/failure.h"
#include "hostkit/util/strings.h"

namespace hostkit::dropfile {
namespace {

constexpr int16_t kErrOverflow = 6;
constexpr int32_t kLocOverflow = 60302;

// Rounds a value into the range of T; a value outside it (or not finite) fails as an overflow,
// as a number too large for its field did on the old machine.
template <typename T>
T RoundInto(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<T>::max())))
    throw DoorFailure{kErrOverflow, kLocOverflow};
  return static_cast<T>(rounded);
}

}  // namespace

DropLines::DropLines(std::string_view bytes) {
  // Boards end lines in CR LF or in LF alone; text after the last line end is a line too.
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
}

int16_t Number16(std::string_view text) {
  return RoundInto<int16_t>(util::LeadingNumber(text));
}

int32_t Number32(std::string_view text) {
  return RoundInto<int32_t>(util::LeadingNumber(text));
}

int32_t MinutesAsSeconds(std::string_view text) {
  return RoundInto<int32_t>(util::LeadingNumber(text) * 60);
}

int16_t NumberOfCharacter(std::string_view text, int k) {
  if (k < 1 || static_cast<size_t>(k) > text.size()) return 0;
  const char c = text[static_cast<size_t>(k - 1)];
  return c >= '0' && c <= '9' ? static_cast<int16_t>(c - '0') : int16_t{0};
}

int16_t TokenPosition(std::string_view text, std::string_view token) {
  const size_t at = text.find(token);
  if (at == std::string_view::npos) return 0;
  return RoundInto<int16_t>(static_cast<double>(at + 1));
}

std::string CleanName(std::string_view text) {
  std::string name;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code != 127) name += c;
  }
  return name;
}

}  // namespace hostkit::dropfile
