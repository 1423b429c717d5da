// The error trap on the fake machine: the local report, the error log's lines, failures while
// reporting or ending, failures of standard operations, and the fatal start-up stop.
#include "hostkit/input/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/end_call.h"
#include "hostkit/machine.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::DoorFailure;
using hostkit::RunCall;
using hostkit::Shared;
using testing_support::Screen;

class Trap : public ::testing::Test {
 protected:
  void SetUp() override {
    call.MakeRemote();
    Shared().GameBaseName = "TWINCLUE";
    hostkit::SetLocalTextWindow(1, 24);
    hostkit::HookBreakKeys();
    // Reports are logged at 21:07:45, after their 3-second pause.
    StartAt(21 * 3600 + 7 * 60 + 42);
  }

  // Sets the time of day a little after a whole second: a 3-second pause is 54 ticks, a few
  // hundredths short of three seconds.
  void StartAt(int32_t seconds_of_day) {
    call.clock().SetTimeOfDay(seconds_of_day);
    call.clock().AdvanceSeconds(0.1);
  }

  // The number of times a text occurs in what the sysop's screen was sent.
  size_t LocalCount(const std::string& text) {
    size_t count = 0;
    const std::string& output = call.console().output();
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
      ++count;
    return count;
  }

  // The call ended on the normal path and released the line and the local screen.
  void ExpectEndedCleanly() {
    Screen caller;
    caller.Feed(call.line().sent());
    EXPECT_GT(caller.FindRow("Line 27Line 28 . . ."), 0);
    EXPECT_EQ(call.line().sent().find("+++"), std::string::npos);
    EXPECT_EQ(call.line().closes(), 1);
    EXPECT_FALSE(call.call().machine.break_guard_installed);
    EXPECT_EQ(call.console().Cursor().ScrollBottom(), 25);
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
};

TEST_F(Trap, ReportShowsTheMessageLocallyAndLogsOneLine) {
  struct Case {
    int16_t error;
    int32_t location;
    int message_line;
    std::string logged;
  };
  for (const Case& c : {
           Case{53, 60120, 69, "HOSTKIT Error 53 in Line 60120 on 03-14-1995 at 21:07:45."},
           Case{61, 250, 76, "TWINCLUE Error 61 in Line 250 on 03-14-1995 at 21:07:45."},
           Case{1, 60000, 36, "HOSTKIT Error 1 in Line 60000 on 03-14-1995 at 21:07:45."},
           Case{76, 59999, 89, "TWINCLUE Error 76 in Line 59999 on 03-14-1995 at 21:07:45."},
           Case{5, 0, 40, "TWINCLUE Error 5 in Line 0 on 03-14-1995 at 21:07:45."},
           Case{24, 60300, 55, "HOSTKIT Error 24 in Line 60300 on 03-14-1995 at 21:07:45."},
           Case{39, 61000, 90, "HOSTKIT Error 39 in Line 61000 on 03-14-1995 at 21:07:45."},
           Case{0, 100, 90, "TWINCLUE Error 0 in Line 100 on 03-14-1995 at 21:07:45."},
       }) {
    SCOPED_TRACE(c.logged);
    std::filesystem::remove(prompts.log_path());
    call.console().ClearOutput();
    call.line().ClearSent();
    StartAt(21 * 3600 + 7 * 60 + 42);

    hostkit::ReportError(DoorFailure{c.error, c.location});

    Screen local;
    local.Feed(call.console().output());
    EXPECT_EQ(local.Row(1), "Error " + std::to_string(c.error) + " in Line " +
                                std::to_string(c.location) + "  Line " +
                                std::to_string(c.message_line));
    EXPECT_EQ(prompts.LogText(), c.logged + "\r\n");
    // The caller on the line reads one plain line of it, nothing of the report itself.
    EXPECT_EQ(call.line().sent(),
              "\r\nThis door is not set up correctly; the sysop has been told.\r\n");
  }
}

TEST_F(Trap, LogGrowsByOneLinePerFailure) {
  hostkit::ReportError(DoorFailure{53, 60120});
  StartAt(22 * 3600);
  hostkit::ReportError(DoorFailure{62, 300});
  EXPECT_EQ(prompts.LogText(),
            "HOSTKIT Error 53 in Line 60120 on 03-14-1995 at 21:07:45.\r\n"
            "TWINCLUE Error 62 in Line 300 on 03-14-1995 at 22:00:03.\r\n");
}

TEST_F(Trap, FailureInTheGameIsReportedLoggedAndEndsThroughTheClosingScreen) {
  const int status = RunCall([] { throw DoorFailure{53, 1200}; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(prompts.LogText(), "TWINCLUE Error 53 in Line 1200 on 03-14-1995 at 21:07:45.\r\n");
  EXPECT_EQ(LocalCount("Error 53 in Line 1200  Line 69"), 1u);
  ExpectEndedCleanly();
}

TEST(StandardFailures, BecomeLibraryFailures) {
  struct Case {
    std::function<void()> body;
    std::string logged;
  };
  for (const Case& c : {
           Case{[] { throw std::bad_alloc(); }, "HOSTKIT Error 7 in Line 60000"},
           Case{[] { (void)std::stoi("not a number"); }, "HOSTKIT Error 5 in Line 60000"},
           Case{[] { (void)std::string("ab").at(5); }, "HOSTKIT Error 5 in Line 60000"},
       }) {
    SCOPED_TRACE(c.logged);
    testing_support::FakeCall fresh;
    testing_support::PromptFixture fresh_prompts;
    EXPECT_EQ(RunCall(c.body), 0);
    EXPECT_EQ(fresh_prompts.LogText().rfind(c.logged, 0), 0u) << fresh_prompts.LogText();
  }
}

TEST_F(Trap, UnwritableLogStillEndsTheCallCleanly) {
  // A folder where the log should be: the log cannot be opened for writing.
  std::filesystem::create_directory(prompts.log_path());
  EXPECT_EQ(RunCall([] { throw DoorFailure{61, 60120}; }), 0);
  EXPECT_EQ(LocalCount("Error 61 in Line 60120"), 1u);
  EXPECT_EQ(LocalCount("Error "), 1u);
  ExpectEndedCleanly();
}

TEST_F(Trap, FailureWhileEndingIsReportedOnceAndTheCallStillEnds) {
  // The closing screen needs line 27, which is not there.
  prompts.KeepLines(26);
  EXPECT_EQ(RunCall([] { hostkit::EndCall(); }), 0);
  // The message line is missing too: the failure is still shown and logged.
  EXPECT_EQ(prompts.LogText().rfind("HOSTKIT Error 62 in Line 6", 0), 0u) << prompts.LogText();
  EXPECT_EQ(LocalCount("Error "), 1u);
  EXPECT_EQ(call.line().closes(), 1);
  EXPECT_FALSE(call.call().machine.break_guard_installed);
  EXPECT_EQ(call.console().Cursor().ScrollBottom(), 25);
}

TEST_F(Trap, FailureWhileTheTrapEndsTheCallIsNotReportedAgain) {
  // The prompt-text file has gone: the report has no message, and the closing screen fails.
  std::filesystem::remove(prompts.prompt_path());
  EXPECT_EQ(RunCall([] { throw DoorFailure{53, 60120}; }), 0);
  EXPECT_EQ(LocalCount("Error "), 1u);
  EXPECT_EQ(LocalCount("Error 53 in Line 60120"), 1u);
  EXPECT_EQ(prompts.LogText(), "HOSTKIT Error 53 in Line 60120 on 03-14-1995 at 21:07:45.\r\n");
  EXPECT_EQ(call.line().closes(), 1);
  EXPECT_FALSE(call.call().machine.break_guard_installed);
  EXPECT_EQ(call.console().Cursor().ScrollBottom(), 25);
}

TEST(FatalStop, WarnsTheSysopLocallyAndEndsTheCall) {
  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
  // Start-up stopped before it opened the line, with sound off.
  call.MakeRemote();
  call.call().guard.port_opened = false;
  Shared().SoundOption = 0;
  Shared().SoundEnabled = 0;
  call.console().Write("sysop's earlier screen");

  const int64_t start = call.clock().MonotonicNanos();
  EXPECT_THROW(hostkit::FatalStop("Door configuration missing"), hostkit::CallEnded);

  ASSERT_EQ(call.speaker().tones.size(), 1u);
  EXPECT_EQ(call.speaker().tones[0], (std::pair<int, double>{50, 30}));
  const std::string& output = call.console().output();
  const auto at = output.find("Door configuration missing");
  ASSERT_NE(at, std::string::npos);
  Screen local;
  local.Feed(output.substr(0, at + 26));
  EXPECT_EQ(local.FindRow("earlier"), 0);
  const int row = local.FindRow("Door configuration missing");
  ASSERT_GT(row, 0);
  EXPECT_EQ(local.At(row, 1).foreground, 15);
  EXPECT_TRUE(local.At(row, 1).blink);
  // The 3-second pause, then the closing screen's three seconds.
  EXPECT_GT(call.clock().MonotonicNanos() - start, 5'800'000'000);
  // A line that start-up never opened is left alone.
  EXPECT_EQ(call.line().closes(), 0);
}

// With the caller on a socket nobody watches the local screen: the stop goes to the error log
// as well, its text and the file at fault indented under a line of the log's form, control
// bytes shown as '?'. The caller, whose line is open, reads one plain line first.
TEST(FatalStop, WhenNobodyWatchesItIsLoggedAndTheCallerIsTold) {
  for (bool socket : {false, true}) {
    SCOPED_TRACE(socket);
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    call.MakeRemote();
    call.call().transport.kind =
        socket ? hostkit::TransportChoice::Kind::kSocket : hostkit::TransportChoice::Kind::kSerial;
    call.clock().SetTimeOfDay(21 * 3600 + 7 * 60 + 42);
    EXPECT_THROW(hostkit::FatalStop("File: X.HLP is missing!\x1b[5m", "Looked for: /d/X.HLP"),
                 hostkit::CallEnded);
    EXPECT_EQ(prompts.LogText(), socket ? "HOSTKIT Stop on 03-14-1995 at 21:07:42.\r\n"
                                          "  File: X.HLP is missing!?[5m\r\n"
                                          "  Looked for: /d/X.HLP\r\n"
                                        : "");
    const std::string told = "\r\nThis door is not set up correctly; the sysop has been told.\r\n";
    EXPECT_EQ(call.line().sent().rfind(told, 0), 0u) << call.line().sent();
  }
}

}  // namespace
