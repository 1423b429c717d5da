// The viewer's entry, key loop and return. The file is indexed once; every page is then read
// afresh from it, so a call holds no more than the index.
#include "hostkit/viewer/viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/input/keys.h"
#include "hostkit/output/output.h"
#include "hostkit/platform/file_reader.h"
#include "hostkit/viewer/viewer_index.h"
#include "hostkit/viewer/viewer_page.h"

namespace hostkit {
namespace {

constexpr int32_t kLocViewerOpen = 60950;

// The index and the mode go however the viewer is left, a call that ends inside it included.
class ViewerRelease {
 public:
  ViewerRelease() = default;
  ~ViewerRelease() {
    ViewerState& state = CurrentCall().viewer;
    state.must_read = false;
    CurrentCall().keys.cursor_keys_as_digits = false;
    std::vector<int32_t>().swap(state.line_starts);
  }
  ViewerRelease(const ViewerRelease&) = delete;
  ViewerRelease& operator=(const ViewerRelease&) = delete;
};

// The top line a key asks for; the top line itself for a key that moves nothing.
int MovedTopLine(const std::string& key, int top, int count, bool must_read) {
  const int last_page_top = std::max(count - (kViewerPageRows - 1), 1);
  if (key == "2") return top + kViewerPageRows <= count ? top + 1 : top;
  if (key == "8") return top > 1 ? top - 1 : top;
  if (key == "3") return top + kViewerPageRows <= count ? top + kViewerPageRows : last_page_top;
  if (key == "9") return std::max(top - kViewerPageRows, 1);
  if (key == "7") return 1;
  if (key == "1" && !must_read) return last_page_top;
  return top;
}

bool IsLeavingKey(const std::string& key) {
  return key == "Q" || key == "E" || key == "X" || key == "\x1b";
}

void ShowFile(std::string_view path, bool must_read) {
  auto& call = CurrentCall();
  ViewerState& state = CurrentCall().viewer;
  state.entry_foreground = call.output.current_foreground;
  state.entry_background = call.output.current_background;
  // One open both finds the file and reads it; the reader owns the descriptor from here.
  platform::DoorFileOpen opened =
      OpenRequiredFile(path, platform::DoorFileKind::kHelpText, kLocViewerOpen);
  const ViewerRelease release;
  state.must_read = must_read;
  CurrentCall().keys.cursor_keys_as_digits = true;
  platform::FileReader file(opened.file.Release());

  IndexViewerFile(file);
  state.top_line = 1;
  ShowViewerPage(file);
  while (true) {
    const std::string key = PollKey();
    if (key.empty()) continue;
    if (IsLeavingKey(key) && !state.must_read) break;
    const int count = static_cast<int>(state.line_starts.size());
    const int top = MovedTopLine(key, state.top_line, count, state.must_read);
    if (top == state.top_line) continue;
    state.top_line = static_cast<int16_t>(top);
    ShowViewerPage(file);
  }

  SetColour(state.entry_foreground, state.entry_background);
}

}  // namespace

void ViewFile(std::string_view path) {
  ShowFile(path, false);
}

void ViewFileToEnd(std::string_view path) {
  ShowFile(path, true);
}

}  // namespace hostkit
