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
#include "hostkit/time_rules.h"
#include "hostkit/util/calendar.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kTimeUpLine = 16;
constexpr int16_t kMinutesLeftLine = 17;
constexpr int16_t kInactivityLine = 18;

// Warnings start below this many whole minutes.
constexpr int16_t kWarnBelowMinutes = 4;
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

// Whole minutes, rounded towards minus infinity (-1 second is -1 minute). An allowance too big
// for the counter shows as the most it holds rather than wrapping to a negative count.
int16_t WholeMinutes(int32_t seconds) {
  int32_t minutes = seconds / 60;
  if (seconds % 60 != 0 && seconds < 0) --minutes;
  return static_cast<int16_t>(std::clamp<int32_t>(minutes, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// The bell and the minutes-left message, or the time-is-up message and the end of the call.
void WarnCaller(int16_t minutes) {
  auto& call = CurrentCall();
  const WarningScope scope;
  call.time_rules.last_warned_minutes = minutes;
  const int16_t foreground = call.output.current_foreground;
  const int16_t background = call.output.current_background;
  RingBell();

  std::string message;
  PrintOptions options;
  if (minutes > 0) {
    message = FetchPromptLine(kMinutesLeftLine);
    util::ReplaceAll(message, "@OPTEXT@", util::NumberText(minutes));
    options.highlight = true;
  } else {
    message = FetchPromptLine(kTimeUpLine);
  }
  PrintText("");
  SetColour(kAlertColour, 0);
  PrintText(message, options);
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
  auto& call = CurrentCall();
  call.time_rules.seconds_left = SecondsLeftAt(NowSecond());
  if (WholeMinutes(call.time_rules.seconds_left) != call.time_rules.minutes_left) ShowStatusLine();
  if (CurrentCall().guard.time_warning_in_progress) return;

  const int16_t minutes = call.time_rules.minutes_left;
  if (minutes >= kWarnBelowMinutes) return;
  // Each minute is warned once. Below one minute the call ends whatever was warned before: an
  // allowance under a minute from the start, or a clock that jumps past 0, must not keep the
  // caller on.
  if (minutes == call.time_rules.last_warned_minutes && minutes > 0) return;
  WarnCaller(minutes);
}

// Ends the call once 300 seconds have passed since the idle period began (the key poll starts
// it at the first poll after a key).
void CheckInactivity() {
  if (CallEnding()) return;
  auto& call = CurrentCall();
  call.time_rules.idle_timer_armed = true;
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

// The caller's name and the minutes left (and on 80 columns the game's title), black on light
// grey on row 25. Only the local screen shows it, and the cursor is put back where it was.
void ShowStatusLine() {
  auto& call = CurrentCall();
  ReadCursor();
  call.time_rules.minutes_left = WholeMinutes(call.time_rules.seconds_left);

  const size_t width = call.output.screen_width == 40 ? 40 : 80;
  std::string bar =
      width == 40 ? call.time_rules.status_text.narrow : call.time_rules.status_text.wide;
  // Exactly the width's characters: one more on row 25 would scroll the whole screen.
  bar.resize(width, ' ');
  const std::string minutes = util::SignedNumberText(call.time_rules.minutes_left);
  bar.replace(width - minutes.size(), minutes.size(), minutes);

  SetLocalColour(0, 7);
  ConsoleWrite("\x1b[?25l\x1b[25;1H" + bar);
  // A Linux terminal keeps its width when the caller switches to 40 columns: the rest of the
  // row would still show the wide bar's title and minutes.
  if (width < static_cast<size_t>(Machine().console->Cursor().Columns()))
    ConsoleWrite("\x1b[0m\x1b[K");

  const bool local_ansi =
      call.settings.colour_option == SysopChoice::kOn ||
      (call.settings.colour_option != SysopChoice::kOff && call.caller.ansi_enabled == 1);
  if (local_ansi)
    SetLocalColour(call.output.current_foreground, call.output.current_background);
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
