// The choice of transport made real: a telnet socket, standard input and output, a serial line,
// or the inactive line of a local call.
#include "hostkit/platform/line_factory.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hostkit/platform/handle_probe.h"
#include "hostkit/platform/line_signals.h"
#include "hostkit/platform/serial_line.h"
#include "hostkit/platform/socket_line.h"
#include "hostkit/platform/stdio_line.h"

namespace hostkit::platform {
namespace {

LineOpenResult Refused(std::string reason) {
  return LineOpenResult{false, std::move(reason)};
}

// A serial caller: the descriptor the board handed over when it is a terminal, else the
// device of the port. UseFossil and ComIrq change nothing here: Linux has no FOSSIL driver to
// ask, and the kernel's serial driver owns the interrupt line (ComIrq keeps the value given).
LineOpenResult OpenSerial(Platform& machine, const LineRequest& request) {
  std::string reason;
  std::unique_ptr<SerialLine> line;
  if (request.fd >= 0 && isatty(request.fd) != 0) {
    line = SerialLine::Adopt(request.fd, request.flow_control, reason);
  } else {
    const std::string device = SerialDeviceFor(request.com_port);
    if (device.empty())
      return Refused("no serial device for port " + std::to_string(request.com_port) +
                     " (set PORTDEV)");
    line = SerialLine::Open(device, request.flow_control, reason);
  }
  if (!line) return Refused(reason);
  machine.line = std::move(line);
  return {};
}

}  // namespace

std::string SerialDeviceFor(int com_port) {
  if (const char* named = std::getenv("PORTDEV"); named != nullptr && *named != '\0') return named;
  if (com_port >= 1 && com_port <= 4) return "/dev/ttyS" + std::to_string(com_port - 1);
  return {};
}

LineOpenResult OpenLinuxLine(Platform& machine, const LineRequest& request) {
  InstallLineSignals();
  using Kind = LineRequest::Kind;
  switch (request.kind) {
    case Kind::kNone:
      machine.line = std::make_unique<CallerLine>();
      return {};
    case Kind::kSocket:
      if (!IsOpenSocket(request.fd))
        return Refused("descriptor " + std::to_string(request.fd) + ": not a socket");
      machine.line = std::make_unique<SocketLine>(request.fd);
      return {};
    case Kind::kStdio:
      // The caller owns standard output; start-up has settled the local screen so already.
      if (machine.console) machine.console->Settle(/*headless=*/true);
      machine.line = std::make_unique<StdioLine>(STDIN_FILENO, STDOUT_FILENO);
      return {};
    case Kind::kSerial:
      return OpenSerial(machine, request);
  }
  return Refused("unknown transport");
}

}  // namespace hostkit::platform
