// The file test that start-up, the drop-file reader and the score file share, the stop of a
// door that cannot run without the file, and the one open with which each reader both checks
// and reads its file.
#include "hostkit/input/file_checks.h"

#include <unistd.h>

#include <string>

#include "hostkit/file_failures.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/machine.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kMissingFileLine = 24;

}  // namespace

// Where the door looked for a file, as a whole Linux path: a name relative to the door's
// working folder, or with a DOS drive in it, is not always the file a board's set-up meant.
std::string LookedFor(std::string_view path) {
  std::string resolved = platform::ResolveDosPath(path);
  if (resolved.empty() || resolved.front() == '/') return resolved;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return resolved;
  return std::string(here) + "/" + resolved;
}

void StopForMissingFile(std::string_view path) {
  std::string message = FetchPromptLine(kMissingFileLine);
  util::ReplaceAll(message, "@OPTEXT@", path);
  FatalStop(message, "Looked for: " + LookedFor(path));
}

// 1 when the file can be opened for reading.
int16_t FileExists(std::string_view path) {
  // The probe takes the name as the operating system would, ended by a NUL.
  std::string name(path);
  name += '\0';
  return ProbeFileOpen(name) == -1 ? 1 : 0;
}

// Stops the door with the missing file's path unless the file is there.
void RequireFile(std::string_view path) {
  if (FileExists(path) == 1) return;
  StopForMissingFile(path);
}

platform::DoorFileOpen OpenRequiredFile(std::string_view name, platform::DoorFileKind kind,
                                        int32_t location) {
  platform::DoorFileOpen opened = platform::OpenDoorFile(name, kind);
  if (opened.outcome == platform::DoorFileOpen::Outcome::kOpened) return opened;
  if (FoundNothing(opened)) StopForMissingFile(name);
  FailOnFile(name, opened, location);
}

std::string ReadRequiredFile(std::string_view name, platform::DoorFileKind kind, int32_t location) {
  platform::DoorFileOpen opened = OpenRequiredFile(name, kind, location);
  return ReadOpenedFile(name, opened, location);
}

}  // namespace hostkit
