// File work of the tool: whole reads opened as the door opens its files, and writes that land
// by an atomic rename.
#include "tools/twinclue_db/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hostkit/platform/door_file.h"

namespace twinclue::db {
namespace {

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// The mode for a new file: what a plain create would give.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A link is followed only when it belongs to the user running the tool or to root: one that
// another user planted (in a shared or a world-writable folder) could point anywhere the
// tool's user may read or write.
bool TrustedLink(const struct stat& link) {
  return link.st_uid == geteuid() || link.st_uid == 0;
}

// The file a path names once its symbolic links are followed: the link's own name is never
// replaced. A link whose target does not exist names that target, which the write creates.
std::string LinkTarget(const std::string& path, std::string& failure) {
  std::filesystem::path current(path);
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
    if (!TrustedLink(info)) {
      failure = "not following the link " + current.string() + ": it belongs to user " +
                std::to_string(info.st_uid) + ", not to the tool's user or root";
      return {};
    }
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) {
      failure = Reason("cannot follow the link", current.string(), error.value());
      return {};
    }
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  failure = Reason("cannot follow the link", path, ELOOP);
  return {};
}

// What the target is, when it is something the database must not replace; "" for a regular
// file.
std::string NotAFileToReplace(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return "";
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "something else";
}

// Writes every byte to fd, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::string& bytes) {
  using hostkit::platform::DoorFileKind;
  using Outcome = hostkit::platform::DoorFileOpen::Outcome;
  std::string failure;
  const std::string resolved = LinkTarget(path, failure);
  if (!failure.empty()) return failure;
  // The links were checked above: one put in their place since is refused, not followed.
  auto opened = hostkit::platform::OpenDoorFileAt(resolved, DoorFileKind::kDatabase,
                                                  /*for_update=*/false, /*follow_link=*/false);
  const std::string named = resolved == path ? "it" : resolved;
  switch (opened.outcome) {
    case Outcome::kOpened:
      break;
    case Outcome::kFailed:
    case Outcome::kUntrustedLink:  // a link put in the place of the checked one
      return Reason("cannot open", path, opened.error);
    case Outcome::kDirectory:
      return "not reading " + path + ": " + named + " is a folder, not a regular file";
    case Outcome::kNotRegular: {
      struct stat info {};
      const std::string what = stat(resolved.c_str(), &info) == 0 ? NotAFileToReplace(info) : "";
      return "not reading " + path + ": " + named + " is " + (what.empty() ? "" : what + ", ") +
             "not a regular file";
    }
    case Outcome::kTooLarge:
      return "not reading " + path + ": " + std::to_string(opened.size) + " bytes, more than the " +
             std::to_string(hostkit::platform::DoorFileLimit(DoorFileKind::kDatabase)) +
             " a puzzle file may hold";
  }
  if (const int error =
          hostkit::platform::ReadDoorFile(opened.file, DoorFileKind::kDatabase, bytes, opened.size);
      error != 0) {
    bytes.clear();
    if (error == EFBIG)
      return "not reading " + path + ": more than the " +
             std::to_string(hostkit::platform::DoorFileLimit(DoorFileKind::kDatabase)) +
             " bytes a puzzle file may hold";
    return Reason("cannot read", path, error);
  }
  return "";
}

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string failure;
  const std::string resolved = LinkTarget(path, failure);
  if (!failure.empty()) return failure;
  // Only a regular file is replaced, or a new one made: a device, a FIFO or a folder in its
  // place stays as it is.
  mode_t mode = NewFileMode();
  struct stat existing {};
  if (stat(resolved.c_str(), &existing) == 0) {
    if (const std::string what = NotAFileToReplace(existing); !what.empty())
      return "not writing " + path + ": " + (resolved == path ? "it" : resolved) + " is " + what +
             ", not a regular file";
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Reason("cannot write", path, errno);
  }

  const std::filesystem::path target(resolved);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A hidden name in the same folder, so the rename stays within one file system.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Reason("cannot create a file beside", path, errno);

  int error = 0;
  errno = 0;
  if (!WriteAll(fd, bytes) || fsync(fd) != 0 || fchmod(fd, mode) != 0)
    error = errno != 0 ? errno : EIO;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), resolved.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Reason("cannot write", path, error);
  }
  // The rename itself reaches the disk with the folder.
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return "";
}

}  // namespace twinclue::db
