// Reading the tool's input files and replacing its output whole.
#pragma once

#include <string>
#include <string_view>

namespace twinclue::db {

// Reads the whole file at path into bytes; on failure returns the reason, else "". Only a
// regular file is read, of at most the size the door takes for a database: a FIFO or a device is
// refused without waiting on it. A symbolic link is followed only when it belongs to the user
// running the tool or to root.
std::string ReadWholeFile(const std::string& path, std::string& bytes);

// Writes bytes to a new file in the same folder as path, flushes it to disk and renames it
// over path, so that path holds either its old contents or all of the new ones, never a part.
// Only a regular file is replaced, or a new one made: a symbolic link that belongs to the user
// running the tool or to root is followed to its target, which is replaced (beside it, in its
// folder) while the link stays; a link of any other owner, a folder, a FIFO or a device is
// refused and left as it is. The new file takes the mode of the file it replaces (for
// a new one, 0666 less the umask). On failure the new file is removed, path is untouched, and
// the reason is returned; else "".
std::string ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace twinclue::db
