// The error trap on the fake machine: the local report, the error log's lines, failures while
// reporting or ending, failures of standard operations, and the fatal start-up stop.
#include "hostkit/input/error_trap.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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

// Standard error for one test: a pipe the test reads (a board's log), or a descriptor that
// takes no write (closed, or a full disk). Put back afterwards.
class StandardErrorAs {
 public:
  explicit StandardErrorAs(bool writable) : saved_(dup(STDERR_FILENO)) {
    int ends[2] = {-1, -1};
    if (writable && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_end_ = ends[0];
      dup2(ends[1], STDERR_FILENO);
      close(ends[1]);
    } else {
      const int no_writes = open("/dev/null", O_RDONLY | O_CLOEXEC);
      dup2(no_writes, STDERR_FILENO);
      close(no_writes);
    }
  }
  ~StandardErrorAs() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (read_end_ >= 0) close(read_end_);
  }
  StandardErrorAs(const StandardErrorAs&) = delete;
  StandardErrorAs& operator=(const StandardErrorAs&) = delete;

  std::string Text() const {
    std::string text;
    char buffer[4096];
    for (ssize_t n; read_end_ >= 0 && (n = read(read_end_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }

 private:
  int saved_;
  int read_end_ = -1;
};

// With the caller on a socket nobody watches the local screen: the report must land in the
// error log, on standard error, or, when neither takes it, in the system's log, and the caller
// hears that the sysop has been told only when one of them did.
TEST(NobodyWatches, TheCallerHearsTheSysopWasToldOnlyWhenAReportLanded) {
  struct Case {
    const char* name;
    bool log_writable;
    bool stderr_writable;
    // Whether the machine has a system logger, and whether it takes the report.
    bool has_system_log;
    bool system_log_takes;
    bool told;
    bool in_system_log;
  };
  for (const Case& c : {
           Case{"log", true, false, true, true, true, false},
           Case{"standard error", false, true, true, true, true, false},
           Case{"system log", false, false, true, true, true, true},
           Case{"a logger that is not there", false, false, true, false, false, false},
           Case{"no system log at all", false, false, false, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    call.MakeRemote();
    call.call().transport.kind = hostkit::TransportChoice::Kind::kSocket;
    // A folder where the log should be: the log cannot be opened for writing.
    if (!c.log_writable) std::filesystem::create_directory(prompts.log_path());
    std::vector<std::string> system_log;
    if (c.has_system_log)
      call.call().platform.system_log = [&](const std::string& program,
                                            const std::vector<std::string>& lines) {
        if (!c.system_log_takes) return false;
        for (const auto& line : lines) system_log.push_back(program + ": " + line);
        return true;
      };
    const StandardErrorAs standard_error(c.stderr_writable);
    Shared().GameBaseName = "TWINCLUE";

    hostkit::ReportError(DoorFailure{53, 60120, "File: X.SCR"});

    const std::string said = call.line().sent();
    const std::string told = "\r\nThis door is not set up correctly; the sysop has been told.\r\n";
    const std::string untold = "\r\nThis door is not set up correctly; please tell the sysop.\r\n";
    EXPECT_EQ(said, c.told ? told : untold);
    if (c.log_writable) {
      EXPECT_EQ(prompts.LogText().rfind("HOSTKIT Error 53 in Line 60120 on ", 0), 0u);
    }
    if (c.stderr_writable) {
      EXPECT_EQ(standard_error.Text().rfind("twinclue: Error 53 in Line 60120  Line 69\n", 0), 0u);
    }
    const std::vector<std::string> wanted = {"twinclue: Error 53 in Line 60120  Line 69",
                                             "twinclue:   File: X.SCR"};
    EXPECT_EQ(system_log, c.in_system_log ? wanted : std::vector<std::string>{});
  }
}

// The caller's line before the end of the call stays two seconds before the closing screen
// clears it, or until the caller presses a key, which is taken off the line.
TEST(NobodyWatches, TheCallersLineStaysUntilReadOrAKey) {
  for (bool key : {false, true}) {
    SCOPED_TRACE(key);
    testing_support::FakeCall call;
    testing_support::PromptFixture prompts;
    call.MakeRemote();
    call.call().transport.kind = hostkit::TransportChoice::Kind::kSocket;
    // No local screen either: no pause of the sysop's comes before the closing screen.
    call.console().set_headless(true);
    if (key) call.line().Receive("x", 0.5);
    const int64_t start = call.clock().MonotonicNanos();

    EXPECT_THROW(hostkit::FatalStop("Door configuration missing"), hostkit::CallEnded);

    // The closing screen's three dots take three seconds; the hold comes before them.
    const double seconds = static_cast<double>(call.clock().MonotonicNanos() - start) / 1e9;
    if (key) {
      EXPECT_GT(seconds, 3.4);
      EXPECT_LT(seconds, 3.7);
      EXPECT_FALSE(call.line().DataWaiting());
    } else {
      EXPECT_GT(seconds, 4.9);
      EXPECT_LT(seconds, 5.2);
    }
    Screen caller;
    caller.Feed(call.line().sent());
    EXPECT_GT(caller.FindRow("Line 27Line 28 . . ."), 0);
  }
}

}  // namespace
