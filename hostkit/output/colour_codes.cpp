// Colour codes: expansion, conversion, centring and bracket highlighting.
#include "hostkit/output/colour_codes.h"

#include "hostkit/call.h"

namespace hostkit {
namespace {

constexpr std::string_view kOpeningBrackets = "([<{";
constexpr std::string_view kClosingBrackets = "}>])";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsBracket(char c) {
  return kOpeningBrackets.find(c) != std::string_view::npos ||
         kClosingBrackets.find(c) != std::string_view::npos;
}

// The code one character of a highlighted section asks for, before repeats are dropped.
std::string SectionCharacterCode(char c, std::string_view restore,
                                 const std::string& override_code) {
  const auto& call = CurrentCall();
  std::string code = override_code;
  auto kind_code = [&](const std::string& setting, std::string_view if_same) {
    return setting == restore ? std::string(if_same) : "@X" + setting;
  };
  if (override_code.empty()) {
    if (c >= 'A' && c <= 'Z') {
      code = kind_code(call.requests.HighlightUpperColour, "@X0E");
    } else if (c >= 'a' && c <= 'z') {
      code = kind_code(call.requests.HighlightLowerColour, "@X0D");
    } else if (c >= '0' && c <= '9') {
      code = kind_code(call.requests.HighlightDigitColour, "@X09");
    }
  }
  if (IsBracket(c)) code = "@X" + call.requests.HighlightBracketColour;
  if (code.empty() && c != ' ') code = "@X0F";
  return code;
}

// Appends the coloured form of one section (brackets included) to out. A colour code the text
// holds inside the section is the writer's own colour: it goes through whole, instead of its
// four characters being coloured and shown, and the character after it gets its code again. A
// code cut short by the end of the text goes: the restore code after it would otherwise finish
// it and show its own characters.
void ColourSection(std::string_view section, std::string_view restore,
                   const std::string& override_code, std::string& out) {
  std::string last_code;
  for (size_t at = 0; at < section.size(); ++at) {
    if (section.compare(at, 2, "@X") == 0) {
      if (at + 4 <= section.size()) out += section.substr(at, 4);
      at += 3;
      last_code.clear();
      continue;
    }
    const char c = section[at];
    std::string code = SectionCharacterCode(c, restore, override_code);
    if (code == last_code) {
      code.clear();
    } else if (!code.empty()) {
      last_code = code;
    }
    if (last_code == "@XFF") continue;  // "FF" drops what it colours
    out += code;
    out += c;
  }
}

}  // namespace

int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return 0;
}

void ExpandShortColourCodes(std::string& text) {
  std::string::size_type from = 0;
  while (true) {
    auto first = text.find('@', from);
    if (first == std::string::npos) return;
    auto second = text.find('@', first + 1);
    if (second == std::string::npos) return;
    if (second == first + 3) {
      text[first + 3] = text[first + 2];
      text[first + 2] = text[first + 1];
      text[first + 1] = 'X';
      from = second + 1;
    } else {
      from = second;
    }
  }
}

void ColourCodeToPair(std::string_view code, int16_t& foreground, int16_t& background) {
  int first = code.size() > 0 ? HexDigitValue(code[0]) : 0;
  int second = code.size() > 1 ? HexDigitValue(code[1]) : 0;
  foreground = static_cast<int16_t>(second + (first >= 8 ? 16 : 0));
  background = static_cast<int16_t>(first % 8);
}

std::string CurrentColourCode() {
  const auto& call = CurrentCall();
  int foreground = call.output.current_foreground;
  int first = call.output.current_background % 8 + (foreground > 15 ? 8 : 0);
  std::string code = "@X";
  code += kHexDigits[first & 15];
  code += kHexDigits[foreground & 15];
  return code;
}

int16_t CountOccurrences(std::string_view text, std::string_view search) {
  if (search.empty()) return 0;
  int count = 0;
  for (auto at = text.find(search); at != std::string_view::npos; at = text.find(search, at + 1))
    ++count;
  return static_cast<int16_t>(count);
}

int16_t VisibleLength(std::string_view text) {
  return static_cast<int16_t>(static_cast<int>(text.size()) - 4 * CountOccurrences(text, "@X"));
}

void CentreText(std::string& text) {
  auto& call = CurrentCall();
  int length = static_cast<int>(text.size());
  if (call.requests.HighlightBracketColour == "FF") length -= 2;
  int width = call.output.screen_width;
  if (length > width) return;
  int padding = (width - length + 1) / 2;
  if (padding < 2 || padding + length > width) return;
  text.insert(0, static_cast<std::string::size_type>(padding), ' ');
  call.requests.CentreNextLine = 0;
}

void HighlightBrackets(std::string& text) {
  auto& call = CurrentCall();
  const std::string restore = CurrentColourCode().substr(2);
  const std::string override_code = call.requests.HighlightOverrideColour.empty()
                                        ? ""
                                        : "@X" + call.requests.HighlightOverrideColour;
  constexpr auto npos = std::string_view::npos;

  std::string_view rest = text;
  std::string out;
  bool first_pass = true;
  while (true) {
    auto open = rest.find_first_of(kOpeningBrackets);
    if (first_pass && open + 1 == rest.size()) open = npos;
    // A closing bracket that stands before the opening one is left as plain text.
    auto close = open == npos ? npos : rest.find_first_of(kClosingBrackets, open + 1);
    if (first_pass) {
      if (open == npos) return;  // nothing to colour: the request waits for the next text
      if (close == npos) close = rest.size() - 1;
    } else if (open == npos || close == npos) {
      out += rest;
      break;
    }
    out += rest.substr(0, open);
    ColourSection(rest.substr(open, close - open + 1), restore, override_code, out);
    out += "@X" + restore;
    rest.remove_prefix(close + 1);
    first_pass = false;
  }
  text = std::move(out);
  call.requests.HighlightUpperColour = "0B";
  call.requests.HighlightLowerColour = "0A";
  call.requests.HighlightDigitColour = "0C";
  call.requests.HighlightBracketColour = "0F";
  call.requests.HighlightOverrideColour.clear();
  call.requests.HighlightNextLine = 0;
}

}  // namespace hostkit
