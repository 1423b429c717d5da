// The error trap: a failure is shown to the sysop, appended to the error log and answered by
// the end of the call. Also the stop of a door that cannot run, and the frame of a whole call.
#include "hostkit/input/error_trap.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/input/absent_sysop.h"
#include "hostkit/input/call_guards.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/must_read.h"
#include "hostkit/machine.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// The error numbers that have a message of their own, in the order of their prompt lines.
constexpr std::array<int16_t, 54> kListedErrors = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19,
    20, 24, 25, 26, 27, 29, 30, 33, 35, 37, 38, 40, 50, 51, 52, 53, 54, 55,
    56, 57, 58, 59, 61, 62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
constexpr int16_t kFirstErrorLine = 36;
constexpr int16_t kOtherErrorLine = 90;

constexpr int16_t kErrInvalidArgument = 5;
constexpr int32_t kLibraryLocations = 60000;

// The prompt line that holds the message for an error number.
int16_t MessageLine(int16_t error_number) {
  const auto* found = std::find(kListedErrors.begin(), kListedErrors.end(), error_number);
  if (found == kListedErrors.end()) return kOtherErrorLine;
  return static_cast<int16_t>(kFirstErrorLine + (found - kListedErrors.begin()));
}

// The trap's answer to a failure: report it once, then end the call, which releases the line
// and the local screen even when the report or the closing screen fails in turn.
int Trap(const DoorFailure& failure) {
  auto& guard = CurrentCall().guard;
  // After a failure nothing of the game runs again, not even at the end of the call.
  guard.end_call_hook = nullptr;
  if (guard.trapping) {
    // From here on a failure is not reported again.
    guard.trapping = false;
    try {
      ReportError(failure);
    } catch (const CallEnded& ended) {
      return ended.exit_status;
    } catch (const DoorFailure&) {
    } catch (const std::exception&) {
    }
  }
  // EndCall entered again does only its release, so the second try cannot fail the same way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      EndCall();
    } catch (const CallEnded& ended) {
      return ended.exit_status;
    } catch (const DoorFailure&) {
    } catch (const std::exception&) {
    }
  }
  return 0;
}

}  // namespace

// Shows the failure in hand on the local screen, pauses, and logs it. A caller on the line is
// told whether the sysop has it only once that is known: at once when the sysop watches the
// screen or reads standard error, else after the log (or the system's log) has taken it.
void ReportError(const DoorFailure& failure) {
  auto& call = CurrentCall();
  const std::string head = "Error " + util::NumberText(failure.error_number) + " in Line " +
                           util::NumberText(failure.location);
  // The message is only a help to the sysop: without it the failure is still shown and logged.
  std::string message;
  try {
    message = FetchPromptLine(MessageLine(failure.error_number));
  } catch (const DoorFailure&) {
  }
  const std::string text = head + "  " + message;
  const bool watched = !NobodyWatchesTheScreen();
  int64_t told_caller_at = -1;
  if (TellStandardError({text}, failure.detail) || watched)
    told_caller_at = TellTheCaller(/*sysop_told=*/true);
  ConsoleWrite(text + kLineEnd);
  if (!failure.detail.empty()) ConsoleWrite(failure.detail + kLineEnd);
  if (StopPauseIsRead()) Pause(3);
  const std::string module =
      failure.location >= kLibraryLocations ? std::string("HOSTKIT") : call.identity.base_name;
  std::string line =
      module + " " + head + " on " + SystemDateText() + " at " + SystemTimeText() + ".";
  // The log line keeps its form; what the failure concerns goes on an indented line under it.
  if (!failure.detail.empty()) line += "\r\n  " + failure.detail;
  const bool logged = AppendReport(line);
  if (told_caller_at < 0 && !watched)
    told_caller_at = TellTheCaller(logged || TellSystemLog({text}, failure.detail));
  if (told_caller_at >= 0) HoldForReading(told_caller_at, HoldKey::kRaw);
}

// Stops a door that cannot run, before the caller has seen anything but the line about it.
void FatalStop(std::string_view message, std::string_view detail) {
  const std::vector<std::string> text = {std::string(message)};
  const bool watched = !NobodyWatchesTheScreen();
  bool told = TellStandardError(text, detail);
  told = LogStop(text, detail) || told;
  if (!told && !watched) told = TellSystemLog(text, detail);
  const int64_t told_caller_at = TellTheCaller(told || watched);
  ClearLocalTextArea();
  // The sysop must notice this whatever the sound settings.
  Machine().speaker->Tone(50, 30);
  SetLocalColour(31, 0);
  ConsoleWrite(std::string(message) + kLineEnd);
  SetLocalColour(7, 0);
  if (StopPauseIsRead()) Pause(3);
  // The closing screen clears the caller's: the line above stays long enough to be read.
  if (told_caller_at >= 0) HoldForReading(told_caller_at, HoldKey::kRaw);
  EndCall();
}

// Runs a call under the trap and returns its exit status.
int RunCall(const std::function<void()>& body) {
  AttachCallGuards(CurrentCall());
  try {
    body();
  } catch (const CallEnded& ended) {
    return ended.exit_status;
  } catch (const DoorFailure& failure) {
    return Trap(failure);
  } catch (const std::bad_alloc&) {
    return Trap(DoorFailure{kErrOutOfMemory, kLibraryLocations});
  } catch (const std::exception&) {
    // Whatever a standard operation rejected (bad input deep in a conversion) ends the call
    // like any failure instead of taking the terminal down with the process.
    return Trap(DoorFailure{kErrInvalidArgument, kLibraryLocations});
  }
  // A body that returns has still to end the call.
  try {
    EndCall();
  } catch (const CallEnded& ended) {
    return ended.exit_status;
  } catch (const DoorFailure& failure) {
    return Trap(failure);
  } catch (const std::exception&) {
    return Trap(DoorFailure{kErrInvalidArgument, kLibraryLocations});
  }
  return 0;
}

}  // namespace hostkit
