// The machine services over the platform of the current call: the break guard, the file probe,
// the local screen's window, cursor and colour, the tick clock, pauses, idle waits, tones.
#include "hostkit/machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "hostkit/call.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/platform/key_decoder.h"
#include "hostkit/time_rules.h"
#include "hostkit/util/colour_sequence.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// Set by the break-key handler. A signal handler may only store into a volatile sig_atomic_t
// at file scope, so this one flag cannot live in the call; everything else does.
volatile sig_atomic_t break_pressed = 0;

void OnBreakKey(int /*signal_number*/) {
  break_pressed = 1;
}

constexpr int kTextRows = platform::kTextRows;
constexpr int kScreenRows = platform::kStatusRow;
// DOS tested at most 79 characters of a name; Linux paths of boards are often longer, and a
// cut one would report a present drop file as missing. The system's own limit holds instead.
constexpr int kProbeNameLimit = 4095;

// The PC's tick runs at 1193182/65536 per second; as a fraction of nanoseconds, reduced by 2.
constexpr uint64_t kTickNumerator = 596591;
constexpr uint64_t kTickDenominator = 32768ULL * 1'000'000'000ULL;
// Nanoseconds times the numerator need more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

// Once the call must end, a caller who takes no bytes gets this long before the line is
// dropped.
constexpr int64_t kRoomGraceNanos = 3'000'000'000;
// Gathered output is sent before it grows past this.
constexpr size_t kGatherLimit = 16 * 1024;

// Ticks since the monotonic clock's origin.
uint64_t TicksAt(int64_t nanos) {
  if (nanos < 0) nanos = 0;
  return static_cast<uint64_t>(static_cast<Wide>(nanos) * kTickNumerator / kTickDenominator);
}

// The first nanosecond at which the tick counter shows tick.
int64_t TickStartNanos(uint64_t tick) {
  return static_cast<int64_t>((static_cast<Wide>(tick) * kTickDenominator + kTickNumerator - 1) /
                              kTickNumerator);
}

// A local screen nobody sees drops whatever it is given: the sequences for it are not made.
bool NobodySees() {
  return Machine().console->Headless();
}

std::string CursorPosition(int row, int column) {
  return "\x1b[" + util::NumberText(row) + ";" + util::NumberText(column) + "H";
}

std::string ScrollRegion(int top, int bottom) {
  return "\x1b[" + util::NumberText(top) + ";" + util::NumberText(bottom) + "r";
}

// Scrolls whole rows top-bottom of the local screen: a terminal has no narrower window. New
// rows take the current colour. The cursor and the scroll region stay as they were.
void ScrollRows(int top, int bottom, int lines, bool up) {
  if (NobodySees()) return;
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top > bottom || lines < 0) return;
  auto& console = *Machine().console;
  const auto& cursor = console.Cursor();
  const int height = bottom - top + 1;
  std::string seq;
  if (lines == 0 || lines >= height) {
    // The whole window blanks, as the video firmware does for 0 or the window's height.
    for (int row = top; row <= bottom; ++row) seq += CursorPosition(row, 1) + "\x1b[2K";
  } else {
    // LF on the region's last row and reverse index on its first scroll just the region, on
    // every terminal.
    const bool own_region = top != cursor.ScrollTop() || bottom != cursor.ScrollBottom();
    if (own_region) seq += ScrollRegion(top, bottom);
    seq += CursorPosition(up ? bottom : top, 1);
    for (int i = 0; i < lines; ++i) seq += up ? "\n" : "\x1bM";
    if (own_region) seq += ScrollRegion(cursor.ScrollTop(), cursor.ScrollBottom());
  }
  seq += CursorPosition(cursor.Row(), cursor.Column());
  console.Write(seq);
}

}  // namespace

void HookBreakKeys() {
  auto& machine = CurrentCall().machine;
  if (machine.break_guard_installed) return;
  break_pressed = 0;
  struct sigaction action {};
  action.sa_handler = OnBreakKey;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &machine.saved_sigint);
  sigaction(SIGQUIT, &action, &machine.saved_sigquit);
  machine.break_guard_installed = true;
}

void RestoreBreakKeys() {
  auto& machine = CurrentCall().machine;
  if (!machine.break_guard_installed) return;
  // Quit (the Ctrl-Break of a PC) first, then interrupt.
  sigaction(SIGQUIT, &machine.saved_sigquit, nullptr);
  sigaction(SIGINT, &machine.saved_sigint, nullptr);
  machine.break_guard_installed = false;
}

