// DOOR32.SYS, the drop file of today's boards: besides the caller's fields it says how the
// caller reaches the door (local, a serial line or a telnet connection) and hands over the
// descriptor to use.
#include "hostkit/call.h"
#include "hostkit/platform/handle_probe.h"
#include "hostkit/startup/dropfiles/dropfile_fields.h"
#include "hostkit/util/strings.h"

namespace hostkit::dropfile {
namespace {

// Comm type 0, and any type other than these, is a local call.
constexpr int16_t kCommSerial = 1;
constexpr int16_t kCommTelnet = 2;

// No call lasts more than a day; a larger minutes line holds seconds, as WWIV 5 writes it.
constexpr int32_t kMostMinutes = 1440;

// Emulation 0 is plain text; 1 ANSI, 2 Avatar, 3 RIP and 4 Max Graphics all take ANSI colour.
// An emulation the board may add later is taken as plain text, which every terminal shows.
int16_t AnsiFromEmulation(int16_t emulation) {
  return emulation >= 1 && emulation <= 4 ? 1 : 0;
}

// The transport that comm type and handle choose, unless the command line chose one already.
void ChooseTransport(int16_t comm_type, int handle, TransportChoice& transport) {
  transport.door32_comm_type = comm_type;
  if (transport.chosen_on_command_line) return;
  using Kind = TransportChoice::Kind;
  if (comm_type == kCommSerial) {
    transport.kind = Kind::kSerial;
    transport.fd = handle;
  } else if (comm_type == kCommTelnet && platform::IsOpenSocket(handle)) {
    transport.kind = Kind::kSocket;
    transport.fd = handle;
  } else if (comm_type == kCommTelnet) {
    // Boards that run doors on a pty write no socket (often -1): the caller is on stdio.
    transport.kind = Kind::kStdio;
    transport.fd = -1;
  } else {
    transport.kind = Kind::kNone;
    transport.fd = -1;
  }
}

}  // namespace

void ReadDoor32Sys(const DropLines& lines, Call& call, TransportChoice& transport) {
  if (lines.Has(3)) call.caller.baud_rate = Number32(lines.At(3));
  // The alias is the name the caller is known by on the board; the real name stands in for an
  // empty one.
  const std::string alias = lines.Has(7) ? CleanName(lines.At(7)) : std::string();
  if (!util::TrimBlanks(alias).empty()) {
    call.caller.user_name = alias;
  } else if (lines.Has(6)) {
    call.caller.user_name = CleanName(lines.At(6));
  }
  if (lines.Has(9)) {
    const int32_t given = Number32(lines.At(9));
    call.time_rules.allowed =
        TimeRules::Seconds{given > kMostMinutes ? given : MinutesAsSeconds(lines.At(9))};
  }
  if (lines.Has(10)) call.caller.ansi_enabled = AnsiFromEmulation(Number16(lines.At(10)));
  if (lines.Has(11)) call.caller.node_number = Number16(lines.At(11));

  // A file without its first line says nothing about the connection.
  if (!lines.Has(1)) return;
  const int16_t comm_type = Number16(lines.At(1));
  const int handle = lines.Has(2) ? Number32(lines.At(2)) : -1;
  ChooseTransport(comm_type, handle, transport);
  if (comm_type == kCommSerial || comm_type == kCommTelnet) {
    // A remote caller always has a port number; the file gives none, so 1 unless one was set.
    if (call.settings.com_port == 0) call.settings.com_port = 1;
  } else {
    call.settings.com_port = 0;
  }
}

}  // namespace hostkit::dropfile
