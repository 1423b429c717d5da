// The score module's file layer: every open, lock, write, sync and rename of the score file and
// the bulletins goes through here, so that the rules for several nodes and for crashes live in
// one place, and so that tests can stop or fail a write at any of its steps.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hostkit/platform/door_file.h"
#include "hostkit/score_state.h"

namespace hostkit {

// The name a file is used under: the DOS-style name resolved on Linux, and for an existing
// symbolic link the file it points to, so that a replacement keeps the sysop's link. A link is
// followed only when the door's user or root made it (as the kernel's protected_symlinks rule
// has it): any other is a failure at the location, before anything is read or written.
std::string FileLayerPath(std::string_view dos_name, int32_t location);

// Gives the test hooks their turn at a step; the errno the step's system call is to fail with,
// 0 when it is to run.
int AtFileStep(FileStep step);

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path);

// Opens an existing file that FileLayerPath named (dos_name is the name the sysop knows it by),
// for reading. A missing file stops the door; one that is not a regular file, or too large for
// a score table, is a failure.
FileHandle OpenExisting(const std::string& path, std::string_view dos_name, int32_t location);

// The whole contents of an open score table.
std::string ReadWholeFile(const FileHandle& file, std::string_view dos_name, int32_t location);

// Opens and reads the file whole; a file replaced under a network share's open (a stale
// handle) is opened again. Failures of the open and of the read are at their two locations.
// The file's status, when asked for, is that of the file read.
std::string ReadExisting(const std::string& path, std::string_view dos_name, int32_t open_location,
                         int32_t read_location, struct stat* info = nullptr);

// Removes the temporary files that a node killed in the middle of replacing the file left
// beside it; only a node that holds the recording lock may, since no other can be writing.
void RemoveLeftovers(const std::string& path);

// Replaces the file at path (or creates it) with the bytes, so that a reader or a crash sees the
// old contents or the new ones, never part of either. Only a regular file is replaced.
void ReplaceFile(const std::string& path, std::string_view dos_name, std::string_view bytes,
                 int32_t location);

}  // namespace hostkit
