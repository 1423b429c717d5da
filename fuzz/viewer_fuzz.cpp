// The viewer's indexing on hostile help files (no line ends, NUL bytes, huge or countless
// lines): the first byte chooses the screen width and whether the file runs past the index's
// 16384 lines (one selector value in 256: such a run costs as much as a hundred others), when
// empty lines past the index come ahead of the rest. Each indexed line starts where the file's
// line starts, every page row reads back the file's own line, and the status line fills 79.
// Fitting the rows to the screen has a target of its own (viewer_page_fuzz): fitting eight rows
// here cost half of every run.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/platform/file_reader.h"
#include "hostkit/viewer/viewer_index.h"
#include "hostkit/viewer/viewer_page.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

// Lines read back per input: the first and the last ones, where the odd ones are.
constexpr size_t kLinesRead = 4;
// A file with this many lines runs past the index.
constexpr size_t kManyLines = hostkit::kViewerMaxLines + 2;

// The file that runs past the index: that many empty lines, then the whole input. Empty lines
// keep it small; what lies past the index is never read, whatever it holds.
std::string PastTheIndex(std::string_view given) {
  std::string text(kManyLines, '\n');
  text += given;
  return text;
}

// Where each line of the text starts, as many as the index holds.
std::vector<int32_t> LineStarts(std::string_view text) {
  std::vector<int32_t> starts;
  for (size_t at = 0; at < text.size() && starts.size() < hostkit::kViewerMaxLines;) {
    starts.push_back(static_cast<int32_t>(at));
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return starts;
}

// The line as the page reads it: up to its LF, one CR before that dropped.
std::string LineAt(std::string_view text, size_t start) {
  std::string line(text.substr(start, text.find('\n', start) - start));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A descriptor of an unnamed file in memory that holds the text, at its start. One file serves
// every input (the viewer's reader closes a copy of its descriptor): making and dropping one
// per input cost a tenth of the run.
int InMemoryFile(const std::string& text) {
  static const int fd = memfd_create("viewer-fuzz", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return -1;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return dup(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view given = fuzz_support::AsText(data + 1, size - 1);
  const std::string text = data[0] == 0xFF ? PastTheIndex(given) : std::string(given);
  testing_support::FakeCall call;
  call.call().output.screen_width = (data[0] & 1) != 0 ? 40 : 80;
  call.call().caller.user_name = "JOHN DOE";

  // The viewer reads an open file: the text in a file in memory.
  hostkit::platform::FileReader file(InMemoryFile(text));
  hostkit::IndexViewerFile(file);
  const auto& starts = call.call().viewer.line_starts;
  Check(starts == LineStarts(text), "each indexed line starts where the file's line starts");
  Check(call.console().output().empty(), "a quick index shows no loading message");

  // The page reads each line back from its indexed position.
  for (size_t i = 0; i < starts.size() && i < kLinesRead; ++i) {
    const size_t n = i < kLinesRead / 2 ? i : starts.size() - 1 - (i - kLinesRead / 2);
    file.SeekTo(starts[n]);
    std::string line;
    file.ReadLine(line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Check(line == LineAt(text, static_cast<size_t>(starts[n])), "a page row is the file's line");
  }

  const int count = static_cast<int>(starts.size());
  const int last = std::min(count, 23 + static_cast<int>(data[0] >> 2));
  for (bool must_read : {false, true})
    Check(hostkit::VisibleLength(hostkit::ViewerStatusLine(last, count, must_read)) == 79,
          "the status line fills 79 visible columns");
  return 0;
}
