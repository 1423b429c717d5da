// Ending the call: the closing screen (or, when the caller's carrier is gone, the hang-up),
// then the release of the line, the break keys and the local screen, and the unwind to the
// program entry.
#include "hostkit/input/end_call.h"

#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/modem.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "hostkit/prompt_file.h"
#include "hostkit/scrambled.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// The credit line's lead-in and trailing texts, stored shifted (see scrambled.h).
constexpr std::string_view kCreditLeadIn = "[ohur'\200v|'mvy'wsh\200pun'h'nhtl'i\200'";
constexpr std::string_view kCreditTrail = "5";

constexpr int16_t kBoardLine = 27;
constexpr int16_t kFarewellLine = 28;
// Lines 27 and 28 share a row when together they leave room for the three dots.
constexpr size_t kOneRowLength = 73;

// The one test of a lost caller: a remote call whose line reports the carrier gone.
bool CarrierGone() {
  return CurrentCall().settings.com_port != 0 && Machine().line->CarrierLost();
}

// The caller is gone: the sysop is told, and the modem is taken off the line.
void EndAfterCarrierLoss() {
  SetLocalColour(28, 0);
  ConsoleWrite("Carrier Lost!" + kLineEnd);
  HangUp();
}

// A print that drops the brackets and shows what they hold in one colour.
PrintOptions OneColourHighlight(std::string_view colour) {
  return {.highlight = true,
          .upper_colour = std::string(colour),
          .lower_colour = std::string(colour),
          .bracket_colour = "FF"};
}

// The game's title and credit, the board's farewell and three dots, one second apart.
void ShowClosingScreen() {
  auto& call = CurrentCall();
  PrintText("");
  SetColour(11, 0);
  PrintText(call.identity.title, {.centre = true, .spaced_caps = true});
  PrintText("");

  if (!call.identity.closing_credit.empty()) {
    const std::string credit =
        Unscramble(kCreditLeadIn) + call.identity.closing_credit + Unscramble(kCreditTrail);
    SetColour(15, 0);
    PrintText(credit, {.centre = true});
    PrintText("");
  }
  PrintText("");
  PrintText("");

  std::string board = FetchPromptLine(kBoardLine);
  util::ReplaceAll(board, "@OPTEXT@", call.caller.board_name);
  SetColour(10, 0);
  PrintText(board + ";", OneColourHighlight("0B"));

  std::string farewell = FetchPromptLine(kFarewellLine);
  util::ReplaceAll(farewell, "@OPTEXT@", call.settings.prompt_line1);
  if (board.size() + farewell.size() > kOneRowLength) PrintText("");
  SetColour(10, 0);
  PrintText(farewell + ";", OneColourHighlight("0E"));

  for (int16_t colour : {int16_t{12}, int16_t{13}, int16_t{14}}) {
    SetColour(colour, 0);
    PrintText(" .;");
    Pause(1);
  }
  SetColour(7, 0);
  PrintText("");
}

// The normal end: the caller's screen back to 80 columns and cleared, then the closing screen.
void EndNormally() {
  SetColour(7, 0);
  PrintText("");
  SetScreenWidth(80);
  ClearScreen();
  if (CurrentCall().settings.show_closing_screen) ShowClosingScreen();
}

// Releases what the call holds and leaves the local screen as it was before the door.
void Finish() {
  auto& call = CurrentCall();
  // What is still gathered leaves before the line closes.
  FlushOutput();
  if (call.guard.port_opened && call.settings.com_port != 0) {
    call.guard.port_opened = false;
    Machine().line->Close();
  }
  SetExitCode(0);
  SetLocalTextWindow(1, platform::kStatusRow);
  RestoreBreakKeys();
  ClearLocalTextArea();
  Machine().console->Flush();
  Machine().console->Restore();
}

// The call ends by the time limit, inactivity or a lost line: the hook keeps what it keeps
// before anything else of the end. It is taken out before it runs, so that a print of its own
// that ends the call again (the line drops meanwhile) finds none and takes the hang-up path.
void RunEndCallHook(EndReason reason) {
  auto& guard = CurrentCall().guard;
  if (!guard.end_call_hook) return;
  if (reason == EndReason::kOther && !CarrierGone()) return;
  const std::function<void()> hook = std::move(guard.end_call_hook);
  guard.end_call_hook = nullptr;
  try {
    hook();
  } catch (const CallEnded&) {
    throw;
  } catch (...) {
    // A failure goes to the trap, whose end of the call is then the first: the closing screen
    // or the hang-up, as after any failure.
    guard.end_call_depth = 0;
    throw;
  }
}

}  // namespace

void SetEndCallHook(std::function<void()> hook) {
  CurrentCall().guard.end_call_hook = std::move(hook);
}

// Ends the call; the closing work runs at most once, however the end is re-entered.
void EndCall(EndReason reason) {
  auto& guard = CurrentCall().guard;
  const int depth = ++guard.end_call_depth;
  if (depth == 1) RunEndCallHook(reason);
  // The caller may go while the closing screen is sent: the output's carrier guard comes back
  // here, and the rest of the screen is not sent. The hang-up itself runs once.
  if (depth <= 2 && CarrierGone()) {
    guard.end_call_depth = 2;
    EndAfterCarrierLoss();
  } else if (depth == 1) {
    EndNormally();
  }
  // Entered again for any other reason (a failure or a check while closing): only release.
  Finish();
  throw CallEnded{0};
}

}  // namespace hostkit
