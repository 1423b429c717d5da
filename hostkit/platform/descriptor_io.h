// Reading and writing the caller's descriptor: whole writes that wait for room without
// spinning, and reads that never block.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <string_view>

namespace hostkit::platform {

enum class FdKind {
  // A connected socket: send and recv with MSG_DONTWAIT, so its flags stay the board's.
  kSocket,
  // A descriptor shared with the board (standard input and output): blocking, left as it is;
  // reads only after poll has said there is something.
  kShared,
  // A descriptor of the door's own, in non-blocking mode.
  kNonBlocking,
};

enum class WriteOutcome {
  kWritten,
  // The other end has gone (closed, reset, hung up).
  kGone,
  // wait_for_room said so while the write waited for room.
  kGaveUp,
};

// Writes every byte: partial writes and interrupted calls are retried. When the descriptor
// takes nothing more, wait_for_room sleeps until it may (or something else happens) and
// returns false to give the write up.
WriteOutcome WriteAll(int fd, FdKind kind, std::string_view bytes,
                      const std::function<bool()>& wait_for_room);

// The plain wait for room: until room_fd can take bytes, input_fd (-1 when none) has input or
// hangs up, or SIGHUP or SIGTERM comes.
void WaitForRoomOrSignal(int room_fd, int input_fd);

// True once the other end has gone (shut, reset, hung up, a pipe's writer closed), seen without
// reading: also while bytes sent before the end are still unread, which a read shows only once
// they have all been taken.
bool PeerHasGone(int fd);

// What has arrived, without waiting: the number of bytes read into buffer, 0 when nothing is
// there now, -1 when the other end has gone (end of file, reset, hang-up).
ssize_t ReadAvailable(int fd, FdKind kind, char* buffer, size_t size);

}  // namespace hostkit::platform
