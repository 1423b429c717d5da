// Whole-call endings on the fake machine: the sysop's end keys, a lost carrier before and during
// the closing screen, a local call, and the layout of the closing screen as the caller sees it.
#include "hostkit/input/end_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/input/keys.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CallEnded;
using hostkit::CurrentCall;
using testing_support::Screen;

const std::string kF8("\0\x42", 2);
const std::string kAltH("\0\x23", 2);
const std::string kAltX("\0\x2D", 2);

// Runs f, which must end the call; the exit status it ended with (-1 when it did not end).
int EndStatus(const std::function<void()>& f) {
  try {
    f();
  } catch (const CallEnded& ended) {
    return ended.exit_status;
  }
  ADD_FAILURE() << "the call did not end";
  return -1;
}

// What the local screen showed up to and including the end of the needle's last occurrence,
// before the end of the call cleared it.
void FeedUpTo(Screen& screen, const std::string& output, const std::string& needle) {
  const auto at = output.rfind(needle);
  ASSERT_NE(at, std::string::npos) << needle;
  screen.Feed(output.substr(0, at + needle.size()));
}

// The texts of the closing screen.
void SetClosingTexts(testing_support::PromptFixture& prompts) {
  auto& door = CurrentCall();
  door.identity.title = "Twin Clues";
  door.identity.closing_credit = "Ann Example";
  door.caller.board_name = "Harbour Light";
  door.settings.prompt_line1 = "the puzzles";
  prompts.SetLine(27, "Thanks for calling [@OPTEXT@]");
  prompts.SetLine(28, ", back to [@OPTEXT@]");
}

class Ending : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClosingTexts(prompts);
    // As start-up leaves the machine: row 25 kept for the status bar, break keys hooked.
    hostkit::SetLocalTextWindow(1, 24);
    hostkit::HookBreakKeys();
    hostkit::SetExitCode(3);
  }

  // A remote call whose line start-up opened.
  void Remote() { call.MakeRemote(); }

  // The machine is left as the door found it, on every path.
  void ExpectReleased() {
    EXPECT_EQ(hostkit::ExitCode(), 0);
    EXPECT_FALSE(call.call().machine.break_guard_installed);
    EXPECT_EQ(call.console().Cursor().ScrollTop(), 1);
    EXPECT_EQ(call.console().Cursor().ScrollBottom(), 25);
    Screen local;
    local.Feed(call.console().output());
    EXPECT_EQ(local.Text(), "");
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
};

TEST_F(Ending, SysopKeyDuringAWaitShowsTheClosingScreenWithoutHangingUp) {
  Remote();
  call.console().Type(kF8, 2);
  EXPECT_EQ(EndStatus([] { hostkit::WaitKey(); }), 0);

  Screen caller;
  caller.Feed(call.line().sent());
  // The title centred in spaced capitals.
  const std::string title = caller.Row(2);
  const auto left = title.find('T');
  EXPECT_EQ(title.substr(left), "T W I N   C L U E S");
  EXPECT_LE(std::abs(static_cast<int>(left) - static_cast<int>(80 - title.size())), 1);
  EXPECT_EQ(caller.At(2, static_cast<int>(left) + 1).foreground, 11);

  const std::string credit = caller.Row(4);
  EXPECT_EQ(credit.substr(credit.find('T')), "Thank you for playing a game by Ann Example.");
  EXPECT_EQ(caller.At(4, static_cast<int>(credit.find('T')) + 1).foreground, 15);

  // The board's name and the farewell on one row, brackets dropped, then three dots.
  EXPECT_EQ(caller.Row(8), "Thanks for calling Harbour Light, back to the puzzles . . .");
  EXPECT_EQ(caller.At(8, 1).foreground, 10);
  EXPECT_EQ(caller.At(8, 20).foreground, 11);  // "Harbour Light"
  EXPECT_EQ(caller.At(8, 43).foreground, 14);  // "the puzzles"
  EXPECT_EQ(caller.At(8, 55).foreground, 12);
  EXPECT_EQ(caller.At(8, 57).foreground, 13);
  EXPECT_EQ(caller.At(8, 59).foreground, 14);
  EXPECT_EQ(caller.Text().find("Line "), std::string::npos);

  // The dots come a second apart.
  const double ended_at = static_cast<double>(call.clock().MonotonicNanos()) / 1e9;
  EXPECT_NEAR(ended_at - 1002, 3, 0.1);

  // The line is not hung up, only closed.
  EXPECT_TRUE(call.line().control_events().empty());
  EXPECT_EQ(call.line().sent().find("+++"), std::string::npos);
  EXPECT_EQ(call.line().closes(), 1);
  ExpectReleased();
}

