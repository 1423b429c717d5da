// The title screen: a column of centred lines with the game's title in spaced capitals, the
// credit lines, the version line, the game's four lines and a closing line.
#include "hostkit/output/opening_screen.h"

#include <string>
#include <string_view>

#include "hostkit/call.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "hostkit/scrambled.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// The screen's own texts, stored shifted (see scrambled.h).
// "Written by "
constexpr std::string_view kAuthorLeadIn = "\x5e\x79\x70\x7b\x7b\x6c\x75\x27\x69\x80\x27";
// "Copyright (C) "
constexpr std::string_view kCopyrightLeadIn =
    "\x4a\x76\x77\x80\x79\x70\x6e\x6f\x7b\x27\x2f\x4a\x30\x27";
// "All rights reserved."
constexpr std::string_view kReservedLine =
    "\x48\x73\x73\x27\x79\x70\x6e\x6f\x7b\x7a\x27\x79\x6c\x7a\x6c\x79\x7d\x6c\x6b\x35";
// " (door interface: "
constexpr std::string_view kVersionLeadIn =
    "\x27\x2f\x6b\x76\x76\x79\x27\x70\x75\x7b\x6c\x79\x6d\x68\x6a\x6c\x41\x27";
// ")"
constexpr std::string_view kVersionTrail = "\x30";
// " - let the game begin!"
constexpr std::string_view kClosingTrail =
    "\x27\x34\x27\x73\x6c\x7b\x27\x7b\x6f\x6c\x27\x6e\x68\x74\x6c\x27\x69\x6c\x6e\x70\x75\x28";

// Prints a line centred on the screen width, in a colour on black.
void PrintCentred(const std::string& text, int16_t foreground, PrintOptions options = {}) {
  options.centre = true;
  SetColour(foreground, 0);
  PrintText(text, options);
}

void PrintEmptyLines(int count) {
  for (int i = 0; i < count; ++i) PrintText("");
}

// The current year: the last four characters of the date, MM-DD-YYYY.
std::string CurrentYear() {
  const std::string date = SystemDateText();
  return date.size() >= 4 ? date.substr(date.size() - 4) : date;
}

}  // namespace

void ShowOpeningScreen() {
  auto& call = CurrentCall();
  ClearScreen();
  PrintCentred(call.identity.title, 15, {.spaced_caps = true});
  PrintEmptyLines(1);

  PrintCentred(Unscramble(kAuthorLeadIn) + call.identity.author_credit, 10);
  PrintCentred(Unscramble(kCopyrightLeadIn) + call.identity.copyright_years + CurrentYear(), 10);
  PrintCentred(Unscramble(kReservedLine), 10);
  PrintEmptyLines(2);

  PrintCentred(call.identity.version + Unscramble(kVersionLeadIn) + call.settings.prompt_line1 +
                   Unscramble(kVersionTrail),
               11);
  // The game's lines keep their rows even when one is empty: each prints as centred blanks.
  for (const std::string* text : {&call.identity.opening_text[0], &call.identity.opening_text[1],
                                  &call.identity.opening_text[2], &call.identity.opening_text[3]})
    PrintCentred(*text, 11);
  PrintEmptyLines(2);

  PrintCentred(util::UpperCase(call.identity.title + Unscramble(kClosingTrail)), 15);
  PrintEmptyLines(2);
}

}  // namespace hostkit
