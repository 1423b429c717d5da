// DOS file-name patterns on any pattern and name (the first line is the pattern, the rest the
// name). A name matches itself and "*.*"; a pattern without "*" or "?" matches exactly the
// names of the same 8.3 form; "?" in place of a present character keeps a match, and the 8.3
// form always has its "." in place with each field filled from the front.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/startup/dropfiles/dropfile.h"

namespace {

using fuzz_support::Check;
using hostkit::MatchFileName;
using hostkit::ShortNameForm;

// A field of the form: characters from the front, then zero bytes or all "*" to its end.
bool FieldWellFormed(const char* field, size_t width) {
  size_t i = 0;
  while (i < width && field[i] != '\0' && field[i] != '*') ++i;
  if (i == width) return true;
  const char fill = field[i];
  for (; i < width; ++i)
    if (field[i] != fill) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz_support::SplitAt(fuzz_support::AsText(data, size), '\n', 2);
  const std::string& pattern = parts[0];
  const std::string name = parts.size() > 1 ? parts[1] : parts[0];

  const auto form = ShortNameForm(name);
  Check(form[8] == '.', "the 8.3 form has its '.' in place");
  const bool has_zero = name.find('\0') != std::string::npos;
  if (!has_zero)
    Check(FieldWellFormed(form.data(), 8) && FieldWellFormed(form.data() + 9, 3),
          "each field is filled from the front");

  Check(MatchFileName(name, name), "a name matches itself");
  Check(MatchFileName("*.*", name), "every name matches '*.*'");
  const bool matches = MatchFileName(pattern, name);
  if (pattern.find_first_of("*?") == std::string::npos)
    Check(matches == (ShortNameForm(pattern) == form), "a plain pattern matches its own form");

  // Putting "?" in place of a pattern character whose name position holds one keeps a match.
  if (matches && !pattern.empty()) {
    for (size_t i = 0; i < pattern.size() && i < 8 && pattern[i] != '.' && pattern[i] != '*'; ++i) {
      if (form[i] == '\0') continue;
      std::string wider = pattern;
      wider[i] = '?';
      Check(MatchFileName(wider, name), "'?' for a present character keeps a match");
    }
  }
  return 0;
}
