// The recording lock. It is not taken on the table itself, for two reasons: a lock on a file
// that another machine renames a new table over goes stale (NFS answers ESTALE), and anyone who
// may read the table may hold a read lock on it for ever. The lock file is never renamed or
// removed, and no one but the door's user can open it (or, in a folder that the nodes' users
// share through its group, that group), so no one else can hold the lock the nodes wait for.
//
// The wait polls with a lock request that never blocks, between sleeps on the call's clock:
// a hang-up, SIGTERM or the time limit leave it a short grace, so that a game quit just before
// the caller went is still recorded, and in any case it gives up after a few seconds with a
// failure the trap reports and logs.
#include "hostkit/scores/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/line_signals.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/time_rules.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// A lock file that a rename on another machine made stale is opened again this often at most.
constexpr int kMostReopens = 8;
// The sleeps between two requests grow from the first to the longest: a lock held for a write
// is gone in milliseconds, and a hang-up is noticed within the longest.
constexpr int64_t kFirstStepNanos = 2'000'000;
constexpr int64_t kLongestStepNanos = 100'000'000;

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Whether the nodes' users share the folder through its group (it is group-writable): then the
// lock file is the group's too, else the door's user's alone.
bool SharedByGroup(const std::string& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IWGRP) != 0;
}

bool InOurGroups(gid_t gid) {
  if (gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether a lock file that is there may be used: the door's user's own; for root, the table
// owner's too (the file the board's user made); in a folder shared by its group, one of the
// group that no other user may open.
bool Trusted(const struct stat& lock, const std::string& table_path, bool by_group) {
  if (lock.st_uid == geteuid()) return true;
  if (geteuid() == 0) {
    struct stat table {};
    return stat(table_path.c_str(), &table) == 0 && lock.st_uid == table.st_uid;
  }
  return by_group && (lock.st_mode & S_IRWXO) == 0 && InOurGroups(lock.st_gid);
}

[[noreturn]] void FailOnLockFile(std::string_view name, platform::DoorFileOpen::Outcome outcome,
                                 int32_t location) {
  platform::DoorFileOpen refused;
  refused.outcome = outcome;
  FailOnFile(name, refused, location);
}

// Makes the lock file: read and write for the door's user (and the group of a shared folder,
// whose group it takes even where the folder does not hand its group on) alone; made by root,
// it belongs to the table's owner, as every file of the folder does.
void SetUpNewLockFile(int fd, const std::string& table_path, mode_t mode, std::string_view name,
                      int32_t location) {
  struct stat folder {};
  // A group the door's user is not in is refused: the file then keeps the user's own group.
  if ((mode & S_IRWXG) != 0 && stat(FolderOf(table_path).c_str(), &folder) == 0 &&
      fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0 && errno != EPERM)
    FailWithErrno(errno, location, FileDetail(name));
  if (fchmod(fd, mode) != 0) FailWithErrno(errno, location, FileDetail(name));
  struct stat table {};
  if (geteuid() == 0 && stat(table_path.c_str(), &table) == 0 &&
      fchown(fd, table.st_uid, table.st_gid) != 0)
    FailWithErrno(errno, location, FileDetail(name));
}

// Opens the lock file, making it the first time.
platform::FileHandle OpenLockFile(const std::string& table_path, std::string_view name,
                                  int32_t location) {
  const std::string path = LockFilePath(table_path);
  const bool by_group = SharedByGroup(FolderOf(path));
  const mode_t mode = by_group ? 0660 : 0600;
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  while (true) {
    platform::FileHandle file(open(path.c_str(), kFlags));
    if (!file.is_open() && errno == ENOENT) {
      file = platform::FileHandle(open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode));
      if (!file.is_open() && errno == EEXIST) continue;  // another node made it meanwhile
      if (!file.is_open()) FailWithErrno(errno, location, FileDetail(name));
      SetUpNewLockFile(file.fd(), table_path, mode, name, location);
      return file;
    }
    if (!file.is_open() && errno == ELOOP)
      throw DoorFailure{kErrPermissionDenied, location,
                        FileDetail(name, "is a link, where the lock file must be a file")};
    if (!file.is_open()) FailWithErrno(errno, location, FileDetail(name));
    struct stat info {};
    if (fstat(file.fd(), &info) != 0) FailWithErrno(errno, location, FileDetail(name));
    if (S_ISDIR(info.st_mode))
      FailOnLockFile(name, platform::DoorFileOpen::Outcome::kDirectory, location);
    if (!S_ISREG(info.st_mode))
      FailOnLockFile(name, platform::DoorFileOpen::Outcome::kNotRegular, location);
    if (!Trusted(info, table_path, by_group))
      throw DoorFailure{kErrPermissionDenied, location,
                        FileDetail(name, "belongs to another user, who could hold the lock")};
    // A lock file of the door's user that others may open is closed to them.
    if (info.st_uid == geteuid() && (info.st_mode & 0777 & ~mode) != 0 &&
        fchmod(file.fd(), mode) != 0)
      FailWithErrno(errno, location, FileDetail(name));
    return file;
  }
}

// One request for the lock, never waiting: 0, or the errno (EAGAIN or EACCES while another
// holds it).
int RequestLock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
}

// Whether the call has to end: the caller gone, the board's SIGTERM, the time limit or the
// call's end already under way.
bool CallMustEnd() {
  if (platform::TerminationRequested()) return true;
  if (CurrentCall().settings.com_port != 0 && Machine().line->CarrierLost()) return true;
  return CallMustEndNanos() <= Machine().clock->MonotonicNanos();
}

std::string SecondsText(int64_t nanos) {
  return util::NumberText((nanos + kNanosPerSecond - 1) / kNanosPerSecond);
}

}  // namespace

std::string LockFilePath(const std::string& table_path) {
  return table_path + ".LCK";
}

platform::FileHandle LockRecording(const std::string& table_path, std::string_view dos_name,
                                   int32_t location) {
  auto& files = Scores().files;
  auto& clock = *Machine().clock;
  const std::string name = std::string(dos_name) + ".LCK";
  const auto real_start = std::chrono::steady_clock::now();
  const int64_t started = clock.MonotonicNanos();
  int64_t give_up_at = started + files.lock_patience_nanos;
  bool ending = false;
  int64_t step = kFirstStepNanos;
  int reopens = 0;
  platform::FileHandle lock = OpenLockFile(table_path, name, location);
  while (true) {
    int err = AtFileStep(FileStep::kLock);
    if (err == 0) err = RequestLock(lock.fd());
    if (err == 0) {
      files.last_lock_wait_nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - real_start)
                                       .count();
      return lock;
    }
    if (err == EINTR) continue;
    // The file this open reached is gone on the server: the name is opened again.
    if (err == ESTALE && ++reopens <= kMostReopens) {
      lock = OpenLockFile(table_path, name, location);
      continue;
    }
    if (err != EAGAIN && err != EACCES) FailWithErrno(err, location, FileDetail(name));

    const int64_t now = clock.MonotonicNanos();
    if (!ending && CallMustEnd()) {
      ending = true;
      give_up_at = std::min(give_up_at, now + files.lock_grace_nanos);
    }
    if (now >= give_up_at)
      throw DoorFailure{kErrPermissionDenied, location,
                        FileDetail(name, "stayed locked by another process; gave up after " +
                                             SecondsText(now - started) + " seconds")};
    platform::WaitSet set;
    set.until_nanos = std::min(now + step, give_up_at);
    clock.Wait(set);
    step = std::min(step * 2, kLongestStepNanos);
  }
}

}  // namespace hostkit
