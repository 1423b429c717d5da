// Reading an open file in blocks and by lines, at any position: what the text viewer needs,
// without the weight of a stream library.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostkit::platform {

class FileReader {
 public:
  // Takes the descriptor over; it is closed with the reader.
  explicit FileReader(int fd) : fd_(fd) {}
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Up to size bytes from the current position on; 0 at the end of the file or on an error.
  size_t Read(char* into, size_t size);
  // The next reads start at this byte of the file.
  void SeekTo(int64_t offset);
  // The bytes up to the next line feed (which is dropped); false when nothing is left.
  bool ReadLine(std::string& line);

 private:
  // Up to size bytes straight from the descriptor.
  size_t ReadFile(char* into, size_t size);
  // Reads another block after what is held; false at the end of the file.
  bool Fill();

  int fd_;
  // Bytes read ahead for ReadLine, from held_at_ on.
  std::string held_;
  size_t held_at_ = 0;
};

}  // namespace hostkit::platform
