// Appending to the error log under a whole-file lock, so that nodes never mix their lines.
#include "hostkit/input/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/platform/dos_path.h"

namespace hostkit {
namespace {

constexpr int32_t kLocLogOpen = 60200;
constexpr int32_t kLocLogWrite = 60201;

}  // namespace

// Appends one line to the error log, creating it when missing. The log is not opened for
// sharing: the lock keeps another node's line from being written in the middle of this one.
void AppendToErrorLog(const std::string& line) {
  const std::string path = platform::ResolveDosPath(Shared().ErrorLogPath);
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) FailWithErrno(errno, kLocLogOpen);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (fcntl(fd, F_SETLKW, &whole) != 0 && errno == EINTR) {
  }
  const std::string text = line + "\r\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      close(fd);
      FailWithErrno(err, kLocLogWrite);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) FailWithErrno(errno, kLocLogWrite);
}

}  // namespace hostkit
