// The score module's file layer: every open, lock, write, sync and rename of the score file and
// the bulletins goes through here, so that the rules for several nodes and for crashes live in
// one place, and so that tests can stop or fail a write at any of its steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hostkit/platform/door_file.h"

namespace hostkit {

// The points of the file layer's work, in the order it reaches them.
enum class FileStep {
  kOpen,        // about to open an existing file
  kLock,        // opened, about to wait for its lock
  kCreateTemp,  // about to create the temporary file beside the one to replace
  kWriteHalf,   // half of the new contents written to the temporary file
  kWriteRest,   // all of them written
  kSyncTemp,    // the temporary file synced to the disk
  kCloseTemp,   // the temporary file closed
  kRename,      // the temporary file renamed over the old one
  kSyncFolder,  // the folder synced, so that the rename survives a crash
};

// The file layer's part of the call.
struct FileLayerState {
  // Run at each step; a test makes it throw (a failing disk) or end the process (a crash).
  std::function<void(FileStep)> at_step;
  // How long the last lock took to get, in nanoseconds.
  int64_t last_lock_wait_nanos = 0;
  // Numbers the temporary files of this process.
  uint32_t temp_counter = 0;
};

enum class LockKind { kShared, kExclusive };

// An open file that is closed (and its lock released) when the handle goes.
using FileHandle = platform::FileHandle;

// The name a file is used under: the DOS-style name resolved on Linux, and for an existing
// symbolic link the file it points to, so that a replacement keeps the sysop's link. A link is
// followed only when the door's user or root made it (as the kernel's protected_symlinks rule
// has it): any other is a failure at the location, before anything is read or written.
std::string FileLayerPath(std::string_view dos_name, int32_t location);

// Opens an existing file that FileLayerPath named (dos_name is the name the sysop knows it by):
// for reading, and for writing too when it is to be locked exclusively. A missing file stops
// the door; one that is not a regular file, or too large for a score table, is a failure. With
// lock set, waits for a whole-file lock of the kind given on the file that the path names once
// the wait is over: a file replaced by another node during the wait is opened again.
FileHandle OpenExisting(const std::string& path, std::string_view dos_name, LockKind kind,
                        bool lock, int32_t location);

// The whole contents of an open score table.
std::string ReadWholeFile(const FileHandle& file, std::string_view dos_name, int32_t location);

// Replaces the file at path (or creates it) with the bytes, so that a reader or a crash sees the
// old contents or the new ones, never part of either. Only a regular file is replaced.
void ReplaceFile(const std::string& path, std::string_view dos_name, std::string_view bytes,
                 int32_t location);

}  // namespace hostkit
