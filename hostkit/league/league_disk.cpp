// The league's file work. Locks are open-file-description locks on a lock file of their own,
// because the league table is replaced by rename and a lock on a replaced file guards nothing.
#include "hostkit/league/league_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace hostkit::league {
namespace {

// Returns 0 once every byte is written, or the errno that stopped it. One write may take fewer
// bytes than offered, so done marks where the next one starts: of 10 bytes, if 6 are taken, the
// second call offers the last 4. Empty input returns 0 without a write.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing sets no errno, and without this the loop could turn forever.
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int synced = fsync(fd);
  // Kept before close, which may set errno itself.
  const int err = errno;
  close(fd);
  // File systems that cannot sync a folder say EINVAL: the rename is as durable as they make it.
  return synced != 0 && err != EINVAL ? err : 0;
}

}  // namespace

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and "b" gives ".". MakeFolders relies
// on these two ends to stop climbing.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

DiskRead ReadBoundedFile(const std::string& path, size_t most_bytes) {
  DiskRead read;
  // The help text's kind allows more than any league file; the league's own bound is checked
  // on the size the open saw and again on what was read.
  auto opened = platform::OpenDoorFileAt(path, platform::DoorFileKind::kHelpText,
                                         /*for_update=*/false, /*follow_link=*/false);
  using Outcome = platform::DoorFileOpen::Outcome;
  if (opened.outcome == Outcome::kFailed) {
    read.error = opened.error;
    // An open that refuses to follow a link reports ELOOP, so a link counts as not regular rather
    // than as a failure.
    read.outcome = opened.error == ENOENT  ? DiskRead::Outcome::kMissing
                   : opened.error == ELOOP ? DiskRead::Outcome::kNotRegular
                                           : DiskRead::Outcome::kFailed;
    return read;
  }
  if (opened.outcome == Outcome::kDirectory || opened.outcome == Outcome::kNotRegular) {
    read.outcome = DiskRead::Outcome::kNotRegular;
    return read;
  }
  if (opened.outcome == Outcome::kTooLarge || opened.size > static_cast<int64_t>(most_bytes)) {
    read.outcome = DiskRead::Outcome::kTooLarge;
    return read;
  }
  read.error = platform::ReadDoorFile(opened.file, platform::DoorFileKind::kHelpText, read.bytes,
                                      opened.size);
  // The outcome is still kFailed here, its starting value.
  if (read.error != 0) return read;
  // The file may have grown since the open. The bytes stay filled even when there are too many, so
  // a caller must look at the outcome before using them.
  read.outcome =
      read.bytes.size() > most_bytes ? DiskRead::Outcome::kTooLarge : DiskRead::Outcome::kRead;
  return read;
}

int ReplaceWholeFile(const std::string& path, std::string_view bytes, unsigned mode,
                     const ReplaceHook& hook, bool durable) {
  struct stat old {};
  // lstat sees a link itself, not its target. A name that does not exist yet passes, and the file
  // is then created.
  if (lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) return EINVAL;
  // In the same folder, so the rename stays within one file system; the process number keeps two
  // processes from sharing a temporary file.
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  // A leftover of an earlier process with the same number would make O_EXCL fail with EEXIST.
  unlink(temp.c_str());
  platform::FileHandle file(
      open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!file.is_open()) return errno;
  // The mode asked for, whatever the umask.
  int err = fchmod(file.fd(), mode) != 0 ? errno : 0;
  if (hook) hook(ReplaceStep::kTempCreated);
  const size_t half = bytes.size() / 2;
  if (err == 0) err = WriteAll(file.fd(), bytes.substr(0, half));
  if (err == 0 && hook) hook(ReplaceStep::kHalfWritten);
  if (err == 0) err = WriteAll(file.fd(), bytes.substr(half));
  if (err == 0 && durable && fsync(file.fd()) != 0) err = errno;
  // Closed by hand so that an error reported only at close still stops the rename.
  if (err == 0 && close(file.Release()) != 0) err = errno;
  // This step is reported without durable too, when no sync was done.
  if (err == 0 && hook) hook(ReplaceStep::kSynced);
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return err;
  }
  if (hook) hook(ReplaceStep::kRenamed);
  // An error from here comes after the rename: the new contents are already in place, and only the
  // folder's sync failed.
  return durable ? SyncFolder(FolderOf(path)) : 0;
}

LeagueLock::LeagueLock(const std::string& path)
    : file_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644)) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, and the write lock below needs a file open
  // for writing.
  if (!file_.is_open()) {
    error_ = errno;
    return;
  }
  struct stat info {};
  if (fstat(file_.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = EINVAL;
    return;
  }
  // The zeroed start and length cover the whole file, and the zeroed l_pid is what
  // open-file-description locks demand.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // A signal ends the wait with EINTR, and the wait is taken up again; any other error is kept for
  // error().
  while (fcntl(file_.fd(), F_OFD_SETLKW, &whole) != 0) {
    if (errno != EINTR) {
      error_ = errno;
      return;
    }
  }
}

int AppendLeagueLog(const std::string& path, const std::vector<std::string>& lines,
                    std::chrono::system_clock::time_point now) {
  if (lines.empty()) return 0;
  platform::FileHandle file(open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
  if (!file.is_open()) return errno;
  struct stat info {};
  if (fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return EINVAL;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S UTC ", &utc);
  std::string text;
  // All lines share one stamp and go out as one text, which O_APPEND puts at the end of the log.
  for (const std::string& line : lines) text += stamp + line + "\n";
  return WriteAll(file.fd(), text);
}

// Climbs until it meets a folder that exists, then makes the missing ones on the way back: for
// "/a/b/c" with only "/a" there, it makes "/a/b" and then "/a/b/c".
int MakeFolders(const std::string& path) {
  if (path.empty() || path == "/" || path == ".") return 0;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (const int err = MakeFolders(FolderOf(path)); err != 0) return err;
  // Another process may have made the folder since the stat, so EEXIST is no error.
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace hostkit::league