int16_t TakeBreakFlag() {
  const bool pressed = break_pressed != 0;
  break_pressed = 0;
  return pressed ? -1 : 0;
}

int16_t SharingLoaded() {
  return -1;
}

void SetSharingRetries(int16_t /*retries*/, int16_t /*delay*/) {}

int16_t ProbeFileOpen(std::string_view name) {
  name = name.substr(0, std::min<size_t>(name.size(), kProbeNameLimit));
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return 0;
  const std::string path = platform::ResolveDosPath(name);
  // Non-blocking, so that a FIFO cannot hold the probe; a directory is no file to read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  const bool readable = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return readable ? -1 : 0;
}

void ConsoleWrite(std::string_view text) {
  // 255 is a blank on the PC's screen; the door's texts use it so.
  auto& platform = Machine();
  if (!NobodySees()) {
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '\xff', ' ');
    platform.console->Write(shown);
  }
  if (platform.line->Gathered().size() + platform.console->Gathered().size() > kGatherLimit)
    FlushOutput();
}

void ScrollWindowUp(int top, int /*left*/, int bottom, int /*right*/, int lines) {
  ScrollRows(top, bottom, lines, true);
}

void ScrollWindowDown(int top, int /*left*/, int bottom, int /*right*/, int lines) {
  ScrollRows(top, bottom, lines, false);
}

void KeepStatusRowFree() {
  ReadCursor();
  auto& call = CurrentCall();
  if (call.output.cursor_row <= kTextRows) return;
  ScrollWindowUp(1, 1, kTextRows, 80, 1);
  call.output.cursor_row = kTextRows;
  call.output.cursor_column = 1;
  StoreCursor();
}

void ReadCursor() {
  const auto& cursor = Machine().console->Cursor();
  CurrentCall().output.cursor_row = static_cast<int16_t>(cursor.Row());
  CurrentCall().output.cursor_column = static_cast<int16_t>(cursor.Column());
}

void StoreCursor() {
  if (NobodySees()) return;
  auto& console = *Machine().console;
  const int row = std::clamp<int>(CurrentCall().output.cursor_row, 1, kScreenRows);
  const int column =
      std::clamp<int>(CurrentCall().output.cursor_column, 1, console.Cursor().Columns());
  console.Write(CursorPosition(row, column));
}

void SetLocalTextWindow(int top, int bottom) {
  if (NobodySees()) return;
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top >= bottom) return;
  auto& console = *Machine().console;
  const auto& cursor = console.Cursor();
  // Setting the region homes the cursor; the door expects it to stay put.
  console.Write(ScrollRegion(top, bottom) + CursorPosition(cursor.Row(), cursor.Column()));
}

void SetLocalColour(int foreground, int background) {
  if (NobodySees()) return;
  const bool blink = foreground > 15;
  if (blink) foreground -= 16;
  const std::string seq =
      util::ColourSequence("\x1b", (foreground & 8) != 0, blink, foreground, background);
  Machine().console->Write(seq);
}

void ClearLocalTextArea() {
  if (NobodySees()) return;
  auto& console = *Machine().console;
  const int top = console.Cursor().ScrollTop();
  const int bottom = console.Cursor().ScrollBottom();
  // Row by row, so that rows outside the window (the status bar) stay.
  std::string seq;
  for (int row = top; row <= bottom; ++row) seq += CursorPosition(row, 1) + "\x1b[2K";
  seq += CursorPosition(top, 1);
  console.Write(seq);
}

void GetDosVersion(int16_t& major, int16_t& minor) {
  major = 7;
  minor = 0;
}

int16_t DetectMultitasker() {
  return -1;
}

void ReleaseTimeSlice() {
  ReleaseTimeSliceWithin(0);
}

