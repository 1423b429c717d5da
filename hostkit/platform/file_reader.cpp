// Block and line reads of an open file.
#include "hostkit/platform/file_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hostkit::platform {
namespace {

constexpr size_t kLineBlock = 4096;

}  // namespace

FileReader::~FileReader() {
  if (fd_ >= 0) close(fd_);
}

size_t FileReader::Read(char* into, size_t size) {
  size_t got = 0;
  // What ReadLine read ahead comes first.
  if (held_at_ < held_.size()) {
    got = std::min(size, held_.size() - held_at_);
    std::memcpy(into, held_.data() + held_at_, got);
    held_at_ += got;
  }
  return got + ReadFile(into + got, size - got);
}

size_t FileReader::ReadFile(char* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd_, into + got, size - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return got;
}

void FileReader::SeekTo(int64_t offset) {
  held_.clear();
  held_at_ = 0;
  lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
}

bool FileReader::Fill() {
  if (held_at_ > 0) {
    held_.erase(0, held_at_);
    held_at_ = 0;
  }
  const size_t before = held_.size();
  held_.resize(before + kLineBlock);
  const size_t got = ReadFile(held_.data() + before, kLineBlock);
  held_.resize(before + got);
  return got > 0;
}

bool FileReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    const size_t end = held_.find('\n', held_at_);
    if (end != std::string::npos) {
      line.append(held_, held_at_, end - held_at_);
      held_at_ = end + 1;
      return true;
    }
    line.append(held_, held_at_, std::string::npos);
    const bool any = !line.empty();
    held_.clear();
    held_at_ = 0;
    if (!Fill()) return any;
  }
}

}  // namespace hostkit::platform
