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
  return util::ColourSequence(Shared().EscapeChar, foreground_digit > 7, background_digit > 7,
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
  Shared().SpacedCapsNextLine = 0;
}

void PrintText(std::string_view text) {
  auto& shared = Shared();
  std::string work(text);
  CurrentCall().output.SuppressLineEnd = 0;
  if (!work.empty() && work.back() == util::kNoLineEndMark) {
    CurrentCall().output.SuppressLineEnd = 1;
    work.pop_back();
  }
  if (shared.SpacedCapsNextLine == 1) SpaceOutText(work);
  if (shared.CentreNextLine == 1) CentreText(work);
  if (shared.HighlightNextLine == 1) HighlightBrackets(work);
  EmitText(work);
}

void PrintNumber(std::string_view picture, double value) {
  PrintText(util::FormatNumber(picture, value));
}

void EmitText(std::string_view text) {
  auto& shared = Shared();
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

  const std::string prefix = shared.PendingCursorSeq + shared.PendingColourSeq;
  const bool caller_ansi = shared.AnsiEnabled != 0;
  const bool local_ansi = shared.ColourOption == 1 || (shared.ColourOption != 0 && caller_ansi);
  const std::string_view end = CurrentCall().output.SuppressLineEnd == 1
                                   ? std::string_view()
                                   : std::string_view(shared.LineEnd);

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
  shared.PendingCursorSeq.clear();
  shared.PendingColourSeq.clear();
  CheckTimeLeft();
}

void SetColour(int16_t foreground, int16_t background) {
  auto& shared = Shared();
  if (foreground == shared.CurrentForeground && background == shared.CurrentBackground) return;
  shared.CurrentForeground = foreground;
  shared.CurrentBackground = background;
  int colour = foreground;
  const bool blink = colour > 15;
  if (blink) colour -= 16;
  std::string seq = util::ColourSequence(shared.EscapeChar, colour > 7, blink, colour, background);
  shared.PendingColourSeq = std::move(seq);
  CheckTimeLeft();
}

void LocateCursor(int16_t row, int16_t column) {
  auto& shared = Shared();
  shared.CursorRow = row;
  shared.CursorColumn = column;
  shared.PendingCursorSeq =
      shared.EscapeChar + "[" + util::NumberText(row) + ";" + util::NumberText(column) + "H";
  CheckTimeLeft();
}

void ClearScreen() {
  auto& shared = Shared();
  SetLocalTextWindow(1, 24);
  if ((shared.ColourOption != 0 && shared.AnsiEnabled == 1) || shared.ColourOption == 1)
    SetLocalColour(shared.CurrentForeground, shared.CurrentBackground);
  ClearLocalTextArea();
  if (shared.AnsiEnabled != 0) {
    // Terminals of today do not all home the cursor on a clear, as the old ones did.
    SendToCaller(shared.PendingColourSeq + shared.ClearScreenSeq + shared.EscapeChar + "[H");
  } else {
    SendToCaller(shared.FormFeedChar);
  }
  NoteActivity();
  shared.CursorRow = 1;
  shared.CursorColumn = 1;
  StoreCursor();
  EndCallIfCarrierLost();
  CheckTimeLeft();
}

}  // namespace hostkit
