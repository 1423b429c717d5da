// The standard input and output transport.
#include "hostkit/platform/stdio_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "hostkit/platform/descriptor_io.h"
#include "hostkit/platform/line_signals.h"
#include "hostkit/platform/terminal_guard.h"

namespace hostkit::platform {
namespace {

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

// The same terminal or pipe as fd, opened again without blocking; -1 when that cannot be done
// (a regular file, which never blocks, or a socket, which is sent to with MSG_DONTWAIT).
int ReopenNonBlocking(int fd, FdKind& kind) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return -1;
  if (S_ISSOCK(info.st_mode)) kind = FdKind::kSocket;
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int reopened = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (reopened >= 0) kind = FdKind::kNonBlocking;
  return reopened;
}

// The longest the end of a call waits for a terminal's queue to empty, and how long a pty's
// reader is given after the last send, whose queue a pty does not show.
constexpr int64_t kMostDrainNanos = 500'000'000;
constexpr int64_t kPtyReadNanos = 250'000'000;
constexpr int64_t kDrainStepNanos = 10'000'000;

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepNanos(int64_t nanos) {
  if (nanos <= 0) return;
  const timespec wait{static_cast<time_t>(nanos / 1'000'000'000),
                      static_cast<long>(nanos % 1'000'000'000)};
  nanosleep(&wait, nullptr);
}

// The slave side of a Unix 98 pty (majors 136 to 143), which boards make for their doors.
bool IsPtySlave(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned int device_major = major(info.st_rdev);
  return device_major >= 136 && device_major <= 143;
}

}  // namespace

StdioLine::StdioLine(int input_fd, int output_fd)
    : BufferedLine(LineEnds::kTerminal),
      input_fd_(input_fd),
      output_fd_(output_fd),
      write_fd_(output_fd) {
  if (const int reopened = ReopenNonBlocking(output_fd_, write_kind_); reopened >= 0)
    write_fd_ = reopened;
  SavedTerminal saved[2];
  int count = 0;
  if (isatty(input_fd_) != 0 && tcgetattr(input_fd_, &saved[count].settings) == 0) {
    // Every byte as typed, at once: no echo, no line editing, no CR to LF, no stripping of the
    // eighth bit, no signals from keys, and the door's own CR LF on output.
    termios raw = saved[count].settings;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved[count].fd = input_fd_;
    if (tcsetattr(input_fd_, TCSANOW, &raw) == 0) ++count;
  }
  if (isatty(output_fd_) != 0 && !SameTerminal(input_fd_, output_fd_) &&
      tcgetattr(output_fd_, &saved[count].settings) == 0) {
    termios plain = saved[count].settings;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    saved[count].fd = output_fd_;
    if (tcsetattr(output_fd_, TCSADRAIN, &plain) == 0) ++count;
  }
  // The settings come back at close, and at a crash too. The caller's screen gets no reset
  // sequence from the guard: what the door last sent stays.
  if (count > 0) restore_token_ = ArmTerminalRestore(-1, saved, count);
}

StdioLine::~StdioLine() {
  Close();
}

void StdioLine::Pump() {
  if (gone_ || closed_) return;
  char buffer[4096];
  while (!received_.Full()) {
    const ssize_t n = ReadAvailable(input_fd_, FdKind::kShared, buffer, sizeof buffer);
    if (n < 0) {
      gone_ = true;
      return;
    }
    if (n == 0) return;
    received_.Add(std::string_view(buffer, static_cast<size_t>(n)));
    // A short read took all there was.
    if (static_cast<size_t>(n) < sizeof buffer) return;
  }
}

void StdioLine::Send(std::string_view bytes) {
  if (gone_ || closed_ || bytes.empty()) return;
  if (WriteAll(write_fd_, write_kind_, bytes, [this] { return WaitForRoom(); }) ==
      WriteOutcome::kGone)
    gone_ = true;
  last_sent_nanos_ = MonotonicNow();
}

// Some boards (WWIV) relay the door's pty only while the door runs: what it wrote just before
// its exit stays in the pty unread, and the caller misses the last colour reset and line end.
// A terminal shows its unsent bytes (TIOCOUTQ), which are waited for; a pty always shows none,
// so its reader is given a moment after the last send instead. A caller who has gone, or a board
// that asked the door to end, is not waited for.
void StdioLine::LetTheReaderTakeTheRest() {
  if (gone_ || last_sent_nanos_ < 0 || HangupSignalled() || TerminationRequested()) return;
  if (isatty(output_fd_) != 1) return;
  const int64_t started = MonotonicNow();
  const int64_t give_up = started + kMostDrainNanos;
  for (int queued = 0; ioctl(output_fd_, TIOCOUTQ, &queued) == 0 && queued > 0;) {
    if (MonotonicNow() >= give_up || HangupSignalled()) return;
    SleepNanos(kDrainStepNanos);
  }
  if (IsPtySlave(output_fd_))
    SleepNanos(std::min(last_sent_nanos_ + kPtyReadNanos, give_up) - MonotonicNow());
}

bool StdioLine::WaitForRoom() {
  const auto give_up = [this] {
    return gone_ || (carrier_watch_ == 1 && HangupSignalled()) || TerminationRequested();
  };
  if (give_up()) return false;
  // End of input, or a hung-up terminal, means the caller is gone.
  Pump();
  if (gone_) return false;
  return AwaitRoom(write_fd_, received_.Full() ? -1 : input_fd_) && !give_up();
}

void StdioLine::CloseWriteSide() {
  if (write_fd_ != output_fd_) close(write_fd_);
  write_fd_ = output_fd_;
  write_kind_ = FdKind::kShared;
}

void StdioLine::Abandon() {
  gone_ = true;
  CloseWriteSide();
}

bool StdioLine::CarrierLost() {
  // End of input shows to the read of every key poll that finds the buffer empty, a gone
  // reader to the next write. While keys are held no read comes, so the descriptor is asked: a
  // caller who typed ahead and hung up is gone at once, as on a socket.
  if (!gone_ && !closed_ && !received_.Empty() && PeerHasGone(input_fd_)) gone_ = true;
  return gone_ || HangupSignalled();
}

void StdioLine::SetDtr(bool raised) {
  if (raised || gone_ || closed_) return;
  gone_ = true;
  CloseWriteSide();
  // The terminal is the board's again before the door lets go of it.
  RestoreTerminal(restore_token_);
  restore_token_ = 0;
  // Closed in place: the descriptors lead to /dev/null, so no later open takes their numbers.
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return;
  dup2(null_fd, input_fd_);
  dup2(null_fd, output_fd_);
  close(null_fd);
}

void StdioLine::PurgeReceive() {
  Pump();
  received_.Clear();
}

void StdioLine::Close() {
  if (closed_) return;
  LetTheReaderTakeTheRest();
  closed_ = true;
  CloseWriteSide();
  RestoreTerminal(restore_token_);
  restore_token_ = 0;
}

}  // namespace hostkit::platform
