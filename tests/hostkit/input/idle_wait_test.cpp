// The one wait on the fake clock: a door waiting for a key sleeps until a time rule can change
// something, and every rule still acts on its second, across midnight and around pauses, while a
// clock that is set or a change of daylight saving moves none of them; what was printed is sent
// before any wait or pause.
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
    hostkit::StartTimeAllowance();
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
// idle end after 300 seconds; at noon, across midnight, and with the wall clock set or daylight
// saving changing on the way, which neither ends the call sooner nor keeps it longer.
TEST(IdleWait, EveryTimeRuleActsOnItsSecondWhileTheDoorSleeps) {
  struct Case {
    const char* name;
    int32_t start;
    int32_t allowed;
    std::vector<double> bells;
    // The time of day the wall clock is set to this many seconds in; 0 for no change.
    double set_after = 0;
    int32_t set_to = 0;
  };
  const std::vector<Case> cases = {
      // 245 seconds: 239 left at 6 s (3 minutes), 179 at 66, 119 at 126, 59 at 186 (the end).
      {"time limit at noon", kNoon, 245, {6, 66, 126, 186}},
      {"time limit across midnight", kDay - 100, 245, {6, 66, 126, 186}},
      {"time limit, summer time 20 s in", kNoon, 245, {6, 66, 126, 186}, 20, kNoon + 20 + 3600},
      {"time limit, summer time over 20 s in",
       kNoon,
       245,
       {6, 66, 126, 186},
       20,
       kNoon + 20 - 3600},
      {"time limit, clock set back past the start",
       kNoon,
       245,
       {6, 66, 126, 186},
       10.25,
       kNoon - 600},
      // An hour: the idle period runs out first, 300 seconds after the first poll.
      {"idle end at noon", kNoon, 3600, {300}},
      {"idle end across midnight", kDay - 150, 3600, {300}},
      {"idle end, clock set back ten minutes", kNoon, 3600, {300}, 10.25, kNoon - 600},
      {"idle end, clock set forward an hour", kNoon, 3600, {300}, 10.25, kNoon + 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Door door(c.start, c.allowed);
    if (c.set_after > 0) door.call.clock().SetTimeOfDayAfter(c.set_after, c.set_to);
    EXPECT_TRUE(door.WaitUntilTheEnd());
    EXPECT_EQ(door.BellSeconds(), c.bells);
  }
}

// A caller typing every three seconds while the clock changes under the call: daylight saving
// beginning or ending, the clock stepped back past the start, or forward by most of a day. Every
// key is answered, nothing rings, and the minutes left are those of the time gone by.
TEST(IdleWait, ACallerTypingThroughAClockChangeKeepsTheCall) {
  struct Case {
    const char* name;
    double set_after;
    int32_t set_to;
  };
  for (const Case& c : {Case{"summer time begins 20 s in", 20, kNoon + 20 + 3600},
                        Case{"summer time ends 21 s in", 21, kNoon + 21 - 3600},
                        Case{"clock stepped back past the start", 10.25, kNoon - 600},
                        Case{"clock stepped forward 23 hours", 10.25, kNoon + 10 + 23 * 3600}}) {
    SCOPED_TRACE(c.name);
    Door door(kNoon, 3600);
    auto& call = door.call;
    call.clock().SetTimeOfDayAfter(c.set_after, c.set_to);
    for (int key = 1; key <= 30; ++key) call.line().Receive("k", 3.0 * key);
    int answered = 0;
    try {
      while (answered < 30 && hostkit::WaitKey() == "K") ++answered;
    } catch (const hostkit::CallEnded&) {
    }
    EXPECT_EQ(answered, 30);
    EXPECT_DOUBLE_EQ(door.At(call.clock().MonotonicNanos()), 90);
    EXPECT_TRUE(door.bells->rung_at.empty());
    hostkit::CheckTimeLeft();
    EXPECT_EQ(Shared().SecondsLeft, 3510);
    EXPECT_EQ(Shared().MinutesLeft, 58);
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
  // To the next change of the minutes left: 3600 left now, 3599 in one second; then a minute on.
  EXPECT_EQ(call.clock().last_wait().until_nanos, door.began + kSecond);
  hostkit::ReleaseTimeSlice();
  EXPECT_EQ(call.clock().last_wait().until_nanos, door.began + 61 * kSecond);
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
