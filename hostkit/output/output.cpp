// The print path. Each text is gathered for each side with any pending cursor and colour
// sequences joined in front of it; what is gathered leaves at the next wait (machine.h).
#include "hostkit/output/output.h"

#include "hostkit/call.h"
#include "hostkit/machine.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/util/colour_sequence.h"
#include "hostkit/util/number_format.h"
#include "hostkit/util/screen_text.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// The call guards the call has attached (GuardState), run where each output is done.
void EndCallIfCarrierLost() {
  if (const auto guard = CurrentCall().guard.after_send) guard();
}

void CheckTimeLeft() {
  if (const auto guard = CurrentCall().guard.after_output) guard();
}

}  // namespace

std::string ColourCodeSequence(int foreground_digit, int background_digit) {
  return util::ColourSequence(kEscapeChar, foreground_digit > 7, background_digit > 7,
                              foreground_digit, background_digit);
}

void SpaceOutText(std::string& text) {
  std::string spaced;
  spaced.reserve(text.size() * 2);
  for (char c : util::UpperCase(text)) {
    if (!spaced.empty()) spaced += ' ';
    spaced += c;
  }
  text = std::move(spaced);
  CurrentCall().requests.SpacedCapsNextLine = 0;
}

namespace {

// The options join what earlier prints left waiting (call.requests).
void TakeOptions(const PrintOptions& options, PrintRequests& pending) {
  if (options.spaced_caps) pending.SpacedCapsNextLine = 1;
  if (options.centre) pending.CentreNextLine = 1;
  if (options.highlight) pending.HighlightNextLine = 1;
  if (options.upper_colour) pending.HighlightUpperColour = *options.upper_colour;
  if (options.lower_colour) pending.HighlightLowerColour = *options.lower_colour;
  if (options.digit_colour) pending.HighlightDigitColour = *options.digit_colour;
  if (options.bracket_colour) pending.HighlightBracketColour = *options.bracket_colour;
  if (options.override_colour) pending.HighlightOverrideColour = *options.override_colour;
}

}  // namespace

void PrintText(std::string_view text, const PrintOptions& options) {
  auto& call = CurrentCall();
  TakeOptions(options, call.requests);
  std::string work(text);
  CurrentCall().output.SuppressLineEnd = 0;
  if (!work.empty() && work.back() == util::kNoLineEndMark) {
    CurrentCall().output.SuppressLineEnd = 1;
    work.pop_back();
  }
  if (call.requests.SpacedCapsNextLine == 1) SpaceOutText(work);
  if (call.requests.CentreNextLine == 1) CentreText(work);
  if (call.requests.HighlightNextLine == 1) HighlightBrackets(work);
  EmitText(work);
}

void PrintNumber(std::string_view picture, double value) {
  PrintText(util::FormatNumber(picture, value));
}

void EmitText(std::string_view text) {
  auto& call = CurrentCall();
  std::string ansi(text);
  std::string plain(text);
  // Codes are found in the text as given; every copy of a code is replaced at its first find.
  for (auto at = text.find(util::kColourCodeLead); at != std::string_view::npos;
       at = text.find(util::kColourCodeLead, at + 1)) {
    std::string_view code = text.substr(at, 4);
    int foreground = code.size() > 3 ? HexDigitValue(code[3]) : 0;
    int background = code.size() > 2 ? HexDigitValue(code[2]) : 0;
    util::ReplaceAll(plain, code, "");
    util::ReplaceAll(ansi, code, ColourCodeSequence(foreground, background));
  }

  const std::string prefix = call.output.pending_cursor_seq + call.output.pending_colour_seq;
  const bool caller_ansi = call.caller.ansi_enabled != 0;
  const bool local_ansi = call.settings.colour_option == SysopChoice::kOn ||
                          (call.settings.colour_option != SysopChoice::kOff && caller_ansi);
  const std::string_view end =
      CurrentCall().output.SuppressLineEnd == 1 ? std::string_view() : std::string_view(kLineEnd);

  // The sysop's copy, where there is a local screen to show it.
  if (!Machine().console->Headless()) {
    KeepStatusRowFree();
    std::string local = local_ansi ? prefix + ansi : plain;
    local += end;
    ConsoleWrite(local);
  }

  std::string remote = caller_ansi ? prefix + ansi : plain;
  remote += end;
  SendToCaller(remote);
  NoteActivity();

  EndCallIfCarrierLost();
  call.output.pending_cursor_seq.clear();
  call.output.pending_colour_seq.clear();
  CheckTimeLeft();
}

void SetColour(int16_t foreground, int16_t background) {
  auto& call = CurrentCall();
  if (foreground == call.output.current_foreground && background == call.output.current_background)
    return;
  call.output.current_foreground = foreground;
  call.output.current_background = background;
  int colour = foreground;
  const bool blink = colour > 15;
  if (blink) colour -= 16;
  std::string seq = util::ColourSequence(kEscapeChar, colour > 7, blink, colour, background);
  call.output.pending_colour_seq = std::move(seq);
  CheckTimeLeft();
}

void LocateCursor(int16_t row, int16_t column) {
  auto& call = CurrentCall();
  call.output.cursor_row = row;
  call.output.cursor_column = column;
  call.output.pending_cursor_seq =
      kEscapeChar + "[" + util::NumberText(row) + ";" + util::NumberText(column) + "H";
  CheckTimeLeft();
}

void ClearScreen() {
  auto& call = CurrentCall();
  SetLocalTextWindow(1, 24);
  if ((call.settings.colour_option != SysopChoice::kOff && call.caller.ansi_enabled == 1) ||
      call.settings.colour_option == SysopChoice::kOn)
    SetLocalColour(call.output.current_foreground, call.output.current_background);
  ClearLocalTextArea();
  if (call.caller.ansi_enabled != 0) {
    // Terminals of today do not all home the cursor on a clear, as the old ones did.
    SendToCaller(call.output.pending_colour_seq + kClearScreenSeq + kEscapeChar + "[H");
  } else {
    SendToCaller(kFormFeedChar);
  }
  NoteActivity();
  call.output.cursor_row = 1;
  call.output.cursor_column = 1;
  StoreCursor();
  EndCallIfCarrierLost();
  CheckTimeLeft();
}

}  // namespace hostkit
