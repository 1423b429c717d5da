// The system calls behind every transport's sends and receives.
#include "hostkit/platform/descriptor_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "hostkit/platform/line_signals.h"

namespace hostkit::platform {
namespace {

ssize_t WriteOnce(int fd, FdKind kind, std::string_view bytes) {
  if (kind == FdKind::kSocket)
    return send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return write(fd, bytes.data(), bytes.size());
}

}  // namespace

WriteOutcome WriteAll(int fd, FdKind kind, std::string_view bytes,
                      const std::function<bool()>& wait_for_room) {
  while (!bytes.empty()) {
    const ssize_t n = WriteOnce(fd, kind, bytes);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    // A full buffer, or a signal that stopped a blocked write (it may have been the one that
    // says to stop).
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (wait_for_room && !wait_for_room()) return WriteOutcome::kGaveUp;
      continue;
    }
    // EPIPE, ECONNRESET, EIO of a hung-up terminal, a closed descriptor: the caller is gone.
    return WriteOutcome::kGone;
  }
  return WriteOutcome::kWritten;
}

void WaitForRoomOrSignal(int room_fd, int input_fd) {
  pollfd polls[3];
  nfds_t count = 0;
  polls[count++] = {room_fd, POLLOUT, 0};
  if (input_fd >= 0) polls[count++] = {input_fd, POLLIN, 0};
  const int wake = SignalWakeFd();
  if (wake >= 0) polls[count++] = {wake, POLLIN, 0};
  if (poll(polls, count, -1) > 0 && wake >= 0 && polls[count - 1].revents != 0) ClearSignalWake();
}

bool PeerHasGone(int fd) {
  // POLLRDHUP tells a socket whose peer shut its sending side; a terminal or a pipe shows the
  // end as POLLHUP.
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

ssize_t ReadAvailable(int fd, FdKind kind, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = 0;
    if (kind == FdKind::kSocket) {
      n = recv(fd, buffer, size, MSG_DONTWAIT);
    } else {
      if (kind == FdKind::kShared) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 0);
        if (ready < 0) return errno == EINTR ? 0 : -1;
        if (ready == 0) return 0;
        if ((p.revents & POLLNVAL) != 0) return -1;
      }
      n = read(fd, buffer, size);
    }
    if (n > 0) return n;
    if (n == 0) return size == 0 ? 0 : -1;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

}  // namespace hostkit::platform
