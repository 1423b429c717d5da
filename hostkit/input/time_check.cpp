// The time and inactivity checks and the status bar. No timer drives them: every output, key
// poll, bell, tone and tune runs the time check, and every key poll the inactivity check, so
// both run many times a second while anything happens and continuously while a key is awaited.
// Both count elapsed time in whole seconds of the monotonic clock: midnight, a change of
// daylight saving or a clock that is set neither ends nor lengthens a call.
#include "hostkit/input/time_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/keys.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/calendar.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kTimeUpLine = 16;
constexpr int16_t kMinutesLeftLine = 17;
constexpr int16_t kInactivityLine = 18;

// Warnings start below this many whole minutes.
constexpr int16_t kWarnBelowMinutes = 4;
constexpr int32_t kIdleLimitSeconds = 300;
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// The most HH:MM:SS shows.
constexpr int64_t kMostClockTextSeconds = 359'999;
// Light red, blinking, on black.
constexpr int16_t kAlertColour = 28;
constexpr double kFarewellPauseSeconds = 2;

// A warning is being given. Its bell and prints run the time check again; those nested checks
// only keep SecondsLeft and the bar up to date, so that the time-is-up path, which runs on every
// check below one minute, cannot start again inside itself.
class WarningScope {
 public:
  WarningScope() { CurrentCall().guard.time_warning_in_progress = true; }
  ~WarningScope() { CurrentCall().guard.time_warning_in_progress = false; }
  WarningScope(const WarningScope&) = delete;
  WarningScope& operator=(const WarningScope&) = delete;
};

// The current whole second of the monotonic clock. The platform's clock puts its whole seconds
// where the time of day's seconds change, so the rules still act as the clock on the wall turns.
int64_t NowSecond() {
  return Machine().clock->MonotonicNanos() / kNanosPerSecond;
}

int64_t SecondStartNanos(int64_t second) {
  return second * kNanosPerSecond;
}

// While the call is ending its closing screen must not enter the end again through a check.
bool CallEnding() {
  return CurrentCall().guard.end_call_depth > 0;
}

