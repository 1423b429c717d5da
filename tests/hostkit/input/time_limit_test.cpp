// The caller's time on the fake clock: the seconds and minutes left as elapsed time (across
// midnight, past a day), the status bar on row 25 as the sysop sees it, the warnings at 3, 2 and
// 1 minutes and the end below one, the idle end after 300 seconds, and the places that run the
// time check.
#include "hostkit/input/time_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/keys.h"
#include "hostkit/input/modem.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CheckTimeLeft;
using hostkit::Shared;
using testing_support::Screen;
using testing_support::TimedSpeaker;

constexpr int32_t kNoon = 12 * 3600;
constexpr int64_t kSecond = 1'000'000'000;
const std::string kTimeUp = "Your time is up, goodbye";
const std::string kIdle = "No key for five minutes";
const std::string kF8("\0\x42", 2);

int32_t Clock(int hours, int minutes, int seconds) {
  return hours * 3600 + minutes * 60 + seconds;
}

// Counts the places where needle starts in text.
int Occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// A call as start-up leaves it at the given time of day: the allowance counted from now, the
// bar's texts prepared, row 25 kept for the bar, the bell on for both ends.
class TimeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts.SetLine(16, kTimeUp);
    prompts.SetLine(17, "Only [@OPTEXT@] minute(s) left");
    prompts.SetLine(18, kIdle);
    prompts.SetLine(27, "Thanks for calling [@OPTEXT@]");
    auto& shared = Shared();
    shared.StatusText40 = std::string("JOHN SMITH") + std::string(30, ' ');
    shared.StatusText80 =
        std::string("JOHN SMITH") + std::string(22, ' ') + "Twin Clues v2.5" + std::string(33, ' ');
    shared.SoundEnabled = 1;
    shared.ShowClosingScreen = 0;
    auto speaker = std::make_unique<TimedSpeaker>(&call.clock());
    bells = speaker.get();
    call.call().platform.speaker = std::move(speaker);
    hostkit::SetLocalTextWindow(1, 24);
    StartAt(kNoon, 3600);
  }

  void StartAt(int32_t seconds_of_day, int32_t allowed) {
    call.clock().SetTimeOfDay(seconds_of_day);
    auto& shared = Shared();
    shared.StartSeconds = seconds_of_day;
    shared.StartTimeText = hostkit::SystemTimeText();
    shared.TimeAllowedSeconds = allowed;
    shared.MinutesLeft = 0;
    shared.LastWarnedMinutes = 0;
    hostkit::StartTimeAllowance();
  }

  // Lets the time run on to the moment with this many seconds of the allowance left.
  void LeaveSeconds(int32_t left) {
    const int64_t at =
        (call.call().time.start_second + Shared().TimeAllowedSeconds - left) * kSecond;
    ASSERT_GE(at, call.clock().MonotonicNanos());
    call.clock().Advance(at - call.clock().MonotonicNanos());
  }

  double Now() { return static_cast<double>(call.clock().MonotonicNanos()) / 1e9; }

  // Runs f, which must end the call; true when it did.
  static bool Ends(const std::function<void()>& f) {
    try {
      f();
    } catch (const hostkit::CallEnded&) {
      return true;
    }
    return false;
  }

  // A row of the local screen as it was before the end of the call cleared it.
  std::string LocalRowBeforeTheEnd(int row) {
    Screen local;
    const std::string& out = call.console().output();
    local.Feed(out.substr(0, out.rfind("\x1b[1;25r")));
    return local.RawRow(row);
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
  TimedSpeaker* bells = nullptr;
};

