// Key input: the one poll that merges the sysop's keyboard and the caller's line and runs the
// call guards, the type-ahead flush, the bell and the wait for a key.
#include "hostkit/input/keys.h"

#include <string_view>

#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/time_check.h"
#include "hostkit/machine.h"
#include "hostkit/platform/line_signals.h"
#include "hostkit/platform/scan_codes.h"
#include "hostkit/util/calendar.h"
#include "hostkit/util/screen_text.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;

// The sysop's end-call keys as the local keyboard reports them: F8, Alt-H, Alt-X.
bool IsSysopEndKey(std::string_view key) {
  using namespace std::string_view_literals;
  return key == "\0\x42"sv || key == "\0\x23"sv || key == "\0\x2D"sv;
}

// Only backspace, Enter, escape and the printable characters from blank to tilde reach a door;
// every extended code, 127 and the bytes 128-255 are dropped.
bool IsDoorKey(std::string_view key) {
  if (key.size() != 1) return false;
  const char c = key[0];
  if (c == kBackspace || c == kEnter || c == kEscape) return true;
  return util::IsLineCharacter(c);
}

// Most bytes one poll takes off the line while a key sequence is still unfinished, so that a
// flood of sequence bytes cannot hold the guards off.
constexpr int kMostSequenceBytesPerPoll = 64;

// The keypad digit a cursor key stands on in the viewer: Up 8, Down 2, Page Up 9, Page Down 3,
// Home 7, End 1. Any other key is given back as it is.
std::string CursorKeyAsDigit(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return key;
  switch (static_cast<unsigned char>(key[1])) {
    case platform::kScanUp:
      return "8";
    case platform::kScanDown:
      return "2";
    case platform::kScanPageUp:
      return "9";
    case platform::kScanPageDown:
      return "3";
    case platform::kScanHome:
      return "7";
    case platform::kScanEnd:
      return "1";
    default:
      return key;
  }
}

// The caller's next key: one byte as it came, or with VTKEYS a whole key of the terminal's.
std::string CallerKey() {
  auto& machine = Machine();
  auto& keys = CurrentCall().keys;
  if (!keys.vt_keys) {
    if (!machine.line->DataWaiting()) return {};
    return std::string(1, static_cast<char>(machine.line->ReadByte()));
  }
  const int64_t now = machine.clock->MonotonicNanos();
  std::string key = keys.caller_keys.Next(now);
  for (int taken = 0; key.empty() && taken < kMostSequenceBytesPerPoll; ++taken) {
    if (!machine.line->DataWaiting()) break;
    keys.caller_keys.Add(machine.line->ReadByte(), now);
    key = keys.caller_keys.Next(now);
  }
  return key;
}

}  // namespace

// One key or the empty text, after the sysop's keys, the carrier and the time guards.
std::string PollKey() {
  auto& shared = Shared();
  auto& machine = Machine();

  std::string key = machine.console->ReadKey();
  // The board's SIGTERM ends the call as the sysop's keys do (once: the closing screen's own
  // polls and prints go on).
  if (IsSysopEndKey(key) ||
      (platform::TerminationRequested() && CurrentCall().guard.end_call_depth == 0))
    EndCall();
  // The sysop's keys come first; the caller's bytes wait in the buffer one key at a time.
  if (key.empty()) key = CallerKey();
  const auto& keys = CurrentCall().keys;
  if (keys.vt_keys && keys.cursor_keys_as_digits) key = CursorKeyAsDigit(key);
  if (!IsDoorKey(key)) key.clear();

  if (shared.ComPort != 0 && machine.line->CarrierLost()) EndCall();

  if (shared.IdleTimerArmed == 0) BeginIdlePeriod();
  CheckTimeLeft();
  CheckInactivity();

  if (!key.empty()) {
    shared.IdleTimerArmed = 0;
    if (shared.InputCase == 1) key = util::UpperCase(key);
    if (shared.InputCase == -1) key = util::LowerCase(key);
  }
  // A caller's case rule lasts one poll, except while a whole line is collected.
  if (shared.LineInputActive == 0) shared.InputCase = 1;

  if (shared.MultitaskerPresent == 1) {
    // With a key in hand the slice is given up without waiting, and the next poll looks again
    // at once, so that type-ahead and a flush run without delay.
    if (!key.empty()) NoteActivity();
    ReleaseTimeSlice();
    if (!key.empty()) NoteActivity();
  }
  return key;
}

// Discards every key typed ahead of a prompt.
void FlushKeys() {
  while (!PollKey().empty()) {
  }
}

// The bell on the local speaker and to the caller, as the sound settings allow.
void RingBell() {
  const auto& shared = Shared();
  if (shared.SoundOption != 0 && (shared.SoundOption == 1 || shared.SoundEnabled == 1))
    Machine().speaker->Bell();
  if (shared.SoundEnabled == 1) SendToCaller("\x07");
  CheckTimeLeft();
}

// Polls until a key comes; the guards of every poll still end the call.
std::string WaitKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
  }
}

}  // namespace hostkit