TEST(SysopKeys, EachEndsTheCallWithTheClosingScreen) {
  for (const std::string& key : {kF8, kAltH, kAltX}) {
    SCOPED_TRACE(static_cast<int>(key[1]));
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    SetClosingTexts(prompts);
    call.MakeRemote();
    call.console().Type(key);
    EXPECT_EQ(EndStatus([] { hostkit::PollKey(); }), 0);
    Screen caller;
    caller.Feed(call.line().sent());
    EXPECT_GT(caller.FindRow("Harbour Light"), 0);
  }
}

TEST_F(Ending, CarrierLostDuringAWaitHangsUpAndSendsNoClosingScreen) {
  Remote();
  call.line().DropCarrier(3);
  EXPECT_EQ(EndStatus([] { hostkit::WaitKey(); }), 0);

  Screen local;
  FeedUpTo(local, call.console().output(), "Carrier Lost!");
  const int row = local.FindRow("Carrier Lost!");
  ASSERT_GT(row, 0);
  EXPECT_EQ(local.At(row, 1).foreground, 12);
  EXPECT_TRUE(local.At(row, 1).blink);
  EXPECT_EQ(local.At(row, 1).background, 0);

  // Only the modem commands went down the line.
  EXPECT_EQ(call.line().sent(), "+++AT\r\n+++ATH1\r\n");
  EXPECT_EQ(call.line().control_events(), std::vector<std::string>{"DTR0"});
  EXPECT_EQ(call.line().closes(), 1);
  ExpectReleased();
}

TEST_F(Ending, CarrierLostWhileTheClosingScreenIsSentStopsItAndHangsUp) {
  Remote();
  call.line().DropCarrierAfterSending(1);
  call.console().Type(kF8);
  EXPECT_EQ(EndStatus([] { hostkit::PollKey(); }), 0);

  // The closing screen leaves at its first pause; that send finds the caller gone, and
  // nothing of the screen follows it, only the hang-up.
  const std::string sent = call.line().sent();
  const auto first_dot = sent.find(" .");
  ASSERT_NE(first_dot, std::string::npos);
  EXPECT_EQ(sent.find(" .", first_dot + 1), std::string::npos);
  const auto hang_up = sent.find("+++AT\r\n+++ATH1\r\n");
  ASSERT_NE(hang_up, std::string::npos);
  EXPECT_EQ(sent.substr(hang_up), "+++AT\r\n+++ATH1\r\n");
  EXPECT_EQ(
      sent.substr(first_dot + 2, hang_up - first_dot - 2).find_first_not_of("\x1b[0;1234567m"),
      std::string::npos);

  Screen local;
  FeedUpTo(local, call.console().output(), "Carrier Lost!");
  EXPECT_GT(local.FindRow("Carrier Lost!"), 0);
  EXPECT_EQ(call.line().closes(), 1);
  ExpectReleased();
}

TEST_F(Ending, LocalCallShowsTheClosingScreenLocallyAndLeavesTheLineAlone) {
  call.console().Type(kF8);
  EXPECT_EQ(EndStatus([] { hostkit::PollKey(); }), 0);

  Screen local;
  FeedUpTo(local, call.console().output(), " .");
  EXPECT_GT(local.FindRow("T W I N   C L U E S"), 0);
  EXPECT_EQ(local.Row(8), "Thanks for calling Harbour Light, back to the puzzles . . .");
  EXPECT_EQ(local.At(8, 20).foreground, 11);

  EXPECT_EQ(call.line().closes(), 0);
  EXPECT_TRUE(call.line().control_events().empty());
  EXPECT_EQ(call.line().sent(), "");
  ExpectReleased();
}