// Elapsed time, whatever the time of day: midnight on the way, and an allowance of more than a
// day, which still runs out (100,000 seconds from noon leave 13,600 after a day, not 100,000).
TEST_F(TimeLimit, SecondsLeftAreTheAllowanceLessTheTimeGoneBy) {
  struct Case {
    int32_t start;
    int32_t allowed;
    int32_t elapsed;
    int32_t seconds_left;
    int16_t minutes_left;
  };
  for (const Case& c :
       {Case{kNoon, 3600, 45, 3555, 59}, Case{Clock(23, 59, 0), 600, 120, 480, 8},
        Case{Clock(23, 59, 0), 600, 30, 570, 9}, Case{Clock(23, 0, 0), 7200, 5400, 1800, 30},
        Case{kNoon, 100000, 1439 * 60, 13660, 227}, Case{kNoon, 100000, 1440 * 60, 13600, 226},
        Case{kNoon, 100000, 1441 * 60, 13540, 225}}) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.elapsed);
    StartAt(c.start, c.allowed);
    call.clock().AdvanceSeconds(c.elapsed);
    CheckTimeLeft();
    EXPECT_EQ(Shared().SecondsLeft, c.seconds_left);
    EXPECT_EQ(Shared().MinutesLeft, c.minutes_left);
  }
  EXPECT_TRUE(bells->rung_at.empty());
}

// A caller allowed more than a day who presses a key every few minutes: the time still runs
// out, with the warnings on the way, after 100,000 seconds less the last minute.
TEST_F(TimeLimit, AnAllowanceOverADayRunsOutForACallerWhoKeepsTyping) {
  call.MakeRemote();
  StartAt(kNoon, 100000);
  const int64_t began = call.clock().MonotonicNanos();
  for (int key = 1; key <= 600; ++key) call.line().Receive("k", 200.0 * key);
  int keys = 0;
  EXPECT_TRUE(Ends([&keys] {
    for (;;) {
      hostkit::WaitKey();
      ++keys;
    }
  }));
  EXPECT_EQ(keys, 499);
  ASSERT_EQ(bells->rung_at.size(), 4u);
  // Less than a minute left at 99,941 seconds; the end's bell rings there.
  EXPECT_EQ(bells->rung_at.back() - began, int64_t{99941} * kSecond);
  EXPECT_EQ(Occurrences(call.line().sent(), kTimeUp), 1);
  EXPECT_EQ(call.line().sent().find(kIdle), std::string::npos);
}

TEST_F(TimeLimit, BarEndsInTheMinutesAtTheCallersWidth) {
  struct Case {
    int16_t width;
    int16_t other_width;
    std::string bar;
  };
  for (const Case& c :
       {Case{80, 40, Shared().StatusText80.substr(0, 77) + " 59"},
        // The wide bar drawn before leaves nothing behind on a terminal that stays 80 wide.
        Case{40, 80, Shared().StatusText40.substr(0, 37) + " 59" + std::string(40, ' ')}}) {
    SCOPED_TRACE(c.width);
    call.console().ClearOutput();
    hostkit::ConsoleWrite("\x1b[1;1Hfirst row\r\nsecond");
    Shared().ScreenWidth = c.other_width;
    Shared().MinutesLeft = 0;
    CheckTimeLeft();
    Shared().ScreenWidth = c.width;
    call.clock().AdvanceSeconds(45);
    CheckTimeLeft();
    call.clock().AdvanceSeconds(-45);
    EXPECT_EQ(Shared().SecondsLeft, 3555);
    EXPECT_EQ(Shared().MinutesLeft, 59);

    Screen local;
    local.Feed(call.console().output());
    EXPECT_EQ(local.RawRow(25), c.bar);
    for (int column : {1, 11, int{c.width}})
      EXPECT_EQ((std::pair{local.At(25, column).foreground, local.At(25, column).background}),
                (std::pair{0, 7}))
          << column;
    // Row 25 was written without scrolling, and the cursor is back where the text left it.
    EXPECT_EQ(local.Row(1), "first row");
    EXPECT_EQ(local.Row(2), "second");
    EXPECT_EQ(local.CursorRow(), 2);
    EXPECT_EQ(local.CursorColumn(), 7);
    EXPECT_EQ(call.console().Cursor().Row(), 2);
    EXPECT_EQ(call.console().Cursor().Column(), 7);
  }
}

