// The shared helpers of the fuzz targets.
#include "fuzz/support/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(file), "the scratch file can be written");
}

// Byte by byte, without a comparison call per byte: every target's checks run through here.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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

}  // namespace fuzz_support
