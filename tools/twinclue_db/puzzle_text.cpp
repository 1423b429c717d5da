// Quoting puzzle texts in messages, and noticing lower case.
#include "tools/twinclue_db/puzzle_text.h"

namespace twinclue::db {

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    quoted += code < 32 || code > 126 ? '?' : c;
  }
  return quoted + "\"";
}

bool HasLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

}  // namespace twinclue::db
