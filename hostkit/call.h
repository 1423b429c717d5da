// The per-call object: the game's identity and result, the caller and the session's settings,
// the machine the call runs on, and the state of the library's modules, each owned by the
// module that keeps it. Exactly one is current at a time.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hostkit/door_identity.h"
#include "hostkit/fixed_texts.h"
#include "hostkit/letter_case.h"
#include "hostkit/platform/caller_keys.h"
#include "hostkit/platform/platform.h"
#include "hostkit/score_state.h"
#include "hostkit/session.h"

namespace hostkit {

// State of the print path: the colours and cursor as the caller's screen has them, and what is
// still to be sent before the next text.
struct OutputState {
  int16_t SuppressLineEnd = 0;
  int16_t current_foreground = 0;
  int16_t current_background = 0;
  std::string pending_colour_seq;
  std::string pending_cursor_seq;
  int16_t cursor_row = 0;
  int16_t cursor_column = 0;
  int16_t screen_width = 0;
};

// The print options waiting for a text they fit: PrintText adds those it is given, clears each
// it has used; one it had no use for (a text too wide to centre, a text without brackets) waits
// for the next. The highlight colours start as the call's own and return to them once used.
struct PrintRequests {
  int16_t SpacedCapsNextLine = 0;
  int16_t CentreNextLine = 0;
  int16_t HighlightNextLine = 0;
  std::string HighlightUpperColour;
  std::string HighlightLowerColour;
  std::string HighlightDigitColour;
  std::string HighlightBracketColour;
  std::string HighlightOverrideColour;
};

// The pause prompts' answers: continuous output, and whether the caller chose to go on.
struct PauseState {
  bool non_stop = false;
  bool continue_answer = false;
};

// State of the machine services.
struct MachineState {
  int exit_code = 0;
  // ReleaseTimeSlice: 0 right after a key or an output, when it looks again without waiting.
  int idle_waits = 0;
  // WaitForRoom: when the grace for a caller who takes nothing ends, -1 until the call has
  // had to end during such a wait.
  int64_t room_grace_until = -1;
  // HookBreakKeys: whether the guard is in place, and the handlers it replaced.
  bool break_guard_installed = false;
  struct sigaction saved_sigint {};
  struct sigaction saved_sigquit {};
};

// State of the call's end and of the error trap.
struct GuardState {
  // Start-up opened the caller's line with a ComPort other than 0, so the end closes it.
  bool port_opened = false;
  // EndCall entered again while it closes the call (carrier lost during the closing screen).
  int end_call_depth = 0;
  // What the game must still do when the call ends without it (see SetEndCallHook).
  std::function<void()> end_call_hook;
  // Off once a trap has begun its report: a failure after that is not reported again.
  bool trapping = true;
  // A time warning is being given: the checks its bell and prints run only update the time.
  bool time_warning_in_progress = false;
  // The call guards the print path runs after each output, which the frame the call runs in
  // attaches (input/call_guards.h): after a send, the end of the call when the caller has gone
  // or the board asked the door to stop; after every output, the time check. The print path
  // knows no more of them than these two entries; unattached, it runs none.
  void (*after_send)() = nullptr;
  void (*after_output)() = nullptr;
};

// The time rules' own count: whole seconds of the monotonic clock, which midnight, daylight
// saving and a clock that is set never move. The wall clock only gives what is shown.
struct TimeState {
  // The second the caller's allowance is counted from (start-up).
  int64_t start_second = 0;
  // The second the current idle period began (the key poll, at its first poll after a key).
  int64_t idle_since_second = 0;
};

// The caller's allowance and what the time rules show. start_seconds is the time of day
// start-up ran at; the rules count elapsed time on the monotonic clock (TimeState).
struct TimeRules {
  // Whole seconds as the drop files and the command words give them.
  using Seconds = std::chrono::duration<int32_t>;
  int32_t start_seconds = 0;
  // The caller's time in the door.
  Seconds allowed{0};
  int32_t seconds_left = 0;
  int16_t minutes_left = 0;
  int16_t last_warned_minutes = 0;
  bool idle_timer_armed = false;
  std::string start_time_text;
  // The status bar's text for a screen 40 columns wide and one 80 wide.
  struct {
    std::string narrow;
    std::string wide;
  } status_text;
};

// How the caller reaches the door, as start-up chose it from the command line and the drop file.
struct TransportChoice {
  enum class Kind { kNone, kSocket, kStdio, kSerial };
  Kind kind = Kind::kNone;
  // The inherited descriptor (SOCKET:n, or DOOR32.SYS line 2), -1 when none was given.
  int fd = -1;
  // DOOR32.SYS line 1: 0 local, 1 serial, 2 telnet; -1 when no DOOR32.SYS was read.
  int door32_comm_type = -1;
  // STDIO or SOCKET:n on the command line, which win over the drop file's choice.
  bool chosen_on_command_line = false;
};

// How the caller's keys are read.
struct KeyState {
  // VTKEYS: the caller's terminal is read as today's terminals mean their keys (DEL is
  // Backspace, an escape sequence is one key).
  bool vt_keys = false;
  platform::CallerKeyReader caller_keys;
  // Set while the viewer waits for a key: with VTKEYS the cursor keys, Home, End, Page Up and
  // Page Down stand for the keypad digits on them.
  bool cursor_keys_as_digits = false;
  // The case of the keys the poll gives: a rule other than upper case lasts one poll, or while
  // a line is collected, the whole line.
  LetterCase case_rule = LetterCase::kUpper;
  bool line_input_active = false;
};

// State of the text-file viewer while it shows a file.
struct ViewerState {
  // Byte offset from the start of the file of each indexed line, at most 16384 lines.
  std::vector<int32_t> line_starts;
  // First line of the page on the screen, from 1.
  int16_t top_line = 1;
  // The keys that leave or jump to the end wait until the last line has been on the screen.
  bool must_read = false;
  // The colour pair in effect when the viewer was entered, given back when it returns.
  int16_t entry_foreground = 0;
  int16_t entry_background = 0;
};

struct Call {
  DoorIdentity identity;
  GameResult result;
  CallerInfo caller;
  SessionSettings settings;
  DosMachine dos;
  TimeRules time_rules;
  platform::Platform platform;
  OutputState output;
  PrintRequests requests;
  PauseState pauses;
  MachineState machine;
  GuardState guard;
  TimeState time;
  TransportChoice transport;
  KeyState keys;
  ViewerState viewer;
  ScoreState scores;
  // Uniform draws for the game, seeded by start-up.
  std::mt19937 random;
};

// Makes a call current for the lifetime of the scope (the program entry and each test).
class CallScope {
 public:
  explicit CallScope(Call& call);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Call* previous_;
};

Call& CurrentCall();
platform::Platform& Machine();

// Start-up's first step: the built-in values every call begins with.
void SetBuiltInValues(Call& call);

}  // namespace hostkit
