// Reading and writing the league's small texts. Every reader is strict: a text that is not
// exactly the form it should be is refused rather than read as something near it.
#include "hostkit/league/league_text.h"

#include <charconv>

namespace hostkit::league {
namespace {

bool AllDigits(std::string_view text) {
  // Without this an empty part would pass the loop as all digits; refusing it here makes "1:/3"
  // fail for its empty net.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<uint16_t> AddressPart(std::string_view text) {
  // Leading zeros count towards the five, so "00012" reads as 12 while "000012" is refused.
  if (text.size() > 5) return std::nullopt;
  const auto n = ParseUnsigned(text, 65535);
  if (!n) return std::nullopt;
  return static_cast<uint16_t>(*n);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<LeagueAddress> ParseAddress(std::string_view text) {
  const auto colon = text.find(':');
  const auto slash = text.find('/');
  // The order matters as well as the presence: with the slash before the colon, the length
  // computed for the net below would wrap around.
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return std::nullopt;
  const auto zone = AddressPart(text.substr(0, colon));
  const auto net = AddressPart(text.substr(colon + 1, slash - colon - 1));
  const auto node = AddressPart(text.substr(slash + 1));
  // A second colon or slash needs no test of its own, since it lands in a part and fails there as
  // a non-digit: "1:2/3:4" gives the node "3:4".
  if (!zone || !net || !node || *zone == 0) return std::nullopt;
  return LeagueAddress{*zone, *net, *node};
}

std::string AddressText(const LeagueAddress& address) {
  return std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
         std::to_string(address.node);
}

std::string HexText(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first, the order ParseHex reads back: byte 175 becomes "af".
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool ParseHex(std::string_view text, std::span<uint8_t> into) {
  if (text.size() != into.size() * 2) return false;
  for (size_t i = 0; i < into.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    // Bytes before the bad digit are already stored by now, so after a false the contents of into
    // must not be used.
    if (high < 0 || low < 0) return false;
    into[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t largest) {
  // Twenty digits is the length of the largest 64-bit value; a twenty-digit number beyond it is
  // caught by the error from from_chars.
  if (!AllDigits(text) || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > largest)
    return std::nullopt;
  return value;
}

std::optional<int32_t> ParseScore(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const auto n = ParseUnsigned(text, kLargestScore);
  if (!n) return std::nullopt;
  // The bound keeps the magnitude inside int32_t, so neither the cast nor the negation can
  // overflow. "-0" reads as 0, and "--5" fails on its second sign.
  const auto value = static_cast<int32_t>(*n);
  return negative ? -value : value;
}

std::string CleanName(std::string_view text, size_t length) {
  std::string name;
  for (char c : text) {
    // Where char is signed, bytes above 127 would compare as negative and be dropped as control
    // bytes.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code != 127) name += c;
    if (name.size() == length) break;
  }
  return name;
}

// There is always at least one part, and empty ones are kept: "a,,b" at ',' gives "a", "" and "b".
// The parts are views into text, so its characters must outlive them.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    const auto at = text.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

bool IsRowDate(std::string_view text) {
  // The length test comes first so that the indexing stays in range. Only the shape is judged, not
  // the calendar: "99-99-0000" passes.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  return AllDigits(text.substr(0, 2)) && AllDigits(text.substr(3, 2)) &&
         AllDigits(text.substr(6, 4));
}

}  // namespace hostkit::league