TEST_F(TimeLimit, LocalColourAfterTheBarFollowsTheColourChoice) {
  struct Case {
    int16_t colour_option;
    int16_t ansi;
    int foreground;
    int background;
  };
  for (const Case& c :
       {Case{-1, 0, 7, 0}, Case{-1, 1, 14, 1}, Case{1, 0, 14, 1}, Case{0, 1, 7, 0}}) {
    SCOPED_TRACE(testing::Message() << c.colour_option << "/" << c.ansi);
    call.console().ClearOutput();
    auto& shared = Shared();
    shared.ColourOption = c.colour_option;
    shared.AnsiEnabled = c.ansi;
    hostkit::SetLocalColour(12, 4);
    hostkit::ConsoleWrite("\x1b[3;1H");
    shared.CurrentForeground = 14;
    shared.CurrentBackground = 1;
    hostkit::ShowStatusLine();
    hostkit::ConsoleWrite("X");
    Screen local;
    local.Feed(call.console().output());
    EXPECT_EQ(local.At(3, 1).text, "X");
    EXPECT_EQ(local.At(3, 1).foreground, c.foreground);
    EXPECT_EQ(local.At(3, 1).background, c.background);
  }
}

TEST_F(TimeLimit, WarnsAtThreeTwoAndOneMinutesOnceEachAndEndsBelowOne) {
  call.MakeRemote();
  hostkit::SetColour(14, 1);
  struct Step {
    int32_t seconds_left;
    size_t bells_after;
  };
  // Each minute below 4 is warned at its first check only, however often the check sees it.
  for (const Step& step : {Step{240, 0}, Step{239, 1}, Step{200, 1}, Step{180, 1}, Step{179, 2},
                           Step{179, 2}, Step{119, 3}, Step{60, 3}}) {
    SCOPED_TRACE(step.seconds_left);
    LeaveSeconds(step.seconds_left);
    CheckTimeLeft();
    EXPECT_EQ(bells->rung_at.size(), step.bells_after);
    // The caller's colour is back after each message.
    EXPECT_EQ(Shared().CurrentForeground, 14);
    EXPECT_EQ(Shared().CurrentBackground, 1);
  }

  LeaveSeconds(59);
  const double before = Now();
  EXPECT_TRUE(Ends([] { CheckTimeLeft(); }));
  EXPECT_EQ(bells->rung_at.size(), 4u);
  // The message stays up two seconds (36 ticks) before the call ends.
  EXPECT_NEAR(Now() - before, 36 / 18.2065, 0.06);

  const std::string& sent = call.line().sent();
  EXPECT_EQ(Occurrences(sent, "\x07"), 4);
  Screen caller;
  caller.Feed(sent.substr(0, sent.find(kTimeUp) + kTimeUp.size()));
  const std::string shown = caller.Text();
  for (const char* warning :
       {"Only [3] minute(s) left", "Only [2] minute(s) left", "Only [1] minute(s) left"})
    EXPECT_EQ(Occurrences(shown, warning), 1) << warning;
  EXPECT_EQ(Occurrences(shown, kTimeUp), 1);

  // Each message follows an empty line, in blinking light red, its number highlighted.
  const int three = caller.FindRow("Only [3]");
  ASSERT_GT(three, 1);
  EXPECT_EQ(caller.Row(three - 1), "");
  const auto look = caller.At(three, 1);
  EXPECT_EQ(look.foreground, 12);
  EXPECT_TRUE(look.blink);
  // The bracketed number is highlighted: its brackets in white, not blinking.
  EXPECT_EQ(caller.At(three, 6).foreground, 15);
  EXPECT_FALSE(caller.At(three, 6).blink);
  const int up = caller.FindRow(kTimeUp);
  EXPECT_EQ(caller.Row(up - 1), "");
  EXPECT_EQ(caller.At(up, 1).foreground, 12);
  EXPECT_TRUE(caller.At(up, 1).blink);

  // The bar counted down to 0 on the sysop's screen.
  EXPECT_EQ(LocalRowBeforeTheEnd(25).substr(77), "  0");
}

