// The line editor: prompt, echo in light cyan, backspace, a length limit and a case rule, with
// every key taken from the guarded poll so the call's guards stay in force while a line is typed.
#include "hostkit/input/line_input.h"

#include "hostkit/call.h"
#include "hostkit/input/keys.h"
#include "hostkit/output/output.h"
#include "hostkit/util/screen_text.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr char kBackspace = '\b';
constexpr char kEnter = '\r';
constexpr char kEscape = '\x1b';

// The next key that is not an escape; a cursor key's escape thus does nothing, while the
// characters that follow it arrive as ordinary keys.
char NextKeyButEscape() {
  while (true) {
    const std::string key = WaitKey();
    if (key[0] != kEscape) return key[0];
  }
}

// The key as the line's case rule asks for it.
char ApplyCase(char key, LetterCase rule) {
  const std::string one(1, key);
  switch (rule) {
    case LetterCase::kUpper:
      return util::UpperCase(one)[0];
    case LetterCase::kLower:
      return util::LowerCase(one)[0];
    default:
      return key;
  }
}

}  // namespace

// Prints the prompt and collects a line until Enter.
void InputLine(std::string_view prompt, std::string& result, const LineInputOptions& options) {
  auto& call = CurrentCall();
  const int16_t saved_foreground = call.output.current_foreground;

  // The prompt always leaves the cursor after it; the line end comes after Enter instead,
  // unless the caller's own trailing ";" asked for none at all.
  std::string shown(prompt);
  bool line_end_after = false;
  if (shown.empty() || shown.back() != ';') {
    shown += ';';
    line_end_after = true;
  }
  PrintText(shown, options.print);

  // Set before the flush, so that the flush's polls keep the caller's case rule.
  call.keys.line_input_active = true;
  call.keys.case_rule = options.letter_case;
  FlushKeys();
  SetColour(11, call.output.current_background);

  std::string line;
  while (true) {
    const char key = NextKeyButEscape();
    if (key == kBackspace) {
      if (line.empty()) {
        RingBell();
      } else {
        PrintText(kBackspaceErase + ";");
        line.pop_back();
      }
      continue;
    }
    if (key == kEnter) break;
    // Checked before anything else about the key: a full line refuses every character.
    if (options.max_length != 0 && static_cast<int>(line.size()) == options.max_length) {
      RingBell();
      continue;
    }
    const char cased = ApplyCase(key, options.letter_case);
    if (util::IsLineCharacter(cased)) {
      // The ";" after the echo keeps it on the row and lets a typed ";" show.
      PrintText(std::string(1, cased) + ";");
      line += cased;
    }
  }

  SetColour(saved_foreground, call.output.current_background);
  if (line_end_after) PrintText("");
  call.keys.line_input_active = false;
  call.keys.case_rule = LetterCase::kUpper;
  result = std::move(line);
}

}  // namespace hostkit
