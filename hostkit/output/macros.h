// Text macros: tokens between two "@" signs in the lines of a shown text file, replaced by values
// of the call in progress or switching the line to small or capital letters.
#pragma once

#include <string>

namespace hostkit {

// Replaces the macros of a line in place: @SYSOPNAME@, @BBSNAME@, @NAME@, @DATE@ and @TIME@ in
// that order, then @LCASE@ and @UCASE@, each of which, when present, re-cases the whole line.
void ExpandMacros(std::string& text);

}  // namespace hostkit
