// The file layer of the score module. Locks are open-file-description locks: they belong to the
// one open of the file that took them, so that no other open and close of the same file in this
// process (a file probe, a second read) can drop them, as it would drop a classic per-process
// lock. Files are replaced by writing a temporary file beside them, syncing it, and renaming it
// over the old one: rename is atomic, on a local disk and over NFS alike.
//
// Links: the door folder is often writable by others (a group of board users, a share), so a
// link there may be a trap that makes the next game overwrite any file the door's user may
// write. A link is therefore followed only when its owner is the door's user or root, hop by
// hop; the file then replaced is the one the chain ends at, written beside it and renamed over
// it, so that the sysop's link stays a link into the folder the sysop chose. Every other name
// is used as it is: rename replaces the name itself, never a file a link points to.
#include "hostkit/scores/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/scores/score_state.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// Gives the test hook its turn at a step.
void AtStep(FileStep step) {
  const auto& hook = Scores().files.at_step;
  if (hook) hook(step);
}

// Waits for a whole-file lock on the open file.
void LockWhole(int fd, LockKind kind, int32_t location) {
  struct flock whole {};
  whole.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  whole.l_pid = 0;
  while (fcntl(fd, F_OFD_SETLKW, &whole) != 0) {
    if (errno != EINTR) FailWithErrno(errno, location);
  }
}

// Whether the path still names the file that is open: another node may have renamed a new file
// over it while this one waited for the lock.
bool StillNamed(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fd, &open_file) != 0) return false;
  if (lstat(path.c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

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

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
  struct stat old {};
  if (lstat(target.c_str(), &old) == 0 && fchmod(temp.file.fd(), old.st_mode & 07777) != 0)
    FailWithErrno(errno, location);
}

}  // namespace

// The resolved name, and the end of a chain of trusted links.
std::string FileLayerPath(std::string_view dos_name, int32_t location) {
  std::string path = platform::ResolveDosPath(dos_name);
  // As many links as the system itself follows in one name.
  constexpr int kMostLinks = 40;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (info.st_uid != geteuid() && info.st_uid != 0)
      throw DoorFailure{
          kErrPermissionDenied, location,
          FileDetail(dos_name, "is a link that neither the door's user nor root made")};
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) FailWithErrno(errno, location, FileDetail(dos_name));
    const std::string to(target, static_cast<size_t>(n));
    path = !to.empty() && to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
  FailWithErrno(ELOOP, location, FileDetail(dos_name));
}

// Opens and, when asked, locks the file the path names.
FileHandle OpenExisting(const std::string& path, std::string_view dos_name, LockKind kind,
                        bool lock, int32_t location) {
  // An exclusive lock is a write lock, which only a descriptor open for writing may take.
  const bool for_update = lock && kind == LockKind::kExclusive;
  const auto started = std::chrono::steady_clock::now();
  while (true) {
    AtStep(FileStep::kOpen);
    // The path ends at no link (FileLayerPath followed the trusted ones): a link put in its
    // place since is refused, not followed.
    platform::DoorFileOpen opened = platform::OpenDoorFileAt(
        path, platform::DoorFileKind::kScoreTable, for_update, /*follow_link=*/false);
    if (FoundNothing(opened)) StopForMissingFile(dos_name);
    if (opened.outcome != platform::DoorFileOpen::Outcome::kOpened)
      FailOnFile(dos_name, opened, location);
    FileHandle file = std::move(opened.file);
    if (!lock) return file;
    AtStep(FileStep::kLock);
    LockWhole(file.fd(), kind, location);
    if (StillNamed(file.fd(), path)) {
      Scores().files.last_lock_wait_nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count();
      return file;
    }
  }
}

// Reads from the start to the end of the file, up to the size no score table comes near.
std::string ReadWholeFile(const FileHandle& file, std::string_view dos_name, int32_t location) {
  std::string bytes;
  const int err = platform::ReadDoorFile(file, platform::DoorFileKind::kScoreTable, bytes);
  if (err == EFBIG) {
    platform::DoorFileOpen too_large;
    too_large.outcome = platform::DoorFileOpen::Outcome::kTooLarge;
    too_large.kind = platform::DoorFileKind::kScoreTable;
    FailOnFile(dos_name, too_large, location);
  }
  if (err != 0) FailWithErrno(err, location, FileDetail(dos_name));
  return bytes;
}

namespace {

// Writes the new contents beside the file, then puts them in its place in one rename.
void ReplaceInSteps(const std::string& path, std::string_view bytes, int32_t location) {
  TempFile temp;
  AtStep(FileStep::kCreateTemp);
  CreateTemp(path, temp, location);
  const size_t half = bytes.size() / 2;
  WriteAll(temp.file.fd(), bytes.substr(0, half), location);
  AtStep(FileStep::kWriteHalf);
  WriteAll(temp.file.fd(), bytes.substr(half), location);
  AtStep(FileStep::kWriteRest);
  if (fsync(temp.file.fd()) != 0) FailWithErrno(errno, location);
  AtStep(FileStep::kSyncTemp);
  // Network file systems may report a failed write only when the file is closed.
  if (close(temp.file.Release()) != 0) FailWithErrno(errno, location);
  AtStep(FileStep::kCloseTemp);
  if (rename(temp.path.c_str(), path.c_str()) != 0) FailWithErrno(errno, location);
  temp.path.clear();
  AtStep(FileStep::kRename);
  SyncFolder(FolderOf(path), location);
  AtStep(FileStep::kSyncFolder);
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
