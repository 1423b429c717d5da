// The viewer's page fitting on hostile help-file lines (NUL bytes, control bytes, cut colour
// codes, tokens and macros, huge lines): the first byte chooses the screen width, the rest is
// the file, of which the first two lines are fitted as the page reads them (up to the LF, one CR
// before it dropped). Every fitted row fills exactly 80 visible columns; an empty line is 80
// blanks. Indexing and reading the rows back have their own target (viewer_fuzz).
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/viewer/viewer_page.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

// Lines fitted per input: each costs as much as the rest of the run.
constexpr size_t kLinesFitted = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text = fuzz_support::AsText(data + 1, size - 1);
  testing_support::FakeCall call;
  call.shared().ScreenWidth = (data[0] & 1) != 0 ? 40 : 80;
  call.shared().UserName = "JOHN DOE";

  for (size_t fitted = 0; fitted < kLinesFitted && (fitted == 0 || !text.empty()); ++fitted) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const std::string row = hostkit::FitPageLine(line);
    Check(fuzz_support::VisibleText(row).size() == 80,
          "a page row fills exactly 80 visible columns", row);
    if (line.empty()) Check(row == std::string(80, ' '), "an empty row is 80 blanks");
  }
  return 0;
}