TEST(ClosingScreen, FarewellStartsANewRowWhenBothLinesExceed73RawCharacters) {
  struct Case {
    size_t farewell_length;
    bool own_row;
  };
  // Line 27 is 40 characters raw but 38 on screen; the rule counts the brackets.
  for (Case c : {Case{33, false}, Case{34, true}}) {
    SCOPED_TRACE(c.farewell_length);
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    call.MakeRemote();
    CurrentCall().caller.board_name = "Harbour Light";
    CurrentCall().settings.prompt_line1 = "the puzzles";
    prompts.SetLine(27, "[@OPTEXT@]" + std::string(25, '='));
    prompts.SetLine(28, "[@OPTEXT@]" + std::string(c.farewell_length - 13, '-'));
    EXPECT_EQ(EndStatus([] { hostkit::EndCall(); }), 0);

    Screen caller;
    caller.Feed(call.line().sent());
    const int row = caller.FindRow("Harbour Light");
    ASSERT_GT(row, 0);
    const int farewell_row = caller.FindRow("the puzzles");
    EXPECT_EQ(farewell_row, c.own_row ? row + 1 : row);
    if (c.own_row) {
      EXPECT_EQ(caller.Row(farewell_row).find("the puzzles"), 0u);
    }
    EXPECT_NE(caller.Row(farewell_row).find(". . ."), std::string::npos);
  }
}

// The hook that keeps the game in play runs for the ends the caller did not choose (the time
// limit, inactivity, the line dropping) and for no other, and a failure's end never runs it.
TEST(EndCallHook, RunsForTheTimeLimitInactivityAndALostLineOnly) {
  using hostkit::EndReason;
  struct Case {
    const char* what;
    std::function<void(testing_support::FakeCall&)> end;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"the time limit", [](auto&) { hostkit::EndCall(EndReason::kTimeUp); }, true},
      {"inactivity", [](auto&) { hostkit::EndCall(EndReason::kInactivity); }, true},
      {"the line drops",
       [](auto& call) {
         call.line().DropCarrier();
         hostkit::PollKey();
       },
       true},
      {"the game's quit", [](auto&) { hostkit::EndCall(); }, false},
      {"the sysop's F8",
       [](auto& call) {
         call.console().Type(kF8);
         hostkit::PollKey();
       },
       false},
      {"a failure, the line down as well",
       [](auto& call) {
         call.line().DropCarrier();
         hostkit::RunCall([] { throw hostkit::DoorFailure{hostkit::kErrDiskFull, 61500}; });
         throw CallEnded{0};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    call.MakeRemote();
    int runs = 0;
    hostkit::SetEndCallHook([&runs] { ++runs; });
    EXPECT_EQ(EndStatus([&] { c.end(call); }), 0);
    EXPECT_EQ(runs, c.runs ? 1 : 0);
  }
}

// The hook prints, and the line drops meanwhile: the print ends the call again, which takes the
// hang-up path and does not run the hook a second time.
TEST(EndCallHook, APrintOfTheHookThatEndsTheCallAgainHangsUpOnce) {
  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
  SetClosingTexts(prompts);
  call.MakeRemote();
  int runs = 0;
  hostkit::SetEndCallHook([&] {
    ++runs;
    call.line().DropCarrier();
    hostkit::PrintText("kept");
    ADD_FAILURE() << "the print did not end the call";
  });
  EXPECT_EQ(EndStatus([] { hostkit::EndCall(hostkit::EndReason::kTimeUp); }), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(call.line().sent().find("Thanks for calling"), std::string::npos);
  EXPECT_NE(call.console().output().find("Carrier Lost!"), std::string::npos);
  EXPECT_EQ(call.line().closes(), 1);
}

}  // namespace
