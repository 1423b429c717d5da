// The text-file viewer as a remote ANSI caller sees it: pages of 23 rows that each fill 80
// columns, the status line, the keys in and out of must-read mode, the layout tokens, and the
// loading message of a slow file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/output/output.h"
#include "hostkit/viewer/viewer.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using testing_support::FakeLine;
using testing_support::Screen;

constexpr std::string_view kLegend = "Q=Quit  1=End  2=Down  3=PgDn  7=Home  8=Up  9=PgUp";

// The caller's line, which notes how much the caller had received each time the door took a
// key: the screen as it stood when the key was pressed.
class WatchedLine : public hostkit::platform::CallerLine {
 public:
  WatchedLine(std::unique_ptr<hostkit::platform::CallerLine> owned, FakeLine& line)
      : owned_(std::move(owned)), line_(line) {}

  uint8_t ReadByte() override {
    // What the caller has by then: the door sends what it gathered before it waits.
    if (line_.DataWaiting()) marks.push_back(line_.sent().size() + Gathered().size());
    return line_.ReadByte();
  }
  bool DataWaiting() override { return line_.DataWaiting(); }
  void SetCarrierWatch(int mode) override { line_.SetCarrierWatch(mode); }
  void Send(std::string_view bytes) override { line_.Send(bytes); }
  bool CarrierLost() override { return line_.CarrierLost(); }
  void PurgeReceive() override { line_.PurgeReceive(); }
  bool HasModem() const override { return line_.HasModem(); }

  std::vector<size_t> marks;

 private:
  std::unique_ptr<hostkit::platform::CallerLine> owned_;
  FakeLine& line_;
};

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override { StartCall(); }

  // A fresh remote ANSI call with its own folder, for each test and each case of a table.
  void StartCall() {
    prompts.reset();
    call.reset();
    call = std::make_unique<testing_support::FakeCall>();
    prompts = std::make_unique<testing_support::PromptFixture>();
    call->MakeRemote(1);
    auto& slot = call->call().platform.line;
    auto watched = std::make_unique<WatchedLine>(std::move(slot), call->line());
    watch = watched.get();
    slot = std::move(watched);
    prompts->SetLine(13, "[Hit any key]");
  }

  std::string Path(const std::string& name) const { return prompts->dir() + "/" + name; }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // A file of lines "L1" to "Ln", each ended as given.
  void WriteNumberedLines(const std::string& name, int count,
                          const std::string& end = "\r\n") const {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "L" + std::to_string(i) + end;
    WriteFile(name, bytes);
  }

  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    WriteFile(name, bytes);
  }

  // The keys, one at a time, a second after the viewer starts.
  void Keys(const std::string& keys) { call->line().Receive(keys, 1); }

  std::string Sent() const { return call->line().sent() + watch->Gathered(); }

  // The caller's screen when key i (from 0) was taken, or once the viewer returned (i = the
  // number of keys taken).
  std::unique_ptr<Screen> ScreenAtKey(size_t i) const {
    auto screen = std::make_unique<Screen>(25, 80);
    screen->Feed(i < watch->marks.size() ? Sent().substr(0, watch->marks[i]) : Sent());
    return screen;
  }

  size_t KeysTaken() const { return watch->marks.size(); }

  // Bytes sent before key i was taken.
  size_t SentBeforeKey(size_t i) const { return watch->marks.at(i); }

  std::unique_ptr<testing_support::FakeCall> call;
  std::unique_ptr<testing_support::PromptFixture> prompts;  // destroyed before the call
  WatchedLine* watch = nullptr;
};

// The status line of a page ending at line `last` of `count`.
std::string StatusRow(int last, int count, bool must_read) {
  std::string row =
      must_read ? std::string(15, ' ') + std::string(kLegend.substr(15)) : std::string(kLegend);
  const std::string position = "Line " + std::to_string(last) + " of " + std::to_string(count);
  return row + std::string(28 - position.size(), ' ') + position;
}

// Checks that the screen shows the numbered file from line `top` on, then blank rows, and the
// status line on row 24.
void ExpectPage(const Screen& screen, int top, int count, bool must_read = false) {
  for (int row = 1; row <= 23; ++row) {
    const int line = top + row - 1;
    EXPECT_EQ(screen.Row(row), line <= count ? "L" + std::to_string(line) : "") << "row " << row;
  }
  EXPECT_EQ(screen.Row(24), StatusRow(std::min(top + 22, count), count, must_read));
}

