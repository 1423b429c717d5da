// Following trusted links. A folder others may write (a board's shared door folder, /tmp) may
// hold a link planted to make the door show, append to or replace a file of its user's that the
// caller should never see. The kernel's protected_symlinks rule guards only sticky folders, so
// the door keeps its own, wherever a link is: one made by the door's user or root is the
// sysop's, any other is refused. The path is walked part by part with lstat, and the path that
// comes out holds no link at all, so the open that follows may refuse every link.
#include "hostkit/platform/door_file_links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

namespace hostkit::platform {
namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// The parts of a path between its slashes, without the empty ones and ".".
void PushParts(std::deque<std::string>& parts, const std::string& path) {
  std::deque<std::string> found;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") found.push_back(std::move(part));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

std::string Joined(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder == "/") return "/" + part;
  return folder + "/" + part;
}

// The folder one up from a path that holds no link.
std::string Up(const std::string& folder) {
  if (folder.empty() || folder == ".." || folder.ends_with("/..")) return Joined(folder, "..");
  if (folder == "/") return folder;
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : folder.substr(0, slash);
}

}  // namespace

bool TrustedLinkOwner(unsigned owner) {
  return owner == geteuid() || owner == 0;
}

TrustedPath FollowTrustedLinks(const std::string& path) {
  TrustedPath result;
  std::string reached = !path.empty() && path.front() == '/' ? "/" : "";
  std::deque<std::string> parts;
  PushParts(parts, path);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == "..") {
      reached = Up(reached);
      continue;
    }
    const std::string next = Joined(reached, part);
    struct stat info {};
    const bool found = lstat(next.c_str(), &info) == 0;
    if (!found || !S_ISLNK(info.st_mode)) {
      reached = next;
      // Past a part that is missing (or cannot be looked at) nothing more can be followed.
      if (!found) {
        for (const auto& rest : parts) reached = Joined(reached, rest);
        break;
      }
      continue;
    }
    if (!TrustedLinkOwner(info.st_uid)) {
      result.untrusted_link = next;
      return result;
    }
    if (++links > kMostLinks) {
      result.error = ELOOP;
      return result;
    }
    char target[PATH_MAX];
    const ssize_t n = readlink(next.c_str(), target, sizeof target - 1);
    if (n < 0) {
      result.error = errno;
      return result;
    }
    const std::string to(target, static_cast<size_t>(n));
    if (!to.empty() && to.front() == '/') reached = "/";
    PushParts(parts, to);
  }
  result.path = reached.empty() ? "." : reached;
  return result;
}

int OpenWithoutLinks(const std::string& path, int flags, unsigned mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  // A kernel (or a sandbox) without openat2: the last part at least is no link.
  return open(path.c_str(), flags | O_NOFOLLOW, mode);
}

}  // namespace hostkit::platform
