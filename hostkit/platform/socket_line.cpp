// The telnet socket transport.
#include "hostkit/platform/socket_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hostkit/platform/descriptor_io.h"
#include "hostkit/platform/line_signals.h"

namespace hostkit::platform {

SocketLine::SocketLine(int fd) : BufferedLine(LineEnds::kAsSent), fd_(fd) {
  int nodelay = 0;
  socklen_t size = sizeof nodelay;
  if (getsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size) == 0) {
    saved_nodelay_ = nodelay;
    // With Nagle's algorithm on, the client's delayed acknowledgement would hold the rest of a
    // screen back by about 40 ms.
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
}

SocketLine::~SocketLine() {
  Close();
}

void SocketLine::Pump() {
  if (gone_ || closed_) return;
  char buffer[4096];
  while (!received_.Full()) {
    const ssize_t n = ReadAvailable(fd_, FdKind::kSocket, buffer, sizeof buffer);
    if (n < 0) {
      gone_ = true;
      return;
    }
    if (n == 0) return;
    decoded_.clear();
    reader_.Read(std::string_view(buffer, static_cast<size_t>(n)), decoded_);
    received_.Add(decoded_);
    // A short read took all there was.
    if (static_cast<size_t>(n) < sizeof buffer) return;
  }
}

void SocketLine::Send(std::string_view bytes) {
  if (gone_ || closed_ || bytes.empty()) return;
  outgoing_.clear();
  AppendTelnetEscaped(bytes, outgoing_);
  if (WriteAll(fd_, FdKind::kSocket, outgoing_, [this] { return WaitForRoom(); }) ==
      WriteOutcome::kGone)
    gone_ = true;
}

bool SocketLine::WaitForRoom() {
  const auto give_up = [this] {
    return gone_ || (carrier_watch_ == 1 && HangupSignalled()) || TerminationRequested();
  };
  if (give_up()) return false;
  // A caller who has closed its side (end of file) or reset the connection is gone, also
  // behind keys still held.
  Pump();
  if (!gone_ && !shut_by_peer_ && !received_.Empty() && PeerHasGone(fd_)) shut_by_peer_ = true;
  if (gone_ || shut_by_peer_) return false;
  return AwaitRoom(fd_, received_.Full() ? -1 : fd_) && !give_up();
}

void SocketLine::Abandon() {
  if (gone_ || closed_) return;
  shutdown(fd_, SHUT_RDWR);
  gone_ = true;
}

bool SocketLine::CarrierLost() {
  // A close shows as end of file to the read of every key poll that finds the buffer empty, and a
  // reset to the next send, so then the test costs no system call. While keys are held no read
  // comes, so the socket is asked: a caller who typed ahead and hung up is gone at once, as when
  // a modem drops carrier with keys still in its buffer.
  if (!gone_ && !closed_ && !shut_by_peer_ && !received_.Empty() && PeerHasGone(fd_))
    shut_by_peer_ = true;
  return gone_ || shut_by_peer_ || HangupSignalled();
}

void SocketLine::SetDtr(bool raised) {
  if (raised || gone_ || closed_) return;
  shutdown(fd_, SHUT_RDWR);
  gone_ = true;
}

void SocketLine::PurgeReceive() {
  Pump();
  received_.Clear();
}

void SocketLine::Close() {
  if (closed_) return;
  closed_ = true;
  if (saved_nodelay_ == 0 && !gone_)
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &saved_nodelay_, sizeof saved_nodelay_);
  close(fd_);
}

}  // namespace hostkit::platform
