// The per-call object: the shared record, the machine the call runs on, and the private state
// of the library's modules. Exactly one is current at a time.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hostkit/platform/caller_keys.h"
#include "hostkit/platform/platform.h"
#include "hostkit/scores/score_state.h"
#include "hostkit/shared.h"

namespace hostkit {

// State of the print path that no other module reads.
struct OutputState {
  int16_t SuppressLineEnd = 0;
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
};

// The time rules' own count: whole seconds of the monotonic clock, which midnight, daylight
// saving and a clock that is set never move. The wall clock only gives what is shown.
struct TimeState {
  // The second the caller's allowance is counted from (start-up).
  int64_t start_second = 0;
  // The second the current idle period began (the key poll, at its first poll after a key).
  int64_t idle_since_second = 0;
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
  SharedRecord shared;
  platform::Platform platform;
  OutputState output;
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

}  // namespace hostkit