void ReleaseTimeSliceWithin(int32_t wall_seconds) {
  auto& machine = CurrentCall().machine;
  // Right after a key or an output another one is likely: look again at once.
  if (machine.idle_waits == 0) {
    machine.idle_waits = 1;
    return;
  }
  auto& platform = Machine();
  // What the door has printed is on its way before it sleeps. A caller found gone by that
  // send is noticed by the next poll, without a sleep first.
  if (FlushOutput() && CurrentCall().settings.com_port != 0 && platform.line->CarrierLost()) return;
  // A byte the line holds already (taken off its descriptor with others) is answered at once:
  // the descriptor no longer shows it.
  if (platform.line->Holding()) return;

  // Asleep until a key, the caller's bytes or a hang-up, a signal, or the next second at which
  // a time rule can change something (counted on the monotonic clock, which no change of the
  // time of day moves).
  platform::WaitSet set;
  set.input_fds[0] = platform.console->KeyboardFd();
  set.input_fds[1] = platform.line->InputFd();
  set.until_nanos = NextTimeRuleNanos();
  if (wall_seconds > 0) set.wall_seconds = wall_seconds;
  auto& clock = *platform.clock;
  int64_t look_again = platform.line->CarrierCheckNanos();
  // A lone escape is a key once nothing has followed it for a while.
  if (platform.console->Holding() && (look_again == 0 || look_again > platform::kEscapeWaitNanos))
    look_again = platform::kEscapeWaitNanos;
  if (look_again > 0)
    set.until_nanos = std::min(set.until_nanos, clock.MonotonicNanos() + look_again);
  // A caller's escape held back for the rest of its sequence settles when its wait is over.
  if (const int64_t settle = CurrentCall().keys.caller_keys.SettleAt(); settle >= 0)
    set.until_nanos = std::min(set.until_nanos, settle);
  clock.Wait(set);
}

bool WaitForRoom(int room_fd, int input_fd) {
  auto& machine = CurrentCall().machine;
  auto& clock = *Machine().clock;
  platform::WaitSet set;
  set.room_fd = room_fd;
  set.input_fds[0] = input_fd;
  const int64_t must_end = CallMustEndNanos();
  const int64_t now = clock.MonotonicNanos();
  if (must_end > now) {
    set.until_nanos = must_end;
  } else {
    // The call has to end but the caller takes nothing: a few seconds more, then the line is
    // given up, and the end goes on as after a hang-up instead of waiting to say goodbye.
    if (machine.room_grace_until < 0) machine.room_grace_until = now + kRoomGraceNanos;
    if (now >= machine.room_grace_until) {
      Machine().line->Abandon();
      return false;
    }
    set.until_nanos = machine.room_grace_until;
  }
  const int64_t carrier_check = Machine().line->CarrierCheckNanos();
  if (carrier_check > 0) set.until_nanos = std::min(set.until_nanos, now + carrier_check);
  clock.Wait(set);
  return true;
}

bool FlushOutput() {
  auto& platform = Machine();
  // The caller's copy first: the sysop's screen may be slower, and only the caller is waiting.
  const bool sent = !platform.line->Gathered().empty();
  platform.line->Flush();
  platform.console->Flush();
  return sent;
}

void SendToCaller(std::string_view bytes) {
  auto& platform = Machine();
  platform.line->Gather(bytes);
  if (platform.line->Gathered().size() + platform.console->Gathered().size() > kGatherLimit)
    FlushOutput();
}

void NoteActivity() {
  CurrentCall().machine.idle_waits = 0;
}

void SetExitCode(int code) {
  CurrentCall().machine.exit_code = code & 0xFF;
}

int ExitCode() {
  return CurrentCall().machine.exit_code;
}

uint32_t TickCount() {
  return static_cast<uint32_t>(TicksAt(Machine().clock->MonotonicNanos()));
}

void WaitTicks(uint16_t ticks) {
  if (ticks == 0) return;
  // What was printed before the pause is on the screen while it lasts. A caller found gone by
  // that send is not waited for, unless a modem's commands need the pause.
  auto& line = *Machine().line;
  if (FlushOutput() && CurrentCall().settings.com_port != 0 && !line.HasModem() &&
      line.CarrierLost())
    return;
  auto& clock = *Machine().clock;
  const uint64_t target = TicksAt(clock.MonotonicNanos()) + ticks;
  // One sleep to the moment the counter reaches the target; again only if woken early.
  for (int64_t now = clock.MonotonicNanos(); TicksAt(now) < target; now = clock.MonotonicNanos())
    clock.SleepNanos(std::max<int64_t>(TickStartNanos(target) - now, 1));
}

void Pause(double seconds) {
  // The tick counter holds 16 bits of ticks; NaN and negative times wait nothing.
  const double ticks = std::min(seconds * 18, 65535.0);
  if (!(ticks > 0)) return;
  WaitTicks(static_cast<uint16_t>(util::RoundHalfEven(ticks)));
}

std::string SystemDateText() {
  return Machine().clock->DateText();
}

std::string SystemTimeText() {
  return Machine().clock->TimeOfDayText();
}

}  // namespace hostkit
