// The serial transport over termios.
#include "hostkit/platform/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostkit/platform/descriptor_io.h"
#include "hostkit/platform/line_signals.h"

namespace hostkit::platform {
namespace {

constexpr int kFlowXonXoff = 1;
constexpr int kFlowRtsCts = 2;

}  // namespace

std::unique_ptr<SerialLine> SerialLine::Open(const std::string& device, int flow_control,
                                             std::string& reason) {
  // Never the door's controlling terminal, and no wait for carrier at open.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = device + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SerialLine> line(new SerialLine(fd, true));
  if (isatty(fd) == 0 || !line->Configure(flow_control)) {
    reason = device + ": not a terminal";
    return nullptr;
  }
  return line;
}

std::unique_ptr<SerialLine> SerialLine::Adopt(int fd, int flow_control, std::string& reason) {
  if (fd < 0 || isatty(fd) == 0) {
    reason = "descriptor " + std::to_string(fd) + ": not a terminal";
    return nullptr;
  }
  std::unique_ptr<SerialLine> line(new SerialLine(fd, false));
  line->saved_flags_ = fcntl(fd, F_GETFL);
  if (line->saved_flags_ >= 0) fcntl(fd, F_SETFL, line->saved_flags_ | O_NONBLOCK);
  if (!line->Configure(flow_control)) {
    reason = "descriptor " + std::to_string(fd) + ": not a terminal";
    return nullptr;
  }
  return line;
}

SerialLine::SerialLine(int fd, bool owned)
    : BufferedLine(LineEnds::kAsSent), fd_(fd), owned_(owned) {}

SerialLine::~SerialLine() {
  Close();
}

bool SerialLine::Configure(int flow_control) {
  if (tcgetattr(fd_, &saved_) != 0) return false;
  settings_saved_ = true;
  termios raw = saved_;
  // Raw input and output; the speed, data bits, parity and stop bits stay as the board set them.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CREAD;
  raw.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if ((flow_control & kFlowXonXoff) != 0) raw.c_iflag |= IXON | IXOFF;
  if ((flow_control & kFlowRtsCts) != 0) raw.c_cflag |= CRTSCTS;
  // With the descriptor non-blocking, an empty read says EAGAIN and 0 means a hang-up.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) return false;
  int lines = 0;
  has_modem_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
  ignores_carrier_ = (raw.c_cflag & CLOCAL) != 0;
  return true;
}

void SerialLine::Pump() {
  if (hung_up_ || closed_) return;
  char buffer[4096];
  while (!received_.Full()) {
    const ssize_t n = ReadAvailable(fd_, FdKind::kNonBlocking, buffer, sizeof buffer);
    if (n < 0) {
      hung_up_ = true;
      return;
    }
    if (n == 0) return;
    received_.Add(std::string_view(buffer, static_cast<size_t>(n)));
    if (static_cast<size_t>(n) < sizeof buffer) return;
  }
}

void SerialLine::Send(std::string_view bytes) {
  if (hung_up_ || closed_ || bytes.empty()) return;
  // A line held back by flow control is waited on; with the carrier watch on, the wait ends
  // once carrier is lost. A request to stop ends it too.
  if (WriteAll(fd_, FdKind::kNonBlocking, bytes, [this] { return WaitForRoom(); }) ==
      WriteOutcome::kGone)
    hung_up_ = true;
}

// A line held back by flow control is waited on; with the carrier watch on, the wait ends once
// carrier is lost. A request to stop ends it too.
bool SerialLine::WaitForRoom() {
  const auto give_up = [this] {
    return hung_up_ || (carrier_watch_ == 1 && CarrierLost()) || TerminationRequested();
  };
  if (give_up()) return false;
  Pump();
  if (hung_up_) return false;
  return AwaitRoom(fd_, received_.Full() ? -1 : fd_) && !give_up();
}

void SerialLine::Abandon() {
  if (hung_up_ || closed_) return;
  SetDtr(false);
  hung_up_ = true;
}

bool SerialLine::CarrierLost() {
  if (closed_) return true;
  // A hang-up shows to the reads of the key polls and to the writes; while keys are held no
  // read comes, so the descriptor is asked, as on a socket.
  if (!hung_up_ && !received_.Empty() && PeerHasGone(fd_)) hung_up_ = true;
  if (hung_up_ || HangupSignalled()) return true;
  if (!has_modem_lines_) return false;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return errno == EIO;
  return (lines & TIOCM_CD) == 0;
}

void SerialLine::SetModemLine(int line, bool raised) {
  if (hung_up_ || closed_ || !has_modem_lines_) return;
  ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &line);
}

void SerialLine::SetDtr(bool raised) {
  SetModemLine(TIOCM_DTR, raised);
}

void SerialLine::SetRts(bool raised) {
  SetModemLine(TIOCM_RTS, raised);
}

void SerialLine::PurgeReceive() {
  received_.Clear();
  if (!hung_up_ && !closed_) tcflush(fd_, TCIFLUSH);
}

void SerialLine::Close() {
  if (closed_) return;
  closed_ = true;
  // TCSANOW: output held back by flow control must not keep the door from ending.
  if (settings_saved_) tcsetattr(fd_, TCSANOW, &saved_);
  if (owned_) {
    close(fd_);
  } else if (saved_flags_ >= 0) {
    fcntl(fd_, F_SETFL, saved_flags_);
  }
}

}  // namespace hostkit::platform
