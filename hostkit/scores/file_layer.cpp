// The file layer of the score module. Files are replaced by writing a temporary file beside
// them, syncing it, and renaming it over the old one: rename is atomic, on a local disk and over
// NFS alike, so a reader needs no lock to see a whole file, and a writer locks the lock file
// beside the table (lock_file.h), never the file it replaces.
//
// Links: the door folder is often writable by others (a group of board users, a share), so a
// link there may be a trap that makes the next game overwrite any file the door's user may
// write. A link is therefore followed only when its owner is the door's user or root, as for
// every file the door opens (door_file_links.h); the file then replaced is the one the chain
// ends at, written beside it and renamed over it, so that the sysop's link stays a link into
// the folder the sysop chose. Every other name is used as it is: rename replaces the name
// itself, never a file a link points to.
#include "hostkit/scores/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/platform/door_file_links.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/score_state.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// A stale handle (the file was replaced on the server since this open) is this often opened
// again at most.
constexpr int kMostReopens = 8;

// Writes all the bytes, through short writes and interruptions.
void WriteAll(int fd, std::string_view bytes, int32_t location) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno(errno, location);
    if (n == 0) FailWithErrno(ENOSPC, location);
    done += static_cast<size_t>(n);
  }
}

// Makes a rename in the folder durable. File systems that cannot sync a folder say EINVAL:
// there the rename is as durable as they make it.
void SyncFolder(const std::string& folder, int32_t location) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, location);
  const int synced = fsync(fd);
  const int err = errno;
  close(fd);
  if (synced != 0 && err != EINVAL) FailWithErrno(err, location);
}

// A temporary file beside the one it will replace: created new, with the replaced file's mode
// when there is one (otherwise as any new file of the door).
struct TempFile {
  std::string path;
  FileHandle file;

  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // A replacement that did not finish leaves no temporary file behind.
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

void CreateTemp(const std::string& target, TempFile& temp, int32_t location) {
  auto& files = Scores().files;
  const std::string pid = util::NumberText(getpid());
  while (true) {
    const std::string name =
        target + "." + pid + "-" + util::NumberText(++files.temp_counter) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;  // left by a process of the same number long ago
    if (fd < 0) FailWithErrno(errno, location);
    temp.path = name;
    temp.file = FileHandle(fd);
    break;
  }
  // The replacement keeps the old file's mode, and, made by root, its owner and group too: a
  // sysop's test game as root leaves the folder usable for the board's user.
  struct stat old {};
  if (lstat(target.c_str(), &old) != 0) return;
  if (geteuid() == 0 && fchown(temp.file.fd(), old.st_uid, old.st_gid) != 0)
    FailWithErrno(errno, location);
  if (fchmod(temp.file.fd(), old.st_mode & 07777) != 0) FailWithErrno(errno, location);
}

// The name part of a path.
std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a folder entry is a temporary file of a replacement of the named file: the name, a
// dot, a process number, a dash, a count and ".tmp".
bool IsTempOf(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name) || !entry.ends_with(".tmp")) return false;
  entry.remove_prefix(name.size());
  entry.remove_suffix(4);
  if (entry.empty() || entry.front() != '.') return false;
  entry.remove_prefix(1);
  const auto dash = entry.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == entry.size()) return false;
  for (size_t i = 0; i < entry.size(); ++i)
    if (i != dash && (entry[i] < '0' || entry[i] > '9')) return false;
  return true;
}

}  // namespace

