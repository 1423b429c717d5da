// DOS file-name patterns: both the pattern and the name are brought into the fixed 8.3 form
// and compared byte by byte, so characters past a field's length never count.
#include <cstddef>

#include "hostkit/startup/dropfiles/dropfile.h"

namespace hostkit {
namespace {

constexpr size_t kNameBytes = 8;
constexpr size_t kExtensionBytes = 3;

// Fills one field from text, from position at on; leaves at after the field's text and its ".".
void FillField(std::string_view text, size_t& at, char* field, size_t width) {
  size_t filled = 0;
  while (at < text.size() && text[at] != '.') {
    if (text[at] == '*') {
      // "*" stands for the rest of the field; the text up to the next "." is skipped.
      for (; filled < width; ++filled) field[filled] = '*';
      while (at < text.size() && text[at] != '.') ++at;
      break;
    }
    if (filled < width) field[filled++] = text[at];
    ++at;
  }
  if (at < text.size()) ++at;  // the "." that ends the field
  for (; filled < width; ++filled) field[filled] = '\0';
}

}  // namespace

std::array<char, 12> ShortNameForm(std::string_view text) {
  std::array<char, 12> form{};
  size_t at = 0;
  FillField(text, at, form.data(), kNameBytes);
  form[kNameBytes] = '.';
  FillField(text, at, form.data() + kNameBytes + 1, kExtensionBytes);
  return form;
}

bool MatchFileName(std::string_view pattern, std::string_view name) {
  const std::array<char, 12> wanted = ShortNameForm(pattern);
  const std::array<char, 12> given = ShortNameForm(name);
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == '*') continue;
    if (wanted[i] == '?' && given[i] != '\0') continue;
    if (wanted[i] != given[i]) return false;
  }
  return true;
}

}  // namespace hostkit
