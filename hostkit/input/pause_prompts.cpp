// The self-erasing prompts on the caller's current row (any key, go on, more) and the masked
// date and telephone fields, whose separators fill themselves in as digits are typed.
#include "hostkit/input/pause_prompts.h"

#include <functional>
#include <string>

#include "hostkit/call.h"
#include "hostkit/input/keys.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/output/output.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/calendar.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kAnyKeyLine = 13;
constexpr int16_t kGoOnLine = 14;
constexpr int16_t kMoreLine = 15;
constexpr int16_t kEchoColour = 11;

// The colour pair in effect when an operation began, put back before it returns.
struct KeptColours {
  int16_t foreground = CurrentCall().output.current_foreground;
  int16_t background = CurrentCall().output.current_background;
  void Restore() const { SetColour(foreground, background); }
};

// Prints without a line end (the trailing ";" is the print path's marker for that).
void PrintOnRow(std::string_view text, const PrintOptions& options = {}) {
  std::string marked(text);
  marked += ';';
  PrintText(marked, options);
}

// Centres prompt line n, prints it in light green on black with its bracket highlight, and
// returns the width the wipe must take back: every character printed, colour codes included.
size_t ShowPrompt(int16_t n, const PrintOptions& options) {
  std::string text = FetchPromptLine(n);
  CentreText(text);
  SetColour(10, 0);
  PrintOnRow(text, options);
  return text.size();
}

// Takes back a prompt of the given width: the cursor ends where the prompt began.
void WipePrompt(size_t width) {
  const std::string back(width, '\b');
  PrintOnRow(back + std::string(width, ' ') + back);
}

// The next key, upper-cased.
std::string NextUpperKey() {
  return util::UpperCase(WaitKey());
}

// The question of the two go-on prompts: nothing in continuous mode; else the prompt line in the
// upper highlight colour, keys until one answers it (taken returns true), and the prompt wiped.
void AskOnPrompt(int16_t line, bool flush_keys_first,
                 const std::function<bool(const std::string&)>& taken) {
  auto& call = CurrentCall();
  if (call.pauses.non_stop) return;
  if (flush_keys_first) FlushKeys();
  const KeptColours kept;
  const size_t width = ShowPrompt(line, {.highlight = true, .upper_colour = "8B"});
  kept.Restore();
  while (!taken(NextUpperKey())) {
  }
  WipePrompt(width);
}

bool IsDigit(const std::string& key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

// Takes back one typed digit of a field whose entry ends in a separator: the separator leaves
// the entry but stays on the screen, the digit leaves both.
void EraseDigit(std::string& entry, bool after_separator) {
  if (after_separator) {
    entry.pop_back();
    PrintOnRow("\b");
  }
  entry.pop_back();
  PrintOnRow(kBackspaceErase);
}

// Prints typed digits in light cyan on the background in effect at entry.
void EchoDigits(const std::string& digits, const KeptColours& kept) {
  SetColour(kEchoColour, kept.background);
  PrintOnRow(digits);
}

// Prints a separator over the mask's own, in the colours in effect at entry.
void AddSeparator(std::string& entry, char separator, const KeptColours& kept) {
  kept.Restore();
  PrintOnRow(std::string(1, separator));
  entry += separator;
}

// Two characters of the entry as a number.
int16_t TwoDigits(const std::string& entry, size_t at) {
  return static_cast<int16_t>((entry[at] - '0') * 10 + (entry[at + 1] - '0'));
}

// The key loop of a masked field, until Enter: backspace steps back over a digit (and the
// separator before it, where ends_with_separator says the entry ends in one), a full field only
// rings the bell, and add_digit puts a typed digit into the entry.
std::string ReadMaskedField(
    size_t full, const std::function<bool(size_t)>& ends_with_separator,
    const std::function<void(std::string&, const std::string&)>& add_digit) {
  std::string entry;
  while (true) {
    const std::string key = WaitKey();
    if (key == "\r") return entry;
    if (key == "\b") {
      if (entry.empty()) {
        RingBell();
      } else {
        EraseDigit(entry, ends_with_separator(entry.size()));
      }
    } else if (entry.size() == full) {
      RingBell();
    } else if (IsDigit(key)) {
      add_digit(entry, key);
    }
  }
}

}  // namespace

// Waits for any key under prompt line 13, then wipes the prompt; ends continuous mode.
void PauseForKey() {
  auto& call = CurrentCall();
  FlushKeys();
  const KeptColours kept;
  const size_t width = ShowPrompt(kAnyKeyLine, {.highlight = true, .lower_colour = "8D"});
  WaitKey();
  WipePrompt(width);
  kept.Restore();
  call.pauses.non_stop = false;
  call.pauses.continue_answer = true;
}

// Asks whether to go on (prompt line 14) until "C", "Y" or Enter; "C" turns continuous mode on.
void PromptGoOn() {
  AskOnPrompt(kGoOnLine, true, [](const std::string& key) {
    if (key == "C") CurrentCall().pauses.non_stop = true;
    return key == "C" || key == "Y" || key == "\r";
  });
}

// Asks whether to show more (prompt line 15): Enter or "Y" go on, "N" stops, "C" turns
// continuous mode on and keeps the earlier answer. Keys typed ahead may answer it.
void PromptMore() {
  AskOnPrompt(kMoreLine, false, [](const std::string& key) {
    auto& call = CurrentCall();
    if (key == "\r" || key == "Y") {
      call.pauses.continue_answer = true;
    } else if (key == "N") {
      call.pauses.continue_answer = false;
    } else if (key == "C") {
      call.pauses.non_stop = true;
    } else {
      return false;
    }
    return true;
  });
}

// Reads a date into the mask "  -  -" as MM-DD-YY, a month from 2 to 9 or a day from 4 to 9
// taking one key; the status tells complete and valid (0), complete but no date (-1) or short
// (1).
void InputDate(std::string& text, int16_t& status) {
  constexpr size_t kFull = 8;
  const KeptColours kept;
  PrintOnRow("  -  -\b\b\b\b\b\b");
  FlushKeys();

  const std::string entry = ReadMaskedField(
      kFull, [](size_t size) { return size == 3 || size == 6; },
      [&](std::string& typed, const std::string& key) {
        std::string digits = key;
        if ((typed.empty() && key[0] >= '2') || (typed.size() == 3 && key[0] >= '4'))
          digits.insert(0, "0");
        EchoDigits(digits, kept);
        typed += digits;
        if (typed.size() == 2 || typed.size() == 5) AddSeparator(typed, '-', kept);
      });

  if (entry.size() == kFull) {
    const auto year = static_cast<int16_t>(1900 + TwoDigits(entry, 6));
    status = util::CheckDate(TwoDigits(entry, 0), TwoDigits(entry, 3), year);
  } else {
    status = 1;
  }
  text = entry;
  kept.Restore();
  PrintText("");
}

// Reads a telephone number into the mask "(   )   -"; the result is "(" and what was typed,
// however little.
void InputPhone(std::string& text) {
  constexpr size_t kFull = 12;
  const KeptColours kept;
  PrintOnRow("(   )   -\b\b\b\b\b\b\b\b");
  FlushKeys();

  const std::string entry = ReadMaskedField(
      kFull, [](size_t size) { return size == 4 || size == 8; },
      [&](std::string& typed, const std::string& key) {
        EchoDigits(key, kept);
        typed += key;
        if (typed.size() == 3) AddSeparator(typed, ')', kept);
        if (typed.size() == 7) AddSeparator(typed, '-', kept);
      });

  text = "(" + entry;
  kept.Restore();
  PrintText("");
}

}  // namespace hostkit
