// The one wait on the fake clock: a door waiting for a key sleeps until a time rule can change
// something, and every rule still acts on its second, across midnight, when the wall clock is
// set, and around pauses; what was printed is sent before any wait or pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/keys.h"
#include "hostkit/input/time_check.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"

namespace {

using hostkit::Shared;
using testing_support::FakeCall;
using testing_support::TimedSpeaker;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int32_t kDay = 86400;

// A remote call that started at the given time of day with the given allowance, its bell timed.
class Door {
 public:
  Door(int32_t seconds_of_day, int32_t allowed) {
    prompts.SetLine(16, "Time is up");
    prompts.SetLine(17, "Only [@OPTEXT@] minute(s) left");
    prompts.SetLine(18, "No key for five minutes");
    call.MakeRemote();
    auto speaker = std::make_unique<TimedSpeaker>(&call.clock());
    bells = speaker.get();
    call.call().platform.speaker = std::move(speaker);
    call.clock().SetTimeOfDay(seconds_of_day);
    auto& shared = Shared();
    shared.StartSeconds = seconds_of_day;
    shared.StartTimeText = hostkit::SystemTimeText();
    shared.TimeAllowedSeconds = allowed;
    shared.SoundEnabled = 1;
    shared.ShowClosingScreen = 0;
    hostkit::CheckTimeLeft();
    began = call.clock().MonotonicNanos();
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Seconds since the start, on the fake clock.
  double At(int64_t nanos) const { return static_cast<double>(nanos - began) / kSecond; }
  std::vector<double> BellSeconds() const {
    std::vector<double> seconds;
    for (int64_t at : bells->rung_at) seconds.push_back(At(at));
    return seconds;
  }

  // Waits for a key that never comes until the call ends; true when it ended.
  bool WaitUntilTheEnd() {
    try {
      hostkit::WaitKey();
    } catch (const hostkit::CallEnded&) {
      return true;
    }
    return false;
  }

  FakeCall call;
  testing_support::PromptFixture prompts;
  TimedSpeaker* bells = nullptr;
  int64_t began = 0;
};

constexpr int32_t kNoon = 12 * 3600;

// While the caller thinks, the door sleeps from one change of the whole minutes left to the
// next: about one wait a minute, each ending on the first nanosecond of its second.
TEST(IdleWait, AKeyWaitSleepsFromMinuteToMinuteAndAnswersTheKeyAtOnce) {
  Door door(kNoon, 3600);
  auto& call = door.call;
  const int64_t began = door.began;
  call.line().Receive("k", 250.5);
  EXPECT_EQ(hostkit::WaitKey(), "K");
  EXPECT_EQ(call.clock().MonotonicNanos() - began, 250 * kSecond + kSecond / 2);
  // Minutes change at 1, 61, 121, 181 and 241 seconds; the key ends the last wait.
  EXPECT_LE(call.clock().waits(), 7);
  std::vector<double> ends;
  for (int64_t end : call.clock().wait_ends()) ends.push_back(door.At(end));
  for (double minute : {1.0, 61.0, 121.0, 181.0, 241.0})
    EXPECT_NE(std::find(ends.begin(), ends.end(), minute), ends.end()) << minute;
}

// Every rule on its second: the warnings at 3, 2 and 1 minutes, the end below one minute, the
// idle end after 300 seconds; at noon and across midnight.
TEST(IdleWait, EveryTimeRuleActsOnItsSecondWhileTheDoorSleeps) {
  struct Case {
    const char* name;
    int32_t start;
    int32_t allowed;
    std::vector<double> bells;
  };
  const std::vector<Case> cases = {
      // 245 seconds: 239 left at 6 s (3 minutes), 179 at 66, 119 at 126, 59 at 186 (the end).
      {"time limit at noon", kNoon, 245, {6, 66, 126, 186}},
      {"time limit across midnight", kDay - 100, 245, {6, 66, 126, 186}},
      // An hour: the idle period runs out first, 300 seconds after the first poll.
      {"idle end at noon", kNoon, 3600, {300}},
      {"idle end across midnight", kDay - 150, 3600, {300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Door door(c.start, c.allowed);
    EXPECT_TRUE(door.WaitUntilTheEnd());
    EXPECT_EQ(door.BellSeconds(), c.bells);
  }
}

// The wall clock set forward or back while the door sleeps: the wait ends at the change, and
// the rules act on what the clock now says, as they did when the door looked every second.
TEST(IdleWait, AClockSetWhileAsleepIsActedOnAtOnce) {
  struct Case {
    const char* name;
    int32_t set_to;         // the time of day the clock is set to, 10.25 s into the wait
    bool ends;              // a time rule ends the call at the change
    int16_t minutes_after;  // else the whole minutes left when the key comes
  };
  for (const Case& c : {
           Case{"forward two minutes", kNoon + 130, false, 57},
           // Idle for more than 300 seconds by the clock: the idle end, at once.
           Case{"forward to 200 seconds left", kNoon + 3400, true, 0},
           // Before the start: the rules count a day gone by, and the time is up.
           Case{"back ten minutes", kNoon - 600, true, 0},
       }) {
    SCOPED_TRACE(c.name);
    Door door(kNoon, 3600);
    auto& call = door.call;
    call.clock().SetTimeOfDayAfter(10.25, c.set_to);
    call.line().Receive("k", 10.5);
    std::string key;
    bool ended = false;
    try {
      key = hostkit::WaitKey();
    } catch (const hostkit::CallEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends);
    std::vector<double> ends;
    for (int64_t end : call.clock().wait_ends()) ends.push_back(door.At(end));
    EXPECT_NE(std::find(ends.begin(), ends.end(), 10.25), ends.end());
    if (c.ends) {
      // A warning may ring before the end's own bell: all of them at the change.
      ASSERT_FALSE(door.bells->rung_at.empty());
      for (int64_t rung : door.bells->rung_at) EXPECT_DOUBLE_EQ(door.At(rung), 10.25);
    } else {
      EXPECT_EQ(key, "K");
      EXPECT_EQ(Shared().MinutesLeft, c.minutes_after);
      EXPECT_TRUE(door.bells->rung_at.empty());
    }
  }
}

// A pause sends what was printed before it begins; nothing printed goes out before then.
TEST(IdleWait, TextsLeaveTogetherBeforeAPause) {
  Door door(kNoon, 3600);
  auto& call = door.call;
  // What the caller had when the pause began its sleep.
  class SleepWatch : public hostkit::platform::Clock {
   public:
    SleepWatch(testing_support::FakeClock& clock, testing_support::FakeLine& line)
        : clock_(clock), line_(line) {}
    std::string TimeOfDayText() override { return clock_.TimeOfDayText(); }
    int32_t SecondsOfDay() override { return clock_.SecondsOfDay(); }
    std::string DateText() override { return clock_.DateText(); }
    int64_t MonotonicNanos() override { return clock_.MonotonicNanos(); }
    void SleepNanos(int64_t nanos) override {
      at_sleep.push_back({line_.sends(), line_.sent().size() - line_.Gathered().size()});
      clock_.SleepNanos(nanos);
    }
    void Wait(const hostkit::platform::WaitSet& set) override { clock_.Wait(set); }
    std::vector<std::pair<int, size_t>> at_sleep;

   private:
    testing_support::FakeClock& clock_;
    testing_support::FakeLine& line_;
  };
  auto& slot = call.call().platform.clock;
  std::unique_ptr<hostkit::platform::Clock> fake = std::move(slot);
  auto watch = std::make_unique<SleepWatch>(call.clock(), call.line());
  SleepWatch* watched = watch.get();
  slot = std::move(watch);

  call.line().ClearSent();
  const int sends = call.line().sends();
  hostkit::PrintText("one");
  hostkit::SetColour(10, 0);
  hostkit::PrintText("two");
  EXPECT_EQ(call.line().sends(), sends);
  hostkit::Pause(1);
  ASSERT_EQ(watched->at_sleep.size(), 1u);
  EXPECT_EQ(watched->at_sleep[0].first, sends + 1);
  EXPECT_EQ(call.line().sent().find("two"), call.line().sent().size() - 5);
  EXPECT_EQ(watched->at_sleep[0].second, call.line().sent().size());
  slot = std::move(fake);
}

// The first empty poll after a key or an output looks without waiting; the next one waits.
TEST(IdleWait, TheFirstEmptyPollAfterActivityDoesNotWait) {
  Door door(kNoon, 3600);
  auto& call = door.call;
  hostkit::NoteActivity();
  hostkit::ReleaseTimeSlice();
  EXPECT_EQ(call.clock().waits(), 0);
  hostkit::ReleaseTimeSlice();
  EXPECT_EQ(call.clock().waits(), 1);
  // To the next change of the minutes left: 3600 left now, 3599 in one second.
  EXPECT_EQ(call.clock().last_wait().wall_seconds, 1);
  hostkit::ReleaseTimeSlice();
  EXPECT_EQ(call.clock().last_wait().wall_seconds, 60);
}

// A serial line whose carrier shows only on its modem lines: the door asleep for a key looks at
// them once a second, so the call ends within a second of the drop.
TEST(IdleWait, ACarrierSeenOnlyOnTheModemLinesIsLookedAtEverySecond) {
  Door door(kNoon, 3600);
  auto& call = door.call;
  call.line().set_carrier_only_on_modem_lines(true);
  call.line().DropCarrier(10.5);
  EXPECT_TRUE(door.WaitUntilTheEnd());
  double noticed = -1;
  for (int64_t end : call.clock().wait_ends()) {
    if (door.At(end) > 10.5) {
      noticed = door.At(end);
      break;
    }
  }
  EXPECT_GT(noticed, 10.5);
  EXPECT_LE(noticed, 11.5);
  // Asleep a second at a time, not a quarter of one.
  EXPECT_LE(call.clock().waits(), 30);
}

}  // namespace
