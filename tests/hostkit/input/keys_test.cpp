// The key poll on the fake machine: which bytes reach a door, the order of the two key sources,
// the case rule, the idle period, the waits between polls, the flush and the bell.
#include "hostkit/input/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "hostkit/call.h"
#include "tests/support/fake_platform.h"

namespace {

using hostkit::PollKey;
using hostkit::Shared;
using testing_support::FakeCall;

TEST(PollKey, PassesOnlyDoorKeysFromTheCaller) {
  struct Case {
    char byte;
    std::string key;
  };
  // 127 is no backspace; other control bytes and the upper half are dropped.
  for (Case c : {Case{8, "\b"}, Case{13, "\r"}, Case{27, "\x1b"}, Case{' ', " "}, Case{'~', "~"},
                 Case{'a', "A"}, Case{127, ""}, Case{0x0C, ""}, Case{'\xE9', ""}, Case{0, ""},
                 Case{10, ""}, Case{'\xFF', ""}}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
    FakeCall call;
    call.MakeRemote();
    call.line().Receive(std::string(1, c.byte));
    EXPECT_EQ(PollKey(), c.key);
    EXPECT_FALSE(call.line().DataWaiting());
  }
}

TEST(PollKey, DropsLocalExtendedKeysOtherThanTheEndKeys) {
  FakeCall call;
  call.console().Type(std::string("\0\x48", 2));  // cursor up
  call.console().Type(std::string("\0\x44", 2));  // F10
  call.console().Type("q");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "Q");
}

TEST(PollKey, TakesOneReceivedBytePerPoll) {
  FakeCall call;
  call.MakeRemote();
  call.line().Receive("\x1b[A");
  EXPECT_EQ(PollKey(), "\x1b");
  EXPECT_EQ(PollKey(), "[");
  EXPECT_EQ(PollKey(), "A");
  EXPECT_EQ(PollKey(), "");
}

// With VTKEYS, DEL is Backspace and a cursor key's sequence is taken whole, giving no key; a
// lone escape waits for what may follow it, then is the escape key.
TEST(PollKey, VtKeysReadTheCallersTerminalAsItMeansItsKeys) {
  FakeCall call;
  call.MakeRemote();
  call.call().keys.vt_keys = true;
  call.line().Receive("\x7f\x1b[A\x1bOBx");
  EXPECT_EQ(PollKey(), "\b");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "X");
  call.line().Receive("\x1b");
  EXPECT_EQ(PollKey(), "");
  call.clock().AdvanceSeconds(0.3);
  EXPECT_EQ(PollKey(), "\x1b");
  // The wait for a key ends when the held escape settles, not at the next second.
  call.line().Receive("\x1b");
  const int64_t before = call.clock().MonotonicNanos();
  EXPECT_EQ(hostkit::WaitKey(), "\x1b");
  EXPECT_LT(call.clock().MonotonicNanos() - before, 300'000'000);
}

// In the viewer the cursor keys stand for the keypad digits, from either keyboard, only with
// VTKEYS.
TEST(PollKey, VtKeysGiveTheViewerItsKeypadDigits) {
  for (bool vt_keys : {false, true}) {
    SCOPED_TRACE(vt_keys);
    FakeCall call;
    call.MakeRemote();
    call.call().keys.vt_keys = vt_keys;
    call.call().keys.cursor_keys_as_digits = true;
    call.console().Type(std::string("\0\x50", 2));  // the local Down key
    call.line().Receive("\x1b[6~");
    std::string keys;
    for (int i = 0; i < 8; ++i) keys += PollKey();
    EXPECT_EQ(keys, vt_keys ? "23" : "\x1b[6~");
  }
}

TEST(PollKey, LocalKeyComesBeforeAReceivedByte) {
  FakeCall call;
  call.MakeRemote();
  call.line().Receive("y");
  call.console().Type("x");
  EXPECT_EQ(PollKey(), "X");
  EXPECT_EQ(PollKey(), "Y");
  EXPECT_EQ(PollKey(), "");
}

