// The case-insensitive path lookup on hostile folders and names: the input is a list of names,
// one a line, that are made in a scratch folder (a name with one '/' is a file in a folder),
// and a last line that is looked up, with '\' or '/' between its parts. An exact name is used
// as it is; otherwise each part is the smallest entry of its folder in byte order that matches
// it ignoring the case of A-Z, and the parts from the first that matches nothing are kept as
// given; the result has the parts of the name, never more or fewer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/platform/dos_path.h"

namespace {

namespace fs = std::filesystem;
using fuzz_support::Check;

constexpr size_t kMostEntries = 6;
constexpr size_t kLongestPart = 24;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// A part that the file system takes as one name of an entry.
bool UsablePart(std::string_view part) {
  return !part.empty() && part.size() <= kLongestPart && part != "." && part != ".." &&
         part.find('\0') == std::string_view::npos && part.find('/') == std::string_view::npos;
}

// The smallest entry of the folder matching the part ignoring case, empty when none.
std::string SmallestMatch(const std::string& folder, std::string_view part) {
  std::string found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (SameIgnoringCase(name, part) && (found.empty() || name < found)) found = name;
  }
  return found;
}

// The entries one input made, removed (the last first) when it is done.
struct Made {
  std::vector<std::string> paths;
  ~Made() {
    for (auto at = paths.rbegin(); at != paths.rend(); ++at) std::remove(at->c_str());
  }
  // An empty file; a name already taken by a folder stays the folder.
  void File(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    close(fd);
    paths.push_back(path);
  }
  void Folder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) paths.push_back(path);
  }
};

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines =
      fuzz_support::SplitAt(fuzz_support::AsText(data, size), '\n', kMostEntries + 1);
  const std::string query = lines.back();
  lines.pop_back();
  static const std::string tree = [] {
    const std::string folder = fuzz_support::ScratchFolder() + "/tree";
    mkdir(folder.c_str(), 0755);
    return folder;
  }();
  Made made;
  for (const std::string& line : lines) {
    const auto slash = line.find('/');
    const std::string folder = line.substr(0, slash);
    if (!UsablePart(folder)) continue;
    if (slash == std::string::npos) {
      made.File(tree + "/" + folder);
      continue;
    }
    const std::string inner = line.substr(slash + 1);
    if (!UsablePart(inner)) continue;
    made.Folder(tree + "/" + folder);
    made.File(tree + "/" + folder + "/" + inner);
  }
  if (query.find('\0') != std::string::npos || query.size() > 2 * kLongestPart + 1) return 0;

  // The query's parts, as the lookup reads them.
  std::string given = query;
  std::replace(given.begin(), given.end(), '\\', '/');
  const std::vector<std::string> parts = fuzz_support::SplitAt(given, '/', 64);
  const std::string resolved = hostkit::platform::ResolveDosPath(tree + "\\" + query);
  Check(resolved.starts_with(tree + "/"), "the folders that exist as given stay", resolved);
  const std::vector<std::string> got =
      fuzz_support::SplitAt(std::string_view(resolved).substr(tree.size() + 1), '/', 64);
  Check(got.size() == parts.size(), "the name keeps its parts", resolved);
  if (Exists(tree + "/" + given)) {
    Check(resolved == tree + "/" + given, "an exact name is used as it is", resolved);
    return 0;
  }

  std::string folder = tree;
  bool matching = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool special = part.empty() || part == "." || part == "..";
    std::string expected = part;
    if (matching && !special && !Exists(folder + "/" + part)) {
      const std::string match = SmallestMatch(folder, part);
      if (match.empty()) {
        matching = false;
      } else {
        expected = match;
      }
    }
    Check(got[i] == expected, "each part is itself or its folder's smallest match", resolved);
    folder += "/" + got[i];
  }
  return 0;
}
