// The machine services on the fake machine: pauses in ticks, the local screen's window and
// cursor as a person would see them, idle waits, the file probe, the break guard and tones.
#include "hostkit/machine.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/input/modem.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using testing_support::FakeCall;
using testing_support::Screen;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kMilli = 1'000'000;
// One PC clock tick in nanoseconds (65536 / 1193182 s), rounded up.
constexpr int64_t kTickNanos = 54'925'440;

TEST(Pause, WaitsSecondsTimesEighteenTicks) {
  struct Case {
    double seconds;
    uint32_t ticks;
  };
  for (Case c : {Case{0.5, 9}, Case{1, 18}, Case{2, 36}, Case{3, 54}, Case{0.75, 14}, Case{0, 0},
                 Case{-2, 0}}) {
    SCOPED_TRACE(c.seconds);
    FakeCall call;
    // Start partway into a tick, as a real pause does.
    call.clock().Advance(20 * kMilli);
    const uint32_t ticks_before = hostkit::TickCount();
    const int64_t before = call.clock().MonotonicNanos();
    hostkit::Pause(c.seconds);
    const int64_t waited = call.clock().MonotonicNanos() - before;
    EXPECT_EQ(hostkit::TickCount() - ticks_before, c.ticks);
    // The counter changes n times: between n - 1 and n whole ticks pass.
    if (c.ticks > 0) {
      EXPECT_GT(waited, (c.ticks - 1) * (kTickNanos - 1));
    }
    EXPECT_LE(waited, c.ticks * kTickNanos);
  }
}

TEST(Pause, TickCounterRunsAtThePcRate) {
  FakeCall call;
  const uint32_t before = hostkit::TickCount();
  call.clock().AdvanceSeconds(100);
  // 18.2065 a second: 1820 or 1821 changes, as the start falls in its tick.
  EXPECT_GE(hostkit::TickCount() - before, 1820u);
  EXPECT_LE(hostkit::TickCount() - before, 1821u);
}

// A fake call whose local screen is rendered by a terminal emulator.
class LocalScreen : public ::testing::Test {
 protected:
  Screen& Look() {
    screen.Feed(call.console().output());
    call.console().ClearOutput();
    return screen;
  }
  // Rows 1-24 say "row n", row 25 holds the status bar, and the cursor is left after it.
  void FillRows() {
    for (int row = 1; row <= 24; ++row)
      hostkit::ConsoleWrite("\x1b[" + std::to_string(row) + ";1Hrow " + std::to_string(row));
    hostkit::ConsoleWrite("\x1b[25;1HSTATUS");
  }

  FakeCall call;
  Screen screen{25, 80};
};

TEST_F(LocalScreen, CharacterTwoFiftyFiveShowsAsABlank) {
  hostkit::ConsoleWrite(
      "A\xff"
      "B");
  EXPECT_EQ(Look().Row(1), "A B");
  EXPECT_EQ(screen.CursorColumn(), 4);
}

TEST_F(LocalScreen, CursorOnStatusRowScrollsTextAreaAndContinuesAtRow24) {
  // With the whole screen as the scroll region (as the fake starts) and with rows 1-24 (as
  // the terminal and ClearScreen set it).
  for (bool text_window : {false, true}) {
    SCOPED_TRACE(text_window);
    FakeCall fresh;
    Screen look(25, 80);
    if (text_window) hostkit::SetLocalTextWindow(1, 24);
    FillRows();
    hostkit::KeepStatusRowFree();
    EXPECT_EQ(CurrentCall().output.cursor_row, 24);
    EXPECT_EQ(CurrentCall().output.cursor_column, 1);
    hostkit::ConsoleWrite("next");
    look.Feed(fresh.console().output());
    EXPECT_EQ(look.Row(1), "row 2");
    EXPECT_EQ(look.Row(23), "row 24");
    EXPECT_EQ(look.Row(24), "next");
    EXPECT_EQ(look.Row(25), "STATUS");
    EXPECT_EQ(look.CursorRow(), 24);
    EXPECT_EQ(look.CursorColumn(), 5);
    // The scroll region the door set is still in force.
    EXPECT_EQ(fresh.console().Cursor().ScrollBottom(), text_window ? 24 : 25);
  }
}

TEST_F(LocalScreen, CursorInTextAreaLeavesTheScreenAlone) {
  hostkit::ConsoleWrite("\x1b[24;10H");
  call.console().ClearOutput();
  hostkit::KeepStatusRowFree();
  EXPECT_EQ(call.console().output(), "");
  EXPECT_EQ(CurrentCall().output.cursor_row, 24);
  EXPECT_EQ(CurrentCall().output.cursor_column, 10);
}

TEST_F(LocalScreen, WindowScrollsMoveOnlyTheirRowsAndKeepTheCursor) {
  FillRows();
  hostkit::ConsoleWrite("\x1b[10;7H");
  hostkit::ScrollWindowDown(2, 1, 4, 80, 1);
  hostkit::ScrollWindowUp(20, 1, 22, 80, 5);  // more lines than the window has: it blanks
  hostkit::ConsoleWrite("*");
  Look();
  EXPECT_EQ(screen.Row(1), "row 1");
  EXPECT_EQ(screen.Row(2), "");
  EXPECT_EQ(screen.Row(3), "row 2");
  EXPECT_EQ(screen.Row(4), "row 3");
  EXPECT_EQ(screen.Row(5), "row 5");
  EXPECT_EQ(screen.Row(19), "row 19");
  EXPECT_EQ(screen.Row(20), "");
  EXPECT_EQ(screen.Row(22), "");
  EXPECT_EQ(screen.Row(23), "row 23");
  EXPECT_EQ(screen.Row(25), "STATUS");
  EXPECT_EQ(screen.Row(10), "row 10*");
  EXPECT_EQ(call.console().Cursor().ScrollTop(), 1);
  EXPECT_EQ(call.console().Cursor().ScrollBottom(), 25);
}

