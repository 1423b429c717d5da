// Reports to syslog. The C library's syslog says nothing of delivery (without a logger its
// messages are dropped), so the logger's socket is tried first: a report counts as sent only
// when something listens there.
#include "hostkit/platform/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>

namespace hostkit::platform {
namespace {

constexpr const char* kLoggerSocket = "/dev/log";

// A datagram socket connects only to a bound socket, so a connect tells whether a logger is
// there without sending anything.
bool LoggerListening() {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kLoggerSocket, sizeof address.sun_path - 1);
  const bool listening =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listening;
}

}  // namespace

bool SendToSystemLog(const std::string& program, const std::vector<std::string>& lines) {
  if (!LoggerListening()) return false;
  // openlog keeps the pointer it is given until closelog.
  openlog(program.c_str(), LOG_PID, LOG_USER);
  for (const auto& line : lines) syslog(LOG_ERR, "%s", line.c_str());
  closelog();
  return true;
}

}  // namespace hostkit::platform
