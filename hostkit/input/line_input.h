// Reading a typed line.
#pragma once

#include <string>
#include <string_view>

#include "hostkit/letter_case.h"
#include "hostkit/output/output.h"

namespace hostkit {

struct LineInputOptions {
  // 0 for no limit; a full line refuses further characters with the bell.
  int max_length = 0;
  LetterCase letter_case = LetterCase::kUpper;
  // How the prompt is printed.
  PrintOptions print = {};
};

// Prints the prompt, collects a line until Enter with echo, backspace, the options' length limit
// and case rule, and stores it in result.
void InputLine(std::string_view prompt, std::string& result, const LineInputOptions& options = {});

}  // namespace hostkit
