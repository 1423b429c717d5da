// Modem control, the caller's screen width and music on the fake machine: what goes down the
// line, when, and what the sysop sees.
#include "hostkit/input/modem.h"
#include "hostkit/machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using testing_support::FakeCall;
using testing_support::FakeClock;
using testing_support::FakeLine;

constexpr int64_t kSecond = 1'000'000'000;
// Pause(2) is 36 ticks of 65536/1193182 seconds.
constexpr int64_t kTwoSecondPause = 1'977'278'000;
constexpr int64_t kSlack = 60'000'000;

// A fake line that also notes when each send happened.
class TimedLine : public FakeLine {
 public:
  explicit TimedLine(FakeClock* clock) : FakeLine(clock), clock_(clock) {}
  void Send(std::string_view bytes) override {
    sends_at.push_back({std::string(bytes), clock_->MonotonicNanos()});
    FakeLine::Send(bytes);
  }
  struct Sent {
    std::string bytes;
    int64_t at;
  };
  std::vector<Sent> sends_at;

 private:
  FakeClock* clock_;
};

// A remote call on a timed line.
TimedLine& MakeTimedRemote(FakeCall& call) {
  call.MakeRemote();
  auto line = std::make_unique<TimedLine>(&call.clock());
  TimedLine& timed = *line;
  call.call().platform.line = std::move(line);
  timed.SetCarrierWatch(1);
  return timed;
}

TEST(HangUp, DropsTheLineThenSendsBothCommandsTwoSecondsApart) {
  FakeCall call;
  TimedLine& line = MakeTimedRemote(call);
  line.Receive("RING\r\n");
  line.Receive("NO CARRIER\r\n", 1);  // arrives during the first pause
  const int64_t start = call.clock().MonotonicNanos();
  hostkit::HangUp();

  EXPECT_EQ(line.control_events(), std::vector<std::string>{"DTR0"});
  EXPECT_EQ(line.carrier_watch(), 0);
  EXPECT_EQ(line.purges(), 2);
  EXPECT_FALSE(line.DataWaiting());
  ASSERT_EQ(line.sends_at.size(), 2u);
  EXPECT_EQ(line.sends_at[0].bytes, "+++AT\r\n");
  EXPECT_EQ(line.sends_at[1].bytes, "+++ATH1\r\n");
  EXPECT_EQ(line.sends_at[0].at, start);
  const int64_t gap = line.sends_at[1].at - line.sends_at[0].at;
  EXPECT_NEAR(static_cast<double>(gap), static_cast<double>(kTwoSecondPause), kSlack);
  const int64_t after = call.clock().MonotonicNanos() - line.sends_at[1].at;
  EXPECT_NEAR(static_cast<double>(after), static_cast<double>(kTwoSecondPause), kSlack);
}

TEST(HangUp, LineWithoutAModemIsOnlyDropped) {
  FakeCall call;
  TimedLine& line = MakeTimedRemote(call);
  line.set_has_modem(false);
  const int64_t start = call.clock().MonotonicNanos();
  hostkit::HangUp();
  EXPECT_EQ(line.control_events(), std::vector<std::string>{"DTR0"});
  EXPECT_EQ(line.carrier_watch(), 0);
  EXPECT_EQ(line.purges(), 1);
  EXPECT_TRUE(line.sends_at.empty());
  EXPECT_EQ(call.clock().MonotonicNanos(), start);
}

TEST(HangUp, LocalCallDoesNothing) {
  FakeCall call;
  TimedLine& line = MakeTimedRemote(call);
  CurrentCall().caller.local_mode = 1;
  const int64_t start = call.clock().MonotonicNanos();
  hostkit::HangUp();
  EXPECT_TRUE(line.control_events().empty());
  EXPECT_EQ(line.purges(), 0);
  EXPECT_TRUE(line.sends_at.empty());
  EXPECT_EQ(call.clock().MonotonicNanos(), start);
}

class AwaitModem : public ::testing::Test {
 protected:
  void SetUp() override { call.MakeRemote(); }

  // Seconds AwaitModemOk took, with the answer given to arrive after half a second.
  double Await(const std::string& answer) {
    call.line().Receive(answer, 0.5);
    const int64_t start = call.clock().MonotonicNanos();
    hostkit::AwaitModemOk();
    return static_cast<double>(call.clock().MonotonicNanos() - start) / kSecond;
  }

  FakeCall call;
  testing_support::PromptFixture prompts;
};