TEST_F(LocalScreen, ClearingTheTextAreaKeepsTheStatusRowAndTakesTheColour) {
  FillRows();
  hostkit::SetLocalTextWindow(1, 24);
  hostkit::SetLocalColour(14, 1);
  hostkit::ClearLocalTextArea();
  CurrentCall().output.cursor_row = 1;
  CurrentCall().output.cursor_column = 1;
  hostkit::StoreCursor();
  hostkit::ConsoleWrite("top");
  Look();
  EXPECT_EQ(screen.Row(1), "top");
  EXPECT_EQ(screen.At(1, 1).foreground, 14);
  EXPECT_EQ(screen.At(1, 1).background, 1);
  EXPECT_EQ(screen.At(12, 40).background, 1);
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(screen.Row(row), "") << row;
  EXPECT_EQ(screen.Row(25), "STATUS");
}

TEST_F(LocalScreen, StoredCursorIsWhereTheNextWriteGoes) {
  CurrentCall().output.cursor_row = 7;
  CurrentCall().output.cursor_column = 30;
  hostkit::StoreCursor();
  hostkit::ConsoleWrite("here");
  CurrentCall().output.cursor_row = 0;
  hostkit::ReadCursor();
  EXPECT_EQ(CurrentCall().output.cursor_row, 7);
  EXPECT_EQ(CurrentCall().output.cursor_column, 34);
  EXPECT_EQ(Look().At(7, 30).text, "h");
}

TEST_F(LocalScreen, BlinkingAndBrightColours) {
  hostkit::SetLocalColour(28, 0);  // light red, blinking
  hostkit::ConsoleWrite("!");
  const auto cell = Look().At(1, 1);
  EXPECT_EQ(cell.foreground, 12);
  EXPECT_TRUE(cell.blink);
  EXPECT_EQ(cell.background, 0);
}

// A temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/hostkit_probe_XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string Touch(const std::string& name) const {
    const std::string full = path_ + "/" + name;
    const int fd = open(full.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
    return full;
  }

 private:
  std::string path_;
};

TEST(ProbeFileOpen, TestsTheWholeNameUpToItsNul) {
  FakeCall call;
  TempDir dir;
  const size_t room = 100 - dir.path().size() - 1;
  const std::string name100 = dir.Touch(std::string(room, 'a'));
  ASSERT_EQ(name100.size(), 100u);
  dir.Touch("lower.txt");
  mkdir((dir.path() + "/SUB").c_str(), 0755);
  struct Case {
    std::string name;
    int16_t result;
  };
  for (const Case& c : {
           Case{name100, -1},  // long Linux paths are tested whole
           Case{name100.substr(0, 79), 0}, Case{"", 0}, Case{std::string("\0", 1) + name100, 0},
           Case{name100 + std::string("\0junk", 5), -1},
           Case{dir.path() + "/LOWER.TXT", -1},  // DOS-style names find the file in any case
           Case{dir.path() + "\\lower.txt", -1}, Case{dir.path() + "/missing.txt", 0},
           Case{dir.path() + "/SUB", 0},  // a directory is not a file
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostkit::ProbeFileOpen(c.name), c.result);
  }
}

volatile sig_atomic_t earlier_handler_ran = 0;
void EarlierHandler(int) {
  earlier_handler_ran = 1;
}

TEST(BreakKeys, InterruptAndQuitOnlySetTheFlagWhileHooked) {
  FakeCall call;
  earlier_handler_ran = 0;
  struct sigaction earlier = {};
  struct sigaction original_int = {};
  struct sigaction original_quit = {};
  earlier.sa_handler = EarlierHandler;
  sigemptyset(&earlier.sa_mask);
  sigaction(SIGINT, &earlier, &original_int);
  sigaction(SIGQUIT, &earlier, &original_quit);

  hostkit::HookBreakKeys();
  hostkit::HookBreakKeys();  // a second hook keeps the handlers saved by the first
  EXPECT_EQ(hostkit::TakeBreakFlag(), 0);
  raise(SIGINT);
  EXPECT_EQ(hostkit::TakeBreakFlag(), -1);
  EXPECT_EQ(hostkit::TakeBreakFlag(), 0);
  raise(SIGQUIT);
  EXPECT_EQ(hostkit::TakeBreakFlag(), -1);
  EXPECT_EQ(earlier_handler_ran, 0);

  hostkit::RestoreBreakKeys();
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, EarlierHandler);
  sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, EarlierHandler);
  raise(SIGINT);
  EXPECT_EQ(earlier_handler_ran, 1);
  EXPECT_EQ(hostkit::TakeBreakFlag(), 0);

  sigaction(SIGINT, &original_int, nullptr);
  sigaction(SIGQUIT, &original_quit, nullptr);
}

TEST(PlayTone, SoundsOnlyWhenTheSoundSettingsAllow) {
  struct Case {
    int16_t option, enabled;
    bool sounds;
  };
  for (Case c : {Case{0, 1, false}, Case{1, 0, true}, Case{-1, 1, true}, Case{-1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.enabled);
    FakeCall call;
    CurrentCall().settings.sound_option = static_cast<hostkit::SysopChoice>(c.option);
    CurrentCall().settings.sound_enabled = c.enabled;
    hostkit::PlayTone(440, 9);
    ASSERT_EQ(call.speaker().tones.size(), c.sounds ? 1u : 0u);
    if (c.sounds) {
      EXPECT_EQ(call.speaker().tones[0], (std::pair<int, double>{440, 9}));
    }
  }
}

}  // namespace
