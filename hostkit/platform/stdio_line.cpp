// The standard input and output transport.
#include "hostkit/platform/stdio_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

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

}  // namespace

StdioLine::StdioLine(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), write_fd_(output_fd) {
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

bool StdioLine::DataWaiting() {
  if (received_.Empty()) Pump();
  return !received_.Empty();
}

uint8_t StdioLine::ReadByte() {
  if (received_.Empty()) Pump();
  return received_.Take();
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
  closed_ = true;
  CloseWriteSide();
  RestoreTerminal(restore_token_);
  restore_token_ = 0;
}

}  // namespace hostkit::platform
