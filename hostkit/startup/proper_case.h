// Names written the way people write them: "JOHN MCDONALD" as "John Mcdonald".
#pragma once

#include <string>
#include <string_view>

namespace hostkit {

// The text lower-cased, then its first character and every character after a blank
// upper-cased (letters a-z only).
std::string ProperCase(std::string_view text);

}  // namespace hostkit
