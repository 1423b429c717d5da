// The puzzle rules on their own: the text of a record's field, its parts and their masks in
// each pass, the answer and how a guess is judged, the commands, and the faults that keep a
// text out of play.
#include "game/puzzle_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using twinclue::PuzzleFault;

TEST(PuzzleRules, AFieldsTextIsTrimmedAndUpperCased) {
  EXPECT_EQ(twinclue::PuzzleTextOf(std::string("  salt Pepper\0\x1a ", 16)), "SALT PEPPER");
  EXPECT_EQ(twinclue::PuzzleTextOf("\t\r\n"), "");
}

TEST(PuzzleRules, EachPassHidesOnePartAndTakesItsWordAsTheAnswer) {
  struct Case {
    std::string text;
    std::string left, right;
    // First pass, then second: the puzzle line and the answer.
    std::string line1, answer1, line2, answer2;
  };
  for (const Case& c : {
           Case{"SALT PEPPER", "SALT ", "PEPPER", "SALT ******", "PEPPER", "**** PEPPER", "SALT"},
           // Only the first blank divides; digits mask as '#', the rest stays as it is.
           Case{"B2B DEAL-ON A", "B2B ", "DEAL-ON A", "B2B ****-** *", "DEAL-ON A", "*#* DEAL-ON A",
                "B2B"},
           // No blank: nothing to show in the first pass, nothing to type in the second.
           Case{"ALONE", "", "ALONE", "*****", "ALONE", "ALONE", ""},
       }) {
    SCOPED_TRACE(c.text);
    const twinclue::PuzzleParts parts = twinclue::SplitPuzzle(c.text);
    EXPECT_EQ(parts.left, c.left);
    EXPECT_EQ(parts.right, c.right);
    EXPECT_EQ(twinclue::PuzzleLine(parts, true), c.line1);
    EXPECT_EQ(twinclue::PuzzleLine(parts, false), c.line2);
    EXPECT_EQ(twinclue::AnswerOf(parts, true), c.answer1);
    EXPECT_EQ(twinclue::AnswerOf(parts, false), c.answer2);
    // The row prints the line in two parts, the masked one in its own print; the input starts
    // under the stars and is as long as they are.
    for (const bool first_pass : {true, false}) {
      const twinclue::PuzzleRow row = twinclue::PuzzleRowOf(parts, first_pass);
      EXPECT_EQ(row.first + row.second, first_pass ? c.line1 : c.line2);
      EXPECT_EQ(row.first_is_shown, first_pass);
      EXPECT_EQ(first_pass ? row.second : row.first, twinclue::HiddenPart(parts, first_pass));
      EXPECT_EQ(row.prompt, std::string(first_pass ? c.left.size() : 0, ' '));
      EXPECT_EQ(row.input_length, (first_pass ? c.right : c.left).size());
    }
  }
}

TEST(PuzzleRules, AGuessMatchesCharacterForCharacterBlanksAtItsEndAside) {
  struct Case {
    std::string guess, answer;
    bool matches;
  };
  for (const Case& c : {
           Case{"SALT", "SALT", true},
           Case{"SALT ", "SALT", true},
           Case{"SALT  ", "SALT", true},
           Case{" SALT", "SALT", false},
           Case{"SAL", "SALT", false},
           Case{"SALTS", "SALT", false},
           Case{"salt", "SALT", false},
           Case{"", "", true},
           Case{" ", "", true},
       }) {
    SCOPED_TRACE("[" + c.guess + "]");
    EXPECT_EQ(twinclue::GuessMatches(c.guess, c.answer), c.matches);
  }
  for (const char* command : {"Q", "H", "S"}) EXPECT_TRUE(twinclue::IsCommand(command));
  for (const char* guess : {"q", "QUIT", "", "X"}) EXPECT_FALSE(twinclue::IsCommand(guess));
}

TEST(PuzzleRules, ATextTheGameCannotPlayIsNamedByItsFirstFault) {
  using Kind = PuzzleFault::Kind;
  struct Case {
    std::string text;
    std::optional<Kind> kind;
  };
  for (const Case& c : {
           Case{"SALT PEPPER", std::nullopt},
           Case{"salt pepper", std::nullopt},
           Case{"ABCDEFGHIJKL MNOPQRSTUVWX", std::nullopt},
           Case{"", Kind::kEmpty},
           Case{"SALT\tPEPPER", Kind::kNotPrintable},
           Case{"SALT P\xe9PPER", Kind::kNotPrintable},
           Case{"ABCDEFGHIJKL MNOPQRSTUVWXY", Kind::kTooLong},
           Case{"SALTPEPPER", Kind::kNoBlank},
           Case{"SALT  PEPPER", Kind::kBlanksInARow},
           Case{"SALT Q", Kind::kAnswerIsCommand},
           Case{"h PEPPER", Kind::kAnswerIsCommand},
           Case{"SALT PEPPER;", Kind::kEndsInNoLineEndMark},
           Case{"SALT @X0CPEPPER", Kind::kColourCode},
           Case{"SALT @x0c", Kind::kColourCode},
       }) {
    SCOPED_TRACE(c.text);
    const auto fault = twinclue::FindPuzzleFault(c.text);
    ASSERT_EQ(fault.has_value(), c.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *c.kind);
      EXPECT_FALSE(fault->message.empty());
    }
  }
}

}  // namespace
