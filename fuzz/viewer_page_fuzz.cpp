// The viewer's page fitting on hostile help-file lines (NUL bytes, control bytes, cut colour
// codes, tokens and macros, huge lines): the first byte chooses the screen width, the rest is
// the file, of which the first two lines are fitted as the page reads them (up to the LF, one CR
// before it dropped). Every fitted row fills exactly 80 visible columns, shows the line's own text
// as the token, macro, short-code and centring rules give it (worked out here independently),
// cut or filled with blanks, and keeps each of its whole colour codes in order; an empty line is
// 80 blanks. Indexing and reading the rows back have their own target (viewer_fuzz).
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/macro_model.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/viewer/viewer_page.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

// Lines fitted per input: each costs as much as the rest of the run.
constexpr size_t kLinesFitted = 2;

// Short codes: each '@' and the next one, three apart, are "@nn@" and become "@Xnn"; when they
// are not, the second '@' is the first of the next pair.
std::string ShortCodesExpanded(std::string text) {
  size_t first = text.find('@');
  while (first != std::string::npos) {
    const size_t second = text.find('@', first + 1);
    if (second == std::string::npos) break;
    if (second - first != 3) {
      first = second;
      continue;
    }
    text.replace(first, 4, "@X" + text.substr(first + 1, 2));
    first = text.find('@', second + 1);
  }
  return text;
}

// What the viewer makes of a line before it is cut to the row: @CLS@ goes, the macros and
// short codes expand, and @CENTER@ goes and centres the line by its length less four
// characters for each "@X", when at least two blanks fit in front.
std::string PageText(const std::string& line, const hostkit::Call& door) {
  if (line.find('@') == std::string::npos) return line;
  bool found = false;
  std::string text = fuzz_support::Replaced(line, "@CLS@", "", found);
  text = fuzz_support::MacrosExpanded(text, door, "03-14-1995", "09:05");
  text = ShortCodesExpanded(text);
  text = fuzz_support::Replaced(text, "@CENTER@", "", found);
  if (!found) return text;
  long codes = 0;
  for (size_t at = text.find("@X"); at != std::string::npos; at = text.find("@X", at + 1)) ++codes;
  const long visible = static_cast<long>(text.size()) - 4 * codes;
  const long width = door.output.screen_width;
  const long padding = (width - visible + 1) / 2;
  if (visible <= width && padding >= 2 && padding + visible <= width)
    text.insert(0, static_cast<size_t>(padding), ' ');
  return text;
}

// The whole colour codes of a text in order, read as a terminal reads them.
std::string Codes(std::string_view text) {
  std::string codes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@' || i + 1 >= text.size() || text[i + 1] != 'X') continue;
    if (i + 4 <= text.size()) codes.append(text.substr(i, 4));
    i += 3;
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text = fuzz_support::AsText(data + 1, size - 1);
  testing_support::FakeCall call;
  call.call().output.screen_width = (data[0] & 1) != 0 ? 40 : 80;
  call.clock().SetTimeOfDay(9 * 3600 + 5 * 60 + 59);
  auto& door = call.call();
  door.caller.user_name = "JOHN DOE";
  door.caller.sysop_name = "Robin Keeper";
  door.caller.board_name = "Harbour Light";

  for (size_t fitted = 0; fitted < kLinesFitted && (fitted == 0 || !text.empty()); ++fitted) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const std::string row = hostkit::FitPageLine(line);
    const std::string shown = fuzz_support::VisibleText(row);
    Check(shown.size() == 80, "a page row fills exactly 80 visible columns", row);
    const std::string page_text = PageText(line, door);
    std::string expected = fuzz_support::VisibleText(page_text).substr(0, 80);
    expected.resize(80, ' ');
    Check(shown == expected, "a page row shows the line's own text", row);
    Check(Codes(row) == Codes(page_text), "a page row keeps the line's colour codes", row);
    if (line.empty()) Check(row == std::string(80, ' '), "an empty row is 80 blanks");
  }
  return 0;
}
