// Typing a line: what the caller sees of the prompt and the echo, the editor's keys, the length
// limit, the case rule and the one-call settings, on a remote call whose keys arrive on the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hostkit/input/keys.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using hostkit::InputLine;
using testing_support::Screen;

class LineInput : public ::testing::Test {
 protected:
  void SetUp() override {
    call.MakeRemote(1);
    CurrentCall().settings.sound_enabled = 1;
  }

  // The caller types the keys a second after the prompt appears, so the flush of type-ahead
  // leaves them alone.
  std::string Type(const std::string& keys, std::string_view prompt = "Answer: ",
                   const hostkit::LineInputOptions& options = {}) {
    call.line().Receive(keys, 1);
    std::string result = "unset";
    InputLine(prompt, result, options);
    Look();
    return result;
  }

  // Shows the caller what was sent since the last look.
  void Look() {
    caller.Feed(std::string_view(call.line().sent()).substr(seen));
    seen = call.line().sent().size();
  }

  int BelsSent() {
    const std::string& sent = call.line().sent();
    return static_cast<int>(std::count(sent.begin(), sent.end(), '\a'));
  }

  testing_support::FakeCall call;
  Screen caller{25, 80};
  size_t seen = 0;
};

TEST_F(LineInput, LengthLimitRingsForTheSecondKeyAndEchoesInLightCyan) {
  hostkit::SetColour(14, 1);
  EXPECT_EQ(Type("ye\r", "Again? ", {.max_length = 1}), "Y");
  EXPECT_EQ(caller.Row(1), "Again? Y");
  EXPECT_EQ(caller.At(1, 1).foreground, 14);
  const auto echo = caller.At(1, 8);
  EXPECT_EQ(echo.foreground, 11);
  EXPECT_EQ(echo.background, 1);
  EXPECT_EQ(call.speaker().bells, 1);
  EXPECT_EQ(BelsSent(), 1);
  // The line end follows the typed text.
  EXPECT_EQ(caller.CursorRow(), 2);
  EXPECT_EQ(caller.CursorColumn(), 1);
}

TEST_F(LineInput, EnterOnAnEmptyLineGivesTheEmptyTextAndALineEnd) {
  EXPECT_EQ(Type("\r"), "");
  EXPECT_EQ(caller.Row(1), "Answer:");
  EXPECT_EQ(caller.CursorRow(), 2);
  EXPECT_EQ(caller.CursorColumn(), 1);
}

TEST_F(LineInput, PromptEndingInSemicolonKeepsTheCursorAfterTheTypedText) {
  EXPECT_EQ(Type("ab\r", "Name: ;"), "AB");
  EXPECT_EQ(caller.Row(1), "Name: AB");
  EXPECT_EQ(caller.CursorRow(), 1);
  EXPECT_EQ(caller.CursorColumn(), 9);
}

TEST_F(LineInput, BackspaceOnEmptyLineRingsAndAfterTextErasesOneCharacter) {
  EXPECT_EQ(Type("\bAB\b\r"), "A");
  EXPECT_EQ(call.speaker().bells, 1);
  EXPECT_EQ(BelsSent(), 1);
  EXPECT_NE(call.line().sent().find("B\b \b"), std::string::npos);
  EXPECT_EQ(caller.Row(1), "Answer: A");
}

TEST_F(LineInput, BackspaceStillErasesAtTheLimit) {
  EXPECT_EQ(Type("ABC\bD\r", "Answer: ", {.max_length = 2}), "AD");
  EXPECT_EQ(call.speaker().bells, 1);
  EXPECT_EQ(caller.Row(1), "Answer: AD");
}

TEST_F(LineInput, EscapeIsIgnoredAndWhatFollowsACursorKeyIsOrdinaryText) {
  // ESC alone, then the up-arrow's ESC [ A; ";" and "@" are echoed like any character.
  EXPECT_EQ(Type("\x1b"
                 "x\x1b[A;@\r"),
            "X[A;@");
  EXPECT_EQ(caller.Row(1), "Answer: X[A;@");
  EXPECT_EQ(call.speaker().bells, 0);
}

TEST_F(LineInput, VtKeysMakeDelABackspaceAndTypeNothingForACursorKey) {
  call.call().keys.vt_keys = true;
  EXPECT_EQ(Type("ab\x1b[D\x7f\x1bOAc\x1b[5~\r"), "AC");
  EXPECT_EQ(caller.Row(1), "Answer: AC");
  EXPECT_EQ(call.speaker().bells, 0);
}

TEST_F(LineInput, TypeAheadBeforeThePromptIsDiscarded) {
  call.line().Receive("Q");  // already waiting when the prompt is printed
  EXPECT_EQ(Type("A\r"), "A");
}

TEST_F(LineInput, CaseRuleHoldsForTheWholeLineAndSettingsResetAfterwards) {
  struct Case {
    int16_t input_case;
    std::string typed, expected;
  };
  for (const Case& c :
       {Case{1, "aBc\r", "ABC"}, Case{-1, "aBc\r", "abc"}, Case{0, "aBc\r", "aBc"}}) {
    SCOPED_TRACE(c.input_case);
    EXPECT_EQ(
        Type(c.typed, "Answer: ",
             {.max_length = 5, .letter_case = static_cast<hostkit::LetterCase>(c.input_case)}),
        c.expected);
    EXPECT_FALSE(CurrentCall().keys.line_input_active);
    EXPECT_EQ(CurrentCall().keys.case_rule, hostkit::LetterCase::kUpper);
    // The next key outside line input is upper-cased again.
    call.line().Receive("z");
    EXPECT_EQ(hostkit::WaitKey(), "Z");
  }
}

TEST_F(LineInput, ColourCodesInThePromptDoNotOutliveTheCall) {
  hostkit::SetColour(14, 0);
  EXPECT_EQ(Type("a\r", "@X0CName: "), "A");
  EXPECT_EQ(caller.At(1, 1).foreground, 12);
  EXPECT_EQ(caller.At(1, 7).foreground, 11);
  EXPECT_EQ(CurrentCall().output.current_foreground, 14);
  hostkit::PrintText("next");
  Look();
  EXPECT_EQ(caller.At(2, 1).foreground, 14);
}

TEST(LineInputLocal, SysopTypingOnALocalCallSeesTheEcho) {
  testing_support::FakeCall call;
  call.console().TypeText("hi\r", 1);
  std::string result;
  InputLine("Say: ", result);
  EXPECT_EQ(result, "HI");
  Screen local(25, 80, true);
  local.Feed(call.console().output());
  EXPECT_EQ(local.Row(1), "Say: HI");
}

}  // namespace