TEST_F(Viewer, ShortFileFitsOnePageAndNoKeyMovesIt) {
  WriteNumberedLines("TEN.TXT", 10);
  Keys("2389178Q");
  hostkit::ViewFile(Path("TEN.TXT"));

  ASSERT_EQ(KeysTaken(), 8u);
  ExpectPage(*ScreenAtKey(0), 1, 10);
  // Not one byte was sent for the keys that had nowhere to move.
  EXPECT_EQ(SentBeforeKey(0), Sent().size());
  // The sysop's screen shows the same page above its status bar.
  Screen local(25, 80, true);
  local.Feed(call->console().output());
  EXPECT_EQ(local.Row(1), "L1");
  EXPECT_EQ(local.Row(11), "");
  EXPECT_EQ(local.Row(24), StatusRow(10, 10, false));
}

TEST_F(Viewer, KeysWalkThroughALongerFile) {
  struct Step {
    std::string key;
    int top;  // the page's first line after the key
  };
  struct Walk {
    std::string name;
    std::string line_end;
    std::vector<Step> steps;
  };
  const std::vector<Walk> walks = {
      {"PgDn twice, PgUp from 8", "\r\n", {{"3", 24}, {"3", 8}, {"9", 1}}},
      {"PgUp from 24", "\r\n", {{"3", 24}, {"9", 1}}},
      {"End, Down at the end, Up, Home", "\r\n", {{"1", 8}, {"2", 8}, {"8", 7}, {"7", 1}}},
      {"Down and Up at the top", "\r\n", {{"8", 1}, {"2", 2}, {"2", 3}, {"8", 2}}},
      // Lines ended by a line feed alone, as editors on Linux write them, page the same.
      {"line feeds alone", "\n", {{"3", 24}, {"3", 8}, {"2", 8}, {"8", 7}}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    StartCall();
    WriteNumberedLines("THIRTY.TXT", 30, walk.line_end);
    std::string keys;
    for (const Step& step : walk.steps) keys += step.key;
    Keys(keys + "Q");
    hostkit::ViewFile(Path("THIRTY.TXT"));

    ASSERT_EQ(KeysTaken(), walk.steps.size() + 1);
    ExpectPage(*ScreenAtKey(0), 1, 30);
    for (size_t i = 0; i < walk.steps.size(); ++i) {
      SCOPED_TRACE("after key " + walk.steps[i].key + " (step " + std::to_string(i + 1) + ")");
      ExpectPage(*ScreenAtKey(i + 1), walk.steps[i].top, 30);
    }
  }
}

// With VTKEYS the caller's cursor keys, Home, End and the page keys move as the keypad digits
// they stand on; every sequence leaves the page where the digits would.
TEST_F(Viewer, VtKeysLetTheCursorKeysWalkTheFile) {
  struct Walk {
    std::string name;
    std::string keys;
    int top;  // the last page's first line
  };
  const std::vector<Walk> walks = {
      {"PgDn twice, then Up", "\x1b[6~\x1b[6~\x1b[A", 7},
      {"End, Up, Down, Down", "\x1b[F\x1bOA\x1b[B\x1bOB", 8},
      {"End, Home, Down", "\x1b[4~\x1b[H\x1b[B", 2},
      {"PgDn, PgUp, Down", "\x1b[6~\x1b[5~\x1b[B", 2},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    StartCall();
    call->call().keys.vt_keys = true;
    WriteNumberedLines("THIRTY.TXT", 30);
    Keys(walk.keys + "Q");
    hostkit::ViewFile(Path("THIRTY.TXT"));
    ExpectPage(*ScreenAtKey(KeysTaken()), walk.top, 30);
    EXPECT_FALSE(call->call().keys.cursor_keys_as_digits);
  }
}

TEST_F(Viewer, MustReadModeWithholdsLeavingUntilTheLastLineWasShown) {
  WriteNumberedLines("FIFTY.TXT", 50);
  hostkit::SetColour(14, 1);
  // Q, 1, E, X and ESC do nothing at first; 3 reaches lines 24-46 and then 47-50, the page that
  // ends the mode; then Q leaves, and the key after it is never taken.
  Keys(
      "Q1EX\x1b"
      "3Q3Q2");
  hostkit::ViewFileToEnd(Path("FIFTY.TXT"));

  ASSERT_EQ(KeysTaken(), 9u);
  ExpectPage(*ScreenAtKey(0), 1, 50, true);
  EXPECT_EQ(SentBeforeKey(4), SentBeforeKey(0)) << "a withheld key redrew the page";
  ExpectPage(*ScreenAtKey(6), 24, 50, true);
  EXPECT_EQ(SentBeforeKey(7), SentBeforeKey(6)) << "Q left too early or redrew";
  ExpectPage(*ScreenAtKey(8), 47, 50, false);
  // The full legend comes in its colours: the key, then "=", then what it does.
  const auto last = ScreenAtKey(8);
  EXPECT_EQ(last->At(24, 1).foreground, 12);
  EXPECT_EQ(last->At(24, 2).foreground, 15);
  EXPECT_EQ(last->At(24, 3).foreground, 10);
  // Back to the colour in effect before the viewer.
  EXPECT_EQ(CurrentCall().output.current_foreground, 14);
  EXPECT_EQ(CurrentCall().output.current_background, 1);
  EXPECT_FALSE(call->call().viewer.must_read);
}

TEST_F(Viewer, LayoutTokensAndFittingToEightyColumns) {
  const std::string yellow_then_cyan =
      "@0E@" + std::string(50, 'A') + "@0B@" + std::string(50, 'B');
  WriteLines("LAYOUT.TXT", {
                               "First",
                               "Before@CLS@After",
                               "@CENTER@Welcome",
                               "@1E@Blue ground",
                               "",
                               "@07@" + std::string(100, 'x'),
                               yellow_then_cyan,
                               "@0E@Yel@0B@Cyan",
                               "Last",
                           });
  Keys("Q");
  hostkit::ViewFile(Path("LAYOUT.TXT"));
  const auto screen = ScreenAtKey(0);

  EXPECT_EQ(screen->Row(1), "First") << "@CLS@ cleared the screen";
  EXPECT_EQ(screen->Row(2), "BeforeAfter");
  EXPECT_EQ(screen->RawRow(3), std::string(37, ' ') + "Welcome" + std::string(36, ' '));
  // The empty line is 80 blanks in the colour the line above left on: a blue row.
  EXPECT_EQ(screen->Row(5), "");
  EXPECT_EQ(screen->At(5, 1).background, 1);
  EXPECT_EQ(screen->At(5, 80).background, 1);
  // Cut at 80 columns: the rest of the line does not spill onto the next row.
  EXPECT_EQ(screen->Row(6), std::string(80, 'x'));
  // Two colour codes: 88 characters that still fill exactly 80 columns.
  EXPECT_EQ(screen->Row(7), std::string(50, 'A') + std::string(30, 'B'));
  EXPECT_EQ(screen->At(7, 50).foreground, 14);
  EXPECT_EQ(screen->At(7, 51).foreground, 11);
  EXPECT_EQ(screen->Row(8), "YelCyan");
  EXPECT_EQ(screen->Row(9), "Last");
  EXPECT_EQ(screen->Row(24), StatusRow(9, 9, false));
}

// A colour code past the 80th column does not count towards the row: the row is cut at 80
// columns and does not run into the next one, while the code still colours what follows it.
TEST_F(Viewer, CodesPastTheCutKeepTheRowToEightyColumns) {
  WriteLines("CUT.TXT", {"@07@" + std::string(100, 'x') + "@0E@yyy", "Next",
                         "@0B@" + std::string(83, 'z') + "@X"});
  Keys("Q");
  hostkit::ViewFile(Path("CUT.TXT"));
  const auto screen = ScreenAtKey(0);

  EXPECT_EQ(screen->Row(1), std::string(80, 'x'));
  EXPECT_EQ(screen->Row(2), "Next");
  EXPECT_EQ(screen->At(2, 1).foreground, 14);
  EXPECT_EQ(screen->Row(3), std::string(80, 'z'));
  EXPECT_EQ(screen->Row(4), "");
  EXPECT_EQ(screen->Row(24), StatusRow(3, 3, false));
}

TEST_F(Viewer, PageLinesExpandMacrosAndShortCodes) {
  CurrentCall().caller.user_name = "JOHN SMITH";
  WriteLines("MACROS.TXT", {"@CENTER@@0E@Hello @NAME@", "@UCASE@at @bbsname@ @BBSNAME@"});
  Keys("Q");
  hostkit::ViewFile(Path("MACROS.TXT"));
  const auto screen = ScreenAtKey(0);

  // Centred by what shows: 16 visible characters.
  EXPECT_EQ(screen->Row(1), std::string(32, ' ') + "Hello JOHN SMITH");
  EXPECT_EQ(screen->At(1, 33).foreground, 14);
  EXPECT_EQ(screen->Row(2), "AT @BBSNAME@ THE LANTERN BBS");
}

TEST_F(Viewer, ShippedHelpShowsWholeOnEveryPage) {
  CurrentCall().caller.user_name = "ALEXANDRA WORTHINGTON-SMYTHE";
  CurrentCall().caller.sysop_name = "Sysop Of This Very Board";
  // Three pages in must-read mode, then leave.
  Keys("33Q");
  hostkit::ViewFileToEnd(TWINCLUE_SOURCE_DIR "/data/TWINCLUE.HLP");

  ASSERT_EQ(KeysTaken(), 3u);
  for (size_t key = 0; key < 3; ++key) {
    SCOPED_TRACE("page " + std::to_string(key + 1));
    const auto screen = ScreenAtKey(key);
    for (int row = 1; row <= 23; ++row) {
      // Nothing is cut at column 80, and no code or macro is left unexpanded.
      EXPECT_EQ(screen->At(row, 80).text, " ") << "row " << row;
      EXPECT_EQ(screen->Row(row).find('@'), std::string::npos) << screen->Row(row);
    }
  }
  EXPECT_NE(ScreenAtKey(0)->FindRow("T W I N   C L U E S"), 0);
  EXPECT_NE(ScreenAtKey(0)->FindRow("ALEXANDRA WORTHINGTON-SMYTHE at The Lantern BBS"), 0);
  EXPECT_NE(ScreenAtKey(2)->Row(24).find("Q=Quit"), std::string::npos);
}

TEST_F(Viewer, EmptyFileShowsABlankPageThatMayBeLeft) {
  WriteFile("EMPTY.TXT", "");
  Keys("Q");
  hostkit::ViewFileToEnd(Path("EMPTY.TXT"));

  ASSERT_EQ(KeysTaken(), 1u);
  ExpectPage(*ScreenAtKey(0), 1, 0, false);
}

TEST_F(Viewer, LinesBeyondTheIndexAreNotShown) {
  WriteNumberedLines("HUGE.TXT", 16400);
  Keys("13Q");
  hostkit::ViewFile(Path("HUGE.TXT"));

  ASSERT_EQ(KeysTaken(), 3u);
  ExpectPage(*ScreenAtKey(1), 16362, 16384);
  // Already on the last page: PgDn has nowhere to go.
  EXPECT_EQ(SentBeforeKey(2), SentBeforeKey(1));
}

TEST_F(Viewer, MissingFileStopsTheDoor) {
  prompts->SetLine(24, "File: @OPTEXT@ is missing!");
  EXPECT_THROW(hostkit::ViewFile(Path("NOFILE.TXT")), hostkit::CallEnded);
  EXPECT_NE(call->console().output().find("File: " + Path("NOFILE.TXT") + " is missing!"),
            std::string::npos);
}

// A clock whose time of day moves on a quarter second each time it is read, so that indexing
// (which reads it before every line) takes time on the fake machine.
class SlowReadingClock : public hostkit::platform::Clock {
 public:
  explicit SlowReadingClock(testing_support::FakeClock& clock) : clock_(clock) {}
  std::string TimeOfDayText() override {
    clock_.AdvanceSeconds(0.25);
    return clock_.TimeOfDayText();
  }
  int32_t SecondsOfDay() override {
    clock_.AdvanceSeconds(0.25);
    return clock_.SecondsOfDay();
  }
  std::string DateText() override { return clock_.DateText(); }
  int64_t MonotonicNanos() override { return clock_.MonotonicNanos(); }
  void SleepNanos(int64_t nanos) override { clock_.SleepNanos(nanos); }
  void Wait(const hostkit::platform::WaitSet& set) override { clock_.Wait(set); }

 private:
  testing_support::FakeClock& clock_;
};

TEST_F(Viewer, LoadingMessageOnlyWhenIndexingTakesMoreThanThreeSeconds) {
  struct Case {
    int lines;
    bool message;
  };
  for (const Case& c : {Case{10, false}, Case{30, true}}) {
    SCOPED_TRACE(c.lines);
    StartCall();
    auto& slot = call->call().platform.clock;
    std::unique_ptr<hostkit::platform::Clock> fake = std::move(slot);
    slot = std::make_unique<SlowReadingClock>(call->clock());

    WriteNumberedLines("SLOW.TXT", c.lines);
    // Late enough to miss the flush in front of the pause prompt.
    call->line().Receive(" Q", 60);
    hostkit::ViewFile(Path("SLOW.TXT"));
    slot = std::move(fake);

    ASSERT_EQ(KeysTaken(), 2u);
    const auto first = ScreenAtKey(0);
    const auto second = ScreenAtKey(1);
    if (c.message) {
      const std::string message = "Reading file...  One moment please...";
      EXPECT_EQ(first->Row(12), std::string(22, ' ') + message);
      EXPECT_EQ(first->At(12, 23).foreground, 15);
      // The key that was taken answered the pause prompt under the message.
      EXPECT_NE(first->FindRow("[Hit any key]"), 0);
      ExpectPage(*second, 1, c.lines);
    } else {
      EXPECT_EQ(Sent().find("Reading file"), std::string::npos);
      ExpectPage(*first, 1, c.lines);
    }
  }
}

}  // namespace
