// The league's own file work: reading a file no larger than its kind may be, replacing a file
// whole, the lock that keeps two nodes from merging or sending at once, and the league's log.
// None of it follows a link in the last place of a name or opens a FIFO or a device.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/platform/door_file.h"

namespace hostkit::league {

// A file read whole, or why not.
struct DiskRead {
  enum class Outcome { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
  Outcome outcome = Outcome::kFailed;
  int error = 0;
  std::string bytes;
};
DiskRead ReadBoundedFile(const std::string& path, size_t most_bytes);

// The points of a replacement, in the order it reaches them; a test stops a process at one.
enum class ReplaceStep { kTempCreated, kHalfWritten, kSynced, kRenamed };
using ReplaceHook = std::function<void(ReplaceStep)>;

// Replaces the file (or creates it) with the bytes, so that a reader or a crash sees the old
// contents or the new, never part of either: a temporary file beside it, synced, renamed over
// it, and the folder synced. Without durable nothing is synced: for a file whose loss in a
// crash costs nothing that the next one does not bring again. 0 or the errno of the step that
// failed.
int ReplaceWholeFile(const std::string& path, std::string_view bytes, unsigned mode = 0644,
                     const ReplaceHook& hook = {}, bool durable = true);

// Holds the league's lock file locked while it lives.
class LeagueLock {
 public:
  // Waits for the lock; error() says why there is none.
  explicit LeagueLock(const std::string& path);
  int error() const { return error_; }

 private:
  platform::FileHandle file_;
  int error_ = 0;
};

// Appends the lines to the league's log, each after the time it is written; 0 or an errno.
int AppendLeagueLog(const std::string& path, const std::vector<std::string>& lines,
                    std::chrono::system_clock::time_point now);

// The folder part of a path.
std::string FolderOf(const std::string& path);

// Makes a folder and those above it that are missing; 0 or an errno.
int MakeFolders(const std::string& path);

}  // namespace hostkit::league
