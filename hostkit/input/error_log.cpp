// Appending to the error log. The log is opened as every other file of the door: without
// waiting (a FIFO by its name cannot hold the door), through trusted links alone, and only when
// it is a regular file. Nodes keep their lines apart with a lock, but the log may be read by
// anyone, and anyone who may read it may hold a lock on it: the door asks for the lock for a
// moment only, and then appends its one line without it, in one write.
#include "hostkit/input/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/door_file.h"
#include "hostkit/platform/dos_path.h"

namespace hostkit {
namespace {

constexpr int32_t kLocLogOpen = 60200;
constexpr int32_t kLocLogWrite = 60201;

// How often, and how far apart, the lock is asked for before the line goes without it.
constexpr int kLockTries = 10;
constexpr int64_t kLockTryNanos = 20'000'000;

void LockForAMoment(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (int tried = 1; fcntl(fd, F_OFD_SETLK, &whole) != 0; ++tried) {
    if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || tried >= kLockTries) return;
    Machine().clock->SleepNanos(kLockTryNanos);
  }
}

}  // namespace

// Appends one entry to the error log, creating it when missing.
void AppendToErrorLog(const std::string& line) {
  const std::string& name = Shared().ErrorLogPath;
  platform::DoorFileOpen opened = platform::OpenDoorFileToAppend(
      platform::ResolveDosPath(name), platform::DoorFileKind::kErrorLog, 0644);
  if (opened.outcome != platform::DoorFileOpen::Outcome::kOpened)
    FailOnFile(name, opened, kLocLogOpen);
  const int fd = opened.file.fd();
  LockForAMoment(fd);
  const std::string text = line + "\r\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno(errno, kLocLogWrite, FileDetail(name));
    if (n == 0) FailWithErrno(ENOSPC, kLocLogWrite, FileDetail(name));
    done += static_cast<size_t>(n);
  }
  if (close(opened.file.Release()) != 0) FailWithErrno(errno, kLocLogWrite, FileDetail(name));
}

}  // namespace hostkit
