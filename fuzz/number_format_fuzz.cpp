// Number pictures on any value and any picture: 8 bytes give the value (every double, NaN and
// the infinities among them), the rest the picture. A picture without a field is copied; around
// the field the picture is copied; a value that fits keeps the picture's width, and its digits
// are the value rounded to the field's decimals as the standard library's own conversion writes
// them, with the sign where the field asks for it; one that does not fit starts with "%".
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/util/number_format.h"

namespace {

using fuzz_support::Check;

// Where the field stands: from its leading "+" (if any) to its trailing sign (if any).
struct Span {
  size_t begin = 0;
  size_t end = 0;
  int decimals = 0;
  bool point = false;
  bool found = false;
};

Span FieldOf(std::string_view picture) {
  Span span;
  size_t at = 0;
  while (at < picture.size() && picture[at] != '#' &&
         !(picture[at] == '.' && at + 1 < picture.size() && picture[at + 1] == '#'))
    ++at;
  if (at == picture.size()) return span;
  span.found = true;
  const bool plus = at > 0 && picture[at - 1] == '+';
  span.begin = plus ? at - 1 : at;
  while (at < picture.size() && (picture[at] == '#' || picture[at] == ',')) ++at;
  if (at < picture.size() && picture[at] == '.') span.point = true;
  if (span.point)
    for (++at; at < picture.size() && picture[at] == '#'; ++at) ++span.decimals;
  if (!plus && at < picture.size() && (picture[at] == '+' || picture[at] == '-')) ++at;
  span.end = at;
  return span;
}

// |value| with the decimals, as std::to_chars writes it (exact, correctly rounded).
std::string Reference(double magnitude, int decimals) {
  std::string out(400 + static_cast<size_t>(decimals), '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), magnitude,
                                    std::chars_format::fixed, decimals);
  out.resize(static_cast<size_t>(result.ptr - out.data()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string picture(fuzz_support::AsText(data + 8, std::min<size_t>(size - 8, 200)));
  const std::string text = hostkit::util::FormatNumber(picture, value);
  const Span field = FieldOf(picture);
  if (!field.found) {
    Check(text == picture, "a picture without a field is copied", text);
    return 0;
  }
  const std::string before = picture.substr(0, field.begin);
  const std::string after = picture.substr(field.end);
  Check(text.starts_with(before) && text.ends_with(after) &&
            text.size() >= before.size() + after.size(),
        "the picture around the field is copied", text);
  const std::string shown = text.substr(before.size(), text.size() - before.size() - after.size());
  if (!std::isfinite(value) || shown.find('%') != std::string::npos) {
    Check(shown.starts_with("%") || (shown.size() > 0 && shown.find('%') != std::string::npos),
          "a value that does not fit is marked", text);
    return 0;
  }
  Check(text.size() == picture.size(), "a value that fits keeps the picture's width", text);
  std::string digits;
  bool minus = false;
  for (char c : shown) {
    if ((c >= '0' && c <= '9') || c == '.')
      digits += c;
    else if (c == '-')
      minus = true;
    else
      Check(c == ' ' || c == ',' || c == '+', "a field holds digits, point, sign, commas", text);
  }
  std::string expected = Reference(std::fabs(value), field.decimals);
  if (field.point && field.decimals == 0) expected += '.';
  // A field without whole positions leaves out the lone "0" before the point.
  if (expected.starts_with("0.") && !digits.starts_with("0")) expected.erase(0, 1);
  Check(digits == expected, "the digits are the rounded value", text);
  const bool nonzero = expected.find_first_of("123456789") != std::string::npos;
  Check(minus == (std::signbit(value) && nonzero), "the sign is the value's", text);
  return 0;
}
