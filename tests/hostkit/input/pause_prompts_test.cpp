// The self-erasing prompts and the masked date and telephone fields, as the caller sees them on
// a remote call whose keys arrive on the line a second after each operation starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "hostkit/input/keys.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using testing_support::Screen;

constexpr std::string_view kAnyKey = "[Hit any key]";
constexpr std::string_view kGoOn = "[C]ontinuous, [Y]es or Enter";
constexpr std::string_view kMore = "More? [Y]es, [N]o, [C]ontinuous";

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    call.MakeRemote(1);
    CurrentCall().settings.sound_enabled = 1;
    prompts.SetLine(13, std::string(kAnyKey));
    prompts.SetLine(14, std::string(kGoOn));
    prompts.SetLine(15, std::string(kMore));
    hostkit::SetColour(14, 1);
  }

  // Keys the caller sends a second from now, after any flush of type-ahead.
  void Keys(const std::string& keys) { call.line().Receive(keys, 1); }

  // What was sent since the last look, taken off the record.
  std::string Sent() {
    std::string sent = call.line().sent();
    call.line().ClearSent();
    return sent;
  }

  int BelsIn(const std::string& sent) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), '\a'));
  }

  // The keys still waiting on the line.
  std::string LeftOver() {
    std::string left;
    for (std::string key = hostkit::PollKey(); !key.empty(); key = hostkit::PollKey()) left += key;
    return left;
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;  // after the call, whose record it points at its file
};

// The prompt as it stood while the key was awaited (everything before the wipe's first
// backspace), and the screen once the wipe was done.
struct PromptLook {
  explicit PromptLook(const std::string& sent) {
    before_wipe.Feed(sent.substr(0, sent.find('\b')));
    after.Feed(sent);
  }
  Screen before_wipe{25, 80};
  Screen after{25, 80};
};

TEST_F(Prompts, AnyKeyShowsCentredHighlightedPromptThenLeavesTheRowBlank) {
  call.line().Receive("x");  // typed ahead: discarded
  Keys("y");
  CurrentCall().pauses.non_stop = 1;
  CurrentCall().pauses.continue_answer = 0;
  hostkit::PauseForKey();
  PromptLook look(Sent());

  const int column = static_cast<int>(look.before_wipe.Row(1).find('[')) + 1;
  EXPECT_EQ(look.before_wipe.Row(1), std::string(34, ' ') + std::string(kAnyKey));
  EXPECT_EQ(column, 35);
  EXPECT_EQ(look.before_wipe.At(1, column + 1).foreground, 11);  // "H", capitals
  const auto small = look.before_wipe.At(1, column + 2);         // "i"
  EXPECT_EQ(small.foreground, 13);
  EXPECT_TRUE(small.blink);

  EXPECT_EQ(look.after.Row(1), "");
  EXPECT_EQ(look.after.CursorRow(), 1);
  EXPECT_EQ(look.after.CursorColumn(), 1);
  EXPECT_EQ(LeftOver(), "");
  EXPECT_EQ(CurrentCall().pauses.non_stop, 0);
  EXPECT_EQ(CurrentCall().pauses.continue_answer, 1);

  hostkit::PrintText("after");
  Screen screen;
  screen.Feed(call.line().sent());
  EXPECT_EQ(screen.At(1, 1).foreground, 14);
  EXPECT_EQ(screen.At(1, 1).background, 1);
}

TEST_F(Prompts, GoOnWaitsForItsKeysAndBlinksTheCapitals) {
  struct Case {
    std::string keys;
    int16_t non_stop;
  };
  for (const Case& c : {Case{"xny", 0}, Case{"n\r", 0}, Case{"qc", 1}}) {
    SCOPED_TRACE(c.keys);
    CurrentCall().pauses.non_stop = 0;
    Keys(c.keys + "z");
    hostkit::PromptGoOn();
    PromptLook look(Sent());
    EXPECT_NE(look.before_wipe.FindRow(kGoOn), 0);
    const int column = static_cast<int>(look.before_wipe.Row(1).find('[')) + 2;  // "C"
    EXPECT_EQ(look.before_wipe.At(1, column).text, "C");
    EXPECT_EQ(look.before_wipe.At(1, column).foreground, 11);
    EXPECT_TRUE(look.before_wipe.At(1, column).blink);
    EXPECT_EQ(look.after.Row(1), "");
    EXPECT_EQ(CurrentCall().pauses.non_stop, c.non_stop);
    EXPECT_EQ(LeftOver(), "Z");  // keys after the accepted one stay for the caller
  }
}

TEST_F(Prompts, GoOnDiscardsTypeAheadButMoreDoesNot) {
  call.line().Receive("y");
  Keys("c");
  hostkit::PromptGoOn();
  EXPECT_EQ(CurrentCall().pauses.non_stop, 1);  // answered by the later "c", not the waiting "y"

  CurrentCall().pauses.non_stop = 0;
  CurrentCall().pauses.continue_answer = 1;
  call.line().Receive("n");
  hostkit::PromptMore();
  EXPECT_EQ(CurrentCall().pauses.continue_answer, 0);
}

TEST_F(Prompts, MoreAnswers) {
  struct Case {
    int16_t answer_before;
    std::string keys;
    int16_t answer, non_stop;
  };
  for (const Case& c : {Case{0, "xy", 1, 0}, Case{0, "\r", 1, 0}, Case{1, "n", 0, 0},
                        Case{0, "c", 0, 1}, Case{1, "c", 1, 1}}) {
    SCOPED_TRACE(c.keys);
    CurrentCall().pauses.non_stop = 0;
    CurrentCall().pauses.continue_answer = c.answer_before;
    Keys(c.keys);
    hostkit::PromptMore();
    PromptLook look(Sent());
    EXPECT_NE(look.before_wipe.FindRow(kMore), 0);
    EXPECT_EQ(look.after.Row(1), "");
    EXPECT_EQ(CurrentCall().pauses.continue_answer, c.answer);
    EXPECT_EQ(CurrentCall().pauses.non_stop, c.non_stop);
  }
}

