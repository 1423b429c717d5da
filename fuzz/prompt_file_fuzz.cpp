// The prompt-text file (HOSTKIT.TXT) on hostile files: the first byte chooses the line asked
// for, the rest is the file. Start-up's one read caches every line the file has, each line the
// file's own (cut at LF, one CR before it dropped) and no more than the file has; a line asked
// for is the file's line, or the past-the-end failure when the file is shorter, and never
// another line.
#include <cerrno>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/prompt_file.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr int kLines = 100;

// The file's lines 1-100 as an independent reader finds them; fewer when the file has fewer.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < kLines) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto asked = static_cast<int16_t>(1 + data[0] % kLines);
  const std::string_view text = fuzz_support::AsText(data + 1, size - 1);
  const std::string path = fuzz_support::ScratchFolder() + "/HOSTKIT.TXT";
  fuzz_support::WriteFile(path, text);
  const std::vector<std::string> lines = Lines(text);

  testing_support::FakeCall call;
  auto& door = call.call();
  door.settings.prompt_file_path = path;
  for (auto& slot : door.settings.prompt_line_cache) slot.clear();
  std::string why;
  Check(hostkit::LoadPromptFile(why) == hostkit::PromptFileState::kLoaded,
        "a regular file of a sensible size loads", why);
  for (int n = 1; n <= kLines; ++n) {
    const std::string expected = n <= static_cast<int>(lines.size()) ? lines[n - 1] : "";
    Check(door.settings.prompt_line_cache[static_cast<size_t>(n - 1)] == expected,
          "the cache holds the file's own line",
          door.settings.prompt_line_cache[static_cast<size_t>(n - 1)]);
  }

  std::string line;
  hostkit::DoorFailure failure;
  bool failed = false;
  try {
    line = hostkit::FetchPromptLine(asked);
  } catch (const hostkit::DoorFailure& caught) {
    failure = caught;
    failed = true;
  }
  if (asked <= static_cast<int>(lines.size())) {
    Check(!failed, "a line the file has is fetched");
    Check(line == lines[static_cast<size_t>(asked - 1)], "the fetched line is the file's", line);
  } else {
    Check(failed && failure.error_number == hostkit::kErrPastEndOfFile,
          "a line past the end is the past-the-end failure");
  }

  // Gone from the disk, the file still answers every non-empty line from the cache.
  std::remove(path.c_str());
  for (size_t n = 1; n <= lines.size(); ++n)
    if (!lines[n - 1].empty())
      Check(hostkit::FetchPromptLine(static_cast<int16_t>(n)) == lines[n - 1],
            "a cached line needs no file");
  return 0;
}
