// The local screen's owner from start-up's inputs: the later words win for it as they do for
// the transport, since it is the transport that decides.
#include "hostkit/startup/console_owner.h"

#include "hostkit/failure.h"
#include "hostkit/startup/command_line.h"

namespace hostkit {

ConsoleOwner OwnerOfTransport(TransportChoice::Kind kind) {
  return kind == TransportChoice::Kind::kStdio ? ConsoleOwner::kCaller : ConsoleOwner::kSysop;
}

ConsoleOwner OwnerAfterCommandWords(const StartInputs& inputs, const TransportChoice& transport) {
  if (transport.chosen_on_command_line) return OwnerOfTransport(transport.kind);
  // No drop file (LOCAL, or no configuration word at all, which stops the door): the port alone
  // chooses, a serial line or none.
  if (inputs.UseDropFile == 0 || inputs.CommandWordCount == 0) return ConsoleOwner::kSysop;
  return ConsoleOwner::kNotKnown;
}

ConsoleOwner OwnerFromArguments(const std::vector<std::string>& args) {
  StartInputs inputs;
  Call scratch;
  TransportChoice transport;
  SplitCommandLine(args, inputs);
  try {
    ApplyCommandWords(inputs, scratch, transport);
  } catch (const DoorFailure&) {
    return ConsoleOwner::kNotKnown;
  }
  return OwnerAfterCommandWords(inputs, transport);
}

void SettleConsole(ConsoleOwner owner) {
  if (owner == ConsoleOwner::kNotKnown) return;
  Machine().console->Settle(/*headless=*/owner == ConsoleOwner::kCaller);
}

}  // namespace hostkit
