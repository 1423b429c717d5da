// Opening and reading the files the door reads (drop file, prompt texts, configuration, help,
// score table, puzzle database): never waiting on a FIFO or a device, never handing a
// descriptor to a child, never reading more than a file of its kind can hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit::platform {

// An open descriptor, closed (with its locks) when the handle goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The kinds of file the door reads; each has a size no real one comes near.
enum class DoorFileKind {
  kDropFile,
  kPromptText,
  kConfiguration,
  kHelpText,
  kScoreTable,
  kDatabase,
  kErrorLog
};

// The largest file of the kind the door reads, in bytes.
int64_t DoorFileLimit(DoorFileKind kind);

// What came of opening a file the door reads.
struct DoorFileOpen {
  enum class Outcome {
    kOpened,         // a regular file within its kind's limit, open in blocking mode
    kFailed,         // the open failed: error holds its errno
    kDirectory,      // a folder, which no reader can use
    kNotRegular,     // a FIFO, a device, a socket
    kTooLarge,       // larger than its kind's limit
    kUntrustedLink,  // a link in the way that neither the door's user nor root made: path
  };
  Outcome outcome = Outcome::kFailed;
  DoorFileKind kind = DoorFileKind::kDropFile;
  int error = 0;
  FileHandle file;
  int64_t size = 0;
  // The Linux path that was opened (or tried last).
  std::string path;
};

// Opens the file at a Linux path, for reading, or for reading and writing when it is to be
// updated. Links are followed only where the door's user or root made them; with follow_link
// false the path is one that holds no link (FollowTrustedLinks gave it) and any link in it is
// refused.
DoorFileOpen OpenDoorFileAt(const std::string& path, DoorFileKind kind, bool for_update = false,
                            bool follow_link = true);

// Opens a file at a Linux path to append to it, making it with the mode when it is missing, as
// every other file: through trusted links alone, never waiting, and only a regular file.
DoorFileOpen OpenDoorFileToAppend(const std::string& path, DoorFileKind kind, unsigned mode);

// Opens the file a DOS-style name means: the name as given when it exists, else the name found
// ignoring the case of its letters.
DoorFileOpen OpenDoorFile(std::string_view dos_name, DoorFileKind kind);

// Reads an open file whole from its start into bytes: 0, an errno, or EFBIG once it holds more
// than its kind's limit (a file that grows while it is read). The size the open saw, when
// given, saves asking for it again.
int ReadDoorFile(const FileHandle& file, DoorFileKind kind, std::string& bytes, int64_t size = -1);

}  // namespace hostkit::platform
