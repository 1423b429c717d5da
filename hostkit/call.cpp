// The current call and the record's built-in values.
#include "hostkit/call.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

#include "hostkit/failure.h"

namespace hostkit {
namespace {
Call* current_call = nullptr;
}  // namespace

CallScope::CallScope(Call& call) : previous_(current_call) {
  current_call = &call;
}
CallScope::~CallScope() {
  current_call = previous_;
}

Call& CurrentCall() {
  // Reaching the record with no call in progress is a programming error, not a door failure.
  if (current_call == nullptr) std::abort();
  return *current_call;
}

SharedRecord& Shared() {
  return CurrentCall().shared;
}
platform::Platform& Machine() {
  return CurrentCall().platform;
}

void SetBuiltInValues(SharedRecord& shared) {
  shared.LineEnd = "\r\n";
  shared.EscapeChar = "\x1b";
  shared.FormFeedChar = "\f";
  shared.ClearScreenSeq = shared.EscapeChar + "[2J";
  shared.BackspaceErase = "\b \b";
  shared.UserName = "SYSOP";
  shared.HighlightBracketColour = "0F";
  shared.HighlightUpperColour = "0B";
  shared.HighlightLowerColour = "0A";
  shared.HighlightDigitColour = "0C";
  shared.InputCase = 1;
  shared.ScoreTableSize = 12;
  shared.ScreenWidth = 80;
  shared.TimeAllowedSeconds = 3600;
  shared.ShowClosingScreen = 1;
  shared.StatusText40.assign(40, ' ');
  shared.StatusText80.assign(80, ' ');
  shared.PromptFilePath = "HOSTKIT.TXT";
  shared.ErrorLogPath = "HOSTKIT.ERR";
  shared.BoardName = "The Lantern BBS";
  for (auto& slot : shared.PromptLineCache) slot.clear();
}

int16_t ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case EIO:
      return kErrDeviceIo;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOMEM:
      return kErrOutOfMemory;
    case ENXIO:
    case ENODEV:
    case EBUSY:
      return kErrDeviceUnavailable;
    case EEXIST:
      return 58;
    case EISDIR:
    case ENAMETOOLONG:
      return 64;
    default:
      return kErrDeviceIo;
  }
}

void FailWithErrno(int err, int32_t location, std::string detail) {
  throw DoorFailure{ErrorNumberForErrno(err), location, std::move(detail)};
}

}  // namespace hostkit
