// Finding the files that DOS-style names mean.
#include "hostkit/platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace hostkit::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// The entry of dir that names component in another case; the smallest in byte order when there
// are several, so the choice never depends on the directory's order. Empty when none.
std::string FindIgnoringCase(const std::string& dir, std::string_view component) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return {};
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    std::string_view entry_name(entry->d_name);
    if (SameIgnoringCase(entry_name, component) && (found.empty() || entry_name < found))
      found = entry_name;
  }
  closedir(listing);
  return found;
}

}  // namespace

std::string ResolveDosPath(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || Exists(path)) return path;

  std::vector<std::string_view> components;
  std::string_view rest(path);
  for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
    components.push_back(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
  }
  components.push_back(rest);

  // resolved holds the components found so far, joined as they will be returned.
  std::string resolved;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const std::string prefix = resolved;
    if (i > 0) resolved += '/';
    // The root's empty first component, doubled or trailing slashes, "." and "..".
    if (component.empty() || component == "." || component == "..") {
      resolved += component;
      continue;
    }
    const std::string exact = resolved + std::string(component);
    if (Exists(exact)) {
      resolved = exact;
      continue;
    }
    const std::string dir = i == 0 ? "." : (prefix.empty() ? "/" : prefix);
    const std::string match = FindIgnoringCase(dir, component);
    if (match.empty()) {
      // Nothing by that name: the rest stays as given.
      for (size_t j = i; j < components.size(); ++j) {
        if (j > i) resolved += '/';
        resolved += components[j];
      }
      return resolved;
    }
    resolved += match;
  }
  return resolved;
}

std::string_view FileNamePart(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return path.substr(separator + 1);
  // Without a directory, a drive or a device prefix of any length ends at the first colon.
  const size_t colon = path.find(':');
  if (colon != std::string_view::npos) return path.substr(colon + 1);
  return path;
}

}  // namespace hostkit::platform
