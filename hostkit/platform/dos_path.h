// DOS-style file names (from configuration and drop files, upper-cased by start-up) on a file
// system whose names are case-sensitive and separated by '/'.
#pragma once

#include <string>
#include <string_view>

namespace hostkit::platform {

// The name to use on Linux: '\' is read as '/'; an existing exact name is used as it is;
// otherwise each component is matched against its directory's entries ignoring the case of
// A-Z (an exact match wins). Components from the first one that matches nothing on are kept as
// given, so a new file gets the name as given, in the directory that was found.
std::string ResolveDosPath(std::string_view name);

// The file-name part of a path: what follows the last '/' or '\'; without either, what follows
// the first ':'. '/home/bbs/node1/DOOR.SYS', 'C:\BBS\DOOR.SYS' and 'NODE1:DOOR.SYS' all give
// 'DOOR.SYS'.
std::string_view FileNamePart(std::string_view path);

}  // namespace hostkit::platform
