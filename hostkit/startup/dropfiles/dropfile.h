// The board's drop file: which of the known formats its name chooses, and reading it into the
// caller's fields of the call.
#pragma once

#include <array>
#include <string_view>

namespace hostkit {

// Reads the drop file named by DropFilePath into UserName, BaudRate, ComPort, NodeNumber,
// AnsiEnabled and TimeAllowedSeconds (and, for DOOR32.SYS, the caller's transport). A missing
// file stops the door; an unreadable one is a run-time failure.
void LoadDropFile();

// True when the drop file's name is that of the one format that says how the caller is
// connected (DOOR32.SYS): only then can reading it choose the transport.
bool DropFileChoosesTransport(std::string_view path);

// The 12-byte form of a DOS file name or pattern: 8 name bytes, ".", 3 extension bytes; a "*"
// fills the rest of its field with "*", a field the text does not fill ends in zero bytes.
std::array<char, 12> ShortNameForm(std::string_view text);

// True when the 8.3 name matches the pattern: "*" matches any byte, "?" any byte but a missing
// one, everything else itself (case-sensitive).
bool MatchFileName(std::string_view pattern, std::string_view name);

}  // namespace hostkit
