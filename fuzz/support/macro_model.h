// The macro rules worked out the long way, for the targets that check expanded text: each token
// replaced in its turn over the result of the one before, a value never searched again for its
// own token, then the re-casing of the whole line.
#pragma once

#include <string>

#include "hostkit/call.h"

namespace fuzz_support {

// Every occurrence of token, left to right without overlaps, replaced; the value is not looked
// at again. Built by cutting the text into the pieces between the tokens, each found by a search
// from the end of the one before (a comparison at every position costs the fuzzer dearly, as it
// watches each one).
inline std::string Replaced(const std::string& text, const std::string& token,
                            const std::string& value, bool& found) {
  std::string out;
  found = false;
  size_t piece = 0;
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, piece)) {
    out.append(text, piece, at - piece);
    out += value;
    piece = at + token.size();
    found = true;
  }
  out.append(text, piece, std::string::npos);
  return out;
}

// The text in capitals or small letters; only A-Z and a-z change.
inline std::string Recased(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// The line as the macro rules make it, step by step, with the date and the time (HH:MM) given.
inline std::string MacrosExpanded(const std::string& line, const hostkit::Call& door,
                                  const std::string& date, const std::string& time) {
  if (line.find('@') == std::string::npos) return line;
  bool found = false;
  std::string text = Replaced(line, "@SYSOPNAME@", door.caller.sysop_name, found);
  text = Replaced(text, "@BBSNAME@", door.caller.board_name, found);
  text = Replaced(text, "@NAME@", door.caller.user_name, found);
  text = Replaced(text, "@DATE@", date, found);
  text = Replaced(text, "@TIME@", time, found);
  text = Replaced(text, "@LCASE@", "", found);
  if (found) text = Recased(text, false);
  text = Replaced(text, "@UCASE@", "", found);
  if (found) text = Recased(text, true);
  return text;
}

}  // namespace fuzz_support
