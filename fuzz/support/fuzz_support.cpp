// The shared helpers of the fuzz targets.
#include "fuzz/support/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fuzz_support {
namespace {

// Removes the scratch folder at exit, so that long runs leave nothing in /tmp.
void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

void Check(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "\nPROPERTY BROKEN: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

void Check(bool holds, std::string_view property, std::string_view text) {
  if (holds) return;
  std::string shown;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", code);
    shown += code >= 32 && code < 127 && c != '\\' ? std::string(1, c) : std::string(escape);
  }
  std::fprintf(stderr, "\nTEXT: \"%s\"", shown.c_str());
  Check(false, property);
}

std::vector<std::string> SplitAt(std::string_view text, char separator, size_t most) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < most) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.emplace_back(text);
  return parts;
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    // In memory where the machine has it: the score file's replacement syncs every file it
    // writes, which on a disk would hold each run for milliseconds.
    char name[] = "/dev/shm/twinclue_fuzz_XXXXXX";
    char fallback[] = "/tmp/twinclue_fuzz_XXXXXX";
    if (mkdtemp(name) != nullptr) return std::string(name);
    if (mkdtemp(fallback) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::string(fallback);
  }();
  static const bool cleanup_registered = [] { return std::atexit(RemoveScratch) == 0; }();
  (void)cleanup_registered;
  return folder;
}

// The scratch files go through the system's calls: a stream costs several times as much under
// the sanitizers, and the targets write a file for every input.
void WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "the scratch file can be written");
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    Check(n > 0, "the scratch file can be written");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  Check(close(fd) == 0, "the scratch file can be written");
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == 'X') {
      i += 4;
      continue;
    }
    shown += text[i++];
  }
  return shown;
}

bool IsDoorKey(char c) {
  return c == '\b' || c == '\r' || c == '\x1b' || (c >= ' ' && c <= '~');
}

char Cased(char c, int16_t rule) {
  if (rule == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (rule == -1 && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

}  // namespace fuzz_support
