// Whose terminal standard output is: the sysop's local screen, or the caller's when the caller
// is on standard input and output. Start-up settles it once, as soon as its inputs tell, and
// before that nothing reaches the terminal.
#pragma once

#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/startup/start_inputs.h"

namespace hostkit {

enum class ConsoleOwner { kNotKnown, kSysop, kCaller };

// The owner the transport gives: the caller for stdio, the sysop for every other.
ConsoleOwner OwnerOfTransport(TransportChoice::Kind kind);

// What the applied command words settle, later words winning: a transport word outranks the
// drop file, and without the drop file (LOCAL) no stdio is chosen; otherwise not known yet.
ConsoleOwner OwnerAfterCommandWords(const StartInputs& inputs, const TransportChoice& transport);

// The same, read ahead from the program's arguments alone, for the stops that come before
// start-up reads them. Words that would fail start-up settle nothing.
ConsoleOwner OwnerFromArguments(const std::vector<std::string>& args);

// Gives the local screen to a known owner; an owner not known yet leaves it waiting.
void SettleConsole(ConsoleOwner owner);

}  // namespace hostkit
