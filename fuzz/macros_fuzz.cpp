// Macro expansion on hostile lines and values: the sysop's name, the board's name and the
// caller's name come first, one a line, and the rest is the line of the shown file. The result
// must be what the macro rules make of it (each token replaced in its turn over the result of
// the one before, values never searched again for their own token, then the re-casing), worked
// out here the long way, and a line without "@" must come through untouched.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/output/macros.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

// Every occurrence of token, left to right without overlaps, replaced; the value is not looked
// at again. Built by cutting the text into the pieces between the tokens, each found by a search
// from the end of the one before (a comparison at every position costs the fuzzer dearly, as it
// watches each one).
std::string Replaced(const std::string& text, const std::string& token, const std::string& value,
                     bool& found) {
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
std::string Recased(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// The line as the macro rules make it, step by step.
std::string Expected(const std::string& line, const hostkit::Call& door, const std::string& date,
                     const std::string& time) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz_support::SplitAt(fuzz_support::AsText(data, size), '\n', 4);
  if (parts.size() < 4) return 0;
  testing_support::FakeCall call;
  call.clock().SetTimeOfDay(9 * 3600 + 5 * 60 + 59);
  auto& door = call.call();
  door.caller.sysop_name = parts[0];
  door.caller.board_name = parts[1];
  door.caller.user_name = parts[2];
  const std::string& line = parts[3];

  std::string expanded = line;
  hostkit::ExpandMacros(expanded);
  Check(expanded == Expected(line, door, "03-14-1995", "09:05"),
        "the macros are replaced in their order, then the line re-cased");
  if (line.find('@') == std::string::npos) Check(expanded == line, "a line without '@' stays");
  return 0;
}
