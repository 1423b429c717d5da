// The machine services over the platform of the current call: the break guard, the file probe,
// the local screen's window, cursor and colour, the tick clock, pauses, idle waits, tones.
#include "hostkit/machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "hostkit/call.h"
#include "hostkit/input/time_check.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/platform/dos_path.h"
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

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kNanosPerMilli = 1'000'000;
// Idle waits start short and double up to a quarter of a second.
constexpr int kFirstIdleWaitMs = 10;
constexpr int kLongestIdleWaitMs = 250;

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

std::string CursorPosition(int row, int column) {
  return "\x1b[" + util::NumberText(row) + ";" + util::NumberText(column) + "H";
}

std::string ScrollRegion(int top, int bottom) {
  return "\x1b[" + util::NumberText(top) + ";" + util::NumberText(bottom) + "r";
}

// Scrolls whole rows top-bottom of the local screen: a terminal has no narrower window. New
// rows take the current colour. The cursor and the scroll region stay as they were.
void ScrollRows(int top, int bottom, int lines, bool up) {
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

// Follows the time of day, so that idle waits can end when a new second starts. The first
// guess is that seconds change on whole seconds of the monotonic clock (the Linux clock is made
// so); each new second seen puts the guess where it was observed, a little early so that
// drift shows as a second that has not come yet.
void WatchSeconds(MachineState& machine, int64_t now, const std::string& text) {
  if (machine.next_second_nanos < 0) {
    machine.next_second_nanos = (now / kNanosPerSecond + 1) * kNanosPerSecond;
  } else if (text != machine.second_text) {
    const int64_t expected = machine.next_second_nanos;
    const int64_t earliest = machine.looked_nanos + 1;
    const int64_t began = (expected >= earliest && expected <= now)
                              ? std::max(earliest, expected - kNanosPerMilli)
                              : earliest;
    machine.next_second_nanos = began + kNanosPerSecond;
    if (machine.next_second_nanos <= now)
      machine.next_second_nanos +=
          (now - machine.next_second_nanos) / kNanosPerSecond * kNanosPerSecond + kNanosPerSecond;
    machine.overdue_waits = 0;
  }
  machine.second_text = text;
  machine.looked_nanos = now;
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
  std::string shown(text);
  std::replace(shown.begin(), shown.end(), '\xff', ' ');
  Machine().console->Write(shown);
}

void ShowStopWithoutScreen(std::string_view text) {
  auto& console = *Machine().console;
  if (!console.Settled()) console.Settle(/*headless=*/true);
  if (!console.Headless()) return;
  std::string line(text);
  line += '\n';
  // Best effort: standard error may be closed, and nothing else is left to tell.
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

void ScrollWindowUp(int top, int /*left*/, int bottom, int /*right*/, int lines) {
  ScrollRows(top, bottom, lines, true);
}

void ScrollWindowDown(int top, int /*left*/, int bottom, int /*right*/, int lines) {
  ScrollRows(top, bottom, lines, false);
}

void KeepStatusRowFree() {
  ReadCursor();
  auto& shared = Shared();
  if (shared.CursorRow <= kTextRows) return;
  ScrollWindowUp(1, 1, kTextRows, 80, 1);
  shared.CursorRow = kTextRows;
  shared.CursorColumn = 1;
  StoreCursor();
}

void ReadCursor() {
  const auto& cursor = Machine().console->Cursor();
  Shared().CursorRow = static_cast<int16_t>(cursor.Row());
  Shared().CursorColumn = static_cast<int16_t>(cursor.Column());
}

void StoreCursor() {
  auto& console = *Machine().console;
  const int row = std::clamp<int>(Shared().CursorRow, 1, kScreenRows);
  const int column = std::clamp<int>(Shared().CursorColumn, 1, console.Cursor().Columns());
  console.Write(CursorPosition(row, column));
}

void SetLocalTextWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top >= bottom) return;
  auto& console = *Machine().console;
  const auto& cursor = console.Cursor();
  // Setting the region homes the cursor; the door expects it to stay put.
  console.Write(ScrollRegion(top, bottom) + CursorPosition(cursor.Row(), cursor.Column()));
}

void SetLocalColour(int foreground, int background) {
  std::string seq = "\x1b[0";
  const bool blink = foreground > 15;
  if (blink) foreground -= 16;
  if ((foreground & 8) != 0) seq += ";1";
  if (blink) seq += ";5";
  seq += ";3";
  seq += ColourMap[static_cast<size_t>(foreground & 7)];
  seq += ";4";
  seq += ColourMap[static_cast<size_t>(background & 7)];
  seq += 'm';
  Machine().console->Write(seq);
}

void ClearLocalTextArea() {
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
  auto& machine = CurrentCall().machine;
  auto& clock = *Machine().clock;
  const int64_t now = clock.MonotonicNanos();
  WatchSeconds(machine, now, clock.TimeOfDayText());
  // Right after a key or an output another one is likely: look again at once.
  if (machine.idle_waits == 0) {
    machine.idle_waits = 1;
    return;
  }
  int wait_ms =
      std::min(kFirstIdleWaitMs << std::min(machine.idle_waits - 1, 5), kLongestIdleWaitMs);
  if (machine.idle_waits < 16) ++machine.idle_waits;
  // No wait runs past the next second, which the time and inactivity checks count in. When
  // that second is overdue, short and lengthening waits find it.
  int until_second_ms;
  if (machine.next_second_nanos > now) {
    until_second_ms =
        static_cast<int>((machine.next_second_nanos - now + kNanosPerMilli - 1) / kNanosPerMilli);
  } else {
    until_second_ms = 1 << std::min(machine.overdue_waits, 8);
    ++machine.overdue_waits;
  }
  wait_ms = std::min(wait_ms, until_second_ms);
  // A caller's escape held back for the rest of its sequence settles when its wait is over.
  if (const int64_t settle = CurrentCall().keys.caller_keys.SettleAt(); settle >= 0)
    wait_ms = static_cast<int>(
        std::clamp<int64_t>((settle - now + kNanosPerMilli - 1) / kNanosPerMilli, 0, wait_ms));

  // A byte the line holds already (taken off its descriptor with others) is answered at once:
  // the descriptor no longer shows it.
  if (Machine().line->Holding()) return;
  std::array<int, 2> fds{};
  size_t count = 0;
  for (int fd : {Machine().console->KeyboardFd(), Machine().line->InputFd()})
    if (fd >= 0) fds[count++] = fd;
  clock.WaitForInput(std::span<const int>(fds.data(), count), wait_ms);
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

void PlayTone(int16_t hertz, double ticks) {
  const auto& shared = Shared();
  if (shared.SoundOption != 0 && (shared.SoundOption == 1 || shared.SoundEnabled == 1))
    Machine().speaker->Tone(hertz, ticks);
  CheckTimeLeft();
}

}  // namespace hostkit
