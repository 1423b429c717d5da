// Indexing the viewer's file. Lines end at a line feed, with or without a carriage return in
// front of it, and each line is indexed at the byte where it really starts, so files written on
// Linux page as well as DOS ones. The file is read in blocks; only the index stays in memory.
#include "hostkit/viewer/viewer_index.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/input/time_check.h"
#include "hostkit/output/output.h"

namespace hostkit {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;
constexpr int32_t kSecondsPerDay = 86400;
// Indexing that takes longer than this tells the caller to wait.
constexpr int32_t kQuietSeconds = 3;
constexpr int kMessageRows = 11;

int32_t WholeClockSeconds() {
  return static_cast<int32_t>(ClockSeconds());
}

// Seconds since a time of day, across midnight once.
int32_t SecondsSince(int32_t started) {
  int32_t elapsed = WholeClockSeconds() - started;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  return elapsed;
}

void ShowLoadingMessage() {
  ClearScreen();
  for (int row = 0; row < kMessageRows; ++row) PrintText("");
  SetColour(15, 0);
  PrintText("Reading file...  One moment please...", {.centre = true});
}

}  // namespace

void IndexViewerFile(platform::FileReader& file) {
  std::vector<int32_t>& starts = CurrentCall().viewer.line_starts;
  starts.clear();
  starts.reserve(kViewerMaxLines);
  const int32_t started = WholeClockSeconds();
  bool message_shown = false;

  std::vector<char> block(kBlockBytes);
  int64_t block_offset = 0;
  bool at_line_start = true;
  bool index_full = false;
  while (!index_full) {
    const auto got = static_cast<int64_t>(file.Read(block.data(), block.size()));
    if (got <= 0) break;
    const char* at = block.data();
    const char* const end = at + got;
    while (at < end) {
      if (at_line_start) {
        const int64_t start = block_offset + (at - block.data());
        // The index holds 16384 lines of 32-bit positions; what lies beyond is not shown.
        if (starts.size() == kViewerMaxLines || start > std::numeric_limits<int32_t>::max()) {
          index_full = true;
          break;
        }
        if (!message_shown && SecondsSince(started) > kQuietSeconds) {
          ShowLoadingMessage();
          message_shown = true;
        }
        starts.push_back(static_cast<int32_t>(start));
        at_line_start = false;
      }
      const void* line_feed = std::memchr(at, '\n', static_cast<size_t>(end - at));
      if (line_feed == nullptr) break;
      at = static_cast<const char*>(line_feed) + 1;
      at_line_start = true;
    }
    block_offset += got;
  }

  if (message_shown) {
    for (int row = 0; row < kMessageRows; ++row) PrintText("");
    PauseForKey();
  }
}

}  // namespace hostkit
