// Proper-casing of callers' names, for boards that want them shown in mixed case.
#include "hostkit/startup/proper_case.h"

#include "hostkit/util/strings.h"

namespace hostkit {

// Lower case with a capital at the start of each blank-separated part.
std::string ProperCase(std::string_view text) {
  std::string cased = util::LowerCase(text);
  bool after_blank = true;
  for (char& c : cased) {
    if (after_blank && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    after_blank = c == ' ';
  }
  return cased;
}

}  // namespace hostkit
