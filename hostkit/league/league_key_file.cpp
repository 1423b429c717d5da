// The secret key file. It is created with the mode that keeps it private from the first byte,
// never widened by the umask, and the door refuses a key file that others may read.
#include "hostkit/league/league_key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_text.h"
#include "hostkit/platform/door_file.h"

namespace hostkit::league {
namespace {

constexpr std::string_view kItem = "ed25519-secret ";

}  // namespace

int WriteSecretKey(const std::string& path, const SecretKey& key) {
  platform::FileHandle file(
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.is_open()) return errno;
  if (fchmod(file.fd(), 0600) != 0) return errno;
  const std::string text = std::string(kItem) + HexText(key) + "\n";
  if (write(file.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    return errno != 0 ? errno : ENOSPC;
  if (fsync(file.fd()) != 0) return errno;
  return close(file.Release()) != 0 ? errno : 0;
}

SecretKeyRead ReadSecretKey(const std::string& path) {
  SecretKeyRead read;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    read.fault = "the key file " + path + " cannot be used: " + std::strerror(errno);
    return read;
  }
  if (!S_ISREG(info.st_mode)) {
    read.fault = "the key file " + path + " is not a regular file";
    return read;
  }
  if ((info.st_mode & 077) != 0) {
    read.fault = "the key file " + path + " may be read by others than the door's user";
    return read;
  }
  const DiskRead disk = ReadBoundedFile(path, 1024);
  std::string_view text = disk.bytes;
  if (text.ends_with('\n')) text.remove_suffix(1);
  SecretKey key{};
  if (disk.outcome != DiskRead::Outcome::kRead || !text.starts_with(kItem) ||
      !ParseHex(text.substr(kItem.size()), key)) {
    read.fault = "the key file " + path + " holds no secret key";
    return read;
  }
  read.key = key;
  return read;
}

}  // namespace hostkit::league