TEST_F(Prompts, ContinuousSkipsGoOnAndMoreUntilTheAnyKeyPause) {
  Keys("n");
  hostkit::PromptMore();
  Keys("c");
  hostkit::PromptMore();
  EXPECT_EQ(CurrentCall().pauses.continue_answer, 0);  // the earlier "n" stands
  ASSERT_EQ(CurrentCall().pauses.non_stop, 1);
  Sent();

  call.line().Receive("y");
  hostkit::PromptGoOn();
  hostkit::PromptMore();
  EXPECT_EQ(Sent(), "");       // nothing shown
  EXPECT_EQ(LeftOver(), "Y");  // and no key taken

  Keys(" ");
  hostkit::PauseForKey();
  EXPECT_EQ(CurrentCall().pauses.non_stop, 0);
  EXPECT_EQ(CurrentCall().pauses.continue_answer, 1);
  Sent();
  Keys("y");
  hostkit::PromptGoOn();
  PromptLook look(Sent());
  EXPECT_NE(look.before_wipe.FindRow(kGoOn), 0);
}

// The date field's result and status for a run of keys.
TEST_F(Prompts, DateField) {
  struct Case {
    std::string keys, text;
    int16_t status;
    int bells;
  };
  for (const Case& c : {
           Case{"7495\r", "07-04-95", 0, 0},
           Case{"133299\r", "13-32-99", -1, 0},
           Case{"12\r", "12-", 1, 0},
           Case{"022995\r", "02-29-95", -1, 0},
           Case{"022996\r", "02-29-96", 0, 0},
           Case{"74\b595\r", "07-05-95", 0, 0},     // backspace over "07-04-"
           Case{"\b7x495\r", "07-04-95", 0, 1},     // empty backspace rings, letters ignored
           Case{"749518x\b3\r", "07-04-93", 0, 3},  // once full, only Backspace and Enter
           Case{"\r", "", 1, 0},
       }) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    const int bells_before = call.speaker().bells;
    std::string text = "unset";
    int16_t status = 99;
    hostkit::InputDate(text, status);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(BelsIn(Sent()), c.bells);
    EXPECT_EQ(call.speaker().bells - bells_before, c.bells);
  }
}

TEST_F(Prompts, DateFieldDrawsTheMaskAndColoursTheDigits) {
  Keys("7495\r");
  std::string text;
  int16_t status = 0;
  hostkit::InputDate(text, status);
  Screen screen;
  screen.Feed(Sent());
  EXPECT_EQ(screen.Row(1), "07-04-95");
  for (int column : {1, 2, 4, 5, 7, 8}) {
    EXPECT_EQ(screen.At(1, column).foreground, 11) << column;
    EXPECT_EQ(screen.At(1, column).background, 1) << column;
  }
  EXPECT_EQ(screen.At(1, 3).foreground, 14);  // separators in the colours kept at entry
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(CurrentCall().output.current_foreground, 14);
  EXPECT_EQ(CurrentCall().output.current_background, 1);

  // A short entry leaves the rest of the mask on the screen.
  Keys("12\r");
  hostkit::InputDate(text, status);
  screen.Feed(Sent());
  EXPECT_EQ(screen.Row(2), "12-  -");
}

TEST_F(Prompts, DateBackspaceAfterTheFirstSeparatorReturnsToTheSecondMonthPosition) {
  Keys("7\b\r");
  std::string text;
  int16_t status = 0;
  hostkit::InputDate(text, status);
  EXPECT_EQ(text, "0");
  std::string sent = Sent();
  ASSERT_EQ(sent.substr(sent.size() - 2), "\r\n");
  Screen screen;
  screen.Feed(sent.substr(0, sent.size() - 2));  // before Enter's line end
  EXPECT_EQ(screen.Row(1), "0 -  -");
  EXPECT_EQ(screen.CursorColumn(), 2);
}

TEST_F(Prompts, TelephoneField) {
  struct Case {
    std::string keys, text;
    int bells;
  };
  for (const Case& c : {
           Case{"5551234567\r", "(555)123-4567", 0},
           Case{"55\r", "(55", 0},
           Case{"555\b9\r", "(559)", 0},      // backspace over "555)"
           Case{"5551\b\b\b\b\b\r", "(", 1},  // back to the start, then the bell
           Case{"555123\b\r", "(555)12", 0},  // backspace over "555)123-"
           Case{"5551234567"
                "8a\b9\r",
                "(555)123-4569", 2},
       }) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    const int bells_before = call.speaker().bells;
    std::string text = "unset";
    hostkit::InputPhone(text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(BelsIn(Sent()), c.bells);
    EXPECT_EQ(call.speaker().bells - bells_before, c.bells);
  }
}

TEST_F(Prompts, TelephoneFieldFillsTheMask) {
  Keys("55512\r");
  std::string text;
  hostkit::InputPhone(text);
  Screen screen;
  std::string sent = Sent();
  screen.Feed(sent.substr(0, sent.size() - 2));
  EXPECT_EQ(screen.Row(1), "(555)12 -");
  EXPECT_EQ(screen.At(1, 2).foreground, 11);
  EXPECT_EQ(screen.At(1, 5).foreground, 14);  // ")"
  EXPECT_EQ(screen.CursorColumn(), 8);
}

}  // namespace