TEST_F(TimeLimit, LessThanAMinuteWithoutPassingZeroStillEnds) {
  struct Case {
    const char* name;
    int32_t allowed;
    int32_t first_left;  // a check before the jump, or 0 for none
    int32_t left;
    int16_t minutes;  // as the bar shows them: -1 second is minute -1
  };
  for (const Case& c :
       {Case{"30 seconds from the start", 30, 0, 30, 0}, Case{"no time from the start", 0, 0, 0, 0},
        Case{"jump from 5 minutes to -30 seconds", 3600, 300, -30, -1},
        Case{"jump from 1 minute to -1 second", 3600, 61, -1, -1}}) {
    SCOPED_TRACE(c.name);
    testing_support::FakeCall fresh;
    testing_support::PromptFixture texts;
    texts.SetLine(16, kTimeUp);
    fresh.MakeRemote();
    Shared().StartSeconds = fresh.clock().SecondsOfDay();
    Shared().TimeAllowedSeconds = c.allowed;
    Shared().ShowClosingScreen = 0;
    Shared().MinutesLeft = 0;
    if (c.first_left != 0) {
      fresh.clock().AdvanceSeconds(c.allowed - c.first_left);
      // As if the minute shown had already been warned.
      Shared().LastWarnedMinutes = static_cast<int16_t>(c.first_left / 60);
      CheckTimeLeft();
      ASSERT_EQ(fresh.line().sent().find(kTimeUp), std::string::npos);
    }
    const int64_t at = (fresh.call().time.start_second + c.allowed - c.left) * kSecond;
    fresh.clock().Advance(at - fresh.clock().MonotonicNanos());
    const double before = static_cast<double>(fresh.clock().MonotonicNanos()) / 1e9;
    EXPECT_TRUE(Ends([] { CheckTimeLeft(); }));
    const double paused = static_cast<double>(fresh.clock().MonotonicNanos()) / 1e9 - before;
    EXPECT_NEAR(paused, 36 / 18.2065, 0.06);
    EXPECT_EQ(Shared().MinutesLeft, c.minutes);
    EXPECT_EQ(Occurrences(fresh.line().sent(), kTimeUp), 1);
    EXPECT_EQ(fresh.line().sent().find("minute(s)"), std::string::npos);
  }
}

