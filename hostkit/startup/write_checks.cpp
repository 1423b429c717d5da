// The start-up write checks. A file is replaced by a temporary file written beside it and
// renamed over it, so what must be allowed is the folder's: writing and searching it, and, in
// a folder with the sticky bit, renaming over a file another user owns, which only the file's
// or the folder's owner (or root) may do. The lock file beside the table is opened for writing
// to take the recording lock; the log is appended to, or created in its folder. The system
// answers for the effective user, as the door's opens will be made (a read-only mount says so
// too).
#include "hostkit/startup/write_checks.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/lock_file.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int32_t kLocTableCheck = 60970;
constexpr int32_t kLocPlainBulletinCheck = 60971;
constexpr int32_t kLocCodedBulletinCheck = 60972;
constexpr int32_t kLocLogCheck = 60973;

// The folder part of a path, made absolute so that the sysop's report says which folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (slash == 0) return "/";
  if (!path.empty() && path.front() == '/') return folder;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return folder.empty() ? "." : folder;
  return folder.empty() ? std::string(here) : std::string(here) + "/" + folder;
}

// The errno of an access check for the effective user, 0 when allowed.
int AccessError(const std::string& path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// Why the system refused, in the sysop's words: a read-only mount is not mended by owners.
std::string Refusal(int err) {
  return err == EROFS ? "is on a read-only file system" : "is not writable for it";
}

// The failure for a write the door's user cannot make, naming the file, the user and why.
[[noreturn]] void CannotWrite(std::string_view dos_name, int err, const std::string& why,
                              int32_t location) {
  FailWithErrno(
      err, location,
      FileDetail(dos_name, "cannot be written by the door's user " + DoorUserName() + ": " + why));
}

// The folder must let the door's user make the temporary file there and rename it over.
void CheckFolder(std::string_view dos_name, const std::string& folder, int32_t location) {
  if (const int err = AccessError(folder, W_OK | X_OK); err != 0)
    CannotWrite(dos_name, err, "its folder " + folder + " " + Refusal(err), location);
}

// Replacing a file that is there: in a sticky folder (a shared /tmp-like one) only the file's
// owner, the folder's owner or root may rename over it.
void CheckReplaceable(std::string_view dos_name, const std::string& path, int32_t location) {
  const std::string folder = FolderOf(path);
  CheckFolder(dos_name, folder, location);
  struct stat file {};
  struct stat dir {};
  if (lstat(path.c_str(), &file) != 0 || stat(folder.c_str(), &dir) != 0) return;
  const uid_t me = geteuid();
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me)
    CannotWrite(dos_name, EPERM,
                "its folder " + folder + " is sticky and the file belongs to another user",
                location);
}

void CheckTable() {
  const std::string dos_name = TableFilePath();
  const std::string path = FileLayerPath(dos_name, kLocTableCheck);
  CheckReplaceable(dos_name, path, kLocTableCheck);
  // The game's lock is a write lock on the lock file beside the table, which needs that file
  // open for writing (the folder check above covers making it).
  const std::string lock = LockFilePath(path);
  struct stat info {};
  if (CurrentCall().dos.file_sharing && lstat(lock.c_str(), &info) == 0)
    if (const int err = AccessError(lock, R_OK | W_OK); err != 0)
      CannotWrite(dos_name + ".LCK", err, "the file " + Refusal(err), kLocTableCheck);
}

void CheckBulletins() {
  const auto& scores = Scores();
  const BulletinFiles files = BulletinTargets();
  if (!files.plain.empty())
    CheckReplaceable(scores.PlainBulletinPath, files.plain, kLocPlainBulletinCheck);
  if (!files.coded.empty())
    CheckReplaceable(scores.CodedBulletinPath, files.coded, kLocCodedBulletinCheck);
}

void CheckErrorLog() {
  const std::string& dos_name = CurrentCall().settings.error_log_path;
  const std::string path = platform::ResolveDosPath(dos_name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    CheckFolder(dos_name, FolderOf(path), kLocLogCheck);
    return;
  }
  if (const int err = AccessError(path, W_OK); err != 0)
    CannotWrite(dos_name, err, "the file " + Refusal(err), kLocLogCheck);
}

}  // namespace

// The name comes from the system's user file itself: the program is linked statically, and a
// name service would have to load the shared libraries that linking left out.
std::string DoorUserName() {
  const uid_t uid = geteuid();
  if (FILE* users = std::fopen("/etc/passwd", "re"); users != nullptr) {
    std::string name;
    while (const passwd* entry = fgetpwent(users)) {
      if (entry->pw_uid != uid || entry->pw_name == nullptr) continue;
      name = entry->pw_name;
      break;
    }
    std::fclose(users);
    if (!name.empty()) return name;
  }
  return "uid " + util::NumberText(static_cast<int64_t>(uid));
}

void CheckDoorCanWrite() {
  // The log first: the report of any other fault goes there.
  CheckErrorLog();
  if (CurrentCall().identity.score_kind == ScoreKind::kNone) return;
  CheckTable();
  CheckBulletins();
}

}  // namespace hostkit
