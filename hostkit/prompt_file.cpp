// The prompt-text file: start-up reads it once into the record's cache; a line that is not
// cached (an empty one, or after a read that found none) is read again from the file's top, and
// kept in the cache for the rest of the call.
#include "hostkit/prompt_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/door_file.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

using platform::DoorFileKind;
using Outcome = platform::DoorFileOpen::Outcome;

constexpr int16_t kLastLine = 100;
constexpr int16_t kErrIndexOutOfRange = 9;

constexpr int32_t kLocOpen = 60100;
constexpr int32_t kLocPastEnd = 60101;
constexpr int32_t kLocLineNumber = 60102;

// Puts lines 1 to last of the file's text into the empty cache slots (a slot keeps the text it
// has: a cached line stays as it was when first read). Lines end in LF, with or without a CR
// before it; a last line needs no line end. False when the text has fewer lines.
bool CacheLines(std::string_view text, int16_t last, std::string& line) {
  auto& cache = Shared().PromptLineCache;
  for (int16_t i = 1; i <= last; ++i) {
    if (text.empty()) return false;
    const size_t end = text.find('\n');
    line.assign(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (cache[i].empty()) cache[i] = line;
  }
  return true;
}

}  // namespace

// Line n of the prompt-text file, from the cache when it holds a non-empty copy.
std::string FetchPromptLine(int16_t n) {
  if (n < 1 || n > kLastLine) throw DoorFailure{kErrIndexOutOfRange, kLocLineNumber};
  auto& cache = Shared().PromptLineCache;
  // An empty slot may be a line that is empty in the file: such lines are read again each time.
  if (!cache[n].empty()) return cache[n];

  const std::string& name = Shared().PromptFilePath;
  platform::DoorFileOpen opened = platform::OpenDoorFile(name, DoorFileKind::kPromptText);
  if (opened.outcome != Outcome::kOpened) {
    if (FoundNothing(opened)) FailWithErrno(ENOENT, kLocOpen, FileDetail(name));
    FailOnFile(name, opened, kLocOpen);
  }
  const std::string text = ReadOpenedFile(name, opened, kLocOpen);
  std::string line;
  if (!CacheLines(text, n, line))
    throw DoorFailure{kErrPastEndOfFile, kLocPastEnd,
                      FileDetail(name, "has no line " + util::NumberText(n))};
  return line;
}

PromptFileState LoadPromptFile(std::string& why) {
  const std::string& name = Shared().PromptFilePath;
  platform::DoorFileOpen opened = platform::OpenDoorFile(name, DoorFileKind::kPromptText);
  if (FoundNothing(opened)) return PromptFileState::kMissing;
  std::string text;
  int err = 0;
  if (opened.outcome == Outcome::kOpened)
    err = platform::ReadDoorFile(opened.file, DoorFileKind::kPromptText, text, opened.size);
  if (err == EFBIG) opened.outcome = Outcome::kTooLarge;
  switch (opened.outcome) {
    case Outcome::kOpened:
      if (err == 0) {
        std::string line;
        CacheLines(text, kLastLine, line);
        return PromptFileState::kLoaded;
      }
      why = std::strerror(err);
      break;
    case Outcome::kFailed:
      why = std::strerror(opened.error);
      break;
    case Outcome::kNotRegular:
      why = "not a regular file";
      break;
    case Outcome::kTooLarge:
      why = "larger than " + util::NumberText(platform::DoorFileLimit(DoorFileKind::kPromptText)) +
            " bytes";
      break;
    case Outcome::kDirectory:
      why = "a folder";
      break;
    case Outcome::kUntrustedLink:
      why = "a link that neither the door's user nor root made";
      break;
  }
  return PromptFileState::kUnusable;
}

}  // namespace hostkit
