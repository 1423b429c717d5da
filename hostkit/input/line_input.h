// Reading a typed line.
#pragma once

#include <string>
#include <string_view>

namespace hostkit {

// Prints the prompt, collects a line until Enter with echo, backspace, InputMaxLength and
// InputCase, and stores it in result.
void InputLine(std::string_view prompt, std::string& result);

}  // namespace hostkit
