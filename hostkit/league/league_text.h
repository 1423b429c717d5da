// The small texts of the league's files: addresses, keys and signatures in hex, bounded
// numbers, and names cleaned and cut as the door cleans a drop file's names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

// "zone:net/node", each part a decimal number of 1 to 5 digits below 65536; the zone is never 0.
std::optional<LeagueAddress> ParseAddress(std::string_view text);
std::string AddressText(const LeagueAddress& address);

// Lower-case hex of bytes, and the bytes of exactly size*2 hex digits.
std::string HexText(std::span<const uint8_t> bytes);
bool ParseHex(std::string_view text, std::span<uint8_t> into);

// A decimal number of digits alone (no sign, no blank), at most the largest given.
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t largest);
// A score: an optional '-' and digits, within kLargestScore either way.
std::optional<int32_t> ParseScore(std::string_view text);

// A name as other callers may see it: without control bytes (below 32, and 127), cut to
// length bytes.
std::string CleanName(std::string_view text, size_t length);

// The text split at each separator.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// "MM-DD-YYYY" with digits in their places; anything else is no date.
bool IsRowDate(std::string_view text);

}  // namespace hostkit::league