// Whole minutes, rounded towards minus infinity (-1 second is -1 minute). An allowance too big
// for the counter shows as the most it holds rather than wrapping to a negative count.
int16_t WholeMinutes(int32_t seconds) {
  int32_t minutes = seconds / 60;
  if (seconds % 60 != 0 && seconds < 0) --minutes;
  return static_cast<int16_t>(std::clamp<int32_t>(minutes, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// The allowance less the whole seconds since the call's start.
int32_t SecondsLeftAt(int64_t now) {
  const int64_t elapsed = now - CurrentCall().time.start_second;
  const int64_t left = int64_t{Shared().TimeAllowedSeconds} - elapsed;
  return static_cast<int32_t>(std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Seconds of the idle period left at now: the call ends once fewer than 1 are left.
int64_t IdleSecondsLeftAt(int64_t now) {
  return kIdleLimitSeconds - (now - CurrentCall().time.idle_since_second);
}

// The bell and the minutes-left message, or the time-is-up message and the end of the call.
void WarnCaller(int16_t minutes) {
  auto& shared = Shared();
  const WarningScope scope;
  shared.LastWarnedMinutes = minutes;
  const int16_t foreground = shared.CurrentForeground;
  const int16_t background = shared.CurrentBackground;
  RingBell();

  std::string message;
  if (minutes > 0) {
    message = FetchPromptLine(kMinutesLeftLine);
    util::ReplaceAll(message, "@OPTEXT@", util::NumberText(minutes));
    shared.HighlightNextLine = 1;
  } else {
    message = FetchPromptLine(kTimeUpLine);
  }
  PrintText("");
  SetColour(kAlertColour, 0);
  PrintText(message);
  SetColour(foreground, background);

  if (minutes <= 0) {
    Pause(kFarewellPauseSeconds);
    EndCall(EndReason::kTimeUp);
  }
}

}  // namespace

// Recomputes the seconds left, redraws the bar on a new minute, warns at 3, 2 and 1 minutes
// and ends the call below one minute.
void CheckTimeLeft() {
  if (CallEnding()) return;
  auto& shared = Shared();
  shared.SecondsLeft = SecondsLeftAt(NowSecond());
  if (WholeMinutes(shared.SecondsLeft) != shared.MinutesLeft) ShowStatusLine();
  if (CurrentCall().guard.time_warning_in_progress) return;

  const int16_t minutes = shared.MinutesLeft;
  if (minutes >= kWarnBelowMinutes) return;
  // Each minute is warned once. Below one minute the call ends whatever was warned before: an
  // allowance under a minute from the start, or a clock that jumps past 0, must not keep the
  // caller on.
  if (minutes == shared.LastWarnedMinutes && minutes > 0) return;
  WarnCaller(minutes);
}

// Ends the call once 300 seconds have passed since the idle period began (the key poll starts
// it at the first poll after a key).
void CheckInactivity() {
  if (CallEnding()) return;
  auto& shared = Shared();
  shared.IdleTimerArmed = 1;
  if (IdleSecondsLeftAt(NowSecond()) >= 1) return;

  RingBell();
  SetColour(kAlertColour, 0);
  PrintText(FetchPromptLine(kInactivityLine));
  Pause(kFarewellPauseSeconds);
  EndCall(EndReason::kInactivity);
}

void StartTimeAllowance() {
  auto& time = CurrentCall().time;
  time.start_second = NowSecond();
  time.idle_since_second = time.start_second;
}

void BeginIdlePeriod() {
  CurrentCall().time.idle_since_second = NowSecond();
}

int64_t NextTimeRuleNanos() {
  const int64_t now = NowSecond();
  // The whole minutes drop when the seconds left go from a multiple of 60 to one less.
  int64_t due = (SecondsLeftAt(now) % 60 + 60) % 60 + 1;
  // An idle end already due is the business of the check that runs before the wait.
  const int64_t idle_left = IdleSecondsLeftAt(now);
  if (Shared().IdleTimerArmed == 1 && idle_left >= 1) due = std::min(due, idle_left);
  return SecondStartNanos(now + due);
}

int64_t CallMustEndNanos() {
  if (CallEnding()) return std::numeric_limits<int64_t>::min();
  const int64_t now = NowSecond();
  // The end comes with the first check that sees less than a minute left.
  int64_t due = int64_t{SecondsLeftAt(now)} - 59;
  if (Shared().IdleTimerArmed == 1) due = std::min(due, IdleSecondsLeftAt(now));
  return SecondStartNanos(now + std::max<int64_t>(due, 0));
}

// The caller's name and the minutes left (and on 80 columns the game's title), black on light
// grey on row 25. Only the local screen shows it, and the cursor is put back where it was.
void ShowStatusLine() {
  auto& shared = Shared();
  ReadCursor();
  shared.MinutesLeft = WholeMinutes(shared.SecondsLeft);

  const size_t width = shared.ScreenWidth == 40 ? 40 : 80;
  std::string bar = width == 40 ? shared.StatusText40 : shared.StatusText80;
  // Exactly the width's characters: one more on row 25 would scroll the whole screen.
  bar.resize(width, ' ');
  const std::string minutes = util::SignedNumberText(shared.MinutesLeft);
  bar.replace(width - minutes.size(), minutes.size(), minutes);

  SetLocalColour(0, 7);
  ConsoleWrite("\x1b[?25l\x1b[25;1H" + bar);
  // A Linux terminal keeps its width when the caller switches to 40 columns: the rest of the
  // row would still show the wide bar's title and minutes.
  if (width < static_cast<size_t>(Machine().console->Cursor().Columns()))
    ConsoleWrite("\x1b[0m\x1b[K");

  const bool local_ansi =
      shared.ColourOption == 1 || (shared.ColourOption != 0 && shared.AnsiEnabled == 1);
  if (local_ansi)
    SetLocalColour(shared.CurrentForeground, shared.CurrentBackground);
  else
    SetLocalColour(7, 0);
  StoreCursor();
  ConsoleWrite("\x1b[?25h");
}

float ClockSeconds() {
  return static_cast<float>(Machine().clock->SecondsOfDay());
}

std::string TimeInDoor() {
  const int64_t elapsed = NowSecond() - CurrentCall().time.start_second;
  return util::SecondsToClockText(
      static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, kMostClockTextSeconds)));
}

}  // namespace hostkit