TEST_F(AwaitModem, ReturnsOnOkAnywhereInTheAnswer) {
  for (const char* answer : {"OK", "ATZ\r\r\nOK\r\n", "xxOKxx"}) {
    SCOPED_TRACE(answer);
    EXPECT_LT(Await(answer), 1.0);
  }
  EXPECT_EQ(call.line().control_events(),
            (std::vector<std::string>{"RTS1", "DTR1", "RTS1", "DTR1", "RTS1", "DTR1"}));
  EXPECT_EQ(call.line().sent(), "");
  EXPECT_EQ(call.console().output(), "");
}

TEST_F(AwaitModem, GivesUpAfterThreeSecondsWithALocalMessage) {
  prompts.SetLine(55, "Modem did not answer");
  // Numeric result codes, an error and a broken-up answer are no "OK".
  for (const char* answer : {"0\r", "ERROR\r\n", "O K", "ok"}) {
    SCOPED_TRACE(answer);
    call.console().ClearOutput();
    const double took = Await(answer);
    // More than 3 seconds on the whole-second time of day, then the 3-second pause.
    EXPECT_GT(took, 5.9);
    EXPECT_LT(took, 7.2);
    testing_support::Screen local;
    local.Feed(call.console().output());
    const int row = local.FindRow("Modem did not answer");
    ASSERT_GT(row, 0);
    EXPECT_EQ(local.At(row, 1).foreground, 15);
    EXPECT_TRUE(local.At(row, 1).blink);
  }
  EXPECT_EQ(call.line().sent(), "");
}

TEST_F(AwaitModem, WaitAcrossMidnightStillEnds) {
  call.clock().SetTimeOfDay(86400 - 2);
  const double took = Await("");
  EXPECT_GT(took, 5.9);
  EXPECT_LT(took, 7.2);
}

TEST(SetScreenWidth, SendsTheModeSequenceForTheCallersTerminal) {
  struct Case {
    int16_t ansi, from, to;
    std::string sent;
    int16_t width_after;
  };
  for (const Case& c :
       {Case{1, 80, 40, "\x1b[=1h", 40}, Case{0, 80, 40, "\x1b[=0h", 40},
        Case{1, 40, 80, "\x1b[=3h", 80}, Case{0, 40, 80, "\x1b[=2h", 80}, Case{1, 80, 80, "", 80},
        Case{1, 40, 40, "", 40}, Case{1, 80, 60, "", 80}, Case{0, 40, 0, "", 40}}) {
    SCOPED_TRACE(testing::Message() << "ansi " << c.ansi << " " << c.from << " to " << c.to);
    FakeCall call;
    call.MakeRemote(c.ansi);
    CurrentCall().output.screen_width = c.from;
    hostkit::SetScreenWidth(c.to);
    EXPECT_EQ(call.line().sent(), c.sent);
    EXPECT_EQ(CurrentCall().output.screen_width, c.width_after);
    // The local terminal keeps its width: at most the status bar on row 25 is redrawn.
    testing_support::Screen local(25, 80);
    local.Feed(call.console().output());
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(local.Row(row), "") << row;
  }
}

TEST(PlayMusic, PlaysAndSendsAsTheMusicSettingsAllow) {
  struct Case {
    int16_t option, enabled;
    bool local, remote;
  };
  for (Case c : {Case{-1, 0, false, false}, Case{-1, 1, true, true}, Case{1, 0, true, false},
                 Case{0, 1, false, true}, Case{0, 0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " enabled " << c.enabled);
    FakeCall call;
    call.MakeRemote();
    CurrentCall().settings.music_option = static_cast<hostkit::SysopChoice>(c.option);
    CurrentCall().settings.music_enabled = c.enabled;
    hostkit::PlayMusic("T120O3L8CDE");
    EXPECT_EQ(call.speaker().tunes,
              c.local ? std::vector<std::string>{"T120O3L8CDE"} : std::vector<std::string>{});
    EXPECT_EQ(call.line().sent(), c.remote ? "\x1b[MBT120O3L8CDE\x0e\x1b[m" : "");
    // Both sequences leave together at the next wait.
    hostkit::FlushOutput();
    EXPECT_EQ(call.line().sends(), c.remote ? 1 : 0);
  }
}

TEST(PlayMusic, WithMusicOffStillEndsTheCallWhenTheCallerIsGone) {
  FakeCall call;
  call.MakeRemote();
  call.line().set_has_modem(false);
  call.line().DropCarrier();
  EXPECT_THROW(hostkit::PlayMusic("CDE"), hostkit::CallEnded);
  EXPECT_EQ(call.line().sent(), "");
  EXPECT_TRUE(call.speaker().tunes.empty());
}

}  // namespace
