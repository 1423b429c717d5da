// Colour-code translation on hostile texts (prompt lines and help files are sysops' own): the
// first bytes choose the screen width, the colour in effect and the highlight colours, the rest
// is the text. Short codes expand in place, centring only adds leading blanks, and bracket
// highlighting loses or repeats no visible character (the "FF" settings only drop characters).
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/output/colour_codes.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;
using fuzz_support::VisibleText;

constexpr size_t kSettingBytes = 8;
constexpr const char* kColours[] = {"0B", "0A", "0C", "0F", "FF", "8D", "8B",
                                    "0E", "0D", "09", "00", "7F", "F0", "1E"};
constexpr size_t kColourCount = sizeof kColours / sizeof kColours[0];
constexpr const char* kOverrides[] = {"", "0C", "FF", "0B", "8D"};
constexpr size_t kOverrideCount = sizeof kOverrides / sizeof kOverrides[0];

// The characters that open and close a highlighted section.
bool IsBracket(char c) {
  return std::string_view("([<{}>])").find(c) != std::string_view::npos;
}

// Short codes become "@X" codes of the same two characters; nothing else changes.
void CheckShortCodes(const std::string& text) {
  std::string expanded = text;
  hostkit::ExpandShortColourCodes(expanded);
  Check(expanded.size() == text.size(), "expansion keeps the length");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 3 < text.size() && text[i + 3] == '@' &&
        expanded.compare(i, 4, "@X" + text.substr(i + 1, 2)) == 0) {
      i += 3;
      continue;
    }
    Check(expanded[i] == text[i], "only '@nn@' changes, into '@Xnn'", text);
  }
}

// The visible length counts each "@X" as four hidden characters.
void CheckVisibleLength(const std::string& text) {
  int codes = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '@' && text[i + 1] == 'X') ++codes;
  Check(hostkit::CountOccurrences(text, "@X") == codes, "every '@X' is counted");
  Check(hostkit::VisibleLength(text) == static_cast<int>(text.size()) - 4 * codes,
        "the visible length hides four characters a code");
}

// Centring puts blanks in front, or leaves the text and the request alone.
void CheckCentring(const std::string& text) {
  auto& door = hostkit::CurrentCall();
  door.requests.CentreNextLine = 1;
  std::string centred = text;
  hostkit::CentreText(centred);
  if (centred == text) {
    Check(door.requests.CentreNextLine == 1, "a text left alone leaves the request");
    return;
  }
  Check(door.requests.CentreNextLine == 0, "a centred text ends the request");
  const size_t blanks = centred.size() - text.size();
  Check(centred.compare(blanks, std::string::npos, text) == 0 &&
            centred.find_first_not_of(' ') >= blanks,
        "centring only adds leading blanks");
  int length = static_cast<int>(text.size());
  if (door.requests.HighlightBracketColour == "FF") length -= 2;
  const int right = door.output.screen_width - length - static_cast<int>(blanks);
  Check(blanks >= 2 && right >= 0 && static_cast<int>(blanks) - right <= 1,
        "a centred text fits the width, with at most one blank more on the left");
}

// A text whose codes hold no bracket character: the codes are the sysop's colours, and the
// brackets are what highlighting colours.
bool CodesHoldNoBrackets(std::string_view text) {
  for (size_t at = text.find("@X"); at != std::string_view::npos; at = text.find("@X", at + 1))
    for (size_t i = at + 2; i < at + 4 && i < text.size(); ++i)
      if (IsBracket(text[i])) return false;
  return true;
}

// True when every character of part appears in whole, in order.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

// Highlighting keeps what shows, restores the colour, and ends its request and settings.
void CheckHighlighting(const std::string& text) {
  auto& door = hostkit::CurrentCall();
  const bool drops =
      door.requests.HighlightBracketColour == "FF" ||
      door.requests.HighlightOverrideColour == "FF" ||
      (door.requests.HighlightOverrideColour.empty() &&
       (door.requests.HighlightUpperColour == "FF" || door.requests.HighlightLowerColour == "FF" ||
        door.requests.HighlightDigitColour == "FF"));
  const std::string settings =
      door.requests.HighlightUpperColour + door.requests.HighlightLowerColour +
      door.requests.HighlightDigitColour + door.requests.HighlightBracketColour +
      door.requests.HighlightOverrideColour;
  door.requests.HighlightNextLine = 1;
  std::string highlighted = text;
  hostkit::HighlightBrackets(highlighted);
  if (highlighted == text && text.find_first_of("([<{") == std::string::npos) {
    Check(door.requests.HighlightNextLine == 1, "a text without a section leaves the request");
    Check(door.requests.HighlightUpperColour + door.requests.HighlightLowerColour +
                  door.requests.HighlightDigitColour + door.requests.HighlightBracketColour +
                  door.requests.HighlightOverrideColour ==
              settings,
          "a text without a section leaves the settings");
    return;
  }
  if (door.requests.HighlightNextLine == 1) {
    Check(highlighted == text, "a request that stands changed nothing");
    return;
  }
  Check(door.requests.HighlightUpperColour == "0B" && door.requests.HighlightLowerColour == "0A" &&
            door.requests.HighlightDigitColour == "0C" &&
            door.requests.HighlightBracketColour == "0F" &&
            door.requests.HighlightOverrideColour.empty(),
        "the settings return to their defaults");
  Check(highlighted.find(hostkit::CurrentColourCode()) != std::string::npos,
        "a section is followed by the colour in effect");
  if (!CodesHoldNoBrackets(text)) return;
  const std::string before = VisibleText(text);
  const std::string after = VisibleText(highlighted);
  if (drops) {
    Check(IsSubsequence(after, before), "highlighting that drops only drops characters");
  } else {
    Check(after == before, "highlighting loses or repeats no visible character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t settings[kSettingBytes] = {};
  for (size_t i = 0; i < kSettingBytes && i < size; ++i) settings[i] = data[i];
  const size_t skip = size < kSettingBytes ? size : kSettingBytes;
  const std::string text(fuzz_support::AsText(data + skip, size - skip));

  testing_support::FakeCall call;
  auto& door = call.call();
  door.output.screen_width = (settings[0] & 1) != 0 ? 40 : 80;
  door.output.current_foreground = static_cast<int16_t>(settings[1] % 32);
  door.output.current_background = static_cast<int16_t>(settings[2] % 8);
  auto pick = [&](size_t at) { return std::string(kColours[settings[at] % kColourCount]); };
  door.requests.HighlightUpperColour = pick(3);
  door.requests.HighlightLowerColour = pick(4);
  door.requests.HighlightDigitColour = pick(5);
  door.requests.HighlightBracketColour = pick(6);
  door.requests.HighlightOverrideColour = kOverrides[settings[7] % kOverrideCount];

  CheckShortCodes(text);
  CheckVisibleLength(text);
  CheckCentring(text);
  CheckHighlighting(text);
  return 0;
}