int AtFileStep(FileStep step) {
  const auto& files = Scores().files;
  if (files.at_step) files.at_step(step);
  return files.fail_with ? files.fail_with(step) : 0;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The resolved name, with its trusted links followed.
std::string FileLayerPath(std::string_view dos_name, int32_t location) {
  platform::TrustedPath trusted = platform::FollowTrustedLinks(platform::ResolveDosPath(dos_name));
  if (!trusted.untrusted_link.empty()) {
    platform::DoorFileOpen refused;
    refused.outcome = platform::DoorFileOpen::Outcome::kUntrustedLink;
    FailOnFile(dos_name, refused, location);
  }
  if (trusted.error != 0) FailWithErrno(trusted.error, location, FileDetail(dos_name));
  return trusted.path;
}

FileHandle OpenExisting(const std::string& path, std::string_view dos_name, int32_t location) {
  for (int reopens = 0;; ++reopens) {
    AtFileStep(FileStep::kOpen);
    // The path ends at no link (FileLayerPath followed the trusted ones): a link put in its
    // place since is refused, not followed.
    platform::DoorFileOpen opened = platform::OpenDoorFileAt(
        path, platform::DoorFileKind::kScoreTable, /*for_update=*/false, /*follow_link=*/false);
    if (opened.outcome == platform::DoorFileOpen::Outcome::kFailed && opened.error == ESTALE &&
        reopens < kMostReopens)
      continue;
    if (FoundNothing(opened)) StopForMissingFile(dos_name);
    if (opened.outcome != platform::DoorFileOpen::Outcome::kOpened)
      FailOnFile(dos_name, opened, location);
    return std::move(opened.file);
  }
}

namespace {

// The failure of a read that ended with the errno.
[[noreturn]] void FailOnRead(int err, std::string_view dos_name, int32_t location) {
  if (err == EFBIG) {
    platform::DoorFileOpen too_large;
    too_large.outcome = platform::DoorFileOpen::Outcome::kTooLarge;
    too_large.kind = platform::DoorFileKind::kScoreTable;
    FailOnFile(dos_name, too_large, location);
  }
  FailWithErrno(err, location, FileDetail(dos_name));
}

}  // namespace

// Reads from the start to the end of the file, up to the size no score table comes near.
std::string ReadWholeFile(const FileHandle& file, std::string_view dos_name, int32_t location) {
  std::string bytes;
  const int err = platform::ReadDoorFile(file, platform::DoorFileKind::kScoreTable, bytes);
  if (err != 0) FailOnRead(err, dos_name, location);
  return bytes;
}

std::string ReadExisting(const std::string& path, std::string_view dos_name, int32_t open_location,
                         int32_t read_location, struct stat* info) {
  for (int reopens = 0;; ++reopens) {
    const FileHandle file = OpenExisting(path, dos_name, open_location);
    std::string bytes;
    int err = AtFileStep(FileStep::kRead);
    if (err == 0 && info != nullptr && fstat(file.fd(), info) != 0) err = errno;
    if (err == 0) err = platform::ReadDoorFile(file, platform::DoorFileKind::kScoreTable, bytes);
    if (err == ESTALE && reopens < kMostReopens) continue;
    if (err != 0) FailOnRead(err, dos_name, read_location);
    return bytes;
  }
}

void RemoveLeftovers(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name = NameOf(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTempOf(entry->d_name, name)) continue;
    // Only a file goes: the name is removed, never what a link points to.
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

namespace {

// Writes the new contents beside the file, then puts them in its place in one rename.
void ReplaceInSteps(const std::string& path, std::string_view bytes, int32_t location) {
  TempFile temp;
  AtFileStep(FileStep::kCreateTemp);
  CreateTemp(path, temp, location);
  const size_t half = bytes.size() / 2;
  WriteAll(temp.file.fd(), bytes.substr(0, half), location);
  AtFileStep(FileStep::kWriteHalf);
  WriteAll(temp.file.fd(), bytes.substr(half), location);
  AtFileStep(FileStep::kWriteRest);
  if (fsync(temp.file.fd()) != 0) FailWithErrno(errno, location);
  AtFileStep(FileStep::kSyncTemp);
  // Network file systems may report a failed write only when the file is closed.
  if (close(temp.file.Release()) != 0) FailWithErrno(errno, location);
  AtFileStep(FileStep::kCloseTemp);
  if (rename(temp.path.c_str(), path.c_str()) != 0) FailWithErrno(errno, location);
  temp.path.clear();
  AtFileStep(FileStep::kRename);
  SyncFolder(FolderOf(path), location);
  AtFileStep(FileStep::kSyncFolder);
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view dos_name, std::string_view bytes,
                 int32_t location) {
  // A device, a FIFO or a folder by that name is the sysop's mistake or a trap: renaming over it
  // would destroy it.
  struct stat old {};
  if (lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    platform::DoorFileOpen refused;
    refused.outcome = S_ISDIR(old.st_mode) ? platform::DoorFileOpen::Outcome::kDirectory
                                           : platform::DoorFileOpen::Outcome::kNotRegular;
    FailOnFile(dos_name, refused, location);
  }
  try {
    ReplaceInSteps(path, bytes, location);
  } catch (DoorFailure& failure) {
    if (failure.detail.empty()) failure.detail = FileDetail(dos_name);
    throw;
  }
}

}  // namespace hostkit
