// The door's opens of its files. Every open is non-blocking, so that a FIFO without a writer
// cannot hold the door, goes through trusted links alone (door_file_links.h), and is then
// checked with fstat on the descriptor itself, so that what is used is what was checked: only
// a regular file of a sensible size. Reads stop at the kind's limit as well, for files whose
// size the system does not know in advance.
#include "hostkit/platform/door_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "hostkit/platform/door_file_links.h"
#include "hostkit/platform/dos_path.h"

namespace hostkit::platform {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

// The name with '\' read as '/', as every DOS-style name is used.
std::string WithSlashes(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Failures of an open that say the name may mean another file in another letter case.
bool NotThere(const DoorFileOpen& opened) {
  return opened.outcome == DoorFileOpen::Outcome::kFailed &&
         (opened.error == ENOENT || opened.error == ENOTDIR);
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Real files are a few kilobytes at most (the database under one megabyte); the limits only
// stop a hostile file from filling memory or holding the door for long.
int64_t DoorFileLimit(DoorFileKind kind) {
  switch (kind) {
    case DoorFileKind::kDropFile:
      return 4 * kMiB;
    case DoorFileKind::kPromptText:
    case DoorFileKind::kConfiguration:
    case DoorFileKind::kScoreTable:
      return 1 * kMiB;
    case DoorFileKind::kHelpText:
      return 16 * kMiB;
    case DoorFileKind::kDatabase:
      return 64 * kMiB;
    case DoorFileKind::kErrorLog:
      // Appended to, never read: it grows as long as the sysop keeps it.
      return std::numeric_limits<int64_t>::max();
  }
  return 1 * kMiB;
}

namespace {

// Opens the path with the flags (never blocking, never a controlling terminal, never handed to a
// child) and checks with fstat on the descriptor that what is open is a regular file of its
// kind's size.
DoorFileOpen OpenChecked(const std::string& path, DoorFileKind kind, int flags, unsigned mode,
                         bool follow_link) {
  DoorFileOpen opened;
  opened.path = path;
  opened.kind = kind;
  std::string open_path = path;
  if (follow_link) {
    TrustedPath trusted = FollowTrustedLinks(path);
    if (!trusted.untrusted_link.empty()) {
      opened.outcome = DoorFileOpen::Outcome::kUntrustedLink;
      opened.path = trusted.untrusted_link;
      return opened;
    }
    if (trusted.error != 0) {
      opened.error = trusted.error;
      return opened;
    }
    open_path = std::move(trusted.path);
  }
  FileHandle file(OpenWithoutLinks(open_path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
  if (!file.is_open()) {
    // A link that appeared since the path was followed, or the one a caller asked to refuse.
    if (errno == ELOOP) opened.outcome = DoorFileOpen::Outcome::kUntrustedLink;
    opened.error = errno;
    return opened;
  }
  struct stat info {};
  if (fstat(file.fd(), &info) != 0) {
    opened.error = errno;
    return opened;
  }
  if (S_ISDIR(info.st_mode)) {
    opened.outcome = DoorFileOpen::Outcome::kDirectory;
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.outcome = DoorFileOpen::Outcome::kNotRegular;
    return opened;
  }
  opened.size = info.st_size;
  if (info.st_size > DoorFileLimit(kind)) {
    opened.outcome = DoorFileOpen::Outcome::kTooLarge;
    return opened;
  }
  // Reads and writes of the file wait for the disk as any do; the status flags hold nothing
  // else but the append.
  if (fcntl(file.fd(), F_SETFL, flags & O_APPEND) != 0) {
    opened.error = errno;
    return opened;
  }
  opened.outcome = DoorFileOpen::Outcome::kOpened;
  opened.file = std::move(file);
  return opened;
}

}  // namespace

DoorFileOpen OpenDoorFileAt(const std::string& path, DoorFileKind kind, bool for_update,
                            bool follow_link) {
  return OpenChecked(path, kind, for_update ? O_RDWR : O_RDONLY, 0, follow_link);
}

DoorFileOpen OpenDoorFileToAppend(const std::string& path, DoorFileKind kind, unsigned mode) {
  return OpenChecked(path, kind, O_WRONLY | O_APPEND | O_CREAT, mode, /*follow_link=*/true);
}

DoorFileOpen OpenDoorFile(std::string_view dos_name, DoorFileKind kind) {
  const std::string exact = WithSlashes(dos_name);
  DoorFileOpen opened = OpenDoorFileAt(exact, kind);
  if (!NotThere(opened) || exact.empty()) return opened;
  const std::string resolved = ResolveDosPath(dos_name);
  if (resolved == exact) return opened;
  return OpenDoorFileAt(resolved, kind);
}

int ReadDoorFile(const FileHandle& file, DoorFileKind kind, std::string& bytes, int64_t size) {
  const int64_t limit = DoorFileLimit(kind);
  bytes.clear();
  struct stat info {};
  if (size < 0 && fstat(file.fd(), &info) == 0) size = info.st_size;
  if (size > 0 && size <= limit) bytes.reserve(static_cast<size_t>(size));
  char buffer[16384];
  off_t offset = 0;
  while (true) {
    const ssize_t n = pread(file.fd(), buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (static_cast<int64_t>(bytes.size()) + n > limit) return EFBIG;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
    // A short read that ends where the open's size said the file ends needs no read to confirm
    // the end; a file whose size the system does not know (it says 0) is read to its end.
    if (n < static_cast<ssize_t>(sizeof buffer) && size > 0 && offset == size) return 0;
  }
}

}  // namespace hostkit::platform