TEST_F(TimeLimit, EveryOutputKeyPollAndSoundChecksTheTime) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"PrintText", [] { hostkit::PrintText("hello"); }},
      {"SetColour", [] { hostkit::SetColour(10, 0); }},
      {"LocateCursor", [] { hostkit::LocateCursor(5, 5); }},
      {"ClearScreen", [] { hostkit::ClearScreen(); }},
      {"PollKey", [] { hostkit::PollKey(); }},
      {"RingBell", [] { hostkit::RingBell(); }},
      {"PlayMusic", [] { hostkit::PlayMusic("T120 C"); }},
      {"PlayTone", [] { hostkit::PlayTone(440, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::FakeCall fresh;
    testing_support::PromptFixture texts;
    texts.SetLine(16, kTimeUp);
    fresh.MakeRemote();
    Shared().StartSeconds = fresh.clock().SecondsOfDay();
    Shared().ShowClosingScreen = 0;
    Shared().MinutesLeft = 1;
    Shared().LastWarnedMinutes = 1;
    fresh.clock().AdvanceSeconds(3600 - 50);
    EXPECT_TRUE(Ends(c.run));
    EXPECT_EQ(Occurrences(fresh.line().sent(), kTimeUp), 1);
  }
}

TEST_F(TimeLimit, ClosingScreenAfterTheSysopsKeyIsNotCutByTheTimeCheck) {
  call.MakeRemote();
  Shared().ShowClosingScreen = 1;
  Shared().GameTitle = "Twin Clues";
  Shared().BoardName = "Harbour Light";
  // Under a minute left but not yet checked: the end keys come first in the poll.
  LeaveSeconds(30);
  call.console().Type(kF8);
  EXPECT_TRUE(Ends([] { hostkit::PollKey(); }));
  Screen caller;
  caller.Feed(call.line().sent());
  EXPECT_GT(caller.FindRow("Thanks for calling Harbour Light"), 0);
  EXPECT_EQ(caller.FindRow(kTimeUp), 0);
}

TEST_F(TimeLimit, NoKeyForThreeHundredSecondsEndsTheCall) {
  struct Case {
    int32_t start;
    double key_after;
    bool ends;
  };
  // A key at 299.9 seconds saves the call; one at 301 comes too late. Idle waits in the key
  // poll let the fake clock run.
  for (const Case& c : {Case{kNoon, 299.9, false}, Case{kNoon, 301, true},
                        Case{Clock(23, 57, 30), 299.9, false}, Case{Clock(23, 58, 0), 301, true}}) {
    SCOPED_TRACE(testing::Message() << c.start << " key after " << c.key_after);
    testing_support::FakeCall fresh;
    testing_support::PromptFixture texts;
    texts.SetLine(18, kIdle);
    fresh.MakeRemote();
    auto speaker = std::make_unique<TimedSpeaker>(&fresh.clock());
    TimedSpeaker* timed = speaker.get();
    fresh.call().platform.speaker = std::move(speaker);
    fresh.clock().SetTimeOfDay(c.start);
    Shared().StartSeconds = c.start;
    Shared().SoundEnabled = 1;
    Shared().ShowClosingScreen = 0;
    const int64_t began = fresh.clock().MonotonicNanos();
    fresh.line().Receive("k", c.key_after);

    std::string key;
    const bool ended = Ends([&key] { key = hostkit::WaitKey(); });
    EXPECT_EQ(ended, c.ends);
    const std::string& sent = fresh.line().sent();
    if (c.ends) {
      ASSERT_EQ(timed->rung_at.size(), 1u);
      const double idle = static_cast<double>(timed->rung_at[0] - began) / 1e9;
      EXPECT_GE(idle, 300);
      EXPECT_LT(idle, 300.3);
      // Bell, blinking light red, the message with no empty line before it.
      Screen caller;
      caller.Feed(sent.substr(0, sent.find(kIdle) + kIdle.size()));
      EXPECT_EQ(caller.Row(1), kIdle);
      EXPECT_EQ(caller.At(1, 1).foreground, 12);
      EXPECT_TRUE(caller.At(1, 1).blink);
      EXPECT_EQ(sent.find('\x07'), 0u);
    } else {
      EXPECT_EQ(key, "K");
      EXPECT_TRUE(timed->rung_at.empty());
      EXPECT_EQ(sent.find(kIdle), std::string::npos);
    }
  }
}

TEST_F(TimeLimit, IdlePeriodStartsAgainAfterEachKey) {
  call.MakeRemote();
  call.line().Receive("a", 200);
  EXPECT_EQ(hostkit::WaitKey(), "A");
  call.line().Receive("b", 200);
  EXPECT_EQ(hostkit::WaitKey(), "B");
  // 400 seconds in all, never 300 without a key.
  EXPECT_TRUE(bells->rung_at.empty());
  EXPECT_EQ(call.line().sent().find(kIdle), std::string::npos);
}

// The time of day as the clock shows it; the time in the door as it has gone by, whatever the
// clock was set to meanwhile.
TEST_F(TimeLimit, ClockQueries) {
  StartAt(Clock(23, 59, 0), 3600);
  call.clock().AdvanceSeconds(150);
  EXPECT_EQ(hostkit::ClockSeconds(), 90.0f);
  EXPECT_EQ(hostkit::TimeInDoor(), "00:02:30");
  call.clock().SetTimeOfDay(Clock(12, 34, 56));
  EXPECT_EQ(hostkit::ClockSeconds(), 45296.0f);
  EXPECT_EQ(hostkit::TimeInDoor(), "00:02:30");
}

}  // namespace
