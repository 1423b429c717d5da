// The current call and the built-in values every call begins with.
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
  // Reaching the call with no call in progress is a programming error, not a door failure.
  if (current_call == nullptr) std::abort();
  return *current_call;
}

platform::Platform& Machine() {
  return CurrentCall().platform;
}

void SetBuiltInValues(Call& call) {
  call.caller.user_name = "SYSOP";
  call.requests.HighlightBracketColour = "0F";
  call.requests.HighlightUpperColour = "0B";
  call.requests.HighlightLowerColour = "0A";
  call.requests.HighlightDigitColour = "0C";
  call.keys.case_rule = LetterCase::kUpper;
  call.settings.score_table_size = 12;
  call.output.screen_width = 80;
  call.time_rules.allowed = TimeRules::Seconds{3600};
  call.settings.show_closing_screen = true;
  call.time_rules.status_text.narrow.assign(40, ' ');
  call.time_rules.status_text.wide.assign(80, ' ');
  call.settings.prompt_file_path = "HOSTKIT.TXT";
  call.settings.error_log_path = "HOSTKIT.ERR";
  call.caller.board_name = "The Lantern BBS";
  for (auto& slot : call.settings.prompt_line_cache) slot.clear();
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