TEST(PollKey, CaseRuleLastsOnePollOutsideLineInput) {
  FakeCall call;
  call.console().TypeText("AbcD");
  Shared().InputCase = -1;
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(Shared().InputCase, 1);
  EXPECT_EQ(PollKey(), "B");

  Shared().InputCase = 0;  // as typed
  EXPECT_EQ(PollKey(), "c");
  EXPECT_EQ(PollKey(), "D");

  // An empty poll uses up the rule as well.
  Shared().InputCase = -1;
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(Shared().InputCase, 1);
}

TEST(PollKey, LineInputKeepsTheCaseRule) {
  FakeCall call;
  call.console().Type("A");
  call.console().Type("B", 1);
  Shared().LineInputActive = 1;
  Shared().InputCase = -1;
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(hostkit::WaitKey(), "b");
  EXPECT_EQ(Shared().InputCase, -1);
}

TEST(PollKey, IdlePeriodStartsAtThePollAfterAKey) {
  FakeCall call;
  auto& shared = Shared();
  const auto& time = call.call().time;
  const auto now_second = [&call] { return call.clock().MonotonicNanos() / 1'000'000'000; };
  call.clock().AdvanceSeconds(10);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(time.idle_since_second, now_second());

  // Once the inactivity check has armed the timer, the period's start stays put.
  shared.IdleTimerArmed = 1;
  const int64_t began = time.idle_since_second;
  call.clock().AdvanceSeconds(30);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(time.idle_since_second, began);

  call.console().Type("k");
  call.clock().AdvanceSeconds(30);
  EXPECT_EQ(PollKey(), "K");
  EXPECT_EQ(shared.IdleTimerArmed, 0);
  EXPECT_EQ(time.idle_since_second, began);
  call.clock().AdvanceSeconds(5);
  PollKey();
  EXPECT_EQ(time.idle_since_second, now_second());
}

TEST(PollKey, GivesUpTheTimeSliceOnlyUnderAMultitasker) {
  for (int16_t multitasker : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(multitasker);
    FakeCall call;
    Shared().MultitaskerPresent = multitasker;
    for (int i = 0; i < 5; ++i) PollKey();
    EXPECT_EQ(call.clock().waits() > 0, multitasker == 1);
  }
}

TEST(FlushKeys, DiscardsTypeAheadWithoutWaiting) {
  FakeCall call;
  call.MakeRemote();
  call.console().TypeText("abc");
  call.line().Receive("de\r");
  hostkit::FlushKeys();
  // Keys in a row and the first empty poll after them look again at once.
  EXPECT_EQ(call.clock().waits(), 0);
  EXPECT_FALSE(call.line().DataWaiting());
  EXPECT_EQ(PollKey(), "");
}

TEST(WaitKey, LetsTheClockRunUntilAKeyComes) {
  FakeCall call;
  call.console().Type("z", 5);
  const int64_t before = call.clock().MonotonicNanos();
  EXPECT_EQ(hostkit::WaitKey(), "Z");
  const int64_t waited = call.clock().MonotonicNanos() - before;
  EXPECT_GE(waited, 5'000'000'000);
  // Idle waits never run past the next second, so the key is seen within a wait of its coming.
  EXPECT_LT(waited, 5'300'000'000);
}

TEST(RingBell, FollowsTheSoundSettings) {
  struct Case {
    int16_t option, enabled;
    bool local, remote;
  };
  for (Case c : {Case{-1, 0, false, false}, Case{-1, 1, true, true}, Case{1, 0, true, false},
                 Case{0, 1, false, true}, Case{0, 0, false, false}, Case{1, 1, true, true}}) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " enabled " << c.enabled);
    FakeCall call;
    call.MakeRemote();
    Shared().SoundOption = c.option;
    Shared().SoundEnabled = c.enabled;
    hostkit::RingBell();
    EXPECT_EQ(call.speaker().bells, c.local ? 1 : 0);
    EXPECT_EQ(call.line().sent(), c.remote ? "\x07" : "");
  }
}

}  // namespace
