// REPLACST, EXTRACT, RINSTR and the trimming and number-text helpers.
#include "hostkit/util/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace hostkit::util {

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement,
                int16_t& found, int16_t& error) {
  found = 0;
  if (search.empty()) {
    error = -1;
    return;
  }
  error = 0;
  if (search == replacement) return;
  std::string out;
  std::string::size_type from = 0;
  std::string::size_type at = text.find(search);
  if (at == std::string::npos) return;
  out.reserve(text.size());
  while (at != std::string::npos) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + search.size();
    at = text.find(search, from);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  found = -1;
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  int16_t found = 0;
  int16_t error = 0;
  ReplaceAll(text, search, replacement, found, error);
}

namespace {

struct FieldSpan {
  size_t start = 0;   // 0-based
  size_t length = 0;  // 0 when the record has fewer fields
};

// Walks the record field by field; kept in full-width sizes so long texts stay addressable.
FieldSpan FindField(std::string_view text, std::string_view delimiter, int16_t n) {
  size_t s = 0;  // start of the field being looked at
  for (int field = 1;; ++field) {
    const auto d = text.find(delimiter, s);
    if (field == n) return {s, d == std::string_view::npos ? text.size() - s : d - s};
    if (d == std::string_view::npos) return {s, 0};
    s = d + delimiter.size();
  }
}

}  // namespace

void ExtractField(std::string_view text, std::string_view delimiter, int16_t n, int16_t& start,
                  int16_t& length) {
  if (delimiter.empty() || n < 1) {
    length = -1;
    return;
  }
  const FieldSpan field = FindField(text, delimiter, n);
  start = static_cast<int16_t>(field.start + 1);
  length = static_cast<int16_t>(field.length);
}

std::string GetField(std::string_view text, std::string_view delimiter, int16_t n) {
  if (delimiter.empty() || n < 1) return {};
  const FieldSpan field = FindField(text, delimiter, n);
  return std::string(text.substr(field.start, field.length));
}

int16_t LastPosition(std::string_view text, std::string_view search) {
  if (search.empty() || search.size() > text.size()) return 0;
  const auto at = text.rfind(search);
  return at == std::string_view::npos ? int16_t{0} : static_cast<int16_t>(at + 1);
}

int CharCode(std::string_view text, int i) {
  if (i < 1 || static_cast<size_t>(i) > text.size()) return -1;
  return static_cast<unsigned char>(text[static_cast<size_t>(i - 1)]);
}

void ReverseText(std::string& text) {
  std::reverse(text.begin(), text.end());
}

namespace {
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

int16_t TrimText(std::string& text, int mode) {
  if (mode & 1) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    text.erase(text.begin(), first);
  }
  if (mode & 2) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
  }
  return static_cast<int16_t>(text.size());
}

std::string TrimBlanks(std::string_view text) {
  // Cut the view first, so that only what is kept is copied.
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string NumberText(int64_t value) {
  return std::to_string(value);
}

std::string SignedNumberText(int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// The digits are handed to from_chars whole, so "0.3" gives the same double as the literal 0.3.
double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t first = i;
  const auto is_digit = [&](size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  bool digits = false;
  bool whole_part_nonzero = false;
  for (; is_digit(i); ++i) {
    digits = true;
    if (text[i] != '0') whole_part_nonzero = true;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; is_digit(i); ++i) digits = true;
  }
  if (!digits) return 0.0;
  double value = 0.0;
  const auto result =
      std::from_chars(text.data() + first, text.data() + i, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too many digits for a double: either far too large or far too small.
    value = whole_part_nonzero ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

int64_t RoundHalfEven(double value) {
  const double rounded = std::nearbyint(value);
  // A number from a file may be far beyond any field (or infinite): it stops at the ends of the
  // range, where the callers' own range checks see it, instead of wrapping to another value.
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (std::isnan(rounded)) return 0;
  if (rounded >= kTop) return std::numeric_limits<int64_t>::max();
  if (rounded < -kTop) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

}  // namespace hostkit::util
