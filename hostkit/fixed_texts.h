// The fixed control texts the door sends and writes.
#pragma once

#include <string>

namespace hostkit {

inline const std::string kLineEnd = "\r\n";
inline const std::string kEscapeChar = "\x1b";
inline const std::string kFormFeedChar = "\f";
inline const std::string kClearScreenSeq = "\x1b[2J";
inline const std::string kBackspaceErase = "\b \b";

}  // namespace hostkit
